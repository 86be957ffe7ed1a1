#include "export/PeResource.h"

#include <cstdint>
#include <vector>

#include "model/PeSections.h"

namespace qm {

namespace {

struct Section {
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawSize = 0;
    uint32_t rawOffset = 0;
};

// Resource directories are three levels deep (type, name, language).
constexpr int kResourceLevels = 3;
constexpr uint32_t kDirectoryFlag = 0x80000000u;
constexpr uint32_t kResourceDataDirectory = 2;

class PeImage {
public:
    explicit PeImage(ByteSpan file) : m_file(file) {}

    bool Read(uint32_t& resourceRva, uint32_t& resourceSize) {
        uint16_t mz = 0;
        uint32_t peOffset = 0;
        if (!m_file.ReadU16(0, mz) || mz != 0x5A4D || !m_file.ReadU32(0x3C, peOffset)) return false;
        uint32_t signature = 0;
        if (!m_file.ReadU32(peOffset, signature) || signature != 0x00004550) return false;
        PeSectionTable table;
        uint16_t magic = 0;
        if (!LocateSectionTable(m_file, peOffset, table)) return false;
        const size_t optional = table.optionalOffset;
        if (!m_file.ReadU16(optional, magic)) return false;
        // PE32 keeps its data directories at 96, PE32+ at 112.
        size_t directories = 0;
        if (magic == 0x10B) directories = optional + 96;
        else if (magic == 0x20B) directories = optional + 112;
        else return false;
        uint32_t directoryCount = 0;
        if (!m_file.ReadU32(directories - 4, directoryCount) || directoryCount <= kResourceDataDirectory)
            return false;
        const size_t entry = directories + 8 * kResourceDataDirectory;
        if (entry + 8 > table.offset) return false;
        if (!m_file.ReadU32(entry, resourceRva) || !m_file.ReadU32(entry + 4, resourceSize)) return false;

        const uint32_t count = table.count < kMaxSections ? table.count : kMaxSections;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = m_file.At(table.offset + 40 * static_cast<size_t>(i), 40);
            if (!p) break;
            m_sections.push_back({LoadU32(p + 12), LoadU32(p + 8), LoadU32(p + 16), LoadU32(p + 20)});
        }
        return resourceRva != 0 && !m_sections.empty();
    }

    // The file bytes [rva, rva + length), or an empty span when they are not all
    // inside one section's raw data.
    ByteSpan At(uint32_t rva, uint32_t length) const {
        for (const Section& s : m_sections) {
            const uint32_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (rva < s.virtualAddress || rva - s.virtualAddress >= extent) continue;
            const uint64_t inSection = static_cast<uint64_t>(rva) - s.virtualAddress;
            if (inSection + length > s.rawSize) return {};
            const uint8_t* p = m_file.At(static_cast<size_t>(s.rawOffset + inSection), length);
            if (!p) return {};
            return {p, length};
        }
        return {};
    }

    // The whole raw data of the section holding rva, from rva on.
    ByteSpan From(uint32_t rva) const {
        for (const Section& s : m_sections) {
            if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize) continue;
            const uint32_t inSection = rva - s.virtualAddress;
            const size_t start = static_cast<size_t>(s.rawOffset) + inSection;
            if (start >= m_file.size) return {};
            size_t length = s.rawSize - inSection;
            if (length > m_file.size - start) length = m_file.size - start;
            return {m_file.data + start, length};
        }
        return {};
    }

private:
    ByteSpan m_file;
    std::vector<Section> m_sections;
};

bool NameEquals(ByteSpan directory, uint32_t nameOffset, std::string_view name) {
    uint16_t length = 0;
    if (!directory.ReadU16(nameOffset, length) || length != name.size()) return false;
    const uint8_t* units = directory.At(static_cast<size_t>(nameOffset) + 2, static_cast<size_t>(length) * 2);
    if (!units) return false;
    auto upper = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned unit = LoadU16(units + 2 * i);
        if (upper(unit) != upper(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// The OffsetToData field of the chosen entry of the directory at offset: the entry
// named typeName at the top level, the first entry below it.
bool ChooseEntry(ByteSpan directory, uint32_t offset, std::string_view typeName, uint32_t& target) {
    uint16_t named = 0, ids = 0;
    if (!directory.ReadU16(static_cast<size_t>(offset) + 12, named) ||
        !directory.ReadU16(static_cast<size_t>(offset) + 14, ids))
        return false;
    const uint32_t count = static_cast<uint32_t>(named) + ids;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = directory.At(static_cast<size_t>(offset) + 16 + 8 * static_cast<size_t>(i), 8);
        if (!entry) return false;
        const uint32_t name = LoadU32(entry);
        if (typeName.empty() || ((name & kDirectoryFlag) && NameEquals(directory, name & ~kDirectoryFlag, typeName))) {
            target = LoadU32(entry + 4);
            return true;
        }
    }
    return false;
}

}  // namespace

bool FindPeResource(ByteSpan file, std::string_view typeName, ByteSpan& resource) {
    PeImage image(file);
    uint32_t rva = 0, size = 0;  // size is not trusted
    if (!image.Read(rva, size)) return false;
    // The directory's offsets are relative to its start; its declared size is not
    // trusted, only the section that holds it. The walk is three steps, so a crafted
    // directory that points back at itself cannot make it loop.
    const ByteSpan directory = image.From(rva);
    if (directory.size == 0) return false;

    uint32_t offset = 0;
    uint32_t target = 0;
    for (int level = 0; level < kResourceLevels; ++level) {
        if (!ChooseEntry(directory, offset, level == 0 ? typeName : std::string_view{}, target)) return false;
        const bool isDirectory = (target & kDirectoryFlag) != 0;
        if (isDirectory != (level + 1 < kResourceLevels)) return false;
        offset = target & ~kDirectoryFlag;
    }
    const uint8_t* leaf = directory.At(offset, 16);
    if (!leaf) return false;
    resource = image.At(LoadU32(leaf), LoadU32(leaf + 4));
    return resource.size != 0;
}

}  // namespace qm
