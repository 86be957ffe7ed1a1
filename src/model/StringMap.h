// The program's string constants, keyed by RVA. A fixed table of 257 buckets whose
// iteration order (bucket by bucket, newest first within a bucket) is the order in
// which the string view first lists the strings, so it is part of the behaviour. Lookups
// go through a hash index beside the buckets: a bucket holds hundreds of entries in a
// large program, and the search of a native image looks a key up each time the image
// points at a string, which a hostile file can make tens of millions of times.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qm {

struct StringEntry {
    uint32_t key = 0;          // RVA of the first character where the string was found: its identity
    uint8_t* chars = nullptr;  // first character in the working copy; the u32 byte count precedes it
    uint32_t room = 0;         // bytes of characters its place holds (before its zero unit)
    uint32_t place = 0;        // RVA of the first character now (key, unless an edit moved it)
};

class StringMap {
public:
    static constexpr uint32_t kBuckets = 257;
    static constexpr uint32_t Bucket(uint32_t key) { return (key >> 4) % kBuckets; }

    StringMap() { m_heads.fill(-1); }

    // Adds the entry unless its key is known; returns whether it was added.
    bool Insert(const StringEntry& entry) {
        if (!m_positions.emplace(entry.key, m_entries.size()).second) return false;
        uint32_t b = Bucket(entry.key);
        m_next.push_back(m_heads[b]);
        m_heads[b] = static_cast<int32_t>(m_entries.size());
        m_entries.push_back(entry);
        return true;
    }

    const StringEntry* Find(uint32_t key) const {
        const auto at = m_positions.find(key);
        return at == m_positions.end() ? nullptr : &m_entries[at->second];
    }
    StringEntry* Find(uint32_t key) {
        const auto at = m_positions.find(key);
        return at == m_positions.end() ? nullptr : &m_entries[at->second];
    }

    size_t size() const { return m_entries.size(); }

    // Calls f(const StringEntry&) in iteration order.
    template <typename F>
    void ForEach(F&& f) const {
        for (uint32_t b = 0; b < kBuckets; ++b)
            for (int32_t i = m_heads[b]; i >= 0; i = m_next[static_cast<size_t>(i)]) f(m_entries[static_cast<size_t>(i)]);
    }

    void Clear() {
        m_heads.fill(-1);
        m_next.clear();
        m_entries.clear();
        m_positions.clear();
    }

private:
    std::array<int32_t, kBuckets> m_heads{};
    std::vector<int32_t> m_next;
    std::vector<StringEntry> m_entries;
    std::unordered_map<uint32_t, size_t> m_positions;  // key -> index in m_entries
};

}  // namespace qm
