#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "RV/RV_MusicManager.h"
#include "SettingsKeys.h"
#include "engine/base/Dictionary.h"
#include "engine/io/AtomicFileWriter.h"
#include "engine/io/PlistReader.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressBar.h"
#include "engine/ui/EditBox.h"
#include "panels/RecordRenameField.h"
#include "tests/app/recording/RecordJourney.h"
#include "tests/support/Plistlib.h"

namespace {

using nlohmann::json;

// A demo song playing along at volume 0.8, started as the music library starts one.
std::string playDemoSong() {
    RV_MusicManager::resetMusicData();
    const std::vector<std::string> urls = RV_MusicManager::getMusicURL();
    if (urls.empty()) return {};
    SettingsKeys::setBgVolume(0.8f);
    RV_MusicManager::initPlayerWithURL(urls[0].c_str());
    RV_MusicManager::playMusic();
    RV_MusicManager::setvolume(0.8f);
    return urls[0];
}

class RecordingOverASong : public RecordJourney {};

TEST_F(RecordingOverASong, ReplaysEveryHitOnItsLiveSampleAgainstTheSong) {
    const std::string song = playDemoSong();
    ASSERT_FALSE(song.empty());
    app->advance(2.0);
    takePlayed();

    tapNode(barItem(300));
    ASSERT_TRUE(layer->getIsRecording());
    const int64_t liveSongOffset = songOffset();

    // A groove: single hits at uneven gaps, two fingers in one frame, a second finger on a held
    // pad (silent, still recorded), a slide from one pad onto another.
    std::vector<int> expectedTags;
    std::mt19937 random(11);
    for (int i = 0; i < 24; ++i) {
        const int pad = static_cast<int>(random() % 10);
        down(1, padPoint(pad));
        expectedTags.push_back(pad);
        app->advance((1 + random() % 14) / 60.0);
        up(1, padPoint(pad));
        app->advanceFrame();
        EXPECT_EQ(songOffset(), liveSongOffset) << "the song drifted on the clock";
    }
    down(1, padPoint(0));
    down(2, padPoint(4));
    expectedTags.insert(expectedTags.end(), {0, 4});
    app->advanceFrame();
    down(3, padPoint(4));  // held by finger 2: no sound, but a hit
    expectedTags.push_back(4);
    app->advance(0.2);
    app->touch(engine::TouchPhase::Moved, 1, padPoint(6));  // off pad 0, onto pad 6
    expectedTags.push_back(6);
    app->advance(0.3);
    for (int id : {1, 2, 3}) up(id, {5, 700});
    app->advance(0.75);
    const std::vector<Played> live = takePlayed();
    tapNode(barItem(300));
    ASSERT_FALSE(layer->getIsRecording());
    ASSERT_EQ(live.size(), expectedTags.size() - 1);  // the held pad stayed silent

    // The file: one recording, read by plistlib, its texts, its song, its gaps.
    const std::vector<std::string> files = recordingFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].size(), std::string("2024-03-05 14:07:09.plist").size()) << files[0];
    // Every value a text, as plistlib loads it.
    const json file = testsupport::plistlib::load(dataPath(files[0]));
    ASSERT_TRUE(file.is_object());
    ASSERT_EQ(file.size(), expectedTags.size() + 2);  // bgMusic, the hits, the end
    ASSERT_TRUE(file.contains("bgMusic"));
    EXPECT_EQ(file["bgMusic"]["URL"], song);
    EXPECT_EQ(file["bgMusic"]["volume"], "0.800000");
    const double beginTime = std::stod(file["bgMusic"]["beginTime"].get<std::string>());
    EXPECT_GT(beginTime, 2.0);
    // The song's frame heard when recording started, and so the start on the clock.
    const int64_t startSample = std::llround(beginTime * kRate) - liveSongOffset;
    double sum = 0;
    size_t sounded = 0;
    for (size_t k = 1; k <= expectedTags.size(); ++k) {
        const json& entry = file[std::to_string(k)];
        EXPECT_EQ(entry["drumTag"], std::to_string(expectedTags[k - 1])) << k;
        EXPECT_EQ(entry["volume"], "1.000000") << k;  // the first-run pad volume
        sum += std::stod(entry["time"].get<std::string>());
        if (k == expectedTags.size() - 1) continue;  // the silent hit
        ASSERT_LT(sounded, live.size());
        EXPECT_EQ(live[sounded].pad, expectedTags[k - 1]) << k;
        EXPECT_EQ(startSample + std::llround(sum * kRate), live[sounded].sample) << k;
        ++sounded;
    }
    const json& end = file[std::to_string(expectedTags.size() + 1)];
    EXPECT_EQ(end.size(), 1u);
    sum += std::stod(end["time"].get<std::string>());
    // From the last sounded hit: 0.3 s, 0.75 s and the frame of the stopping tap.
    EXPECT_NEAR(sum, (live.back().sample - startSample) / double(kRate) + 1.05 + 1 / 60.0, 0.02);

    // Replay it from the library.
    tapNode(barItem(200));
    app->advance(0.5);
    ASSERT_NE(panel(), nullptr);
    ASSERT_EQ(panel()->getFileCount(), 1);
    takePlayed();
    tapNode(rowButton(0, 0));
    ASSERT_TRUE(layer->getIsPlayingRecord());
    std::vector<Played> replayed;
    int64_t replaySongOffset = 0;
    bool songHeard = false;
    for (int frame = 0; frame < 60 * 60 && layer->getIsPlayingRecord(); ++frame) {
        app->advanceFrame();
        for (const Played& p : takePlayed()) replayed.push_back(p);
        if (app->audio().music().isPlaying()) {
            const int64_t offset = songOffset();
            if (songHeard) {
                EXPECT_EQ(offset, replaySongOffset) << "frame " << frame;
            }
            if (!songHeard && !replayed.empty()) {
                replaySongOffset = offset;
                songHeard = true;
            }
        }
    }
    EXPECT_FALSE(layer->getIsPlayingRecord());
    ASSERT_TRUE(songHeard);
    ASSERT_EQ(replayed.size(), expectedTags.size());  // the silent hit sounds in the replay
    sounded = 0;
    for (size_t k = 0; k < replayed.size(); ++k) {
        EXPECT_EQ(replayed[k].pad, expectedTags[k]) << k;
        if (k == expectedTags.size() - 2) continue;
        // Against the song, every hit lands on the sample it landed on live.
        EXPECT_EQ(replayed[k].sample + replaySongOffset, live[sounded].sample + liveSongOffset)
            << k;
        ++sounded;
    }
    // The song restarted at its recorded position, on the replay's start sample.
    const int64_t replayStart = layer->getReplay().cursor().startSample();
    EXPECT_EQ(replayStart + replaySongOffset, std::llround(beginTime * kRate));

    // The row's highlight went with the end of the replay.
    engine::MenuItem* play = rowButton(0, 0);
    ASSERT_NE(play, nullptr);
    EXPECT_TRUE(play->getNormalImage()->isVisible());
}

}  // namespace

