// Opening cost per corpus sample: load, forms, code decoding and string scan, each the
// best of several runs, set against a plain read and hash of the same file in the
// same run (a ratio, since absolute times on a shared machine are noisy). The goal: the
// whole open sequence at most kGoal times that. Also the native string
// scan's throughput over the image. Usage: qm_open_bench [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

#include "Corpus.h"
#include "code/CodeListing.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "strings/StringScan.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoal = 3;
// Keeps the hash of each read from being optimised away.
volatile size_t g_hashSink = 0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The fastest of the runs: on a shared machine the slower ones also measure the
// neighbours' work.
double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

struct Steps {
    double read = 0, load = 0, forms = 0, code = 0, strings = 0;
    uint32_t imageSize = 0;
};

// One run of every step on a fresh model.
bool RunOnce(const qm::test::CorpusSample& sample, Steps& t) {
    auto start = Clock::now();
    {
        std::ifstream in(sample.file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.empty()) return false;
        g_hashSink = g_hashSink ^ std::hash<std::string_view>{}(std::string_view(bytes.data(), bytes.size()));
    }
    auto afterRead = Clock::now();
    qm::NullMessageSink sink;
    auto program = std::make_unique<qm::CVBProgram>(sample.file.string());
    if (!program->Load(sink, qm::MappedFile::Mode::ReadOnly)) return false;
    auto afterLoad = Clock::now();
    qm::ParseForms(*program, true, sink);
    auto afterForms = Clock::now();
    qm::BuildCode(*program);
    auto afterCode = Clock::now();
    qm::ScanStrings(*program);
    auto afterStrings = Clock::now();
    t = {Seconds(afterRead - start), Seconds(afterLoad - afterRead), Seconds(afterForms - afterLoad),
         Seconds(afterCode - afterForms), Seconds(afterStrings - afterCode), program->m_dwImageSize};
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
    std::printf("%-22s %9s %8s %8s %8s %8s %8s %9s %7s %9s\n", "sample", "size", "read ms", "load ms", "forms ms",
                "code ms", "str ms", "total ms", "x read", "scan MB/s");
    int overGoal = 0;
    for (const auto& sample : samples) {
        if (sample.pcode < 0) continue;  // not a VB program
        std::vector<double> read, load, forms, code, strings;
        Steps t;
        for (int i = 0; i < runs; ++i) {
            if (!RunOnce(sample, t)) break;
            read.push_back(t.read);
            load.push_back(t.load);
            forms.push_back(t.forms);
            code.push_back(t.code);
            strings.push_back(t.strings);
        }
        if (read.empty()) continue;
        const double total = Best(load) + Best(forms) + Best(code) + Best(strings);
        const double ratio = total / std::max(Best(read), 1e-9);
        overGoal += ratio > kGoal;
        // The native scan reads every byte offset of the image; P-code programs walk pools.
        const double mbPerSecond = sample.pcode == 0 && Best(strings) > 0 ? t.imageSize / 1e6 / Best(strings) : 0;
        std::printf("%-22s %9llu %8.2f %8.2f %8.2f %8.2f %8.2f %9.2f %7.1f ", sample.name.c_str(),
                    static_cast<unsigned long long>(std::filesystem::file_size(sample.file)), Best(read) * 1e3,
                    Best(load) * 1e3, Best(forms) * 1e3, Best(code) * 1e3, Best(strings) * 1e3, total * 1e3,
                    ratio);
        if (mbPerSecond > 0)
            std::printf("%9.0f\n", mbPerSecond);
        else
            std::printf("%9s\n", "-");
    }
    std::printf("read: a plain read and hash of the file; samples over %.0f x read: %d\n", kGoal, overGoal);
    return 0;
}
