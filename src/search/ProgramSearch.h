// The search of a whole program: the listings, the decompiled source (P-code), the
// string constants, and the controls' names and texts (captions, texts, tool tips, list
// items). Done in steps, one object's listings or source at a time, so that a window can
// show what is found while the rest is searched; every step is bounded by the program's
// own budgets, and the hits by kMaxHits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/ProjectNotes.h"

namespace qm {

class CVBProgram;
struct ProjectObjectTable;

enum class SearchHitKind { Listing, Source, String, Control };

struct SearchHit {
    SearchHitKind kind = SearchHitKind::Listing;
    // Listing, Source: the object (its place in the object table) and the procedure's
    // header name ("control.event", "sub_0040CB44"); Control: the object's name is in text.
    uint32_t objectIndex = 0;
    std::string procedure;
    uint32_t stringKey = 0;  // String: the string's key (RVA)
    size_t form = 0;         // Control: its form (in m_forms) and its place in the form
    size_t control = 0;
    std::string where;  // what the hit belongs to, as shown ("frmMain.cmdGo.Caption")
    std::string text;   // the line or the text, UTF-8, one line (tabs kept), at most kMaxShownText bytes
};

class ProgramSearch {
public:
    // No more hits than this are kept; the search then stops.
    static constexpr size_t kMaxHits = 5000;
    // A line or text longer than this is shown cut.
    static constexpr size_t kMaxShownText = 400;

    // Searches program for needle, ignoring the case of ASCII letters, in the texts as
    // the code view shows them with notes. The program must stay open and unchanged while
    // the search runs.
    ProgramSearch(const CVBProgram& program, std::string needle, ProjectNotes notes = {});
    ~ProgramSearch();

    // Searches the next part, appending its hits; false once everything has been searched.
    bool Step(std::vector<SearchHit>& hits);
    // The parts done and all parts, for a progress bar.
    size_t PartsDone() const { return m_next; }
    size_t Parts() const;
    bool Full() const { return m_hits >= kMaxHits; }

private:
    bool Add(std::vector<SearchHit>& hits, SearchHit hit);
    bool Matches(std::string_view text) const;
    void SearchTexts(std::vector<SearchHit>& hits);
    void SearchListings(size_t list, std::vector<SearchHit>& hits);
    void SearchSource(size_t list, std::vector<SearchHit>& hits);

    const CVBProgram& m_program;
    std::string m_needle;  // lower case
    ProjectNotes m_notes;
    std::unordered_set<uint32_t> m_listedBodies;  // each procedure's listing is searched once
    size_t m_next = 0;
    size_t m_hits = 0;
    std::shared_ptr<const ProjectObjectTable> m_project;  // made at the first source step
};

}  // namespace qm
