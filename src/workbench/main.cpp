// quillmarsh-workbench [FILE]: the Qt workbench. A FILE given on the command line (as the
// desktop's file manager passes it) is opened once the main window is up.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <csignal>
#include <cstring>

#include "workbench/Icons.h"
#include "workbench/Languages.h"
#include "workbench/VBEditorApp.h"

namespace {

void Describe(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Examine and edit programs compiled by Visual Basic 5 and 6."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the program to open"), QStringLiteral("[FILE]"));
}

// --help and --version are answered without a display, before the GUI starts.
bool AsksForInformation(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], option) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A file-size limit makes a write fail (and Save keep the original) instead of killing
    // the workbench with the user's edits.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication::setOrganizationName("Torvanel");
    QCoreApplication::setApplicationName("Quillmarsh");
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMARSH_VERSION));
    QCommandLineParser parser;
    Describe(parser);
    if (AsksForInformation(argc, argv)) {
        QCoreApplication information(argc, argv);
        parser.process(information);  // prints and exits
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setWindowIcon(qm::Icon(qm::IconId::App));
    qm::InstallTranslations(application, qm::StartupLanguage());
    parser.process(application);
    if (parser.positionalArguments().size() > 1) parser.showHelp(1);

    qm::CVBEditorApp app;
    if (!app.InitInstance()) return 1;
    if (!parser.positionalArguments().isEmpty())
        app.OpenProgram(QFileInfo(parser.positionalArguments().front()).absoluteFilePath());
    return application.exec();
}
