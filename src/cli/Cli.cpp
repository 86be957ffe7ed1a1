/*
 * Front end of the command-line tool. Run takes the message language out of the arguments, answers
 * help and version requests itself and hands the remaining arguments to the command found in a
 * fixed table. Each command parses its options with Args and opens its file through OpenProgram.
 * Editing commands finish through WriteEditedProgram, which either writes the edited working copy
 * to another file or saves it over the input. StreamMessageSink prints the engine's messages to a
 * stream.
 */
#include "cli/Cli.h"
#include "cli/Output.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ios>
#include <optional>
#include <ostream>

#include "platform/Json.h"
#include "export/SafeName.h"
#include "strings/StringEdit.h"

namespace qm::cli {

// Walks argv once, so each value option consumes the argument after it; every occurrence of an
// option is kept, in order.
bool Args::Parse(const std::vector<std::string>& argv, const std::vector<std::string>& flagOptions,
                 const std::vector<std::string>& valueOptions, std::string& error) {
    auto known = [](const std::vector<std::string>& list, const std::string& a) {
        return std::find(list.begin(), list.end(), a) != list.end();
    };
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A negative number is a value, not an option.
        if (a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1]))) {
            if (known(valueOptions, a)) {
                if (i + 1 >= argv.size()) {
                    error = "option " + PlainText(a) + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like: "--object --json" gives
                // --object the value "--json".
                m_options.emplace_back(a, argv[++i]);
            } else if (known(flagOptions, a)) {
                m_options.emplace_back(a, std::string());
            } else {
                error = "unknown option " + PlainText(a);
                return false;
            }
        } else {
            m_positional.push_back(a);
        }
    }
    return true;
}

// True when the option occurred at least once, flag or value option alike.
bool Args::Has(std::string_view option) const {
    return std::any_of(m_options.begin(), m_options.end(), [&](const auto& o) { return o.first == option; });
}

// Returns the first occurrence's value; an absent option and a flag both give an empty string, so
// Has is what tells them apart.
std::string Args::Value(std::string_view option) const {
    for (const auto& o : m_options)
        if (o.first == option) return o.second;
    return {};
}

// The icon is not shown; only the message's text in the current language is printed.
void StreamMessageSink::ShowMessage(unsigned id, MessageIcon) { m_out << MessageText(id) << '\n'; }

// A filled message carries values from the file or the command line.
void StreamMessageSink::ShowFilledMessage(unsigned, MessageIcon, const std::string& text) {
    // The id and icon are not used; the prepared text is printed line by line through PlainLines.
    m_out << PlainLines(text) << '\n';
}

void StreamMessageSink::ShowSystemText(const std::string& text, std::string_view caption) {
    // Remembered so that SystemErrorShown can report it once the work is done.
    m_systemError = true;
    m_out << LocalText(caption) << ": " << PlainText(text) << '\n';
}

// Starts from the load-only steps and turns on form decoding and property parsing.
OpenOptions FormEditOptions(MappedFile::Mode mode) {
    OpenOptions options = OpenOptions::LoadOnly();
    options.mode = mode;
    options.m_bParseForms = 1;
    options.analysis.m_bParseProperties = 1;
    return options;
}

std::unique_ptr<CVBProgram> OpenProgram(const std::string& path, const Args& args, std::ostream& err,
                                        OpenOptions options, IMessageSink* sink) {
    if (args.Has("--codepage")) {
        std::string value = args.Value("--codepage");
        unsigned cp = 0;
        // The value counts only when from_chars consumes all of it and gives a nonzero number:
        // "1252" sets 1252, while "12x", "0" or "" leave options.codePage unchanged without a
        // message.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), cp);
        if (ec == std::errc() && end == value.data() + value.size() && cp > 0) options.codePage = cp;
    }
    // errSink lives for the duration of the open and is used only when the caller passes no sink.
    StreamMessageSink errSink(err);
    return qm::OpenProgram(path, options, sink ? *sink : errSink);
}

