// The P-code opcode table: everything known about the VB5/VB6
// runtime's instruction set, as one constant table of 1531 rows, and the lookups
// that the disassembler, the listing and the code view
// use. The rows themselves live in OpcodeData.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Bytes.h"

namespace qm {

// One row per opcode value.
struct OpcodeInfo {
    // The opcode as two or four uppercase hexadecimal digits, lead byte first
    // ("F5", "FB01"). For people checking the table; no lookup uses it.
    std::string_view hexText;
    // n > 0: the instruction occupies n bytes counted from its last opcode byte.
    // -1 (kVariableLength): the 16-bit word w after the opcode gives length w + 3.
    // 0: the instruction consumes only its lead byte (two-byte rows only).
    // In an alias row: the opcode it stands for, low byte first (see AliasTargetIndex).
    int16_t length;
    // 1 to 22 characters; "DOC" marks an alias row, "Unknown" an unassigned opcode.
    // Kept exactly as the reference table gives it (FCF8 is "FStAd " with a trailing blank).
    std::string_view mnemonic;
    // The description template, exact, trailing blanks included; empty when the row
    // has none (no row has an empty template). Alias rows carry none: the reference table gives
    // no text for them and none is ever shown.
    std::string_view description;

    constexpr bool IsAlias() const { return mnemonic == "DOC"; }
    constexpr bool IsUnknown() const { return mnemonic == "Unknown"; }
    constexpr bool IsVariableLength() const { return !IsAlias() && length == -1; }
    constexpr bool HasTemplate() const { return !description.empty(); }
};

inline constexpr size_t kOpcodeCount = 1531;
inline constexpr size_t kSingleByteOpcodeCount = 251;  // 00 to FA
inline constexpr uint8_t kFirstLeadByte = 0xFB;        // FB to FF lead a two-byte opcode
inline constexpr int16_t kVariableLength = -1;
inline constexpr std::string_view kAliasMnemonic = "DOC";
inline constexpr std::string_view kUnknownMnemonic = "Unknown";
// Every alias chain of the table ends within this many steps (FB04 -> FB00 -> 01).
inline constexpr int kMaxAliasSteps = 2;

// The table, in index order: every row, aliases and "Unknown" included, in the order
// in which the code view registers the mnemonics.
extern const std::array<OpcodeInfo, kOpcodeCount> kOpcodeTable;
// For each row, the row its alias chain ends at (the row itself when it is no alias).
extern const std::array<uint16_t, kOpcodeCount> kResolvedOpcodes;

constexpr bool IsLeadByte(uint8_t b) { return b >= kFirstLeadByte; }

// The index rule: a single-byte opcode b0 (00-FA) is row b0; a lead byte b0 (FB-FF)
// with its second byte b1 is row 251 + (b0 - 251) * 256 + b1. b1 is ignored when b0
// is not a lead byte.
constexpr uint16_t OpcodeIndex(uint8_t b0, uint8_t b1 = 0) {
    if (!IsLeadByte(b0)) return b0;
    return static_cast<uint16_t>(kSingleByteOpcodeCount + (b0 - kFirstLeadByte) * 256u + b1);
}

// The row an alias row stands for: its length field read as the two bytes of an
// instruction stream, low byte first, and decoded with the index rule (0x003E is
// 3E, 0x02FB is FB02, 0x00FB is FB00). Meaningful for alias rows only.
constexpr uint16_t AliasTargetIndex(const OpcodeInfo& row) {
    const auto raw = static_cast<uint16_t>(row.length);
    return OpcodeIndex(static_cast<uint8_t>(raw & 0xFF), static_cast<uint8_t>(raw >> 8));
}

// Follows aliases from the row at index until a row that is not "DOC"; returns that
// row's index. An index outside the table is returned unchanged.
uint16_t ResolveOpcodeIndex(uint16_t index);
// The resolved row of index, or null for an index outside the table.
const OpcodeInfo* ResolveOpcode(uint16_t index);

// Outcome of decoding at a position of a bounded span.
enum class OpcodeDecodeStatus {
    Ok,         // the whole instruction lies inside the span
    End,        // the position is at or past the end of the span: no instruction
    Truncated,  // an instruction starts here but does not fit in the span
};

// "Decode opcode": the row index of the instruction whose first byte is
// at offset, and how many opcode bytes it has (1, or 2 after a lead byte). Reads one
// byte, and the second only after a lead byte. A lead byte on the span's last byte
// is Truncated: the second byte is never read past the end.
struct DecodedOpcode {
    OpcodeDecodeStatus status = OpcodeDecodeStatus::End;
    uint16_t index = 0;       // row of the opcode as written (may be an alias); set when Ok
    uint8_t opcodeBytes = 0;  // 1 or 2; set when Ok, and 2 for a lone lead byte
};
DecodedOpcode DecodeOpcode(ByteSpan code, size_t offset);

// One instruction as the listing needs it.
struct DecodedInstruction {
    OpcodeDecodeStatus status = OpcodeDecodeStatus::End;
    uint16_t index = 0;               // row of the opcode as written (may be an alias)
    uint16_t resolvedIndex = 0;       // row after alias resolution
    const OpcodeInfo* row = nullptr;  // the resolved row: length, mnemonic, template
    uint8_t opcodeBytes = 0;          // 1 or 2; operands start at offset + opcodeBytes
    // Bytes from the instruction's first byte to the start of the next instruction:
    // (opcodeBytes - 1) + n, n being the resolved row's length, or w + 3 for a
    // variable-length row. A two-byte row of length 0 has size 1 (its lead byte
    // only; decoding goes on at its second byte).
    size_t size = 0;
};

// Decodes the instruction whose first byte is at offset of code, never reading
// outside code. Status:
//   Ok         index, resolvedIndex, row, opcodeBytes and size are set, and
//              offset + size <= code.size.
//   End        offset >= code.size; nothing else is set.
//   Truncated  the instruction does not fit: a lead byte without its second byte
//              (only opcodeBytes is set, to 2; row is null), a variable-length row
//              whose count word is cut off (row set, size 0), or an instruction
//              longer than what is left (row and size set, offset + size > code.size).
DecodedInstruction DecodeInstruction(ByteSpan code, size_t offset);

}  // namespace qm
