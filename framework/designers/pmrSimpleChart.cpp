/*
 * Turns the rows of a finished report into bar or pie charts, and edits the chart settings in a
 * dialog. TSimpleChartData::Process collects one item per value found and fixes the scale; the
 * pagers make that data on first use, refill it on DoClear and draw from it. Bar charts run over
 * several pages, each page's ToLine telling EOP how far the items have got, while a pie takes one
 * page. The settings travel as a TSimpleChartInfo, from the viewer into the data and, separately,
 * through the dialog and back when it is accepted.
 */
#include "framework/designers/pmrSimpleChart.h"

#include "framework/designers/pmrEditPrintOptions.h"
#include "framework/designers/pmrSelectPaper.h"

#include "framework/objects/prmStrings.h"
#include "framework/reports/pmrCtrls.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlUnicode.h"

#include <QFontMetrics>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

// --- the items ------------------------------------------------------------------------------------

void TSimpleChartData::RegisterItem(const std::string& Name, Currency Value) {
    // Items are appended, never merged: two rows with the same name give two bars or slices.
    // YTotal grows along with them because the pie divides by it.
    Add(std::make_unique<TSimpleChartItem>(Name, Value));
    YTotal += Value;
}

namespace {

// The first cell of the row whose design cell carries the guid (case ignored).
TkvrCell* CellOfGuid(const TkvrRow* Row, const std::string& Guid) {
    for (TkvrCell* cell = Row->First(); cell != nullptr; cell = cell->Next()) {
        auto* design = dynamic_cast<const TpmrDesignCell*>(cell->DesignCell());
        if (design != nullptr && rtl::SameText(design->Info().Guid, Guid)) return cell;
    }
    return nullptr;
}

// Rows of other sections are skipped even when they hold a cell with a charted guid.
bool IsChartedSection(const TkvrRow* Row) {
    const TkvrSection* section = Row->Section();
    return section != nullptr && (section->ClassID() == sciHeaderDetails || section->ClassID() == sciDetails);
}

// A double as money, held inside the money range.
Currency ClampedCurrency(double Value) {
    const double largest = Currency::MaxValue().ToDouble();
    // The comparisons are negated so that a NaN, which fails every comparison, also ends at the
    // maximum instead of reaching the conversion.
    if (!(Value < largest)) return Currency::MaxValue();
    if (!(Value > -largest)) return -Currency::MaxValue();
    return Currency(Value);
}

} // namespace

// With Axis each side gets its own rounded limit: -120 and 347 give Min -130 and Max 350. Without
// it one limit serves both signs, the larger magnitude, because Process stores values without
// their sign. Neither limit stays 0, as the ruler and the bars divide by the range.
void TSimpleChartData::Scale(double MinValue, double MaxValue) {
    using pmrSimpleChart::ScaleRound;
    if (SimpleChartInfo.Axis) {
        Min = -ScaleRound(ClampedCurrency(std::fabs(MinValue)));
        if (Min == Currency()) Min = Currency(-1);
        Max = ScaleRound(ClampedCurrency(MaxValue));
    } else {
        Max = ScaleRound(ClampedCurrency(std::max(std::fabs(MinValue), MaxValue)));
    }
    if (Max == Currency()) Max = Currency(1);
}

void TSimpleChartData::Process(const std::string& ViewerName) {
    // Clearing comes first, so each early return below leaves an empty chart and not the items of
    // an earlier run.
    Clear();
    if (FReport == nullptr) return;
    auto* viewer = dynamic_cast<TpmrCustomSimpleChartViewer*>(FReport->FindViewer(ViewerName));
    if (viewer == nullptr) return;
    SimpleChartInfo = viewer->SimpleChartInfo;
    const TpmrDesignCell* x = FReport->Sections()->FindDesignCellGuid(SimpleChartInfo.GraphXGuid);
    const TpmrDesignCell* series = FReport->Sections()->FindDesignCellGuid(SimpleChartInfo.SeriesGuid);
    if (x == nullptr || series == nullptr) return;
    XTitle = x->DisplayText();
    YTitle = series->DisplayText();
    Scale(series->MinValue(), series->MaxValue());

    // The name is kept from row to row: a value whose row has no X cell takes the last name seen.
    // With "North" in a header row and 5 and 7 in two detail rows below it, both items are called
    // "North".
    std::string label;
    for (TkvrRow* row = FReport->Items()->First(); row != nullptr; row = row->Next()) {
        if (!IsChartedSection(row)) continue;
        const TkvrCell* name = CellOfGuid(row, SimpleChartInfo.GraphXGuid);
        const TkvrCell* value = CellOfGuid(row, SimpleChartInfo.SeriesGuid);
        if (name != nullptr) label = name->AsString();
        // The sign is dropped here, so bars rise from the base line and YTotal is a sum of
        // magnitudes.
        if (value != nullptr) RegisterItem(label, value->AsCurrency().Abs());
    }
}

