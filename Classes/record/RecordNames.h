#pragma once

#include <string>
#include <string_view>
#include <vector>

// Names of recordings: the name a new one takes, the names a rename accepts, and the short form
// a long name is shown in. Names are byte strings (UTF-8 from the user); a recording's file is
// its name followed by ".plist". Any thread: these functions touch no engine object.

// The file name extension of every recording.
inline constexpr std::string_view kRecordExtension = ".plist";

// "2024-03-05 14:07:09" for that local time (year, month 1-12, day, hour, minute, second).
std::string recordNameForTime(int year, int month, int day, int hour, int minute, int second);

// `base` when no file `base`.plist is in `folder` (ending with '/'), else the first of
// "`base` (2)", "`base` (3)", ... that is free. Empty when `base` cannot name a file (it is
// empty or holds a NUL byte) or when the first kMaxRecordNameTries names are all taken.
std::string freeRecordName(const std::string& folder, const std::string& base);
inline constexpr int kMaxRecordNameTries = 10000;

// Why a rename to a new name is refused.
enum class RenameRefusal {
    none,              // accepted
    empty,             // "" (nothing typed)
    dotName,           // ".", "..", or any name starting with "." (hidden, or the folder itself)
    separator,         // holds "/"
    controlCharacter,  // holds a byte below 0x20 or 0x7F
    tooLong,           // the file name (name + ".plist") would not fit in one folder entry
    unchanged,         // the recording's own name
    taken,             // another recording already has it
};

// The longest name accepted: its file name must fit the 255 bytes of a folder entry.
inline constexpr size_t kMaxRecordNameBytes = 255 - kRecordExtension.size();

// Checks `newName` for the recording now called `oldName`, among the names `existing` (the
// listed recordings; `oldName` may be among them).
RenameRefusal checkRecordRename(std::string_view oldName, std::string_view newName,
                                const std::vector<std::string>& existing);

// A name shown in a row: the whole name, or, once its width passes 600 (capitals 21, small
// letters 17, a three-byte character 30, a four-byte one 60, a two-byte one 0, any other byte
// 30), what came before plus "...". A character is never cut.
std::string mySubstr(const std::string& name);

// The last `n` bytes of `text` (all of it when it is shorter).
std::string substring(const std::string& text, size_t n);

// A file's display name: its name up to, not including, its last "." (the whole name when it
// has none).
std::string recordDisplayName(const std::string& fileName);
