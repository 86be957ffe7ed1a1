#include "code/Disassembler.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <initializer_list>

#include "forms/ControlCatalog.h"
#include "code/OpcodeTable.h"
#include "model/VBProgram.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

enum TemplateToken { kTokI, kTokO, kTokM1x1, kTokM1x2, kTokM1x4, kTokM2x2, kTokM2x4, kTokA, kTokS2, kTokS1,
                     kTokP1, kTokP2, kTokP3 };

// The annotation lines. The arrow forms end their separator line with 31 blanks before
// the bar, the colon forms with 30, as the listing has always drawn them.
constexpr std::string_view kStringRefHead = "******Possible String Ref To->";
constexpr std::string_view kArrowRefHead = "**********Reference To->";
constexpr std::string_view kColonRefHead = "***********Reference To:";
constexpr std::string_view kArrowRefTail = "\r\n                               |\r\n";
constexpr std::string_view kColonRefTail = "\r\n                              |\r\n";

// First byte of the stub a "%p1" pool entry points at, and where its value sits.
constexpr uint8_t kDeclareStub = 0xA1;  // DeclareInfo VA at +12
constexpr uint8_t kProcStub = 0xBA;     // ProcDescriptor VA at +1
constexpr uint8_t kImportJump = 0xFF;   // import address table slot VA at +2
constexpr uint32_t kDeclareInfoAt = 12;
constexpr uint32_t kProcDescriptorAt = 1;
constexpr uint32_t kImportSlotAt = 2;
constexpr uint32_t kMethodDescriptorAt = 3;  // in a method stub reached through "%p2"

// Offsets in the runtime's tables that the operands count from.
constexpr int64_t kControlIndexBase = 760;  // "%i"
constexpr int64_t kMethodTableBias = 28;    // "%p2": after wMethodSlotBase slots
constexpr int64_t kMemberSlotBase = 72;     // "%p3": first member of a control's interface
constexpr int64_t kEventSlotBase = 12;      // "%p3": first event name of a class without members
constexpr std::string_view kClipboardClass = "Clipboard";

constexpr size_t kClassIdSize = 16;

