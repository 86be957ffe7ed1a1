// The control class catalog as data, laid out like the reference tables so
// that each can be checked against it line by line: the member tables, the event-name lists,
// the enumerated value texts, the catalog rows and the per-class enumerated lists, in that
// order. Every text is spelled as the runtime spells it (DraWMode, UnKown, NegotiatePositon,
// "0 - Dafault" and "2 - Maxmized" included). Texts are UTF-8; only a few enumerated texts are
// not ASCII.
#include "forms/ControlCatalog.h"

#include <iterator>

namespace qm {

namespace {

// ---- Member tables ----
//
// One array of entries per class, in row order, written as the reference tables write them:
//   P(code, name, kind)    a property: its read row, then its write row
//   R(code, name, kind)    a read-only property (a trailing "r" in the reference): two read rows
//   M(code, name[, kind])  a method: one row
//   U                      a slot whose member is unknown: two filler rows
// The comment at the start of each line is the row position of its first entry. Expand()
// turns the entries into rows, and each table's row count is checked against the reference.

struct Entry {
    // Which rows an entry expands to: Method gives one row and each of the other three forms gives
    // two. Unknown is expanded on the same path as Property, so it differs from P only in the
    // fixed code, name and kind that U carries.
    enum class Form : uint8_t { Property, ReadOnly, Method, Unknown };
    // RowCount and Expand both switch on this, and they must agree on the number of rows per form,
    // because RowCount sizes the array that Expand fills.
    Form form;
    // The member's code, copied unchanged into each row of the entry. It is signed because U
    // carries -1. Codes need not follow row order: PictureBox's DataSource, code 52, sits between
    // codes 66 and 68 at the end of its table.
    int32_t code;
    // A view of the string literal written in the table. The literal has static storage, so rows
    // built from it can keep the view for the whole run. Spellings such as DraWMode are kept
    // exactly as written.
    std::string_view name;
    // Copied as is into each row of the entry; method entries written without a kind get
    // vkNoValue.
    uint32_t kind;
};

// A readable and writable property. It is constexpr so that each entry table is a constant
// expression that Expand can walk at compile time.
constexpr Entry P(int32_t code, std::string_view name, uint32_t kind) {
    return {Entry::Form::Property, code, name, kind};
}
// A read-only property. Expand gives it two read rows, so it still takes two row positions and the
// rows after it keep their reference places; Frame's Appearance, for example, fills rows 58 and
// 59.
constexpr Entry R(int32_t code, std::string_view name, uint32_t kind) {
    return {Entry::Form::ReadOnly, code, name, kind};
}
// A method takes a single row. Its kind defaults to vkNoValue; a few Refresh entries pass a kind
// of their own, and that kind is kept.
constexpr Entry M(int32_t code, std::string_view name, uint32_t kind = vkNoValue) {
    return {Entry::Form::Method, code, name, kind};
}
// One shared constant, since every unknown slot is alike: code -1, the name Unknown and vkNoValue.
// It expands to a read row and a write row, so the entry after it keeps its reference place.
constexpr Entry U{Entry::Form::Unknown, -1, "Unknown", vkNoValue};

// Counts rows, not entries, because Expand's std::array is sized by this count. N comes from the
// array type, so the whole count is a constant expression.
template <size_t N>
constexpr size_t RowCount(const Entry (&entries)[N]) {
    size_t rows = 0;
    // A method adds 1 and any other form adds 2. Timer's eight P entries give 16 rows; Line's 14 P
    // entries and 7 methods give 28 + 7 = 35.
    for (const Entry& e : entries) rows += e.form == Entry::Form::Method ? 1 : 2;
    return rows;
}

// The entry array is a template argument, a reference to a namespace-scope constexpr array. That
// makes RowCount(entries) a constant expression that can be the std::array bound; a function
// parameter could not size the result.
template <const auto& entries>
constexpr auto Expand() {
    // Value-initialized so that every element is defined before the loop writes it, as a constant
    // expression requires; the loop then overwrites every element.
    std::array<PropertyInfo, RowCount(entries)> rows{};
    // The next row to write. It advances by exactly the number of rows RowCount counted for each
    // form, so it ends at rows.size().
    size_t j = 0;
    // Entries become rows in table order, so a table's order is its row order: entries must be
    // written in reference row order, not in code order.
    for (const Entry& e : entries) {
        // Each case must write as many rows as RowCount counts for its form. Fewer would leave
        // value-initialized rows at the end; more would index past the array.
        switch (e.form) {
        case Entry::Form::Method:
            // One row with accessor kAccessorMethod, carrying the kind given to M.
            rows[j++] = {e.code, e.name, e.kind, kAccessorMethod};
            break;
        case Entry::Form::ReadOnly:
            // Both rows are read rows. The second stands where a writable property would have its
            // write row, which keeps the count at two.
            rows[j++] = {e.code, e.name, e.kind, kAccessorRead};
            rows[j++] = {e.code, e.name, e.kind, kAccessorRead};
            break;
        // Unknown falls through to the property path, so a U yields a read row and a write row,
        // both coded -1 and named Unknown.
        case Entry::Form::Property:
        case Entry::Form::Unknown:
            // The read row comes first and the write row second, the order the reference tables
            // give each property.
            rows[j++] = {e.code, e.name, e.kind, kAccessorRead};
            rows[j++] = {e.code, e.name, e.kind, kAccessorWrite};
            break;
        }
    }
    // Returned by value. Each kXMembers array below is a namespace-scope constexpr object, built
    // once at compile time.
    return rows;
}

// PictureBox (class 0, 160 rows)
constexpr Entry kPictureBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "BackColor", 32), P(2, "Index", 2), P(3, "Picture", 128),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "hDC", 4), P(20, "CurrentX", 0), P(21, "CurrentY", 0),
    /*  44 */ P(22, "ScaleLeft", 4), P(23, "ScaleTop", 4), P(24, "ScaleWidth", 4),
    /*  50 */ P(25, "ScaleHeight", 4), P(26, "ScaleMode", 1024), P(27, "FontTransparent", 8),
    /*  56 */ P(28, "DrawStyle", 1), P(29, "DrawWidth", 2), P(30, "FillStyle", 1),
    /*  62 */ P(31, "FillColor", 32), P(32, "DraWMode", 1), P(33, "AutoRedraw", 8),
    /*  68 */ P(34, "CausesValidation", 8), P(35, "AutoSize", 8), P(36, "BorderStyle", 1),
    /*  74 */ P(37, "LinkTopic", 16), P(38, "LinkItem", 16), P(39, "LinkMode", 1),
    /*  80 */ P(40, "Image", 128), P(41, "Parent", 0), P(42, "DragMode", 1),
    /*  86 */ P(43, "DragIcon", 4096), P(44, "LinkTimeout", 2), P(45, "TabStop", 8),
    /*  92 */ P(46, "Tag", 2048), P(47, "hWnd", 4), P(48, "ClipControls", 8),
    /*  98 */ P(49, "HelpContextID", 4), P(50, "Align", 1), P(51, "IMEMode", 1), U,
    /* 106 */ P(53, "DataField", 16), P(54, "DataChanged", 8), P(55, "MouseIcon", 4096), U,
    /* 114 */ P(57, "Font", 64), P(58, "WhatsThisHelpID", 4), P(59, "Appearance", 1),
    /* 120 */ P(60, "Container", 0), P(61, "RightToLeft", 8), P(62, "ToolTipText", 16),
    /* 126 */ P(63, "OLEDragMode", 1), P(64, "OLEDropMode", 1), M(69, "Drag"), M(70, "LinkExecute"),
    /* 132 */ M(71, "LinkPoke"), M(72, "LinkLinkRequest"), M(73, "LinkSend"), M(74, "Refresh"),
    /* 136 */ M(75, "Move"), M(76, "SetFocus"), M(77, "ZOrder"), M(78, "Circle"), M(79, "Cls"),
    /* 141 */ M(80, "Line"), M(81, "PaintPicture"), M(82, "Point"), M(83, "PSet"), M(84, "Scale"),
    /* 146 */ M(85, "ScaleX"), M(86, "ScaleY"), M(87, "TextWidth"), M(88, "TextHeight"),
    /* 150 */ M(89, "ShowWhatsThis"), M(90, "OLEDrag"), P(65, "DataMember", 16),
    /* 154 */ P(66, "DataFormat", 8), P(52, "DataSource", 16), P(68, "HasDC", 8),
};
// PictureBox's two U entries fill rows 104-105 and 112-113, between codes 51 and 53 and between
// codes 55 and 57, so IMEMode and MouseIcon keep their reference rows. DataSource, code 52, is
// expanded last but one, at rows 156-157.
constexpr auto kPictureBoxMembers = Expand<kPictureBoxEntries>();
static_assert(kPictureBoxMembers.size() == 160);

// Label (class 1, 107 rows)
constexpr Entry kLabelEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "BorderStyle", 1), P(20, "Alignment", 1),
    /*  42 */ P(21, "LinkTopic", 16), P(22, "LinkItem", 16), P(23, "LinkMode", 1),
    /*  48 */ P(24, "AutoSize", 8), P(25, "Parent", 0), P(26, "DragMode", 1),
    /*  54 */ P(27, "DragIcon", 4096), P(28, "LinkTimeout", 2), P(29, "Tag", 2048),
    /*  60 */ P(30, "WordWrap", 8), P(31, "BackStyle", 1), U, P(33, "DataField", 16),
    /*  68 */ P(34, "DataChanged", 8), P(35, "MouseIcon", 4096), P(36, "UseMnemonic", 8),
    /*  74 */ P(37, "Font", 64), P(38, "WhatsThisHelpID", 4), P(39, "Appearance", 1),
    /*  80 */ P(40, "Container", 0), P(41, "RightToLeft", 8), P(42, "ToolTipText", 16),
    /*  86 */ P(43, "OLEDropMode", 1), M(47, "AddItem"), M(48, "RemoveItem"), M(49, "Clear"),
    /*  91 */ M(50, "LinkExecute"), M(51, "LinkPoke"), M(52, "LinkLinkRequest"), M(53, "LinkSend"),
    /*  95 */ M(54, "OLEDrag"), M(55, "Refresh"), M(56, "ZOrder"), M(57, "Move"), M(58, "Drag"),
    /* 100 */ M(59, "ShowWhatsThis"), P(44, "DataMember", 16), P(46, "DataFormat", 8),
    /* 105 */ P(32, "DataSource", 16),
};
// Label's 13 methods, AddItem to ShowWhatsThis, take one row each, rows 88 to 100; the three data
// properties after them take rows 101 to 106.
constexpr auto kLabelMembers = Expand<kLabelEntries>();
// 44 two-row entries before the methods (the U among them) give 88 rows, the 13 methods give 13
// more and the three trailing properties give 6: 88 + 13 + 6 = 107.
static_assert(kLabelMembers.size() == 107);

// TextBox (class 2, 130 rows)
constexpr Entry kTextBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "ForeColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1), P(11, "Text", 16),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "BorderStyle", 1), P(20, "LinkTopic", 16),
    /*  42 */ P(21, "LinkItem", 16), P(22, "LinkMode", 1), P(23, "MultiLine", 8),
    /*  48 */ P(24, "ScrollBars", 1), P(25, "SelStart", 0), P(26, "SelLength", 0),
    /*  54 */ P(27, "SelText", 0), P(28, "Parent", 0), P(29, "DragMode", 1),
    /*  60 */ P(30, "DragIcon", 4096), P(31, "LinkTimeout", 2), P(32, "TabStop", 8),
    /*  66 */ P(33, "Tag", 2048), P(34, "PasswordChar", 16), P(35, "HideSelection", 8),
    /*  72 */ P(36, "Alignment", 1), P(37, "MaxLength", 4), P(38, "HelpContextID", 4),
    /*  78 */ P(39, "hWnd", 4), P(40, "IMEMode", 1), U, P(42, "DataField", 16),
    /*  86 */ P(43, "DataChanged", 8), P(44, "MouseIcon", 4096), P(45, "Locked", 8),
    /*  92 */ P(46, "Font", 64), P(47, "WhatsThisHelpID", 4), P(48, "Appearance", 1),
    /*  98 */ P(49, "Container", 0), P(50, "RightToLeft", 8), P(51, "ToolTipText", 16),
    /* 104 */ P(52, "OLEDragMode", 1), P(53, "OLEDropMode", 1), M(74, "AddItem"),
    /* 109 */ M(75, "RemoveItem"), M(76, "Clear"), M(77, "SetFocus"), M(78, "LinkExecute"),
    /* 113 */ M(79, "LinkPoke"), M(80, "LinkLinkRequest"), M(81, "LinkSend"), M(82, "OLEDrag"),
    /* 117 */ M(83, "Refresh"), M(84, "ZOrder"), M(85, "Move"), M(86, "Drag"),
    /* 121 */ M(87, "ShowWhatsThis"), P(54, "CausesValidation", 8), P(55, "DataMember", 16),
    /* 126 */ P(56, "DataFormat", 8), P(41, "DataSource", 16),
};
// TextBox's U takes rows 82-83, between IMEMode (code 40) and DataField (code 42); DataSource,
// code 41, is expanded last, at rows 128-129.
constexpr auto kTextBoxMembers = Expand<kTextBoxEntries>();
// 54 two-row entries (the U among them) fill rows 0-107, 14 methods fill rows 108-121 and four
// trailing properties fill rows 122-129, 130 rows in all.
static_assert(kTextBoxMembers.size() == 130);

