// The project export: one project file (.vbp) listing the program's form-like objects,
// its external components and a few project texts, and one form text file per object,
// all in one folder. Modules and classes are not exported.
#pragma once

#include <functional>
#include <string>

#include "export/ExportProgress.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// The code section of the form at an index of m_forms, as UTF-8 text with "\n" line ends;
// empty for none.
using FormCodeSource = std::function<std::string(size_t formIndex)>;

// Exports program (with its forms decoded) into folder. 1 after a complete export, with
// summary set to the text to show; 0 when the program has no path or the project file
// could not be created (nothing shown) or written (shown through sink). codeOf, when
// given, supplies each form file's code section, written after its controls.
int WriteProject(const CVBProgram& program, const std::string& folder, const TypeLibLoader& typeLibs,
                 IMessageSink& sink, IExportProgress& progress, std::string& summary,
                 const FormCodeSource& codeOf = {});

}  // namespace qm
