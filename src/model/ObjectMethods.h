// The method slots of an object: its procedures as the object's tables keep them. The
// ObjectInfo's method array holds, in a P-code program, one ProcDescriptor VA per slot
// (slots of declared functions hold other values); the descriptor's name array holds the
// names the compiler keeps, which are those of public procedures (and of procedures that
// implement an interface or handle a WithEvents variable's events) in classes, forms and
// user controls, and none in standard modules. A native program keeps no procedure
// addresses there, only the names. A slot's text counts as a name only when it is an
// identifier.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qm {

class CVBProgram;

struct ObjectMethod {
    uint32_t slot = 0;          // position in the object's method tables
    uint32_t descriptorVa = 0;  // P-code: the procedure's ProcDescriptor; 0 when not known
    std::string_view name;      // program text; empty when the program keeps none
};

// The slots of object objectIndex that hold a procedure of the object (a ProcDescriptor
// whose lpObjectInfo is the object's) or a name, in slot order. Each slot read spends one
// unit of budget (shared by the objects of one pass: a hostile file can make every object
// share one long table); none is read once it is spent.
std::vector<ObjectMethod> ObjectMethods(const CVBProgram& program, uint32_t objectIndex, uint64_t& budget);

}  // namespace qm
