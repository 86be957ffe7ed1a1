// A mutator that knows the PE layout, for the targets that load whole programs. Byte-level
// mutation rarely keeps a section table coherent or hits a count or a pointer the loader
// trusts; this one makes the constructions hostile files use: sections that overlap or
// map one block many times, an image larger than the file, counts set to their maximum,
// and pointers to texts aimed at long runs without a terminator. Half of the time, and
// whenever the input is not a PE file, libFuzzer's own mutation runs instead.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

#include "platform/Bytes.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

// Every page of the image costs the loader a fault and a clear, which made larger images
// dominate the run (40 ms for 1 MB here): the mutator keeps the image within 128 KB after
// every mutation, its own and libFuzzer's. Work that grows faster than the image shows
// already at that size.
constexpr uint32_t kMaxImage = 0x20000;
constexpr uint32_t kMaxGrowth = kMaxImage / 4;

struct Pe {
    size_t optional = 0;  // file offset of the optional header
    size_t sections = 0;  // file offset of the section table
    uint16_t count = 0;   // NumberOfSections
};

bool FindPe(const uint8_t* data, size_t size, Pe& pe) {
    if (size < 0x40 || data[0] != 'M' || data[1] != 'Z') return false;
    const size_t at = qm::LoadU32(data + 0x3C);
    if (at > size || size - at < 24 + 96 || std::memcmp(data + at, "PE\0\0", 4) != 0) return false;
    pe.optional = at + 24;
    pe.sections = pe.optional + qm::LoadU16(data + at + 20);
    pe.count = qm::LoadU16(data + at + 6);
    if (pe.sections > size) return false;
    pe.count = static_cast<uint16_t>(std::min<size_t>(pe.count, (size - pe.sections) / 40));
    return true;
}

uint32_t Pick(std::minstd_rand& rng, uint32_t n) { return n ? static_cast<uint32_t>(rng() % n) : 0; }

// One aligned position of a dword whose value satisfies keep, or size when there is none.
template <typename Keep>
size_t PickDword(std::minstd_rand& rng, const uint8_t* data, size_t size, Keep keep) {
    if (size < 4) return size;
    const size_t start = Pick(rng, static_cast<uint32_t>(size / 4));
    for (size_t k = 0; k < size / 4; ++k) {
        const size_t at = (start + k) % (size / 4) * 4;
        if (keep(qm::LoadU32(data + at))) return at;
    }
    return size;
}

// Appends a run of one non-zero byte (no terminator in it) and returns its file offset,
// or size when there is no room; the last section is stretched over it.
size_t AppendRun(std::minstd_rand& rng, uint8_t* data, size_t& size, size_t maxSize, const Pe& pe) {
    if (maxSize <= size + 16) return size;
    const size_t length = std::min<size_t>(maxSize - size, 256 + Pick(rng, 16 * 1024));
    const size_t at = size;
    std::memset(data + at, 'A' + static_cast<int>(Pick(rng, 26)), length);
    size += length;
    if (pe.count) {
        uint8_t* last = data + pe.sections + 40 * (pe.count - 1);
        const uint32_t raw = qm::LoadU32(last + 20);
        if (raw <= at) {
            qm::StoreU32(last + 16, static_cast<uint32_t>(size - raw));
            qm::StoreU32(last + 8, std::max(qm::LoadU32(last + 8), static_cast<uint32_t>(size - raw)));
            const uint32_t end = qm::LoadU32(last + 12) + qm::LoadU32(last + 8);
            uint8_t* imageSize = data + pe.optional + 56;
            qm::StoreU32(imageSize, std::max(qm::LoadU32(imageSize), (end + 0xFFF) & ~0xFFFu));
        }
    }
    return at;
}

// The VA at which the loader maps file offset at, or 0 when no section holds it.
uint32_t VaOfOffset(const uint8_t* data, const Pe& pe, size_t at) {
    const uint32_t base = qm::LoadU32(data + pe.optional + 28);
    for (uint16_t i = 0; i < pe.count; ++i) {
        const uint8_t* s = data + pe.sections + 40 * i;
        const uint32_t raw = qm::LoadU32(s + 20), rawSize = qm::LoadU32(s + 16);
        if (at >= raw && at - raw < rawSize) return base + qm::LoadU32(s + 12) + static_cast<uint32_t>(at - raw);
    }
    return 0;
}

