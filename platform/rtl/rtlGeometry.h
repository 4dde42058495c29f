#pragma once

// Rectangles in the classic integer form: (Left, Top) is inside, the
// right column and bottom row are not, so Width is Right - Left.

#include "platform/rtl/rtlTypes.h"

struct TRect {
    Integer Left = 0;
    Integer Top = 0;
    Integer Right = 0;
    Integer Bottom = 0;

    Integer Width() const { return Right - Left; }
    Integer Height() const { return Bottom - Top; }
    // Moves the rectangle by dx and dy, keeping its size.
    void Offset(Integer dx, Integer dy) {
        Left += dx;
        Right += dx;
        Top += dy;
        Bottom += dy;
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};
