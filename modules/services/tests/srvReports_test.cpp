// The services reports on a firm database of the test PostgreSQL, run
// headless through the report runner of testing/: service bills written by
// the services agent under 64-bit ids, one header per bill and one detail
// per expense line, the running total, the paid and unpaid parts from the
// bill's journal, the selections (beneficiary account, direction, service,
// bill, note, descriptors), and the bills merged into the statement of
// account between its vouchers by date and journal.
#include "modules/services/srvReports.h"

#include "modules/services/srvClasses.h"
#include "modules/services/tests/srvSessionFirm.h"

#include "modules/accounting/reports/vqaReportsEntire.h"

#include "core/model/vqeClasses.h"
#include "core/model/vqeDscData.h"
#include "core/model/vqeFilters.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using srvtest::Money;
using vqetest::Exec;
using SrvRepParams = std::shared_ptr<IMiscParams>;

// The id lies past 2^32 (4294967296), so a bill id squeezed into 32 bits anywhere between the
// writer, the parameters and the report would turn into 1705032705 and match nothing. SetUp moves
// the id sequence so that the first bill written gets exactly this number.
constexpr Int64 srvrepFirstBill = 6000000001LL;

// Each value goes in as text whatever the parameter's kind, so a 64-bit id travels as its digits
// and a filter list as its object text. With no pairs the bag stays empty, which the tests use for
// a report without selections.
SrvRepParams SrvRepBag(const std::vector<std::pair<std::string, std::string>>& vValues = {}) {
    SrvRepParams params = prmClasses::MakeParams();
    for (const auto& [name, value] : vValues)
        params->GetParam(name)->SetAsString(value);
    return params;
}

// The object text of a filter list: one filter of the kind vClass per
// value, the value its text (or its data, for a kind of records).
std::string SrvRepFilters(const char* vClass, const std::vector<std::string>& vValues, bool vData = false) {
    TvqlFilterDataList list;
    for (const std::string& value : vValues) {
        // The kind is looked up by its class name, so a kind that is not registered shows only at
        // run time. The throw below then fails the test with the name instead of a null
        // dereference.
        std::unique_ptr<TCustomSQLFilter> filter = prmSQL::SQLFilterClasses().CreateFilter(vClass);
        if (filter == nullptr)
            throw std::runtime_error(std::string("the filter kind ") + vClass + " is not registered");
        // The two setters are not interchangeable: a note filter carries the words to look for as
        // its text, while a user filter carries the id of a record as its data. The caller picks
        // with vData.
        if (vData)
            filter->SetDataString(value);
        else
            filter->SetText(value);
        // The list takes ownership of the filter, so the pointer is empty after this line.
        list.Add(std::move(filter));
    }
    return list.GetAsString();
}

std::string SrvRepNoteFilters(const std::vector<std::string>& vTexts) {
    return SrvRepFilters("TsrvSbilNoteFilter", vTexts);
}

// The bill ids of the header rows, comma-separated.
std::string SrvRepHeaders(const kvtest::TReportDump& vDump) {
    // The ids are collected in the order the report printed them, so comparing the string checks
    // the order of the bills as well as the selection. No header row gives an empty string, which
    // is how the cases spell "nothing found".
    std::string ids;
    for (const kvtest::TReportDumpRow* row : vDump.Of({"HeaderDetail"}))
        ids += (ids.empty() ? "" : ",") + std::to_string(row->ID);
    return ids;
}

