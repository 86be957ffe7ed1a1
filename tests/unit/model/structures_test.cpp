// The VB structure walks: objects, controls, handlers, GUI table, external
// components and project texts, including counts that the image cannot hold.
#include <gtest/gtest.h>

#include "SyntheticVb.h"
#include "TestFiles.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace qm::test {
namespace {

struct Fixture : LoadedProgram {
    // Builds the synthetic file and forwards it to the Bytes overload. That overload hides
    // LoadedProgram::Load, so its base call must be qualified or it would call itself.
    void Load(SyntheticVb& vb) { Load(vb.Build()); }
    void Load(const Bytes& file) {
        LoadedProgram::Load(file);
        ASSERT_NE(program, nullptr);
    }
};

// The cases expect controls when bit 0x80 is set, or when bit 0x02 comes with 0x2000 or 0x40000.
// So 0x2 alone, 0x42000 and 0xFFFFFF7D (every bit but 0x80 and 0x02) have none.
TEST(Structures, HasControlsFollowsTheFlagBits) {
    struct Case {
        uint32_t type;
        bool controls;
    } cases[] = {
        {0x00000000, false}, {0x00000080, true},  {0x00000082, true},   {0x00000002, false},
        {0x00002002, true},  {0x00040002, true},  {0x00042000, false},  {0x00018083, true},
        {0x00018001, false}, {0xFFFFFF7D, false}, {0xFFFFFFFF, true},   {0x00000083, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CVBProgram::HasControls(c.type), c.controls) << std::hex << c.type;
}

TEST(Structures, WalksObjectsControlsAndHandlers) {
    // The same layout runs twice, so both handler kinds get resolved: the P-code stub that leads
    // to a procedure descriptor, and the native stub that leads to machine code.
    for (bool pcode : {true, false}) {
        SCOPED_TRACE(pcode ? "P-code" : "native");
        SyntheticOptions o;
        o.pcode = pcode;
        SyntheticVb vb(o);
        uint32_t module = vb.AddObject("Module1", kModuleType);
        uint32_t form = vb.AddObject("Form1", kFormType);
        uint32_t button = vb.AddControl(form, {"Command1", "", 0xFFFF, 3});
        uint32_t arrayMember = vb.AddControl(form, {"Text1", "", 7, 2});
        uint32_t proc = vb.AddPCodeProc(form, {0x01, 0x02, 0x03});
        uint32_t machineCode = vb.AddBytes({0x55, 0x8B, 0xEC});
        uint32_t handler = pcode ? vb.AddPCodeStub(proc) : vb.AddNativeStub(machineCode);
        vb.SetHandler(form, button, 2, handler);
        Fixture f;
        f.Load(vb);
        const CVBProgram& p = *f.program;

        ASSERT_EQ(p.ObjectCount(), 2u);
        const ObjectDescriptor* d0 = p.GetObjectDescriptor(module);
        const ObjectDescriptor* d1 = p.GetObjectDescriptor(form);
        ASSERT_TRUE(d0 && d1);
        EXPECT_EQ(p.ObjectName(d0), "Module1");
        EXPECT_EQ(p.ObjectName(d1), "Form1");
        EXPECT_FALSE(CVBProgram::HasControls(d0->fObjectType));
        ASSERT_TRUE(CVBProgram::HasControls(d1->fObjectType));
        // Index 2 is one past the two objects, so the lookup yields null instead of reading past
        // the table.
        EXPECT_EQ(p.GetObjectDescriptor(2), nullptr);

        const OptionalObjectInfo* optional = p.GetOptionalObjectInfo(p.GetObjectInfo(d1));
        ASSERT_NE(optional, nullptr);
        ASSERT_EQ(p.ControlCount(optional), 2u);
        const ControlInfo* c0 = p.GetControlInfo(optional, 0);
        // arrayMember is the index AddControl returned for Text1. wIndex keeps the 7 given for it,
        // and the button keeps 0xFFFF.
        const ControlInfo* c1 = p.GetControlInfo(optional, arrayMember);
        ASSERT_TRUE(c0 && c1);
        EXPECT_EQ(p.ControlName(c0), "Command1");
        EXPECT_EQ(int{c0->wIndex}, 0xFFFF);
        EXPECT_EQ(int{c1->wIndex}, 7);
        EXPECT_EQ(p.EventCount(c0), 3u);
        // Only slot 2 of the button's three events holds a handler, so the empty slot 0 reads as
        // 0.
        EXPECT_EQ(p.GetEventHandler(c0, 0), 0u);
        EXPECT_EQ(p.GetEventHandler(c0, 2), handler);
        EXPECT_EQ(p.GetEventHandler(c0, 3), 0u);  // past the table
        if (pcode) {
            EXPECT_EQ(p.HandlerProcDescriptor(handler), proc);
            ByteSpan code = p.ProcCode(proc);
            ASSERT_EQ(code.size, 3u);
            EXPECT_EQ(code.data[0], 0x01);
            EXPECT_EQ(code.data[2], 0x03);
            // The procedure descriptor points back at the form's object info, the record its code
            // belongs to.
            EXPECT_EQ(uint32_t{p.GetProcDescriptor(proc)->lpObjectInfo}, vb.ObjectInfoVa(form));
        } else {
            EXPECT_EQ(p.HandlerNativeCode(handler), machineCode);
        }
    }
}

TEST(Structures, EmptyProcedureHasNoCode) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t proc = vb.AddPCodeProc(form, {});
    Fixture f;
    f.Load(vb);
    // An empty body still yields a descriptor; only the code span is empty.
    EXPECT_EQ(f.program->ProcCode(proc).size, 0u);
    EXPECT_NE(f.program->GetProcDescriptor(proc), nullptr);
}

TEST(Structures, CountsAreClampedToTheImage) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    vb.AddControl(form, {"Command1", "", 0, 1});
    vb.AddForm({0x00});
    Bytes file = vb.Build();
    auto patch16 = [&](uint32_t va, uint16_t v) { StoreU16(&file[vb.FileOffsetOfVa(va)], v); };
    auto patch32 = [&](uint32_t va, uint32_t v) { StoreU32(&file[vb.FileOffsetOfVa(va)], v); };
    // Huge counts: objects, forms, controls, events.
    uint32_t objectTable = LoadU32(&file[vb.FileOffsetOfVa(vb.ProjectInfoVa() + 4)]);
    // In order, the four patches set these to their largest values: the object table's 16-bit
    // count, the header's form count, the 32-bit control count in the optional info and the first
    // control's event count. Loading must still succeed, with the counts cut down.
    patch16(objectTable + 0x2A, 0xFFFF);
    patch16(vb.VbHeaderVa() + 0x44, 0xFFFF);
    patch32(vb.OptionalInfoVa(form) + 0x20, 0x7FFFFFFF);
    patch16(vb.ControlsVa(form) + 0x02, 0xFFFF);
    Fixture f;
    f.Load(file);
    const CVBProgram& p = *f.program;
    // Each end check widens to uint64_t, so a count times a record size cannot wrap past 2^32 and
    // pass. The record sizes are 0x30 per object, 0x50 per GUI entry and 0x28 per control.
    const uint32_t imageEnd = p.m_dwImageBase + p.m_dwImageSize;
    EXPECT_LE(vb.ObjectArrayVa() + uint64_t{0x30} * p.ObjectCount(), imageEnd);
    // More than one object survives, so the count is cut to what fits rather than dropped to zero.
    // Every kept descriptor is readable.
    EXPECT_GT(p.ObjectCount(), 1u);
    for (uint32_t i = 0; i < p.ObjectCount(); ++i) EXPECT_NE(p.GetObjectDescriptor(i), nullptr) << i;
    EXPECT_LE(vb.GuiTableVa() + uint64_t{0x50} * p.FormCount(), imageEnd);
    const OptionalObjectInfo* optional = p.GetOptionalObjectInfo(p.GetObjectInfo(p.GetObjectDescriptor(form)));
    EXPECT_LE(vb.ControlsVa(form) + uint64_t{0x28} * p.ControlCount(optional), imageEnd);
    const ControlInfo* control = p.GetControlInfo(optional, 0);
    ASSERT_NE(control, nullptr);
    // Reads each slot up to the clamped event count. Slot 0xFFFE, just under the patched count,
    // lies beyond the clamped table and reads 0.
    for (uint32_t e = 0; e < p.EventCount(control); ++e) p.GetEventHandler(control, e);
    EXPECT_EQ(p.GetEventHandler(control, 0xFFFE), 0u);
}

