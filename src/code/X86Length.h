// A small x86-32 instruction decoder for the native procedure walk: each instruction's
// length and what the walk needs of it (where control goes, its immediates, a memory
// operand at a fixed address), with no text. It knows the general-purpose and x87
// instructions a compiler emits; anything else (SSE and other extensions, far transfers,
// encodings whose meaning differs between decoders) it reports as unknown, and the walk
// ends the procedure there. The listing text is made with a full disassembler, on demand.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Bytes.h"

namespace qm {

// The architecture's limit on one instruction, prefixes included.
inline constexpr size_t kMaxX86InstructionLength = 15;

// Where control goes after an instruction.
enum class X86Flow : uint8_t {
    Next,        // the next instruction
    Branch,      // a conditional jump (jcc, loop, jecxz): the target or the next instruction
    Jump,        // an unconditional jump, direct or indirect
    Call,        // a call, direct or indirect; returns to the next instruction
    Return,      // ret
    Stop,        // int3, hlt, ud2: control does not go on
};

struct X86Instruction {
    uint8_t length = 0;  // 0: bytes this decoder does not know as one whole instruction
    X86Flow flow = X86Flow::Next;
    bool hasTarget = false;  // a direct jump, branch or call
    uint32_t target = 0;     // its destination VA
    bool push = false;       // push of an immediate
    uint8_t immediateCount = 0;
    uint32_t immediates[2] = {};  // in operand order; imm8 of the sign-extending forms extended
    bool hasAbsolute = false;     // a memory operand with neither base nor index register
    uint32_t absolute = 0;        // its displacement: the address it reads or writes
};

// Decodes the instruction at code[offset], whose VA is va. Reads only inside code.
X86Instruction DecodeX86(ByteSpan code, size_t offset, uint32_t va);

}  // namespace qm
