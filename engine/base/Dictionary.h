#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

// A counted dictionary with text keys. Values are counted objects: String, nested Dictionary,
// Array (or any other Ref). It is shared by reference: whoever holds a RefPtr (or the pool's
// reference) sees the same contents; nothing here copies a dictionary. Keys are unique; the
// order of allKeys() is the order in which keys were first stored, but callers should treat it
// as unordered. Lookups are constant time on average. Main thread only (like Ref).

namespace engine {

class Dictionary final : public Ref {
  public:
    // An autoreleased, empty Dictionary.
    static Dictionary* create();

    Dictionary() = default;

    size_t count() const { return m_entries.size(); }
    // The value stored under `key`, or nullptr when the key is absent.
    Ref* objectForKey(std::string_view key) const;
    // The text stored under `key`; "" when the key is absent or its value is not a String.
    std::string valueForKey(std::string_view key) const;
    // The nested dictionary under `key`, or nullptr when absent or of another kind.
    Dictionary* dictionaryForKey(std::string_view key) const;
    // Stores `value` under `key`, replacing any earlier value. A null value, or the dictionary
    // itself, is refused with an assertion.
    void setObject(std::string_view key, RefPtr<Ref> value);
    // Stores a new String holding `text` under `key`.
    void setValue(std::string_view key, std::string text);
    // Removes `key` and its value; an absent key does nothing.
    void removeObjectForKey(std::string_view key);
    void removeAllObjects();
    // Every key; empty when the dictionary is empty.
    std::vector<std::string> allKeys() const;

    struct Entry {
        std::string key;
        RefPtr<Ref> value;
    };
    // The entries in the order of allKeys(); for readers that want key and value together.
    const std::vector<Entry>& entries() const { return m_entries; }
    // Replaces the whole content with `entries`, in their order, as if each were stored with
    // setObject: a key met again replaces the earlier value in its place. For readers that
    // build a dictionary at once: the vector's storage is kept and the index is built once.
    // Null values are dropped with an assertion.
    void assignEntries(std::vector<Entry> entries);

  private:
    static constexpr uint32_t kEmptySlot = UINT32_MAX;
    // Up to this many entries a linear scan beats hashing, and no index is kept.
    static constexpr size_t kLinearLimit = 8;

    ptrdiff_t find(std::string_view key) const;
    void rebuildIndex();
    void insertIntoIndex(uint32_t entryIndex);

    std::vector<Entry> m_entries;
    // Open-addressing table of positions in m_entries (kEmptySlot when free); empty while the
    // dictionary is small. Its size is a power of two, at least twice the entry count.
    std::vector<uint32_t> m_slots;
};

}  // namespace engine
