// The two other ways of saving: Save keeping the version it replaces beside it, and
// Save As. Both write as Save does (a new file, synced, renamed into place: never half a
// file, never through a link).
#pragma once

#include <string>

#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// The name the previous version of the file at path is kept under: path followed by "~".
std::string PreviousVersionPath(const std::string& path);

// Save, having first kept the file as it was read (or last saved) as FILE~ beside the
// file Save writes. A FILE~ that cannot be written stops the save: 61520 is shown, reason
// says why, and neither file changes. Otherwise as Save.
int SaveKeepingPrevious(CVBProgram& program, IMessageSink& sink, std::string& reason);

// Writes the working copy as the file at path (prepared as Save prepares it), which from
// then on is the program's file:
// Path() names it, it is locked as the open file was, and a later Save writes it. The
// file first opened is left as it is and released. On failure (61453 shown, reason
// says why) nothing changes and the open file stays the program's.
int SaveAs(CVBProgram& program, const std::string& path, IMessageSink& sink, std::string& reason);

}  // namespace qm
