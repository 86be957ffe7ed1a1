// Damaged files: truncated at every length, counts and addresses pointing anywhere.
// Loading either succeeds or shows one message; it never reads outside its buffers
// (the sanitizer pass of the test command checks that) and never changes the file.
#include <gtest/gtest.h>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "model/ObjectWalk.h"
#include "model/VBProgram.h"

namespace qm::test {
namespace {

// Walks everything the model offers, as the analysis steps will.
void WalkAll(CVBProgram& p) {
    p.WalkExternalComponents();
    struct Reader : CObjectWalkVisitor {
        const CVBProgram& p;
        explicit Reader(const CVBProgram& program) : p(program) {}
        bool VisitObject(const WalkedObject& o) override {
            p.ObjectName(o.descriptor);
            return true;
        }
        void VisitHandler(const WalkedObject&, const ControlInfo&, uint32_t, uint32_t h) override {
            p.ProcCode(p.HandlerProcDescriptor(h));
            p.HandlerNativeCode(h);
        }
    } reader(p);
    WalkObjects(p, reader);
    for (uint32_t i = 0; i < p.FormCount(); ++i) p.ImageToFile(p.VaToImage(p.GetGuiTableEntry(i)->lpFormData));
    p.ProjectName();
    p.Description();
}

void ExpectLoadsOrRejectsCleanly(const TempDir& dir, const Bytes& bytes) {
    RecordingSink sink;
    auto program = LoadBytes(dir, bytes, sink);
    if (program) {
        EXPECT_TRUE(sink.messages.empty());
        WalkAll(*program);
    } else {
        EXPECT_EQ(sink.messages.size(), 1u);
    }
    EXPECT_EQ(ReadFileBytes(dir.path() / "program.exe"), bytes);
}

Bytes RichProgram() {
    SyntheticVb vb;
    uint32_t form = vb.AddObject("Form1", 0x18083);
    uint32_t button = vb.AddControl(form, {"Command1", "{33AD4EF2-6699-11CF-B70C-00AA0060D393}", 0xFFFF, 2});
    vb.SetHandler(form, button, 0, vb.AddPCodeStub(vb.AddPCodeProc(form, {0x14})));
    vb.SetConstants(form, {vb.AddBstr(U16("hello"))});
    vb.AddForm({0x01, 0x02, 0x03});
    vb.AddExternal("A.OCX", "A.B");
    return vb.Build();
}

TEST(Robustness, TruncatedAtEveryLength) {
    const Bytes full = RichProgram();
    TempDir dir;
    for (size_t length = 0; length <= full.size(); length += (length < 0x500 ? 1 : 7)) {
        SCOPED_TRACE(length);
        ExpectLoadsOrRejectsCleanly(dir, Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(length)));
    }
}

TEST(Robustness, EveryWordOfTheStructuresSetToHostileValues) {
    const Bytes full = RichProgram();
    TempDir dir;
    // Overwrite each aligned 32-bit word of the content with values that point at
    // the image's edges, wrap around, or count far beyond the file.
    const uint32_t imageEnd = SyntheticVb::kImageBase + LoadU32(&full[SyntheticVb(SyntheticOptions()).PeOffset() + 24 + 56]);
    const uint32_t hostile[] = {0, 0xFFFFFFFF, 0x7FFFFFFF, SyntheticVb::kImageBase - 1, imageEnd - 1, imageEnd - 4, imageEnd};
    for (size_t offset = SyntheticVb::kHeadersSize; offset + 4 <= full.size(); offset += 4) {
        for (uint32_t value : hostile) {
            Bytes damaged = full;
            StoreU32(&damaged[offset], value);
            SCOPED_TRACE(testing::Message() << "offset " << offset << " value " << value);
            ExpectLoadsOrRejectsCleanly(dir, damaged);
        }
    }
}

TEST(Robustness, TruncatedRealSamples) {
    const auto& samples = CorpusSamples();
    auto it = std::find_if(samples.begin(), samples.end(), [](const CorpusSample& s) { return s.name == "pc5-badboy"; });
    if (it == samples.end()) GTEST_SKIP() << "sample missing";
    const Bytes full = ReadFileBytes(it->file);
    TempDir dir;
    for (size_t length = 0; length < full.size(); length += 509) ExpectLoadsOrRejectsCleanly(dir, Bytes(full.begin(), full.begin() + static_cast<ptrdiff_t>(length)));
}

}  // namespace
}  // namespace qm::test
