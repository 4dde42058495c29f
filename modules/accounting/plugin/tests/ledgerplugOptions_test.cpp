// The accounting user options, the batches card and the workflow viewers of
// vouchers and payments, on a logged-in session of a firm database of the
// test PostgreSQL: what the options show on an empty firm, what OK and
// Cancel write and that OK writes all or nothing, who may open them, what a
// saved batch stores and logs, that the viewers show a document without
// letting it be edited, and the options and the batch card pictured in both
// reading directions.
#include "modules/accounting/plugin/BatchesCard.h"
#include "modules/accounting/plugin/ManagePayStates.h"
#include "modules/accounting/plugin/ManageVouStates.h"
#include "modules/accounting/plugin/vqaUserOptions.h"
#include "modules/accounting/plugin/tests/ledgerplugScreensTesting.h"

#include "modules/documents/vqrClasses.h"
#include "modules/documents/vqrDBCtrlsWorkflow.h"

#include "core/model/vqeClasses.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The documents agent the workflow checks records out through.
class TLgoWorkflowAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    // RegisterAgents is given this same text in the workflow test, so the name here and the name
    // there are kept equal.
    std::string ClassName() const override { return "TLgoWorkflowAgent"; }
};

// SetUp only stores rows. Each test logs in for itself, so it can insert its own accounts,
// documents or settings first and the session then starts on a firm that already holds them.
class TLedgerOptionsTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it is
        // asked for here before any row is inserted.
        if (IsSkipped() || HasFatalFailure()) return;
        // Currency 1 is the base with a rate of 1. Currency 2 counts 3.75 of it, the rate that the
        // payment in the workflow test repeats.
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال سعودي', 'SAR', 2, 1), (2, 'دولار أمريكي', 'USD', 2, 3.75)");
        // The clerk holds an empty rule list and is the refused case of the access test.
        AddUser("clerk", "[]");
        // The keeper is no administrator but holds the update rules, so the options open for this
        // user by right alone.
        AddUser("keeper", "[{\"Name\":\"Update\",\"Security\":2},{\"Name\":\"vqaUserOptions.Update\",\"Security\":2}]");
    }
    // The arguments are joined into the SQL text as they are, so neither may hold a single quote;
    // the double quotes of the JSON rules do no harm. The password is stored hashed and is the
    // same "pw" that LogInAs gives.
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('" +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
    }
    // The session logged in as vLogin ("" the administrator).
    void LogInAs(const std::string& vLogin) {
        // The administrator goes through the fixture's own LogIn; the steps below serve only the
        // users added by AddUser.
        if (vLogin.empty()) return LogIn();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        // The list is emptied before a new session is added, so the user of the previous pass is
        // not carried over. Session is then read again, because SessionParams hands out whatever
        // it points to.
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        // The administrator's parameters already name the firm database, so only the user name and
        // the password are replaced.
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        // A failed ASSERT leaves only this helper, so a caller has to check HasFatalFailure before
        // it goes on.
        ASSERT_TRUE(Session->Connect(params));
        // This comes after the connection, so that messages shown from here on land in Boxer,
        // whose list the access test compares.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
    }
    // The parameters take the session as it is at the time of the call, so they are made after the
    // log-in and made anew for each form.
    std::shared_ptr<IMiscParams> SessionParams() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        return params;
    }
    // The four settings as stored: "name=value" in name order.
    std::string Stored() {
        // string_agg over no rows gives null, which coalesce turns into the empty text that stands
        // for "nothing stored". Each entry also carries its group, as in
        // "AccOptions/AccParent=41", and the order by name puts UseAccCycles last.
        return Sql("select coalesce(string_agg(\"RegGuid\" || '/' || \"RegName\" || '=' || \"RegValue\", ' ' order by "
                   "\"RegName\"), '') from \"Registry\" where \"RegData\" = 0 and ((\"RegGuid\" = 'AccOptions' and "
                   "\"RegName\" in ('DcgAddress', 'ContactsParent', 'AccParent')) or (\"RegGuid\" = 'System' and "
                   "\"RegName\" = 'UseAccCycles'))");
    }
};

