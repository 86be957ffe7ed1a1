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

// One procedure being listed: its record's position in the group and where decoding stands.
struct ListingFrame {
    size_t record = 0;
    ByteSpan code;
    size_t offset = 0;
    size_t constantCount = 0;  // of the constant pool; none known without the ObjectInfo
};

// Locates the code of group[index] (whose address is still its ProcDescriptor's) and sets
// the record's constant pool and first code address.
ListingFrame BeginListing(const CVBProgram& program, ProcGroup& group, size_t index, uint64_t* codeBudget) {
    ListingFrame frame;
    frame.record = index;
    ProcRecord& record = group[index];
    const uint32_t descriptorVa = record.address;
    const ProcDescriptor* descriptor = program.GetProcDescriptor(descriptorVa);
    if (!descriptor) return frame;
    const auto* info =
        reinterpret_cast<const ObjectInfo*>(program.VaToImage(descriptor->lpObjectInfo, sizeof(ObjectInfo)));
    record.constantsVa = info ? info->lpConstants : 0;
    frame.constantCount = info ? info->wConstantCount : 0;
    const ByteSpan code = program.ProcCode(descriptorVa);
    if (descriptor->wCodeSize != 0 && !code.data) return frame;
    record.address = descriptorVa - descriptor->wCodeSize;
    if (codeBudget) {
        if (code.size > *codeBudget) return frame;
        *codeBudget -= code.size;
    }
    record.listing.reserve(kListingBytesPerCodeByte * code.size);
    frame.code = code;
    return frame;
}

// Lists the instruction at the frame's offset and moves past it; false when no whole
// instruction is left.
bool ListInstruction(CVBProgram& program, ProcGroup& group, GroupListingState& state, ListingFrame& frame,
                     std::string& comment, std::string& annotation) {
    const DecodedInstruction ins = DecodeInstruction(frame.code, frame.offset);
    if (ins.status != OpcodeDecodeStatus::Ok) return false;
    comment.clear();
    annotation.clear();
    if (ins.row->HasTemplate()) {
        // Both opcode bytes were read, so the operands start inside the code.
        const size_t operandsAt = frame.offset + ins.opcodeBytes;
        const size_t operandCount = ins.size > ins.opcodeBytes ? ins.size - ins.opcodeBytes : 0;
        ExpandTemplate(program, ByteSpan{frame.code.data + operandsAt, operandCount}, group[frame.record],
                       ins.row->description, comment, annotation, group, {frame.constantCount, &state.names});
    }
    ProcRecord& record = group[frame.record];  // after the expansion: the group may have grown
    record.listing += annotation;
    AppendListingLine(record.listing, record.address + static_cast<uint32_t>(frame.offset),
                      ByteSpan{frame.code.data + frame.offset, ins.size}, ins.row->mnemonic, comment);
    frame.offset += ins.size;
    return true;
}

ProcGroup BuildGroup(CVBProgram& program, const ControlInfo* control, uint64_t& eventsLeft, uint64_t& codeBudget) {
    ProcGroup group;
    GroupListingState state;
    state.codeBudget = &codeBudget;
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

}  // namespace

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

void ListProcedure(CVBProgram& program, const ProcRecord& record, ProcGroup& group, GroupListingState* state) {
    GroupListingState local;
    GroupListingState& s = state ? *state : local;
    group.push_back(record);
    for (; s.indexed < group.size(); ++s.indexed) s.names.insert(group[s.indexed].procName);
    std::vector<ListingFrame> work{BeginListing(program, group, group.size() - 1, s.codeBudget)};
    size_t entered = group.size();
    std::string comment, annotation;
    while (!work.empty()) {
        if (!ListInstruction(program, group, s, work.back(), comment, annotation)) {
            work.pop_back();
            continue;
        }
        // Procedures the instruction called are listed before the caller goes on.
        for (size_t i = group.size(); i > entered; --i)
            work.push_back(BeginListing(program, group, i - 1, s.codeBudget));
        entered = group.size();
        s.indexed = entered;  // the expansion entered the new names itself
    }
}

const std::string& ListingText(const CVBProgram&, const ProcRecord& record) { return record.listing; }

void BuildCode(CVBProgram& program) {
    program.m_codeLists.clear();
    uint64_t controlsLeft = program.WalkBudget(sizeof(ControlInfo));
    uint64_t eventsLeft = program.WalkBudget(4);
    uint64_t codeBudget = std::min(kListedCodePerImageByte * program.m_dwImageSize, kMaxListedCode);
    const uint32_t objects = program.ObjectCount();
    for (uint32_t i = 0; i < objects; ++i) {
        const ObjectDescriptor* descriptor = program.GetObjectDescriptor(i);
        if (!descriptor || !CVBProgram::HasControls(descriptor->fObjectType)) continue;
        const OptionalObjectInfo* optional = program.GetOptionalObjectInfo(program.GetObjectInfo(descriptor));
        program.m_pCurOptionalInfo = optional;
        ProcList list;
        list.objectIndex = i;
        const uint32_t controls = program.ControlCount(optional);
        for (uint32_t c = 0; c < controls && controlsLeft > 0; ++c, --controlsLeft)
            list.groups.push_back(BuildGroup(program, program.GetControlInfo(optional, c), eventsLeft, codeBudget));
        program.m_codeLists.push_back(std::move(list));
    }
}

}  // namespace qm
