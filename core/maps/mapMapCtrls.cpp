/*
 * Shows a map that can be dragged and zoomed, and turns mouse, wheel and menu input into a new
 * centre or zoom. Both live in the map object that Map() makes on demand, so the methods read and
 * write them there. Zooming goes through ZoomTo to SetMapPosition, which repaints and reports the
 * change; dragging sets the centre directly and does the same two steps itself. Painting draws the
 * map, then the pin, then the zoom bar. While the map and pin are drawn, FMapLoading is up and
 * SetMapPosition does nothing.
 */
#include "core/maps/mapMapCtrls.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkDialogs.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>

#include <cmath>

namespace {

// Clears a flag when the scope ends, also by an exception.
struct TFlagGuard {
    // A reference, so the flag must outlive the guard. Guards on one flag do not nest: the end of
    // the inner one clears it for the outer one as well.
    bool& Flag;
    explicit TFlagGuard(bool& AFlag) : Flag(AFlag) { Flag = true; }
    ~TFlagGuard() { Flag = false; }
};

// Right and bottom edges lie outside, so neighbouring rectangles never both claim a pixel: one
// from 100 to 120 holds 100 to 119.
bool Inside(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

} // namespace

TMapControl::TMapControl() {
    SetColor(clWhite);
}

TMapControl::~TMapControl() = default;

// Makes the map on first use and again when the class name has changed, comparing without case.
// The old map is destroyed then, so the pointer must not be kept across a call of SetMapClassName.
TCustomMap* TMapControl::Map() {
    if (!FMap || !rtl::SameText(FMap->GetMapName(), FMapClassName)) {
        // The fallback is written back to the field. Otherwise the names would differ on each call
        // and a new map would be made every time.
        if (FMapClassName.empty() || !mapMapClasses().Find(FMapClassName)) FMapClassName = "GoogleMap";
        std::unique_ptr<TCustomMap> map = mapMapClasses().CreateMap(FMapClassName);
        map->SetControl(this);
        map->OnRequestFinish = [this](TObject*) { Invalidate(); };
        // Carries centre and zoom over, so that changing the kind of map keeps the view.
        if (FMap) {
            map->Latitude = FMap->Latitude;
            map->Longitude = FMap->Longitude;
            map->SetZoom(FMap->Zoom());
        }
        FMap = std::move(map);
    }
    // Set on each call, so the setting reaches a newly made map as well as the present one.
    FMap->Offline = FMapOffline;
    return FMap.get();
}

void TMapControl::SetMapClassName(const std::string& Value) {
    if (Value == FMapClassName) return;
    // Only notes the name; the next call of Map() makes the exchange.
    FMapClassName = Value;
    Invalidate();
}

void TMapControl::SetMapOffline(bool Value) {
    if (Value == FMapOffline) return;
    FMapOffline = Value;
    Invalidate();
}

void TMapControl::SetShowCenter(bool Value) {
    if (Value == FShowCenter) return;
    FShowCenter = Value;
    Invalidate();
}

void TMapControl::SetShowMapControls(bool Value) {
    if (Value == FShowMapControls) return;
    FShowMapControls = Value;
    Invalidate();
}

void TMapControl::SetMapPosition(double Latitude, double Longitude, Integer Zoom) {
    // Dropped, not postponed: a call made while the map is being painted has no effect.
    if (FMapLoading) return;
    TCustomMap* map = Map();
    map->Latitude = Latitude;
    map->Longitude = Longitude;
    map->SetZoom(Zoom);
    Invalidate();
    DoMapPosionChange();
}

// Like the other overloads it fills in the present values and goes through the full one, so the
// guard, the repaint and the event hold for all of them.
void TMapControl::SetMapPosition(double Latitude, double Longitude) {
    SetMapPosition(Latitude, Longitude, Map()->Zoom());
}

void TMapControl::SetMapPosition(Integer Zoom) {
    SetMapPosition(Map()->Latitude, Map()->Longitude, Zoom);
}

void TMapControl::SetMapPosition() {
    SetMapPosition(Map()->Latitude, Map()->Longitude, Map()->Zoom());
}

void TMapControl::SetMapPosition(std::string_view Location) {
    const TmapPoint point(Location, 0);
    // A text that gives no point leaves the map where it is. The zoom 0 used to build the point is
    // not applied; the present zoom is kept.
    if (!point.IsEmpty()) SetMapPosition(point.Latitude, point.Longitude);
}

void TMapControl::SetPinLocation(const TmapPoint& Value) {
    FPinLocation = Value;
    Invalidate();
}

void TMapControl::MoveToPinLocation() {
    if (!FPinLocation.IsEmpty()) SetMapPosition(FPinLocation.Latitude, FPinLocation.Longitude);
}

// Turns the centre into world pixels at Zoom, adds the offset from the middle of the control and
// converts back. In a control 400 wide, X = 300 lies 100 pixels east of the centre. A Zoom of -1
// means that of the map.
TmapPoint TMapControl::XYToLatLong(Integer X, Integer Y, Integer Zoom) {
    TCustomMap* map = Map();
    if (Zoom == -1) Zoom = map->Zoom();
    const TPoint c = TmapPoint(map->Latitude, map->Longitude, Zoom).ToXY();
    TmapPoint result = TmapPoint::FromPixel(c.X + X - MidX(), c.Y + Y - MidY(), Zoom);
    return TmapPoint(result.Latitude, result.Longitude, Zoom);
}

// The reverse of XYToLatLong. It does not create the map: before the first one exists it answers
// 0, 0, which is not a real place.
TPoint TMapControl::LatLongToPoint(double Latitude, double Longitude) {
    if (!FMap) return {0, 0};
    const TPoint c = FMap->Location().ToXY();
    const TPoint p = TmapPoint(Latitude, Longitude, FMap->Zoom()).ToXY();
    return {p.X + MidX() - c.X, p.Y + MidY() - c.Y};
}

TmapPoint TMapControl::CenterLoaction() {
    // The middle of the client area is where the map is placed: its own
    // position, not one read back through a pixel (nor the outer size).
    TCustomMap* map = Map();
    return TmapPoint(map->Latitude, map->Longitude, map->Zoom());
}

double TMapControl::PinDistance() {
    // 0 thus means "no pin" as well as "pin at the centre".
    if (FPinLocation.IsEmpty()) return 0;
    return mapClasses::mapDistance(FPinLocation, CenterLoaction());
}

double TMapControl::ZommMPP() {
    // The world is 256 pixels wide at zoom 0 and doubles with each level: 2048 at zoom 3, so a
    // pixel there is 1/2048 of the circumference. This is the scale at the equator.
    return mapClasses::EarthCircumference / (256 * std::ldexp(1.0, Map()->Zoom()));
}

// Moves the centre so that the place under X, Y stays there. With MidX 200 and X 300, one level in
// gives k = 2 and x = 300 - 100 / 2 = 250. The place is then 50 old pixels right of the new
// centre, which are 100 new ones, so again at 300. One level out gives x = 300 - 200 = 100. At the
// middle itself the centre does not move.
void TMapControl::ZoomTo(Integer X, Integer Y, Integer Zoom) {
    const Integer d = Zoom - Map()->Zoom();
    Integer x, y;
    if (d < 0) {
        const Integer k = Integer(1) << -d;
        x = X + (MidX() - X) * k;
        y = Y + (MidY() - Y) * k;
    } else {
        const Integer k = Integer(1) << d;
        x = X + (MidX() - X) / k;
        y = Y + (MidY() - Y) / k;
    }
    // x and y are pixels of the old zoom, so they must be converted before SetMapPosition changes
    // it.
    const TmapPoint centre = XYToLatLong(x, y);
    SetMapPosition(centre.Latitude, centre.Longitude, Zoom);
}

std::string TMapControl::SaveMap() {
    return Map()->Cache().SaveImage();
}

void TMapControl::SaveToPNG(const std::string& FileName) {
    TBitmap picture(ClientWidth(), ClientHeight());
    // Uses PaintMap and not Paint, so the pin is in the picture but the zoom bar is not.
    PaintMap(picture.Canvas());
    // The painter has to let go of the bitmap before its image is read.
    picture.Canvas().ReleasePainter();
    const QImage image = picture.Image().convertToFormat(QImage::Format_RGBX64);
    if (!image.save(QString::fromStdString(FileName), "PNG"))
        throw Exception("Cannot write file \"" + FileName + "\": the picture could not be saved");
}

void TMapControl::DoReload() {
    if (OnDoReload) OnDoReload(this);
}

void TMapControl::DoMapPosionChange() {
    if (OnMapPosionChange) OnMapPosionChange(this, Map());
}

// A bar of 150 by 20 pixels, 10 from the right and bottom edges. In a client area of 800 by 600 it
// is 640, 570 to 790, 590. Drawing and hit tests both derive from it, so they move together.
TRect TMapControl::ControlsRect() const {
    const TRect r = ClientRect();
    return {r.Right - 150 - 10, r.Bottom - 20 - 10, r.Right - 10, r.Bottom - 10};
}

TRect TMapControl::ZoomInRect() const {
    const TRect s = ControlsRect();
    return {s.Right - 20, s.Top, s.Right, s.Bottom};
}

TRect TMapControl::ZoomOutRect() const {
    const TRect s = ControlsRect();
    return {s.Left, s.Top, s.Left + 20, s.Bottom};
}

// What remains between the two buttons: 150 - 2 * 20 = 110 pixels.
TRect TMapControl::ZoomScaleRect() const {
    const TRect s = ControlsRect();
    return {s.Left + 20, s.Top, s.Right - 20, s.Bottom};
}

void TMapControl::PaintMap(TCanvas& Canvas) {
    TFlagGuard loading(FMapLoading);
    TCustomMap* map = Map();
    // The map is drawn first, as it would cover the pin otherwise.
    map->Paint(Canvas, ClientRect(), FShowCenter);
    Canvas.Font().Assign(Font());
    if (!FPinLocation.IsEmpty()) {
        Canvas.Pen().SetMode(pmCopy);
        mapClasses::DrawMark(Canvas, LatLongToPoint(FPinLocation), clGreen, true);
    }
}

void TMapControl::PaintControls(TCanvas& Canvas) {
    // TColor keeps blue in its high byte, the reverse of the usual RGB order.
    constexpr TColor Blue = 0xFF0000;
    const auto button = [&](const TRect& R, bool Hover, bool Plus) {
        Canvas.Pen().SetMode(pmCopy);
        Canvas.Pen().SetWidth(1);
        Canvas.Pen().SetColor(Hover ? clWhite : Blue);
        Canvas.Brush().SetColor(Hover ? Blue : clWhite);
        Canvas.Ellipse(R);
        const TRect in{R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3};
        const Integer mx = (in.Left + in.Right) / 2, my = (in.Top + in.Bottom) / 2;
        Canvas.Brush().SetColor(Hover ? clWhite : Blue);
        Canvas.FillRect({in.Left + 2, my - 1, in.Right - 2, my + 1});
        if (Plus) Canvas.FillRect({mx - 1, in.Top + 2, mx + 1, in.Bottom - 2});
    };
    button(ZoomInRect(), FOverZoomIn, true);
    button(ZoomOutRect(), FOverZoomOut, false);
    const TRect scale = ZoomScaleRect();
    // One tick more than MaxZoom, because zoom 0 has a tick too.
    const Integer ticks = Map()->MaxZoom() + 1;
    const Integer step = scale.Width() / ticks;
    // Shares the pixels lost in the division between both ends. With 19 ticks on 110 pixels the
    // step is 5 and 15 remain, so the first tick stands at 7 + 2 = 9 and the last at 99.
    const Integer left = scale.Left + (scale.Width() - step * ticks) / 2 + step / 2;
    for (Integer i = 0; i < ticks; ++i) {
        const Integer x = left + i * step;
        if (i == Map()->Zoom()) {
            Canvas.Pen().SetColor(clRed);
            Canvas.Brush().SetColor(clWhite);
            Canvas.Rectangle(x - 2, scale.Top + 2, x + 2, scale.Bottom - 2);
        } else {
            Canvas.Brush().SetColor(clGray);
            Canvas.FillRect({x, scale.Top + 5, x + 1, scale.Bottom - 5});
        }
    }
    // Comes last: it keeps later drawing on this canvas off the bar, and done earlier it would
    // also cut off the bar itself.
    Canvas.ExcludeClipRect(ControlsRect());
}

void TMapControl::Paint() {
    TCanvas& canvas = *Canvas();
    PaintMap(canvas);
    if (FShowMapControls) PaintControls(canvas);
}

void TMapControl::MouseDown(TMouseButton, TShiftState, Integer X, Integer Y) {
    FDownPoint = {X, Y};
    // Set for any button; MouseMove drags only when the left one alone is held.
    FDraging = true;
}

void TMapControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (Shift == TShiftState{ssCtrl}) return;
    if (Shift == TShiftState{ssLeft} && FDraging) {
        // A press without movement leaves FDraged down, and that is how MouseUp tells a click from
        // a drag.
        if (X != FDownPoint.X || Y != FDownPoint.Y) FDraged = true;
        // The centre goes against the pointer, so that the map follows it: 10 pixels to the right
        // take the new centre from 10 pixels left of the middle.
        const TmapPoint centre = XYToLatLong(MidX() - (X - FDownPoint.X), MidY() - (Y - FDownPoint.Y));
        Map()->Latitude = centre.Latitude;
        Map()->Longitude = centre.Longitude;
        Invalidate();
        // The centre already holds this step. Measuring on from the first point would add the same
        // distance again with each move.
        FDownPoint = {X, Y};
        DoMapPosionChange();
        return;
    }
    const bool overIn = FShowMapControls && Inside(ZoomInRect(), X, Y);
    const bool overOut = FShowMapControls && Inside(ZoomOutRect(), X, Y);
    // Repaints a button only when its state changes, not on every move.
    if (overIn != FOverZoomIn) {
        FOverZoomIn = overIn;
        InvalidateClientRect(ZoomInRect());
    }
    if (overOut != FOverZoomOut) {
        FOverZoomOut = overOut;
        InvalidateClientRect(ZoomOutRect());
    }
}

