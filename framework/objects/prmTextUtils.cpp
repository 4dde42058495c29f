/*
 * Breaks UTF-16 text into lines, places them in a rectangle by the flags and draws them on a
 * canvas, or just reports the rectangle they take. The DrawString forms meet in the one with a
 * pointer and a count, which builds a TLineLayout, calls Break to fill its lines and then walks
 * them downwards, asking for a box and drawing each. DrawEffectText repeats that drawing in three
 * shifted passes, and DrawPrefixString sends its lines through it one at a time and then
 * underlines the marked characters. The font has to be selected before a layout is built, since
 * line height, dot width and tab width are taken once in the constructor.
 */
#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkAccessKeys.h"
#include "platform/toolkit/tkGraphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prmTextUtils {

namespace {

constexpr char16_t CR = u'\r';
constexpr char16_t LF = u'\n';
constexpr char16_t Tab = u'\t';
constexpr char16_t Blank = u' ';

bool IsEmptyRect(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// Takes the outer bounds without testing for empty input: a zero rectangle would pull the result
// to the origin, so DrawString starts from the first line's box instead of from {}.
TRect Union(const TRect& A, const TRect& B) {
    return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
            std::max(A.Bottom, B.Bottom)};
}

// Rectangles that do not overlap, or just touch, give the zero rectangle, not one with Right below
// Left.
TRect Intersection(const TRect& A, const TRect& B) {
    const TRect r{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
                  std::min(A.Bottom, B.Bottom)};
    return IsEmptyRect(r) ? TRect{} : r;
}

// Marks a width that was not taken. LineLeft reads Width for right-aligned and centred lines, so
// FMeasureAll must stay true for both, as it must for shortening, which compares Width with the
// rectangle.
constexpr Integer UnknownWidth = -1;

// A half-open range of positions in the layout's text. Once the line is shortened, End and Width
// describe the part that is kept, without the dots.
struct TLine {
    size_t First = 0;
    size_t End = 0; // one past the last character
    Integer Width = 0; // UnknownWidth when the line needs none
    bool Ellipsis = false;
};

// One call's layout: the lines of the text and where each goes.
class TLineLayout {
public:
    // WantBoxes: the caller reads the lines' boxes, so every line is measured.
    TLineLayout(TCanvas& Canvas, const char16_t* Text, size_t Count, const TRect& Rect, TTextFlags Flags,
                bool WantBoxes = true)
        : FCanvas(Canvas), FText(Text), FCount(Count), FRect(Rect), FFlags(Flags) {
        // A left-aligned line that is not shortened, boxed, filled or split at
        // tabs is placed without its width: it is left unmeasured.
        FMeasureAll = WantBoxes || HTextFlag(Flags) != txtLeft ||
                      Flags.Contains(txtEndEllipsis) || Flags.Contains(txtExclude) || Flags.Contains(txtOpaque) ||
                      Flags.Contains(txtExpandTabs);
        FWidth = Rect.Width();
        FLineHeight = Canvas.FontMetrics().height();
        FExpandTabs = Flags.Contains(txtExpandTabs);
        FRtl = Flags.Contains(txtRtlReading);
        if (Flags.Contains(txtEndEllipsis))
            FEllipsisWidth = 3 * Canvas.TextExtent16(u".").cx;
        if (FExpandTabs)
            FTabWidth = 8 * Canvas.TextExtent16(u" ").cx;
    }

    // Must run once before Lines or FirstTop is used. With txtSingleLine, break characters stay
    // inside the one line.
    void Break() {
        if (FFlags.Contains(txtSingleLine)) {
            AddPiece(0, FCount);
            return;
        }
        // A carriage return, a line feed, or the pair of them ends a line:
        // texts joined on Linux break at line feeds alone.
        size_t start = 0;
        for (size_t i = 0; i < FCount; ++i) {
            if (FText[i] != CR && FText[i] != LF)
                continue;
            AddPiece(start, i);
            // Steps over the LF of a pair, which would otherwise add an empty line.
            if (FText[i] == CR && i + 1 < FCount && FText[i + 1] == LF)
                ++i;
            start = i + 1;
        }
        // A break at the very end opens no further line: "a\n" is one line, while "a\n\nb" is
        // three, the middle one empty.
        if (start < FCount)
            AddPiece(start, FCount);
    }

    const std::vector<TLine>& Lines() const { return FLines; }
    Integer LineHeight() const { return FLineHeight; }
    Integer EllipsisWidth() const { return FEllipsisWidth; }

