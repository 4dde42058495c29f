/*
 * Prints sticker sheets and checks where, how often and in what order items are painted, then how
 * the options form converts sizes. TSheet sets up the common case: a painter with one
 * TProbeSticker, a TRowsSupplier for the records and a pager. PrintTo walks the supplier's rows,
 * and the probe notes its paints in Hits, from which the tests read page, origin and text. Hits,
 * CurrentPager and FailAt are shared state that TSheet resets, so one sheet at a time can be in
 * use. Some tests check pixels instead.
 */
#include "framework/designers/stkDesigner.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/stkItems.h"
#include "framework/designers/tests/stkTesting.h"
#include "framework/objects/prmUtilsImages.h"
#include "framework/reports/pmrPreview.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Where each copy was painted: the page (pages made so far) and the origin.
struct THit {
    Integer Page;
    TPoint At;
    // Taken at paint time, because a bound item's text changes with the supplier's record.
    std::string Text;
    bool operator==(const THit&) const = default;
};

// The painter creates probes by class name, so they reach the test through this shared list.
std::vector<THit>& Hits() {
    static std::vector<THit> hits;
    return hits;
}
// Returns a reference so that a sheet can set the pointer and clear it again.
TpmrPager*& CurrentPager() {
    static TpmrPager* pager = nullptr;
    return pager;
}

// An item that notes where it is painted, fills itself in its colour and
// may fail on a chosen paint.
class TProbeSticker : public TCustomSticker {
public:
    std::string ClassName() const override { return "TProbeSticker"; }
    TColor Colour = clRed;
    // Number of the paint that fails, counted from 0; -1 matches no count and turns this off.
    static inline Integer FailAt = -1;

    void Paint(TCanvas& Canvas, TStickerPaintState /*State*/) override {
        // Thrown before the hit is noted, so FailAt = 2 leaves exactly two hits.
        if (Integer(Hits().size()) == FailAt) throw Exception("paint failed");
        // Without a pager the page is 0. The viewport origin gives the place of the sticker on the
        // sheet; the item's own bounds are not part of it.
        Hits().push_back({CurrentPager() ? CurrentPager()->Count() : 0, Canvas.ViewportOrg(), Text()});
        Canvas.Brush().SetColor(Colour);
        Canvas.Brush().SetStyle(bsSolid);
        Canvas.FillRect(ClientRect());
    }
};

// Computes its text at each call, so it follows the supplier's position without being told of a
// new record.
class TRowField : public TSupplierField {
public:
    TRowField(TDataSupplier* ASupplier, std::string AName, Integer AID, std::function<std::string()> AValue)
        : TSupplierField(ASupplier), FValue(std::move(AValue)) {
        SetName(std::move(AName));
        // Reads Name() back because AName has been moved from.
        SetCaption(Name());
        SetID(AID);
    }
    std::string GetText() const override { return FValue(); }
    // atoi turns "-4" into -4 and text that is no number into 0.
    Integer GetAsInteger() const override { return std::atoi(FValue().c_str()); }

private:
    std::function<std::string()> FValue;
};

// Rows of a value and a count, walked from the first.
class TRowsSupplier : public TDataSupplier {
public:
    struct TRow {
        std::string Value;
        Integer Count = 1;
        TAcceptedMode Mode = TAcceptedMode::acmAccept;
    };
    std::vector<TRow> Rows;
    Integer Pos = -1;
    Integer Finished = 0;
    std::vector<Integer> Queried;

