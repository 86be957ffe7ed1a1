// The main window: menus, the standard toolbar, the status bar, the project tree and
// the property window docked on the left, and the tabbed area of the view windows.
#pragma once

#include <QMainWindow>
#include <QMdiArea>
#include <map>

#include "workbench/Navigation.h"
#include "workbench/VBEditorDoc.h"

class QMenu;

namespace qm {

class CVBEditorApp;
class CCopyableView;
class CEventFrame;
class CGlobalSearchBar;
class CChildFrame;
class CMessageBar;
class CProjectTreeBar;
class CPropertyBar;
class CStringView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CVBEditorApp& app);
    ~CMainFrame() override;

    // Rebuilds the tree from the open program.
    void FillProjectTree();
    // The save prompt, then: destroy the model, empty the tree and the property window,
    // close every view. 1 when closed, 0 when the user cancelled.
    int CloseProgram();
    // CloseProgram's two halves: the questions (a run to stop, edits to save; 1 when the
    // program may go) and the release of the model and of every window showing it.
    int PromptCloseProgram();
    void ReleaseProgram();
    void CloseAllViews();
    // Opens the view of this kind, or activates the one already open.
    void OpenOrActivateView(ViewKind kind);
    // Opens the code view of the object at objectIndex in the object table, or activates
    // the one already open; then, when procedure is given, jumps to the procedure whose
    // header reads "[procedure]". Null while no code can be shown.
    CEventFrame* OpenCodeView(uint32_t objectIndex, const QString& procedure = QString());

    // Where a string's use leads: the code view of the object (opened or activated),
    // at the procedure that takes the string.
    void GoToStringUse(uint32_t objectIndex, const QString& procedure);

    // The enabling (and check) pass over every command.
    void UpdateCommands();
    void UpdateRecentFiles();

    QAction* Action(int id) const;
    // The key's own action of a command whose key does otherwise than its menu item: the
    // edit commands (copy, cut, paste, undo, redo) and Alt+Enter; null for other ids.
    QAction* EditAccelerator(int id) const;
    QList<QAction*> RecentFileActions() const { return m_recentActions; }
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CProjectTreeBar* ProjectTree() const { return m_pProjectTree; }
    CPropertyBar* PropertyBar() const { return m_pPropertyBar; }
    CMessageBar* MessageBar() const { return m_pStatusBar; }
    QToolBar* StandardToolbar() const { return m_pToolbar; }
    // The picture window when it is the active view, else null.
    CChildFrame* ActivePictureFrame() const;
    // Back and Forward over the code views' jumps.
    CNavigationHistory& Navigation() { return m_navigation; }
    void GoBack();
    void GoForward();
    // The active code view and its current line; a place of no frame when none is active.
    CNavigationHistory::Place CurrentPlace() const;
    // The string window, opened or activated, with the string whose key is key selected.
    bool ShowString(uint32_t key);
    CGlobalSearchBar* GlobalSearch() const { return m_pGlobalSearch; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The docked bars keep their share of the window's width (maximising widens them).
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolbar();
    void CreateBars();
    void OnObjectActivated(uint32_t objectIndex, const QString& text);
    void OnSubWindowActivated();
    // The view of the active window when it is the string window, else null.
    CStringView* ActiveStringView() const;
    CEventFrame* ActiveCodeFrame() const;
    void ShowPlace(const std::optional<CNavigationHistory::Place>& place);
    void OnFilePrint();
    // The view of the active window when it copies, else null.
    CCopyableView* ActiveCopyableView() const;
    // Clipboard and undo commands: from an accelerator to a focused edit box, else (and from
    // the menu or the toolbar always) to the active view, which only copies.
    bool CanRouteEditCommand(int id, bool fromAccelerator) const;
    void RouteEditCommand(int id, bool fromAccelerator);
    void SaveLayout();

    CVBEditorApp& m_app;
    QMdiArea* m_pMdiArea;
    CMessageBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolbar = nullptr;
    CProjectTreeBar* m_pProjectTree = nullptr;
    CPropertyBar* m_pPropertyBar = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, QAction*> m_editAccelerators;
    std::map<QString, QMenu*> m_menus;
    QAction* m_pRecentPlaceholder = nullptr;
    QList<QAction*> m_recentActions;
    CNavigationHistory m_navigation;
    CGlobalSearchBar* m_pGlobalSearch = nullptr;
    QList<int> m_barSplit;  // the project and property bars' heights when the project bar was last hidden
};

}  // namespace qm
