// The location editor.
#include "core/users/vqEditLocation.h"

#include "core/maps/mapClasses.h"

#include "base/commons/kvUtils.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"

#include "platform/toolkit/tkForms.h"

#include <cstdio>

// Lets the user choose a map point by moving the map under a centre mark. DoEditLocation reads the
// old location from text, pins it, opens the form modally and answers the map's centre on OK.
// While the form is open, each position change reported by the map refreshes the two status
// panels, and the links go back to the pin, open the centre in a web map or jump to a typed
// location.
TEditLocationForm::TEditLocationForm() : MapControlOwned(rtl::New<TMapControl>()), MapControl(*MapControlOwned) {
    SetName("EditLocationForm");
    SetCaption("تعديل");
    SetBiDiMode(Application() ? Application()->BiDiMode() : bdRightToLeft);
    SetPosition(poScreenCenter);
    SetClientSize(760, 520);

    StatusBar.SetParent(this);
    StatusBar.SetName("StatusBar");
    StatusBar.SetAlign(alBottom);
    StatusBar.SetBounds(0, 0, 760, 22);
    StatusBar.SetBevelOuter(bvNone);
    for (int i = 0; i < 2; ++i) {
        StatusPanels[i].SetParent(&StatusBar);
        StatusPanels[i].SetName("StatusPanel" + std::to_string(i));
        StatusPanels[i].SetBevelOuter(bvLowered);
    }
    PlaceStatusPanels();

    MapControl.SetName("MapControl");
    MapControl.SetParent(this);
    MapControl.SetAlign(alClient);
    MapControl.SetBiDiMode(BiDiMode());
    MapControl.SetShowMapControls(false);
    // The handler writes to the status panels, so it is attached after they are set up and before
    // the map is given its first class.
    MapControl.OnMapPosionChange = [this](TMapControl*, TCustomMap*) { MapControlMapPosionChange(); };
    // What the form does when made: the OpenStreetMap tiles, the centre mark, the links.
    MapControl.SetMapClassName("OSMapHttpStream");
    MapControl.SetShowCenter(true);
}

void TEditLocationForm::Loaded() {
    TvqForm::Loaded();
    // The side column is made now: its links follow.
    BuildLinks();
}

TEditLocationForm::~TEditLocationForm() {
    BeforeDestruction();
    // The handler holds this form's pointer, so it goes first: nothing the map does while being
    // detached can reach the panels.
    MapControl.OnMapPosionChange = nullptr;
    // The map, panels and bar belong to this class's members, which are destroyed before the base
    // class's destructor runs. They leave their parents here so that the base finds none of them
    // among its children.
    MapControl.SetParent(nullptr);
    for (TPanel& panel : StatusPanels)
        panel.SetParent(nullptr);
    StatusBar.SetParent(nullptr);
}

void TEditLocationForm::DoBuildLinks() {
    TvqForm::DoBuildLinks();
    RegisterToolLabel("ادوات");
    RegisterToolLink("Reset", [this](TToolLink*) { ResetClick(); });
    RegisterToolLink("خرائط جوجل", [this](TToolLink*) { GoogleClick(); });
    RegisterToolLink("موقع", [this](TToolLink*) { GotoLocationClick(); });
}

void TEditLocationForm::BiDiModeChanged() {
    TvqForm::BiDiModeChanged();
    // The panels' side and anchors depend on the reading direction, so they are placed again when
    // it changes.
    PlaceStatusPanels();
}

void TEditLocationForm::PlaceStatusPanels() {
    // Side by side from the reading side, kept there when the window is sized.
    const bool rtl = UseRightToLeftReading();
    const Integer widths[] = {350, 160};
    Integer x = 0;
    for (int i = 0; i < 2; ++i) {
        // With a bar 760 wide, right-to-left reading puts the panels at 760-0-350 = 410 and
        // 760-350-160 = 250; left-to-right gives 0 and 350. The bar must have its size before this
        // runs.
        const Integer left = rtl ? StatusBar.Width() - x - widths[i] : x;
        StatusPanels[i].SetBounds(left, 0, widths[i], StatusBar.Height());
        StatusPanels[i].SetAnchors(rtl ? TAnchors{akTop, akRight} : TAnchors{akTop, akLeft});
        x += widths[i];
    }
}

void TEditLocationForm::ResetClick() {
    MapControl.MoveToPinLocation();
}

void TEditLocationForm::GoogleClick() {
    const std::string address =
        vqEditLocation::WebMapAddress(mapClasses::ProviderHost("WebMapHost"), MapControl.CenterLoaction());
    // Without a configured host the address is empty and the link does nothing.
    if (!address.empty()) kvUtils::OpenURL(address);
}

void TEditLocationForm::GotoLocationClick() {
    std::string text;
    if (prmEngines::MsgInput(text, "msgLocation")) MapControl.SetMapPosition(std::string_view(text));
}

void TEditLocationForm::SaveMapClick() {
    (void)MapControl.SaveMap();
}

void TEditLocationForm::MapControlMapPosionChange() {
    StatusPanels[0].SetCaption(MapControl.CenterLoaction().AsDegrees());
    char distance[64];
    // Writes six decimals, so 12.5 shows as "12.500000 [m]". The size given to snprintf cuts a
    // longer text at 63 characters instead of overrunning the buffer.
    std::snprintf(distance, sizeof distance, "%f [m]", MapControl.PinDistance());
    StatusPanels[1].SetCaption(distance);
}

namespace vqEditLocation {

std::string WebMapAddress(const std::string& vBase, const TmapPoint& vPoint) {
    if (vBase.empty()) return {};
    std::string base = vBase;
    // Trailing slashes are dropped because the path brings its own: for a point whose text is P,
    // both "host" and "host//" give "host/maps/place/P/@P,12z".
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const std::string p = vPoint.AsString();
    return base + "/maps/place/" + p + "/@" + p + ",12z";
}

TmapPoint DoEditLocation(const std::string& vLocation) {
    const TmapPoint point(vLocation, 16);
    auto* form = TprmForm::CreateModal<TEditLocationForm>();
    // An empty or unreadable location sets no pin, but the map is still positioned by the point's
    // coordinates.
    if (!point.IsEmpty()) form->MapControl.SetPinLocation(point);
    form->MapControl.SetMapPosition(point.Latitude, point.Longitude, 17);
    // The answer is the centre, not the pin, which stays at the old location for Reset and the
    // distance. Any close other than OK gives an empty point, which callers take as "no change".
    return form->ShowModal() == mrOk ? form->MapControl.CenterLoaction() : TmapPoint();
}

} // namespace vqEditLocation