TEST_F(TLedgerOptionsTest, AnEmptyFirmShowsNothingSetAndOKWritesAllFourCancelNothing) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    // Cancel has to come first: both passes share one database, and once OK has written its rows
    // the check for an empty result could no longer hold.
    for (const Integer result : {mrCancel, mrOk}) {
        SCOPED_TRACE(result);
        std::string shown;
        Integer users = 0;
        // The handler is set before ShowModal, since that call returns only after the dialog has
        // been closed from inside the handler.
        vqetest::OnDialog<TvqaUserOptionsForm>([&](TvqaUserOptionsForm& vForm) {
            // Three ids, the box and the three texts run together in one string. With nothing set
            // this gives "0/0/0/f/", where nothing follows the last slash because all three texts
            // are empty.
            shown = std::to_string(vForm.DcgAddressEdit.Data()) + "/" + std::to_string(vForm.ContactsParentEdit.Data()) +
                    "/" + std::to_string(vForm.AccParentEdit.Data()) + "/" + (vForm.UseAccCyclesChk.Checked() ? "t" : "f") +
                    "/" + vForm.DcgAddressEdit.Text() + vForm.ContactsParentEdit.Text() + vForm.AccParentEdit.Text();
            users = vForm.auoGrid.RowCount();
            if (result == mrOk)
                vForm.OKBtn()->Click();
            else
                vForm.CloseBtn()->Click();
        });
        auto* form = TprmForm::CreateModal<TvqaUserOptionsForm>();
        form->UpdateParams(SessionParams());
        EXPECT_EQ(form->ShowModal(), result);
        EXPECT_EQ(shown, "0/0/0/f/") << "three empty look-ups and the box unchecked";
        EXPECT_GE(users, 1) << "the users' grid is filled";
        // OK stores the empty choices too, as 0 and False, so a firm whose options were once
        // confirmed differs from one where they never were.
        EXPECT_EQ(Stored(), result == mrOk ? "AccOptions/AccParent=0 AccOptions/ContactsParent=0 "
                                             "AccOptions/DcgAddress=0 System/UseAccCycles=False"
                                           : "");
        // ShowModal does not free the form, so it is freed here and the next pass starts with a
        // new one.
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TLedgerOptionsTest, TheSettingsAreWrittenAllOrNothingAndReadBack) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(40, 'جهات الاتصال', '3', true), (41, 'العملاء الجدد', '4', true)");
    Exec("insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\") values (5, 'العناوين', 'Accounts')");
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    // The form is never shown in this test: SaveData is called directly, so an error reaches the
    // test instead of ending in a button's click.
    auto* form = TprmForm::CreateAs<TvqaUserOptionsForm>();
    form->UpdateParams(SessionParams());
    form->DcgAddressEdit.SetData(5);
    form->ContactsParentEdit.SetData(40);
    form->AccParentEdit.SetData(41);
    // The trigger raises only for the name UseAccCycles and passes every other row on with "return
    // new". The three other settings are therefore accepted by the database and can vanish only
    // through a rollback.
    form->UseAccCyclesChk.SetChecked(true);
    // The last of the four writes fails: none of them stays.
    Exec("create function uopRefuse() returns trigger language plpgsql as $$ begin if new.\"RegName\" = "
         "'UseAccCycles' then raise exception 'refused'; end if; return new; end $$");
    Exec("create trigger uopRefuseTrg before insert or update on \"Registry\" for each row execute procedure "
         "uopRefuse()");
    EXPECT_ANY_THROW(form->SaveData());
    EXPECT_EQ(Stored(), "");
    // PostgreSQL refuses further statements in a failed transaction until it is rolled back, so
    // one left open here would also spoil the second SaveData.
    EXPECT_FALSE(Session->Transaction()->Active());
    Exec("drop trigger uopRefuseTrg on \"Registry\"");
    // The same form saves again without its fields being set anew, which shows that the failed
    // attempt left the entered values in place.
    form->SaveData();
    EXPECT_EQ(Stored(), "AccOptions/AccParent=41 AccOptions/ContactsParent=40 AccOptions/DcgAddress=5 "
                        "System/UseAccCycles=True");
    Application()->FreeForm(form);

    // A new form is used because the first one's controls would show 5, 40 and 41 even if nothing
    // could be read from the database.
    auto* again = TprmForm::CreateAs<TvqaUserOptionsForm>();
    again->UpdateParams(SessionParams());
    EXPECT_EQ(again->DcgAddressEdit.Data(), 5);
    EXPECT_EQ(again->ContactsParentEdit.Data(), 40);
    EXPECT_EQ(again->AccParentEdit.Data(), 41);
    EXPECT_TRUE(again->UseAccCyclesChk.Checked());
}

