#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/BackgroundWorker.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

// Textures by resource name. Names resolve through the file lookup given at construction to a
// full path, which is the cache key, so one file is decoded once. Asynchronous loads decode on
// the cache's background workers, several at a time (a start-up's atlases are ready sooner);
// their callbacks run on the main thread, through the main-thread queue given at construction,
// in the order the loads were asked for, whichever decode ends first. Each outstanding load
// counts as a background task of that queue, so a headless frame loop waits for it.
// Main thread only, except where noted. The queue and the file lookup must outlive the cache.

namespace engine {

class FileUtils;
class MainThreadQueue;

class TextureCache {
  public:
    using Callback = std::function<void(Texture*)>;

    // Without a file lookup, names are paths.
    explicit TextureCache(MainThreadQueue& mainThread, const FileUtils* files = nullptr);
    // Waits for the decode that is running; callbacks of loads still outstanding are dropped.
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of a picture file, loading it now if it is not cached; nullptr (logged) when
    // the file is missing, corrupt, of another format or too large.
    Texture* addImage(const std::string& name);
    // Loads a picture on the loader thread and calls back on the main thread with the texture,
    // or with nullptr when it cannot be loaded. A cached texture is reported at the next frame.
    void addImageAsync(const std::string& name, Callback callback);
    // Stores a texture made in memory under a key of its own.
    void addTexture(const std::string& key, Texture* texture);
    // The cached texture for a name (or key), or nullptr; never loads.
    Texture* getTextureForKey(const std::string& name) const;
    // Forgets a texture; holders of a reference keep it alive.
    void removeTexture(const Texture* texture);
    void removeTextureForKey(const std::string& name);
    // Forgets every texture that only the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t textureCount() const { return m_textures.size(); }

  private:
    static constexpr size_t kDecoders = 3;

    std::string keyFor(const std::string& name) const;
    // Keeps a decoded texture until the loads asked for before it have reported.
    void decoded(const std::string& key, RefPtr<Texture> texture);
    void finishAsync(const std::string& key, RefPtr<Texture> texture);

    const FileUtils* m_files;
    std::map<std::string, RefPtr<Texture>> m_textures;
    std::map<std::string, std::vector<Callback>> m_waiting;
    std::deque<std::string> m_decodeOrder;  // files being decoded, in the order asked for
    std::map<std::string, RefPtr<Texture>> m_decoded;  // decoded, waiting for their turn
    size_t m_nextDecoder = 0;
    // Last: they stop before the maps their completions use go.
    BackgroundWorker m_worker;  // reports of cached textures, and the first decoder
    std::vector<std::unique_ptr<BackgroundWorker>> m_decoders;
};

}  // namespace engine