namespace {

// A recording file written by hand: hits on `tags` every `gapSeconds`, the end after `endGap`.
void writeRecording(const std::string& path, const std::vector<int>& tags, double gapSeconds,
                    double endGap, const std::string& song = "") {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (!song.empty()) {
        xml +=
            "<key>bgMusic</key><dict><key>beginTime</key><string>1.000000</string>"
            "<key>URL</key><string>" +
            song + "</string><key>volume</key><string>0.500000</string></dict>";
    }
    char gap[32];
    std::snprintf(gap, sizeof gap, "%f", gapSeconds);
    for (size_t i = 0; i < tags.size(); ++i) {
        xml += "<key>" + std::to_string(i + 1) + "</key><dict><key>drumTag</key><string>" +
               std::to_string(tags[i]) + "</string><key>time</key><string>" + gap +
               "</string><key>volume</key><string>1.000000</string></dict>";
    }
    std::snprintf(gap, sizeof gap, "%f", endGap);
    xml += "<key>" + std::to_string(tags.size() + 1) + "</key><dict><key>time</key><string>" + gap +
           "</string></dict></dict></plist>";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
}

class RecordingLibrary : public RecordJourney {
  protected:
    void openPanel() {
        tapNode(barItem(200));
        app->advance(0.5);
        ASSERT_NE(panel(), nullptr);
    }
    // A row button that must be there.
    engine::MenuItem* button(int row, int which) {
        engine::MenuItem* item = rowButton(row, which);
        EXPECT_NE(item, nullptr) << "row " << row << " button " << which;
        return item;
    }
    std::vector<int> pads(const std::vector<Played>& played) {
        std::vector<int> out;
        for (const Played& p : played) out.push_back(p.pad);
        return out;
    }
};

TEST_F(RecordingLibrary, StoppingOrReplacingAReplayLeavesNoHitBehind) {
    writeRecording(dataPath("A.plist"), std::vector<int>(20, 3), 0.1, 0.5);  // 2.5 s of tom 1
    writeRecording(dataPath("B.plist"), {5, 7, 9}, 0.25, 0.25);
    ASSERT_NO_FATAL_FAILURE(openPanel());
    ASSERT_EQ(panel()->getFileNames(), (std::vector<std::string>{"B", "A"}));

    // Stop halfway with the stop button (where the music library button sits).
    tapNode(rowButton(1, 0));
    app->advance(1.0);
    const std::vector<Played> before = takePlayed();
    EXPECT_GT(before.size(), 5u);
    EXPECT_LT(before.size(), 15u);
    tap(centre(barItem(100)));
    EXPECT_FALSE(layer->getIsPlayingRecord());
    app->advance(3.0);
    EXPECT_TRUE(takePlayed().empty()) << "a hit sounded after the stop";
    EXPECT_TRUE(rowButton(1, 0)->getNormalImage()->isVisible());

    // Replace A halfway by B: A's pending hits never sound, B plays whole from its first.
    tapNode(rowButton(1, 0));
    app->advance(1.0);
    takePlayed();
    engine::TableViewCell* rowB = panel()->getTableView()->cellAtIndex(0);
    const engine::Vec2 onRow = rowB->convertToWorldSpace({500, 40});  // the row itself
    down(21, onRow);
    app->advanceFrame();
    up(21, onRow);
    const int64_t replaced = app->audio().heardSample();
    app->advance(2.0);
    std::vector<int> fromB;
    for (const Played& p : takePlayed()) {
        if (p.pad == 3) {
            EXPECT_LT(p.sample, replaced) << "a hit of the replaced replay sounded after it";
        } else {
            fromB.push_back(p.pad);
        }
    }
    EXPECT_EQ(fromB, (std::vector<int>{5, 7, 9}));
    EXPECT_FALSE(layer->getIsPlayingRecord());
}

TEST_F(RecordingLibrary, AReplayOfLengthZeroShowsAFullBarAndEnds) {
    writeRecording(dataPath("empty.plist"), {}, 0, 0, "null");
    ASSERT_NO_FATAL_FAILURE(openPanel());
    auto* bar = dynamic_cast<engine::ProgressBar*>(
        find(layer, [](engine::Node* n) { return std::string(n->typeName()) == "ProgressBar"; }));
    ASSERT_NE(bar, nullptr);
    tapNode(rowButton(0, 0));
    app->advanceFrame();
    ASSERT_TRUE(layer->getIsPlayingRecord());
    EXPECT_EQ(bar->getPercentage(), 100.0f);
    app->advance(0.5);
    EXPECT_FALSE(layer->getIsPlayingRecord());
    EXPECT_EQ(bar->getPercentage(), 0.0f);
}

TEST_F(RecordingLibrary, RowsDeleteAndRenameAsTheRulesSay) {
    for (const char* name : {"2024-03-05 14:07:09", "2024-03-06 08:00:00", "Groove"}) {
        writeRecording(dataPath(std::string(name) + ".plist"), {1}, 0.5, 0.5);
    }
    // A file of the user's named like a recording: neither listed nor ever deleted.
    std::ofstream(dataPath("notes.plist")) << "buy milk\n";
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(panel()->getFileNames(),
              (std::vector<std::string>{"Groove", "2024-03-06 08:00:00", "2024-03-05 14:07:09"}));

    const std::vector<std::string> before = {
        "2024-03-05 14:07:09.plist", "2024-03-06 08:00:00.plist", "Groove.plist", "notes.plist"};
    // The rename field opens over row 1 with its name selected: what is typed replaces it.
    tapNode(rowButton(1, 2));
    RecordRenameField* field = panel()->getRenameField();
    ASSERT_NE(field, nullptr);
    engine::EditBox* nameBox = panel()->getRenameEditBox();
    ASSERT_NE(nameBox, nullptr);
    ASSERT_TRUE(nameBox->isEditing());
    EXPECT_EQ(nameBox->getSelectedText(), "2024-03-06 08:00:00");
    const engine::Rect rowBox = panel()->getTableView()->cellAtIndex(1)->getWorldBoundingBox();
    EXPECT_TRUE(rowBox.containsPoint(centre(nameBox))) << "the field stands over its row";
    const std::string prompt = field->prompt();

    // A refused name leaves the files alone; the field stays open and says why.
    const struct {
        const char* typed;
        const char* reason;
    } refusals[] = {{"a/b", "A name can't hold \"/\""},
                    {"", "Type a name first"},
                    {".hidden", "A name can't start with \".\""},
                    {"..", "A name can't start with \".\""},
                    {"Groove", "That name is taken"}};
    for (const auto& r : refusals) {
        for (size_t i = 0; i < 40; ++i) app->key("Backspace");
        if (*r.typed) app->text(r.typed);
        app->key("Return");
        app->advanceFrame();
        EXPECT_EQ(recordingFiles(), before) << r.typed;
        EXPECT_EQ(panel()->getFileCount(), 3) << r.typed;
        ASSERT_EQ(panel()->getRenameField(), field) << r.typed;
        EXPECT_EQ(field->prompt(), r.reason) << r.typed;
        EXPECT_TRUE(nameBox->isEditing()) << r.typed;
    }
    // Escape keeps the old name and closes the field.
    app->key("Escape");
    app->advanceFrame();
    EXPECT_EQ(panel()->getRenameField(), nullptr);
    EXPECT_EQ(panel()->getRenameEditBox(), nullptr);
    EXPECT_EQ(recordingFiles(), before);

    // Typed over the selected name, confirmed by a touch outside the field: renamed, and the
    // touch does nothing else (the panel stays open).
    tapNode(rowButton(1, 2));
    ASSERT_NE(panel()->getRenameField(), nullptr);
    EXPECT_NE(panel()->getRenameField()->prompt(), "That name is taken") << prompt;
    app->text("Alpha beat");
    tap({5, 700});
    app->advance(0.5);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panel()->getRenameField(), nullptr);
    EXPECT_EQ(panel()->getFileNames(),
              (std::vector<std::string>{"Groove", "Alpha beat", "2024-03-05 14:07:09"}));

