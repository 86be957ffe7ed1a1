#include "cli/Output.h"

#include "platform/ControlEscapes.h"

namespace qm::cli {

std::string PlainText(std::string_view text) { return EscapeControls(text, false); }

std::string PlainLines(std::string_view text) { return EscapeControls(text, true); }

}  // namespace qm::cli
