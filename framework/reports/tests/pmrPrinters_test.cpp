/*
 * Checks a paper table, the conversion between two length scales, and a shared printer object that
 * sends jobs to CUPS queues. The plain tests compare table rows and converted values and use no
 * queue. The fixture tests work on the one object that pmrPrinter() returns, so whatever one test
 * chooses would still be in place for the next; each of them therefore selects its printer before
 * relying on it. The job tests compare the list of received jobs before and after a print run.
 */
#include "framework/reports/pmrPrinters.h"

#include "framework/reports/tests/pmrTestCups.h"

#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QPageSize>
#include <QPrinter>

#include <set>

namespace {

using namespace pmrPrinters;

TEST(pmrPrinters, PaperTableHoldsItsRowsInStoredOrder) {
    TpmrPapers& papers = pmrPapers();
    ASSERT_EQ(papers.Count(), 76);
    // Row 0 holds the "User" paper with 256 as its identifier, far outside the range of the
    // others, which is why the loop below starts at row 1.
    EXPECT_EQ(papers.GetItem(0)->Caption(), "User");
    EXPECT_EQ(papers.GetItem(0)->Size(), 256);
    EXPECT_EQ(papers.GetItem(1)->Caption(), "A4");
    EXPECT_EQ(papers.GetItem(75)->Caption(), "DMPAPER_A6_ROTATED");
    // The last valid index is 75; one past it answers a null pointer instead of raising an error.
    EXPECT_EQ(papers.GetItem(76), nullptr);
    // Every identifier from 1 to 83 but those without a paper, once each.
    std::set<Integer> ids;
    for (Integer i = 1; i < papers.Count(); ++i)
        ids.insert(papers.GetItem(i)->Size());
    // A set drops duplicates, so 75 entries from rows 1 to 75 mean that no identifier repeats. The
    // number also fits the range: 83 identifiers less the eight gaps listed below is 75.
    EXPECT_EQ(ids.size(), 75u);
    for (Integer missing : {2, 48, 49, 71, 72, 73, 74, 75})
        EXPECT_EQ(ids.count(missing), 0u) << missing;
    // The set is ordered, so the first element from the back is the largest identifier.
    EXPECT_EQ(*ids.rbegin(), 83);
}

TEST(pmrPrinters, PapersGiveTheirPublishedSizesInTheirUnits) {
    struct TCase {
        Integer Size;
        const char* Caption;
        Integer Width;
        Integer Height;
        TScaleUnits Units;
    };
    // Sizes are stored in the row's own units: tenths of a millimetre for suLoMetric, thousandths
    // of an inch for suHiEnglish. A4 is thus 2100 by 2970 and LETTER 8500 by 11000. Width may
    // exceed height, as for LEDGER, since the table does not turn papers upright.
    const TCase cases[] = {
        {256, "User", 2100, 2970, suLoMetric},
        {9, "A4", 2100, 2970, suLoMetric},
        {1, "LETTER", 8500, 11000, suHiEnglish},
        {4, "LEDGER", 17000, 11000, suHiEnglish},
        {10, "A4SMALL", 2100, 2970, suLoMetric},
        {53, "A4_EXTRA", 9270, 12690, suHiEnglish},
        {35, "ENV_B6", 1760, 1250, suLoMetric},
        {47, "ENV_INVITE", 2200, 2200, suLoMetric},
        {70, "DMPAPER_A6", 1050, 1480, suLoMetric},
        {77, "DMPAPER_A4_ROTATED", 2970, 2100, suLoMetric},
        {82, "DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED", 1480, 2000, suLoMetric},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        // FindSize searches by identifier, not by row: 256 finds row 0 and 9 finds the A4 of row
        // 1. The assertion after it ends the test before a null paper could be dereferenced.
        TPaper* paper = pmrPapers().FindSize(c.Size);
        ASSERT_NE(paper, nullptr);
        EXPECT_EQ(paper->Caption(), c.Caption);
        EXPECT_EQ(paper->Width(), c.Width);
        EXPECT_EQ(paper->Height(), c.Height);
        EXPECT_EQ(paper->Units(), c.Units);
    }
}

TEST(pmrPrinters, ConvertUnitsRoundsAsThePlatformDoes) {
    struct TCase {
        Integer Value;
        TScaleUnits From;
        TScaleUnits To;
        Integer Expected;
    };
    // A thousandth of an inch is 0.254 tenths of a millimetre, and results are rounded to the
    // nearest whole number: 8268 * 0.254 = 2100.07 gives 2100, and 2100 / 0.254 = 8267.7 gives
    // 8268. The sign is kept, equal units pass the value through, and a unit outside the known
    // ones gives 0.
    const TCase cases[] = {
        {8268, suHiEnglish, suLoMetric, 2100},  {2100, suLoMetric, suHiEnglish, 8268},
        {394, suHiEnglish, suLoMetric, 100},    {100, suLoMetric, suHiEnglish, 394},
        {11693, suHiEnglish, suLoMetric, 2970}, {-394, suHiEnglish, suLoMetric, -100},
        {1234, suLoMetric, suLoMetric, 1234},   {1234, TScaleUnits(7), suLoMetric, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ConvertUnits(c.Value, c.From, c.To), c.Expected);
    }
}

TEST(pmrPrinters, ToUnitsConvertsLengthsAndKeepsTheRest) {
    TPrintInfo info;
    info.Units = suHiEnglish;
    info.PaperSize = 9;
    info.PaperWidth = 8268;
    info.PaperHeight = 11693;
    info.MarginLeft = info.MarginTop = info.MarginRight = info.MarginBottom = 394;
    info.SpaceColumns = 394;
    info.FromPage = 2;
    info.ToPage = 3;
    info.Copies = 4;

    const TPrintInfo same = ToUnits(info, suHiEnglish);
    EXPECT_EQ(same.PaperWidth, 8268);
    EXPECT_EQ(same.SpaceColumns, 394);

    const TPrintInfo metric = ToUnits(info, suLoMetric);
    EXPECT_EQ(metric.Units, suLoMetric);
    EXPECT_EQ(metric.PaperWidth, 2100);
    EXPECT_EQ(metric.PaperHeight, 2970);
    EXPECT_EQ(metric.MarginLeft, 100);
    EXPECT_EQ(metric.MarginBottom, 100);
    EXPECT_EQ(metric.SpaceColumns, 100);
    // The paper identifier, the page range and the copies are not lengths, so scaling them would
    // change their meaning.
    EXPECT_EQ(metric.PaperSize, 9);
    EXPECT_EQ(metric.FromPage, 2);
    EXPECT_EQ(metric.ToPage, 3);
    EXPECT_EQ(metric.Copies, 4);

    // The record form converts the paper and margins only.
    const TPrintInfo converted = ConvertUnits(info, suHiEnglish, suLoMetric);
    EXPECT_EQ(converted.PaperWidth, 2100);
    // The column space is still 394 and Units still says suHiEnglish although the width is now
    // metric, so a caller of this form has to keep track of the unit itself.
    EXPECT_EQ(converted.SpaceColumns, 394);
    EXPECT_EQ(converted.Units, suHiEnglish);
}

TEST(pmrPrinters, PageSizeOfTakesThePaperInItsUnits) {
    TPrintInfo info;
    info.Units = suHiEnglish;
    info.PaperWidth = 8268;
    info.PaperHeight = 11693;
    // The width and height decide the result; PaperSize is not set here. Sizes that match a
    // standard paper within rounding must give that paper's id.
    EXPECT_EQ(PageSizeOf(info).id(), QPageSize::A4);
    info.Units = suLoMetric;
    info.PaperWidth = 1050;
    info.PaperHeight = 1480;
    EXPECT_EQ(PageSizeOf(info).id(), QPageSize::A6);
    info.PaperWidth = 1234;
    info.PaperHeight = 2345;
    // 1234 by 2345 tenths of a millimetre fits no standard paper, so the size itself must survive.
    // The tolerance of 0.1 mm leaves room for rounding.
    const QSizeF custom = PageSizeOf(info).size(QPageSize::Millimeter);
    EXPECT_NEAR(custom.width(), 123.4, 0.1);
    EXPECT_NEAR(custom.height(), 234.5, 0.1);
}

class pmrPrintersCups : public ::testing::Test {
protected:
    void SetUp() override {
        PMR_REQUIRE_CUPS();
        tkForms::EnsureApplication();
        // The printer object outlives a single test, so it is refreshed before each one.
        pmrPrinter().Refresh();
    }
};

TEST_F(pmrPrintersCups, ListsTheQueuesAndChoosesTheDefaultForMinusOne) {
    TpmrPrinter& printer = pmrPrinter();
    TStrings& list = printer.Printers();
    ASSERT_EQ(list.Count(), 2);
    printer.SetPrinterIndex(-1);
    EXPECT_EQ(printer.PrinterName(), "pmrA");
    // After choosing with -1, PrinterIndex gives the default queue's real position in the list, so
    // it can be used as a list index.
    EXPECT_EQ(list.Strings(printer.PrinterIndex()), "pmrA");
    EXPECT_NE(printer.PrinterSetup(), nullptr);
    EXPECT_TRUE(printer.Capabilities().Contains(pcCopies));
}

TEST_F(pmrPrintersCups, AnIndexPastTheListRaisesTheIndexError) {
    TpmrPrinter& printer = pmrPrinter();
    printer.SetPrinterIndex(-1);
    try {
        // Valid indexes end at Count() - 1, so with two queues the value 2 is the first one that
        // must be refused.
        printer.SetPrinterIndex(printer.Printers().Count());
        FAIL() << "no error";
    } catch (const EpmrPrinter& e) {
        EXPECT_STREQ(e.what(), MsgPrinterIndexError);
    }
}

TEST_F(pmrPrintersCups, AQueueCupsDoesNotKnowIsChosenWithoutSettings) {
    TpmrPrinter& printer = pmrPrinter();
    // An unknown name is accepted here and reported back by PrinterName. The missing settings show
    // as a null setup, and the error comes when a setting is changed.
    printer.SetPrinter("NoSuchQueue", "", "");
    EXPECT_EQ(printer.PrinterName(), "NoSuchQueue");
    EXPECT_EQ(printer.PrinterSetup(), nullptr);
    try {
        printer.SetCopies(2);
        FAIL() << "no error";
    } catch (const EpmrPrinter& e) {
        EXPECT_STREQ(e.what(), MsgNotSupported);
    }
    printer.Refresh();
}

TEST_F(pmrPrintersCups, SettingsCannotChangeWhileAJobRuns) {
    TpmrPrinter& printer = pmrPrinter();
    printer.SetPrinterIndex(-1);
    // The test queues keep jobs from earlier tests, so the checks compare against this count and
    // not against zero.
    const size_t jobs = pmrtest::TTestCups::Instance().Jobs().size();
    printer.SetTitle("settings");
    printer.BeginDoc();
    EXPECT_EQ(printer.State(), psHandleDC);
    EXPECT_THROW(printer.SetOrientation(poLandscape), EpmrPrinter);
    EXPECT_THROW(printer.SetPrinterIndex(-1), EpmrPrinter);
    EXPECT_THROW(printer.BeginDoc(), EpmrPrinter);
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());
    EXPECT_FALSE(printer.Printing());
    // Abort ends the job, so there is no page to follow and no canvas to draw on; both calls must
    // raise an error, not act on the finished job.
    EXPECT_THROW(printer.NewPage(), EpmrPrinter);
    EXPECT_THROW(printer.Canvas(), EpmrPrinter);
    // An aborted job never reaches the queue.
    EXPECT_EQ(pmrtest::TTestCups::Instance().Jobs().size(), jobs);
}