// Frame (class 3, 79 rows)
constexpr Entry kFrameEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "Parent", 4), P(20, "DragMode", 1),
    /*  42 */ P(21, "DragIcon", 4096), P(22, "Tag", 2048), P(23, "hWnd", 4),
    /*  48 */ P(24, "ClipControls", 8), P(25, "HelpContextID", 4), P(26, "MouseIcon", 4096),
    /*  54 */ P(27, "Font", 64), P(28, "WhatsThisHelpID", 4), R(29, "Appearance", 1),
    /*  60 */ P(30, "Container", 0), P(31, "RightToLeft", 8), P(32, "ToolTipText", 16),
    /*  66 */ P(33, "OLEDropMode", 1), R(34, "BorderStyle", 1), M(35, "AddItem"),
    /*  71 */ M(36, "RemoveItem"), M(37, "Clear"), M(38, "OLEDrag"), M(39, "Refresh"),
    /*  75 */ M(40, "ZOrder"), M(41, "Move"), M(42, "Drag"), M(43, "ShowWhatsThis"),
};
// Frame's two R entries, Appearance at rows 58-59 and BorderStyle at rows 68-69, each give two
// read rows and no write row.
constexpr auto kFrameMembers = Expand<kFrameEntries>();
// 35 two-row entries, codes 0 to 34, give 70 rows, and nine methods, AddItem to ShowWhatsThis,
// fill rows 70-78: 79 rows.
static_assert(kFrameMembers.size() == 79);

// CommandButton (class 4, 96 rows)
constexpr Entry kCommandButtonEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1),
    /*  22 */ P(11, "FontName", 16), P(12, "FontSize", 2), P(13, "FontBold", 8),
    /*  28 */ P(14, "FontItalic", 8), P(15, "FontStrikethru", 8), P(16, "FontUnderline", 8),
    /*  34 */ P(17, "TabIndex", 2), P(18, "Value", 8), P(19, "Default", 8), P(20, "Cancel", 8),
    /*  42 */ P(21, "Parent", 4), P(22, "DragMode", 1), P(23, "DragIcon", 4096),
    /*  48 */ P(24, "TabStop", 8), P(25, "Tag", 2048), P(26, "hWnd", 4), P(27, "HelpContextID", 4),
    /*  56 */ P(28, "MouseIcon", 4096), P(29, "Font", 64), P(30, "WhatsThisHelpID", 4),
    /*  62 */ P(31, "Appearance", 1), P(32, "Container", 0), P(33, "RightToLeft", 8),
    /*  68 */ P(34, "Picture", 128), P(35, "DisabledPicture", 128), P(36, "DownPicture", 128),
    /*  74 */ P(37, "ToolTipText", 16), P(38, "OLEDropMode", 1), P(39, "MaskColor", 32),
    /*  80 */ P(40, "UseMaskColor", 8), P(41, "Style", 1), M(43, "AddItem"), M(44, "RemoveItem"),
    /*  86 */ M(45, "Clear"), M(46, "SetFocus"), M(47, "OLEDrag"), M(48, "Refresh"),
    /*  90 */ M(49, "ZOrder"), M(50, "Move"), M(51, "Drag"), M(52, "ShowWhatsThis"),
    /*  94 */ P(42, "CausesValidation", 8),
};
// CommandButton's CausesValidation, code 42, is expanded after the methods, at rows 94-95,
// although the methods' codes start at 43.
constexpr auto kCommandButtonMembers = Expand<kCommandButtonEntries>();
// 42 properties give 84 rows, ten methods fill rows 84-93 and CausesValidation fills rows 94-95:
// 96 rows.
static_assert(kCommandButtonMembers.size() == 96);

// CheckBox (class 5, 106 rows)
constexpr Entry kCheckBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "Value", 1), P(20, "Parent", 0), P(21, "DragMode", 1),
    /*  44 */ P(22, "DragIcon", 4096), R(23, "TabStop", 8), R(24, "Tag", 2048),
    /*  50 */ P(25, "Alignment", 1), P(26, "HelpContextID", 4), P(27, "hWnd", 4),
    /*  56 */ P(28, "DataSource", 16), P(29, "DataField", 16), P(30, "DataChanged", 8),
    /*  62 */ P(31, "MouseIcon", 4096), P(32, "Font", 64), P(33, "WhatsThisHelpID", 4),
    /*  68 */ P(34, "Appearance", 1), P(35, "Container", 0), P(36, "RightToLeft", 8),
    /*  74 */ P(37, "ToolTipText", 16), P(38, "Picture", 128), P(39, "DisabledPicture", 128),
    /*  80 */ P(40, "DownPicture", 128), P(41, "Style", 1), P(42, "OLEDropMode", 1),
    /*  86 */ P(43, "MaskColor", 32), P(44, "UseMaskColor", 8), M(49, "AddItem"),
    /*  91 */ M(50, "RemoveItem"), M(51, "Clear"), M(52, "SetFocus"), M(53, "OLEDrag"),
    /*  95 */ M(54, "Refresh"), M(55, "ZOrder"), M(56, "Move"), M(57, "Drag"),
    /*  99 */ M(58, "ShowWhatsThis"), P(45, "CausesValidation", 8), P(46, "DataMember", 16),
    /* 104 */ P(47, "DataFormat", 8),
};
// CheckBox's TabStop and Tag are R entries at rows 46-49. Unlike PictureBox's, its DataSource
// (code 28) stands in code order, at rows 56-57.
constexpr auto kCheckBoxMembers = Expand<kCheckBoxEntries>();
// 45 properties, codes 0 to 44, give 90 rows; ten methods fill rows 90-99 and three trailing
// properties fill rows 100-105: 106 rows.
static_assert(kCheckBoxMembers.size() == 106);

// OptionButton (class 6, 96 rows)
constexpr Entry kOptionButtonEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "FontName", 16), P(13, "FontSize", 2), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "TabIndex", 2), P(19, "Value", 1), P(20, "Parent", 0), P(21, "DragMode", 1),
    /*  44 */ P(22, "DragIcon", 4096), R(23, "TabStop", 8), R(24, "Tag", 2048),
    /*  50 */ P(25, "Alignment", 1), P(26, "HelpContextID", 4), P(27, "hWnd", 4),
    /*  56 */ P(28, "MouseIcon", 4096), P(29, "Font", 64), P(30, "WhatsThisHelpID", 4),
    /*  62 */ P(31, "Appearance", 1), P(32, "Container", 0), P(33, "RightToLeft", 8),
    /*  68 */ P(34, "ToolTipText", 16), P(35, "Picture", 128), P(36, "DisabledPicture", 128),
    /*  74 */ P(37, "DownPicture", 128), P(38, "Style", 1), P(39, "OLEDropMode", 1),
    /*  80 */ P(40, "MaskColor", 32), P(41, "UseMaskColor", 8), M(43, "AddItem"),
    /*  85 */ M(44, "RemoveItem"), M(45, "Clear"), M(46, "SetFocus"), M(47, "OLEDrag"),
    /*  89 */ M(48, "Refresh"), M(49, "ZOrder"), M(50, "Move"), M(51, "Drag"),
    /*  93 */ M(52, "ShowWhatsThis"), P(42, "CausesValidation", 8),
};
// OptionButton's entries follow CheckBox's pattern without the data-binding properties; TabStop
// and Tag are again R entries at rows 46-49.
constexpr auto kOptionButtonMembers = Expand<kOptionButtonEntries>();
// 42 properties give 84 rows, ten methods fill rows 84-93 and CausesValidation fills rows 94-95:
// 96 rows, the same count as CommandButton.
static_assert(kOptionButtonMembers.size() == 96);

// ComboBox (class 7, 122 rows)
constexpr Entry kComboBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Style", 1), P(2, "Index", 2), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 256), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "Visible", 8), P(11, "MousePointer", 1),
    /*  24 */ P(12, "Text", 16), P(13, "FontName", 16), P(14, "FontBold", 8),
    /*  30 */ P(15, "FontItalic", 8), P(16, "FontStrikethru", 8), P(17, "FontUnderline", 8),
    /*  36 */ P(18, "FontSize", 2), P(19, "TabIndex", 2), P(20, "ListCount", 2),
    /*  42 */ P(21, "ListIndex", 2), P(22, "List", 18), P(23, "Sorted", 8), P(24, "SelStart", 2),
    /*  50 */ P(25, "SelLength", 2), P(26, "SelText", 16), P(27, "Parent", 0), P(28, "DragMode", 1),
    /*  58 */ P(29, "DragIcon", 4096), P(30, "TabStop", 8), P(31, "Tag", 2048), P(32, "hWnd", 4),
    /*  66 */ P(33, "ItemData", 18), R(34, "NewIndex", 1), P(35, "HelpContextID", 4),
    /*  72 */ R(36, "IMEMode", 1), P(37, "MouseIcon", 4096), P(38, "Font", 64), U,
    /*  80 */ P(40, "DataField", 16), P(41, "DataChanged", 8), P(42, "WhatsThisHelpID", 4),
    /*  86 */ P(43, "Appearance", 1), P(44, "Container", 0), P(45, "IntegralHeight", 8),
    /*  92 */ P(46, "RightToLeft", 8), P(47, "ToolTipText", 16), P(48, "OLEDragMode", 1),
    /*  98 */ P(49, "OLEDropMode", 1), P(50, "Locked", 8), P(51, "TopIndex", 1), M(56, "Clear"),
    /* 105 */ M(57, "AddItem"), M(58, "RemoveItem"), M(59, "SetFocus"), M(60, "Refresh"),
    /* 109 */ M(61, "ZOrder"), M(62, "Drag"), M(63, "Move"), M(64, "ShowWhatsThis"),
    /* 113 */ M(65, "OLEDrag"), P(52, "CausesValidation", 8), P(53, "DataMember", 16),
    /* 118 */ P(54, "DataFormat", 8), P(39, "DataSource", 16),
};
// ComboBox's NewIndex (rows 68-69) and IMEMode (rows 72-73) are read-only. The U at rows 78-79
// stands where code 39 would be, and DataSource, code 39, closes the table at rows 120-121.
constexpr auto kComboBoxMembers = Expand<kComboBoxEntries>();
// 52 two-row entries fill rows 0-103, ten methods (Clear first, at code 56) fill rows 104-113, and
// four properties fill rows 114-121: 122 rows.
static_assert(kComboBoxMembers.size() == 122);

