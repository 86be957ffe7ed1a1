#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Json.h"
#include "cli/ProgramJson.h"

namespace qm::cli {

namespace {

struct ObjectRow {
    uint32_t index;
    std::string name;
    uint32_t objectType;
    bool hasControls;
};

std::vector<ObjectRow> Objects(const CVBProgram& p) {
    std::vector<ObjectRow> rows;
    for (uint32_t i = 0; i < p.ObjectCount(); ++i) {
        const ObjectDescriptor* d = p.GetObjectDescriptor(i);
        if (!d) break;
        rows.push_back({i, p.ToUtf8(p.ObjectName(d)), d->fObjectType, CVBProgram::HasControls(d->fObjectType)});
    }
    return rows;
}

}  // namespace

void WriteInfoJson(JsonWriter& j, const CVBProgram& p) {
    j.BeginObject();
    j.Key("path").Path(p.Path());
    j.Key("size").Number(p.m_dwFileSize);
    j.Key("imageBase").Number(p.m_dwImageBase);
    j.Key("entryRva").Number(p.m_dwEntryRva);
    j.Key("runtimeDll").String(p.m_imports.empty() ? std::string_view{} : p.m_imports.front().dllName);
    j.Key("pcode").Bool(p.m_bPCode != 0);
    j.Key("projectName").String(p.ToUtf8(p.ProjectName()));
    j.Key("title").String(p.ToUtf8(p.Title()));
    j.Key("helpFile").String(p.ToUtf8(p.HelpFile()));
    j.Key("description").String(p.ToUtf8(p.Description()));
    j.Key("subMain").Bool(p.HasSubMain());
    j.Key("codePage").Number(p.CodePage());
    j.Key("dll").Bool(p.IsDll());
    j.Key("imports").BeginArray();
    for (const RuntimeImport& imp : p.m_imports) {
        j.BeginObject();
        j.Key("slotVa").Number(imp.iatSlotVa);
        j.Key("dll").String(imp.dllName);
        j.Key("name").String(imp.name);
        j.EndObject();
    }
    j.EndArray();
    j.Key("objects").BeginArray();
    for (const ObjectRow& o : Objects(p)) {
        j.BeginObject();
        j.Key("index").Number(o.index);
        j.Key("name").String(o.name);
        j.Key("objectType").Number(o.objectType);
        j.Key("hasControls").Bool(o.hasControls);
        j.EndObject();
    }
    j.EndArray();
    j.Key("formCount").Number(p.GetVbHeader()->wFormCount);
    j.Key("externals");
    WriteComponentsJson(j, p);
    j.EndObject();
}

namespace {

void WriteText(const CVBProgram& p, std::ostream& out) {
    out << "File:          " << PlainText(p.Path()) << " (" << p.m_dwFileSize << " bytes)\n"
        << "Kind:          " << (p.IsDll() ? "DLL/ActiveX" : "executable") << ", "
        << (p.m_bPCode ? "P-code" : "native code") << '\n'
        << "Image base:    " << Hex8(p.m_dwImageBase) << "  entry RVA " << Hex8(p.m_dwEntryRva) << "  size "
        << Hex8(p.m_dwImageSize) << '\n'
        << "Project:       " << PlainText(p.ToUtf8(p.ProjectName())) << '\n'
        << "Title:         " << PlainText(p.ToUtf8(p.Title())) << '\n'
        << "Help file:     " << PlainText(p.ToUtf8(p.HelpFile())) << '\n'
        << "Description:   " << PlainText(p.ToUtf8(p.Description())) << '\n'
        << "Starts from:   " << (p.HasSubMain() ? "Sub Main" : "a form") << '\n'
        << "Code page:     " << p.CodePage() << '\n'
        << "Forms:         " << p.GetVbHeader()->wFormCount << '\n';
    out << "\nRuntime imports (" << p.m_imports.size() << "):\n";
    for (const RuntimeImport& imp : p.m_imports)
        out << "  " << Hex8(imp.iatSlotVa) << "  " << PlainText(imp.dllName) << '.'
            << (imp.name.empty() ? "?" : PlainText(imp.name)) << '\n';
    std::vector<ObjectRow> objects = Objects(p);
    out << "\nObjects (" << objects.size() << "):\n";
    for (const ObjectRow& o : objects)
        out << "  " << o.index << "  " << PlainText(o.name) << "  type " << Hex8(o.objectType)
            << (o.hasControls ? "  (controls)" : "") << '\n';
    out << "\nExternal components (" << p.m_components.size() << "):\n";
    for (const ComponentEntry& c : p.m_components)
        out << "  " << PlainText(p.ToUtf8(c.fileName)) << "  " << PlainText(p.ToUtf8(c.controlClass)) << '\n';
}

}  // namespace

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--json"}, {"--codepage"}, error) || args.Positional().size() != 1) {
        err << "quillmarsh info: " << (error.empty() ? "expected one FILE" : error) << "\nusage: quillmarsh info FILE [--json] [--codepage CP]\n";
        return kExitUsage;
    }
    auto program = OpenProgram(args.Positional()[0], args, err, OpenOptions::LoadOnly());
    if (!program) return kExitFailed;
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteInfoJson(j, *program);
        out << '\n';
    } else
        WriteText(*program, out);
    return kExitOk;
}

}  // namespace qm::cli
