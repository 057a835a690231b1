/*
 * Runs the asset generator twice, reads both output trees into maps from relative path to content,
 * and compares the maps.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> readTree(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Keys are relative to root, so the same file has the same key in both trees; binary mode
        // keeps the bytes as written.
        files[fs::relative(entry.path(), root).string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
}

}  // namespace

// Two runs of the generator into fresh folders write the same files, byte for byte: no random
// stream serials, no time stamps, no dependence on thread timing.
TEST(AssetGenerator, WritesTheSameBytesEveryRun) {
    const fs::path base = fs::current_path() / "determinism";
    fs::remove_all(base);
    auto run = [&](const std::string& name) {
        const std::string command =
            std::string("\"") + DRUMKIT_ASSETGEN + "\" --out \"" + (base / name).string() + "\"";
        return std::system(command.c_str());
    };
    // launch::async starts both runs on threads of their own, so they can overlap; each writes to
    // its own folder.
    auto first = std::async(std::launch::async, run, "a");
    auto second = std::async(std::launch::async, run, "b");
    ASSERT_EQ(first.get(), 0);
    ASSERT_EQ(second.get(), 0);

    const auto a = readTree(base / "a");
    const auto b = readTree(base / "b");
    EXPECT_GT(a.size(), 30u);
    ASSERT_EQ(a.size(), b.size());
    size_t bytes = 0;
    // With equal sizes, finding every name of a in b means that both hold the same set of names.
    for (const auto& [name, content] : a) {
        auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name;
        EXPECT_TRUE(content == other->second) << name << " differs between runs";
        bytes += content.size();
    }
    RecordProperty("total_bytes", std::to_string(bytes));
    fs::remove_all(base);
}
