/*
 * Checks how recordings kept as property list files in a folder are recognised, listed, measured
 * and named. The library tests write real files into a RecordTestFolder, hand its path to the code
 * under test and compare the answers, with recordingWithTimes building the contents. The name
 * tests run mostly on tables of inputs and touch the disk only where a name has to work as a file.
 * Both halves share one rule: the ".plist" ending belongs to the file, not to the name a user
 * sees.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "TimeText.h"
#include "record/RecordLibrary.h"
#include "record/RecordNames.h"
#include "tests/app/recording/RecordTestFolder.h"

namespace {

// A recording whose entries hold these times.
std::string recordingWithTimes(const std::vector<std::string>& times, bool song = false) {
    // Each time is the gap since the entry before, so a recording's length is the sum of its
    // times, not the last one.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    if (song) {
        // The song's begin time of 30 lies outside the numbered entries. A length that wrongly
        // counted it would be 33 instead of 3 in the test that measures such a file.
        xml +=
            "<key>bgMusic</key><dict><key>beginTime</key><string>30.000000</string>"
            "<key>URL</key><string>/s.ogg</string></dict>";
    }
    for (size_t i = 0; i < times.size(); ++i) {
        xml += "<key>" + std::to_string(i + 1) + "</key><dict><key>time</key><string>" + times[i] +
               "</string></dict>";
    }
    return xml + "</dict></plist>";
}

TEST(RecordLibrary, ListsRecordingFilesNewestFirst) {
    RecordTestFolder folder;
    // "xplist" and "plist" have no dot but are expected in the list, so a file qualifies by ending
    // in "plist". Only a full ".plist" is dropped from the shown name, which is why these two keep
    // theirs whole.
    for (const char* name : {"2024-03-05 14:07:09.plist", "2024-03-06 08:00:00.plist",
                             "Alpha.plist", "xplist", "abc.txt", "plist", "a.b.plist",
                             "2024-03-05 14:07:09 (2).plist", "\xC3\xA9t\xC3\xA9.plist"}) {
        folder.write(name, recordingWithTimes({"1.000000", "0.500000"}));
    }
    // Named like recordings, but none is one: never listed (so never deleted with them).
    folder.write("notes.plist", "buy milk\n");
    folder.write("empty.plist", "");
    folder.write("settings.plist",
                 "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>drumVolume_1</key>"
                 "<string>1</string></dict></plist>");
    // Opening a pipe for reading normally waits for a writer, so a listing that opened it like a
    // regular file could hang here.
    ASSERT_EQ(::mkfifo((folder.path + "pipe.plist").c_str(), 0600), 0);
    std::filesystem::create_directory(folder.path + "old.plist");
    // A link to a recording is listed under the link's own name, while one whose target is missing
    // is left out.
    std::filesystem::create_symlink(folder.path + "Alpha.plist", folder.path + "Link.plist");
    std::filesystem::create_symlink(folder.path + "gone", folder.path + "Dangling.plist");

    // Descending byte order, which puts the newest first because the default names start with the
    // date. It is the order of the names without their ending: with ".plist" attached, the space
    // before "(2)" would sort below the dot and the two 14:07:09 entries would swap.
    const std::vector<std::string> expected = {
        "\xC3\xA9t\xC3\xA9",  // bytes above 0x7F sort after every letter
        "xplist",
        "plist",
        "a.b",
        "Link",
        "Alpha",
        "2024-03-06 08:00:00",
        "2024-03-05 14:07:09 (2)",
        "2024-03-05 14:07:09",
    };
    EXPECT_EQ(getFilePathAtVec(folder.path), expected);

    RecordLibrary library(folder.path);
    library.reload();
    EXPECT_EQ(library.names(), expected);
    EXPECT_EQ(library.count(), 9);
}

// What another writer makes of a recording reads as one too; other property lists and other
// files do not.
TEST(RecordLibrary, AFileReadsAsARecordingByItsHead) {
    const std::string entry = "<key>1</key><dict><key>time</key><string>1</string></dict>";
    // The verdict rests on the first key of the root dictionary: a number followed by a
    // dictionary, or "bgMusic". Nothing after that has to be complete, so the other writer's file
    // passes although it breaks off, and the settings list fails although a numbered entry follows
    // its first key.
    const struct {
        const char* what;
        std::string bytes;
        bool recording;
    } cases[] = {
        {"ours", recordingWithTimes({"1.000000", "0.500000"}), true},
        {"over a song", recordingWithTimes({"3.000000"}, true), true},
        {"another writer's layout",
         "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
         "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<!-- made elsewhere -->\n<plist version=\"1.0\">\n<dict>\n\t<key>2</key>\n\t<dict/>\n",
         true},
        {"text", "2024-03-05 14:07:09\n", false},
        {"empty", "", false},
        {"a settings list",
         "<plist><dict><key>bgVolume</key><string>1</string>" + entry + "</dict></plist>", false},
        {"an empty root", "<plist version=\"1.0\"><dict/></plist>", false},
        {"an entry that is no dictionary", "<plist><dict><key>1</key><string>x</string>", false},
        {"a root that is an array", "<plist><array>" + entry + "</array></plist>", false},
        {"a binary list", "bplist00\xd1\x01\x02", false},
        {"another element named like plist", "<plistx><dict>" + entry, false},
        {"a signed key", "<plist><dict><key>-1</key><dict/>", false},
    };
    RecordTestFolder folder;
    for (const auto& c : cases) {
        // Every case reuses one path, so the answer has to come from the bytes now in the file.
        folder.write("f.plist", c.bytes);
        EXPECT_EQ(readsAsRecording(folder.path + "f.plist"), c.recording) << c.what;
    }
    EXPECT_FALSE(readsAsRecording(folder.path + "missing.plist"));
    EXPECT_FALSE(readsAsRecording(folder.path));  // a folder
}

TEST(RecordLibrary, AFolderThatCannotBeListedGivesNoRecordings) {
    RecordTestFolder folder;
    // Missing: made, then listed (empty).
    const std::string missing = folder.path + "data/drumkit/";
    EXPECT_TRUE(getFilePathAtVec(missing).empty());
    // Both missing levels, "data" and "drumkit", are created by the listing call itself.
    EXPECT_TRUE(std::filesystem::is_directory(missing));
    // A file where the folder should be: cannot be made nor opened.
    folder.write("blocked", "x");
    EXPECT_TRUE(getFilePathAtVec(folder.path + "blocked/").empty());
    EXPECT_TRUE(getFilePathAtVec(folder.path + "blocked/below/").empty());
    RecordLibrary library(folder.path + "blocked/");
    library.reload();
    EXPECT_EQ(library.count(), 0);
}

TEST(RecordLibrary, LengthsAreReadPerRowAndRememberedWhileTheFileIsUnchanged) {
    RecordTestFolder folder;
    for (int i = 0; i < 1000; ++i) {
        // Counting from 1000 gives names r1000 to r1999, so r1500 used below exists.
        std::string name = std::to_string(1000 + i);
        name.insert(name.begin(), 'r');
        folder.write(name + ".plist", recordingWithTimes({"1.250000", "0.500000", "2.000000"}));
    }
    folder.write("song.plist", recordingWithTimes({"3.000000"}, true));
    folder.write("broken.plist", "<plist><dict><key>1</key>");
    RecordLibrary library(folder.path);
    library.reload();
    EXPECT_EQ(library.count(), 1001);   // broken.plist breaks off inside its first entry
    // Leaving out broken.plist takes a look at its contents, so this counter does not include the
    // checks made while listing.
    EXPECT_EQ(library.filesRead(), 0);  // listing reads no recording

    // Lengths are asked for by file name with its ending, unlike the names the library lists. The
    // sum is 1.25 + 0.5 + 2 = 3.75.
    EXPECT_DOUBLE_EQ(library.lengthOf("r1500.plist"), 3.75);
    EXPECT_DOUBLE_EQ(library.lengthOf("r1500.plist"), 3.75);
    // Two questions, one read: the second answer came from memory.
    EXPECT_EQ(library.filesRead(), 1);
    EXPECT_DOUBLE_EQ(library.lengthOf("song.plist"), 3.0);  // "bgMusic" adds nothing
    EXPECT_EQ(library.lengthOf("broken.plist"), 0.0);
    EXPECT_EQ(library.lengthOf("xplist.plist"), 0.0);  // missing

    // The file changes under the same name: read again.
    folder.write("r1500.plist", recordingWithTimes({"1.000000", "10.000000", "0.500000"}));
    // The new contents are one byte longer, so the file differs in size even if both writes get
    // the same modification time.
    EXPECT_DOUBLE_EQ(library.lengthOf("r1500.plist"), 11.5);

    // An hour in 40,000 entries: summed in double it does not drift.
    std::vector<std::string> times(40000, "0.090000");
    folder.write("hour.plist", recordingWithTimes(times));
    // The file was written after reload(), so a length does not depend on the file being in the
    // list. The sum is 40,000 × 0.09 = 3600.
    EXPECT_NEAR(library.lengthOf("hour.plist"), 3600.0, 1e-6);
}

TEST(RecordNames, TimeTexts) {
    // Fractions are cut, not rounded, so 59.9 stays at 00:59. Hours appear from 3600 on: 3725.5 is
    // 1 h, 2 min and 5 s. They may grow past two digits.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00:00"},          {59.9, "00:59"},
        {61, "01:01"},         {3599, "59:59"},
        {3600, "01:00:00"},    {3725.5, "01:02:05"},
        {360000, "100:00:00"}, {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(convertTimesToStr(c.seconds), c.text) << c.seconds;
    // Nonsense stays a text, whatever it says.
    EXPECT_FALSE(convertTimesToStr(std::numeric_limits<double>::infinity()).empty());
}

TEST(RecordNames, ShortNamesForRows) {
    const std::string letters41(41, 'a');
    const std::string capitals(40, 'A');
    const std::string cjk = [] {
        std::string s;
        for (int i = 0; i < 25; ++i) s += "\xE4\xB8\xAD";  // 30 wide each
        return s;
    }();
    const std::string emoji = [] {
        std::string s;
        for (int i = 0; i < 12; ++i) s += "\xF0\x9F\x8E\xB5";  // 60 wide each
        return s;
    }();
    // Widths are added up until the total exceeds 600; the character that crosses the limit is
    // kept and "..." follows. Twenty of the 30-wide characters make exactly 600, which is not
    // over, so the 21st is the last one shown. Cuts fall between whole characters, and a sequence
    // missing its last byte comes back unchanged.
    const struct {
        const char* what;
        std::string name;
        std::string shown;
    } cases[] = {
        {"36 small letters pass 600", letters41, std::string(36, 'a') + "..."},
        {"29 capitals pass 600", capitals, std::string(29, 'A') + "..."},
        {"21 three-byte characters pass 600", cjk, cjk.substr(0, 21 * 3) + "..."},
        {"11 four-byte characters pass 600, none cut", emoji, emoji.substr(0, 11 * 4) + "..."},
        {"two-byte characters add nothing", std::string(60, '\xC3'), std::string(60, '\xC3')},
        {"short", "2024-03-05 14:07:09", "2024-03-05 14:07:09"},
        {"a sequence cut by the end", "ab\xE4\xB8", "ab\xE4\xB8"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mySubstr(c.name), c.shown) << c.what;

    // Returns the last bytes of the text, or the whole text when it is shorter than asked.
    EXPECT_EQ(substring("name.plist", 5), "plist");
    EXPECT_EQ(substring("ab", 5), "ab");
    EXPECT_EQ(recordDisplayName("a.b.plist"), "a.b");
    EXPECT_EQ(recordDisplayName("xplist"), "xplist");
    EXPECT_EQ(recordNameForTime(2024, 3, 5, 14, 7, 9), "2024-03-05 14:07:09");
}

TEST(RecordNames, RenameRefusals) {
    // The list includes the recording's current name, "Groove", so the unchanged check must win
    // over the taken check.
    const std::vector<std::string> existing = {"2024-03-05 14:07:09", "Groove", "Alpha"};
    // Names compare case-sensitively, so "groove" is free. Bytes above 0x7F are not control
    // characters. The explicit length of 5 keeps the bytes from the null onwards, which a plain
    // literal would lose.
    const struct {
        std::string name;
        RenameRefusal refusal;
    } cases[] = {
        {"Beat one", RenameRefusal::none},
        {"\xE9\xBC\x93 kit", RenameRefusal::none},
        {"a/b", RenameRefusal::separator},
        {"/", RenameRefusal::separator},
        {"", RenameRefusal::empty},
        {".", RenameRefusal::dotName},
        {"..", RenameRefusal::dotName},
        {".hidden", RenameRefusal::dotName},
        {"tab\there", RenameRefusal::controlCharacter},
        {"new\nline", RenameRefusal::controlCharacter},
        {"del\x7F", RenameRefusal::controlCharacter},
        {std::string("nul\0x", 5), RenameRefusal::controlCharacter},
        {std::string(kMaxRecordNameBytes, 'x'), RenameRefusal::none},
        {std::string(kMaxRecordNameBytes + 1, 'x'), RenameRefusal::tooLong},
        {"Alpha", RenameRefusal::taken},
        {"Groove", RenameRefusal::unchanged},
        {"groove", RenameRefusal::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(checkRecordRename("Groove", c.name, existing), c.refusal) << c.name;
    }
    // The longest accepted name still makes a file.
    RecordTestFolder folder;
    // The limit counts bytes without the ending, so the file system must still have room for the
    // six bytes of ".plist".
    const std::string longest(kMaxRecordNameBytes, 'x');
    folder.write(longest + ".plist", "x");
    EXPECT_TRUE(folder.has(longest + ".plist"));
}

TEST(RecordNames, ANewRecordingTakesTheFirstFreeName) {
    RecordTestFolder folder;
    const std::string base = "2024-03-05 14:07:09";
    EXPECT_EQ(freeRecordName(folder.path, base), base);
    // An empty file takes the name too, although the listing would not show it as a recording.
    folder.write(base + ".plist", "");
    EXPECT_EQ(freeRecordName(folder.path, base), base + " (2)");
    folder.write(base + " (2).plist", "");
    // A link to nowhere also takes its name. A check that follows links would call it free, and
    // writing there would create the link's target instead.
    std::filesystem::create_symlink(folder.path + "nowhere", folder.path + base + " (3).plist");
    EXPECT_EQ(freeRecordName(folder.path, base), base + " (4)");
    folder.write(base + " (5)", "");  // no ".plist": not a recording's name
    folder.write(base + " (4).plist", "");
    EXPECT_EQ(freeRecordName(folder.path, base), base + " (5)");
}

}  // namespace
