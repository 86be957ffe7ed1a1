#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "cli/Json.h"
#include "cli/ProgramJson.h"
#include "cli/ProjectNotesOption.h"
#include "code/CodeListing.h"
#include "export/TypeLib.h"

namespace qm::cli {

namespace {

constexpr std::string_view kUsage = "usage: quillmarsh code FILE [--object NAME] [--json] [--names FILE.qmproj] [--typelib-path P] [--codepage CP]\n";

// One object with controls, or a module or class, as the code view shows it.
struct ObjectCode {
    std::string name;
    const ProcList* list = nullptr;
    const OptionalObjectInfo* optional = nullptr;
};

std::vector<ObjectCode> ObjectsWithCode(const CVBProgram& p) {
    std::vector<ObjectCode> objects;
    for (const ProcList& list : p.m_codeLists) {
        const ObjectDescriptor* d = p.GetObjectDescriptor(list.objectIndex);
        objects.push_back({p.ToUtf8(p.ObjectName(d)), &list, p.GetOptionalObjectInfo(p.GetObjectInfo(d))});
    }
    return objects;
}

std::string ControlName(const CVBProgram& p, const ObjectCode& o, size_t group) {
    const ControlInfo* control = p.GetControlInfo(o.optional, static_cast<uint32_t>(group));
    return p.ToUtf8(p.ControlName(control));
}

// The header the code view writes above each procedure.
std::string Header(const ProcRecord& r) { return "[" + HeaderName(r) + "]"; }

void WriteText(const CVBProgram& p, const std::vector<ObjectCode>& objects, const ProjectNotes& notes,
               std::ostream& out) {
    for (const ObjectCode& o : objects) {
        out << "== " << PlainText(o.name) << " ==\n";
        for (const ProcGroup& group : o.list->groups) {
            for (const ProcRecord& r : group) {
                // A native handler's header also gives its code address, where a listing can
                // be empty (code outside the image).
                out << PlainText(ApplyProcNames(Header(r), notes));
                if (!p.m_bPCode) out << "  " << Hex8(r.address);
                out << '\n';
                // The listing's lines end in CR LF; a terminal wants LF.
                const std::string listing = PlainLines(AnnotateListing(ListingText(p, r), notes));
                out << listing;
                if (!listing.empty() && listing.back() != '\n') out << '\n';
                out << '\n';
            }
        }
    }
}

void WriteJson(JsonWriter& j, const CVBProgram& p, const std::vector<ObjectCode>& objects, bool withListings,
               const ProjectNotes& notes = {}) {
    j.BeginObject();
    j.Key("objects").BeginArray();
    for (const ObjectCode& o : objects) {
        j.BeginObject();
        j.Key("name").String(o.name);
        j.Key("groups").BeginArray();
        for (size_t g = 0; g < o.list->groups.size(); ++g) {
            j.BeginObject();
            j.Key("control").String(ControlName(p, o, g));
            j.Key("procedures").BeginArray();
            for (const ProcRecord& r : o.list->groups[g]) {
                j.BeginObject();
                j.Key("index").Number(r.index);
                j.Key("controlName").String(r.controlName);
                j.Key("procName").String(ApplyProcNames(r.procName, notes));
                j.Key("address").Number(r.address);
                if (withListings) j.Key("listing").String(AnnotateListing(ListingText(p, r), notes));
                j.EndObject();
            }
            j.EndArray();
            j.EndObject();
        }
        j.EndArray();
        j.EndObject();
    }
    j.EndArray();
    j.EndObject();
}

}  // namespace

void WriteCodeJson(JsonWriter& j, const CVBProgram& p, bool withListings) {
    WriteJson(j, p, ObjectsWithCode(p), withListings);
}

int RunCode(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args;
    std::string error;
    if (!args.Parse(argv, {"--json"}, {"--object", "--names", "--typelib-path", "--codepage"}, error) ||
        args.Positional().size() != 1) {
        err << "quillmarsh code: " << (error.empty() ? "expected one FILE" : error) << '\n' << kUsage;
        return kExitUsage;
    }
    ProjectNotes notes;
    if (!LoadNamesOption("code", args, err, notes)) return kExitFailed;
    OpenOptions options = OpenOptions::LoadOnly();
    options.m_bParseForms = 1;  // the forms' controls name the classes of other components' handlers
    options.analysis.m_bParseEvents = 1;
    auto program = OpenProgram(args.Positional()[0], args, err, options);
    if (!program) return kExitFailed;
    // Before any listing is made: calls through the components' interfaces name their members.
    LoadComponentInterfaces(*program, TypeLibLoader::ForProgram(program->Path(), args.Value("--typelib-path")));
    std::vector<ObjectCode> objects = ObjectsWithCode(*program);
    if (args.Has("--object")) {
        const std::string wanted = args.Value("--object");
        std::erase_if(objects, [&](const ObjectCode& o) { return o.name != wanted; });
        if (objects.empty()) {
            err << "quillmarsh code: no object with controls is named " << PlainText(wanted) << '\n';
            return kExitFailed;
        }
    }
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteJson(j, *program, objects, true, notes);
        out << '\n';
    } else
        WriteText(*program, objects, notes, out);
    return kExitOk;
}

}  // namespace qm::cli
