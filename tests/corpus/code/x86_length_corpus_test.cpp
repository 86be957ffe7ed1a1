// The native walk's instruction decoder on the real samples: over every byte the walk
// takes into a procedure, it reads each instruction as Capstone does.
#include <gtest/gtest.h>

#include "Corpus.h"
#include "X86Reference.h"
#include "code/CodeListing.h"
#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm::test {
namespace {

// Walks every decoded body of each native sample one instruction at a time, checking the walk's
// decoder against the reference decoder at each boundary it reaches.
TEST(X86LengthCorpus, TheWalkReadsEveryInstructionAsCapstoneDoes) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    CX86Reference reference;
    ASSERT_TRUE(reference.Ready());
    size_t instructions = 0;
    for (const CorpusSample& s : samples) {
        // Only samples with pcode 0 are walked; the P-code samples carry no x86 bodies.
        if (s.pcode != 0) continue;
        SCOPED_TRACE(s.name);
        NullMessageSink sink;
        CVBProgram program(s.file.string());
        if (!program.Load(sink, MappedFile::Mode::ReadOnly)) continue;
        BuildCode(program);
        for (const ProcBody& body : program.m_procBodies) {
            // A body the walk never decoded has no instruction boundaries to follow.
            if (!body.decoded) continue;
            const uint8_t* bytes = program.VaToImage(body.codeVa, body.codeSize);
            ASSERT_NE(bytes, nullptr);
            const ByteSpan code{bytes, body.codeSize};
            size_t offset = 0;
            while (offset < code.size) {
                const uint32_t va = body.codeVa + static_cast<uint32_t>(offset);
                const X86Instruction ins = DecodeX86(code, offset, va);
                // A zero length would leave offset where it is and loop forever, so it stops the
                // test.
                ASSERT_NE(ins.length, 0) << "the walk took an instruction it cannot read at " << std::hex << va;
                const std::string disagreement = reference.Disagreement(code, offset, va);
                ASSERT_TRUE(disagreement.empty()) << disagreement << " at " << std::hex << va;
                // Steps by the walk's own length, so the next check lands where the walk goes
                // next: a 5-byte instruction at offset 0 puts it at 5.
                offset += ins.length;
                ++instructions;
            }
            // The last instruction must end exactly at codeSize, not spill past the body.
            EXPECT_EQ(offset, code.size);
        }
    }
    // Keeps a corpus with no native samples from passing with nothing compared.
    EXPECT_GT(instructions, 0u);
}

}  // namespace
}  // namespace qm::test
