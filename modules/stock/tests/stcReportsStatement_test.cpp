// The stock section of the statement of account, the bills section of the
// audit report and what the stock library registers with both, on the bill
// writer's firm of the test PostgreSQL (stcWriterFirm.h): vouchers of May
// 2024 written as rows, sales saved by the bill writer in later journals,
// ids past 32 bits.
#include "modules/stock/reports/stcReportsAudits.h"
#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/tests/stcWriterFirm.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "modules/accounting/reports/vqaReportsActivities.h"
#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/admin/vqdbaReports.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using stctest::TstcWriterFirmTest;
using StcStParams = std::shared_ptr<IMiscParams>;

// Runs the statement of account and the audit report headless over a small firm and compares their
// rows as short texts. SetUp stores three vouchers of one customer with fixed ids and then moves
// the journal and bill sequences past them, so that sales saved later by the bill writer sort
// after a voucher of the same day. Tests add sales with Sale, give them taxes, prices or
// descriptor values by SQL, and read the result through Statement or a runner of their own. The
// last test needs no firm and looks only at the registered sections.
class TstcReportsStatementTest : public TstcWriterFirmTest {
public:
    // Agents and document kinds are registered ahead of the base SetUp, so no second log-in is
    // needed here, unlike in stcReportsRunFirm.h, which registers its agent afterwards.
    void SetUp() override {
        // The reports read the accounting agent beside the stock agent, and
        // the document-kind numbers the stock plug-in's seeds name.
        RegisterAgents<TAccAgent>("TAccAgent");
        // The place in the array gives the number: mkBuy is 10, mkSale 11, and so on to mkProd at
        // 15. The update of "Muniments" below uses the same numbers, so the two must change
        // together.
        const char* const kinds[] = {"mkBuy", "mkSale", "mkRetBuy", "mkRetSale", "mkTrans", "mkProd"};
        // SetUp runs for every test, while a kind may still be registered from an earlier one;
        // only numbers not found yet are added.
        for (Integer i = 0; i < 6; ++i)
            if (vqClasses::MunClasses()->GetMunKinds(10 + i).Hit == 0) vqClasses::RegisterMunKind(10 + i, kinds[i]);
        TstcWriterFirmTest::SetUp();
        // A skip or a failed assertion inside the base SetUp returns only from that method, so it
        // has to be asked for again before any SQL runs.
        if (IsSkipped() || HasFatalFailure()) return;
        // The document kinds of the firm's bill kinds, as a kind's card stores them.
        Run("update \"Muniments\" set \"MunKind\" = case \"MunID\" when 31 then 10 when 32 then 11 when 33 then 13 "
            "when 34 then 14 when 35 then 15 when 36 then 11 end where \"MunID\" between 31 and 36");
        Run("delete from \"BilItems\" where \"BtmMaster\" = 900");
        // The deletion also leaves an audit row for bill 900, which the audit test expects to find
        // as "900|D".
        Run("delete from \"Bills\" where \"BilID\" = 900");
        // Kind 30 is the one that Voucher writes into its journals, vouchers and lines, so it is
        // stored before the first voucher.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\", \"MunIsInternal\", "
            "\"MunCategory\") values (30, 'سند قيد', 0, '', false, '')");
        // The first two numbers are the voucher and its journal, both counted from the bases in
        // Voucher and JurID: voucher 5 becomes 9000000005 in journal 7000000005.
        Voucher(1, 1, "2024-05-01", "500");
        Voucher(5, 5, "2024-05-05", "80");
        Voucher(9, 9, "2024-05-09", "20");
        // The bills' journals come after the vouchers'.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "8000000000) from information_schema.columns where table_name = 'Journals' and column_name = 'JurID'");
        // The sequence's name is cut out of the column default, and nextval then continues above
        // 5000000000, more than 32 bits can hold. Journals likewise continue above 8000000000,
        // beyond the vouchers' 7000000009.
        Run("select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, "
            "5000000000) from information_schema.columns where table_name = 'Bills' and column_name = 'BilID'");
    }

    // The wide literal makes the sum 64-bit; the result is text because it goes straight into SQL.
    static std::string JurID(Integer vNumber) { return std::to_string(7000000000LL + vNumber); }

    // A voucher of the customer against the sales account.
    void Voucher(Integer vNumber, Integer vJournal, const std::string& vDate, const std::string& vDebit) {
        // The journal refers to the voucher by this id and the voucher refers back to the journal,
        // so both ids are worked out before either row is written.
        const std::string id = std::to_string(9000000000LL + vNumber);
        Run("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\") "
            "values (" +
            JurID(vJournal) + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Run("insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", \"VouNote\") values (" +
            id + ", " + JurID(vJournal) + ", 30, '" + vDate + "', 'سند رقم " + std::to_string(vNumber) + "')");
        // Both lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (const auto& [number, account, debit, credit] :
             {std::tuple{1, stctest::accCustomer, vDebit, std::string("0")},
              std::tuple{2, stctest::accSales, std::string("0"), vDebit}})
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number) + ", 30, " +
                      std::to_string(account) + ", " + JurID(vJournal) + ", '" + vDate + "', 1, 1, " + debit + ", " +
                      credit + ", " + debit + ", " + credit + ", false)";
        Run("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
            "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
            "\"ItmIsAuto\") values " +
            values);
    }

    // A sale of the customer on 2024-05-vDay, without its voucher.
    Int64 Sale(int vDay, const std::vector<std::tuple<Integer, const char*, double>>& vLines) {
        std::unique_ptr<TBilWriter> writer = Writer(stctest::kindSale, stctest::accCustomer);
        writer->SetDate(rtl::EncodeDate(2024, 5, static_cast<Word>(vDay)));
        // Material 4 goes in with class 5 and the others with class 4, the same rule as in
        // stcReportsRunFirm.h; -1 is the direction of a sale.
        for (const auto& [material, qnt, price] : vLines)
            (void)Line(*writer, material, material == 4 ? 5 : 4, qnt, price, "0", -1);
        return Save(*writer, false);
    }
    // Replaces the whole tax text of a bill that is already saved. The JSON is set between single
    // quotes as it stands, so it may not contain an apostrophe.
    void Taxes(Int64 vBill, const std::string& vJson) {
        Run("update \"BilInfo\" set \"BinfTaxes\" = '" + vJson + "' where \"BinfMaster\" = " + std::to_string(vBill));
    }

    // The cells to show in each stock section of the statement. An empty list means that Statement
    // does not show the section at all; by default the bill and its lines are shown and the taxes
    // are not.
    struct TDesign {
        std::vector<std::string> Provider{"BilID", "BilTotal"};
        std::vector<std::string> Lines{"MatName", "BtmCredit"};
        std::vector<std::string> Taxes;
    };
    // "V <voucher>", "B <bill> <total>", "L <material> <quantity>", "T <tax> <value>" per row.
    std::vector<std::string> Statement(const StcStParams& vParams, const TDesign& vDesign,
                                       Integer* vExecutions = nullptr) {
        auto report = rtl::New<TrepAccEntire>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("AccountsHeader", {"AccName"});
        runner.Show("ItmDetails", {"VouID"});
        if (!vDesign.Provider.empty()) runner.Show("TstcAccEntireProvider", vDesign.Provider);
        if (!vDesign.Lines.empty()) runner.Show("TstcAccEntireProviderBTM", vDesign.Lines);
        if (!vDesign.Taxes.empty()) runner.Show("TstcAccEntireProviderBTX", vDesign.Taxes);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow& row : dump.Rows) {
            // Voucher ids have ten digits, so substr(9) keeps the last one: 9000000005 gives "V
            // 5". This suits the voucher numbers 1 to 9 only.
            if (row.Section == "ItmDetails") lines.push_back("V " + row.Cell("VouID").substr(9));
            // The bill's cells are joined in the order the design names them, so the default
            // design gives the id and then the total.
            if (row.Section == "TstcAccEntireProvider") {
                std::string text = "B";
                for (const kvtest::TReportDumpCell& cell : row.Cells)
                    text += " " + cell.Text;
                lines.push_back(text);
            }
            if (row.Section == "TstcAccEntireProviderBTM")
                lines.push_back("L " + row.Cell("MatName") + " " + row.Cell("BtmCredit"));
            if (row.Section == "TstcAccEntireProviderBTX")
                lines.push_back("T " + row.Cell("MtxName") + " " + row.Cell("MtxValue"));
        }
        // The counter is read after the run, while the report that owns the provider still exists.
        // A result of -1 means that the report has no such provider, which keeps that case apart
        // from 0 executions.
        if (vExecutions != nullptr) {
            auto* provider = report->Providers()->Find<TstcAccEntireProvider>();
            *vExecutions = provider != nullptr ? provider->Executions() : -1;
        }
        return lines;
    }
    // Each call makes a new bag, so a test may add parameters to its own without touching another
    // statement.
    static StcStParams Customer() {
        StcStParams params = prmClasses::MakeParams();
        params->GetParam("Account")->SetAsInteger(stctest::accCustomer);
        return params;
    }
};

} // namespace

