// The charts: the scale and colours, the items a report gives, the bars
// paged NumberCols to a page, the pie's legend and slices, the dialogs, and
// pictures of both charts left to right and right to left.

#include "framework/designers/pmrSimpleChart.h"

#include "framework/designers/pmrPagerPreview.h"

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tests build a small report, generate it, and follow its rows through the chart code: rows
// become items with a scale, items become pages of bars or one pie, and pages become pictures, PDF
// text or a preview window. The two guids tie this together, since a chart viewer finds its name
// and amount columns by the guid of a design cell. Settings live on the viewer and have to be in
// place before the data is processed or the pages are laid out. The small scale, colour, legend
// and slice functions are checked directly, without a report.
constexpr const char* NameGuid = "{6B0F6C1E-2A44-4C1B-9D57-0C1D2E3F4A51}";
constexpr const char* AmountGuid = "{0E9A3B77-51C2-4F0D-8A6E-7B8C9D0E1F22}";

// A report of Name and Amount columns with guids, generated, and its chart viewers.
struct TChartFixture {
    std::unique_ptr<TTestReport> Report;
    TpmrDesignCell* NameCell = nullptr;
    TpmrDesignCell* AmountCell = nullptr;

    // Builds the report and points both chart viewers at the same two cells, but does not generate
    // it, so a test can still change a viewer's settings before it calls Generate or Run. The
    // titles given here come back as the chart's axis titles.
    explicit TChartFixture(std::vector<TTestLine> Lines, const std::string& XTitle = "Name",
                           const std::string& YTitle = "Amount") {
        tkForms::EnsureApplication();
        Report = MakeReport(std::move(Lines));
        NameCell = Report->AddCell(Report->Detail, 0, "Name");
        NameCell->Info().Guid = NameGuid;
        NameCell->Info().Title = XTitle;
        AmountCell = Report->AddCell(Report->Detail, 0, "Amount");
        AmountCell->Info().Guid = AmountGuid;
        AmountCell->Info().Title = YTitle;
        for (const char* name : {"pmrSimpleChartViewer", "pmrPieChartViewer"}) {
            TpmrCustomSimpleChartViewer* viewer = Viewer(name);
            viewer->SimpleChartInfo.GraphXGuid = NameGuid;
            viewer->SimpleChartInfo.SeriesGuid = AmountGuid;
        }
    }
    // Gives null when the named viewer is not a chart viewer, and most callers use the result
    // unchecked.
    TpmrCustomSimpleChartViewer* Viewer(const char* Name = "pmrSimpleChartViewer") const {
        return dynamic_cast<TpmrCustomSimpleChartViewer*>(Report->FindViewer(Name));
    }
    // Generates the report and lays every page of the viewer's chart out.
    template <typename Pager>
    std::unique_ptr<Pager> Run(const char* ViewerName = "pmrSimpleChartViewer", TBiDiMode BiDi = bdLeftToRight) {
        // The chart's items come from generated rows, so this comes before the pager is made.
        Report->Generate();
        auto pager = TpmrReportPager::CreateWith<Pager>(Viewer(ViewerName));
        // Set before the layout, because changing the direction later means laying the pages out
        // again.
        pager->SetBiDiMode(BiDi);
        pager->LastPage();
        return pager;
    }
};

// Numbers the rows from 1 and keeps the sign of each value: {120, -57} gives "Item 1" with 120 and
// "Item 2" with -57.
std::vector<TTestLine> Amounts(const std::vector<Int64>& Values) {
    std::vector<TTestLine> lines;
    for (size_t i = 0; i < Values.size(); ++i)
        lines.push_back({Int64(i + 1), "Item " + std::to_string(i + 1), Currency(Values[i])});
    return lines;
}

// The cast is unchecked and the index must exist, so the tests assert the page count before they
// call this.
TReportMetaPage* PageOf(TpmrPager& Pager, Integer Index) {
    return static_cast<TReportMetaPage*>(Pager.Pages().GetItem(Index));
}

