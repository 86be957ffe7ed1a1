// Property edits on a synthetic form: the items a control lists, each kind's write, texts,
// lists and wide texts of any length (names untouched, the block moved when it outgrows
// its place), the room of face names, and the entries and pictures that move with a
// rewritten text, checked against a fresh decode of the working copy.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EditChecks.h"
#include "EditFixture.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "edit/PropertyEdit.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/EditSection.h"

namespace qm::test {
namespace {

// Builds one synthetic program holding a single form from FixtureBody, loads it and parses its
// forms into p().m_forms. Every helper addresses form 0 and a control index such as kCommand. Each
// helper looks the item up again by name on every call, so a value read after an edit reflects the
// working copy as it stands then.
struct Fixture {
    LoadedProgram loaded;
    RecordingSink sink;
    CVBProgram& p() { return *loaded.program; }

    Fixture() {
        SyntheticVb vb;
        vb.AddForm(FixtureBody());
        loaded.Load(vb.Build());
        // If loading fails, program stays null and ParseForms is skipped. Every test asserts
        // loaded.program before touching p(), since p() dereferences it.
        if (!loaded.program) return;
        ParseForms(*loaded.program, true, sink);
    }
    std::vector<PropertyItem> Items(size_t control) { return PropertyItems(p(), 0, control); }
    // A missing name is reported as a test failure, but a default PropertyItem is still returned.
    // This lets the caller carry on while the failure message shows which name was asked for.
    PropertyItem Item(size_t control, const std::string& name) {
        const auto items = Items(control);
        const PropertyItem* item = FindPropertyItem(items, name);
        EXPECT_TRUE(item) << name;
        return item ? *item : PropertyItem{};
    }
    std::string Text(size_t control, const std::string& name) {
        return PropertyDisplayText(p(), 0, control, Item(control, name));
    }
    // Reads the item's current value. A failed read is reported, and the default-constructed value
    // is returned anyway.
    PropertyEditValue Value(size_t control, const std::string& name) {
        PropertyEditValue v;
        EXPECT_TRUE(ReadPropertyValue(p(), 0, control, Item(control, name), v)) << name;
        return v;
    }
    // Edits go through the shared sink, so the diagnostics of every edit on one fixture collect in
    // the same RecordingSink.
    EditResult Apply(size_t control, const std::string& name, const PropertyEditValue& v) {
        return ApplyPropertyEdit(p(), 0, control, Item(control, name), v, sink);
    }
    // Sets the item from text, as the command line gives it.
    EditResult Set(size_t control, const std::string& name, const std::string& text) {
        // A parse failure returns Invalid without calling Apply, so a text the item rejects never
        // reaches the working copy.
        PropertyEditValue v;
        std::string error;
        if (!ParsePropertyValue(p(), 0, control, Item(control, name), text, v, error)) {
            ADD_FAILURE() << name << ": " << error;
            return EditResult::Invalid;
        }
        return Apply(control, name, v);
    }
    // Copies out the whole working copy, so a test can snapshot it before an edit and compare it
    // byte for byte afterwards.
    std::vector<uint8_t> Bytes() {
        const ByteSpan copy = p().FileCopy();
        return {copy.data, copy.data + copy.size};
    }
    // Reads the name from the control's record in the working copy rather than from a property
    // item. This shows whether a rewrite disturbed the bytes ahead of the edited text.
    std::string ControlName(size_t control) {
        return std::string(ControlRecordName(p().FileCopy(), p().m_forms[0][control]));
    }
};

std::vector<std::string> Names(const std::vector<PropertyItem>& items) {
    std::vector<std::string> names;
    for (const PropertyItem& i : items) names.push_back(i.name);
    return names;
}

TEST(PropertyItems, ListTheControlAsThePropertyWindowShowsIt) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    ASSERT_EQ(f.p().m_forms.size(), 1u);
    // The fixture's form holds five records, which the k-constants index.
    ASSERT_EQ(f.p().m_forms[0].size(), 5u);

