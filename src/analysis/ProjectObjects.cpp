/*
 * Builds the project's object list and its summary from a loaded CVBProgram. ObjectForms joins
 * each object-table entry to a decoded form by name, first in its exact spelling and then with
 * ASCII letters folded. ProjectObjects adds each object's first code list, kind and method-table
 * procedures. SummariseProject reads the PE header fields, sections, project strings and imports,
 * and counts the kinds of an object list that the caller obtains from ProjectObjects.
 */
#include "analysis/ProjectObjects.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "code/Disassembler.h"

namespace qm {

namespace {

// The DOS header's field holding the file offset of the PE signature.
constexpr size_t kDosPeOffsetField = 0x3C;  // e_lfanew

// Upper-cases only the bytes 'a' to 'z' and leaves every other byte as it is, so "frmlogin" and
// "frmLogin" both become "FRMLOGIN".
std::string FoldAscii(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

}  // namespace

std::vector<int32_t> ObjectForms(const CVBProgram& program) {
    // VB names ignore case, and the compiler may keep an object's name in another case
    // than its form's (a form renamed frmLogin whose object stayed frmlogin). The exact
    // spelling is tried first: folding would also touch the second bytes of DBCS names.
    std::unordered_map<std::string_view, int32_t> formByName;
    // emplace never overwrites, so when two forms share a name the one with the lower index in
    // m_forms stays in both maps.
    std::unordered_map<std::string, int32_t> formByFoldedName;
    for (size_t f = 0; f < program.m_forms.size(); ++f) {
        const ControlList& form = program.m_forms[f];
        if (form.empty()) continue;
        // A form's name is the name of the first record in its control list; empty forms and
        // unnamed ones take no part in the join.
        const std::string_view name = ControlRecordName(program.FileCopy(), form.front());
        if (name.empty()) continue;
        formByName.emplace(name, static_cast<int32_t>(f));
        formByFoldedName.emplace(FoldAscii(name), static_cast<int32_t>(f));
    }
    // An object with no name, or with no form matching its name either way, keeps -1.
    std::vector<int32_t> forms(program.ObjectCount(), -1);
    for (uint32_t i = 0; i < forms.size(); ++i) {
        const std::string_view name = program.ObjectName(program.GetObjectDescriptor(i));
        if (name.empty()) continue;
        if (const auto exact = formByName.find(name); exact != formByName.end())
            forms[i] = exact->second;
        else if (const auto folded = formByFoldedName.find(FoldAscii(name)); folded != formByFoldedName.end())
            forms[i] = folded->second;
    }
    return forms;
}

std::vector<ProjectObject> ProjectObjects(const CVBProgram& program) {
    const std::vector<int32_t> forms = ObjectForms(program);
    // Only an object's first code list is kept, and lists whose objectIndex lies outside the
    // object table are skipped: with lists for objects 3, 3 and 9 of 5 objects, lists[3] = 0 and
    // the rest stay kNoProcList.
    std::vector<int32_t> lists(forms.size(), kNoProcList);
    for (size_t l = 0; l < program.m_codeLists.size(); ++l) {
        const uint32_t object = program.m_codeLists[l].objectIndex;
        if (object < lists.size() && lists[object] == kNoProcList) lists[object] = static_cast<int32_t>(l);
    }
    // The same slotsLeft is handed to the ObjectMethods call of every object in turn.
    uint64_t slotsLeft = program.WalkBudget(4);
    std::vector<ProjectObject> objects;
    objects.reserve(forms.size());
    for (uint32_t i = 0; i < forms.size(); ++i) {
        ProjectObject& object = objects.emplace_back();
        object.objectIndex = i;
        object.name = program.ObjectName(program.GetObjectDescriptor(i));
        object.form = forms[i];
        // ObjectKindOf gets the matched form's control list, or null when the object has no form.
        object.kind = ObjectKindOf(program, i, forms[i] >= 0 ? &program.m_forms[static_cast<size_t>(forms[i])] : nullptr);
        object.procList = lists[i];
        object.methods = ObjectMethods(program, i, slotsLeft);
    }
    return objects;
}

// Falls back in order: the kept name, then CalledProcName of the descriptor address when it is
// nonzero, then the slot number, e.g. slot 5 gives "slot_5".
std::string MethodDisplayName(const CVBProgram& program, const ObjectMethod& method) {
    if (!method.name.empty()) return program.ToUtf8(method.name);
    if (method.descriptorVa) return CalledProcName(method.descriptorVa);
    return "slot_" + std::to_string(method.slot);
}

bool OpenInPart(const CVBProgram& program) { return program.m_forms.size() < program.FormCount(); }

ProjectSummary SummariseProject(const CVBProgram& program, const std::vector<ProjectObject>& objects) {
    ProjectSummary s;
    s.path = program.Path();
    s.fileSize = program.m_dwFileSize;
    s.imageBase = program.m_dwImageBase;
    s.entryRva = program.m_dwEntryRva;
    // The link time of the PE file header, which follows the signature the DOS header points at.
    const ByteSpan file = program.FileCopy();
    uint32_t peOffset = 0;
    // The signature takes 4 bytes and Machine and NumberOfSections 2 each, so TimeDateStamp lies 8
    // bytes past it; the bound keeps peOffset + 8 from wrapping, and a failed read leaves the
    // stamp 0.
    if (file.ReadU32(kDosPeOffsetField, peOffset) && peOffset <= UINT32_MAX - 8) file.ReadU32(peOffset + 8, s.timeDateStamp);
    for (const SectionHeader& header : program.m_sections) {
        ProjectSummary::Section& section = s.sections.emplace_back();
        // strnlen keeps a full-length name that has no terminating NUL inside the array; each byte
        // outside ' ' to '~' becomes '?'.
        for (char c : std::string_view(header.Name, strnlen(header.Name, sizeof header.Name)))
            section.name += c >= ' ' && c <= '~' ? c : '?';
        section.virtualAddress = header.VirtualAddress;
        section.virtualSize = header.VirtualSize;
        section.rawOffset = header.PointerToRawData;
        section.rawSize = header.SizeOfRawData;
    }
    s.formCount = program.FormCount();
    s.formsDecoded = static_cast<uint32_t>(program.m_forms.size());
    s.openInPart = OpenInPart(program);
    s.projectName = program.ToUtf8(program.ProjectName());
    s.title = program.ToUtf8(program.Title());
    s.description = program.ToUtf8(program.Description());
    s.helpFile = program.ToUtf8(program.HelpFile());
    s.subMain = program.HasSubMain();
    if (const uint32_t startup = program.StartupFormObject(); startup != kNoObject)
        s.startupForm = program.ToUtf8(program.ObjectName(program.GetObjectDescriptor(startup)));
    s.pCode = program.m_bPCode != 0;
    s.dll = program.IsDll();
    // The first import's DLL, or empty when there are no imports.
    s.runtimeDll = program.m_imports.empty() ? std::string() : std::string(program.m_imports.front().dllName);
    // 0 when the program has no VB header.
    s.languageId = program.GetVbHeader() ? program.GetVbHeader()->dwLCID : 0;
    s.codePage = program.CodePage();
    for (const ProjectObject& object : objects) {
        // A linear search, so kinds keep the order in which they first occur in objects.
        auto it = s.objectCounts.begin();
        while (it != s.objectCounts.end() && it->kind != object.kind) ++it;
        if (it == s.objectCounts.end())
            s.objectCounts.push_back({object.kind, 1});
        else
            ++it->count;
    }
    for (const ComponentEntry& c : program.m_components)
        s.components.push_back({program.ToUtf8(c.fileName), program.ToUtf8(c.controlClass)});
    for (const RuntimeImport& imp : program.m_imports)
        s.imports.push_back(std::string(imp.dllName) + "." + (imp.name.empty() ? std::string("?") : std::string(imp.name)));
    return s;
}

}  // namespace qm
