// The file steps of running the examined program as it stands in the workbench: the
// file on disk is moved aside to a backup name, the working copy is written in its
// place for the run, and afterwards the backup is put back. No Qt: the workbench calls
// these, and so can anything else that runs a target.
#pragma once

#include <string>

#include "platform/Bytes.h"

namespace qm {

// The name the examined file goes by while its working copy runs: the full path
// followed by ".backup", the path's own extension in front of it.
std::string TargetBackupPath(const std::string& path);

// Moves the file at path to its backup name, never over an existing file, then writes
// bytes as a new file at path with the original's permission bits. On any failure what
// was done is undone and false is returned with error naming the file and the system's
// text; should the undo itself fail, error says where the original was left.
bool SwapInWorkingCopy(const std::string& path, ByteSpan bytes, std::string& error);

// Puts the backup back under path in one step, replacing whatever is there (the written
// copy). False with error when it cannot; the backup then stays where it is.
bool RestoreFromBackup(const std::string& path, std::string& error);

}  // namespace qm
