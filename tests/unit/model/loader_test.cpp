// Loading: validation order and messages, the virtual image, address rules, imports.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace qm::test {
namespace {

using Loaded = LoadedProgram;

// Returns the whole LoadedProgram rather than just the program, so the folder and the recording
// sink stay alive as long as the test needs them. The working-copy test reads the written file
// back from that folder as program.exe.
std::unique_ptr<Loaded> LoadVb(const Bytes& bytes, MappedFile::Mode mode = MappedFile::Mode::ReadOnly) {
    auto l = std::make_unique<Loaded>();
    l->program = LoadBytes(l->dir, bytes, l->sink, mode);
    return l;
}

// Each rejection must produce a null program and exactly one message. When no message arrives, 0
// is returned so the caller's comparison fails instead of indexing an empty vector.
unsigned RejectionOf(const Bytes& bytes) {
    auto l = LoadVb(bytes);
    EXPECT_EQ(l->program, nullptr);
    EXPECT_EQ(l->sink.messages.size(), 1u);
    return l->sink.messages.empty() ? 0 : l->sink.messages[0].id;
}

// Takes the bytes by value, so every case patches its own copy and the shared good file stays
// intact for the cases after it.
Bytes Patched(Bytes b, size_t offset, uint32_t value) {
    StoreU32(&b[offset], value);
    return b;
}

// Each case breaks one field of an otherwise good file. The PE offsets follow the standard layout:
// 0x3C holds the PE header offset, pe+6 the section count, pe+20 the optional header size, and
// pe+24 the start of the optional header. Within it, +16 is the entry point, +56 the image size,
// and +96+8 the import directory address.
TEST(Loader, RejectsWithTheMessageOfTheFirstFailingCheck) {
    SyntheticVb vb;
    const Bytes good = vb.Build();
    const uint32_t pe = vb.PeOffset();
    // UPX0.DLL listed before the runtime makes the runtime the second import, which is expected to
    // give IDS_MAYBE_PACKED. Replacing the runtime with KERNEL32.DLL is expected to give
    // IDS_NOT_VB. The bound copies run both rules through bound imports as well.
    SyntheticOptions packed;
    packed.dllsBefore = {"UPX0.DLL"};
    SyntheticOptions boundPacked = packed;
    boundPacked.boundImports = true;
    SyntheticOptions noRuntime;
    noRuntime.runtimeDll = "KERNEL32.DLL";
    SyntheticOptions noRuntimeBound = noRuntime;
    noRuntimeBound.boundImports = true;
    std::string text = "This is not a program.\r\n";
    // File offset of the entry code, found by mapping image base plus the entry point's relative
    // address through the builder. The "pushes" cases overwrite the four bytes after its first
    // byte.
    const size_t entryOffset = vb.FileOffsetOfVa(SyntheticVb::kImageBase + LoadU32(&good[pe + 24 + 16]));
    // Virtual address one past the image's last byte. Setting the pushed header address to
    // imageEnd - 0x20 leaves too little room for the header.
    const uint32_t imageEnd = SyntheticVb::kImageBase + LoadU32(&good[pe + 24 + 56]);

    struct Case {
        const char* what;
        Bytes bytes;
        unsigned id;
    } cases[] = {
        {"text file", Bytes(text.begin(), text.end()), IDS_NOT_EXE},
        {"empty file", Bytes{}, IDS_NOT_EXE},
        {"one byte", Bytes{'M'}, IDS_NOT_EXE},
        {"DOS program without PE header", Patched(Bytes(good.begin(), good.begin() + 0x80), 0x3C, 0x40), IDS_NOT_PE},
        {"PE offset outside the file", Patched(good, 0x3C, 0xFFFFFFF0), IDS_NOT_PE},
        {"PE offset leaving no room for the headers", Patched(good, 0x3C, static_cast<uint32_t>(good.size() - 100)),
         IDS_NOT_PE},
        {"broken PE signature", Patched(good, pe, 0x00004550 | 0x01000000), IDS_NOT_PE},
        {"no sections", [&] { Bytes b = good; StoreU16(&b[pe + 6], 0); return b; }(), IDS_NOT_PE},
        {"section table past the end", [&] { Bytes b = good; StoreU16(&b[pe + 6], 0xFFFF); return b; }(), IDS_NOT_PE},
        {"optional header shorter than PE32", [&] { Bytes b = good; StoreU16(&b[pe + 20], 0xDC); return b; }(),
         IDS_NOT_PE},
        {"section table moved past the end", [&] { Bytes b = good; StoreU16(&b[pe + 20], 0xFFF0); return b; }(),
         IDS_NOT_PE},
        {"image too large to build", Patched(good, pe + 24 + 56, 0xFFFFF000), IDS_OUT_OF_MEMORY},
        {"image size zero", Patched(good, pe + 24 + 56, 0), IDS_OUT_OF_MEMORY},
        {"runtime not imported", SyntheticVb(noRuntime).Build(), IDS_NOT_VB},
        {"runtime not bound", SyntheticVb(noRuntimeBound).Build(), IDS_NOT_VB},
        {"runtime imported second", SyntheticVb(packed).Build(), IDS_MAYBE_PACKED},
        {"runtime bound second", SyntheticVb(boundPacked).Build(), IDS_MAYBE_PACKED},
        {"import directory outside the image", Patched(good, pe + 24 + 96 + 8, 0x7FFFFFFF), IDS_NOT_VB},
        {"entry point outside the image", Patched(good, pe + 24 + 16, 0x10000000), IDS_NOT_VB},
        {"entry pushes an address outside the image", Patched(good, entryOffset + 1, 0x10), IDS_NOT_VB},
        {"project info outside the image", Patched(good, vb.FileOffsetOfVa(vb.VbHeaderVa() + 0x30), 0x12), IDS_NOT_VB},
        {"VB header at the last bytes of the image", Patched(good, entryOffset + 1, imageEnd - 0x20), IDS_NOT_VB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RejectionOf(c.bytes), c.id);
    }
}

// A rejected file leaves no buffer or count that claims more than the model holds: the
// header's image size without an image, or a section count without its table.
TEST(Loader, RejectedFileLeavesNoSizeWithoutItsBuffer) {
    SyntheticVb vb;
    const Bytes good = vb.Build();
    // Reads the PE offset straight from the DOS header's 0x3C field, the same place the loader
    // reads it.
    const uint32_t pe = LoadU32(&good[0x3C]);
    TempDir dir;
    const struct {
        const char* what;
        Bytes bytes;
        int sections;  // the table was read whole before the image failed
    } cases[] = {
        {"image too large to build", Patched(good, pe + 24 + 56, 0xFFFFF000), LoadU16(&good[pe + 6])},
        {"section table past the end", [&] { Bytes b = good; StoreU16(&b[pe + 6], 0xFFFF); return b; }(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        // Uses CVBProgram directly on a written file so its state can be inspected after Load
        // fails.
        CVBProgram p(dir.Write("rejected.exe", c.bytes).string());
        ASSERT_EQ(p.Load(sink, MappedFile::Mode::ReadOnly), 0);
        // An image size of zero and a null translation of the image base show that no image is
        // claimed after a rejection.
        EXPECT_EQ(p.Image().size, 0u);
        EXPECT_EQ(p.VaToImage(SyntheticVb::kImageBase), nullptr);
        // For the oversized image, the section table had already been read whole, so the good
        // file's count remains. For the table running past the end, the count stays at 0.
        EXPECT_EQ(p.m_nSections(), c.sections);
        // The working copy of the file is still kept at its full length even though loading
        // failed.
        EXPECT_EQ(p.FileCopy().size, c.bytes.size());
    }
}

// A file that cannot be opened yields one message with no string id. Its text is the system's
// strerror text for ENOENT.
TEST(Loader, MissingFileShowsTheSystemTextUnderTheErrorCaption) {
    RecordingSink sink;
    CVBProgram program("/nonexistent/folder/program.exe");
    EXPECT_EQ(program.Load(sink), 0);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].id, 0u);
    EXPECT_EQ(sink.messages[0].caption, "错误");
    EXPECT_EQ(sink.messages[0].text, std::strerror(ENOENT));
}

TEST(Loader, AcceptsEitherRuntimeInAnyLetterCase) {
    // The runtime's name is matched without regard to letter case. The import list keeps the name
    // exactly as the file spells it.
    for (const char* dll : {"msvbvm60.dll", "MSVBVM50.DLL", "MsVbVm60.Dll"}) {
        SCOPED_TRACE(dll);
        SyntheticOptions o;
        o.runtimeDll = dll;
        auto l = LoadVb(SyntheticVb(o).Build());
        ASSERT_NE(l->program, nullptr);
        EXPECT_TRUE(l->sink.messages.empty());
        ASSERT_FALSE(l->program->m_imports.empty());
        EXPECT_EQ(l->program->m_imports[0].dllName, dll);
    }
}

TEST(Loader, NamesOrdinalAndNamedImportsWithTheirSlots) {
    for (bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "not bound");
        SyntheticOptions o;
        o.boundImports = bound;
        o.dllsAfter = {"KERNEL32.DLL"};
        // Ordinals 100, 411 and 2010 get names from the runtime's ordinal table; 99, 0 and 2011
        // get empty names. Named imports keep their own text whether or not the runtime exports
        // them.
        o.imports = {{"", 100}, {"", 411}, {"", 2010}, {"", 99}, {"", 0}, {"", 2011}, {"rtcMsgBox", 0}, {"MyOwnName", 0}};
        SyntheticVb vb(o);
        auto l = LoadVb(vb.Build());
        ASSERT_NE(l->program, nullptr);
        const auto& imports = l->program->m_imports;
        const char* expected[] = {"ThunRTMain", "BASIC_CLASS_AddRef", "EbGetVBAObject", "", "", "", "rtcMsgBox", "MyOwnName"};
        // Eight entries, all attributed to the runtime: KERNEL32.DLL listed after it adds none to
        // this list.
        ASSERT_EQ(imports.size(), std::size(expected));
        for (size_t i = 0; i < imports.size(); ++i) {
            EXPECT_EQ(imports[i].name, expected[i]) << i;
            // Slots are 4-byte thunks laid out in order from the first thunk, so entry i sits at
            // FirstThunkVa + 4*i. This holds in both the bound and the unbound layout.
            EXPECT_EQ(imports[i].iatSlotVa, vb.FirstThunkVa() + 4 * i);
            EXPECT_EQ(imports[i].dllName, "MSVBVM60.DLL");
        }
    }
}

