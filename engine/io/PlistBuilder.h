#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/RefPtr.h"
#include "engine/base/String.h"

// Builds value objects from the elements of a property list as an XML parser reports them, in
// document order: dict -> Dictionary, array -> Array, string -> String, the other scalars ->
// PlistScalar (see PlistReader.h for their texts). No tree of the document is kept: each value
// is made when its element ends, and a container's children wait in shared scratch vectors until
// it ends, when they move into one block of its own. The parser checks that the document is
// well-formed XML; the builder checks that it is a property list with a dictionary at its root
// (an optional <plist> around it), nested at most kMaxDepth deep. Any thread, one document at a
// time.

namespace engine {

class PlistBuilder {
  public:
    // Containers nested deeper than this (the root dictionary counts as one) make the
    // document malformed.
    static constexpr int kMaxDepth = 512;

    // Fills `root`, which must be empty. `sizeHint` is the document's size in bytes.
    PlistBuilder(Dictionary& root, size_t sizeHint);

    // An element starts or ends. False when the document is not a property list there.
    bool startElement(std::string_view name);
    bool endElement();
    // Character data; the builder wants it only while wantsText() (elsewhere it carries
    // nothing, or must be white space: see acceptsSpaceOnly()).
    void text(std::string_view piece) { m_text.append(piece); }
    bool wantsText() const { return m_inScalar; }
    // Around the root inside <plist>, where only white space may stand.
    bool acceptsSpaceOnly() const { return m_stack.empty() && m_wrapped; }
    // True once the root dictionary has ended.
    bool rootEnded() const { return m_rootEnded; }
    // Ends every open container at the point reached, keeping what was whole: every entry
    // whose element ended, at every level.
    void keepWhatEnded();

  private:
    enum class Tag : uint8_t {
        other,
        dict,
        array,
        key,
        string,
        integer,
        real,
        date,
        data,
        yes,
        no
    };
    static Tag classify(std::string_view name);

    // One open container. Its finished children wait in the scratch vectors from `start` on. A
    // key is stored in the scratch as soon as it is read, with no value until its value ends.
    struct Frame {
        bool isDictionary = false;
        size_t start = 0;
    };

    // One String per distinct short text, element and read: short texts repeat a lot in real
    // files (pad numbers, volumes, "true", ""). Values never change, so sharing cannot be seen.
    class Pool {
      public:
        // The value for `text` read from an element of `kind` (0 for <string>, else the
        // PlistElement plus one).
        RefPtr<Ref> get(std::string_view text, uint8_t kind);
        RefPtr<Ref> make(std::string text, uint8_t kind) const;

      private:
        static constexpr size_t kMaxPooled = 8;  // texts that fit one 64-bit word
        static constexpr int kSlotBits = 10;
        struct Slot {
            uint64_t key = 0;
            uint8_t size = 0;
            uint8_t kind = 0;
            RefPtr<String> value;
        };
        std::array<Slot, size_t{1} << kSlotBits> m_slots;
    };

    void openContainer(bool isDictionary);
    void closeTop();
    void addValue(RefPtr<Ref> value);
    RefPtr<Ref> scalarValue();

    Dictionary& m_root;
    bool m_wrapped = false;    // a <plist> element holds the root
    bool m_rootEnded = false;  // the root dictionary has ended
    bool m_inScalar = false;   // inside a key or scalar element, whose text is gathered
    Tag m_scalar = Tag::other;
    bool m_haveKey = false;  // the innermost dictionary's last key awaits its value
    std::vector<Frame> m_stack;
    std::vector<Dictionary::Entry> m_entries;
    std::vector<RefPtr<Ref>> m_values;
    std::string m_text;
    Pool m_pool;
};

}  // namespace engine
