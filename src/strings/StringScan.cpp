#include "strings/StringScan.h"

#include <algorithm>
#include <cstring>

#include "platform/Bytes.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// Bytes of the count that precedes a string's first character.
constexpr uint32_t kCountSize = 4;
// Bytes of the zero unit that ends a string.
constexpr uint32_t kTerminatorSize = 2;

// Strings up to this many bytes have their characters read; longer ones go to the image's
// zero-unit index, so that no pointer costs more than a few word reads however often the
// file points at a long string (the index walks a real program's few long strings itself).
constexpr uint32_t kCharactersReadUpTo = 256;

// IsCountedWideString on an image offset the caller has checked to lie in the image.
// The first zero unit must lie exactly count bytes on: the terminator is tested
// before the characters, since almost every false candidate fails there.
inline bool IsCountedWideStringAt(const CVBProgram& program, const uint8_t* image, uint32_t imageSize,
                                  uint32_t offset, uint32_t count) {
    if (count & 1) return false;
    if (uint64_t{offset} + count + kTerminatorSize > imageSize) return false;
    const uint8_t* p = image + offset;
    if (p[count] != 0 || p[count + 1] != 0) return false;
    if (count > kCharactersReadUpTo) return !program.ImageZeroUnits().AnyZeroUnit(offset, size_t{offset} + count);
    for (uint32_t i = 0; i < count; i += 2)
        if (p[i] == 0 && p[i + 1] == 0) return false;
    return true;
}

// Steps 1 to 3 of a candidate: the image holds a counted string whose first character
// is at va; count receives its byte count.
inline bool HoldsCountedString(const CVBProgram& program, const uint8_t* image, uint32_t imageBase,
                               uint32_t imageSize, uint32_t fileSize, uint32_t va, uint32_t& count) {
    // Step 1: inside the image, with room for the count before it. A va below the
    // image base wraps around to a huge rva and fails the same comparison.
    const uint32_t rva = va - imageBase;
    if (rva >= imageSize || rva < kCountSize) return false;
    // Step 2: 0 < n < file size.
    count = LoadU32(image + rva - kCountSize);
    if (count == 0 || count >= fileSize) return false;
    // Step 3.
    return IsCountedWideStringAt(program, image, imageSize, rva, count);
}

// Bytes step 5 may compare in one scan, per byte of the image. A real program's strings
// do not overlap, so each byte is compared about once; a hostile file can make a
// million strings share their characters (every one of them new, each compared whole).
constexpr uint64_t kComparedBytesPerImageByte = 2;
constexpr uint64_t kMinComparedBytes = uint64_t{1} << 20;

// AddStringCandidate with the model's values held in locals, so that the native scan,
// which tests one candidate per image byte, keeps them in registers. m_image is the one
// deliberate raw copy of a model buffer's pointer outside the model (bounded by
// m_imageSize beside it): this is the hot path.
class CandidateTest {
public:
    explicit CandidateTest(CVBProgram& program)
        : m_program(program),
          m_image(program.m_pImage()),
          m_imageBase(program.m_dwImageBase),
          m_imageSize(static_cast<uint32_t>(program.Image().size)),
          m_fileSize(program.m_dwFileSize),
          m_compareBudget(kComparedBytesPerImageByte * uint64_t{m_imageSize} + kMinComparedBytes) {}

    bool Add(uint32_t va) {
        uint32_t count = 0;
        if (!HoldsCountedString(m_program, m_image, m_imageBase, m_imageSize, m_fileSize, va, count))
            return false;
        const uint32_t rva = va - m_imageBase;
        // Step 4: one lookup.
        if (m_program.m_strings.Find(rva)) return false;
        if (m_program.m_strings.size() >= kMaxStringConstants) return false;
        // Step 5. The string (count, characters, zero unit) must lie in the working copy
        // whole and hold there what was tested in the image; a place that ImageToFile
        // maps elsewhere (sections whose raw data overlap) would make the entry show and
        // edit other bytes than the ones found.
        const uint8_t* p = m_image + rva;
        uint8_t* chars = m_program.ImageToFile(p, size_t{count} + kTerminatorSize);
        if (!chars) return false;
        size_t fileOffset = m_program.FileOffsetOf(chars);
        if (fileOffset == SIZE_MAX || fileOffset < kCountSize) return false;
        const size_t compared = size_t{kCountSize} + count + kTerminatorSize;
        if (compared > m_compareBudget) return false;
        m_compareBudget -= compared;
        if (std::memcmp(chars - kCountSize, p - kCountSize, compared) != 0) return false;
        return m_program.m_strings.Insert(StringEntry{rva, chars, count, rva});
    }

private:
    CVBProgram& m_program;
    const uint8_t* const m_image;
    const uint32_t m_imageBase;
    const uint32_t m_imageSize;
    const uint32_t m_fileSize;
    uint64_t m_compareBudget;  // bytes step 5 may still compare
};

