#pragma once

// Picture utilities over Leptonica for the text recognition of scanned
// attachments: a picture read from a stream, drawn scaled into a bitmap, a
// part cut out, and a Leptonica box as a rectangle. Leptonica's types stay
// out of this header: callers hold them as TPixPtr and TBoxPtr.

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlGeometry.h"

#include <memory>

struct Pix;
struct Box;
class TBitmap;

namespace LibLeptUtils {

// Owners of a Leptonica picture and box, released with Leptonica's own calls.
struct TPixRelease {
    void operator()(Pix* vPix) const;
};
struct TBoxRelease {
    void operator()(Box* vBox) const;
};
using TPixPtr = std::unique_ptr<Pix, TPixRelease>;
using TBoxPtr = std::unique_ptr<Box, TBoxRelease>;

// A new reference to the same picture (Leptonica's clone).
TPixPtr ClonePix(Pix* vPix);

// The picture read from the stream's bytes (from its start); null when they
// are no picture Leptonica reads.
TPixPtr StreamToPix(TMemoryStream& vStream);
// Draws the picture scaled smoothly by vFactor on both axes into vBitmap,
// passing it through BMP in memory. Raises "bitmap is nil in ScaleToBitmap"
// without a bitmap; false when the picture could not be scaled or drawn.
bool ScaleToBitmap(Pix* vPix, TBitmap* vBitmap, float vFactor);
// The part of the picture inside (left, top, width, height); a clone of the
// picture itself when the area is not valid or the clip fails.
TPixPtr CropPix(Pix* vPix, int vLeft, int vTop, int vWidth, int vHeight);
// The same for a rectangle whose right and bottom edges count as inside.
TPixPtr CropPix(Pix* vPix, const TRect& vRect);
// The box's rectangle (right = x + w, bottom = y + h); empty when the box
// has no geometry.
TRect BoxToRect(Box* vBox);

} // namespace LibLeptUtils
