#include "workbench/ExportCommands.h"

#include "export/EmbeddedPicture.h"
#include "export/ProjectWriter.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "workbench/QtPictureDecoder.h"
#include "workbench/QtText.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

namespace {

// A summary the user reads: OK only, no icon.
void ShowSummary(QWidget* owner, const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ShowMessageBox(owner, {shown.trimmed(), AppTitle(), QMessageBox::NoIcon, QMessageBox::Ok});
}

}  // namespace

bool CStatusBarProgress::Begin(std::string_view caption, int range) {
    m_pBar = std::make_unique<CStatusProgressCtrl>();
    if (!m_pBar->CreateInStatusBar(FromView(LocalText(caption)))) {
        m_pBar.reset();
        return false;
    }
    m_pBar->SetBarColor(kProgressBarColor);
    m_pBar->SetRange16(0, range);
    return true;
}

void CStatusBarProgress::SetPos(int position) {
    if (m_pBar) m_pBar->SetPos(position);
}

void CStatusBarProgress::End() {
    if (m_pBar) m_pBar->RemoveFromStatusBar();
    m_pBar.reset();
}

void ExportProjectCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink) {
    const QString folder = ChooseFolder(owner);
    if (folder.isEmpty()) return;
    const std::string searchPath = WorkbenchSettings::Value("TypeLib/SearchPath").toString().toStdString();
    const TypeLibLoader typeLibs = TypeLibLoader::ForProgram(program.Path(), searchPath);
    CStatusBarProgress progress;
    std::string summary;
    if (WriteProject(program, folder.toStdString(), typeLibs, sink, progress, summary)) ShowSummary(owner, summary);
}

void ExportPicturesCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink) {
    const QString folder = ChooseFolder(owner);
    if (folder.isEmpty()) return;
    QtPictureDecoder decoder;
    CStatusBarProgress progress;
    int count = 0;
    std::string message;
    if (ExportPictures(program, folder.toStdString(), decoder, sink, progress, count, message))
        ShowSummary(owner, message);
}

}  // namespace qm
