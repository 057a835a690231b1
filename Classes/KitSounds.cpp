/*
 * Turns the text of the kit table into layers and picks from them the file, gain and choke group
 * of each hit. The first call of kitSoundTable() loads the file into one shared table, unless a
 * table was set before. A stroke is first matched to a layer by pad, note and velocity, then a
 * take is chosen within that layer. The same layers yield two file lists, so that the sounds
 * needed first can be decoded ahead of the rest.
 */
#include "KitSounds.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>

#include "DrumKitTables.h"
#include "engine/base/Context.h"
#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace {

constexpr const char* kTableName = "kit.txt";

// No value means that the table has not been looked for yet, which differs from an empty table
// that was looked for and holds no layers.
std::optional<KitSoundTable>& sharedTable() {
    static std::optional<KitSoundTable> table;
    return table;
}

}  // namespace

bool KitSoundTable::parse(const std::string& text, std::string& error) {
    m_layers.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        // Blank lines and lines whose first word starts with # are skipped, but they still count
        // towards the line number given in an error.
        if (!(words >> kind) || kind[0] == '#') continue;
        bool ok = true;
        if (kind == "firm") {
            ok = static_cast<bool>(words >> m_firmVelocity) && m_firmVelocity >= 1 &&
                 m_firmVelocity <= 127;
        } else if (kind == "layer") {
            Layer layer{};
            std::string choke;
            ok = static_cast<bool>(words >> layer.pad >> layer.note >> choke >>
                                   layer.fromVelocity >> layer.toVelocity >> layer.fromGain);
            // An unknown word also becomes none here; the check below accepts none only when the
            // word was "-", so a misspelt choke makes the line malformed.
            layer.choke = choke == "rings"    ? Choke::rings
                          : choke == "closes" ? Choke::closes
                                              : Choke::none;
            Take take;
            while (ok && words >> take.file) {
                ok = static_cast<bool>(words >> take.gain) && take.gain >= 0.0f;
                layer.takes.push_back(take);
            }
            ok = ok && (choke == "-" || layer.choke != Choke::none) && layer.pad >= 0 &&
                 layer.pad < kPadsPerRow && layer.fromVelocity >= 1 &&
                 layer.fromVelocity <= layer.toVelocity && layer.toVelocity <= 127 &&
                 layer.fromGain > 0.0f && !layer.takes.empty();
            // Layers are stored only when they have at least one take, which the modulo in
            // voiceFor() and the front() in firstTouchFiles() rely on.
            if (ok) m_layers.push_back(std::move(layer));
        } else {
            ok = false;
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": \"" + line + "\"";
            m_layers.clear();
            return false;
        }
    }
    return true;
}

// The first match in table order wins, so where two velocity ranges overlap the earlier line
// decides.
const KitSoundTable::Layer* KitSoundTable::layerFor(int pad, int note, int velocity) const {
    for (const Layer& layer : m_layers) {
        if (layer.pad == pad && layer.note == note && layer.fromVelocity <= velocity &&
            velocity <= layer.toVelocity)
            return &layer;
    }
    return nullptr;
}

const KitSoundTable::Layer* KitSoundTable::strokeLayer(int pad, const PadStroke& stroke) const {
    // With the default firm velocity, 0 becomes 100, while 200 is cut to 127, the highest velocity
    // a layer can cover.
    const int velocity = stroke.velocity <= 0 ? m_firmVelocity : std::min(stroke.velocity, 127);
    const Layer* layer = stroke.note != 0 ? layerFor(pad, stroke.note, velocity) : nullptr;
    return layer ? layer : layerFor(pad, 0, velocity);
}

int KitSoundTable::takeCount(int pad, const PadStroke& stroke) const {
    const Layer* layer = strokeLayer(pad, stroke);
    return layer ? static_cast<int>(layer->takes.size()) : 1;
}

KitVoice KitSoundTable::voiceFor(int pad, const PadStroke& stroke, int take) const {
    const bool firm = stroke.velocity <= 0;
    const int velocity = firm ? m_firmVelocity : std::min(stroke.velocity, 127);
    const Layer* layer = strokeLayer(pad, stroke);
    KitVoice voice;
    if (!layer) {
        if (pad >= 0 && pad < currentPadCount()) voice.file = padSoundFile[padTableIndex(pad)];
        return voice;  // no file for an index that is no pad
    }
    // Takes go round in turn: with three takes, hit 5 plays index 2. A negative count is treated
    // as 0.
    const Take& chosen = layer->takes[static_cast<size_t>(std::max(take, 0)) % layer->takes.size()];
    voice.file = chosen.file;
    voice.gain = chosen.gain;
    // For a layer from 64 to 100 with fromGain 0.25, velocity 82 gives share 18/36 = 0.5 and a
    // factor of 0.25^0.5 = 0.5; velocity 100 gives share 0 and factor 1. A layer of a single
    // velocity is left out, as its span would divide by zero.
    if (!firm && layer->toVelocity > layer->fromVelocity) {
        // The source's level between the layer's lowest and top velocity, interpolated in dB.
        const float share = static_cast<float>(layer->toVelocity - velocity) /
                            static_cast<float>(layer->toVelocity - layer->fromVelocity);
        voice.gain *= std::pow(layer->fromGain, share);
    }
    if (layer->choke != Choke::none) {
        // One is added because group 0 means no group, and pad 0 needs a group too.
        voice.chokeGroup = static_cast<uint32_t>(pad) + 1;
        voice.chokes = layer->choke == Choke::closes;
    }
    return voice;
}

std::vector<std::string> KitSoundTable::firstTouchFiles() const {
    std::vector<std::string> files;
    for (const Layer& layer : m_layers) {
        if (layer.note == 0 && layer.fromVelocity <= m_firmVelocity &&
            m_firmVelocity <= layer.toVelocity &&
            std::find(files.begin(), files.end(), layer.takes.front().file) == files.end())
            files.push_back(layer.takes.front().file);
    }
    return files;
}

std::vector<std::string> KitSoundTable::laterFiles() const {
    const std::vector<std::string> firm = firstTouchFiles();
    std::vector<std::string> files;
    for (const Layer& layer : m_layers) {
        for (const Take& take : layer.takes) {
            // Files of the first list are left out and repeats dropped, so the two lists never
            // share a name and no file is listed twice.
            if (std::find(firm.begin(), firm.end(), take.file) == firm.end() &&
                std::find(files.begin(), files.end(), take.file) == files.end())
                files.push_back(take.file);
        }
    }
    return files;
}

bool loadKitSoundTable(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        engine::log("kit: no sound table at \"%s\"; each pad plays its one sound", path.c_str());
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    // Parsing goes into a local table, so the shared one never holds a half-read file.
    KitSoundTable table;
    std::string error;
    if (!table.parse(text.str(), error)) {
        engine::log("kit: the sound table \"%s\" is malformed at %s; each pad plays its one sound",
                    path.c_str(), error.c_str());
        sharedTable() = KitSoundTable();
        return false;
    }
    sharedTable() = std::move(table);
    return true;
}

const KitSoundTable& kitSoundTable() {
    if (!sharedTable()) {
        // The empty table is stored before the lookup, so a missing file is searched for once and
        // not again at every hit.
        sharedTable() = KitSoundTable();
        engine::FileUtils* files = engine::context().fileUtils;
        const std::string path = files ? files->fullPathForFilename(kTableName) : "";
        if (!path.empty() && files->isFileExist(path)) loadKitSoundTable(path);
    }
    return *sharedTable();
}

void setKitSoundTable(KitSoundTable table) {
    sharedTable() = std::move(table);
}
