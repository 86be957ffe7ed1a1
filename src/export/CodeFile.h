// The source files of standard modules (.bas) and class modules (.cls) in the project
// export: VB's own header, then the object's procedures as decompiled source when given,
// else one declaration per procedure that the program's method tables keep, each followed at
// once by its end line.
#pragma once

#include <string>
#include <string_view>

#include "analysis/ProjectObjects.h"
#include "model/VBProgram.h"

namespace qm {

// The file text (in the program's code page, CR LF line ends) of object, which must be a
// module or a class; vbName is the name its Attribute VB_Name line gives it. A class is
// written with Private instancing, as VB writes it for the kind of program (creatable
// inside an executable, not creatable from a DLL or control). code: the object's procedures
// (in the program's code page, CR LF line ends), or empty.
std::string CodeFileText(const CVBProgram& program, const ProjectObject& object, std::string_view vbName,
                         std::string_view code = {});

}  // namespace qm
