/*
 * Names the event handlers of controls from other components, after the code listing is built. For
 * each procedure list it finds the object's decoded form through ObjectForms and maps each
 * control's lower-case name to the external class its header names. Each handler record flagged as
 * a component event is then named by its slot: an extender slot by ExtenderEventName, a later slot
 * from the class's event list, anything else by SlotEventName. If any name changed, string
 * references are collected again so they carry the new names.
 */
#include "analysis/ComponentHandlers.h"

#include <map>

#include "analysis/ProjectObjects.h"
#include "code/CodeListing.h"
#include "forms/FormDecoder.h"

namespace qm {

namespace {

// Folds only the ASCII letters A to Z, so multi-byte UTF-8 names keep their other bytes and
// compare byte for byte.
std::string AsciiLower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The events of a class, from its type library first.
const std::vector<ComponentEvent>* EventsOf(const CVBProgram& program, std::string_view libraryClass) {
    // The type library read into m_componentInterfaces wins over the built-in table; the caller
    // treats a null result as no known events.
    const auto& loaded = program.m_componentInterfaces.events;
    const auto it = loaded.find(libraryClass);
    return it != loaded.end() ? &it->second : KnownComponentEvents(libraryClass);
}

}  // namespace

void NameComponentHandlers(CVBProgram& program) {
    const std::vector<int32_t> objectForms = ObjectForms(program);
    bool renamed = false;
    for (ProcList& list : program.m_codeLists) {
        // An object past the end of ObjectForms, or one without a form, gets -1 and an empty class
        // map, so every handler of its list falls back to its slot's name.
        const int32_t form = list.objectIndex < objectForms.size() ? objectForms[list.objectIndex] : -1;
        // The form's controls of other components: lower-case name -> "Library.Class". Names
        // are compared as Visual Basic compares them, ignoring case.
        std::map<std::string, std::string> classes;
        if (form >= 0) {
            const ControlList& controls = program.m_forms[static_cast<size_t>(form)];
            // Starts at 1, leaving entry 0 of the control list out of the class map.
            for (size_t i = 1; i < controls.size(); ++i) {
                ControlHeader header;
                // emplace keeps the first class when two controls share a name that differs only
                // in case.
                if (ReadControlHeader(program, controls[i], header) && !header.externalClass.empty())
                    classes.emplace(AsciiLower(program.ToUtf8(header.name)), program.ToUtf8(header.externalClass));
            }
        }
        for (ProcGroup& group : list.groups) {
            for (ProcRecord& record : group) {
                // Records with index -1 and records that are not component events keep their names
                // untouched.
                if (record.index == -1 || !record.componentEvent) continue;
                const auto cls = classes.find(AsciiLower(record.controlName));
                const std::vector<ComponentEvent>* events =
                    cls == classes.end() ? nullptr : EventsOf(program, cls->second);
                std::string name;
                // Cleared first so that a second run, after m_componentInterfaces has grown, keeps
                // no parameters left from the first.
                record.eventParamsKnown = false;
                record.eventParams.clear();
                // Extender slots are named only when the control's class is known. A slot of
                // kExtenderEventSlots + 2 falls to the next branch and takes entry 2 of the
                // class's event list.
                if (cls != classes.end() && record.eventSlot < kExtenderEventSlots) {
                    name = ExtenderEventName(record.eventSlot);
                    record.eventParamsKnown = !name.empty();  // none of them takes parameters
                } else if (events && record.eventSlot - kExtenderEventSlots < events->size()) {
                    const ComponentEvent& e = (*events)[record.eventSlot - kExtenderEventSlots];
                    name = e.name;
                    record.eventParams = e.params;
                    record.eventParamsKnown = !name.empty();
                }
                // A slot beyond the event list, or a control with no known class, keeps the slot's
                // generic name.
                if (name.empty()) name = SlotEventName(record.eventSlot);
                if (name != record.procName) {
                    record.procName = std::move(name);
                    renamed = true;
                }
            }
        }
    }
    // Re-collection runs only when some record actually changed its name, so a run that renames
    // nothing costs nothing more.
    if (renamed) CollectStringRefs(program);
}

}  // namespace qm
