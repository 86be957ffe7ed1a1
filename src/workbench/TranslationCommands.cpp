/*
 * Carries out the translation-file commands. Export asks for a target path, suggesting a .po name,
 * then collects the program's texts, serializes them in the format chosen for that path and writes
 * the file, reporting the count or the error. Import reads a translation file and applies it in a
 * first pass with false. If that pass wrote nothing and refused some entries, it asks whether to
 * apply the rest and runs a second pass with true. After a pass that wrote, the program is marked
 * modified, and the string windows and the property grid read their texts again.
 */
#include "workbench/TranslationCommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "platform/MappedFile.h"
#include "platform/Messages.h"
#include "translate/TextCatalog.h"
#include "translate/TranslationFile.h"
#include "translate/TranslationImport.h"
#include "workbench/ExportCommands.h"
#include "workbench/MainFrame.h"
#include "workbench/PropertyBar.h"
#include "workbench/StringView.h"
#include "workbench/UiHooks.h"
#include "workbench/VBEditorApp.h"

namespace qm {

namespace {

// Refused entries listed in the report box; the rest are counted.
constexpr int kListedRefusals = 15;

// The refusal in the interface's language; a text the edit refuses is refused with the
// edit's own message, as the property and string windows show it.
QString RefusalLabel(const ImportedEntry& e) {
    // Too-long and unsafe texts reuse the edit's own messages, so an import refusal reads like the
    // refusal the property and string windows give; an unsafe entry carries its own message id.
    if (e.reason == RefusalReason::TooLong) return QString::fromUtf8(MessageText(IDS_STRING_OVERFLOW));
    if (e.reason == RefusalReason::Unsafe) return QString::fromUtf8(MessageText(e.message));
    const char* text = "";
    // Every reason is named, the two handled above included, so the switch leaves no enumerator
    // without a branch.
    switch (e.reason) {
        case RefusalReason::None:
        case RefusalReason::TooLong:
        case RefusalReason::Unsafe: break;
        // QT_TRANSLATE_NOOP only marks the literal for extraction under this context; the lookup
        // happens at the return below.
        case RefusalReason::UnknownContext: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "程序中没有这个文本"); break;
        case RefusalReason::SourceChanged:
            text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "原文与程序中的文本不同 (其他程序或过时的文件)");
            break;
        case RefusalReason::Plural: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "复数形式: 程序的文本没有"); break;
        case RefusalReason::Markup: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "含有不代表文本的标记"); break;
        case RefusalReason::ControlCharacter: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "含有控制字符"); break;
        case RefusalReason::InvalidText: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "不是 UTF-8 文本"); break;
        case RefusalReason::CodePage: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "程序的代码页无法表示其中的字符"); break;
        case RefusalReason::NotEditable: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "文本无法写入"); break;
        case RefusalReason::Duplicate: text = QT_TRANSLATE_NOOP("qm::TranslationCommands", "同一文本的第二个条目"); break;
    }
    // The context must match the one in the marks above, or no translation is found.
    return QCoreApplication::translate("qm::TranslationCommands", text);
}

// The first line gives the count of each outcome; each refused entry follows on its own line, as
// its context and the refusal's label.
QString ReportText(const ImportReport& report) {
    QString text = QCoreApplication::translate("qm::TranslationCommands", "已导入 %1 条, 未改变 %2 条, 未翻译 %3 条, 跳过模糊条目 %4 条, 拒绝 %5 条")
                       .arg(report.Count(ImportOutcome::Applied))
                       .arg(report.Count(ImportOutcome::Unchanged))
                       .arg(report.Count(ImportOutcome::Untranslated))
                       .arg(report.Count(ImportOutcome::Fuzzy))
                       .arg(report.Count(ImportOutcome::Refused));
    int listed = 0;
    for (const ImportedEntry& e : report.entries) {
        if (e.outcome != ImportOutcome::Refused) continue;
        // The post-increment lets kListedRefusals entries through: with 20 refused, 15 lines and
        // then "..."; with exactly 15, the loop ends before a 16th and no "..." is added.
        if (listed++ == kListedRefusals) {
            text += QStringLiteral("\n...");
            break;
        }
        text += QStringLiteral("\n") + QString::fromStdString(e.context) + QStringLiteral(": ") +
                RefusalLabel(e);
    }
    return text;
}

