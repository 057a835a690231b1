/*
 * Checks the generated pictures against the picture table, which gives each one's name, place and
 * size. The fixture's tests load atlases and plain files through the engine's own lookup and
 * caches, then compare sizes, positions and pixels; cut and meanDifference turn frames into
 * numbers for that. The icon tests decode their files directly from the icons folder and look at
 * transparency, likeness and margins. The last tests go the other way, from names the app uses to
 * the table. The fixture's caches are shared by its tests, so a test adds the frames it needs
 * before it looks them up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "Icons.h"
#include "PictureTable.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"

using namespace assetgen;

namespace {

const std::vector<std::string> kSearchFolders = {"fonts", "sounds", "picture",
                                                 "picture/NewAnimation", "picture/ask"};

// A file that cannot be opened gives an empty string, so the content checks of the callers fail
// instead of this function.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 7 is "_on" plus a four-character extension such as ".jpg". "home_button01_on.jpg" has 20
// characters, so the comparison starts at index 13 and finds "_on". Asking for more than 7
// characters keeps the subtraction from wrapping and leaves at least one character before the
// suffix.
bool isPressedName(const std::string& name) {
    return name.size() > 7 && name.compare(name.size() - 7, 3, "_on") == 0;
}

// Cuts out the three characters of "_on": "home_button01_on.jpg" becomes "home_button01.jpg". The
// name must have passed isPressedName, since a shorter one would make the subtractions wrap.
std::string normalNameOf(const std::string& pressed) {
    return pressed.substr(0, pressed.size() - 7) + pressed.substr(pressed.size() - 4);
}

// The generated resources, reached the way the app reaches them: the resource lookup over the
// app's folders, the texture cache and the sprite-frame cache filled from all five atlases.
class GeneratedPictures : public ::testing::Test {
  protected:
    // The three services and their slots, for the whole suite.
    struct Installed {
        // The order of these members matters. The caches are given pointers to the services above
        // them, and the slots point at all three, so construction has to run from files downwards;
        // destruction runs in reverse and takes the slots away before the services.
        engine::FileUtils files;
        engine::TextureCache textures{mainThread, &files};
        engine::SpriteFrameCache frames{&textures, &files};
        engine::ScopedSlot<engine::FileUtils> filesSlot{&engine::Context::fileUtils, &files};
        engine::ScopedSlot<engine::TextureCache> texturesSlot{&engine::Context::textureCache,
                                                              &textures};
        engine::ScopedSlot<engine::SpriteFrameCache> framesSlot{&engine::Context::spriteFrameCache,
                                                                &frames};
    };

    // GoogleTest calls this once before the suite's first test, so textures and frames loaded by
    // one test are still there for the next. The files, textures and frames pointers only refer
    // into installed, which owns the objects, and may be used until TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        installed = new Installed();
        files = &installed->files;
        files->setResourceRoot(DRUMKIT_TEST_RESOURCES);
        files->setSearchPaths(kSearchFolders);
        textures = &installed->textures;
        frames = &installed->frames;
    }
    static void TearDownTestSuite() {
        delete installed;
        installed = nullptr;
    }

    // Kept outside Installed as a static, so it exists before the texture cache that is built with
    // it and is still there when that cache is deleted.
    static inline engine::MainThreadQueue mainThread;
    static inline Installed* installed = nullptr;
    static engine::FileUtils* files;
    static engine::TextureCache* textures;
    static engine::SpriteFrameCache* frames;
};

engine::FileUtils* GeneratedPictures::files = nullptr;
engine::TextureCache* GeneratedPictures::textures = nullptr;
engine::SpriteFrameCache* GeneratedPictures::frames = nullptr;

// Alpha-weighted pixels of a frame, for comparing two pictures.
struct FramePixels {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // The share of pixels that can be seen, 0 to 1. Alpha is every fourth byte from index 3, and
    // values up to 8 count as clear, so a faint haze does not pass for a drawing. With 100 pixels
    // of which 6 are above 8 the result is 0.06. A frame without pixels gives 0 instead of
    // dividing by zero.
    double coverage() const {
        size_t opaque = 0;
        for (size_t i = 3; i < rgba.size(); i += 4) opaque += rgba[i] > 8;
        return rgba.empty() ? 0 : double(opaque) / (rgba.size() / 4);
    }
};

// Copies the frame's rows out of the texture one after another, leaving the colours as stored;
// weighting by alpha is left to meanDifference. The rectangle must lie inside the texture and be
// unrotated, because nothing is clamped here.
FramePixels cut(const engine::Texture& texture, const engine::Rect& r) {
    FramePixels out;
    out.width = static_cast<int>(r.size.width);
    out.height = static_cast<int>(r.size.height);
    for (int y = 0; y < out.height; ++y) {
        // Start of the row in bytes, four to a pixel. For a frame at (10, 20) in a texture 512
        // wide, row 0 starts at (20 * 512 + 10) * 4 = 41000.
        const uint8_t* row = texture.pixels().data() +
                             (size_t(r.origin.y + y) * texture.width() + size_t(r.origin.x)) * 4;
        out.rgba.insert(out.rgba.end(), row, row + size_t(out.width) * 4);
    }
    return out;
}

// Mean difference of premultiplied colour, 0..255.
double meanDifference(const FramePixels& a, const FramePixels& b) {
    // Both pictures must have the same size, since b is read at a's indices, and a must not be
    // empty, since its size is the divisor. Multiplying by alpha makes the colour stored under a
    // clear pixel count for nothing. Opaque white against opaque black gives (3 * 255 + 0) / 4 =
    // 191.25, because the equal alphas are averaged in as well.
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(a.rgba[i + c] * a.rgba[i + 3] / 255.0 -
                            b.rgba[i + c] * b.rgba[i + 3] / 255.0);
        }
        sum += std::abs(a.rgba[i + 3] - b.rgba[i + 3]);
    }
    return sum / (a.rgba.size());
}

}  // namespace

TEST_F(GeneratedPictures, EveryAtlasFrameResolvesInsideItsTextureAtItsSize) {
    // Names are gathered per atlas first, so that the number of frames each list adds can be
    // compared with the number the table asks for.
    std::map<std::string, std::set<std::string>> expected;  // atlas -> frame names
    for (const PictureEntry& entry : pictureTable()) {
        if (isAtlas(entry.place)) expected[atlasName(entry.place)].insert(entry.name);
    }
    ASSERT_EQ(expected.size(), 5u);
    for (Place place : atlasPlaces()) {
        const std::string atlas = atlasName(place);
        SCOPED_TRACE(atlas);
        engine::Texture* texture = textures->addImage(atlas + ".pvr.ccz");
        ASSERT_TRUE(texture) << "the texture decodes through the engine's reader";
        // The cache is shared by the suite, so it is cleared before each atlas; the lookups below
        // are about this atlas's frames and not those of an earlier one.
        frames->removeSpriteFrames();
        EXPECT_EQ(frames->addSpriteFramesWithFile(atlas + ".plist", texture),
                  static_cast<int>(expected[atlas].size()))
            << "the frame list holds exactly the table's frames, all inside the texture";
        std::vector<engine::Rect> placed;
        for (const PictureEntry& entry : pictureTable()) {
            if (entry.place != place) continue;
            SCOPED_TRACE(entry.name);
            engine::SpriteFrame* frame = frames->findSpriteFrame(entry.name);
            ASSERT_TRUE(frame);
            const engine::Rect& r = frame->getRect();
            EXPECT_FALSE(frame->isRotated());
            EXPECT_EQ(r.size.width, entry.width);
            EXPECT_EQ(r.size.height, entry.height);
            EXPECT_GE(r.minX(), 0);
            EXPECT_GE(r.minY(), 0);
            EXPECT_LE(r.maxX(), texture->width());
            EXPECT_LE(r.maxY(), texture->height());
            for (const engine::Rect& other : placed) {
                // Two rectangles are apart if one ends before the other begins on either axis.
                // Touching edges are allowed: a frame ending at x = 64 and one starting at x = 64
                // share no pixel. Each frame is compared with those placed before it, which covers
                // every pair once.
                const bool apart = r.maxX() <= other.minX() || other.maxX() <= r.minX() ||
                                   r.maxY() <= other.minY() || other.maxY() <= r.minY();
                EXPECT_TRUE(apart) << "frames overlap in the texture";
            }
            placed.push_back(r);
            EXPECT_GT(cut(*texture, r).coverage(), 0.05) << "the frame is drawn, not blank";
        }
    }
}

TEST_F(GeneratedPictures, EveryPlainPictureIsFoundByBareNameAndDecodesAtItsSize) {
    for (const PictureEntry& entry : pictureTable()) {
        if (isAtlas(entry.place)) continue;
        SCOPED_TRACE(entry.name);
        const std::string path = files->fullPathForFilename(entry.name);
        ASSERT_FALSE(path.empty());
        // Comparing the folder's last name shows that the lookup stopped in the picture's own
        // folder, and not at a file of the same name in another search folder.
        EXPECT_EQ(std::filesystem::path(path).parent_path().filename(),
                  std::filesystem::path(fileFolder(entry.place)).filename());
        const std::string bytes = readFile(path);
        const std::string name = entry.name;
        // The extension decides which signature the file must start with, so a PNG saved under a
        // .jpg name fails even though it may decode. The lengths 3 and 8 are passed explicitly to
        // compare exactly those bytes.
        if (name.ends_with(".jpg")) {
            EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF", 3)) << "a real JPEG";
        } else {
            EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << "a real PNG";
        }
        const engine::ImageResult decoded = engine::decodeImageFile(path);
        ASSERT_TRUE(decoded.image) << engine::imageErrorText(decoded.error);
        EXPECT_EQ(decoded.image->width, entry.width);
        EXPECT_EQ(decoded.image->height, entry.height);
    }
}

TEST_F(GeneratedPictures, PressedPicturesLookVisiblyDifferentFromTheirNormalOnes) {
    // The key joins place and name, so a pressed picture is paired with the normal one from the
    // same place even if another place uses the same name. The map holds pointers into the table,
    // which therefore has to outlive it.
    std::map<std::string, const PictureEntry*> byPlaceAndName;
    for (const PictureEntry& entry : pictureTable()) {
        byPlaceAndName[std::to_string(int(entry.place)) + entry.name] = &entry;
    }
    // Gets a picture's pixels by the route the app would use: plain files are decoded, atlas
    // pictures are cut from their texture. The atlas's frames are added on every call because the
    // shared cache may hold those of a different atlas at that moment.
    auto pixelsOf = [&](const PictureEntry& entry) {
        if (!isAtlas(entry.place)) {
            const engine::ImageResult d =
                engine::decodeImageFile(files->fullPathForFilename(entry.name));
            return FramePixels{d.image->width, d.image->height, d.image->rgba};
        }
        engine::Texture* texture =
            textures->addImage(std::string(atlasName(entry.place)) + ".pvr.ccz");
        frames->addSpriteFramesWithFile(std::string(atlasName(entry.place)) + ".plist", texture);
        return cut(*texture, frames->findSpriteFrame(entry.name)->getRect());
    };
    int pairs = 0;
    for (const PictureEntry& entry : pictureTable()) {
        if (!isPressedName(entry.name)) continue;
        SCOPED_TRACE(entry.name);
        // Progress pictures ("..._bg2_on.png") are "_on" names without a normal twin; the
        // two-state buttons are listed in PictureTable.HoldsEveryPictureTheScreensName.
        auto normal =
            byPlaceAndName.find(std::to_string(int(entry.place)) + normalNameOf(entry.name));
        if (normal == byPlaceAndName.end()) continue;
        EXPECT_EQ(normal->second->width, entry.width);
        EXPECT_EQ(normal->second->height, entry.height);
        const double difference = meanDifference(pixelsOf(entry), pixelsOf(*normal->second));
        // The scale is 0 to 255, so a pressed picture has to differ by more than about 1.6 % on
        // average over its whole area, clear pixels included.
        EXPECT_GT(difference, 4.0) << "pressed looks like normal";
        ++pairs;
    }
    // Names without a twin are skipped above, so this lower bound keeps the test from passing when
    // hardly anything was compared.
    EXPECT_GE(pairs, 20);
}

// The menu bar's keys and name strip on every screen shape the program supports (4:3 to 2:1,
// design widths 960 to 1440 at 720 high): keys stand at fixed fractions of the width, so the
// art must leave a gap between neighbours at 4:3 and clear the strip, which starts at x = 100.
// Being JPEGs, keys and strip fill their corners with the bar behind them, not black.
TEST_F(GeneratedPictures, MenuBarArtFitsEveryScreenShapeAndBlendsIntoTheBar) {
    // Keyed by name alone: if a name stands in several places, the last entry counts. A missing
    // name makes at() below throw, which fails the test.
    std::map<std::string, const PictureEntry*> entries;
    for (const PictureEntry& entry : pictureTable()) entries[entry.name] = &entry;
    const PictureEntry& bar = *entries.at("home_tab_bg.jpg");
    const PictureEntry& strip = *entries.at("home_tab_bg_name.jpg");
    // The fractions are pixel centres over a width of 1280: 55, 895, 1005, 1115 and 1225. The keys
    // must stay in order from left to right, because each is checked against the right edge of the
    // one before it.
    const struct {
        const char* key;
        double fraction;  // where the app centres it
    } keys[] = {{"home_button01.jpg", 0.04296875},
                {"home_button03.jpg", 0.69921875},
                {"home_button04.jpg", 0.78515625},
                {"home_button05.jpg", 0.87109375},
                {"home_button08.jpg", 0.95703125}};
    for (double width : {960.0, 1280.0, 1440.0}) {
        SCOPED_TRACE("design width " + std::to_string(width));
        double previousRight = 0;
        for (size_t k = 0; k < std::size(keys); ++k) {
            const PictureEntry& key = *entries.at(keys[k].key);
            const double left = keys[k].fraction * width - key.width / 2.0;
            const double right = left + key.width;
            EXPECT_LE(key.height, bar.height) << keys[k].key;
            // The first key is limited from both sides by different widths. At 960 its centre is
            // 41.25, so half of it must fit into 41.25; at 1440 the centre is 61.875, which leaves
            // 38.125 up to the strip. The key can thus be at most 76.25 wide.
            if (k == 0) {
                EXPECT_GE(left, 0.0);
                EXPECT_LE(right, 100.0) << "clear of the strip";
            } else {
                // The second key's neighbour is the strip, which ends at 100 + strip.width; later
                // keys follow another key. Both need a gap of 4. The right-hand keys stand 110 /
                // 1280 of the width apart, which at 960 is 82.5, so two neighbours of equal width
                // can be at most 78.5 wide.
                EXPECT_GE(left, k == 1 ? 100.0 + strip.width + 4 : previousRight + 4)
                    << keys[k].key;
            }
            EXPECT_LE(right, width) << keys[k].key;
            previousRight = right;
        }
    }

    engine::Texture* texture = textures->addImage("MainLayer.pvr.ccz");
    ASSERT_TRUE(texture);
    frames->addSpriteFramesWithFile("MainLayer.plist", texture);
    auto pixelsOf = [&](const char* name) {
        return cut(*texture, frames->findSpriteFrame(name)->getRect());
    };
    const FramePixels barPixels = pixelsOf("home_tab_bg.jpg");
    // Brightness with the Rec. 709 weights, which add up to 1, so the result stays within 0 to 255
    // like the channels. Alpha is left out.
    auto luminance = [](const FramePixels& p, int x, int y) {
        const uint8_t* px = &p.rgba[(size_t(y) * p.width + x) * 4];
        return 0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2];
    };
    for (const char* name : {"home_button03.jpg", "home_button03_on.jpg", "home_tab_bg_name.jpg"}) {
        SCOPED_TRACE(name);
        const FramePixels art = pixelsOf(name);
        // The art is taken as centred vertically on the bar, so its row y lies over bar row top +
        // y. With a bar 110 high and art 100 high, top is 5, and the art's rows 0 and 99 are
        // compared with bar rows 5 and 104.
        const int top = (bar.height - art.height) / 2;
        for (int y : {0, art.height - 1}) {
            // The bar's mean across its width at that row (it carries a fine grain).
            double barRow = 0;
            for (int x = 0; x < barPixels.width; ++x) barRow += luminance(barPixels, x, top + y);
            barRow /= barPixels.width;
            // A tolerance of 10 leaves room for the grain and for JPEG losses, while a corner
            // filled with black would miss the bar's mean unless the bar itself were nearly black.
            EXPECT_NEAR(luminance(art, 0, y), barRow, 10.0) << "left corner, row " << y;
            EXPECT_NEAR(luminance(art, art.width - 1, y), barRow, 10.0)
                << "right corner, row " << y;
        }
    }
}

// The program's icons: every size decodes at its size as the same picture (the 48 px one matches
// the 256 px one scaled down), on a rounded tile with clear corners; the scalable one is SVG
// with the same 256 x 256 view.
TEST(Icons, ShowOnePictureAtEverySize) {
    const std::string folder = std::string(DRUMKIT_TEST_RESOURCES) + "/icons/";
    // Keeps the decoded icons after the loop, because the comparison at the end needs two sizes at
    // once.
    std::map<int, engine::ImageResult> decoded;
    for (int size : iconSizes()) {
        SCOPED_TRACE(size);
        engine::ImageResult icon = engine::decodeImageFile(folder + iconFileName(size));
        ASSERT_TRUE(icon.image) << engine::imageErrorText(icon.error);
        EXPECT_EQ(icon.image->width, size);
        EXPECT_EQ(icon.image->height, size);
        const auto alphaAt = [&](int x, int y) {
            return icon.image->rgba[(size_t(y) * size + x) * 4 + 3];
        };
        // Opposite corners must be fully clear and the centre fully opaque, which a picture
        // filling its whole square, or an empty one, would not meet.
        EXPECT_EQ(alphaAt(0, 0), 0);
        EXPECT_EQ(alphaAt(size - 1, size - 1), 0);
        EXPECT_EQ(alphaAt(size / 2, size / 2), 255);
        // Moving empties icon, and alphaAt refers to it, so this has to be the last step of the
        // round.
        decoded.emplace(size, std::move(icon));
    }
    ASSERT_TRUE(decoded.count(48) && decoded.count(256));
    const engine::Image& small = *decoded.at(48).image;
    const engine::Image& large = *decoded.at(256).image;
    double difference = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // The large icon's pixels whose centres fall inside this small pixel, averaged.
            double sum[4] = {0, 0, 0, 0};
            int count = 0;
            // Multiplying before dividing spreads the 256 rows over 48 without gaps or overlaps: y
            // = 0 takes rows 0 to 4, y = 1 rows 5 to 9 and y = 2 rows 10 to 15. Each small pixel
            // thus averages blocks of 5 or 6 rows, and the same goes for columns.
            for (int ly = y * 256 / 48; ly < (y + 1) * 256 / 48; ++ly) {
                for (int lx = x * 256 / 48; lx < (x + 1) * 256 / 48; ++lx) {
                    const uint8_t* p = &large.rgba[(size_t(ly) * 256 + lx) * 4];
                    // Colours are weighted by alpha before they are averaged, so clear pixels at
                    // the tile's rounded corners do not tint the result. The small icon's pixel is
                    // weighted the same way below.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3] / 255.0;
                    sum[3] += p[3];
                    ++count;
                }
            }
            const uint8_t* q = &small.rgba[(size_t(y) * 48 + x) * 4];
            for (int c = 0; c < 3; ++c)
                difference += std::abs(sum[c] / count - q[c] * q[3] / 255.0);
            difference += std::abs(sum[3] / count - q[3]);
        }
    }
    EXPECT_LT(difference / (48 * 48 * 4), 10.0) << "mean difference, 0..255";

    const std::string svg = readFile(folder + scalableIconFileName());
    // rfind with a start of 0 can only match at the very beginning, so this tests that the text
    // starts with the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

// The home-screen icons a launcher crops to its own shape (a circle, a squircle, a square): opaque
// to every edge in the tile's colour, and the picture wholly inside the centred circle of 40 %
// of the size that every such shape keeps, yet filling most of it.
TEST(Icons, MaskableOnesKeepThePictureInTheSafeCircle) {
    const std::string folder = std::string(DRUMKIT_TEST_RESOURCES) + "/icons/";
    for (int size : maskableIconSizes()) {
        SCOPED_TRACE(size);
        engine::ImageResult icon = engine::decodeImageFile(folder + maskableIconFileName(size));
        ASSERT_TRUE(icon.image) << engine::imageErrorText(icon.error);
        const engine::Image& img = *icon.image;
        ASSERT_EQ(img.width, size);
        ASSERT_EQ(img.height, size);
        // The top left pixel stands for the tile's colour; whatever differs from it clearly is
        // taken to be part of the picture.
        const uint8_t* corner = &img.rgba[0];
        int transparent = 0;
        double farthest = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const uint8_t* p = &img.rgba[(size_t(y) * size + x) * 4];
                if (p[3] != 255) ++transparent;
                const int away = std::abs(p[0] - corner[0]) + std::abs(p[1] - corner[1]) +
                                 std::abs(p[2] - corner[2]);
                // The three channel differences are added up, so 8 + 8 + 8 = 24 still counts as
                // tile and 25 as picture. This lets small variations of the tile's shade pass.
                if (away > 24) {
                    // The distance is measured from the pixel's centre, hence the 0.5, to the
                    // middle of the icon.
                    farthest =
                        std::max(farthest, std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0));
                }
            }
        }
        EXPECT_EQ(transparent, 0);
        // At a size of 100 the farthest picture pixel must lie between 30 and 40 from the middle.
        // An icon with no picture at all leaves farthest at 0 and fails the lower limit.
        EXPECT_LE(farthest, 0.4 * size) << "picture reaches past the safe circle";
        EXPECT_GE(farthest, 0.3 * size) << "picture shrunk far inside the safe circle";
    }
}

// Every picture the app's screens name, pressed variants included. The app's own sources are
// checked against the table as well (next test); this list also covers screens not yet built.
TEST(PictureTable, HoldsEveryPictureTheScreensName) {
    const std::vector<std::string> named = {"start_up_icon.jpg",
                                            "home_bg.jpg",
                                            "icon_shop_bg.png",
                                            "ad_logo.png",
                                            "pad_glow.png",
                                            "home_drum01.png",
                                            "home_drum02.png",
                                            "home_drum03.png",
                                            "home_drum04.png",
                                            "home_drum05.png",
                                            "home_drum06.png",
                                            "home_cymbals01.png",
                                            "home_cymbals02.png",
                                            "home_cymbals03.png",
                                            "home_cymbals04.png",
                                            "home_tab_bg.jpg",
                                            "home_tab_bg_name.jpg",
                                            "home_music_progress.png",
                                            "home_prompt_bg.png",
                                            "home_button06.jpg",
                                            "home_recording_list02_bg.png",
                                            "home_recording_list01_litle_bg.png",
                                            "home_recording_list03_bg.png",
                                            "home_music_list02_bg2.png",
                                            "home_music_list01_litle_bg.png",
                                            "volume_set_bg.png",
                                            "volume_set_bg_on.png",
                                            "volume_set_button.png",
                                            "volume_set_button_on.png",
                                            "home_set_list2_set_bg.png",
                                            "home_set_list1_litle_bg.png",
                                            "home_set_list3_name_bg.png",
                                            "home_set_list2_set_eq_top_bg.png",
                                            "home_set_list2_set_line.png",
                                            "home_set_list3_name_line.png",
                                            "home_set_list2_set_eq_bg.png",
                                            "home_set_list2_set_eq_bg2_on.png",
                                            "home_set_list2_set_eq_button01.png",
                                            "home_set_list2_set_eq_button01_on.png",
                                            "dialog_bg.png"};
    // Only the normal names are listed; the loop below derives each pressed name and requires
    // both.
    const std::vector<std::string> twoState = {"home_button01.jpg",
                                               "home_button02.jpg",
                                               "home_button03.jpg",
                                               "home_button04.jpg",
                                               "home_button05.jpg",
                                               "home_button07.jpg",
                                               "home_button08.jpg",
                                               "home_music_button06.png",
                                               "home_music_button07.png",
                                               "home_music_button08.png",
                                               "home_recording_button09.png",
                                               "home_recording_button10.png",
                                               "home_recording_list02_line.png",
                                               "home_music_list02_line.png",
                                               "dialog_button01.png",
                                               "dialog_button02.png"};
    // A set of names without their places: a picture found here may be in any atlas or folder,
    // which is why the settings panel's buttons get a check of their own at the end.
    std::set<std::string> table;
    for (const PictureEntry& entry : pictureTable()) table.insert(entry.name);
    for (const std::string& name : named) EXPECT_TRUE(table.count(name)) << name;
    for (const std::string& name : twoState) {
        EXPECT_TRUE(table.count(name)) << name;
        // Puts "_on" in front of the four-character extension: "dialog_button01.png" becomes
        // "dialog_button01_on.png".
        const std::string pressed =
            name.substr(0, name.size() - 4) + "_on" + name.substr(name.size() - 4);
        EXPECT_TRUE(table.count(pressed)) << pressed;
    }
    // The settings panel loads only its own atlas, so its buttons must be in it.
    std::set<std::string> settings;
    for (const PictureEntry& entry : pictureTable()) {
        if (entry.place == Place::SettingLayer) settings.insert(entry.name);
    }
    for (const char* name : {"home_music_button06.png", "home_music_button06_on.png",
                             "home_music_button07.png", "home_music_button07_on.png"}) {
        EXPECT_TRUE(settings.count(name)) << name;
    }
}

TEST(PictureTable, HoldsEveryPictureNameInTheAppsSources) {
    std::set<std::string> table;
    for (const PictureEntry& entry : pictureTable()) table.insert(entry.name);
    // Matches a whole string literal made of letters, digits and underscores and ending in .png or
    // .jpg; group 1 is the name without its quotes. A literal with a folder in it, or a name put
    // together at run time, does not match and is not checked.
    const std::regex literal("\"([A-Za-z0-9_]+\\.(png|jpg))\"");
    int found = 0;
    const std::filesystem::path classes = std::filesystem::path(DRUMKIT_SOURCE_DIR) / "Classes";
    if (!std::filesystem::exists(classes)) GTEST_SKIP() << "no app sources";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(classes)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string source = readFile(entry.path().string());
        // The iterator and its matches point into source, so source has to stay alive and
        // unchanged for the whole loop. A default-made iterator marks the end.
        for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
            EXPECT_TRUE(table.count((*it)[1].str()))
                << (*it)[1].str() << " in " << entry.path().filename().string();
            ++found;
        }
    }
    // The count goes into the test report for information; repeated uses of one name are counted
    // each time.
    RecordProperty("names", found);
}
