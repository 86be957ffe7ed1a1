// The type libraries of real components give the identifiers and versions that the
// original projects' Object= and Reference= lines name for them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>

#include "Corpus.h"
#include "export/TypeLib.h"

namespace qm::test {
namespace {

// "{GUID}#major.minor" by upper-case base file name, from every original project file.
std::multimap<std::string, std::string> ReferencedLibraries() {
    std::multimap<std::string, std::string> refs;
    const std::regex object(R"(^Object=(\{[0-9A-Fa-f-]{36}\}#[0-9]+\.[0-9]+)#0; *(.+?)\r?$)");
    const std::regex reference(R"(^Reference=\*\\G(\{[0-9A-Fa-f-]{36}\}#[0-9]+\.[0-9]+)#[0-9]+#([^#]*)#)");
    for (const CorpusSample& s : CorpusSamples()) {
        if (!s.hasSource) continue;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(s.sourceDir, ec)) {
            if (Upper(entry.path().extension().string()) != ".VBP") continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line)) {
                if (std::regex_search(line, m, object) || std::regex_search(line, m, reference)) {
                    std::string file = m[2].str();
                    const size_t slash = file.find_last_of("\\/");
                    if (slash != std::string::npos) file = file.substr(slash + 1);
                    refs.emplace(Upper(file), Upper(m[1].str()));
                }
            }
        }
    }
    return refs;
}

std::string Named(const TypeLibAttr& a) {
    // The reference line writes the third group in lower case; project files use upper.
    const std::string line = ObjectLine(a, "");
    return Upper(line.substr(8, line.find("#0\"") - 8));
}

TEST(TypeLibCorpus, ComponentsGiveTheIdentifiersTheirProjectsName) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const auto refs = ReferencedLibraries();
    size_t checked = 0;
    for (const CorpusSample& s : samples) {
        const bool component = s.name.starts_with("tlb-") || s.name.starts_with("ocx") || s.name.starts_with("dll-");
        if (!component) continue;
        SCOPED_TRACE(s.name);
        const TypeLibLoader loader({s.file.parent_path()});
        TypeLibAttr attr;
        // Every component here carries a type library; its name is looked up by base name.
        ASSERT_TRUE(loader.LoadTypeLib(Upper(s.file.filename().string()), attr));
        auto [first, last] = refs.equal_range(Upper(s.file.filename().string()));
        for (auto it = first; it != last; ++it) {
            EXPECT_EQ(Named(attr), it->second);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace qm::test
