/*
 * Checks that a tree of dictionaries, arrays, strings and typed scalars survives being written as
 * property list XML and read again. Many cases build a tree, turn it into text with toXml, parse
 * that text with the reader and compare both trees as JSON, so writer and reader are tested
 * against each other. Where the reader alone could hide a mistake, the text is searched directly
 * or parsed with pugixml. The remaining cases pin down refusals: toXml returns an empty string and
 * sets an error text, and writeFile returns false and leaves the old file alone.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "PlistTestSupport.h"
#include "engine/base/Log.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/PlistWriter.h"

namespace {

using engine::Dictionary;
using engine::PlistReader;
using engine::PlistWriter;
using engine::RefPtr;
using testsupport::toJson;

RefPtr<Dictionary> readBack(const std::string& xml) {
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. After a failed parse
    // the caller still gets a non-null dictionary to look into.
    EXPECT_EQ(PlistReader::parse(xml, *root), engine::PlistReadResult::ok) << xml;
    return root;
}

// The keys of a dictionary element, in document order.
std::vector<std::string> keysInDocument(pugi::xml_node dict) {
    std::vector<std::string> keys;
    // Only direct children are visited, so the keys of nested dictionaries stay out of the list.
    for (pugi::xml_node key : dict.children("key")) keys.push_back(key.child_value());
    return keys;
}

TEST(PlistWriter, WritesAPlistDocumentWithItsDoctype) {
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    root->setValue("a", "1");
    const std::string xml = PlistWriter::toXml(*root);
    // rfind with position 0 can match only at index 0, which makes this a test for a prefix.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                        "\"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                        "<plist version=\"1.0\">\n<dict>\n",
                        0),
              0u)
        << xml;
    EXPECT_NE(xml.find("<key>a</key>"), std::string::npos);
    EXPECT_NE(xml.find("<string>1</string>"), std::string::npos);
    // The expected tail is 17 characters: 8 for the closing dict line and 9 for the closing plist
    // line, newlines included.
    EXPECT_EQ(xml.substr(xml.size() - 17), "</dict>\n</plist>\n");

    RefPtr<Dictionary> empty = engine::makeRef<Dictionary>();
    const std::string emptyXml = PlistWriter::toXml(*empty);
    EXPECT_NE(emptyXml.find("<dict/>"), std::string::npos);
    EXPECT_EQ(readBack(emptyXml)->count(), 0u);
}

TEST(PlistWriter, OrdersNumericKeysNumericallyThenTheOthersSorted) {
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // Only keys made purely of digits count as numeric. The empty key, "-1" and "1.5" fall among
    // the others, which sort by byte: '-' (0x2D), '1' (0x31), 'B' (0x42), then 'a' (0x61).
    for (const char* key : {"bgMusic", "10", "9", "B", "1", "a", "100", "2", "-1", "1.5", ""}) {
        RefPtr<Dictionary> entry = engine::makeRef<Dictionary>();
        entry->setValue("volume", "1");
        entry->setValue("time", "0.5");
        entry->setValue("drumTag", "3");
        root->setObject(key, entry);
    }
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(PlistWriter::toXml(*root).c_str()));
    const pugi::xml_node dict = document.child("plist").child("dict");
    EXPECT_EQ(keysInDocument(dict), (std::vector<std::string>{"1", "2", "9", "10", "100", "", "-1",
                                                              "1.5", "B", "a", "bgMusic"}));
    // Nested dictionaries follow the same rule.
    EXPECT_EQ(keysInDocument(dict.child("dict")),
              (std::vector<std::string>{"drumTag", "time", "volume"}));
}

TEST(PlistWriter, KeyOrderTable) {
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit keys compare by value first, so "007" comes before "8". When the values are equal, the
    // one with more leading zeros goes first, which gives "007" and "7" a fixed order. The
    // 20-digit and 21-digit keys exceed 64 bits, so converting to an integer would not do. Equal
    // keys must give false, as a strict ordering requires.
    for (const Case& c :
         {Case{"9", "10", true}, Case{"10", "9", false}, Case{"007", "8", true},
          Case{"7", "007", false}, Case{"007", "7", true},
          Case{"99999999999999999999", "100000000000000000000", true}, Case{"5", "a", true},
          Case{"a", "5", false}, Case{"A", "a", true}, Case{"x", "x", false}}) {
        EXPECT_EQ(engine::plistKeyLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(PlistWriter, TextsSurviveARoundTrip) {
    // Each text is a trap for an XML writer. A parser turns a raw carriage return into a line
    // feed, so it survives only when escaped. "&amp;" must have its own ampersand escaped or it
    // would come back as "&".
    const std::vector<std::string> texts = {"",
                                            " leading and trailing ",
                                            "a & b < c > d",
                                            "]]>",
                                            "<![CDATA[x]]>",
                                            "quotes \" and '",
                                            "tab\tnew\nline",
                                            "cr\rlf\r\n",
                                            "Gr\u00FC\u00DFe \u263A \U0001F941",
                                            "&amp; stays literal",
                                            "   "};
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    RefPtr<engine::Array> list = engine::makeRef<engine::Array>();
    for (size_t i = 0; i < texts.size(); ++i) {
        // Every text serves as value and as key, except the empty one, which is stored under
        // "empty". The array repeats them all, so escaping is tested in three places.
        root->setValue(texts[i].empty() ? "empty" : texts[i], texts[i]);
        list->addObject(engine::makeRef<engine::String>(texts[i]));
    }
    root->setObject("list", list);
    const RefPtr<Dictionary> back = readBack(PlistWriter::toXml(*root));
    EXPECT_EQ(toJson(back.get()), toJson(root.get()));
}

TEST(PlistWriter, ScalarsAreWrittenInTheElementTheyRemember) {
    using engine::PlistElement;
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    auto scalar = [](PlistElement element, const char* text) {
        return engine::makeRef<engine::PlistScalar>(element, text);
    };
    root->setObject("i", scalar(PlistElement::integer, "-42"));
    root->setObject("r", scalar(PlistElement::real, "1e-05"));
    root->setObject("t", scalar(PlistElement::boolean, "true"));
    root->setObject("f", scalar(PlistElement::boolean, "false"));
    root->setObject("d", scalar(PlistElement::date, "2024-03-05T14:07:09Z"));
    root->setObject("b", scalar(PlistElement::data, "AAE="));
    // The text of a number is not validated, only escaped: a real holding "<&>" is still written
    // as a real.
    root->setObject("odd", scalar(PlistElement::real, "<&>"));
    // The same text as "r" above, but in a plain string, so it must come out as a string element.
    // The content never decides the element.
    root->setValue("s", "1e-05");
    const std::string xml = PlistWriter::toXml(*root);
    for (const char* element :
         {"<integer>-42</integer>", "<real>1e-05</real>", "<true/>", "<false/>",
          "<date>2024-03-05T14:07:09Z</date>", "<data>AAE=</data>", "<real>&lt;&amp;&gt;</real>",
          "<string>1e-05</string>"}) {
        EXPECT_NE(xml.find(element), std::string::npos) << element << " in\n" << xml;
    }
    // Read back: the same texts in the same elements.
    RefPtr<Dictionary> back = readBack(xml);
    EXPECT_EQ(toJson(back.get()), toJson(root.get()));
    // Writing the tree that was read gives identical bytes, so repeated load and save cycles do
    // not alter a file.
    EXPECT_EQ(PlistWriter::toXml(*back), xml);
}

TEST(PlistWriter, CharactersXmlCannotCarryBecomeReplacementCharacters) {
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // The length 5 is needed because the text contains a zero byte, where the constructor would
    // otherwise stop. The literal is split so that the following letters are not taken as more hex
    // digits.
    root->setValue("control", std::string("a\x01"
                                          "b\x00"
                                          "c",
                                          5));
    // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte that "(" is not. Each bad
    // byte becomes one replacement character and "(" is kept.
    root->setValue("badUtf8", "x\xFF\xC3(y");
    // These three bytes are well-formed UTF-8 for U+FFFE, which XML forbids, so together they
    // become a single replacement character.
    root->setValue("nonCharacter", "z\xEF\xBF\xBE");
    const std::string xml = PlistWriter::toXml(*root);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.c_str()));
    const RefPtr<Dictionary> back = readBack(xml);
    EXPECT_EQ(back->valueForKey("control"), "a\uFFFDb\uFFFDc");
    EXPECT_EQ(back->valueForKey("badUtf8"), "x\uFFFD\uFFFD(y");
    EXPECT_EQ(back->valueForKey("nonCharacter"), "z\uFFFD");
}

// Changing a key could make two keys one and lose a value, so a key XML cannot hold makes the
// whole save fail and the old file stay; every key XML can hold comes back as it was.
TEST(PlistWriter, NeverMergesKeys) {
    testsupport::ScratchFolder folder;
    const std::string path = folder.file("keys.plist");
    RefPtr<Dictionary> good = engine::makeRef<Dictionary>();
    // " a " and "a" would collide if keys were trimmed, and "a\r\nb" would change if line ends
    // were normalised. Each value contains its key, so a mix-up shows in the comparison.
    for (const std::string& key :
         {std::string(""), std::string("\t"), std::string("a\r\nb"), std::string("<&>\"'"),
          std::string("caf\xC3\xA9"), std::string("\xF0\x9F\xA5\x81"), std::string(" a "),
          std::string("a")}) {
        good->setValue(key, "value of " + key);
    }
    ASSERT_TRUE(PlistWriter::writeFile(*good, path));
    EXPECT_EQ(toJson(readBack(testsupport::readBytes(path)).get()), toJson(good.get()));
    const std::string before = testsupport::readBytes(path);

    // Control characters, an invalid byte, a cut-off sequence, a lone continuation byte, U+FFFE,
    // an encoded surrogate and an overlong form. In a value these would be replaced; in a key they
    // must be refused.
    for (const std::string& bad :
         {std::string("a\x01"), std::string("a\x00", 2), std::string("a\x1F"), std::string("a\xFF"),
          std::string("a\xC3"), std::string("a\x80"), std::string("a\xEF\xBF\xBE"),
          std::string("a\xED\xA0\x80"), std::string("a\xC0\xAF")}) {
        RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
        root->setValue("a", "1");
        RefPtr<Dictionary> inner = engine::makeRef<Dictionary>();
        // The bad key sits one level down, so the failure has to travel up and cancel the whole
        // document, including the good key "a" at the root.
        inner->setValue(bad, "2");
        root->setObject("inner", inner);
        std::string error;
        EXPECT_EQ(PlistWriter::toXml(*root, &error), "");
        EXPECT_NE(error.find("XML cannot hold"), std::string::npos) << error;
        EXPECT_FALSE(PlistWriter::writeFile(*root, path));
        EXPECT_EQ(testsupport::readBytes(path), before);
    }
    // After one successful and nine refused saves no temporary file may remain.
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"keys.plist"});
}

TEST(PlistWriter, RefusesTreesDeeperThanItsReaderTakes) {
    // `levels` containers, the root included; the innermost one holds `leaf` when given.
    auto chain = [](int levels, bool leaf) {
        RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
        Dictionary* level = root.get();
        // Starts at 1 because the root is already a level: with levels = 3 the loop adds two
        // dictionaries. The parent keeps each new one alive after `next` goes out of scope.
        for (int i = 1; i < levels; ++i) {
            RefPtr<Dictionary> next = engine::makeRef<Dictionary>();
            level->setObject("k", next);
            level = next.get();
        }
        if (leaf) level->setValue("leaf", "x");
        return root;
    };
    // Without a leaf the innermost dictionary is empty, and it must count as a level all the same.
    // kMaxDepth levels pass and one more fails, so whatever the writer accepts here the reader can
    // load.
    for (bool leaf : {true, false}) {
        const std::string deepest = PlistWriter::toXml(*chain(PlistReader::kMaxDepth, leaf));
        ASSERT_NE(deepest, "");
        EXPECT_EQ(toJson(readBack(deepest).get()),
                  toJson(chain(PlistReader::kMaxDepth, leaf).get()));
        std::string error;
        EXPECT_EQ(PlistWriter::toXml(*chain(PlistReader::kMaxDepth + 1, leaf), &error), "");
        EXPECT_NE(error.find("deeper"), std::string::npos) << error;
    }
}

TEST(PlistWriter, SkipsValuesItCannotWriteAndCycles) {
    // A Ref that is no dictionary, array, string or scalar, so there is no element to write it in.
    struct Other final : engine::Ref {};
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    RefPtr<Dictionary> inner = engine::makeRef<Dictionary>();
    root->setObject("node", engine::makeRef<Other>());
    root->setObject("inner", inner);
    inner->setObject("loop", root);  // a cycle through two dictionaries
    inner->setValue("kept", "yes");
    const int before = engine::assertCount();
    const RefPtr<Dictionary> back = readBack(PlistWriter::toXml(*root));
    // The tree has two offending entries, "node" and "loop", and one write must raise the assert
    // count by exactly two.
    EXPECT_EQ(engine::assertCount(), before + 2);
    // "node" disappears together with its key, while "loop" keeps its key and reads back as an
    // empty dictionary. The sibling "kept" is not affected.
    EXPECT_EQ(toJson(back.get()),
              nlohmann::json({{"inner", {{"kept", "yes"}, {"loop", nlohmann::json::object()}}}}));
    inner->removeObjectForKey("loop");  // break the cycle so both are freed
}

TEST(PlistWriter, WriteFileReplacesTheFile) {
    testsupport::ScratchFolder folder;
    RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    root->setValue("a", "1");
    ASSERT_TRUE(PlistWriter::writeFile(*root, folder.file("x.plist")));
    root->setValue("a", "2");
    ASSERT_TRUE(PlistWriter::writeFile(*root, folder.file("x.plist")));
    EXPECT_EQ(readBack(testsupport::readBytes(folder.file("x.plist")))->valueForKey("a"), "2");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"x.plist"});
    // The parent folder does not exist, and writeFile reports failure instead of creating it.
    EXPECT_FALSE(PlistWriter::writeFile(*root, folder.file("missing/x.plist")));
}

}  // namespace
