/*
 * Lists a folder's recordings and tells how long each one is, opening as little as it can. A
 * listing drops entries by file type, then by name, and only what is left has its first bytes read
 * and walked as XML. The walk works on views into one stack buffer, so it copies nothing. Listing
 * again replaces the names but keeps the remembered lengths, which are checked against the file's
 * time and size at each question.
 */
#include "record/RecordLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordNames.h"

namespace fs = std::filesystem;

namespace {

// Enough for the head of any property list our writer or another makes: the declaration, the
// document type, the root and its first key.
constexpr size_t kHeadBytes = 4096;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Walks the head of a property list's XML text.
class HeadReader {
  public:
    explicit HeadReader(std::string_view text) : m_rest(text) {}

    // Skips white space, comments, the declaration and the document type.
    void skipProlog() {
        // Each turn removes one construct, and the loop ends at the first text that is none of
        // them, normally the root tag. A construct that never closes empties the rest, so the next
        // turn returns.
        for (;;) {
            skipSpace();
            if (take("<?")) {
                skipPast("?>");
            } else if (take("<!--")) {
                skipPast("-->");
            } else if (take("<!DOCTYPE")) {
                skipPast(">");
            } else {
                return;
            }
        }
    }
    // White space and comments.
    void skipMisc() {
        for (;;) {
            skipSpace();
            if (!take("<!--")) return;
            skipPast("-->");
        }
    }
    // The element's start tag `<name ...>` (or `<name/>` when `empty` may be given).
    bool startTag(std::string_view name, bool* empty = nullptr) {
        skipMisc();
        // A mismatch may already have used up the "<", so a failed call cannot be followed by a
        // try for another tag; the caller gives up at the first false.
        if (!take("<") || !take(name)) return false;
        if (m_rest.empty()) return false;
        const char next = m_rest.front();
        if (next != '>' && next != '/' && !isSpace(next)) {
            return false;  // another element whose name begins the same
        }
        const size_t close = m_rest.find('>');
        if (close == std::string_view::npos) return false;
        // For "<dict/>" the rest after the name is "/>", so close is 1 and the character before it
        // is the slash. For "<dict>" close is 0 and there is nothing before it to look at.
        const bool selfClosing = close > 0 && m_rest[close - 1] == '/';
        m_rest.remove_prefix(close + 1);
        if (empty) *empty = selfClosing;
        // A self-closing tag has no content to walk into, so it counts only for a caller that
        // passed `empty`.
        return !selfClosing || empty;
    }
    // The text up to `</name>`, which is passed.
    bool textUntil(std::string_view end, std::string_view& text) {
        // An end tag beyond the bytes that were read is not found, and the file then does not
        // count as a recording.
        const size_t at = m_rest.find(end);
        if (at == std::string_view::npos) return false;
        text = m_rest.substr(0, at);
        m_rest.remove_prefix(at + end.size());
        return true;
    }

  private:
    void skipSpace() {
        while (!m_rest.empty() && isSpace(m_rest.front())) m_rest.remove_prefix(1);
    }
    bool take(std::string_view word) {
        // substr stops at the end of the view, so a rest shorter than the word compares unequal.
        if (m_rest.substr(0, word.size()) != word) return false;
        m_rest.remove_prefix(word.size());
        return true;
    }
    void skipPast(std::string_view end) {
        const size_t at = m_rest.find(end);
        m_rest = at == std::string_view::npos ? std::string_view() : m_rest.substr(at + end.size());
    }

    std::string_view m_rest;
};

bool isRecordingKey(std::string_view key) {
    if (key == "bgMusic") return true;
    // One to ten digits: "12" passes, "12a" and a key of eleven digits do not.
    return !key.empty() && key.size() <= 10 &&
           key.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

bool readsAsRecording(const std::string& path) {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait. The type is then checked
    // on the open descriptor, so it is the type of the very file that is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status {};
    char buffer[kHeadBytes];
    ssize_t got = -1;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        do {
            got = ::read(fd, buffer, sizeof buffer);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    // Still -1 when the file is not a regular one, 0 when it is empty.
    if (got <= 0) return false;
    std::string_view head(buffer, static_cast<size_t>(got));
    if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);  // a UTF-8 byte order mark
    HeadReader reader(head);
    reader.skipProlog();
    std::string_view key;
    bool emptyEntry = false;
    // The order is the nesting of the document, and each step goes on where the last one stopped.
    // `emptyEntry` is not looked at afterwards; passing it is what lets "<dict/>" through as an
    // entry.
    return reader.startTag("plist") && reader.startTag("dict") && reader.startTag("key") &&
           reader.textUntil("</key>", key) && isRecordingKey(key) &&
           reader.startTag("dict", &emptyEntry);
}

std::vector<std::string> getFilePathAtVec(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error))) fs::create_directories(folder, error);
    fs::directory_iterator it(folder, error);
    if (error) {
        engine::log("recordings: cannot list \"%s\": %s", folder.c_str(), error.message().c_str());
        return names;
    }
    // An error while stepping ends the loop and keeps the names found so far.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        // Status follows links, as stat() does: a link to a recording is listed.
        if (!it->is_regular_file(statusError)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() < 5 || substring(name, 5) != "plist") continue;
        if (!readsAsRecording(it->path().string())) continue;
        names.push_back(recordDisplayName(name));
    }
    // Names that begin with a zero-padded date sort by time, so descending order puts the newest
    // first.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

void RecordLibrary::reload() {
    m_names = getFilePathAtVec(m_folder);
}

double RecordLibrary::lengthOf(const std::string& fileName) {
    const std::string path = m_folder + fileName;
    std::error_code timeError;
    std::error_code sizeError;
    // Taken before the file is read: if it is changed during the read, the entry holds the older
    // stamp, and the next call sees the difference and reads again.
    const auto modified = fs::last_write_time(path, timeError);
    const auto size = fs::file_size(path, sizeError);
    if (timeError || sizeError) {
        m_lengths.erase(fileName);
        return 0;
    }
    auto known = m_lengths.find(fileName);
    if (known != m_lengths.end() && known->second.modified == modified &&
        known->second.size == size) {
        return known->second.lengthSeconds;
    }
    engine::Dictionary root;
    engine::PlistReader::readFile(path, root);
    ++m_filesRead;
    const double length = recordLengthSeconds(root);
    m_lengths[fileName] = Known{modified, size, length};
    return length;
}