TEST(Loader, NamedImportWhoseNameLeavesTheImageGetsNoName) {
    SyntheticOptions o;
    o.imports = {{"rtcMsgBox", 0}};
    SyntheticVb vb(o);
    Bytes file = vb.Build();
    uint32_t size = LoadU32(&file[vb.PeOffset() + 24 + 56]);
    // Point the thunk at the image's last two bytes: the hint fits, the name does not.
    StoreU32(&file[vb.FileOffsetOfVa(vb.FirstThunkVa())], size - 2);
    auto l = LoadVb(file);
    ASSERT_NE(l->program, nullptr);
    ASSERT_EQ(l->program->m_imports.size(), 1u);
    EXPECT_EQ(l->program->m_imports[0].name, "");
}

TEST(Loader, TellsPCodeFromNativeCode) {
    for (bool pcode : {true, false}) {
        SyntheticOptions o;
        o.pcode = pcode;
        auto l = LoadVb(SyntheticVb(o).Build());
        ASSERT_NE(l->program, nullptr);
        // m_bPCode is stored as 1 or 0, not as an arbitrary nonzero flag.
        EXPECT_EQ(l->program->m_bPCode, pcode ? 1 : 0);
    }
}

TEST(Loader, FindsTheHeaderOfADllThroughItsClassObjectExport) {
    SyntheticOptions o;
    o.dll = true;
    o.projectName = "MyControl";
    SyntheticVb vb(o);
    // For a DLL, the header is found through its class-object export, with no entry-point push to
    // follow. The project name read from it shows the right header was used.
    auto l = LoadVb(vb.Build(), MappedFile::Mode::ReadOnly);
    ASSERT_NE(l->program, nullptr);
    EXPECT_TRUE(l->program->IsDll());
    EXPECT_EQ(l->program->ProjectName(), "MyControl");
}

