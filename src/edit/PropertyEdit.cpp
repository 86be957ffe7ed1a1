/*
 * Turns a control's decoded entries into items a property list can show and edit, reads their
 * values, parses typed text into values, and writes edits into the working copy. Items hold an
 * entry index, and each call looks that index up again in the current record, because a rewrite of
 * the form decodes it anew. ApplyPropertyEdit writes fixed-size values in place. Texts, lists,
 * wide texts and a font whose face changes length go to ReplaceControlValue, which rewrites the
 * form's block. ParsePropertyValue starts from the stored value, so whatever the text does not set
 * keeps what is stored.
 */
#include "edit/PropertyEdit.h"

#include "edit/FormBlockEdit.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "edit/FormBlockEdit.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// When the first word of a position value is this marker, its parts follow as 32-bit numbers. Any
// other first word is the narrow form's first part, with the parts stored as 16-bit numbers.
constexpr uint16_t kWidePosition = 0x8000;
// A Boolean is stored as this byte for True or as zero for False, and ApplyPropertyEdit writes
// only these two values.
constexpr uint8_t kTrue = 0xFF;
// These are the style bits in byte 3 of a font value. WriteFont sets these three bits and keeps
// the other bits as they were stored.
constexpr uint8_t kFontItalic = 0x02;
constexpr uint8_t kFontUnderline = 0x04;
constexpr uint8_t kFontStrikethrough = 0x08;
constexpr size_t kFontNameLength = 10;  // byte 10: the face name's length; the name follows
// Font.Bold writes one of these two weights, whatever weight was stored before.
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kNormalWeight = 400;
constexpr double kFontSizeUnit = 10000.0;  // sizes are stored in ten-thousandths of a point
// The largest font size an edit writes, in points: the largest the font dialog offers
// is far below it, and no display shows more.
constexpr uint32_t kMaxFontPoints = 2048;
// A menu's Shortcut without a key.
constexpr std::string_view kNoShortcut = "(None)";

// The classic Windows scheme's colours of the system colour indexes (COLOR_SCROLLBAR
// onwards) as 0x00BBGGRR; index 25 has no colour.
constexpr uint32_t kSystemColors[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0x000000, 0x800000, 0xF0CAA6, 0xC0C0C0, 0xC56A31, 0xD8E9EC,
};

// Returns null for an index out of range or an empty record, so a caller that gets a record can
// use front() safely.
const ControlRecord* Record(const CVBProgram& program, size_t form, size_t control) {
    if (form >= program.m_forms.size() || control >= program.m_forms[form].size()) return nullptr;
    const ControlRecord& record = program.m_forms[form][control];
    return record.empty() ? nullptr : &record;
}

uint32_t ClassOf(const ControlRecord& record) { return KeyClassIndex(record.front().key); }

// The offset of an entry's whole value in the working copy, or SIZE_MAX.
size_t ValueOffset(const CVBProgram& program, const PropertyValue& entry, size_t& size) {
    if (!entry.info) return SIZE_MAX;
    const ByteSpan file = program.FileCopy();
    const size_t offset = file.OffsetOf(entry.value);
    return offset != SIZE_MAX && ValueSize(entry.info->kind, file, offset, size) ? offset : SIZE_MAX;
}

// The bytes of an entry's whole value, for reading, or null.
const uint8_t* ValueBytes(const CVBProgram& program, const PropertyValue& entry, size_t& size) {
    const size_t offset = ValueOffset(program, entry, size);
    return offset == SIZE_MAX ? nullptr : program.m_pFileCopy() + offset;
}

// The same bytes, for an edit.
uint8_t* MutableValueBytes(CVBProgram& program, const PropertyValue& entry, size_t& size) {
    const size_t offset = ValueOffset(program, entry, size);
    return offset == SIZE_MAX ? nullptr : program.MutableFileCopy() + offset;
}

// A text value in this stored form gets no item, and the Text edit refuses it.
bool IsEmptyTextForm(const uint8_t* v) { return v[0] == 0x13 && v[2] == 0; }

// A menu's Shortcut is an Integer, but it is offered as a choice among shortcut texts rather than
// as a number.
bool IsShortcut(const PropertyValue& entry) { return entry.info->kind == vkInteger && entry.info->name == "Shortcut_"; }

