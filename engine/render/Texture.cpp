/*
 * Holds RGBA pixels in memory and tells registered observers when they go away. Construction
 * forces the buffer to match the dimensions, so readers can rely on width * height * 4 bytes.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
// Starts at 1, so 0 is not handed out at the start.
std::atomic<uint64_t> g_nextTextureId{1};
}

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string name)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_pixels(std::move(rgba)),
      m_name(std::move(name)),
      m_uniqueId(g_nextTextureId++) {
    // Extra bytes are cut off as well: a 2x2 texture ends with exactly 16. Widening to size_t
    // first keeps the product out of int arithmetic.
    m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4, 0);
}

RefPtr<Texture> Texture::create(int width, int height, std::vector<uint8_t> rgba,
                                std::string name) {
    return RefPtr<Texture>::adopt(new Texture(width, height, std::move(rgba), std::move(name)));
}

RefPtr<Texture> Texture::createSolid(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                     uint8_t a) {
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max(0, width)) * std::max(0, height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return create(width, height, std::move(pixels), "solid");
}

// Observers are told while the members still exist, so they can read the id and size. They are
// held as plain pointers and must unregister before they die.
Texture::~Texture() {
    // Observers may remove themselves while being told; work on a copy.
    const std::vector<TextureObserver*> observers = std::move(m_observers);
    for (TextureObserver* observer : observers) observer->textureDestroyed(*this);
}

void Texture::addObserver(TextureObserver* observer) const {
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Texture::removeObserver(TextureObserver* observer) const {
    std::erase(m_observers, observer);
}

}  // namespace engine
