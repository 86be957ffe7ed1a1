/*
 * Loads the corpus manifest once and turns each row into a CorpusSample whose paths are resolved
 * against the corpus folder. The folder comes from the QUILLMARSH_CORPUS_DIR environment variable
 * when it is set and non-empty, or else from the value compiled in. CorpusSamples caches its rows
 * in a function-local static, so a later change to the variable does not change the rows, while
 * CorpusDir rereads it on each call. The remaining helpers read files, fold letter case and
 * blanks, and resolve Windows-style project paths on a case-sensitive file system by matching each
 * path component without regard to case.
 */
#include "Corpus.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qm::test {

std::filesystem::path CorpusDir() {
    // An empty variable counts as unset, so the compiled-in folder is used.
    if (const char* env = std::getenv("QUILLMARSH_CORPUS_DIR"); env && *env) return env;
    return QUILLMARSH_CORPUS_DIR;
}

static int ToInt(const std::string& s) {
    // Empty and "-" cells both give -1, the same value the CorpusSample fields default to, while
    // non-numeric text gives 0 through atoi.
    if (s.empty() || s == "-") return -1;
    return std::atoi(s.c_str());
}

const std::vector<CorpusSample>& CorpusSamples() {
    // The lambda runs on the first call only. A manifest that cannot be opened leaves the stream
    // failed, so no rows are read and the list stays empty.
    static const std::vector<CorpusSample> samples = [] {
        std::vector<CorpusSample> rows;
        std::ifstream in(CorpusDir() / "MANIFEST.tsv");
        std::string line;
        std::getline(in, line);  // column names
        while (std::getline(in, line)) {
            std::vector<std::string> cols;
            std::stringstream ss(line);
            std::string col;
            while (std::getline(ss, col, '\t')) cols.push_back(col);
            // Rows with fewer than 14 tab-separated cells are skipped instead of being indexed out
            // of range; cells 2 to 4 and 6 are not read here.
            if (cols.size() < 14) continue;
            CorpusSample s;
            s.name = cols[0];
            s.file = CorpusDir() / cols[1];
            s.sha256 = cols[5];
            s.runtime = cols[7];
            s.pcode = ToInt(cols[8]);
            s.forms = ToInt(cols[9]);
            s.externals = ToInt(cols[10]);
            s.objects = ToInt(cols[11]);
            s.projectName = cols[12];
            s.hasSource = cols[13] == "yes";
            // The source folder is <corpus>/<name>/src, which is keyed by the sample name and not
            // by where its file lies.
            if (s.hasSource) s.sourceDir = CorpusDir() / s.name / "src";
            rows.push_back(s);
        }
        return rows;
    }();
    return samples;
}

std::vector<std::filesystem::path> CorpusComponentFolders() {
    // lexically_normal removes the "..", so this entry is a plain path beside the corpus folder.
    std::vector<std::filesystem::path> folders{(CorpusDir() / ".." / "typelibs").lexically_normal()};
    for (const CorpusSample& s : CorpusSamples())
        if (s.name.starts_with("tlb-") || s.name.starts_with("ocx") || s.name.starts_with("dll-"))
            folders.push_back(s.file.parent_path());
    return folders;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty stream and so an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string Upper(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F from reaching toupper as negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(std::string_view s, std::string_view blanks) {
    const size_t b = s.find_first_not_of(blanks);
    // Empty or all-blank input gives an empty string. For example, Trim("  ab \r") has b = 2 and
    // last = 3, so it yields substr(2, 2) = "ab".
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(blanks) - b + 1));
}

std::filesystem::path ProjectFile(const CorpusSample& sample) {
    std::filesystem::path vbp;
    std::error_code ec;
    // The error_code overload makes a missing source folder yield no entries instead of throwing.
    // When several .vbp files exist, the last one iterated wins.
    for (const auto& e : std::filesystem::directory_iterator(sample.sourceDir, ec))
        if (Upper(e.path().extension().string()) == ".VBP") vbp = e.path();
    return vbp;
}

std::filesystem::path FindSourceFile(const std::filesystem::path& folder, const std::string& relative) {
    std::filesystem::path at = folder;
    std::stringstream parts(relative);
    // Splits on backslashes only; ".." steps up by path arithmetic, not through the file system.
    for (std::string part; std::getline(parts, part, '\\');) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at.parent_path();
            continue;
        }
        std::error_code ec;
        std::filesystem::path next = at / part;
        // The exact name is tried first, and the folder is scanned for a case-insensitive match
        // only when that name is absent. With no match, the part stays as written and later parts
        // build on it.
        if (!std::filesystem::exists(next, ec))
            for (const auto& e : std::filesystem::directory_iterator(at, ec))
                if (Upper(e.path().filename().string()) == Upper(part)) next = e.path();
        at = next;
    }
    return at;
}

}  // namespace qm::test
