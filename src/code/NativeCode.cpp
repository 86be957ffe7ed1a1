#include "code/NativeCode.h"

#include <capstone/capstone.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "code/CodeListing.h"
#include "code/Disassembler.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "strings/StringScan.h"

namespace qm {

namespace {

// An import thunk: jmp dword ptr [slot].
constexpr uint8_t kThunkOpcode[] = {0xFF, 0x25};
constexpr uint32_t kThunkSlotAt = 2;

// Runtime functions that raise an error and never return: the compiler places a call to
// one after a procedure's last return, as the target of its overflow and bounds checks.
constexpr std::string_view kNoReturnImports[] = {"__vbaErrorOverflow", "__vbaGenerateBoundsError", "__vbaFPException",
                                                 "__vbaFailedFriend"};

bool NeverReturns(const RuntimeImport& import) {
    return std::find(std::begin(kNoReturnImports), std::end(kNoReturnImports), import.name) !=
           std::end(kNoReturnImports);
}

// Capstone's x86-32 decoder with instruction details, closed with this object. A decoder
// that could not be opened decodes nothing.
class CDecoder {
public:
    CDecoder() {
        if (cs_open(CS_ARCH_X86, CS_MODE_32, &m_handle) != CS_ERR_OK) {
            m_handle = 0;
            return;
        }
        cs_option(m_handle, CS_OPT_DETAIL, CS_OPT_ON);
        m_insn = cs_malloc(m_handle);
    }
    ~CDecoder() {
        if (m_insn) cs_free(m_insn, 1);
        if (m_handle) cs_close(&m_handle);
    }
    CDecoder(const CDecoder&) = delete;
    CDecoder& operator=(const CDecoder&) = delete;

    // The instruction at code[offset], whose VA is va; null for bytes that are no whole
    // instruction.
    const cs_insn* Decode(ByteSpan code, size_t offset, uint32_t va) {
        if (!m_insn || offset >= code.size) return nullptr;
        const uint8_t* p = code.data + offset;
        size_t size = code.size - offset;
        uint64_t address = va;
        return cs_disasm_iter(m_handle, &p, &size, &address, m_insn) ? m_insn : nullptr;
    }

private:
    csh m_handle = 0;
    cs_insn* m_insn = nullptr;
};

// What one instruction means to the procedure walk and to its annotations.
struct InstructionFacts {
    bool ends = false;                      // control does not go on to the next instruction
    uint32_t ahead = 0;                     // a place further on in the procedure that it names; 0: none
    uint32_t callee = 0;                    // the procedure a call rel32 enters; 0: none
    const RuntimeImport* import = nullptr;  // the runtime import it calls or reads
    std::vector<uint32_t> strings;          // string constants its immediates name
};

// The program's code as the walk and the listing read it: the section that holds a
// procedure, and the runtime's import slots.
class CNativeReader {
public:
    CNativeReader(const CVBProgram& program, uint32_t va) : m_program(program) {
        const uint32_t rva = va - program.m_dwImageBase;
        for (const SectionHeader& s : program.m_sections) {
            const uint64_t end = std::min<uint64_t>(
                uint64_t{s.VirtualAddress} + std::max(s.VirtualSize, s.SizeOfRawData), program.m_dwImageSize);
            if (s.VirtualAddress <= rva && rva < end) {
                m_start = program.m_dwImageBase + s.VirtualAddress;
                m_end = static_cast<uint32_t>(std::min<uint64_t>(program.m_dwImageBase + end, UINT32_MAX));
                break;
            }
        }
        if (m_end > va) {
            const uint32_t size = std::min(m_end - va, kMaxNativeProcBytes);
            if (const uint8_t* p = program.VaToImage(va, size)) m_code = ByteSpan{p, size};
        }
    }

    // The bytes from the procedure's first instruction to the end of its section, at
    // most kMaxNativeProcBytes; empty when the address is in no section.
    ByteSpan Code() const { return m_code; }
    bool InSection(uint64_t va) const { return m_start <= va && va < m_end; }

