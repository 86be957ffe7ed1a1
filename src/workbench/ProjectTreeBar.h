// The project tree ("工程"): the project, a folder per kind of form-like object in the
// order the kinds first occur, and one node per object.
#pragma once

#include <QDockWidget>
#include <QTreeWidget>
#include <array>
#include <memory>
#include <vector>

#include "code/ProcRecord.h"
#include "forms/FormRecords.h"

namespace qm {

class CVBProgram;

// What an object node stands for.
struct TreeItemData {
    const ControlList* controls = nullptr;
    const ProcList* procedures = nullptr;  // null unless the code listing was wanted
};

// Item data of the nodes that are not objects.
inline constexpr qintptr kRootItemData = 0;
inline constexpr qintptr kFolderItemData = -2;

class CProjectTreeBar : public QDockWidget {
    Q_OBJECT
public:
    explicit CProjectTreeBar(QWidget* parent = nullptr);

    // Rebuilds the tree from program; parseEvents decides whether nodes carry procedure
    // lists, formProcLists (FormProcLists of the engine) which list is each form's.
    void FillProjectTree(const CVBProgram& program, const std::vector<int32_t>& formProcLists, int parseEvents);
    void DeleteAllItems();

    QTreeWidget* Tree() const { return m_pTree; }
    static qintptr ItemData(const QTreeWidgetItem* item);

signals:
    // The selection's item data (message 1124 to the property bar).
    void ItemSelected(qintptr itemData);
    // An object node was double-clicked.
    void ObjectActivated(const TreeItemData* data, const QString& text);

private:
    void OnSelectionChanged();
    void OnItemDoubleClicked(QTreeWidgetItem* item);

    QTreeWidget* m_pTree;
    std::array<QTreeWidgetItem*, 4> m_folders{};  // 窗体, 用户控件, 属性页, 设计器
    // Item data outlives each fill: the property bar may still point at it.
    std::vector<std::unique_ptr<TreeItemData>> m_itemData;
};

}  // namespace qm
