// Whether a P-code procedure is a Sub, a Function or a property procedure, and where
// and as what it keeps the value it returns. The compiler keeps no such flag of its own;
// what tells them apart is the instruction that returns, the procedure descriptor's list
// of frame slots it frees, the object's records and kept names of its public procedures,
// and the calls that read the result.
// Every rule here was checked on the corpus's P-code samples against their sources
// (the figures are with each rule in ProcedureKind.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "decompile/Expression.h"
#include "model/ProcRecord.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;

struct ProcedureKind {
    enum class Kind : uint8_t { Sub, Function, PropertyGet, PropertyLet };
    Kind kind = Kind::Sub;
    // The frame slot the returned value is kept in, which the source names after the
    // procedure; 0 for a Sub or a Property Let.
    int32_t returnSlot = 0;
    // Bytes of the returned value, as the returning instruction gives them.
    uint8_t size = 0;
    // The type the returning instruction or the descriptor shows; Unknown when only the
    // stores into the return slot can tell.
    ValueType type = ValueType::Unknown;
    // An object's procedure that returns a value is passed the caller's buffer for it after
    // its parameters, at this offset of the frame; 0 when none.
    int32_t resultArgument = 0;
    // A module's procedure that returns a Variant is passed the caller's buffer for it
    // before its parameters, as its first argument.
    bool resultFirst = false;

    bool ReturnsValue() const { return kind == Kind::Function || kind == Kind::PropertyGet; }
};

// "Sub", "Function", "Property Get", "Property Let".
std::string_view ProcedureKeyword(ProcedureKind::Kind kind);
// The statement that leaves the procedure early: "Exit Sub", "Exit Function", "Exit Property".
std::string_view ExitStatement(ProcedureKind::Kind kind);

// What the program's code and tables say of its procedures' kinds beyond each procedure's
// own code, gathered once for the whole program so that telling a kind costs its own
// instructions and a lookup: the procedures some call reads the result of, and the
// property procedures that the objects' records and kept names show.
struct ProcedureFacts {
    std::unordered_set<uint32_t> resultRead;  // ProcDescriptor VAs
    // (object index << 32 | ProcDescriptor VA) of each Property Get or Let of an object.
    std::unordered_set<uint64_t> properties;
    bool IsProperty(uint32_t objectIndex, uint32_t descriptorVa) const {
        return objectIndex != kNoObject && properties.count(uint64_t{objectIndex} << 32 | descriptorVa);
    }
};

// One walk over every decoded procedure's calls and one read of each object's tables (an
// object that repeats another's ObjectInfo is the same object to the code, which never
// names it). budget: entries and slots read, shared with the rest of the run; past it the
// facts are what was read.
ProcedureFacts GatherProcedureFacts(const CVBProgram& program, uint64_t& budget);

// The kind of the procedure of object objectIndex (kNoObject: none of the object table's)
// whose ProcDescriptor is at descriptorVa and whose code is code. maxWork bounds the
// instructions decoded looking for the return.
ProcedureKind FindProcedureKind(const ProcedureFacts& facts, const CVBProgram& program, uint32_t objectIndex,
                                uint32_t descriptorVa, ByteSpan code, size_t maxWork);

// A frame slot the procedure's return frees: a declared local String, object or Variant
// (the code frees the compiler's own temporaries itself, as each statement ends).
struct FreedSlot {
    int32_t slot = 0;
    ValueType type = ValueType::Unknown;  // String, Object, Variant; Unknown for another kind
};
// The slots the ProcDescriptor at descriptorVa lists, in its order; empty when unreadable.
std::vector<FreedSlot> FreedSlots(const CVBProgram& program, uint32_t descriptorVa);

// The type a returned value of `kind` is declared as: the returning instruction's or the
// descriptor's when they show one, else the type of the stores into the return slot where
// it fits the value's size (an Integer whose stores are all truth values is a Boolean),
// else Variant.
ValueType ReturnType(const ProcedureKind& kind, ValueType storedType, bool storesAreTruthValues);

}  // namespace qm
