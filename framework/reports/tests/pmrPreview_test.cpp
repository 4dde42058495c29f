#include "framework/reports/pmrPreview.h"

#include "framework/reports/tests/pmrTestCups.h"
#include "framework/reports/tests/pmrTestPager.h"
#include "framework/reports/tests/pmrTestReport.h"

#include "framework/objects/prmTextUtils.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkForms.h"
#include "testing/kvKeyboard.h"
#include "testing/kvRunTool.h"
#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iterator>

// fontconfig keeps its caches for the life of the process; one definition
// serves the whole test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using pmrPrinters::pmrPrinter;

// Texts drawn on page k (0-based) of the test documents.
std::string PageText(Integer Index) {
    return "Page " + std::to_string(Index + 1);
}
const std::string ArabicText = "\u062A\u0642\u0631\u064A\u0631 \u0627\u0644\u0645\u0628\u064A\u0639\u0627\u062A";

// A document of Pages pages made on demand; page k gets IDs[k] (0 when
// none) and a block of its own grey level in its top left corner.
struct TTestDocument {
    Integer Pages = 3;
    std::vector<Integer> IDs;
    Integer Made = 0;
    Integer BreakAt = -1;
    bool SawRightToLeft = false;

    void Attach(TpmrPager& Pager) {
        Pager.OnGetNewPage = [this](TpmrPager* Sender, TpmrMetaPage* /*Prior*/, Integer /*Index*/) {
            return Make(*Sender);
        };
    }
    TpmrMetaPage* Make(TpmrPager& Pager) {
        const Integer index = Pager.Count();
        if (index >= Pages) return nullptr;
        ++Made;
        SawRightToLeft = Pager.UseRightToLeft();
        TpmrMetaPage* page = Pager.NewPage();
        page->SetID(index < Integer(IDs.size()) ? IDs[size_t(index)] : 0);
        TCanvas& canvas = page->Canvas();
        canvas.Brush().SetColor(tkGraphics::RGB(Byte(40 * index), 0, 0));
        canvas.FillRect({0, 0, 360, 360});
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(clBlack);
        prmTextUtils::DrawString(canvas, PageText(index), {400, 400, 2000, 600}, {txtLeft, txtSingleLine});
        prmTextUtils::DrawString(canvas, ArabicText, {400, 700, 2000, 900}, {txtRight, txtRtlReading, txtSingleLine});
        page->EndPage();
        if (index == BreakAt) Pager.DoBreak();
        return page;
    }
};

QImage Render(const TpmrMetaPage& Page) {
    return Page.Render(Page.Width() / 10, Page.Height() / 10);
}

TEST(TpmrPager, LandscapeA4HasTheVirtualAndPageSizes) {
    TpmrPager pager;
    EXPECT_EQ(pager.VirtualWidth(), 4961);
    EXPECT_EQ(pager.VirtualHeight(), 7016);
    pager.PrintInfo.Orientation = poLandscape;
    EXPECT_EQ(pager.VirtualWidth(), 7016);
    EXPECT_EQ(pager.VirtualHeight(), 4961);
    EXPECT_EQ(pager.PageWidth(), 4209);
    EXPECT_EQ(pager.PageHeight(), 2976);
    EXPECT_EQ(pager.PreviewWidth(), 4210);
    EXPECT_EQ(pager.MarginLeft(), 142);
    pager.PrintInfo.Orientation = TpmrPrintOrientation(5);
    EXPECT_EQ(pager.VirtualWidth(), 0);
}

