// Procedure enumeration and the code listing: one ProcRecord per event handler of every
// control, and in a P-code program each procedure's listing, one line per instruction,
// with the procedures the handlers call found and listed along the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "code/ProcRecord.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;

// A listing line, field by field at fixed character positions:
//   0   ":%08X  "  the instruction's address
//   11  its first bytes as hexadecimal pairs, padded to 16 characters, a tab
//   28  a tab, the mnemonic padded to 19 characters, a tab (a longer mnemonic keeps
//       its first 20 characters and loses the tab)
//   49  ';' and the expanded description, then "\r\n"
inline constexpr size_t kListingBytesColumn = 11;
inline constexpr size_t kListingMnemonicColumn = 28;
inline constexpr size_t kListingDescriptionColumn = 49;
inline constexpr size_t kListingShownBytes = 8;
inline constexpr size_t kListingMnemonicWidth = 19;
// Room reserved for a listing per byte of P-code; the text grows past it when needed.
inline constexpr size_t kListingBytesPerCodeByte = 50;

// How many bytes of P-code one BuildCode lists in all: kListedCodePerImageByte per byte of
// the image, at most kMaxListedCode. A real program lists each procedure once per control
// that reaches it, about its image's size in all (the largest sample: 0.8x, whose listing
// text is 20 times its file); a hostile file can make procedures overlap and controls
// share them, multiplying the work and the text. Procedures past the budget keep their
// records, with empty listings.
inline constexpr uint64_t kListedCodePerImageByte = 4;
inline constexpr uint64_t kMaxListedCode = uint64_t{16} << 20;

// Builds m_codeLists: one ProcList per object of the object table that has controls,
// one ProcGroup per control, one record per event handler followed by the procedures
// its listing found. Controls and events are visited within the model's walk budget.
// Sets m_pCurOptionalInfo to each object's OptionalObjectInfo as it goes (the
// disassembler reads the object's method table through it).
void BuildCode(CVBProgram& program);

// The listing text of a record of m_codeLists, as the code view and the CLI show it.
const std::string& ListingText(const CVBProgram& program, const ProcRecord& record);

// Enters a copy of record (whose address is its ProcDescriptor's VA) at the end of group
// and lists it: the record's address becomes its first P-code byte, its constantsVa its
// object's constant pool. Every procedure the listing calls that group does not hold yet
// is entered after it and listed, depth first, before the caller's next instruction; an
// explicit work list keeps deep or cyclic call chains off the stack. Decoding ends at the
// first instruction that does not fit in the procedure's code (a lead byte on its last
// byte included): that instruction gets no line. A descriptor, or code, outside the image
// gives an empty listing and leaves the address at the descriptor. Constants are read
// only at pool indexes below the owning object's wConstantCount.
//
// state, when given, is carried from one call to the next while one group is filled
// (BuildCode keeps one per group), so that a group with many handlers is not indexed
// anew at each.
struct GroupListingState {
    // Code bytes still to be listed, shared by the groups of one BuildCode: a procedure
    // larger than what is left gets an empty listing. Null: no limit.
    uint64_t* codeBudget = nullptr;
    // The procName of the group's first `indexed` records.
    std::unordered_set<std::string> names;
    size_t indexed = 0;
};
void ListProcedure(CVBProgram& program, const ProcRecord& record, ProcGroup& group,
                   GroupListingState* state = nullptr);

// Appends one listing line for the instruction at va; bytes are the instruction's bytes
// (at most kListingShownBytes of them are shown).
void AppendListingLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view description);

}  // namespace qm