    // Delete one row at once.
    tapNode(rowButton(2, 1));
    EXPECT_EQ(panel()->getFileNames(), (std::vector<std::string>{"Groove", "Alpha beat"}));
    const auto* count = dynamic_cast<engine::Label*>(find(panel(), [](engine::Node* n) {
        auto* label = dynamic_cast<engine::Label*>(n);
        return label && label->getString().find(" Music") != std::string::npos;
    }));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "2 Music");

    // Delete all: Cancel keeps everything, OK removes everything.
    const auto deleteAll = [&](int button) {
        engine::Node* deleteAllButton = find(panel(), [](engine::Node* n) {
            return std::string(n->typeName()) == "MenuItem" && n->getParent() &&
                   n->getParent()->getParent() &&
                   std::string(n->getParent()->getParent()->typeName()) == "Sprite" &&
                   n->getPosition().x > 500;
        });
        tapNode(deleteAllButton);
        app->advance(0.3);
        engine::Node* box = find(
            panel(), [](engine::Node* n) { return std::string(n->typeName()) == "MsgBoxManager"; });
        ASSERT_NE(box, nullptr);
        tapNode(find(box, [button](engine::Node* n) {
            return std::string(n->typeName()) == "MenuItem" && n->getTag() == button;
        }));
        app->advance(0.3);
    };
    deleteAll(1);
    EXPECT_EQ(recordingFiles().size(), 3u);
    deleteAll(0);
    EXPECT_EQ(recordingFiles(), std::vector<std::string>{"notes.plist"});
    std::string notes;
    std::getline(std::ifstream(dataPath("notes.plist")), notes);
    EXPECT_EQ(notes, "buy milk");
    EXPECT_EQ(panel()->getFileCount(), 0);
    EXPECT_EQ(panel()->getTableView()->getRowCount(), 5);
    EXPECT_EQ(count->getString(), "0 Music");
}

