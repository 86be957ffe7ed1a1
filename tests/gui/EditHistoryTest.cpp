// Undo and Redo of the workbench's edits (property grid, string window, picture window)
// through the Edit menu and its keys, the modified mark following them, Save ending the
// history and keeping the previous version as FILE~ (or not, as the settings say), and
// Save As making the new file the open one. Dialogs are answered through the hooks.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

#include "EditFixture.h"
#include "MessageAnswers.h"
#include "SyntheticVb.h"
#include "export/EmbeddedPicture.h"
#include "forms/ControlCatalog.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/PictureView.h"
#include "workbench/PropertyBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/SettingsDlg.h"
#include "workbench/StringView.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;
using W = test::FormDataWriter;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes the bytes to a file named name in the test's temporary directory and returns its full
// path, which the tests then hand to OpenProgram or to the picture hook.
QString Write(const QTemporaryDir& dir, const QString& name, const Bytes& bytes) {
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

// Returns an empty vector when the file cannot be opened, so comparing a missing FILE~ gives a
// mismatch rather than an error; tests that need the file to be absent check QFile::exists
// instead.
Bytes ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = file.readAll();
    return Bytes(b.begin(), b.end());
}

// Encodes a w×h image of one colour as BMP in memory; the width is what the picture tests read
// back after Replace, Undo and Redo (4 for blue, 2 for green).
Bytes BmpOf(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return Bytes(bytes.begin(), bytes.end());
}

// Copies the program's working copy out of the FileCopy span into a vector, which keeps the bytes
// as they were at this moment for comparison after later edits and with what is on disk.
Bytes WorkingCopy(const CVBProgram& program) {
    const ByteSpan copy = program.FileCopy();
    return Bytes(copy.data, copy.data + copy.size);
}

}  // namespace