    // The lambdas capture this, so the supplier has to stay at one address as long as its fields
    // are used.
    TRowsSupplier() {
        AddField(std::make_unique<TRowField>(this, "Value", 0, [this] { return Row().Value; }));
        AddField(std::make_unique<TRowField>(this, "Count", 1, [this] { return std::to_string(Row().Count); }));
    }
    // Outside the rows an empty record with a count of 1 stands in, so the fields can be read
    // before the first Loop and after the end.
    const TRow& Row() const {
        static const TRow none;
        return Pos >= 0 && Pos < Integer(Rows.size()) ? Rows[size_t(Pos)] : none;
    }
    // lpFirst goes to row 0 and any other state moves one on. Past the last row the mode becomes
    // acmEof; before that the row's own mode decides whether it is used.
    void Loop(TObject*, TAcceptedMode& AcceptMode, TLoopState LoopState) override {
        Pos = LoopState == lpFirst ? 0 : Pos + 1;
        AcceptMode = Pos < Integer(Rows.size()) ? Rows[size_t(Pos)].Mode : TAcceptedMode::acmEof;
    }
    void QueryData(TObject*, Integer Data, TSupplierField*, TCustomDesignerItem*) override { Queried.push_back(Data); }
    bool Eof(TObject*) override { return Pos >= Integer(Rows.size()); }
    void Finish(TObject*) override { ++Finished; }
};

// A sheet of 2 x 3 stickers: 1000 x 500 with gaps of 200 and 100 on a 2200 x
// 1700 paper without margins; at 360 DPI the cells are 432 x 216 pixels.
struct TSheet {
    TSheet() {
        // A static initialiser runs once, so the class is registered a single time however many
        // sheets are built.
        static const bool registered = (stkClasses::RegisterDesignerItems<TProbeSticker>(), true);
        (void)registered;
        Painter = rtl::New<TStickersPainter>();
        // The sheet is filled exactly: 2 * 1000 + 200 is 2200 across and 3 * 500 + 2 * 100 is 1700
        // down, in thousandths of an inch. A cell is a sticker plus its gap, so 1200 * 360 / 1000
        // = 432 and 600 * 360 / 1000 = 216 pixels.
        Painter->SetWidth(1000);
        Painter->SetHeight(500);
        Painter->SetHSpaces(200);
        Painter->SetVSpaces(100);
        Painter->SetPaperWidth(2200);
        Painter->SetPaperHeight(1700);
        Painter->SetMarginLeft(0);
        Painter->SetMarginTop(0);
        Painter->SetMarginRight(0);
        Painter->SetMarginBottom(0);
        Probe = static_cast<TProbeSticker*>(Painter->AddItem("TProbeSticker"));
        Probe->SetBounds(0, 0, 50, 20);
        Probe->SetFieldName("Value");
        auto rows = rtl::New<TRowsSupplier>();
        // Kept before the move; the painter owns the supplier afterwards.
        Supplier = rows.get();
        (void)Painter->SetSupplier(std::move(rows));
        // Made after the paper and margins are set; a test that changes the margins makes a new
        // pager.
        Pager = Painter->CreatePager();
        CurrentPager() = Pager.get();
        Hits().clear();
        TProbeSticker::FailAt = -1;
    }
    // The pager is destroyed with the sheet, so a later probe must not find its address here.
    ~TSheet() { CurrentPager() = nullptr; }
    // Rows are named from 1. Copies goes into the Count field, which matters when the painter
    // names that field as its count field.
    void Rows(Integer Count, Integer Copies = 1) {
        for (Integer i = 1; i <= Count; ++i)
            Supplier->Rows.push_back({"Row " + std::to_string(i), Copies});
    }
    std::vector<TPoint> Places() const {
        std::vector<TPoint> places;
        for (const THit& hit : Hits())
            places.push_back(hit.At);
        return places;
    }

    // Members are destroyed from last to first, so the pager goes before the painter that made it.
    std::unique_ptr<TStickersPainter> Painter;
    TProbeSticker* Probe = nullptr;
    TRowsSupplier* Supplier = nullptr;
    std::unique_ptr<TpmrPager> Pager;
};

const std::vector<TPoint> SixPlaces{{0, 0}, {432, 0}, {0, 216}, {432, 216}, {0, 432}, {432, 432}};

} // namespace

