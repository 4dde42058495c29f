// The voucher's audit log in the client as a new user meets it, in this
// process: the firm database made as the client's first start makes it, the
// client's whole start-up with the plug-ins beside the program, the log-in
// and the main window in the language of the local option. The general
// voucher kind's entry opens the voucher screen, where a voucher of two
// lines is typed and posted, then its note changed and posted again; the
// screen's link "سجل العمليات" opens the log, which lists the insert and the
// update with the note as it stood at each, by the administrator. psql reads
// the audit rows back. The pictures go to $KV_PNG_DIR when it is set.
#include "modules/accounting/plugin/GeneralVouchers.h"
#include "modules/accounting/plugin/tests/ledgerplugWalkTesting.h"
#include "modules/accounting/plugin/vqaVouAudis.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeClientWalk.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBCtrls.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLauCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* AddressTitle; // the title of the column of the address an action came from
};

class TlgpAuditsWalkTest : public lgwtest::TLedgerWalkTest<TLauCase> {};

TEST_P(TlgpAuditsWalkTest, TheVoucherScreensLinkShowsEachSavedStateOfTheVoucher) {
    const TLauCase& c = GetParam();
    PicturePrefix = "ledger-audits-";
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    Int64 voucher = 0;
    bool dialogShown = false, dialogRightToLeft = !c.RightToLeft;
    std::vector<std::string> actions, notes, users, shownTexts;
    std::string addressTitle;

    const bool ran = RunClient([&](TvqeMainForm& main) {
        TAccAgent* agent = vqaClasses::AccAgent();
        ASSERT_NE(agent, nullptr);
        const Integer cash = vqaClasses::SpeedInsertAccount(*agent, "الصندوق الرئيسي", "1101", 0, 0, false);
        const Integer sales = vqaClasses::SpeedInsertAccount(*agent, "إيرادات الخدمات", "4101", 0, 0, false);
        ASSERT_NE(cash * sales, 0);
        TTBCustomItem* entry = lgwtest::KindEntry(main, "Vouchers");
        ASSERT_NE(entry, nullptr) << "the general voucher kind's entry on the main window's menu";
        entry->Click();
        auto* form = WaitShown<TGeneralVouchersForm>();
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        TvqaVouItemsGrid& grid = form->VouItemsGrid;
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.AccountCol, cash, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 0, *grid.CurDebitCol, 0, "99999999.9999"));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.AccountCol, sales, ""));
        ASSERT_NO_FATAL_FAILURE(lgwtest::TypeVouCell(grid, 1, *grid.CurCreditCol, 0, "99999999.9999"));
        form->Header.NoteEdit.SetText("إيراد خدمات يناير");
        form->Post();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);
        voucher = form->ID();
        form->Edit();
        form->Header.NoteEdit.SetText("إيراد خدمات يناير المعدل");
        form->Post();
        vqetest::WalkSettle();
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer.Boxer->Messages);

        TToolLink* link = lgwtest::ShownLink(*form, "سجل العمليات");
        ASSERT_NE(link, nullptr) << "the voucher screen shows its audit link";
        TThread::Queue([&] {
            auto* dialog = vqetest::ShownDialog<TvqaVouAudisForm>();
            if (dialog == nullptr) return;
            dialogShown = true;
            TvqaVouAuditsGrid& log = dialog->Grid();
            dialogRightToLeft = dialog->UseRightToLeftAlignment() && log.UseRightToLeftAlignment();
            addressTitle = log.AdtAddressCol->Title();
            for (Integer row = 0; row < log.RowCount(); ++row) {
                actions.push_back(log.AdtActionCol->ReadRowValue<std::string>(row));
                notes.push_back(log.NoteCol->ReadRowValue<std::string>(row));
                users.push_back(log.AdtUserCol->ReadRowValue<std::string>(row));
            }
            Keep(dialog->Grab(), "voucher-log");
            dialog->SetModalResult(mrOk);
        });
        link->Click();
        vqetest::WalkSettle();
        for (const std::string& text : Boxer.Boxer->Messages)
            shownTexts.push_back(text);
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    ASSERT_TRUE(dialogShown) << "the link opened the voucher's audit log";
    EXPECT_EQ(dialogRightToLeft, c.RightToLeft);
    EXPECT_EQ(addressTitle, c.AddressTitle);
    EXPECT_EQ(actions, (std::vector<std::string>{"I", "U"}));
    EXPECT_EQ(notes, (std::vector<std::string>{"إيراد خدمات يناير", "إيراد خدمات يناير المعدل"}));
    EXPECT_EQ(users, (std::vector<std::string>{"admin", "admin"})) << "the walk's first administrator";
    EXPECT_EQ(shownTexts, std::vector<std::string>{}) << "no message was shown";
    EXPECT_EQ(Psql("select \"AdtAction\" || '|' || \"VouNote\" from \"viewVouAudits\" where \"AdtKey\" = '" +
                   std::to_string(voucher) + "' order by \"AdtID\""),
              "I|إيراد خدمات يناير\nU|إيراد خدمات يناير المعدل\n");
    EXPECT_EQ(Psql("select \"VouDebit\" || '|' || \"VouCredit\" from \"Vouchers\" where \"VouID\" = " +
                   std::to_string(voucher)),
              "99999999.9999|99999999.9999\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TlgpAuditsWalkTest,
                         ::testing::Values(TLauCase{"", true, "rtl", "العنوان"},
                                           TLauCase{"English", false, "ltr", "Address"}),
                         [](const ::testing::TestParamInfo<TLauCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