    // The lines are aligned as one block: three lines of 16 in a height of 100 start 26 below the
    // top when centred. A block taller than the rectangle starts above it when centred or
    // bottom-aligned.
    Integer FirstTop() const {
        const Integer total = Integer(FLines.size()) * FLineHeight;
        switch (VTextFlag(FFlags)) {
        case txtMiddle:
            return FRect.Top + (FRect.Height() - total) / 2;
        case txtBottom:
            return FRect.Bottom - total;
        default:
            return FRect.Top;
        }
    }

    // The dots stand at the right edge of the rectangle, or at the left edge with txtRtlReading,
    // and the text keeps clear of them. With a rectangle from 0 to 100, dots of 9 and a kept width
    // of 80, the left-to-right positions are 0 (left), 5 (centre) and 11 (right); right to left
    // they are 9, 14 and 20.
    Integer LineLeft(const TLine& Line) const {
        const Integer e = Line.Ellipsis ? FEllipsisWidth : 0;
        switch (HTextFlag(FFlags)) {
        case txtRight:
            return FRect.Right - Line.Width - (FRtl ? 0 : e);
        case txtCenter:
            // A shortened line is centred in the part the dots leave free, so
            // that the text never runs under them.
            if (Line.Ellipsis)
                return FRect.Left + (FRtl ? e : 0) + (FWidth - e - Line.Width) / 2;
            return FRect.Left + (FWidth - Line.Width) / 2;
        default:
            return FRect.Left + (FRtl ? e : 0);
        }
    }

    // A shortened line takes the full width of the rectangle, because its dots sit at the
    // rectangle's edge and not next to the text.
    TRect LineBox(const TLine& Line, Integer Top) const {
        if (Line.Ellipsis)
            return {FRect.Left, Top, FRect.Right, Top + FLineHeight};
        const Integer x = LineLeft(Line);
        return {x, Top, x + Line.Width, Top + FLineHeight};
    }

    // The width of Text[First, End) in the canvas font, tabs expanded when asked.
    Integer Measure(size_t First, size_t End) const {
        if (End <= First)
            return 0;
        if (!FExpandTabs)
            return FCanvas.TextExtent16(FText + First, End - First).cx;
        Integer width = 0;
        size_t piece = First;
        // Runs one step past the last character so that the final piece is added too; i == End is
        // tested first, so FText[End] is not read. A tab is a fixed advance, not a stop: pieces of
        // 12 and 6 around a tab of 32 give 50.
        for (size_t i = First; i <= End; ++i) {
            if (i == End || FText[i] == Tab) {
                if (i > piece)
                    width += FCanvas.TextExtent16(FText + piece, i - piece).cx;
                if (i < End)
                    width += FTabWidth;
                piece = i + 1;
            }
        }
        return width;
    }

    void DrawLine(const TLine& Line, Integer Top) {
        const TRect box = LineBox(Line, Top);
        const Integer x = LineLeft(Line);
        if (FFlags.Contains(txtOpaque)) {
            const TRect fill = Intersection(box, FRect);
            // The fill takes the brush's current colour but needs a solid style, so the caller's
            // style is saved and put back.
            const TBrushStyle style = FCanvas.Brush().Style();
            FCanvas.Brush().SetStyle(bsSolid);
            FCanvas.FillRect(fill);
            FCanvas.Brush().SetStyle(style);
        }
        TTextOutOptions options;
        options.Clipped = FFlags.Contains(txtClips);
        // A shortened line is limited to its own box, other lines to the whole rectangle.
        options.Rect = Line.Ellipsis ? box : FRect;
        options.RightToLeft = FRtl;
        if (Line.End > Line.First) {
            if (FExpandTabs)
                DrawTabbed(Line, x, Top, options);
            else {
                options.Width = Line.Width;
                FCanvas.ExtTextOut(x, Top, std::u16string(FText + Line.First, FText + Line.End), options);
            }
        }
        if (Line.Ellipsis)
            DrawEllipsis(box);
    }

private:
    bool IsBlank(char16_t C) const { return C == Blank || (FExpandTabs && C == Tab); }

