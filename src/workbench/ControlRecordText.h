// Texts of a decoded control record as the windows show them. Every read is bounded
// by the program's working copy: the record points into it, but the lengths stored
// there come from the examined file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/FormRecords.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;

// The parts of a Name entry's control key.
struct ControlKey {
    uint32_t classIndex = 0;  // bits 0-7
    uint32_t number = 0;      // bits 16-23
    bool isArrayMember = false;  // bit 31
    uint32_t index = 0;       // bits 8-15, meaningful for array members
};

ControlKey DecodeControlKey(uint32_t key);

// A text stored as a u16 length and its bytes at p; empty when any byte lies outside bounds.
std::string_view CountedText(ByteSpan bounds, const uint8_t* p);

// The control's name, in the program's code page.
std::string_view ControlName(const CVBProgram& program, const ControlRecord& record);
// A designer's or external control's stored type text, which follows the name, its
// terminator and the class byte.
std::string_view StoredTypeText(const CVBProgram& program, const ControlRecord& record);
// The name shown for a control's class: the catalog's, or for class 255 the stored
// type text after its first ".".
std::string ControlClassName(const CVBProgram& program, const ControlRecord& record);

// The object list's line of a control: "name(index)   class" or "name   class", UTF-8.
std::string ObjectComboLine(const CVBProgram& program, const ControlRecord& record);

}  // namespace qm
