// The payments report on the two-year firm of the statement tests with three
// payments: the running total, commission and income from the payment's
// rates, held vouchers only or none, the payments picked by id and by the
// moving account's sub-tree, and a restricted user kept to his departments
// whatever the parameters say.
#include "modules/accounting/reports/vqaReportsPayments.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "core/model/vqeFilters.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A filter kind of the given name, as the payment screens register theirs:
// a number in its data, a text or an ISO date in its text.
template <const char* KindName, Integer KindID> class TPaysTestFilter : public TSQLCustomDataFilter {
public:
    // The class name is built from the kind name, and PaysFilterText builds the same text to
    // create a filter. Both sides have to change together, or the lookup finds nothing.
    std::string ClassName() const override { return std::string("TPaysTestFilter") + KindName; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& vData) const override {
        vData.Name = KindName;
        vData.FilterID = KindID;
    }
};
// These are named arrays because a string literal cannot be a template argument. A new kind needs
// an array here and an entry with its own number in the registration list below.
constexpr char sPaysUser[] = "User";
constexpr char sPaysJurLocked[] = "JurLocked";
constexpr char sPaysMunNumber[] = "MunNumber";
constexpr char sPaysDate[] = "Date";
constexpr char sPaysIDs[] = "IDs";
constexpr char sPaysPayNote[] = "PayNote";
constexpr char sPaysPayDoc[] = "PayDoc";
constexpr char sPaysFromDue[] = "PayFromDueDate";
constexpr char sPaysToDue[] = "PayToDueDate";

// One filter of the list: its name, compare code, data and text.
struct TPaysFilter {
    const char* Name;
    // The cases use 0 for a plain match and 5 for its opposite.
    Integer Compare;
    const char* Data;
    const char* Text;
};

// The object text of a filter list holding those filters.
std::string PaysFilterText(const std::vector<TPaysFilter>& vFilters) {
    // A local static is initialised once, on the first call, so the kinds are registered a single
    // time however many filter texts the tests build.
    static const bool registered = [] {
        prmSQL::RegisterSQLFilters<
            TPaysTestFilter<sPaysUser, 9601>, TPaysTestFilter<sPaysJurLocked, 9602>,
            TPaysTestFilter<sPaysMunNumber, 9603>, TPaysTestFilter<sPaysDate, 9604>, TPaysTestFilter<sPaysIDs, 9605>,
            TPaysTestFilter<sPaysPayNote, 9606>, TPaysTestFilter<sPaysPayDoc, 9607>,
            TPaysTestFilter<sPaysFromDue, 9608>, TPaysTestFilter<sPaysToDue, 9609>>();
        return true;
    }();
    (void)registered;
    TvqlFilterDataList list;
    for (const TPaysFilter& item : vFilters) {
        std::unique_ptr<TCustomSQLFilter> filter =
            prmSQL::SQLFilterClasses().CreateFilter(std::string("TPaysTestFilter") + item.Name);
        // ASSERT cannot be used in a function that returns a value, so the failure is recorded and
        // the null filter is skipped before it is dereferenced.
        EXPECT_NE(filter, nullptr) << item.Name;
        if (filter == nullptr) continue;
        filter->SetCompare(item.Compare);
        filter->SetDataString(item.Data);
        filter->SetText(item.Text);
        // The list takes over the filter, so it must be filled in completely before this point.
        list.Add(std::move(filter));
    }
    return list.GetAsString();
}

