// The disassembler and the procedure listing on synthetic programs: template renderings,
// reference annotations, the listing line layout, handler records and the procedures
// found through calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HostileVb.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "cli/Cli.h"
#include "code/CodeListing.h"
#include "code/Disassembler.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace qm::test {
namespace {

// A class GUID that the control catalog lacks: calls on it name nothing, and its controls'
// handlers are named by slot.
const std::string kUnknownGuid = "{12345678-1234-1234-1234-123456789ABC}";

// Annotation lines end with CRLF, a line of blanks and a bar, and CRLF; "->" annotations use 31
// blanks, "To:" annotations 30.
const std::string kArrowTail = "\r\n                               |\r\n";  // 31 blanks
const std::string kColonTail = "\r\n                              |\r\n";   // 30 blanks

// Eight upper-case hex digits, zero-padded; the ninth char holds the terminator.
std::string Hex8(uint32_t v) {
    char b[9];
    std::snprintf(b, sizeof b, "%08X", v);
    return b;
}

// P-code instructions used below.
Bytes CallP1(uint16_t poolIndex) { return {0x0A, uint8_t(poolIndex), uint8_t(poolIndex >> 8), 0x00, 0x00}; }
// CallP1 places a pool index and CallP2 a method-table offset, little-endian after the opcode,
// then two zero bytes.
Bytes CallP2(uint16_t offset) { return {0x10, uint8_t(offset), uint8_t(offset >> 8), 0x00, 0x00}; }
// Ends a procedure; each test procedure closes with it.
const Bytes kExitProc = {0x14};

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Loads a built image and checks that it loaded; ASSERT needs a void function, and on failure it
// returns from Load only.
struct Fixture : LoadedProgram {
    void Load(SyntheticVb& vb) {
        LoadedProgram::Load(vb.Build());
        ASSERT_NE(program, nullptr);
    }
    CVBProgram& p() { return *program; }
    // Reads the object's constant pool address from its ObjectInfo at +0x34, the value a record's
    // constantsVa must equal.
    uint32_t PoolVa(const SyntheticVb& vb, uint32_t object) {
        return LoadU32(program->VaToImage(vb.ObjectInfoVa(object) + 0x34, 4));
    }
    // at() throws on a missing list or group instead of reading past the end.
    const ProcGroup& Group(size_t list, size_t group) { return program->m_codeLists.at(list).groups.at(group); }
};

// The procedure names of a group in its order, the form most checks below compare.
std::vector<std::string> Names(const ProcGroup& group) {
    std::vector<std::string> names;
    for (const ProcRecord& r : group) names.push_back(r.procName);
    return names;
}

// The instruction lines of a listing, without their annotation lines.
std::vector<std::string> InstructionLines(const std::string& listing) {
    // Instruction lines start with ':' and the address; annotation lines start otherwise and are
    // dropped.
    std::vector<std::string> lines;
    for (size_t from = 0; from < listing.size();) {
        size_t end = listing.find("\r\n", from);
        if (end == std::string::npos) end = listing.size();
        std::string line = listing.substr(from, end - from);
        if (!line.empty() && line[0] == ':') lines.push_back(line);
        // Skips the CRLF; after the last line from passes the size and the loop ends, so a text
        // without a final CRLF still yields its last line.
        from = end + 2;
    }
    return lines;
}

// ---- Templates ----

TEST(Disassembler, FindsTokensInTheirFixedOrderWhereverTheyStand) {
    // FindTemplateToken gives the number of the first token kind found in its own fixed order, not
    // by position in the text, and -1 when none is there; a bare % or %x counts as none.
    struct Case {
        std::string text;
        int token;
    } cases[] = {
        {"no token here", -1},
        {"100% done, %x and %", -1},
        {"Call %p1; check stack %m2#2", 5},     // %m2#2 comes before %p1 in the order
        {"[%a]=[%a]+%m1#2", 3},                  // %m1#2 before %a
        {"%p3 %o", 1},
        {"Push %s2 %s1", 8},                     // %s2 before %s1
        {"Return the control index %i", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FindTemplateToken(c.text), c.token) << c.text;
}

// Builds Form1, then expands templates or finds references against the loaded image, with a record
// and context the tests may change between calls.
class ExpandTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = vb.AddObject("Form1", kFormType);
    }
    // Loads the image built so far; record gets the object's pool and code address.
    void Load(uint32_t codeVa = 0x401A2C) {
        f.Load(vb);
        record.address = codeVa;
        record.constantsVa = f.PoolVa(vb, form);
    }
    std::string Expand(std::string_view tmpl, const Bytes& operands) {
        std::string comment;
        // Preset so each expansion must set the annotation afresh, clearing it when there is
        // nothing to note.
        annotation = "stale";
        ExpandTemplate(f.p(), ByteSpan{operands.data(), operands.size()}, record, tmpl, comment, annotation, context);
        return comment;
    }
    // What the instruction of opcode row `row` with these operands refers to.
    InstructionReference Reference(uint16_t row, const Bytes& operands) {
        // row is the opcode; operands are the bytes after it.
        return FindReference(f.p(), ByteSpan{operands.data(), operands.size()}, record, row, context);
    }

    SyntheticVb vb;
    uint32_t form = 0;
    Fixture f;
    ProcRecord record;
    ExpansionContext context;
    std::string annotation;
};

TEST_F(ExpandTest, RendersValueTokens) {
    // One pool entry, so the image has a pool to read.
    vb.SetConstants(form, {0});
    Load(0x401A2C);
    struct Case {
        std::string tmpl;
        Bytes operands;
        std::string comment;
    } cases[] = {
        {"Push [%a]; Call [[[%a]]+8]; [[%a]]=0 ", {0xF8, 0xFF},
         "Push [LOCAL_0008]; Call [[[LOCAL_0008]]+8]; [[LOCAL_0008]]=0 "},
        {"Push %a", {0x00, 0x00}, "Push LOCAL_0000"},
        {"Push %a", {0x0C, 0x00}, "Push STACK_000C"},
        {"Push %a", {0x00, 0x80}, "Push LOCAL_8000"},
        {"Return the control index %i", {0x00, 0x03}, "Return the control index 02"},
        {"Return the control index %i", {0xF8, 0x02}, "Return the control index 00"},
        {"Return the control index %i", {0x34, 0x03}, "Return the control index 0f"},
        {"Return the control index %i", {0xF0, 0x02}, "Return the control index fffffffe"},
        {"If Pop=0 then ESI=%o", {0x10, 0x00}, "If Pop=0 then ESI=00401A3C"},
        {"Push %m1#1", {0xab}, "Push AB"},
        {"Push %m1#2", {0xcd, 0xab}, "Push ABCD"},
        {"Push %m2#4; Push %m1#4", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}, "Push 06050403; Push 04030201"},
        {"Push [%a]+%m2#2", {0xF8, 0xFF, 0x1a, 0x00}, "Push [LOCAL_0008]+001A"},
        {"Free %m1#2/2 variants", {0x04, 0x00}, "Free 0004/2 variants"},
        {"kept: 100% %x", {}, "kept: 100% %x"},
        {"Push %m1#4", {0x01, 0x02}, "Push ????????"},  // operands cut short
    };
    // %a is a signed frame offset: F8FF is -8, LOCAL_0008, and 000C is positive, STACK_000C. %i is
    // (w - 0x2F8)/4 in lower-case hex: 0x334 gives 15, 0f, and 0x2F0 gives -2, fffffffe. %o adds
    // 0x10 to 0x401A2C. %m1 reads from operand byte 0 and %m2 from byte 2, little-endian at width
    // #N; too few bytes give question marks.
    for (const Case& c : cases) {
        EXPECT_EQ(Expand(c.tmpl, c.operands), c.comment) << c.tmpl;
        // Value tokens never set an annotation.
        EXPECT_EQ(annotation, "") << c.tmpl;
    }
}

