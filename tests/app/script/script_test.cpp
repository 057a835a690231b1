/*
 * Checks script mode at two levels. The parser is called directly and returns either a list of
 * commands or the first bad line. The other tests start the real program through runDrumkit in a
 * folder of their own and judge it by its exit code, its output and the files it leaves: 0 for a
 * good run, 1 for a command that fails while running, 2 for bad options or a bad script, 3 for
 * data that cannot be saved. The groove test also compares the logged sounds with a timetable
 * worked out here and looks for them in the captured audio.
 */
#include "desktop/Script.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DrumKitTables.h"
#include "KitSounds.h"
#include "RunDrumkit.h"
#include "engine/audio/AudioEngine.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a fresh folder, named by process id and test name so that runs side by side do
// not share files. SetUp empties it too, because an interrupted run may have left one under the
// same name.
class ScriptRunTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("drumkit-script-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
};

}  // namespace

TEST(ScriptParse, ReportsTheFirstBadLine) {
    struct Case {
        const char* source;
        int line;
    };
    const Case cases[] = {
        {"wait 1\nfly 3\n", 2},
        {"# c\n\ndown 1 2\n", 3},
        {"tap 1 x\n", 1},
        {"wait -1\n", 1},
        {"screenshot a.jpg\n", 1},
        {"dump\n", 1},
        {"key NoSuchKey\n", 1},
        {"up 1.5 3 4\n", 1},
        {"quit now\n", 1},
        {"text\n", 1},
        {"wait nan\n", 1},
        {"wheel 1 2\n", 1},
        {"wheel 1 2 x\n", 1},
        // Coordinates are finite numbers within reach of the screen.
        {"tap 1e39 1e39\n", 1},
        {"tap nan 3\n", 1},
        {"down 1 inf 3\n", 1},
        {"move 1 3 -1e6\n", 1},
        {"up 1 100001 0\n", 1},
    };
    for (const Case& c : cases) {
        auto parsed = desktop::parseScript(c.source);
        auto* error = std::get_if<desktop::ScriptError>(&parsed);
        ASSERT_NE(error, nullptr) << c.source;
        EXPECT_EQ(error->line, c.line) << c.source;
        EXPECT_FALSE(error->message.empty());
    }
}

TEST(ScriptParse, ReadsEveryCommand) {
    auto parsed = desktop::parseScript(
        "# groove\nwait 0.5\ndown 1 640 255\nmove 1 650 260\nup 1 650 260\ntap 10 20\nkey "
        "Escape\nkey f\n"
        "text hello world\nscreenshot a.png\ndump b.json\nquit\n");
    auto* commands = std::get_if<std::vector<desktop::ScriptCommand>>(&parsed);
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->size(), 11u);
    EXPECT_DOUBLE_EQ((*commands)[0].seconds, 0.5);
    EXPECT_EQ((*commands)[1].id, 1);
    EXPECT_FLOAT_EQ((*commands)[2].x, 650);
    EXPECT_EQ((*commands)[7].text, "hello world");
    EXPECT_EQ((*commands)[7].line, 9);
}

TEST(ScriptParse, ReadsTheWheelAndTheEditingKeys) {
    auto parsed = desktop::parseScript("wheel 330 300 -2.5\nkey Delete\nkey Home\nkey End\n");
    auto* commands = std::get_if<std::vector<desktop::ScriptCommand>>(&parsed);
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->size(), 4u);
    EXPECT_EQ((*commands)[0].kind, desktop::ScriptCommand::Kind::Wheel);
    EXPECT_FLOAT_EQ((*commands)[0].x, 330);
    // The wheel's amount travels in the seconds field, sign included.
    EXPECT_DOUBLE_EQ((*commands)[0].seconds, -2.5);
    EXPECT_EQ(desktop::keyForName("Delete")->code, engine::KeyCode::Delete);
    EXPECT_EQ(desktop::keyForName("Up")->code, engine::KeyCode::Up);
    EXPECT_EQ(desktop::keyForName("Down")->code, engine::KeyCode::Down);
    EXPECT_EQ(desktop::keyForName("Home")->code, engine::KeyCode::Home);
}

TEST_F(ScriptRunTest, BadLineStopsWithItsNumberBeforeAnythingRuns) {
    write("bad.txt", "screenshot first.png\nwait 1\njump 3\n");
    const RunResult run = runDrumkit("--headless --data-dir data --script bad.txt", dir);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.txt:3:"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "first.png"));
}

