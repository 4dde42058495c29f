#pragma once

// The application's icon lists: part of the unit prmEngines; include
// "framework/engines/prmEngines.h".
//
// TprmAppIcons is one image list of the application's named icons at one
// size; the application resources (TprmAppResources, AppRes) own one list per
// size and keep every icon at the same position in each. An icon is drawn by
// name and copied out as a bitmap, an icon or a PNG picture. Main thread only.

#include "platform/toolkit/tkImgList.h"

#include <memory>
#include <string>

class QIcon;
class TprmAppResources;

class TprmAppIcons : public TImageList {
public:
    // An empty list (32 bits with alpha) of that name, owned by vParent.
    TprmAppIcons(const std::string& vName, TprmAppResources* vParent);

    TprmAppResources* Parent() const { return FParent; }
    const std::string& Name() const { return FName; }

    // The icon of that name (no fallback) at (X, Y), greyed when Enabled is
    // false; an unknown name draws nothing.
    void Draw(TCanvas& Canvas, Integer X, Integer Y, const std::string& vName, bool Enabled = true) const;
    using TImageList::Draw;
    // A new bitmap of the list's size with the icon at (0, 0); nullptr for an
    // unknown name.
    std::unique_ptr<TBitmap> Bitmaps(const std::string& vName) const { return GetBitmaps(vName); }
    std::unique_ptr<TBitmap> GetBitmaps(const std::string& vName) const;
    // The icon at vIndex; nullptr for -1 (or another bad index).
    std::unique_ptr<QIcon> GetICO(Integer vIndex) const;
    // The icon at vIndex as a PNG picture of the list's size, 8 bits per
    // channel with alpha; nullptr for -1 (or another bad index).
    std::unique_ptr<TPicture> GetPNG(Integer vIndex) const;
    std::unique_ptr<TPicture> GetPNG(const std::string& vName) const;

private:
    Integer IndexOf(const std::string& vName) const;

    TprmAppResources* FParent;
    std::string FName;
};
