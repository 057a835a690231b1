/*
 * Lays an edit box and a prompt label over an opaque backing inside a node the size of a row, and
 * turns refusal codes into prompt texts. Building and editing are separate: init() makes the
 * nodes, while onEnter() registers two fixed-priority listeners and starts editing, so the node
 * must be on the stage to be usable. Confirmed or cancelled text goes straight from the edit box
 * to the delegate; a refusal comes back through showRefusal(). onExit() undoes the listeners.
 */
#include "panels/RecordRenameField.h"

#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSlice.h"
#include "engine/ui/EditBox.h"

using namespace engine;

namespace {

// In a row's points: the backing covers the name and the length, and leaves the row's rename
// and delete buttons free; the edit box stands where the name is.
constexpr float kBackingX = 70;
// The backing runs from x 70 to 860. On it the edit box takes 74 to 518 and the prompt starts at
// 530, 12 points further on.
constexpr float kBackingWidth = 790;
constexpr float kBoxX = 74;
constexpr Size kBoxSize{444, 58};
constexpr float kPromptX = 530;
constexpr float kNameFontSize = 30;
constexpr float kPromptFontSize = 22;
constexpr Color4B kBackingColor{30, 33, 42, 255};
constexpr Color3B kPromptColor{200, 204, 214};
constexpr Color3B kRefusalColor{255, 128, 96};
constexpr const char* kPromptText = "Return: rename  Esc: keep";

}  // namespace

// Both none and unchanged give an empty string, as neither has anything to explain. The return
// after the switch serves a value that has no case of its own.
std::string renameRefusalText(RenameRefusal refusal) {
    switch (refusal) {
        case RenameRefusal::none:
        case RenameRefusal::unchanged:
            return "";
        case RenameRefusal::empty:
            return "Type a name first";
        case RenameRefusal::dotName:
            return "A name can't start with \".\"";
        case RenameRefusal::separator:
            return "A name can't hold \"/\"";
        case RenameRefusal::controlCharacter:
            return "A name can't hold control keys";
        case RenameRefusal::tooLong:
            return "That name is too long";
        case RenameRefusal::taken:
            return "That name is taken";
    }
    return "That name can't be used";
}

RecordRenameField* RecordRenameField::create(const std::string& name, Size rowSize,
                                             EditBoxDelegate* delegate) {
    return createNode<RecordRenameField>(name, rowSize, delegate);
}

RecordRenameField::RecordRenameField() = default;

// Covers a field destroyed with its listeners still registered, as their callbacks hold a bare
// this. After onExit() both pointers are null and nothing is removed twice.
RecordRenameField::~RecordRenameField() {
    if (EventDispatcher* events = context().eventDispatcher) {
        if (m_outsideTouches) events->removeEventListener(m_outsideTouches.get());
        if (m_wheel) events->removeEventListener(m_wheel.get());
    }
}

bool RecordRenameField::init(const std::string& name, Size rowSize, EditBoxDelegate* delegate) {
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    setContentSize(rowSize);
    setCascadeOpacityEnabled(true);
    // Four points stay free above and below: in a row 100 high the backing is 92 high and starts
    // at y 4.
    if (ColorLayer* backing =
            ColorLayer::create(kBackingColor, kBackingWidth, rowSize.height - 8)) {
        backing->setPosition(kBackingX, 4);
        addChild(backing);
    }
    m_editBox = EditBox::create(kBoxSize, NineSlice::create());
    m_editBox->setAnchorPoint({0, 0.5f});
    m_editBox->setPosition(kBoxX, rowSize.height / 2);
    m_editBox->setFontSize(kNameFontSize);
    m_editBox->setFontColor(Color3B::white());
    m_editBox->setPlaceholderFontColor(Color3B::white());
    m_editBox->setReturnKey(EditBox::ReturnKey::Done);
    m_editBox->setText(name);
    m_editBox->setDelegate(delegate);
    addChild(m_editBox.get());

    m_prompt = Label::createWithSystemFont(kPromptText, "Arial", kPromptFontSize);
    m_prompt->setAnchorPoint({0, 0.5f});
    m_prompt->setPosition(kPromptX, rowSize.height / 2);
    m_prompt->setColor(kPromptColor);
    addChild(m_prompt.get());
    return true;
}

const std::string& RecordRenameField::prompt() const {
    return m_prompt->getString();
}

// Editing resumes without selectAll(), unlike in onEnter(), so the next key does not replace the
// whole refused name. The reason stays in the prompt, since nothing here puts the first text back.
void RecordRenameField::showRefusal(const std::string& reason) {
    m_prompt->setString(reason);
    m_prompt->setColor(kRefusalColor);
    m_editBox->beginEditing();
}

void RecordRenameField::onEnter() {
    Node::onEnter();
    EventDispatcher* events = context().eventDispatcher;
    if (events && !m_outsideTouches) {
        // Before every listener of the stage, the menu bar's too: a touch outside the edit box
        // confirms the name and goes no further.
        m_outsideTouches = EventListenerTouchOneByOne::create();
        m_outsideTouches->setSwallowTouches(true);
        m_outsideTouches->onTouchBegan = [this](Touch* touch, Event*) {
            // With no editing under way the touch is not claimed and goes on to the other
            // listeners.
            if (!m_editBox->isEditing()) return false;
            const Vec2 local = m_editBox->convertToNodeSpace(touch->getLocation());
            const Size size = m_editBox->getContentSize();
            if (local.x >= 0 && local.x <= size.width && local.y >= 0 && local.y <= size.height)
                return false;
            // finishEditing() can lead to the delegate dropping this field, so a reference is held
            // until the callback has returned.
            RefPtr<RecordRenameField> keepAlive(this);
            m_editBox->finishEditing();
            return true;
        };
        m_outsideTouches->onTouchMoved = [](Touch*, Event*) {};
        m_outsideTouches->onTouchEnded = [](Touch*, Event*) {};
        m_outsideTouches->onTouchCancelled = [](Touch*, Event*) {};
        events->addEventListenerWithFixedPriority(m_outsideTouches.get(), -1);
        m_wheel = EventListenerMouse::create();
        // Stops the wheel wherever the pointer is, over the edit box too.
        m_wheel->onMouseScroll = [](Vec2, float, Event* event) { event->stopPropagation(); };
        events->addEventListenerWithFixedPriority(m_wheel.get(), -1);
    }
    m_editBox->beginEditing();
    m_editBox->selectAll();
}

// Fixed-priority listeners are not tied to a node, so they are taken out by hand. Clearing the
// pointers lets a later onEnter() register new ones.
void RecordRenameField::onExit() {
    if (EventDispatcher* events = context().eventDispatcher) {
        if (m_outsideTouches) events->removeEventListener(m_outsideTouches.get());
        if (m_wheel) events->removeEventListener(m_wheel.get());
    }
    m_outsideTouches = nullptr;
    m_wheel = nullptr;
    Node::onExit();
}
