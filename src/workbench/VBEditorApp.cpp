#include "workbench/VBEditorApp.h"

#include <QFileInfo>
#include <QMdiSubWindow>

#include <new>

#include "analysis/ProjectObjects.h"
#include "export/TypeLib.h"
#include "strings/SaveAs.h"
#include "strings/StringEdit.h"
#include "workbench/AboutDlg.h"
#include "workbench/CodeView.h"
#include "workbench/HexView.h"
#include "workbench/MainFrame.h"
#include "workbench/MessageBar.h"
#include "workbench/PictureView.h"
#include "workbench/QtText.h"
#include "workbench/SettingsDlg.h"
#include "workbench/StringView.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

namespace {

// Programs and the components they may be, first; the dialog matches patterns in any case.
constexpr const char* kOpenFilter = QT_TRANSLATE_NOOP(
    "qm::CVBEditorApp", "VB 程序 (*.exe *.dll *.ocx)|*.exe;*.dll;*.ocx|Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
// How often the idle pass runs; Qt has no idle message, so the pass is timed.
constexpr int kIdleIntervalMs = 150;

}  // namespace

QString AppTitle() { return QString::fromUtf8(kAppTitle.data(), static_cast<qsizetype>(kAppTitle.size())); }

CVBEditorApp::CVBEditorApp()
    : m_pPictureTemplate(std::make_unique<CDocTemplate>(ViewKind::Picture, tr("图片"))),
      m_pCodeTemplate(std::make_unique<CDocTemplate>(ViewKind::Code, tr("代码"))),
      m_pStringTemplate(std::make_unique<CDocTemplate>(ViewKind::String, tr("字符串"))),
      m_pHexTemplate(std::make_unique<CDocTemplate>(ViewKind::Hex, tr("十六进制"))) {
    m_pCodeTemplate->SetViewFactory([this](CVBEditorDoc& doc) { return new CEventFrame(*this, doc); });
    InstallPictureView(*this);
    InstallHexView(*this);
    m_idleTimer.setInterval(kIdleIntervalMs);
    connect(&m_idleTimer, &QTimer::timeout, this, &CVBEditorApp::OnIdle);
    m_pStringTemplate->SetViewFactory([this](CVBEditorDoc& doc) {
        auto* frame = new CStringFrame(*this, doc);
        connect(frame, &CStringFrame::UseActivated, m_pMainWnd.get(), &CMainFrame::GoToStringUse);
        connect(frame, &CStringFrame::StringSelected, this, &CVBEditorApp::StringSelected);
        return frame;
    });
}

CVBEditorApp::~CVBEditorApp() {
    // A run still going puts the file back while its messages still have a window.
    m_pTargetRunner.reset();
    // Views and bars point into the model and the templates: the frame goes first.
    m_pMainWnd.reset();
    m_pHistory.reset();
    m_pProgram.reset();
    m_notes = {};
}

bool CVBEditorApp::InitInstance() {
    m_pMainWnd = std::make_unique<CMainFrame>(*this);
    m_pSink = std::make_unique<CMessageBoxSink>(m_pMainWnd.get());
    m_pTargetRunner = std::make_unique<CTargetRunner>(m_pMainWnd.get());
    m_pMainWnd->show();
    OnIdle();
    m_idleTimer.start();
    return true;
}

void CVBEditorApp::OnIdle() {
    if (!m_pMainWnd) return;
    UpdateTitle();
    m_pMainWnd->MessageBar()->RestoreIdleMessage();
    m_pMainWnd->UpdateCommands();
}

CDocTemplate& CVBEditorApp::Template(ViewKind kind) {
    switch (kind) {
    case ViewKind::Picture:
        return *m_pPictureTemplate;
    case ViewKind::Code:
        return *m_pCodeTemplate;
    case ViewKind::Hex:
        return *m_pHexTemplate;
    case ViewKind::String:
        break;
    }
    return *m_pStringTemplate;
}

int CVBEditorApp::OpenProgram(const QString& path) {
    if (path.isEmpty() || !m_pMainWnd) return 0;
    if (!m_pMainWnd->PromptCloseProgram()) return 0;
    // The same file is locked by the open program: it has to go before the file is read again.
    if (m_pProgram && QFileInfo(path) == QFileInfo(QString::fromStdString(m_pProgram->Path())))
        m_pMainWnd->ReleaseProgram();
    if (!OfferStaleBackupRestore(m_pMainWnd.get(), path)) return 0;

    // The new program is loaded before the open one is closed, so that a refused file
    // costs nothing but its message, which names it.
    OpenOptions options;  // writable: Save writes the working copy back
    options.analysis = m_pendingAnalysis.value_or(*this);
    CMessageBoxSink loadSink(m_pMainWnd.get(), path);
    bool replaced = false;
    try {
        std::unique_ptr<CVBProgram> program = LoadProgram(path.toStdString(), options, loadSink);
        if (!program) return 0;
        m_pMainWnd->ReleaseProgram();
        // The settings chosen while the previous program was open apply from this one on.
        static_cast<AnalysisSettings&>(*this) = options.analysis;
        m_pendingAnalysis.reset();
        m_pProgram = std::move(program);
        m_pHistory = std::make_unique<EditHistory>(*m_pProgram);
        replaced = true;
        WorkbenchSettings::AddRecentFile(path);
        m_pMainWnd->UpdateRecentFiles();
        Analyse(*m_pProgram, options, *m_pSink);
        // Once the analysis has listed the components, before any listing is made: calls
        // through the components' interfaces name their members.
        const std::string searchPath = WorkbenchSettings::Value(kTypeLibSearchPathKey).toString().toStdString();
        LoadComponentInterfaces(*m_pProgram, TypeLibLoader::ForProgram(m_pProgram->Path(), searchPath));
        LoadNotes();
        m_pMainWnd->FillProjectTree();
    } catch (const std::bad_alloc&) {
        // A file that asks for more memory than there is is refused like any bad file; the
        // open program goes only if the new one had already taken its place.
        if (replaced) m_pMainWnd->ReleaseProgram();
        loadSink.ShowMessage(IDS_OUT_OF_MEMORY, MessageIcon::Error);
        return 0;
    }
    emit ProgramOpened();
    return 1;
}

void CVBEditorApp::DiscardProgram() {
    m_bProgramModified = 0;  // unsaved edits go with the program
    if (!m_pProgram) return;
    emit ProgramClosing();
    m_pHistory.reset();
    m_pProgram.reset();
    m_notes = {};
}

void CVBEditorApp::SetModified() {
    m_bProgramModified = 1;
    emit ProgramModified();
}

int CVBEditorApp::PromptSaveProgram() {
    if (!m_bProgramModified) return 1;
    QString path = m_pProgram ? QString::fromStdString(m_pProgram->Path()) : QString();
    // Saving now would overwrite what another program wrote: the question says so, and a
    // yes is the answer to both.
    const bool changed = m_pProgram && !g_bTargetRunning && m_pProgram->m_view.ChangedOnDisk();
    const QString text = changed ? tr("%1 已被其他程序修改。\n是否保存对它的修改(覆盖磁盘上的文件)?").arg(path)
                                 : tr("是否保存对 %1 的修改?").arg(path);
    const MessageRequest prompt{text, AppTitle(), changed ? QMessageBox::Warning : QMessageBox::Question,
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
    const QMessageBox::StandardButton answer = ShowMessageBox(m_pMainWnd.get(), prompt);
    if (answer == QMessageBox::Cancel) return 0;
    if (answer == QMessageBox::Yes) {
        m_bProgramModified = 0;
        if (!SaveWorkingCopy()) return 0;
    }
    // No leaves the edits marked until the program goes, as an open that is refused keeps it.
    return 1;
}

int CVBEditorApp::SaveProgram() {
    if (!m_pProgram) return 0;
    // While the target runs its copy stands at the path by our own doing; Save reaches
    // the original where it was moved.
    if (!g_bTargetRunning && m_pProgram->m_view.ChangedOnDisk()) {
        const MessageRequest question{
            tr("%1 已被其他程序修改。\n是否仍然保存,覆盖磁盘上的文件?").arg(QString::fromStdString(m_pProgram->Path())),
            AppTitle(), QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No};
        // Declined: nothing was written and the edits stay marked as unsaved.
        if (ShowMessageBox(m_pMainWnd.get(), question) != QMessageBox::Yes) return 0;
    }
    // Cleared first: after a failed write the next close does not ask again.
    m_bProgramModified = 0;
    return SaveWorkingCopy();
}

namespace {

// A save's messages: the one that says it failed is kept, to be shown with the reason in
// one box; any other (a signature dropped) reaches the user as it comes.
class FailureSink final : public IMessageSink {
public:
    explicit FailureSink(IMessageSink& user) : m_user(user) {}
    void ShowMessage(unsigned id, MessageIcon icon) override {
        if (id == IDS_SAVE_FAILED || id == IDS_BACKUP_FAILED)
            m_id = id;
        else
            m_user.ShowMessage(id, icon);
    }
    void ShowSystemText(const std::string& text, std::string_view caption) override {
        m_user.ShowSystemText(text, caption);
    }
    unsigned Id() const { return m_id; }

private:
    IMessageSink& m_user;
    unsigned m_id = IDS_SAVE_FAILED;
};

}  // namespace

int CVBEditorApp::SaveWorkingCopy() {
    if (!m_pProgram) return 0;
    std::string reason;
    FailureSink failure(*m_pSink);
    const bool keepPrevious = WorkbenchSettings::Value(kKeepPreviousVersionKey).toBool();
    if (keepPrevious ? SaveKeepingPrevious(*m_pProgram, failure, reason) : Save(*m_pProgram, failure, reason)) {
        // The file holds the edits now: there is nothing to take back.
        if (m_pHistory) m_pHistory->Clear();
        return 1;
    }
    ShowSaveFailure(failure.Id(), reason);
    return 0;
}

void CVBEditorApp::ShowSaveFailure(unsigned id, const std::string& reason) {
    QString text = FromView(MessageText(id));
    if (!reason.empty()) text += QStringLiteral("\n") + FromView(reason);
    ShowMessageBox(m_pMainWnd.get(), {text, AppTitle(), QMessageBox::Critical, QMessageBox::Ok});
}

int CVBEditorApp::SaveProgramAs() {
    if (!m_pProgram) return 0;
    const QString chosen = ChooseSaveFile(m_pMainWnd.get(), tr(kOpenFilter), QString::fromStdString(m_pProgram->Path()));
    if (chosen.isEmpty()) return 0;
    const QString path = QFileInfo(chosen).absoluteFilePath();
    std::string reason;
    FailureSink failure(*m_pSink);
    if (!SaveAs(*m_pProgram, path.toStdString(), failure, reason)) {
        ShowSaveFailure(failure.Id(), reason);
        return 0;
    }
    m_bProgramModified = 0;
    if (m_pHistory) m_pHistory->Clear();
    WorkbenchSettings::AddRecentFile(path);
    m_pMainWnd->UpdateRecentFiles();
    return 1;
}

void CVBEditorApp::Undo() {
    if (m_pHistory && m_pHistory->Undo()) AfterHistoryStep();
}

void CVBEditorApp::Redo() {
    if (m_pHistory && m_pHistory->Redo()) AfterHistoryStep();
}

void CVBEditorApp::AfterHistoryStep() {
    // Undone back to the file's own bytes, the program is as saved.
    m_bProgramModified = m_pProgram && WorkingCopyDiffers(*m_pProgram) ? 1 : 0;
    emit ProgramChanged();
}

void CVBEditorApp::UpdateTitle() {
    if (!m_pMainWnd) return;  // the frame being made sets its own title
    // "Quillmarsh - FILE *" with the program's state, then the active view's title.
    QString title = AppTitle();
    if (m_pProgram) {
        title += QStringLiteral(" - ") + QFileInfo(QString::fromStdString(m_pProgram->Path())).fileName();
        if (m_bProgramModified) title += QStringLiteral(" *");
        if (OpenInPart(*m_pProgram)) title += QLatin1Char(' ') + tr("(只打开了一部分)");
    }
    m_bTitleStarShown = m_bProgramModified;
    if (const QMdiSubWindow* active = m_pMainWnd->MdiArea()->activeSubWindow())
        title += QStringLiteral(" - ") + active->windowTitle();
    if (m_pMainWnd->windowTitle() != title) m_pMainWnd->setWindowTitle(title);
}

void CVBEditorApp::OnFileOpen() {
    QString path = ChooseOpenFile(m_pMainWnd.get(), tr(kOpenFilter));
    if (!path.isEmpty()) OpenProgram(QFileInfo(path).absoluteFilePath());
}

void CVBEditorApp::OnOpenRecentFile(const QString& path) {
    if (!OpenProgram(path)) {
        WorkbenchSettings::RemoveRecentFile(path);
        m_pMainWnd->UpdateRecentFiles();
    }
}

void CVBEditorApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    // "退出" closes the dialog and exits, with the questions the exit command asks.
    if (dlg.exec() == QDialog::Accepted) m_pMainWnd->close();
}

void CVBEditorApp::OnSettings() {
    // The open program and its windows keep the analysis they were made with: the
    // dialog's analysis settings wait for the next open.
    if (!m_pProgram) {
        CSettingsDlg dlg(*this, m_pMainWnd.get());
        dlg.exec();
        return;
    }
    AnalysisSettings next = m_pendingAnalysis.value_or(*this);
    CSettingsDlg dlg(next, m_pMainWnd.get());
    if (dlg.exec() == QDialog::Accepted) m_pendingAnalysis = next;
}

}  // namespace qm
