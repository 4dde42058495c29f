#pragma once

// TMapControl: a drawn control that shows a tile map (mapClasses.h). The user
// drags the map, zooms with the wheel or the zoom buttons of the bottom-right
// strip; callers position it, set a pin, read the centre and save pictures.

#include "core/maps/mapClasses.h"
#include "framework/graphics/prmControlsCustom.h"

#include <functional>
#include <memory>
#include <string>

class TMapControl : public TprmCustomControl {
public:
    TMapControl();
    ~TMapControl() override;
    std::string ClassName() const override { return "TMapControl"; }

    std::function<void(TMapControl* Sender, TCustomMap* Map)> OnMapPosionChange;
    std::function<void(TMapControl* Sender)> OnDoReload;

    // The map, made (or replaced) from MapClassName on demand.
    TCustomMap* Map();
    TRect MapRect() const { return ClientRect(); }
    const std::string& MapClassName() const { return FMapClassName; }
    void SetMapClassName(const std::string& Value);
    bool MapOffline() const { return FMapOffline; }
    void SetMapOffline(bool Value);
    const std::string& MapOfflinePath() const { return FMapOfflinePath; }
    void SetMapOfflinePath(const std::string& Value) { FMapOfflinePath = Value; }
    bool ShowCenter() const { return FShowCenter; }
    void SetShowCenter(bool Value);
    bool ShowMapControls() const { return FShowMapControls; }
    void SetShowMapControls(bool Value);
    bool AutoZoom() const { return FAutoZoom; }
    void SetAutoZoom(bool Value) { FAutoZoom = Value; }

    // Ignored while the map paints.
    void SetMapPosition(double Latitude, double Longitude, Integer Zoom);
    void SetMapPosition(double Latitude, double Longitude);
    void SetMapPosition(Integer Zoom);
    void SetMapPosition();
    void SetMapPosition(std::string_view Location);
    const TmapPoint& PinLocation() const { return FPinLocation; }
    void SetPinLocation(const TmapPoint& Value);
    void SetPinLocation(double Latitude, double Longitude) { SetPinLocation(TmapPoint(Latitude, Longitude, 0)); }
    void MoveToPinLocation();

    // Zoom -1 is the map's zoom.
    TmapPoint XYToLatLong(Integer X, Integer Y, Integer Zoom = -1);
    TPoint LatLongToPoint(double Latitude, double Longitude);
    TPoint LatLongToPoint(const TmapPoint& P) { return LatLongToPoint(P.Latitude, P.Longitude); }
    Integer MidX() const { return ClientWidth() / 2; }
    Integer MidY() const { return ClientHeight() / 2; }
    TmapPoint CenterLoaction();
    double PinDistance();
    double ZommMPP();
    // Zooms about the client point (X, Y): the place under it stays there.
    void ZoomTo(Integer X, Integer Y, Integer Zoom);
    // The whole-map mosaic of the cache (a temporary PNG file).
    std::string SaveMap();
    // The map as painted, in a new PNG file of the client size.
    void SaveToPNG(const std::string& FileName);
    void DoReload();

    // The on-map controls, in client pixels.
    TRect ControlsRect() const;
    TRect ZoomInRect() const;
    TRect ZoomOutRect() const;
    TRect ZoomScaleRect() const;
    bool OverZoomIn() const { return FOverZoomIn; }
    bool OverZoomOut() const { return FOverZoomOut; }

    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void ContextPopup(TPoint MousePos, bool& Handled) override;
    // Fills the shared menu holder's popup menu for the client point (a fresh menu each time).
    void BuildContextMenu(TPoint MousePos);
    // The "msgSave" action: asks for a PNG file name, then SaveToPNG.
    void SaveWithDialog();

protected:
    virtual TRect GetVirtualRect() { return ClientRect(); }
    virtual void DoMapPosionChange();
    // The ordinary click (not on a zoom button).
    virtual void Click() {}
    virtual void DoBeforeContextPopup(TPoint /*MousePos*/, bool& /*Handled*/) {}

private:
    void PaintMap(TCanvas& Canvas);
    void PaintControls(TCanvas& Canvas);

    std::unique_ptr<TCustomMap> FMap;
    std::string FMapClassName = "GoogleMap";
    bool FMapOffline = false;
    std::string FMapOfflinePath;
    bool FShowCenter = false;
    bool FShowMapControls = false;
    bool FAutoZoom = true;
    TmapPoint FPinLocation;
    TPoint FDownPoint;
    bool FDraging = false;
    bool FDraged = false;
    bool FOverZoomIn = false;
    bool FOverZoomOut = false;
    bool FMapLoading = false;
};
