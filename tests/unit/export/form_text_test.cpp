// The form text writer on decoded synthetic forms: the block layout and value lines,
// fonts, reference lines, the frx appends, and values that do not lie in the file.
#include <gtest/gtest.h>

#include <cstring>

#include "ExportFixtures.h"
#include "export/FormText.h"

namespace qm::test {
namespace {

// Most bodies here that hold several controls end with these bytes after their last control.
const W::Bytes kEndOfForm = {0x02, 0x04};

// Joins byte parts in order, for property values built from several fields, such as Pos.
W::Bytes Concat(std::initializer_list<W::Bytes> parts) {
    W::Bytes b;
    for (const W::Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Keeps the decoded program and its temporary folder alive along with the written path and text,
// so later checks can look at files beside the form.
struct Written {
    std::unique_ptr<Decoded> d;
    std::filesystem::path path;
    std::string text;
};

// Decodes one form and writes its text as out/name, with the type libraries of the
// program's folder.
Written Write(const W& form, const std::vector<ExternalSpec>& externals = {}, const std::string& name = "Form1.frm") {
    // WriteFormText must return 1 for the one form written. The out folder is created first,
    // because a target folder that does not exist makes it return 0, as the last tests show.
    Written w;
    w.d = Decode({form}, externals);
    std::filesystem::create_directories(w.d->dir.path() / "out");
    w.path = w.d->dir.path() / "out" / name;
    // Type libraries are looked up in the program's own folder, where a test may drop a library
    // after decoding.
    const TypeLibLoader loader({w.d->dir.path()});
    EXPECT_EQ(WriteFormText(w.path.string(), w.d->program->m_forms.at(0),
                            ContextOf(*w.d->program, &loader, &w.d->sink)),
              1);
    w.text = ReadText(w.path);
    return w;
}

// For a form and one button, Pos's four numbers become ClientLeft, ClientTop, ClientWidth and
// ClientHeight. A Position becomes Left, Top, Width and Height. Default's byte 0xFF reads as true,
// and Style's byte 200 is written signed, as 200 − 256 = -56.
TEST(FormText, FormAndButtonBlocksWithTheirValueLines) {
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "Caption"), W::Text("Form1"))
        .Property(CodeOf(kForm, "Pos"), Concat({W::I32(60), W::I32(345), W::I32(4680), W::I32(3090)}))
        .Property(CodeOf(kForm, "BackColor"), W::I32(static_cast<int32_t>(0x8000000F)))
        .End()
        .Raw({0x01});
    form.Begin("Command1", kCommandButton)
        .Property(CodeOf(kCommandButton, "Caption"), W::Text("OK"))
        .Property(CodeOf(kCommandButton, "Left"), W::Position(120, 240, 1215, 495))
        .Property(CodeOf(kCommandButton, "Default"), W::U8(0xFF))
        .Property(CodeOf(kCommandButton, "Style"), W::U8(200))
        .End()
        .Raw(kEndOfForm);
    const Written w = Write(form);
    EXPECT_EQ(w.text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Caption         =   \"Form1\"\r\n"
              "   ClientLeft      =   60\r\n"
              "   ClientTop       =   345\r\n"
              "   ClientWidth     =   4680\r\n"
              "   ClientHeight    =   3090\r\n"
              "   BackColor       =   &H8000000F&\r\n"
              "   Begin VB.CommandButton Command1\r\n"
              "      Caption         =   \"OK\"\r\n"
              "      Left            =   120\r\n"
              "      Top             =   240\r\n"
              "      Width           =   1215\r\n"
              "      Height          =   495\r\n"
              "      Default         =   true\r\n"
              "      Style           =   -56\r\n"
              "   End\r\n"
              "End\r\n");
}

// Each closed container gets its own End at its own indent, three spaces per level. The bytes
// after Command1 take the writer out of both frames, so Command2 is written on the form.
TEST(FormText, NestedBlocksCloseBackToTheirLevel) {
    // Frame1 holds Frame2, which holds Command1; Command2 follows on the form.
    W form;
    form.Begin("Form1", kForm).End().Raw({0x01});
    form.Begin("Frame1", kFrame).End().Raw({0x01});
    form.Begin("Frame2", kFrame).End().Raw({0x01});
    // WidePosition carries values beyond 16 bits, so 70000 and -1 are written unchanged.
    form.Begin("Command1", kCommandButton)
        .Property(CodeOf(kCommandButton, "Left"), W::WidePosition(70000, -1, 2, 3))
        .End()
        .Raw({0x02, 0x02, 0x03});
    form.Begin("Command2", kCommandButton).End().Raw(kEndOfForm);
    EXPECT_EQ(Write(form).text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Begin VB.Frame Frame1\r\n"
              "      Begin VB.Frame Frame2\r\n"
              "         Begin VB.CommandButton Command1\r\n"
              "            Left            =   70000\r\n"
              "            Top             =   -1\r\n"
              "            Width           =   2\r\n"
              "            Height          =   3\r\n"
              "         End\r\n"
              "      End\r\n"
              "   End\r\n"
              "   Begin VB.CommandButton Command2\r\n"
              "   End\r\n"
              "End\r\n");
}

// Sizes are stored in ten-thousandths of a point. 82500 is 8.25 and rounds to 8, 97500 is 9.75 and
// rounds to 10, and 105001 is just above 10.5 and rounds to 11. 75000 is exactly 7.5 and stays
// 7.5.
TEST(FormText, FontSizesRoundToWholePointsExceptExactHalves) {
    struct Case {
        uint32_t tenThousandths;
        const char* size;
    };
    for (const Case c : {Case{82500, "8"}, Case{75000, "7.5"}, Case{97500, "10"}, Case{120000, "12"},
                         Case{105001, "11"}}) {
        SCOPED_TRACE(c.size);
        W form;
        // The style bits 0x02 and 0x04 come out as their own values, Italic 2 and Underline 4,
        // with Strikethrough 0. The charset 134 and weight 700 pass through unchanged.
        form.Begin("Form1", kForm)
            .Property(CodeOf(kForm, "Font"), W::Font("SimSun", c.tenThousandths, 700, 0x02 | 0x04, 134))
            .End()
            .Raw({0x04});
        EXPECT_EQ(Write(form).text, std::string("VERSION 5.00\r\n"
                                                "Begin VB.Form Form1\r\n"
                                                "   BeginProperty Font\r\n"
                                                "      Name            =   \"SimSun\"\r\n"
                                                "      Size            =   ") +
                                        c.size +
                                        "\r\n"
                                        "      Charset         =   134\r\n"
                                        "      Weight          =   700\r\n"
                                        "      Underline       =   4\r\n"
                                        "      Italic          =   2\r\n"
                                        "      Strikethrough   =   0\r\n"
                                        "   EndProperty\r\n"
                                        "End\r\n");
    }
}

// An empty Icon and a ScaleMode of twips write nothing. Of the menu only Caption shows: Enable_
// 0xFF, IsSeperator_, SubMenu_ and a Shortcut_ code with no name each produce no line.
TEST(FormText, RuntimeOnlyNamesAndEmptyValuesWriteNothing) {
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "Icon"), W::NoPicture())
        .Property(CodeOf(kForm, "ScaleMode"), W::Bytes{0x01, 0x00, 0x42, 0x00})  // twips, the default
        .End()
        .Raw({0x01});
    form.Begin("mnuFile", kMenu)
        .Property(CodeOf(kMenu, "Caption"), W::Text("File"))
        .Property(CodeOf(kMenu, "Enable_"), W::U8(0xFF))
        .Property(CodeOf(kMenu, "IsSeperator_"), W::U8(1))
        .Property(CodeOf(kMenu, "SubMenu_"), W::U8(1))
        .Property(CodeOf(kMenu, "Shortcut_"), W::I16(200))  // no such shortcut
        .End()
        .Raw({0x02, 0x03, 0x04});
    const Written w = Write(form);
    EXPECT_EQ(w.text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Begin VB.Menu mnuFile\r\n"
              "      Caption         =   \"File\"\r\n"
              "   End\r\n"
              "End\r\n");
    // With no value that needs storing, no frx file is created at all.
    EXPECT_FALSE(std::filesystem::exists(w.d->dir.path() / "out" / "Form1.frx"));
}

