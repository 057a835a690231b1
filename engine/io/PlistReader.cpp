#include "engine/io/PlistReader.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/io/PlistBuilder.h"
#include "engine/io/XmlText.h"

namespace engine {

namespace {

static_assert(PlistReader::kMaxDepth == PlistBuilder::kMaxDepth);

// One pass of expat over a document, its events handed to a PlistBuilder.
class ExpatRead {
  public:
    ExpatRead(Dictionary& root, size_t size)
        : m_parser(XML_ParserCreate("UTF-8")), m_builder(root, size) {
        if (!m_parser) return;
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ExpatRead::onStart, &ExpatRead::onEnd);
        // A document that declares entities is refused: no property list needs one, and so
        // nothing is ever expanded (or fetched: external DTDs and entities are never read).
        XML_SetEntityDeclHandler(m_parser, &ExpatRead::onEntityDeclaration);
        XML_SetSkippedEntityHandler(m_parser, &ExpatRead::onSkippedEntity);
    }
    ~ExpatRead() {
        if (m_parser) XML_ParserFree(m_parser);
    }
    ExpatRead(const ExpatRead&) = delete;
    ExpatRead& operator=(const ExpatRead&) = delete;

    // Feeds the next piece of the document; `last` on the final one. False once the document
    // is known not to be a well-formed property list.
    bool feed(const char* bytes, size_t size, bool last) {
        if (!m_parser) return false;
        return XML_Parse(m_parser, bytes, static_cast<int>(size), last ? 1 : 0) == XML_STATUS_OK;
    }
    // The same, for a piece written into the parser's own buffer (see buffer()).
    bool feedBuffer(size_t size, bool last) {
        if (!m_parser) return false;
        return XML_ParseBuffer(m_parser, static_cast<int>(size), last ? 1 : 0) == XML_STATUS_OK;
    }
    char* buffer(size_t size) {
        return m_parser ? static_cast<char*>(XML_GetBuffer(m_parser, static_cast<int>(size)))
                        : nullptr;
    }
    bool complete() const { return m_builder.rootEnded(); }
    void keepWhatEnded() { m_builder.keepWhatEnded(); }

  private:
    static ExpatRead& of(void* data) { return *static_cast<ExpatRead*>(data); }
    void stop() { XML_StopParser(m_parser, XML_FALSE); }
    // Character data matters only inside keys and scalars, and around the root inside
    // <plist> (white space only); elsewhere the parser need not report it.
    void listenForText() {
        const bool listen = m_builder.wantsText() || m_builder.acceptsSpaceOnly();
        XML_SetCharacterDataHandler(m_parser, listen ? &ExpatRead::onText : nullptr);
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
        ExpatRead& read = of(data);
        size_t length = 0;  // names are short: no call to strlen
        while (name[length] != 0) ++length;
        if (!read.m_builder.startElement({name, length})) return read.stop();
        read.listenForText();
    }
    static void XMLCALL onEnd(void* data, const XML_Char*) {
        ExpatRead& read = of(data);
        if (!read.m_builder.endElement()) return read.stop();
        read.listenForText();
    }
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        ExpatRead& read = of(data);
        const std::string_view piece(text, static_cast<size_t>(length));
        if (read.m_builder.wantsText()) {
            read.m_builder.text(piece);
        } else if (piece.find_first_not_of(" \t\n\r") != std::string_view::npos) {
            read.stop();
        }
    }
    static void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int,
                                            const XML_Char*, const XML_Char*, const XML_Char*,
                                            const XML_Char*) {
        of(data).stop();
    }
    static void XMLCALL onSkippedEntity(void* data, const XML_Char*, int) { of(data).stop(); }

    XML_Parser m_parser;
    PlistBuilder m_builder;
};

// The parser copies what it is fed into its own buffer: feeding it in pieces keeps that buffer
// small.
constexpr size_t kPiece = size_t{256} * 1024;

// Reads UTF-8 `text` into `root`. On damage, `root` keeps what `damage` asks for.
bool readXml(std::string_view text, Dictionary& root, PlistDamage damage) {
    ExpatRead read(root, text.size());
    bool ok = true;
    size_t at = 0;
    do {
        const size_t size = std::min(kPiece, text.size() - at);
        ok = read.feed(text.data() + at, size, at + size == text.size());
        at += size;
    } while (ok && at < text.size());
    if (ok && read.complete()) return true;
    if (damage == PlistDamage::keepReadable) {
        read.keepWhatEnded();
    } else {
        root.removeAllObjects();
    }
    return false;
}

// The same, for text that holds characters XML does not allow: read with them replaced.
bool readRepairedXml(std::string_view text, Dictionary& root, PlistDamage damage) {
    ExpatRead read(root, text.size());
    XmlTextRepair repair(text);
    bool ok = true;
    while (ok && !repair.done()) {
        char* buffer = read.buffer(kPiece);
        if (!buffer) {
            ok = false;
            break;
        }
        const size_t written = repair.copy(buffer, kPiece);
        ok = read.feedBuffer(written, repair.done());
    }
    if (ok && read.complete()) return true;
    if (damage == PlistDamage::keepReadable) {
        read.keepWhatEnded();
    } else {
        root.removeAllObjects();
    }
    return false;
}

PlistReadResult parseText(std::string_view bytes, Dictionary& root, PlistDamage damage) {
    root.removeAllObjects();
    std::string transcoded;
    const std::string_view text = xmlTextAsUtf8(bytes, transcoded);
    if (readXml(text, root, damage)) return PlistReadResult::ok;
    // The parser stops at the first character XML does not allow: a document that holds one
    // is read again with each replaced by U+FFFD.
    if (!holdsNonXmlCharacters(text)) return PlistReadResult::malformed;
    root.removeAllObjects();
    return readRepairedXml(text, root, damage) ? PlistReadResult::ok : PlistReadResult::malformed;
}

}  // namespace

PlistReadResult PlistReader::parse(std::string_view bytes, Dictionary& root, PlistDamage damage) {
    if (bytes.size() > kMaxBytes) {
        root.removeAllObjects();
        return PlistReadResult::tooLarge;
    }
    return parseText(bytes, root, damage);
}

PlistReadResult PlistReader::readFile(const std::string& path, Dictionary& root,
                                      PlistDamage damage) {
    root.removeAllObjects();
    // Non-blocking, so a FIFO in place of the file cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return PlistReadResult::missing;
        log("PlistReader: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        return PlistReadResult::unreadable;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        log("PlistReader: \"%s\" is not a readable file", path.c_str());
        return PlistReadResult::missing;
    }
    if (static_cast<unsigned long long>(status.st_size) > kMaxBytes) {
        ::close(fd);
        log("PlistReader: \"%s\" is too large (%lld bytes)", path.c_str(),
            static_cast<long long>(status.st_size));
        return PlistReadResult::tooLarge;
    }
    const size_t size = static_cast<size_t>(status.st_size);
    const std::unique_ptr<char[]> bytes(new char[size + 1]);  // filled by read() below
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes.get() + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            log("PlistReader: cannot read \"%s\": %s", path.c_str(), std::strerror(error));
            return PlistReadResult::unreadable;
        }
        if (got == 0) break;  // the file shrank while being read: parse what is there
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    const PlistReadResult result = parseText({bytes.get(), done}, root, damage);
    if (result == PlistReadResult::malformed && damage == PlistDamage::empty) {
        log("PlistReader: \"%s\" is not a property list with a dictionary root", path.c_str());
    }
    return result;
}

}  // namespace engine
