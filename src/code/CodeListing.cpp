#include "code/CodeListing.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "code/Disassembler.h"
#include "code/NativeCode.h"
#include "code/OpcodeTable.h"
#include "forms/ControlCatalog.h"
#include "model/ObjectMethods.h"
#include "model/ObjectWalk.h"
#include "model/VBProgram.h"

namespace qm {

namespace {

constexpr uint16_t kNoControlIndex = 0xFFFF;  // wIndex of a control that is not in an array

const OptionalObjectInfo* ObjectOptionalInfo(const CVBProgram& program, uint32_t objectIndex) {
    if (objectIndex == kNoObject) return nullptr;
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    // A class has no controls but a method table all the same, which its calls go through.
    if (!descriptor || !(CVBProgram::HasControls(descriptor->fObjectType) ||
                         CVBProgram::HasOptionalInfo(descriptor->fObjectType)))
        return nullptr;
    return program.GetOptionalObjectInfo(program.GetObjectInfo(descriptor));
}

// The procedure's place and pool as the disassembler reads them.
ProcRecord BodyRecord(const ProcBody& body) {
    ProcRecord record;
    record.address = body.codeVa;
    record.constantsVa = body.constantsVa;
    return record;
}

// Notes what each instruction of a decoded body refers to: the procedures it calls and
// the string constants it takes.
void ScanReferences(const CVBProgram& program, ProcBody& body, ByteSpan code, const ExpansionContext& context) {
    const ProcRecord record = BodyRecord(body);
    for (size_t offset = 0;;) {
        const DecodedInstruction ins = DecodeInstruction(code, offset);
        if (ins.status != OpcodeDecodeStatus::Ok) break;
        if (ins.row->HasTemplate()) {
            const size_t operandsAt = offset + ins.opcodeBytes;
            const size_t operandCount = ins.size > ins.opcodeBytes ? ins.size - ins.opcodeBytes : 0;
            const InstructionReference ref = FindReference(program, ByteSpan{code.data + operandsAt, operandCount},
                                                           record, ins.resolvedIndex, context);
            if (ref.kind == InstructionReference::Kind::Call)
                body.callees.push_back(ref.va);
            else if (ref.kind == InstructionReference::Kind::String)
                body.strings.push_back({body.codeVa + static_cast<uint32_t>(offset), ref.va});
        }
        offset += ins.size;
    }
}

// The body of the procedure whose ProcDescriptor is at descriptorVa, decoded for the
// state's object the first time it is met.
uint32_t DecodeBody(CVBProgram& program, uint32_t descriptorVa, ListingState& state) {
    const auto [it, fresh] =
        state.bodies.try_emplace(descriptorVa, static_cast<uint32_t>(program.m_procBodies.size()));
    if (!fresh) return it->second;
    ProcBody body;
    body.objectIndex = state.objectIndex;
    body.descriptorVa = descriptorVa;
    body.codeVa = descriptorVa;
    if (!program.m_bPCode) {
        DecodeNativeBody(program, body, state.codeBudget);
    } else if (const ProcDescriptor* descriptor = program.GetProcDescriptor(descriptorVa)) {
        const auto* info =
            reinterpret_cast<const ObjectInfo*>(program.VaToImage(descriptor->lpObjectInfo, sizeof(ObjectInfo)));
        body.constantsVa = info ? info->lpConstants : 0;
        body.constantCount = info ? info->wConstantCount : 0;
        const ByteSpan code = program.ProcCode(descriptorVa);
        if (descriptor->wCodeSize == 0 || code.data) {
            body.codeVa = descriptorVa - descriptor->wCodeSize;
            if (!state.codeBudget || code.size <= *state.codeBudget) {
                if (state.codeBudget) *state.codeBudget -= code.size;
                body.decoded = true;
                ScanReferences(program, body, code, {body.constantCount, state.object});
            }
        }
    }
    program.m_procBodies.push_back(std::move(body));
    return it->second;
}

// Notes a record of the group that was not entered through a call (those calledInGroup
// holds) if a called procedure's name could match it.
void NoteName(ListingState& state, const ProcRecord& record) {
    if (record.procName.starts_with("sub_")) state.names.insert(record.procName);
}

// Appends a copy of record to group with its body's place and pool; returns the body. The
// caller notes what the group now holds.
uint32_t Enter(CVBProgram& program, const ProcRecord& record, ProcGroup& group, ListingState& state) {
    const uint32_t body = DecodeBody(program, record.address, state);
    const ProcBody& b = program.m_procBodies[body];
    ProcRecord& entered = group.emplace_back(record);
    entered.body = body;
    entered.address = b.codeVa;
    if (program.m_bPCode && program.GetProcDescriptor(b.descriptorVa)) entered.constantsVa = b.constantsVa;
    state.indexed = group.size();
    return body;
}

// Makes the listing text of a decoded body: each instruction's annotation, if any, then
// its line.
void MakeListing(const CVBProgram& program, const ProcBody& body) {
    body.listed = true;
    if (!body.decoded) return;
    if (!program.m_bPCode) {
        MakeNativeListing(program, body, body.listing);
        return;
    }
    const ByteSpan code = program.ProcCode(body.descriptorVa);
    const ProcRecord record = BodyRecord(body);
    const ExpansionContext context{body.constantCount, ObjectOptionalInfo(program, body.objectIndex)};
    std::string& listing = body.listing;
    listing.reserve(kListingBytesPerCodeByte * code.size);
    std::string comment, annotation;
    for (size_t offset = 0;;) {
        const DecodedInstruction ins = DecodeInstruction(code, offset);
        if (ins.status != OpcodeDecodeStatus::Ok) break;
        comment.clear();
        annotation.clear();
        if (ins.row->HasTemplate()) {
            // Both opcode bytes were read, so the operands start inside the code.
            const size_t operandsAt = offset + ins.opcodeBytes;
            const size_t operandCount = ins.size > ins.opcodeBytes ? ins.size - ins.opcodeBytes : 0;
            ExpandTemplate(program, ByteSpan{code.data + operandsAt, operandCount}, record, ins.row->description,
                           comment, annotation, context);
        }
        listing += annotation;
        AppendListingLine(listing, body.codeVa + static_cast<uint32_t>(offset), ByteSpan{code.data + offset, ins.size},
                          ins.row->mnemonic, comment);
        offset += ins.size;
    }
}

// Fills m_codeLists as the model's walk meets objects, controls and handlers.
class CodeBuilder : public CObjectWalkVisitor {
public:
    explicit CodeBuilder(CVBProgram& program)
        : m_program(program),
          m_codeBudget(std::min(kListedCodePerImageByte * program.m_dwImageSize, kMaxListedCode)),
          m_recordBudget(std::min(uint64_t{program.m_dwImageSize}, kMaxCalledRecords)) {}

