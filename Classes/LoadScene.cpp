#include "LoadScene.h"

#include <cstdio>
#include <string>

#include "DrumKitTables.h"
#include "GameScene.h"
#include "HostActivity.h"
#include "KitSounds.h"
#include "RV/RV_JniManage.h"
#include "SettingsKeys.h"
#include "engine/action/Actions.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Context.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/ArmatureDataManager.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionFade.h"

using namespace engine;

namespace {
const std::string preloadAtlasName[] = {"Drums", "MainLayer", "MusicLayer", "RecordLayer",
                                        "SettingLayer"};
const std::string preloadArmatureFile[] = {"picture/NewAnimation/NewAnimation.ExportJson"};
constexpr int kAtlasCount = 5;
constexpr int kArmatureCount = 1;
const std::string kSplashPicture = "start_up_icon.jpg";
// Every atlas and every animation export reports once.
constexpr int kLoadCount = kAtlasCount + kArmatureCount;
// From the last report to the decoding of the sounds the first touches do not play.
constexpr float kLaterSoundsAfterSeconds = 0.25f;
}  // namespace

Scene* LoadScene::createScene() {
    Scene* scene = Scene::create();
    if (LoadScene* layer = LoadScene::create()) scene->addChild(layer);
    return scene;
}

LoadScene* LoadScene::create() {
    return createNode<LoadScene>();
}

bool LoadScene::init() {
    if (!Layer::init()) return false;
    loadedCount = 0;
    drumGameIndex = 0;

    const Size visible = Director::getInstance()->getVisibleSize();
    if (Sprite* splash = Sprite::create(kSplashPicture)) {
        splash->setPosition(visible.width / 2, visible.height / 2);
        addChild(splash);
    }
    isHaveSaveFile();
    return true;
}

void LoadScene::onEnter() {
    Layer::onEnter();
    // The loads start in the splash's first frame, and so does the wait when they are all in
    // already (the early loads), so the two seconds count from the splash's first sight.
    if (m_loadsStarted) return;
    m_loadsStarted = true;
    preloadResource();
}

void LoadScene::isHaveSaveFile() {
    if (SettingsKeys::isHaveSaveFileXml()) return;
    // The marker goes first and the one flush last. Volumes that a damaged settings file still
    // held are the player's and stay.
    SettingsKeys::setHaveSaveFileXml(true);
    for (int i = 0; i < currentPadCount(); ++i) {
        if (!SettingsKeys::hasStoredValue(SettingsKeys::drumVolumeKey(i))) {
            SettingsKeys::setDrumVolume(i, 1.0f);
        }
    }
    if (!SettingsKeys::hasStoredValue(SettingsKeys::kBgVolume)) SettingsKeys::setBgVolume(1.0f);
    SettingsKeys::flush();
}

std::vector<std::string> LoadScene::padSoundsATouchPlays() {
    std::vector<std::string> names = kitSoundTable().firstTouchFiles();
    if (names.empty()) {
        for (int i = 0; i < currentPadCount(); ++i) names.push_back(padSoundFile[padTableIndex(i)]);
    }
    return names;
}

void LoadScene::preloadResource() {
    // The sounds decode on worker threads (unless the early loads already do), so the splash's
    // first frame never waits for them; a touch takes its sound once it is decoded.
    if (AudioEngine* audio = context().audio) audio->prefetchEffects(padSoundsATouchPlays());
    // The scene may be replaced while loads run; the callbacks keep it alive until they report.
    // What is loaded already reports at once, not a frame later through the main-thread queue.
    RefPtr<LoadScene> self(this);
    for (int i = 0; i < kAtlasCount; ++i) {
        const std::string texture = preloadAtlasName[i] + ".pvr.ccz";
        if (Texture* loaded = context().textureCache->getTextureForKey(texture)) {
            preloadPlistCallBack(loaded, i);
            continue;
        }
        context().textureCache->addImageAsync(
            texture, [self, i](Texture* loaded) { self->preloadPlistCallBack(loaded, i); });
    }
    if (context().armatureData->isFileLoaded(preloadArmatureFile[0])) {
        preloadArmatureCallBack(1.0f);
        return;
    }
    context().armatureData->addArmatureFileInfoAsync(
        preloadArmatureFile[0],
        [self](float progress) { self->preloadArmatureCallBack(progress); });
}

void LoadScene::startLoading() {
    // The splash first: it decodes while the window opens, ready for the first frame.
    context().textureCache->addImageAsync(kSplashPicture, [](Texture*) {});
    if (AudioEngine* audio = context().audio) audio->prefetchEffects(padSoundsATouchPlays());
    for (int i = 0; i < kAtlasCount; ++i) {
        context().textureCache->addImageAsync(preloadAtlasName[i] + ".pvr.ccz", [](Texture*) {});
    }
    context().armatureData->addArmatureFileInfoAsync(preloadArmatureFile[0], [](float) {});
}

void LoadScene::preloadPlistCallBack(Texture* texture, int atlasIndex) {
    context().spriteFrameCache->addSpriteFramesWithFile(preloadAtlasName[atlasIndex] + ".plist",
                                                        texture);
    loadedCount += 1;
    complete();
}

void LoadScene::preloadArmatureCallBack(float) {
    loadedCount += 1;
    complete();
}

bool LoadScene::allLoadsReported() const {
    return loadedCount >= kLoadCount;
}

void LoadScene::complete() {
    // The wait starts once, when the last load has reported.
    if (loadedCount == kLoadCount) {
        // The other takes, layers and sounds decode on worker threads during the wait, so they
        // never hold up the kit. They start a little into it, once the splash has been drawn:
        // decoding at once they would take the processor from its first frame.
        scheduleOnce(
            [](float) {
                if (AudioEngine* audio = context().audio)
                    audio->prefetchEffects(kitSoundTable().laterFiles());
            },
            kLaterSoundsAfterSeconds, "laterSounds");
        runAction(Sequence::create(
            {DelayTime::create(2.0f), CallFunc::create([this] { loadingFinished(); })}));
    }
}

void LoadScene::loadingFinished() {
    RV_JniManage::sharedManage()->getStaticMethod(kHostActivityClassPath, "showEnterAd");
    GameScene* scene = GameScene::create();
    if (!scene) return;
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, scene));
}
