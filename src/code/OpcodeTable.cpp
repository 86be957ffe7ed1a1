/*
 * Decodes one P-code instruction at a position of a bounded span without reading past it.
 * DecodeOpcode turns one or two opcode bytes into a row index, and DecodeInstruction resolves that
 * row through kResolvedOpcodes and measures the instruction from the row's length. Any shortfall
 * is reported as End or Truncated.
 */
#include "code/OpcodeTable.h"

namespace qm {

// Indexing kResolvedOpcodes is guarded because callers may pass an index past the table.
uint16_t ResolveOpcodeIndex(uint16_t index) { return index < kOpcodeCount ? kResolvedOpcodes[index] : index; }

const OpcodeInfo* ResolveOpcode(uint16_t index) {
    if (index >= kOpcodeCount) return nullptr;
    return &kOpcodeTable[ResolveOpcodeIndex(index)];
}

DecodedOpcode DecodeOpcode(ByteSpan code, size_t offset) {
    DecodedOpcode out;
    uint8_t b0 = 0;
    if (!code.ReadU8(offset, b0)) return out;  // End
    if (!IsLeadByte(b0)) {
        out.status = OpcodeDecodeStatus::Ok;
        out.index = OpcodeIndex(b0);
        out.opcodeBytes = 1;
        return out;
    }
    out.opcodeBytes = 2;
    uint8_t b1 = 0;
    if (!code.ReadU8(offset + 1, b1)) {  // offset < code.size, so no overflow
        out.status = OpcodeDecodeStatus::Truncated;
        return out;
    }
    out.status = OpcodeDecodeStatus::Ok;
    out.index = OpcodeIndex(b0, b1);
    return out;
}

DecodedInstruction DecodeInstruction(ByteSpan code, size_t offset) {
    DecodedInstruction out;
    const DecodedOpcode op = DecodeOpcode(code, offset);
    out.status = op.status;
    out.opcodeBytes = op.opcodeBytes;
    if (op.status != OpcodeDecodeStatus::Ok) return out;

    out.index = op.index;
    out.resolvedIndex = ResolveOpcodeIndex(op.index);
    out.row = &kOpcodeTable[out.resolvedIndex];

    // offset + opcodeBytes <= code.size here, since both opcode bytes were read.
    const size_t operands = offset + op.opcodeBytes;
    size_t length = 0;  // counted from the last opcode byte
    // The count word follows the opcode bytes; for example, w = 5 gives a length of 8, counted
    // from the last opcode byte.
    if (out.row->length == kVariableLength) {
        uint16_t w = 0;
        if (!code.ReadU16(operands, w)) {
            out.status = OpcodeDecodeStatus::Truncated;
            return out;
        }
        length = static_cast<size_t>(w) + 3;
    } else {
        length = static_cast<size_t>(out.row->length);
    }
    // Converts to a size counted from the first byte. A two-byte row of length 0 gives size 1, so
    // decoding resumes at its second byte.
    out.size = (op.opcodeBytes - 1u) + length;
    // row and size stay set on Truncated, so a caller can see how many bytes were needed.
    if (!code.Contains(offset, out.size)) out.status = OpcodeDecodeStatus::Truncated;
    return out;
}

}  // namespace qm
