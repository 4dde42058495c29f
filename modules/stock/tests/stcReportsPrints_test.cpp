// The bill prints on the bill writer's firm of the test PostgreSQL
// (stcWriterFirm.h): bills saved by the bill writer under ids past 32 bits,
// printed headless through the report runner and to PDF through the fixture
// designs of tests/designs (the bill print laid out left to right and right
// to left, Arabic captions, the QR of the bill as a QR code cell).
#include "modules/stock/reports/stcReportsPrints.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "modules/documents/vqrESign.h"

#include "core/model/vqeReports.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMain.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/objects/prmStrings.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkGraphics.h"

#include "testing/kvReportRunner.h"
#include "testing/kvRunTool.h"
#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcPrintParams = std::shared_ptr<IMiscParams>;

// The kind SetUp adds with its print-once option set. InvoiceSale takes it in place of the plain
// sale kind, so the two bills of the print-once test differ in kind and not in lines.
constexpr Integer stcpKindOnce = 39;

// Keeps what the user would be shown.
class TstcpMessages : public IMsgBoxer {
public:
    // Keeps the text and answers at once with a fixed value, so a print run without a screen does
    // not wait for a user.
    Integer OutMsg(const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind, Integer) override {
        Shown.push_back(Msg);
        return 1;
    }
    // The string to be filled in is left untouched; the message goes into the same list as those
    // of OutMsg, in the order of the calls.
    Integer InputMsg(std::string&, const std::string& Msg, TMsgChoices, TMsgChoice, TMsgChoice, TMsgKind) override {
        Shown.push_back(Msg);
        return 2;
    }
    void ShowStatus(const std::string&, const TObject*) override {}
    void AppendStatus(const std::string&, const TObject*) override {}
    void HideStatus(const TObject*) override {}
    // SetUp makes a new object for each test, so a test that finds one entry here knows that it
    // caused it itself.
    std::vector<std::string> Shown;
};

// The firm options the QR reads, registered once for the process.
void StcpRegisterOptions() {
    // SetUp runs before each test while the option manager outlives them. The static is
    // initialised at the first call, so the lambda registers both options then and later calls do
    // nothing.
    static const bool registered = [] {
        for (const char* name : {"aoptCompanyName", "aoptCompanyTaxNumber"})
            (void)prmEngines::OptionManager()->RegisterOption<TprmInternalOption>("AdminGroup", name, "", "",
                                                                                 TValue::From(std::string()), true, 0);
        return true;
    }();
    (void)registered;
}

// The fixture of the print tests. A bill is made with Bill or InvoiceSale, given its tax rows by
// TaxLines where a print shows taxes, printed by Print with the parameters of Bag, and turned by
// Lines into plain strings to compare. The cells a test names are thus the cells it compares, in
// the same order.
class TstcReportsPrintsTest : public TstcWriterFirmTest {
public:
    void SetUp() override {
        TstcWriterFirmTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends that function alone. Without this test
        // the statements below would run with no firm to run on.
        if (IsSkipped() || HasFatalFailure()) return;
        StcpRegisterOptions();
        RegisterAgents<TAccAgent>("TAccAgent");
        AddKind<TSaleBillMuniment>(stcpKindOnce, "فاتورة نقدية", "SaleBill",
                                   [](TSaleBillMuniment& vKind) { vKind.SetPrintOnce(true); });
        // The lines go before the bill they name in BtmMaster. Bill 900 has to be gone because
        // some tests print without a bill range and compare the whole list of rows.
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        Run("delete from \"Bills\" where \"BilID\" = 900");
        // The sequence behind BilID is found by cutting its name out of the column's default,
        // nextval('name'::regclass), so the name is not fixed here. After setval to 5000000000 the
        // next id drawn is above that, and so above 4294967296: an id squeezed into 32 bits
        // anywhere on the way to the print would name another bill.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
        // Installed before the log-in, so that messages from here on land in the list. The fixture
        // and the message box share the object, and the test can read it while prints add to it.
        Messages = std::make_shared<TstcpMessages>();
        prmClasses::MsgBox()->SetMsgBoxer(Messages);
        // The tests start as the administrator; those about rights or print-once log in again as
        // another user after making their bills.
        LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    }
    // The message box is shared by the process, so the recorder is taken off before the firm is
    // torn down and the next test starts without it. GoogleTest calls this also when SetUp
    // returned early.
    void TearDown() override {
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        TstcWriterFirmTest::TearDown();
    }

    // The writer firm's log-in, with the agent's expense accounts built.
    void LogInAlone(const std::string& vLogin, const std::string& vPassword = "pw") {
        // The base log-in comes first, as the expense accounts are built through Agent. With no
        // Agent, Expenses keeps what it had.
        TstcWriterFirmTest::LogInAlone(vLogin, vPassword);
        if (Agent != nullptr) Expenses = Agent->BuildAccExpenses();
    }

    // A bill of kind vKind with one line per (material, quantity, price, tax).
    Int64 Bill(Integer vKind, Integer vAccount, Integer vDirection,
               const std::vector<std::tuple<Integer, const char*, double, const char*>>& vLines,
               bool vVoucher = false) {
        // A new writer for each bill, so nothing of an earlier bill carries over. Sales pass -1 as
        // the direction, and their printed quantities and amounts come out negative.
        std::unique_ptr<TBilWriter> writer = Writer(vKind, vAccount);
        // The third argument of Line goes with the material: 5 for material 4, 4 for the others.
        // Tests that call Line themselves keep to the same pairs.
        for (const auto& [material, qnt, price, tax] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, tax, vDirection);
        // The id of the saved bill, kept in 64 bits by the callers since it does not fit in 32.
        // The balance test passes true for vVoucher, because the balances it prints are computed
        // from voucher items.
        return Save(*writer, vVoucher);
    }
    // The taxed lines of the bill get their row of the output tax (8, 15 %).
    void TaxLines(Int64 vBill) {
        // To be called once per bill, after it is saved, as the rows are copied from its stored
        // lines. Lines with a tax of 0 get no row, and the prints put them under the name of tax
        // 0. Prints that show no tax rows do without this call.
        Run("insert into \"BtmTaxes\" (\"BtxMaster\", \"BtxNumber\", \"BtxTax\", \"BtxTaxRate\", \"BtxTaxValue\") "
            "select \"BtmMaster\", \"BtmNumber\", 8, 15, \"BtmTax\" from \"BilItems\" where \"BtmMaster\" = " +
            std::to_string(vBill) + " and \"BtmTax\" <> 0");
    }
    // The sale of the printed invoice: 2 x 50 and 1 x 100 at 15 %, 1 x 30 untaxed.
    Int64 InvoiceSale(Integer vKind = stctest::kindSale) {
        // Before tax the lines come to 100 + 100 + 30 = 230, the tax to 15 + 15 = 30 and the bill
        // to 260, with a quantity of 2 + 1 + 1 = 4. Several tests look for these figures, so a
        // change here has to be carried over to them.
        const Int64 bill = Bill(vKind, stctest::accCustomer, -1, {{3, "2", 50, "15"}, {6, "1", 100, "15"}, {4, "1", 30, "0"}});
        TaxLines(bill);
        return bill;
    }

    // The bill's signature bond: a stroke on a blank pad, signed with the
    // bill's hash.
    std::string Signature(Int64 vBill) {
        // The stroke runs from the upper left to the lower right with wide blank margins. A
        // mirrored picture would slope the other way and an uncropped one would keep the pad's 240
        // x 120, so both can be told from the print.
        TBitmap pad(240, 120);
        pad.Canvas().Brush().SetColor(clWhite);
        pad.Canvas().FillRect(TRect{0, 0, 240, 120});
        pad.Canvas().Pen().SetColor(clBlack);
        pad.Canvas().Pen().SetWidth(3);
        pad.Canvas().MoveTo(60, 40);
        pad.Canvas().LineTo(180, 80);
        // The hash is looked up at this moment, so the signature stands for the bill as it is now.
        // Call this after the last change to the bill that its hash covers; a later change makes
        // the print drop the picture.
        const TvqrESignEx sign(Agent->LookupBilEsignHash(vBill), pad);
        return sign.GetDataJson();
    }

