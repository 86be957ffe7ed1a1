// A command line split into its words as a POSIX shell splits them, with no shell: the
// runner command is typed by the user, who quotes as in a terminal, and is started
// directly, so nothing in it is expanded or run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Blanks (space, tab, newline) separate words. 'single quotes' keep every character up to
// the next one; "double quotes" keep every character but a backslash before $ ` " \ or a
// newline, which stands for that character (before a newline, for nothing); outside quotes a
// backslash keeps the next character (a backslash and newline join the lines). Quoted
// parts join the word they touch; "" and '' make an empty word. No expansion of any kind.
// Nothing for an unterminated quote or a trailing backslash.
std::optional<std::vector<std::string>> SplitCommandLine(std::string_view line);

}  // namespace qm
