#include <gtest/gtest.h>

#include "KeptPictureScenes.h"
#include "engine/render/DrawListDamage.h"
#include "engine/render/StillLayers.h"
#include "engine/runtime/backends/OffscreenRenderer.h"

using namespace engine;
using namespace keptpicture;

namespace {

Image render(const DrawList& list) {
    OffscreenRenderer renderer(kWidth, kHeight);
    renderer.renderList(list);
    return *renderer.pixels();
}

bool inside(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects) {
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    }
    return false;
}

}  // namespace

// Every pixel a whole redraw would change lies in the areas found, and the areas stay near
// what changed (a pad's bounce does not redraw the kit).
TEST(ChangedAreas, HoldEveryChangedPixelAndLittleMore) {
    for (const Edit& edit : edits()) {
        const Scene before = baseScene();
        Scene after = before;
        edit.apply(after);
        const DrawList a = before.record();
        const DrawList b = after.record();
        const std::vector<PixelRect> areas =
            changedAreas(drawnTriangles(a), drawnTriangles(b), kWidth, kHeight);
        const Image ia = render(a), ib = render(b);
        int changed = 0, missed = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t at = (static_cast<size_t>(y) * kWidth + x) * 4;
                if (std::equal(&ia.rgba[at], &ia.rgba[at + 4], &ib.rgba[at])) continue;
                ++changed;
                if (!inside(areas, x, y)) ++missed;
            }
        }
        EXPECT_EQ(missed, 0) << edit.name << ": " << changed << " pixels changed";
        EXPECT_LE(areaOf(areas), edit.maxChangedPixels) << edit.name;
        if (edit.maxChangedPixels > 0) {
            EXPECT_GT(changed, 0) << edit.name << " changes nothing";
        }
        for (size_t i = 0; i < areas.size(); ++i) {
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const PixelRect& p = areas[i];
                const PixelRect& q = areas[j];
                EXPECT_TRUE(p.x1 <= q.x0 || q.x1 <= p.x0 || p.y1 <= q.y0 || q.y1 <= p.y0)
                    << edit.name << ": areas overlap";
            }
        }
    }
}

// A corner that is not a number could be anywhere: the whole clip counts as changed.
TEST(ChangedAreas, ANotANumberCornerTakesItsWholeClip) {
    Scene before = baseScene();
    Scene after = before;
    after.items[3].x = std::nanf("");
    const std::vector<PixelRect> areas = changedAreas(
        drawnTriangles(before.record()), drawnTriangles(after.record()), kWidth, kHeight);
    EXPECT_EQ(areaOf(areas), kWidth * kHeight);
}

// The still layers: nothing on the first frame; then what did not change; shrunk at once when
// one of them changes; grown only once the longer run has held for kGrowFrames frames.
TEST(StillLayers, KeepWhatStaysShrinkAtOnceAndGrowSlowly) {
    Scene scene = baseScene();
    auto frame = [&] { return drawnTriangles(scene.record()); };
    StillLayers still;
    EXPECT_FALSE(still.update(frame()));
    EXPECT_EQ(still.count(), 0u);

    scene.items[3].y += 1;  // the middle pad (triangles 4 and 5 of 2 per picture)
    EXPECT_TRUE(still.update(frame()));
    EXPECT_EQ(still.count(), 6u) << "background, rug, left pad";
    scene.items[3].y += 1;
    EXPECT_FALSE(still.update(frame())) << "what is kept did not change";

    scene.items[1].x += 1;  // the rug
    EXPECT_TRUE(still.update(frame()));
    EXPECT_EQ(still.count(), 2u) << "only the background stays";

    // From now on only the glow changes: after kGrowFrames frames the rug and the pads are
    // kept again.
    int grownAfter = 0;
    for (int i = 1; i <= StillLayers::kGrowFrames + 1 && !grownAfter; ++i) {
        scene.items[5].alpha = static_cast<uint8_t>(100 + i % 50);
        if (still.update(frame())) grownAfter = i;
    }
    EXPECT_EQ(grownAfter, StillLayers::kGrowFrames);
    EXPECT_EQ(still.count(), 10u);

    still.forget();
    scene.items[5].alpha = 7;
    EXPECT_TRUE(still.update(frame())) << "a lost picture is drawn again";
    EXPECT_EQ(still.count(), 10u);
}
