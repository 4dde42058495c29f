// Flat frames, the caption strip, the button area and side labels of
// custom-drawn controls.

#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmTextUtils.h"

#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkGraphics.h"

#include <QImage>
#include <QRegion>

using tkGraphics::RGB;

namespace prmGraphics {

namespace {

// Paints the frame around a control's client area and, separately, a label and content pair inside
// a given rectangle. For the frame, DrawNCBorder measures the control and PaintBorder paints
// caption strip, button area, side label and edge in that order, on the control's own canvas or on
// a scratch image. The caption, button and label each take their area out of the clip, so that
// later parts do not draw over them. Info carries the settings in and the resulting rectangles
// out.
constexpr TColor CaptionFrameColor = RGB(203, 213, 225);
constexpr TColor ButtonFrameColor = RGB(128, 128, 128);
// The width of a vertical scroll bar's arrow (the system metric's default).
constexpr Integer VScrollArrowWidth = 17;

// A negative By grows the rectangle, which PaintSideLabel uses to undo an earlier Shrink.
void Shrink(TRect& R, Integer By) { TprmRectHelper(R).Inflate(-By, -By); }

// Restores a canvas's font, pen, brush and clip when painting leaves.
class TCanvasStateScope {
public:
    explicit TCanvasStateScope(TCanvas& Canvas)
        : FCanvas(Canvas), FState(TprmSaveCanvas::Create(Canvas)), FClip(Canvas.ClipRegion()) {}
    ~TCanvasStateScope() {
        FState.Restore(FCanvas);
        // The clip has to be put back here, since TprmSaveCanvas does not hold it and the painting
        // keeps excluding areas from it.
        FCanvas.SetClipRegion(FClip);
    }

private:
    TCanvas& FCanvas;
    TprmSaveCanvas FState;
    std::optional<QRegion> FClip;
};

bool LabelOnLeadingSide(const TNCBorderInfo& Info) {
    return Info.LabelAlign == rlaDefault || (Info.LabelAlign == rlaRight && Info.RTL) ||
           (Info.LabelAlign == rlaLeft && !Info.RTL);
}

// The label text's rectangle: the label less its margin on the side the
// alignment of the label names.
TRect LabelTextRect(TRect T, const TNCBorderInfo& Info) {
    switch (Info.LabelAlign) {
    case rlaDefault:
        if (Info.RTL)
            T.Right -= Info.LabelMargin;
        else
            T.Left += Info.LabelMargin;
        break;
    case rlaRight:
        T.Left += Info.LabelMargin;
        break;
    case rlaLeft:
        T.Right -= Info.LabelMargin;
        break;
    }
    return T;
}

TTextFlags VerticalFlag(TprmTextLayout Layout) {
    switch (Layout) {
    case dtlCenter:
        return {txtMiddle};
    case dtlBottom:
        return {txtBottom};
    default:
        return {txtTop};
    }
}

void PaintCaption(TCanvas& C, TWinControl* Control, TNCBorderInfo& Info, TRect& WR) {
    TRect R = WR;
    R.Bottom = R.Top + Info.CaptionHeight;
    // WR belongs to the caller: with a CaptionHeight of 20 the strip takes rows 0..19, and the
    // button, label and edge start at row 20.
    WR.Top += Info.CaptionHeight;
    // One pixel wider at each side, so the upright lines of the white outline fall outside the
    // strip; after the Shrink, R2 has the strip's width again, less a row at top and bottom.
    TRect R2{R.Left - 1, R.Top, R.Right + 1, R.Bottom};
    C.Brush().SetStyle(bsClear);
    C.Pen().SetColor(clWhite);
    C.Rectangle(R2);
    Shrink(R2, 1);
    C.Pen().SetColor(CaptionFrameColor);
    C.Brush().SetColor(Info.LabelColor);
    if (!Info.Caption.empty()) {
        C.Font().SetColor(Info.LabelTextColor);
        TRect used;
        prmTextUtils::DrawString(C, prmTextUtils::CaptionText(Info.Caption), R2, {txtRtlReading, txtCenter, txtMiddle},
                                 &used);
        // The text is drawn before the background: its area is clipped out so that filling R2
        // below does not cover it.
        C.ExcludeClipRect(used);
    }
    C.Rectangle(R2);
    // Widens only the excluded area and CaptionRect, as the strip itself is painted by now; the
    // side follows the reading direction.
    if (Control && Control->HasVerticalScrollBar()) {
        if (Info.RTL)
            R.Left -= VScrollArrowWidth;
        else
            R.Right += VScrollArrowWidth;
    }
    C.ExcludeClipRect(R);
    Info.CaptionRect = R;
}

void PaintButton(TCanvas& C, const TNCBorderInfo& Info, const TRect& WR, Integer s) {
    TRect B = WR;
    if (Info.RTL) {
        B.Right = B.Left + Info.ButtonWidth;
        B.Offset(s, 0);
    } else {
        B.Left = B.Right - Info.ButtonWidth;
        // Keeps the button clear of the border: in a width of 100, a button 18 wide with s = 2
        // lies at 80..98.
        B.Offset(-s, 0);
    }
    B.Top += s;
    B.Bottom -= s;
    DrawFlatEdge(C, B, ButtonFrameColor, false);
    Shrink(B, 1);
    C.Brush().SetColor(clBtnFace);
    C.FillRect(B);
    TprmRectHelper b(B);
    const Integer cx = b.MidX(), cy = b.MidY();
    switch (Info.ButtonStyle) {
    case ebsArrow: {
        C.Pen().SetColor(clWhite);
        C.Brush().SetColor(clWhite);
        // The white copy sits one pixel to the right and below and is drawn first, so the dark
        // arrow leaves it showing as a highlight.
        C.Polygon({{cx - 2, cy}, {cx + 4, cy}, {cx + 1, cy + 3}});
        const TColor arrow = Info.Enabled ? clBlack : ButtonFrameColor;
        C.Pen().SetColor(arrow);
        C.Brush().SetColor(arrow);
        C.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
        break;
    }
    case ebsEllipsis:
        C.Brush().SetColor(clBlack);
        C.FillRect({cx - 4, cy - 1, cx - 2, cy + 1});
        C.FillRect({cx - 1, cy - 1, cx + 1, cy + 1});
        C.FillRect({cx + 2, cy - 1, cx + 4, cy + 1});
        break;
    default:
        break;
    }
    C.ExcludeClipRect(B);
}

void PaintSideLabel(TCanvas& C, TNCBorderInfo& Info, const TRect& WR, Integer s, TColor Frame) {
    TRect L = WR;
    const bool onRight = Info.LabelAlign == rlaRight || (Info.LabelAlign == rlaDefault && Info.RTL);
    if (onRight)
        L.Left = L.Right - Info.LabelWidth;
    else
        L.Right = L.Left + Info.LabelWidth;
    C.Brush().SetColor(Info.LabelColor);
    // On these sides the label is widened by the border thickness: 60 wide at the left with s = 2,
    // it covers 0..62.
    if (LabelOnLeadingSide(Info)) {
        if (Info.RTL)
            L.Left -= s;
        else
            L.Right += s;
    }
    DrawOpenFlatEdge(C, L, Frame, Info.LabelColor, Info.RTL);
    Shrink(L, 1);
    C.Brush().SetColor(Info.LabelColor);
    C.FillRect(L);

    TTextFlags flags{txtSingleLine};
    TAlignment alignment = Info.LabelAlignment;
    if (Info.RTL && !Info.LabelLTR) {
        flags.Include(txtRtlReading);
        // Left and right trade places for right-to-left text, unless LabelLTR is set; left
        // alignment adds no flag below.
        if (alignment == taLeftJustify)
            alignment = taRightJustify;
        else if (alignment == taRightJustify)
            alignment = taLeftJustify;
    }
    if (alignment == taRightJustify)
        flags.Include(txtRight);
    else if (alignment == taCenter)
        flags.Include(txtCenter);
    flags += VerticalFlag(Info.LabelLayout);

    const TRect T = LabelTextRect(L, Info);
    C.Brush().SetStyle(bsClear);
    C.Font().SetColor(Info.Focused ? FocusColor : Info.LabelTextColor);
    prmTextUtils::DrawString(C, prmTextUtils::CaptionText(Info.LabelText), T, flags);
    C.ExcludeClipRect(T);
    // Back to the outer bounds, so that LabelRect and the clip take in the label's edge as well;
    // otherwise the frame drawn last would run over it.
    Shrink(L, -1);
    Info.LabelRect = L;
    C.ExcludeClipRect(L);
}

void PaintBorder(TCanvas& C, TWinControl* Control, TNCBorderInfo& Info) {
    TCanvasStateScope state(C);
    if (Control)
        C.Font().Assign(Control->Font());
    const TColor frame = Info.Focused ? FocusColor : Info.BorderColor;
    const Integer s = NCSize(Info.SkinStyle);
    TRect WR = Info.WindowRect;
    // Done before any painting, so that nothing below can reach the client area.
    C.ExcludeClipRect(Info.ClientRect);
    if (Info.CaptionHeight > 0)
        PaintCaption(C, Control, Info, WR);
    if (Info.ButtonStyle != ebsNone)
        PaintButton(C, Info, WR, s);
    if (Info.LabelStyle != elsNone)
        PaintSideLabel(C, Info, WR, s, frame);
    C.Brush().SetColor(Info.Color);
    DrawFlatEdge(C, WR, frame, false);
    Shrink(WR, 1);
    DrawFlatEdge(C, WR, clWindow, false);
}

} // namespace

Integer NCSize(TSkinStyle Style) {
    switch (Style) {
    case sknFlat:
    case sknNormal:
        return 2;
    case sknSpace:
        return 1;
    default:
        return 0;
    }
}

void DrawFlatEdge(TCanvas& Canvas, const TRect& Rect, TColor Color, bool Rounded) {
    Canvas.Pen().SetColor(Color);
    if (Rounded) {
        Canvas.RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, 5, 5);
        return;
    }
    // The strokes count on LineTo leaving out its end pixel: the top line aims at Rect.Right and
    // ends in column Right - 1, and the last stroke stops short of the corner the first one set.
    Canvas.MoveTo(Rect.Left, Rect.Bottom - 1);
    Canvas.LineTo(Rect.Left, Rect.Top);
    Canvas.LineTo(Rect.Right, Rect.Top);
    Canvas.MoveTo(Rect.Right - 1, Rect.Top + 1);
    Canvas.LineTo(Rect.Right - 1, Rect.Bottom - 1);
    Canvas.LineTo(Rect.Left, Rect.Bottom - 1);
}