// What a dropdown-list ComboBox stores without a value is left out; the entries after it
// are written, TabIndex above 255 included.
TEST(FormText, DropdownListComboBoxKeepsItsTabIndex) {
    constexpr uint8_t kComboBox = 7;
    W form;
    form.Begin("Form1", kForm).End().Raw({0x01});
    // One combo has TabIndex 4 and the other 300, which needs more than a byte. Both keep Style 2
    // and TabIndex, while the empty Text entry before TabIndex is left out.
    for (int16_t tabIndex : {4, 300}) {
        form.Begin("Combo" + std::to_string(tabIndex), kComboBox)
            .Property(CodeOf(kComboBox, "Style"), W::U8(2))
            .Property(CodeOf(kComboBox, "Text"), {})
            .Property(CodeOf(kComboBox, "TabIndex"), W::I16(tabIndex))
            .End();
    }
    form.Raw(kEndOfForm);
    EXPECT_EQ(Write(form).text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Begin VB.ComboBox Combo4\r\n"
              "      Style           =   2\r\n"
              "      TabIndex        =   4\r\n"
              "   End\r\n"
              "   Begin VB.ComboBox Combo300\r\n"
              "      Style           =   2\r\n"
              "      TabIndex        =   300\r\n"
              "   End\r\n"
              "End\r\n");
}

