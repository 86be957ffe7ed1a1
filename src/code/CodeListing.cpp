#include "code/CodeListing.h"

#include <algorithm>
#include <cstdio>
#include <span>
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

// Notes what each instruction of a decoded body refers to: the procedures it calls (and
// the instruction each call is made with) and the string constants it takes.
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
            if (ref.kind == InstructionReference::Kind::Call) {
                body.callees.push_back(ref.va);
                body.calleeRows.push_back(ins.resolvedIndex);
            } else if (ref.kind == InstructionReference::Kind::String)
                body.strings.push_back({body.codeVa + static_cast<uint32_t>(offset), ref.va});
        }
        offset += ins.size;
    }
}

// The object whose ObjectInfo a P-code procedure's descriptor names, or kNoObject.
uint32_t OwningObject(const ListingState& state, const ProcDescriptor& descriptor) {
    if (!state.objectsByInfo) return kNoObject;
    const uint32_t info = descriptor.lpObjectInfo;  // a copy: the descriptor may lie unaligned
    const auto it = state.objectsByInfo->find(info);
    return it == state.objectsByInfo->end() ? kNoObject : it->second;
}

// The body of the procedure whose ProcDescriptor (native: first instruction) is at
// descriptorVa, decoded the first time it is met.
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
        body.objectIndex = OwningObject(state, *descriptor);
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
                ScanReferences(program, body, code,
                               {body.constantCount, ObjectOptionalInfo(program, body.objectIndex)});
            } else {
                state.boundMet = true;
            }
        }
    }
    const size_t callees = body.callees.size();
    program.m_procBodies.push_back(std::move(body));
    state.calledInGroup.resize(program.m_procBodies.size());
    state.calleeBodies.resize(program.m_procBodies.size());
    state.calleeBodies.back().assign(callees, kNoProcBody);
    return it->second;
}

// Notes a record of the group that was not entered through a call (those calledInGroup
// holds) if a called procedure's name could match it.
void NoteName(ListingState& state, const ProcRecord& record) {
    if (record.procName.starts_with("sub_")) state.names.insert(record.procName);
}

