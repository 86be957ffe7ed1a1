// The control class catalog: a sweep of the tables against the counts of the
// reference tables, the lookups and their edge cases, and the value sizes by kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "forms/ControlCatalog.h"
#include "platform/Messages.h"

namespace qm {
namespace {

// ---- helpers ----

// "33AD4EF2-6699-11CF-B70C-00AA0060D393" as a ClassId.
ClassId ParseClassId(const std::string& text) {
    // Expects exactly the dashed 8-4-4-4-12 layout and reads fixed character positions without
    // checking them. Data4 joins the fourth group and the fifth group into 16 hex digits, read two
    // per byte. For example, "B70C" and "00AA0060D393" give the bytes B7 0C 00 AA 00 60 D3 93.
    ClassId id;
    id.Data1 = static_cast<uint32_t>(std::stoul(text.substr(0, 8), nullptr, 16));
    id.Data2 = static_cast<uint16_t>(std::stoul(text.substr(9, 4), nullptr, 16));
    id.Data3 = static_cast<uint16_t>(std::stoul(text.substr(14, 4), nullptr, 16));
    const std::string data4 = text.substr(19, 4) + text.substr(24, 12);
    for (size_t i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<uint8_t>(std::stoul(data4.substr(2 * i, 2), nullptr, 16));
    return id;
}

// Copies the views into strings, so a list can be compared with a braced vector<string> in one
// EXPECT_EQ.
std::vector<std::string> Texts(std::span<const std::string_view> texts) {
    return {texts.begin(), texts.end()};
}

// ---- the catalog rows ----

struct ClassRow {
    // The class index as GetControlType takes it. Classes 25-36, 38 and 39 have no entry in the
    // reference table here.
    uint32_t index;
    const char* name;
    // Empty for a row without a class identifier, as for Printer.
    const char* guid;
    size_t events;  // 0: none
    size_t rows;    // 0: no member table
};

// The reference table of the 43 rows (the empty ranges 25-36, 38-39 left out).
const ClassRow kReferenceRows[] = {
    {0, "PictureBox", "33AD4ED2-6699-11CF-B70C-00AA0060D393", 26, 160},
    {1, "Label", "33AD4EDA-6699-11CF-B70C-00AA0060D393", 18, 107},
    {2, "TextBox", "33AD4EE2-6699-11CF-B70C-00AA0060D393", 24, 130},
    {3, "Frame", "33AD4EEA-6699-11CF-B70C-00AA0060D393", 13, 79},
    {4, "CommandButton", "33AD4EF2-6699-11CF-B70C-00AA0060D393", 17, 96},
    {5, "CheckBox", "33AD4EFA-6699-11CF-B70C-00AA0060D393", 18, 106},
    {6, "OptionButton", "33AD4F02-6699-11CF-B70C-00AA0060D393", 19, 96},
    {7, "ComboBox", "33AD4F0A-6699-11CF-B70C-00AA0060D393", 19, 122},
    {8, "ListBox", "33AD4F12-6699-11CF-B70C-00AA0060D393", 21, 122},
    {9, "HScrollBar", "33AD4F1A-6699-11CF-B70C-00AA0060D393", 10, 63},
    {10, "VScrollBar", "33AD4F22-6699-11CF-B70C-00AA0060D393", 10, 63},
    {11, "Timer", "33AD4F2A-6699-11CF-B70C-00AA0060D393", 1, 16},
    {12, "Printer", "", 0, 0},
    {13, "Form", "33AD4F3A-6699-11CF-B70C-00AA0060D393", 31, 171},
    {14, "Screen", "33AD4F42-6699-11CF-B70C-00AA0060D393", 0, 22},
    {15, "Clipboard", "33AD4F4A-6699-11CF-B70C-00AA0060D393", 0, 14},
    {16, "DriveListBox", "33AD4F52-6699-11CF-B70C-00AA0060D393", 16, 85},
    {17, "DirListBox", "33AD4F5A-6699-11CF-B70C-00AA0060D393", 20, 89},
    {18, "FileListBox", "33AD4F62-6699-11CF-B70C-00AA0060D393", 22, 107},
    {19, "Menu", "33AD4F6A-6699-11CF-B70C-00AA0060D393", 1, 28},
    {20, "MDIForm", "33AD4F72-6699-11CF-B70C-00AA0060D393", 31, 163},
    {21, "App", "33AD4F7A-6699-11CF-B70C-00AA0060D393", 0, 66},
    {22, "Shape", "33AD4F82-6699-11CF-B70C-00AA0060D393", 0, 45},
    {23, "Line", "33AD4F8A-6699-11CF-B70C-00AA0060D393", 0, 35},
    {24, "Image", "33AD4F92-6699-11CF-B70C-00AA0060D393", 13, 67},
    {37, "Data", "33AD4FFA-6699-11CF-B70C-00AA0060D393", 15, 100},
    {40, "UserControl", "33AD5012-6699-11CF-B70C-00AA0060D393", 44, 211},
    {41, "PropertyPage", "33AD501A-6699-11CF-B70C-00AA0060D393", 34, 171},
    {42, "Global", "FCFB3D22-A0FA-1068-A738-08002B3371B5", 17, 0},
};

TEST(CatalogTable, RowsMatchTheReferenceTable) {
    // 43 rows less the twelve in 25-36 and the two in 38-39 leave the 29 named rows checked at the
    // end.
    ASSERT_EQ(kControlTypes.size(), 43u);
    std::set<uint32_t> named;
    for (const ClassRow& want : kReferenceRows) {
        SCOPED_TRACE(want.name);
        const ControlTypeInfo* row = GetControlType(want.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->name, want.name);
        EXPECT_EQ(row->guidText, want.guid);
        EXPECT_EQ(row->eventNames.size(), want.events);
        EXPECT_EQ(row->members.size(), want.rows);
        named.insert(want.index);
    }
    for (uint32_t i = 0; i < kControlTypes.size(); ++i) {
        // Each row stores its own position as its class index, so class index and table position
        // are the same number.
        EXPECT_EQ(kControlTypes[i].classIndex, i);
        if (named.count(i)) continue;
        SCOPED_TRACE(i);
        EXPECT_TRUE(kControlTypes[i].name.empty());
        EXPECT_TRUE(kControlTypes[i].guidText.empty());
        EXPECT_TRUE(kControlTypes[i].eventNames.empty());
        EXPECT_TRUE(kControlTypes[i].members.empty());
    }
    EXPECT_EQ(named.size(), 29u);
}

// ParseClassId and FindControlClass read these texts by fixed positions. Every non-empty text must
// therefore be 36 characters, with dashes at 8, 13, 18 and 23 and upper-case hex digits everywhere
// else.
TEST(CatalogTable, GuidTextsAreUpperCase8_4_4_4_12) {
    for (const ControlTypeInfo& row : kControlTypes) {
        if (row.guidText.empty()) continue;
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.guidText.size(), 36u);
        for (size_t i = 0; i < row.guidText.size(); ++i) {
            const char c = row.guidText[i];
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
            EXPECT_TRUE(dash ? c == '-' : hex) << i;
        }
    }
}

TEST(CatalogTable, RowByClassIndexOutOfRange) {
    // 43 is the first index past the table. The external class index and UINT32_MAX are refused
    // the same way.
    EXPECT_EQ(GetControlType(43), nullptr);
    EXPECT_EQ(GetControlType(kClassExternal), nullptr);
    EXPECT_EQ(GetControlType(UINT32_MAX), nullptr);
    ASSERT_NE(GetControlType(42), nullptr);
    EXPECT_EQ(GetControlType(42)->name, "Global");
}

// ---- member tables ----

struct EntryCounts {
    uint32_t index;
    // A read row followed by a write row with the same code, name and kind.
    size_t properties;  // read/write pairs
    // Two read rows with the same code, name and kind.
    size_t readOnly;    // pairs of two read rows
    size_t methods;
    // A pair named "Unknown" with code -1 and no value kind.
    size_t unknown;     // filler pairs
};

// Entries of each member table as the reference lists them.
const EntryCounts kReferenceEntries[] = {
    {0, 67, 0, 22, 2},    // PictureBox
    {1, 46, 0, 13, 1},    // Label
    {2, 57, 0, 14, 1},    // TextBox
    {3, 33, 2, 9, 0},     // Frame
    {4, 43, 0, 10, 0},    // CommandButton
    {5, 46, 2, 10, 0},    // CheckBox
    {6, 41, 2, 10, 0},    // OptionButton
    {7, 53, 2, 10, 1},    // ComboBox
    {8, 53, 2, 10, 1},    // ListBox
    {9, 26, 1, 9, 0},     // HScrollBar
    {10, 26, 1, 9, 0},    // VScrollBar
    {11, 8, 0, 0, 0},     // Timer
    {13, 66, 5, 21, 4},   // Form
    {14, 11, 0, 0, 0},    // Screen
    {15, 7, 0, 0, 0},     // Clipboard
    {16, 38, 0, 9, 0},    // DriveListBox
    {17, 40, 0, 9, 0},    // DirListBox
    {18, 49, 0, 9, 0},    // FileListBox
    {19, 14, 0, 0, 0},    // Menu
    {20, 66, 5, 13, 4},   // MDIForm
    {21, 33, 0, 0, 0},    // App
    {22, 19, 0, 7, 0},    // Shape
    {23, 14, 0, 7, 0},    // Line
    {24, 27, 1, 9, 1},    // Image
    {37, 42, 3, 8, 1},    // Data
    {40, 77, 5, 23, 12},  // UserControl
    {41, 68, 5, 17, 4},   // PropertyPage
};

// Methods and filler rows carry vkNoValue. Every other row must have a kind that ValueSize can
// measure.
bool IsValueKindValue(uint32_t kind) { return kind == vkNoValue || IsStorableKind(kind); }

TEST(CatalogTable, MemberTablesAreReadWritePairsAndMethods) {
    size_t tables = 0;
    for (const EntryCounts& want : kReferenceEntries) {
        const ControlTypeInfo& row = kControlTypes[want.index];
        SCOPED_TRACE(std::string(row.name));
        EntryCounts seen{want.index, 0, 0, 0, 0};
        const auto& m = row.members;
        // A method takes one row and every other entry takes two, so j steps by 1 or by 2.
        for (size_t j = 0; j < m.size();) {
            EXPECT_TRUE(IsValueKindValue(m[j].kind)) << "row " << j;
            if (m[j].accessor == kAccessorMethod) {
                ++seen.methods;
                ++j;
                continue;
            }
            // A read row at the table's end would leave a pair with no second row. The assertion
            // stops before m[j + 1] is read past the end.
            ASSERT_LT(j + 1, m.size()) << "a pair cut short at row " << j;
            EXPECT_EQ(m[j].accessor, kAccessorRead) << "row " << j;
            EXPECT_EQ(m[j + 1].code, m[j].code) << "row " << j;
            EXPECT_EQ(m[j + 1].name, m[j].name) << "row " << j;
            EXPECT_EQ(m[j + 1].kind, m[j].kind) << "row " << j;
            // Filler is told apart by its name alone. It must then have code -1, no value kind,
            // and a write row second.
            if (m[j].name == "Unknown") {
                EXPECT_EQ(m[j].code, -1);
                EXPECT_EQ(m[j].kind, vkNoValue);
                EXPECT_EQ(m[j + 1].accessor, kAccessorWrite);
                ++seen.unknown;
            } else if (m[j + 1].accessor == kAccessorRead) {
                ++seen.readOnly;
            } else {
                EXPECT_EQ(m[j + 1].accessor, kAccessorWrite) << "row " << j + 1;
                ++seen.properties;
            }
            j += 2;
        }
        EXPECT_EQ(seen.properties, want.properties);
        EXPECT_EQ(seen.readOnly, want.readOnly);
        EXPECT_EQ(seen.methods, want.methods);
        EXPECT_EQ(seen.unknown, want.unknown);
        // The rows must all be accounted for. For PictureBox, 2 × (67 + 0 + 2) + 22 = 160, and for
        // CommandButton, 2 × 43 + 10 = 96, as in kReferenceRows.
        EXPECT_EQ(2 * (seen.properties + seen.readOnly + seen.unknown) + seen.methods, m.size());
        ++tables;
    }
    size_t withMembers = 0;
    for (const ControlTypeInfo& row : kControlTypes) withMembers += row.members.empty() ? 0 : 1;
    // Every class with a member table has an entry in kReferenceEntries, so no table goes
    // unchecked.
    EXPECT_EQ(tables, withMembers);
}

TEST(CatalogTable, MemberRowTotals) {
    size_t rows = 0;
    for (const ControlTypeInfo& row : kControlTypes) rows += row.members.size();
    // 2534 is the sum of the rows column of kReferenceRows: 160 + 107 + … + 171.
    EXPECT_EQ(rows, 2534u);
}

TEST(CatalogTable, NamesAsStored) {
    // Names are compared exactly as the tables hold them. FindEnumList matches member names byte
    // for byte, so these spellings decide which lists a member gets.
    EXPECT_EQ(FindMember(0, 32)->name, "DraWMode");
    EXPECT_EQ(FindMember(40, 31)->name, "DraWMode");
    EXPECT_EQ(FindMember(14, 0)->name, "UnKown");
    EXPECT_EQ(FindMember(21, 0)->name, "UnKown");
    EXPECT_EQ(FindMember(19, 13)->name, "NegotiatePositon");
    EXPECT_EQ(FindMember(19, 5)->name, "Enable_");
    EXPECT_EQ(FindMember(19, 6)->name, "IsSeperator_");
    EXPECT_EQ(FindMember(19, 7)->name, "SubMenu_");
    EXPECT_EQ(FindMember(19, 8)->name, "Shortcut_");
    EXPECT_EQ(FindMember(13, 66)->name, "WhatThisButton");
}

TEST(CatalogTable, MethodsWithAKind) {
    // "m 75 Refresh 8": a method row that carries a kind.
    const PropertyInfo* refresh = FindMember(13, 75);
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->name, "Refresh");
    EXPECT_EQ(refresh->accessor, kAccessorMethod);
    EXPECT_EQ(refresh->kind, vkBoolean);
    EXPECT_EQ(FindMember(13, 76)->kind, vkNoValue);
}

// ---- FindMember ----

TEST(FindMember, KnownRows) {
    // A pair's first row is its read row, so a lookup by code returns the read row.
    const PropertyInfo* left = FindMember(4, 4);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->name, "Left");
    // Kinds belong to rows, not to neighbouring codes: CommandButton's Left is a position, while
    // Top is a long.
    EXPECT_EQ(left->kind, vkPosition);
    EXPECT_EQ(left->accessor, kAccessorRead);
    const PropertyInfo* top = FindMember(4, 5);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->name, "Top");
    EXPECT_EQ(top->kind, vkLong);

    // The same code differs by class. The Form's code 31 is DrawMode with a byte kind, while
    // PictureBox keeps a differently spelt DraWMode at code 32.
    const PropertyInfo* drawMode = FindMember(13, 31);
    ASSERT_NE(drawMode, nullptr);
    EXPECT_EQ(drawMode->name, "DrawMode");
    EXPECT_EQ(drawMode->kind, vkByte);
    EXPECT_EQ(FindMember(0, 32)->name, "DraWMode");
}

