/*
 * Resolves control class identifiers to rows of the control catalog, and measures stored property
 * values. Identifiers read from raw bytes are matched against a list parsed once from the
 * catalog's text identifiers, giving a class index. That index selects rows in kControlTypes and
 * kClassEnums; the lookups return null or an empty view when the index or slot is out of range.
 * ValueSize finds the byte length of a value of a given kind and refuses any value that would run
 * past the span holding it.
 */
#include "forms/ControlCatalog.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// An identifier written as the catalog writes them ("33AD4EF2-6699-11CF-B70C-00AA0060D393", each
// group in hex); false for any other text.
bool ParseGuidText(std::string_view text, ClassId& id) {
    // Each group is the text up to the next dash, or to the end. It must be 1 to digits hex
    // characters, all consumed by from_chars, and then it is dropped together with its dash.
    const auto group = [&text](size_t digits, auto& value) {
        const size_t end = std::min(text.find('-'), text.size());
        if (end == 0 || end > digits ||
            std::from_chars(text.data(), text.data() + end, value, 16).ptr != text.data() + end)
            return false;
        text.remove_prefix(std::min(end + 1, text.size()));
        return true;
    };
    // The fourth and fifth groups together make the eight Data4 bytes, high byte first: "B70C"
    // gives 0xB7, 0x0C, and "00AA0060D393" gives 00 AA 00 60 D3 93.
    uint16_t data4Head = 0;
    uint64_t data4Tail = 0;
    // Text left after the fifth group, such as "-00", makes the parse fail.
    if (!group(8, id.Data1) || !group(4, id.Data2) || !group(4, id.Data3) || !group(4, data4Head) ||
        !group(12, data4Tail) || !text.empty())
        return false;
    id.Data4[0] = static_cast<uint8_t>(data4Head >> 8);
    id.Data4[1] = static_cast<uint8_t>(data4Head);
    for (size_t i = 0; i < 6; ++i) id.Data4[2 + i] = static_cast<uint8_t>(data4Tail >> (8 * (5 - i)));
    return true;
}

// The catalog's identifiers as numbers, in row order, parsed once: a class is looked up for
// every member call the decompiler names, and formatting each identifier looked for as text
// took a sixth of its time.
const std::vector<std::pair<ClassId, uint32_t>>& CatalogClassIds() {
    // Built on first use; rows whose text does not parse are left out, so they can never be found.
    static const std::vector<std::pair<ClassId, uint32_t>> ids = [] {
        std::vector<std::pair<ClassId, uint32_t>> out;
        for (const ControlTypeInfo& row : kControlTypes) {
            ClassId id;
            if (ParseGuidText(row.guidText, id)) out.emplace_back(id, row.classIndex);
        }
        return out;
    }();
    return ids;
}

// The first row whose identifier is id.
bool FindClassId(const ClassId& id, uint32_t& classIndex) {
    // A linear scan; when two rows share an identifier, the earlier row wins.
    for (const auto& [rowId, rowIndex] : CatalogClassIds()) {
        if (rowId.Data1 == id.Data1 && rowId.Data2 == id.Data2 && rowId.Data3 == id.Data3 && rowId.Data4 == id.Data4) {
            classIndex = rowIndex;
            return true;
        }
    }
    return false;
}

}  // namespace

const ControlTypeInfo* GetControlType(uint32_t classIndex) {
    // FindMember, MemberBySlot and EventName all rely on this null for an unknown class.
    return classIndex < kControlTypes.size() ? &kControlTypes[classIndex] : nullptr;
}

const PropertyInfo* FindMember(uint32_t classIndex, int32_t code) {
    const ControlTypeInfo* row = GetControlType(classIndex);
    if (!row) return nullptr;
    // Matches by code, not by position; the first member with that code is returned.
    for (const PropertyInfo& member : row->members)
        if (member.code == code) return &member;
    return nullptr;
}

const PropertyInfo* MemberBySlot(uint32_t classIndex, int64_t slot) {
    const ControlTypeInfo* row = GetControlType(classIndex);
    // The slot is a position in members; negative or too-large slots give null.
    if (!row || slot < 0 || static_cast<uint64_t>(slot) >= row->members.size()) return nullptr;
    return &row->members[static_cast<size_t>(slot)];
}

std::string_view EventName(uint32_t classIndex, int64_t slot) {
    const ControlTypeInfo* row = GetControlType(classIndex);
    if (!row || slot < 0 || static_cast<uint64_t>(slot) >= row->eventNames.size()) return {};
    return row->eventNames[static_cast<size_t>(slot)];
}

const EnumListInfo* FindEnumList(uint32_t classIndex, std::string_view propertyName) {
    // kClassEnums is indexed by the same class index but is bounds-checked on its own.
    if (classIndex >= kClassEnums.size()) return nullptr;
    for (const EnumListInfo& list : kClassEnums[classIndex].lists)
        if (list.propertyName == propertyName) return &list;
    return nullptr;
}

// The caller must supply at least 16 readable bytes, since nothing here checks length. Data4 is
// copied in stored order.
ClassId ReadClassId(const uint8_t* bytes) {
    ClassId id;
    id.Data1 = LoadU32(bytes);
    id.Data2 = LoadU16(bytes + 4);
    id.Data3 = LoadU16(bytes + 6);
    for (size_t i = 0; i < id.Data4.size(); ++i) id.Data4[i] = bytes[8 + i];
    return id;
}

