// The bill line label and tax prints on the bill writer's firm of the test
// PostgreSQL (stcReportsRunFirm.h): barcode records of the materials with
// their label prices, notes and stored pictures, tax rows of the lines, run
// headless and printed to PDF through the fixture label designs of
// tests/designs/labels (left to right and right to left), whose first page is kept
// as a PNG.
#include "modules/stock/reports/stcReportsLabels.h"

#include "modules/stock/tests/stcReportsRunFirm.h"

#include "core/model/vqeReports.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"

#include "framework/graphics/prmBarcodes.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/toolkit/tkGraphics.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QImage>
#include <QString>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::TstcReportsRunTest;

// Writes a sale whose lines differ in how they match the stored barcode records, then checks the
// label and tax reports made from it. SetUp seeds units and barcode records, LabelSale makes the
// bill, and the tests read the rows from a dump or print them to PDF. Pictures go the way of real
// ones: uploaded, entered in "Attachments", linked from a barcode record and then read back by the
// report. The label designs are built in code and compared with the fixture files, which the PDF
// test imports before it prints.
constexpr Integer stclbUnitPiece = 11;
// Both unit ids must agree with the "Units" rows and the "MbrUnity" values inserted in SetUp, as a
// record is matched to a line by its unit.
constexpr Integer stclbUnitBox = 12;

class TstcReportsLabelsTest : public TstcReportsRunTest {
public:
    // Seeds barcode records that cover the cases the label report tells apart: two records for one
    // unit, a record for another unit than the line's, a record bound to a category, and a
    // material with no record.
    void SetUp() override {
        TstcReportsRunTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (11, 'حبة'), (12, 'صندوق')");
        // Category 5 is used by one rice record alone. That record, with price 61, must not appear
        // among the expected labels.
        Run("insert into \"Categories\" (\"ElmID\", \"ElmName\") values (5, 'فئة الجملة')");
        // Sugar has two barcodes for its piece, rice one for its box only
        // (and one of another category), the fridge none.
        Run("insert into \"MatBarcodes\" (\"MbrElement\", \"MbrNumber\", \"MbrBarcode\", \"MbrUnity\", "
            "\"MbrCategory\", \"MbrVariety\", \"MbrPrice\", \"MbrNote\") values "
            "(3, 0, '6281000000011', 11, null, null, 12.5, 'كيس ١ كغ'), "
            "(3, 1, '6281000000028', 11, null, null, 99999999999999.9999, 'كرتون الجملة — عرض خاص طويل الاسم'), "
            "(6, 0, '6281000000035', 12, null, null, 60, 'صندوق'), "
            "(6, 1, '6281000000042', 12, 5, null, 61, 'فئة أخرى')");
    }

    // A sale of four lines: sugar by its second barcode, rice by piece
    // without a barcode, the fridge with a barcode no record has, rice by box.
    Int64 LabelSale() {
        // Each line is material, quantity, price and tax. The callback then sets barcode and unit
        // by the line's index, so the array must have an entry for every line: a fifth line
        // without one would read past its end. Only the last line is sold by the box, which lets
        // rice stand on the bill once without and once with a record of its unit.
        return Bill(stctest::kindSale, stctest::accCustomer, -1,
                    {{3, "1", 10, "0"}, {6, "2", 5, "0"}, {4, "1", 900, "0"}, {6, "1", 55, "0"}},
                    [](TBtmBand& vBand, size_t vIndex) {
                        static const char* const barcodes[] = {"6281000000028", "", "9999000000001", ""};
                        vBand.Barcode = barcodes[vIndex];
                        vBand.Unity = vIndex == 3 ? stclbUnitBox : stclbUnitPiece;
                    });
    }

    // Takes its lines by value and returns them in byte order. Comparing both sides through it
    // leaves the order of the rows out of the check, while a missing or doubled row still fails.
    static std::vector<std::string> Sorted(std::vector<std::string> vLines) {
        std::sort(vLines.begin(), vLines.end());
        return vLines;
    }
};

