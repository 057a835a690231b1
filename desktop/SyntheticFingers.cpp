/*
 * Maps each (source, key) pair to a finger id, kept until the pair is released.
 */
#include "desktop/SyntheticFingers.h"

#include <set>

namespace desktop {

int SyntheticFingers::acquire(Source source, int key) {
    if (const int held = find(source, key); held >= 0) return held;
    // The map is ordered by pair, not by id, so the ids in use are gathered first; with 1000 and
    // 1002 held, a new pair gets 1001.
    std::set<int> taken;
    for (const auto& entry : m_ids) taken.insert(entry.second);
    int id = kFirstId;
    while (taken.count(id)) ++id;
    m_ids[{source, key}] = id;
    return id;
}

int SyntheticFingers::find(Source source, int key) const {
    auto it = m_ids.find({source, key});
    return it == m_ids.end() ? -1 : it->second;
}

int SyntheticFingers::release(Source source, int key) {
    auto it = m_ids.find({source, key});
    if (it == m_ids.end()) return -1;
    const int id = it->second;
    m_ids.erase(it);
    return id;
}

}  // namespace desktop