// The services firm with an expense service of no split (34), an income
// service of three expense lines (35), a second customer (906) and bill ids
// past 32 bits.
class TSrvReportsTest : public srvtest::TSrvSessionTest {
protected:
    void SetUp() override {
        TSrvSessionTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function. Without
        // this test the code would go on and use Admin, which is still null when no database could
        // be reached.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (906, 'مؤسسة النخيل للمقاولات العامة "
                     "والصيانة والتشغيل ذات المسؤولية المحدودة')");
        Exec(*Admin, "insert into \"Services\" (\"ElmID\", \"ElmName\", \"SrvAccount\", \"SrvDirection\", "
                     "\"SrvAccTax\", \"SrvTaxRate\", \"SrvPrice\") values "
                     "(34, 'أجور نقل المعدات', 904, -1, null, 0, 40), "
                     "(35, 'تركيب وحدات التكييف', 902, 1, 903, 15, 100)");
        // The three lines cover the three ways an expense is worked out: 10 % of the amount before
        // tax, 2.5 for each unit, and a fixed 7. For two units at 100 they give 20, 5 and 7. The
        // middle line names no beneficiary, so its beneficiary cell prints empty.
        Exec(*Admin, "insert into \"SrvAccExpense\" (\"SaceMaster\", \"SaceNumber\", \"SaceAccount\", "
                     "\"SaceAccBenefit\", \"SaceRate\", \"SaceValue\", \"SacePrice\") values "
                     "(35, 1, 904, 905, 10, 0, 0), (35, 2, 905, null, 0, 0, 2.5), (35, 3, 905, 904, 0, 7, 0)");
        // The name of the sequence is cut out of the column default, nextval('...'::regclass), so
        // it is not repeated here. After setval the next nextval returns one more than the value
        // set, hence the - 1. This has to run before the first Write, since the tests count on ids
        // that start at srvrepFirstBill.
        Exec(*Admin, "select setval((regexp_match(column_default, 'nextval\\(''(.*)''::regclass\\)'))[1]::regclass, " +
                         std::to_string(srvrepFirstBill - 1) +
                         ") from information_schema.columns where table_name = 'SrvBills' and column_name = 'SbilID'");
    }

    // A bill of service vService for vAccount on vDate of vQnt units, taxed at vTaxRate %.
    Int64 Write(Integer vService, Integer vAccount, TDateTime vDate, const char* vQnt = "1",
                const std::string& vNote = "صيانة الفرع الرئيسي", Integer vCur = 0, double vEqu = 0,
                const char* vTaxRate = "0") {
        // The record starts from the fixture's Bill, which fills the kind 41, and the arguments
        // replace its account, date and note. No price is set: the totals expected in the tests,
        // 40 and 100 a unit, are the prices of the Services rows. A vCur of 0 stands for the base
        // currency, which the reports show as currency 1.
        TSrvBillsRec bill = Bill(vService);
        bill.Account = vAccount;
        bill.Date = vDate;
        bill.Qnt = Money(vQnt);
        bill.TaxRate = Money(vTaxRate);
        bill.Note = vNote;
        bill.Cur = vCur;
        bill.Equ = vEqu;
        const Int64 id = Agent->WriteSrvBill(bill);
        // Admin is a separate connection and sees a bill only once the agent's transaction is
        // committed. Without this the update in Settle would find no row and change nothing,
        // without an error.
        Commit();
        return id;
    }

    // The bill's journal shows vDebit and vCredit on its account.
    void Settle(Int64 vBill, const char* vDebit, const char* vCredit) {
        // Write has already committed its bill, so this matters only when the agent has opened
        // another transaction since. Commit does nothing if none is active.
        Commit();
        // The amounts replace whatever the journal held, so a test can set any state of payment
        // without writing a receipt. The journal is reached through the bill's SbilJournal. Both
        // amounts go into the statement unquoted and must be plain numbers with a decimal point.
        Exec(*Admin, "update \"Journals\" set \"JurElmDebit\" = " + std::string(vDebit) + ", \"JurElmCredit\" = " +
                         vCredit + " where \"JurID\" = (select \"SbilJournal\" from \"SrvBills\" where \"SbilID\" = " +
                         std::to_string(vBill) + ")");
    }

    // The services report of vParams with these header and detail cells.
    static kvtest::TReportDump Run(const SrvRepParams& vParams, const std::vector<std::string>& vHeader,
                                   const std::vector<std::string>& vDetail = {"SlaeAccountName"}) {
        // Every call builds a new report, so no selection or running total carries over from one
        // case to the next. The runner works on a reference to the report, which therefore has to
        // live until Run returns; the dump is returned by value.
        std::unique_ptr<TrepServices> report = rtl::New<TrepServices>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", vHeader);
        runner.Show("Detail", vDetail);
        return runner.Run();
    }
};

