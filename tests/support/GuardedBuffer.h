// Test buffers placed against a page that can be neither read nor written, so that a read or
// write one byte outside them faults on every build, also under Wine where no sanitizer runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class GuardSide {
    AfterEnd,    // the first byte past the end is inaccessible
    BeforeStart, // the byte before the start is inaccessible
};

class GuardedBuffer {
public:
    // size bytes, zeroed; an empty buffer points straight at its guard page.
    explicit GuardedBuffer(size_t size, GuardSide side = GuardSide::AfterEnd);
    GuardedBuffer(const std::vector<uint8_t>& bytes, GuardSide side = GuardSide::AfterEnd);
    ~GuardedBuffer();
    GuardedBuffer(GuardedBuffer&& other) noexcept;
    GuardedBuffer& operator=(GuardedBuffer&&) = delete;
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;

    // False when the pages could not be obtained or protected.
    bool Valid() const { return m_pBase != nullptr; }
    uint8_t* Data() const { return m_pData; }
    size_t Size() const { return m_nSize; }
    // The buffer as an array of T; with the guard after the end, a size that is a multiple of
    // sizeof(T) keeps the start aligned.
    template <class T> T* As() const { return reinterpret_cast<T*>(m_pData); }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(m_pData, m_pData + m_nSize); }

    // Whether this byte of the address space can be read, asked without touching it.
    static bool Readable(const uint8_t* byte);

private:
    uint8_t* m_pBase = nullptr; // the whole mapping, guard page included
    size_t m_nMapped = 0;
    uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;
};
