// Running the examined program from the workbench, with a stand-in runner: a small
// script that records its arguments and folder, copies the file it was given, starts
// a child of its own and waits until it is killed or a marker file appears. The file on
// disk must always come back byte for byte, however the run ends.
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>

#include "Corpus.h"
#include "MessageAnswers.h"
#include "strings/StringEdit.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/SettingsDlg.h"
#include "workbench/TargetRunner.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

// Generous: the build machine is shared and may be slow to start a shell.
constexpr int kWaitMs = 30000;

// Returns a pointer to the corpus sample with this name, or nullptr when no sample has it; each
// caller skips its test on nullptr.
const test::CorpusSample* FindSample(const std::string& name) {
    for (const auto& sample : test::CorpusSamples())
        if (sample.name == name) return &sample;
    return nullptr;
}

// An empty array comes back both when the file cannot be opened and when it is empty, so the tests
// check that a file is absent with QFile::exists.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates the file. The result is true only if every byte is written. An empty array
// therefore gives true as soon as the file opens, which is how the marker file is created.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Alive and not a zombie.
bool ProcessAlive(qint64 pid) {
    // Reads the Linux /proc stat line and looks for the last ')' because the command name in
    // parentheses may itself hold spaces or brackets. The state letter sits two characters after
    // it: in "1234 (sleep) S 1", ')' is at 11 and 'S' at 13. A gone process reads as empty, so
    // close is -1 and the result is false.
    const QByteArray stat = ReadAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

}  // namespace

class TargetRunnerTest : public QObject {
    Q_OBJECT

private slots:
    // Message boxes go to test::RecordAndAnswer with m_messages and m_answers. Tests fill
    // m_answers before any step that asks a question.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetUiHooks({test::RecordAndAnswer(m_messages, &m_answers), nullptr, nullptr, nullptr});
        // The script lives in a folder with a space, so the runner command must quote its path, as
        // init does.
        QVERIFY(QDir(m_dir.path()).mkpath("runner dir"));
        m_script = m_dir.filePath("runner dir/stand-in.sh");
        m_state = m_dir.filePath("state");
        // The state path is pasted inside single quotes. The script writes each argument on its
        // own line and writes the physical working folder. The empty for-loop leaves the last
        // argument, the program path, in $last, whose bytes go to seen. The background sleep is a
        // child whose pid is recorded, and started is touched only after that. The script waits
        // for marker and then kills the child.
        const QByteArray script = "#!/bin/sh\n"
                                  "state='" + m_state.toUtf8() + "'\n"
                                  "printf '%s\\n' \"$@\" > \"$state/args\"\n"
                                  "pwd -P > \"$state/cwd\"\n"
                                  "for last; do :; done\n"
                                  "cat \"$last\" > \"$state/seen\"\n"
                                  "sleep 300 &\n"
                                  "echo $! > \"$state/child\"\n"
                                  "touch \"$state/started\"\n"
                                  "while [ ! -e \"$state/marker\" ]; do sleep 0.05; done\n"
                                  "kill $!\n";
        QVERIFY(WriteAll(m_script, script));
        // The runner is started as a command, so the script needs its owner execute bit.
        QVERIFY(QFile::setPermissions(m_script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    // Each test gets a new settings file, so a runner setting changed by one test does not reach
    // the next. With m_run at 1 the file is settings-1.ini.
    void init() {
        m_sample = FindSample("pc-floppyforensics");
        if (!m_sample) QSKIP("corpus not found");
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        // The test expects args to read "--from-test\n<path>\n", so the program path goes after
        // the runner's own arguments as one more argument.
        WorkbenchSettings::SetTargetRunner(QStringLiteral("\"%1\" --from-test").arg(m_script));
        // Old files such as started or args would satisfy the waits below at once, so the state
        // folder is emptied before each test.
        QDir(m_state).removeRecursively();
        QVERIFY(QDir().mkpath(m_state));
        m_messages.clear();
        m_answers.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();

        // A folder and a name with spaces: the runner must get the path as one argument.
        const QString folder = m_dir.filePath(QString("run %1").arg(m_run));
        QVERIFY(QDir().mkpath(folder));
        // For the first test this gives "run 1/my prog.exe", with spaces in both the folder and
        // the name.
        m_path = folder + "/my prog.exe";
        QVERIFY(QFile::copy(QString::fromStdString(m_sample->file.string()), m_path));
        // The run writes over this file and then restores it, so the owner must be able to write
        // it.
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        // The backup is the program's path with ".backup" appended; every test checks it there.
        m_backup = m_path + ".backup";
        m_original = ReadAll(m_path);
        QVERIFY(!m_original.isEmpty());
    }

    // Clearing the modified flag keeps the close from asking to save. The queued Yes answers a
    // close that finds a run still going. The final check makes each test end with no run. If init
    // skipped, m_app is already null.
    void cleanup() {
        if (m_app) {
            m_app->m_bProgramModified = 0;
            m_answers = {QMessageBox::Yes};  // stop a run a failed check left behind
            m_frame->close();
        }
        m_app.reset();
        m_frame = nullptr;
        QCOMPARE(g_bTargetRunning.load(), 0);
    }

    void runsTheEditedCopyAndRestoresTheFileWhenItEnds() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        CVBProgram& program = *m_app->Program();
        const StringEntry* entry = nullptr;
        // The lambda keeps the first entry it is given and ignores the rest.
        program.m_strings.ForEach([&](const StringEntry& e) { entry = entry ? entry : &e; });
        QVERIFY(entry);
        // The replacement changes only the program's copy in memory. working holds that copy, so
        // it differs from the file on disk until the run.
        QCOMPARE(ReplaceString(program, entry->chars, std::string_view("Q"), m_app->Sink()), ReplaceResult::Written);
        m_app->SetModified();
        const QByteArray working(reinterpret_cast<const char*>(program.FileCopy().data),
                                 static_cast<qsizetype>(program.FileCopy().size));
        QVERIFY(working != m_original);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_RUN_START)->isEnabled());
        QVERIFY(!m_frame->Action(ID_RUN_STOP)->isEnabled());

