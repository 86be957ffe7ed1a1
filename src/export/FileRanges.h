// Where the things the windows show lie in the working copy of the file, as offsets and
// lengths: the hex view highlights them and goes to them. Every range lies inside the
// working copy; nothing is returned for one that does not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "model/VBProgram.h"

namespace qm {

struct FileRange {
    size_t offset = 0;
    size_t length = 0;
    bool operator==(const FileRange&) const = default;
};

// The file offset of an RVA, by the rule the model maps image bytes to the file with.
std::optional<size_t> RvaToFileOffset(const CVBProgram& program, uint32_t rva);
// A control's record (control 0: the form-like object's): from its header's first byte to
// the end of its last value.
std::optional<FileRange> ControlRecordRange(const CVBProgram& program, size_t form, size_t control);
// A string constant: its byte count and the room of its characters.
std::optional<FileRange> StringRange(const CVBProgram& program, uint32_t key);
// A picture of m_pictures: its whole block, size fields and image.
std::optional<FileRange> PictureRange(const CVBProgram& program, size_t picture);

}  // namespace qm