TEST_F(ScriptRunTest, BadOptionsExitWithCode2) {
    for (const char* args : {"--bogus", "--size 12", "--audio-buffer 9000", "--script",
                             "--size 100x100", "--size 720x1280"}) {
        const RunResult run = runDrumkit(args, dir);
        EXPECT_EQ(run.exitCode, 2) << args;
        EXPECT_NE(run.output.find("drumkit:"), std::string::npos) << args;
    }
    EXPECT_NE(runDrumkit("--size 600x800", dir).output.find("portrait"), std::string::npos);
    EXPECT_EQ(runDrumkit("--version", dir).exitCode, 0);
    const RunResult help = runDrumkit("--help", dir);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("Space  bass drum"), std::string::npos) << help.output;
    EXPECT_NE(help.output.find("F1 or h"), std::string::npos) << help.output;
}

// Settings that cannot be saved are said once on stderr with the folder and the reason, and
// the headless run exits with code 3 instead of 0.
TEST_F(ScriptRunTest, DataThatCannotBeSavedFailsTheRunWithExitCode3) {
    // A plain file under the data folder's name makes opening anything inside it fail with "Not a
    // directory".
    write("data", "a file where the data folder should be");
    write("s.txt", "wait 3\nquit\n");
    const RunResult run = runDrumkit("--headless --data-dir data --script s.txt", dir);
    EXPECT_EQ(run.exitCode, 3) << run.output;
    const std::string line = "cannot save in the folder \"data\": ";
    const size_t at = run.output.find(line);
    ASSERT_NE(at, std::string::npos) << run.output;
    // Searching again one character past the first match shows that the message is printed once.
    EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Not a directory", at), std::string::npos) << run.output;

    // A folder that can be written: exit code 0.
    fs::remove(dir / "data");
    // The same script now ends with 0, so the 3 came from the data folder alone.
    EXPECT_EQ(runDrumkit("--headless --data-dir data --script s.txt", dir).exitCode, 0);
}

TEST_F(ScriptRunTest, UnwritableScreenshotFailsWithExitCode1) {
    write("s.txt", "wait 0.1\nscreenshot no/such/folder/x.png\n");
    const RunResult run = runDrumkit("--headless --data-dir data --script s.txt", dir);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The script parsed, so this is a failure at run time: code 1 and not 2, still with the
    // script's file name and line.
    EXPECT_NE(run.output.find("s.txt:2:"), std::string::npos) << run.output;
}

