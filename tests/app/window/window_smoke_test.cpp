#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "WindowTestKit.h"

using namespace windowtest;

TEST(WindowSmoke, MouseAndKeysPlayPadsOpenEachPanelAndQuitAfterAsking) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("drumkit-window-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);

    Child xvfb;
    const std::string display = startXvfb(xvfb, "1280x720x24", dir);
    ASSERT_FALSE(display.empty()) << readFile((dir / "xvfb.log").string());

    const std::string log = (dir / "drumkit.log").string();
    Child app;
    ASSERT_TRUE(
        app.start({DRUMKIT_EXECUTABLE, "--data-dir", (dir / "data").string(), "--log-events"},
                  {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"}, log));
    ASSERT_EQ(run(display, "timeout 60 xdotool search --sync --name '^drumkit$'"), 0)
        << readFile(log);

    // Loading, the fade and the fly-in take a few seconds: click the bass drum's place until it
    // sounds (touches are off during the fade; a pad flying through may sound first).
    const std::string window = "$(xdotool search --name '^drumkit$' | head -1)";
    // A window cannot be made smaller than the smallest --size.
    const std::string minimum = "program specified minimum size: 320 by 240";
    const std::string hints =
        outputHolding(display, "xprop -id " + window + " WM_NORMAL_HINTS", minimum);
    EXPECT_NE(hints.find(minimum), std::string::npos) << hints;
    // The bass drum's centre (640, 255) in design points is pixel (640, 465) of a 1280 x 720
    // window.
    bool kicked = false;
    for (int attempt = 0; attempt < 120 && !kicked; ++attempt) {
        EXPECT_EQ(run(display, "xdotool mousemove --window " + window + " 640 465 click 1"), 0);
        kicked = waitForText(log, "sound kick.ogg", std::chrono::milliseconds(500));
    }
    ASSERT_TRUE(kicked) << readFile(log);
    EXPECT_NE(readFile(log).find("showEnterAd"), std::string::npos);
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key e"), 0);
    EXPECT_TRUE(waitForText(log, "sound crash2.ogg", std::chrono::seconds(30))) << readFile(log);

    // Each panel opens with a click on its menu-bar button and closes with a second click
    // (design y 55 is pixel 665).
    const struct {
        int x;
        const char* panel;
    } panels[] = {{55, "panel 700"}, {1005, "panel 800"}, {1115, "panel 900"}};
    for (const auto& p : panels) {
        const std::string click =
            "xdotool mousemove --window " + window + " " + std::to_string(p.x) + " 665 click 1";
        EXPECT_EQ(run(display, click), 0);
        EXPECT_TRUE(waitForText(log, std::string(p.panel) + " opened", std::chrono::seconds(30)))
            << readFile(log);
        // Slid up on the program's clock, which lags the wall clock on a loaded machine.
        EXPECT_TRUE(waitForText(log, std::string(p.panel) + " at rest", std::chrono::seconds(30)))
            << readFile(log);
        if (std::string(p.panel) == "panel 900") {
            // Down on the snare's fader under the mouse (design (1085, 335)) sets 0.9 and plays
            // the snare at it.
            EXPECT_EQ(run(display, "xdotool mousemove --window " + window + " 1085 385"), 0);
            EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Down"), 0);
            EXPECT_TRUE(waitForText(log, "gain 0.900", std::chrono::seconds(30))) << readFile(log);
        }
        EXPECT_EQ(run(display, click), 0);
        EXPECT_TRUE(waitForText(log, std::string(p.panel) + " closed", std::chrono::seconds(30)))
            << readFile(log);
    }

    // A back key asks first; another one is Cancel; OK (pixel (502, 494)) quits.
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Escape"), 0);
    ASSERT_TRUE(waitForText(log, "quit box shown", std::chrono::seconds(30))) << readFile(log);
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Return"), 0);
    ASSERT_TRUE(waitForText(log, "quit box gone", std::chrono::seconds(30))) << readFile(log);
    EXPECT_EQ(app.wait(1), -1) << "a cancelled question must not quit";
    // The box pops up over 0.2 s of the program's clock; its buttons take clicks once it is at
    // rest.
    const int shown = countOf(log, "quit box shown"), rested = countOf(log, "quit box at rest");
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key BackSpace"), 0);
    EXPECT_TRUE(waitForText(log, "quit box shown", std::chrono::seconds(30), shown + 1))
        << readFile(log);
    EXPECT_TRUE(waitForText(log, "quit box at rest", std::chrono::seconds(30), rested + 1))
        << readFile(log);
    EXPECT_EQ(run(display, "xdotool mousemove --window " + window + " 502 494 click 1"), 0);
    const int exitCode = app.wait(30);

    const std::string output = readFile(log);
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("touch began id=0 at (640.0, 255.0)"), std::string::npos) << output;
    EXPECT_NE(output.find("touch ended id=0 at (640.0, 255.0)"), std::string::npos) << output;
    EXPECT_NE(output.find("sound kick.ogg gain 1.000"), std::string::npos) << output;
    EXPECT_NE(output.find("sound crash2.ogg gain 1.000"), std::string::npos) << output;
    std::filesystem::remove_all(dir);
}

// Without a window manager, as on a bare X server: --fullscreen gives a window the size of the
// display, drawn at that size; the window carries its title and its icon.
TEST(WindowSmoke, FullScreenFillsTheDisplayAndTheWindowCarriesTitleAndIcon) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("xprop") || !onPath("xwininfo")) {
        GTEST_SKIP() << "Xvfb, xdotool, xprop or xwininfo is not installed";
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("drumkit-fullscreen-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Child xvfb;
    const std::string display = startXvfb(xvfb, "1600x900x24", dir);
    ASSERT_FALSE(display.empty()) << readFile((dir / "xvfb.log").string());

    // The script holds the window open until it has been looked at, then draws and quits.
    {
        std::ofstream script(dir / "shot.txt");
        script << "wait 4\nscreenshot " << (dir / "full.png").string() << "\nquit\n";
    }
    const std::string log = (dir / "drumkit.log").string();
    Child app;
    ASSERT_TRUE(app.start({DRUMKIT_EXECUTABLE, "--fullscreen", "--data-dir",
                           (dir / "data").string(), "--script", (dir / "shot.txt").string()},
                          {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"},
                          log));
    ASSERT_EQ(run(display, "timeout 60 xdotool search --sync --name '^drumkit$'"), 0)
        << readFile(log);
    const std::string window = "$(xdotool search --name '^drumkit$' | head -1)";
    const std::string geometry = outputHolding(display, "xwininfo -id " + window, "Width: 1600");
    EXPECT_NE(geometry.find("Width: 1600"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 900"), std::string::npos) << geometry;
    const std::string properties =
        outputHolding(display, "xprop -id " + window, "Icon (128 x 128)");
    EXPECT_NE(properties.find("WM_NAME(STRING) = \"drumkit\""), std::string::npos) << properties;
    EXPECT_NE(properties.find("Icon (128 x 128)"), std::string::npos) << properties;
    EXPECT_EQ(app.wait(60), 0) << readFile(log);

    // What is drawn is the display's size, not the windowed default.
    std::ifstream png(dir / "full.png", std::ios::binary);
    unsigned char header[24] = {};
    png.read(reinterpret_cast<char*>(header), sizeof header);
    auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), 1600);
    EXPECT_EQ(be32(20), 900);
    std::filesystem::remove_all(dir);
}
