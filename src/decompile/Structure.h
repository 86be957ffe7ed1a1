// The second phase of decompiling: the statements a replay of the stack machine gives, in
// code order with their jumps and labels, become If, loops and For (GoTo only where nothing
// fits), written as indented lines; passes over the lines then restore the forms the
// compiler flattened (Select Case, one-line If, With blocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "decompile/Decompiler.h"
#include "decompile/Expression.h"

namespace qm {

inline constexpr size_t kNoStatement = SIZE_MAX;
// Lines or statements the With and Select Case folds may look through in one procedure:
// each fold looks through the procedure once, and hostile code could hold thousands.
inline constexpr size_t kMaxFoldWork = size_t{1} << 22;
// Bytes after the last return that no jump reaches, kept as a comment.
inline constexpr std::string_view kNotReached = "' (not reached) ";

// One statement of the procedure in code order, before its structure is found.
struct Stmt {
    enum class Kind { Text, Label, CondJump, Jump, ForHead, ForNext, EachHead, EachNext, Exit, ToLabel };
    Stmt(Kind k = Kind::Text, std::string t = {}, int p = kPrecAtom) : kind(k), text(std::move(t)), prec(p) {}
    Kind kind = Kind::Text;
    std::string text;       // Text: the line; CondJump: the condition; ForHead, EachHead: after "For ";
                            // ToLabel: the keywords before the label
    int prec = kPrecAtom;   // CondJump: the condition's precedence
    uint32_t offset = 0;    // Label: its code offset; jumps: the target's
    bool whenTrue = false;  // CondJump: jumps when the condition holds
    size_t target = kNoStatement;  // jumps: the index of the target's Label
    // Label: an empty source line starts there (End If, Else), where the code marks where
    // each line starts (a procedure that handles errors, whose Resume needs them).
    bool emptyLine = false;
    // CondJump, ForHead, EachHead: an operand is not understood; the lines of its structure
    // are written as comments, so that no line that is not Visual Basic stands in the code.
    bool unknown = false;
    // Text that stores a call's result: the call's own statement, written instead when no
    // other statement names the slot (the source discarded the result).
    std::string discarded;
};

// "' (source cut at N bytes)": the note where the text reaches its budget.
std::string SourceCutNote(const DecompileLimits& limits);

// The lines of the statements, indented by their depth. hasLines: the code marks where each
// source line starts (a block If then ends with a line of no code, End If). exit: the
// statement that leaves the procedure.
std::vector<std::string> StructureLines(const std::vector<Stmt>& stmts, const DecompileLimits& limits,
                                        std::string_view exit, bool hasLines);

// Passes over the written lines.
// The compiler's Select Case: a copy of the selector in a temporary and an If/ElseIf chain
// testing it. declared: the locals the return frees, which hold the source's variables and
// the Variant copies of Select Case alike.
void FoldSelectCase(std::vector<std::string>& lines, std::string_view exit, const std::set<std::string>& declared);
// A block If around a lone Exit or GoTo as the one-line If.
void FoldOneLineIf(std::vector<std::string>& lines);
// The lines inside With blocks one level deeper.
void IndentWith(std::vector<std::string>& lines);
// A Boolean Function's stores of -1 and 0 as True and False.
void NameTruthValues(std::vector<std::string>& lines, const std::string& name);
// The offsets of the "var_" locals the lines name.
std::set<uint32_t> LocalsIn(const std::vector<std::string>& lines);

}  // namespace qm