    // The values are all set as text: a flag as "True" or "False", an id as its digits and a range
    // of bills as "first-last". With no values the bag is empty and the print is not narrowed to a
    // bill.
    static StcPrintParams Bag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
        StcPrintParams params = prmClasses::MakeParams();
        for (const auto& [name, value] : vValues)
            params->GetParam(name)->SetAsString(value);
        return params;
    }

    // The rows of a print showing vCells per section.
    template <typename R = TrepBilPrint>
    kvtest::TReportDump Print(const StcPrintParams& vParams,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& vCells,
                              std::unique_ptr<R>* vKeep = nullptr) {
        // The runner works on the report by reference, so the report is made first and outlives
        // it. R picks the report class; the bill print is the default.
        std::unique_ptr<R> report = rtl::New<R>(vParams);
        kvtest::TReportRunner runner(*report);
        // Cells are placed section by section before the run. Their order in vCells is the order
        // of the texts in a dumped row.
        for (const auto& [section, layouts] : vCells)
            runner.Show(section, layouts);
        kvtest::TReportDump dump = runner.Run();
        // The pointer alone moves and the report stays where it is. A caller that passes vKeep can
        // then ask the finished report for what the dump lacks, such as its footer rows, its count
        // of balance queries or whether it may be printed.
        if (vKeep != nullptr) *vKeep = std::move(report);
        return dump;
    }
    // "<section> <cell>=<text> ..." per row of those sections.
    static std::vector<std::string> Lines(const kvtest::TReportDump& vDump, const std::vector<std::string>& vSections) {
        // An empty vSections is used by the callers to get the rows of the whole dump, in print
        // order.
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow* row : vDump.Of(vSections)) {
            // An empty cell still adds its space, so the number of separators stays the same. A
            // note line without a remark, for example, ends in "23 " with the space at the end,
            // and the expected strings have to carry it.
            std::string line = row->Section;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                line += " " + cell.Text;
            lines.push_back(line);
        }
        return lines;
    }

    // Shared with the message box between SetUp and TearDown.
    std::shared_ptr<TstcpMessages> Messages;
};

// ---- the fixture designs ---------------------------------------------------------------------

struct TstcpCell {
    // Handed to the runner as the name of the cell to show, and compared by its text to find the
    // cells that need more than a width and a caption.
    const char* Layout;
    const char* Title; // nullptr: no caption
    Integer Width;
};

// The bill print laid out as an invoice, its captions in Arabic, the QR of
// the bill as a QR code.
void StcpBuildDesign(TrepBilPrint& vReport, bool vRightToLeft) {
    // The page's direction follows the report's language.
    vReport.SetBidiMode(vRightToLeft ? prbRightToLeft : prbLeftToRight);
    // The language is set by name, in step with the direction; the captions are Arabic in both
    // designs.
    vReport.SetLangName(vRightToLeft ? "Arabic" : "English");
    vReport.SetNote(vRightToLeft ? "فاتورة مبيعات - من اليمين" : "فاتورة مبيعات - من اليسار");
    // One entry is one design row, in this order. A section named twice gets two rows: the QR
    // stands in a header row of its own and the signature in a footer row of its own. The PDF test
    // needs the latter, since it searches the band between two grid lines for dark pixels and
    // other text there would be counted.
    const std::vector<std::pair<std::string, std::vector<TstcpCell>>> rows = {
        {"HeaderDetail",
         {{"JurMunNumber", "رقم الفاتورة", 1500}, {"BilDate", "التاريخ", 1500}, {"AccName", "العميل", 2500}}},
        {"HeaderDetail", {{"BilQR", nullptr, 1200}}},
        {"Detail",
         {{"MatName", "المادة", 2000},
          {"BtmQnt", "الكمية", 900},
          {"BtmPrice", "السعر", 900},
          {"BtmTax", "الضريبة", 900},
          {"BtmTotal", "الإجمالي", 1200}}},
        {"FooterDetail",
         {{"BilPreTax", "الإجمالي قبل الضريبة", 2000},
          {"BtmTaxTotal", "مجموع الضريبة", 2000},
          {"BilPreTotal", "الإجمالي شامل الضريبة", 2000}}},
        {"FooterDetail", {{"BilESign", nullptr, 2500}}},
        {"MatBalancesDetails", {{"MatName", "المادة", 2500}, {"sumMatCredit", "الكمية", 1500}, {"sumMatTotal", "القيمة", 1500}}},
        {"BilSerialsDetails", {{"MatName", "المادة", 2500}, {"BilSerial", "الأرقام التسلسلية", 3000}}},
        {"BilTaxesDetails",
         {{"BtxTaxName", "الضريبة", 2500}, {"BtxPreTax", "الخاضع للضريبة", 1500}, {"BtxTaxValue", "قيمة الضريبة", 1500}}},
        {"TotalTaxesDetails",
         {{"BtxTaxName", "إجمالي الضرائب", 2500}, {"BtxPreTax", "الخاضع للضريبة", 1500}, {"BtxTaxValue", "قيمة الضريبة", 1500}}},
    };
    // Used here for Show alone: it puts cells into the design, and no report is run.
    kvtest::TReportRunner runner(vReport);
    // Fixed cell guids, so that the stored text is the same at every run.
    Integer serial = 0;
    // The serial runs on over the sections, so no two cells of a design share a guid, while the
    // two designs give the same guid to the same cell.
    for (const auto& [section, cells] : rows) {
        std::vector<std::string> names;
        for (const TstcpCell& cell : cells)
            names.push_back(cell.Layout);
        // Adds a row to the section with one cell for each name, in the order of the names. The
        // loop below relies on that order.
        runner.Show(section, names);
        // Read after Show, so that the last design row is the one just added. For the second
        // HeaderDetail entry this is the QR row and not the row of the invoice number. The casts
        // are unchecked, so a section name above has to be one that this report has.
        auto* pmrSection = static_cast<TpmrSection*>(vReport.Sections()->Find(section));
        TkvrDesignCell* made = pmrSection->DesignRows()->Last()->First();
        // Steps through the made cells and their descriptions together, with no test for the end
        // of the row; there have to be as many cells as names.
        for (const TstcpCell& cell : cells) {
            auto* design = static_cast<TpmrDesignCell*>(made);
            design->SetWidth(cell.Width);
            const std::string number = std::to_string(++serial);
            // The number is filled up with zeros to the twelve digits of the last group: the QR
            // cell, fourth in the list, ends in 000000000004, and the tenth cell in 000000000010.
            // Adding or moving an entry in rows renumbers the cells after it and so changes the
            // stored text of both designs.
            design->SetGuid("{5C0AB11E-0000-4000-8000-" + std::string(12 - number.size(), '0') + number + "}");
            if (cell.Title != nullptr) {
                design->SetTitle(cell.Title);
                // Cells in the header and footer carry their caption themselves. The table
                // sections listed below have their titles switched on for the section instead.
                design->SetAddTitle(section == "HeaderDetail" || section == "FooterDetail");
            }
            // Made a std::string first so that the text is compared; == between two character
            // pointers would compare addresses.
            if (std::string(cell.Layout) == "BilQR") {
                design->SetBarType(bcQRCode);
                design->SetHeight(140);
                design->SetAutoFit(true);
            }
            made = made->Next();
        }
        if (section == "Detail" || section == "BilTaxesDetails" || section == "TotalTaxesDetails" ||
            section == "MatBalancesDetails")
            pmrSection->SetAppendDetailTitles(true);
    }
}

