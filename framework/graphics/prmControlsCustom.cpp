// The self-drawn control base: frame, caption strip and caption buttons,
// update counter, context menu, font height and scaling.

#include "framework/graphics/prmControls.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlThreads.h"

#include <QCursor>
#include <QWidget>

using tkGraphics::RGB;

// ---------------------------------------------------------------- TprmCaptionBtn

TprmCaptionBtn* TprmCaptionBtn::Create(TprmCustomControl* vControl, TCustomImageList* vImages, Integer vImageIndex,
                                       TOnClick vOnClick) {
    auto button = rtl::New<TprmCaptionBtn>(vControl, vImages, vImageIndex, std::move(vOnClick));
    // The pointer is taken before the move empties button. The list owns the object from then on,
    // so the caller must not delete it.
    TprmCaptionBtn* raw = button.get();
    vControl->CaptionBtns().Add(std::move(button));
    return raw;
}

TprmCaptionBtn::TprmCaptionBtn(TprmCustomControl* vControl, TCustomImageList* vImages, Integer vImageIndex,
                               TOnClick vOnClick)
    : FImages(vImages), FControl(vControl), FImageIndex(vImageIndex), FOnClick(std::move(vOnClick)) {}

void TprmCaptionBtn::Paint(TCanvas& vCanvas, const TRect& vRect) const {
    // A button without images paints nothing but keeps its square in the strip and still reacts to
    // clicks.
    if (!FImages) return;
    TRect r = vRect;
    const TRect image = TprmRectHelper(r).Center(FImages->Width(), FImages->Height());
    FImages->Draw(vCanvas, image.Left, image.Top, FImageIndex, true);
}

void TprmCaptionBtn::Execute() {
    if (FOnClick) FOnClick(this);
}

// ---------------------------------------------------------------- TprmCustomControl

TprmCustomControl::TprmCustomControl() {
    SetColor(clWindow);
    FBorderInfo.SkinStyle = sknFlat;
    FBorderInfo.ButtonStyle = ebsNone;
    FBorderInfo.ButtonWidth = 13;
    FBorderInfo.LabelStyle = elsNone;
    FBorderInfo.LabelAlign = rlaDefault;
    FBorderInfo.LabelAlignment = taLeftJustify;
    FBorderInfo.LabelLayout = dtlCenter;
    FBorderInfo.LabelWidth = 60;
    FBorderInfo.LabelMargin = 2;
    FBorderInfo.LabelTextColor = RGB(15, 23, 42);
    FBorderInfo.LabelColor = RGB(241, 245, 249);
    FBorderInfo.BorderColor = RGB(203, 213, 225);
    FBorderInfo.LabelLTR = false;
    // Measured before the insets, because a caption height of 0 is derived from the font height.
    // Created repeats both steps when the object is complete.
    FFontHeight = prmControls::GetMetricsHeight(Font());
    UpdateNCInsets();
}

TprmCustomControl::~TprmCustomControl() {
    // From here on IsUpdating returns true, so a DoInvalidate during the teardown does nothing.
    FDestroying = true;
    MarkDestroying();
    // Drops calls still queued for this control, such as the one from ChangeScale, which would
    // otherwise run on a destroyed object.
    TThread::RemoveQueuedEvents(this);
    FCaptionBtns.Clear();
}

void TprmCustomControl::Created() {
    // The font height comes first and the insets last, since the automatic caption height builds
    // on the font. Caption buttons are left out in the designer.
    CalcFontHeight();
    if (IsPopup()) MakeDropDown();
    if (!TCustomControlHelper(*this).DesigningState()) CreateCaptionButtons();
    UpdateNCInsets();
}

// ---- properties