// Six stickers fill the first sheet, so the seventh starts page 2 at the first place. Finish comes
// once for the run, and QueryData seven times, each with 0 as its data.
TEST(TStickersPainter, StickersFillTheSheetRowByRow) {
    TSheet sheet;
    sheet.Rows(7);
    sheet.Painter->PrintTo(*sheet.Pager, false);
    std::vector<TPoint> expected = SixPlaces;
    expected.push_back({0, 0});
    EXPECT_EQ(sheet.Places(), expected);
    EXPECT_EQ(sheet.Pager->Count(), 2);
    EXPECT_EQ(Hits()[5].Page, 1);
    EXPECT_EQ(Hits()[6].Page, 2);
    EXPECT_EQ(Hits()[6].Text, "Row 7");
    EXPECT_EQ(sheet.Supplier->Finished, 1);
    EXPECT_EQ(sheet.Supplier->Queried, (std::vector<Integer>(7, 0)));
}

TEST(TStickersPainter, StartFromSkipsPlacesOfTheFirstSheet) {
    struct Case {
        Integer StartFrom;
        TPoint First;
    };
    // Places count from 1, so 3 skips two and begins the second row. Past the end of the sheet the
    // number wraps: 8 is place 2 of 6, with no blank page before it. 0 acts like 1.
    const Case cases[] = {{1, {0, 0}}, {3, {0, 216}}, {6, {432, 432}}, {8, {432, 0}}, {0, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.StartFrom);
        TSheet sheet;
        sheet.Rows(1);
        sheet.Painter->SetStartFrom(c.StartFrom);
        sheet.Painter->PrintTo(*sheet.Pager, false);
        ASSERT_EQ(Hits().size(), 1u);
        EXPECT_EQ(Hits()[0].At, c.First);
        EXPECT_EQ(sheet.Pager->Count(), 1);
    }
}

// With the sample flag set the run ends once the page is full, so 4 of the 10 rows stay unpainted,
// but Finish is still called.
TEST(TStickersPainter, SampleStopsAfterTheFirstFullPage) {
    TSheet sheet;
    sheet.Rows(10);
    sheet.Painter->PrintTo(*sheet.Pager, true);
    EXPECT_EQ(sheet.Pager->Count(), 1);
    EXPECT_EQ(Hits().size(), 6u);
    EXPECT_EQ(sheet.Supplier->Finished, 1);
}

// Three records of two copies fill the six places exactly, so a page may be started when another
// sticker needs it, not as soon as the last place is taken. Copies of one record follow each
// other: hits 0 and 1 are Row 1, hit 2 is Row 2.
TEST(TStickersPainter, AFullLastPageLeavesNoEmptyPage) {
    TSheet sheet;
    sheet.Rows(3, 2);
    sheet.Painter->SetRepeatCount(2);
    sheet.Painter->PrintTo(*sheet.Pager, false);
    EXPECT_EQ(sheet.Places(), SixPlaces);
    EXPECT_EQ(sheet.Pager->Count(), 1);
    EXPECT_EQ(Hits()[1].Text, "Row 1");
    EXPECT_EQ(Hits()[2].Text, "Row 2");
}

TEST(TStickersPainter, TheCountFieldGivesTheCopies) {
    TSheet sheet;
    // With a count field named, the RepeatCount of 9 has no effect. The sign of the count is
    // dropped, so -4 prints four copies; 0 prints none and the walk goes on to the next record.
    sheet.Supplier->Rows = {{"minus four", -4}, {"none", 0}, {"one", 1}};
    sheet.Painter->SetCountField("Count");
    sheet.Painter->SetRepeatCount(9);
    sheet.Painter->PrintTo(*sheet.Pager, false);
    std::vector<std::string> texts;
    for (const THit& hit : Hits())
        texts.push_back(hit.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"minus four", "minus four", "minus four", "minus four", "one"}));
}