std::string ClassIdText(const ClassId& id) {
    char head[32];
    // %X prints without leading zeros, so Data1 0x0000ABCD becomes "ABCD", while each Data4 byte
    // always takes two digits.
    std::snprintf(head, sizeof head, "%X-%X-%X-", static_cast<unsigned>(id.Data1),
                  static_cast<unsigned>(id.Data2), static_cast<unsigned>(id.Data3));
    const std::span<const uint8_t> data4(id.Data4);
    return head + HexBytes(data4.first(2)) + "-" + HexBytes(data4.subspan(2));
}

bool FindControlClass(const ClassId& id, uint32_t& classIndex) {
    // The runtime's neighbouring identifiers (Data1 one less or one more) name the same class.
    ClassId probe = id;
    // Tried in this order: exact, one less, one more; at Data1 0, the minus-one probe wraps to
    // 0xFFFFFFFF.
    for (uint32_t data1 : {id.Data1, id.Data1 - 1u, id.Data1 + 1u}) {
        probe.Data1 = data1;
        if (FindClassId(probe, classIndex)) return true;
    }
    return false;
}

std::string HexBytes(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        // High nibble first, in uppercase.
        text += kHexDigits[b >> 4];
        text += kHexDigits[b & 0x0F];
    }
    return text;
}

// The same kinds that ValueSize measures; every other kind fails in both functions.
bool IsStorableKind(uint32_t kind) {
    switch (kind) {
    case vkByte:
    case vkInteger:
    case vkLong:
    case vkBoolean:
    case vkText:
    case vkTextList:
    case vkColor:
    case vkFont:
    case vkPicture:
    case vkPosition:
    case vkClientArea:
    case vkScaleBlock:
    case vkWideText:
    case vkIcon:
        return true;
    default:
        return false;
    }
}

bool ValueSize(uint32_t kind, ByteSpan bytes, size_t offset, size_t& size) {
    // Every read goes through the span, and the whole value must lie in it. The lengths
    // come from 16-bit counts and one i32, and a text list's running length only grows
    // while its items are readable, so no sum below can overflow.
    auto done = [&](size_t length) {
        // The size is only set once the whole value fits; on failure it keeps its old value.
        if (!bytes.Contains(offset, length)) return false;
        size = length;
        return true;
    };
    uint8_t b = 0;
    uint16_t w = 0;
    uint32_t d = 0;
    switch (kind) {
    case vkByte:
    case vkBoolean:
        return done(1);
    case vkInteger:
        return done(2);
    case vkLong:
    case vkColor:
        return done(4);
    case vkClientArea:
        return done(16);
    case vkText:
        if (!bytes.ReadU16(offset, w)) return false;
        // A 16-bit length plus 3 bytes; for example, w = 5 gives 8.
        return done(size_t{w} + 3);
    case vkTextList: {
        if (!bytes.ReadU16(offset, w)) return false;
        // An empty list is just its 2-byte count. Otherwise the items start 4 bytes in, each a
        // 16-bit length plus its bytes; lengths 3 and 1 give 4 + 5 + 3 = 12.
        if (w == 0) return done(2);
        size_t length = 4;
        for (uint16_t item = 0; item < w; ++item) {
            uint16_t m = 0;
            if (!bytes.ReadU16(offset + length, m)) return false;
            length += 2 + size_t{m};
        }
        return done(length);
    }
    case vkFont:
        // A fixed 11-byte head whose byte at 10 gives the trailing length; b = 8 gives 19.
        if (!bytes.Contains(offset, 11) || !bytes.ReadU8(offset + 10, b)) return false;
        return done(11 + size_t{b});
    case vkPicture:
    case vkIcon: {
        if (!bytes.ReadU32(offset, d)) return false;
        const int32_t s = static_cast<int32_t>(d);
        // -1 marks an empty value of 4 bytes; any other negative size fails; s = 100 gives 104.
        if (s == -1) return done(4);
        if (s < 0) return false;
        return done(4 + static_cast<size_t>(s));
    }
    case vkPosition:
        if (!bytes.ReadU16(offset, w)) return false;
        // A leading 0x8000 selects the 18-byte form; any other value selects the 8-byte form.
        return done(w == 0x8000 ? 18 : 8);
    case vkScaleBlock:
        if (!bytes.ReadU16(offset, w)) return false;
        return done(w != 0 ? 4 : 20);
    case vkWideText:
        if (!bytes.ReadU16(offset, w)) return false;
        // The count is in 2-byte units; w = 3 gives 8 bytes.
        return done(2 + 2 * size_t{w});
    default:
        return false;
    }
}

bool ValueSize(uint32_t kind, const uint8_t* value, const uint8_t* end, size_t& size) {
    // Null pointers or an end before value fail; otherwise the value is measured at offset 0 of
    // [value, end).
    if (!value || !end || end < value) return false;
    return ValueSize(kind, ByteSpan{value, static_cast<size_t>(end - value)}, 0, size);
}

}  // namespace qm