    // An array member's class comes from the key's low byte: its option lists are there.
    EXPECT_EQ(Names(f.Items(kCommand)),
              (std::vector<std::string>{"Name", "Caption", "BackColor", "Left", "Top", "Width", "Height", "Enabled",
                                        "MousePointer", "Font", "Appearance", "Style"}));
    // Enumerated items display as number and option name. BackColor displays in hex between &
    // marks. Name is listed but not enabled, and Height belongs to the position group while
    // Caption does not.
    EXPECT_EQ(f.Text(kCommand, "MousePointer"), "99 - Custom");
    EXPECT_EQ(f.Text(kCommand, "Appearance"), "1 - 3D");
    EXPECT_EQ(f.Text(kCommand, "BackColor"), "&H8000000F&");
    EXPECT_EQ(f.Text(kCommand, "Width"), "300");
    EXPECT_FALSE(f.Item(kCommand, "Name").enabled);
    EXPECT_TRUE(f.Item(kCommand, "Height").positionGroup);
    EXPECT_FALSE(f.Item(kCommand, "Caption").positionGroup);

    // A client area's numbers are shown as Left..Height, named ClientLeft..ClientHeight.
    const PropertyItem clientTop = f.Item(kFormRecord, "ClientTop");
    EXPECT_EQ(clientTop.label, "Top");
    EXPECT_EQ(f.Text(kFormRecord, "ClientTop"), "32");
    EXPECT_EQ(f.Text(kFormRecord, "Icon"), "(Icon)");
    EXPECT_EQ(f.Text(kCombo, "List"), "(List)");
    EXPECT_EQ(f.Text(kLabelRecord, "Tag"), "abcd");

    // PictureBox stores DraWMode, a byte for which its class has no list: no item.
    ASSERT_EQ(FindEnumList(kPictureBox, "DraWMode"), nullptr);
    EXPECT_EQ(Names(f.Items(kPic)), (std::vector<std::string>{"Name", "Picture", "ToolTipText"}));
    EXPECT_EQ(f.Text(kPic, "Picture"), "(Bitmap)");
}

// One edit given as command-line text, paired with what the item must display afterwards. Style
// "1" shows "1 - Graphical" and MaxButton "0" shows "False". "#102030" (red 0x10, green 0x20, blue
// 0x30) is stored blue-first, so it shows "&H00302010&".
struct SetCase {
    size_t control;
    const char* name;
    const char* text;
    std::string shown;  // the display text afterwards
};

TEST(ApplyPropertyEdit, WritesEachKindInPlace) {
    const SetCase cases[] = {
        {kCommand, "MousePointer", "1 - Arrow", "1 - Arrow"},
        {kCommand, "Style", "1", "1 - Graphical"},
        {kCommand, "Enabled", "False", "False"},
        {kFormRecord, "MaxButton", "0", "False"},
        {kCommand, "Left", "-150", "-150"},
        {kCommand, "Height", "32767", "32767"},
        {kFormRecord, "ClientWidth", "-2000000", "-2000000"},
        {kCommand, "BackColor", "#102030", "&H00302010&"},
        {kLabelRecord, "Tag", "xy", "xy"},
    };
    // Each case gets a fresh fixture, so one edit cannot affect the next. After the edit, the
    // program's state must match a fresh decode of the working copy.
    for (const SetCase& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.loaded.program);
        EXPECT_EQ(f.Set(c.control, c.name, c.text), EditResult::Written) << c.name;
        EXPECT_EQ(f.Text(c.control, c.name), c.shown) << c.name;
        ExpectSameAsFreshDecode(f.p());
    }
}

