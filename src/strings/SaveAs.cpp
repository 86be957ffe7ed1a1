#include "strings/SaveAs.h"

#include <cerrno>

#include "strings/StringEdit.h"

namespace qm {

std::string PreviousVersionPath(const std::string& path) { return path + "~"; }

int SaveKeepingPrevious(CVBProgram& program, IMessageSink& sink, std::string& reason) {
    reason.clear();
    // What is kept is the version this program was read from: what a file written meanwhile
    // by someone else held is theirs, and the user was asked before it is overwritten.
    if (program.m_view.writable() &&
        !program.m_view.WriteHeldCopy(PreviousVersionPath(program.m_view.TargetPath()), reason)) {
        sink.ShowMessage(IDS_BACKUP_FAILED, MessageIcon::Error);
        return 0;
    }
    return Save(program, sink, reason);
}

int SaveAs(CVBProgram& program, const std::string& path, IMessageSink& sink, std::string& reason) {
    reason.clear();
    const ByteSpan copy = program.FileCopy();
    if (path.empty()) {
        reason = SystemErrorText(ENOENT);
    } else if (!copy.data || !program.m_view.writable()) {
        reason = SystemErrorText(EROFS);
    } else {
        PrepareForSave(program, sink);
        if (program.m_view.ReplaceAs(path, program.FileCopy(), reason) || program.m_view.Path() == path) {
            // Held from the rename on, even when the folder's sync then failed: the program follows it.
            program.m_strPath = path;
            if (reason.empty()) return 1;
        }
    }
    sink.ShowMessage(IDS_SAVE_FAILED, MessageIcon::Error);
    return 0;
}

}  // namespace qm
