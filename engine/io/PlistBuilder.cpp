#include "engine/io/PlistBuilder.h"

#include <cstring>
#include <iterator>

#include "engine/base/Array.h"
#include "engine/io/PlistScalar.h"

namespace engine {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Pool kinds: 0 for <string>, else the element plus one.
constexpr uint8_t kindOf(PlistElement element) {
    return static_cast<uint8_t>(static_cast<uint8_t>(element) + 1);
}

}  // namespace

RefPtr<Ref> PlistBuilder::Pool::make(std::string text, uint8_t kind) const {
    if (kind == 0) return RefPtr<Ref>::adopt(new String(std::move(text)));
    return RefPtr<Ref>::adopt(
        new PlistScalar(static_cast<PlistElement>(kind - 1), std::move(text)));
}

RefPtr<Ref> PlistBuilder::Pool::get(std::string_view text, uint8_t kind) {
    if (text.size() > kMaxPooled) return make(std::string(text), kind);
    // The text itself, zero-padded, is the lookup key: no hashing of bytes one by one.
    uint64_t word = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        word |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
    }
    const uint64_t key = word ^ (uint64_t{text.size()} << 59) ^ (uint64_t{kind} << 56);
    const uint64_t hash = (key * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
    Slot& slot = m_slots[hash];
    if (!slot.value || slot.key != key || slot.size != text.size() || slot.kind != kind) {
        RefPtr<Ref> made = make(std::string(text), kind);
        slot.value = RefPtr<String>(static_cast<String*>(made.get()));
        slot.key = key;
        slot.size = static_cast<uint8_t>(text.size());
        slot.kind = kind;
        return made;
    }
    return RefPtr<Ref>(slot.value.get());
}

PlistBuilder::PlistBuilder(Dictionary& root, size_t sizeHint) : m_root(root) {
    // Room for the entries of a document made of small dictionaries (a recording's entry
    // takes about 170 bytes), so the scratch seldom has to move: at most a third of the
    // input's size.
    m_entries.reserve(sizeHint / 128);
}

PlistBuilder::Tag PlistBuilder::classify(std::string_view name) {
    auto is = [&](const char* word, size_t length) {
        return name.size() == length && std::memcmp(name.data(), word, length) == 0;
    };
    switch (name.size()) {
        case 3:
            if (is("key", 3)) return Tag::key;
            break;
        case 4:
            if (is("dict", 4)) return Tag::dict;
            if (is("real", 4)) return Tag::real;
            if (is("date", 4)) return Tag::date;
            if (is("data", 4)) return Tag::data;
            if (is("true", 4)) return Tag::yes;
            break;
        case 5:
            if (is("array", 5)) return Tag::array;
            if (is("false", 5)) return Tag::no;
            break;
        case 6:
            if (is("string", 6)) return Tag::string;
            break;
        case 7:
            if (is("integer", 7)) return Tag::integer;
            break;
        default:
            break;
    }
    return Tag::other;
}

bool PlistBuilder::startElement(std::string_view name) {
    if (m_inScalar) return false;  // an element inside text
    if (m_stack.empty()) {
        if (m_rootEnded) return false;  // a second root
        if (!m_wrapped && name == "plist") {
            m_wrapped = true;
            return true;
        }
        if (name != "dict") return false;
        openContainer(true);
        return true;
    }
    const Tag tag = classify(name);
    if (m_stack.back().isDictionary && !m_haveKey) {
        if (tag != Tag::key) return false;
    } else if (tag == Tag::key) {
        return false;
    }
    switch (tag) {
        case Tag::dict:
        case Tag::array:
            if (static_cast<int>(m_stack.size()) >= kMaxDepth) return false;
            openContainer(tag == Tag::dict);
            return true;
        case Tag::other:
            return false;
        default:
            m_inScalar = true;
            m_scalar = tag;
            m_text.clear();
            return true;
    }
}