// QtTest runs every private slot between init and cleanup, so each test starts with a fresh
// application, no open program and a settings file of its own.
class EditHistoryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Message boxes are recorded into m_messages and answered by RecordAndAnswer; the three
        // other hooks are left empty.
        SetUiHooks({test::RecordAndAnswer(m_messages), {}, {}, {}});
        // The save dialog records the path it was offered to start from and returns m_saveAs; an
        // empty m_saveAs stands for a cancelled dialog.
        SetSaveFileHook([this](const QString&, const QString& start) {
            m_saveStart = start;
            return m_saveAs;
        });
        // The open-picture dialog used by Replace returns whatever m_replaceWith holds.
        SetPictureFileHooks({[this](const QString&) { return m_replaceWith; }, {}});
    }

    void init() {
        // A new numbered settings file per test keeps a setting changed by one test (such as
        // keep-previous turned off) from reaching the next; m_run also numbers the fixture files.
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
    }

    void cleanup() {
        // Clears the modified flag before the application is destroyed, so the teardown finds no
        // unsaved edit.
        m_app->m_bProgramModified = 0;
        m_app.reset();
        m_frame = nullptr;
    }

    // With no program open, the accelerators still carry their keys, but after the idle pass Undo,
    // Redo and Save As are disabled.
    void keysAndMenus() {
        QCOMPARE(m_frame->EditAccelerator(ID_EDIT_UNDO)->shortcut(), QKeySequence("Ctrl+Z"));
        QCOMPARE(m_frame->EditAccelerator(ID_EDIT_REDO)->shortcut(), QKeySequence("Ctrl+Y"));
        QVERIFY(m_frame->Action(ID_FILE_SAVE_AS)->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
        QCOMPARE(m_frame->Action(ID_FILE_SAVE_AS)->text(), QStringLiteral("另存为(&A)...\tCtrl+Shift+S"));
        m_app->OnIdle();
        for (int id : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_FILE_SAVE_AS}) QVERIFY(!m_frame->Action(id)->isEnabled());
    }

    // A grid edit taken back and done again: the value shown, the bytes and the mark follow,
    // and Save ends the history, keeping the version it replaced as FILE~.
    void propertyEditUndoneRedoneAndSaved() {
        const QString path = OpenForm();
        const Bytes original = ReadAll(path);
        CPropertyGrid* grid = SelectCommand();
        PropertyEditValue go;
        go.text = "Go";
        // Apply writes "Go" into the working copy at once and reports Written; the file on disk is
        // still the original.
        QCOMPARE(grid->Model()->Apply(Value(grid, "Caption"), go), EditResult::Written);
        const Bytes edited = WorkingCopy(*m_app->Program());
        QVERIFY(edited != original);
        m_app->OnIdle();
        // The title's " *" and the enabled state and text of Undo are only brought up to date by
        // the idle pass.
        QVERIFY(m_frame->windowTitle().endsWith(" *"));
        QAction* undo = m_frame->Action(ID_EDIT_UNDO);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("撤消(&U) 修改 Caption\tCtrl+Z"));
        QVERIFY(!m_frame->Action(ID_EDIT_REDO)->isEnabled());

        grid->View()->setFocus();  // no edit box has the key: it goes to the program
        // The accelerator is triggered rather than the menu action, so the key path is the one
        // tested.
        m_frame->EditAccelerator(ID_EDIT_UNDO)->trigger();
        // Undoing back to the state that was last saved restores the fixture's caption and the
        // original bytes, and also clears the modified flag.
        QCOMPARE(Shown(grid, "Caption"), QStringLiteral("OK"));
        QCOMPARE(WorkingCopy(*m_app->Program()), original);
        QCOMPARE(m_app->m_bProgramModified, 0);
        m_app->OnIdle();
        QVERIFY(!m_frame->windowTitle().contains('*'));
        QVERIFY(!undo->isEnabled());
        // The step moves to the Redo side and its text names the same Caption edit.
        QCOMPARE(m_frame->Action(ID_EDIT_REDO)->text(), QStringLiteral("重做(&R) 修改 Caption\tCtrl+Y"));

        m_frame->EditAccelerator(ID_EDIT_REDO)->trigger();
        QCOMPARE(Shown(grid, "Caption"), QStringLiteral("Go"));
        QCOMPARE(WorkingCopy(*m_app->Program()), edited);
        QCOMPARE(m_app->m_bProgramModified, 1);

        // Save writes the edited bytes and first keeps the replaced file as path~; it then empties
        // both Undo and Redo.
        Run(ID_FILE_SAVE);
        QVERIFY(m_messages.empty());
        QCOMPARE(ReadAll(path), edited);
        QCOMPARE(ReadAll(path + "~"), original);
        QVERIFY(!m_app->CanUndo() && !m_app->CanRedo());
        m_app->OnIdle();
        QVERIFY(!undo->isEnabled());
        // With nothing to undo, the text keeps only the command name and its key.
        QCOMPARE(undo->text(), QStringLiteral("撤消(&U)\tCtrl+Z"));
    }

    // Steps are taken back in the reverse order, across the windows; each window shows
    // what the working copy holds.
    void stringAndPictureEditsAreStepsToo() {
        const Bytes blue = BmpOf(4, 4, Qt::blue);
        W form;
        // A form whose Picture property holds the 4×4 blue BMP, followed by the raw bytes given
        // here.
        form.Begin("Form1", test::kForm).Property(PictureCode(), W::Picture(blue)).End().Raw({0x01, 0x02, 0x04});
        test::SyntheticVb vb;
        vb.AddForm(form.Body());
        // A module with one string constant, which becomes the only row of the string window.
        vb.SetConstants(vb.AddObject("Module1", 0x18001), {vb.AddBstr(u"abc")});
        QCOMPARE(m_app->OpenProgram(Write(m_dir, "both.exe", vb.Build())), 1);
        const Bytes original = WorkingCopy(*m_app->Program());

        m_frame->OpenOrActivateView(ViewKind::Picture);
        CChildFrame* pictures = m_frame->ActivePictureFrame();
        QVERIFY(pictures);
        // The first thumbnail is selected so that Replace has a target.
        pictures->Gallery()->SelectThumbnail(pictures->Gallery()->Thumbnails().at(0), true);
        m_replaceWith = Write(m_dir, "green.bmp", BmpOf(2, 2, Qt::green));
        pictures->ReplaceAction()->trigger();
        QCOMPARE(pictures->Gallery()->SelectedThumbnail()->Image().Width(), 2);
        const Bytes replaced = WorkingCopy(*m_app->Program());

        m_frame->OpenOrActivateView(ViewKind::String);
        auto* strings = qobject_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(strings);
        CStringModel* rows = strings->View()->Model();
        QCOMPARE(rows->rowCount(), 1);
        // Editing the current-text column is a string edit; it goes on the history after the
        // picture replace.
        QVERIFY(rows->setData(rows->index(0, CStringModel::ColCurrent), QStringLiteral("xyz")));
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_EDIT_UNDO)->text().contains(QStringLiteral("修改字符串")));

        // The last step is taken back first: the string's current text empties and the bytes equal
        // those right after the picture replace.
        Run(ID_EDIT_UNDO);
        QCOMPARE(rows->data(rows->index(0, CStringModel::ColCurrent)).toString(), QString());
        QCOMPARE(WorkingCopy(*m_app->Program()), replaced);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_EDIT_UNDO)->text().contains(QStringLiteral("替换图片")));
        // The second Undo takes back the picture, which brings back the original bytes and with
        // them the cleared flag.
        Run(ID_EDIT_UNDO);
        QCOMPARE(WorkingCopy(*m_app->Program()), original);
        QCOMPARE(m_app->m_bProgramModified, 0);
        // The thumbnails were loaded again from the working copy; the selection stayed.
        QVERIFY(pictures->Gallery()->SelectedThumbnail());
        QCOMPARE(pictures->Gallery()->SelectedThumbnail()->Image().Width(), 4);

        // Redo repeats the steps in their first order, picture then string, and the mark comes
        // back.
        Run(ID_EDIT_REDO);
        Run(ID_EDIT_REDO);
        QCOMPARE(pictures->Gallery()->SelectedThumbnail()->Image().Width(), 2);
        QCOMPARE(rows->data(rows->index(0, CStringModel::ColCurrent)).toString(), QStringLiteral("xyz"));
        QCOMPARE(m_app->m_bProgramModified, 1);
    }

    void saveAsMakesTheNewFileTheOpenOne() {
        const QString path = OpenForm();
        const Bytes original = ReadAll(path);
        CPropertyGrid* grid = SelectCommand();
        PropertyEditValue go;
        go.text = "Go";
        QCOMPARE(grid->Model()->Apply(Value(grid, "Caption"), go), EditResult::Written);

        // Cancelled: nothing is written and the edit stays unsaved.
        m_saveAs.clear();
        // The dialog is offered the open file's path as its starting point.
        Run(ID_FILE_SAVE_AS);
        QCOMPARE(m_saveStart, path);
        QCOMPARE(m_app->m_bProgramModified, 1);

        // A Save As that succeeds makes the new file the open one, writes the working copy there
        // and leaves the old file and its FILE~ alone. It puts the new path first in the recent
        // files and clears both the mark and the history.
        m_saveAs = m_dir.filePath("translated.exe");
        Run(ID_FILE_SAVE_AS);
        QVERIFY(m_messages.empty());
        QCOMPARE(QString::fromStdString(m_app->Program()->Path()), m_saveAs);
        QCOMPARE(ReadAll(m_saveAs), WorkingCopy(*m_app->Program()));
        QCOMPARE(ReadAll(path), original);
        QVERIFY(!QFile::exists(path + "~"));
        QCOMPARE(WorkbenchSettings::RecentFiles().value(0), m_saveAs);
        QCOMPARE(m_app->m_bProgramModified, 0);
        QVERIFY(!m_app->CanUndo());

        // Save writes the new file now, keeping what Save As wrote.
        const Bytes saved = ReadAll(m_saveAs);
        go.text = "No";
        QCOMPARE(grid->Model()->Apply(Value(grid, "Caption"), go), EditResult::Written);
        // SaveProgram now writes to the file from Save As and keeps what Save As wrote as its
        // FILE~.
        QVERIFY(m_app->SaveProgram());
        QCOMPARE(ReadAll(m_saveAs), WorkingCopy(*m_app->Program()));
        QCOMPARE(ReadAll(m_saveAs + "~"), saved);
        QCOMPARE(ReadAll(path), original);

        // A file that cannot be written: the message with its reason, and the open file stays.
        m_saveAs = m_dir.filePath("missing/other.exe");
        Run(ID_FILE_SAVE_AS);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("保存文件失败!\n")));
        QCOMPARE(QString::fromStdString(m_app->Program()->Path()), m_dir.filePath("translated.exe"));
    }

    void previousVersionIsKeptOnlyWhenTheSettingSaysSo() {
        // The keep-previous box starts checked in a fresh settings file; unchecking it and
        // pressing OK stores false.
        CSettingsDlg dialog(*m_app, m_frame);
        QVERIFY(dialog.KeepPreviousBox()->isChecked());
        dialog.KeepPreviousBox()->setChecked(false);
        dialog.OkButton()->click();
        QVERIFY(!WorkbenchSettings::Value(kKeepPreviousVersionKey).toBool());

        const QString path = OpenForm();
        CPropertyGrid* grid = SelectCommand();
        PropertyEditValue go;
        go.text = "Go";
        QCOMPARE(grid->Model()->Apply(Value(grid, "Caption"), go), EditResult::Written);
        QVERIFY(m_app->SaveProgram());
        QCOMPARE(ReadAll(path), WorkingCopy(*m_app->Program()));
        // With the setting off, Save overwrites the file and leaves no FILE~ beside it.
        QVERIFY(!QFile::exists(path + "~"));
    }

    // FILE~ that cannot be written stops the save with its own message; the file stays.
    void aBackupThatCannotBeWrittenStopsTheSave() {
        const QString path = OpenForm();
        const Bytes original = ReadAll(path);
        // path~ is made a directory with something inside, so the backup file cannot be created at
        // that name.
        QVERIFY(QDir().mkpath(path + "~/inside"));
        CPropertyGrid* grid = SelectCommand();
        PropertyEditValue go;
        go.text = "Go";
        QCOMPARE(grid->Model()->Apply(Value(grid, "Caption"), go), EditResult::Written);
        // The failed backup makes SaveProgram return false with one message that begins with the
        // backup-failure text and a newline. The file keeps its original bytes and the edit stays
        // undoable.
        QVERIFY(!m_app->SaveProgram());
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QString::fromUtf8(MessageText(IDS_BACKUP_FAILED)) + "\n"));
        QCOMPARE(ReadAll(path), original);
        QVERIFY(m_app->CanUndo());
    }

