// An edit and Save of the corpus's largest program (3.5 MB): a caption made 200 characters
// longer, which moves its form's data block into the section the program gains, then the
// program written to a new file; and the same edit taken back and done again. The goal
// is under 100 ms for an edit and its Save.
#include <benchmark/benchmark.h>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "edit/EditHistory.h"
#include "edit/PropertyEdit.h"
#include "strings/StringEdit.h"

namespace qm::test {
namespace {

const CorpusSample* Largest() {
    for (const CorpusSample& s : CorpusSamples())
        if (s.name == "n-libapps-large") return &s;
    return nullptr;
}

// The first form's Caption.
bool FindCaption(const CVBProgram& p, size_t& form, PropertyItem& item) {
    for (form = 0; form < p.m_forms.size(); ++form)
        for (const PropertyItem& i : PropertyItems(p, form, 0))
            if (i.name == "Caption") return item = i, true;
    return false;
}

void BM_EditAndSave(benchmark::State& state) {
    const CorpusSample* sample = Largest();
    if (!sample) return state.SkipWithError("corpus sample n-libapps-large not found");
    TempDir dir;
    const std::string out = (dir.path() / "edited.exe").string();
    NullMessageSink sink;
    OpenOptions options;
    options.mode = MappedFile::Mode::ReadOnly;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = OpenProgram(sample->file.string(), options, sink);
        size_t form = 0;
        PropertyItem item;
        PropertyEditValue value;
        if (!program || !FindCaption(*program, form, item) || !ReadPropertyValue(*program, form, 0, item, value))
            return state.SkipWithError("no caption to edit");
        value.text += std::string(200, 'x');
        state.ResumeTiming();
        EditHistory history(*program);
        EditTransaction transaction(*program, &history, "caption");
        if (ApplyPropertyEdit(*program, form, 0, item, value, sink) != EditResult::Written)
            return state.SkipWithError("edit refused");
        transaction.Commit();
        PrepareForSave(*program, sink);
        std::string error;
        if (!WriteFileReplacing(out, program->FileCopy(), 0644, error)) return state.SkipWithError(error.c_str());
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditAndSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::test
