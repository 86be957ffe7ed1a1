#include "decompile/Decompiler.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "analysis/FormCode.h"
#include "code/CodeListing.h"
#include "code/Disassembler.h"
#include "code/OpcodeTable.h"
#include "decompile/ControlNames.h"
#include "decompile/Expression.h"
#include "decompile/ProcedureKind.h"
#include "decompile/Semantics.h"
#include "decompile/StatementPasses.h"
#include "decompile/Structure.h"
#include "decompile/VbNames.h"
#include "forms/ControlCatalog.h"
#include "forms/FormDecoder.h"
#include "model/VBProgram.h"
#include "platform/CodePage.h"

namespace qm {

namespace {

using VT = ValueType;

constexpr int32_t kMeOffset = 8;          // an object's procedures find Me here
constexpr int32_t kParamSlot = 4;         // each parameter takes one 32-bit slot
constexpr int64_t kControlIndexBase = 760;  // "%i": the first control's method offset
// A UserControl's interface holds 43 methods more than a form's before its controls
// (three compiled controls show their first control at 2C), and Me keeps the UserControl
// object at +10.
constexpr int64_t kUserControlIndexBase = kControlIndexBase + 43 * 4;
constexpr uint16_t kUserControlMember = 0x10;
constexpr std::string_view kUserControl = "UserControl";
constexpr uint16_t kControlArrayItem = 0x40;  // a control array's method that gives an element by its index
constexpr int64_t kMidWholeRest = 0x3FFFFFFF;  // the Mid statement's length when the source gives none
// OnErrorGoto's operands that name no code offset: FFFF for On Error Resume Next, FFFE for
// On Error GoTo 0 (the corpus's sources hold 72 procedures with the first and 10 with the
// second, each compiled so). Any other operand, 0 included, is the offset of the handler's
// label; so is Resume's, which the corpus shows with a label at offset 0 as well.
constexpr uint16_t kResumeNext = 0xFFFF;
constexpr uint16_t kNoHandler = 0xFFFE;
bool NamesCodeOffset(uint16_t operand) { return operand != kResumeNext && operand != kNoHandler; }
constexpr size_t kNone = SIZE_MAX;
constexpr uint8_t kVariantBytes = 16;
constexpr size_t kClassIdSize = 16;  // an interface's or class's identifier
constexpr std::string_view kNewPrefix = "New ";
constexpr std::string_view kMoveOut = "FLdZeroAd";  // pushes a frame slot's value and empties the slot
constexpr uint32_t kFormInstanceAt = 8;  // in a form's object data: the instance its name stands for
// In a module's object data: its first variable, the address other objects' pool entries
// hold for it (pc-myauttoexe: Helper's variables at +0, +2, +4 and +6 are the globals the
// forms set at its lpObjectData + 8, + 10, + 12 and + 14).
constexpr uint32_t kModuleVariablesAt = 8;
// Slots and records read for the table of the program's own objects' members; a real
// program's objects hold a few thousand procedures.
constexpr uint64_t kMaxInterfaceReads = uint64_t{1} << 20;
// P-code bytes the first pass for Booleans replays for a whole program: the most the
// listing decodes, each procedure once (the corpus's largest program holds under 1 MiB).
constexpr uint64_t kMaxBooleanPassCode = uint64_t{16} << 20;

// The Open statement's mode by its number.
std::string_view FileModeName(unsigned mode) {
    switch (mode) {
    case 1: return "Input";
    case 2: return "Output";
    case 4: return "Random";
    case 8: return "Append";
    case 32: return "Binary";
    default: return {};
    }
}

// An expression longer than this is no real program's: it is shown as unknown, so that
// hostile code cannot make each step copy an ever longer text.
constexpr size_t kMaxExpressionText = 4096;
// The runtime function that returns the Err object, whose members the register then reaches.
constexpr std::string_view kErrObject = "Err";

std::string Hex(uint32_t value, int digits = 0) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, static_cast<unsigned>(value));
    return buffer;
}

// The runtime functions that leave a floating result on the FPU: those named for their R4 or
// R8 result (Val is rtcR8ValFromBstr), Timer and Rnd.
bool ReturnsOnFpu(std::string_view exportName) {
    return exportName.starts_with("rtcR8") || exportName.starts_with("rtcR4") || exportName == "rtcGetTimer" ||
           exportName == "rtcRandomNext";
}

// Whether text holds the "?" that stands for a value not understood, outside string
// literals: Visual Basic has no such token, and such a statement stays a comment.
bool HasUnknownMark(std::string_view text) {
    bool inString = false;
    for (const char c : text) {
        if (c == '"') inString = !inString;
        if (c == '?' && !inString) return true;
    }
    return false;
}


// A value read back later from a frame slot the code wrote it to: a call's result
// through its last reference, or an object kept for a run of member calls.
struct Pending {
    Expr value;
    std::string fallback;  // the statement to write if nothing reads the value
    std::string discarded;  // a call's statement, should nothing read its result anywhere
    bool keep = false;     // read many times (an object) rather than once
};


// A procedure's kind, found once per run (objectIndex: its object's, or kNoObject for a
// procedure known only as a call's target).
const ProcedureKind& KindOf(const CVBProgram& program, const DecompileObject& object, uint32_t objectIndex,
                            uint32_t descriptorVa, const DecompileLimits& limits) {
    auto& kinds = object.project->kinds;
    const auto known = kinds.find(descriptorVa);
    if (known != kinds.end()) return known->second;
    const ProcedureKind kind = FindProcedureKind(object.project->procedureFacts, program, objectIndex, descriptorVa,
                                                 program.ProcCode(descriptorVa), limits.maxKindWork);
    return kinds.emplace(descriptorVa, kind).first->second;
}

// Replays one procedure's instructions into statements.
class Replay {
public:
    Replay(const CVBProgram& program, const ProcBody& body, ByteSpan code, const DecompileObject& object,
           const DecompileLimits& limits, bool hasMe, std::vector<std::string> params, int32_t firstParam)
        : m_program(program), m_code(code), m_object(object), m_limits(limits), m_hasMe(hasMe),
          m_params(std::move(params)), m_firstParam(firstParam) {
        m_record.address = body.codeVa;
        m_record.constantsVa = body.constantsVa;
        m_context.constantCount = body.constantCount;
    }

    void SetObject(const OptionalObjectInfo* optional) { m_context.object = optional; }
    // The frame slot a Function keeps its value in, which the source names after it.
    void SetReturn(int32_t slot, std::string name) {
        m_returnSlot = slot;
        m_returnName = std::move(name);
    }
    // The procedure's own object among the program's, whose members its calls through Me reach.
    void SetSelf(const DecompileObject::ProjectObject* self) { m_self = self; }
    // The frame slots of the procedure's declared object variables (and the hidden ones of
    // its With blocks), which the return frees: a value set there is a statement of its own,
    // not one of the compiler's temporaries to read back in place.
    void SetDeclaredObjects(std::set<int32_t> slots) { m_declaredObjects = std::move(slots); }
    // A module's procedure: its variables lie in the module's object data (lpObjectData).
    void SetModuleData(uint32_t va) { m_moduleData = va; }

    std::vector<Stmt> Run();

    const std::map<int32_t, VT>& LocalTypes() const { return m_localTypes; }
    // The class of each object local the code shows (empty: not shown).
    const std::map<int32_t, std::string>& LocalClasses() const { return m_localClasses; }
    // The locals a whole array is stored to, with the type of its elements where the code
    // tells it (Unknown otherwise).
    const std::map<int32_t, VT>& ArrayLocals() const { return m_arrayLocals; }
    int32_t HighestArgument() const { return m_highestArg; }
    // Whether the code marks where each source line starts.
    bool HasLines() const { return m_hasLines; }
    // The type of the first typed store into the return slot, and whether every store
    // there writes a truth value (True, False, a comparison).
    ValueType ReturnStoreType() const { return m_returnStoreType; }
    bool ReturnStoresAreTruthValues() const { return m_returnStores > 0 && m_returnTruth; }

private:
    struct Ins {
        size_t offset;
        DecodedInstruction d;
    };

    ByteSpan Operands(const Ins& ins) const {
        const size_t at = ins.offset + ins.d.opcodeBytes;
        const size_t count = ins.d.size > ins.d.opcodeBytes ? ins.d.size - ins.d.opcodeBytes : 0;
        return ByteSpan{m_code.data + at, count};
    }
    static uint16_t U16(ByteSpan operands, size_t at) {
        uint16_t v = 0;
        operands.ReadU16(at, v);
        return v;
    }
    static int16_t S16(ByteSpan operands, size_t at) { return static_cast<int16_t>(U16(operands, at)); }
    // The last 16-bit operand: where For, Next and their kin jump.
    static uint16_t LastU16(ByteSpan operands) { return operands.size >= 2 ? U16(operands, operands.size - 2) : 0; }

    std::string FrameName(int32_t offset) {
        if (m_returnSlot != 0 && offset == m_returnSlot) return m_returnName;
        if (offset <= 0) return "var_" + Hex(static_cast<uint32_t>(-offset));
        if (m_hasMe && offset == kMeOffset) return "Me";
        m_highestArg = std::max(m_highestArg, offset);
        if (offset >= m_firstParam && (offset - m_firstParam) % kParamSlot == 0) {
            const auto i = static_cast<size_t>((offset - m_firstParam) / kParamSlot);
            if (i < m_params.size()) return m_params[i];
        }
        return "arg_" + Hex(static_cast<uint32_t>(offset));
    }

    void NoteType(int32_t offset, VT type) {
        if (offset > 0 || type == VT::Unknown) return;
        m_localTypes.try_emplace(offset, type);
    }
    // A local set to a New object is of that class, unless it is set to objects of
    // several (an Object variable then).
    void NoteClass(int32_t offset, const Expr& value) {
        if (offset > 0) return;
        std::string name = value.type == VT::Object && value.text.starts_with(kNewPrefix) && !value.unknown
                               ? value.text.substr(kNewPrefix.size())
                               : std::string();
        const auto [it, fresh] = m_localClasses.try_emplace(offset, name);
        if (!fresh && it->second != name) it->second.clear();
    }

    // The value of a frame slot: what the code left there for reading back, or its name.
    Expr ReadFrame(int32_t offset, VT type) {
        const auto it = m_pending.find(offset);
        if (it != m_pending.end()) {
            Expr value = it->second.value;
            if (!it->second.keep) m_pending.erase(it);
            return value;
        }
        NoteType(offset, type);
        Expr e = Atom(FrameName(offset), type, ByteSize(type));
        RoleOfSlot(offset, e);
        return e;
    }
    // The role of an event's parameter, or of the value a local was last given (a Select
    // Case's selector, a MsgBox result kept).
    void RoleOfSlot(int32_t offset, Expr& e) const {
        if (offset > 0) {
            e.role = EventParameterRole(e.text);
        } else if (const auto role = m_slotRoles.find(offset); role != m_slotRoles.end()) {
            e.role = role->second;
            e.roleCopy = true;
        }
    }

    static uint8_t ByteSize(VT type) {
        switch (type) {
        case VT::Integer:
        case VT::Boolean:
        case VT::Byte: return 2;
        case VT::Double:
        case VT::Currency:
        case VT::Date: return 8;
        default: return 4;
        }
    }

    void Push(Expr e) {
        if (e.text.size() > kMaxExpressionText) {
            e = Atom("?");
            e.unknown = true;
        }
        if (m_stack.size() >= m_limits.maxStackDepth) {
            Comment("' (evaluation stack deeper than " + std::to_string(m_limits.maxStackDepth) + ": values dropped)");
            Spill();
        }
        m_stack.push_back(std::move(e));
    }
    Expr Pop() {
        if (m_stack.empty()) {
            Expr e = Atom("?");
            e.unknown = true;
            return e;
        }
        Expr e = std::move(m_stack.back());
        m_stack.pop_back();
        return e;
    }
    // Pops every value: the top first (the order of a call's arguments in the source).
    std::vector<Expr> PopAll() {
        std::vector<Expr> all(m_stack.rbegin(), m_stack.rend());
        m_stack.clear();
        return all;
    }

    // Writes the statements of values nothing read back, before the next statement.
    void FlushPending() {
        for (int32_t slot : m_withFallback) {
            const auto it = m_pending.find(slot);
            if (it == m_pending.end() || it->second.fallback.empty()) continue;
            AddFallback(it->second);
            m_pending.erase(it);
        }
        m_withFallback.clear();
    }
    // Keeps a value for reading back from a frame slot. An unread value the slot held
    // before is a statement first.
    void Keep(int32_t slot, Pending p) {
        const auto old = m_pending.find(slot);
        if (old != m_pending.end() && !old->second.fallback.empty()) AddFallback(old->second);
        if (!p.fallback.empty()) m_withFallback.push_back(slot);
        m_slotRoles.erase(slot);  // the value read back now is this one
        m_pending[slot] = std::move(p);
    }
    void AddFallback(const Pending& p) {
        Stmt s{Stmt::Kind::Text, p.fallback};
        if (!s.text.starts_with("' ") && HasUnknownMark(s.text)) s.text = "' " + s.text;
        s.discarded = p.discarded;
        if (!s.discarded.starts_with("' ") && HasUnknownMark(s.discarded)) s.discarded = "' " + s.discarded;
        Add(std::move(s));
    }
    void Add(Stmt s) {
        m_textSize += s.text.size();
        m_out.push_back(std::move(s));
    }
    void Statement(std::string text, bool unknown = false) {
        FlushPending();
        unknown = unknown || HasUnknownMark(text);
        Add({Stmt::Kind::Text, unknown ? "' " + text : std::move(text)});
    }
    void Comment(std::string text) { Add({Stmt::Kind::Text, std::move(text)}); }
    // Values left on the stack where a statement should have ended are kept as comments.
    void Spill() {
        for (const Expr& e : m_stack) Comment("' (value left on the stack) " + e.text);
        m_stack.clear();
    }

    static std::string ArgList(const std::vector<Expr>& args, size_t from = 0, size_t to = kNone) {
        to = std::min(to, args.size());
        while (to > from && args[to - 1].missing) --to;  // omitted trailing arguments
        std::string text;
        for (size_t i = from; i < to; ++i) {
            if (i > from) text += ", ";
            if (!args[i].missing) text += args[i].text;
        }
        return text;
    }
    static bool AnyUnknown(const std::vector<Expr>& args) {
        return std::any_of(args.begin(), args.end(), [](const Expr& e) { return e.unknown; });
    }
    static Expr CallExpr(std::string name, const std::vector<Expr>& args, size_t from, size_t to, VT type) {
        Expr e = Atom(name + "(" + ArgList(args, from, to) + ")", type);
        e.unknown = AnyUnknown(args);
        return e;
    }

