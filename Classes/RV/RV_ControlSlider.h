#pragma once

#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Control.h"

// The kit's slider: a background track, a progress bar cropped from the track's left end to
// the thumb, and a thumb that jumps to the finger and follows it. Turned by -90 degrees it is a
// vertical fader (dragging up raises the value).
//
// Values: `setValue` clamps to [minimum, maximum] only; a touch gives values within the allowed
// range [minimum allowed, maximum allowed]. The range setters overwrite the allowed value at
// their end, so holders set the range first and the allowed range after it. A new slider has
// range [0, 1] and allowed range [0, 0].
//
// Events: every setValue sends value-changed (ControlEvent::ValueChanged, bit 256), also when
// the value stays the same; one drag sends value-changed at touch-down, one per move and one
// more at touch-up, then touch-up-inside (ControlEvent::TouchUpInside, bit 32) wherever the
// finger was lifted. The control swallows the touches it claims; a disabled slider shows its
// thumb at opacity 128 and claims none. A cancelled touch changes nothing.
//
// The four sprites are kept by counted references. Main thread only.
class RV_ControlSlider : public engine::Control {
  public:
    // A slider of the four sprites, autoreleased; nullptr when it cannot be built.
    static RV_ControlSlider* create(engine::Sprite* backgroundSprite,
                                    engine::Sprite* progressSprite, engine::Sprite* thumbSprite,
                                    engine::Sprite* selectedThumbSprite);
    RV_ControlSlider();
    ~RV_ControlSlider() override;

    void setEnabled(bool enabled) override;
    // Places the thumbs at the value and crops the progress bar to the thumb; nothing until all
    // four sprites are set.
    void needsLayout() override;
    // In the bounding box (parent's space) widened by half a thumb width on each side along the
    // parent's x axis.
    bool isTouchInside(engine::Touch* touch) const override;

    // Builds the slider; a missing sprite is reported by assertion and the slider stays
    // without layout. False only when the control cannot be initialised.
    virtual bool initWithSprites(engine::Sprite* backgroundSprite, engine::Sprite* progressSprite,
                                 engine::Sprite* thumbSprite, engine::Sprite* selectedThumbSprite);
    // Sets the maximum and the maximum allowed value; a maximum at or below the minimum moves
    // the minimum to maximum - 1. Sends value-changed through setValue.
    virtual void setMaximumValue(float maximumValue);
    // Clamps to [minimum, maximum], lays out, sends value-changed.
    virtual void setValue(float value);
    // Sets the minimum and the minimum allowed value; a minimum at or above the maximum moves
    // the maximum to minimum + 1. Sends value-changed through setValue.
    virtual void setMinimumValue(float minimumValue);
    virtual float getValue() const;
    virtual float getMinimumValue() const;
    virtual float getMaximumValue() const;
    virtual float getMinimumAllowedValue() const;
    // Stores only: no layout, no event.
    virtual void setMinimumAllowedValue(float value);
    virtual float getMaximumAllowedValue() const;
    virtual void setMaximumAllowedValue(float value);
    virtual engine::Sprite* getThumbSprite() const;
    virtual void setThumbSprite(engine::Sprite* sprite);
    virtual engine::Sprite* getSelectedThumbSprite() const;
    virtual void setSelectedThumbSprite(engine::Sprite* sprite);
    virtual engine::Sprite* getProgressSprite() const;
    virtual void setProgressSprite(engine::Sprite* sprite);
    virtual engine::Sprite* getBackgroundSprite() const;
    virtual void setBackgroundSprite(engine::Sprite* sprite);

    // The touch point in the slider's own space, x clamped to the track.
    engine::Vec2 locationFromTouch(engine::Touch* touch) const;
    // Pressed look, value at the location.
    void sliderBegan(engine::Vec2 location);
    void sliderMoved(engine::Vec2 location);
    // The value under the thumb again (within the allowed range), idle look.
    void sliderEnded(engine::Vec2 location);
    // The value at a location along the track, within the allowed range.
    float valueForLocation(engine::Vec2 location) const;

    const char* typeName() const override { return "RV_ControlSlider"; }

  protected:
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A cancelled touch changes nothing and sends nothing.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

  private:
    float m_value = 0.0f;
    float m_minimumValue = 0.0f;
    float m_maximumValue = 0.0f;
    float m_minimumAllowedValue = 0.0f;
    float m_maximumAllowedValue = 0.0f;
    engine::RefPtr<engine::Sprite> m_thumbSprite;
    engine::RefPtr<engine::Sprite> m_selectedThumbSprite;
    engine::RefPtr<engine::Sprite> m_progressSprite;
    engine::RefPtr<engine::Sprite> m_backgroundSprite;
};
