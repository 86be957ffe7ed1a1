// The project export: one project file (.vbp) listing the program's objects in the
// project's own order, its external components and a few project texts; one form text
// file per form-like object and one source file per module (.bas) and class (.cls), all
// in one folder.
#pragma once

#include <string>

#include "export/ExportProgress.h"
#include "export/TypeLib.h"
#include "model/VBProgram.h"
#include "platform/Messages.h"

namespace qm {

// Exports program (with its forms decoded) into folder. 1 after a complete export, with
// summary set to the text to show; 0 when the program has no path or the project file
// could not be created (nothing shown) or written (shown through sink).
int WriteProject(const CVBProgram& program, const std::string& folder, const TypeLibLoader& typeLibs,
                 IMessageSink& sink, IExportProgress& progress, std::string& summary);

}  // namespace qm
