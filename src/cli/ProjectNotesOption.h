// The --names FILE.qmproj option of the commands that show procedures.
#pragma once

#include <iosfwd>
#include <string_view>

#include "analysis/ProjectNotes.h"
#include "cli/Cli.h"

namespace qm::cli {

// Reads the notes file that --names gives (no option: empty notes). False after printing
// why on err, prefixed by the command's name: a file that is not there, or is no notes file.
bool LoadNamesOption(std::string_view command, const Args& args, std::ostream& err, ProjectNotes& notes);

}  // namespace qm::cli
