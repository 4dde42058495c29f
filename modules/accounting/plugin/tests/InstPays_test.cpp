// The installment payments screen and the voucher model screen on a
// logged-in session of a firm database of the test PostgreSQL: the kind's
// presets, a write refused without a date, a group written and shown again,
// the side links of both modes, the screen pictured in both reading
// directions, and a model kept only on OK with a name.
#include "modules/accounting/plugin/InstPays.h"
#include "modules/accounting/plugin/VouModel.h"
#include "modules/accounting/plugin/vqaVoucherScreens.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/agent/vqaClassesParsers.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Read back below as the payment's PayRefID. Cut to its low 32 bits it would become 2705032905, so
// a narrowing on the way shows up as a wrong number.
constexpr Int64 cIpDocument = 7000000201; // past 32 bits
constexpr Integer cIpKind = 85;

// Currencies 1 dinar (the base) and 2 dollar at 3.75; accounts 41 (the
// client, with a long name) and 60 (the cash). Kinds 80 receipts and 81
// payments out through 60, 84 installment documents, 85 the installment
// payments paying with 81 and receiving with 80. Installment document
// cIpDocument of client 41 with two open dues and a settled one.
class TInstPaysTest : public lpptest::TPaymentsTest {
protected:
    void SetUp() override {
        TPaymentsTest::SetUp();
        // ASSERT and SKIP leave only the function they stand in, so the parent's outcome is looked
        // up here before anything is written.
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(41, 'شركة النور للتجارة العامة والمقاولات المحدودة', '1201', false, null), "
             "(60, 'الصندوق', '1101', false, null)");
        // A receipt credits the client and debits the cash, a payment out the
        // other way round.
        auto receipts = rtl::New<TCreditPaymentMuniment>();
        // The account moved against the client: with 60 here, a receipt of 100 from 41 credits 41
        // and debits 60, as the voucher lines are checked later.
        receipts->SetAccMove(60);
        AddKind(80, "سند قبض", "CreditPayments", *receipts);
        auto payments = rtl::New<TDebitPaymentMuniment>();
        payments->SetAccMove(60);
        AddKind(81, "سند صرف", "DebitPayments", *payments);
        auto installments = rtl::New<TInstallmentMuniment>();
        AddKind(84, "عقود الاقساط", "Installments", *installments);
        auto kind = rtl::New<TInstPayMuniment>();
        // Refers to kinds 81 and 80 added above. The screen takes both as its presets, and each
        // due picks one of them by its side.
        kind->SetPayMuniment(81);
        kind->SetReceiptMuniment(80);
        AddKind(cIpKind, "تسديد اقساط العملاء", "InstPay", *kind);
        // The journal number is assigned by the database and returned here; the dues need it as
        // their parent, so the document is inserted before them.
        const std::string parent =
            Sql("insert into \"Installments\" (\"InstID\", \"InstMuniment\", \"InstDate\", "
                "\"InstAccount\") values (" +
                std::to_string(cIpDocument) + ", 84, '2026-03-01', 41) returning \"InstJournal\"");
        // After the rate come the amounts in the due's currency, then those in the base: 100
        // dollars at 3.75 are 375. The first two dues have 0 credited against 375 and stay open;
        // the third has 50 against 50 and nothing left.
        Due(parent, 0, "2026-03-01", 2, "3.75", "100", "0", "375", "0");
        Due(parent, 1, "2026-04-01", 2, "3.75", "100", "0", "375", "0");
        Due(parent, 2, "2026-02-01", 1, "1", "50", "0", "50", "50");
        // A fatal failure inside LogIn would end only LogIn; the macro makes it end this function
        // too.
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }
    // Inserts one due and then sets the amounts on the journal row that the insert returned. The
    // number counts from 0, while the note shows it from 1.
    void Due(const std::string& vParent, Integer vNumber, const char* vDate, Integer vCur, const char* vEqu,
             const char* vCurDebit, const char* vCurCredit, const char* vElmDebit, const char* vElmCredit) {
        const std::string journal =
            Sql("insert into \"InstItems\" (\"IntmMaster\", \"IntmNumber\", \"IntmMuniment\", \"IntmParentJournal\", "
                "\"IntmAccount\", \"IntmDate\", \"IntmCur\", \"IntmEqu\", \"IntmCurDebit\", \"IntmCurCredit\", "
                "\"IntmNote\") values (" +
                std::to_string(cIpDocument) + ", " + std::to_string(vNumber) + ", 84, " + vParent + ", 41, '" + vDate +
                "', " + std::to_string(vCur) + ", " + vEqu + ", " + vCurDebit + ", " + vCurCredit + ", 'القسط " +
                std::to_string(vNumber + 1) + " من عقد التقسيط') returning \"IntmJournal\"");
        // The third due is settled through this row alone: its own IntmCurCredit is 0 like that of
        // the open ones.
        Exec(std::string("update \"Journals\" set \"JurElmDebit\" = ") + vElmDebit +
             ", \"JurElmCredit\" = " + vElmCredit + " where \"JurID\" = " + journal);
    }
    // The screen on kind cIpKind listing client 41's dues.
    TInstPaysForm* OpenListed() {
        // The client is set before Reload, which reads the dues for the account chosen at that
        // moment.
        auto* form = Open<TInstPaysForm>(cIpKind);
        vqaVoucherScreens::SetElement(form->AccEdit, 41);
        form->Reload();
        return form;
    }
};

