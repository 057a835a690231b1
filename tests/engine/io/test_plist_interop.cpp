/*
 * Runs the reader and writer against a Python process and compares both sides as JSON. One test
 * writes here and loads there, one dumps there and reads here, and one goes full circle: dumped
 * there, read and saved here, then loaded there again. JSON objects do not keep key order, so
 * where order counts it travels as an extra list. Each test uses its own scratch folder and is
 * skipped when Python is not available.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "PlistTestSupport.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/PlistWriter.h"
#include "tests/support/Plistlib.h"

// Checks our property lists against Python's plistlib, an independent implementation: files we
// write must load there with the same content and key order, files it writes must read here, and
// come back in their own value types when we save them.

namespace {

using engine::Dictionary;
using engine::RefPtr;
using nlohmann::json;
namespace plistlib = testsupport::plistlib;

// Builds the JSON that plistlib::load is expected to return when its second argument is true. Each
// dictionary becomes an object with an added "__order__" list of its keys, arrays keep their
// sequence, and other values go through toJson. The recursion gives nested dictionaries their own
// list. Test data must not use "__order__" as a key, because the list would overwrite that entry.
json withOrder(const engine::Ref* value) {
    if (const auto* dictionary = dynamic_cast<const Dictionary*>(value)) {
        json object = json::object();
        std::vector<std::string> keys;
        for (const auto& entry : dictionary->entries()) {
            object[entry.key] = withOrder(entry.value.get());
            keys.push_back(entry.key);
        }
        // The keys are sorted by plistKeyLess, not left in insertion order, because that is the
        // order the written file is held to. It places "2" before "10".
        std::sort(keys.begin(), keys.end(), engine::plistKeyLess);
        object["__order__"] = keys;
        return object;
    }
    if (const auto* array = dynamic_cast<const engine::Array*>(value)) {
        json list = json::array();
        for (const auto& element : array->objects()) {
            list.push_back(withOrder(element.get()));
        }
        return list;
    }
    return testsupport::toJson(value);
}

TEST(PlistInterop, PlistlibReadsWhatWeWriteUnchanged) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    testsupport::ScratchFolder folder;
    RefPtr<Dictionary> recording = engine::makeRef<Dictionary>();
    RefPtr<Dictionary> song = engine::makeRef<Dictionary>();
    song->setValue("beginTime", "12.300000");
    song->setValue("URL", "/home/u/Music/Caf\u00E9 & <Friends> \u263A.ogg");
    song->setValue("volume", "0.800000");
    recording->setObject("bgMusic", song);
    // Twelve numbered entries are enough to tell number order from text order, where "10" would
    // come right after "1".
    for (int i = 1; i <= 12; ++i) {
        RefPtr<Dictionary> hit = engine::makeRef<Dictionary>();
        hit->setValue("drumTag", std::to_string(i % 10));
        hit->setValue("time", "0.250000");
        hit->setValue("volume", "1.000000");
        recording->setObject(std::to_string(i), hit);
    }
    RefPtr<Dictionary> end = engine::makeRef<Dictionary>();
    end->setValue("time", "2.000000");
    recording->setObject("13", end);
    // Holds what is easily lost in XML: outer spaces, the end mark of a CDATA section, a carriage
    // return, a character outside the 16-bit range and both quotes. XML parsers turn a raw "\r\n"
    // into "\n", so the "\r" only survives if it is written as a reference.
    recording->setValue("odd text", " \t]]> \r\n\U0001F941 \"'");
    recording->setObject("empty", engine::makeRef<Dictionary>());
    RefPtr<engine::Array> list = engine::makeRef<engine::Array>();
    list->addObject(engine::makeRef<engine::String>("a"));
    list->addObject(engine::makeRef<Dictionary>());
    recording->setObject("list", list);

    ASSERT_TRUE(engine::PlistWriter::writeFile(*recording, folder.file("rec.plist")));
    const json peer = plistlib::load(folder.file("rec.plist"), true);
    EXPECT_EQ(peer, withOrder(recording.get()));
    // Numbered entries come in time order in the file.
    EXPECT_EQ(peer["__order__"][0], "1");
    // Index 9 is the tenth key. Sorted as text, "10" would stand at index 1.
    EXPECT_EQ(peer["__order__"][9], "10");
    // "13" follows the twelve hits and precedes the named keys, such as "bgMusic", although those
    // were partly added earlier.
    EXPECT_EQ(peer["__order__"][12], "13");
}

// Writes a plist with plistlib, then prints the texts our reader should produce for it.
const char* const kDumpScript = R"(
import datetime, json, plistlib, sys
data = {
    "int": 42, "negative": -7, "big": 12345678901234,
    "real": 0.5, "third": 1.0 / 3.0, "bigReal": 1.5e300,
    "yes": True, "no": False,
    "text": "Gr\u00fc\u00dfe & <tags> \u263a \U0001f941",
    "spaces": "  two  ", "empty": "",
    "nested": {"1": {"drumTag": "3", "time": "0.250000"}, "deeper": {"a": {"b": "c"}}},
    "list": [1, "two", {"three": 3.25}, [True]],
    "when": datetime.datetime(2024, 3, 5, 14, 7, 9),
    "blob": b"\x00\x01\x02drum",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(data, f, fmt=plistlib.FMT_XML, sort_keys=False)
def text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, dict):
        return {k: text(v) for k, v in value.items()}
    if isinstance(value, list):
        return [text(v) for v in value]
    if isinstance(value, float):
        return repr(value)
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%dT%H:%M:%SZ")
    if isinstance(value, bytes):
        import base64
        return base64.b64encode(value).decode()
    return str(value)
print(json.dumps(text(data), ensure_ascii=True))
)";

TEST(PlistInterop, WeReadWhatPlistlibWrites) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    testsupport::ScratchFolder folder;
    const std::string output = plistlib::runPython(kDumpScript, {folder.file("peer.plist")});
    // Stops here if the script printed nothing, since json::parse throws on empty input.
    ASSERT_FALSE(output.empty());
    const json expected = json::parse(output);

    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(folder.file("peer.plist"), *root),
              engine::PlistReadResult::ok);
    // The script turns each scalar into text before printing, so 42 is expected as "42" and True
    // as "true", which is how toJson shows values from the reader.
    EXPECT_EQ(testsupport::toJson(root.get()), expected);
    EXPECT_EQ(engine::textToInt(
                  root->dictionaryForKey("nested")->dictionaryForKey("1")->valueForKey("drumTag")),
              3);
}

// A file another tool wrote, read and saved again by us, loads there in the same value types.
TEST(PlistInterop, ValuesPlistlibWroteKeepTheirTypesWhenWeSaveThem) {
    if (!plistlib::available()) GTEST_SKIP() << "python3 with plistlib is not installed";
    testsupport::ScratchFolder folder;
    // "text" looks like a number but is a string, and "whole" is a real without a fraction; both
    // would change type if the type were guessed from the text. The 200 bytes of "blob" take
    // several lines of base64.
    plistlib::dump(folder.file("peer.plist"), R"({
        "int": 42, "negative": -7, "big": 12345678901234,
        "real": 0.5, "tiny": 1e-05, "third": 1.0 / 3.0, "bigReal": 1.5e300, "whole": 2.0,
        "yes": True, "no": False, "text": "0.5", "empty": "",
        "when": datetime.datetime(2024, 3, 5, 14, 7, 9),
        "blob": bytes(range(200)),
        "nested": {"list": [1, 2.5, True, "x", b"drum", {"deep": 1e-07}]},
    })");
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    ASSERT_EQ(engine::PlistReader::readFile(folder.file("peer.plist"), *root),
              engine::PlistReadResult::ok);
    const auto* tiny = dynamic_cast<const engine::PlistScalar*>(root->objectForKey("tiny"));
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->element(), engine::PlistElement::real);
    // The exponent form must also convert to exactly the same double.
    EXPECT_EQ(tiny->doubleValue(), 1e-05);
    // A string stays a plain String even when its text would pass as a real.
    EXPECT_EQ(dynamic_cast<const engine::PlistScalar*>(root->objectForKey("text")), nullptr);

    ASSERT_TRUE(engine::PlistWriter::writeFile(*root, folder.file("ours.plist")));
    const json theirs = plistlib::load(folder.file("peer.plist"));
    // Without this, two loads that both came to nothing could compare equal below.
    ASSERT_TRUE(theirs.is_object());
    // Loaded without the order list, values keep their types here: integers are JSON numbers,
    // booleans are JSON booleans and reals are objects holding their text. A value saved in
    // another element therefore shows up as a difference.
    EXPECT_EQ(plistlib::load(folder.file("ours.plist")), theirs);
    // Must not come back as the integer 2, nor with its text rewritten.
    EXPECT_EQ(theirs["whole"], json({{"real", "2.0"}}));
    EXPECT_EQ(theirs["tiny"], json({{"real", "1e-05"}}));
    EXPECT_EQ(theirs["int"], 42);
    EXPECT_EQ(theirs["yes"], true);
}

}  // namespace
