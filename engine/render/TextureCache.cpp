#include "engine/render/TextureCache.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Image.h"

namespace engine {

namespace {

RefPtr<Texture> textureFromResult(ImageResult& result, const std::string& path) {
    if (!result.image) return nullptr;
    Image& image = *result.image;
    return Texture::create(image.width, image.height, std::move(image.rgba), path);
}

}  // namespace

// Lives as long as the cache or a posted completion needs it; completions that arrive after the
// cache died see `cache == nullptr` and do nothing.
struct TextureCache::Shared {
    struct Job {
        std::string path;
        MainThreadQueue* queue;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    bool stopping = false;
    std::thread thread;
    TextureCache* cache = nullptr;  // main thread only

    void run(std::weak_ptr<Shared> self) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // std::function needs a copyable closure; the decoded pixels travel in a shared_ptr.
            auto result = std::make_shared<ImageResult>(decodeImageFile(job.path));
            job.queue->post([self, result, path = job.path] {
                std::shared_ptr<Shared> shared = self.lock();
                if (!shared || !shared->cache) return;
                shared->cache->finishAsync(path, textureFromResult(*result, path));
            });
            job.queue->endTask();
        }
    }
};

TextureCache::TextureCache(MainThreadQueue& mainThread, const FileUtils* files)
    : m_mainThread(mainThread), m_files(files), m_shared(std::make_shared<Shared>()) {
    m_shared->cache = this;
}

TextureCache::~TextureCache() {
    m_shared->cache = nullptr;
    std::deque<Shared::Job> dropped;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        dropped.swap(m_shared->jobs);
    }
    m_shared->wake.notify_all();
    if (m_shared->thread.joinable()) m_shared->thread.join();
    // Loads that never started still count as tasks of their queue.
    for (Shared::Job& job : dropped) job.queue->endTask();
}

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
    if (!texture) return nullptr;
    m_textures[key] = texture;
    return texture.get();
}

void TextureCache::addImageAsync(const std::string& name, Callback callback) {
    const std::string key = keyFor(name);
    MainThreadQueue& queue = m_mainThread;
    std::weak_ptr<Shared> weak = m_shared;
    auto report = [weak, callback = std::move(callback)](Texture* texture) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (shared && shared->cache && callback) callback(texture);
    };

    if (key.empty()) {
        log("TextureCache::addImageAsync(): image \"%s\" not found", name.c_str());
        queue.post([report] { report(nullptr); });
        return;
    }
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        RefPtr<Texture> texture = it->second;
        queue.post([report, texture] { report(texture.get()); });
        return;
    }
    std::vector<Callback>& waiting = m_waiting[key];
    waiting.push_back(std::move(report));
    if (waiting.size() > 1) return;  // the file is already being decoded

    queue.beginTask();
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->jobs.push_back({key, &queue});
        if (!m_shared->thread.joinable()) {
            m_shared->thread = std::thread(&Shared::run, m_shared.get(), std::weak_ptr(m_shared));
        }
    }
    m_shared->wake.notify_one();
}

void TextureCache::finishAsync(const std::string& key, RefPtr<Texture> texture) {
    // A synchronous load of the same file may have finished first; keep the one already shared.
    if (auto it = m_textures.find(key); it != m_textures.end()) {
        texture = it->second;
    } else if (texture) {
        m_textures[key] = texture;
    }
    auto node = m_waiting.extract(key);
    if (node.empty()) return;
    for (Callback& callback : node.mapped()) callback(texture.get());
}

void TextureCache::addTexture(const std::string& key, Texture* texture) {
    if (!texture) {
        logAssert("TextureCache::addTexture()", "texture for \"%s\" is null", key.c_str());
        return;
    }
    m_textures[key] = texture;
}

Texture* TextureCache::getTextureForKey(const std::string& name) const {
    if (auto it = m_textures.find(name); it != m_textures.end()) return it->second.get();
    const std::string key = keyFor(name);
    if (auto it = m_textures.find(key); it != m_textures.end()) return it->second.get();
    return nullptr;
}

void TextureCache::removeTexture(const Texture* texture) {
    std::erase_if(m_textures, [texture](const auto& entry) { return entry.second == texture; });
}

void TextureCache::removeTextureForKey(const std::string& name) {
    if (m_textures.erase(name) == 0) m_textures.erase(keyFor(name));
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(m_textures,
                  [](const auto& entry) { return entry.second->referenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    m_textures.clear();
}

}  // namespace engine
