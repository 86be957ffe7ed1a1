// The form text writer: one decoded form-like object (form, MDI form, user control,
// property page, designer) as the text Visual Basic reads (.frm, .ctl, .pag, .Dsr),
// with its lists and pictures appended to the companion .frx file. The visual
// description only: no code and no attribute lines.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "export/TypeLib.h"
#include "model/FormRecords.h"
#include "model/VBProgram.h"
#include "platform/Bytes.h"
#include "platform/Messages.h"

namespace qm {

// What the writer needs besides the control list.
struct FormTextContext {
    ByteSpan bytes;                               // the bytes the entries point into (the working copy)
    std::span<const ComponentEntry> components;   // the program's external components
    const TypeLibLoader* typeLibs = nullptr;      // null: no reference lines
    IMessageSink* sink = nullptr;                 // file errors; null: not shown
    unsigned codePage = 1252;                     // the program's code page: every text of the file is in it
};

// The context for a loaded program.
FormTextContext ContextOf(const CVBProgram& program, const TypeLibLoader* typeLibs, IMessageSink* sink);

// The companion file of a form text file: its last three characters replaced by "frx".
std::string FrxPath(const std::string& targetPath);

// Writes the form text of list to targetPath (truncating it) and appends its binary
// values to the companion file; trailer (text already in the file's code page and line
// ends, such as a code section) follows the controls. 1 when done; 0 when the target
// could not be created (nothing shown) or a line outside the properties could not be
// written (shown).
int WriteFormText(const std::string& targetPath, const ControlList& list, const FormTextContext& context,
                  std::string_view trailer = {});

// Writes the lines of the record's property index at depth (three spaces a level) to
// target; the record is there for what a value alone does not say (a user scale's size
// comes from the client area). A value that does not lie whole in context.bytes writes
// nothing. False when a file error interrupted the property (shown through the sink).
bool WritePropertyText(std::FILE* target, const ControlRecord& record, size_t index, int depth,
                       const std::string& frxPath, const FormTextContext& context);

}  // namespace qm
