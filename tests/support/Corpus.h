// Where the tests find the real samples: ../shared/corpus beside the repository,
// or the folder named by QUILLMARSH_CORPUS_DIR.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qm::test {

std::filesystem::path CorpusDir();

// One row of the corpus MANIFEST.tsv.
struct CorpusSample {
    std::string name;         // e.g. "pc-simpleftp"
    std::filesystem::path file;
    std::string sha256;       // of the file, lower-case hex
    std::string runtime;      // MSVBVM60, MSVBVM50 or none
    int pcode = -1;           // 1, 0, or -1 when not a VB program
    int forms = -1;
    int externals = -1;
    int objects = -1;
    std::string projectName;
    bool hasSource = false;
    std::filesystem::path sourceDir;  // <sample>/src when hasSource
};

// Every sample of the manifest; empty when the corpus is missing.
const std::vector<CorpusSample>& CorpusSamples();

// The folders of the components the corpus carries (its tlb-, ocx and dll- samples) and
// the folder of type libraries beside it (the Winsock and Comm controls), as a user's
// component folders would be.
std::vector<std::filesystem::path> CorpusComponentFolders();

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// ---- reading the original sources ----

// ASCII upper case: VB names and the file names a project lists ignore letter case.
std::string Upper(std::string s);
// s without the leading and trailing characters of blanks.
std::string Trim(std::string_view s, std::string_view blanks = " \t\r\n");
// The sample's original project file (.vbp, any letter case); empty when it has none.
std::filesystem::path ProjectFile(const CorpusSample& sample);
// A path named by a project written on Windows (backslashes, any letter case) under
// folder; a component that matches no entry is kept as written.
std::filesystem::path FindSourceFile(const std::filesystem::path& folder, const std::string& relative);

}  // namespace qm::test
