/*
 * Runs the symbols command: it checks that there is one FILE and a known --format, loads optional
 * project notes from --names, opens the program, reads its component interfaces from type
 * libraries and writes the collected symbols in the chosen format to out. Argument problems print
 * the usage text and return kExitUsage. A notes file that cannot be loaded, or a program that does
 * not open, returns kExitFailed. LoadNamesOption takes the command's name only to prefix its error
 * message.
 */
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "analysis/ProgramSymbols.h"
#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/ProjectNotesOption.h"
#include "export/TypeLib.h"
#include "platform/MappedFile.h"

namespace qm::cli {

namespace {

constexpr std::string_view kUsage =
    "usage: quillmarsh symbols FILE --format ghidra|ida|x64dbg|radare2|json [--names FILE.qmproj] [--typelib-path P] "
    "[--codepage CP]\n";

}  // namespace

bool LoadNamesOption(std::string_view command, const Args& args, std::ostream& err, ProjectNotes& notes) {
    // Reset first, so that without --names the caller gets empty notes and true.
    notes = {};
    if (!args.Has("--names")) return true;
    const std::string path = args.Value("--names");
    std::string error;
    // Named on the command line, the file is expected to be there.
    std::error_code ec;
    // A failed existence check counts as a missing file and is reported as ENOENT; the || below
    // then skips LoadProjectNotes.
    if (!std::filesystem::exists(path, ec)) error = SystemErrorText(ENOENT);
    if (!error.empty() || !LoadProjectNotes(path, notes, error)) {
        err << "quillmarsh " << command << ": " << PlainText(path) << ": " << PlainText(error) << '\n';
        return false;
    }
    return true;
}

int RunSymbols(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    // The message names the first problem: a parse error, then the FILE count when --format is
    // present (e.g. "symbols a b --format json" gives "expected one FILE"), else the missing
    // --format.
    if (!args.Parse(argv, {}, {"--format", "--names", "--typelib-path", "--codepage"}, error) ||
        args.Positional().size() != 1 || !args.Has("--format")) {
        err << "quillmarsh symbols: "
            << (!error.empty()         ? error
                : args.Has("--format") ? "expected one FILE"
                                       : "--format is needed")
            << '\n'
            << kUsage;
        return kExitUsage;
    }
    const auto format = SymbolFormatByName(args.Value("--format"));
    // An empty result means the name matched none of the formats the usage lists.
    if (!format) {
        err << "quillmarsh symbols: unknown format " << PlainText(args.Value("--format")) << '\n' << kUsage;
        return kExitUsage;
    }
    ProjectNotes notes;
    // Notes are loaded before the program is opened, so a bad --names fails without the program
    // being read.
    if (!LoadNamesOption("symbols", args, err, notes)) return kExitFailed;
    // As the code command opens it, so that the addresses are the listing's; and the strings.
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;
    options.analysis.m_bParseEvents = 1;
    options.analysis.m_bParseStrings = 1;
    auto program = OpenProgram(args.Positional()[0], args, err, options);
    if (!program) return kExitFailed;
    LoadComponentInterfaces(*program, TypeLibLoader::ForProgram(program->Path(), args.Value("--typelib-path")));
    // The notes feed both the collection and the writer.
    out << WriteSymbols(*program, CollectSymbols(*program, notes), notes, *format);
    return kExitOk;
}

}  // namespace qm::cli
