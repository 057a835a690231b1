/*
 * Shows one sprite frame, whatever the source of the picture. File and texture sources are wrapped
 * in a new SpriteFrame and names are looked up in the cache; the init functions then meet in
 * initWithSpriteFrame(), which calls init() and setSpriteFrame(). The held frame supplies the
 * texture, region, name and untrimmed size that the getters, draw() and describe() use. Without a
 * frame, draw() does nothing.
 */
#include "engine/scene/Sprite.h"

#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/FrameDraw.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/NodeDump.h"

namespace engine {

Sprite* Sprite::create() {
    return createNode<Sprite>();
}

Sprite* Sprite::create(const std::string& fileName) {
    auto* sprite = new Sprite();
    // The init function runs before autorelease(), so a failed sprite can be deleted directly. The
    // other factories that take a source follow the same order.
    if (!sprite->initWithFile(fileName)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* sprite = new Sprite();
    if (!sprite->initWithSpriteFrameName(frameName)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* sprite = new Sprite();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& fileName) {
    TextureCache* textures = context().textureCache;
    // A context without a texture cache ends in the same logged failure as an image that does not
    // load.
    Texture* texture = textures ? textures->addImage(fileName) : nullptr;
    if (!texture) {
        log("Sprite: image \"%s\" cannot be loaded", fileName.c_str());
        return false;
    }
    // The dump names the picture as the app asked for it, not by its full path.
    return initWithSpriteFrame(SpriteFrame::create(texture, fileName).get());
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrameCache* frames = context().spriteFrameCache;
    SpriteFrame* frame = frames ? frames->findSpriteFrame(frameName) : nullptr;
    if (!frame) {
        logAssert("Sprite::initWithSpriteFrameName()", "Invalid spriteFrameName: %s",
                  frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        logAssert("Sprite::initWithSpriteFrame()", "frame is null");
        return false;
    }
    // init() comes first because it is virtual: a subclass's setup runs before the frame sets the
    // content size, so the frame's size is the one that remains.
    if (!init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture) {
    if (!texture) {
        logAssert("Sprite::initWithTexture()", "texture is null");
        return false;
    }
    // The temporary that owns the new frame lives until the end of this statement, long enough for
    // m_frame to take it over.
    return initWithSpriteFrame(SpriteFrame::create(texture).get());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Refusing null leaves the old picture and size in place.
    if (!frame) {
        logAssert("Sprite::setSpriteFrame()", "frame is null");
        return;
    }
    m_frame = frame;
    // Replaces any content size set earlier; to stretch the picture, set the size after the frame.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrameCache* frames = context().spriteFrameCache;
    SpriteFrame* frame = frames ? frames->findSpriteFrame(frameName) : nullptr;
    if (!frame) {
        logAssert("Sprite::setSpriteFrame()", "Invalid spriteFrameName: %s", frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

Rect Sprite::getTextureRect() const {
    return m_frame ? m_frame->getRect() : Rect();
}

bool Sprite::isTextureRectRotated() const {
    return m_frame && m_frame->isRotated();
}

void Sprite::setTextureRect(const Rect& rectPixels, bool rotated, const Size& untrimmedSize) {
    if (!m_frame) {
        logAssert("Sprite::setTextureRect()", "the sprite has no picture to crop");
        return;
    }
    // Builds a new frame instead of altering the current one, which the cache or other sprites may
    // share. The name is carried over, so the dump still tells which picture was cropped. The
    // offset is 0, so nothing shifts the region within its box.
    m_frame = SpriteFrame::create(m_frame->getTexture(), rectPixels, rotated, {0, 0}, untrimmedSize,
                                  m_frame->getName());
    setContentSize(untrimmedSize);
}

void Sprite::setTextureRect(const Rect& rectPixels) {
    // A region of 40 by 20 gives a content size of 40 by 20, and the rotation flag is taken from
    // the frame being replaced.
    setTextureRect(rectPixels, isTextureRectRotated(), rectPixels.size);
}

Texture* Sprite::getTexture() const {
    return m_frame ? m_frame->getTexture() : nullptr;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, Color4B color) {
    if (!m_frame) return;
    const Size original = m_frame->getOriginalSize();
    const Size& size = getContentSize();
    // A flip mirrors the content box about its centre before the node's own transform.
    AffineTransform transform = nodeToWorld;
    if (m_flippedX || m_flippedY) {
        AffineTransform flip;
        // Negating x alone would move the picture to the left of the box, so the width is added
        // back: in a box 100 wide, x 30 goes to 70 and x 0 to 100. The same holds for y with the
        // height.
        if (m_flippedX) flip.a = -1, flip.tx = size.width;
        if (m_flippedY) flip.d = -1, flip.ty = size.height;
        transform = flip.then(nodeToWorld);
    }
    // The source is the whole untrimmed picture and the target the whole content box, so a content
    // size that differs from the frame's stretches the picture.
    drawFramePart(renderer, *m_frame, Rect({0, 0}, original), Rect({0, 0}, size), transform, color);
}

void Sprite::describe(NodeFields& out) const {
    // The key is written even when there is no picture.
    out.setText("frame", m_frame ? m_frame->getName() : std::string());
}

}  // namespace engine
