// The quick draft-account dialog on a firm database of the test PostgreSQL:
// a clerk who may not open accounts makes drafts only, in the book's
// department, and never a regular account.
#include "modules/accounting/dialogs/AddNewDraftAccount.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using vqatest::cAnBook;
using vqatest::TAddNewTest;

// Checks which table a new account lands in, depending on the user's rights and the draft box.
// Each test logs in with chosen rights, registers a handler that works on the form, and then opens
// the dialog by typing in the host's draft look-up. After the event queue is drained, the
// look-up's Data gives the id of what was made, and queries or row counts on Accounts and
// DraftAccounts show where it went. The stored options have to be set before the dialog opens.
class AddNewDraftAccountTest : public TAddNewTest {};

TEST_F(AddNewDraftAccountTest, AClerkWithoutTheAccountsInsertRightGetsTheDraftBoxCheckedAndLocked) {
    // Grants inserting drafts, but for regular accounts the card alone, without its insert right.
    ASSERT_NE(LogInClerk(Allow({"DraftAccountsCard", "DraftAccountsCard.Insert", "AccountsCard"})), nullptr);
    Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, cAnBook);
    // Stored as unchecked, so a checked box in the form can come only from the missing right.
    Session->UserOptions().SetAsBoolean(AddNewDraftAccount::LastAccIsDraft, false);
    const std::string accounts = Count("Accounts");
    TAccDraftsEdit& edit = Host().DraftEdit;
    vqetest::OnDialog<TAddNewDraftAccountForm>([&](TAddNewDraftAccountForm& Form) {
        EXPECT_EQ(Form.NameEdit.Text(), "عميل نقدي - سوق الخضار");
        EXPECT_TRUE(Form.IsDraftChk.Checked()) << "the last choice does not count without the right";
        EXPECT_FALSE(Form.IsDraftChk.Enabled());
        EXPECT_FALSE(Form.CanInsertAccount());
        EXPECT_TRUE(Form.CanInsert());
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(edit, "عميل نقدي - سوق الخضار");
    prmdbformtest::Drain();
    ASSERT_NE(edit.Data(), 0) << ::testing::PrintToString(Refusals);
    // In PostgreSQL, "from only" leaves out rows of tables inheriting from this one, so the row
    // found is stored in DraftAccounts itself.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"ElmDepartment\") from only \"DraftAccounts\" "
                  "where \"ElmID\" = " +
                  std::to_string(edit.Data())),
              "عميل نقدي - سوق الخضار|" + std::to_string(cAnBook) + "|1001")
        << "a draft in the book's department";
    EXPECT_EQ(Count("Accounts"), accounts) << "no regular account";
}

TEST_F(AddNewDraftAccountTest, TheDraftBoxUncheckedInCodeStillCreatesNoAccountWithoutTheRight) {
    ASSERT_NE(LogInClerk(Allow({"DraftAccountsCard", "DraftAccountsCard.Insert"})), nullptr);
    const std::string accounts = Count("Accounts");
    // Drafts are counted as well: a refused regular account must not be turned into a draft
    // instead.
    const std::string drafts = Count("DraftAccounts");
    bool stayed = false;
    vqetest::OnDialog<TAddNewDraftAccountForm>([&](TAddNewDraftAccountForm& Form) {
        // Code can uncheck the box even where the user finds it locked, so this reaches the check
        // made on closing.
        Form.IsDraftChk.SetChecked(false);
        // No last book is stored in this test, so it is set here; otherwise the missing book could
        // be what refuses the close.
        Form.AccParentEdit.SetData(cAnBook);
        vqetest::OnDialog<TAddNewDraftAccountForm>(
            [&](TAddNewDraftAccountForm& Again) {
                // Runs only if the dialog is still open after OK; a NewID of 0 means nothing was
                // created.
                stayed = Again.NewID() == 0;
                Again.CancelBtn.Click();
            },
            50);
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(Host().DraftEdit, "حساب بلا صلاحية");
    prmdbformtest::Drain();
    EXPECT_TRUE(stayed);
    EXPECT_NE(std::find(Refusals.begin(), Refusals.end(), prmLangs::_(std::string(AddNewAccount::NoInsertRightMsg))),
              Refusals.end())
        << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Count("Accounts"), accounts);
    EXPECT_EQ(Count("DraftAccounts"), drafts);
}

TEST_F(AddNewDraftAccountTest, AnAdministratorUncheckingTheBoxMakesARegularAccountAndTheChoiceIsRemembered) {
    ASSERT_NE(LogIn(), nullptr);
    Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, cAnBook);
    // Stored as true and unchecked below, so the false read at the end proves that this run saved
    // the choice.
    Session->UserOptions().SetAsBoolean(AddNewDraftAccount::LastAccIsDraft, true);
    vqetest::OnDialog<TAddNewDraftAccountForm>([&](TAddNewDraftAccountForm& Form) {
        EXPECT_TRUE(Form.IsDraftChk.Checked());
        EXPECT_TRUE(Form.IsDraftChk.Enabled());
        Form.IsDraftChk.SetChecked(false);
        Form.IsContactChk.SetChecked(true);
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(Host().DraftEdit, "مطعم البيت الدمشقي");
    prmdbformtest::Drain();
    ASSERT_NE(Host().DraftEdit.Data(), 0) << ::testing::PrintToString(Refusals);
    // The id comes from the draft look-up but is searched for in Accounts: the look-up also takes
    // a regular account made from its dialog.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"AccIsContact\") from \"Accounts\" where "
                  "\"ElmID\" = " +
                  std::to_string(Host().DraftEdit.Data())),
              "مطعم البيت الدمشقي|" + std::to_string(cAnBook) + "|t");
    // With true as the default, a choice that was not stored fails as well.
    EXPECT_FALSE(Session->UserOptions().GetAsBooleanDef(AddNewDraftAccount::LastAccIsDraft, true));
}

} // namespace