TEST(ApplyPropertyEdit, BooleansAndSystemColoursAreStoredAsThePropertyWindowStoresThem) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    // The file offset of the Enabled value byte, taken before editing. After each edit the same
    // byte must read 0x00 for "0" and 0xFF for "True".
    const size_t enabled = f.p().FileOffsetOf(f.p().m_forms[0][kCommand][f.Item(kCommand, "Enabled").entry].value);
    ASSERT_EQ(f.Set(kCommand, "Enabled", "0"), EditResult::Written);
    EXPECT_EQ(f.Bytes()[enabled], 0x00);
    ASSERT_EQ(f.Set(kCommand, "Enabled", "True"), EditResult::Written);
    EXPECT_EQ(f.Bytes()[enabled], 0xFF);

    // A system colour becomes the plain colour it stands for (button face, 0xC8D0D4).
    PropertyEditValue colour = f.Value(kCommand, "BackColor");
    ASSERT_EQ(colour.color, 0x8000000Fu);
    ASSERT_EQ(f.Apply(kCommand, "BackColor", colour), EditResult::Written);
    EXPECT_EQ(f.Value(kCommand, "BackColor").color, 0x00C8D0D4u);
}

// Each number lies one step past what the item accepts. MousePointer 16 has no option, and Width
// 32768 is one above the 32767 that Height accepted. ClientLeft 2147483648 is one above the
// largest 32-bit signed value. Both the parser and Apply must refuse it.
TEST(ApplyPropertyEdit, ValuesOutsideTheItemAreInvalidAndChangeNothing) {
    const struct {
        size_t control;
        const char* name;
        int64_t number;
    } cases[] = {
        {kCommand, "MousePointer", 16},  // no such option
        {kCommand, "Left", -32768},      // would read as the wide form's marker
        {kCommand, "Width", 32768},
        {kFormRecord, "ClientLeft", 2147483648},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.loaded.program);
        const auto before = f.Bytes();
        // v starts from the current value, so only the number forced in below differs. That tests
        // Apply's own range check apart from the parser's.
        PropertyEditValue v = f.Value(c.control, c.name);
        std::string error;
        EXPECT_FALSE(ParsePropertyValue(f.p(), 0, c.control, f.Item(c.control, c.name), std::to_string(c.number),
                                        v, error))
            << c.name;
        EXPECT_NE(error, "");
        v.number = c.number;
        EXPECT_EQ(f.Apply(c.control, c.name, v), EditResult::Invalid) << c.name;
        EXPECT_EQ(f.Bytes(), before) << c.name;
    }
}

TEST(RewriteText, TextsOfAnyLengthKeepTheControlsNameAndEveryOtherValue) {
    // Captions of 11, 300, 1 and 0 characters.
    for (const std::string& text : {std::string("ABCDEFGHIJK"), std::string(300, 'x'), std::string("O"), std::string()}) {
        Fixture f;
        ASSERT_TRUE(f.loaded.program);
        ASSERT_EQ(f.Set(kCommand, "Caption", text), EditResult::Written) << text.size();
        EXPECT_EQ(f.Text(kCommand, "Caption"), text);
        EXPECT_EQ(f.ControlName(kCommand), "Command1");
        EXPECT_EQ(f.ControlName(kFormRecord), "Form1");
        EXPECT_EQ(f.Text(kCommand, "MousePointer"), "99 - Custom");
        EXPECT_EQ(f.Text(kCommand, "Width"), "300");
        // No diagnostics may be raised by any of these rewrites.
        EXPECT_EQ(f.sink.Ids(), std::vector<unsigned>{});
        ExpectSameAsFreshDecode(f.p());
        // A block that outgrows its place moves into the edit section, and its GUI table
        // entry follows it with the new size.
        const GuiTableEntry* entry = f.p().GetGuiTableEntry(0);
        ASSERT_NE(entry, nullptr);
        // The form data must sit in the edit section exactly when the text is longer than 2
        // characters: for the 11- and 300-character texts, but not for "O" or the empty text.
        // Either way, the size field at kFormDataSizeField must equal the table's size minus that
        // offset.
        EXPECT_EQ(InEditSection(f.p(), entry->lpFormData - f.p().m_dwImageBase), text.size() > 2);
        EXPECT_EQ(LoadU32(f.p().VaToImage(entry->lpFormData) + kFormDataSizeField),
                  entry->dwFormDataSize - kFormDataSizeField);
    }
}

