/*
 * Builds and runs the project tree dock. FillProjectTree rebuilds the tree from a CVBProgram: one
 * root, a folder per kind made on first use, a node per form-like object, and then a node per
 * module or class. Each node carries an item-data value in one role; where a code listing exists,
 * it also carries an object index in a second role. Selection sends the item data out through
 * ItemSelected. A double click, or Enter, on a node with an object index emits ObjectActivated.
 * m_folders caches the folder items across addNode calls and is reset together with the tree.
 */
#include "workbench/ProjectTreeBar.h"

#include <QAction>
#include <QPainter>
#include <QVBoxLayout>

#include "analysis/FormCode.h"
#include "analysis/ProjectObjects.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "workbench/ControlRecordText.h"
#include "workbench/Icons.h"
#include "workbench/PropertyBar.h"

namespace qm {

namespace {

// Folder and image of each kind of form-like object; an object of any other kind gets no node.
struct ObjectKindRow {
    FormKind kind;
    // Index into both kFolderTexts and m_folders.
    size_t folder;
    // Image number passed to TreeImage.
    int image;
};

constexpr const char* kFolderTexts[] = {
    QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "窗体"), QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "用户控件"),
    QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "属性页"), QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "设计器"),
    QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "模块"),   QT_TRANSLATE_NOOP("qm::CProjectTreeBar", "类模块")};

// Form and MdiForm both use folder 0, so they share one folder and differ only in their images.
constexpr ObjectKindRow kObjectKinds[] = {
    {FormKind::Form, 0, 2},
    {FormKind::MdiForm, 0, 6},
    {FormKind::UserControl, 1, 4},
    {FormKind::PropertyPage, 2, 5},
    {FormKind::Designer, 3, 9},
};

// Modules and classes follow the form-like objects, in the object table's order.
constexpr ObjectKindRow kCodeKinds[] = {
    {FormKind::Module, 4, 10},
    {FormKind::Class, 5, 11},
};

constexpr int kRootImage = 0;
constexpr int kFolderOpenImage = 1;
constexpr int kFolderClosedImage = 3;
// Roles on column 0: kItemDataRole holds the ItemData value, and kObjectIndexRole holds the code
// object index when one was set.
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kObjectIndexRole = Qt::UserRole + 1;

// The tree fills the bar's client area inside a one-pixel frame of the button-shadow colour.
class CTreeFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Dark));
        // The rect is shrunk by one pixel on the right and bottom so the outline stays inside the
        // widget; the layout's one-pixel margins keep the tree off it.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CProjectTreeBar::CProjectTreeBar(QWidget* parent) : QDockWidget(tr("工程"), parent) {
    setObjectName("109");
    auto* frame = new CTreeFrame(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    m_pTree = new QTreeWidget(frame);
    m_pTree->setObjectName("3");
    m_pTree->setHeaderHidden(true);
    m_pTree->setFrameShape(QFrame::NoFrame);
    // Context menus are suppressed on the tree.
    m_pTree->setContextMenuPolicy(Qt::PreventContextMenu);
    m_pTree->setExpandsOnDoubleClick(true);
    layout->addWidget(m_pTree);
    // A few rows stay in sight however the bars are arranged.
    frame->setMinimumSize(kMinimumBarWidth, 4 * m_pTree->fontMetrics().height());
    setWidget(frame);

    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CProjectTreeBar::OnSelectionChanged);
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, &CProjectTreeBar::OnItemDoubleClicked);
    // Enter does what a double click does: a node with children opens or closes, an object
    // opens its code.
    auto* enter = new QAction(m_pTree);
    enter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // WidgetShortcut limits Return and Enter to when the tree itself has focus.
    enter->setShortcutContext(Qt::WidgetShortcut);
    m_pTree->addAction(enter);
    connect(enter, &QAction::triggered, this, [this] {
        QTreeWidgetItem* item = m_pTree->currentItem();
        if (!item) return;
        // The node is toggled and then also offered for opening; for a folder, ObjectIndexOf gives
        // kNoCodeObject, so only the toggle takes effect.
        if (item->childCount() > 0) item->setExpanded(!item->isExpanded());
        OnItemDoubleClicked(item);
    });
    connect(m_pTree, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) {
        // Only folders switch icons; the root and the object nodes keep theirs as they open and
        // close.
        if (ItemData(item) == kFolderItemData) item->setIcon(0, TreeImage(kFolderOpenImage));
    });
    connect(m_pTree, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* item) {
        if (ItemData(item) == kFolderItemData) item->setIcon(0, TreeImage(kFolderClosedImage));
    });
}

