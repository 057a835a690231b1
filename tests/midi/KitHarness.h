#pragma once

// The kit as the tests that play it over JACK drive it: a tap on the record button and the take
// saved last (a data folder of the test's own: tests/support/ScratchFolder.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "GameLayer.h"
#include "desktop/DesktopApp.h"
#include "engine/scene/Node.h"
#include "tests/support/FindNode.h"
#include "tests/support/ScratchFolder.h"

// Taps the menu bar's record button (tag 300) with a script finger; `step` lets the program
// take the touch in (a frame, or some of the window loop).
inline void tapRecordButton(desktop::DesktopApp& app, GameLayer* layer,
                            const std::function<void()>& step) {
    engine::Node* menu = testsupport::findNode(layer, [layer](engine::Node* n) {
        return n->getTag() == 1000 && std::string(n->typeName()) == "Menu" && n->getParent() &&
               n->getParent()->getParent() == layer;
    });
    engine::Node* item = menu ? menu->getChildByTag(300) : nullptr;
    ASSERT_NE(item, nullptr);
    const engine::Size size = item->getContentSize();
    const engine::Vec2 at = item->convertToWorldSpace({size.width / 2, size.height / 2});
    app.touch(engine::TouchPhase::Began, 20, at);
    step();
    app.touch(engine::TouchPhase::Ended, 20, at);
    step();
}

// The name of the recording saved last in `folder` (its .plist files but the settings).
inline std::string newestRecording(const std::filesystem::path& folder) {
    std::string newest;
    std::filesystem::file_time_type when{};
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".plist" || entry.path().filename() == "UserDefault.xml") {
            continue;
        }
        if (newest.empty() || entry.last_write_time() > when) {
            newest = entry.path().stem().string();
            when = entry.last_write_time();
        }
    }
    return newest;
}