void DrawOpenFlatEdge(TCanvas& Canvas, const TRect& Rect, TColor EdgeColor, TColor OpenColor, bool OpenLeft) {
    DrawFlatEdge(Canvas, Rect, EdgeColor, false);
    Canvas.Pen().SetColor(OpenColor);
    const Integer x = OpenLeft ? Rect.Left : Rect.Right - 1;
    // Runs from Top + 1 to just above the bottom row, so the corners keep EdgeColor and the side
    // looks open between them.
    Canvas.MoveTo(x, Rect.Top + 1);
    Canvas.LineTo(x, Rect.Bottom - 1);
}

void DrawNCBorder(TWinControl* Control, void* /*Region*/, TNCBorderInfo& Info) {
    // Cleared before the early returns, so a control with no caption or label reports empty
    // rectangles and not those of an earlier call.
    Info.CaptionRect = EmptyRect();
    Info.LabelRect = EmptyRect();
    if (Info.LabelStyle == elsNone && Info.ButtonStyle == ebsNone && Info.SkinStyle == sknNone &&
        Info.CaptionHeight == 0)
        return;
    if (!Control)
        return;
    Info.WindowRect = {0, 0, Control->Width(), Control->Height()};
    Info.ClientRect = Control->ClientRectInWindow();
    if (TCanvas* window = Control->WindowCanvas()) {
        PaintBorder(*window, Control, Info);
        return;
    }
    // Outside a paint: lay the frame out on a scratch image so that Info's
    // rectangles are those a paint would give; the control repaints itself.
    QImage scratch(std::max(1, Info.WindowRect.Right), std::max(1, Info.WindowRect.Bottom), QImage::Format_RGB32);
    TCanvas canvas(&scratch);
    PaintBorder(canvas, Control, Info);
    Control->Invalidate();
}