void TprmCustomControl::SetSkinStyle(TSkinStyle Value) {
    SetBorderField(FBorderInfo.SkinStyle, Value);
}
void TprmCustomControl::SetButtonStyle(TButtonStyle Value) {
    SetBorderField(FBorderInfo.ButtonStyle, Value);
}
void TprmCustomControl::SetButtonWidth(Integer Value) {
    SetBorderField(FBorderInfo.ButtonWidth, Value);
}
void TprmCustomControl::SetLabelStyle(TLabelStyle Value) {
    SetBorderField(FBorderInfo.LabelStyle, Value);
}
void TprmCustomControl::SetLabelAlign(TprmLabelAlign Value) {
    SetBorderField(FBorderInfo.LabelAlign, Value);
}
void TprmCustomControl::SetLabelAlignment(TAlignment Value) {
    SetBorderField(FBorderInfo.LabelAlignment, Value);
}
void TprmCustomControl::SetLabelLayout(TprmTextLayout Value) {
    SetBorderField(FBorderInfo.LabelLayout, Value);
}
void TprmCustomControl::SetLabelText(const std::string& Value) {
    SetBorderField(FBorderInfo.LabelText, Value);
}
void TprmCustomControl::SetLabelWidth(Integer Value) {
    SetBorderField(FBorderInfo.LabelWidth, Value);
}
void TprmCustomControl::SetLabelMargin(Integer Value) {
    SetBorderField(FBorderInfo.LabelMargin, Value);
}
void TprmCustomControl::SetLabelTextColor(TColor Value) {
    SetBorderField(FBorderInfo.LabelTextColor, Value);
}
void TprmCustomControl::SetLabelColor(TColor Value) {
    SetBorderField(FBorderInfo.LabelColor, Value);
}
void TprmCustomControl::SetBorderColor(TColor Value) {
    SetBorderField(FBorderInfo.BorderColor, Value);
}
void TprmCustomControl::SetCaptionHeight(Integer Value) {
    // 0 is a valid value and means automatic: DoGetCaptionHeight then derives the height from the
    // font.
    SetBorderField(FCaptionHeight, Value);
}

void TprmCustomControl::SetShowCaption(bool Value) {
    if (FShowCaption == Value) return;
    FShowCaption = Value;
    // The hook runs with the new value stored but before the insets are recalculated, so what it
    // changes about the frame is still taken into account.
    DoShowCaption(Value);
    InvalidateNoneClient();
}

void TprmCustomControl::SetTabStop(bool Value) {
    FTabStop = Value;
    // Without a tab stop the control can still be focused by a click. The focus policy of a
    // drop-down is left as it is.
    if (QWidget* w = Widget(); w && !IsDropDown()) w->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

void TprmCustomControl::SetCaption(const std::string& Value) {
    if (FCaption == Value) return;
    FCaption = Value;
    // The strip shows the text.
    if (FShowCaption) InvalidateNoneClient();
}

// ---- update counter

void TprmCustomControl::BeginUpdate() {
    tkControls::CheckMainThread("BeginUpdate");
    // Calls may nest, and only the outermost pair switches the state. After two BeginUpdate calls
    // the first EndUpdate just lowers the count to 1, and the second one redraws.
    if (FUpdateCount == 0) SetUpdateState(true);
    ++FUpdateCount;
}

void TprmCustomControl::BeginUpdate(const std::string& vText) {
    // The text goes first so that its strip can be painted before the outermost BeginUpdate calls
    // SetUpdateState(true).
    SetUpdateText(vText);
    BeginUpdate();
}

void TprmCustomControl::EndUpdate() {
    tkControls::CheckMainThread("EndUpdate");
    // An EndUpdate without a matching BeginUpdate is ignored, so the count never goes below 0.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount > 0) return;
    SetUpdateState(false);
    // Must be empty before the repaint, or PaintOver would draw the strip again. DoInvalidate gets
    // through because the count is already 0.
    FUpdateText.clear();
    DoInvalidate();
}

bool TprmCustomControl::IsUpdating() const {
    return FDestroying || FUpdateCount != 0;
}

void TprmCustomControl::SetUpdateText(const std::string& Text) {
    if (FUpdateText == Text) return;
    FUpdateText = Text;
    DrawUpdateText();
}

TRect TprmCustomControl::UpdateTextRect() const {
    TRect r = ClientRect();
    // The strip is 50 pixels high whatever the client height: in a client 30 high its top is at
    // -20.
    r.Top = r.Bottom - 50;
    return r;
}

// Runs in two rounds when there is no canvas: the first only requests a repaint, and the paint
// event leads through PaintOver back here with a canvas to draw on.
void TprmCustomControl::DrawUpdateText() {
    if (FUpdateText.empty()) return;
    TCanvas* canvas = Canvas();
    if (!canvas) {
        // Qt paints only from a paint event: ask for the strip now, even
        // while updating (the text is what an update shows).
        const TRect r = UpdateTextRect();
        if (QWidget* w = ClientWidget()) {
            // If client and control share one widget, its coordinates include the frame, so the
            // client origin is added: with the client at (1, 20), a strip top of 150 becomes 170.
            // A separate client widget needs no shift.
            const TRect c = ClientWidget() == Widget() ? ClientRectInWindow() : TRect{};
            // repaint() paints at once, whereas update() would wait for the event loop, which a
            // long update may not reach for some time.
            w->repaint(QRect(r.Left + c.Left, r.Top + c.Top, r.Width(), r.Height()));
        }
        return;
    }
    const TRect strip = UpdateTextRect();
    if (strip.Width() <= 0 || strip.Height() <= 0) return;
    // Box and text are put together off screen first, so that the opacity below applies to the
    // finished strip as a whole.
    TBitmap bitmap(strip.Width(), strip.Height(), pf24bit);
    TCanvas& b = bitmap.Canvas();
    b.Brush().SetColor(RGB(70, 130, 180));
    b.Pen().SetColor(clBlue);
    b.Rectangle(0, 0, strip.Width(), strip.Height());
    b.Font().Assign(Font());
    b.Font().SetName("Sakkal Majalla");
    b.Font().SetSize(28);
    b.Font().SetColor(clWhite);
    TTextFlags flags{txtCenter, txtMiddle, txtSingleLine, txtClear};
    if (UseRightToLeftAlignment()) flags.Include(txtRtlReading);
    prmTextUtils::DrawString(b, FUpdateText, {0, 0, strip.Width(), strip.Height()}, flags);
    b.ReleasePainter();
    // Opacity 180 of 255: the same blend as an alpha of 180 on every pixel.
    QImage image = bitmap.ToImage().convertToFormat(QImage::Format_ARGB32);
    // ARGB32 has 32 bits per pixel, which makes the QRgb access valid, and its colours are not
    // premultiplied, so only the alpha has to change.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), 180);
    }
    canvas->Draw(strip.Left, strip.Top, image);
}

