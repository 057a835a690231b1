/*
 * Scrolls a column of rows of differing heights and holds cell nodes for the rows that overlap the
 * view. reloadData asks the data source for the heights and keeps their running sums; layoutCells
 * uses those sums to turn the scroll position into a row range, drops the cells outside it, asks
 * for the missing ones and shifts the container. Touch and wheel handlers feed m_motion and update
 * steps it each frame. The motion knows nothing of nodes, so a changed position shows only once
 * layoutCells has run.
 */
#include "engine/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeDump.h"

namespace engine {

TableViewCell* TableViewCell::create() {
    return createNode<TableViewCell>();
}

bool TableViewCell::init() {
    setAnchorPoint({0, 0});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    return true;
}

TableView::TableView() = default;
TableView::~TableView() = default;

TableView* TableView::create(TableViewDataSource* source, Size viewSize) {
    return createNode<TableView>(source, viewSize);
}

bool TableView::init(TableViewDataSource* source, Size viewSize) {
    if (!Node::init()) return false;
    m_source = source;
    setContentSize(viewSize);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    m_container = Node::create();
    m_container->setAnchorPoint({0, 0});
    m_container->setCascadeOpacityEnabled(true);
    m_container->setCascadeColorEnabled(true);
    addChild(m_container.get());

    // Without a dispatcher init still succeeds: the table draws and can be scrolled from code.
    EventDispatcher* events = context().eventDispatcher;
    if (!events) {
        logAssert("TableView::init()", "no event dispatcher; the table takes no touches");
        return true;
    }
    m_touchListener = EventListenerTouchOneByOne::create();
    m_touchListener->setSwallowTouches(true);
    m_touchListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_touchListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_touchListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    m_touchListener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    events->addEventListenerWithSceneGraphPriority(m_touchListener.get(), this);
    m_mouseListener = EventListenerMouse::create();
    // The event is stopped only when the table took it, so a wheel turned elsewhere still reaches
    // other listeners.
    m_mouseListener->onMouseScroll = [this](Vec2 location, float clicks, Event* e) {
        if (onMouseScroll(location, clicks)) e->stopPropagation();
    };
    events->addEventListenerWithSceneGraphPriority(m_mouseListener.get(), this);
    return true;
}

// Glides, spring-back and wheel easing advance only in update, so without this a released list
// would stay where the finger left it.
void TableView::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// The scroll position is kept, because it is measured from the first row's end in both orders; the
// same rows stay live and only their places change.
void TableView::setFillOrder(FillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    layoutCells();
}

// The order matters: the limits are computed from the new content size, and the position is then
// clamped to those limits. With 1000 points of rows, growing the view from 300 to 500 lowers the
// far end from 700 to 500, so a list at 700 moves to 500.
void TableView::setViewSize(Size size) {
    setContentSize(size);
    updateLimits();
    m_motion.keepWithinEnds();
    layoutCells();
}

float TableView::getMaxScroll() const {
    return std::max(0.0f, getContentHeight() - getContentSize().height);
}

void TableView::updateLimits() {
    m_motion.setLimits(getMaxScroll(), getContentSize().height);
}

void TableView::reloadData() {
    // Keeps the table alive should a data source callback release the last other reference to it.
    RefPtr<TableView> keepAlive(this);
    for (auto& [index, cell] : m_cells) m_container->removeChild(cell.get());
    m_cells.clear();
    m_rowHeights.clear();
    // The leading 0 gives m_rowTop one entry more than there are rows: heights 40, 60 and 50 give
    // 0, 40, 100, 150.
    m_rowTop.assign(1, 0.0f);
    const int count = m_source ? std::max(0, m_source->numberOfCellsInTable(*this)) : 0;
    m_rowHeights.reserve(count);
    m_rowTop.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        // A negative height counts as 0, which keeps m_rowTop ascending as the binary searches in
        // rowsInView require.
        const float height = std::max(0.0f, m_source->tableCellSizeForIndex(*this, i).height);
        m_rowHeights.push_back(height);
        m_rowTop.push_back(m_rowTop.back() + height);
    }
    updateLimits();
    m_motion.settle();
    layoutCells();
}

