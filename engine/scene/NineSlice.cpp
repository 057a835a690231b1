/*
 * Draws a picture stretched to the node's content size by splitting it into a three by three grid
 * and drawing each cell separately. The factories find or make a sprite frame and hand it to one
 * shared helper, which initialises the node and autoreleases it. Setting a frame also resets the
 * content size, so a custom size has to be set afterwards. The grid is worked out afresh in each
 * draw from the frame, the insets and the content size, so a change to one of them needs no
 * further call.
 */
#include "engine/scene/NineSlice.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/FrameDraw.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeDump.h"

namespace engine {

namespace {

NineSlice* createFromFrame(SpriteFrame* frame, const Rect& capInsets) {
    auto* slice = new NineSlice();
    if (!slice->initWithSpriteFrame(frame, capInsets)) {
        delete slice;
        return nullptr;
    }
    slice->autorelease();
    return slice;
}

}  // namespace

NineSlice* NineSlice::create() {
    return createNode<NineSlice>();
}

NineSlice* NineSlice::create(const std::string& fileName, const Rect& capInsets) {
    TextureCache* textures = context().textureCache;
    Texture* texture = textures ? textures->addImage(fileName) : nullptr;
    if (!texture) {
        log("NineSlice: image \"%s\" cannot be loaded", fileName.c_str());
        return nullptr;
    }
    // The temporary returned by create lives until the end of this full expression, so the raw
    // pointer stays valid while the new node takes its own reference in m_frame.
    return createFromFrame(SpriteFrame::create(texture, fileName).get(), capInsets);
}

NineSlice* NineSlice::createWithSpriteFrameName(const std::string& frameName,
                                                const Rect& capInsets) {
    SpriteFrameCache* frames = context().spriteFrameCache;
    SpriteFrame* frame = frames ? frames->findSpriteFrame(frameName) : nullptr;
    if (!frame) {
        logAssert("NineSlice::createWithSpriteFrameName()", "Invalid spriteFrameName: %s",
                  frameName.c_str());
        return nullptr;
    }
    return createFromFrame(frame, capInsets);
}

NineSlice* NineSlice::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createFromFrame(frame, capInsets);
}

bool NineSlice::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool NineSlice::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // A null frame fails the init, so the factory deletes the node and returns nullptr. On an
    // existing node, setSpriteFrame accepts null and shrinks the content size to zero.
    if (!frame) {
        logAssert("NineSlice::initWithSpriteFrame()", "frame is null");
        return false;
    }
    if (!init()) return false;
    m_capInsets = capInsets;
    setSpriteFrame(frame);
    return true;
}

void NineSlice::setSpriteFrame(SpriteFrame* frame) {
    m_frame = frame;
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void NineSlice::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    if (!m_frame) return;
    const Size original = m_frame->getOriginalSize();
    const Size& size = getContentSize();
    if (original.width <= 0 || original.height <= 0 || size.width <= 0 || size.height <= 0) return;

    Rect centre = m_capInsets;
    // If either side is empty, the whole rectangle is replaced, not just that axis. A 30 x 30
    // picture gets the centre (10, 10, 10, 10).
    if (centre.size.width <= 0 || centre.size.height <= 0) {
        centre =
            Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
    }
    // Keeps the cut lines within the picture when the insets reach past its edge.
    centre = centre.intersection(Rect({0, 0}, original));

    // Column and row edges in the picture (source) and on the node (destination).
    const float srcX[4] = {0, centre.minX(), centre.maxX(), original.width};
    const float srcY[4] = {0, centre.minY(), centre.maxY(), original.height};
    // Works on one axis at a time. With source edges 0, 10, 20, 30 and length 100, the caps stay
    // 10 wide and the result is 0, 10, 90, 100. With length 10, k is 10 / 20 = 0.5 and the result
    // is 0, 5, 5, 10, which leaves the middle cell with no width.
    auto edges = [](const float* src, float length, float* dst) {
        const float capStart = src[1];
        const float capEnd = src[3] - src[2];
        const float caps = capStart + capEnd;
        // Caps keep their size unless the content is too small for them.
        const float k = caps > length && caps > 0 ? length / caps : 1.0f;
        dst[0] = 0;
        dst[1] = capStart * k;
        dst[2] = length - capEnd * k;
        dst[3] = length;
    };
    float dstX[4], dstY[4];
    edges(srcX, size.width, dstX);
    edges(srcY, size.height, dstY);

    // Neighbouring cells read the same edge value, so they meet without a gap or overlap on the
    // node.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect source(srcX[column], srcY[row], srcX[column + 1] - srcX[column],
                              srcY[row + 1] - srcY[row]);
            const Rect destination(dstX[column], dstY[row], dstX[column + 1] - dstX[column],
                                   dstY[row + 1] - dstY[row]);
            drawFramePart(renderer, *m_frame, source, destination, nodeToWorld, color);
        }
    }
}

void NineSlice::describe(NodeFields& out) const {
    out.setText("frame", m_frame ? m_frame->getName() : std::string());
}

}  // namespace engine
