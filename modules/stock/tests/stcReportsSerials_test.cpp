// The serial balances report on the bill writer's firm of the test
// PostgreSQL (stcReportsRunFirm.h): purchases and sales saved by the bill
// writer under ids past 32 bits, their lines' serials in "BtmSerials".
#include "modules/stock/reports/stcReportsSerials.h"

#include "modules/stock/tests/stcReportsRunFirm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using stctest::TstcReportsRunTest;

// Checks which serial balances TrepSerBalances lists and with what counts. Stock saves one
// purchase and one sale through the bill writer and then adds their serials straight to
// "BtmSerials", since a serial row needs the id of a saved bill. Listed runs the report with the
// given parameters and returns its detail rows as sorted text, so the tests compare contents and
// not row order. Each test calls Stock first and reads its expected rows off that one set of
// bills.
class TstcReportsSerialsTest : public TstcReportsRunTest {
public:
    // The serials of line vNumber of bill vBill, one row each.
    void Serials(Int64 vBill, Integer vNumber, const std::vector<std::string>& vSerials) {
        // Numbering restarts at 0 on each call, so all serials of one bill line belong in a single
        // call.
        Integer index = 0;
        for (const std::string& serial : vSerials)
            Run("insert into \"BtmSerials\" (\"BtsMaster\", \"BtsNumber\", \"BtsIndex\", \"BtsSerial\") values (" +
                std::to_string(vBill) + ", " + std::to_string(vNumber) + ", " + std::to_string(index++) + ", " +
                prmSQL::SQLStr(serial).str() + ")");
    }

    // The fridges: SN-1 bought and sold, SN-2 bought twice, SN-3 only sold;
    // a serial of quotes and wildcards and its look-alike; SN-SHARED on the
    // fridge and on sugar.
    void Stock() {
        const Int64 buy = Bill(stctest::kindBuy, stctest::accSupplier, 1,
                               {{4, "1", 900, "0"}, {4, "1", 900, "0"}, {4, "1", 900, "0"}, {3, "1", 10, "0"}});
        Serials(buy, 0, {"SN-1", "SN-2", "O'Hara%_\\1"});
        // SN-2 stands on two lines of the same purchase, which is what gives it a debit of 2 and a
        // balance of 2.
        Serials(buy, 1, {"SN-2", "OXHaraab1"});
        Serials(buy, 2, {"SN-SHARED"});
        Serials(buy, 3, {"SN-SHARED"});
        const Int64 sale = Bill(stctest::kindSale, stctest::accCustomer, -1, {{4, "1", 1200, "0"}, {4, "1", 1200, "0"}});
        Serials(sale, 0, {"SN-1"});
        // No purchase carries SN-3, so its balance is 0 - 1 = -1, the one negative balance of the
        // set.
        Serials(sale, 1, {"SN-3"});
    }

    std::vector<std::string> Listed(const std::vector<std::pair<std::string, std::string>>& vParams) {
        const kvtest::TReportDump dump = RunReport<TrepSerBalances>(
            Bag(vParams), {{"Detail", {"MatName", "BtsSerial", "BtsDebit", "BtsCredit", "BtsBalance"}}});
        std::vector<std::string> lines = Lines(dump, {"Detail"});
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

} // namespace

TEST_F(TstcReportsSerialsTest, TheFlagsChooseTheBalancesListed) {
    Stock();
    const std::string sold = "Detail ثلاجة SN-1 1 1 0";
    const std::string twice = "Detail ثلاجة SN-2 2 0 2";
    const std::string oversold = "Detail ثلاجة SN-3 0 1 -1";
    const std::string quoted = "Detail ثلاجة O'Hara%_\\1 1 0 1";
    const std::string alike = "Detail ثلاجة OXHaraab1 1 0 1";
    const std::string sharedFridge = "Detail ثلاجة SN-SHARED 1 0 1";
    const std::string sharedSugar = "Detail سكر SN-SHARED 1 0 1";
    // Each flag admits one sign of balance: ShowZero the 0 of SN-1, ShowDebit the positive ones,
    // ShowCredit the -1 of SN-3. With all three off the list is empty.
    struct TCase {
        const char* Name;
        const char* Zero;
        const char* Debit;
        const char* Credit;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"zero only", "True", "False", "False", {sold}},
        {"debit only", "False", "True", "False", {quoted, alike, twice, sharedSugar, sharedFridge}},
        {"credit only", "False", "False", "True", {oversold}},
        {"all three", "True", "True", "True", {quoted, alike, sold, twice, oversold, sharedSugar, sharedFridge}},
        {"none", "False", "False", "False", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> expected = c.Lines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listed({{"ShowZero", c.Zero}, {"ShowDebit", c.Debit}, {"ShowCredit", c.Credit}}), expected);
    }
    // Each row makes its material current and carries it as the row's serial.
    const kvtest::TReportDump dump =
        RunReport<TrepSerBalances>(Bag({{"ShowDebit", "True"}, {"Serial", "SN-SHARED"}}), {{"Detail", {"MatName"}}});
    std::vector<std::string> materials;
    // The row's "Serial" data holds the material's id and not the serial's text: both rows are
    // SN-SHARED, yet they give 3 for sugar and 4 for the fridge.
    for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
        materials.push_back(row->Data("Serial") + " " + row->Cell("MatName"));
    std::sort(materials.begin(), materials.end());
    EXPECT_EQ(materials, (std::vector<std::string>{"3 سكر", "4 ثلاجة"})) << dump.Text();
}

