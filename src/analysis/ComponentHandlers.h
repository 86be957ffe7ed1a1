// Names the handlers of controls that are not Visual Basic's own. The code listing records
// every non-zero slot of such a control's event table under its slot's name; the control's
// class, which the form's record of the control names ("MSWinsockLib.Winsock"), gives the
// slot its event (see kExtenderEventSlots for the table's layout).
#pragma once

#include "model/VBProgram.h"

namespace qm {

// Names each such handler record of m_codeLists, with its event's parameters, from the
// first that knows its control's class: the components' type libraries read into
// m_componentInterfaces, then the table of the common components; any other keeps its
// slot's name. Then collects the string references again, under the new names. Run after
// BuildCode, and again whenever m_componentInterfaces has grown.
void NameComponentHandlers(CVBProgram& program);

}  // namespace qm