// The running total is kept in the base currency: 40 for the first bill, 40 + 2 x 100 x 1.15 = 270
// after the second, and 270 + 40 x 3.75 = 420 after the dollar bill. That is why SbilTotals ends
// in @1 on a row whose SbilTotal ends in @2.
TEST_F(TSrvReportsTest, OneHeaderPerBillOneDetailPerLineAndTheRunningTotal) {
    const Int64 plain = Write(34, 901, rtl::EncodeDate(2026, 12, 1));
    // Two units at 100 make 200 before tax, and 15 % brings the bill to 230.
    const Int64 split = Write(35, 901, rtl::EncodeDate(2026, 12, 15), "2", "تركيب في الفرع الرئيسي", 0, 0, "15");
    // A dollar bill at 3.75 adds its base amount to the running total.
    const Int64 dollar = Write(34, 906, rtl::EncodeDate(2026, 12, 20), "1", "نقل إلى جدة", 2, 3.75);
    // This proves that the sequence was moved. With small ids the test could still pass, but it
    // would say nothing about ids past 32 bits.
    ASSERT_EQ(plain, srvrepFirstBill);
    // A bill without lines has one detail of empty line cells (no currency
    // on its amount); the split bill's tax leaves its amount before tax.
    const kvtest::TReportDump dump =
        Run(SrvRepBag(), {"SbilID", "SbilService", "SbilQnt", "SbilTotal", "SbilPreTax", "SbilTotals"},
            {"SlaeAccountName", "SlaeAccBenefitName", "SlaeTotal"});
    const std::string p = std::to_string(plain), s = std::to_string(split), d = std::to_string(dollar);
    // The part after @ is the data behind a cell's text: the service id for SbilService, the
    // currency for an amount. Muniment is asked for in this call, not in Show, and closes each
    // row. The whole text is compared, so an extra row, a missing row or another order fails too.
    EXPECT_EQ(dump.Text({}, {"Muniment"}),
              "HeaderDetail #" + p + " | SbilID=" + p +
                  " | SbilService=أجور نقل المعدات@34 | SbilQnt=1 | "
                  "SbilTotal=40@1 | SbilPreTax=40@1 | SbilTotals=40@1 | Muniment=41\n"
                  "Detail #" +
                  p +
                  " | SlaeAccountName= | SlaeAccBenefitName= | SlaeTotal=0 | Muniment=41\n"
                  "HeaderDetail #" +
                  s + " | SbilID=" + s +
                  " | SbilService=تركيب وحدات التكييف@35 | SbilQnt=2 | "
                  "SbilTotal=230@1 | SbilPreTax=200@1 | SbilTotals=270@1 | Muniment=41\n"
                  "Detail #" +
                  s +
                  " | SlaeAccountName=مصروف قطع الغيار | SlaeAccBenefitName=مخزون قطع الغيار | "
                  "SlaeTotal=20@1 | Muniment=41\n"
                  "Detail #" +
                  s +
                  " | SlaeAccountName=مخزون قطع الغيار | SlaeAccBenefitName= | SlaeTotal=5@1 | "
                  "Muniment=41\n"
                  "Detail #" +
                  s +
                  " | SlaeAccountName=مخزون قطع الغيار | SlaeAccBenefitName=مصروف قطع الغيار | "
                  "SlaeTotal=7@1 | Muniment=41\n"
                  "HeaderDetail #" +
                  d + " | SbilID=" + d +
                  " | SbilService=أجور نقل المعدات@34 | SbilQnt=1 | "
                  "SbilTotal=40@2 | SbilPreTax=40@2 | SbilTotals=420@1 | Muniment=41\n"
                  "Detail #" +
                  d + " | SlaeAccountName= | SlaeAccBenefitName= | SlaeTotal=0 | Muniment=41\n");
}