TEST_F(TstcReportsSerialsTest, TheSerialTextMatchesItsCharactersLiterallyAndIsBound) {
    Stock();
    // Taken as a wildcard, "%" or "_" would match all seven balances; taken literally each finds
    // only the O'Hara serial. The text may sit anywhere in the serial, as "a%_\" does in the
    // middle of O'Hara%_\1.
    struct TCase {
        const char* Serial;
        std::vector<std::string> Lines;
    } const cases[] = {
        {"O'Hara", {"Detail ثلاجة O'Hara%_\\1 1 0 1"}},
        {"%_", {"Detail ثلاجة O'Hara%_\\1 1 0 1"}},
        {"a%_\\", {"Detail ثلاجة O'Hara%_\\1 1 0 1"}},
        {"_", {"Detail ثلاجة O'Hara%_\\1 1 0 1"}},
        {"%", {"Detail ثلاجة O'Hara%_\\1 1 0 1"}},
        {"SN-", {"Detail ثلاجة SN-1 1 1 0", "Detail ثلاجة SN-2 2 0 2", "Detail ثلاجة SN-3 0 1 -1",
                 "Detail ثلاجة SN-SHARED 1 0 1", "Detail سكر SN-SHARED 1 0 1"}},
        {"'; drop table \"BtmSerials\"; --", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Serial);
        std::vector<std::string> expected = c.Lines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Listed({{"Serial", c.Serial}, {"ShowZero", "True"}, {"ShowDebit", "True"}, {"ShowCredit", "True"}}),
                  expected);
        // This report is prepared but not run, only to read its statement. Because "%" and "_" are
        // among the cases, the statement may hold neither character anywhere, not even in an alias
        // or a fixed pattern.
        std::unique_ptr<TrepSerBalances> report = rtl::New<TrepSerBalances>(Bag({{"Serial", c.Serial}}));
        report->Prepare();
        EXPECT_EQ(report->MakeSQL().find(c.Serial), std::string::npos) << "the text is bound";
    }
    // Stock writes 3 + 2 + 1 + 1 serials for the purchase and 2 for the sale; all 9 must still be
    // there after the case that spells a drop statement.
    EXPECT_EQ(Sql("select count(*) from \"BtmSerials\""), "9");
}

TEST_F(TstcReportsSerialsTest, TheMaterialsOfTheReportRestrictAndEveryLineCounts) {
    Stock();
    // A line of another day and warehouse still counts.
    const Int64 late = Bill(stctest::kindSale, stctest::accCustomer, -1, {{4, "1", 1200, "0"}});
    // Date and warehouse are changed on the stored line, after the bill is saved, which puts it
    // outside the period and warehouse asked for below.
    Run("update \"BilItems\" set \"BtmDate\" = '2025-01-01', \"BtmWarehouse\" = 102 where \"BtmMaster\" = " +
        std::to_string(late));
    Serials(late, 0, {"SN-2"});
    // The fridge also has an SN-SHARED, so a filter on the serial alone would not give this single
    // row.
    EXPECT_EQ(Listed({{"Material", "3"}, {"ShowDebit", "True"}, {"ShowZero", "True"}}),
              (std::vector<std::string>{"Detail سكر SN-SHARED 1 0 1"}));
    // Two purchases less the late sale give 2 1 1. If the dates or the warehouse restricted the
    // lines, the late sale would drop out and the row would read 2 0 2.
    EXPECT_EQ(Listed({{"Material", "4"}, {"Serial", "SN-2"}, {"ShowDebit", "True"}, {"FromDate", "2024-03-01"},
                      {"ToDate", "2024-03-31"}, {"Warehouse", "101"}}),
              (std::vector<std::string>{"Detail ثلاجة SN-2 2 1 1"}));
}