TEST_F(TInstPaysTest, TheKindPresetsItsPaymentKindsAndTodayAndListsTheOpenDues) {
    auto* form = OpenListed();
    // Form and grid must hold the very same kind object, not two equal ones.
    EXPECT_EQ(form->MunItem(), form->InstPayGrid.Muniment());
    ASSERT_NE(form->MunItem(), nullptr);
    EXPECT_EQ(form->PayMunimentEdit.Data(), 81);
    EXPECT_EQ(form->ReceiptMunimentEdit.Data(), 80);
    // The floor drops the time of day, since the edit holds a whole date.
    EXPECT_EQ(form->DateEdit.AsDate().Value, std::floor(Session->ServerDate().Value)) << "the server's day";
    ASSERT_NE(form->WriteLink(), nullptr);
    EXPECT_TRUE(form->WriteLink()->Enabled());
    EXPECT_TRUE(form->ShowGroupLink()->Enabled());
    EXPECT_FALSE(form->StopGroupLink()->Enabled()) << "no group is shown";
    ASSERT_EQ(form->InstPayGrid.RowCount(), 2) << "the settled due is not listed";
    // The column accessors work on the active row, so a row is chosen before a column is read or
    // set.
    form->InstPayGrid.SetActiveRow(0);
    // The remainder is in the due's own currency, 100 dollars, not the 375 of the journal.
    EXPECT_EQ(form->InstPayGrid.RemainCol->AsCurrency(), Currency::FromDouble(100));
    EXPECT_EQ(form->InstPayGrid.PayMunimentCol->AsData64(), 80) << "a debit due is received";
}

TEST_F(TInstPaysTest, PayingWithoutADateWritesNothingAndADatedPayGroupIsShownAgain) {
    auto* form = OpenListed();
    form->InstPayGrid.SetActiveRow(0);
    // With a due ticked and both kinds preset, the date is the one thing lacking when it is
    // emptied next.
    form->InstPayGrid.CheckedCol->SetAsBoolean(true);
    form->DateEdit.SetAsDate(TDateTime());
    EXPECT_FALSE(form->WritePayments());
    // The expected text is looked up by its key, so the check holds in whichever language the
    // session runs.
    EXPECT_NE(Boxer->Shown.find(prmLangs::_("stocks->msgInvalidDate")), std::string::npos) << Boxer->Shown;
    // Counts cannot be negative, so a sum of 0 proves both tables empty.
    EXPECT_EQ(Sql("select (select count(*) from \"Payments\") + (select count(*) from \"MunPays\")"), "0");
    EXPECT_EQ(form->InstPayGrid.RowCount(), 2) << "the rows stay for another try";

    // Clears the refusal, so the checks below see only the boxes of the second attempt.
    Boxer->Shown.clear();
    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 3, 5));
    ASSERT_TRUE(form->WritePayments()) << Boxer->Shown;
    EXPECT_NE(Boxer->Shown.find(prmLangs::_("accounts->msgSaveData")), std::string::npos) << "asked first";
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayDate\"::date, "
                  "\"PayCur\", \"PayValue\"::numeric(19,2), \"PayRefID\") from \"Payments\""),
              "80|41|60|2026-03-05|2|100.00|" + std::to_string(cIpDocument));
    // The group is kept in the base currency: 100 * 3.75 = 375, where the payment itself says 100
    // dollars. The coalesce keeps the dealer's place, as concat_ws leaves nulls out.
    EXPECT_EQ(Sql("select concat_ws('|', \"MnpyMuniment\", \"MnpyDate\"::date, \"MnpyDebit\"::numeric(19,2), "
                  "\"MnpyCredit\"::numeric(19,2), coalesce(\"MnpyDealer\"::text, 'none')) from \"MunPays\""),
              "85|2026-03-05|0.00|375.00|none")
        << "a receipt's group credits";
    EXPECT_EQ(Sql("select string_agg(concat_ws('|', \"ItmAccount\", \"ItmCurDebit\"::numeric(19,2), "
                  "\"ItmCurCredit\"::numeric(19,2)), ',' order by \"ItmAccount\") from \"VouItems\""),
              "41|0.00|100.00,60|100.00|0.00")
        << "the client's due received: the client credited, the cash debited";
    EXPECT_EQ(form->InstPayGrid.RowCount(), 2) << "the list read again";

    // The group's id is made during the write, so it is read back from the payment it was given
    // to.
    const std::string guid = Sql("select \"PayGroupGuid\" from \"Payments\"");
    form->SetPayGroup(guid);
    EXPECT_EQ(form->PayGroup(), guid);
    EXPECT_TRUE(form->InstPayGrid.IsGroupMode());
    // The grid now holds the group's single payment in place of the two dues.
    ASSERT_EQ(form->InstPayGrid.RowCount(), 1);
    EXPECT_FALSE(form->WriteLink()->Enabled()) << "writing is not offered over a group";
    EXPECT_TRUE(form->StopGroupLink()->Enabled());
    // The method refuses by itself in group mode; the disabled link is not the only barrier.
    EXPECT_FALSE(form->WritePayments());
    form->InstPayGrid.SetActiveRow(0);
    // An unsaved note serves as a marker: had the second SetPayGroup with the same id read the
    // rows again, the note would be gone.
    form->InstPayGrid.PayNoteCol->SetAsString("مراجعة");
    form->SetPayGroup(guid);
    EXPECT_EQ(form->InstPayGrid.PayNoteCol->AsString(), "مراجعة") << "the same group again changes nothing";

    // Moves the date away from today first; otherwise its reset by StopGroupClick could not be
    // told from a date that was never touched.
    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
    form->StopGroupClick();
    EXPECT_EQ(form->PayGroup(), "");
    EXPECT_FALSE(form->InstPayGrid.IsGroupMode());
    EXPECT_EQ(form->InstPayGrid.RowCount(), 2);
    EXPECT_EQ(form->DateEdit.AsDate().Value, std::floor(Session->ServerDate().Value)) << "back to today";
    EXPECT_TRUE(form->WriteLink()->Enabled());
    EXPECT_FALSE(form->StopGroupLink()->Enabled());
}

