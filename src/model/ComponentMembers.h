// The members of other components' interfaces, as their type libraries describe them:
// a call through such an interface names its member by the interface's identifier (a
// constant-pool entry) and the member's vtable offset (the operand).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "model/ComponentEvents.h"

namespace qm {

// How a member is invoked, as the type library's INVOKEKIND gives it.
enum class InvokeKind : uint8_t { Func = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

struct ComponentMember {
    uint16_t vtableOffset = 0;
    int32_t memberId = 0;  // DISPID
    InvokeKind invokeKind = InvokeKind::Func;
    uint16_t paramCount = 0;  // the return value's parameter not counted
    std::string name;
};

struct ComponentInterface {
    // The class that has the interface as its default, else the interface's own name.
    std::string className;
    std::vector<ComponentMember> members;  // in ascending vtable offset, one per offset
};

// An interface identifier as its 16 bytes are stored (in a file and in a type library).
using InterfaceId = std::array<uint8_t, 16>;

// The interfaces by identifier, and for each class the interface it has as its default:
// a control's properties read late-bound are that interface's. events: each class's
// events ("Library.Class"), in the order of its default source interface.
struct ComponentInterfaces : std::map<InterfaceId, ComponentInterface> {
    std::map<std::string, InterfaceId, std::less<>> defaults;
    std::map<std::string, std::vector<ComponentEvent>, std::less<>> events;
};

// The member at vtableOffset of the interface iid, or null.
inline const ComponentMember* FindComponentMember(const ComponentInterfaces& interfaces, const InterfaceId& iid,
                                                  uint16_t vtableOffset, const ComponentInterface** owner = nullptr) {
    const auto it = interfaces.find(iid);
    if (it == interfaces.end()) return nullptr;
    const std::vector<ComponentMember>& members = it->second.members;
    const auto m = std::lower_bound(members.begin(), members.end(), vtableOffset,
                                    [](const ComponentMember& a, uint16_t offset) { return a.vtableOffset < offset; });
    if (m == members.end() || m->vtableOffset != vtableOffset) return nullptr;
    if (owner) *owner = &it->second;
    return &*m;
}

// The member of the default interface of the class className with the DISPID memberId,
// invoked as kind, or null.
inline const ComponentMember* FindComponentMemberById(const ComponentInterfaces& interfaces,
                                                      std::string_view className, int32_t memberId, InvokeKind kind) {
    const auto d = interfaces.defaults.find(className);
    const auto it = d == interfaces.defaults.end() ? interfaces.end() : interfaces.find(d->second);
    if (it == interfaces.end()) return nullptr;
    for (const ComponentMember& m : it->second.members)
        if (m.memberId == memberId && m.invokeKind == kind) return &m;
    return nullptr;
}

}  // namespace qm
