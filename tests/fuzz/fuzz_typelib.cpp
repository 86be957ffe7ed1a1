// The type-library reader on arbitrary bytes: a bare type library or a PE file with a
// TYPELIB resource, its attributes and its interfaces' functions.
#include <cstddef>
#include <cstdint>

#include "export/TypeLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qm::TypeLibAttr attr;
    qm::ReadTypeLibAttr(qm::ByteSpan{data, size}, attr);
    qm::ComponentInterfaces interfaces;
    size_t budget = qm::kMaxTypeLibFunctions;
    qm::ReadTypeLibInterfaces(qm::ByteSpan{data, size}, interfaces, budget);
    return 0;
}