// "(None)", then every shortcut code's text in code order (the menu editor's list).
const std::vector<std::string>& ShortcutTexts() {
    // The list is built once, on first use. Each text's position in the list is its stored code,
    // with (None) at 0, so PropertyOptions pairs each text with its index.
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> list{std::string(kNoShortcut)};
        // ShortcutText names a bounded run of codes from 1 and nothing after it.
        for (int32_t code = 1;; ++code) {
            std::string text = ShortcutText(code);
            if (text.empty()) break;
            list.push_back(std::move(text));
        }
        return list;
    }();
    return texts;
}

bool ParseInteger(std::string_view text, int64_t& value);

// The value an option text of the catalog stands for: its text up to the first "-", as
// a decimal integer. False when it does not start with one.
bool OptionTextValue(std::string_view text, int64_t& value) {
    // Example: "2 - Sizable" is cut to "2 " and trimmed to "2", which gives 2. A text without a
    // dash is parsed whole.
    const size_t dash = text.find('-');
    std::string_view number = text.substr(0, dash);
    while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
    return ParseInteger(number, value);
}

size_t PartOffset(ValuePart part, bool wide, bool clientArea) {
    // The index counts parts from Left. Example: the part one after Left sits at byte 2 in the
    // narrow form, at 6 in the wide form (after the marker word), and at 4 in a client area, which
    // has no marker.
    const size_t index = static_cast<size_t>(part) - static_cast<size_t>(ValuePart::Left);
    if (clientArea) return 4 * index;
    return wide ? 2 + 4 * index : 2 * index;
}

bool IsWidePosition(const uint8_t* v) { return LoadU16(v) == kWidePosition; }

// A client area is always wide. Narrow parts are read as signed 16-bit numbers, so -1 stays -1
// once widened.
int64_t PartValue(const uint8_t* v, ValuePart part, bool clientArea) {
    const bool wide = clientArea || IsWidePosition(v);
    const uint8_t* p = v + PartOffset(part, IsWidePosition(v), clientArea);
    return wide ? int64_t{LoadI32(p)} : int64_t{LoadI16(p)};
}

// The item still names an entry of its kind (items are snapshots).
const PropertyValue* ItemEntry(const ControlRecord& record, const PropertyItem& item) {
    // The entry index is checked against the current record, because an item may come from before
    // the form was decoded again.
    if (item.entry >= record.size() || !record[item.entry].info) return nullptr;
    return &record[item.entry];
}

bool ToProgramText(const CVBProgram& program, std::string_view utf8, std::string& out) {
    // A text that the code page cannot hold is refused, and so is one that holds a zero byte.
    return Utf8ToCodePage(utf8, program.CodePage(), out) && out.find('\0') == std::string::npos;
}

// Used when a value is too long for the field that stores its length or count.
EditResult Refuse(IMessageSink& sink) {
    sink.ShowMessage(IDS_STRING_OVERFLOW, MessageIcon::Error);
    return EditResult::Overflow;
}

EditResult RefuseText(const CVBProgram& program, IMessageSink& sink) {
    sink.ShowFilledMessage(IDS_TEXT_NOT_IN_CODE_PAGE, MessageIcon::Error,
                           FormatMessageText(IDS_TEXT_NOT_IN_CODE_PAGE, {std::to_string(program.CodePage())}));
    return EditResult::Invalid;
}

EditResult RefuseRange(std::string_view min, std::string_view max, IMessageSink& sink) {
    sink.ShowFilledMessage(IDS_VALUE_OUT_OF_RANGE, MessageIcon::Error,
                           FormatMessageText(IDS_VALUE_OUT_OF_RANGE, {min, max}));
    return EditResult::Invalid;
}

// Every text of the value can be stored: in the program's code page, or as UTF-16 for a
// wide text. A refusal says so.
bool TextsFit(const CVBProgram& program, const PropertyItem& item, const PropertyEditValue& value) {
    std::string bytes;
    std::u16string units;
    switch (item.kind) {
    case PropertyItemKind::Text: return ToProgramText(program, value.text, bytes);
    case PropertyItemKind::WideText: return Utf8ToUtf16(value.text, units);
    case PropertyItemKind::TextList:
        return std::all_of(value.texts.begin(), value.texts.end(),
                           [&](const std::string& text) { return ToProgramText(program, text, bytes); });
    default: return true;
    }
}