// A set and non-empty variable sends the page pictures to a folder that can be looked at after the
// run; otherwise they go to the test's temporary folder. The pointer is tested before it is read,
// as getenv gives null for an unset variable. The folder is not created here.
std::string StcpPNGFolder(const kvtest::TempDir& vDir) {
    const char* out = std::getenv("KV_SCREENS_PNG_DIR");
    return out != nullptr && *out != '\0' ? std::string(out) : vDir.Path().string();
}

} // namespace

// The designs as the designer stores them: made here, compared with (or,
// with KV_UPDATE_GOLDEN=1, written to) tests/designs.
TEST_F(TstcReportsPrintsTest, TheFixtureDesignsAreTheDesignersText) {
    // The extension keeps the two designs apart in the store: each is saved under its own, and the
    // exported files are named repBilPrint.ltr and repBilPrint.rtl after it.
    for (const char* direction : {"ltr", "rtl"}) {
        SCOPED_TRACE(direction);
        std::unique_ptr<TrepBilPrint> report = rtl::New<TrepBilPrint>(Bag({{"_Extension", direction}}));
        StcpBuildDesign(*report, std::string(direction) == "rtl");
        // Stores the design in the firm, where the export below reads it back. What is compared is
        // therefore the stored text and not the object built here.
        report->Profiler()->SaveReport();
    }
    const kvtest::TempDir dir;
    // The count says that both designs were stored and no third one. The loop below would stop at
    // a missing file only through an empty text.
    ASSERT_EQ(vqeReports::ExportReports(Transaction(), dir.Path().string()), 2);
    for (const char* direction : {"ltr", "rtl"}) {
        const std::string name = std::string("repBilPrint.") + direction;
        // Opened as binary, so the bytes reach the comparison without any change to line ends.
        std::ifstream file(dir.Path() / name, std::ios::binary);
        // The braces matter: with round brackets the line could be read as the declaration of a
        // function. A file that cannot be opened gives an empty text, which then differs from the
        // golden file.
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        kvtest::ExpectGoldenFile(bytes, "tests/designs/" + name);
    }
}

namespace {

// The dark pixels of the signed page in the band of the page's grid where
// the unsigned page first differs from it: their count and bounding box.
struct TstcpSignature {
    // 0 with an empty box means that no signature was found. The bounds checked by the caller fail
    // on it without a case of their own.
    Integer Dark = 0;
    QRect Box;
};

// Finds the first row, from the top, where the two pages differ, widens it up and down to the
// nearest grid lines, and measures the dark pixels of the signed page between them. The unsigned
// page serves to find the band and nothing else; what is dark in the band counts even if both
// pages have it.
TstcpSignature StcpFindSignature(const std::string& vUnsigned, const std::string& vSigned) {
    TstcpSignature found;
    // Both pictures are brought to the same pixel format, so that equal colours compare equal
    // whatever format the files were read in.
    const QImage before = QImage(QString::fromStdString(vUnsigned)).convertToFormat(QImage::Format_RGB32);
    const QImage after = QImage(QString::fromStdString(vSigned)).convertToFormat(QImage::Format_RGB32);
    // Covers a picture that could not be read and pages of different size. Past this line the same
    // coordinates are valid in both pictures.
    if (before.isNull() || before.size() != after.size()) return found;
    int first = -1;
    // Ends at the first differing row: the inner break leaves the row, and the outer condition
    // stops once first is set.
    for (int y = 0; y < after.height() && first < 0; ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                first = y;
                break;
            }
    // Equal pages: the signature added nothing, and the result stays empty.
    if (first < 0) return found;
    // A grid line: most of the row is not white.
    const auto gridLine = [&after](int vY) {
        // Light grey counts as marked too, since the limit is 250 of 255. On a page 800 pixels
        // wide a row needs at least 401 marked pixels, which a line of text or the stroke does not
        // reach.
        int marked = 0;
        for (int x = 0; x < after.width(); ++x)
            marked += qGray(after.pixel(x, vY)) < 250 ? 1 : 0;
        return marked > after.width() / 2;
    };
    // Starts on the differing row itself and goes up to a grid line, or to row 0 if there is none.
    int top = first;
    while (top > 0 && !gridLine(top)) --top;
    // Starts one row lower, so that a difference lying on a grid line still gives the band beneath
    // it. Without a line below, the band ends with the page.
    int bottom = first + 1;
    while (bottom < after.height() && !gridLine(bottom)) ++bottom;
    // The bounding grid lines are left out; otherwise their pixels would stretch the box to the
    // width of the table.
    for (int y = top + 1; y < bottom; ++y)
        for (int x = 0; x < after.width(); ++x)
            if (qGray(after.pixel(x, y)) < 100) {
                // The limit of 100 is much stricter than the one for grid lines: the pale pixels
                // at the edge of the stroke are not counted, so the box may be slightly smaller
                // than the drawn stroke.
                ++found.Dark;
                // The union of an empty QRect with another is the other one, so the first dark
                // pixel starts the box and needs no special case.
                found.Box = found.Box.united(QRect(x, y, 1, 1));
            }
    return found;
}

} // namespace