TEST(FindMember, FirstRowOfARepeatedCode) {
    // HScrollBar lists "m 46 AddItem" and later "m 46 Refresh".
    EXPECT_EQ(FindMember(9, 46)->name, "AddItem");
    // HScrollBar has 26 properties and 1 read-only pair, which take 27 pairs, or slots 0-53. Its
    // first method, AddItem, therefore sits at slot 54 and wins over the later Refresh with the
    // same code.
    EXPECT_EQ(FindMember(9, 46), MemberBySlot(9, 54));
    // App uses code 7 six times.
    EXPECT_EQ(FindMember(21, 7)->name, "OleServerBusyTimeout");
    // Screen: "8 MouseIcon 4; 8 TwipsPerPixelY 4".
    EXPECT_EQ(FindMember(14, 8)->name, "MouseIcon");
}

TEST(FindMember, PropertiesAfterTheMethods) {
    // CommandButton's 42 pairs before its methods take slots 0-83, and its ten methods take slots
    // 84-93. CausesValidation is the pair after them, at slots 94 and 95, and a lookup by code
    // still reaches it.
    const PropertyInfo* causes = FindMember(4, 42);
    ASSERT_NE(causes, nullptr);
    EXPECT_EQ(causes->name, "CausesValidation");
    EXPECT_EQ(causes, MemberBySlot(4, 94));
    EXPECT_EQ(FindMember(0, 52)->name, "DataSource");
    EXPECT_EQ(FindMember(0, 52), MemberBySlot(0, 156));
}

