// Painting of report rows and cells, the same on a grid, a recorded page and a
// printer: each level of the chain (section, row, design cell, cell) fills in
// what it decides in a TPaintInfo, then the design cell draws its text,
// picture or barcode and its borders.

#include "framework/reports/pmrClasses.h"

#include "framework/graphics/prmBarcodes.h"
#include "framework/graphics/prmGraphics.h"
#include "framework/objects/prmStrings.h"

#include "platform/toolkit/tkImgList.h"

#include <algorithm>

namespace {

constexpr TColor BorderSilver = 12632256;
// Backgrounds of a cell whose text matches the search string, the first for the cell with the
// focus. The text on them is white and bold.
constexpr TColor MatchFocused = 4194432;
constexpr TColor MatchOther = 5619541;

// Indexes 1, 3, 5 are odd and take the "even" colour; index 0 keeps the normal one.
bool IsOdd(Integer Value) {
    return (Value & 1) != 0;
}

bool ReportRightToLeft(const TpmrCustomReport* Report) {
    return Report != nullptr && Report->UseRightToLeft();
}

// Null without a layout and also for an image list that is no TCustomImageList, so callers have to
// test the result.
TCustomImageList* ImagesOf(const TpmrLayout* Layout) {
    return Layout == nullptr ? nullptr : dynamic_cast<TCustomImageList*>(Layout->ImageList());
}

// The canvas font as the record says; sizes only on paper, where they are
// taken at the record's resolution.
void ApplyFont(TCanvas& Canvas, const TPaintInfo& Info) {
    TFont& font = Canvas.Font();
    // The styles are set even when empty, whereas an empty name or a size of 0 leaves the canvas
    // font as it is.
    font.SetStyle(Info.FontStyles);
    if (!Info.FontName.empty()) font.SetName(Info.FontName);
    if (Info.FontSize != 0 && Info.Options.Contains(pntPrint)) {
        const Integer ppi = Info.PixelsPerInch > 0 ? Info.PixelsPerInch : font.PixelsPerInch();
        // Points to pixels: size 12 at 600 pixels per inch gives 12 * 600 / 72 = 100 and a height
        // of -100. The negative sign follows the convention for the height of the characters, not
        // of the line cell.
        font.SetHeight(-tkGraphics::MulDiv(Info.FontSize, ppi, 72));
    }
}

TpmrSection* SectionOf(const TkvrCell* Cell, const TpmrDesignCell* DesignCell) {
    // A cell with a row is decided by that row alone; the design row is asked only when there is
    // no cell or the cell has no row.
    if (Cell != nullptr && Cell->Row() != nullptr) return dynamic_cast<TpmrSection*>(Cell->Row()->Section());
    const auto* row = dynamic_cast<const TkvrDesignRow*>(DesignCell->Row());
    return row == nullptr ? nullptr : dynamic_cast<TpmrSection*>(row->Section());
}

// The picture of a design cell's image data; empty when it holds none.
TPicture PictureOf(const std::string& Data) {
    TPicture picture;
    if (Data.empty()) return picture;
    try {
        picture.LoadFromBytes(TBytes(Data.begin(), Data.end()));
    } catch (const Exception&) {
        // Image data in a format the toolkit cannot read shows as an empty cell.
        return TPicture();
    }
    return picture;
}

TPenStyle BorderPen(TpmrPenStyle Style) {
    // Whatever is neither dash nor dot is drawn solid, ppsDefault included.
    if (Style == ppsDash) return psDash;
    if (Style == ppsDot) return psDot;
    return psSolid;
}

} // namespace

// ---------------------------------------------------------------- the record

void TPaintInfo::Init() {
    // The search string and the resolution outlive a reset, so both are taken out before the
    // assignment clears the record.
    const std::string match = std::move(MatchString);
    const Integer ppi = PixelsPerInch;
    *this = TPaintInfo();
    MatchString = match;
    PixelsPerInch = ppi;
}

