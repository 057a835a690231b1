/*
 * Implements a horizontal slider made of a background, a progress bar and two thumbs, one of which
 * is shown only during a drag. A touch is converted to the slider's own space, limited to the
 * background's width and turned into a value. Every change of value goes through setValue(), which
 * clamps it, moves the sprites and then notifies the listeners. A drag runs from began through
 * moved to ended, and the selected state marks the time between. Two ranges apply: the full range
 * scales the bar, and the allowed range narrows what a touch can choose.
 */
#include "RV/RV_ControlSlider.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/event/Touch.h"

using namespace engine;

RV_ControlSlider::RV_ControlSlider() = default;
RV_ControlSlider::~RV_ControlSlider() = default;

RV_ControlSlider* RV_ControlSlider::create(Sprite* backgroundSprite, Sprite* progressSprite,
                                           Sprite* thumbSprite, Sprite* selectedThumbSprite) {
    auto* slider = new RV_ControlSlider();
    if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite,
                                 selectedThumbSprite)) {
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool RV_ControlSlider::initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite,
                                       Sprite* thumbSprite, Sprite* selectedThumbSprite) {
    if (!Control::init()) return false;
    if (!backgroundSprite)
        logAssert("RV_ControlSlider::initWithSprites()", "Background sprite must be not nil");
    if (!progressSprite)
        logAssert("RV_ControlSlider::initWithSprites()", "Progress sprite must be not nil");
    if (!thumbSprite || !selectedThumbSprite)
        logAssert("RV_ControlSlider::initWithSprites()", "Thumb sprite must be not nil");

    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint({0.5f, 0.5f});
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);
    setSelectedThumbSprite(selectedThumbSprite);

    // The control's size is the union of the background's and the thumb's boxes, taken before they
    // are repositioned. A background 200 by 20 and a thumb 40 by 40, both centred on the same
    // point, give 200 by 40, so a thumb taller than the bar still lies within the touch area.
    Rect box;
    bool any = false;
    for (Sprite* sprite : {backgroundSprite, thumbSprite}) {
        if (!sprite) continue;
        const Rect r = sprite->getBoundingBox();
        if (!any) {
            box = r;
            any = true;
        } else {
            const float x0 = std::min(box.minX(), r.minX()), y0 = std::min(box.minY(), r.minY());
            const float x1 = std::max(box.maxX(), r.maxX()), y1 = std::max(box.maxY(), r.maxY());
            box = Rect(x0, y0, x1 - x0, y1 - y0);
        }
    }
    setContentSize(box.size);
    const Size size = getContentSize();

    if (backgroundSprite) {
        backgroundSprite->setAnchorPoint({0.5f, 0.5f});
        backgroundSprite->setPosition(size.width / 2, size.height / 2);
        addChild(backgroundSprite);
    }
    if (progressSprite) {
        // Anchored at its left edge, so that the bar grows to the right when needsLayout() widens
        // its crop.
        progressSprite->setAnchorPoint({0.0f, 0.5f});
        progressSprite->setPosition(0, size.height / 2);
        addChild(progressSprite);
    }
    if (thumbSprite) {
        thumbSprite->setPosition(0, size.height / 2);
        addChild(thumbSprite);
    }
    if (selectedThumbSprite) {
        selectedThumbSprite->setPosition(0, size.height / 2);
        selectedThumbSprite->setVisible(false);
        addChild(selectedThumbSprite);
    }
    // The limits are written directly because their setters would each call setValue() and send an
    // event; the single call below does the first layout.
    m_minimumValue = 0.0f;
    m_maximumValue = 1.0f;
    setValue(0.0f);
    return true;
}

void RV_ControlSlider::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    // Only the thumb shows the disabled state, at about half opacity; onTouchBegan() is what
    // refuses the touches.
    if (m_thumbSprite) m_thumbSprite->setOpacity(enabled ? 255 : 128);
}

