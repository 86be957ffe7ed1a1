// Reading a decoded property value back for people: the entry points at the value's
// bytes in the working copy, and these helpers turn them into a typed value or a line
// of text, the same for the command-line tool and the workbench.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/FormRecords.h"
#include "model/VBProgram.h"

namespace qm {

struct FontValue {
    std::string name;     // UTF-8
    double size = 0;      // points
    uint8_t charset = 0;
    uint16_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

struct RectValue {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A scale block (vkScaleBlock): the scale mode, and for a user scale (mode 0) its origin
// in units and how many twips one unit measures across and down.
struct ScaleValue {
    uint16_t mode = 0;
    float left = 0;
    float top = 0;
    float twipsPerUnitX = 0;
    float twipsPerUnitY = 0;
};

// A user scale as form files give it, in units: the origin and the client area's size.
struct UserScale {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
};

// A value read by its kind. Texts are UTF-8, converted from the program's code page.
struct DecodedValue {
    enum class Type { Number, Boolean, Text, TextList, Color, Font, Rect, Picture, Scale };
    Type type = Type::Number;
    int64_t number = 0;               // Number
    bool flag = false;                // Boolean
    std::string text;                 // Text
    std::vector<std::string> texts;   // TextList
    uint32_t color = 0;               // Color: the OLE colour value
    FontValue font;                   // Font
    RectValue rect;                   // Rect: a position or a client area
    uint32_t byteCount = 0;           // Picture: bytes of the image file, 0 for none
    bool hasPicture = false;          // Picture: false when the size is −1
    ScaleValue scale;                 // Scale
};

// A position value (vkPosition): four i16, or after the marker 0x8000 four i32; and a
// client area (vkClientArea): four i32. v must hold the whole value (ValueSize).
RectValue PositionValue(const uint8_t* v);
RectValue ClientAreaValue(const uint8_t* v);
// A scale block; v must hold the whole value (ValueSize).
ScaleValue ScaleBlockValue(const uint8_t* v);

// The name a property is shown and written under. A menu's "Enable_" and "Shortcut_" are
// its Enabled and Shortcut, and "NegotiatePositon" (the runtime's spelling) is the
// NegotiatePosition of form files; the other names whose only underscore ends them (SubMenu_,
// IsSeperator_) give the empty text: the nesting and the "-" caption say them, and they are
// neither shown nor written.
std::string_view ShownName(const PropertyInfo& row);

// A menu shortcut code as form files write it ("^S", "{F5}", "+{F1}", "%{BKSP}"), or the
// empty text for 0 (none) and for codes that name no shortcut.
std::string ShortcutText(int32_t code);

// The user scale of the record whose scale block is entry index, when that block holds
// one (mode 0) and the record gives the client area's size: a form's client area, or a
// control's size less its border. False otherwise.
bool RecordUserScale(ByteSpan file, const ControlRecord& record, size_t index, UserScale& out);

// A single-precision number as form files write it: up to seven significant digits.
std::string SingleText(float value);

// The property lines of a user scale, (name, value text), in the order form files use.
std::vector<std::pair<std::string_view, std::string>> UserScaleLines(const UserScale& scale);

// Reads the value an entry points at. False when the entry's kind is not storable or
// its bytes do not lie whole in the working copy.
bool DecodeValue(const CVBProgram& program, const PropertyValue& entry, DecodedValue& out);

// The value as one line for people: enumerated values with their display text (in the
// message language) when the class has a list for the property, colours as "&H%08X&", booleans as True/False.
std::string ValueText(const CVBProgram& program, const PropertyValue& entry, uint32_t classIndex);

// "&H" + eight upper-case hexadecimal digits + "&", as VB writes colours.
std::string ColorText(uint32_t color);

// File offset of the entry's value, or SIZE_MAX when it is not in the working copy.
size_t ValueOffset(const CVBProgram& program, const PropertyValue& entry);

}  // namespace qm
