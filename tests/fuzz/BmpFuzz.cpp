// Fuzzes snaptool's BMP reader over whole files in memory: it refuses a file or reads a
// picture of the size its header gives, and never touches a byte outside the file.
#include "tools/snaptool/BmpFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PixelBuffer picture;
    std::string error;
    if (!ReadBmpBytes(data, size, picture, error)) {
        if (error.empty() || picture.HasPixels())
            std::abort();
        return 0;
    }
    const int32_t width = static_cast<int32_t>(data[18] | data[19] << 8 | data[20] << 16 |
                                               static_cast<uint32_t>(data[21]) << 24);
    const int32_t height = static_cast<int32_t>(data[22] | data[23] << 8 | data[24] << 16 |
                                                static_cast<uint32_t>(data[25]) << 24);
    if (!picture.HasPixels() || picture.Width() != width ||
        picture.Height() != (height < 0 ? -static_cast<int64_t>(height) : height))
        std::abort();
    return 0;
}