// Enable_ 0 is written as 0 with a 'False remark, and the codes 19 and 51 come out as ^S and
// +{F1}. mnuHelp has no Enable_ entry, so it gets no Enabled line.
TEST(FormText, MenusKeepEnabledAndShortcutAsVbWritesThem) {
    W form;
    form.Begin("Form1", kForm).End().Raw({0x01});
    form.Begin("mnuSave", kMenu)
        .Property(CodeOf(kMenu, "Caption"), W::Text("&Save"))
        .Property(CodeOf(kMenu, "Enable_"), W::U8(0))
        .Property(CodeOf(kMenu, "Shortcut_"), W::I16(19))
        .End();
    form.Begin("mnuHelp", kMenu)
        .Property(CodeOf(kMenu, "Caption"), W::Text("&Help"))
        .Property(CodeOf(kMenu, "Shortcut_"), W::I16(51))
        .End()
        .Raw({0x04, 0x00});
    EXPECT_EQ(Write(form).text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Begin VB.Menu mnuSave\r\n"
              "      Caption         =   \"&Save\"\r\n"
              "      Enabled         =   0   'False\r\n"
              "      Shortcut        =   ^S\r\n"
              "   End\r\n"
              "   Begin VB.Menu mnuHelp\r\n"
              "      Caption         =   \"&Help\"\r\n"
              "      Shortcut        =   +{F1}\r\n"
              "   End\r\n"
              "End\r\n");
}

// A user scale is written as the mode and the size in units of the client area; another
// mode as its number.
TEST(FormText, UserScaleWrittenAsModeOriginAndSize) {
    // Passes a float's bit pattern through W::I32, so the four stored bytes are the float's own.
    auto single = [](float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return W::I32(static_cast<int32_t>(bits));
    };
    // BLFO's About form: 5715 x 3525 twips of client area at 1.0649 and 1.4488 twips a unit.
    const W::Bytes block = Concat({W::Bytes{0, 0}, single(0), single(0), W::I32(0x3F884EC6), W::I32(0x3FB972DD),
                                   W::Bytes{0x43, 0x00}});
    // For the form's user scale, ScaleWidth 5366.681 is ClientWidth 5715 divided by 1.0649, and
    // ScaleHeight 2433.018 is 3525 divided by 1.4488. The zero origin writes no ScaleLeft or
    // ScaleTop.
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "ScaleMode"), block)
        .Property(CodeOf(kForm, "Pos"), Concat({W::I32(60), W::I32(345), W::I32(5715), W::I32(3525)}))
        .End()
        .Raw({0x01});
    // Picture1 stores origin -10, 2.5 and factors 2 and 4. The expected ScaleWidth 375 equals (810
    // − 60) / 2 and ScaleHeight 176.25 equals (765 − 60) / 4, measured against its outer Width 810
    // and Height 765.
    form.Begin("Picture1", kPictureBox)
        .Property(CodeOf(kPictureBox, "Left"), W::Position(0, 0, 810, 765))
        .Property(CodeOf(kPictureBox, "ScaleMode"), Concat({W::Bytes{0, 0}, single(-10), single(2.5f),
                                                            single(2), single(4), W::Bytes{0x43, 0x00}}))
        .End();
    // A mode other than user is written as its number alone, here 3, with no sizes after it.
    form.Begin("Picture2", kPictureBox).Property(CodeOf(kPictureBox, "ScaleMode"), {0x03, 0x00, 0x43, 0x00}).End();
    form.Raw(kEndOfForm);
    EXPECT_EQ(Write(form).text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   ScaleMode       =   0\r\n"
              "   ScaleWidth      =   5366.681\r\n"
              "   ScaleHeight     =   2433.018\r\n"
              "   ClientLeft      =   60\r\n"
              "   ClientTop       =   345\r\n"
              "   ClientWidth     =   5715\r\n"
              "   ClientHeight    =   3525\r\n"
              "   Begin VB.PictureBox Picture1\r\n"
              "      Left            =   0\r\n"
              "      Top             =   0\r\n"
              "      Width           =   810\r\n"
              "      Height          =   765\r\n"
              "      ScaleMode       =   0\r\n"
              "      ScaleLeft       =   -10\r\n"
              "      ScaleTop        =   2.5\r\n"
              "      ScaleWidth      =   375\r\n"
              "      ScaleHeight     =   176.25\r\n"
              "   End\r\n"
              "   Begin VB.PictureBox Picture2\r\n"
              "      ScaleMode       =   3\r\n"
              "   End\r\n"
              "End\r\n");
}