// A 64 x 48 picture: a green frame around a red disc.
std::string StclbLabelPNG() {
    QImage image(64, 48, QImage::Format_ARGB32);
    // The pixels of a new QImage are undefined, so the white ground has to be painted first.
    image.fill(qRgb(255, 255, 255));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0, 160, 0), 4));
    // With a pen 4 wide, the line reaches 2 to either side of the rectangle, so the frame covers
    // the picture's border from 0 to 63 across and 0 to 47 down.
    painter.drawRect(2, 2, 59, 43);
    painter.setBrush(QColor(220, 0, 0));
    // Without this the disc would get the green outline of the frame. Its radius of 14 around (32,
    // 24) keeps it clear of the frame.
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(32, 24), 14, 14);
    // Painting is ended before the image is handed on, so that nothing is still drawing on it when
    // it is saved.
    painter.end();
    TPicture picture;
    picture.Assign(image);
    const TBytes bytes = picture.SaveToBytes("PNG");
    // Built from the byte range and not from a C string, since PNG data holds zero bytes that
    // would cut it short.
    return std::string(bytes.begin(), bytes.end());
}

// One column of the fixture label design. The pointers refer to string literals, so the cell owns
// nothing.
struct TstclbCell {
    const char* Layout;
    const char* Title;
    Integer Width;
};

// The label print: one label a line, its picture, name, price and note
// above its barcode.
void StclbBuildDesign(TrepBarcodePrint& vReport, bool vRightToLeft) {
    // Only direction, language and note differ between the two designs; the column titles are
    // Arabic in both. Language and note are set along with the direction so that the two stored
    // texts can be told apart.
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vRightToLeft ? "ملصقات الباركود - من اليمين" : "ملصقات الباركود - من اليسار");
    const std::vector<std::vector<TstclbCell>> rows = {
        {{"MbrImage", "الصورة", 1000}, {"MatName", "المادة", 2000}, {"MbrPrice", "السعر", 2000},
         {"MbrNote", "ملاحظة", 3000}},
        {{"Barcode", "الباركود", 5000}}};
    kvtest::TReportRunner runner(vReport);
    auto* section = static_cast<TpmrSection*>(vReport.Sections()->Find("Detail"));
    // Counts on over both rows, so the five cells get the numbers 1 to 5 and no GUID occurs twice
    // in a design.
    Integer serial = 0;
    for (const std::vector<TstclbCell>& cells : rows) {
        std::vector<std::string> names;
        for (const TstclbCell& cell : cells)
            names.push_back(cell.Layout);
        // Show adds a design row with one cell per name, in the order given. That row is then the
        // section's last, which is how the next line finds its first cell, so nothing may add a
        // row in between.
        runner.Show("Detail", names);
        TkvrDesignCell* made = section->DesignRows()->Last()->First();
        for (const TstclbCell& cell : cells) {
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            const std::string number = std::to_string(++serial);
            // The number is padded with zeros to the twelve digits of a GUID's last group: cell 1
            // gets eleven zeros and a 1. Fixed ids keep the stored design the same from run to
            // run, which the comparison with the fixture files needs.
            design->SetGuid("{1ABE15A0-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + "}");
            design->SetTitle(cell.Title);
            design->SetHeight(std::string(cell.Layout) == "Barcode" ? 70 : 60);
            if (std::string(cell.Layout) == "Barcode") {
                // Code 128 set B holds the printable ASCII characters, digits included, which
                // covers the barcodes used here.
                design->SetBarType(bcCode128B);
                design->SetAutoFit(true);
            }
            // The made cells are walked in step with the cells of the table, so both must have the
            // same order and count.
            made = made->Next();
        }
    }
    section->SetAppendDetailTitles(true);
}

// Gives the folder named by KV_SCREENS_PNG_DIR, or the test's temporary one when the variable is
// unset or empty. Only in the first case do the page images outlast the test.
std::string StclbPNGFolder(const kvtest::TempDir& vDir) {
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    return out != nullptr && *out != '\0' ? std::string(out) : vDir.Path().string();
}

} // namespace

