// The ageing reports on the firm of the statement tests, with two more
// customers: 13 with debits 100 and 50 against a credit of 120, and 14
// whose credit of 40 comes ten days before its debit of 40 (balance 0).
#include "modules/accounting/reports/vqaReportsAges.h"

#include "modules/accounting/tests/vqaEntireFirm.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrClasses.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Runs two ageing reports over vouchers with fixed dates and compares the whole printed text. The
// fixture adds to an inherited firm, Params fixes the closing day, and DrawAges and DebtAges run a
// report and turn chosen cells into text. One report pairs draws with payments, the other sums
// what stays unpaid by age, so the same figures return: the open 625, 120 and 80 of account 11 are
// rows in the first and brackets in the second. Where a cell has an @, its raw value follows: 2@20
// is code 2 of account 20, and 2025-03-10 is day 45726.
TDateTime vqaAgesTestDay(int vYear, int vMonth, int vDay) {
    return rtl::EncodeDate(static_cast<Word>(vYear), static_cast<Word>(vMonth), static_cast<Word>(vDay));
}

// The expected texts list the cells in this order, so moving a name here means rewriting their
// Detail lines.
const std::vector<std::string> vqaAgesDrawCells = {"DrawID",    "DrawMunNumber", "DrawDate",     "DrawValue",
                                                   "DrawPayID", "DrawPayDate",   "DrawPayValue", "DrawPayAge",
                                                   "Debt",      "DebtAge"};

class vqaReportsAgesTest : public vqatest::TEntireFirmTest {
protected:
    void SetUp() override {
        // The firm comes first, because the rows below refer to its accounts 10 and 20 and to
        // department 1001.
        TEntireFirmTest::SetUp();
        // Both get 10 as their parent, so a report asked for account 10 takes them in beside 11.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\", "
             "\"ElmDepartment\") values (13, 'مؤسسة الريان للتجارة', '13', false, 10, 1001), "
             "(14, 'مكتب السلام', '14', false, 10, 1001)");
        // The first two numbers return in the texts as the low digits of DrawID and Journal, here
        // 9000000011 and 7000000110. Each inner brace is account, debit, credit. Account 20 is the
        // balancing side throughout and gathers credits of 190 and debits of 160 from these five
        // vouchers.
        Voucher(11, 110, "2026-01-10", {{13, "100", "0"}, {20, "0", "100"}});
        Voucher(12, 120, "2026-01-20", {{13, "50", "0"}, {20, "0", "50"}});
        // The 120 covers the 100 of voucher 11 and leaves 20 for the 50 of voucher 12, so one
        // payment has to be split over two draws.
        Voucher(13, 130, "2026-02-01", {{13, "0", "120"}, {20, "120", "0"}});
        // Numbers do not follow dates: 14 lies before 11, and 15 before 12. Sorting by number
        // instead of date would therefore show in the texts.
        Voucher(14, 140, "2026-01-05", {{14, "0", "40"}, {20, "40", "0"}});
        Voucher(15, 150, "2026-01-15", {{14, "40", "0"}, {20, "0", "40"}});
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (201, 'فرع الرياض')");
        // Makes the branch cells differ: account 11 then shows one name with a count of 2, while
        // account 13 shows no name and a count of 1, so lines without a branch count as one as
        // well.
        Exec("update \"VouItems\" set \"ItmBranch\" = 201 where \"ItmMaster\" = 9000000003");
    }

    // The parameters, with "ToDate" 2026-03-03 unless vToDate is false.
    static std::shared_ptr<IMiscParams> Params(std::vector<std::string> vNames, std::vector<TValue> vValues,
                                               bool vToDate = true) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams(vNames, vValues);
        // Ages are counted to this fixed day, or the expected texts would change daily. It is day
        // 46084, so a draw of day 46058 is 26 days old.
        if (vToDate) params->GetParam("ToDate")->SetAsDateTime(vqaAgesTestDay(2026, 3, 3));
        return params;
    }

    static std::string DrawAges(std::shared_ptr<IMiscParams> vParams) {
        auto report = rtl::New<TrepAccDrawAges>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("HeaderDetail", {"AccCode"});
        runner.Show("Detail", vqaAgesDrawCells);
        // Muniment and Journal are asked for apart from the cells and close each line, so the text
        // also pins down the document behind a draw. Header lines have 0 for both.
        return runner.Run().Text({"HeaderDetail", "Detail"}, {"Muniment", "Journal"});
    }
};

