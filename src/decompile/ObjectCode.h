// An object's procedures as decompiled source, as the project export writes them into the
// object's file and the decompile command prints them under the object's name: one function
// chooses them and joins their text, so that both show the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decompile/Decompiler.h"

namespace qm {

// The procedures of list's object, each once, in list order: its handlers and the
// procedures it holds itself. A later handler record of a procedure already given stays,
// without source, naming the first (sameAs, an index in the vector returned). A procedure of a module or class that the object's code calls
// belongs to that module or class, whose own list holds it (every module and class with code
// has one), and is left to it. project is found when not given.
std::vector<DecompiledProcedure> ObjectProcedures(const CVBProgram& program, const ProcList& list,
                                                  std::shared_ptr<const ProjectObjectTable> project = nullptr);

// The object's code section: each procedure's source after a blank line, "\n" line ends,
// with a line under it for each other handler record of the same procedure; what is past
// the run's output budget is left out.
std::string ObjectCodeText(const ProcList& list, const std::vector<DecompiledProcedure>& procedures,
                           RunBudget& run);

// Each object's code section by its position in the object table: empty for an object whose
// code was not listed, and for every object of a native program. The table of the program's
// own objects is made once, for every object, and so is the run's budget (run, when given:
// it must outlive the function).
std::function<std::string(uint32_t objectIndex)> DecompiledObjectCode(const CVBProgram& program,
                                                                      RunBudget* run = nullptr);

}  // namespace qm
