// quillmarsh-screenshots: renders the main window with a program open into PNG files,
// for the documentation: the empty window, the dialogs, the program open and the code
// of its first object with handlers; with an icon folder also the application icon in the
// icon theme's sizes (NxN/apps/quillmarsh.png), which is installed with the programs.
// Usage: quillmarsh-screenshots <program> <output folder> [<icon folder>].
// Runs with a settings file of its own so that the user's layout and recent files
// neither shape the pictures nor change; QUILLMARSH_LANG chooses their language as it does the workbench's.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "model/ProcRecord.h"
#include "forms/FormDecoder.h"
#include "workbench/AboutDlg.h"
#include "workbench/CodeView.h"
#include "workbench/GlobalSearch.h"
#include "workbench/CommandIds.h"
#include "workbench/Icons.h"
#include "workbench/Languages.h"
#include "workbench/MainFrame.h"
#include "workbench/PictureView.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/PropertyBar.h"
#include "workbench/SettingsDlg.h"
#include "workbench/StringView.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace {

bool Grab(QWidget& window, const QString& path) {
    QApplication::processEvents();
    if (window.grab().save(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The tree node of the form at index form of m_forms, or null.
QTreeWidgetItem* ObjectNode(QTreeWidget& tree, size_t form) {
    QTreeWidgetItem* root = tree.topLevelItem(0);
    for (int f = 0; root && f < root->childCount(); ++f) {
        for (int o = 0; o < root->child(f)->childCount(); ++o) {
            QTreeWidgetItem* node = root->child(f)->child(o);
            if (qm::CProjectTreeBar::ItemData(node) == static_cast<qintptr>(form)) return node;
        }
    }
    return nullptr;
}

// Makes row the grid's current item, as a click does, without its text selected in the editor.
void ShowCurrent(qm::CPropertyGrid& grid, const QModelIndex& row) {
    grid.View()->setCurrentIndex(row);
    if (auto* editor = qobject_cast<QLineEdit*>(grid.View()->indexWidget(row.siblingAtColumn(1)))) editor->deselect();
}

// The property window: the first form's first control with a caption, in properties
// mode; then the first control with handlers, in events mode.
bool GrabPropertyWindow(qm::CVBEditorApp& app, const QString& outDir) {
    qm::CMainFrame& frame = *app.MainFrame();
    qm::CPropertyBar& bar = *frame.PropertyBar();
    const qm::CVBProgram& program = *app.Program();
    // The later pictures show the main window as it was.
    const QByteArray layout = frame.saveState();
    QTreeWidgetItem* selected = frame.ProjectTree()->Tree()->currentItem();
    const auto restore = qScopeGuard([&] {
        frame.ProjectTree()->Tree()->setCurrentItem(selected);
        frame.restoreState(layout);
    });
    frame.resizeDocks({frame.ProjectTree(), &bar}, {140, 560}, Qt::Vertical);
    frame.resizeDocks({&bar}, {340}, Qt::Horizontal);
    QTreeWidget& tree = *frame.ProjectTree()->Tree();
    QComboBox& combo = *bar.ObjectCombo();
    qm::CPropertyGrid& grid = *bar.Grid();

    bool ok = true;
    // The first form's first captioned control; but a menu shows little, so the first
    // captioned control with a place on a form, from any form, is preferred.
    QTreeWidgetItem* fallbackNode = nullptr;
    int fallbackLine = -1;
    QTreeWidgetItem* chosenNode = nullptr;
    int captioned = -1;
    for (size_t form = 0; form < program.m_forms.size(); ++form) {
        QTreeWidgetItem* node = qm::ObjectKindOf(program.m_forms[form]) == qm::FormKind::Form ? ObjectNode(tree, form) : nullptr;
        if (!node) continue;
        tree.setCurrentItem(node);
        for (int line = 1; line < combo.count() && captioned < 0; ++line) {
            combo.setCurrentIndex(line);
            if (!grid.FindRow(QStringLiteral("Caption")).isValid()) continue;
            if (!fallbackNode) {
                fallbackNode = node;
                fallbackLine = line;
            }
            if (grid.FindRow(QStringLiteral("Left")).isValid()) {
                chosenNode = node;
                captioned = line;
            }
        }
        if (captioned >= 0) break;
    }
    if (captioned < 0) {
        chosenNode = fallbackNode;
        captioned = fallbackLine;
    }
    if (captioned >= 0) {
        tree.setCurrentItem(chosenNode);
        combo.setCurrentIndex(captioned);
        ShowCurrent(grid, grid.FindRow(QStringLiteral("Caption")));
        app.OnIdle();
        ok = Grab(bar, outDir + "/property-grid.png");
    } else {
        std::fprintf(stderr, "no form with a captioned control: property-grid.png not written\n");
    }

    for (size_t form = 0; form < program.m_forms.size(); ++form) {
        QTreeWidgetItem* node = ObjectNode(tree, form);
        if (!node) continue;
        tree.setCurrentItem(node);
        for (int line = 0; line < combo.count(); ++line) {
            combo.setCurrentIndex(line);
            if (!bar.SelectedRecords().group) continue;
            bar.ToolbarAction(qm::ID_PROPERTY_MODE_EVENTS)->trigger();
            if (grid.Model()->rowCount() == 0) continue;
            ShowCurrent(grid, grid.Model()->index(0, 0, grid.Model()->index(0, 0)));
            app.OnIdle();
            ok = Grab(bar, outDir + "/property-events.png") && ok;
            bar.ToolbarAction(qm::ID_PROPERTY_MODE_PROPERTIES)->trigger();
            return ok;
        }
    }
    std::fprintf(stderr, "no control with handlers: property-events.png not written\n");
    return ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: quillmarsh-screenshots <program> <output folder> [<icon folder>]\n");
        return 2;
    }
    if (argc == 4) {
        const QIcon icon = qm::Icon(qm::IconId::App);
        for (int size : qm::kAppIconSizes) {
            const QString folder = QString::fromLocal8Bit(argv[3]) + QStringLiteral("/%1x%1/apps").arg(size);
            QDir().mkpath(folder);
            QPixmap pixmap = icon.pixmap(QSize(size, size), 1.0);
            if (!pixmap.save(folder + "/quillmarsh.png")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(folder));
                return 1;
            }
        }
    }
    QTemporaryDir settingsDir;
    qm::WorkbenchSettings::UseFile(settingsDir.filePath("settings.ini"));
    // The language the workbench would start in: Chinese, or what QUILLMARSH_LANG names.
    qm::InstallTranslations(application, qm::StartupLanguage());
    // Any message box would stop an unattended run: answer it and say what it was.
    qm::SetUiHooks({[](const qm::MessageRequest& request) {
                        std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
                        return QMessageBox::Cancel;
                    },
                    {}, {}, {}});

    qm::CVBEditorApp app;
    app.InitInstance();
    qm::CMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 720);
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(outDir);

    bool ok = Grab(frame, outDir + "/workbench-empty.png");
    {
        qm::CSettingsDlg settings(app, &frame);
        settings.show();
        ok = Grab(settings, outDir + "/settings-dialog.png") && ok;
        qm::CAboutDlg about(&frame);
        about.show();
        ok = Grab(about, outDir + "/about-dialog.png") && ok;
    }
    // The workbench opens programs writable; the sample itself must stay untouched.
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString copy = settingsDir.filePath(QFileInfo(source).fileName());
    if (!QFile::copy(source, copy) || !app.OpenProgram(copy)) return 1;
    QTreeWidget* tree = frame.ProjectTree()->Tree();
    tree->expandAll();
    if (QTreeWidgetItem* root = tree->topLevelItem(0))
        tree->setCurrentItem(root->childCount() && root->child(0)->childCount() ? root->child(0)->child(0) : root);
    frame.OpenOrActivateView(qm::ViewKind::String);
    app.OnIdle();
    ok = Grab(frame, outDir + "/workbench-open.png") && ok;
    ok = GrabPropertyWindow(app, outDir) && ok;
    // The project summary: the root selected.
    if (QTreeWidgetItem* root = tree->topLevelItem(0)) {
        QTreeWidgetItem* selected = tree->currentItem();
        tree->setCurrentItem(root);
        app.OnIdle();
        ok = Grab(*frame.PropertyBar(), outDir + "/project-summary.png") && ok;
        tree->setCurrentItem(selected);
    }

    // The string window with one string changed, as the user leaves it after an edit.
    QMdiSubWindow* active = frame.MdiArea()->activeSubWindow();
    auto* strings = active ? qobject_cast<qm::CStringFrame*>(active->widget()) : nullptr;
    if (!strings) return 1;
    QAbstractItemModel* rows = strings->View()->List()->model();
    const QString edited = QStringLiteral("已修改");
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex current = rows->index(row, qm::CStringModel::ColCurrent);
        if (rows->index(row, qm::CStringModel::ColOriginal).data().toString().size() < edited.size() + 1) continue;
        if (!rows->setData(current, edited)) return 1;
        strings->View()->List()->selectRow(row);
        break;
    }
    app.OnIdle();
    ok = Grab(frame, outDir + "/strings.png") && ok;
    // The code of the first object with handlers, its second handler chosen (the first
    // when it has one only), so that the picture shows a jump.
    for (const qm::ProcList& list : app.Program()->m_codeLists) {
        std::vector<const qm::ProcRecord*> handlers;
        for (const qm::ProcGroup& group : list.groups)
            for (const qm::ProcRecord& record : group)
                if (record.index != -1) handlers.push_back(&record);
        if (handlers.empty()) continue;
        const qm::ProcRecord& chosen = *handlers[handlers.size() > 1 ? 1 : 0];
        qm::CEventFrame* code = frame.OpenCodeView(list.objectIndex, QString::fromStdString(qm::ProcHeaderName(chosen)));
        if (!code) return 1;
        app.OnIdle();
        ok = Grab(frame, outDir + "/code-view.png") && ok;
        // The same procedure as source, where the program is P-code.
        if (code->SourceAction() && code->SourceAction()->isEnabled()) {
            code->SourceAction()->trigger();
            app.OnIdle();
            ok = Grab(frame, outDir + "/code-source.png") && ok;
            code->SourceAction()->trigger();
        }
        // The search of the whole program for the chosen handler's control, run to its end.
        qm::CGlobalSearchBar* search = frame.GlobalSearch();
        search->Activate();
        search->SearchBox()->setText(QString::fromStdString(chosen.controlName));
        search->Search(search->SearchBox()->text());
        while (search->Searching()) QCoreApplication::processEvents();
        app.OnIdle();
        ok = Grab(frame, outDir + "/global-search.png") && ok;
        search->hide();
        break;
    }
    frame.OpenOrActivateView(qm::ViewKind::Picture);
    if (qm::CChildFrame* pictures = frame.ActivePictureFrame()) {
        const auto& thumbnails = pictures->Gallery()->Thumbnails();
        if (!thumbnails.empty()) pictures->Gallery()->SelectThumbnail(thumbnails.front(), false);
        pictures->Gallery()->DecodeAll();  // as the window stands once its decoding has run
    }
    app.OnIdle();
    ok = Grab(frame, outDir + "/pictures.png") && ok;
    // The hex view with the selected control's record highlighted.
    if (QComboBox* controls = frame.PropertyBar()->ObjectCombo(); controls->count() > 1) controls->setCurrentIndex(1);
    frame.OpenOrActivateView(qm::ViewKind::Hex);
    if (QComboBox* controls = frame.PropertyBar()->ObjectCombo(); controls->count() > 1) {
        controls->setCurrentIndex(0);
        controls->setCurrentIndex(1);
    }
    app.OnIdle();
    ok = Grab(frame, outDir + "/hex-view.png") && ok;
    return ok ? 0 : 1;
}
