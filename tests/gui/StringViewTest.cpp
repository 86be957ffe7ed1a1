// The string window as the user drives it, on a synthetic program whose strings are
// known: loading, the click rules of the columns, editing (cancelled, too long, written,
// emptied, unchanged), searching in both directions with their case rules, sorting, the
// uses column and closing with the program. Message boxes are answered through the hook.
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "Corpus.h"
#include "SyntheticVb.h"
#include "strings/StringScan.h"
#include "workbench/CommandIds.h"
#include "workbench/FindComboButton.h"
#include "workbench/Icons.h"
#include "workbench/MainFrame.h"
#include "workbench/MessageBar.h"
#include "workbench/StringView.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

// The texts of the synthetic program, in no particular order.
const QStringList kTexts{"Hello WORLD", "apple pie", "APPLE PIE", "banana", "abc", "Cherry"};

QImage IconImage(const QVariant& icon) { return qvariant_cast<QIcon>(icon).pixmap(16, 16).toImage(); }

}  // namespace

class StringViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        WorkbenchSettings::UseFile(m_dir.filePath("settings.ini"));
        SetUiHooks({[this](const MessageRequest& request) {
                        m_messages.push_back(request);
                        if (m_whileShown) std::exchange(m_whileShown, {})();
                        return QMessageBox::Ok;
                    },
                    {}, {}, {}});
    }

    void init() {
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
    }

    void cleanup() {
        m_whileShown = {};
        m_app->m_bProgramModified = 0;
        m_app.reset();
        m_frame = nullptr;
    }

    void emptyProgramShowsNoRowsAndNoProgressBar() {
        QCOMPARE(m_app->OpenProgram(WriteProgram({})), 1);
        m_frame->MessageBar()->SetPaneText(0, "就绪");
        CStringFrame* frame = OpenStrings();
        QVERIFY(frame);
        QCOMPARE(frame->View()->Model()->rowCount(), 0);
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("就绪"));
        // The command brings the one window back instead of opening a second.
        QCOMPARE(OpenStrings(), frame);
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("字符串"));
    }

    void loadsEveryStringInMapOrder() {
        CStringView* view = OpenSynthetic();
        CStringModel* model = view->Model();
        QCOMPARE(m_frame->MessageBar()->PaneText(0), QStringLiteral("加载字符串"));
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("偏移地址"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("原字符串"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("现字符串"));
        QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("引用"));
        std::vector<uint32_t> keys;
        m_app->Program()->m_strings.ForEach([&](const StringEntry& entry) { keys.push_back(entry.key); });
        QCOMPARE(model->rowCount(), static_cast<int>(keys.size()));
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row) {
            QCOMPARE(view->List()->SourceRow(row), row);
            QCOMPARE(Cell(view, row, 0), QStringLiteral("%1").arg(keys[row], 8, 16, QLatin1Char('0')).toUpper());
            QCOMPARE(Cell(view, row, 2), QString());
            QCOMPARE(IconImage(model->index(row, 0).data(Qt::DecorationRole)),
                     Icon(IconId::StringUnedited).pixmap(16, 16).toImage());
            texts << Cell(view, row, 1);
        }
        texts.sort();
        QStringList expected = kTexts;
        expected.sort();
        QCOMPARE(texts, expected);
    }

    // The menu's copy takes the current cell's text.
    void menuCopyTakesTheCurrentCell() {
        CStringView* view = OpenSynthetic();
        QAction* copy = m_frame->Action(ID_EDIT_COPY);
        m_app->OnIdle();
        QVERIFY(!copy->isEnabled());
        view->List()->setCurrentIndex(view->List()->model()->index(1, 1));
        m_app->OnIdle();
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(), Cell(view, 1, 1));
        QVERIFY(!Cell(view, 1, 1).isEmpty());
    }

    void onlyColumnTwoStartsAnEditOnASingleClick() {
        CStringView* view = OpenSynthetic();
        CStringListCtrl* list = view->List();
        for (int column : {0, 1, 3, 4}) {
            Click(list, RowOf(view, "banana"), column);
            QVERIFY2(!list->IsEditing(), qPrintable(QString::number(column)));
        }
        Click(list, RowOf(view, "banana"), 2);
        QVERIFY(list->IsEditing());
        // The row whose edit starts is not shown selected behind the editor.
        QVERIFY(list->selectionModel()->selectedRows().isEmpty());
        // The editor starts from the string's text, so that leaving it unchanged writes nothing.
        QLineEdit* editor = Editor(list);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("banana"));
        Enter(list);
        QVERIFY(!list->IsEditing());
        QCOMPARE(Cell(view, RowOf(view, "banana"), 2), QString());
        QCOMPARE(m_app->m_bProgramModified, 0);
        QVERIFY(m_messages.empty());
    }

    // Line breaks and other controls show as escapes; the room column says how many
    // characters each place holds; the text columns take the window's width.
    void cellsEscapeControlsAndShowTheRoom() {
        QCOMPARE(m_app->OpenProgram(WriteProgram({"line one\r\nline two\ttab\x01", "plain"})), 1);
        CStringFrame* frame = OpenStrings();
        QVERIFY(frame);
        m_frame->resize(1000, 600);
        QCoreApplication::processEvents();
        CStringView* view = frame->View();
        QVERIFY(RowOf(view, "line one\\r\\nline two\\ttab\\x01") >= 0);
        QCOMPARE(view->Model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("空间"));
        const CVBProgram& program = *m_app->Program();
        for (int row = 0; row < view->List()->model()->rowCount(); ++row) {
            const StringEntry* entry = program.m_strings.Find(Key(view, row));
            QVERIFY(entry);
            QCOMPARE(Cell(view, row, 4).toUInt(), entry->room / 2);
            QVERIFY(Cell(view, row, 4).toUInt() >= static_cast<unsigned>(view->Model()->Row(view->List()->SourceRow(row)).original.size()));
        }
        // The edit still starts from the string's own characters.
        CStringListCtrl* list = view->List();
        Click(list, RowOf(view, "line one\\r\\nline two\\ttab\\x01"), 2);
        QCOMPARE(Editor(list)->text(), QStringLiteral("line one\r\nline two\ttab\x01"));
        QTest::keyClick(Editor(list), Qt::Key_Escape);
        // Widening the window widens the text columns, which share it.
        const int before = list->columnWidth(1);
        m_frame->resize(1600, 600);
        QCoreApplication::processEvents();
        QVERIFY(list->columnWidth(1) > before);
        QCOMPARE(list->columnWidth(1), list->columnWidth(2));
        int total = 0;
        for (int column = 0; column < CStringModel::ColumnCount; ++column) total += list->columnWidth(column);
        QVERIFY(std::abs(total - list->viewport()->width()) <= 2);
    }

    void anUntouchedEditKeepsALongString() {
        // Longer than a line edit takes by default.
        const QString text = QString(40000, 'x') + "end";
        QCOMPARE(m_app->OpenProgram(WriteProgram({text})), 1);
        CStringFrame* frame = OpenStrings();
        QVERIFY(frame);
        frame->resize(600, 400);
        frame->show();
        CStringListCtrl* list = frame->View()->List();
        Click(list, 0, 2);
        QCOMPARE(Editor(list)->text(), text);
        Enter(list);
        QCOMPARE(m_app->m_bProgramModified, 0);
        const StringEntry* entry = m_app->Program()->m_strings.Find(Key(frame->View(), 0));
        QVERIFY(entry);
        QCOMPARE(QString::fromStdU16String(StringUnits(*m_app->Program(), *entry)), text);
    }

    void editsGoIntoTheWorkingCopy() {
        CStringView* view = OpenSynthetic();
        CStringListCtrl* list = view->List();
        const int row = RowOf(view, "abc");
        const StringEntry* entry = m_app->Program()->m_strings.Find(Key(view, row));
        QVERIFY(entry);
        QSignalSpy modified(m_app.get(), &CVBEditorApp::ProgramModified);

        // Esc leaves the cell and the string as they were.
        Type(list, row, "xy");
        QTest::keyClick(Editor(list), Qt::Key_Escape);
        QVERIFY(!list->IsEditing());
        QCOMPARE(Cell(view, row, 2), QString());
        QCOMPARE(StringUnits(*m_app->Program(), *entry), std::u16string(u"abc"));

        // A text longer than the string's room is written too (the string moves).
        Type(list, row, "abcd");
        Enter(list);
        QCOMPARE(Cell(view, row, 2), QStringLiteral("abcd"));
        QCOMPARE(StringUnits(*m_app->Program(), *m_app->Program()->m_strings.Find(Key(view, row))),
                 std::u16string(u"abcd"));
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(modified.count(), 1);
        entry = m_app->Program()->m_strings.Find(Key(view, row));

        // A text that fits is written, and the row is marked.
        Type(list, row, "xyz");
        Enter(list);
        QCOMPARE(Cell(view, row, 2), QStringLiteral("xyz"));
        QCOMPARE(Cell(view, row, 1), QStringLiteral("abc"));
        QCOMPARE(StringUnits(*m_app->Program(), *entry), std::u16string(u"xyz"));
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(modified.count(), 2);
        QCOMPARE(IconImage(view->List()->model()->index(row, 0).data(Qt::DecorationRole)),
                 Icon(IconId::StringEdited).pixmap(16, 16).toImage());
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_FILE_SAVE)->isEnabled());

        // An empty text empties the string: the row stays, marked, showing what the file holds.
        Type(list, row, "");
        Enter(list);
        QCOMPARE(Cell(view, row, 2), QString());
        QCOMPARE(StringByteCount(*m_app->Program(), *entry), 0u);
        QCOMPARE(IconImage(view->List()->model()->index(row, 0).data(Qt::DecorationRole)),
                 Icon(IconId::StringEdited).pixmap(16, 16).toImage());
        QCOMPARE(modified.count(), 3);
        QVERIFY(m_messages.empty());
    }

    void searchFollowsTheDirectionsAndTheirCaseRules() {
        CStringView* view = OpenSynthetic();
        SortBy(view, 1, Qt::AscendingOrder);  // abc, apple pie/APPLE PIE, banana, Cherry, Hello WORLD
        CFindComboButton* box = static_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget())->FindBox();
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_FIND_NEXT)->isEnabled());

        // F3 with nothing selected starts at the first row, Ctrl+F3 at the last.
        box->setEditText("e");
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(Selected(view), 1);
        view->List()->clearSelection();
        m_frame->Action(ID_FIND_PREVIOUS)->trigger();
        QCOMPARE(Selected(view), 5);
        QCOMPARE(view->SearchDirection(), 0);
        // Enter in the box goes on the current way: backward, matching case.
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(Selected(view), 4);
        QCOMPARE(Cell(view, 4, 1), QStringLiteral("Cherry"));
        QVERIFY(m_messages.empty());

        // Forward ignores case; backward does not.
        view->List()->clearSelection();
        box->setEditText("world");
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(Selected(view), 5);
        view->List()->clearSelection();
        m_frame->Action(ID_FIND_PREVIOUS)->trigger();
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_messages[0].text, QStringLiteral("搜索的字符串没找到!"));
        QCOMPARE(m_messages[0].icon, QMessageBox::Information);
        QCOMPARE(Selected(view), -1);

        // Past the last match forward: the message, and no row stays selected.
        box->setEditText("apple");
        m_frame->Action(ID_FIND_NEXT)->trigger();
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(Selected(view), 2);
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(m_messages.size(), size_t{2});
        QCOMPARE(Selected(view), -1);

        // The box keeps each text once.
        QCOMPARE(box->count(), 3);
        box->setEditText("e");
        m_frame->Action(ID_FIND_NEXT)->trigger();
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentText(), QStringLiteral("e"));
    }

    void editedTextsAreNeverSearched() {
        CStringView* view = OpenSynthetic();
        Type(view->List(), RowOf(view, "banana"), "kiwi");
        Enter(view->List());
        QCOMPARE(Cell(view, RowOf(view, "banana"), 2), QStringLiteral("kiwi"));
        CFindComboButton* box = static_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget())->FindBox();
        view->List()->clearSelection();
        box->setEditText("kiwi");
        view->OnFindNext();
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_messages[0].text, QStringLiteral("搜索的字符串没找到!"));
        box->setEditText("anan");
        view->OnFindNext();
        QCOMPARE(Cell(view, Selected(view), 1), QStringLiteral("banana"));
    }

    void headerClicksSortAndReverse() {
        CStringView* view = OpenSynthetic();
        QHeaderView* header = view->List()->horizontalHeader();
        auto clickHeader = [&](int column) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        const int rows = view->Model()->rowCount();

        clickHeader(0);
        for (int row = 1; row < rows; ++row) QVERIFY(Key(view, row - 1) < Key(view, row));
        clickHeader(0);
        for (int row = 1; row < rows; ++row) QVERIFY(Key(view, row - 1) > Key(view, row));

        // Texts ignore case: the two spellings of one text stand together.
        clickHeader(1);
        QStringList shown;
        for (int row = 0; row < rows; ++row) shown << Cell(view, row, 1).toUpper();
        QCOMPARE(shown, (QStringList{"ABC", "APPLE PIE", "APPLE PIE", "BANANA", "CHERRY", "HELLO WORLD"}));
        clickHeader(1);
        QCOMPARE(Cell(view, 0, 1), QStringLiteral("Hello WORLD"));
        QCOMPARE(Cell(view, rows - 1, 1), QStringLiteral("abc"));
    }

    void usesColumnCountsListsAndLeadsToTheCode() {
        const test::CorpusSample* sample = nullptr;
        for (const auto& candidate : test::CorpusSamples())
            if (candidate.name == "pc-floppyforensics") sample = &candidate;
        if (!sample) QSKIP("corpus not found");
        const QString path = m_dir.filePath("floppy.exe");
        QFile::remove(path);
        QVERIFY(QFile::copy(QString::fromStdString(sample->file.string()), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(m_app->OpenProgram(path), 1);

        // The uses of one string, filled by hand: two places in an object with code.
        CVBProgram& program = *m_app->Program();
        QVERIFY(!program.m_codeLists.empty() && program.m_strings.size() > 0);
        const uint32_t objectIndex = program.m_codeLists.front().objectIndex;
        const QString objectName =
            QString::fromStdString(program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(objectIndex))));
        uint32_t key = 0;
        program.m_strings.ForEach([&](const StringEntry& entry) { key = key ? key : entry.key; });
        program.m_stringRefs.clear();
        program.m_stringRefs[key] = {{objectIndex, "Form_Load", 0x401A2C}, {objectIndex, "<b>sub</b>", 0x402010}};

        CStringFrame* frame = OpenStrings();
        CStringView* view = frame->View();
        int row = -1;
        for (int i = 0; i < view->Model()->rowCount(); ++i) {
            if (Key(view, i) == key) row = i;
            else QCOMPARE(Cell(view, i, 3), QString());
        }
        QVERIFY(row >= 0);
        QCOMPARE(Cell(view, row, 3), QStringLiteral("2"));
        // Names from the program are shown as they are, never as markup.
        const QString tip = view->List()->model()->index(row, 3).data(Qt::ToolTipRole).toString();
        QCOMPARE(QTextDocumentFragment::fromHtml(tip).toPlainText(),
                 QStringLiteral("%1  Form_Load  00401A2C\n%1  <b>sub</b>  00402010").arg(objectName));

        // A double click on the uses goes to the first one: the object's code opens.
        QSignalSpy used(frame, &CStringFrame::UseActivated);
        CStringListCtrl* list = view->List();
        list->scrollTo(list->model()->index(row, 3));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 3)).center());
        QCOMPARE(used.count(), 1);
        QCOMPARE(used[0][0].value<uint32_t>(), objectIndex);
        QCOMPARE(used[0][1].toString(), QStringLiteral("Form_Load"));
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("代码 - ") + objectName);
    }

    void closesWithTheProgram() {
        CStringView* view = OpenSynthetic();
        QPointer<QMdiSubWindow> window = m_frame->MdiArea()->activeSubWindow();
        QVERIFY(window);
        emit m_app->ProgramClosing();
        QCOMPARE(view->Model()->rowCount(), 0);
        QTRY_VERIFY(!window);
        m_app->OnIdle();
        QVERIFY(!m_frame->Action(ID_FIND_NEXT)->isEnabled());
    }