// ListBox (class 8, 122 rows)
constexpr Entry kListBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "ForeColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1),
    /*  22 */ P(11, "FontName", 16), P(12, "FontSize", 2), P(13, "FontBold", 8),
    /*  28 */ P(14, "FontItalic", 8), P(15, "FontStrikethru", 8), P(16, "FontUnderline", 8),
    /*  34 */ P(17, "TabIndex", 2), P(18, "ListCount", 2), P(19, "ListIndex", 2), P(20, "List", 18),
    /*  42 */ P(21, "Sorted", 8), P(22, "Text", 16), P(23, "Parent", 0), P(24, "DragMode", 1),
    /*  50 */ P(25, "DragIcon", 4096), P(26, "TabStop", 8), P(27, "Tag", 2048), P(28, "Columns", 2),
    /*  58 */ P(29, "MultiSelect", 1), P(30, "Selected", 8), P(31, "SelCount", 2),
    /*  64 */ P(32, "TopIndex", 1), P(33, "ItemData", 18), R(34, "NewIndex", 1),
    /*  70 */ P(35, "HelpContextID", 4), P(36, "hWnd", 4), R(37, "IMEMode", 1),
    /*  76 */ P(38, "MouseIcon", 4096), P(39, "Font", 64), U, P(41, "DataField", 16),
    /*  84 */ P(42, "DataChanged", 8), P(43, "WhatsThisHelpID", 4), P(44, "Appearance", 1),
    /*  90 */ P(45, "Container", 0), P(46, "IntegralHeight", 8), P(47, "RightToLeft", 8),
    /*  96 */ P(48, "ToolTipText", 16), P(49, "OLEDragMode", 1), P(50, "OLEDropMode", 1),
    /* 102 */ P(51, "Style", 1), M(56, "Clear"), M(57, "AddItem"), M(58, "RemoveItem"),
    /* 107 */ M(59, "SetFocus"), M(60, "Refresh"), M(61, "ZOrder"), M(62, "Drag"), M(63, "Move"),
    /* 112 */ M(64, "ShowWhatsThis"), M(65, "OLEDrag"), P(52, "CausesValidation", 8),
    /* 116 */ P(53, "DataMember", 16), P(54, "DataFormat", 8), P(40, "DataSource", 16),
};
// ListBox has the same row count as ComboBox but its own order: Style (code 51) sits at rows
// 102-103 rather than rows 2-3, and its U at rows 80-81 stands where code 40 would be.
constexpr auto kListBoxMembers = Expand<kListBoxEntries>();
// 52 two-row entries fill rows 0-103, ten methods fill rows 104-113 and four trailing properties
// fill rows 114-121: 122 rows.
static_assert(kListBoxMembers.size() == 122);

// HScrollBar (class 9, 63 rows)
constexpr Entry kHScrollBarEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Left", 256), P(3, "Top", 4),
    /*   8 */ P(4, "Width", 4), P(5, "Height", 4), P(6, "Enabled", 8), P(7, "Visible", 8),
    /*  16 */ P(8, "MousePointer", 1), P(9, "TabIndex", 2), P(10, "Min", 2), P(11, "Max", 2),
    /*  24 */ P(12, "SmallChange", 2), P(13, "LargeChange", 2), P(14, "Value", 2),
    /*  30 */ P(15, "Parent", 0), P(16, "DragMode", 1), P(17, "DragIcon", 4096),
    /*  36 */ R(18, "TabStop", 8), P(19, "Tag", 2048), P(20, "hWnd", 4), P(21, "HelpContextID", 4),
    /*  44 */ P(22, "MouseIcon", 4096), P(23, "WhatsThisHelpID", 4), P(24, "Container", 0),
    /*  50 */ P(25, "RightToLeft", 8), P(26, "CausesValidation", 8), M(46, "AddItem"),
    /*  55 */ M(47, "RemoveItem"), M(50, "Clear"), M(51, "SetFocus"), M(46, "Refresh"),
    /*  59 */ M(47, "ZOrder"), M(49, "Move"), M(48, "Drag"), M(52, "ShowWhatsThis"),
};
// HScrollBar's only R entry is TabStop, at rows 36-37; its nine methods fill rows 54 to 62.
constexpr auto kHScrollBarMembers = Expand<kHScrollBarEntries>();
// 27 two-row entries give 54 rows and nine one-row methods give 9: 63 rows.
static_assert(kHScrollBarMembers.size() == 63);

// VScrollBar (class 10, 63 rows)
constexpr Entry kVScrollBarEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Left", 256), P(3, "Top", 4),
    /*   8 */ P(4, "Width", 4), P(5, "Height", 4), P(6, "Enabled", 8), P(7, "Visible", 8),
    /*  16 */ P(8, "MousePointer", 1), P(9, "TabIndex", 2), P(10, "Min", 2), P(11, "Max", 2),
    /*  24 */ P(12, "SmallChange", 2), P(13, "LargeChange", 2), P(14, "Value", 2),
    /*  30 */ P(15, "Parent", 0), P(16, "DragMode", 1), P(17, "DragIcon", 4096),
    /*  36 */ R(18, "TabStop", 8), P(19, "Tag", 2048), P(20, "hWnd", 4), P(21, "HelpContextID", 4),
    /*  44 */ P(22, "MouseIcon", 4096), P(23, "WhatsThisHelpID", 4), P(24, "Container", 0),
    /*  50 */ P(25, "RightToLeft", 8), P(26, "CausesValidation", 8), M(46, "AddItem"),
    /*  55 */ M(47, "RemoveItem"), M(50, "Clear"), M(51, "SetFocus"), M(46, "Refresh"),
    /*  59 */ M(47, "ZOrder"), M(49, "Move"), M(48, "Drag"), M(52, "ShowWhatsThis"),
};
// VScrollBar's entries match HScrollBar's entry for entry, so the two member tables expand to the
// same rows.
constexpr auto kVScrollBarMembers = Expand<kVScrollBarEntries>();
// The same arithmetic as HScrollBar: 27 × 2 + 9 = 63.
static_assert(kVScrollBarMembers.size() == 63);

// Timer (class 11, 16 rows)
constexpr Entry kTimerEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Enabled", 8), P(3, "Interval", 4),
    /*   8 */ P(4, "Parent", 0), P(5, "Tag", 2048), P(7, "Left", 4), P(8, "Top", 4),
};
// Timer has only properties, so every entry gives two rows; Left and Top carry codes 7 and 8, at
// rows 12-15.
constexpr auto kTimerMembers = Expand<kTimerEntries>();
// 8 entries × 2 = 16 rows.
static_assert(kTimerMembers.size() == 16);

// Form (class 13, 171 rows)
constexpr Entry kFormEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), R(2, "hWnd", 4), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 4), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "WindowState", 1),
    /*  22 */ P(11, "MousePointer", 1), P(12, "FontName", 16), P(13, "FontSize", 2),
    /*  28 */ P(14, "FontBold", 8), P(15, "FontItalic", 8), P(16, "FontStrikethru", 8),
    /*  34 */ P(17, "FontUnderline", 8), P(18, "hDC", 4), P(19, "CurrentX", 0),
    /*  40 */ P(20, "CurrentY", 0), P(21, "ScaleLeft", 4), P(22, "ScaleTop", 4),
    /*  46 */ P(23, "ScaleWidth", 4), P(24, "ScaleHeight", 4), P(25, "ScaleMode", 1024),
    /*  52 */ P(26, "FontTransparent", 8), P(27, "DrawStyle", 1), P(28, "DrawWidth", 2),
    /*  58 */ P(29, "FillStyle", 1), P(30, "FillColor", 32), P(31, "DrawMode", 1),
    /*  64 */ P(32, "AutoRedraw", 8), P(33, "Picture", 128), P(34, "BorderStyle", 1),
    /*  70 */ P(35, "Icon", 4096), P(36, "LinkTopic", 16), P(37, "LinkMode", 1),
    /*  76 */ P(38, "MaxButton", 8), P(39, "MinButton", 8), P(40, "ControlBox", 8),
    /*  82 */ P(41, "Image", 128), P(42, "HasDC", 8), P(43, "MaskColor", 32),
    /*  88 */ P(44, "MaskPicture", 128), U, R(46, "Visible", 8), P(47, "Tag", 2048),
    /*  96 */ P(48, "MDIChild", 8), P(49, "KeyPreview", 8), P(50, "ClipControls", 8),
    /* 102 */ P(51, "HelpContextID", 4), P(52, "ActiveControl", 0), P(53, "Pos", 512), U, U, U,
    /* 114 */ P(57, "Count", 1), P(58, "Controls", 0), R(59, "MouseIcon", 4096),
    /* 120 */ P(60, "AutoShowChildren", 0), P(61, "LockControls", 8), P(62, "NegotiateMenus", 8),
    /* 126 */ P(63, "ClipBehavior", 1), P(64, "Font", 64), R(65, "Appearance", 1),
    /* 132 */ P(66, "WhatThisButton", 8), P(67, "WhatThisHelp", 8), P(68, "ShowInTaskBar", 8),
    /* 138 */ P(69, "RightToLeft", 8), R(70, "StartUpPosition", 1), P(71, "OLEDropMode", 1),
    /* 144 */ P(72, "Palette", 128), P(73, "PaletteMode", 1), P(74, "Moveable", 8),
    /* 150 */ M(75, "Refresh", 8), M(76, "Move"), M(77, "SetFocus"), M(79, "ZOrder"), M(80, "Show"),
    /* 155 */ M(81, "Hide"), M(82, "PrintForm"), M(83, "PopupMenu"), M(84, "Circle"), M(85, "Cls"),
    /* 160 */ M(86, "Line"), M(87, "PaintPicture"), M(88, "Point"), M(89, "PSet"), M(90, "Scale"),
    /* 165 */ M(91, "ScaleX"), M(92, "ScaleY"), M(93, "TextWidth"), M(94, "TextHeight"),
    /* 169 */ M(95, "ShowWhatsThis"), M(96, "OLEDrag"),
};
// Form's hWnd is read-only (rows 4-5). Its U entries fill rows 90-91 and 108-113, and its 21
// methods, Refresh to OLEDrag, fill rows 150-170.
constexpr auto kFormMembers = Expand<kFormEntries>();
// 75 two-row entries (the U entries and read-only properties included) fill rows 0-149, and the 21
// methods take the last 21 rows: 171.
static_assert(kFormMembers.size() == 171);

// Screen (class 14, 22 rows)
constexpr Entry kScreenEntries[] = {
    /*   0 */ P(0, "UnKown", 0), P(1, "Height", 2048), P(2, "FontCount", 2048), P(3, "Fonts", 2048),
    /*   8 */ P(4, "ActiveForm", 8), P(5, "ActiveControl", 4), P(6, "MousePointer", 4),
    /*  14 */ P(7, "TwipsPerPixelX", 4), P(8, "MouseIcon", 4), P(8, "TwipsPerPixelY", 4),
    /*  20 */ P(9, "Width", 8),
};
// Screen's eleven entries are all P, so its 22 rows alternate read and write; the first entry is
// named UnKown, with code 0.
constexpr auto kScreenMembers = Expand<kScreenEntries>();
// 11 × 2 = 22 rows.
static_assert(kScreenMembers.size() == 22);

// Clipboard (class 15, 14 rows)
constexpr Entry kClipboardEntries[] = {
    /*   0 */ P(0, "UnKown", 0), P(1, "Clear", 2048), P(2, "GetData", 2048), P(3, "SetData", 2048),
    /*   8 */ P(4, "GetText", 8), P(5, "SetText", 4), P(6, "GetFormat", 4),
};
// Clipboard's entries are written with P, so each of them, Clear and SetText included, yields a
// read row and a write row.
constexpr auto kClipboardMembers = Expand<kClipboardEntries>();
// 7 × 2 = 14 rows.
static_assert(kClipboardMembers.size() == 14);

// DriveListBox (class 16, 85 rows)
constexpr Entry kDriveListBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "ForeColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1),
    /*  22 */ P(11, "TabIndex", 2), P(12, "Drive", 2048), P(13, "ListCount", 2),
    /*  28 */ P(14, "ListIndex", 2), P(15, "List", 8), P(16, "FontName", 16), P(17, "FontSize", 2),
    /*  36 */ P(18, "FontBold", 8), P(19, "FontItalic", 8), P(20, "FontStrikethru", 8),
    /*  42 */ P(21, "FontUnderline", 8), P(22, "Parent", 0), P(23, "DragMode", 1),
    /*  48 */ P(24, "DragIcon", 4096), P(25, "TabStop", 8), P(26, "Tag", 2048), P(27, "hWnd", 2),
    /*  56 */ P(28, "HelpContextID", 4), P(29, "MouseIcon", 4096), P(30, "Font", 64),
    /*  62 */ P(31, "WhatsThisHelpID", 4), P(32, "Appearance", 1), P(33, "Container", 0),
    /*  68 */ P(34, "ToolTipText", 16), P(35, "OLEDropMode", 1), P(36, "TopIndex", 2),
    /*  74 */ P(37, "CausesValidation", 8), M(57, "AddItem"), M(58, "RemoveItem"),
    /*  78 */ M(59, "SetFocus"), M(59, "OLEDrag"), M(60, "Refresh"), M(61, "ZOrder"), M(63, "Move"),
    /*  83 */ M(62, "Drag"), M(62, "ShowWhatsThis"),
};
// DriveListBox's 38 properties, codes 0 to 37, fill rows 0-75; its nine methods follow at rows
// 76-84.
constexpr auto kDriveListBoxMembers = Expand<kDriveListBoxEntries>();
// 38 × 2 + 9 = 85 rows.
static_assert(kDriveListBoxMembers.size() == 85);

