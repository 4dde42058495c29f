// Part of the unit vqeReports: the map cell of a location.

#include "core/model/vqeReports.h"

#include "base/commons/kvUtils.h"

#include "platform/toolkit/tkGraphics.h"

// The handler sits in a function-local static and is returned by reference, so assigning to the
// result changes how later ShowGoogle calls open an address. An empty function there makes
// ShowGoogle open nothing.
std::function<void(const std::string&)>& TvqeMapCell::OpenURLProc() {
    static std::function<void(const std::string&)> proc = [](const std::string& vURL) { kvUtils::OpenURL(vURL); };
    return proc;
}

std::unique_ptr<TBitmap> TvqeMapCell::CreateMapPicture(const TmapPoint& vPoint) {
    if (vPoint.IsEmpty()) return nullptr;
    auto picture = std::make_unique<TBitmap>(MapWidth, MapHeight);
    TCanvas& canvas = picture->Canvas();
    // White goes down first, so a spot the map leaves unpainted shows as white.
    canvas.Brush().SetColor(clWhite);
    canvas.FillRect({0, 0, MapWidth, MapHeight});
    auto map = rtl::New<TOSMapHttpStream>(TDirectMapCache::Class());
    map->Latitude = vPoint.Latitude;
    map->Longitude = vPoint.Longitude;
    map->SetZoom(MapZoom);
    map->Paint(canvas, {0, 0, MapWidth, MapHeight}, true);
    return picture;
}

// All trailing slashes of the base are cut before the path is added, so a base ending in "//"
// gives the same address as one ending in none. An empty base or point gives an empty string,
// which ShowGoogle takes as nothing to open.
std::string TvqeMapCell::SearchAddress(const std::string& vBase, const TmapPoint& vPoint) {
    if (vBase.empty() || vPoint.IsEmpty()) return {};
    std::string base = vBase;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + "/maps/search/?api=1&query=" + kvUtils::URLEncodeComponent(vPoint.AsString());
}

void TvqeMapCell::ShowGoogle(const std::string& vLocation) {
    const std::string address = SearchAddress(mapClasses::ProviderHost("WebMapHost"), TmapPoint(vLocation, 10));
    if (address.empty()) return;
    if (const auto& open = OpenURLProc()) open(address);
}

void TvqeMapCell::DoPaint(TCanvas& Canvas, const TRect& R, TPaintInfo& /*Info*/) {
    // Filled before the picture is made, because an empty point yields no picture and the cell
    // must still cover its old content.
    Canvas.FillRect(R);
    const std::unique_ptr<TBitmap> picture = CreateMapPicture(TmapPoint(Location, MapZoom));
    if (picture) Canvas.StretchDraw(R, picture->Image());
}

std::unique_ptr<TkvrCell> TvqeMapLayout::CreateCell(TkvrRow*) {
    auto cell = rtl::New<TvqeMapCell>();
    cell->SetAction([](TkvrCell* vCell) { TvqeMapCell::ShowGoogle(vCell->AsString()); });
    return cell;
}