TEST_F(TstcReportsStatementTest, BillLinesPrintAmongTheVouchersByDateThenJournal) {
    // Material 7 must exist before a sale names it.
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (7, 'Zinc sheet "
        "2mm', 4, 0)");
    const Int64 first = Sale(5, {{3, "2", 10}, {7, "1", 4}});
    const Int64 last = Sale(20, {{3, "1", 10}});
    const std::string a = std::to_string(first);
    const std::string b = std::to_string(last);
    // On 5 May the voucher comes first because its journal 7000000005 is below the sale's, which
    // starts past 8000000000. The sale's total is 2 x 10 + 1 x 4 = 24 and prints as -24, while its
    // lines show plain quantities.
    const std::vector<std::string> expected = {"V 1", "V 5", "B " + a + " -24", "L سكر 2", "L Zinc sheet 2mm 1", "V 9",
                                               "B " + b + " -10", "L سكر 1"};
    Integer executions = 0;
    EXPECT_EQ(Statement(Customer(), TDesign{}, &executions), expected);
    // Two bills and three lines come from a single execution, so the query is not repeated for
    // each voucher or bill.
    EXPECT_EQ(executions, 1);
}

TEST_F(TstcReportsStatementTest, FromLastProcHidesTheLinesUpToTheAccountsLastProcess) {
    const Int64 early = Sale(5, {{3, "2", 10}});
    const Int64 late = Sale(20, {{3, "1", 10}});
    // The bill's journal number comes from its sequence, so it is read back and not assumed; it
    // becomes the id of the process below.
    const std::string journal = Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + std::to_string(early));
    // The process recorded on the early bill's day in its journal: that bill is hidden.
    Run("insert into \"AccProcs\" (\"AcpsID\", \"AcpsAccount\", \"AcpsDate\") values (" + journal + ", " +
        std::to_string(stctest::accCustomer) + ", '2024-05-05')");
    StcStParams params = Customer();
    params->GetParam("FromLastProc")->SetAsBoolean(true);
    std::vector<std::string> bills;
    // Only bill rows are kept, cut down to the id: the text between "B " and the next space.
    for (const std::string& line : Statement(params, TDesign{}))
        if (line.rfind("B ", 0) == 0) bills.push_back(line.substr(2, line.find(' ', 2) - 2));
    // The early bill has the very date and journal of the process, so the limit itself is hidden
    // as well; the bill of 20 May lies past it and stays.
    EXPECT_EQ(bills, std::vector<std::string>{std::to_string(late)});
}

