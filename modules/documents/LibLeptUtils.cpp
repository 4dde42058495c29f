// Picture utilities over Leptonica.

#include "modules/documents/LibLeptUtils.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>

#include <leptonica/allheaders.h>

#include <cstdlib>

namespace LibLeptUtils {

// Wraps Leptonica's pictures and boxes in owning pointers that release them with the library's own
// destroy calls, and reads, scales and crops pictures on top of these; results come back as new
// owners, and input that cannot be used gives null, false, an empty rectangle or a clone, while a
// missing target bitmap raises.
void TPixRelease::operator()(Pix* vPix) const {
    pixDestroy(&vPix);
}

void TBoxRelease::operator()(Box* vBox) const {
    boxDestroy(&vBox);
}

TPixPtr ClonePix(Pix* vPix) {
    return TPixPtr(vPix != nullptr ? pixClone(vPix) : nullptr);
}

TPixPtr StreamToPix(TMemoryStream& vStream) {
    if (vStream.Size() <= 0) return nullptr;
    return TPixPtr(pixReadMem(static_cast<const l_uint8*>(vStream.Memory()), static_cast<size_t>(vStream.Size())));
}

bool ScaleToBitmap(Pix* vPix, TBitmap* vBitmap, float vFactor) {
    if (vBitmap == nullptr) throw Exception("bitmap is nil in ScaleToBitmap");
    if (vPix == nullptr || vFactor <= 0) return false;
    const TPixPtr scaled(pixScaleSmooth(vPix, vFactor, vFactor));
    if (!scaled) return false;
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMem(&data, &size, scaled.get(), IFF_BMP) != 0 || data == nullptr) return false;
    QImage image;
    const bool read = image.loadFromData(data, static_cast<int>(size), "BMP");
    // Leptonica allocated the BMP buffer, so its own call frees it: after QImage has decoded the
    // bytes, and before the return on failure.
    lept_free(data);
    if (!read) return false;
    vBitmap->Assign(image);
    return true;
}

TPixPtr CropPix(Pix* vPix, int vLeft, int vTop, int vWidth, int vHeight) {
    if (vPix == nullptr) return nullptr;
    if (vLeft < 0 || vTop < 0 || vWidth <= 0 || vHeight <= 0) return ClonePix(vPix);
    const TBoxPtr box(boxCreate(vLeft, vTop, vWidth, vHeight));
    Pix* clipped = box ? pixClipRectangle(vPix, box.get(), nullptr) : nullptr;
    // pixClipRectangle returns null for a box wholly outside the picture; the caller then gets the
    // whole picture, as for an invalid area.
    return clipped != nullptr ? TPixPtr(clipped) : ClonePix(vPix);
}

TPixPtr CropPix(Pix* vPix, const TRect& vRect) {
    // Both edges count as inside, hence the + 1: left 10 and right 19 give a width of 10.
    return CropPix(vPix, vRect.Left, vRect.Top, vRect.Right - vRect.Left + 1, vRect.Bottom - vRect.Top + 1);
}

TRect BoxToRect(Box* vBox) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    if (vBox == nullptr || boxGetGeometry(vBox, &x, &y, &w, &h) != 0 || w <= 0 || h <= 0) return {};
    return TRect{x, y, x + w, y + h};
}

} // namespace LibLeptUtils