// The paid part is the smaller of the journal's debit and credit, and the remainder is the
// distance between them, so it makes no difference which side the bill is on. The journal is in
// base currency: for the dollar bill 75 / 3.75 = 20 is paid and (150 - 75) / 3.75 = 20 remains.
TEST_F(TSrvReportsTest, PaidAndRemainingComeFromTheBillsJournal) {
    struct TCase {
        const char* Name;
        const char* Debit;
        const char* Credit;
        Integer Cur;
        double Equ;
        const char* Paid;
        const char* Remain;
    } const cases[] = {
        {"debit 100, credit 30", "100", "30", 0, 0, "30", "70"},
        {"debit 30, credit 100", "30", "100", 0, 0, "30", "70"},
        {"nothing paid: credit 0", "100", "0", 0, 0, "0", "100"},
        {"nothing owed: debit 0", "0", "100", 0, 0, "0", "100"},
        {"settled", "40", "40", 0, 0, "40", "0"},
        {"a dollar bill: base amounts at its rate", "150", "75", 2, 3.75, "20", "20"},
        {"eleven digits and a ten-thousandth", "99999999999.9999", "0.0001", 0, 0, "0.0001", "99999999999.9998"},
    };
    // The ids are kept in the order of the cases. All these bills share one date, so the check by
    // index below also expects bills of the same day to print in the order they were written.
    std::vector<Int64> bills;
    for (const TCase& c : cases) {
        // The name of the case is stored as the bill's note, which ties each printed row to its
        // case.
        bills.push_back(Write(34, 901, rtl::EncodeDate(2026, 11, 1), "1", c.Name, c.Cur, c.Equ));
        Settle(bills.back(), c.Debit, c.Credit);
    }
    const kvtest::TReportDump dump = Run(SrvRepBag(), {"SbilNote", "SbilPaid", "SbilRemain"});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"HeaderDetail"});
    // The loop below indexes cases and bills by row number, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(rows[i]->ID, bills[i]);
        EXPECT_EQ(rows[i]->Cell("SbilNote"), cases[i].Name);
        EXPECT_EQ(rows[i]->Cell("SbilPaid"), cases[i].Paid);
        EXPECT_EQ(rows[i]->Cell("SbilRemain"), cases[i].Remain);
        // A case with currency 0 was written in the base currency, whose id in the report is 1.
        EXPECT_EQ(rows[i]->FindCell("SbilRemain")->Data, cases[i].Cur == 0 ? 1 : cases[i].Cur)
            << "in the bill's currency";
    }
}

