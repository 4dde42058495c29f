// The membership change dialog on a firm database of the test PostgreSQL:
// an account without a membership, the point balance that limits spending,
// the points a move carries, the exclusive point edits and the privileges.
#include "modules/accounting/dialogs/vqaChangeMembership.h"

#include "modules/accounting/tests/vqaMembershipsTesting.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqatest::Money;
using vqatest::TMembershipsTest;

// Account 42 starts in membership 3 with two history rows and 250 points to spend; account 41 has
// no membership. A test hands its steps to OnDialog first, then calls the function that opens the
// dialog; the steps set the modal result, which decides whether the call answers true and writes a
// row.
class vqaChangeMembershipTest : public TMembershipsTest {};

TEST_F(vqaChangeMembershipTest, EditingThePointsOfAnAccountWithoutMembershipAnswersFalseAtOnce) {
    EXPECT_FALSE(vqaChangeMembership::DoEditMshpPoints(41));
    EXPECT_FALSE(vqaChangeMembership::DoEditMshpPoints(0));
    EXPECT_EQ(Application()->FormCount(), 0) << "no dialog";
    EXPECT_FALSE(vqaChangeMembership::DoChangeMembership(0));
    EXPECT_EQ(Application()->FormCount(), 0);
}

TEST_F(vqaChangeMembershipTest, SpendingExactlyTheBalanceIsAcceptedAndOnePointMoreRefused) {
    vqetest::OnDialog<TvqaChangeMembershipForm>([this](TvqaChangeMembershipForm& Form) {
        EXPECT_EQ(Form.ToMembershipsEdit.Data(), 3) << "the current membership";
        EXPECT_FALSE(Form.ToMembershipsEdit.Enabled()) << "only the points change";
        EXPECT_EQ(Form.PointsEdit.AsCurrency(), Money("250"));
        const struct {
            const char* Spent;
            bool Accepted;
        } cases[] = {{"251", false}, {"250", true}, {"0", true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.Spent);
            // Refusals gathers messages across closes, so without this the refusal of 251 would
            // still be there when 250 is checked.
            Refusals.clear();
            Form.PntDebitEdit.SetAsCurrency(Money(c.Spent));
            // Asking ValidateClose directly leaves the dialog open, so one form serves all three
            // amounts: 251 is over the balance of 250, while 250 and 0 are within it.
            EXPECT_EQ(Form.ValidateClose(mrOk), c.Accepted);
            EXPECT_EQ(Refusals, c.Accepted ? std::vector<std::string>{}
                                           : std::vector<std::string>{prmLangs::_("accounts->msgInvalidPoints")});
        }
        // The loop ends with 0 in the field, so the amount to be saved has to be set again.
        Form.PntDebitEdit.SetAsCurrency(Money("250"));
        Form.NoteEdit.SetText("استبدال النقاط بقسيمة شراء");
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaChangeMembership::DoEditMshpPoints(42));
    // Each entry reads membership:spent/earned:note, newest first, so the row just written leads
    // the two that were there.
    EXPECT_EQ(History(42), "3:250.00/0.00:استبدال النقاط بقسيمة شراء 3:0.00/250.00:ترقية 1:0.00/300.00:انضمام")
        << "a new row in the same membership";
}

TEST_F(vqaChangeMembershipTest, AMoveCarriesItsPointsAndSpentAndEarnedExcludeEachOther) {
    vqetest::OnDialog<TvqaChangeMembershipForm>([](TvqaChangeMembershipForm& Form) {
        EXPECT_TRUE(Form.ToMembershipsEdit.Enabled());
        EXPECT_EQ(Form.MembershipsEdit.Data(), 3);
        Form.ToMembershipsEdit.SetData(7);
        EXPECT_EQ(Form.PntDebitEdit.AsCurrency(), Money("1000")) << "up to diamond costs 1000";
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Currency());
        // The second choice must also undo the first: the 1000 spent for membership 7 has to go
        // when 1 gives 500 back.
        Form.ToMembershipsEdit.SetData(1);
        EXPECT_EQ(Form.PntDebitEdit.AsCurrency(), Currency());
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Money("500")) << "down to silver gives 500 back";
        Form.PntDebitEdit.SetText("20");
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Currency()) << "typing spent clears earned";
        EXPECT_EQ(Form.PntDebitEdit.AsCurrency(), Money("20")) << "and keeps what was typed";
        Form.PntCreditEdit.SetText("35");
        EXPECT_EQ(Form.PntDebitEdit.AsCurrency(), Currency());
        EXPECT_EQ(Form.PntCreditEdit.AsCurrency(), Money("35"));
        Form.SetModalResult(mrOk);
    });
    EXPECT_TRUE(vqaChangeMembership::DoChangeMembership(42));
    // rfind from position 0 matches only at the start of the text, so this checks the newest row
    // up to its amounts and leaves its note out.
    EXPECT_EQ(History(42).rfind("1:0.00/35.00", 0), 0U) << "the move to silver first: " << History(42);

    vqetest::OnDialog<TvqaChangeMembershipForm>([](TvqaChangeMembershipForm& Form) { Form.SetModalResult(mrCancel); });
    EXPECT_FALSE(vqaChangeMembership::DoChangeMembership(42));
    // Two rows from the start plus the move to membership 1 make 3; a row written on cancel would
    // make 4.
    EXPECT_EQ(Sql("select count(*) from \"AccMemberships\""), "3") << "cancel writes nothing";
}

TEST_F(vqaChangeMembershipTest, ThePointEditsFollowTheAccountsCardsPrivileges) {
    // The clerk's one rule names the earned points field, so the spent field has to come out
    // disabled. The user must exist before the session connects.
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
         "values ('clerk', 'clerk', false, '" +
         vqeSessions::HashPassword("pw") + "', '[{\"Name\":\"AccountsCard.PntCreditEdit\",\"Security\":2}]')");
    std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
    params->GetParam("UserName")->SetAsString("clerk");
    params->GetParam("Password")->SetAsString("pw");
    prmEngines::Core()->Sessions()->Clear();
    std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
    // The plain pointer is taken before the move, which leaves owned empty; from then on the list
    // keeps the session alive.
    Session = owned.get();
    prmEngines::Core()->Sessions()->Add(std::move(owned));
    ASSERT_TRUE(Session->Connect(params));
    vqetest::OnDialog<TvqaChangeMembershipForm>([](TvqaChangeMembershipForm& Form) {
        EXPECT_FALSE(Form.PntDebitEdit.Enabled());
        EXPECT_TRUE(Form.PntCreditEdit.Enabled());
        Form.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(vqaChangeMembership::DoChangeMembership(42));
}

} // namespace