TEST_F(TstcReportsLabelsTest, LinesPrintByTheirOwnBarcodeOrOncePerBarcodeRecordOfTheirUnit) {
    // Expected rows are the cells joined by spaces, and an empty cell keeps its space: the rice
    // line without a record ends in four. By the records, sugar gives two labels, both with the
    // line's own barcode but with the price and note of each record. Rice by the box has no
    // barcode and takes the record's 6281000000035, while the fridge keeps its unknown one without
    // price or note. By the line's barcode, just the sugar line finds its record.
    const Int64 bill = LabelSale();
    const std::vector<std::string> shown = {"MatName", "BtmBarcode", "Barcode", "MbrPrice", "MbrNote"};
    struct TCase {
        const char* Name;
        const char* UseBtmBarcode;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"by the line's barcode: only the known one",
         "True",
         {"Detail سكر 6281000000028 6281000000028 99999999999999.9999 كرتون الجملة — عرض خاص طويل الاسم"}},
        {"by the material's records",
         "False",
         {"Detail أرز  6281000000035 60 صندوق", "Detail أرز    ", "Detail ثلاجة 9999000000001 9999000000001  ",
          "Detail سكر 6281000000028 6281000000028 12.5 كيس ١ كغ",
          "Detail سكر 6281000000028 6281000000028 99999999999999.9999 كرتون الجملة — عرض خاص طويل الاسم"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const kvtest::TReportDump dump = RunReport<TrepBarcodePrint>(
            Bag({{"BilID", std::to_string(bill)}, {"UseBtmBarcode", c.UseBtmBarcode}}), {{"Detail", shown}});
        // The whole dump is printed on a mismatch, as sorted lines alone don't show where a row
        // came from.
        EXPECT_EQ(Sorted(Lines(dump, {"Detail"})), Sorted(c.Lines)) << dump.Text();
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            EXPECT_EQ(row->ID, bill);
    }
}

TEST_F(TstcReportsLabelsTest, TheLabelShowsTheStoredPictureOfItsBarcodeRecord) {
    const std::string png = StclbLabelPNG();
    TMemoryStream stream;
    stream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
    // Writing leaves the position at the end of the stream, so it is set back to the start for the
    // upload to read the picture.
    stream.SetPosition(0);
    const std::string oid = Session->UploadAttachment(stream, "ملصق السكر.png");
    ASSERT_FALSE(oid.empty());
    // Two ids are in play: AttID, which the barcode record points to, and the id of the uploaded
    // object in AttOID. The second comes back from the upload as text and is put into the
    // statement without quotes, as a number.
    Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttOID\") values "
        "(7000000001, 'MatBarcodes', 3, 'ملصق السكر.png', '" + oid + "')");
    // Just one of the two sugar records gets the picture, which the last check of this test
    // depends on.
    Run("update \"MatBarcodes\" set \"MbrImage\" = 7000000001 where \"MbrBarcode\" = '6281000000028'");
    const Int64 bill = LabelSale();
    std::unique_ptr<TrepBarcodePrint> report;
    // The report is handed back as well, because the dump doesn't give the loaded pictures; they
    // are read from the report's own cells below.
    const kvtest::TReportDump dump = RunReport<TrepBarcodePrint>(
        Bag({{"BilID", std::to_string(bill)}, {"UseBtmBarcode", "True"}}), {{"Detail", {"Barcode", "MbrImage"}}},
        &report);
    ASSERT_EQ(dump.Of({"Detail"}).size(), 1u) << dump.Text();
    // The cell's data is the uploaded object's id, not the attachment's 7000000001.
    EXPECT_EQ(dump.Of({"Detail"})[0]->FindCell("MbrImage")->Data, std::stoll(oid)) << "the picture's object";
    Integer pictures = 0;
    // Walks every cell of every row and counts the picture cells that hold a loaded picture. The
    // cast gives null for other cells, so they are passed over. The size must still be the 64 by
    // 48 that was drawn.
    for (TkvrRow* row = report->Items()->First(); row != nullptr; row = row->Next())
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            if (auto* picture = dynamic_cast<TstcPictureCell*>(cell); picture != nullptr && picture->Picture) {
                EXPECT_EQ(picture->Picture->Width(), 64);
                EXPECT_EQ(picture->Picture->Height(), 48);
                ++pictures;
            }
    EXPECT_EQ(pictures, 1);

    // The other records have none: their cells stay empty.
    const kvtest::TReportDump all = RunReport<TrepBarcodePrint>(Bag({{"BilID", std::to_string(bill)}}),
                                                                {{"Detail", {"Barcode", "MbrPrice", "MbrImage"}}});
    // UseBtmBarcode is left out in this run, so the labels go by the material's records and both
    // sugar records are printed. One row with picture data shows that the picture stays with its
    // own record and doesn't spread to the other one of the same material.
    Integer withData = 0;
    for (const kvtest::TReportDumpRow* row : all.Of({"Detail"}))
        withData += row->FindCell("MbrImage")->Data != 0 ? 1 : 0;
    EXPECT_EQ(withData, 1) << all.Text();
}

