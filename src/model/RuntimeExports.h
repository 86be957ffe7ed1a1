// The export table of the VB runtime DLL (MSVBVM50/MSVBVM60): ordinal to name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

struct RuntimeExport {
    std::string_view name;
    uint32_t ordinal;
};

inline constexpr size_t kRuntimeExportCount = 635;
extern const std::array<RuntimeExport, kRuntimeExportCount> kRuntimeExports;

// Position of the row with this ordinal, or -1.
int FindRuntimeOrdinal(uint32_t ordinal);
// Name of the row with this ordinal, or the empty text.
std::string_view RuntimeOrdinalName(uint32_t ordinal);

}  // namespace qm
