// Procedure enumeration and the code listing: one ProcRecord per event handler of every
// control and per procedure the handlers call, found by decoding each procedure (P-code,
// or machine code in a native program) once; each procedure's listing, one line per
// instruction, made when it is asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/ProcRecord.h"
#include "platform/Bytes.h"

namespace qm {

class CVBProgram;
struct OptionalObjectInfo;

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

// How many bytes of code (P-code or machine code) one BuildCode decodes in all:
// kListedCodePerImageByte per byte of the image, at most kMaxListedCode. Each procedure is
// decoded once, so a real program decodes about its code's size; a hostile file can make
// procedures overlap, multiplying the work. Procedures past the budget keep their records, with empty listings.
inline constexpr uint64_t kListedCodePerImageByte = 4;
inline constexpr uint64_t kMaxListedCode = uint64_t{16} << 20;

// How many records of called procedures one BuildCode enters in all: one per byte of the
// image, at most kMaxCalledRecords. A group holds every procedure its handlers reach, so
// controls that all reach one large call graph multiply its records; a real program enters
// far fewer (the corpus: at most about one per 280 bytes of the image). Past
// the budget, groups enter no more called procedures.
inline constexpr uint64_t kMaxCalledRecords = uint64_t{1} << 20;

// Builds m_codeLists and m_procBodies: one ProcList per object of the object table that
// has controls, one ProcGroup per control, one record per event handler followed by the
// procedures it calls; then one ProcList of one group for each object without controls
// (a module or class) whose method table holds procedures of its own, one record per
// procedure (index -1, the name the program keeps or "sub_%08X"). Each P-code procedure is decoded once, keeping what
// the records and m_stringRefs need; its listing text is made by ListingText. Objects,
// controls and handlers come from the model's walk, within its budgets. False when a budget
// was met: a procedure left undecoded or a called procedure not entered.
bool BuildCode(CVBProgram& program);

// Fills m_stringRefs from the decoded procedures of m_codeLists (BuildCode does; so does
// whoever renames handlers after it). Credits each instruction that takes a string
// constant once, to a record whose procedure holds it, the place a code view shows it: a
// handler's record when the procedure is one (a handler that other code calls is also
// listed as "sub_"), else the first record in list, group and record order. Each
// string's uses end in address order.
void CollectStringRefs(CVBProgram& program);

// The listing text of a record of m_codeLists, as the code view and the CLI show it: made
// the first time any record of its procedure asks, then kept while the program is open.
// Empty for a record with no decoded code.
const std::string& ListingText(const CVBProgram& program, const ProcRecord& record);

// The name a procedure's header gives it: "control.event" for a handler, "sub_%08X" for a
// procedure found through a call.
std::string HeaderName(const ProcRecord& record);

// A procedure is shown once however many records reach it: under its first record, followed
// by a line for each other name it is reached by: "' handler of Text1.Change too" for a
// handler, "' called as sub_00401234 too" for a procedure found through a call.
std::string AlsoLine(const ProcRecord& other);
// Where a view keeps a header for every record: the line under a later record's header,
// "' listed under [Text1.Change]".
std::string ListedUnderLine(const ProcRecord& first);

// Which records of some procedure lists show their procedures: the first record of each
// decoded procedure in list, group and record order shows it; every later one refers to
// it. One pass over the lists, which must outlive this.
class ProcedureShowings {
public:
    explicit ProcedureShowings(const std::vector<const ProcList*>& lists);
    // The record that shows record's procedure: record itself when it is the first, or
    // when it reaches no decoded procedure.
    const ProcRecord& ShownAt(const ProcRecord& record) const;
    // The later records of the procedure that first shows, one per name other than first's,
    // in order: the lines of AlsoLine.
    const std::vector<const ProcRecord*>& OtherNames(const ProcRecord& first) const;

private:
    std::unordered_map<const ProcRecord*, const ProcRecord*> m_shownAt;  // later records only
    std::unordered_map<const ProcRecord*, std::vector<const ProcRecord*>> m_otherNames;
};

// What the procedures of one object share while BuildCode lists them.
struct ListingState {
    explicit ListingState(uint32_t objectIndex = kNoObject) : objectIndex(objectIndex) {}
    uint32_t objectIndex = kNoObject;
    // The object table's objects by their ObjectInfo VA: a P-code procedure's descriptor
    // names its own object's ObjectInfo, whose method table its method calls go through.
    // Null: no procedure's object is known, and no method call resolves.
    const std::unordered_map<uint32_t, uint32_t>* objectsByInfo = nullptr;
    // Code bytes still to be decoded, and records of called procedures still to be
    // entered, shared by the objects of one BuildCode. Null: no limit.
    uint64_t* codeBudget = nullptr;
    uint64_t* recordBudget = nullptr;
    // The decoded procedures, carried from object to object: ProcDescriptor VA (native:
    // first instruction) -> index in m_procBodies.
    std::unordered_map<uint32_t, uint32_t> bodies;
    // For each body decoded here, the bodies of its callees in call order, each found in
    // `bodies` the first time the walk follows that call (kNoProcBody until then).
    std::vector<std::vector<uint32_t>> calleeBodies;
    // The group being filled: its serial number, and for each body the serial of the last
    // group that entered it as a called procedure (listed once per group). Of the group's
    // first `indexed` records, the other names of a called procedure's form
    // ("sub_%08X", which a record made by hand may have).
    uint32_t group = 1;  // above every body's initial 0
    std::vector<uint32_t> calledInGroup;
    std::unordered_set<std::string> names;
    size_t indexed = 0;
    // A budget was met: some procedure was not decoded or not entered.
    bool boundMet = false;
};

// Enters a copy of record (whose address is its ProcDescriptor's VA, or in a native program
// its first instruction's) at the end of group, with its address moved to its first P-code
// byte and constantsVa set to its object's constant pool, then every procedure it calls
// that group does not hold yet, each followed by the procedures it calls, depth first in
// call order; an explicit work list keeps deep or cyclic call chains off the stack. A descriptor, or code, outside the
// image gives an empty listing and leaves the address at the descriptor.
//
// state, when given, is carried from one call to the next (BuildCode carries it through
// every object and starts a new group at each control): a procedure is decoded once, and
// a group with many handlers is not indexed anew at each.
void ListProcedure(CVBProgram& program, const ProcRecord& record, ProcGroup& group, ListingState* state = nullptr);

// Appends one listing line for the instruction at va; bytes are the instruction's bytes
// (at most kListingShownBytes of them are shown).
void AppendListingLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view description);
// The same for a machine instruction: its mnemonic and operands ("mov ebp, esp") whole in
// the mnemonic's column, as an assembler writes them; it has no description.
void AppendMachineLine(std::string& listing, uint32_t va, ByteSpan bytes, std::string_view mnemonic,
                       std::string_view operands);

}  // namespace qm
