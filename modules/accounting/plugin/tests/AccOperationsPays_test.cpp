// The operation payments board and its entry dialog on a logged-in session
// of a firm database of the test PostgreSQL: a kind that asks for the next
// payment reopens the dialog until it is cancelled and prints each payment
// first, the last account of an operation proposed again, the dialog's
// checks, an operation hidden from a user without its privilege, and the
// board and dialog pictured in both reading directions.
#include "modules/accounting/plugin/AccOperationsPays.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

// A seed of the name asked for that notes every run in the log.
class TAppyRecordSeed : public TSeedItem {
public:
    // The log is only pointed to, never owned, so it must outlive the seed. The tests pass the
    // fixture's Log.
    TAppyRecordSeed(const std::string& vName, std::vector<std::string>* vLog) : TSeedItem(vName), FLog(vLog) {}
    std::string ClassName() const override { return "TAppyRecordSeed"; }

protected:
    // A run leaves the word print, the payment's id and the viewer's name in the log and reports
    // success. Because the dialogs write to the same log, the order of printing and asking can be
    // read from it.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        FLog->push_back("print " + prmClasses::ParamAsString(vParams->ItemOfName("AppyID")) + " " +
                        prmClasses::ParamAsString(vParams->ItemOfName("Viewer")));
        vResult = true;
    }
    // The new instance gets the same name and the same log pointer, so a run is noted in the one
    // log whichever instance executes.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TAppyRecordSeed>(Name(), FLog); }

private:
    std::vector<std::string>* FLog;
};

using TAppyStep = std::function<void(TEditAppyItemForm&)>;

