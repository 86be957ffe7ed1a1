// Opening cost per corpus sample: the load and each analysis step of the engine's open
// sequence (the workbench's options), each the best of several runs, set against a plain
// read and hash of the same file in the same run (a ratio, since absolute times on a
// shared machine are noisy). The goal: the whole open sequence at most kGoal times that.
// Also the native string scan's throughput over the image. Usage: qm_open_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Corpus.h"
#include "analysis/OpenSequence.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr double kGoal = 3;
// Keeps the hash of each read from being optimised away.
volatile size_t g_hashSink = 0;

// The fastest of the runs: on a shared machine the slower ones also measure the
// neighbours' work.
double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

struct Timings {
    double read = 0, load = 0;
    std::vector<double> steps;  // per step of the sequence; 0 for a step the options leave out
    uint32_t imageSize = 0;
};

// One run of the open sequence on a fresh model, step by step.
bool RunOnce(const qm::test::CorpusSample& sample, const qm::OpenOptions& options, Timings& t) {
    auto start = Clock::now();
    {
        std::ifstream in(sample.file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.empty()) return false;
        g_hashSink = g_hashSink ^ std::hash<std::string_view>{}(std::string_view(bytes.data(), bytes.size()));
    }
    auto afterRead = Clock::now();
    qm::NullMessageSink sink;
    auto program = qm::LoadProgram(sample.file.string(), options, sink);
    if (!program) return false;
    auto before = Clock::now();
    t.read = Seconds(afterRead - start);
    t.load = Seconds(before - afterRead);
    t.steps.clear();
    for (const qm::AnalysisStep& step : qm::AnalysisSteps()) {
        if (step.enabled(options)) step.run(*program, options, sink);
        auto after = Clock::now();
        t.steps.push_back(step.enabled(options) ? Seconds(after - before) : 0);
        before = after;
    }
    t.imageSize = program->m_dwImageSize;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto& samples = qm::test::CorpusSamples();
    if (samples.empty()) {
        std::fprintf(stderr, "corpus not found at %s\n", qm::test::CorpusDir().c_str());
        return 1;
    }
    qm::OpenOptions options;
    options.mode = qm::MappedFile::Mode::ReadOnly;
    const auto steps = qm::AnalysisSteps();
    std::printf("%-22s %9s %8s %8s", "sample", "size", "read ms", "load ms");
    for (const qm::AnalysisStep& step : steps)
        if (step.enabled(options)) std::printf(" %12.12s", std::string(step.name).c_str());
    std::printf(" %9s %7s %9s\n", "total ms", "x read", "scan MB/s");
    int overGoal = 0;
    for (const auto& sample : samples) {
        if (sample.pcode < 0) continue;  // not a VB program
        std::vector<double> read, load;
        std::vector<std::vector<double>> stepTimes(steps.size());
        Timings t;
        for (int i = 0; i < runs; ++i) {
            if (!RunOnce(sample, options, t)) break;
            read.push_back(t.read);
            load.push_back(t.load);
            for (size_t s = 0; s < steps.size(); ++s) stepTimes[s].push_back(t.steps[s]);
        }
        if (read.empty()) continue;
        double total = Best(load), scan = 0;
        std::printf("%-22s %9llu %8.2f %8.2f", sample.name.c_str(),
                    static_cast<unsigned long long>(std::filesystem::file_size(sample.file)), Best(read) * 1e3,
                    Best(load) * 1e3);
        for (size_t s = 0; s < steps.size(); ++s) {
            if (!steps[s].enabled(options)) continue;
            const double best = Best(stepTimes[s]);
            total += best;
            if (steps[s].name == "ScanStrings") scan = best;
            std::printf(" %12.2f", best * 1e3);
        }
        // The native scan reads every byte offset of the image; P-code programs walk pools.
        const double mbPerSecond = sample.pcode == 0 && scan > 0 ? t.imageSize / 1e6 / scan : 0;
        const double ratio = total / std::max(Best(read), 1e-9);
        overGoal += ratio > kGoal;
        std::printf(" %9.2f %7.1f ", total * 1e3, ratio);
        if (mbPerSecond > 0)
            std::printf("%9.0f\n", mbPerSecond);
        else
            std::printf("%9s\n", "-");
    }
    std::printf("read: a plain read and hash of the file; samples over %.0f x read: %d\n", kGoal, overGoal);
    return 0;
}
