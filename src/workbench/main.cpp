// quillmarsh-workbench [FILE]: the Qt workbench. A FILE given on the command line (as the
// desktop's file manager passes it) is opened once the main window is up.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include "workbench/Icons.h"
#include "workbench/VBEditorApp.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Torvanel");
    QApplication::setApplicationName("Quillmarsh");
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARSH_VERSION));
    QApplication::setWindowIcon(qm::Icon(qm::IconId::App));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Examine and edit programs compiled by Visual Basic 5 and 6."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the program to open"), QStringLiteral("[FILE]"));
    parser.process(application);
    if (parser.positionalArguments().size() > 1) {
        parser.showHelp(1);
    }

    qm::CVBEditorApp app;
    if (!app.InitInstance()) return 1;
    if (!parser.positionalArguments().isEmpty())
        app.OpenProgram(QFileInfo(parser.positionalArguments().front()).absoluteFilePath());
    return application.exec();
}