TEST_F(ExpandTest, AnnotatesStringConstants) {
    // Control characters in the string come out as \n and \r escapes.
    uint32_t ab = vb.AddBstr(U16("a\nb\rc"));
    // UTF-16 text reaches the annotation as UTF-8.
    uint32_t hanzi = vb.AddBstr(U16("\xE4\xB8\xAD\xE6\x96\x87"));  // two CJK characters
    vb.SetConstants(form, {ab, hanzi, 0x7FFFFFF0});
    Load();
    // The pointer shows the constant's value; the annotation quotes the text it points to.
    EXPECT_EQ(Expand("PushVarString %s2", {0, 0, 0, 0}), "PushVarString ptr_" + Hex8(ab));
    EXPECT_EQ(annotation, "******Possible String Ref To->\"a\\nb\\rc\"" + kArrowTail);
    EXPECT_EQ(Expand("Push %s1", {1, 0}), "Push ptr_" + Hex8(hanzi));
    EXPECT_EQ(annotation, "******Possible String Ref To->\"\xE4\xB8\xAD\xE6\x96\x87\"" + kArrowTail);
    // A constant outside the image is the empty text.
    EXPECT_EQ(Expand("Push %s1", {2, 0}), "Push ptr_7FFFFFF0");
    EXPECT_EQ(annotation, "******Possible String Ref To->\"\"" + kArrowTail);
}

TEST_F(ExpandTest, CutsALongStringConstantAfterAWholeCharacter) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, a surrogate pair in UTF-16
    // Exactly the limit in characters is shown whole without the marker; one character more adds
    // kCutMarker after the closing quote.
    std::string exact(kMaxStringRefChars, 'x');
    // The emoji starts at the last place under the limit and its UTF-16 pair runs one unit over;
    // the expected output keeps it whole before the marker rather than split.
    std::string pairAtTheCut = std::string(kMaxStringRefChars - 1, 'x') + emoji + "tail";
    vb.SetConstants(form, {vb.AddBstr(U16(exact)), vb.AddBstr(U16(exact + "y")), vb.AddBstr(U16(pairAtTheCut))});
    Load();
    Expand("Push %s1", {0, 0});
    EXPECT_EQ(annotation, "******Possible String Ref To->\"" + exact + "\"" + kArrowTail);
    Expand("Push %s1", {1, 0});
    EXPECT_EQ(annotation, "******Possible String Ref To->\"" + exact + "\"" + std::string(kCutMarker) + kArrowTail);
    Expand("Push %s1", {2, 0});
    EXPECT_EQ(annotation, "******Possible String Ref To->\"" + std::string(kMaxStringRefChars - 1, 'x') + emoji + "\"" +
                              std::string(kCutMarker) + kArrowTail);
}

TEST_F(ExpandTest, PoolIndexesOutsideThePoolOrImageShowUnreadablePointers) {
    vb.SetConstants(form, {vb.AddBstr(U16("s"))});
    Load();
    // A negative "%p1" index points before the pool; a huge one past the image.
    EXPECT_EQ(Expand("Call %p1", {0xFF, 0xFF}), "Call ptr_????????");
    EXPECT_EQ(annotation, "");
    EXPECT_EQ(Expand("Push %s1", {0xFF, 0xFF}), "Push ptr_????????");
    EXPECT_EQ(annotation, "");
    // For %p3 the pool index is the second word; 0xFFFF there reaches past the image.
    EXPECT_EQ(Expand("Call %p3", {0x48, 0x00, 0xFF, 0xFF}), "Call ptr_????????");
    EXPECT_EQ(annotation, "");
    // With no pool, each pool token reads nothing.
    record.constantsVa = 0;  // no pool at all
    EXPECT_EQ(Expand("Push %s1", {0, 0}), "Push ptr_????????");
}

TEST_F(ExpandTest, AnnotatesTheThreeKindsOfCallStub) {
    uint32_t callee = vb.AddPCodeProc(form, kExitProc);
    // A declare stub is named library.function.
    uint32_t declare = vb.AddDeclareStub("kernel32", "Sleep");
    // 0x14 bytes of 0x90 given the first byte A1 of a declare stub, with the dword at +12 pointing
    // outside the image: the shape is known but no name can be read, hence ?.?.
    uint32_t brokenDeclare = vb.AddBytes(Bytes(0x14, 0x90));
    vb.Put8(brokenDeclare, 0xA1);
    vb.Put32(brokenDeclare + 12, 0x7FFFFF00);
    // A stub that enters a P-code procedure.
    uint32_t procRef = vb.AddProcRefStub(callee);
    // jmp [slot], its slot patched after loading.
    uint32_t importJump = vb.AddBytes({0xFF, 0x25, 0, 0, 0, 0});
    // A jump through an address that is no import slot.
    uint32_t strangeJump = vb.AddBytes({0xFF, 0x25, 0x10, 0x20, 0x30, 0x40});
    // A lone ret, no stub shape.
    uint32_t otherStub = vb.AddBytes({0xC3});
    vb.SetConstants(form, {declare, procRef, importJump, strangeJump, otherStub, brokenDeclare, 0x7FFFFFF0});
    Load();
    // The import thunk names the slot of the runtime's ordinal 595.
    const RuntimeImport* msgBox = nullptr;
    for (const RuntimeImport& i : f.p().m_imports)
        if (i.name == "rtcMsgBox") msgBox = &i;
    ASSERT_NE(msgBox, nullptr);
    // The IAT slot address is known only from the loaded program, so the jump's operand is written
    // into the image here.
    StoreU32(f.p().VaToImage(importJump + 2, 4), msgBox->iatSlotVa);

    // %m2#2 reads 0008 from operand byte 2 while pool index 0 gives the declare stub.
    EXPECT_EQ(Expand("Call %p1; check stack %m2#2", {0, 0, 8, 0}), "Call ptr_" + Hex8(declare) + "; check stack 0008");
    EXPECT_EQ(annotation, "***********Reference To:kernel32.Sleep" + kColonTail);
    Expand("Call %p1", {5, 0});
    EXPECT_EQ(annotation, "***********Reference To:?.?" + kColonTail);

    EXPECT_EQ(Expand("Call %p1", {1, 0}), "Call ptr_" + Hex8(procRef));
    EXPECT_EQ(annotation, "**********Reference To-> sub_" + Hex8(callee) + kArrowTail);
    // Of the stubs, only the P-code entry is a call the listing follows (0A is ImpAdCallFPR4 "%p1").
    const InstructionReference call = Reference(0x0A, {1, 0, 0, 0});
    EXPECT_EQ(call.kind, InstructionReference::Kind::Call);
    EXPECT_EQ(call.va, callee);
    // The declare, import jump, foreign jump, ret, broken declare and outside value are no call to
    // follow.
    for (uint8_t index : {0, 2, 3, 4, 5, 6})
        EXPECT_EQ(Reference(0x0A, {index, 0, 0, 0}).kind, InstructionReference::Kind::None) << int(index);

    Expand("Call %p1", {2, 0});
    EXPECT_EQ(annotation, "**********Reference To->msvbvm60.rtcMsgBox" + kArrowTail);
    // The foreign jump, the ret and the value outside the image keep a bare pointer with no
    // annotation.
    for (uint16_t index : {3, 4, 6}) {
        EXPECT_EQ(Expand("Call %p1", {uint8_t(index), 0}).substr(0, 9), "Call ptr_");
        EXPECT_EQ(annotation, "") << index;
    }
}