TEST_F(TLedgerOptionsTest, OnlyAnAdministratorOrAHolderOfUpdateOpensTheOptions) {
    const struct {
        const char* Login;
        bool Opens;
    } cases[] = {{"clerk", false}, {"keeper", true}, {"", true}};
    // Each pass logs in as another user in the same process, so the forms and messages of one pass
    // have to be gone before the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Login);
        LogInAs(c.Login);
        ASSERT_FALSE(HasFatalFailure());
        // The seeds are initialised after each log-in and before the look-up, which finds the
        // options by their seed name.
        vqeSessions::AgentClasses().InitSeeds();
        TSeedItem* seed = prmEngines::SeedList()->Find(std::string(vqaUserOptions::SeedName));
        ASSERT_NE(seed, nullptr);
        EXPECT_EQ(vqaUserOptions::MayChange(), c.Opens);
        // Messages are cleared after the log-in, so the comparison below sees only what running
        // the seed shows.
        Boxer->Messages.clear();
        bool opened = false;
        // A handler is set only where a dialog is expected. For the refused user there would be
        // none to answer, and the handler could be left waiting for the next user's dialog.
        if (c.Opens)
            vqetest::OnDialog<TvqaUserOptionsForm>([&](TvqaUserOptionsForm& vForm) {
                opened = true;
                vForm.CloseBtn()->Click();
            });
        (void)seed->Execute();
        prmdbformtest::Drain();
        EXPECT_EQ(opened, c.Opens);
        // The expected text goes through the same translation as the program's messages, so the
        // check does not depend on the language. An allowed user must see no message at all.
        EXPECT_EQ(Boxer->Messages, c.Opens ? std::vector<std::string>{}
                                           : std::vector<std::string>{prmLangs::_("Access denied")});
        // The first form is freed each time instead of walking an index, because the list shrinks
        // with every call.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

TEST_F(TLedgerOptionsTest, ASavedBatchStoresItsFlagAndLogsItsCode) {
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    auto* card = vqetest::OpenForm<TBatchesCardForm>(SessionParams());
    card->New();
    prmdbformtest::Drain();
    // The card must really be in its new state before the fields are filled; otherwise a later
    // failure of Post would hide that New had done nothing.
    ASSERT_EQ(card->DBState(), dbsNew);
    card->CodeEdit.SetText("B-2026-0001");
    card->ElmBarcodeEdit.SetText("6281000000017");
    card->DocEdit.SetText("أمر تشغيل 77");
    card->NoteEdit.SetText("وجبة إنتاج تمور السكري الفاخرة لموسم الحصاد");
    // TDateTime counts days from 1899-12-30, so 46023 is 2026-01-01, and 46388, which is 365 days
    // later, is 2027-01-01.
    card->ProdDateEdit.SetAsDate(TDateTime(46023.0));
    card->ExpireDateEdit.SetAsDate(TDateTime(46388.0));
    card->DenyNegativeBalancesChk.SetChecked(true);
    card->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsBrowse) << ::testing::PrintToString(Boxer->Messages);
    // In SQL a null in a "||" chain makes the whole result null, so a single column left unset
    // fails the entire comparison.
    EXPECT_EQ(Sql("select \"ElmCode\" || '|' || \"BatDenyNegativeBalances\" || '|' || \"ElmBarcode\" || '|' || "
                  "\"BatDoc\" || '|' || to_char(\"BatProdDate\", 'YYYY-MM-DD') || '|' || "
                  "to_char(\"BatExpireDate\", 'YYYY-MM-DD') from \"Batches\" where \"ElmID\" = " +
                  std::to_string(card->ID())),
              "B-2026-0001|true|6281000000017|أمر تشغيل 77|2026-01-01|2027-01-01");
    // The log entry names the wider group "Elements", not the batches table, and takes the code as
    // its text, not the barcode or the document.
    const TvqeActivityData activity = card->ActivityData();
    EXPECT_EQ(activity.Guid, "Elements");
    EXPECT_EQ(activity.Text, "B-2026-0001");
    EXPECT_EQ(activity.ID, card->ID());
}

