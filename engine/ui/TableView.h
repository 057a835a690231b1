#pragma once

#include <map>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/ScrollMotion.h"

// A vertically scrolling list of cells, drawn clipped to its view size.
//
// Rows are asked of a data source: their count, each one's size, and the cell for a row when
// that row comes into view. A cell is built fresh every time its row comes into view and is
// destroyed when the row leaves it; cells are never reused, and only the cells that overlap the
// view exist at any time (so a list of 10,000 rows costs what one of 5 does).
//
// Touches: a finger that lands inside the view is claimed (and swallowed); once it has moved
// more than kTapSlopPoints on either axis from where it landed the touch is a drag, and the
// list moves as ScrollMotion says (it follows the finger, glides on after the release and
// springs back inside its ends). A touch that ends on a cell without having become a drag is
// reported to the delegate as a cell touch, however long it was held; a touch that lands while
// the list is still moving only stops it. A mouse wheel over the view scrolls it smoothly
// within its ends. Items inside cells (menus, buttons) are offered each touch first,
// because they are drawn above the table; items that swallow keep it from the table.
//
// The data source and the delegate are not owned; they must outlive the table or be cleared.
// Main thread only.

namespace engine {

class Event;
class EventListenerMouse;
class EventListenerTouchOneByOne;
class TableView;
class Touch;

// One row's node. Its content size is the row's size; the table places it, the data source
// fills it.
class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    bool init() override;
    // The row this cell shows.
    int getIndex() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    const char* typeName() const override { return "TableViewCell"; }

  private:
    int m_index = -1;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    // The size of the cell of a row (its height sets the row's height).
    virtual Size tableCellSizeForIndex(TableView& table, int index) = 0;
    // A new cell for a row, autoreleased (the table keeps it while the row is in view).
    virtual TableViewCell* tableCellAtIndex(TableView& table, int index) = 0;
    virtual int numberOfCellsInTable(TableView& table) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // A touch ended on this cell without scrolling the list. The table may be reloaded from
    // here.
    virtual void tableCellTouched(TableView& table, TableViewCell& cell) = 0;
};

class TableView : public Node {
  public:
    enum class FillOrder { TopDown, BottomUp };

    // Moving more than this on either axis makes a touch a drag instead of a tap.
    static constexpr float kTapSlopPoints = 5.0f;
    // Points one click of a mouse wheel scrolls.
    static constexpr float kWheelStepPoints = 60.0f;

    // A table of the given view size that asks `source` for its rows (call reloadData to
    // fill it).
    static TableView* create(TableViewDataSource* source, Size viewSize);
    TableView();
    ~TableView() override;
    bool init(TableViewDataSource* source, Size viewSize);
    bool init() override { return init(nullptr, {}); }

    void setDataSource(TableViewDataSource* source) { m_source = source; }
    TableViewDataSource* getDataSource() const { return m_source; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
    TableViewDelegate* getDelegate() const { return m_delegate; }
    // TopDown (the default) puts row 0 at the top; BottomUp at the bottom.
    void setFillOrder(FillOrder order);
    FillOrder getFillOrder() const { return m_fillOrder; }
    // The visible rectangle's size (the content size).
    void setViewSize(Size size);
    Size getViewSize() const { return getContentSize(); }

    // Drops every cell, asks the data source for the rows again and builds the ones in view.
    // The scroll position is kept, brought back within the new ends.
    void reloadData();

    // How far the list is scrolled, in points from its resting place at the first row's end
    // (0); between 0 and getMaxScroll() at rest, beyond them while pulled or springing back.
    float getScrollPosition() const { return m_motion.position(); }
    // Jumps to a scroll position (clamped to the ends), stopping any motion.
    void setScrollPosition(float points);
    float getMaxScroll() const;
    // The height of all rows together.
    float getContentHeight() const { return m_rowTop.empty() ? 0.0f : m_rowTop.back(); }
    int getRowCount() const { return static_cast<int>(m_rowHeights.size()); }
    // True while a finger drags the list or it glides, springs back or follows the wheel.
    bool isMoving() const { return m_motion.isMoving(); }
    bool isDragging() const { return m_motion.isDragging(); }
    // Current glide speed, points per second (positive: towards later rows).
    float getScrollSpeed() const { return m_motion.speed(); }

    // The live cell of a row, or nullptr when the row is not in view.
    TableViewCell* cellAtIndex(int index) const;
    // The number of cells that exist now.
    int getLiveCellCount() const { return static_cast<int>(m_cells.size()); }
    // The live cell under a world point, or nullptr.
    TableViewCell* cellAtWorldPoint(Vec2 worldPoint) const;

    std::optional<Rect> getChildClipInWorld() const override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity,
               Color3B parentColor) override;
    void onEnter() override;
    void update(float dt) override;
    const char* typeName() const override { return "TableView"; }
    void describe(NodeFields& out) const override;

  private:
    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    bool onMouseScroll(Vec2 worldPoint, float clicks);
    bool containsWorldPoint(Vec2 worldPoint) const;
    // Where a touch is along the scroll direction: larger is further towards later rows.
    float alongScroll(Vec2 local) const;
    // Tells the motion the ends for the current rows and view.
    void updateLimits();
    // Builds or drops cells for the motion's position and moves the content there.
    void layoutCells();
    // Bottom edge of a row in content space (0 = bottom of the whole content).
    float rowBottom(int index) const;
    // Row range [first, last] overlapping the view; first > last when none.
    std::pair<int, int> rowsInView() const;

    TableViewDataSource* m_source = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    FillOrder m_fillOrder = FillOrder::TopDown;
    RefPtr<Node> m_container;
    std::map<int, RefPtr<TableViewCell>> m_cells;
    std::vector<float> m_rowHeights;
    // m_rowTop[i]: distance from the content's first-row end to the start of row i; one more
    // entry than rows, the last being the content height.
    std::vector<float> m_rowTop;
    RefPtr<EventListenerTouchOneByOne> m_touchListener;
    RefPtr<EventListenerMouse> m_mouseListener;

    ScrollMotion m_motion;
    // Touch tracking.
    int m_touchId = -1;
    bool m_touchStoppedGlide = false;
    Vec2 m_touchStart;
};

}  // namespace engine