// --- scales and colours ---------------------------------------------------------------------------

namespace pmrSimpleChart {

// Rounds up to the next step of a tenth of the value's power of ten, and goes a step further when
// the value already sits on one, so the result lies above the tallest bar. 347 gives e = 2, q = 3,
// d = 4 and so 3 * 100 + 5 * 10 = 350; 300 gives 310. Zero and negative values give 0, and
// positive values below 10 give 10.
Currency ScaleRound(Currency Value) {
    if (Value <= Currency()) return Currency();
    const double v = Value.ToDouble();
    const auto e = static_cast<Integer>(std::trunc(std::log10(v)));
    if (e < 1) return Currency(10);
    const double power = static_cast<float>(std::pow(10.0, e));
    const double lower = static_cast<float>(std::pow(10.0, e - 1));
    const Currency s = Value / ClampedCurrency(power);
    const Int64 q = s.Trunc();
    // Raw counts ten-thousandths, so dividing the fraction's raw value by 1000 leaves its first
    // decimal digit: 0.47 is 4700 and gives 4.
    const Int64 d = (s - Currency(q)).Raw() / 1000;
    return ClampedCurrency(double(q) * power + double(d + 1) * lower);
}

// A logarithmic scale that lets small values stay visible beside large ones. The two branches meet
// at X = 1, where both give 2, and the offset keeps small positive values above 0. On a range of
// 350, a value of 100 reaches 22 / 27.4, about 80 percent of the height, where the linear scale
// gives 29 percent.
double dBW(double X) {
    if (X == 0) return 0;
    if (X < 1) return X + 1;
    return 10 * std::log10(X) + 2;
}

namespace {
double HueToRGB(double P, double Q, double T) {
    // The callers pass the hue shifted by a third either way, so T can leave 0..1 by less than one
    // turn and a single correction is enough.
    if (T < 0) T += 1;
    if (T > 1) T -= 1;
    if (T < 1.0 / 6) return P + (Q - P) * 6 * T;
    if (T < 1.0 / 2) return Q;
    if (T < 2.0 / 3) return P + (Q - P) * (2.0 / 3 - T) * 6;
    return P;
}
Byte ToByte(double Fraction) {
    return static_cast<Byte>(std::lround(std::clamp(Fraction, 0.0, 1.0) * 255));
}
} // namespace

// Past 140 items the lightness would fall below 0: it stays at black's.
TColor IndexToColor(Integer Index) {
    // Hue runs through 14 steps and lightness drops by 20 after each round. Saturation follows the
    // hue on even indexes and runs against it on odd ones, which sets neighbours apart. Index 0
    // has saturation 0 and gives grey 200, index 1 has hue 17 and saturation 223, and index 14 is
    // grey again at 180.
    const Integer n = std::max<Integer>(Index, 0);
    const auto h = static_cast<Integer>(std::nearbyint((n % 14) * 239.0 / 14));
    const Integer s = n % 2 == 0 ? h : 240 - h;
    const Integer l = std::max<Integer>(200 - 20 * (n / 14), 0);
    const double hue = h / 255.0, sat = s / 255.0, light = l / 255.0;
    if (sat == 0) return tkGraphics::RGB(ToByte(light), ToByte(light), ToByte(light));
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    return tkGraphics::RGB(ToByte(HueToRGB(p, q, hue + 1.0 / 3)), ToByte(HueToRGB(p, q, hue)),
                           ToByte(HueToRGB(p, q, hue - 1.0 / 3)));
}

// Near-square grid, with two columns fewer once there would be more than six, which leaves wider
// cells for the names. Ten items give 4 columns and 3 rows; 37 give 7 - 2 = 5 columns and 8 rows.
// No items give an empty grid, which must not be used as a divisor.
TLegendGrid LegendGrid(Integer Count) {
    if (Count <= 0) return {};
    auto cols = static_cast<Integer>(std::ceil(std::sqrt(double(Count))));
    if (cols > 6) cols -= 2;
    return {cols, (Count + cols - 1) / cols};
}

// A slice counts only when its ends fall in different whole degrees: 10.2 to 10.9 is left out,
// 10.9 to 11.1 is drawn.
bool SliceDrawn(double Start, double End) {
    return std::trunc(Start) != std::trunc(End);
}

bool SliceLabelled(double Start, double End) {
    return SliceDrawn(Start, End) && End - Start > 3;
}

namespace {

TXForm ToXForm(const QTransform& T) {
    return {T.m11(), T.m12(), T.m21(), T.m22(), T.dx(), T.dy()};
}
QTransform ToQTransform(const TXForm& F) {
    return QTransform(F.eM11, F.eM12, F.eM21, F.eM22, F.eDx, F.eDy);
}

// Draws under a transformation put before the canvas's own, then restores it.
template <typename Draw> void Transformed(TCanvas& Canvas, const QTransform& Turn, Draw&& Paint) {
    const TXForm saved = Canvas.WorldTransform();
    // Qt applies the left factor first, so Paint's coordinates go through Turn and then through
    // whatever the page had already set.
    Canvas.SetWorldTransform(ToXForm(Turn * ToQTransform(saved)));
    Paint();
    Canvas.SetWorldTransform(saved);
}

// Degrees start at the top and run clockwise, since Y grows downwards: 90 lies at the right of the
// centre.
QPointF OnCircle(TPoint Center, double Radius, double Degrees) {
    const double a = Degrees * std::numbers::pi / 180;
    return {Center.X + Radius * std::sin(a), Center.Y - Radius * std::cos(a)};
}

} // namespace

void DrawPieSlice(TCanvas& Canvas, TPoint Center, Integer Radius, double Start, double End, const std::string& Text) {
    if (!SliceDrawn(Start, End)) return;
    std::vector<TPoint> points{Center};
    // The arc is a polygon with a vertex at least every degree; a slice from 0 to 90 has 91 rim
    // points plus the centre.
    const auto steps = std::max<Integer>(static_cast<Integer>(std::ceil(End - Start)), 1);
    for (Integer i = 0; i <= steps; ++i) {
        const QPointF p = OnCircle(Center, Radius, Start + (End - Start) * i / steps);
        points.push_back({static_cast<Integer>(std::lround(p.x())), static_cast<Integer>(std::lround(p.y()))});
    }
    Canvas.Polygon(points);
    if (!SliceLabelled(Start, End)) return;
    // Turned about the centre so that the text, written from the left rim
    // towards the centre, lies along the slice's middle radius.
    const double turn = 270 - (Start + End) / 2;
    const QTransform rotation =
        QTransform().translate(Center.X, Center.Y).rotate(-turn).translate(-Center.X, -Center.Y);
    Transformed(Canvas, rotation, [&] {
        // Font colour, transparency and brush style are put back afterwards, because the caller
        // goes on drawing slices with the same canvas.
        const TColor color = Canvas.Font().Color();
        const bool transparent = Canvas.TransparentText();
        Canvas.Font().SetColor(clWhite);
        Canvas.SetTransparentText(true);
        const TBrushStyle brush = Canvas.Brush().Style();
        Canvas.Brush().SetStyle(bsClear);
        Canvas.TextOut(Center.X - Radius + 5, Center.Y - Canvas.TextHeight(Text) / 2, Text);
        Canvas.Brush().SetStyle(brush);
        Canvas.SetTransparentText(transparent);
        Canvas.Font().SetColor(color);
    });
}

} // namespace pmrSimpleChart

