/*
 * Finds the section table the way the loader does. It reads NumberOfSections and
 * SizeOfOptionalHeader, places the optional header at the Magic field, and places the table that
 * many bytes after it. Neither value is checked here.
 */
#include "model/PeSections.h"

#include <cstddef>

#include "model/VbStructures.h"

namespace qm {

bool LocateSectionTable(ByteSpan file, uint32_t peOffset, PeSectionTable& table) {
    uint16_t count = 0, optionalSize = 0;
    if (!file.ReadU16(size_t{peOffset} + offsetof(PeHeaders, NumberOfSections), count) ||
        !file.ReadU16(size_t{peOffset} + offsetof(PeHeaders, SizeOfOptionalHeader), optionalSize))
        return false;
    table.optionalOffset = size_t{peOffset} + offsetof(PeHeaders, Magic);
    table.offset = table.optionalOffset + optionalSize;
    table.count = count;
    return true;
}

}  // namespace qm