TEST(FindMember, NotFound) {
    // A code is looked up only in its own class's table.
    EXPECT_EQ(FindMember(11, 200), nullptr);  // not in Timer's table, though other tables hold it
    EXPECT_EQ(FindMember(11, 6), nullptr);    // Timer skips code 6
    EXPECT_EQ(FindMember(0, -2), nullptr);
    // Printer, an empty row, Global, an index past the table and the external class all have no
    // member table, and each gives null.
    EXPECT_EQ(FindMember(12, 0), nullptr);  // Printer: no member table
    EXPECT_EQ(FindMember(25, 0), nullptr);  // an empty row
    EXPECT_EQ(FindMember(42, 0), nullptr);  // Global
    EXPECT_EQ(FindMember(43, 0), nullptr);
    EXPECT_EQ(FindMember(kClassExternal, 0), nullptr);
}

TEST(FindMember, MinusOneFindsTheFirstFiller) {
    const PropertyInfo* filler = FindMember(0, -1);
    ASSERT_NE(filler, nullptr);
    // Code -1 is the filler pairs' code, so it finds the first of them, at PictureBox's slot 104.
    // A class without filler gives null.
    EXPECT_EQ(filler, MemberBySlot(0, 104));
    EXPECT_EQ(filler->name, "Unknown");
    EXPECT_EQ(FindMember(4, -1), nullptr);  // CommandButton has no filler
}

// ---- member by slot ----

