// Plain output for people. Every text the tool prints passes through here, so that
// nothing taken from the examined program reaches a terminal as something it acts on:
// an escape sequence could change the window title, clear the screen or hide lines,
// and a line break inside a name could forge a line of output.
#pragma once

#include <string>
#include <string_view>

namespace qm::cli {

// The text with every control character written as an escape: "\n", "\r", "\t", else
// "\xNN" for C0 controls and DEL, "\u0080" ... "\u009F" for the C1 controls (which some
// terminals act on in UTF-8 too), and "\xNN" for each byte that is not part of valid
// UTF-8. Everything else is kept; the result is valid UTF-8.
std::string PlainText(std::string_view text);

// The same for a text of several lines that the tool itself laid out (a listing, a
// summary): its line breaks, LF or CR LF, stay as LF and its tabs stay (the listing's
// columns); every other control is escaped.
std::string PlainLines(std::string_view text);

}  // namespace qm::cli
