/*
 * Main window of the workbench: a tabbed area of view windows, menus and a toolbar built from the
 * shared command table, the project and property bars on the left, and a program-wide search bar
 * below. The constructor must run CreateActions first, because CreateMenus, CreateToolbar and
 * CreateBars all look up the actions it stores in m_actions by command id. Each menu's aboutToShow
 * runs UpdateCommands, which sets the enabled, checked and text state of the actions from the
 * app's program and the active view. Edit commands go either to a focused edit box, when they come
 * from their keys, or to the program's edit history and the active view. Jumps to a string or a
 * procedure record the current place in m_navigation first, so Back and Forward can return to it.
 * Closing asks the target runner to stop and the app to save, then releases the program and saves
 * the layout.
 */
#include "workbench/MainFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "analysis/FormCode.h"
#include "workbench/CodeView.h"
#include "workbench/CommandIds.h"
#include "workbench/CommandTable.h"
#include "workbench/CopyableView.h"
#include "workbench/ExportCommands.h"
#include "workbench/GlobalSearch.h"
#include "workbench/TranslationCommands.h"
#include "workbench/Icons.h"
#include "workbench/MessageBar.h"
#include "workbench/PrintSupport.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"
#include "workbench/PictureView.h"
#include "workbench/StatusProgressCtrl.h"
#include "workbench/StringView.h"
#include "workbench/TargetRunner.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"
#include "workbench/QtText.h"

namespace qm {

namespace {

// Room for the menu, the toolbar, both bars and a view beside them.
constexpr QSize kMinimumWindowSize(480, 360);

// The standard toolbar; 0 is a separator.
constexpr int kToolbarButtons[] = {ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE,
                                   ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_NAVIGATE_BACK, ID_NAVIGATE_FORWARD, 0,
                                   ID_RUN_START, ID_RUN_STOP, 0, ID_APP_ABOUT};

// Pairs a command id with its icon; CreateActions sets each icon through m_actions, so every id
// listed here needs an action from the menu or accelerator table by then.
struct CommandIcon {
    int id;
    IconId icon;
};

constexpr CommandIcon kCommandIcons[] = {
    {ID_FILE_OPEN, IconId::Open},   {ID_FILE_SAVE, IconId::Save},     {ID_EDIT_CUT, IconId::Cut},
    {ID_EDIT_COPY, IconId::Copy},   {ID_EDIT_PASTE, IconId::Paste},   {ID_RUN_START, IconId::Start},
    {ID_RUN_STOP, IconId::Stop},    {ID_APP_ABOUT, IconId::About},    {ID_VIEW_PROJECT_BAR, IconId::ProjectBar},
    {ID_VIEW_PROPERTY_BAR, IconId::PropertyBar}, {ID_EDIT_UNDO, IconId::Undo},     {ID_EDIT_REDO, IconId::Redo},
};

// The icon size given to the standard toolbar; its buttons draw their icons at 32 x 32.
constexpr QSize kToolbarImageSize(32, 32);

// The focused widget seen as each of three edit box types; FocusedEdit fills it with qobject_cast,
// which leaves a pointer null when the type does not match, so at most one of the three is set.
struct EditTarget {
    QLineEdit* line = nullptr;
    QTextEdit* text = nullptr;
    QPlainTextEdit* plain = nullptr;

    // True only while the focus is a line edit, rich text edit or plain text edit.
    explicit operator bool() const { return line || text || plain; }
    bool HasSelection() const {
        if (line) return line->hasSelectedText();
        if (text) return text->textCursor().hasSelection();
        return plain && plain->textCursor().hasSelection();
    }
    // With none of the three set it reports read-only, so Can never offers Paste, Undo or Redo for
    // an empty target.
    bool ReadOnly() const {
        if (line) return line->isReadOnly();
        if (text) return text->isReadOnly();
        return !plain || plain->isReadOnly();
    }
    // Whether the box has typing of its own to take back (undo) or do again.
    bool HasStep(bool undo) const {
        // A line edit keeps its own undo stack; the two text edits keep theirs in their
        // QTextDocument, so both are read from the document.
        if (line) return undo ? line->isUndoAvailable() : line->isRedoAvailable();
        const QTextDocument* document = text ? text->document() : plain ? plain->document() : nullptr;
        return document && (undo ? document->isUndoAvailable() : document->isRedoAvailable());
    }
    // Whether the edit command id has something to act on.
    bool Can(int id) const {
        // The clipboard may hold no data at all, so clip can be null and Paste is then refused.
        const QMimeData* clip = QApplication::clipboard()->mimeData();
        switch (id) {
        case ID_EDIT_COPY:
        case ID_EDIT_CUT:
            return HasSelection();
        case ID_EDIT_PASTE:
            // Paste needs a writable box and text on the clipboard; other clipboard formats do not
            // count.
            return !ReadOnly() && clip && clip->hasText();
        case ID_EDIT_UNDO:
        case ID_EDIT_REDO:
            // The id itself chooses the undo or redo stack: true for Undo, false for Redo.
            return !ReadOnly() && HasStep(id == ID_EDIT_UNDO);
        default:
            return false;
        }
    }
    // Calls the command on each set pointer, which is only one; it does not check Can, so
    // RouteEditCommand checks through CanRouteEditCommand before calling it.
    void Run(int id) {
        switch (id) {
        case ID_EDIT_COPY:
            if (line) line->copy();
            if (text) text->copy();
            if (plain) plain->copy();
            break;
        case ID_EDIT_CUT:
            if (line) line->cut();
            if (text) text->cut();
            if (plain) plain->cut();
            break;
        case ID_EDIT_PASTE:
            if (line) line->paste();
            if (text) text->paste();
            if (plain) plain->paste();
            break;
        case ID_EDIT_UNDO:
            if (line) line->undo();
            if (text) text->undo();
            if (plain) plain->undo();
            break;
        case ID_EDIT_REDO:
            if (line) line->redo();
            if (text) text->redo();
            if (plain) plain->redo();
            break;
        default:
            break;
        }
    }
};

// The five commands whose enabled state UpdateCommands takes from CanRouteEditCommand and whose
// keys get their own actions in CreateActions.
constexpr int kEditCommands[] = {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_EDIT_REDO};

// Undo and Redo differ from the other edit commands: when the box has no step of its own they fall
// back to the program's edit history.
bool IsHistoryCommand(int id) { return id == ID_EDIT_UNDO || id == ID_EDIT_REDO; }

// A menu text with the step it acts on after the command's own words, before its keys.
QString WithStep(const QString& text, const std::string& step) {
    // An empty step, such as when no history exists, leaves the menu text as it is.
    if (step.empty()) return text;
    QString label = QString::fromStdString(step);
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));  // names from the program are no mnemonics
    // The step goes before the tab that starts the key text: "&Undo\tCtrl+Z" with step "Rename"
    // gives "&Undo Rename\tCtrl+Z"; a text with no tab just gets " Rename" appended.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text + QLatin1Char(' ') + label : text.left(tab) + QLatin1Char(' ') + label + text.mid(tab);
}

