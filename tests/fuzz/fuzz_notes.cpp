// Project files (FILE.qmproj) as anyone could leave them beside a program: whatever reads
// holds only valid names and clean comments, writes back to a file that reads the same,
// and annotates a listing without reading past it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "analysis/ProjectNotes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm;
    ProjectNotes notes;
    std::string error;
    if (!ParseProjectNotes(std::string_view(reinterpret_cast<const char*>(data), size), notes, error)) return 0;
    for (const auto& [address, name] : notes.names)
        if (!IsValidProcName(name)) std::abort();
    for (const auto& [address, text] : notes.comments)
        if (text.empty() || CleanComment(text) != text) std::abort();
    ProjectNotes again;
    if (!ParseProjectNotes(ProjectNotesJson(notes), again, error) || again.names != notes.names ||
        again.comments != notes.comments)
        std::abort();
    const std::string listing = AnnotateListing(":00401000  14\r\n***Reference To:sub_00401000\r\n:0040", notes);
    if (listing.size() < 30) std::abort();
    return 0;
}
