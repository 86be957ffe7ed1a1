// The workbench's slow moments, offscreen, for bench/speed: each mode prints one line
// "NAME WALL_MS" per timing, the time until the window's first painted picture.
//   qm_window_bench open FILE             from this process's start to the program shown
//   qm_window_bench picture FILE          the picture window
//   qm_window_bench code FILE OBJECT      the code view of OBJECT, then its decompiled source
// The process ends right after its last timing: what the user waits for is the first
// picture, not the teardown.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "analysis/ProjectObjects.h"
#include "model/VBProgram.h"
#include "workbench/CodeView.h"
#include "workbench/MainFrame.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/VBEditorDoc.h"
#include "workbench/WorkbenchSettings.h"

namespace {

double Milliseconds(const timespec& from) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec - from.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec - from.tv_nsec) / 1e6;
}

void Report(const char* name, double ms) {
    std::printf("%s %.1f\n", name, ms);
    std::fflush(stdout);
}

int Usage() {
    std::fputs("usage: qm_window_bench open FILE | picture FILE | code FILE OBJECT\n", stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    if (argc != (mode == "code" ? 4 : 3) || (mode != "open" && mode != "picture" && mode != "code")) return Usage();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    qm::WorkbenchSettings::UseFile(dir.filePath("settings.ini"));
    qm::SetUiHooks({[](const qm::MessageRequest&) { return QMessageBox::Ok; }, {}, {}, {}});
    // The workbench opens programs writable: a copy keeps the sample untouched.
    const QString copy = dir.filePath(QStringLiteral("program.exe"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[2]), copy)) return Usage();
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    qm::CVBEditorApp app;
    app.InitInstance();
    qm::CMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 720);
    frame.show();
    if (!app.OpenProgram(copy)) {
        std::fprintf(stderr, "%s: not opened\n", argv[2]);
        return 2;
    }
    frame.grab();
    if (mode == "open") {
        Report("open", Milliseconds(start));
        _exit(0);
    }

    QElapsedTimer timer;
    if (mode == "picture") {
        frame.CloseAllViews();
        timer.start();
        frame.OpenOrActivateView(qm::ViewKind::Picture);
        frame.grab();
        Report("picture", static_cast<double>(timer.nsecsElapsed()) / 1e6);
        _exit(0);
    }

    const qm::CVBProgram& program = *app.Program();
    uint32_t object = qm::kNoObject;
    for (const qm::ProjectObject& o : qm::ProjectObjects(program))
        if (program.ToUtf8(o.name) == argv[3]) object = o.objectIndex;
    if (object == qm::kNoObject) {
        std::fprintf(stderr, "%s: no object %s\n", argv[2], argv[3]);
        return 2;
    }
    frame.CloseAllViews();
    timer.start();
    qm::CEventFrame* code = frame.OpenCodeView(object);
    frame.grab();
    Report("code", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    if (!code || !code->SourceAction()) return 2;
    timer.start();
    code->SourceAction()->trigger();
    frame.grab();
    Report("source", static_cast<double>(timer.nsecsElapsed()) / 1e6);
    _exit(0);
}