TEST(TpmrPager, TitleTakesTheDefaultAndTheExtent) {
    struct TCase {
        const char* Title;
        const char* Extent;
        const char* Expected;
    };
    const TCase cases[] = {{"", "", "pmr Document"},
                           {"Sales", "", "Sales"},
                           {"", "2026", "pmr Document : 2026"},
                           {"Sales", "Q1", "Sales : Q1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Expected);
        TpmrPager pager;
        pager.PagerParams()->AddValue("Title", TValue::From<std::string>(c.Title));
        pager.PagerParams()->AddValue("Extent", TValue::From<std::string>(c.Extent));
        EXPECT_EQ(pager.Title(), c.Expected);
    }
}

TEST(TpmrPager, NavigationGeneratesPagesOnlyWhenAskedFor) {
    tkForms::EnsureApplication();
    TpmrPager pager;
    TTestDocument document;
    document.Attach(pager);
    TpmrMetaPage* first = pager.ForcePage(-5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pager.Current(), first);
    EXPECT_EQ(first->PageIndex(), 0);
    EXPECT_EQ(document.Made, 1);

    EXPECT_EQ(pager.NextPage()->PageIndex(), 1);
    EXPECT_EQ(pager.PriorPage(), first);
    EXPECT_EQ(document.Made, 2);
    TpmrMetaPage* last = pager.LastPage();
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(pager.Count(), 3);
    EXPECT_EQ(pager.Current()->PageIndex(), 2);
    EXPECT_FALSE(pager.Busy());

    // Past the end: nothing, the end is noted and the page stays.
    EXPECT_EQ(pager.NextPage(), nullptr);
    EXPECT_TRUE(pager.Eof());
    EXPECT_EQ(pager.Current()->PageIndex(), 2);
    EXPECT_EQ(document.Made, 3);
    EXPECT_EQ(pager.FirstPage(), first);
    EXPECT_FALSE(pager.Eof());
}

TEST(TpmrPager, BreakDuringLastPageStopsAfterThePageBeingMade) {
    tkForms::EnsureApplication();
    TpmrPager pager;
    TTestDocument document;
    document.Pages = 6;
    document.BreakAt = 2;
    document.Attach(pager);
    pager.LastPage();
    EXPECT_EQ(pager.Count(), 3);
    EXPECT_EQ(pager.Current()->PageIndex(), 2);
    // The stop request ends with that run.
    pager.LastPage();
    EXPECT_EQ(pager.Count(), 6);
    EXPECT_TRUE(pager.Eof());
}

TEST(TpmrPager, SetBiDiModeMakesTheFirstPageAgain) {
    tkForms::EnsureApplication();
    TpmrPager pager;
    TTestDocument document;
    document.Attach(pager);
    pager.LastPage();
    ASSERT_EQ(pager.Count(), 3);
    pager.SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(pager.Count(), 1);
    EXPECT_EQ(pager.Current()->PageIndex(), 0);
    EXPECT_TRUE(document.SawRightToLeft);
}

TEST(TPages, APageFileKeepsOrderIdentifiersAndDrawings) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    TpmrPager pager;
    TTestDocument document;
    document.IDs = {5, 7, -40000};
    document.Attach(pager);
    pager.SavePages(dir.File("pages.pmr"));

    TPages loaded;
    loaded.LoadFromFile(dir.File("pages.pmr"));
    ASSERT_EQ(loaded.Count(), 3);
    for (Integer i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        TpmrMetaPage* page = loaded.GetItem(i);
        EXPECT_EQ(page->ClassName(), "TpmrMetaPage");
        EXPECT_EQ(page->PageIndex(), i);
        EXPECT_EQ(page->ID(), document.IDs[size_t(i)]);
        EXPECT_EQ(page->Width(), pager.VirtualWidth());
        const QImage original = Render(*pager.Pages().GetItem(i));
        const QImage read = Render(*page);
        EXPECT_EQ(original, read);
        EXPECT_EQ(read.pixelColor(5, 5), QColor(40 * i, 0, 0));
    }
}

// An ended page is kept packed: it plays, saves and records again as the
// picture it recorded.
TEST(TpmrMetaPage, AnEndedPagePlaysSavesAndRecordsAgainAsItsPicture) {
    tkForms::EnsureApplication();
    TpmrPager pager;
    TpmrMetaPage* page = pager.NewPage();
    const auto paint = [&](TColor Color, const TRect& R) {
        TCanvas& canvas = page->Canvas();
        canvas.Brush().SetColor(Color);
        canvas.FillRect(R);
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(clBlack);
        prmTextUtils::DrawString(canvas, ArabicText, {400, 700, 2000, 900}, {txtRight, txtRtlReading, txtSingleLine});
        page->EndPage();
    };
    paint(tkGraphics::RGB(200, 0, 0), {0, 0, 360, 360});
    const QImage first = Render(*page);
    EXPECT_EQ(first.pixelColor(5, 5), QColor(200, 0, 0));
    EXPECT_EQ(Render(*page), first) << "playing twice shows the same page";

    const QPicture picture = page->Picture();
    const TBytes saved = page->SaveData();
    ASSERT_GT(picture.size(), 0U);
    EXPECT_EQ(saved, TBytes(picture.data(), picture.data() + picture.size()));
    TpmrMetaPage loaded;
    loaded.LoadData(saved);
    EXPECT_EQ(loaded.Width(), page->Width());
    EXPECT_EQ(Render(loaded), first);
    EXPECT_EQ(loaded.SaveData(), saved);

    // A new recording replaces the page: the red block is gone. (A drawing
    // unit is 600 / 360 virtual pixels, a tenth of which Render shows.)
    paint(tkGraphics::RGB(0, 0, 200), {400, 0, 760, 360});
    const QImage second = Render(*page);
    EXPECT_EQ(second.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_EQ(second.pixelColor(90, 5), QColor(0, 0, 200));
}

// The process's page spill file: its size, or -1 while there is none.
Int64 SpillFileSize() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (target.find("/kv-pages-") == std::string::npos) continue;
        const auto size = std::filesystem::file_size(entry.path(), error);
        return error ? -1 : static_cast<Int64>(size);
    }
    return -1;
}

// Pixels that do not pack: a page drawn with them keeps some 100 KB.
QImage NoiseImage(uint32_t Seed) {
    QImage image(160, 160, QImage::Format_RGB32);
    uint32_t state = Seed | 1U;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            line[x] = 0xFF000000U | (state & 0xFFFFFFU);
        }
    }
    return image;
}