// ---------------------------------------------------------------- labels

namespace {

void PaintLabelPart(TCanvas& Canvas, TRect P, const TNCBorderInfo& BI, bool IsLabel, const TLabelPaintInfo& PaintInfo) {
    TCanvasStateScope state(Canvas);
    const bool hasLabel = PaintInfo.BorderInfo.LabelStyle != elsNone;
    // The open side faces the other part: the label stands on the right in
    // right-to-left mode.
    const bool labelOnRight = PaintInfo.BorderInfo.RTL;
    if (IsLabel)
        DrawOpenFlatEdge(Canvas, P, BI.BorderColor, BI.LabelColor, labelOnRight);
    else if (hasLabel)
        DrawOpenFlatEdge(Canvas, P, BI.BorderColor, BI.LabelColor, !labelOnRight);
    else
        DrawFlatEdge(Canvas, P, BI.BorderColor, false);
    Shrink(P, 1);
    Canvas.Brush().SetColor(BI.LabelColor);
    Canvas.FillRect(P);
    // Leaves only after the fill, so a part without text still gets its edge and background.
    if (BI.LabelText.empty())
        return;
    const TRect T = LabelTextRect(P, BI);
    Canvas.Font().SetColor(BI.LabelTextColor);
    TTextFlags flags{txtClips, txtNumericsLatin, txtOpaque, txtExclude};
    flags.Include(!IsLabel && PaintInfo.Wrap ? txtWordBreak : txtSingleLine);
    switch (BI.LabelAlignment) {
    case taLeftJustify:
        flags.Include(BI.RTL ? txtRight : txtLeft);
        break;
    case taRightJustify:
        flags.Include(BI.RTL ? txtLeft : txtRight);
        break;
    case taCenter:
        flags.Include(txtCenter);
        break;
    }
    flags += VerticalFlag(BI.LabelLayout);
    if (BI.RTL)
        flags.Include(txtRtlReading);
    prmTextUtils::DrawPrefixString(Canvas, BI.LabelText, T, flags);
}

TprmTextLayout ToPrmLayout(TTextLayout Layout) {
    switch (Layout) {
    case tlTop:
        return dtlTop;
    case tlBottom:
        return dtlBottom;
    default:
        return dtlCenter;
    }
}

} // namespace

