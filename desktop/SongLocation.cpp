/*
 * Percent-encodes paths that are not valid UTF-8 and decodes locations back to the same bytes. The
 * two functions undo each other for absolute paths: a path handed out plain starts with "/", so
 * decoding can't mistake it for a URI.
 */
#include "desktop/SongLocation.h"

#include "engine/io/Utf8Repair.h"

namespace desktop {

namespace {

constexpr std::string_view kScheme = "file://";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string songLocationForPath(const std::string& path) {
    if (engine::isValidUtf8(path)) return path;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri(kScheme);
    for (const char c : path) {
        // Unsigned first: where char is signed, byte 0xE9 would be negative and index outside
        // kHex. Here it gives 14 and 9, so "%E9".
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

std::string songPathForLocation(std::string_view location) {
    if (location.substr(0, kScheme.size()) != kScheme) return std::string(location);
    std::string_view rest = location.substr(kScheme.size());
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest.front() != '/') return {};
    std::string path;
    path.reserve(rest.size());
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" at the end leaves -1 and is refused.
        const int high = i + 2 < rest.size() ? hexValue(rest[i + 1]) : -1;
        const int low = i + 2 < rest.size() ? hexValue(rest[i + 2]) : -1;
        if (high < 0 || low < 0) return {};
        const char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') return {};
        path += byte;
        i += 2;
    }
    return path;
}

}  // namespace desktop