TEST(TpmrMetaPage, PagesPastTheMemoryBudgetLieInATemporaryFileAndPlayBackAsDrawn) {
    tkForms::EnsureApplication();
    // 30 pages of some 100 KB packed run past 1 MiB kept in memory.
    const Int64 budget = pmrPreview::SetPackedPagesInMemory(Int64(1) << 20);
    constexpr Integer Count = 30;
    std::vector<TBytes> saved;
    std::vector<QImage> shown;
    {
        TpmrPager pager;
        for (Integer i = 0; i < Count; ++i) {
            TpmrMetaPage* page = pager.NewPage();
            TCanvas& canvas = page->Canvas();
            canvas.Brush().SetColor(tkGraphics::RGB(Byte(8 * i), 0, Byte(255 - 8 * i)));
            canvas.FillRect({0, 0, 360, 360});
            canvas.Draw(0, 400, NoiseImage(uint32_t(i) + 1));
            page->EndPage();
            saved.push_back(page->SaveData());
            shown.push_back(Render(*page));
        }
        EXPECT_GT(SpillFileSize(), Int64(512) << 10) << "the last pages lie in the file";
        for (Integer i = 0; i < Count; ++i) {
            SCOPED_TRACE(i);
            const TpmrMetaPage& page = *pager.Pages().GetItem(i);
            EXPECT_EQ(page.SaveData(), saved[size_t(i)]) << "the picture comes back byte for byte";
            const QImage again = Render(page);
            EXPECT_EQ(again, shown[size_t(i)]);
            EXPECT_EQ(again.pixelColor(5, 5), QColor(8 * i, 0, 255 - 8 * i));
        }
        // A page recorded again leaves its place in the file and plays its new drawing.
        TpmrMetaPage* last = pager.Pages().GetItem(Count - 1);
        last->Canvas().Brush().SetColor(clGreen);
        last->Canvas().FillRect({0, 0, 360, 360});
        last->EndPage();
        EXPECT_EQ(Render(*last).pixelColor(5, 5), QColor(0, 128, 0));
    }
    EXPECT_EQ(SpillFileSize(), 0) << "the file is emptied with its last page";
    pmrPreview::SetPackedPagesInMemory(budget);
}

TEST(TPages, APageFileIsCheckedBeforeAnythingIsAllocated) {
    tkForms::EnsureApplication();
    // A string value (UTF-8 tag 20, length, bytes), then integers (tag 4, 32 bits).
    const auto record = [](const std::string& ClassName, int32_t Length, const std::string& Data) {
        std::string bytes;
        bytes += char(20);
        const int32_t size = int32_t(ClassName.size());
        bytes.append(reinterpret_cast<const char*>(&size), 4);
        bytes += ClassName;
        bytes += char(2);
        bytes += char(7);
        bytes += char(4);
        bytes.append(reinterpret_cast<const char*>(&Length), 4);
        return bytes + Data;
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Error;
    };
    std::string hugeName;
    hugeName += char(20);
    const int32_t huge = 0x7FFFFFF0;
    hugeName.append(reinterpret_cast<const char*>(&huge), 4);
    const TCase cases[] = {
        {"unregistered class", record("TEvilPage", 0, ""), "Class TEvilPage not found"},
        {"length past the end", record("TpmrMetaPage", 0x7FFFFFFF, "abc"), "runs past the end"},
        {"negative length", record("TpmrMetaPage", -5, ""), "runs past the end"},
        {"class name past the end", hugeName, "runs past the end"},
        {"no picture", record("TpmrMetaPage", 4, "abcd"), "no valid picture"},
        {"integer expected", record("TpmrMetaPage", 0, "").substr(0, 17) + char(6), "integer value was expected"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TStringStream stream(c.Bytes);
        TPages pages;
        try {
            pages.LoadFromStream(stream);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.Error), std::string::npos) << e.what();
        }
    }
}

TEST(TpmrPager, MergedPagesFollowTheirRunAndNothingMoreIsMade) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    {
        TpmrPager other;
        TTestDocument file;
        file.IDs = {7, 9, 7};
        file.Attach(other);
        other.SavePages(dir.File("merge.pmr"));
    }
    TpmrPager pager;
    TTestDocument document;
    document.Pages = 4;
    document.IDs = {1, 7, 7, 3};
    document.Attach(pager);
    pager.FirstPage();
    pager.MergePages(dir.File("merge.pmr"));
    EXPECT_TRUE(pager.Merged());
    ASSERT_EQ(pager.Count(), 7);
    const Integer expected[] = {1, 7, 7, 7, 7, 3, 9};
    for (Integer i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pager.Pages().GetItem(i)->ID(), expected[i]);
        EXPECT_EQ(pager.Pages().GetItem(i)->PageIndex(), i);
    }
    // The file's first 7 (its page 1, dark) comes before its second (page 3).
    EXPECT_EQ(Render(*pager.Pages().GetItem(3)).pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(Render(*pager.Pages().GetItem(4)).pixelColor(5, 5), QColor(80, 0, 0));
    const Integer made = document.Made;
    pager.LastPage();
    EXPECT_EQ(pager.NextPage(), nullptr);
    EXPECT_EQ(document.Made, made);
    EXPECT_EQ(pager.Count(), 7);
}