// DrawPayAge runs from draw to payment, 45981 - 45726 = 255 for voucher 1, and 46027 - 46037 = -10
// for account 14. DebtAge runs from draw to closing day, 46084 - 45726 = 358, and is 0 once
// nothing is owed.
TEST_F(vqaReportsAgesTest, DrawsArePaidOldestFirstOnEachAccountsOwnSide) {
    ASSERT_NE(LogIn(), nullptr);
    // ShowZero lets in account 14, whose balance is 0, and Account 10 keeps out the cash account
    // 20.
    const std::string text = DrawAges(Params({"Account", "ShowDebit", "ShowZero"},
                                             {TValue::From(Integer(10)), TValue::From(true), TValue::From(true)}));
    // 11: the credit of 375 pays part of the first draw; the later draws have
    // no payment left. 13: the credit of 120 completes the 100 and pays 20 of
    // the 50. 14 has a zero balance and draws on its debit, paid by the
    // earlier credit: a negative settlement age.
    EXPECT_EQ(text,
              R"(HeaderDetail #11 | AccCode=11@11 | Muniment=0 | Journal=0
Detail #9000000001 | DrawID=9000000001@9000000001 | DrawMunNumber=1@1 | DrawDate=2025-03-10 00:00:00@45726 | DrawValue=1000 | DrawPayID=9000000002@9000000002 | DrawPayDate=2025-11-20 00:00:00@45981 | DrawPayValue=375 | DrawPayAge=255@255 | Debt=625 | DebtAge=358@358 | Muniment=30 | Journal=7000000010
Detail #9000000003 | DrawID=9000000003@9000000003 | DrawMunNumber=3@3 | DrawDate=2026-02-05 00:00:00@46058 | DrawValue=120 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=120 | DebtAge=26@26 | Muniment=30 | Journal=7000000040
Detail #9000000003 | DrawID=9000000003@9000000003 | DrawMunNumber=3@3 | DrawDate=2026-02-05 00:00:00@46058 | DrawValue=80 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=80 | DebtAge=26@26 | Muniment=30 | Journal=7000000040
HeaderDetail #13 | AccCode=13@13 | Muniment=0 | Journal=0
Detail #9000000011 | DrawID=9000000011@9000000011 | DrawMunNumber=11@11 | DrawDate=2026-01-10 00:00:00@46032 | DrawValue=100 | DrawPayID=9000000013@9000000013 | DrawPayDate=2026-02-01 00:00:00@46054 | DrawPayValue=100 | DrawPayAge=22@22 | Debt=0 | DebtAge=0 | Muniment=30 | Journal=7000000110
Detail #9000000012 | DrawID=9000000012@9000000012 | DrawMunNumber=12@12 | DrawDate=2026-01-20 00:00:00@46042 | DrawValue=50 | DrawPayID=9000000013@9000000013 | DrawPayDate=2026-02-01 00:00:00@46054 | DrawPayValue=20 | DrawPayAge=12@12 | Debt=30 | DebtAge=42@42 | Muniment=30 | Journal=7000000120
HeaderDetail #14 | AccCode=14@14 | Muniment=0 | Journal=0
Detail #9000000015 | DrawID=9000000015@9000000015 | DrawMunNumber=15@15 | DrawDate=2026-01-15 00:00:00@46037 | DrawValue=40 | DrawPayID=9000000014@9000000014 | DrawPayDate=2026-01-05 00:00:00@46027 | DrawPayValue=40 | DrawPayAge=-10@-10 | Debt=0 | DebtAge=0 | Muniment=30 | Journal=7000000150
)");
}

