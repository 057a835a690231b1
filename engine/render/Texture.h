#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

// A decoded picture: straight-alpha RGBA pixels, rows top to bottom, independent of any backend.
// A backend uploads it on first use and is told when it dies, so logic code without a renderer
// still has sizes and pixels. Immutable once made. Main thread only (like Ref); a loader thread
// only decodes pixels and hands them over.

namespace engine {

class Texture;

// Told when a texture is destroyed (a backend drops its uploaded copy).
class TextureObserver {
  public:
    virtual void textureDestroyed(const Texture& texture) = 0;

  protected:
    ~TextureObserver() = default;
};

class Texture : public Ref {
  public:
    // Takes width * height * 4 bytes of RGBA; fewer bytes are padded with transparent black.
    static RefPtr<Texture> create(int width, int height, std::vector<uint8_t> rgba,
                                  std::string name = {});
    // A texture of one colour, for tests and placeholders.
    static RefPtr<Texture> createSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                       uint8_t a = 255);
    ~Texture() override;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // The file it was loaded from (full path), or a descriptive name.
    const std::string& name() const { return m_name; }
    // A number no other texture of this process has; backends may key uploads by it.
    uint64_t uniqueId() const { return m_uniqueId; }

    // Registers an observer to be told of the destruction; adding one twice keeps one entry.
    void addObserver(TextureObserver* observer) const;
    void removeObserver(TextureObserver* observer) const;

  private:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);

    int m_width;
    int m_height;
    std::vector<uint8_t> m_pixels;
    std::string m_name;
    uint64_t m_uniqueId;
    mutable std::vector<TextureObserver*> m_observers;
};

}  // namespace engine
