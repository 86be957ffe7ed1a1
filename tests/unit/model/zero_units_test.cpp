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

// Given where data lies, the index takes every other byte as zero without reading it:
// bytes planted there (which the real image never holds) do not change its answers, which
// are those of a walk over the bytes with the planted ones cleared. Ranges begin and end
// on odd and even offsets, touch the ends of the bytes, and lie a byte apart.
TEST(ZeroUnitIndex, BytesOutsideTheDataAreTakenAsZerosUnread) {
    using Ranges = ZeroUnitIndex::Ranges;
    const size_t size = 40'001;
    const std::vector<Ranges> cases = {
        {},
        {{0, size}},
        {{0, 1}},
        {{size - 1, size}},
        {{1, 2}, {3, 4}},
        {{0, 129}, {130, 4097}, {9000, 9001}, {20'000, size}},
        {{63, 65}, {127, 191}, {4095, 8193}, {39'999, 40'000}},
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 3);  // many zero units among the data
    for (const Ranges& data : cases) {
        std::vector<uint8_t> planted(size, 0x41), seen(size, 0);
        for (const auto& [begin, end] : data)
            for (size_t at = begin; at < end; ++at) planted[at] = seen[at] = static_cast<uint8_t>(byte(random) ? 0x20 : 0);
        ZeroUnitIndex index(planted.data(), planted.size(), 0, data);
        for (size_t at = 0; at < size; ++at)  // each unit alone: those astride a range's ends
            ASSERT_EQ(index.AnyZeroUnit(at, at + 1), WalkFindsZeroUnit(seen, at, at + 1)) << at;
        std::mt19937 queries(29);
        std::uniform_int_distribution<size_t> offset(0, size);
        std::uniform_int_distribution<size_t> shortLength(0, 100);
        for (int i = 0; i < 5000; ++i) {
            const size_t first = offset(queries);
            const size_t end = i % 2 ? std::min(size, first + shortLength(queries)) : offset(queries);
            ASSERT_EQ(index.AnyZeroUnit(first, end), WalkFindsZeroUnit(seen, first, end))
                << first << ' ' << end << " in case " << &data - cases.data();
        }
    }
}

TEST(ZeroUnitIndex, EmptyAndTinyInputsHoldNoUnits) {
    const uint8_t zero[1] = {0};
    EXPECT_FALSE(ZeroUnitIndex(zero, 0).AnyZeroUnit(0, 2));
    EXPECT_FALSE(ZeroUnitIndex(zero, 1).AnyZeroUnit(0, 2));
}

}  // namespace
}  // namespace qm
