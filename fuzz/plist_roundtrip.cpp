// Any file as a property list through the app's own store: read it, save what was read, read
// the saved file. The second read must give exactly the first (nothing lost, changed or merged
// by the save, every scalar in its element), and nothing may crash, leak or hang on the way.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "GameDataManager.h"
#include "PlistFuzzSupport.h"
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/ScopedSlot.h"
#include "engine/io/FileUtils.h"

namespace {

// A data folder of the fuzzing process's own, in memory when /dev/shm is there (saves flush to
// disk, which would make every run slow).
struct DataFolder {
    engine::FileUtils files;
    engine::ScopedSlot<engine::FileUtils> installed{&engine::Context::fileUtils, &files};
    std::string path;
    DataFolder() {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        path = base + "/drumkit-fuzz-" + std::to_string(::getpid()) + "/";
        std::filesystem::create_directories(path);
        files.setWritablePath(path);
    }
    ~DataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DataFolder folder;
    const std::string name = "fuzz.plist";
    {
        std::ofstream out(folder.path + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    GameDataManager* store = GameDataManager::getInstance();
    const engine::RefPtr<engine::Dictionary> first(store->readPlist(name, true));
    fuzzsupport::check(first != nullptr, "readPlist gave no dictionary");
    store->savePlistDataWitchDic(first.get(), folder.path + name);
    const engine::RefPtr<engine::Dictionary> second(store->readPlist(name, true));
    fuzzsupport::check(
        fuzzsupport::sameTree(first.get(), second.get(), fuzzsupport::sameTextAndElement),
        "the saved file reads back differently");
    engine::AutoreleasePool::drain();
    return 0;
}