// The folder has a fixed name and is not removed afterwards; a later run writes over the pictures
// of an earlier one.
std::filesystem::path PictureFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrSimpleChart";
    std::filesystem::create_directories(folder);
    return folder;
}

// Pixels of the colour inside the image.
Integer CountColor(const QImage& Image, QRgb Color) {
    // The mask drops the alpha byte, so only red, green and blue are compared. The match is exact:
    // pixels blended at a smoothed edge are not counted.
    Integer count = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if ((Image.pixel(x, y) & 0xFFFFFF) == (Color & 0xFFFFFF)) ++count;
    return count;
}

} // namespace

// Zero and negative values give 0, and anything above 0 but below 10 gives 10. From 10 on, the
// first two digits go up by one and the rest become zeros: 1234 has 12, so 13 and 1300. A round
// value moves up as well, 1000 to 1100, which leaves room above the highest bar.
TEST(pmrSimpleChart, TheScaleRoundsUpAfterTheFirstTwoDigits) {
    struct {
        const char* Value;
        const char* Rounded;
    } const cases[] = {{"0", "0"},       {"-5", "0"},          {"5", "10"},      {"9.9999", "10"},
                       {"1234", "1300"}, {"57", "58"},         {"1000", "1100"}, {"99.5", "100"},
                       {"10", "11"},     {"31415.9", "32000"}, {"0.0001", "10"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(rtl::CurrToStr(pmrSimpleChart::ScaleRound(rtl::StrToCurr(c.Value))), c.Rounded);
    }
    // The largest amount rounds to the largest amount instead of overflowing.
    EXPECT_EQ(pmrSimpleChart::ScaleRound(Currency::MaxValue()), Currency::MaxValue());
}

// Zero stays 0; the points above it up to one fit x + 1, and from one on the value is 10 *
// log10(x) + 2. Both give 2 at x = 1, so the curve has no jump there. For 100 the result is 10 * 2
// + 2 = 22.
TEST(pmrSimpleChart, dBWIsLinearBelowOneAndLogarithmicAbove) {
    struct {
        double X;
        double dBW;
    } const cases[] = {{0, 0}, {0.5, 1.5}, {1, 2}, {10, 12}, {100, 22}, {1300, 10 * std::log10(1300.0) + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_DOUBLE_EQ(pmrSimpleChart::dBW(c.X), c.dBW);
    }
}

TEST(pmrSimpleChart, TheItemsFollowTheDetailRowsByAbsoluteValue) {
    TChartFixture f(Amounts({120, -57, 1234, 0, 5, 6, 7, 8, 9, 10, 11, -12}), "الصنف", "المبلغ");
    f.Report->Generate();
    TSimpleChartData data(f.Report.get());
    data.Process("pmrSimpleChartViewer");
    ASSERT_EQ(data.Count(), 12);
    const Int64 expected[] = {120, 57, 1234, 0, 5, 6, 7, 8, 9, 10, 11, 12};
    for (Integer i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.Items(i)->Name, "Item " + std::to_string(i + 1));
        EXPECT_EQ(data.Items(i)->Value, Currency(expected[i]));
    }
    // The total adds absolute values: 120 + 57 + 1234 = 1411, and the nine small items add 68.
    EXPECT_EQ(data.YTotal, Currency(1479));
    EXPECT_EQ(data.XTitle, "الصنف");
    EXPECT_EQ(data.YTitle, "المبلغ");
    // The largest item, 1234, after ScaleRound.
    EXPECT_EQ(data.Max, Currency(1300));

    // The flag takes effect when the data is processed again. With the axis on, negative amounts
    // get a scale of their own below zero: -57 is the furthest down, 57 rounds to 58, so Min is
    // -58.
    f.Viewer()->SimpleChartInfo.Axis = true;
    data.Process("pmrSimpleChartViewer");
    EXPECT_EQ(data.Min, Currency(-58));
    EXPECT_EQ(data.Max, Currency(1300));
}

// ScaleRound(0) is 0, which would leave a scale of no height; both ends are expected one away from
// zero instead, while the total stays 0.
TEST(pmrSimpleChart, TheScaleOfZeroValuesIsOne) {
    TChartFixture f(Amounts({0, 0}));
    f.Viewer()->SimpleChartInfo.Axis = true;
    f.Report->Generate();
    TSimpleChartData data(f.Report.get());
    data.Process("pmrSimpleChartViewer");
    EXPECT_EQ(data.Min, Currency(-1));
    EXPECT_EQ(data.Max, Currency(1));
    EXPECT_EQ(data.YTotal, Currency());
}

TEST(pmrSimpleChart, AMissingGuidOrViewerGivesNoItems) {
    TChartFixture f(Amounts({1, 2, 3}));
    f.Report->Generate();
    TSimpleChartData data(f.Report.get());
    data.Process("pmrBrowserViewer");
    EXPECT_EQ(data.Count(), 0) << "not a chart viewer";
    for (const char* missing : {"GraphX", "Series"}) {
        SCOPED_TRACE(missing);
        // A new fixture for each pass, so that only one of the two guids is wrong at a time.
        TChartFixture g(Amounts({1, 2, 3}));
        (std::string(missing) == "GraphX" ? g.Viewer()->SimpleChartInfo.GraphXGuid
                                          : g.Viewer()->SimpleChartInfo.SeriesGuid) = "{no such cell}";
        auto pager = g.Run<TpmrSimpleChartPager>();
        EXPECT_EQ(pager->ChartData().Count(), 0);
        ASSERT_EQ(pager->Count(), 1) << "empty axes on one page";
        EXPECT_EQ(PageOf(*pager, 0)->ToLine, 0);
    }
}

// The viewer keeps its default of 20 bars a page, so 21 items are the smallest number that needs a
// second page.
TEST(pmrSimpleChart, TwentyOneBarsAtTwentyAPagePutTheLastOnPageTwo) {
    std::vector<Int64> values;
    for (Int64 i = 1; i <= 21; ++i)
        values.push_back(i * 10);
    TChartFixture f(Amounts(values));
    auto pager = f.Run<TpmrSimpleChartPager>();
    ASSERT_EQ(pager->Count(), 2);
    // (A page's FromLine moves on with its columns; ToLine is where it stopped.)
    EXPECT_EQ(PageOf(*pager, 0)->ToLine, 20);
    EXPECT_EQ(PageOf(*pager, 1)->ToLine, 21);
    // The first page stopped at 20 of 21 items, so it is not the end; the second one reached 21.
    EXPECT_FALSE(pager->EOP(PageOf(*pager, 0)));
    EXPECT_TRUE(pager->EOP(PageOf(*pager, 1)));

    // Only the PDF half depends on the tool. The page checks above have already run when the test
    // is skipped here.
    if (!kvtest::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
    const kvtest::TempDir dir;
    const std::string file = dir.File("bars.pdf");
    pager->PrintPDF(file);
    // The -f and -l options limit the text to one page, and the final "-" sends it to standard
    // output.
    const std::string second = kvtest::RunTool({"pdftotext", "-f", "2", "-l", "2", file, "-"});
    // Items 20 and 21 lie on either side of the page break, and neither name is part of another
    // item's name. "Item 2" would not do, as it is also found in "Item 20".
    EXPECT_NE(second.find("Item 21"), std::string::npos) << second;
    EXPECT_EQ(second.find("Item 20"), std::string::npos) << second;
    const std::string first = kvtest::RunTool({"pdftotext", "-f", "1", "-l", "1", file, "-"});
    EXPECT_NE(first.find("Item 20"), std::string::npos) << first;
    EXPECT_EQ(first.find("Item 21"), std::string::npos) << first;
}

// A page that took no bars would never get past the first item, so each page has to take at least
// one: three items, three pages.
TEST(pmrSimpleChart, ZeroBarsPerPageStillPageOneBarEach) {
    TChartFixture f(Amounts({1, 2, 3}));
    f.Viewer()->SimpleChartInfo.NumberCols = 0;
    auto pager = f.Run<TpmrSimpleChartPager>();
    EXPECT_EQ(pager->Count(), 3);
}

TEST(pmrSimpleChart, APageOfBarsIsLaidOutAgainWhenThePagesAreCleared) {
    TChartFixture f(Amounts({1, 2, 3}));
    auto pager = f.Run<TpmrSimpleChartPager>();
    ASSERT_EQ(pager->ChartData().Count(), 3);
    // Changed after the pages were laid out. The new direction below clears them, and the next
    // layout reads the viewer's settings again, so three bars at one a page make three pages.
    f.Viewer()->SimpleChartInfo.NumberCols = 1;
    pager->SetBiDiMode(bdRightToLeft);
    pager->LastPage();
    EXPECT_EQ(pager->ChartData().SimpleChartInfo.NumberCols, 1);
    EXPECT_EQ(pager->Count(), 3);
}

// Up to 36 items the columns are the square root rounded up, and in each case the rows are the
// count divided by the columns, rounded up: 5 items give 3 columns and 2 rows. At 37 the grid goes
// to 5 columns, and 37 / 5 = 7.4 makes 8 rows. No items give a grid of 0 by 0.
TEST(pmrSimpleChart, TheLegendHasAtMostSixColumnsPastThirtySix) {
    struct {
        Integer Count, Cols, Rows;
    } const cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 1}, {5, 3, 2}, {36, 6, 6}, {37, 5, 8}, {50, 6, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Count);
        const pmrSimpleChart::TLegendGrid grid = pmrSimpleChart::LegendGrid(c.Count);
        EXPECT_EQ(grid.Cols, c.Cols);
        EXPECT_EQ(grid.Rows, c.Rows);
    }
}

