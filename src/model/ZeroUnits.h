// Where an image's zero UTF-16 units are, for both alignments of units. A counted
// string is valid only when no zero unit lies among its characters; a hostile file can
// point a million times at a string of many megabytes, or at a million strings that
// share one terminator, so the test must not walk the characters each time. This index
// answers "is there a zero unit in this range" in a few word reads, whatever the range.
// A real program asks about a few strings that are each read about once: the ranges are
// walked directly until the walks have read as many bytes as building the index would,
// and only then is the index built (so its pass over the image is never wasted work and
// never costs more than twice a walk of the whole image).
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm {

class ZeroUnitIndex {
public:
    // [begin, end) byte offsets, sorted and apart.
    using Ranges = std::vector<std::pair<size_t, size_t>>;

    // The units at every byte offset of bytes (size bytes; the bytes stay the caller's and
    // must not change). Walks may read directBytes bytes in all before the index is built.
    // data, when given, holds every byte that may not be 0: the index takes the rest as
    // zeros without reading them (an image's pages beyond its sections' data, which were
    // allocated zeroed and were never touched).
    ZeroUnitIndex(const uint8_t* bytes, size_t size) : ZeroUnitIndex(bytes, size, size) {}
    ZeroUnitIndex(const uint8_t* bytes, size_t size, size_t directBytes)
        : ZeroUnitIndex(bytes, size, directBytes, {{0, size}}) {}
    ZeroUnitIndex(const uint8_t* bytes, size_t size, size_t directBytes, Ranges data)
        : m_bytes(bytes), m_size(size), m_directBytes(directBytes), m_data(std::move(data)) {}

    // Whether a zero unit starts at any of the offsets first, first + 2, ... below end.
    bool AnyZeroUnit(size_t first, size_t end);

private:
    using Level = std::vector<uint64_t>;
    const uint8_t* const m_bytes;
    const size_t m_size;
    size_t m_directBytes;  // what walks may still read
    const Ranges m_data;
    bool m_built = false;
    // Per alignment: level 0 has a bit per unit (set: zero); each further level a bit per
    // word of the level below (set: that word is not 0).
    std::vector<Level> m_levels[2];

    void Build();
    bool AnyBit(size_t alignment, size_t level, size_t first, size_t end) const;
};

}  // namespace qm
