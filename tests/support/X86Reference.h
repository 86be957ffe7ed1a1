// Checks the native walk's instruction decoder against Capstone, the disassembler that
// makes the listing text: where the decoder knows an instruction, Capstone must read the
// same length, the same kind of control transfer, the same direct target, the same fixed
// memory address and the same address-sized immediates (what the walk's facts are made
// of; immediates below 64 KiB are no address and decoders print them variously). Header only:
// its users link Capstone.
#pragma once

#include <capstone/capstone.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "code/X86Length.h"

namespace qm::test {

class CX86Reference {
public:
    CX86Reference() {
        if (cs_open(CS_ARCH_X86, CS_MODE_32, &m_handle) != CS_ERR_OK) {
            m_handle = 0;
            return;
        }
        cs_option(m_handle, CS_OPT_DETAIL, CS_OPT_ON);
        m_insn = cs_malloc(m_handle);
    }
    ~CX86Reference() {
        if (m_insn) cs_free(m_insn, 1);
        if (m_handle) cs_close(&m_handle);
    }
    CX86Reference(const CX86Reference&) = delete;
    CX86Reference& operator=(const CX86Reference&) = delete;

    bool Ready() const { return m_insn != nullptr; }

    // Empty when the decoder agrees with Capstone on the instruction at code[offset] (or
    // does not know it); otherwise what differs, with the bytes.
    std::string Disagreement(ByteSpan code, size_t offset, uint32_t va) {
        const X86Instruction mine = DecodeX86(code, offset, va);
        if (!mine.length) return {};
        const uint8_t* p = code.data + offset;
        size_t size = code.size - offset;
        uint64_t address = va;
        if (!cs_disasm_iter(m_handle, &p, &size, &address, m_insn))
            return Describe(code, offset, mine.length, "Capstone reads no instruction", false);
        if (m_insn->size != mine.length) return Describe(code, offset, mine.length, "length");
        if (Flow() != mine.flow) return Describe(code, offset, mine.length, "control transfer");
        const bool far = m_insn->id == X86_INS_LJMP || m_insn->id == X86_INS_LCALL;
        const bool transfer = mine.flow == X86Flow::Jump || mine.flow == X86Flow::Branch || mine.flow == X86Flow::Call;
        bool hasTarget = false, hasAbsolute = false;
        uint32_t target = 0, absolute = 0;
        std::vector<uint32_t> immediates, mineImmediates;
        const cs_x86& x86 = m_insn->detail->x86;
        for (uint8_t i = 0; i < x86.op_count; ++i) {
            const cs_x86_op& op = x86.operands[i];
            if (op.type == X86_OP_MEM && op.mem.base == X86_REG_INVALID && op.mem.index == X86_REG_INVALID) {
                hasAbsolute = true;
                absolute = static_cast<uint32_t>(op.mem.disp);
            } else if (op.type == X86_OP_IMM && transfer && !far) {
                hasTarget = true;
                target = static_cast<uint32_t>(op.imm);
            } else if (op.type == X86_OP_IMM && IsAddressSized(static_cast<uint32_t>(op.imm))) {
                immediates.push_back(static_cast<uint32_t>(op.imm));
            }
        }
        for (uint8_t i = 0; i < mine.immediateCount; ++i)
            if (IsAddressSized(mine.immediates[i])) mineImmediates.push_back(mine.immediates[i]);
        std::sort(immediates.begin(), immediates.end());
        std::sort(mineImmediates.begin(), mineImmediates.end());
        if (hasTarget != mine.hasTarget || target != mine.target) return Describe(code, offset, mine.length, "target");
        if (hasAbsolute != mine.hasAbsolute || absolute != mine.absolute)
            return Describe(code, offset, mine.length, "fixed address");
        if (immediates != mineImmediates) return Describe(code, offset, mine.length, "immediates");
        return {};
    }

private:
    static bool IsAddressSized(uint32_t v) { return v >= 0x10000 && v < 0xFFFF0000; }

    X86Flow Flow() const {
        const cs_detail& d = *m_insn->detail;
        auto has = [&](uint8_t g) { return std::find(d.groups, d.groups + d.groups_count, g) != d.groups + d.groups_count; };
        switch (m_insn->id) {
        case X86_INS_JMP:
        case X86_INS_LJMP: return X86Flow::Jump;
        case X86_INS_CALL: return X86Flow::Call;
        case X86_INS_LOOP:
        case X86_INS_LOOPE:
        case X86_INS_LOOPNE: return X86Flow::Branch;
        case X86_INS_INT3:
        case X86_INS_HLT:
        case X86_INS_UD2: return X86Flow::Stop;
        default: break;
        }
        if (has(X86_GRP_JUMP)) return X86Flow::Branch;
        if (has(X86_GRP_RET)) return X86Flow::Return;
        return X86Flow::Next;
    }

    std::string Describe(ByteSpan code, size_t offset, size_t length, const char* what, bool decoded = true) const {
        std::string text = std::string(what) + " differs at";
        char hex[4];
        for (size_t i = 0; i < std::max<size_t>(length, 1) && offset + i < code.size; ++i) {
            std::snprintf(hex, sizeof hex, " %02X", code.data[offset + i]);
            text += hex;
        }
        if (decoded) text += std::string(" (Capstone: ") + m_insn->mnemonic + " " + m_insn->op_str + ")";
        return text;
    }

    csh m_handle = 0;
    cs_insn* m_insn = nullptr;
};

}  // namespace qm::test