void TableView::setScrollPosition(float points) {
    m_motion.jumpTo(points);
    layoutCells();
}

// With heights 40, 60 and 50, row 1 has its bottom at 40 in BottomUp, and at 150 - 100 = 50 in
// TopDown.
float TableView::rowBottom(int index) const {
    if (m_fillOrder == FillOrder::BottomUp) return m_rowTop[index];
    return getContentHeight() - m_rowTop[index + 1];
}

std::pair<int, int> TableView::rowsInView() const {
    const int rows = getRowCount();
    if (rows == 0) return {0, -1};
    // Rows are laid out along [0, content height) measured from the first row's end; the view
    // shows [scroll, scroll + view height).
    const float from = m_motion.position();
    const float to = from + getContentSize().height;
    // First row whose far edge lies beyond `from`.
    auto first = std::upper_bound(m_rowTop.begin() + 1, m_rowTop.end(), from);
    // Last row whose near edge lies before `to`.
    auto last = std::lower_bound(m_rowTop.begin(), m_rowTop.end() - 1, to);
    // With row tops 0, 40, 100, 150, a scroll of 40 and a view of 60, the first far edge beyond 40
    // is row 1's, and the last near edge before 100 is also row 1's, giving {1, 1}. A list pulled
    // wholly out of view gives first > last, so the loops in layoutCells build nothing.
    const int firstIndex = static_cast<int>(first - (m_rowTop.begin() + 1));
    const int lastIndex = static_cast<int>(last - m_rowTop.begin()) - 1;
    return {firstIndex, std::min(lastIndex, rows - 1)};
}

void TableView::layoutCells() {
    if (!m_container) return;
    RefPtr<TableView> keepAlive(this);
    const float viewHeight = getContentSize().height;
    const float scroll = m_motion.position();
    // Content 150 high in a view of 60 puts the container at -90 when unscrolled, so the top of
    // row 0 meets the top of the view; scrolling by 40 raises it to -50.
    const float containerY =
        m_fillOrder == FillOrder::TopDown ? viewHeight - getContentHeight() + scroll : -scroll;
    m_container->setPosition(0, containerY);

    const auto [first, last] = rowsInView();
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first < first || it->first > last) {
            // Holds the cell after its map entry is gone, so the pointer given to removeChild
            // stays valid.
            RefPtr<TableViewCell> cell = it->second;
            it = m_cells.erase(it);
            m_container->removeChild(cell.get());
        } else {
            ++it;
        }
    }
    // m_source is tested on every pass because the callback may clear it.
    for (int i = first; i <= last && m_source; ++i) {
        auto found = m_cells.find(i);
        TableViewCell* cell = found == m_cells.end() ? nullptr : found->second.get();
        if (!cell) {
            cell = m_source->tableCellAtIndex(*this, i);
            // A row without a cell stays blank and is asked for again at the next layout.
            if (!cell) continue;
            if (cell->getParent()) {
                logAssert("TableView::layoutCells()", "the cell of row %d already has a parent", i);
                continue;
            }
            cell->setIndex(i);
            cell->setAnchorPoint({0, 0});
            m_cells[i] = cell;
            m_container->addChild(cell);
        }
        // Cells that were already live are placed again too, since the view's width or the fill
        // order may have changed.
        cell->setContentSize({getContentSize().width, m_rowHeights[i]});
        cell->setPosition(0, rowBottom(i));
    }
}

TableViewCell* TableView::cellAtIndex(int index) const {
    auto it = m_cells.find(index);
    return it == m_cells.end() ? nullptr : it->second.get();
}

bool TableView::containsWorldPoint(Vec2 worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    const Size& size = getContentSize();
    return local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height &&
           isWorldPointInsideAncestorClips(worldPoint);
}

