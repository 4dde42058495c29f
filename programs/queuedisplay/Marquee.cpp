#include "programs/queuedisplay/Marquee.h"

#include "platform/toolkit/tkGraphics.h"

#include <QImage>

TRealTimeMarquee::TRealTimeMarquee() : FTimer(std::make_unique<TTimer>()) {
    FTimer->SetInterval(10);
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this] { Step(); };
}

TRealTimeMarquee::~TRealTimeMarquee() {
    FTimer->SetEnabled(false);
}

void TRealTimeMarquee::SetActive(bool vValue) {
    FActive = vValue;
    FTimer->SetEnabled(vValue);
}

Integer TRealTimeMarquee::TextWidthOf(const std::string& vText) {
    // Measured on a canvas of its own: the control's canvas is there only while it paints.
    static QImage scratch(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&scratch);
    canvas.Font().Assign(Font());
    return canvas.TextWidth(vText);
}

Integer TRealTimeMarquee::LineWidth() {
    const Integer gap = Width() * FSpacing / 100;
    Integer width = 0;
    for (Integer i = 0; i < FItems.Count(); ++i)
        width += TextWidthOf(FItems.Items(i).Text) + (i + 1 < FItems.Count() ? gap : 0);
    return width;
}

std::vector<Integer> TRealTimeMarquee::ItemPositions() {
    std::vector<Integer> positions;
    const Integer gap = Width() * FSpacing / 100;
    Integer at = 0;
    for (Integer i = 0; i < FItems.Count(); ++i) {
        const Integer width = TextWidthOf(FItems.Items(i).Text);
        // Left to right the line enters at the right edge and moves left; right
        // to left it enters at the left edge, its first item in front, and moves right.
        positions.push_back(FRightToLeft ? FOffset - at - width : Width() - FOffset + at);
        at += width + gap;
    }
    return positions;
}

void TRealTimeMarquee::Step() {
    if (FItems.Updating() || FItems.Count() == 0) return;
    ++FOffset;
    // A pass ends when the last item has left the view; a control width of
    // gap follows before the next pass enters (at offset 0).
    if (FOffset >= LineWidth() + Width()) {
        FOffset = -Width();
        if (OnWrap) OnWrap();
    }
    Invalidate();
}

void TRealTimeMarquee::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(TRect(0, 0, Width(), Height()));
    if (FItems.Updating()) return;
    canvas.Font().Assign(Font());
    const std::vector<Integer> positions = ItemPositions();
    const Integer y = (Height() - canvas.TextHeight("Ag")) / 2;
    for (Integer i = 0; i < FItems.Count(); ++i)
        canvas.TextOut(positions[static_cast<size_t>(i)], y, FItems.Items(i).Text);
}
