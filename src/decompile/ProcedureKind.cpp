#include "decompile/ProcedureKind.h"

#include <algorithm>
#include <unordered_map>

#include "code/OpcodeTable.h"
#include "decompile/Semantics.h"
#include "model/ObjectMethods.h"
#include "model/VBProgram.h"

namespace qm {

namespace {

using VT = ValueType;
using Kind = ProcedureKind::Kind;

// How a returning instruction hands back a value.
enum class Hands : uint8_t {
    Nothing,     // a Sub's return
    Maybe4,      // ExitProc: a module's Sub, or its Function of a 4-byte value
    Fixed,       // the size and type of the row
    SizeAt0,     // the size is the 16-bit operand at +0 (a module's Variant)
    BufferSize,  // an object's Function: +0 the frame offset of the caller's buffer, +2 the size
};

struct ExitRow {
    std::string_view mnemonic;
    Hands hands;
    uint8_t size;
    VT type;
};

// The returning instructions whose meaning the corpus's P-code samples show (four
// programs, 969 procedures matched to their sources through the objects' slot order and
// kept names): an object's procedure returns with ExitProcHresult when it is a Sub or a
// Property Let (484/484) and with ExitProcCbHresult when it returns a value (151/151),
// whose size is its second operand (1 Byte, 2 Integer or Boolean, 4 Long, String or
// object, 8 Double or Currency, 16 Variant); a module's returns with ExitProcI2 (62/62
// Integer or Boolean), ExitProcCy (2/2 Currency), ExitProcCb 16 (51/51 Variant), or
// ExitProc, which its Subs and Property Lets (117) and its Functions of a Long, String,
// object or user-defined type (101) share. The byte, Single and Double rows follow
// ExitProcI2's pattern; the corpus holds none of them. A user-defined type's return
// (ExitProcFrameCb, once) is not followed: its type has no name in the program.
constexpr ExitRow kExits[] = {
    {"ExitProcHresult", Hands::Nothing, 0, VT::Unknown},
    {"ExitProc", Hands::Maybe4, 4, VT::Unknown},
    {"ExitProcUI1", Hands::Fixed, 1, VT::Byte},
    {"ExitProcI2", Hands::Fixed, 2, VT::Unknown},
    {"ExitProcR4", Hands::Fixed, 4, VT::Single},
    {"ExitProcR8", Hands::Fixed, 8, VT::Double},
    {"ExitProcCy", Hands::Fixed, 8, VT::Currency},
    {"ExitProcCb", Hands::SizeAt0, 0, VT::Unknown},
    {"ExitProcCbHresult", Hands::BufferSize, 0, VT::Unknown},
};

// The frame's fixed part ends 0x84 bytes below its base: a returned value is kept right
// below it, in the slot its size rounded up to 2 bytes takes (-86 for a Boolean, -88 for
// a Long or String, -8C for a Currency, -94 for a Variant), where the corpus's Functions
// store their values.
constexpr int32_t kFrameFixedPart = 0x84;
constexpr uint8_t kVariantSize = 16;
bool IsValueSize(uint16_t size) { return size == 1 || size == 2 || size == 4 || size == 8 || size == kVariantSize; }
// The caller's buffer follows Me and the parameters; 60 parameters are more than a real
// procedure takes.
constexpr uint16_t kFirstParameter = 0x0C;
constexpr uint16_t kLastBuffer = kFirstParameter + 60 * 4;

// The ProcDescriptor's list of the frame slots the return frees (strings, objects,
// Variants): its entry count at +1E, a flag byte at +23 whose bit 0 says that the first
// entry is the returned value, and from +24 one entry per slot, a 16-bit frame offset and
// a 16-bit kind whose low byte is 1 for a String, 2 for a Variant and 3 for an object.
// The flag is set on 187 of the corpus's procedures, each a Function or Property Get of a
// String, object, Variant or user-defined type, and on no other.
constexpr uint32_t kFreedCountAt = 0x1E;
constexpr uint32_t kFreedFlagsAt = 0x23;
constexpr uint32_t kFirstFreedAt = 0x24;
constexpr uint8_t kFirstFreedIsResult = 0x01;

VT FreedType(uint8_t kind) {
    switch (kind) {
    case 1: return VT::String;
    case 2: return VT::Variant;
    case 3: return VT::Object;
    default: return VT::Unknown;
    }
}

// The slot the first freed entry names when the descriptor marks it as the returned
// value, with the type its kind gives (Unknown when the kind is none of those three).
bool FreedResult(const CVBProgram& program, uint32_t descriptorVa, int32_t& slot, VT& type) {
    constexpr uint32_t kSpan = kFirstFreedAt + 4 - kFreedCountAt;
    if (descriptorVa > UINT32_MAX - kFreedCountAt) return false;
    const uint8_t* p = program.VaToImage(descriptorVa + kFreedCountAt, kSpan);
    if (!p) return false;
    const uint16_t count = LoadU16(p);
    if (count == 0 || !(p[kFreedFlagsAt - kFreedCountAt] & kFirstFreedIsResult)) return false;
    slot = static_cast<int16_t>(LoadU16(p + (kFirstFreedAt - kFreedCountAt)));
    type = FreedType(p[kFirstFreedAt + 2 - kFreedCountAt]);
    return true;
}

int32_t ReturnSlot(uint8_t size) { return -(kFrameFixedPart + ((size + 1) & ~1)); }

}  // namespace

std::vector<FreedSlot> FreedSlots(const CVBProgram& program, uint32_t descriptorVa) {
    // A frame spans at most 64 KiB and each freed slot at least 4 bytes of it.
    constexpr uint16_t kMaxFreed = 0x4000;
    std::vector<FreedSlot> slots;
    if (descriptorVa > UINT32_MAX - kFirstFreedAt) return slots;
    const uint8_t* head = program.VaToImage(descriptorVa + kFreedCountAt, 2);
    if (!head) return slots;
    const uint16_t count = std::min(LoadU16(head), kMaxFreed);
    const uint8_t* p = program.VaToImage(descriptorVa + kFirstFreedAt, size_t{count} * 4);
    if (!p) return slots;
    slots.reserve(count);
    for (uint16_t i = 0; i < count; ++i, p += 4)
        slots.push_back({static_cast<int16_t>(LoadU16(p)), FreedType(p[2])});
    return slots;
}

namespace {

// Whether the call made with the opcode row reads the callee's result.
bool ReadsResult(uint16_t row) {
    const OpSemantics* sem = SemanticsOf(kOpcodeTable[row].mnemonic);
    return sem && sem->op == Op::ImpCall && sem->text == "push";
}

// The property procedures of one object. An object keeps the names of its public
// procedures, and for each the record of how other code calls it through the object's
// interface, which says when it is a Property Get or Let (it tells the corpus's 29
// properties whose names are their own, which the names alone leave Functions and Subs).
// Where the object keeps no record of a procedure the names tell: a Property Get and its
// Property Let share theirs, and are the only procedures that do (26 pairs in the
// corpus); a named procedure alone may then be a Function or a Property Get (61 and 25 in
// the corpus), a Sub or a Property Let (91 and 5), and keeps the kind its return shows.
void AddProperties(const CVBProgram& program, uint32_t objectIndex, uint64_t& budget,
                   std::unordered_set<uint64_t>& properties) {
    const uint64_t key = uint64_t{objectIndex} << 32;
    std::unordered_set<uint32_t> recorded;  // procedures the interface's records tell
    for (const InterfaceMember& m : InterfaceMembers(program, objectIndex, budget)) {
        if (m.method.descriptorVa == 0 || !recorded.insert(m.method.descriptorVa).second) continue;
        if (m.access == MemberAccess::Get || m.access == MemberAccess::Let) properties.insert(key | m.method.descriptorVa);
    }
    const std::vector<ObjectMethod> methods = ObjectMethods(program, objectIndex, budget);
    std::unordered_map<std::string_view, size_t> sharing;  // procedures per kept name
    for (const ObjectMethod& m : methods)
        if (m.descriptorVa != 0) ++sharing[m.name];
    // A procedure named in several slots is told by its first.
    std::unordered_set<uint32_t> seen;
    for (const ObjectMethod& m : methods) {
        if (m.descriptorVa == 0 || !seen.insert(m.descriptorVa).second || recorded.count(m.descriptorVa)) continue;
        if (!m.name.empty() && sharing[m.name] > 1) properties.insert(key | m.descriptorVa);
    }
}

}  // namespace

ProcedureFacts GatherProcedureFacts(const CVBProgram& program, uint64_t& budget) {
    ProcedureFacts facts;
    // A module's ExitProc returns a Long function's value and ends a Sub alike: a call that
    // reads its result shows the Function (17 of the corpus's 29 such functions without the
    // descriptor's flag have one, none of its 117 Subs and Property Lets).
    for (const ProcBody& caller : program.m_procBodies) {
        if (budget == 0) break;
        const size_t calls = std::min<uint64_t>(caller.calleeRows.size(), budget);
        budget -= calls;
        for (size_t i = 0; i < calls; ++i)
            if (ReadsResult(caller.calleeRows[i])) facts.resultRead.insert(caller.callees[i]);
    }
    // Only the objects a procedure reads as: the first of each ObjectInfo (BuildCode).
    std::unordered_set<uint32_t> infos;
    for (uint32_t i = 0; i < program.ObjectCount() && budget > 0; ++i) {
        const ObjectDescriptor* descriptor = program.GetObjectDescriptor(i);
        if (!descriptor || !infos.insert(uint32_t{descriptor->lpObjectInfo}).second) continue;
        --budget;
        AddProperties(program, i, budget, facts.properties);
    }
    return facts;
}

std::string_view ProcedureKeyword(Kind kind) {
    switch (kind) {
    case Kind::Function: return "Function";
    case Kind::PropertyGet: return "Property Get";
    case Kind::PropertyLet: return "Property Let";
    case Kind::Sub: break;
    }
    return "Sub";
}

std::string_view ExitStatement(Kind kind) {
    switch (kind) {
    case Kind::Function: return "Exit Function";
    case Kind::PropertyGet:
    case Kind::PropertyLet: return "Exit Property";
    case Kind::Sub: break;
    }
    return "Exit Sub";
}

ProcedureKind FindProcedureKind(const ProcedureFacts& facts, const CVBProgram& program, uint32_t objectIndex,
                                uint32_t descriptorVa, ByteSpan code, size_t maxWork) {
    ProcedureKind result;
    // Every return of a procedure is the same instruction; the first decides, as bytes
    // after the last may decode as anything.
    const ExitRow* row = nullptr;
    ByteSpan operands;
    size_t work = maxWork;
    for (size_t offset = 0; !row && work > 0; --work) {
        const DecodedInstruction d = DecodeInstruction(code, offset);
        if (d.status != OpcodeDecodeStatus::Ok) break;
        const std::string_view mnemonic = d.row->mnemonic;
        if (mnemonic.starts_with("ExitProc")) {
            const auto it = std::find_if(std::begin(kExits), std::end(kExits),
                                         [&](const ExitRow& r) { return r.mnemonic == mnemonic; });
            if (it == std::end(kExits)) return result;  // a return the corpus does not show
            row = it;
            const size_t at = offset + d.opcodeBytes;
            operands = ByteSpan{code.data + at, d.size > d.opcodeBytes ? d.size - d.opcodeBytes : 0};
        }
        offset += d.size;
    }
    if (!row) return result;
    int32_t freedSlot = 0;
    VT freedType = VT::Unknown;
    const bool freedResult = FreedResult(program, descriptorVa, freedSlot, freedType);
    uint16_t size = row->size, buffer = 0;
    switch (row->hands) {
    case Hands::Nothing: break;
    case Hands::Maybe4:
        if (!(freedResult && freedSlot == ReturnSlot(4)) && !facts.resultRead.count(descriptorVa)) size = 0;
        break;
    case Hands::Fixed: break;
    case Hands::SizeAt0:
        if (!operands.ReadU16(0, size) || size != kVariantSize) size = 0;
        break;
    case Hands::BufferSize:
        if (!operands.ReadU16(0, buffer) || !operands.ReadU16(2, size) || !IsValueSize(size)) size = 0;
        // An offset no parameter list reaches says nothing of the parameters.
        if (buffer < kFirstParameter || buffer > kLastBuffer || buffer % 4 != 0) buffer = 0;
        break;
    }
    if (size == 0) {
        if (facts.IsProperty(objectIndex, descriptorVa)) result.kind = Kind::PropertyLet;
        return result;
    }
    result.kind = facts.IsProperty(objectIndex, descriptorVa) ? Kind::PropertyGet : Kind::Function;
    result.size = static_cast<uint8_t>(size);
    result.returnSlot = ReturnSlot(result.size);
    result.resultArgument = buffer;
    result.resultFirst = row->hands == Hands::SizeAt0;
    result.type = row->type;
    if (size == kVariantSize) result.type = VT::Variant;
    // A freed slot of another kind holds a value of a user-defined type, which the
    // program does not name: a Variant stands for it rather than a Long.
    if (freedResult && freedSlot == result.returnSlot) result.type = freedType == VT::Unknown ? VT::Variant : freedType;
    return result;
}

ValueType ReturnType(const ProcedureKind& kind, ValueType storedType, bool storesAreTruthValues) {
    if (kind.type != VT::Unknown) return kind.type;
    switch (kind.size) {
    case 1: return VT::Byte;
    // A Boolean's stores are True, False and comparisons; an Integer's are not (of the
    // corpus's decompiled 2-byte Functions, 61 of 84 Booleans are told so, no Integer is).
    case 2: return storesAreTruthValues ? VT::Boolean : VT::Integer;
    case 4:
        // A Long unless a store shows a Single: every 4-byte value without a freed slot in
        // the corpus is a Long or an enumeration's.
        return storedType == VT::Single ? VT::Single : VT::Long;
    case 8:
        if (storedType == VT::Double || storedType == VT::Currency || storedType == VT::Date) return storedType;
        break;
    default: break;
    }
    return VT::Variant;
}

}  // namespace qm