// DirListBox (class 17, 89 rows)
constexpr Entry kDirListBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "ForeColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1),
    /*  22 */ P(11, "TabIndex", 2), P(12, "Path", 2048), P(13, "ListCount", 2),
    /*  28 */ P(14, "ListIndex", 2), P(15, "List", 8), P(16, "FontName", 16), P(17, "FontSize", 2),
    /*  36 */ P(18, "FontBold", 8), P(19, "FontItalic", 8), P(20, "FontStrikethru", 8),
    /*  42 */ P(21, "FontUnderline", 8), P(22, "Parent", 0), P(23, "DragMode", 1),
    /*  48 */ P(24, "DragIcon", 4096), P(25, "TabStop", 8), P(26, "Tag", 2048), P(27, "hWnd", 2),
    /*  56 */ P(28, "HelpContextID", 4), P(29, "IMEMode", 1), P(30, "MouseIcon", 4096),
    /*  62 */ P(31, "Font", 64), P(32, "WhatsThisHelpID", 4), P(33, "Appearance", 1),
    /*  68 */ P(34, "Container", 0), P(35, "ToolTipText", 16), P(36, "OLEDragMode", 1),
    /*  74 */ P(37, "OLEDropMode", 1), P(38, "TopIndex", 2), P(39, "CausesValidation", 8),
    /*  80 */ M(57, "AddItem"), M(58, "RemoveItem"), M(59, "SetFocus"), M(59, "OLEDrag"),
    /*  84 */ M(60, "Refresh"), M(61, "ZOrder"), M(63, "Move"), M(62, "Drag"),
    /*  88 */ M(62, "ShowWhatsThis"),
};
// DirListBox has two more properties than DriveListBox, IMEMode and OLEDragMode, so its methods
// start four rows later, at row 80.
constexpr auto kDirListBoxMembers = Expand<kDirListBoxEntries>();
// 40 × 2 + 9 = 89 rows.
static_assert(kDirListBoxMembers.size() == 89);

// FileListBox (class 18, 107 rows)
constexpr Entry kFileListBoxEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "ForeColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Enabled", 8), P(9, "Visible", 8), P(10, "MousePointer", 1),
    /*  22 */ P(11, "TabIndex", 2), P(12, "Path", 2048), P(13, "Pattern", 16),
    /*  28 */ P(14, "FileName", 16), P(15, "Normal", 8), P(16, "ReadOnly", 8), P(17, "Archive", 8),
    /*  36 */ P(18, "Hidden", 8), P(19, "System", 8), P(20, "ListCount", 2), P(21, "ListIndex", 2),
    /*  44 */ P(22, "List", 8), P(23, "FontName", 16), P(24, "FontSize", 2), P(25, "FontBold", 8),
    /*  52 */ P(26, "FontItalic", 8), P(27, "FontStrikethru", 8), P(28, "FontUnderline", 8),
    /*  58 */ P(29, "Parent", 0), P(30, "DragMode", 1), P(31, "DragIcon", 4096),
    /*  64 */ P(32, "TabStop", 8), P(33, "Tag", 2048), P(34, "hWnd", 2), P(35, "HelpContextID", 4),
    /*  72 */ P(36, "MultiSelect", 1), P(37, "Selected", 4096), P(38, "TopIndex", 2),
    /*  78 */ P(39, "IMEMode", 1), P(40, "MouseIcon", 4096), P(41, "Font", 64),
    /*  84 */ P(42, "WhatsThisHelpID", 4), P(43, "Appearance", 1), P(44, "Container", 0),
    /*  90 */ P(45, "ToolTipText", 16), P(46, "OLEDragMode", 1), P(47, "OLEDropMode", 1),
    /*  96 */ P(48, "CausesValidation", 8), M(57, "AddItem"), M(58, "RemoveItem"),
    /* 100 */ M(59, "SetFocus"), M(59, "OLEDrag"), M(60, "Refresh"), M(61, "ZOrder"), M(63, "Move"),
    /* 105 */ M(62, "Drag"), M(62, "ShowWhatsThis"),
};
// FileListBox's file-attribute properties, Normal to System (codes 15 to 19), take rows 30-39,
// which pushes its nine methods to rows 98-106.
constexpr auto kFileListBoxMembers = Expand<kFileListBoxEntries>();
// 49 × 2 + 9 = 107 rows.
static_assert(kFileListBoxMembers.size() == 107);

// Menu (class 19, 28 rows)
constexpr Entry kMenuEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Visible", 8), P(3, "Caption", 16),
    /*   8 */ P(4, "Checked", 8), P(5, "Enable_", 8), P(6, "IsSeperator_", 8), P(7, "SubMenu_", 8),
    /*  16 */ P(8, "Shortcut_", 2), P(9, "Parent", 0), P(10, "Tag", 2048), P(11, "WindowList", 8),
    /*  24 */ P(12, "HelpContextID", 4), P(13, "NegotiatePositon", 1),
};
// Menu has only properties, some named with a trailing underscore (Enable_, SubMenu_);
// NegotiatePositon keeps the runtime's spelling, matching the entry in kMenuEnums.
constexpr auto kMenuMembers = Expand<kMenuEntries>();
// 14 × 2 = 28 rows.
static_assert(kMenuMembers.size() == 28);

// MDIForm (class 20, 163 rows)
constexpr Entry kMDIFormEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), R(2, "hWnd", 4), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 4), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "WindowState", 1),
    /*  22 */ P(11, "MousePointer", 1), P(12, "ScrollBars", 8), P(13, "ActiveForm", 0),
    /*  28 */ P(14, "FontName", 16), P(15, "FontSize", 2), P(16, "FontBold", 8),
    /*  34 */ P(17, "FontItalic", 8), P(18, "FontStrikethru", 8), P(19, "FontUnderline", 8),
    /*  40 */ P(20, "hDC", 4), P(21, "CurrentX", 0), P(22, "CurrentY", 0), P(23, "ScaleWidth", 4),
    /*  48 */ P(24, "ScaleHeight", 4), P(25, "ScaleMode", 1024), P(26, "FontTransparent", 8),
    /*  54 */ P(27, "DrawStyle", 1), P(28, "DrawWidth", 2), P(29, "FillStyle", 1),
    /*  60 */ P(30, "FillColor", 32), P(31, "DrawMode", 1), P(32, "AutoRedraw", 8),
    /*  66 */ P(33, "Picture", 128), P(34, "BorderStyle", 1), P(35, "Icon", 4096),
    /*  72 */ P(36, "LinkTopic", 16), P(37, "LinkMode", 1), P(38, "MaxButton", 8),
    /*  78 */ P(39, "MinButton", 8), P(40, "ControlBox", 8), P(41, "Image", 128), P(42, "HasDC", 8),
    /*  86 */ P(43, "MaskColor", 32), P(44, "MaskPicture", 128), U, R(46, "Visible", 8),
    /*  94 */ P(47, "Tag", 2048), P(48, "MDIChild", 8), P(49, "KeyPreview", 8),
    /* 100 */ P(50, "ClipControls", 8), P(51, "HelpContextID", 4), P(52, "ActiveControl", 0),
    /* 106 */ P(53, "Pos", 512), U, U, U, P(57, "Count", 1), P(58, "Controls", 0),
    /* 118 */ R(59, "MouseIcon", 4096), P(60, "AutoShowChildren", 0), P(61, "LockControls", 8),
    /* 124 */ P(62, "NegotiateMenus", 8), P(63, "ClipBehavior", 1), P(64, "Font", 64),
    /* 130 */ R(65, "Appearance", 1), P(66, "WhatThisButton", 8), P(67, "WhatThisHelp", 8),
    /* 136 */ P(68, "ShowInTaskBar", 8), P(69, "RightToLeft", 8), R(70, "StartUpPosition", 1),
    /* 142 */ P(71, "OLEDropMode", 1), P(72, "Palette", 128), P(73, "PaletteMode", 1),
    /* 148 */ P(74, "Moveable", 8), M(75, "Refresh", 8), M(76, "Move"), M(77, "SetFocus"),
    /* 153 */ M(78, "Clear"), M(79, "ZOrder"), M(80, "Show"), M(81, "Hide"), M(82, "PrintForm"),
    /* 158 */ M(83, "PopupMenu"), M(84, "ValidateControls"), M(85, "Arrange"),
    /* 161 */ M(86, "WhatsThisMode"), M(87, "OLEDrag"),
};
// MDIForm's U entries fill rows 90-91 and 108-113, as in Form. Its 13 methods begin at row 150 and
// include Clear, ValidateControls, Arrange and WhatsThisMode.
constexpr auto kMDIFormMembers = Expand<kMDIFormEntries>();
// 75 two-row entries fill rows 0-149 and 13 methods fill rows 150-162: 163 rows.
static_assert(kMDIFormMembers.size() == 163);

// App (class 21, 66 rows)
constexpr Entry kAppEntries[] = {
    /*   0 */ P(0, "UnKown", 0), P(1, "Path", 2048), P(2, "EXEName", 2048), P(3, "Title", 2048),
    /*   8 */ P(4, "PrevInstance", 8), P(5, "StartMode", 4), P(6, "TaskVisible", 4),
    /*  14 */ P(7, "OleServerBusyTimeout", 4), P(8, "OleServerBusyMsgTitle", 4),
    /*  18 */ P(9, "OleServerBusyMsgText", 8), P(10, "OleServerBusyRaiseError", 1),
    /*  22 */ P(7, "OleRequestPendingTimeout", 4), P(11, "OleRequestPendingMsgTitle", 1),
    /*  26 */ P(12, "OleRequestPendingMsgText", 8), P(13, "Major", 0), P(14, "Minor", 16),
    /*  32 */ P(7, "Revision", 4), P(8, "Comments", 4), P(9, "CompanyName", 8),
    /*  38 */ P(10, "FileDescription", 1), P(7, "LegalCopyright", 4), P(11, "LegalTrademarks", 1),
    /*  44 */ P(12, "ProductName", 8), P(13, "hInstance", 0), P(14, "NonModalAllowed", 16),
    /*  50 */ P(7, "LogPath", 4), P(8, "LogMode", 4), P(9, "UnattendedApp", 8),
    /*  56 */ P(10, "ThreadID", 1), P(7, "HelpFile", 4), P(11, "RetainedProject", 1),
    /*  62 */ P(12, "StartLogging", 8), P(13, "LogEvent", 0),
};
// App's 33 entries are all P, from UnKown (code 0) to LogEvent, so its rows alternate read and
// write with no method rows.
constexpr auto kAppMembers = Expand<kAppEntries>();
// 33 × 2 = 66 rows.
static_assert(kAppMembers.size() == 66);

// Shape (class 22, 45 rows)
constexpr Entry kShapeEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BackColor", 32), P(3, "BorderColor", 32),
    /*   8 */ P(4, "Left", 256), P(5, "Top", 4), P(6, "Width", 4), P(7, "Height", 4),
    /*  16 */ P(8, "Visible", 8), P(9, "Parent", 0), P(10, "Tag", 2048), P(11, "Shape", 1),
    /*  24 */ P(12, "DrawMode", 1), P(13, "BorderStyle", 1), P(14, "BorderWidth", 2),
    /*  30 */ P(15, "FillColor", 32), P(16, "BackStyle", 1), P(17, "FillStyle", 1),
    /*  36 */ P(18, "Container", 0), M(57, "AddItem"), M(58, "RemoveItem"), M(59, "Clear"),
    /*  41 */ M(60, "Refresh"), M(61, "ZOrder"), M(63, "Move"), M(62, "Drag"),
};
// Shape's 19 properties take rows 0-37 and its seven methods take rows 38-44; its catalog row has
// no event list.
constexpr auto kShapeMembers = Expand<kShapeEntries>();
// 19 × 2 + 7 = 45 rows.
static_assert(kShapeMembers.size() == 45);

