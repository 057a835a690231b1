/*
 * Drives the web host the way the game and the page do, and checks the panels, the files and the
 * player afterwards. The fixture puts a WebHost in place of the kit's own host methods. A test
 * then taps panels open, calls host methods by name through RV_JniManage, or hands the host a
 * staged file. Songs and MIDI files come in through staged paths, and recordings go out as files
 * under the scratch folder. Kit time is moved on by hand after a key press, before the scene is
 * looked at.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer.h"
#include "HostActivity.h"
#include "MsgBoxManager.h"
#include "RV/RV_JniManage.h"
#include "desktop/AboutBox.h"
#include "desktop/midi/StandardMidiFile.h"
#include "engine/base/String.h"
#include "engine/io/UserDefault.h"
#include "engine/scene/Scene.h"
#include "panels/LocalMusicLayer.h"
#include "panels/RecordMusicLayer.h"
#include "tests/app/kit/PanelKit.h"
#include "tests/desktop/host/SongFiles.h"
#include "webhost/WebHost.h"

namespace fs = std::filesystem;
using webhost::OpenPanel;
using webhost::WebHost;

namespace {

// The play surface on the headless services with the web host in place of the test's host
// methods.
class WebHostTest : public PanelKit {
  protected:
    // The order matters: the base builds the kit, the kit's host methods are taken out, and only
    // then is the host made on the kit's services.
    void SetUp() override {
        PanelKit::SetUp();
        // A fatal failure in the base only returns from the base, so without this check the lines
        // below would use a kit that may not be there.
        if (HasFatalFailure()) return;
        engine::HostMethodRegistry& methods = kit->engine.services.hostMethods();
        for (const char* name :
             {"showEnterAd", "KeyBackClick", "LinkVantoqApps", "resetMusicData", "getMusicName",
              "getMusicURL", "initPlayerWithURL", "playMusic", "stopMusic", "setvolume",
              "isMusicPlaying", "getMusicTimes", "getMusicCurTimes", "getCurMusicURL"}) {
            // Each name is removed under each of these signatures, so the name list need not say
            // which belongs to which. getGiftNum, the one with an int result, is removed by itself
            // below.
            for (const char* signature : {"()V", "()[Ljava/lang/String;", "(Ljava/lang/String;)V",
                                          "(F)V", "()Z", "()D", "()Ljava/lang/String;"})
                methods.remove(kHostActivityClassPath, name, signature);
        }
        methods.remove(kHostActivityClassPath, "getGiftNum", "()I");
        // Made after the removals, which would otherwise take out the host's methods of the same
        // names too.
        host = std::make_unique<WebHost>(kit->engine.services, DRUMKIT_TEST_RESOURCES,
                                         data() + "scratch/");
    }
    // Ends the host while the kit, whose services it was given, still exists.
    void TearDown() override { host.reset(); }

    // Only for methods without arguments or a result; the others go through the typed calls of
    // RV_JniManage.
    static void call(const char* method) {
        RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, method);
    }
    std::string data() const { return kit->engine.services.files().getWritablePath(); }
    engine::Scene* scene() { return kit->director().getRunningScene(); }
    // A file the page would stage: `bytes` at a scratch path.
    fs::path staged(const std::string& name, const std::string& bytes) {
        const fs::path path = fs::path(data()) / "staged" / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is handed out.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::unique_ptr<WebHost> host;
};

// A file that cannot be opened reads as empty, so the settings test can search its file even
// before it has been written.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST_F(WebHostTest, TheBackKeyClosesWhatIsOnTopAndNothingOnTheBareKit) {
    EXPECT_EQ(WebHost::current(), host.get());
    // The count on the bare kit is the measure: anything a key press added would raise it, and the
    // last press must bring it back.
    const size_t bare = scene()->getChildren().size();
    call("KeyBackClick");
    kit->advance(0.5);
    EXPECT_EQ(scene()->getChildren().size(), bare);  // no question, no box: a tab has no quit
    EXPECT_FALSE(kit->director().isQuitRequested());

    tapItem(GameLayerTag::kLocalMusicItem);
    EXPECT_EQ(host->openPanel(), OpenPanel::songs);
    // A message box over the panel, and the About box over both: one press closes one.
    MsgBoxManager* box = MsgBoxManager::create();
    ASSERT_NE(box, nullptr);
    box->setBuyInfo(nullptr, nullptr, engine::String::create(""), engine::String::create("?"));
    box->initContentWithTitle();
    // The high z order draws the box over the open panel.
    scene()->addChild(box, 100000);
    call("LinkVantoqApps");
    ASSERT_TRUE(desktop::AboutBox::isShowing());

    call("KeyBackClick");
    kit->advance(0.5);
    EXPECT_FALSE(desktop::AboutBox::isShowing());
    // The message box has to outlive the first press, and the panel the second; a press that
    // closed two layers at once would fail here or below.
    EXPECT_NE(MsgBoxManager::topmostUnder(*scene()), nullptr);
    call("KeyBackClick");
    kit->advance(0.5);
    EXPECT_EQ(MsgBoxManager::topmostUnder(*scene()), nullptr);
    EXPECT_EQ(host->openPanel(), OpenPanel::songs);
    call("KeyBackClick");
    kit->advance(0.5);
    EXPECT_EQ(host->openPanel(), OpenPanel::none);
    EXPECT_EQ(scene()->getChildren().size(), bare);
}

TEST_F(WebHostTest, TheAboutBoxTellsWhereTheBrowserKeepsTheFiles) {
    EXPECT_EQ(RV_JniManage::sharedManage()->getStaticMethodWithInt_R(kHostActivityClassPath,
                                                                     "getGiftNum"),
              0);
    call("LinkVantoqApps");
    ASSERT_TRUE(desktop::AboutBox::isShowing());
    std::vector<std::string> texts;
    // The lambda matches nothing, so the search goes through the whole scene and gathers the text
    // of each label on the way.
    find(scene(), [&texts](engine::Node* node) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) texts.push_back(label->getString());
        return false;
    });
    // Compares whole labels: a text that is only part of a longer label does not count.
    const auto shows = [&texts](const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    };
    EXPECT_TRUE(shows("this browser's storage for this site, " + data()))
        << ::testing::PrintToString(texts);
    EXPECT_TRUE(shows(kit->engine.services.settings().filePath()));
    EXPECT_TRUE(shows("Credits"));
}

TEST_F(WebHostTest, APickedSongIsKeptListedAfterTheDemosAndPlays) {
    SongFolder songs;
    const fs::path picked =
        songs.song("upload.bin", 0.5, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "Picked Tune");
    // The host removes the staged file once it has kept the song, so it is given a copy and not
    // the picked file.
    const fs::path stagedSong = staged("upload-1", bytesOf(picked));
    const webhost::HostOutcome kept = host->addSong(stagedSong.string(), "tune.wav");
    ASSERT_TRUE(kept.ok) << kept.message;
    EXPECT_EQ(kept.path, host->songsFolder() + "tune.wav");
    EXPECT_FALSE(fs::exists(stagedSong));
    // Plain text under a song's extension: the refusal must leave no file of that name in the
    // songs folder.
    const webhost::HostOutcome refused =
        host->addSong(staged("upload-2", "not a song").string(), "words.mp3");
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(fs::exists(host->songsFolder() + "words.mp3"));

    call("resetMusicData");
    const std::vector<std::string> names =
        RV_JniManage::sharedManage()->getStaticMethodWithStrVector_R(kHostActivityClassPath,
                                                                     "getMusicName");
    ASSERT_EQ(names.size(), 4u);  // the three demo songs first
    // The title written into the file is listed, not the name tune.wav it is kept under.
    EXPECT_EQ(names.back(), "Picked Tune");
    const std::string location = host->songs().back().location;
    EXPECT_EQ(location, kept.path);
    // The listed location is what the player is given, so this also shows that the list leads to a
    // file that plays.
    RV_JniManage::sharedManage()->getStaticMethodWithString_P(kHostActivityClassPath,
                                                              "initPlayerWithURL", location);
    call("playMusic");
    EXPECT_TRUE(host->player().isPlaying());
    EXPECT_NEAR(host->player().lengthSeconds(), 0.5, 1e-3);
}

TEST_F(WebHostTest, WhatComesInShowsAtOnceInTheOpenPanel) {
    SongFolder songs;
    tapItem(GameLayerTag::kLocalMusicItem);
    auto* library = panel<LocalMusicLayer>(GameLayerTag::kLocalMusic);
    ASSERT_NE(library, nullptr);
    // Counted before the song comes in, so the check does not depend on how many demo songs there
    // are.
    const size_t before = library->getMusicNames().size();
    const fs::path song = songs.song("new.wav", 0.3, SF_FORMAT_WAV | SF_FORMAT_PCM_16, "New One");
    ASSERT_TRUE(host->addSong(staged("s", bytesOf(song)).string(), "new.wav").ok);
    // The panel was not closed and reopened in between: adding the song has to refresh the open
    // one.
    ASSERT_EQ(library->getMusicNames().size(), before + 1);
    EXPECT_EQ(library->getMusicNames().back(), "New One");
    // The songs panel is closed before the recordings are opened, and its pointer is not used
    // after this.
    call("KeyBackClick");
    kit->advance(0.5);

    tapItem(GameLayerTag::kRecordListItem);
    auto* recordings = panel<RecordMusicLayer>(GameLayerTag::kRecordList);
    ASSERT_NE(recordings, nullptr);
    EXPECT_EQ(host->openPanel(), OpenPanel::recordings);
    EXPECT_EQ(recordings->getFileCount(), 0);
    const std::vector<uint8_t> bytes = desktop::midi::writeDrumMidiFile({{0.0, 38, 100}}, 0.5);
    ASSERT_TRUE(
        host->importMidi(staged("beat.mid", std::string(bytes.begin(), bytes.end())).string()).ok);
    // The recording takes the file's name without its extension: beat.mid becomes beat.
    EXPECT_EQ(recordings->getFileNames(), std::vector<std::string>{"beat"});
}

TEST_F(WebHostTest, AMidiFileComesInAsARecordingAndGoesOutAsMidiAndWav) {
    // Four notes go in and the import reports one skipped, so the MIDI file written later holds
    // three.
    const std::vector<desktop::midi::DrumNote> notes = {
        {0.0, 36, 100}, {0.25, 38, 90}, {0.5, 42, 80}, {0.75, 60, 80}};
    const std::vector<uint8_t> bytes = desktop::midi::writeDrumMidiFile(notes, 1.0);
    const fs::path midi = staged("groove.mid", std::string(bytes.begin(), bytes.end()));
    const webhost::HostOutcome imported = host->importMidi(midi.string());
    ASSERT_TRUE(imported.ok) << imported.message;
    EXPECT_NE(imported.message.find("skipped 1"), std::string::npos) << imported.message;
    EXPECT_FALSE(fs::exists(midi));
    EXPECT_EQ(host->recordingNames(), std::vector<std::string>{"groove"});

    const webhost::HostOutcome asMidi = host->exportRecording("groove", "mid");
    ASSERT_TRUE(asMidi.ok) << asMidi.message;
    EXPECT_EQ(asMidi.path, data() + "scratch/groove.mid");
    const std::string written = bytesOf(asMidi.path);
    std::string error;
    // The reader takes unsigned bytes while the file was read into a string, hence the cast; the
    // string must stay alive during the call.
    const auto content = desktop::midi::readMidiFile(
        reinterpret_cast<const uint8_t*>(written.data()), written.size(), error);
    ASSERT_TRUE(content) << error;
    EXPECT_EQ(desktop::midi::drumTrackNotes(*content).size(), 3u);

    const webhost::HostOutcome asWav = host->exportRecording("groove", "wav");
    ASSERT_TRUE(asWav.ok) << asWav.message;
    SF_INFO info{};
    SNDFILE* wav = sf_open(asWav.path.c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    // sf_open has already filled in the rate and the frame count, so the file can be closed before
    // they are checked.
    sf_close(wav);
    EXPECT_EQ(info.samplerate, 48000);
    // The take was written with an end at 1.0 second, which is 48000 frames at this rate; the
    // sound after it makes the file longer.
    EXPECT_GT(info.frames, 48000);  // the take and its ring-out
    fs::remove(asMidi.path);
    fs::remove(asWav.path);

    // One half of each pair is good: a known format for a recording that does not exist, then an
    // existing recording in an unknown format.
    for (const auto& [name, format] : {std::pair{"nothing", "mid"}, std::pair{"groove", "ogg"}}) {
        SCOPED_TRACE(std::string(name) + "." + format);
        const webhost::HostOutcome failed = host->exportRecording(name, format);
        EXPECT_FALSE(failed.ok);
        EXPECT_TRUE(failed.path.empty());
        EXPECT_FALSE(failed.message.empty());
    }
    // The text starts with MThd, the marker that opens a MIDI file, so a look at the first four
    // bytes is not enough to refuse it.
    const webhost::HostOutcome notMidi =
        host->importMidi(staged("words.mid", "MThd but not really").string());
    EXPECT_FALSE(notMidi.ok);
    // Only groove is still there: the refused file added no recording.
    EXPECT_EQ(host->recordingNames().size(), 1u);
}

TEST_F(WebHostTest, AHiddenPageWritesTheSettingsOut) {
    kit->engine.services.settings().setFloatForKey("web-host-test", 0.75f);
    const std::string file = kit->engine.services.settings().filePath();
    // The key must not be in the file yet, or finding it later would not show that pageHidden
    // wrote it.
    EXPECT_EQ(bytesOf(file).find("web-host-test"), std::string::npos);
    host->pageHidden();
    // A second settings object on the same file, so the value comes from the disk and not from the
    // first one's memory. 0.75 has an exact binary form, so it can be compared for equality.
    engine::UserDefault reread(file);
    EXPECT_EQ(reread.getFloatForKey("web-host-test"), 0.75f);
}
