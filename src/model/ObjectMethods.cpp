#include "model/ObjectMethods.h"

#include <algorithm>
#include <cstddef>
#include <set>

#include "model/Limits.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"

namespace qm {

namespace {

// The 32-bit entry k of the array at va, or 0 when unreadable.
uint32_t EntryAt(const CVBProgram& program, uint32_t va, uint32_t k) {
    const uint64_t at = uint64_t{va} + 4 * uint64_t{k};
    if (at > UINT32_MAX) return 0;
    const uint8_t* p = program.VaToImage(static_cast<uint32_t>(at), 4);
    return p ? LoadU32(p) : 0;
}

// How many 4-byte entries of an array at va the image can hold.
uint32_t Clamp(const CVBProgram& program, uint32_t va, uint64_t count) {
    const uint8_t* first = program.VaToImage(va, 4);
    if (!first) return 0;
    const auto room = static_cast<uint64_t>(program.Image().data + program.Image().size - first) / 4;
    return static_cast<uint32_t>(std::min(count, room));
}

// A procedure's name as VB allows it: a letter first, then letters, digits, underscores;
// a letter beyond ASCII is a DBCS character (lead byte 81-FE, trail byte 40-FE but 7F)
// in a DBCS code page, and in another an accented Latin letter (C0-FF but D7 and F7)
// after an ASCII letter (one corpus program has left-over bytes CD C4 FF in a slot).
// The compiler does not always write a name array for an object without public
// procedures: the bytes there may be left over from its memory (one corpus program has
// environment strings there), and they name nothing.
bool IsProcedureName(std::string_view name, unsigned codePage) {
    if (name.empty()) return false;
    const bool dbcs = codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
    for (size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const bool first = i == 0;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
        if (!first && ((c >= '0' && c <= '9') || c == '_')) continue;
        if (c < 0x80) return false;
        if (!dbcs) {
            if (first || c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
            continue;
        }
        const auto trail = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (c == 0x80 || c == 0xFF || trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
        ++i;
    }
    return true;
}

// The accessors of an object's public variables after its procedures in members. Any
// accessor on an offset another member holds drops them all.
void AddVariableAccessors(const CVBProgram& program, const uint8_t* priv, std::vector<InterfaceMember>& members,
                          uint64_t& budget) {
    constexpr uint32_t kVariantType = 0x0F, kObjectType = 0x13, kClassObjectType = 0x1D;
    const uint32_t records = LoadU32(priv + offsetof(PrivateObjectInfo, lpVarInfos));
    const uint32_t count = Clamp(program, records, LoadU16(priv + offsetof(PrivateObjectInfo, wVarCount)));
    std::vector<InterfaceMember> accessors;
    for (uint32_t k = 0; k < count && budget > 0; ++k, --budget) {
        const uint8_t* record = program.VaToImage(EntryAt(program, records, k), sizeof(PrivateVarInfo));
        if (!record) continue;  // a private variable
        bool cut = false;
        const std::string_view name = program.TextAtVa(LoadU32(record + offsetof(PrivateVarInfo, lpszName)),
                                                       kMaxIdentifierText, &cut);
        const uint16_t offset = LoadU16(record + offsetof(PrivateVarInfo, wVtableOffset));
        const uint32_t type = LoadU32(record + offsetof(PrivateVarInfo, dwType));
        if (cut || !IsProcedureName(name, program.CodePage()) || (offset & 1) || offset > UINT16_MAX - 8) continue;
        InterfaceMember member;
        member.method.slot = k;
        member.method.name = name;
        member.params = 1;  // the result's reference, or the new value
        const bool set = type == kVariantType || type == kObjectType || type == kClassObjectType;
        constexpr MemberAccess kAccessors[] = {MemberAccess::Get, MemberAccess::Let, MemberAccess::Set};
        for (unsigned a = 0; a < (set ? 3u : 2u); ++a) {
            member.access = kAccessors[a];
            member.offset = static_cast<uint16_t>(offset + 4 * a);
            member.returnsValue = member.access == MemberAccess::Get;
            accessors.push_back(member);
        }
    }
    std::set<uint16_t> taken;
    for (const InterfaceMember& m : members) taken.insert(m.offset);
    for (const InterfaceMember& a : accessors)
        if (!taken.insert(a.offset).second) return;
    members.insert(members.end(), accessors.begin(), accessors.end());
}

}  // namespace

std::vector<ObjectMethod> ObjectMethods(const CVBProgram& program, uint32_t objectIndex, uint64_t& budget) {
    std::vector<ObjectMethod> methods;
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    const ObjectInfo* info = program.GetObjectInfo(descriptor);
    if (!descriptor) return methods;
    const uint32_t procs = info && program.m_bPCode ? Clamp(program, info->lpMethods, info->wMethodCount) : 0;
    const uint32_t names = Clamp(program, descriptor->lpMethodNames, descriptor->dwMethodCount);
    for (uint32_t k = 0; k < std::max(procs, names) && budget > 0; ++k, --budget) {
        ObjectMethod method;
        method.slot = k;
        if (k < procs) {
            const uint32_t va = EntryAt(program, info->lpMethods, k);
            const ProcDescriptor* proc = program.GetProcDescriptor(va);
            // Declared functions' slots hold other values; a descriptor of another object is
            // none of this object's procedures.
            if (proc && proc->lpObjectInfo == descriptor->lpObjectInfo) method.descriptorVa = va;
        }
        if (k < names) {
            // A text longer than VB's longest identifier is no name.
            bool cut = false;
            const std::string_view name =
                program.TextAtVa(EntryAt(program, descriptor->lpMethodNames, k), kMaxIdentifierText, &cut);
            if (!cut && IsProcedureName(name, program.CodePage())) method.name = name;
        }
        if (method.descriptorVa || !method.name.empty()) methods.push_back(method);
    }
    return methods;
}

std::vector<InterfaceMember> InterfaceMembers(const CVBProgram& program, uint32_t objectIndex, uint64_t& budget) {
    std::vector<InterfaceMember> members;
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    const ObjectInfo* info = program.GetObjectInfo(descriptor);
    const uint8_t* priv = info ? program.VaToImage(info->lpPrivateObject, sizeof(PrivateObjectInfo)) : nullptr;
    if (!priv) return members;
    const uint32_t records = LoadU32(priv + offsetof(PrivateObjectInfo, lpMethodInfos));
    for (const ObjectMethod& method : ObjectMethods(program, objectIndex, budget)) {
        if (method.name.empty() || budget == 0) continue;
        --budget;
        const uint8_t* record = program.VaToImage(EntryAt(program, records, method.slot), sizeof(PrivateMethodInfo));
        if (!record) continue;
        const uint16_t flags = LoadU16(record + offsetof(PrivateMethodInfo, wFlags));
        const uint16_t offset = LoadU16(record + offsetof(PrivateMethodInfo, wVtableOffset));
        const unsigned how = flags & 3;
        // Property Set is the fourth way, not seen in a compiled program yet: left out.
        if (!(offset & 1) || how == 3) continue;
        InterfaceMember member;
        member.method = method;
        member.offset = static_cast<uint16_t>(offset & ~1u);
        member.access = static_cast<MemberAccess>(how);
        member.params = static_cast<uint8_t>((flags >> 2) & 0x3F);
        member.returnsValue = (flags & 0x100) != 0;
        members.push_back(member);
    }
    AddVariableAccessors(program, priv, members, budget);
    return members;
}

const uint8_t* OwnInterfaceId(const CVBProgram& program, uint32_t objectIndex) {
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    if (!descriptor || !CVBProgram::HasOptionalInfo(descriptor->fObjectType)) return nullptr;
    const OptionalObjectInfo* optional = program.GetOptionalObjectInfo(program.GetObjectInfo(descriptor));
    if (!optional) return nullptr;
    return program.VaToImage(EntryAt(program, optional->lpInterfaceIds, 0), 16);
}

}  // namespace qm