// Kinds 31 receipts and 32 payments out; payments (64-bit ids):
//   6000000001 kind 31 on 11 from 20: 115 debit, commission 10 %, cut 15 %; its voucher held
//   6000000002 kind 32 on 12 from 20: 40 credit; its voucher not held
//   6000000003 kind 31 on 20 (department 1002) from 11: 7 debit; no voucher
class vqaReportsPaymentsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        // A skip in the base set-up only leaves the base function, so it has to be checked here
        // before any statement is run.
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(31, 'سند قبض', 0, 'DebitPayments'), (32, 'سند صرف', 0, 'CreditPayments')");
        // Each payment has its amount on one side only, and the three differ in account, kind and
        // side. Only the first has rates, so its commission and income differ from the plain case,
        // and the second is the one that lowers the running total.
        Exec("insert into \"Payments\" (\"PayID\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayDate\", "
             "\"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", \"PayCommissionRate\", \"PayCutRate\", "
             "\"PayDoc\") values "
             "(6000000001, 31, 11, 20, '2026-03-01', 1, 1, 115, 115, 0, 10, 15, 'إيصال 1'), "
             "(6000000002, 32, 12, 20, '2026-03-02', 1, 1, 40, 0, 40, 0, 0, 'صرف 2'), "
             "(6000000003, 31, 20, 11, '2026-03-03', 1, 1, 7, 7, 0, 0, 0, 'إيصال 3')");
        // A voucher points to its payment through VouRefID. The third payment gets none, so the
        // tests can tell "not held" from "no voucher".
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouRefID\") values "
             "(9100000001, 31, '2026-03-01', true, 6000000001), (9100000002, 32, '2026-03-02', false, 6000000002)");
    }

    // "<payment - 6000000000> <account id> <total> <commission> <income> <held>" per row.
    static std::vector<std::string> Payments(const std::vector<std::string>& vNames,
                                             const std::vector<TValue>& vValues) {
        // Takes names and values as parallel lists, and two empty lists mean no restriction. The
        // cells shown here must cover those read below, because a cell is looked up by name in the
        // finished row.
        auto report = rtl::New<TrepPayments>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"PayID", "PayAccount", "PayTotal", "PayCommissionValue", "PayIncomeValue", "VouIsHold"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
        // The account is printed from the cell's data, which holds its id, not from its text. The
        // payment id is 64-bit and is shortened by the common offset, so 6000000002 reads as "2".
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail"}))
            rows.push_back(std::to_string(row->ID - 6000000000LL) + " " +
                           std::to_string(row->FindCell("PayAccount")->Data) + " " + row->Cell("PayTotal") + " " +
                           row->Cell("PayCommissionValue") + " " + row->Cell("PayIncomeValue") + " " +
                           row->Cell("VouIsHold"));
        return rows;
    }
};

TEST_F(vqaReportsPaymentsTest, RunningTotalCommissionAndIncome) {
    ASSERT_NE(LogIn(), nullptr);
    const std::vector<std::string> rows = Payments({}, {});
    ASSERT_EQ(rows.size(), 3u);
    // The last word of each row, the held flag, is cut off because this test is about amounts. The
    // expected income takes 11.5 commission from 115 and then divides by 1.15 for the 15 % cut,
    // not 15 % off 103.5.
    EXPECT_EQ(rows[0].substr(0, rows[0].rfind(' ')), "1 11 115 11.5 90") << "10 % of 115, then 103.5 / 1.15";
    // The total runs over the payments in order, whatever their account: 115 - 40 = 75, and the
    // next row makes it 75 + 7 = 82. With both rates at 0 the income is the amount itself, also
    // for a credit.
    EXPECT_EQ(rows[1].substr(0, rows[1].rfind(' ')), "2 12 75 0 40");
    EXPECT_EQ(rows[2].substr(0, rows[2].rfind(' ')), "3 20 82 0 7") << "the last total is debit less credit of all";
}

TEST_F(vqaReportsPaymentsTest, HeldVouchersIdsAndTheMovingAccountsTree) {
    ASSERT_NE(LogIn(), nullptr);
    // Keeps the first word of each row, the shortened payment id, with a space after each; no rows
    // give an empty text.
    const auto ids = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows) text += row.substr(0, row.find(' ')) + " ";
        return text;
    };
    struct TCase {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<TValue> Values;
        // The expected ids in report order. Held and not held do not add up to all: payment 3 has
        // no voucher and appears under neither. In the tree case, account 10 is a book, and only
        // payment 3 has its moving account, 11, under it; the other two move from 20.
        const char* IDs;
    } const cases[] = {
        {"all", {"VouHold"}, {TValue::From(Integer(0))}, "1 2 3 "},
        {"held only", {"VouHold"}, {TValue::From(Integer(2))}, "1 "},
        {"not held", {"VouHold"}, {TValue::From(Integer(1))}, "2 "},
        {"by ids", {"PayIDs"}, {TValue::From(std::string("{6000000002,6000000003}"))}, "2 3 "},
        {"by id", {"PayID"}, {TValue::From(Int64(6000000003LL))}, "3 "},
        {"moved from the book's tree", {"AccMove"}, {TValue::From(Integer(10))}, "3 "},
        {"of a kind", {"Muniment"}, {TValue::From(Integer(32))}, "2 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ids(Payments(c.Names, c.Values)), c.IDs);
    }
    // Any type of exception passes, so the test fixes only that the list is refused as a whole,
    // not that its readable part is used.
    EXPECT_ANY_THROW(Payments({"PayIDs"}, {TValue::From(std::string("{1}) or (true"))}))
        << "an id list that does not read is refused, never pasted";
}

