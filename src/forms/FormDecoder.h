// The form data decoder: splits every FormData block of a loaded program into control
// records whose entries point at each value's bytes in the working copy, finds the
// embedded pictures, then lists the external components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "forms/ControlCatalog.h"
#include "model/FormRecords.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

// Rows the decoder makes for entries that have no catalog row: a name and a kind only.
extern const PropertyInfo kNameRow;      // "Name", vkText: the record's u16 name length
extern const PropertyInfo kLeftRow;      // "Left", vkLong (external control, form A)
extern const PropertyInfo kTopRow;       // "Top", vkLong (external control, form A)
extern const PropertyInfo kIndexRow;     // "Index", vkInteger (external control, form B)
extern const PropertyInfo kPosRow;       // "Pos", vkPosition (external control, form B)
extern const PropertyInfo kTabIndexRow;  // "TabIndex", vkInteger (external control, form B)
extern const PropertyInfo kExtentXRow;   // "_ExtentX", vkLong
extern const PropertyInfo kExtentYRow;   // "_ExtentY", vkLong
// "Text", vkNoValue: the Text member of a ComboBox with Style 2, which the compiler stores
// with no value. The entry's value points at the byte after the code (the next entry's
// code); it occupies no bytes, so it can be neither written out nor edited.
extern const PropertyInfo kEmptyTextRow;

// Control key of a Name entry: class | (number << 16), and for a control-array member
// also | 0x80000000 | (index << 8), in 32 bits (an index above 255 overlaps the number).
inline constexpr uint32_t kKeyArrayMember = 0x80000000u;
uint32_t ControlKey(uint8_t classIndex, uint8_t number, bool arrayMember, uint16_t index);
inline bool KeyIsArrayMember(uint32_t key) { return (key & kKeyArrayMember) != 0; }
inline uint32_t KeyClassIndex(uint32_t key) { return key & 0xFF; }
inline uint32_t KeyNumber(uint32_t key) { return (key >> 16) & 0xFF; }
// Readers take bits 8-15 as a member's index (a larger index overlaps the number).
inline uint32_t KeyArrayIndex(uint32_t key) { return (key >> 8) & 0xFF; }

// Reads the block markers after a record at offset p of bytes. Moves p past the markers
// it consumes and updates depth; returns 1 when the form's end marker was met, else 0
// (p then names the next record). A marker that cannot be read ends nothing: p stays.
int ScanBlockMarkers(ByteSpan bytes, size_t& p, bool menu, bool subMenu, int32_t& depth);

// Decodes the form data of every GUI table entry into program.m_forms and
// program.m_pictures, then walks the external components into program.m_components.
// With parseProperties false only Name entries are recorded and no pictures are found.
// Malformed form data is shown through sink (61458 or 61459) and ends the walk; forms
// completed before stay, and the external components are then not walked.
void ParseForms(CVBProgram& program, bool parseProperties, IMessageSink& sink);

// Decodes form `form` again from the image after an edit rewrote its data, replacing its
// ControlList and its pictures (which keep their place among the others'). False, with
// nothing changed, when the data no longer decodes.
bool ReparseForm(CVBProgram& program, uint32_t form);

// Decodes one form data block held in block (header included) as the form at position
// formPosition; the entries and pictures point into block. end receives the offset of
// the byte after the form's end marker. False when the block does not decode.
bool DecodeFormBlock(std::span<uint8_t> block, uint32_t formPosition, ControlList& list,
                     std::vector<PictureEntry>& pictures, size_t& end);

// What the record header behind a Name entry says, read back from the working copy.
struct ControlHeader {
    std::string_view name;           // single-byte text in the program's code page
    uint32_t classIndex = 0;         // 0 to 42 a catalog row; above 42 an external control
    uint8_t number = 0;
    bool arrayMember = false;
    uint16_t index = 0;              // the control-array index, when arrayMember
    std::string_view externalClass;  // the class text of an external control
};
// Every reader of a record's header goes through these: the Name entry points into the
// working copy, but the lengths stored there come from the examined file. False (or an
// empty name) when any field lies outside the working copy.
bool ReadControlHeader(ByteSpan workingCopy, const ControlRecord& record, ControlHeader& header);
bool ReadControlHeader(const CVBProgram& program, const ControlRecord& record, ControlHeader& header);
// Only the record's name.
std::string_view ControlRecordName(ByteSpan workingCopy, const ControlRecord& record);

// The one rule for a form-like object's kind: the class index of its first record
// (bits 0-7 of the Name entry's key; the number and index above them do not matter).
// 13 and 20 are forms, 40 user controls, 41 property pages, 255 (an external class)
// designers; any other class is Unknown, and such an object gets no tree node, no
// project file line and no form file.
enum class FormKind { Form, MdiForm, UserControl, PropertyPage, Designer, Unknown, Module, Class };
FormKind FormKindOf(uint32_t classIndex);
// The kind of a decoded object; Unknown when it has no first record.
FormKind ObjectKindOf(const ControlList& object);
// The kind of any object of the object table: that of its decoded form when it has one
// (form is the form bearing its name, or null); else a standard module when its type has
// no OptionalObjectInfo, a class module when it has one but no controls, and Unknown for
// an object with controls whose form was not decoded.
FormKind ObjectKindOf(const CVBProgram& program, uint32_t objectIndex, const ControlList* form);
std::string_view FormKindName(FormKind kind);  // "form", "mdiform", ..., "module", "class"

}  // namespace qm