// --- the pagers -----------------------------------------------------------------------------------

void TpmrChartPager::DoClear() {
    TpmrReportPreviewPager::DoClear();
    InitChartData();
}

TpmrSimpleChartPager::TpmrSimpleChartPager() = default;
TpmrSimpleChartPager::~TpmrSimpleChartPager() = default;

TSimpleChartData& TpmrSimpleChartPager::ChartData() {
    if (!FChartData) {
        // The object must exist before InitChartData runs, which returns at once without it.
        FChartData = std::make_unique<TSimpleChartData>(Report());
        InitChartData();
    }
    return *FChartData;
}

void TpmrSimpleChartPager::InitChartData() {
    if (!FChartData) return; // made, and filled, on first use
    // The data is tied to the report it was made with, so a changed report needs a new object, not
    // just another Process.
    if (FChartData->Report() != Report()) FChartData = std::make_unique<TSimpleChartData>(Report());
    FChartData->Process(Viewer() != nullptr ? Viewer()->Name() : std::string());
}

// ToLine is the index after the last item drawn, so the page that reaches the item count is the
// last; with no items the first page already is.
bool TpmrSimpleChartPager::EOP(TReportMetaPage* Page) {
    return Page != nullptr && Page->ToLine >= ChartData().Count();
}

namespace {

using namespace pmrSimpleChart;

constexpr TColor BarColor = tkGraphics::RGB(251, 241, 170);

// The font of a chart's texts at Points points on a page of Dpi.
void SetPoints(TCanvas& Canvas, Integer Points, Integer Dpi) {
    // A negative height sets the character height without the internal leading. Eight points at
    // 144 dots per inch give -16.
    Canvas.Font().SetHeight(-tkGraphics::MulDiv(Points, Dpi, 72));
}

// Text turned a quarter to the left, reading upwards from (X, Y): it covers
// X..X + its height across and Y - its width..Y along.
void VerticalText(TCanvas& Canvas, Integer X, Integer Y, const std::string& Text) {
    // The matrix sends (x, y) to (X + y, Y - x): the writing direction points up the page and the
    // lines of text stack to the right. Callers that want the text to end at some height must
    // therefore add its width to Y.
    Transformed(Canvas, QTransform(0, -1, 1, 0, X, Y), [&] { Canvas.TextOut(0, 0, Text); });
}

// The text cut with an ellipsis to Width.
std::string Elided(TCanvas& Canvas, const std::string& Text, Integer Width) {
    const QString text = QString::fromStdString(Text);
    return Canvas.FontMetrics().elidedText(text, Qt::ElideRight, std::max<Integer>(Width, 0)).toStdString();
}

// One page column of a bar chart.
class TBarChart {
public:
    TBarChart(TCanvas& ACanvas, const TSimpleChartData& AData, const TRect& AArea, Integer ADpi)
        : Canvas(ACanvas), Data(AData), Info(AData.SimpleChartInfo), Area(AArea), Dpi(ADpi) {}

