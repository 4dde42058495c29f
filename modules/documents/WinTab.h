#pragma once

// The signature pad: a picture control the user draws a signature on with
// the mouse, a pen tablet or a touch screen. Every stroke goes to the
// picture's own bitmap, so what was drawn stays in the picture and is what
// the caller takes away.
//
// The pad reads pointer events only. A pen tablet works through the pointer
// events the window system makes of it (Qt turns a tablet event nobody takes
// into mouse events); no tablet interface is opened. Main thread only.

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkGraphics.h"

#include <memory>
#include <string>

class TSignImage : public TImage {
public:
    TSignImage();
    ~TSignImage() override;
    std::string ClassName() const override { return "TSignImage"; }

    // The colour of the strokes; black by default.
    TColor PenColor() const { return FPenColor; }
    void SetPenColor(TColor Value) { FPenColor = Value; }

    // The picture drawn on; nullptr while the pad holds none (nothing was
    // loaded and the pointer never touched it).
    const TBitmap* PictureBitmap() const { return FBitmap.get(); }
    // Shows a copy of vBitmap (its size and pixels) to be drawn over.
    void LoadPicture(const TBitmap& vBitmap);
    // The picture's canvas: a blank (white) bitmap of the pad's client size
    // is made first when the pad holds no picture, and a smaller picture
    // grows to that size (blank around what it holds).
    TCanvas& PictureCanvas();

    // A stroke is in progress (the left button went down and is not up yet).
    bool IsMouseDown() const { return FIsMouseDown; }

    // Left button: a stroke begins at the point. Middle button: the whole
    // client rectangle is filled with the control's colour, a loaded
    // signature included. Every button moves the pen to the point.
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // Strokes are 2 pixels wide in PenColor; without a stroke the pen only moves.
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;

private:
    TColor FPenColor = clBlack;
    bool FIsMouseDown = false;
    std::unique_ptr<TBitmap> FBitmap;
};