// Appends a copy of record, whose procedure is body, to group with its body's place and
// pool. The caller notes what the group now holds.
void Enter(CVBProgram& program, const ProcRecord& record, uint32_t body, ProcGroup& group, ListingState& state) {
    const ProcBody& b = program.m_procBodies[body];
    ProcRecord& entered = group.emplace_back(record);
    entered.body = body;
    entered.address = b.codeVa;
    if (program.m_bPCode && program.GetProcDescriptor(b.descriptorVa)) entered.constantsVa = b.constantsVa;
    state.indexed = group.size();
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
          m_recordBudget(std::min(uint64_t{program.m_dwImageSize}, kMaxCalledRecords)) {
        m_state.objectsByInfo = &m_objectsByInfo;
        m_state.codeBudget = &m_codeBudget;
        m_state.recordBudget = &m_recordBudget;
        if (!program.m_bPCode) return;
        const uint32_t count = program.ObjectCount();
        for (uint32_t i = 0; i < count; ++i)
            if (const ObjectDescriptor* descriptor = program.GetObjectDescriptor(i))
                m_objectsByInfo.try_emplace(uint32_t{descriptor->lpObjectInfo}, i);  // a copy: the record may lie unaligned
    }

    bool VisitObject(const WalkedObject& object) override {
        if (!object.hasControls || IsAlias(object.objectIndex)) return false;
        m_state.objectIndex = object.objectIndex;
        m_program.m_codeLists.push_back({object.objectIndex, {}});
        NoteList(object.objectIndex);
        return true;
    }

    // Every control gets a group with a record for each handler. A control whose class
    // is not in the catalog (another component's, or an object declared WithEvents) has
    // its handlers named by their slots here; NameComponentHandlers names them from
    // their components.
    bool VisitControl(const WalkedObject&, uint32_t, const ControlInfo* control) override {
        m_program.m_codeLists.back().groups.emplace_back();
        m_state.names.clear();
        ++m_state.group;
        m_state.indexed = 0;
        if (!control) return false;
        const uint8_t* guid = m_program.VaToImage(control->lpGuid, 16);
        m_component = !guid || !FindControlClass(ReadClassId(guid), m_classIndex);
        m_index = control->wIndex == kNoControlIndex ? 0 : control->wIndex;
        m_controlName = m_program.ToUtf8(m_program.ControlName(control));
        return true;
    }

    void VisitHandler(const WalkedObject&, const ControlInfo&, uint32_t eventIndex, uint32_t handlerVa) override {
        // The table of an object declared WithEvents or of an implemented interface begins
        // with the runtime's own methods (every such table of the corpus: its first three or
        // four slots are thunks into the runtime, an object's only handlers follow them):
        // those are no code of the program.
        if (m_component && ThunkImport(m_program, handlerVa)) return;
        ProcGroup& group = m_program.m_codeLists.back().groups.back();
        ProcRecord record;
        record.index = m_index;
        record.controlName = m_controlName;
        record.eventSlot = eventIndex;
        record.componentEvent = m_component;
        // An event beyond the catalog's names is named by its position.
        std::string_view name = m_component ? std::string_view() : EventName(m_classIndex, eventIndex);
        record.procName = m_component ? SlotEventName(eventIndex)
                          : name.empty() ? "event_" + std::to_string(eventIndex)
                                         : std::string(name);
        record.address = m_program.m_bPCode ? m_program.HandlerProcDescriptor(handlerVa)
                                            : m_program.HandlerNativeCode(handlerVa);
        ListProcedure(m_program, record, group, &m_state);
    }

    // The procedures of an object with controls that none of its handlers reaches (a form's
    // public method, which other objects call through its interface; one nothing calls) close
    // its list's last group, in slot order, without the procedures they call (each is listed
    // with its own object, as a module's are): every procedure of the object is listed.
    void ListUnreachedMethods() {
        uint64_t slotsLeft = m_program.WalkBudget(4);
        for (size_t l = 0; l < m_program.m_codeLists.size(); ++l) {
            const uint32_t objectIndex = m_program.m_codeLists[l].objectIndex;
            const ObjectDescriptor* descriptor = m_program.GetObjectDescriptor(objectIndex);
            if (!descriptor || !CVBProgram::HasControls(descriptor->fObjectType) ||
                m_program.m_codeLists[l].groups.empty())
                continue;
            m_state.objectIndex = objectIndex;
            for (const ObjectMethod& method : ObjectMethods(m_program, objectIndex, slotsLeft)) {
                if (!method.descriptorVa || m_state.bodies.count(method.descriptorVa)) continue;
                ProcRecord record;
                record.index = -1;
                record.procName = method.name.empty() ? CalledProcName(method.descriptorVa) : m_program.ToUtf8(method.name);
                record.address = method.descriptorVa;
                if (m_recordBudget == 0) return;
                --m_recordBudget;
                Enter(m_program, record, DecodeBody(m_program, method.descriptorVa, m_state),
                      m_program.m_codeLists[l].groups.back(), m_state);
            }
        }
    }

    // Every object without controls whose method table names procedures of its own (a
    // module's or a class's) gets a list of one group: those procedures in slot order,
    // without the procedures they call (each is listed with its own object).
    bool BoundMet() const { return m_state.boundMet; }

    void ListMethods() {
        uint64_t slotsLeft = m_program.WalkBudget(4);
        const uint32_t objects = m_program.ObjectCount();
        for (uint32_t i = 0; i < objects; ++i) {
            const ObjectDescriptor* descriptor = m_program.GetObjectDescriptor(i);
            if (!descriptor || CVBProgram::HasControls(descriptor->fObjectType) || IsAlias(i)) continue;
            // The walk's state: a procedure some handler already called is not decoded again.
            m_state.objectIndex = i;
            ProcGroup group;
            for (const ObjectMethod& method : ObjectMethods(m_program, i, slotsLeft)) {
                if (!method.descriptorVa) continue;
                ProcRecord record;
                record.index = -1;
                record.procName = method.name.empty() ? CalledProcName(method.descriptorVa) : m_program.ToUtf8(method.name);
                record.address = method.descriptorVa;
                Enter(m_program, record, DecodeBody(m_program, method.descriptorVa, m_state), group, m_state);
            }
            if (group.empty()) continue;
            m_program.m_codeLists.push_back({i, {std::move(group)}});
            NoteList(i);
        }
    }

private:
    // Whether object i repeats the ObjectInfo of an object listed before it; if so, it
    // becomes that list's alias.
    bool IsAlias(uint32_t i) {
        const ObjectDescriptor* descriptor = m_program.GetObjectDescriptor(i);
        const auto it = descriptor ? m_listsByInfo.find(descriptor->lpObjectInfo) : m_listsByInfo.end();
        if (it == m_listsByInfo.end()) return false;
        m_program.m_codeLists[it->second].aliases.push_back(i);
        return true;
    }
    // The last list made is object i's.
    void NoteList(uint32_t i) {
        if (const ObjectDescriptor* descriptor = m_program.GetObjectDescriptor(i))
            m_listsByInfo.try_emplace(uint32_t{descriptor->lpObjectInfo}, m_program.m_codeLists.size() - 1);
    }

    CVBProgram& m_program;
    std::unordered_map<uint32_t, size_t> m_listsByInfo;  // ObjectInfo VA -> position in m_codeLists
    uint64_t m_codeBudget;
    uint64_t m_recordBudget;
    std::unordered_map<uint32_t, uint32_t> m_objectsByInfo;  // ObjectInfo VA -> object index
    ListingState m_state;
    uint32_t m_classIndex = 0;
    bool m_component = false;  // the control's class is not in the catalog
    int32_t m_index = 0;
    std::string m_controlName;
};

}  // namespace

