// Texts of a decoded control record as the windows show them. The record's header is
// read through the form decoder's bounded readers.
#pragma once

#include <string>

#include "model/FormRecords.h"

namespace qm {

class CVBProgram;

// The name shown for a control's class: the catalog's, or for class 255 the stored
// type text after its first ".".
std::string ControlClassName(const CVBProgram& program, const ControlRecord& record);

// The object list's line of a control: "name(index)   class" or "name   class", UTF-8.
std::string ObjectComboLine(const CVBProgram& program, const ControlRecord& record);

}  // namespace qm
