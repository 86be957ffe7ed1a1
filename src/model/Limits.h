// What a real program can hold, as the model bounds its reads. The loader lets sections
// overlap, so one block of a file can be mapped many times and "fits in the image" is no
// bound on work: each text the model reads has a longest length for its kind, and each
// list a length no real program comes near. Texts longer than their kind allows are cut
// (names shown to people) or are no text at all (names that must match exactly).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

// A file name: a DLL, an external component, a help file, a declared function's library.
// Windows paths end at 260 characters.
inline constexpr size_t kMaxFileNameText = 260;
// A name VB gives out: project, object, control, control class, imported or declared
// function. VB refuses identifiers over 255 characters.
inline constexpr size_t kMaxIdentifierText = 255;
// A project text typed by the author: title, description. Far beyond what the project
// dialog lets one type.
inline constexpr size_t kMaxProjectText = 1024;

// Descriptors of the bound-import or import table looked at for the runtime DLL, which a
// VB program imports first; a program imports a few DLLs.
inline constexpr uint32_t kMaxImportedDlls = 1024;
// Slots of the runtime's import list: the runtime exports 635 functions and a program
// imports each at most once. A hostile thunk array over a large mapped block ran to
// 63 million slots.
inline constexpr uint32_t kMaxRuntimeImports = 4096;
// String constants the model lists: the search of a native program tests every byte of
// the image, and each entry costs memory; the largest programs seen hold a few tens of
// thousands.
inline constexpr uint32_t kMaxStringConstants = 1u << 17;
// Names of an export table looked at for DllGetClassObject: a VB-built DLL exports four.
inline constexpr uint32_t kMaxExportNames = 65536;

}  // namespace qm
