#pragma once

// Helpers shared by the fuzz targets: comparing value trees, and stopping with a message when
// a property that must hold does not (libFuzzer keeps the input that did it).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"

namespace fuzzsupport {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char* what) {
    if (!holds) fail(what);
}

// Two texts that are the same for sameTree.
using SameText = bool (*)(const engine::String&, const engine::String&);
inline bool sameText(const engine::String& a, const engine::String& b) {
    return a.getString() == b.getString();
}

// True when the two trees hold the same texts (as `same` judges them) under the same keys (in
// any key order) and the same elements in the same order. Recursion stays within the readers'
// nesting limit.
inline bool sameTree(const engine::Ref* a, const engine::Ref* b, SameText same = sameText) {
    if (const auto* text = dynamic_cast<const engine::String*>(a)) {
        const auto* other = dynamic_cast<const engine::String*>(b);
        return other && same(*text, *other);
    }
    if (const auto* dictionary = dynamic_cast<const engine::Dictionary*>(a)) {
        const auto* other = dynamic_cast<const engine::Dictionary*>(b);
        if (!other || other->count() != dictionary->count()) return false;
        for (const engine::Dictionary::Entry& entry : dictionary->entries()) {
            const engine::Ref* value = other->objectForKey(entry.key);
            if (!value || !sameTree(entry.value.get(), value, same)) return false;
        }
        return true;
    }
    if (const auto* array = dynamic_cast<const engine::Array*>(a)) {
        const auto* other = dynamic_cast<const engine::Array*>(b);
        if (!other || other->count() != array->count()) return false;
        for (size_t i = 0; i < array->count(); ++i) {
            if (!sameTree(array->objects()[i].get(), other->objects()[i].get(), same)) {
                return false;
            }
        }
        return true;
    }
    return false;
}

}  // namespace fuzzsupport