TEST_F(TLedgerOptionsTest, TheWorkflowShowsVouchersAndPaymentsWithoutLettingThemBeEdited) {
    Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunNumber\") values (90, 'قيد يومية', "
         "'Vouchers', 0), (91, 'سند قبض', 'DebitPayments', 0)");
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(30, 'الصندوق الرئيسي', '11', false), (31, 'مؤسسة الخليج للتجارة', '12', false)");
    // The ids of the voucher and the payment lie above 2147483647, the largest 32-bit integer, so
    // an id cut to 32 bits on its way to the viewer would not match.
    Exec("insert into \"Vouchers\" (\"VouID\", \"VouMuniment\", \"VouDate\", \"VouNote\") values (5000000001, 90, "
         "'2026-03-01', 'قيد تسوية نهاية الربع الأول')");
    // The lines are selected from the stored voucher so that they take over its VouJournal, which
    // the insert above left to the database. The two rows debit account 30 and credit account 31
    // with the same amount, which keeps the voucher in balance.
    Exec("insert into \"VouItems\" (\"ItmMaster\", \"ItmNumber\", \"ItmMuniment\", \"ItmAccount\", \"ItmJournal\", "
         "\"ItmDate\", \"ItmCur\", \"ItmEqu\", \"ItmCurDebit\", \"ItmCurCredit\", \"ItmDebit\", \"ItmCredit\", "
         "\"ItmIsAuto\") select 5000000001, n, 90, a, \"VouJournal\", '2026-03-01', 1, 1, d, c, d, c, false from "
         "\"Vouchers\", (values (0, 30, 922337203685.4775, 0), (1, 31, 0, 922337203685.4775)) l(n, a, d, c) where "
         "\"VouID\" = 5000000001");
    // PayAccount is 31 and PayAccMove is 30. The viewer shows the first of them in AccBenefitEdit,
    // hence the 31 expected further down.
    Exec("insert into \"Payments\" (\"PayID\", \"PayMuniment\", \"PayDate\", \"PayValue\", \"PayAccount\", "
         "\"PayAccMove\", \"PayCur\", \"PayEqu\", \"PayNote\") values (5000000002, 91, '2026-03-02', 375, 31, 30, 2, "
         "3.75, 'دفعة مقدمة')");
    RegisterAgents<TLgoWorkflowAgent>("TLgoWorkflowAgent");
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    vqeSessions::AgentClasses().InitSeeds();
    // Both registrations are checked by guid first, so a missing one is told apart from a viewer
    // that opens but shows the wrong thing.
    for (const char* guid : {"Vouchers", "Payments"}) {
        SCOPED_TRACE(guid);
        EXPECT_NE(DocTypeClasses().Find(guid), nullptr) << "a workflow document type";
        EXPECT_NE(vqrManageStates().FindManager(guid), nullptr) << "a state-management form";
    }
    const kvtest::TempDir pictures;

    // Guid chooses the manager, Muniment is the document's kind and RefID is the id of the row to
    // be shown.
    TDocStateInfo voucher;
    voucher.Guid = "Vouchers";
    voucher.Muniment = 90;
    voucher.RefID = 5000000001;
    voucher.Name = "قيد يومية";
    std::string vouShown;
    // The handler only collects text, which is compared once Manage has returned. If no dialog
    // opens, the text stays empty and the comparison fails.
    vqetest::OnDialog<TManageVouStatesForm>([&](TManageVouStatesForm& vForm) {
        vouShown = std::to_string(vForm.ID()) + "|" + vForm.NoteEdit.Text() + "|" +
                   std::to_string(vForm.VouItemsGrid.RowCount()) + "|" + (vForm.ReadOnly() ? "ro" : "rw") + "|" +
                   (vForm.VouItemsGrid.ReadOnly() ? "ro" : "rw") + "|" + (vForm.NoteEdit.Enabled() ? "on" : "off");
        // Being marked read-only is not enough: an edit is actually tried, and the form must still
        // be in its browse state afterwards.
        vForm.Edit();
        prmdbformtest::Drain();
        vouShown += std::string("|") + (vForm.DBState() == dbsBrowse ? "browse" : "edited");
        vqetest::SavePicture(vForm.Grab(), pictures, "ledger-managevoustates.png");
        // Ending the dialog with mrCancel is what makes Manage return false below.
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(vqrManageStates().Manage(voucher, nullptr));
    // In order: the id, the note, two lines, form read-only, grid read-only, note field disabled,
    // and still browsing after the edit was tried.
    EXPECT_EQ(vouShown, "5000000001|قيد تسوية نهاية الربع الأول|2|ro|ro|off|browse");

    TDocStateInfo payment;
    payment.Guid = "Payments";
    payment.Muniment = 91;
    payment.RefID = 5000000002;
    payment.Name = "سند قبض";
    std::string payShown;
    vqetest::OnDialog<TManagePayStatesForm>([&](TManagePayStatesForm& vForm) {
        payShown = std::to_string(vForm.ID()) + "|" + vForm.NoteEdit.Text() + "|" +
                   std::to_string(vForm.AccBenefitEdit.Data()) + "|" + (vForm.ReadOnly() ? "ro" : "rw") + "|" +
                   (vForm.ValueEdit.Enabled() ? "on" : "off");
        vForm.Edit();
        prmdbformtest::Drain();
        payShown += std::string("|") + (vForm.DBState() == dbsBrowse ? "browse" : "edited");
        vqetest::SavePicture(vForm.Grab(), pictures, "ledger-managepaystates.png");
        vForm.SetModalResult(mrCancel);
    });
    EXPECT_FALSE(vqrManageStates().Manage(payment, nullptr));
    EXPECT_EQ(payShown, "5000000002|دفعة مقدمة|31|ro|off|browse");
    // The stored row is read once more, so a change that bypassed the form's state would show as
    // well.
    EXPECT_EQ(Sql("select \"VouNote\" from \"Vouchers\" where \"VouID\" = 5000000001"), "قيد تسوية نهاية الربع الأول");
}

TEST_F(TLedgerOptionsTest, TheOptionsAndTheBatchCardArePicturedInBothReadingDirections) {
    Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
         "(40, 'جهات الاتصال والعملاء المحتملون في المنطقة الشرقية', '3', true)");
    Exec("insert into \"Batches\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"BatDenyNegativeBalances\", "
         "\"BatProdDate\", \"BatExpireDate\", \"BatNote\") values (2147483000, 'B-7', 'B-2026-0007', true, "
         "'2026-01-01', '2027-12-31', 'وجبة إنتاج تمور السكري الفاخرة')");
    LogIn();
    ASSERT_FALSE(HasFatalFailure());
    // The settings are written through the session, so this has to follow the log-in.
    Session->WriteRegistry("AccOptions", 0, "ContactsParent", Variant(Integer(40)));
    Session->WriteRegistry("System", 0, "UseAccCycles", Variant(true));
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // The language holds until the end of the pass. The forms are freed inside the same pass,
        // so none of them outlives the language it was built in.
        const lpptest::TStartedLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        const std::string suffix = arabic ? "rtl" : "ltr";
        auto* options = TprmForm::CreateAs<TvqaUserOptionsForm>();
        options->UpdateParams(SessionParams());
        // Show is used instead of ShowModal, so control returns at once and the picture can be
        // taken from here.
        options->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(options->UseRightToLeftAlignment(), arabic);
        EXPECT_EQ(options->ContactsParentEdit.Data(), 40);
        vqetest::SavePicture(options->Grab(), pictures, "ledger-useroptions-" + suffix + ".png");
        std::shared_ptr<IMiscParams> params = SessionParams();
        // The ID parameter makes the card open on the stored batch; without it the code read below
        // would have no row to come from.
        params->AddValue("ID", TValue::From(Int64(2147483000)));
        auto* batch = vqetest::OpenForm<TBatchesCardForm>(params);
        batch->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(batch->CodeEdit.Text(), "B-2026-0007");
        vqetest::SavePicture(batch->Grab(), pictures, "ledger-batchescard-" + suffix + ".png");
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