// code is passed to edit by reference, so the edit step can set the exit status it returns with a
// null program.
int WriteEditedProgram(std::string_view command, const Args& args, const std::string& file, const EditStep& edit,
                       std::ostream& err) {
    int code = kExitOk;
    if (args.Has("-o")) {
        const std::string target = args.Value("-o");
        // A -o naming FILE itself goes on to the in-place save below.
        if (!IsSameFile(target, file)) {
            // FILE is only read: its private working copy, edited, is the new program.
            auto program = edit(MappedFile::Mode::ReadOnly, code);
            if (!program) return code;
            std::string reason;
            StreamMessageSink notes(err);
            // Runs before the write so that the bytes of FileCopy are the ones to be saved; its
            // notes go to err.
            PrepareForSave(*program, notes);
            if (WriteFileReplacing(target, program->FileCopy(), RegularFilePermissions(target), reason)) return kExitOk;
            err << "quillmarsh " << command << ": cannot write " << PlainText(target) << ": " << PlainText(reason) << '\n';
            return kExitFailed;
        }
    }
    // Reached with no -o or with -o naming FILE: the file is opened for writing and edited in
    // place.
    auto program = edit(MappedFile::Mode::ReadWrite, code);
    if (!program) return code;
    StreamMessageSink sink(err);
    std::string reason;
    // Nobody to ask: a file that another program rewrote meanwhile is left to it.
    if (program->m_view.ChangedOnDisk()) {
        sink.ShowMessage(IDS_SAVE_FAILED, MessageIcon::Error);
        err << "quillmarsh " << command << ": " << PlainText(file) << " changed on disk while it was being edited\n";
        return kExitFailed;
    }
    if (Save(*program, sink, reason)) return kExitOk;
    // An empty reason adds no line, leaving whatever the sink already printed as the only
    // explanation.
    if (!reason.empty()) err << "quillmarsh " << command << ": " << PlainText(reason) << '\n';
    return kExitFailed;
}

void WriteComponentsJson(JsonWriter& j, const CVBProgram& p) {
    j.BeginArray();
    for (const ComponentEntry& c : p.m_components) {
        j.BeginObject();
        j.Key("fileName").String(p.ToUtf8(c.fileName));
        j.Key("controlClass").String(p.ToUtf8(c.controlClass));
        j.EndObject();
    }
    j.EndArray();
}