    // A piece between breaks: wrapped into lines, or one line.
    void AddPiece(size_t First, size_t End) {
        if (!FFlags.Contains(txtWordBreak) || End == First) {
            AddLine(First, End, FMeasureAll ? Measure(First, End) : UnknownWidth);
            return;
        }
        // Each step takes the blanks before a word together with the word, so a blank at a wrap
        // begins the next line. With a width of 50, where "ab cd" measures 44 and "ab cd ef" 68,
        // the lines are "ab cd" and " ef".
        size_t lineStart = First;
        Integer lineWidth = 0;
        size_t pos = First;
        while (pos < End) {
            size_t wordEnd = pos;
            while (wordEnd < End && IsBlank(FText[wordEnd]))
                ++wordEnd;
            while (wordEnd < End && !IsBlank(FText[wordEnd]))
                ++wordEnd;
            // A line is measured whole, as it is drawn: the widths of its
            // words apart need not add up to it (a blank between Arabic
            // words takes the face of their script), and a line placed by a
            // shorter sum loses its first word to the clip right to left.
            const Integer withWord = Measure(lineStart, wordEnd);
            // The test on pos keeps a word wider than the rectangle whole on a line of its own;
            // without it an empty line would be added before such a word.
            if (pos > lineStart && withWord > FWidth) {
                AddLine(lineStart, pos, lineWidth);
                lineStart = pos;
                lineWidth = Measure(pos, wordEnd);
            } else {
                lineWidth = withWord;
            }
            pos = wordEnd;
        }
        AddLine(lineStart, End, lineWidth);
    }

    void AddLine(size_t First, size_t End, Integer Width) {
        TLine line{First, End, Width, false};
        if (FFlags.Contains(txtEndEllipsis) && Width > FWidth) {
            // The longest beginning that leaves room for the dots, by halving.
            const Integer room = FWidth - FEllipsisWidth;
            size_t low = 0, high = End - First;
            // The first low characters fit and more than high do not. Rounding middle up makes the
            // loop end when the two differ by one. With ten characters of 10 each and room for 66,
            // it tries 5, 8, 6 and 7 and keeps 6. If not even one character fits, low stays 0 and
            // the line is dots alone.
            while (low < high) {
                const size_t middle = (low + high + 1) / 2;
                if (Measure(First, First + middle) <= room)
                    low = middle;
                else
                    high = middle - 1;
            }
            // Never split a surrogate pair.
            if (low > 0 && First + low < End && FText[First + low] >= 0xDC00 && FText[First + low] <= 0xDFFF)
                --low;
            line.End = First + low;
            line.Width = Measure(First, line.End);
            line.Ellipsis = true;
        }
        FLines.push_back(line);
    }

    // Draws the pieces between tabs separately, advancing by the same widths that Measure adds up,
    // so the pieces end exactly at the line's edge.
    void DrawTabbed(const TLine& Line, Integer X, Integer Top, const TTextOutOptions& Options) {
        std::vector<std::pair<size_t, size_t>> pieces;
        size_t piece = Line.First;
        for (size_t i = Line.First; i <= Line.End; ++i)
            if (i == Line.End || FText[i] == Tab) {
                pieces.emplace_back(piece, i);
                piece = i + 1;
            }
        // Right to left, the cursor starts at the right edge and each piece is subtracted before
        // it is drawn. With X 10, pieces of 20 and 30 and a tab of 32, the line is 82 wide: the
        // pieces go to 72 and 10, against 10 and 62 left to right.
        Integer cursor = FRtl ? X + Line.Width : X;
        for (const auto& [first, end] : pieces) {
            const Integer width = Measure(first, end);
            if (FRtl)
                cursor -= width;
            if (end > first)
                FCanvas.ExtTextOut(cursor, Top, std::u16string(FText + first, FText + end), Options);
            cursor += FRtl ? -FTabWidth : width + FTabWidth;
        }
    }

    // Paints the dots as three small rectangles in the font's colour. The strip is first filled
    // with the caller's brush unless txtClear is set, so this has to come before the brush colour
    // is changed.
    void DrawEllipsis(const TRect& Box) {
        const Integer e = FEllipsisWidth;
        if (e <= 0)
            return;
        const TRect strip = FRtl ? TRect{Box.Left, Box.Top, Box.Left + e, Box.Bottom}
                                 : TRect{Box.Right - e, Box.Top, Box.Right, Box.Bottom};
        TBrush& brush = FCanvas.Brush();
        TPen& pen = FCanvas.Pen();
        const TBrushStyle brushStyle = brush.Style();
        const TColor brushColor = brush.Color();
        const TColor penColor = pen.Color();
        if (!FFlags.Contains(txtClear))
            FCanvas.FillRect(strip);
        brush.SetColor(FCanvas.Font().Color());
        pen.SetColor(FCanvas.Font().Color());
        // Each dot has a third of the strip and fills 0.8 of it: a strip of 12 gives dots 3 wide
        // and 3 high at offsets 0, 4 and 8.
        const double d = e / 3.0;
        const Integer bottom = Box.Bottom - 2;
        const Integer top = bottom - Integer(std::nearbyint(0.8 * d));
        for (int k = 0; k < 3; ++k) {
            const Integer left = strip.Left + Integer(std::nearbyint(k * d));
            const Integer right = strip.Left + Integer(std::nearbyint(k * d + 0.8 * d));
            FCanvas.Rectangle(left, top, right, bottom);
        }
        // The style is put back after the colour, so it holds whatever setting the colour does to
        // it.
        brush.SetColor(brushColor);
        brush.SetStyle(brushStyle);
        pen.SetColor(penColor);
    }