// Currencies 1 riyal (the base) and 2 dollar; accounts 21, 22 and the
// revenue 24; book 110 with operation 101 "تحويل" (no default account, its
// template posting against 24) and 102 "رسوم" (default account 22, value
// 15, a dealer required). Kind 51 asks for the next payment, prints on its
// own and proposes the last account; kind 52 does none of these.
class TAccOperationsPaysTest : public lpptest::TScreensTest<vqetest::TScriptedBoxer> {
protected:
    // Unlike a set-up that ends in a log-in, this one leaves it to the tests: one of them changes
    // user halfway, and the picture test stores its payments first.
    void SetUp() override {
        TScreensTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The currencies already in the firm database are removed, so that ids 1 and 2 are free
        // and the base currency is the one inserted here.
        Exec("delete from \"Currencies\"");
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'ريال', 'SAR', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\") values "
             "(21, 'الصندوق الرئيسي', '1101', false), "
             "(22, 'مصرف الراجحي - الحساب الجاري بالدولار الأمريكي', '1102', false), "
             "(24, 'إيرادات العمولات والتحويلات', '4102', false)");
        Exec("insert into \"AccOperations\" (\"AcopID\", \"AcopName\", \"AcopIsBook\", \"AcopParent\", \"AcopIndex\", "
             "\"AcopDirection\", \"AcopNote\", \"AcopColor\", \"AcopDefAcc\", \"AcopValue\", \"AcopUseAccDealer\") "
             "values (110, 'دفتر التحويلات', true, null, 0, 0, '', 0, null, 0, false), "
             "(101, 'تحويل', false, 110, 1, 0, '', 16777088, null, 0, false), "
             "(102, 'رسوم', false, 110, 2, 0, '', 8454143, 22, 15, true)");
        Exec("insert into \"AcopItems\" (\"AcptmMaster\", \"AcptmNumber\", \"AcptmAccount\", \"AcptmAccBenefit\", "
             "\"AcptmRate\", \"AcptmValue\", \"AcptmIsPrinted\", \"AcptmAccUseLocal\", \"AcptmAcbUseLocal\") values "
             "(101, 0, null, 24, 100, 0, false, false, false), (102, 0, null, 24, 100, 0, false, false, false)");
        // The three options must be set before AddKind, which stores the kind as text at once.
        // Kind 52 is stored as constructed and so shows how a kind behaves without them.
        auto asking = rtl::New<TAcopPaymentsMuniment>();
        asking->SetNewAfterPost(true);
        asking->SetAutoPrint(true);
        asking->SetUseLastAcc(true);
        AddKind(51, "اشعارات العمليات", *asking);
        auto plain = rtl::New<TAcopPaymentsMuniment>();
        AddKind(52, "اشعارات العمليات المفردة", *plain);
        // The rules name the payments in general and the operation "تحويل", but not "رسوم". The
        // privilege test rests on exactly that gap.
        AddUser("clerk", "[{\"Name\":\"AcopPayment\",\"Security\":2},{\"Name\":\"AcopPayment.تحويل\",\"Security\":2}]");
    }
    // The options are quoted through SQLStr, but the name is pasted between quotes as it is, so it
    // must not contain a quote itself.
    void AddKind(Integer vID, const std::string& vName, TCustomMunimentItem& vKind) {
        Exec("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunNumber\", "
             "\"MunCategory\", \"MunOptions\") values (" +
             std::to_string(vID) + ", '" + vName + "', 'AcopPayments', false, 0, '', " +
             prmSQL::SQLStr(vKind.VQLString()).str() + ")");
    }
    // The login name also serves as the user's shown name. The password is stored as a hash, and
    // LogInAs must use the same word that is hashed here.
    void AddUser(const std::string& vLogin, const std::string& vRules) {
        Exec("insert into \"Users\" (\"ElmName\", \"UsrLoginName\", \"UsrIsCategory\", \"UsrPassword\", "
             "\"UsrRules\") values ('" +
             vLogin + "', '" + vLogin + "', false, '" + vqeSessions::HashPassword("pw") + "', '" + vRules + "')");
    }
    // An empty login means the usual administrator log-in. For another user the session list is
    // emptied and a new session is made, so the Session pointer has to be fetched again before
    // connecting. The message boxer is set afresh and the validator cleared after the connection.
    void LogInAs(const std::string& vLogin) {
        if (vLogin.empty()) return LogIn();
        TprmSessions* sessions = prmEngines::Core()->Sessions();
        sessions->Clear();
        sessions->Add(prmEngines::SessionClass<TvqeSession>());
        Session = vqeSession();
        ASSERT_NE(Session, nullptr);
        std::shared_ptr<IMiscParams> params = vqetest::AdministratorParams(Firm);
        params->GetParam("UserName")->SetAsString(vLogin);
        params->GetParam("Password")->SetAsString("pw");
        ASSERT_TRUE(Session->Connect(params));
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        prmEngines::Validator()->Clear();
    }
    // The board's seed and the kinds' report in the session's seeds; the
    // report notes its runs in Log.
    void Seeds() {
        // A seed is added only when the session has none of that name, so a repeated call adds
        // nothing twice. The seeds belong to a session, which is why the tests call this again
        // after each log-in.
        for (const std::string& name : {std::string(AccOperationsPays::SeedName),
                                       std::string(AccOperationsPays::ReportName)})
            if (Session->Capsules()->Find(name) == nullptr)
                Session->Capsules()->AddNew(rtl::New<TAppyRecordSeed>(name, &Log));
    }
    TEditAcopPaymentsForm* OpenBoard(Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        params->AddValue("Muniment", TValue::From(vKind));
        params->AddValue("SeedName", TValue::From(std::string(AccOperationsPays::SeedName)));
        auto* board = vqetest::OpenForm<TEditAcopPaymentsForm>(params);
        // The board's date becomes the date of the payments entered on it. The tests therefore
        // expect 2026-05-14 in the stored rows, and the picture test stores its payments on that
        // day.
        board->DateGrid.SetCurDate(rtl::EncodeDate(2026, 5, 14));
        board->AcopBooksTagControl.SelectID(110);
        return board;
    }
    // Each new payment's dialog is met by the next step; none left cancels.
    void Script(TEditAcopPaymentsForm& vBoard, std::vector<TAppyStep> vSteps) {
        // The steps replace any left from an earlier script. They usually capture locals of the
        // test by reference, so a board must not ask for a payment after those locals are gone.
        Steps = std::move(vSteps);
        vBoard.NewAppyItem = [this](Integer vKind, Integer vOperation, TDateTime vDate, Int64& vID) {
            Log.push_back("dialog");
            // The step is copied out before it is erased from the list. When none is left, a step
            // that cancels takes its place; without it a kind that keeps asking would open dialogs
            // with nobody to close them.
            TAppyStep step = Steps.empty() ? TAppyStep([](TEditAppyItemForm& vForm) { vForm.CancelBtn.Click(); })
                                           : Steps.front();
            if (!Steps.empty()) Steps.erase(Steps.begin());
            // The step is registered first because DoNewAppyItem runs the dialog and returns only
            // when it is closed. Its result goes back to the board unchanged, so the board behaves
            // as with its own dialog.
            vqetest::OnDialog<TEditAppyItemForm>(step);
            return AccOperationsPays::DoNewAppyItem(vKind, vOperation, vDate, vID);
        };
    }
    std::vector<Integer> TagIDs(TEditAcopPaymentsForm& vBoard) {
        // The ids come in the order of the board's tags, so comparing the list checks the order of
        // the operations as well as their presence.
        std::vector<Integer> ids;
        for (Int64 i = 0; i < vBoard.AcopControl.Items()->Count(); ++i)
            ids.push_back(vBoard.AcopControl.Items()->Items(i)->ID());
        return ids;
    }
    // The result of the cast is dereferenced without a check, so vID must be an operation that the
    // board is showing.
    static TvqaOperationTag& Tag(TEditAcopPaymentsForm& vBoard, Integer vID) {
        return *dynamic_cast<TvqaOperationTag*>(vBoard.AcopControl.FindID(vID));
    }

    std::vector<std::string> Log;
    std::vector<TAppyStep> Steps;
};

