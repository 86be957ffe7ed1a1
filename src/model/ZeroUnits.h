// Where an image's zero UTF-16 units are, for both alignments of units. A counted
// string is valid only when no zero unit lies among its characters; a hostile file can
// point a million times at a string of many megabytes, or at a million strings that
// share one terminator, so the test must not walk the characters each time. This index
// answers "is there a zero unit in this range" in a few word reads, whatever the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

class ZeroUnitIndex {
public:
    // Indexes the units at every byte offset of bytes (size bytes; the bytes stay the caller's).
    ZeroUnitIndex(const uint8_t* bytes, size_t size);

    // Whether a zero unit starts at any of the offsets first, first + 2, ... below end.
    bool AnyZeroUnit(size_t first, size_t end) const;

private:
    using Level = std::vector<uint64_t>;
    // Per alignment: level 0 has a bit per unit (set: zero); each further level a bit per
    // word of the level below (set: that word is not 0).
    std::vector<Level> m_levels[2];

    bool AnyBit(size_t alignment, size_t level, size_t first, size_t end) const;
};

}  // namespace qm
