#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KitSounds.h"
#include "engine/action/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

// One drum or cymbal pad: a sprite that plays its own sound at the volume it is given, with a
// short bounce, and that stays silent while a finger holds it (the held flag). The pad's index
// is its node tag, set by the play surface. Main thread only.
class DrumSprite : public engine::Sprite {
  public:
    // A pad for `padIndex` showing the named sprite frame; nullptr (with an assertion message)
    // when the frame is not in the sprite-frame cache.
    static DrumSprite* createWithSpriteFrameName(const std::string& frameName, int padIndex);

    DrumSprite();
    ~DrumSprite() override;
    bool init() override;

    // Plays the pad's sound once at `volume` (0 to 1) and bounces, cutting short the bounce of
    // the hit before (and nothing else the pad is doing); nothing at all while held. Returns the
    // sample its sound starts on, or a negative value if nothing plays.
    int64_t play(float volume);
    // Plays (and bounces, when `bounce`) whether or not a finger holds the pad: hits that are
    // no touch. With a `sampleTime` the sound starts on that sample of the mixer's clock, else
    // as a live hit; `group` is the sound engine's cancel group (0: none); `stroke` picks the
    // pad's sound, layer and gain (a firm hit of the pad's own sound by default). Returns the
    // sample it starts on, or a negative value if it will not play.
    int64_t strike(float volume, bool bounce = true, std::optional<int64_t> sampleTime = {},
                   uint32_t group = 0, const PadStroke& stroke = {});
    // The bounce of a hit, without a sound (a replay bounces when the sound is heard).
    void bounceOnly();
    // Whether the world point lies on the pad's drawn head or cymbal, in the pad's current
    // transform (a circle at rest, scaled with the bounce).
    bool headContains(engine::Vec2 worldPoint) const;
    // Sets the held flag to `held` (it does not invert it).
    void toggle(bool held);
    bool isSelected() const { return selected; }

    const char* getSoundFile() const { return soundFile; }
    const char* typeName() const override { return "DrumSprite"; }

  private:
    // Lights the head: a glow that fades out in about 150 ms and then hides (it draws nothing
    // at rest). A child of the pad, so the bounce scales it with the picture.
    void flash();

    const char* soundFile = nullptr;
    engine::Sprite* glow = nullptr;               // made at the first hit
    engine::RefPtr<engine::Action> bounceAction;  // the last hit's bounce
    bool selected = false;
    int hitCount = 0;  // sounded hits, choosing the take of the pad's sound in turn
};