TEST_F(TAccOperationsPaysTest, AnAskingKindReopensTheDialogUntilCancelledPrintingEachPaymentFirst) {
    LogIn();
    Seeds();
    auto* board = OpenBoard(51);
    std::vector<Integer> proposed;
    Script(*board, {[&](TEditAppyItemForm& vForm) {
                        // The account is noted before the step changes it, so the list holds what
                        // the dialog proposed: 0 for the first payment, as operation 101 has no
                        // default account.
                        proposed.push_back(static_cast<Integer>(vForm.AccEdit.Data()));
                        EXPECT_EQ(vForm.DateLbl.Caption(), "14\u201305\u20132026");
                        EXPECT_EQ(vForm.OperationLbl.Caption(), "تحويل");
                        EXPECT_EQ(vForm.CurEdit.Data(), 1) << "the base currency";
                        vqaVoucherScreens::SetElement(vForm.AccEdit, 21);
                        vForm.ValueEdit.SetAsCurrency(Currency::FromDouble(150));
                        vForm.DocEdit.SetText("ح/2026/0917");
                        vForm.OKBtn.Click();
                    },
                    [&](TEditAppyItemForm& vForm) {
                        proposed.push_back(static_cast<Integer>(vForm.AccEdit.Data()));
                        // This step sets no account on purpose. The payment can be stored only
                        // because 21, the account of the first payment, has been proposed.
                        vForm.ValueEdit.SetAsCurrency(Currency::FromDouble(75.5));
                        vForm.OKBtn.Click();
                    }});
    board->InsertPayments(101);
    prmdbformtest::Drain();
    ASSERT_EQ(Sql("select count(*) from \"AcopPayments\""), "2") << ::testing::PrintToString(Boxer->Messages);
    const std::string first = Sql("select min(\"AppyID\") from \"AcopPayments\"");
    const std::string second = Sql("select max(\"AppyID\") from \"AcopPayments\"");
    // Two steps were given but three dialogs open: the kind asks again after the second payment,
    // finds no step left and is cancelled. Each print entry carries the payment's id, which ties
    // it to the payment just stored.
    EXPECT_EQ(Log, (std::vector<std::string>{"dialog", "print " + first + " pmrPrintViewer", "dialog",
                                             "print " + second + " pmrPrintViewer", "dialog"}))
        << "each payment printed before the next dialog; the cancelled third ends it";
    EXPECT_EQ(proposed, (std::vector<Integer>{0, 21})) << "the first payment's account proposed for the second";
    // concat_ws leaves out null values but not empty strings. The second payment's text ends at
    // 75.50 with no bar after it, so its missing document number is stored as null.
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"AppyMuniment\", \"AppyOperation\", \"AppyAccount\", "
                  "\"AppyDate\"::date, \"AppyCur\", \"AppyValue\"::numeric(19,2), \"AppyDoc\"), ' ' order by "
                  "\"AppyID\") from \"AcopPayments\""),
              "51|101|21|2026-05-14|1|150.00|ح/2026/0917 51|101|21|2026-05-14|1|75.50");
    EXPECT_EQ(Session->UserOptions().GetAsInteger(AccOperationsPays::LastAccountOption(101)), 21);
    EXPECT_EQ(board->AcopPaymentsGrid.RowCount(), 2);
    EXPECT_EQ(Tag(*board, 101).Count(), 2);
    // The tag adds up the payments of the chosen day: 150 + 75.5 = 225.5. On the next day, chosen
    // below, its count is back to 0.
    EXPECT_EQ(Tag(*board, 101).Total(), Currency::FromDouble(225.5));
    EXPECT_EQ(Tag(*board, 102).Count(), 0);

    // Another day holds none of them.
    board->DateGrid.SetCurDate(rtl::EncodeDate(2026, 5, 15));
    EXPECT_EQ(board->AcopPaymentsGrid.RowCount(), 0);
    EXPECT_EQ(Tag(*board, 101).Count(), 0);
}

