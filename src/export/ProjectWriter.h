// The project export: one project file (.vbp) listing the program's objects in the
// project's own order, its external components and a few project texts; one form text
// file per form-like object and one source file per module (.bas) and class (.cls), all
// in one folder.
#pragma once

#include <functional>
#include <string>

#include "export/ExportProgress.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// The code section of the object at a position of the object table, as UTF-8 text with "\n"
// line ends; empty for none.
using ObjectCodeSource = std::function<std::string(uint32_t objectIndex)>;

// The name of the project file an export writes: the project's name made safe, ".vbp".
std::string ProjectFileName(const CVBProgram& program);

// Exports program (with its forms decoded) into folder. 1 after a complete export, with
// summary set to the text to show; 0 when the program has no path or the project file
// could not be created (nothing shown) or written (shown through sink). codeOf, when
// given, supplies each object's code section: a form file's is written after its controls,
// a module's or class's in place of the declarations of its procedures.
int WriteProject(const CVBProgram& program, const std::string& folder, const TypeLibLoader& typeLibs,
                 IMessageSink& sink, IExportProgress& progress, std::string& summary,
                 const ObjectCodeSource& codeOf = {});

}  // namespace qm
