// The controls a form-like object's code reaches by index. The compiler gives each control
// (a control array once) an index in the object's own interface, index 0 being the object
// itself, and writes it into the control's ControlInfo (wIndex): that record proves the
// name, whatever the form's layout. Controls without a ControlInfo (a Line, a Shape, an
// ImageList: classes without events) are reached by the same indexes; they take the
// indexes no ControlInfo claims, in the order the form data gives (every sample of the
// corpus: the intrinsic controls in form order, a control array at its first element, then
// the controls of other components), and only when their number is that of the free
// indexes. An index nothing proves stays without a name.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/FormRecords.h"

namespace qm {

class CVBProgram;

struct ObjectControls {
    // By index: "Me" first, then the controls' names; empty where nothing proves one.
    std::vector<std::string> names;
    // The names of the object's control arrays.
    std::set<std::string> arrays;
    // The controls of other components by name: their class as their library names it.
    std::map<std::string, std::string, std::less<>> componentClasses;
};

// The controls of object objectIndex, whose decoded form is form (null: none decoded, the
// ControlInfo records alone name them).
ObjectControls FindObjectControls(const CVBProgram& program, uint32_t objectIndex, const ControlList* form);

}  // namespace qm
