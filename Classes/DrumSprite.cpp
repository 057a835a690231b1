/*
 * Turns a hit on a pad into sound and movement. A touch goes through play, which drops it while
 * the pad is held, to strike, which picks a voice from the kit sound table, starts it and then
 * bounces the picture and lights the head. The node tag has to be set before the first hit or hit
 * test, because the voice, the glow's place and the head's circle are all looked up by it.
 */
#include "DrumSprite.h"

#include "DrumKitTables.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"

DrumSprite* DrumSprite::createWithSpriteFrameName(const std::string& frameName, int padIndex) {
    engine::SpriteFrameCache* frames = engine::context().spriteFrameCache;
    engine::SpriteFrame* frame = frames ? frames->findSpriteFrame(frameName) : nullptr;
    if (!frame) {
        engine::logAssert("Classes/DrumSprite", "Invalid spriteFrameName: %s", frameName.c_str());
        return nullptr;
    }
    // The index only picks the sound file here; the caller still has to set it as the tag.
    auto* pad = new DrumSprite();
    pad->soundFile = padSoundFile[padTableIndex(padIndex)].c_str();
    if (!pad->initWithSpriteFrame(frame)) {
        delete pad;
        return nullptr;
    }
    pad->autorelease();
    return pad;
}

DrumSprite::DrumSprite() = default;

DrumSprite::~DrumSprite() = default;

bool DrumSprite::init() {
    return engine::Sprite::init();
}

int64_t DrumSprite::play(float volume) {
    if (selected) return engine::AudioEngine::kNotPlayed;
    return strike(volume);
}

int64_t DrumSprite::strike(float volume, bool bounce, std::optional<int64_t> sampleTime,
                           uint32_t group, const PadStroke& stroke) {
    // Stays negative without a sound engine, yet the pad still bounces.
    int64_t started = -1;
    if (engine::AudioEngine* audio = engine::context().audio) {
        // The pad's volume travels as the player-wide effect volume set just before the hit.
        audio->setEffectsVolume(volume);
        // The stroke's layer, its takes in turn, counted per pad, so a replay or a capture
        // plays the same.
        KitVoice voice = kitSoundTable().voiceFor(getTag(), stroke, hitCount++);
        // With no file for this stroke the pad's own sound plays, still with the voice's gain and
        // choke settings.
        if (voice.file.empty()) voice.file = soundFile;
        engine::AudioEngine::EffectOptions options;
        options.gain = voice.gain;
        options.chokeGroup = voice.chokeGroup;
        options.chokes = voice.chokes;
        // Only a timed hit carries the cancel group; a live one ignores `group`.
        if (sampleTime) {
            options.group = group;
            started = audio->playEffectAt(voice.file, *sampleTime, options);
        } else {
            started = audio->playEffect(voice.file, options);
        }
    }
    if (bounce) bounceOnly();
    return started;
}

void DrumSprite::bounceOnly() {
    // Only the last hit's bounce stops: a pad hit while it flies in goes on flying.
    if (bounceAction) stopAction(bounceAction.get());
    // Both scales are absolute, so a bounce cut short at 1.05 still ends at 1.0 and hits do not
    // add up.
    bounceAction = runAction(engine::Sequence::create(
        {engine::ScaleTo::create(0.1f, 1.08f), engine::ScaleTo::create(0.03f, 1.0f)}));
    flash();
}

void DrumSprite::flash() {
    constexpr float kGlowSeconds = 0.15f;
    if (!glow) {
        glow = engine::Sprite::create("pad_glow.png");
        if (!glow) return;
        const PadHead& head = padHead[padTableIndex(getTag())];
        const engine::Size size = getContentSize();
        glow->setPosition(size.width / 2 + head.offset.x, size.height / 2 + head.offset.y);
        // Fits the glow's width to the head's diameter: radius 142 and a picture 100 points wide
        // give scale 2.84.
        glow->setScale(2 * head.radius / glow->getContentSize().width);
        addChild(glow, 1);
    }
    // Without this, a second hit within 0.15 s would leave the older fade running, and its
    // callback would hide the new glow early.
    glow->stopAllActions();
    glow->setVisible(true);
    glow->setOpacity(255);
    engine::Sprite* lit = glow;
    glow->runAction(
        engine::Sequence::create({engine::FadeTo::create(kGlowSeconds, 0),
                                  engine::CallFunc::create([lit] { lit->setVisible(false); })}));
}

// Works in the pad's own space, so the bounce's scale needs no correction, and compares squares to
// spare a root. The rim counts as inside: for pad 0 (radius 142) a point 100 right and 100 up
// gives 20000 against 20164, a hit.
bool DrumSprite::headContains(engine::Vec2 worldPoint) const {
    const PadHead& head = padHead[padTableIndex(getTag())];
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2 + head.offset.x, size.height / 2 + head.offset.y);
    const engine::Vec2 local = convertToNodeSpace(worldPoint);
    const float dx = local.x - centre.x, dy = local.y - centre.y;
    return dx * dx + dy * dy <= head.radius * head.radius;
}

void DrumSprite::toggle(bool held) {
    selected = held;
}
