// The zero-unit index against a plain walk over the units, on ranges that start, end
// and span words at every level of the index.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "model/ZeroUnits.h"

namespace qm {
namespace {

bool WalkFindsZeroUnit(const std::vector<uint8_t>& bytes, size_t first, size_t end) {
    for (size_t at = first; at < end && at + 1 < bytes.size(); at += 2)
        if (bytes[at] == 0 && bytes[at + 1] == 0) return true;
    return false;
}

TEST(ZeroUnitIndex, AnswersAsAWalkOverTheUnitsWould) {
    std::mt19937 random(17);
    // Sparse zero units (one in tens of thousands of bytes on average), so that long
    // ranges both hold and miss them, across three levels of the index.
    std::vector<uint8_t> bytes(600'001, 0x41);
    std::uniform_int_distribution<size_t> place(0, bytes.size() - 2);
    for (int i = 0; i < 20; ++i) {
        const size_t at = place(random);
        bytes[at] = bytes[at + 1] = 0;
    }
    bytes[bytes.size() - 1] = 0;  // a lone zero byte at the end is no unit
    // Answered by the index from the start, by walks until they have read as much as the
    // index costs to build, and by walks alone.
    for (const size_t directBytes : {size_t{0}, bytes.size(), SIZE_MAX}) {
        ZeroUnitIndex index(bytes.data(), bytes.size(), directBytes);
        std::mt19937 queries(23);
        std::uniform_int_distribution<size_t> offset(0, bytes.size());
        std::uniform_int_distribution<size_t> shortLength(0, 300);
        for (int i = 0; i < 20000; ++i) {
            const size_t first = offset(queries);
            const size_t end = i % 2 ? std::min(bytes.size(), first + shortLength(queries)) : offset(queries);
            ASSERT_EQ(index.AnyZeroUnit(first, end), WalkFindsZeroUnit(bytes, first, end))
                << first << ' ' << end << " walks " << directBytes;
        }
        EXPECT_FALSE(index.AnyZeroUnit(bytes.size() - 1, bytes.size()));
    }
}

TEST(ZeroUnitIndex, EmptyAndTinyInputsHoldNoUnits) {
    const uint8_t zero[1] = {0};
    EXPECT_FALSE(ZeroUnitIndex(zero, 0).AnyZeroUnit(0, 2));
    EXPECT_FALSE(ZeroUnitIndex(zero, 1).AnyZeroUnit(0, 2));
}

}  // namespace
}  // namespace qm
