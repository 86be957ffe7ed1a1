// quillmarsh-screenshots: renders the main window with a program open into PNG files,
// for the documentation: the empty window, the dialogs, the program open and the code
// of its first object with handlers. Usage: quillmarsh-screenshots <program> <output folder>.
// Runs with a settings file of its own so that the user's layout and recent files
// neither shape the pictures nor change.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "code/ProcRecord.h"
#include "workbench/AboutDlg.h"
#include "workbench/CodeView.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/PictureView.h"
#include "workbench/ProjectTreeBar.h"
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

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quillmarsh-screenshots <program> <output folder>\n");
        return 2;
    }
    QTemporaryDir settingsDir;
    qm::WorkbenchSettings::UseFile(settingsDir.filePath("settings.ini"));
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
        if (!frame.OpenCodeView(list.objectIndex, QString::fromStdString(qm::ProcHeaderName(chosen)))) return 1;
        app.OnIdle();
        ok = Grab(frame, outDir + "/code-view.png") && ok;
        break;
    }
    frame.OpenOrActivateView(qm::ViewKind::Picture);
    if (qm::CChildFrame* pictures = frame.ActivePictureFrame()) {
        const auto& thumbnails = pictures->Gallery()->Thumbnails();
        if (!thumbnails.empty()) pictures->Gallery()->SelectThumbnail(thumbnails.front(), false);
    }
    app.OnIdle();
    ok = Grab(frame, outDir + "/pictures.png") && ok;
    return ok ? 0 : 1;
}
