// Runs the examined program as it stands in the workbench, edits included, without
// saving them: the working copy takes the file's place on disk for the run, and the
// file comes back under its own name when the run ends, however it ends.
//
// A Windows program is started through a runner command (the "Run/Runner" setting,
// typically wine, split into words as a shell splits them), with the program's path as
// its own argument and the program's folder as working directory. A DLL or OCX is not
// started; a run that fails at once shows the runner's error output. The runner gets a process group of its own so that
// Stop ends it together with everything it started.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QPointer>
#include <QString>
#include <atomic>

class QWidget;

namespace qm {

class CVBProgram;

// A run is in progress: set at Start, cleared when the started process has ended and
// the file is back. Read by the command-enabling pass.
extern std::atomic<int> g_bTargetRunning;

class CTargetRunner : public QObject {
    Q_OBJECT
public:
    // Messages are shown over owner.
    explicit CTargetRunner(QWidget* owner);
    // A run still in progress is stopped and the file restored.
    ~CTargetRunner() override;

    // Writes the working copy at the program's path (the file moved to its backup name)
    // and starts it. 1 when started; 0 after the failure was shown, with the file as
    // it was.
    int Start(const CVBProgram& program);
    // Ends the started process and its children; the restore follows when it has ended.
    void Stop();
    // Before the program or the workbench closes: while a run is in progress, asks
    // whether to stop it; on yes stops it and restores the file before returning.
    // 1 when nothing runs any more, 0 when the user kept the run.
    int PromptStop();

    // The path of the running program; empty when nothing runs.
    QString RunningPath() const { return m_strPath; }

signals:
    // The run ended and the file is back (or its failure to come back was shown).
    void RunEnded();

private:
    // Waits for the started process to end after Stop; restores without it if it will not.
    void StopAndWait();
    // The process is gone (or given up on): the file comes back, the flag goes down.
    void EndRun();
    // The process ended: the run ends, and one that failed at once shows its error output.
    void OnFinished(int exitCode, QProcess::ExitStatus status);
    void ShowError(const QString& text);

    QPointer<QWidget> m_pOwner;
    QProcess* m_pProcess = nullptr;  // a child of this object; null when nothing runs
    QString m_strPath;
    QString m_strProgram;     // the runner's program, for the message of a failed run
    QByteArray m_errorOutput;  // the end of the run's error output
    QElapsedTimer m_started;
    bool m_bStopping = false;  // Stop was asked for this run
};

// Before path is opened: a "<path>.backup" beside it is what a run left behind when
// the workbench ended during it, and is the true original. Offers to put it back,
// naming both files; neither is touched without that answer. 1 to go on opening
// (restored or declined), 0 when the user cancelled or the restore failed.
int OfferStaleBackupRestore(QWidget* parent, const QString& path);

}  // namespace qm
