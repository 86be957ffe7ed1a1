#include "code/X86Length.h"

#include <algorithm>

namespace qm {

namespace {

// What follows an opcode (and its ModRM operand, if any).
enum class Imm : uint8_t {
    None,
    Byte,        // imm8
    SignedByte,  // imm8, sign-extended to the operand size
    Word,        // imm16
    Full,        // imm32, or imm16 under the operand-size prefix
    WordByte,    // enter: imm16, imm8
    Rel8,        // rel8 from the next instruction
    Rel32,       // rel32 from the next instruction
    Offset,      // moffs32: an absolute address
    Far,         // ptr16:32: a far address, offset then segment
};

struct Form {
    bool known = false;
    bool modrm = false;
    Imm imm = Imm::None;
    X86Flow flow = X86Flow::Next;
    bool push = false;
};

constexpr Form kUnknown{};
constexpr Form Plain(Imm imm = Imm::None, X86Flow flow = X86Flow::Next) { return {true, false, imm, flow, false}; }
constexpr Form WithModRm(Imm imm = Imm::None) { return {true, true, imm, X86Flow::Next, false}; }

// Opcodes of the two-byte map that take the ModRM byte with the operand-size prefix too.
constexpr uint16_t kTwoByte = 0x0F00;

Form OneByte(uint8_t op) {
    if (op < 0x40) {
        switch (op & 7) {
        case 4: return Plain(Imm::Byte);
        case 5: return Plain(Imm::Full);
        case 6:
        case 7: return Plain();  // push/pop of a segment register, decimal adjust
        default: return WithModRm();
        }
    }
    if (op < 0x60 || (op >= 0x90 && op <= 0x99)) return Plain();
    if (op >= 0x70 && op <= 0x7F) return Plain(Imm::Rel8, X86Flow::Branch);
    if (op >= 0x84 && op <= 0x8B) return WithModRm();
    if (op >= 0xB0 && op <= 0xB7) return Plain(Imm::Byte);
    if (op >= 0xB8 && op <= 0xBF) return Plain(Imm::Full);
    if (op >= 0xD8 && op <= 0xDF) return WithModRm();  // x87: the ModRM byte says which forms exist
    switch (op) {
    case 0x60: case 0x61: case 0x6C: case 0x6D: case 0x6E: case 0x6F: case 0x9B: case 0x9C: case 0x9D:
    case 0x9E: case 0x9F: case 0xA4: case 0xA5: case 0xA6: case 0xA7: case 0xAA: case 0xAB: case 0xAC:
    case 0xAD: case 0xAE: case 0xAF: case 0xC9: case 0xCE: case 0xD7: case 0xEC: case 0xED: case 0xEE:
    case 0xEF: case 0xF5: case 0xF8: case 0xF9: case 0xFA: case 0xFB: case 0xFC: case 0xFD:
        return Plain();
    case 0x68: return {true, false, Imm::Full, X86Flow::Next, true};
    case 0x6A: return {true, false, Imm::SignedByte, X86Flow::Next, true};
    case 0x63: return WithModRm();  // arpl
    case 0x69: case 0x81: case 0xC7: return WithModRm(Imm::Full);
    case 0x6B: case 0x83: return WithModRm(Imm::SignedByte);
    case 0x80: case 0x82: case 0xC0: case 0xC1: case 0xC6: return WithModRm(Imm::Byte);
    case 0x8C: case 0x8D: case 0x8F: case 0xC4: case 0xC5: case 0xD0: case 0xD1: case 0xD2: case 0xD3: case 0xF6:
    case 0xF7: case 0xFE: case 0xFF:
        return WithModRm();
    case 0xA0: case 0xA1: case 0xA2: case 0xA3: return Plain(Imm::Offset);
    case 0xA8: case 0xCD: case 0xD4: case 0xD5: case 0xE4: case 0xE5: case 0xE6: case 0xE7: return Plain(Imm::Byte);
    case 0xA9: return Plain(Imm::Full);
    case 0xC2: return Plain(Imm::Word, X86Flow::Return);
    case 0xC3: case 0xCB: return Plain(Imm::None, X86Flow::Return);
    case 0xCA: return Plain(Imm::Word, X86Flow::Return);
    case 0x9A: return Plain(Imm::Far);
    case 0xEA: return Plain(Imm::Far, X86Flow::Jump);
    case 0xC8: return Plain(Imm::WordByte);
    case 0xCC: case 0xF4: return Plain(Imm::None, X86Flow::Stop);
    case 0xE0: case 0xE1: case 0xE2: case 0xE3: return Plain(Imm::Rel8, X86Flow::Branch);
    case 0xE8: return Plain(Imm::Rel32, X86Flow::Call);
    case 0xE9: return Plain(Imm::Rel32, X86Flow::Jump);
    case 0xEB: return Plain(Imm::Rel8, X86Flow::Jump);
    default: return kUnknown;  // bound, iret, int1, salc, mov to a segment register
    }
}

// The two-byte map's integer instructions; opsize: under the operand-size prefix.
Form TwoByte(uint8_t op, bool opsize) {
    if (op >= 0x40 && op <= 0x4F) return WithModRm();  // cmovcc
    if (op >= 0x80 && op <= 0x8F) return Plain(Imm::Rel32, X86Flow::Branch);
    switch (op) {
    case 0x1F: case 0xA3: case 0xA5: case 0xAB: case 0xAD: case 0xAF: case 0xB1: case 0xB3: case 0xB6: case 0xB7:
    case 0xBB: case 0xBC: case 0xBD: case 0xBE: case 0xBF: case 0xC1:
        return WithModRm();
    case 0xA4: case 0xAC: case 0xBA: return WithModRm(Imm::Byte);
    default: break;
    }
    if (opsize) return kUnknown;
    if (op >= 0x90 && op <= 0x9F) return WithModRm();  // setcc
    if (op >= 0xC8 && op <= 0xCF) return Plain();      // bswap
    switch (op) {
    case 0x0B: return Plain(Imm::None, X86Flow::Stop);  // ud2
    case 0x31: case 0xA2: return Plain();                // rdtsc, cpuid
    case 0xB0: case 0xC0: return WithModRm();            // cmpxchg, xadd on bytes
    default: return kUnknown;
    }
}

// The x87 escapes D8-DF: which ModRM bytes are instructions.
bool X87FormExists(uint8_t op, uint8_t modrm) {
    if (modrm < 0xC0) {
        const uint8_t reg = (modrm >> 3) & 7;
        return !((op == 0xD9 && reg == 1) || (op == 0xDB && (reg == 4 || reg == 6)) || (op == 0xDD && reg == 5));
    }
    const uint8_t m = modrm;
    switch (op) {
    case 0xD8: return true;
    case 0xD9:
        return m <= 0xD0 || m == 0xE0 || m == 0xE1 || m == 0xE4 || m == 0xE5 || (m >= 0xE8 && m <= 0xEE) || m >= 0xF0;
    case 0xDA: return m <= 0xDF || m == 0xE9;
    case 0xDB: return m <= 0xDF || m == 0xE2 || m == 0xE3 || (m >= 0xE8 && m <= 0xF7);
    case 0xDC: return m <= 0xCF || m >= 0xE0;
    case 0xDD: return m <= 0xC7 || (m >= 0xD0 && m <= 0xEF);
    case 0xDE: return m <= 0xCF || m == 0xD9 || m >= 0xE0;
    default: return m == 0xE0 || (m >= 0xE8 && m <= 0xF7);  // DF
    }
}

// Checks the forms an opcode has by its ModRM byte, and sets what the reg field decides.
bool ModRmForm(uint16_t opcode, uint8_t modrm, Form& form) {
    const uint8_t mod = modrm >> 6;
    const uint8_t reg = (modrm >> 3) & 7;
    switch (opcode) {
    case 0x8C: return reg <= 5;
    case 0x8D: case 0xC4: case 0xC5: return mod != 3;
    case 0x8F: case 0xC6: case 0xC7: return reg == 0;
    case kTwoByte | 0x1F: return reg == 0 && mod != 3;
    case 0xF6:
    case 0xF7:
        if (reg <= 1) form.imm = opcode == 0xF6 ? Imm::Byte : Imm::Full;  // test
        return true;
    case 0xFE: return reg <= 1;
    case 0xFF:
        if (reg == 2) form.flow = X86Flow::Call;
        if (reg == 4) form.flow = X86Flow::Jump;
        return reg != 3 && reg != 5 && reg != 7;
    case kTwoByte | 0xBA: return reg >= 4;
    default: return opcode < 0xD8 || opcode > 0xDF || X87FormExists(static_cast<uint8_t>(opcode), modrm);
    }
}

// Reads the instruction's bytes in order, never past its span.
class CCursor {
public:
    CCursor(ByteSpan code, size_t offset)
        : m_data(code.data + std::min(offset, code.size)),
          m_limit(offset < code.size ? std::min(code.size - offset, kMaxX86InstructionLength) : 0) {}

