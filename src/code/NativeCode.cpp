#include "code/NativeCode.h"

#include <capstone/capstone.h>
#include <dlfcn.h>

#include <algorithm>
#include <string_view>
#include <type_traits>
#include <vector>

#include "code/CodeListing.h"
#include "code/Disassembler.h"
#include "code/X86Length.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"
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

// The Capstone library of the version this was built with, by its SONAME.
#define QM_STRINGIFY(x) #x
#define QM_LIBRARY_NAME(major) "libcapstone.so." QM_STRINGIFY(major)
constexpr const char* kCapstoneLibrary = QM_LIBRARY_NAME(CS_API_MAJOR);
#undef QM_LIBRARY_NAME
#undef QM_STRINGIFY

// Capstone, loaded the first time a listing is made: linked in, its tables cost every
// run of the tool thousands of relocations at start-up, and only native listings use it.
struct CapstoneLibrary {
    decltype(&cs_version) version = nullptr;
    decltype(&cs_open) open = nullptr;
    decltype(&cs_close) close = nullptr;
    decltype(&cs_malloc) malloc = nullptr;
    decltype(&cs_free) free = nullptr;
    decltype(&cs_disasm_iter) disasmIter = nullptr;
    std::string error;  // why it is not there; empty when loaded

    static const CapstoneLibrary& Get() {
        static const CapstoneLibrary library;
        return library;
    }

private:
    CapstoneLibrary() {
        void* handle = ::dlopen(kCapstoneLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            error = reason ? reason : kCapstoneLibrary;
            return;
        }
        auto bind = [&](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(handle, name));
            return function != nullptr;
        };
        // Its structures are those of the header this was built with only in the same
        // major version.
        int major = 0, minor = 0;
        if (!bind(version, "cs_version") || (version(&major, &minor), major != CS_API_MAJOR) ||
            !bind(open, "cs_open") || !bind(close, "cs_close") || !bind(malloc, "cs_malloc") ||
            !bind(free, "cs_free") || !bind(disasmIter, "cs_disasm_iter")) {
            error = std::string(kCapstoneLibrary) + ": not the library of version " + std::to_string(CS_API_MAJOR);
            ::dlclose(handle);
        }
        // Otherwise kept loaded until the process ends.
    }
};

// Capstone's x86-32 disassembler, for the listing text; closed with this object. A
// disassembler that could not be opened lists nothing.
class CDisassembler {
public:
    CDisassembler() : m_library(CapstoneLibrary::Get()) {
        if (!m_library.error.empty() || m_library.open(CS_ARCH_X86, CS_MODE_32, &m_handle) != CS_ERR_OK) {
            m_handle = 0;
            return;
        }
        m_insn = m_library.malloc(m_handle);
    }
    ~CDisassembler() {
        if (m_insn) m_library.free(m_insn, 1);
        if (m_handle) m_library.close(&m_handle);
    }
    CDisassembler(const CDisassembler&) = delete;
    CDisassembler& operator=(const CDisassembler&) = delete;

    // The instruction at code[offset], whose VA is va; null for bytes that are no whole
    // instruction.
    const cs_insn* Decode(ByteSpan code, size_t offset, uint32_t va) {
        if (!m_insn || offset >= code.size) return nullptr;
        const uint8_t* p = code.data + offset;
        size_t size = code.size - offset;
        uint64_t address = va;
        return m_library.disasmIter(m_handle, &p, &size, &address, m_insn) ? m_insn : nullptr;
    }
    // Why nothing can be listed; empty when the disassembler is open.
    std::string Error() const {
        if (!m_library.error.empty()) return FormatMessageText(IDS_DISASSEMBLER_MISSING, {m_library.error});
        return m_insn ? std::string() : FormatMessageText(IDS_DISASSEMBLER_MISSING, {kCapstoneLibrary});
    }

private:
    const CapstoneLibrary& m_library;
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

