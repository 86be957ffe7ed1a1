// The application's half of the analyst's notes: the notes file beside the open program.
#include <QFileInfo>

#include "model/VBProgram.h"
#include "workbench/VBEditorApp.h"

namespace qm {

namespace {

// Keeps the application's copy of the analyst's notes in step with the notes file whose path comes
// from the open program's path. LoadNotes empties the copy and then fills it from the file,
// reporting a read failure through the sink and leaving the notes empty. RenameProcedure and
// SetLineComment edit a copy of the held notes and pass it to SaveNotes. SaveNotes writes the file
// first; only when the write succeeds does it replace the held notes and emit NotesChanged, so a
// failed save leaves the held notes as they were.
std::string NotesPathOf(const CVBProgram& program) { return ProjectNotesPath(program.Path()); }

}  // namespace

void CVBEditorApp::LoadNotes() {
    // Cleared first, so with no program or an unreadable file no notes from an earlier program
    // remain.
    m_notes = {};
    if (!m_pProgram) return;
    const std::string path = NotesPathOf(*m_pProgram);
    std::string error;
    ProjectNotes notes;
    if (!LoadProjectNotes(path, notes, error)) {
        m_pSink->ShowFilledMessage(IDS_NOTES_READ_FAILED, MessageIcon::Warning,
                                   FormatMessageText(IDS_NOTES_READ_FAILED, {path, error}));
        return;
    }
    m_notes = std::move(notes);
}

bool CVBEditorApp::SaveNotes(ProjectNotes notes) {
    if (!m_pProgram) return false;
    const std::string path = NotesPathOf(*m_pProgram);
    std::string error;
    if (!SaveProjectNotes(path, notes, error)) {
        m_pSink->ShowFilledMessage(IDS_NOTES_SAVE_FAILED, MessageIcon::Error,
                                   FormatMessageText(IDS_NOTES_SAVE_FAILED, {path, error}));
        return false;
    }
    m_notes = std::move(notes);
    emit NotesChanged();
    return true;
}

bool CVBEditorApp::RenameProcedure(uint32_t address, const QString& name) {
    const std::string utf8 = name.trimmed().toStdString();
    ProjectNotes notes = m_notes;
    if (utf8.empty()) {
        // A blank name, or one of spaces only, removes the entry, and the procedure is shown under
        // its own name again.
        notes.names.erase(address);
    } else if (!IsValidProcName(utf8)) {
        m_pSink->ShowFilledMessage(IDS_PROC_NAME_INVALID, MessageIcon::Error,
                                   FormatMessageText(IDS_PROC_NAME_INVALID, {utf8}));
        return false;
    } else {
        notes.names[address] = utf8;
    }
    return SaveNotes(std::move(notes));
}

bool CVBEditorApp::SetLineComment(uint32_t address, const QString& text) {
    ProjectNotes notes = m_notes;
    // CleanComment decides: a comment that cleans down to nothing removes the address's entry.
    if (std::string comment = CleanComment(text.toStdString()); comment.empty())
        notes.comments.erase(address);
    else
        notes.comments[address] = std::move(comment);
    return SaveNotes(std::move(notes));
}

}  // namespace qm
