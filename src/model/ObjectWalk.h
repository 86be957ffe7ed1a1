// The one walk over a program's objects, their controls and the controls' event
// handlers. It carries the walk budgets, so that every pass visiting these records
// (the code listing, the robustness tests, the fuzzers) does no more work than the
// image has room for, however a hostile file makes its records overlap.
#pragma once

#include <cstdint>

#include "model/VbStructures.h"

namespace qm {

class CVBProgram;

// One entry of the object table as the walk meets it. The pointers are null when
// unreadable; optional is set only for objects whose type has controls.
struct WalkedObject {
    uint32_t objectIndex = 0;
    const ObjectDescriptor* descriptor = nullptr;
    const ObjectInfo* info = nullptr;
    const OptionalObjectInfo* optional = nullptr;
    bool hasControls = false;  // the descriptor's type has controls (info may still be unreadable)
};

// Overrides choose what they look at; each "Visit" that returns false skips the
// records below it (and spends none of the budget on them).
class CObjectWalkVisitor {
public:
    virtual ~CObjectWalkVisitor() = default;
    // Every object of the table, in order. Only objects with controls are entered.
    virtual bool VisitObject(const WalkedObject&) { return true; }
    // Every control of an entered object in control-array order; control is null when unreadable.
    virtual bool VisitControl(const WalkedObject&, uint32_t /*controlIndex*/, const ControlInfo* /*control*/) {
        return true;
    }
    // Every event slot of an entered control that has a handler (a non-zero VA).
    virtual void VisitHandler(const WalkedObject&, const ControlInfo& /*control*/, uint32_t /*eventIndex*/,
                              uint32_t /*handlerVa*/) {}
};

// Walks objects -> controls -> event handlers. In all, at most WalkBudget(sizeof
// ControlInfo) controls and WalkBudget(4) event slots are visited.
void WalkObjects(const CVBProgram& program, CObjectWalkVisitor& visitor);

}  // namespace qm