// In the second run cash has credits of 1000, 100, 40, 50 and 200 against debits of 375, 40 and
// 120. All 535 go to the oldest draw and leave 465; the pay cells show the last of the three
// payments, 328 days after the draw. The rows of 11, 13 and 14 have to be passed over completely,
// so that none is counted into cash.
TEST_F(vqaReportsAgesTest, HidePaidKeepsTheHeaderAndARejectedAccountConsumesItsRows) {
    ASSERT_NE(LogIn(), nullptr);
    // Paid draws are hidden only after the payments are shared out: voucher 11 is gone, yet
    // voucher 12 still gets just 20 and keeps 30 open. Account 14 has no open draw and prints its
    // header alone.
    EXPECT_EQ(DrawAges(Params({"Account", "ShowDebit", "ShowZero", "HidePaid"},
                              {TValue::From(Integer(10)), TValue::From(true), TValue::From(true), TValue::From(true)})),
              R"(HeaderDetail #11 | AccCode=11@11 | Muniment=0 | Journal=0
Detail #9000000001 | DrawID=9000000001@9000000001 | DrawMunNumber=1@1 | DrawDate=2025-03-10 00:00:00@45726 | DrawValue=1000 | DrawPayID=9000000002@9000000002 | DrawPayDate=2025-11-20 00:00:00@45981 | DrawPayValue=375 | DrawPayAge=255@255 | Debt=625 | DebtAge=358@358 | Muniment=30 | Journal=7000000010
Detail #9000000003 | DrawID=9000000003@9000000003 | DrawMunNumber=3@3 | DrawDate=2026-02-05 00:00:00@46058 | DrawValue=120 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=120 | DebtAge=26@26 | Muniment=30 | Journal=7000000040
Detail #9000000003 | DrawID=9000000003@9000000003 | DrawMunNumber=3@3 | DrawDate=2026-02-05 00:00:00@46058 | DrawValue=80 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=80 | DebtAge=26@26 | Muniment=30 | Journal=7000000040
HeaderDetail #13 | AccCode=13@13 | Muniment=0 | Journal=0
Detail #9000000012 | DrawID=9000000012@9000000012 | DrawMunNumber=12@12 | DrawDate=2026-01-20 00:00:00@46042 | DrawValue=50 | DrawPayID=9000000013@9000000013 | DrawPayDate=2026-02-01 00:00:00@46054 | DrawPayValue=20 | DrawPayAge=12@12 | Debt=30 | DebtAge=42@42 | Muniment=30 | Journal=7000000120
HeaderDetail #14 | AccCode=14@14 | Muniment=0 | Journal=0
)");
    // Only the cash account (a credit balance) is shown: it draws on its credits.
    EXPECT_EQ(DrawAges(Params({"ShowCredit"}, {TValue::From(true)})),
              R"(HeaderDetail #20 | AccCode=2@20 | Muniment=0 | Journal=0
Detail #9000000001 | DrawID=9000000001@9000000001 | DrawMunNumber=1@1 | DrawDate=2025-03-10 00:00:00@45726 | DrawValue=1000 | DrawPayID=9000000013@9000000013 | DrawPayDate=2026-02-01 00:00:00@46054 | DrawPayValue=535 | DrawPayAge=328@328 | Debt=465 | DebtAge=358@358 | Muniment=30 | Journal=7000000010
Detail #9000000011 | DrawID=9000000011@9000000011 | DrawMunNumber=11@11 | DrawDate=2026-01-10 00:00:00@46032 | DrawValue=100 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=100 | DebtAge=52@52 | Muniment=30 | Journal=7000000110
Detail #9000000015 | DrawID=9000000015@9000000015 | DrawMunNumber=15@15 | DrawDate=2026-01-15 00:00:00@46037 | DrawValue=40 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=40 | DebtAge=47@47 | Muniment=30 | Journal=7000000150
Detail #9000000012 | DrawID=9000000012@9000000012 | DrawMunNumber=12@12 | DrawDate=2026-01-20 00:00:00@46042 | DrawValue=50 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=50 | DebtAge=42@42 | Muniment=30 | Journal=7000000120
Detail #9000000003 | DrawID=9000000003@9000000003 | DrawMunNumber=3@3 | DrawDate=2026-02-05 00:00:00@46058 | DrawValue=200 | DrawPayID=0 | DrawPayDate= | DrawPayValue=0 | DrawPayAge= | Debt=200 | DebtAge=26@26 | Muniment=30 | Journal=7000000040
)");
}

class vqaReportsDebtAgesTest : public vqaReportsAgesTest {
protected:
    // Returns the printed text and, on request, the bracket titles, which are read from the
    // report's design and not from its rows.
    std::string DebtAges(std::shared_ptr<IMiscParams> vParams, std::vector<std::string>* vTitles = nullptr) {
        auto report = rtl::New<TrepAccDebtAges>(vParams);
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Periods", "LastDebitDate", "LastDebitValue", "LastCreditDate",
                               "LastCreditValue", "AccBranches", "AccBrnCount"});
        const std::string text = runner.Run().Text({"Detail"}, {});
        if (vTitles != nullptr) {
            // Lets a caller pass the same vector again; otherwise the single title of the second
            // run below would follow the three of the first.
            vTitles->clear();
            TkvrSection* section = report->Sections()->Find("Detail");
            // Each bracket is a cell of the same name, so the walk goes through the whole row
            // instead of stopping at the first match. The static_cast relies on Periods cells
            // being TpmrDesignCell objects.
            for (TkvrDesignCell* cell = section->DesignRows()->First()->First(); cell != nullptr; cell = cell->Next())
                if (cell->Name() == "Periods") vTitles->push_back(static_cast<TpmrDesignCell*>(cell)->Info().Title);
        }
        return text;
    }
};

