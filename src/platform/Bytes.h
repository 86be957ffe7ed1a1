// Bounded access to untrusted bytes. Every read of the examined file goes through
// these helpers: a span is checked whole, with overflow-safe arithmetic, so one
// boundary rule covers every caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qm {

// A read-only window over bytes owned elsewhere.
struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // True when [offset, offset + length) lies inside the span. Never overflows.
    bool Contains(size_t offset, size_t length) const {
        return offset <= size && length <= size - offset;
    }

    // Pointer to length bytes at offset, or null when any of them lies outside.
    const uint8_t* At(size_t offset, size_t length) const {
        return Contains(offset, length) ? data + offset : nullptr;
    }

    // Offset of p inside the span, or SIZE_MAX when p is not inside (one past the end counts).
    size_t OffsetOf(const uint8_t* p) const {
        if (p == nullptr || data == nullptr || p < data || p > data + size) return SIZE_MAX;
        return static_cast<size_t>(p - data);
    }

    bool ReadU8(size_t offset, uint8_t& out) const {
        if (!Contains(offset, 1)) return false;
        out = data[offset];
        return true;
    }
    bool ReadU16(size_t offset, uint16_t& out) const {
        const uint8_t* p = At(offset, 2);
        if (!p) return false;
        out = static_cast<uint16_t>(p[0] | (p[1] << 8));
        return true;
    }
    bool ReadU32(size_t offset, uint32_t& out) const {
        const uint8_t* p = At(offset, 4);
        if (!p) return false;
        out = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
        return true;
    }

    // A NUL-terminated text starting at offset. It counts only if its terminator
    // lies inside the span and within maxLength bytes; otherwise the result is empty
    // and ok (when given) is false.
    std::string_view CString(size_t offset, size_t maxLength = SIZE_MAX, bool* ok = nullptr) const {
        if (ok) *ok = false;
        if (offset >= size) return {};
        size_t limit = size - offset;
        if (maxLength < limit) limit = maxLength + 1;
        const void* nul = std::memchr(data + offset, 0, limit);
        if (!nul) return {};
        if (ok) *ok = true;
        return {reinterpret_cast<const char*>(data + offset),
                static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + offset))};
    }

    // A NUL-terminated text starting at offset, cut to maxLength bytes: at most
    // maxLength + 1 bytes are looked at. When maxLength bytes hold no terminator the
    // result is those bytes and cut is true; when the span ends before a terminator and
    // before maxLength bytes the result is empty.
    std::string_view CutText(size_t offset, size_t maxLength, bool& cut) const {
        cut = false;
        if (offset >= size) return {};
        const size_t room = size - offset;
        const size_t limit = maxLength < room ? maxLength + 1 : room;
        const void* nul = std::memchr(data + offset, 0, limit);
        const char* text = reinterpret_cast<const char*>(data + offset);
        if (nul) return {text, static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + offset))};
        if (room < maxLength) return {};
        cut = true;
        return {text, maxLength};
    }
};

// Little-endian loads from a pointer the caller has already bounds-checked.
inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(LoadU32(p)); }
inline int16_t LoadI16(const uint8_t* p) { return static_cast<int16_t>(LoadU16(p)); }
inline void StoreU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace qm