TEST_F(TstcReportsStatementTest, TheTaxesSectionAloneRunsTheQueryAndNoArrayAddsNoTax) {
    const Int64 taxed = Sale(5, {{3, "2", 10}});
    const Int64 plain = Sale(6, {{3, "1", 10}});
    // Two entries of the same tax on one bill must print as one row of 3 + 0.5 = 3.5.
    Taxes(taxed, "[{\"BtxTax\": 8, \"BtxTaxValue\": 3}, {\"BtxTax\": 8, \"BtxTaxValue\": 0.5}]");
    // A single object where a list is expected: it must neither stop the report nor add its 1000
    // to the tax.
    Taxes(plain, "{\"BtxTax\": 8, \"BtxTaxValue\": 1000}");
    // Starting from -1 makes the later 0 meaningful: the provider was found and did not run its
    // query.
    Integer executions = -1;
    TDesign none;
    // Taxes is empty by default, so clearing these two lists leaves none of the three stock
    // sections shown.
    none.Provider.clear();
    none.Lines.clear();
    EXPECT_EQ(Statement(Customer(), none, &executions), (std::vector<std::string>{"V 1", "V 5", "V 9"}));
    EXPECT_EQ(executions, 0);
    // Only the taxes section is shown now; it must set off the query although the bill and line
    // sections above it are hidden.
    TDesign taxes = none;
    taxes.Taxes = {"MtxName", "MtxValue"};
    const std::vector<std::string> lines = Statement(Customer(), taxes, &executions);
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("T ضريبة القيمة المضافة 3.5")), 1)
        << testing::PrintToString(lines);
}

