// Labels, panels and the switch of the unit prmCtrls.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsEdit.h"

#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsDesktop.h"

#include <QWidget>

#include <cmath>

namespace {

constexpr int VK_CONTROL = 0x11;
constexpr Word VK_SPACE = 0x20;

// Sets a field and repaints when the value is new.
template <typename T> void SetAndRepaint(TControl& vControl, T& vField, const T& vValue) {
    if (vField == vValue) return;
    vField = vValue;
    vControl.Invalidate();
}

} // namespace

// ---------------------------------------------------------------- TprmCustomLabel

TprmCustomLabel::TprmCustomLabel() {
    SetBounds(Left(), Top(), 180, 23);
    FBorderInfo = prmEditText::FrameworkBorderInfo(elsNone, 60);
}

void TprmCustomLabel::SetAlignment(TAlignment Value) {
    SetAndRepaint(*this, FAlignment, Value);
}
void TprmCustomLabel::SetLayout(TTextLayout Value) {
    SetAndRepaint(*this, FLayout, Value);
}
void TprmCustomLabel::SetWordWrap(bool Value) {
    SetAndRepaint(*this, FWordWrap, Value);
}
void TprmCustomLabel::SetEllipsisPosition(TEllipsisPosition Value) {
    SetAndRepaint(*this, FEllipsisPosition, Value);
}
void TprmCustomLabel::SetLabelStyle(TLabelStyle Value) {
    SetAndRepaint(*this, FBorderInfo.LabelStyle, Value);
}
void TprmCustomLabel::SetLabelWidth(Integer Value) {
    SetAndRepaint(*this, FBorderInfo.LabelWidth, Value);
}
void TprmCustomLabel::SetLabelAlign(TprmLabelAlign Value) {
    SetAndRepaint(*this, FBorderInfo.LabelAlign, Value);
}
void TprmCustomLabel::SetLabelAlignment(TAlignment Value) {
    SetAndRepaint(*this, FBorderInfo.LabelAlignment, Value);
}
void TprmCustomLabel::SetLabelLayout(TprmTextLayout Value) {
    SetAndRepaint(*this, FBorderInfo.LabelLayout, Value);
}
void TprmCustomLabel::SetLabelTextColor(TColor Value) {
    SetAndRepaint(*this, FBorderInfo.LabelTextColor, Value);
}
void TprmCustomLabel::SetLabelColor(TColor Value) {
    SetAndRepaint(*this, FBorderInfo.LabelColor, Value);
}
void TprmCustomLabel::SetBorderColor(TColor Value) {
    SetAndRepaint(*this, FBorderInfo.BorderColor, Value);
}
void TprmCustomLabel::SetLabelText(const std::string& Value) {
    SetAndRepaint(*this, FBorderInfo.LabelText, Value);
}

void TprmCustomLabel::SetAutoHide(bool Value) {
    FAutoHide = Value;
    ApplyAutoHide();
}

void TprmCustomLabel::ApplyAutoHide() {
    if (FAutoHide) SetVisible(!GetLabelText().empty());
}

void TprmCustomLabel::TextChanged() {
    Invalidate();
    ApplyAutoHide();
}

void TprmCustomLabel::Paint() {
    TCanvas& canvas = *Canvas();
    TLabelPaintInfo info;
    info.BorderInfo = FBorderInfo;
    info.BorderInfo.RTL = UseRightToLeftAlignment();
    info.BorderInfo.Caption = GetLabelText();
    info.BorderInfo.Color = Color();
    info.BorderInfo.Enabled = Enabled();
    info.Alignment = FAlignment;
    info.Layout = FLayout;
    info.Wrap = FWordWrap;
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    prmGraphics::DrawLabel(canvas, TRect{0, 0, Width(), Height()}, info);
}

void TprmCustomLabel::Click() {
    TGraphicControl::Click();
    const std::string text = GetLabelText();
    if (text.empty() || !prmUtils::IsKeyState(VK_CONTROL)) return;
    // The text comes back also when copying fails.
    struct TRestore {
        TprmCustomLabel& Label;
        std::string Text;
        bool AutoHide;
        ~TRestore() {
            Label.SetCaption(Text);
            Label.FAutoHide = AutoHide;
        }
    } restore{*this, Caption(), FAutoHide};
    FAutoHide = false;
    SetCaption(prmLangs::_("msgCoping"));
    if (QWidget* w = Widget()) w->repaint();
    // Puts the text there and pauses 100 ms while the label shows the notice.
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, text);
}

// ---------------------------------------------------------------- TprmLabel

TprmLabel::TprmLabel() {
    SetColor(0xF9F5F1);
    SetAlignment(taCenter);
    SetLayout(tlCenter);
}

// ---------------------------------------------------------------- TprmTextLabel

TprmTextLabel::TprmTextLabel() : FLines(std::make_unique<TStringList>()) {
    SetLayout(tlCenter);
    SetAlignment(taCenter);
    SetLabelStyle(elsNone);
}