TEST(TStickersPainter, AcceptModesSkipOrEndTheWalk) {
    TSheet sheet;
    // acmSkip passes over one record, while acmSkipAll ends the walk. Pos stays at 3, which shows
    // that the fifth row was not even reached.
    sheet.Supplier->Rows = {{"a", 1},
                            {"skipped", 1, TAcceptedMode::acmSkip},
                            {"b", 1},
                            {"rest", 1, TAcceptedMode::acmSkipAll},
                            {"never", 1}};
    sheet.Painter->PrintTo(*sheet.Pager, false);
    ASSERT_EQ(Hits().size(), 2u);
    EXPECT_EQ(Hits()[1].Text, "b");
    EXPECT_EQ(sheet.Supplier->Pos, 3);
}

TEST(TStickersPainter, ADemoSupplierDrawsOneCopyOfOneRecord) {
    TSheet sheet;
    // Outside demo mode this would give 4 records of 3 copies, 12 paints.
    sheet.Rows(4, 3);
    sheet.Painter->SetRepeatCount(3);
    sheet.Supplier->SetDemo(true);
    sheet.Painter->PrintTo(*sheet.Pager, false);
    EXPECT_EQ(Hits().size(), 1u);
}

TEST(TStickersPainter, WithoutSupplierOneStickerIsPrinted) {
    TSheet sheet;
    // Held to the end of the test, because sheet.Supplier still points at it.
    std::unique_ptr<TDataSupplier> taken = sheet.Painter->SetSupplier(nullptr);
    sheet.Painter->SetMarginLeft(100);
    sheet.Painter->SetMarginTop(1000);
    // The assignment destroys the old pager, so CurrentPager has to be set again. The margins of
    // 100 and 1000 put the one sticker at 36 and 360 pixels.
    sheet.Pager = sheet.Painter->CreatePager();
    CurrentPager() = sheet.Pager.get();
    sheet.Painter->PrintTo(*sheet.Pager, false);
    EXPECT_EQ(sheet.Pager->Count(), 1);
    EXPECT_EQ(sheet.Places(), (std::vector<TPoint>{{36, 360}}));
}

TEST(TStickersPainter, AFailureStillFinishesTheRunAndThePrinting) {
    TSheet sheet;
    sheet.Rows(5);
    // The third paint fails. PrintTo must let the exception through, yet call Finish once and end
    // the printing it began, so the trace still closes with "end".
    TProbeSticker::FailAt = 2;
    std::vector<std::string> trace;
    sheet.Pager->OnNewPrinting = [&](TObject*) { trace.push_back("new"); };
    sheet.Pager->OnEndPrinting = [&](TObject*) { trace.push_back("end"); };
    EXPECT_THROW(sheet.Painter->PrintTo(*sheet.Pager, false), Exception);
    EXPECT_EQ(sheet.Supplier->Finished, 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"new", "end"}));
    EXPECT_EQ(Hits().size(), 2u);
}

TEST(TStickersPainter, TheEarlierItemIsOnTop) {
    TSheet sheet;
    // The probes cover 10..50 and 30..70 on both axes and overlap in 30..50. Item 0 has to be
    // painted last to end up on top there.
    sheet.Probe->SetBounds(10, 10, 40, 40);
    auto* later = static_cast<TProbeSticker*>(sheet.Painter->AddItem("TProbeSticker"));
    later->Colour = clBlue;
    later->SetBounds(30, 30, 40, 40);
    QImage image = stktest::WhiteImage(100, 100);
    TCanvas canvas(&image);
    sheet.Painter->Paint(canvas, psPreview);
    canvas.ReleasePainter();
    EXPECT_EQ(image.pixel(40, 40), qRgb(255, 0, 0)) << "the overlap belongs to item 0";
    EXPECT_EQ(image.pixel(60, 60), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(20, 20), qRgb(255, 0, 0));
}

