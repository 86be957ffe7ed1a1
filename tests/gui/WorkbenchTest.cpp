// The workbench as the user drives it: start-up, opening real samples, refusing a file
// that is not a VB program (the open one stays), exports, the bars' sizes, the save prompt, the title mark, the settings dialog and
// the recent-file list. Every dialog is answered through the workbench's hook, and the
// settings live in a temporary file.
#include <QClipboard>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>
#include <deque>
#include <tuple>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Corpus.h"
#include "analysis/OpenSequence.h"
#include "FormDataWriter.h"
#include "HostileVb.h"
#include "MessageAnswers.h"
#include "strings/StringEdit.h"
#include "workbench/CommandIds.h"
#include "workbench/Icons.h"
#include "workbench/MainFrame.h"
#include "workbench/MessageBar.h"
#include "workbench/ProjectSummaryView.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"
#include "workbench/PropertyGrid.h"
#include "workbench/SettingsDlg.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

// Returns the corpus sample with that name, or null when the corpus lacks it, which the tests turn
// into a skip.
const test::CorpusSample* FindSample(const std::string& name) {
    for (const auto& sample : test::CorpusSamples())
        if (sample.name == name) return &sample;
    return nullptr;
}

// The objects the original project's source files begin, by their kinds ("VB.Form", ...).
QStringList SourceObjects(const test::CorpusSample& sample, const QStringList& kinds) {
    QStringList names;
    // Every file in the source folder is scanned, not only form files; a line counts when its
    // first word is Begin and its second is one of the kinds, and its third word is taken, so
    // "Begin VB.Form frmMain" gives frmMain while "Begin VB.CommandButton cmdOk" is skipped.
    for (const auto& entry : std::filesystem::directory_iterator(sample.sourceDir)) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const QStringList words = QString::fromStdString(line).split(' ', Qt::SkipEmptyParts);
            if (words.size() >= 3 && words[0] == "Begin" && kinds.contains(words[1])) names << words[2];
        }
    }
    // Sorted so the comparison does not depend on the order the directory lists its files.
    names.sort();
    return names;
}