    // Draws the bars from item From on; answers the index after the last one.
    Integer Draw(Integer From) {
        const Integer count = static_cast<Integer>(Data.Count());
        // At least one bar per page, so that paging always moves on. With 25 items and 10 columns
        // the pages end at 10, 20 and 25.
        const Integer bars = std::max<Integer>(Info.NumberCols, 1);
        const Integer to = std::min(count, From + bars);
        SetPoints(Canvas, 8, Dpi);
        TextHeight = Canvas.TextHeight("0");
        // An area too small to hold a chart stays blank, yet the items count as done; otherwise
        // the same items would come up again on the next page.
        if (Area.Height() < 4 * TextHeight || Area.Width() < 6 * TextHeight) return std::max(to, From);
        Layout(From, to);
        DrawLeftSide();
        // The full number of columns is passed, not the number of items left, so a short last page
        // keeps the bar width of the others.
        DrawBars(From, to, bars);
        DrawAxes();
        return std::max(to, From);
    }

private:
    double Scaled(double Value, double Range) const {
        if (Range <= 0) return 0;
        return Info.UsedBW ? dBW(Value) / dBW(Range) : Value / Range;
    }
    // Clamped to 0..Space, so a value beyond the scale fills the space and goes no further. Space
    // must not be negative, which Layout ensures for Above and Below.
    Integer Height(double Value, double Range, Integer Space) const {
        return std::clamp<Integer>(static_cast<Integer>(std::lround(Scaled(Value, Range) * Space)), 0, Space);
    }

    // Names are drawn upright, so their text width is the height they need. In an area from 0 to
    // 300 with names 50 wide, the plot without Axis ends at 300 - min(58, 100) = 242, which is
    // also the base line. With Axis the base line is the middle, 150, and the names share the
    // lower half with the downward scale.
    void Layout(Integer From, Integer To) {
        Integer names = 0;
        for (Integer i = From; i < To; ++i)
            names = std::max(names, Canvas.TextWidth(Data.Items(i)->Name));
        Plot = Area;
        if (!Info.Axis) Plot.Bottom -= std::min(names + 8, Area.Height() / 3);
        Base = Info.Axis ? (Plot.Top + Plot.Bottom) / 2 : Plot.Bottom;
        NameSpace = Info.Axis ? std::min(names + 8, Area.Bottom - Base - 2) : Area.Bottom - Base - 2;
        // Thirty units stay free beyond the longest bar, for the arrowhead and the start of the
        // value text.
        Above = std::max<Integer>(Base - Plot.Top - 30, 0);
        Below = Info.Axis ? std::max<Integer>(Plot.Bottom - Base - 30, 0) : 0;
        // From the left: a strip for the title, a strip for the ruler's numbers and ticks, then
        // the bars.
        RulerLeft = Area.Left + TextHeight + 4;
        RulerRight = RulerLeft + TextHeight + 10;
        BarsLeft = RulerRight + 1;
    }