bool SameFont(const FontEdit& a, const FontEdit& b) {
    return a.name == b.name && a.size == b.size && a.charset == b.charset && a.weight == b.weight &&
           a.italic == b.italic && a.underline == b.underline && a.strikethrough == b.strikethrough;
}

// The value an item would get is the one it holds.
bool SameValue(PropertyItemKind kind, const PropertyEditValue& a, const PropertyEditValue& b) {
    switch (kind) {
    case PropertyItemKind::Option:
    case PropertyItemKind::Number: return a.number == b.number;
    case PropertyItemKind::Boolean: return a.flag == b.flag;
    case PropertyItemKind::Text:
    case PropertyItemKind::WideText: return a.text == b.text;
    case PropertyItemKind::TextList: return a.texts == b.texts;
    case PropertyItemKind::Color: return a.color == b.color;
    case PropertyItemKind::Font: return SameFont(a.font, b.font);
    case PropertyItemKind::Picture: return false;
    }
    return false;
}

// A text value: its length, its bytes and a zero byte.
bool EncodeText(std::string_view text, std::vector<uint8_t>& out) {
    if (text.size() > 0xFFFF) return false;
    out.resize(2 + text.size() + 1);
    StoreU16(out.data(), static_cast<uint16_t>(text.size()));
    std::memcpy(out.data() + 2, text.data(), text.size());
    out.back() = 0;
    return true;
}

// A list value: the count, a second word, then each item with its length. In a List the
// second word is the longest item's length (every sample's lists agree); another list
// (ItemData) keeps what it stored there. An empty list is the count alone.
bool EncodeTextList(const uint8_t* v, const std::vector<std::string>& items, std::vector<uint8_t>& out) {
    if (items.size() > 0xFFFF) return false;
    out.assign(2, 0);
    StoreU16(out.data(), static_cast<uint16_t>(items.size()));
    if (items.empty()) return true;
    const uint16_t storedCount = LoadU16(v);
    uint16_t second = storedCount ? LoadU16(v + 2) : 0;
    size_t storedLongest = 0, longest = 0;
    for (size_t j = 0, p = 4; j < storedCount; ++j) {
        const uint16_t n = LoadU16(v + p);
        storedLongest = std::max<size_t>(storedLongest, n);
        p += 2 + size_t{n};
    }
    for (const std::string& item : items) {
        if (item.size() > 0xFFFF) return false;
        longest = std::max(longest, item.size());
    }
    if (storedCount == 0 || second == storedLongest) second = static_cast<uint16_t>(longest);
    out.resize(4);
    StoreU16(out.data() + 2, second);
    for (const std::string& item : items) {
        const size_t at = out.size();
        out.resize(at + 2 + item.size());
        StoreU16(out.data() + at, static_cast<uint16_t>(item.size()));
        std::memcpy(out.data() + at + 2, item.data(), item.size());
    }
    return true;
}

// The form is decoded again afterwards. Entry and value pointers taken before this call must not
// be used after it.
EditResult ReplaceWhole(CVBProgram& program, size_t form, size_t control, size_t entry, const std::vector<uint8_t>& bytes,
                        IMessageSink& sink) {
    return ReplaceControlValue(program, form, control, entry, {bytes.data(), bytes.size()}, sink);
}

