#include "export/CodeFile.h"

#include <set>

namespace qm {

namespace {

constexpr const char* kClassHeader =
    "VERSION 1.0 CLASS\r\n"
    "BEGIN\r\n"
    "  MultiUse = -1  'True\r\n"
    "  Persistable = 0  'NotPersistable\r\n"
    "  DataBindingBehavior = 0  'vbNone\r\n"
    "  DataSourceBehavior  = 0  'vbNone\r\n"
    "  MTSTransactionMode  = 0  'NotAnMTSObject\r\n"
    "END\r\n";

}  // namespace

std::string CodeFileText(const CVBProgram& program, const ProjectObject& object, std::string_view vbName,
                         std::string_view code) {
    const bool isClass = object.kind == FormKind::Class;
    std::string text;
    if (isClass) text += kClassHeader;
    text += "Attribute VB_Name = \"" + std::string(vbName) + "\"\r\n";
    if (isClass) {
        text += "Attribute VB_GlobalNameSpace = False\r\n";
        text += std::string("Attribute VB_Creatable = ") + (program.IsDll() ? "False" : "True") + "\r\n";
        text += "Attribute VB_PredeclaredId = False\r\n";
        text += "Attribute VB_Exposed = False\r\n";
    }
    if (!code.empty()) return text + std::string(code);
    // A kept name belongs to a public procedure; a property's accessors share one name, and
    // which accessor each slot holds is not kept, so the later ones are noted, not declared.
    std::set<std::string_view> declared;
    for (const ObjectMethod& method : object.methods) {
        text += "\r\n";
        if (!method.name.empty() && !declared.insert(method.name).second) {
            text += "' " + std::string(method.name) + ": another accessor of the property\r\n";
            continue;
        }
        // Names leave the program's code page only for the UTF-8 "sub_" and "slot_" forms,
        // which are ASCII.
        const std::string name = method.name.empty() ? MethodDisplayName(program, method) : std::string(method.name);
        const char* scope = !method.name.empty() ? "Public " : isClass ? "Private " : "";
        text += std::string(scope) + "Sub " + name + "()\r\nEnd Sub\r\n";
    }
    return text;
}

}  // namespace qm
