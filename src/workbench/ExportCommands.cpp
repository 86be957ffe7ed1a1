/*
 * Runs the main window's export commands and implements CStatusBarProgress. Each command asks for
 * a folder or a file, checks whether earlier export files would be overwritten, hands the work to
 * the export writers with a status-bar progress bar, and then reports the result.
 * CStatusBarProgress fits the status bar's progress control to the export's progress interface.
 * Begin creates the bar, and SetPos and End act on it only while one exists. The caller's message
 * sink is passed on to the writers and also takes the symbol export's write errors.
 */
#include "workbench/ExportCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>

#include "analysis/ProgramSymbols.h"
#include "decompile/ObjectCode.h"
#include "export/ExportFile.h"
#include "platform/MappedFile.h"
#include "export/EmbeddedPicture.h"
#include "export/ProjectWriter.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "imaging/QtPictureDecoder.h"
#include "workbench/QtText.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"
#include "workbench/WorkbenchSettings.h"

namespace qm {

namespace {

// A summary the user reads: OK only, no icon. It names the folder written and, when
// forms were dropped while the program was opened, says that the export lacks them.
void ShowSummary(QWidget* owner, const CVBProgram& program, const QString& folder, const std::string& text) {
    QString shown = QString::fromStdString(text);
    // Line feeds are made uniform so that the message box shows single line breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown = shown.trimmed() + QCoreApplication::translate("qm::ExportCommands", "\n\n导出到 %1").arg(QDir::toNativeSeparators(folder));
    // m_forms holds only the forms that were decoded. FormCount is the number the program
    // declares. With 10 declared and 7 decoded, the note says that 3 forms from the 8th on are
    // missing.
    const uint32_t decoded = static_cast<uint32_t>(program.m_forms.size());
    if (decoded < program.FormCount())
        shown += QCoreApplication::translate("qm::ExportCommands", "\n\n导出不完整: 程序只打开了一部分, 从第 %1 个窗体起的 %2 个窗体未能解码, 没有导出。")
                     .arg(decoded + 1)
                     .arg(program.FormCount() - decoded);
    ShowMessageBox(owner, {shown, AppTitle(), QMessageBox::NoIcon, QMessageBox::Ok});
}

// True when the folder may be written: it holds none of the files the export writes, or
// the user agrees to overwrite them.
bool MayOverwrite(QWidget* owner, const QString& folder, const std::function<bool(const QFileInfo&)>& isExportFile) {
    // System and hidden files are listed too, so that an earlier export file among them still
    // counts.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden);
    // An empty folder, or one with no export file, is written without asking.
    if (std::none_of(entries.begin(), entries.end(), isExportFile)) return true;
    const MessageRequest question{
        QCoreApplication::translate("qm::ExportCommands", "%1 中已有导出的文件。\n是否覆盖?").arg(QDir::toNativeSeparators(folder)), AppTitle(),
        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No};
    return ShowMessageBox(owner, question) == QMessageBox::Yes;
}

// A picture's file name without its extension, which depends on the decoded kind.
std::set<QString> PictureFileStems(const CVBProgram& program) {
    std::set<QString> stems;
    for (const PictureEntry& entry : program.m_pictures) {
        std::string name;
        // Only the base name is compared, because the extension depends on the kind of picture
        // that was decoded. The bitmap kind is therefore enough to name each stem.
        if (PictureFileName(program, entry, kKindBitmap, name))
            stems.insert(QFileInfo(QString::fromStdString(name)).completeBaseName());
    }
    return stems;
}

}  // namespace

bool CStatusBarProgress::Begin(std::string_view caption, int range) {
    // Each Begin makes a new bar and drops any bar left from an earlier export.
    m_pBar = std::make_unique<CStatusProgressCtrl>();
    if (!m_pBar->CreateInStatusBar(FromView(LocalText(caption)))) {
        // With the bar gone, SetPos and End do nothing for an export whose bar could not be made.
        m_pBar.reset();
        return false;
    }
    m_pBar->SetBarColor(kProgressBarColor);
    m_pBar->SetRange16(0, range);
    return true;
}

void CStatusBarProgress::SetPos(int position) {
    if (m_pBar) m_pBar->SetPos(position);
}

void CStatusBarProgress::End() {
    // The bar is taken out of the status bar before it is destroyed. A second End does nothing.
    if (m_pBar) m_pBar->RemoveFromStatusBar();
    m_pBar.reset();
}

void ExportProjectCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink, bool withCode) {
    const QString folder = ChooseFolder(owner);
    // An empty folder path ends the command before anything is written.
    if (folder.isEmpty()) return;
    const QString projectFile = QString::fromStdString(ProjectFileName(program));
    // Only the project file counts as an earlier export here, so other files in the folder do not
    // cause a question.
    if (!MayOverwrite(owner, folder, [&](const QFileInfo& file) { return file.fileName() == projectFile; })) return;
    // The type-library search path from the settings is used together with the program's own path.
    const std::string searchPath = WorkbenchSettings::Value(kTypeLibSearchPathKey).toString().toStdString();
    const TypeLibLoader typeLibs = TypeLibLoader::ForProgram(program.Path(), searchPath);
    CStatusBarProgress progress;
    std::string summary;
    // With code, each form file ends with its object's procedures as decompiled source.
    RunBudget run(program.m_dwFileSize);
    // Without code, an empty ObjectCodeSource is passed, and the form files get no procedures.
    const ObjectCodeSource codeOf = withCode ? DecompiledObjectCode(program, &run) : ObjectCodeSource();
    // A failed write ends the command without a summary or a budget report.
    if (!WriteProject(program, folder.toStdString(), typeLibs, sink, progress, summary, codeOf)) return;
    run.Report(sink);
    ShowSummary(owner, program, folder, summary);
}

