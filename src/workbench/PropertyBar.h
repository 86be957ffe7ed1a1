// The property window ("属性"): the object list of the selected tree node, the mode
// toolbar and the area of the property grid below them.
#pragma once

#include <QComboBox>
#include <QDockWidget>
#include <QToolBar>
#include <map>
#include <vector>

#include "code/ProcRecord.h"
#include "forms/FormRecords.h"
#include "workbench/PropertyGrid.h"

namespace qm {

class CVBProgram;
struct AnalysisSettings;
struct TreeItemData;

// One line of the object list.
struct ObjectComboItem {
    const ControlRecord* record = nullptr;
    const ProcGroup* group = nullptr;  // the control's handlers; null unless the code listing was wanted
};

class CPropertyBar : public QDockWidget {
    Q_OBJECT
public:
    CPropertyBar(const AnalysisSettings& settings, QWidget* parent = nullptr);

    // The program whose records the object list shows; null when none is open.
    void SetProgram(const CVBProgram* program) { m_pProgram = program; }
    // Message 1124: fills the object list from a tree node's item data.
    void OnSelectItem(qintptr itemData);
    // Empties the object list and hides the grid.
    void ClearPropertyWindow();
    // The enabling and check pass of the toolbar; it also makes the mode agree with the settings.
    void UpdateToolbar();

    QComboBox* ObjectCombo() const { return m_pCombo; }
    QWidget* GridArea() const { return m_pGrid; }
    CPropertyGrid* Grid() const { return m_pGrid; }
    QAction* ToolbarAction(int id) const;
    const ObjectComboItem* SelectedObject() const;

    // 1 shows the selected control's properties, 0 its event handlers.
    int m_bPropertyMode = 1;
    // The grid's order: alphabetical or by category.
    bool m_bAlphabetical = false;

signals:
    // The object list's selection changed, or the mode did; the grid is filled again.
    void ObjectSelected();
    // A picture item's button (properties mode): the control's picture of that property.
    void PictureButtonClicked(int form, int control, const QString& property);
    // A picture item became the grid's current row.
    void PictureItemSelected(int form, int control, const QString& property);
    // A handler's button (events mode): the object (its place in the object table) and the handler.
    void EventButtonClicked(quint32 objectIndex, const QString& controlName, const QString& procName);

private:
    void Layout();
    void SetPropertyMode(int mode);
    void SetAlphabetical(bool alphabetical);
    // The grid from the selected line: the control's items or its handlers.
    void FillPropertyGrid();

    const AnalysisSettings& m_settings;
    const CVBProgram* m_pProgram = nullptr;
    QWidget* m_pClient;
    QComboBox* m_pCombo;
    QToolBar* m_pToolbar;
    CPropertyGrid* m_pGrid;
    std::map<int, QAction*> m_actions;
    std::vector<ObjectComboItem> m_items;

    friend class CPropertyBarClient;
};

}  // namespace qm