TEST_F(ExpandTest, MethodCallsGoThroughTheObjectsMethodTable) {
    uint32_t method = vb.AddPCodeProc(form, kExitProc);
    // xor eax,eax; mov edx, imm32; jmp edx; the imm32 at +3 is the method's descriptor.
    uint32_t stub = vb.AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0xFF, 0xE2});
    vb.Put32(stub + 3, method);
    // Slot base 2; entry 0 is empty and entry 1 the stub.
    vb.SetMethodTable(form, 2, {0, stub});
    Load();
    // Method calls resolve only through context.object, here Form1's optional object info, reached
    // from its descriptor and object info.
    context.object = f.p().GetOptionalObjectInfo(f.p().GetObjectInfo(f.p().GetObjectDescriptor(form)));
    // %p2's operand is a byte offset: 28 before the first slot, four bytes a slot, base 2 plus
    // entry 1, so 28 + 4 * 3 = 40.
    const uint16_t offset = 2 * 4 + 28 + 4;  // slot base 2, entry 1
    EXPECT_EQ(Expand("Call %p2", {uint8_t(offset), 0}), "Call ptr_" + Hex8(stub));
    EXPECT_EQ(annotation, "***********Reference To:sub_" + Hex8(method) + kColonTail);
    const InstructionReference call = Reference(0x10, {uint8_t(offset), 0, 0, 0});  // 10 is ThisVCallHresult "%p2"
    EXPECT_EQ(call.kind, InstructionReference::Kind::Call);
    EXPECT_EQ(call.va, method);
    // An entry past the image is unreadable.
    EXPECT_EQ(Expand("Call %p2", {0xFC, 0xFF}), "Call ptr_????????");
    EXPECT_EQ(annotation, "");
    EXPECT_EQ(Reference(0x10, {0xFC, 0xFF, 0, 0}).kind, InstructionReference::Kind::None);
    context.object = nullptr;  // no object whose method table it could be
    // Without an object the same offset reads nothing.
    EXPECT_EQ(Expand("Call %p2", {uint8_t(offset), 0}), "Call ptr_????????");
    EXPECT_EQ(Reference(0x10, {uint8_t(offset), 0, 0, 0}).kind, InstructionReference::Kind::None);
}

TEST_F(ExpandTest, InterfaceCallsNameTheControlClassMember) {
    // Pool entries are class GUIDs; %p3's first word picks the member and its second the pool
    // entry.
    vb.SetConstants(form, {vb.AddBytes(GuidBytes(kButtonGuid)), vb.AddBytes(GuidBytes(kMenuGuid)),
                           vb.AddBytes(GuidBytes(kGlobalGuid)), vb.AddBytes(GuidBytes(kUnknownGuid))});
    Load();
    struct Case {
        uint16_t w;
        uint8_t pool;
        std::string annotation;
    } cases[] = {
        {72 + 4 * 2, 0, "***********Reference To:[propget]CommandButton.Caption" + kColonTail},
        {72 + 4 * 3, 0, "***********Reference To:[propput]CommandButton.Caption" + kColonTail},
        // (w - 72) / 4 truncates
        {72 + 4 * 3 + 3, 0, "***********Reference To:[propput]CommandButton.Caption" + kColonTail},
        {72 + 4 * 84, 0, "***********Reference To:CommandButton.AddItem" + kColonTail},
        {72 + 4 * 10, 1, "***********Reference To:[propget]Menu.Enable" + kColonTail},  // "Enable_"
        {72 + 4 * 11, 1, "***********Reference To:[propput]Menu.Enable" + kColonTail},
        {12 + 4 * 2, 2, "***********Reference To:Global.App" + kColonTail},      // no members: event names
        {72 + 4 * 500, 0, ""},                                                   // past the member table
        {12 + 4 * 500, 2, ""},
        {0, 2, ""},
        {72, 3, ""},                                                             // class not in the catalog
    };
    // The member is (w - 72)/4 for CommandButton and Menu, where get and put of one property take
    // adjacent slots, and (w - 12)/4 for Global; a trailing underscore in the catalog name is
    // dropped, and offsets past the table or below the base and an unknown class annotate nothing,
    // the call text staying the pointer in each case.
    for (const Case& c : cases) {
        EXPECT_EQ(Expand("Call %p3", {uint8_t(c.w), uint8_t(c.w >> 8), c.pool, 0}).substr(0, 9), "Call ptr_");
        EXPECT_EQ(annotation, c.annotation) << c.w;
    }
}

TEST_F(ExpandTest, InterfaceCallsNameTheMembersOfOtherComponents) {
    // Copies the GUID bytes into the 16-byte key that m_componentInterfaces uses.
    auto key = [](const std::string& text) {
        const Bytes b = GuidBytes(text);
        InterfaceId id;
        std::copy(b.begin(), b.end(), id.begin());
        return id;
    };
    vb.SetConstants(form, {vb.AddBytes(GuidBytes(kUnknownGuid)), vb.AddBytes(GuidBytes(kButtonGuid))});
    Load();
    // A component interface: a class name and members, each with its vtable offset, invoke kind
    // and name; put and putref both show as [propput].
    f.p().m_componentInterfaces[key(kUnknownGuid)] = {"ListView",
                                                      {{0x54, 7, InvokeKind::PropertyGet, 0, "ListItems"},
                                                       {0x58, 7, InvokeKind::PropertyPut, 1, "ListItems"},
                                                       {0x5C, 8, InvokeKind::PropertyPutRef, 1, "Icons"},
                                                       {0x108, 0x13, InvokeKind::Func, 4, "FindItem"}}};
    // The catalog's classes keep their own members.
    f.p().m_componentInterfaces[key(kButtonGuid)] = {"Impostor", {{72 + 4 * 2, 1, InvokeKind::Func, 0, "Wrong"}}};
    struct Case {
        uint16_t w;
        uint8_t pool;
        std::string annotation;
    } cases[] = {
        {0x54, 0, "***********Reference To:[propget]ListView.ListItems" + kColonTail},
        {0x58, 0, "***********Reference To:[propput]ListView.ListItems" + kColonTail},
        {0x5C, 0, "***********Reference To:[propput]ListView.Icons" + kColonTail},
        {0x108, 0, "***********Reference To:ListView.FindItem" + kColonTail},
        {0x10C, 0, ""},  // no member at that offset
        {0x56, 0, ""},
        {72 + 4 * 2, 1, "***********Reference To:[propget]CommandButton.Caption" + kColonTail},
    };
    // Members match by exact offset: 0x56 lies between two members and 0x10C past the last, so
    // both name nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(Expand("Call %p3", {uint8_t(c.w), uint8_t(c.w >> 8), c.pool, 0}).substr(0, 9), "Call ptr_");
        EXPECT_EQ(annotation, c.annotation) << c.w;
    }
    // Without the component's library the call stays unnamed.
    f.p().m_componentInterfaces.clear();
    Expand("Call %p3", {0x54, 0, 0, 0});
    EXPECT_EQ(annotation, "");
}

// ---- Listing lines ----

