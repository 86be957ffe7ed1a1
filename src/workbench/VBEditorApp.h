// The application object: owns the one open program, the document templates
// through which every view window opens, and the analysis settings. It opens a program
// (closing the previous one once the new one has loaded), writes edits back into the file, asks before
// edits are thrown away, and marks unsaved edits in the main window's title.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "analysis/OpenSequence.h"
#include "analysis/ProjectNotes.h"
#include "edit/EditHistory.h"
#include "workbench/TargetRunner.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorDoc.h"

namespace qm {

class CMainFrame;

class CVBEditorApp : public QObject, public AnalysisSettings {
    Q_OBJECT
public:
    CVBEditorApp();
    ~CVBEditorApp() override;

    // Creates and shows the main frame; main() then opens the file of the command line.
    bool InitInstance();
    // One idle pass: the title mark, then the enabling of every command.
    void OnIdle();

    // After the questions of a close, loads path and only then closes the current program
    // (which stays open when path is refused), analyses path and fills the tree.
    // 1 on success; 0 when the user kept the old program or the file was refused.
    int OpenProgram(const QString& path);
    // 1 when the program may be discarded, 0 when the user cancelled or saving failed.
    // When the file changed on disk since it was opened, the question says so.
    int PromptSaveProgram();
    // Writes the working copy as the file; the result of the model's Save. When the file
    // changed on disk since it was opened the user is asked first; a no saves nothing
    // and returns 0.
    int SaveProgram();
    // Asks for a file and writes the working copy as it (Save As); from then on that file
    // is the open program's, and the next Save writes it. 1 when written; 0 when the user
    // cancelled or the write failed (shown, the open file stays the program's).
    int SaveProgramAs();
    void UpdateTitle();
    // Every edit of the working copy (string, property, picture) goes through here.
    void SetModified();

    // The steps of the open program's edits since it was opened or last saved; null
    // while none is open. Each edit is made in an EditTransaction on it.
    EditHistory* History() const { return m_pHistory.get(); }
    bool CanUndo() const { return m_pHistory && m_pHistory->CanUndo(); }
    bool CanRedo() const { return m_pHistory && m_pHistory->CanRedo(); }
    // Takes back (does again) one step; the program is marked modified as long as the
    // working copy differs from the file, and ProgramChanged goes out.
    void Undo();
    void Redo();

    // Commands handled by the application.
    void OnFileOpen();
    void OnOpenRecentFile(const QString& path);
    void OnAppAbout();
    void OnSettings();
    bool CanSave() const { return m_bProgramModified && m_pProgram; }

    CVBProgram* Program() const { return m_pProgram.get(); }
    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    IMessageSink& Sink() { return *m_pSink; }
    CTargetRunner& TargetRunner() { return *m_pTargetRunner; }
    CDocTemplate& Template(ViewKind kind);
    // The analyst's notes on the open program, kept in FILE.qmproj beside it (never in
    // it): read when the program opens, written at each change; NotesChanged follows.
    const ProjectNotes& Notes() const { return m_notes; }
    // Gives the procedure whose "sub_" name holds address a name (empty: its own again).
    // False, after saying why, for a name that cannot name a procedure or a file that
    // cannot be written (the notes then stay as they were).
    bool RenameProcedure(uint32_t address, const QString& name);
    // Comments the listing line at address (empty: no comment).
    bool SetLineComment(uint32_t address, const QString& text);

    // Destroys the open program. ProgramClosing goes out first: every window that shows
    // the program lets go of it (and of any index into it) then.
    void DiscardProgram();

    std::unique_ptr<CDocTemplate> m_pPictureTemplate;
    std::unique_ptr<CDocTemplate> m_pCodeTemplate;
    std::unique_ptr<CDocTemplate> m_pStringTemplate;
    std::unique_ptr<CDocTemplate> m_pHexTemplate;
    std::unique_ptr<CVBProgram> m_pProgram;
    int m_bProgramModified = 0;
    int m_bTitleStarShown = 0;

signals:
    // A program was opened and analysed; the tree is filled.
    void ProgramOpened();
    // The open program is about to be destroyed.
    void ProgramClosing();
    // The working copy was edited.
    void ProgramModified();
    // The model changed under the windows (Undo, Redo): every window showing the
    // program lists it again from the model, by the indexes it holds.
    void ProgramChanged();
    // The notes changed: names and comments are shown anew.
    void NotesChanged();
    // The string window's current row is this string (its key).
    void StringSelected(quint32 key);

private:
    // The model's Save, keeping the previous version as FILE~ when the settings say so; a
    // failure shows its message with the reason in one box. A success ends the history.
    int SaveWorkingCopy();
    // The message of a failed save, with the system's reason, in one box.
    void ShowSaveFailure(unsigned id, const std::string& reason);
    // After an Undo or Redo step.
    void AfterHistoryStep();
    void LoadNotes();
    bool SaveNotes(ProjectNotes notes);

    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CMessageBoxSink> m_pSink;
    std::unique_ptr<CTargetRunner> m_pTargetRunner;
    std::unique_ptr<EditHistory> m_pHistory;  // goes before the program it refers to
    // The analysis settings chosen while a program was open, for the next one opened.
    std::optional<AnalysisSettings> m_pendingAnalysis;
    QTimer m_idleTimer;
    ProjectNotes m_notes;
};

// The application's title, as the main window shows it.
QString AppTitle();

}  // namespace qm
