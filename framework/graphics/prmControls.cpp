/*
 * Measures fonts on the screen and lays out, paints and hit-tests the rows of TprmPaintNode. Each
 * rectangle getter starts from the same row rectangle and takes off the parts before its own, so
 * Paint and HitTest work from one geometry and nothing about the layout is stored. Painting runs
 * from the levels to the text and shrinks the canvas clip on the way, which lets the last
 * background fill go around what is already drawn. Changes of text, check mark and image reach
 * DoInvalidate through Invalidate, but only while IsUpdating returns false.
 */
#include "framework/graphics/prmControls.h"

#include "platform/rtl/rtlStreams.h"

#include <QFontMetrics>
#include <QGuiApplication>

#include <algorithm>

using tkGraphics::RGB;

namespace prmControls {

// The canvas needs something to paint on, so a one-pixel image stands behind it. Its size does not
// limit the result, because the text is only measured.
TSize GetTextExtent(std::string_view Text, const TFont& Font) {
    QImage screen(1, 1, QImage::Format_RGB32);
    TCanvas canvas(&screen);
    canvas.Font().Assign(Font);
    return canvas.TextExtent(Text);
}

Integer GetMetricsHeight(const std::string& FontName, Integer Height, TFontStyles Styles) {
    const Integer size = std::abs(Height);
    // QFontMetrics needs a running QGuiApplication. Without one a Height of -16 gives 17.
    if (!QGuiApplication::instance())
        return size + 1;
    TFont font;
    font.SetName(FontName);
    font.SetHeight(-size);
    TFontStyles styles;
    for (TFontStyle style : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
        if (Styles.Contains(style))
            styles.Include(style);
    font.SetStyle(styles);
    return Integer(QFontMetrics(font.ToQFont()).height()) + 1;
}

Integer GetMetricsHeight(const TFont& Font) { return GetMetricsHeight(Font.Name(), Font.Height(), Font.Style()); }

void LoadBufferFromGraphic(TprmBuffer& Buffer, const TPicture& Graphic) {
    TMemoryStream stream;
    prmGraphics::SafeSaveToStream(Graphic, stream);
    // Saving leaves the position behind the last written byte, so it goes back to 0 for the load
    // to begin at the first.
    stream.SetPosition(0);
    Buffer.LoadFromStream(stream);
}

} // namespace prmControls

// ---------------------------------------------------------------- TprmPaintNode

namespace {

bool IsEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// The texts of a row's columns: the text split at ';', empty pieces left out.
std::vector<std::string> SplitColumns(const std::string& Text) {
    std::vector<std::string> result;
    size_t start = 0;
    // For "a;;b" start takes the values 0, 2, 3 and then 5, which is past the size of 4 and ends
    // the loop. The result is "a" and "b", so "b" is the second text, not the third.
    while (start <= Text.size()) {
        const size_t end = std::min(Text.find(';', start), Text.size());
        if (end > start)
            result.push_back(Text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace

TprmPaintNode::TprmPaintNode(TkvrNode* vParent, std::string vText, std::string vName, TObject* vData,
                             Integer vImageIndex, bool vChecked, Integer vTag)
    : TkvrParentNode(vParent), FImageIndex(vImageIndex), FChecked(vChecked), FTag(vTag), FData(vData),
      FName(std::move(vName)), FText(std::move(vText)) {}

// Invalidate is called here and not in the constructor, where the virtual calls inside it would
// not reach the overrides of a derived class.
void TprmPaintNode::Created() {
    TkvrNode::Created();
    Invalidate(false);
}

// IsUpdating returns true in this class, so a derived class has to override it before DoInvalidate
// is called at all.
void TprmPaintNode::Invalidate(bool Flag) {
    if (!IsUpdating())
        DoInvalidate(Flag);
}

void TprmPaintNode::SetText(const std::string& Value) {
    if (FText != Value) {
        FText = Value;
        Invalidate(false);
    }
}

void TprmPaintNode::SetChecked(bool Value) {
    if (FChecked != Value) {
        // The new value is stored before the hook runs, so DoCheckedChanged and an overridden
        // CheckState already see it.
        FChecked = Value;
        DoCheckedChanged();
        Invalidate(false);
    }
}

void TprmPaintNode::SetImageIndex(Integer Value) {
    if (FImageIndex != Value) {
        FImageIndex = Value;
        Invalidate(false);
    }
}

// No Invalidate here: a derived class that wants a repaint after expanding or collapsing asks for
// it in DoNodeStateChanged.
void TprmPaintNode::SetState(TNodeState Value) {
    if (FState != Value) {
        FState = Value;
        DoNodeStateChanged(Value);
    }
}

// For a row from 0 to 200 and a Width of 23 this gives 0 to 23, or 177 to 200 in right-to-left
// mode.
TRect TprmPaintNode::StartColumn(const TRect& R, Integer Width) const {
    if (UseRightToLeft())
        return {R.Right - Width, R.Top, R.Right, R.Bottom};
    return {R.Left, R.Top, R.Left + Width, R.Bottom};
}

TRect TprmPaintNode::GetLevelsRect(const TRect& RowRect) const {
    // The sign takes one more column: level 2 is 42 pixels wide with signs and 28 without. Level 0
    // without signs has no width and gives the empty rectangle.
    const Integer width = LevelWidth * (ShowSign() ? GetLevel() + 1 : GetLevel());
    if (width <= 0)
        return prmGraphics::EmptyRect();
    return StartColumn(RowRect, width);
}

TRect TprmPaintNode::GetSignRect(const TRect& LevelsRect) const {
    if (!ShowSign() || IsEmptyRect(LevelsRect))
        return prmGraphics::EmptyRect();
    // The column at the inner end of the levels.
    TRect column = UseRightToLeft()
                       ? TRect{LevelsRect.Left, LevelsRect.Top, LevelsRect.Left + LevelWidth, LevelsRect.Bottom}
                       : TRect{LevelsRect.Right - LevelWidth, LevelsRect.Top, LevelsRect.Right, LevelsRect.Bottom};
    return TprmRectHelper(column).Center(SignSize, SignSize);
}

// The getters called here call Rest again with a smaller Part, so the recursion ends at Part 0. A
// left-to-right row from 0 to 200 at level 0, with sign, check box and image and a Height() of 23,
// has levels up to 14, the check box up to 37 and the image up to 60, which leaves 60 to 200 for
// the text.
TRect TprmPaintNode::Rest(const TRect& RowRect, int Part) const {
    TRect rest = RowRect;
    auto cut = [&](const TRect& used) {
        // A part that is not shown must leave the edge alone, as its empty rectangle has no
        // meaningful position.
        if (IsEmptyRect(used))
            return;
        if (UseRightToLeft())
            rest.Right = used.Left;
        else
            rest.Left = used.Right;
    };
    if (Part > 0)
        cut(GetLevelsRect(RowRect));
    if (Part > 1)
        cut(GetCheckRect(RowRect));
    if (Part > 2)
        cut(GetImageRect(RowRect));
    return rest;
}

TRect TprmPaintNode::GetCheckRect(const TRect& RowRect) const {
    if (!ShowCheckBoxes())
        return prmGraphics::EmptyRect();
    return StartColumn(Rest(RowRect, 1), Height());
}

TRect TprmPaintNode::GetImageRect(const TRect& RowRect) const {
    if (!ShowImages())
        return prmGraphics::EmptyRect();
    return StartColumn(Rest(RowRect, 2), Height());
}

TRect TprmPaintNode::GetTextRect(const TRect& RowRect) const {
    TRect text = Rest(RowRect, 3);
    text.Top += 1;
    text.Bottom -= 1;
    return text;
}

// The first part that contains the point wins. The sign counts as thsExpand only for a node with
// children; otherwise its place belongs to the lines.
TPaintNodeHitTest TprmPaintNode::HitTest(Integer X, Integer Y, const TRect& vRect) const {
    TRect levels = GetLevelsRect(vRect);
    if (TprmRectHelper(levels).PointIn(X, Y)) {
        TRect sign = GetSignRect(levels);
        return IsParent() && TprmRectHelper(sign).PointIn(X, Y) ? thsExpand : thsLines;
    }
    TRect check = GetCheckRect(vRect);
    if (TprmRectHelper(check).PointIn(X, Y))
        return thsCheckBox;
    // A click on the image acts as a click on the check box.
    TRect image = GetImageRect(vRect);
    if (TprmRectHelper(image).PointIn(X, Y))
        return thsCheckBox;
    TRect text = GetTextRect(vRect);
    if (TprmRectHelper(text).PointIn(X, Y))
        return thsText;
    return thsBlank;
}

void TprmPaintNode::DrawTextItem(const std::string& AText, Integer /*Index*/, TCanvas& Canvas, TRect R,
                                 TDrawStates /*State*/) {
    R.Left += 2;
    R.Right -= 2;
    R.Top += 1;
    R.Bottom -= 1;
    const TTextFlags flags = UseRightToLeft()
                                 ? TTextFlags{txtRtlReading, txtRight, txtMiddle, txtSingleLine, txtClips}
                                 : TTextFlags{txtLeft, txtMiddle, txtSingleLine, txtClips};
    TRect used;
    prmTextUtils::DrawString(Canvas, AText, R, flags, &used);
    // Keeps the drawn text out of the final fill in Paint. An override that does not exclude its
    // text gets it painted over there.
    if (!IsEmptyRect(used))
        Canvas.ExcludeClipRect(used);
}

void TprmPaintNode::DrawLevels(Integer /*Index*/, TCanvas& Canvas, TRect L, TDrawStates /*State*/) {
    Canvas.Brush().SetColor(clWhite);
    Canvas.Pen().SetColor(clBlack);
    TRect column = UseRightToLeft() ? TRect{L.Right - LevelWidth, L.Top, L.Right, L.Bottom}
                                    : TRect{L.Left, L.Top, L.Left + LevelWidth, L.Bottom};
    const Integer step = UseRightToLeft() ? -LevelWidth : LevelWidth;
    // The loop runs to GetLevel() inclusive, which fits when signs are shown. Without them the
    // last column lies outside L and is clamped to nothing: at level 2, 28 to 42 becomes 28 to 28.
    for (Integer i = 0; i <= GetLevel(); ++i) {
        const TRect inside{std::max(column.Left, L.Left), column.Top, std::min(column.Right, L.Right), column.Bottom};
        Canvas.FillRect(inside);
        column.Offset(step, 0);
    }
    Canvas.Pen().SetStyle(psSolid);
    if (ShowSign() && IsParent()) {
        TRect sign = GetSignRect(L);
        Canvas.Rectangle(sign);
        TprmRectHelper(sign).Inflate(-1, -1);
        prmGraphics::DrawSign(Canvas, sign, FState == nsExpanded ? sinMinus : sinPlus, false, true, clBlack);
    }
    Canvas.ExcludeClipRect(L);
}

// The clip is still reduced by the levels and the text on return, so the caller has to reset it
// before painting that area again.
void TprmPaintNode::Paint(Integer Index, TCanvas& Canvas, const TRect& RowRect, TDrawStates State,
                          const TprmPaintColumns* Columns) {
    const TRect levels = GetLevelsRect(RowRect);
    if (!IsEmptyRect(levels))
        DrawLevels(Index, Canvas, levels, State);
    if (ShowCheckBoxes()) {
        TRect check = GetCheckRect(RowRect);
        Canvas.Brush().SetColor(Color());
        Canvas.FillRect(check);
        // A row 23 high gives a margin of 4 and a box 15 high.
        const Integer d = (check.Bottom - check.Top) / 5;
        TprmRectHelper(check).Inflate(-d, -d);
        prmGraphics::DrawCheckBox(Canvas, check, CheckState(), FEnabled, false);
    }
    if (ShowImages()) {
        TRect image = GetImageRect(RowRect);
        Canvas.Brush().SetColor(Color());
        Canvas.FillRect(image);
        if (TCustomImageList* images = DoGetImageList()) {
            const TRect at = TprmRectHelper(image).Center(images->Width(), images->Height());
            if (GetImageIndex() != -1)
                images->Draw(Canvas, at.Left, at.Top, GetImageIndex(), FEnabled);
        }
    }
    const bool selected = State.Contains(odSelected);
    const bool focused = State.Contains(odFocused);
    const TColor disabled = RGB(128, 128, 128);
    // Only a node both selected and focused gets the full highlight. Selected alone mixes the
    // highlight into the row colour, and focused alone looks like a normal row.
    if (selected && focused) {
        Canvas.Font().SetColor(FEnabled ? clHighlightText : disabled);
        Canvas.Brush().SetColor(clHighlight);
    } else {
        Canvas.Font().SetColor(FEnabled ? GetFontColor() : disabled);
        Canvas.Brush().SetColor(selected ? prmGraphics::MixColor(clHighlight, Color(), 75) : Color());
    }
    TRect text = GetTextRect(RowRect);
    // The check on SumWidth also keeps the division below from a zero divisor. With one column or
    // none, the text is drawn whole, semicolons included.
    if (Columns && Columns->Count() > 1 && Columns->SumWidth() > 0) {
        const std::vector<std::string> texts = SplitColumns(DisplayText());
        const Integer sum = Columns->SumWidth();
        const Integer width = text.Right - text.Left;
        Integer cursor = UseRightToLeft() ? text.Right : text.Left;
        for (Integer i = 0; i < Columns->Count(); ++i) {
            // Column widths are shares, not pixels: widths 1 and 2 in a text area of 300 give 100
            // and 200. Rounding may leave a gap at the end, which the fill below covers.
            const Integer w = tkGraphics::MulDiv(width, Columns->GetItem(i)->Width(), sum);
            const TRect cell = UseRightToLeft() ? TRect{cursor - w, text.Top, cursor, text.Bottom}
                                                : TRect{cursor, text.Top, cursor + w, text.Bottom};
            DrawTextItem(size_t(i) < texts.size() ? texts[size_t(i)] : std::string(), Index, Canvas, cell, State);
            cursor += UseRightToLeft() ? -w : w;
        }
    } else {
        DrawTextItem(DisplayText(), Index, Canvas, text, State);
    }
    // Undoes the inset from GetTextRect, so the fill reaches the full row height. It uses the
    // background brush chosen above, so the brush may turn black only afterwards.
    text.Top -= 1;
    text.Bottom += 1;
    Canvas.FillRect(text);
    Canvas.Brush().SetColor(clBlack);
    Canvas.Pen().SetColor(clBlack);
    if (selected && focused)
        Canvas.DrawFocusRect(text);
}
