// The project tree ("工程"): the project, a folder per kind of form-like object in the
// order the kinds first occur, then the folders of modules and classes likewise, and one
// node per object.
#pragma once

#include <QDockWidget>
#include <QTreeWidget>
#include <array>
#include <cstdint>
#include <vector>

namespace qm {

class CVBProgram;

// An object node's item data is its form's index in m_forms; the other nodes carry these
// (a module's or class's node: it has no controls to list).
inline constexpr qintptr kRootItemData = -1;
inline constexpr qintptr kFolderItemData = -2;
inline constexpr qintptr kCodeItemData = -3;
inline constexpr qintptr kNoItemData = -4;  // what the selection's change sends when nothing is selected
// What ObjectIndexOf gives for a node whose code cannot be opened.
inline constexpr int64_t kNoCodeObject = -1;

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
    // The object index whose code the node opens; kNoCodeObject when it opens none.
    static int64_t ObjectIndexOf(const QTreeWidgetItem* item);

signals:
    // The selection's item data (message 1124 to the property bar).
    void ItemSelected(qintptr itemData);
    // An object node with a procedure list was double-clicked.
    void ObjectActivated(uint32_t objectIndex, const QString& text);

private:
    void OnSelectionChanged();
    void OnItemDoubleClicked(QTreeWidgetItem* item);

    QTreeWidget* m_pTree;
    std::array<QTreeWidgetItem*, 6> m_folders{};  // 窗体, 用户控件, 属性页, 设计器, 模块, 类模块
};

}  // namespace qm