// The property grid and the string window read the texts afresh.
void ShowImportedTexts(CVBEditorApp& app) {
    // Every open string window's model re-reads its strings, so rows show the imported text as
    // edited.
    for (CVBEditorDoc* doc : app.Template(ViewKind::String).Documents())
        if (auto* frame = qobject_cast<CStringFrame*>(doc->View())) frame->View()->Model()->Refresh();
    if (CMainFrame* main = app.MainFrame()) {
        QComboBox* combo = main->PropertyBar()->ObjectCombo();
        // QComboBox signals only a change of index, so setting the same index again would do
        // nothing; going through -1 and back makes the property grid rebuild from the current
        // object. When nothing is selected (-1), both calls change nothing.
        const int selected = combo->currentIndex();
        combo->setCurrentIndex(-1);
        combo->setCurrentIndex(selected);
    }
}

}  // namespace

void ExportTextsCommand(QWidget* owner, CVBEditorApp& app) {
    const CVBProgram& program = *app.Program();
    // completeBaseName drops only the last suffix: "Game.exe" suggests "Game.po", "a.b.exe"
    // suggests "a.b.po".
    const QString suggested = QFileInfo(QString::fromStdString(program.Path())).completeBaseName() + QStringLiteral(".po");
    const QString path = ChooseSaveFile(owner, QCoreApplication::translate("qm::TranslationCommands", "gettext 翻译文件 (*.po);;XLIFF 1.2 翻译文件 (*.xlf *.xliff)"), suggested);
    if (path.isEmpty()) return;
    const TextCatalog catalog = CollectTexts(program);
    // Names the producing program with its version, and the examined file, for the translation
    // file's header.
    const TranslationFileInfo info{"Quillmarsh " + QCoreApplication::applicationVersion().toStdString(),
                                   QFileInfo(QString::fromStdString(program.Path())).fileName().toStdString()};
    std::string bytes, error;
    const std::string target = path.toStdString();
    // The file is written only after serialization succeeded; both steps report into the same
    // error string.
    const bool written =
        WriteTranslationFile(catalog, info, TranslationFormatOf(target), bytes, error) &&
        WriteFileReplacing(target, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                           RegularFilePermissions(target), error);
    if (!written) {
        ShowMessageBox(owner, {QCoreApplication::translate("qm::TranslationCommands", "无法写入翻译文件 %1:\n%2").arg(QDir::toNativeSeparators(path), QString::fromStdString(error)),
                               AppTitle(), QMessageBox::Warning, QMessageBox::Ok});
        return;
    }
    ShowMessageBox(owner, {QCoreApplication::translate("qm::TranslationCommands", "共导出 %1 条文本\n\n导出到 %2").arg(catalog.texts.size()).arg(QDir::toNativeSeparators(path)),
                           AppTitle(), QMessageBox::NoIcon, QMessageBox::Ok});
}

void ImportTextsCommand(QWidget* owner, CVBEditorApp& app) {
    // This filter is in the '|' form, which ChooseOpenFile converts to Qt's.
    const QString path = ChooseOpenFile(owner, QCoreApplication::translate("qm::TranslationCommands", "翻译文件 (*.po;*.xlf;*.xliff)|*.po;*.xlf;*.xliff|所有文件 (*.*)|*.*||"));
    if (path.isEmpty()) return;
    std::vector<TranslationEntry> entries;
    std::string error;
    if (!ReadTranslationFile(path.toStdString(), entries, error)) {
        ShowMessageBox(owner, {QCoreApplication::translate("qm::TranslationCommands", "无法读取翻译文件:\n%1").arg(QString::fromStdString(error)), AppTitle(),
                               QMessageBox::Warning, QMessageBox::Ok});
        return;
    }
    CVBProgram& program = *app.Program();
    CStatusBarProgress progress;
    // First pass with false; the check below reads whether it wrote anything.
    ImportReport report = ImportTranslations(program, entries, false, app.History(), progress);
    if (!report.written && report.Count(ImportOutcome::Refused) > 0) {
        // The entries counted as applied are the ones a second pass would write.
        const size_t rest = report.Count(ImportOutcome::Applied);
        QString question = ReportText(report) + QStringLiteral("\n\n") +
                           (rest > 0 ? QCoreApplication::translate("qm::TranslationCommands", "没有导入任何文本。是否只导入其余的 %1 条?").arg(rest) : QCoreApplication::translate("qm::TranslationCommands", "没有导入任何文本。"));
        const auto answer = ShowMessageBox(
            owner, {question, AppTitle(), QMessageBox::Warning, rest > 0 ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok});
        // With nothing left to apply, only Ok is offered and the command ends.
        if (rest == 0 || answer != QMessageBox::Yes) return;
        report = ImportTranslations(program, entries, true, app.History(), progress);
    }
    ShowMessageBox(owner, {ReportText(report), AppTitle(), QMessageBox::NoIcon, QMessageBox::Ok});
    // A file that changed nothing leaves the program's modified state and the windows as they
    // were.
    if (!report.written) return;
    app.SetModified();
    ShowImportedTexts(app);
}

}  // namespace qm
