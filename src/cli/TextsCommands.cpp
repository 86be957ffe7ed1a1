// `export-texts`: every translatable text of a program as a PO or XLIFF file;
// `import-texts`: a translated file applied back, all or nothing unless --partial.
#include <filesystem>
#include <ostream>

#include "cli/Cli.h"
#include "platform/Json.h"
#include "cli/Output.h"
#include "export/SafeName.h"
#include "translate/TextCatalog.h"
#include "translate/TranslationFile.h"
#include "translate/TranslationImport.h"

namespace qm::cli {

namespace {

constexpr std::string_view kExportUsage = "usage: quillmarsh export-texts FILE OUT.po|OUT.xlf [--codepage CP]\n";
constexpr std::string_view kImportUsage =
    "usage: quillmarsh import-texts FILE IN.po|IN.xlf (-o OUT | --in-place) [--partial] [--json] [--codepage CP]\n";

// The generator string with the version, and the program's file name without its directory, e.g.
// "/tmp/app.exe" becomes "app.exe".
TranslationFileInfo FileInfo(const std::string& program) {
    return {std::string("Quillmarsh ") + QUILLMARSH_VERSION, std::filesystem::path(program).filename().string()};
}

// The same words serve as JSON keys and in the text summary; the final return is reached only for
// a value outside the listed outcomes.
constexpr std::string_view OutcomeName(ImportOutcome outcome) {
    switch (outcome) {
        case ImportOutcome::Applied: return "applied";
        case ImportOutcome::Unchanged: return "unchanged";
        case ImportOutcome::Untranslated: return "untranslated";
        case ImportOutcome::Fuzzy: return "fuzzy";
        case ImportOutcome::Refused: return "refused";
    }
    return "";
}

// Fixes the order of the counts in both reports; WriteReportText relies on Applied coming first to
// leave out the leading comma.
constexpr ImportOutcome kOutcomes[] = {ImportOutcome::Applied, ImportOutcome::Unchanged, ImportOutcome::Untranslated,
                                       ImportOutcome::Fuzzy, ImportOutcome::Refused};

// The reason as a phrase, with the edit's own message when it gave one.
std::string Reason(const ImportedEntry& e) {
    std::string reason(RefusalText(e.reason));
    if (e.message) reason += ": " + std::string(MessageText(e.message));
    return reason;
}

// Writes the written flag and one count per outcome, then an entries array that lists only refused
// and fuzzy entries, with a reason for refused ones alone.
void WriteReportJson(const ImportReport& report, std::ostream& out) {
    JsonWriter j(out);
    j.BeginObject();
    j.Key("written").Bool(report.written);
    for (ImportOutcome outcome : kOutcomes) j.Key(OutcomeName(outcome)).Number(static_cast<int64_t>(report.Count(outcome)));
    j.Key("entries").BeginArray();
    for (const ImportedEntry& e : report.entries) {
        if (e.outcome != ImportOutcome::Refused && e.outcome != ImportOutcome::Fuzzy) continue;
        j.BeginObject();
        j.Key("context").String(e.context);
        j.Key("outcome").String(OutcomeName(e.outcome));
        if (e.outcome == ImportOutcome::Refused) j.Key("reason").String(Reason(e));
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    out << '\n';
}

// Prints a summary such as "applied 3, unchanged 1, untranslated 0, fuzzy 0, refused 2", then one
// line per refused or fuzzy entry. The closing note is printed only when refusals stopped the
// write without --partial.
void WriteReportText(const ImportReport& report, bool partial, std::ostream& out) {
    for (ImportOutcome outcome : kOutcomes)
        out << (outcome == ImportOutcome::Applied ? "" : ", ") << OutcomeName(outcome) << ' ' << report.Count(outcome);
    out << '\n';
    for (const ImportedEntry& e : report.entries) {
        if (e.outcome == ImportOutcome::Refused)
            out << "refused " << PlainText(e.context) << ": " << Reason(e) << '\n';
        else if (e.outcome == ImportOutcome::Fuzzy)
            out << "skipped (fuzzy) " << PlainText(e.context) << '\n';
    }
    if (!report.written && report.Count(ImportOutcome::Refused) > 0 && !partial)
        out << "nothing written: every entry is applied or none (--partial applies the others)\n";
}

}  // namespace

int RunExportTexts(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {}, {"--codepage"}, error) || args.Positional().size() != 2) {
        err << "quillmarsh export-texts: " << (error.empty() ? "expected FILE and OUT" : error) << '\n'
            << kExportUsage;
        return kExitUsage;
    }
    const std::string& file = args.Positional()[0];
    const std::string& target = args.Positional()[1];
    // Without this check, writing the translation file would replace the program it is read from.
    if (IsSameFile(target, file)) {
        err << "quillmarsh export-texts: OUT is the program itself\n";
        return kExitUsage;
    }
    OpenOptions options = FormEditOptions(MappedFile::Mode::ReadOnly);
    options.analysis.m_bParseEvents = 1;  // where each string constant is used
    options.analysis.m_bParseStrings = 1;
    auto program = OpenProgram(file, args, err, options);
    if (!program) return kExitFailed;
    const TextCatalog catalog = CollectTexts(*program);
    std::string bytes;
    // The PO or XLIFF format is chosen from the target's name.
    if (!WriteTranslationFile(catalog, FileInfo(file), TranslationFormatOf(target), bytes, error)) {
        err << "quillmarsh export-texts: " << PlainText(error) << '\n';
        return kExitFailed;
    }
    if (!WriteFileReplacing(target, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                            RegularFilePermissions(target), error)) {
        err << "quillmarsh export-texts: cannot write " << PlainText(target) << ": " << PlainText(error) << '\n';
        return kExitFailed;
    }
    // The count is the number of catalog texts, not the number of bytes written.
    out << catalog.texts.size() << " texts written to " << PlainText(target) << '\n';
    return kExitOk;
}