// Linear search over the five ids of kEditCommands.
bool IsEditCommand(int id) { return std::find(std::begin(kEditCommands), std::end(kEditCommands), id) != std::end(kEditCommands); }

// Show or hide, whatever the command's check mark said: a bar may have been closed by its own button.
void ToggleVisible(QWidget* widget) { widget->setVisible(!widget->isVisible()); }

// A null focus widget gives a target with all three pointers null, which converts to false.
EditTarget FocusedEdit() {
    QWidget* focus = QApplication::focusWidget();
    return {qobject_cast<QLineEdit*>(focus), qobject_cast<QTextEdit*>(focus), qobject_cast<QPlainTextEdit*>(focus)};
}

}  // namespace

// Builds the whole window; the progress control is pointed at this window here and cleared in the
// destructor.
CMainFrame::CMainFrame(CVBEditorApp& app) : m_app(app) {
    setWindowTitle(AppTitle());
    setWindowIcon(Icon(IconId::App));
    setMinimumSize(kMinimumWindowSize);
    CStatusProgressCtrl::SetMainWindow(this);

    m_pMdiArea = new QMdiArea(this);
    // Tabbed view with closable tabs; OnSubWindowActivated hides the tab bar while no view window
    // is open.
    m_pMdiArea->setViewMode(QMdiArea::TabbedView);
    m_pMdiArea->setTabPosition(QTabWidget::North);
    m_pMdiArea->setTabsClosable(true);
    m_pMdiArea->setDocumentMode(true);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // Actions first: the menus, the toolbar and the bars connect to and add entries of m_actions
    // by id.
    CreateActions();
    CreateMenus();
    CreateToolbar();
    m_pStatusBar = new CMessageBar(this);
    setStatusBar(m_pStatusBar);
    CreateBars();

    // restoreState can only place toolbars and dock widgets that already exist, matching them by
    // object name, so both restores follow CreateToolbar and CreateBars.
    restoreGeometry(WorkbenchSettings::Value("MainWindow/Geometry").toByteArray());
    restoreState(WorkbenchSettings::Value("MainWindow/State").toByteArray());
    // Both calls use m_pRecentPlaceholder, which CreateMenus sets from the menu entry
    // ID_FILE_MRU_FILE1.
    UpdateRecentFiles();
    OnSubWindowActivated();
}

CMainFrame::~CMainFrame() {
    // The base class hides the view windows and the bars after this object's members are gone.
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    // Both disconnects cut every connection from that sender to this object, so no slot of
    // CMainFrame runs while the base class tears the children down.
    disconnect(m_pProjectTree, nullptr, this, nullptr);
    // Clears the pointer set in the constructor, so the progress control no longer refers to this
    // window.
    CStatusProgressCtrl::SetMainWindow(nullptr);
}

