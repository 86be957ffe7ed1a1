// The search of a whole program on a P-code sample, against what its sources say: a
// caption, a control's name, a string literal of the code, a mnemonic of the listing and
// a statement of the decompiled source are each found where they belong.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Corpus.h"
#include "TestFiles.h"
#include "analysis/OpenSequence.h"
#include "search/ProgramSearch.h"

namespace qm::test {
namespace {

std::unique_ptr<CVBProgram> OpenSample(const std::string& name) {
    for (const CorpusSample& s : CorpusSamples())
        if (s.name == name) {
            RecordingSink sink;
            OpenOptions options;
            options.mode = MappedFile::Mode::ReadOnly;
            return OpenProgram(s.file.string(), options, sink);
        }
    return nullptr;
}

std::vector<SearchHit> SearchAll(const CVBProgram& program, const std::string& needle, const ProjectNotes& notes = {}) {
    ProgramSearch search(program, needle, notes);
    std::vector<SearchHit> hits;
    size_t steps = 0;
    while (search.Step(hits)) ++steps;
    EXPECT_LE(steps + 1, search.Parts());
    return hits;
}

bool Has(const std::vector<SearchHit>& hits, SearchHitKind kind, const std::string& where, const std::string& text) {
    return std::any_of(hits.begin(), hits.end(), [&](const SearchHit& h) {
        return h.kind == kind && h.where.find(where) != std::string::npos && h.text.find(text) != std::string::npos;
    });
}

TEST(SearchCorpus, FindsTextsCodeAndSourceWhereTheyBelong) {
    auto program = OpenSample("pc-enumresources");
    if (!program) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    // FEnumResources.frm: Caption = "FEnumResources"; Me.Caption = "EnumResources Demo".
    const auto hits = SearchAll(*program, "enumresources demo");
    EXPECT_TRUE(Has(hits, SearchHitKind::String, "string", "EnumResources Demo"));
    EXPECT_TRUE(Has(hits, SearchHitKind::Source, "FEnumResources.", "\"EnumResources Demo\""));
    EXPECT_TRUE(Has(hits, SearchHitKind::Listing, "FEnumResources.", "EnumResources Demo"));
    const auto caption = SearchAll(*program, "FENUMRESOURCES");
    EXPECT_TRUE(Has(caption, SearchHitKind::Control, "FEnumResources.Caption", "FEnumResources"));
    EXPECT_TRUE(Has(caption, SearchHitKind::Control, "FEnumResources", "FEnumResources"));
    for (const SearchHit& hit : hits) EXPECT_EQ(hit.text.find('\n'), std::string::npos);
    EXPECT_TRUE(SearchAll(*program, "no text of this program holds this").empty());
    EXPECT_TRUE(SearchAll(*program, "").empty());
}

// Each listing is searched once, however many groups hold its procedure, and the hits
// stop at the limit.
TEST(SearchCorpus, EachProcedureOnceAndNoMoreHitsThanTheLimit) {
    auto program = OpenSample("pc-myauttoexe");
    if (!program) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const auto hits = SearchAll(*program, ":");  // every listing line
    EXPECT_EQ(hits.size(), ProgramSearch::kMaxHits);
    // An instruction's line holds its address: seen twice, a listing was searched twice.
    std::set<std::string> lines;
    for (const SearchHit& hit : hits)
        if (hit.kind == SearchHitKind::Listing && hit.text.starts_with(":")) {
            EXPECT_TRUE(lines.insert(hit.text).second) << hit.where << " " << hit.text;
        }
    EXPECT_GT(lines.size(), 1000u);
}

// With notes, the hits read as the code view shows them.
TEST(SearchCorpus, HitsCarryTheNotesNames) {
    auto program = OpenSample("pc-enumresources");
    if (!program) GTEST_SKIP() << "corpus not found at " << CorpusDir();
    const auto subs = SearchAll(*program, "Reference To:sub_");
    ASSERT_FALSE(subs.empty());
    const std::string& line = subs.front().text;
    const std::string sub = line.substr(line.find("sub_"), 12);
    ProjectNotes notes;
    notes.names[static_cast<uint32_t>(std::stoul(sub.substr(4), nullptr, 16))] = "Renamed_Procedure";
    const auto renamed = SearchAll(*program, "Renamed_Procedure", notes);
    EXPECT_TRUE(Has(renamed, SearchHitKind::Listing, "", "Reference To:Renamed_Procedure"));
    EXPECT_TRUE(SearchAll(*program, sub, notes).empty());
}

}  // namespace
}  // namespace qm::test