    void LabelOnBlack(Integer X, Integer Y, const std::string& Text) {
        Canvas.Font().SetColor(clWhite);
        Canvas.Brush().SetColor(clBlack);
        // Opaque text fills its background with the brush colour, which makes the black box.
        Canvas.SetTransparentText(false);
        VerticalText(Canvas, X, Y, Text);
    }

    void DrawLeftSide() {
        const std::string max = rtl::CurrToStr(Data.Max);
        LabelOnBlack(RulerLeft + 1, Plot.Top + 1 + Canvas.TextWidth(max), max);
        if (Info.Axis) LabelOnBlack(RulerLeft + 1, Plot.Bottom - 1, rtl::CurrToStr(Data.Min));
        Canvas.Font().SetColor(clBlack);
        Canvas.SetTransparentText(true);
        const std::string title = Elided(Canvas, Data.XTitle, Base - Plot.Top);
        // Upright text starts at its lower end, so half of the free space is taken off Base: with
        // 200 units of room and a title 80 long it runs from Base - 60 up to Base - 140.
        VerticalText(Canvas, Area.Left + 2, Base - (Base - Plot.Top - Canvas.TextWidth(title)) / 2, title);
        DrawVRuler(Data.Max.ToDouble(), Above, -1);
        // Min is negative or zero here, while the ruler expects a positive range and takes the
        // direction separately.
        if (Info.Axis) DrawVRuler(-Data.Min.ToDouble(), Below, 1);
        Canvas.Pen().SetColor(clBlack);
        Canvas.MoveTo(RulerRight, Plot.Top);
        Canvas.LineTo(RulerRight, Plot.Bottom);
        // The ruler's strip is left alone from here on: what follows draws
        // right of it (a page canvas has no device rectangle to exclude from).
        Canvas.SetClipRect({RulerRight + 1, Area.Top, Area.Right, Area.Bottom});
    }

    // Ten divisions of 0..Range over Space units from the base line
    // (Direction -1 upwards, 1 downwards).
    void DrawVRuler(double Range, Integer Space, Integer Direction) {
        // Ticks are spaced by value and placed by Height, so they follow the bars' scale. With a
        // range of 350 over 200 units, linear, tick 4 stands for 140 and lies 80 units from the
        // base line; with UsedBW the upper ticks crowd together.
        auto at = [&](Integer i) { return Base + Direction * Height(Range * i / 10, Range, Space); };
        Canvas.Font().SetColor(clBlack);
        Canvas.SetTransparentText(true);
        Canvas.Brush().SetStyle(bsClear);
        for (Integer i = 1; i < 10; ++i) {
            const Integer y = at(i);
            if (Info.DrawHLines) {
                Canvas.Pen().SetColor(clSilver);
                Canvas.MoveTo(RulerRight, y);
                Canvas.LineTo(Area.Right, y);
            }
            Canvas.Pen().SetColor(clBlack);
            Canvas.MoveTo(RulerRight - 6, y);
            Canvas.LineTo(RulerRight, y);
            const std::string text = rtl::CurrToStr(ClampedCurrency(Range * i / 10));
            const Integer width = Canvas.TextWidth(text);
            // A number is written only when it fits before the next tick, so crowded ticks stay
            // unlabelled instead of overlapping.
            if (width < std::abs(at(i + 1) - y))
                VerticalText(Canvas, RulerLeft + 1, Direction < 0 ? y - 1 : y + 1 + width, text);
        }
        // Bars are filled with this brush later, so the solid style has to come back.
        Canvas.Brush().SetStyle(bsSolid);
    }

    void DrawBars(Integer From, Integer To, Integer Bars) {
        // One step more than there are bars leaves half a step free at each end: 440 units and 10
        // bars give steps of 40, the first starting at 20 and the last ending at 420.
        const Integer step = (Area.Right - BarsLeft) / (Bars + 1);
        const double max = Data.Max.ToDouble();
        for (Integer i = From; i < To; ++i) {
            const TSimpleChartItem* item = Data.Items(i);
            const Integer left = BarsLeft + step / 2 + (i - From) * step;
            // Upright text extends to the right of its X by the text height, so half of that is
            // taken off to centre it on the bar.
            const Integer middle = left + step / 2 - TextHeight / 2;
            const Integer h = Height(item->Value.ToDouble(), max, Above);
            Canvas.Pen().SetColor(clBlack);
            Canvas.Brush().SetColor(BarColor);
            Canvas.RoundRect(left + 2, Base - h, left + step - 2, Base + 1, 4, 4);
            Canvas.Font().SetColor(clBlack);
            if (item->Value != Currency()) {
                Canvas.Brush().SetColor(clWhite);
                // White, opaque text keeps the number readable across the grid lines.
                Canvas.SetTransparentText(false);
                VerticalText(Canvas, middle, Base - h - 2, rtl::CurrToStr(item->Value));
            }
            Canvas.SetTransparentText(true);
            const std::string name = Elided(Canvas, item->Name, NameSpace - 2);
            // Adding the name's width to Y makes its upper end touch the base line, whatever its
            // length.
            VerticalText(Canvas, middle, Base + 2 + Canvas.TextWidth(name), name);
        }
    }