TEST(AddressRules, VaToImageAcceptsExactlyTheImage) {
    SyntheticVb vb;
    auto l = LoadVb(vb.Build());
    ASSERT_NE(l->program, nullptr);
    const CVBProgram& p = *l->program;
    const uint32_t base = p.m_dwImageBase, size = p.m_dwImageSize;
    EXPECT_EQ(p.VaToImage(base), p.m_pImage());
    // One byte before the base and one past the end are both rejected. The first and last bytes
    // are accepted.
    EXPECT_EQ(p.VaToImage(base - 1), nullptr);
    EXPECT_EQ(p.VaToImage(base + size - 1), p.m_pImage() + size - 1);
    EXPECT_EQ(p.VaToImage(base + size), nullptr);
    EXPECT_EQ(p.VaToImage(0xFFFFFFFF), nullptr);
    // A span must lie whole inside the image.
    EXPECT_EQ(p.VaToImage(base + size - 4, 4), p.m_pImage() + size - 4);
    EXPECT_EQ(p.VaToImage(base + size - 3, 4), nullptr);
    EXPECT_EQ(p.VaToImage(base, SIZE_MAX), nullptr);
}

TEST(AddressRules, ImageToFileFollowsTheSectionTableWhateverTheRawOrder) {
    SyntheticOptions o;
    // Two splits give three sections, and reversing the raw order makes file offsets decrease
    // while virtual addresses increase. The mapping must therefore come from each section's own
    // header, not from any assumed ordering.
    o.sectionSplits = {0x1200, 0x1400};
    o.reverseRawOrder = true;
    SyntheticVb vb(o);
    uint32_t marker = vb.AddBytes({0xDE, 0xAD, 0xBE, 0xEF});
    vb.Alloc(0x600);  // make sure the marker and the splits fall in separate sections
    Bytes file = vb.Build();
    auto l = LoadVb(file);
    ASSERT_NE(l->program, nullptr);
    const CVBProgram& p = *l->program;
    EXPECT_EQ(p.m_nSections(), 3);
    const uint8_t* inImage = p.VaToImage(marker, 4);
    ASSERT_NE(inImage, nullptr);
    EXPECT_EQ(std::memcmp(inImage, "\xDE\xAD\xBE\xEF", 4), 0);
    uint8_t* inFile = p.ImageToFile(inImage, 4);
    ASSERT_NE(inFile, nullptr);
    EXPECT_EQ(p.FileOffsetOf(inFile), vb.FileOffsetOfVa(marker));
    // A byte in the headers lies in no section: the last section's offsets are used.
    const SectionHeader& last = p.m_sections.back();
    uint8_t* header = p.ImageToFile(p.m_pImage() + 0x10);
    int64_t expected = int64_t{last.PointerToRawData} + 0x10 - int64_t{last.VirtualAddress};
    if (expected < 0) {
        EXPECT_EQ(header, nullptr);
    } else {
        EXPECT_EQ(p.FileOffsetOf(header), static_cast<size_t>(expected));
    }
    // Outside the image, or past the working copy: nothing.
    EXPECT_EQ(p.ImageToFile(nullptr), nullptr);
    // One past the image's end is outside it. A length of SIZE_MAX / 2 cannot fit in the working
    // copy from any start.
    EXPECT_EQ(p.ImageToFile(p.m_pImage() + p.m_dwImageSize), nullptr);
    EXPECT_EQ(p.ImageToFile(inImage, SIZE_MAX / 2), nullptr);
}

