// The whole project as one list: every object of the object table with its kind, its
// decoded form (if it is form-like), its procedure list (if the code was listed) and
// its procedures from its method tables; and the project's facts as a summary. The
// tool's info command, the project tree, the project summary and the project export
// all read these, so that each fact is decided once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/FormCode.h"
#include "forms/FormDecoder.h"
#include "model/ObjectMethods.h"
#include "model/VBProgram.h"

namespace qm {

struct ProjectObject {
    uint32_t objectIndex = 0;
    std::string_view name;              // program text
    FormKind kind = FormKind::Unknown;
    int32_t form = -1;                  // position in m_forms, or -1
    int32_t procList = kNoProcList;     // position in m_codeLists, or kNoProcList
    std::vector<ObjectMethod> methods;  // from the method tables, in slot order
};

// Every object of the object table in table order (the project's own order: the order of
// its project file's entries). Forms are joined to objects by name, as FormProcLists does.
std::vector<ProjectObject> ProjectObjects(const CVBProgram& program);

// The position in m_forms of each object's form, or -1: forms joined to objects by name,
// spelled exactly or else in another case of its ASCII letters (object names are unique
// within a project; in a hostile file the first form wins).
std::vector<int32_t> ObjectForms(const CVBProgram& program);

// A procedure's name as shown and exported: the kept name, else "sub_%08X" of its
// ProcDescriptor, else "slot_%u" (a native procedure known by neither).
std::string MethodDisplayName(const CVBProgram& program, const ObjectMethod& method);

// The facts about a project that the info command and the project summary show, as UTF-8.
struct ProjectSummary {
    // The file.
    std::string path;
    uint32_t fileSize = 0, imageBase = 0, entryRva = 0, timeDateStamp = 0;
    struct Section {
        std::string name;  // printable ASCII, '?' for any other byte
        uint32_t virtualAddress = 0, virtualSize = 0, rawOffset = 0, rawSize = 0;
    };
    std::vector<Section> sections;
    // GUI table entries, and how many of them decoded.
    uint32_t formCount = 0, formsDecoded = 0;
    bool openInPart = false;  // OpenInPart
    // The project.
    std::string projectName, title, description, helpFile;
    bool subMain = false;        // starts from Sub Main
    std::string startupForm;     // else from this form; empty when the program names none
    bool pCode = false;
    bool dll = false;
    std::string runtimeDll;      // the DLL of the runtime imports
    uint32_t languageId = 0;     // the VB header's LCID
    unsigned codePage = 0;
    struct KindCount {
        FormKind kind;
        uint32_t count;
    };
    std::vector<KindCount> objectCounts;  // kinds that occur, in first-occurrence order
    struct Component {
        std::string fileName, controlClass;
    };
    std::vector<Component> components;
    std::vector<std::string> imports;  // "DLL.name" ("DLL.?" when unnamed), in slot order
};
// Whether the program is open only in part: malformed form data ended the walk over the
// forms before the last (meaningful once the forms were decoded).
bool OpenInPart(const CVBProgram& program);
ProjectSummary SummariseProject(const CVBProgram& program, const std::vector<ProjectObject>& objects);

}  // namespace qm
