// The picture: width x height pixels 0x00BBGGRR, row-major, row 0 at the top.
#pragma once

#include <cstddef>
#include <cstdint>

// Buffers may share one set of pixels (ShareFrom): a picture and its reference copy, or the
// picture and the view that draws it, hold a snapshot-sized block once instead of twice. A
// shared block is never written: every writing access first gives the buffer pixels of its
// own, so whoever shares keeps seeing the pixels as they were when sharing began.
class PixelBuffer {
public:
    PixelBuffer() = default;
    ~PixelBuffer() { Release(); }
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    // Sharing is spelled out (ShareFrom), so that no copy of a picture happens unseen.
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    // Replaces the pixels by width x height zeroed ones. False, leaving the buffer empty
    // (0 x 0), when they cannot be obtained; the product is taken in 64 bits so that no size
    // wraps on the 32-bit build.
    bool Allocate(uint16_t width, uint16_t height);
    // The same with the pixels left as the allocator gives them, for a writer that sets every
    // one (a decoder that can decode the snapshot, a copy, a turn): clearing a snapshot-sized
    // picture first costs as much as a good part of its decode.
    bool AllocateForWriter(uint16_t width, uint16_t height);
    void Release();
    // A copy of its own of the other's pixels; false, leaving this buffer empty, when they
    // cannot be obtained.
    bool CopyFrom(const PixelBuffer& other);
    // The other's pixels, shared; never fails.
    void ShareFrom(const PixelBuffer& other);
    // Pixels of its own, copied when shared. False when the copy cannot be obtained: the
    // buffer then still shares the pixels as they were.
    bool MakeUnique();
    bool IsShared() const { return m_pBlock && m_pBlock->references > 1; }
    bool SharesPixelsWith(const PixelBuffer& other) const {
        return m_pBlock && m_pBlock == other.m_pBlock;
    }

    uint16_t Width() const { return m_nWidth; }
    uint16_t Height() const { return m_nHeight; }
    size_t PixelCount() const { return static_cast<size_t>(m_nWidth) * m_nHeight; }
    bool HasPixels() const { return m_pBlock != nullptr; }

    // The writing accessors make the pixels the buffer's own first; they give null when that
    // copy cannot be obtained. Writers that must report the failure call MakeUnique first.
    uint32_t* Data() { return MakeUnique() ? Pixels() : nullptr; }
    const uint32_t* Data() const { return Pixels(); }
    uint32_t* Row(uint16_t row) {
        return MakeUnique() ? Pixels() + static_cast<size_t>(row) * m_nWidth : nullptr;
    }
    const uint32_t* Row(uint16_t row) const {
        return Pixels() + static_cast<size_t>(row) * m_nWidth;
    }
    uint32_t At(uint16_t column, uint16_t row) const { return Row(row)[column]; }
    void Set(uint16_t column, uint16_t row, uint32_t pixel) { Row(row)[column] = pixel; }

private:
    // One allocation: the count of buffers sharing it, then the pixels, as far from the start
    // as the allocator's own alignment goes so that rows keep the alignment a plain array had.
    // The viewer has one thread, so the count needs no lock.
    struct Block {
        size_t references;
    };
    static constexpr size_t PIXELS_OFFSET = 16;
    static_assert(sizeof(Block) <= PIXELS_OFFSET, "the count fits before the pixels");
    static Block* NewBlock(size_t pixelCount);
    uint32_t* Pixels() const {
        return m_pBlock
                   ? reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(m_pBlock) + PIXELS_OFFSET)
                   : nullptr;
    }

    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    Block* m_pBlock = nullptr;
};

// 0x00BBGGRR from its channels, and back.
constexpr uint32_t MakePixel(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 | red;
}
constexpr uint8_t PixelRed(uint32_t pixel) { return static_cast<uint8_t>(pixel); }
constexpr uint8_t PixelGreen(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
constexpr uint8_t PixelBlue(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