    bool VisitObject(const WalkedObject& object) override {
        if (!object.hasControls) return false;
        auto state = std::make_unique<ListingState>(m_program, object.objectIndex);
        // Machine code reads the same whatever object reaches it: decoded once for all.
        if (m_state && !m_program.m_bPCode) state->bodies = std::move(m_state->bodies);
        m_state = std::move(state);
        m_state->codeBudget = &m_codeBudget;
        m_state->recordBudget = &m_recordBudget;
        m_program.m_codeLists.push_back({object.objectIndex, {}});
        return true;
    }

    // Every control gets a group; only a control whose class the catalog knows has
    // handlers to record.
    bool VisitControl(const WalkedObject&, uint32_t, const ControlInfo* control) override {
        m_program.m_codeLists.back().groups.emplace_back();
        m_state->names.clear();
        m_state->calledInGroup.clear();
        m_state->indexed = 0;
        const uint8_t* guid = control ? m_program.VaToImage(control->lpGuid, 16) : nullptr;
        if (!guid || !FindControlClass(ReadClassId(guid), m_classIndex)) return false;
        m_index = control->wIndex == kNoControlIndex ? 0 : control->wIndex;
        m_controlName = m_program.ToUtf8(m_program.TextAtVa(control->lpszName));
        return true;
    }

    void VisitHandler(const WalkedObject&, const ControlInfo&, uint32_t eventIndex, uint32_t handlerVa) override {
        ProcGroup& group = m_program.m_codeLists.back().groups.back();
        ProcRecord record;
        record.index = m_index;
        record.controlName = m_controlName;
        // An event beyond the catalog's names is named by its position.
        std::string_view name = EventName(m_classIndex, eventIndex);
        record.procName = name.empty() ? "event_" + std::to_string(eventIndex) : std::string(name);
        record.address = m_program.m_bPCode ? m_program.HandlerProcDescriptor(handlerVa)
                                            : m_program.HandlerNativeCode(handlerVa);
        ListProcedure(m_program, record, group, m_state.get());
    }

