/*
 * Keeps pictures as ARGB32 images of exactly the list's size, converting and scaling once in Add
 * so that Draw can paint them as they are. An index is a position in the vector, which Delete
 * shifts.
 */
#include "platform/toolkit/tkImgList.h"

#include <algorithm>

TCustomImageList::TCustomImageList(Integer Width, Integer Height)
    : FWidth(std::max(1, Width)), FHeight(std::max(1, Height)) {}

void TCustomImageList::SetSize(Integer Width, Integer Height) {
    FWidth = std::max(1, Width);
    FHeight = std::max(1, Height);
    // The stored pictures have the old size, so they go, even when the new size is the same.
    FImages.clear();
}

Integer TCustomImageList::Add(const QImage& Image) {
    QImage image = Image.convertToFormat(QImage::Format_ARGB32);
    if (image.width() != FWidth || image.height() != FHeight)
        image = image.scaled(FWidth, FHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    FImages.push_back(std::move(image));
    return Count() - 1;
}

void TCustomImageList::Delete(Integer Index) {
    // Pictures after Index move down by one, so indexes kept for them must be lowered too.
    if (Index >= 0 && Index < Count())
        FImages.erase(FImages.begin() + Index);
}

QImage TCustomImageList::GetImage(Integer Index) const {
    if (Index < 0 || Index >= Count())
        return {};
    return FImages[size_t(Index)];
}

QImage TCustomImageList::Greyed(const QImage& Image) {
    QImage result = Image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Maps luminance 0..255 to 128..255: black becomes 128, 100 becomes 178 and white
            // stays 255.
            const int grey = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return result;
}

void TCustomImageList::Draw(TCanvas& Canvas, Integer X, Integer Y, Integer Index, bool Enabled) const {
    if (Index < 0 || Index >= Count())
        return;
    const QImage& image = FImages[size_t(Index)];
    Canvas.Draw(X, Y, Enabled ? image : Greyed(image));
}
