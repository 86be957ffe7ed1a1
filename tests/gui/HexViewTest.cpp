// The hex window on a real program: its rows read the file, the go-to bar takes a file
// offset, an RVA or a VA and refuses what is not in the file, and what the other windows
// select (a control, a string) is highlighted and brought into view.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "Corpus.h"
#include "export/FileRanges.h"
#include "forms/FormDecoder.h"
#include "workbench/CommandIds.h"
#include "workbench/HexView.h"
#include "workbench/MainFrame.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"
#include "workbench/StringView.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

// Each test works on a new copy of one corpus program, opened with the hex window showing.
class HexViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        WorkbenchSettings::UseFile(m_dir.filePath("settings.ini"));
        // Every message is recorded and answered Ok, so each refused go-to can be counted in
        // m_messages.
        SetUiHooks({[this](const MessageRequest& request) {
                        m_messages.push_back(request);
                        return QMessageBox::Ok;
                    },
                    {}, {}, {}});
    }

    void init() {
        const test::CorpusSample* sample = nullptr;
        for (const test::CorpusSample& s : test::CorpusSamples())
            if (s.name == "pc-floppyforensics") sample = &s;
        // Without the corpus sample every test in the file is skipped.
        if (!sample) QSKIP("corpus not found");
        const QString path = m_dir.filePath(QString("ff-%1.exe").arg(++m_run));
        QVERIFY(QFile::copy(QString::fromStdString(sample->file.string()), path));
        // The copy is given owner read and write, whatever the sample's own permissions are, so it
        // can be written like a normal file.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // m_bytes holds the file as it is on disk and is the reference for the rows and
        // highlights.
        m_bytes = file.readAll();
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_frame = m_app->MainFrame();
        // A fixed size gives the view a known number of visible rows for the in-view checks.
        m_frame->resize(1000, 700);
        QCOMPARE(m_app->OpenProgram(path), 1);
        m_app->OnIdle();
        QVERIFY(m_frame->Action(ID_VIEW_HEX)->isEnabled());
        m_frame->Action(ID_VIEW_HEX)->trigger();
        m_hex = qobject_cast<CHexFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(m_hex);
    }

    void cleanup() {
        m_app.reset();
        m_frame = nullptr;
        m_hex = nullptr;
    }

    void rowsReadTheFile() {
        QCOMPARE(m_frame->MdiArea()->activeSubWindow()->windowTitle(), QStringLiteral("十六进制"));
        CHexView* view = m_hex->View();
        const QString row = view->RowText(0);
        QVERIFY2(row.startsWith("00000000  4D 5A "), qPrintable(row));
        QCOMPARE(row.right(CHexView::kBytesPerRow).left(2), QStringLiteral("MZ"));
        // The last row shows the file's last bytes and nothing after them.
        const size_t last = static_cast<size_t>(m_bytes.size() - 1) / CHexView::kBytesPerRow * CHexView::kBytesPerRow;
        const QString tail = view->RowText(last).right(CHexView::kBytesPerRow);
        const int left = static_cast<int>(m_bytes.size() - static_cast<qsizetype>(last));
        // The characters for real bytes may contain a space only if the bytes themselves do;
        // everything after them must be blank.
        QVERIFY2(!tail.left(left).contains(' ') || m_bytes.right(left).contains(' '), qPrintable(tail));
        QCOMPARE(tail.mid(left).trimmed(), QString());
        // Each row starts with its offset as eight upper-case hex digits.
        QVERIFY(view->RowText(last).startsWith(QString("%1").arg(last, 8, 16, QChar('0')).toUpper()));
        // The view opens on a second window only by the command: it is brought back.
        m_frame->Action(ID_VIEW_HEX)->trigger();
        QCOMPARE(m_frame->MdiArea()->subWindowList().size(), 1);
    }

    void goesToAnOffsetAnRvaOrAVa() {
        const CVBProgram& program = *m_app->Program();
        const SectionHeader& section = program.m_sections.front();
        // The same place, 0x123 bytes into the first section, given three ways: as a file offset,
        // as an RVA and as image base plus RVA. Combo kinds 0, 1 and 2 take them in that order.
        const uint32_t rva = section.VirtualAddress + 0x123;
        const size_t expected = size_t{section.PointerToRawData} + 0x123;
        const struct {
            int kind;
            QString typed;
        } cases[] = {
            {0, QString::number(expected, 16)},
            {1, QString::number(rva, 16)},
            {2, "0x" + QString::number(program.m_dwImageBase + rva, 16).toUpper()},
        };
        for (const auto& c : cases) {
            // The caret goes back to 0 before each case, so each case has to move it on its own.
            m_hex->View()->GoTo(0);
            m_hex->AddressKind()->setCurrentIndex(c.kind);
            m_hex->AddressEdit()->setText(c.typed);
            QTest::keyClick(m_hex->AddressEdit(), Qt::Key_Return);
            QCOMPARE(m_hex->View()->Caret(), expected);
            const size_t row = expected / CHexView::kBytesPerRow;
            QVERIFY(row >= m_hex->View()->TopRow() &&
                    row < m_hex->View()->TopRow() + static_cast<size_t>(m_hex->View()->VisibleRows()));
        }
        QVERIFY(m_messages.empty());
        // Past the file, an RVA no section holds, and what is no number are refused.
        m_hex->AddressKind()->setCurrentIndex(0);
        // A file offset equal to the file size is the first byte past the end, and "zz" is no
        // number.
        for (const QString& typed : {QString::number(m_bytes.size(), 16), QStringLiteral("zz")}) {
            m_hex->AddressEdit()->setText(typed);
            QVERIFY(!m_hex->GoToTyped());
        }
        m_hex->AddressKind()->setCurrentIndex(1);
        // An RVA well past the image size lies in no section.
        m_hex->AddressEdit()->setText(QString::number(program.m_dwImageSize + 0x10000, 16));
        QVERIFY(!m_hex->GoToTyped());
        // Each of the three refusals gave one message, and the caret stayed where the last good
        // go-to put it.
        QCOMPARE(m_messages.size(), size_t{3});
        QCOMPARE(m_hex->View()->Caret(), expected);
    }

    void highlightsTheSelectedControlAndString() {
        // A control chosen in the property window: its record, with its name in it.
        QTreeWidget* tree = m_frame->ProjectTree()->Tree();
        QTreeWidgetItem* form = tree->topLevelItem(0)->child(0)->child(0);
        tree->setCurrentItem(form);
        QComboBox* combo = m_frame->PropertyBar()->ObjectCombo();
        QVERIFY(combo->count() > 1);
        // Choosing a control in the combo sets the hex highlight to that control's record; index 1
        // needs a combo with at least two entries.
        combo->setCurrentIndex(1);
        const ObjectComboItem* item = m_frame->PropertyBar()->SelectedObject();
        QVERIFY(item);
        const std::optional<FileRange> highlight = m_hex->View()->Highlight();
        QVERIFY(highlight);
        // The highlight must equal the range computed on its own from the program, and the bytes
        // on disk inside it must contain the control's record name.
        QCOMPARE(highlight, ControlRecordRange(*m_app->Program(), item->form, item->control));
        const CVBProgram& program = *m_app->Program();
        const std::string_view recordName =
            ControlRecordName(program.FileCopy(), program.m_forms.at(item->form).at(item->control));
        QVERIFY(!recordName.empty());
        const QByteArray name(recordName.data(), static_cast<qsizetype>(recordName.size()));
        QVERIFY(m_bytes.mid(static_cast<qsizetype>(highlight->offset), static_cast<qsizetype>(highlight->length)).contains(name));
        const size_t row = highlight->offset / CHexView::kBytesPerRow;
        QVERIFY(row >= m_hex->View()->TopRow() &&
                row < m_hex->View()->TopRow() + static_cast<size_t>(m_hex->View()->VisibleRows()));

        // A row chosen in the string window: its count and characters.
        m_frame->Action(ID_VIEW_STRINGS)->trigger();
        auto* strings = qobject_cast<CStringFrame*>(m_frame->MdiArea()->activeSubWindow()->widget());
        QVERIFY(strings && strings->View()->Model()->rowCount() > 3);
        CStringListCtrl* list = strings->View()->List();
        list->setCurrentIndex(list->model()->index(3, 0));
        // SourceRow turns the list's visible row into the model's row before that row is read.
        const StringRow& chosen = strings->View()->Model()->Row(list->SourceRow(3));
        const std::optional<FileRange> marked = m_hex->View()->Highlight();
        // The marked range starts with 4 bytes before the characters. The string's UTF-16 units, 2
        // bytes each, must follow right after and fit inside the file.
        QVERIFY(marked && marked->offset + 4 + chosen.original.size() * 2 <= static_cast<size_t>(m_bytes.size()));
        const QByteArray units(reinterpret_cast<const char*>(chosen.original.utf16()), chosen.original.size() * 2);
        QCOMPARE(m_bytes.mid(static_cast<qsizetype>(marked->offset) + 4, units.size()), units);

        // An edit can move what was marked: the mark goes.
        m_app->SetModified();
        QVERIFY(!m_hex->View()->Highlight());
    }

    void closesWithTheProgram() {
        // Closing the program closes every sub-window, the hex window included.
        m_frame->CloseProgram();
        QVERIFY(m_frame->MdiArea()->subWindowList().isEmpty());
    }

private:
    QTemporaryDir m_dir;
    int m_run = 0;
    QByteArray m_bytes;
    std::vector<MessageRequest> m_messages;
    std::unique_ptr<CVBEditorApp> m_app;
    CMainFrame* m_frame = nullptr;
    CHexFrame* m_hex = nullptr;
};

QTEST_MAIN(HexViewTest)
#include "HexViewTest.moc"