TEST_F(TInstPaysTest, TheKindsSeedOpensTheScreen) {
    // The agents' seeds in the program's list before the log-in, as the
    // client puts them.
    vqeSessions::AgentClasses().InitSeeds();
    // A second log-in after the one in SetUp, this time with the seeds already in the list.
    ASSERT_NO_FATAL_FAILURE(LogIn());
    TSeedItem* target = prmEngines::SeedList()->Find(std::string(InstPays::SeedName));
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->Options().Contains(doInternal)) << "reached through its kinds only";
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    Session->RunMuniment(cIpKind, params);
    prmdbformtest::Drain();
    TInstPaysForm* form = nullptr;
    // RunMuniment hands back no form, so the open forms are searched; the cast gives null for
    // other types, and the loop stops at the first match.
    for (int i = 0; i < Application()->FormCount() && form == nullptr; ++i)
        form = dynamic_cast<TInstPaysForm*>(Application()->Forms(i));
    ASSERT_NE(form, nullptr) << Boxer->Shown;
    EXPECT_EQ(form->Muniment(), cIpKind);
    EXPECT_EQ(Boxer->Shown, "");
}

TEST_F(TInstPaysTest, TheScreenIsPicturedInBothReadingDirections) {
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        auto* form = OpenListed();
        // The range spans all of 2026, so both open dues, of March and April, stay within it.
        form->FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 1, 1));
        form->ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 31));
        form->Reload();
        form->InstPayGrid.DistributePayment(Currency::FromDouble(150));
        form->Show();
        prmdbformtest::Drain();
        const QImage image = form->Grab();
        // Fewer than three distinct colours count as a blank picture.
        EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
        vqetest::ExpectShownCaption(*form);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(form->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
        // The payment columns, scrolled into view.
        form->InstPayGrid.ShowCol(form->InstPayGrid.AvailableBalanceCol->VisibleIndex());
        prmdbformtest::Drain();
        const QImage paid = form->Grab();
        EXPECT_GE(vqetest::PictureColours(paid), 3u) << "the picture is blank";
        vqetest::ExpectShownCaption(*form);
        // Pictures are kept only when KV_PNG_DIR names a folder; unset or empty, nothing is
        // written. The results of the saves are dropped, so a failed save does not fail the test.
        if (const char* folder = std::getenv("KV_PNG_DIR"); folder != nullptr && *folder != '\0') {
            const std::string side = arabic ? "rtl" : "ltr";
            (void)image.save(QString::fromStdString(std::string(folder) + "/ledger-instpays-" + side + ".png"));
            (void)paid.save(QString::fromStdString(std::string(folder) + "/ledger-instpays-pay-" + side + ".png"));
        }
        // Takes the first form until none is left, because freeing shortens the list and a running
        // index would skip forms. The second language then starts with no form laid out for the
        // first.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

// ---------------------------------------------------------------- voucher models

class TVouModelTest : public lpptest::TPaymentsTest {
protected:
    void SetUp() override {
        TPaymentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(41, 'شركة النور للتجارة العامة والمقاولات المحدودة', '1201', false, null), "
             "(60, 'الصندوق', '1101', false, null)");
        ASSERT_NO_FATAL_FAILURE(LogIn());
        Model = rtl::New<TVouModel>();
        Model->SetName("قيد الرواتب الشهري");
        // Two lines that balance, 250 debited to 41 and 250 credited to 60. The zeros are written
        // 0.0 because both tuples must have one type for the list to compile; a plain 0 would make
        // one an int.
        for (const auto& [account, debit, credit] : {std::tuple{41, 250.0, 0.0}, std::tuple{60, 0.0, 250.0}}) {
            auto line = rtl::New<TVouItemModel>();
            line->SetAccount(account);
            line->SetCurrency(1);
            line->SetEqu(1);
            // At a rate of 1 the currency amounts and the base amounts are equal, so the same
            // figures are set twice.
            line->SetCurDebit(Currency::FromDouble(debit));
            line->SetCurCredit(Currency::FromDouble(credit));
            line->SetDebit(Currency::FromDouble(debit));
            line->SetCredit(Currency::FromDouble(credit));
            Model->Add(std::move(line));
        }
    }
    TVouModelForm* OpenModel() {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(Session);
        // The form receives a plain pointer while the fixture keeps ownership, so the model must
        // outlive the form.
        params->GetParam("Model")->SetAsObject(Model.get());
        return vqetest::OpenForm<TVouModelForm>(params);
    }
    // The object the form works on, so the tests read here what OK took over and what it left
    // alone.
    std::unique_ptr<TVouModel> Model;
};