// Face, size, charset, weight and style as given; the style bits the item does not edit
// stay. A face of another length than the stored one rewrites the value at its length.
EditResult WriteFont(CVBProgram& program, size_t form, size_t control, size_t entry, uint8_t* v, size_t size,
                     const FontEdit& font, IMessageSink& sink) {
    // font.size is in ten-thousandths of a point, so the accepted range is 1 to 20480000.
    if (font.size == 0 || font.size > kMaxFontPoints * kFontSizeUnit)
        return RefuseRange("0.0001", std::to_string(kMaxFontPoints), sink);
    // This is the stored face's length byte, which is the number of face bytes after byte 10.
    const size_t room = v[kFontNameLength];
    std::vector<uint8_t> bytes(v, v + size);
    // Byte 1 holds the charset, bytes 4 to 5 the weight and bytes 6 to 9 the size. All bytes not
    // written here keep their stored values.
    bytes[1] = font.charset;
    const uint8_t style = (font.underline ? kFontUnderline : 0) | (font.italic ? kFontItalic : 0) |
                          (font.strikethrough ? kFontStrikethrough : 0);
    bytes[3] = static_cast<uint8_t>((v[3] & ~(kFontItalic | kFontUnderline | kFontStrikethrough)) | style);
    StoreU16(bytes.data() + 4, font.weight);
    StoreU32(bytes.data() + 6, font.size);
    // The stored face, as it reads, is kept byte for byte, whatever it holds.
    const std::string_view stored(reinterpret_cast<const char*>(v) + kFontNameLength + 1, room);
    // A face that reads the same as the stored face is left as stored, so the value keeps its
    // length and is written in place.
    if (font.name != program.ToUtf8(stored)) {
        std::string face;
        if (!ToProgramText(program, font.name, face)) return RefuseText(program, sink);
        if (face.size() > 0xFF) return Refuse(sink);
        // The value is cut after the length byte and the new face is appended, so its length
        // becomes 11 plus the face's byte count. Example: "Arial" gives 16 bytes.
        bytes.resize(kFontNameLength + 1);
        bytes[kFontNameLength] = static_cast<uint8_t>(face.size());
        bytes.insert(bytes.end(), face.begin(), face.end());
    }
    if (std::equal(bytes.begin(), bytes.end(), v, v + size)) return EditResult::Unchanged;
    // The same length means no other byte moves, so the value is overwritten in the working copy
    // without rewriting the form.
    if (bytes.size() == size) {
        std::memcpy(v, bytes.data(), size);
        return EditResult::Written;
    }
    return ReplaceWhole(program, form, control, entry, bytes, sink);
}

bool ParseInteger(std::string_view text, int64_t& value) {
    // A leading "+" is allowed. Spaces, an empty text and trailing characters are refused.
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool ParseBoolean(std::string_view text, bool& value) {
    // "-1" is accepted as True, and the words are matched without regard to case.
    if (EqualsIgnoringCase(text, "True") || text == "-1") return value = true, true;
    if (EqualsIgnoringCase(text, "False") || text == "0") return value = false, true;
    return false;
}

bool ParseColor(std::string_view text, uint32_t& color) {
    unsigned base = 16;
    if (text.size() == 7 && text[0] == '#') {
        uint32_t rgb = 0;
        auto [end, ec] = std::from_chars(text.data() + 1, text.data() + 7, rgb, base);
        if (ec != std::errc() || end != text.data() + 7) return false;
        // Example: "#FF8000" is read as 0xFF8000 and stored as 0x0080FF.
        color = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);  // #RRGGBB to 0x00BBGGRR
        return true;
    }
    // This is the "&H8000000F&" form. The trailing "&" is optional, and at most eight hex digits
    // are taken as they are.
    if (text.size() < 3 || !EqualsIgnoringCase(text.substr(0, 2), "&H")) return false;
    text.remove_prefix(2);
    if (text.back() == '&') text.remove_suffix(1);
    if (text.empty() || text.size() > 8) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), color, base);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<PropertyItem> PropertyItems(const CVBProgram& program, size_t form, size_t control) {
    std::vector<PropertyItem> items;
    const ControlRecord* record = Record(program, form, control);
    if (!record) return items;
    const uint32_t classIndex = ClassOf(*record);
    for (size_t i = 0; i < record->size(); ++i) {
        const PropertyValue& e = (*record)[i];
        size_t size = 0;
        const uint8_t* v = ValueBytes(program, e, size);
        // An entry gets no item if its value cannot be located or sized, or if it has no shown
        // name.
        const std::string_view shown = v ? ShownName(*e.info) : std::string_view();
        if (shown.empty()) continue;
        PropertyItem item;
        item.entry = i;
        item.name = std::string(shown);
        switch (e.info->kind) {
        case vkByte:
            // A Byte is offered only as a choice from its class's enumeration list. A Byte without
            // a list is skipped.
            if (!FindEnumList(classIndex, e.info->name)) continue;
            item.kind = PropertyItemKind::Option;
            break;
        case vkInteger: item.kind = IsShortcut(e) ? PropertyItemKind::Option : PropertyItemKind::Number; break;
        case vkLong: item.kind = PropertyItemKind::Number; break;
        case vkBoolean: item.kind = PropertyItemKind::Boolean; break;
        case vkText:
            if (IsEmptyTextForm(v)) continue;
            item.kind = PropertyItemKind::Text;
            // The Name entry (index 0) is listed but disabled, and ApplyPropertyEdit refuses it
            // too.
            item.enabled = i != 0;
            break;
        case vkTextList: item.kind = PropertyItemKind::TextList; break;
        case vkColor: item.kind = PropertyItemKind::Color; break;
        case vkFont: item.kind = PropertyItemKind::Font; break;
        case vkPicture:
        case vkIcon:
            item.kind = PropertyItemKind::Picture;
            // A stored size of -1 means there is no picture, and the item is then disabled.
            item.enabled = LoadI32(v) != -1;
            break;
        case vkWideText: item.kind = PropertyItemKind::WideText; break;
        case vkPosition:
        // A position or client area becomes four Number items for one entry, each with its part
        // set. The Client prefix keeps their names apart from Left, Top, Width and Height.
        case vkClientArea: {
            const bool clientArea = e.info->kind == vkClientArea;
            static constexpr struct {
                ValuePart part;
                const char* name;
            } kParts[] = {{ValuePart::Left, "Left"}, {ValuePart::Top, "Top"},
                          {ValuePart::Width, "Width"}, {ValuePart::Height, "Height"}};
            for (const auto& p : kParts) {
                PropertyItem number;
                number.entry = i;
                number.part = p.part;
                number.name = clientArea ? std::string("Client") + p.name : p.name;
                number.kind = PropertyItemKind::Number;
                number.positionGroup = true;
                items.push_back(std::move(number));
            }
            continue;
        }
        default: continue;  // scale blocks and anything without a value
        }
        items.push_back(std::move(item));
    }
    return items;
}

