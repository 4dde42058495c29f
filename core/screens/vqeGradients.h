#pragma once

// The gradient painter: a radial or a sweep (conic) colour gradient with
// per-pixel transparency and an overall opacity, rendered into an off-screen
// ARGB32 image that is kept between calls and rendered again only when the
// target canvas or rectangle changes; every call blends the kept image onto
// the target at its origin. Main thread only.

#include "platform/rtl/rtlGeometry.h"
#include "platform/rtl/rtlTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class QImage;
class TCanvas;

// A colour with alpha in the top byte: 0xAARRGGBB.
using TAlphaColor = uint32_t;

class TSKWrapper {
public:
    TSKWrapper();
    ~TSKWrapper();
    TSKWrapper(const TSKWrapper&) = delete;
    TSKWrapper& operator=(const TSKWrapper&) = delete;

    // Centred on vRect's centre with a radius of vRect's width; the colours
    // spread evenly outwards, the last one beyond.
    void DrawGradientRadial(TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors);
    // Around vRect's centre from 0 to 360 degrees (clockwise on screen from
    // the right), the colours spread evenly.
    void DrawGradientSweep(TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors);
    // Forgets the kept image.
    void ClearBuffers();

    float ScaleFactor() const { return FScaleFactor; }
    void SetScaleFactor(float Value) { FScaleFactor = Value; }
    uint8_t Opacity() const { return FOpacity; }
    void SetOpacity(uint8_t Value) { FOpacity = Value; }
    // The kept image; nullptr before the first paint.
    const QImage* DrawBuffer() const { return FDrawBuffer.get(); }
    // How often the gradient was rendered and the image blended.
    Integer RenderCount() const { return FRenderCount; }
    Integer BlendCount() const { return FBlendCount; }

private:
    enum class TKind { Radial, Sweep };
    void Draw(TKind vKind, TCanvas* vDC, const TRect& vRect, const std::vector<TAlphaColor>& vColors);
    void Render(TKind vKind, const std::vector<TAlphaColor>& vColors);

    TCanvas* FDC = nullptr;
    TRect FRect;
    std::unique_ptr<QImage> FDrawBuffer;
    float FScaleFactor = 1.0f;
    uint8_t FOpacity = 255;
    Integer FRenderCount = 0;
    Integer FBlendCount = 0;
};