    // The canvas and the text are referred to, not copied; both must outlive the layout, and the
    // text must not change meanwhile.
    TCanvas& FCanvas;
    const char16_t* FText;
    size_t FCount;
    TRect FRect;
    TTextFlags FFlags;
    Integer FWidth = 0;
    Integer FLineHeight = 0;
    Integer FEllipsisWidth = 0;
    Integer FTabWidth = 0;
    bool FExpandTabs = false;
    bool FRtl = false;
    bool FMeasureAll = true;
    std::vector<TLine> FLines;
};

// Sets the canvas's background mode for the call and puts it back.
class TTransparentScope {
public:
    // With Transparent false the current mode is left as it is, not switched to opaque. The
    // destructor restores the mode also when drawing throws.
    TTransparentScope(TCanvas& Canvas, bool Transparent) : FCanvas(Canvas), FSaved(Canvas.TransparentText()) {
        if (Transparent)
            FCanvas.SetTransparentText(true);
    }
    ~TTransparentScope() { FCanvas.SetTransparentText(FSaved); }

private:
    TCanvas& FCanvas;
    bool FSaved;
};

} // namespace

// Left and right together mean centre, and no horizontal flag at all means left, so callers get
// exactly one of the three.
TTextFlag HTextFlag(TTextFlags Flags) {
    if (Flags.Contains(txtCenter) || (Flags.Contains(txtLeft) && Flags.Contains(txtRight)))
        return txtCenter;
    return Flags.Contains(txtRight) ? txtRight : txtLeft;
}

// Works like HTextFlag: top and bottom together mean middle, and none means top.
TTextFlag VTextFlag(TTextFlags Flags) {
    if (Flags.Contains(txtMiddle) || (Flags.Contains(txtTop) && Flags.Contains(txtBottom)))
        return txtMiddle;
    return Flags.Contains(txtBottom) ? txtBottom : txtTop;
}

void DrawString(TCanvas& Canvas, const char16_t* Text, Integer Count, const TRect& Rect, TTextFlags Flags,
                TRect* OutRect) {
    // Cleared before the early return, so null or empty text reports an empty rectangle and not
    // the caller's old value.
    if (OutRect)
        *OutRect = {};
    if (!Text || Count <= 0)
        return;
    TTransparentScope transparent(Canvas, Flags.Contains(txtClear));
    TLineLayout layout(Canvas, Text, size_t(Count), Rect, Flags, OutRect != nullptr);
    layout.Break();
    const bool draw = !Flags.Contains(txtCalcRect);
    bool first = true;
    Integer top = layout.FirstTop();
    for (const TLine& line : layout.Lines()) {
        // Boxes are joined for empty lines too, so a blank line counts in the reported height
        // although nothing is drawn for it.
        const TRect box = layout.LineBox(line, top);
        if (OutRect) {
            *OutRect = first ? box : Union(*OutRect, box);
            first = false;
        }
        if (draw && (line.End > line.First || line.Ellipsis)) {
            layout.DrawLine(line, top);
            // Taking the line's box out of the clip region keeps later painting on this canvas off
            // it.
            if (Flags.Contains(txtExclude))
                Canvas.ExcludeClipRect(Flags.Contains(txtClips) ? Intersection(box, Rect) : box);
        }
        top += layout.LineHeight();
    }
    if (OutRect && Flags.Contains(txtClips))
        *OutRect = Intersection(*OutRect, Rect);
}

void DrawString(TCanvas& Canvas, const char16_t* Text, const TRect& Rect, TTextFlags Flags, TRect* OutRect) {
    // Null text is passed on with a count of 0, which the main form answers with an empty OutRect.
    Integer count = 0;
    if (Text)
        while (Text[count] != 0)
            ++count;
    DrawString(Canvas, Text, count, Rect, Flags, OutRect);
}