qintptr CProjectTreeBar::ItemData(const QTreeWidgetItem* item) {
    // A null item reads as the root.
    return item ? item->data(0, kItemDataRole).value<qintptr>() : kRootItemData;
}

int64_t CProjectTreeBar::ObjectIndexOf(const QTreeWidgetItem* item) {
    const QVariant index = item ? item->data(0, kObjectIndexRole) : QVariant();
    // A node without the object-index role (the root, a folder, or any node when events were not
    // parsed) gives kNoCodeObject.
    return index.isValid() ? index.value<int64_t>() : kNoCodeObject;
}

void CProjectTreeBar::DeleteAllItems() {
    // Folder pointers are cleared along with the items clear() deletes, so addNode cannot reuse a
    // deleted folder.
    m_folders.fill(nullptr);
    m_pTree->clear();
}

void CProjectTreeBar::FillProjectTree(const CVBProgram& program, const std::vector<int32_t>& formProcLists,
                                      int parseEvents) {
    DeleteAllItems();
    auto* root = new QTreeWidgetItem(m_pTree, {ToQString(program.ToUtf8(program.ProjectName()))});
    root->setIcon(0, TreeImage(kRootImage));
    root->setData(0, kItemDataRole, QVariant::fromValue<qintptr>(kRootItemData));
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);

    // The node of an object of a kind, under the kind's folder (made on the first use).
    auto addNode = [&](const ObjectKindRow& kind, const std::string& name, qintptr itemData, int32_t list) {
        // A reference into m_folders, so a folder made here is found again for later nodes of the
        // same folder.
        QTreeWidgetItem*& folder = m_folders[kind.folder];
        if (!folder) {
            folder = new QTreeWidgetItem(root, {tr(kFolderTexts[kind.folder])});
            folder->setIcon(0, TreeImage(kFolderClosedImage));
            folder->setData(0, kItemDataRole, QVariant::fromValue<qintptr>(kFolderItemData));
        }
        auto* node = new QTreeWidgetItem(folder, {ToQString(name)});
        node->setIcon(0, TreeImage(kind.image));
        node->setData(0, kItemDataRole, QVariant::fromValue<qintptr>(itemData));
        // The object index is stored only when events are parsed and list is a valid index into
        // m_codeLists; a negative list is skipped.
        if (parseEvents && list >= 0 && static_cast<size_t>(list) < program.m_codeLists.size())
            node->setData(0, kObjectIndexRole,
                          QVariant::fromValue<int64_t>(program.m_codeLists[static_cast<size_t>(list)].objectIndex));
    };
    for (size_t i = 0; i < program.m_forms.size(); ++i) {
        const ControlList& controls = program.m_forms[i];
        // Objects whose kind is not in kObjectKinds get no node in this loop.
        const FormKind objectKind = ObjectKindOf(controls);
        for (const ObjectKindRow& row : kObjectKinds)
            if (row.kind == objectKind)
                addNode(row, program.ToUtf8(ControlRecordName(program.FileCopy(), controls.front())),
                        static_cast<qintptr>(i), i < formProcLists.size() ? formProcLists[i] : kNoProcList);
    }
    for (const ProjectObject& object : ProjectObjects(program))
        for (const ObjectKindRow& row : kCodeKinds)
            if (row.kind == object.kind) addNode(row, program.ToUtf8(object.name), kCodeItemData, object.procList);
    // Opened, the program shows its objects and its summary at once (each folder takes its
    // open image as it expands).
    root->setExpanded(true);
    // Expanding each folder fires itemExpanded, which switches it to the open-folder image.
    for (QTreeWidgetItem* folder : m_folders)
        if (folder) folder->setExpanded(true);
    // Making the root current selects it, which goes out through ItemSelected as kRootItemData.
    m_pTree->setCurrentItem(root);
}

void CProjectTreeBar::OnSelectionChanged() {
    QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    // Only the first selected item counts; an empty selection sends kNoItemData.
    emit ItemSelected(selected.isEmpty() ? kNoItemData : ItemData(selected.front()));
}

void CProjectTreeBar::OnItemDoubleClicked(QTreeWidgetItem* item) {
    const int64_t objectIndex = ObjectIndexOf(item);
    // The index is narrowed to uint32_t only after the kNoCodeObject check.
    if (objectIndex != kNoCodeObject) emit ObjectActivated(static_cast<uint32_t>(objectIndex), item->text(0));
}

}  // namespace qm
