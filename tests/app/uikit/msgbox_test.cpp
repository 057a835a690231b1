/*
 * Checks the message box from its opening animation to its two buttons, inside a scene driven
 * frame by frame. A holder node owns the box and receives the OK callback, while a button as large
 * as the screen lies beneath and counts the touches that get through. A box is created, given its
 * texts and callback, told to build its content, added to the holder and then animated, in that
 * order. The tests look at its child nodes and tap at the places where the buttons really are.
 */
#include <string>
#include <vector>

#include "KitServices.h"
#include "MsgBoxManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/UiFixture.h"

using namespace engine;

namespace {

// The holder of a box: counts the OK callbacks.
class Holder : public Node {
  public:
    static Holder* create() { return createNode<Holder>(); }
    void confirm() { ++confirmed; }
    int confirmed = 0;
};

}  // namespace

class MsgBoxTest : public UiFixture {
  protected:
    // Built after the fixture base, whose engine supplies the queue the texture cache needs.
    KitServices services{engine.director.getMainThreadQueue()};
    Holder* holder = nullptr;
    Menu* under = nullptr;
    int underFired = 0;

    void SetUp() override {
        holder = Holder::create();
        scene->addChild(holder);
        // A button under the box that covers the whole screen.
        Node* normal = Node::create();
        normal->setContentSize({1280, 720});
        MenuItem* everywhere = MenuItem::create(normal, nullptr, [this](Ref*) { ++underFired; });
        // Centred on 640, 360 with a size of 1280 by 720, it spans the screen, so a touch leaking
        // past the box anywhere would count.
        everywhere->setPosition(640, 360);
        under = Menu::createWithArray({everywhere});
        under->setPosition(0, 0);
        holder->addChild(under);
    }

    MsgBoxManager* open() {
        // This reference keeps the box alive through the drain below, when no parent holds it yet.
        // Once added, it belongs to the holder, so the plain pointer returned stays valid until
        // the box closes.
        RefPtr<MsgBoxManager> box(MsgBoxManager::create());
        EXPECT_NE(box.get(), nullptr);
        box->setBuyInfo(holder, MsgBoxManager::buyFun(&Holder::confirm),
                        String::create("Are you sure delete all files"), String::create("Delete"));
        // The strings were autoreleased: the frame's end drains them before the content is
        // built.
        AutoreleasePool::drain();
        // Comes after the drain on purpose: the texts can appear only if the box kept its own
        // references to them.
        box->initContentWithTitle();
        holder->addChild(box.get(), 999);
        box->disPlayAction();
        // Longer than the 0.2 second pop, so callers get a box at rest with its buttons at their
        // final places.
        seconds(0.3);
        return box.get();
    }
    Node* dialog(MsgBoxManager* box) {
        // box > [backdrop, content layer] > dialog picture
        Node* content = box->getChildren().back().get();
        return content->getChildren().front().get();
    }
    // Finds the menu by its type among the dialog's children. Tag 0 is OK and tag 1 is Cancel.
    // World coordinates are needed because taps are given in screen positions.
    Vec2 buttonCentre(MsgBoxManager* box, int tag) {
        for (const auto& child : dialog(box)->getChildren()) {
            if (auto* menu = dynamic_cast<Menu*>(child.get())) {
                const Rect r = menu->getChildByTag(tag)->getWorldBoundingBox();
                return {r.midX(), r.midY()};
            }
        }
        ADD_FAILURE() << "no button menu";
        return {};
    }
    void tap(Vec2 p) {
        down(p);
        frames(1);
        up(p);
        frames(1);
    }
    // A closed box is one that has left the holder's children, so presence there is the whole
    // test.
    bool isShown() const {
        for (const auto& child : holder->getChildren()) {
            if (dynamic_cast<MsgBoxManager*>(child.get())) return true;
        }
        return false;
    }
};

TEST_F(MsgBoxTest, ShowsItsTitleAndMessageAfterTheirStringsWereReleased) {
    MsgBoxManager* box = open();
    std::vector<std::string> texts;
    for (const auto& child : dialog(box)->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child.get())) texts.push_back(label->getString());
    }
    // setBuyInfo takes the message before the title, but the dialog adds the title's label first.
    EXPECT_EQ(texts, (std::vector<std::string>{"Delete", "Are you sure delete all files"}));
    EXPECT_EQ(box->getTitle()->getString(), "Delete");
    auto* picture = dynamic_cast<Sprite*>(dialog(box));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getSpriteFrame()->getName(), "dialog_bg.png");
    // The pop has finished: full size and opacity, the picture in the middle of the screen.
    Node* content = box->getChildren().back().get();
    EXPECT_FLOAT_EQ(content->getScale(), 1.0f);
    EXPECT_EQ(content->getOpacity(), 255);
    const Rect r = picture->getWorldBoundingBox();
    EXPECT_NEAR(r.midX(), 640, 0.5);
    EXPECT_NEAR(r.midY(), 360, 0.5);
}