// Creates one QAction per command id, first from the menu table and then from the accelerator
// table, and wires the click handlers, keys, icons and check marks.
void CMainFrame::CreateActions() {
    // Handlers by command id; an id with no entry gets an action that does nothing on its own
    // unless another method connects it, as CreateToolbar and CreateBars do for the bar toggles.
    const std::map<int, std::function<void()>> handlers{
        {ID_FILE_OPEN, [this] { m_app.OnFileOpen(); }},
        {ID_FILE_SAVE, [this] { m_app.SaveProgram(); }},
        {ID_FILE_SAVE_AS, [this] { m_app.SaveProgramAs(); }},
        {ID_FILE_CLOSE, [this] { CloseProgram(); }},
        {ID_SETTINGS, [this] { m_app.OnSettings(); }},
        {ID_APP_ABOUT, [this] { m_app.OnAppAbout(); }},
        {ID_APP_EXIT, [this] { close(); }},
        {ID_EXPORT_PROJECT, [this] { ExportProjectCommand(this, *m_app.Program(), m_app.Sink(), false); }},
        {ID_EXPORT_PROJECT_WITH_CODE, [this] { ExportProjectCommand(this, *m_app.Program(), m_app.Sink(), true); }},
        {ID_EXPORT_PICTURES, [this] { ExportPicturesCommand(this, *m_app.Program(), m_app.Sink()); }},
        {ID_EXPORT_TEXTS, [this] { ExportTextsCommand(this, m_app); }},
        {ID_IMPORT_TEXTS, [this] { ImportTextsCommand(this, m_app); }},
        {ID_VIEW_PICTURES,
         [this] {
             // The window opens on the picture item chosen in the property window.
             int form = 0, control = 0;
             // The picture item is taken only when the grid is visible and its current item is a
             // picture; otherwise the picture window opens or is brought forward as it stands.
             QString property;
             if (m_pPropertyBar->Grid()->isVisible() && m_pPropertyBar->Grid()->CurrentPictureItem(form, control, property))
                 ShowPictureOf(m_app, form, control, property);
             else
                 OpenOrActivateView(ViewKind::Picture);
         }},
        {ID_VIEW_STRINGS, [this] { OpenOrActivateView(ViewKind::String); }},
        {ID_VIEW_HEX, [this] { OpenOrActivateView(ViewKind::Hex); }},
        {ID_FIND_NEXT, [this] {
             // Only the active window counts: a string window is tried first, then a code view,
             // and any other active window ignores the command.
             if (CStringView* view = ActiveStringView()) view->OnFindNext();
             else if (CEventFrame* code = ActiveCodeFrame()) code->OnFindNext();
         }},
        {ID_FIND_PREVIOUS, [this] {
             if (CStringView* view = ActiveStringView()) view->OnFindPrevious();
             else if (CEventFrame* code = ActiveCodeFrame()) code->OnFindPrevious();
         }},
        {ID_WINDOW_CLOSE_ALL, [this] { CloseAllViews(); }},
        {ID_FILE_PRINT, [this] { OnFilePrint(); }},
        {ID_EDIT_COPY, [this] { RouteEditCommand(ID_EDIT_COPY, false); }},
        {ID_EDIT_CUT, [this] { RouteEditCommand(ID_EDIT_CUT, false); }},
        {ID_EDIT_PASTE, [this] { RouteEditCommand(ID_EDIT_PASTE, false); }},
        {ID_EDIT_UNDO, [this] { RouteEditCommand(ID_EDIT_UNDO, false); }},
        {ID_EDIT_REDO, [this] { RouteEditCommand(ID_EDIT_REDO, false); }},
        {ID_RUN_START,
         [this] {
             // Without an open program Start does nothing.
             if (CVBProgram* program = m_app.Program()) m_app.TargetRunner().Start(*program);
         }},
        {ID_RUN_STOP, [this] { m_app.TargetRunner().Stop(); }},
        {ID_NAVIGATE_BACK, [this] { GoBack(); }},
        {ID_NAVIGATE_FORWARD, [this] { GoForward(); }},
        {ID_EDIT_FIND, [this] {
             if (CStringView* view = ActiveStringView()) view->FocusFindBox();
             else if (CEventFrame* code = ActiveCodeFrame()) code->FocusFindBox();
         }},
        {ID_GLOBAL_SEARCH, [this] { m_pGlobalSearch->Activate(); }},
        {ID_EXPORT_SYMBOLS, [this] { ExportSymbolsCommand(this, *m_app.Program(), m_app.Notes(), m_app.Sink()); }},
    };
    // Takes a reference into m_actions, so the first call for an id creates its action and later
    // calls return early; an id found in both tables shares one action, and an id found only among
    // the accelerators gets empty text.
    auto make = [&](int id, std::string_view text) {
        QAction*& action = m_actions[id];
        if (action) return;
        action = new QAction(CommandText(text), this);
        action->setStatusTip(StatusText(id));
        if (!ToolTipText(id).isEmpty()) action->setToolTip(ToolTipText(id));
        // connect keeps its own copy of the handler, so the local map may go when CreateActions
        // returns.
        if (auto it = handlers.find(id); it != handlers.end()) connect(action, &QAction::triggered, this, it->second);
    };
    for (const MenuEntry& entry : MainMenu())
        if (entry.id != 0) make(entry.id, entry.text);
    for (const Accelerator& accelerator : Accelerators()) {
        // Makes sure an accelerator-only command still has an action in m_actions before its key
        // is added.
        make(accelerator.id, {});
        QAction* action = m_actions[accelerator.id];
        if (accelerator.id == ID_VIEW_PROPERTY_BAR) {
            // The key takes the user to the property window (shown, focused); only the menu
            // and the toolbar hide it.
            QAction*& key = m_editAccelerators[accelerator.id];
            // Created once per id; a second accelerator row for the same id adds its key to the
            // same action.
            if (!key) {
                key = new QAction(this);
                connect(key, &QAction::triggered, this, [this] { m_pPropertyBar->FocusContent(); });
            }
            action = key;
        } else if (IsEditCommand(accelerator.id)) {
            // The key of an edit command has an action of its own: it reaches a focused edit box
            // first, while the menu's and toolbar's command goes to the active view.
            QAction*& key = m_editAccelerators[accelerator.id];
            if (!key) {
                key = new QAction(this);
                // The id is captured by value, so each key routes its own command with
                // fromAccelerator set.
                connect(key, &QAction::triggered, this, [this, id = accelerator.id] { RouteEditCommand(id, true); });
            }
            action = key;
        }
        // Appends to the existing shortcuts rather than replacing them, so several accelerator
        // rows for one command give it several keys.
        action->setShortcuts(action->shortcuts() << QKeySequence(FromView(accelerator.keys)));
        addAction(action);  // accelerators work whether or not a menu shows the command
    }
    // Icons go on the shared actions, so the menu entries and the toolbar buttons show the same
    // icon.
    for (const CommandIcon& row : kCommandIcons) m_actions[row.id]->setIcon(Icon(row.icon));
    // Back and Forward take the platform style's arrows rather than an icon from the table.
    m_actions[ID_NAVIGATE_BACK]->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_actions[ID_NAVIGATE_FORWARD]->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    // Made checkable so that UpdateCommands can show whether each bar is visible.
    for (int id : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_PROJECT_BAR, ID_VIEW_PROPERTY_BAR})
        m_actions[id]->setCheckable(true);
}