TEST(MemberBySlot, ReadAndWriteRows) {
    // Slots count rows from 0: CommandButton's slots 2 and 3 are the read row and write row of its
    // second pair, Caption.
    const PropertyInfo* read = MemberBySlot(4, 2);
    const PropertyInfo* write = MemberBySlot(4, 3);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(write, nullptr);
    EXPECT_EQ(read->name, "Caption");
    EXPECT_EQ(read->accessor, kAccessorRead);
    EXPECT_EQ(write->name, "Caption");
    EXPECT_EQ(write->accessor, kAccessorWrite);

    // Frame "29 Appearance 1 r": rows 58 and 59 are both read rows.
    EXPECT_EQ(MemberBySlot(3, 58)->name, "Appearance");
    EXPECT_EQ(MemberBySlot(3, 58)->accessor, kAccessorRead);
    EXPECT_EQ(MemberBySlot(3, 59)->accessor, kAccessorRead);
    // Frame's first method follows its 35 properties.
    EXPECT_EQ(MemberBySlot(3, 70)->name, "AddItem");
    EXPECT_EQ(MemberBySlot(3, 70)->accessor, kAccessorMethod);
    // Nine methods fill slots 70 to 78, the last of Frame's 79 rows.
    EXPECT_EQ(MemberBySlot(3, 78)->name, "ShowWhatsThis");
}

TEST(MemberBySlot, OutOfRange) {
    // CommandButton has 96 rows, so slots 0 to 95 are valid. Negative and extreme 64-bit slots are
    // refused without being used as positions.
    EXPECT_NE(MemberBySlot(4, 95), nullptr);
    EXPECT_EQ(MemberBySlot(4, 96), nullptr);
    EXPECT_EQ(MemberBySlot(4, -1), nullptr);
    EXPECT_EQ(MemberBySlot(4, INT64_MIN), nullptr);
    EXPECT_EQ(MemberBySlot(4, INT64_MAX), nullptr);
    EXPECT_EQ(MemberBySlot(12, 0), nullptr);
    EXPECT_EQ(MemberBySlot(42, 0), nullptr);
    EXPECT_EQ(MemberBySlot(43, 0), nullptr);
    EXPECT_EQ(MemberBySlot(UINT32_MAX, 0), nullptr);
}

// ---- event names ----

TEST(EventName, KnownSlots) {
    // Slots index the class's event list directly. The gaps between these names show how each list
    // is ordered.
    EXPECT_EQ(EventName(5, 3), "GotFocus");
    EXPECT_EQ(EventName(5, 4), "KeyDown");
    EXPECT_EQ(EventName(18, 12), "PathChange");
    EXPECT_EQ(EventName(18, 13), "PatternChange");
    EXPECT_EQ(EventName(11, 0), "Timer");
    // TextBox: Click and DblClick directly after MouseUp, as compiled programs use the slots.
    EXPECT_EQ(EventName(2, 14), "MouseUp");
    EXPECT_EQ(EventName(2, 15), "Click");
    EXPECT_EQ(EventName(2, 16), "DblClick");
    EXPECT_EQ(EventName(2, 18), "OLEDragDrop");
    EXPECT_EQ(EventName(2, 23), "Validate");
    // Label: the mouse events between LinkOpen and LinkNotify; Frame: mouse, no key events.
    EXPECT_EQ(EventName(1, 7), "LinkOpen");
    EXPECT_EQ(EventName(1, 8), "MouseDown");
    EXPECT_EQ(EventName(1, 9), "MouseMove");
    EXPECT_EQ(EventName(1, 10), "MouseUp");
    EXPECT_EQ(EventName(1, 11), "LinkNotify");
    EXPECT_EQ(EventName(3, 2), "MouseDown");
    EXPECT_EQ(EventName(3, 3), "MouseMove");
    EXPECT_EQ(EventName(3, 4), "MouseUp");
    EXPECT_EQ(EventName(3, 5), "Click");
    EXPECT_EQ(EventName(19, 0), "Click");
    EXPECT_EQ(EventName(40, 43), "HitTest");
    EXPECT_EQ(EventName(41, 33), "EditProperty");
    // Global names the members of the global object; "Printer" twice.
    EXPECT_EQ(EventName(42, 0), "Load");
    EXPECT_EQ(EventName(42, 5), "Printer");
    EXPECT_EQ(EventName(42, 6), "Printer");
    EXPECT_EQ(EventName(42, 16), "Licenses");
}

TEST(EventName, OutOfRangeOrNoList) {
    // CheckBox has 18 events, so slot 18 is the first past its list. Global's 17 names end at slot
    // 16. Every miss gives an empty name rather than null.
    EXPECT_EQ(EventName(5, 18), "");
    EXPECT_EQ(EventName(5, -1), "");
    EXPECT_EQ(EventName(42, 17), "");
    EXPECT_EQ(EventName(14, 0), "");  // Screen: no list
    EXPECT_EQ(EventName(12, 0), "");
    EXPECT_EQ(EventName(30, 0), "");
    EXPECT_EQ(EventName(43, 0), "");
    EXPECT_EQ(EventName(kClassExternal, 0), "");
}

TEST(EventName, TotalOfAllLists) {
    size_t total = 0;
    for (const ControlTypeInfo& row : kControlTypes) {
        total += row.eventNames.size();
        for (std::string_view name : row.eventNames) EXPECT_FALSE(name.empty()) << row.name;
    }
    // 440 is the sum of the events column of kReferenceRows. No list holds an empty name, so an
    // empty result always means a miss.
    EXPECT_EQ(total, 440u);
}

// ---- enumerated value texts ----

struct EnumCounts {
    uint32_t index;
    // How many enumerated-value lists a class has, each for one property name.
    size_t lists;
};

const EnumCounts kReferenceEnumLists[] = {
    {0, 12}, {1, 8},  {2, 10}, {3, 5},  {4, 5},  {5, 7},  {6, 6},  {7, 7},  {8, 8},
    {9, 2},  {10, 2}, {13, 12}, {16, 4}, {17, 6}, {18, 7}, {20, 6}, {22, 5}, {23, 2},
    {24, 6}, {40, 13}, {41, 9},
    {19, 1},  // beyond the reference: a menu's NegotiatePosition, so that menus edit it too
};

