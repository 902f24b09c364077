// Allocation of pictures without exceptions and without wrapped sizes.
#include "PixelBuffer.h"

#include <cstdint>
#include <cstring>
#include <new>

bool PixelBuffer::Allocate(uint16_t width, uint16_t height) {
    Release();
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // No object may exceed PTRDIFF_MAX bytes: past that an array new throws
    // std::bad_array_new_length even in its nothrow form, and the 32-bit program would end on
    // the exception (a 32767 x 32767 snapshot) instead of reporting the failure.
    if (count > static_cast<uint64_t>(PTRDIFF_MAX) / sizeof(uint32_t))
        return false;
    uint32_t* pixels = new (std::nothrow) uint32_t[count == 0 ? 1 : static_cast<size_t>(count)];
    if (!pixels)
        return false;
    std::memset(pixels, 0, static_cast<size_t>(count) * sizeof(uint32_t));
    m_pPixels.reset(pixels);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void PixelBuffer::Release() {
    m_pPixels.reset();
    m_nWidth = 0;
    m_nHeight = 0;
}

bool PixelBuffer::CopyFrom(const PixelBuffer& other) {
    if (!other.HasPixels()) {
        Release();
        return true;
    }
    if (!Allocate(other.Width(), other.Height()))
        return false;
    std::memcpy(Data(), other.Data(), PixelCount() * sizeof(uint32_t));
    return true;
}
