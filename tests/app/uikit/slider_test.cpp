/*
 * Drives an RV_ControlSlider with touches and setter calls and checks its value, its sprites and
 * the events it sends. build puts the slider into the scene above a Receiver, which logs the
 * events, and a listener that counts the touches the slider lets through. press empties the logs
 * and then taps once, so log and values describe that tap alone. Reading underTouches next to the
 * log shows whether a touch was claimed or passed on.
 */
#include <string>
#include <vector>

#include "RV/RV_ControlSlider.h"
#include "engine/event/EventListener.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Receives the slider's events as a target would.
class Receiver : public Node {
  public:
    static Receiver* create() { return createNode<Receiver>(); }
    // The value is read inside the handler, so values holds what the slider reported at each
    // change and not just the final state.
    void changed(Ref* sender, ControlEvent event) {
        log.push_back(event == ControlEvent::ValueChanged ? "changed" : "other");
        values.push_back(static_cast<RV_ControlSlider*>(sender)->getValue());
    }
    // Adds to log only, so after a lift log is longer than values.
    void lifted(Ref*, ControlEvent event) {
        log.push_back(event == ControlEvent::TouchUpInside ? "up-inside" : "other");
    }
    std::vector<std::string> log;
    std::vector<float> values;
};

// The RefPtr keeps the texture alive while the sprite is made from it. Only the size matters to
// these tests.
Sprite* solid(int w, int h) {
    RefPtr<Texture> texture = Texture::createSolid(w, h, 200, 200, 200);
    return Sprite::createWithTexture(texture.get());
}

}  // namespace

// A 200-point track (20 high) with a 20 x 30 thumb, centred at (640, 360).
class SliderTest : public UiFixture {
  protected:
    Receiver* receiver = nullptr;
    RV_ControlSlider* slider = nullptr;
    int underTouches = 0;

    void build(float rotation) {
        receiver = Receiver::create();
        scene->addChild(receiver);
        slider =
            RV_ControlSlider::create(solid(200, 20), solid(200, 20), solid(20, 30), solid(20, 30));
        ASSERT_NE(slider, nullptr);
        slider->setRotation(rotation);
        slider->setPosition(640, 360);
        // The full range is set before the allowed one, because setMinimumValue can move the
        // allowed minimum, as the range test below shows. The targets come after all four setters,
        // so events sent by these stay out of the log.
        slider->setMinimumValue(0);
        slider->setMaximumValue(1.0f);
        slider->setMaximumAllowedValue(0.96f);
        slider->setMinimumAllowedValue(0.1f);
        slider->addTarget(receiver, Control::handler(&Receiver::changed),
                          ControlEvent::ValueChanged);
        slider->addTarget(receiver, Control::handler(&Receiver::lifted),
                          ControlEvent::TouchUpInside);
        // Something under the slider that would take every touch.
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            ++underTouches;
            return true;
        };
        // The listener takes its priority from receiver, which joined the scene before the slider.
        // The slider is therefore asked first.
        engine.director.getEventDispatcher().addEventListenerWithSceneGraphPriority(listener,
                                                                                    receiver);
        scene->addChild(slider);
        frames(1);
    }
    // Leaves underTouches as it is; a test that taps several times has to reset it or count on.
    void press(Vec2 p) {
        receiver->log.clear();
        receiver->values.clear();
        down(p);
        frames(1);
        up(p);
    }
    // The thumb's position is in its parent's space, which turns with the slider, so it has to be
    // converted before comparing with screen points.
    Vec2 thumbWorld() const {
        return slider->getThumbSprite()->getParent()->convertToWorldSpace(
            slider->getThumbSprite()->getPosition());
    }
};

TEST_F(SliderTest, AVerticalFaderGivesTheAllowedRangeToTouchesAndTheFullRangeToCode) {
    build(-90);  // the track runs up from y 260 to 460
    struct Case {
        Vec2 point;
        float value;
    };
    // The value is the distance along the 200-point track: y 410 gives 150 / 200 = 0.75, and the
    // 10 points sideways do not count. y 261 gives 0.005, raised to 0.1, and y 459 gives 0.995,
    // lowered to 0.96.
    for (const Case& c : {Case{{640, 261}, 0.1f}, Case{{640, 459}, 0.96f}, Case{{640, 360}, 0.5f},
                          Case{{650, 410}, 0.75f}}) {
        press(c.point);
        ASSERT_FALSE(receiver->values.empty());
        EXPECT_NEAR(slider->getValue(), c.value, 1e-4) << c.point.y;
    }
    receiver->log.clear();
    // Code may pass the allowed maximum of 0.96; only the full range limits setValue.
    slider->setValue(1.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    EXPECT_NEAR(thumbWorld().y, 460, 1e-3) << "thumb at the top end";
    EXPECT_EQ(receiver->log, std::vector<std::string>{"changed"});
    // The progress bar shows the track up to the thumb.
    slider->setValue(0.25f);
    // A quarter of 200 points is 50. Texture rectangle and content size shrink together, so the
    // bar is cut off and not squeezed.
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, 50);
    EXPECT_FLOAT_EQ(slider->getProgressSprite()->getContentSize().width, 50);
}

