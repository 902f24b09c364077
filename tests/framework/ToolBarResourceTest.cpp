// Reading toolbar resources.
#include "framework/ToolBarResource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the parsing of toolbar resources from raw bytes into a layout of items with command ids
// and image numbers. Words builds the bytes from 16-bit values, low byte first; the tests hand
// them to ParseToolBarResource and look at its verdict and the layout.
std::vector<uint8_t> Words(const std::vector<uint16_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint16_t word : words) {
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    return bytes;
}

TEST(ToolBarResourceTest, ImagesGoToButtonsInOrderAndSkipSeparators) {
    // Version 1, images of 19 x 19, 13 items, then one command id per item, 0 for a separator.
    const std::vector<uint8_t> bytes = Words({1, 19, 19, 13, 32780, 32781, 0, 32788, 32776, 32778,
                                              32779, 32786, 32787, 0, 32774, 32772, 32773});
    ToolBarLayout layout;
    ASSERT_TRUE(ParseToolBarResource(bytes.data(), bytes.size(), layout));
    EXPECT_EQ(layout.imageWidth, 19);
    EXPECT_EQ(layout.imageHeight, 19);
    ASSERT_EQ(layout.items.size(), 13u);
    EXPECT_EQ(layout.ImageCount(), 11);
    // Item 2 is a separator and gets -1 without using up an image, so item 3 gets image 2.
    const int images[] = {0, 1, -1, 2, 3, 4, 5, 6, 7, -1, 8, 9, 10};
    for (size_t i = 0; i < layout.items.size(); ++i)
        EXPECT_EQ(layout.items[i].image, images[i]) << "item " << i;
    EXPECT_EQ(layout.items[2].commandId, 0);
    EXPECT_EQ(layout.items[12].commandId, 32773);
}

TEST(ToolBarResourceTest, RefusesBrokenResources) {
    ToolBarLayout layout;
    const std::vector<uint8_t> wrongVersion = Words({2, 19, 19, 0});
    EXPECT_FALSE(ParseToolBarResource(wrongVersion.data(), wrongVersion.size(), layout));
    // The count says 3 but only two ids follow.
    const std::vector<uint8_t> shortList = Words({1, 19, 19, 3, 100, 101});
    EXPECT_FALSE(ParseToolBarResource(shortList.data(), shortList.size(), layout));
    EXPECT_FALSE(ParseToolBarResource(nullptr, 0, layout));
    // A count of 0 is valid.
    const std::vector<uint8_t> empty = Words({1, 16, 15, 0});
    ASSERT_TRUE(ParseToolBarResource(empty.data(), empty.size(), layout));
    EXPECT_TRUE(layout.items.empty());
}

} // namespace
