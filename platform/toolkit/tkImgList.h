#pragma once

// Image lists: pictures of one size, 32 bits with alpha, drawn by index,
// enabled or greyed.

#include "platform/toolkit/tkGraphics.h"

#include <vector>

class TCustomImageList {
public:
    TCustomImageList(Integer Width = 16, Integer Height = 16);
    virtual ~TCustomImageList() = default;

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Changing the size clears the list.
    void SetSize(Integer Width, Integer Height);
    Integer Count() const { return Integer(FImages.size()); }

    // Adds a picture, scaled to the list's size when it differs; returns its index.
    Integer Add(const QImage& Image);
    Integer Add(const TBitmap& Bitmap) { return Add(Bitmap.ToImage()); }
    void Delete(Integer Index);
    void Clear() { FImages.clear(); }
    // The picture at Index as an ARGB32 image; a null image for a bad index.
    QImage GetImage(Integer Index) const;

    // Draws the picture at Index with its alpha; greyed when Enabled is false.
    // A bad index draws nothing.
    void Draw(TCanvas& Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true) const;

    // The greyed form of a picture: each pixel's luminance, lightened toward
    // white by half, with its alpha kept.
    static QImage Greyed(const QImage& Image);

private:
    Integer FWidth;
    Integer FHeight;
    std::vector<QImage> FImages;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};
