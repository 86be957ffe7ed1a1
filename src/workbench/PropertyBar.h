// The property window ("属性"): the object list of the selected tree node, the mode
// toolbar and the area of the property grid below them.
#pragma once

#include <QComboBox>
#include <QDockWidget>
#include <QToolBar>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "model/ProcRecord.h"
#include "model/FormRecords.h"
#include "workbench/PropertyGrid.h"

namespace qm {

// The narrowest the project and property bars may be made.
inline constexpr int kMinimumBarWidth = 100;

class CVBProgram;
class CProjectSummaryView;
struct AnalysisSettings;

// One line of the object list, as indexes into the open program: the bar keeps no
// pointer into the model between events.
struct ObjectComboItem {
    uint32_t form = 0;     // in m_forms
    uint32_t control = 0;  // in that form's control list
    int32_t procList = -1;  // in m_codeLists: the form's procedures; -1 when it has none
    int32_t group = -1;     // in that list's groups: the control's handlers; -1 unless the code listing was wanted
};

// A line's records, looked up in the open program when asked; each null when it holds none.
// Use them at once: they are not valid past the event that asked.
struct ObjectRecords {
    const ControlRecord* record = nullptr;
    const ProcGroup* group = nullptr;
};

class CPropertyBar : public QDockWidget {
    Q_OBJECT
public:
    // The open program, asked for afresh whenever the bar needs it; null when none is open.
    using ProgramSource = std::function<const CVBProgram*()>;

    CPropertyBar(const AnalysisSettings& settings, ProgramSource program = {}, QWidget* parent = nullptr);

    // Which of m_codeLists is each form's (FormProcLists of the engine), as the tree was filled.
    void SetFormProcLists(std::vector<int32_t> formProcLists) { m_formProcLists = std::move(formProcLists); }
    // Message 1124: fills the object list from a tree node's item data (a form index), or
    // for the root shows the project summary in the grid's place.
    void OnSelectItem(qintptr itemData);
    // Empties the object list and hides the grid.
    void ClearPropertyWindow();
    // On ProgramClosing: empties the bar and forgets the program's pairing of forms and lists.
    void ReleaseProgram();
    // Shows the bar and gives the focus to what it shows: the grid, the summary or the object list.
    void FocusContent();
    // The enabling and check pass of the toolbar; it also makes the mode agree with the settings.
    void UpdateToolbar();

    QComboBox* ObjectCombo() const { return m_pCombo; }
    QWidget* GridArea() const { return m_pGrid; }
    CPropertyGrid* Grid() const { return m_pGrid; }
    CProjectSummaryView* Summary() const { return m_pSummary; }
    QAction* ToolbarAction(int id) const;
    const ObjectComboItem* SelectedObject() const;
    // The selected line's records in the open program.
    ObjectRecords SelectedRecords() const;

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
    ProgramSource m_program;
    std::vector<int32_t> m_formProcLists;
    QString m_strSha256;  // the open file's, made the first time the summary shows
    QWidget* m_pClient;
    QComboBox* m_pCombo;
    QToolBar* m_pToolbar;
    CPropertyGrid* m_pGrid;
    CProjectSummaryView* m_pSummary;
    std::map<int, QAction*> m_actions;
    std::vector<ObjectComboItem> m_items;

    friend class CPropertyBarClient;
};

}  // namespace qm