// The filters of the user's filter rows, each on its column with its value
// bound: a text is found anywhere in the column, its "%" and "_" literally.
TEST_F(vqaReportsPaymentsTest, TheFilterRowsSelectOnTheirColumns) {
    ASSERT_NE(LogIn(), nullptr);
    // The user's id is looked up by login name, as it is not a fixed number in the test data. It
    // stays text because it goes into the statements and the filter data as text.
    const std::string user = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'");
    Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (8100000001, " + user + ")");
    // Payment 1 has a locked journal and payment 3 an open one. Payment 2 gets none and is still
    // expected among the open ones. Number 417 also shows that "41" is found as part of a number.
    Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\", \"JurDate\", \"JurMunNumber\", "
         "\"JurIsLocked\") values (7300000001, 31, 6000000001, '2026-03-01', 417, true), "
         "(7300000003, 31, 6000000003, '2026-03-03', 12, false)");
    // The two notes differ where wildcards would matter. Payment 1 has "5%" and an underscore,
    // payment 2 has "50" and a space in the same places, so a "%" or "_" read as a pattern would
    // find both payments.
    Exec("update \"Payments\" set \"PaySession\" = 8100000001, \"PayJournal\" = 7300000001, \"PayNote\" = "
         "'خصم 5% على_الفاتورة', \"PayDueDate\" = '2026-04-10' where \"PayID\" = 6000000001");
    Exec("update \"Payments\" set \"PayNote\" = 'خصم 50 على الفاتورة', \"PayDueDate\" = '2026-05-20' "
         "where \"PayID\" = 6000000002");
    // Payment 3 keeps no note, no due date and no session, so it must drop out of each filter on
    // those columns, the negated user filter included.
    Exec("update \"Payments\" set \"PayJournal\" = 7300000003 where \"PayID\" = 6000000003");
    const auto ids = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows) text += row.substr(0, row.find(' ')) + " ";
        return text;
    };
    struct TCase {
        const char* Name;
        // Filters of one name widen the result, as with the two days that give payments 2 and 3.
        // Filters of different names narrow it: the shared note word fits payments 1 and 2, and
        // the due date from May leaves only 2.
        std::vector<TPaysFilter> Filters;
        // Both ends of a range count: "due between" uses exactly the two due dates, 2026-04-10 and
        // 2026-05-20, and expects both payments.
        const char* IDs;
    } const cases[] = {
        {"no rows", {}, "1 2 3 "},
        {"the user of the session", {{sPaysUser, 0, user.c_str(), ""}}, "1 "},
        {"not that user: none without a session either", {{sPaysUser, 5, user.c_str(), ""}}, ""},
        {"a locked journal", {{sPaysJurLocked, 0, "1", ""}}, "1 "},
        {"an open journal (the one a payment is given too)", {{sPaysJurLocked, 0, "-1", ""}}, "2 3 "},
        {"the journal's number", {{sPaysMunNumber, 0, "", "41"}}, "1 "},
        {"a day", {{sPaysDate, 0, "", "2026-03-02"}}, "2 "},
        {"two days, either", {{sPaysDate, 0, "", "2026-03-02"}, {sPaysDate, 0, "", "2026-03-03"}}, "2 3 "},
        {"an id", {{sPaysIDs, 0, "", "6000000002"}}, "2 "},
        {"an id range", {{sPaysIDs, 0, "", "6000000002-6000000003"}}, "2 3 "},
        {"ids from", {{sPaysIDs, 0, "", "6000000002-"}}, "2 3 "},
        {"the note's percent sign literally", {{sPaysPayNote, 0, "", "5%"}}, "1 "},
        {"the note's underscore literally", {{sPaysPayNote, 0, "", "على_"}}, "1 "},
        {"a note both hold", {{sPaysPayNote, 0, "", "خصم 5"}}, "1 2 "},
        {"a quote in a note is only text", {{sPaysPayNote, 0, "", "' or ''='"}}, ""},
        {"the document", {{sPaysPayDoc, 0, "", "صرف"}}, "2 "},
        {"due from", {{sPaysFromDue, 0, "", "2026-05-01"}}, "2 "},
        {"due until", {{sPaysToDue, 0, "", "2026-04-30"}}, "1 "},
        {"due between", {{sPaysFromDue, 0, "", "2026-04-10"}, {sPaysToDue, 0, "", "2026-05-20"}}, "1 2 "},
        {"filters of two names both hold",
         {{sPaysPayNote, 0, "", "خصم"}, {sPaysFromDue, 0, "", "2026-05-01"}},
         "2 "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The filters travel as one text parameter, so each case also covers writing the list out
        // and reading it back. An empty list is passed as well and must not restrict anything.
        EXPECT_EQ(ids(Payments({"Filters"}, {TValue::From(PaysFilterText(c.Filters))})), c.IDs);
    }
}