QStringList Children(const QTreeWidgetItem* item) {
    QStringList texts;
    // A null item yields an empty list.
    for (int i = 0; item && i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

}  // namespace

class WorkbenchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // The open-file hook records the filter it was given and returns m_fileToOpen; the folder
        // hook returns m_folderToChoose; the last hook always answers true.
        SetUiHooks({test::RecordAndAnswer(m_messages, &m_answers),
                    [this](const QString& filter) {
                        m_lastFilter = filter;
                        return m_fileToOpen;
                    },
                    [this] { return m_folderToChoose; }, [](const QString&) { return true; }});
    }

    void init() {
        // Each test gets a settings file of its own, settings-1.ini, settings-2.ini and so on, so
        // recent files and analysis flags do not carry over from one test to the next.
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        m_messages.clear();
        m_answers.clear();
        // A fresh app and main frame for every test; m_frame points into the app and is cleared
        // with it in cleanup.
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
    }

    void cleanup() {
        // The flag is cleared before the app is destroyed, so no save question comes up with no
        // answer queued.
        m_app->m_bProgramModified = 0;
        m_app.reset();
        m_frame = nullptr;
    }

    void startsWithNothingOpen() {
        QCOMPARE(m_app->Program(), nullptr);
        QCOMPARE(m_frame->ProjectTree()->Tree()->topLevelItemCount(), 0);
        // With nothing open the title is the bare application name.
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Quillmarsh"));
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("就绪"));
        // The bars start 200 wide and may be made narrower.
        QCOMPARE(m_frame->ProjectTree()->width(), 200);
        // Dock sizes settle through the event loop, hence the retrying comparison.
        m_frame->resizeDocks({m_frame->ProjectTree()}, {120}, Qt::Horizontal);
        QTRY_COMPARE(m_frame->ProjectTree()->width(), 120);
        // All three analysis options start switched on.
        QVERIFY(m_app->m_bParseProperties && m_app->m_bParseEvents && m_app->m_bParseStrings);
        QVERIFY(m_frame->Action(ID_SETTINGS)->isEnabled());
        QVERIFY(m_frame->Action(ID_FILE_OPEN)->isEnabled());
        for (int id : {ID_FILE_CLOSE, ID_FILE_SAVE, ID_EXPORT_PICTURES, ID_EXPORT_PROJECT, ID_EXPORT_PROJECT_WITH_CODE,
                       ID_VIEW_PICTURES, ID_VIEW_STRINGS})
            QVERIFY2(!m_frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
        auto* tabs = m_frame->MdiArea()->findChild<QTabBar*>();
        // The tab bar may not exist until a view opens; either way no tab shows.
        QVERIFY(!tabs || tabs->isHidden());
        QVERIFY(m_frame->RecentFileActions().isEmpty());
    }

    void openDialogFilterAndCancel() {
        m_fileToOpen.clear();
        m_frame->Action(ID_FILE_OPEN)->trigger();
        // The filter arrives as pipe-separated label and pattern pairs ending in two bars; the
        // hook then returned an empty path, which counts as Cancel, so nothing opens.
        QCOMPARE(m_lastFilter,
                 QStringLiteral(
                     "VB 程序 (*.exe *.dll *.ocx)|*.exe;*.dll;*.ocx|Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||"));
        QCOMPARE(m_app->Program(), nullptr);
    }

    void openingASampleFillsTheTree() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        // The open hook returns this copy, so triggering Open loads it.
        m_fileToOpen = Copy(*sample);
        m_frame->Action(ID_FILE_OPEN)->trigger();
        QVERIFY(m_app->Program());
        // No message at all: the sample opens without warnings.
        QVERIFY(m_messages.empty());
        QVERIFY(!m_app->Program()->m_codeLists.empty());
        QVERIFY(m_app->Program()->m_strings.size() > 0);

        // The original project's form files say which objects there are.
        const QStringList forms = SourceObjects(*sample, {"VB.Form", "VB.MDIForm"});
        const QStringList userControls = SourceObjects(*sample, {"VB.UserControl"});
        QTreeWidgetItem* root = m_frame->ProjectTree()->Tree()->topLevelItem(0);
        QVERIFY(root);
        QCOMPARE(root->text(0), QString::fromStdString(sample->projectName));
        QCOMPARE(Children(root), (QStringList{"窗体", "用户控件", "模块"}));  // its three modules after the forms
        // The tree's forms are sorted before comparing, as the source list is sorted; the user
        // controls are compared in the order the tree lists them.
        QStringList treeForms = Children(root->child(0));
        treeForms.sort();
        QCOMPARE(treeForms, forms);
        QCOMPARE(Children(root->child(1)), userControls);

        // The enabled checks below run after an idle pass.
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_FILE_CLOSE)->isEnabled());
        QVERIFY(m_frame->Action(ID_VIEW_PICTURES)->isEnabled());
        QVERIFY(m_frame->Action(ID_SETTINGS)->isEnabled());
        // Save stays disabled because nothing has been edited yet.
        QVERIFY(!m_frame->Action(ID_FILE_SAVE)->isEnabled());
        // The fresh settings file means the list holds only this path.
        QCOMPARE(WorkbenchSettings::RecentFiles(), QStringList{m_fileToOpen});

        // Selecting a form lists the form itself first.
        m_frame->ProjectTree()->Tree()->setCurrentItem(root->child(0)->child(0));
        QComboBox* combo = m_frame->PropertyBar()->ObjectCombo();
        QVERIFY(combo->count() > 1);
        // The first entry starts with the form's tree text followed by three spaces.
        QVERIFY(combo->itemText(0).startsWith(root->child(0)->child(0)->text(0) + "   "));
    }

    void viewsOpenOnceAndCloseWithTheProgram() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->OnIdle();
        m_frame->Action(ID_VIEW_PICTURES)->trigger();
        // Triggered twice to show that a second request does not open a second picture window.
        m_frame->Action(ID_VIEW_PICTURES)->trigger();
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        QStringList titles;
        for (QMdiSubWindow* window : m_frame->MdiArea()->subWindowList()) titles << window->windowTitle();
        QCOMPARE(titles, (QStringList{"图片", "字符串"}));
        // The frame's title ends with the title of the active window, the string view opened last.
        QVERIFY(m_frame->windowTitle().endsWith(QStringLiteral(" - 字符串")));

        // An object's code opens once; double-clicking it again brings the same window back.
        QTreeWidgetItem* form = m_frame->ProjectTree()->Tree()->topLevelItem(0)->child(0)->child(0);
        // The form must have a code object for the double-click to open a code window.
        QVERIFY(CProjectTreeBar::ObjectIndexOf(form) != kNoCodeObject);
        for (int i = 0; i < 2; ++i) emit m_frame->ProjectTree()->Tree()->itemDoubleClicked(form, 0);
        // Pictures, strings and one code window: the second double-click added none.
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 3);
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("代码 - ") + form->text(0));

        m_frame->ProjectTree()->Tree()->setCurrentItem(form);
        QVERIFY(m_frame->PropertyBar()->ObjectCombo()->count() > 0);

        // No edits were made, so closing asks nothing and succeeds.
        QCOMPARE(m_frame->CloseProgram(), 1);
        QCOMPARE(m_app->Program(), nullptr);
        QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
        QCOMPARE(m_frame->ProjectTree()->Tree()->topLevelItemCount(), 0);
        QCOMPARE(m_frame->PropertyBar()->ObjectCombo()->count(), 0);
    }

    void clipboardKeysGoToTheFocusedEditBox() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        // A view whose window is an edit box, installed the way the views come in.
        QPointer<QLineEdit> edit;
        // The picture template's views are replaced by a line edit; the QPointer turns null if the
        // edit is deleted, so the check after the trigger shows the factory ran and the edit is
        // still alive.
        m_app->m_pPictureTemplate->SetViewFactory([&edit](CVBEditorDoc&) { return edit = new QLineEdit("Caption1"); });
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->OnIdle();
        m_frame->Action(ID_VIEW_PICTURES)->trigger();
        QVERIFY(edit);
        m_frame->activateWindow();
        edit->setFocus();
        // Focus arrives only after the frame has been activated, so the test waits for it.
        QVERIFY(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        // Selects the first seven characters, "Caption" of "Caption1".
        edit->setSelection(0, 7);
        m_app->OnIdle();

        // The keys belong to actions of their own; the menu's and toolbar's commands go to
        // the active view, and this one takes none of them.
        QCOMPARE(m_frame->EditAccelerator(ID_EDIT_COPY)->shortcut(), QKeySequence("Ctrl+C"));
        for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO}) {
            QVERIFY(m_frame->Action(id)->shortcuts().isEmpty());
            QVERIFY(!m_frame->Action(id)->isEnabled());
        }
        // The accelerators act on the focused edit box: copy takes the selection, cut leaves "1",
        // paste at the cursor restores "Caption1" and undo takes the paste back, leaving "1".
        m_frame->EditAccelerator(ID_EDIT_COPY)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Caption"));
        m_frame->EditAccelerator(ID_EDIT_CUT)->trigger();
        QCOMPARE(edit->text(), QStringLiteral("1"));
        m_frame->EditAccelerator(ID_EDIT_PASTE)->trigger();
        QCOMPARE(edit->text(), QStringLiteral("Caption1"));
        m_frame->EditAccelerator(ID_EDIT_UNDO)->trigger();
        QCOMPARE(edit->text(), QStringLiteral("1"));
        // A read-only edit refuses the paste, so the text stays "1".
        edit->setReadOnly(true);
        m_frame->EditAccelerator(ID_EDIT_PASTE)->trigger();
        QCOMPARE(edit->text(), QStringLiteral("1"));
    }

    // Each kind of view window shows its own icon on its tab.
    void viewTabsCarryTheirKindsIcon() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->OnIdle();
        m_frame->Action(ID_VIEW_PICTURES)->trigger();
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        // The code view opens for the object of the first procedure list.
        QVERIFY(m_frame->OpenCodeView(m_app->Program()->m_codeLists.at(0).objectIndex));
        const QList<QMdiSubWindow*> windows = m_frame->MdiArea()->subWindowList();
        QCOMPARE(windows.size(), 3);
        // The windows are listed in the order they were opened: pictures, strings, code.
        const IconId kinds[] = {IconId::PictureView, IconId::StringView, IconId::CodeView};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(windows[i]->windowIcon().pixmap(16, 16).toImage(), Icon(kinds[i]).pixmap(16, 16).toImage());
        // These two checks make sure the icons differ, so the comparison above can tell the kinds
        // apart.
        QVERIFY(Icon(IconId::PictureView).pixmap(16, 16).toImage() != Icon(IconId::CodeView).pixmap(16, 16).toImage());
        QVERIFY(Icon(IconId::CodeView).pixmap(16, 16).toImage() != Icon(IconId::StringView).pixmap(16, 16).toImage());
    }

    void refusedFileKeepsTheOpenProgram() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        const test::CorpusSample* nonVb = FindSample("neg-nonvb-cruehead");
        if (!sample || !nonVb) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        QCOMPARE(m_app->OpenProgram(path), 1);
        CVBProgram* program = m_app->Program();
        m_app->OnIdle();
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
        // Marked modified so the next open asks about saving first.
        m_app->m_bProgramModified = 1;

        // The user declines to save, the new file is refused: the program, its windows and
        // its unsaved edits stay, and the message names the file that was refused.
        const QString refused = Copy(*nonVb);
        m_answers = {QMessageBox::No};
        // The queued No answers the save question; OpenProgram then returns 0 for the refused
        // file.
        QCOMPARE(m_app->OpenProgram(refused), 0);
        // The save question, then the refusal.
        QCOMPARE(m_messages.size(), size_t{2});
        // The refusal starts with the file's path and a blank line.
        QCOMPARE(m_messages[1].text, refused + QStringLiteral("\n\n不是一个VB程序!"));
        QCOMPARE(m_messages[1].icon, QMessageBox::Critical);
        QCOMPARE(m_app->Program(), program);
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(m_frame->ProjectTree()->Tree()->topLevelItemCount(), 1);
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
        // Only the program that opened is in the recent list; the refused file is not added.
        QCOMPARE(WorkbenchSettings::RecentFiles(), QStringList{path});

        // A file that is gone says so under its name, and the program stays too.
        m_messages.clear();
        // With no edits no save question comes first, so the only message is about the missing
        // file.
        m_app->m_bProgramModified = 0;
        // gone.exe was never created in the temporary folder.
        QCOMPARE(m_app->OpenProgram(m_dir.filePath("gone.exe")), 0);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(m_dir.filePath("gone.exe") + "\n\n"));
        QCOMPARE(m_app->Program(), program);

        // Opening the open file again works although the open program holds its lock.
        QCOMPARE(m_app->OpenProgram(path), 1);
        QVERIFY(m_app->Program());
        // The reopened program starts with no view windows; the string window went with the old
        // one.
        QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    }

    // A file that needs more memory than the process may have is refused with 61449 under
    // its name, and the open program stays.
    void outOfMemoryKeepsTheOpenProgram() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        CVBProgram* program = m_app->Program();
        const QString big = m_dir.filePath("big-image.exe");
        const test::Bytes bytes = test::hostile::ImportThunksOverMappedBlock();  // a 240 MiB image
        std::ofstream(big.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));

        // Room for the file and its working copy, not for the image.
        std::ifstream statm("/proc/self/statm");
        unsigned long long pages = 0;
        QVERIFY(statm >> pages);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_AS, &old), 0);
        rlimit low = old;
        // The limit is the current size plus 96 MiB (96 << 20 bytes): with 50000 pages of 4096
        // bytes, about 195 MiB, it comes to about 291 MiB, leaving 96 MiB free, less than the
        // image needs.
        low.rlim_cur = pages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE)) + (96ull << 20);
        // A limit already lower than that is kept, so the soft limit is never raised.
        if (old.rlim_cur != RLIM_INFINITY) low.rlim_cur = std::min<rlim_t>(low.rlim_cur, old.rlim_cur);
        QCOMPARE(setrlimit(RLIMIT_AS, &low), 0);
        // The old limit is restored right after the open and before any comparison, since a failed
        // comparison returns from the test and would leave the process limited.
        const int opened = m_app->OpenProgram(big);
        QCOMPARE(setrlimit(RLIMIT_AS, &old), 0);

        QCOMPARE(opened, 0);
        QCOMPARE(m_messages.size(), size_t{1});
        // The message is the file's path, a blank line, then the out-of-memory text.
        QCOMPARE(m_messages[0].text, big + QStringLiteral("\n\n") + QString::fromUtf8(MessageText(IDS_OUT_OF_MEMORY)));
        QCOMPARE(m_app->Program(), program);
        QCOMPARE(m_frame->ProjectTree()->Tree()->topLevelItemCount(), 1);
    }

    void exportsWriteIntoTheChosenFolder() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->OnIdle();

        // An empty folder from the hook counts as Cancel: nothing is written and nothing is
        // reported.
        m_folderToChoose.clear();
        m_frame->Action(ID_EXPORT_PROJECT)->trigger();
        QVERIFY(m_messages.empty());

        QTemporaryDir project;
        m_folderToChoose = project.path();
        m_frame->Action(ID_EXPORT_PROJECT)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("共导出")));
        QCOMPARE(m_messages[0].icon, QMessageBox::NoIcon);
        QDir written(project.path());
        // The project file is named after the sample's project.
        QVERIFY(written.exists(QString::fromStdString(sample->projectName) + ".vbp"));
        // One .frm per form or MDI form and one .ctl per user control found in the sample's
        // sources.
        QCOMPARE(written.entryList({"*.frm"}).size(), SourceObjects(*sample, {"VB.Form", "VB.MDIForm"}).size());
        QCOMPARE(written.entryList({"*.ctl"}).size(), SourceObjects(*sample, {"VB.UserControl"}).size());
        // The status pane is empty right after the export and shows the ready text again after the
        // next idle pass.
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QString());
        m_app->OnIdle();
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("就绪"));

        QVERIFY(m_messages[0].text.endsWith(QStringLiteral("\n\n导出到 ") + project.path()));

        // With code, the same files, each form file ending with its decompiled procedures.
        QTemporaryDir withCode;
        m_folderToChoose = withCode.path();
        m_messages.clear();
        m_frame->Action(ID_EXPORT_PROJECT_WITH_CODE)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("共导出")));
        // Both exports write the same form and control file names.
        QCOMPARE(QDir(withCode.path()).entryList({"*.frm", "*.ctl"}), written.entryList({"*.frm", "*.ctl"}));
        const auto text = [](const QString& file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        // frmHexEdit is one of this sample's forms; the coded file must begin with the whole plain
        // file, so the procedures come after it.
        const QString plain = text(written.filePath("frmHexEdit.frm"));
        const QString coded = text(QDir(withCode.path()).filePath("frmHexEdit.frm"));
        QVERIFY(!plain.isEmpty() && !plain.contains(QStringLiteral("Private Sub ")));
        QVERIFY(coded.startsWith(plain));
        QVERIFY(coded.contains(QStringLiteral("Private Sub picDisp_MouseDown(Button As Integer, Shift As Integer, X As Single, Y As Single)")));

        QTemporaryDir pictures;
        m_folderToChoose = pictures.path();
        m_frame->Action(ID_EXPORT_PICTURES)->trigger();
        // The with-code export's report is still in the list, so this report is the second
        // message.
        QCOMPARE(m_messages.size(), size_t{2});
        const int files = static_cast<int>(QDir(pictures.path()).entryList(QDir::Files).size());
        // The reported count must equal the number of files in the folder, passed in as the %1
        // argument.
        QCOMPARE(m_messages[1].text, QStringLiteral("共导出%1张图片\n\n导出到 %2").arg(files).arg(pictures.path()));
        QVERIFY(files > 0);

        // A folder holding an earlier export: No leaves it as it is (a form file removed
        // stays missing), Yes writes it again. A folder holding other files only is
        // written without a question.
        for (const QString& folder : {project.path(), pictures.path()}) {
            // The project folder gets one .frm removed first; the picture folder is left as
            // written.
            const int id = folder == project.path() ? ID_EXPORT_PROJECT : ID_EXPORT_PICTURES;
            const QString removed = folder == project.path()
                                        ? QDir(folder).entryInfoList({"*.frm"}).front().filePath()
                                        : QString();
            if (!removed.isEmpty()) QVERIFY(QFile::remove(removed));
            m_folderToChoose = folder;
            m_messages.clear();
            m_answers = {QMessageBox::No};
            m_frame->Action(id)->trigger();
            // No still shows the question, as a Question message starting with the folder, and
            // writes nothing, so the removed form stays gone.
            QCOMPARE(m_messages.size(), size_t{1});
            QCOMPARE(m_messages[0].icon, QMessageBox::Question);
            QVERIFY(m_messages[0].text.startsWith(folder));
            if (!removed.isEmpty()) QVERIFY(!QFileInfo::exists(removed));
            m_answers = {QMessageBox::Yes};
            m_frame->Action(id)->trigger();
            // The No question, the Yes question and the Yes export's report.
            QCOMPARE(m_messages.size(), size_t{3});
            QVERIFY(m_messages[2].text.startsWith(QStringLiteral("共导出")));
            if (!removed.isEmpty()) QVERIFY(QFileInfo::exists(removed));
        }
        QTemporaryDir other;
        // An empty notes.txt makes the folder non-empty without it holding an earlier export.
        QFile note(other.filePath("notes.txt"));
        QVERIFY(note.open(QIODevice::WriteOnly));
        note.close();
        m_folderToChoose = other.path();
        m_messages.clear();
        m_frame->Action(ID_EXPORT_PICTURES)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.startsWith(QStringLiteral("共导出")));

        // With properties off, both exports are disabled after the next idle pass.
        m_app->m_bParseProperties = 0;
        m_app->OnIdle();
        QVERIFY(!m_frame->Action(ID_EXPORT_PROJECT)->isEnabled());
        QVERIFY(!m_frame->Action(ID_EXPORT_PICTURES)->isEnabled());
    }

    void partlyOpenedProgramExportsSayTheyArePartial() {
        const QString path = m_dir.filePath("partial.exe");
        // A program built so that only some of its forms decode; it still opens.
        const std::vector<uint8_t> bytes = test::PartlyDecodableProgram();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        QCOMPARE(m_app->OpenProgram(path), 1);
        QCOMPARE(m_messages.size(), size_t{1});  // 61458, while the forms were decoded
        m_app->OnIdle();
        QTemporaryDir folder;
        m_folderToChoose = folder.path();
        // The export of the partly opened program gives the second message.
        m_frame->Action(ID_EXPORT_PROJECT)->trigger();
        QCOMPARE(m_messages.size(), size_t{2});
        QVERIFY2(m_messages[1].text.contains(QStringLiteral("导出不完整")), qPrintable(m_messages[1].text));
        QVERIFY(m_messages[1].text.contains(QStringLiteral("从第 2 个窗体起的 1 个窗体未能解码")));

        // A complete program's summary says nothing of the kind.
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        // This skip comes only after the partial checks have run.
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->OnIdle();
        QTemporaryDir complete;
        m_folderToChoose = complete.path();
        m_frame->Action(ID_EXPORT_PROJECT)->trigger();
        // The last message is the complete program's export report.
        QVERIFY(!m_messages.back().text.contains(QStringLiteral("导出不完整")));
    }

    void windowAndBarsKeepUsableSizes() {
        // Sizes apply through the event loop, hence the retrying comparisons.
        m_frame->resize(900, 700);
        QTRY_COMPARE(m_frame->height(), 700);
        QVERIFY(m_frame->minimumWidth() > 0 && m_frame->minimumHeight() > 0);
        // A 10 by 10 request is clamped to the frame's minimum size.
        m_frame->resize(10, 10);
        QTRY_VERIFY(m_frame->width() >= m_frame->minimumWidth());
        QCOMPARE(m_frame->size(), m_frame->minimumSize());
        m_frame->resize(900, 700);
        QTRY_COMPARE(m_frame->height(), 700);

        CProjectTreeBar* tree = m_frame->ProjectTree();
        CPropertyBar* properties = m_frame->PropertyBar();
        m_frame->resizeDocks({tree, properties}, {250, 300}, Qt::Vertical);
        // Allows 40 pixels either way, since the dock's final height need not match the request
        // exactly.
        QTRY_VERIFY(qAbs(properties->height() - 300) < 40);
        // The property bar's height before the project bar is hidden, to compare after it returns.
        const int gridHeight = properties->height();

        // Hidden and shown again, the project bar comes back without squeezing the grid.
        m_frame->Action(ID_VIEW_PROJECT_BAR)->trigger();
        // Hiding also goes through the event loop, so visibility is polled.
        QTRY_VERIFY(!tree->isVisible());
        m_frame->Action(ID_VIEW_PROJECT_BAR)->trigger();
        QTRY_VERIFY(tree->isVisible());
        QTRY_COMPARE(properties->height(), gridHeight);

        // Squeezed as far as it goes, the grid still shows rows below the object list.
        m_frame->resizeDocks({tree, properties}, {2000, 1}, Qt::Vertical);
        QTRY_VERIFY(properties->height() < gridHeight);
        // The minimums hold three text lines for the grid and two for the tree.
        QVERIFY(properties->Grid()->height() >= 3 * properties->Grid()->fontMetrics().height());
        QVERIFY(tree->Tree()->height() >= 2 * tree->Tree()->fontMetrics().height());
    }

    void savePromptAnswers() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        const test::CorpusSample* other = FindSample("pc-simpleftp");
        if (!sample || !other) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        QCOMPARE(m_app->OpenProgram(path), 1);
        CVBProgram* program = m_app->Program();
        m_app->m_bProgramModified = 1;

        // Cancel keeps the program, its tree and its edits.
        m_answers = {QMessageBox::Cancel};
        // Cancel on the save question stops the open: OpenProgram returns 0 and the question names
        // the open file.
        QCOMPARE(m_app->OpenProgram(Copy(*other)), 0);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(path));
        QCOMPARE(m_app->Program(), program);
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(m_frame->ProjectTree()->Tree()->topLevelItemCount(), 1);
        m_answers = {QMessageBox::Cancel};
        // The same Cancel refuses closing the main window.
        QVERIFY(!m_frame->close());
        QVERIFY(m_app->Program());

        // No discards them.
        m_answers = {QMessageBox::No};
        QCOMPARE(m_frame->CloseProgram(), 1);
        QCOMPARE(m_app->Program(), nullptr);
        QCOMPARE(m_app->m_bProgramModified, 0);

        // Yes writes the edits into the file before the program goes.
        QCOMPARE(m_app->OpenProgram(path), 1);
        CVBProgram& edited = *m_app->Program();
        const StringEntry* entry = nullptr;
        // Keeps the first entry ForEach visits: once set, entry is never replaced.
        edited.m_strings.ForEach([&](const StringEntry& e) { entry = entry ? entry : &e; });
        QVERIFY(entry);
        // The offset is taken before the replacement so the saved file can be checked at the same
        // place.
        const size_t offset = edited.FileOffsetOf(entry->chars);
        // ReplaceString is given the app's sink; the modified flag is then set by hand.
        QCOMPARE(ReplaceString(edited, entry->chars, std::string_view("Q"), m_app->Sink()), ReplaceResult::Written);
        m_app->m_bProgramModified = 1;
        m_app->OnIdle();
        // Save is enabled once edits exist.
        QVERIFY(m_frame->Action(ID_FILE_SAVE)->isEnabled());
        m_messages.clear();
        m_answers = {QMessageBox::Yes};
        // Yes saves and then closes; the only message is the question.
        QCOMPARE(m_frame->CloseProgram(), 1);
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_app->Program(), nullptr);
        QCOMPARE(m_app->m_bProgramModified, 0);
        const std::vector<uint8_t> saved = test::ReadFileBytes(path.toStdString());
        QVERIFY(saved.size() > offset + 2);
        // The saved file holds 'Q' at the string's offset and a zero byte right after it.
        QCOMPARE(saved[offset], uint8_t{'Q'});
        QCOMPARE(saved[offset + 1], uint8_t{0});

        // Nothing modified: no question.
        m_messages.clear();
        QCOMPARE(m_app->OpenProgram(path), 1);
        QCOMPARE(m_frame->CloseProgram(), 1);
        QVERIFY(m_messages.empty());
    }

    void aFileChangedOnDiskIsNoticedBeforeItIsOverwritten() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        QCOMPARE(m_app->OpenProgram(path), 1);
        // The copy is made owner-read-only, a mode the save must keep.
        QFile::setPermissions(path, QFile::ReadOwner);
        // One byte of the working copy is flipped and the program marked modified, without
        // touching the file.
        m_app->Program()->MutableFileCopy()[0x40] ^= 0xFF;
        m_app->SetModified();
        // Another program writes the file meanwhile.
        const std::vector<uint8_t> theirs = test::ReadFileBytes(path.toStdString());
        // Access time is left alone (UTIME_OMIT) and the modification time moved five seconds
        // ahead, so the file looks written after it was opened.
        const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 5, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), later, 0), 0);

        // Save asks; No writes nothing and keeps the edits marked.
        m_messages.clear();
        m_answers = {QMessageBox::No};
        // SaveProgram returns 0 when the user declines to write over the changed file.
        QCOMPARE(m_app->SaveProgram(), 0);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(QStringLiteral("已被其他程序修改")));
        QCOMPARE(m_app->m_bProgramModified, 1);
        QVERIFY(test::ReadFileBytes(path.toStdString()) == theirs);

        // The question on closing says so too; Yes saves over it, keeping the file's mode.
        m_messages.clear();
        m_answers = {QMessageBox::Yes};
        QCOMPARE(m_frame->CloseProgram(), 1);
        QCOMPARE(m_messages.size(), size_t{1});
        QVERIFY(m_messages[0].text.contains(QStringLiteral("已被其他程序修改")));
        const std::vector<uint8_t> saved = test::ReadFileBytes(path.toStdString());
        QCOMPARE(saved.size(), theirs.size());
        // Saved over the other program's bytes: equal size, and byte 0x40 differs from theirs by
        // the flipped bits.
        QCOMPARE(saved[0x40], static_cast<uint8_t>(theirs[0x40] ^ 0xFF));
        // Write permission is still absent after the save.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner), QFile::ReadOwner);
    }

    void titleNamesTheFileItsStateAndTheView() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        const QString name = QFileInfo(path).fileName();
        QCOMPARE(m_app->OpenProgram(path), 1);
        m_app->OnIdle();
        // While nothing is edited the title is the application name, a dash and the file name.
        QCOMPARE(m_frame->windowTitle(), "Quillmarsh - " + name);
        m_app->m_bProgramModified = 1;
        m_app->OnIdle();
        QCOMPARE(m_frame->windowTitle(), "Quillmarsh - " + name + " *");
        // m_bTitleStarShown follows the mark in the title.
        QCOMPARE(m_app->m_bTitleStarShown, 1);
        // The active view adds its title; the mark stays.
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        m_app->OnIdle();
        QCOMPARE(m_frame->windowTitle(), "Quillmarsh - " + name + " * - 字符串");
        m_app->m_bProgramModified = 0;
        m_app->OnIdle();
        QCOMPARE(m_frame->windowTitle(), "Quillmarsh - " + name + " - 字符串");
        QCOMPARE(m_app->m_bTitleStarShown, 0);
        // Opened, the tree shows its objects and the root's summary, with the file's facts.
        QTreeWidgetItem* root = m_frame->ProjectTree()->Tree()->topLevelItem(0);
        // Opening expands the root and its forms branch.
        QVERIFY(root->isExpanded() && root->child(0)->isExpanded());
        CProjectSummaryView* summary = m_frame->PropertyBar()->Summary();
        QVERIFY(summary->isVisibleTo(m_frame->PropertyBar()));
        // The size is the byte count as QLocale::c() writes it, followed by the unit text.
        QCOMPARE(summary->ValueOf("大小"), QString("%1 字节").arg(QLocale::c().toString(QFileInfo(path).size())));
        QCOMPARE(summary->ValueOf("SHA-256"), QString::fromStdString(sample->sha256));
        // The state field is empty for a program that opened whole.
        QCOMPARE(summary->ValueOf("状态"), QString());
        m_frame->CloseProgram();
        m_app->OnIdle();
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Quillmarsh"));
    }

    // A form whose data cannot be read ends the walk: the forms before it open, and the
    // title and the summary say the program is open only in part.
    void programOpenInPartSaysSo() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        {
            NullMessageSink quiet;
            // LoadOnly with a NullMessageSink, only to find where the third form's data pointer
            // lies in the file.
            std::unique_ptr<CVBProgram> program = LoadProgram(path.toStdString(), OpenOptions::LoadOnly(), quiet);
            QVERIFY(program && program->FormCount() > 2);
            const GuiTableEntry* entry = program->GetGuiTableEntry(2);
            // The address of the entry's lpFormData field in the image is mapped back to the file
            // for its 4 bytes, then turned into a file offset.
            const size_t field = program->FileOffsetOf(
                program->ImageToFile(reinterpret_cast<const uint8_t*>(entry) + offsetof(GuiTableEntry, lpFormData), 4));
            // SIZE_MAX means the field has no place in the file.
            QVERIFY(field != SIZE_MAX);
            // The loaded program is released before the file is opened for writing.
            program.reset();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(static_cast<qint64>(field)));
            // Four 0xFF bytes overwrite the pointer to the form data at index 2, so the walk stops
            // there.
            file.write(QByteArray(4, '\xFF'));
        }
        QCOMPARE(m_app->OpenProgram(path), 1);
        m_app->OnIdle();
        QVERIFY(m_frame->windowTitle().contains("(只打开了一部分)"));
        QCOMPARE(m_frame->PropertyBar()->Summary()->ValueOf("状态"),
                 QString("只打开了一部分: %1 个窗体中的 2 个可以解析").arg(m_app->Program()->FormCount()));
    }

    // With a program open the runner applies at once; the analysis settings wait for the
    // next program, so that the open one's windows keep what they were made with.
    void settingsChangedWhileAProgramIsOpen() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        const QString path = Copy(*sample);
        QCOMPARE(m_app->OpenProgram(path), 1);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_SETTINGS)->isEnabled());
        bool answered = false;
        // A zero-delay timer fires once the modal dialog's event loop runs, finds the dialog as
        // the active modal widget, edits it and clicks OK; answered stays false if no dialog was
        // found or the type-library field is narrower than 40 x characters.
        QTimer::singleShot(0, this, [&answered] {
            auto* dlg = qobject_cast<CSettingsDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            dlg->EventsBox()->setChecked(false);
            dlg->RunnerEdit()->setText(QStringLiteral("'/opt/my wine/wine' --x"));
            // A path of some length shows whole.
            answered = dlg->TypeLibPathEdit()->width() >= dlg->fontMetrics().horizontalAdvance(QString(40, 'x'));
            dlg->OkButton()->click();
        });
        m_frame->Action(ID_SETTINGS)->trigger();
        QVERIFY(answered);
        // The runner is stored at once, quotes and spaces included.
        QCOMPARE(WorkbenchSettings::TargetRunner(), QStringLiteral("'/opt/my wine/wine' --x"));
        // The open program keeps the events flag it was opened with and still has its procedure
        // lists.
        QCOMPARE(m_app->m_bParseEvents, 1);
        QVERIFY(m_app->Program()->m_codeLists.size() > 0);
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        // The next open takes the new setting: events off and no procedure lists.
        QCOMPARE(m_app->m_bParseEvents, 0);
        QVERIFY(m_app->Program()->m_codeLists.empty());
    }

    // Alt+Enter brings the property window and its focus, however often it is pressed;
    // the menu command still shows and hides it.
    void altEnterFocusesThePropertyWindow() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_frame->activateWindow();
        // Waits until the frame is the active window so the key click reaches the tree.
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        CPropertyBar* bar = m_frame->PropertyBar();
        m_frame->ProjectTree()->Tree()->setFocus();
        bar->hide();
        // The second press finds the bar already shown and must still move the focus into it.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(m_frame->ProjectTree()->Tree(), Qt::Key_Return, Qt::AltModifier);
            QVERIFY(bar->isVisible());
            QVERIFY(bar->isAncestorOf(QApplication::focusWidget()));
        }
        // The menu command hides the shown bar.
        m_frame->Action(ID_VIEW_PROPERTY_BAR)->trigger();
        QVERIFY(!bar->isVisible());
    }

    // "退出" in the about box exits, as the menu's exit does.
    void aboutsExitExits() {
        bool clicked = false;
        // Once the about box runs modally, the timer looks for its push button whose object name
        // is "1" and clicks it.
        QTimer::singleShot(0, this, [&clicked] {
            if (auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                if (auto* exit = about->findChild<QPushButton*>("1")) {
                    exit->click();
                    clicked = true;
                }
            }
        });
        m_frame->Action(ID_APP_ABOUT)->trigger();
        QVERIFY(clicked);
        QVERIFY(!m_frame->isVisible());
    }

    // The docked bars keep their share of the window's width, and a small window still
    // shows the grid's rows.
    void barsFollowTheWindowsSize() {
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_frame->resize(800, 600);
        QApplication::processEvents();
        // Tree width at 800 pixels; at 1600 it must be about twice that, within 4 pixels.
        const int narrow = m_frame->ProjectTree()->width();
        m_frame->resize(1600, 600);
        QApplication::processEvents();
        QVERIFY2(std::abs(m_frame->ProjectTree()->width() - 2 * narrow) <= 4,
                 qPrintable(QString("%1 -> %2").arg(narrow).arg(m_frame->ProjectTree()->width())));

        m_frame->resize(500, 360);
        QApplication::processEvents();
        // Selecting the first form fills the grid with rows.
        m_frame->ProjectTree()->Tree()->setCurrentItem(m_frame->ProjectTree()->Tree()->topLevelItem(0)->child(0)->child(0));
        QApplication::processEvents();
        CPropertyGridView* grid = m_frame->PropertyBar()->Grid()->View();
        QVERIFY(grid->isVisible());
        // The height of one row, taken from the first cell.
        const int row = grid->visualRect(grid->model()->index(0, 0)).height();
        // At 500 by 360 the viewport still holds three rows.
        QVERIFY2(grid->viewport()->height() >= 3 * row, qPrintable(QString::number(grid->viewport()->height())));
    }

    void settingsDialogAppliesOnlyOnOk() {
        {
            // Cancel leaves the app's flags as they were, though both boxes were unticked.
            CSettingsDlg dlg(*m_app);
            dlg.EventsBox()->setChecked(false);
            dlg.StringsBox()->setChecked(false);
            dlg.CancelButton()->click();
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        QVERIFY(m_app->m_bParseEvents && m_app->m_bParseStrings);
        {
            CSettingsDlg dlg(*m_app);
            QVERIFY(dlg.EventsBox()->isChecked());
            dlg.EventsBox()->setChecked(false);
            dlg.EventsBox()->setFocus();
            // Return with focus on the Events box accepts the dialog and its m_bEvents holds 0,
            // yet the app's m_bParseEvents still reads 1 after the dialog goes.
            QTest::keyClick(&dlg, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(dlg.m_bEvents, 0);
        }
        QCOMPARE(m_app->m_bParseEvents, 1);
        {
            CSettingsDlg dlg(*m_app);
            dlg.PropertiesBox()->setChecked(false);
            dlg.OkButton()->setFocus();
            // Return with focus on OK applies the unticked Properties box to the app.
            QTest::keyClick(&dlg, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        QCOMPARE(m_app->m_bParseProperties, 0);
        // Properties is turned back on by hand for the checks that follow.
        m_app->m_bParseProperties = 1;
        {
            CSettingsDlg dlg(*m_app);
            dlg.EventsBox()->setChecked(false);
            dlg.StringsBox()->setChecked(false);
            // Clicking OK applies both unticked boxes and leaves Properties as it was.
            dlg.OkButton()->click();
        }
        QCOMPARE(m_app->m_bParseEvents, 0);
        QCOMPARE(m_app->m_bParseProperties, 1);
        QCOMPARE(m_app->m_bParseStrings, 0);

        // The type-library search path the project export uses is set here too.
        {
            CSettingsDlg dlg(*m_app);
            QCOMPARE(dlg.TypeLibPathEdit()->text(), QString());
            // Spaces at both ends; Cancel leaves the stored path empty.
            dlg.TypeLibPathEdit()->setText(QStringLiteral(" /opt/tlb:/srv/tlb "));
            dlg.CancelButton()->click();
        }
        QCOMPARE(WorkbenchSettings::Value("TypeLib/SearchPath").toString(), QString());
        {
            CSettingsDlg dlg(*m_app);
            dlg.TypeLibPathEdit()->setText(QStringLiteral(" /opt/tlb:/srv/tlb "));
            dlg.OkButton()->click();
        }
        // OK stores the path with its outer spaces trimmed, and a new dialog reads it back.
        QCOMPARE(WorkbenchSettings::Value("TypeLib/SearchPath").toString(), QStringLiteral("/opt/tlb:/srv/tlb"));
        QCOMPARE(CSettingsDlg(*m_app).TypeLibPathEdit()->text(), QStringLiteral("/opt/tlb:/srv/tlb"));
        // Enter in a text field applies what was typed there.
        for (const auto& [edit, key, typed] : {std::tuple{&CSettingsDlg::TypeLibPathEdit, "TypeLib/SearchPath", "/x/tlb"},
                                              std::tuple{&CSettingsDlg::RunnerEdit, "", "wine64"}}) {
            CSettingsDlg dlg(*m_app);
            // Calls the member-function pointer on this dialog to get the field.
            QLineEdit* field = (dlg.*edit)();
            field->setFocus();
            field->setText(QString::fromUtf8(typed));
            QTest::keyClick(field, Qt::Key_Return);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QCOMPARE(*key ? WorkbenchSettings::Value(key).toString() : WorkbenchSettings::TargetRunner(),
                     QString::fromUtf8(typed));
        }

        // The next program's objects then carry no procedure lists, and the events mode is off.
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        if (!sample) QSKIP("corpus not found");
        // The settings now have events and strings off and properties on.
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        QVERIFY(m_app->Program()->m_codeLists.empty());
        QCOMPARE(m_app->Program()->m_strings.size(), size_t{0});
        m_app->OnIdle();
        QTreeWidgetItem* form = m_frame->ProjectTree()->Tree()->topLevelItem(0)->child(0)->child(0);
        // With events off the form has no code object, so double-clicking it opens no window.
        QCOMPARE(CProjectTreeBar::ObjectIndexOf(form), kNoCodeObject);
        QVERIFY(!m_frame->PropertyBar()->ToolbarAction(ID_PROPERTY_MODE_EVENTS)->isEnabled());
        emit m_frame->ProjectTree()->Tree()->itemDoubleClicked(form, 0);
        QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    }

    void recentFiles() {
        // Adding 1 to 5 and then 3 again leaves four paths, newest first, with the repeated 3
        // moved to the front and 1 gone.
        for (int i = 1; i <= 5; ++i) WorkbenchSettings::AddRecentFile(QString("/nowhere/%1.exe").arg(i));
        WorkbenchSettings::AddRecentFile("/nowhere/3.exe");
        QCOMPARE(WorkbenchSettings::RecentFiles(),
                 (QStringList{"/nowhere/3.exe", "/nowhere/5.exe", "/nowhere/4.exe", "/nowhere/2.exe"}));
        // The menu's actions are rebuilt from the stored list.
        m_frame->UpdateRecentFiles();
        QCOMPARE(m_frame->RecentFileActions().size(), 4);

        // An entry that fails to open leaves the list, after its message.
        m_frame->RecentFileActions().at(1)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_messages[0].caption, QStringLiteral("错误"));
        QCOMPARE(WorkbenchSettings::RecentFiles(),
                 (QStringList{"/nowhere/3.exe", "/nowhere/4.exe", "/nowhere/2.exe"}));
        QCOMPARE(m_frame->RecentFileActions().size(), 3);
        // 4.exe has moved up into the second place.
        QVERIFY(m_frame->RecentFileActions().at(1)->text().endsWith("4.exe"));

        // So does one chosen while unsaved edits exist, when the prompt is cancelled.
        const test::CorpusSample* sample = FindSample("pc-floppyforensics");
        const test::CorpusSample* other = FindSample("pc-simpleftp");
        if (!sample || !other) QSKIP("corpus not found");
        const QString second = Copy(*other);
        // The other sample's copy is added to the list but never opened.
        WorkbenchSettings::AddRecentFile(second);
        QCOMPARE(m_app->OpenProgram(Copy(*sample)), 1);
        m_app->m_bProgramModified = 1;
        m_answers = {QMessageBox::Cancel};
        // Chosen from the recent list while the open program is marked modified, so the save
        // question comes first.
        m_app->OnOpenRecentFile(second);
        QVERIFY(!WorkbenchSettings::RecentFiles().contains(second));
        QVERIFY(m_app->Program());
    }

private:
    // The workbench opens programs writable: it works on a copy, never on the sample.
    QString Copy(const test::CorpusSample& sample) {
        const QString name = QString::fromStdString(sample.file.filename().string());
        // The counter prefix keeps copies apart: a sample file x.exe copied third becomes 3-x.exe.
        const QString target = m_dir.filePath(QString("%1-%2").arg(++m_copies).arg(name));
        // A failed copy gives an empty path.
        if (!QFile::copy(QString::fromStdString(sample.file.string()), target)) return {};
        // Owner read and write only.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return target;
    }

    // Temporary folder for settings files, copies and written files, removed with the test object.
    QTemporaryDir m_dir;
    // Numbers the settings files, one per test.
    int m_run = 0;
    // Numbers the copies across the whole run.
    int m_copies = 0;
    // The app under test, recreated in init and destroyed in cleanup.
    std::unique_ptr<CVBEditorApp> m_app;
    // The app's main frame, borrowed from the app, not owned.
    CMainFrame* m_frame = nullptr;
    // Every message the hook saw, in order.
    std::vector<MessageRequest> m_messages;
    // Buttons handed to the message hook to answer with.
    std::deque<QMessageBox::StandardButton> m_answers;
    // The path the open-file hook returns.
    QString m_fileToOpen;
    // The folder the folder hook returns; empty means Cancel.
    QString m_folderToChoose;
    // The last filter the open dialog was given.
    QString m_lastFilter;
};

QTEST_MAIN(WorkbenchTest)
#include "WorkbenchTest.moc"