// Builds one popup per distinct popup name, created at its first entry, so the popups appear in
// the order the table first names them.
void CMainFrame::CreateMenus() {
    menuBar()->setObjectName("59398");
    for (const MenuEntry& entry : MainMenu()) {
        QString popup = FromView(entry.popup);
        QMenu*& menu = m_menus[popup];
        if (!menu) {
            menu = menuBar()->addMenu(CommandText(entry.popup));
            // Each popup refreshes every command's state just before it opens.
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
        }
        if (entry.id == 0) {
            menu->addSeparator();
        } else if (entry.id == ID_FILE_MRU_FILE1) {
            // A disabled item marking where the recent files go; UpdateRecentFiles inserts them
            // above it and shows it only while the list is empty.
            m_pRecentPlaceholder = m_actions[entry.id];
            m_pRecentPlaceholder->setEnabled(false);
            menu->addAction(m_pRecentPlaceholder);
        } else {
            menu->addAction(m_actions[entry.id]);
        }
    }
}

void CMainFrame::CreateToolbar() {
    m_pToolbar = new QToolBar(CommandText(kToolbarCaption), this);
    // restoreState finds the toolbar again by this object name.
    m_pToolbar->setObjectName("59392");
    m_pToolbar->setIconSize(kToolbarImageSize);
    m_pToolbar->setMovable(false);  // the standard toolbar is locked
    // A 0 in kToolbarButtons becomes a separator; every other id must already have an action.
    for (int id : kToolbarButtons) {
        if (id == 0)
            m_pToolbar->addSeparator();
        else
            m_pToolbar->addAction(m_actions[id]);
    }
    addToolBar(Qt::TopToolBarArea, m_pToolbar);
    // The bar commands flip the actual visibility instead of following their check state, as
    // ToggleVisible explains.
    connect(m_actions[ID_VIEW_TOOLBAR], &QAction::triggered, this, [this] { ToggleVisible(m_pToolbar); });
    connect(m_actions[ID_VIEW_STATUS_BAR], &QAction::triggered, this, [this] { ToggleVisible(m_pStatusBar); });
}