// Each quote inside the text is written twice, so the whole text stays one quoted value.
TEST(FormText, QuotesInsideTextsAreDoubled) {
    W form;
    form.Begin("Form1", kForm)
        .Property(CodeOf(kForm, "Caption"), W::Text("Use \"regular expression\" matching"))
        .End()
        .Raw({0x04});
    EXPECT_EQ(Write(form).text,
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Caption         =   \"Use \"\"regular expression\"\" matching\"\r\n"
              "End\r\n");
}

// The frx file keeps its UTF-8 name on disk; the form text names it in the program's
// code page, as it does every other text.
TEST(FormText, FrxNameInTheProgramsCodePage) {
    // Icon holds a five-byte picture, so the export must write an frx and name it on the Icon
    // line.
    W form;
    form.Begin("Form1", kForm).Property(CodeOf(kForm, "Icon"), W::Picture(W::Bytes(5, 0x42))).End().Raw({0x04});
    SyntheticOptions options;
    // Under locale 0x804 the frx name's bytes in the form text differ from the UTF-8 bytes of the
    // file on disk.
    options.lcid = 0x804;
    auto d = Decode({form}, {}, options);
    const std::filesystem::path path = d->dir.path() / "\xE7\xAA\x97\xE4\xBD\x93.frm";  // 窗体.frm
    // No type library loader is passed, since the form has no external control to reference.
    ASSERT_EQ(WriteFormText(path.string(), d->program->m_forms.at(0), ContextOf(*d->program, nullptr, &d->sink)), 1);
    EXPECT_EQ(ReadText(path), "VERSION 5.00\r\n"
                              "Begin VB.Form Form1\r\n"
                              "   Icon            =   \"\xB4\xB0\xCC\xE5.frx\":0\r\n"
                              "End\r\n");
    // The frx sits beside the form file under the same UTF-8 base name.
    EXPECT_TRUE(std::filesystem::exists(d->dir.path() / "\xE7\xAA\x97\xE4\xBD\x93.frx"));
    EXPECT_TRUE(d->sink.messages.empty());
}

// A Tag stored as wide text is converted to the program's code page on writing, and a character
// the code page lacks becomes ?.
TEST(FormText, WideTextsInTheProgramsCodePage) {
    struct Case {
        uint32_t lcid;
        std::u16string tag;
        std::string line;  // in the program's code page
    };
    const Case cases[] = {
        {0x804, u"\u6570\u636E", "   Tag             =   \"\xCA\xFD\xBE\xDD\"\r\n"},
        {0x409, u"a\u6570", "   Tag             =   \"a?\"\r\n"},  // no such character in 1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The wide value is a count of UTF-16 units followed by each unit, all written with
        // W::I16.
        W::Bytes wide = W::I16(static_cast<int16_t>(c.tag.size()));
        for (char16_t unit : c.tag)
            for (uint8_t b : W::I16(static_cast<int16_t>(unit))) wide.push_back(b);
        W form;
        form.Begin("Form1", kForm).Property(CodeOf(kForm, "Tag"), wide).End().Raw({0x04});
        SyntheticOptions options;
        options.lcid = c.lcid;
        auto d = Decode({form}, {}, options);
        const std::filesystem::path path = d->dir.path() / "Form1.frm";
        // The conversion runs here with neither a loader nor a sink.
        ASSERT_EQ(WriteFormText(path.string(), d->program->m_forms.at(0), ContextOf(*d->program, nullptr, nullptr)), 1);
        EXPECT_EQ(ReadText(path), "VERSION 5.00\r\nBegin VB.Form Form1\r\n" + c.line + "End\r\n");
    }
}

