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

}  // namespace qm::test::hostile