// Creates the project tree, the property bar and the search bar, places them, and connects them to
// each other, to the app and to the commands.
void CMainFrame::CreateBars() {
    m_pProjectTree = new CProjectTreeBar(this);
    m_pProjectTree->setWindowIcon(Icon(IconId::ProjectBar));
    m_pPropertyBar = new CPropertyBar(m_app, [this] { return m_app.Program(); }, this);
    m_pPropertyBar->setWindowIcon(Icon(IconId::PropertyBar));
    // Both bars may dock on any side of the window or float.
    for (QDockWidget* bar : {static_cast<QDockWidget*>(m_pProjectTree), static_cast<QDockWidget*>(m_pPropertyBar)})
        bar->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(Qt::LeftDockWidgetArea, m_pProjectTree);
    // The property bar goes below the project tree, sharing the left dock area.
    splitDockWidget(m_pProjectTree, m_pPropertyBar, Qt::Vertical);
    // The bars start at 200 x 200 and may then be made narrower or lower.
    resizeDocks({m_pProjectTree}, {200}, Qt::Horizontal);
    // Sets the starting heights of both bars to 200 each; Qt may then adjust them to fit the
    // space.
    resizeDocks({m_pProjectTree, m_pPropertyBar}, {200, 200}, Qt::Vertical);

    // Hiding the project bar hands its height to the property bar, and showing it again
    // would leave the grid little more than its title: the split is kept and given back.
    connect(m_pProjectTree, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        // The two bars share one height only while both are docked in the same area; a floating
        // bar or a split across areas skips the save and restore.
        const bool stacked = !m_pProjectTree->isFloating() && !m_pPropertyBar->isFloating() &&
                             dockWidgetArea(m_pProjectTree) == dockWidgetArea(m_pPropertyBar);
        // With the property bar hidden there is no space to give back, so nothing is saved or
        // restored.
        if (!stacked || !m_pPropertyBar->isVisible()) return;
        if (!visible) {
            // Saves both heights as the tree hides; for example 300 and 400.
            m_barSplit = {m_pProjectTree->height(), m_pPropertyBar->height()};
        } else if (!m_barSplit.isEmpty()) {
            // Deferred to the next event loop pass so the dock layout has placed the shown tree
            // first; the split is captured by value, so 300 and 400 come back even if m_barSplit
            // changes later.
            QTimer::singleShot(0, this, [this, split = m_barSplit] {
                resizeDocks({m_pProjectTree, m_pPropertyBar}, split, Qt::Vertical);
            });
        }
    });
    // Same pattern as the toolbar toggles, for the two bars.
    connect(m_actions[ID_VIEW_PROJECT_BAR], &QAction::triggered, this, [this] { ToggleVisible(m_pProjectTree); });
    connect(m_actions[ID_VIEW_PROPERTY_BAR], &QAction::triggered, this, [this] { ToggleVisible(m_pPropertyBar); });
    // The search of the whole program, below the views until it is first asked for.
    m_pGlobalSearch = new CGlobalSearchBar(m_app, this);
    // Docked at the bottom, then hidden until Activate shows it.
    addDockWidget(Qt::BottomDockWidgetArea, m_pGlobalSearch);
    m_pGlobalSearch->hide();
    // Selecting an item in the tree shows its properties in the property bar.
    connect(m_pProjectTree, &CProjectTreeBar::ItemSelected, m_pPropertyBar, &CPropertyBar::OnSelectItem);
    connect(m_pProjectTree, &CProjectTreeBar::ObjectActivated, this, &CMainFrame::OnObjectActivated);
    // When the program closes, the tree empties and the bar and its grid let go of the program,
    // before ReleaseProgram discards it.
    connect(&m_app, &CVBEditorApp::ProgramClosing, m_pProjectTree, &CProjectTreeBar::DeleteAllItems);
    connect(&m_app, &CVBEditorApp::ProgramClosing, m_pPropertyBar, &CPropertyBar::ReleaseProgram);

    CPropertyGrid* grid = m_pPropertyBar->Grid();
    // Edits in the grid mark the program as modified in the app.
    connect(grid, &CPropertyGrid::Modified, &m_app, &CVBEditorApp::SetModified);
    connect(&m_app, &CVBEditorApp::ProgramClosing, grid, &CPropertyGrid::ReleaseProgram);
    connect(&m_app, &CVBEditorApp::ProgramChanged, grid, &CPropertyGrid::Refresh);
    connect(m_pPropertyBar, &CPropertyBar::PictureButtonClicked, this,
            [this](int form, int control, const QString& property) { ShowPictureOf(m_app, form, control, property); });
    // An open picture window follows the picture item chosen in the grid.
    connect(m_pPropertyBar, &CPropertyBar::PictureItemSelected, this,
            [this](int form, int control, const QString& property) {
                // Only documents whose view is a picture window (CChildFrame) follow the choice;
                // other views are skipped.
                for (CVBEditorDoc* doc : m_app.Template(ViewKind::Picture).Documents())
                    if (auto* pictures = qobject_cast<CChildFrame*>(doc->View()))
                        pictures->SelectPicture(form, control, property);
            });
    connect(m_pPropertyBar, &CPropertyBar::EventButtonClicked, this,
            [this](quint32 objectIndex, const QString& controlName, const QString& procName) {
                // A record with only the control and procedure names set, used just to build the
                // header name that SelectProcedure looks for.
                ProcRecord handler;
                handler.controlName = controlName.toStdString();
                handler.procName = procName.toStdString();
                OpenCodeView(objectIndex, QString::fromStdString(ProcHeaderName(handler)));
            });
}

// A plain find, so asking for an unknown id returns null without adding an entry as operator[]
// would.
QAction* CMainFrame::EditAccelerator(int id) const {
    auto it = m_editAccelerators.find(id);
    return it == m_editAccelerators.end() ? nullptr : it->second;
}

// Same lookup for the command actions.
QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Rebuilds the recent-file entries of the first popup in the menu table from the saved list.
void CMainFrame::UpdateRecentFiles() {
    QMenu* menu = m_menus[FromView(MainMenu().front().popup)];
    // The old entries are taken out of the menu and deleted later, since one of them may be the
    // action whose trigger led here.
    for (QAction* action : m_recentActions) {
        menu->removeAction(action);
        action->deleteLater();
    }
    m_recentActions.clear();
    const QStringList files = WorkbenchSettings::RecentFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
        // Numbered from 1 with a mnemonic: the second file gets "&2 " before its path in native
        // separators.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), this);
        action->setStatusTip(StatusText(ID_FILE_MRU_FILE1));
        const QString path = files[i];
        // The path is captured by value, so each entry opens its own file.
        connect(action, &QAction::triggered, this, [this, path] { m_app.OnOpenRecentFile(path); });
        menu->insertAction(m_pRecentPlaceholder, action);
        m_recentActions << action;
    }
    // The placeholder shows only when there is no recent file.
    m_pRecentPlaceholder->setVisible(files.isEmpty());
}

