// `strings`: every string constant in the model's map order, with the places the code
// uses it; `set-string`: replace one
// string constant in place and save.
#include <charconv>
#include <ostream>
#include <system_error>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "platform/Json.h"
#include "cli/ProgramJson.h"
#include "code/CodeListing.h"
#include "strings/StringEdit.h"
#include "strings/StringScan.h"

namespace qm::cli {

namespace {

constexpr std::string_view kStringsUsage = "usage: quillmarsh strings FILE [--json]\n";
constexpr std::string_view kSetStringUsage = "usage: quillmarsh set-string FILE RVA TEXT (-o OUT | --in-place)\n";

// An RVA as the tool prints it: hexadecimal, with or without "0x".
bool ParseRva(std::string_view text, uint32_t& rva) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rva, 16);
    return ec == std::errc() && end == text.data() + text.size();
}

// The uses of a string constant that the code listing found.
const std::vector<StringRef>& Refs(const CVBProgram& p, const StringEntry& e) {
    static const std::vector<StringRef> kNone;
    auto it = p.m_stringRefs.find(e.key);
    return it == p.m_stringRefs.end() ? kNone : it->second;
}

}  // namespace

void WriteStringsJson(JsonWriter& j, const CVBProgram& p) {
    j.BeginObject();
    j.Key("strings").BeginArray();
    p.m_strings.ForEach([&](const StringEntry& e) {
        j.BeginObject();
        j.Key("rva").Number(e.key);
        j.Key("fileOffset").Number(static_cast<int64_t>(p.FileOffsetOf(e.chars)));
        j.Key("text").String(StringTextUtf8(p, e));
        j.Key("refs").BeginArray();
        for (const StringRef& ref : Refs(p, e)) {
            j.BeginObject();
            j.Key("object").String(p.ToUtf8(p.ObjectName(p.GetObjectDescriptor(ref.objectIndex))));
            j.Key("procedure").String(ref.procedure);
            j.Key("address").String("0x" + Hex8(ref.address));
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    });
    j.EndArray();
    j.EndObject();
}

namespace {

void WriteStringsText(const CVBProgram& p, std::ostream& out) {
    p.m_strings.ForEach([&](const StringEntry& e) {
        out << Hex8(e.key) << "  " << Hex8(static_cast<uint32_t>(p.FileOffsetOf(e.chars))) << "  "
            << Refs(p, e).size() << "  " << PlainText(StringTextUtf8(p, e)) << '\n';
    });
}

// Opens path, finds the string at rva and replaces it (in the working copy only).
// Returns the program on success; otherwise prints why and sets exitCode.
std::unique_ptr<CVBProgram> OpenAndReplace(const std::string& path, MappedFile::Mode mode, uint32_t rva,
                                           const std::string& text, std::ostream& err, int& exitCode) {
    exitCode = kExitFailed;
    OpenOptions options = OpenOptions::LoadOnly();
    options.mode = mode;
    options.analysis.m_bParseStrings = 1;
    // A string that grows moves, and in native code only the code walk knows every
    // instruction that takes it.
    options.m_bParseForms = 1;
    options.analysis.m_bParseEvents = 1;
    auto program = OpenProgram(path, Args(), err, options);
    if (!program) return nullptr;
    const StringEntry* entry = program->m_strings.Find(rva);
    if (!entry) {
        err << "quillmarsh set-string: no string constant at RVA " << Hex8(rva) << '\n';
        return nullptr;
    }
    StreamMessageSink sink(err);
    switch (ReplaceString(*program, entry->key, std::string_view(text), sink)) {
        case ReplaceResult::Written:
            exitCode = kExitOk;
            return program;
        case ReplaceResult::Overflow:  // the sink has printed 61454's text
            return nullptr;
        case ReplaceResult::InvalidText:
            err << "quillmarsh set-string: TEXT is not valid UTF-8\n";
            exitCode = kExitUsage;
            return nullptr;
        case ReplaceResult::NotAString:
            err << "quillmarsh set-string: the string at RVA " << Hex8(rva) << " cannot be edited\n";
            return nullptr;
    }
    return nullptr;
}

}  // namespace

int RunStrings(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--json"}, {}, error) || args.Positional().size() != 1) {
        err << "quillmarsh strings: " << (error.empty() ? "expected one FILE" : error) << '\n' << kStringsUsage;
        return kExitUsage;
    }
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;  // the forms' controls name the classes of other components' handlers
    options.analysis.m_bParseEvents = 1;  // where each string is used
    options.analysis.m_bParseStrings = 1;
    auto program = OpenProgram(args.Positional()[0], args, err, options);
    if (!program) return kExitFailed;
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteStringsJson(j, *program);
        out << '\n';
    } else
        WriteStringsText(*program, out);
    return kExitOk;
}

int RunSetString(const std::vector<std::string>& argv, std::ostream&, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--in-place"}, {"-o"}, error) || args.Positional().size() != 3 ||
        args.Has("-o") == args.Has("--in-place")) {
        if (error.empty())
            error = args.Positional().size() != 3 ? "expected FILE, RVA and TEXT" : "give either -o OUT or --in-place";
        err << "quillmarsh set-string: " << error << '\n' << kSetStringUsage;
        return kExitUsage;
    }
    const std::string& file = args.Positional()[0];
    const std::string& text = args.Positional()[2];
    uint32_t rva = 0;
    if (!ParseRva(args.Positional()[1], rva)) {
        err << "quillmarsh set-string: RVA must be hexadecimal, not '" << PlainText(args.Positional()[1]) << "'\n"
            << kSetStringUsage;
        return kExitUsage;
    }

    return WriteEditedProgram(
        "set-string", args, file,
        [&](MappedFile::Mode mode, int& code) { return OpenAndReplace(file, mode, rva, text, err, code); }, err);
}

}  // namespace qm::cli