// With three brackets of 30 days, account 11 has 120 + 80 = 200 at 26 days in the first and 625 at
// 358 days in the last, and account 13 has 30 at 42 days in the second. Paid draws add nothing, so
// account 14 shows only zeros.
TEST_F(vqaReportsDebtAgesTest, OpenDebtsFallIntoBracketsOfTheirAge) {
    ASSERT_NE(LogIn(), nullptr);
    std::vector<std::string> titles;
    EXPECT_EQ(
        DebtAges(Params({"Account", "ShowDebit", "ShowZero", "PeriodCount", "PeriodDays"},
                        {TValue::From(Integer(10)), TValue::From(true), TValue::From(true), TValue::From(Integer(3)),
                         TValue::From(Integer(30))}),
                 &titles),
        R"(Detail #11 | AccCode=11@11 | Periods=200 | Periods=0 | Periods=625 | LastDebitDate=2026-02-05 00:00:00@46058 | LastDebitValue=80 | LastCreditDate=2025-11-20 00:00:00@45981 | LastCreditValue=375 | AccBranches=[فرع الرياض] | AccBrnCount=2@2
Detail #13 | AccCode=13@13 | Periods=0 | Periods=30 | Periods=0 | LastDebitDate=2026-01-20 00:00:00@46042 | LastDebitValue=50 | LastCreditDate=2026-02-01 00:00:00@46054 | LastCreditValue=120 | AccBranches= | AccBrnCount=1@1
Detail #14 | AccCode=14@14 | Periods=0 | Periods=0 | Periods=0 | LastDebitDate=2026-01-15 00:00:00@46037 | LastDebitValue=40 | LastCreditDate=2026-01-05 00:00:00@46027 | LastCreditValue=40 | AccBranches= | AccBrnCount=1@1
)");
    const std::string day = prmLangs::_("accounts->msgDay");
    // The last bracket is open-ended and begins where the one before it ends, at (3 - 1) * 30 = 60
    // days.
    EXPECT_EQ(titles, (std::vector<std::string>{"30 " + day, "60 " + day,
                                                prmLangs::_("accounts->msgMoreThan") + " 60 " + day}));
    // One bracket takes every open debt.
    EXPECT_EQ(
        DebtAges(Params({"Account", "ShowDebit", "PeriodCount", "PeriodDays"},
                        {TValue::From(Integer(10)), TValue::From(true), TValue::From(Integer(1)),
                         TValue::From(Integer(30))}),
                 &titles),
        R"(Detail #11 | AccCode=11@11 | Periods=825 | LastDebitDate=2026-02-05 00:00:00@46058 | LastDebitValue=80 | LastCreditDate=2025-11-20 00:00:00@45981 | LastCreditValue=375 | AccBranches=[فرع الرياض] | AccBrnCount=2@2
Detail #13 | AccCode=13@13 | Periods=30 | LastDebitDate=2026-01-20 00:00:00@46042 | LastDebitValue=50 | LastCreditDate=2026-02-01 00:00:00@46054 | LastCreditValue=120 | AccBranches= | AccBrnCount=1@1
)");
    // With no bracket before it, the only one begins at 0 days and takes 625 + 200 = 825 for
    // account 11. Account 14 is absent because this run does not pass ShowZero.
    EXPECT_EQ(titles, (std::vector<std::string>{prmLangs::_("accounts->msgMoreThan") + " 0 " + day}));
}

TEST_F(vqaReportsDebtAgesTest, NoPeriodsOrNoDaysRefuseAndPrintNothing) {
    ASSERT_NE(LogIn(), nullptr);
    struct TCase {
        Integer Count;
        Integer Days;
        const char* Message;
    };
    // Zero and negative values are both refused. Each case has one bad value only, so the message
    // shows which parameter was rejected.
    for (const TCase& c : {TCase{0, 30, "accounts->msgEmptyPeriods"}, TCase{5, 0, "accounts->msgEmptyDays"},
                           TCase{-1, 30, "accounts->msgEmptyPeriods"}, TCase{5, -7, "accounts->msgEmptyDays"}}) {
        SCOPED_TRACE(c.Message);
        auto report =
            rtl::New<TrepAccDebtAges>(Params({"ShowDebit", "PeriodCount", "PeriodDays"},
                                             {TValue::From(true), TValue::From(c.Count), TValue::From(c.Days)}));
        kvtest::TReportRunner runner(*report);
        runner.Show("Detail", {"AccCode", "Periods"});
        std::string message;
        // Caught here so that the loop reaches the next case and the report can still be read
        // afterwards. A run that does not throw leaves the message empty for the comparison below.
        try {
            runner.Run();
        } catch (const std::exception& e) {
            message = e.what();
        }
        // Both sides go through the language lookup, so the test is not tied to one language's
        // wording.
        EXPECT_EQ(message, prmLangs::_(c.Message));
        // The run threw and returned no dump, so the output is read from the report itself: the
        // refusal has to come before the first row.
        EXPECT_TRUE(kvtest::TReportRunner::Read(*report).Rows.empty());
    }
}

} // namespace
