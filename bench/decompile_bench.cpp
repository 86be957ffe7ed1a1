// `decompile` against `code` on the corpus's largest P-code program, as the command line
// runs them (open, analysis, text written): decompiling every procedure should take at
// most twice what listing them takes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "Corpus.h"
#include "cli/Cli.h"

namespace qm::test {
namespace {

// The P-code sample with the most bytes.
const CorpusSample* LargestPCode() {
    const CorpusSample* largest = nullptr;
    for (const CorpusSample& s : CorpusSamples())
        if (s.pcode == 1 && (!largest || std::filesystem::file_size(s.file) > std::filesystem::file_size(largest->file)))
            largest = &s;
    return largest;
}

void BM_Command(benchmark::State& state, const char* command) {
    const CorpusSample* sample = LargestPCode();
    if (!sample) return state.SkipWithError("no P-code corpus sample found");
    state.SetLabel(sample->name);
    for (auto _ : state) {
        std::ostringstream out, err;
        if (cli::Run({command, sample->file.string()}, out, err) != 0) return state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK_CAPTURE(BM_Command, code, "code")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Command, decompile, "decompile")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::test