// Runs before each menu opens and recomputes every command's enabled, checked and text state.
void CMainFrame::UpdateCommands() {
    const bool open = m_app.Program() != nullptr;

    m_actions[ID_FILE_SAVE]->setEnabled(m_app.CanSave());
    // Save As needs an open program whose view can be written.
    m_actions[ID_FILE_SAVE_AS]->setEnabled(open && m_app.Program()->m_view.writable());
    m_actions[ID_FILE_CLOSE]->setEnabled(open);
    m_actions[ID_VIEW_PICTURES]->setEnabled(open);
    m_actions[ID_VIEW_STRINGS]->setEnabled(open);
    m_actions[ID_VIEW_HEX]->setEnabled(open);
    // The exports read decoded property values.
    m_actions[ID_EXPORT_PICTURES]->setEnabled(open && m_app.m_bParseProperties);
    m_actions[ID_EXPORT_PROJECT]->setEnabled(open && m_app.m_bParseProperties);
    // The texts of a translation file are the decoded properties and the string constants.
    m_actions[ID_EXPORT_TEXTS]->setEnabled(open && m_app.m_bParseProperties && m_app.m_bParseStrings);
    m_actions[ID_IMPORT_TEXTS]->setEnabled(open && m_app.m_bParseProperties && m_app.m_bParseStrings);
    // The code comes from the P-code procedures of the event handlers the analysis listed.
    m_actions[ID_EXPORT_PROJECT_WITH_CODE]->setEnabled(open && m_app.m_bParseProperties && m_app.m_bParseEvents &&
                                                       m_app.Program()->m_bPCode);
    // A second Start would move the written copy over the backup.
    m_actions[ID_RUN_START]->setEnabled(open && !g_bTargetRunning);
    // Stop is enabled exactly when Start is not, while a program is open.
    m_actions[ID_RUN_STOP]->setEnabled(open && g_bTargetRunning);
    // Searching belongs to the string window and the code view.
    const bool canFind = ActiveStringView() || ActiveCodeFrame();
    m_actions[ID_FIND_NEXT]->setEnabled(canFind);
    m_actions[ID_FIND_PREVIOUS]->setEnabled(canFind);
    m_actions[ID_EDIT_FIND]->setEnabled(canFind);
    m_actions[ID_GLOBAL_SEARCH]->setEnabled(open);
    // Back and Forward follow what the navigation history still holds.
    m_actions[ID_NAVIGATE_BACK]->setEnabled(m_navigation.CanGoBack());
    m_actions[ID_NAVIGATE_FORWARD]->setEnabled(m_navigation.CanGoForward());
    // The symbols are the listing's procedures and the string constants.
    m_actions[ID_EXPORT_SYMBOLS]->setEnabled(open && m_app.m_bParseEvents);
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    // Print needs an active window whose widget is printable and can print now.
    const CPrintableView* printable = active ? PrintableView(active->widget()) : nullptr;
    m_actions[ID_FILE_PRINT]->setEnabled(printable && printable->CanPrint());
    // The menu and toolbar edit commands act on the active view; their keys stay enabled and
    // look for their target when pressed.
    for (int id : kEditCommands) m_actions[id]->setEnabled(CanRouteEditCommand(id, false));
    // Without a history the Undo and Redo texts stay without a step, as WithStep returns the text
    // unchanged.
    const EditHistory* history = m_app.History();
    m_actions[ID_EDIT_UNDO]->setText(WithStep(MenuText(ID_EDIT_UNDO), history ? history->UndoLabel() : std::string()));
    m_actions[ID_EDIT_REDO]->setText(WithStep(MenuText(ID_EDIT_REDO), history ? history->RedoLabel() : std::string()));
    // The checks follow the real visibility, since a bar may also be closed by its own button.
    m_actions[ID_VIEW_TOOLBAR]->setChecked(m_pToolbar->isVisible());
    m_actions[ID_VIEW_STATUS_BAR]->setChecked(m_pStatusBar->isVisible());
    m_actions[ID_VIEW_PROJECT_BAR]->setChecked(m_pProjectTree->isVisible());
    m_actions[ID_VIEW_PROPERTY_BAR]->setChecked(m_pPropertyBar->isVisible());
    // The property bar's own toolbar is refreshed along with the commands.
    m_pPropertyBar->UpdateToolbar();
}

// Null when no view window is active or the active one cannot copy.
CCopyableView* CMainFrame::ActiveCopyableView() const {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    return active ? CopyableView(active->widget()) : nullptr;
}

// Decides whether an edit command has a target. A key Ctrl+Z in a line edit with typing to undo
// returns true from the box; the menu's Undo looks only at the program history. For other commands
// a key with a focused box asks the box, and otherwise only Copy on a view that can copy is
// accepted, so Cut and Paste from the menu stay disabled.
bool CMainFrame::CanRouteEditCommand(int id, bool fromAccelerator) const {
    const EditTarget edit = FocusedEdit();
    // Undo and Redo keys take back the box's own typing first, then the program's edits.
    if (IsHistoryCommand(id)) {
        // Only a key reaches the box; when the box has no step, the program's history decides.
        if (fromAccelerator && edit && edit.Can(id)) return true;
        return id == ID_EDIT_UNDO ? m_app.CanUndo() : m_app.CanRedo();
    }
    if (fromAccelerator && edit) return edit.Can(id);
    CCopyableView* view = ActiveCopyableView();
    return id == ID_EDIT_COPY && view && view->CanCopy();
}

