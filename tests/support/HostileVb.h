// Hostile constructions built on synthetic programs: what an audit found to make every
// command hang, run out of memory or print without end before the model bounded its
// work. Shared by the fault suite and the benchmarks.
#pragma once

#include "SyntheticVb.h"

namespace qm::test::hostile {

inline constexpr uint32_t kMiB = 1u << 20;

// A bound-import table of 4 MiB of 'A': half a million entries, each naming the 'A's
// that run to the end of the file. No runtime DLL among them.
Bytes BoundImportNamesToTheEnd();
// 65535 external components, each the same record (size 0), naming a 64 MiB text (a
// 4 MiB block mapped 16 times). The real record's control class is "ListView".
Bytes ComponentChainOfOneRecord();
// The runtime's thunks over 240 MiB of non-zero words (a 4 MiB block mapped 60 times).
Bytes ImportThunksOverMappedBlock();
// A CommandButton whose name is 4 MiB long, with 65535 handlers of one procedure.
Bytes HugeControlName();
// A procedure calling, from each of 1000 instructions, a declared function "Sleep"
// whose library name is 240 MiB long.
Bytes HugeDeclaredLibraryName();
// A native program: a 2 MiB string and 1 MiB of pointers to it.
Bytes StringPointedAtFromEveryWord();
// A menu with sub-menus followed by 16 million 0x02 markers, then menus mnuA to mnuC.
Bytes MenuNestedByMarkerRun();

// Many references to one expensive unit (each cheap, together about 10^4 or more): the
// shapes an audit found to make a command's work or output grow with the references.

// Each takes its count of references; the defaults are the audit's (the fuzzers' seeds
// take a few hundred).
// A module with `count` one-byte procedures (ExitProc, whose kind the calls must tell) on
// descriptors packed so that each one's tail overlaps the next ones.
Bytes ManyOneByteProcedures(uint32_t count = 0xFFFF);
// A module of `count` procedures each calling the next, the last the first; a form's
// Click handler calls the first.
Bytes CallRing(uint16_t count = 20000);
// One CommandButton with `count` event slots, all at one procedure of 200 instructions.
Bytes OneProcedureForEveryEvent(uint16_t count = 0xFFFF);
// `count` object-table entries repeating one form's descriptor: its data, controls and
// handlers.
Bytes ObjectEntriesRepeatingOneForm(uint16_t count = 0xFFFF);
// A program naming components lib0.ocx ... lib(count-1).ocx, each with a control on the form.
Bytes ProgramWithComponents(uint32_t count);
// A type library of 128 interfaces that all point at one block of 2048 functions with
// 255-character names, and a coclass whose implemented-type chain refers to itself;
// tag makes its interface identifiers its own.
Bytes HugeTypeLibrary(uint8_t tag);
// A program naming one component, "comp.ocx", under 3000 spellings (folders and case).
Bytes OneComponentUnderManySpellings();

}  // namespace qm::test::hostile