TEST_F(ScriptRunTest, GrooveExampleWritesPicturesAndHitsLandOnTheirSamples) {
    fs::copy_file(fs::path(DRUMKIT_SOURCE_DIR) / "examples/groove.txt", dir / "groove.txt");
    const RunResult run = runDrumkit(
        "--headless --log-events --data-dir data --script groove.txt --audio-capture groove.wav",
        dir);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_GT(fs::file_size(dir / "groove-kit.png"), 10000u);
    EXPECT_GT(fs::file_size(dir / "groove-end.png"), 10000u);

    // What the script plays: after 4.5 s (270 frames) a step every 0.3 s (18 frames of 800
    // samples), each hit sounding the live delay (a 128-frame buffer and the margin) later.
    const long long live = 128 + engine::AudioEngine::kLiveMarginFrames;
    // Names in a step stand in the order they are struck, because the log is compared in order.
    // Two bars and the closing step make 17 steps and 28 sounds.
    const std::vector<std::vector<std::string>> bar = {
        {"openhh.ogg", "kick.ogg"},  {"openhh.ogg"},
        {"openhh.ogg", "snare.ogg"}, {"openhh.ogg"},
        {"openhh.ogg", "kick.ogg"},  {"openhh.ogg", "kick.ogg"},
        {"openhh.ogg", "snare.ogg"}, {"openhh.ogg"}};
    std::vector<std::vector<std::string>> steps = bar;
    steps.insert(steps.end(), bar.begin(), bar.end());
    steps.push_back({"crash1.ogg", "kick.ogg"});
    // Each pad plays its takes in turn.
    std::vector<std::pair<std::string, long long>> expected;
    // Counts how often each sound has been struck so far; the count, from 0, picks the take.
    std::map<std::string, int> hits;
    // The table is loaded into this process as well, since the program under test runs in another
    // one.
    ASSERT_TRUE(loadKitSoundTable(std::string(DRUMKIT_TEST_RESOURCES) + "/sounds/kit.txt"));
    for (size_t k = 0; k < steps.size(); ++k) {
        for (const auto& sound : steps[k]) {
            int pad = 0;
            while (padSoundFile[padTableIndex(pad)] != sound) ++pad;
            // Step 1 falls on frame 288, so its sounds are due at 288 * 800 = 230400 plus the live
            // delay.
            expected.push_back({kitSoundTable().voiceFor(pad, {}, hits[sound]++).file,
                                (270 + 18 * static_cast<long long>(k)) * 800 + live});
        }
    }
    std::vector<std::pair<std::string, long long>> logged;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        char name[64];
        float gain;
        long long sample;
        // Only lines that fill all three fields are sounds. %63s leaves room for the closing zero
        // in name.
        if (std::sscanf(line.c_str(), "drumkit: sound %63s gain %f at sample %lld", name, &gain,
                        &sample) == 3) {
            logged.push_back({name, sample});
        }
    }
    EXPECT_EQ(logged, expected);

    // The capture holds silence before the first hit and sound from each hit's sample on.
    SF_INFO info{};
    SNDFILE* file = sf_open((dir / "groove.wav").string().c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(info.samplerate, 48000);
    std::vector<float> samples(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // Loudest absolute sample over all channels between two frames, the second excluded; the range
    // is cut at the end of the capture.
    auto peak = [&](long long from, long long to) {
        float p = 0;
        for (long long i = from * info.channels;
             i < to * info.channels && i < static_cast<long long>(samples.size()); ++i) {
            p = std::max(p, std::fabs(samples[static_cast<size_t>(i)]));
        }
        return p;
    };
    EXPECT_EQ(peak(0, expected.front().second), 0.0f);
    for (size_t k = 0; k < steps.size(); ++k) {
        const long long at = (270 + 18 * static_cast<long long>(k)) * 800 + live;
        // Compares the 10 ms from the hit on with the 30 ms before it, where earlier hits may
        // still ring. Steps are 14400 samples apart, so looking back 1440 stays clear of the
        // previous onset.
        EXPECT_GT(peak(at, at + 480), 1.3f * peak(at - 1440, at)) << "step " << k;
    }
}

namespace {

// The key caps shown on the pads of a node dump: pad index -> the key printed on its cap.
std::map<int, std::string> shownKeyCaps(const fs::path& dump) {
    std::ifstream in(dump);
    // Parses without exceptions: an unreadable dump gives a value that is no object, so the result
    // is an empty map.
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    std::map<int, std::string> caps;
    std::vector<const nlohmann::json*> stack{&root};
    while (!stack.empty()) {
        const nlohmann::json& node = *stack.back();
        stack.pop_back();
        if (!node.is_object()) continue;
        for (const nlohmann::json& child : node["children"]) {
            // A cap counts only when visible and fully opaque, so one that is still fading is left
            // out.
            if (node["type"] == "DrumSprite" && child["tag"] == 7700 && child["visible"] == true &&
                child["opacity"] == 255 && !child["children"].empty()) {
                // The pad's index is the tag of the parent node; the key's text sits in the cap's
                // first child.
                caps[node["tag"].get<int>()] = child["children"][0].value("text", "");
            }
            stack.push_back(&child);
        }
    }
    return caps;
}

}  // namespace

// The key hints: on the first run each pad shows its key for the first seconds, then they go;
// F1 and H show and hide them; a later run starts without them.
TEST_F(ScriptRunTest, KeyHintsShowOnTheFirstRunAndToggleWithF1AndH) {
    // After the hints have gone, h turns them on, F1 off and F1 on again, so both keys act on one
    // shared state.
    write("first.txt",
          "wait 4.5\ndump shown.json\nwait 8\ndump gone.json\nkey h\ndump h.json\n"
          "key F1\ndump f1.json\nkey F1\ndump f1again.json\nquit\n");
    ASSERT_EQ(runDrumkit("--headless --data-dir data --script first.txt", dir).exitCode, 0);
    // The same data folder is what makes this a later run. The first one ended with the hints on,
    // yet they do not come back until H is pressed.
    write("second.txt", "wait 4.5\ndump later.json\nkey H\ndump later-h.json\nquit\n");
    ASSERT_EQ(runDrumkit("--headless --data-dir data --script second.txt", dir).exitCode, 0);

    const std::map<int, std::string> all = {{0, "Space"}, {1, "F"}, {2, "J"}, {3, "C"}, {4, "M"},
                                            {5, "Y"},     {6, "A"}, {7, "L"}, {8, "E"}, {9, "O"}};
    const std::map<int, std::string> none;
    const struct {
        const char* dump;
        const std::map<int, std::string>& caps;
    } cases[] = {{"shown.json", all},  {"gone.json", none},   {"h.json", all},
                 {"f1.json", none},    {"f1again.json", all}, {"later.json", none},
                 {"later-h.json", all}};
    for (const auto& c : cases) EXPECT_EQ(shownKeyCaps(dir / c.dump), c.caps) << c.dump;
}