private:
    // A P-code program with one module whose constant pool names each text.
    QString WriteProgram(const QStringList& texts) {
        test::SyntheticVb vb;
        const uint32_t module = vb.AddObject("Module1", 0x18001);
        std::vector<uint32_t> pool;
        for (const QString& text : texts) pool.push_back(vb.AddBstr(text.toStdU16String()));
        vb.SetConstants(module, pool);
        const std::vector<uint8_t> bytes = vb.Build();
        const QString path = m_dir.filePath(QString("synthetic-%1.exe").arg(++m_files));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    CStringFrame* OpenStrings() {
        m_app->OnIdle();
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        QMdiSubWindow* active = m_frame->MdiArea()->activeSubWindow();
        return active ? qobject_cast<CStringFrame*>(active->widget()) : nullptr;
    }

    CStringView* OpenSynthetic() {
        if (m_app->OpenProgram(WriteProgram(kTexts)) != 1) return nullptr;
        CStringFrame* frame = OpenStrings();
        if (!frame) return nullptr;
        frame->resize(600, 400);
        frame->show();
        return frame->View();
    }

    // Rows and cells as shown (after any sort).
    static QString Cell(CStringView* view, int row, int column) {
        return view->List()->model()->index(row, column).data().toString();
    }
    static uint32_t Key(CStringView* view, int row) { return Cell(view, row, 0).toUInt(nullptr, 16); }
    static int RowOf(CStringView* view, const QString& text) {
        for (int row = 0; row < view->List()->model()->rowCount(); ++row)
            if (Cell(view, row, 1) == text) return row;
        return -1;
    }
    static int Selected(CStringView* view) {
        const QModelIndexList rows = view->List()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    static void SortBy(CStringView* view, int column, Qt::SortOrder order) {
        view->List()->horizontalHeader()->setSortIndicator(column, order);
    }
    static void Click(CStringListCtrl* list, int row, int column) {
        const QModelIndex index = list->model()->index(row, column);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // Enter in the editor; the delegate ends the edit from the event loop.
    static void Enter(CStringListCtrl* list) {
        QTest::keyClick(Editor(list), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The open editor; a closed one lingers hidden until it is deleted.
    static QLineEdit* Editor(CStringListCtrl* list) {
        for (QLineEdit* edit : list->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible()) return edit;
        return nullptr;
    }
    // Starts an edit of column 2 with a click and types text over the editor's.
    static void Type(CStringListCtrl* list, int row, const QString& text) {
        Click(list, row, 2);
        QLineEdit* editor = Editor(list);
        QVERIFY(editor);
        editor->selectAll();
        editor->del();
        QTest::keyClicks(editor, text);
    }

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::vector<MessageRequest> m_messages;
    std::function<void()> m_whileShown;  // runs once while the next message box is up
};

QTEST_MAIN(StringViewTest)
#include "StringViewTest.moc"
