// The picture: width x height pixels 0x00BBGGRR, row-major, row 0 at the top.
#pragma once

#include <cstdint>
#include <memory>

class PixelBuffer {
public:
    PixelBuffer() = default;

    // Replaces the pixels by width x height zeroed ones. False, leaving the buffer empty
    // (0 x 0), when they cannot be obtained; the product is taken in 64 bits so that no size
    // wraps on the 32-bit build.
    bool Allocate(uint16_t width, uint16_t height);
    void Release();
    bool CopyFrom(const PixelBuffer& other);

    uint16_t Width() const { return m_nWidth; }
    uint16_t Height() const { return m_nHeight; }
    size_t PixelCount() const { return static_cast<size_t>(m_nWidth) * m_nHeight; }
    bool HasPixels() const { return m_pPixels != nullptr; }

    uint32_t* Data() { return m_pPixels.get(); }
    const uint32_t* Data() const { return m_pPixels.get(); }
    uint32_t* Row(uint16_t row) { return m_pPixels.get() + static_cast<size_t>(row) * m_nWidth; }
    const uint32_t* Row(uint16_t row) const {
        return m_pPixels.get() + static_cast<size_t>(row) * m_nWidth;
    }
    uint32_t At(uint16_t column, uint16_t row) const { return Row(row)[column]; }
    void Set(uint16_t column, uint16_t row, uint32_t pixel) { Row(row)[column] = pixel; }

private:
    uint16_t m_nWidth = 0;
    uint16_t m_nHeight = 0;
    std::unique_ptr<uint32_t[]> m_pPixels;
};

// 0x00BBGGRR from its channels, and back.
constexpr uint32_t MakePixel(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<uint32_t>(blue) << 16 | static_cast<uint32_t>(green) << 8 | red;
}
constexpr uint8_t PixelRed(uint32_t pixel) { return static_cast<uint8_t>(pixel); }
constexpr uint8_t PixelGreen(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 8); }
constexpr uint8_t PixelBlue(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 16); }
