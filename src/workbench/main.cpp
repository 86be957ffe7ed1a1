// quillmarsh-workbench: the Qt workbench. The command line is not read: nothing is
// opened at start-up.
#include <QApplication>
#include <csignal>

#include "workbench/Icons.h"
#include "workbench/VBEditorApp.h"

int main(int argc, char* argv[]) {
    // A file-size limit makes a write fail (and Save keep the original) instead of killing
    // the workbench with the user's edits.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Torvanel");
    QApplication::setApplicationName("Quillmarsh");
    QApplication::setWindowIcon(qm::Icon(qm::IconId::App));
    qm::CVBEditorApp app;
    if (!app.InitInstance()) return 1;
    return application.exec();
}
