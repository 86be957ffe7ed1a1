#include <ostream>

#include "cli/Cli.h"
#include "platform/Json.h"
#include "cli/Output.h"
#include "cli/ProjectNotesOption.h"
#include "code/CodeListing.h"
#include "decompile/ObjectCode.h"
#include "export/TypeLib.h"

namespace qm::cli {

namespace {

// Printed after every usage error; the options it lists must match the flag and value lists passed
// to Args::Parse below.
constexpr std::string_view kUsage = "usage: quillmarsh decompile FILE [--object NAME] [--json] [--names FILE.qmproj] [--typelib-path P] [--codepage CP]\n";

// One object and its procedures as source, each procedure once, as the export writes them.
struct ObjectSource {
    // Converted to UTF-8 from the program's object name; --object compares against this exact
    // text.
    std::string name;
    // Points into program->m_codeLists, so the program must outlive every ObjectSource that refers
    // to it.
    const ProcList* list = nullptr;
    // Each entry's group and record index list->groups, and a repeat's sameAs indexes back into
    // this same vector.
    std::vector<DecompiledProcedure> procedures;
};

// Names and string constants come from the examined program: what reaches the terminal
// is escaped.
void WriteText(const std::vector<ObjectSource>& objects, RunBudget& run, std::ostream& out) {
    for (const ObjectSource& o : objects) {
        // The name is passed through PlainText because it comes from the examined file.
        const std::string head = "Attribute VB_Name = \"" + PlainText(o.name) + "\"\n";
        // Only the header is charged here; the body's cost is left to ObjectCodeText, which
        // receives the same budget. Once the budget refuses, no further objects are written.
        if (!run.Write(head.size())) return;
        out << head << PlainLines(ObjectCodeText(*o.list, o.procedures, run)) << '\n';
    }
}

// A procedure's entry without its source: a bound for what one costs of the output budget.
constexpr size_t kJsonProcedureBytes = 128;

// Each procedure once; a handler record of a procedure already given names the record
// that gives it ("sameAs").
void WriteJson(const std::vector<ObjectSource>& objects, const ProjectNotes& notes, RunBudget& run,
               std::ostream& out) {
    JsonWriter j(out);
    j.BeginObject();
    j.Key("objects").BeginArray();
    for (const ObjectSource& o : objects) {
        // Each object is charged before its entry opens. A refusal breaks the outer loop, but the
        // arrays and the root object still close, so the JSON stays well formed.
        if (!run.Write(kJsonProcedureBytes + o.name.size())) break;
        j.BeginObject();
        j.Key("name").String(o.name);
        j.Key("procedures").BeginArray();
        for (const DecompiledProcedure& p : o.procedures) {
            const ProcRecord& r = o.list->groups[p.group][p.record];
            // Repeats with index -1 are dropped entirely; every other repeat is written as a
            // sameAs entry.
            if (!p.firstOfBody && r.index == -1) continue;
            // A refusal here ends this object's list but still closes its array; the next object
            // is then charged again.
            if (!run.Write(kJsonProcedureBytes + r.controlName.size() + r.procName.size() + p.source.size())) break;
            j.BeginObject();
            j.Key("controlName").String(r.controlName);
            j.Key("procName").String(ApplyProcNames(r.procName, notes));
            j.Key("index").Number(r.index);
            j.Key("address").String("0x" + Hex8(r.address));
            if (p.firstOfBody) {
                j.Key("source").String(p.source);
            } else {
                // sameAs is the position in o.procedures of the procedure whose source was already
                // written.
                const DecompiledProcedure& first = o.procedures[p.sameAs];
                j.Key("sameAs").String(HeaderName(o.list->groups[first.group][first.record]));
            }
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    // Ends the output with a newline after the single root object.
    out << '\n';
}

}  // namespace

// Returns kExitUsage on a bad command line, and kExitFailed when the names, the program or
// --object cannot be resolved or the code is native. Otherwise it returns kExitOk, even if the
// budget cut the output short.
int RunDecompile(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    // Parse takes the flag options first and the value-taking options second, and exactly one
    // positional FILE is required.
    if (!args.Parse(argv, {"--json"}, {"--object", "--names", "--typelib-path", "--codepage"}, error) ||
        args.Positional().size() != 1) {
        err << "quillmarsh decompile: " << (error.empty() ? "expected one FILE" : error) << '\n' << kUsage;
        return kExitUsage;
    }
    ProjectNotes notes;
    // LoadNamesOption failing ends the command before the program is opened.
    if (!LoadNamesOption("decompile", args, err, notes)) return kExitFailed;
    // The forms give the controls' names in the order the code counts them.
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;
    options.analysis.m_bParseEvents = 1;
    auto program = OpenProgram(args.Positional()[0], args, err, options);
    if (!program) return kExitFailed;
    if (!program->m_bPCode) {
        err << "quillmarsh decompile: the program is native code; only P-code is decompiled\n";
        return kExitFailed;
    }
    LoadComponentInterfaces(*program, TypeLibLoader::ForProgram(program->Path(), args.Value("--typelib-path")));
    const std::string wanted = args.Value("--object");
    std::vector<ObjectSource> objects;
    RunBudget run(program->m_dwFileSize);
    const auto project = MakeProjectObjectTable(*program, &run);
    for (const ProcList& list : program->m_codeLists) {
        std::string name = program->ToUtf8(program->ObjectName(program->GetObjectDescriptor(list.objectIndex)));
        // Comparison is exact and case-sensitive, and several objects with the same name are all
        // kept.
        if (args.Has("--object") && name != wanted) continue;
        ObjectSource o{std::move(name), &list, ObjectProcedures(*program, list, project)};
        for (DecompiledProcedure& p : o.procedures) p.source = ApplyProcNames(p.source, notes);
        objects.push_back(std::move(o));
    }
    if (args.Has("--object") && objects.empty()) {
        err << "quillmarsh decompile: no object with controls is named " << PlainText(wanted) << '\n';
        return kExitFailed;
    }
    if (args.Has("--json"))
        WriteJson(objects, notes, run, out);
    else
        WriteText(objects, run, out);
    StreamMessageSink sink(err);
    run.Report(sink);
    return kExitOk;
}

}  // namespace qm::cli