// The whole degrees of the two ends decide, not the width. 10.2 to 10.9 and 10.5 to 11.2 are both
// 0.7 wide, but the first stays within degree 10 while the second crosses into 11 and is drawn. A
// label needs more than 3 degrees: 3 gives none, 3.01 does.
TEST(pmrSimpleChart, ASliceWithinOneDegreeIsNotDrawnAndNarrowOnesHaveNoLabel) {
    struct {
        double Start, End;
        bool Drawn, Labelled;
    } const cases[] = {{10.2, 10.9, false, false}, {10.5, 11.2, true, false}, {0, 3, true, false},
                       {0, 3.01, true, true},      {90, 180, true, true},     {359.5, 359.9999999999, false, false}};
    tkForms::EnsureApplication(); // the canvas's fonts
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Start) + ".." + std::to_string(c.End));
        EXPECT_EQ(pmrSimpleChart::SliceDrawn(c.Start, c.End), c.Drawn);
        EXPECT_EQ(pmrSimpleChart::SliceLabelled(c.Start, c.End), c.Labelled);

        QImage image(200, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        TCanvas canvas(&image);
        canvas.Brush().SetColor(clRed);
        canvas.Font().SetHeight(-12);
        pmrSimpleChart::DrawPieSlice(canvas, {100, 100}, 90, c.Start, c.End, "XXXXXXXXXX");
        // Ends the painting on the image before its pixels are read.
        canvas.ReleasePainter();
        // The image starts with 40000 white pixels, so fewer than that means something was drawn.
        EXPECT_EQ(CountColor(image, qRgb(255, 255, 255)) < 200 * 200, c.Drawn);
    }
}

