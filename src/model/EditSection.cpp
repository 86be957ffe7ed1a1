#include "model/EditSection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/PeSections.h"

namespace qm {

namespace {

constexpr size_t kPeOffsetField = 0x3C;
// Offsets in the PE32 optional header.
constexpr size_t kSizeOfInitializedData = 8;
constexpr size_t kSectionAlignment = 32;
constexpr size_t kFileAlignment = 36;
constexpr size_t kSizeOfImage = 56;
constexpr size_t kSizeOfHeaders = 60;
constexpr size_t kCheckSum = 64;
constexpr size_t kSecurityDirectory = 96 + 8 * 4;  // file offset and size of the certificate table
constexpr size_t kBoundImportDirectory = 96 + 8 * 11;  // file offset and size of the bound imports
constexpr size_t kOptionalHeaderRead = kBoundImportDirectory + 8;
// A bound-import table names each bound DLL once; a VB program binds a handful.
constexpr uint32_t kMaxBoundImportSize = 0x1000;
// Initialized data, readable and writable: what the runtime may do with a form's data
// or a string where they lay before.
constexpr uint32_t kEditSectionCharacteristics = 0xC0000040;
constexpr uint32_t kAllocationAlignment = 4;
// Alignments the loader accepts are powers of two; anything beyond these is no program
// a section should be added to.
constexpr uint32_t kMaxFileAlignment = 0x10000;
constexpr uint32_t kMaxSectionAlignment = 0x1000000;

struct PeLayout {
    size_t optional = 0;  // file offset of the optional header
    size_t table = 0;     // file offset of the section table
    size_t peOffset = 0;
    uint32_t count = 0;
    uint32_t sectionAlignment = 0, fileAlignment = 0, headersSize = 0, imageSize = 0;
};

bool IsPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

uint64_t AlignUp(uint64_t v, uint32_t a) { return (v + a - 1) / a * a; }

bool ReadLayout(ByteSpan file, PeLayout& l) {
    uint32_t pe = 0;
    PeSectionTable table;
    if (!file.ReadU32(kPeOffsetField, pe) || !LocateSectionTable(file, pe, table)) return false;
    l.peOffset = pe;
    l.optional = table.optionalOffset;
    l.table = table.offset;
    l.count = table.count;
    if (l.count == 0 || l.count > kMaxSections || !file.Contains(l.optional, kOptionalHeaderRead) ||
        l.table < l.optional + kOptionalHeaderRead || !file.Contains(l.table, size_t{l.count} * sizeof(SectionHeader)))
        return false;
    file.ReadU32(l.optional + kSectionAlignment, l.sectionAlignment);
    file.ReadU32(l.optional + kFileAlignment, l.fileAlignment);
    file.ReadU32(l.optional + kSizeOfHeaders, l.headersSize);
    file.ReadU32(l.optional + kSizeOfImage, l.imageSize);
    return IsPowerOfTwo(l.fileAlignment) && IsPowerOfTwo(l.sectionAlignment) && l.fileAlignment <= kMaxFileAlignment &&
           l.sectionAlignment <= kMaxSectionAlignment;
}

SectionHeader SectionAt(ByteSpan file, const PeLayout& l, uint32_t i) {
    SectionHeader s{};
    std::memcpy(&s, file.data + l.table + size_t{i} * sizeof(SectionHeader), sizeof s);
    return s;
}

void StoreSection(CVBProgram& program, const PeLayout& l, uint32_t i, const SectionHeader& s) {
    std::memcpy(program.MutableFileCopy() + l.table + size_t{i} * sizeof(SectionHeader), &s, sizeof s);
}

// The program's section table as its working copy states it now.
void RefreshSections(CVBProgram& program, const PeLayout& l, uint32_t count) {
    std::vector<SectionHeader> sections(count);
    std::memcpy(sections.data(), program.FileCopy().data + l.table, count * sizeof(SectionHeader));
    program.SetSectionsForEdit(std::move(sections));
}

// The edit section: the last section, by its name, ending the file.
bool FindEditSection(ByteSpan file, const PeLayout& l, SectionHeader& s) {
    s = SectionAt(file, l, l.count - 1);
    return std::memcmp(s.Name, kEditSectionName, sizeof s.Name) == 0 &&
           uint64_t{s.PointerToRawData} + s.SizeOfRawData == file.size;
}

// Sets the edit section (the last one) to hold used bytes: its sizes, the file's and the
// image's. False when the reserve cannot hold it.
bool SetEditSectionUsed(CVBProgram& program, const PeLayout& l, uint32_t count, uint64_t used) {
    const ByteSpan file = program.FileCopy();
    SectionHeader s = SectionAt(file, l, count - 1);
    const uint64_t rawSize = AlignUp(used, l.fileAlignment);
    const uint64_t fileSize = uint64_t{s.PointerToRawData} + rawSize;
    const uint64_t imageSize = AlignUp(uint64_t{s.VirtualAddress} + used, l.sectionAlignment);
    if (used > UINT32_MAX || fileSize > UINT32_MAX || imageSize > UINT32_MAX ||
        !program.ResizeBuffers(static_cast<size_t>(fileSize), static_cast<size_t>(imageSize)))
        return false;
    uint8_t* base = program.MutableFileCopy();
    const uint32_t initialized = LoadU32(base + l.optional + kSizeOfInitializedData);
    StoreU32(base + l.optional + kSizeOfInitializedData,
             static_cast<uint32_t>(initialized + static_cast<uint32_t>(rawSize) - s.SizeOfRawData));
    StoreU32(base + l.optional + kSizeOfImage, static_cast<uint32_t>(imageSize));
    s.VirtualSize = static_cast<uint32_t>(used);
    s.SizeOfRawData = static_cast<uint32_t>(rawSize);
    StoreSection(program, l, count - 1, s);
    RefreshSections(program, l, count);
    return true;
}

// Adds the edit section's header after the last one, empty, its raw data at the file's end.
bool AddEditSection(CVBProgram& program, PeLayout& l, IMessageSink& sink) {
    const ByteSpan file = program.FileCopy();
    const size_t slot = l.table + size_t{l.count} * sizeof(SectionHeader);
    uint64_t imageEnd = l.imageSize;
    uint64_t firstRaw = file.size;
    for (uint32_t i = 0; i < l.count; ++i) {
        const SectionHeader s = SectionAt(file, l, i);
        imageEnd = std::max<uint64_t>(imageEnd, uint64_t{s.VirtualAddress} + std::max(s.VirtualSize, s.SizeOfRawData));
        if (s.SizeOfRawData) firstRaw = std::min<uint64_t>(firstRaw, s.PointerToRawData);
    }
    // The header goes where the headers have room: before their stated end and before the
    // first section's data, over bytes nothing uses (all zero). The linker puts the bound
    // imports right after the section table (every sample has them there): they move on by
    // one section header when the bytes after them are free.
    const uint64_t limit = std::min<uint64_t>(l.headersSize, firstRaw);
    auto isFree = [&](uint64_t at, size_t n) {
        const uint8_t* p = at + n <= limit ? file.At(static_cast<size_t>(at), n) : nullptr;
        return p && std::all_of(p, p + n, [](uint8_t b) { return b == 0; });
    };
    const size_t boundEntry = l.optional + kBoundImportDirectory;
    const uint32_t boundAt = LoadU32(file.data + boundEntry), boundSize = LoadU32(file.data + boundEntry + 4);
    const bool boundMoves = boundAt == slot && boundSize > 0 && boundSize <= kMaxBoundImportSize &&
                            isFree(uint64_t{boundAt} + boundSize, sizeof(SectionHeader));
    const bool free = l.count < kMaxSections && (isFree(slot, sizeof(SectionHeader)) || boundMoves);
    const uint64_t va = AlignUp(imageEnd, l.sectionAlignment);
    const uint64_t raw = AlignUp(file.size, l.fileAlignment);
    if (!free || va > UINT32_MAX || raw > UINT32_MAX) {
        sink.ShowMessage(IDS_NO_SECTION_ROOM, MessageIcon::Error);
        return false;
    }
    if (boundMoves) {
        uint8_t* base = program.MutableFileCopy();
        std::memmove(base + slot + sizeof(SectionHeader), base + slot, boundSize);
        std::memset(base + slot, 0, sizeof(SectionHeader));
        StoreU32(base + boundEntry, boundAt + static_cast<uint32_t>(sizeof(SectionHeader)));
    }
    SectionHeader s{};
    std::memcpy(s.Name, kEditSectionName, sizeof s.Name);
    s.VirtualAddress = static_cast<uint32_t>(va);
    s.PointerToRawData = static_cast<uint32_t>(raw);
    StoreU32(s.pad + 12, kEditSectionCharacteristics);
    if (!program.ResizeBuffers(static_cast<size_t>(raw), program.Image().size)) {
        sink.ShowMessage(IDS_EDIT_ROOM_FULL, MessageIcon::Error);
        return false;
    }
    StoreSection(program, l, l.count, s);
    ++l.count;
    StoreU16(program.MutableFileCopy() + l.peOffset + offsetof(PeHeaders, NumberOfSections),
             static_cast<uint16_t>(l.count));
    RefreshSections(program, l, l.count);
    return true;
}

}  // namespace

bool WriteImageBytes(CVBProgram& program, uint32_t rva, ByteSpan bytes) {
    const uint8_t* image = program.RvaToImage(rva, bytes.size);
    uint8_t* file = image ? program.ImageToFile(image, bytes.size) : nullptr;
    if (!file) return false;
    if (bytes.size) {
        std::memmove(program.MutableImage() + rva, bytes.data, bytes.size);
        std::memmove(file, bytes.data, bytes.size);
    }
    return true;
}

bool ZeroImageBytes(CVBProgram& program, uint32_t rva, size_t length) {
    const uint8_t* image = program.RvaToImage(rva, length);
    uint8_t* file = image ? program.ImageToFile(image, length) : nullptr;
    if (!file) return false;
    std::memset(program.MutableImage() + rva, 0, length);
    std::memset(file, 0, length);
    return true;
}

uint32_t AllocateEditSpace(CVBProgram& program, size_t size, IMessageSink& sink) {
    PeLayout l;
    if (!ReadLayout(program.FileCopy(), l)) {
        sink.ShowMessage(IDS_NO_SECTION_ROOM, MessageIcon::Error);
        return 0;
    }
    SectionHeader s{};
    if (!FindEditSection(program.FileCopy(), l, s)) {
        DropSignature(program, sink);
        if (!AddEditSection(program, l, sink)) return 0;
        s = SectionAt(program.FileCopy(), l, l.count - 1);
    }
    const uint64_t offset = AlignUp(s.VirtualSize, kAllocationAlignment);
    if (size > kEditGrowthReserve || !SetEditSectionUsed(program, l, l.count, offset + size)) {
        sink.ShowMessage(IDS_EDIT_ROOM_FULL, MessageIcon::Error);
        return 0;
    }
    return s.VirtualAddress + static_cast<uint32_t>(offset);
}

bool InEditSection(const CVBProgram& program, uint32_t rva) {
    PeLayout l;
    SectionHeader s{};
    return ReadLayout(program.FileCopy(), l) && FindEditSection(program.FileCopy(), l, s) &&
           rva >= s.VirtualAddress && rva - s.VirtualAddress < s.VirtualSize;
}

bool EndsEditSection(const CVBProgram& program, uint32_t rva, size_t size) {
    PeLayout l;
    SectionHeader s{};
    return ReadLayout(program.FileCopy(), l) && FindEditSection(program.FileCopy(), l, s) &&
           rva >= s.VirtualAddress && uint64_t{rva} + size == uint64_t{s.VirtualAddress} + s.VirtualSize;
}

bool ResizeLastEditSpace(CVBProgram& program, uint32_t rva, size_t oldSize, size_t newSize, IMessageSink& sink) {
    PeLayout l;
    SectionHeader s{};
    if (!ReadLayout(program.FileCopy(), l) || !FindEditSection(program.FileCopy(), l, s) ||
        !EndsEditSection(program, rva, oldSize))
        return false;
    if (newSize < oldSize) ZeroImageBytes(program, rva + static_cast<uint32_t>(newSize), oldSize - newSize);
    if (newSize > kEditGrowthReserve ||
        !SetEditSectionUsed(program, l, l.count, uint64_t{rva - s.VirtualAddress} + newSize)) {
        sink.ShowMessage(IDS_EDIT_ROOM_FULL, MessageIcon::Error);
        return false;
    }
    return true;
}

bool DropSignature(CVBProgram& program, IMessageSink& sink) {
    PeLayout l;
    const ByteSpan file = program.FileCopy();
    if (!ReadLayout(file, l)) return false;
    uint8_t* entry = program.MutableFileCopy() + l.optional + kSecurityDirectory;
    const uint32_t offset = LoadU32(entry), size = LoadU32(entry + 4);
    if (offset == 0 && size == 0) return false;
    // The table is cut off only where it ends the file and no section's data follows it.
    uint64_t dataEnd = l.headersSize;
    for (uint32_t i = 0; i < l.count; ++i) {
        const SectionHeader s = SectionAt(file, l, i);
        if (s.SizeOfRawData) dataEnd = std::max<uint64_t>(dataEnd, uint64_t{s.PointerToRawData} + s.SizeOfRawData);
    }
    StoreU32(entry, 0);
    StoreU32(entry + 4, 0);
    if (offset >= dataEnd && uint64_t{offset} + size >= file.size && offset < file.size)
        program.ResizeBuffers(offset, program.Image().size);
    sink.ShowMessage(IDS_SIGNATURE_DROPPED, MessageIcon::Information);
    return true;
}

void UpdatePeChecksum(CVBProgram& program) {
    PeLayout l;
    const ByteSpan file = program.FileCopy();
    if (!ReadLayout(file, l)) return;
    uint8_t* field = program.MutableFileCopy() + l.optional + kCheckSum;
    if (LoadU32(field) == 0) return;
    // The loader's sum: 16-bit words added with their carries folded in, the field itself
    // counted as zero, plus the file's length.
    const size_t fieldOffset = l.optional + kCheckSum;
    uint64_t sum = 0;
    for (size_t i = 0; i + 1 < file.size; i += 2) {
        if (i == fieldOffset || i == fieldOffset + 2) continue;
        sum += LoadU16(file.data + i);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    if (file.size & 1) {
        sum += file.data[file.size - 1];
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    StoreU32(field, static_cast<uint32_t>(sum + file.size));
}

}  // namespace qm
