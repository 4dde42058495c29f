// The quick sub-account dialog on a firm database of the test PostgreSQL:
// what it proposes, the code it makes, what OK creates, and the empty name.
#include "modules/accounting/dialogs/AddNewSubAccount.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using vqatest::cAnCustomer;
using vqatest::cAnSbaBook;
using vqatest::TAddNewTest;

class AddNewSubAccountTest : public TAddNewTest {};

TEST_F(AddNewSubAccountTest, ANameTypedInALookupBecomesASubAccountOfTheLastAccountWithItsDescriptor) {
    ASSERT_NE(LogIn(), nullptr);
    // The dialog takes its proposals from these two user options, so they must be set before it
    // opens: the master account becomes cAnCustomer and the parent book cAnSbaBook.
    Session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccount, cAnCustomer);
    Session->UserOptions().SetAsInteger(AddNewSubAccount::LastSubAccParent, cAnSbaBook);
    TvqaSubAccountsEdit& edit = Host().SbaEdit;
    vqetest::OnDialog<TAddNewSubAccountForm>([&](TAddNewSubAccountForm& Form) {
        EXPECT_EQ(Form.NameEdit.Text(), "مشروع برج الواحة");
        EXPECT_EQ(Form.SbaAccountEdit.Data(), cAnCustomer);
        EXPECT_EQ(Form.ParentEdit.Data(), cAnSbaBook);
        Form.CodeEditButtonClick();
        EXPECT_FALSE(Form.CodeEdit.Text().empty()) << "the next code under the book";
        ASSERT_EQ(Form.sbaDescriptorsGrid.RowCount(), 1);
        Form.sbaDescriptorsGrid.SetActiveRow(0);
        Form.sbaDescriptorsGrid.ValueCol()->SetAsString("CC-77");
        // The value was put in from code, so the row is marked as edited here as well before OK
        // stores the descriptors.
        Form.sbaDescriptorsGrid.SetModified(true);
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(edit, "مشروع برج الواحة");
    prmdbformtest::Drain();
    ASSERT_NE(edit.Data(), 0) << ::testing::PrintToString(Refusals);
    const std::string id = std::to_string(edit.Data());
    // concat_ws leaves out nulls and prints a true comparison as t. The last part therefore checks
    // that a code was stored without fixing which one, and a null code would shorten the text and
    // fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"ElmName\", \"ElmParent\", \"SbaAccount\", \"ElmCode\" <> '') from "
                  "\"SubAccounts\" where \"ElmID\" = " +
                  id),
              "مشروع برج الواحة|" + std::to_string(cAnSbaBook) + "|" + std::to_string(cAnCustomer) + "|t");
    // Descriptor 6 is the single row the grid offered, and its value is stored under the new
    // sub-account's id.
    EXPECT_EQ(Sql("select \"DscdValue\" from \"DscData\" where \"DscdDescriptor\" = 6 and \"DscdID\" = " + id),
              "CC-77");
}

TEST_F(AddNewSubAccountTest, AnEmptyNameIsRefusedAndCreatesNothing) {
    ASSERT_NE(LogIn(), nullptr);
    const std::string before = Count("SubAccounts");
    bool stayed = false;
    vqetest::OnDialog<TAddNewSubAccountForm>([&](TAddNewSubAccountForm& Form) {
        // Two spaces must count as no name. The account is filled in so that the name is the one
        // thing missing.
        Form.NameEdit.SetText("  ");
        Form.SbaAccountEdit.SetData(cAnCustomer);
        // Registered before the OK click, so that it meets the same form again after the refusal.
        // NewID still being 0 shows that nothing was created, and Cancel then lets the dialog end.
        vqetest::OnDialog<TAddNewSubAccountForm>(
            [&](TAddNewSubAccountForm& Again) {
                stayed = Again.NewID() == 0;
                Again.CancelBtn.Click();
            },
            50);
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(Host().SbaEdit, "");
    prmdbformtest::Drain();
    EXPECT_TRUE(stayed);
    EXPECT_NE(std::find(Refusals.begin(), Refusals.end(), prmLangs::_(std::string(AddNewAccount::EmptyNameMsg))),
              Refusals.end())
        << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Count("SubAccounts"), before);
}

} // namespace