TEST(pmrSimpleChart, TheLabelOfAWideSliceIsWrittenWhiteAlongItsMiddle) {
    tkForms::EnsureApplication(); // the canvas's fonts
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanvas canvas(&image);
    canvas.Brush().SetColor(clBlue);
    canvas.Pen().SetColor(clBlue);
    canvas.Font().SetHeight(-14);
    // The slice from twelve to three o'clock; its middle radius runs up and right.
    pmrSimpleChart::DrawPieSlice(canvas, {100, 100}, 90, 0, 90, "WWWWWW");
    canvas.ReleasePainter();
    // A quarter of a disc of radius 90 covers about 6360 pixels; the limit of 3000 leaves room for
    // the label and the smoothed edges.
    EXPECT_GT(CountColor(image, qRgb(0, 0, 255)), 3000);
    // Inside the slice only the label is white.
    Integer white = 0;
    // Scans the upper right quarter only, and within a radius of 85 instead of 90, so that neither
    // the white background nor the blended rim is counted. Pure blue has no red in it, so a high
    // red value marks the label.
    for (int y = 15; y < 100; ++y)
        for (int x = 100; x < 185; ++x)
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) < 85 * 85 && qRed(image.pixel(x, y)) > 200) ++white;
    EXPECT_GT(white, 20) << "the label lies in the slice";
}