// Prints the same bill four times, in both designs without and then with a signature, and checks
// the last two by the text of the PDF and by the pixels of the page. It needs the tools pdftotext
// and pdftoppm.
TEST_F(TstcReportsPrintsTest, ABillPrintsToPDFInBothDesigns) {
    StcpRegisterOptions();
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string("مؤسسة النور للتجارة"));
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string("310122393500003"));
    const Int64 bill = InvoiceSale();
    // Gives the invoice a number that is set here and is reached through the bill's journal. This
    // has to happen before the first print, or the pages would differ in more than the signature.
    Run("update \"Journals\" set \"JurMunNumber\" = 1042 where \"JurID\" = (select \"BilJournal\" from \"Bills\" "
        "where \"BilID\" = " + std::to_string(bill) + ")");
    // The designs are taken from the golden files, not built by StcpBuildDesign, so the test
    // prints what is kept in tests/designs.
    ASSERT_EQ(vqeReports::ImportReports(Transaction(), kvtest::SourcePath("tests/designs")), 2);
    const kvtest::TempDir dir;
    const vqetest::TStartLanguage language("");
    (void)vqeMain::LoadLanguages(vqetest::LanguagesFolder(dir));
    // Read back from the database, as this text is what the PDF has to contain.
    const std::string number = Sql("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select "
                                   "\"BilJournal\" from \"Bills\" where \"BilID\" = " +
                                   std::to_string(bill) + ")");
    // Page 1 of the bill in a design, as a PNG at 100 dpi under vPrefix; the PDF's text.
    const auto print = [&](const char* vDirection, const std::string& vPrefix, std::string& vText) {
        // An ASSERT returns from this lambda and not from the test, which is why the lambda gives
        // its text back through vText and why its caller has to ask for a fatal failure itself.
        const std::string file = vPrefix + ".pdf";
        // The viewer's name is in capitals here and in mixed case in the test of the viewers; both
        // spellings have to open the PDF viewer.
        std::unique_ptr<TrepBilPrint> report = rtl::New<TrepBilPrint>(prmClasses::MakeParams(
            {"Viewer", "PDFExportFileName", "_Extension", "BilID"},
            {TValue::From(std::string("PMRPDFPRINTVIEWER")), TValue::From(file), TValue::From(std::string(vDirection)),
             TValue::From(std::to_string(bill))}));
        // Prepare comes before the count, which reads the design that the extension selected. Show
        // then writes the file.
        report->Prepare();
        ASSERT_EQ(report->Detail()->DesignRows()->Count(), 1) << "the stored design " << vDirection << " is read";
        ASSERT_TRUE(report->Show());
        ASSERT_TRUE(std::filesystem::exists(file));
        int status = 0;
        // The last "-" sends the text to the standard output, where RunTool picks it up; -layout
        // keeps the words of a row together on a line.
        vText = kvtest::RunTool({"pdftotext", "-layout", file, "-"}, status);
        ASSERT_EQ(status, 0);
        (void)kvtest::RunTool({"pdftoppm", "-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", file, vPrefix},
                              status);
        EXPECT_EQ(status, 0);
        // With -singlefile pdftoppm adds ".png" to the prefix and no page number. The same name is
        // used later to load the page.
        EXPECT_TRUE(std::filesystem::exists(vPrefix + ".png"));
    };
    // Unsigned first: the signature is what the signed page adds.
    for (const char* direction : {"ltr", "rtl"}) {
        std::string text;
        // The unsigned pages stay in the temporary folder even when a folder for pictures is set,
        // so that folder receives the signed prints alone. The text is not used.
        print(direction, (dir.Path() / (std::string("unsigned-") + direction)).string(), text);
    }
    // Written after both unsigned prints and signed for the bill as it now stands, so the two runs
    // differ by this bond and by nothing else in the bill.
    Session->WriteBond("BilESign", "Data", bill, Signature(bill));
    for (const char* direction : {"ltr", "rtl"}) {
        SCOPED_TRACE(direction);
        const std::string prefix = StcpPNGFolder(dir) + "/stock-bill-print-" + direction;
        std::string text;
        print(direction, prefix, text);
        // Leaves the test if an ASSERT inside print failed; there would be no text or picture
        // worth checking.
        if (HasFatalFailure()) return;
        // Text taken from a PDF can hold Arabic letters as presentation forms, the shapes used on
        // the page. The KC form turns them back into the plain letters used in the words below,
        // which would otherwise not be found.
        text = QString::fromStdString(text).normalized(QString::NormalizationForm_KC).toStdString();
        // The name looked for is the customer's, which the header shows as AccName; the firm's own
        // name, set above for the QR, begins with another word. 230 and 260 are the totals before
        // and after tax.
        for (const std::string& word : {number, std::string("شركة النور للتجارة"), std::string("سكر"),
                                        std::string("أرز"), std::string("ثلاجة"), std::string("230"),
                                        std::string("260"), std::string("رقم الفاتورة"), std::string("المادة"),
                                        std::string("الإجمالي قبل الضريبة"), std::string("ضريبة القيمة المضافة")})
            EXPECT_NE(text.find(word), std::string::npos) << word;
        // Adds the whole text to the report when something has failed up to here, as a missing
        // word alone says little.
        EXPECT_FALSE(HasFailure()) << text;
        // The cropped stroke (about 126 x 46 pixels on the pad, falling to
        // the right) in its own row of the footer, below the header and the
        // lines, centred and not mirrored in either direction.
        const TstcpSignature sign = StcpFindSignature(
            (dir.Path() / (std::string("unsigned-") + direction + ".png")).string(), prefix + ".png");
        // The bounds are loose on purpose of scale: they leave room around the 126 x 46 of the
        // cropped stroke, yet the full width of the pad, 240, would fall outside. A page without a
        // signature fails at once with 0.
        EXPECT_GT(sign.Dark, 150);
        EXPECT_GT(sign.Box.width(), 100);
        EXPECT_LT(sign.Box.width(), 200);
        EXPECT_GT(sign.Box.height(), 25);
        EXPECT_LT(sign.Box.height(), 70);
        EXPECT_GT(sign.Box.top(), 250) << "below the header and the lines";
        // 413 is taken as the middle of the page in pixels, so it holds for the 100 dpi given to
        // pdftoppm; another resolution moves this and the bounds above.
        EXPECT_LT(std::abs(sign.Box.center().x() - 413), 30) << "centred on the page";
        const QImage page(QString::fromStdString(prefix + ".png"));
        // Looks at the 7 x 7 pixels around a point, so a stroke that is a pixel or two off still
        // counts. Points outside the picture are passed over, as a corner of the box may lie near
        // its edge.
        const auto darkAt = [&page](int vX, int vY) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (page.valid(vX + dx, vY + dy) && qGray(page.pixel(vX + dx, vY + dy)) < 100) return true;
            return false;
        };
        EXPECT_TRUE(darkAt(sign.Box.left() + 2, sign.Box.top() + 2)) << "the stroke starts at the top left";
        EXPECT_TRUE(darkAt(sign.Box.right() - 2, sign.Box.bottom() - 2)) << "and ends at the bottom right";
        // The corner the stroke does not touch. In a mirrored picture the stroke would start here,
        // and the two checks above would fail as well.
        EXPECT_FALSE(darkAt(sign.Box.right() - 4, sign.Box.top() + 4));
    }
    // The options live as long as the process, so the values are taken back for the tests that
    // follow.
    prmEngines::OptionManager()->GetOption("aoptCompanyName")->SetValue(std::string());
    prmEngines::OptionManager()->GetOption("aoptCompanyTaxNumber")->SetValue(std::string());
}

TEST_F(TstcReportsPrintsTest, TheFooterHoldsTheSalesTotalsAndTheTaxRowsTheirBuckets) {
    const Int64 bill = InvoiceSale();
    // The cells are chosen so that the footer and the tax rows can be checked against each other:
    // the totals of both have to come from the same 230 and 30.
    const kvtest::TReportDump dump =
        Print(Bag({{"BilID", std::to_string(bill)}}),
              {{"HeaderDetail", {"BilID"}},
               {"Detail", {"MatName", "BtmQnt", "BtmPrice", "BtmTax"}},
               {"FooterDetail", {"BilPreTax", "BtmTaxTotal", "BilPreTotal", "BilQnt", "BtmDiscountTotal"}},
               {"BilTaxesDetails", {"BtxTaxName", "BtxPreTax", "BtxTaxValue", "BtxCurPreTax"}}});
    const std::vector<std::string> lines = Lines(dump, {"FooterDetail", "BilTaxesDetails"});
    // One footer and two tax rows. An ASSERT, because the lines are read by index next.
    ASSERT_EQ(lines.size(), 3u) << dump.Text();
    EXPECT_EQ(lines[0], "FooterDetail -230 -30 -260 -4 0") << "sales go out: their quantities are negative";
    // The untaxed 30 has no row in BtmTaxes and is still stated, under the name of tax 0 and with
    // a tax of 0.
    EXPECT_EQ(lines[1], "BilTaxesDetails " + Classes->GetTaxName(0) + " -30 0 -30");
    // The two lines taxed at 15 % share one row: 100 + 100 taxed, 15 + 15 of tax.
    EXPECT_EQ(lines[2], "BilTaxesDetails ضريبة القيمة المضافة -200 -30 -200");
}

TEST_F(TstcReportsPrintsTest, TheTaxRowsStateWhatWasTaxedAfterTheBillsDiscount) {
    // 230 of lines less a bill discount of 23: the taxed 200 carries 20 of it, the untaxed 30 carries 3.
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    // The writer is used directly because Bill has no argument for a discount. 23 of 230 is a
    // tenth, so each line carries a tenth of its own amount.
    writer->SetDiscount(Currency(23));
    (void)Line(*writer, 3, 4, "2", 50, "15", -1);
    (void)Line(*writer, 6, 4, "1", 100, "15", -1);
    (void)Line(*writer, 4, 5, "1", 30, "0", -1);
    const Int64 bill = Save(*writer, false);
    TaxLines(bill);
    // The tax expected below is taken from the stored lines and not written out: 15 % of 90 for
    // each of the two taxed lines, 27 in all. A change in how the writer shares the discount shows
    // in both figures.
    const std::string tax = Sql("select sum(\"BtmTax\") from \"BilItems\" where \"BtmMaster\" = " + std::to_string(bill));
    const kvtest::TReportDump dump = Print(Bag({{"BilID", std::to_string(bill)}}),
                                           {{"HeaderDetail", {"BilID"}},
                                            {"BilTaxesDetails", {"BtxTaxName", "BtxPreTax", "BtxTaxValue"}},
                                            {"TotalTaxesDetails", {"BtxTaxName", "BtxPreTax"}}});
    const std::vector<std::string> lines = Lines(dump, {"BilTaxesDetails"});
    ASSERT_EQ(lines.size(), 2u) << dump.Text();
    // The untaxed line: 30 less its share of 3.
    EXPECT_EQ(lines[0], "BilTaxesDetails " + Classes->GetTaxName(0) + " -27 0") << dump.Text();
    // The taxed lines: 200 less their share of 20, with the sum of the stored taxes brought to the
    // same text form as the print's.
    EXPECT_EQ(lines[1], "BilTaxesDetails ضريبة القيمة المضافة -180 " + rtl::CurrToStr(stctest::WriterMoney(tax.c_str())))
        << dump.Text();
}

