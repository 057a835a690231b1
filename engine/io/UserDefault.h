#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"

// The stored settings (engine::context().userDefault): typed values by key, kept as a property
// list in the writable folder. Values are stored as text ("true"/"false", floats as plain
// decimals with enough digits to come back bit for bit), in <string> elements. A file written by
// another tool keeps its elements: a value the program did not change is written back as it was
// read, and a changed one in the element its key had when that element can hold it (a bool in
// <true/>/<false/>, or as 1 and 0 in <integer> and <real>; a float in <real>, or in <integer>
// while it is whole, else in <real>); otherwise as <string>. The file is read on first use; a
// missing or corrupt file reads as empty, and the next flush replaces it with the values held then.
// Writes stay in memory until flush(), which saves durably and atomically. Main thread only.

namespace engine {

class FileUtils;

class UserDefault {
  public:
    // The file name inside the writable folder. Not a ".plist" name, so that listings of the
    // app's recordings never take it for one.
    static constexpr const char* kFileName = "UserDefault.xml";

    // Settings kept in `files`' writable folder (looked up when first used). `files` must
    // outlive this object.
    explicit UserDefault(const FileUtils& files);
    // Settings kept in the file at `filePath`.
    explicit UserDefault(std::string filePath);
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // The value under `key`; false when the key was never written or holds no boolean.
    bool getBoolForKey(std::string_view key);
    void setBoolForKey(std::string_view key, bool value);
    // The value under `key`; 0.0f when the key was never written.
    float getFloatForKey(std::string_view key);
    // True when `key` holds a value (written, or read from the file).
    bool hasValueForKey(std::string_view key);
    void setFloatForKey(std::string_view key, float value);
    // Writes the values changed since the last flush into the file as it is now (values the
    // program did not change keep what the file holds); nothing is written when no value
    // changed. False (logged) when the file could not be written, in which case the values
    // stay in memory and a later flush tries again.
    bool flush();

    // The file the settings live in.
    std::string filePath();
    // Where a damaged or unreadable settings file was moved when it was first read; "" when
    // the file was whole or missing.
    const std::string& keptAsidePath() const { return m_keptAside; }

  private:
    void load();
    // Sets `key` to `text` (a bool's or a float's), remembering it for the next flush when it
    // changed.
    void store(std::string_view key, std::string text, bool isBool);

    const FileUtils* m_files = nullptr;
    std::string m_filePath;
    std::string m_keptAside;
    RefPtr<Dictionary> m_values;
    std::set<std::string, std::less<>> m_changed;
    bool m_rewriteAll = false;  // the file was damaged and moved aside
};

}  // namespace engine
