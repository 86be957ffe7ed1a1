#include "export/ProjectWriter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

#include "analysis/ProjectObjects.h"
#include "export/CodeFile.h"
#include "export/ExportFile.h"
#include "export/FormText.h"
#include "export/SafeName.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// An object's code section as its file holds it: in the program's code page, with the
// file's CR LF line ends.
std::string CodeSection(const std::string& code, unsigned codePage) {
    std::string text;
    if (!Utf8ToCodePage(code, codePage, text)) text = code;
    std::string lines;
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    return lines;
}

// The object's name made safe and, should an earlier file of this export have it
// already, made unique by a suffix.
SafeProgramName UniqueName(ExportNames& names, std::string_view programName, unsigned codePage) {
    SafeProgramName name = MakeSafeName(programName, codePage);
    const std::string suffix = names.Claim(name.fileName, "");
    name.fileName += suffix;
    name.text += suffix;
    return name;
}

struct ObjectKindRow {
    FormKind kind;
    const char* key;        // the project file's key of the object's line
    const char* extension;  // of its form text file
    int counter;            // 0 forms, 1 user controls, 2 property pages, 3 designers
};

constexpr ObjectKindRow kObjectKinds[] = {
    {FormKind::Form, "Form", "frm", 0},
    {FormKind::MdiForm, "Form", "frm", 0},
    {FormKind::UserControl, "UserControl", "ctl", 1},
    {FormKind::PropertyPage, "PropertyPage", "pag", 2},
    {FormKind::Designer, "Designer", "Dsr", 3},
};

// The summary's lines, in the counters' order.
constexpr const char* kSummaryLines[] = {
    "窗体      -%4i\r\n",
    "用户控件  -%4i\r\n",
    "属性页    -%4i\r\n",
    "设计器    -%4i\r\n",
    "模块      -%4i\r\n",
    "类模块    -%4i\r\n",
};

// The project file's line and the file of each kind of code object.
struct CodeKindRow {
    FormKind kind;
    const char* key;
    const char* extension;
    int counter;  // 4 modules, 5 classes
};

constexpr CodeKindRow kCodeKinds[] = {
    {FormKind::Module, "Module", "bas", 4},
    {FormKind::Class, "Class", "cls", 5},
};

