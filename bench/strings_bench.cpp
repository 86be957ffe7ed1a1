// The native string scan tests one candidate per byte of the virtual image;
// these measure it on synthetic images of growing size and on the corpus's largest
// native sample.
#include <benchmark/benchmark.h>

#include <random>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "strings/StringScan.h"

namespace qm::test {
namespace {

// A native program of about megabytes MiB: machine-code-like bytes in which one 32-bit
// value in 16 is an address inside the image (as pushes and moves of constants are),
// and one string constant per 4 KiB that such an address refers to.
Bytes NativeImage(uint32_t megabytes) {
    SyntheticOptions o;
    o.pcode = false;
    SyntheticVb vb(o);
    std::mt19937 random(12345);
    const uint32_t size = megabytes * 1024 * 1024;
    const uint32_t block = vb.Alloc(size);
    std::vector<uint32_t> strings;
    for (uint32_t at = 0; at + 4 <= size; at += 4) {
        uint32_t value = random();
        if (value % 16 == 0) value = block + random() % size;
        vb.Put32(block + at, value);
    }
    for (uint32_t i = 0; i < size / 4096; ++i) strings.push_back(vb.AddBstr(u"String constant " + std::u16string(1, u'A' + i % 26)));
    for (uint32_t i = 0; i < strings.size(); ++i) vb.Put32(block + (random() % (size / 4)) * 4, strings[i]);
    return vb.Build();
}

void ScanLoaded(benchmark::State& state, const std::string& path) {
    NullMessageSink sink;
    CVBProgram program(path);
    if (!program.Load(sink, MappedFile::Mode::ReadOnly)) {
        state.SkipWithError("cannot load the program");
        return;
    }
    for (auto _ : state) {
        program.m_strings.Clear();
        ScanStrings(program);
        benchmark::DoNotOptimize(program.m_strings.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * program.m_dwImageSize);
    state.counters["strings"] = static_cast<double>(program.m_strings.size());
}

void BM_NativeScanSynthetic(benchmark::State& state) {
    TempDir dir;
    std::string path = dir.Write("native.exe", NativeImage(static_cast<uint32_t>(state.range(0)))).string();
    ScanLoaded(state, path);
}
BENCHMARK(BM_NativeScanSynthetic)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_NativeScanLargestSample(benchmark::State& state) {
    for (const CorpusSample& s : CorpusSamples()) {
        if (s.name == "n-libapps-large") {
            ScanLoaded(state, s.file.string());
            return;
        }
    }
    state.SkipWithError("corpus sample n-libapps-large not found");
}
BENCHMARK(BM_NativeScanLargestSample)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::test
