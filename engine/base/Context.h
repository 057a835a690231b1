#pragma once

// The services of the run in progress, as seen by the classes whose static accessors the app's
// design fixes (Director::getInstance(), Sprite::create, a node's runAction, the host call
// helper...). The slots point into one engine::EngineServices object and are set by an
// engine::ServicesScope, which puts back what they held when it ends; a test of one lower piece
// sets the slot it needs with an engine::ScopedSlot. Pointers are non-owning. Main thread only.

namespace engine {

class ActionManager;
class ArmatureDataManager;
class AudioEngine;
class Director;
class EventDispatcher;
class FileUtils;
class HostMethodRegistry;
class MainThreadQueue;
class Scheduler;
class SpriteFrameCache;
class Stage;
class TextRenderer;
class TextureCache;
class UserDefault;

struct Context {
    Director* director = nullptr;
    Stage* stage = nullptr;
    Scheduler* scheduler = nullptr;
    ActionManager* actionManager = nullptr;
    EventDispatcher* eventDispatcher = nullptr;
    MainThreadQueue* mainThreadQueue = nullptr;
    FileUtils* fileUtils = nullptr;
    UserDefault* userDefault = nullptr;
    TextureCache* textureCache = nullptr;
    SpriteFrameCache* spriteFrameCache = nullptr;
    TextRenderer* textRenderer = nullptr;
    AudioEngine* audio = nullptr;
    ArmatureDataManager* armatureData = nullptr;
    HostMethodRegistry* hostMethods = nullptr;
};

// The services installed now (all slots empty outside a scope).
Context& context();

}  // namespace engine
