// The analyst's notes on a program: names given to procedures and comments on listing
// lines, kept in a small JSON file beside the program (FILE.qmproj), never in it.
//
//   {"quillmarsh": 1,
//    "procedures": [{"address": "0040CB44", "name": "ParseHeader"}],
//    "comments": [{"address": "0040CB60", "text": "checks the key"}]}
//
// A procedure is known by the address its "sub_" name gives (its ProcDescriptor's VA; in
// a native program its first instruction), a comment by the address of its listing line.
// The file is the user's but may come from anyone: it is read within fixed limits, and
// a name or comment that breaks a rule is dropped, not the whole file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qm {

struct ProjectNotes {
    std::map<uint32_t, std::string> names;     // procedure address -> name
    std::map<uint32_t, std::string> comments;  // listing line address -> comment
    bool empty() const { return names.empty() && comments.empty(); }
};

// Limits of a notes file; a real one stays far below each.
inline constexpr size_t kMaxNotesFileSize = size_t{4} << 20;
inline constexpr size_t kMaxNotesEntries = 100000;  // names and comments each
inline constexpr size_t kMaxProcNameSize = 128;     // bytes of UTF-8
inline constexpr size_t kMaxCommentSize = 1024;     // bytes of UTF-8

// Where the notes of the program at programPath live: programPath + ".qmproj".
std::string ProjectNotesPath(const std::string& programPath);

// Whether name can name a procedure: a letter or '_' first, then letters, digits and
// '_' (letters beyond ASCII as UTF-8), at most kMaxProcNameSize bytes, and not a name of
// the listing's own form ("sub_" and eight hexadecimal digits), which it would hide.
bool IsValidProcName(std::string_view name);
// A comment as it is kept: control characters become spaces, cut to kMaxCommentSize at a
// character boundary, blanks trimmed; empty means no comment.
std::string CleanComment(std::string_view text);

// Reads notes from the JSON text of a notes file. False with error (English, for the
// user) when the text is no notes file; entries that break a rule are skipped.
bool ParseProjectNotes(std::string_view json, ProjectNotes& notes, std::string& error);
// The notes as the JSON text of a notes file, entries in address order.
std::string ProjectNotesJson(const ProjectNotes& notes);

// Reads the notes file at path (a regular file of at most kMaxNotesFileSize bytes).
// A file that does not exist gives empty notes and true.
bool LoadProjectNotes(const std::string& path, ProjectNotes& notes, std::string& error);
// Writes the notes file in one step (a new file renamed over path).
bool SaveProjectNotes(const std::string& path, const ProjectNotes& notes, std::string& error);

// The name notes give the procedure at address, or its own ("sub_%08X") when none.
std::string ProcNameAt(const ProjectNotes& notes, uint32_t address);
// text with every "sub_%08X" and "proc_%08X" token (the listing's and the decompiler's
// names of a procedure found through a call) of a renamed procedure replaced by its name.
std::string ApplyProcNames(std::string_view text, const ProjectNotes& notes);
// A listing (lines of ":%08X ..." ending in CR LF) with the names applied and each
// commented line followed, on that line, by "  ;; " and its comment.
std::string AnnotateListing(std::string_view listing, const ProjectNotes& notes);

}  // namespace qm
