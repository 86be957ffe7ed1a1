// The code view of the object with the longest listing of each P-code corpus sample:
// the time from asking for the view to its first painted picture, as a median of
// several runs, offscreen. Usage: qm_code_view_bench [RUNS]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Corpus.h"
#include "code/CodeListing.h"
#include "model/VBProgram.h"
#include "workbench/MainFrame.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The object whose listing text is longest, and that length.
std::pair<uint32_t, size_t> LargestObject(const qm::CVBProgram& program) {
    std::pair<uint32_t, size_t> largest{0, 0};
    for (const qm::ProcList& list : program.m_codeLists) {
        size_t bytes = 0;
        for (const qm::ProcGroup& group : list.groups)
            for (const qm::ProcRecord& record : group) bytes += qm::ListingText(program, record).size();
        if (bytes > largest.second) largest = {list.objectIndex, bytes};
    }
    return largest;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const auto& samples = qm::test::CorpusSamples();
    if (samples.empty()) {
        std::fprintf(stderr, "corpus not found at %s\n", qm::test::CorpusDir().c_str());
        return 1;
    }
    QTemporaryDir dir;
    qm::WorkbenchSettings::UseFile(dir.filePath("settings.ini"));
    qm::SetUiHooks({[](const qm::MessageRequest&) { return QMessageBox::Ok; }, {}, {}, {}});
    qm::CVBEditorApp app;
    app.InitInstance();
    qm::CMainFrame& frame = *app.MainFrame();
    frame.resize(1100, 720);

    std::printf("%-22s %12s %12s\n", "sample", "listing KB", "view ms");
    for (const auto& sample : samples) {
        if (sample.pcode != 1) continue;
        // The workbench opens programs writable: a copy keeps the sample untouched.
        const QString copy = dir.filePath(QString::fromStdString(sample.name) + ".exe");
        QFile::remove(copy);
        if (!QFile::copy(QString::fromStdString(sample.file.string()), copy)) continue;
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        if (!app.OpenProgram(copy)) continue;
        const auto [object, bytes] = LargestObject(*app.Program());
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            frame.CloseAllViews();
            QElapsedTimer timer;
            timer.start();
            frame.OpenCodeView(object);
            frame.grab();
            times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("%-22s %12.0f %12.1f\n", sample.name.c_str(), static_cast<double>(bytes) / 1024, Median(times));
        frame.CloseProgram();
    }
    return 0;
}