// The designs as the designer stores them: made here, compared with (or,
// with KV_UPDATE_GOLDEN=1, written to) tests/designs/labels.
TEST_F(TstcReportsLabelsTest, TheFixtureLabelDesignsAreTheDesignersText) {
    for (const char* direction : {"ltr", "rtl"}) {
        SCOPED_TRACE(direction);
        // "_Extension" names the variant under which the design is stored, so the two don't
        // overwrite each other. It comes back as the ending of the exported file,
        // repBarcodePrint.ltr or repBarcodePrint.rtl.
        std::unique_ptr<TrepBarcodePrint> report = rtl::New<TrepBarcodePrint>(Bag({{"_Extension", direction}}));
        StclbBuildDesign(*report, std::string(direction) == "rtl");
        report->Profiler()->SaveReport();
    }
    const kvtest::TempDir dir;
    // Exactly the two designs saved above are expected, so the firm must have no other design
    // stored at this point.
    ASSERT_EQ(vqeReports::ExportReports(Transaction(), dir.Path().string()), 2);
    for (const char* direction : {"ltr", "rtl"}) {
        const std::string name = std::string("repBarcodePrint.") + direction;
        // Opened as binary so that line endings reach the comparison unchanged.
        std::ifstream file(dir.Path() / name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        kvtest::ExpectGoldenFile(bytes, "tests/designs/labels/" + name);
    }
}

TEST_F(TstcReportsLabelsTest, TheLabelPagePrintsToPDFWithItsPictureInBothDesigns) {
    const std::string png = StclbLabelPNG();
    TMemoryStream stream;
    stream.WriteBuffer(png.data(), static_cast<int64_t>(png.size()));
    stream.SetPosition(0);
    const std::string oid = Session->UploadAttachment(stream, "label.png");
    ASSERT_FALSE(oid.empty());
    Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttName\", \"AttOID\") values "
        "(7000000002, 'MatBarcodes', 3, 'label.png', '" + oid + "')");
    // This time all sugar records get the picture, so both sugar labels carry it and the page has
    // enough coloured pixels to count.
    Run("update \"MatBarcodes\" set \"MbrImage\" = 7000000002 where \"MbrElement\" = 3");
    const Int64 bill = LabelSale();
    // The designs come from the fixture files, not from StclbBuildDesign. A change to the design
    // must therefore be written to those files before this test can see it.
    ASSERT_EQ(vqeReports::ImportReports(Transaction(), kvtest::SourcePath("tests/designs/labels")), 2);
    const kvtest::TempDir dir;
    const vqetest::TStartLanguage language("");
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(dir));
    for (const char* direction : {"ltr", "rtl"}) {
        SCOPED_TRACE(direction);
        const std::string file = (dir.Path() / (std::string("labels-") + direction + ".pdf")).string();
        // Names and values are matched by position. The viewer parameter sends the output to the
        // PDF file named beside it, and "_Extension" picks the stored design.
        std::unique_ptr<TrepBarcodePrint> report = rtl::New<TrepBarcodePrint>(prmClasses::MakeParams(
            {"Viewer", "PDFExportFileName", "_Extension", "BilID"},
            {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(direction)),
             TValue::From(std::to_string(bill))}));
        // Prepare loads the design, so the rows can be counted before anything is printed. Two
        // rows are what the fixture has: the texts above and the barcode below.
        report->Prepare();
        ASSERT_EQ(report->Detail()->DesignRows()->Count(), 2) << "the stored design " << direction << " is read";
        ASSERT_TRUE(report->Show());
        ASSERT_TRUE(std::filesystem::exists(file));
        int status = 0;
        std::string text = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
        ASSERT_EQ(status, 0);
        // Text taken from a PDF may hold Arabic letters in their presentation forms. Normalization
        // form KC turns these back into the plain letters, without which the Arabic words below
        // would not be found.
        text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
        for (const char* word : {"صندوق", "سكر", "ثلاجة", "6281000000035", "9999000000001", "12.5", "60",
                                 "99999999999999.9999"})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
        // With -singlefile the tool adds just ".png" to the prefix, with no page number, and the
        // image is opened under that name below. The direction in the name keeps the two pages
        // apart.
        const std::string prefix = StclbPNGFolder(dir) + "/stock-barcode-labels-" + direction;
        (void)kvtest::RunTool({"pdftoppm", "-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", file, prefix},
                              status);
        ASSERT_EQ(status, 0);
        // The pictures are on the page: the disc's red and the frame's green.
        QImage page(QString::fromStdString(prefix + ".png"));
        ASSERT_FALSE(page.isNull());
        Integer red = 0;
        Integer green = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor color = page.pixelColor(x, y);
                // The limits are wider than the drawn colours, (220, 0, 0) for the disc and (0,
                // 160, 0) for the frame, because scaling to the page blends the edges with white.
                // Black text and the white ground pass neither test.
                red += color.red() > 180 && color.green() < 60 && color.blue() < 60 ? 1 : 0;
                green += color.green() > 120 && color.red() < 60 && color.blue() < 60 ? 1 : 0;
            }
        EXPECT_GT(red, 100) << "the disc of the sugar labels";
        // The frame's limit is lower than the disc's because its thin lines lose more of their
        // pixels to blending.
        EXPECT_GT(green, 50) << "the frame of the sugar labels";
    }
}

