#include "engine/io/PlistReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/base/String.h"
#include "engine/io/Utf8Repair.h"

namespace engine {

namespace {

// Whitespace-only text is kept when it is an element's only child, so <string>  </string>
// keeps its spaces; comments, processing instructions and the DOCTYPE are skipped.
constexpr unsigned kParseOptions =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol | pugi::parse_ws_pcdata_single;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string checkedText(std::string_view text) {
    if (isValidUtf8(text)) return std::string(text);
    return repairUtf8(text);
}

// The character data of a scalar element (text and CDATA pieces joined). False when the
// element holds another element, which no plist scalar may.
bool elementText(pugi::xml_node element, std::string& out) {
    out.clear();
    pugi::xml_node child = element.first_child();
    if (!child) return true;
    if (!child.next_sibling() && child.type() == pugi::node_pcdata) {
        out = checkedText(child.value());
        return true;
    }
    std::string raw;
    for (; child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            raw += child.value();
        } else if (type == pugi::node_element) {
            return false;
        }
    }
    out = checkedText(raw);
    return true;
}

pugi::xml_node nextElement(pugi::xml_node node) {
    while (node && node.type() != pugi::node_element) node = node.next_sibling();
    return node;
}

// One open container during the walk: where its next child is and where values go.
struct Frame {
    pugi::xml_node cursor;  // next child node of the XML container still to visit
    Dictionary* dictionary = nullptr;
    Array* array = nullptr;
};

// Makes the value for a non-container element; nullptr when the element is not a plist value.
RefPtr<Ref> scalarValue(pugi::xml_node element, std::string_view name, std::string& scratch) {
    if (name == "string") {
        if (!elementText(element, scratch)) return nullptr;
        return RefPtr<Ref>::adopt(new String(std::move(scratch)));
    }
    if (name == "integer" || name == "real" || name == "date") {
        if (!elementText(element, scratch)) return nullptr;
        return RefPtr<Ref>::adopt(new String(std::string(trimmed(scratch))));
    }
    if (name == "true" || name == "false") {
        if (nextElement(element.first_child())) return nullptr;
        return RefPtr<Ref>::adopt(new String(std::string(name)));
    }
    if (name == "data") {
        if (!elementText(element, scratch)) return nullptr;
        std::string base64;
        for (char c : scratch) {
            if (!isSpace(c)) base64 += c;
        }
        return RefPtr<Ref>::adopt(new String(std::move(base64)));
    }
    return nullptr;
}

bool convert(pugi::xml_node rootDict, Dictionary& root) {
    std::vector<Frame> stack;
    stack.push_back({rootDict.first_child(), &root, nullptr});
    std::string pendingKey;
    bool haveKey = false;
    std::string scratch;

    while (!stack.empty()) {
        Frame& frame = stack.back();
        const pugi::xml_node element = nextElement(frame.cursor);
        if (!element) {
            if (frame.dictionary && haveKey) return false;  // a key without a value
            stack.pop_back();
            continue;
        }
        frame.cursor = element.next_sibling();
        const std::string_view name = element.name();

        if (frame.dictionary && !haveKey) {
            if (name != "key" || !elementText(element, pendingKey)) return false;
            haveKey = true;
            continue;
        }

        RefPtr<Ref> value;
        Frame child;
        const bool isDict = name == "dict";
        if (isDict || name == "array") {
            if (static_cast<int>(stack.size()) >= PlistReader::kMaxDepth) return false;
            child.cursor = element.first_child();
            if (isDict) {
                auto* dictionary = new Dictionary();
                child.dictionary = dictionary;
                value = RefPtr<Ref>::adopt(dictionary);
            } else {
                auto* array = new Array();
                child.array = array;
                value = RefPtr<Ref>::adopt(array);
            }
        } else {
            value = scalarValue(element, name, scratch);
            if (!value) return false;
        }

        if (frame.dictionary) {
            frame.dictionary->setObject(pendingKey, std::move(value));
            haveKey = false;
        } else {
            frame.array->addObject(std::move(value));
        }
        // `frame` may dangle after this push.
        if (child.dictionary || child.array) stack.push_back(child);
    }
    return true;
}

PlistReadResult parseMutable(char* bytes, size_t size, Dictionary& root) {
    root.removeAllObjects();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer_inplace(bytes, size, kParseOptions, pugi::encoding_auto);
    if (!parsed) return PlistReadResult::malformed;

    pugi::xml_node top = nextElement(document.first_child());
    if (!top || nextElement(top.next_sibling())) return PlistReadResult::malformed;
    if (std::string_view(top.name()) == "plist") {
        top = nextElement(top.first_child());
        if (!top || nextElement(top.next_sibling())) return PlistReadResult::malformed;
    }
    if (std::string_view(top.name()) != "dict") return PlistReadResult::malformed;
    if (!convert(top, root)) {
        root.removeAllObjects();
        return PlistReadResult::malformed;
    }
    return PlistReadResult::ok;
}

}  // namespace

PlistReadResult PlistReader::parse(std::string_view bytes, Dictionary& root) {
    if (bytes.size() > kMaxBytes) {
        root.removeAllObjects();
        return PlistReadResult::tooLarge;
    }
    std::string copy(bytes);
    return parseMutable(copy.data(), copy.size(), root);
}

PlistReadResult PlistReader::readFile(const std::string& path, Dictionary& root) {
    root.removeAllObjects();
    // Non-blocking, so a FIFO in place of the file cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            log("PlistReader: cannot open \"%s\": %s", path.c_str(), std::strerror(errno));
        }
        return PlistReadResult::missing;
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
    std::string bytes(static_cast<size_t>(status.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the file shrank while being read: parse what is there
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    bytes.resize(done);
    const PlistReadResult result = parseMutable(bytes.data(), bytes.size(), root);
    if (result == PlistReadResult::malformed) {
        log("PlistReader: \"%s\" is not a property list with a dictionary root", path.c_str());
    }
    return result;
}

}  // namespace engine
