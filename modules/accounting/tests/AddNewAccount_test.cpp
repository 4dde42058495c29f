// The quick account dialog, opened as a user opens it from an accounts
// look-up, on a firm database of the test PostgreSQL: what it proposes,
// what OK creates, the close checks, the insert right, and its picture in
// both reading directions.
#include "modules/accounting/dialogs/AddNewAccount.h"

#include "modules/accounting/tests/vqaAddNewTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqatest::cAnBook;
using vqatest::TAddNewTest;

// Drives the dialog through handlers: a test logs in, stores the user options the dialog starts
// from, registers a handler with OnDialog, and then opens the dialog by typing in the host's
// look-up or by executing the seed. The handler must be registered before the opening call,
// because it fills the form and closes it. Results are read afterwards, from the database through
// Sql and Count, from the look-up's Data, and from the messages gathered in Refusals. Where a
// close must be refused, a second handler nested in the first finds the dialog still open and
// cancels it.
class AddNewAccountTest : public TAddNewTest {
protected:
    // The account the dialog made, as "name|code|parent|contact", and its
    // descriptor values.
    std::string Account(Integer vID) {
        // concat_ws skips nulls instead of leaving an empty field, so an account without a code
        // would give three fields, not four. The boolean comes out as t or f.
        return Sql("select concat_ws('|', \"ElmName\", \"ElmCode\", \"ElmParent\", \"AccIsContact\") from "
                   "\"Accounts\" where \"ElmID\" = " +
                   std::to_string(vID));
    }
    // One descriptor reads as guid:descriptor=value, so "Elements:5=4030123456" is guid Elements,
    // descriptor 5. string_agg yields null over no rows, which coalesce turns into an empty
    // string. No order is asked for, so an exact comparison suits a single descriptor.
    std::string Descriptors(Integer vID) {
        return Sql(
            "select coalesce(string_agg(\"DscdGuid\" || ':' || \"DscdDescriptor\" || '=' || \"DscdValue\", ' '), "
            "'') from \"DscData\" where \"DscdID\" = " +
            std::to_string(vID));
    }
};

TEST_F(AddNewAccountTest, ANameTypedInALookupBecomesAnAccountUnderTheLastBookAndIsSelected) {
    ASSERT_NE(LogIn(), nullptr);
    // Both options are stored before the dialog opens, since the handler expects the form to start
    // from them.
    Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, cAnBook);
    Session->UserOptions().SetAsBoolean(AddNewAccount::LastAccIsContact, true);
    TvqaAccountsEdit& edit = Host().AccEdit;
    vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Form) {
        EXPECT_EQ(Form.EditControl(), &edit);
        EXPECT_EQ(Form.NameEdit.Text(), "شركة الأفق للمقاولات العامة") << "the typed text, trimmed";
        EXPECT_EQ(Form.AccParentEdit.Data(), cAnBook) << "the last book";
        EXPECT_TRUE(Form.IsContactChk.Checked()) << "the last contact flag";
        EXPECT_TRUE(Form.OKBtn.Enabled());
        ASSERT_EQ(Form.AccDescriptorsGrid.RowCount(), 1) << "the account descriptor, empty";
        Form.AccDescriptorsGrid.SetActiveRow(0);
        Form.AccDescriptorsGrid.ValueCol()->SetAsString("4030123456");
        Form.AccDescriptorsGrid.SetModified(true);
        Form.CodeEdit.SetText("1202");
        // The opposite of the stored option, so the f in the account row and the remembered flag
        // can come only from this choice.
        Form.IsContactChk.SetChecked(false);
        Form.OKBtn.Click();
    });
    vqatest::TypeAndAdd(edit, "  شركة الأفق للمقاولات العامة ");
    prmdbformtest::Drain();
    const auto made = static_cast<Integer>(edit.Data());
    // Stops here when nothing was selected, because the queries below would otherwise look for id
    // 0.
    ASSERT_NE(made, 0) << "the look-up holds the new account " << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Account(made), "شركة الأفق للمقاولات العامة|1202|" + std::to_string(cAnBook) + "|f");
    EXPECT_EQ(Sql("select \"ElmDepartment\" from \"Accounts\" where \"ElmID\" = " + std::to_string(made)), "1001")
        << "the book's department";
    EXPECT_EQ(Descriptors(made), "Elements:5=4030123456");
    // The default passed is true, so an option that was never stored fails here just like a wrong
    // one.
    EXPECT_FALSE(Session->UserOptions().GetAsBooleanDef(AddNewAccount::LastAccIsContact, true))
        << "the flag chosen is remembered";
}

TEST_F(AddNewAccountTest, WithoutALookupOnlyCancellingIsPossible) {
    ASSERT_NE(LogIn(), nullptr);
    const std::string before = Count("Accounts");
    bool refused = false;
    vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Form) {
        EXPECT_EQ(Form.EditControl(), nullptr);
        EXPECT_FALSE(Form.NameEdit.Enabled());
        EXPECT_FALSE(Form.AccParentEdit.Enabled());
        EXPECT_FALSE(Form.OKBtn.Enabled());
        // Setting values in code works although both edits are disabled. With a name and a book
        // filled in, neither can be the reason for the refusal.
        Form.NameEdit.SetText("حساب بلا مستدعٍ");
        Form.AccParentEdit.SetData(cAnBook);
        // Asked directly, because a click on the disabled OK button would not reach the close
        // check.
        refused = !Form.ValidateClose(mrOk);
        Form.CancelBtn.Click();
    });
    // Only EditText is passed, without EditControl, which is why the form has no look-up. The
    // result is false because the dialog ends by Cancel.
    EXPECT_FALSE(prmEngines::SeedList()->Execute(std::string(AddNewAccount::Seed), {"EditText"},
                                                 {TValue::From(std::string("حساب بلا مستدعٍ"))}));
    EXPECT_TRUE(refused);
    EXPECT_EQ(Count("Accounts"), before);
}

