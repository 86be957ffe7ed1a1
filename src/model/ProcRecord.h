// Listed procedures: one record per event handler and per procedure found through a call,
// and the decoded procedures the records share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/ComponentEvents.h"

namespace qm {

// The record of no decoded procedure: a native handler, or a record made by hand.
inline constexpr uint32_t kNoProcBody = UINT32_MAX;

struct ProcRecord {
    int32_t index = 0;          // the control's wIndex (0xFFFF as 0); -1 when found through a call
    std::string controlName;    // empty when found through a call
    std::string procName;       // the event name, or "sub_%08X"
    uint32_t address = 0;       // P-code: first P-code byte once listed; native: the machine code
    uint32_t constantsVa = 0;   // lpConstants of the owning object; 0 for native code
    uint32_t body = kNoProcBody;  // index in CVBProgram::m_procBodies; its listing is this record's
    uint32_t eventSlot = 0;     // a handler: its slot in the control's event table
    // A handler of a control that is not one of Visual Basic's own: its event's parameters
    // come with its name (from the component's type library or the table of common
    // components) rather than from the intrinsic events' names. eventParams known: the
    // event was named from such a source.
    bool componentEvent = false;
    bool eventParamsKnown = false;
    std::vector<ComponentEventParam> eventParams{};
};

// A control's handlers in event order, each followed by the procedures its listing found.
using ProcGroup = std::vector<ProcRecord>;

// One object with controls: one group per ControlInfo, in control-array order.
struct ProcList {
    uint32_t objectIndex = 0;  // position in the object table
    std::vector<ProcGroup> groups;
    // Later entries of the object table that repeat this one's ObjectInfo: the same object
    // to the code (no real program has two), listed once, here.
    std::vector<uint32_t> aliases{};
};

// The object a procedure body was decoded for when it is none of the object table's.
inline constexpr uint32_t kNoObject = UINT32_MAX;

// One procedure as the open sequence decodes it, once: every record that names the
// procedure shares it. A P-code procedure reads as its own object (objectIndex: the object
// whose ObjectInfo its descriptor names), whose method table its method calls go through.
// The listing text is made the first time it is asked for and kept while the program is
// open. In a native program a procedure is its machine code (objectIndex: the first object
// that reached it): descriptorVa and codeVa are both its first instruction, and callees
// name the first instructions of the procedures it calls.
struct ProcBody {
    uint32_t objectIndex = kNoObject;  // the object it reads as (see above)
    uint32_t descriptorVa = 0;
    uint32_t codeVa = 0;           // first P-code byte; the descriptor when the code is not in the image
    uint32_t constantsVa = 0;
    uint32_t constantCount = 0;    // wConstantCount of the owning object
    uint32_t codeSize = 0;         // native code: the bytes from codeVa the procedure spans
    bool decoded = false;          // false: no code to list (outside the image, or past the budget)
    std::vector<uint32_t> callees; // ProcDescriptor VAs of the procedures it calls, in call order
    // P-code: the resolved opcode row of each call in callees (how it calls: whether the
    // call reads the callee's result, for one); native code keeps none.
    std::vector<uint16_t> calleeRows;
    struct StringUse {
        uint32_t address;   // VA of the instruction
        uint32_t stringVa;  // VA of the string constant's first character
    };
    std::vector<StringUse> strings;
    mutable bool listed = false;   // listing has been made
    mutable std::string listing;
};

}  // namespace qm
