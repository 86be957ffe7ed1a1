// Shared by the fuzz targets: the engine opens programs by path, so each input is
// written to a private file in memory-backed storage first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qm::fuzz {

// Writes the input to a per-process file and returns its path ("" on failure).
std::string WriteInput(const uint8_t* data, size_t size);

}  // namespace qm::fuzz