// The beneficiary selects whole bills, not lines. Account 904 is the beneficiary of only the third
// line of service 35, yet all three lines of that bill print. Account 905 is named by the first
// line of service 35 and the first line of service 31, which gives 3 + 2 = 5 details.
TEST_F(TSrvReportsTest, ABeneficiaryListsEveryLineOfTheBillsThatNameIt) {
    // The cases refer to the next two bills as split + 1 and split + 2, so the three have to be
    // written one after the other with no other bill in between.
    const Int64 split = Write(35, 901, rtl::EncodeDate(2026, 12, 15));
    (void)Write(31, 901, rtl::EncodeDate(2026, 12, 16)); // lines for 905 and the bill's own account
    (void)Write(34, 901, rtl::EncodeDate(2026, 12, 17));
    struct TCase {
        const char* Name;
        const char* Benefit;
        std::string Headers;
        size_t Details;
    } const cases[] = {
        {"904: only the bill of service 35, with its three lines", "904", std::to_string(split), 3},
        {"905: both split bills", "905", std::to_string(split) + "," + std::to_string(split + 1), 5},
        {"an account no line names", "903", "", 0},
        {"none: every bill", "0",
         std::to_string(split) + "," + std::to_string(split + 1) + "," + std::to_string(split + 2), 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The value "0" means no selection here: all three bills come back with 3 + 2 + 1 details,
        // the last being the empty detail of a bill without lines. An account that no line names
        // gives an empty report instead.
        const kvtest::TReportDump dump = Run(SrvRepBag({{"AccBenefit", c.Benefit}}), {"SbilID"});
        EXPECT_EQ(SrvRepHeaders(dump), c.Headers);
        EXPECT_EQ(dump.Of({"Detail"}).size(), c.Details);
    }
}

TEST_F(TSrvReportsTest, TheSelectionsOfTheParameters) {
    const Int64 income = Write(35, 901, rtl::EncodeDate(2026, 12, 15), "1", "تركيب في الفرع الرئيسي");
    const Int64 expense = Write(34, 901, rtl::EncodeDate(2026, 12, 16), "1", "نقل معدات الفرع الشمالي");
    const Int64 other = Write(31, 906, rtl::EncodeDate(2026, 12, 17), "1", "صيانة المستودع");
    const std::string i = std::to_string(income), e = std::to_string(expense), o = std::to_string(other);
    // The user filter takes the id of whoever wrote the bills. It is read from the session because
    // the id of the administrator is not fixed by the test.
    const std::string user = std::to_string(Agent->Session()->LoginUser()->ID);
    // SrvType takes the direction of the service, 1 for income and -1 for expense. Filters of the
    // same kind widen the selection: the two note filters each match one bill and both bills
    // print. A quote has to reach the database as part of the searched text, since a loose one
    // would break the statement instead of finding nothing.
    struct TCase {
        const char* Name;
        std::vector<std::pair<std::string, std::string>> Params;
        std::string Headers;
    } const cases[] = {
        {"nothing: every bill", {}, i + "," + e + "," + o},
        {"income services", {{"SrvType", "1"}}, i + "," + o},
        {"expense services", {{"SrvType", "-1"}}, e},
        {"one service", {{"Service", "31"}}, o},
        {"one bill past 32 bits", {{"SbilID", e}}, e},
        {"one account", {{"Account", "906"}}, o},
        {"a note filter", {{"Filters", SrvRepNoteFilters({"الفرع"})}}, i + "," + e},
        {"two note filters: either", {{"Filters", SrvRepNoteFilters({"الشمالي", "المستودع"})}}, e + "," + o},
        {"a quote in a note filter finds nothing", {{"Filters", SrvRepNoteFilters({"'"})}}, ""},
        {"the user who wrote them",
         {{"Filters", SrvRepFilters("TvqeUserFilter", {user}, true)}},
         i + "," + e + "," + o},
        {"another user", {{"Filters", SrvRepFilters("TvqeUserFilter", {"99"}, true)}}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only the ids are compared; each case lists them by rising date, the order of the report.
        EXPECT_EQ(SrvRepHeaders(Run(SrvRepBag(c.Params), {"SbilID"})), c.Headers);
    }
}

TEST_F(TSrvReportsTest, DescriptorCriteriaSelectBillsAndTheirCellsShowValues) {
    const Int64 first = Write(35, 901, rtl::EncodeDate(2026, 12, 15));
    const Int64 second = Write(34, 901, rtl::EncodeDate(2026, 12, 16));
    // Descriptor 61 belongs to services and 22 to accounts. The second is there to show that a
    // criterion on another kind of record does not narrow the bills.
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscGuids\") "
                 "values (61, 'رقم أمر العمل', 0, 'Text', '{Services}'), (22, 'سقف الائتمان', 2, 'Number', "
                 "'{Accounts}')");
    // A value is found by the table name and the record id together. The values of descriptor 61
    // hang on the bills themselves, under 'SrvBills', although the descriptor is declared for
    // services. The second value mixes Arabic letters and digits and must come back unchanged.
    Exec(*Admin, "insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", "
                 "\"DscdDescriptor\", \"DscdValue\") values ('SrvBills', 0, " +
                     std::to_string(first) + ", 0, 61, 'WO-77'), ('SrvBills', 0, " + std::to_string(second) +
                     ", 0, 61, 'أمر-٢٠٢٦/٠٠٩'), ('Accounts', 0, 901, 0, 22, '900')");
    // This is the column name under which the report offers the descriptor. The same string serves
    // to show the cell and to read it back.
    const std::string order = vqeClasses::DscField(61, "Services", false);
    // Filter is the list of bill ids the criteria resolve to. "{-1}" and "" must not be confused:
    // the first means that the criteria matched no bill, so nothing prints, while the second means
    // that no criterion concerns bills, so every bill prints. If an empty match were written as
    // "", the report would list everything.
    struct TCase {
        const char* Name;
        Integer Descriptor;
        const char* Value;
        std::string Filter;
        std::string Headers;
    } const cases[] = {
        {"the first bill's work order", 61, "WO-77", "{" + std::to_string(first) + "}", std::to_string(first)},
        {"a work order no bill has: nothing", 61, "WO-78", "{-1}", ""},
        {"an account criterion selects no bill", 22, "900", "", std::to_string(first) + "," + std::to_string(second)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TvqlDSCDataList criteria;
        (void)criteria.Add(c.Descriptor, c.Value, "", 0, 0);
        const SrvRepParams params = SrvRepBag({{"Descriptors", criteria.GetAsString()}});
        // The report is built here and not through Run, because the checks look at the object
        // itself before it is run.
        std::unique_ptr<TrepServices> report = rtl::New<TrepServices>(params);
        EXPECT_EQ(report->prmDscSrvFilter, c.Filter);
        // The resolved list has to be in the report's parameters as well as in its field, and
        // already before the run.
        EXPECT_EQ(report->Params()->ItemOfName("DscSrvFilter")->GetAsString(), c.Filter);
        // Only a list with a real id passes this length test: "{-1}" has 4 characters and "" none,
        // while "{6000000001}" has 12.
        if (c.Filter.size() > 4) {
            EXPECT_EQ(report->MakeSQL().find(std::to_string(first)), std::string::npos)
                << "the selection is bound, not written into the statement";
        }
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"SbilID", order});
        EXPECT_EQ(SrvRepHeaders(runner.Run()), c.Headers);
    }
    // Without criteria both bills print, so both descriptor values can be read from one run.
    const kvtest::TReportDump dump = Run(SrvRepBag(), {"SbilID", order});
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"HeaderDetail"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->Cell(order), "WO-77");
    EXPECT_EQ(rows[1]->Cell(order), "أمر-٢٠٢٦/٠٠٩");
}