TEST(TStickersPainter, AnItemTurnsAboutItsCentre) {
    TSheet sheet;
    sheet.Probe->SetBounds(100, 100, 100, 20);
    sheet.Probe->SetDrawFrame(false);
    sheet.Probe->SetAngle(90);
    QImage image = stktest::WhiteImage(300, 300);
    TCanvas canvas(&image);
    sheet.Painter->Paint(canvas, psPreview);
    canvas.ReleasePainter();
    // Centre (150, 110): upright it spans x 140..160 and y 60..160.
    EXPECT_EQ(image.pixel(150, 65), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(150, 155), qRgb(255, 0, 0));
    // Both points lie inside the unturned box, 100..200 by 100..120, so they would be red if the
    // rotation were not applied.
    EXPECT_EQ(image.pixel(105, 110), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(195, 110), qRgb(255, 255, 255));
    // With y growing downwards, eM12 = -1 moves a point right of the centre upwards, so a positive
    // angle turns counter-clockwise on screen. The last two checks put the centre through the
    // matrix, x' = x * eM11 + y * eM21 + eDx and likewise for y; it must map to itself within half
    // a pixel.
    const TXForm x = stkDesigner::ItemRotation(TRect{100, 100, 200, 120}, 90);
    EXPECT_NEAR(x.eM11, 0, 1e-12);
    EXPECT_NEAR(x.eM12, -1, 1e-12);
    EXPECT_NEAR(150 * x.eM11 + 110 * x.eM21 + x.eDx, 150, 0.5);
    EXPECT_NEAR(150 * x.eM12 + 110 * x.eM22 + x.eDy, 110, 0.5);
}

TEST(TStickersPainter, SetSheetValuesReportPaperChanges) {
    auto painter = rtl::New<TStickersPainter>();
    std::vector<TChangeKind> kinds;
    painter->PainterChanged = [&](TObject*, TChangeKind Kind) { kinds.push_back(Kind); };
    // These equal the starting values, so they raise nothing.
    painter->SetRepeatCount(1);
    painter->SetVSpaces(197);
    painter->SetHSpaces(197);
    EXPECT_TRUE(kinds.empty());
    // Three values change but two events come, so not every sheet value reports its change.
    painter->SetRepeatCount(2);
    painter->SetHSpaces(0);
    painter->SetStartFrom(3);
    EXPECT_EQ(kinds, (std::vector<TChangeKind>{ckPaper, ckPaper}));
    EXPECT_EQ(painter->GetHSpaces(), 0);
    // The Get forms answer in page pixels, not in the stored thousandths of an inch: 197 * 360 /
    // 1000 is 70.92, rounded to 71.
    EXPECT_EQ(painter->GetVSpaces(), 71);
    EXPECT_EQ(painter->GetWidth(), 567);
}

