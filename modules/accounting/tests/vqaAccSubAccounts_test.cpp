// The sub-accounts list of an account on a firm database of the test
// PostgreSQL: its rows, the new sub-account it starts for its account, the
// card a row opens, and the insert right "جديد" needs.
#include "modules/accounting/dialogs/vqaAccSubAccounts.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/grids/prmColumns.h"

#include "platform/rtl/rtlThreads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::cAnCustomer;
using vqatest::cAnSbaBook;
using vqatest::TAddNewTest;

// Both IDs lie just under the 32-bit limit of 2147483647 and must match the literals in SetUp's
// insert.
constexpr Integer cSasFirst = 2147483020;
constexpr Integer cSasSecond = 2147483021;

class vqaAccSubAccountsTest : public TAddNewTest {
protected:
    void SetUp() override {
        TAddNewTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the
        // insert would still run.
        if (IsSkipped()) return;
        // The first two rows belong to account 2147483001 and the third to none, so a list that
        // failed to filter by account would show three rows.
        Exec("insert into \"SubAccounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"SbaAccount\") values "
             "(2147483020, '901', 'فرع الدمام', 2147483010, 2147483001), "
             "(2147483021, '902', 'فرع الخبر - المنطقة الشرقية', 2147483010, 2147483001), "
             "(2147483022, '903', 'حساب آخر', 2147483010, null)");
    }
};

TEST_F(vqaAccSubAccountsTest, AccountZeroShowsNothing) {
    ASSERT_NE(LogIn(), nullptr);
    EXPECT_FALSE(vqaAccSubAccounts::DoViewAccSubAccounts(0));
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(vqaAccSubAccountsTest, NewStartsASubAccountOfTheListsAccount) {
    ASSERT_NE(LogIn(), nullptr);
    // Stored before the list opens, so the sub-account dialog started from it finds these options,
    // with the fixture's sub-accounts book as the last parent.
    Session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccount, 0);
    Session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccParent, cAnSbaBook);
    // The flags prove that the handlers ran: a failed ASSERT inside a lambda leaves only the
    // lambda, and a handler never called would fail nothing by itself.
    bool listed = false;
    bool proposed = false;
    vqetest::OnDialog<TvqaAccSubAccountsForm>([&](TvqaAccSubAccountsForm& Form) {
        ASSERT_EQ(Form.SubAccountsGrid.RowCount(), 2) << "only the account's own";
        EXPECT_EQ(Form.SubAccountsGrid.Columns()->GetRowsTag(0), cSasFirst);
        EXPECT_EQ(Form.SubAccountsGrid.Columns()->GetRowsTag(1), cSasSecond);
        Form.SubAccountsGrid.SetActiveRow(1);
        EXPECT_EQ(Form.NameCol->AsString(), "فرع الخبر - المنطقة الشرقية");
        EXPECT_EQ(Form.CodeCol->AsString(), "902");
        EXPECT_TRUE(Form.NewBtn.Enabled());
        listed = true;
        Form.NewBtn.Click();
        // The sub-account dialog is queued after the click.
        vqetest::OnDialog<TAddNewSubAccountForm>([&](TAddNewSubAccountForm& Sub) {
            proposed = Sub.SbaAccountEdit.Data() == cAnCustomer && Sub.EditControl() == nullptr;
            Sub.NameEdit.SetText("فرع الجبيل");
            Sub.OKBtn.Click();
        });
    });
    // True once the sub-account is added, where the clerk's cancelled list further down returns
    // false.
    EXPECT_TRUE(vqaAccSubAccounts::DoViewAccSubAccounts(cAnCustomer));
    prmdbformtest::Drain();
    // Repeats until nothing is pending, so queued work is done before the flags and the table are
    // read.
    while (rtl::ProcessPending()) {
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(proposed) << "the list's account is proposed";
    EXPECT_EQ(Sql("select \"SbaAccount\" from \"SubAccounts\" where \"ElmName\" = 'فرع الجبيل'"),
              std::to_string(cAnCustomer));
}

TEST_F(vqaAccSubAccountsTest, ARowsIndicatorOpensItsCard) {
    ASSERT_NE(LogIn(), nullptr);
    // Created before the list is shown, so that it is there to record the card's ID when the row
    // opens it.
    vqetest::TCardSeedProbe card(vqaAccSubAccounts::SubAccountsCardSeed);
    // Rows count from 0, so row 1 is the sub-account with code 902. Nothing else here closes the
    // list: opening the row ends it, with true as the result.
    vqetest::OnDialog<TvqaAccSubAccountsForm>([](TvqaAccSubAccountsForm& Form) { Form.OpenRow(1); });
    EXPECT_TRUE(vqaAccSubAccounts::DoViewAccSubAccounts(cAnCustomer));
    prmdbformtest::Drain();
    while (rtl::ProcessPending()) {
    }
    // Comparing the whole vector also rules out a second opening of the card.
    EXPECT_EQ(card.Opened, (std::vector<Int64>{cSasSecond}));
}

TEST_F(vqaAccSubAccountsTest, WithoutTheSubAccountsInsertRightNewDoesNothing) {
    // The clerk's rules name the sub-accounts card alone, so the list can be shown while the
    // insert right is absent.
    ASSERT_NE(LogInClerk(Allow({"SubAccountsCard"})), nullptr);
    const std::string before = Count("SubAccounts");
    vqetest::OnDialog<TvqaAccSubAccountsForm>([](TvqaAccSubAccountsForm& Form) {
        EXPECT_FALSE(Form.NewBtn.Enabled());
        Form.NewBtnClick(); // asked in code: nothing runs, the list stays
        // A modal result still at 0 means the refused click didn't end the dialog, which is why
        // Cancel has to be clicked next.
        EXPECT_EQ(Form.ModalResult(), 0);
        Form.CancelBtn.Click();
    });
    EXPECT_FALSE(vqaAccSubAccounts::DoViewAccSubAccounts(cAnCustomer));
    prmdbformtest::Drain();
    EXPECT_EQ(Count("SubAccounts"), before);
}

} // namespace
