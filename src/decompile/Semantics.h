// What each opcode does to the evaluation stack, as the decompiler replays it: one row
// per mnemonic of the opcode table, kept as data so that a reader can check it line by
// line. A mnemonic without a row is not understood: its instruction stays a comment.
#pragma once

#include <cstdint>
#include <string_view>

#include "decompile/Expression.h"

namespace qm {

enum class Op : uint8_t {
    Nop,           // locks, checks: nothing for the source
    LineStart,     // the first instruction of a source line (kept where the procedure handles errors)
    Free,          // frees the frame slot at +0, or (text "list") the slots listed after a byte count
    Transparent,   // converts or moves the top value without a visible function (type: the new type)
    LitStr,        // string constant, "%s1"
    LitVarStr,     // string constant as Variant, "%s2"
    LitI4,         // 32-bit at +0
    LitI2,         // 16-bit at +0
    LitByte,       // byte at +0
    LitVarI2,      // 16-bit at +2
    LitVarI4,      // 32-bit at +2
    LitR4,         // float at +0
    LitR8,         // double at +0
    LitI2FP,       // 16-bit at +0, as a floating value
    LitCy,         // 64-bit currency at +0
    LitCy4,        // 32-bit currency at +0
    LitDate,       // double date at +0
    LitConst,      // text: True, False, Empty, Null, Nothing
    LitMissing,    // an omitted optional argument
    LdRf,          // reference to the frame slot at +0
    LdFrame,       // value of the frame slot at +0 (type)
    StFrame,       // frame slot at +0 := pop (type; text "Set" for objects)
    StTemp,        // frame slot at +0 := pop, a temporary the code reads back
    StNoPop,       // frame slot at +0 := top, left on the stack
    StArgument,    // frame slot at +0 := pop, a copy made for passing as an argument
    StrToAnsi,     // pops a reference and a string: the string's ANSI copy goes there (a declared call's argument)
    StrToUni,      // pops a reference and a string: copies an ANSI argument back
    SetSrFrame,    // object register := frame slot at +0
    SetSrThis,     // object register := Me
    SetSrMember,   // object register := member at +0 of the object register
    SetSrFrameMember,  // object register := member at +2 of the frame slot at +0
    PopSr,         // object register := pop
    SetSrGlobal,   // object register := the global object or module variable at +0
    LdMember,      // push member at +0 of the object register (type)
    LdMemberRf,    // push reference to member at +0 of the object register
    LdFrameMember, // push member at +2 of the frame slot at +0 (type)
    StMember,      // member at +0 of the object register := pop (type)
    StFrameMember, // member at +2 of the frame slot at +0 := pop (type)
    LdGlobal,      // push module variable at +0 (type)
    LdGlobalRf,    // push the global object or module variable at +0, by reference
    StGlobal,      // module variable at +0 := pop (type)
    Binary,        // text, prec, type
    Unary,         // text, prec, type
    Function1,     // text(pop) (type)
    Bound,         // text(array[, dimension]): pops dimension, array
    InStr,         // text(start, s1, s2[, compare]): pops 4
    StrComp,       // text(s1, s2[, compare]): pops 3
    BranchF,       // if pop is false, jump to +0
    BranchT,       // if pop is true, jump to +0
    Branch,        // jump to +0
    For,           // pops end, variable, start; leaves the loop at the last 16-bit operand
    ForStep,       // pops step, end, variable, start
    Next,          // pops variable; back at the last 16-bit operand
    ForEach,       // pops variable, collection
    NextEach,      // pops variable
    ExitProc,      // returns
    End,
    Stop,
    CloseFile,     // Close #pop
    CloseAll,      // Close
    OnError,       // +0: FFFF Resume Next, FFFE GoTo 0, else a handler offset
    Resume,        // +0: the offset of the statement to resume at
    ImpCall,       // call through the constant pool ("%p1"); text "push": the result is pushed
    VCallAd,       // push the control of index "%i"
    VCall,         // call a member ("%p3") of the object register
    LateIdLoad,    // push the property of DISPID +2 (32-bit) of the object register, read late-bound
    ThisVCall,     // call a procedure of the object's own method table ("%p2")
    VarIndexLd,    // push array(indices): pops the array, then the count at +2 of indices
    AryLoad,       // push array(index): pops the array, then the index
    AryStore,      // array(index) := value: pops the array, the index, the value (text "Set" for objects)
    OpenFile,      // Open: pops the record length, the file number, the path; +0 the mode and access
    FileRecord,    // Get/Put (text) #number, , data: pops the data's byte size, the data, the number
    FileRecordAt,  // Get/Put (text) #number, position, data: pops size, data, position, number
    MidStmt,       // text(target, start[, length]) = replacement: pops the replacement, length, start, target
    Redim,         // ReDim (text "Preserve"): pops the array, then upper and lower bound of the dimension count at +0
    VarIndexRef,   // push a reference to array(indices): pops the array, then the count (last 16-bit operand) of indices
    VarIndexStore, // array(indices) := value: pops the array, the value, then the count at +0 of indices ("Set")
    SetSrElement,  // object register := array(index), an element of an array of records: pops the array, the index
    ParamArrayStore,  // element +2 of the array in the frame slot at +0 := pop (a ParamArray argument's)
    // Members late-bound by name, the name a string of the constant pool. The count of
    // arguments, where the instruction has one, is its last 16-bit operand.
    LateGet,       // push member (pool index at +2) of the object register, with the arguments popped
    LatePut,       // member (pool index at +0) of the object register := pop
    LateCall,      // call member (pool index at +0) of the object register, with the arguments popped
    VarLateGet,    // push member (pool index at +2) of the object popped
    Discard,       // pops a value a frame slot keeps too (the element VarIndexLd leaves in its temporary)
    Erase,         // Erase pop
    Between,       // value >= low And value <= high (a Case low To high): pops high, low, value
    AryAssign,     // array := array: pops the target, then the value
    NewObject,     // push New of the class the constant pool's entry at +0 names
    // Get/Put (text) of an array or a record, the constant pool's entry at +0 describing its type.
    FileRecordOwner,    // #number, , data: pops the data, the number
    FileRecordOwnerAt,  // #number, position, data: pops the data, the position, the number
    // Print #number, items (text "#") or object.Print items: pops the number or the object,
    // then the items; +0 the pool index of the items' descriptor, +2 the runtime call's
    // argument bytes.
    Print,
};

struct OpSemantics {
    Op op = Op::Nop;
    std::string_view text;  // operator, function or constant text
    int prec = kPrecAtom;
    ValueType type = ValueType::Unknown;
};

// The row of a mnemonic, or null when the decompiler does not follow it.
const OpSemantics* SemanticsOf(std::string_view mnemonic);

}  // namespace qm
