// The financial periods card and the closing tool on a logged-in session of
// a firm database of the test PostgreSQL: a closed period refuses the tool
// and links each of its vouchers, the tool lists the final accounts and
// their lines, a declined question writes nothing, a confirmed one closes
// the period, the administrator deletes the vouchers again, a clerk sees no
// delete link; the card and the tool pictured in both reading directions.
#include "modules/accounting/plugin/AccCycles.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

// Accounts 100 the balance sheet, 90 profit and loss (into 100), 10 sales
// (into 90), 20 the cash, 300 carried profits; kind 9 closing vouchers;
// period 1 of 2024 open, period 2 of 2025 closed by vouchers 5000000011
// and 5000000012.
class TAccCyclesTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // again before any SQL runs. The rows are written before LogIn(), so the session finds them
    // from its start.
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', 3.75)");
        Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (1, 'الرياض')");
        // AccFinal forms the chain the tool follows: 10 points to 90, 90 to 100, and 100 to
        // nothing. Accounts 20 and 300 name no final account and so lie outside it.
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"AccIsFinal\", "
             "\"AccFinal\") values (100, 'الميزانية العمومية', '9', false, true, null), "
             "(90, 'الأرباح والخسائر', '8', false, true, 100), (10, 'المبيعات', '4', false, false, 90), "
             "(20, 'الصندوق', '1', false, false, null), (300, 'الأرباح المدورة', '3', false, false, null)");
        // The fixture's vouchers are all of kind 12. Kind 9 starts without any, which lets the
        // tests count kind 9 rows to see exactly what the tool wrote.
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\") values (9, 'قيد اقفال', 'CloseVouchers', false, 0, ''), "
             "(12, 'قيد يومية', 'Vouchers', false, 0, '')");
        // The two sales of 2024 add up to 1000 + 250.5 = 1250.5, the amount the tool is expected
        // to show for both final accounts.
        Voucher(5000000001, "2024-03-01", 20, 10, "1000");
        Voucher(5000000002, "2024-08-01", 20, 10, "250.5");
        Voucher(5000000011, "2025-12-31", 90, 100, "10");
        Voucher(5000000012, "2025-12-31", 100, 300, "10");
        // AccyVouchers is what makes a period open or closed here: null for period 1, an array of
        // voucher ids for period 2.
        Exec("insert into \"AccCycles\" (\"AccyID\", \"AccyName\", \"AccyCode\", \"AccyDate\", \"AccyAccRound\", "
             "\"AccyVouchers\") values (1, 'السنة المالية 2024', '2024', '2024-01-01', 300, null), "
             "(2, 'السنة المالية 2025', '2025', '2025-01-01', 300, '{5000000011,5000000012}')");
        LogIn();
    }
    // Writes a header and two balanced lines, number 0 the debit and number 1 the credit. Currency
    // and rate are both 1, so the currency amounts equal the base amounts. vValue goes into the
    // SQL unquoted and has to be a numeric literal such as "250.5".
    void Voucher(Int64 vID, const char* vDate, Integer vDebit, Integer vCredit, const char* vValue) {
        Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\") values (" + std::to_string(vID) +
             ", 12, '" + vDate + "')");
        Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmBranch\", "
             "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\") "
             "values (" +
             std::to_string(vID) + ", 0, 12, " + std::to_string(vDebit) + ", 1, '" + vDate + "', 1, 1, " + vValue +
             ", 0, " + vValue + ", 0), (" + std::to_string(vID) + ", 1, 12, " + std::to_string(vCredit) + ", 1, '" +
             vDate + "', 1, 1, 0, " + vValue + ", 0, " + vValue + ")");
    }
    // A vID of 0 leaves the "ID" parameter out altogether instead of passing 0.
    TAccCyclesCardForm* OpenCard(Int64 vID) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        if (vID != 0) params->AddValue("ID", TValue::From(vID));
        return vqetest::OpenForm<TAccCyclesCardForm>(params);
    }
    // The tool on period vID, not shown modal.
    TAccCycleRoundingForm* OpenTool(Int64 vID) {
        // Does by hand what the card would do: reads the period and passes it on as named
        // parameters. The caller gets a tool that is loaded but neither calculated nor shown.
        auto* tool = TprmForm::CreateModal<TAccCycleRoundingForm>();
        tool->UpdateParams(prmClasses::MakeParams());
        // The view is read rather than the table because it supplies the from and to dates; the
        // fixture itself stores only AccyDate. The fields are then taken by position, so the order
        // of the select list matters.
        std::unique_ptr<TkvcSQLCommand> command = Session->Transaction()->CreateCommand(
            "select \"AccyID\", \"AccyCode\", \"AccyAccRound\", \"AccyFromDate\", \"AccyToDate\" from "
            "\"viewAccCycles\" where \"AccyID\" = " +
            std::to_string(vID));
        EXPECT_TRUE(command->Execute(true) && !command->Done());
        TManagedParams cycle;
        cycle.Force("AccyID").SetAsInteger(kvFields::ReadAsInteger(command->Fields()->Items(0)));
        cycle.Force("AccyCode").SetAsString(kvFields::ReadAsString(command->Fields()->Items(1)));
        cycle.Force("AccyAccRound").SetAsInteger(kvFields::ReadAsInteger(command->Fields()->Items(2)));
        cycle.Force("AccyFromDate").SetAsDateTime(kvFields::ReadAsDateTime(command->Fields()->Items(3)));
        cycle.Force("AccyToDate").SetAsDateTime(kvFields::ReadAsDateTime(command->Fields()->Items(4)));
        // The kind the closing vouchers are written under, matching the 'CloseVouchers' row of
        // SetUp.
        cycle.Force("Muniment").SetAsInteger(9);
        tool->Load(cycle);
        return tool;
    }
    // Controls among the links that are not a TToolLink are passed over.
    static std::vector<std::string> LinkCaptions(TprmLinkOwner& vForm) {
        std::vector<std::string> captions;
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control)) captions.push_back(link->Caption());
        return captions;
    }
    static bool Has(const std::vector<std::string>& vList, const std::string& vText) {
        for (const std::string& text : vList)
            if (text == vText) return true;
        return false;
    }
};

} // namespace

