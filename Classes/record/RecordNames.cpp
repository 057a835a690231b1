/*
 * Makes, checks and shortens the names of recordings, working on bytes throughout. Only the search
 * for a free name looks at the disk; a rename is judged against the list it is given. The rest is
 * plain text work with no state kept between calls.
 */
#include "record/RecordNames.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/io/Utf8Repair.h"

std::string recordNameForTime(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return text;
}

std::string freeRecordName(const std::string& folder, const std::string& base) {
    const auto taken = [&](const std::string& name) {
        std::error_code error;
        // symlink_status: a dangling link still holds the name.
        return std::filesystem::exists(
            std::filesystem::symlink_status(folder + name + std::string(kRecordExtension), error));
    };
    // A NUL would end the path early: the test would look at another file (the folder itself,
    // for a name that begins with one), which is always there.
    if (base.empty() || base.find('\0') != std::string::npos) return {};
    if (!taken(base)) return base;
    // `base` itself was the first try, so the numbers start at 2: with "Kick" and "Kick (2)" taken
    // the result is "Kick (3)". Nothing is reserved, so the name is free only as of this test.
    for (int n = 2; n <= kMaxRecordNameTries; ++n) {
        std::string name = base + " (" + std::to_string(n) + ")";
        if (!taken(name)) return name;
    }
    return {};
}

RenameRefusal checkRecordRename(std::string_view oldName, std::string_view newName,
                                const std::vector<std::string>& existing) {
    // The first rule broken is the one reported. This test must stay first, since front() needs a
    // character.
    if (newName.empty()) return RenameRefusal::empty;
    if (newName.front() == '.') return RenameRefusal::dotName;
    if (newName.find('/') != std::string_view::npos) return RenameRefusal::separator;
    const bool hasControl = std::any_of(newName.begin(), newName.end(), [](char c) {
        // Where char is signed, the bytes of "é" are negative and would count as below 0x20
        // without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (hasControl) return RenameRefusal::controlCharacter;
    if (newName.size() > kMaxRecordNameBytes) return RenameRefusal::tooLong;
    // Comes before the search because `existing` may hold the old name, which would otherwise be
    // reported as taken.
    if (newName == oldName) return RenameRefusal::unchanged;
    if (std::find(existing.begin(), existing.end(), newName) != existing.end()) {
        return RenameRefusal::taken;
    }
    return RenameRefusal::none;
}

std::string mySubstr(const std::string& name) {
    std::string shown;
    int width = 0;
    size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        // The loop moves on by this length, so it has to be at least 1.
        size_t bytes = static_cast<size_t>(engine::utf8LeadLength(lead));
        int added = 30;
        if (bytes == 4) {
            added = 60;
        } else if (bytes == 3) {
            added = 30;
        } else if (bytes == 2) {
            added = 0;
        } else if (lead >= 0x80 || lead <= 0x40) {
            added = 30;  // as a signed byte these are all at most 0x40
        } else if (lead <= 0x60) {
            added = 21;
        } else {
            added = 17;
        }
        // A sequence cut short by the end of the name copies what is there.
        bytes = std::min(bytes, name.size() - i);
        shown.append(name, i, bytes);
        i += bytes;
        width += added;
        // Tested after the character is added, so the one that passes the limit is still shown: 35
        // small letters make 595, the 36th makes 612, and the result is 36 letters and the dots.
        if (width > 600) {
            return shown + "...";
        }
    }
    return shown;
}

std::string substring(const std::string& text, size_t n) {
    // The comparison also keeps the subtraction from wrapping below zero.
    return n >= text.size() ? text : text.substr(text.size() - n);
}

std::string recordDisplayName(const std::string& fileName) {
    // Only the last dot counts: "a.b.plist" gives "a.b".
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}