TEST(TpmrPager, BuildPagesSelectsByTheSettings) {
    tkForms::EnsureApplication();
    struct TCase {
        const char* Name;
        TPrintPages Pages;
        Integer From;
        Integer To;
        Integer Current;
        std::vector<Integer> Expected;
        Integer Made;
    };
    const TCase cases[] = {
        {"all", ppAll, 1, 1, 0, {0, 1, 2, 3, 4}, 5}, {"range 2-3", ppRange, 2, 3, 0, {1, 2}, 3},
        {"to below from", ppRange, 4, 2, 0, {3}, 4}, {"from past the end", ppRange, 7, 9, 0, {}, 5},
        {"current", ppCurrent, 1, 1, 3, {3}, 4},     {"odd and even", ppOddEven, 1, 1, 0, {}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TpmrPager pager;
        TTestDocument document;
        document.Pages = 5;
        document.Attach(pager);
        pager.PrintInfo.PrintPages = c.Pages;
        pager.PrintInfo.FromPage = c.From;
        pager.PrintInfo.ToPage = c.To;
        pager.PagerParams()->AddValue("CurrentPage", TValue::From<Integer>(c.Current));
        std::unique_ptr<TPages> selection = pager.BuildPages();
        std::vector<Integer> indexes;
        for (Integer i = 0; selection && i < selection->Count(); ++i)
            indexes.push_back(selection->GetItem(i)->PageIndex());
        EXPECT_EQ(indexes, c.Expected);
        EXPECT_EQ(selection == nullptr, c.Expected.empty());
        EXPECT_EQ(document.Made, c.Made);
        if (selection) {
            EXPECT_FALSE(selection->OwnsPages());
        }
    }
}

TEST(TpmrPager, PrintPDFWritesPagesOfThePaperSizeWithTheirTexts) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    TpmrPager pager;
    pager.PrintInfo.Orientation = poLandscape;
    TTestDocument document;
    document.Attach(pager);
    pager.PagerParams()->AddValue("Title", TValue::From<std::string>("Sales"));
    const std::string file = dir.File("report.pdf");
    pager.PrintPDF(file);
    EXPECT_EQ(pmrtest::PdfInfo(file, "Pages"), "3");
    EXPECT_EQ(pmrtest::PdfInfo(file, "Page size"), "842 x 595 pts (A4)");
    EXPECT_EQ(pmrtest::PdfInfo(file, "Title"), "Sales");
    const std::string text = pmrtest::PdfText(file);
    for (Integer i = 0; i < 3; ++i)
        EXPECT_NE(text.find(PageText(i)), std::string::npos) << text;
    EXPECT_NE(text.find(ArabicText), std::string::npos) << text;
}

TEST(TpmrPager, PrintPDFOfAReportKeepsItsArabicAndLatinTexts) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    std::vector<TTestLine> lines;
    for (Integer n = 1; n <= 45; ++n)
        lines.push_back(
            {n, n % 2 ? "Invoice " + std::to_string(2026000 + n) : ArabicText, Currency(n) * Currency(100)});
    auto report = MakeReport(lines);
    report->AddCell(report->Detail, 0, "Name")->SetWidth(2000);
    report->AddCell(report->Detail, 0, "Amount")->SetWidth(1000);
    report->Generate();
    TReportPager pager(*report);
    pager.PrintPDF(dir.File("sales.pdf"));
    if (const char* folder = std::getenv("PMR_PAINT_PNG_DIR"))
        std::filesystem::copy_file(dir.File("sales.pdf"), std::string(folder) + "/sales.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(pmrtest::PdfInfo(dir.File("sales.pdf"), "Pages"), "2");
    const std::string text = pmrtest::PdfText(dir.File("sales.pdf"));
    EXPECT_NE(text.find("Invoice 2026001"), std::string::npos) << text;
    EXPECT_NE(text.find("Invoice 2026045"), std::string::npos) << text;
    EXPECT_NE(text.find(ArabicText), std::string::npos) << text;
    EXPECT_NE(text.find("4500"), std::string::npos) << text;
}

