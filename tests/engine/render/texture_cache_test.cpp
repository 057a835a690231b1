/*
 * Checks that loading a picture by name, at once or in the background, gives one shared texture
 * per file, and that frame lists cut such a texture into named frames. The fixture writes
 * generated pictures and lists into a temporary folder, and the tests ask the caches for them by
 * file name. Background requests go through the main thread queue and report only when a test
 * steps the headless frame loop, so state is checked before and after stepFrame(). The texture
 * cache is built on that queue and the frame cache on the texture cache, which fixes the order in
 * which they are created.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "PvrCczWriter.h"
#include "engine/base/Context.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "support/HeadlessEngine.h"

using namespace engine;

namespace {

// The declared size stays {8,4} whatever picture is named. Tests pair this list with 64x32 and
// 16x16 textures and still get their frames, so the limits that count are those of the real
// texture.
std::string atlasPlist(const std::string& textureName, const std::string& framesXml) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           framesXml +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>" +
           textureName + "</string><key>size</key><string>{8,4}</string></dict></dict></plist>\n";
}

// The strings are pasted in as they come, so a test can pass a broken rectangle such as "{{0,0}}"
// to see how the reader takes it. The sourceColorRect is a fixed filler that no test reads back.
std::string frameXml(const std::string& name, const std::string& frame, bool rotated,
                     const std::string& offset, const std::string& sourceSize) {
    return "<key>" + name + "</key><dict><key>frame</key><string>" + frame +
           "</string><key>offset</key><string>" + offset + "</string><key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "<key>sourceColorRect</key><string>{{0,0},{1,1}}" +
           "</string><key>sourceSize</key><string>" + sourceSize + "</string></dict>";
}

}  // namespace

// Resources in a folder of the test's own, looked up through FileUtils like the app's.
class TextureCacheTest : public ::testing::Test {
  protected:
    TextureCacheTest() {
        // A folder left by an earlier process with the same id would bring stale files into the
        // lookups, so it is emptied first.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "picture");
        files.setResourceRoot(m_folder.string());
        // With "picture" as search path a file answers both to its bare name and to "picture/"
        // plus the name, which the caching test relies on.
        files.setSearchPaths({"picture"});
    }
    ~TextureCacheTest() override {
        // The cache is ended while the folder its loads read from still exists. Left to member
        // destruction, it would go only after the folder was removed.
        textures.reset();
        std::filesystem::remove_all(m_folder);
    }

    void write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and can be loaded on the next line.
        std::ofstream(m_folder / "picture" / name, std::ios::binary) << bytes;
    }
    void writeAtlas(const std::string& name, int width, int height) {
        PvrCczSpec texture;
        texture.width = width;
        texture.height = height;
        write(name, makePvrCcz(texture));
    }

    // The process id keeps test programs that run at the same time out of each other's folder.
    std::filesystem::path m_folder = std::filesystem::temp_directory_path() /
                                     ("drumkit-texture-cache-" + std::to_string(::getpid()));
    // Members are built from top to bottom: the cache needs the engine's queue and the address of
    // the file lookup, and the frame cache needs the texture cache. Keep this order.
    HeadlessEngine engine;
    FileUtils files;
    std::unique_ptr<TextureCache> textures =
        std::make_unique<TextureCache>(engine.director.getMainThreadQueue(), &files);
    SpriteFrameCache frames{textures.get(), &files};
};

TEST_F(TextureCacheTest, SynchronousLoadsAreCachedByFile) {
    writeAtlas("Drums.pvr.ccz", 8, 4);
    Texture* first = textures->addImage("Drums.pvr.ccz");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width(), 8);
    EXPECT_EQ(first->height(), 4);
    EXPECT_EQ(textures->addImage("Drums.pvr.ccz"), first);
    EXPECT_EQ(textures->addImage("picture/Drums.pvr.ccz"), first) << "same file, same texture";
    EXPECT_EQ(textures->getTextureForKey("Drums.pvr.ccz"), first);
    EXPECT_EQ(textures->addImage("missing.png"), nullptr);

    // Thirty bytes of a well-formed file: it begins correctly and ends too soon. The count below
    // is still 1, so neither this failure nor the missing file leaves an entry behind.
    write("broken.pvr.ccz", makePvrCcz({}).substr(0, 30));
    EXPECT_EQ(textures->addImage("broken.pvr.ccz"), nullptr);
    EXPECT_EQ(textures->textureCount(), 1u);

    // The pointer `first` is a plain one and does not keep the texture in use, so the cache lets
    // it go.
    textures->removeUnusedTextures();
    EXPECT_EQ(textures->textureCount(), 0u);
}

// Decodes run side by side, but report in the order they were asked for: the first, a large
// picture, finishes last and still reports first.
TEST_F(TextureCacheTest, AsyncCallbacksRunOnTheMainThreadInTheOrderAskedFor) {
    const char* names[] = {"Drums.pvr.ccz", "MainLayer.pvr.ccz", "MusicLayer.pvr.ccz"};
    writeAtlas(names[0], 2048, 2048);
    // The widths become 5 and 6, so a reported width tells which picture was delivered.
    for (int i = 1; i < 3; ++i) writeAtlas(names[i], 4 + i, 2);
    std::vector<std::pair<int, int>> reported;  // (index, width)
    const std::thread::id mainThread = std::this_thread::get_id();
    for (int i = 0; i < 3; ++i) {
        // The index is copied because the loop has moved on by the time the callback runs;
        // `reported` is shared by reference and must outlive the frame step.
        textures->addImageAsync(names[i], [&, i](Texture* texture) {
            EXPECT_TRUE(std::this_thread::get_id() == mainThread);
            reported.push_back({i, texture ? texture->width() : -1});
        });
    }
    textures->addImageAsync("absent.pvr.ccz", [&](Texture* texture) {
        // Index 9 lies outside the 0 to 2 of the real pictures and -1 stands for a null texture,
        // so this entry can be picked out afterwards.
        reported.push_back({9, texture ? 1 : -1});
    });
    EXPECT_TRUE(reported.empty()) << "nothing is reported before the frame loop runs";

    // One headless frame waits for the loader, then delivers everything in one go.
    engine.loop.stepFrame();
    ASSERT_EQ(reported.size(), 4u);
    // The missing file reports nothing; it may come before or after the loaders' results.
    auto missing = std::find(reported.begin(), reported.end(), std::make_pair(9, -1));
    ASSERT_NE(missing, reported.end());
    reported.erase(missing);
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{0, 2048}, {1, 5}, {2, 6}}));
    EXPECT_EQ(engine.director.getMainThreadQueue().pendingTasks(), 0);
    EXPECT_EQ(textures->textureCount(), 3u);
}

TEST_F(TextureCacheTest, RepeatedAsyncRequestsShareOneTexture) {
    writeAtlas("Drums.pvr.ccz", 8, 4);
    std::vector<Texture*> got;
    auto collect = [&](Texture* texture) { got.push_back(texture); };
    textures->addImageAsync("Drums.pvr.ccz", collect);
    // Asked for before a frame has run, so the first request has not reported yet.
    textures->addImageAsync("Drums.pvr.ccz", collect);
    engine.loop.stepFrame();
    textures->addImageAsync("Drums.pvr.ccz", collect);  // cached: reported at the next frame
    // Still two: even a cached texture is not reported from inside addImageAsync, so callers see
    // the same timing whether or not the file was loaded before.
    EXPECT_EQ(got.size(), 2u);
    engine.loop.stepFrame();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0]);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
}

TEST_F(TextureCacheTest, CorruptFileReportsNull) {
    write("Bad.pvr.ccz", "CCZ!garbage that is not zlib at all");
    // Without this flag the test would also pass if the callback never ran, since the check on the
    // null texture sits inside it.
    bool called = false;
    textures->addImageAsync("Bad.pvr.ccz", [&](Texture* texture) {
        called = true;
        EXPECT_EQ(texture, nullptr);
    });
    engine.loop.stepFrame();
    EXPECT_TRUE(called);
}

TEST_F(TextureCacheTest, DestroyingTheCacheMidLoadLeavesNoTaskBehind) {
    auto name = [](int i) { return std::to_string(i) + ".pvr.ccz"; };
    for (int i = 0; i < 20; ++i) writeAtlas(name(i), 64, 64);
    int called = 0;
    for (int i = 0; i < 20; ++i) textures->addImageAsync(name(i), [&](Texture*) { ++called; });
    // No frame has been stepped since the requests, so no callback has had its turn yet.
    textures.reset();
    EXPECT_EQ(engine.director.getMainThreadQueue().pendingTasks(), 0);
    engine.loop.stepFrame();  // would block for ever if a task were left counted
    EXPECT_EQ(called, 0) << "callbacks of a destroyed cache are dropped";
}

TEST_F(TextureCacheTest, AtlasFramesAreReadFromTheFrameList) {
    writeAtlas("Drums.pvr.ccz", 64, 32);
    // On the 64x32 texture the first frame ends at (12,23). The second fits either way round:
    // 30x12 reaches (50,12), turned to 12x30 it reaches (32,30). The third would reach x = 70 and
    // is left out, hence the count of 2.
    const std::string list =
        frameXml("home_drum01.png", "{{2,3},{10,20}}", false, "{1,-2}", "{14,26}") +
        frameXml("home_drum02.png", "{{20,0},{30,12}}", true, "{0,0}", "{30,12}") +
        frameXml("outside.png", "{{60,0},{10,10}}", false, "{0,0}", "{10,10}");
    write("Drums.plist", atlasPlist("Drums.pvr.ccz", list));

    bool loaded = false;
    // The list is read inside the texture's callback, with the delivered texture handed over
    // directly.
    textures->addImageAsync("Drums.pvr.ccz", [&](Texture* texture) {
        EXPECT_EQ(frames.addSpriteFramesWithFile("Drums.plist", texture), 2);
        loaded = true;
    });
    engine.loop.stepFrame();
    ASSERT_TRUE(loaded);

    SpriteFrame* plain = frames.getSpriteFrameByName("home_drum01.png");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->getRect(), Rect(2, 3, 10, 20));
    EXPECT_EQ(plain->getOffset(), Vec2(1, -2));
    EXPECT_EQ(plain->getOriginalSize(), Size(14, 26));
    EXPECT_FALSE(plain->isRotated());
    EXPECT_EQ(plain->getTexture()->width(), 64);

    SpriteFrame* turned = frames.getSpriteFrameByName("home_drum02.png");
    ASSERT_TRUE(turned);
    EXPECT_TRUE(turned->isRotated());
    // The rectangle keeps the width and height as listed; only the flag says that the picture is
    // stored turned.
    EXPECT_EQ(turned->getRect(), Rect(20, 0, 30, 12));

    EXPECT_EQ(frames.getSpriteFrameByName("outside.png"), nullptr)
        << "a frame beyond the texture's edge is skipped";
    EXPECT_EQ(frames.getSpriteFrameByName("home_drum03.png"), nullptr);
}

TEST_F(TextureCacheTest, FrameListFindsItsOwnTextureAndSurvivesBadInput) {
    writeAtlas("Setting.pvr.ccz", 16, 16);
    write("Setting.plist", atlasPlist("Setting.pvr.ccz", frameXml("knob.png", "{{0,0},{8,8}}",
                                                                  false, "{0,0}", "{8,8}")));
    // No texture is passed, so the picture is found through the name in the list's metadata.
    EXPECT_EQ(frames.addSpriteFramesWithFile("Setting.plist"), 1);
    ASSERT_TRUE(frames.findSpriteFrame("knob.png"));

    EXPECT_EQ(frames.addSpriteFramesWithFile("NoSuch.plist"), 0);
    // The list breaks off after a key. A good texture is passed along, so the result 0 can come
    // only from the list.
    write("Broken.plist", "<plist><dict><key>frames</key>");
    EXPECT_EQ(frames.addSpriteFramesWithFile("Broken.plist", textures->addImage("Setting.pvr.ccz")),
              0);
    // One unreadable rectangle costs only its own frame. The good one ends at (16,16), exactly on
    // the edge of the 16x16 texture, and still counts as inside.
    write("Odd.plist",
          atlasPlist("Setting.pvr.ccz", frameXml("bad.png", "{{0,0}}", false, "", "") +
                                            frameXml("good.png", "{{8,8},{8,8}}", false, "", "")));
    EXPECT_EQ(frames.addSpriteFramesWithFile("Odd.plist"), 1);
    ASSERT_TRUE(frames.findSpriteFrame("good.png"));
    EXPECT_EQ(frames.findSpriteFrame("good.png")->getOriginalSize(), Size(8, 8))
        << "no source size: the frame's own size";
}