std::string Hex(uint32_t value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

std::string Unreadable(int digits) { return std::string(static_cast<size_t>(digits), kUnreadableDigit); }

bool ReadU32AtVa(const CVBProgram& program, uint64_t va, uint32_t& out) {
    if (va > UINT32_MAX) return false;
    const uint8_t* p = program.VaToImage(static_cast<uint32_t>(va), 4);
    if (!p) return false;
    out = LoadU32(p);
    return true;
}

void ReplaceAll(std::string& text, std::string_view token, std::string_view rendering) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(token, from)) != std::string::npos; from = at + token.size()) {
        out.append(text, from, at - from);
        out.append(rendering);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// The NUL-terminated UTF-16 text at va as UTF-8, at most kMaxStringRefChars characters
// of it; cut tells whether more followed. Stops at the end of the image.
std::string StringConstantText(const CVBProgram& program, uint32_t va, bool& cut) {
    cut = false;
    const uint8_t* start = program.VaToImage(va);
    if (!start) return {};
    const ByteSpan image = program.Image();
    size_t offset = static_cast<size_t>(start - image.data);
    std::u16string units;
    for (size_t chars = 0;; ++chars) {
        uint16_t unit = 0;
        if (!image.ReadU16(offset, unit) || unit == 0) break;
        if (chars == kMaxStringRefChars) {
            cut = true;
            break;
        }
        units.push_back(unit);
        offset += 2;
        uint16_t low = 0;
        if (IsHighSurrogate(unit) && image.ReadU16(offset, low) && IsLowSurrogate(low)) {
            units.push_back(low);
            offset += 2;
        }
    }
    return Utf16ToUtf8(units);
}

// Line breaks inside a string constant are shown as the two characters \r and \n.
std::string EscapeLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// The library part of a runtime import's DLL name: up to its last '.', in lower case.
std::string LibraryName(std::string_view dllName) {
    size_t dot = dllName.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string name(dllName.substr(0, dot));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return name;
}

std::string StripTrailingUnderscores(std::string_view name) {
    while (!name.empty() && name.back() == '_') name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

bool ReadPoolEntry(const CVBProgram& program, uint32_t constantsVa, size_t constantCount, int64_t index,
                   uint32_t& value) {
    if (index < 0 || static_cast<uint64_t>(index) >= constantCount || constantsVa == 0) return false;
    return ReadU32AtVa(program, uint64_t{constantsVa} + 4 * static_cast<uint64_t>(index), value);
}

namespace {

// One expansion: the instruction's operands and the procedure's addresses.
class Expansion {
public:
    Expansion(const CVBProgram& program, ByteSpan operands, const ProcRecord& record, std::string& annotation,
              const ExpansionContext& context)
        : m_program(program), m_operands(operands), m_codeVa(record.address), m_constantsVa(record.constantsVa),
          m_annotation(annotation), m_context(context) {}

    std::string Render(int token) {
        switch (token) {
        case kTokI: return ControlIndex();
        case kTokO: return BranchTarget();
        case kTokM1x1: return Immediate(0, 1);
        case kTokM1x2: return Immediate(0, 2);
        case kTokM1x4: return Immediate(0, 4);
        case kTokM2x2: return Immediate(2, 2);
        case kTokM2x4: return Immediate(2, 4);
        case kTokA: return FrameOffset();
        case kTokS2: return StringRef(2);
        case kTokS1: return StringRef(0);
        case kTokP1: return CallRef();
        case kTokP2: return MethodRef();
        case kTokP3: return InterfaceRef();
        default: return {};
        }
    }

    // The references alone, as FindReference reports them.
    InstructionReference Reference(int token) const {
        uint32_t v = 0, target = 0;
        switch (token) {
        case kTokS2:
        case kTokS1:
            if (StringConstant(token == kTokS2 ? 2 : 0, v) && m_program.VaToImage(v))
                return {InstructionReference::Kind::String, v};
            break;
        case kTokP1:
            if (CallStub(v) && ProcStubTarget(v, target)) return {InstructionReference::Kind::Call, target};
            break;
        case kTokP2:
            if (MethodEntry(v) && MethodTarget(v, target)) return {InstructionReference::Kind::Call, target};
            break;
        default: break;
        }
        return {};
    }

private:
    bool U16(size_t offset, uint16_t& out) const { return m_operands.ReadU16(offset, out); }

    std::string ControlIndex() const {
        uint16_t v = 0;
        if (!U16(0, v)) return Unreadable(2);
        // Lower-case and, for a negative index, its 32-bit two's complement: as the runtime's
        // own tools have always printed it.
        const auto r = static_cast<int32_t>((int64_t{v} - kControlIndexBase) / 4);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned>(r));
        return buffer;
    }

    std::string BranchTarget() const {
        uint16_t v = 0;
        return U16(0, v) ? Hex(m_codeVa + v, 8) : Unreadable(8);
    }

    std::string Immediate(size_t offset, size_t size) const {
        const int digits = static_cast<int>(size * 2);
        uint32_t v = 0;
        uint8_t b = 0;
        uint16_t w = 0;
        bool ok = size == 1 ? m_operands.ReadU8(offset, b) : size == 2 ? U16(offset, w) : m_operands.ReadU32(offset, v);
        if (!ok) return Unreadable(digits);
        return Hex(size == 1 ? b : size == 2 ? w : v, digits);
    }

    std::string FrameOffset() const {
        uint16_t raw = 0;
        if (!U16(0, raw)) return Unreadable(4);
        const int32_t v = static_cast<int16_t>(raw);
        return v > 0 ? "STACK_" + Hex(static_cast<uint32_t>(v), 4) : "LOCAL_" + Hex(static_cast<uint32_t>(-v), 4);
    }

    bool PoolEntry(int64_t index, uint32_t& value) const {
        return ReadPoolEntry(m_program, m_constantsVa, m_context.constantCount, index, value);
    }

    static std::string PointerText(bool ok, uint32_t value) { return "ptr_" + (ok ? Hex(value, 8) : Unreadable(8)); }

    // The pool entry of a "%s1" or "%s2" operand: the string constant's VA.
    bool StringConstant(size_t indexOffset, uint32_t& v) const {
        uint16_t index = 0;
        return U16(indexOffset, index) && PoolEntry(index, v);
    }

    // The pool entry of a "%p1" operand (a signed index): the VA of a call stub.
    bool CallStub(uint32_t& v) const {
        uint16_t raw = 0;
        return U16(0, raw) && PoolEntry(static_cast<int16_t>(raw), v);
    }

    // The ProcDescriptor that the P-code entry stub at v enters; false for another stub.
    bool ProcStubTarget(uint32_t v, uint32_t& target) const {
        const uint8_t* stub = m_program.VaToImage(v);
        return stub && *stub == kProcStub && ReadU32AtVa(m_program, uint64_t{v} + kProcDescriptorAt, target);
    }

    // The entry of the current object's method table that a "%p2" operand selects.
    bool MethodEntry(uint32_t& v) const {
        uint16_t offset = 0;
        const OptionalObjectInfo* optional = m_context.object;
        if (!U16(0, offset) || !optional) return false;
        const int64_t slots = (int64_t{offset} - (int64_t{optional->wMethodSlotBase} * 4 + kMethodTableBias)) / 4;
        const auto k = static_cast<uint16_t>(slots);
        return ReadU32AtVa(m_program, uint64_t{optional->lpMethodTable} + 4 * uint64_t{k}, v);
    }

    bool MethodTarget(uint32_t v, uint32_t& target) const {
        return ReadU32AtVa(m_program, uint64_t{v} + kMethodDescriptorAt, target);
    }

public:
    // The reference of a token with the names its annotation shows.
    ReferenceDetail Detail(int token) const {
        ReferenceDetail d;
        uint32_t v = 0, target = 0;
        switch (token) {
        case kTokS2:
        case kTokS1:
            if (StringConstant(token == kTokS2 ? 2 : 0, v)) {
                d.kind = ReferenceDetail::Kind::String;
                d.va = v;
                d.text = StringConstantText(m_program, v, d.cut);
            }
            break;
        case kTokP1: {
            const uint8_t* stub = CallStub(v) ? m_program.VaToImage(v) : nullptr;
            if (!stub) break;
            if (*stub == kDeclareStub) {
                DeclareNames(uint64_t{v} + kDeclareInfoAt, d);
            } else if (ProcStubTarget(v, target)) {
                d.kind = ReferenceDetail::Kind::Procedure;
                d.va = target;
            } else if (*stub == kImportJump && ReadU32AtVa(m_program, uint64_t{v} + kImportSlotAt, target)) {
                if (const RuntimeImport* import = m_program.FindImportBySlot(target)) {
                    d.kind = ReferenceDetail::Kind::Import;
                    d.library = LibraryName(import->dllName);
                    d.name = import->name;
                }
            }
            break;
        }
        case kTokP2:
            if (MethodEntry(v) && MethodTarget(v, target)) {
                d.kind = ReferenceDetail::Kind::Procedure;
                d.va = target;
            }
            break;
        case kTokP3: MemberDetail(d); break;
        default: break;
        }
        return d;
    }

private:
    std::string StringRef(size_t indexOffset) {
        uint32_t v = 0;
        const bool ok = StringConstant(indexOffset, v);
        if (ok) m_annotation = StringRefAnnotation(m_program, v);
        return PointerText(ok, v);
    }

    std::string CallRef() {
        uint32_t v = 0;
        const bool ok = CallStub(v);
        const ReferenceDetail d = Detail(kTokP1);
        switch (d.kind) {
        case ReferenceDetail::Kind::Declare:
            m_annotation = std::string(kColonRefHead) + d.library + "." + d.name + std::string(kColonRefTail);
            break;
        case ReferenceDetail::Kind::Procedure: m_annotation = CallRefAnnotation(d.va); break;
        case ReferenceDetail::Kind::Import:
            m_annotation = std::string(kArrowRefHead) + d.library + "." + d.name + std::string(kArrowRefTail);
            break;
        default: break;
        }
        return PointerText(ok, v);
    }

    // A declared function's stub; names that do not resolve show as kUnresolvedName.
    void DeclareNames(uint64_t infoPointerVa, ReferenceDetail& d) const {
        d.kind = ReferenceDetail::Kind::Declare;
        d.library = d.name = std::string(kUnresolvedName);
        uint32_t infoVa = 0;
        const uint8_t* info = ReadU32AtVa(m_program, infoPointerVa, infoVa)
                                  ? m_program.VaToImage(infoVa, sizeof(DeclareInfo))
                                  : nullptr;
        if (!info) return;
        // Each annotation copies the names: cut to their kind's longest, marked as cut.
        auto name = [&](uint32_t va, size_t maxLength) {
            bool cut = false;
            std::string_view text = m_program.TextAtVa(va, maxLength, &cut);
            if (text.empty()) return std::string(kUnresolvedName);
            return m_program.ToUtf8(text) + (cut ? std::string(kCutMarker) : std::string());
        };
        d.library = name(LoadU32(info + offsetof(DeclareInfo, lpszLibrary)), kMaxFileNameText);
        d.name = name(LoadU32(info + offsetof(DeclareInfo, lpszFunction)), kMaxIdentifierText);
    }

    std::string MethodRef() {
        uint32_t v = 0;
        const bool ok = MethodEntry(v);
        const ReferenceDetail d = Detail(kTokP2);
        if (d.kind == ReferenceDetail::Kind::Procedure)
            m_annotation = std::string(kColonRefHead) + CalledProcName(d.va) + std::string(kColonRefTail);
        return PointerText(ok, v);
    }

    std::string InterfaceRef() {
        uint16_t w = 0, index = 0;
        uint32_t v = 0;
        const bool ok = U16(0, w) && U16(2, index) && PoolEntry(index, v);
        const ReferenceDetail d = Detail(kTokP3);
        std::string_view form;
        if (d.kind == ReferenceDetail::Kind::Member)
            form = d.accessor == kAccessorRead ? "[propget]" : d.accessor == kAccessorWrite ? "[propput]" : "";
        if (d.kind == ReferenceDetail::Kind::Member || d.kind == ReferenceDetail::Kind::Event)
            m_annotation = std::string(kColonRefHead) + std::string(form) + d.library + "." + d.name +
                           std::string(kColonRefTail);
        return PointerText(ok, v);
    }

    // The member of an intrinsic control's interface that a "%p3" operand names.
    void MemberDetail(ReferenceDetail& d) const {
        uint16_t w = 0, index = 0;
        uint32_t v = 0;
        const bool ok = U16(0, w) && U16(2, index) && PoolEntry(index, v);
        const uint8_t* guid = ok ? m_program.VaToImage(v, kClassIdSize) : nullptr;
        uint32_t classIndex = 0;
        if (!guid) return;
        if (FindControlClass(ReadClassId(guid), classIndex)) {
            DescribeMember(classIndex, w, d);
            return;
        }
        InterfaceId iid;
        std::copy(guid, guid + kClassIdSize, iid.begin());
        DescribeComponentMember(m_program.m_componentInterfaces, iid, w, d);
    }

    const CVBProgram& m_program;
    ByteSpan m_operands;
    uint32_t m_codeVa;
    uint32_t m_constantsVa;
    std::string& m_annotation;
    const ExpansionContext& m_context;
};

// The first of tokens that a row's template holds (at most one reference token each), or
// -1, for every row; found once, since the open sequence asks at every instruction.
std::array<int8_t, kOpcodeCount> RowTokens(std::initializer_list<int> tokens) {
    std::array<int8_t, kOpcodeCount> t{};
    for (size_t i = 0; i < kOpcodeCount; ++i) {
        t[i] = -1;
        for (int token : tokens) {
            if (kOpcodeTable[i].description.find(kTemplateTokens[static_cast<size_t>(token)]) != std::string_view::npos) {
                t[i] = static_cast<int8_t>(token);
                break;
            }
        }
    }
    return t;
}

// The token of the references FindReference reports.
int ReferenceToken(uint16_t rowIndex) {
    static const std::array<int8_t, kOpcodeCount> tokens = RowTokens({kTokS2, kTokS1, kTokP1, kTokP2});
    return rowIndex < kOpcodeCount ? tokens[rowIndex] : -1;
}

// The token of the references DescribeReference names: those and the members of controls.
int DetailToken(uint16_t rowIndex) {
    static const std::array<int8_t, kOpcodeCount> tokens = RowTokens({kTokS2, kTokS1, kTokP1, kTokP2, kTokP3});
    return rowIndex < kOpcodeCount ? tokens[rowIndex] : -1;
}

}  // namespace

bool DescribeMember(uint32_t classIndex, uint16_t methodOffset, ReferenceDetail& d) {
    const ControlTypeInfo* type = GetControlType(classIndex);
    if (!type) return false;
    if (type->members.empty()) {
        std::string_view event = EventName(classIndex, (int64_t{methodOffset} - kEventSlotBase) / 4);
        if (event.empty()) return false;
        d.kind = ReferenceDetail::Kind::Event;
        d.library = type->name;
        d.name = event;
        return true;
    }
    const int64_t slot = (int64_t{methodOffset} - kMemberSlotBase) / 4;
    // The catalog lists Clipboard's methods as properties, a read and a write row each, yet its
    // interface holds one slot for each method, member code c at slot c + 1 (pc-simpleftp's
    // Form1 and pc-myauttoexe's frmMain call Clear, code 1, at 50 and SetText, code 5, at 60).
    if (type->name == kClipboardClass) {
        const PropertyInfo* method = slot >= 2 ? MemberBySlot(classIndex, 2 * (slot - 1)) : nullptr;
        if (!method || method->code != slot - 1) return false;
        d.kind = ReferenceDetail::Kind::Member;
        d.library = type->name;
        d.name = method->name;
        d.accessor = kAccessorMethod;
        return true;
    }
    const PropertyInfo* member = MemberBySlot(classIndex, slot);
    if (!member || (member->accessor != kAccessorMethod && member->accessor != kAccessorRead &&
                    member->accessor != kAccessorWrite))
        return false;
    d.kind = ReferenceDetail::Kind::Member;
    d.library = type->name;
    d.name = StripTrailingUnderscores(member->name);
    d.accessor = member->accessor;
    // A property the designer cannot set (a form's Visible) has two read rows, yet code sets
    // it through the second of its pair as through any property's write row.
    const PropertyInfo* before = member->accessor == kAccessorRead ? MemberBySlot(classIndex, slot - 1) : nullptr;
    if (before && before->accessor == kAccessorRead && before->code == member->code && before->name == member->name)
        d.accessor = kAccessorWrite;
    d.valueKind = member->kind;
    return true;
}

bool DescribeComponentMember(const ComponentInterfaces& interfaces, const InterfaceId& iid, uint16_t vtableOffset,
                             ReferenceDetail& d) {
    const ComponentInterface* owner = nullptr;
    const ComponentMember* member = FindComponentMember(interfaces, iid, vtableOffset, &owner);
    if (!member) return false;
    d.kind = ReferenceDetail::Kind::Member;
    d.component = true;
    d.paramCount = member->paramCount;
    d.defaultMember = member->memberId == 0;
    d.library = owner->className;
    d.name = member->name;
    switch (member->invokeKind) {
    case InvokeKind::PropertyGet: d.accessor = kAccessorRead; break;
    case InvokeKind::PropertyPut:
    case InvokeKind::PropertyPutRef: d.accessor = kAccessorWrite; break;
    default: d.accessor = kAccessorMethod; break;
    }
    return true;
}

// Written digit by digit: the open sequence names every called procedure it enters.
std::string CalledProcName(uint32_t descriptorVa) {
    std::string name = "sub_00000000";
    for (size_t i = name.size(); i-- > 4; descriptorVa >>= 4) name[i] = "0123456789ABCDEF"[descriptorVa & 15];
    return name;
}

std::string StringRefAnnotation(const CVBProgram& program, uint32_t va) {
    bool cut = false;
    const std::string text = EscapeLineBreaks(StringConstantText(program, va, cut));
    return std::string(kStringRefHead) + '"' + text + '"' + (cut ? std::string(kCutMarker) : "") +
           std::string(kArrowRefTail);
}

std::string ImportRefAnnotation(const RuntimeImport& import) {
    return std::string(kArrowRefHead) + LibraryName(import.dllName) + "." + std::string(import.name) +
           std::string(kArrowRefTail);
}

std::string CallRefAnnotation(uint32_t procVa) {
    return std::string(kArrowRefHead) + " " + CalledProcName(procVa) + std::string(kArrowRefTail);
}

int FindTemplateToken(std::string_view text) {
    for (size_t i = 0; i < kTemplateTokens.size(); ++i)
        if (text.find(kTemplateTokens[i]) != std::string_view::npos) return static_cast<int>(i);
    return -1;
}

void ExpandTemplate(const CVBProgram& program, ByteSpan operands, const ProcRecord& record, std::string_view tmpl,
                    std::string& comment, std::string& annotation, const ExpansionContext& context) {
    Expansion expansion(program, operands, record, annotation, context);
    comment.assign(tmpl);
    annotation.clear();
    // Every rendering is free of '%', so each pass removes at least one and the loop ends.
    for (int token; (token = FindTemplateToken(comment)) >= 0;)
        ReplaceAll(comment, kTemplateTokens[static_cast<size_t>(token)], expansion.Render(token));
}

ReferenceDetail DescribeReference(const CVBProgram& program, ByteSpan operands, const ProcRecord& record,
                                  uint16_t rowIndex, const ExpansionContext& context) {
    const int token = DetailToken(rowIndex);
    if (token < 0) return {};
    std::string unused;
    return Expansion(program, operands, record, unused, context).Detail(token);
}

InstructionReference FindReference(const CVBProgram& program, ByteSpan operands, const ProcRecord& record,
                                   uint16_t rowIndex, const ExpansionContext& context) {
    const int token = ReferenceToken(rowIndex);
    if (token < 0) return {};
    std::string unused;
    return Expansion(program, operands, record, unused, context).Reference(token);
}

}  // namespace qm
