/*
 * Drives the play surface and its panels through simulated touches, with the host's music player
 * replaced by a fake. Setup registers the fake and a text measurer before it builds the surface,
 * then lets it settle; tests tap nodes or tagged menu items and check the panels, files and calls
 * that result. The fake answers from plain fields a test may change at any time, and logs the
 * player's commands. Virtual time moves only when frames are advanced, which a tap does itself.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "HostActivity.h"
#include "KitFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/render/TextRenderer.h"
#include "engine/runtime/HostMethodRegistry.h"
#include "engine/scene/Label.h"
#include "engine/ui/MenuItem.h"
#include "support/FindNode.h"

// Text one point wide per byte and as high as its size: label widths a test can choose.
class ByteWideText final : public engine::TextRenderer {
  public:
    engine::Size measureText(const std::string& text, const std::string&, float size) override {
        // "Drum" at size 20 measures 4 by 20; a character of several UTF-8 bytes counts once per
        // byte.
        return text.empty() ? engine::Size() : engine::Size(static_cast<float>(text.size()), size);
    }
    std::optional<engine::Image> rasterizeText(const std::string&, const std::string&, float,
                                               float) override {
        // With no image to draw, tests can check a label's string and size but not its pixels.
        return std::nullopt;
    }
};

// A host music player whose song list, position and length the test sets; it records the calls
// it gets, in order, with their argument.
struct FakeMusicHost {
    std::vector<std::string> names;
    std::vector<std::string> urls;
    double position = 0;
    double length = 0;
    bool playing = false;
    // The last URL given to initPlayerWithURL; stopping leaves it in place.
    std::string held;
    std::vector<std::string> calls;  // "name" or "name:argument"
    // Counted apart because queries leave no entry in `calls`.
    int positionReads = 0;

    // Matches the whole entry, so "initPlayerWithURL" alone counts nothing; its argument must be
    // included.
    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }
    // Matches the start of an entry, so a call can be found whatever its argument.
    bool called(const std::string& prefix) const {
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }

    // The handlers capture this object's address and read its fields when called, so it must not
    // move or be destroyed while the registry can still call them.
    void install(engine::HostMethodRegistry& host) {
        const char* cls = kHostActivityClassPath;
        host.add(cls, "resetMusicData", "()V", [this] { calls.push_back("resetMusicData"); });
        host.add(cls, "getMusicName", "()[Ljava/lang/String;", [this] { return names; });
        host.add(cls, "getMusicURL", "()[Ljava/lang/String;", [this] { return urls; });
        host.add(cls, "initPlayerWithURL", "(Ljava/lang/String;)V", [this](const std::string& u) {
            held = u;
            calls.push_back("initPlayerWithURL:" + u);
        });
        host.add(cls, "playMusic", "()V", [this] {
            playing = true;
            calls.push_back("playMusic");
        });
        host.add(cls, "stopMusic", "()V", [this] {
            playing = false;
            calls.push_back("stopMusic");
        });
        // std::to_string writes six decimals: 0.5 is logged as "setvolume:0.500000".
        host.add(cls, "setvolume", "(F)V",
                 [this](float v) { calls.push_back("setvolume:" + std::to_string(v)); });
        // Only playMusic, stopMusic or the test changes this; a position reaching the length does
        // not.
        host.add(cls, "isMusicPlaying", "()Z", [this] { return playing; });
        host.add(cls, "getMusicTimes", "()D", [this] { return length; });
        host.add(cls, "getMusicCurTimes", "()D", [this] {
            ++positionReads;
            return position;
        });
        host.add(cls, "getCurMusicURL", "()Ljava/lang/String;", [this] { return held; });
    }
};

// The play surface alone on the headless services, with the fake music host, byte-wide text and
// helpers to tap what is on screen.
class PanelKit : public ::testing::Test {
  protected:
    void SetUp() override {
        // No launch, because surfaceAlone puts its own scene on stage.
        kit = std::make_unique<KitFixture>(1280, 720, std::string(), false);
        music.install(kit->engine.services.hostMethods());
        kit->engine.services.setTextRenderer(std::make_unique<ByteWideText>());
        layer = kit->surfaceAlone();
        ASSERT_NE(layer, nullptr);
        kit->advance(1.5);  // pads and menu bar in place
        // Registered after the settling time, so events sent during it are not counted.
        auto* listener = engine::EventListenerCustom::create(
            "bgmusic_end_event", [this](engine::Event*) { ++musicEndEvents; });
        kit->director().getEventDispatcher().addEventListenerWithFixedPriority(listener, 5);
    }

    // The first node under `node` (depth first) that `match` accepts.
    static engine::Node* find(engine::Node* node, const std::function<bool(engine::Node*)>& match) {
        return testsupport::findNode(node, match);
    }
    // A menu bar item by its tag.
    engine::MenuItem* barItem(int tag) {
        // The tag alone could match a node elsewhere, so the menu must also be a grandchild of the
        // layer.
        engine::Node* menu = find(layer, [this](engine::Node* n) {
            return n->getTag() == GameLayerTag::kMenu && n->getParent() &&
                   n->getParent()->getParent() == layer;
        });
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    // Whether an item shows its pressed picture.
    static bool pressed(engine::MenuItem* item) {
        // A null item, or one without a pressed picture, also reads as not pressed.
        return item && item->getSelectedImage() && item->getSelectedImage()->isVisible() &&
               !item->getNormalImage()->isVisible();
    }
    static engine::Vec2 centre(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace({s.width / 2, s.height / 2});
    }
    // These three only deliver the touch and advance no frame; give fingers held together
    // different ids.
    void down(engine::Vec2 p, int id = 30) { kit->touch(engine::TouchPhase::Began, id, p); }
    void move(engine::Vec2 p, int id = 30) { kit->touch(engine::TouchPhase::Moved, id, p); }
    void up(engine::Vec2 p, int id = 30) { kit->touch(engine::TouchPhase::Ended, id, p); }
    // A finger taps the point: down, a frame, up, a frame.
    void tap(engine::Vec2 p) {
        down(p);
        kit->advanceFrame();
        up(p);
        kit->advanceFrame();
    }
    void tapNode(engine::Node* node) {
        // A failure here leaves only this helper; the calling test runs on.
        ASSERT_NE(node, nullptr);
        tap(centre(node));
    }
    void tapItem(int tag) { tapNode(barItem(tag)); }
    template <typename Panel>
    Panel* panel(int tag) {
        // Null if the panel is absent or of another type; a closing panel stays until its slide
        // ends.
        return dynamic_cast<Panel*>(layer->getChildByTag(tag));
    }
    std::vector<std::string> recordingFiles() const {
        std::vector<std::string> names;
        const std::filesystem::path folder = kit->engine.services.files().getWritablePath();
        std::error_code error;
        // With the error code, a folder that can't be opened gives an empty list instead of
        // throwing. The order of entries is unspecified.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            // The name needs something before the extension: "a.plist" has 7 characters and
            // passes, a bare ".plist" has 6 and doesn't.
            if (name.size() > 6 && name.substr(name.size() - 6) == ".plist") names.push_back(name);
        }
        return names;
    }

    std::unique_ptr<KitFixture> kit;
    FakeMusicHost music;
    GameLayer* layer = nullptr;
    int musicEndEvents = 0;
};
