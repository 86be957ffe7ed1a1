// The form data decoder on synthetic forms: value sizes that move the stream on, the
// record key and nesting, pictures and their owners, external control headers, the
// parse-properties switch, and malformed form data that must end in a message.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "forms/PropertyText.h"

namespace qm::test {
namespace {

using W = FormDataWriter;

// Class indexes that Begin writes into each record and that FindMember takes with a property code
// to pick a member row; the key tests below show the class in the key's low byte (kTimer 11 gives
// key 0x0009000B).
constexpr uint8_t kLabel = 1, kFrame = 3, kCommandButton = 4, kCheckBox = 5, kComboBox = 7, kTimer = 11,
                  kPrinter = 12, kForm = 13, kMenu = 19;
// kExternal records carry an ExternalClass name right after Begin, and their contents follow fixed
// layouts rather than coded properties.
constexpr uint8_t kPictureBox = 0, kExternal = 255;
const W::Bytes kEndOfForm = {0x02, 0x04};  // back to the form, end of form

// Rows passed to SyntheticVb::AddExternal; the component walk keeps only the first row for each
// file name.
struct ExternalRow {
    std::string fileName, controlClass;
};

// A program built around the given form bodies, loaded and decoded.
struct Decoded {
    // Declared before program, so the program is destroyed before the directory it was loaded
    // from.
    TempDir dir;
    // Collects LoadBytes messages apart from sink, so tests can check ParseForms messages alone.
    RecordingSink loadSink;
    RecordingSink sink;
    std::unique_ptr<CVBProgram> program;
    // Filled in Decode from the form data VA plus kFormDataHeaderSize, so offsets count from the
    // first byte after the form data header.
    std::vector<size_t> bodyOffsets;  // file offset of each form body