bool PlistBuilder::endElement() {
    if (m_inScalar) {
        m_inScalar = false;
        if (m_scalar == Tag::key) {
            m_entries.push_back({m_text, nullptr});
            m_haveKey = true;
            return true;
        }
        addValue(scalarValue());
        return true;
    }
    if (m_stack.empty()) return m_rootEnded;  // </plist>: it must have held the root
    // The parser has checked that the end tag closes this container.
    if (m_stack.back().isDictionary && m_haveKey) return false;  // a key without a value
    closeTop();
    return true;
}

RefPtr<Ref> PlistBuilder::scalarValue() {
    switch (m_scalar) {
        case Tag::string:
            // A long text moves into its String; its buffer is made afresh for the next one.
            if (m_text.size() > 4096) return m_pool.make(std::move(m_text), 0);
            return m_pool.get(m_text, 0);
        case Tag::integer:
            return m_pool.get(trimmed(m_text), kindOf(PlistElement::integer));
        case Tag::real:
            return m_pool.get(trimmed(m_text), kindOf(PlistElement::real));
        case Tag::date:
            return m_pool.get(trimmed(m_text), kindOf(PlistElement::date));
        case Tag::yes:
            return m_pool.get("true", kindOf(PlistElement::boolean));
        case Tag::no:
            return m_pool.get("false", kindOf(PlistElement::boolean));
        case Tag::data: {
            std::string base64;
            for (char c : m_text) {
                if (!isSpace(c)) base64 += c;
            }
            return m_pool.get(base64, kindOf(PlistElement::data));
        }
        default:
            return {};
    }
}

void PlistBuilder::addValue(RefPtr<Ref> value) {
    if (m_stack.back().isDictionary) {
        m_entries.back().value = std::move(value);
        m_haveKey = false;
    } else {
        m_values.push_back(std::move(value));
    }
}

void PlistBuilder::openContainer(bool isDictionary) {
    Frame frame;
    frame.isDictionary = isDictionary;
    frame.start = isDictionary ? m_entries.size() : m_values.size();
    m_haveKey = false;
    m_stack.push_back(frame);
}

void PlistBuilder::closeTop() {
    const Frame frame = m_stack.back();
    m_stack.pop_back();
    RefPtr<Ref> made;
    if (frame.isDictionary) {
        if (m_stack.empty()) {
            // The root: the document is read, so the scratch itself becomes its storage.
            m_root.assignEntries(std::move(m_entries));
            m_entries.clear();
            m_rootEnded = true;
            return;
        }
        const auto first = m_entries.begin() + static_cast<ptrdiff_t>(frame.start);
        std::vector<Dictionary::Entry> own(std::make_move_iterator(first),
                                           std::make_move_iterator(m_entries.end()));
        m_entries.erase(first, m_entries.end());
        auto* dictionary = new Dictionary();
        dictionary->assignEntries(std::move(own));
        made = RefPtr<Ref>::adopt(dictionary);
    } else {
        const auto first = m_values.begin() + static_cast<ptrdiff_t>(frame.start);
        std::vector<RefPtr<Ref>> own(std::make_move_iterator(first),
                                     std::make_move_iterator(m_values.end()));
        m_values.erase(first, m_values.end());
        auto* array = new Array();
        array->assignObjects(std::move(own));
        made = RefPtr<Ref>::adopt(array);
    }
    if (m_stack.back().isDictionary) {
        // Its key is the last entry now that its own children are gone from the scratch.
        m_entries.back().value = std::move(made);
        m_haveKey = false;
    } else {
        m_values.push_back(std::move(made));
    }
}

void PlistBuilder::keepWhatEnded() {
    m_inScalar = false;
    while (!m_stack.empty()) {
        // A key whose value never ended goes, with the value's own open containers.
        if (m_stack.back().isDictionary && m_haveKey) m_entries.pop_back();
        m_haveKey = false;
        closeTop();
    }
}

}  // namespace engine