std::string TprmTextLabel::GetLabelText() const {
    return FLines->Text();
}

void TprmTextLabel::SetLines(const TStrings& Value) {
    FLines->Assign(Value);
    Invalidate();
}

void TprmTextLabel::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    const TRect client{0, 0, Width(), Height()};
    prmGraphics::DrawFlatEdge(canvas, client, BorderInfo().BorderColor, false);
    const TRect inner{1, 1, client.Right - 1, client.Bottom - 1};
    canvas.Brush().SetColor(Color());
    canvas.FillRect(inner);
    const std::string text = GetLabelText();
    if (text.empty()) return;
    const TTextFlags flags = UseRightToLeftReading()
                                 ? TTextFlags{txtRtlReading, txtRight, txtCenter, txtMiddle, txtClear}
                                 : TTextFlags{txtLeft, txtCenter, txtMiddle, txtClear};
    prmTextUtils::DrawString(canvas, text, inner, flags);
}

// ---------------------------------------------------------------- TprmCustomPanel

TprmCustomPanel::TprmCustomPanel() {
    SetBounds(Left(), Top(), 185, 41);
    SetColor(clBtnFace);
    SetShowCaption(false);
    SetSkinStyle(sknNone);
    // A panel holds controls and takes no focus: Tab passes over it.
    SetTabStop(false);
    if (QWidget* w = Widget()) w->setFocusPolicy(Qt::NoFocus);
}

void TprmCustomPanel::SetAlignment(TAlignment Value) {
    SetAndRepaint(*this, FAlignment, Value);
}
void TprmCustomPanel::SetVerticalAlignment(TVerticalAlignment Value) {
    SetAndRepaint(*this, FVerticalAlignment, Value);
}

void TprmCustomPanel::EdgesChanged() {
    InvalidateNoneClient();
    Realign();
    Invalidate();
}

void TprmCustomPanel::SetBevelInner(TBevelCut Value) {
    FBevelInner = Value;
    EdgesChanged();
}

void TprmCustomPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    EdgesChanged();
}

void TprmCustomPanel::SetBevelWidth(Integer Value) {
    FBevelWidth = Value;
    EdgesChanged();
}

void TprmCustomPanel::SetBorderWidth(Integer Value) {
    FBorderWidth = Value;
    EdgesChanged();
}

void TprmCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    EdgesChanged();
}

void TprmCustomPanel::SetParentBackground(bool Value) {
    FParentBackground = Value;
    FParentBackgroundSet = true;
    if (QWidget* w = Widget()) w->setAttribute(Qt::WA_OpaquePaintEvent, !Value);
}

void TprmCustomPanel::SetParentColor(bool Value) {
    FParentColor = Value;
    if (Value && Parent()) SetColor(Parent()->Color());
}

Integer TprmCustomPanel::NCSize() {
    Integer size = TprmCustomControl::NCSize() + FBorderWidth;
    if (FBorderStyle == bsSingleBorder) size += 1;
    if (FBevelOuter != bvNone) size += FBevelWidth;
    if (FBevelInner != bvNone) size += FBevelWidth;
    return size;
}

void TprmCustomPanel::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(ClientRect());
}