TEST(pmrSimpleChart, ColoursComeFromFourteenHuesInFadingRounds) {
    EXPECT_EQ(pmrSimpleChart::IndexToColor(0), tkGraphics::RGB(200, 200, 200)) << "hue 0, saturation 0";
    const TColor second = pmrSimpleChart::IndexToColor(1);
    // A grey has equal channels, so a difference between red and blue shows that the second colour
    // has a hue.
    EXPECT_NE(tkGraphics::GetRValue(second), tkGraphics::GetBValue(second));
    std::vector<TColor> round;
    for (Integer i = 0; i < 14; ++i)
        round.push_back(pmrSimpleChart::IndexToColor(i));
    // std::unique drops only neighbouring duplicates, hence the sort; if it returns the end, no
    // colour occurred twice.
    std::sort(round.begin(), round.end());
    EXPECT_EQ(std::unique(round.begin(), round.end()), round.end()) << "fourteen different colours";
    // Index 150 lies after ten full rounds of 14.
    EXPECT_EQ(pmrSimpleChart::IndexToColor(150), tkGraphics::RGB(0, 0, 0)) << "the lightness stops at 0";
}

TEST(pmrSimpleChart, APieOfFiftyItemsIsOnePage) {
    std::vector<Int64> values;
    for (Int64 i = 1; i <= 50; ++i)
        values.push_back(i);
    TChartFixture f(Amounts(values));
    auto pager = f.Run<TpmrPieChartPager>("pmrPieChartViewer");
    ASSERT_EQ(pager->Count(), 1);
    // All 50 items fit on the one page although the default is 20 a page, as that number applies
    // to bars only.
    EXPECT_EQ(PageOf(*pager, 0)->ToLine, 50);
    EXPECT_EQ(pager->ChartData().YTotal, Currency(1275));
}

TEST(pmrSimpleChart, EachChartViewerPagesWithItsOwnPager) {
    TChartFixture f(Amounts({3, 4}));
    f.Report->Generate();
    for (const char* name : {"pmrSimpleChartViewer", "pmrPieChartViewer"}) {
        SCOPED_TRACE(name);
        TpmrCustomSimpleChartViewer* viewer = f.Viewer(name);
        ASSERT_NE(viewer, nullptr);
        // Made through the viewer's own method, so the viewer decides the pager's class.
        const std::unique_ptr<TpmrReportPager> pager = viewer->CreatePager(viewer);
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->ClassName(),
                  std::string(name) == "pmrPieChartViewer" ? "TpmrPieChartPager" : "TpmrSimpleChartPager");
        EXPECT_EQ(pager->Viewer(), viewer);
        // The cast holds for both viewers because the pie's pager derives from the bar pager. The
        // items are there before any page has been asked for.
        EXPECT_EQ(static_cast<TpmrSimpleChartPager&>(*pager).ChartData().Count(), 2);
    }
}

