#include "workbench/ControlRecordText.h"


#include "forms/ControlCatalog.h"
#include "model/VBProgram.h"

namespace qm {

ControlKey DecodeControlKey(uint32_t key) {
    return {key & 0xFF, (key >> 16) & 0xFF, (key & 0x80000000u) != 0, (key >> 8) & 0xFF};
}

std::string_view CountedText(ByteSpan bounds, const uint8_t* p) {
    size_t offset = bounds.OffsetOf(p);
    uint16_t length = 0;
    if (offset == SIZE_MAX || !bounds.ReadU16(offset, length)) return {};
    const uint8_t* text = bounds.At(offset + 2, length);
    return text ? std::string_view(reinterpret_cast<const char*>(text), length) : std::string_view{};
}

std::string_view ControlName(const CVBProgram& program, const ControlRecord& record) {
    return record.empty() ? std::string_view{} : CountedText(program.FileCopy(), record.front().value);
}

std::string_view StoredTypeText(const CVBProgram& program, const ControlRecord& record) {
    if (record.empty()) return {};
    ByteSpan bounds = program.FileCopy();
    size_t offset = bounds.OffsetOf(record.front().value);
    uint16_t nameLength = 0;
    if (offset == SIZE_MAX || !bounds.ReadU16(offset, nameLength)) return {};
    // length, name, its terminator, the class byte
    return CountedText(bounds, bounds.At(offset + 2 + nameLength + 2, 2));
}

std::string ControlClassName(const CVBProgram& program, const ControlRecord& record) {
    if (record.empty()) return {};
    uint32_t classIndex = DecodeControlKey(record.front().key).classIndex;
    if (classIndex == kClassExternal) {
        std::string type = program.ToUtf8(StoredTypeText(program, record));
        size_t dot = type.find('.');
        return dot == std::string::npos ? type : type.substr(dot + 1);
    }
    const ControlTypeInfo* row = GetControlType(classIndex);
    return row ? std::string(row->name) : std::string();
}

std::string ObjectComboLine(const CVBProgram& program, const ControlRecord& record) {
    if (record.empty()) return {};
    ControlKey key = DecodeControlKey(record.front().key);
    std::string name = program.ToUtf8(ControlName(program, record));
    std::string className = ControlClassName(program, record);
    if (key.isArrayMember) return name + "(" + std::to_string(key.index) + ")   " + className;
    return name + "   " + className;
}

}  // namespace qm
