/*
 * Checks that armature exports are read in the background while their callbacks run, and are
 * destroyed, on the main thread. The fixture writes generated exports into a temporary folder and
 * hands their names to a data manager that reports through the headless engine's queue. Stepping
 * the frame loop delivers the results. Counted requester objects, held only by their callbacks,
 * note the thread that deleted them, both after normal delivery and when the manager goes away in
 * the middle of loading.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/io/FileUtils.h"
#include "engine/scene/ArmatureDataManager.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {

// An export of one armature with `bones` bones and one animation of `keyframes` keyframes per
// bone; large counts make a file that takes the loader a while to parse.
std::string exportJson(const std::string& armature, int bones, int keyframes) {
    std::string boneList, tracks;
    for (int b = 0; b < bones; ++b) {
        const std::string name = "bone" + std::to_string(b);
        // The comma goes in front of all entries but the first, as JSON allows none after the
        // last.
        if (b) boneList += ",", tracks += ",";
        boneList +=
            R"({"name":")" + name + R"(","image":"bone.png","x":)" + std::to_string(b) + "}";
        tracks += R"({"bone":")" + name + R"(","keyframes":[)";
        for (int k = 0; k < keyframes; ++k) {
            if (k) tracks += ",";
            // The scale runs 1, 2, 3, 1 and so on, so neighbouring keyframes differ.
            tracks += R"({"time":)" + std::to_string(k * 0.01) + R"(,"scaleY":)" +
                      std::to_string(1 + k % 3) + "}";
        }
        tracks += "]}";
    }
    // The duration lies past the last keyframe: with 4 of them the last is at 0.03 and the
    // animation lasts 0.05 seconds.
    return R"({"armatures":[{"name":")" + armature + R"(","bones":[)" + boneList +
           R"(],"animations":[{"name":"play","durationSeconds":)" +
           std::to_string(keyframes * 0.01 + 0.01) + R"(,"tracks":[)" + tracks + "]}]}]}";
}

// Counted like the scenes that ask for loads; notes the thread that deleted it.
class Requester : public Ref {
  public:
    explicit Requester(std::thread::id* deletedOn) : m_deletedOn(deletedOn) {}
    // Writes through a plain pointer, so the slot must outlive the last reference to the
    // requester.
    ~Requester() override { *m_deletedOn = std::this_thread::get_id(); }

  private:
    std::thread::id* m_deletedOn;
};

}  // namespace

// A data manager over a resource folder of the test's own, on a headless stage.
class ArmatureLoaderTest : public ::testing::Test {
  protected:
    ArmatureLoaderTest() {
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "anim");
        files.setResourceRoot(m_folder.string());
        files.setSearchPaths({"anim"});
        write("bone.png", "a picture the loader only looks up");
    }
    ~ArmatureLoaderTest() override {
        // The manager goes first because it works on the engine's queue. It also has to go here,
        // not in member destruction: `deletedOn` is declared after it and would be destroyed
        // earlier, while requesters still held by callbacks write into it when they are deleted.
        manager.reset();
        engine.reset();
        std::filesystem::remove_all(m_folder);
    }

    void write(const std::string& name, const std::string& text) {
        std::ofstream(m_folder / "anim" / name, std::ios::binary) << text;
    }
    MainThreadQueue& queue() { return engine->director.getMainThreadQueue(); }
    // Each requester is held by its callback alone, as a scene that is replaced while it loads.
    void requestWithRequesters(const std::vector<std::string>& names, int& reported) {
        // Sized once before the loop, since the requesters keep addresses of its elements and a
        // later resize could move them. A default id belongs to no running thread and so means
        // "not deleted yet".
        deletedOn.assign(names.size(), std::thread::id());
        for (size_t i = 0; i < names.size(); ++i) {
            // This local reference ends with the loop pass, which leaves the copy in the callback
            // as the last one.
            RefPtr<Requester> requester = makeRef<Requester>(&deletedOn[i]);
            manager->addArmatureFileInfoAsync(names[i], [requester, &reported](float) {
                EXPECT_GT(requester->referenceCount(), 0);
                ++reported;
            });
        }
    }

    std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                     ("drumkit-armature-loader-" + std::to_string(::getpid()));
    std::unique_ptr<HeadlessEngine> engine = std::make_unique<HeadlessEngine>();
    FileUtils files;
    // Uses queue() and `files`, so the engine and the file lookup have to be declared above it.
    std::unique_ptr<ArmatureDataManager> manager =
        std::make_unique<ArmatureDataManager>(queue(), &files);
    std::vector<std::thread::id> deletedOn;
    const std::thread::id mainThread = std::this_thread::get_id();
};

TEST_F(ArmatureLoaderTest, AsyncLoadsReportOnTheMainThreadAtTheNextFrame) {
    write("Kit.ExportJson", exportJson("Kit", 3, 4));
    // Readable as JSON, but with an empty bone list and no animations, so it is turned down for
    // its content.
    write("Broken.ExportJson", R"({"armatures":[{"name":"Broken","bones":[]}]})");
    struct Request {
        const char* file;
        const char* label;
    };
    const Request requests[] = {{"Kit.ExportJson", "kit"},
                                {"anim/Kit.ExportJson", "kit again, by its folder"},
                                {"Broken.ExportJson", "malformed"},
                                {"Missing.ExportJson", "missing"}};
    std::vector<std::string> reported;
    for (const Request& r : requests) {
        manager->addArmatureFileInfoAsync(r.file, [&, r](float progress) {
            EXPECT_TRUE(std::this_thread::get_id() == mainThread) << r.label;
            EXPECT_FLOAT_EQ(progress, 1.0f) << r.label;
            reported.push_back(r.label);
        });
    }
    EXPECT_TRUE(reported.empty()) << "nothing is reported before the frame loop runs";
    // Finished data becomes visible with the delivery in a frame, so a lookup before that finds
    // nothing.
    EXPECT_EQ(manager->find("Kit"), nullptr);
    EXPECT_FALSE(manager->isFileLoaded("Kit.ExportJson")) << "still being read";

    engine->loop.stepFrame();  // waits for the loader, then delivers
    EXPECT_EQ(reported.size(), 4u);
    for (const Request& r : requests) {
        // Counts the reports without asking for an order: two names lead to the same file, and two
        // requests fail.
        EXPECT_EQ(std::count(reported.begin(), reported.end(), std::string(r.label)), 1) << r.label;
    }
    EXPECT_EQ(queue().pendingTasks(), 0);
    const ArmatureData* kit = manager->find("Kit");
    ASSERT_TRUE(kit);
    ASSERT_EQ(kit->bones.size(), 3u);
    EXPECT_EQ(kit->bones[2].imagePath, (m_folder / "anim" / "bone.png").string())
        << "pictures are found next to the export";
    // There is one track per bone, so index 1 is the track of "bone1" with its 4 keyframes.
    EXPECT_EQ(kit->animations.at(0).tracks.at(1).size(), 4u);
    EXPECT_EQ(manager->find("Broken"), nullptr);
    EXPECT_TRUE(manager->isFileLoaded("Kit.ExportJson"));
    EXPECT_TRUE(manager->isFileLoaded("anim/Kit.ExportJson"));
    EXPECT_FALSE(manager->isFileLoaded("Broken.ExportJson"));
    EXPECT_FALSE(manager->isFileLoaded("Missing.ExportJson"));

    // Known files answer as they did, now or at the next frame, without being read again.
    write("Kit.ExportJson", "not read again");
    // The file now holds text that is no export, so success can come only from what the manager
    // remembers.
    EXPECT_TRUE(manager->addArmatureFileInfo("Kit.ExportJson"));
    EXPECT_FALSE(manager->addArmatureFileInfo("Broken.ExportJson"));
    EXPECT_TRUE(manager->find("Kit"));
    bool again = false;
    manager->addArmatureFileInfoAsync("Kit.ExportJson", [&](float) { again = true; });
    // A known file does not call back from inside the request either; the caller waits for the
    // next frame as with a first load.
    EXPECT_FALSE(again);
    engine->loop.stepFrame();
    EXPECT_TRUE(again);
}

TEST_F(ArmatureLoaderTest, RequesterReleasedBeforeTheLoadReportsDiesOnTheMainThread) {
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back("Song" + std::to_string(i) + ".ExportJson");
        write(names.back(), exportJson("Song" + std::to_string(i), 4, 200));
    }
    names.push_back("Song0.ExportJson");  // joins the load already under way
    names.push_back("Missing.ExportJson");
    int reported = 0;
    requestWithRequesters(names, reported);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_TRUE(deletedOn[i] == std::thread::id()) << "the callback keeps requester " << i;
    }

    engine->loop.stepFrame();
    // Eight requests, eight reports: six files, the repeated one and the missing one.
    EXPECT_EQ(reported, static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        // If the loader's thread kept a copy of the callback beyond the delivery, it could drop
        // the last reference and delete the requester there.
        EXPECT_TRUE(deletedOn[i] == mainThread)
            << "requester " << i << " (" << names[i] << ") was deleted off the main thread";
    }
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(manager->find("Song" + std::to_string(i))) << i;
}

TEST_F(ArmatureLoaderTest, ShuttingDownMidLoadDropsCallbacksOnTheMainThread) {
    // One large export under several names: the loader is still busy when the app goes away.
    const std::string big = exportJson("Big", 8, 1500);
    std::vector<std::string> names;
    // An export holds 8 x 1500 = 12,000 keyframes, and twelve of them are queued.
    for (int i = 0; i < 12; ++i) {
        names.push_back("Big" + std::to_string(i) + ".ExportJson");
        write(names.back(), big);
    }
    int reported = 0;
    requestWithRequesters(names, reported);

    // The order the services come down in: the manager, then the stage and its queue.
    manager.reset();
    EXPECT_EQ(queue().pendingTasks(), 0) << "loads that never started are no longer counted";
    for (size_t i = 0; i < names.size(); ++i) {
        // No frame was stepped, so the callbacks were dropped unrun, and before reset() returned.
        EXPECT_TRUE(deletedOn[i] == mainThread) << "requester " << i;
    }
    engine->loop.stepFrame();  // would block for ever if a task were left counted
    EXPECT_EQ(reported, 0) << "callbacks of a destroyed manager are dropped";
    // The fixture's destructor resets both pointers again, which does nothing once they are empty.
    engine.reset();
}
