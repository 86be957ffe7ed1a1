#include "model/PeSections.h"

namespace qm {

namespace {

constexpr size_t kSignatureSize = 4;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionCountField = 2;
constexpr size_t kOptionalSizeField = 16;

}  // namespace

bool LocateSectionTable(ByteSpan file, uint32_t peOffset, PeSectionTable& table) {
    const size_t fileHeader = size_t{peOffset} + kSignatureSize;
    uint16_t count = 0, optionalSize = 0;
    if (!file.ReadU16(fileHeader + kSectionCountField, count) ||
        !file.ReadU16(fileHeader + kOptionalSizeField, optionalSize))
        return false;
    table.optionalOffset = fileHeader + kFileHeaderSize;
    table.offset = table.optionalOffset + optionalSize;
    table.count = count;
    return true;
}

}  // namespace qm