TEST(AddressRules, ImageToFileIncludesTheByteRightAfterASectionsRawData) {
    SyntheticOptions o;
    o.sectionSplits = {0x1200};
    SyntheticVb vb(o);
    vb.Alloc(0x400);
    Bytes file = vb.Build();
    auto l = LoadVb(file);
    ASSERT_NE(l->program, nullptr);
    const CVBProgram& p = *l->program;
    const SectionHeader& first = p.m_sections[0];
    // Both ends are included, so the first byte of the second section maps through the first.
    uint8_t* f = p.ImageToFile(p.m_pImage() + first.VirtualAddress + first.SizeOfRawData);
    EXPECT_EQ(p.FileOffsetOf(f), first.PointerToRawData + first.SizeOfRawData);
}

TEST(Loader, SectionsBeyondTheFileOrTheImageAreClipped) {
    SyntheticVb vb;
    uint32_t marker = vb.AddBytes({1, 2, 3, 4});
    Bytes file = vb.Build();
    // 248 is 4 signature bytes, 20 COFF bytes and the 224-byte PE32 optional header, which places
    // the first section header there. Offset +16 within it is SizeOfRawData.
    const uint32_t s = vb.PeOffset() + 248;
    StoreU32(&file[s + 16], 0x7FFFFFFF);  // SizeOfRawData far past the file and the image
    auto l = LoadVb(file);
    ASSERT_NE(l->program, nullptr);
    const uint8_t* p = l->program->VaToImage(marker, 4);
    ASSERT_NE(p, nullptr);
    // The section is clipped to what the file and the image hold, so the marker's bytes still load
    // intact.
    EXPECT_EQ(p[3], 4);
}

TEST(Loader, ReadWriteOpenClearsTheReadOnlyMarkAndReadOnlyOpenDoesNot) {
    SyntheticVb vb;
    Bytes file = vb.Build();
    for (auto mode : {MappedFile::Mode::ReadOnly, MappedFile::Mode::ReadWrite}) {
        TempDir dir;
        auto path = dir.Write("ro.exe", file);
        ::chmod(path.c_str(), 0444);
        RecordingSink sink;
        CVBProgram program(path.string());
        // Both modes load successfully. The mode only decides the file's write permission
        // afterwards.
        ASSERT_EQ(program.Load(sink, mode), 1);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IWUSR) != 0, mode == MappedFile::Mode::ReadWrite);
    }
}

TEST(Loader, WorkingCopyAndImageAreSeparateFromTheFile) {
    SyntheticVb vb;
    Bytes file = vb.Build();
    auto l = LoadVb(file, MappedFile::Mode::ReadWrite);
    ASSERT_NE(l->program, nullptr);
    CVBProgram& p = *l->program;
    ASSERT_EQ(p.m_dwFileSize, file.size());
    EXPECT_EQ(std::memcmp(p.m_pFileCopy(), file.data(), file.size()), 0);
    // Even in read-write mode, editing the working copy changes neither the mapped view nor the
    // file on disk.
    p.MutableFileCopy()[0x10] ^= 0xFF;
    EXPECT_EQ(p.m_pView()[0x10], file[0x10]);
    EXPECT_EQ(ReadFileBytes(l->dir.path() / "program.exe"), file);
}

}  // namespace
}  // namespace qm::test
