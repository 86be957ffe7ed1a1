// Property edits: the items a property window lists for one decoded control, their
// current values as typed values, and ApplyPropertyEdit, which writes a new value into
// the working copy at the place the form decoder recorded. Nothing changes size: a text
// that grows takes its room from the end of the control's name, a shorter one gives it
// back as zero bytes, and whatever does not fit is refused with 61454 and changes no
// byte. A value equal to the stored one writes nothing, and every refusal says why.
// The workbench's grid and the command-line tool share all of this; widgets only show
// items and hand typed values back.
//
// A control is named by stable indexes (form position in m_forms, control position in
// its ControlList); an item by its entry index in that record. Items and values are
// snapshots: list them again after the program changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// How a property window edits an item.
enum class PropertyItemKind {
    Option,    // vkByte with an enumerated list, a menu's Shortcut: choose one of PropertyOptions
    Number,    // vkInteger, vkLong, and each number of a position or client area
    Boolean,   // vkBoolean
    Text,      // vkText (the Name item is disabled)
    TextList,  // vkTextList, shown as "(List)" with its items in a drop-down list
    Color,     // vkColor
    Font,      // vkFont
    Picture,   // vkPicture, vkIcon: a button item; never written here
    WideText,  // vkWideText
};

// Which number of a position (vkPosition) or client area (vkClientArea) an item shows.
enum class ValuePart { Whole, Left, Top, Width, Height };

// One item of the property window.
struct PropertyItem {
    size_t entry = 0;                   // index of the entry in its ControlRecord
    ValuePart part = ValuePart::Whole;  // a number of a position or client area, else Whole
    std::string name;                   // unique in the control, as form files write it: "Caption",
                                        // "Left", "ClientLeft", "Font", a menu's "Enabled"
    PropertyItemKind kind = PropertyItemKind::Text;
    bool enabled = true;                // false for Name and for a picture property without picture
    bool positionGroup = false;         // group "位置" (positions, client areas), else "杂项"
};

// A font as a font item edits it. The size is kept exactly as stored, so that a size no
// whole number of pixels or points expresses (7.5, 8.25, 10.5) reads back as it was.
struct FontEdit {
    std::string name;   // face name, UTF-8
    uint32_t size = 0;  // ten-thousandths of a point: 82500 is 8.25 pt
    uint8_t charset = 0;
    uint16_t weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
};

// A typed value, read from an item or handed to ApplyPropertyEdit. Only the field of the
// item's kind counts.
struct PropertyEditValue {
    int64_t number = 0;              // Option: the option's value; Number
    bool flag = false;               // Boolean
    std::string text;                // Text, WideText: UTF-8
    std::vector<std::string> texts;  // TextList: the items, UTF-8
    uint32_t color = 0;              // Color: an OLE colour (bit 31: a system colour index)
    FontEdit font;                   // Font
};

enum class EditResult {
    Written,      // the working copy holds the new value
    Unchanged,    // the value is the stored one: nothing written, the program is not modified
    Overflow,     // does not fit its room: 61454 shown through the sink, no byte changed
    Invalid,      // out of the item's range (61490 with the range), not an option (61492), or
                  // a text the code page cannot hold (61491) shown through the sink; no byte
                  // changed
    NotEditable,  // the item cannot be written (Name, pictures) or its bytes are unreadable
    Refused,      // cannot be written safely: the reason shown through the sink, no byte changed
};

// The items of control `control` of form `form`, in the order of its entries, named as
// form files name them (ShownName: a menu's Enable_ is Enabled): entries whose name is
// not shown, vkByte entries without an enumerated list for the control's class, the
// three-byte empty text, scale blocks and entries whose value cannot be read have no
// item; a position gives Left..Height, a client area ClientLeft..ClientHeight.
std::vector<PropertyItem> PropertyItems(const CVBProgram& program, size_t form, size_t control);

// The item named name (PropertyItem::name, exact) in items, or null.
const PropertyItem* FindPropertyItem(std::span<const PropertyItem> items, std::string_view name);

// The item's current value. False when its bytes cannot be read.
bool ReadPropertyValue(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                       PropertyEditValue& out);

// The item's value as one line: the option's text in the message language (empty when no
// option has the stored value), the number, "True"/"False", the text, "(List)", the colour
// as "&H%08X&", the font, "(None)"/"(Bitmap)"/"(Icon)".
std::string PropertyDisplayText(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item);

// One choice of an Option item.
struct PropertyOption {
    int64_t value = 0;
    std::string_view text;  // "1 - Arrow" (the catalog's texts); a shortcut as form files write it, "^C"
};
// The choices of an Option item in the order they are offered; empty for other items.
std::vector<PropertyOption> PropertyOptions(const CVBProgram& program, size_t form, size_t control,
                                            const PropertyItem& item);

// The smallest and largest value a Number item can store.
void NumberRange(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item, int64_t& min,
                 int64_t& max);

// The colour a system colour index stands for (bit 31 set, index in the low bits), from
// the classic Windows scheme, as 0x00BBGGRR; any other value comes back as its low 24 bits.
uint32_t ResolveColor(uint32_t oleColor);

// Writes value into the item's bytes in the working copy; a value equal to the stored
// one writes nothing (Unchanged). By kind:
// - Option: value.number must be one of the option values; stored as the value is (the
//   low 8 bits of an enumerated byte, a shortcut's 16 bits).
// - Number: within NumberRange; positions store 16 or 32 bits as the value is stored.
// - Boolean: 0xFF or 0x00.
// - Text: in the program's code page; may grow by no more than the control's name
//   length, which gives up its last characters (shrinking gives them back as zero
//   bytes). Entries and pictures of the control between the name and the text move
//   with the bytes they point at.
// - TextList: no more items than stored and no more text in all; the list keeps its
//   count and total size, the last item absorbing the rest as zero bytes.
// - Color: stored as red, green, blue and a zero byte (a system colour is resolved).
// - Font: face, size, weight, charset and style as given; a face of another length than
//   the stored one rewrites the value at its new length (ReplaceControlValue).
// - WideText: no more UTF-16 code units than stored; the rest is zero, the count stays.
// The caller marks the program modified when the result is Written.
EditResult ApplyPropertyEdit(CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                             const PropertyEditValue& value, IMessageSink& sink);

// Reads a value typed as text for an item (the command line's form):
// - Option: the option's number or its full text ("1 - Arrow", "^C"), in Chinese or in the
//   message language;
// - Number: a decimal integer; Boolean: True, False, -1 or 0 (any letter case);
// - Color: "&H" hexadecimal with an optional trailing "&", or "#RRGGBB";
// - Text, WideText: the text; TextList: one item per line, empty lines dropped;
// - Font: not parsed here (see ParseFontField).
// Starts from the item's current value. False with a reason in error when the text does
// not read as a value of the item.
bool ParsePropertyValue(const CVBProgram& program, size_t form, size_t control, const PropertyItem& item,
                        std::string_view text, PropertyEditValue& out, std::string& error);

// Whether field names a part of a font that ParseFontField changes.
bool IsFontField(std::string_view field);

// Changes one part of a font, named as "Font.<field>" is: Name, Size (points, to four
// decimals as stored: 10.5), Bold, Italic, Underline, Strikethrough, Charset, Weight.
// False with a reason when the field or the text is not valid.
bool ParseFontField(std::string_view field, std::string_view text, FontEdit& font, std::string& error);

}  // namespace qm