// A printed line's total is the line as the bill stores it and its screen
// shows it: its amount before the bill's discount of 23 with its tax after
// its share (100 less 10 taxed at 15 %: 113.50, twice), the untaxed 30 as it
// is; the bill's discount comes off the bill's total.
TEST_F(TstcReportsPrintsTest, APrintedLinesTotalIsItsAmountWithItsTaxAfterItsShareOfTheBillsDiscount) {
    std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
    writer->SetDiscount(Currency(23));
    (void)Line(*writer, 3, 4, "2", 50, "15", -1);
    (void)Line(*writer, 6, 4, "1", 100, "15", -1);
    (void)Line(*writer, 4, 5, "1", 30, "0", -1);
    // TaxLines is not called: the Detail cells have to show the tax of a line without any row in
    // BtmTaxes.
    const Int64 bill = Save(*writer, false);
    const kvtest::TReportDump dump = Print(Bag({{"BilID", std::to_string(bill)}}),
                                           {{"HeaderDetail", {"BilID"}}, {"Detail", {"BtmTax", "BtmTotal"}}});
    // Both taxed lines give the same text although one is 2 x 50 and the other 1 x 100: the total
    // follows from the amount, 100 + 13.5, and the sign from the sale.
    EXPECT_EQ(Lines(dump, {"Detail"}),
              (std::vector<std::string>{"Detail -13.5 -113.5", "Detail -13.5 -113.5", "Detail 0 -30"}))
        << dump.Text();
}

TEST_F(TstcReportsPrintsTest, TheMaterialSummaryAddsThePrintedLinesOnTheMaterialOrItsParent) {
    // Puts a material 2 above material 3, so the same bill can be summed under either name.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (2, 'مواد تموينية', true)");
    Run("update \"Materials\" set \"ElmParent\" = 2 where \"ElmID\" = 3");
    // Two lines of the same material, with 3 and 2, so that a summary which merely repeated the
    // lines would give two rows.
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "3", 10, "0"}, {3, "2", 10, "0"}});
    const std::string total = Sql("select sum(\"BtmTotal\") from \"BilItems\" where \"BtmMaster\" = " + std::to_string(bill));
    for (const bool parent : {false, true}) {
        SCOPED_TRACE(parent ? "on the parent" : "on the material");
        // UseMatParent is set in both runs, so neither depends on what the report does when it is
        // absent.
        const kvtest::TReportDump dump = Print(Bag({{"BilID", std::to_string(bill)}, {"UseMatParent", parent ? "True" : "False"}}),
                                               {{"MatBalancesDetails", {"MatName", "sumMatDebit", "sumMatCredit", "sumMatTotal"}}});
        const std::vector<std::string> lines = Lines(dump, {"MatBalancesDetails"});
        ASSERT_EQ(lines.size(), 1u) << dump.Text();
        // The quantities are split by direction and shown without a sign: nothing came in, 3 + 2 =
        // 5 went out. The parent changes the name in the row and leaves the figures alone.
        EXPECT_EQ(lines[0], std::string("MatBalancesDetails ") + (parent ? "مواد تموينية" : "سكر") + " 0 5 " +
                                rtl::CurrToStr(stctest::WriterMoney(total.c_str())))
            << dump.Text();
    }
}

TEST_F(TstcReportsPrintsTest, TwoBillsKeepTheirOwnTaxesAndTheFooterTheirSum) {
    const Int64 first = InvoiceSale();
    // Has one taxed line and no untaxed one. In the report's total the taxed amounts add up to 200
    // + 100 = 300 and the taxes to 30 + 15 = 45, while the untaxed 30 comes from the first bill
    // alone.
    const Int64 second = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 100, "15"}});
    TaxLines(second);
    // Kept after the run because the total rows are read from the report itself, not from the
    // dump.
    std::unique_ptr<TrepBilPrint> report;
    const kvtest::TReportDump dump = Print(Bag({{"BilID", std::to_string(first) + "-" + std::to_string(second)}}),
                                           {{"HeaderDetail", {"BilID"}},
                                            {"BilTaxesDetails", {"BtxTaxName", "BtxPreTax", "BtxTaxValue"}},
                                            {"TotalTaxesDetails", {"BtxTaxName", "BtxPreTax", "BtxTaxValue"}}},
                                           &report);
    // The report footer's rows are kept apart from the body's.
    std::vector<std::string> lines = Lines(dump, {"BilTaxesDetails"});
    // Goes through the footer rows by their links and builds the same text as Lines does, with an
    // empty text for a null cell. Rows without a section or of another section are passed over.
    for (TkvrRow* row = report->FooterItems()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() == nullptr || row->Section()->Name() != "TotalTaxesDetails") continue;
        std::string line = row->Section()->Name();
        for (TkvrCell* cell = row->First(); cell != nullptr; cell = cell->Next())
            line += " " + (cell->IsNull() ? std::string() : cell->AsString());
        lines.push_back(line);
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"BilTaxesDetails ضريبة القيمة المضافة -100 -15",
                                        "TotalTaxesDetails " + Classes->GetTaxName(0) + " -30 0",
                                        "TotalTaxesDetails ضريبة القيمة المضافة -300 -45"}))
        << dump.Text();
}

TEST_F(TstcReportsPrintsTest, ABillWhoseLinesStraddleAnotherBillsLinePrintsTwoBlocks) {
    const Int64 first = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 10, "0"}, {3, "2", 10, "0"}});
    const Int64 second = Bill(stctest::kindSale, stctest::accCustomer, -1, {{6, "4", 10, "0"}});
    // BtmNumber counts from 0, so this is the second line of the first bill. It is dated a day
    // after the other bill's line, which leaves that line between the two.
    Run("update \"BilItems\" set \"BtmDate\" = '2024-03-07' where \"BtmMaster\" = " + std::to_string(first) +
        " and \"BtmNumber\" = 1");
    Run("update \"BilItems\" set \"BtmDate\" = '2024-03-06' where \"BtmMaster\" = " + std::to_string(second));
    // Printed without a bill range, so the lines of the two bills follow each other by date. The
    // bill quantity in the footer starts anew with each block: -1 and -2 for the first bill, not
    // -3.
    const kvtest::TReportDump dump =
        Print(Bag(), {{"HeaderDetail", {"BilID"}}, {"Detail", {"BtmQnt"}}, {"FooterDetail", {"BilQnt"}}});
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(second);
    EXPECT_EQ(Lines(dump, {"HeaderDetail", "Detail", "FooterDetail"}),
              (std::vector<std::string>{"HeaderDetail " + a, "Detail -1", "FooterDetail -1", "HeaderDetail " + b,
                                        "Detail -4", "FooterDetail -4", "HeaderDetail " + a, "Detail -2",
                                        "FooterDetail -2"}))
        << dump.Text();
}

