// Native code: the x86-32 machine code of a program compiled to native code. A
// procedure's extent, the procedures it calls and the string constants it takes are found
// once by the open sequence, with the small decoder of X86Length.h; its listing text, in
// the P-code listing's line layout, is made with Capstone when it is asked for.
#pragma once

#include <cstdint>
#include <string>

#include "model/ProcRecord.h"

namespace qm {

class CVBProgram;
struct RuntimeImport;

// The runtime import whose slot a thunk at va (jmp dword ptr [slot]) jumps through; null
// when va holds no such thunk.
const RuntimeImport* ThunkImport(const CVBProgram& program, uint32_t va);

// Instructions one procedure may hold. The compiler's largest procedures in the corpus
// hold a few thousand; a hostile file can make any code run on, so a walk past this ends
// the procedure there.
inline constexpr uint32_t kMaxNativeInstructions = 65536;
// Bytes one procedure may span from its first instruction, and so how far ahead a jump
// can carry its extent: far beyond any procedure the compiler makes.
inline constexpr uint32_t kMaxNativeProcBytes = 1u << 20;
// A pushed code address this near ahead is where the procedure's cleanup block returns
// to (the compiler pushes the epilogue's address, runs the cleanup and returns into it);
// a farther one is taken for a callback's address, not part of the procedure.
inline constexpr uint32_t kMaxReturnPushDistance = 4096;

// Decodes the native procedure whose first instruction is at body.codeVa: its extent
// (body.codeSize), the procedures it calls through `call rel32` into the code section
// (body.callees, their first instructions' VAs, in call order) and the string constants
// its immediate operands name (body.strings). The walk goes on past a return or an
// unconditional jump only while a jump, or a pushed return address, of the procedure
// points further ahead. codeBudget, when given, holds the bytes the open sequence may
// still decode; a procedure that does not fit in it is left undecoded.
void DecodeNativeBody(const CVBProgram& program, ProcBody& body, uint64_t* codeBudget);

// The listing text of a decoded native body: each instruction's annotations (runtime
// imports by name, string constants by their text, called procedures by name), then its
// line (address, bytes, mnemonic, operands).
void MakeNativeListing(const CVBProgram& program, const ProcBody& body, std::string& listing);

}  // namespace qm