void TprmCustomControl::Paint() {}

void TprmCustomControl::PaintOver() {
    DrawUpdateText();
}

// ---- invalidation

void TprmCustomControl::DoInvalidate() {
    // A request during an update is dropped, not remembered. EndUpdate makes up for it by
    // invalidating the whole control.
    if (IsUpdating()) return;
    Invalidate();
}

void TprmCustomControl::DoInvalidate(const TRect& Rect) {
    if (IsUpdating() || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    InvalidateClientRect(Rect);
}

void TprmCustomControl::InvalidateNoneClient() {
    tkControls::CheckMainThread("InvalidateNoneClient");
    // Unlike DoInvalidate, this does not look at IsUpdating, so the insets stay current during an
    // update too. They are set before the repaint, which needs the new frame size.
    UpdateNCInsets();
    Invalidate();
}

// ---- font and menus

void TprmCustomControl::CalcFontHeight() {
    // An override of DoCalcFontHeight that leaves Height alone gets 0, not the height of the
    // previous font.
    FFontHeight = 0;
    DoCalcFontHeight(FFontHeight);
}

void TprmCustomControl::DoCalcFontHeight(Integer& Height) {
    Height = prmControls::GetMetricsHeight(Font());
}

void TprmCustomControl::FontChanged() {
    TCustomControl::FontChanged();
    if (!TCustomControlHelper(*this).DesigningState()) CalcFontHeight();
    // Only an automatic caption height follows the font; a fixed one leaves the insets as they
    // are.
    if (FShowCaption && FCaptionHeight == 0) InvalidateNoneClient();
}

void TprmCustomControl::SetFocus() {
    if (QWidget* w = Widget(); w && !IsPopup()) w->setFocus(Qt::OtherFocusReason);
}

bool TprmCustomControl::ShowContextPopup(TPoint MousePos) {
    bool handled = false;
    // The hook and then the event share one flag, and the menu is shown only if it is set after
    // both have run.
    DoBuildMenu(MousePos, handled);
    if (OnBuildMenu) OnBuildMenu(MousePos, handled);
    if (handled) ShowBuildMenu(MousePos);
    return handled;
}

bool TprmCustomControl::ShowContextPopup() {
    QPoint p = QCursor::pos();
    const TRect c = ClientRectInWindow();
    // Turns the screen position into client coordinates. In a shared widget the frame offset comes
    // off as well: a mapped point (50, 60) with the client at (1, 20) gives (49, 40).
    if (QWidget* w = ClientWidget()) p = w->mapFromGlobal(p) - (w == Widget() ? QPoint(c.Left, c.Top) : QPoint());
    return ShowContextPopup(TPoint{p.x(), p.y()});
}

void TprmCustomControl::ContextPopup(TPoint MousePos, bool& Handled) {
    TCustomControl::ContextPopup(MousePos, Handled);
    // The control's own menu comes up only if the inherited handling has not already dealt with
    // the click.
    if (!Handled) Handled = ShowContextPopup(MousePos);
}

void TprmCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (!IsPopup()) SetFocus();
}

