// String editing and saving: a string constant is overwritten in place in
// the working copy, never moved and never longer than the room it has now; Save
// writes the whole working copy over the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

enum class ReplaceResult {
    Written,      // the new text and its count are in the working copy
    Overflow,     // more UTF-16 units than the room: 61454 shown, nothing written
    InvalidText,  // the UTF-8 text is malformed: nothing shown, nothing written
    NotAString,   // chars is not a string's place in the working copy: nothing written
};

// How the caller's text is encoded. The engine's callers (CLI, workbench) hold UTF-8;
// ProgramCodePage is the classic road, text in the program's code page
// (CVBProgram::CodePage()), where bytes that do not convert become U+FFFD.
enum class TextEncoding { Utf8, ProgramCodePage };

// Replaces the string whose first character lies at chars (a StringEntry's chars) by
// text. The room is the byte count at chars - 4 as it stands now, and a text fits
// when twice its number of UTF-16 code units is no more than that. On Written the new
// count is 2 x units, the old room is zeroed and the units with a zero unit are
// written; the caller records that the working copy changed (m_bProgramModified).
// An empty text empties the string.
ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding = TextEncoding::Utf8);
// The same with the new text given as UTF-16 code units.
ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::u16string_view units, IMessageSink& sink);

// Writes the whole working copy over the mapped file and flushes it to disk. Returns 1
// when written; 0 after showing 61453 (the file is mapped read-only, or the write or
// flush failed). The file keeps its size; the model stays open for further edits.
int Save(CVBProgram& program, IMessageSink& sink);
// The same, with the system's text for a failure in reason (for the command line).
int Save(CVBProgram& program, IMessageSink& sink, std::string& reason);

// Whether the working copy differs from the file as mapped: true after an edit that
// has not been saved. One comparison of the two buffers; cheap enough for an idle pass.
bool WorkingCopyDiffers(const CVBProgram& program);

}  // namespace qm