// Line (class 23, 35 rows)
constexpr Entry kLineEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "BorderColor", 32), P(3, "X1", 4),
    /*   8 */ P(4, "Y1", 4), P(5, "X2", 4), P(6, "Y2", 4), P(7, "Visible", 8), P(8, "Parent", 0),
    /*  18 */ P(9, "Tag", 2048), P(10, "DrawMode", 1), P(11, "BorderStyle", 1),
    /*  24 */ P(12, "BorderWidth", 2), P(13, "Container", 0), M(57, "AddItem"), M(58, "RemoveItem"),
    /*  30 */ M(59, "Clear"), M(60, "Refresh"), M(61, "ZOrder"), M(63, "Move"), M(62, "Drag"),
};
// Line's 14 properties take rows 0-27 and its seven methods take rows 28-34.
constexpr auto kLineMembers = Expand<kLineEntries>();
// 14 × 2 + 7 = 35 rows.
static_assert(kLineMembers.size() == 35);

// Image (class 24, 67 rows)
constexpr Entry kImageEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Picture", 128), P(3, "Left", 256),
    /*   8 */ P(4, "Top", 4), P(5, "Width", 4), P(6, "Height", 4), P(7, "Enabled", 8),
    /*  16 */ P(8, "Visible", 8), P(9, "MousePointer", 1), P(10, "Stretch", 8), P(11, "Parent", 0),
    /*  24 */ P(12, "DragMode", 1), P(13, "DragIcon", 4096), P(14, "Tag", 2048),
    /*  30 */ P(15, "BorderStyle", 1), U, P(17, "DataField", 16), P(18, "DataChanged", 8),
    /*  38 */ P(19, "MouseIcon", 4096), P(20, "WhatsThisHelpID", 4), P(21, "Appearance", 1),
    /*  44 */ P(22, "Container", 0), P(23, "ToolTipText", 16), P(24, "OLEDragMode", 1),
    /*  50 */ P(26, "DataMember", 16), M(29, "AddItem"), M(30, "RemoveItem"), M(31, "Clear"),
    /*  55 */ M(32, "OLEDrag"), M(33, "Refresh"), M(34, "ZOrder"), M(35, "Move"), M(36, "Drag"),
    /*  60 */ M(37, "ShowWhatsThis"), P(25, "OLEDropMode", 1), R(27, "DataFormat", 1),
    /*  65 */ P(16, "DataSource", 16),
};
// Image's U fills rows 32-33, where code 16 would be. DataSource, code 16, closes the table at
// rows 65-66, after the methods at rows 52-60 and a read-only DataFormat at rows 63-64.
constexpr auto kImageMembers = Expand<kImageEntries>();
// 26 two-row entries fill rows 0-51, nine methods fill rows 52-60, and three properties fill rows
// 61-66: 67 rows.
static_assert(kImageMembers.size() == 67);

// Data (class 37, 100 rows)
constexpr Entry kDataEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Index", 2), P(2, "Left", 256), P(3, "Top", 4),
    /*   8 */ P(4, "Width", 4), P(5, "Height", 4), P(6, "Enabled", 8), P(7, "Visible", 8),
    /*  16 */ P(8, "MousePointer", 1), P(9, "FontName", 16), P(10, "FontSize", 2),
    /*  22 */ P(11, "FontBold", 8), P(12, "FontItalic", 8), P(13, "FontStrikethru", 8),
    /*  28 */ P(14, "FontUnderline", 8), P(15, "Parent", 0), P(16, "Tag", 2048), U,
    /*  36 */ R(18, "Connect", 2048), P(19, "DatabaseName", 2048), R(20, "Database", 2048),
    /*  42 */ P(21, "Recordset", 1), P(22, "Exclusive", 8), P(23, "ReadOnly", 8),
    /*  48 */ P(24, "RecordSource", 2048), P(25, "Caption", 16), P(26, "EditMode", 1),
    /*  54 */ P(27, "Options", 2), P(28, "BackColor", 32), P(29, "ForeColor", 32),
    /*  60 */ P(30, "DragMode", 1), P(31, "DragIcon", 4096), P(32, "MouseIcon", 4096),
    /*  66 */ P(33, "Font", 64), P(34, "Align", 1), P(35, "BOFAction", 1), P(36, "EOFAction", 1),
    /*  74 */ P(37, "RecordsetType", 1), P(38, "WhatsThisHelpID", 4), P(39, "Appearance", 1),
    /*  80 */ P(40, "Container", 0), P(41, "RightToLeft", 1), P(42, "OLEDropMode", 1),
    /*  86 */ R(43, "ToolTipText", 16), P(44, "DefaultType", 1), P(45, "DefaultCursorType", 1),
    /*  92 */ M(46, "Refresh"), M(47, "ZOrder"), M(48, "Drag"), M(49, "Move"),
    /*  96 */ M(50, "UpdateControls"), M(51, "UpdateRecord"), M(52, "ShowWhatsThis"),
    /*  99 */ M(53, "OLEDrag"),
};
// Data's read-only entries are Connect (rows 36-37), Database (rows 40-41) and ToolTipText (rows
// 86-87); its U fills rows 34-35, where code 17 would be.
constexpr auto kDataMembers = Expand<kDataEntries>();
// 46 two-row entries, codes 0 to 45, give 92 rows, and eight methods take the rest: 100 rows.
static_assert(kDataMembers.size() == 100);

// UserControl (class 40, 211 rows)
constexpr Entry kUserControlEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), R(2, "hWnd", 4), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 4), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "WindowState", 1),
    /*  22 */ P(11, "MousePointer", 1), P(12, "FontName", 16), P(13, "FontSize", 2),
    /*  28 */ P(14, "FontBold", 8), P(15, "FontItalic", 8), P(16, "FontStrikethru", 8),
    /*  34 */ P(17, "FontUnderline", 8), P(18, "hDC", 4), P(19, "CurrentX", 0),
    /*  40 */ P(20, "CurrentY", 0), P(21, "ScaleLeft", 4), P(22, "ScaleTop", 4),
    /*  46 */ P(23, "ScaleWidth", 4), P(24, "ScaleHeight", 4), P(25, "ScaleMode", 1024),
    /*  52 */ P(26, "FontTransparent", 8), P(27, "DrawStyle", 1), P(28, "DrawWidth", 2),
    /*  58 */ P(29, "FillStyle", 1), P(30, "FillColor", 32), P(31, "DraWMode", 1),
    /*  64 */ P(32, "AutoRedraw", 8), P(33, "Picture", 128), P(34, "BorderStyle", 1),
    /*  70 */ P(35, "Icon", 4096), P(36, "LinkTopic", 16), P(37, "LinkMode", 1),
    /*  76 */ P(38, "MaxButton", 8), P(39, "MinButton", 8), P(40, "ControlBox", 8),
    /*  82 */ P(41, "Image", 128), P(42, "HasDC", 8), P(43, "MaskColor", 32),
    /*  88 */ P(44, "MaskPicture", 128), U, R(46, "Visible", 8), P(47, "Tag", 2048),
    /*  96 */ P(48, "MDIChild", 8), P(49, "KeyPreview", 8), P(50, "ClipControls", 8),
    /* 102 */ P(51, "HelpContextID", 4), P(52, "ActiveControl", 0), P(53, "Pos", 512), U, U, U,
    /* 114 */ P(57, "Count", 1), P(58, "Controls", 0), R(59, "MouseIcon", 4096),
    /* 120 */ P(60, "AutoShowChildren", 0), P(61, "LockControls", 8), P(62, "NegotiateMenus", 8),
    /* 126 */ P(63, "ClipBehavior", 1), P(64, "Font", 64), R(65, "Appearance", 1),
    /* 132 */ P(66, "WhatThisButton", 8), P(67, "WhatThisHelp", 8), P(68, "ContainerHwnd", 8),
    /* 138 */ P(69, "RightToLeft", 8), R(70, "HasDC", 1), P(71, "OLEDropMode", 1),
    /* 144 */ P(72, "Palette", 128), P(73, "PaletteMode", 1), P(74, "HitBehavior", 8), U, U,
    /* 154 */ P(77, "Ambient", 8), P(78, "PropertyPages", 18), P(79, "Extender", 0),
    /* 160 */ P(80, "ContainedControls", 0), P(81, "ParentControls", 0), U, U, U, U, U,
    /* 174 */ P(87, "BackStyle", 1), P(88, "EventsFrozen", 0), P(89, "BorderStyle", 1), U,
    /* 182 */ P(91, "AccessKeys", 16), P(92, "EditAtDesignTime", 8), P(93, "HyperLink", 0),
    /* 188 */ M(94, "Refresh", 8), M(95, "Move"), M(96, "SetFocus"), M(97, "DataMemberChanged"),
    /* 192 */ M(98, "PopupMenu"), M(99, "Circle"), M(100, "Cls"), M(101, "Line"),
    /* 196 */ M(102, "PaintPicture"), M(103, "Point"), M(104, "PSet"), M(105, "Scale"),
    /* 200 */ M(106, "ScaleX"), M(107, "ScaleY"), M(108, "TextWidth"), M(109, "TextHeight"),
    /* 204 */ M(110, "ValidateControls"), M(111, "OLEDrag"), M(112, "PropertyChanged"),
    /* 207 */ M(113, "CanPropertyChange"), M(114, "Size"), M(115, "AsyncRead"),
    /* 210 */ M(116, "CancelAsyncRead"),
};
// UserControl has twelve U entries, at rows 90-91, 108-113, 150-153, 164-173 and 180-181. Without
// them, its 23 methods would not start at row 188.
constexpr auto kUserControlMembers = Expand<kUserControlEntries>();
// 94 two-row entries (codes 0 to 93, the twelve U among them) give 188 rows, and 23 methods fill
// rows 188-210: 211 rows.
static_assert(kUserControlMembers.size() == 211);

// PropertyPage (class 41, 171 rows)
constexpr Entry kPropertyPageEntries[] = {
    /*   0 */ P(0, "Name", 16), P(1, "Caption", 16), R(2, "hWnd", 4), P(3, "BackColor", 32),
    /*   8 */ P(4, "ForeColor", 32), P(5, "Left", 4), P(6, "Top", 4), P(7, "Width", 4),
    /*  16 */ P(8, "Height", 4), P(9, "Enabled", 8), P(10, "WindowState", 1),
    /*  22 */ P(11, "MousePointer", 1), P(12, "FontName", 16), P(13, "FontSize", 2),
    /*  28 */ P(14, "FontBold", 8), P(15, "FontItalic", 8), P(16, "FontStrikethru", 8),
    /*  34 */ P(17, "FontUnderline", 8), P(18, "hDC", 4), P(19, "CurrentX", 0),
    /*  40 */ P(20, "CurrentY", 0), P(21, "ScaleLeft", 4), P(22, "ScaleTop", 4),
    /*  46 */ P(23, "ScaleWidth", 4), P(24, "ScaleHeight", 4), P(25, "ScaleMode", 1024),
    /*  52 */ P(26, "FontTransparent", 8), P(27, "DrawStyle", 1), P(28, "DrawWidth", 2),
    /*  58 */ P(29, "FillStyle", 1), P(30, "FillColor", 32), P(31, "DragMode", 1),
    /*  64 */ P(32, "AutoRedraw", 8), P(33, "Picture", 128), P(34, "BorderStyle", 1),
    /*  70 */ P(35, "Icon", 4096), P(36, "LinkTopic", 16), P(37, "LinkMode", 1),
    /*  76 */ P(38, "MaxButton", 8), P(39, "MinButton", 8), P(40, "ControlBox", 8),
    /*  82 */ P(41, "Image", 128), P(42, "HasDC", 8), P(43, "MaskColor", 32),
    /*  88 */ P(44, "MaskPicture", 128), U, R(46, "Visible", 8), P(47, "Tag", 2048),
    /*  96 */ P(48, "MDIChild", 8), P(49, "KeyPreview", 8), P(50, "ClipControls", 8),
    /* 102 */ P(51, "HelpContextID", 4), P(52, "ActiveControl", 0), P(53, "Pos", 512), U, U, U,
    /* 114 */ P(57, "Count", 1), P(58, "Controls", 0), R(59, "MouseIcon", 4096),
    /* 120 */ P(60, "AutoShowChildren", 0), P(61, "LockControls", 8), P(62, "NegotiateMenus", 8),
    /* 126 */ P(63, "ClipBehavior", 1), P(64, "Font", 64), R(65, "Appearance", 1),
    /* 132 */ P(66, "WhatThisButton", 8), P(67, "WhatThisHelp", 8), P(68, "ShowInTaskBar", 8),
    /* 138 */ P(69, "RightToLeft", 8), R(70, "HasDC", 1), P(71, "OLEDropMode", 1),
    /* 144 */ P(72, "Palette", 128), P(73, "PaletteMode", 1), P(74, "Moveable", 8),
    /* 150 */ P(75, "SelectedControls", 0), P(76, "Changed", 0), M(77, "Refresh", 8), M(78, "Move"),
    /* 156 */ M(79, "SetFocus"), M(80, "PopupMenu"), M(81, "Circle"), M(82, "Cls"), M(83, "Line"),
    /* 161 */ M(84, "PaintPicture"), M(85, "Point"), M(86, "PSet"), M(87, "Scale"), M(88, "ScaleX"),
    /* 166 */ M(89, "ScaleY"), M(90, "TextWidth"), M(91, "TextHeight"), M(92, "ValidateControls"),
    /* 170 */ M(93, "OLEDrag"),
};
// PropertyPage ends its properties with SelectedControls and Changed (rows 150-153); its 17
// methods, Refresh to OLEDrag, fill rows 154-170.
constexpr auto kPropertyPageMembers = Expand<kPropertyPageEntries>();
// 77 two-row entries give 154 rows and 17 methods give 17 more: 171 rows, the same count as Form.
static_assert(kPropertyPageMembers.size() == 171);

