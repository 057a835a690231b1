/*
 * Maps resolved paths to shared textures, loaded either at once or through background decoders. An
 * asynchronous load joins a waiting list for its path, is decoded on a worker, and is held back in
 * m_decoded until the loads ahead of it have reported. Only then does it enter the map and its
 * callbacks run. Both routes check the map first, so a cached file is not decoded again.
 */
#include "engine/render/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"

namespace engine {

namespace {

// Moves the pixels out of the result, which is used up afterwards. A failed decode becomes a null
// texture.
RefPtr<Texture> textureFromResult(ImageResult& result, const std::string& path) {
    if (!result.image) return nullptr;
    Image& image = *result.image;
    return Texture::create(image.width, image.height, std::move(image.rgba), path);
}

}  // namespace

TextureCache::TextureCache(MainThreadQueue& mainThread, const FileUtils* files)
    : m_files(files), m_worker(&mainThread) {
    // Starts at 1 because m_worker serves as decoder 0; with kDecoders at 3 this makes two more.
    for (size_t i = 1; i < kDecoders; ++i)
        m_decoders.push_back(std::make_unique<BackgroundWorker>(&mainThread));
}

TextureCache::~TextureCache() = default;

std::string TextureCache::keyFor(const std::string& name) const {
    return m_files ? m_files->fullPathForFilename(name) : name;
}

Texture* TextureCache::addImage(const std::string& name) {
    const std::string key = keyFor(name);
    if (key.empty()) {
        log("TextureCache::addImage(): image \"%s\" not found", name.c_str());
        return nullptr;
    }
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    ImageResult result = decodeImageFile(key);
    RefPtr<Texture> texture = textureFromResult(result, key);
    // Failures are not cached, so the next call tries the file again.
    if (!texture) return nullptr;
    m_textures[key] = texture;
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    const std::string key = keyFor(name);
    if (key.empty()) {
        log("TextureCache::addImageAsync(): image \"%s\" not found", name.c_str());
        // Even a failure known already goes through the worker rather than being called from here,
        // so the caller's code is not re-entered during this call.
        m_worker.post([callback] {
            if (callback) callback(nullptr);
        });
        return;
    }
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        // The captured reference keeps the texture alive until the report, even if the cache
        // forgets it meanwhile.
        m_worker.post([callback, texture = it->second] {
            if (callback) callback(texture.get());
        });
        return;
    }
    // The first request for a path creates the list and starts the decode; later ones only add
    // their callback and are served together with the first.
    std::vector<Callback>& waiting = m_waiting[key];
    waiting.push_back(std::move(callback));
    if (waiting.size() > 1) return;  // the file is already being decoded
    m_decodeOrder.push_back(key);
    // Files are dealt out in turn: decoders 0, 1, 2, then 0 again. Decoder 1 is m_decoders[0].
    const size_t decoder = m_nextDecoder++ % kDecoders;
    BackgroundWorker& worker = decoder == 0 ? m_worker : *m_decoders[decoder - 1];
    // The decoding step captures only the key and touches no cache state; the texture is made in
    // the completion step.
    worker.submit(
        [key] { return decodeImageFile(key); },
        [this, key](ImageResult result) { decoded(key, textureFromResult(result, key)); });
}

// Suppose A, B and C were asked for and B ends first: B is stored, but A is at the front, so
// nothing is reported. When A arrives, A and B report in turn and C still waits. A failed load is
// stored as null, so it takes its turn instead of blocking those behind it.
void TextureCache::decoded(const std::string& key, RefPtr<Texture> texture) {
    m_decoded[key] = std::move(texture);
    while (!m_decodeOrder.empty()) {
        auto ready = m_decoded.find(m_decodeOrder.front());
        if (ready == m_decoded.end()) break;
        // The key is copied because erasing the entry destroys it. Both containers are updated
        // before the callbacks run, since a callback may start further loads.
        const std::string next = ready->first;
        RefPtr<Texture> result = std::move(ready->second);
        m_decoded.erase(ready);
        m_decodeOrder.pop_front();
        finishAsync(next, std::move(result));
    }
}

void TextureCache::finishAsync(const std::string& key, RefPtr<Texture> texture) {
    // A synchronous load of the same file may have finished first; keep the one already shared.
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        texture = it->second;
    } else if (texture) {
        m_textures[key] = texture;
    }
    // Taking the list out first means a callback that asks for the same path again cannot change
    // the list being walked.
    auto node = m_waiting.extract(key);
    if (node.empty()) return;
    for (Callback& callback : node.mapped()) {
        if (callback) callback(texture.get());
    }
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) {
        logAssert("TextureCache::addTexture()", "texture for \"%s\" is null", key.c_str());
        return;
    }
    m_textures[key] = texture;
}

// The name is tried as given first, because addTexture() stores its keys unresolved.
Texture* TextureCache::getTextureForKey(const std::string& name) const {
    if (auto it = m_textures.find(name); it != m_textures.end()) return it->second.get();
    const std::string key = keyFor(name);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    return nullptr;
}

// Removes every entry holding this texture, whichever keys it was stored under.
void TextureCache::removeTexture(const Texture* texture) {
    std::erase_if(m_textures, [texture](const auto& entry) { return entry.second == texture; });
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (m_textures.erase(name) == 0) m_textures.erase(keyFor(name));
}

// A count of 1 is the map's own reference. A texture stored under two keys counts 2 and stays.
void TextureCache::removeUnusedTextures() {
    std::erase_if(m_textures,
                  [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

// Loads still outstanding are not cancelled; their textures enter the map when they finish.
void TextureCache::removeAllTextures() {
    m_textures.clear();
}

}  // namespace engine
