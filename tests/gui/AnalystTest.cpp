// The analyst's commands of the workbench on a synthetic form program: names and
// comments kept in the notes file beside the program, a reference followed by a double
// click, Back and Forward, callers, the find box's keys, the search of the whole program
// and the symbols written for another tool.
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "analysis/ProjectNotes.h"
#include "model/VBProgram.h"
#include "workbench/CodeView.h"
#include "workbench/CommandIds.h"
#include "workbench/FindComboButton.h"
#include "workbench/GlobalSearch.h"
#include "workbench/MainFrame.h"
#include "workbench/StringView.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

using test::kButtonGuid;
using test::kFormType;

// Form1's Command1_Click loads a string and calls a procedure; Command1_GotFocus and
// Command2_Click exit at once.
test::Bytes FormProgram(uint32_t& formIndex) {
    test::SyntheticVb vb;
    formIndex = vb.AddObject("Form1", kFormType);
    const uint32_t button = vb.AddControl(formIndex, {"Command1", kButtonGuid, 0xFFFF, 18});
    const uint32_t other = vb.AddControl(formIndex, {"Command2", kButtonGuid, 0xFFFF, 17});
    const uint32_t callee = vb.AddPCodeProc(formIndex, {0x14});
    const uint32_t text = vb.AddBstr(u"Hello analyst");
    vb.SetConstants(formIndex, {vb.AddProcRefStub(callee), text});
    // LitStr pool 1, then call through pool 0, then exit.
    const uint32_t click = vb.AddPCodeProc(formIndex, {0x1B, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x14});
    const uint32_t quiet = vb.AddPCodeProc(formIndex, {0x14});
    vb.SetHandler(formIndex, button, 0, vb.AddPCodeStub(click));
    vb.SetHandler(formIndex, button, 3, vb.AddPCodeStub(quiet));
    vb.SetHandler(formIndex, other, 0, vb.AddPCodeStub(quiet));
    return vb.Build();
}

int LineHolding(const CEditCtrl* edit, const QString& text) {
    for (int line = 0; line < edit->lines(); ++line)
        if (edit->text(line).contains(text)) return line;
    return -1;
}

// The first line of an instruction (":%08X ...").
int FirstInstruction(const CEditCtrl* edit) {
    for (int line = 0; line < edit->lines(); ++line)
        if (edit->text(line).startsWith(QLatin1Char(':'))) return line;
    return -1;
}

int CalledProcedure(const CEventView* view) {
    const auto& procedures = view->Procedures();
    for (size_t i = 0; i < procedures.size(); ++i)
        if (procedures[i].index == -1) return static_cast<int>(i);
    return -1;
}

}  // namespace

class AnalystTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        WorkbenchSettings::UseFile(m_dir.filePath("settings.ini"));
        SetUiHooks({[this](const MessageRequest& request) {
                        m_messages << request.text;
                        return QMessageBox::Ok;
                    },
                    {},
                    {},
                    {}});
    }

    void init() {
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
        m_frame->resize(900, 600);
    }

    void cleanup() {
        SetTextInputHook({});
        SetSaveFileHook({});
        m_app->m_bProgramModified = 0;
        m_app.reset();
    }

    // A called procedure renamed and a line commented from the code view: the view, its
    // lists and the notes file beside the program say so, and so does the program opened
    // again; a name that cannot name a procedure is refused.
    void renameAndCommentAreKeptBesideTheProgram() {
        CEventFrame* frame = ShowCodeView();
        QVERIFY(frame);
        CEventView* view = frame->View();
        CEditCtrl* edit = view->Edit();
        const int called = CalledProcedure(view);
        QVERIFY(called >= 0);
        const ProcHeader header = view->Procedures()[static_cast<size_t>(called)];
        const QString own = header.headerName;
        QVERIFY(own.startsWith("sub_"));
        const int headerLine = LineHolding(edit, "[" + own + "]");
        QVERIFY(headerLine >= 0);

        QString asked;
        SetTextInputHook([&](const QString& label, const QString&) {
            asked = label;
            return std::optional<QString>("LoadTable");
        });
        QVERIFY(frame->RenameProcedureAt(headerLine + 1));
        QVERIFY(asked.contains(own));
        QVERIFY(!edit->text().contains(own));
        QVERIFY(LineHolding(edit, "[LoadTable]") >= 0);
        QVERIFY(edit->text().count("LoadTable") >= 2);  // the header and the call's reference
        QVERIFY(frame->SelectProcedure(own));           // still found by the program's own name
        QCOMPARE(frame->ProcCombo()->currentText(), QStringLiteral("LoadTable"));

        const int instruction = FirstInstruction(edit);
        QVERIFY(instruction >= 0);
        const uint32_t address = edit->text(instruction).mid(1, 8).toUInt(nullptr, 16);
        SetTextInputHook([](const QString&, const QString&) { return std::optional<QString>("checks\tthe key"); });
        QVERIFY(frame->CommentLine(instruction));
        QVERIFY(edit->text(instruction).trimmed().endsWith(";; checks the key"));

        // Refused: the notes stay as they were.
        SetTextInputHook([](const QString&, const QString&) { return std::optional<QString>("1 bad name"); });
        QVERIFY(!frame->RenameProcedureAt(headerLine + 1));
        QCOMPARE(m_messages.size(), 1);
        QVERIFY(m_messages[0].contains("1 bad name"));
        // Cancel changes nothing either.
        SetTextInputHook([](const QString&, const QString&) { return std::nullopt; });
        QVERIFY(!frame->CommentLine(instruction));

        ProjectNotes notes;
        std::string error;
        QVERIFY(LoadProjectNotes(ProjectNotesPath(m_path.toStdString()), notes, error));
        QCOMPARE(notes.names.at(header.procVa), std::string("LoadTable"));
        QCOMPARE(notes.comments.at(address), std::string("checks the key"));

        // The program opened again reads its notes.
        QVERIFY(m_app->OpenProgram(m_path) == 1);
        CEventFrame* again = m_frame->OpenCodeView(m_form);
        QVERIFY(again && again != frame);
        QVERIFY(LineHolding(again->View()->Edit(), "[LoadTable]") >= 0);
        QVERIFY(again->View()->Edit()->text().contains(";; checks the key"));
        QVERIFY(m_messages.size() == 1);
    }

    // A double click on "Reference To" opens the procedure; Back and Forward (their keys)
    // walk over the jumps; the procedure's callers and the string's uses are offered.
    void referencesBackForwardAndCrossReferences() {
        CEventFrame* frame = ShowCodeView();
        QVERIFY(frame);
        CEventView* view = frame->View();
        CEditCtrl* edit = view->Edit();
        QVERIFY(frame->SelectProcedure("Command1.Click"));
        const int reference = LineHolding(edit, "Reference To");
        QVERIFY(reference >= 0);
        const int called = CalledProcedure(view);
        edit->GoToLine(reference);
        emit edit->SCN_DOUBLECLICK(0, reference, 0);
        const int calledHeader =
            LineHolding(edit, "[" + view->Procedures()[static_cast<size_t>(called)].headerName + "]");
        QCOMPARE(edit->CurrentLine(), calledHeader);
        QCOMPARE(view->ProcedureAtLine(edit->CurrentLine() + 1), called);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_NAVIGATE_BACK)->isEnabled());
        QVERIFY(m_frame->Action(ID_NAVIGATE_BACK)->shortcuts().contains(QKeySequence("Alt+Left")));
        QVERIFY(m_frame->Action(ID_NAVIGATE_FORWARD)->shortcuts().contains(QKeySequence("Alt+Right")));
        m_frame->Action(ID_NAVIGATE_BACK)->trigger();
        QCOMPARE(edit->CurrentLine(), reference);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_NAVIGATE_FORWARD)->isEnabled());
        m_frame->Action(ID_NAVIGATE_FORWARD)->trigger();
        QCOMPARE(edit->CurrentLine(), calledHeader);
        // A choice in the procedure list is a jump too.
        QVERIFY(frame->SelectProcedure("Command2.Click"));
        m_frame->GoBack();
        QCOMPARE(edit->CurrentLine(), calledHeader);
        // A line that names no procedure of the view is no jump.
        QVERIFY(!frame->FollowReference(LineHolding(edit, "[Command2.Click]")));

        // Who calls the procedure; the control's handlers; the string's uses.
        const std::vector<int> callers = frame->Callers(called);
        QCOMPARE(callers.size(), size_t{1});
        QCOMPARE(view->Procedures()[static_cast<size_t>(callers[0])].headerName, QStringLiteral("Command1.Click"));
        QVERIFY(LineHolding(edit, "Hello analyst") >= 0);
        std::vector<StringRef> uses;
        for (int line = 0; line < edit->lines() && uses.empty(); ++line)
            uses = frame->StringUsesAt(line, view->ProcedureAtLine(line));
        QCOMPARE(uses.size(), size_t{1});
        QCOMPARE(uses[0].procedure, std::string("Command1.Click"));
        QVERIFY(frame->GoToUse(uses[0]));
        QVERIFY(edit->text(edit->CurrentLine()).startsWith(QString::asprintf(":%08X", uses[0].address)));
    }

    // Ctrl+F gives the find box the keyboard, Enter in it finds.
    void findBoxKeys() {
        CEventFrame* frame = ShowCodeView();
        QVERIFY(frame);
        m_frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_frame));
        QVERIFY(m_frame->Action(ID_EDIT_FIND)->shortcuts().contains(QKeySequence("Ctrl+F")));
        m_app->OnIdle();
        m_frame->Action(ID_EDIT_FIND)->trigger();
        QTRY_VERIFY(frame->FindBox()->lineEdit()->hasFocus());
        QTest::keyClicks(frame->FindBox()->lineEdit(), "command2.click");
        QTest::keyClick(frame->FindBox()->lineEdit(), Qt::Key_Return);
        CEditCtrl* edit = frame->View()->Edit();
        QVERIFY(edit->text(edit->CurrentLine()).contains("Command2.Click"));
        QVERIFY(m_messages.isEmpty());

        m_frame->OpenOrActivateView(ViewKind::String);
        m_app->OnIdle();
        m_frame->Action(ID_EDIT_FIND)->trigger();
        auto* strings = qobject_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(strings);
        QTRY_VERIFY(strings->FindBox()->lineEdit()->hasFocus());
    }

    // Ctrl+Shift+F: the search fills its list in steps; each row opens its place.
    void globalSearchOpensWhatItFinds() {
        CEventFrame* frame = ShowCodeView();
        QVERIFY(frame);
        QVERIFY(m_frame->Action(ID_GLOBAL_SEARCH)->shortcuts().contains(QKeySequence("Ctrl+Shift+F")));
        m_app->OnIdle();
        m_frame->Action(ID_GLOBAL_SEARCH)->trigger();
        CGlobalSearchBar* bar = m_frame->GlobalSearch();
        QVERIFY(bar->isVisible());
        QTest::keyClicks(bar->SearchBox(), "hello ANALYST");
        QTest::keyClick(bar->SearchBox(), Qt::Key_Return);
        QVERIFY(bar->Searching());  // the rest comes between events
        QTRY_VERIFY(!bar->Searching());
        const std::vector<SearchHit>& hits = bar->Hits();
        QCOMPARE(bar->Results()->topLevelItemCount(), static_cast<int>(hits.size()));
        bar->SearchBox()->setFocus();
        QTest::keyClick(bar->SearchBox(), Qt::Key_Down);
        QTRY_VERIFY(bar->Results()->hasFocus());
        QCOMPARE(bar->Results()->currentItem(), bar->Results()->topLevelItem(0));
        auto row = [&](SearchHitKind kind) {
            for (size_t i = 0; i < hits.size(); ++i)
                if (hits[i].kind == kind) return static_cast<int>(i);
            return -1;
        };
        QVERIFY(row(SearchHitKind::String) >= 0);
        QVERIFY(row(SearchHitKind::Listing) >= 0);
        QVERIFY(row(SearchHitKind::Source) >= 0);

        CEditCtrl* edit = frame->View()->Edit();
        QVERIFY(frame->SelectProcedure("Command2.Click"));
        QVERIFY(bar->OpenHit(row(SearchHitKind::Listing)));
        QVERIFY(edit->text(edit->CurrentLine()).contains("Hello analyst"));
        QVERIFY(bar->OpenHit(row(SearchHitKind::Source)));
        QVERIFY(frame->View()->ShowsSource());
        QVERIFY(edit->text(edit->CurrentLine()).contains("\"Hello analyst\""));
        QVERIFY(bar->OpenHit(row(SearchHitKind::String)));
        auto* strings = qobject_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(strings);
        QCOMPARE(strings->View()->List()->selectionModel()->selectedRows().size(), 1);

        // Closing the program empties the list.
        m_app->DiscardProgram();
        QCOMPARE(bar->Results()->topLevelItemCount(), 0);
    }

    // A control found by its name opens in its form's code view (FEnumResources.frm of
    // the sample: File1 has Click and PathChange).
    void globalSearchOpensAControl() {
        const test::CorpusSample* sample = nullptr;
        for (const auto& s : test::CorpusSamples())
            if (s.name == "pc-enumresources") sample = &s;
        if (!sample) QSKIP("corpus not found");
        m_path = m_dir.filePath("enum.exe");
        QVERIFY(QFile::copy(QString::fromStdString(sample->file.string()), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(m_app->OpenProgram(m_path) == 1);
        CGlobalSearchBar* bar = m_frame->GlobalSearch();
        bar->Search("file1");
        QTRY_VERIFY(!bar->Searching());
        const std::vector<SearchHit>& hits = bar->Hits();
        const auto control = std::find_if(hits.begin(), hits.end(), [](const SearchHit& hit) {
            return hit.kind == SearchHitKind::Control && hit.where == "FEnumResources.File1";
        });
        QVERIFY(control != hits.end());
        QVERIFY(bar->OpenHit(static_cast<int>(control - hits.begin())));
        auto* frame = qobject_cast<CEventFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(frame);
        QCOMPARE(frame->ObjectCombo()->currentText(), QStringLiteral("File1"));
        QCOMPARE(frame->ProcCombo()->currentText(), QStringLiteral("Click"));
    }

    // The export menu writes the symbols in the format the file's type names.
    void symbolsFromTheExportMenu() {
        QVERIFY(ShowCodeView());
        const QString target = m_dir.filePath("symbols.idc");
        SetSaveFileHook(
            [&](const QString& filter, const QString&) { return filter.contains("*.idc") ? target : QString(); });
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_EXPORT_SYMBOLS)->isEnabled());
        m_frame->Action(ID_EXPORT_SYMBOLS)->trigger();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray idc = file.readAll();
        QVERIFY(idc.startsWith("#include <idc.idc>"));
        QVERIFY(idc.contains(", \"Form1.Command1_Click\", SN_NOWARN | SN_NOCHECK);"));
        QVERIFY(idc.contains(", \"str_Hello_analyst\", SN_NOWARN | SN_NOCHECK);"));
        QVERIFY(m_messages.isEmpty());
    }

private:
    CEventFrame* ShowCodeView() {
        m_path = m_dir.filePath(QString("analyst-%1.exe").arg(++m_files));
        const test::Bytes bytes = FormProgram(m_form);
        QFile file(m_path);
        if (!file.open(QIODevice::WriteOnly)) return nullptr;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        file.close();
        if (m_app->OpenProgram(m_path) != 1) return nullptr;
        m_frame->show();
        CEventFrame* frame = m_frame->OpenCodeView(m_form);
        return frame && QTest::qWaitForWindowExposed(m_frame) ? frame : nullptr;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_path;
    uint32_t m_form = 0;
    QStringList m_messages;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
};

QTEST_MAIN(AnalystTest)
#include "AnalystTest.moc"
