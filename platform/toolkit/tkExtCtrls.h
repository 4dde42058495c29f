#pragma once

// The picture control: shows its picture at the top-left corner of its client
// area (stretched to the client area when Stretch is set, in its middle when
// Center is).

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/rtl/rtlObjects.h"

#include <functional>
#include <memory>

class QTimer;

class TImage : public TCustomControl {
public:
    TImage();
    std::string ClassName() const override { return "TImage"; }

    const TPicture& Picture() const { return FPicture; }
    // Copies the picture and repaints.
    void SetPicture(const TPicture& Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // The picture in the middle of the client area.
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);

    void Paint() override;

private:
    TPicture FPicture;
    bool FStretch = false;
    bool FCenter = false;
};

enum TPanelBevel : int { bvNone, bvLowered, bvRaised, bvSpace };
enum TBevelEdge : int { beLeft, beTop, beRight, beBottom };
using TBevelEdges = TSet<TBevelEdge, 4>;
enum TBorderStyle : int { bsNoBorder, bsSingleBorder };

// A container: its colour, an optional caption centred in it, and bevels on
// the edges chosen (one-pixel lines: light then dark for raised, the reverse
// for lowered).
class TPanel : public TCustomControl {
public:
    TPanel();
    std::string ClassName() const override { return "TPanel"; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel Value);
    Integer BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(Integer Value);
    TBevelEdges BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(TBevelEdges Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    void Paint() override;

private:
    std::string FCaption;
    TPanelBevel FBevelOuter = bvRaised;
    TPanelBevel FBevelInner = bvNone;
    Integer FBevelWidth = 1;
    TBevelEdges FBevelEdges{beLeft, beTop, beRight, beBottom};
    TBorderStyle FBorderStyle = bsNoBorder;
};

// Calls OnTimer every Interval milliseconds while enabled (over QTimer; main
// thread). Enabled after construction, as the toolkit's timers are.
class TTimer : public TObject {
public:
    TTimer();
    ~TTimer() override;
    std::string ClassName() const override { return "TTimer"; }

    Cardinal Interval() const { return FInterval; }
    void SetInterval(Cardinal Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    // Whether the underlying timer runs (enabled, an interval and a handler).
    bool Running() const;

    std::function<void()> OnTimer;
    // One tick now, as the timer would give it.
    void Tick();

private:
    void Update();

    Cardinal FInterval = 1000;
    bool FEnabled = true;
    std::unique_ptr<QTimer> FTimer;
};