TEST_F(RecordingLibrary, AThousandRecordingsOpenReadingOnlyTheRowsInView) {
    for (int i = 0; i < 1000; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2024-01-01 00:%02d:%02d.plist", i / 60, i % 60);
        writeRecording(dataPath(name), {1, 2}, 0.5, 1.0);
    }
    ASSERT_NO_FATAL_FAILURE(openPanel());
    EXPECT_EQ(panel()->getFileCount(), 1000);
    const int live = panel()->getTableView()->getLiveCellCount();
    EXPECT_LE(panel()->library().filesRead(), live);
    // Each visible row shows its length.
    engine::TableViewCell* first = panel()->getTableView()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(find(first,
                   [](engine::Node* n) {
                       auto* label = dynamic_cast<engine::Label*>(n);
                       return label && label->getString() == "00:02";
                   }),
              nullptr);
}

TEST_F(RecordingLibrary, QuittingWhileRecordingSavesTheRecording) {
    tapNode(barItem(300));
    ASSERT_TRUE(layer->getIsRecording());
    down(1, padPoint(4));
    app->advance(0.2);
    up(1, padPoint(4));
    app->advance(0.2);
    app.reset();  // the program ends (window closed, back key or a signal end the same way)
    const std::vector<std::string> files = recordingFiles();
    ASSERT_EQ(files.size(), 1u);
    engine::Dictionary saved;
    ASSERT_EQ(engine::PlistReader::readFile(dataPath(files[0]), saved),
              engine::PlistReadResult::ok);
    EXPECT_EQ(saved.count(), 2u);
    ASSERT_NE(saved.dictionaryForKey("1"), nullptr);
    EXPECT_EQ(saved.dictionaryForKey("1")->valueForKey("drumTag"), "4");
}

