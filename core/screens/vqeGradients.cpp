// The gradient painter over QPainter's radial and conical gradients.

#include "core/screens/vqeGradients.h"

#include "platform/toolkit/tkGraphics.h"

#include <QConicalGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

// The colours spread evenly over 0..1 (one colour fills everything).
void AddStops(QGradient& vGradient, const std::vector<TAlphaColor>& vColors, bool vReversed) {
    // Handled apart because the division below would be 0 / 0 with a single colour.
    if (vColors.size() == 1) {
        vGradient.setColorAt(0, QColor::fromRgba(vColors.front()));
        vGradient.setColorAt(1, QColor::fromRgba(vColors.front()));
        return;
    }
    const double last = static_cast<double>(vColors.size() - 1);
    for (size_t i = 0; i < vColors.size(); ++i) {
        // Three colours fall at 0, 0.5 and 1; reversed, at 1, 0.5 and 0.
        const double at = static_cast<double>(i) / last;
        vGradient.setColorAt(vReversed ? 1 - at : at, QColor::fromRgba(vColors[i]));
    }
}

} // namespace

TSKWrapper::TSKWrapper() = default;
TSKWrapper::~TSKWrapper() = default;

void TSKWrapper::ClearBuffers() {
    FDrawBuffer.reset();
}

void TSKWrapper::DrawGradientRadial(TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors) {
    Draw(TKind::Radial, vDC, vRect, vColors);
}

void TSKWrapper::DrawGradientSweep(TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors) {
    Draw(TKind::Sweep, vDC, vRect, vColors);
}

void TSKWrapper::Draw(TKind vKind, TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors) {
    // Compared before the fields are overwritten. The same canvas and rectangle as last time reuse
    // the kept image.
    const bool redraw = vDC != FDC || !(vRect == FRect);
    FDC = vDC;
    FRect = vRect;
    if (vDC == nullptr || vRect.Width() <= 0 || vRect.Height() <= 0) return;
    if (redraw) {
        FDrawBuffer = std::make_unique<QImage>(vRect.Width(), vRect.Height(), QImage::Format_ARGB32_Premultiplied);
        // QImage reports a failed allocation as a null image, on which no painter could work.
        if (FDrawBuffer->isNull()) {
            FDrawBuffer.reset();
            return;
        }
        // Render takes its size from FDrawBuffer and its geometry from FRect, so both must be set
        // by now.
        Render(vKind, vColors);
    }
    if (FDrawBuffer == nullptr) return;
    // Full opacity needs no copy, and the kept image is drawn directly.
    if (FOpacity == 255) {
        vDC->Draw(0, 0, *FDrawBuffer);
    } else {
        // The overall opacity scales every pixel's alpha on a copy.
        QImage faded(FDrawBuffer->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; they must be cleared before painting with partial
        // opacity over them.
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(FOpacity / 255.0);
        painter.drawImage(0, 0, *FDrawBuffer);
        // Ended before the image is drawn, so that no painter is still active on it.
        painter.end();
        vDC->Draw(0, 0, faded);
    }
    ++FBlendCount;
}

void TSKWrapper::Render(TKind vKind, const std::vector<TAlphaColor>& vColors) {
    // Clears the undefined pixels of the new image; without colours it stays transparent, yet
    // counts as a render.
    FDrawBuffer->fill(Qt::transparent);
    ++FRenderCount;
    if (vColors.empty()) return;
    QPainter painter(FDrawBuffer.get());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(FScaleFactor, FScaleFactor);
    // The centre is the rectangle's own centre point, while the image is
    // blended at the target's origin.
    const QPointF centre((FRect.Left + FRect.Right) / 2.0, (FRect.Top + FRect.Bottom) / 2.0);
    std::unique_ptr<QGradient> gradient;
    if (vKind == TKind::Radial) {
        // The radius is the full width, not half of it; beyond it the pad spread continues the
        // last colour.
        auto radial = std::make_unique<QRadialGradient>(centre, FRect.Width());
        radial->setSpread(QGradient::PadSpread);
        AddStops(*radial, vColors, false);
        gradient = std::move(radial);
    } else {
        // Qt turns counter-clockwise from the right; the sweep turns clockwise.
        auto conical = std::make_unique<QConicalGradient>(centre, 0);
        // Reversing the stops turns Qt's counter-clockwise order into a clockwise one.
        AddStops(*conical, vColors, true);
        gradient = std::move(conical);
    }
    // Source mode writes the gradient's colours with their alpha instead of blending them over the
    // image.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // The painter is scaled, so the size is divided by the factor: 200 pixels at factor 2 are 100
    // units, which again cover 200 pixels.
    painter.fillRect(QRectF(0, 0, FDrawBuffer->width() / FScaleFactor, FDrawBuffer->height() / FScaleFactor),
                     QBrush(*gradient));
}
