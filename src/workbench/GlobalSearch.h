// The search of the whole program (Ctrl+Shift+F): a bar at the bottom of the main window
// with a search box and the list of what was found, each row opening its place: a line
// of a listing or of the decompiled source in its code view, a string in the string
// window, a control in its object's code view. The search runs in steps between events,
// so that the window stays responsive on the largest program; it stops when the program
// changes or closes.
#pragma once

#include <QDockWidget>
#include <QTimer>
#include <memory>
#include <vector>

#include "search/ProgramSearch.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qm {

class CVBEditorApp;

class CGlobalSearchBar : public QDockWidget {
    Q_OBJECT
public:
    CGlobalSearchBar(CVBEditorApp& app, QWidget* parent);
    ~CGlobalSearchBar() override;

    // Shows the bar with the keyboard in its search box.
    void Activate();
    // Searches the open program for text; the list fills as the search goes on.
    void Search(const QString& text);
    bool Searching() const { return m_pSearch != nullptr; }
    QLineEdit* SearchBox() const { return m_pBox; }
    QTreeWidget* Results() const { return m_pResults; }
    const std::vector<SearchHit>& Hits() const { return m_hits; }
    // Opens the place of the hit at row of the list.
    bool OpenHit(int row);

private:
    void OnStep();
    void Stop();
    void ShowStatus();

    CVBEditorApp& m_app;
    QLineEdit* m_pBox;
    QLabel* m_pStatus;
    QTreeWidget* m_pResults;
    QTimer m_stepTimer;
    std::unique_ptr<ProgramSearch> m_pSearch;
    std::vector<SearchHit> m_hits;
};

}  // namespace qm
