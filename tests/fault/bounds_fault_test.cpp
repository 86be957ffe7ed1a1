// Work and memory bounded by what a file can honestly hold: each test builds one hostile
// construction (a block mapped many times by overlapping sections, texts without an end,
// counts far beyond a real program) and runs every command that reads that part. Before
// the bounds each of these hung, ran out of memory or printed gigabytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "FaultHarness.h"
#include "FormDataWriter.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "model/FormRecords.h"
#include "model/Limits.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm::fault {
namespace {

using test::Bytes;
using test::SyntheticVb;

constexpr uint32_t kMiB = 1u << 20;
constexpr uint32_t kFormType = 0x18083;
const std::string kButtonGuid = "{33AD4EF2-6699-11CF-B70C-00AA0060D393}";
constexpr uint8_t kFormClass = 13, kMenuClass = 19, kMenuCaption = 3, kMenuSubMenu = 7;

// Longest run of c in text.
size_t LongestRun(const std::string& text, char c) {
    size_t longest = 0, run = 0;
    for (char x : text) {
        run = x == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

size_t LongestLine(const std::string& text) {
    size_t longest = 0, start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    return std::max(longest, text.size() - start);
}

// The file written once per test; each command runs on it in its own child.
struct HostileFile {
    test::TempDir dir;
    std::string path;
    explicit HostileFile(const Bytes& bytes) : path(dir.Write("hostile.exe", bytes).string()) {}

    ChildRun Run(std::vector<std::string> args) const {
        args.insert(args.begin() + 1, path);
        return RunTool(args);
    }
};

void PatchU32(Bytes& file, uint32_t offset, uint32_t value) {
    ASSERT_LE(offset + 4, file.size());
    StoreU32(&file[offset], value);
}
void PatchU16(Bytes& file, uint32_t offset, uint16_t value) {
    ASSERT_LE(offset + 2, file.size());
    StoreU16(&file[offset], value);
}

// Every command that reads the bound-import table (all of them: it is read at load) is
// refused quickly: a table of 'A' bytes is half a million entries each naming the 4 MiB
// of 'A' to the end of the file.
TEST(BoundsFault, BoundImportNamesRunToTheEndOfTheFile) {
    SyntheticVb vb;
    Bytes file = vb.Build();
    const uint32_t table = static_cast<uint32_t>(file.size());
    file.resize(table + 4 * kMiB, 'A');
    const uint32_t optionalHeader = vb.PeOffset() + 24;
    PatchU32(file, optionalHeader + 96 + 8 * 11, table);  // bound-import directory, read at its file offset
    PatchU32(file, optionalHeader + 96 + 8 * 11 + 4, 4 * kMiB);
    HostileFile hostile(file);
    for (const char* command : {"info", "forms", "code", "strings"}) {
        const ChildRun run = hostile.Run({command});
        EXPECT_TRUE(run.exited && run.status == 2) << command << ": " << run.Describe();
        EXPECT_NE(run.err.find(MessageText(IDS_NOT_VB)), std::string::npos) << command << ": " << run.err;
        EXPECT_LT(run.out.size() + run.err.size(), 4096u) << command;
    }
}

// 65535 external components, each the same record (size 0), naming a text of 64 MiB:
// listed once, its name cut to a file name's longest.
TEST(BoundsFault, ExternalComponentChainOfOneRecordNamingAHugeText) {
    SyntheticVb vb;
    vb.AddExternal("MSCOMCTL.OCX", "ListView");
    Bytes file = vb.Build();
    const uint32_t record = vb.ExternalTableVa();
    const uint32_t textVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), textVa - SyntheticVb::kImageBase, 16);
    PatchU16(file, vb.FileOffsetOfVa(vb.VbHeaderVa() + 0x46), 0xFFFF);  // wExternalCount
    PatchU32(file, vb.FileOffsetOfVa(record), 0);                        // dwSize
    PatchU32(file, vb.FileOffsetOfVa(record + 0x28), textVa - record);   // bszFileName
    HostileFile hostile(file);
    for (const char* command : {"info", "forms"}) {
        const ChildRun run = hostile.Run({command});
        ASSERT_TRUE(run.exited && run.status == 0) << command << ": " << run.Describe() << run.err;
        EXPECT_NE(run.out.find("External components (1):\n  " + std::string(kMaxFileNameText, 'A') + "  ListView\n"),
                  std::string::npos)
            << command;
        EXPECT_EQ(LongestRun(run.out, 'A'), kMaxFileNameText) << command;
    }
}

// The runtime's thunks point at 240 MiB of non-zero words (a 4 MiB block mapped 60
// times): 63 million slots before the bound, each an import entry.
TEST(BoundsFault, ImportThunksOverAMappedBlock) {
    SyntheticVb vb;
    Bytes file = vb.Build();
    const uint32_t thunks = vb.ContentEndVa() - SyntheticVb::kImageBase;
    Bytes block(4 * kMiB);
    for (size_t i = 0; i < block.size(); i += 4) StoreU32(&block[i], 0x80000001u);  // by ordinal 1
    SyntheticVb::MapAppendedBlock(file, block, thunks, 60);
    PatchU32(file, vb.FileOffsetOfVa(vb.ImportDescriptorsVa() + 16), thunks);  // the runtime's FirstThunk
    HostileFile hostile(file);
    const ChildRun info = hostile.Run({"info"});
    ASSERT_TRUE(info.exited && info.status == 0) << info.Describe() << info.err;
    const size_t at = info.out.find("Runtime imports (");
    ASSERT_NE(at, std::string::npos);
    const unsigned long listed = std::stoul(info.out.substr(at + 17));
    EXPECT_GT(listed, 0u);
    EXPECT_LE(listed, kMaxRuntimeImports);
    for (const char* command : {"code", "strings"}) {
        const ChildRun run = hostile.Run({command});
        EXPECT_TRUE(run.exited && run.status == 0) << command << ": " << run.Describe() << run.err;
    }
}

// A control whose name is 4 MiB long, with 65535 handlers: each record and each listing
// header holds the name cut to an identifier's longest.
TEST(BoundsFault, HugeControlNameInEveryHandlerRecord) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 0xFFFF});
    const uint32_t stub = vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14}));
    for (uint32_t e = 0; e < 0xFFFF; ++e) vb.SetHandler(form, control, e, stub);
    Bytes file = vb.Build();
    const uint32_t nameVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), nameVa - SyntheticVb::kImageBase, 1);
    PatchU32(file, vb.FileOffsetOfVa(vb.ControlsVa(form) + 0x20), nameVa);  // lpszName
    HostileFile hostile(file);
    const ChildRun run = hostile.Run({"code"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_NE(run.out.find("[" + std::string(kMaxIdentifierText, 'A') + ".Click]"), std::string::npos);
    EXPECT_EQ(LongestRun(run.out, 'A'), kMaxIdentifierText);
}

// A declared function whose library name is 240 MiB long, called from every instruction
// of a procedure: each annotation holds the name cut and marked.
TEST(BoundsFault, HugeDeclaredLibraryNameInEveryAnnotation) {
    SyntheticVb vb;
    const uint32_t form = vb.AddObject("Form1", kFormType);
    const uint32_t control = vb.AddControl(form, {"Command1", kButtonGuid, 0xFFFF, 1});
    const uint32_t declare = vb.AddDeclareStub("kernel32", "Sleep");
    vb.SetConstants(form, {declare});
    Bytes code;
    for (int i = 0; i < 1000; ++i) code.insert(code.end(), {0x0A, 0x00, 0x00, 0x00, 0x00});  // call pool entry 0
    code.push_back(0x14);
    vb.SetHandler(form, control, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, code)));
    Bytes file = vb.Build();
    const uint32_t libraryVa = vb.ContentEndVa();
    SyntheticVb::MapAppendedBlock(file, Bytes(4 * kMiB, 'A'), libraryVa - SyntheticVb::kImageBase, 60);
    // The declare stub's info (at +0x0C) points at the library name's pointer.
    const uint32_t info = LoadU32(&file[vb.FileOffsetOfVa(declare + 0x0C)]);
    PatchU32(file, vb.FileOffsetOfVa(info), libraryVa);
    HostileFile hostile(file);
    const ChildRun run = hostile.Run({"code"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_NE(run.out.find("Reference To:" + std::string(kMaxFileNameText, 'A') + "....Sleep"), std::string::npos);
    EXPECT_EQ(LongestRun(run.out, 'A'), kMaxFileNameText);
}

// A native program with a 2 MiB string and 1 MiB of pointers to it: the search, which
// tries every word of the image, finds the string once and does not read it again from
// each pointer.
TEST(BoundsFault, LongStringPointedAtFromEveryWord) {
    SyntheticVb::Options options;
    options.pcode = false;
    SyntheticVb vb(options);
    const uint32_t text = vb.AddBstr(std::u16string(kMiB, u'a'));
    const uint32_t pointers = vb.Alloc(kMiB);
    for (uint32_t at = 0; at < kMiB; at += 4) vb.Put32(pointers + at, text);
    HostileFile hostile(vb.Build());
    const ChildRun run = hostile.Run({"strings"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_EQ(LongestRun(run.out, 'a'), kMiB);  // listed whole, once
    EXPECT_LT(run.out.size(), 2 * kMiB);
}

// A menu with sub-menus followed by 16 million 0x02 markers, each one level deeper: the
// text listing indents no deeper than the form writer nests.
TEST(BoundsFault, MenuNestedByAnEndlessRunOfMarkers) {
    test::FormDataWriter w;
    w.Begin("Form1", kFormClass).End().Raw({0x01});
    w.Begin("mnuFile", kMenuClass).Property(kMenuCaption, test::FormDataWriter::Text("&File"));
    w.Property(kMenuSubMenu, {0xFF}).End();
    w.Raw(Bytes(16 * kMiB, 0x02));
    for (const char* name : {"mnuA", "mnuB", "mnuC"})
        w.Begin(name, kMenuClass).Property(kMenuCaption, test::FormDataWriter::Text("&X")).End().Raw({0x03});
    w.Raw({0x04, 0x00});
    SyntheticVb vb;
    vb.AddForm(w.Body());
    HostileFile hostile(vb.Build());
    const ChildRun run = hostile.Run({"forms"});
    ASSERT_TRUE(run.exited && run.status == 0) << run.Describe() << run.err;
    EXPECT_NE(run.out.find("mnuC"), std::string::npos);
    EXPECT_LE(LongestRun(run.out, ' '), size_t{2} * (kMaxNestingDepth + 2));
    EXPECT_LT(LongestLine(run.out), 4096u);
}

}  // namespace
}  // namespace qm::fault