// Of three external controls, two share one class from MSCOMCTL.OCX, whose library is found, and
// one comes from MISSING.OCX, which has none. Only the found library gets an Object line, yet
// every control's block is written with its extents.
TEST(FormText, OneReferenceLinePerComponentWhoseLibraryReads) {
    W form;
    form.Begin("Form1", kForm).End().Raw({0x01});
    form.Begin("ListView1", kExternal).Raw(ExternalBody("MSComctlLib.ListView", 2990, 1720)).Close();
    form.Begin("Thing1", kExternal).Raw(ExternalBody("Missing.Thing", 1, 2)).Close();
    form.Begin("ListView2", kExternal).Raw(ExternalBody("MSComctlLib.ListView", 10, 20)).Close();
    form.Raw({0x04});
    const std::vector<ExternalSpec> externals = {{"MSCOMCTL.OCX", "MSComctlLib.ListView"},
                                                 {"MISSING.OCX", "Missing.Thing"}};
    // The library is found by base name, whatever its case, in the program's folder.
    auto d = Decode({form}, externals);
    // The library is written after decoding but before the loader is made. Its lower-case name
    // matches MSCOMCTL.OCX, and Msft's arguments 2 and 0 appear as #2.0 in the reference.
    d->dir.Write("mscomctl.ocx", Msft(1, false, 2, 0));
    const TypeLibLoader loader({d->dir.path()});
    const std::filesystem::path path = d->dir.path() / "Form1.frm";
    ASSERT_EQ(WriteFormText(path.string(), d->program->m_forms.at(0), ContextOf(*d->program, &loader, &d->sink)), 1);
    EXPECT_EQ(ReadText(path), std::string("VERSION 5.00\r\n"
                                          "Object=\"{") + kMsftGuidText +
                                  "}#2.0#0\"; \"MSCOMCTL.OCX\"\r\n"
                                  "Begin VB.Form Form1\r\n"
                                  "   Begin MSComctlLib.ListView ListView1\r\n"
                                  "      _ExtentX        =   2990\r\n"
                                  "      _ExtentY        =   1720\r\n"
                                  "   End\r\n"
                                  "   Begin Missing.Thing Thing1\r\n"
                                  "      _ExtentX        =   1\r\n"
                                  "      _ExtentY        =   2\r\n"
                                  "   End\r\n"
                                  "   Begin MSComctlLib.ListView ListView2\r\n"
                                  "      _ExtentX        =   10\r\n"
                                  "      _ExtentY        =   20\r\n"
                                  "   End\r\n"
                                  "End\r\n");
    // The library that cannot be found leaves no message in the sink.
    EXPECT_TRUE(d->sink.messages.empty());
}

