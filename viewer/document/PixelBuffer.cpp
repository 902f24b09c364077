// Allocation of pictures without exceptions and without wrapped sizes, and the sharing of
// their pixels.
#include "PixelBuffer.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

// Keeps pictures in counted blocks of pixels. A new block starts with one holder, ShareFrom adds
// one, and Release takes one off and frees the block with the last. MakeUnique moves a sharing
// buffer to a block of its own before a write, while a move hands the block over with its count
// unchanged and leaves the source empty.
PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : m_nWidth(std::exchange(other.m_nWidth, 0)), m_nHeight(std::exchange(other.m_nHeight, 0)),
      m_pBlock(std::exchange(other.m_pBlock, nullptr)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    // Moving a buffer onto itself would otherwise release the very pixels it is meant to keep.
    if (this != &other) {
        Release();
        m_nWidth = std::exchange(other.m_nWidth, 0);
        m_nHeight = std::exchange(other.m_nHeight, 0);
        m_pBlock = std::exchange(other.m_pBlock, nullptr);
    }
    return *this;
}

// The multiplication is not checked here, so callers pass a count that AllocateForWriter has
// bounded, or that of an existing block.
PixelBuffer::Block* PixelBuffer::NewBlock(size_t pixelCount) {
    void* memory = ::operator new(PIXELS_OFFSET + pixelCount * sizeof(uint32_t), std::nothrow);
    if (!memory)
        return nullptr;
    return new (memory) Block{1};
}

bool PixelBuffer::Allocate(uint16_t width, uint16_t height) {
    if (!AllocateForWriter(width, height))
        return false;
    std::memset(Pixels(), 0, PixelCount() * sizeof(uint32_t));
    return true;
}

bool PixelBuffer::AllocateForWriter(uint16_t width, uint16_t height) {
    // Letting go first means an unshared old picture does not take up memory beside the new one,
    // and each failure below leaves the buffer empty.
    Release();
    const uint64_t count = static_cast<uint64_t>(width) * height;
    // No object may exceed PTRDIFF_MAX bytes: past that an allocation of the size may wrap or
    // throw even in its nothrow form, and the 32-bit program would end (a 32767 x 32767
    // snapshot) instead of reporting the failure.
    if (count > (static_cast<uint64_t>(PTRDIFF_MAX) - PIXELS_OFFSET) / sizeof(uint32_t))
        return false;
    // A picture with a zero side still gets a block with room for one pixel, so HasPixels tells it
    // from an empty buffer.
    Block* block = NewBlock(count == 0 ? 1 : static_cast<size_t>(count));
    if (!block)
        return false;
    m_pBlock = block;
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

void PixelBuffer::Release() {
    if (m_pBlock && --m_pBlock->references == 0) {
        // The block was built by placement new in raw memory, so it is destroyed and freed in two
        // steps.
        m_pBlock->~Block();
        ::operator delete(m_pBlock);
    }
    m_pBlock = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
}

bool PixelBuffer::CopyFrom(const PixelBuffer& other) {
    // Going on with itself as the source would release the pixels before they were copied.
    if (&other == this)
        return MakeUnique();
    if (!other.HasPixels()) {
        Release();
        return true;
    }
    if (!AllocateForWriter(other.Width(), other.Height()))
        return false;
    std::memcpy(Pixels(), other.Pixels(), PixelCount() * sizeof(uint32_t));
    return true;
}

void PixelBuffer::ShareFrom(const PixelBuffer& other) {
    if (other.m_pBlock == m_pBlock)
        return;
    // The blocks differ from here on, so the Release below can free only this buffer's old one.
    if (other.m_pBlock)
        ++other.m_pBlock->references;
    Block* block = other.m_pBlock;
    const uint16_t width = other.m_nWidth;
    const uint16_t height = other.m_nHeight;
    Release();
    m_pBlock = block;
    m_nWidth = width;
    m_nHeight = height;
}

bool PixelBuffer::MakeUnique() {
    if (!IsShared())
        return true;
    const size_t count = PixelCount();
    Block* block = NewBlock(count == 0 ? 1 : count);
    if (!block)
        return false;
    std::memcpy(reinterpret_cast<char*>(block) + PIXELS_OFFSET, Pixels(), count * sizeof(uint32_t));
    // The block had more than one holder, so this cannot bring the count to zero; it comes after
    // the copy so that a failed allocation changes nothing.
    --m_pBlock->references;
    m_pBlock = block;
    return true;
}
