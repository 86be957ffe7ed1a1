#include "search/ProgramSearch.h"

#include <algorithm>
#include <cctype>

#include "code/CodeListing.h"
#include "decompile/Decompiler.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "translate/TextCatalog.h"

namespace qm {

namespace {

// The cast through unsigned char keeps tolower defined for bytes above 127, such as UTF-8 bytes.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Each line of text (ending in LF or CR LF) without its end.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Only a CR directly before the LF is dropped, so "a\r\nb" gives "a" and "b"; a final LF
        // yields no empty last line.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// A text on one line: line ends as blanks, cut at kMaxShownText (at a character's start).
// A line of code keeps its tabs, so that the view finds it as it is.
std::string OneLine(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The cut waits for a byte that is not a UTF-8 continuation byte (10xxxxxx), so
        // continuation bytes past the limit are still appended and a character never splits.
        if (out.size() >= ProgramSearch::kMaxShownText && (static_cast<unsigned char>(c) & 0xC0) != 0x80) break;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
    return out;
}

}  // namespace

ProgramSearch::ProgramSearch(const CVBProgram& program, std::string needle, ProjectNotes notes)
    : m_program(program), m_needle(std::move(needle)), m_notes(std::move(notes)) {
    std::transform(m_needle.begin(), m_needle.end(), m_needle.begin(), Lower);
}

ProgramSearch::~ProgramSearch() = default;

size_t ProgramSearch::Parts() const {
    // The texts, then each list's listings, then (P-code) each list's source.
    return 1 + m_program.m_codeLists.size() * (m_program.m_bPCode ? 2 : 1);
}

bool ProgramSearch::Matches(std::string_view text) const {
    // An empty needle matches nothing, so such a search finds no hits.
    if (m_needle.empty()) return false;
    // Only the text side is lowered here; the needle was lowered once in the constructor.
    return std::search(text.begin(), text.end(), m_needle.begin(), m_needle.end(),
                       [](char a, char b) { return Lower(a) == b; }) != text.end();
}

bool ProgramSearch::Add(std::vector<SearchHit>& hits, SearchHit hit) {
    if (m_hits >= kMaxHits) return false;
    hit.text = OneLine(hit.text);
    hits.push_back(std::move(hit));
    ++m_hits;
    return true;
}

bool ProgramSearch::Step(std::vector<SearchHit>& hits) {
    // m_next advances before the part is searched, so a part that fills the hits is still counted
    // as done.
    if (m_next >= Parts() || Full()) return false;
    const size_t part = m_next++;
    const size_t lists = m_program.m_codeLists.size();
    // With 3 lists, part 2 searches list 1's listings and part 5 searches list 1's source (5 - 1 -
    // 3).
    if (part == 0)
        SearchTexts(hits);
    else if (part <= lists)
        SearchListings(part - 1, hits);
    else
        SearchSource(part - 1 - lists, hits);
    // Says whether another call would do work, so the caller can stop without a call that finds
    // nothing.
    return m_next < Parts() && !Full();
}

void ProgramSearch::SearchTexts(std::vector<SearchHit>& hits) {
    // The controls' names, form by form.
    for (size_t f = 0; f < m_program.m_forms.size(); ++f) {
        const ControlList& controls = m_program.m_forms[f];
        // Record 0 names the form; without it the form's controls cannot be placed, so the whole
        // form is skipped.
        if (controls.empty() || controls.front().empty()) continue;
        const std::string form = m_program.ToUtf8(ControlRecordName(m_program.FileCopy(), controls.front()));
        for (size_t c = 0; c < controls.size(); ++c) {
            if (controls[c].empty()) continue;
            const std::string name = m_program.ToUtf8(ControlRecordName(m_program.FileCopy(), controls[c]));
            if (Matches(name) &&
                !Add(hits, {SearchHitKind::Control, 0, {}, 0, f, c, c == 0 ? form : form + "." + name, name}))
                return;
        }
    }
    // The captions, texts and list items, and the string constants.
    for (const CatalogText& text : CollectTexts(m_program).texts) {
        if (!Matches(text.text)) continue;
        SearchHit hit{text.source == TextSource::StringConstant ? SearchHitKind::String : SearchHitKind::Control,
                      0,
                      {},
                      text.stringKey,
                      text.form,
                      text.control,
                      text.context,
                      text.text};
        if (!Add(hits, std::move(hit))) return;
    }
}

void ProgramSearch::SearchListings(size_t list, std::vector<SearchHit>& hits) {
    const ProcList& procedures = m_program.m_codeLists[list];
    const std::string object =
        m_program.ToUtf8(m_program.ObjectName(m_program.GetObjectDescriptor(procedures.objectIndex)));
    for (const ProcGroup& group : procedures.groups)
        for (const ProcRecord& record : group) {
            // Records that share a body have their listing searched once for the whole search;
            // records without a body are always searched.
            if (record.body != kNoProcBody && !m_listedBodies.insert(record.body).second) continue;
            const std::string header = HeaderName(record);
            const std::string listing = AnnotateListing(ListingText(m_program, record), m_notes);
            const std::string where = object + "." + ApplyProcNames(header, m_notes);
            bool full = false;
            ForEachLine(listing, [&](std::string_view line) {
                // Once full, the remaining lines are still visited but add nothing; the return
                // below then stops further procedures.
                if (!full && Matches(line))
                    full = !Add(hits, {SearchHitKind::Listing, procedures.objectIndex, header, 0, 0, 0, where,
                                       std::string(line)});
            });
            if (full) return;
        }
}

void ProgramSearch::SearchSource(size_t list, std::vector<SearchHit>& hits) {
    // Built at the first source part and shared by every later one.
    if (!m_project) m_project = MakeProjectObjectTable(m_program);
    const ProcList& procedures = m_program.m_codeLists[list];
    const std::string object =
        m_program.ToUtf8(m_program.ObjectName(m_program.GetObjectDescriptor(procedures.objectIndex)));
    for (const DecompiledProcedure& source : DecompileList(m_program, procedures, {}, m_project)) {
        // Only the first procedure of each body is searched, so a shared body gives no duplicate
        // hits.
        if (!source.firstOfBody) continue;
        const ProcRecord& record = procedures.groups[source.group][source.record];
        const std::string header = HeaderName(record);
        const std::string where = object + "." + ApplyProcNames(header, m_notes);
        bool full = false;
        ForEachLine(ApplyProcNames(source.source, m_notes), [&](std::string_view line) {
            if (!full && Matches(line))
                full = !Add(hits,
                            {SearchHitKind::Source, procedures.objectIndex, header, 0, 0, 0, where, std::string(line)});
        });
        if (full) return;
    }
}

}  // namespace qm
