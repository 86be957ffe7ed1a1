/*
 * Turns model entries (RVAs, control records, string constants, picture blocks) into offsets and
 * lengths inside the working copy that FileCopy returns. Every range passes through Inside, which
 * refuses an unknown offset, an empty or reversed span, or one running past the copy's end.
 */
#include "export/FileRanges.h"

#include <algorithm>

#include "export/EmbeddedPicture.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"

namespace qm {

namespace {

// SIZE_MAX is OffsetOf's answer for a pointer outside the file; end must exceed begin, so no range
// is empty.
std::optional<FileRange> Inside(ByteSpan file, size_t begin, size_t end) {
    if (begin == SIZE_MAX || end == SIZE_MAX || end <= begin || !file.Contains(begin, end - begin)) return std::nullopt;
    return FileRange{begin, end - begin};
}

}  // namespace

std::optional<size_t> RvaToFileOffset(const CVBProgram& program, uint32_t rva) {
    const uint8_t* image = program.RvaToImage(rva, 1);
    const size_t offset = image ? program.FileOffsetOf(program.ImageToFile(image)) : SIZE_MAX;
    // An offset at or past m_dwFileSize is refused even when the mapping found one.
    if (offset == SIZE_MAX || offset >= program.m_dwFileSize) return std::nullopt;
    return offset;
}

std::optional<FileRange> ControlRecordRange(const CVBProgram& program, size_t form, size_t control) {
    if (form >= program.m_forms.size() || control >= program.m_forms[form].size()) return std::nullopt;
    const ControlRecord& record = program.m_forms[form][control];
    const ByteSpan file = program.FileCopy();
    ControlHeader header;
    if (!ReadControlHeader(file, record, header)) return std::nullopt;
    // The control number byte, and before it the array index, precede the name's length.
    const size_t nameField = file.OffsetOf(record.front().value);
    // Three bytes back for an array member, one otherwise; end starts at the name field and grows
    // to the furthest end of any value.
    const size_t begin = nameField - (header.arrayMember ? 3 : 1);
    size_t end = nameField;
    for (const PropertyValue& value : record) {
        const size_t at = file.OffsetOf(value.value);
        size_t size = 0;
        // Values without info, or whose size ValueSize cannot read, do not extend the range.
        if (at == SIZE_MAX || !value.info || !ValueSize(value.info->kind, file, at, size)) continue;
        end = std::max(end, at + size);
    }
    return Inside(file, begin, end);
}

std::optional<FileRange> StringRange(const CVBProgram& program, uint32_t key) {
    const StringEntry* entry = program.m_strings.Find(key);
    const ByteSpan file = program.FileCopy();
    const size_t chars = entry ? file.OffsetOf(entry->chars) : SIZE_MAX;
    if (chars == SIZE_MAX || chars < 4) return std::nullopt;
    // The four bytes before the characters hold the byte count: characters at 0x100 with room 10
    // give offset 0xFC and length 14.
    return Inside(file, chars - 4, chars + entry->room);
}

std::optional<FileRange> PictureRange(const CVBProgram& program, size_t picture) {
    if (picture >= program.m_pictures.size()) return std::nullopt;
    const ByteSpan file = program.FileCopy();
    const uint8_t* data = program.m_pictures[picture].data;
    const ByteSpan image = PictureImage(file, data);
    if (!image.data) return std::nullopt;
    // From the block's first size field to the last byte of its image.
    return Inside(file, file.OffsetOf(data), file.OffsetOf(image.data) + image.size);
}

}  // namespace qm