// The kinds, currency and user of a payment by name, the ids as the cells' data.
TEST_F(vqaReportsPaymentsTest, KindsCurrencyAndUserByName) {
    ASSERT_NE(LogIn(), nullptr);
    const std::string user = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'clerk'");
    Exec("insert into \"Sessions\" (\"SesID\", \"SesUser\") values (8100000002, " + user + ")");
    // Moves payment 2 to the second currency and gives it a session, since the seeded payments
    // have currency 1 and no user to show.
    Exec("update \"Payments\" set \"PaySession\" = 8100000002, \"PayCur\" = 2 where \"PayID\" = 6000000002");
    auto report = rtl::New<TrepPayments>(prmClasses::MakeParams({"PayID"}, {TValue::From(Int64(6000000002LL))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"JurMuniment", "PayMuniment", "PayCur", "SesUser", "UserName"});
    const kvtest::TReportDump dump = runner.Run();
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 1u);
    const kvtest::TReportDumpRow& row = *rows.front();
    // No journal is set on this payment, so the journal's kind has to come from the payment's own
    // kind, 32.
    EXPECT_EQ(row.Cell("JurMuniment"), "سند صرف") << "the journal the payment was given";
    EXPECT_EQ(row.Cell("PayMuniment"), "سند صرف");
    EXPECT_EQ(row.FindCell("PayMuniment")->Data, 32);
    EXPECT_EQ(row.Cell("PayCur"), "دولار");
    EXPECT_EQ(row.Cell("SesUser"), "موظف الحسابات");
    // The id from the query is text, so the cell's number is turned into text for the comparison.
    EXPECT_EQ(std::to_string(row.FindCell("SesUser")->Data), user);
    EXPECT_EQ(row.Cell("UserName"), "موظف الحسابات") << "the user layouts read the payment's user";
}

TEST_F(vqaReportsPaymentsTest, ARestrictedUserSeesOnlyHisDepartmentsPayments) {
    ASSERT_NE(LogInClerk(), nullptr);
    // Takes the two characters after the first space, which fits because the account ids in these
    // payments have two digits.
    const auto accounts = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows) text += row.substr(row.find(' ') + 1, 2) + " ";
        return text;
    };
    EXPECT_EQ(accounts(Payments({}, {})), "11 12 ");
    // Both parameters ask to lift the limits, and the result must equal the run without them: the
    // payment on account 20 of department 1002 stays out.
    EXPECT_EQ(accounts(Payments({"IgnoreDepartments", "IgnoreLevels"}, {TValue::From(true), TValue::From(true)})),
              "11 12 ");
    // Naming the account outright must not open it either; the user's limit and the account filter
    // both apply, which leaves nothing.
    EXPECT_EQ(accounts(Payments({"Account", "IgnoreDepartments"}, {TValue::From(Integer(20)), TValue::From(true)})), "");
}

