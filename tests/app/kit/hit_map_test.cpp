// Where each pad plays, mapped against what the pictures show: on a grid over the whole surface,
// at three window shapes, a point inside a drawn drum or cymbal plays the pad drawn on top
// there, and a point on no drawn pad, on the menu bar or on the logo board plays nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrumSprite.h"
#include "KitFixture.h"
#include "engine/render/Texture.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

// The disc a pad's picture shows, measured from its pixels: around the picture's centre, the
// median over many directions of where the picture stops being opaque. Lugs, legs and the
// snare's lever stick out in a few directions only, so they do not move the median; the soft
// shadow under the pad is never opaque enough to count.
float drawnRadius(const DrumSprite& pad) {
    const engine::Texture* texture = pad.getTexture();
    const engine::Rect rect = pad.getTextureRect();
    EXPECT_FALSE(pad.isTextureRectRotated());
    const auto alphaAt = [&](float x, float y) {  // picture points, y up
        const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
        if (px < 0 || py < 0 || px >= rect.size.width || py >= rect.size.height) return 0;
        const int tx = static_cast<int>(rect.origin.x) + px;
        const int ty = static_cast<int>(rect.origin.y + rect.size.height) - 1 - py;
        return static_cast<int>(texture->pixels()[(size_t(ty) * texture->width() + tx) * 4 + 3]);
    };
    const float cx = rect.size.width / 2, cy = rect.size.height / 2;
    std::vector<float> edges;
    for (int i = 0; i < 720; ++i) {
        const double a = i * 2 * M_PI / 720;
        float d = 20;
        while (alphaAt(cx + d * float(std::cos(a)), cy + d * float(std::sin(a))) >= 200) d += 0.5f;
        edges.push_back(d);
    }
    std::nth_element(edges.begin(), edges.begin() + 360, edges.end());
    return edges[360];
}

struct DrawnPad {
    DrumSprite* pad;
    int drawOrder;  // higher: drawn later, on top
    float radius;
};

// Every pad as drawn, and the menu bar and logo board that are drawn over them.
struct Surface {
    std::vector<DrawnPad> pads;
    std::vector<engine::Rect> covers;
};

Surface drawnSurface(GameLayer& layer) {
    Surface surface;
    int order = 0;
    for (const auto& child : layer.getChildren()) {
        ++order;
        if (auto* pad = dynamic_cast<DrumSprite*>(child.get())) {
            surface.pads.push_back({pad, order, drawnRadius(*pad)});
        } else if (child->getLocalZOrder() == GameLayerTag::kMenuBarZ ||
                   child->getLocalZOrder() == GameLayerTag::kBannerZ) {
            surface.covers.push_back(child->getBoundingBox());
        }
    }
    return surface;
}

// Where no pad is in doubt, the pad a point must play (-1: none); -2 within `band` of a
// drawn edge, where antialiasing and the hi-hat's two offset hats leave it open.
int expectedPad(const Surface& surface, Vec2 point, float band) {
    for (const engine::Rect& cover : surface.covers) {
        if (cover.containsPoint(point)) return -1;
    }
    int best = -1, bestOrder = -1;
    for (const DrawnPad& drawn : surface.pads) {
        const Vec2 local = drawn.pad->convertToNodeSpace(point);
        const engine::Size size = drawn.pad->getContentSize();
        const float d = std::hypot(local.x - size.width / 2, local.y - size.height / 2);
        if (std::abs(d - drawn.radius) < band) return -2;
        if (d < drawn.radius && drawn.drawOrder > bestOrder) {
            best = drawn.pad->getTag();
            bestOrder = drawn.drawOrder;
        }
    }
    return best;
}

}  // namespace

TEST(HitMap, EveryPointPlaysThePadDrawnThereAtEveryShape) {
    const struct { int width, height; } shapes[] = {{1280, 720}, {1024, 768}, {2160, 1080}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        KitFixture kit(shape.width, shape.height);
        ASSERT_TRUE(kit.runToGameScene());
        kit.advance(1.5);
        GameLayer* layer = kit.playSurface();
        ASSERT_NE(layer, nullptr);
        const Surface surface = drawnSurface(*layer);
        ASSERT_EQ(surface.pads.size(), 10u);
        ASSERT_EQ(surface.covers.size(), 2u);
        for (const DrawnPad& drawn : surface.pads)
            EXPECT_GT(drawn.radius, 90) << drawn.pad->getTag();

        const engine::Size visible = kit.director().getVisibleSize();
        std::vector<int> checkedOn(11, 0);  // per pad, and [10] for no pad
        int wrong = 0;
        for (float y = 1.5f; y < visible.height; y += 4) {
            for (float x = 1.5f; x < visible.width; x += 4) {
                const int expected = expectedPad(surface, {x, y}, 4);
                if (expected == -2) continue;
                const DrumSprite* hit = layer->touchOnSprite({x, y});
                const int got = hit ? hit->getTag() : -1;
                ++checkedOn[expected >= 0 ? expected : 10];
                if (got != expected && ++wrong <= 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ") plays " << got
                                  << ", drawn: " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
        // Every pad shows a good part of itself somewhere, and so does the space between.
        for (int pad = 0; pad <= 10; ++pad) EXPECT_GT(checkedOn[pad], 200) << pad;
    }
}

// The places a user found playing the wrong pad, touched as a finger touches them.
TEST(HitMap, TheDrawnHeadPlaysItsOwnPadWhereTheBoxesPlayedANeighbour) {
    const struct {
        int width, height;
        Vec2 point;
        const char* sound;  // nullptr: nothing
        const char* what;
    } cases[] = {
        {1280, 720, {1020, 130}, "snare.ogg", "the snare's lower right, inside the ride's box"},
        {1280, 720, {905, 340}, "floor.ogg", "the floor tom's right side"},
        {1280, 720, {1000, 630}, "crash1.ogg", "the top of the 18-inch crash"},
        {1280, 720, {300, 55}, nullptr, "the song-name display"},
        {1280, 720, {370, 50}, nullptr, "the empty menu bar over tom 1"},
        {1280, 720, {640, 690}, nullptr, "the logo board over tom 3"},
        {1280, 720, {1265, 600}, nullptr, "beside every pad"},
        {1024, 768, {533, 201}, "kick.ogg", "the bass drum's port hole, 4:3"},
    };
    for (const auto& c : cases) {
        KitFixture kit(c.width, c.height);
        ASSERT_TRUE(kit.runToGameScene());
        kit.advance(1.5);
        kit.audio().takeStartLog();
        kit.touch(TouchPhase::Began, 1, c.point);
        kit.advanceFrame();
        kit.touch(TouchPhase::Ended, 1, c.point);
        std::vector<std::string> sounds;
        for (const engine::StartedVoice& voice : kit.audio().takeStartLog())
            sounds.push_back(voice.sound);
        EXPECT_EQ(sounds, c.sound ? std::vector<std::string>{c.sound} : std::vector<std::string>{})
            << c.what;
    }
}
