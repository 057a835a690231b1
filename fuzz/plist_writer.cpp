// The property-list writer from random trees: any tree either comes back from the reader as
// it was (texts changed only where XML cannot hold a character, as the writer documents, and
// scalars of other elements than <string> in their element, read as the reader reads them), or
// is refused for a reason the tree really has (a key XML cannot hold, nesting past the reader's
// limit). Keys are never changed, so none can merge with another.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PlistFuzzSupport.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/io/PlistReader.h"
#include "engine/io/PlistScalar.h"
#include "engine/io/PlistWriter.h"
#include "engine/io/Utf8Repair.h"

namespace {

bool nonCharacterAt(const std::string& text, size_t i) {
    return i + 2 < text.size() && static_cast<uint8_t>(text[i]) == 0xEF &&
           static_cast<uint8_t>(text[i + 1]) == 0xBF && static_cast<uint8_t>(text[i + 2]) >= 0xBE;
}

// The text as it must read back: characters XML cannot hold become U+FFFD.
std::string asReadBack(const std::string& text, bool& changed) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<uint8_t>(text[i]);
        size_t length = 1;
        bool keep = byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x80);
        if (byte >= 0x80) {
            const int sequence = engine::utf8SequenceLength(std::string_view(text).substr(i));
            if (sequence > 0) length = static_cast<size_t>(sequence);
            keep = sequence > 0 && !nonCharacterAt(text, i);
        }
        if (keep) {
            out.append(text, i, length);
        } else {
            out += "\xEF\xBF\xBD";
            changed = true;
        }
        i += length;
    }
    return out;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a scalar written in `element` reads back as: integers, reals and dates without white
// space around, data without any, booleans as "true" or "false".
std::string asReadBackIn(engine::PlistElement element, std::string text) {
    switch (element) {
        case engine::PlistElement::integer:
        case engine::PlistElement::real:
        case engine::PlistElement::date: {
            const size_t first = text.find_first_not_of(" \t\n\r");
            if (first == std::string::npos) return {};
            return text.substr(first, text.find_last_not_of(" \t\n\r") + 1 - first);
        }
        case engine::PlistElement::boolean:
            return text == "true" ? "true" : "false";
        case engine::PlistElement::data:
            text.erase(std::remove_if(text.begin(), text.end(), isSpace), text.end());
            return text;
    }
    return text;
}

struct Built {
    engine::RefPtr<engine::Dictionary> tree;      // what is written
    engine::RefPtr<engine::Dictionary> expected;  // what must read back
    bool badKey = false;
    int depth = 1;
};

// Builds a tree and its expected reading side by side, with an explicit stack.
Built build(FuzzedDataProvider& input) {
    Built built;
    built.tree = engine::makeRef<engine::Dictionary>();
    built.expected = engine::makeRef<engine::Dictionary>();
    struct Level {
        engine::Ref* tree;
        engine::Ref* expected;
    };
    std::vector<Level> stack{{built.tree.get(), built.expected.get()}};
    int steps = 0;
    while (input.remaining_bytes() > 0 && ++steps < 4000) {
        const int choice = input.ConsumeIntegralInRange(0, 9);
        if (choice == 0 && stack.size() > 1) {
            stack.pop_back();
            continue;
        }
        engine::RefPtr<engine::Ref> value;
        engine::RefPtr<engine::Ref> expectedValue;
        bool opens = false;
        if (choice <= 2 || (choice == 3 && input.ConsumeBool())) {
            // A run of nesting makes deep trees cheap to reach.
            const int run = choice == 3 ? input.ConsumeIntegralInRange(1, 600) : 1;
            for (int i = 0; i < run; ++i) {
                const bool isDictionary = input.ConsumeBool();
                engine::RefPtr<engine::Ref> made =
                    isDictionary
                        ? engine::RefPtr<engine::Ref>(engine::makeRef<engine::Dictionary>())
                        : engine::RefPtr<engine::Ref>(engine::makeRef<engine::Array>());
                engine::RefPtr<engine::Ref> mirror =
                    isDictionary
                        ? engine::RefPtr<engine::Ref>(engine::makeRef<engine::Dictionary>())
                        : engine::RefPtr<engine::Ref>(engine::makeRef<engine::Array>());
                Level& top = stack.back();
                std::string key = input.ConsumeRandomLengthString(12);
                if (auto* dictionary = dynamic_cast<engine::Dictionary*>(top.tree)) {
                    // Only new keys: replacing a value could drop a part already counted.
                    if (dictionary->objectForKey(key)) break;
                    bool changed = false;
                    asReadBack(key, changed);
                    built.badKey |= changed;
                    dictionary->setObject(key, made);
                    static_cast<engine::Dictionary*>(top.expected)->setObject(key, mirror);
                } else {
                    static_cast<engine::Array*>(top.tree)->addObject(made);
                    static_cast<engine::Array*>(top.expected)->addObject(mirror);
                }
                stack.push_back({made.get(), mirror.get()});
                built.depth = std::max(built.depth, static_cast<int>(stack.size()));
            }
            opens = true;
        }
        if (opens) continue;
        const std::string text = input.ConsumeRandomLengthString(24);
        bool changed = false;
        // Now and then a scalar of another element than <string>.
        const int element = input.ConsumeIntegralInRange(-4, 4);
        if (element < 0) {
            value = engine::makeRef<engine::String>(text);
            expectedValue = engine::makeRef<engine::String>(asReadBack(text, changed));
        } else {
            const auto kind = static_cast<engine::PlistElement>(element);
            value = engine::makeRef<engine::PlistScalar>(kind, text);
            expectedValue = engine::makeRef<engine::PlistScalar>(
                kind, asReadBackIn(kind, asReadBack(text, changed)));
        }
        Level& top = stack.back();
        if (auto* dictionary = dynamic_cast<engine::Dictionary*>(top.tree)) {
            const std::string key = input.ConsumeRandomLengthString(12);
            bool keyChanged = false;
            asReadBack(key, keyChanged);
            built.badKey |= keyChanged;
            if (dictionary->objectForKey(key)) continue;  // only new keys, as above
            dictionary->setObject(key, value);
            static_cast<engine::Dictionary*>(top.expected)->setObject(key, expectedValue);
        } else {
            static_cast<engine::Array*>(top.tree)->addObject(value);
            static_cast<engine::Array*>(top.expected)->addObject(expectedValue);
        }
    }
    return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Built built = build(input);
    std::string error;
    const std::string xml = engine::PlistWriter::toXml(*built.tree, &error);
    const bool tooDeep = built.depth > engine::PlistReader::kMaxDepth;
    if (xml.empty()) {
        fuzzsupport::check(!error.empty(), "a refusal without a reason");
        fuzzsupport::check(built.badKey || tooDeep, "a writable tree was refused");
        return 0;
    }
    fuzzsupport::check(!built.badKey && !tooDeep, "an unwritable tree was written");
    auto back = engine::makeRef<engine::Dictionary>();
    fuzzsupport::check(engine::PlistReader::parse(xml, *back) == engine::PlistReadResult::ok,
                       "the reader refused what the writer wrote");
    fuzzsupport::check(
        fuzzsupport::sameTree(built.expected.get(), back.get(), fuzzsupport::sameTextAndElement),
        "the tree read back differs from the tree written");
    return 0;
}
