/*
 * Implements the info command along with the public WriteInfoJson and WriteObjectsJson.
 * OpenProgramObjects opens the program in load-only mode, decodes forms without showing messages
 * and walks the external components. WriteInfoJson and the text writer each build ProjectObjects
 * and SummariseProject from that program. Each then prints file facts, project settings, runtime
 * imports, objects with their procedures, and components.
 */
#include <ostream>

#include "analysis/ProjectObjects.h"
#include "cli/Cli.h"
#include "cli/Output.h"
#include "platform/Json.h"
#include "cli/ProgramJson.h"
#include "forms/FormDecoder.h"

namespace qm::cli {

namespace {

// The start-up object as a project file names it: Sub Main, a form, or (None).
std::string_view StartupText(const ProjectSummary& s) {
    // Sub Main wins over a start-up form, and (None) appears only when neither is set.
    return s.subMain ? "Sub Main" : !s.startupForm.empty() ? std::string_view(s.startupForm) : "(None)";
}

}  // namespace

// Key order here is the JSON output's order; the objects and externals arrays come from the shared
// writers.
void WriteInfoJson(JsonWriter& j, const CVBProgram& p) {
    const std::vector<ProjectObject> objects = ProjectObjects(p);
    const ProjectSummary s = SummariseProject(p, objects);
    j.BeginObject();
    j.Key("path").Path(p.Path());
    j.Key("size").Number(p.m_dwFileSize);
    j.Key("imageBase").Number(p.m_dwImageBase);
    j.Key("entryRva").Number(p.m_dwEntryRva);
    j.Key("runtimeDll").String(s.runtimeDll);
    j.Key("pcode").Bool(s.pCode);
    j.Key("projectName").String(s.projectName);
    j.Key("title").String(s.title);
    j.Key("helpFile").String(s.helpFile);
    j.Key("description").String(s.description);
    j.Key("subMain").Bool(s.subMain);
    j.Key("startup").String(StartupText(s));
    j.Key("languageId").Number(s.languageId);
    j.Key("codePage").Number(s.codePage);
    j.Key("dll").Bool(s.dll);
    j.Key("imports").BeginArray();
    for (const RuntimeImport& imp : p.m_imports) {
        j.BeginObject();
        j.Key("slotVa").Number(imp.iatSlotVa);
        j.Key("dll").String(imp.dllName);
        j.Key("name").String(imp.name);
        j.EndObject();
    }
    j.EndArray();
    j.Key("objects");
    WriteObjectsJson(j, p, objects);
    // The form count is read from the program's header, not counted from the decoded forms.
    j.Key("formCount").Number(p.GetVbHeader()->wFormCount);
    j.Key("externals");
    WriteComponentsJson(j, p);
    j.EndObject();
}

namespace {

void WriteText(const CVBProgram& p, std::ostream& out) {
    const std::vector<ProjectObject> objects = ProjectObjects(p);
    const ProjectSummary s = SummariseProject(p, objects);
    out << "File:          " << PlainText(p.Path()) << " (" << p.m_dwFileSize << " bytes)\n"
        << "Kind:          " << (s.dll ? "DLL/ActiveX" : "executable") << ", " << (s.pCode ? "P-code" : "native code")
        << '\n'
        << "Image base:    " << Hex8(p.m_dwImageBase) << "  entry RVA " << Hex8(p.m_dwEntryRva) << "  size "
        << Hex8(p.m_dwImageSize) << '\n'
        << "Project:       " << PlainText(s.projectName) << '\n'
        << "Title:         " << PlainText(s.title) << '\n'
        << "Help file:     " << PlainText(s.helpFile) << '\n'
        << "Description:   " << PlainText(s.description) << '\n'
        << "Starts from:   " << PlainText(StartupText(s)) << '\n'
        << "Language:      " << Hex8(s.languageId) << "  code page " << s.codePage << '\n'
        << "Forms:         " << p.GetVbHeader()->wFormCount << '\n';
    out << "\nRuntime imports (" << s.imports.size() << "):\n";
    // Walks s.imports and p.m_imports in step, so the summary must not hold more imports than the
    // program.
    for (size_t i = 0; i < s.imports.size(); ++i)
        out << "  " << Hex8(p.m_imports[i].iatSlotVa) << "  " << PlainText(s.imports[i]) << '\n';
    out << "\nObjects (" << objects.size() << "):\n";
    for (const ProjectObject& o : objects) {
        const ObjectDescriptor* d = p.GetObjectDescriptor(o.objectIndex);
        out << "  " << o.objectIndex << "  " << PlainText(p.ToUtf8(o.name)) << "  " << FormKindName(o.kind) << "  type "
            << Hex8(d ? d->fObjectType : 0) << "  " << o.methods.size() << " procedures\n";
        for (const ObjectMethod& m : o.methods)
            out << "      " << (m.descriptorVa ? Hex8(m.descriptorVa) : std::string(8, '-')) << "  "
                << PlainText(MethodDisplayName(p, m)) << '\n';
    }
    out << "\nExternal components (" << s.components.size() << "):\n";
    for (const ProjectSummary::Component& c : s.components) out << "  " << PlainText(c.fileName) << "  " << PlainText(c.controlClass) << '\n';
}

}  // namespace

void WriteObjectsJson(JsonWriter& j, const CVBProgram& p, const std::vector<ProjectObject>& objects) {
    j.BeginArray();
    for (const ProjectObject& o : objects) {
        const ObjectDescriptor* d = p.GetObjectDescriptor(o.objectIndex);
        j.BeginObject();
        j.Key("index").Number(o.objectIndex);
        j.Key("name").String(p.ToUtf8(o.name));
        j.Key("kind").String(FormKindName(o.kind));
        j.Key("objectType").Number(d ? d->fObjectType : 0);
        // A missing descriptor gives both objectType 0 and hasControls false.
        j.Key("hasControls").Bool(d && CVBProgram::HasControls(d->fObjectType));
        j.Key("procedures").BeginArray();
        for (const ObjectMethod& m : o.methods) {
            j.BeginObject();
            j.Key("name").String(MethodDisplayName(p, m));
            // named reflects only whether m.name is non-empty; the name above comes from
            // MethodDisplayName either way.
            j.Key("named").Bool(!m.name.empty());
            j.Key("slot").Number(m.slot);
            j.Key("descriptorVa");
            // A zero descriptor address is written as null instead of 0.
            if (m.descriptorVa)
                j.Number(m.descriptorVa);
            else
                j.Null();
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
}

std::unique_ptr<CVBProgram> OpenProgramObjects(const std::string& path, const Args& args, std::ostream& err) {
    // Load-only options leave forms unparsed, so they are decoded just below.
    auto program = OpenProgram(path, args, err, OpenOptions::LoadOnly());
    if (!program) return nullptr;
    NullMessageSink quiet;
    // A quiet sink means an unreadable form never reaches stderr and never fails info.
    ParseForms(*program, false, quiet);
    // A form that stops the decoder also stops its component walk: the components are
    // listed whatever the forms hold.
    program->WalkExternalComponents();
    return program;
}

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--json"}, {"--codepage"}, error) || args.Positional().size() != 1) {
        err << "quillmarsh info: " << (error.empty() ? "expected one FILE" : error) << "\nusage: quillmarsh info FILE [--json] [--codepage CP]\n";
        return kExitUsage;
    }
    auto program = OpenProgramObjects(args.Positional()[0], args, err);
    if (!program) return kExitFailed;
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteInfoJson(j, *program);
        out << '\n';
    } else
        WriteText(*program, out);
    // Once the program opens, info always succeeds.
    return kExitOk;
}

}  // namespace qm::cli
