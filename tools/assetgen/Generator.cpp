/*
 * Builds the resource folder in one call, generateAssets. It validates the picture table and the
 * recorded kits before starting any work, then renders sounds and songs on worker threads while
 * the calling thread draws the pictures with cairo. The finished surfaces are collected in one
 * vector that encoders, atlas packing, previews and dumps all read, so they may be destroyed only
 * after the encoder jobs have been joined. Once threads are running, a failure clears a shared
 * result flag rather than stopping the run, so one run reports as many problems as it can.
 */
#include "Generator.h"

#include <cairo.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <set>
#include <vector>

#include "Animation.h"
#include "Atlas.h"
#include "DemoSongs.h"
#include "Icons.h"
#include "ImageFiles.h"
#include "PadSounds.h"
#include "PictureTable.h"
#include "Previews.h"
#include "PvrCcz.h"
#include "SoundFontRender.h"

namespace assetgen {

namespace {

constexpr float kPadQuality = 0.5f;
constexpr float kSongQuality = 0.25f;
constexpr int kJpegQuality = 90;

// A stable stream serial per file, so no two files share one and no build changes it.
int serialFor(const std::string& name) {
    // FNV-1a over the bytes of the name; the unsigned product wraps modulo 2^32. The final mask
    // drops the top bit so the cast to int cannot go negative. Changing the hash changes the bytes
    // of each Ogg file.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h & 0x7FFFFFFF);
}

bool writeOgg(const std::string& path, const std::string& name, const AudioClip& clip,
              float quality) {
    const std::vector<uint8_t> bytes = encodeOggVorbis(clip, quality, serialFor(name));
    // An empty result is how the encoder reports failure, so nothing is written in that case.
    if (bytes.empty()) {
        std::fprintf(stderr, "assetgen: cannot encode %s\n", name.c_str());
        return false;
    }
    return writeFileBytes(path, bytes);
}

// Prints how long each step took, when asked to.
class Stopwatch {
  public:
    explicit Stopwatch(bool enabled)
        : m_enabled(enabled), m_last(std::chrono::steady_clock::now()) {}
    void lap(const char* what) {
        const auto now = std::chrono::steady_clock::now();
        if (m_enabled) {
            std::fprintf(stderr, "%8.1f ms  %s\n",
                         std::chrono::duration<double, std::milli>(now - m_last).count(), what);
        }
        // The mark moves even when printing is off, and each lap therefore covers the time since
        // the previous lap, not since construction.
        m_last = now;
    }