// ---- Event-name lists ----
//
// Entry i names event slot i of the class; for Global, member i of the global object.

// PictureBox (26)
constexpr std::string_view kPictureBoxEvents[] = {
    "Change", "Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress",
    "KeyUp", "LinkClose", "LinkError", "LinkOpen", "LostFocus", "MouseDown", "MouseMove", "MouseUp",
    "Paint", "LinkNotify", "Resize", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback",
    "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Validate",
};
// Checks the list's length against the heading's count, so adding a name without removing one
// fails the build. It cannot catch two names swapped, which would move handlers between slots.
// PictureBox's Paint is slot 16 and Validate is slot 25.
static_assert(std::size(kPictureBoxEvents) == 26);

// Label (18). LinkNotify follows MouseUp, as the runtime's event table has it: compiled
// programs hand a Label's MouseDown handler to slot 8 and its MouseMove handler to slot 9
// (handlers of four arguments in corpus samples; a LinkOpen handler takes one).
constexpr std::string_view kLabelEvents[] = {
    "Change", "Click", "DblClick", "DragDrop", "DragOver", "LinkClose", "LinkError", "LinkOpen",
    "MouseDown", "MouseMove", "MouseUp", "LinkNotify", "OLEDragOver", "OLEDragDrop",
    "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag",
};
// Label has no focus or key events and no Validate; its OLE events take slots 12 to 17, after
// LinkNotify at slot 11.
static_assert(std::size(kLabelEvents) == 18);

// TextBox (24). Click and DblClick follow MouseUp, as the runtime's event table has
// them: compiled programs hand a TextBox's Click handler to slot 15 and its OLEDragDrop
// handler to slot 18 (checked on every corpus sample with sources).
constexpr std::string_view kTextBoxEvents[] = {
    "Change", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LinkClose",
    "LinkError", "LinkOpen", "LostFocus", "LinkNotify", "MouseDown", "MouseMove", "MouseUp",
    "Click", "DblClick", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag",
    "OLESetData", "OLECompleteDrag", "Validate",
};
// TextBox's Validate is its last slot, 23; LinkNotify sits at slot 11, just before the mouse
// events at slots 12 to 14.
static_assert(std::size(kTextBoxEvents) == 24);

// Frame (13). A frame takes no keyboard focus and so has no key events: slots 2 to 4 are
// MouseDown, MouseMove and MouseUp (a compiled program's four-argument handler sits in slot 3).
constexpr std::string_view kFrameEvents[] = {
    "DragDrop", "DragOver", "MouseDown", "MouseMove", "MouseUp", "Click", "DblClick", "OLEDragOver",
    "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag",
};
// Frame and Image hold the same 13 names in different orders: Frame's Click is slot 5 and Image's
// is slot 0, so neither list can be copied from the other.
static_assert(std::size(kFrameEvents) == 13);

// CommandButton (17)
constexpr std::string_view kCommandButtonEvents[] = {
    "Click", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LostFocus",
    "MouseDown", "MouseMove", "MouseUp", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback",
    "OLEStartDrag", "OLESetData", "OLECompleteDrag",
};
// CommandButton begins with Click at slot 0 and has no Change or Validate slot; its last slot, 16,
// is OLECompleteDrag.
static_assert(std::size(kCommandButtonEvents) == 17);

// CheckBox (18)
constexpr std::string_view kCheckBoxEvents[] = {
    "Click", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LostFocus",
    "MouseDown", "MouseMove", "MouseUp", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback",
    "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Validate",
};
// CheckBox's list is CommandButton's 17 slots with Validate added as slot 17.
static_assert(std::size(kCheckBoxEvents) == 18);

// OptionButton (19)
constexpr std::string_view kOptionButtonEvents[] = {
    "Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp",
    "LostFocus", "MouseDown", "MouseMove", "MouseUp", "OLEDragOver", "OLEDragDrop",
    "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Validate",
};
// OptionButton's list is CheckBox's with DblClick inserted at slot 1, so every later name sits one
// slot higher: MouseDown is slot 9 here and slot 8 in CheckBox.
static_assert(std::size(kOptionButtonEvents) == 19);

// ComboBox (19)
constexpr std::string_view kComboBoxEvents[] = {
    "Change", "Click", "DblClick", "DragDrop", "DragOver", "DropDown", "GotFocus", "KeyDown",
    "KeyPress", "KeyUp", "LostFocus", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback",
    "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Scroll", "Validate",
};
// ComboBox has no mouse events; DropDown is slot 5, Scroll slot 17 and Validate slot 18.
static_assert(std::size(kComboBoxEvents) == 19);

// ListBox (21)
constexpr std::string_view kListBoxEvents[] = {
    "Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp",
    "LostFocus", "MouseDown", "MouseMove", "MouseUp", "OLEDragOver", "OLEDragDrop",
    "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Scroll", "ItemCheck",
    "Validate",
};
// ListBox ends with Scroll, ItemCheck and Validate at slots 18 to 20.
static_assert(std::size(kListBoxEvents) == 21);

// HScrollBar (10)
constexpr std::string_view kHScrollBarEvents[] = {
    "Change", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LostFocus",
    "Scroll", "Validate",
};
// Ten slots from Change to Validate, with Scroll at slot 8; the scroll bars have no click or mouse
// events.
static_assert(std::size(kHScrollBarEvents) == 10);

// VScrollBar (10)
constexpr std::string_view kVScrollBarEvents[] = {
    "Change", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LostFocus",
    "Scroll", "Validate",
};
// VScrollBar's names and slots match HScrollBar's one for one.
static_assert(std::size(kVScrollBarEvents) == 10);

// Timer (1)
constexpr std::string_view kTimerEvents[] = {
    "Timer",
};
// A Timer has a single event slot, slot 0, named Timer.
static_assert(std::size(kTimerEvents) == 1);

// Form (31)
constexpr std::string_view kFormEvents[] = {
    "DragDrop", "DragOver", "LinkClose", "LinkError", "LinkExecute", "LinkOpen", "Load", "Resize",
    "Unload", "QueryUnload", "Activate", "Deactivate", "Click", "DblClick", "GotFocus", "KeyDown",
    "KeyPress", "KeyUp", "LostFocus", "MouseDown", "MouseMove", "MouseUp", "Paint", "Initialize",
    "Terminate", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag",
};
// Form's Load is slot 6 and Initialize is slot 23; UserControl and PropertyPage repeat these 31
// names in the same slots before their own.
static_assert(std::size(kFormEvents) == 31);

// DriveListBox (16)
constexpr std::string_view kDriveListBoxEvents[] = {
    "Change", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp", "LostFocus",
    "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag", "Scroll", "Validate",
};
// DriveListBox has no Click or mouse events; Scroll and Validate close the list at slots 14 and
// 15.
static_assert(std::size(kDriveListBoxEvents) == 16);

// DirListBox (20)
constexpr std::string_view kDirListBoxEvents[] = {
    "Change", "Click", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp",
    "LostFocus", "MouseDown", "MouseMove", "MouseUp", "OLEDragOver", "OLEDragDrop",
    "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Scroll", "Validate",
};
// DirListBox has both Change (slot 0) and Click (slot 1); Scroll and Validate are slots 18 and 19.
static_assert(std::size(kDirListBoxEvents) == 20);

// FileListBox (22)
constexpr std::string_view kFileListBoxEvents[] = {
    "Click", "DblClick", "DragDrop", "DragOver", "GotFocus", "KeyDown", "KeyPress", "KeyUp",
    "LostFocus", "MouseDown", "MouseMove", "MouseUp", "PathChange", "PatternChange", "OLEDragOver",
    "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag", "Scroll",
    "Validate",
};
// FileListBox's PathChange and PatternChange are slots 12 and 13, between the mouse events and the
// OLE events.
static_assert(std::size(kFileListBoxEvents) == 22);

// Menu (1)
constexpr std::string_view kMenuEvents[] = {
    "Click",
};
// A menu has a single event slot, Click at slot 0.
static_assert(std::size(kMenuEvents) == 1);

// MDIForm (31)
constexpr std::string_view kMDIFormEvents[] = {
    "DragDrop", "DragOver", "LinkClose", "LinkError", "LinkExecute", "LinkOpen", "Load", "Resize",
    "Unload", "QueryUnload", "Activate", "Deactivate", "Click", "DblClick", "GotFocus", "KeyDown",
    "KeyPress", "KeyUp", "LostFocus", "MouseDown", "MouseMove", "MouseUp", "Paint", "Initialize",
    "Terminate", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag",
};
// MDIForm's 31 names and slots are the same as Form's.
static_assert(std::size(kMDIFormEvents) == 31);

// Image (13)
constexpr std::string_view kImageEvents[] = {
    "Click", "DblClick", "DragDrop", "DragOver", "MouseDown", "MouseMove", "MouseUp", "OLEDragOver",
    "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData", "OLECompleteDrag",
};
// Image begins with Click and DblClick at slots 0 and 1; its OLE events take slots 7 to 12.
static_assert(std::size(kImageEvents) == 13);

// Data (15)
constexpr std::string_view kDataEvents[] = {
    "Error", "Reposition", "Validate", "DragDrop", "DragOver", "MouseDown", "MouseMove", "MouseUp",
    "Resize", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag",
};
// Data's own events come first: Error at slot 0, Reposition at slot 1 and Validate at slot 2.
static_assert(std::size(kDataEvents) == 15);

// UserControl (44)
constexpr std::string_view kUserControlEvents[] = {
    "DragDrop", "DragOver", "LinkClose", "LinkError", "LinkExecute", "LinkOpen", "Load", "Resize",
    "Unload", "QueryUnload", "Activate", "Deactivate", "Click", "DblClick", "GotFocus", "KeyDown",
    "KeyPress", "KeyUp", "LostFocus", "MouseDown", "MouseMove", "MouseUp", "Paint", "Initialize",
    "Terminate", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag", "WriteProperties", "ReadProperties", "InitProperties", "AsyncReadComplete",
    "EnterFocus", "ExitFocus", "Show", "Hide", "AmbientChanged", "AccessKeyPress",
    "AsyncReadProgress", "GetDataMember", "HitTest",
};
// UserControl keeps Form's 31 slots and adds 13 more, from slot 31 (WriteProperties) to slot 43
// (HitTest).
static_assert(std::size(kUserControlEvents) == 44);

// PropertyPage (34)
constexpr std::string_view kPropertyPageEvents[] = {
    "DragDrop", "DragOver", "LinkClose", "LinkError", "LinkExecute", "LinkOpen", "Load", "Resize",
    "Unload", "QueryUnload", "Activate", "Deactivate", "Click", "DblClick", "GotFocus", "KeyDown",
    "KeyPress", "KeyUp", "LostFocus", "MouseDown", "MouseMove", "MouseUp", "Paint", "Initialize",
    "Terminate", "OLEDragOver", "OLEDragDrop", "OLEGiveFeedback", "OLEStartDrag", "OLESetData",
    "OLECompleteDrag", "ApplyChanges", "SelectionChanged", "EditProperty",
};
// PropertyPage keeps Form's 31 slots and adds ApplyChanges, SelectionChanged and EditProperty as
// slots 31 to 33.
static_assert(std::size(kPropertyPageEvents) == 34);