TEST_F(TSrvReportsTest, ThePrintOfABillIsTheSameReportUnderItsOwnName) {
    // The bill written after this one must stay out of the print. The single header expected below
    // shows that SbilID alone narrows the report to one bill.
    const Int64 bill = Write(35, 901, rtl::EncodeDate(2026, 12, 15));
    (void)Write(34, 901, rtl::EncodeDate(2026, 12, 16));
    std::unique_ptr<TrepSrvBill> report = rtl::New<TrepSrvBill>(SrvRepBag({{"SbilID", std::to_string(bill)}}));
    EXPECT_EQ(report->ClassName(), "TrepSrvBill");
    kvtest::TReportRunner runner(*report);
    runner.Show("HeaderDetail", {"SbilID", "SbilMuniment", "JurMunNumber", "AccName"});
    runner.Show("Detail", {"SlaeTotal"});
    const kvtest::TReportDump dump = runner.Run();
    const std::vector<const kvtest::TReportDumpRow*> headers = dump.Of({"HeaderDetail"});
    // The checks that follow read headers[0], so an empty dump must end the test here.
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0]->Cell("SbilMuniment"), "فاتورة خدمة");
    // The text of the cell is the name of the bill's kind, and the data behind it is the id of
    // that kind.
    EXPECT_EQ(headers[0]->FindCell("SbilMuniment")->Data, 41);
    EXPECT_EQ(headers[0]->Cell("JurMunNumber"), "1");
    EXPECT_EQ(headers[0]->Cell("AccName"), "شركة الأفق للتجارة") << "the bill's account is the current one";
    EXPECT_EQ(dump.Of({"Detail"}).size(), 3u);
}

// ---- the statement of account ----------------------------------------------------------------

