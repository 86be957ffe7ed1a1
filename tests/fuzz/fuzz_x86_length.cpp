// The native walk's instruction decoder on arbitrary bytes: it never reads outside them,
// and wherever it knows an instruction, Capstone reads the same one (length, control
// transfer, target, fixed address, address-sized immediates).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "X86Reference.h"

// Inputs are read from every offset, so a long one (a whole sample given as a seed) is
// read only up to here.
constexpr size_t kMaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static qm::test::CX86Reference reference;
    const qm::ByteSpan code{data, std::min(size, kMaxInput)};
    for (size_t offset = 0; offset < code.size; ++offset) {
        const std::string disagreement = reference.Disagreement(code, offset, 0x401000 + static_cast<uint32_t>(offset));
        if (!disagreement.empty()) {
            std::fprintf(stderr, "%s\n", disagreement.c_str());
            std::abort();
        }
    }
    return 0;
}