// Runs on period 2, whose two vouchers exist from SetUp. The refusal is checked first, because the
// deletion that follows empties the period.
TEST_F(TAccCyclesTest, AClosedPeriodRefusesTheToolAndLinksEachOfItsVouchers) {
    auto* card = OpenCard(2);
    ASSERT_NE(card, nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(card->CycleVouchers(), (std::vector<Int64>{5000000011, 5000000012}));
    const std::vector<std::string> links = LinkCaptions(*card);
    EXPECT_TRUE(Has(links, "5000000011")) << "one link per voucher, captioned with its id";
    EXPECT_TRUE(Has(links, "5000000012"));
    EXPECT_TRUE(Has(links, prmLangs::_(std::string(AccCycles::DeleteVouchersCaption)))) << "an administrator's";
    card->RoundCycleClick();
    ASSERT_EQ(Boxer->Messages.size(), 1u);
    EXPECT_EQ(Boxer->Messages[0], prmLangs::_("accounts->msgHasVouchers"));
    // The message alone would not prove a refusal, so the open forms are searched for the tool
    // too.
    for (Integer i = 0; i < Application()->FormCount(); ++i)
        EXPECT_EQ(dynamic_cast<TAccCycleRoundingForm*>(Application()->Forms(i)), nullptr) << "no tool opened";

    // Deleting them, declined and then confirmed.
    Boxer->Answer = false;
    // The scripted box answers no, so both vouchers must survive; the same click with a yes
    // removes them.
    card->DeleteVouchersClick();
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouID\" in (5000000011, 5000000012)"), "2");
    Boxer->Answer = true;
    card->DeleteVouchersClick();
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouID\" in (5000000011, 5000000012)"), "0");
    // Deleting the rows is not enough: the period's array has to go back to null, or it would
    // still name vouchers that no longer exist.
    EXPECT_EQ(Sql("select \"AccyVouchers\" is null from \"AccCycles\" where \"AccyID\" = 2"), "t");
    EXPECT_TRUE(card->CycleVouchers().empty()) << "the period read again";
}