TEST_F(TstcReportsLabelsTest, EachTaxRowOfALineIsARowAndAnUnknownTaxHasNoTexts) {
    // The tax amounts fit the lines: 2 at 50 make 100, of which 15 percent is 15, and 15 percent
    // of 30 is 4.5. Sugar gets its two tax rows next, the fridge has an amount but no tax row yet,
    // and rice has neither.
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1,
                            {{3, "2", 50, "15"}, {6, "1", 100, "0"}, {4, "1", 30, "4.5"}});
    const std::string id = std::to_string(bill);
    // "BtxNumber" is the line's index in the bill counted from 0, so both rows belong to sugar.
    // The values are stored as negative numbers and shown that way.
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") values "
        "(" + id + ", 0, 8, 15, -15), (" + id + ", 0, 9, 5, -5)");
    const std::vector<std::string> shown = {"MatName", "BtxTax", "BtxTaxCode", "BtxTaxName", "BtxTaxRate", "BtxTaxValue"};
    std::unique_ptr<TrepBtmTaxes> report = rtl::New<TrepBtmTaxes>(Bag({{"BilID", id}}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", shown);
    const kvtest::TReportDump dump = runner.Run();
    // The first text is taken from the tax classes and not written out, so the check holds however
    // CodeName puts it together.
    const std::string vat = "Detail سكر " + Classes->Taxes().GetMatTaxes(8)->CodeName() + " VAT-O ضريبة القيمة المضافة 15 -15";
    const std::string input = "Detail سكر " + Classes->Taxes().GetMatTaxes(9)->CodeName() + " VAT-I ضريبة المشتريات 5 -5";
    EXPECT_EQ(Sorted(Lines(dump, {"Detail"})), Sorted({vat, input}))
        << "the untaxed rice and the fridge without tax rows are left out\n" << dump.Text();
    std::vector<std::string> ids;
    // Besides its text, a tax cell keeps the tax's id as data, and the name cell carries the same
    // id, hence "8/8" and "9/9".
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        ids.push_back(std::to_string(row->FindCell("BtxTax")->Data) + "/" + std::to_string(row->FindCell("BtxTaxName")->Data));
    EXPECT_EQ(Sorted(ids), Sorted({"8/8", "9/9"}));
    // Guards the shape of the report: a tax is a row and not a set of columns, so neither the
    // query nor the layouts may grow with the number of taxes.
    const std::string sql = report->MakeSQL();
    EXPECT_EQ(sql.find("Tax8R"), std::string::npos) << "no per-tax columns: " << sql;
    EXPECT_EQ(report->Groups()->FindLayout("ضريبة القيمة المضافة"), nullptr) << "nor their cells";

    // A tax made after the report read its taxes: its id lies beyond the map.
    Run("insert into \"MatTaxes\" (\"MtxID\", \"MtxDirection\", \"MtxCode\", \"MtxName\", \"MtxRate\", \"MtxAccount\") "
        "values (77, -1, 'EXC', 'ضريبة انتقائية', 50, 520)");
    // Index 2 is the fridge line. The tax itself has a rate of 50 while this row stores 15, and
    // the report must show the row's 15.
    Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") values "
        "(" + id + ", 2, 77, 15, -4.5)");
    // The same report object is generated again, since a new one would read the taxes afresh and
    // know tax 77. The comma makes Generate run before the report is read.
    const kvtest::TReportDump again = kvtest::TReportRunner::Read((report->Generate(), *report));
    const std::vector<std::string> lines = Lines(again, {"Detail"});
    // Three lines are needed before the end can be stepped back by three. Just the last three are
    // compared, so lines standing before them don't matter.
    ASSERT_GE(lines.size(), 3u) << again.Text();
    // The fridge row shows its rate and value, while the three tax texts are empty, which leaves
    // four spaces after the name. A tax that isn't known thus still gives a row, and its amount
    // isn't lost.
    EXPECT_EQ(Sorted({lines.end() - 3, lines.end()}), Sorted({vat, input, "Detail ثلاجة    15 -4.5"})) << again.Text();
}