bool TPaintInfo::RowSelected() const {
    // The current row counts only while the view selects cells or has the focus; without these
    // options CurRow has no effect.
    return (Options.Contains(pntSelectCell) || Options.Contains(pntFocus)) && CurRow == RowIndex;
}

bool TPaintInfo::DrawSide(TCellStyle Side) const {
    // ppsNone wins over the list of sides. Otherwise an empty set means all sides, while a set
    // holding one side draws that side alone.
    if (PenStyle == ppsNone) return false;
    return Styles.Empty() || Styles.Contains(Side);
}

// ---------------------------------------------------------------- the chain

void TpmrSection::UpdatePaintInfo(TPaintInfo& Info) const {
    // The first link overwrites these fields without asking, so it must run before the row and the
    // design cell; run later, it would wipe out what they decided.
    Info.FontName = FFontName;
    Info.FontColor = FFontColor;
    Info.FontStyles = FFontStyles;
    Info.FontSize = FFontSize;
    Info.BackColor = FBackColor;
    Info.PenStyle = FPenStyle;
    Info.PenColor = FPenColor;
    Info.TextFlags = FTextFlags;
    if (FNumericsLatin || (Report() != nullptr && Report()->NumericsLatin())) Info.TextFlags.Include(txtNumericsLatin);
    // After the plain background, so that on odd row indexes the even colour replaces it.
    if (FEvenColor != clNone && IsOdd(Info.RowIndex)) Info.BackColor = FEvenColor;
}

void TpmrDesignRow::UpdatePaintInfo(TPaintInfo& Info) const {
    Integer count = 0;
    for (TpmrDesignCell* cell = First(); cell != nullptr; cell = cell->Next())
        ++count;
    Info.ColCount = count;
}

void TpmrRow::UpdatePaintInfo(TPaintInfo& Info) const {
    Integer count = 0;
    for (TkvrCell* cell = First(); cell != nullptr; cell = dynamic_cast<TkvrCell*>(cell->Next()))
        ++count;
    Info.ColCount = count;
    // The row only fills colours the section left at clNone. If its own are clNone too, the design
    // cell and then Paint decide.
    if (Info.BackColor == clNone) Info.BackColor = Color();
    if (Info.FontColor == clNone) Info.FontColor = FontColor();
    // Rows marked as selected are tinted red, except the current row, which Paint highlights in
    // its own way.
    if (Info.Options.Contains(pntSelectCell) && !Info.RowSelected() && FSelected)
        Info.BackColor = prmGraphics::MixColor(Info.BackColor, prmGraphics::LightenColor(clRed, 220), 60);
}