void CollectStringRefs(CVBProgram& program) {
    program.m_stringRefs.clear();
    // Every use in crediting order, then ordered by instruction address: the first use of
    // each address is the one credited, and each string's uses come out in address order.
    struct Use {
        uint32_t address;
        uint32_t stringVa;
        uint32_t objectIndex;
        uint32_t name;  // index in names
    };
    std::vector<Use> uses;
    std::vector<std::string> names;
    std::vector<bool> bodyDone(program.m_procBodies.size());
    for (const bool handlers : {true, false}) {
        for (const ProcList& list : program.m_codeLists) {
            for (const ProcGroup& group : list.groups) {
                for (const ProcRecord& record : group) {
                    if ((record.index != -1) != handlers) continue;
                    if (record.body >= bodyDone.size() || bodyDone[record.body]) continue;
                    bodyDone[record.body] = true;
                    const auto& bodyUses = program.m_procBodies[record.body].strings;
                    if (bodyUses.empty()) continue;
                    names.push_back(HeaderName(record));
                    for (const ProcBody::StringUse& use : bodyUses)
                        uses.push_back({use.address, use.stringVa, list.objectIndex, static_cast<uint32_t>(names.size() - 1)});
                }
            }
        }
    }
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.address < b.address; });
    for (size_t i = 0; i < uses.size(); ++i) {
        const Use& use = uses[i];
        if (i > 0 && uses[i - 1].address == use.address) continue;
        program.m_stringRefs[use.stringVa - program.m_dwImageBase].push_back(
            {use.objectIndex, names[use.name], use.address});
    }
}

namespace {

// A line's address and bytes, up to the instruction's column.
void AppendLineStart(std::string& listing, uint32_t va, ByteSpan bytes) {
    char address[16];
    std::snprintf(address, sizeof address, ":%08X  ", static_cast<unsigned>(va));
    listing += address;

    std::string hex = HexBytes(std::span<const uint8_t>(bytes.data, std::min(bytes.size, kListingShownBytes)));
    hex.resize(2 * kListingShownBytes, ' ');
    listing += hex;
    listing += '\t';
}

}  // namespace

void AppendListingLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view description) {
    AppendLineStart(listing, va, bytes);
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

void AppendMachineLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view operands) {
    AppendLineStart(listing, va, bytes);
    listing += '\t';
    listing += mnemonic;
    if (!operands.empty()) {
        listing += ' ';
        listing += operands;
    }
    listing += "\r\n";
}

void ListProcedure(CVBProgram& program, const ProcRecord& record, ProcGroup& group, ListingState* state) {
    ListingState local;
    ListingState& s = state ? *state : local;
    for (; s.indexed < group.size(); ++s.indexed) NoteName(s, group[s.indexed]);
    // Each frame: a body and the next of its callees to enter.
    struct Frame {
        uint32_t body;
        size_t next;
    };
    const uint32_t first = DecodeBody(program, record.address, s);
    Enter(program, record, first, group, s);
    NoteName(s, group.back());
    std::vector<Frame> work{{first, 0}};
    while (!work.empty()) {
        Frame& top = work.back();
        const std::vector<uint32_t>& callees = program.m_procBodies[top.body].callees;
        if (top.next == callees.size()) {
            work.pop_back();
            continue;
        }
        const size_t call = top.next++;
        const uint32_t callee = callees[call];
        if (!s.names.empty() && s.names.count(CalledProcName(callee))) continue;
        if (s.recordBudget && *s.recordBudget == 0) {
            s.boundMet = true;
            continue;
        }
        uint32_t body = s.calleeBodies[top.body][call];
        if (body == kNoProcBody) {
            const uint32_t caller = top.body;
            body = DecodeBody(program, callee, s);  // may move callees
            s.calleeBodies[caller][call] = body;
        }
        // Already in the group: listed once per group.
        if (s.calledInGroup[body] == s.group) continue;
        if (s.recordBudget) --*s.recordBudget;
        s.calledInGroup[body] = s.group;
        ProcRecord called;
        called.index = -1;
        called.procName = CalledProcName(callee);
        called.address = callee;
        Enter(program, called, body, group, s);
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

std::string AlsoLine(const ProcRecord& other) {
    return other.index == -1 ? "' called as " + HeaderName(other) + " too" : "' handler of " + HeaderName(other) + " too";
}

std::string ListedUnderLine(const ProcRecord& first) { return "' listed under [" + HeaderName(first) + "]"; }

ProcedureShowings::ProcedureShowings(const std::vector<const ProcList*>& lists) {
    struct First {
        const ProcRecord* record;
        std::unordered_set<std::string> names;  // its own and those of m_otherNames
    };
    std::unordered_map<uint32_t, First> first;  // by body
    for (const ProcList* list : lists)
        for (const ProcGroup& group : list->groups)
            for (const ProcRecord& record : group) {
                if (record.body == kNoProcBody) continue;
                const auto [it, fresh] = first.try_emplace(record.body, First{&record, {}});
                if (fresh) {
                    it->second.names.insert(HeaderName(record));
                    continue;
                }
                m_shownAt.emplace(&record, it->second.record);
                if (it->second.names.insert(HeaderName(record)).second) m_otherNames[it->second.record].push_back(&record);
            }
}

const ProcRecord& ProcedureShowings::ShownAt(const ProcRecord& record) const {
    const auto it = m_shownAt.find(&record);
    return it == m_shownAt.end() ? record : *it->second;
}

const std::vector<const ProcRecord*>& ProcedureShowings::OtherNames(const ProcRecord& first) const {
    static const std::vector<const ProcRecord*> kNone;
    const auto it = m_otherNames.find(&first);
    return it == m_otherNames.end() ? kNone : it->second;
}

bool BuildCode(CVBProgram& program) {
    program.m_codeLists.clear();
    program.m_procBodies.clear();
    CodeBuilder builder(program);
    WalkObjects(program, builder);
    builder.ListUnreachedMethods();
    builder.ListMethods();
    CollectStringRefs(program);
    return !builder.BoundMet();
}

}  // namespace qm