TEST(pmrSimpleChart, TheViewersStoreTheirSettings) {
    std::vector<std::string> simple, pie;
    for (const TPropInfo* prop : rtl::GetPropList(&TpmrSimpleChartViewer::Table))
        simple.push_back(prop->Name);
    for (const TPropInfo* prop : rtl::GetPropList(&TpmrPieChartViewer::Table))
        pie.push_back(prop->Name);
    // The comparison covers order as well as names, so a property added to or moved in either
    // table has to be changed here too.
    EXPECT_EQ(simple,
              (std::vector<std::string>{"NumberCols", "Axis", "DrawHLines", "UsedBW", "SeriesGuid", "GraphXGuid"}));
    EXPECT_EQ(pie, (std::vector<std::string>{"SeriesGuid", "GraphXGuid"}));
    TChartFixture f({});
    EXPECT_EQ(f.Viewer()->NumberCols(), 20);
    EXPECT_FALSE(f.Viewer()->Axis());
    EXPECT_FALSE(f.Viewer()->UsedBW());
    EXPECT_FALSE(f.Viewer()->DrawHLines());
}

TEST(pmrSimpleChart, TheDialogsShowAndWriteBackTheSettings) {
    TChartFixture f(Amounts({1}), "الصنف", "المبلغ");
    // GraphXGuid is left empty on purpose: the box then has no selection, which the -1 below
    // checks.
    TSimpleChartInfo info;
    info.SeriesGuid = AmountGuid;
    info.NumberCols = 12;
    info.UsedBW = true;
    TpmrSimpleChartForm form;
    EXPECT_EQ(form.Caption(), "مخطط أعمدة");
    form.LoadFrom(f.Report.get(), info);
    EXPECT_EQ(form.GraphXBox.ItemIndex(), -1);
    EXPECT_EQ(form.SeriesBox.SelectedText(), "المبلغ");
    EXPECT_EQ(form.NumberColsEdit.Position(), 12);
    EXPECT_EQ(form.NumberColsEdit.Text(), "12");
    EXPECT_TRUE(form.UsedBWChk.Checked());
    // The rows are looked up by guid, although the box displays the cell's title.
    form.GraphXBox.SetItemIndex(form.GraphXBox.Items()->IndexOfName(NameGuid));
    form.AxisChk.SetChecked(true);
    form.DrawHLinesChk.SetChecked(true);
    form.NumberColsEdit.SetPosition(0);
    TSimpleChartInfo out;
    form.SaveTo(out);
    EXPECT_EQ(out.GraphXGuid, NameGuid);
    EXPECT_EQ(out.SeriesGuid, AmountGuid);
    EXPECT_EQ(out.NumberCols, 1) << "at least one bar";
    EXPECT_TRUE(out.Axis);
    EXPECT_TRUE(out.UsedBW);
    EXPECT_TRUE(out.DrawHLines);

    TpmrPieChartForm pie;
    EXPECT_EQ(pie.Caption(), "مخطط فطيره");
    pie.LoadFrom(f.Report.get(), info);
    TSimpleChartInfo kept;
    // Differs from the 12 that was loaded, so finding 7 afterwards shows that the pie dialog left
    // the number alone.
    kept.NumberCols = 7;
    pie.SaveTo(kept);
    EXPECT_EQ(kept.GraphXGuid, "") << "no X cell chosen: nothing written";
    EXPECT_EQ(kept.SeriesGuid, AmountGuid);
    EXPECT_EQ(kept.NumberCols, 7);

    const std::filesystem::path folder = PictureFolder();
    form.Show();
    EXPECT_TRUE(form.Grab().save(QString::fromStdString((folder / "bar-dialog.png").string()), "PNG"));
    pie.Show();
    EXPECT_TRUE(pie.Grab().save(QString::fromStdString((folder / "pie-dialog.png").string()), "PNG"));
}