private:
    // A menu command as the user reaches it: after the idle pass that enables it.
    void Run(int id) {
        m_app->OnIdle();
        m_frame->Action(id)->trigger();
    }
    // Looks up the code of the form type's Picture member in the catalog, skipping entries with a
    // negative code; returns 0 if none is found.
    static uint8_t PictureCode() {
        for (const PropertyInfo& m : kControlTypes.at(test::kForm).members)
            if (m.name == "Picture" && m.code >= 0) return static_cast<uint8_t>(m.code);
        return 0;
    }

    // The property-edit fixture as a file of its own, opened.
    QString OpenForm() {
        // qWarning is used instead of QVERIFY because QVERIFY can only return from a void
        // function; a failed open then shows up in the test's later checks.
        test::SyntheticVb vb;
        vb.AddForm(test::FixtureBody());
        const QString path = Write(m_dir, QString("fixture-%1.exe").arg(m_run), vb.Build());
        if (m_app->OpenProgram(path) != 1) qWarning("cannot open %s", qPrintable(path));
        return path;
    }
    // Selects the first item on the property bar, then picks the fixture's command control by its
    // index kCommand in the object combo; the grid then shows that control's properties.
    CPropertyGrid* SelectCommand() {
        CPropertyBar* bar = m_frame->PropertyBar();
        bar->OnSelectItem(0);
        bar->ObjectCombo()->setCurrentIndex(static_cast<int>(test::kCommand));
        return bar->Grid();
    }
    // Column 1 of the property's row holds its value.
    static QModelIndex Value(CPropertyGrid* grid, const QString& name) { return grid->FindRow(name).siblingAtColumn(1); }
    static QString Shown(CPropertyGrid* grid, const QString& name) {
        return grid->Model()->data(Value(grid, name), Qt::DisplayRole).toString();
    }

    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::vector<MessageRequest> m_messages;
    // Empty means the save dialog was cancelled.
    QString m_saveAs;
    QString m_saveStart;
    QString m_replaceWith;
};

QTEST_MAIN(EditHistoryTest)
#include "EditHistoryTest.moc"