// Runs the command on the target CanRouteEditCommand found, after checking it again.
void CMainFrame::RouteEditCommand(int id, bool fromAccelerator) {
    if (!CanRouteEditCommand(id, fromAccelerator)) return;
    // An Undo or Redo key goes to the box only if the box can do it itself, else to the program
    // history; the last branch is reached only for Copy with a copyable active view, the one other
    // case CanRouteEditCommand accepts.
    if (EditTarget edit = FocusedEdit(); fromAccelerator && edit && (!IsHistoryCommand(id) || edit.Can(id)))
        edit.Run(id);
    else if (id == ID_EDIT_UNDO)
        m_app.Undo();
    else if (id == ID_EDIT_REDO)
        m_app.Redo();
    else
        ActiveCopyableView()->Copy();
}

// Does nothing without a program; the grid gets the program first, then the tree and the bar are
// filled.
void CMainFrame::FillProjectTree() {
    if (CVBProgram* program = m_app.Program()) {
        m_pPropertyBar->Grid()->SetProgram(program, &m_app.Sink(), m_app.History());
        // Computed once; the tree reads the lists before they are moved into the property bar.
        std::vector<int32_t> formProcLists = FormProcLists(*program);
        m_pProjectTree->FillProjectTree(*program, formProcLists, m_app.m_bParseEvents);
        m_pPropertyBar->SetFormProcLists(std::move(formProcLists));
    }
}

int CMainFrame::CloseProgram() {
    // Returns 1 when the program was closed and 0 when the user declined.
    if (!PromptCloseProgram()) return 0;
    ReleaseProgram();
    return 1;
}

int CMainFrame::PromptCloseProgram() {
    // The save prompt comes only after the runner agreed to stop; refusing either keeps the
    // program open.
    return m_app.TargetRunner().PromptStop() && m_app.PromptSaveProgram();
}

void CMainFrame::ReleaseProgram() {
    // The windows let go of the model before it goes (the bars on ProgramClosing).
    CloseAllViews();
    // Called after CloseAllViews, so no view window is left using the program when it is
    // discarded.
    m_app.DiscardProgram();
}

// Deletes the window of every document of the four view kinds, then updates the tabs and menus for
// the empty area.
void CMainFrame::CloseAllViews() {
    for (ViewKind kind : {ViewKind::Picture, ViewKind::Code, ViewKind::String, ViewKind::Hex}) {
        // Loops over a local vector rather than the template's own list, so the loop does not rely
        // on that list while frames are deleted.
        const std::vector<CVBEditorDoc*> documents = m_app.Template(kind).Documents();
        for (CVBEditorDoc* doc : documents)
            if (QMdiSubWindow* frame = doc->Frame()) delete frame;
    }
    // Deleting the windows may not pass through a normal activation, so the tabs, the window popup
    // and the title are updated here.
    OnSubWindowActivated();
}

// Brings forward the first document of the kind that has a window; only when none has one does it
// open a new document.
void CMainFrame::OpenOrActivateView(ViewKind kind) {
    for (CVBEditorDoc* doc : m_app.Template(kind).Documents()) {
        if (QMdiSubWindow* frame = doc->Frame()) {
            // showNormal brings back a minimized or maximized window before it is made active.
            frame->showNormal();
            m_pMdiArea->setActiveSubWindow(frame);
            return;
        }
    }
    m_app.Template(kind).OpenDocument(*m_pMdiArea);
}

CChildFrame* CMainFrame::ActivePictureFrame() const {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    return active ? qobject_cast<CChildFrame*>(active->widget()) : nullptr;
}

// Opens the object's code view without choosing a procedure; the name argument is ignored.
void CMainFrame::OnObjectActivated(uint32_t objectIndex, const QString&) { OpenCodeView(objectIndex); }

// Returns null when events were not parsed or no program is open. An existing code view of the
// same object is reused; otherwise a new document opens for it. A non-empty procedure name is then
// selected in the view.
CEventFrame* CMainFrame::OpenCodeView(uint32_t objectIndex, const QString& procedure) {
    if (!m_app.m_bParseEvents || !m_app.Program()) return nullptr;
    CDocTemplate& code = m_app.Template(ViewKind::Code);
    CEventFrame* view = nullptr;
    for (CVBEditorDoc* doc : code.Documents()) {
        if (doc->m_nObjectIndex == static_cast<int64_t>(objectIndex) && doc->Frame()) {
            doc->Frame()->showNormal();
            m_pMdiArea->setActiveSubWindow(doc->Frame());
            view = qobject_cast<CEventFrame*>(doc->View());
            break;
        }
    }
    // The object index is passed to the new document so that a later call finds it through
    // m_nObjectIndex.
    if (!view) view = qobject_cast<CEventFrame*>(code.OpenDocument(*m_pMdiArea, {}, static_cast<int>(objectIndex))->View());
    if (view && !procedure.isEmpty()) view->SelectProcedure(procedure);
    return view;
}