// Both charts with Arabic captions and names, left to right and right to
// left, written as pictures to look at.
TEST(pmrSimpleChart, PicturesOfBothCharts) {
    const char* names[] = {"قهوة", "شاي", "سكر", "حليب", "Rice", "تمر", "زيت زيتون", "خبز", "عسل", "ملح"};
    std::vector<TTestLine> lines;
    // Signs alternate while the size grows: 137, -274, 411 and so on to -1370, so both charts meet
    // negative amounts.
    for (Integer i = 0; i < 10; ++i)
        lines.push_back({i + 1, names[i], Currency((i % 2 == 0 ? 1 : -1) * (i + 1) * 137)});
    const std::filesystem::path folder = PictureFolder();
    for (const TBiDiMode bidi : {bdLeftToRight, bdRightToLeft}) {
        const std::string side = bidi == bdLeftToRight ? "ltr" : "rtl";
        SCOPED_TRACE(side);
        TChartFixture f(lines, "الصنف", "المبلغ");
        // Only the right to left picture has the axis, so the pair shows the bars with it and
        // without it.
        f.Viewer()->SimpleChartInfo.Axis = bidi == bdRightToLeft;
        f.Viewer()->SimpleChartInfo.DrawHLines = true;
        f.Viewer()->SimpleChartInfo.NumberCols = 12;
        auto bars = f.Run<TpmrSimpleChartPager>("pmrSimpleChartViewer", bidi);
        ASSERT_EQ(bars->Count(), 1);
        const QImage bar = bars->Pages().GetItem(0)->Render(bars->PageWidth(), bars->PageHeight());
        EXPECT_GT(CountColor(bar, qRgb(251, 241, 170)), 1000) << "the bars' colour";
        EXPECT_TRUE(bar.save(QString::fromStdString((folder / ("bars-" + side + ".png")).string()), "PNG"));

        // Made directly and not with Run, since the report was already generated for the bars.
        auto pies = TpmrReportPager::CreateWith<TpmrPieChartPager>(f.Viewer("pmrPieChartViewer"));
        pies->SetBiDiMode(bidi);
        ASSERT_EQ(pies->Count(), 1);
        const QImage pie = pies->Pages().GetItem(0)->Render(pies->PageWidth(), pies->PageHeight());
        // The colour is split into channels before it is compared, because TColor and QRgb keep
        // red and blue in opposite places.
        const TColor first = pmrSimpleChart::IndexToColor(3);
        EXPECT_GT(CountColor(pie, qRgb(tkGraphics::GetRValue(first), tkGraphics::GetGValue(first),
                                       tkGraphics::GetBValue(first))),
                  1000);
        EXPECT_TRUE(pie.save(QString::fromStdString((folder / ("pie-" + side + ".png")).string()), "PNG"));
    }
}