TEST_F(AddNewAccountTest, TheCloseChecksKeepTheDialogOpenAndCreateNothing) {
    ASSERT_NE(LogIn(), nullptr);
    const struct {
        const char* Name;
        Integer Parent;
        const char* Refusal;
    } cases[] = {
        {"   ", cAnBook, "يجب ادخال اسم"},
        {"مؤسسة الندى", 0, "يجب ادخال الدفتر"},
    };
    const std::string before = Count("Accounts");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Refusal);
        // Emptied for each case, so a message left by the previous one cannot satisfy the search
        // below.
        Refusals.clear();
        // The book reaches the form through this option, while the name is set in the handler.
        Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, c.Parent);
        bool stayed = false;
        vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Form) {
            Form.NameEdit.SetText(c.Name);
            // Once the dialog answered the close: still open, nothing made.
            vqetest::OnDialog<TAddNewAccountForm>(
                [&](TAddNewAccountForm& Again) {
                    // NewID is still 0 when no account was made. The flag stays false if this
                    // handler never runs, so a dialog that closed on OK fails the test too.
                    stayed = Again.NewID() == 0;
                    Again.CancelBtn.Click();
                },
                50);
            Form.OKBtn.Click();
        });
        // The typed text serves only to open the dialog; the handler replaces it with the case's
        // name.
        vqatest::TypeAndAdd(Host().AccEdit, "x");
        prmdbformtest::Drain();
        EXPECT_TRUE(stayed);
        ASSERT_FALSE(Refusals.empty());
        // Searched for among all refusals and in translated form, so the check holds in the
        // session's language and beside other messages.
        EXPECT_NE(std::find(Refusals.begin(), Refusals.end(), prmLangs::_(c.Refusal)), Refusals.end())
            << ::testing::PrintToString(Refusals);
        EXPECT_EQ(Host().AccEdit.Data(), 0);
    }
    EXPECT_EQ(Count("Accounts"), before);
}

TEST_F(AddNewAccountTest, AUserWithoutTheAccountsInsertRightCreatesNoAccount) {
    // The clerk gets the card but not the insert right. The book stored next keeps a missing book
    // from being the cause of the refusal.
    ASSERT_NE(LogInClerk(Allow({"AccountsCard"})), nullptr);
    Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, cAnBook);
    const std::string before = Count("Accounts");
    bool stayed = false;
    vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Form) {
        EXPECT_FALSE(Form.OKBtn.Enabled()) << "nothing to confirm";
        Form.NameEdit.SetText("حساب غير مأذون");
        vqetest::OnDialog<TAddNewAccountForm>(
            [&](TAddNewAccountForm& Again) {
                stayed = Again.NewID() == 0;
                Again.CancelBtn.Click();
            },
            50);
        // Closes with OK without the button, which is disabled here, so the close check itself has
        // to refuse.
        Form.SetModalResult(mrOk); // asked in code: still refused
    });
    // The seed is internal: any caller may open it, the dialog refuses.
    auto params = prmClasses::MakeParams();
    params->GetParam("EditText")->SetAsString("حساب غير مأذون");
    // The look-up is passed by its component name. With it present, the refusal cannot be put down
    // to a missing look-up.
    params->GetParam("EditControl")->SetAsString(Host().AccEdit.Name());
    EXPECT_FALSE(prmEngines::SeedList()->Execute(std::string(AddNewAccount::Seed), params));
    EXPECT_TRUE(stayed);
    EXPECT_NE(std::find(Refusals.begin(), Refusals.end(), prmLangs::_(std::string(AddNewAccount::NoInsertRightMsg))),
              Refusals.end())
        << ::testing::PrintToString(Refusals);
    EXPECT_EQ(Count("Accounts"), before);
    EXPECT_EQ(Host().AccEdit.Data(), 0);
}

TEST_F(AddNewAccountTest, TheDialogIsPicturedInBothReadingDirections) {
    ASSERT_NE(LogIn(), nullptr);
    Session->UserOptions().SetAsInteger(AddNewAccount::LastAccParent, cAnBook);
    kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Must be set up before the dialog opens, and the variable lives to the end of the pass,
        // so the form is built and pictured in that language.
        const vqatest::TDialogLanguage store(language);
        const bool rtl = std::string(language) == "Arabic";
        EXPECT_EQ(Application()->BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
        vqetest::OnDialog<TAddNewAccountForm>([&](TAddNewAccountForm& Form) {
            EXPECT_EQ(Form.BiDiMode(), rtl ? bdRightToLeft : bdLeftToRight);
            // Pending events are handled before the grab, so the picture shows the form as laid
            // out and painted.
            prmdbformtest::Drain();
            vqetest::SavePicture(Form.Widget()->grab().toImage(), pictures,
                                 std::string("ledger-addnewaccount-") + (rtl ? "rtl" : "ltr") + ".png");
            vqetest::ExpectShownCaption(Form);
            // Cancelled, so the first pass leaves no account behind for the second.
            Form.CancelBtn.Click();
        });
        vqatest::TypeAndAdd(Host().AccEdit, "مؤسسة النخبة للتجارة والمقاولات");
        prmdbformtest::Drain();
    }
}

} // namespace
