#pragma once

// The one object through which the engine's services are reached. The runtime that starts the
// app (desktop main, a test) fills it; everything above reads it. Pointers are non-owning:
// whoever fills a slot owns that service and clears the slot before destroying it.
// Main thread only.

namespace engine {

class Director;
class FileUtils;
class UserDefault;
class TextureCache;
class SpriteFrameCache;
class TextRenderer;
class AudioEngine;
class ArmatureDataManager;
class HostMethodRegistry;

struct Context {
    Director* director = nullptr;
    FileUtils* fileUtils = nullptr;
    UserDefault* userDefault = nullptr;
    TextureCache* textureCache = nullptr;
    SpriteFrameCache* spriteFrameCache = nullptr;
    TextRenderer* textRenderer = nullptr;
    AudioEngine* audio = nullptr;
    ArmatureDataManager* armatureData = nullptr;
    HostMethodRegistry* hostMethods = nullptr;
};

// The process's context.
Context& context();

}  // namespace engine