TEST(EnumLists, ListsPerClass) {
    // One row for each class index 0-41, so Global (42) has no lists, which FindEnumList(42, …)
    // confirms.
    ASSERT_EQ(kClassEnums.size(), 42u);
    std::set<uint32_t> withLists;
    for (const EnumCounts& want : kReferenceEnumLists) {
        EXPECT_EQ(kClassEnums[want.index].lists.size(), want.lists) << want.index;
        withLists.insert(want.index);
    }
    for (uint32_t i = 0; i < kClassEnums.size(); ++i) {
        // Rows are matched to catalog classes by position, so each row's class name must equal the
        // catalog's name at the same index.
        EXPECT_EQ(kClassEnums[i].className, kControlTypes[i].name) << i;
        if (!withLists.count(i)) {
            EXPECT_TRUE(kClassEnums[i].lists.empty()) << i;
        }
    }
}

TEST(EnumLists, Totals) {
    size_t lists = 0, texts = 0;
    std::set<const std::string_view*> distinctLists;
    size_t distinctTexts = 0;
    for (const ClassEnumInfo& row : kClassEnums) {
        for (const EnumListInfo& list : row.lists) {
            ++lists;
            texts += list.texts.size();
            // Classes can share one list, and a shared list has one data pointer. Keying the set
            // by the first text's address counts the shared list once.
            if (distinctLists.insert(list.texts.data()).second) distinctTexts += list.texts.size();
        }
    }
    // The reference's 142 lists of 827 texts, and a menu's NegotiatePosition (4 texts).
    EXPECT_EQ(lists, 143u);
    EXPECT_EQ(texts, 831u);
    // The 34 distinct lists hold 155 texts.
    EXPECT_EQ(distinctLists.size(), 34u);
    EXPECT_EQ(distinctTexts, 155u);
}

// The catalog's Chinese texts are interface texts: each has an English text of its own that
// keeps its value.
TEST(EnumLists, ChineseTextsHaveEnglish) {
    struct Restore {
        ~Restore() { SetMessageLanguage(Language::Chinese); }
    } restore;
    SetMessageLanguage(Language::English);
    size_t chinese = 0;
    for (const ClassEnumInfo& row : kClassEnums)
        for (const EnumListInfo& list : row.lists)
            for (std::string_view text : list.texts) {
                // Bytes of a UTF-8 character above 0x7F fail this test whether char is signed
                // (negative) or unsigned (not below 0x7F), so such a text counts as non-ASCII
                // either way.
                const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7f; });
                if (ascii) continue;
                ++chinese;
                const std::string_view english = LocalText(text);
                EXPECT_TRUE(std::all_of(english.begin(), english.end(), [](char c) { return c > 0 && c < 0x7f; }))
                    << text;
                // The value before the first space must stay the same in both languages, so "1 -
                // 所有者中心" must keep 1 in English.
                EXPECT_EQ(english.substr(0, english.find(' ')), text.substr(0, text.find(' '))) << text;
            }
    EXPECT_GT(chinese, 0u);
}

TEST(EnumLists, EachTextBeginsWithItsValue) {
    for (const ClassEnumInfo& row : kClassEnums) {
        for (const EnumListInfo& list : row.lists) {
            for (std::string_view text : list.texts) {
                SCOPED_TRACE(std::string(row.className) + "." + std::string(list.propertyName));
                size_t digits = 0;
                while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
                EXPECT_GT(digits, 0u) << text;
                EXPECT_EQ(text.substr(digits, 3), " - ") << text;
            }
        }
    }
}

TEST(FindEnumList, KnownLists) {
    const EnumListInfo* listStyle = FindEnumList(8, "Style");
    ASSERT_NE(listStyle, nullptr);
    // ListBox and CommandButton each have their own Style list, so the class index chooses between
    // them.
    EXPECT_EQ(Texts(listStyle->texts), (std::vector<std::string>{"0 - Standard", "1 - CheckBox"}));
    const EnumListInfo* buttonStyle = FindEnumList(4, "Style");
    ASSERT_NE(buttonStyle, nullptr);
    EXPECT_EQ(Texts(buttonStyle->texts),
              (std::vector<std::string>{"0 - Standard", "1 - Graphical"}));
    const EnumListInfo* linkMode = FindEnumList(2, "LinkMode");
    ASSERT_NE(linkMode, nullptr);
    EXPECT_EQ(linkMode->texts.size(), 2u);
    const EnumListInfo* ime = FindEnumList(0, "IMEMode");
    ASSERT_NE(ime, nullptr);
    ASSERT_EQ(ime->texts.size(), 11u);
    EXPECT_EQ(ime->texts[7], "7 - DBCS ALPHABET");
    EXPECT_EQ(ime->texts[8], "8 - SBCS ALPHABET");
    EXPECT_EQ(ime->texts[10], "10 - SBCS HANGUL");
}

TEST(FindEnumList, SpotValues) {
    // An index is a position in the list, not the value: MousePointer's texts[16] holds 99, and
    // DrawMode's texts[0] holds 1.
    EXPECT_EQ(FindEnumList(0, "MousePointer")->texts[0], "0 - Dafault");
    EXPECT_EQ(FindEnumList(0, "MousePointer")->texts[16], "99 - Custom");
    EXPECT_EQ(FindEnumList(13, "DrawMode")->texts[0], "1 - Blackness");
    EXPECT_EQ(FindEnumList(13, "DrawMode")->texts[15], "16 - Whiteness");
    EXPECT_EQ(FindEnumList(13, "WindowState")->texts[2], "2 - Maxmized");
    EXPECT_EQ(FindEnumList(13, "BorderStyle")->texts.size(), 6u);
    EXPECT_EQ(FindEnumList(13, "BorderStyle")->texts[5], "5 - Sizeable ToolWindow");
    EXPECT_EQ(FindEnumList(22, "BorderStyle")->texts[0], "0 - Transparent");
    EXPECT_EQ(FindEnumList(22, "Shape")->texts[4], "4 - Rounded Rectangle");
    EXPECT_EQ(FindEnumList(20, "StartUpPosition")->texts[1], "1 - 所有者中心");
    EXPECT_EQ(FindEnumList(40, "HitBehavior")->texts[2], "2 - 使用画图");
    EXPECT_EQ(FindEnumList(40, "ClipBehavior")->texts[0], "0 - 无");
    EXPECT_EQ(FindEnumList(0, "OLEDropMode")->texts.size(), 3u);
    EXPECT_EQ(FindEnumList(1, "OLEDropMode")->texts.size(), 2u);
    EXPECT_EQ(FindEnumList(24, "OLEDropMode")->texts.size(), 3u);
    EXPECT_EQ(FindEnumList(5, "Value")->texts[2], "2 - Grayed");
    EXPECT_EQ(FindEnumList(7, "Style")->texts[2], "2 - Dropdown List");
    EXPECT_EQ(FindEnumList(0, "ScaleMode")->texts[7], "7 - CentiMeter");
}

