/*
 * Shows a modal dialog over a dimmed backdrop and reports the player's choice to a target object.
 * The box is first given its texts and callback, then builds the dialog from them, and only then
 * can the opening pop animate the content layer. Both buttons share one handler, which tells them
 * apart by tag. A touch listener bound to the box claims each touch offered to it, and closing
 * means leaving the parent node.
 */
#include "MsgBoxManager.h"

#include "engine/action/Actions.h"
#include "engine/base/Context.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "panels/PanelFit.h"

using namespace engine;

namespace {
// The tags link the buttons built in initContentWithTitle() to the cases in menuSureAndCancel(); a
// button with another tag would do nothing.
constexpr int kOkTag = 0;
constexpr int kCancelTag = 1;
}  // namespace

MsgBoxManager* MsgBoxManager::create() {
    auto* box = new MsgBoxManager();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

MsgBoxManager::~MsgBoxManager() = default;

String* MsgBoxManager::getType() const {
    return m_type.get();
}
void MsgBoxManager::setType(String* type) {
    m_type = type;
}
String* MsgBoxManager::getTitle() const {
    return m_title.get();
}
void MsgBoxManager::setTitle(String* title) {
    m_title = title;
}
Ref* MsgBoxManager::getTarget() const {
    return m_target;
}
void MsgBoxManager::setTarget(Ref* target) {
    // A plain pointer without a counted reference, unlike the two strings, so a target destroyed
    // earlier would leave it dangling.
    m_target = target;
}
MsgBoxManager::BuyFun MsgBoxManager::getBuyFun() const {
    return m_buyFun;
}
void MsgBoxManager::setBuyFun(BuyFun callback) {
    m_buyFun = callback;
}

bool MsgBoxManager::init() {
    if (!ColorLayer::init({0, 0, 0, 0}, -1.0f, -1.0f)) return false;
    Director* director = Director::getInstance();
    if (!director) return false;
    const Size visible = director->getVisibleSize();
    // Kept for initContentWithTitle(), which centres the dialog and fits it to this area.
    m_visibleWidth = visible.width;
    m_visibleHeight = visible.height;

    if (ColorLayer* backdrop = ColorLayer::create({0, 0, 0, 120})) addChild(backdrop);

    m_listener = EventListenerTouchOneByOne::create();
    m_listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    m_listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    m_listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    if (EventDispatcher* events = context().eventDispatcher)
        events->addEventListenerWithSceneGraphPriority(m_listener.get(), this);
    m_listener->setSwallowTouches(true);
    return true;
}

void MsgBoxManager::setBuyInfo(Ref* target, BuyFun callback, String* message, String* title) {
    setTarget(target);
    setBuyFun(callback);
    setType(message);
    setTitle(title);
}

// The title and message are read once, here, so setting them afterwards does not change the
// labels. An unset string gives an empty label.
void MsgBoxManager::initContentWithTitle() {
    Layer* content = Layer::create();
    if (!content) return;
    // The opening pop fades the whole dialog through its content layer.
    content->setCascadeOpacityEnabled(true);
    addChild(content);
    m_contentLayer = content;

    Sprite* dialog = Sprite::create("dialog_bg.png");
    if (!dialog) return;
    dialog->setCascadeOpacityEnabled(true);
    dialog->setPosition(m_visibleWidth / 2, m_visibleHeight / 2);
    content->addChild(dialog);
    // The labels and buttons are children of the dialog picture, so their positions are measured
    // within it and they move and scale with it.
    const Size picture = dialog->getContentSize();

    Label* title =
        Label::createWithSystemFont(m_title ? m_title->getString() : std::string(), "Arial", 60);
    title->setColor({255, 255, 255});
    title->setPosition(picture.width / 2, picture.height * 0.85f);
    dialog->addChild(title);

    auto handler = [this](Ref* sender) { menuSureAndCancel(sender); };
    MenuItem* ok = MenuItem::create(Sprite::create("dialog_button01.png"),
                                    Sprite::create("dialog_button01_on.png"), handler);
    MenuItem* cancel = MenuItem::create(Sprite::create("dialog_button02.png"),
                                        Sprite::create("dialog_button02_on.png"), handler);
    ok->setTag(kOkTag);
    // The two divisors mirror each other: on a picture 700 wide, OK sits at 200 and Cancel at 500,
    // each 200 from its edge.
    ok->setPosition(picture.width / 3.5f, 45);
    cancel->setTag(kCancelTag);
    cancel->setPosition(picture.width / 1.4f, 45);
    Menu* menu = Menu::createWithArray({ok, cancel});
    if (menu) {
        menu->setPosition(0, 0);
        dialog->addChild(menu, 1);
    }

    Label* message =
        Label::createWithSystemFont(m_type ? m_type->getString() : std::string(), "Arial", 32);
    message->setPosition(picture.width / 2, picture.height / 2);
    dialog->addChild(message);

    // Scaled about its centre on a screen too low or too narrow for it.
    PanelFit(outlineIn(*content, {dialog}), Rect(0, 0, m_visibleWidth, m_visibleHeight),
             {0.5f, 0.5f})
        .apply(*dialog);
}

void MsgBoxManager::disPlayAction() {
    // Null until initContentWithTitle() has run; there is nothing to animate before that.
    if (!m_contentLayer) return;
    m_contentLayer->setScale(0.1f);
    m_contentLayer->setOpacity(0);
    m_contentLayer->runAction(Spawn::create({FadeIn::create(0.2f), ScaleTo::create(0.2f, 1.0f)}));
}

void MsgBoxManager::menuSureAndCancel(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    // Removing the box from its parent, here or inside the callback, may drop the last other
    // reference; this one keeps the object alive until the handler returns.
    RefPtr<MsgBoxManager> keepAlive(this);
    switch (item->getTag()) {
        case kOkTag:
            // The callback runs while the box is still attached, unless the callback itself
            // removes it.
            if (m_target && m_buyFun) (m_target->*m_buyFun)();
            removeFromParent();
            break;
        case kCancelTag:
            cancel();
            break;
        default:
            break;
    }
}

void MsgBoxManager::cancel() {
    removeFromParent();
}

MsgBoxManager* MsgBoxManager::topmostUnder(Node& root) {
    // Children in drawing order: a later one, or one deeper inside a later one, is on top.
    MsgBoxManager* top = nullptr;
    for (const auto& child : root.getChildren()) {
        // A hidden node is skipped with its whole subtree, since nothing beneath it is drawn.
        if (!child->isVisible()) continue;
        if (auto* box = dynamic_cast<MsgBoxManager*>(child.get())) top = box;
        // Tested after the child itself, so a box nested in another box wins over the outer one.
        // The root is not tested, only what lies below it.
        if (MsgBoxManager* inside = topmostUnder(*child)) top = inside;
    }
    return top;
}

bool MsgBoxManager::onTouchBegan(Touch*, Event*) {
    // Claiming the touch, together with the swallowing set in init(), keeps it from listeners that
    // come after this one.
    return true;
}

void MsgBoxManager::onTouchMoved(Touch*, Event*) {}

void MsgBoxManager::onTouchEnded(Touch*, Event*) {}