    // A call whose deepest argument may be the reference its result is written through:
    // the result is kept for the code that reads the reference back, else the call stays a
    // statement with every argument.
    // property: a property's value, which a statement cannot discard.
    void CallWithResultRef(const std::string& name, std::vector<Expr> args, bool refIsLast, VT type,
                           ValueRole role = ValueRole::None, bool property = false) {
        const size_t refAt = refIsLast ? args.size() - 1 : 0;
        if (!args.empty() && args[refAt].isRef && args[refAt].frameRef <= 0) {
            const size_t from = refIsLast ? 0 : 1, to = refIsLast ? args.size() - 1 : args.size();
            Pending p;
            p.value = to > from ? CallExpr(name, args, from, to, type) : Atom(name, type);
            p.value.role = role;
            p.value.unknown = AnyUnknown(args);
            p.fallback = (p.value.unknown ? "' " : "") + args[refAt].text + " = " + p.value.text;
            if (!property) {
                const std::vector<Expr> rest(args.begin() + static_cast<std::ptrdiff_t>(from),
                                             args.begin() + static_cast<std::ptrdiff_t>(to));
                const std::string list = ArgList(rest);
                p.discarded = (p.value.unknown ? "' " : "") + (list.empty() ? name : name + " " + list);
            }
            Keep(args[refAt].frameRef, std::move(p));
            return;
        }
        const std::string list = ArgList(args);
        Statement(list.empty() ? name : name + " " + list, AnyUnknown(args));
    }

    void Unknown(const Ins& ins) {
        std::string comment, annotation;
        if (ins.d.row->HasTemplate())
            ExpandTemplate(m_program, Operands(ins), m_record, ins.d.row->description, comment, annotation, m_context);
        std::string text = "' " + std::string(ins.d.row->mnemonic);
        if (!comment.empty()) text += " " + comment;
        FlushPending();
        Spill();
        Comment(std::move(text));
    }

