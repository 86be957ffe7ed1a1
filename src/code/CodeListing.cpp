#include "code/CodeListing.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <unordered_set>
#include <vector>

#include "code/Disassembler.h"
#include "code/OpcodeTable.h"
#include "forms/ControlCatalog.h"
#include "model/VBProgram.h"

namespace qm {

namespace {

constexpr uint16_t kNoControlIndex = 0xFFFF;  // wIndex of a control that is not in an array

const OptionalObjectInfo* ObjectOptionalInfo(const CVBProgram& program, uint32_t objectIndex) {
    if (objectIndex == kNoObject) return nullptr;
    const ObjectDescriptor* descriptor = program.GetObjectDescriptor(objectIndex);
    if (!descriptor || !CVBProgram::HasControls(descriptor->fObjectType)) return nullptr;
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
    if (const ProcDescriptor* descriptor = program.GetProcDescriptor(descriptorVa)) {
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

// Appends a copy of record to group with its body's place and pool; returns the body.
uint32_t Enter(CVBProgram& program, const ProcRecord& record, ProcGroup& group, ListingState& state) {
    const uint32_t body = DecodeBody(program, record.address, state);
    const ProcBody& b = program.m_procBodies[body];
    ProcRecord& entered = group.emplace_back(record);
    entered.body = body;
    entered.address = b.codeVa;
    if (program.GetProcDescriptor(b.descriptorVa)) entered.constantsVa = b.constantsVa;
    state.names.insert(entered.procName);
    state.indexed = group.size();
    return body;
}

// Makes the listing text of a decoded body: each instruction's annotation, if any, then
// its line.
void MakeListing(const CVBProgram& program, const ProcBody& body) {
    body.listed = true;
    if (!body.decoded) return;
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

ProcGroup BuildGroup(CVBProgram& program, const ControlInfo* control, uint64_t& eventsLeft, ListingState& state) {
    ProcGroup group;
    state.names.clear();
    state.indexed = 0;
    if (!control) return group;
    const uint8_t* guid = program.VaToImage(control->lpGuid, 16);
    uint32_t classIndex = 0;
    if (!guid || !FindControlClass(ReadClassId(guid), classIndex)) return group;
    const int32_t index = control->wIndex == kNoControlIndex ? 0 : control->wIndex;
    const std::string controlName = program.ToUtf8(program.TextAtVa(control->lpszName));
    const uint32_t events = program.EventCount(control);
    for (uint32_t e = 0; e < events && eventsLeft > 0; ++e, --eventsLeft) {
        const uint32_t handler = program.GetEventHandler(control, e);
        if (handler == 0) continue;
        ProcRecord record;
        record.index = index;
        record.controlName = controlName;
        // An event beyond the catalog's names is named by its position.
        std::string_view name = EventName(classIndex, e);
        record.procName = name.empty() ? "event_" + std::to_string(e) : std::string(name);
        if (program.m_bPCode) {
            record.address = program.HandlerProcDescriptor(handler);
            ListProcedure(program, record, group, &state);
        } else {
            record.address = program.HandlerNativeCode(handler);
            group.push_back(std::move(record));
        }
    }
    return group;
}

// Credits each instruction that takes a string constant once, to the first record (in
// list, group and record order) whose procedure holds it: the place a code view shows it.
void CollectStringRefs(CVBProgram& program) {
    program.m_stringRefs.clear();
    std::vector<bool> bodyDone(program.m_procBodies.size());
    std::unordered_set<uint32_t> credited;
    for (const ProcList& list : program.m_codeLists) {
        for (const ProcGroup& group : list.groups) {
            for (const ProcRecord& record : group) {
                if (record.body >= bodyDone.size() || bodyDone[record.body]) continue;
                bodyDone[record.body] = true;
                for (const ProcBody::StringUse& use : program.m_procBodies[record.body].strings)
                    if (credited.insert(use.address).second)
                        program.m_stringRefs[use.stringVa - program.m_dwImageBase].push_back(
                            {list.objectIndex, HeaderName(record), use.address});
            }
        }
    }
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
    for (; s.indexed < group.size(); ++s.indexed) s.names.insert(group[s.indexed].procName);
    // Each frame: a body and the next of its callees to enter.
    struct Frame {
        uint32_t body;
        size_t next;
    };
    std::vector<Frame> work{{Enter(program, record, group, s), 0}};
    while (!work.empty()) {
        Frame& top = work.back();
        const std::vector<uint32_t>& callees = program.m_procBodies[top.body].callees;
        if (top.next == callees.size()) {
            work.pop_back();
            continue;
        }
        const uint32_t callee = callees[top.next++];
        std::string name = CalledProcName(callee);
        if (s.names.count(name)) continue;  // already in the group: listed once per group
        if (s.recordBudget) {
            if (*s.recordBudget == 0) continue;
            --*s.recordBudget;
        }
        ProcRecord called;
        called.index = -1;
        called.procName = std::move(name);
        called.address = callee;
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
    uint64_t controlsLeft = program.WalkBudget(sizeof(ControlInfo));
    uint64_t eventsLeft = program.WalkBudget(4);
    uint64_t codeBudget = std::min(kListedCodePerImageByte * program.m_dwImageSize, kMaxListedCode);
    uint64_t recordBudget = std::min(uint64_t{program.m_dwImageSize}, kMaxCalledRecords);
    const uint32_t objects = program.ObjectCount();
    for (uint32_t i = 0; i < objects; ++i) {
        const ObjectDescriptor* descriptor = program.GetObjectDescriptor(i);
        if (!descriptor || !CVBProgram::HasControls(descriptor->fObjectType)) continue;
        ListingState state(program, i);
        state.codeBudget = &codeBudget;
        state.recordBudget = &recordBudget;
        ProcList list;
        list.objectIndex = i;
        const uint32_t controls = program.ControlCount(state.object);
        for (uint32_t c = 0; c < controls && controlsLeft > 0; ++c, --controlsLeft)
            list.groups.push_back(BuildGroup(program, program.GetControlInfo(state.object, c), eventsLeft, state));
        program.m_codeLists.push_back(std::move(list));
    }
    CollectStringRefs(program);
}

}  // namespace qm
