// Shared by the fuzz targets: the engine opens programs by path, so each input is
// written to a private file in memory-backed storage first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "model/VBProgram.h"

namespace qm::fuzz {

// A per-process path in memory-backed storage when there is some, so that the files a
// target writes cost no disk traffic.
std::string ScratchPath(const std::string& name);
// Writes the input to a per-process file and returns its path ("" on failure).
std::string WriteInput(const uint8_t* data, size_t size);
// Writes the input and loads it as a program, read-only: null when either fails.
std::unique_ptr<CVBProgram> LoadInput(const uint8_t* data, size_t size, IMessageSink& sink);
// Loads an otherwise valid program whose one form, Form1, has the input as its FormData
// body; the program names an external control, so the body may use its class.
std::unique_ptr<CVBProgram> LoadFormInput(const uint8_t* data, size_t size, IMessageSink& sink);

}  // namespace qm::fuzz
