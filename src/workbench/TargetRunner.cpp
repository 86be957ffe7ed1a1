#include "workbench/TargetRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>
#include <utility>

#include "model/VBProgram.h"
#include "platform/CommandLine.h"
#include "platform/TargetFiles.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

std::atomic<int> g_bTargetRunning{0};

namespace {

// How long a killed process may take to be reaped before the file is restored without it.
constexpr int kStopWaitMs = 5000;
// A run that fails within this time failed to start the program (a runner that cannot
// load it, a missing prefix): its error output is shown. Later the program itself ran.
constexpr qint64 kQuickFailureMs = 3000;
// The error output kept of a run, its end; a runner can write without end.
constexpr qsizetype kErrorOutputLimit = 8 * 1024;

}  // namespace

CTargetRunner::CTargetRunner(QWidget* owner) : m_pOwner(owner) {}

CTargetRunner::~CTargetRunner() { StopAndWait(); }

void CTargetRunner::ShowError(const QString& text) {
    ShowMessageBox(m_pOwner, {text, AppTitle(), QMessageBox::Critical, QMessageBox::Ok});
}

int CTargetRunner::Start(const CVBProgram& program) {
    if (m_pProcess) return 0;
    // A DLL or an ActiveX control runs only inside a program that loads it.
    if (program.IsDll()) {
        ShowError(tr("%1 是 DLL 或 ActiveX 部件 (OCX)，不能单独运行。")
                      .arg(QFileInfo(QString::fromStdString(program.Path())).fileName()));
        return 0;
    }
    const QString runner = WorkbenchSettings::TargetRunner();
    const std::optional<std::vector<std::string>> words = SplitCommandLine(runner.toStdString());
    if (!words) {
        ShowError(tr("运行命令中的引号不成对:\n%1").arg(runner));
        return 0;
    }
    if (words->empty()) {
        ShowError(tr("没有设置运行命令，无法启动 Windows 程序。\n请在“设置(T)”中填写运行命令(例如 wine)。"));
        return 0;
    }
    QStringList command;
    for (const std::string& word : *words) command << QString::fromStdString(word);
    const std::string path = program.Path();
    std::string error;
    if (!SwapInWorkingCopy(path, program.FileCopy(), error)) {
        ShowError(QString::fromStdString(error));
        return 0;
    }
    g_bTargetRunning = 1;
    m_strPath = QString::fromStdString(path);
    m_strProgram = command.front();
    m_errorOutput.clear();
    m_started.start();

    // The runner and the path are separate arguments: no shell, nothing to quote. Its
    // error output is kept to be shown when the run fails at once.
    m_pProcess = new QProcess(this);
    m_pProcess->setProgram(command.front());
    m_pProcess->setArguments(command.mid(1) << m_strPath);
    m_pProcess->setWorkingDirectory(QFileInfo(m_strPath).absolutePath());
    m_pProcess->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_pProcess->setStandardInputFile(QProcess::nullDevice());
    m_pProcess->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(m_pProcess, &QProcess::readyReadStandardError, this, [this] {
        m_errorOutput += m_pProcess->readAllStandardError();
        if (m_errorOutput.size() > kErrorOutputLimit) m_errorOutput.remove(0, m_errorOutput.size() - kErrorOutputLimit);
    });
    connect(m_pProcess, &QProcess::finished, this, &CTargetRunner::OnFinished);
    m_pProcess->start();
    if (!m_pProcess->waitForStarted()) {
        const QString reason = m_pProcess->errorString();
        EndRun();
        ShowError(tr("无法启动 %1:\n%2").arg(command.front(), reason));
        return 0;
    }
    return 1;
}

void CTargetRunner::OnFinished(int exitCode, QProcess::ExitStatus status) {
    const bool failedAtOnce = !m_bStopping && m_started.elapsed() < kQuickFailureMs &&
                              (status != QProcess::NormalExit || exitCode != 0);
    if (m_pProcess) m_errorOutput += m_pProcess->readAllStandardError();
    const QString output = QString::fromLocal8Bit(m_errorOutput).trimmed();
    const QString program = m_strProgram;
    EndRun();
    if (failedAtOnce)
        ShowError(tr("%1 运行失败 (退出码 %2)。").arg(program).arg(exitCode) +
                  (output.isEmpty() ? QString() : QStringLiteral("\n\n") + output));
}

void CTargetRunner::Stop() {
    if (!m_pProcess || m_pProcess->state() == QProcess::NotRunning) return;
    m_bStopping = true;  // a run ended by the user did not fail
    const auto group = static_cast<pid_t>(m_pProcess->processId());
    if (group <= 0 || ::kill(-group, SIGKILL) != 0) m_pProcess->kill();
}

void CTargetRunner::StopAndWait() {
    if (!m_pProcess) return;
    Stop();
    // A process that ended emits finished from inside the wait, which restores.
    if (m_pProcess && !m_pProcess->waitForFinished(kStopWaitMs)) EndRun();
}

void CTargetRunner::EndRun() {
    if (!m_pProcess) return;
    // This may run inside the process's own signal: the object goes at the next pass
    // of the event loop, or with this runner.
    m_pProcess->disconnect(this);
    m_pProcess->deleteLater();
    m_pProcess = nullptr;
    const QString path = std::exchange(m_strPath, QString());
    m_bStopping = false;
    std::string error;
    if (!RestoreFromBackup(path.toStdString(), error))
        ShowError(QString::fromStdString(error) +
                  tr("\n原文件仍保存为 %1").arg(QString::fromStdString(TargetBackupPath(path.toStdString()))));
    g_bTargetRunning = 0;
    emit RunEnded();
}

int CTargetRunner::PromptStop() {
    if (!m_pProcess) return 1;
    const MessageRequest question{tr("%1 正在运行。是否停止它?").arg(m_strPath), AppTitle(), QMessageBox::Question,
                                  QMessageBox::Yes | QMessageBox::No};
    if (ShowMessageBox(m_pOwner, question) != QMessageBox::Yes) return 0;
    StopAndWait();
    return 1;
}

int OfferStaleBackupRestore(QWidget* parent, const QString& path) {
    const std::string file = path.toStdString();
    const QString backup = QString::fromStdString(TargetBackupPath(file));
    if (!QFileInfo(backup).exists()) return 1;
    const MessageRequest offer{CTargetRunner::tr("%1 旁边有 %2，它是运行程序时移开的原文件(上次运行没有正常结束)。\n"
                                                 "是否用它恢复 %1?\n选“否”则按现状打开 %1，两个文件都不改动。")
                                   .arg(path, backup),
                               AppTitle(), QMessageBox::Question,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel};
    const QMessageBox::StandardButton answer = ShowMessageBox(parent, offer);
    if (answer == QMessageBox::No) return 1;
    if (answer != QMessageBox::Yes) return 0;
    std::string error;
    if (RestoreFromBackup(file, error)) return 1;
    ShowMessageBox(parent, {QString::fromStdString(error), AppTitle(), QMessageBox::Critical, QMessageBox::Ok});
    return 0;
}

}  // namespace qm
