// Rewriting a form's data block: one value of one control replaced by bytes of any
// length. The record's length, the block's sizes (its header and its GUI table entry)
// and every decoded entry and picture of the form follow the bytes that move; a block
// that outgrows the room it has moves into the section the program gains for edits
// (EditSection.h), and its GUI table entry follows it. Names, handlers and every value
// not edited read back byte for byte.
#pragma once

#include <cstddef>

#include "edit/PropertyEdit.h"
#include "platform/Bytes.h"

namespace qm {

// Replaces the whole value of entry `entry` of control `control` of form `form` (its bytes
// as the decoder sized them: a text with its length and terminator, a picture with its
// i32 size) by newValue, which must be a well-formed value of the entry's kind. The form
// is decoded again afterwards: entry pointers of that form change, indexes do not.
// Written, or a refusal shown through sink with nothing changed.
EditResult ReplaceControlValue(CVBProgram& program, size_t form, size_t control, size_t entry, ByteSpan newValue,
                               IMessageSink& sink);

}  // namespace qm
