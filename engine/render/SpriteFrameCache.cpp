/*
 * Reads atlas frame lists into a map from name to SpriteFrame. A load resolves the list's path,
 * parses it, settles on a texture, then checks each entry on its own before storing it, so a bad
 * entry costs only itself. The frames hold references to the texture, while lookups hand out plain
 * pointers into the map.
 */
#include "engine/render/SpriteFrameCache.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PlistReader.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Every number in a text such as "{{1,2},{3,4}}", in order.
std::vector<float> numbersIn(const std::string& text) {
    // strtof reports "no number here" by leaving end at p. The scan then steps over one character,
    // such as a brace or comma, so each pass moves forward and the loop ends at the terminator.
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        if (end != p) {
            numbers.push_back(value);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

bool isTrue(const std::string& text) {
    return text == "true" || text == "1" || text == "YES";
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/". A
// path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The texture a frame list names in its metadata, next to the list first, then as a resource.
Texture* textureFromMetadata(const Dictionary& root, const std::string& plistPath,
                             TextureCache* textures, const FileUtils* files) {
    const Dictionary* metadata = root.dictionaryForKey("metadata");
    const std::string textureName = metadata ? metadata->valueForKey("textureFileName") : "";
    // Without a texture cache nothing can be loaded, so the caller must then supply the texture
    // itself.
    if (textureName.empty() || !textures) return nullptr;
    const std::string besideList = folderOf(plistPath) + textureName;
    if (files && files->isFileExist(besideList)) return textures->addImage(besideList);
    return textures->addImage(textureName);
}

}  // namespace

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    return addSpriteFramesWithFile(plistName, nullptr);
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture* texture) {
    const std::string path = m_files ? m_files->fullPathForFilename(plistName) : plistName;
    RefPtr<Dictionary> root = RefPtr<Dictionary>::adopt(new Dictionary());
    // These checks and the ones below return before the map is touched, so a failed list leaves
    // the frames already stored as they were.
    if (path.empty() || PlistReader::readFile(path, *root) != PlistReadResult::ok) {
        log("SpriteFrameCache: frame list \"%s\" cannot be read", plistName.c_str());
        return 0;
    }
    // A texture passed in wins, and the metadata is then not consulted.
    if (!texture) texture = textureFromMetadata(*root, path, m_textures, m_files);
    if (!texture) {
        log("SpriteFrameCache: no texture for frame list \"%s\"", plistName.c_str());
        return 0;
    }
    const Dictionary* frames = root->dictionaryForKey("frames");
    if (!frames) {
        log("SpriteFrameCache: frame list \"%s\" has no frames", plistName.c_str());
        return 0;
    }

    int added = 0;
    for (const Dictionary::Entry& entry : frames->entries()) {
        const auto* info = dynamic_cast<const Dictionary*>(entry.value.get());
        // An entry that is not a dictionary yields no numbers and so fails the size check below.
        // That check is what makes it valid to use info without a null test afterwards.
        const std::vector<float> r =
            info ? numbersIn(info->valueForKey("frame")) : std::vector<float>();
        if (r.size() != 4 || r[2] <= 0 || r[3] <= 0) {
            log("SpriteFrameCache: frame \"%s\" in \"%s\" has no valid rectangle",
                entry.key.c_str(), plistName.c_str());
            continue;
        }
        const bool rotated = isTrue(info->valueForKey("rotated"));
        // A rotated picture lies turned in the texture, so it spans its height across.
        const float spanX = rotated ? r[3] : r[2];
        const float spanY = rotated ? r[2] : r[3];
        // The check uses the spans as stored, while the frame keeps the displayed size. A rotated
        // 30x50 picture at x = 100 covers 50 pixels across, so it needs a texture at least 150
        // wide, not 130.
        if (r[0] < 0 || r[1] < 0 || r[0] + spanX > static_cast<float>(texture->width()) ||
            r[1] + spanY > static_cast<float>(texture->height())) {
            log("SpriteFrameCache: frame \"%s\" in \"%s\" lies outside its %dx%d texture",
                entry.key.c_str(), plistName.c_str(), texture->width(), texture->height());
            continue;
        }
        const std::vector<float> o = numbersIn(info->valueForKey("offset"));
        const std::vector<float> s = numbersIn(info->valueForKey("sourceSize"));
        // A missing or malformed offset means the picture is centred in its original.
        const Vec2 offset = o.size() == 2 ? Vec2(o[0], o[1]) : Vec2();
        // An original smaller than the region in either direction would give negative margins, so
        // the region's own size replaces it, as it does when sourceSize is missing.
        const Size original =
            s.size() == 2 && s[0] >= r[2] && s[1] >= r[3] ? Size(s[0], s[1]) : Size(r[2], r[3]);
        // Replacing a name drops only the map's reference to the earlier frame; whoever else holds
        // one keeps the old picture.
        m_frames[entry.key] = SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rotated,
                                                  offset, original, entry.key);
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        logAssert("SpriteFrameCache::addSpriteFrame()", "frame \"%s\" is null", name.c_str());
        return;
    }
    m_frames[name] = frame;
}

// The pointer carries no reference. A caller that keeps it must take one, since removing or
// replacing the name may otherwise destroy the frame.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    SpriteFrame* frame = findSpriteFrame(name);
    if (!frame) log("SpriteFrameCache: no sprite frame named \"%s\"", name.c_str());
    return frame;
}

SpriteFrame* SpriteFrameCache::findSpriteFrame(const std::string& name) const {
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
}

// Releases the frames and their hold on the textures; the texture cache keeps its own entries.
void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
}

}  // namespace engine
