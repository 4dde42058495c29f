/*
 * Finds the application's icons by name and draws them or copies them into new bitmap, icon and
 * picture objects that the caller owns. Names become indexes through the application resources,
 * and a negative index means there is no such icon.
 */
#include "framework/engines/prmEngines.h"

#include <QIcon>
#include <QPainter>

TprmAppIcons::TprmAppIcons(const std::string& vName, TprmAppResources* vParent) : FParent(vParent), FName(vName) {}

Integer TprmAppIcons::IndexOf(const std::string& vName) const {
    // The index comes from the resources, not this list, and fits because icons share positions
    // across sizes.
    return (FParent ? FParent : prmEngines::AppRes())->GetIconIndex(vName);
}

void TprmAppIcons::Draw(TCanvas& Canvas, Integer X, Integer Y, const std::string& vName, bool Enabled) const {
    const Integer index = IndexOf(vName);
    if (index >= 0) TImageList::Draw(Canvas, X, Y, index, Enabled);
}

std::unique_ptr<TBitmap> TprmAppIcons::GetBitmaps(const std::string& vName) const {
    const Integer index = IndexOf(vName);
    if (index < 0 || index >= Count()) return nullptr;
    auto bitmap = std::make_unique<TBitmap>(Width(), Height(), pf32bit);
    TImageList::Draw(bitmap->Canvas(), 0, 0, index, true);
    // Ends painting before the bitmap is handed out.
    bitmap->Canvas().ReleasePainter();
    return bitmap;
}

std::unique_ptr<QIcon> TprmAppIcons::GetICO(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count()) return nullptr;
    return std::make_unique<QIcon>(QPixmap::fromImage(GetImage(vIndex)));
}

std::unique_ptr<TPicture> TprmAppIcons::GetPNG(Integer vIndex) const {
    if (vIndex < 0 || vIndex >= Count()) return nullptr;
    QImage image(Width(), Height(), QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it must be cleared before blending.
    image.fill(Qt::transparent);
    {
        // The scope ends the painter before the image is read.
        QPainter painter(&image);
        painter.drawImage(0, 0, GetImage(vIndex));
    }
    auto picture = std::make_unique<TPicture>();
    picture->Assign(image);
    return picture;
}

std::unique_ptr<TPicture> TprmAppIcons::GetPNG(const std::string& vName) const {
    return GetPNG(IndexOf(vName));
}
