// Listed procedures: one record per event handler and per procedure found through a call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

struct ProcRecord {
    int32_t index = 0;          // the control's wIndex (0xFFFF as 0); -1 when found through a call
    std::string controlName;    // empty when found through a call
    std::string procName;       // the event name, or "sub_%08X"
    uint32_t address = 0;       // P-code: first P-code byte once listed; native: the machine code
    uint32_t constantsVa = 0;   // lpConstants of the owning object; 0 for native code
    std::string listing;        // P-code only
};

// A control's handlers in event order, each followed by the procedures its listing found.
using ProcGroup = std::vector<ProcRecord>;

// One object with controls: one group per ControlInfo, in control-array order.
struct ProcList {
    uint32_t objectIndex = 0;  // position in the object table
    std::vector<ProcGroup> groups;
};

}  // namespace qm
