#pragma once

#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/render/SpriteFrame.h"

// Sprite frames by name, filled from atlas frame lists:
// property lists with a "frames" dictionary (name -> "frame" "{{x,y},{w,h}}", "offset" "{x,y}",
// "rotated" bool, "sourceSize" "{w,h}") and a "metadata" dictionary naming the texture
// ("textureFileName"). A name added again replaces the earlier frame. Lists and their textures
// are found through the file lookup and loaded through the texture cache given at construction
// (without them, names are paths and only frames added one by one exist). Main thread only.

namespace engine {

class FileUtils;
class Texture;
class TextureCache;

class SpriteFrameCache {
  public:
    explicit SpriteFrameCache(TextureCache* textures = nullptr, const FileUtils* files = nullptr)
        : m_textures(textures), m_files(files) {}

    // Adds the frames listed in `plistName` (a resource name) cut from `texture`; with a null
    // texture the one named in the list's metadata is loaded. Returns the number of frames
    // added; 0 (logged) when the list is missing or unreadable. Frames that do not fit inside
    // the texture are skipped with a log line.
    int addSpriteFramesWithFile(const std::string& plistName, Texture* texture);
    int addSpriteFramesWithFile(const std::string& plistName);
    // Adds one frame under a name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of that name; nullptr and a log line when there is none.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    // The frame of that name, or nullptr, without logging.
    SpriteFrame* findSpriteFrame(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t frameCount() const { return m_frames.size(); }

  private:
    TextureCache* m_textures;
    const FileUtils* m_files;
    std::map<std::string, RefPtr<SpriteFrame>, std::less<>> m_frames;
};

}  // namespace engine
