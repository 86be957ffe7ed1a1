// The listing texts made on demand are the texts the listing has always made: every
// record of every P-code sample of the corpus against the digest of its text taken when
// every procedure was listed eagerly, once per group.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "Corpus.h"
#include "TestFiles.h"
#include "code/CodeListing.h"
#include "model/VBProgram.h"

namespace qm::test {
namespace {

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// "list group record procName length digest" per record, by sample, in record order.
std::map<std::string, std::vector<std::string>> ReadDigests() {
    std::map<std::string, std::vector<std::string>> digests;
    std::ifstream in(QM_LISTING_DIGESTS);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        digests[line.substr(0, tab)].push_back(line.substr(tab + 1));
    }
    return digests;
}

TEST(ListingDigests, EveryRecordOfTheCorpusPCodeSamplesKeepsItsText) {
    const auto& samples = CorpusSamples();
    if (samples.empty()) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const auto digests = ReadDigests();
    ASSERT_FALSE(digests.empty()) << QM_LISTING_DIGESTS;
    size_t compared = 0;
    for (const CorpusSample& s : samples) {
        if (s.pcode != 1) continue;
        SCOPED_TRACE(s.name);
        RecordingSink sink;
        CVBProgram program(s.file.string());
        if (!program.Load(sink, MappedFile::Mode::ReadOnly)) continue;
        BuildCode(program);
        auto it = digests.find(s.name);
        ASSERT_NE(it, digests.end()) << "a P-code sample without digests";
        // The records each group had then.
        std::multiset<std::pair<size_t, size_t>> listed;
        for (const std::string& line : it->second) {
            std::istringstream fields(line);
            size_t l = 0, g = 0;
            fields >> l >> g;
            listed.insert({l, g});
        }
        std::vector<std::string> got;
        for (size_t l = 0; l < program.m_codeLists.size(); ++l) {
            // The lists of modules and classes come after these and were not listed then.
            const ObjectDescriptor* object = program.GetObjectDescriptor(program.m_codeLists[l].objectIndex);
            if (!object || !CVBProgram::HasControls(object->fObjectType)) continue;
            for (size_t g = 0; g < program.m_codeLists[l].groups.size(); ++g)
                for (size_t r = 0; r < program.m_codeLists[l].groups[g].size(); ++r) {
                    const ProcRecord& record = program.m_codeLists[l].groups[g][r];
                    // Nor were the procedures no handler reaches, which close the last group.
                    if (g + 1 == program.m_codeLists[l].groups.size() && record.index == -1 &&
                        r >= listed.count({l, g}))
                        continue;
                    const std::string& text = ListingText(program, record);
                    char digest[17];
                    std::snprintf(digest, sizeof digest, "%016" PRIx64, Fnv1a(text));
                    std::ostringstream line;
                    line << l << '\t' << g << '\t' << r << '\t' << record.procName << '\t' << text.size() << '\t'
                         << digest;
                    got.push_back(line.str());
                }
        }
        ASSERT_EQ(got.size(), it->second.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], it->second[i]);
        ++compared;
    }
    EXPECT_EQ(compared, digests.size()) << "every sample of the digests was compared";
}

}  // namespace
}  // namespace qm::test