// ---- loading and scaling

void TprmCustomControl::Loaded() {
    TCustomControl::Loaded();
    if (TCustomControlHelper(*this).DesigningState()) return;
    SetParentFont(true);
    DoCreateRuntimeItems();
}

void TprmCustomControl::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TCustomControl::ChangeScale(M, D, DpiChange);
    FBorderInfo.LabelWidth = tkGraphics::MulDiv(FBorderInfo.LabelWidth, M, D);
    // A height of 0 stays 0 and so remains automatic, while a fixed 20 scaled by 3/2 becomes 30.
    // The font height is not multiplied but measured again below.
    FCaptionHeight = tkGraphics::MulDiv(FCaptionHeight, M, D);
    CalcFontHeight();
    // The call is queued under this control, which is what lets the destructor remove it.
    if (FShowCaption) TThread::Queue(this, [this] { InvalidateNoneClient(); });
}

// ---- frame

Integer TprmCustomControl::NCSize() {
    return prmGraphics::NCSize(SkinStyle());
}

// The stored height already follows the control's scaling (ChangeScale
// multiplies it), so it is taken as it is: scaling it once more would make
// the strip grow twice.
Integer TprmCustomControl::DoGetCaptionHeight() {
    if (FCaptionHeight != 0) return FCaptionHeight;
    return FFontHeight + prmUtils::PointsToPixels(2);
}

std::string TprmCustomControl::DoGetCaption() {
    return FCaption;
}

void TprmCustomControl::UpdateNCInsets() {
    const Integer s = NCSize();
    TRect insets{s, s, s, s};
    if (ButtonStyle() != ebsNone) {
        if (UseRightToLeftReading())
            insets.Left += ButtonWidth();
        else
            insets.Right += ButtonWidth();
    }
    if (LabelStyle() != elsNone) {
        // rlaRight puts the label on the right in either direction, while rlaDefault follows the
        // alignment. With a frame of 1, a label 60 wide on the left, a caption 20 high and no
        // button, the insets are 61 left, 21 top and 1 on the other sides.
        const bool right = LabelAlign() == rlaRight || (LabelAlign() == rlaDefault && UseRightToLeftAlignment());
        (right ? insets.Right : insets.Left) += LabelWidth();
    }
    if (FShowCaption) insets.Top += DoGetCaptionHeight();
    // The hook comes last, so it sees the complete insets and can still change them before they
    // are compared and set.
    DoAdjustNCInsets(insets);
    if (!(insets == NCInsets())) SetNCInsets(insets);
}

void TprmCustomControl::BiDiModeChanged() {
    TCustomControl::BiDiModeChanged();
    // The button and the label may change sides with the direction, so the insets have to be
    // worked out again.
    InvalidateNoneClient();
}

void TprmCustomControl::PaintNC(TCanvas& /*WindowCanvas*/) {
    RedrawBorder(nullptr);
}

void TprmCustomControl::RedrawBorder(void* Region) {
    // These fields are refreshed on every redraw because they depend on state kept outside
    // FBorderInfo. A caption height of 0 stands for a hidden strip.
    FBorderInfo.Color = Color();
    FBorderInfo.RTL = UseRightToLeftAlignment();
    FBorderInfo.Caption = DoGetCaption();
    FBorderInfo.CaptionHeight = FShowCaption ? DoGetCaptionHeight() : 0;
    prmGraphics::DrawNCBorder(this, Region, FBorderInfo);
    // Comes after the frame, as the caption buttons are painted on top of the strip.
    DoRedrawBorder(FBorderInfo);
}