TEST(TpmrPager, PrintImageWritesOneJpegPerPage) {
    tkForms::EnsureApplication();
    kvtest::TempDir dir;
    TpmrPager pager;
    TTestDocument document;
    document.Attach(pager);
    pager.PrintImage(dir.File("report.png"));
    for (Integer i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const std::string name = pmrPreview::ImageFileName(dir.File("report.png"), i);
        std::ifstream in(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        ASSERT_GT(bytes.size(), 3u);
        EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()), "JPEG"));
        EXPECT_EQ(image.size(), QSize(2334, 3302));
        EXPECT_EQ(image.pixelColor(2000, 3000), QColor(Qt::white));
    }
    EXPECT_EQ(pmrPreview::ImageFileName(dir.File("report.png"), 2), dir.File("report-002.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("report-004.png")));
}

// ---------------------------------------------------------------- printing on the test's CUPS

// A progress window that asks to cancel when told that a page number is printing.
class TCancellingProgress : public IPrintProgress {
public:
    std::string CancelAtPage;
    std::vector<std::string> Log;
    std::function<void(TObject*)> Cancel;
    std::string GetReportName() override { return {}; }
    std::string GetPrintStatus() override { return {}; }
    std::string GetPrinterName() override { return {}; }
    std::string GetPageNumber() override { return {}; }
    std::string GetCopyNumber() override { return {}; }
    std::function<void(TObject*)> GetOnCancel() override { return Cancel; }
    void SetReportName(const std::string& Value) override { Log.push_back("report " + Value); }
    void SetPrintStatus(const std::string&) override {}
    void SetPrinterName(const std::string& Value) override { Log.push_back("printer " + Value); }
    void SetPageNumber(const std::string& Value) override {
        Log.push_back("page " + Value);
        if (Value == CancelAtPage && Cancel) Cancel(nullptr);
    }
    void SetCopyNumber(const std::string& Value) override { Log.push_back("copy " + Value); }
    void SetOnCancel(std::function<void(TObject*)> Value) override { Cancel = std::move(Value); }
    void DoCancel() override {}
    void Hide() override { Log.push_back("hide"); }
    void Show() override { Log.push_back("show"); }
};

class TpmrPagerCups : public ::testing::Test {
protected:
    void SetUp() override {
        PMR_REQUIRE_CUPS();
        tkForms::EnsureApplication();
        pmrPrinter().Refresh();
        document.Pages = 5;
        document.Attach(pager);
        pager.PrintInfo.PrintPages = ppRange;
        pager.PrintInfo.FromPage = 2;
        pager.PrintInfo.ToPage = 3;
        pager.PrintInfo.PageNumberingPos = pnpBottomCenter;
        before = Jobs().size();
    }
    void TearDown() override { pmrPrinters::PrintProgress().reset(); }
    static std::vector<pmrtest::TCupsJob> Jobs() { return pmrtest::TTestCups::Instance().Jobs(); }
    std::vector<pmrtest::TCupsJob> NewJobs() const {
        auto jobs = Jobs();
        return {jobs.begin() + Integer(before), jobs.end()};
    }
    static std::string Text(const pmrtest::TCupsJob& Job) { return pmrtest::PdfText(Job.Document); }

    TpmrPager pager;
    TTestDocument document;
    size_t before = 0;
};

TEST_F(TpmrPagerCups, ARangePrintsItsPagesWithTheirNumbers) {
    pager.PrintInfo.PageNumberingFormat = "P#02#a#01#b#04#c#03#";
    pager.Print();
    const auto jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Queue, "pmrA");
    const std::string text = Text(jobs[0]);
    EXPECT_NE(text.find("Page 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("Page 4"), std::string::npos) << text;
    EXPECT_NE(text.find("P2a1b2c1"), std::string::npos) << text;
    EXPECT_NE(text.find("P3a2b2c1"), std::string::npos) << text;
    EXPECT_LT(text.find("P2a1b2c1"), text.find("P3a2b2c1"));
    EXPECT_EQ(pmrtest::PdfInfo(jobs[0].Document, "Pages"), "2");
    EXPECT_EQ(pmrtest::PdfInfo(jobs[0].Document, "Title"), "pmr Document");
    EXPECT_EQ(document.Made, 3);
}

TEST_F(TpmrPagerCups, Print1UsesItsOwnPlaceholdersAndLooksOnePageAhead) {
    pager.PrintInfo.PageNumberingFormat = "P%2a%1b%4c%3 #02#";
    pager.Print1();
    const auto jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const std::string text = Text(jobs[0]);
    EXPECT_NE(text.find("P2a1b2c1 #02#"), std::string::npos) << text;
    EXPECT_NE(text.find("P3a2b2c1 #02#"), std::string::npos) << text;
    EXPECT_EQ(text.find("Page 4"), std::string::npos) << text;
    EXPECT_EQ(document.Made, 4);
}

TEST_F(TpmrPagerCups, TwoPrintersTimesTwoCopiesMakeFourJobs) {
    pager.PagerParams()->AddValue("Title", TValue::From<std::string>("Sales"));
    pager.PagerParams()->AddValue("Extent", TValue::From<std::string>("Q1"));
    pager.PrintInfo.PrinterNames = "pmrA;PMRB";
    pager.PrintInfo.Copies = 2;
    pager.PrintInfo.PageNumberingFormat = "copy #03#";
    pager.Print();
    const auto jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 4u);
    const char* queues[] = {"pmrA", "pmrA", "pmrB", "pmrB"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(jobs[i].Queue, queues[i]);
        EXPECT_EQ(pmrtest::PdfInfo(jobs[i].Document, "Pages"), "2");
        EXPECT_EQ(pmrtest::PdfInfo(jobs[i].Document, "Title"), "Sales : Q1");
        EXPECT_NE(Text(jobs[i]).find("copy " + std::to_string(i % 2 + 1)), std::string::npos);
    }
    EXPECT_TRUE(pmrPrinter().Title().empty());
}

// A count beyond what a design may store prints the most copies a design may
// hold, not two thousand million.
TEST_F(TpmrPagerCups, CopiesBeyondTheBoundPrintTheBound) {
    auto progress = std::make_shared<TCancellingProgress>();
    pmrPrinters::PrintProgress() = progress;
    pager.PrintInfo.ToPage = 2;
    pager.PrintInfo.Copies = std::numeric_limits<Integer>::max();
    pager.Print();
    EXPECT_EQ(NewJobs().size(), size_t(pmrClasses::MaxCopies));
    const auto last = std::find_if(progress->Log.rbegin(), progress->Log.rend(),
                                   [](const std::string& Line) { return Line.rfind("copy ", 0) == 0; });
    ASSERT_NE(last, progress->Log.rend());
    EXPECT_EQ(*last, "copy " + std::to_string(pmrClasses::MaxCopies));
}

TEST_F(TpmrPagerCups, AnUnknownNamePrintsOnTheDefaultPrinter) {
    pager.PagerParams()->AddValue("PrinterNames", TValue::From<std::string>("NoSuchQueue"));
    pager.PrintInfo.PrinterNames = "pmrB";
    pager.Print();
    const auto jobs = NewJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].Queue, "pmrA");
}

