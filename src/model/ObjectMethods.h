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

// How a member of an object's own interface is called.
enum class MemberAccess : uint8_t { Method, Get, Let, Set };

// A public procedure, or an accessor of a public variable, of a class, form or user control
// as other code calls it: through the object's own interface, where the base interface's
// methods come first, then the variables' accessors, then the procedures.
struct InterfaceMember {
    ObjectMethod method;    // its slot, procedure and kept name (never empty); a variable's: its name
    uint16_t offset = 0;    // its method offset in the interface, as VCallHresult names it
    MemberAccess access = MemberAccess::Method;
    uint8_t params = 0;     // the values a call passes, a function's result reference counted
    bool returnsValue = false;
};

// The named members of object objectIndex's own interface: its public procedures in slot
// order, then the accessors of its public variables (named as the variable; method.slot is
// the variable's position). A slot whose record tells another way of calling (Property Set,
// or none known) is left out rather than guessed, and every variable when one's accessors
// would share an offset with another member (a table that is not the object's). Spends the
// budget as ObjectMethods does, and one unit per record read.
std::vector<InterfaceMember> InterfaceMembers(const CVBProgram& program, uint32_t objectIndex, uint64_t& budget);

// The 16 bytes of the identifier of object objectIndex's own interface, which the constant
// pools of code calling its members point to; null when the object has none readable.
const uint8_t* OwnInterfaceId(const CVBProgram& program, uint32_t objectIndex);

}  // namespace qm