void TprmCustomControl::DoRedrawBorder(TNCBorderInfo& Info) {
    TCanvas* canvas = WindowCanvas();
    if (!canvas || FCaptionBtns.Count() == 0) return;
    const TRect strip = Info.CaptionRect;
    const Integer s = strip.Bottom - strip.Top;
    // Buttons are squares as high as the strip, lined up from its reading start. In a strip from 0
    // to 200 that is 20 high they begin at 0 and 20, or at 180 and 160 from right to left.
    TRect square = Info.RTL ? TRect{strip.Right - s, strip.Top, strip.Right, strip.Bottom}
                            : TRect{strip.Left, strip.Top, strip.Left + s, strip.Bottom};
    const Integer step = Info.RTL ? -s : s;
    // The frame painting leaves the strip excluded from the clip.
    const std::optional<QRegion> clip = canvas->ClipRegion();
    canvas->ResetClip();
    for (Int64 i = 0; i < FCaptionBtns.Count(); ++i) {
        FCaptionBtns[i]->Paint(*canvas, square);
        square.Left += step;
        square.Right += step;
    }
    // Puts the exclusions back, so that later painting on this canvas does not cover the strip.
    canvas->SetClipRegion(clip);
}

// The result is in client coordinates, and the strip lies above the client, hence the negative
// top. Index 2 with a height of 20 gives 40 to 60, or 140 to 160 from right to left in a client
// 200 wide. An index out of range gives an empty rectangle.
TRect TprmCustomControl::GetCaptionBtnRect(Integer Index) {
    if (Index < 0 || Index >= FCaptionBtns.Count()) return prmGraphics::EmptyRect();
    const Integer h = DoGetCaptionHeight();
    const TRect client = ClientRect();
    TRect r{client.Right - h, -h, client.Right, 0};
    if (UseRightToLeftAlignment()) return {r.Left - Index * h, r.Top, r.Right - Index * h, r.Bottom};
    return {Index * h, -h, Index * h + h, 0};
}

Integer TprmCustomControl::NCHitTest(Integer X, Integer Y) {
    TRect client = ClientRectInWindow();
    if (TprmRectHelper(client).PointIn(X, Y)) return HTCLIENT;
    if (FShowCaption) {
        // X and Y are relative to the window, the button rectangles to the client. With the client
        // at (1, 21) and a caption 20 high, the point (30, 5) becomes (29, -16) and hits the
        // second button when read from left to right.
        const Integer cx = X - client.Left, cy = Y - client.Top;
        if (cy < 0) {
            for (Integer i = 0; i < Integer(FCaptionBtns.Count()); ++i) {
                TRect r = GetCaptionBtnRect(i);
                if (TprmRectHelper(r).PointIn(cx, cy)) return HTPRMCAPTIONBTN + i;
            }
            // Everything above the client that is not a button counts as caption, including the
            // frame line over the strip.
            return HTPRMCAPTION;
        }
    }
    return HTBORDER;
}

bool TprmCustomControl::IsCaptionBtnCode(Integer HitCode) const {
    // The codes from HTPRMCAPTIONBTN up carry the button index. The upper bound keeps NCMouseUp
    // from indexing past the list, and without buttons no code passes.
    return HitCode >= HTPRMCAPTIONBTN && HitCode < HTPRMCAPTIONBTN + Integer(FCaptionBtns.Count());
}

void TprmCustomControl::NCMouseDown(TMouseButton Button, Integer HitCode, Integer X, Integer Y) {
    TCustomControl::NCMouseDown(Button, HitCode, X, Y);
    if (Button != mbLeft || TCustomControlHelper(*this).DesigningState()) return;
    // A press on a button does nothing yet; NCMouseUp runs it.
    if (!IsCaptionBtnCode(HitCode)) CaptionMouseDown();
}

void TprmCustomControl::NCMouseUp(TMouseButton Button, Integer HitCode, Integer X, Integer Y) {
    TCustomControl::NCMouseUp(Button, HitCode, X, Y);
    if (Button != mbLeft || TCustomControlHelper(*this).DesigningState()) return;
    // A button acts on release, and only when the release is over it.
    if (IsCaptionBtnCode(HitCode)) FCaptionBtns[HitCode - HTPRMCAPTIONBTN]->Execute();
}

void TprmCustomControl::CaptionMouseDown() {
    // Derived classes react through the hook first, then the assigned event is called.
    DoCaptionMouseDown();
    if (OnCaptionMouseDown) OnCaptionMouseDown(this);
}