TEST(Structures, NegativeControlCountMeansNoControls) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    vb.AddControl(form, {"Command1", "", 0, 1});
    Bytes file = vb.Build();
    // 0xFFFFFFFF is -1 as a signed count. The loader treats it as no controls, so index 0 yields
    // null.
    StoreU32(&file[vb.FileOffsetOfVa(vb.OptionalInfoVa(form) + 0x20)], 0xFFFFFFFF);
    Fixture f;
    f.Load(file);
    const CVBProgram& p = *f.program;
    const OptionalObjectInfo* optional = p.GetOptionalObjectInfo(p.GetObjectInfo(p.GetObjectDescriptor(form)));
    EXPECT_EQ(p.ControlCount(optional), 0u);
    EXPECT_EQ(p.GetControlInfo(optional, 0), nullptr);
}

TEST(Structures, ExternalComponentsKeepTheFirstOfEachFileName) {
    SyntheticVb vb;
    vb.AddExternal("MSCOMCTL.OCX", "MSComctlLib.TreeView");
    vb.AddExternal("MSCOMCTL.OCX", "MSComctlLib.ListView");
    vb.AddExternal("mscomctl.ocx", "MSComctlLib.ImageList");
    vb.AddExternal("MSWINSCK.OCX", "MSWinsockLib.Winsock");
    Fixture f;
    f.Load(vb);
    // File names are compared case-sensitively. The second MSCOMCTL.OCX record is dropped but
    // lowercase mscomctl.ocx stays, giving three components in the order they were added.
    f.program->WalkExternalComponents();
    const auto& c = f.program->m_components;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].fileName, "MSCOMCTL.OCX");
    EXPECT_EQ(c[0].controlClass, "MSComctlLib.TreeView");
    EXPECT_EQ(c[1].fileName, "mscomctl.ocx");
    EXPECT_EQ(c[2].controlClass, "MSWinsockLib.Winsock");
}

