// Reading a decoded property value back for people: the entry points at the value's
// bytes in the working copy, and these helpers turn them into a typed value or a line
// of text, the same for the command-line tool and the workbench.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/FormRecords.h"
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

// A value read by its kind. Texts are UTF-8, converted from the program's code page.
struct DecodedValue {
    enum class Type { Number, Boolean, Text, TextList, Color, Font, Rect, Picture, Bytes };
    Type type = Type::Bytes;
    int64_t number = 0;               // Number
    bool flag = false;                // Boolean
    std::string text;                 // Text; Bytes: upper-case hexadecimal
    std::vector<std::string> texts;   // TextList
    uint32_t color = 0;               // Color: the OLE colour value
    FontValue font;                   // Font
    RectValue rect;                   // Rect: a position or a client area
    uint32_t byteCount = 0;           // Picture: bytes of the image file, 0 for none
    bool hasPicture = false;          // Picture: false when the size is −1
};

// A position value (vkPosition): four i16, or after the marker 0x8000 four i32; and a
// client area (vkClientArea): four i32. v must hold the whole value (ValueSize).
RectValue PositionValue(const uint8_t* v);
RectValue ClientAreaValue(const uint8_t* v);

// Reads the value an entry points at. False when the entry's kind is not storable or
// its bytes do not lie whole in the working copy.
bool DecodeValue(const CVBProgram& program, const PropertyValue& entry, DecodedValue& out);

// The value as one line for people: enumerated values with their display text when the
// class has a list for the property, colours as "&H%08X&", booleans as True/False.
std::string ValueText(const CVBProgram& program, const PropertyValue& entry, uint32_t classIndex);

// "&H" + eight upper-case hexadecimal digits + "&", as VB writes colours.
std::string ColorText(uint32_t color);

// File offset of the entry's value, or SIZE_MAX when it is not in the working copy.
size_t ValueOffset(const CVBProgram& program, const PropertyValue& entry);

}  // namespace qm