    // Drawn last, so the axes and their arrowheads lie over the bars.
    void DrawAxes() {
        Canvas.Pen().SetColor(clBlack);
        const Integer bottom = Info.Axis ? Plot.Bottom : Base;
        Canvas.MoveTo(BarsLeft, bottom);
        Canvas.LineTo(BarsLeft, Plot.Top);
        Canvas.MoveTo(BarsLeft - 2, Plot.Top + 10);
        Canvas.LineTo(BarsLeft, Plot.Top);
        Canvas.MoveTo(BarsLeft + 2, Plot.Top + 10);
        Canvas.LineTo(BarsLeft, Plot.Top);
        const Integer right = Area.Right - 1;
        Canvas.MoveTo(BarsLeft, Base);
        Canvas.LineTo(right, Base);
        Canvas.MoveTo(right - 10, Base - 2);
        Canvas.LineTo(right, Base);
        Canvas.MoveTo(right - 10, Base + 2);
        Canvas.LineTo(right, Base);
    }

    TCanvas& Canvas;
    const TSimpleChartData& Data;
    const TSimpleChartInfo& Info;
    TRect Area;
    Integer Dpi;
    Integer TextHeight = 0;
    TRect Plot;
    Integer Base = 0;
    Integer NameSpace = 0;
    // Longest bar or ruler length upwards from Base; Below is its counterpart downwards and stays
    // 0 without Axis.
    Integer Above = 0;
    Integer Below = 0;
    Integer RulerLeft = 0;
    Integer RulerRight = 0;
    Integer BarsLeft = 0;
};

} // namespace

void TpmrSimpleChartPager::PaintPage(TReportMetaPage* Page, const TRect& Column) {
    TpmrCustomReport* report = Report();
    if (report == nullptr) return;
    TSimpleChartData& data = ChartData();
    TCanvas& canvas = Page->Canvas();
    TPaintInfo info;
    InitPaintInfo(Page, info);
    TRect r = Column;
    PaintHeaderBand(canvas, Page, r, info);
    Integer footer = 0;
    for (TpmrRow* row = report->FooterItems()->First(); row != nullptr; row = row->Next())
        footer += RowHeight(canvas, row, r, info);
    PaintFooterBand(canvas, true, r, info);
    // The footer is painted while the rectangle still reaches the column's bottom; only then is
    // its height taken off, leaving the rest to the chart.
    r.Bottom -= footer;
    Page->ToLine = TBarChart(canvas, data, r, PageDPI()).Draw(Page->FromLine);
    // The bar chart leaves its clipping rectangle set, which would cut off later drawing on this
    // page.
    canvas.ResetClip();
}