const CodeKindRow* CodeKindOf(FormKind kind) {
    for (const CodeKindRow& row : kCodeKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

const ObjectKindRow* KindOf(const ControlList& object) {
    const FormKind kind = ObjectKindOf(object);
    for (const ObjectKindRow& row : kObjectKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

std::string ProjectFileName(const CVBProgram& program) {
    return MakeSafeName(program.ProjectName(), program.CodePage()).fileName + ".vbp";
}

int WriteProject(const CVBProgram& program, const std::string& folder, const TypeLibLoader& typeLibs,
                 IMessageSink& sink, IExportProgress& progress, std::string& summary, const ObjectCodeSource& codeOf) {
    const std::string& path = program.Path();
    if (path.empty()) return 0;
    const unsigned cp = program.CodePage();
    const std::filesystem::path dir(folder);
    const std::string projectFile = (dir / ProjectFileName(program)).string();
    if (IsSameFile(projectFile, path)) return 0;
    std::FILE* f = OpenExportFile(projectFile, ExportOpen::Truncate, &sink, true);
    if (!f) return 0;

    bool failed = false;
    auto put = [&](std::string_view text) {
        if (failed) return;
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
            failed = true;
        }
    };

    put("Type=" + OneLineText(path.substr(path.size() >= 3 ? path.size() - 3 : 0)) + "\r\n");

    const FormTextContext context = ContextOf(program, &typeLibs, &sink);
    int counters[6] = {};
    const bool shown = progress.Begin("导出工程文件", static_cast<int>(program.m_forms.size()));
    // Each file gets a name of its own: objects whose names are equal once made safe (or
    // differ only in case) are told apart by a suffix, and the .frx files that share
    // their stem with a form text file come out unique with it.
    ExportNames names;
    // A hostile form table can list one form many times: it is exported once.
    std::set<const uint8_t*> exported;
    int formsDone = 0;
    // object: the form's object, kNoObject for a form no object names (no code).
    auto writeForm = [&](size_t i, uint32_t object) {
        const ControlList& list = program.m_forms[i];
        const ObjectKindRow* kind = KindOf(list);
        if (kind && exported.insert(list.front().front().value).second) {
            const SafeProgramName name = UniqueName(names, ControlRecordName(program.FileCopy(), list.front()), cp);
            const std::string target = (dir / (name.fileName + "." + kind->extension)).string();
            // The project lists what was written, and the summary counts it.
            if (!IsSameFile(target, path) && !IsSameFile(FrxPath(target), path) &&
                WriteFormText(target, list, context,
                              codeOf && object != kNoObject ? CodeSection(codeOf(object), cp) : std::string())) {
                put(std::string(kind->key) + "=" + OneLineText(name.text) + "." + kind->extension + "\r\n");
                ++counters[kind->counter];
            }
        }
        if (shown) progress.SetPos(++formsDone);
    };
    // "Module=Name; File.bas", as VB names a code file whose name may differ from the object's.
    auto writeCode = [&](const ProjectObject& object, const CodeKindRow& kind) {
        const SafeProgramName name = UniqueName(names, object.name, cp);
        const std::string target = (dir / (name.fileName + "." + kind.extension)).string();
        if (IsSameFile(target, path)) return;
        std::FILE* code = OpenExportFile(target, ExportOpen::Truncate, &sink, true);
        if (!code) return;
        const std::string text =
            CodeFileText(program, object, name.text, codeOf ? CodeSection(codeOf(object.objectIndex), cp) : std::string());
        const bool written = std::fwrite(text.data(), 1, text.size(), code) == text.size();
        const int writeError = errno;
        if (std::fclose(code) != 0 || !written) {
            sink.ShowSystemText(SystemErrorText(written ? errno : writeError), kSystemErrorCaption);
            return;
        }
        // The project lists what was written, and the summary counts it.
        put(std::string(kind.key) + "=" + OneLineText(name.text) + "; " + OneLineText(name.text) + "." +
            kind.extension + "\r\n");
        ++counters[kind.counter];
    };
    // The objects in the project's own order (the object table's); a form no object names
    // comes after them, in form order.
    std::vector<bool> formWritten(program.m_forms.size());
    for (const ProjectObject& object : ProjectObjects(program)) {
        if (failed) break;
        if (object.form >= 0) {
            const auto f = static_cast<size_t>(object.form);
            if (!formWritten[f]) writeForm(f, object.objectIndex);
            formWritten[f] = true;
        } else if (const CodeKindRow* kind = CodeKindOf(object.kind)) {
            writeCode(object, *kind);
        }
    }
    for (size_t i = 0; i < program.m_forms.size() && !failed; ++i)
        if (!formWritten[i]) writeForm(i, kNoObject);
    for (const ComponentEntry& component : program.m_components) {
        TypeLibAttr attr;
        if (typeLibs.LoadTypeLib(component.fileName, attr)) put(ObjectLine(attr, component.fileName));
    }
    if (shown) progress.End();

    if (program.HasSubMain()) {
        put("Startup=\"Sub Main\"\r\n");
    } else if (const uint32_t startup = program.StartupFormObject(); startup != kNoObject) {
        put("Startup=" + QuotedText(program.ObjectName(program.GetObjectDescriptor(startup))) + "\r\n");
    }
    put("HelpFile=" + OneLineText(program.HelpFile()) + "\r\n");
    put("Title=" + OneLineText(program.Title()) + "\r\n");
    put("Name=" + OneLineText(program.ProjectName()) + "\r\n");
    put("Description=" + OneLineText(program.Description()) + "\r\n");

    if (std::fclose(f) != 0 && !failed) {
        sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
        failed = true;
    }
    if (failed) return 0;
    summary = LocalText("共导出\r\n");
    for (size_t k = 0; k < std::size(counters); ++k) {
        if (counters[k] == 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, LocalText(kSummaryLines[k]).data(), counters[k]);
        summary += line;
    }
    return 1;
}

}  // namespace qm
