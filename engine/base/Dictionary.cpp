/*
 * Keeps entries in a vector in stored order and, above eight of them, a hash table of their
 * positions beside it. Lookups by key go through find(), which scans the vector while m_slots is
 * empty and probes the table otherwise. Code that adds, moves or erases entries must bring m_slots
 * back in step before the next find(), since a stale position would point at the wrong entry or
 * past the end. Replacing a value leaves positions alone and needs no index work.
 */
#include "engine/base/Dictionary.h"

#include <functional>

#include "engine/base/Log.h"
#include "engine/base/String.h"

namespace engine {

namespace {
size_t hashKey(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}
}  // namespace

// The pool takes over the first reference, so a caller that wants the dictionary past the next
// drain must retain it. The cast is needed because autorelease() returns a Ref*.
Dictionary* Dictionary::create() {
    return static_cast<Dictionary*>((new Dictionary())->autorelease());
}

ptrdiff_t Dictionary::find(std::string_view key) const {
    if (m_slots.empty()) {
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].key == key) return static_cast<ptrdiff_t>(i);
        }
        return -1;
    }
    // The table size is a power of two, so the mask does the work of a modulo: with 32 slots a
    // hash of 70 gives 70 & 31 = 6.
    const size_t mask = m_slots.size() - 1;
    // The probe wraps past the last slot, and it ends for an absent key because at least half the
    // slots stay free.
    for (size_t slot = hashKey(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t index = m_slots[slot];
        if (index == kEmptySlot) return -1;
        if (m_entries[index].key == key) return index;
    }
}

// Takes the first free slot from the key's home slot on without comparing keys, so the caller must
// know that the key is not indexed yet.
void Dictionary::insertIntoIndex(uint32_t entryIndex) {
    const size_t mask = m_slots.size() - 1;
    size_t slot = hashKey(m_entries[entryIndex].key) & mask;
    while (m_slots[slot] != kEmptySlot) slot = (slot + 1) & mask;
    m_slots[slot] = entryIndex;
}

void Dictionary::rebuildIndex() {
    if (m_entries.size() <= kLinearLimit) {
        m_slots.clear();
        return;
    }
    // Doubles until at most half the slots are used: 17 entries need 34, so the table gets 64.
    size_t size = 32;
    while (size < m_entries.size() * 2) size *= 2;
    m_slots.assign(size, kEmptySlot);
    for (size_t i = 0; i < m_entries.size(); ++i) insertIntoIndex(static_cast<uint32_t>(i));
}

Ref* Dictionary::objectForKey(std::string_view key) const {
    const ptrdiff_t index = find(key);
    return index < 0 ? nullptr : m_entries[index].value.get();
}

std::string Dictionary::valueForKey(std::string_view key) const {
    // A dynamic_cast of null gives null, so an absent key and a value of another kind take the
    // same path.
    const auto* text = dynamic_cast<const String*>(objectForKey(key));
    return text ? text->getString() : std::string();
}

Dictionary* Dictionary::dictionaryForKey(std::string_view key) const {
    return dynamic_cast<Dictionary*>(objectForKey(key));
}

void Dictionary::setObject(std::string_view key, RefPtr<Ref> value) {
    if (!value) {
        logAssert("Dictionary::setObject()", "null value for key \"%.*s\"",
                  static_cast<int>(key.size()), key.data());
        return;
    }
    if (value.get() == this) {
        logAssert("Dictionary::setObject()", "a dictionary cannot hold itself (key \"%.*s\")",
                  static_cast<int>(key.size()), key.data());
        return;
    }
    const ptrdiff_t index = find(key);
    if (index >= 0) {
        // The assignment swaps the pointers first and releases the old value afterwards, so a
        // destructor that looks up this key already finds the new one.
        m_entries[index].value = std::move(value);
        return;
    }
    // Positions are 32-bit and UINT32_MAX marks a free slot, so no entry may get that position.
    if (m_entries.size() >= kEmptySlot - 1) {
        logAssert("Dictionary::setObject()", "dictionary is full");
        return;
    }
    m_entries.push_back({std::string(key), std::move(value)});
    // The ninth entry builds the first table of 32 slots; the 16th still fits, as 32 is not above
    // 32, and the 17th makes it 64.
    if (m_entries.size() > kLinearLimit && m_entries.size() * 2 > m_slots.size()) {
        rebuildIndex();
    } else if (!m_slots.empty()) {
        insertIntoIndex(static_cast<uint32_t>(m_entries.size() - 1));
    }
}