// Global (17)
constexpr std::string_view kGlobalEvents[] = {
    "Load", "UnLoad", "App", "Screen", "Clipboard", "Printer", "Printer", "Forms", "Printers",
    "LoadResStringOld", "LoadResPicture", "LoadResData", "LoadPictureOld", "SavePicture",
    "LoadPicture", "LoadResString", "Licenses",
};
// Global's entries name members of the global object rather than events: App is member 2, Screen
// member 3 and Clipboard member 4, and Printer names both member 5 and member 6.
static_assert(std::size(kGlobalEvents) == 17);

// ---- Enumerated value texts ----
//
// The distinct lists, named by property name and length as the reference names them
// (Style/2a is kStyle2a).

constexpr std::string_view kAlign5[] = {
    "0 - None", "1 - Align Top", "2 - Align Bottom", "3 - Align Left", "4 - Align Right",
};
// Each text starts with its number and " - ". kAppearance2 serves 17 of the per-class lists: every
// class with enumerated lists except the two scroll bars, Menu, Shape and Line.
constexpr std::string_view kAppearance2[] = {
    "0 - Flat", "1 - 3D",
};
// The two-entry BorderStyle list, used by PictureBox, Label, TextBox, Frame and Image; Form's
// six-entry list and Shape's and Line's seven-entry list are separate arrays.
constexpr std::string_view kBorderStyle2[] = {
    "0 - None", "1 - Fixed Single",
};
// Numbered from 1, not 0: the entry at position i carries number i + 1, so position 0 holds "1 -
// Blackness" and position 15 holds "16 - Whiteness". Used by PictureBox, Form, Shape, Line,
// UserControl and PropertyPage.
constexpr std::string_view kDrawMode16[] = {
    "1 - Blackness", "2 - Not Merge Pen", "3 - Mask Not Pen", "4 - Not Copy Pen",
    "5 - Mask Pen Not", "6 - Invert", "7 - Xor Pen", "8 - Not Mask Pen", "9 - Mask Pen",
    "10 - Not Xor Pen", "11 - Nop", "12 - Merge Not Pen", "13 - Copy Pen", "14 - Merge Pen Not",
    "15 - Merge Pen", "16 - Whiteness",
};
// Seven styles numbered 0 to 6, shared by PictureBox, Form, UserControl and PropertyPage.
constexpr std::string_view kDrawStyle7[] = {
    "0 - Solid", "1 - Dash", "2 - Dot", "3 - Dash-Dot", "4 - Dash-Dot-Dot", "5 - Transparent",
    "6 - Inside Solid",
};
// Eight fill styles numbered 0 to 7, shared by PictureBox, Form, Shape, UserControl and
// PropertyPage.
constexpr std::string_view kFillStyle8[] = {
    "0 - Solid", "1 - Transparent", "2 - Horizontal Line", "3 - Vertical Line",
    "4 - Upward Diagonal", "5 - Downward Diagonal", "6 - Cross", "7 - Diagonal Cross",
};
// Eleven entries numbered 0 to 10, used by PictureBox, TextBox, ComboBox, ListBox, DirListBox and
// FileListBox.
constexpr std::string_view kIMEMode11[] = {
    "0 - No Operation", "1 - ON", "2 - OFF", "3 - DISABLE", "4 - DBCS HIRAGANA",
    "5 - DBCS KATAKANA", "6 - SBCS KATAKANA", "7 - DBCS ALPHABET", "8 - SBCS ALPHABET",
    "9 - DBCS HANGUL", "10 - SBCS HANGUL",
};
// Two link modes, listed by PictureBox, Label, TextBox, Form and MDIForm.
constexpr std::string_view kLinkMode2[] = {
    "0 - None", "1 - Source",
};
// Position and number part ways at the end: the 17th entry, at position 16, carries 99, so a
// number cannot be used as a position here. Every per-class list except Menu's, Shape's and Line's
// holds this list.
constexpr std::string_view kMousePointer17[] = {
    "0 - Dafault", "1 - Arrow", "2 - Cross", "3 - I-Beam", "4 - Icon", "5 - Size", "6 - Size NE SW",
    "7 - Size N S", "8 - Size NW SE", "9 - Size W E", "10 - Up Arrow", "11 - Hourglass",
    "12 - No Drop", "13 - Arrow and Hourglass", "14 - Arrow and Question", "15 - Size All",
    "99 - Custom",
};
// The same two texts as kDragMode2, kept as a separate array because lists are named by property.
// Used by PictureBox, TextBox, ComboBox, ListBox, DirListBox, FileListBox and Image.
constexpr std::string_view kOLEDragMode2[] = {
    "0 - Manual", "1 - Automatic",
};
// The three-entry OLEDropMode list, which includes Automatic; only PictureBox, TextBox and Image
// use it, and the other classes use kOLEDropMode2.
constexpr std::string_view kOLEDropMode3[] = {
    "0 - None", "1 - Manual", "2 - Automatic",
};
// Eight scale modes numbered 0 to 7, shared by PictureBox, Form, UserControl and PropertyPage.
constexpr std::string_view kScaleMode8[] = {
    "0 - User", "1 - Twip", "2 - Point", "3 - Pixel", "4 - Character", "5 - Inch", "6 - Millimeter",
    "7 - CentiMeter",
};
// Three justifications, used by Label, TextBox, CheckBox and OptionButton.
constexpr std::string_view kAlignment3[] = {
    "0 - Left Justify", "1 - Right Justify", "2 - Center",
};
// Transparent is 0 and Opaque is 1; used by Label, Shape and UserControl.
constexpr std::string_view kBackStyle2[] = {
    "0 - Transparent", "1 - Opaque",
};
// Manual and Automatic; fourteen of the per-class lists carry it.
constexpr std::string_view kDragMode2[] = {
    "0 - Manual", "1 - Automatic",
};
// The two-entry OLEDropMode list, without Automatic; fourteen per-class lists use it, Form,
// MDIForm, UserControl and PropertyPage among them.
constexpr std::string_view kOLEDropMode2[] = {
    "0 - None", "1 - Manual",
};
// Four scroll bar settings, used only by TextBox.
constexpr std::string_view kScrollBars4[] = {
    "0 - None", "1 - Horizontal", "2 - Vertical", "3 - Both",
};
// Style list "a", Standard or Graphical, for CommandButton, CheckBox and OptionButton. The suffix
// letter tells it apart from kStyle2b, which has the same length.
constexpr std::string_view kStyle2a[] = {
    "0 - Standard", "1 - Graphical",
};
// Three check states, used only by CheckBox's Value property.
constexpr std::string_view kValue3[] = {
    "0 - Unchecked", "1 - Checked", "2 - Grayed",
};
// ComboBox's three styles; kComboBoxEnums is its only user.
constexpr std::string_view kStyle3[] = {
    "0 - Dropdown Combo", "1 - Simple Combo", "2 - Dropdown List",
};
// Three selection modes, shared by ListBox and FileListBox.
constexpr std::string_view kMultiSelect3[] = {
    "0 - None", "1 - Simple", "2 - Extended",
};
// Style list "b", Standard or CheckBox, used by ListBox.
constexpr std::string_view kStyle2b[] = {
    "0 - Standard", "1 - CheckBox",
};
// Six border styles, used by Form only; MDIForm's list has no BorderStyle entry.
constexpr std::string_view kBorderStyle6[] = {
    "0 - None", "1 - Fixed Single", "2 - Sizable", "3 - Fixed Dialog", "4 - Fixed ToolWindow",
    "5 - Sizeable ToolWindow",
};
// Three palette modes, used by Form, UserControl and PropertyPage.
constexpr std::string_view kPaletteMode3[] = {
    "0 - Halftone", "1 - UserZOrder", "2 - Custom",
};
// One of the lists with non-ASCII texts, kept as UTF-8; Form and MDIForm use it for
// StartUpPosition.
constexpr std::string_view kStartUpPosition4[] = {
    "0 - 手动", "1 - 所有者中心", "2 - 屏幕中心", "3 - 窗口缺省",
};
// Three window states numbered 0 to 2, shared by Form and MDIForm.
constexpr std::string_view kWindowState3[] = {
    "0 - Normal", "1 - Minimized", "2 - Maxmized",
};
// A menu's place in the menu bar of an object that shows it beside its container's.
constexpr std::string_view kNegotiatePosition4[] = {
    "0 - None", "1 - Left", "2 - Middle", "3 - Right",
};
// The seven-entry BorderStyle list, numbered 0 to 6 and used by Shape and Line; it begins with
// Transparent, where kBorderStyle2 begins with None.
constexpr std::string_view kBorderStyle7[] = {
    "0 - Transparent", "1 - Solid", "2 - Dash", "3 - Dot", "4 - Dash-Dot", "5 - Dash-Dot-Dot",
    "6 - Inside Solid",
};
// Six shapes numbered 0 to 5; only Shape's list names it.
constexpr std::string_view kShape6[] = {
    "0 - Rectangle", "1 - Square", "2 - Oval", "3 - Circle", "4 - Rounded Rectangle",
    "5 - Rounded Square",
};
// A non-ASCII list of two entries, used for UserControl's ClipBehavior.
constexpr std::string_view kClipBehavior2[] = {
    "0 - 无", "1 - 使用区域",
};
// Three entries with vb-prefixed labels; only UserControl's list names it.
constexpr std::string_view kDateBindingBehavior3[] = {
    "0 - vbNone", "1 - vbSimpleBound", "2 - vbComplexBound",
};
// Two entries with vb-prefixed labels, used for UserControl's DateSourceBehavior.
constexpr std::string_view kDateSourceBehavior2[] = {
    "0 - vbNone", "1 - vbDateSource",
};
// A non-ASCII list of three entries, used for UserControl's HitBehavior; its first two texts are
// those of kClipBehavior2.
constexpr std::string_view kHitBehavior3[] = {
    "0 - 无", "1 - 使用区域", "2 - 使用画图",
};
// Three sizes numbered 0 to 2; only PropertyPage's list names it.
constexpr std::string_view kStandardSize3[] = {
    "0 - Custom", "1 - Small", "2 - Large",
};

// The per-class lists.

