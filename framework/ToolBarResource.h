// The toolbar resource: 16-bit words version 1, image width, image height, item count, then
// one command id per item (0 for a separator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ToolBarItem {
    uint16_t commandId = 0; // 0: separator
    int image = -1;         // index into the bitmap strip; -1 for a separator
};

struct ToolBarLayout {
    uint16_t imageWidth = 0;
    uint16_t imageHeight = 0;
    std::vector<ToolBarItem> items;
    int ImageCount() const;
};

// False for a resource that is too short for its count or not of version 1.
bool ParseToolBarResource(const uint8_t* bytes, size_t size, ToolBarLayout& layout);
