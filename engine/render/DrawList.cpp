/*
 * Records a frame's quads as pixel-space triangles and tells whether two recordings draw the same.
 * The recorder's constructor resets the list and sets the mapping that later conversions read.
 * Each draw call then turns its corners into output pixels, finds the texture's index and hands
 * over to addQuad, which applies the innermost clip and extends or starts a run. Clips form a
 * stack whose bottom entry is the design area.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {

bool DrawList::sameDrawingAs(const DrawList& other) const {
    const PixelMapping& a = mapping;
    const PixelMapping& b = other.mapping;
    // Scale and offsets need no comparison: vertices and clips are already in output pixels.
    if (a.outputWidth != b.outputWidth || a.outputHeight != b.outputHeight) return false;
    // Equal sizes are settled here, so the loop and the memcmp below can index both lists.
    if (textures.size() != other.textures.size() || vertices.size() != other.vertices.size() ||
        indices.size() != other.indices.size() || runs != other.runs)
        return false;
    for (size_t i = 0; i < textures.size(); ++i) {
        if (textures[i]->uniqueId() != other.textures[i]->uniqueId()) return false;
    }
    // Vertices hold no padding: byte equality is value equality (and NaN-proof).
    static_assert(sizeof(DrawVertex) == 4 * sizeof(float) + 4);
    return indices == other.indices &&
           (vertices.empty() || std::memcmp(vertices.data(), other.vertices.data(),
                                            vertices.size() * sizeof(DrawVertex)) == 0);
}

void DrawList::clear() {
    mapping = {};
    textures.clear();
    vertices.clear();
    indices.clear();
    runs.clear();
}

DrawListRecorder::DrawListRecorder(DrawList& list, const PixelMapping& mapping) : m_list(list) {
    m_list.clear();
    // Must precede the conversions below, which read the list's mapping. As y is flipped, the
    // design's top edge gives y0: with output height 600, offsetY 50, scale 1 and design height
    // 500, y runs from 600 - 550 = 50 to 600 - 50 = 550.
    m_list.mapping = mapping;
    // Nothing is drawn outside the design area: letterbox bars stay black.
    PixelRect area{static_cast<int>(std::lround(toPixelX(0))),
                   static_cast<int>(std::lround(toPixelY(mapping.designHeight))),
                   static_cast<int>(std::lround(toPixelX(mapping.designWidth))),
                   static_cast<int>(std::lround(toPixelY(0)))};
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, mapping.outputWidth);
    area.y1 = std::min(area.y1, mapping.outputHeight);
    m_clips.assign(1, area);
}

int DrawListRecorder::textureIndex(const Texture& texture) {
    if (&texture == m_lastTexture) return m_lastTextureIndex;
    int index = -1;
    // Searched from the newest back. Textures are only appended while recording, so an index
    // already stored in a run stays right.
    for (size_t i = m_list.textures.size(); i-- > 0;) {
        if (m_list.textures[i].get() == &texture) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        index = static_cast<int>(m_list.textures.size());
        m_list.textures.emplace_back(const_cast<Texture*>(&texture));
    }
    m_lastTexture = &texture;
    m_lastTextureIndex = index;
    return index;
}

void DrawListRecorder::addQuad(int texture, const DrawVertex (&corners)[4],
                               bool separateTriangles) {
    const int base = static_cast<int>(m_list.vertices.size());
    m_list.vertices.insert(m_list.vertices.end(), corners, corners + 4);
    // Corners come as bottom left, bottom right, top left, top right, and both triangles share the
    // diagonal between the middle two. With base 8 the indices are 8 9 10 and 10 9 11.
    static const int kIndices[6] = {0, 1, 2, 2, 1, 3};
    const PixelRect& clip = m_clips.back();
    for (int triangle = 0; triangle < 2; ++triangle) {
        const int first = static_cast<int>(m_list.indices.size());
        for (int k = 0; k < 3; ++k) m_list.indices.push_back(base + kIndices[triangle * 3 + k]);
        DrawRun* last = m_list.runs.empty() ? nullptr : &m_list.runs.back();
        // Only the last run is tried, which keeps the drawing order. Two plain quads of one
        // texture and clip make one run of 12 indices; a turned quad makes two runs of 3.
        if (!separateTriangles && !m_lastRunClosed && last && last->texture == texture &&
            last->clip == clip && last->firstIndex + last->indexCount == first) {
            last->indexCount += 3;
        } else {
            m_list.runs.push_back({texture, clip, first, 3});
        }
        // Keeps a following plain quad from joining a turned quad's triangle.
        m_lastRunClosed = separateTriangles;
    }
}

void DrawListRecorder::drawTexturedQuad(const Texture& texture, const Rect& source, bool rotated,
                                        const Quad& quad, Color4B color) {
    if (m_clips.back().empty() || color.a == 0) return;
    // Also guards the divisions below against zero.
    if (texture.width() <= 0 || texture.height() <= 0) return;
    const float w = static_cast<float>(texture.width());
    const float h = static_cast<float>(texture.height());
    // Source pixels become fractions of the texture: 32 to 64 in a width of 128 gives 0.25 to 0.5.
    const float u0 = source.minX() / w, u1 = source.maxX() / w;
    const float v0 = source.minY() / h, v1 = source.maxY() / h;
    auto vertex = [&](Vec2 p, float u, float v) {
        return DrawVertex{toPixelX(p.x), toPixelY(p.y), color.r, color.g, color.b, color.a, u, v};
    };
    DrawVertex corners[4];
    if (!rotated) {
        corners[0] = vertex(quad.bottomLeft, u0, v1);
        corners[1] = vertex(quad.bottomRight, u1, v1);
        corners[2] = vertex(quad.topLeft, u0, v0);
        corners[3] = vertex(quad.topRight, u1, v0);
    } else {
        // In a turned quad, v grows from left to right and u from bottom to top.
        corners[0] = vertex(quad.bottomLeft, u0, v0);
        corners[1] = vertex(quad.bottomRight, u0, v1);
        corners[2] = vertex(quad.topLeft, u1, v0);
        corners[3] = vertex(quad.topRight, u1, v1);
    }
    addQuad(textureIndex(texture), corners, rotated);
}

void DrawListRecorder::fillQuad(const Quad& quad, Color4B color) {
    if (m_clips.back().empty() || color.a == 0) return;
    auto vertex = [&](Vec2 p) {
        return DrawVertex{toPixelX(p.x), toPixelY(p.y), color.r, color.g, color.b, color.a, 0, 0};
    };
    const DrawVertex corners[4] = {vertex(quad.bottomLeft), vertex(quad.bottomRight),
                                   vertex(quad.topLeft), vertex(quad.topRight)};
    // Index -1 marks the run as untextured, so the zero texture coordinates carry no meaning.
    addQuad(-1, corners, false);
}

void DrawListRecorder::pushClip(const Rect& worldRect) {
    // This reference is used only before push_back, which may move the stack's storage.
    const PixelRect& outer = m_clips.back();
    PixelRect clip{static_cast<int>(std::lround(toPixelX(worldRect.minX()))),
                   static_cast<int>(std::lround(toPixelY(worldRect.maxY()))),
                   static_cast<int>(std::lround(toPixelX(worldRect.maxX()))),
                   static_cast<int>(std::lround(toPixelY(worldRect.minY())))};
    // Cutting to the outer clip means a nested clip can only shrink the area. Outer 0 to 100 with
    // 150 to 200 gives x0 = 150, x1 = 100, which counts as empty.
    clip.x0 = std::max(clip.x0, outer.x0);
    clip.y0 = std::max(clip.y0, outer.y0);
    clip.x1 = std::min(clip.x1, outer.x1);
    clip.y1 = std::min(clip.y1, outer.y1);
    // Pushed even when empty, so that every push still has its matching pop; the draw calls skip
    // such a clip.
    m_clips.push_back(clip);
}

void DrawListRecorder::popClip() {
    // The design area is never popped, so m_clips.back() stays valid for the other methods. A
    // surplus pop is logged and ignored.
    if (m_clips.size() <= 1) {
        logAssert("DrawListRecorder::popClip()", "no clip to pop");
        return;
    }
    m_clips.pop_back();
}

}  // namespace engine
