// Reading the toolbar resource; images are handed out to the buttons in order.
#include "ToolBarResource.h"

namespace {

// The low byte comes first, so bytes 34 12 give 0x1234. The caller has to check that the word lies
// inside the data.
uint16_t Word(const uint8_t* bytes, size_t index) {
    return static_cast<uint16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
}

} // namespace

int ToolBarLayout::ImageCount() const {
    int count = 0;
    for (const ToolBarItem& item : items)
        if (item.commandId != 0)
            ++count;
    return count;
}

bool ParseToolBarResource(const uint8_t* bytes, size_t size, ToolBarLayout& layout) {
    layout = ToolBarLayout();
    // Four header words take eight bytes, so the count in word 3 is read only after this test.
    if (!bytes || size < 8 || Word(bytes, 0) != 1)
        return false;
    const uint16_t count = Word(bytes, 3);
    // Three items need 8 + 6 = 14 bytes; extra bytes after them are accepted.
    if (size < 8 + 2 * static_cast<size_t>(count))
        return false;
    layout.imageWidth = Word(bytes, 1);
    layout.imageHeight = Word(bytes, 2);
    int image = 0;
    for (uint16_t i = 0; i < count; ++i) {
        ToolBarItem item;
        item.commandId = Word(bytes, 4 + i);
        // Separators use up no picture: ids 10, 0, 11 get images 0, -1, 1.
        if (item.commandId != 0)
            item.image = image++;
        layout.items.push_back(item);
    }
    return true;
}