    // Uses at(), so asking for a form that the decoder dropped throws instead of reading past the
    // vector.
    const ControlList& Form(size_t i) const { return program->m_forms.at(i); }
    // Offset of an entry's value from the start of its form's body.
    size_t BodyOffset(size_t form, const PropertyValue& entry) const {
        // The entry's value is mapped back to its file offset, then made relative to the body; the
        // sizes test expects 13 for the first value of a control named "Ctl".
        return program->FileOffsetOf(entry.value) - bodyOffsets.at(form);
    }
    // The front entry of each record is its name entry, which holds the record's depth.
    std::vector<int32_t> Depths(size_t form) const {
        std::vector<int32_t> depths;
        for (const ControlRecord& r : Form(form)) depths.push_back(r.front().depth);
        return depths;
    }
    std::vector<std::string> Names(size_t form) const {
        std::vector<std::string> names;
        for (const ControlRecord& r : Form(form)) {
            ControlHeader h;
            // A failed read only adds a nonfatal failure; the default name is still pushed, so the
            // list keeps one name per record.
            EXPECT_TRUE(ReadControlHeader(*program, r, h));
            names.emplace_back(h.name);
        }
        return names;
    }
    int64_t Number(const PropertyValue& entry) const {
        DecodedValue v;
        // On failure the number of a default DecodedValue is returned after the failure is
        // recorded.
        EXPECT_TRUE(DecodeValue(*program, entry, v));
        return v.number;
    }
};

// patch, when given, changes the built file before it is loaded.
std::unique_ptr<Decoded> Decode(const std::vector<W::Bytes>& bodies, bool parseProperties = true,
                                const std::vector<ExternalRow>& externals = {},
                                const std::function<void(SyntheticVb&, W::Bytes&)>& patch = {}) {
    auto d = std::make_unique<Decoded>();
    SyntheticVb vb;
    std::vector<uint32_t> formVas;
    // Each body becomes one form, and its VA is kept to find the body in the built file.
    for (const W::Bytes& body : bodies) formVas.push_back(vb.AddForm(body));
    for (const ExternalRow& e : externals) vb.AddExternal(e.fileName, e.controlClass);
    W::Bytes file = vb.Build();
    // The patch runs after Build and before loading, so it can corrupt table entries; body offsets
    // below still come from the unpatched VAs.
    if (patch) patch(vb, file);
    for (uint32_t va : formVas) d->bodyOffsets.push_back(vb.FileOffsetOfVa(va + kFormDataHeaderSize));
    d->program = LoadBytes(d->dir, file, d->loadSink);
    // A failed load returns with program null, and ParseForms is not called.
    if (!d->program) {
        ADD_FAILURE() << "synthetic program did not load";
        return d;
    }
    // ParseForms fills m_forms, m_pictures and m_components and reports problems to sink; with
    // parseProperties false, records keep only their name entries.
    ParseForms(*d->program, parseProperties, d->sink);
    return d;
}

// A form without controls.
W EmptyForm(const std::string& name) {
    W w;
    // The 0x04 right after the form record ends the form at depth 0, so the form has one record.
    w.Begin(name, kForm).End().Raw({0x04});
    return w;
}

W FormRecord(const std::string& name = "Form1") {
    W w;
    // Callers end the body with kEndOfForm: the 0x02 comes back to depth 0 before the 0x04.
    w.Begin(name, kForm).End().Raw({0x01});  // its controls follow one level down
    return w;
}

// ---- value sizes ----

struct SizeCase {
    const char* what;
    uint8_t classIndex;
    uint8_t code;
    // The bytes written after the code; W helpers build each kind.
    W::Bytes value;
    // Bytes the decoder must step over; "text" shows 3 characters taking 6 bytes, and the
    // 19-character text takes 22.
    size_t size;
    uint8_t tabIndexCode;  // a property that follows, to show where the stream went on
};

// A text whose length's first byte is 0x13 and whose first byte is 0 is still a text.
W::Bytes Text19FromZero() {
    W::Bytes b = W::Text(std::string(19, 'x'));
    // Only a content byte changes, so the expected size stays 22, the same as the plain 19-byte
    // case.
    b[2] = 0;
    return b;
}

TEST(FormDecoder, ValueSizesMoveTheStreamOnByTheirKind) {
    // Each case writes a control with one value and then a TabIndex; if the decoder takes a wrong
    // size, the TabIndex entry's offset and number both show it.
    const SizeCase cases[] = {
        {"wide position", kCommandButton, 4, W::WidePosition(1, 2, 3, 4), 18, 17},
        {"narrow position", kCommandButton, 4, W::Position(1, 2, 3, 4), 8, 17},
        {"text of 19 bytes, the first 0", kLabel, 1, Text19FromZero(), 22, 18},
        {"text of 19 bytes", kLabel, 1, W::Text(std::string(19, 'x')), 22, 18},
        {"text", kLabel, 1, W::Text("abc"), 6, 18},
        {"empty text list", kComboBox, 22, W::TextList({}), 2, 19},
        {"text list", kComboBox, 22, W::TextList({"abc", "defgh"}), 16, 19},
        {"no picture", kPictureBox, 3, W::NoPicture(), 4, 18},
        {"picture of 1000 bytes", kPictureBox, 3, W::Picture(W::Bytes(992, 0x42)), 1004, 18},
        {"font", kCommandButton, 29, W::Font("Arial", 90000, 400, 0, 0), 16, 17},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        W w = FormRecord();
        w.Begin("Ctl", c.classIndex).Property(c.code, c.value).Property(c.tabIndexCode, W::I16(7)).End();
        // 4 + 1 + 2 reaches the name length field, as in the key test, then 3 bytes for "Ctl",
        // then three single bytes, the last being the code; a name of another length moves
        // valueAt.
        const size_t valueAt = w.RecordStart() + 4 + 1 + 2 + 3 + 1 + 1 + 1;
        w.Raw(kEndOfForm);
        auto d = Decode({w.Body()});
        ASSERT_TRUE(d->sink.messages.empty());
        // The form record plus the control.
        ASSERT_EQ(d->Form(0).size(), 2u);
        const ControlRecord& r = d->Form(0)[1];
        // The name entry, the tested value and the TabIndex.
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(d->BodyOffset(0, r[1]), valueAt);
        // One code byte lies between this value's end and the next value: for "abc" the TabIndex
        // value sits at 13 + 6 + 1 = 20.
        EXPECT_EQ(d->BodyOffset(0, r[2]), valueAt + c.size + 1);
        EXPECT_EQ(r[1].info, FindMember(c.classIndex, c.code));
        EXPECT_EQ(d->Number(r[2]), 7);
    }
}

// A dropdown-list ComboBox (Style 2) stores its Text member with no value: the next
// entry follows the code at once, whatever its bytes (13 04 00 is TabIndex 4).
TEST(FormDecoder, DropdownListComboBoxTextHasNoValue) {
    // With 300 the bytes after the Text code differ from those of 4; both must leave Text empty,
    // so the decoder may not look at those bytes.
    const int16_t kTabIndexes[] = {4, 300};
    for (int16_t tabIndex : kTabIndexes) {
        SCOPED_TRACE(tabIndex);
        W w = FormRecord();
        // Property 1 with 0x02 sets the style, and the empty byte list writes code 12 with no
        // value.
        w.Begin("Combo1", kComboBox).Property(1, {0x02}).Property(12, {}).Property(19, W::I16(tabIndex));
        // Three bytes back from the end is the TabIndex code: one code byte plus the two-byte I16.
        const size_t tabIndexCodeAt = w.Size() - 3;
        w.Property(18, W::I16(9)).End().Raw(kEndOfForm);  // FontSize after it, read in step
        auto d = Decode({w.Body()});
        ASSERT_TRUE(d->sink.messages.empty());
        const ControlRecord& r = d->Form(0).at(1);
        ASSERT_EQ(r.size(), 5u);
        // The entry points at kEmptyTextRow, not the class's Text member, and its value offset is
        // where the next code starts.
        EXPECT_EQ(r[2].info, &kEmptyTextRow);
        EXPECT_EQ(d->BodyOffset(0, r[2]), tabIndexCodeAt);
        EXPECT_EQ(r[3].info, FindMember(kComboBox, 19));
        EXPECT_EQ(d->Number(r[3]), tabIndex);
        EXPECT_EQ(d->Number(r[4]), 9);
        DecodedValue text;
        ASSERT_TRUE(DecodeValue(*d->program, r[2], text));
        EXPECT_EQ(text.type, DecodedValue::Type::Text);
        EXPECT_EQ(text.text, "");
    }
    // Any other style stores the text.
    W w = FormRecord();
    // Style 1, so the text "abc" is stored and read.
    w.Begin("Combo1", kComboBox).Property(1, {0x01}).Property(12, W::Text("abc")).Property(19, W::I16(4)).End();
    w.Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    ASSERT_TRUE(d->sink.messages.empty());
    const ControlRecord& r = d->Form(0).at(1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(ValueText(*d->program, r[2], kComboBox), "abc");
    EXPECT_EQ(d->Number(r[3]), 4);
}

// ---- key, name entry, nesting ----

TEST(FormDecoder, NameEntryCarriesKeyDepthAndTheNameLengthField) {
    W w = FormRecord();
    // The two extra arguments come back as the header's number and index; the key test below shows
    // them in the key.
    w.Begin("cmd", kCommandButton, 7, 3).End();
    // The name entry's value points at this length field, not at the name's characters.
    const size_t nameField = w.RecordStart() + 4 + 1 + 2;
    // 0x03 starts a sibling at the same depth.
    w.Raw({0x03});  // same level
    w.Begin("cmd", kCommandButton, 7, 300).End().Raw({0x03});
    w.Begin("tmr", kTimer, 9).End().Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    ASSERT_TRUE(d->sink.messages.empty());
    ASSERT_EQ(d->Form(0).size(), 4u);

    const ControlRecord& member = d->Form(0)[1];
    ASSERT_EQ(member.size(), 1u);  // a stream that starts with 0xFF holds only the name
    // Low byte class 4, next byte index 3, next byte number 7, and the top bit for an array
    // member.
    EXPECT_EQ(member[0].key, 0x80070304u);
    EXPECT_EQ(member[0].depth, 1);
    EXPECT_EQ(member[0].info, &kNameRow);
    EXPECT_EQ(d->BodyOffset(0, member[0]), nameField);

    ControlHeader h;
    ASSERT_TRUE(ReadControlHeader(*d->program, d->Form(0)[2], h));
    EXPECT_EQ(h.name, "cmd");
    EXPECT_TRUE(h.arrayMember);
    EXPECT_EQ(h.index, 300);  // the header keeps the index that the key's bits cannot
    EXPECT_EQ(h.number, 7);
    // 300 is 0x12C: 0x2C lands in the index byte and the 0x01 falls in the number byte, which
    // already holds 7.
    EXPECT_EQ(d->Form(0)[2].front().key, 0x80072C04u);  // index 300 overlaps the number's bits

    EXPECT_EQ(d->Form(0)[3].front().key, 0x0009000Bu);
    // The form record sits at depth 0 and its three controls at depth 1.
    EXPECT_EQ(d->Depths(0), (std::vector<int32_t>{0, 1, 1, 1}));
}

struct MarkerCase {
    const char* what;
    W::Bytes markers;
    // menu says the record before the markers is a menu; subMenu says that menu has sub-menus.
    bool menu, subMenu;
    int32_t depthBefore;
    // 1 when the markers end the form, otherwise 0.
    int result;
    int32_t depthAfter;
    // Marker bytes read; the trailing non-marker byte is not counted.
    size_t consumed;
};

TEST(FormDecoder, BlockMarkersGiveTheNextDepthOrTheEnd) {
    // Worked cases: 02 03 from depth 2 steps up one level, then starts a sibling at depth 1; 02 02
    // 03 from 2 reaches 0; 02 04 from 1 ends the form at 0. After a menu, 02 goes down only when
    // it has sub-menus, each 03 goes up one level, 01 keeps the depth, and 04 00 ends the form
    // over two bytes without changing the depth.
    const MarkerCase cases[] = {
        {"into a frame", {0x01}, false, false, 1, 0, 2, 1},
        {"out of a frame to its siblings", {0x02, 0x03}, false, false, 2, 0, 1, 2},
        {"out of two levels", {0x02, 0x02, 0x03}, false, false, 2, 0, 0, 3},
        {"end of form after a child", {0x02, 0x04}, false, false, 1, 1, 0, 2},
        {"into a container by 05", {0x05}, false, false, 1, 0, 2, 1},
        {"no marker", {}, false, false, 1, 0, 1, 0},
        {"menu with sub-menus", {0x02}, true, true, 1, 0, 2, 1},
        {"menu without sub-menus reads on", {0x02}, true, false, 1, 0, 1, 1},
        {"menu closes its parent", {0x03, 0x03}, true, false, 3, 0, 1, 2},
        {"menu 01 stays", {0x01}, true, false, 2, 0, 2, 1},
        {"menu ends the form over two bytes", {0x04, 0x00}, true, false, 1, 1, 1, 2},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.what);
        W::Bytes bytes = c.markers;
        // The scan must stop at this byte, so consumed shows exactly where markers end.
        bytes.push_back(0x30);  // the first byte of the next record's length
        size_t p = 0;
        int32_t depth = c.depthBefore;
        EXPECT_EQ(ScanBlockMarkers({bytes.data(), bytes.size()}, p, c.menu, c.subMenu, depth), c.result);
        EXPECT_EQ(depth, c.depthAfter);
        EXPECT_EQ(p, c.consumed);
    }
    // Markers that run to the end of the bytes end nothing and leave p at the end.
    const W::Bytes run(16, 0x02);
    size_t p = 0;
    int32_t depth = 0;
    // Sixteen 0x02 from depth 0 return 0, and p stops at the end without reading past it.
    EXPECT_EQ(ScanBlockMarkers({run.data(), run.size()}, p, false, false, depth), 0);
    EXPECT_EQ(p, run.size());
}

TEST(FormDecoder, FramesAndSubMenusNestTheirChildren) {
    W w = FormRecord();
    // The 0x01 after the frame puts "inner" one level down.
    w.Begin("fra", kFrame).Property(1, W::Text("Frame")).End().Raw({0x01});
    w.Begin("inner", kLabel).End().Raw({0x02, 0x03});
    w.Begin("lbl", kLabel).End().Raw({0x03});
    // Property 7 with 0xFF marks sub-menus, so the 0x02 that follows goes into mnuOpen.
    w.Begin("mnuFile", kMenu).Property(3, W::Text("&File")).Property(7, {0xFF}).End().Raw({0x02});
    // After a menu, 0x03 closes the parent level, so mnuHelp comes back to depth 1.
    w.Begin("mnuOpen", kMenu).Property(3, W::Text("&Open")).End().Raw({0x03});
    w.Begin("mnuHelp", kMenu).Property(3, W::Text("&Help")).End().Raw({0x04, 0x00});
    auto on = Decode({w.Body()});
    ASSERT_TRUE(on->sink.messages.empty());
    EXPECT_EQ(on->Names(0),
              (std::vector<std::string>{"Form1", "fra", "inner", "lbl", "mnuFile", "mnuOpen", "mnuHelp"}));
    EXPECT_EQ(on->Depths(0), (std::vector<int32_t>{0, 1, 2, 1, 1, 2, 1}));

    // Without properties no menu is known to have sub-menus; the rest of the nesting stays.
    auto off = Decode({w.Body()}, false);
    ASSERT_TRUE(off->sink.messages.empty());
    // Without property 7 read, mnuFile's 0x02 reads on at depth 1, mnuOpen's 0x03 then drops to 0,
    // and mnuHelp sits at depth 0.
    EXPECT_EQ(off->Depths(0), (std::vector<int32_t>{0, 1, 2, 1, 1, 1, 0}));
    for (const ControlRecord& r : off->Form(0)) EXPECT_EQ(r.size(), 1u);
}

// ---- pictures, skipped classes, external controls ----

TEST(FormDecoder, PicturesNameTheirOwnerAndExternalHeadersGiveFixedEntries) {
    W first = EmptyForm("First");

    W w = FormRecord("Second");
    // The Printer record has no coded members, so the decoder skips it by its length and makes no
    // record for it.
    w.Begin("prn", kPrinter).Raw({0xAA, 0xBB}).Close().Raw({0x03});  // no members: skipped by its length
    // External control, form B: index, position, tab index, nine bytes, persisted data with extents.
    w.Begin("lv", kExternal).Raw(W::ExternalClass("MSComctlLib.ListView"));
    // The index 2, the Position and the TabIndex 5 come back as the first three fixed entries.
    w.Raw({0x01}).Raw(W::I16(2)).Raw({0x03}).Raw(W::Position(10, 20, 300, 400)).Raw({0x0F}).Raw(W::I16(5));
    // The last two I32s, 5080 and 2540, are read back as ExtentX and ExtentY.
    w.Raw(W::Bytes(9, 0)).Raw(W::I32(0x12344321)).Raw(W::I32(0)).Raw(W::I32(5080)).Raw(W::I32(2540));
    w.Close().Raw({0x03});
    w.Begin("pic", kPictureBox).Property(3, W::Picture(W::Bytes(100, 0x42)));
    // A picture of 100 data bytes takes 112 bytes, as 992 took 1004 in the sizes test.
    const size_t pictureAt = w.Size() - 112;  // the size field of the picture value
    // Code 43 is DragIcon; NoPicture gives it size −1.
    w.Property(43, W::NoPicture()).End().Raw({0x03});
    // External control, form A: marker, a byte, block size, block (with extents), Left, Top.
    W::Bytes block = W::I32(0x12344321);
    // After the tag, three I32s: 0, then 1111 and 2222, which are read as the extents.
    for (int32_t v : {0, 1111, 2222}) {
        const W::Bytes field = W::I32(v);
        block.insert(block.end(), field.begin(), field.end());
    }
    w.Begin("grid", kExternal).Raw(W::ExternalClass("MSFlexGridLib.MSFlexGrid")).Raw(W::I32(0x09424C2D)).Raw({0});
    // The block size lets the decoder step over the block; −120 and 360 come back as Left and Top.
    w.Raw(W::I32(static_cast<int32_t>(block.size()))).Raw(block).Raw({0}).Raw(W::I32(-120)).Raw({0}).Raw(W::I32(360));
    w.Close().Raw(kEndOfForm);

    // ListView and TreeView share one file name, so only two components are expected.
    auto d = Decode({first.Body(), w.Body()}, true, {{"MSCOMCTL.OCX", "MSComctlLib.ListView"},
                                                     {"MSCOMCTL.OCX", "MSComctlLib.TreeView"},
                                                     {"MSFLXGRD.OCX", "MSFlexGridLib.MSFlexGrid"}});
    ASSERT_TRUE(d->sink.messages.empty());
    ASSERT_EQ(d->program->m_forms.size(), 2u);
    // No "prn" name appears: the Printer gives no record.
    EXPECT_EQ(d->Names(1), (std::vector<std::string>{"Second", "lv", "pic", "grid"}));

    const ControlRecord& lv = d->Form(1)[1];
    ControlHeader h;
    ASSERT_TRUE(ReadControlHeader(*d->program, lv, h));
    EXPECT_EQ(h.externalClass, "MSComctlLib.ListView");
    ASSERT_EQ(lv.size(), 6u);
    const PropertyInfo* formB[] = {&kIndexRow, &kPosRow, &kTabIndexRow, &kExtentXRow, &kExtentYRow};
    // The name entry comes first, then form B's five fixed entries in this order.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lv[i + 1].info, formB[i]);
    EXPECT_EQ(d->Number(lv[1]), 2);
    DecodedValue pos;
    ASSERT_TRUE(DecodeValue(*d->program, lv[2], pos));
    EXPECT_EQ(pos.rect.width, 300);
    EXPECT_EQ(d->Number(lv[3]), 5);
    EXPECT_EQ(d->Number(lv[4]), 5080);
    EXPECT_EQ(d->Number(lv[5]), 2540);

    const ControlRecord& grid = d->Form(1)[3];
    ASSERT_EQ(grid.size(), 5u);
    const PropertyInfo* formA[] = {&kLeftRow, &kTopRow, &kExtentXRow, &kExtentYRow};
    // Form A gives Left and Top first, then the extents from the block.
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(grid[i + 1].info, formA[i]);
    EXPECT_EQ(d->Number(grid[1]), -120);
    EXPECT_EQ(d->Number(grid[2]), 360);
    EXPECT_EQ(d->Number(grid[3]), 1111);
    EXPECT_EQ(d->Number(grid[4]), 2222);

    // The picture box is the third record of form 1: the Printer took no position.
    const uint32_t owner = (1u << 16) | 2u;
    ASSERT_EQ(d->program->m_pictures.size(), 1u);
    const PictureEntry& picture = d->program->m_pictures[0];
    // The owner key holds the form index in its upper 16 bits and the record position in its lower
    // bits.
    EXPECT_EQ(picture.owner, owner);
    EXPECT_EQ(picture.info, FindMember(kPictureBox, 3));
    // The picture's data points at the value's size field.
    EXPECT_EQ(d->program->FileOffsetOf(picture.data) - d->bodyOffsets[1], pictureAt);
    const ControlRecord& pic = d->Form(1)[2];
    ASSERT_EQ(pic.size(), 3u);
    EXPECT_EQ(pic[1].key, owner);
    EXPECT_EQ(pic[2].key, owner);  // DragIcon of size −1: the owner, but no picture entry
    EXPECT_EQ(pic[2].info->name, "DragIcon");

    // The external components are walked after the forms, the first of each file name kept.
    ASSERT_EQ(d->program->m_components.size(), 2u);
    // The file names are kept in the order the external rows were added.
    EXPECT_EQ(d->program->m_components[1].controlClass, "MSFlexGridLib.MSFlexGrid");
}

TEST(FormDecoder, WithoutPropertiesOnlyNamesAndNoPictures) {
    W w = FormRecord();
    w.Begin("pic", kPictureBox).Property(3, W::Picture(W::Bytes(50, 1))).Property(18, W::I16(1)).End();
    w.Raw({0x03});
    // Twelve zero bytes of external data; without properties they are skipped by the record
    // length, not parsed.
    w.Begin("lv", kExternal).Raw(W::ExternalClass("X.Y")).Raw(W::Bytes(12, 0)).Close().Raw(kEndOfForm);
    auto d = Decode({w.Body()}, false);
    ASSERT_TRUE(d->sink.messages.empty());
    ASSERT_EQ(d->Form(0).size(), 3u);
    // Each record keeps only its name entry.
    for (const ControlRecord& r : d->Form(0)) EXPECT_EQ(r.size(), 1u);
    EXPECT_TRUE(d->program->m_pictures.empty());
}

// ---- malformed form data ----

TEST(FormDecoder, CodePastTheRecordEndStopsTheWalkKeepingEarlierForms) {
    W good = FormRecord("Good");
    good.Begin("pic", kPictureBox).Property(3, W::Picture(W::Bytes(20, 1))).End().Raw(kEndOfForm);

    W bad = FormRecord("Bad");
    bad.Begin("pic", kPictureBox).Property(3, W::Picture(W::Bytes(20, 1))).End().Raw({0x03});
    bad.Begin("lbl", kLabel).Property(1, W::Text("abc")).Property(18, W::I16(1)).End();
    // Thirteen is the offset of the first value for a three-byte name, as in the sizes test;
    // compare 13 + 6 = 19 in the next test, where the TabIndex code is read.
    bad.SetLength(4 + 1 + 2 + 3 + 1 + 1 + 1);  // ends after the first value: the next code lies beyond
    bad.Raw(kEndOfForm);

    W later = EmptyForm("Later");

    // The external row shows that components are not walked once a form fails.
    auto d = Decode({good.Body(), bad.Body(), later.Body()}, true, {{"A.OCX", "A.B"}});
    EXPECT_EQ(d->sink.Ids(), std::vector<unsigned>{IDS_UNKNOWN_FORMAT});
    EXPECT_EQ(d->sink.messages[0].icon, MessageIcon::Error);
    ASSERT_EQ(d->program->m_forms.size(), 1u);
    // Forms from the failed one onward are dropped, "Later" included.
    EXPECT_EQ(d->Names(0), (std::vector<std::string>{"Good", "pic"}));
    // Pictures found before the failure stay, the one of the dropped form included.
    ASSERT_EQ(d->program->m_pictures.size(), 2u);
    // Form 1, record 1: the picture of the dropped "Bad" form stays.
    EXPECT_EQ(d->program->m_pictures[1].owner, (1u << 16) | 1u);
    EXPECT_TRUE(d->program->m_components.empty());  // the component walk does not run
}

TEST(FormDecoder, CodeAtTheRecordEndIsStillRead) {
    W w = FormRecord();
    w.Begin("lbl", kLabel).Property(1, W::Text("abc")).Property(18, W::I16(1)).End();
    // 13 plus the 6-byte "abc" text ends the record on the TabIndex code, which is still read.
    w.SetLength(4 + 1 + 2 + 3 + 1 + 1 + 1 + 6);  // the end is the TabIndex code itself
    w.Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    EXPECT_TRUE(d->sink.messages.empty());
    ASSERT_EQ(d->program->m_forms.size(), 1u);
    // Name, caption and TabIndex.
    EXPECT_EQ(d->Form(0)[1].size(), 3u);
}

TEST(FormDecoder, UnknownPropertiesStopTheWalk) {
    struct Case {
        const char* what;
        uint8_t classIndex, code;
    };
    // Each case stops the walk with IDS_UNKNOWN_PROPERTY: a code not in the class, a member whose
    // value is not stored, and a method code.
    const Case cases[] = {
        {"code the class does not hold", kTimer, 200},
        {"member without a stored value", kPictureBox, 20},
        {"method", kCommandButton, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W first = EmptyForm("First");
        W w = FormRecord();
        // Eight zero bytes follow the code but are never read, because the code is refused first.
        w.Begin("ctl", c.classIndex).Property(c.code, W::Bytes(8, 0)).End().Raw(kEndOfForm);
        auto d = Decode({first.Body(), w.Body()});
        EXPECT_EQ(d->sink.Ids(), std::vector<unsigned>{IDS_UNKNOWN_PROPERTY});
        // The empty form before the failing one is kept.
        EXPECT_EQ(d->program->m_forms.size(), 1u);
    }
}

TEST(FormDecoder, CorruptFormsEndInAMessageNotALoop) {
    struct Case {
        const char* what;
        W::Bytes body;
        bool parseProperties;
    };
    std::vector<Case> cases;
    {
        W w = FormRecord();
        // With properties off, the record is skipped by its length, and a length of 0 would not
        // advance the stream.
        w.Begin("zero", kTimer).End().SetLength(0).Raw(kEndOfForm);
        cases.push_back({"zero record length, skipped by length", w.Body(), false});
    }
    {
        W w = FormRecord();
        w.Begin("zero", kPrinter).Close().SetLength(0).Raw(kEndOfForm);
        cases.push_back({"zero record length of a class without members", w.Body(), true});
    }
    {
        W w = FormRecord();
        // No end marker follows, so only the length bounds the walk.
        w.Begin("far", kPrinter).Close().SetLength(0x7FFFFFF0);
        cases.push_back({"record length past the image (no end marker)", w.Body(), true});
    }
    {
        W w;
        // 300 bytes of 0x02 come straight after the form record, before a record of length 0.
        w.Begin("Form1", kForm).End().Raw(W::Bytes(300, 0x02)).Begin("zero", kPrinter).Close().SetLength(0);
        cases.push_back({"long marker run, then nothing readable", w.Body(), true});
    }
    {
        W w = FormRecord();
        w.Begin("pic", kPictureBox).Property(3, W::I32(0x7FFFFFF0)).End().Raw(kEndOfForm);
        cases.push_back({"picture past the image", w.Body(), true});
    }
    {
        W w = FormRecord();
        // −1 means no picture, so −2 is refused.
        w.Begin("pic", kPictureBox).Property(3, W::I32(-2)).End().Raw(kEndOfForm);
        cases.push_back({"picture size below -1", w.Body(), true});
    }
    {
        W w = FormRecord();
        w.Begin("ext", kExternal).Raw(W::ExternalClass("A.B")).Raw(W::I32(0x09424C2D)).Raw({0});
        w.Raw(W::I32(0x7FFFFFF0)).Close().Raw(kEndOfForm);
        cases.push_back({"external block size past the image", w.Body(), true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Decode({c.body}, c.parseProperties);
        EXPECT_EQ(d->sink.Ids(), std::vector<unsigned>{IDS_UNKNOWN_FORMAT});
        // The single form of each case is dropped.
        EXPECT_TRUE(d->program->m_forms.empty());
    }
}

TEST(FormDecoder, FormDataOutsideTheImageIsMalformed) {
    // The second GUI table entry names form data far beyond the image.
    auto d = Decode({EmptyForm("First").Body(), EmptyForm("Second").Body()}, true, {},
                    [](SyntheticVb& vb, W::Bytes& file) {
                        const size_t at = vb.FileOffsetOfVa(vb.GuiTableVa() + 0x50 + 0x48);
                        // All four bytes become 0x7F, a value far past the image.
                        for (size_t i = 0; i < 4; ++i) file[at + i] = 0x7F;
                    });
    EXPECT_EQ(d->sink.Ids(), std::vector<unsigned>{IDS_UNKNOWN_FORMAT});
    ASSERT_EQ(d->program->m_forms.size(), 1u);
    // The first form is decoded before the second entry is reached.
    EXPECT_EQ(d->Names(0), std::vector<std::string>{"First"});
}

// ---- values for people ----

TEST(PropertyText, ValuesReadByKind) {
    W w = FormRecord();
    w.Begin("chk", kCheckBox)
        .Property(1, W::Text("Caf\xE9"))                                  // code page 1252
        .Property(3, W::I32(static_cast<int32_t>(0x8000000Fu)))           // BackColor
        .Property(5, W::WidePosition(-15, 70000, 1200, 300))
        .Property(10, {0x00})                                             // Visible
        .Property(19, {0x01})                                             // Value
        .Property(24, {0x02, 0x00, 'h', 0x00, 0xAC, 0x20})                // Tag: "h€"
        .Property(32, W::Font("Tahoma", 97500, 700, 0x02 | 0x08, 134))
        .Property(38, W::Picture(W::Bytes(30, 7)))
        .End()
        .Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    ASSERT_TRUE(d->sink.messages.empty());
    const ControlRecord& r = d->Form(0)[1];
    ASSERT_EQ(r.size(), 9u);
    std::vector<std::string> texts;
    for (size_t i = 1; i < r.size(); ++i) texts.push_back(ValueText(*d->program, r[i], kCheckBox));
    // Values come out as UTF-8: the text and the two-byte-length UTF-16 Tag are converted; 97500
    // shows as 9.75pt; flags 0x02 and 0x08 show as italic and strikethrough; Visible 0 shows as
    // False.
    EXPECT_EQ(texts, (std::vector<std::string>{"Caf\xC3\xA9", "&H8000000F&", "-15, 70000, 1200, 300", "False",
                                               "1 - Checked", "h\xE2\x82\xAC",
                                               "Tahoma, 9.75pt, weight 700, charset 134, italic, strikethrough",
                                               "(picture, 30 bytes)"}));
    DecodedValue font;
    ASSERT_TRUE(DecodeValue(*d->program, r[7], font));
    EXPECT_EQ(font.type, DecodedValue::Type::Font);
    EXPECT_DOUBLE_EQ(font.font.size, 9.75);
    // Underline's flag was not set.
    EXPECT_FALSE(font.font.underline);
    // r[0] is the name entry.
    EXPECT_EQ(ValueText(*d->program, r[0], kCheckBox), "chk");  // the Name entry reads as a text
}

TEST(PropertyText, BytesAreSignedAsFormFilesWriteThem) {
    W w = FormRecord();
    w.Begin("Picture1", kPictureBox).Property(36, {0xFF}).Property(11, {0x63}).End().Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    const ControlRecord& r = d->Form(0).at(1);
    ASSERT_EQ(r.size(), 3u);
    // 0xFF reads as −1, not 255.
    EXPECT_EQ(d->Number(r[1]), -1);
    // 0x63 is 99, shown with its named meaning.
    EXPECT_EQ(ValueText(*d->program, r[2], kPictureBox), "99 - Custom");
}

TEST(PropertyText, MenuShortcutsAsFormFilesWriteThem) {
    // 1 to 26 give ^A to ^Z, 27 to 38 give F1 to F12, then the same twelve keys with ^, +, and +^,
    // then four named keys; 80 and −1 give empty text.
    const std::pair<int32_t, const char*> cases[] = {
        {0, ""},          {1, "^A"},         {19, "^S"},         {26, "^Z"},        {27, "{F1}"},
        {31, "{F5}"},     {38, "{F12}"},     {39, "^{F1}"},      {50, "^{F12}"},    {51, "+{F1}"},
        {62, "+{F12}"},   {63, "+^{F1}"},    {74, "+^{F12}"},    {75, "^{INSERT}"}, {76, "+{INSERT}"},
        {77, "{DEL}"},    {78, "+{DEL}"},    {79, "%{BKSP}"},    {80, ""},          {-1, ""},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ShortcutText(code), text) << code;
}

// A menu's Enabled and Shortcut are shown under those names; the members that the
// structure says (SubMenu_, IsSeperator_) are not shown.
TEST(PropertyText, MenuMembersShownUnderTheirFormFileNames) {
    W w = FormRecord();
    // Enabled is 0 and Shortcut is 19, which gives ^S; codes 6 and 7 are stored but not shown.
    w.Begin("mnuSave", kMenu).Property(3, W::Text("&Save")).Property(5, {0x00}).Property(6, {0x01});
    // After the menu, 03 closes the level and 04 00 ends the form.
    w.Property(7, {0x01}).Property(8, W::I16(19)).End().Raw({0x03, 0x04, 0x00});
    auto d = Decode({w.Body()});
    ASSERT_TRUE(d->sink.messages.empty());
    const ControlRecord& r = d->Form(0).at(1);
    ASSERT_EQ(r.size(), 6u);
    std::vector<std::string> shown;
    for (size_t i = 1; i < r.size(); ++i)
        if (!ShownName(*r[i].info).empty())
            shown.push_back(std::string(ShownName(*r[i].info)) + "=" + ValueText(*d->program, r[i], kMenu));
    EXPECT_EQ(shown, (std::vector<std::string>{"Caption=&Save", "Enabled=False", "Shortcut=^S"}));
}

// The scale block: the mode alone, or mode 0 with the user scale; the size in units is
// the client area's (a form's stored client area, a control's size less its border).
TEST(PropertyText, UserScaleFromTheBlockAndTheClientArea) {
    // Writes the float's bit pattern through W::I32.
    auto single = [](float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return W::I32(static_cast<int32_t>(bits));
    };
    // Two zero bytes for mode 0, the four singles, then a closing 0x43 0x00.
    auto userBlock = [&](float left, float top, float x, float y) {
        W::Bytes b = {0x00, 0x00};
        for (float f : {left, top, x, y})
            for (uint8_t byte : single(f)) b.push_back(byte);
        b.insert(b.end(), {0x43, 0x00});
        return b;
    };
    W w;
    w.Begin("Form1", kForm).Property(25, userBlock(0, 0, 1.5f, 3.0f));
    // 0x012C and 0x0096 give the 300 x 150 client area.
    w.Property(53, {0, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01, 0, 0, 0x96, 0, 0, 0}).End().Raw({0x01});  // 300 x 150
    w.Begin("Picture1", kPictureBox).Property(5, W::Position(0, 0, 810, 765)).Property(26, userBlock(10, -5, 2, 4));
    w.End();
    w.Begin("Picture2", kPictureBox).Property(5, W::Position(0, 0, 300, 300)).Property(26, userBlock(0, 0, 1, 1));
    // Property 36 set to 1 and 59 to 0 give the flat-border case below.
    w.Property(36, {0x01}).Property(59, {0x00}).End();
    // Mode 3 with no singles, a four-byte block.
    w.Begin("Picture3", kPictureBox).Property(26, {0x03, 0x00, 0x43, 0x00}).End().Raw(kEndOfForm);
    auto d = Decode({w.Body()});
    ASSERT_TRUE(d->sink.messages.empty());
    const ByteSpan file = d->program->FileCopy();
    struct Case {
        size_t control, entry;
        UserScale scale;
    };
    const Case cases[] = {
        {0, 1, {0, 0, 200, 50}},           // client area 300 x 150
        {1, 2, {10, -5, 375, 176.25f}},    // 3-D border: 810 - 60 and 765 - 60 twips
        {2, 2, {0, 0, 270, 270}},          // flat border: 300 - 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        UserScale scale;
        ASSERT_TRUE(RecordUserScale(file, d->Form(0).at(c.control), c.entry, scale));
        EXPECT_FLOAT_EQ(scale.left, c.scale.left);
        EXPECT_FLOAT_EQ(scale.top, c.scale.top);
        EXPECT_FLOAT_EQ(scale.width, c.scale.width);
        EXPECT_FLOAT_EQ(scale.height, c.scale.height);
        EXPECT_EQ(ValueText(*d->program, d->Form(0).at(c.control)[c.entry], c.control ? kPictureBox : kForm),
                  "0 - User");
    }
    UserScale none;
    EXPECT_FALSE(RecordUserScale(file, d->Form(0).at(3), 1, none)) << "mode 3 holds no user scale";
    EXPECT_EQ(ValueText(*d->program, d->Form(0).at(3)[1], kPictureBox), "3 - Pixel");
    // Entry 1 of Picture1 is its Position, not a scale block.
    EXPECT_FALSE(RecordUserScale(file, d->Form(0).at(1), 1, none)) << "not a scale block";
    // Zero left and top produce no lines; 1e-6 is written as "1E-06".
    EXPECT_EQ(UserScaleLines({0, 0, 5366.681f, 2433.018f}),
              (std::vector<std::pair<std::string_view, std::string>>{{"ScaleWidth", "5366.681"},
                                                                     {"ScaleHeight", "2433.018"}}));
    EXPECT_EQ(UserScaleLines({-2.5f, 1e-6f, 118.044f, 192}),
              (std::vector<std::pair<std::string_view, std::string>>{
                  {"ScaleLeft", "-2.5"}, {"ScaleTop", "1E-06"}, {"ScaleWidth", "118.044"}, {"ScaleHeight", "192"}}));
}

// Singles from a hostile file never give a size that is not a number.
TEST(PropertyText, UserScaleOfAZeroOrHugeUnitIsRefused) {
    // Each case is a pair of unit singles that must be refused.
    for (const W::Bytes& units : {W::Bytes{0, 0, 0, 0, 0, 0, 0, 0}, W::Bytes{0, 0, 0x80, 0x7F, 0, 0, 0x80, 0x7F},
                                  W::Bytes{1, 0, 0, 0, 1, 0, 0, 0}}) {
        // Ten zero bytes: mode 0 and zero left and top, as in userBlock.
        W::Bytes block(10, 0);
        block.insert(block.end(), units.begin(), units.end());
        block.insert(block.end(), {0x43, 0x00});
        W w;
        // A client area of 0x7F bytes, so only the units decide the refusal.
        w.Begin("Form1", kForm).Property(25, block).Property(53, W::Bytes(16, 0x7F)).End().Raw({0x04});
        auto d = Decode({w.Body()});
        ASSERT_TRUE(d->sink.messages.empty());
        UserScale scale;
        EXPECT_FALSE(RecordUserScale(d->program->FileCopy(), d->Form(0).at(0), 1, scale));
    }
}

}  // namespace
}  // namespace qm::test
