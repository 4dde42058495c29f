// The payments' and vouchers' sections of the audit report on a firm
// database, the audit rows written by the database's own triggers: the
// library registers both sections, payments first; a row keeps showing when
// the elements it named are deleted; a row opens its audited document; and
// the report's provider choice leaves the other section out.
#include "modules/accounting/reports/vqaReportsAudits.h"

#include "modules/accounting/tests/vqaTestSession.h"

#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "testing/kvReportRunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test starts from the same document kinds and named elements and logs in by itself where it
// needs the report. The payments and vouchers go in through AdtExec, plain set-up rows through
// Exec, and AdtReport then lists what the triggers recorded.
class vqaReportsAuditsTest : public vqatest::TAccSessionTest {
protected:
    void SetUp() override {
        vqatest::TAccSessionTest::SetUp();
        // A skip in the base SetUp only returns from that call, so without this check the inserts
        // below would still run.
        if (IsSkipped()) return;
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunNumber\") values (31, 'سند قبض', 0), "
             "(30, 'سند قيد', 0)");
        // The ids are high but fit a signed 32-bit integer: the largest one inserted here,
        // 2147483101, is 546 below the limit of 2147483647.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\") values (2147480001, '1101', 'الصندوق "
             "الرئيسي'), (2147480002, '2101', 'شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة'), "
             "(2147480003, '3101', 'الوسيط'), (2147480004, '4101', 'المندوب')");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (2147483001, 'فرع الرياض')");
        Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (2147483101, 'مشروع الميناء')");
    }
    // vSQL on the session's transaction, committed: the triggers see the session's user.
    std::string AdtExec(const std::string& vSQL) {
        TkvcSQLTransaction* transaction = Session->GetTransaction();
        transaction->Start();
        // Stays empty when the statement hands back no row, as the delete does; with a returning
        // clause it becomes the first column of the first row.
        std::string result;
        {
            // The inner block destroys the command before the commit; by then the value is already
            // copied into result.
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(vSQL);
            if (command->Execute(true) && !command->Done())
                result = kvFields::ReadAsString(command->Fields()->Items(0));
        }
        transaction->Commit();
        return result;
    }
    // Every action, the payments' and vouchers' own cells shown.
    static kvtest::TReportDump AdtReport(std::vector<std::string> vNames = {}, std::vector<TValue> vValues = {}) {
        // The flags go after the caller's own pairs, so names and values stay matched by position:
        // with a Provider choice there are four of each, Provider first.
        for (const char* action : {"Insert", "Update", "Delete"}) {
            vNames.push_back(action);
            vValues.push_back(TValue::From(true));
        }
        auto report = rtl::New<TrepAudits>(prmClasses::MakeParams(vNames, vValues));
        kvtest::TReportRunner runner(*report);
        // The tests look cells up by these names, so a cell checked below has to be listed here.
        runner.Show("TPayAuditsProvider", {"AdtAction", "AdtUser", "PayMuniment", "PaccName", "PmovName", "PbrkName",
                                           "PdlrName", "PbrnName", "PsbaName", "PayValue", "PayNote"});
        runner.Show("TVouAuditsProvider", {"AdtAction", "VouMuniment", "VaccName", "VbrnName", "VsbaName", "VouDebit",
                                           "VouCount", "VouNote"});
        return runner.Run();
    }
};

// A plain TEST: the registry is read without a session or a database.
TEST(vqaReportsAudits, TheLibraryRegistersThePaymentsSectionBeforeTheVouchers) {
    std::vector<std::string> names;
    const TAuditsProviders& providers = vqdbaReports::AuditsProviders();
    // Providers of other names are passed over, so further sections may stand anywhere in the
    // list; the comparison still fails when one of the two is absent, doubled or out of order.
    for (Integer i = 0; i < providers.Count(); ++i)
        if (providers.Items(i).Name() == "TPayAuditsProvider" || providers.Items(i).Name() == "TVouAuditsProvider")
            names.push_back(providers.Items(i).Name());
    EXPECT_EQ(names, (std::vector<std::string>{"TPayAuditsProvider", "TVouAuditsProvider"}));
}

