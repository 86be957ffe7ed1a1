// The P-code decompiler: rebuilds a listed procedure as Visual Basic source. Each
// procedure is decoded with the disassembler's decoder; its evaluation stack is replayed
// into expressions and statements, and the branch graph into If, loops and For. What
// is not understood stays visible as a comment with the instruction: nothing is
// dropped, nothing invented. Every loop carries a budget (hostile input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

#include "decompile/ProcedureKind.h"
#include "model/FormRecords.h"
#include "model/ObjectMethods.h"
#include "model/ProcRecord.h"
#include "model/RunBudget.h"

namespace qm {

class CVBProgram;

// Budgets of one procedure. A real procedure stays far below each.
struct DecompileLimits {
    size_t maxInstructions = 65536;  // a procedure holds at most 64 KiB of code
    size_t maxStackDepth = 256;      // deeper: the stack is cut, the cut values commented
    size_t maxNesting = 40;          // deeper blocks are written flat, with labels
    size_t maxTextSize = 1u << 20;   // the source is cut there, with a note
    // Instructions decoded looking for a procedure's return, which tells its kind.
    size_t maxKindWork = size_t{1} << 18;
};

// How the procedures of a program use their variables, where that tells a Boolean from an
// Integer (both are 16-bit and stored alike): an object's own variable by the constant pool
// of its code and its decompiled name ("mvar_48"); a global, which every object reaches
// through an entry of its own pool, by its address and what follows its name ("" for
// "gvar_000B", ".field_28" for "gvar_0002.field_28").
struct VariableUses {
    using Key = std::pair<uint32_t, std::string>;
    std::set<Key> asBoolean;  // tested as a condition as it is, or given a comparison's result
    std::set<Key> asInteger;  // counted with, or given or compared with another number
    std::set<Key> comparedWithTruth;  // compared with -1 or 0
    std::set<Key> withTrue;           // given or compared with -1
    std::set<Key> givenOther;         // given a value other than -1, 0, a number or a truth value
    // Whether the uses prove key a Boolean: tested or given a truth value, or only ever
    // given -1 and 0 and compared with them, -1 among them; never counted with.
    bool Boolean(const Key& key) const;
};

struct ProjectObjectTable;

// What decompiling needs from a procedure's object beyond the record.
struct DecompileObject {
    // The names a control reference's index selects: the form-like object itself ("Me")
    // first, then its controls by the indexes their records prove (FindObjectControls); an
    // empty name where nothing proves one.
    std::vector<std::string> controlNames;
    // The same names, for finding one (a form may list thousands).
    std::set<std::string, std::less<>> controlNameSet;
    // The catalog class of the form-like object itself: its own members, which the code
    // reaches through the object's own interface, are that class's.
    bool hasOwnClass = false;
    uint32_t ownClass = 0;
    // How the source names the object itself for those members: "Me" in a form,
    // "UserControl" and "PropertyPage" in theirs.
    std::string ownName = "Me";
    // Per procedure group (the object's control array): the control belongs to a
    // control array, whose handlers take Index As Integer first.
    std::vector<bool> controlArray;
    // The names of the object's control arrays.
    std::set<std::string, std::less<>> arrayNames;
    // Where a first pass over the program gathers the uses of its variables; null when
    // decompiling.
    VariableUses* uses = nullptr;
    // The program's own classes, forms and user controls: code reaches their public
    // procedures through their own interfaces, whose identifiers the constant pools point to.
    struct ProjectObject {
        std::string name;
        uint32_t infoVa = 0;                   // its ObjectInfo, by which New names the class
        const uint8_t* interfaceId = nullptr;  // 16 bytes of the image; null when none
        std::vector<InterfaceMember> members;
        // A form-like object: the catalog class of its own members (Show, Caption).
        bool hasOwnClass = false;
        uint32_t ownClass = 0;
        // A form's own instance, the global variable its name stands for in code; 0 for none.
        uint32_t instanceVa = 0;
        // Such a form's names that its control references' indexes select (as controlNames),
        // and the classes of its controls of other components (as componentClasses).
        std::vector<std::string> controlNames;
        std::map<std::string, std::string, std::less<>> componentClasses;
    };
    std::shared_ptr<const ProjectObjectTable> project;  // never null once made
    // The object's event handlers by ProcDescriptor VA, as a call through Me names them,
    // with the parameter count of their event (and Index in a control array).
    struct Handler {
        std::string name;
        size_t params = 0;
    };
    std::map<uint32_t, Handler> handlers;
    // The controls of other components by name: their class (the component's own name for
    // it), whose type library names what the code reads from them late-bound.
    std::map<std::string, std::string, std::less<>> componentClasses;
};

// The program's own objects, found once for all the lists of one run: the table reads
// every object's method records and the facts of the procedures' kinds, then replays the
// procedures of every list once for the Booleans, all within the run's work budget, which
// every list decompiled with the table spends from as well.
struct ProjectObjectTable {
    std::vector<DecompileObject::ProjectObject> objects;
    // Entries of objects by object index: a procedure's calls through Me reach its own
    // object's members.
    std::map<uint32_t, size_t> byObjectIndex;
    // The objects the program lists code for: a procedure of one of them that another
    // object's code calls is shown under its own object.
    std::set<uint32_t> objectsWithLists;
    // The decoded forms by their object's name as the program holds it.
    std::map<std::string, const ControlList*, std::less<>> forms;
    // The module and global variables the program's procedures use as Booleans and never as
    // numbers: a literal -1 or 0 they are given or compared with is True or False. Found by
    // a first pass over every list, since a form may set a module's variable that only
    // another object's code tests.
    std::set<VariableUses::Key> booleans;
    // The run's work budget: the one given to MakeProjectObjectTable, else the table's own.
    RunBudget* run = nullptr;
    mutable RunBudget ownRun = RunBudget::Unlimited();
    ProcedureFacts procedureFacts;
    // The kinds of the procedures the lists hold or call, by ProcDescriptor VA: each is
    // found once for the run, not once per list or caller.
    mutable std::unordered_map<uint32_t, ProcedureKind> kinds;
};
// run: the budget of the run the table serves; null: one sized to the program.
std::shared_ptr<const ProjectObjectTable> MakeProjectObjectTable(const CVBProgram& program, RunBudget* run = nullptr);

// Built from the decoded forms (m_forms) and the object's controls; project is found when
// not given (a caller decompiling several lists finds it once).
DecompileObject MakeDecompileObject(const CVBProgram& program, const ProcList& list,
                                    std::shared_ptr<const ProjectObjectTable> project = nullptr);

// The source of one record: its header line, Dim lines, body and End line. controlArray:
// the record's control is an element of a control array.
std::string DecompileProcedure(const CVBProgram& program, const ProcRecord& record, const DecompileObject& object,
                               bool controlArray, const DecompileLimits& limits = {});

// One decompiled record of a procedure list, in list order.
struct DecompiledProcedure {
    size_t group = 0;
    size_t record = 0;
    // false: an earlier record of the list, at sameAs, holds the same procedure; source is
    // then empty.
    bool firstOfBody = true;
    size_t sameAs = 0;  // index in the list's DecompiledProcedure vector
    std::string source;
};
// Every record of list; a procedure that several records reach (handlers of several
// events, calls from several groups) is decompiled once, at its first record. Each
// procedure spends from the run's work budget (the project table's); past it, a record's
// source is a note that says so.
std::vector<DecompiledProcedure> DecompileList(const CVBProgram& program, const ProcList& list,
                                               const DecompileLimits& limits = {},
                                               std::shared_ptr<const ProjectObjectTable> project = nullptr);

// The source of a list's procedures, each once, with a line under each that names every
// other handler record of the same procedure ("' handler of Text1.Change too"); the
// procedures past the run's output budget are left out.
std::string JoinedSource(const ProcList& list, const std::vector<DecompiledProcedure>& procedures, RunBudget& run);


// The name a decompiled procedure found through a call is given: "proc_%08X" of its
// ProcDescriptor's VA, the VA the listing's "sub_" name gives.
std::string DecompiledProcName(uint32_t descriptorVa);

}  // namespace qm
