// The project tree and the property window's object list, on decoded forms laid out
// by hand: the kinds and their folders, the object lines and their procedure groups,
// and names whose stored length runs past the file.
#include <QtTest>
#include <cstring>

#include "model/VBProgram.h"
#include "analysis/FormCode.h"
#include "analysis/OpenSequence.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"

using namespace qm;

namespace {

// A working copy holding Name entries: u16 length, the name, its terminator, the class
// byte, and for class 255 the u16 length and text of the stored type.
class FormBytes {
public:
    size_t Add(const std::string& name, uint8_t classIndex, const std::string& type = {}) {
        size_t at = m_bytes.size();
        PutU16(static_cast<uint16_t>(name.size()));
        m_bytes.insert(m_bytes.end(), name.begin(), name.end());
        m_bytes.push_back(0);
        m_bytes.push_back(classIndex);
        if (classIndex == 255) {
            PutU16(static_cast<uint16_t>(type.size()));
            m_bytes.insert(m_bytes.end(), type.begin(), type.end());
        }
        return at;
    }
    // A name whose length claims more bytes than the file has.
    size_t AddCutShort() {
        size_t at = m_bytes.size();
        PutU16(0xFFFF);
        m_bytes.push_back('X');
        return at;
    }
    // Makes the bytes program's working copy.
    void CopyTo(CVBProgram& program) const { program.SetFileCopyForTest({m_bytes.data(), m_bytes.size()}); }

private:
    void PutU16(uint16_t v) {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    std::vector<uint8_t> m_bytes;
};

uint32_t Key(uint32_t classIndex, uint32_t number = 0, int index = -1) {
    uint32_t key = classIndex | (number << 16);
    if (index >= 0) key |= 0x80000000u | (static_cast<uint32_t>(index) << 8);
    return key;
}

QStringList Children(const QTreeWidgetItem* item) {
    QStringList texts;
    for (int i = 0; i < item->childCount(); ++i) texts << item->child(i)->text(0);
    return texts;
}

QStringList ComboLines(const QComboBox* combo) {
    QStringList lines;
    for (int i = 0; i < combo->count(); ++i) lines << combo->itemText(i);
    return lines;
}

}  // namespace

class ProjectTreeTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_program = std::make_unique<CVBProgram>("synthetic.exe");
        m_bytes = FormBytes();
        // 0: a user control first, so its folder comes first
        size_t uc = m_bytes.Add("Meter", 40);
        // 1: a form with a control array member, a button and an external control
        size_t form = m_bytes.Add("Form1", 13);
        size_t array = m_bytes.Add("Option1", 6);
        size_t button = m_bytes.Add("Command1", 4);
        size_t grid = m_bytes.Add("Grid1", 255, "MSFlexGridLib.MSFlexGrid");
        size_t plain = m_bytes.Add("Thing1", 255, "NoDot");
        // 2: an MDI form, sharing the form folder
        size_t mdi = m_bytes.Add("Main", 20);
        // 3: a number above the class in its key: still a form, the class byte decides
        size_t odd = m_bytes.Add("Odd", 13);
        // 4: a designer whose name runs past the file
        size_t cut = m_bytes.AddCutShort();
        m_bytes.CopyTo(*m_program);

