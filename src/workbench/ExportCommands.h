// The two export commands of the main window: the project's forms as Visual Basic
// source files, and every embedded picture as a file. Both ask for a folder, ask again
// before files of an earlier export there are overwritten, show their progress in the
// status bar and end with a summary that names the folder.
#pragma once

#include "export/ExportProgress.h"
#include "workbench/StatusProgressCtrl.h"

#include <memory>

class QWidget;

namespace qm {

class CVBProgram;
class IMessageSink;
struct ProjectNotes;

// An export's progress as the status-bar bar.
class CStatusBarProgress final : public IExportProgress {
public:
    bool Begin(std::string_view caption, int range) override;
    void SetPos(int position) override;
    void End() override;

private:
    std::unique_ptr<CStatusProgressCtrl> m_pBar;
};

// withCode: each form file ends with its decompiled code.
void ExportProjectCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink, bool withCode);
void ExportPicturesCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink);
// The symbols of the program for another tool, in the format the chosen file's type
// names (Ghidra, IDA, x64dbg, radare2 or JSON), with the notes' names and comments.
void ExportSymbolsCommand(QWidget* owner, const CVBProgram& program, const ProjectNotes& notes, IMessageSink& sink);

}  // namespace qm
