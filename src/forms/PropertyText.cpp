/*
 * Turns the stored bytes of form property values into typed values and display text. DecodeValue
 * finds an entry's bytes in the program's file copy through ValueBytes, which refuses values that
 * do not lie whole in it, and reads them by the property's kind into a DecodedValue. ValueText
 * then makes one line from that value, looking up enumerated display texts for the class.
 * RecordUserScale combines a record's scale block with its client area or outer size and border to
 * get a user scale in units, which UserScaleLines writes as form-file lines. ShownName and
 * ShortcutText give property names and menu shortcut codes as form files spell them.
 */
#include "forms/PropertyText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "forms/ControlCatalog.h"
#include "platform/CodePage.h"
#include "platform/Messages.h"

namespace qm {

namespace {

// Marker in the first u16 of a position value: four i32 follow it instead of four i16.
constexpr uint16_t kWidePosition = 0x8000;
// Bits of byte 3 of a font value.
constexpr uint8_t kFontItalic = 0x02;
constexpr uint8_t kFontUnderline = 0x04;
constexpr uint8_t kFontStrikethrough = 0x08;
// A stored 120000 reads as 12 pt.
constexpr double kFontSizeUnit = 10000.0;  // sizes are stored in ten-thousandths of a point
constexpr size_t kPictureHeader = 8;       // u32 not interpreted, u32 image byte count
// A user scale's block: u16 mode 0, then four singles (left, top, twips per unit across and
// down) and a word not interpreted.
constexpr uint16_t kUserScaleMode = 0;
// Control borders are whole pixels; the twips they take are those of a 96-dpi display.
constexpr int32_t kTwipsPerPixel = 15;
// BorderStyle and Appearance values that RecordUserScale tests; any other value counts as bordered
// or 3-D.
constexpr uint8_t kBorderNone = 0;
constexpr uint8_t kAppearanceFlat = 0;

// Menu shortcut codes in the order of the menu editor's list: 1-26 Ctrl+A to Ctrl+Z, then
// four runs of F1-F12 (plain, Ctrl, Shift, Shift+Ctrl), then five single keys.
constexpr int32_t kShortcutLetters = 26;
// Shortcut code 27 is {F1}, 39 is ^{F1}, and 75 is the first single key, ^{INSERT}.
constexpr int32_t kShortcutFunctionKeys = 12;
constexpr std::string_view kShortcutFunctionPrefixes[] = {"", "^", "+", "+^"};
constexpr std::string_view kShortcutSingleKeys[] = {"^{INSERT}", "+{INSERT}", "{DEL}", "+{DEL}", "%{BKSP}"};

// Views the bytes as characters without copying and without checking n.
std::string_view Chars(const uint8_t* p, size_t n) { return {reinterpret_cast<const char*>(p), n}; }

std::string NumberText(int64_t n) { return std::to_string(n); }

// memcpy rather than a pointer cast keeps the bit reinterpretation well defined.
float LoadSingle(const uint8_t* p) {
    const uint32_t bits = LoadU32(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The bytes of an entry's value in file, or null when they do not lie whole in it.
const uint8_t* ValueBytes(ByteSpan file, const PropertyValue& entry, size_t& size) {
    // Without info the kind is unknown, so the value cannot be measured.
    if (!entry.info) return nullptr;
    const size_t offset = file.OffsetOf(entry.value);
    // OffsetOf gives SIZE_MAX for a pointer outside the file; size is filled only when ValueSize
    // succeeds.
    if (offset == SIZE_MAX || !ValueSize(entry.info->kind, file, offset, size)) return nullptr;
    return file.data + offset;
}

// Size 12, weight 700, charset 0 and italic give "Arial, 12pt, weight 700, charset 0, italic"; %g
// drops trailing zeros.
std::string FontText(const FontValue& f) {
    char size[32];
    std::snprintf(size, sizeof size, "%g", f.size);
    std::string text = f.name + ", " + size + "pt, weight " + std::to_string(f.weight) + ", charset " +
                       std::to_string(f.charset);
    if (f.italic) text += ", italic";
    if (f.underline) text += ", underline";
    if (f.strikethrough) text += ", strikethrough";
    return text;
}

}  // namespace

std::string ColorText(uint32_t color) {
    char buffer[16];
    // 0x8000000F gives "&H8000000F&", 12 characters with the terminator, within the buffer.
    std::snprintf(buffer, sizeof buffer, "&H%08X&", color);
    return buffer;
}

RectValue PositionValue(const uint8_t* v) {
    // The wide form reads i32 at offsets 2, 6, 10 and 14 (18 bytes); the narrow form reads four
    // i16 (8 bytes).
    if (LoadU16(v) == kWidePosition) return {LoadI32(v + 2), LoadI32(v + 6), LoadI32(v + 10), LoadI32(v + 14)};
    return {LoadI16(v), LoadI16(v + 2), LoadI16(v + 4), LoadI16(v + 6)};
}

RectValue ClientAreaValue(const uint8_t* v) { return {LoadI32(v), LoadI32(v + 4), LoadI32(v + 8), LoadI32(v + 12)}; }

// Modes other than 0 read only the mode; the other fields stay 0, and the word after the four
// singles is never read.
ScaleValue ScaleBlockValue(const uint8_t* v) {
    ScaleValue scale;
    scale.mode = LoadU16(v);
    if (scale.mode == kUserScaleMode) {
        scale.left = LoadSingle(v + 2);
        scale.top = LoadSingle(v + 6);
        scale.twipsPerUnitX = LoadSingle(v + 10);
        scale.twipsPerUnitY = LoadSingle(v + 14);
    }
    return scale;
}

std::string_view ShownName(const PropertyInfo& row) {
    // The renames come first because two of these names end in an underscore and would otherwise
    // be hidden.
    if (row.name == "Enable_") return "Enabled";
    if (row.name == "Shortcut_") return "Shortcut";
    if (row.name == "NegotiatePositon") return "NegotiatePosition";
    // Hidden only when the first underscore is the last character: "SubMenu_" gives an empty name,
    // "A_B_" is kept.
    if (!row.name.empty() && row.name.find('_') == row.name.size() - 1) return {};
    return row.name;
}

std::string ShortcutText(int32_t code) {
    // 0 and negative codes give the empty text.
    if (code < 1) return {};
    // Code 1 gives "^A" and code 19 gives "^S".
    if (code <= kShortcutLetters) return "^" + std::string(1, static_cast<char>('A' + code - 1));
    // rest counts from 0 at the first function key, and each run of twelve is taken off until it
    // falls inside one.
    int32_t rest = code - kShortcutLetters - 1;
    for (std::string_view prefix : kShortcutFunctionPrefixes) {
        if (rest < kShortcutFunctionKeys) return std::string(prefix) + "{F" + std::to_string(rest + 1) + "}";
        rest -= kShortcutFunctionKeys;
    }
    // After all four runs, rest indexes the single keys; codes past the fifth (80 and up) give the
    // empty text.
    return rest < static_cast<int32_t>(std::size(kShortcutSingleKeys)) ? std::string(kShortcutSingleKeys[rest])
                                                                        : std::string();
}

bool RecordUserScale(ByteSpan file, const ControlRecord& record, size_t index, UserScale& out) {
    size_t size = 0;
    // index is checked before record[index] is read; a value that does not lie whole in the file
    // also gives false.
    const uint8_t* block = index < record.size() ? ValueBytes(file, record[index], size) : nullptr;
    if (!block || record[index].info->kind != vkScaleBlock) return false;
    const ScaleValue scale = ScaleBlockValue(block);
    const auto usable = [](float unit) { return std::isfinite(unit) && unit > 0; };
    // Mode 0 is required, and each twips-per-unit must be finite and positive, since both divide
    // below.
    if (scale.mode != kUserScaleMode || !usable(scale.twipsPerUnitX) || !usable(scale.twipsPerUnitY)) return false;
    // A form-like object stores its client area; a control its outer size, of which its
    // border (a fixed single line unless BorderStyle is 0, two pixels wide when 3-D) is not
    // client area.
    bool haveClient = false, haveSize = false;
    RectValue client, outer;
    // With no BorderStyle or Appearance entry, the control is taken as bordered and 3-D.
    uint8_t borderStyle = 1, appearance = 1;
    // Later entries of the same kind overwrite earlier ones, and entries whose bytes cannot be
    // read are skipped.
    for (size_t i = 1; i < record.size(); ++i) {
        const uint8_t* v = ValueBytes(file, record[i], size);
        if (!v) continue;
        const PropertyInfo& row = *record[i].info;
        if (row.kind == vkClientArea) {
            client = ClientAreaValue(v);
            haveClient = true;
        } else if (row.kind == vkPosition) {
            outer = PositionValue(v);
            haveSize = true;
        } else if (row.kind == vkByte && row.name == "BorderStyle") {
            borderStyle = v[0];
        } else if (row.kind == vkByte && row.name == "Appearance") {
            appearance = v[0];
        }
    }
    // A client area, when present, wins over the outer size.
    if (!haveClient && !haveSize) return false;
    if (!haveClient) {
        // Bordered and 3-D gives 2·2·15 = 60 twips (flat gives 30), so an outer width of 1200
        // leaves 1140; int64 avoids overflow, and a control smaller than its border clamps to 0.
        const int64_t border =
            borderStyle == kBorderNone ? 0 : (appearance == kAppearanceFlat ? 1 : 2) * 2 * kTwipsPerPixel;
        client.width = static_cast<int32_t>(std::max<int64_t>(0, int64_t{outer.width} - border));
        client.height = static_cast<int32_t>(std::max<int64_t>(0, int64_t{outer.height} - border));
    }
    out.left = scale.left;
    out.top = scale.top;
    // A client width of 4800 twips at 15 twips per unit gives a ScaleWidth of 320.
    out.width = static_cast<float>(client.width) / scale.twipsPerUnitX;
    out.height = static_cast<float>(client.height) / scale.twipsPerUnitY;
    // The singles come from the file: no infinity or NaN reaches a form file or JSON.
    return std::isfinite(out.left) && std::isfinite(out.top) && std::isfinite(out.width) &&
           std::isfinite(out.height);
}

std::string SingleText(float value) {
    char buffer[32];
    // 320 gives "320", 0.1f gives "0.1", and 1e8 gives "1E+08", because %G drops trailing zeros
    // and switches to exponent form at seven digits.
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

// The names are string literals, so the views stay valid after return; ScaleWidth and ScaleHeight
// are always present.
std::vector<std::pair<std::string_view, std::string>> UserScaleLines(const UserScale& scale) {
    std::vector<std::pair<std::string_view, std::string>> lines;
    // The origin is written only where it is not 0, as the form designer does.
    if (scale.left != 0) lines.emplace_back("ScaleLeft", SingleText(scale.left));
    if (scale.top != 0) lines.emplace_back("ScaleTop", SingleText(scale.top));
    lines.emplace_back("ScaleWidth", SingleText(scale.width));
    lines.emplace_back("ScaleHeight", SingleText(scale.height));
    return lines;
}

size_t ValueOffset(const CVBProgram& program, const PropertyValue& entry) {
    // Gives SIZE_MAX when the value is not in the working copy.
    return program.FileOffsetOf(entry.value);
}

bool DecodeValue(const CVBProgram& program, const PropertyValue& entry, DecodedValue& out) {
    if (!entry.info) return false;
    const ByteSpan file = program.FileCopy();
    // The Text of a dropdown-list ComboBox is stored with no value: an empty text.
    if (entry.info->kind == vkNoValue) {
        // A value with no bytes has nothing to measure, so only its place in the file is checked.
        if (file.OffsetOf(entry.value) == SIZE_MAX) return false;
        out = DecodedValue();
        out.type = DecodedValue::Type::Text;
        return true;
    }
    size_t size = 0;
    const uint8_t* v = ValueBytes(file, entry, size);
    if (!v) return false;
    // Resetting out keeps fields from an earlier decode from carrying into this one.
    out = DecodedValue();
    switch (entry.info->kind) {
    case vkByte:
        // Signed, as form files and the runtime read it.
        out.type = DecodedValue::Type::Number;
        // A stored 255 reads as -1.
        out.number = static_cast<int8_t>(v[0]);
        return true;
    case vkInteger:
        out.type = DecodedValue::Type::Number;
        out.number = LoadI16(v);
        // Code 19 becomes the Text "^S"; a code that names no shortcut, such as 0, stays a Number.
        if (entry.info->name == "Shortcut_") {
            out.text = ShortcutText(LoadI16(v));
            if (!out.text.empty()) out.type = DecodedValue::Type::Text;
        }
        return true;
    case vkLong:
        out.type = DecodedValue::Type::Number;
        out.number = LoadI32(v);
        return true;
    case vkBoolean:
        out.type = DecodedValue::Type::Boolean;
        out.flag = v[0] != 0;
        return true;
    case vkText:
        out.type = DecodedValue::Type::Text;
        // Skips the two leading bytes and leaves out the final byte of the measured value.
        out.text = program.ToUtf8(Chars(v + 2, size - 3));
        return true;
    case vkTextList: {
        out.type = DecodedValue::Type::TextList;
        const uint16_t count = LoadU16(v);
        // Items start after the two bytes following a nonzero count. Each item is a u16 length and
        // its bytes: "A" and "BC" are read at 6 and 9, and p ends at 11.
        size_t p = count ? 4 : 2;
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t m = LoadU16(v + p);
            out.texts.push_back(program.ToUtf8(Chars(v + p + 2, m)));
            p += 2 + size_t{m};
        }
        return true;
    }
    case vkColor:
        out.type = DecodedValue::Type::Color;
        out.color = LoadU32(v);
        return true;
    case vkFont:
        out.type = DecodedValue::Type::Font;
        // Bytes 0 and 2 are not read; the name's length is byte 10, and the name starts at byte
        // 11.
        out.font.charset = v[1];
        out.font.italic = (v[3] & kFontItalic) != 0;
        out.font.underline = (v[3] & kFontUnderline) != 0;
        out.font.strikethrough = (v[3] & kFontStrikethrough) != 0;
        out.font.weight = LoadU16(v + 4);
        out.font.size = LoadU32(v + 6) / kFontSizeUnit;
        out.font.name = program.ToUtf8(Chars(v + 11, v[10]));
        return true;
    case vkPicture:
    case vkIcon:
        out.type = DecodedValue::Type::Picture;
        // A first i32 of -1 means no picture; byteCount stays 0 when the value is shorter than 12
        // bytes.
        out.hasPicture = LoadI32(v) != -1;
        if (size >= 4 + kPictureHeader) {
            // The image byte count is only believed as far as the picture block holds it.
            const uint32_t m = LoadU32(v + 8);
            // A 112-byte value leaves 100 bytes after the lead and the header, so a stored count
            // of 500 reads as 100.
            out.byteCount = m <= size - 4 - kPictureHeader ? m : static_cast<uint32_t>(size - 4 - kPictureHeader);
        }
        return true;
    case vkPosition:
        out.type = DecodedValue::Type::Rect;
        out.rect = PositionValue(v);
        return true;
    case vkClientArea:
        out.type = DecodedValue::Type::Rect;
        out.rect = ClientAreaValue(v);
        return true;
    case vkScaleBlock:
        out.type = DecodedValue::Type::Scale;
        out.scale = ScaleBlockValue(v);
        return true;
    case vkWideText: {
        out.type = DecodedValue::Type::Text;
        std::u16string units;
        // Count 3 reads units at offsets 2, 4 and 6; Utf16ToUtf8 does the conversion to UTF-8.
        for (size_t i = 0; i < LoadU16(v); ++i) units.push_back(static_cast<char16_t>(LoadU16(v + 2 + 2 * i)));
        out.text = Utf16ToUtf8(units);
        return true;
    }
    default:
        // Any other kind has no reader here, so the entry gives false.
        return false;
    }
}

std::string ValueText(const CVBProgram& program, const PropertyValue& entry, uint32_t classIndex) {
    DecodedValue value;
    // "?" marks a value that cannot be decoded.
    if (!DecodeValue(program, entry, value)) return "?";
    // An enumerated value with its display text, in the message language, when the class
    // has a list for it.
    auto enumerated = [&](int64_t number) {
        if (const EnumListInfo* list = FindEnumList(classIndex, entry.info->name)) {
            // Number 2 matches a list text that starts with "2 - ", never "12 - ", since the match
            // is at the start; with no list or no match, the bare number is shown.
            const std::string prefix = NumberText(number) + " - ";
            for (std::string_view text : list->texts)
                if (text.substr(0, prefix.size()) == prefix) return std::string(LocalText(text));
        }
        return NumberText(number);
    };
    switch (value.type) {
    case DecodedValue::Type::Number:
        return enumerated(value.number);
    case DecodedValue::Type::Scale:
        // A scale block is shown by its mode alone.
        return enumerated(value.scale.mode);
    case DecodedValue::Type::Boolean:
        return value.flag ? "True" : "False";
    case DecodedValue::Type::Text:
        return value.text;
    case DecodedValue::Type::TextList: {
        std::string text;
        // Items are joined with "; "; an empty list gives an empty line.
        for (const std::string& item : value.texts) text += (text.empty() ? "" : "; ") + item;
        return text;
    }
    case DecodedValue::Type::Color:
        return ColorText(value.color);
    case DecodedValue::Type::Font:
        return FontText(value.font);
    case DecodedValue::Type::Rect:
        return NumberText(value.rect.left) + ", " + NumberText(value.rect.top) + ", " +
               NumberText(value.rect.width) + ", " + NumberText(value.rect.height);
    case DecodedValue::Type::Picture:
        // 1234 image bytes give "(picture, 1234 bytes)".
        return value.hasPicture ? "(picture, " + std::to_string(value.byteCount) + " bytes)" : "(none)";
    }
    return "?";
}

}  // namespace qm