TEST_F(RecordingLibrary, TwoRecordingsInOneSecondKeepBoth) {
    for (int take = 0; take < 3; ++take) {
        tapNode(barItem(300));
        down(1, padPoint(take));
        app->advanceFrame();
        up(1, padPoint(take));
        tapNode(barItem(300));
    }
    const std::vector<std::string> files = recordingFiles();
    ASSERT_EQ(files.size(), 3u);  // within the same second, or over a second's edge
    for (const std::string& name : files) {
        engine::Dictionary saved;
        engine::PlistReader::readFile(dataPath(name), saved);
        EXPECT_EQ(saved.count(), 2u) << name;
    }
}

TEST_F(RecordingLibrary, TheEndPromptSaysWhetherTheRecordingWasSaved) {
    const struct {
        const char* what;
        bool hit;
        bool diskFull;
        const char* prompt;
        size_t files;
    } cases[] = {
        {"a hit", true, false, "Record End, Save File", 1},
        {"no hit, no song", false, false, "Record End", 0},
        // A failed save says why, naming the data folder, in place of "Record End".
        {"a hit, the save fails", true, true, "Cannot save in \"", 0},
    };
    for (const auto& c : cases) {
        for (const std::string& name : recordingFiles()) std::filesystem::remove(dataPath(name));
        tapNode(barItem(300));
        if (c.hit) {
            down(1, padPoint(2));
            app->advanceFrame();
            up(1, padPoint(2));
        }
        engine::setAtomicWriteHookForTesting([&](const std::string&) { return !c.diskFull; });
        tapNode(barItem(300));
        engine::setAtomicWriteHookForTesting({});
        engine::Node* prompt = layer->getChildByTag(GameLayerTag::kPrompt);
        ASSERT_NE(prompt, nullptr) << c.what;
        auto* text =
            dynamic_cast<engine::Label*>(prompt->getChildByTag(GameLayerTag::kPromptLabel));
        ASSERT_NE(text, nullptr) << c.what;
        if (c.diskFull) {
            const std::string folder = std::filesystem::path(dataPath("x")).parent_path().string();
            EXPECT_EQ(text->getString().rfind(c.prompt + folder + "\": ", 0), 0u)
                << text->getString();
        } else {
            EXPECT_EQ(text->getString(), c.prompt) << c.what;
        }
        EXPECT_EQ(recordingFiles().size(), c.files) << c.what;
        app->advance(c.diskFull ? 5.2 : 1.2);
        EXPECT_EQ(layer->getChildByTag(GameLayerTag::kPrompt), nullptr) << c.what;
    }
}

TEST_F(RecordingLibrary, ThePanelClosesByATouchOutsideTheListOrTheMenuButton) {
    writeRecording(dataPath("Groove.plist"), {1}, 0.5, 0.5);
    const struct {
        const char* what;
        engine::Vec2 touch;  // (0, 0): the library button again
        bool closes;
    } cases[] = {
        {"inside the list, on an empty row", {640, 260}, false},
        {"on the title bar", {640, 560}, true},
        {"below the list, on the bar", {700, 55}, true},
        {"the library button again", {0, 0}, true},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(openPanel());
        engine::MenuItem* item = barItem(GameLayerTag::kRecordListItem);
        EXPECT_TRUE(item->getSelectedImage()->isVisible()) << c.what;
        if (c.touch.x == 0) {
            tapNode(item);
        } else {
            tap(c.touch);
        }
        app->advance(0.5);
        EXPECT_EQ(panel() == nullptr, c.closes) << c.what;
        if (!c.closes) {
            tapNode(item);  // closed through the menu, the item released
            app->advance(0.5);
            EXPECT_EQ(panel(), nullptr) << c.what;
            EXPECT_TRUE(item->getNormalImage()->isVisible()) << c.what;
        }
    }
    EXPECT_FALSE(layer->getIsPlayingRecord());  // no touch played the recording
}

}  // namespace
