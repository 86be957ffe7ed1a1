// Texts taken from the examined program, made safe to show: every control character
// written as an escape, so that nothing reaches a terminal or a list cell as something it
// acts on (an escape sequence, a line break that forges a line, a row that hides text).
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The UTF-8 text with every control character written as an escape: "\n", "\r", "\t", else
// "\xNN" for C0 controls and DEL, "\u0080" ... "\u009F" for the C1 controls (which some
// terminals act on in UTF-8 too), and "\xNN" for each byte that is not part of valid
// UTF-8. Everything else is kept; the result is valid UTF-8. keepLines: line breaks (LF or
// CR LF) stay as LF and tabs stay, for a text laid out in lines and columns.
std::string EscapeControls(std::string_view text, bool keepLines = false);

}  // namespace qm