TEST_F(TstcReportsPrintsTest, SerialsAreJoinedBySlashes) {
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1, {{4, "2", 900, "0"}, {3, "1", 10, "0"}});
    Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (" +
        std::to_string(bill) + ", 0, 0, 'SN-A'), (" + std::to_string(bill) + ", 0, 1, 'SN-B')");
    const kvtest::TReportDump dump =
        Print(Bag({{"BilID", std::to_string(bill)}}), {{"BilSerialsDetails", {"MatName", "BilSerial"}}});
    EXPECT_EQ(Lines(dump, {"BilSerialsDetails"}), (std::vector<std::string>{"BilSerialsDetails ثلاجة SN-A / SN-B"}))
        << "the line without serials is left out";
}

TEST_F(TstcReportsPrintsTest, TheBalanceBeforeCountsLowerJournalsOfTheDayAndIsAskedOnlyWhenShown) {
    // These bills are saved with their vouchers, in the order of their amounts 100, 40 and 7; the
    // balances are running sums over them.
    const Int64 first = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 100, "0"}}, true);
    const Int64 second = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 40, "0"}}, true);
    const Int64 third = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "1", 7, "0"}}, true);
    const std::string range = std::to_string(first) + "-" + std::to_string(third);
    std::unique_ptr<TrepBilPrint> report;
    const kvtest::TReportDump dump = Print(Bag({{"BilID", range}}),
                                           {{"HeaderDetail", {"BilID", "BilAccBalanceBefore", "BilAccBalanceAfter"}}}, &report);
    // Worked out for the failure message below, to show what the voucher of the first bill put on
    // the customer; nothing is compared with it.
    const std::string customer = Sql("select sum(\"ItmDebit\") - sum(\"ItmCredit\") from \"VouItems\" v join \"Vouchers\" "
                                     "h on h.\"VouID\" = v.\"ItmMaster\" where v.\"ItmAccount\" = 501 and h.\"VouRefID\" = " +
                                     std::to_string(first));
    const std::vector<std::string> lines = Lines(dump, {"HeaderDetail"});
    ASSERT_EQ(lines.size(), 3u) << dump.Text();
    // Each bill starts where the one before ended: 0 + 100, then 100 + 40, then 140 + 7. The bills
    // are printed in one run, so a later bill of the range must not leak into the balance before.
    EXPECT_EQ(lines[0], "HeaderDetail " + std::to_string(first) + " 0 100") << dump.Text();
    EXPECT_EQ(lines[1], "HeaderDetail " + std::to_string(second) + " 100 140") << "bill " << first << " is on " << customer;
    EXPECT_EQ(lines[2], "HeaderDetail " + std::to_string(third) + " 140 147");
    // One query for each of the three bills, though each shows two balances: the one after is had
    // without asking again.
    EXPECT_EQ(report->AccBalanceQueries(), 3);
    std::unique_ptr<TrepBilPrint> without;
    (void)Print(Bag({{"BilID", range}}), {{"HeaderDetail", {"BilID", "BilTotal"}}}, &without);
    EXPECT_EQ(without->AccBalanceQueries(), 0) << "no balance cell: no voucher query";
}

TEST_F(TstcReportsPrintsTest, APrintOnceBillIsPrintedOnceByAClerkAndAgainByAnAdministrator) {
    // Both bills are made while the administrator is logged in; the clerk does nothing but print.
    const Int64 once = InvoiceSale(stcpKindOnce);
    const Int64 plain = InvoiceSale();
    AddUser("clerk", "[]");
    // Goes the way of a real print: AllowPrint decides, and HitPrinted logs the print when it was
    // allowed. The answer comes back through vAllowed so that the tests can check it beside the
    // count.
    const auto print = [this](const std::string& vBills, bool& vAllowed) {
        std::unique_ptr<TrepBilPrint> report;
        (void)Print(Bag({{"BilID", vBills}}), {{"HeaderDetail", {"BilID"}}}, &report);
        vAllowed = report->AllowPrint();
        if (vAllowed) report->HitPrinted();
    };
    // Reads the logged prints of a bill, which is what a later AllowPrint has to go by.
    const auto count = [this](Int64 vID) { return Session->ReportPrintCount("Bills", vID); };
    LogInAlone("clerk");
    bool allowed = false;
    print(std::to_string(once), allowed);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(count(once), 1);
    print(std::to_string(once), allowed);
    EXPECT_FALSE(allowed) << "a second print";
    // The first print was silent and the second was refused with one message.
    ASSERT_EQ(Messages->Shown.size(), 1u);
    EXPECT_EQ(Messages->Shown[0], prmLangs::_("accounts->msgIsPrinted"));
    EXPECT_EQ(count(once), 1) << "a refused print logs nothing";
    // A run of both bills is checked bill by bill.
    print(std::to_string(once) + "-" + std::to_string(plain), allowed);
    // One bill that was already printed is enough to refuse the run, and the other bill in it is
    // not logged either.
    EXPECT_FALSE(allowed);
    EXPECT_EQ(count(plain), 0);
    // A bill of a kind without the option prints again and again.
    print(std::to_string(plain), allowed);
    print(std::to_string(plain), allowed);
    EXPECT_TRUE(allowed);
    // Counts the two prints on its own; the refused run before them added nothing.
    EXPECT_EQ(count(plain), 2);
    LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    print(std::to_string(once), allowed);
    EXPECT_TRUE(allowed);
    EXPECT_EQ(count(once), 2) << "the administrator's reprint is logged";
}

TEST_F(TstcReportsPrintsTest, TheSignatureShowsOnlyOnTheBillItWasMadeFor) {
    const Int64 bill = InvoiceSale();
    // Has the same lines and amounts as the first bill, so the signature cannot be told apart by
    // figures and has to be tied to the bill itself.
    const Int64 other = InvoiceSale();
    const std::string signature = Signature(bill);
    Session->WriteBond("BilESign", "Data", bill, signature);
    Session->WriteBond("BilESign", "Data", other, signature);
    // Prints one bill and gives back the content of its signature cell, the bytes of the picture.
    // It is empty when the print shows no signature.
    const auto picture = [this](Int64 vBill) {
        std::unique_ptr<TrepBilPrint> report;
        const kvtest::TReportDump dump =
            Print(Bag({{"BilID", std::to_string(vBill)}}), {{"HeaderDetail", {"BilESign"}}}, &report);
        // at() throws when there is no header row, so a bill that did not print is not mistaken
        // for one without a signature.
        const kvtest::TReportDumpRow* row = dump.Of({"HeaderDetail"}).at(0);
        return row->Cell("BilESign");
    };
    const std::string shown = picture(bill);
    // An ASSERT, because the bytes are loaded as a picture next.
    ASSERT_FALSE(shown.empty());
    TPicture image;
    image.LoadFromBytes(TBytes(shown.begin(), shown.end()));
    EXPECT_LT(image.Width(), 240) << "the blank margins are cropped";
    EXPECT_LT(image.Height(), 120);
    EXPECT_EQ(picture(other), "") << "copied to another bill";
    // The amount is changed in the table after the signing. The bond is still there, but the hash
    // in it no longer matches the bill.
    Run("update \"Bills\" set \"BilCredit\" = \"BilCredit\" + 1 where \"BilID\" = " + std::to_string(bill));
    EXPECT_EQ(picture(bill), "") << "the bill changed after signing";
}