// A sheet of price labels as a user designs it: an Arabic name read right to
// left, a Latin one, a check box, a logo, an EAN-13 and a turned caption.
TEST(TStickersPainter, ASheetOfLabelsPaintsEveryKindOfItem) {
    auto painter = rtl::New<TStickersPainter>();
    // Two labels, the gap and the margin need 5300 of the 5600 width and 3300 of the 3500 height,
    // so the sheet holds 2 x 2. The step is 2700 * 0.36 = 972 pixels across and 1700 * 0.36 = 612
    // down, which leads from 36 to 1008 and 648.
    painter->SetWidth(2500);
    painter->SetHeight(1500);
    painter->SetPaperWidth(5600);
    painter->SetPaperHeight(3500);
    painter->SetHSpaces(200);
    painter->SetVSpaces(200);
    painter->SetMarginLeft(100);
    painter->SetMarginTop(100);
    painter->SetMarginRight(0);
    painter->SetMarginBottom(0);
    painter->SetDrawFrame(true);
    stkClasses::RegisterDesignerItems<TBarcodeSticker>();

    auto* arabic = static_cast<TTextSticker*>(painter->AddItem("TTextSticker"));
    arabic->SetBounds(20, 20, 860, 130);
    arabic->SetCaption("زيت زيتون بكر ممتاز ١ لتر");
    arabic->SetFontName("Noto Naskh Arabic");
    arabic->SetFontSize(12);
    arabic->SetFormat(TTextFlags{txtRtlReading, txtRight, txtMiddle});
    auto* latin = static_cast<TTextSticker*>(painter->AddItem("TTextSticker"));
    latin->SetBounds(20, 160, 560, 110);
    latin->SetCaption("Olive oil 1 L  SAR 39.95");
    latin->SetFontName("DejaVu Sans");
    latin->SetFormat(TTextFlags{txtLeft, txtMiddle});
    auto* check = static_cast<TCheckSticker*>(painter->AddItem("TCheckSticker"));
    check->SetBounds(600, 160, 280, 110);
    check->SetChecked(true);
    check->SetShowText(true);
    check->SetCaption("VAT");
    auto* logo = static_cast<TImageSticker*>(painter->AddItem("TImageSticker"));
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(qRgb(0, 160, 0));
    TPicture picture;
    picture.Assign(green);
    logo->SetImageData(prmUtils::ImageToText(&picture, "png"));
    logo->SetCenter(true);
    logo->SetBounds(760, 300, 120, 120);
    auto* bars = static_cast<TBarcodeSticker*>(painter->AddItem("TBarcodeSticker"));
    bars->SetBarCodeType(TBaseBarCodeType::bcCodeEAN13);
    bars->SetCaption("6291041500213");
    bars->SetModul(4);
    bars->SetBounds(40, 290, 420, 200);
    bars->SetDrawFrame(false);
    auto* turned = static_cast<TTextSticker*>(painter->AddItem("TTextSticker"));
    turned->SetBounds(480, 360, 240, 60);
    turned->SetCaption("SALE");
    turned->SetFontName("DejaVu Sans");
    turned->SetFontSize(10);
    turned->SetFontColor(clRed);
    turned->SetAngle(30);

    auto rows = rtl::New<TRowsSupplier>();
    // The 4 has no effect here, as no count field is named; the four copies come from RepeatCount.
    rows->Rows = {{"", 4}};
    (void)painter->SetSupplier(std::move(rows));
    painter->SetRepeatCount(4);
    auto pager = painter->CreatePager();
    painter->PrintTo(*pager, false);
    ASSERT_EQ(pager->Count(), 1);
    // Rendered at the page's own size, so item bounds serve as pixel positions. The width is 5600
    // * 360 / 1000 = 2016.
    const QImage page = pager->Pages().GetItem(0)->Render(pager->PageWidth(), pager->PageHeight());
    ASSERT_EQ(page.width(), 2016);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "stkDesigner";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "labels.png").string();
    ASSERT_TRUE(page.save(QString::fromStdString(file), "PNG"));

    // Four labels at (36, 36), (1008, 36), (36, 648), (1008, 648).
    const QRgb frame = qRgb(203, 213, 225);
    for (const QPoint at : {QPoint(36, 36), QPoint(1008, 36), QPoint(36, 648), QPoint(1008, 648)}) {
        // Packs the corner into one number for the failure text: (1008, 36) becomes 10080036.
        SCOPED_TRACE(at.x() * 10000 + at.y());
        // The Arabic name ends at the right: ink in the right third of its box only near the right.
        const int arabicInk = 860 * 130 - stktest::CountColour(page, qRgb(255, 255, 255), at.x() + 20, at.y() + 20,
                                                              at.x() + 880, at.y() + 150) -
                              stktest::CountColour(page, frame, at.x() + 20, at.y() + 20, at.x() + 880, at.y() + 150);
        EXPECT_GT(arabicInk, 500);
        EXPECT_EQ(stktest::CountColour(page, qRgb(0, 0, 0), at.x() + 30, at.y() + 30, at.x() + 120, at.y() + 140), 0)
            << "right-aligned Arabic leaves the left end empty";
        EXPECT_GT(stktest::CountColour(page, qRgb(0, 0, 0), at.x() + 25, at.y() + 165, at.x() + 300, at.y() + 265),
                  200)
            << "the Latin text starts at the left";
        // The logo has 60 * 60 = 3600 green pixels, so the limit of 3000 leaves some slack.
        EXPECT_GT(stktest::CountColour(page, qRgb(0, 160, 0), at.x() + 760, at.y() + 300, at.x() + 880,
                                       at.y() + 420),
                  3000);
        // The area is larger than the caption's box of 480..720 by 360..420: turned by 30 degrees
        // about (600, 390), the box reaches from about 304 to 476 in height.
        EXPECT_GT(stktest::CountColour(page, qRgb(255, 0, 0), at.x() + 470, at.y() + 300, at.x() + 730,
                                       at.y() + 480),
                  50)
            << "the turned caption";
        EXPECT_EQ(page.pixel(at.x() + 21, at.y() + 40), frame) << "the item frame";
    }
    if (kvtest::HaveTool("zbarimg")) {
        const std::string one = (folder / "label.png").string();
        // Cuts out the first label, 2500 by 1500 thousandths or 900 x 540 pixels, so the image
        // holds a single barcode.
        ASSERT_TRUE(page.copy(36, 36, 900, 540).save(QString::fromStdString(one), "PNG"));
        EXPECT_EQ(stktest::Zbar(one), "6291041500213");
    }
}