class TSrvReportsEntireTest : public TSrvReportsTest {
protected:
    // The rows are inserted directly, not through the agent, because the order under test depends
    // on journal ids and the agent gives no way here to choose them. Journal numbers run against
    // the numbers of the documents, so sorting by document number or by id would give another
    // order: bill 5 has journal 5 and bill 1 has journal 20.
    void SetUp() override {
        TSrvReportsTest::SetUp();
        // The inserts below need Admin, and the base SetUp may have returned early.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunData\") values (30, "
                     "'سند قيد', 0, '{\"Options\": {}}')");
        // Vouchers of account 901 against 902 (number, journal, date, debit).
        Voucher(1, 10, "2026-03-01", "500");
        Voucher(2, 50, "2026-04-01", "80");
        Voucher(3, 30, "2026-04-01", "20");
        // Bills of account 901 with journals of their own (number, journal, date).
        Bill(1, 20, "2026-02-15", 31);
        Bill(2, 40, "2026-04-01", 35);
        Bill(3, 60, "2026-04-01", 31);
        Bill(4, 15, "2026-05-10", 34);
        Bill(5, 5, "2026-03-01", 34);
        // Another account's bill stays out of 901's block.
        Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                     "\"JurMunNumber\") values (7000000099, 41, 8000000099, '2026-03-01', 99)");
        // This bill falls on the same day as voucher 1 and bill 5 of account 901, so only its
        // account, 906, can keep it out of their block.
        Exec(*Admin, "insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilMuniment\", \"SbilAccount\", "
                     "\"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", "
                     "\"SbilTotal\") values (8000000099, 7000000099, 41, 906, 31, '2026-03-01', 1, 1, 1, 5, 5)");
    }

    // Journals start at 7000000000, bills at 8000000000 and vouchers at 9000000000. An id taken
    // from the wrong table therefore cannot match by chance, and all of them exceed 32 bits. The
    // LL literal makes the addition 64-bit.
    static std::string JurID(Integer vNumber) { return std::to_string(7000000000LL + vNumber); }

    void Voucher(Integer vNumber, Integer vJournal, const std::string& vDate, const std::string& vDebit) {
        const std::string id = std::to_string(9000000000LL + vNumber);
        Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                     "\"JurMunNumber\") values (" +
                         JurID(vJournal) + ", 30, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec(*Admin, "insert into \"Vouchers\" (\"VouID\", \"VouJournal\", \"VouMuniment\", \"VouDate\", "
                     "\"VouNote\") values (" +
                         id + ", " + JurID(vJournal) + ", 30, '" + vDate + "', 'سند رقم " + std::to_string(vNumber) +
                         "')");
        // Both lines in one statement: the voucher balances when it is stored.
        std::string values;
        for (const auto& [number, account, debit, credit] :
             {std::tuple{1, 901, vDebit, std::string("0")}, std::tuple{2, 902, std::string("0"), vDebit}})
            values += std::string(values.empty() ? "" : ", ") + "(" + id + ", " + std::to_string(number) + ", 30, " +
                      std::to_string(account) + ", " + JurID(vJournal) + ", '" + vDate + "', 1, 1, " + debit + ", " +
                      credit + ", " + debit + ", " + credit + ", false)";
        Exec(*Admin, "insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", "
                     "\"ItmJournal\", \"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", "
                     "\"ItmDebit\", \"ItmCredit\", \"ItmIsAuto\") values " +
                         values);
    }

    // This Bill hides the fixture's Bill(vService) inside this class and its tests. Write is a
    // member of the parent class and still calls the fixture's. Price and total are ten times the
    // number, so bill 5 shows 50 and a row can be recognised by its amount.
    void Bill(Integer vNumber, Integer vJournal, const std::string& vDate, Integer vService) {
        const std::string id = std::to_string(8000000000LL + vNumber);
        Exec(*Admin, "insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", "
                     "\"JurMunNumber\") values (" +
                         JurID(vJournal) + ", 41, " + id + ", '" + vDate + "', " + std::to_string(vNumber) + ")");
        Exec(*Admin, "insert into \"SrvBills\" (\"SbilID\", \"SbilJournal\", \"SbilMuniment\", \"SbilAccount\", "
                     "\"SbilService\", \"SbilDate\", \"SbilCur\", \"SbilEqu\", \"SbilQnt\", \"SbilPrice\", "
                     "\"SbilTotal\", \"SbilNote\") values (" +
                         id + ", " + JurID(vJournal) + ", 41, 901, " + std::to_string(vService) + ", '" + vDate +
                         "', 1, 1, 1, " + std::to_string(10 * vNumber) + ", " + std::to_string(10 * vNumber) +
                         ", 'فاتورة " + std::to_string(vNumber) + "')");
    }

    // "H <account name>", "V <voucher> = <balance>" and "S <bill> <kind> <number> <service> <total> #<row id>".
    static std::vector<std::string> Statement(const SrvRepParams& vParams) {
        // The bills reach the statement as a section of their own, named TsrvAccEntireProvider,
        // beside the sections for the account and its voucher lines.
        auto report = rtl::New<TrepAccEntire>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("AccountsHeader", {"AccName"});
        runner.Show("ItmDetails", {"VouID", "Balance"});
        runner.Show("TsrvAccEntireProvider",
                    {"SbilID", "SbilMuniment", "JurMunNumber", "SbilService", "SbilTotal", "SbilDate"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> lines;
        // The rows are walked in the order they were printed, so the strings keep the way bills
        // and vouchers alternate.
        for (const kvtest::TReportDumpRow& row : dump.Rows) {
            if (row.Section == "AccountsHeader") lines.push_back("H " + row.Cell("AccName"));
            // A voucher id such as 9000000003 has ten digits, and substr(9) keeps the last one.
            // This holds for voucher numbers up to 9.
            if (row.Section == "ItmDetails")
                lines.push_back("V " + row.Cell("VouID").substr(9) + " = " + row.Cell("Balance"));
            // The cell is turned back into the bill number by taking off 8000000000, which needs
            // the 64-bit stoll. The row's own id is added in full, so the line shows that both
            // carry the same bill.
            if (row.Section == "TsrvAccEntireProvider")
                lines.push_back("S " + std::to_string(std::stoll(row.Cell("SbilID")) - 8000000000LL) + " " +
                                row.Cell("SbilMuniment") + " " + row.Cell("JurMunNumber") + " " +
                                row.Cell("SbilService") + " " + row.Cell("SbilTotal") + " #" + std::to_string(row.ID));
        }
        return lines;
    }
};

// The balance moves with the vouchers only: 500, then 500 + 20 = 520, then 520 + 80 = 600. The
// bills printed in between leave it as it was.
TEST_F(TSrvReportsEntireTest, BillsPrintBetweenTheVouchersByDateThenJournal) {
    // S5 (journal 5) before V1 (10) of its day; S2 (40) after V3 (30) and
    // before V2 (50) of its day; S3 (60) after V2; S4 after the last voucher.
    const std::vector<std::string> expected = {
        "H شركة الأفق للتجارة",
        "S 1 فاتورة خدمة 1 صيانة المكيفات المركزية 10 #8000000001",
        "S 5 فاتورة خدمة 5 أجور نقل المعدات 50 #8000000005",
        "V 1 = 500",
        "V 3 = 520",
        "S 2 فاتورة خدمة 2 تركيب وحدات التكييف 20 #8000000002",
        "V 2 = 600",
        "S 3 فاتورة خدمة 3 صيانة المكيفات المركزية 30 #8000000003",
        "S 4 فاتورة خدمة 4 أجور نقل المعدات 40 #8000000004",
    };
    EXPECT_EQ(Statement(SrvRepBag({{"Account", "901"}})), expected);
}

TEST_F(TSrvReportsEntireTest, TheStatementsPeriodLimitsTheBills) {
    struct TCase {
        const char* Name;
        Integer Account;
        // A date of 0 stands for an open end of the period. Both ends count as inside: bill 5 is
        // dated 1 March, the very first day of its case.
        TDateTime From, To;
        std::vector<std::string> Bills;
    } const cases[] = {
        {"from March to April", 901, rtl::EncodeDate(2026, 3, 1), rtl::EncodeDate(2026, 4, 30), {"5", "2", "3"}},
        {"until February", 901, TDateTime(0.0), rtl::EncodeDate(2026, 2, 28), {"1"}},
        {"another account's block", 906, TDateTime(0.0), TDateTime(0.0), {"99"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SrvRepParams params = prmClasses::MakeParams();
        params->GetParam("Account")->SetAsInteger(c.Account);
        // An open end is left out of the parameters altogether, so the report gets no zero date to
        // compare with.
        if (c.From.Value != 0) params->GetParam("FromDate")->SetAsDateTime(c.From);
        if (c.To.Value != 0) params->GetParam("ToDate")->SetAsDateTime(c.To);
        std::vector<std::string> bills;
        // Only the bill lines are kept, cut down to their number: in "S 99 ..." the next space is
        // at position 4, so two characters are taken from position 2.
        for (const std::string& line : Statement(params))
            if (line.rfind("S ", 0) == 0) bills.push_back(line.substr(2, line.find(' ', 2) - 2));
        EXPECT_EQ(bills, c.Bills);
    }
}

} // namespace
