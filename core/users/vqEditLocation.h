#pragma once

// The location editor: a modal window shows a tile map centred on a point
// with a pin on it; the user pans and zooms until the centre is the wanted
// place, and OK answers the centre. It can jump to a typed location, go back
// to the pin, and open the centre's place page of the web map whose scheme and
// host are the maps setting "WebMapHost" (nothing opens while it is empty).
// Main thread only.

#include "core/maps/mapMapCtrls.h"
#include "core/users/vqClasses.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <memory>
#include <string>

class TEditLocationForm : public TvqForm {
public:
    TEditLocationForm();
    ~TEditLocationForm() override;
    std::string ClassName() const override { return "TEditLocationForm"; }

    std::unique_ptr<TMapControl> MapControlOwned;
    TMapControl& MapControl;
    TPanel StatusBar;
    // 0: the centre in degrees (350 wide, centred); 1: the pin's distance (160 wide).
    TPanel StatusPanels[2];

    void ResetClick();
    void GoogleClick();
    void GotoLocationClick();
    void SaveMapClick();
    void MapControlMapPosionChange();
    void Loaded() override;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoBuildLinks() override;
    void BiDiModeChanged() override;

private:
    void PlaceStatusPanels();
};

namespace vqEditLocation {

// The web map's place page of the point's text form P: base + "/maps/place/P/@P,12z"; empty without a base.
std::string WebMapAddress(const std::string& vBase, const TmapPoint& vPoint);
// Opens the editor on the point of the text (zoom 16); OK answers the map's
// centre, any other answer the empty point.
TmapPoint DoEditLocation(const std::string& vLocation);

} // namespace vqEditLocation
