// Decoded forms: control records whose entries point at each value's bytes in the
// working copy of the examined file. Nothing is copied: edits made in place are what
// every later reader sees.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

struct PropertyInfo;  // a catalog row (ControlCatalog.h)

// Deepest nesting shown or written for a control. Depths come from the file's block
// markers, so a run of markers can make them as large as the file; this is far deeper
// than any container nesting the form designer allows.
inline constexpr int32_t kMaxNestingDepth = 255;

struct PropertyValue {
    uint32_t key = 0;    // Name entry: the control key; picture entries: the picture owner
    int32_t depth = 0;   // Name entry: nesting depth, 0 for the form-like object
    uint8_t* value = nullptr;  // the value's first byte in the working copy
    const PropertyInfo* info = nullptr;
};

// The first entry is always the Name entry.
using ControlRecord = std::vector<PropertyValue>;
// The form-like object's record first, then its controls in FormData order.
using ControlList = std::vector<ControlRecord>;

struct PictureEntry {
    uint32_t owner = 0;        // (form position << 16) | control position
    uint8_t* data = nullptr;   // the i32 size, followed by the picture block
    const PropertyInfo* info = nullptr;
};

}  // namespace qm