TEST_F(TpmrPagerCups, AFromPagePastTheEndStartsNoJob) {
    pager.PrintInfo.FromPage = 7;
    pager.PrintInfo.ToPage = 9;
    pager.Print();
    pager.Print1();
    EXPECT_TRUE(NewJobs().empty());
}

TEST_F(TpmrPagerCups, ACancelAfterTheFirstPageAbortsEverything) {
    auto progress = std::make_shared<TCancellingProgress>();
    progress->CancelAtPage = "1";
    pmrPrinters::PrintProgress() = progress;
    pager.PrintInfo.PrinterNames = "pmrA;pmrB";
    pager.PrintInfo.Copies = 2;
    EXPECT_THROW(pager.Print(), EAbort);
    EXPECT_TRUE(NewJobs().empty());
    EXPECT_TRUE(pager.Cancelled());
    EXPECT_FALSE(pmrPrinter().Printing());
    const std::vector<std::string> log{"show", "report pmr Document", "printer pmrA", "page 1", "hide"};
    EXPECT_EQ(progress->Log, log);
}

TEST_F(TpmrPagerCups, NoProgressWhenTheParameterSaysSo) {
    auto progress = std::make_shared<TCancellingProgress>();
    pmrPrinters::PrintProgress() = progress;
    pager.PagerParams()->AddValue("ShowProgress", TValue::From<bool>(false));
    pager.Print();
    EXPECT_TRUE(progress->Log.empty());
    EXPECT_EQ(NewJobs().size(), 1u);
}

} // namespace

// --- the preview control ---------------------------------------------------------------------------

namespace {

// A preview of 420 by 320 pixels, shown, over a pager of the test document.
class TpmrPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        tkForms::EnsureApplication();
        FDocument.Attach(FPager);
        FPreview = rtl::New<TpmrPreview>();
        FPreview->SetSkinStyle(sknNone);
        FPreview->SetBounds(0, 0, 420, 320);
        FPreview->Widget()->show();
        Application()->ProcessMessages();
    }
    void TearDown() override {
        FPreview.reset();
        Application()->ProcessMessages();
    }
    void Attach() {
        FPager.FirstPage();
        FPreview->SetPager(&FPager);
    }
    bool Focus() {
        FPreview->SetFocus();
        for (int i = 0; i < 50 && !FPreview->Focused(); ++i)
            Application()->ProcessMessages();
        return FPreview->Focused();
    }
    void Click(TMouseButton Button, Integer X, Integer Y) {
        FPreview->MouseDown(Button, {}, X, Y);
        FPreview->MouseUp(Button, {}, X, Y);
    }
    void SendKey(int Key, Qt::KeyboardModifiers Modifiers) {
        QKeyEvent press(QEvent::KeyPress, Key, Modifiers, "+");
        QCoreApplication::sendEvent(FPreview->Widget(), &press);
        QKeyEvent release(QEvent::KeyRelease, Key, Modifiers, "+");
        QCoreApplication::sendEvent(FPreview->Widget(), &release);
        kvtest::LetGoOfModifiers(Modifiers);
    }
    TTestDocument FDocument;
    TpmrPager FPager;
    std::unique_ptr<TpmrPreview> FPreview;
};

QRgb Rgb(TColor Colour) {
    return qRgb(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
}

} // namespace

TEST_F(TpmrPreviewTest, ANewPreviewShows25AndAPagerFitsItsPage) {
    EXPECT_EQ(FPreview->Zoom(), 25);
    Integer zoomed = -1;
    FPreview->OnZoom = [&zoomed](TObject*, Integer Zoom) { zoomed = Zoom; };
    Attach();
    const TRect work = FPreview->WorkRect();
    EXPECT_EQ(work.Left, 20);
    EXPECT_EQ(work.Top, 20);
    const Integer across = work.Width() * 600 * 100 / (4961 * 360);
    const Integer down = work.Height() * 600 * 100 / (7016 * 360);
    EXPECT_EQ(FPreview->Zoom(), std::min(across, down));
    EXPECT_EQ(zoomed, FPreview->Zoom());
    EXPECT_LE(FPreview->ZoomedWidth(), work.Width());
    EXPECT_LE(FPreview->ZoomedHeight(), work.Height());
    EXPECT_EQ(FPreview->SafeMargin(), 0);
}