  private:
    bool m_enabled;
    std::chrono::steady_clock::time_point m_last;
};

bool endsWith(const std::string& s, const std::string& suffix) {
    // The length test must come first: the subtraction is unsigned and would wrap for a name
    // shorter than the suffix.
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Checks the table itself: positive sizes, a name at most once per place, a drawing routine.
bool tableIsSound() {
    bool ok = true;
    std::set<std::pair<std::string, int>> seen;
    for (const PictureEntry& entry : pictureTable()) {
        const std::string name = entry.name;
        // The extension matters beyond the name, because generateAssets picks the JPEG or PNG
        // encoder by it.
        if (entry.width <= 0 || entry.height <= 0 || !entry.draw ||
            !(endsWith(name, ".png") || endsWith(name, ".jpg"))) {
            std::fprintf(stderr, "assetgen: bad table entry %s\n", entry.name);
            ok = false;
        }
        // The key is name and place together, so the same name may appear in two different places.
        // The loop goes on after a bad entry to report the others too.
        if (!seen.insert({name, static_cast<int>(entry.place)}).second) {
            std::fprintf(stderr, "assetgen: %s listed twice in one place\n", entry.name);
            ok = false;
        }
    }
    return ok;
}

// Packs the frames of one atlas into one texture and writes it with its frame list.
bool writeAtlas(const std::string& out, const std::vector<DrawnPicture>& drawn, Place place) {
    // Both vectors are filled in step, since the copy below pairs layout.frames[i] with
    // sources[i]. This relies on packAtlas returning the frames in the order it was given them.
    std::vector<AtlasFrame> frames;
    std::vector<const DrawnPicture*> sources;
    for (const DrawnPicture& p : drawn) {
        if (p.entry->place != place) continue;
        frames.push_back({p.entry->name, p.entry->width, p.entry->height});
        sources.push_back(&p);
    }
    const AtlasLayout layout = packAtlas(frames);
    if (layout.width == 0) {
        std::fprintf(stderr, "assetgen: atlas %s does not fit\n", atlasName(place));
        return false;
    }
    RgbaImage texture;
    texture.width = layout.width;
    texture.height = layout.height;
    // Zero bytes are transparent pixels, so the gaps between frames stay clear.
    texture.pixels.assign(static_cast<size_t>(layout.width) * layout.height * 4, 0);
    for (size_t i = 0; i < layout.frames.size(); ++i) {
        const AtlasFrame& f = layout.frames[i];
        const RgbaImage image = toRgba(sources[i]->surface);
        for (int row = 0; row < f.height; ++row) {
            const uint8_t* src = image.pixels.data() + static_cast<size_t>(row) * f.width * 4;
            // Offset of the row's first pixel in the texture: with a layout 512 wide, a frame at
            // (10, 20) and row 3, it is ((20 + 3) * 512 + 10) * 4 = 47144.
            uint8_t* dst =
                texture.pixels.data() + (static_cast<size_t>(f.y + row) * layout.width + f.x) * 4;
            std::copy(src, src + static_cast<size_t>(f.width) * 4, dst);
        }
    }
    const std::string base = out + "/picture/" + atlasName(place);
    const std::vector<uint8_t> ccz = encodePvrCcz(texture);
    bool ok = !ccz.empty() && writeFileBytes(base + ".pvr.ccz", ccz);
    ok &= writeFileText(base + ".plist",
                        atlasPlist(layout, std::string(atlasName(place)) + ".pvr.ccz"));
    return ok;
}

}  // namespace

bool generateAssets(const GeneratorOptions& options) {
    const std::string& out = options.resourceDir;
    if (!tableIsSound()) return false;
    bool ok = true;
    for (const char* folder :
         {"fonts", "sounds", "picture", "picture/NewAnimation", "picture/ask", "music"}) {
        ok &= makeDirectories(out + "/" + folder);
    }
    if (!options.previewDir.empty()) ok &= makeDirectories(options.previewDir);
    if (!ok) {
        std::fprintf(stderr, "assetgen: cannot create the output folders\n");
        return false;
    }
    Stopwatch clock(options.verbose);

    // Sounds render and encode on their own threads while the pictures are drawn here (cairo
    // and its font machinery stay on this one thread).
    for (const KitSoundEntry& entry : kitSoundTable()) {
        // Every font is checked before old sounds are deleted or a thread starts, so a missing kit
        // leaves the previous sounds in place.
        const std::string font = std::string(kSoundFontFolder) + entry.soundFont;
        if (!std::filesystem::exists(font)) {
            std::fprintf(stderr,
                         "assetgen: the recorded kit %s is missing: install the Debian package "
                         "%s (scripts/install-deps.sh)\n",
                         font.c_str(), kSoundFontPackage);
            return false;
        }
    }
    // The layers a sound has follow the source; files of an earlier run's layers must not stay.
    std::error_code error;
    // This has to finish before the jobs below start, or it could delete files they have just
    // written.
    for (const auto& old : std::filesystem::directory_iterator(out + "/sounds", error))
        std::filesystem::remove(old.path(), error);
    std::vector<std::future<std::string>> kitSounds;
    for (const KitSoundEntry& entry : kitSoundTable()) {
        // Each job loads a renderer of its own, so the threads share none. It returns its lines
        // for kit.txt, and an empty string stands for failure.
        kitSounds.push_back(std::async(std::launch::async, [out, &entry]() -> std::string {
            SoundFontRender render;
            if (!render.load(std::string(kSoundFontFolder) + entry.soundFont)) {
                std::fprintf(stderr, "assetgen: %s\n", render.error().c_str());
                return {};
            }
            const RenderedSound sound = renderKitSound(entry, render);
            if (!sound.error.empty()) {
                std::fprintf(stderr, "assetgen: %s\n", sound.error.c_str());
                return {};
            }
            for (const RenderedLayer& layer : sound.layers) {
                if (!writeOgg(out + "/sounds/" + layer.file, layer.file, layer.clip, kPadQuality))
                    return {};
            }
            return soundTableLines(entry, sound);
        }));
    }
    std::vector<std::future<bool>> audio;
    for (size_t i = 0; i < demoSongTable().size(); ++i) {
        // The index is captured by value because the loop changes it while earlier jobs may still
        // be starting.
        audio.push_back(std::async(std::launch::async, [out, i] {
            const DemoSongEntry& song = demoSongTable()[i];
            return writeOgg(out + "/music/" + song.file, song.file, renderDemoSong(i),
                            kSongQuality);
        }));
    }

    std::vector<DrawnPicture> drawn;
    for (const PictureEntry& entry : pictureTable()) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
        cairo_t* cr = cairo_create(surface);
        entry.draw(cr, entry);
        // A cairo context keeps its first error, so one check after drawing covers all the calls
        // the routine made. The surface is kept even then and is released with the others.
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "assetgen: drawing %s failed: %s\n", entry.name,
                         cairo_status_to_string(cairo_status(cr)));
            ok = false;
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        drawn.push_back({&entry, surface});
        clock.lap(entry.name);
    }

