/*
 * Turns key characters into play on the drum pads. Two constant tables hold the layout, and both
 * the lookups and the help text read them, so a changed key changes in both. handleKey sends a
 * plain press to the touch input as a finger landing on the pad's centre, and m_downKeys remembers
 * that point for the release. Shift with a pad listed in kShifted goes round the touch input and
 * plays a note on the play surface directly.
 */
#include "desktop/PadKeyboard.h"

#include <cctype>

#include "DrumKitTables.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

namespace {

struct KeyPad {
    char key;
    int pad;
    const char* name;
};

// Three rows as on screen: crashes and the top tom; hi-hat, toms, ride; tom 1, kick, snare.
constexpr KeyPad kLayout[] = {
    {'e', 8, "crash (left)"}, {'y', 5, "tom 3 (top)"}, {'o', 9, "crash (right)"},
    {'a', 6, "hi-hat"},       {'f', 1, "tom 2"},       {'j', 2, "floor tom"},
    {'l', 7, "ride"},         {'c', 3, "tom 1"},       {' ', 0, "bass drum"},
    {'m', 4, "snare"},
};

// Shift with a pad's key: another sound of the pad.
struct ShiftedSound {
    int pad;
    int note;
    const char* name;
};
constexpr ShiftedSound kShifted[] = {{6, 42, "closed hi-hat"}};

}  // namespace

int shiftedNoteForPad(int pad) {
    for (const ShiftedSound& s : kShifted) {
        if (s.pad == pad) return s.note;
    }
    // 0 means no second sound, so a note of 0 in kShifted would never play.
    return 0;
}

std::string keyCapForPad(int pad) {
    for (const KeyPad& k : kLayout) {
        if (k.pad != pad) continue;
        if (k.key == ' ') return "Space";
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(k.key))));
    }
    return "";
}

int padForKey(char key) {
    // The cast matters: a negative char passed to tolower is undefined behaviour.
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    for (const KeyPad& k : kLayout) {
        if (k.key == lower) return k.pad;
    }
    return -1;
}

std::string keyboardLayoutText() {
    std::string text;
    for (const KeyPad& k : kLayout) {
        text += "  ";
        text += k.key == ' ' ? std::string("Space") : std::string(1, k.key);
        // The names line up: "Space" and two blanks take 7 columns, as do one letter and six
        // blanks.
        text += k.key == ' ' ? "  " : "      ";
        text += k.name;
        text += "\n";
    }
    for (const ShiftedSound& s : kShifted) {
        for (const KeyPad& k : kLayout) {
            if (k.pad == s.pad) text += std::string("  Shift+") + k.key + "  " + s.name + "\n";
        }
    }
    return text;
}

bool PadKeyboard::handleKey(char key, bool pressed, bool repeat, bool shift) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(key)));
    const int pad = padForKey(lower);
    if (pad < 0) return false;
    // True here and below means the key belongs to a pad, even when nothing sounds.
    if (repeat) return true;
    engine::Director* director = engine::Director::getInstance();
    if (!director) return true;
    // So 'A' without the flag is looked up as 'a', gives pad 6 and plays note 42.
    shift = shift || std::isupper(static_cast<unsigned char>(key));
    if (const int note = shiftedNoteForPad(pad); note != 0 && shift) {
        // The other sound is no finger on the pad: it sounds as a live hit when the key goes
        // down, and the key coming up does nothing.
        if (!pressed) return true;
        GameLayer* surface = GameScene::findPlaySurface();
        engine::AudioEngine* audio = engine::context().audio;
        if (surface && audio)
            surface->playPadFromInput(pad, {note, 0},
                                      audio->mixPosition() + audio->liveLatencyFrames());
        return true;
    }
    using Source = SyntheticFingers::Source;
    if (pressed) {
        if (m_downKeys.count(lower)) return true;
        GameLayer* surface = GameScene::findPlaySurface();
        engine::Node* node = surface ? surface->getChildByTag(pad) : nullptr;
        // Leaving before m_downKeys is written means the later release finds no entry and lifts
        // nothing.
        if (!node) return true;
        const engine::Rect box = node->getWorldBoundingBox();
        const engine::Vec2 centre(box.midX(), box.midY());
        m_downKeys[lower] = centre;
        const int finger = m_fingers.acquire(Source::Keyboard, pad);
        director->getTouchInput().handle(engine::TouchPhase::Began, {{finger, centre}});
    } else {
        auto it = m_downKeys.find(lower);
        if (it == m_downKeys.end()) return true;
        // The stored point is used because the pad may have moved, or its surface gone, since the
        // press.
        const engine::Vec2 where = it->second;  // the finger lifts where it landed
        m_downKeys.erase(it);
        const int finger = m_fingers.release(Source::Keyboard, pad);
        if (finger >= 0)
            director->getTouchInput().handle(engine::TouchPhase::Ended, {{finger, where}});
    }
    return true;
}

}  // namespace desktop