// The flags are read before they are cleared. Which button was hit is taken from the hover flags
// of the last MouseMove, not from the position given here. A drag, even a short one, never counts
// as a click.
void TMapControl::MouseUp(TMouseButton Button, TShiftState, Integer, Integer) {
    const bool moved = FDraging && FDraged;
    if (moved) Invalidate();
    FDraging = false;
    FDraged = false;
    if (moved || Button != mbLeft) return;
    // A click.
    if (FShowMapControls && FOverZoomIn)
        ZoomTo(MidX(), MidY(), Map()->NextZoom());
    else if (FShowMapControls && FOverZoomOut)
        ZoomTo(MidX(), MidY(), Map()->PriorZoom());
    else
        Click();
}

bool TMapControl::DoMouseWheel(TShiftState, Integer WheelDelta, Integer X, Integer Y) {
    // Zooms around the pointer rather than the middle. A delta of 0 counts as zooming out.
    ZoomTo(X, Y, WheelDelta < 1 ? Map()->PriorZoom() : Map()->NextZoom());
    return true;
}

// Built anew each time, since the actions carry the clicked position and the check mark depends on
// the present zoom.
void TMapControl::BuildContextMenu(TPoint MousePos) {
    TMenuHolder* holder = prmEngines::MenuHolder();
    holder->Clear();
    TObject* root = holder->PopupMenu();
    const auto add = [&](const std::string& Caption, const std::string& Name, const std::string& Parent,
                         TNotifyEvent OnClick, bool SubMenu = false, Int64 Tag = 0, bool Checked = false) {
        TMenuItemWrapper item;
        item.Caption = Caption;
        item.Name = Name;
        item.ParentName = Parent;
        item.OnClick = std::move(OnClick);
        item.SubMenu = SubMenu;
        item.Tag = Tag;
        item.Checked = Checked;
        // Must match the name of the zoom submenu added below, spelling included; it groups that
        // submenu's entries.
        item.GroupMenu = Parent == "MapZomm";
        holder->AddMenuItem(root, &item, Parent.empty());
    };
    // Copied into the actions, which run after this method has returned.
    const Integer x = MousePos.X, y = MousePos.Y;
    add("-", "", "", nullptr);
    add(prmLangs::_("msgCenter"), "MapCenterMnu", "", [this, x, y](TObject*) {
        const TmapPoint centre = XYToLatLong(x, y);
        SetMapPosition(centre.Latitude, centre.Longitude);
    });
    add(prmLangs::_("msgZoomIn"), "MapZoomInMnu", "", [this, x, y](TObject*) { ZoomTo(x, y, Map()->NextZoom()); });
    add(prmLangs::_("msgXoomOut"), "MapZoomOutMnu", "", [this, x, y](TObject*) { ZoomTo(x, y, Map()->PriorZoom()); });
    add(prmLangs::_("msgZoom"), "MapZomm", "", nullptr, true);
    for (Integer zoom = 0; zoom <= Map()->MaxZoom(); ++zoom)
        add(
            prmLangs::_("msgZoom") + " " + std::to_string(zoom), "MapZoom" + std::to_string(zoom) + "Mnu", "MapZomm",
            [this, x, y, zoom](TObject*) { ZoomTo(x, y, zoom); }, false, zoom, zoom == Map()->Zoom());
    add("-", "", "", nullptr);
    add(prmLangs::_("msgSave"), "MapSaveMnu", "", [this](TObject*) { SaveWithDialog(); });
}

void TMapControl::ContextPopup(TPoint MousePos, bool& Handled) {
    // Built before the event, so that a handler finds the finished menu and can change it, or set
    // Handled to keep it from showing.
    BuildContextMenu(MousePos);
    DoBeforeContextPopup(MousePos, Handled);
    if (Handled) return;
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
    Handled = true;
}

void TMapControl::SaveWithDialog() {
    TSaveDialog dialog;
    dialog.SetDefaultExt("png");
    dialog.SetFilter("PNG|*.png");
    // Cancelling writes nothing. An exception of SaveToPNG goes on to the caller.
    if (dialog.Execute()) SaveToPNG(dialog.FileName());
}