// A report shown through a chart viewer opens the preview window over the
// chart's pager; the window is looked at left to right and right to left.
TEST(pmrSimpleChart, TheChartViewersShowTheirChartsInThePreviewWindow) {
    const std::filesystem::path folder = PictureFolder();
    for (const char* name : {"pmrSimpleChartViewer", "pmrPieChartViewer"}) {
        SCOPED_TRACE(name);
        // Twenty-one amounts in steps of 140, one more than a page of bars holds.
        std::vector<TTestLine> lines = Amounts({130,  270,  410,  550,  690,  830,  970,  1110, 1250, 1390, 1530,
                                                1670, 1810, 1950, 2090, 2230, 2370, 2510, 2650, 2790, 2930});
        lines.front().Name = "فاتورة ضريبية رقم 1";
        TChartFixture f(std::move(lines), "الصنف", "المبلغ");
        // The parameter names the viewer that Show() opens the report with.
        f.Report->Params()->AddValue("Viewer", TValue::From<std::string>(name));
        f.Report->Caption = "مبيعات الأصناف";
        ASSERT_TRUE(f.Report->Show());
        ASSERT_EQ(f.Report->Browsers()->Count(), 1);
        auto* form = dynamic_cast<TpmrPagerPreviewForm*>(f.Report->Browsers()->Items(0));
        ASSERT_NE(form, nullptr);
        auto* pager = dynamic_cast<TpmrSimpleChartPager*>(form->Pager());
        ASSERT_NE(pager, nullptr);
        const bool pie = std::string(name) == "pmrPieChartViewer";
        EXPECT_EQ(pager->ClassName(), pie ? "TpmrPieChartPager" : "TpmrSimpleChartPager");
        EXPECT_EQ(pager->ChartData().Count(), 21);
        // Pages are laid out as they are needed, so the count is final only after the last one has
        // been reached.
        pager->LastPage();
        EXPECT_EQ(pager->Count(), pie ? 1 : 2);
        for (const bool rtl : {true, false}) {
            form->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
            // Called after the direction is set, so that the grabbed window shows the chart in the
            // new direction.
            form->ReportChanged();
            const QImage shot = form->Grab();
            ASSERT_FALSE(shot.isNull());
            const std::string file = std::string(pie ? "pie" : "bars") + "-window-" + (rtl ? "rtl" : "ltr") + ".png";
            EXPECT_TRUE(shot.save(QString::fromStdString((folder / file).string()), "PNG"));
        }
        // Queued events run while the form still exists. The form is then freed before the
        // fixture, whose report its pager reads, goes out of scope.
        Application()->ProcessMessages();
        Application()->FreeForm(form);
    }
}

// Calibrating a chart viewer runs its dialog on the viewer's own settings.
TEST(pmrSimpleChart, CalibrationWritesTheAcceptedSettingsToTheViewer) {
    TChartFixture f(Amounts({1, 2}));
    TpmrCustomSimpleChartViewer* bars = f.Viewer();
    // Cleared, so that the guid found later can only have come from the dialog.
    bars->SimpleChartInfo.GraphXGuid.clear();
    std::string shown;
    // Plays the user: it picks the name column, sets five bars and the axis, then accepts. The
    // same hook answers the pie's dialog further down.
    pmrSimpleChart::ShowDialogHook() = [&](TpmrSimpleChartForm* Form) {
        shown = Form->Caption();
        Form->GraphXBox.SetItemIndex(Form->GraphXBox.Items()->IndexOfName(NameGuid));
        Form->NumberColsEdit.SetPosition(5);
        Form->AxisChk.SetChecked(true);
        return Integer(mrOk);
    };
    EXPECT_TRUE(bars->Calibrate());
    EXPECT_EQ(shown, "مخطط أعمدة");
    EXPECT_EQ(bars->GraphXGuid(), NameGuid);
    EXPECT_EQ(bars->NumberCols(), 5);
    EXPECT_TRUE(bars->Axis());

    TpmrCustomSimpleChartViewer* pie = f.Viewer("pmrPieChartViewer");
    EXPECT_TRUE(pie->Calibrate());
    EXPECT_EQ(shown, "مخطط فطيره");
    EXPECT_EQ(pie->NumberCols(), 20) << "the pie dialog writes the guids only";
    EXPECT_FALSE(pie->Axis());

    // Changes the number to 9 and then cancels, so the viewer must still have the 5 accepted
    // earlier.
    pmrSimpleChart::ShowDialogHook() = [](TpmrSimpleChartForm* Form) {
        Form->NumberColsEdit.SetPosition(9);
        return Integer(mrCancel);
    };
    EXPECT_FALSE(bars->Calibrate());
    EXPECT_EQ(bars->NumberCols(), 5);
    // The hook outlives the test and would go on answering any later dialog.
    pmrSimpleChart::ShowDialogHook() = nullptr;
}
