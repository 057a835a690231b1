#include "RecordJournalFormat.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace recordjournal {

namespace {

// Shortest text that reads back as the same value.
template <typename Number>
std::string numberText(Number value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

// "<bytes> <text>": a text that may hold any byte, spaces and line breaks included.
std::string sizedText(const std::string& text) {
    return std::to_string(text.size()) + " " + text;
}

}  // namespace

std::string headLines(const std::string& fileName) {
    return std::string(kHeader) + "\n" + "name " + sizedText(fileName) + "\n";
}

std::string songLine(double beginTimeSeconds, const std::string& url, float volume) {
    return "song " + numberText(beginTimeSeconds) + " " + numberText(volume) + " " +
           sizedText(url) + "\n";
}

std::string hitLine(int drumTag, double gapSeconds, float volume) {
    return "hit " + std::to_string(drumTag) + " " + numberText(gapSeconds) + " " +
           numberText(volume) + "\n";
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
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && end == text.data() + text.size();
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

RecordJournalContent parseRecordJournal(std::string_view bytes) {
    RecordJournalContent content;
    size_t lineNumber = 0;
    while (!bytes.empty()) {
        const size_t newline = bytes.find('\n');
        if (newline == std::string_view::npos) break;  // cut short mid-write
        // A sized text may hold line breaks: the line runs on to the end of the text.
        std::string_view line = bytes.substr(0, newline);
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != recordjournal::kHeader) break;
            content.hasHeader = true;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        LineReader fields(bytes);
        const std::string_view kind = fields.word();
        bool ok = false;
        if (kind == "name" && content.fileName.empty() && content.hits.empty()) {
            ok = fields.sized(content.fileName) && !content.fileName.empty();
        } else if (kind == "song" && !content.song && content.hits.empty()) {
            RecordSong song;
            ok = fields.number(song.beginTimeSeconds) && fields.number(song.volume) &&
                 fields.sized(song.url) && std::isfinite(song.beginTimeSeconds) &&
                 std::isfinite(song.volume);
            if (ok) content.song = std::move(song);
        } else if (kind == "hit" && !content.fileName.empty()) {
            // The numbers of a hit line hold no line break: read them from the line alone.
            LineReader hitFields(line);
            hitFields.word();
            RecordJournalContent::Hit hit;
            ok = hitFields.number(hit.drumTag) && hitFields.number(hit.gapSeconds) &&
                 hitFields.number(hit.volume) && hitFields.atEnd() && finiteGap(hit.gapSeconds) &&
                 std::isfinite(hit.volume);
            if (ok) {
                content.hits.push_back(hit);
                bytes.remove_prefix(newline + 1);
                continue;
            }
            break;
        }
        // A name or song line ends right after its sized text.
        if (!ok || fields.rest().empty() || fields.rest().front() != '\n') break;
        bytes = fields.rest().substr(1);
    }
    return content;
}