void DrawLabel(TCanvas& Canvas, const TRect& Rect, const TLabelPaintInfo& PaintInfo) {
    // A copy, because the label's fields are overwritten below with those of the content, so that
    // PaintLabelPart can serve both.
    TNCBorderInfo BI = PaintInfo.BorderInfo;
    const bool hasLabel = BI.LabelStyle != elsNone;
    const bool labelOnRight = PaintInfo.BorderInfo.RTL;
    TRect L = Rect;
    if (hasLabel) {
        if (labelOnRight)
            L.Left = L.Right - BI.LabelWidth;
        else
            L.Right = L.Left + BI.LabelWidth;
        PaintLabelPart(Canvas, L, BI, true, PaintInfo);
    }
    BI.LabelText = BI.Caption;
    BI.LabelAlignment = PaintInfo.Alignment;
    BI.LabelLayout = ToPrmLayout(PaintInfo.Layout);
    BI.LabelColor = BI.Color;
    // Still the caller's colour, since PaintLabelPart restored the font when it returned.
    BI.LabelTextColor = Canvas.Font().Color();
    BI.LabelMargin = 2;
    // Affects only the content's text; the label is painted already and labelOnRight was taken
    // before.
    if (BI.LabelLTR)
        BI.RTL = false;
    TRect C = Rect;
    if (hasLabel) {
        // The parts share one column: in 0..200 with a LabelWidth of 60, the label takes 0..60 and
        // the content 59..200. The content is painted last and opens that column in its own
        // colour.
        if (labelOnRight)
            C.Right = L.Left + 1;
        else
            C.Left = L.Right - 1;
    }
    PaintLabelPart(Canvas, C, BI, false, PaintInfo);
}

} // namespace prmGraphics
