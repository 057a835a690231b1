/*
 * Checks that a program start is all or nothing. A failed start must leave the global engine
 * context empty and no settings file behind, while a headless start fills the context until the
 * app object is destroyed. Both halves use one data folder, so the second also proves that the
 * file missing after the failure is one that a good run writes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "desktop/DesktopApp.h"
#include "engine/base/Context.h"
#include "support/ScopedEnv.h"

namespace {

// True only when all fourteen listed slots are null, so a single leftover pointer fails the check.
bool nothingInstalled() {
    const engine::Context& c = engine::context();
    return !c.director && !c.stage && !c.scheduler && !c.actionManager && !c.eventDispatcher &&
           !c.mainThreadQueue && !c.fileUtils && !c.userDefault && !c.textureCache &&
           !c.spriteFrameCache && !c.textRenderer && !c.audio && !c.armatureData && !c.hostMethods;
}

// A start that fails after the services were set up (no window can be opened) leaves nothing
// installed and writes nothing; a start that succeeds installs them until the program ends.
TEST(DesktopStart, AFailedStartLeavesNoServicesInstalledAndWritesNothing) {
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("drumkit-start-" + std::to_string(::getpid()));
    // Process ids are reused, so a folder left by an aborted run could hold an old
    // UserDefault.xml.
    std::filesystem::remove_all(data);
    {
        ScopedEnv noVideo("SDL_VIDEODRIVER", "no-such-driver");
        desktop::Options options;
        options.dataDir = data.string();
        desktop::DesktopApp app(options);
        EXPECT_FALSE(app.start());
        EXPECT_TRUE(nothingInstalled());
    }
    // Checked after the app is destroyed, so a write during its destruction would be caught too.
    EXPECT_FALSE(std::filesystem::exists(data / "UserDefault.xml"));

    {
        desktop::Options options;
        options.headless = true;
        options.dataDir = data.string();
        desktop::DesktopApp app(options);
        app.setHostInstaller([](engine::HostMethodRegistry&) {});
        ASSERT_TRUE(app.start());
        EXPECT_EQ(engine::context().director, &app.director());
        app.advance(0.5);
    }
    EXPECT_TRUE(nothingInstalled());
    EXPECT_TRUE(std::filesystem::exists(data / "UserDefault.xml"));
    std::filesystem::remove_all(data);
}

}  // namespace
