// The real program (headless, in script mode) killed with SIGKILL in the middle of a take, then
// started again. The take's hits reach the program's stderr as started sounds (--log-events),
// which tells the test which hits had been made when; the kill comes at a random moment of the
// hitting, or well after the last hit. The next start must turn the take into a recording that
// holds every hit heard a second before the kill (more may be there), exactly as the recorder
// would have saved them, in order, say so in its prompt, and leave no journal behind; the
// recovered recording then replays from the library. $DRUMKIT_JOURNAL_KILLS sets how many
// kills (default 6, 3 under the address sanitizer), $DRUMKIT_KILL_SEED their moments.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/KillTest.h"

namespace fs = std::filesystem;
using killtest::kSanitized;
using killtest::readFile;
using killtest::waitUntil;
using killtest::writeFile;
using programrun::Clock;
using programrun::ProgramRun;
using programrun::readTake;
using programrun::Take;

namespace {

std::vector<std::string> entriesOf(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string onlyRecording(const fs::path& data) {
    std::string found;
    for (const std::string& name : entriesOf(data)) {
        if (name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
            if (!found.empty()) return "";
            found = name;
        }
    }
    return found;
}

// Pads in the order the take hits them: every pad of the kit, each with its own finger.
const int kPads[][2] = {{640, 255}, {460, 360}, {820, 360},  {370, 135}, {910, 135},
                        {640, 510}, {170, 280}, {1110, 280}, {280, 490}, {1000, 490}};
// The program built with the address sanitizer runs about ten times slower: a shorter take
// lasts as long on the wall clock there. Ten a second for 50 minutes of app time (5 under the
// sanitizer): a few seconds on the wall clock, so that kills come more than a second after the
// first hits.
constexpr int kHits = kSanitized ? 3000 : 30000;

// The script of a take: the record button, the hits, then `tail`.
std::string takeScript(const std::string& tail) {
    std::ostringstream s;
    s << "wait 4.5\ntap 895 55\nwait 0.4\n";
    for (int i = 0; i < kHits; ++i) {
        const int* p = kPads[i % 10];
        const int finger = 1 + i % 10;
        s << "down " << finger << " " << p[0] << " " << p[1] << "\nwait 0.05\n";
        s << "up " << finger << " " << p[0] << " " << p[1] << "\nwait 0.05\n";
    }
    s << tail;
    return s.str();
}

}  // namespace

TEST(JournalAfterKill, TheTakeIsRecoveredUpToASecondBeforeTheKillAndReplays) {
    const int kills = killtest::killCount(6, 3, "DRUMKIT_JOURNAL_KILLS");
    const killtest::ScratchFolder scratch("drumkit-journal-");
    const fs::path& root = scratch.path;
    // After the hits the take runs on, idle, for longer than any test waits (idle frames are
    // cheap: a day of app time passes in seconds).
    std::string idle;
    for (int day = 0; day < 1000; ++day) idle += "wait 86400\n";
    writeFile(root / "take.txt", takeScript(idle + "quit\n"));
    writeFile(root / "take-ended.txt", takeScript("tap 895 55\nwait 0.2\nquit\n"));

    // The take ended by the record button: the recording every recovered one is a part of, and
    // how long (on the wall clock) its hitting lasts.
    fs::create_directories(root / "reference");
    Take reference;
    std::chrono::duration<double> hitting{};
    const Clock::time_point referenceStart = Clock::now();
    {
        ProgramRun run(root / "reference", root / "take-ended.txt");
        ASSERT_TRUE(run.started());
        ASSERT_EQ(run.wait(), 0);
        const std::string name = onlyRecording(root / "reference");
        ASSERT_FALSE(name.empty());
        reference = readTake(readFile(root / "reference" / name));
        ASSERT_EQ(reference.hits.size(), static_cast<size_t>(kHits));
        ASSERT_GE(run.soundCount(), static_cast<size_t>(kHits));
        hitting = *run.soundAt(kHits - 1) - *run.soundAt(0);
        EXPECT_EQ(entriesOf(root / "reference"),
                  (std::vector<std::string>{name, "UserDefault.xml"}))
            << "the journal outlived a take that ended";
    }

    // No wait below lasts longer than a few times the whole reference run: a program that ends
    // early or hangs fails the kill instead of holding the test up.
    const Clock::duration patience =
        std::max<Clock::duration>(std::chrono::seconds(60), 4 * (Clock::now() - referenceStart));
    std::mt19937 random(killtest::killSeed());
    size_t mostLost = 0;
    for (int k = 0; k < kills; ++k) {
        SCOPED_TRACE("kill " + std::to_string(k));
        const fs::path data = root / ("kill-" + std::to_string(k));
        fs::create_directories(data);
        ProgramRun run(data, root / "take.txt");
        ASSERT_TRUE(run.started());
        const Clock::time_point deadline = Clock::now() + patience;
        ASSERT_TRUE(waitUntil([&] { return run.soundCount() > 0 || run.ended(); }, deadline))
            << "no hit sounded in time";
        ASSERT_FALSE(run.ended()) << "the program ended before the take's first hit";
        // The first kill comes well after the last hit; the others anywhere in the hitting.
        Clock::time_point killAt;
        if (k == 0) {
            ASSERT_TRUE(waitUntil(
                [&] { return run.soundCount() >= static_cast<size_t>(kHits) || run.ended(); },
                deadline))
                << "the take's hits did not all sound in time";
            ASSERT_FALSE(run.ended()) << "the program ended during the take";
            killAt = Clock::now() + std::chrono::milliseconds(1500);
        } else {
            std::uniform_real_distribution<double> share(0.0, 1.1);
            killAt = *run.soundAt(0) +
                     std::chrono::duration_cast<Clock::duration>(hitting * share(random));
        }
        std::this_thread::sleep_until(killAt);
        const auto killed = Clock::now();
        ASSERT_FALSE(run.ended()) << "the program ended before its kill";
        run.kill();
        EXPECT_EQ(run.wait(), programrun::kKilled);
        const size_t heard = run.soundsBy(killed);
        const size_t safe = run.soundsBy(killed - std::chrono::seconds(1));

        // The next start recovers the take and says so.
        writeFile(root / "restart.txt",
                  "wait 3.5\ndump " + (data / "tree.json").string() + "\nquit\n");
        ProgramRun restart(data, root / "restart.txt");
        ASSERT_EQ(restart.wait(patience), 0);
        const std::string name = onlyRecording(data);
        if (name.empty() && safe == 0) {
            // Killed before the first hits reached the disk: nothing to recover, nothing left.
            EXPECT_EQ(entriesOf(data), (std::vector<std::string>{"UserDefault.xml", "tree.json"}));
            mostLost = std::max(mostLost, heard);
            continue;
        }
        ASSERT_FALSE(name.empty()) << "no single recording after the restart; " << safe
                                   << " hits heard a second before the kill";
        EXPECT_EQ(entriesOf(data), (std::vector<std::string>{name, "UserDefault.xml", "tree.json"}))
            << "a journal or a temporary file outlived the restart";
        const Take recovered = readTake(readFile(data / name));
        EXPECT_GE(recovered.hits.size(), safe) << heard << " hits heard by the kill";
        EXPECT_LE(recovered.hits.size(), heard);
        ASSERT_LE(recovered.hits.size(), reference.hits.size());
        EXPECT_TRUE(
            std::equal(recovered.hits.begin(), recovered.hits.end(), reference.hits.begin()))
            << "the recovered hits are not the take's first hits, in order";
        EXPECT_EQ(recovered.end, "0.000000") << "the recording ends at its last hit";
        EXPECT_NE(readFile(data / "tree.json").find("Record Recovered"), std::string::npos)
            << "no prompt says the take was recovered";
        mostLost = std::max(mostLost, heard - std::min(heard, recovered.hits.size()));

        if (k == 0) {
            EXPECT_EQ(recovered.hits.size(), static_cast<size_t>(kHits));
            // The recovered recording replays from the library: every hit sounds again.
            writeFile(root / "replay.txt", "wait 4.5\ntap 1005 55\nwait 0.6\ntap 166 482\nwait " +
                                               std::to_string(kHits / 10 + 10) + "\nquit\n");
            ProgramRun replay(data, root / "replay.txt");
            ASSERT_EQ(replay.wait(patience), 0);
            EXPECT_EQ(replay.soundCount(), recovered.hits.size());
        }
    }
    std::printf(
        "%d kills mid-take; hitting lasted %.2f s on the wall clock; at most %zu heard "
        "hits (%.2f s of hitting) missing from a recovered take\n",
        kills, hitting.count(), mostLost, hitting.count() * mostLost / kHits);
}
