// The control class catalog: the built-in knowledge of the 43 intrinsic
// control classes of the VB5/6 runtime (names, class identifiers, event names, member
// tables, value kinds) and the display texts of enumerated property values. Constant
// data; every operation is a pure function over it. The tables themselves are in
// CatalogData.cpp, laid out like the reference tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Bytes.h"

namespace qm {

// How a property value is stored in form data, after its one-byte property code.
enum ValueKind : uint32_t {
    vkNoValue = 0,        // not valid in form data
    vkByte = 1,           // 1 byte
    vkInteger = 2,        // i16
    vkLong = 4,           // i32
    vkBoolean = 8,        // 1 byte, nonzero is true
    vkText = 16,          // u16 n, n bytes, a zero byte
    vkTextList = 18,      // u16 count, then (if nonzero) a u16 and count × {u16 m, m bytes}
    vkColor = 32,         // 4 bytes, an OLE colour
    vkFont = 64,          // 11 fixed bytes, byte 10 the face name's length n, n bytes
    vkPicture = 128,      // i32 size s (−1: none), then s bytes of picture block
    vkPosition = 256,     // u16 w; w == 0x8000: four i32 follow; else four i16 (w the first)
    vkClientArea = 512,   // four i32
    vkScaleBlock = 1024,  // u16 w; 4 bytes when w != 0, 20 bytes when w == 0
    vkWideText = 2048,    // u16 n, n UTF-16 code units
    vkIcon = 4096,        // as vkPicture
};

// Accessor values of a member row.
inline constexpr int32_t kAccessorRead = 1;
inline constexpr int32_t kAccessorWrite = 0;
inline constexpr int32_t kAccessorMethod = -1;

// One row of a class's member table: row j describes slot j of the class's dispatch
// interface. A property has a read row then a write row (two read rows when it is
// read-only), a method one row, an unknown slot two rows with code −1 named "Unknown".
// The form decoder also makes rows of its own that carry only a name and a kind.
struct PropertyInfo {
    int32_t code = 0;           // the code by which form data stores the property; −1 in fillers
    std::string_view name;      // as stored, e.g. "DraWMode"; a trailing '_': never written out
    uint32_t kind = vkNoValue;  // a ValueKind; 0 for methods and members with no stored value
    int32_t accessor = 0;       // kAccessorRead, kAccessorWrite or kAccessorMethod
};

// One catalog row. Rows without a class have an empty name and identifier and no tables.
struct ControlTypeInfo {
    std::string_view name;      // e.g. "CommandButton"
    uint32_t classIndex = 0;    // the row's position
    std::string_view guidText;  // 36 upper-case characters, 8-4-4-4-12, no braces; or empty
    // Entry i names event slot i; for Global, member i of the global object. Empty: none.
    std::span<const std::string_view> eventNames;
    std::span<const PropertyInfo> members;  // empty: the class has no member table
};

// The display texts of one enumerated property; each text begins with its value.
struct EnumListInfo {
    std::string_view propertyName;
    std::span<const std::string_view> texts;
};

struct ClassEnumInfo {
    std::string_view className;
    std::span<const EnumListInfo> lists;  // empty for classes without enumerated properties
};

inline constexpr size_t kControlClassCount = 43;  // class indexes 0 to 42
inline constexpr size_t kClassEnumCount = 42;     // enumerated lists exist for classes 0 to 41
inline constexpr uint32_t kClassComboBox = 7;
inline constexpr uint32_t kClassMenu = 19;
inline constexpr uint32_t kClassGlobal = 42;
inline constexpr uint32_t kClassExternal = 255;   // form data's class byte of an external control

extern const std::array<ControlTypeInfo, kControlClassCount> kControlTypes;
extern const std::array<ClassEnumInfo, kClassEnumCount> kClassEnums;

// The catalog row of a class index, or null when the index names no row (above 42).
const ControlTypeInfo* GetControlType(uint32_t classIndex);

// The first row of the class's member table whose code equals code (for a property,
// its read row), or null when the class has no member table or no such row.
const PropertyInfo* FindMember(uint32_t classIndex, int32_t code);

// Row slot of the class's member table, or null when slot lies outside it (negative
// slots included).
const PropertyInfo* MemberBySlot(uint32_t classIndex, int64_t slot);

// Entry slot of the class's event-name list, or the empty text when the class has no
// list or slot lies outside it.
std::string_view EventName(uint32_t classIndex, int64_t slot);

// The enumerated list of a property, matched by exact (case-sensitive) name, or null.
// Class indexes from 42 up have none.
const EnumListInfo* FindEnumList(uint32_t classIndex, std::string_view propertyName);

// A 16-byte class identifier.
struct ClassId {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    std::array<uint8_t, 8> Data4{};
};

// The identifier stored at bytes (16 bytes, the three integers little-endian). The
// caller has checked that all 16 bytes are readable.
ClassId ReadClassId(const uint8_t* bytes);

// The identifier as the catalog's lookup writes it: Data1, Data2, Data3 in hexadecimal
// without leading zeros, then Data4 bytes 0-1 and 2-7 two digits each, joined by '-',
// upper case.
std::string ClassIdText(const ClassId& id);

// The class whose guidText equals the identifier's text; failing that, the text with
// Data1 − 1, then with Data1 + 1 (32-bit wrap-around). True and classIndex set on a match.
bool FindControlClass(const ClassId& id, uint32_t& classIndex);

// Upper-case hexadecimal, two digits per byte, high nibble first.
std::string HexBytes(std::span<const uint8_t> bytes);

// True for the kinds that form data can hold: every ValueKind but vkNoValue.
bool IsStorableKind(uint32_t kind);

// The number of bytes a value of this kind occupies at value (the byte after the
// property code). Reads nothing at or beyond end, and succeeds only when the whole
// value lies in [value, end); false for a kind that is not storable, for a picture
// size below −1, and for a value cut short by end. size is set only on success.
bool ValueSize(uint32_t kind, const uint8_t* value, const uint8_t* end, size_t& size);
// The same for the value at offset of bytes.
bool ValueSize(uint32_t kind, ByteSpan bytes, size_t offset, size_t& size);

}  // namespace qm
