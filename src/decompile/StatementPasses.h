// Def-use passes over the statements of one procedure, in code order before structuring:
// each rewrites the statements where the uses of a local show what the source wrote
// (a literal passed by reference, a ParamArray call, a discarded result, a Case list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "decompile/Expression.h"
#include "decompile/Structure.h"

namespace qm {

// Stores of literals looked through for the call that takes them by reference: no call of a
// real program passes that many literals.
inline constexpr size_t kMaxLiteralRun = 64;

bool IsNameChar(char c);
// Where name stands as a whole word in text (not after a dot: another object's member), from
// `from` on; npos when nowhere.
size_t FindWord(const std::string& text, const std::string& name, size_t from = 0);
// How often the statements name each local ("var_8C"), other objects' members not counted.
std::map<std::string, size_t> LocalNameUses(const std::vector<Stmt>& stmts);
// Whether the statement jumps to a code offset (its Label's).
bool JumpsTo(const Stmt& s);

// The passes. work: the statements the passes may still look through (kMaxFoldWork a
// procedure), spent by each.
void JoinCaseLists(std::vector<Stmt>& stmts);
// localTypes: the types the locals were stored as.
void InlineByRefLiterals(std::vector<Stmt>& stmts, const std::map<int32_t, ValueType>& localTypes, size_t& work);
void PackParamArrays(std::vector<Stmt>& stmts, size_t& work);
void DropDiscardedResults(std::vector<Stmt>& stmts);

}  // namespace qm
