// Any file as a take's journal left behind: read, salvaged and recovered by a start as the
// program does it. Whatever it holds, the start ends, the journal is gone (made a recording,
// removed, or moved aside), the recording holds exactly the hits that can be read, in order,
// nothing else in the folder is touched, no temporary file is left, and a second start finds
// nothing more to do.
//
// The first byte chooses the setting: bit 0, a file of the journal's recording name is there
// already; bit 1, the journal is the second one of its name. The rest is the journal.

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/base/Dictionary.h"
#include "engine/base/Ref.h"
#include "engine/io/PlistReader.h"
#include "record/RecordFile.h"
#include "record/RecordJournalFormat.h"
#include "record/RecordJournalRecovery.h"

namespace {

const std::string kOther = "not the take\n";

// One folder for the whole run, in memory when it can be (saves flush to disk).
const std::string& folder() {
    static const std::string path = [] {
        std::string pattern =
            (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : std::string("/tmp")) +
            "/drumkit-fuzz-journal-XXXXXX";
        if (!mkdtemp(pattern.data())) fuzzsupport::fail("cannot make a folder");
        return pattern + "/";
    }();
    return path;
}

std::vector<std::string> entries() {
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder().c_str())) {
        while (const dirent* entry = readdir(directory)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(directory);
    }
    return names;
}

void clear() {
    for (const std::string& name : entries()) unlink((folder() + name).c_str());
}

void removeFolder() {
    clear();
    rmdir(folder().c_str());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using fuzzsupport::check;
    if (size == 0) return 0;
    const uint8_t setting = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The readers alone.
    const RecordJournalContent parsed = parseRecordJournal(bytes);
    const RecordJournalContent salvaged = salvageRecordJournal(bytes);
    for (const RecordJournalContent* content : {&parsed, &salvaged}) {
        for (const auto& hit : content->hits) {
            check(std::isfinite(hit.gapSeconds) && hit.gapSeconds >= 0, "a gap that cannot be");
            check(std::isfinite(hit.volume), "a volume that is not a number");
        }
    }
    if (parsed.hasHeader && !parsed.fileName.empty()) {
        check(salvaged.fileName == parsed.fileName, "the salvage lost a name that was read");
        check(salvaged.hits.size() >= parsed.hits.size(), "the salvage read fewer hits");
        for (size_t i = 0; i < parsed.hits.size(); ++i) {
            check(salvaged.hits[i].drumTag == parsed.hits[i].drumTag &&
                      salvaged.hits[i].gapSeconds == parsed.hits[i].gapSeconds,
                  "the salvage changed a hit that was read");
        }
    }

    // A start on a folder holding the journal.
    // After the folder's name is made, so the name outlives the removal at exit.
    static const bool removedAtExit = !folder().empty() && std::atexit(removeFolder) == 0;
    (void)removedAtExit;
    clear();
    const std::string journal = (setting & 2) ? ".t.plist.2.journal" : ".t.plist.journal";
    {
        std::ofstream out(folder() + journal, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (setting & 1) {
        std::ofstream(folder() + "t.plist", std::ios::binary) << kOther;
    }
    const JournalRecovery report = recoverRecordJournals(folder());
    check(report.recovered.size() + report.movedAside.size() <= 1, "one journal, two outcomes");
    if (setting & 1) check(readFile(folder() + "t.plist") == kOther, "another file was changed");

    size_t files = 0;
    for (const std::string& name : entries()) {
        ++files;
        check(name != journal, "the journal outlived the start");
        check(name.size() < 4 || name.compare(name.size() - 4, 4, ".tmp") != 0,
              "a temporary file was left");
    }
    check(files <= 1u + (setting & 1), "files the start did not say it made");
    if (!report.recovered.empty()) {
        const RecoveredRecording& made = report.recovered.front();
        check(made.fileName.find('/') == std::string::npos && made.fileName.front() != '.',
              "a recording outside the folder or hidden");
        engine::Dictionary root;
        check(engine::PlistReader::readFile(folder() + made.fileName, root) ==
                  engine::PlistReadResult::ok,
              "the recovered recording does not read");
        const RecordContent content = RecordContent::fromDictionary(root);
        check(made.hits == salvaged.hits.size(), "the recording's hits are not the journal's");
        check(content.entries().size() == made.hits + 1, "entries besides the hits and the end");
        for (size_t i = 0; i < made.hits; ++i) {
            check(content.entries()[i].drumTag == salvaged.hits[i].drumTag,
                  "a hit on another pad, or out of order");
        }
    }
    for (const std::string& aside : report.movedAside) {
        check(readFile(aside) == bytes, "the journal moved aside is not the journal");
    }

    const JournalRecovery again = recoverRecordJournals(folder());
    check(again.recovered.empty() && again.movedAside.empty(), "a second start did more");
    engine::AutoreleasePool::drain();
    return 0;
}