// The price kinds and the materials' units and prices of the price tests:
// sugar (3) in sacks (base) and cartons of 12, the zinc sheet (7) in cartons.
class TstcReportsStatementPricesTest : public TstcReportsStatementTest {
public:
    // Adds its rows on top of the base firm, and repeats the check because the base SetUp may have
    // stopped early.
    void SetUp() override {
        TstcReportsStatementTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (7, 'Zinc "
            "sheet 2mm', 4, 0)");
        // The first name is stored with a space on either side, while PriceLines looks for its
        // layout without them.
        Run("insert into \"Prices\" (\"SelmID\", \"SelmName\") values (7, ' سعر الجملة '), (8, 'سعر المفرق')");
        Run("insert into \"Units\" (\"SelmID\", \"SelmName\") values (50, 'كيس'), (51, 'كرتونة')");
        // The carton (51) is the base unit of the zinc sheet but only the second unit of sugar, so
        // the base has to be found for each material separately.
        Run("insert into \"MatUnits\" (\"MtuElement\", \"MtuNumber\", \"MtuUnity\", \"MtuExchange\", \"MtuIsBase\") "
            "values (3, 0, 50, 1, true), (3, 1, 51, 12, false), (7, 0, 51, 1, true)");
        // The sugar carton prices are not 12 times the sack prices: 28 against 12 x 2.5 = 30, and
        // 37 against 12 x 3.25 = 39. A price taken or converted from the carton would therefore
        // differ from the expected one. The sheet has no price of kind 7, which shows as 0.
        Run("insert into \"MatPrices\" (\"MtpElement\", \"MtpPrice\", \"MtpUnity\", \"MtpValue\") values (3, 7, 50, "
            "2.5), (3, 7, 51, 28), (3, 8, 50, 3.25), (3, 8, 51, 37), (7, 8, 51, 999999999999.9999)");
    }
    // The bill-lines rows: "<material>|<cell>|..." with the named price cells.
    std::vector<std::string> PriceLines(const std::vector<std::string>& vPrices, bool& vWholesale, bool& vRetail) {
        auto report = rtl::New<TrepAccEntire>(Customer());
        kvtest::TReportRunner runner(*report);
        // A price kind has a layout only when the logged-in user may see it, so a null result here
        // means that the kind is not offered.
        vWholesale = report->Groups()->FindLayout("سعر الجملة") != nullptr;
        vRetail = report->Groups()->FindLayout("سعر المفرق") != nullptr;
        // Price kinds without a layout are left out of the request, so a row has one cell fewer
        // for each of them: "سكر|3.25" for the user with the retail kind only.
        std::vector<std::string> shown{"MatName"};
        for (const std::string& price : vPrices)
            if (report->Groups()->FindLayout(price) != nullptr) shown.push_back(price);
        runner.Show("ItmDetails", {"VouID"});
        runner.Show("TstcAccEntireProviderBTM", shown);
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> lines;
        for (const kvtest::TReportDumpRow* row : dump.Of({"TstcAccEntireProviderBTM"})) {
            std::string text;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += (text.empty() ? "" : "|") + cell.Text;
            lines.push_back(text);
        }
        return lines;
    }
};

TEST_F(TstcReportsStatementPricesTest, EachGrantedPriceKindShowsTheMaterialsPriceInItsBaseUnit) {
    (void)Sale(5, {{3, "2", 10}, {7, "1", 4}});
    // The grant names the price kind by its text, which has to equal the name stored in "Prices".
    AddUser("pricer", "[{\"Name\":\"سعر المفرق\",\"Security\":2}]");
    struct TCase {
        const char* Name;
        const char* Login; // nullptr: the administrator
        bool Wholesale, Retail;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"the administrator sees both kinds",
         nullptr,
         true,
         true,
         {"سكر|2.5|3.25", "Zinc sheet 2mm|0|999999999999.9999"}},
        {"a user granted the retail kind only", "pricer", false, true, {"سكر|3.25", "Zinc sheet 2mm|999999999999.9999"}},
    };
    // The administrator's case must stay first: it uses the session left by SetUp, and nothing
    // logs the administrator in again after LogInAlone.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Login != nullptr) LogInAlone(c.Login);
        bool wholesale = false;
        bool retail = false;
        // This call also sets the two flags, so it has to come before the checks on them.
        EXPECT_EQ(PriceLines({"سعر الجملة", "سعر المفرق"}, wholesale, retail), c.Lines);
        EXPECT_EQ(wholesale, c.Wholesale) << "the kind's name, trimmed, names its layout";
        EXPECT_EQ(retail, c.Retail);
    }
}