TEST(FindEnumList, NotFound) {
    EXPECT_EQ(FindEnumList(kClassExternal, "Style"), nullptr);
    EXPECT_EQ(FindEnumList(42, "Load"), nullptr);
    EXPECT_EQ(FindEnumList(43, "Style"), nullptr);
    EXPECT_EQ(FindEnumList(11, "Enabled"), nullptr);  // Timer: no lists
    EXPECT_EQ(FindEnumList(37, "Align"), nullptr);    // Data: no lists
    // Names match exactly: a different case, a prefix or the empty name finds nothing.
    EXPECT_EQ(FindEnumList(8, "style"), nullptr);     // exact, case-sensitive
    EXPECT_EQ(FindEnumList(8, "Styl"), nullptr);
    EXPECT_EQ(FindEnumList(8, ""), nullptr);
}

TEST(FindEnumList, ListsThatMatchNoMemberOfTheirClass) {
    // Matched against member names exactly, these lists are never shown.
    std::set<std::string> unmatched;
    for (uint32_t i = 0; i < kClassEnums.size(); ++i) {
        for (const EnumListInfo& list : kClassEnums[i].lists) {
            bool found = false;
            for (const PropertyInfo& member : kControlTypes[i].members)
                found = found || member.name == list.propertyName;
            if (!found)
                unmatched.insert(std::string(kClassEnums[i].className) + "." +
                                 std::string(list.propertyName));
        }
    }
    EXPECT_EQ(unmatched, (std::set<std::string>{
                             "PictureBox.DrawMode",  // the member is "DraWMode"
                             "UserControl.DateBindingBehavior",
                             "UserControl.DateSourceBehavior",
                             "UserControl.DrawMode",  // the member is "DraWMode"
                             "PropertyPage.DrawMode",  // code 31 is "DragMode" there
                             "PropertyPage.StandardSize",
                         }));
}

// ---- class identifiers ----

TEST(HexBytes, UpperCaseTwoDigitsPerByte) {
    const uint8_t bytes[] = {0x00, 0x0A, 0xB7, 0xFF, 0x10};
    // An empty span gives an empty text.
    EXPECT_EQ(HexBytes(bytes), "000AB7FF10");
    EXPECT_EQ(HexBytes({}), "");
}

TEST(ClassIdText, FieldsWithoutLeadingZeros) {
    EXPECT_EQ(ClassIdText(ParseClassId("33AD4EF2-6699-11CF-B70C-00AA0060D393")),
              "33AD4EF2-6699-11CF-B70C-00AA0060D393");
    ClassId small;
    small.Data1 = 0xAB;
    small.Data2 = 0x1;
    small.Data3 = 0;
    small.Data4 = {0x0c, 0, 0, 0, 0, 0, 0, 0xfe};
    // Data1 to Data3 drop their leading zeros (0xAB → "AB", 1 → "1", 0 → "0"), while every Data4
    // byte keeps two digits ("0C00" and "0000000000FE").
    EXPECT_EQ(ClassIdText(small), "AB-1-0-0C00-0000000000FE");
}

TEST(ReadClassId, LittleEndianFields) {
    const uint8_t bytes[16] = {0xF2, 0x4E, 0xAD, 0x33, 0x99, 0x66, 0xCF, 0x11,
                               0xB7, 0x0C, 0x00, 0xAA, 0x00, 0x60, 0xD3, 0x93};
    // The first three fields are little-endian: F2 4E AD 33 gives 0x33AD4EF2, and 99 66 gives
    // 0x6699. The last eight bytes are kept in order. The result is CommandButton's identifier,
    // class 4.
    const ClassId id = ReadClassId(bytes);
    EXPECT_EQ(id.Data1, 0x33AD4EF2u);
    EXPECT_EQ(id.Data2, 0x6699u);
    EXPECT_EQ(id.Data3, 0x11CFu);
    EXPECT_EQ(ClassIdText(id), "33AD4EF2-6699-11CF-B70C-00AA0060D393");
    uint32_t classIndex = 0;
    ASSERT_TRUE(FindControlClass(id, classIndex));
    EXPECT_EQ(classIndex, 4u);
}

TEST(FindControlClass, KnownIdentifiers) {
    uint32_t classIndex = 99;
    ASSERT_TRUE(FindControlClass(ParseClassId("33AD4EF2-6699-11CF-B70C-00AA0060D393"), classIndex));
    EXPECT_EQ(classIndex, 4u);
    classIndex = 99;
    // Data1 one below or one above the CommandButton row still finds class 4, while two below
    // (…4EF0) finds nothing.
    ASSERT_TRUE(FindControlClass(ParseClassId("33AD4EF1-6699-11CF-B70C-00AA0060D393"), classIndex));
    EXPECT_EQ(classIndex, 4u);
    classIndex = 99;
    ASSERT_TRUE(FindControlClass(ParseClassId("33AD4EF3-6699-11CF-B70C-00AA0060D393"), classIndex));
    EXPECT_EQ(classIndex, 4u);
    EXPECT_FALSE(FindControlClass(ParseClassId("33AD4EF0-6699-11CF-B70C-00AA0060D393"), classIndex));
    classIndex = 99;
    ASSERT_TRUE(FindControlClass(ParseClassId("FCFB3D22-A0FA-1068-A738-08002B3371B5"), classIndex));
    EXPECT_EQ(classIndex, 42u);
}