TEST_F(vqaReportsAuditsTest, ARowShowsWithEmptyNamesOnceItsElementsAreDeletedAndOpensItsDocument) {
    ASSERT_NE(LogIn(), nullptr);
    // PayAccount, PayAccMove, PayAccBroker and PayAccDealer take the accounts ending in 2, 1, 3
    // and 4, so two name columns swapped in the report would fail. The amount has ten digits
    // before the point and four after it, and must come back unrounded.
    const std::string payment = AdtExec(
        "insert into \"Payments\" (\"PayMuniment\", \"PayDate\", \"PayAccount\", \"PayAccMove\", \"PayAccBroker\", "
        "\"PayAccDealer\", \"PayBranch\", \"PaySubAccount\", \"PayValue\", \"PayDebit\", \"PayNote\") values (31, "
        "'2026-03-05', 2147480002, 2147480001, 2147480003, 2147480004, 2147483001, 2147483101, 9999999999.9999, "
        "9999999999.9999, 'دفعة مقدمة') returning \"PayID\"");
    // No sub-account is given, hence the empty VsbaName from the start.
    const std::string voucher = AdtExec(
        "insert into \"Vouchers\" (\"VouMuniment\", \"VouAccount\", \"VouBranch\", \"VouDate\", \"VouDebit\", "
        "\"VouCredit\", \"VouCount\", \"VouNote\") values (30, 2147480001, 2147483001, '2026-03-05 14:05', 1500.25, "
        "1500.25, 2, 'قيد الافتتاح') returning \"VouID\"");
    // Both ids are joined into SQL further down, where an empty one would leave a broken
    // statement.
    ASSERT_FALSE(payment.empty());
    ASSERT_FALSE(voucher.empty());
    const std::string owner = "شركة النور للتجارة والمقاولات العامة ذات المسؤولية المحدودة";

    kvtest::TReportDump dump = AdtReport();
    std::vector<const kvtest::TReportDumpRow*> payments = dump.Of({"TPayAuditsProvider"});
    // Must stop the test on failure, as the lines below index the first row.
    ASSERT_EQ(payments.size(), 1u) << dump.Text();
    EXPECT_EQ(payments[0]->Cell("AdtAction"), "I");
    EXPECT_EQ(payments[0]->Cell("AdtUser"), vqetest::sAdminName);
    EXPECT_EQ(payments[0]->Cell("PayMuniment"), "سند قبض");
    EXPECT_EQ(payments[0]->Cell("PaccName"), owner);
    EXPECT_EQ(payments[0]->Cell("PmovName"), "الصندوق الرئيسي");
    EXPECT_EQ(payments[0]->Cell("PbrkName"), "الوسيط");
    EXPECT_EQ(payments[0]->Cell("PdlrName"), "المندوب");
    EXPECT_EQ(payments[0]->Cell("PbrnName"), "فرع الرياض");
    EXPECT_EQ(payments[0]->Cell("PsbaName"), "مشروع الميناء");
    EXPECT_EQ(payments[0]->Cell("PayValue"), "9999999999.9999");
    // The row opens the audited payment through its kind.
    EXPECT_EQ(std::to_string(payments[0]->ID), payment);
    // The cell shows the kind's name, the row's data its id; that id and the row's ID together
    // point at the document.
    EXPECT_EQ(payments[0]->Data("Muniment"), "31");
    std::vector<const kvtest::TReportDumpRow*> vouchers = dump.Of({"TVouAuditsProvider"});
    ASSERT_EQ(vouchers.size(), 1u) << dump.Text();
    EXPECT_EQ(vouchers[0]->Cell("VouMuniment"), "سند قيد");
    EXPECT_EQ(vouchers[0]->Cell("VaccName"), "الصندوق الرئيسي");
    EXPECT_EQ(vouchers[0]->Cell("VbrnName"), "فرع الرياض");
    EXPECT_EQ(vouchers[0]->Cell("VsbaName"), "");
    EXPECT_EQ(vouchers[0]->Cell("VouDebit"), "1500.25");
    EXPECT_EQ(vouchers[0]->Cell("VouCount"), "2");
    EXPECT_EQ(std::to_string(vouchers[0]->ID), voucher);
    EXPECT_EQ(vouchers[0]->Data("Muniment"), "30");

    // The payment deleted, then the elements it named: its history still shows.
    AdtExec("delete from \"Payments\" where \"PayID\" = " + payment);
    // The account ending in 1 stays, as the voucher still names it. That is why PmovName keeps its
    // text below while the other names turn empty.
    Exec("delete from \"Accounts\" where \"ElmID\" in (2147480002, 2147480003, 2147480004)");
    // The voucher lets go of its branch before the branches are deleted; the audit row of its
    // insert was written while it still named one.
    Exec("update \"Vouchers\" set \"VouBranch\" = null where \"VouID\" = " + voucher);
    Exec("delete from \"Branches\"");
    Exec("delete from \"SubAccounts\"");
    dump = AdtReport();
    // Taken again because the row pointers came from the dump just replaced; the older vouchers
    // list must not be read from here on.
    payments = dump.Of({"TPayAuditsProvider"});
    // One row for the insert and one for the delete.
    ASSERT_EQ(payments.size(), 2u) << dump.Text();
    for (const kvtest::TReportDumpRow* row : payments) {
        SCOPED_TRACE(row->Cell("AdtAction"));
        for (const char* name : {"PaccName", "PbrkName", "PdlrName", "PbrnName", "PsbaName"})
            EXPECT_EQ(row->Cell(name), "") << name;
        EXPECT_EQ(row->Cell("PmovName"), "الصندوق الرئيسي");
        // The note outlives the payment, which is already deleted, so it can only come from the
        // audit row.
        EXPECT_EQ(row->Cell("PayNote"), "دفعة مقدمة");
        EXPECT_EQ(std::to_string(row->ID), payment);
    }
    EXPECT_EQ(payments[1]->Cell("AdtAction"), "D");
    // Without this an empty section would let the loop below pass with nothing checked.
    ASSERT_FALSE(dump.Of({"TVouAuditsProvider"}).empty());
    for (const kvtest::TReportDumpRow* row : dump.Of({"TVouAuditsProvider"}))
        EXPECT_EQ(row->Cell("VbrnName"), "") << "its branch is gone";
}

