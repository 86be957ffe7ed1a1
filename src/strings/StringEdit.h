// String editing and saving: a string constant is rewritten in the working copy, in its
// place or, when longer than the place, moved into the edit section; Save writes the
// whole working copy over the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

enum class ReplaceResult {
    Written,      // the new text and its count are in the working copy
    Overflow,     // cannot be written: the reason shown (61454, 61463, ...), nothing written
    InvalidText,  // the UTF-8 text is malformed: nothing shown, nothing written
    NotAString,   // chars is not a string's place in the working copy: nothing written
};

// How the caller's text is encoded. The engine's callers (CLI, workbench) hold UTF-8;
// ProgramCodePage is the classic road, text in the program's code page
// (CVBProgram::CodePage()), where bytes that do not convert become U+FFFD.
enum class TextEncoding { Utf8, ProgramCodePage };

// Replaces the string constant keyed key (a StringEntry's key) by units. A text that fits
// the room its place holds (StringEntry::room, the count it was found with) is written
// there: new count, units and a zero unit, the rest of the room zeroed. A longer one is
// written into the edit section and every reference to the string redirected to it: the
// constant-pool entries of a P-code program, or in native code each place the image holds
// the string's address, when every such place lies in an instruction the code walk found
// taking the string (else 61463 and nothing changes). An empty text empties the string;
// it stays in the list. The caller records that the working copy changed.
ReplaceResult ReplaceString(CVBProgram& program, uint32_t key, std::u16string_view units, IMessageSink& sink);
ReplaceResult ReplaceString(CVBProgram& program, uint32_t key, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding = TextEncoding::Utf8);
// The same for the entry whose chars is chars (found by a walk over the list: callers that
// hold the entry pass its key).
ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::u16string_view units, IMessageSink& sink);
ReplaceResult ReplaceString(CVBProgram& program, const uint8_t* chars, std::string_view text, IMessageSink& sink,
                            TextEncoding encoding = TextEncoding::Utf8);

// Writes the whole working copy as the file: a new file beside it, synced and renamed
// over it with the file's permissions (MappedFile::Replace), so that any failure leaves
// the file as it was. Returns 1 when written; 0 after showing 61453 (the file was
// opened read-only, or the write failed). The model stays open for further edits.
int Save(CVBProgram& program, IMessageSink& sink);
// The same, with the system's text for a failure in reason (for the command line).
int Save(CVBProgram& program, IMessageSink& sink, std::string& reason);

// What an edited program needs before it is written: a signature that no longer verifies
// dropped (61464), the PE checksum computed again when the program carries one. Nothing
// when the working copy is as read. Save does this; so must any other writer of it.
void PrepareForSave(CVBProgram& program, IMessageSink& sink);

// Whether the working copy differs from the file as read at open or last saved: true
// after an edit that
// has not been saved. One comparison of the two buffers; cheap enough for an idle pass.
bool WorkingCopyDiffers(const CVBProgram& program);

}  // namespace qm
