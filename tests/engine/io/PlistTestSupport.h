#pragma once

// Helpers shared by the io tests: a scratch folder that removes itself, file helpers, and a
// JSON view of value objects for comparing whole documents.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"

namespace testsupport {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-io-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending with '/'.
    std::string path() const { return m_path + "/"; }
    std::string file(const std::string& name) const { return path() + name; }
    // Names of every entry in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string m_path;
};

// Runs `check` in a child process as an ordinary user: the test's own user, or "nobody" when
// the tests run as root (who may read any file, so permission faults cannot show). `folder`
// is opened to that user first. True when `check` returned true.
inline bool runAsOrdinaryUser(const std::string& folder, const std::function<bool()>& check) {
    if (::geteuid() == 0) ::chmod(folder.c_str(), 0777);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Strings as JSON strings, dictionaries as objects, arrays as arrays; anything else as null.
// No recursion limit matters here: test documents are shallow.
inline nlohmann::json toJson(const engine::Ref* value) {
    if (const auto* text = dynamic_cast<const engine::String*>(value)) {
        return text->getString();
    }
    if (const auto* dictionary = dynamic_cast<const engine::Dictionary*>(value)) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& entry : dictionary->entries()) {
            object[entry.key] = toJson(entry.value.get());
        }
        return object;
    }
    if (const auto* array = dynamic_cast<const engine::Array*>(value)) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& element : array->objects()) list.push_back(toJson(element.get()));
        return list;
    }
    return nullptr;
}

}  // namespace testsupport
