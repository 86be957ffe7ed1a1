// `replace-picture`: put an image file in place of one embedded picture, converted to a
// format of the slot's kind where it is in none, and write the edited program.
#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/PictureCodecs.h"
#include "export/PictureReplace.h"
#include "forms/FormDecoder.h"
#include "strings/StringEdit.h"

namespace qm::cli {

namespace {

// Printed after the reason on every argument error.
constexpr std::string_view kUsage =
    "usage: quillmarsh replace-picture FILE OBJECT CONTROL PROPERTY IMAGE (-o OUT | --in-place)\n"
    "  CONTROL is Name, or Name(Index) for a member of a control array; the object's own\n"
    "  name stands for the object itself. IMAGE is converted to a format the picture's\n"
    "  slot takes where it is in none (a form's icon stays an icon); a larger picture\n"
    "  grows the form's data.\n";

// Opens path, finds the picture and replaces it in the working copy. Returns the program
// on success; otherwise prints why and sets exitCode.
std::unique_ptr<CVBProgram> OpenAndReplace(const std::string& path, MappedFile::Mode mode,
                                           const std::vector<std::string>& names, std::ostream& err,
                                           int& exitCode) {
    // Failure is the default exit code and only a Written result turns it into success, so each
    // early return reports failure without setting it again.
    exitCode = kExitFailed;
    auto program = OpenProgram(path, Args(), err, FormEditOptions(mode));
    if (!program) return nullptr;
    StreamMessageSink sink(err);
    // names[0] is FILE, already given here as path; names[4] is the IMAGE path, read at the
    // replace step.
    const std::string& object = names[1];
    const std::string& control = names[2];
    const std::string& property = names[3];
    ControlPosition position;
    // Each lookup result other than Found prints its own reason and returns no program.
    switch (FindControl(*program, object, control, position)) {
        case ControlLookupResult::Found:
            break;
        case ControlLookupResult::NoObject:
            err << "quillmarsh replace-picture: no object named '" << PlainText(object) << "'\n";
            return nullptr;
        case ControlLookupResult::NoControl:
            err << "quillmarsh replace-picture: " << PlainText(object) << " has no control '" << PlainText(control) << "'\n";
            return nullptr;
        case ControlLookupResult::IndexRequired:
            err << "quillmarsh replace-picture: " << PlainText(control) << " is a control array; write " << PlainText(control)
                << "(Index)\n";
            return nullptr;
    }
    // FindPictureEntry marks a property that holds no picture with SIZE_MAX.
    const size_t at = FindPictureEntry(*program, position, property);
    if (at == SIZE_MAX) {
        err << "quillmarsh replace-picture: " << PlainText(object) << '.' << PlainText(control) << " has no picture '" << PlainText(property)
            << "'\n";
        return nullptr;
    }
    // The codecs are made only after the picture is found, so a failed lookup never builds them.
    PictureCodecs codecs = MakePictureCodecs();
    // A null encoder is passed on as it is.
    switch (ReplacePictureFromFile(*program, at, names[4], *codecs.decoder, codecs.encoder.get(), sink)) {
        case PictureReplaceResult::Written:
            exitCode = kExitOk;
            return program;
        case PictureReplaceResult::WrongFormat:  // the sink has printed why
            // When a library is missing, its reason follows the sink's message to say why the
            // image was not converted.
            if (!codecs.missing.empty())
                err << "quillmarsh replace-picture: images are not converted: " << PlainText(codecs.missing) << '\n';
            return nullptr;
        case PictureReplaceResult::TooLarge:
        // No further line is added here for these two results.
        case PictureReplaceResult::FileError:
            return nullptr;
        case PictureReplaceResult::NoSlot:
            err << "quillmarsh replace-picture: the picture's stored size does not fit the file\n";
            return nullptr;
    }
    // Reached only for a result value outside the listed cases.
    return nullptr;
}

}  // namespace

int RunReplacePicture(const std::vector<std::string>& argv, std::ostream&, std::ostream& err) {
    Args args;
    std::string error;
    // The Has comparison rejects both -o and --in-place given together, and neither of them given.
    if (!args.Parse(argv, {"--in-place"}, {"-o"}, error) || args.Positional().size() != 5 ||
        args.Has("-o") == args.Has("--in-place")) {
        // A parse error keeps its own text; otherwise the count of positional arguments decides
        // which reason is shown.
        if (error.empty())
            error = args.Positional().size() != 5 ? "expected FILE, OBJECT, CONTROL, PROPERTY and IMAGE"
                                                  : "give either -o OUT or --in-place";
        err << "quillmarsh replace-picture: " << error << '\n' << kUsage;
        return kExitUsage;
    }
    const std::vector<std::string>& names = args.Positional();
    const std::string& file = names[0];

    // WriteEditedProgram calls the lambda with the open mode it chooses and an exit code to fill;
    // names and err are captured by reference and outlive the call.
    return WriteEditedProgram(
        "replace-picture", args, file,
        [&](MappedFile::Mode mode, int& code) { return OpenAndReplace(file, mode, names, err, code); }, err);
}

}  // namespace qm::cli