TEST(FindControlClass, EveryRowAndItsNeighbours) {
    for (const ControlTypeInfo& row : kControlTypes) {
        if (row.guidText.empty()) continue;
        SCOPED_TRACE(row.name);
        const ClassId id = ParseClassId(std::string(row.guidText));
        // Adding UINT32_MAX to Data1 subtracts one modulo 2^32. The rows' Data1 values are 8 apart
        // (4ED2, 4EDA, …), so the ±1 windows of two rows never meet.
        for (uint32_t delta : {0u, 1u, UINT32_MAX}) {  // +0, +1, −1
            ClassId probe = id;
            probe.Data1 += delta;
            uint32_t classIndex = 99;
            ASSERT_TRUE(FindControlClass(probe, classIndex)) << delta;
            EXPECT_EQ(classIndex, row.classIndex);
        }
        for (uint32_t delta : {2u, UINT32_MAX - 1}) {  // +2, −2
            ClassId probe = id;
            probe.Data1 += delta;
            uint32_t classIndex = 99;
            EXPECT_FALSE(FindControlClass(probe, classIndex)) << delta;
            // A failed lookup leaves the output untouched.
            EXPECT_EQ(classIndex, 99u);
        }
    }
}

TEST(FindControlClass, UnknownIdentifiers) {
    uint32_t classIndex = 99;
    EXPECT_FALSE(FindControlClass(ClassId{}, classIndex));  // Data1 − 1 wraps to FFFFFFFF
    ClassId wrap = ParseClassId("FFFFFFFF-6699-11CF-B70C-00AA0060D393");
    EXPECT_FALSE(FindControlClass(wrap, classIndex));  // Data1 + 1 wraps to 0
    // Another field differing: no neighbour rule applies.
    EXPECT_FALSE(FindControlClass(ParseClassId("33AD4EF2-6699-11CF-B70C-00AA0060D394"), classIndex));
    EXPECT_FALSE(FindControlClass(ParseClassId("33AD4EF2-669A-11CF-B70C-00AA0060D393"), classIndex));
    EXPECT_EQ(classIndex, 99u);
}

// ---- value sizes ----

// The value fits exactly, fails when cut short anywhere, and keeps its size with
// bytes to spare; the ByteSpan form agrees at an offset.
void ExpectSize(uint32_t kind, std::vector<uint8_t> bytes, size_t expected) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    ASSERT_LE(expected, bytes.size());
    bytes.resize(expected);
    size_t size = 0;
    ASSERT_TRUE(ValueSize(kind, bytes.data(), bytes.data() + bytes.size(), size));
    EXPECT_EQ(size, expected);
    for (size_t cut = 0; cut < expected; ++cut) {
        // The sentinel shows that a failed call leaves the size as it was.
        size = 12345;
        EXPECT_FALSE(ValueSize(kind, bytes.data(), bytes.data() + cut, size)) << "cut at " << cut;
        EXPECT_EQ(size, 12345u);
    }
    // Three leading bytes and 40 trailing bytes: the value at offset 3 must measure the same, no
    // matter what follows it.
    std::vector<uint8_t> padded = {0xEE, 0xEE, 0xEE};
    padded.insert(padded.end(), bytes.begin(), bytes.end());
    padded.insert(padded.end(), 40, 0xCC);
    ASSERT_TRUE(ValueSize(kind, ByteSpan{padded.data(), padded.size()}, 3, size));
    EXPECT_EQ(size, expected);
}

std::vector<uint8_t> Zeros(size_t n) { return std::vector<uint8_t>(n, 0); }

TEST(ValueSize, FixedSizes) {
    ExpectSize(vkByte, {0x7F}, 1);
    ExpectSize(vkBoolean, {0xFF}, 1);
    ExpectSize(vkInteger, {0x34, 0x12}, 2);
    ExpectSize(vkLong, {1, 2, 3, 4}, 4);
    ExpectSize(vkColor, {0x0F, 0, 0, 0x80}, 4);
    // Fixed kinds take 1, 2, 4 or 16 bytes whatever their contents.
    ExpectSize(vkClientArea, Zeros(16), 16);
}

TEST(ValueSize, Text) {
    ExpectSize(vkText, {0, 0, 0}, 3);
    // A text is a two-byte little-endian length, that many bytes, then one more byte: the empty
    // text is 2 + 0 + 1 = 3, "abc" is 2 + 3 + 1 = 6, and 0x13 gives 2 + 19 + 1 = 22.
    ExpectSize(vkText, {3, 0, 'a', 'b', 'c', 0}, 6);
    std::vector<uint8_t> long19 = {0x13, 0x00};
    for (int i = 0; i < 19; ++i) long19.push_back('x');
    long19.push_back(0);
    ExpectSize(vkText, long19, 22);
    // A text is its length whatever its bytes: 0x13 and a first text byte 0 included.
    long19[2] = 0;
    ExpectSize(vkText, long19, 22);
    std::vector<uint8_t> long0x113 = {0x13, 0x01, 0x00};
    long0x113.resize(0x113 + 3, 'y');
    // The length 0x0113 (275) uses both length bytes, giving 275 + 3 = 278.
    ExpectSize(vkText, long0x113, 0x113 + 3);
}

TEST(ValueSize, TextList) {
    ExpectSize(vkTextList, {0, 0}, 2);
    // A zero count takes just 2 bytes. A nonzero count is followed by two more bytes, then each
    // text as a two-byte length and its bytes: 2 + 2 + 5 + 7 = 16 here, and 2 + 2 + 2 = 6 for one
    // empty text.
    ExpectSize(vkTextList,
               {2, 0, 0xAA, 0xBB, 3, 0, 'a', 'b', 'c', 5, 0, 'd', 'e', 'f', 'g', 'h'}, 16);
    ExpectSize(vkTextList, {1, 0, 0, 0, 0, 0}, 6);
}

TEST(ValueSize, Font) {
    std::vector<uint8_t> font = Zeros(11);
    // Eleven fixed bytes, of which byte 10 is the name's length, then the name: 11 + 5 = 16 for
    // "Arial".
    font[10] = 5;
    for (char c : std::string("Arial")) font.push_back(static_cast<uint8_t>(c));
    ExpectSize(vkFont, font, 16);
    ExpectSize(vkFont, Zeros(11), 11);
    std::vector<uint8_t> longName = Zeros(11 + 255);
    longName[10] = 255;  // the name length is unsigned
    ExpectSize(vkFont, longName, 266);
}