int RunImportTexts(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    // Comparing the two Has calls rejects both -o and --in-place together, and neither of them.
    if (!args.Parse(argv, {"--in-place", "--partial", "--json"}, {"-o", "--codepage"}, error) ||
        args.Positional().size() != 2 || args.Has("-o") == args.Has("--in-place")) {
        if (error.empty())
            error = args.Positional().size() != 2 ? "expected FILE and IN" : "give either -o OUT or --in-place";
        err << "quillmarsh import-texts: " << error << '\n' << kImportUsage;
        return kExitUsage;
    }
    const std::string& file = args.Positional()[0];
    std::vector<TranslationEntry> entries;
    // The translation file is read before the program is opened, so a bad file fails without FILE
    // being touched.
    if (!ReadTranslationFile(args.Positional()[1], entries, error)) {
        err << "quillmarsh import-texts: " << PlainText(error) << '\n';
        return kExitFailed;
    }
    const bool partial = args.Has("--partial");
    ImportReport report;
    // The callback opens the program in the mode it is given and applies the translations. A null
    // result writes nothing, and exitCode carries the status. report is captured by reference, so
    // the report printed below is the last one the callback set.
    const int code = WriteEditedProgram(
        "import-texts", args, file,
        [&](MappedFile::Mode mode, int& exitCode) -> std::unique_ptr<CVBProgram> {
            // Failure is the default, so each early return below reports failure.
            exitCode = kExitFailed;
            OpenOptions options = FormEditOptions(mode);
            options.analysis.m_bParseStrings = 1;
            auto program = OpenProgram(file, args, err, options);
            if (!program) return nullptr;
            NullExportProgress progress;
            report = ImportTranslations(*program, entries, partial, nullptr, progress);
            // All or nothing: when refusals kept anything from being applied, the command fails.
            if (!report.written && report.Count(ImportOutcome::Refused) > 0) return nullptr;
            exitCode = kExitOk;
            // Nothing applied: FILE is not written again (OUT is still made).
            if (!report.written && mode == MappedFile::Mode::ReadWrite) return nullptr;
            return program;
        },
        err);
    // The report is printed even when the command failed; it is default-constructed if the
    // callback never reached the import.
    if (args.Has("--json"))
        WriteReportJson(report, out);
    else
        WriteReportText(report, partial, out);
    return code;
}

}  // namespace qm::cli
