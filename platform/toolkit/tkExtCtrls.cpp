#include "platform/toolkit/tkExtCtrls.h"

TImage::TImage() = default;

void TImage::SetPicture(const TPicture& Value) {
    FPicture = Value;
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    if (FStretch == Value) return;
    FStretch = Value;
    Invalidate();
}

void TImage::Paint() {
    if (FPicture.Empty() || !Canvas()) return;
    if (FStretch)
        Canvas()->StretchDraw(ClientRect(), FPicture.Image());
    else
        Canvas()->Draw(0, 0, FPicture.Image());
}
