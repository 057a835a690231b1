#pragma once

#include "engine/scene/Layer.h"
#include "engine/ui/Control.h"

class RV_ControlSlider;

namespace engine {
class Event;
class Touch;
}  // namespace engine

// The drum settings panel: slides up from the bottom over the play surface with one vertical
// volume fader per pad, a number from 0 to 10 above each and the pad's short label below, in
// three groups (cymbals, toms and snare, bass drum); the title bar holds reset and close.
// Moving a fader updates its number; lifting the finger stores the volume and plays the pad
// once at it; reset stores 0.96 for every pad. Up and Down step the fader under the mouse
// pointer by one on its scale, stored and previewed like a lift. A touch outside the panel
// closes it; no touch reaches the pads while it is open. Its state is its node tree, found by
// tag: the background 555, the name strip 666, the fader of pad p tag p, its value plate
// (p + 1) * 50 and the plate's label (p + 1) * 100. Main thread only.
class SettingLayer : public engine::Layer {
  public:
    static constexpr int kBackgroundTag = 555;
    static constexpr int kNameStripTag = 666;
    static constexpr float kResetVolume = 0.96f;

    static SettingLayer* create();
    bool init() override;

    // Slides the panel down (0.4 s), then removes it; again while closing restarts the slide.
    void removeLayerAtion();
    // Builds the rows.
    void resetDrumSetting();
    void menuCloseCallback(engine::Ref* sender);
    void menuResetCallback(engine::Ref* sender);
    void slideCallback(engine::Ref* sender, engine::ControlEvent event);
    void slideCallbackUP(engine::Ref* sender, engine::ControlEvent event);
    void removeNode(engine::Node* node);

    // The number shown for a volume: 0 to 10.
    static int displayNumber(float volume);
    // The fader of pad `padId`, or nullptr.
    RV_ControlSlider* faderOf(int padId) const;
    // The fader under a world point, or nullptr.
    RV_ControlSlider* faderAt(engine::Vec2 worldPoint) const;
    // One step up (+1) or down (-1) on the fader's 0 to 10 scale, within its allowed range,
    // then stored and played as at a lift.
    void stepFader(RV_ControlSlider* fader, int steps);

    const char* typeName() const override { return "SettingLayer"; }

  private:
    void showNumber(RV_ControlSlider* fader);
    // Stores the fader's volume; false when it was stored already.
    bool storeVolume(RV_ControlSlider* fader);
};