void TprmCustomPanel::PaintNC(TCanvas& WindowCanvas) {
    WindowCanvas.Brush().SetColor(Color());
    WindowCanvas.FillRect(TRect{0, 0, Width(), Height()});
    TRect r{0, 0, Width(), Height()};
    if (FBorderStyle == bsSingleBorder) {
        prmGraphics::DrawFlatEdge(WindowCanvas, r, clWindowFrame, false);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
    // A bevel is a frame of BevelWidth lines, light at the top left when raised.
    const auto bevel = [&](TBevelCut Cut) {
        if (Cut == bvNone) return;
        const TColor topLeft = Cut == bvRaised ? clBtnHighlight : clBtnShadow;
        const TColor bottomRight = Cut == bvRaised ? clBtnShadow : clBtnHighlight;
        for (Integer i = 0; i < FBevelWidth; ++i) {
            if (Cut != bvSpace) {
                WindowCanvas.Pen().SetColor(topLeft);
                WindowCanvas.MoveTo(r.Left, r.Bottom - 1);
                WindowCanvas.LineTo(r.Left, r.Top);
                WindowCanvas.LineTo(r.Right - 1, r.Top);
                WindowCanvas.Pen().SetColor(bottomRight);
                WindowCanvas.LineTo(r.Right - 1, r.Bottom - 1);
                WindowCanvas.LineTo(r.Left, r.Bottom - 1);
            }
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        }
    };
    bevel(FBevelOuter);
    r = {r.Left + FBorderWidth, r.Top + FBorderWidth, r.Right - FBorderWidth, r.Bottom - FBorderWidth};
    bevel(FBevelInner);
    if (ShowCaption()) TprmCustomControl::PaintNC(WindowCanvas);
}

// ---------------------------------------------------------------- TISwitch

TISwitch::TISwitch() {
    SetBounds(Left(), Top(), 200, 25);
    SetTabStop(true);
    SetParentFont(false);
    Font().SetName("Tahoma");
    Font().SetStyle(TFontStyles{fsBold});
}

void TISwitch::SetState(TISwitchState Value) {
    if (FState == Value) return;
    FState = Value;
    Repaint();
    if (OnStateChange) {
        TISwitchState state = FState;
        OnStateChange(this, state);
        if (state != FState) {
            FState = state;
            Repaint();
        }
    }
}

void TISwitch::SetCaption(const std::string& Value) {
    FCaption = Value;
    Invalidate();
}

TRect TISwitch::CaptionRect() const {
    const TRect client = ClientRect();
    const Integer button = client.Width() * 2 / 5;
    if (UseRightToLeftAlignment()) return {client.Left + button, client.Top, client.Right, client.Bottom};
    return {client.Left, client.Top, client.Right - button, client.Bottom};
}

TRect TISwitch::ButtonRect() const {
    const TRect client = ClientRect();
    const TRect caption = CaptionRect();
    if (UseRightToLeftAlignment()) return {client.Left, client.Top, caption.Left, client.Bottom};
    return {caption.Right, client.Top, client.Right, client.Bottom};
}

void TISwitch::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    const bool rtl = UseRightToLeftAlignment();
    const TRect caption = CaptionRect();
    canvas.Brush().SetColor(Color());
    canvas.FillRect(caption);
    canvas.Brush().SetStyle(bsClear);
    const TRect captionText{caption.Left + 2, caption.Top + 2, caption.Right - 2, caption.Bottom - 2};
    prmTextUtils::DrawString(canvas, prmTextUtils::CaptionText(FCaption), captionText,
                             rtl ? TTextFlags{txtRight, txtRtlReading, txtSingleLine, txtMiddle}
                                 : TTextFlags{txtLeft, txtSingleLine, txtMiddle});
    canvas.Brush().SetStyle(bsSolid);
    canvas.ExcludeClipRect(caption);

    const TRect button = ButtonRect();
    const auto centred = [&](const TRect& R, const std::string& Text, TColor FontColor) {
        canvas.Font().SetColor(FontColor);
        canvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(canvas, Text, R, TTextFlags{txtCenter, txtMiddle, txtSingleLine});
        canvas.Brush().SetStyle(bsSolid);
    };
    if (!Enabled()) {
        const TRect inner{button.Left + 2, button.Top + 2, button.Right - 2, button.Bottom - 2};
        canvas.Brush().SetColor(0x808080);
        canvas.FillRect(inner);
        centred(inner, "DISABLED", 0x555555);
        return;
    }
    const TRect area{button.Left + 2, button.Top + 4, button.Right - 2, button.Bottom - 4};
    const Integer w = area.Width();
    const Integer d = Integer(std::nearbyint(2.0 * w / 5.0)); // halves to the even neighbour
    TRect part;
    if (FState == issOFF) {
        part = {area.Left + d, area.Top, area.Right, area.Bottom};
        canvas.Brush().SetColor(0x0000FF);
        canvas.FillRect(part);
        centred(part, "OFF", 0xC0C0C0);
    } else {
        part = {area.Left, area.Top, area.Right - d, area.Bottom};
        canvas.Brush().SetColor(0x008000);
        canvas.FillRect(part);
        centred(part, "ON", clWhite);
    }
    canvas.ExcludeClipRect(part);
    canvas.Pen().SetColor(0x808080);
    canvas.Brush().SetColor(0xE5E5E5);
    canvas.Rectangle(area);
}

void TISwitch::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The press of a double-click is the double-click's; it clicks nothing.
    FClickPending = Button == mbLeft && !Shift.Contains(ssDouble);
    if (!Shift.Contains(ssDouble)) FLastDown = {X, Y};
}

void TISwitch::MouseUp(TMouseButton Button, TShiftState /*Shift*/, Integer X, Integer Y) {
    const bool click = FClickPending && Button == mbLeft;
    FClickPending = false;
    if (click && InButton(X, Y) && InButton(FLastDown.X, FLastDown.Y)) Toggle();
}

void TISwitch::DblClick() {
    if (InButton(FLastDown.X, FLastDown.Y)) Toggle();
}

bool TISwitch::InButton(Integer X, Integer Y) const {
    const TRect button = ButtonRect();
    return X >= button.Left && X < button.Right && Y >= button.Top && Y < button.Bottom;
}

void TISwitch::KeyUp(Word& Key, TShiftState /*Shift*/) {
    if (Key == VK_SPACE) Toggle();
}

void TISwitch::Resize() {
    Font().SetSize(Height() / 3 + 1);
}