TEST(RewriteText, TheRoomAShorterTextLeavesIsUsedAgainInPlace) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    // The caption is first shortened to "He" and then lengthened to "Hello". The same form data
    // address and section count afterwards show that the second write reused the room the first
    // freed.
    const uint32_t place = f.p().GetGuiTableEntry(0)->lpFormData;
    const int sections = f.p().m_nSections();
    ASSERT_EQ(f.Set(kFormRecord, "Caption", "He"), EditResult::Written);
    EXPECT_EQ(f.ControlName(kFormRecord), "Form1");
    EXPECT_EQ(f.Text(kFormRecord, "Caption"), "He");
    ASSERT_EQ(f.Set(kFormRecord, "Caption", "Hello"), EditResult::Written);
    EXPECT_EQ(f.p().GetGuiTableEntry(0)->lpFormData, place);
    EXPECT_EQ(f.p().m_nSections(), sections) << "no section was added";
    ExpectSameAsFreshDecode(f.p());
}

TEST(RewriteText, EntriesAndPicturesBetweenTheNameAndTheTextMoveWithTheirBytes) {
    const struct {
        size_t control;
        const char* name;
        const char* text;
    } cases[] = {
        {kFormRecord, "LinkTopic", "F"},        // after the icon, shrinking
        {kFormRecord, "LinkTopic", "Form1234"}, // growing
        {kPic, "ToolTipText", "tiptop"},  // the whole name's room
        {kPic, "ToolTipText", ""},
    };
    // LinkTopic on the form shrinks and grows, and ToolTipText on the picture box is set and
    // cleared. Bytes between the name and the text shift each time, and every picture must come
    // through byte for byte.
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_TRUE(f.loaded.program);
        ASSERT_EQ(f.p().m_pictures.size(), 2u);
        std::vector<std::vector<uint8_t>> pictures;
        // A picture is a 4-byte length followed by that many bytes, so the copy takes 4 plus the
        // length read from its start. Comparing copies rather than pointers allows the entries to
        // move.
        auto bytes = [](const PictureEntry& picture) {
            return std::vector<uint8_t>(picture.data, picture.data + 4 + LoadI32(picture.data));
        };
        for (const PictureEntry& picture : f.p().m_pictures) pictures.push_back(bytes(picture));
        ASSERT_EQ(f.Set(c.control, c.name, c.text), EditResult::Written) << c.text;
        EXPECT_EQ(f.Text(c.control, c.name), c.text);
        for (size_t i = 0; i < pictures.size(); ++i)
            EXPECT_EQ(bytes(f.p().m_pictures[i]), pictures[i]);
        ExpectSameAsFreshDecode(f.p());
    }
}

