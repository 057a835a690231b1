/*
 * Feeds documents to PlistReader from memory and from files, and checks both the result code and
 * the dictionary left behind. Two parameterised suites hold the accepted and the refused forms;
 * the other tests cover element types, encodings, truncation, nesting depth, entities, size and
 * files that cannot be opened. By default a document is read whole or leaves the dictionary empty,
 * while keepReadable keeps the entries completed before the damage. The dictionary passed in is
 * often filled beforehand, because the reader has to clear it in either case.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "PlistTestSupport.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"

namespace {

using engine::Dictionary;
using engine::PlistReader;
using engine::PlistReadResult;
using nlohmann::json;
using testsupport::toJson;

// Ends with a newline and opens no element, so a test can also append a body of its own that is
// never closed.
const char* const kPrologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";

// The newlines around the body put whitespace beside the root element, which the reader has to
// skip. An empty body gives a plist element with nothing but whitespace in it.
std::string plist(const std::string& body) {
    return std::string(kPrologue) + "<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// Parses into a dictionary that already holds an entry. If the reader failed to clear it, "stale"
// would show up in the returned JSON, both after a good read and after a refused one. The result
// code is checked with EXPECT, not ASSERT, because ASSERT cannot be used in a function that
// returns a value.
json read(const std::string& bytes, PlistReadResult expected = PlistReadResult::ok) {
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    root->setValue("stale", "must be cleared");
    EXPECT_EQ(PlistReader::parse(bytes, *root), expected);
    return toJson(root.get());
}

// One accepted document. The name becomes part of the test's name, so it must be unique and made
// of letters and digits. The expected JSON holds scalars as text, whatever element they came from.
struct ReadCase {
    const char* name;
    std::string document;
    json expected;
};

class ReadsPlist : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadsPlist, IntoTheExpectedValues) {
    EXPECT_EQ(read(GetParam().document), GetParam().expected);
}

// Integers and data lose the whitespace around their text, while strings and keys keep it, with
// "\r\n" read as "\n". Broken UTF-8 is repaired piece by piece: in "a\xC3(b\xE2\x82" the "\xC3"
// lacks its second byte and becomes one U+FFFD, "(" stays, and the two bytes of the cut-off
// sequence at the end become one each. Some literals are split after a hex escape because a
// following "b" or "e" would be taken as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Forms, ReadsPlist,
    testing::Values(
        ReadCase{"Recording",
                 plist("<dict><key>bgMusic</key><dict><key>beginTime</key><string>12.300000"
                       "</string><key>URL</key><string>/music/a song.ogg</string></dict>"
                       "<key>1</key><dict><key>drumTag</key><string>3</string><key>time"
                       "</key><string>1.250000</string></dict></dict>"),
                 {{"bgMusic", {{"beginTime", "12.300000"}, {"URL", "/music/a song.ogg"}}},
                  {"1", {{"drumTag", "3"}, {"time", "1.250000"}}}}},
        ReadCase{"ScalarsAsText",
                 plist("<dict><key>i</key><integer> -42 </integer><key>r</key><real>0.5"
                       "</real><key>t</key><true/><key>f</key><false/><key>d</key><date>"
                       "2024-03-05T14:07:09Z</date><key>b</key><data>\n  AAE=\n  </data>"
                       "</dict>"),
                 {{"i", "-42"},
                  {"r", "0.5"},
                  {"t", "true"},
                  {"f", "false"},
                  {"d", "2024-03-05T14:07:09Z"},
                  {"b", "AAE="}}},
        ReadCase{"ArraysAndNesting",
                 plist("<dict><key>list</key><array><string>a</string><dict><key>k</key>"
                       "<array/></dict><array><integer>1</integer></array></array>"
                       "<key>empty</key><dict/></dict>"),
                 {{"list", json::array({"a", {{"k", json::array()}}, json::array({"1"})})},
                  {"empty", json::object()}}},
        ReadCase{"CommentsAnywhere",
                 plist("<!-- c --><dict><!-- c --><key>a<!-- c -->b</key><!-- c -->"
                       "<string>x<!-- c -->y</string></dict><!-- c -->"),
                 {{"ab", "xy"}}},
        ReadCase{"Entities",
                 plist("<dict><key>&lt;k&gt;</key><string>&amp;&lt;&gt;&quot;&apos;&#38;"
                       "&#x263A;&#233;</string></dict>"),
                 {{"<k>", "&<>\"'&\u263A\u00E9"}}},
        ReadCase{"Cdata",
                 plist("<dict><key>c</key><string>a<![CDATA[<b>&amp;]]>c</string>"
                       "<key>only</key><string><![CDATA[]]>]]&gt;</string></dict>"),
                 {{"c", "a<b>&amp;c"}, {"only", "]]>"}}},
        ReadCase{"WhitespaceIsKeptInsideTextOnly",
                 "<?xml version='1.0'?><plist version='1.0'><dict><key> k </key><string>"
                 "  </string><key>e</key><string/><key></key><string>\r\nx\r\n</string>"
                 "</dict></plist>",
                 {{" k ", "  "}, {"e", ""}, {"", "\nx\n"}}},
        ReadCase{"NoDeclarationNoDoctypeNoWrapper",
                 "\n\n  <dict>\n\t<key>a</key>\n\t<string>1</string>\n</dict>\n",
                 {{"a", "1"}}},
        ReadCase{"DoctypeWithInternalSubset",
                 "<?xml version=\"1.0\" standalone=\"yes\"?><!DOCTYPE plist [ <!ELEMENT "
                 "plist ANY> <!ATTLIST plist version CDATA \"1.0\"> ]><plist><dict><key>a"
                 "</key><string>1</string></dict></plist>",
                 {{"a", "1"}}},
        ReadCase{"Latin1WhenDeclared",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><plist><dict><key>n</key>"
                 "<string>caf\xE9</string></dict></plist>",
                 {{"n", "caf\u00E9"}}},
        ReadCase{"TextBesideCdataAndCommentsIsKeptAsWritten",
                 plist("<dict><key> c </key><string> <![CDATA[x]]> </string><key>m</key>"
                       "<string> <!-- c --> </string><key>n</key><string>\t<?pi x?>\n"
                       "</string><key>k <!-- c --> </key><integer> 7 <!-- c --> </integer>"
                       "</dict>"),
                 {{" c ", " x "}, {"m", "  "}, {"n", "\t\n"}, {"k  ", "7"}}},
        ReadCase{"DuplicateKeysInALargeDictionaryKeepTheLastInTheFirstPlace",
                 plist("<dict>" +
                       [] {
                           // Thirty entries share the twelve keys k0 to k11, so k0 to k5 occur
                           // three times and the others twice.
                           std::string body;
                           for (int i = 0; i < 30; ++i) {
                               body.append("<key>k").append(std::to_string(i % 12));
                               body.append("</key><string>").append(std::to_string(i));
                               body.append("</string>");
                           }
                           return body;
                       }() +
                       "</dict>"),
                 [] {
                     json expected;
                     // The last twelve entries hold the final value of each key: 18 % 12 is 6, so
                     // k6 ends as "18", then k0 as "24" and k5 as "29".
                     for (int i = 18; i < 30; ++i) {
                         std::string key = "k";
                         key += std::to_string(i % 12);
                         expected[key] = std::to_string(i);
                     }
                     return expected;
                 }()},
        ReadCase{"DuplicateKeyKeepsTheLast",
                 plist("<dict><key>a</key><string>1</string><key>a</key><string>2</string>"
                       "</dict>"),
                 {{"a", "2"}}},
        // What XML does not allow reads as U+FFFD, so a read tree can be written back as read.
        ReadCase{
            "CharactersXmlDoesNotAllowReadAsReplacements",
            plist("<dict><key>k\x01&#2;</key><string>a\x01"
                  "b&#1;c&#xFFFE;d\xEF\xBF\xBF"
                  "e<![CDATA[\x1F]]>f\xEF\xBF\xBDg&#x10FFFF;&#xD800;</string></dict>"),
            {{"k\uFFFD\uFFFD", "a\uFFFDb\uFFFDc\uFFFDd\uFFFDe\uFFFDf\uFFFDg\U0010FFFF\uFFFD"}}},
        // A document read with its characters replaced still reads CDATA and comments as
        // written: references there are text.
        ReadCase{"CdataAndCommentsOfARepairedDocumentAreAsWritten",
                 plist("<dict><key>k\x01</key><string><![CDATA[&#1;&#65;]]>&#65;<!-- <![CDATA[ "
                       "-->&#1;&#0000000000000000000000066;</string></dict>"),
                 {{"k\uFFFD", "&#1;&#65;A\uFFFDB"}}},
        ReadCase{"InvalidUtf8IsRepaired",
                 plist("<dict><key>k\xFF</key><string>a\xC3(b\xE2\x82</string></dict>"),
                 {{"k\uFFFD", "a\uFFFD(b\uFFFD\uFFFD"}}}),
    [](const testing::TestParamInfo<ReadCase>& param) { return param.param.name; });

// Scalars other than <string> remember their element, so they can be written back in it.
TEST(PlistReader, ScalarsRememberTheElementTheyWereWrittenIn) {
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // Each scalar element occurs once under its own key. The string "7" and the list repeat the
    // integer's text in other elements.
    ASSERT_EQ(PlistReader::parse(plist("<dict><key>i</key><integer>7</integer><key>r</key><real>"
                                       "2.5E-1</real><key>t</key><true/><key>f</key><false/>"
                                       "<key>d</key><date>2024-03-05T14:07:09Z</date><key>b</key>"
                                       "<data>AAE=</data><key>s</key><string>7</string><key>list"
                                       "</key><array><real>7</real><integer>7</integer></array>"
                                       "</dict>"),
                                 *root),
              PlistReadResult::ok);
    const struct {
        const char* key;
        engine::PlistElement element;
    } cases[] = {{"i", engine::PlistElement::integer}, {"r", engine::PlistElement::real},
                 {"t", engine::PlistElement::boolean}, {"f", engine::PlistElement::boolean},
                 {"d", engine::PlistElement::date},    {"b", engine::PlistElement::data}};
    for (const auto& c : cases) {
        const auto* scalar = dynamic_cast<const engine::PlistScalar*>(root->objectForKey(c.key));
        // ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(scalar, nullptr) << c.key;
        EXPECT_EQ(scalar->element(), c.element) << c.key;
    }
    // The text stays as written and is not normalised to "0.25"; it becomes a number only on
    // request.
    EXPECT_EQ(root->valueForKey("r"), "2.5E-1");
    EXPECT_EQ(engine::textToDouble(root->valueForKey("r")), 0.25);
    // A <string> is a plain String, even when its text is that of another scalar (texts are
    // shared within a read, elements never).
    EXPECT_EQ(dynamic_cast<const engine::PlistScalar*>(root->objectForKey("s")), nullptr);
    const auto* array = dynamic_cast<const engine::Array*>(root->objectForKey("list"));
    ASSERT_NE(array, nullptr);
    // The same text stands side by side in two elements. If the reader reused a whole value for
    // equal text, one of the two would report the wrong element.
    const auto& list = array->objects();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(dynamic_cast<const engine::PlistScalar*>(list[0].get())->element(),
              engine::PlistElement::real);
    EXPECT_EQ(dynamic_cast<const engine::PlistScalar*>(list[1].get())->element(),
              engine::PlistElement::integer);
}

TEST(PlistReader, ReadsUtf16WithByteOrderMark) {
    // The declaration in this document still says UTF-8 after the conversion, so the byte order
    // mark has to win over it.
    const std::string utf8 = plist("<dict><key>n</key><string>Gr\u00FC\u00DFe</string></dict>");
    // Widen to UTF-16LE: every character of this document is below U+0100.
    std::string utf16 = "\xFF\xFE";
    // Decodes the UTF-8 text into code points first, because its byte count differs from its
    // character count.
    const std::u32string wide = [&] {
        std::u32string out;
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                out += b;
            } else {
                out += static_cast<char32_t>(((b & 0x1F) << 6) | (utf8[++i] & 0x3F));
            }
        }
        return out;
    }();
    for (char32_t c : wide) {
        // Little-endian puts the low byte first: U+00FC becomes FC 00.
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(read(utf16), json({{"n", "Gr\u00FC\u00DFe"}}));
}

// A refused document needs no expected value, since the outcome is the same for each: malformed
// and empty. The name again becomes part of the test's name.
struct MalformedCase {
    const char* name;
    std::string document;
};

class RejectsMalformed : public testing::TestWithParam<MalformedCase> {};

// The comparison with an empty object also proves that the entry read() puts in beforehand is
// gone.
TEST_P(RejectsMalformed, AsAnEmptyDictionary) {
    EXPECT_EQ(read(GetParam().document, PlistReadResult::malformed), json::object());
}

// The first cases are not a plist with a single dictionary as root; an array or a string is a
// valid plist, but cannot fill the Dictionary passed in. The next ones break the strict
// alternation of key and value, or use elements a plist does not have. The last group is not
// well-formed XML: &nbsp;, for example, belongs to HTML and is not among the five entities XML
// defines itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectsMalformed,
    testing::Values(
        MalformedCase{"Empty", ""}, MalformedCase{"NotXml", "hello, plist"},
        MalformedCase{"RootIsArray", plist("<array><string>a</string></array>")},
        MalformedCase{"RootIsString", plist("<string>a</string>")},
        MalformedCase{"EmptyPlist", plist("")}, MalformedCase{"TwoRoots", plist("<dict/><dict/>")},
        MalformedCase{"OtherRootElement", "<html><dict/></html>"},
        MalformedCase{"KeyWithoutValue", plist("<dict><key>a</key></dict>")},
        MalformedCase{"ValueWithoutKey", plist("<dict><string>a</string></dict>")},
        MalformedCase{"TwoKeys", plist("<dict><key>a</key><key>b</key><string/></dict>")},
        MalformedCase{"UnknownElement", plist("<dict><key>a</key><number>1</number></dict>")},
        MalformedCase{"ElementInsideText",
                      plist("<dict><key>a</key><string>x<b/>y</string></dict>")},
        MalformedCase{"NestedKeyWithoutValue",
                      plist("<dict><key>a</key><dict><key>b</key></dict></dict>")},
        MalformedCase{"MismatchedTags", plist("<dict><key>a</key><string>x</key></dict>")},
        // What XML itself does not allow.
        MalformedCase{"CdataEndInText", plist("<dict><key>a</key><string>]]></string></dict>")},
        MalformedCase{"BareAmpersand", plist("<dict><key>a</key><string>A & B</string></dict>")},
        MalformedCase{"UnknownEntity", plist("<dict><key>a</key><string>&nbsp;</string></dict>")},
        MalformedCase{"BrokenReference", plist("<dict><key>a</key><string>&#12</string></dict>")},
        MalformedCase{"TextAroundTheRoot", plist("x<dict/>")},
        MalformedCase{"DuplicateAttribute", "<plist a='1' a='2'><dict/></plist>"}),
    [](const testing::TestParamInfo<MalformedCase>& param) { return param.param.name; });

TEST(PlistReader, EveryTruncationOfADocumentIsMalformed) {
    const std::string document = plist(
        "<dict><key>1</key><dict><key>drumTag</key><string>3</string></dict>"
        "<key>list</key><array><integer>1</integer><true/></array></dict>");
    // Just past the end tag. The newline that plist() adds after it is left out, because a cut
    // there would leave a complete document.
    const size_t end = document.rfind("</plist>") + std::string("</plist>").size();
    for (size_t cut = 0; cut < end; ++cut) {
        engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
        // ASSERT stops at the first cut that fails, instead of reporting hundreds of them.
        ASSERT_EQ(PlistReader::parse(std::string_view(document).substr(0, cut), *root),
                  PlistReadResult::malformed)
            << "cut at " << cut;
        // Entries completed before the cut must not remain, as keepReadable was not asked for.
        EXPECT_EQ(root->count(), 0u);
    }
    // One byte more than the last cut above makes the document whole, with "1" and "list" at the
    // top level. This shows that the loop covers the last cut that must fail.
    EXPECT_EQ(read(document.substr(0, end)).size(), 2u);
}

// Repeats the opening text, places a leaf in the middle and closes it again. Loops build the
// string, so making a very deep document takes no deep recursion here.
std::string nested(const std::string& open, const std::string& close, int levels) {
    std::string body;
    // Tags for all levels plus 64 bytes, which covers the 33 characters of the leaf, so the string
    // does not have to grow while it is filled.
    body.reserve(static_cast<size_t>(levels) * (open.size() + close.size()) + 64);
    for (int i = 0; i < levels; ++i) body += open;
    body += "<key>leaf</key><string>x</string>";
    for (int i = 0; i < levels; ++i) body += close;
    return plist("<dict><key>top</key>" + body + "</dict>");
}

TEST(PlistReader, NestingUpToTheBoundIsReadAndDeeperIsMalformed) {
    // `levels` dictionaries, the root included, each holding the next under "k".
    auto chain = [](int levels) {
        std::string s = "<dict>";
        // Starts at 1 because the root is already the first level: chain(3) is the root with two
        // dictionaries inside it.
        for (int i = 1; i < levels; ++i) s += "<key>k</key><dict>";
        s += "<key>leaf</key><string>x</string>";
        for (int i = 1; i < levels; ++i) s += "</dict>";
        return plist(s + "</dict>");
    };
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    ASSERT_EQ(PlistReader::parse(chain(PlistReader::kMaxDepth), *root), PlistReadResult::ok);
    const Dictionary* level = root.get();
    // Takes kMaxDepth - 1 steps down, as many as chain() adds below the root, and stops early if a
    // level is missing.
    for (int i = 1; i < PlistReader::kMaxDepth && level; ++i) level = level->dictionaryForKey("k");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->valueForKey("leaf"), "x");

    // The same dictionary still holds the tree read above, so the count of zero below also shows
    // that a refusal empties it.
    EXPECT_EQ(PlistReader::parse(chain(PlistReader::kMaxDepth + 1), *root),
              PlistReadResult::malformed);
    EXPECT_EQ(root->count(), 0u);
}

TEST(PlistReader, HundredThousandLevelsOfNestingAreMalformedNotACrash) {
    // A reader that recursed once per level without a bound could use up the stack here. The
    // refusal has to arrive as an ordinary result.
    EXPECT_EQ(read(nested("<dict><key>k</key>", "</dict>", 100000), PlistReadResult::malformed),
              json::object());
    EXPECT_EQ(read(nested("<array>", "</array>", 100000), PlistReadResult::malformed),
              json::object());
    // Unclosed, too.
    EXPECT_EQ(read(
                  std::string(kPrologue) + "<plist><dict>" +
                      [] {
                          // Only start tags, so the input ends 100001 dictionaries deep with none
                          // of them closed.
                          std::string s;
                          for (int i = 0; i < 100000; ++i) s += "<key>k</key><dict>";
                          return s;
                      }(),
                  PlistReadResult::malformed),
              json::object());
}

TEST(PlistReader, BinaryGarbageIsMalformed) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    EXPECT_EQ(read(garbage, PlistReadResult::malformed), json::object());
    // Here a valid prologue and opening tags come first, so the reader is already inside a
    // dictionary when the document goes wrong.
    EXPECT_EQ(read(plist("<dict><key>a</key><string>") + garbage, PlistReadResult::malformed),
              json::object());
}

TEST(PlistReader, EntityDefinitionsAreNeitherExpandedNorFetched) {
    // "a" is ten characters long and each later entity refers ten times to the one before it. From
    // b to j that is nine steps, so expanding &j; would produce 10 * 10^9 characters.
    std::string subset = "<!ENTITY a \"aaaaaaaaaa\">";
    for (char c = 'b'; c <= 'j'; ++c) {
        subset += std::string("<!ENTITY ") + c + " \"";
        // For c = 'b' this appends "&a;" ten times. The cast is needed because c - 1 is an int.
        for (int i = 0; i < 10; ++i) subset += std::string("&") + static_cast<char>(c - 1) + ";";
        subset += "\">";
    }
    // An external entity: a parser that fetched it would place the content of a local file in the
    // value of "leak".
    subset += "<!ENTITY secret SYSTEM \"file:///etc/passwd\">";
    const std::string document = "<?xml version=\"1.0\"?><!DOCTYPE plist [" + subset +
                                 "]><plist><dict><key>bomb</key><string>&j;</string><key>leak"
                                 "</key><string>&secret;</string></dict></plist>";
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // The entity declarations make the difference, not the internal subset as such: the ReadsPlist
    // suite accepts one with ELEMENT and ATTLIST declarations.
    EXPECT_EQ(PlistReader::parse(document, *root), PlistReadResult::malformed);
    EXPECT_EQ(root->count(), 0u);
    // Kept as far as it was whole: before the first declaration, nothing.
    EXPECT_EQ(PlistReader::parse(document, *root, engine::PlistDamage::keepReadable),
              PlistReadResult::malformed);
    EXPECT_EQ(root->count(), 0u);
    // One harmless declaration is refused the same way: nothing is ever expanded.
    EXPECT_EQ(read("<!DOCTYPE plist [<!ENTITY a \"x\">]><plist><dict><key>k</key><string>&a;"
                   "</string></dict></plist>",
                   PlistReadResult::malformed),
              json::object());
    // An entity of an external DTD, which is never read, is not expanded either.
    EXPECT_EQ(read(plist("<dict><key>k</key><string>&secret;</string></dict>"),
                   PlistReadResult::malformed),
              json::object());
}

// A damaged document read with keepReadable gives every entry whose element ended before the
// damage, at every level, with its value, and nothing else.
TEST(PlistReader, EveryTruncationKeepsTheEntriesThatEndedBeforeIt) {
    // A string value the document contains, with the keys that lead to it from the root. The last
    // key in the path is the value's own.
    struct Leaf {
        std::vector<std::string> path;
        std::string value;
        size_t end = 0;  // offset just past the value's end tag
    };
    std::string body = "<dict>";
    std::vector<Leaf> leaves;
    // Adds the entry to the text and to the list together, so the two cannot drift apart. The end
    // offset stays 0 for now, because plist() still has to put the prologue in front and that
    // shifts each position. The key is used before the path is moved from.
    auto addLeaf = [&](std::vector<std::string> path, const std::string& value) {
        body += "<key>" + path.back() + "</key><string>" + value + "</string>";
        leaves.push_back({std::move(path), value, 0});
    };
    addLeaf({"bgVolume"}, "0.5");
    addLeaf({"drumVolume_3"}, "0.25");
    // This dictionary is not a leaf itself. Its two entries are tracked, so a cut inside it must
    // still keep those that ended before the cut.
    body += "<key>1</key><dict>";
    addLeaf({"1", "drumTag"}, "3");
    addLeaf({"1", "time"}, "0.125");
    body += "</dict>";
    addLeaf({"isHaveSaveFileXml"}, "true");
    body += "</dict>";
    const std::string document = plist(body);
    for (Leaf& leaf : leaves) {
        const std::string tail = "<string>" + leaf.value + "</string>";
        // Looks for the key first and then for the value from there on, so a value text that also
        // occurs earlier does no harm. Each leaf key must occur only once in the document.
        const size_t keyAt = document.find("<key>" + leaf.path.back() + "</key>");
        leaf.end = document.find(tail, keyAt) + tail.size();
    }
    for (size_t cut = 0; cut < document.size(); ++cut) {
        engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
        // The result is not checked, since it differs between cuts: the last one drops only the
        // final newline and leaves a whole document.
        PlistReader::parse(std::string_view(document).substr(0, cut), *root,
                           engine::PlistDamage::keepReadable);
        const json got = toJson(root.get());
        json expected = json::object();
        for (const Leaf& leaf : leaves) {
            // Walks from the root to the dictionary that should hold the leaf. If a dictionary on
            // the way was not kept, level becomes null and the leaf counts as absent.
            const Dictionary* level = root.get();
            for (size_t i = 0; level && i + 1 < leaf.path.size(); ++i) {
                level = level->dictionaryForKey(leaf.path[i]);
            }
            const bool present = level && level->objectForKey(leaf.path.back());
            // Tests both directions: an entry that ended must be there, and one that did not must
            // be absent. At cut == leaf.end the closing '>' is just included, so the leaf is
            // present; one byte less and it is not.
            ASSERT_EQ(present, leaf.end <= cut) << leaf.path.back() << " at cut " << cut;
            if (present) {
                EXPECT_EQ(level->valueForKey(leaf.path.back()), leaf.value) << "cut " << cut;
            }
        }
        // Nothing but those leaves and the dictionary that holds two of them.
        for (const auto& [key, value] : got.items()) {
            // Only top-level keys are visited. Any of them other than "1" must have its key
            // element begin before the cut.
            EXPECT_TRUE(key == "1" || document.find("<key>" + key + "</key>") < cut) << key;
        }
    }
}

TEST(PlistReader, FiftyMegabyteFileIsRead) {
    testsupport::ScratchFolder folder;
    // One single value of 50 MiB, which lies within the size bound.
    const std::string big(50 * 1024 * 1024, 'x');
    testsupport::writeBytes(folder.file("big.plist"),
                            plist("<dict><key>big</key><string>" + big +
                                  "</string><key>after</key><string>1</string></dict>"));
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    ASSERT_EQ(PlistReader::readFile(folder.file("big.plist"), *root), PlistReadResult::ok);
    // Comparing lengths keeps a failure from printing the whole text.
    EXPECT_EQ(root->valueForKey("big").size(), big.size());
    // The entry behind the large value shows that reading went on after it.
    EXPECT_EQ(root->valueForKey("after"), "1");
}

TEST(PlistReader, FilesThatCannotBeReadGiveAnEmptyDictionary) {
    testsupport::ScratchFolder folder;
    engine::RefPtr<Dictionary> root = engine::makeRef<Dictionary>();
    // Filled first, so the empty count below proves that a missing file clears the dictionary as
    // well.
    root->setValue("stale", "x");
    EXPECT_EQ(PlistReader::readFile(folder.file("absent.plist"), *root), PlistReadResult::missing);
    EXPECT_EQ(root->count(), 0u);

    std::filesystem::create_directory(folder.file("folder.plist"));
    // The path exists, but a folder is reported in the same way as no file at all.
    EXPECT_EQ(PlistReader::readFile(folder.file("folder.plist"), *root), PlistReadResult::missing);

    // A file that exists but may not be read is told apart from a missing one.
    testsupport::writeBytes(folder.file("locked.plist"), plist("<dict/>"));
    ::chmod(folder.file("locked.plist").c_str(), 0);
    // Permission bits do not stop the superuser, so under root the file would open in spite of
    // mode 0. The check therefore runs as an ordinary user.
    EXPECT_TRUE(testsupport::runAsOrdinaryUser(folder.path(), [&] {
        auto mine = engine::makeRef<Dictionary>();
        return PlistReader::readFile(folder.file("locked.plist"), *mine) ==
               PlistReadResult::unreadable;
    }));

    // A FIFO must not block the reader.
    ASSERT_EQ(::mkfifo(folder.file("pipe.plist").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a plain
    // blocking open would hang the test.
    EXPECT_EQ(PlistReader::readFile(folder.file("pipe.plist"), *root), PlistReadResult::missing);

    // Past the size bound: refused before anything is read (the file is sparse).
    testsupport::writeBytes(folder.file("huge.plist"), "");
    // One byte past the bound. Growing the file leaves a hole, so it takes up hardly any disk
    // space.
    std::filesystem::resize_file(folder.file("huge.plist"), PlistReader::kMaxBytes + 1);
    EXPECT_EQ(PlistReader::readFile(folder.file("huge.plist"), *root), PlistReadResult::tooLarge);

    testsupport::writeBytes(folder.file("bad.plist"), "<plist><dict><key>");
    // readFile passes on the parser's verdict for a file that opens well but breaks off in the
    // middle of a key.
    EXPECT_EQ(PlistReader::readFile(folder.file("bad.plist"), *root), PlistReadResult::malformed);
    EXPECT_EQ(root->count(), 0u);
}

}  // namespace
