// The native walk's instruction decoder on arbitrary bytes: it never reads outside them,
// and wherever it knows an instruction, Capstone reads the same one (length, control
// transfer, target, fixed address, address-sized immediates).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

#include "X86Reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    static qm::test::CX86Reference reference;
    const qm::ByteSpan code{data, size};
    // Every offset, so that each input is read from every start an instruction could have.
    for (size_t offset = 0; offset < size; ++offset) {
        const std::string disagreement = reference.Disagreement(code, offset, 0x401000 + static_cast<uint32_t>(offset));
        if (!disagreement.empty()) {
            std::fprintf(stderr, "%s\n", disagreement.c_str());
            std::abort();
        }
    }
    return 0;
}