TEST(ValueSize, PictureAndIcon) {
    for (uint32_t kind : {uint32_t{vkPicture}, uint32_t{vkIcon}}) {
        // A four-byte length then its data. Both -1 and 0 take only the 4 length bytes, while 1000
        // takes 1004.
        ExpectSize(kind, {0xFF, 0xFF, 0xFF, 0xFF}, 4);
        ExpectSize(kind, {0, 0, 0, 0}, 4);
        std::vector<uint8_t> picture = {0xE8, 0x03, 0, 0};  // 1000
        picture.resize(1004, 0x42);
        ExpectSize(kind, picture, 1004);
        size_t size = 0;
        const uint8_t minusTwo[] = {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
        // -2, and a length far past the eight bytes given, are both refused.
        EXPECT_FALSE(ValueSize(kind, minusTwo, minusTwo + sizeof minusTwo, size));
        const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
        EXPECT_FALSE(ValueSize(kind, huge, huge + sizeof huge, size));
    }
}

TEST(ValueSize, Position) {
    std::vector<uint8_t> wide = {0x00, 0x80};
    wide.resize(18, 0x11);
    // A first little-endian word of exactly 0x8000 makes the value 18 bytes long. Words of 0x0078,
    // 0 or 0x8001 give 8.
    ExpectSize(vkPosition, wide, 18);
    ExpectSize(vkPosition, {0x78, 0x00, 1, 0, 2, 0, 3, 0}, 8);
    ExpectSize(vkPosition, {0x00, 0x00, 1, 0, 2, 0, 3, 0}, 8);
    ExpectSize(vkPosition, {0x01, 0x80, 1, 0, 2, 0, 3, 0}, 8);
}

TEST(ValueSize, ScaleBlock) {
    // A nonzero first or second byte gives 4 bytes; the all-zero start gives 20.
    ExpectSize(vkScaleBlock, {1, 0, 0, 0}, 4);
    ExpectSize(vkScaleBlock, {0, 1, 0, 0}, 4);
    ExpectSize(vkScaleBlock, Zeros(20), 20);
}

TEST(ValueSize, WideText) {
    ExpectSize(vkWideText, {0, 0}, 2);
    // A two-byte count of two-byte characters with no terminator: 3 characters take 2 + 6 = 8, and
    // the largest count, 0xFFFF, takes 131072.
    ExpectSize(vkWideText, {3, 0, 'a', 0, 'b', 0, 'c', 0}, 8);
    std::vector<uint8_t> full = {0xFF, 0xFF};
    full.resize(2 + 2 * 0xFFFF, 0x20);
    ExpectSize(vkWideText, full, 2 + 2 * 0xFFFF);
}

TEST(ValueSize, KindsNotStorable) {
    const std::vector<uint8_t> plenty = Zeros(64);
    for (uint32_t kind : {0u, 3u, 5u, 17u, 19u, 8192u, UINT32_MAX}) {
        size_t size = 0;
        EXPECT_FALSE(IsStorableKind(kind)) << kind;
        EXPECT_FALSE(ValueSize(kind, plenty.data(), plenty.data() + plenty.size(), size)) << kind;
    }
    // The storable kinds are the single bits from 1 to 4096, plus 18. Sums such as 3, 5, 17 and 19
    // are not storable, nor are 0 and kinds above 4096.
    for (uint32_t kind : {1u, 2u, 4u, 8u, 16u, 18u, 32u, 64u, 128u, 256u, 512u, 1024u, 2048u,
                          4096u})
        EXPECT_TRUE(IsStorableKind(kind)) << kind;
}

TEST(ValueSize, BadRanges) {
    const uint8_t bytes[4] = {1, 2, 3, 4};
    size_t size = 0;
    // Null ends and an end before the start are refused, not measured.
    EXPECT_FALSE(ValueSize(vkByte, nullptr, bytes + 4, size));
    EXPECT_FALSE(ValueSize(vkByte, bytes, nullptr, size));
    EXPECT_FALSE(ValueSize(vkByte, bytes + 2, bytes + 1, size));  // end before the value
    const ByteSpan span{bytes, sizeof bytes};
    // Over four bytes, a byte fits at offset 3, but not at offset 4, and a two-byte integer does
    // not fit at 3.
    EXPECT_TRUE(ValueSize(vkByte, span, 3, size));
    EXPECT_EQ(size, 1u);
    EXPECT_FALSE(ValueSize(vkByte, span, 4, size));
    EXPECT_FALSE(ValueSize(vkInteger, span, 3, size));
    EXPECT_FALSE(ValueSize(vkByte, span, SIZE_MAX, size));
    EXPECT_FALSE(ValueSize(vkTextList, span, SIZE_MAX - 1, size));
    for (uint32_t kind : {uint32_t{vkText}, uint32_t{vkFont}}) {
        // Near SIZE_MAX, adding the offset to the length fields would wrap around to a small
        // number. Each of these offsets must still be refused.
        for (size_t back = 1; back <= 16; ++back)  // offsets whose sums would wrap around
            EXPECT_FALSE(ValueSize(kind, span, SIZE_MAX - back, size)) << kind << " " << back;
    }
}

TEST(ValueSize, EveryMemberKindIsKnown) {
    // Each kind in the tables is a ValueKind value; the storable ones have a size.
    const std::vector<uint8_t> plenty = Zeros(64);
    for (const ControlTypeInfo& row : kControlTypes) {
        for (const PropertyInfo& member : row.members) {
            ASSERT_TRUE(IsValueKindValue(member.kind)) << row.name << "." << member.name;
            size_t size = 0;
            // A table kind measures exactly when it is not vkNoValue, over 64 zero bytes.
            EXPECT_EQ(ValueSize(member.kind, plenty.data(), plenty.data() + plenty.size(), size),
                      member.kind != vkNoValue)
                << row.name << "." << member.name;
        }
    }
}

}  // namespace
}  // namespace qm
