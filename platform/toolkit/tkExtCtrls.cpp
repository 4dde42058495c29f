/*
 * Implements a picture control, a bevelled panel and a timer. The two controls share one pattern:
 * a setter stores its value and calls Invalidate, and Paint later draws from the stored fields
 * alone. The timer's setters instead go through Update, which starts or stops the QTimer from the
 * enabled flag, the interval and the presence of a handler.
 */
#include "platform/toolkit/tkExtCtrls.h"

#include <QTimer>
#include <QWidget>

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
    // Stretch wins over Center. A centred picture larger than the client area gets a negative
    // offset and loses both sides evenly: 140 pixels in a width of 100 are drawn from -20.
    if (FStretch)
        Canvas()->StretchDraw(ClientRect(), FPicture.Image());
    else if (FCenter)
        Canvas()->Draw((ClientRect().Width() - FPicture.Image().width()) / 2,
                       (ClientRect().Height() - FPicture.Image().height()) / 2, FPicture.Image());
    else
        Canvas()->Draw(0, 0, FPicture.Image());
}

void TImage::SetCenter(bool Value) {
    if (FCenter == Value) return;
    FCenter = Value;
    Invalidate();
}

// ---------------------------------------------------------------- TPanel

// A panel holds controls and takes no focus: Tab passes over it.
TPanel::TPanel() {
    SetTabStop(false);
    if (QWidget* w = Widget()) w->setFocusPolicy(Qt::NoFocus);
}

void TPanel::SetCaption(const std::string& Value) {
    tkControls::CheckMainThread("SetCaption");
    FCaption = Value;
    Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
    FBevelOuter = Value;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel Value) {
    FBevelInner = Value;
    Invalidate();
}

void TPanel::SetBevelWidth(Integer Value) {
    FBevelWidth = Value;
    Invalidate();
}

void TPanel::SetBevelEdges(TBevelEdges Value) {
    FBevelEdges = Value;
    Invalidate();
}

void TPanel::SetBorderStyle(TBorderStyle Value) {
    FBorderStyle = Value;
    Invalidate();
}

namespace {

// One bevel ring of Width pixels on the chosen edges; R shrinks past it.
void PaintBevel(TCanvas& Canvas, TRect& R, TPanelBevel Bevel, Integer Width, TBevelEdges Edges) {
    if (Bevel == bvNone) return;
    if (Bevel != bvSpace) {
        const TColor light = Bevel == bvRaised ? clBtnHighlight : clBtnShadow;
        const TColor dark = Bevel == bvRaised ? clBtnShadow : clBtnHighlight;
        Canvas.Brush().SetStyle(bsSolid);
        for (Integer i = 0; i < Width; ++i) {
            // Each pass draws a one-pixel ring inside the last: for a width of 2 on 0..100 the
            // left lines lie at 0 and 1, the right ones at 99 and 98.
            const TRect ring{R.Left + i, R.Top + i, R.Right - i, R.Bottom - i};
            Canvas.Brush().SetColor(light);
            if (Edges.Contains(beLeft)) Canvas.FillRect({ring.Left, ring.Top, ring.Left + 1, ring.Bottom});
            if (Edges.Contains(beTop)) Canvas.FillRect({ring.Left, ring.Top, ring.Right, ring.Top + 1});
            // The dark edges come second, so they take the top right and bottom left corner pixels
            // that both colours cover.
            Canvas.Brush().SetColor(dark);
            if (Edges.Contains(beRight)) Canvas.FillRect({ring.Right - 1, ring.Top, ring.Right, ring.Bottom});
            if (Edges.Contains(beBottom)) Canvas.FillRect({ring.Left, ring.Bottom - 1, ring.Right, ring.Bottom});
        }
    }
    // bvSpace reaches this too and takes up room without drawing, while bvNone has returned and
    // takes none. Only the chosen edges move in.
    if (Edges.Contains(beLeft)) R.Left += Width;
    if (Edges.Contains(beTop)) R.Top += Width;
    if (Edges.Contains(beRight)) R.Right -= Width;
    if (Edges.Contains(beBottom)) R.Bottom -= Width;
}

} // namespace

void TPanel::Paint() {
    TCanvas& canvas = *Canvas();
    TRect r = ClientRect();
    if (FBorderStyle == bsSingleBorder) {
        canvas.Brush().SetColor(clWindowFrame);
        canvas.FrameRect(r);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    PaintBevel(canvas, r, FBevelOuter, FBevelWidth, FBevelEdges);
    PaintBevel(canvas, r, FBevelInner, FBevelWidth, FBevelEdges);
    if (FCaption.empty()) return;
    // A clear brush keeps the text from filling its background over the panel.
    canvas.Brush().SetStyle(bsClear);
    const TSize extent = canvas.TextExtent(FCaption);
    // Centred in what the border and bevels left, not in the whole client area.
    canvas.TextOut(r.Left + (r.Width() - extent.cx) / 2, r.Top + (r.Height() - extent.cy) / 2, FCaption);
}

// ---------------------------------------------------------------- TTimer

TTimer::TTimer() : FTimer(std::make_unique<QTimer>()) {
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Tick(); });
}

// Defined here because the header only declares QTimer, and unique_ptr needs the complete type to
// delete it.
TTimer::~TTimer() = default;

void TTimer::SetInterval(Cardinal Value) {
    FInterval = Value;
    Update();
}

void TTimer::SetEnabled(bool Value) {
    FEnabled = Value;
    Update();
}

bool TTimer::Running() const { return FTimer->isActive(); }

void TTimer::Tick() {
    if (OnTimer) OnTimer();
}

// Set OnTimer before enabling: a timer without a handler does not run.
void TTimer::Update() {
    // Assigning OnTimer does not come through here, so a handler set later takes effect at the
    // next SetEnabled or SetInterval. Starting a timer that already runs restarts its interval
    // from zero.
    if (FEnabled && FInterval > 0 && OnTimer)
        FTimer->start(int(FInterval));
    else
        FTimer->stop();
}