    InstructionFacts Facts(const cs_insn& insn) const {
        InstructionFacts facts;
        const cs_x86& x86 = insn.detail->x86;
        const bool jump = HasGroup(insn, X86_GRP_JUMP);
        const bool call = insn.id == X86_INS_CALL;
        facts.ends = insn.id == X86_INS_JMP || insn.id == X86_INS_LJMP || insn.id == X86_INS_INT3 ||
                     insn.id == X86_INS_HLT || insn.id == X86_INS_UD2 || HasGroup(insn, X86_GRP_RET);
        for (uint8_t i = 0; i < x86.op_count; ++i) {
            const cs_x86_op& op = x86.operands[i];
            if (op.type == X86_OP_MEM) {
                if (op.mem.base == X86_REG_INVALID && op.mem.index == X86_REG_INVALID)
                    if (const RuntimeImport* import = m_program.FindImportBySlot(static_cast<uint32_t>(op.mem.disp)))
                        facts.import = import;
                continue;
            }
            if (op.type != X86_OP_IMM) continue;
            const auto value = static_cast<uint32_t>(op.imm);
            if ((jump || call) && insn.id != X86_INS_LJMP && insn.id != X86_INS_LCALL) {
                if (!InSection(value)) continue;
                if (const RuntimeImport* import = ThunkImport(value)) {
                    facts.import = import;
                } else if (call) {
                    facts.callee = value;
                } else if (value > insn.address) {
                    facts.ahead = value;
                }
            } else if (const RuntimeImport* import = InSection(value) ? ThunkImport(value) : nullptr) {
                facts.import = import;  // the address of a runtime function, as an exception handler is given
            } else if (insn.id == X86_INS_PUSH && InSection(value) && value > insn.address &&
                       value - insn.address <= kMaxReturnPushDistance) {
                facts.ahead = value;
            } else if (IsStringConstant(m_program, value)) {
                facts.strings.push_back(value);
            }
        }
        if (call && facts.import && NeverReturns(*facts.import)) facts.ends = true;
        return facts;
    }

private:
    static bool HasGroup(const cs_insn& insn, uint8_t group) {
        const cs_detail& d = *insn.detail;
        return std::find(d.groups, d.groups + d.groups_count, group) != d.groups + d.groups_count;
    }

    // The import whose slot a thunk at va jumps through; null when va holds no thunk.
    const RuntimeImport* ThunkImport(uint32_t va) const {
        const uint8_t* p = m_program.VaToImage(va, kThunkSlotAt + 4);
        if (!p || !std::equal(std::begin(kThunkOpcode), std::end(kThunkOpcode), p)) return nullptr;
        return m_program.FindImportBySlot(LoadU32(p + kThunkSlotAt));
    }

    const CVBProgram& m_program;
    uint32_t m_start = 0;                                          // the section holding the procedure
    uint32_t m_end = 0;
    ByteSpan m_code;
};

}  // namespace

void DecodeNativeBody(const CVBProgram& program, ProcBody& body, uint64_t* codeBudget) {
    if (codeBudget && *codeBudget == 0) return;
    const CNativeReader reader(program, body.codeVa);
    const ByteSpan code = reader.Code();
    const uint64_t room = codeBudget ? std::min<uint64_t>(*codeBudget, code.size) : code.size;
    CDecoder decoder;
    std::vector<uint32_t> callees;
    std::vector<ProcBody::StringUse> strings;
    uint32_t furthest = 0;  // the furthest place ahead that the procedure names
    size_t offset = 0;
    bool ended = false;
    for (uint32_t count = 0; count < kMaxNativeInstructions && offset < room; ++count) {
        const uint32_t va = body.codeVa + static_cast<uint32_t>(offset);
        const cs_insn* insn = decoder.Decode(code, offset, va);
        if (!insn) break;
        const InstructionFacts facts = reader.Facts(*insn);
        if (facts.callee) callees.push_back(facts.callee);
        for (uint32_t s : facts.strings) strings.push_back({va, s});
        furthest = std::max(furthest, facts.ahead);
        offset += insn->size;
        if (facts.ends && furthest < body.codeVa + offset) {
            ended = true;
            break;
        }
    }
    if (codeBudget) *codeBudget -= std::min<uint64_t>(*codeBudget, offset);
    // A walk cut short by the budget lists nothing; one cut by a bad instruction or by
    // the procedure's limits lists what it read.
    if (!ended && offset >= room && room < code.size) return;
    body.codeSize = static_cast<uint32_t>(offset);
    body.decoded = offset > 0;
    body.callees = std::move(callees);
    body.strings = std::move(strings);
}

void MakeNativeListing(const CVBProgram& program, const ProcBody& body, std::string& listing) {
    const CNativeReader reader(program, body.codeVa);
    const ByteSpan code{reader.Code().data, std::min<size_t>(reader.Code().size, body.codeSize)};
    CDecoder decoder;
    for (size_t offset = 0; offset < code.size;) {
        const uint32_t va = body.codeVa + static_cast<uint32_t>(offset);
        const cs_insn* insn = decoder.Decode(code, offset, va);
        if (!insn) break;
        const InstructionFacts facts = reader.Facts(*insn);
        if (facts.import) listing += ImportRefAnnotation(*facts.import);
        if (facts.callee) listing += CallRefAnnotation(facts.callee);
        for (uint32_t s : facts.strings) listing += StringRefAnnotation(program, s);
        AppendListingLine(listing, va, ByteSpan{code.data + offset, insn->size}, insn->mnemonic, insn->op_str);
        offset += insn->size;
    }
}

}  // namespace qm
