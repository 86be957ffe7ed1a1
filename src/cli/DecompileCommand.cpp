#include <ostream>

#include "cli/Cli.h"
#include "cli/Json.h"
#include "cli/Output.h"
#include "cli/ProjectNotesOption.h"
#include "decompile/ObjectCode.h"
#include "export/TypeLib.h"

namespace qm::cli {

namespace {

constexpr std::string_view kUsage = "usage: quillmarsh decompile FILE [--object NAME] [--json] [--names FILE.qmproj] [--typelib-path P] [--codepage CP]\n";

// One object and its procedures as source, each procedure once, as the export writes them.
struct ObjectSource {
    std::string name;
    const ProcList* list = nullptr;
    std::vector<DecompiledProcedure> procedures;
};

// Names and string constants come from the examined program: what reaches the terminal
// is escaped.
void WriteText(const std::vector<ObjectSource>& objects, std::ostream& out) {
    for (const ObjectSource& o : objects) {
        out << "Attribute VB_Name = \"" << PlainText(o.name) << "\"\n"
            << PlainLines(ObjectCodeText(o.procedures)) << '\n';
    }
}

void WriteJson(const std::vector<ObjectSource>& objects, const ProjectNotes& notes, std::ostream& out) {
    JsonWriter j(out);
    j.BeginObject();
    j.Key("objects").BeginArray();
    for (const ObjectSource& o : objects) {
        j.BeginObject();
        j.Key("name").String(o.name);
        j.Key("procedures").BeginArray();
        for (const DecompiledProcedure& p : o.procedures) {
            const ProcRecord& r = o.list->groups[p.group][p.record];
            j.BeginObject();
            j.Key("controlName").String(r.controlName);
            j.Key("procName").String(ApplyProcNames(r.procName, notes));
            j.Key("index").Number(r.index);
            j.Key("address").String("0x" + Hex8(r.address));
            j.Key("source").String(p.source);
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
    out << '\n';
}

}  // namespace

int RunDecompile(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--json"}, {"--object", "--names", "--typelib-path", "--codepage"}, error) ||
        args.Positional().size() != 1) {
        err << "quillmarsh decompile: " << (error.empty() ? "expected one FILE" : error) << '\n' << kUsage;
        return kExitUsage;
    }
    ProjectNotes notes;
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
    const auto project = MakeProjectObjectTable(*program);
    for (const ProcList& list : program->m_codeLists) {
        std::string name = program->ToUtf8(program->ObjectName(program->GetObjectDescriptor(list.objectIndex)));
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
        WriteJson(objects, notes, out);
    else
        WriteText(objects, out);
    return kExitOk;
}

}  // namespace qm::cli
