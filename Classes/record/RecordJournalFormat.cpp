#include "record/RecordJournalFormat.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

#include "engine/base/NumberText.h"

namespace recordjournal {

namespace {

// "<bytes> <text>": a text that may hold any byte, spaces and line breaks included.
std::string sizedText(const std::string& text) {
    return std::to_string(text.size()) + " " + text;
}

}  // namespace

std::string headLines(const std::string& fileName) {
    return std::string(kHeader) + "\n" + "name " + sizedText(fileName) + "\n";
}

std::string songLine(double beginTimeSeconds, const std::string& url, float volume) {
    return "song " + engine::shortestText(beginTimeSeconds) + " " + engine::shortestText(volume) +
           " " + sizedText(url) + "\n";
}

std::string hitLine(int drumTag, double gapSeconds, float volume) {
    return "hit " + std::to_string(drumTag) + " " + engine::shortestText(gapSeconds) + " " +
           engine::shortestText(volume) + "\n";
}

std::string savedLine(const std::string& fileName) {
    return "saved " + sizedText(fileName) + "\n";
}

}  // namespace recordjournal

namespace {

// Reads the fields of one journal line in turn; any field that does not parse fails the line.
class LineReader {
  public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    std::string_view word() {
        const size_t space = m_rest.find(' ');
        const std::string_view word = m_rest.substr(0, space);
        m_rest = space == std::string_view::npos ? std::string_view() : m_rest.substr(space + 1);
        return word;
    }
    template <typename Number>
    bool number(Number& value) {
        const std::string_view text = word();
        if (text.empty()) return false;
        if constexpr (std::is_floating_point_v<Number>) {
            return engine::readReal(text, value) == text.size();
        } else {
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            return error == std::errc() && end == text.data() + text.size();
        }
    }
    // "<bytes> <text>" up to the end of the line's content.
    bool sized(std::string& text) {
        size_t bytes = 0;
        if (!number(bytes) || bytes > m_rest.size()) return false;
        text.assign(m_rest.substr(0, bytes));
        m_rest.remove_prefix(bytes);
        return true;
    }
    bool atEnd() const { return m_rest.empty(); }
    // The rest of the content, for a sized text that ran to the end of the line.
    std::string_view rest() const { return m_rest; }

  private:
    std::string_view m_rest;
};

bool finiteGap(double seconds) {
    return seconds >= 0 && seconds <= 1e12;
}

}  // namespace

std::string recordJournalFileName(const std::string& fileName) {
    return "." + fileName + std::string(recordjournal::kExtension);
}

namespace {

enum class Line { read, damaged, end };

// Reads the line at the start of `bytes` into `content` and moves `bytes` past it. A hit is
// taken only after a name unless `anyHit` (a salvage, whose name was lost).
Line readLine(std::string_view& bytes, RecordJournalContent& content, bool anyHit) {
    const size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) return Line::end;  // cut short mid-write
    const std::string_view line = bytes.substr(0, newline);
    LineReader fields(bytes);
    const std::string_view kind = fields.word();
    bool ok = false;
    if (kind == "hit" && (anyHit || !content.fileName.empty())) {
        // The numbers of a hit line hold no line break: read them from the line alone.
        LineReader hitFields(line);
        hitFields.word();
        RecordJournalContent::Hit hit;
        if (hitFields.number(hit.drumTag) && hitFields.number(hit.gapSeconds) &&
            hitFields.number(hit.volume) && hitFields.atEnd() && finiteGap(hit.gapSeconds) &&
            std::isfinite(hit.volume)) {
            content.hits.push_back(hit);
            bytes.remove_prefix(newline + 1);
            return Line::read;
        }
        return Line::damaged;
    }
    // A sized text may hold line breaks: the line runs on to the end of the text.
    if (kind == "name" && content.fileName.empty() && content.hits.empty() && !anyHit) {
        ok = fields.sized(content.fileName) && !content.fileName.empty();
    } else if (kind == "song" && !content.song && content.hits.empty()) {
        RecordSong song;
        ok = fields.number(song.beginTimeSeconds) && fields.number(song.volume) &&
             fields.sized(song.url) && std::isfinite(song.beginTimeSeconds) &&
             std::isfinite(song.volume);
        if (ok) content.song = std::move(song);
    } else if (kind == "saved" && (anyHit || !content.fileName.empty())) {
        std::string name;
        ok = fields.sized(name) && !name.empty();
        if (ok) content.savedAs.push_back(std::move(name));
    }
    // A name, song or saved line ends right after its sized text.
    if (!ok || fields.rest().empty() || fields.rest().front() != '\n') return Line::damaged;
    bytes = fields.rest().substr(1);
    return Line::read;
}

}  // namespace

namespace {

// Reads the header and the lines after it up to the first damage or the end; `bytes` is left at
// the line that stopped the reading.
RecordJournalContent readWholeLines(std::string_view& bytes, Line& stop) {
    RecordJournalContent content;
    stop = Line::damaged;
    const size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos || bytes.substr(0, newline) != recordjournal::kHeader) {
        return content;
    }
    content.hasHeader = true;
    bytes.remove_prefix(newline + 1);
    stop = Line::end;
    while (!bytes.empty() && (stop = readLine(bytes, content, false)) == Line::read) {
    }
    if (bytes.empty()) stop = Line::end;
    return content;
}

}  // namespace

RecordJournalContent parseRecordJournal(std::string_view bytes) {
    Line stop = Line::end;
    return readWholeLines(bytes, stop);
}

RecordJournalContent salvageRecordJournal(std::string_view bytes) {
    const std::string_view all = bytes;
    Line stop = Line::end;
    RecordJournalContent content = readWholeLines(bytes, stop);
    if (!content.hasHeader || content.fileName.empty()) {
        // The head is gone: whatever was read of it goes too, and the search starts at the top.
        const bool hadHeader = content.hasHeader;
        content = RecordJournalContent();
        content.hasHeader = hadHeader;
        bytes = all;
    } else if (stop != Line::damaged) {
        return content;
    }
    // From the damage on, each line start in turn until one reads; then on to the next damage.
    // A line start is tried once, so the whole walk is linear.
    while (!bytes.empty()) {
        std::string_view rest = bytes;
        const bool readable = (rest.rfind("song ", 0) == 0 || rest.rfind("hit ", 0) == 0 ||
                               rest.rfind("saved ", 0) == 0) &&
                              readLine(rest, content, true) == Line::read;
        if (readable) {
            content.salvaged = true;
            Line next = Line::read;
            while (!rest.empty() && (next = readLine(rest, content, true)) == Line::read) {
            }
            if (next == Line::end || rest.empty()) break;
            bytes = rest;
        }
        const size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) break;
        bytes.remove_prefix(newline + 1);
    }
    return content;
}