TEST_F(TstcReportsPrintsTest, TheAccountPrintSkipsRefusedAccountsAndStartsEachAccountOnItsFirstBill) {
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (503, 'مؤسسة الفجر')");
    // Lines of 2 x 10, then 3 x 10 + 1 x 5, then 4 x 10 for the other account: the footers have to
    // read 20, 35 and 40, each with its own quantity.
    const Int64 a1 = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "2", 10, "0"}});
    const Int64 a2 = Bill(stctest::kindSale, stctest::accCustomer, -1, {{3, "3", 10, "0"}, {6, "1", 5, "0"}});
    const Int64 b1 = Bill(stctest::kindSale, 503, -1, {{6, "4", 10, "0"}});
    (void)Bill(stctest::kindSale, stctest::accSupplier, -1, {{6, "1", 0, "0"}});
    // Bills that are owed: the supplier's only bill, of value 0, is refused.
    const StcPrintParams params = Bag({{"ShowNoValue", "False"}, {"ShowPaid", "False"}, {"ShowPartlyPaid", "True"},
                                       {"ShowNotPaid", "True"}});
    const kvtest::TReportDump dump =
        Print<TrepAccBilPrint>(params, {{"AccountsHeader", {"AccName"}},
                                        {"HeaderDetail", {"BilID"}},
                                        {"Detail", {"BtmQnt"}},
                                        {"FooterDetail", {"BilQnt", "BilPreTax"}},
                                        {"MatBalancesDetails", {"MatName", "sumMatCredit"}}});
    // The account's name stands once, before its first bill, and the supplier is absent
    // altogether. The summary at the end runs over both accounts: 1 + 4 = 5 of material 6 and 2 +
    // 3 = 5 of material 3.
    EXPECT_EQ(Lines(dump, {}), (std::vector<std::string>{
                                   "AccountsHeader شركة النور للتجارة", "HeaderDetail " + std::to_string(a1),
                                   "Detail -2", "FooterDetail -2 -20", "HeaderDetail " + std::to_string(a2),
                                   "Detail -3", "Detail -1", "FooterDetail -4 -35", "AccountsHeader مؤسسة الفجر",
                                   "HeaderDetail " + std::to_string(b1), "Detail -4", "FooterDetail -4 -40",
                                   "MatBalancesDetails أرز 5", "MatBalancesDetails سكر 5"}))
        << dump.Text();
    // Prepare builds the sections, so they are looked up after it. This print has no sections for
    // taxes and serials, and Find gives null for them.
    std::unique_ptr<TrepAccBilPrint> report = rtl::New<TrepAccBilPrint>(Bag());
    report->Prepare();
    EXPECT_EQ(report->Sections()->Find("BilTaxesDetails"), nullptr);
    EXPECT_EQ(report->Sections()->Find("TotalTaxesDetails"), nullptr);
    EXPECT_EQ(report->Sections()->Find("BilSerialsDetails"), nullptr);
}

// A viewer of the bill print opens for a user whose rights for the print's
// menu entry allow it, and for nobody else; the free print ignores those
// rights and opens its three viewers with its own right only.
TEST_F(TstcReportsPrintsTest, TheViewersAreTheOnesTheSeedsRightsAllow) {
    // The rights for the menu entry are named after the seed: its name, a point and the viewer's
    // name. The report gets the same text as SeedName.
    const std::string seed = "stcBillPrintSeed";
    AddUser("clerk", "[]");
    // Two viewers are allowed for the seed, and exactly these two have to be offered.
    AddUser("viewer", "[{\"Name\":\"" + seed + ".pmrBrowserViewer\",\"Security\":2},{\"Name\":\"" + seed +
                          ".pmrPDFPrintViewer\",\"Security\":2}]");
    // The seed allows the PDF viewer, but the viewer's own entry stands at 0, and that is enough
    // to withhold it.
    AddUser("denied", "[{\"Name\":\"" + seed + ".pmrPDFPrintViewer\",\"Security\":2},{\"Name\":\"pmrPDFPrintViewer\","
                      "\"Security\":0}]");
    // Holds the right of the free print and none for the seed, so the ordinary print offers
    // nothing while the free one does.
    AddUser("cashier", "[{\"Name\":\"" + std::string(TrepBilPrintFree::Privilege) + "\",\"Security\":2}]");
    const Int64 bill = InvoiceSale();
    const kvtest::TempDir dir;
    const auto names = [](const TpmrCustomReport& vReport) {
        std::vector<std::string> result;
        for (const auto& viewer : vReport.Viewers())
            result.push_back(viewer->Name());
        return result;
    };
    // Shown as a PDF: whether the viewer was there and the file was written.
    const auto pdf = [&](const std::string& vUser) {
        // A file for each user, so a PDF written for one cannot pass for another's.
        const std::string file = (dir.Path() / (vUser + ".pdf")).string();
        std::unique_ptr<TrepBilPrint> report = rtl::New<TrepBilPrint>(prmClasses::MakeParams(
            {"Viewer", "PDFExportFileName", "SeedName", "BilID"},
            {TValue::From(std::string("pmrPDFPrintViewer")), TValue::From(file), TValue::From(seed),
             TValue::From(std::to_string(bill))}));
        report->Prepare();
        const bool shown = report->Show();
        // Show alone is not trusted: the PDF has to exist on the disk as well.
        return shown && std::filesystem::exists(file);
    };
    const struct {
        const char* User;
        std::vector<std::string> Viewers;
        bool Opens;
    } cases[] = {
        {"clerk", {}, false},
        {"viewer", {"pmrBrowserViewer", "pmrPDFPrintViewer"}, true},
        {"denied", {}, false},
        {"cashier", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.User);
        LogInAlone(c.User);
        // The report is a temporary that lives to the end of the statement, and the names are
        // copied out of it before then.
        EXPECT_EQ(names(*rtl::New<TrepBilPrint>(Bag({{"SeedName", seed}}))), c.Viewers);
        EXPECT_EQ(pdf(c.User), c.Opens);
    }
    LogInAlone("clerk");
    EXPECT_TRUE(rtl::New<TrepBilPrintFree>(Bag({{"SeedName", seed}}))->Viewers().empty())
        << "the free print needs its own right";
    LogInAlone("cashier");
    // The three viewers do not include the PDF viewer, and the seed given here, for which this
    // user has no right, changes nothing.
    EXPECT_EQ(names(*rtl::New<TrepBilPrintFree>(Bag({{"SeedName", seed}}))),
              (std::vector<std::string>{"pmrBrowserViewer", "pmrPreviewViewer", "pmrPrintViewer"}))
        << "whatever the seed allows";
    LogInAlone(vqetest::sAdminName, vqetest::sAdminPassword);
    // The administrator gets as many viewers as there are viewer classes, with no rights listed
    // for the seed.
    EXPECT_EQ(rtl::New<TrepBilPrint>(Bag({{"SeedName", seed}}))->Viewers().size(),
              TpmrCustomReport::ViewerClasses().size());
    EXPECT_TRUE(pdf("admin"));
}

// The points the bill moved and the account's membership (its latest
// membership row) with the account's point balance.
TEST_F(TstcReportsPrintsTest, TheBillShowsItsPointsAndItsAccountsMembership) {
    const Int64 bill = InvoiceSale();
    // A second bill on the same account without points: it shows the same membership and balance
    // but 0 for its own points.
    const Int64 plain = InvoiceSale();
    const std::string account = std::to_string(stctest::accCustomer);
    Run("insert into \"Memberships\" (\"MshpID\", \"MshpName\", \"MshpCode\") values (7, 'العضوية الذهبية', 'G1'), "
        "(8, 'العضوية البلاتينية', 'P1')");
    // Two memberships for one account, the one with id 8 entered last. Its row brings 100 points,
    // and the 40 of the other must not appear in the balance.
    Run("insert into \"AccMemberships\" (\"AcmpAccount\", \"AcmpMembership\", \"AcmpPntDebit\", \"AcmpPntCredit\") "
        "values (" + account + ", 7, 0, 40), (" + account + ", 8, 0, 100)");
    // The third row has the bill's id but the guid 'Vouchers', so it belongs to another document.
    // It counts for the account and not for the bill: the balance is 100 + 12.5 - 2 - 20 = 90.5,
    // while the bill shows 2 and 12.5.
    Run("insert into \"PointData\" (\"PntdGuid\", \"PntdID\", \"PntdAccount\", \"PntdMembership\", \"PntdMuniment\", "
        "\"PntdDate\", \"PntdDebit\", \"PntdCredit\") values ('Bills', " + std::to_string(bill) + ", " + account +
        ", 8, " + std::to_string(stctest::kindSale) + ", '2024-03-05', 0, 12.5), ('Bills', " + std::to_string(bill) +
        ", " + account + ", 8, " + std::to_string(stctest::kindSale) + ", '2024-03-05', 2, 0), ('Vouchers', " +
        std::to_string(bill) + ", " + account + ", 8, 1, '2024-03-05', 20, 0)");
    const kvtest::TReportDump dump =
        Print(Bag({{"BilID", std::to_string(bill) + "-" + std::to_string(plain)}}),
              {{"HeaderDetail", {"BilID", "AccMembership", "AccPointBalance", "BilPntDebit", "BilPntCredit"}}});
    // Code and name are joined by the same helper the library offers, so the test does not fix how
    // the two are written together.
    const std::string membership = prmStrings::MergeCode("P1", "العضوية البلاتينية");
    EXPECT_EQ(Lines(dump, {"HeaderDetail"}),
              (std::vector<std::string>{"HeaderDetail " + std::to_string(bill) + " " + membership + " 90.5 2 12.5",
                                        "HeaderDetail " + std::to_string(plain) + " " + membership + " 90.5 0 0"}))
        << "the account's points: 100 + 12.5 credit, 2 + 20 debit; a document of another kind is not the bill's";
}