TEST(ListingLine, FieldsStandAtFixedPositions) {
    std::string line;
    const Bytes litI4 = {0xF5, 0x01, 0x00, 0x00, 0x00};
    // The layout: ':' and eight hex digits, two blanks, the bytes in hex padded to 16 characters,
    // two tabs, the mnemonic padded with blanks to 19 and a tab, then ';' and the description; ';'
    // falls at 9 + 2 + 16 + 2 + 20 = 49.
    AppendListingLine(line, 0x00401A2C, {litI4.data(), litI4.size()}, "LitI4", "Push 00000001");
    EXPECT_EQ(line, ":00401A2C  F501000000      \t\tLitI4              \t;Push 00000001\r\n");

    // The 22-character mnemonic keeps its first 20 characters and loses its closing tab.
    line.clear();
    // Twelve bytes, of which only the first eight fit the 16-character field.
    const Bytes twelve = {0xFF, 0x30, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    AppendListingLine(line, 0x11223344, {twelve.data(), twelve.size()}, "ExitProcFrameCbHresult", "");
    EXPECT_EQ(line, ":11223344  FF30010203040506\t\tExitProcFrameCbHresu;\r\n");
    EXPECT_EQ(line.find(';'), kListingDescriptionColumn);

    line.clear();
    // A 19-character mnemonic fills its field exactly and keeps its tab.
    AppendListingLine(line, 0, {twelve.data(), 1}, std::string(19, 'M'), "d");
    EXPECT_EQ(line, ":00000000  FF              \t\t" + std::string(19, 'M') + "\t;d\r\n");
}

// ---- Procedure listing ----

TEST(Listing, ListsEveryWholeInstructionAndStopsAtATruncatedOne) {
    struct Case {
        const char* name;
        Bytes code;
        std::vector<std::string> lines;  // bytes and mnemonic of each line
    } cases[] = {
        // FF1D consumes its lead byte only: 1D starts the next instruction.
        {"lengths", Cat({{0xF5, 1, 0, 0, 0}, {0xFB, 0x01}, {0x32, 0x04, 0x00, 1, 2, 3, 4}, {0xFF, 0x1D, 0, 0}, {0x14}}),
         {"F501000000 LitI4", "FB01 ImpUI1", "32040001020304 FFreeStr", "FF Bos", "1D0000 BranchT", "14 ExitProc"}},
        {"operand cut off", Cat({{0x14}, {0xF5, 1, 0}}), {"14 ExitProc"}},
        {"lone lead byte", Cat({{0x14}, {0xFB}}), {"14 ExitProc"}},
        {"count word cut off", Cat({{0x14}, {0x32, 0x04}}), {"14 ExitProc"}},
        {"variable length too long", Cat({{0x14}, {0x32, 0x05, 0x00, 1, 2, 3, 4}}), {"14 ExitProc"}},
        {"empty", {}, {}},
    };
    // Each case's code sits before a fresh form's descriptor, listed as Command1.Click; 32 with
    // count word 4 takes that many bytes after the word, and a count past the code's end, a cut
    // operand or a lone lead byte leaves that instruction out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticVb vb;
        uint32_t form = vb.AddObject("Form1", kFormType);
        vb.SetConstants(form, {0});
        uint32_t proc = vb.AddPCodeProc(form, c.code);
        Fixture f;
        f.Load(vb);
        ProcGroup group;
        // Record fields: index 0, control, event, descriptor VA, then 0.
        ListProcedure(f.p(), {0, "Command1", "Click", proc, 0}, group);
        ASSERT_EQ(group.size(), 1u);
        // The code lies just before its descriptor, so the listed start is the descriptor less the
        // code size.
        EXPECT_EQ(group[0].address, proc - c.code.size());
        EXPECT_EQ(group[0].constantsVa, f.PoolVa(vb, form));
        std::vector<std::string> lines = InstructionLines(ListingText(f.p(), group[0]));
        ASSERT_EQ(lines.size(), c.lines.size());
        uint32_t va = group[0].address;
        for (size_t i = 0; i < lines.size(); ++i) {
            // From the bytes column the line splits at whitespace into the hex bytes and the
            // mnemonic.
            std::istringstream fields(lines[i].substr(kListingBytesColumn));
            std::string bytes, mnemonic;
            fields >> bytes >> mnemonic;
            EXPECT_EQ(bytes + " " + mnemonic, c.lines[i]);
            EXPECT_EQ(lines[i].substr(1, 8), Hex8(va));
            // Each line's address advances by its byte count, two hex digits a byte.
            va += static_cast<uint32_t>(bytes.size() / 2);
        }
        // A listing ends with an empty description, a description, or the end-proc line.
        EXPECT_TRUE(ListingText(f.p(), group[0]).empty() || ListingText(f.p(), group[0]).ends_with(";\r\n") ||
                    ListingText(f.p(), group[0]).ends_with("end proc\r\n"));
    }
}

TEST(Listing, ReadsNoConstantPastTheObjectsConstantCount) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t first = vb.AddBstr(U16("first")), second = vb.AddBstr(U16("second"));
    vb.SetConstants(form, {first, second});
    // ObjectInfo +0x28 holds the constant count; set to 1, index 1 counts as outside the pool
    // though an entry is stored there.
    vb.Put16(vb.ObjectInfoVa(form) + 0x28, 1);  // wConstantCount: the second entry lies past the pool
    // 1B with index 0, then 1B with index 1, then exit.
    uint32_t proc = vb.AddPCodeProc(form, {0x1B, 0x00, 0x00, 0x1B, 0x01, 0x00, 0x14});
    Fixture f;
    f.Load(vb);
    ProcGroup group;
    ListProcedure(f.p(), {0, "Command1", "Click", proc, 0}, group);
    const std::string& listing = ListingText(f.p(), group[0]);
    EXPECT_NE(listing.find("******Possible String Ref To->\"first\"" + kArrowTail), std::string::npos) << listing;
    EXPECT_NE(listing.find(";Push ptr_" + Hex8(first) + "\r\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(";Push ptr_????????\r\n"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("second"), std::string::npos) << listing;
}

TEST(Listing, DescriptorOrCodeOutsideTheImageGivesAnEmptyListing) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t tooLong = vb.AddPCodeProc(form, {0x14});
    // The code length at descriptor +8 is set to 0xFFFF, more than lies before the descriptor.
    vb.Put16(tooLong + 8, 0xFFFF);  // more code than lies before the descriptor
    Fixture f;
    f.Load(vb);
    // A code start outside the image, a descriptor far past it and a null descriptor each give one
    // record with no text and the descriptor as address.
    for (uint32_t descriptor : {tooLong, 0x7FFFFFF0u, 0u}) {
        ProcGroup group;
        ListProcedure(f.p(), {-1, "", "x", descriptor, 0}, group);
        ASSERT_EQ(group.size(), 1u);
        EXPECT_EQ(ListingText(f.p(), group[0]), "");
        EXPECT_EQ(group[0].address, descriptor);
    }
}

TEST(Listing, RandomCodeKeepsTheLineLayout) {
    // A fixed seed keeps the random bytes the same on every run.
    std::mt19937 random(12345);
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    std::vector<uint32_t> pool;
    // Random pool values, read by whatever tokens the random code happens to form.
    for (int i = 0; i < 8; ++i) pool.push_back(static_cast<uint32_t>(random()));
    vb.SetConstants(form, pool);
    std::vector<uint32_t> procs;
    for (int i = 0; i < 40; ++i) {
        // 1 to 300 random bytes each, so cut and unknown instructions occur.
        Bytes code(1 + random() % 300);
        for (uint8_t& b : code) b = static_cast<uint8_t>(random());
        procs.push_back(vb.AddPCodeProc(form, code));
    }
    Fixture f;
    f.Load(vb);
    for (uint32_t proc : procs) {
        ProcGroup group;
        ListProcedure(f.p(), {0, "c", "e", proc, 0}, group);
        for (const std::string& line : InstructionLines(ListingText(f.p(), group[0]))) {
            // Whatever decodes, each line keeps the two blanks after the address, the two tabs and
            // the ';' at their columns.
            ASSERT_GE(line.size(), kListingDescriptionColumn + 1) << line;
            EXPECT_EQ(line.substr(9, 2), "  ") << line;
            EXPECT_EQ(line[kListingMnemonicColumn - 1], '\t') << line;
            EXPECT_EQ(line[kListingMnemonicColumn], '\t') << line;
            EXPECT_EQ(line[kListingDescriptionColumn], ';') << line;
        }
    }
}

// ---- BuildCode ----

