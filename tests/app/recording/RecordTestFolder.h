/*
 * Gives a test a private directory below the system's temporary one, with helpers that put raw
 * bytes into it, read them back and look for a file. Cleanup hangs on the object's lifetime, so it
 * also runs when an ASSERT leaves the test early.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/base/Ref.h"
#include "engine/io/AtomicFileWriter.h"

// A fresh temporary folder for recording files, removed with the object. `path` ends with '/'.
struct RecordTestFolder {
    std::string path;

    RecordTestFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "drumkit-rec-XXXXXX").string();
        // mkdtemp fills in the X's inside the buffer itself. If it fails, `path` stays empty and
        // the destructor deletes nothing.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern + "/";
    }
    ~RecordTestFolder() {
        // An empty hook replaces one a test may have left installed.
        engine::setAtomicWriteHookForTesting({});
        engine::AutoreleasePool::drain();
        std::error_code error;
        if (!path.empty()) std::filesystem::remove_all(path, error);
    }
    RecordTestFolder(const RecordTestFolder&) = delete;
    RecordTestFolder& operator=(const RecordTestFolder&) = delete;

    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path + name, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }
    bool has(const std::string& name) const { return std::filesystem::exists(path + name); }
};