// A note altering two of a bill's five lines prints those two, with the
// note's quantities, taxes and totals, its header and its own e-invoice.
TEST_F(TstcReportsPrintsTest, ANotePrintsTheLinesItAltersWithItsOwnFigures) {
    // Materials 3 and 6 occur twice, so a note line has to find its bill line by number; the
    // material would not be enough.
    const Int64 bill = Bill(stctest::kindSale, stctest::accCustomer, -1,
                            {{3, "1", 100, "15"}, {6, "2", 20, "0"}, {4, "1", 30, "15"}, {3, "3", 5, "0"},
                             {6, "1", 7, "0"}});
    const std::string id = std::to_string(bill);
    // The line numbers are read from the stored bill by their order and put into the note's data,
    // so the test does not depend on where the numbering starts.
    const std::string second = Sql("select \"BtmNumber\" from \"BilItems\" where \"BtmMaster\" = " + id +
                                   " order by \"BtmNumber\" offset 1 limit 1");
    const std::string third = Sql("select \"BtmNumber\" from \"BilItems\" where \"BtmMaster\" = " + id +
                                  " order by \"BtmNumber\" offset 2 limit 1");
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (41, 'إشعار دائن', 'SaleCreditNote')");
    // The items name their bill lines by bill id and line number and bring quantities, totals and
    // taxes of their own. Before tax they are 23 - 3 = 20 and 11.5 - 1.5 = 10.
    const std::string note = Sql(
        "insert into \"BilAlters\" (\"BaltMuniment\", \"BaltDate\", \"BaltRefID\", \"BaltRefMuniment\", \"BaltDoc\", "
        "\"BaltNote\", \"BaltData\") values (41, '2024-03-09', " + id + ", " + std::to_string(stctest::kindSale) +
        ", 'CN-77', 'خصم على الكمية', '{\"items\":[{\"ID\":" + id + ",\"Number\":" + second +
        ",\"Qnt\":1,\"Total\":23,\"Tax\":3},{\"ID\":" + id + ",\"Number\":" + third +
        ",\"Qnt\":1,\"Total\":11.5,\"Tax\":1.5,\"Note\":\"تالف\"}],\"links\":[{\"ID\":" + id + ",\"Muniment\":" +
        std::to_string(stctest::kindSale) + "}]}') returning \"BaltID\"");
    // A note on the same bill with an empty list of items.
    const std::string empty = Sql("insert into \"BilAlters\" (\"BaltMuniment\", \"BaltDate\", \"BaltRefID\", "
                                  "\"BaltData\") values (41, '2024-03-09', " + id + ", '{\"items\":[]}') returning \"BaltID\"");
    // One e-invoice for the bill and one for the note. They are told apart by the id together with
    // the kind, 41 for the note.
    Run("insert into \"EInvoices\" (\"EinvNumber\", \"EinvRefID\", \"EinvRefMuniment\") values ('INV-BILL', " + id +
        ", " + std::to_string(stctest::kindSale) + "), ('INV-NOTE', " + note + ", 41)");
    const std::vector<std::pair<std::string, std::vector<std::string>>> cells = {
        {"HeaderDetail", {"BilID", "BaltDoc", "BaltNote", "BilEInvoiceNumber"}},
        {"Detail", {"MatName", "BtmQnt", "BaltmMaster", "BaltmQnt", "BaltmTax", "BaltmTotal", "BaltmNote"}},
        {"FooterDetail", {"BaltPreTax", "BaltTax", "BaltTotal"}}};
    std::unique_ptr<TrepBilNotesPrint> report = rtl::New<TrepBilNotesPrint>(Bag({{"BilID", id}, {"BaltID", note}}));
    kvtest::TReportRunner runner(*report);
    for (const auto& [section, layouts] : cells)
        runner.Show(section, layouts);
    // BtmQnt still shows the bill's -2 and -1 beside the note's 1 and 1. The footer adds the
    // note's lines: 20 + 10 = 30, 3 + 1.5 = 4.5 and 23 + 11.5 = 34.5.
    const std::vector<std::string> expected = {"HeaderDetail " + id + " CN-77 خصم على الكمية INV-NOTE",
                                               "Detail أرز -2 " + note + " 1 3 23 ",
                                               "Detail ثلاجة -1 " + note + " 1 1.5 11.5 تالف",
                                               "FooterDetail 30 4.5 34.5"};
    EXPECT_EQ(Lines(runner.Run(), {}), expected) << "lines of the note only; its e-invoice, not the bill's";
    // Show is not called again, as the cells placed for the first run are still in the report's
    // design. Totals left over from that run would double the footer to 60, 9 and 69.
    kvtest::TReportRunner again(*report);
    EXPECT_EQ(Lines(again.Run(), {}), expected) << "a second run of the object: the totals start again from 0";
    EXPECT_EQ(report->BaltTotal(), stctest::WriterMoney("34.5"));

    const kvtest::TReportDump none = Print<TrepBilNotesPrint>(Bag({{"BilID", id}, {"BaltID", empty}}), cells);
    EXPECT_EQ(Lines(none, {"Detail"}), std::vector<std::string>{}) << "a note without lines prints none";
    // The text begins with a digit, yet it must not be taken for note 1 or widen the choice of
    // notes.
    const kvtest::TReportDump junk = Print<TrepBilNotesPrint>(Bag({{"BilID", id}, {"BaltID", "1 or 1=1"}}), cells);
    EXPECT_EQ(Lines(junk, {"Detail"}), std::vector<std::string>{}) << "an id that is no number names no note";
}

TEST_F(TstcReportsPrintsTest, TheFreePrintOffersItsViewersOnlyWithItsOwnRight) {
    AddUser("clerk", "[]");
    // The right is named by the class's own constant, so the test follows if the name changes.
    AddUser("cashier", std::string("[{\"Name\":\"") + TrepBilPrintFree::Privilege + "\",\"Security\":2}]");
    LogInAlone("clerk");
    // No seed is given here, in contrast to the test of the viewers: the answer hangs on the free
    // print's right alone.
    EXPECT_TRUE(rtl::New<TrepBilPrintFree>(Bag())->Viewers().empty());
    LogInAlone("cashier");
    std::unique_ptr<TrepBilPrintFree> free = rtl::New<TrepBilPrintFree>(Bag());
    // Asked by name, one viewer at a time; FindViewer gives null for a viewer the user is not
    // offered.
    for (const char* viewer : {"pmrBrowserViewer", "pmrPreviewViewer", "pmrPrintViewer"})
        EXPECT_NE(free->FindViewer(viewer), nullptr) << viewer;
}