    bool Byte(uint8_t& out) {
        if (m_used >= m_limit) return false;
        out = m_data[m_used++];
        return true;
    }
    bool Value(size_t bytes, uint32_t& out) {
        if (m_limit - m_used < bytes) return false;
        out = 0;
        for (size_t i = 0; i < bytes; ++i) out |= uint32_t{m_data[m_used + i]} << (8 * i);
        m_used += bytes;
        return true;
    }
    size_t Used() const { return m_used; }

private:
    const uint8_t* m_data;
    size_t m_limit;
    size_t m_used = 0;
};

// The one-byte opcodes decoders agree to take with F2/F3: the string instructions, pause
// and ret.
bool RepeatableOpcode(uint16_t opcode) {
    return (opcode >= 0xA4 && opcode <= 0xA7) || (opcode >= 0xAA && opcode <= 0xAF) ||
           (opcode >= 0x6C && opcode <= 0x6F) || opcode == 0x90 || opcode == 0xC2 || opcode == 0xC3;
}

uint32_t SignExtend8(uint32_t v) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v))); }

}  // namespace

X86Instruction DecodeX86(ByteSpan code, size_t offset, uint32_t va) {
    CCursor in(code, offset);
    bool opsize = false, rep = false;
    uint8_t op = 0;
    for (;;) {
        if (!in.Byte(op)) return {};
        if (op == 0x66) {
            opsize = true;
        } else if (op == 0xF2 || op == 0xF3) {
            rep = true;
        } else if (op != 0x26 && op != 0x2E && op != 0x36 && op != 0x3E && op != 0x64 && op != 0x65) {
            break;
        }
    }
    // The address-size prefix (16-bit addressing) and lock are left to the full
    // disassembler: decoders disagree on which forms they take, and compiled code has neither.
    if (op == 0x67 || op == 0xF0) return {};
    uint16_t opcode = op;
    Form form;
    if (op == 0x0F) {
        // F2/F3 turn much of the two-byte map into other instructions.
        if (rep || !in.Byte(op)) return {};
        opcode = kTwoByte | op;
        form = TwoByte(op, opsize);
    } else {
        form = OneByte(op);
    }
    if (!form.known || (rep && !RepeatableOpcode(opcode))) return {};
    // Under the operand-size prefix a transfer's target is cut to 16 bits.
    if (opsize && (form.imm == Imm::Rel8 || form.imm == Imm::Rel32 || form.imm == Imm::Far)) return {};

    X86Instruction out;
    if (form.modrm) {
        uint8_t modrm = 0;
        if (!in.Byte(modrm) || !ModRmForm(opcode, modrm, form)) return {};
        const uint8_t mod = modrm >> 6;
        const uint8_t rm = modrm & 7;
        uint32_t disp = 0;
        if (mod != 3) {
            bool absolute = mod == 0 && rm == 5;
            bool disp32 = absolute || mod == 2;
            if (rm == 4) {
                uint8_t sib = 0;
                if (!in.Byte(sib)) return {};
                if (mod == 0 && (sib & 7) == 5) {
                    disp32 = true;
                    absolute = ((sib >> 3) & 7) == 4;  // index 4: none
                }
            }
            if (disp32 ? !in.Value(4, disp) : mod == 1 && !in.Value(1, disp)) return {};
            out.hasAbsolute = absolute;
            out.absolute = absolute ? disp : 0;
        }
    }
    uint32_t v = 0;
    switch (form.imm) {
    case Imm::None: break;
    case Imm::Byte:
    case Imm::SignedByte:
        if (!in.Value(1, v)) return {};
        out.immediates[out.immediateCount++] = form.imm == Imm::SignedByte ? SignExtend8(v) : v;
        break;
    case Imm::Word:
    case Imm::Full:
        if (!in.Value(form.imm == Imm::Full && !opsize ? 4 : 2, v)) return {};
        out.immediates[out.immediateCount++] = v;
        break;
    case Imm::Rel8:
    case Imm::Rel32: {
        const bool wide = form.imm == Imm::Rel32;
        if (!in.Value(wide ? 4 : 1, v)) return {};
        out.hasTarget = true;
        out.target = va + static_cast<uint32_t>(in.Used()) + (wide ? v : SignExtend8(v));
        break;
    }
    case Imm::WordByte:
    case Imm::Far: {
        // Two immediates: enter's frame size and level; a far pointer's offset and selector.
        const bool far = form.imm == Imm::Far;
        for (const size_t size : {far ? 4u : 2u, far ? 2u : 1u}) {
            if (!in.Value(size, v)) return {};
            out.immediates[out.immediateCount++] = v;
        }
        break;
    }
    case Imm::Offset:
        if (!in.Value(4, v)) return {};
        out.hasAbsolute = true;
        out.absolute = v;
        break;
    }
    out.length = static_cast<uint8_t>(in.Used());
    out.flow = form.flow;
    out.push = form.push;
    return out;
}

}  // namespace qm
