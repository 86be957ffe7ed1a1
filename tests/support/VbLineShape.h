// Whether a line of decompiled source is Visual Basic: a comment, a label, or a statement of
// the language's shapes with well-formed expressions. A small recursive-descent reader of
// the statements the decompiler writes, for tests: it checks the shape, not the meaning.
#pragma once

#include <string_view>

namespace qm::test {

// True when line (indentation allowed) is empty, a comment, a label or one statement or
// several joined by ":" (a one-line If included), each of a shape the language has.
bool IsVbLine(std::string_view line);

}  // namespace qm::test
