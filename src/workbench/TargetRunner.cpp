#include "workbench/TargetRunner.h"

#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <unistd.h>
#include <utility>

#include "model/VBProgram.h"
#include "platform/TargetFiles.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

std::atomic<int> g_bTargetRunning{0};

namespace {

// How long a killed process may take to be reaped before the file is restored without it.
constexpr int kStopWaitMs = 5000;

}  // namespace

CTargetRunner::CTargetRunner(QWidget* owner) : m_pOwner(owner) {}

CTargetRunner::~CTargetRunner() { StopAndWait(); }

void CTargetRunner::ShowError(const QString& text) {
    ShowMessageBox(m_pOwner, {text, AppTitle(), QMessageBox::Critical, QMessageBox::Ok});
}

int CTargetRunner::Start(const CVBProgram& program) {
    if (m_pProcess) return 0;
    const QStringList command = QProcess::splitCommand(WorkbenchSettings::TargetRunner());
    if (command.isEmpty()) {
        ShowError(
            tr("没有设置运行命令，无法启动 Windows 程序。\n"
               "请关闭当前程序，在“设置(T)”中填写运行命令(例如 wine)。"));
        return 0;
    }
    const std::string path = program.Path();
    std::string error;
    if (!SwapInWorkingCopy(path, program.FileCopy(), error)) {
        ShowError(QString::fromStdString(error));
        return 0;
    }
    g_bTargetRunning = 1;
    m_strPath = QString::fromStdString(path);

    // The runner and the path are separate arguments: no shell, nothing to quote.
    m_pProcess = new QProcess(this);
    m_pProcess->setProgram(command.front());
    m_pProcess->setArguments(command.mid(1) << m_strPath);
    m_pProcess->setWorkingDirectory(QFileInfo(m_strPath).absolutePath());
    m_pProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    m_pProcess->setStandardInputFile(QProcess::nullDevice());
    m_pProcess->setChildProcessModifier([] { ::setpgid(0, 0); });
    connect(m_pProcess, &QProcess::finished, this, &CTargetRunner::EndRun);
    m_pProcess->start();
    if (!m_pProcess->waitForStarted()) {
        const QString reason = m_pProcess->errorString();
        EndRun();
        ShowError(tr("无法启动 %1:\n%2").arg(command.front(), reason));
        return 0;
    }
    return 1;
}

void CTargetRunner::Stop() {
    if (!m_pProcess || m_pProcess->state() == QProcess::NotRunning) return;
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