TEST_F(TAccOperationsPaysTest, APlainKindTakesOnePaymentAndPrintsNothing) {
    LogIn();
    Seeds();
    auto* board = OpenBoard(52);
    std::vector<Integer> proposed;
    Script(*board, {[&](TEditAppyItemForm& vForm) {
        proposed.push_back(static_cast<Integer>(vForm.AccEdit.Data()));
        EXPECT_TRUE(vForm.AccEdit.ReadOnly()) << "the operation's own account";
        EXPECT_EQ(vForm.ValueEdit.AsCurrency(), Currency::FromDouble(15)) << "the operation's value";
        // Setting the result and calling CloseQuery runs the dialog's checks without closing it.
        // The step can then look at the refusal and still cancel the dialog itself.
        vForm.SetModalResult(mrOk);
        EXPECT_FALSE(vForm.CloseQuery()) << "a dealer is required";
        vForm.CancelBtn.Click();
    }});
    board->InsertPayments(102);
    prmdbformtest::Drain();
    EXPECT_EQ(Log, (std::vector<std::string>{"dialog"})) << "one dialog, nothing printed";
    EXPECT_EQ(proposed, (std::vector<Integer>{22}));
    EXPECT_EQ(Sql("select count(*) from \"AcopPayments\""), "0");
    // The message is looked up by the key the dialog is expected to use, so the check does not
    // depend on the language of the session.
    EXPECT_NE(::testing::PrintToString(Boxer->Messages).find(prmLangs::_("accounts->msgInvalidDealer")),
              std::string::npos)
        << ::testing::PrintToString(Boxer->Messages);

    // The log and the messages of the first part are cleared, so the checks below speak only of
    // the second dialog.
    Log.clear();
    Boxer->Messages.clear();
    Script(*board, {[&](TEditAppyItemForm& vForm) {
        vForm.SetModalResult(mrOk);
        EXPECT_FALSE(vForm.CloseQuery()) << "no account, no value";
        vqaVoucherScreens::SetElement(vForm.AccEdit, 22);
        // The amount has 14 digits, within the 15 that a double keeps, so it enters exact to the
        // hundredth. The database must give back the same 922337203685.47.
        vForm.ValueEdit.SetAsCurrency(Currency::FromDouble(922337203685.47));
        vForm.OKBtn.Click();
    }});
    board->InsertPayments(101);
    prmdbformtest::Drain();
    const std::string messages = ::testing::PrintToString(Boxer->Messages);
    EXPECT_NE(messages.find(prmLangs::_("accounts->msgInvalidAccount")), std::string::npos) << messages;
    EXPECT_NE(messages.find(prmLangs::_("accounts->msgInvalidPay")), std::string::npos) << messages;
    EXPECT_EQ(Log, (std::vector<std::string>{"dialog"}));
    EXPECT_EQ(Sql("select \"AppyAccount\" || '|' || \"AppyValue\"::numeric(19,2) from \"AcopPayments\""),
              "22|922337203685.47");
    EXPECT_EQ(Session->UserOptions().GetAsInteger(AccOperationsPays::LastAccountOption(101)), 22)
        << "remembered even where the kind does not propose it";

    // The stored payment edited; an unknown one is not.
    board->AcopPaymentsGrid.SetActiveRow(0);
    const Int64 id = board->AcopPaymentsGrid.CurrID();
    ASSERT_NE(id, 0);
    // No stored payment has this id, since the table holds a single row. The call must return
    // false, and no dialog step is prepared for it.
    EXPECT_FALSE(AccOperationsPays::DoEditAppyItem(id + 1000));
    // Editing does not go through the board's NewAppyItem, so Script does not reach it and the
    // step is registered directly.
    vqetest::OnDialog<TEditAppyItemForm>([&](TEditAppyItemForm& vForm) {
        EXPECT_EQ(vForm.ID(), id);
        EXPECT_EQ(vForm.AccEdit.Data(), 22);
        vForm.NoteEdit.SetText("تصحيح المبلغ");
        vForm.ValueEdit.SetAsCurrency(Currency::FromDouble(40));
        vForm.OKBtn.Click();
    });
    EXPECT_TRUE(AccOperationsPays::DoEditAppyItem(id));
    // The count of 1 shows that the edit changed the stored row and added none. With one row, max
    // simply reads its value and note.
    EXPECT_EQ(Sql("select count(*) || '|' || max(\"AppyValue\")::numeric(19,2) || '|' || max(\"AppyNote\") from "
                  "\"AcopPayments\""),
              "1|40.00|تصحيح المبلغ");
}

