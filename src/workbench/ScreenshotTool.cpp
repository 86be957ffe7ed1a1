// quillmarsh-screenshots: renders the main window with a program open into PNG files,
// for the documentation. Usage: quillmarsh-screenshots <program> <output folder>.
// Runs with a settings file of its own so that the user's layout and recent files
// neither shape the pictures nor change.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "workbench/AboutDlg.h"
#include "workbench/CommandIds.h"
#include "workbench/MainFrame.h"
#include "workbench/PictureView.h"
#include "workbench/ProjectTreeBar.h"
#include "workbench/SettingsDlg.h"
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
    frame.OpenOrActivateView(qm::ViewKind::Picture);
    if (qm::CChildFrame* pictures = frame.ActivePictureFrame()) {
        const auto& thumbnails = pictures->Gallery()->Thumbnails();
        if (!thumbnails.empty()) pictures->Gallery()->SelectThumbnail(thumbnails.front(), false);
    }
    app.OnIdle();
    ok = Grab(frame, outDir + "/pictures.png") && ok;
    return ok ? 0 : 1;
}