TEST_F(TpmrPreviewTest, ZoomStaysWithinItsBounds) {
    Attach();
    const std::pair<Integer, Integer> cases[] = {{0, 1},           {-40, 1},         {1, 1},
                                                 {200000, 100000}, {100000, 100000}, {75, 75}};
    for (const auto& [asked, shown] : cases) {
        SCOPED_TRACE(asked);
        FPreview->SetZoom(asked);
        EXPECT_EQ(FPreview->Zoom(), shown);
    }
}

TEST_F(TpmrPreviewTest, ClicksDoubleAndHalveAboutTheClickedPoint) {
    Attach();
    ASSERT_TRUE(Focus());
    FPreview->SetZoom(40);
    ASSERT_EQ(FPreview->SafeMargin(), 20);
    static_cast<void>(FPreview->SetOrigin(300, 500));
    const TRect work = FPreview->WorkRect();
    const Integer x = 200, y = 150;
    const Integer ox = FPreview->OriginX(), oy = FPreview->OriginY();
    Click(mbLeft, x, y);
    EXPECT_EQ(FPreview->Zoom(), 80);
    // The clicked point, at the new zoom and less the safe margin, comes to the middle of the work area.
    EXPECT_EQ(FPreview->OriginX(), tkGraphics::MulDiv(x + ox, 80, 40) - 20 - work.Width() / 2);
    EXPECT_EQ(FPreview->OriginY(), tkGraphics::MulDiv(y + oy, 80, 40) - 20 - work.Height() / 2);

    Click(mbRight, x, y);
    EXPECT_EQ(FPreview->Zoom(), 40);
    // A click on a ruler or with Ctrl held zooms nothing.
    Click(mbLeft, 10, 150);
    FPreview->MouseDown(mbLeft, {ssCtrl}, x, y);
    FPreview->MouseUp(mbLeft, {ssCtrl}, x, y);
    EXPECT_EQ(FPreview->Zoom(), 40);
}

TEST_F(TpmrPreviewTest, ASmallPageIsCentredAndCannotBeDragged) {
    Attach();
    ASSERT_TRUE(Focus());
    FPreview->SetZoom(5);
    const TRect work = FPreview->WorkRect();
    const TRect page = FPreview->PreviewRect();
    EXPECT_EQ(page.Left, (work.Width() - page.Width()) / 2 + 20);
    EXPECT_EQ(page.Top, (work.Height() - page.Height()) / 2 + 20);
    FPreview->MouseDown(mbLeft, {}, 200, 150);
    FPreview->MouseMove({ssLeft}, 260, 190);
    EXPECT_TRUE(FPreview->Moving());
    FPreview->MouseUp(mbLeft, {}, 260, 190);
    EXPECT_EQ(FPreview->OriginX(), 0);
    EXPECT_EQ(FPreview->OriginY(), 0);
    EXPECT_EQ(FPreview->Zoom(), 5) << "a drag is no click";

    // A page larger than the work area follows the mouse.
    FPreview->SetZoom(60);
    static_cast<void>(FPreview->SetOrigin(400, 400));
    FPreview->MouseDown(mbLeft, {}, 200, 150);
    FPreview->MouseMove({ssLeft}, 202, 151);
    EXPECT_FALSE(FPreview->Moving()) << "3 pixels or less start no drag";
    FPreview->MouseMove({ssLeft}, 150, 130);
    FPreview->MouseUp(mbLeft, {}, 150, 130);
    EXPECT_EQ(FPreview->OriginX(), 450);
    EXPECT_EQ(FPreview->OriginY(), 420);
}

TEST_F(TpmrPreviewTest, ATallAreaScalesTheVerticalBarTo16Bits) {
    Attach();
    // 4210 page pixels at 950 percent.
    FPreview->SetZoom(950);
    const Integer height = FPreview->VirtualHeight();
    const Integer work = FPreview->WorkRect().Height();
    ASSERT_GT(height, 32766);
    const TScrollInfo bar = FPreview->GetScrollInfo(sbVertical);
    EXPECT_EQ(bar.Min, 0);
    EXPECT_EQ(bar.Max, 32767);
    EXPECT_EQ(bar.Page, Integer(Int64(32767) * work / height));
    EXPECT_EQ(FPreview->BarInfo(sbVertical).Pos, Integer(Int64(FPreview->OriginY()) * 32767 / height));
    // A thumb position turns back into an origin at the same scale.
    FPreview->Scroll(sbVertical, scPosition, 10000);
    EXPECT_EQ(FPreview->OriginY(), Integer(Int64(10000) * height / (32767 - bar.Page)));

    // A short area keeps pixels as bar positions.
    FPreview->SetZoom(60);
    const TScrollInfo small = FPreview->BarInfo(sbVertical);
    EXPECT_EQ(small.Max, FPreview->VirtualHeight() - 1);
    EXPECT_EQ(small.Page, work);
    FPreview->Scroll(sbVertical, scPosition, 300);
    EXPECT_EQ(FPreview->OriginY(), 300);
    EXPECT_TRUE(FPreview->DoMouseWheel({}, -120, 0, 0));
    EXPECT_EQ(FPreview->OriginY(), 330) << "30 pixels a notch";
}