TEST(TStickerOptionsForm, ShowsTheSizeInTheChosenUnitAndStoresItBack) {
    auto painter = rtl::New<TStickersPainter>();
    painter->SetWidth(2000);
    painter->SetHeight(1000);
    painter->SetMouseTrace(true);
    auto form = std::make_unique<TStickerOptionsForm>();
    EXPECT_EQ(form->Caption(), "خصائص اللصاقة");
    form->LoadFrom(*painter);
    EXPECT_EQ(form->UnitsBox.ItemIndex(), 1);
    // 2000 thousandths of an inch are 50.8 mm, hence 508.
    EXPECT_EQ(form->PainterWidthEdit.Text(), "508") << "tenths of a millimetre";
    EXPECT_EQ(form->PainterHeightEdit.Text(), "254");
    EXPECT_TRUE(form->MouseTraceChk.Checked());

    form->UnitsBox.SetItemIndex(0);
    EXPECT_EQ(form->SelectedUnit(), suHiEnglish);
    EXPECT_EQ(form->PainterWidthEdit.Text(), "2000");
    EXPECT_EQ(form->PainterHeightEdit.Text(), "1000");
    // Typed but not yet saved, this value must survive the change of unit below, which converts
    // what the edit holds: 3 inches are 762 tenths of a millimetre.
    form->PainterWidthEdit.SetText("3000");
    form->UnitsBox.SetItemIndex(1);
    EXPECT_EQ(form->PainterWidthEdit.Text(), "762");
    form->MouseTraceChk.SetChecked(false);

    std::vector<TChangeKind> kinds;
    painter->PainterChanged = [&](TObject*, TChangeKind Kind) { kinds.push_back(Kind); };
    // Converts back from the chosen unit: 762 / 254 * 1000 is 3000 again, and 254 gives 1000. The
    // unit ends as it began, suLoMetric, so no ckScale comes beside the two ckSize events.
    form->SaveTo(*painter);
    EXPECT_EQ(painter->Width(), 3000);
    EXPECT_EQ(painter->Height(), 1000);
    EXPECT_EQ(painter->ScaleUnit(), suLoMetric);
    EXPECT_FALSE(painter->MouseTrace());
    EXPECT_EQ(kinds, (std::vector<TChangeKind>{ckSize, ckSize}));
}
