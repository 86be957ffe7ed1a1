#include <filesystem>
#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "decompile/ObjectCode.h"
#include "export/EmbeddedPicture.h"
#include "export/ProjectWriter.h"
#include "export/TypeLib.h"

namespace qm::cli {

namespace {

// The program (forms decoded) and the output folder, created when missing. Null after
// printing why not.
std::unique_ptr<CVBProgram> Prepare(std::string_view command, const std::vector<std::string>& argv,
                                    const std::vector<std::string>& valueOptions, std::string_view usage, Args& args,
                                    std::ostream& err, int& status, const std::vector<std::string>& flagOptions = {}) {
    // status is kExitUsage on a bad command line and kExitFailed from here until every step
    // succeeds, so each early null return already carries the right code.
    std::string error;
    if (!args.Parse(argv, flagOptions, valueOptions, error) || args.Positional().size() != 2) {
        err << "quillmarsh " << command << ": " << (error.empty() ? "expected FILE and DIR" : error)
            << "\nusage: quillmarsh " << command << ' ' << usage << '\n';
        status = kExitUsage;
        return nullptr;
    }
    // Set before opening, so a failed open or folder check returns kExitFailed without setting it
    // again.
    status = kExitFailed;
    OpenOptions options = FormEditOptions(MappedFile::Mode::ReadOnly);
    options.analysis.m_bParseEvents = args.Has("--with-code") ? 1 : 0;
    auto program = OpenProgram(args.Positional()[0], args, err, options);
    if (!program) return nullptr;
    const std::filesystem::path folder = args.Positional()[1];
    std::error_code ec;
    // The error_code overloads never throw. A folder that already exists passes the check below,
    // and a path naming an ordinary file fails it.
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec)) {
        err << "quillmarsh " << command << ": " << PlainText(folder.string()) << " is not a folder\n";
        return nullptr;
    }
    status = kExitOk;
    return program;
}

}  // namespace

int RunExportProject(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    int status = kExitOk;
    // The last argument lists the flag options; --with-code is the only one.
    auto program = Prepare("export-project", argv, {"--typelib-path", "--codepage"},
                           "FILE DIR [--with-code] [--typelib-path P] [--codepage CP]", args, err, status,
                           {"--with-code"});
    if (!program) return status;
    const TypeLibLoader loader = TypeLibLoader::ForProgram(program->Path(), args.Value("--typelib-path"));
    // With code, each form file ends with its object's procedures as decompiled source, and
    // each module's and class's file holds its own.
    ObjectCodeSource codeOf;
    RunBudget run(program->m_dwFileSize);
    // For native code, or without --with-code, codeOf stays default-constructed and the project is
    // written without procedures.
    if (args.Has("--with-code") && program->m_bPCode) {
        LoadComponentInterfaces(*program, loader);
        codeOf = DecompiledObjectCode(*program, &run);
    }
    StreamMessageSink sink(err);
    NullExportProgress progress;
    std::string summary;
    // Only a failure of WriteProject itself fails here; a form file that could not be written is
    // judged by the sink below.
    if (!WriteProject(*program, args.Positional()[1], loader, sink, progress, summary, codeOf)) {
        err << "quillmarsh export-project: the project file could not be written\n";
        return kExitFailed;
    }
    // Budget messages reach err only when the project was written.
    run.Report(sink);
    out << PlainLines(summary);
    // A form's file that could not be written is left out of the project, and shown.
    return sink.SystemErrorShown() ? kExitFailed : kExitOk;
}

int RunExportPictures(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    int status = kExitOk;
    auto program = Prepare("export-pictures", argv, {"--codepage"}, "FILE DIR [--codepage CP]", args, err, status);
    if (!program) return status;
    StreamMessageSink sink(err);
    HeaderPictureDecoder decoder;
    NullExportProgress progress;
    int count = 0;
    std::string message;
    // Results come back through count and message; the return value is not used.
    ExportPictures(*program, args.Positional()[1], decoder, sink, progress, count, message);
    out << PlainText(message) << '\n';
    // For example, 5 of 6 pictures exported gives kExitFailed even though the message is printed.
    return count == static_cast<int>(program->m_pictures.size()) ? kExitOk : kExitFailed;
}

}  // namespace qm::cli
