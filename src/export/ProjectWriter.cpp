#include "export/ProjectWriter.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "export/FormText.h"
#include "export/SafeName.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

// Appends a form's code section to its form text: in the program's code page, with the
// file's CR LF line ends. A file error is shown.
void AppendCode(const std::string& target, const std::string& code, unsigned codePage, IMessageSink& sink) {
    if (code.empty()) return;
    std::string text;
    if (!Utf8ToCodePage(code, codePage, text)) text = code;
    std::string lines;
    for (char c : text) {
        if (c == '\n') lines += '\r';
        lines += c;
    }
    std::FILE* f = std::fopen(target.c_str(), "ab");
    bool written = f && std::fwrite(lines.data(), 1, lines.size(), f) == lines.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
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
};

const ObjectKindRow* KindOf(const ControlList& object) {
    const FormKind kind = ObjectKindOf(object);
    for (const ObjectKindRow& row : kObjectKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

int WriteProject(const CVBProgram& program, const std::string& folder, const TypeLibLoader& typeLibs,
                 IMessageSink& sink, IExportProgress& progress, std::string& summary, const FormCodeSource& codeOf) {
    const std::string& path = program.Path();
    if (path.empty()) return 0;
    const unsigned cp = program.CodePage();
    const std::filesystem::path dir(folder);
    const std::string projectFile = (dir / (MakeSafeName(program.ProjectName(), cp).fileName + ".vbp")).string();
    if (IsSameFile(projectFile, path)) return 0;
    std::FILE* f = std::fopen(projectFile.c_str(), "wb");
    if (!f) return 0;

    bool failed = false;
    auto put = [&](std::string_view text) {
        if (failed) return;
        if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
            failed = true;
        }
    };

    put("Type=" + path.substr(path.size() >= 3 ? path.size() - 3 : 0) + "\r\n");

    const FormTextContext context = ContextOf(program, &typeLibs, &sink);
    int counters[4] = {};
    const bool shown = progress.Begin("导出工程文件", static_cast<int>(program.m_forms.size()));
    for (size_t i = 0; i < program.m_forms.size() && !failed; ++i) {
        const ControlList& list = program.m_forms[i];
        const ObjectKindRow* kind = KindOf(list);
        if (kind) {
            const SafeProgramName name = MakeSafeName(ControlRecordName(program.FileCopy(), list.front()), cp);
            put(std::string(kind->key) + "=" + name.text + "." + kind->extension + "\r\n");
            ++counters[kind->counter];
            const std::string target = (dir / (name.fileName + "." + kind->extension)).string();
            if (!IsSameFile(target, path) && !IsSameFile(FrxPath(target), path) &&
                WriteFormText(target, list, context) && codeOf)
                AppendCode(target, codeOf(i), cp, sink);
        }
        if (shown) progress.SetPos(static_cast<int>(i + 1));
    }
    for (const ComponentEntry& component : program.m_components) {
        TypeLibAttr attr;
        if (typeLibs.LoadTypeLib(component.fileName, attr)) put(ObjectLine(attr, component.fileName));
    }
    if (shown) progress.End();

    if (program.HasSubMain()) put("Startup=\"Sub Main\"\r\n");
    put("HelpFile=" + std::string(program.HelpFile()) + "\r\n");
    put("Title=" + std::string(program.Title()) + "\r\n");
    put("Name=" + std::string(program.ProjectName()) + "\r\n");
    put("Description=" + std::string(program.Description()) + "\r\n");

    if (std::fclose(f) != 0 && !failed) {
        sink.ShowSystemText(SystemErrorText(errno), kSystemErrorCaption);
        failed = true;
    }
    if (failed) return 0;
    summary = "共导出\r\n";
    for (size_t k = 0; k < 4; ++k) {
        if (counters[k] == 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, kSummaryLines[k], counters[k]);
        summary += line;
    }
    return 1;
}

}  // namespace qm
