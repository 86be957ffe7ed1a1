#include <ostream>

#include "cli/Cli.h"
#include "cli/Output.h"
#include "platform/Json.h"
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

std::vector<const ProcList*> ListsOf(const std::vector<ObjectCode>& objects) {
    std::vector<const ProcList*> lists;
    for (const ObjectCode& o : objects) lists.push_back(o.list);
    return lists;
}

// The entries of the object table that repeat an object: "' the same object as entry 7 (Form1)".
std::string AliasLine(const CVBProgram& p, uint32_t alias) {
    return "' the same object as entry " + std::to_string(alias) + " (" +
           p.ToUtf8(p.ObjectName(p.GetObjectDescriptor(alias))) + ")";
}

// Each procedure once, under its first record, with a line for each other name it has;
// within the run's output budget (what is past it is left out).
void WriteText(const CVBProgram& p, const std::vector<ObjectCode>& objects, const ProjectNotes& notes, RunBudget& run,
               std::ostream& out) {
    const ProcedureShowings showings(ListsOf(objects));
    for (const ObjectCode& o : objects) {
        std::string head = "== " + PlainText(o.name) + " ==\n";
        for (uint32_t alias : o.list->aliases) head += PlainText(AliasLine(p, alias)) + '\n';
        if (!run.Write(head.size())) return;
        out << head;
        for (const ProcGroup& group : o.list->groups) {
            for (const ProcRecord& r : group) {
                if (&showings.ShownAt(r) != &r) continue;
                // A native handler's header also gives its code address, where a listing can
                // be empty (code outside the image).
                std::string text = PlainText(ApplyProcNames(Header(r), notes));
                if (!p.m_bPCode) text += "  " + Hex8(r.address);
                text += '\n';
                // The listing's lines end in CR LF; a terminal wants LF.
                const std::string listing = PlainLines(AnnotateListing(ListingText(p, r), notes));
                text += listing;
                if (!listing.empty() && listing.back() != '\n') text += '\n';
                for (const ProcRecord* other : showings.OtherNames(r)) text += PlainText(AlsoLine(*other)) + '\n';
                text += '\n';
                if (!run.Write(text.size())) return;
                out << text;
            }
        }
    }
}

// A record's entry without its texts: a bound for what one costs of the output budget.
constexpr size_t kJsonRecordBytes = 96;

void WriteJson(JsonWriter& j, const CVBProgram& p, const std::vector<ObjectCode>& objects, bool withListings,
               RunBudget& run, const ProjectNotes& notes = {}) {
    const ProcedureShowings showings(ListsOf(objects));
    j.BeginObject();
    j.Key("objects").BeginArray();
    for (const ObjectCode& o : objects) {
        if (!run.Write(kJsonRecordBytes + o.name.size())) break;
        j.BeginObject();
        j.Key("name").String(o.name);
        if (!o.list->aliases.empty()) {
            j.Key("aliases").BeginArray();
            for (uint32_t alias : o.list->aliases) {
                const std::string name = p.ToUtf8(p.ObjectName(p.GetObjectDescriptor(alias)));
                if (!run.Write(kJsonRecordBytes + name.size())) break;
                j.BeginObject().Key("index").Number(alias).Key("name").String(name).EndObject();
            }
            j.EndArray();
        }
        j.Key("groups").BeginArray();
        for (size_t g = 0; g < o.list->groups.size() && run.Met() == RunBudget::Bound::None; ++g) {
            j.BeginObject();
            j.Key("control").String(ControlName(p, o, g));
            j.Key("procedures").BeginArray();
            for (const ProcRecord& r : o.list->groups[g]) {
                const ProcRecord& shown = showings.ShownAt(r);
                const std::string listing =
                    withListings && &shown == &r ? AnnotateListing(ListingText(p, r), notes) : std::string();
                if (!run.Write(kJsonRecordBytes + r.controlName.size() + r.procName.size() + listing.size())) break;
                j.BeginObject();
                j.Key("index").Number(r.index);
                j.Key("controlName").String(r.controlName);
                j.Key("procName").String(ApplyProcNames(r.procName, notes));
                j.Key("address").Number(r.address);
                // A procedure's listing is given once, with its first record.
                if (&shown != &r)
                    j.Key("sameAs").String(HeaderName(shown));
                else if (withListings)
                    j.Key("listing").String(listing);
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

void WriteCodeJson(JsonWriter& j, const CVBProgram& p, bool withListings, RunBudget& run) {
    WriteJson(j, p, ObjectsWithCode(p), withListings, run);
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
    RunBudget run(program->m_dwFileSize);
    if (args.Has("--json")) {
        JsonWriter j(out);
        WriteJson(j, *program, objects, true, run, notes);
        out << '\n';
    } else
        WriteText(*program, objects, notes, run, out);
    StreamMessageSink sink(err);
    run.Report(sink);
    return kExitOk;
}

}  // namespace qm::cli