const PropertyItem* FindPropertyItem(std::span<const PropertyItem> items, std::string_view name) {
    for (const PropertyItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

bool ReadPropertyValue(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                       PropertyEditValue& out) {
    const ControlRecord* record = Record(program, form, control);
    const PropertyValue* e = record ? ItemEntry(*record, item) : nullptr;
    size_t size = 0;
    const uint8_t* v = e ? ValueBytes(program, *e, size) : nullptr;
    DecodedValue decoded;
    if (!v || !DecodeValue(program, *e, decoded)) return false;
    out = PropertyEditValue();
    switch (item.kind) {
    case PropertyItemKind::Option:
        // A Byte option is read as signed, so a stored 0xFF reads as -1.
        out.number = e->info->kind == vkByte ? static_cast<int8_t>(v[0]) : decoded.number;
        return true;
    case PropertyItemKind::Number:
        out.number = item.part == ValuePart::Whole ? decoded.number
                                                    : PartValue(v, item.part, e->info->kind == vkClientArea);
        return true;
    case PropertyItemKind::Boolean: out.flag = decoded.flag; return true;
    case PropertyItemKind::Text:
    case PropertyItemKind::WideText: out.text = decoded.text; return true;
    case PropertyItemKind::TextList: out.texts = decoded.texts; return true;
    case PropertyItemKind::Color: out.color = decoded.color; return true;
    case PropertyItemKind::Font:
        // The size comes from the raw bytes 6 to 9, in ten-thousandths of a point, so that it
        // compares exactly with what WriteFont stores.
        out.font = {decoded.font.name, LoadU32(v + 6), decoded.font.charset, decoded.font.weight,
                    decoded.font.italic, decoded.font.underline, decoded.font.strikethrough};
        return true;
    case PropertyItemKind::Picture: out.flag = decoded.hasPicture; return true;
    }
    return false;
}

std::string PropertyDisplayText(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item) {
    PropertyEditValue value;
    if (!ReadPropertyValue(program, form, control, item, value)) return {};
    // Safe to use here, because the read above succeeded and so the record exists.
    const ControlRecord& record = *Record(program, form, control);
    switch (item.kind) {
    case PropertyItemKind::Option:
        // A stored number that no option has is shown as an empty text.
        for (const PropertyOption& option : PropertyOptions(program, form, control, item))
            if (option.value == value.number) return std::string(LocalText(option.text));
        return {};
    case PropertyItemKind::Number: return std::to_string(value.number);
    case PropertyItemKind::TextList: return "(List)";
    case PropertyItemKind::Picture:
        if (!value.flag) return "(None)";
        return record[item.entry].info->kind == vkIcon ? "(Icon)" : "(Bitmap)";
    default: return ValueText(program, record[item.entry], ClassOf(record));
    }
}

std::vector<PropertyOption> PropertyOptions(const CVBProgram& program, size_t form, size_t control,
                                            const PropertyItem& item) {
    std::vector<PropertyOption> options;
    const ControlRecord* record = Record(program, form, control);
    const PropertyValue* e = record && item.kind == PropertyItemKind::Option ? ItemEntry(*record, item) : nullptr;
    if (!e) return options;
    if (IsShortcut(*e)) {
        const std::vector<std::string>& texts = ShortcutTexts();
        for (size_t code = 0; code < texts.size(); ++code) options.push_back({static_cast<int64_t>(code), texts[code]});
        return options;
    }
    const EnumListInfo* list = e->info->kind == vkByte ? FindEnumList(ClassOf(*record), e->info->name) : nullptr;
    // Options come only from a Byte's enumeration list. Texts that do not start with a number are
    // left out.
    for (std::string_view text : list ? list->texts : std::span<const std::string_view>{}) {
        int64_t value = 0;
        if (OptionTextValue(text, value)) options.push_back({value, text});
    }
    return options;
}

void NumberRange(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item, int64_t& min,
                 int64_t& max) {
    // Long values and client areas keep the 32-bit range. Integers and narrow positions use the
    // 16-bit range.
    min = std::numeric_limits<int32_t>::min();
    max = std::numeric_limits<int32_t>::max();
    const ControlRecord* record = Record(program, form, control);
    const PropertyValue* e = record ? ItemEntry(*record, item) : nullptr;
    size_t size = 0;
    const uint8_t* v = e ? ValueBytes(program, *e, size) : nullptr;
    if (!v) return;
    if (e->info->kind == vkInteger) {
        min = std::numeric_limits<int16_t>::min();
        max = std::numeric_limits<int16_t>::max();
    } else if (e->info->kind == vkPosition && !IsWidePosition(v)) {
        // A narrow Left of -32768 would read as the marker of the wide form.
        min = item.part == ValuePart::Left ? -32767 : std::numeric_limits<int16_t>::min();
        max = std::numeric_limits<int16_t>::max();
    }
}

uint32_t ResolveColor(uint32_t oleColor) {
    // With the high bit clear, the low 24 bits are the colour. With it set, the low bits index the
    // system colours. Example: 0x80000005 reads the sixth entry, and an index of 31 or more gives
    // 0.
    if ((oleColor & 0x80000000u) == 0) return oleColor & 0xFFFFFF;
    const uint32_t index = oleColor & 0x7FFFFFFF;
    return index < std::size(kSystemColors) ? kSystemColors[index] : 0;
}

EditResult ApplyPropertyEdit(CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                             const PropertyEditValue& value, IMessageSink& sink) {
    if (!Record(program, form, control)) return EditResult::NotEditable;
    ControlRecord& record = program.m_forms[form][control];
    const PropertyValue* e = ItemEntry(record, item);
    size_t size = 0;
    uint8_t* v = e ? MutableValueBytes(program, *e, size) : nullptr;
    PropertyEditValue stored;
    // The Name entry is never edited here. The stored value is read first, so that an edit to the
    // same value writes nothing.
    if (!v || item.entry == 0 || !ReadPropertyValue(program, form, control, item, stored))
        return EditResult::NotEditable;
    // This check runs before the code-page check, so re-entering a stored text that the code page
    // cannot hold still returns Unchanged.
    if (SameValue(item.kind, value, stored)) return EditResult::Unchanged;
    if (!TextsFit(program, item, value)) return RefuseText(program, sink);
    switch (item.kind) {
    case PropertyItemKind::Option: {
        const std::vector<PropertyOption> options = PropertyOptions(program, form, control, item);
        if (options.empty()) return EditResult::NotEditable;
        if (std::none_of(options.begin(), options.end(),
                         [&](const PropertyOption& option) { return option.value == value.number; })) {
            sink.ShowMessage(IDS_NOT_AN_OPTION, MessageIcon::Error);
            return EditResult::Invalid;
        }
        // Only the value's low byte or word is stored, and membership in the options was checked
        // above.
        if (e->info->kind == vkByte)
            v[0] = static_cast<uint8_t>(value.number);
        else
            StoreU16(v, static_cast<uint16_t>(value.number));
        return EditResult::Written;
    }
    case PropertyItemKind::Number: {
        int64_t min = 0, max = 0;
        NumberRange(program, form, control, item, min, max);
        // The range is checked again here because a value may reach this point without going
        // through ParsePropertyValue.
        if (value.number < min || value.number > max) return RefuseRange(std::to_string(min), std::to_string(max), sink);
        const uint32_t kind = e->info->kind;
        if (kind == vkInteger && item.part == ValuePart::Whole) {
            StoreU16(v, static_cast<uint16_t>(value.number));
        } else if (kind == vkLong && item.part == ValuePart::Whole) {
            StoreU32(v, static_cast<uint32_t>(value.number));
        } else if ((kind == vkPosition || kind == vkClientArea) && item.part != ValuePart::Whole) {
            const bool clientArea = kind == vkClientArea;
            const bool wide = clientArea || IsWidePosition(v);
            // The marker is read again from the value, so a narrow position stays narrow and the
            // edit never switches its form.
            uint8_t* p = v + PartOffset(item.part, IsWidePosition(v), clientArea);
            if (wide)
                StoreU32(p, static_cast<uint32_t>(value.number));
            else
                StoreU16(p, static_cast<uint16_t>(value.number));
        } else {
            return EditResult::NotEditable;
        }
        return EditResult::Written;
    }
    case PropertyItemKind::Boolean:
        if (e->info->kind != vkBoolean) return EditResult::NotEditable;
        v[0] = value.flag ? kTrue : 0;
        return EditResult::Written;
    case PropertyItemKind::Text: {
        if (e->info->kind != vkText || IsEmptyTextForm(v)) return EditResult::NotEditable;
        std::string text;
        std::vector<uint8_t> bytes;
        if (!ToProgramText(program, value.text, text)) return EditResult::Invalid;
        if (!EncodeText(text, bytes)) return Refuse(sink);
        // A text can change length, so the whole value is rewritten through the form block.
        return ReplaceWhole(program, form, control, item.entry, bytes, sink);
    }
    case PropertyItemKind::TextList: {
        if (e->info->kind != vkTextList) return EditResult::NotEditable;
        std::vector<std::string> items;
        // Each item is converted into the program's code page in place. Any item that fails leaves
        // the value unwritten.
        for (const std::string& text : value.texts) {
            if (!ToProgramText(program, text, items.emplace_back())) return EditResult::Invalid;
        }
        std::vector<uint8_t> bytes;
        if (!EncodeTextList(v, items, bytes)) return Refuse(sink);
        return ReplaceWhole(program, form, control, item.entry, bytes, sink);
    }
    case PropertyItemKind::Color:
        if (e->info->kind != vkColor) return EditResult::NotEditable;
        // A system colour is stored as the RGB colour of its index, not as the index.
        StoreU32(v, ResolveColor(value.color));
        return EditResult::Written;
    case PropertyItemKind::Font:
        if (e->info->kind != vkFont) return EditResult::NotEditable;
        return WriteFont(program, form, control, item.entry, v, size, value.font, sink);
    case PropertyItemKind::WideText: {
        if (e->info->kind != vkWideText) return EditResult::NotEditable;
        std::u16string units;
        if (!Utf8ToUtf16(value.text, units)) return EditResult::Invalid;
        if (units.size() > 0xFFFF) return Refuse(sink);
        // A wide text is a count of UTF-16 units followed by two bytes per unit, with no
        // terminator. Example: "Hé" is two units, six bytes.
        std::vector<uint8_t> bytes(2 + 2 * units.size());
        StoreU16(bytes.data(), static_cast<uint16_t>(units.size()));
        for (size_t i = 0; i < units.size(); ++i) StoreU16(bytes.data() + 2 + 2 * i, static_cast<uint16_t>(units[i]));
        return ReplaceWhole(program, form, control, item.entry, bytes, sink);
    }
    case PropertyItemKind::Picture: return EditResult::NotEditable;
    }
    return EditResult::NotEditable;
}

bool ParsePropertyValue(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                        std::string_view text, PropertyEditValue& out, std::string& error) {
    // Starting from the stored value means that any field the text does not set keeps its stored
    // value.
    if (!ReadPropertyValue(program, form, control, item, out)) {
        error = "the value of " + item.name + " cannot be read";
        return false;
    }
    switch (item.kind) {
    case PropertyItemKind::Option: {
        const std::vector<PropertyOption> options = PropertyOptions(program, form, control, item);
        int64_t number = 0;
        const bool isNumber = ParseInteger(text, number);
        for (const PropertyOption& option : options) {
            // The text matches an option by the catalog's text, by its shown local text, or by its
            // number.
            if (option.text == text || LocalText(option.text) == text || (isNumber && option.value == number)) {
                out.number = option.value;
                return true;
            }
        }
        error = "not one of the options of " + item.name + ":";
        for (const PropertyOption& option : options) error += " \"" + std::string(LocalText(option.text)) + "\"";
        return false;
    }
    case PropertyItemKind::Number: {
        int64_t min = 0, max = 0;
        NumberRange(program, form, control, item, min, max);
        if (ParseInteger(text, out.number) && out.number >= min && out.number <= max) return true;
        error = item.name + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max);
        return false;
    }
    case PropertyItemKind::Boolean:
        if (ParseBoolean(text, out.flag)) return true;
        error = item.name + " takes True, False, -1 or 0";
        return false;
    case PropertyItemKind::Text:
    case PropertyItemKind::WideText: out.text = std::string(text); return true;
    case PropertyItemKind::TextList: {
        out.texts.clear();
        size_t start = 0;
        // The text is split at line feeds, a carriage return before each line feed is dropped, and
        // empty lines are skipped. Example: "a\r\n\r\nb" gives {"a", "b"}, and an empty text gives
        // an empty list.
        while (start <= text.size()) {
            const size_t end = std::min(text.find('\n', start), text.size());
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty()) out.texts.emplace_back(line);
            start = end + 1;
        }
        return true;
    }
    case PropertyItemKind::Color:
        if (ParseColor(text, out.color)) return true;
        error = item.name + " takes a colour as &HBBGGRR& or #RRGGBB";
        return false;
    // A font is set one field at a time through ParseFontField, never as a whole from one text.
    case PropertyItemKind::Font: error = "give one part of the font: Font.Name, Font.Size, ..."; return false;
    case PropertyItemKind::Picture: error = item.name + " is a picture and cannot be set from text"; return false;
    }
    return false;
}