void ScanConstantPools(CVBProgram& program, CandidateTest& test) {
    ForEachConstantPoolEntry(program, [&](uint32_t, uint32_t value) { test.Add(value); });
}

void ScanImage(CVBProgram& program, CandidateTest& test) {
    const ByteSpan image = program.Image();
    if (image.size < 4) return;
    // Every byte offset whose 32-bit value lies in the image whole; the reads overlap,
    // so a reference is found whatever its alignment.
    const uint32_t offsets = static_cast<uint32_t>(image.size) - 3;
    auto scan = [&](uint32_t from, uint32_t to) {
        for (uint32_t offset = from; offset < to; ++offset) test.Add(LoadU32(image.data + offset));
    };
    // A value of four zero bytes is va 0, which lies in the image only where the image
    // wraps around the address space; otherwise only values with a byte of the file's
    // section data can be candidates, and the rest of the image (zeros) is skipped.
    const uint32_t zeroRva = 0u - program.m_dwImageBase;
    if (zeroRva >= kCountSize && zeroRva < image.size) {
        scan(0, offsets);
        return;
    }
    uint32_t next = 0;  // ascending, as the full walk would add them
    for (const auto& [begin, end] : program.ImageDataRanges()) {
        const uint32_t from = std::max(next, begin >= 3 ? begin - 3 : 0u);
        const uint32_t to = std::min(end, offsets);
        if (from < to) scan(from, to);
        next = std::max(next, to);
    }
}

}  // namespace

void ForEachConstantPoolEntry(const CVBProgram& program, const std::function<void(uint32_t, uint32_t)>& f) {
    const ByteSpan file = program.FileCopy();
    const uint32_t objects = program.ObjectCount();
    // Objects may share one pool (a hostile file can give 65535 objects one pool of 65535
    // entries); no real program's pools hold more entries together than the image has room for.
    uint64_t entriesLeft = program.WalkBudget(4);
    for (uint32_t i = 0; i < objects && entriesLeft > 0; ++i) {
        const ObjectInfo* info = program.GetObjectInfo(program.GetObjectDescriptor(i));
        if (!info || info->wConstantCount == 0) continue;
        const uint8_t* poolInImage = program.VaToImage(info->lpConstants);
        const uint8_t* pool = poolInImage ? program.ImageToFile(poolInImage) : nullptr;
        if (!pool) continue;  // the pool lies outside the image or the file
        // The entries are read from the working copy, as many as it holds.
        const size_t offset = file.OffsetOf(pool);
        const size_t entries = std::min<uint64_t>({info->wConstantCount, (file.size - offset) / 4, entriesLeft});
        entriesLeft -= entries;
        for (size_t j = 0; j < entries; ++j) f(info->lpConstants + 4 * static_cast<uint32_t>(j), LoadU32(pool + 4 * j));
    }
}

void ScanStrings(CVBProgram& program) {
    CandidateTest test(program);
    if (program.m_bPCode)
        ScanConstantPools(program, test);
    else
        ScanImage(program, test);
}

bool AddStringCandidate(CVBProgram& program, uint32_t va) { return CandidateTest(program).Add(va); }

bool IsStringConstant(const CVBProgram& program, uint32_t va) {
    uint32_t count = 0;
    const ByteSpan image = program.Image();
    return image.data && HoldsCountedString(program, image.data, program.m_dwImageBase,
                                            static_cast<uint32_t>(image.size), program.m_dwFileSize, va, count);
}

bool IsCountedWideString(const CVBProgram& program, const uint8_t* p, uint32_t count) {
    const size_t offset = program.Image().OffsetOf(p);
    if (offset == SIZE_MAX) return false;
    const ByteSpan image = program.Image();
    return IsCountedWideStringAt(program, image.data, static_cast<uint32_t>(image.size), static_cast<uint32_t>(offset),
                                 count);
}

uint32_t StringByteCount(const CVBProgram& program, const uint8_t* chars) {
    const ByteSpan file = program.FileCopy();
    const size_t offset = file.OffsetOf(chars);
    if (offset == SIZE_MAX || offset < kCountSize || file.size - offset < kTerminatorSize) return 0;
    const uint32_t count = LoadU32(chars - kCountSize);
    return static_cast<uint32_t>(std::min<size_t>(count, file.size - offset - kTerminatorSize));
}

std::u16string StringUnits(const CVBProgram& program, const uint8_t* chars) {
    const uint32_t units = StringByteCount(program, chars) / 2;
    std::u16string text(units, u'\0');
    for (uint32_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(LoadU16(chars + 2 * i));
    return text;
}

std::string StringTextUtf8(const CVBProgram& program, const uint8_t* chars) {
    return Utf16ToUtf8(StringUnits(program, chars));
}

}  // namespace qm