// The view is checked first because cells at its ends can reach beyond it. A point on the edge
// shared by two cells belongs to the upper one, and a row of height 0 is never hit.
TableViewCell* TableView::cellAtWorldPoint(Vec2 worldPoint) const {
    if (!containsWorldPoint(worldPoint)) return nullptr;
    const Vec2 inContainer = m_container->convertToNodeSpace(worldPoint);
    for (const auto& [index, cell] : m_cells) {
        const float bottom = cell->getPositionY();
        if (inContainer.y >= bottom && inContainer.y < bottom + m_rowHeights[index])
            return cell.get();
    }
    return nullptr;
}

std::optional<Rect> TableView::getChildClipInWorld() const {
    return getWorldBoundingBox();
}

void TableView::visit(Renderer& renderer, const AffineTransform& parentToWorld,
                      uint8_t parentOpacity, Color3B parentColor) {
    if (!isVisible()) return;
    const Size& size = getContentSize();
    renderer.pushClip(getNodeToParentTransform()
                          .then(parentToWorld)
                          .applyToRect(Rect(0, 0, size.width, size.height)));
    Node::visit(renderer, parentToWorld, parentOpacity, parentColor);
    renderer.popClip();
}

// In TopDown a finger moving up brings later rows into view, so y is used as it is; BottomUp runs
// the other way.
float TableView::alongScroll(Vec2 local) const {
    return m_fillOrder == FillOrder::TopDown ? local.y : -local.y;
}

// One finger at a time: while m_touchId is set, further touches are refused and left to other
// listeners.
bool TableView::onTouchBegan(Touch* touch, Event*) {
    if (m_touchId != -1 || !isShownWithAncestors() || !containsWorldPoint(touch->getLocation()))
        return false;
    m_touchId = touch->getId();
    m_touchStart = convertToNodeSpace(touch->getLocation());
    // A finger landing on a moving list catches it; that touch is not a tap.
    m_touchStoppedGlide = m_motion.touchDown();
    return true;
}

void TableView::onTouchMoved(Touch* touch, Event*) {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    if (!m_motion.isDragging()) {
        if (std::abs(local.x - m_touchStart.x) <= kTapSlopPoints &&
            std::abs(local.y - m_touchStart.y) <= kTapSlopPoints)
            return;
        // The drag counts from where the finger landed, not from where it passed the slop: a
        // finger that went from 100 to 107 moves the list by 7 at once.
        m_motion.beginDrag(alongScroll(m_touchStart));
    }
    m_motion.dragTo(alongScroll(local));
    layoutCells();
}

void TableView::onTouchEnded(Touch* touch, Event*) {
    // Cleared before anything else, so that update no longer treats the list as held and the
    // release can glide.
    m_touchId = -1;
    if (m_motion.isDragging()) {
        m_motion.release();
        return;
    }
    if (m_touchStoppedGlide) return;
    // The delegate may reload the table, which drops its cells; this reference keeps the touched
    // one alive through the call.
    RefPtr<TableViewCell> cell(cellAtWorldPoint(touch->getLocation()));
    if (cell && m_delegate) {
        RefPtr<TableView> keepAlive(this);
        m_delegate->tableCellTouched(*this, *cell);
    }
}

// No fling and no cell touch follow; if the list was pulled past an end, later updates spring it
// back.
void TableView::onTouchCancelled(Touch*, Event*) {
    m_touchId = -1;
    m_motion.cancel();
}

bool TableView::onMouseScroll(Vec2 worldPoint, float clicks) {
    if (!isShownWithAncestors() || !containsWorldPoint(worldPoint)) return false;
    // A wheel click away from the user brings the earlier rows into view.
    const float sign = m_fillOrder == FillOrder::TopDown ? -1.0f : 1.0f;
    m_motion.wheel(sign * clicks * kWheelStepPoints);
    return true;
}

// While a finger drags, step only samples its speed and returns false, since onTouchMoved has
// already laid out the cells.
void TableView::update(float dt) {
    if (m_motion.step(dt, m_touchId != -1)) layoutCells();
}

void TableView::describe(NodeFields& out) const {
    out.setNumber("scroll", m_motion.position());
    out.setInteger("rows", getRowCount());
    out.setInteger("liveCells", getLiveCellCount());
}

}  // namespace engine