void CMainFrame::OnFilePrint() {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    // Does nothing when the active window is not printable.
    if (CPrintableView* view = active ? PrintableView(active->widget()) : nullptr) FilePrint(*view, this);
}

CStringView* CMainFrame::ActiveStringView() const {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    auto* frame = active ? qobject_cast<CStringFrame*>(active->widget()) : nullptr;
    // The active window must be a string frame; its inner view is returned.
    return frame ? frame->View() : nullptr;
}

CEventFrame* CMainFrame::ActiveCodeFrame() const {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    return active ? qobject_cast<CEventFrame*>(active->widget()) : nullptr;
}

void CMainFrame::GoToStringUse(uint32_t objectIndex, const QString& procedure) {
    // The place is recorded before the jump, so Back returns to where the user was.
    m_navigation.Record(CurrentPlace());
    OpenCodeView(objectIndex, procedure);
}

CNavigationHistory::Place CMainFrame::CurrentPlace() const {
    CEventFrame* code = ActiveCodeFrame();
    // With no active code view the place holds a null frame and line -1.
    return {code, code ? code->View()->Edit()->CurrentLine() : -1};
}

void CMainFrame::ShowPlace(const std::optional<CNavigationHistory::Place>& place) {
    if (!place) return;
    // Walks up from the code frame and activates each enclosing sub-window, which brings its tab
    // forward.
    for (QWidget* w = place->frame->parentWidget(); w; w = w->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) m_pMdiArea->setActiveSubWindow(sub);
    // Moves the code view to the recorded line.
    place->frame->View()->Edit()->GoToLine(place->line);
}

// Returns false when no string window could be made active or the key is not found by
// SelectString.
bool CMainFrame::ShowString(uint32_t key) {
    m_navigation.Record(CurrentPlace());
    OpenOrActivateView(ViewKind::String);
    CStringView* view = ActiveStringView();
    return view && view->SelectString(key);
}

// The current place is passed in along with the step back; ShowPlace ignores an empty result.
void CMainFrame::GoBack() { ShowPlace(m_navigation.Back(CurrentPlace())); }

void CMainFrame::GoForward() { ShowPlace(m_navigation.Forward(CurrentPlace())); }

// Runs on each activation change and after CloseAllViews, keeping the tab bar, the window popup,
// the recent-files text and the title in step with the view windows.
void CMainFrame::OnSubWindowActivated() {
    QMdiSubWindow* active = m_pMdiArea->activeSubWindow();
    const bool anyView = !m_pMdiArea->subWindowList().isEmpty();
    // The tabs show only while a view window is open.
    if (auto* tabs = m_pMdiArea->findChild<QTabBar*>()) tabs->setVisible(anyView);
    // Menu 129 while a view is active: the window popup, and "最近文件".
    m_menus[FromView(kWindowPopup)]->menuAction()->setVisible(active != nullptr);
    // The recent-files item takes a different text while a view window is active.
    m_pRecentPlaceholder->setText(CommandText(active ? kRecentFilesTextInView : kRecentFilesText));
    // The title is rebuilt for the newly active window.
    m_app.UpdateTitle();
}

bool CMainFrame::event(QEvent* event) {
    // Status tips from the menus and toolbar go to pane 0 of the message bar and are consumed
    // here, so QMainWindow's default handling never sees them.
    if (event->type() == QEvent::StatusTip) {
        m_pStatusBar->SetPaneText(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Scales the side bars' widths with the window's width, so they keep their share of it.
void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const int before = event->oldSize().width();
    const int after = event->size().width();
    // Skips the first sizing, when the old width is not positive, height-only changes, and resizes
    // of a hidden window.
    if (before <= 0 || after == before || !isVisible()) return;
    QList<QDockWidget*> bars;
    QList<int> widths;
    for (QDockWidget* bar : {static_cast<QDockWidget*>(m_pProjectTree), static_cast<QDockWidget*>(m_pPropertyBar)}) {
        if (bar->isFloating() || !bar->isVisible()) continue;
        const Qt::DockWidgetArea area = dockWidgetArea(bar);
        // Top and bottom docks do not take width from the views, so only left and right bars are
        // scaled.
        if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea) continue;
        bars << bar;
        // Widened to 64 bits before the multiplication so width times new width cannot overflow: a
        // 200 bar in a window going from 1000 to 1500 becomes 200 * 1500 / 1000 = 300.
        widths << static_cast<int>(static_cast<qint64>(bar->width()) * after / before);
    }
    if (!bars.isEmpty()) resizeDocks(bars, widths, Qt::Horizontal);
}

// Writes the same keys the constructor reads back with restoreGeometry and restoreState.
void CMainFrame::SaveLayout() {
    WorkbenchSettings::SetValue("MainWindow/Geometry", saveGeometry());
    WorkbenchSettings::SetValue("MainWindow/State", saveState());
}

// Closing follows CloseProgram's order: the runner must stop, then an open program must be saved
// or discarded, and refusing either keeps the window open; the layout is saved only when the
// window really closes.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_app.TargetRunner().PromptStop()) {
        event->ignore();
        return;
    }
    if (m_app.Program()) {
        if (!m_app.PromptSaveProgram()) {
            event->ignore();
            return;
        }
        ReleaseProgram();
    }
    SaveLayout();
    event->accept();
}

}  // namespace qm
