#pragma once

#include <memory>
#include <string>

#include "engine/base/Context.h"

// Every engine service of one run, owned by one object and destroyed in the order its
// destructor spells out: the stage first (its nodes still reach every service while they go),
// then the caches and their loader threads, the director and the stage's services, the host
// methods, the sound, the settings and the file lookup, and the main-thread queue last (loader
// threads post to it until they are joined).
//
// A ServicesScope makes the services the ones that the static accessors see (Director::
// getInstance(), Sprite::create, a node's runAction, the app's managers); pieces below the app
// take the service they use as an argument instead. Main thread only.

namespace engine {

class ActionManager;
class ArmatureDataManager;
class AudioEngine;
class Clock;
class Director;
class EventDispatcher;
class FileUtils;
class HostMethodRegistry;
class MainThreadQueue;
class Scheduler;
class SpriteFrameCache;
class TextRenderer;
class TextureCache;
class UserDefault;

class EngineServices {
  public:
    struct Setup {
        // Resource names are looked up under this folder ("" = the current folder).
        std::string resourceRoot;
        // Where the settings and the app's files are written ("" = the user's default).
        std::string writablePath;
    };

    EngineServices(const Clock& clock, const Setup& setup);
    ~EngineServices();
    EngineServices(const EngineServices&) = delete;
    EngineServices& operator=(const EngineServices&) = delete;

    MainThreadQueue& mainThreadQueue() { return *m_mainThreadQueue; }
    FileUtils& files() { return *m_files; }
    UserDefault& settings() { return *m_settings; }
    AudioEngine& audio() { return *m_audio; }
    HostMethodRegistry& hostMethods() { return *m_hostMethods; }
    Scheduler& scheduler() { return *m_scheduler; }
    ActionManager& actionManager() { return *m_actionManager; }
    EventDispatcher& eventDispatcher() { return *m_eventDispatcher; }
    Director& director() { return *m_director; }
    TextureCache& textures() { return *m_textures; }
    SpriteFrameCache& frames() { return *m_frames; }
    ArmatureDataManager& armatures() { return *m_armatures; }
    // Text rasterising comes from a backend; nullptr until one is given (labels then show no
    // text).
    TextRenderer* textRenderer() { return m_textRenderer.get(); }
    void setTextRenderer(std::unique_ptr<TextRenderer> renderer);

    // Takes the stage down: the scenes leave and are released while every service is still
    // there. The destructor does it too; calling it again does nothing.
    void endStage();

  private:
    std::unique_ptr<MainThreadQueue> m_mainThreadQueue;
    std::unique_ptr<FileUtils> m_files;
    std::unique_ptr<UserDefault> m_settings;
    std::unique_ptr<AudioEngine> m_audio;
    std::unique_ptr<HostMethodRegistry> m_hostMethods;
    std::unique_ptr<Scheduler> m_scheduler;
    std::unique_ptr<ActionManager> m_actionManager;
    std::unique_ptr<EventDispatcher> m_eventDispatcher;
    std::unique_ptr<Director> m_director;
    std::unique_ptr<TextureCache> m_textures;
    std::unique_ptr<SpriteFrameCache> m_frames;
    std::unique_ptr<ArmatureDataManager> m_armatures;
    std::unique_ptr<TextRenderer> m_textRenderer;
};

// Installs a set of services for the static accessors for as long as it lives, and puts back
// the services it replaced however the scope is left (a failed start included), so scopes nest:
// a second program's services inside a test's, say. When it ends, the stage is taken down
// first, so nodes leaving it still reach their scheduler and dispatcher. Nested scopes end in
// the reverse order.
class ServicesScope {
  public:
    explicit ServicesScope(EngineServices& services);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

  private:
    EngineServices& m_services;
    Context m_replaced;
};

}  // namespace engine