// PictureBox (12)
constexpr EnumListInfo kPictureBoxEnums[] = {
    {"Align", kAlign5}, {"Appearance", kAppearance2}, {"BorderStyle", kBorderStyle2},
    {"DrawMode", kDrawMode16}, {"DrawStyle", kDrawStyle7}, {"FillStyle", kFillStyle8},
    {"IMEMode", kIMEMode11}, {"LinkMode", kLinkMode2}, {"MousePointer", kMousePointer17},
    {"OLEDragMode", kOLEDragMode2}, {"OLEDropMode", kOLEDropMode3}, {"ScaleMode", kScaleMode8},
};
// Label (8)
constexpr EnumListInfo kLabelEnums[] = {
    {"Alignment", kAlignment3}, {"Appearance", kAppearance2}, {"BackStyle", kBackStyle2},
    {"BorderStyle", kBorderStyle2}, {"DragMode", kDragMode2}, {"LinkMode", kLinkMode2},
    {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2},
};
// TextBox (10)
constexpr EnumListInfo kTextBoxEnums[] = {
    {"Alignment", kAlignment3}, {"Appearance", kAppearance2}, {"BorderStyle", kBorderStyle2},
    {"DragMode", kDragMode2}, {"IMEMode", kIMEMode11}, {"LinkMode", kLinkMode2},
    {"MousePointer", kMousePointer17}, {"OLEDragMode", kOLEDragMode2},
    {"OLEDropMode", kOLEDropMode3}, {"ScrollBars", kScrollBars4},
};
// Frame (5)
constexpr EnumListInfo kFrameEnums[] = {
    {"Appearance", kAppearance2}, {"BorderStyle", kBorderStyle2}, {"DragMode", kDragMode2},
    {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2},
};
// CommandButton (5)
constexpr EnumListInfo kCommandButtonEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
    {"OLEDropMode", kOLEDropMode2}, {"Style", kStyle2a},
};
// CheckBox (7)
constexpr EnumListInfo kCheckBoxEnums[] = {
    {"Alignment", kAlignment3}, {"Appearance", kAppearance2}, {"DragMode", kDragMode2},
    {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2}, {"Style", kStyle2a},
    {"Value", kValue3},
};
// OptionButton (6)
constexpr EnumListInfo kOptionButtonEnums[] = {
    {"Alignment", kAlignment3}, {"Appearance", kAppearance2}, {"DragMode", kDragMode2},
    {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2}, {"Style", kStyle2a},
};
// ComboBox (7)
constexpr EnumListInfo kComboBoxEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"IMEMode", kIMEMode11},
    {"MousePointer", kMousePointer17}, {"OLEDragMode", kOLEDragMode2},
    {"OLEDropMode", kOLEDropMode2}, {"Style", kStyle3},
};
// ListBox (8)
constexpr EnumListInfo kListBoxEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"IMEMode", kIMEMode11},
    {"MousePointer", kMousePointer17}, {"MultiSelect", kMultiSelect3},
    {"OLEDragMode", kOLEDragMode2}, {"OLEDropMode", kOLEDropMode2}, {"Style", kStyle2b},
};
// HScrollBar (2)
constexpr EnumListInfo kHScrollBarEnums[] = {
    {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
};
// VScrollBar (2)
constexpr EnumListInfo kVScrollBarEnums[] = {
    {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
};
// Form (12)
constexpr EnumListInfo kFormEnums[] = {
    {"Appearance", kAppearance2}, {"BorderStyle", kBorderStyle6}, {"DrawMode", kDrawMode16},
    {"DrawStyle", kDrawStyle7}, {"FillStyle", kFillStyle8}, {"LinkMode", kLinkMode2},
    {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2},
    {"PaletteMode", kPaletteMode3}, {"ScaleMode", kScaleMode8},
    {"StartUpPosition", kStartUpPosition4}, {"WindowState", kWindowState3},
};
// DriveListBox (4)
constexpr EnumListInfo kDriveListBoxEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
    {"OLEDropMode", kOLEDropMode2},
};
// DirListBox (6)
constexpr EnumListInfo kDirListBoxEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
    {"IMEMode", kIMEMode11}, {"OLEDragMode", kOLEDragMode2}, {"OLEDropMode", kOLEDropMode2},
};
// FileListBox (7)
constexpr EnumListInfo kFileListBoxEnums[] = {
    {"Appearance", kAppearance2}, {"DragMode", kDragMode2}, {"MousePointer", kMousePointer17},
    {"IMEMode", kIMEMode11}, {"OLEDragMode", kOLEDragMode2}, {"OLEDropMode", kOLEDropMode2},
    {"MultiSelect", kMultiSelect3},
};
// Menu (1): the member keeps the runtime's spelling.
constexpr EnumListInfo kMenuEnums[] = {
    {"NegotiatePositon", kNegotiatePosition4},
};
// MDIForm (6)
constexpr EnumListInfo kMDIFormEnums[] = {
    {"Appearance", kAppearance2}, {"LinkMode", kLinkMode2}, {"MousePointer", kMousePointer17},
    {"OLEDropMode", kOLEDropMode2}, {"StartUpPosition", kStartUpPosition4},
    {"WindowState", kWindowState3},
};
// Shape (5)
constexpr EnumListInfo kShapeEnums[] = {
    {"BackStyle", kBackStyle2}, {"BorderStyle", kBorderStyle7}, {"DrawMode", kDrawMode16},
    {"FillStyle", kFillStyle8}, {"Shape", kShape6},
};
// Line (2)
constexpr EnumListInfo kLineEnums[] = {
    {"BorderStyle", kBorderStyle7}, {"DrawMode", kDrawMode16},
};
// Image (6)
constexpr EnumListInfo kImageEnums[] = {
    {"Appearance", kAppearance2}, {"BorderStyle", kBorderStyle2}, {"DragMode", kDragMode2},
    {"MousePointer", kMousePointer17}, {"OLEDragMode", kOLEDragMode2},
    {"OLEDropMode", kOLEDropMode3},
};
// UserControl (13)
constexpr EnumListInfo kUserControlEnums[] = {
    {"Appearance", kAppearance2}, {"BackStyle", kBackStyle2}, {"ClipBehavior", kClipBehavior2},
    {"DateBindingBehavior", kDateBindingBehavior3}, {"DateSourceBehavior", kDateSourceBehavior2},
    {"DrawMode", kDrawMode16}, {"DrawStyle", kDrawStyle7}, {"FillStyle", kFillStyle8},
    {"HitBehavior", kHitBehavior3}, {"MousePointer", kMousePointer17},
    {"OLEDropMode", kOLEDropMode2}, {"PaletteMode", kPaletteMode3}, {"ScaleMode", kScaleMode8},
};
// PropertyPage (9)
constexpr EnumListInfo kPropertyPageEnums[] = {
    {"Appearance", kAppearance2}, {"DrawMode", kDrawMode16}, {"DrawStyle", kDrawStyle7},
    {"FillStyle", kFillStyle8}, {"MousePointer", kMousePointer17}, {"OLEDropMode", kOLEDropMode2},
    {"PaletteMode", kPaletteMode3}, {"ScaleMode", kScaleMode8}, {"StandardSize", kStandardSize3},
};

}  // namespace

// ---- The catalog rows ----
//
// {name, classIndex, guidText, eventNames, members}; rows without a class are empty.

constexpr std::array<ControlTypeInfo, kControlClassCount> kControlTypes{{
    {"PictureBox", 0, "33AD4ED2-6699-11CF-B70C-00AA0060D393",
     kPictureBoxEvents, kPictureBoxMembers},
    {"Label", 1, "33AD4EDA-6699-11CF-B70C-00AA0060D393", kLabelEvents, kLabelMembers},
    {"TextBox", 2, "33AD4EE2-6699-11CF-B70C-00AA0060D393", kTextBoxEvents, kTextBoxMembers},
    {"Frame", 3, "33AD4EEA-6699-11CF-B70C-00AA0060D393", kFrameEvents, kFrameMembers},
    {"CommandButton", 4, "33AD4EF2-6699-11CF-B70C-00AA0060D393",
     kCommandButtonEvents, kCommandButtonMembers},
    {"CheckBox", 5, "33AD4EFA-6699-11CF-B70C-00AA0060D393", kCheckBoxEvents, kCheckBoxMembers},
    {"OptionButton", 6, "33AD4F02-6699-11CF-B70C-00AA0060D393",
     kOptionButtonEvents, kOptionButtonMembers},
    {"ComboBox", 7, "33AD4F0A-6699-11CF-B70C-00AA0060D393", kComboBoxEvents, kComboBoxMembers},
    {"ListBox", 8, "33AD4F12-6699-11CF-B70C-00AA0060D393", kListBoxEvents, kListBoxMembers},
    {"HScrollBar", 9, "33AD4F1A-6699-11CF-B70C-00AA0060D393",
     kHScrollBarEvents, kHScrollBarMembers},
    {"VScrollBar", 10, "33AD4F22-6699-11CF-B70C-00AA0060D393",
     kVScrollBarEvents, kVScrollBarMembers},
    {"Timer", 11, "33AD4F2A-6699-11CF-B70C-00AA0060D393", kTimerEvents, kTimerMembers},
    {"Printer", 12, "", {}, {}},
    {"Form", 13, "33AD4F3A-6699-11CF-B70C-00AA0060D393", kFormEvents, kFormMembers},
    {"Screen", 14, "33AD4F42-6699-11CF-B70C-00AA0060D393", {}, kScreenMembers},
    {"Clipboard", 15, "33AD4F4A-6699-11CF-B70C-00AA0060D393", {}, kClipboardMembers},
    {"DriveListBox", 16, "33AD4F52-6699-11CF-B70C-00AA0060D393",
     kDriveListBoxEvents, kDriveListBoxMembers},
    {"DirListBox", 17, "33AD4F5A-6699-11CF-B70C-00AA0060D393",
     kDirListBoxEvents, kDirListBoxMembers},
    {"FileListBox", 18, "33AD4F62-6699-11CF-B70C-00AA0060D393",
     kFileListBoxEvents, kFileListBoxMembers},
    {"Menu", 19, "33AD4F6A-6699-11CF-B70C-00AA0060D393", kMenuEvents, kMenuMembers},
    {"MDIForm", 20, "33AD4F72-6699-11CF-B70C-00AA0060D393", kMDIFormEvents, kMDIFormMembers},
    {"App", 21, "33AD4F7A-6699-11CF-B70C-00AA0060D393", {}, kAppMembers},
    {"Shape", 22, "33AD4F82-6699-11CF-B70C-00AA0060D393", {}, kShapeMembers},
    {"Line", 23, "33AD4F8A-6699-11CF-B70C-00AA0060D393", {}, kLineMembers},
    {"Image", 24, "33AD4F92-6699-11CF-B70C-00AA0060D393", kImageEvents, kImageMembers},
    {"", 25, "", {}, {}},
    {"", 26, "", {}, {}},
    {"", 27, "", {}, {}},
    {"", 28, "", {}, {}},
    {"", 29, "", {}, {}},
    {"", 30, "", {}, {}},
    {"", 31, "", {}, {}},
    {"", 32, "", {}, {}},
    {"", 33, "", {}, {}},
    {"", 34, "", {}, {}},
    {"", 35, "", {}, {}},
    {"", 36, "", {}, {}},
    {"Data", 37, "33AD4FFA-6699-11CF-B70C-00AA0060D393", kDataEvents, kDataMembers},
    {"", 38, "", {}, {}},
    {"", 39, "", {}, {}},
    {"UserControl", 40, "33AD5012-6699-11CF-B70C-00AA0060D393",
     kUserControlEvents, kUserControlMembers},
    {"PropertyPage", 41, "33AD501A-6699-11CF-B70C-00AA0060D393",
     kPropertyPageEvents, kPropertyPageMembers},
    {"Global", 42, "FCFB3D22-A0FA-1068-A738-08002B3371B5", kGlobalEvents, {}},
}};

// An immediately invoked lambda checks at compile time that row i has classIndex i, so a class
// index can serve directly as a position in kControlTypes. Dropping a placeholder row such as 25
// or 38 would shift every later row and fail here.
static_assert([] {
    // Walks every row, the unnamed placeholders included, since each of them carries its index
    // too.
    for (size_t i = 0; i < kControlTypes.size(); ++i)
        if (kControlTypes[i].classIndex != i) return false;
    // Reached only when every row's index matched its position.
    return true;
}());

// ---- Enumerated lists by class ----
//
// {className, lists} for classes 0 to 41; classes without enumerated properties have none.

constexpr std::array<ClassEnumInfo, kClassEnumCount> kClassEnums{{
    {"PictureBox", kPictureBoxEnums},       // 0
    {"Label", kLabelEnums},                 // 1
    {"TextBox", kTextBoxEnums},             // 2
    {"Frame", kFrameEnums},                 // 3
    {"CommandButton", kCommandButtonEnums}, // 4
    {"CheckBox", kCheckBoxEnums},           // 5
    {"OptionButton", kOptionButtonEnums},   // 6
    {"ComboBox", kComboBoxEnums},           // 7
    {"ListBox", kListBoxEnums},             // 8
    {"HScrollBar", kHScrollBarEnums},       // 9
    {"VScrollBar", kVScrollBarEnums},       // 10
    {"Timer", {}},                          // 11
    {"Printer", {}},                        // 12
    {"Form", kFormEnums},                   // 13
    {"Screen", {}},                         // 14
    {"Clipboard", {}},                      // 15
    {"DriveListBox", kDriveListBoxEnums},   // 16
    {"DirListBox", kDirListBoxEnums},       // 17
    {"FileListBox", kFileListBoxEnums},     // 18
    {"Menu", kMenuEnums},                   // 19
    {"MDIForm", kMDIFormEnums},             // 20
    {"App", {}},                            // 21
    {"Shape", kShapeEnums},                 // 22
    {"Line", kLineEnums},                   // 23
    {"Image", kImageEnums},                 // 24
    {"", {}},                               // 25
    {"", {}},                               // 26
    {"", {}},                               // 27
    {"", {}},                               // 28
    {"", {}},                               // 29
    {"", {}},                               // 30
    {"", {}},                               // 31
    {"", {}},                               // 32
    {"", {}},                               // 33
    {"", {}},                               // 34
    {"", {}},                               // 35
    {"", {}},                               // 36
    {"Data", {}},                           // 37
    {"", {}},                               // 38
    {"", {}},                               // 39
    {"UserControl", kUserControlEnums},     // 40
    {"PropertyPage", kPropertyPageEnums},   // 41
}};

}  // namespace qm
