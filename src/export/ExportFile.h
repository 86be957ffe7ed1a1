// Every file an export writes is opened here. The folder is the user's, but what is
// already in it is not to be trusted: a link named like an exported file would make the
// export write outside the folder (or over the examined program), and a FIFO or device
// would block it or be written to. Such a file is refused and named to the user.
#pragma once

#include <cstdio>
#include <string>

#include "platform/Messages.h"

namespace qm {

enum class ExportOpen { Truncate, Append };

// Opens path for writing, creating it when absent. Refused: a link (not followed), a
// file that is not a regular file (opened without waiting and left as it is), and a
// regular file with another name (a hard link: writing it would change the other name's
// contents). Truncate empties the file only once it is known to be safe. Null on
// failure, after showing through sink (when not null) which file was refused and why;
// any other failure to open is shown too unless quietWhenAbsent (the form and project
// files, whose creation fails without a message).
std::FILE* OpenExportFile(const std::string& path, ExportOpen how, IMessageSink* sink, bool quietWhenAbsent = false);

}  // namespace qm
