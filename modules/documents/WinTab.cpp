// The signature pad.

#include "modules/documents/WinTab.h"

#include <algorithm>

namespace {

// The width of a stroke in pixels.
constexpr Integer SignPenWidth = 2;

} // namespace

TSignImage::TSignImage() {
    // The paper the signature is drawn on.
    SetColor(clWindow);
}

TSignImage::~TSignImage() = default;

void TSignImage::LoadPicture(const TBitmap& vBitmap) {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    FBitmap->Assign(vBitmap);
    Invalidate();
}

TCanvas& TSignImage::PictureCanvas() {
    const TRect client = ClientRect();
    if (!FBitmap) {
        FBitmap = std::make_unique<TBitmap>(client.Width(), client.Height());
    } else if (FBitmap->Width() < client.Width() || FBitmap->Height() < client.Height()) {
        // A smaller loaded signature grows to the pad (blank around it), so
        // that strokes past its edges are kept, not lost.
        FBitmap->SetSize(std::max(FBitmap->Width(), client.Width()), std::max(FBitmap->Height(), client.Height()));
    }
    return FBitmap->Canvas();
}

void TSignImage::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TImage::MouseDown(Button, Shift, X, Y);
    TCanvas& canvas = PictureCanvas();
    canvas.MoveTo(X, Y);
    if (Button == mbLeft) {
        FIsMouseDown = true;
    } else if (Button == mbMiddle) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(ClientRect());
        Invalidate();
    }
}

void TSignImage::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TImage::MouseMove(Shift, X, Y);
    TCanvas& canvas = PictureCanvas();
    canvas.Pen().SetColor(FPenColor);
    canvas.Brush().SetColor(FPenColor);
    canvas.Pen().SetWidth(SignPenWidth);
    if (!FIsMouseDown) {
        canvas.MoveTo(X, Y);
        return;
    }
    canvas.LineTo(X, Y);
    Invalidate();
}

void TSignImage::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TImage::MouseUp(Button, Shift, X, Y);
    FIsMouseDown = false;
}

void TSignImage::Paint() {
    if (FBitmap && Canvas() != nullptr)
        Canvas()->Draw(0, 0, *FBitmap);
    else
        TImage::Paint();
}