TEST_F(vqaReportsAuditsTest, NamingTheVouchersProviderSkipsThePaymentsSection) {
    ASSERT_NE(LogIn(), nullptr);
    AdtExec("insert into \"Payments\" (\"PayMuniment\", \"PayDate\", \"PayAccount\", \"PayValue\") values (31, "
            "'2026-03-05', 2147480002, 10)");
    AdtExec("insert into \"Vouchers\" (\"VouMuniment\", \"VouDate\", \"VouNote\") values (30, '2026-03-05', 'ق')");
    // The run without a choice proves that both rows exist, so an empty section below is due to
    // the Provider value alone.
    const kvtest::TReportDump all = AdtReport();
    EXPECT_EQ(all.Of({"TPayAuditsProvider"}).size(), 1u);
    EXPECT_EQ(all.Of({"TVouAuditsProvider"}).size(), 1u);
    const kvtest::TReportDump vouchers = AdtReport({"Provider"}, {TValue::From(std::string("TVouAuditsProvider"))});
    EXPECT_TRUE(vouchers.Of({"TPayAuditsProvider"}).empty());
    EXPECT_EQ(vouchers.Of({"TVouAuditsProvider"}).size(), 1u);
    const kvtest::TReportDump payments = AdtReport({"Provider"}, {TValue::From(std::string("TPayAuditsProvider"))});
    EXPECT_EQ(payments.Of({"TPayAuditsProvider"}).size(), 1u);
    EXPECT_TRUE(payments.Of({"TVouAuditsProvider"}).empty());
}

} // namespace
