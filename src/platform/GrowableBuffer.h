// A zero-filled byte buffer that grows in place up to a capacity fixed when it is made.
// Records keep raw pointers into the model's buffers (the decoded forms, the string
// list), so a buffer that edits make larger must never move: the capacity is address
// space reserved up front, and a page is only backed by memory once it is written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

class GrowableBuffer {
public:
    GrowableBuffer() = default;
    ~GrowableBuffer() { Reset(); }
    GrowableBuffer(const GrowableBuffer&) = delete;
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;

    // size zero bytes, able to grow to capacity (at least size). False when the address
    // space cannot be had; the buffer is then empty.
    bool Allocate(size_t size, size_t capacity);
    // A new size within the capacity. Bytes beyond the old size read as zero; a shrink
    // zeroes the bytes it gives up, so a later growth finds zeros there again.
    bool Resize(size_t size);
    void Reset();

    uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

}  // namespace qm
