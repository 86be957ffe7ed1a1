#include "model/ZeroUnits.h"

#include <algorithm>

namespace qm {

namespace {

constexpr size_t kWordBits = 64;

// Bits [from, to] of a word, both within 0..63.
constexpr uint64_t Mask(size_t from, size_t to) {
    const uint64_t high = to == kWordBits - 1 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
    return high & (~uint64_t{0} << from);
}

// Sets bits [first, end) of bits, a word at a time where whole words are set.
void SetBits(std::vector<uint64_t>& bits, size_t first, size_t end) {
    while (first < end && first % kWordBits != 0) {
        bits[first / kWordBits] |= uint64_t{1} << (first % kWordBits);
        ++first;
    }
    for (; first + kWordBits <= end; first += kWordBits) bits[first / kWordBits] = ~uint64_t{0};
    for (; first < end; ++first) bits[first / kWordBits] |= uint64_t{1} << (first % kWordBits);
}

}  // namespace

void ZeroUnitIndex::Build() {
    m_built = true;
    for (size_t alignment = 0; alignment < 2; ++alignment) {
        // Units at alignment, alignment + 2, ... that lie in the bytes whole. A unit's bytes
        // in a data range are read; every unit between the ranges is a zero unit.
        const size_t units = m_size >= alignment + 2 ? (m_size - alignment) / 2 : 0;
        Level bits((units + kWordBits - 1) / kWordBits, 0);
        size_t next = 0;  // the first unit not yet entered
        for (const auto& [begin, end] : m_data) {
            const size_t first = begin > alignment ? (begin - alignment) / 2 : 0;
            const size_t last = std::min(units, end > alignment ? (end - alignment + 1) / 2 : 0);
            if (first >= last) continue;
            SetBits(bits, next, first);
            for (size_t k = std::max(next, first); k < last; ++k) {
                // A unit astride an end of the range has its other byte outside: zero, unread.
                const size_t at = alignment + 2 * k;
                if ((at < begin || m_bytes[at] == 0) && (at + 1 >= end || m_bytes[at + 1] == 0))
                    bits[k / kWordBits] |= uint64_t{1} << (k % kWordBits);
            }
            next = std::max(next, last);
        }
        SetBits(bits, next, units);
        m_levels[alignment].push_back(std::move(bits));
        while (m_levels[alignment].back().size() > 1) {
            const Level& below = m_levels[alignment].back();
            Level above((below.size() + kWordBits - 1) / kWordBits, 0);
            for (size_t w = 0; w < below.size(); ++w)
                if (below[w]) above[w / kWordBits] |= uint64_t{1} << (w % kWordBits);
            m_levels[alignment].push_back(std::move(above));
        }
    }
}

bool ZeroUnitIndex::AnyZeroUnit(size_t first, size_t end) {
    end = std::min(end, m_size);
    if (first >= end) return false;
    if (!m_built) {
        // A walk is charged what it reads (most stop at a zero unit soon after first); one
        // that runs out of budget before it has an answer leaves the rest to the index.
        const size_t stop = first + std::min(end - first, m_directBytes);
        size_t at = first;
        while (at < stop && at + 1 < m_size && (m_bytes[at] != 0 || m_bytes[at + 1] != 0)) at += 2;
        m_directBytes -= std::min(at, stop) - first;
        if (at < stop) return at + 1 < m_size;
        if (stop == end) return false;
        Build();
    }
    const size_t alignment = first & 1;
    const size_t firstUnit = (first - alignment) / 2;
    const size_t endUnit = (end - alignment + 1) / 2;  // units starting below end
    return AnyBit(alignment, 0, firstUnit, endUnit);
}

bool ZeroUnitIndex::AnyBit(size_t alignment, size_t level, size_t first, size_t end) const {
    const std::vector<Level>& levels = m_levels[alignment];
    if (level >= levels.size()) return false;
    const Level& bits = levels[level];
    end = std::min(end, bits.size() * kWordBits);
    if (first >= end) return false;
    const size_t firstWord = first / kWordBits, lastWord = (end - 1) / kWordBits;
    if (firstWord == lastWord) return (bits[firstWord] & Mask(first % kWordBits, (end - 1) % kWordBits)) != 0;
    if (bits[firstWord] & Mask(first % kWordBits, kWordBits - 1)) return true;
    if (bits[lastWord] & Mask(0, (end - 1) % kWordBits)) return true;
    // The whole words between: one bit each in the level above.
    return AnyBit(alignment, level + 1, firstWord + 1, lastWord);
}

}  // namespace qm
