// Finds a decoded control by the names a user types on the command line: the object by
// its own name, the control as "Name" or, for a member of a control array,
// "Name(Index)". The object's own record is found by the object's name.
#pragma once

#include <cstddef>
#include <string_view>

namespace qm {

class CVBProgram;

struct ControlPosition {
    size_t form = 0;     // position in m_forms
    size_t control = 0;  // position in that form's ControlList (0: the object itself)
};

enum class ControlLookupResult {
    Found,
    NoObject,         // no object of that name
    NoControl,        // the object has no control of that name (and index)
    IndexRequired,    // the name is a control array's: its members need "(Index)"
};

// When the object is found but not the control, position.form names the object.
// Names are compared as VB compares them, without regard to ASCII case, after the
// program's names are converted from its code page to UTF-8 (the arguments' encoding).
ControlLookupResult FindControl(const CVBProgram& program, std::string_view objectName,
                                std::string_view controlName, ControlPosition& position);

}  // namespace qm