    // Encoding and compressing run on worker threads; they only read the finished surfaces.
    std::vector<std::future<bool>> encoders;
    for (const DrawnPicture& p : drawn) {
        // Atlas pictures get no file of their own here; writeAtlas gathers them by place.
        if (isAtlas(p.entry->place)) continue;
        encoders.push_back(std::async(std::launch::async, [&out, p] {
            const std::string path = out + "/" + fileFolder(p.entry->place) + "/" + p.entry->name;
            const RgbaImage image = toRgba(p.surface);
            const std::vector<uint8_t> bytes = endsWith(p.entry->name, ".jpg")
                                                   ? encodeJpeg(image, kJpegQuality)
                                                   : encodePng(image);
            return !bytes.empty() && writeFileBytes(path, bytes);
        }));
    }
    // These jobs hold references to the vector, which must not grow or lose a surface until they
    // are joined.
    for (Place place : atlasPlaces()) {
        encoders.push_back(std::async(
            std::launch::async, [&out, &drawn, place] { return writeAtlas(out, drawn, place); }));
    }
    ok &= writeIcons(out);
    const Armature armature = songPlayingArmature();
    ok &=
        writeFileText(out + "/picture/NewAnimation/NewAnimation.ExportJson", exportJson(armature));

    if (!options.previewDir.empty()) {
        ok &= writeContactSheet(options.previewDir, drawn, armature);
        clock.lap("contact sheet");
        ok &= writeScreenMockups(options.previewDir, drawn, armature);
        clock.lap("screen mock-ups");
    }
    if (!options.pictureDumpDir.empty()) {
        ok &= makeDirectories(options.pictureDumpDir);
        for (const DrawnPicture& p : drawn) {
            // The entry's own extension stays in the name, so a picture listed as a.jpg ends in
            // a.jpg.png. Level 1 trades size for speed.
            encoders.push_back(std::async(std::launch::async, [&options, p] {
                return writeFileBytes(options.pictureDumpDir + "/" + atlasName(p.entry->place) +
                                          (isAtlas(p.entry->place) ? "_" : "") + p.entry->name +
                                          ".png",
                                      encodePng(toRgba(p.surface), 1));
            }));
        }
    }
    // The &= evaluates get() even when ok is already false, unlike &&, so each encoder has
    // finished before the surfaces are destroyed below.
    for (auto& job : encoders) ok &= job.get();
    clock.lap("pictures encoded");
    for (DrawnPicture& p : drawn) cairo_surface_destroy(p.surface);
    for (auto& job : audio) ok &= job.get();
    std::string table = soundTableHeader();
    // Results are taken in launch order, not in order of completion, so kit.txt follows the kit
    // table however the threads are scheduled.
    for (auto& job : kitSounds) {
        const std::string lines = job.get();
        ok &= !lines.empty();
        table += lines;
    }
    ok &= writeFileText(out + "/sounds/kit.txt", table);
    clock.lap("sounds and songs");
    return ok;
}

}  // namespace assetgen