TEST_F(TstcReportsStatementTest, DescriptorCellsReadTheBillsAndTheLinesOwnValues) {
    Run("insert into \"Materials\" (\"ElmID\", \"ElmName\", \"MatClass\", \"MatCostWay\") values (7, 'Zinc sheet "
        "2mm', 4, 0)");
    // "DscGuids" ties each descriptor to one kind of owner: 41 to bills, 42 to bill lines, 43 to
    // materials and 44 to voucher lines.
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscGuids\") values "
        "(41, 'رقم الطلبية', 0, 'Text', '{Bills}'), (42, 'ملاحظة السطر', 0, 'Text', '{BilItems}'), (43, 'بلد "
        "المنشأ', 0, 'Text', '{Materials}'), (44, 'مرجع القيد', 0, 'Text', '{VouItems}')");
    const Int64 first = Sale(5, {{3, "2", 10}, {7, "1", 4}});
    const Int64 second = Sale(20, {{3, "1", 10}});
    const std::string a = std::to_string(first);
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "values ('Bills', " + a + ", 0, 41, 'ط-٢٠٢٤/٧٧'), ('Materials', 3, 0, 43, 'المملكة العربية السعودية'), "
        "('VouItems', 9000000005, 1, 44, 'قيد الخامس من مايو'), "
        // Values of the other kind under each number: never read.
        "('BilItems', " + a + ", 0, 41, 'not the bill''s'), ('Bills', " + a + ", 0, 42, 'not the line''s')");
    // The line numbers are taken from the stored bill lines, so each text follows its material
    // whatever number the writer gave the line.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\") "
        "select 'BilItems', \"BtmMaster\", \"BtmNumber\", 42, case \"BtmElement\" when 3 then 'تسليم فوري' else "
        "'لوح مقصوص على المقاس' end from \"BilItems\" where \"BtmMaster\" = " + a);
    const std::string bill = vqeClasses::DscField(41, "Bills", false);
    const std::string line = vqeClasses::DscField(42, "BilItems", false);
    const std::string material = vqeClasses::DscField(43, "Materials", false);
    auto report = rtl::New<TrepAccEntire>(Customer());
    kvtest::TReportRunner runner(*report);
    runner.Show("ItmDetails", {"VouID", vqeClasses::DscField(44, "VouItems", false)});
    // The bill's row also asks for the line and material cells, which it fills from its first
    // line.
    runner.Show("TstcAccEntireProvider", {"BilID", bill, line, material});
    runner.Show("TstcAccEntireProviderBTM", {"MatName", line, bill, material});
    const kvtest::TReportDump dump = runner.Run();
    std::vector<std::string> rows;
    for (const kvtest::TReportDumpRow* row :
         dump.Of({"ItmDetails", "TstcAccEntireProvider", "TstcAccEntireProviderBTM"})) {
        std::string text = row->Section == "ItmDetails" ? "V" : row->Section == "TstcAccEntireProvider" ? "B" : "L";
        // The first cell follows the letter after a space and later ones after a bar, so an empty
        // cell remains visible: "V 9000000001|" is a voucher without a descriptor value.
        for (const kvtest::TReportDumpCell& cell : row->Cells)
            text += (text.size() == 1 ? " " : "|") + cell.Text;
        rows.push_back(text);
    }
    const std::string saudi = "المملكة العربية السعودية";
    // The second bill has no values of its own or on its line, but it sells sugar too, so the
    // value of material 3 still shows in its last cell. The zinc sheet has no material value and
    // its row ends in a bare bar.
    const std::vector<std::string> expected = {
        "V 9000000001|",
        "V 9000000005|قيد الخامس من مايو",
        // The bill's row: its own value and its first line's.
        "B " + a + "|ط-٢٠٢٤/٧٧|تسليم فوري|" + saudi,
        "L سكر|تسليم فوري|ط-٢٠٢٤/٧٧|" + saudi,
        "L Zinc sheet 2mm|لوح مقصوص على المقاس|ط-٢٠٢٤/٧٧|",
        "V 9000000009|",
        // A bill without values shows its cells empty.
        "B " + std::to_string(second) + "|||" + saudi,
        "L سكر|||" + saudi,
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(TstcReportsStatementTest, TheBillsAuditRowsCarryTheNamesTheBillNames) {
    const Int64 bill = Sale(5, {{3, "2", 10}});
    // Runs the audit report for all three actions and joins each bill row's cells with bars. An
    // empty vProvider leaves the parameter unset, so no provider is singled out.
    const auto run = [&](const std::string& vProvider) {
        StcStParams params = prmClasses::MakeParams();
        for (const char* action : {"Insert", "Update", "Delete"})
            params->GetParam(action)->SetAsBoolean(true);
        if (!vProvider.empty()) params->GetParam("Provider")->SetAsString(vProvider);
        auto report = rtl::New<TrepAudits>(params);
        kvtest::TReportRunner runner(*report);
        runner.Show("TBilAuditsProvider", {"AdtKey", "AdtAction", "BilMuniment", "BaccName", "BwhrName", "BrawName",
                                           "BwrtName", "BdlrName", "BilCount"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        for (const kvtest::TReportDumpRow* row : dump.Of({"TBilAuditsProvider"})) {
            std::string text;
            for (const kvtest::TReportDumpCell& cell : row->Cells)
                text += (text.empty() ? "" : "|") + cell.Text;
            rows.push_back(text);
        }
        return rows;
    };
    const std::vector<std::string> rows = run("");
    // The bill the writer saved names its account and warehouse, no raw
    // material account, destination warehouse or dealer.
    const std::string inserted = std::to_string(bill) + "|I|فاتورة مبيعات|شركة النور للتجارة|المستودع الرئيسي||||1";
    // The empty cells before the final 1 are the raw material account, the destination warehouse
    // and the dealer; the 1 is "BilCount" for a bill that still exists.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), inserted), 1) << testing::PrintToString(rows);
    // The firm's opening bill, deleted at the start, names nothing: its rows show all the same.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string("900|D|||||||0")), 1) << testing::PrintToString(rows);
    // Choosing the voucher provider must silence the bills section altogether, even though bill
    // audits exist.
    EXPECT_TRUE(run("TVouAuditsProvider").empty());
}

TEST(stcReportsRegister, LoadingTheLibraryRegistersTheSectionsOnceInOrder) {
    const TAccEntireProviders& providers = vqaReports::AccEntireProviders();
    // The names are copied into a vector so that the position of one section relative to the
    // others can be checked.
    std::vector<std::string> names;
    for (Integer i = 0; i < providers.Count(); ++i)
        names.push_back(providers.Items(i).Name());
    const auto at = std::find(names.begin(), names.end(), "TstcAccEntireProvider");
    ASSERT_NE(at, names.end());
    EXPECT_EQ(std::count(names.begin(), names.end(), "TstcAccEntireProvider"), 1);
    // At least four entries from the stock section on make the next three safe to read; the
    // assertion ends the test before an iterator could pass the end.
    ASSERT_GE(names.end() - at, 4);
    // The stock section stands directly before these three accounting sections, so a section
    // registered between them would break the order.
    EXPECT_EQ(*(at + 1), "TvqaAccProcsProvider");
    EXPECT_EQ(*(at + 2), "TvqaAccActivitiesProvider");
    EXPECT_EQ(*(at + 3), "TvqaAccCRMsProvider");
    // Asking again registers nothing more.
    vqaReports::RegisterAccEntireProviders();
    EXPECT_EQ(vqaReports::AccEntireProviders().Count(), providers.Count());
    std::vector<std::string> audits;
    const TAuditsProviders& registered = vqdbaReports::AuditsProviders();
    for (Integer i = 0; i < registered.Count(); ++i)
        audits.push_back(registered.Items(i).Name());
    // For the audit sections only the single registration is checked, not the position.
    EXPECT_EQ(std::count(audits.begin(), audits.end(), "TBilAuditsProvider"), 1);
}
