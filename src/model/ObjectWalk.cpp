/*
 * Visits the objects in table order, then the controls of each object whose type has controls,
 * then each control's non-zero event handlers, and the visitor can cut off any branch. Both
 * counters are set once per walk and shared by all objects, so tables that overlap still bound the
 * total work.
 */
#include "model/ObjectWalk.h"

#include "model/VBProgram.h"

namespace qm {

void WalkObjects(const CVBProgram& program, CObjectWalkVisitor& visitor) {
    uint64_t controlsLeft = program.WalkBudget(sizeof(ControlInfo));
    uint64_t eventsLeft = program.WalkBudget(4);
    const uint32_t objects = program.ObjectCount();
    for (uint32_t i = 0; i < objects; ++i) {
        WalkedObject object;
        object.objectIndex = i;
        object.descriptor = program.GetObjectDescriptor(i);
        object.info = program.GetObjectInfo(object.descriptor);
        object.hasControls = object.descriptor && CVBProgram::HasControls(object.descriptor->fObjectType);
        if (object.hasControls) object.optional = program.GetOptionalObjectInfo(object.info);
        // Objects without controls are still shown to the visitor. Only a true return from an
        // object whose type has controls leads to its controls.
        if (!visitor.VisitObject(object) || !object.hasControls) continue;
        const uint32_t controls = program.ControlCount(object.optional);
        for (uint32_t c = 0; c < controls && controlsLeft > 0; ++c, --controlsLeft) {
            const ControlInfo* control = program.GetControlInfo(object.optional, c);
            if (!visitor.VisitControl(object, c, control) || !control) continue;
            const uint32_t events = program.EventCount(control);
            // Event slots that hold no handler still spend one unit each.
            for (uint32_t e = 0; e < events && eventsLeft > 0; ++e, --eventsLeft) {
                const uint32_t handler = program.GetEventHandler(control, e);
                if (handler != 0) visitor.VisitHandler(object, *control, e, handler);
            }
        }
    }
}

}  // namespace qm