TEST_F(SliderTest, RangeSettersClampAndAlwaysSendTheEvent) {
    build(0);
    receiver->log.clear();
    slider->setValue(-3);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    slider->setValue(7);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    slider->setValue(1.0f);  // unchanged, sent anyway
    EXPECT_EQ(receiver->log, (std::vector<std::string>{"changed", "changed", "changed"}));
    // A minimum above the maximum of 1 pushes the maximum to 2 + 1 = 3 and lifts the value to 2.
    slider->setMinimumValue(2);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 3.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 2.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 2.0f);
    // The mirror case: the minimum drops to -1 - 1 = -2 and the value comes down to the new
    // maximum.
    slider->setMaximumValue(-1);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), -2.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), -1.0f);
    receiver->log.clear();
    slider->setMaximumAllowedValue(0.5f);
    slider->setMinimumAllowedValue(0.1f);
    EXPECT_TRUE(receiver->log.empty()) << "allowed values are only stored";
}

TEST_F(SliderTest, OneDragSendsItsEventsInOrderAndLiftingFarAwayStillCounts) {
    build(-90);
    down({640, 300});
    frames(1);
    for (float y : {320.0f, 340.0f, 340.0f}) {
        move({640, y});
        frames(1);
    }
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    move({1200, 50});
    up({1200, 50});
    // The press, the four moves and the lift make six changes, the repeated y 340 included;
    // up-inside comes last.
    EXPECT_EQ(receiver->log, (std::vector<std::string>{"changed", "changed", "changed", "changed",
                                                       "changed", "changed", "up-inside"}));
    // (1200, 50) lies below the track's start: the lowest allowed value.
    EXPECT_NEAR(receiver->values.back(), 0.1f, 1e-5);
    EXPECT_TRUE(slider->getThumbSprite()->isVisible());
    EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible());
    EXPECT_FALSE(slider->isSelected());
    EXPECT_EQ(underTouches, 0) << "the slider swallows what it claims";
}

TEST_F(SliderTest, TheTouchMarginIsHalfAThumbAcrossTheParentsXAxis) {
    struct Case {
        const char* name;
        float rotation;
        Vec2 point;
        bool claimed;
    };
    // Unrotated, the margin widens the claimed x range to 530..750 and leaves y alone. Turned, the
    // range is 615..665, with nothing added at the track's ends.
    const Case cases[] = {
        // Unrotated: box x 540..740, y 345..375; half a thumb is 10.
        {"9 left of the box", 0, {531, 360}, true},
        {"11 left of the box", 0, {529, 360}, false},
        {"9 right of the box", 0, {749, 360}, true},
        {"5 above the box", 0, {640, 380}, false},
        // Turned -90: box x 625..655, y 260..460; the margin runs across the track.
        {"turned: 9 left", -90, {616, 360}, true},
        {"turned: 11 left", -90, {614, 360}, false},
        {"turned: 9 right", -90, {664, 360}, true},
        {"turned: 5 past the track's end", -90, {640, 255}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case's slider and listener would otherwise still compete for the touch.
        scene->removeAllChildren();
        underTouches = 0;
        build(c.rotation);
        press(c.point);
        EXPECT_EQ(!receiver->log.empty(), c.claimed);
        EXPECT_EQ(underTouches, c.claimed ? 0 : 1);
    }
}

TEST_F(SliderTest, ADisabledSliderDimsItsThumbAndClaimsNothing) {
    build(-90);
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    press({640, 360});
    EXPECT_TRUE(receiver->log.empty());
    EXPECT_EQ(underTouches, 1);
    slider->setEnabled(true);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 255);
    // The same point that was ignored while disabled now goes through to the lift event.
    press({640, 360});
    EXPECT_EQ(receiver->log.back(), "up-inside");
}