void ExportPicturesCommand(QWidget* owner, const CVBProgram& program, IMessageSink& sink) {
    const QString folder = ChooseFolder(owner);
    if (folder.isEmpty()) return;
    const std::set<QString> stems = PictureFileStems(program);
    if (!MayOverwrite(owner, folder, [&](const QFileInfo& file) { return stems.count(file.completeBaseName()) != 0; }))
        return;
    QtPictureDecoder decoder;
    CStatusBarProgress progress;
    int count = 0;
    std::string message;
    if (ExportPictures(program, folder.toStdString(), decoder, sink, progress, count, message))
        ShowSummary(owner, program, folder, message);
}

void ExportSymbolsCommand(QWidget* owner, const CVBProgram& program, const ProjectNotes& notes, IMessageSink& sink) {
    // The file's type chooses the format; the first is taken for a type none names.
    constexpr SymbolFormat kFormats[] = {SymbolFormat::Ghidra, SymbolFormat::Ida, SymbolFormat::X64dbg, SymbolFormat::Radare2,
                                         SymbolFormat::Json};
    // Pairs of a description and its pattern are separated by "|", and the list ends with "||".
    const QString filter = QStringLiteral(
        "Ghidra ImportSymbolsScript (*.txt)|*.txt|IDA IDC (*.idc)|*.idc|x64dbg (*.dd32)|*.dd32|radare2 (*.r2)|*.r2|"
        "JSON (*.json)|*.json||");
    const QFileInfo programFile(QString::fromStdString(program.Path()));
    const QString path =
        ChooseSaveFile(owner, filter, programFile.dir().filePath(programFile.completeBaseName() + QStringLiteral(".txt")));
    if (path.isEmpty()) return;
    // The suffix is compared to each format's extension without regard to case. A path with no
    // suffix, or with one that no format has, keeps the first format, Ghidra.
    SymbolFormat format = kFormats[0];
    for (SymbolFormat candidate : kFormats)
        if (QFileInfo(path).suffix().compare(FromView(SymbolFormatExtension(candidate)), Qt::CaseInsensitive) == 0)
            format = candidate;
    // The file is truncated on open. When it cannot be opened, the command stops.
    std::FILE* file = OpenExportFile(path.toStdString(), ExportOpen::Truncate, &sink);
    if (!file) return;
    const std::string text = WriteSymbols(program, CollectSymbols(program, notes), notes, format);
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // errno is saved right after fwrite, before fclose can change it.
    const int error = errno;
    // fclose always runs. A failure of either the write or the close counts as not written.
    written = std::fclose(file) == 0 && written;
    // The error from the write is preferred. When it was zero, the error left by fclose is shown.
    if (!written) sink.ShowSystemText(SystemErrorText(error ? error : errno), kSystemErrorCaption);
}

}  // namespace qm
