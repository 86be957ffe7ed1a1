// Where the program uses its string constants: for each string, the instructions that
// take it, with the procedure and the object they belong to.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qm {

struct StringRef {
    uint32_t objectIndex = 0;  // position of the owning object in the object table
    std::string procedure;     // the procedure's name as its listing header gives it
    uint32_t address = 0;      // VA of the instruction that takes the string
};

// Keyed by the string's RVA (StringEntry::key), in address order.
using StringRefMap = std::map<uint32_t, std::vector<StringRef>>;

}  // namespace qm
