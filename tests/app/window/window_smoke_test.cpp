#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process with its own environment; killed when the handle goes away.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
               const std::string& stderrPath = {}, int stdoutFd = -1) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool replaced = false;
            for (const auto& x : extraEnv)
                replaced |= entry.rfind(x.substr(0, x.find('=') + 1), 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> args, envp;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!stderrPath.empty()) {
            posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        // Its own process group, so that the destructor takes down anything it started too.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) pid = -1;
        return rc == 0;
    }
    // Waits up to `seconds` for the exit; the exit code, or -1 on a time-out or a signal.
    int wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int run(const std::string& display, const std::string& command) {
    return std::system(("export DISPLAY=" + display + "; " + command + " >/dev/null 2>&1").c_str());
}

// Starts Xvfb on a free display with one screen of `screen` ("1280x720x24"); the display name
// (":N"), or "" when it did not start.
std::string startXvfb(Child& xvfb, const std::string& screen, const std::filesystem::path& dir) {
    // Xvfb picks a free display and writes its number to the pipe.
    int fds[2];
    if (::pipe(fds) != 0) return "";
    if (!xvfb.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp"},
                    {}, (dir / "xvfb.log").string())) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "";
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// What a shell command prints on its standard output.
std::string outputOf(const std::string& display, const std::string& command) {
    std::string out;
    if (FILE* pipe =
            ::popen(("export DISPLAY=" + display + "; " + command + " 2>/dev/null").c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// Waits until the file holds the text; false when it did not come in time.
bool waitForText(const std::string& path, const std::string& text,
                 std::chrono::steady_clock::duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (readFile(path).find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs the command until its output holds the text (the window sets its properties a moment
// after it appears); the last output.
std::string outputHolding(const std::string& display, const std::string& command,
                          const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string out = outputOf(display, command);
    while (out.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        out = outputOf(display, command);
    }
    return out;
}

}  // namespace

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
    EXPECT_TRUE(waitForText(log, "sound crash2.ogg", std::chrono::seconds(10))) << readFile(log);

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
        EXPECT_TRUE(waitForText(log, std::string(p.panel) + " opened", std::chrono::seconds(10)))
            << readFile(log);
        if (std::string(p.panel) == "panel 900") {
            // Down on the snare's fader under the mouse (design (1085, 335)) sets 0.9 and plays
            // the snare at it.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));  // the slide up
            EXPECT_EQ(run(display, "xdotool mousemove --window " + window + " 1085 385"), 0);
            EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Down"), 0);
            EXPECT_TRUE(waitForText(log, "gain 0.900", std::chrono::seconds(10))) << readFile(log);
        }
        EXPECT_EQ(run(display, click), 0);
        EXPECT_TRUE(waitForText(log, std::string(p.panel) + " closed", std::chrono::seconds(10)))
            << readFile(log);
    }

    // A back key asks first; another one is Cancel; OK (pixel (502, 494)) quits.
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Escape"), 0);
    ASSERT_TRUE(waitForText(log, "quit box shown", std::chrono::seconds(10))) << readFile(log);
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key Return"), 0);
    ASSERT_TRUE(waitForText(log, "quit box gone", std::chrono::seconds(10))) << readFile(log);
    EXPECT_EQ(app.wait(1), -1) << "a cancelled question must not quit";
    EXPECT_EQ(run(display, "xdotool windowfocus --sync " + window + " key BackSpace"), 0);
    EXPECT_TRUE(waitForText(log, "quit box shown", std::chrono::seconds(10))) << readFile(log);
    // The box pops up over 0.2 s; its buttons take clicks once they are in place.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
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
