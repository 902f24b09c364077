// Turns read the reference copy through their table; mirror and flip swap in place.
#include "PictureTransforms.h"

#include <algorithm>

// Builds turned, mirrored and flipped pictures. A turn picks its flags here and rebuilds the
// picture from the reference, so turns do not add up: with an unchanged reference, two calls for
// Rotate90 give one quarter turn, and a mirror made in between is lost. Mirror and flip reorder
// the picture they are given, so they do add up. A turn not found in the table falls back to the
// last entry, the cancelled one.
const TurnTable& TurnTableFor(PictureTurn turn) {
    for (const TurnTable& table : TURN_TABLES)
        if (table.turn == turn)
            return table;
    return TURN_TABLES[3];
}

bool TurnPicture(const PixelBuffer& reference, PictureTurn turn, PixelBuffer& picture) {
    if (!reference.HasPixels()) {
        picture.Release();
        return true;
    }
    const TurnTable& table = TurnTableFor(turn);
    if (!table.swapSides && !table.rowFromColumn && !table.rowReversed && !table.columnReversed) {
        picture.ShareFrom(reference);
        return true;
    }
    const uint32_t wo = reference.Width();
    const uint32_t ho = reference.Height();
    const uint16_t width = static_cast<uint16_t>(table.swapSides ? ho : wo);
    const uint16_t height = static_cast<uint16_t>(table.swapSides ? wo : ho);
    // The picture's old pixels are let go before the reference is read, so the two must be
    // different objects; a block they share lives on through the reference's count.
    if (!picture.AllocateForWriter(width, height))
        return false;
    for (uint32_t i = 0; i < height; ++i) {
        uint32_t* out = picture.Row(static_cast<uint16_t>(i));
        for (uint32_t j = 0; j < width; ++j) {
            // Rotate90 of a 3 x 2 reference fills a picture 2 wide and 3 high: i = 0, j = 0 reads
            // row 0, column 3 - 1 - 0 = 2, so the top right pixel becomes the top left one.
            uint32_t row = table.rowFromColumn ? j : i;
            uint32_t column = table.rowFromColumn ? i : j;
            if (table.rowReversed)
                row = ho - 1 - row;
            if (table.columnReversed)
                column = wo - 1 - column;
            out[j] = reference.At(static_cast<uint16_t>(column), static_cast<uint16_t>(row));
        }
    }
    return true;
}

bool MirrorPicture(PixelBuffer& picture) {
    if (!picture.HasPixels())
        return true;
    // Once this succeeds, the Row calls below find the block unshared and cannot return null.
    if (!picture.MakeUnique())
        return false;
    for (uint32_t i = 0; i < picture.Height(); ++i) {
        uint32_t* row = picture.Row(static_cast<uint16_t>(i));
        std::reverse(row, row + picture.Width());
    }
    return true;
}

bool FlipPicture(PixelBuffer& picture) {
    if (!picture.HasPixels())
        return true;
    if (!picture.MakeUnique())
        return false;
    const uint32_t height = picture.Height();
    // Stopping at half the height keeps pairs from being swapped back; of 5 rows, 0 and 4, then 1
    // and 3 change places and row 2 stays.
    for (uint32_t i = 0; i < height / 2; ++i)
        std::swap_ranges(picture.Row(static_cast<uint16_t>(i)),
                         picture.Row(static_cast<uint16_t>(i)) + picture.Width(),
                         picture.Row(static_cast<uint16_t>(height - 1 - i)));
    return true;
}
