// Quarter turns from the reference copy, and mirror and flip in place.
#pragma once

#include "PixelBuffer.h"

enum class PictureTurn { Rotate90, Rotate180, Rotate270, Cancel };

// How a turn reads the reference copy (Wo x Ho): the new picture is Ho x Wo when the sides
// swap, and its pixel (row i, column j) is ref(source row, source column), each taken from
// i or j, counted from the far side when reversed.
struct TurnTable {
    PictureTurn turn;
    bool swapSides;
    bool rowFromColumn;   // the source row follows j rather than i
    bool rowReversed;     // ... counted from the bottom (Ho - 1 - ...)
    bool columnReversed;  // the source column (the other of i, j) counted from the right
};

constexpr TurnTable TURN_TABLES[] = {
    // A quarter turn anticlockwise: ref(j, Wo - 1 - i).
    {PictureTurn::Rotate90, true, true, false, true},
    // ref(Ho - 1 - i, Wo - 1 - j).
    {PictureTurn::Rotate180, false, false, true, true},
    // A quarter turn clockwise: ref(Ho - 1 - j, i).
    {PictureTurn::Rotate270, true, true, true, false},
    // ref(i, j): the picture as loaded.
    {PictureTurn::Cancel, false, false, false, false},
};

const TurnTable& TurnTableFor(PictureTurn turn);

// Writes the whole picture anew from the reference copy. False when the new picture cannot
// be obtained (the picture is then empty). An empty reference gives an empty picture; the
// cancelled turn shares the reference's pixels rather than copying them.
bool TurnPicture(const PixelBuffer& reference, PictureTurn turn, PixelBuffer& picture);

// Mirror: pixel j and pixel width - 1 - j of every row exchange places. Flip: row i and row
// height - 1 - i exchange places. Both first give the picture pixels of its own when it shares
// them; false, with the picture as it was, when that copy cannot be obtained.
bool MirrorPicture(PixelBuffer& picture);
bool FlipPicture(PixelBuffer& picture);
