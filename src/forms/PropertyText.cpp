#include "forms/PropertyText.h"

#include <cstdio>
#include <string_view>

#include "forms/ControlCatalog.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

constexpr uint16_t kWidePosition = 0x8000;
constexpr uint8_t kFontItalic = 0x02;
constexpr uint8_t kFontUnderline = 0x04;
constexpr uint8_t kFontStrikethrough = 0x08;
constexpr double kFontSizeUnit = 10000.0;  // sizes are stored in ten-thousandths of a point
constexpr size_t kPictureHeader = 8;       // u32 not interpreted, u32 image byte count

std::string_view Chars(const uint8_t* p, size_t n) { return {reinterpret_cast<const char*>(p), n}; }

std::string NumberText(int64_t n) { return std::to_string(n); }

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
    std::snprintf(buffer, sizeof buffer, "&H%08X&", color);
    return buffer;
}

RectValue PositionValue(const uint8_t* v) {
    if (LoadU16(v) == kWidePosition) return {LoadI32(v + 2), LoadI32(v + 6), LoadI32(v + 10), LoadI32(v + 14)};
    return {LoadI16(v), LoadI16(v + 2), LoadI16(v + 4), LoadI16(v + 6)};
}

RectValue ClientAreaValue(const uint8_t* v) { return {LoadI32(v), LoadI32(v + 4), LoadI32(v + 8), LoadI32(v + 12)}; }

size_t ValueOffset(const CVBProgram& program, const PropertyValue& entry) {
    return program.FileOffsetOf(entry.value);
}

bool DecodeValue(const CVBProgram& program, const PropertyValue& entry, DecodedValue& out) {
    if (!entry.info) return false;
    const ByteSpan file = program.FileCopy();
    const size_t offset = file.OffsetOf(entry.value);
    size_t size = 0;
    if (offset == SIZE_MAX || !ValueSize(entry.info->kind, file, offset, size)) return false;
    const uint8_t* v = file.data + offset;
    out = DecodedValue();
    switch (entry.info->kind) {
    case vkByte:
        out.type = DecodedValue::Type::Number;
        out.number = v[0];
        return true;
    case vkInteger:
        out.type = DecodedValue::Type::Number;
        out.number = LoadI16(v);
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
        // The three-byte form holds no text; otherwise n bytes follow the length.
        if (size > 3) out.text = program.ToUtf8(Chars(v + 2, size - 3));
        return true;
    case vkTextList: {
        out.type = DecodedValue::Type::TextList;
        const uint16_t count = LoadU16(v);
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
        out.hasPicture = LoadI32(v) != -1;
        if (size >= 4 + kPictureHeader) {
            // The image byte count is only believed as far as the picture block holds it.
            const uint32_t m = LoadU32(v + 8);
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
        out.type = DecodedValue::Type::Bytes;
        out.text = HexBytes({v, size});
        return true;
    case vkWideText: {
        out.type = DecodedValue::Type::Text;
        std::u16string units;
        for (size_t i = 0; i < LoadU16(v); ++i) units.push_back(static_cast<char16_t>(LoadU16(v + 2 + 2 * i)));
        out.text = Utf16ToUtf8(units);
        return true;
    }
    default:
        return false;
    }
}

std::string ValueText(const CVBProgram& program, const PropertyValue& entry, uint32_t classIndex) {
    DecodedValue value;
    if (!DecodeValue(program, entry, value)) return "?";
    switch (value.type) {
    case DecodedValue::Type::Number:
        if (const EnumListInfo* list = FindEnumList(classIndex, entry.info->name)) {
            const std::string prefix = NumberText(value.number) + " - ";
            for (std::string_view text : list->texts)
                if (text.substr(0, prefix.size()) == prefix) return std::string(text);
        }
        return NumberText(value.number);
    case DecodedValue::Type::Boolean:
        return value.flag ? "True" : "False";
    case DecodedValue::Type::Text:
    case DecodedValue::Type::Bytes:
        return value.text;
    case DecodedValue::Type::TextList: {
        std::string text;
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
        return value.hasPicture ? "(picture, " + std::to_string(value.byteCount) + " bytes)" : "(none)";
    }
    return "?";
}

}  // namespace qm