void RV_ControlSlider::setValue(float value) {
    // The sprites are laid out before the event goes out, so a listener sees the slider in its new
    // state. The event is sent even when the value has not changed, so a listener that calls
    // setValue() without a condition would recurse.
    m_value = std::max(m_minimumValue, std::min(value, m_maximumValue));
    needsLayout();
    sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void RV_ControlSlider::setMinimumValue(float minimumValue) {
    m_minimumValue = minimumValue;
    // The allowed minimum is reset too, so a narrower one must be set after this call.
    m_minimumAllowedValue = minimumValue;
    // Keeps the range from being empty or reversed: a minimum of 5 with a maximum of 1 moves the
    // maximum to 6, and a value of 0 is then clamped to 5.
    if (m_minimumValue >= m_maximumValue) m_maximumValue = m_minimumValue + 1.0f;
    setValue(m_value);
}

void RV_ControlSlider::setMaximumValue(float maximumValue) {
    m_maximumValue = maximumValue;
    m_maximumAllowedValue = maximumValue;
    // The mirror case: a maximum of -2 with a minimum of 0 moves the minimum to -3.
    if (m_maximumValue <= m_minimumValue) m_minimumValue = m_maximumValue - 1.0f;
    setValue(m_value);
}

float RV_ControlSlider::getValue() const {
    return m_value;
}
float RV_ControlSlider::getMinimumValue() const {
    return m_minimumValue;
}
float RV_ControlSlider::getMaximumValue() const {
    return m_maximumValue;
}
float RV_ControlSlider::getMinimumAllowedValue() const {
    return m_minimumAllowedValue;
}
void RV_ControlSlider::setMinimumAllowedValue(float value) {
    // The current value stays as it is; the allowed limits count only when valueForLocation()
    // converts a position, and setValue() does not look at them.
    m_minimumAllowedValue = value;
}
float RV_ControlSlider::getMaximumAllowedValue() const {
    return m_maximumAllowedValue;
}
void RV_ControlSlider::setMaximumAllowedValue(float value) {
    m_maximumAllowedValue = value;
}

Sprite* RV_ControlSlider::getThumbSprite() const {
    return m_thumbSprite.get();
}
void RV_ControlSlider::setThumbSprite(Sprite* sprite) {
    if (m_thumbSprite != sprite) m_thumbSprite = sprite;
}
Sprite* RV_ControlSlider::getSelectedThumbSprite() const {
    return m_selectedThumbSprite.get();
}
void RV_ControlSlider::setSelectedThumbSprite(Sprite* sprite) {
    if (m_selectedThumbSprite != sprite) m_selectedThumbSprite = sprite;
}
Sprite* RV_ControlSlider::getProgressSprite() const {
    return m_progressSprite.get();
}
void RV_ControlSlider::setProgressSprite(Sprite* sprite) {
    if (m_progressSprite != sprite) m_progressSprite = sprite;
}
Sprite* RV_ControlSlider::getBackgroundSprite() const {
    return m_backgroundSprite.get();
}
void RV_ControlSlider::setBackgroundSprite(Sprite* sprite) {
    if (m_backgroundSprite != sprite) m_backgroundSprite = sprite;
}

void RV_ControlSlider::needsLayout() {
    if (!m_thumbSprite || !m_selectedThumbSprite || !m_progressSprite || !m_backgroundSprite)
        return;
    const float range = m_maximumValue - m_minimumValue;
    // With a range of 0 to 1, a value of 0.25 and a background 200 wide, x is 50. An empty range
    // puts the thumb at the left end instead of dividing by zero.
    const float percent = range != 0.0f ? (m_value - m_minimumValue) / range : 0.0f;
    const float x = percent * m_backgroundSprite->getContentSize().width;
    m_thumbSprite->setPosition(x, m_thumbSprite->getPositionY());
    // The hidden thumb follows too, so swapping the two at the start or end of a drag causes no
    // jump.
    m_selectedThumbSprite->setPosition(m_thumbSprite->getPosition());
    Rect crop = m_progressSprite->getTextureRect();
    // The bar is cropped, not scaled, so its picture is not squeezed. The crop takes the thumb's
    // x, measured along the background.
    crop.size.width = x;
    m_progressSprite->setTextureRect(crop, m_progressSprite->isTextureRectRotated(), crop.size);
}

// The test is made in the parent's space because the bounding box is given there. The box grows by
// half a thumb on each side, 20 for a thumb 40 wide, so that a thumb standing at either end can be
// caught by its outer half.
bool RV_ControlSlider::isTouchInside(Touch* touch) const {
    const Node* parent = getParent();
    const Vec2 point =
        parent ? parent->convertToNodeSpace(touch->getLocation()) : touch->getLocation();
    Rect box = getBoundingBox();
    const float thumbWidth = m_thumbSprite ? m_thumbSprite->getContentSize().width : 0.0f;
    box.size.width += thumbWidth;
    box.origin.x -= thumbWidth / 2;
    return box.containsPoint(point);
}

Vec2 RV_ControlSlider::locationFromTouch(Touch* touch) const {
    Vec2 location = convertToNodeSpace(touch->getLocation());
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    // Touches past the ends are accepted by isTouchInside(), and a drag may leave the bar
    // altogether; both count as the nearest end.
    location.x = std::clamp(location.x, 0.0f, width);
    return location;
}

float RV_ControlSlider::valueForLocation(Vec2 location) const {
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    float value = m_minimumValue;
    // For a range of 0 to 10 and a width of 200, x = 50 gives 2.5, which an allowed maximum of 2
    // then lowers to 2. Without a width the result starts from the minimum.
    if (width > 0.0f) value += location.x / width * (m_maximumValue - m_minimumValue);
    value = std::min(value, m_maximumAllowedValue);
    // Applied last, so the allowed minimum wins if the two limits cross.
    value = std::max(value, m_minimumAllowedValue);
    return value;
}

void RV_ControlSlider::sliderBegan(Vec2 location) {
    setSelected(true);
    m_thumbSprite->setVisible(false);
    m_selectedThumbSprite->setVisible(true);
    setValue(valueForLocation(location));
}

void RV_ControlSlider::sliderMoved(Vec2 location) {
    setValue(valueForLocation(location));
}

void RV_ControlSlider::sliderEnded(Vec2) {
    // The value is taken from the thumb, not from the release point, so letting go does not shift
    // it beyond the last move. The allowed limits are applied again and ValueChanged is sent once
    // more.
    if (isSelected()) setValue(valueForLocation(m_thumbSprite->getPosition()));
    m_thumbSprite->setVisible(true);
    m_selectedThumbSprite->setVisible(false);
    setSelected(false);
}

bool RV_ControlSlider::onTouchBegan(Touch* touch, Event*) {
    // Returning false declines the touch, so no move or end follows for it.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) return false;
    // sliderBegan() and sliderEnded() use both thumbs without testing them; this check is what
    // they depend on.
    if (!m_thumbSprite || !m_selectedThumbSprite || !m_progressSprite || !m_backgroundSprite) {
        logAssert("RV_ControlSlider::onTouchBegan()", "the slider is missing a sprite");
        return false;
    }
    sliderBegan(locationFromTouch(touch));
    return true;
}

void RV_ControlSlider::onTouchMoved(Touch* touch, Event*) {
    sliderMoved(locationFromTouch(touch));
}

void RV_ControlSlider::onTouchEnded(Touch* touch, Event*) {
    // A listener called by sliderEnded() may release the slider, which is still needed for the
    // event after it.
    RefPtr<RV_ControlSlider> keepAlive(this);
    sliderEnded(locationFromTouch(touch));
    // Sent wherever the finger lifts, after the final ValueChanged, so a listener can take it as
    // the end of the drag.
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

void RV_ControlSlider::onTouchCancelled(Touch*, Event*) {}
