// The names the decompiler gives: Visual Basic functions for the runtime's exports, the
// parameters of the events of intrinsic controls and forms, and the constants of the
// language's enumerations where the sources write them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decompile/Expression.h"
#include "model/ComponentMembers.h"
#include "model/ObjectMethods.h"

namespace qm {

struct ClassId;

// A runtime export as the Visual Basic function it implements.
struct RuntimeFunction {
    std::string name;  // "Mid", "Left$"; an export the table does not know keeps its own name
    // The function's result is written through its first parameter, which the code
    // pushes last (the exports whose name ends in "Var": a Variant result).
    bool resultThroughFirst = false;
};
RuntimeFunction RuntimeFunctionOf(std::string_view exportName);

// The values the compiler passes for a runtime function's optional last arguments that
// the source leaves out (Split's Limit -1 and Compare 0), the first of them at `first` of
// the function's arguments; none for a function the table does not know. Compare 0 is
// the default of a module without Option Compare, which the decompiled module is.
struct OptionalArguments {
    size_t first = 0;
    std::span<const std::string_view> defaults;
};
OptionalArguments OptionalArgumentsOf(std::string_view functionName);

// A member of the Err object (the runtime's ErrObject interface) by its method offset in
// the interface, as VCallHresult calls it: its name and whether it reads, writes or is a
// method (the catalog's accessor values). False for an offset the interface does not have.
bool ErrObjectMember(uint16_t methodOffset, std::string_view& name, int32_t& accessor);

// The runtime's Collection: its class identifier, which New names it by, and the member of
// its interface (whose identifier is kCollectionInterfaceId) at a method offset, as the
// program's own objects' members are described; null for an offset it does not have. The
// identifiers as the program stores them, compared byte for byte: A4C4671C-499F-101B-
// BB78-00AA00383CBB and A4C46780-499F-101B-BB78-00AA00383CBB.
inline constexpr InterfaceId kCollectionClassId = {0x1C, 0x67, 0xC4, 0xA4, 0x9F, 0x49, 0x1B, 0x10,
                                                   0xBB, 0x78, 0x00, 0xAA, 0x00, 0x38, 0x3C, 0xBB};
inline constexpr InterfaceId kCollectionInterfaceId = {0x80, 0x67, 0xC4, 0xA4, 0x9F, 0x49, 0x1B, 0x10,
                                                       0xBB, 0x78, 0x00, 0xAA, 0x00, 0x38, 0x3C, 0xBB};
const InterfaceMember* CollectionMember(uint16_t methodOffset);

// A member of another of the runtime's own interfaces that code calls early-bound and no type
// library of the program describes (the DataObject an OLE drop hands its handler), by the
// interface's identifier and the member's method offset; null for a member the table does not
// hold. The default member (a collection's Item) is written without its name, as sources call it.
struct RuntimeObjectMember {
    InterfaceMember member;
    bool isDefault = false;
};
const RuntimeObjectMember* RuntimeObjectMemberOf(const ClassId& interfaceId, uint16_t methodOffset);

// The member of an intrinsic class (the catalog's name, "Menu") that code reaches at a method
// offset, whose catalog row says `name` (as the listing names it): name becomes the member's
// name in the language where the catalog, written for form data, spells it otherwise or holds
// another row at that slot. False for a slot that no member code can name is known to hold:
// the call stays unnamed rather than take a guessed name.
bool CodeMemberName(std::string_view className, uint16_t methodOffset, std::string& name);

// MsgBox's Buttons value as the sum of its named constants ("vbYesNo + vbExclamation"),
// empty when a bit has no name; "vbOKOnly" for 0.
std::string MsgBoxStyleText(uint32_t value);

// One parameter of an event handler: its name and type as the handler's header writes them.
struct EventParameter {
    std::string_view name;
    std::string_view type;
};
// The parameters of an event by its name ("KeyDown": KeyCode As Integer, Shift As
// Integer); none for an event without parameters or one the table does not know.
std::span<const EventParameter> EventParameters(std::string_view eventName);

// How a number meets a value of a role: compared with it, as a Case label of a Select Case
// on it, assigned to it, masked with And, or passed as it.
enum class RoleUse : uint8_t { Compare, CaseLabel, Assign, Mask, Argument };
// The role of an event handler's parameter by its name ("KeyCode"), of a property of an
// intrinsic control class ("CheckBox", "Value"), of a method's argument by its position
// (Show's first; a runtime function's, with no class: InStr's Compare); None where no
// enumeration names the values.
ValueRole EventParameterRole(std::string_view parameter);
ValueRole PropertyRole(std::string_view className, std::string_view property);
ValueRole ArgumentRole(std::string_view className, std::string_view method, size_t argument);
// The role of a runtime function's result (MsgBox's); None for the others.
ValueRole ResultRole(std::string_view functionName);
// The constant the sources write for `value` used so with a value of `role` ("vbKeyEscape"
// for 27 compared with KeyCode); empty where they write the number, or no constant has it.
std::string_view RoleConstantName(ValueRole role, RoleUse use, int64_t value);

// The keywords of the language, in upper and lower case as written ("If", "End"): the
// code view colours them.
std::span<const std::string_view> VbKeywords();

}  // namespace qm