TEST(BuildCode, RecordsHandlersWithTheirControlsAndListsTheCallsDepthFirst) {
    SyntheticVb vb;
    uint32_t module = vb.AddObject("Module1", kModuleType);
    uint32_t form = vb.AddObject("Form1", kFormType);
    // Module procedures: c <- b; the handler calls b then d.
    uint32_t c = vb.AddPCodeProc(module, kExitProc);
    uint32_t d = vb.AddPCodeProc(module, kExitProc);
    vb.SetConstants(module, {vb.AddProcRefStub(c)});
    uint32_t b = vb.AddPCodeProc(module, Cat({CallP1(0), kExitProc}));
    vb.SetConstants(form, {vb.AddProcRefStub(b), vb.AddProcRefStub(d)});
    uint32_t click = vb.AddPCodeProc(form, Cat({CallP1(0), CallP1(1), kExitProc}));
    uint32_t gotFocus = vb.AddPCodeProc(form, Cat({CallP1(0), kExitProc}));
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18});
    // Array index 3; the 0xFFFF of Command1 shows in records as index 0.
    uint32_t array = vb.AddControl(form, {"Command2", kButtonGuid, 3, 17});
    // A control of the unknown class.
    uint32_t stranger = vb.AddControl(form, {"Ext1", kUnknownGuid, 0xFFFF, 2});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(click));
    vb.SetHandler(form, button, 3, vb.AddPCodeStub(gotFocus));
    vb.SetHandler(form, button, 17, vb.AddPCodeStub(gotFocus));  // beyond the class's 17 event names
    vb.SetHandler(form, array, 0, vb.AddPCodeStub(gotFocus));
    // A table of another component's control (or a WithEvents object's) that begins with
    // a thunk into the runtime.
    const uint32_t thunk = vb.AddBytes({0xFF, 0x25, 0, 0, 0, 0});
    vb.SetHandler(form, stranger, 0, thunk);
    vb.SetHandler(form, stranger, 1, vb.AddPCodeStub(click));
    Fixture f;
    f.Load(vb);
    // The thunk's slot is set to the first import's IAT slot after loading.
    StoreU32(f.p().VaToImage(thunk + 2, 4), f.p().m_imports.front().iatSlotVa);
    BuildCode(f.p());

    ASSERT_EQ(f.p().m_codeLists.size(), 1u) << "the module has no controls";
    EXPECT_EQ(f.p().m_codeLists[0].objectIndex, form);
    ASSERT_EQ(f.p().m_codeLists[0].groups.size(), 3u);
    const ProcGroup& g = f.Group(0, 0);
    const std::string subB = "sub_" + Hex8(b), subC = "sub_" + Hex8(c), subD = "sub_" + Hex8(d);
    // Depth first: Click, then b and b's callee c, then d; GotFocus's call to b is not listed
    // again in the group, and slot 17 has no name, so it is event_17.
    EXPECT_EQ(Names(g), (std::vector<std::string>{"Click", subB, subC, subD, "GotFocus", "event_17"}));
    for (const ProcRecord& r : g) {
        // Callee records have index -1 and no control; handler records carry the control.
        EXPECT_EQ(r.index, r.procName.starts_with("sub_") ? -1 : 0) << r.procName;
        EXPECT_EQ(r.controlName, r.procName.starts_with("sub_") ? "" : "Command1") << r.procName;
    }
    // Click's code is two 5-byte calls and one exit, 11 bytes before the descriptor.
    EXPECT_EQ(g[0].address, click - 11);
    EXPECT_EQ(g[0].constantsVa, f.PoolVa(vb, form));
    EXPECT_EQ(g[1].constantsVa, f.PoolVa(vb, module)) << "the pool of the object that owns the procedure";
    // The caller goes on after the callee: both calls and the exit are listed.
    EXPECT_EQ(InstructionLines(ListingText(f.p(), g[0])).size(), 3u);
    EXPECT_NE(ListingText(f.p(), g[0]).find("**********Reference To-> " + subD), std::string::npos);

    const ProcGroup& g2 = f.Group(0, 1);
    // Command2's slot 0 runs GotFocus's code, named Click here, and reaches b and c but not d.
    EXPECT_EQ(Names(g2), (std::vector<std::string>{"Click", subB, subC}));
    EXPECT_EQ(g2[0].index, 3);
    EXPECT_EQ(g2[0].controlName, "Command2");
    // A class the catalog does not know: its handlers named by their slots, the runtime's
    // thunk none of them.
    const ProcGroup& g3 = f.Group(0, 2);
    // The thunk at slot 0 gets no record; slot 1 is named Event1 and marked a component event with
    // slot 1.
    EXPECT_EQ(Names(g3), (std::vector<std::string>{"Event1", subB, subC, subD}));
    EXPECT_TRUE(g3[0].componentEvent);
    EXPECT_EQ(g3[0].eventSlot, 1u);
    EXPECT_EQ(g3[0].controlName, "Ext1");
    EXPECT_FALSE(g[0].componentEvent);
}

TEST(BuildCode, ListsARecursiveProcedureOnceAndTheSameMethodOncePerControl) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    // The method calls itself through the method table; the handlers call it the same way.
    const uint16_t slot0 = 28;
    uint32_t method = vb.AddPCodeProc(form, Cat({CallP2(slot0), kExitProc}));
    uint32_t methodStub = vb.AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0xFF, 0xE2});
    vb.Put32(methodStub + 3, method);
    vb.SetMethodTable(form, 0, {methodStub});
    // A procedure that calls itself through its BA stub.
    uint32_t recursive = vb.AddPCodeProc(form, Cat({CallP1(0), kExitProc}));
    vb.SetConstants(form, {vb.AddProcRefStub(recursive)});
    uint32_t handler = vb.AddPCodeProc(form, Cat({CallP2(slot0), CallP2(slot0), kExitProc}));
    uint32_t one = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 2});
    uint32_t two = vb.AddControl(form, {"Command2", kButtonGuid, 0xFFFF, 2});
    vb.SetHandler(form, one, 0, vb.AddPCodeStub(handler));
    vb.SetHandler(form, one, 1, vb.AddPCodeStub(handler));
    vb.SetHandler(form, two, 0, vb.AddPCodeStub(handler));
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());

    const std::string subMethod = "sub_" + Hex8(method);
    // The method appears once though the handler calls it twice and it calls itself; DragDrop runs
    // the same handler, so its callees are not relisted, but Command2's group lists them again.
    EXPECT_EQ(Names(f.Group(0, 0)), (std::vector<std::string>{"Click", subMethod, "DragDrop"}));
    EXPECT_EQ(Names(f.Group(0, 1)), (std::vector<std::string>{"Click", subMethod}));
    EXPECT_NE(ListingText(f.p(), f.Group(0, 0)[1]).find("***********Reference To:" + subMethod), std::string::npos);

    ProcGroup group;
    // Listed alone, a self-calling procedure gives one record whose listing names itself.
    ListProcedure(f.p(), {-1, "", "sub_" + Hex8(recursive), recursive, 0}, group);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_NE(ListingText(f.p(), group[0]).find("**********Reference To-> sub_" + Hex8(recursive) + "\r\n"), std::string::npos);
}

// A procedure that several handlers and calls reach is shown under its first record; the
// other names it is reached by follow it, each once.
TEST(BuildCode, ShowsEachProcedureOnceUnderItsFirstRecord) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t callee = vb.AddPCodeProc(form, kExitProc);
    vb.SetConstants(form, {vb.AddProcRefStub(callee)});
    uint32_t handler = vb.AddPCodeProc(form, Cat({CallP1(0), kExitProc}));
    uint32_t one = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 2});
    uint32_t two = vb.AddControl(form, {"Command2", kButtonGuid, 0xFFFF, 1});
    vb.SetHandler(form, one, 0, vb.AddPCodeStub(handler));
    vb.SetHandler(form, one, 1, vb.AddPCodeStub(handler));
    vb.SetHandler(form, two, 0, vb.AddPCodeStub(handler));
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    const ProcGroup& g1 = f.Group(0, 0);
    const ProcGroup& g2 = f.Group(0, 1);
    ASSERT_EQ(Names(g1), (std::vector<std::string>{"Click", "sub_" + Hex8(callee), "DragDrop"}));
    ASSERT_EQ(Names(g2), (std::vector<std::string>{"Click", "sub_" + Hex8(callee)}));

    // ShownAt gives the first record of the same procedure: DragDrop and Command2's Click point to
    // Click's record, and each callee to its first record.
    const ProcedureShowings showings({&f.p().m_codeLists[0]});
    EXPECT_EQ(&showings.ShownAt(g1[0]), &g1[0]);
    EXPECT_EQ(&showings.ShownAt(g1[1]), &g1[1]);
    EXPECT_EQ(&showings.ShownAt(g1[2]), &g1[0]);
    EXPECT_EQ(&showings.ShownAt(g2[0]), &g1[0]);
    EXPECT_EQ(&showings.ShownAt(g2[1]), &g1[1]);
    std::vector<std::string> also;
    // OtherNames gives the further handler names a shown procedure is reached by, each once.
    for (const ProcRecord* r : showings.OtherNames(g1[0])) also.push_back(AlsoLine(*r));
    EXPECT_EQ(also, (std::vector<std::string>{"' handler of Command1.DragDrop too", "' handler of Command2.Click too"}));
    EXPECT_TRUE(showings.OtherNames(g1[1]).empty()) << "the same name twice is no other name";
}