void Dictionary::setValue(std::string_view key, std::string text) {
    // adopt() takes over the new String's first reference; building the RefPtr from the raw
    // pointer would add a second one that nobody releases.
    setObject(key, RefPtr<Ref>::adopt(new String(std::move(text))));
}

void Dictionary::removeObjectForKey(std::string_view key) {
    const ptrdiff_t index = find(key);
    if (index < 0) return;
    // Keep the value alive until the entry is gone: its destructor may run arbitrary code.
    RefPtr<Ref> removed = std::move(m_entries[index].value);
    m_entries.erase(m_entries.begin() + index);
    // Later entries have moved down one position, so the table is rebuilt, or dropped when eight
    // are left. A removal thus costs time in proportion to the count.
    rebuildIndex();
}

void Dictionary::assignEntries(std::vector<Entry> entries) {
    m_entries.swap(entries);  // the old content goes with `entries`, after the swap
    m_slots.clear();
    if (m_entries.size() >= kEmptySlot - 1) {
        logAssert("Dictionary::assignEntries()", "too many entries; kept none");
        m_entries.clear();
        return;
    }
    // Detects repeated keys with the index itself (or a scan while small); a repeat moves its
    // value to the first entry of that key and leaves a null value behind to be dropped.
    bool dropped = false;
    const bool indexed = m_entries.size() > kLinearLimit;
    if (indexed) {
        size_t size = 32;
        while (size < m_entries.size() * 2) size *= 2;
        m_slots.assign(size, kEmptySlot);
    }
    // Without a table this wraps around to a huge value, which the scan branch does not read.
    const size_t mask = m_slots.size() - 1;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.value || entry.value.get() == this) {
            if (entry.value) entry.value.reset();
            logAssert("Dictionary::assignEntries()", "null or self value for key \"%s\"",
                      entry.key.c_str());
            dropped = true;
            continue;
        }
        if (!indexed) {
            for (size_t j = 0; j < i; ++j) {
                if (m_entries[j].value && m_entries[j].key == entry.key) {
                    // Keys a, b, a with values 1, 2, 3 leave the first entry as a = 3 and the
                    // third with a null value.
                    m_entries[j].value = std::move(entry.value);
                    dropped = true;
                    break;
                }
            }
            continue;
        }
        size_t slot = hashKey(entry.key) & mask;
        for (;; slot = (slot + 1) & mask) {
            const uint32_t index = m_slots[slot];
            if (index == kEmptySlot) {
                m_slots[slot] = static_cast<uint32_t>(i);
                break;
            }
            if (m_entries[index].key == entry.key) {
                m_entries[index].value = std::move(entry.value);
                dropped = true;
                break;
            }
        }
    }
    if (dropped) {
        std::erase_if(m_entries, [](const Entry& entry) { return !entry.value; });
        // Erasing shifted the positions, and the smaller count may no longer need a table.
        rebuildIndex();
    }
}

void Dictionary::removeAllObjects() {
    std::vector<Entry> removed;
    // Both containers are empty before the old values are released at the end of the function, so
    // a destructor that reaches this dictionary finds it empty.
    removed.swap(m_entries);
    m_slots.clear();
}

std::vector<std::string> Dictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_entries.size());
    for (const Entry& entry : m_entries) keys.push_back(entry.key);
    return keys;
}

}  // namespace engine