TEST_F(pmrPrintersCups, AJobReachesTheChosenQueueWithItsPages) {
    TpmrPrinter& printer = pmrPrinter();
    // Index 1 is not the default queue, so a job that arrives at pmrB proves that the choice was
    // followed.
    printer.SetPrinterIndex(1);
    ASSERT_EQ(printer.PrinterName(), "pmrB");
    const size_t jobs = pmrtest::TTestCups::Instance().Jobs().size();
    printer.SetTitle("two pages");
    printer.BeginDoc();
    printer.Canvas().TextOut(100, 100, "first");
    printer.NewPage();
    // BeginDoc opens page 1, one NewPage makes it 2, and EndDoc sets the number back to 0.
    EXPECT_EQ(printer.PageNumber(), 2);
    printer.Canvas().TextOut(100, 100, "second");
    printer.EndDoc();
    EXPECT_EQ(printer.PageNumber(), 0);
    const auto after = pmrtest::TTestCups::Instance().Jobs();
    // Exactly one job must be added. This also guarantees that back() below has an element to
    // return.
    ASSERT_EQ(after.size(), jobs + 1);
    EXPECT_EQ(after.back().Queue, "pmrB");
    EXPECT_EQ(pmrtest::PdfInfo(after.back().Document, "Pages"), "2");
    EXPECT_EQ(pmrtest::PdfInfo(after.back().Document, "Title"), "two pages");
}

} // namespace
