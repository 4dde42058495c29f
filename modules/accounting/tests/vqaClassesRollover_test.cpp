// The accounting rounders between two firm databases of the test PostgreSQL
// cluster: the opening vouchers of the new year (threshold, accounts left
// out, one voucher per branch balanced on "AccProfitLoss", today's rates)
// and the loyalty points, run by the session's data round as user 0; and
// the refusals that leave the new database untouched.
#include "modules/accounting/agent/vqaClassesRollover.h"

#include "modules/accounting/tests/vqaTestFirm.h"
#include "modules/accounting/tests/vqaBalancedLines.h"
#include "modules/accounting/tests/vqaTestSession.h"

#include "core/session/tests/vqeSessionTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClasses.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The source year: accounts 20 cash, 30 bank (dollars), 40 and 41 customers,
// 50 an account whose base nets to zero, 10 sales closing into the final
// account 90, 700 profit and loss. The dollar was 3.5 in the year's lines and
// is 3.75 today. Kind 5 opening vouchers, 12 vouchers. The target holds the
// same chart and kinds and nothing else.
class TvqaRolloverTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        TAccSessionTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(vqatest::CreateAccountingFirm(TargetFirm));
        Target = TargetFirm.Connect();
        for (TprmPGConnection* db : {Admin.get(), Target.get()}) {
            vqetest::Exec(*db, "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values "
                               "(1, 'ريال', 1), (2, 'دولار', 3.75)");
            vqetest::Exec(*db, "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'جدة')");
            vqetest::Exec(*db, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", "
                               "\"AccIsFinal\", \"AccFinal\") values (90, 'الأرباح والخسائر', '9', false, true, 0), "
                               "(10, 'المبيعات', '4', false, false, 90), (20, 'الصندوق', '1', false, false, null), "
                               "(30, 'البنك', '2', false, false, 0), (40, 'عميل أول', '31', false, false, 0), "
                               "(41, 'عميل ثان', '32', false, false, 0), (50, 'حساب متوازن', '5', false, false, 0), "
                               "(700, 'فروقات التدوير', '7', false, false, 0)");
            vqetest::Exec(*db, "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", "
                               "\"MunNumber\", \"MunCategory\") values (5, 'قيد افتتاحي', 'OpenVouchers', false, 0, ''), "
                               "(12, 'قيد يومية', 'Vouchers', false, 0, '')");
            vqetest::Exec(*db, "insert into \"Memberships\" (\"MshpID\", \"MshpName\", \"MshpCode\") values "
                               "(1, 'ذهبية', 'G')");
        }
    }
    void TearDown() override {
        Target.reset();
        TAccSessionTest::TearDown();
    }
    using TLine = vqatest::TBranchLine;
    void Voucher(Int64 vID, const std::vector<TLine>& vLines) {
        for (const std::string& statement : vqatest::BranchVoucherSQL(vID, "2024-05-01", vLines))
            Exec(statement);
    }
    void Year() {
        Voucher(5000000001, {{30, 1, 2, "100", "0", "3.5"}, {10, 1, 1, "0", "350", "1"}});
        Voucher(5000000002, {{40, 1, 1, "0.0051", "0", "1"}, {41, 1, 1, "0.0050", "0", "1"}, {20, 1, 1, "0", "0.0101", "1"}});
        Voucher(5000000003, {{20, 2, 1, "200", "0", "1"}, {10, 2, 1, "0", "200", "1"}});
        Voucher(5000000004, {{50, 1, 2, "100", "0", "3.75"}, {50, 1, 1, "0", "375", "1"}});
    }
    // The session's data round into Target in one transaction, committed
    // when it succeeds and rolled back when it raises.
    void Round(Integer vProfitLoss) {
        std::unique_ptr<TkvcSQLTransaction> transaction = Target->CreateTransaction();
        transaction->Start();
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("AccProfitLoss")->SetAsInteger(vProfitLoss);
        try {
            Session->DoDBDataRound(*Session->Transaction(), *transaction, *params);
        } catch (...) {
            Written = TargetSql("select count(*) from \"Vouchers\"") + "/" +
                      TargetSql("select count(*) from \"AccMemberships\"");
            transaction->Rollback();
            throw;
        }
        transaction->Commit();
    }
    std::string TargetSql(const std::string& vSQL) { return vqetest::Scalar(*Target, vSQL); }

    vqetest::TFirmDatabase TargetFirm;
    std::unique_ptr<TprmPGConnection> Target;
    std::string Written; // what the target held when the round raised
};

} // namespace

