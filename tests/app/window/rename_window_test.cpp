#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ScreenGrab.h"
#include "WindowTestKit.h"

using namespace windowtest;

namespace {

// A recording of one hit.
void writeRecording(const std::filesystem::path& path) {
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
                           "<dict><key>1</key><dict><key>drumTag</key><string>3</string>"
                           "<key>time</key><string>0.5</string><key>volume</key>"
                           "<string>1.0</string></dict></dict></plist>\n";
}

// The text an OCR reads in a PNG with tesseract's page layout `layout` (6: a block of text,
// 11: scattered text; on these rows either one misses words now and then).
std::string readText(const std::string& png, const char* layout) {
    std::string out;
    const std::string command = "tesseract '" + png + "' stdout --psm " + layout + " 2>/dev/null";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// Grabs the screen's rectangle again and again until the OCR reads `text` in it (the program
// draws the change a frame or two later, much later on a machine busy with other builds); what
// it read last.
std::string readUntil(const std::string& display, int x, int y, int width, int height,
                      const std::string& png, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    std::string read;
    const std::string readable = png + ".read.png";
    do {
        if (grabScreen(display, x, y, width, height, png) &&
            grabScreenForReading(display, x, y, width, height, readable)) {
            read = readText(readable, "6") + readText(png, "11");
        }
        if (read.find(text) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return read;
}

}  // namespace

// Records, the pencil of a row, typing: the typed name is on the screen while it is typed, and
// a refused name puts its reason there.
TEST(RenameWindow, TheTypedNameAndARefusalsReasonShowWhileRenaming) {
    if (!onPath("Xvfb") || !onPath("xdotool") || !onPath("tesseract"))
        GTEST_SKIP() << "Xvfb, xdotool or tesseract is not installed";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("drumkit-rename-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    // Listed newest first by name: Beta in row 0, Alpha in row 1.
    writeRecording(dir / "data" / "Alpha.plist");
    writeRecording(dir / "data" / "Beta.plist");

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
    const std::string window = "$(xdotool search --name '^drumkit$' | head -1)";
    auto click = [&](int x, int y) {
        return run(display, "xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                                std::to_string(y) + " click 1");
    };
    auto keys = [&](const std::string& what) {
        return run(display, "xdotool windowfocus --sync " + window + " " + what);
    };

    // The Records button (design (1005, 55), pixel (1005, 665)), once the play surface is on
    // stage and its menu bar has slid in. A second click would close the panel again.
    ASSERT_TRUE(waitForText(log, "scene GameScene", std::chrono::seconds(120))) << readFile(log);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(click(1005, 665), 0);
    const bool opened = waitForText(log, "panel 800 opened", std::chrono::seconds(60));
    ASSERT_TRUE(opened) << readFile(log);

    // The slide up takes 0.4 s of the program's time, longer on a busy machine.
    std::this_thread::sleep_for(std::chrono::seconds(3));

    // Row 0's pencil: design (1020, 482), pixel (1020, 238). The row spans pixels 126 to 1154
    // across and 198 to 278 down; the screen is the window, at (0, 0) without a window manager.
    const int rowX = 126, rowY = 198, rowWidth = 1028, rowHeight = 80;
    EXPECT_EQ(click(1020, 238), 0);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_EQ(keys("type --delay 60 Gamma"), 0);
    const std::string typing = (dir / "typing.png").string();
    std::string read = readUntil(display, rowX, rowY, rowWidth, rowHeight, typing, "Gamma");
    EXPECT_NE(read.find("Gamma"), std::string::npos) << "read: " << read << " in " << typing;
    EXPECT_EQ(read.find("Beta"), std::string::npos) << "the old name is replaced: " << read;

    // Alpha is taken: the name stays, and the prompt says why.
    EXPECT_EQ(keys("key --delay 60 BackSpace BackSpace BackSpace BackSpace BackSpace"), 0);
    EXPECT_EQ(keys("type --delay 60 Alpha"), 0);
    EXPECT_EQ(keys("key Return"), 0);
    const std::string refused = (dir / "refused.png").string();
    read = readUntil(display, rowX, rowY, rowWidth, rowHeight, refused, "taken");
    EXPECT_NE(read.find("That name is taken"), std::string::npos)
        << "read: " << read << " in " << refused;
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Beta.plist"));

    // A name that is free renames the file.
    EXPECT_EQ(keys("key --delay 60 BackSpace BackSpace BackSpace BackSpace BackSpace"), 0);
    EXPECT_EQ(keys("type --delay 60 Gamma"), 0);
    EXPECT_EQ(keys("key Return"), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(dir / "data" / "Gamma.plist") &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "data" / "Gamma.plist")) << readFile(log);
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "Beta.plist"));
    if (!HasFailure()) std::filesystem::remove_all(dir);
}