void TpmrDesignCell::UpdatePaintInfo(TPaintInfo& Info, const TkvrCell* Cell) const {
    const bool rtl = ReportRightToLeft(Report());
    const TTextFlags own = FInfo.TextFlags;
    // Flags of the cell's own replace the inherited set as a whole. An empty set or txtDefault
    // alone counts as none and leaves the section's flags in force.
    if (!own.Empty() && !(own == TTextFlags{txtDefault})) {
        Info.TextFlags = own;
        // A cell set to txtLeft and nothing else keeps left-to-right reading even in a
        // right-to-left report.
        if (rtl && !(own == TTextFlags{txtLeft})) Info.TextFlags.Include(txtRtlReading);
    } else if (Info.TextFlags.Contains(txtDefault)) {
        // The default alignment follows the report's direction: right with right-to-left reading,
        // or else left.
        if (rtl) {
            Info.TextFlags.Include(txtRtlReading);
            Info.TextFlags.Include(txtRight);
        } else {
            Info.TextFlags.Include(txtLeft);
        }
    } else if (Info.TextFlags.Contains(txtDefaultReading) && rtl) {
        Info.TextFlags.Include(txtRtlReading);
    }
    // Either the text wraps or it stays on one line and is clipped; CellHeight takes the same
    // path, so measuring and painting break lines alike.
    if (Info.Options.Contains(pntWrapWord)) {
        Info.TextFlags.Include(txtWordBreak);
    } else {
        Info.TextFlags.Include(txtSingleLine);
        Info.TextFlags.Include(txtClips);
    }
    if (FInfo.NumericsLatin) Info.TextFlags.Include(txtNumericsLatin);
    Info.TextFlags.Include(txtMiddle);

    if (!FInfo.FontStyles.Empty()) Info.FontStyles = FInfo.FontStyles;
    if (!FInfo.FontName.empty()) Info.FontName = FInfo.FontName;
    if (FInfo.FontColor != clNone) Info.FontColor = FInfo.FontColor;
    if (FInfo.FontSize != 0) Info.FontSize = pmrClasses::ClampSize(FInfo.FontSize, 0, pmrClasses::MaxFontSize);
    // A cell's pen style only fills a gap: it can draw borders where the section has default or
    // none, but a dashed section stays dashed. The pen colour below does replace the section's.
    if (FInfo.PenStyle != ppsDefault && (Info.PenStyle == ppsDefault || Info.PenStyle == ppsNone))
        Info.PenStyle = FInfo.PenStyle;
    if (FInfo.PenColor != clNone) Info.PenColor = FInfo.PenColor;
    // The plain background yields to one set by section or row, but the even colour after it
    // replaces even those on odd row indexes.
    if (Info.BackColor == clNone) Info.BackColor = FInfo.BackColor;
    if (FInfo.EvenColor != clNone && IsOdd(Info.RowIndex)) Info.BackColor = FInfo.EvenColor;
    Info.Styles = FInfo.Styles;
    if (Cell != nullptr) {
        const Currency value = Cell->AsCurrency();
        // Both comparisons are strict, so a value of zero keeps the font colour found so far.
        if (FInfo.PositiveColor != clNone && value > Currency()) Info.FontColor = FInfo.PositiveColor;
        if (FInfo.NegativeColor != clNone && value < Currency()) Info.FontColor = FInfo.NegativeColor;
    }
}

// ---------------------------------------------------------------- a design cell

