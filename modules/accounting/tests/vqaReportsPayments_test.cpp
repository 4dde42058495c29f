// The payments report on the two-year firm of the statement tests with three
// payments: the running total, commission and income from the payment's
// rates, held vouchers only or none, the payments picked by id and by the
// moving account's sub-tree, and a restricted user kept to his departments
// whatever the parameters say.
#include "modules/accounting/vqaReportsPayments.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Kinds 31 receipts and 32 payments out; payments (64-bit ids):
//   6000000001 kind 31 on 11 from 20: 115 debit, commission 10 %, cut 15 %; its voucher held
//   6000000002 kind 32 on 12 from 20: 40 credit; its voucher not held
//   6000000003 kind 31 on 20 (department 1002) from 11: 7 debit; no voucher
class vqaReportsPaymentsTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        TEntireFirmTest::SetUp();
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\", \"MunGuid\") values "
             "(31, 'سند قبض', 0, 'DebitPayments'), (32, 'سند صرف', 0, 'CreditPayments')");
        Exec("insert into \"Payments\" (\"PayID\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayDate\", "
             "\"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", \"PayCommissionRate\", \"PayCutRate\", "
             "\"PayDoc\") values "
             "(6000000001, 31, 11, 20, '2026-03-01', 1, 1, 115, 115, 0, 10, 15, 'إيصال 1'), "
             "(6000000002, 32, 12, 20, '2026-03-02', 1, 1, 40, 0, 40, 0, 0, 'صرف 2'), "
             "(6000000003, 31, 20, 11, '2026-03-03', 1, 1, 7, 7, 0, 0, 0, 'إيصال 3')");
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouIsHold\", \"VouRefID\") values "
             "(9100000001, 31, '2026-03-01', true, 6000000001), (9100000002, 32, '2026-03-02', false, 6000000002)");
    }

    // "<payment - 6000000000> <account id> <total> <commission> <income> <held>" per row.
    static std::vector<std::string> Payments(const std::vector<std::string>& vNames,
                                             const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepPayments>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"PayID", "PayAccount", "PayTotal", "PayCommissionValue", "PayIncomeValue", "VouIsHold"});
        const kvtest::TReportDump dump = runner.Run();
        std::vector<std::string> rows;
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
    EXPECT_EQ(rows[0].substr(0, rows[0].rfind(' ')), "1 11 115 11.5 90") << "10 % of 115, then 103.5 / 1.15";
    EXPECT_EQ(rows[1].substr(0, rows[1].rfind(' ')), "2 12 75 0 40");
    EXPECT_EQ(rows[2].substr(0, rows[2].rfind(' ')), "3 20 82 0 7") << "the last total is debit less credit of all";
}

TEST_F(vqaReportsPaymentsTest, HeldVouchersIdsAndTheMovingAccountsTree) {
    ASSERT_NE(LogIn(), nullptr);
    const auto ids = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows) text += row.substr(0, row.find(' ')) + " ";
        return text;
    };
    struct TCase {
        const char* Name;
        std::vector<std::string> Names;
        std::vector<TValue> Values;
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
    EXPECT_ANY_THROW(Payments({"PayIDs"}, {TValue::From(std::string("{1}) or (true"))}))
        << "an id list that does not read is refused, never pasted";
}

TEST_F(vqaReportsPaymentsTest, ARestrictedUserSeesOnlyHisDepartmentsPayments) {
    ASSERT_NE(LogInClerk(), nullptr);
    const auto accounts = [](const std::vector<std::string>& vRows) {
        std::string text;
        for (const std::string& row : vRows) text += row.substr(row.find(' ') + 1, 2) + " ";
        return text;
    };
    EXPECT_EQ(accounts(Payments({}, {})), "11 12 ");
    EXPECT_EQ(accounts(Payments({"IgnoreDepartments", "IgnoreLevels"}, {TValue::From(true), TValue::From(true)})),
              "11 12 ");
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
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", "
             "\"AcopDirection\") values (5, 'العمولات', true, null, 0), (1, 'عمولة التحصيل', false, 5, 0), "
             "(2, 'رسوم', false, null, 0)");
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\") values (1, 0, 12, null, 0, 50, true), "
             "(1, 1, null, 20, 10, 0, true), (1, 2, null, null, 5, 0, false), (2, 0, 12, 20, 0, 0, false)");
        Exec("insert into \"AcopPayments\" (\"AppyID\", \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
             "\"AppyDate\", \"AppyCur\", \"AppyEqu\", \"AppyValue\") values "
             "(8000000001, 40, 1, 11, '2026-03-01', 1, 1, 200), (8000000002, 40, 2, 11, '2026-03-02', 1, 1, 30)");
    }
    // "P<payment - 8000000000>" per payment, "<line account id>><benefit id> <value>" per operation line.
    static std::string Rows(const std::vector<std::string>& vNames, const std::vector<TValue>& vValues) {
        auto report = rtl::New<TrepAcopPayments>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AppyID"});
        runner.Show("AcopDetails", {"AcptmAccount", "AcptmAccBenefit", "AcptmValue"});
        const kvtest::TReportDump dump = runner.Run();
        std::string text;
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
    EXPECT_EQ(Rows({"Operation"}, {TValue::From(Integer(5))}), "P1 12>11 50 11>20 20 ")
        << "a book lists the payments of the operations under it";
    EXPECT_EQ(Rows({"Operation"}, {TValue::From(Integer(2))}), "P2 ");
}

} // namespace
