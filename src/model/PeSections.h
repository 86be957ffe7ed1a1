// Where a PE file keeps its section table. The model and the resource walk both
// read sections, and both find them the way the loader does: after the optional
// header, whose size the file header states.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Bytes.h"

namespace qm {

// The PE format allows at most 96 sections; the Windows loader refuses more.
inline constexpr uint32_t kMaxSections = 96;

struct PeSectionTable {
    size_t offset = 0;         // file offset of the first section header
    uint32_t count = 0;        // NumberOfSections, as the file states it
    size_t optionalOffset = 0; // file offset of the optional header (it ends at offset)
};

// Locates the section table of the PE headers at peOffset (the "PE\0\0" signature).
// False when the file header is not all inside the file; the table itself is not
// checked, callers decide what a count beyond kMaxSections or a cut table means.
bool LocateSectionTable(ByteSpan file, uint32_t peOffset, PeSectionTable& table);

}  // namespace qm
