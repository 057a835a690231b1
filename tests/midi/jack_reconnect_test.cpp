// The program playing through a JACK server of the test's own (its dummy backend), with its
// drums from a JACK MIDI client on the same server, when the server dies and is started again:
// the player is told (stderr and the prompt), the program reconnects by itself, takes up the MIDI
// port of the same name again, and a note sounds again out of its output ports.

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/KillTest.h"
#include "support/ProgramRun.h"
#include "tests/midi/JackHarness.h"

namespace {

constexpr int kPeriod = 256;
constexpr int kRate = 48000;
// Waits for things outside the program (a server starting, a message crossing it), never to
// judge its speed: generous, so a loaded machine does not fail the test.
constexpr auto kPatience = std::chrono::seconds(60);

// A note from the sender heard by the program: its sound line on stderr and an onset on the
// probe wired to the program's left output.
bool noteIsHeard(programrun::ProgramRun& program, Sender& sender, Probe& probe) {
    const size_t sounds = program.soundCount();
    const int onsets = probe.onsetCount(0);
    sender.send({{sender.now() + kRate / 4, {0x99, 36, 127}}});
    return waitFor([&] { return program.soundCount() > sounds && probe.onsetCount(0) > onsets; },
                   30);
}

// The probe, listening to the program's two output ports.
std::unique_ptr<Probe> probeTheProgram() {
    auto probe = std::make_unique<Probe>();
    if (!probe->open({"left", "right"}, 16)) return nullptr;
    jack_client_t* wiring = jack_client_open("wiring", JackNoStartServer, nullptr);
    if (!wiring) return nullptr;
    const bool wired = jack_connect(wiring, "drumkit-out:out_left", probe->port(0).c_str()) == 0 &&
                       jack_connect(wiring, "drumkit-out:out_right", probe->port(1).c_str()) == 0;
    jack_client_close(wiring);
    return wired ? std::move(probe) : nullptr;
}

// Ends a test that has not finished in time, after printing where each thread of the test and
// of the program waits (`states` also kills the program): a hang says where it is, and ends well
// within the test's time limit.
class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::function<std::string()> states)
        : m_thread([this, limit, states = std::move(states)] {
              std::unique_lock lock(m_mutex);
              if (m_done.wait_for(lock, limit, [this] { return m_finished; })) return;
              std::fprintf(stderr, "the test did not finish in %lld s\n%s%s",
                           static_cast<long long>(limit.count()),
                           programrun::threadStatesOf(::getpid()).c_str(), states().c_str());
              std::abort();
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

}  // namespace

TEST(JackReconnect, AfterTheServerDiesTheKitIsToldReconnectsAndPlaysAgain) {
    std::unique_ptr<programrun::ProgramRun> running;
    const Watchdog watchdog(std::chrono::seconds(240), [&] {
        if (!running) return std::string();
        std::string states = running->threadStates();
        running->kill();  // it would outlive the test, holding the server's name
        return states;
    });
    auto server = std::make_unique<JackServer>(kPeriod);
    auto sender = std::make_unique<Sender>();
    ASSERT_TRUE(waitFor([&] { return sender->open(); })) << server->failure();
    const killtest::ScratchFolder data("drumkit-jack-reconnect-");
    // In a window (SDL's dummy video driver under the tests) on the wall clock, as a player
    // runs it.
    running = std::make_unique<programrun::ProgramRun>(std::vector<std::string>{
        "--jack", "--midi-in", "drumsender", "--log-events", "--data-dir", data.path.string()});
    programrun::ProgramRun& program = *running;
    ASSERT_TRUE(program.waitForLine("scene GameScene", kPatience))
        << program.output() << program.threadStates();
    std::unique_ptr<Probe> probe = probeTheProgram();
    ASSERT_TRUE(probe) << "the program's output ports were not there";
    ASSERT_TRUE(noteIsHeard(program, *sender, *probe)) << program.output();

    // The server dies: its clients are left without it. Each step waits on the one before, so
    // the first that does not come is the failure, told at once.
    server->stop(SIGKILL);
    probe.reset();
    sender.reset();
    ASSERT_TRUE(program.waitForLine("the JACK server has gone", kPatience))
        << program.output() << program.threadStates();
    ASSERT_TRUE(program.waitForLine("prompt \"JACK server gone: no sound\"", kPatience))
        << program.output() << program.threadStates();
    ASSERT_TRUE(program.waitForLine("the MIDI port \"drumsender:out\" has gone", kPatience))
        << program.output() << program.threadStates();

    // Started again under its name, with the sender back: the program finds both by itself.
    server->start();
    sender = std::make_unique<Sender>();
    ASSERT_TRUE(waitFor([&] { return sender->open(); })) << server->failure();
    ASSERT_TRUE(program.waitForLine("the JACK server is back", kPatience))
        << program.output() << program.threadStates();
    ASSERT_TRUE(program.waitForLine("prompt \"JACK server back\"", kPatience))
        << program.output() << program.threadStates();
    ASSERT_TRUE(program.waitForLine("the MIDI port \"drumsender:out\" is back", kPatience))
        << program.output() << program.threadStates();
    probe = probeTheProgram();
    ASSERT_TRUE(probe) << "the program's output ports did not come back";
    EXPECT_TRUE(noteIsHeard(program, *sender, *probe)) << program.output();

    program.kill();
    program.wait();
}