        auto record = [&](size_t at, uint32_t key) {
            return ControlRecord{PropertyValue{key, 0, m_program->MutableFileCopy() + at, nullptr}};
        };
        m_program->m_forms = {
            {record(uc, Key(40))},
            {record(form, Key(13)), record(array, Key(6, 2, 7)), record(button, Key(4, 3)), record(grid, Key(255, 4)),
             record(plain, Key(255, 5))},
            {record(mdi, Key(20))},
            {record(odd, Key(13, 1))},
            {record(cut, Key(255))},
        };
        // Form1's handlers: group 0 for control number 3; group 1 only holds a procedure
        // found through a call (index -1), which never matches a control.
        ProcList formProcs;
        formProcs.groups = {{ProcRecord{-1, "", "sub_00401000", 0, 0}},
                            {ProcRecord{3, "Command1", "Click", 0, 0}}};
        formProcs.objectIndex = 7;
        m_program->m_codeLists = {formProcs, ProcList{}};
        // Paired by object, not by position: Form1's list comes first, the user control has none.
        m_formProcLists = {kNoProcList, 0, kNoProcList, kNoProcList, kNoProcList};
    }
    void cleanup() { m_program.reset(); }

    void foldersInFirstUseOrder() {
        CProjectTreeBar bar;
        bar.FillProjectTree(*m_program, m_formProcLists, 1);
        QTreeWidget* tree = bar.Tree();
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QVERIFY(root->font(0).bold());
        QCOMPARE(CProjectTreeBar::ItemData(root), kRootItemData);
        QCOMPARE(Children(root), (QStringList{"用户控件", "窗体", "设计器"}));
        QCOMPARE(Children(root->child(0)), QStringList{"Meter"});
        QCOMPARE(Children(root->child(1)), (QStringList{"Form1", "Main", "Odd"}));
        QCOMPARE(Children(root->child(2)), QStringList{""});
        for (int i = 0; i < root->childCount(); ++i) {
            QCOMPARE(CProjectTreeBar::ItemData(root->child(i)), kFolderItemData);
            QVERIFY(root->child(i)->isExpanded());
        }
        // Filled, the tree shows every object and has the root selected, so the summary shows.
        QVERIFY(root->isExpanded());
        QCOMPARE(tree->currentItem(), root);
        QCOMPARE(CProjectTreeBar::ItemData(tree->selectedItems().value(0)), kRootItemData);

        // Nodes carry indexes: the form's position, and the object whose code they open.
        QTreeWidgetItem* form1 = root->child(1)->child(0);
        QCOMPARE(CProjectTreeBar::ItemData(form1), qintptr{1});
        QCOMPARE(CProjectTreeBar::ObjectIndexOf(form1), int64_t{7});
        QSignalSpy activated(&bar, &CProjectTreeBar::ObjectActivated);
        emit tree->itemDoubleClicked(form1, 0);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().value<uint32_t>(), 7u);
        // Entry 4 is paired with no code list: its node opens none.
        QTreeWidgetItem* designer = root->child(2)->child(0);
        QCOMPARE(CProjectTreeBar::ItemData(designer), qintptr{4});
        QCOMPARE(CProjectTreeBar::ObjectIndexOf(designer), kNoCodeObject);
        emit tree->itemDoubleClicked(designer, 0);
        QCOMPARE(activated.size(), 1);
    }

    // Enter on the focused tree does what a double click does.
    void enterOpensWhatADoubleClickOpens() {
        CProjectTreeBar bar;
        bar.FillProjectTree(*m_program, m_formProcLists, 1);
        bar.show();
        QTreeWidget* tree = bar.Tree();
        tree->collapseAll();
        tree->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&bar) || tree->hasFocus());
        QSignalSpy activated(&bar, &CProjectTreeBar::ObjectActivated);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        tree->setCurrentItem(root);
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(root->isExpanded());
        QTreeWidgetItem* forms = root->child(1);
        tree->setCurrentItem(forms);
        QTest::keyClick(tree, Qt::Key_Enter);
        QVERIFY(forms->isExpanded());
        tree->setCurrentItem(forms->child(0));
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(activated.size(), 1);
        QCOMPARE(activated.front().front().value<uint32_t>(), 7u);
        tree->setCurrentItem(forms);
        QTest::keyClick(tree, Qt::Key_Return);
        QVERIFY(!forms->isExpanded());
        QCOMPARE(activated.size(), 1);
    }

    void noProceduresWithoutTheCodeListing() {
        CProjectTreeBar bar;
        bar.FillProjectTree(*m_program, m_formProcLists, 0);
        QCOMPARE(CProjectTreeBar::ObjectIndexOf(bar.Tree()->topLevelItem(0)->child(1)->child(0)), kNoCodeObject);
    }

    void objectListOfTheSelectedNode() {
        AnalysisSettings settings;
        CProjectTreeBar tree;
        CPropertyBar properties(settings, [this] { return m_program.get(); });
        properties.SetFormProcLists(m_formProcLists);
        connect(&tree, &CProjectTreeBar::ItemSelected, &properties, &CPropertyBar::OnSelectItem);
        QSignalSpy selected(&properties, &CPropertyBar::ObjectSelected);
        tree.FillProjectTree(*m_program, m_formProcLists, 1);
        QTreeWidgetItem* root = tree.Tree()->topLevelItem(0);

        tree.Tree()->setCurrentItem(root->child(1)->child(0));
        QCOMPARE(ComboLines(properties.ObjectCombo()),
                 (QStringList{"Form1   Form", "Option1(7)   OptionButton", "Command1   CommandButton",
                              "Grid1   MSFlexGrid", "Thing1   NoDot"}));
        QCOMPARE(properties.ObjectCombo()->currentIndex(), 0);
        QCOMPARE(selected.count(), 1);

        properties.ObjectCombo()->setCurrentIndex(2);
        QCOMPARE(properties.SelectedRecords().record, &m_program->m_forms[1][2]);
        QCOMPARE(properties.SelectedRecords().group, &m_program->m_codeLists[0].groups[1]);
        properties.ObjectCombo()->setCurrentIndex(1);
        QCOMPARE(properties.SelectedRecords().group, nullptr);

        tree.Tree()->setCurrentItem(root->child(1));
        QCOMPARE(properties.ObjectCombo()->count(), 0);
        QVERIFY(properties.GridArea()->isHidden());
        tree.Tree()->setCurrentItem(root);
        QCOMPARE(properties.ObjectCombo()->count(), 0);

        settings.m_bParseEvents = 0;
        tree.Tree()->setCurrentItem(root->child(1)->child(0));
        properties.ObjectCombo()->setCurrentIndex(2);
        QCOMPARE(properties.SelectedRecords().record, &m_program->m_forms[1][2]);
        QCOMPARE(properties.SelectedRecords().group, nullptr);

        // The records are looked up when asked: a program that lost them yields none.
        m_program->m_forms[1].resize(2);
        QCOMPARE(properties.SelectedRecords().record, nullptr);
        properties.ReleaseProgram();
        QCOMPARE(properties.ObjectCombo()->count(), 0);
        QCOMPARE(properties.SelectedObject(), nullptr);
    }

    void modeButtonsFollowTheSettings_data() {
        QTest::addColumn<int>("parseProperties");
        QTest::addColumn<int>("parseEvents");
        QTest::addColumn<int>("modeBefore");
        QTest::addColumn<bool>("propertiesEnabled");
        QTest::addColumn<bool>("propertiesChecked");
        QTest::addColumn<bool>("eventsEnabled");
        QTest::addColumn<bool>("eventsChecked");
        QTest::addColumn<int>("modeAfter");
        QTest::newRow("both, events mode") << 1 << 1 << 0 << true << false << true << true << 0;
        QTest::newRow("both, property mode") << 1 << 1 << 1 << true << true << true << false << 1;
        QTest::newRow("properties only") << 1 << 0 << 0 << true << true << false << false << 1;
        QTest::newRow("events only") << 0 << 1 << 1 << false << false << true << true << 0;
        QTest::newRow("neither") << 0 << 0 << 0 << false << false << false << false << 1;
    }
    void modeButtonsFollowTheSettings() {
        QFETCH(int, parseProperties);
        QFETCH(int, parseEvents);
        QFETCH(int, modeBefore);
        AnalysisSettings settings;
        settings.m_bParseProperties = parseProperties;
        settings.m_bParseEvents = parseEvents;
        CPropertyBar bar(settings);
        bar.m_bPropertyMode = modeBefore;
        bar.UpdateToolbar();
        QAction* properties = bar.ToolbarAction(32829);
        QAction* events = bar.ToolbarAction(32830);
        QTEST(properties->isEnabled(), "propertiesEnabled");
        QTEST(properties->isChecked(), "propertiesChecked");
        QTEST(events->isEnabled(), "eventsEnabled");
        QTEST(events->isChecked(), "eventsChecked");
        QTEST(bar.m_bPropertyMode, "modeAfter");
    }

private:
    std::unique_ptr<CVBProgram> m_program;
    FormBytes m_bytes;
    std::vector<int32_t> m_formProcLists;
};

QTEST_MAIN(ProjectTreeTest)
#include "ProjectTreeTest.moc"
