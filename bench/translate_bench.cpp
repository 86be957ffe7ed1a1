// export-texts and import-texts of the corpus's largest program, as the command line runs
// them (open, analysis, catalog, file written, edits, program written); each should take
// well under a second. The import applies every entry of the file export-texts wrote,
// with every ASCII letter in the other case.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "Corpus.h"
#include "TestFiles.h"
#include "cli/Cli.h"
#include "translate/TranslationFile.h"

namespace qm::test {
namespace {

// Looks the sample up by name; null when the corpus lacks it, which both benchmarks turn into a
// skip.
const CorpusSample* Largest() {
    for (const CorpusSample& s : CorpusSamples())
        if (s.name == "n-libapps-large") return &s;
    return nullptr;
}

// Runs the command line in this process with its output captured and thrown away, returning only
// the exit status.
int Tool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    return cli::Run(args, out, err);
}

// The two registrations below differ only in the output file's name, one ending .po and one .xlf.
void BM_ExportTexts(benchmark::State& state, const char* fileName) {
    const CorpusSample* sample = Largest();
    if (!sample) return state.SkipWithError("corpus sample n-libapps-large not found");
    TempDir dir;
    const std::string out = (dir.path() / fileName).string();
    // Every iteration writes the same output path again, so only the last export is left on disk.
    for (auto _ : state)
        if (Tool({"export-texts", sample->file.string(), out}) != 0) return state.SkipWithError("export failed");
}
BENCHMARK_CAPTURE(BM_ExportTexts, po, "texts.po")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportTexts, xliff, "texts.xlf")->Unit(benchmark::kMillisecond);

// Writes text as a double-quoted PO string: quote and backslash get a backslash before them, and
// newline, carriage return and tab become \n, \r and \t. For example a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

// The export and the writing of the translated file happen before the timed loop, so only
// import-texts is measured.
void BM_ImportTexts(benchmark::State& state) {
    const CorpusSample* sample = Largest();
    if (!sample) return state.SkipWithError("corpus sample n-libapps-large not found");
    TempDir dir;
    const std::string exported = (dir.path() / "texts.po").string();
    const std::string translated = (dir.path() / "translated.po").string();
    const std::string program = (dir.path() / "out.exe").string();
    std::vector<TranslationEntry> entries;
    std::string error;
    if (Tool({"export-texts", sample->file.string(), exported}) != 0 || !ReadPo(exported, entries, error))
        return state.SkipWithError("export failed");
    {
        std::ofstream out(translated);
        // The PO header entry, with its empty msgid, declares the file's text as UTF-8.
        out << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
        for (const TranslationEntry& e : entries) {
            std::string target = e.source;
            // XOR with 0x20 swaps the case of an ASCII letter, 'a' (0x61) to 'A' (0x41). In the C
            // locale isalpha is false for bytes from 0x80 up, so UTF-8 sequences pass through
            // unchanged.
            for (char& c : target)
                if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
            out << "msgctxt " << Quoted(e.context) << "\nmsgid " << Quoted(e.source) << "\nmsgstr " << Quoted(target)
                << "\n\n";
        }
    }
    // Each import reads the untouched sample and writes out.exe, so every iteration does the same
    // work from the same input.
    for (auto _ : state)
        if (Tool({"import-texts", sample->file.string(), translated, "-o", program}) != 0)
            return state.SkipWithError("import refused entries");
    // Records how many entries each import applied.
    state.counters["entries"] = static_cast<double>(entries.size());
}
BENCHMARK(BM_ImportTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm::test