TEST_F(TAccOperationsPaysTest, AnOperationShowsOnlyToAHolderOfItsPrivilege) {
    LogIn();
    Seeds();
    auto* board = OpenBoard(51);
    EXPECT_EQ(TagIDs(*board), (std::vector<Integer>{101, 102})) << "the administrator sees both";
    // Id 0 lifts the choice of a single book. The list stays the same here because both operations
    // lie in book 110.
    board->AcopBooksTagControl.SelectID(0);
    EXPECT_EQ(TagIDs(*board), (std::vector<Integer>{101, 102})) << "every book";

    ASSERT_NO_FATAL_FAILURE(LogInAs("clerk"));
    Seeds();
    auto* limited = OpenBoard(51);
    EXPECT_EQ(TagIDs(*limited), (std::vector<Integer>{101})) << "no privilege \"رسوم\"";
    bool asked = false;
    // The replacement only notes that it was asked. Operation 101 is visible to the clerk, so a
    // call would mean that being allowed to see an operation was enough to enter payments on it.
    limited->NewAppyItem = [&](Integer, Integer, TDateTime, Int64&) {
        asked = true;
        return false;
    };
    limited->InsertPayments(101);
    EXPECT_FALSE(asked) << "no \"Insert\" right";
}

TEST_F(TAccOperationsPaysTest, TheBoardAndItsDialogArePicturedInBothReadingDirections) {
    // The payments are stored once, before the loop, so both languages picture the same rows. One
    // payment per operation makes the tag's total the payment itself, 1250.75.
    Exec("insert into \"AcopPayments\" (\"AppyMuniment\", \"AppyDate\", \"AppyAccount\", \"AppyOperation\", "
         "\"AppyCur\", \"AppyEqu\", \"AppyValue\", \"AppyDoc\", \"AppyNote\") values "
         "(51, '2026-05-14', 21, 101, 1, 1, 1250.75, 'ح/2026/0917', 'تحويل الى فرع جدة'), "
         "(51, '2026-05-14', 22, 102, 1, 1, 15, '', 'رسوم حوالة')");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // The reading direction is set by hand for each language, before the log-in and the board,
        // so that the forms made afterwards take it over.
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        LogIn();
        Seeds();
        auto* board = OpenBoard(51);
        // A fixed size keeps the pictures of the two directions comparable.
        board->SetBounds(0, 0, 1000, 640);
        board->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(board->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
        EXPECT_EQ(board->AcopPaymentsGrid.RowCount(), 2);
        EXPECT_EQ(Tag(*board, 101).Total(), Currency::FromDouble(1250.75));
        const std::string side = arabic ? "rtl" : "ltr";
        kvtest::TempDir dir;
        vqetest::SavePicture(board->Grab(), dir, "ledger-acoppayments-" + side + ".png");
        vqetest::ExpectShownCaption(*board);
        // The image is declared outside the step because the dialog is gone once InsertPayments
        // returns. The step fills it while the dialog is open, and it is saved afterwards.
        QImage dialog;
        Script(*board, {[&](TEditAppyItemForm& vForm) {
            vForm.ValueEdit.SetAsCurrency(Currency::FromDouble(300));
            prmdbformtest::Drain();
            EXPECT_EQ(vForm.BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
            dialog = vForm.Grab();
            vForm.CancelBtn.Click();
        }});
        // Operation 102 brings its own account 22 into the dialog, so the step has to set only the
        // value before the picture is taken.
        board->InsertPayments(102);
        vqetest::SavePicture(dialog, dir, "ledger-appyitem-" + side + ".png");
        // The board is freed within the round, before the language object ends and the next round
        // logs in again.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
    }
}

} // namespace