// Object-table entries that repeat one object's ObjectInfo are that object to the code:
// one list, which names them.
TEST(BuildCode, ListsObjectEntriesThatRepeatAnObjectOnceWithTheirIndexes) {
    LoadedProgram loaded;
    // Four object-table entries that share one form's ObjectInfo.
    loaded.Load(hostile::ObjectEntriesRepeatingOneForm(4));
    ASSERT_NE(loaded.program, nullptr);
    BuildCode(*loaded.program);
    ASSERT_EQ(loaded.program->m_codeLists.size(), 1u);
    EXPECT_EQ(loaded.program->m_codeLists[0].objectIndex, 0u);
    // The first entry's index holds the list; the other three are kept as aliases.
    EXPECT_EQ(loaded.program->m_codeLists[0].aliases, (std::vector<uint32_t>{1, 2, 3}));
}

TEST(BuildCode, ADeepCallChainIsListedWithoutRecursion) {
    constexpr uint16_t kDepth = 30000;  // "%p1" reaches 32767 pool entries
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    std::vector<uint32_t> procs(kDepth), stubs(kDepth);
    // Built from the end, so each stub exists before its caller; procedure i calls pool entry i +
    // 1.
    procs[kDepth - 1] = vb.AddPCodeProc(form, kExitProc);
    for (size_t i = kDepth - 1; i-- > 0;) {
        stubs[i + 1] = vb.AddProcRefStub(procs[i + 1]);
        procs[i] = vb.AddPCodeProc(form, Cat({CallP1(static_cast<uint16_t>(i + 1)), kExitProc}));
    }
    stubs[0] = vb.AddProcRefStub(procs[0]);
    vb.SetConstants(form, stubs);
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(procs[0]));
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    const ProcGroup& g = f.Group(0, 0);
    // The handler and 29999 callees, all in one group.
    ASSERT_EQ(g.size(), size_t{kDepth});
    for (size_t i = 1; i < kDepth; ++i) ASSERT_EQ(g[i].procName, "sub_" + Hex8(procs[i])) << i;
    // The last procedure is a lone exit.
    EXPECT_EQ(InstructionLines(ListingText(f.p(), g.back())).size(), 1u);
}

TEST(BuildCode, ControlsSharingAProcedureShareOneDecodingAndOneTextMadeOnDemand) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    // Each 00 00 pair is one two-byte LargeBos.
    Bytes code(0x4000, 0x00);  // LargeBos after LargeBos
    // The final LargeBos takes the 14 as its second byte, so the lines number 0x4000 / 2 = 8192.
    code.back() = 0x14;
    uint32_t stub = vb.AddPCodeStub(vb.AddPCodeProc(form, code));
    constexpr uint32_t kControls = 200;
    for (uint32_t c = 0; c < kControls; ++c)
        vb.SetHandler(form, vb.AddControl(form, {"Command" + std::to_string(c), kButtonGuid, 0xFFFF, 1}), 0, stub);
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    ASSERT_EQ(f.p().m_codeLists.at(0).groups.size(), kControls);
    ASSERT_EQ(f.p().m_procBodies.size(), 1u) << "one decoding for every control that reaches the procedure";
    EXPECT_FALSE(f.p().m_procBodies[0].listed) << "no text before one is asked for";
    const std::string& text = ListingText(f.p(), f.Group(0, 0)[0]);
    EXPECT_EQ(InstructionLines(text).size(), code.size() / 2);  // two-byte LargeBos, the last over the 14
    for (const ProcGroup& g : f.p().m_codeLists[0].groups) {
        ASSERT_EQ(Names(g), std::vector<std::string>{"Click"}) << "every handler keeps its record";
        // Every group's record returns the same string object, made once.
        EXPECT_EQ(&ListingText(f.p(), g[0]), &text);
    }
}

// A procedure reads as its own object, whichever object's handler reaches it: its method
// calls go through its own object's method table, and it is decoded once for both.
TEST(BuildCode, AProcedureReachedFromAnotherObjectReadsAsItsOwnObject) {
    SyntheticVb vb;
    const uint16_t slot0 = 28;
    auto methodStub = [&](uint32_t method) {
        uint32_t stub = vb.AddBytes({0x33, 0xC0, 0xBA, 0, 0, 0, 0, 0xFF, 0xE2});
        vb.Put32(stub + 3, method);
        return stub;
    };
    uint32_t owner = vb.AddObject("Form1", kFormType);
    uint32_t other = vb.AddObject("Form2", kFormType);
    uint32_t ownMethod = vb.AddPCodeProc(owner, kExitProc);
    uint32_t otherMethod = vb.AddPCodeProc(other, kExitProc);
    vb.SetMethodTable(owner, 0, {methodStub(ownMethod)});
    vb.SetMethodTable(other, 0, {methodStub(otherMethod)});
    // shared belongs to Form1 and calls its slot 0; both forms reach it through their pool entry
    // 0.
    uint32_t shared = vb.AddPCodeProc(owner, Cat({CallP2(slot0), kExitProc}));
    vb.SetConstants(owner, {vb.AddProcRefStub(shared)});
    vb.SetConstants(other, {vb.AddProcRefStub(shared)});
    for (uint32_t form : {owner, other}) {
        uint32_t handler = vb.AddPCodeProc(form, Cat({CallP1(0), kExitProc}));
        vb.SetHandler(form, vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1}), 0, vb.AddPCodeStub(handler));
    }
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    // Both lists show ownMethod, so the call resolves through the owner's table, not Form2's.
    const std::vector<std::string> expected{"Click", "sub_" + Hex8(shared), "sub_" + Hex8(ownMethod)};
    for (size_t list = 0; list < 2; ++list) {
        SCOPED_TRACE(list);
        const ProcGroup& group = f.p().m_codeLists.at(list).groups.at(0);
        EXPECT_EQ(Names(group), expected);
        EXPECT_NE(ListingText(f.p(), group.at(1)).find("Reference To:sub_" + Hex8(ownMethod)), std::string::npos);
    }
    // One decoding serves both lists.
    EXPECT_EQ(f.p().m_codeLists[0].groups[0][1].body, f.p().m_codeLists[1].groups[0][1].body);
}