TEST_F(TVouModelTest, AnEmptyNameBlocksOkAndOkKeepsNameFlagAndLines) {
    auto* form = OpenModel();
    EXPECT_EQ(form->Item(), Model.get());
    EXPECT_EQ(form->NameEdit.Text(), "قيد الرواتب الشهري");
    EXPECT_FALSE(form->InactiveChk.Checked());
    EXPECT_EQ(form->VouItemsGrid.EditedCount(), 2);

    // Two blanks must count as no name. The flag is changed as well, so a refused OK that took
    // over part of the input would be noticed below.
    form->NameEdit.SetText("  ");
    form->InactiveChk.SetChecked(true);
    EXPECT_FALSE(form->CloseQuery()) << "OK with an empty name";
    EXPECT_NE(Boxer->Shown.find(prmLangs::_("accounts->msgEmptyName")), std::string::npos) << Boxer->Shown;
    EXPECT_EQ(Model->Name(), "قيد الرواتب الشهري") << "nothing taken";
    EXPECT_FALSE(Model->Inactive());
    // The name is still blank here, so the result depends on the cancel code alone.
    EXPECT_TRUE(form->ValidateClose(mrCancel)) << "Cancel is never blocked";

    form->NameEdit.SetText("قيد رواتب فرع البصرة");
    // Only the second line is edited; the first is checked afterwards to have kept its account and
    // its 250.
    form->VouItemsGrid.SetActiveRow(1);
    form->VouItemsGrid.NoteCol->SetAsString("رواتب آذار");
    // Fatal, since the checks below hold only once the form has carried its input into the model.
    ASSERT_TRUE(form->CloseQuery()) << Boxer->Shown;
    EXPECT_EQ(Model->Name(), "قيد رواتب فرع البصرة");
    EXPECT_TRUE(Model->Inactive());
    ASSERT_EQ(Model->Count(), 2);
    EXPECT_EQ(Model->Items(0)->Account(), 41);
    EXPECT_EQ(Model->Items(0)->Debit(), Currency::FromDouble(250));
    EXPECT_EQ(Model->Items(1)->Note(), "رواتب آذار");
}

TEST_F(TVouModelTest, TheModelSeedIsInternalAndModal) {
    vqeSessions::AgentClasses().InitSeeds();
    // Null both when the seed is missing and when it is not a form seed, which alone is asked here
    // whether it is modal.
    auto* seed = dynamic_cast<TFormSeed*>(prmEngines::SeedList()->Find(std::string(VouModel::SeedName)));
    ASSERT_NE(seed, nullptr);
    EXPECT_TRUE(seed->IsModal());
    EXPECT_TRUE(seed->Options().Contains(doInternal));
    // A bare model already names the seed that opens it; both sides are made strings so that the
    // text is compared.
    EXPECT_EQ(std::string(TVouModel().BrowsingSeed()), std::string(VouModel::SeedName));
}

} // namespace
