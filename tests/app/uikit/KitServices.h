#pragma once

#include "engine/base/MainThreadQueue.h"
#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

// The generated pictures reachable by name (through the app's resource folders) and the
// texture and sprite-frame caches, installed for the lifetime of the object.
struct KitServices {
    engine::FileUtils files;
    engine::TextureCache textures;
    engine::SpriteFrameCache frames;
    engine::ScopedSlot<engine::FileUtils> filesSlot{&engine::Context::fileUtils, &files};
    engine::ScopedSlot<engine::TextureCache> texturesSlot{&engine::Context::textureCache,
                                                          &textures};
    engine::ScopedSlot<engine::SpriteFrameCache> framesSlot{&engine::Context::spriteFrameCache,
                                                            &frames};

    explicit KitServices(engine::MainThreadQueue& mainThread) : textures(mainThread, &files) {
        files.setResourceRoot(DRUMKIT_TEST_RESOURCES);
        files.setSearchPaths({"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask"});
    }
};