TEST(BuildCode, ControlsReachingOneCallGraphCannotMultiplyItsRecordsWithoutBound) {
    // Every control's handler calls a chain of kDepth procedures: each group holds them all,
    // until the budget of called records is spent.
    constexpr uint16_t kDepth = 2000;
    constexpr uint32_t kControls = 1000;
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    std::vector<uint32_t> procs(kDepth), stubs(kDepth);
    procs[kDepth - 1] = vb.AddPCodeProc(form, kExitProc);
    for (size_t i = kDepth - 1; i-- > 0;) {
        stubs[i + 1] = vb.AddProcRefStub(procs[i + 1]);
        procs[i] = vb.AddPCodeProc(form, Cat({CallP1(static_cast<uint16_t>(i + 1)), kExitProc}));
    }
    vb.SetConstants(form, stubs);
    const uint32_t handler = vb.AddPCodeStub(procs[0]);
    for (uint32_t c = 0; c < kControls; ++c)
        vb.SetHandler(form, vb.AddControl(form, {"C" + std::to_string(c), kButtonGuid, 0xFFFF, 1}), 0, handler);
    Fixture f;
    f.Load(vb);
    // The budget of called records equals the image size, so the fixture must ask for more than
    // that.
    ASSERT_LT(f.p().m_dwImageSize, uint64_t{kDepth} * kControls) << "the fixture must exceed the budget";
    BuildCode(f.p());
    uint64_t called = 0;
    // Each group's first record is the handler; the rest count against the budget.
    for (const ProcGroup& g : f.p().m_codeLists.at(0).groups) called += g.size() - 1;
    EXPECT_EQ(called, f.p().m_dwImageSize);
    EXPECT_EQ(f.Group(0, 0).size(), size_t{kDepth}) << "the first controls get the whole graph";
    // Each procedure is decoded once, whatever the number of records.
    EXPECT_EQ(f.p().m_procBodies.size(), size_t{kDepth});
}

TEST(BuildCode, CreditsEachInstructionThatTakesAStringToTheFirstRecordThatShowsIt) {
    SyntheticVb vb;
    uint32_t module = vb.AddObject("Module1", kModuleType);
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t first = vb.AddBstr(U16("first")), shared = vb.AddBstr(U16("shared"));
    vb.SetConstants(module, {shared});
    const Bytes litStr0 = {0x1B, 0x00, 0x00};
    uint32_t helper = vb.AddPCodeProc(module, Cat({litStr0, kExitProc}));
    vb.SetConstants(form, {first, vb.AddProcRefStub(helper), 0x7FFFFFF0});
    // "first" by LitStr, the helper, "first" by LitVarStr, a constant outside the image.
    const Bytes code = Cat({litStr0, CallP1(1), {0x3A, 0x00, 0x00, 0x00, 0x00}, {0x1B, 0x02, 0x00}, kExitProc});
    uint32_t click = vb.AddPCodeProc(form, code);
    for (const char* name : {"Command1", "Command2"})  // both reach the same code
        vb.SetHandler(form, vb.AddControl(form, {name, kButtonGuid, 0xFFFF, 1}), 0, vb.AddPCodeStub(click));
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());

    // m_stringRefs is keyed by RVA, the VA less the image base.
    const uint32_t base = SyntheticVb::kImageBase, clickCode = click - static_cast<uint32_t>(code.size());
    const std::string subHelper = "sub_" + Hex8(helper);
    auto refs = [&](uint32_t va) {
        std::vector<std::string> out;
        auto it = f.p().m_stringRefs.find(va - base);
        if (it != f.p().m_stringRefs.end())
            for (const StringRef& r : it->second)
                out.push_back(std::to_string(r.objectIndex) + " " + r.procedure + " " + Hex8(r.address));
        return out;
    };
    const std::string formIndex = std::to_string(form);
    // Both uses of "first" are credited to Command1.Click only, though Command2 reaches the same
    // code.
    EXPECT_EQ(refs(first), (std::vector<std::string>{formIndex + " Command1.Click " + Hex8(clickCode),
                                                     formIndex + " Command1.Click " + Hex8(clickCode + 8)}));
    // The helper's string is credited to the form's index and the helper's name, at the helper's
    // code start 4 bytes before its descriptor.
    EXPECT_EQ(refs(shared), (std::vector<std::string>{formIndex + " " + subHelper + " " +
                                                      Hex8(helper - static_cast<uint32_t>(litStr0.size() + 1))}));
    EXPECT_EQ(f.p().m_stringRefs.size(), 2u) << "a constant outside the image is no string";
}

// A native handler is listed from its machine code to the return that no jump of it
// passes, with the runtime import it calls, the string it pushes and the procedure it
// calls named; the called procedure follows it in the group as P-code callees do.
TEST(BuildCode, ListsNativeHandlersToTheirEndWithTheirReferences) {
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t text = vb.AddBstr(U16("Hello"));
    const uint32_t thunk = vb.AddBytes({0xFF, 0x25, 0, 0, 0, 0});  // jmp [slot]; the slot is set after loading
    // call rel32 to the thunk, then ret.
    const uint32_t callee = vb.AddBytes({0xE8, 0, 0, 0, 0, 0xC3});  // call thunk; ret
    // rel32 is the target less the address after the 5-byte call.
    vb.Put32(callee + 1, thunk - (callee + 5));
    const uint32_t code = vb.AddBytes({
        0x55,                          // +0   push ebp
        0x8B, 0xEC,                    // +1   mov ebp, esp
        0x68, 0, 0, 0, 0,              // +3   push text
        0xFF, 0x15, 0, 0, 0, 0,        // +8   call [slot]; the slot is set after loading
        0x85, 0xC0,                    // +14  test eax, eax
        0x74, 0x07,                    // +16  je +25
        0xE8, 0, 0, 0, 0,              // +18  call callee
        0x5D,                          // +23  pop ebp
        0xC3,                          // +24  ret: the je still leads on
        0x33, 0xC0,                    // +25  xor eax, eax
        0x5D,                          // +27  pop ebp
        0xC3,                          // +28  ret: the end
        0xCC, 0xCC});                  // +29  the next procedure's padding
    vb.Put32(code + 4, text);
    // The call at +18 ends at +23.
    vb.Put32(code + 19, callee - (code + 23));
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 3});
    vb.SetHandler(form, button, 2, vb.AddNativeStub(code));
    Fixture f;
    f.Load(vb);
    auto slot = [&](std::string_view name) {
        for (const RuntimeImport& i : f.p().m_imports)
            if (i.name == name) return i.iatSlotVa;
        ADD_FAILURE() << name;
        return 0u;
    };
    // The import slot addresses come from the loaded program, so both jumps are patched after
    // loading.
    StoreU32(f.p().VaToImage(code + 10, 4), slot("rtcMsgBox"));
    StoreU32(f.p().VaToImage(thunk + 2, 4), slot("__vbaStrCat"));
    BuildCode(f.p());

    const ProcGroup& g = f.Group(0, 0);
    // The button's slot 2 is DragOver; the called procedure follows as a callee.
    EXPECT_EQ(Names(g), (std::vector<std::string>{"DragOver", "sub_" + Hex8(callee)}));
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[0].address, code);
    // A native record has no constant pool.
    EXPECT_EQ(g[0].constantsVa, 0u);
    EXPECT_EQ(g[1].index, -1);
    EXPECT_EQ(g[1].address, callee);

    const std::string& listing = ListingText(f.p(), g[0]);
    const std::vector<std::string> lines = InstructionLines(listing);
    // Twelve instructions from +0 to the ret at +28; the padding after it is not listed.
    ASSERT_EQ(lines.size(), 12u) << listing;
    EXPECT_EQ(lines.front(), ":" + Hex8(code) + "  55              \t\tpush ebp");
    EXPECT_EQ(lines.back(), ":" + Hex8(code + 28) + "  C3              \t\tret");
    EXPECT_NE(listing.find("******Possible String Ref To->\"Hello\"" + kArrowTail + ":" + Hex8(code + 3)),
              std::string::npos);
    EXPECT_NE(listing.find("**********Reference To->msvbvm60.rtcMsgBox" + kArrowTail + ":" + Hex8(code + 8)),
              std::string::npos);
    EXPECT_NE(listing.find("**********Reference To-> sub_" + Hex8(callee) + kArrowTail + ":" + Hex8(code + 18)),
              std::string::npos);
    const std::string& called = ListingText(f.p(), g[1]);
    EXPECT_EQ(InstructionLines(called).size(), 2u) << called;
    // Its first line is the call through the thunk, named as the import the thunk jumps to.
    EXPECT_EQ(called.rfind("**********Reference To->msvbvm60.__vbaStrCat" + kArrowTail + ":" + Hex8(callee), 0), 0u)
        << called;

    // The pushed string is referenced from the handler, where the code view shows it.
    const auto refs = f.p().m_stringRefs.find(text - f.p().m_dwImageBase);
    ASSERT_NE(refs, f.p().m_stringRefs.end());
    ASSERT_EQ(refs->second.size(), 1u);
    EXPECT_EQ(refs->second[0].procedure, "Command1.DragOver");
    // Credited at the push, code + 3.
    EXPECT_EQ(refs->second[0].address, code + 3);
}