void TpmrPieChartPager::PaintPage(TReportMetaPage* Page, const TRect& Column) {
    TSimpleChartData& data = ChartData();
    const auto count = static_cast<Integer>(data.Count());
    // Set before the early return, so that EOP ends the chart after one page even without items.
    Page->ToLine = count;
    TCanvas& canvas = Page->Canvas();
    canvas.Pen().SetColor(clBlack);
    if (count == 0) return;
    const bool rightToLeft = UseRightToLeft();
    const TLegendGrid grid = LegendGrid(count);
    const TRect area{Column.Left + 5, Column.Top + 5, Column.Right - 5, Column.Bottom - 5};
    const Integer width = area.Width() / grid.Cols;
    const Integer height = canvas.TextHeight("A") + 5;
    // The current font size in points, at least 4, so that the numerals, two points smaller, keep
    // a positive size.
    const Integer points = std::max<Integer>(tkGraphics::MulDiv(-canvas.Font().Height(), 72, PageDPI()), 4);
    const TRect legend{area.Left, area.Top, area.Right, area.Top + grid.Rows * height};
    for (Integer i = 0; i < count; ++i) {
        const Integer row = i / grid.Cols, col = i % grid.Cols;
        // Right to left, column 0 lies at the right edge and the square sits at the right of its
        // cell.
        const Integer left = rightToLeft ? area.Right - (col + 1) * width : area.Left + col * width;
        const TRect cell{left, legend.Top + row * height, left + width, legend.Top + (row + 1) * height};
        const TRect square = rightToLeft ? TRect{cell.Right - height + 2, cell.Top + 2, cell.Right - 2, cell.Bottom - 2}
                                         : TRect{cell.Left + 2, cell.Top + 2, cell.Left + height - 2, cell.Bottom - 2};
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetColor(IndexToColor(i));
        canvas.Rectangle(square);
        canvas.Brush().SetStyle(bsClear);
        canvas.SetTransparentText(true);
        canvas.Font().SetColor(clBlack);
        const Integer saved = canvas.Font().Height();
        SetPoints(canvas, points - 2, PageDPI());
        const std::string roman = prmStrings::IntegerToRoman(i + 1);
        canvas.TextOut((square.Left + square.Right - canvas.TextWidth(roman)) / 2,
                       (square.Top + square.Bottom - canvas.TextHeight(roman)) / 2, roman);
        // The name beside the square is measured and drawn in the original size.
        canvas.Font().SetHeight(saved);
        const TRect text = rightToLeft ? TRect{cell.Left + 2, cell.Top, square.Left - 4, cell.Bottom}
                                       : TRect{square.Right + 4, cell.Top, cell.Right - 2, cell.Bottom};
        const std::string name = Elided(canvas, data.Items(i)->Name, text.Width());
        const Integer x = rightToLeft ? text.Right - canvas.TextWidth(name) : text.Left;
        TTextOutOptions options;
        options.Clipped = true;
        options.Rect = text;
        options.RightToLeft = rightToLeft;
        canvas.ExtTextOut(x, (cell.Top + cell.Bottom - canvas.TextHeight(name)) / 2, rtl::Utf8ToUtf16(name), options);
    }

    canvas.Pen().SetColor(clSilver);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(legend.Left - 5, legend.Top - 5, legend.Right + 5, legend.Bottom + 5);
    const TRect pie{Column.Left, legend.Bottom + 10 + 5, Column.Right, Column.Bottom - 5};
    canvas.Rectangle(pie);
    // Without a positive total there is nothing to divide by: the legend and the empty frame stay,
    // and no slice is drawn.
    if (data.YTotal <= Currency() || pie.Height() <= 2) return;

    const TPoint center{(pie.Left + pie.Right) / 2, (pie.Top + pie.Bottom) / 2};
    const Integer radius = std::min(pie.Width() / 2, pie.Height() / 2);
    const double total = data.YTotal.ToDouble();
    canvas.Pen().SetColor(clBlack);
    double from = 0;
    for (Integer i = 0; i < count; ++i) {
        // Each slice starts where the one before ended, and the end is held just under 360
        // whatever rounding adds up to. Values 30, 50 and 20 end at 108, 288 and the cap.
        const double to = std::min(from + data.Items(i)->Value.ToDouble() * 360 / total, 359.9999999999);
        if (to > from) {
            canvas.Brush().SetColor(IndexToColor(i));
            // The numeral and the colour come from the same index as in the legend. The percentage
            // is worked back from the angle: 108 degrees give 30.
            const std::string label = prmStrings::IntegerToRoman(i + 1) + "-" +
                                      rtl::CurrToStr(ClampedCurrency((to - from) * 100 / 360)) + "%";
            DrawPieSlice(canvas, center, radius, from, to, label);
        }
        // Slices too thin to be drawn still move the start, so the later ones keep their place.
        from = to;
    }
}

// --- the dialogs ----------------------------------------------------------------------------------

namespace {

using pmrEditPrintOptions::Place;

// An empty guid, or one no item carries, clears the selection; SaveTo relies on that -1.
void SelectGuid(TpmrDesignCellsComboBox& Box, const std::string& Guid) {
    Integer index = -1;
    for (Integer i = 0; i < Box.Count(); ++i)
        if (!Guid.empty() && rtl::SameText(Box.Items()->Items(i)->Name(), Guid)) {
            index = i;
            break;
        }
    Box.SetItemIndex(index);
}

} // namespace