        // During the run the file on disk holds the working copy and the backup holds the
        // original. The runner ran in the program's folder and read the working copy through its
        // last argument.
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));
        QCOMPARE(ReadAll(m_state + "/args"), "--from-test\n" + m_path.toUtf8() + "\n");
        QCOMPARE(QString::fromUtf8(ReadAll(m_state + "/cwd")).trimmed(), QFileInfo(m_path).canonicalPath());
        QCOMPARE(ReadAll(m_state + "/seen"), working);
        QCOMPARE(ReadAll(m_path), working);
        QCOMPARE(ReadAll(m_backup), m_original);

        // Start stays off while it runs: a second one would move the copy over the backup.
        m_app->OnIdle();
        QVERIFY(!m_frame->Action(ID_RUN_START)->isEnabled());
        QVERIFY(m_frame->Action(ID_RUN_STOP)->isEnabled());
        // A start while a run is going returns 0 and leaves the backup as it was.
        QCOMPARE(m_app->TargetRunner().Start(program), 0);
        QCOMPARE(ReadAll(m_backup), m_original);

        // The script sees the marker and ends. The end of the run puts the original back and
        // removes the backup, with no message.
        QVERIFY(WriteAll(m_state + "/marker", {}));
        QVERIFY(QTest::qWaitFor([] { return g_bTargetRunning == 0; }, kWaitMs));
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));
        QVERIFY(m_messages.empty());
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_RUN_START)->isEnabled());
        // The edit lives on in the working copy, still unsaved.
        QCOMPARE(m_app->m_bProgramModified, 1);
        // The byte at the string's file offset is still 'Q' in memory, so the run did not undo the
        // edit.
        QCOMPARE(program.FileCopy().data[program.FileOffsetOf(entry->chars)], uint8_t{'Q'});
    }

    void stopEndsTheRunnerWithItsChildrenAndRestores() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));
        // The pid comes from the script's sleep child, so the stop can be checked against the
        // runner's children and not only the runner.
        const qint64 child = ReadAll(m_state + "/child").trimmed().toLongLong();
        QVERIFY(ProcessAlive(child));

        m_app->OnIdle();
        m_frame->Action(ID_RUN_STOP)->trigger();
        QVERIFY(QTest::qWaitFor([] { return g_bTargetRunning == 0; }, kWaitMs));
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));
        // Killing is not instant, so the test waits for the child to go.
        QVERIFY(QTest::qWaitFor([&] { return !ProcessAlive(child); }, kWaitMs));
        QVERIFY(m_messages.empty());
    }

    // While a run is going, the original's bytes live in the backup. A save must therefore land
    // there, and the stop then puts the saved bytes back under the program's name.
    void saveDuringARunReachesTheOriginal() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        CVBProgram& program = *m_app->Program();
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));
        const StringEntry* entry = nullptr;
        program.m_strings.ForEach([&](const StringEntry& e) { entry = entry ? entry : &e; });
        QVERIFY(entry);
        QCOMPARE(ReplaceString(program, entry->chars, std::string_view("Q"), m_app->Sink()), ReplaceResult::Written);
        m_app->SetModified();
        QCOMPARE(m_app->SaveProgram(), 1);
        const QByteArray saved(reinterpret_cast<const char*>(program.FileCopy().data),
                               static_cast<qsizetype>(program.FileCopy().size));
        QCOMPARE(ReadAll(m_backup), saved);

        m_app->OnIdle();
        m_frame->Action(ID_RUN_STOP)->trigger();
        QVERIFY(QTest::qWaitFor([] { return g_bTargetRunning == 0; }, kWaitMs));
        QCOMPARE(ReadAll(m_path), saved);
        QVERIFY(!QFile::exists(m_backup));
    }

    void anExistingBackupPreventsTheStart() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        // Written after the open, which would otherwise offer it back.
        QVERIFY(WriteAll(m_backup, "older"));
        // Start refuses with a Critical message that names the backup. Neither file changes, and
        // the script never runs, so no args file exists.
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_messages[0].icon, QMessageBox::Critical);
        QVERIFY(m_messages[0].text.contains(m_backup));
        QCOMPARE(ReadAll(m_path), m_original);
        QCOMPARE(ReadAll(m_backup), QByteArray("older"));
        QCOMPARE(g_bTargetRunning.load(), 0);
        QVERIFY(!QFile::exists(m_state + "/args"));
    }

    void aRunnerThatCannotStartChangesNothing() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        // The three cases are an empty runner, a runner program that does not exist, and an
        // unclosed single quote. Each case must give one message containing its text and leave
        // everything as it was.
        const struct {
            QString runner;
            QString said;
        } cases[] = {
            {QString(), QStringLiteral("设置")},
            {QStringLiteral("/nowhere/runner --x"), QStringLiteral("/nowhere/runner")},
            {QStringLiteral("wine 'C:\\open quote"), QStringLiteral("引号")},
        };
        for (const auto& c : cases) {
            m_messages.clear();
            WorkbenchSettings::SetTargetRunner(c.runner);
            m_app->OnIdle();
            m_frame->Action(ID_RUN_START)->trigger();
            QCOMPARE(m_messages.size(), size_t{1});
            QVERIFY2(m_messages[0].text.contains(c.said), qPrintable(m_messages[0].text));
            QCOMPARE(ReadAll(m_path), m_original);
            QVERIFY(!QFile::exists(m_backup));
            QCOMPARE(g_bTargetRunning.load(), 0);
            m_app->OnIdle();
            QVERIFY(m_frame->Action(ID_RUN_START)->isEnabled());
        }
    }

    // Single quotes as a shell takes them; a runner that fails at once shows what it said,
    // and the file is back.
    void aRunnerThatFailsAtOnceShowsItsErrorOutput() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        // The program path is added after the -c script, so the shell takes it as $0. The runner
        // exits with 3 and writes "no prefix at <path>" to its error output, and all three parts
        // must appear in the message.
        WorkbenchSettings::SetTargetRunner(QStringLiteral("'/bin/sh' -c 'echo \"no prefix at $0\" >&2; exit 3'"));
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([] { return g_bTargetRunning == 0; }, kWaitMs));
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY2(m_messages[0].text.contains("/bin/sh") && m_messages[0].text.contains("3") &&
                     m_messages[0].text.contains("no prefix at " + m_path),
                 qPrintable(m_messages[0].text));
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));
    }

    // A DLL is refused before anything is touched: no backup is made and the script is not
    // started.
    void aDllOrOcxIsNotRun() {
        const test::CorpusSample* dll = FindSample("dll-ssubtmr6");
        if (!dll) QSKIP("corpus not found");
        const QString path = m_dir.filePath(QString("run %1/SSubTmr6.dll").arg(m_run));
        QVERIFY(QFile::copy(QString::fromStdString(dll->file.string()), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(m_app->OpenProgram(path), 1);
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY2(m_messages[0].text.contains("DLL"), qPrintable(m_messages[0].text));
        QCOMPARE(g_bTargetRunning.load(), 0);
        QVERIFY(!QFile::exists(path + ".backup"));
        QVERIFY(!QFile::exists(m_state + "/args"));
    }

    // Closing the program during a run asks a question naming the path. No returns 0 and keeps
    // both the program and the run.
    void closingDuringARunAsksThenStopsAndRestores() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));

        // No keeps the run and the program.
        m_answers = {QMessageBox::No};
        QCOMPARE(m_frame->CloseProgram(), 0);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(m_path));
        QVERIFY(m_app->Program());
        QCOMPARE(g_bTargetRunning.load(), 1);

        // Yes stops it; the file is back before the program closes.
        m_answers = {QMessageBox::Yes};
        QCOMPARE(m_frame->CloseProgram(), 1);
        QCOMPARE(g_bTargetRunning.load(), 0);
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));

        // So does closing the workbench.
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        // Removing started makes the wait below see the new run and not the one just stopped.
        QFile::remove(m_state + "/started");
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));
        m_answers = {QMessageBox::No};
        // Closing the frame also asks. No makes close() return false and leaves the run going.
        QVERIFY(!m_frame->close());
        QCOMPARE(g_bTargetRunning.load(), 1);
        m_answers = {QMessageBox::Yes};
        QVERIFY(m_frame->close());
        QCOMPARE(g_bTargetRunning.load(), 0);
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));
    }

    // The checks follow the reset with no wait, so destroying the application stops the run and
    // restores the file before it returns.
    void theApplicationEndingDuringARunRestores() {
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        m_app->OnIdle();
        m_frame->Action(ID_RUN_START)->trigger();
        QVERIFY(QTest::qWaitFor([&] { return QFile::exists(m_state + "/started"); }, kWaitMs));
        m_app.reset();
        QCOMPARE(g_bTargetRunning.load(), 0);
        QCOMPARE(ReadAll(m_path), m_original);
        QVERIFY(!QFile::exists(m_backup));
    }

    // The backup comes from another sample, so its bytes differ from the program's and show which
    // file ends up where.
    void aBackupLeftBehindIsOfferedBack() {
        const test::CorpusSample* other = FindSample("pc-simpleftp");
        if (!other) QSKIP("corpus not found");
        QVERIFY(QFile::copy(QString::fromStdString(other->file.string()), m_backup));
        const QByteArray left = ReadAll(m_backup);
        QVERIFY(!left.isEmpty() && left != m_original);

        // Cancel opens nothing and touches nothing; the question names both files.
        m_answers = {QMessageBox::Cancel};
        QCOMPARE(m_app->OpenProgram(m_path), 0);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(m_path));
        QVERIFY(m_messages[0].text.contains(m_backup));
        QCOMPARE(m_app->Program(), nullptr);
        QCOMPARE(ReadAll(m_path), m_original);
        QCOMPARE(ReadAll(m_backup), left);

        // No opens the file as it is, both files untouched.
        m_answers = {QMessageBox::No};
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        QCOMPARE(ReadAll(m_path), m_original);
        QCOMPARE(ReadAll(m_backup), left);
        QCOMPARE(m_frame->CloseProgram(), 1);

        // Yes puts the backup back under the program's name and opens it.
        m_answers = {QMessageBox::Yes};
        // Yes moves the backup's bytes under the program's name, removes the backup and opens the
        // program from those bytes.
        QCOMPARE(m_app->OpenProgram(m_path), 1);
        QCOMPARE(ReadAll(m_path), left);
        QVERIFY(!QFile::exists(m_backup));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(m_app->Program()->View().data),
                            static_cast<qsizetype>(m_app->Program()->View().size)),
                 left);
    }

    // This settings file has no runner set. TargetRunner then gives "wine" only when an executable
    // wine is on PATH, and an empty string otherwise. PATH is put back after each probe.
    void theRunnerSettingDefaultsToWineOnThePath() {
        WorkbenchSettings::UseFile(m_dir.filePath("runner-default.ini"));
        const QByteArray savedPath = qgetenv("PATH");
        QTemporaryDir bin;
        QVERIFY(WriteAll(bin.filePath("wine"), "#!/bin/sh\n"));
        QFile::setPermissions(bin.filePath("wine"), QFile::ReadOwner | QFile::ExeOwner);
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toUtf8());
        const QString without = WorkbenchSettings::TargetRunner();
        qputenv("PATH", bin.path().toUtf8());
        const QString with = WorkbenchSettings::TargetRunner();
        qputenv("PATH", savedPath);
        QCOMPARE(without, QString());
        QCOMPARE(with, QStringLiteral("wine"));

        // "确定" with the runner unchanged stores nothing: an unset runner keeps following the PATH.
        qputenv("PATH", empty.path().toUtf8());
        QString shown;
        {
            // With no wine on PATH the dialog shows an empty runner. Pressing OK with that text
            // unchanged stores nothing, so once wine is on PATH the setting reads "wine".
            CSettingsDlg dlg(*m_app);
            shown = dlg.RunnerEdit()->text();
            dlg.OkButton()->click();
        }
        qputenv("PATH", bin.path().toUtf8());
        const QString afterOk = WorkbenchSettings::TargetRunner();
        qputenv("PATH", savedPath);
        QCOMPARE(shown, QString());
        QCOMPARE(afterOk, QStringLiteral("wine"));

        // The dialog shows it and stores a change only on "确定".
        WorkbenchSettings::SetTargetRunner("wine");
        {
            CSettingsDlg dlg(*m_app);
            QCOMPARE(dlg.RunnerEdit()->text(), QStringLiteral("wine"));
            dlg.RunnerEdit()->setText("box86 wine");
            dlg.CancelButton()->click();
        }
        QCOMPARE(WorkbenchSettings::TargetRunner(), QStringLiteral("wine"));
        {
            CSettingsDlg dlg(*m_app);
            // OK stores the text with its leading and trailing spaces removed.
            dlg.RunnerEdit()->setText(" /opt/wine/bin/wine ");
            dlg.OkButton()->click();
        }
        QCOMPARE(WorkbenchSettings::TargetRunner(), QStringLiteral("/opt/wine/bin/wine"));
    }

private:
    QTemporaryDir m_dir;
    int m_run = 0;
    QString m_script;
    QString m_state;
    const test::CorpusSample* m_sample = nullptr;
    QString m_path;
    QString m_backup;
    QByteArray m_original;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::vector<MessageRequest> m_messages;
    std::deque<QMessageBox::StandardButton> m_answers;
};

QTEST_MAIN(TargetRunnerTest)
#include "TargetRunnerTest.moc"