void DrawString(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags, TRect* OutRect) {
    const std::u16string text = rtl::Utf8ToUtf16(Text);
    DrawString(Canvas, text.data(), Integer(text.size()), Rect, Flags, OutRect);
}

// Draws the text in white one pixel down and left, again in white one pixel up and right, then in
// the font's own colour on top. The last two passes add txtClear so that their text background
// does not cover the earlier ones. OutRect ends up with the unshifted pass, which overwrites what
// the first one stored.
void DrawEffectText(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags, TRect* OutRect) {
    const TColor color = Canvas.Font().Color();
    TRect r = Rect;
    try {
        Canvas.Font().SetColor(clWhite);
        r.Offset(-1, 1);
        DrawString(Canvas, Text, r, Flags, OutRect);
        r = Rect;
        r.Offset(1, -1);
        DrawString(Canvas, Text, r, Flags + TTextFlags{txtClear}, nullptr);
        Canvas.Font().SetColor(color);
        DrawString(Canvas, Text, Rect, Flags + TTextFlags{txtClear}, OutRect);
    } catch (...) {
        // The font belongs to the caller's canvas, so its colour must not stay white when a pass
        // throws.
        Canvas.Font().SetColor(color);
        throw;
    }
}

std::string CaptionText(std::string_view Caption) {
    return tkAccessKeys::ShownCaption(Caption);
}

void DrawPrefixString(TCanvas& Canvas, std::string_view Text, const TRect& Rect, TTextFlags Flags, TRect* OutRect) {
    const std::u16string text = rtl::Utf8ToUtf16(Text);
    if (text.find(u'&') == std::u16string::npos) {
        DrawString(Canvas, text.data(), Integer(text.size()), Rect, Flags, OutRect);
        return;
    }
    // The text without marks, and the positions (in it) of the marked characters.
    std::u16string plain;
    std::vector<size_t> marks;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            plain += text[i];
            continue;
        }
        // The size of plain at this moment is the index the next character will get: "Sa&ve"
        // becomes "Save" with mark 2. A mark sign at the very end has nothing to underline.
        if (i + 1 < text.size() && text[i + 1] != u'&')
            marks.push_back(plain.size());
    }
    if (OutRect)
        DrawString(Canvas, text.data(), Integer(text.size()), Rect, Flags + TTextFlags{txtCalcRect}, OutRect);
    if (Flags.Contains(txtCalcRect) || plain.empty())
        return;

    // Laid out without the ellipsis flag to get the full lines; lineFlags keeps that flag, so
    // DrawString shortens each line as it is drawn.
    TLineLayout layout(Canvas, plain.data(), plain.size(), Rect, Flags - TTextFlags{txtEndEllipsis});
    layout.Break();
    const Integer h = layout.LineHeight();
    // The lines are already split, so wrapping is turned off for them. Vertical flags may stay:
    // each line gets a rectangle exactly one line high, where top, middle and bottom coincide.
    const TTextFlags lineFlags = (Flags - TTextFlags{txtWordBreak, txtCalcRect}) + TTextFlags{txtSingleLine};
    Integer top = layout.FirstTop();
    for (const TLine& line : layout.Lines()) {
        if (line.End == line.First)
            break; // an empty line ends the caption
        TRect drawn;
        DrawString(Canvas, plain.data() + line.First, Integer(line.End - line.First),
                   {Rect.Left, top, Rect.Right, top + h}, lineFlags, &drawn);
        // A mark that fell on a break character lies between two lines and is skipped by both. A
        // surrogate pair is underlined as one character.
        for (size_t mark : marks) {
            if (mark < line.First || mark >= line.End)
                continue;
            // Positions come from the line's own start, so breaks of any
            // length (CR or CR LF) leave the marks where they belong.
            const size_t markEnd =
                (plain[mark] >= 0xD800 && plain[mark] <= 0xDBFF && mark + 1 < line.End) ? mark + 2 : mark + 1;
            const Integer before = layout.Measure(line.First, mark);
            const Integer width = layout.Measure(mark, markEnd);
            // Right to left, the distance is counted from the right edge: with drawn from 10 to
            // 90, 20 before the mark and a width of 8, the underline starts at 62, against 30 left
            // to right.
            const Integer x = Flags.Contains(txtRtlReading) ? drawn.Right - before - width : drawn.Left + before;
            const Integer y = top + h - 1;
            Canvas.MoveTo(x, y);
            Canvas.LineTo(x + width, y);
        }
        top += h;
    }
}

} // namespace prmTextUtils