size_t MutatePe(uint8_t* data, size_t size, size_t maxSize, std::minstd_rand& rng) {
    Pe pe;
    if (!FindPe(data, size, pe)) return 0;
    const uint32_t base = qm::LoadU32(data + pe.optional + 28);
    const uint32_t imageSize = qm::LoadU32(data + pe.optional + 56);
    auto inImage = [&](uint32_t v) { return v >= base + 0x1000 && v - base < imageSize; };
    switch (Pick(rng, 6)) {
    case 0: {  // one section's raw data becomes another's: the same bytes mapped twice
        if (pe.count < 2) return 0;
        uint8_t* a = data + pe.sections + 40 * Pick(rng, pe.count);
        const uint8_t* b = data + pe.sections + 40 * Pick(rng, pe.count);
        std::memcpy(a + 16, b + 16, 8);
        return size;
    }
    case 1: {  // a copy of a section entry at a new RVA past the image, and the image grown
        if (pe.count == 0 || pe.sections + 40 * (pe.count + 1) > size) return 0;
        const uint32_t copies = 1 + Pick(rng, 16);
        uint8_t* header = data + pe.optional - 24;
        for (uint32_t k = 0; k < copies && pe.sections + 40 * (pe.count + 1) <= size &&
                             qm::LoadU32(data + pe.optional + 56) < kMaxImage;
             ++k) {
            uint8_t* entry = data + pe.sections + 40 * pe.count;
            std::memmove(entry, data + pe.sections + 40 * Pick(rng, pe.count), 40);
            const uint32_t size0 = std::max<uint32_t>(qm::LoadU32(entry + 8), 0x1000);
            const uint32_t rva = (qm::LoadU32(data + pe.optional + 56) + 0xFFF) & ~0xFFFu;
            qm::StoreU32(entry + 8, std::min(size0 << Pick(rng, 4), kMaxGrowth));
            qm::StoreU32(entry + 12, rva);
            qm::StoreU32(data + pe.optional + 56, rva + ((qm::LoadU32(entry + 8) + 0xFFF) & ~0xFFFu));
            qm::StoreU16(header + 6, ++pe.count);
        }
        return size;
    }
    case 2: {  // a section's virtual size far beyond its raw data, or the image size at its limit
        if (pe.count && Pick(rng, 2)) {
            uint8_t* s = data + pe.sections + 40 * Pick(rng, pe.count);
            qm::StoreU32(s + 8, 0x4000u << Pick(rng, 5));
        } else {
            qm::StoreU32(data + pe.optional + 56, 0x8000u << Pick(rng, 4));
        }
        return size;
    }
    case 3: {  // a small count (a 16- or 32-bit word of value 1..64) set to a large one
        const size_t at = PickDword(rng, data, size, [](uint32_t v) { return v >= 1 && v <= 64; });
        if (at >= size) return 0;
        static constexpr uint32_t kCounts[] = {0xFFFF, 0x7FFF, 0x8000, 0x1000, 0xFFFFFFFF, 0x7FFFFFFF, 0x10000};
        const uint32_t count = kCounts[Pick(rng, std::size(kCounts))];
        if (count > 0xFFFF || Pick(rng, 2))
            qm::StoreU32(data + at, count);
        else
            qm::StoreU16(data + at, static_cast<uint16_t>(count));
        return size;
    }
    case 4: {  // a pointer into the image aimed at a long run without a terminator
        size_t run = AppendRun(rng, data, size, maxSize, pe);
        if (run >= size) return 0;
        const uint32_t va = VaOfOffset(data, pe, run);
        if (!va) return size;
        const size_t at = PickDword(rng, data, run, inImage);
        if (at < run) qm::StoreU32(data + at, va + Pick(rng, 64));
        return size;
    }
    default: {  // a pointer into the image moved to another pointer's target (shared records)
        const size_t from = PickDword(rng, data, size, inImage);
        const size_t to = PickDword(rng, data, size, inImage);
        if (from >= size || to >= size) return 0;
        std::memcpy(data + to, data + from, 4);
        return size;
    }
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::minstd_rand rng(seed);
    size_t mutated = rng() % 2 ? MutatePe(data, size, maxSize, rng) : 0;
    if (!mutated) mutated = LLVMFuzzerMutate(data, size, maxSize);
    Pe pe;
    if (FindPe(data, mutated, pe) && qm::LoadU32(data + pe.optional + 56) > kMaxImage)
        qm::StoreU32(data + pe.optional + 56, kMaxImage);
    return mutated;
}
