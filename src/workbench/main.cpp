// quillmarsh-workbench: the Qt workbench. The command line is not read: nothing is
// opened at start-up.
#include <QApplication>

#include "workbench/Icons.h"
#include "workbench/Languages.h"
#include "workbench/VBEditorApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Torvanel");
    QApplication::setApplicationName("Quillmarsh");
    QApplication::setWindowIcon(qm::Icon(qm::IconId::App));
    qm::InstallTranslations(application, qm::StartupLanguage());
    qm::CVBEditorApp app;
    if (!app.InitInstance()) return 1;
    return application.exec();
}