TEST_F(TvqaRolloverTest, OpeningVouchersCarryEachBranchAtTodaysRatesBalancedOnProfitAndLoss) {
    Year();
    ASSERT_NE(LogIn(), nullptr);
    Round(700);
    EXPECT_EQ(TargetSql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 5"), "2");
    const auto lines = [&](Integer vBranch) {
        return TargetSql("select string_agg(concat_ws(':', i.\"ItmAccount\", i.\"ItmCur\", i.\"ItmCurDebit\"::numeric(19,4), "
                         "i.\"ItmCurCredit\"::numeric(19,4), i.\"ItmDebit\"::numeric(19,4), i.\"ItmCredit\"::numeric(19,4), "
                         "i.\"ItmEqu\"::numeric(19,4)), ' ' order by i.\"ItmNumber\") from \"VouItems\" i join "
                         "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouBranch\" = " +
                         std::to_string(vBranch));
    };
    // Branch 1: the cash's credit of 0.0101, the bank's 100 dollars at 3.75
    // (375, not the 350 of the year), 0.0051 carried and 0.0050 not, 50 (base
    // nets to zero) and 10 (a final account) left out; the difference on 700.
    EXPECT_EQ(lines(1), "20:1:0.0000:0.0101:0.0000:0.0101:1.0000 30:2:100.0000:0.0000:375.0000:0.0000:3.7500 "
                        "40:1:0.0051:0.0000:0.0051:0.0000:1.0000 700:1:0.0000:374.9950:0.0000:374.9950:1.0000");
    EXPECT_EQ(lines(2), "20:1:200.0000:0.0000:200.0000:0.0000:1.0000 700:1:0.0000:200.0000:0.0000:200.0000:1.0000");
    EXPECT_EQ(TargetSql("select count(*) from \"Vouchers\" v where (select sum(\"ItmDebit\") - sum(\"ItmCredit\") "
                        "from \"VouItems\" where \"ItmMaster\" = v.\"VouID\") <> 0"),
              "0");
}

TEST_F(TvqaRolloverTest, PointsStartTheNewYearAtTheirNetWithTheRoundedNote) {
    Exec("insert into \"AccMemberships\" (\"AcmpAccount\", \"AcmpMembership\", \"AcmpPntDebit\", \"AcmpPntCredit\") "
         "values (40, 1, 30, 45), (41, 1, 20, 20)");
    const vqatest::TClientLanguage english("English");
    ASSERT_NE(LogIn(), nullptr);
    Round(700);
    EXPECT_EQ(TargetSql("select string_agg(concat_ws(':', \"AcmpAccount\", \"AcmpMembership\", "
                        "\"AcmpPntDebit\"::numeric(19,2), \"AcmpPntCredit\"::numeric(19,2), \"AcmpNote\"), ' ' order by "
                        "\"AcmpAccount\") from \"AccMemberships\""),
              "40:1:0.00:15.00:Carried over 41:1:0.00:0.00:Carried over");
    EXPECT_EQ(TargetSql("select count(*) from \"Vouchers\""), "0") << "no balances, no opening voucher";
}

TEST_F(TvqaRolloverTest, NoProfitAndLossAccountOrAnUnknownCurrencyRefusesAndWritesNothing) {
    Year();
    Exec("insert into \"AccMemberships\" (\"AcmpAccount\", \"AcmpMembership\", \"AcmpPntDebit\", \"AcmpPntCredit\") "
         "values (40, 1, 30, 45)");
    const vqatest::TClientLanguage english("English");
    ASSERT_NE(LogIn(), nullptr);
    try {
        Round(0);
        ADD_FAILURE() << "rounded without a profit and loss account";
    } catch (const EprmException& error) {
        EXPECT_EQ(std::string(error.what()), prmLangs::_("accounts->msgNoProfitLossAccount"));
    }
    EXPECT_EQ(Written, "0/0");
    EXPECT_EQ(TargetSql("select count(*) from \"Vouchers\""), "0");

    // A currency the table lost since the lines were written.
    Exec("update \"VouItems\" set \"ItmCur\" = 9 where \"ItmMaster\" = 5000000003");
    try {
        Round(700);
        ADD_FAILURE() << "rounded a currency outside the table";
    } catch (const EprmException& error) {
        EXPECT_NE(std::string(error.what()).find('9'), std::string::npos) << error.what();
    }
    EXPECT_EQ(Written, "0/0");
}