TEST(ApplyPropertyEdit, FontsKeepTheirSizeUnlessTheHeightChanges) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    // A reference into m_forms, decoded again after each Apply to check what was actually written.
    const PropertyValue& entry = f.p().m_forms[0][kCommand][f.Item(kCommand, "Font").entry];
    PropertyEditValue font = f.Value(kCommand, "Font");
    EXPECT_EQ(font.font.height, 11);  // 8.25 points
    EXPECT_EQ(font.font.name, "Arial");
    // Height stays 11, so the decoded size stays 8.25 even though italic and the name change.
    font.font.italic = true;
    font.font.name = "Sym";
    ASSERT_EQ(f.Apply(kCommand, "Font", font), EditResult::Written);
    DecodedValue decoded;
    ASSERT_TRUE(DecodeValue(f.p(), entry, decoded));
    EXPECT_EQ(decoded.font.size, 8.25);
    EXPECT_TRUE(decoded.font.italic);
    // The name's room is five bytes, so "Sym" is padded with two zero bytes.
    EXPECT_EQ(decoded.font.name, std::string("Sym\0\0", 5));
    const uint8_t* v = entry.value;
    EXPECT_EQ(v[3], 0x01 | 0x02) << "bits the item does not edit stay";
    EXPECT_EQ(v[10], 5) << "the name's room keeps its length";

    font.font.height = 12;
    ASSERT_EQ(f.Apply(kCommand, "Font", font), EditResult::Written);
    ASSERT_TRUE(DecodeValue(f.p(), entry, decoded));
    // Height 12 decodes as 9 points.
    EXPECT_EQ(decoded.font.size, 9.0);

    // Font.Size in points goes through the same height.
    std::string error;
    // Parsing "8.25" as Size gives back height 11, the same height that decodes to 8.25.
    ASSERT_TRUE(ParseFontField("Size", "8.25", font.font, error)) << error;
    EXPECT_EQ(font.font.height, 11);

    const auto before = f.Bytes();
    // "Tahoma" has six characters, one more than the five-byte room. Apply must therefore refuse
    // with Overflow and leave every byte as it was.
    font.font.name = "Tahoma";
    EXPECT_EQ(f.Apply(kCommand, "Font", font), EditResult::Overflow);
    EXPECT_EQ(f.Bytes(), before);
    ExpectSameAsFreshDecode(f.p());
}

TEST(ApplyPropertyEdit, ListsOfAnyCountAndLength) {
    // Lists of 2, 4, 1 and 0 texts, including one text of 500 characters.
    for (const std::vector<std::string>& texts : std::vector<std::vector<std::string>>{
             {"abcdef", "ghijkl"}, {"a", "b", "c", "d"}, {std::string(500, 'l')}, {}}) {
        Fixture f;
        ASSERT_TRUE(f.loaded.program);
        PropertyEditValue list;
        list.texts = texts;
        ASSERT_EQ(f.Apply(kCombo, "List", list), EditResult::Written);
        const uint8_t* v = f.p().m_forms[0][kCombo][f.Item(kCombo, "List").entry].value;
        // The stored value starts with a 16-bit count of the texts. Reading back must return the
        // same texts in order, with the combo's name untouched.
        EXPECT_EQ(LoadU16(v), texts.size());
        EXPECT_EQ(f.Value(kCombo, "List").texts, texts);
        EXPECT_EQ(f.ControlName(kCombo), "Combo1");
        ExpectSameAsFreshDecode(f.p());
    }
}

TEST(ApplyPropertyEdit, WideTextsOfAnyLength) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    ASSERT_EQ(f.Set(kLabelRecord, "Tag", "abcde"), EditResult::Written);
    EXPECT_EQ(f.Text(kLabelRecord, "Tag"), "abcde");
    // A three-byte UTF-8 character is accepted here and read back unchanged. The same character is
    // refused for Caption below, because Tag holds wide text.
    ASSERT_EQ(f.Set(kLabelRecord, "Tag", "\xE4\xB8\xAD"), EditResult::Written);
    EXPECT_EQ(f.Text(kLabelRecord, "Tag"), "\xE4\xB8\xAD");
    ExpectSameAsFreshDecode(f.p());
}

TEST(ApplyPropertyEdit, NameAndPicturesAreNotWritten) {
    Fixture f;
    ASSERT_TRUE(f.loaded.program);
    // One snapshot covers all three refused edits. Name and Picture give NotEditable whatever the
    // value, and the Caption parse fails as Invalid.
    const auto before = f.Bytes();
    PropertyEditValue v;
    v.text = "Other";
    EXPECT_EQ(f.Apply(kCommand, "Name", v), EditResult::NotEditable);
    EXPECT_EQ(f.Apply(kPic, "Picture", v), EditResult::NotEditable);
    // A text the program's code page (1252) cannot hold.
    EXPECT_EQ(f.Set(kCommand, "Caption", "\xE4\xB8\xAD"), EditResult::Invalid);
    EXPECT_EQ(f.Bytes(), before);
}

}  // namespace
}  // namespace qm::test