// Operations: 5 a book; 1 under it, lines (in order) a printed fixed 50 on
// 12, a printed 10 % from the payment's account to 20, an unprinted 5 %; 2
// outside the book with no printed line. Operation payments 8000000001 (of
// 1, 200 at rate 1 on 11) and 8000000002 (of 2, 30 on 11).
class vqaReportsAcopPaymentsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(40, 'دفعة عملية', 0, 'AcopPayments')");
        // Operation 5 is the parent of operation 1, while operation 2 has no parent, so a search
        // by the book must find the payments of 1 and leave out those of 2.
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", "
             "\"AcopDirection\") values (5, 'العمولات', true, null, 0), (1, 'عمولة التحصيل', false, 5, 0), "
             "(2, 'رسوم', false, null, 0)");
        // A null account or benefit is to be filled with the payment's own account. The unprinted
        // line of operation 1 sits beside printed ones, while operation 2 has nothing else, so
        // both mixtures are covered.
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\") values (1, 0, 12, null, 0, 50, true), "
             "(1, 1, null, 20, 10, 0, true), (1, 2, null, null, 5, 0, false), (2, 0, 12, 20, 0, 0, false)");
        Exec("insert into \"AcopPayments\" (\"AppyID\", \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
             "\"AppyDate\", \"AppyCur\", \"AppyEqu\", \"AppyValue\") values "
             "(8000000001, 40, 1, 11, '2026-03-01', 1, 1, 200), (8000000002, 40, 2, 11, '2026-03-02', 1, 1, 30)");
    }
    // "P<payment - 8000000000>" per payment, "<line account id>><benefit id> <value>" per operation line.
    static std::string Rows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        // Shows two sections at once, the payment and its operation lines, and joins them into one
        // text that keeps their order.
        auto report = rtl::New<TrepAcopPayments>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AppyID"});
        runner.Show("AcopDetails", {"AcptmAccount", "AcptmAccBenefit", "AcptmValue"});
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
        // The lines carry no payment number in the text; the one they belong to is the last "P"
        // before them, so the two sections must be read in one sequence.
        for (const kvtest::TReportDumpRow* row : dump.Of({"Detail", "AcopDetails"}))
            text += row->Section == "Detail"
                        ? "P" + std::to_string(row->ID - 8000000000LL) + " "
                        : std::to_string(row->FindCell("AcptmAccount")->Data) + ">" +
                              std::to_string(row->FindCell("AcptmAccBenefit")->Data) + " " +
                              row->Cell("AcptmValue") + " ";
        return text;
    }
};

TEST_F(vqaReportsAcopPaymentsTest, PrintedOperationLinesUnderEachPayment) {
    ASSERT_NE(LogIn(), nullptr);
    EXPECT_EQ(Rows({}, {}), "P1 12>11 50 11>20 20 P2 ")
        << "a fixed value whatever the amount, a rate of the local value; no lines without a printed one";
    // Operation 5 has no payments of its own here, so the result can only come from its child,
    // operation 1.
    EXPECT_EQ(Rows({"Operation"}, {TValue::From(Integer(5))}), "P1 12>11 50 11>20 20 ")
        << "a book lists the payments of the operations under it";
    EXPECT_EQ(Rows({"Operation"}, {TValue::From(Integer(2))}), "P2 ");

    // A separate run for one payment, as Rows does not return the name cells. The operation is
    // checked both as text and as the id in the cell's data.
    auto report = rtl::New<TrepAcopPayments>(prmClasses::MakeParams({"AppyID"}, {TValue::From(Int64(8000000001LL))}));
    kvtest::TReportRunner runner(*report);
    runner.Show("Detail", {"AppyMuniment", "AppyOperation", "AppyCur"});
    const kvtest::TReportDump dump = runner.Run();
    const std::vector<const kvtest::TReportDumpRow*> rows = dump.Of({"Detail"});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->Cell("AppyMuniment"), "دفعة عملية");
    EXPECT_EQ(rows.front()->Cell("AppyOperation"), "عمولة التحصيل");
    EXPECT_EQ(rows.front()->FindCell("AppyOperation")->Data, 1);
    EXPECT_EQ(rows.front()->Cell("AppyCur"), "ليرة");
}

} // namespace