TEST_F(MsgBoxTest, DimsTheScreenAtOnceAndPopsTheDialogInWithItsButtons) {
    // Opened step by step, as open() would wait until the animation is over.
    MsgBoxManager* box = MsgBoxManager::create();
    box->setBuyInfo(holder, MsgBoxManager::buyFun(&Holder::confirm), String::create("m"),
                    String::create("t"));
    box->initContentWithTitle();
    holder->addChild(box, 999);
    box->disPlayAction();
    frames(6);  // 0.1 s of the 0.2 s pop
    auto* backdrop = dynamic_cast<ColorLayer*>(box->getChildren().front().get());
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->getColor(), Color3B::black());
    EXPECT_EQ(backdrop->getDisplayedOpacity(), 120) << "the backdrop is not animated";
    EXPECT_EQ(backdrop->getContentSize(), Size(1280, 720));
    Node* content = box->getChildren().back().get();
    EXPECT_GT(content->getScale(), 0.1f);
    EXPECT_LT(content->getScale(), 1.0f);
    // The fade reaches the buttons through the dialog and its menu.
    Node* ok = nullptr;
    for (const auto& child : dialog(box)->getChildren()) {
        if (auto* menu = dynamic_cast<Menu*>(child.get())) ok = menu->getChildByTag(0);
    }
    ASSERT_NE(ok, nullptr);
    const int shown = static_cast<MenuItem*>(ok)->getNormalImage()->getDisplayedOpacity();
    // Loose bounds: they ask only that the fade has begun and not ended, without fixing its curve.
    EXPECT_GT(shown, 60);
    EXPECT_LT(shown, 200);
    // Brings the total to 0.3 seconds, past the end of the pop.
    seconds(0.2);
    EXPECT_EQ(static_cast<MenuItem*>(ok)->getNormalImage()->getDisplayedOpacity(), 255);
}

TEST_F(MsgBoxTest, TouchesOutsideTheButtonsDoNothingAndReachNothingUnderTheBox) {
    MsgBoxManager* box = open();
    const Rect picture = dialog(box)->getWorldBoundingBox();
    // Two points near opposite corners of the screen, the middle of the dialog, and a point just
    // inside one of its corners.
    for (Vec2 p : {Vec2(20, 20), Vec2(1260, 700), Vec2(picture.midX(), picture.midY()),
                   Vec2(picture.minX() + 5, picture.maxY() - 5)}) {
        tap(p);
        down(p);
        // A drag is tried as well as a tap, since a touch that starts on the box and moves away
        // must not reach the button beneath either.
        move(p + Vec2(200, 100));
        frames(2);
        up(p + Vec2(200, 100));
    }
    EXPECT_TRUE(isShown());
    EXPECT_EQ(holder->confirmed, 0);
    EXPECT_EQ(underFired, 0);
}

TEST_F(MsgBoxTest, CancelNeverCallsAndOkCallsOnceThenAnotherBoxWorksTheSame) {
    MsgBoxManager* box = open();
    tap(buttonCentre(box, 1));
    EXPECT_FALSE(isShown());
    EXPECT_EQ(holder->confirmed, 0);
    EXPECT_EQ(underFired, 0);

    for (int round = 1; round <= 2; ++round) {
        box = open();
        tap(buttonCentre(box, 0));
        EXPECT_FALSE(isShown());
        // The count equals the round, so each box calls exactly once and the first leaves nothing
        // behind that would fire again.
        EXPECT_EQ(holder->confirmed, round);
    }
    // With the box gone, the widget under it takes touches again.
    tap({20, 20});
    // Exactly one, which also shows that none of the earlier button taps got through.
    EXPECT_EQ(underFired, 1);
}

TEST_F(MsgBoxTest, OkWithoutATargetOnlyCloses) {
    MsgBoxManager* box = MsgBoxManager::create();
    // With neither target nor callback, OK has nothing to call and must still close the box.
    box->setBuyInfo(nullptr, nullptr, String::create("m"), String::create("t"));
    box->initContentWithTitle();
    holder->addChild(box);
    box->disPlayAction();
    seconds(0.3);
    tap(buttonCentre(box, 0));
    EXPECT_FALSE(isShown());
    EXPECT_EQ(holder->confirmed, 0);
}