// Uses period 1, the open one. Declining comes before confirming, so the first half can demand an
// untouched database and the second half can reuse the same tool.
TEST_F(TAccCyclesTest, TheToolListsTheFinalsAndADeclinedQuestionWritesNothing) {
    auto* tool = OpenTool(1);
    tool->CalculateClick();
    ASSERT_EQ(tool->AccListBox.Count(), 2);
    // Sales of 1000 + 250.5 pass from 10 into 90 and from there in full into 100, so both rows
    // show 1,250.5. The balance sheet is listed first and is the one selected after calculating,
    // as the tag 100 below confirms.
    EXPECT_EQ(tool->AccListBox.Items()->Items(0)->Text(), "9 – الميزانية العمومية;(1,250.5)");
    EXPECT_EQ(tool->AccListBox.Items()->Items(1)->Text(), "8 – الأرباح والخسائر;(1,250.5)");
    EXPECT_EQ(tool->AccListBox.SelectedTag(), 100);
    EXPECT_EQ(tool->AccyGrid.RowCount(), 1) << "what 90 carried into 100";
    (void)tool->AccListBox.ChangeItemIndex(1, true, true);
    EXPECT_EQ(tool->AccyGrid.RowCount(), 1) << "the sales closed into 90";
    EXPECT_EQ(tool->CodeEdit.Text(), "2024");

    // A declined question must leave three things alone: the tool stays open, no voucher of kind 9
    // appears and the period's array remains null.
    Boxer->Answer = false;
    tool->WriteVouchersClick();
    EXPECT_EQ(Boxer->Messages.back(), prmLangs::_("accounts->msgWriteVouchers"));
    EXPECT_EQ(tool->ModalResult(), mrNone) << "the tool stays open";
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9"), "0");
    EXPECT_EQ(Sql("select \"AccyVouchers\" is null from \"AccCycles\" where \"AccyID\" = 1"), "t");

    Boxer->Answer = true;
    tool->WriteVouchersClick();
    EXPECT_EQ(tool->ModalResult(), mrOk);
    // Asserted rather than expected, as the two queries below build on these ids. Three fits the
    // chain: 10 into 90, 90 into 100, and 100 into the carried profits, 300.
    ASSERT_EQ(tool->Written().size(), 3u);
    // The period must hold precisely the ids the tool reports, in the same array text; a mere
    // count would miss a wrong or reordered id.
    EXPECT_EQ(Sql("select \"AccyVouchers\" from \"AccCycles\" where \"AccyID\" = 1"),
              vqaClasses::CloseVouchersText(tool->Written()));
    // 2024-12-31 is the last day of period 1, since period 2 starts on 2025-01-01. The count
    // covers each written voucher, so one with another date would fail it.
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 9 and \"VouDate\" = '2024-12-31'"), "3");
}

// SetUp has logged in the administrator, who is needed to compare against. The clerk is added
// through SQL and the same session object then reconnects under the new name, so OpenCard works
// unchanged.
TEST_F(TAccCyclesTest, AClerkSeesNoDeleteLink) {
    // The password column takes the hash, while the login below passes the plain "pw".
    Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", \"UsrRules\") "
         "values ('clerk', 'clerk', false, '" +
         vqeSessions::HashPassword("pw") + "', '[{\"Name\":\"Cards\",\"Security\":2}]')");
    ASSERT_TRUE(Session->Disconnect());
    std::shared_ptr<IMiscParams> login = vqetest::AdministratorParams(Firm);
    login->GetParam("UserName")->SetAsString("clerk");
    login->GetParam("Password")->SetAsString("pw");
    ASSERT_TRUE(Session->Connect(login));
    auto* card = OpenCard(2);
    ASSERT_NE(card, nullptr);
    prmdbformtest::Drain();
    const std::vector<std::string> links = LinkCaptions(*card);
    EXPECT_FALSE(Has(links, prmLangs::_(std::string(AccCycles::DeleteVouchersCaption))));
    // The rounding link is the control: it shows that the links were built, so the missing delete
    // link is not just the result of an empty list.
    EXPECT_TRUE(Has(links, prmLangs::_(std::string(AccCycles::RoundingCaption))));
}

// Each language gets its own pass with fresh forms, because the constructors mirror the layout and
// a form made under one language would not show the other. The temporary directory lives outside
// the loop and holds the pictures of both passes.
TEST_F(TAccCyclesTest, TheCardAndTheToolArePicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // Lives for one pass of the loop, so the forms have to be freed before the pass ends and
        // the language store goes.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "rtl" : "ltr";
        auto* card = OpenCard(2);
        ASSERT_NE(card, nullptr);
        card->Show();
        prmdbformtest::Drain();
        // Arabic must read right to left and English must not, so a form that ignores the language
        // fails one of the passes.
        EXPECT_EQ(card->UseRightToLeftAlignment(), arabic);
        EXPECT_GE(card->ClientHeight(), 440) << "tall enough for the voucher links";
        vqetest::SavePicture(card->Grab(), pictures, "ledger-acccycles-" + suffix + ".png");
        vqetest::ExpectShownCaption(*card);
        auto* tool = OpenTool(1);
        // Calculated before it is shown, so that the picture has the final accounts and their
        // lines in it.
        tool->CalculateClick();
        tool->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(tool->UseRightToLeftAlignment(), arabic);
        vqetest::SavePicture(tool->Grab(), pictures, "ledger-acccyclerounding-" + suffix + ".png");
        vqetest::ExpectShownCaption(*tool);
        // Freeing a form shortens the list, so the first one is taken until none is left; counting
        // an index upwards would skip every other form.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        // Lets pending events run out before the next language starts.
        prmdbformtest::Drain();
    }
}
