#include "platform/GrowableBuffer.h"

#include <cstring>
#include <sys/mman.h>

namespace qm {

bool GrowableBuffer::Allocate(size_t size, size_t capacity) {
    Reset();
    if (capacity < size) capacity = size;
    if (capacity == 0) capacity = 1;
    // Anonymous pages read as zero and cost nothing until written; MAP_NORESERVE keeps a
    // large reservation from counting against the system's commit limit.
    void* p = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return false;
    m_data = static_cast<uint8_t*>(p);
    m_size = size;
    m_capacity = capacity;
    return true;
}

bool GrowableBuffer::Resize(size_t size) {
    if (!m_data || size > m_capacity) return false;
    if (size < m_size) std::memset(m_data + size, 0, m_size - size);
    m_size = size;
    return true;
}

void GrowableBuffer::Reset() {
    if (m_data) ::munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

}  // namespace qm