    // MsgBox's Buttons argument (at `at` of args) by its constants; 0, the default, omitted.
    static void NameMsgBoxStyle(const std::string& name, std::vector<Expr>& args, size_t at) {
        int64_t value = 0;
        if (name != "MsgBox" || at + 1 >= args.size() || !IntegerLiteral(args[at + 1], value) || value > UINT32_MAX)
            return;
        Expr& buttons = args[at + 1];
        if (value == 0) {
            buttons.missing = true;
            return;
        }
        const std::string text = MsgBoxStyleText(static_cast<uint32_t>(value));
        if (text.empty()) return;
        buttons.text = text;
        buttons.prec = text.find(" + ") == std::string::npos ? kPrecAtom : kPrecAdd;
    }
    // The optional last arguments the compiler passed with their default values (from `at`
    // of args, the function's own arguments), left out as the source leaves them.
    static void LeaveOutDefaults(const std::string& name, std::vector<Expr>& args, size_t at) {
        const OptionalArguments optional = OptionalArgumentsOf(name);
        if (optional.defaults.empty() || args.size() != at + optional.first + optional.defaults.size()) return;
        for (size_t i = optional.defaults.size(); i-- > 0;) {
            Expr& arg = args[at + optional.first + i];
            if (arg.unknown || arg.isRef || arg.text != optional.defaults[i]) return;
            arg.missing = true;
        }
    }
    // A number met with a value of a role (KeyCode, WindowState), by the constant the
    // sources write there; a comparison with the selector's copy is a Case label.
    static void NameByRole(const Expr& value, Expr& number, RoleUse use) {
        int64_t n = 0;
        if (value.role == ValueRole::None || !IntegerLiteral(number, n)) return;
        if (use == RoleUse::Compare && value.roleCopy) use = RoleUse::CaseLabel;
        const std::string_view name = RoleConstantName(value.role, use, n);
        if (name.empty()) return;
        number.text = name;
        number.prec = kPrecAtom;
    }
    // The arguments of a method or runtime function (from `at` of args) whose role names them.
    static void NameArguments(std::string_view className, std::string_view method, std::vector<Expr>& args,
                              size_t at) {
        for (size_t i = at; i < args.size(); ++i) {
            if (args[i].missing) continue;
            Expr parameter;
            parameter.role = ArgumentRole(className, method, i - at);
            NameByRole(parameter, args[i], RoleUse::Argument);
        }
    }
    // Input's file number (the second of its arguments, from `at` of args) after "#", as each
    // of the corpus's four Input calls writes it.
    static void MarkFileNumber(const std::string& name, std::vector<Expr>& args, size_t at) {
        if (name != "Input" || args.size() != at + 2 || args[at + 1].unknown) return;
        args[at + 1].text = "#" + args[at + 1].text;
    }
    static bool IntegerLiteral(const Expr& e, int64_t& value) {
        if (e.text.empty() || e.text.size() > 10 || e.isRef || e.unknown ||
            !std::all_of(e.text.begin(), e.text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        value = std::stoll(e.text);
        return true;
    }

    // The default member of a TextBox, ComboBox or Label, which sources mostly leave out
    // after the control's name (Text1 = "" rather than Text1.Text = ""): written so for a
    // control of the object.
    bool IsDefaultMemberOfControl(const std::string& object, const ReferenceDetail& d) const {
        static constexpr std::pair<std::string_view, std::string_view> kDefaults[] = {
            {"TextBox", "Text"}, {"ComboBox", "Text"}, {"Label", "Caption"}};
        if (d.kind != ReferenceDetail::Kind::Member ||
            std::find(std::begin(kDefaults), std::end(kDefaults), std::pair<std::string_view, std::string_view>(
                                                                      d.library, d.name)) == std::end(kDefaults))
            return false;
        const std::string base = object.substr(0, object.find('('));
        return base != "Me" && (m_object.controlNameSet.count(base) || IsOtherFormControl(base));
    }
    // Whether text names a control of another form after the form's name ("frmMain.txtLog").
    bool IsOtherFormControl(const std::string& text) const {
        const size_t dot = text.find('.');
        const DecompileObject::ProjectObject* form = dot == std::string::npos ? nullptr : FormInstance(text.substr(0, dot));
        return form && std::find(form->controlNames.begin() + 1, form->controlNames.end(), text.substr(dot + 1)) !=
                           form->controlNames.end();
    }

    // The kind of a procedure the code calls: the list's own were found before any was
    // decompiled, as their headers say.
    const ProcedureKind& CalleeKind(uint32_t descriptorVa) {
        return KindOf(m_program, m_object, kNoObject, descriptorVa, m_limits);
    }
    void NoteReturnStore(const Expr& value, ValueType type) {
        ++m_returnStores;
        m_returnTruth = m_returnTruth && (value.type == VT::Boolean || value.text == "0" || value.text == "-1");
        if (m_returnStoreType == VT::Unknown) m_returnStoreType = type;
    }
    static bool IsVariable(const Expr& e);
    VariableUses::Key KeyOf(const std::string& name) const;
    Expr StoredValue(const std::string& target, VT type, Expr value);
    void NoteOperands(const OpSemantics& sem, Expr& left, Expr& right);
    void NoteCondition(const Expr& condition);
    void NoteCounter(Expr variable) {
        variable.isRef = false;
        if (IsVariable(variable)) m_uses.asInteger.insert(KeyOf(variable.text));
    }
    void ResolveTruths();
    bool CloseWith(int32_t slot);
    bool CloseWithVariable(int32_t slot);
    void ForgetSetsInside(size_t start, size_t end);
    bool BlockIsClosed(size_t start, size_t end) const;
    // dateText receives an 8-byte constant's text as a date literal (Expr::dateText).
    std::string Literal(const Ins& ins, const OpSemantics& sem, bool& ok, std::string& dateText);
    void Execute(const Ins& ins, const OpSemantics& sem);
    void MemberCall(const Ins& ins);
    void ArrayElement(const Ins& ins, const OpSemantics& sem);
    // An element read from a Variant array is also left in the temporary at slot, which
    // the code may read back after dropping the stack's copy.
    void KeepElement(int32_t slot, const Expr& element) {
        Pending p;
        p.value = element;
        p.keep = true;
        Keep(slot, std::move(p));
    }
    // A String the code stores in a frame slot and moves out of it (FLdZeroAd, which empties
    // the slot) before any other statement is the compiler's temporary, never a variable of
    // the source, which keeps its value: the store's statement is taken back and its value
    // pushed (Clipboard.SetText Join(t, vbCrLf) in pc-simpleftp). True when it was.
    bool TakeBackTemporary(int32_t offset) {
        const bool taken = m_lastStringStore && m_lastStringStore->offset == offset &&
                           m_lastStringStore->count == m_out.size() && m_out.back().text == m_lastStringStore->text &&
                           m_pending.find(offset) == m_pending.end();
        if (!taken) return false;
        m_out.pop_back();
        for (auto& [slot, at] : m_withStart)  // objects kept after the store start one statement earlier
            if (at > m_out.size()) --at;
        Push(std::move(m_lastStringStore->value));
        m_lastStringStore.reset();
        return true;
    }
    bool LateName(const Ins& ins, size_t at, std::string& name) const;
    void LateMember(const Ins& ins, const OpSemantics& sem);
    void ControlArrayItem(const Ins& ins);
    void PrintStatement(const Ins& ins, const OpSemantics& sem);
    bool PoolEntry(uint16_t index, uint32_t& va) const;
    const DecompileObject::ProjectObject* InterfaceOwner(ByteSpan operands) const;
    const InterfaceMember* RuntimeMember(ByteSpan operands) const;
    const RuntimeObjectMember* RuntimeObject(ByteSpan operands) const;
    bool OtherFormControl(uint16_t methodOffset);
    std::string GlobalName(uint16_t index) const;
    const DecompileObject::ProjectObject* FormInstance(const std::string& text) const;
    const std::string* ComponentClassOf(const std::string& text) const;
    bool ComponentLateBound(const Ins& ins);
    void InterfaceCall(const Ins& ins, const std::string& member, const InterfaceMember& m);
    bool OwnCall(const Ins& ins, uint32_t descriptorVa);
    std::string NewClassName(uint16_t poolIndex) const;
    std::string ObjectText() const { return m_sr.empty() ? "?" : m_sr; }
    // The object a declared variable was set to by a statement of its own, while it holds it
    // (Err for `Set v = Err`, With Err's): its members are that object's. Empty otherwise.
    std::string SetObject(int32_t slot) {
        const auto set = m_setStatement.find(slot);
        if (set == m_setStatement.end() || set->second >= m_out.size()) return {};
        const std::string prefix = "Set " + FrameName(slot) + " = ";
        const std::string& text = m_out[set->second].text;
        return text.starts_with(prefix) ? text.substr(prefix.size()) : std::string();
    }
    // What the object register holds, for telling whose members it reaches.
    const std::string& SrObject() const { return m_srObject.empty() ? m_sr : m_srObject; }

    const CVBProgram& m_program;
    ByteSpan m_code;
    const DecompileObject& m_object;
    const DecompileLimits& m_limits;
    bool m_hasMe;
    std::vector<std::string> m_params;
    int32_t m_firstParam;
    ProcRecord m_record;
    ExpansionContext m_context;
    const DecompileObject::ProjectObject* m_self = nullptr;
    uint32_t m_moduleData = 0;

    std::vector<Expr> m_stack;
    std::map<int32_t, Pending> m_pending;
    std::map<int32_t, ValueRole> m_slotRoles;  // locals last given a value of a role
    // Slots of m_pending whose value is a statement if unread, in the order of the values.
    std::vector<int32_t> m_withFallback;
    std::string m_sr;           // the object register, as source text
    std::string m_srObject;     // the object a declared variable in it was set to (SetObject)
    bool m_srGlobal = false;    // it holds a global object
    std::vector<Stmt> m_out;
    // The last String stored to a local as a statement, which a move out of the same slot
    // right after it shows to be a temporary (TakeBackTemporary).
    struct StringStore {
        int32_t offset = 0;
        size_t count = 0;  // m_out's size once the statement was added
        std::string text;  // the statement
        Expr value;
    };
    std::optional<StringStore> m_lastStringStore;
    std::map<int32_t, VT> m_localTypes;
    std::map<int32_t, std::string> m_localClasses;
    std::map<int32_t, VT> m_arrayLocals;
    std::pair<std::string, VT> m_variantArray;  // the last array taken from a Variant, and its elements' type
    int32_t m_highestArg = 0;
    std::map<int32_t, size_t> m_withStart;  // slots of kept objects: the statement after their store
    std::set<int32_t> m_declaredObjects;
    bool m_hasLines = false;  // the code marks where each source line starts
    // Declared object variables set by a statement of their own: the index of that statement.
    std::map<int32_t, size_t> m_setStatement;
    size_t m_foldWork = kMaxFoldWork;
    size_t m_textSize = 0;  // of the statements so far
    int32_t m_returnSlot = 0;
    std::string m_returnName;
    size_t m_returnStores = 0;
    bool m_returnTruth = true;
    ValueType m_returnStoreType = ValueType::Unknown;
    VariableUses m_uses;
    // The literals -1 and 0 given to or compared with a 16-bit variable, written as markers
    // until the procedure's end tells whether the variable is a Boolean: the variable and
    // whether the literal is -1.
    std::vector<std::pair<std::string, bool>> m_truths;
};


// A local or module variable as the decompiler names it ("var_8C", "mvar_48",
// "gvar_0002.field_28"): not an argument, whose uses the caller's code holds.
bool Replay::IsVariable(const Expr& e) {
    static constexpr std::string_view kPrefixes[] = {"var_", "mvar_", "gvar_"};
    if (e.isRef || e.unknown) return false;
    std::string_view text = e.text;
    const auto prefix = std::find_if(std::begin(kPrefixes), std::end(kPrefixes),
                                     [&](std::string_view p) { return text.starts_with(p); });
    if (prefix == std::end(kPrefixes)) return false;
    text.remove_prefix(prefix->size());
    const auto hexRun = [&text] {
        size_t n = 0;
        while (n < text.size() && std::isxdigit(static_cast<unsigned char>(text[n]))) ++n;
        text.remove_prefix(n);
        return n > 0;
    };
    if (!hexRun()) return false;
    constexpr std::string_view kField = ".field_";
    if (text.starts_with(kField)) {
        text.remove_prefix(kField.size());
        if (!hexRun()) return false;
    }
    return text.empty();
}

// The literals a 16-bit variable is given or compared with: -1 and 0 are True and False
// when the variable proves Boolean. Both types store alike, and the corpus's sources give
// or compare a literal to Boolean variables 143 times and to Integers twice (-1), so the
// store alone does not tell: a variable is a Boolean where the code tests it as it is (If
// v Then, If Not v Then) or gives it a comparison, and no code counts with it, gives it
// another number or compares it with one. In the event procedures the corpus check
// matches, that writes 23 literals True or False, each as the sources do, and no Integer's;
// 11 the sources write True or False stay numbers (variables only other modules test, or
// that the code only compares with -1). A variable the code only ever gives -1 and 0 and
// compares with them, -1 among them, is a Boolean too: in the corpus's sources 121 16-bit
// variables are so used, 120 of them Booleans (the flag a form sets and a module compares
// with True).
constexpr char kTruthOpen = '\x01', kTruthClose = '\x02';

// The elements' type of an array by its Variant type (vbArray + the elements' VarType), or
// Unknown.
ValueType ArrayElementType(uint16_t varType) {
    constexpr uint16_t kArray = 0x2000;
    static constexpr std::pair<uint16_t, ValueType> kTypes[] = {
        {2, ValueType::Integer}, {3, ValueType::Long},    {4, ValueType::Single},   {5, ValueType::Double},
        {6, ValueType::Currency}, {7, ValueType::Date},   {8, ValueType::String},   {9, ValueType::Object},
        {11, ValueType::Boolean}, {12, ValueType::Variant}, {17, ValueType::Byte}};
    if ((varType & ~uint16_t{0x0FFF}) != kArray) return ValueType::Unknown;
    for (const auto& [code, type] : kTypes)
        if (code == (varType & 0x0FFF)) return type;
    return ValueType::Unknown;
}

bool IsTruthLiteral(const Expr& e) {
    return e.type == ValueType::Integer && !e.isRef && !e.unknown && (e.text == "-1" || e.text == "0");
}

// A number the code counts with: arithmetic, a negative literal, or a literal other than
// -1 and 0.
bool IsNumber(const Expr& e) {
    if (e.unknown || e.isRef || IsTruthLiteral(e)) return false;
    if (e.prec >= kPrecAdd && e.prec <= kPrecPower) return true;
    return !e.text.empty() && e.text.size() <= 10 &&
           std::all_of(e.text.begin(), e.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Expr Replay::StoredValue(const std::string& target, VT type, Expr value) {
    if (type != VT::Integer || !IsVariable(Atom(target))) return value;
    if (IsTruthLiteral(value)) {
        if (value.text == "-1") m_uses.withTrue.insert(KeyOf(target));
        m_truths.emplace_back(target, value.text == "-1");
        value.text = std::string(1, kTruthOpen) + std::to_string(m_truths.size() - 1) + kTruthClose;
        value.prec = kPrecAtom;
    } else if (value.type == VT::Boolean) {
        m_uses.asBoolean.insert(KeyOf(target));
    } else if (IsNumber(value)) {
        m_uses.asInteger.insert(KeyOf(target));
    } else {
        m_uses.givenOther.insert(KeyOf(target));
    }
    return value;
}

void Replay::NoteOperands(const OpSemantics& sem, Expr& left, Expr& right) {
    // A Boolean value (a Boolean property's, a comparison's) compared with -1 or 0: in the
    // event procedures the corpus check matches, the sources write each of the three True
    // or False.
    for (auto [value, other] : {std::pair{&left, &right}, std::pair{&right, &left}})
        if (sem.prec == kPrecCompare && value->type == VT::Boolean && IsTruthLiteral(*other)) {
            other->text = other->text == "-1" ? "True" : "False";
            other->prec = kPrecAtom;
            return;
        }
    const auto note = [&](const Expr& variable, Expr& other) {
        if (!IsVariable(variable) || variable.type != VT::Integer) return;
        if (sem.prec == kPrecCompare && IsTruthLiteral(other)) {
            m_uses.comparedWithTruth.insert(KeyOf(variable.text));
            if (other.text == "-1") m_uses.withTrue.insert(KeyOf(variable.text));
            m_truths.emplace_back(variable.text, other.text == "-1");
            other.text = std::string(1, kTruthOpen) + std::to_string(m_truths.size() - 1) + kTruthClose;
            other.prec = kPrecAtom;
        } else if (sem.prec >= kPrecAdd || (sem.prec == kPrecCompare && IsNumber(other))) {
            m_uses.asInteger.insert(KeyOf(variable.text));
        }
    };
    if (sem.prec != kPrecCompare && (sem.prec < kPrecAdd || sem.prec > kPrecPower)) return;
    note(left, right);
    note(right, left);
}

void Replay::NoteCondition(const Expr& condition) {
    if (IsVariable(condition) && condition.type == VT::Integer) {
        m_uses.asBoolean.insert(KeyOf(condition.text));
        return;
    }
    if (condition.prec == kPrecNot && condition.text.starts_with("Not ")) {
        Expr operand = condition;
        operand.text = condition.text.substr(4);
        if (IsVariable(operand)) m_uses.asBoolean.insert(KeyOf(operand.text));
    }
}

// A global by the address its pool entry holds (the same in every object's code, whose
// pools differ); anything else by this code's pool, which is its object's.
VariableUses::Key Replay::KeyOf(const std::string& name) const {
    constexpr std::string_view kGlobal = "gvar_";
    constexpr size_t kDigits = 4;
    uint16_t index = 0;
    uint32_t va = 0;
    if (name.starts_with(kGlobal) && name.size() >= kGlobal.size() + kDigits &&
        std::from_chars(name.data() + kGlobal.size(), name.data() + kGlobal.size() + kDigits, index, 16).ptr ==
            name.data() + kGlobal.size() + kDigits &&
        PoolEntry(index, va) && va != 0)
        return {va, name.substr(kGlobal.size() + kDigits)};
    // A module's own variable is a global all the same: other objects' pools point to it.
    constexpr std::string_view kModule = "mvar_";
    const char* end = name.data() + name.size();
    uint32_t offset = 0;
    const auto [past, error] = std::from_chars(name.data() + std::min(name.size(), kModule.size()), end, offset, 16);
    if (m_moduleData != 0 && name.starts_with(kModule) && error == std::errc() &&
        uint64_t{m_moduleData} + kModuleVariablesAt + offset <= UINT32_MAX)
        return {m_moduleData + kModuleVariablesAt + offset, std::string(past, end)};
    return {m_record.constantsVa, name};
}

// Writes the markers of the literals given to or compared with variables: True and False
// for a Boolean, the number otherwise. A local is judged by its procedure; a module or
// global variable by every procedure of the program when a first pass has looked at them.
void Replay::ResolveTruths() {
    if (m_object.uses)
        for (const auto& [set, into] :
             {std::pair{&m_uses.asBoolean, &m_object.uses->asBoolean}, std::pair{&m_uses.asInteger, &m_object.uses->asInteger},
              std::pair{&m_uses.comparedWithTruth, &m_object.uses->comparedWithTruth},
              std::pair{&m_uses.withTrue, &m_object.uses->withTrue},
              std::pair{&m_uses.givenOther, &m_object.uses->givenOther}})
            for (const VariableUses::Key& key : *set)
                if (!key.second.starts_with("var_")) into->insert(key);
    if (m_truths.empty()) return;
    std::vector<std::string> texts;
    texts.reserve(m_truths.size());
    for (const auto& [name, isTrue] : m_truths) {
        const VariableUses::Key key = KeyOf(name);
        // A module or global variable's other uses may be anywhere in the program.
        const bool boolean = name.starts_with("var_")
                                 ? m_uses.Boolean(key)
                                 : !m_uses.asInteger.count(key) &&
                                       (m_uses.asBoolean.count(key) || m_object.project->booleans.count(key));
        texts.emplace_back(boolean ? (isTrue ? "True" : "False") : (isTrue ? "-1" : "0"));
    }
    for (Stmt& st : m_out) {
        if (st.text.find(kTruthOpen) == std::string::npos) continue;
        std::string text;
        for (size_t i = 0; i < st.text.size(); ++i) {
            const size_t close = st.text[i] == kTruthOpen ? st.text.find(kTruthClose, i) : std::string::npos;
            size_t index = 0;
            if (close == std::string::npos ||
                std::from_chars(st.text.data() + i + 1, st.text.data() + close, index).ptr != st.text.data() + close ||
                index >= texts.size()) {
                text += st.text[i];
                continue;
            }
            text += texts[index];
            i = close;
        }
        st.text = std::move(text);
    }
}

// Writes `object.` as `.` outside string literals.
std::string WithoutObject(const std::string& text, const std::string& object) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') inString = !inString;
        const bool boundary =
            i == 0 || !(IsNameChar(text[i - 1]) || text[i - 1] == '.');
        if (!inString && boundary && text.compare(i, object.size() + 1, object + ".") == 0) {
            out += '.';
            i += object.size();
            continue;
        }
        out += text[i];
    }
    return out;
}

// A variable set inside a block just closed cannot open a block that ends after it: the two
// would cross.
void Replay::ForgetSetsInside(size_t start, size_t end) {
    std::erase_if(m_setStatement, [&](const auto& set) { return set.second > start && set.second < end; });
}

// Whether no jump enters or leaves the statements [start, end) (an Exit may leave).
bool Replay::BlockIsClosed(size_t start, size_t end) const {
    std::set<uint32_t> inside;
    for (size_t i = start; i < end; ++i)
        if (m_out[i].kind == Stmt::Kind::Label) inside.insert(m_out[i].offset);
    const auto jumps = [](const Stmt& st) {
        return st.kind != Stmt::Kind::Text && st.kind != Stmt::Kind::Label && st.kind != Stmt::Kind::Exit &&
               st.kind != Stmt::Kind::ToLabel;
    };
    for (size_t i = 0; i < end; ++i) {
        if (!jumps(m_out[i])) continue;
        if ((i >= start) != (inside.count(m_out[i].offset) != 0)) return false;
    }
    return true;
}

// The same block over a declared variable the code set by a statement of its own (`Set v = X`,
// which With compiles to as well): the statements between become a With block when they
// name the variable only before a member (`v.Text`), so that nothing but the object is lost.
bool Replay::CloseWithVariable(int32_t slot) {
    const auto set = m_setStatement.find(slot);
    if (set == m_setStatement.end()) return false;
    const size_t s = set->second, e = m_out.size();
    const std::string name = FrameName(slot);
    const std::string prefix = "Set " + name + " = ";
    // The checks below look through every statement so far, as CloseWith's do.
    if (s >= e || m_out[s].kind != Stmt::Kind::Text || !m_out[s].text.starts_with(prefix) || e > m_foldWork)
        return false;
    const std::string object = m_out[s].text.substr(prefix.size());
    if (object.empty() || object == "Me" || object.starts_with("New ")) return false;
    m_foldWork -= e;
    for (size_t i = s + 1; i < e; ++i) {
        const std::string& text = m_out[i].text;
        if (m_out[i].kind == Stmt::Kind::Label) continue;
        for (size_t at = FindWord(text, name); at != std::string::npos; at = FindWord(text, name, at + 1)) {
            const size_t end = at + name.size();
            if (end == text.size() || text[end] != '.') return false;
        }
    }
    if (!BlockIsClosed(s + 1, e)) return false;
    for (size_t i = s + 1; i < e; ++i)
        if (m_out[i].kind != Stmt::Kind::Label) m_out[i].text = WithoutObject(m_out[i].text, name);
    m_out[s].text = "With " + object;
    Add({Stmt::Kind::Text, "End With"});
    m_setStatement.erase(set);
    ForgetSetsInside(s, e);
    return true;
}

// The compiler keeps a With block's object in a temporary slot and ends the block by setting
// the slot to Nothing: the statements between become a With block, when no jump enters or
// leaves them (an Exit Sub may).
bool Replay::CloseWith(int32_t slot) {
    const auto start = m_withStart.find(slot);
    const auto kept = m_pending.find(slot);
    if (start == m_withStart.end() || kept == m_pending.end() || !kept->second.keep || kept->second.value.unknown)
        return false;
    const std::string object = kept->second.value.text;
    FlushPending();
    const size_t s = start->second, e = m_out.size();
    if (s >= e || object.empty() || object == "Me" || e > m_foldWork) return false;
    m_foldWork -= e;
    if (!BlockIsClosed(s, e)) return false;
    for (size_t i = s; i < e; ++i)
        if (m_out[i].kind != Stmt::Kind::Label) m_out[i].text = WithoutObject(m_out[i].text, object);
    m_out.insert(m_out.begin() + static_cast<std::ptrdiff_t>(s), Stmt{Stmt::Kind::Text, "With " + object});
    for (auto& [other, at] : m_withStart)  // objects kept inside the block start one statement later
        if (other != slot && at >= s) ++at;
    for (auto& [other, at] : m_setStatement)
        if (at >= s) ++at;
    Add({Stmt::Kind::Text, "End With"});
    m_pending.erase(kept);
    m_withStart.erase(start);
    ForgetSetsInside(s, e + 1);
    return true;
}

std::string DateText(double value) {
    // OLE dates count days from 30 December 1899.
    if (!std::isfinite(value) || std::fabs(value) > 3e6) return {};
    const double whole = std::floor(value);
    // Days since 1 March of year 0, from OLE day 25569 being 1 January 1970.
    const int64_t z = static_cast<int64_t>(whole) - 25569 + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    char buffer[128];
    const auto seconds = static_cast<int64_t>(std::llround((value - whole) * 86400.0));
    if (seconds == 0) {
        std::snprintf(buffer, sizeof buffer, "#%lld/%lld/%lld#", static_cast<long long>(m), static_cast<long long>(d),
                      static_cast<long long>(y));
    } else {
        std::snprintf(buffer, sizeof buffer, "#%lld/%lld/%lld %lld:%02lld:%02lld#", static_cast<long long>(m),
                      static_cast<long long>(d), static_cast<long long>(y), static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    }
    return buffer;
}

// A string constant whose characters hold a NUL (vbNullChar, "a" & vbNullChar): the pool
// points at a BSTR's characters, whose byte length precedes them, and the listing's text
// ends at the first NUL. Empty when the constant holds none or its length does not fit.
std::string TextWithNuls(const CVBProgram& program, uint32_t va) {
    const uint8_t* length = va >= 4 ? program.VaToImage(va - 4, 4) : nullptr;
    const uint32_t bytes = length ? LoadU32(length) : 0;
    if (bytes == 0 || bytes % 2 != 0 || bytes / 2 > kMaxStringRefChars) return {};
    const uint8_t* p = program.VaToImage(va, bytes);
    if (!p) return {};
    std::u16string units;
    for (uint32_t i = 0; i < bytes; i += 2) units.push_back(static_cast<char16_t>(LoadU16(p + i)));
    return units.find(u'\0') == std::u16string::npos ? std::string() : Utf16ToUtf8(units);
}

std::string Replay::Literal(const Ins& ins, const OpSemantics& sem, bool& ok, std::string& dateText) {
    const ByteSpan ops = Operands(ins);
    ok = true;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    auto read64 = [&](size_t at, uint64_t& v) {
        uint32_t lo = 0, hi = 0;
        if (!ops.ReadU32(at, lo) || !ops.ReadU32(at + 4, hi)) return false;
        v = (uint64_t{hi} << 32) | lo;
        return true;
    };
    switch (sem.op) {
    case Op::LitI4:
        ok = ops.ReadU32(0, u32);
        return std::to_string(static_cast<int32_t>(u32));
    case Op::LitI2: ok = ops.size >= 2; return std::to_string(S16(ops, 0));
    // The byte is signed: the compiler writes -1 (True) as FF.
    case Op::LitByte: ok = ops.ReadU8(0, u8); return std::to_string(static_cast<int8_t>(u8));
    case Op::LitVarI2: ok = ops.size >= 4; return std::to_string(S16(ops, 2));
    case Op::LitVarI4:
        ok = ops.ReadU32(2, u32);
        return std::to_string(static_cast<int32_t>(u32));
    case Op::LitI2FP: ok = ops.size >= 2; return std::to_string(S16(ops, 0));
    case Op::LitR4: {
        ok = ops.ReadU32(0, u32);
        float f = 0;
        std::memcpy(&f, &u32, sizeof f);
        return NumberText(f);
    }
    case Op::LitR8:
    case Op::LitDate: {
        uint64_t v = 0;
        ok = read64(0, v);
        double d = 0;
        std::memcpy(&d, &v, sizeof d);
        if (sem.op == Op::LitDate) dateText = DateText(d);
        ok = ok && std::isfinite(d);
        return NumberText(d);
    }
    case Op::LitCy: {
        uint64_t v = 0;
        ok = read64(0, v);
        return NumberText(static_cast<double>(static_cast<int64_t>(v)) / 10000.0);
    }
    case Op::LitCy4:
        ok = ops.ReadU32(0, u32);
        return NumberText(static_cast<double>(static_cast<int32_t>(u32)) / 10000.0);
    default: ok = false; return {};
    }
}

void Replay::MemberCall(const Ins& ins) {
    ReferenceDetail d = DescribeReference(m_program, Operands(ins), m_record, ins.d.resolvedIndex, m_context);
    // A member of the program's own objects: a public procedure, or a form's own member
    // (frmSearch.Show), which goes through another interface of the form, as Me's do.
    bool projectForm = false;
    if (d.kind == ReferenceDetail::Kind::None) {
        const uint16_t offset = U16(Operands(ins), 0);
        const DecompileObject::ProjectObject* o = InterfaceOwner(Operands(ins));
        if (const InterfaceMember* m = o ? nullptr : RuntimeMember(Operands(ins))) {
            InterfaceCall(ins, ObjectText() + "." + std::string(m->method.name), *m);
            return;
        }
        if (const RuntimeObjectMember* r = o ? nullptr : RuntimeObject(Operands(ins))) {
            const std::string name = r->isDefault ? std::string() : "." + std::string(r->member.method.name);
            InterfaceCall(ins, ObjectText() + name, r->member);
            return;
        }
        for (size_t k = 0; o && k < o->members.size(); ++k) {
            if (o->members[k].offset != offset) continue;
            InterfaceCall(ins, ObjectText() + "." + std::string(o->members[k].method.name), o->members[k]);
            return;
        }
        const DecompileObject::ProjectObject* form = o && o->hasOwnClass ? o : m_srGlobal ? FormInstance(m_sr) : nullptr;
        projectForm = form && form->hasOwnClass && DescribeMember(form->ownClass, offset, d);
    }
    // Me's members go through the object's own interface, whose identifier the catalog
    // does not hold: they are the members of the object's class.
    const bool ownMember = d.kind == ReferenceDetail::Kind::None && (SrObject() == "Me" || SrObject() == m_object.ownName) &&
                           m_object.hasOwnClass &&
                           DescribeMember(m_object.ownClass, U16(Operands(ins), 0), d);
    // The Err object's interface is the runtime's own, not a control class of the catalog.
    std::string_view errMember;
    if (d.kind == ReferenceDetail::Kind::None && SrObject() == kErrObject &&
        ErrObjectMember(U16(Operands(ins), 0), errMember, d.accessor)) {
        d.kind = ReferenceDetail::Kind::Member;
        d.name = errMember;
    }
    if (d.kind == ReferenceDetail::Kind::None && U16(Operands(ins), 0) == kControlArrayItem &&
        m_object.arrayNames.count(SrObject())) {
        ControlArrayItem(ins);
        return;
    }
    // An intrinsic class's member by the language's name; a slot no known member holds stays
    // the instruction.
    if (d.kind == ReferenceDetail::Kind::Member && !d.component && errMember.empty() &&
        !CodeMemberName(d.library, U16(Operands(ins), 0), d.name))
        d.kind = ReferenceDetail::Kind::None;
    if (d.kind != ReferenceDetail::Kind::Member && d.kind != ReferenceDetail::Kind::Event) {
        Unknown(ins);
        return;
    }
    // A global object's members: the Global class's stand alone (Forms, Unload), the
    // others under their class (App.Path, Screen.Width).
    std::string object = ObjectText();
    if (m_srGlobal && !projectForm) object = d.library == "Global" ? std::string() : d.library;
    // A form's own PopupMenu is written alone, as sources call it; its other members after Me.
    if (ownMember) object = d.name == "PopupMenu" && m_object.ownName == "Me" ? std::string() : m_object.ownName;
    std::string member = object.empty() ? d.name : object + "." + d.name;
    // Number is Err's default member, which sources read as Err alone (but as .Number in a
    // With Err block, whose object the register then reaches through a variable).
    if (IsDefaultMemberOfControl(object, d) ||
        (errMember == "Number" && d.accessor == kAccessorRead && m_srObject.empty()) ||
        (d.defaultMember && !object.empty()))
        member = object;
    std::vector<Expr> args = PopAll();
    const VT type = d.valueKind == vkBoolean ? VT::Boolean : VT::Variant;
    if (d.kind == ReferenceDetail::Kind::Member && d.accessor == kAccessorWrite) {
        if (args.empty()) {
            Unknown(ins);
            return;
        }
        // Index arguments first, the value last: the value was pushed first.
        Expr value = args.back();
        // A Boolean property takes its literal as the constant the source writes.
        if (d.valueKind == vkBoolean && (value.text == "0" || value.text == "-1"))
            value.text = value.text == "0" ? "False" : "True";
        Expr property;
        property.role = PropertyRole(d.library, d.name);
        NameByRole(property, value, RoleUse::Assign);
        const std::string list = ArgList(args, 0, args.size() - 1);
        const bool set = value.type == VT::Object;
        Statement(std::string(set ? "Set " : "") + member + (list.empty() ? "" : "(" + list + ")") + " = " +
                      value.text,
                  AnyUnknown(args));
        return;
    }
    if (d.kind == ReferenceDetail::Kind::Member && d.accessor == kAccessorRead) {
        // The reference the value is written through was pushed first: the values above it are
        // the property's indexes, those below it belong to the enclosing expression.
        size_t ref = 0;
        while (ref < args.size() && !args[ref].isRef) ++ref;
        // Arguments passed by reference come before it: the type library counts them.
        if (d.component) ref = d.paramCount < args.size() && args[d.paramCount].isRef ? d.paramCount : args.size();
        if (ref == args.size() && d.component) {
            // Its reference is not on the stack (an instruction before was not understood):
            // the values stay where they were, and the call stays visible.
            for (auto it = args.rbegin(); it != args.rend(); ++it) m_stack.push_back(*it);
            Unknown(ins);
            return;
        }
        if (ref == args.size()) {
            Expr e = args.empty() ? Atom(member, type) : CallExpr(member, args, 0, args.size(), type);
            e.role = PropertyRole(d.library, d.name);
            Push(std::move(e));
            return;
        }
        for (size_t k = args.size(); k-- > ref + 1;) m_stack.push_back(args[k]);
        args.resize(ref + 1);
        CallWithResultRef(member, std::move(args), true, type, PropertyRole(d.library, d.name), true);
        return;
    }
    NameArguments(d.library, d.name, args, 0);
    if (!args.empty() && args.front().isRef) {
        // A method whose last value pushed is a reference: a member read through it (App,
        // Forms); the values below belong to the enclosing expression.
        for (size_t k = args.size(); k-- > 1;) m_stack.push_back(args[k]);
        args.resize(1);
    }
    CallWithResultRef(member, std::move(args), true, type);
}

// A control array's element: its index above the reference the element is written
// through; the values below the reference belong to the enclosing expression.
void Replay::ControlArrayItem(const Ins& ins) {
    std::vector<Expr> args = PopAll();
    size_t ref = 0;
    while (ref < args.size() && !args[ref].isRef) ++ref;
    if (ref != 1) {  // not one index, then the reference: the call stays visible
        for (auto it = args.rbegin(); it != args.rend(); ++it) m_stack.push_back(*it);
        Unknown(ins);
        return;
    }
    for (size_t k = args.size(); k-- > ref + 1;) m_stack.push_back(args[k]);
    args.resize(ref + 1);
    CallWithResultRef(m_sr, std::move(args), true, VT::Object, ValueRole::None, true);
}

// Print #number, item and object.Print item, the one form the corpus's programs compile: one
// item and the line's end after it. The items' descriptor in the constant pool holds their
// count, then each one's type with bit 80 set (a String 88, a Variant 8C in each of its
// descriptors); the runtime call takes the descriptor, the number or object and the item.
// More items, or another bit, stay the instruction: how separators are written is not known.
void Replay::PrintStatement(const Ins& ins, const OpSemantics& sem) {
    constexpr uint16_t kItemEndsLine = 0x80;
    constexpr uint16_t kItemType = 0x7F;
    constexpr uint16_t kOneItemArgumentBytes = 12;
    const ByteSpan ops = Operands(ins);
    uint32_t va = 0;
    const uint8_t* descriptor = ops.size >= 4 && PoolEntry(U16(ops, 0), va) ? m_program.VaToImage(va, 4) : nullptr;
    if (!descriptor || LoadU16(descriptor) != 1 || (LoadU16(descriptor + 2) & ~kItemType) != kItemEndsLine ||
        U16(ops, 2) != kOneItemArgumentBytes || m_stack.size() < 2) {
        Unknown(ins);
        return;
    }
    const Expr target = Pop();
    const Expr item = Pop();
    Statement(sem.text.empty() ? target.text + ".Print " + item.text : "Print #" + target.text + ", " + item.text,
              target.unknown || item.unknown);
}

// Elements of Variant arrays (any number of indices, each pushed as a Variant), of arrays
// of records (the element in the object register, its fields as members) and of the array
// a ParamArray argument is built in.
void Replay::ArrayElement(const Ins& ins, const OpSemantics& sem) {
    const ByteSpan ops = Operands(ins);
    const auto element = [this](const Expr& array, uint16_t count) {
        std::vector<Expr> indices;
        for (uint16_t i = 0; i < count && !m_stack.empty(); ++i) indices.push_back(Pop());
        if (indices.size() < count) indices.push_back(Pop());  // "?": the stack holds fewer (a count is hostile)
        std::reverse(indices.begin(), indices.end());
        Expr e = CallExpr(array.text, indices, 0, indices.size(), VT::Variant);
        e.unknown = e.unknown || array.unknown;
        return e;
    };
    switch (sem.op) {
    case Op::VarIndexRef: {
        const Expr array = Pop();
        Expr e = element(array, LastU16(ops));
        e.elementRef = true;
        Push(std::move(e));
        return;
    }
    case Op::VarIndexStore: {
        const Expr array = Pop();
        const Expr value = Pop();
        const Expr target = element(array, U16(ops, 0));
        Statement(std::string(sem.text.empty() ? "" : "Set ") + target.text + " = " + value.text,
                  target.unknown || value.unknown);
        return;
    }
    case Op::SetSrElement: {
        const Expr array = Pop();
        const Expr index = Pop();
        m_sr = array.unknown || index.unknown ? std::string() : array.text + "(" + index.text + ")";
        m_srObject.clear();
        m_srGlobal = false;
        return;
    }
    case Op::ParamArrayStore: {
        const Expr value = Pop();
        Statement(FrameName(S16(ops, 0)) + "(" + std::to_string(U16(ops, 2)) + ") = " + value.text, value.unknown);
        return;
    }
    default: return;
    }
}

// The name of a member late-bound by name: the constant pool's entry at the operand `at`
// points at it, in UTF-16 and ended by a zero. Only a name the language allows is taken.
bool Replay::LateName(const Ins& ins, size_t at, std::string& name) const {
    constexpr size_t kMaxName = 255;  // the language's longest identifier
    uint32_t va = 0;
    if (Operands(ins).size < at + 2 || !PoolEntry(U16(Operands(ins), at), va)) return false;
    name.clear();
    for (uint32_t i = 0; i <= kMaxName; ++i) {
        const uint8_t* unit = m_program.VaToImage(va + 2 * i, 2);
        if (!unit) return false;
        const uint16_t c = static_cast<uint16_t>(unit[0] | unit[1] << 8);
        if (c == 0) break;
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && (i == 0 || !((c >= '0' && c <= '9') || c == '_'))) return false;
        name += static_cast<char>(c);
    }
    return !name.empty() && name.size() <= kMaxName;
}

// A member the code calls by its name (an Object variable's, a parameter's), written as
// the source names it. Only calls of no or one argument: the order in which the code pushes
// more is not known, and such calls stay the instruction.
void Replay::LateMember(const Ins& ins, const OpSemantics& sem) {
    const ByteSpan ops = Operands(ins);
    const bool withArguments = sem.op == Op::LateCall || (sem.op == Op::LateGet && sem.text == "call");
    const uint16_t count = withArguments ? LastU16(ops) : 0;
    std::string name;
    const size_t nameAt = sem.op == Op::LatePut || sem.op == Op::LateCall ? 0 : 2;
    if (!LateName(ins, nameAt, name) || count > 1 || m_stack.size() < count + (sem.op == Op::LatePut ? 1u : 0u) +
                                                                            (sem.op == Op::VarLateGet ? 1u : 0u)) {
        Unknown(ins);
        return;
    }
    if (sem.op == Op::VarLateGet) {
        const Expr object = Pop();
        Expr e = Atom(object.text + "." + name, VT::Variant);
        e.unknown = object.unknown;
        Push(std::move(e));
        return;
    }
    const std::string member = ObjectText() + "." + name;
    std::vector<Expr> args;
    for (uint16_t i = 0; i < count; ++i) args.push_back(Pop());
    const bool unknown = m_sr.empty() || AnyUnknown(args);
    switch (sem.op) {
    case Op::LateGet: {
        Expr e = args.empty() ? Atom(member, VT::Variant) : CallExpr(member, args, 0, 1, VT::Variant);
        e.unknown = unknown;
        Push(std::move(e));
        return;
    }
    case Op::LatePut: {
        const Expr value = Pop();
        Statement(member + " = " + value.text, unknown || value.unknown);
        return;
    }
    default: {
        const std::string list = ArgList(args);
        Statement(list.empty() ? member : member + " " + list, unknown);
        return;
    }
    }
}

// Entry index of the procedure's constant pool, read as the listing reads it.
bool Replay::PoolEntry(uint16_t index, uint32_t& va) const {
    return ReadPoolEntry(m_program, m_record.constantsVa, m_context.constantCount, index, va);
}

// The program's own object whose interface a VCallHresult goes through: the pool entry at
// +2 points to the interface's identifier.
const DecompileObject::ProjectObject* Replay::InterfaceOwner(ByteSpan operands) const {
    uint32_t va = 0;
    const uint8_t* id = PoolEntry(U16(operands, 2), va) ? m_program.VaToImage(va, kClassIdSize) : nullptr;
    if (!id) return nullptr;
    for (const DecompileObject::ProjectObject& o : m_object.project->objects)
        if (std::memcmp(o.interfaceId, id, kClassIdSize) == 0) return &o;
    return nullptr;
}

// A member of the runtime's Collection, whose interface the pool entry at +2 points to.
const InterfaceMember* Replay::RuntimeMember(ByteSpan operands) const {
    uint32_t va = 0;
    const uint8_t* id = PoolEntry(U16(operands, 2), va) ? m_program.VaToImage(va, kClassIdSize) : nullptr;
    return id && std::memcmp(id, kCollectionInterfaceId.data(), kClassIdSize) == 0 ? CollectionMember(U16(operands, 0))
                                                                                      : nullptr;
}

// A member of another of the runtime's own interfaces (a DataObject's), which the pool entry
// at +2 points to.
const RuntimeObjectMember* Replay::RuntimeObject(ByteSpan operands) const {
    uint32_t va = 0;
    const uint8_t* id = PoolEntry(U16(operands, 2), va) ? m_program.VaToImage(va, kClassIdSize) : nullptr;
    return id ? RuntimeObjectMemberOf(ReadClassId(id), U16(operands, 0)) : nullptr;
}

// A control of another form, reached through the form's own instance: pushed by its name
// after the form's.
bool Replay::OtherFormControl(uint16_t methodOffset) {
    const DecompileObject::ProjectObject* form = m_srGlobal ? FormInstance(m_sr) : nullptr;
    const int64_t index = (int64_t{methodOffset} - kControlIndexBase) / 4;
    // Index 0 is the form itself, which code reaches through its instance without this call.
    if (!form || index < 1 || static_cast<size_t>(index) >= form->controlNames.size() ||
        form->controlNames[static_cast<size_t>(index)].empty())
        return false;
    Push(Atom(m_sr + "." + form->controlNames[static_cast<size_t>(index)], VT::Object));
    return true;
}

// The form whose own instance a global's text names, or null.
// The class of a control of another component that text names: one of the object's own, or
// of another form after the form's name ("frmFTP.wsData"); null for none.
const std::string* Replay::ComponentClassOf(const std::string& text) const {
    if (const auto own = m_object.componentClasses.find(text); own != m_object.componentClasses.end())
        return &own->second;
    const size_t dot = text.find('.');
    const DecompileObject::ProjectObject* form = dot == std::string::npos ? nullptr : FormInstance(text.substr(0, dot));
    if (!form) return nullptr;
    const auto other = form->componentClasses.find(std::string_view(text).substr(dot + 1));
    return other == form->componentClasses.end() ? nullptr : &other->second;
}

// A method call (LateIdCall: dispatch id, argument count) or a property write (LateIdSt:
// dispatch id) of a control of another component, through IDispatch: named from the
// component's type library, the arguments the top of the stack, pushed in the source's order
// (pc-simpleftp's wsControl.GetData indata, vbString, bytesTotal). False, with nothing taken,
// where the library or the values do not say it.
bool Replay::ComponentLateBound(const Ins& ins) {
    const std::string_view mnemonic = ins.d.row->mnemonic;
    const bool call = mnemonic == "LateIdCall";
    if (!call && mnemonic != "LateIdSt") return false;
    const ByteSpan ops = Operands(ins);
    const std::string* cls = ComponentClassOf(SrObject());
    if (!cls || ops.size < (call ? 6u : 4u)) return false;
    const auto id = static_cast<int32_t>(LoadU32(ops.data));
    const size_t count = call ? U16(ops, 4) : 1;
    bool byReference = false;
    const ComponentMember* member =
        FindComponentMemberById(m_program.m_componentInterfaces, *cls, id, call ? InvokeKind::Func : InvokeKind::PropertyPut);
    if (!member && !call) {
        member = FindComponentMemberById(m_program.m_componentInterfaces, *cls, id, InvokeKind::PropertyPutRef);
        byReference = member != nullptr;
    }
    if (!member || m_stack.size() < count || (call && count > member->paramCount)) return false;
    std::vector<Expr> args;
    for (size_t i = 0; i < count; ++i) args.push_back(Pop());
    std::reverse(args.begin(), args.end());
    const std::string name = m_sr + "." + member->name;
    if (call) {
        const std::string list = ArgList(args);
        Statement(list.empty() ? name : name + " " + list, AnyUnknown(args));
    } else {
        Statement((byReference ? "Set " : "") + name + " = " + args[0].text, args[0].unknown);
    }
    return true;
}

const DecompileObject::ProjectObject* Replay::FormInstance(const std::string& text) const {
    for (const DecompileObject::ProjectObject& o : m_object.project->objects)
        if (o.instanceVa != 0 && o.name == text) return &o;
    return nullptr;
}

// A global the pool entry at index points to: a form's own instance by the form's name.
std::string Replay::GlobalName(uint16_t index) const {
    uint32_t va = 0;
    if (PoolEntry(index, va) && va != 0)
        for (const DecompileObject::ProjectObject& o : m_object.project->objects)
            if (o.instanceVa == va) return o.name;
    return "gvar_" + Hex(index, 4);
}

// A call of a member of the program's own objects: its record tells how many values it
// takes (the deepest is a result's reference or a property's new value) and whether it
// reads, writes or runs. member is its text ("x.Data").
void Replay::InterfaceCall(const Ins& ins, const std::string& member, const InterfaceMember& m) {
    std::vector<Expr> args;
    for (size_t i = 0; i < m.params && !m_stack.empty(); ++i) args.push_back(Pop());  // the first parameter first
    const bool result = m.access == MemberAccess::Get || m.returnsValue;
    const bool write = m.access == MemberAccess::Let || m.access == MemberAccess::Set;
    const bool shaped = args.size() == m.params && (!write || !args.empty()) &&
                        (!result || (!args.empty() && args.back().isRef));
    if (!shaped) {
        for (auto it = args.rbegin(); it != args.rend(); ++it) m_stack.push_back(*it);
        Unknown(ins);
        return;
    }
    if (write) {
        const std::string list = ArgList(args, 0, args.size() - 1);
        Statement(std::string(m.access == MemberAccess::Set ? "Set " : "") + member +
                      (list.empty() ? "" : "(" + list + ")") + " = " + args.back().text,
                  AnyUnknown(args));
    } else if (result) {
        CallWithResultRef(member, std::move(args), true, VT::Variant, ValueRole::None, m.access == MemberAccess::Get);
    } else {
        const std::string list = ArgList(args);
        Statement(list.empty() ? member : member + " " + list, AnyUnknown(args));
    }
}

// A call through Me of one of the object's own procedures: a public one by its kept name,
// an event handler by its name (sources call handlers as procedures too).
bool Replay::OwnCall(const Ins& ins, uint32_t descriptorVa) {
    if (m_self) {
        for (const InterfaceMember& m : m_self->members) {
            if (m.method.descriptorVa != descriptorVa) continue;
            InterfaceCall(ins, std::string(m.method.name), m);
            return true;
        }
    }
    const auto handler = m_object.handlers.find(descriptorVa);
    if (handler == m_object.handlers.end() || m_stack.size() < handler->second.params) return false;
    std::vector<Expr> args;
    for (size_t i = 0; i < handler->second.params; ++i) args.push_back(Pop());  // the first parameter first
    const std::string list = ArgList(args);
    const std::string& name = handler->second.name;
    Statement(list.empty() ? name : name + " " + list, AnyUnknown(args));
    return true;
}

// The class New makes: the pool entry is one of the program's own objects' ObjectInfo, or
// a runtime class's record (0, then its class identifier's VA). Empty when neither is known.
std::string Replay::NewClassName(uint16_t poolIndex) const {
    uint32_t va = 0;
    if (!PoolEntry(poolIndex, va)) return {};
    for (const DecompileObject::ProjectObject& o : m_object.project->objects)
        if (o.infoVa == va) return o.name;
    const uint8_t* record = m_program.VaToImage(va, 8);
    const uint8_t* id = record ? m_program.VaToImage(LoadU32(record + 4), kClassIdSize) : nullptr;
    if (id && std::memcmp(id, kCollectionClassId.data(), kClassIdSize) == 0) return "Collection";
    return {};
}

void Replay::Execute(const Ins& ins, const OpSemantics& sem) {
    const ByteSpan ops = Operands(ins);
    switch (sem.op) {
    case Op::Nop: return;
    case Op::LineStart: m_hasLines = true; return;
    case Op::Free: {
        // The freed slots' temporaries end here: a value nobody read is a statement.
        std::vector<int32_t> slots;
        if (sem.text == "list") {
            const uint16_t bytes = U16(ops, 0);
            for (size_t at = 2; at + 2 <= ops.size && at < size_t{bytes} + 2; at += 2) slots.push_back(S16(ops, at));
        } else {
            slots.push_back(S16(ops, 0));
        }
        for (int32_t slot : slots) {
            const auto it = m_pending.find(slot);
            if (it == m_pending.end()) continue;
            // Taken out first: the statement writes the other unread values, not this one again.
            const Pending unread = std::move(it->second);
            m_pending.erase(it);
            if (unread.fallback.empty()) continue;
            FlushPending();
            AddFallback(unread);
        }
        return;
    }
    case Op::Transparent: {
        Expr e = Pop();
        if (sem.type != VT::Unknown) {
            e.type = sem.type;
            e.bytes = ByteSize(sem.type);
        }
        // A Variant passed by value takes its 16 bytes; a Double its 8.
        if (ins.d.row->mnemonic == "PopAdLdVar") e.bytes = kVariantBytes;
        if (ins.d.row->mnemonic == "PopFPR8") e.bytes = 8;
        if (ins.d.row->mnemonic == "StAryVar") m_variantArray = {e.text, ArrayElementType(U16(ops, 0))};
        e.isRef = false;
        Push(std::move(e));
        return;
    }
    case Op::LitStr:
    case Op::LitVarStr: {
        const ReferenceDetail d = DescribeReference(m_program, ops, m_record, ins.d.resolvedIndex, m_context);
        if (d.kind != ReferenceDetail::Kind::String) {
            Unknown(ins);
            return;
        }
        const std::string withNuls = d.cut ? std::string() : TextWithNuls(m_program, d.va);
        Expr e = StringLiteral(withNuls.empty() ? d.text : withNuls);
        e.type = sem.type;
        e.unknown = d.cut;  // a constant longer than the reader shows is not written as if whole
        Push(std::move(e));
        return;
    }
    case Op::LitI4:
    case Op::LitI2:
    case Op::LitByte:
    case Op::LitVarI2:
    case Op::LitVarI4:
    case Op::LitR4:
    case Op::LitR8:
    case Op::LitI2FP:
    case Op::LitCy:
    case Op::LitCy4:
    case Op::LitDate: {
        bool ok = false;
        std::string dateText;
        std::string text = Literal(ins, sem, ok, dateText);
        if (!ok) {
            Unknown(ins);
            return;
        }
        Expr e = Atom(text, sem.type, ByteSize(sem.type));
        e.dateText = std::move(dateText);
        if (!text.empty() && text[0] == '-') e.prec = kPrecNegate;
        Push(std::move(e));
        return;
    }
    case Op::LitConst: Push(Atom(std::string(sem.text), sem.type)); return;
    case Op::LitMissing: {
        Expr e = Atom("", VT::Variant);
        e.missing = true;
        Push(std::move(e));
        return;
    }
    case Op::LdRf: {
        const int32_t offset = S16(ops, 0);
        if (m_pending.count(offset)) {
            Push(ReadFrame(offset, VT::Unknown));
            return;
        }
        Expr e = Atom(FrameName(offset));
        e.isRef = true;
        e.frameRef = offset;
        RoleOfSlot(offset, e);
        Push(std::move(e));
        return;
    }
    case Op::LdFrame:
        if (ins.d.row->mnemonic == kMoveOut && TakeBackTemporary(S16(ops, 0))) return;
        Push(ReadFrame(S16(ops, 0), sem.type));
        return;
    case Op::StFrame: {
        const int32_t offset = S16(ops, 0);
        Expr value = StoredValue(FrameName(offset), sem.type, Pop());
        // A 0 stored as a String unconverted is a null string pointer: vbNullString (the
        // value of an omitted Optional String), which a "" constant is not.
        if (sem.type == VT::String && value.text == "0" && !value.isRef && !value.unknown &&
            (value.type == VT::Long || value.type == VT::Integer))
            value = Atom("vbNullString", VT::String);
        const bool set = !sem.text.empty();
        if (value.elementRef && !set) {
            // An element's reference the code reads back from the slot (passes ByRef).
            Pending p;
            p.value = value;
            p.keep = true;
            Keep(offset, std::move(p));
            return;
        }
        if (set && value.text == "Nothing" && (CloseWith(offset) || CloseWithVariable(offset))) return;
        m_withStart.erase(offset);
        m_setStatement.erase(offset);
        m_pending.erase(offset);
        if (value.role != ValueRole::None)
            m_slotRoles[offset] = value.role;
        else
            m_slotRoles.erase(offset);
        if (m_returnSlot != 0 && offset == m_returnSlot) NoteReturnStore(value, sem.type);
        NoteType(offset, sem.type);
        if (set) NoteClass(offset, value);
        Statement(std::string(set ? "Set " : "") + FrameName(offset) + " = " + value.text, value.unknown);
        if (set && !value.unknown && m_declaredObjects.count(offset)) m_setStatement[offset] = m_out.size() - 1;
        if (!set && sem.type == VT::String && !value.unknown && offset < 0 && offset != m_returnSlot)
            m_lastStringStore = StringStore{offset, m_out.size(), m_out.back().text, value};
        return;
    }
    case Op::StTemp: {
        const int32_t offset = S16(ops, 0);
        // An object Function sets its value as it sets a temporary: it is the result.
        if (m_returnSlot != 0 && offset == m_returnSlot) {
            const Expr value = Pop();
            NoteReturnStore(value, VT::Object);
            Statement("Set " + m_returnName + " = " + value.text, value.unknown);
            return;
        }
        Pending p;
        p.value = Pop();
        // A new object goes to its variable, which the code reads afterwards (Set x = New C);
        // so does any object set into a declared variable.
        const bool declared = m_declaredObjects.count(offset) != 0;
        if (declared || (p.value.type == VT::Object && p.value.text.starts_with(kNewPrefix))) {
            m_pending.erase(offset);
            m_withStart.erase(offset);
            NoteType(offset, VT::Object);
            NoteClass(offset, p.value);
            Statement("Set " + FrameName(offset) + " = " + p.value.text, p.value.unknown);
            if (declared && !p.value.unknown) m_setStatement[offset] = m_out.size() - 1;
            return;
        }
        p.keep = true;
        Keep(offset, std::move(p));
        m_withStart[offset] = m_out.size();
        return;
    }
    case Op::StArgument: {
        const int32_t offset = S16(ops, 0);
        Pending p;
        p.value = Pop();
        p.fallback = (p.value.unknown ? "' " : "") + FrameName(offset) + " = " + p.value.text;
        NoteType(offset, sem.type);
        Keep(offset, std::move(p));
        return;
    }
    case Op::StrToAnsi: {
        const Expr target = Pop();
        Pending p;
        p.value = Pop();
        p.keep = true;
        if (!target.isRef) {
            Unknown(ins);
            return;
        }
        Keep(target.frameRef, std::move(p));
        return;
    }
    case Op::StrToUni:
        Pop();
        Pop();
        return;
    case Op::StNoPop: {
        if (m_stack.empty()) {
            Unknown(ins);
            return;
        }
        Pending p;
        p.value = m_stack.back();
        p.keep = true;
        Keep(S16(ops, 0), std::move(p));
        return;
    }
    case Op::SetSrFrame: {
        const int32_t offset = S16(ops, 0);
        m_sr = ReadFrame(offset, VT::Object).text;
        m_srObject = SetObject(offset);
        m_srGlobal = false;
        return;
    }
    case Op::SetSrThis:
        m_sr = "Me";
        m_srObject.clear();
        m_srGlobal = false;
        return;
    case Op::SetSrMember:
        // A UserControl reaches its own object's members through the member Me holds there.
        if (m_sr == "Me" && m_object.ownName == kUserControl && U16(ops, 0) == kUserControlMember)
            m_sr = kUserControl;
        else  // Me's members are the object's own variables, as LdMember names them
            m_sr = (m_sr == "Me" ? "mvar_" : ObjectText() + ".field_") + Hex(U16(ops, 0));
        m_srObject.clear();
        return;
    case Op::SetSrFrameMember: {
        const std::string frame = ReadFrame(S16(ops, 0), VT::Object).text;
        m_sr = (frame == "Me" ? "mvar_" : frame + ".field_") + Hex(U16(ops, 2));
        m_srObject.clear();
        m_srGlobal = false;
        return;
    }
    case Op::PopSr: {
        const Expr e = Pop();
        m_sr = e.text;
        m_srObject.clear();
        m_srGlobal = e.frameRef == INT32_MIN;
        return;
    }
    case Op::SetSrGlobal:
        m_sr = GlobalName(U16(ops, 0));
        m_srObject.clear();
        m_srGlobal = true;
        return;
    case Op::LdMember:
    case Op::LdMemberRf: {
        const std::string member = (m_sr == "Me" ? "mvar_" : ObjectText() + ".field_") + Hex(U16(ops, 0));
        Push(Atom(member, sem.type, ByteSize(sem.type)));
        return;
    }
    case Op::LdFrameMember: {
        const std::string frame = ReadFrame(S16(ops, 0), VT::Object).text;
        Push(Atom((frame == "Me" ? "mvar_" : frame + ".field_") + Hex(U16(ops, 2)), sem.type, ByteSize(sem.type)));
        return;
    }
    case Op::StMember:
    case Op::StFrameMember: {
        Expr value = Pop();
        std::string target;
        if (sem.op == Op::StMember) {
            target = (m_sr == "Me" ? "mvar_" : ObjectText() + ".field_") + Hex(U16(ops, 0));
        } else {
            const std::string frame = ReadFrame(S16(ops, 0), VT::Object).text;
            target = (frame == "Me" ? "mvar_" : frame + ".field_") + Hex(U16(ops, 2));
        }
        value = StoredValue(target, sem.type, std::move(value));
        Statement(std::string(sem.text.empty() ? "" : "Set ") + target + " = " + value.text, value.unknown);
        return;
    }
    case Op::LdGlobal: Push(Atom("gvar_" + Hex(U16(ops, 0), 4), sem.type, ByteSize(sem.type))); return;
    case Op::LdGlobalRf: {
        Expr e = Atom(GlobalName(U16(ops, 0)));
        e.frameRef = INT32_MIN;  // marks a global for the object register
        Push(std::move(e));
        return;
    }
    case Op::StGlobal: {
        const Expr value = StoredValue("gvar_" + Hex(U16(ops, 0), 4), sem.type, Pop());
        Statement(std::string(sem.text.empty() ? "" : "Set ") + "gvar_" + Hex(U16(ops, 0), 4) + " = " + value.text,
                  value.unknown);
        return;
    }
    case Op::Binary: {
        Expr right = Pop();
        Expr left = Pop();
        if (sem.prec == kPrecCompare || sem.text == "And") {
            const RoleUse use = sem.prec == kPrecCompare ? RoleUse::Compare : RoleUse::Mask;
            NameByRole(left, right, use);
            NameByRole(right, left, use);
        }
        NoteOperands(sem, left, right);
        for (auto [value, other] : {std::pair{&left, &right}, std::pair{&right, &left}})
            if (!value->dateText.empty() && other->type == VT::Date) {
                value->text = value->dateText;
                value->prec = kPrecAtom;
            }
        Push(qm::Binary(left, sem.text, sem.prec, right, sem.type));
        return;
    }
    case Op::Unary: Push(qm::Unary(sem.text, sem.prec, Pop(), sem.type)); return;
    case Op::Function1: {
        const Expr arg = Pop();
        Expr e = Atom(std::string(sem.text) + "(" + arg.text + ")", sem.type, ByteSize(sem.type));
        e.unknown = arg.unknown;
        Push(std::move(e));
        return;
    }
    case Op::Bound: {
        const Expr dimension = Pop();
        const Expr array = Pop();
        Expr e = Atom(std::string(sem.text) + "(" + array.text + (dimension.text == "1" ? "" : ", " + dimension.text) +
                          ")",
                      sem.type);
        e.unknown = array.unknown || dimension.unknown;
        Push(std::move(e));
        return;
    }
    case Op::InStr:
    case Op::StrComp: {
        const Expr compare = Pop();
        const Expr s2 = Pop();
        const Expr s1 = Pop();
        Expr compareMethod;
        compareMethod.role = ArgumentRole({}, sem.text, sem.op == Op::InStr ? 3 : 2);
        Expr named = compare;
        NameByRole(compareMethod, named, RoleUse::Argument);
        std::string text = std::string(sem.text) + "(";
        bool unknown = compare.unknown || s1.unknown || s2.unknown;
        if (sem.op == Op::InStr) {
            const Expr start = Pop();
            unknown = unknown || start.unknown;
            // Start may be left out only without Compare: InStr(s, t, 1) would take s for Start.
            if (start.text != "1" || compare.text != "0") text += start.text + ", ";
        }
        text += s1.text + ", " + s2.text;
        if (compare.text != "0") text += ", " + named.text;
        Expr e = Atom(text + ")", sem.type);
        e.unknown = unknown;
        Push(std::move(e));
        return;
    }
    case Op::BranchF:
    case Op::BranchT: {
        const Expr cond = Pop();
        NoteCondition(cond);
        FlushPending();
        Spill();
        Stmt s{Stmt::Kind::CondJump, cond.unknown ? "?" : cond.text, cond.prec};
        s.unknown = cond.unknown;
        s.offset = U16(ops, 0);
        s.whenTrue = sem.op == Op::BranchT;
        Add(std::move(s));
        return;
    }
    case Op::Branch: {
        FlushPending();
        Spill();
        Stmt s{Stmt::Kind::Jump};
        s.offset = U16(ops, 0);
        Add(std::move(s));
        return;
    }
    case Op::For:
    case Op::ForStep: {
        const Expr step = sem.op == Op::ForStep ? Pop() : Expr{};
        const Expr end = Pop();
        const Expr variable = Pop();
        const Expr start = Pop();
        NoteCounter(variable);
        FlushPending();
        Spill();
        Stmt s{Stmt::Kind::ForHead, variable.text + " = " + start.text + " To " + end.text +
                                        (sem.op == Op::ForStep ? " Step " + step.text : "")};
        s.unknown = variable.unknown || start.unknown || end.unknown || step.unknown;
        s.offset = LastU16(ops);
        Add(std::move(s));
        return;
    }
    case Op::ForEach: {
        const Expr variable = Pop();
        const Expr collection = Pop();
        FlushPending();
        Spill();
        Stmt s{Stmt::Kind::EachHead, variable.text + " In " + collection.text};
        s.unknown = variable.unknown || collection.unknown;
        s.offset = LastU16(ops);
        Add(std::move(s));
        return;
    }
    case Op::Next:
    case Op::NextEach: {
        Pop();
        FlushPending();
        Spill();
        Stmt s{sem.op == Op::Next ? Stmt::Kind::ForNext : Stmt::Kind::EachNext};
        s.offset = LastU16(ops);
        Add(std::move(s));
        return;
    }
    case Op::ExitProc:
        FlushPending();
        Spill();
        Add({Stmt::Kind::Exit});
        return;
    case Op::End: Statement("End"); return;
    case Op::Stop: Statement("Stop"); return;
    case Op::CloseFile: {
        const Expr number = Pop();
        Statement("Close #" + number.text, number.unknown);
        return;
    }
    case Op::CloseAll: Statement("Close"); return;
    case Op::OnError: {
        const uint16_t target = U16(ops, 0);
        if (target == kResumeNext) {
            Statement("On Error Resume Next");
        } else if (target == kNoHandler) {
            Statement("On Error GoTo 0");
        } else {
            FlushPending();
            Stmt s{Stmt::Kind::ToLabel, "On Error GoTo"};
            s.offset = target;
            Add(std::move(s));
        }
        return;
    }
    case Op::Resume: {
        // Its operand is the code offset of the statement it resumes at. The corpus holds no
        // plain Resume nor Resume Next, whose operands are not known: FFFF and FFFE stay
        // the instruction.
        const uint16_t target = U16(ops, 0);
        if (!NamesCodeOffset(target)) {
            Unknown(ins);
            return;
        }
        FlushPending();
        Spill();
        Stmt s{Stmt::Kind::ToLabel, "Resume"};
        s.offset = target;
        Add(std::move(s));
        return;
    }
    case Op::ImpCall: {
        const ReferenceDetail d = DescribeReference(m_program, ops, m_record, ins.d.resolvedIndex, m_context);
        std::string name;
        bool resultThroughFirst = false;
        VT type = VT::Long;
        switch (d.kind) {
        case ReferenceDetail::Kind::Import: {
            const RuntimeFunction f = RuntimeFunctionOf(d.name);
            name = f.name;
            resultThroughFirst = f.resultThroughFirst;
            if (resultThroughFirst) type = VT::Variant;
            break;
        }
        case ReferenceDetail::Kind::Declare: name = d.name; break;
        case ReferenceDetail::Kind::Procedure:
            name = DecompiledProcName(d.va);
            // A module's Variant Function writes its value through the buffer passed first.
            if (CalleeKind(d.va).resultFirst) {
                resultThroughFirst = true;
                type = VT::Variant;
            }
            break;
        default: Unknown(ins); return;
        }
        // The bytes the call takes from the stack tell how many values are its arguments.
        const uint16_t argBytes = U16(ops, 2);
        std::vector<Expr> args;
        for (size_t taken = 0; taken < argBytes && !m_stack.empty();) {
            taken += m_stack.back().bytes;
            args.push_back(Pop());
        }
        NameMsgBoxStyle(name, args, resultThroughFirst ? 1 : 0);
        LeaveOutDefaults(name, args, resultThroughFirst ? 1 : 0);
        if (d.kind == ReferenceDetail::Kind::Import) NameArguments({}, name, args, resultThroughFirst ? 1 : 0);
        MarkFileNumber(name, args, resultThroughFirst ? 1 : 0);
        if (resultThroughFirst) {
            CallWithResultRef(name, std::move(args), false, type);
        } else if (sem.text == "push") {
            // A function without arguments is written as its name (Err, Now, Timer).
            const bool errObject = d.kind == ReferenceDetail::Kind::Import && name == kErrObject;
            Expr e = args.empty() ? Atom(name, errObject ? VT::Object : type) : CallExpr(name, args, 0, args.size(), type);
            if (d.kind == ReferenceDetail::Kind::Import) e.role = ResultRole(name);
            Push(std::move(e));
        } else if (d.kind == ReferenceDetail::Kind::Import && ReturnsOnFpu(d.name)) {
            // The result is on the FPU, where the next instruction reads it (CI4R8, FStFPR8):
            // a value of an expression (a function's result cannot be a statement's).
            Expr e = args.empty() ? Atom(name, VT::Double, 8) : CallExpr(name, args, 0, args.size(), VT::Double);
            e.bytes = 8;
            Push(std::move(e));
        } else {
            const std::string list = ArgList(args);
            Statement(list.empty() ? name : name + " " + list, AnyUnknown(args));
        }
        return;
    }
    case Op::VCallAd: {
        const int64_t base = m_object.ownName == kUserControl ? kUserControlIndexBase : kControlIndexBase;
        const int64_t index = (int64_t{U16(ops, 0)} - base) / 4;
        // The index counts the controls of the object in the register: Me's, or another
        // form's through its own instance.
        if (m_sr != "Me" && OtherFormControl(U16(ops, 0))) return;
        if (index < 0 || static_cast<size_t>(index) >= m_object.controlNames.size() || m_sr != "Me" ||
            m_object.controlNames[static_cast<size_t>(index)].empty()) {
            Unknown(ins);
            return;
        }
        Push(Atom(m_object.controlNames[static_cast<size_t>(index)], VT::Object));
        return;
    }
    case Op::VCall: MemberCall(ins); return;
    case Op::LateIdLoad: {
        // A control of another component reads its own properties through IDispatch.
        const std::string* cls = ComponentClassOf(SrObject());
        const ComponentMember* member =
            !cls || ops.size < 6 ? nullptr
                                 : FindComponentMemberById(m_program.m_componentInterfaces, *cls,
                                                           static_cast<int32_t>(LoadU32(ops.data + 2)),
                                                           InvokeKind::PropertyGet);
        if (!member) {
            Unknown(ins);
            return;
        }
        Push(Atom(m_sr + "." + member->name, VT::Variant));
        return;
    }
    case Op::ThisVCall: {
        const ReferenceDetail d = DescribeReference(m_program, ops, m_record, ins.d.resolvedIndex, m_context);
        if (d.kind != ReferenceDetail::Kind::Procedure) {
            Unknown(ins);
            return;
        }
        if (OwnCall(ins, d.va)) return;
        // A Sub's last parameter passed by reference is no buffer for a result.
        std::vector<Expr> args = PopAll();
        if (!CalleeKind(d.va).ReturnsValue()) {
            const std::string list = ArgList(args);
            Statement(DecompiledProcName(d.va) + (list.empty() ? "" : " " + list), AnyUnknown(args));
            return;
        }
        CallWithResultRef(DecompiledProcName(d.va), std::move(args), true, VT::Variant);
        return;
    }
    case Op::NewObject: {
        const std::string name = NewClassName(U16(ops, 0));
        if (name.empty()) {
            Unknown(ins);
            return;
        }
        Push(Atom(std::string(kNewPrefix) + name, VT::Object));
        return;
    }
    case Op::AryLoad: {
        const Expr array = Pop();
        const Expr index = Pop();
        Expr e = Atom(array.text + "(" + index.text + ")", sem.type, ByteSize(sem.type));
        e.unknown = array.unknown || index.unknown;
        Push(std::move(e));
        return;
    }
    case Op::AryStore: {
        const Expr array = Pop();
        const Expr index = Pop();
        const Expr value = Pop();
        Statement(std::string(sem.text.empty() ? "" : "Set ") + array.text + "(" + index.text + ") = " + value.text,
                  array.unknown || index.unknown || value.unknown);
        return;
    }
    case Op::VarIndexRef:
    case Op::VarIndexStore:
    case Op::SetSrElement:
    case Op::ParamArrayStore: ArrayElement(ins, sem); return;
    case Op::Discard: {
        // The stack's copy goes; the code reads the value from the slot.
        const Expr e = Pop();
        if (std::none_of(m_pending.begin(), m_pending.end(),
                         [&](const auto& kept) { return kept.second.keep && kept.second.value.text == e.text; }))
            Comment("' (value left on the stack) " + e.text);
        return;
    }
    case Op::Between: {
        const Expr high = Pop();
        const Expr low = Pop();
        const Expr value = Pop();
        Push(qm::Binary(qm::Binary(value, ">=", kPrecCompare, low, VT::Boolean), "And", kPrecAnd,
                        qm::Binary(value, "<=", kPrecCompare, high, VT::Boolean), VT::Boolean));
        return;
    }
    case Op::AryAssign: {
        // The target is an array, which the corpus's sources mostly write without "()" (34
        // of 47 such stores; the P-code samples' alone 7 of 18): so it is written.
        const Expr target = Pop();
        const Expr value = Pop();
        if (target.isRef && target.frameRef < 0 && IsVariable(Atom(target.text)))
            m_arrayLocals[target.frameRef] = value.text == m_variantArray.first ? m_variantArray.second : VT::Unknown;
        Statement(target.text + " = " + value.text, target.unknown || value.unknown);
        return;
    }
    case Op::Erase: {
        const Expr array = Pop();
        Statement("Erase " + array.text, array.unknown);
        return;
    }
    case Op::LateGet:
    case Op::LatePut:
    case Op::LateCall:
    case Op::VarLateGet: LateMember(ins, sem); return;
    case Op::Print: PrintStatement(ins, sem); return;
    case Op::VarIndexLd: {
        const Expr array = Pop();
        const uint16_t count = U16(ops, 2);
        std::vector<Expr> indices;
        for (uint16_t i = 0; i < count && !m_stack.empty(); ++i) indices.push_back(Pop());
        std::reverse(indices.begin(), indices.end());
        Expr e = CallExpr(array.text, indices, 0, indices.size(), VT::Variant);
        e.unknown = e.unknown || array.unknown || indices.size() != count;
        KeepElement(S16(ops, 0), e);
        Push(std::move(e));
        return;
    }
    case Op::OpenFile: {
        // The low byte is the mode as FileAttr numbers it, the high byte the access; a lock
        // or any other bit is not known, and the instruction stays.
        const uint16_t flags = U16(ops, 0);
        const std::string_view mode = FileModeName(flags & 0xFF);
        const unsigned access = flags >> 8;
        if (mode.empty() || access > 3) {
            Unknown(ins);
            return;
        }
        const Expr length = Pop();
        const Expr number = Pop();
        const Expr path = Pop();
        std::string text = "Open " + path.text + " For " + std::string(mode);
        static constexpr std::string_view kAccess[] = {"", " Access Read", " Access Write", " Access Read Write"};
        text += std::string(kAccess[access]) + " As #" + number.text;
        if (length.text != "-1") text += " Len = " + length.text;  // -1: no record length
        Statement(text, length.unknown || number.unknown || path.unknown);
        return;
    }
    case Op::FileRecord:
    case Op::FileRecordAt:
    case Op::FileRecordOwner:
    case Op::FileRecordOwnerAt: {
        // The byte size is the compiler's, from the data's type: the source does not write it.
        const bool owner = sem.op == Op::FileRecordOwner || sem.op == Op::FileRecordOwnerAt;
        const Expr size = owner ? Expr{} : Pop();
        const Expr data = Pop();
        const Expr position = sem.op == Op::FileRecordAt || sem.op == Op::FileRecordOwnerAt ? Pop() : Expr{};
        const Expr number = Pop();
        Statement(std::string(sem.text) + " #" + number.text + ", " + position.text + ", " + data.text,
                  size.unknown || data.unknown || position.unknown || number.unknown);
        return;
    }
    case Op::MidStmt: {
        const Expr replacement = Pop();
        const Expr length = Pop();
        const Expr start = Pop();
        const Expr target = Pop();
        std::string text = std::string(sem.text) + "(" + target.text + ", " + start.text;
        // The length the statement is given when the source leaves it out.
        int64_t n = 0;
        if (!IntegerLiteral(length, n) || n != kMidWholeRest) text += ", " + length.text;
        Statement(text + ") = " + replacement.text,
                  replacement.unknown || length.unknown || start.unknown || target.unknown);
        return;
    }
    case Op::Redim: {
        // Only one dimension's push order is known; more stay visible as the instruction.
        if (U16(ops, 0) != 1) {
            Unknown(ins);
            return;
        }
        const Expr array = Pop();
        const Expr upper = Pop();
        const Expr lower = Pop();
        // A lower bound of 0 is the default of a module without Option Base, which the
        // decompiled module is.
        const std::string bounds = lower.text == "0" ? upper.text : lower.text + " To " + upper.text;
        Statement("ReDim " + (sem.text.empty() ? "" : std::string(sem.text) + " ") + array.text + "(" + bounds + ")",
                  array.unknown || upper.unknown || lower.unknown);
        return;
    }
    }
}

std::vector<Stmt> Replay::Run() {
    // Decode once, within the budget.
    std::vector<Ins> instructions;
    bool budgetHit = false;
    for (size_t offset = 0;;) {
        const DecodedInstruction d = DecodeInstruction(m_code, offset);
        if (d.status != OpcodeDecodeStatus::Ok) break;
        if (instructions.size() == m_limits.maxInstructions) {
            budgetHit = true;
            break;
        }
        instructions.push_back({offset, d});
        offset += d.size;
    }
    // Every place a jump lands starts a statement.
    std::set<uint32_t> targets;
    for (const Ins& ins : instructions) {
        const OpSemantics* sem = SemanticsOf(ins.d.row->mnemonic);
        if (!sem) continue;
        const ByteSpan ops = Operands(ins);
        switch (sem->op) {
        case Op::BranchF:
        case Op::BranchT:
        case Op::Branch: targets.insert(U16(ops, 0)); break;
        case Op::For:
        case Op::ForStep:
        case Op::ForEach:
        case Op::Next:
        case Op::NextEach: targets.insert(LastU16(ops)); break;
        case Op::OnError:
        case Op::Resume:
            if (NamesCodeOffset(U16(ops, 0))) targets.insert(U16(ops, 0));
            break;
        default: break;
        }
    }
    bool reachable = true;
    bool textCut = false;
    for (const Ins& ins : instructions) {
        // The statements hold no more text than the source may: hostile code could make
        // each instruction leave kilobytes of stack values behind.
        if (m_textSize > m_limits.maxTextSize) {
            textCut = true;
            break;
        }
        const auto offset = static_cast<uint32_t>(ins.offset);
        if (targets.count(offset)) {
            FlushPending();
            Spill();
            Stmt label{Stmt::Kind::Label};
            label.offset = offset;
            // A line marker counts its line's bytes, itself included: only itself, a line
            // without code.
            const OpSemantics* marker = SemanticsOf(ins.d.row->mnemonic);
            const ByteSpan ops = Operands(ins);
            label.emptyLine = marker && marker->op == Op::LineStart && ops.size == 1 && ops.data[0] == ins.d.size;
            Add(std::move(label));
            reachable = true;
        }
        const OpSemantics* sem = SemanticsOf(ins.d.row->mnemonic);
        if (!reachable) {
            // Bytes after the last exit that no jump reaches: padding, or code kept visible.
            if (!sem || (sem->op != Op::Nop && sem->op != Op::LineStart))
                Comment(std::string(kNotReached) + std::string(ins.d.row->mnemonic));
            continue;
        }
        if (!sem) {
            if (!ComponentLateBound(ins)) Unknown(ins);
            continue;
        }
        Execute(ins, *sem);
        if (sem->op == Op::Branch || sem->op == Op::ExitProc || sem->op == Op::End) reachable = false;
    }
    FlushPending();
    Spill();
    if (budgetHit) Comment("' (instruction budget reached: the rest is not decompiled)");
    if (textCut) Comment(SourceCutNote(m_limits));
    ResolveTruths();
    InlineByRefLiterals(m_out, m_localTypes, m_foldWork);
    PackParamArrays(m_out, m_foldWork);
    DropDiscardedResults(m_out);
    JoinCaseLists(m_out);
    // Jumps to their labels.
    std::unordered_map<uint32_t, size_t> labelAt;
    for (size_t i = 0; i < m_out.size(); ++i)
        if (m_out[i].kind == Stmt::Kind::Label) labelAt.emplace(m_out[i].offset, i);
    for (Stmt& s : m_out) {
        if (s.kind == Stmt::Kind::Label || s.kind == Stmt::Kind::Text || s.kind == Stmt::Kind::Exit) continue;
        const auto it = labelAt.find(s.offset);
        s.target = it == labelAt.end() ? kNone : it->second;
    }
    return std::move(m_out);
}

// The classes of the form-like objects, whose own members Me reaches.
bool IsFormLikeClass(std::string_view name) {
    return name == "Form" || name == "MDIForm" || name == "UserControl" || name == "PropertyPage";
}

// The parameters of a handler's event: its component's, or an intrinsic event's by name.
size_t HandlerParamCount(const ProcRecord& r) {
    return r.componentEvent ? r.eventParams.size() : EventParameters(r.procName).size();
}

// The handlers of the list's object, by their ProcDescriptors.
void AddHandlers(const CVBProgram& program, const ProcList& list, DecompileObject& object) {
    for (size_t g = 0; g < list.groups.size(); ++g) {
        const bool array = g < object.controlArray.size() && object.controlArray[g];
        for (const ProcRecord& r : list.groups[g]) {
            if (r.index == -1 || r.body >= program.m_procBodies.size()) continue;
            object.handlers.try_emplace(program.m_procBodies[r.body].descriptorVa,
                                        DecompileObject::Handler{r.controlName + "_" + r.procName,
                                                                 HandlerParamCount(r) + (array ? 1 : 0)});
        }
    }
}

}  // namespace

std::string DecompiledProcName(uint32_t descriptorVa) { return "proc_" + Hex(descriptorVa, 8); }

bool VariableUses::Boolean(const Key& key) const {
    return !asInteger.count(key) &&
           (asBoolean.count(key) || (comparedWithTruth.count(key) && withTrue.count(key) && !givenOther.count(key)));
}

namespace {
void FindBooleans(const CVBProgram& program, const std::shared_ptr<ProjectObjectTable>& table);
}  // namespace

// The program's own classes, forms and user controls with their interfaces' members. One
// budget for the whole table: a hostile file can make every object share one long method
// table.
std::shared_ptr<const ProjectObjectTable> MakeProjectObjectTable(const CVBProgram& program, RunBudget* run) {
    auto table = std::make_shared<ProjectObjectTable>();
    table->ownRun = RunBudget(program.m_dwFileSize);
    table->run = run ? run : &table->ownRun;
    for (const ProcList& list : program.m_codeLists) table->objectsWithLists.insert(list.objectIndex);
    const uint64_t granted = std::min(kMaxInterfaceReads, table->run->WorkLeft());
    uint64_t budget = granted;
    for (const ControlList& form : program.m_forms)
        if (!form.empty()) table->forms.try_emplace(std::string(ControlRecordName(program.FileCopy(), form.front())), &form);
    for (uint32_t i = 0; i < program.ObjectCount(); ++i) {
        const ObjectDescriptor* descriptor = program.GetObjectDescriptor(i);
        const uint8_t* id = OwnInterfaceId(program, i);
        if (!descriptor || !id) continue;
        DecompileObject::ProjectObject o;
        const std::string_view rawName = program.ObjectName(descriptor);
        o.name = program.ToUtf8(rawName);
        if (o.name.empty()) continue;
        o.infoVa = descriptor->lpObjectInfo;
        o.interfaceId = id;
        o.members = InterfaceMembers(program, i, budget);
        // A form-like object's class is its form data's first record's.
        const auto form = table->forms.find(rawName);
        ControlHeader header;
        const ControlTypeInfo* type = form != table->forms.end() && ReadControlHeader(program, form->second->front(), header)
                                          ? GetControlType(header.classIndex)
                                          : nullptr;
        const ObjectInfo* info = program.GetObjectInfo(descriptor);
        if (type && IsFormLikeClass(type->name)) {
            o.hasOwnClass = true;
            o.ownClass = header.classIndex;
            const FormKind kind = FormKindOf(header.classIndex);
            if ((kind == FormKind::Form || kind == FormKind::MdiForm) && info && info->lpObjectData != 0 &&
                info->lpObjectData <= UINT32_MAX - kFormInstanceAt) {
                o.instanceVa = info->lpObjectData + kFormInstanceAt;
                ObjectControls controls = FindObjectControls(program, i, form->second);
                o.controlNames = std::move(controls.names);
                o.componentClasses = std::move(controls.componentClasses);
            }
        }
        table->objects.push_back(std::move(o));
        table->byObjectIndex.emplace(i, table->objects.size() - 1);
    }
    table->procedureFacts = GatherProcedureFacts(program, budget);
    table->run->Spend(granted - budget);
    FindBooleans(program, table);
    return table;
}

DecompileObject MakeDecompileObject(const CVBProgram& program, const ProcList& list,
                                    std::shared_ptr<const ProjectObjectTable> project) {
    DecompileObject object;
    object.project = project ? std::move(project) : MakeProjectObjectTable(program);
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(list.objectIndex);
    const OptionalObjectInfo* optional = program.GetOptionalObjectInfo(program.GetObjectInfo(descriptor));
    // The ControlInfo records name the procedure groups; the one of a form-like class is the
    // object itself.
    std::vector<std::string> controlInfoNames;
    for (size_t g = 0; g < list.groups.size(); ++g) {
        const ControlInfo* control = program.GetControlInfo(optional, static_cast<uint32_t>(g));
        std::string name = control ? program.ToUtf8(program.ControlName(control)) : std::string();
        const uint8_t* guid = control ? program.VaToImage(control->lpGuid, 16) : nullptr;
        uint32_t classIndex = 0;
        if (guid && FindControlClass(ReadClassId(guid), classIndex)) {
            const ControlTypeInfo* type = GetControlType(classIndex);
            if (type && IsFormLikeClass(type->name)) {
                object.hasOwnClass = true;
                object.ownClass = classIndex;
                if (type->name == "UserControl" || type->name == "PropertyPage") object.ownName = type->name;
            }
        }
        controlInfoNames.push_back(std::move(name));
    }
    const auto form = object.project->forms.find(program.ObjectName(descriptor));
    ObjectControls controls = FindObjectControls(program, list.objectIndex,
                                                 form == object.project->forms.end() ? nullptr : form->second);
    const std::set<std::string>& arrays = controls.arrays;
    object.componentClasses = std::move(controls.componentClasses);
    object.controlNames = std::move(controls.names);
    for (const std::string& n : object.controlNames)
        if (!n.empty()) object.controlNameSet.insert(n);
    // The elements of a control array share their name in the form; a control without
    // ControlInfo (a Shape whose events no code handles) is reached as an array all the same.
    for (const std::string& n : controlInfoNames) object.controlArray.push_back(!n.empty() && arrays.count(n));
    object.arrayNames.insert(arrays.begin(), arrays.end());
    AddHandlers(program, list, object);
    return object;
}

std::string DecompileProcedure(const CVBProgram& program, const ProcRecord& record, const DecompileObject& object,
                               bool controlArray, const DecompileLimits& limits) {
    const bool handler = record.index != -1;
    std::string header;
    std::vector<std::string> params;
    std::vector<std::string> paramDecls;
    if (handler) {
        if (controlArray) {
            params.emplace_back("Index");
            paramDecls.emplace_back("Index As Integer");
        }
        if (record.componentEvent) {
            for (const ComponentEventParam& p : record.eventParams) {
                params.emplace_back(p.name);
                paramDecls.push_back(ParameterList({p}));
            }
        } else {
            for (const EventParameter& p : EventParameters(record.procName)) {
                params.emplace_back(p.name);
                paramDecls.push_back(std::string(p.name) + " As " + std::string(p.type));
            }
        }
    }
    const ProcBody* body = record.body < program.m_procBodies.size() ? &program.m_procBodies[record.body] : nullptr;
    const uint32_t descriptorVa = body ? body->descriptorVa : record.address;
    const std::string name =
        handler ? record.controlName + "_" + record.procName : DecompiledProcName(descriptorVa);

    std::vector<std::string> lines;
    std::map<int32_t, ValueType> types;
    std::map<int32_t, ValueType> arrays;
    std::map<int32_t, std::string> classes;
    int32_t firstParam = kMeOffset + kParamSlot;
    int32_t highestArg = 0;
    ProcedureKind kind;  // an event handler is a Sub
    ValueType returnType = ValueType::Variant;
    std::set<std::string> declared;  // the locals the return frees, by name
    if (!body || !body->decoded || !program.m_bPCode) {
        lines.push_back("  ' (no P-code to decompile)");
    } else {
        // A procedure of the object itself finds Me before its parameters; one of a
        // module does not.
        bool hasMe = handler;
        if (!handler) {
            const ProcDescriptor* d = program.GetProcDescriptor(body->descriptorVa);
            const ObjectInfo* info = program.GetObjectInfo(program.GetObjectDescriptor(body->objectIndex));
            hasMe = d && info && program.ImageToVa(reinterpret_cast<const uint8_t*>(info)) == d->lpObjectInfo;
            if (!hasMe) firstParam = kMeOffset;
        }
        const ByteSpan code = program.ProcCode(body->descriptorVa);
        if (!handler) kind = KindOf(program, object, body->objectIndex, body->descriptorVa, limits);
        Replay replay(program, *body, code, object, limits, hasMe, params, firstParam);
        const ObjectDescriptor* od = program.GetObjectDescriptor(body->objectIndex);
        // A class has no controls but a method table all the same, which its calls go through.
        if (od && (CVBProgram::HasControls(od->fObjectType) || CVBProgram::HasOptionalInfo(od->fObjectType)))
            replay.SetObject(program.GetOptionalObjectInfo(program.GetObjectInfo(od)));
        else if (const ObjectInfo* info = od ? program.GetObjectInfo(od) : nullptr)
            replay.SetModuleData(info->lpObjectData);  // a module's
        if (kind.ReturnsValue()) replay.SetReturn(kind.returnSlot, name);
        const auto self = object.project->byObjectIndex.find(body->objectIndex);
        if (self != object.project->byObjectIndex.end()) replay.SetSelf(&object.project->objects[self->second]);
        std::set<int32_t> declaredObjects;
        for (const FreedSlot& f : FreedSlots(program, body->descriptorVa)) {
            if (f.type == ValueType::Object) declaredObjects.insert(f.slot);
            if (f.slot < 0) declared.insert("var_" + Hex(static_cast<uint32_t>(-f.slot)));
        }
        replay.SetDeclaredObjects(std::move(declaredObjects));
        const std::vector<Stmt> stmts = replay.Run();
        if (object.uses) return {};  // the first pass wants the uses the replay noted, not the text
        const std::string_view exit = ExitStatement(kind.kind);
        lines = StructureLines(stmts, limits, exit, replay.HasLines());
        FoldSelectCase(lines, exit, declared);
        IndentWith(lines);
        // Where the code marks lines, the structure wrote one-line Ifs as the source had them.
        if (!replay.HasLines()) FoldOneLineIf(lines);
        types = replay.LocalTypes();
        classes = replay.LocalClasses();
        arrays = replay.ArrayLocals();
        highestArg = replay.HighestArgument();
        if (kind.ReturnsValue()) {
            returnType = ReturnType(kind, replay.ReturnStoreType(), replay.ReturnStoresAreTruthValues());
            if (returnType == ValueType::Boolean) NameTruthValues(lines, name);
        }
    }
    if (!handler) {
        // The caller's buffer for an object's returned value follows the parameters, which
        // are then all known, used or not.
        int32_t last = kind.resultArgument != 0 ? kind.resultArgument - kParamSlot : highestArg;
        // A module's Variant Function takes the caller's buffer before its parameters.
        if (kind.resultFirst) firstParam += kParamSlot;
        // A Property Let takes its value last, whether its code reads it or not.
        if (kind.kind == ProcedureKind::Kind::PropertyLet) last = std::max(last, firstParam);
        for (int32_t off = firstParam; off <= last; off += kParamSlot)
            paramDecls.push_back("arg_" + Hex(static_cast<uint32_t>(off)));
    }
    std::string joined;
    for (size_t i = 0; i < paramDecls.size(); ++i) joined += (i ? ", " : "") + paramDecls[i];
    const std::string keyword(ProcedureKeyword(kind.kind));
    header = "Private " + keyword + " " + name + "(" + joined + ")";
    if (kind.ReturnsValue()) header += " As " + std::string(TypeName(returnType));

    std::string source = header + "\n";
    for (uint32_t local : LocalsIn(lines)) {
        const auto it = types.find(-static_cast<int32_t>(local));
        const auto array = arrays.find(-static_cast<int32_t>(local));
        if (array != arrays.end() && array->second != ValueType::Unknown) {
            source += "  Dim var_" + Hex(local) + "() As " + std::string(TypeName(array->second)) + "\n";
            continue;
        }
        const auto cls = classes.find(-static_cast<int32_t>(local));
        const ValueType type = it == types.end() ? ValueType::Variant : it->second;
        source += "  Dim var_" + Hex(local) + " As " +
                  (type == ValueType::Object && cls != classes.end() && !cls->second.empty() ? cls->second
                                                                                           : std::string(TypeName(type))) +
                  "\n";
    }
    for (const std::string& line : lines) source += line + "\n";
    source += "End " + keyword.substr(0, keyword.find(' '));
    return source;
}

namespace {

// The run's work for decompiling a procedure of codeSize bytes: each instruction is
// replayed, structured and written, a few passes over it.
constexpr uint64_t kDecompileWorkPerCodeByte = 4;
uint64_t DecompileWork(uint64_t codeSize) { return kWorkPerProcedure + kDecompileWorkPerCodeByte * codeSize; }

// The kinds of a list's procedures, found before any is replayed so that their calls read
// them as their headers do.
void FindKinds(const CVBProgram& program, const ProcList& list, const DecompileLimits& limits,
               const DecompileObject& object) {
    for (const ProcGroup& group : list.groups)
        for (const ProcRecord& record : group)
            if (record.index == -1 && record.body < program.m_procBodies.size()) {
                const ProcBody& body = program.m_procBodies[record.body];
                if (body.decoded) KindOf(program, object, body.objectIndex, body.descriptorVa, limits);
            }
}

// A first pass over the procedures of every list finds the module and global variables
// they use as Booleans only: a literal a procedure gives one may come before the test that
// tells, in another procedure, or in another object's code (a form sets the flag a module
// tests). Each procedure is replayed once for the program, within a budget of code bytes.
void FindBooleans(const CVBProgram& program, const std::shared_ptr<ProjectObjectTable>& table) {
    const DecompileLimits limits;
    VariableUses uses;
    std::vector<bool> done(program.m_procBodies.size());
    uint64_t budget = kMaxBooleanPassCode;
    for (const ProcList& list : program.m_codeLists) {
        if (budget == 0) break;
        DecompileObject object = MakeDecompileObject(program, list, table);
        FindKinds(program, list, limits, object);
        object.uses = &uses;
        for (size_t g = 0; g < list.groups.size() && budget > 0; ++g) {
            const bool array = g < object.controlArray.size() && object.controlArray[g];
            for (const ProcRecord& record : list.groups[g]) {
                if (record.body >= done.size() || done[record.body]) continue;
                done[record.body] = true;
                const ProcBody& body = program.m_procBodies[record.body];
                const uint64_t size = body.decoded ? program.ProcCode(body.descriptorVa).size : 0;
                if (size > budget || !table->run->Spend(DecompileWork(size))) {
                    budget = 0;
                    break;
                }
                budget -= size;
                DecompileProcedure(program, record, object, array, limits);
            }
        }
    }
    for (const std::set<VariableUses::Key>* set : {&uses.asBoolean, &uses.comparedWithTruth})
        for (const VariableUses::Key& key : *set)
            if (uses.Boolean(key)) table->booleans.insert(key);
}

}  // namespace

std::vector<DecompiledProcedure> DecompileList(const CVBProgram& program, const ProcList& list,
                                               const DecompileLimits& limits,
                                               std::shared_ptr<const ProjectObjectTable> project) {
    std::vector<DecompiledProcedure> out;
    DecompileObject object = MakeDecompileObject(program, list, std::move(project));
    FindKinds(program, list, limits, object);
    RunBudget& run = *object.project->run;
    // A procedure's first record as a handler and as a call's target: the two are named
    // apart (a handler that other code calls is also written as "proc_").
    std::unordered_map<uint64_t, size_t> byBody;
    for (size_t g = 0; g < list.groups.size(); ++g) {
        const bool array = g < object.controlArray.size() && object.controlArray[g];
        for (size_t r = 0; r < list.groups[g].size(); ++r) {
            const ProcRecord& record = list.groups[g][r];
            DecompiledProcedure p{g, r, true, 0, {}};
            if (record.body != kNoProcBody) {
                const auto [it, fresh] = byBody.try_emplace(uint64_t{record.body} << 1 | (record.index != -1), out.size());
                if (!fresh) {
                    p.firstOfBody = false;
                    p.sameAs = it->second;
                    out.push_back(std::move(p));
                    continue;
                }
            }
            const ProcBody* body = record.body < program.m_procBodies.size() ? &program.m_procBodies[record.body] : nullptr;
            const uint64_t size = body && body->decoded ? program.ProcCode(body->descriptorVa).size : 0;
            p.source = run.Spend(DecompileWork(size))
                           ? DecompileProcedure(program, record, object, array, limits)
                           : "' " + HeaderName(record) + ": not decompiled (the run's work bound is met)";
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::string JoinedSource(const ProcList& list, const std::vector<DecompiledProcedure>& procedures, RunBudget& run) {
    // The other handler records of each first record, in list order.
    std::unordered_map<size_t, std::vector<size_t>> others;
    for (size_t i = 0; i < procedures.size(); ++i)
        if (!procedures[i].firstOfBody && list.groups[procedures[i].group][procedures[i].record].index != -1)
            others[procedures[i].sameAs].push_back(i);
    std::string code;
    for (size_t i = 0; i < procedures.size(); ++i) {
        const DecompiledProcedure& d = procedures[i];
        if (!d.firstOfBody) continue;
        std::string text = "\n" + d.source + "\n";
        const auto also = others.find(i);
        if (also != others.end())
            for (size_t o : also->second)
                text += AlsoLine(list.groups[procedures[o].group][procedures[o].record]) + "\n";
        if (!run.Write(text.size())) break;
        code += text;
    }
    return code;
}

}  // namespace qm