std::string Hex8(uint32_t value) {
    // Eight digits plus the terminating NUL; 0x401000 prints as "00401000".
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

const std::vector<Command>& Commands() {
    // Built once, on the first call; its order is the order PrintUsage lists the commands in.
    static const std::vector<Command> commands = {
        {"info", "FILE [--json] [--codepage CP]", "the program's headers, imports, objects and components",
         RunInfo},
        {"code", "FILE [--object NAME] [--json] [--names FILE.qmproj] [--typelib-path P] [--codepage CP]",
         "each object's event handlers and the procedures they call, with their P-code listings", RunCode},
        {"decompile", "FILE [--object NAME] [--json] [--names FILE.qmproj] [--typelib-path P] [--codepage CP]",
         "each object's P-code procedures as Visual Basic source", RunDecompile},
        {"forms", "FILE [--json] [--no-properties] [--codepage CP]",
         "every form's controls with their decoded properties, the embedded pictures and the components", RunForms},
        {"export-project", "FILE DIR [--with-code] [--typelib-path P] [--codepage CP]",
         "rebuild the project file and each form's text and frx files in DIR; prints the summary", RunExportProject},
        {"export-pictures", "FILE DIR [--codepage CP]",
         "write every embedded picture to DIR as form.control.property with its format's extension",
         RunExportPictures},
        {"symbols", "FILE --format ghidra|ida|x64dbg|radare2|json [--names FILE.qmproj] [--typelib-path P] [--codepage CP]",
         "every handler, procedure and string constant with its address, as the named tool imports symbols",
         RunSymbols},
        {"strings", "FILE [--json]", "every string constant: RVA, file offset and text, in the string map's order",
         RunStrings},
        {"set-string", "FILE RVA TEXT (-o OUT | --in-place)",
         "replace one string constant in place (no longer than its room) and save", RunSetString},
        {"set-property", "FILE OBJECT CONTROL PROPERTY VALUE (-o OUT | --in-place) [--codepage CP]",
         "write one property of a control in place, as the property window does, and save", RunSetProperty},
        {"replace-picture", "FILE OBJECT CONTROL PROPERTY IMAGE (-o OUT | --in-place)",
         "put IMAGE in place of an embedded picture (converted to a format it takes) and save", RunReplacePicture},
        {"export-texts", "FILE OUT.po|OUT.xlf [--codepage CP]",
         "write every translatable text (captions, texts, tool tips, list items, string constants) as a gettext PO "
         "or XLIFF 1.2 file",
         RunExportTexts},
        {"import-texts", "FILE IN.po|IN.xlf (-o OUT | --in-place) [--partial] [--json] [--codepage CP]",
         "apply a translated PO or XLIFF file, every entry or none unless --partial, and save; prints the report",
         RunImportTexts},
        {"report", "FILE... [--jsonl] [--codepage CP]",
         "open each FILE fully and print one JSON object per file (facts, forms, handlers, strings, pictures, "
         "messages); --jsonl: one line per file",
         RunReport},
    };
    return commands;
}

// Exact, case-sensitive match on the name; the first entry with that name wins.
const Command* FindCommand(std::string_view name) {
    for (const Command& c : Commands())
        if (c.name == name) return &c;
    return nullptr;
}

void PrintUsage(std::ostream& out) {
    out << "Usage: quillmarsh COMMAND [ARGS]...\n"
           "       quillmarsh help COMMAND\n"
           "Examine and edit programs compiled by Visual Basic 5 and 6.\n\nCommands:\n";
    // Each command gets its name and usage on one line and its summary indented on the next.
    for (const Command& c : Commands()) out << "  " << c.name << ' ' << c.usage << "\n      " << c.summary << '\n';
    out << "\nOptions:\n"
           "  -h, --help     show this help (after a command: that command's help) and exit\n"
           "      --version  show the version and exit\n"
           "      --lang L   messages in L (en or zh), anywhere on the line\n"
        << "\nMessages are in Chinese unless --lang or " << kLanguageVariable << " says otherwise.\n"
           "\nExit status: 0 success, 1 usage error, 2 the file was rejected or the operation failed.\n";
}

void PrintVersion(std::ostream& out) {
    // QUILLMARSH_VERSION is a macro that has to be defined when this file is compiled.
    out << "quillmarsh (Quillmarsh) " << QUILLMARSH_VERSION << '\n';
}

namespace {

void PrintCommandHelp(const Command& c, std::ostream& out) {
    out << "Usage: quillmarsh " << c.name << ' ' << c.usage << '\n' << c.summary << '\n';
}

bool WantsHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

}  // namespace

// Takes "--lang NAME" out of the arguments, wherever it stands, and sets the language of the
// messages: that option, else QUILLMARSH_LANG, else Chinese. False for an unknown name.
bool ChooseLanguage(std::vector<std::string>& args, std::ostream& err) {
    // The variable is read first and each "--lang" met afterwards overrides it, so the last one on
    // the line wins; a variable naming an unknown language leaves it empty, which falls back to
    // Chinese.
    std::optional<Language> language;
    if (const char* variable = std::getenv(kLanguageVariable)) language = ParseLanguage(variable);
    for (auto it = args.begin(); it != args.end();) {
        if (*it != "--lang") {
            ++it;
            continue;
        }
        if (it + 1 == args.end()) {
            err << "quillmarsh: option --lang needs a value (en or zh)\n";
            return false;
        }
        language = ParseLanguage(it[1]);
        if (!language) {
            err << "quillmarsh: unknown language '" << PlainText(it[1]) << "' (en or zh)\n";
            return false;
        }
        // Erasing the pair returns the iterator to the next argument, so several "--lang" options
        // are all removed and the commands' parsers never see them.
        it = args.erase(it, it + 2);
    }
    SetMessageLanguage(language.value_or(Language::Chinese));
    return true;
}

// The language is set before anything else, so even the usage errors below come out in the chosen
// language.
int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    if (!ChooseLanguage(args, err)) return kExitUsage;
    // With no arguments the usage goes to err with a usage error, unlike an explicit --help, which
    // prints to out and succeeds.
    if (args.empty()) {
        PrintUsage(err);
        return kExitUsage;
    }
    if (WantsHelp(args[0])) {
        PrintUsage(out);
        return kExitOk;
    }
    if (args[0] == "--version") {
        PrintVersion(out);
        return kExitOk;
    }
    if (args[0] == "help") {
        if (args.size() == 1) {
            PrintUsage(out);
            return kExitOk;
        }
        // "help code" prints that command's help; an unknown name or more than one name falls
        // through to the error below.
        if (const Command* c = FindCommand(args[1]); c && args.size() == 2) {
            PrintCommandHelp(*c, out);
            return kExitOk;
        }
        err << "quillmarsh help: " << (args.size() == 2 ? "unknown command '" + PlainText(args[1]) + "'" : "expected one COMMAND")
            << "\nTry 'quillmarsh --help' for the list of commands.\n";
        return kExitUsage;
    }
    const Command* c = FindCommand(args[0]);
    if (!c) {
        err << "quillmarsh: unknown command '" << PlainText(args[0]) << "'\nTry 'quillmarsh --help' for more information.\n";
        return kExitUsage;
    }
    // "COMMAND --help" anywhere, as GNU tools take it; the commands' parsers would
    // refuse it as an unknown option anyway.
    if (std::any_of(args.begin() + 1, args.end(), [](const std::string& a) { return a == "--help"; })) {
        // Any "--help" after the command name wins over every other argument, even ones the
        // command would reject.
        PrintCommandHelp(*c, out);
        return kExitOk;
    }
    try {
        // The command gets its arguments without its own name.
        return c->run(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
    } catch (const std::bad_alloc&) {
        // A file that asks for more memory than there is fails like any bad file.
        out.flush();
        // out is flushed first so that what the command already wrote comes out before the error.
        err << "quillmarsh: " << args[0] << ": " << MessageText(IDS_OUT_OF_MEMORY) << " (out of memory)\n";
        return kExitFailed;
    } catch (const std::ios_base::failure&) {
        // The output could not be written (out's owner knows why and says so): the rest
        // of the work would be for nobody.
        return kExitFailed;
    }
}

}  // namespace qm::cli