TEST(Structures, ExternalComponentChainWithBadSizesEnds) {
    struct Case {
        const char* what;
        uint32_t firstSize;
        size_t expected;
    } cases[] = {
        {"zero size repeats the first record", 0, 1},
        {"size past the image ends the walk", 0x7FFFFFFF, 1},
        {"size that wraps around the address space", 0xFFFFFFF0, 1},
    };
    // Each case damages only the size of the first record, the field that leads to the second one.
    // Every bad size leaves just the first component, so B.OCX is never listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SyntheticVb vb;
        vb.AddExternal("A.OCX", "A.Ctl", c.firstSize);
        vb.AddExternal("B.OCX", "B.Ctl");
        Fixture f;
        f.Load(vb);
        f.program->WalkExternalComponents();
        EXPECT_EQ(f.program->m_components.size(), c.expected);
    }
}

TEST(Structures, ProjectTextsAndCodePage) {
    SyntheticOptions o;
    o.projectName = "\xB9\xA4\xB3\xCC" "1";  // "工程1" in code page 936
    o.title = "Title";
    o.helpFile = "help.hlp";
    o.description = "A description";
    // A non-zero Sub Main address is what HasSubMain reports below.
    o.subMain = 0x401000;
    // The loader derives code page 936 from lcid 0x804, and ToUtf8 decodes the name with it.
    // SetCodePage later overrides that choice.
    o.lcid = 0x804;
    SyntheticVb vb(o);
    Fixture f;
    f.Load(vb);
    const CVBProgram& p = *f.program;
    EXPECT_EQ(p.ProjectName(), o.projectName);
    EXPECT_EQ(p.ToUtf8(p.ProjectName()), "工程1");
    EXPECT_EQ(p.Title(), "Title");
    EXPECT_EQ(p.HelpFile(), "help.hlp");
    EXPECT_EQ(p.Description(), "A description");
    EXPECT_TRUE(p.HasSubMain());
    EXPECT_EQ(p.CodePage(), 936u);
    f.program->SetCodePage(1252);
    EXPECT_EQ(p.CodePage(), 1252u);
}

TEST(Structures, UnreadableTextsAreEmpty) {
    SyntheticVb vb;
    Bytes file = vb.Build();
    auto patch32 = [&](uint32_t va, uint32_t v) { StoreU32(&file[vb.FileOffsetOfVa(va)], v); };
    patch32(vb.VbHeaderVa() + 0x54, 0x10);        // ComRegData outside the image
    patch32(vb.VbHeaderVa() + 0x5C, 0x7FFFFFFF);  // title offset far outside
    patch32(vb.VbHeaderVa() + 0x2C, 0);           // no Sub Main
    Fixture f;
    f.Load(file);
    EXPECT_EQ(f.program->Description(), "");
    EXPECT_EQ(f.program->Title(), "");
    EXPECT_FALSE(f.program->HasSubMain());
    // VA 0 lies below the image base, so the lookup finds nothing and returns empty.
    EXPECT_EQ(f.program->TextAtVa(0, kMaxIdentifierText), "");
    // A text that runs to the image's end without a terminator is not a text.
    const uint32_t last = f.program->m_dwImageBase + f.program->m_dwImageSize - 1;
    *f.program->RvaToImage(f.program->m_dwImageSize - 1, 1) = 'x';
    // The write goes into the loaded image through RvaToImage, not into the file. So the last byte
    // is non-zero and no terminator follows it inside the image.
    EXPECT_EQ(f.program->TextAtVa(last, kMaxIdentifierText), "");
}

TEST(Structures, GuiTableEntriesPointAtFormData) {
    SyntheticVb vb;
    uint32_t a = vb.AddForm({0x11});
    uint32_t b = vb.AddForm({0x22});
    Fixture f;
    f.Load(vb);
    const CVBProgram& p = *f.program;
    ASSERT_EQ(p.FormCount(), 2u);
    EXPECT_EQ(uint32_t{p.GetGuiTableEntry(0)->lpFormData}, a);
    EXPECT_EQ(uint32_t{p.GetGuiTableEntry(1)->lpFormData}, b);
    // Form data at a VA begins with a header of kFormDataHeaderSize bytes, and the byte passed to
    // AddForm follows it.
    EXPECT_EQ(*p.VaToImage(b + kFormDataHeaderSize), 0x22);
    // Index 2 equals FormCount, so no entry exists and the result is null.
    EXPECT_EQ(p.GetGuiTableEntry(2), nullptr);
}

}  // namespace
}  // namespace qm::test