bool IsFontField(std::string_view field) {
    static constexpr std::string_view kFields[] = {"Name",          "Size",    "Bold",  "Italic", "Underline",
                                                   "Strikethrough", "Charset", "Weight"};
    return std::find(std::begin(kFields), std::end(kFields), field) != std::end(kFields);
}

bool ParseFontField(std::string_view field, std::string_view text, FontEdit& font, std::string& error) {
    int64_t number = 0;
    bool flag = false;
    if (field == "Name") {
        font.name = std::string(text);
        return true;
    }
    if (field == "Size") {
        double points = 0;
        // The size is rounded to ten-thousandths. Example: "8.25" gives 82500. A text that rounds
        // to 0 is refused.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), points);
        const double size = std::round(points * kFontSizeUnit);
        if (ec == std::errc() && end == text.data() + text.size() && size >= 1 && size <= kMaxFontPoints * kFontSizeUnit) {
            font.size = static_cast<uint32_t>(size);
            return true;
        }
        error = "Font.Size takes a size in points from 0.0001 to " + std::to_string(kMaxFontPoints) + ", such as 8.25";
        return false;
    }
    if (field == "Bold" || field == "Italic" || field == "Underline" || field == "Strikethrough") {
        if (!ParseBoolean(text, flag)) {
            error = "Font." + std::string(field) + " takes True, False, -1 or 0";
            return false;
        }
        // Bold maps onto the weight: False writes 400 even when the stored weight was some other
        // value that is not bold.
        if (field == "Bold") font.weight = static_cast<uint16_t>(flag ? kBoldWeight : kNormalWeight);
        if (field == "Italic") font.italic = flag;
        if (field == "Underline") font.underline = flag;
        if (field == "Strikethrough") font.strikethrough = flag;
        return true;
    }
    if (field == "Charset" || field == "Weight") {
        // A charset fits one byte and a weight fits a 16-bit word, and negative numbers are
        // refused.
        const int64_t max = field == "Charset" ? 0xFF : 0xFFFF;
        if (!ParseInteger(text, number) || number < 0 || number > max) {
            error = "Font." + std::string(field) + " takes a whole number from 0 to " + std::to_string(max);
            return false;
        }
        if (field == "Charset")
            font.charset = static_cast<uint8_t>(number);
        else
            font.weight = static_cast<uint16_t>(number);
        return true;
    }
    error = "a font's parts are Font.Name, Font.Size, Font.Bold, Font.Italic, Font.Underline, "
            "Font.Strikethrough, Font.Charset and Font.Weight";
    return false;
}

}  // namespace qm