namespace {

void FillBackground(TCanvas& Canvas, const TRect& R, const TPaintInfo& Info) {
    // On paper a background of the window colour is not filled. Both colours are turned into RGB
    // first, since a system colour and a plain one can be the same shade.
    const bool whitePaper = Info.Options.Contains(pntPrint) &&
                            tkGraphics::ColorToRGB(Canvas.Brush().Color()) == tkGraphics::ColorToRGB(clWindow);
    if (!whitePaper) Canvas.FillRect(R);
}

void PaintText(TCanvas& Canvas, const TkvrCell* Cell, const TpmrLayout* Layout, const TRect& R, const TPaintInfo& Info,
               const std::string& Text, bool RightToLeft) {
    TRect text{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    // The strip for the image is taken off the text even when the cell has no image, so texts in a
    // column line up. With text from 1 to 99 and images 16 wide, the strip is 1 to 17 and the text
    // starts at 17.
    if (const TCustomImageList* images = Cell != nullptr ? ImagesOf(Layout) : nullptr) {
        TRect strip = text;
        if (RightToLeft) {
            strip.Left = text.Right - images->Width();
            text.Right = strip.Left;
        } else {
            strip.Right = text.Left + images->Width();
            text.Left = strip.Right;
        }
        const Integer index = Cell->GetImageIndex();
        if (index != -1) {
            Canvas.FillRect(strip);
            images->Draw(Canvas, strip.Left, strip.Top + (strip.Height() - images->Height()) / 2, index, true);
            // Takes the finished image out of the clip, or FillBackground below, which covers all
            // of R, would paint over it. Paint puts the clip back.
            Canvas.ExcludeClipRect(strip);
        }
    }
    FillBackground(Canvas, R, Info);
    TTextFlags flags = Info.TextFlags;
    flags.Exclude(txtDefault);
    flags.Include(txtClips);
    flags.Include(txtExpandTabs);
    // Set after the background is filled; the text then draws without a background of its own.
    Canvas.Brush().SetStyle(bsClear);
    prmTextUtils::DrawString(Canvas, Text, text, flags);
}

void PaintPicture(TCanvas& Canvas, const TRect& R, const TPicture& Picture) {
    Canvas.FillRect(R);
    if (Picture.Empty()) return;
    TRect cell = R;
    const TRect at = TprmRectHelper(cell).ImageRect(Picture.Width(), Picture.Height());
    // Drawn pixel for pixel when ImageRect kept the picture's size, stretched otherwise.
    if (at.Width() == Picture.Width() && at.Height() == Picture.Height())
        Canvas.Draw(at.Left, at.Top, Picture.Image());
    else
        Canvas.StretchDraw(at, Picture.Image());
    // Keeps the borders, which Paint draws next, off the picture.
    Canvas.ExcludeClipRect(at);
}

void PaintBarcode(TCanvas& Canvas, const TpmrDesignCell& DesignCell, const TRect& R, const std::string& Text) {
    Canvas.FillRect(R);
    if (Text.empty()) return;
    TBarcodeDrawInfo info = DesignCell.BarcodeDrawInfo();
    info.Code = Text;
    // Leaves two pixels free on each side, so the bars do not touch the border lines.
    info.R = TRect{R.Left + 2, R.Top + 2, R.Right - 2, R.Bottom - 2};
    info.AutoFit = DesignCell.GetAutoFit();
    TStDigitArray digits;
    TBarCodeInfo bars;
    try {
        // PDF417 is not calculated here; DrawBarcode gets it with the bars still empty and has the
        // code text in info.
        if (info.BarcodeType != bcPDF417) prmBarcodes::CalcBarCode(info, digits, bars);
    } catch (const Exception& E) {
        // Data the symbology refuses (an EAN with a wrong check digit) shows
        // the reason in the cell, so the rest of the report still prints.
        TTextFlags flags{txtWordBreak, txtCenter, txtMiddle, txtClips};
        Canvas.Brush().SetStyle(bsClear);
        prmTextUtils::DrawString(Canvas, E.what(), info.R, flags);
        return;
    }
    prmBarcodes::DrawBarcode(Canvas, info, bars);
}

// Neighbouring cells share their border line: a cell after the first reaches
// one pixel into its neighbour.
void DrawBorders(TCanvas& Canvas, const TRect& R, const TPaintInfo& Info, bool RightToLeft) {
    Integer left = R.Left;
    // The right edge lies outside the rectangle, so its last pixel column is Right - 1.
    Integer right = R.Right - 1;
    const Integer top = R.Top;
    const Integer bottom = R.Bottom;
    // A second cell starting at 50 draws its left line at 49, just where the first cell, ending at
    // 50, has its right line. Right to left the earlier neighbour is on the other side, so the
    // right line moves instead.
    if (Info.ColIndex > 0) {
        if (RightToLeft)
            ++right;
        else
            --left;
    }
    const auto side = [&](bool Drawn, Integer X1, Integer Y1, Integer X2, Integer Y2) {
        if (Drawn) {
            Canvas.Pen().SetColor(Info.PenColor == clNone ? BorderSilver : Info.PenColor);
            Canvas.Pen().SetStyle(BorderPen(Info.PenStyle));
        } else {
            // A side not wanted is still traced, with a clear pen that leaves nothing on the
            // canvas.
            Canvas.Pen().SetStyle(psClear);
        }
        Canvas.MoveTo(X1, Y1);
        Canvas.LineTo(X2, Y2);
    };
    side(Info.DrawLeft(), left, top - 1, left, bottom - 1);
    // The top line lies one pixel above the cell: for a top of 20 it is at 19, on the bottom line
    // of a row that ends at 20.
    side(Info.DrawTop(), left, top - 1, right, top - 1);
    side(Info.DrawRight(), right, top - 1, right, bottom - 1);
    side(Info.DrawBottom(), left, bottom - 1, right, bottom - 1);
}

} // namespace

void TpmrDesignCell::Paint(TCanvas& Canvas, TkvrCell* Cell, const TRect& R, const TPaintInfo& Info) const {
    const TprmSaveCanvas saved = TprmSaveCanvas::Create(Canvas);
    // The clip is kept on its own because drawing images and pictures cuts pieces out of it.
    const std::optional<QRegion> clip = Canvas.ClipRegion();
    // Works on a copy, so that what this cell decides does not carry over to the next one in the
    // row.
    TPaintInfo info = Info;
    UpdatePaintInfo(info, Cell);
    Canvas.Pen().SetColor(clBlack);
    ApplyFont(Canvas, info);

    // A cell that names no colours of its own reads black on the window colour.
    const TColor back = info.BackColor == clNone ? clWindow : info.BackColor;
    const TColor font = info.FontColor == clNone ? clBlack : info.FontColor;
    // Only the cell at the current row and column gets the full highlight. With pntSelectRow the
    // rest of its row gets a mix of highlight and own background.
    const bool focused = info.RowSelected() && info.CurCol == info.ColIndex;
    if (focused) {
        Canvas.Brush().SetColor(clHighlight);
        Canvas.Font().SetColor(clHighlightText);
    } else if (info.RowSelected() && info.Options.Contains(pntSelectRow)) {
        Canvas.Brush().SetColor(
            prmGraphics::MixColor(tkGraphics::ColorToRGB(clHighlight), tkGraphics::ColorToRGB(back), 80));
        Canvas.Font().SetColor(font);
    } else {
        Canvas.Brush().SetColor(back);
        Canvas.Font().SetColor(font);
    }

    const bool rtl = ReportRightToLeft(Report());
    TpmrLayout* layout = Layout();
    auto* reportCell = dynamic_cast<TpmrCell*>(Cell);
    // The order decides what a cell shows: nothing without a layout, then the cell's own drawing,
    // the design's picture, a barcode, and text last.
    if (layout == nullptr) {
        Canvas.FillRect(R);
    } else if (reportCell != nullptr && reportCell->OwnerDraw()) {
        reportCell->Paint(Canvas, R, info);
    } else if (!FInfo.ImageData.empty()) {
        PaintPicture(Canvas, R, PictureOf(FInfo.ImageData));
    } else {
        // Without a report cell the design cell's own text is shown.
        const std::string text = Cell == nullptr ? DisplayText() : Cell->DisplayText();
        const TpmrSection* section = SectionOf(Cell, this);
        // Title rows share the design cells' settings but show their captions as text, even where
        // the column is a barcode.
        const bool titles =
            section != nullptr && (section->ClassID() == sciHeaderTitles || section->ClassID() == sciDetailTitles);
        if (Cell != nullptr && !titles && FInfo.BarType != bcNone) {
            PaintBarcode(Canvas, *this, R, text);
        } else {
            // Has to come right before PaintText, which fills the cell with the brush set here.
            // The match colours thereby replace the highlight of a focused cell as well.
            if (!info.MatchString.empty() && prmStrings::AnsiContainWords(info.MatchString, text)) {
                Canvas.Brush().SetColor(focused ? MatchFocused : MatchOther);
                Canvas.Font().SetColor(clWhite);
                Canvas.Font().SetStyle(Canvas.Font().Style() + TFontStyles{fsBold});
            }
            PaintText(Canvas, Cell, layout, R, info, text, rtl);
        }
    }
    // Drawn after the content, whose fill would otherwise cover the lines, and with the clip still
    // narrowed.
    DrawBorders(Canvas, R, info, rtl);
    Canvas.SetClipRegion(clip);
    saved.Restore(Canvas);
}

Integer TpmrDesignCell::CellHeight(TCanvas& Canvas, TkvrCell* Cell, const TRect& R, Integer /*Resolution*/,
                                   const TPaintInfo& Info) const {
    // A fixed height wins over everything below, owner-drawn cells included, and is held between 1
    // and MaxRowHeight.
    if (FInfo.Height != 0) return pmrClasses::ClampSize(FInfo.Height, 1, pmrClasses::MaxRowHeight);
    auto* reportCell = dynamic_cast<TpmrCell*>(Cell);
    if (reportCell != nullptr && reportCell->OwnerDraw()) return reportCell->CellHeight();

    const TprmSaveCanvas saved = TprmSaveCanvas::Create(Canvas);
    TPaintInfo info = Info;
    // Goes through the same link of the chain as Paint, so the text is measured with the font and
    // flags it is drawn with.
    UpdatePaintInfo(info, Cell);
    ApplyFont(Canvas, info);
    const TCustomImageList* images = ImagesOf(Layout());
    const std::string text = Cell == nullptr ? DisplayText() : Cell->DisplayText();
    Integer height = 0;
    if (!text.empty()) {
        TRect area{R.Left + 2, R.Top + 1, R.Right - 2, R.Bottom - 1};
        // The image strip narrows the room for the text, so a wrapped text may need more lines.
        if (images != nullptr) area.Right -= images->Width();
        TTextFlags flags = info.TextFlags;
        flags.Exclude(txtDefault);
        // Measured whole: the rectangle would clip what the text needs.
        flags.Exclude(txtClips);
        // With txtCalcRect the text is only measured, and the space it covers comes back in
        // covered. Text 15 pixels high gives a cell of 21.
        flags.Include(txtCalcRect);
        TRect covered;
        prmTextUtils::DrawString(Canvas, text, area, flags, &covered);
        height = covered.Height() + 6;
    } else {
        // An empty cell is still one line high, measured on a capital and a letter with a
        // descender.
        height = Canvas.TextHeight("Ay") + 2;
    }
    saved.Restore(Canvas);
    // The list's height counts even for a cell without an image, so rows do not differ in height
    // for that reason.
    if (images != nullptr) height = std::max(height, images->Height() + 4);
    if (!FInfo.ImageData.empty()) {
        const TPicture picture = PictureOf(FInfo.ImageData);
        // The picture counts at its natural height; data that cannot be read gives an empty
        // picture and adds nothing.
        if (!picture.Empty()) height = std::max(height, picture.Height() + 4);
    }
    return std::min(height, pmrClasses::MaxRowHeight);
}

// ---------------------------------------------------------------- rows

Integer TpmrDesignRow::MaxHeight(TCanvas& Canvas, const TRect& R, TkvrRow* Row, Integer Resolution,
                                 const TPaintInfo& Info) const {
    TPaintInfo info = Info;
    auto* section = dynamic_cast<TpmrSection*>(Section());
    // The cells expect the section's font and flags in the record. The row's own link is left out:
    // it sets colours and the column count, which do not affect the height.
    if (section != nullptr) section->UpdatePaintInfo(info);
    const Integer rowHeight = section != nullptr ? section->RowHeight() : 0;
    // A row without cells gets the height of one text line or the section's row height, whichever
    // is greater: 17 and 20 give 20.
    if (First() == nullptr) {
        const TprmSaveCanvas saved = TprmSaveCanvas::Create(Canvas);
        ApplyFont(Canvas, info);
        const Integer text = Canvas.TextHeight("Ay") + 2;
        saved.Restore(Canvas);
        return std::max(text, rowHeight);
    }
    // With cells present, a row height set on the section settles it and no cell is measured.
    if (rowHeight != 0) return rowHeight;
    Integer height = 1;
    Integer index = 0;
    auto* row = dynamic_cast<TpmrRow*>(Row);
    for (TpmrDesignCell* cell = First(); cell != nullptr; cell = cell->Next(), ++index) {
        // Without a report row, or when it has no cell for this column, the design cell measures
        // its own text.
        TkvrCell* reportCell = row != nullptr ? row->FindCell(cell) : nullptr;
        height = std::max(height, cell->CellHeight(Canvas, reportCell, GetCellRect(R, index), Resolution, info));
    }
    return height;
}

Integer TpmrRow::MaxHeight(TCanvas& Canvas, const TRect& R, Integer Resolution, const TPaintInfo& Info) const {
    auto* designRow = dynamic_cast<TpmrDesignRow*>(DesignRow());
    // A fixed height for a row whose design row is of another class and so cannot measure its
    // cells.
    if (designRow == nullptr) return 18;
    return designRow->MaxHeight(Canvas, R, const_cast<TpmrRow*>(this), Resolution, Info);
}

namespace {

// Whether a fetch of the row's report set members of its own in a record's
// row data. When none did, every record is kept on its rows, whose row data
// would hold "ID", "Locked" and "Index" alone (TkvrRow::JData), made for each
// row the first time it is asked: asking every printed row whether it is
// struck out made one for each, some 170 bytes a row. The report's list of
// row data then holds none, or one left empty for the next fetch
// (TkvrCustomReport::NewRowData). A row given data of its own by hand in such
// a report (SetJData) is not asked either.
bool RecordsCarryMembers(const TpmrRow& Row) {
    const TpmrSection* section = Row.Section();
    const TkvrCustomReport* report = section != nullptr ? section->Report() : nullptr;
    const TRowsData* data = report != nullptr ? report->RowsData() : nullptr;
    // Answers true when the row data cannot be reached, so the row is asked after all. Two
    // entries, or one with members, also give true; no entry or a single empty one gives false.
    return data == nullptr || data->Count() > 1 || (data->Count() == 1 && data->Items(0)->Count() > 0);
}

} // namespace

void TpmrRow::Paint(TCanvas& Canvas, const TRect& RowRect, const TRect& ClipRect, const TPaintInfo& Info) const {
    if (First() == nullptr) {
        Canvas.FillRect(RowRect);
        return;
    }
    TPaintInfo info = Info;
    // The section must come before the row, which only fills the colours left open.
    if (TpmrSection* section = Section()) section->UpdatePaintInfo(info);
    UpdatePaintInfo(info);
    auto* designRow = dynamic_cast<TpmrDesignRow*>(DesignRow());
    Integer index = 0;
    for (TkvrCell* cell = First(); cell != nullptr; cell = dynamic_cast<TkvrCell*>(cell->Next()), ++index) {
        auto* designCell = dynamic_cast<TpmrDesignCell*>(cell->DesignCell());
        // A skipped cell still advances index in the loop header, so the cells after it keep their
        // places.
        if (designRow == nullptr || designCell == nullptr) continue;
        TRect r = designRow->GetCellRect(RowRect, index);
        if (!TprmRectHelper(r).Intersect(ClipRect)) continue;
        // The design cell needs this to recognise the focused column and to share its border with
        // the neighbour before it.
        info.ColIndex = index;
        designCell->Paint(Canvas, cell, r, info);
    }
    // A row with a record of fields answers without making row data.
    if ((Record() != nullptr || RecordsCarryMembers(*this)) && StrikeOut()) {
        const TprmSavePen pen = TprmSavePen::Create(Canvas.Pen());
        Canvas.Pen().SetColor(clRed);
        Canvas.Pen().SetStyle(psSolid);
        // Drawn after the cells, so the line lies on top of them. A row from 20 to 41 is struck
        // through at 20 + 21 / 2 = 30.
        const Integer middle = RowRect.Top + (RowRect.Bottom - RowRect.Top) / 2;
        Canvas.MoveTo(RowRect.Left, middle);
        Canvas.LineTo(RowRect.Right, middle);
        pen.Restore(Canvas.Pen());
    }
}
