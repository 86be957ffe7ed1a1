// The program's symbols for other tools: every event handler, every procedure found
// through a call and every string constant, with an address and a name
// ("frmMain.cmdGo_Click", "Module1.ParseHeader", "str_Hello_world"), written in a form
// the tool imports. The addresses are those the code listing shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/ProjectNotes.h"

namespace qm {

class CVBProgram;

enum class SymbolKind { Handler, Procedure, String };

struct ProgramSymbol {
    uint32_t address = 0;  // VA
    SymbolKind kind = SymbolKind::Handler;
    std::string object;  // the object's name, UTF-8; empty for a string
    std::string name;    // the full name, UTF-8, before a tool's rules are applied
    bool code = false;   // machine code starts here (a native program's procedure)
};

// Every symbol of a program opened with its code listing and strings, each address once
// (a handler's name wins over the name of the same procedure found through a call), in
// address order; notes rename procedures.
std::vector<ProgramSymbol> CollectSymbols(const CVBProgram& program, const ProjectNotes& notes);

enum class SymbolFormat { Ghidra, Ida, X64dbg, Radare2, Json };
// "ghidra", "ida", "x64dbg", "radare2" (or "r2"), "json".
std::optional<SymbolFormat> SymbolFormatByName(std::string_view name);
// The file name extension the format's file usually has: "txt", "idc", "dd32", "r2", "json".
std::string_view SymbolFormatExtension(SymbolFormat format);

// A name as the tool accepts it: Ghidra, IDA and radare2 take ASCII letters, digits, '_'
// and '.' (anything else becomes '_', a leading digit gets '_' before it); x64dbg and
// JSON keep the text, with blanks and control characters as '_'.
std::string SymbolNameFor(SymbolFormat format, std::string_view name);

// The import file of format for symbols of program, with the notes' comments where the
// format has comments: Ghidra's ImportSymbolsScript.py lines ("name 0xADDRESS f|l"), an
// IDC script, an x64dbg database (JSON, addresses relative to the module), radare2
// commands, or the symbols as JSON. Names are made unique within the file where the
// tool needs them unique.
std::string WriteSymbols(const CVBProgram& program, const std::vector<ProgramSymbol>& symbols,
                         const ProjectNotes& notes, SymbolFormat format);

}  // namespace qm