TpmrSimpleChartForm::TpmrSimpleChartForm(bool Pie)
    : FGraphXBox(std::make_unique<TpmrDesignCellsComboBox>()), FSeriesBox(std::make_unique<TpmrDesignCellsComboBox>()),
      GraphXBox(*FGraphXBox), SeriesBox(*FSeriesBox), FPie(Pie) {
    SetName(Pie ? "pmrPieChartForm" : "pmrSimpleChartForm");
    SetBiDiMode(bdRightToLeft);
    SetBorderStyle(bsDialog);
    SetCaption(Pie ? "مخطط فطيره" : "مخطط أعمدة");
    Font().SetName("Tahoma");
    SetPosition(poScreenCenter);

    Place(GraphXLabel, this, "GraphXLabel", 230, 14, 110, 22);
    GraphXLabel.SetCaption("محور X");
    Place(GraphXBox, this, "GraphXBox", 10, 12, 210, 24);
    Place(SeriesLabel, this, "SeriesLabel", 230, 46, 110, 22);
    SeriesLabel.SetCaption("حقل السلسة");
    Place(SeriesBox, this, "SeriesBox", 10, 44, 210, 24);
    // Top of the button row: 80 for the pie, which has no bar options, and 198 below them
    // otherwise. The window height follows, 120 or 238.
    Integer top = 80;
    if (!Pie) {
        Place(NumberColsLabel, this, "NumberColsLabel", 230, 82, 110, 22);
        NumberColsLabel.SetCaption("عدد الأعمدة");
        Place(NumberColsEdit, this, "NumberColsEdit", 120, 80, 100, 24);
        NumberColsEdit.SetMin(1);
        NumberColsEdit.SetMax(1000);
        Place(AxisChk, this, "AxisChk", 10, 112, 330, 22);
        AxisChk.SetCaption("محوري");
        Place(UsedBWChk, this, "UsedBWChk", 10, 138, 330, 22);
        UsedBWChk.SetCaption("استخدام dBW");
        Place(DrawHLinesChk, this, "DrawHLinesChk", 10, 164, 330, 22);
        DrawHLinesChk.SetCaption("رسم خطوط افقية");
        top = 198;
    }
    Place(OkBtn, this, "OkBtn", 160, top, 85, 28);
    OkBtn.SetCaption("موافق");
    OkBtn.SetDefault(true);
    OkBtn.SetModalResult(mrOk);
    Place(CloseBtn, this, "CloseBtn", 255, top, 85, 28);
    CloseBtn.SetCaption("إغلاق");
    CloseBtn.SetCancel(true);
    CloseBtn.SetModalResult(mrCancel);
    SetClientSize(350, top + 40);
}

TpmrSimpleChartForm::~TpmrSimpleChartForm() = default;

void TpmrSimpleChartForm::LoadFrom(TpmrCustomReport* Report, const TSimpleChartInfo& Info) {
    // The boxes get their report before SelectGuid searches their items.
    GraphXBox.SetReport(Report);
    SeriesBox.SetReport(Report);
    SelectGuid(GraphXBox, Info.GraphXGuid);
    SelectGuid(SeriesBox, Info.SeriesGuid);
    NumberColsEdit.SetPosition(Info.NumberCols);
    AxisChk.SetChecked(Info.Axis);
    UsedBWChk.SetChecked(Info.UsedBW);
    DrawHLinesChk.SetChecked(Info.DrawHLines);
}

void TpmrSimpleChartForm::SaveTo(TSimpleChartInfo& Info) const {
    // Without a selection the old guid stays, so accepting the dialog does not erase a field the
    // box could not show.
    if (GraphXBox.ItemIndex() >= 0) Info.GraphXGuid = GraphXBox.SelectedName();
    if (SeriesBox.ItemIndex() >= 0) Info.SeriesGuid = SeriesBox.SelectedName();
    // The pie dialog does not place the bar options, so their stored values are left untouched.
    if (FPie) return;
    Info.NumberCols = NumberColsEdit.Position();
    Info.Axis = AxisChk.Checked();
    Info.UsedBW = UsedBWChk.Checked();
    Info.DrawHLines = DrawHLinesChk.Checked();
}

namespace pmrSimpleChart {

TShowDialog& ShowDialogHook() {
    static TShowDialog hook;
    return hook;
}

namespace {
template <typename Form> bool EditInfo(TpmrCustomReport* Report, TSimpleChartInfo& Info) {
    const auto form = std::make_unique<Form>();
    form->LoadFrom(Report, Info);
    const std::function<Integer(TpmrSimpleChartForm*)>& hook = ShowDialogHook();
    // The template argument is named so that one hook, typed for the base form, serves both
    // dialogs. Info changes only when the dialog is accepted.
    if (pmrSelectPaper::RunDialog<TpmrSimpleChartForm>(*form, hook) != mrOk) return false;
    form->SaveTo(Info);
    return true;
}
} // namespace

bool EditChartInfo(TpmrCustomReport* Report, TSimpleChartInfo& Info) {
    return EditInfo<TpmrSimpleChartForm>(Report, Info);
}

bool EditPiChartInfo(TpmrCustomReport* Report, TSimpleChartInfo& Info) {
    return EditInfo<TpmrPieChartForm>(Report, Info);
}

} // namespace pmrSimpleChart