    // Every object without controls whose method table names procedures of its own (a
    // module's or a class's) gets a list of one group: those procedures in slot order,
    // without the procedures they call (each is listed with its own object).
    void ListMethods() {
        uint64_t slotsLeft = m_program.WalkBudget(4);
        const uint32_t objects = m_program.ObjectCount();
        for (uint32_t i = 0; i < objects; ++i) {
            const ObjectDescriptor* descriptor = m_program.GetObjectDescriptor(i);
            if (!descriptor || CVBProgram::HasControls(descriptor->fObjectType)) continue;
            ListingState state(m_program, i);
            state.codeBudget = &m_codeBudget;
            ProcGroup group;
            for (const ObjectMethod& method : ObjectMethods(m_program, i, slotsLeft)) {
                if (!method.descriptorVa) continue;
                ProcRecord record;
                record.index = -1;
                record.procName = method.name.empty() ? CalledProcName(method.descriptorVa) : m_program.ToUtf8(method.name);
                record.address = method.descriptorVa;
                Enter(m_program, record, group, state);
            }
            if (!group.empty()) m_program.m_codeLists.push_back({i, {std::move(group)}});
        }
    }

private:
    CVBProgram& m_program;
    uint64_t m_codeBudget;
    uint64_t m_recordBudget;
    std::unique_ptr<ListingState> m_state;  // of the object being walked
    uint32_t m_classIndex = 0;
    int32_t m_index = 0;
    std::string m_controlName;
};

// Credits each instruction that takes a string constant once, to a record whose procedure
// holds it, the place a code view shows it: a handler's record when the procedure is one
// (a handler that other code calls is also listed as "sub_"), else the first record in
// list, group and record order. Each string's uses end in address order.
void CollectStringRefs(CVBProgram& program) {
    program.m_stringRefs.clear();
    std::vector<bool> bodyDone(program.m_procBodies.size());
    std::unordered_set<uint32_t> credited;
    for (const bool handlers : {true, false}) {
        for (const ProcList& list : program.m_codeLists) {
            for (const ProcGroup& group : list.groups) {
                for (const ProcRecord& record : group) {
                    if ((record.index != -1) != handlers) continue;
                    if (record.body >= bodyDone.size() || bodyDone[record.body]) continue;
                    bodyDone[record.body] = true;
                    const auto& uses = program.m_procBodies[record.body].strings;
                    if (uses.empty()) continue;
                    const std::string name = HeaderName(record);
                    for (const ProcBody::StringUse& use : uses)
                        if (credited.insert(use.address).second)
                            program.m_stringRefs[use.stringVa - program.m_dwImageBase].push_back(
                                {list.objectIndex, name, use.address});
                }
            }
        }
    }
    for (auto& [key, refs] : program.m_stringRefs)
        std::sort(refs.begin(), refs.end(), [](const StringRef& a, const StringRef& b) { return a.address < b.address; });
}

}  // namespace

ListingState::ListingState(const CVBProgram& program, uint32_t index)
    : objectIndex(index), object(ObjectOptionalInfo(program, index)) {}

void AppendListingLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view description) {
    char address[16];
    std::snprintf(address, sizeof address, ":%08X  ", static_cast<unsigned>(va));
    listing += address;

    std::string hex = HexBytes(std::span<const uint8_t>(bytes.data, std::min(bytes.size, kListingShownBytes)));
    hex.resize(2 * kListingShownBytes, ' ');
    listing += hex;
    listing += '\t';

    std::string field(mnemonic);
    if (field.size() < kListingMnemonicWidth) field.resize(kListingMnemonicWidth, ' ');
    field += '\t';
    field.resize(kListingDescriptionColumn - kListingMnemonicColumn - 1);
    listing += '\t';
    listing += field;

    listing += ';';
    listing += description;
    listing += "\r\n";
}

void ListProcedure(CVBProgram& program, const ProcRecord& record, ProcGroup& group, ListingState* state) {
    ListingState local(program);
    ListingState& s = state ? *state : local;
    for (; s.indexed < group.size(); ++s.indexed) NoteName(s, group[s.indexed]);
    // Each frame: a body and the next of its callees to enter.
    struct Frame {
        uint32_t body;
        size_t next;
    };
    std::vector<Frame> work{{Enter(program, record, group, s), 0}};
    NoteName(s, group.back());
    while (!work.empty()) {
        Frame& top = work.back();
        const std::vector<uint32_t>& callees = program.m_procBodies[top.body].callees;
        if (top.next == callees.size()) {
            work.pop_back();
            continue;
        }
        const uint32_t callee = callees[top.next++];
        // Already in the group: listed once per group.
        if (s.calledInGroup.count(callee)) continue;
        std::string name = CalledProcName(callee);
        if (s.names.count(name)) continue;
        if (s.recordBudget) {
            if (*s.recordBudget == 0) continue;
            --*s.recordBudget;
        }
        ProcRecord called;
        called.index = -1;
        called.procName = std::move(name);
        called.address = callee;
        s.calledInGroup.insert(callee);
        const uint32_t body = Enter(program, called, group, s);  // may move top and callees
        work.push_back({body, 0});
    }
}

const std::string& ListingText(const CVBProgram& program, const ProcRecord& record) {
    static const std::string kNone;
    if (record.body >= program.m_procBodies.size()) return kNone;
    const ProcBody& body = program.m_procBodies[record.body];
    if (!body.listed) MakeListing(program, body);
    return body.listing;
}

std::string HeaderName(const ProcRecord& record) {
    return record.index == -1 ? record.procName : record.controlName + "." + record.procName;
}

void BuildCode(CVBProgram& program) {
    program.m_codeLists.clear();
    program.m_procBodies.clear();
    CodeBuilder builder(program);
    WalkObjects(program, builder);
    builder.ListMethods();
    CollectStringRefs(program);
}

}  // namespace qm