    // What the instruction at va means; the walk and the listing both ask here.
    InstructionFacts Facts(const X86Instruction& ins, uint32_t va) const {
        InstructionFacts facts;
        facts.ends = ins.flow == X86Flow::Jump || ins.flow == X86Flow::Return || ins.flow == X86Flow::Stop;
        if (ins.hasAbsolute)
            if (const RuntimeImport* import = m_program.FindImportBySlot(ins.absolute)) facts.import = import;
        if (ins.hasTarget && InSection(ins.target)) {
            if (const RuntimeImport* import = ThunkImport(ins.target)) {
                facts.import = import;
            } else if (ins.flow == X86Flow::Call) {
                facts.callee = ins.target;
            } else if (ins.target > va) {
                facts.ahead = ins.target;
            }
        }
        for (uint8_t i = 0; i < ins.immediateCount; ++i) {
            const uint32_t value = ins.immediates[i];
            if (const RuntimeImport* import = InSection(value) ? ThunkImport(value) : nullptr) {
                facts.import = import;  // the address of a runtime function, as an exception handler is given
            } else if (ins.push && InSection(value) && value > va && value - va <= kMaxReturnPushDistance) {
                facts.ahead = value;
            } else if (IsStringConstant(m_program, value)) {
                facts.strings.push_back(value);
            }
        }
        if (ins.flow == X86Flow::Call && facts.import && NeverReturns(*facts.import)) facts.ends = true;
        return facts;
    }

private:
    const RuntimeImport* ThunkImport(uint32_t va) const { return qm::ThunkImport(m_program, va); }

    const CVBProgram& m_program;
    uint32_t m_start = 0;                                          // the section holding the procedure
    uint32_t m_end = 0;
    ByteSpan m_code;
};

}  // namespace

const RuntimeImport* ThunkImport(const CVBProgram& program, uint32_t va) {
    const uint8_t* p = program.VaToImage(va, kThunkSlotAt + 4);
    if (!p || !std::equal(std::begin(kThunkOpcode), std::end(kThunkOpcode), p)) return nullptr;
    return program.FindImportBySlot(LoadU32(p + kThunkSlotAt));
}

void DecodeNativeBody(const CVBProgram& program, ProcBody& body, uint64_t* codeBudget) {
    if (codeBudget && *codeBudget == 0) return;
    const CNativeReader reader(program, body.codeVa);
    const ByteSpan code = reader.Code();
    const uint64_t room = codeBudget ? std::min<uint64_t>(*codeBudget, code.size) : code.size;
    std::vector<uint32_t> callees;
    std::vector<ProcBody::StringUse> strings;
    uint32_t furthest = 0;  // the furthest place ahead that the procedure names
    size_t offset = 0;
    bool ended = false;
    for (uint32_t count = 0; count < kMaxNativeInstructions && offset < room; ++count) {
        const uint32_t va = body.codeVa + static_cast<uint32_t>(offset);
        const X86Instruction ins = DecodeX86(code, offset, va);
        if (!ins.length) break;
        const InstructionFacts facts = reader.Facts(ins, va);
        if (facts.callee) callees.push_back(facts.callee);
        for (uint32_t s : facts.strings) strings.push_back({va, s});
        furthest = std::max(furthest, facts.ahead);
        offset += ins.length;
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
    CDisassembler disassembler;
    if (const std::string error = disassembler.Error(); !error.empty()) {
        listing += ';' + error + "\r\n";
        return;
    }
    for (size_t offset = 0; offset < code.size;) {
        const uint32_t va = body.codeVa + static_cast<uint32_t>(offset);
        const X86Instruction ins = DecodeX86(code, offset, va);
        const cs_insn* insn = disassembler.Decode(code, offset, va);
        // The walk measured the procedure with the small decoder; the two agree on every
        // instruction it knows.
        if (!insn || insn->size != ins.length) break;
        const InstructionFacts facts = reader.Facts(ins, va);
        if (facts.import) listing += ImportRefAnnotation(*facts.import);
        if (facts.callee) listing += CallRefAnnotation(facts.callee);
        for (uint32_t s : facts.strings) listing += StringRefAnnotation(program, s);
        AppendMachineLine(listing, va, ByteSpan{code.data + offset, insn->size}, insn->mnemonic, insn->op_str);
        offset += insn->size;
    }
}

}  // namespace qm
