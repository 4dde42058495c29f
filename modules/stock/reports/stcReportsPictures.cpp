// The picture cell of the stock prints (part of the unit stcReports).

#include "modules/stock/reports/stcReportsPictures.h"

#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Sizes a cell to its picture up to a ceiling, then draws the picture at its own size or scaled
// down to the room the cell leaves; without a picture the cell asks for no height and only its
// background is filled.
constexpr Integer stcrpcMaxPictureHeight = 400;

} // namespace

Integer TstcPictureCell::DoGetCellHeight() const {
    if (Picture == nullptr || Picture->Empty()) return 0;
    // The added 4 is the margin DoPaint takes off again: a picture 300 high gets a cell of 304 and
    // fits unscaled if the width allows, one 600 high gets 400 and is fitted into 396.
    return std::min(Picture->Height() + 4, stcrpcMaxPictureHeight);
}

void TstcPictureCell::DoPaint(TCanvas& Canvas, const TRect& R, TPaintInfo& /*Info*/) {
    Canvas.FillRect(R);
    if (Picture == nullptr || Picture->Empty()) return;
    const Integer width = R.Right - R.Left - 4;
    const Integer height = R.Bottom - R.Top - 4;
    // A cell no larger than the margin has no room; a negative size would make the scale negative.
    if (width <= 0 || height <= 0) return;
    // Fitted into the cell, never enlarged, centred.
    const double scale =
        std::min({1.0, static_cast<double>(width) / Picture->Width(), static_cast<double>(height) / Picture->Height()});
    const auto w = static_cast<Integer>(std::lround(Picture->Width() * scale));
    const auto h = static_cast<Integer>(std::lround(Picture->Height() * scale));
    const Integer left = R.Left + (R.Right - R.Left - w) / 2;
    const Integer top = R.Top + (R.Bottom - R.Top - h) / 2;
    const TRect at{left, top, left + w, top + h};
    if (w == Picture->Width() && h == Picture->Height())
        Canvas.Draw(at.Left, at.Top, Picture->Image());
    else
        Canvas.StretchDraw(at, Picture->Image());
}

std::unique_ptr<TkvrCell> TstcPictureLayout::CreateCell(TkvrRow*) {
    return rtl::New<TstcPictureCell>();
}
