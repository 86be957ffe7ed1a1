// The events of other components' controls: how a control's event table is laid out, and
// the names and parameters of the events of the common components, so that their handlers
// are named on a machine that has none of their type libraries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One parameter of an event as its handler's header declares it.
struct ComponentEventParam {
    std::string name;
    std::string type;  // the Visual Basic type ("Long", "MSComctlLib.ListItem")
    bool byVal = false;
};

struct ComponentEvent {
    std::string name;
    std::vector<ComponentEventParam> params;
};

// "ByVal bytesTotal As Long, ..." as a handler's header writes the parameters.
std::string ParameterList(const std::vector<ComponentEventParam>& params);

// The event table of a control of another component, placed on a form or user control.
// The compiler puts the events that its extender adds to every such control first, then
// the control's own events in the order of its default source interface. Evidence, from
// the corpus's builds beside their sources: every Winsock has 16 slots for its 7 events
// (pc-simpleftp's wsData_Error .. wsData_SendComplete at 9..15, SendProgress, not handled,
// empty at 14), every MSComctlLib ListView 28 for its 19 (lv_KeyPress at 15, lv_MouseUp at
// 18, lv_DblClick at 20, lv_OLEDragDrop at 26; n-agsattrack's lsvFreq_BeforeLabelEdit at
// 9), a ProgressBar 19 for its 10, a user control without events (pc-simpleftp's pBar) 9;
// n-agsattrack's ocxSat_GotFocus is slot 0, its SatelliteSelected (the control's first
// event) slot 9. Which extender event the other slots before 9 hold, no build shows: they
// keep their slot's name.
// A ControlInfo that is no control of the form (an object variable declared WithEvents,
// an implemented interface, a designer's object) has no extender events: its table is
// the interface's events from slot 0.
inline constexpr uint32_t kExtenderEventSlots = 9;
// The extender's events whose slot a build shows, by slot.
std::string_view ExtenderEventName(uint32_t slot);

// The name of an event slot that no source names: "Event" and the slot.
std::string SlotEventName(uint32_t slot);

// The events of a common component's class ("MSWinsockLib.Winsock"), in the order of its
// default source interface, as the table generated from their type libraries gives them;
// null for a class the table does not hold.
const std::vector<ComponentEvent>* KnownComponentEvents(std::string_view libraryClass);

// The generated table: one row per class, "Library.Class", then its events, each
// "Name(ByVal a As T, b As T)" as a header declares it.
struct ComponentEventRow {
    std::string_view libraryClass;
    std::span<const std::string_view> events;
};
extern const std::span<const ComponentEventRow> kComponentEventRows;

// Reads one event of the table's form ("Name(ByVal a As T, b As T)"; the name may be empty
// for an event whose library gave none); false when the text is not of that form.
bool ParseEventSignature(std::string_view text, ComponentEvent& event);

}  // namespace qm
