// Which procedure list belongs to which decoded form. The forms are decoded per GUI
// table entry and the procedure lists built per object with controls; the two tables
// need not line up (a designer without controls has a form but no list), so a form is
// joined to the list whose object bears the form's name, never by position.
#pragma once

#include <cstdint>
#include <vector>

#include "model/VBProgram.h"

namespace qm {

inline constexpr int32_t kNoProcList = -1;

// For each entry of m_forms, the position in m_codeLists of its object's procedure
// list, or kNoProcList when no object with controls bears the form's name.
std::vector<int32_t> FormProcLists(const CVBProgram& program);

}  // namespace qm