// Where a native procedure ends: at a return, jump or trap that no earlier jump of it
// passes; a backward jump carries nothing further.
TEST(BuildCode, NativeProcedureEndsWhereNoJumpLeadsFurther) {
    const struct {
        const char* what;
        Bytes code;
        size_t instructions;
    } cases[] = {
        {"ret", {0x55, 0xC3, 0x90}, 2},
        {"jmp over a ret", {0xEB, 0x01, 0xC3, 0xC3, 0x90}, 3},
        {"loop back", {0x90, 0xEB, 0xFD, 0x90}, 2},
        {"je past a ret to a trap", {0x74, 0x01, 0xC3, 0x0F, 0x0B, 0x90}, 3},
        {"no whole instruction", {0xFF}, 0},
    };
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 18});
    for (uint32_t i = 0; i < std::size(cases); ++i) {
        Bytes code = cases[i].code;
        // Sixteen FF bytes after each case's code.
        code.resize(code.size() + 16, 0xFF);  // no instruction decodes past the case's bytes
        // Case i becomes the handler at slot i.
        vb.SetHandler(form, button, i, vb.AddNativeStub(vb.AddBytes(code)));
    }
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    const ProcGroup& g = f.Group(0, 0);
    ASSERT_EQ(g.size(), std::size(cases));
    // "ret" stops at C3; "jmp over a ret" at the second C3, which the jump reaches; "loop back"
    // jumps to offset 0 and stops; "je" passes a ret and ends at the 0F 0B trap; a lone FF with FF
    // after it decodes nothing.
    for (size_t i = 0; i < g.size(); ++i)
        EXPECT_EQ(InstructionLines(ListingText(f.p(), g[i])).size(), cases[i].instructions) << cases[i].what;
}

// Mouse handlers of a Label and a Frame stand in the slots the runtime gives them: a
// Label's between LinkOpen and LinkNotify, a Frame's where no key events are.
TEST(BuildCode, NamesLabelAndFrameMouseHandlersByTheirSlots) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t handler = vb.AddPCodeProc(form, kExitProc);
    uint32_t label = vb.AddControl(form, {"Label1", kLabelGuid, 0xFFFF, 18});
    uint32_t frame = vb.AddControl(form, {"Frame1", kFrameGuid, 0xFFFF, 13});
    // Label slots 7 to 11.
    for (uint32_t slot : {7u, 8u, 9u, 10u, 11u}) vb.SetHandler(form, label, slot, vb.AddPCodeStub(handler));
    // Frame slots 2 to 4.
    for (uint32_t slot : {2u, 3u, 4u}) vb.SetHandler(form, frame, slot, vb.AddPCodeStub(handler));
    Fixture f;
    f.Load(vb);
    BuildCode(f.p());
    EXPECT_EQ(Names(f.Group(0, 0)),
              (std::vector<std::string>{"LinkOpen", "MouseDown", "MouseMove", "MouseUp", "LinkNotify"}));
    EXPECT_EQ(Names(f.Group(0, 1)), (std::vector<std::string>{"MouseDown", "MouseMove", "MouseUp"}));
}

// ---- The code command ----

TEST(CodeCommand, PrintsHeadersListingsAndJson) {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t callee = vb.AddPCodeProc(form, kExitProc);
    vb.SetConstants(form, {vb.AddProcRefStub(callee)});
    uint32_t click = vb.AddPCodeProc(form, Cat({CallP1(0), {0xF5, 1, 0, 0, 0}, kExitProc}));
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 2});
    vb.AddControl(form, {"Label1", kUnknownGuid, 0xFFFF, 0});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(click));
    vb.SetHandler(form, button, 1, vb.AddPCodeStub(click));  // one procedure for two events
    TempDir dir;
    const std::string path = dir.Write("program.exe", vb.Build()).string();

    std::ostringstream out, err;
    // An in-process run with its output in string streams.
    ASSERT_EQ(cli::Run({"code", path}, out, err), cli::kExitOk) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("== Form1 ==\n[Command1.Click]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[sub_" + Hex8(callee) + "]\n"), std::string::npos);
    EXPECT_NE(text.find("\tLitI4              \t;Push 00000001\n"), std::string::npos);
    // The other handler is named under the listing, before the procedure the listing calls.
    EXPECT_NE(text.find(";end proc\n' handler of Command1.DragDrop too\n\n[sub_"), std::string::npos) << text;
    EXPECT_EQ(text.find("LitI4"), text.rfind("LitI4")) << "listed once";
    EXPECT_EQ(text.find("[Command1.DragDrop]"), std::string::npos);
    // Text output uses '\n' only; the listing's CRLF is converted.
    EXPECT_EQ(text.find('\r'), std::string::npos);

    std::ostringstream json;
    ASSERT_EQ(cli::Run({"code", path, "--json", "--object", "Form1"}, json, err), cli::kExitOk);
    const std::string j = json.str();
    // Prefix test of the JSON: the first record's listing starts with the call annotation.
    EXPECT_EQ(j.rfind("{\"objects\":[{\"name\":\"Form1\",\"groups\":[{\"control\":\"Command1\",\"procedures\":["
                      "{\"index\":0,"
                      "\"controlName\":\"Command1\",\"procName\":\"Click\",\"address\":" +
                          std::to_string(click - 11) + ",\"listing\":\"**********Reference To-> sub_" + Hex8(callee),
                      0),
              0u)
        << j;
    // A control without handlers has an empty procedure list.
    EXPECT_NE(j.find("{\"control\":\"Label1\",\"procedures\":[]}"), std::string::npos) << j;
    // The second handler gives the same address and a sameAs naming the record it shares, with no
    // listing.
    EXPECT_NE(j.find("\"procName\":\"DragDrop\",\"address\":" + std::to_string(click - 11) +
                     ",\"sameAs\":\"Command1.Click\"}"),
              std::string::npos)
        << j;

    std::ostringstream none;
    // An object name that the program lacks fails.
    EXPECT_EQ(cli::Run({"code", path, "--object", "Form2"}, none, err), cli::kExitFailed);
}

// A native handler: its header with its code address, then its machine code.
TEST(CodeCommand, PrintsNativeListings) {
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    uint32_t form = vb.AddObject("Form1", kFormType);
    uint32_t code = vb.AddBytes({0x55, 0x8B, 0xEC, 0x5D, 0xC3});
    uint32_t button = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    vb.SetHandler(form, button, 0, vb.AddNativeStub(code));
    TempDir dir;
    const std::string path = dir.Write("program.exe", vb.Build()).string();

    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"code", path}, out, err), cli::kExitOk) << err.str();
    // The header carries the code address after two blanks; lines end in '\n'.
    EXPECT_NE(out.str().find("[Command1.Click]  " + Hex8(code) + "\n:" + Hex8(code) +
                             "  55              \t\tpush ebp\n:" + Hex8(code + 1) + "  8BEC            \t\tmov ebp, esp\n"),
              std::string::npos)
        << out.str();
    // The ret ends the listing, then comes a blank line.
    EXPECT_NE(out.str().find(":" + Hex8(code + 4) + "  C3              \t\tret\n\n"),
              std::string::npos)
        << out.str();

    std::ostringstream json;
    ASSERT_EQ(cli::Run({"code", path, "--json"}, json, err), cli::kExitOk);
    // In JSON the listing string starts at the first instruction line.
    EXPECT_NE(json.str().find("\"listing\":\":" + Hex8(code) + "  55"), std::string::npos) << json.str();
}

}  // namespace
}  // namespace qm::test
