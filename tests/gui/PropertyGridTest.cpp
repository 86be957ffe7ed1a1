// The property grid in the workbench: a synthetic form opened as a program, its
// controls shown by group or by name, every kind of item edited through the grid's own
// editors and buttons into the working copy, refusals that say why and keep the stored
// value, dialogs answered without a change that write nothing, the picture button and
// the handler button that opens the code view, and the grid emptied when the program
// closes.
// Dialogs are answered through the workbench's hooks.
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <optional>

#include "Corpus.h"
#include "analysis/FormCode.h"
#include "EditFixture.h"
#include "MessageAnswers.h"
#include "SyntheticVb.h"
#include "TestFiles.h"
#include "workbench/CodeView.h"
#include "workbench/CommandIds.h"
#include "workbench/InPlaceEdit.h"
#include "workbench/MainFrame.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

using namespace qm;

namespace {

QStringList RowNames(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex()) {
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.data(model.index(row, 0, parent), Qt::DisplayRole).toString();
    return names;
}

}  // namespace

class PropertyGridTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        SetUiHooks({test::RecordAndAnswer(m_messages), {}, {}, {}});
        SetChooserHooks({[this](const QColor&) { return m_color; },
                         [this](const QFont& initial) { return m_fontAnswer ? m_fontAnswer(initial) : m_font; }});
    }

    void init() {
        WorkbenchSettings::UseFile(m_dir.filePath(QString("settings-%1.ini").arg(++m_run)));
        m_messages.clear();
        m_app = std::make_unique<CVBEditorApp>();
        QVERIFY(m_app->InitInstance());
        m_bar = m_app->MainFrame()->PropertyBar();
        m_grid = m_bar->Grid();
    }

    void cleanup() {
        m_fontAnswer = nullptr;
        m_app->m_bProgramModified = 0;
        m_app.reset();
    }

    void selectingAControlFillsItsGroups() {
        OpenFixture();
        Select(test::kCommand);
        QVERIFY(m_grid->isVisible());
        const QAbstractItemModel& model = *m_grid->Model();
        QCOMPARE(RowNames(model), (QStringList{"杂项", "位置"}));
        QCOMPARE(RowNames(model, model.index(0, 0)), (QStringList{"Name", "Caption", "BackColor", "Enabled",
                                                                  "MousePointer", "Font", "Appearance", "Style"}));
        QCOMPARE(RowNames(model, model.index(1, 0)), (QStringList{"Left", "Top", "Width", "Height"}));
        QCOMPARE(Shown("Caption"), QStringLiteral("OK"));
        QCOMPARE(Shown("MousePointer"), QStringLiteral("99 - Custom"));
        QCOMPARE(Shown("Width"), QStringLiteral("300"));
        QVERIFY(!(model.flags(Value("Name")) & Qt::ItemIsEnabled));
        QVERIFY(model.flags(Value("Caption")) & Qt::ItemIsEditable);
        // A system colour shows the classic scheme's colour of its index (button face).
        QCOMPARE(model.data(Value("BackColor"), Qt::DecorationRole).value<QColor>(), QColor(0xD4, 0xD0, 0xC8));

        // The object's own record: its client area under the names form files give it.
        Select(test::kFormRecord);
        QCOMPARE(RowNames(model, model.index(1, 0)),
                 (QStringList{"ClientLeft", "ClientTop", "ClientWidth", "ClientHeight"}));
        QCOMPARE(Shown("ClientTop"), QStringLiteral("32"));

        // Alphabetical: no groups, the items by name; categorised again: the groups.
        Select(test::kCommand);
        m_bar->ToolbarAction(ID_PROPERTY_ALPHABETIC)->trigger();
        QVERIFY(m_bar->ToolbarAction(ID_PROPERTY_ALPHABETIC)->isChecked());
        QCOMPARE(RowNames(model), (QStringList{"Appearance", "BackColor", "Caption", "Enabled", "Font", "Height",
                                               "Left", "MousePointer", "Name", "Style", "Top", "Width"}));
        m_bar->ToolbarAction(ID_PROPERTY_CATEGORIZED)->trigger();
        QCOMPARE(RowNames(model), (QStringList{"杂项", "位置"}));
        QVERIFY(m_grid->View()->isExpanded(model.index(1, 0)));

        // Neither properties nor handlers wanted: the grid stays hidden.
        m_app->m_bParseProperties = 0;
        m_app->m_bParseEvents = 0;
        Select(test::kCombo);
        QVERIFY(m_grid->isHidden());
    }

    void everyKindEditedInTheGridReachesTheWorkingCopy() {
        OpenFixture();
        QSignalSpy modified(m_app.get(), &CVBEditorApp::ProgramModified);
        Select(test::kCommand);

        Type(Editor("Caption"), "Go");
        QCOMPARE(Stored(test::kCommand, "Caption").text, std::string("Go"));
        QCOMPARE(Shown("Caption"), QStringLiteral("Go"));
        QCOMPARE(m_app->m_bProgramModified, 1);
        QCOMPARE(modified.count(), 1);
        // The name took the room back: the grid shows what the working copy now holds.
        QCOMPARE(Shown("Name"), QStringLiteral("Command1"));

        Type(Editor("Width"), "-120");
        QCOMPARE(Stored(test::kCommand, "Width").number, int64_t{-120});

        auto* option = qobject_cast<QComboBox*>(Editor("MousePointer"));
        QVERIFY(!option->isEditable());
        const int arrow = option->findText("1 - Arrow");
        option->setCurrentIndex(arrow);
        emit option->activated(arrow);
        QCoreApplication::processEvents();
        QCOMPARE(Stored(test::kCommand, "MousePointer").number, int64_t{1});

        auto* flag = qobject_cast<QComboBox*>(Editor("Enabled"));
        flag->setCurrentIndex(flag->findText("False"));
        emit flag->activated(flag->currentIndex());
        QCoreApplication::processEvents();
        QCOMPARE(Stored(test::kCommand, "Enabled").flag, false);

        m_color = QColor(0x10, 0x20, 0x30);
        ClickButton("BackColor");
        QCOMPARE(Stored(test::kCommand, "BackColor").color, 0x302010u);

        QFont chosen("Serif");
        chosen.setPointSize(9);
        chosen.setBold(true);
        m_font = chosen;
        ClickButton("Font");
        FontEdit font = Stored(test::kCommand, "Font").font;
        QCOMPARE(font.name, std::string("Serif"));
        QCOMPARE(font.size, 90000u);
        QCOMPARE(font.weight, uint16_t{700});
        // A face this machine may lack is typed, and kept as typed.
        Type(Editor("Font"), "Times");
        font = Stored(test::kCommand, "Font").font;
        QCOMPARE(font.name, std::string("Times"));
        QCOMPARE(font.size, 90000u);

        // The list: Ctrl+Enter makes a new line, Enter writes the non-empty lines.
        Select(test::kCombo);
        ClickButton("List");
        CInPlaceEdit* list = m_grid->ListEdit();
        QVERIFY(list->isVisible());
        QCOMPARE(list->toPlainText(), QStringLiteral("abc\ndefg\nhijkl"));
        list->setPlainText("xyzxyz");
        list->moveCursor(QTextCursor::End);
        QTest::keyClick(list, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(list, "uvwuvw");
        QCOMPARE(list->toPlainText(), QStringLiteral("xyzxyz\nuvwuvw"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(Stored(test::kCombo, "List").texts, (std::vector<std::string>{"xyzxyz", "uvwuvw"}));

        QVERIFY(m_messages.empty());
        QCOMPARE(modified.count(), 8);
    }

    void dialogsAnsweredWithoutAChangeWriteNothing() {
        OpenFixture();
        Select(test::kCommand);
        // The colour dialog shows the system colour (button face) as the colour it stands for.
        m_color = QColor(0xD4, 0xD0, 0xC8);
        ClickButton("BackColor");
        // The font dialog given back as it showed the font: the face as this machine has it,
        // the size in whole points, for sizes that no whole number of pixels or points gives.
        m_fontAnswer = [](const QFont& initial) -> std::optional<QFont> {
            const QFontInfo shown(initial);
            QFont font(shown.family());
            font.setPointSize(shown.pointSize());
            font.setWeight(static_cast<QFont::Weight>(shown.weight()));
            font.setItalic(shown.italic());
            font.setUnderline(initial.underline());
            font.setStrikeOut(initial.strikeOut());
            return font;
        };
        for (uint32_t size : {75000u, 105000u, 135000u, 82500u}) {
            PropertyEditValue font = Stored(test::kCommand, "Font");
            font.font.size = size;
            const std::vector<PropertyItem> items = PropertyItems(*m_app->Program(), 0, test::kCommand);
            test::RecordingSink sink;
            ApplyPropertyEdit(*m_app->Program(), 0, test::kCommand, *FindPropertyItem(items, "Font"), font, sink);
            Select(test::kCombo);
            Select(test::kCommand);
            const std::vector<uint8_t> shown = FileCopy();
            ClickButton("Font");
            QCOMPARE(FileCopy(), shown);
            QCOMPARE(Stored(test::kCommand, "Font").font.size, size);
        }
        QVERIFY(m_messages.empty());
        QCOMPARE(m_app->m_bProgramModified, 0);
    }

    void inputIsRefusedWithWhyNeverCut() {
        OpenFixture();
        Select(test::kCommand);
        // A number beyond its range is not cut to fit: refused, naming the range.
        Type(Editor("Top"), "70000");
        QCOMPARE(m_messages.size(), size_t{1});
        QCOMPARE(m_messages[0].text, QStringLiteral("数值超出范围! 有效值为 -32768 到 32767。"));
        QCOMPARE(Stored(test::kCommand, "Top").number, int64_t{200});
        // A character the program's code page (1252) cannot hold.
        Type(Editor("Caption"), QStringLiteral("Straße 中"));
        QCOMPARE(m_messages.size(), size_t{2});
        QCOMPARE(m_messages[1].text, QStringLiteral("文本中有代码页 1252 无法表示的字符!"));
        QCOMPARE(Shown("Caption"), QStringLiteral("OK"));
        QCOMPARE(m_app->m_bProgramModified, 0);
    }

    void longerTextsAndListsAreWrittenAndTheNameStays() {
        OpenFixture();
        Select(test::kCommand);
        Type(Editor("Caption"), "ABCDEFGHIJK");
        QVERIFY(m_messages.empty());
        QCOMPARE(Stored(test::kCommand, "Caption").text, std::string("ABCDEFGHIJK"));
        QCOMPARE(Shown("Caption"), QStringLiteral("ABCDEFGHIJK"));
        QCOMPARE(Shown("Name"), QStringLiteral("Command1"));

        // Four lines where three items were stored.
        Select(test::kCombo);
        ClickButton("List");
        CInPlaceEdit* list = m_grid->ListEdit();
        list->setPlainText("a\nb\nc\nd");
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(m_messages.empty());
        QVERIFY(!list->isVisible());
        QCOMPARE(Stored(test::kCombo, "List").texts, (std::vector<std::string>{"a", "b", "c", "d"}));
        QCOMPARE(m_app->m_bProgramModified, 1);
    }

    void thePictureItemNamesTheControlsPicture() {
        OpenFixture();
        QSignalSpy picture(m_bar, &CPropertyBar::PictureButtonClicked);
        QSignalSpy selected(m_bar, &CPropertyBar::PictureItemSelected);
        Select(test::kPic);
        QCOMPARE(Shown("Picture"), QStringLiteral("(Bitmap)"));
        const QVariantList expected{0, static_cast<int>(test::kPic), QStringLiteral("Picture")};
        // Choosing the item lets an open picture window follow; its button opens one.
        m_bar->Grid()->View()->setCurrentIndex(m_bar->Grid()->FindRow("Picture"));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected[0], expected);
        ClickButton("Picture");
        QCOMPARE(picture.count(), 1);
        QCOMPARE(picture[0], expected);
        QCOMPARE(m_app->m_bProgramModified, 0);
    }

    void eventsModeListsTheControlsHandlers() {
        const test::CorpusSample* sample = nullptr;
        for (const auto& s : test::CorpusSamples())
            if (s.name == "pc-floppyforensics") sample = &s;
        if (!sample) QSKIP("corpus not found");
        const QString copy = m_dir.filePath(QString("events-%1.exe").arg(m_run));
        QVERIFY(QFile::copy(QString::fromStdString(sample->file.string()), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(m_app->OpenProgram(copy), 1);
        CVBProgram& program = *m_app->Program();

        // The first control of a form-like object with handlers of its own.
        const std::vector<int32_t> lists = FormProcLists(program);
        size_t form = 0;
        const ProcList* list = nullptr;
        const ProcGroup* group = nullptr;
        for (; form < lists.size() && !group; ++form) {
            if (lists[form] == kNoProcList) continue;
            list = &program.m_codeLists[static_cast<size_t>(lists[form])];
            for (const ProcGroup& g : list->groups)
                if (!g.empty() && g.front().index >= 0 && !group) group = &g;
        }
        QVERIFY(group);
        --form;
        m_bar->OnSelectItem(static_cast<qintptr>(form));
        for (int line = 0; line < m_bar->ObjectCombo()->count() && m_bar->SelectedRecords().group != group; ++line)
            m_bar->ObjectCombo()->setCurrentIndex(line);
        QCOMPARE(m_bar->SelectedRecords().group, group);
        const QString controlName = QString::fromStdString(group->front().controlName);

        m_bar->ToolbarAction(ID_PROPERTY_MODE_EVENTS)->trigger();
        const QAbstractItemModel& model = *m_grid->Model();
        QCOMPARE(RowNames(model), QStringList{"事件"});
        QStringList names;
        for (const ProcRecord& record : *group)
            if (record.index != -1) names << QString::fromStdString(record.procName);
        QCOMPARE(RowNames(model, model.index(0, 0)), names);
        // The handler's address as "0x" and eight upper-case hexadecimal digits.
        const QString address = Shown(names.front());
        QVERIFY2(QRegularExpression("^0x[0-9A-F]{8}$").match(address).hasMatch(), qPrintable(address));
        QCOMPARE(address.mid(2).toUInt(nullptr, 16), group->front().address);

        QSignalSpy handler(m_bar, &CPropertyBar::EventButtonClicked);
        ClickButton(names.front());
        QCOMPARE(handler.count(), 1);
        QCOMPARE(handler[0], (QVariantList{list->objectIndex, controlName, names.front()}));
        // The code view of the object comes to the front, at the handler.
        QMdiSubWindow* window = m_app->MainFrame()->MdiArea()->activeSubWindow();
        auto* code = window ? qobject_cast<CEventFrame*>(window->widget()) : nullptr;
        QVERIFY(code);
        QCOMPARE(code->ObjectCombo()->currentText(), controlName);
        QCOMPARE(code->ProcCombo()->currentText(), names.front());

        // The program goes: so do the rows.
        QCOMPARE(m_app->MainFrame()->CloseProgram(), 1);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(m_grid->isHidden());
    }

private:
    void OpenFixture() {
        test::SyntheticVb vb;
        vb.AddForm(test::FixtureBody());
        const std::vector<uint8_t> bytes = vb.Build();
        const QString path = m_dir.filePath(QString("fixture-%1.exe").arg(m_run));
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        QCOMPARE(m_app->OpenProgram(path), 1);
        QVERIFY(m_messages.empty());
        m_bar->OnSelectItem(0);
        QCOMPARE(m_bar->ObjectCombo()->count(), 5);
    }
    void Select(size_t control) { m_bar->ObjectCombo()->setCurrentIndex(static_cast<int>(control)); }

    QModelIndex Value(const QString& name) const { return m_grid->FindRow(name).siblingAtColumn(1); }
    QString Shown(const QString& name) const { return m_grid->Model()->data(Value(name), Qt::DisplayRole).toString(); }
    // Starts editing the item's value and returns its in-place editor.
    QWidget* Editor(const QString& name) {
        m_grid->View()->setCurrentIndex(Value(name));
        QWidget* editor = m_grid->View()->indexWidget(Value(name));
        if (!editor) qWarning("no editor for %s", qPrintable(name));
        if (editor) editor->setFocus();
        return editor;
    }
    // Types text into a line editor and presses Enter.
    void Type(QWidget* editor, const QString& text) {
        auto* line = qobject_cast<QLineEdit*>(editor);
        QVERIFY(line);
        line->setText(text);
        Commit(editor);
    }
    // Enter commits once events run, and the value is written after the editor has closed.
    void Commit(QWidget* editor) {
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void ClickButton(const QString& name) {
        const QRect button = m_grid->View()->ButtonRect(Value(name));
        QVERIFY2(!button.isEmpty(), qPrintable(name));
        QTest::mouseClick(m_grid->View()->viewport(), Qt::LeftButton, {}, button.center());
    }
    std::vector<uint8_t> FileCopy() const {
        const ByteSpan copy = m_app->Program()->FileCopy();
        return {copy.data, copy.data + copy.size};
    }
    PropertyEditValue Stored(size_t control, const std::string& name) {
        const std::vector<PropertyItem> items = PropertyItems(*m_app->Program(), 0, control);
        const PropertyItem* item = FindPropertyItem(items, name);
        PropertyEditValue value;
        if (!item || !ReadPropertyValue(*m_app->Program(), 0, control, *item, value))
            qWarning("cannot read %s", name.c_str());
        return value;
    }

    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<CVBEditorApp> m_app;
    CPropertyBar* m_bar = nullptr;
    CPropertyGrid* m_grid = nullptr;
    std::vector<MessageRequest> m_messages;
    QColor m_color;
    std::optional<QFont> m_font;
    std::function<std::optional<QFont>(const QFont&)> m_fontAnswer;  // answers instead of m_font when set
};

QTEST_MAIN(PropertyGridTest)
#include "PropertyGridTest.moc"
