// Every sample of the corpus loads, or is rejected with its message; the header
// values agree with the manifest's independent reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>

#include "Corpus.h"
#include "TestFiles.h"
#include "model/VBProgram.h"
#include "model/ZeroUnits.h"

namespace qm::test {
namespace {

// Why each file that is not a loadable VB program is refused.
const std::map<std::string, unsigned> kRejections = {
    {"neg-dos-key", IDS_NOT_PE},          // MZ header whose PE offset lies outside the file
    {"neg-ne-frms2txt", IDS_NOT_PE},      // 16-bit NE executable
    {"neg-nonvb-cruehead", IDS_NOT_VB},   // PE without the runtime
    {"neg-notfirst-dmdll", IDS_MAYBE_PACKED},  // runtime imported third
    {"neg-upx-whois", IDS_NOT_VB},        // packed C program
    {"tlb-comdlg32", IDS_NOT_VB},         // C++ controls: no VB runtime
    {"tlb-mscomctl", IDS_NOT_VB},
    {"tlb-msflxgrd", IDS_NOT_VB},
    {"tlb-richtx32", IDS_NOT_VB},
    {"tlb-tabctl32", IDS_NOT_VB},
};

TEST(ModelCorpus, EverySampleLoadsOrIsRejectedWithItsMessage) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    for (const CorpusSample& s : samples) {
        SCOPED_TRACE(s.name);
        RecordingSink sink;
        CVBProgram program(s.file.string());
        int loaded = program.Load(sink, MappedFile::Mode::ReadOnly);
        auto rejection = kRejections.find(s.name);
        if (rejection != kRejections.end()) {
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(sink.Ids(), std::vector<unsigned>{rejection->second});
            continue;
        }
        ASSERT_EQ(loaded, 1);
        EXPECT_TRUE(sink.messages.empty());
        EXPECT_EQ(program.ToUtf8(program.ProjectName()), s.projectName);
        EXPECT_EQ(program.m_bPCode, s.pcode);
        ASSERT_NE(program.GetVbHeader(), nullptr);
        EXPECT_EQ(int{program.GetVbHeader()->wFormCount}, s.forms);
        EXPECT_EQ(program.FormCount(), static_cast<uint32_t>(s.forms));
        EXPECT_EQ(int{program.GetVbHeader()->wExternalCount}, s.externals);
        EXPECT_EQ(program.ObjectCount(), static_cast<uint32_t>(s.objects));
        EXPECT_EQ(program.IsDll(), s.file.extension() != ".exe" && s.file.extension() != ".EXE" &&
                                       s.file.extension() != ".Exe");
        ASSERT_FALSE(program.m_imports.empty());
        std::string runtime(program.m_imports[0].dllName.substr(0, 8));
        for (char& ch : runtime) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(runtime, s.runtime);
        // Every runtime import of a real program is named: the table knows every ordinal they use.
        for (const RuntimeImport& imp : program.m_imports) EXPECT_FALSE(imp.name.empty()) << std::hex << imp.iatSlotVa;
        program.WalkExternalComponents();
        EXPECT_LE(program.m_components.size(), static_cast<size_t>(s.externals));
        for (const ComponentEntry& c : program.m_components) {
            EXPECT_FALSE(c.controlClass.empty());
            // A record without a file name is one of the program's own user controls.
            if (c.fileName.empty()) {
                EXPECT_EQ(c.controlClass.substr(0, program.ProjectName().size() + 1),
                          std::string(program.ProjectName()) + ".");
            }
        }
        // The object and GUI tables are readable whole.
        for (uint32_t i = 0; i < program.ObjectCount(); ++i) {
            const ObjectDescriptor* d = program.GetObjectDescriptor(i);
            ASSERT_NE(d, nullptr);
            EXPECT_NE(program.GetObjectInfo(d), nullptr);
            EXPECT_FALSE(program.ObjectName(d).empty());
        }
        for (uint32_t i = 0; i < program.FormCount(); ++i)
            EXPECT_NE(program.VaToImage(program.GetGuiTableEntry(i)->lpFormData + kFormDataHeaderSize), nullptr);
    }
}

// The image's zero-unit index takes the pages beyond the sections' data as zeros unread:
// on every sample it answers as one built from every byte, unit by unit at each offset
// and over ranges long and short. The corpus has images with such pages to skip.
TEST(ModelCorpus, ZeroUnitIndexUnchangedBySkippingTheImagesZeroPages) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    size_t skipping = 0;
    for (const CorpusSample& s : samples) {
        if (kRejections.count(s.name)) continue;
        SCOPED_TRACE(s.name);
        RecordingSink sink;
        CVBProgram program(s.file.string());
        ASSERT_EQ(program.Load(sink, MappedFile::Mode::ReadOnly), 1);
        const ByteSpan image = program.Image();
        ZeroUnitIndex::Ranges data;
        size_t dataBytes = 0;
        for (const auto& [begin, end] : program.ImageDataRanges()) {
            data.emplace_back(begin, end);
            dataBytes += end - begin;
        }
        if (dataBytes < image.size) ++skipping;
        ZeroUnitIndex read(image.data, image.size, 0), skipped(image.data, image.size, 0, data);
        for (size_t at = 0; at < image.size; ++at)
            ASSERT_EQ(skipped.AnyZeroUnit(at, at + 1), read.AnyZeroUnit(at, at + 1)) << at;
        std::mt19937 random(3);
        std::uniform_int_distribution<size_t> offset(0, image.size);
        for (int i = 0; i < 20000; ++i) {
            const size_t first = offset(random), end = i % 2 ? first + offset(random) % 4096 : offset(random);
            ASSERT_EQ(skipped.AnyZeroUnit(first, end), read.AnyZeroUnit(first, end)) << first << ' ' << end;
        }
    }
    EXPECT_GT(skipping, 0u);
}

TEST(ModelCorpus, ChineseProjectNameUsesTheProgramsCodePage) {
    auto it = std::find_if(CorpusSamples().begin(), CorpusSamples().end(),
                           [](const CorpusSample& s) { return s.name == "n-cn-hitballoon"; });
    if (it == CorpusSamples().end()) GTEST_SKIP() << "sample missing";
    RecordingSink sink;
    CVBProgram program(it->file.string());
    ASSERT_EQ(program.Load(sink, MappedFile::Mode::ReadOnly), 1);
    EXPECT_EQ(program.CodePage(), 936u);
    EXPECT_EQ(program.ToUtf8(program.ProjectName()), "工程1");
}

}  // namespace
}  // namespace qm::test
