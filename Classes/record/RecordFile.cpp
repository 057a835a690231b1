/*
 * Turns a recording's dictionary into entries in play order and back, and saves it under a name
 * that is not taken. A writer is started with begin, after which each hit and the end pass through
 * one append step that stores the gap as text and moves a running total on by what that text reads
 * back as. Reading orders the root keys by integer value and keeps the song apart. Saving picks a
 * name, writes the file, then judges it by what reads back from disk.
 */
#include "record/RecordFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistWriter.h"
#include "record/RecordNames.h"

using engine::Dictionary;

namespace {

constexpr const char* kSongKey = "bgMusic";

// Six digits follow the point, so 0.25 becomes "0.250000" and one sample at 48000 (0.0000208...)
// becomes "0.000021". This rounding is why the writer tracks the read-back value.
std::string formatF(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

}  // namespace

// Sorts pairs of number and old position, then moves the strings into that order. Keys "10", "9",
// "2" come out as "2", "9", "10", where a plain text sort would put "10" first.
void sortRecordKeys(std::vector<std::string>& keys) {
    std::vector<std::pair<int, size_t>> order(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) order[i] = {engine::textToInt(keys[i]), i};
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> sorted;
    sorted.reserve(keys.size());
    for (const auto& [value, index] : order) sorted.push_back(std::move(keys[index]));
    keys = std::move(sorted);
}

RecordContent RecordContent::fromDictionary(const Dictionary& root) {
    RecordContent content;
    if (const Dictionary* song = root.dictionaryForKey(kSongKey)) {
        std::string url = song->valueForKey("URL");
        if (url != "null") {
            content.m_song =
                RecordSong{engine::textToDouble(song->valueForKey("beginTime")), std::move(url),
                           engine::textToFloat(song->valueForKey("volume"))};
        }
    }
    // One walk over the entries, sorted by their keys' values (stably), without a lookup per key.
    const auto& all = root.entries();
    std::vector<std::pair<int, size_t>> order;
    order.reserve(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        // The song is skipped here, but the positions kept still index the full entry list, which
        // the loop below relies on.
        if (all[i].key != kSongKey) order.emplace_back(engine::textToInt(all[i].key), i);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    content.m_entries.reserve(order.size());
    content.m_values.reserve(order.size());
    // Both vectors are filled in the same pass, one push each, so position i in one always matches
    // position i in the other.
    for (const auto& [value, index] : order) {
        const Dictionary::Entry& source = all[index];
        RecordEntry entry;
        entry.key = source.key;
        // An entry that is not a dictionary has no gap and names no pad.
        entry.drumTag = -1;
        if (const auto* fields = dynamic_cast<const Dictionary*>(source.value.get())) {
            // The end entry is written without this key, so it reads as 0 and not -1; it is told
            // apart by being last, not by its tag.
            entry.drumTag = engine::textToInt(fields->valueForKey("drumTag"));
            entry.timeText = fields->valueForKey("time");
            entry.volume = engine::textToFloat(fields->valueForKey("volume"));
            entry.stroke.note = engine::textToInt(fields->valueForKey("note"));
            entry.stroke.velocity = engine::textToInt(fields->valueForKey("velocity"));
        }
        content.m_entries.push_back(std::move(entry));
        content.m_values.push_back(source.value.get());
    }
    return content;
}

// Addition needs no play order, so the entries are not sorted. Gaps of 0.5, -1 and 0.25 give 0.75.
double recordLengthSeconds(const Dictionary& root) {
    double total = 0;
    for (const auto& entry : root.entries()) {
        if (const Dictionary* fields = dynamic_cast<const Dictionary*>(entry.value.get())) {
            // A negative gap is waited as 0 by a replay, so it shortens no length either.
            const double gap = engine::textToDouble(fields->valueForKey("time"));
            // The comparison is also false for a NaN, which would otherwise spoil the whole sum.
            if (gap > 0) total += gap;
        }
    }
    // Held where a replay holds it, so a file of huge gaps shows a finite length.
    return std::min(total, kMaxRecordSeconds);
}

// Every root key counts, the song included: an end entry alone gives 1 and is refused, while one
// hit and an end give 2 and pass.
bool isValidRecording(const Dictionary& root) {
    return root.count() > 1;
}

// --- Writing ---

void RecordWriter::begin(int64_t startSample, int sampleRate) {
    m_dic = Dictionary::create();
    m_startSample = startSample;
    // A rate of zero or less falls back to 48000, so the division in secondsSinceBegin never has a
    // zero divisor.
    m_sampleRate = sampleRate > 0 ? sampleRate : 48000;
    m_writtenSeconds = 0;
    m_count = 0;
}

void RecordWriter::setSong(double beginTimeSeconds, const std::string& url, float volume) {
    if (!m_dic) return;
    auto* song = Dictionary::create();
    song->setValue("beginTime", formatF(beginTimeSeconds));
    song->setValue("URL", url);
    song->setValue("volume", formatF(volume));
    m_dic->setObject(kSongKey, song);
}

double RecordWriter::secondsSinceBegin(int64_t sample) const {
    // The subtraction is done in integers before the cast, so large clock values lose no
    // precision.
    return static_cast<double>(sample - m_startSample) / m_sampleRate;
}

// With a start at 0 and 48000 samples a second, a hit at 1000 is stored as "0.020833". A hit at
// 2000 then gets 0.0416667 - 0.020833, stored as "0.020834"; the texts sum to 0.041667, which
// rounds back to sample 2000.
double RecordWriter::gapTo(int64_t sample) const {
    return std::max(0.0, secondsSinceBegin(sample) - m_writtenSeconds);
}

// A null drumTag or volume leaves that key out, which is how the end entry is made. Before begin
// there is no dictionary, so nothing is stored and 0 is returned.
double RecordWriter::append(const char* drumTag, double gapSeconds, const char* volume,
                            const PadStroke& stroke) {
    if (!m_dic) return 0;
    const std::string timeText = formatF(gapSeconds > 0 ? gapSeconds : 0.0);
    auto* entry = Dictionary::create();
    if (drumTag) entry->setValue("drumTag", drumTag);
    entry->setValue("time", timeText);
    if (volume) entry->setValue("volume", volume);
    // A zero note or velocity is left out, since fromDictionary reads a missing key as 0 anyway.
    if (stroke.note != 0) entry->setValue("note", std::to_string(stroke.note));
    if (stroke.velocity != 0) entry->setValue("velocity", std::to_string(stroke.velocity));
    // The counter goes up first, so keys start at "1" and entryCount equals the last key written.
    m_dic->setObject(std::to_string(++m_count), entry);
    // Later gaps are measured from where this text places the event, as a reader sums them.
    const double written = engine::textToDouble(timeText);
    m_writtenSeconds += written;
    return written;
}

double RecordWriter::addHitAfter(int drumTag, double gapSeconds, float volume,
                                 const PadStroke& stroke) {
    return append(std::to_string(drumTag).c_str(), gapSeconds, formatF(volume).c_str(), stroke);
}

double RecordWriter::addEndAfter(double gapSeconds) {
    return append(nullptr, gapSeconds, nullptr);
}

// --- Saving ---

std::string freeRecordFileName(const std::string& folder, const std::string& fileName) {
    std::error_code error;
    // The link itself is examined, not its target, so a dangling symbolic link still counts as a
    // taken name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder + fileName, error))) {
        return fileName;
    }
    const std::string name = freeRecordName(folder, recordDisplayName(fileName));
    if (name.empty()) return {};
    engine::log("recording: \"%s\" exists; saving as \"%s%s\"", fileName.c_str(), name.c_str(),
                std::string(kRecordExtension).c_str());
    return name + std::string(kRecordExtension);
}

RecordSaveResult writeRecording(const Dictionary& root, const std::string& folder,
                                const std::string& fileName) {
    const std::string path = folder + fileName;
    if (!engine::PlistWriter::writeFile(root, path)) return RecordSaveResult::failed;
    Dictionary back;
    if (engine::PlistReader::readFile(path, back) != engine::PlistReadResult::ok) {
        engine::log("recording: \"%s\" was written but does not read back", path.c_str());
        return RecordSaveResult::failed;
    }
    // The check is on the copy read back, not on root, so it judges what a later reader will find.
    if (isValidRecording(back)) return RecordSaveResult::saved;
    std::error_code error;
    std::filesystem::remove(path, error);
    return RecordSaveResult::invalid;
}

RecordSaveResult saveRecording(const Dictionary& root, const std::string& folder,
                               std::string& fileName) {
    const std::string name = freeRecordFileName(folder, fileName);
    if (name.empty()) {
        engine::log("recording: no free name for \"%s\" in \"%s\"", fileName.c_str(),
                    folder.c_str());
        return RecordSaveResult::failed;
    }
    // The caller's name is updated before the write, so it holds the name tried even when writing
    // fails; when no free name is found it stays unchanged.
    fileName = name;
    return writeRecording(root, folder, fileName);
}