TEST_F(TpmrPreviewTest, WithoutPagesThePreviewIsAPlainFill) {
    FDocument.Pages = 0;
    Attach();
    const QImage shot = FPreview->ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb fill = Rgb(tkGraphics::ColorToRGB(FPreview->Color()));
    for (const auto& [x, y] : {std::pair{100, 10}, {10, 100}, {5, 5}, {200, 160}, {400, 300}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(shot.pixel(x, y), fill);
    }
}

TEST_F(TpmrPreviewTest, OnlyTheKeypadPlusAndMinusZoom) {
    Attach();
    FPreview->SetZoom(50);
    SendKey(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(FPreview->Zoom(), 60);
    SendKey(Qt::Key_Plus, Qt::NoModifier);
    EXPECT_EQ(FPreview->Zoom(), 60) << "the main plus key";
    SendKey(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(FPreview->Zoom(), 50);
}

TEST_F(TpmrPreviewTest, PaintsRulersPageAndWorkArea) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "pmrPreview";
    std::filesystem::create_directories(folder);
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        FPreview->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        Attach();
        EXPECT_EQ(FPager.UseRightToLeft(), rtl);
        const QImage shot = FPreview->ClientWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const TRect page = FPreview->PreviewRect();
        EXPECT_EQ(shot.pixel(5, 5), Rgb(tkGraphics::ColorToRGB(clBtnFace))) << "the corner";
        EXPECT_EQ(shot.pixel(page.Left + page.Width() / 2, 18), qRgb(0, 0, 0)) << "the upper ruler's baseline";
        EXPECT_EQ(shot.pixel(19, page.Top + page.Height() / 2), qRgb(0, 0, 0)) << "the side ruler's line";
        EXPECT_EQ(shot.pixel(page.Left, page.Top + page.Height() / 2), Rgb(0x808080)) << "the page's frame";
        EXPECT_EQ(shot.pixel(page.Left + 2, page.Top + 2), qRgb(0, 0, 0)) << "the page's own black block";
        EXPECT_EQ(shot.pixel(page.Left + page.Width() / 2, page.Bottom - 3), qRgb(255, 255, 255));
        EXPECT_EQ(shot.pixel(page.Left - 4, page.Top + 10), qRgb(255, 255, 255)) << "the work area";
        EXPECT_TRUE(
            shot.save(QString::fromStdString((folder / (rtl ? "preview-rtl.png" : "preview-ltr.png")).string())));
        FPreview->SetZoom(100);
        EXPECT_TRUE(FPreview->Grab().save(
            QString::fromStdString((folder / (rtl ? "preview-100-rtl.png" : "preview-100-ltr.png")).string())));
    }
}

TEST_F(TpmrPreviewTest, APagerTakesTheDirectionWithoutRemakingItsPages) {
    FPreview->SetBiDiMode(bdRightToLeft);
    FPager.FirstPage();
    TpmrMetaPage* first = FPager.Current();
    FPreview->SetPager(&FPager);
    EXPECT_TRUE(FPager.UseRightToLeft());
    EXPECT_EQ(FPager.Current(), first);
    EXPECT_EQ(FDocument.Made, 1);
    // Turning the preview turns the pager, which makes its pages again.
    FPreview->SetBiDiMode(bdLeftToRight);
    EXPECT_FALSE(FPager.UseRightToLeft());
    EXPECT_EQ(FDocument.Made, 2);
    EXPECT_FALSE(FDocument.SawRightToLeft);
    EXPECT_EQ(FPreview->CurrentPage(), FPager.Current());
}

TEST_F(TpmrPreviewTest, PagesAreFollowedAndNumberedFromOne) {
    auto preview = rtl::New<TpmrPagerPreview>();
    TpmrPager& pager = preview->PreviewPager();
    EXPECT_EQ(preview->Pager(), &pager);
    FDocument.Attach(pager);
    std::vector<Integer> numbers;
    preview->OnPageChange = [&numbers](Integer Number) { numbers.push_back(Number); };
    // Making a page tells its number too, so the last number told is the page shown.
    const std::pair<void (TpmrPreview::*)(), Integer> steps[] = {{&TpmrPreview::FirstPage, 1},
                                                                 {&TpmrPreview::NextPage, 2},
                                                                 {&TpmrPreview::NextPage, 3},
                                                                 {&TpmrPreview::PriorPage, 2}};
    for (const auto& [step, number] : steps) {
        SCOPED_TRACE(number);
        (preview.get()->*step)();
        ASSERT_FALSE(numbers.empty());
        EXPECT_EQ(numbers.back(), number);
        EXPECT_EQ(preview->CurrentPage(), pager.Current());
    }
    // The pager's current page shows when the pager moves by itself.
    pager.LastPage();
    EXPECT_EQ(preview->CurrentPage(), pager.Current());
}
