// The source files of standard modules (.bas) and class modules (.cls) in the project
// export: VB's own header, then one declaration per procedure that the program's method
// tables keep. The procedures' bodies are not recovered here: each declaration is
// followed at once by its end line.
#pragma once

#include <string>
#include <string_view>

#include "analysis/ProjectObjects.h"
#include "model/VBProgram.h"

namespace qm {

// The file text (in the program's code page, CR LF line ends) of object, which must be a
// module or a class; vbName is the name its Attribute VB_Name line gives it. A class is
// written with Private instancing, as VB writes it for the kind of program (creatable
// inside an executable, not creatable from a DLL or control).
std::string CodeFileText(const CVBProgram& program, const ProjectObject& object, std::string_view vbName);

}  // namespace qm