TEST(FormText, ExportingTwiceAppendsToTheFrxAndNamesTheNewOffsets) {
    const W::Bytes image(37, 0x5A);  // the picture value takes 4 + 8 + 37 = 49 bytes
    W form;
    form.Begin("Form1", kForm).End().Raw({0x01});
    form.Begin("List1", kListBox).Property(CodeOf(kListBox, "List"), W::TextList({"a", "bc"})).End();
    form.Begin("Picture1", kPictureBox).Property(CodeOf(kPictureBox, "Picture"), W::Picture(image)).End();
    form.Raw(kEndOfForm);
    auto d = Decode({form});
    const std::filesystem::path path = d->dir.path() / "Form1.frm";
    // One context serves both exports, so the second export appends to the same frx.
    const FormTextContext context = ContextOf(*d->program, nullptr, &d->sink);
    // Runs one export and returns the List and Picture lines, each followed by |, with - standing
    // in for a line that is not found.
    auto lines = [&] {
        EXPECT_EQ(WriteFormText(path.string(), d->program->m_forms.at(0), context), 1);
        const std::string text = ReadText(path);
        std::string found;
        for (const char* key : {"List            =   ", "Picture         =   "}) {
            const size_t at = text.find(key);
            found += at == std::string::npos ? "-" : text.substr(at, text.find("\r\n", at) - at);
            found += "|";
        }
        return found;
    };
    // The list is 11 bytes (count, a u16, two counted items), the picture 49: the second
    // export starts at 60 = 0x3C; list offsets are upper case, picture offsets lower.
    EXPECT_EQ(lines(), "List            =   \"Form1.frx\":0|Picture         =   \"Form1.frx\":b|");
    // The second picture follows the second list at 60 + 11 = 71, which is written as 47.
    EXPECT_EQ(lines(), "List            =   \"Form1.frx\":3C|Picture         =   \"Form1.frx\":47|");
    // Both exports' data stay: the list as stored, then the picture's size and block.
    const std::string list = std::string("\x02\x00", 2) + "??" + std::string("\x01\x00" "a" "\x02\x00" "bc", 7);
    // The picture's first field is 45 = 8 + 37, its size field is 37, and then come the 37 bytes
    // of the image.
    const std::string picture = std::string("\x2D\x00\x00\x00", 4) + "????" + std::string("\x25\x00\x00\x00", 4) +
                                std::string(37, 'Z');
    std::string frx = ReadText(d->dir.path() / "Form1.frx");
    // The frx holds two exports of 60 bytes each.
    ASSERT_EQ(frx.size(), 120u);
    // Positions 2, 3 and 15 to 18 are the unread fields of the first export's list and picture.
    // Positions 62, 63 and 75 to 78 are the same fields, 60 bytes later.
    for (size_t at : {2, 3, 15, 16, 17, 18, 62, 63, 75, 76, 77, 78}) frx[at] = '?';  // bytes the decoder does not read
    EXPECT_EQ(frx, list + picture + list + picture);
}

// A path inside a folder that does not exist makes WriteFormText return 0 without reporting
// anything.
TEST(FormText, TargetThatCannotBeCreatedGivesZeroAndNoMessage) {
    W form;
    form.Begin("Form1", kForm).End().Raw({0x04});
    auto d = Decode({form});
    const std::filesystem::path path = d->dir.path() / "no such folder" / "Form1.frm";
    EXPECT_EQ(WriteFormText(path.string(), d->program->m_forms.at(0), ContextOf(*d->program, nullptr, &d->sink)), 0);
    EXPECT_TRUE(d->sink.messages.empty());
}

TEST(FormText, EntriesOutsideTheBytesWriteNoValue) {
    // A hand-made list over a small buffer: the form's name lies inside, the caption's
    // value runs past the end, and the button's Name entry points nowhere.
    std::vector<uint8_t> bytes = {5, 0, 'F', 'o', 'r', 'm', '1', 0, kForm, 9, 0, 'x'};
    static const PropertyInfo kName{-1, "Name", vkText, kAccessorRead};
    static const PropertyInfo kCaption{1, "Caption", vkText, kAccessorRead};
    static const PropertyInfo kLeft{4, "Left", vkPosition, kAccessorRead};
    // Two records, the form and a button, are each built by hand as a list of entries rather than
    // decoded.
    ControlList list(2);
    list[0] = {{kForm, 0, bytes.data(), &kName}, {0, 0, bytes.data() + 9, &kCaption}};
    list[1] = {{kCommandButton, 1, bytes.data() + 1000, &kName}, {0, 0, bytes.data() + 10, &kLeft}};
    FormTextContext context;
    // The buffer's extent is given here, and the caption, the button's name and Left all fall
    // outside it.
    context.bytes = {bytes.data(), bytes.size()};
    RecordingSink sink;
    context.sink = &sink;
    TempDir dir;
    const std::filesystem::path path = dir.path() / "Form1.frm";
    ASSERT_EQ(WriteFormText(path.string(), list, context), 1);
    // The form's name is read, the caption and the button's Left write no line, and the button's
    // block opens with an empty name.
    EXPECT_EQ(ReadText(path),
              "VERSION 5.00\r\n"
              "Begin VB.Form Form1\r\n"
              "   Begin VB.CommandButton \r\n"
              "   End\r\n"
              "End\r\n");
}

}  // namespace
}  // namespace qm::test
