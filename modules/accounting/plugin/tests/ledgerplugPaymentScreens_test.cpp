// The payment notice and its repeal on a logged-in session of a firm
// database of the test PostgreSQL: the stored amounts by direction, the
// checks, linked kinds, payments another document wrote, link numbers, the
// repeal's steps through its two dialogs, the export import reached from a
// payment kind, and the notice pictured right to left and left to right.
#include "modules/accounting/plugin/PaymentRepeals.h"
#include "modules/accounting/plugin/Payments.h"
#include "modules/accounting/plugin/vqaMunProps.h"
#include "modules/accounting/plugin/vqaSeeds.h"
#include "modules/accounting/plugin/tests/ledgerplugPaymentsTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosers.h"
#include "modules/accounting/controls/vqaDBCtrlsChoosersPays.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "core/model/tests/vqeFirmDatabase.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvSourceFolder.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A receipt kind whose payments are made from the document they belong to.
class TLpsLinkedPaymentMuniment : public TDebitPaymentMuniment {
public:
    std::string ClassName() const override { return "TLpsLinkedPaymentMuniment"; }

protected:
    // The base fills the data first and two fields are then replaced. In the reverse order the
    // base could overwrite them. Everything else stays as for an ordinary receipt.
    void DoFillMunData(TMunData& vData) const override {
        TDebitPaymentMuniment::DoFillMunData(vData);
        vData.Guid = "LpsLinkedPayments";
        vData.Linkage = true;
    }
};

// Currencies 1 dinar (the base) and 2 dollar at 3.75; accounts 41 and 42,
// 60 the cash, book 70 for the export's new payers. Kinds: 80 receipts and
// 81 payments out, both from 41 through 60 in dollars; 82 a linked receipt
// kind; 83 the repeal of receipts; 90 a general voucher kind standing for
// the document a payment may belong to.
class TLpsScreensTest : public lpptest::TPaymentsTest {
protected:
    void SetUp() override {
        TPaymentsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The class is registered before the log-in because kind 82 is stored under its guid, and
        // the session has to find a class for that guid when it reads the kinds.
        vqeMuniments::RegisterMuniment<TLpsLinkedPaymentMuniment>();
        Exec("insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurCode\", \"CurPartValue\", \"CurEqu\") values "
             "(1, 'دينار', 'IQD', 2, 1), (2, 'دولار', 'USD', 2, 3.75)");
        Exec("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"ElmIsBook\", \"ElmParent\") values "
             "(41, 'شركة النور للتجارة العامة والمقاولات المحدودة', '1201', false, null), "
             "(42, 'مؤسسة الرافدين', '1202', false, null), (60, 'الصندوق', '1101', false, null), "
             "(70, 'عملاء المتجر', '13', true, null)");
        // Three of the kinds share the accounts and the currency set in AddPaymentKind, so
        // differences between them in the tests come from their class.
        AddPaymentKind(rtl::New<TDebitPaymentMuniment>(), 80, "سند قبض", "DebitPayments");
        AddPaymentKind(rtl::New<TCreditPaymentMuniment>(), 81, "سند صرف", "CreditPayments");
        AddPaymentKind(rtl::New<TLpsLinkedPaymentMuniment>(), 82, "قبض مرتبط", "LpsLinkedPayments");
        // The repeal kind gets no accounts or currency of its own; the repeal test shows that it
        // takes the accounts from the payment it pays back.
        auto repeal = rtl::New<TRepealDebitPaymentMuniment>();
        AddKind(83, "الغاء سند قبض", "RepealDebitPayments", *repeal);
        auto voucher = rtl::New<TVoucherMuniment>();
        AddKind(90, "فاتورة مبيعات", "Vouchers", *voucher);
        // The log-in comes last, when currencies, accounts and kinds are all stored. What a test
        // inserts later is therefore written while the session is already open.
        ASSERT_NO_FATAL_FAILURE(LogIn());
    }
    void TearDown() override {
        // The chooser set by the import test holds references to that test's local variables,
        // which are gone by now, so it is removed before anything else is torn down.
        tkOpenDialog::SetOpenChooser(nullptr);
        TPaymentsTest::TearDown();
    }
    // The kind is owned by this function and destroyed when it returns; AddKind receives it only
    // by reference for the length of the call.
    template <class TKind>
    void AddPaymentKind(std::unique_ptr<TKind> vKind, Integer vID, const std::string& vName, const std::string& vGuid) {
        vKind->SetAccMove(60);
        vKind->SetAccBenefit(41);
        vKind->SetDefCur(2);
        AddKind(vID, vName, vGuid, *vKind);
    }
    // A payment of 100 dinars of kind vKind from 41 through 60 on journal
    // vJournal (none: the database makes one), its id.
    Int64 StorePayment(Integer vKind, const std::string& vJournal = "null", const std::string& vLink = "null") {
        // vJournal and vLink are pasted in unquoted, so they must be "null" or a number. The row
        // bypasses the form and its checks: it is always 100 in the base currency, on the debit
        // side, even for kind 81, and no voucher is written from here.
        return std::stoll(Sql(
            "insert into \"Payments\" (\"PayJournal\", \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayDate\", "
            "\"PayCur\", \"PayEqu\", \"PayValue\", \"PayDebit\", \"PayCredit\", \"PayLink\", \"PayBranch\") values (" +
            vJournal + ", " + std::to_string(vKind) + ", 41, 60, '2026-02-01', 1, 1, 100, 100, 0, " + vLink +
            ", null) returning \"PayID\""));
    }
    // Labels appear in angle brackets and links as they are, joined by "|", so a heading followed
    // by one link reads "<heading>|link". This lets a test tell a heading from a link with the
    // same words.
    static std::string LinkCaptions(const TPaymentsScreen& vForm) {
        std::string text;
        for (TControl* control : vForm.Links()) {
            std::string caption;
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) caption = link->Caption();
            if (const auto* label = dynamic_cast<const TTBXLabel*>(control)) caption = "<" + label->Caption() + ">";
            // Controls that are neither a link nor a label leave the caption empty, and a label
            // without text gives "<>"; both are left out so that they add no separators.
            if (caption.empty() || caption == "<>") continue;
            text += (text.empty() ? "" : "|") + caption;
        }
        return text;
    }
};

TEST_F(TLpsScreensTest, AHundredAtThreeSeventyFiveStoresItsAmountOnTheKindsSide) {
    const struct {
        Integer Kind;
        const char* Stored;
        const char* Voucher;
    } cases[] = {
        {80, "375.0000/0.0000", "41:375/0 60:0/375"},
        {81, "0.0000/375.0000", "60:375/0 41:0/375"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        auto* form = Open<TPaymentsForm>(c.Kind);
        form->New();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsNew) << Boxer->Shown;
        // Nothing has been entered yet: the currency and both accounts come from the kind, and the
        // rate of 3.75 belongs to that currency in the Currencies table.
        EXPECT_EQ(form->CurEdit.Data(), 2) << "the kind's currency";
        EXPECT_DOUBLE_EQ(form->EquEdit.AsDouble(), 3.75);
        EXPECT_EQ(form->AccMoveEdit.Data(), 60);
        EXPECT_EQ(form->AccBenefitEdit.Data(), 41);
        EXPECT_NE(form->DateEdit.AsDate().Value, 0) << "the server's date";
        // The amount is the only field the test fills, so the save rests on the defaults checked
        // above.
        form->ValueEdit.SetAsCurrency(Currency(100));
        form->Post();
        prmdbformtest::Drain();
        ASSERT_EQ(form->DBState(), dbsBrowse) << Boxer->Shown;
        const std::string id = std::to_string(form->ID());
        // The amounts are compared as the database prints them: the payment's with four decimals,
        // the voucher lines' without trailing zeros.
        EXPECT_EQ(Sql("select \"PayDebit\" || '/' || \"PayCredit\" from \"Payments\" where \"PayID\" = " + id),
                  c.Stored);
        EXPECT_EQ(Sql("select \"PayMuniment\" from \"Payments\" where \"PayID\" = " + id), std::to_string(c.Kind));
        // The voucher is found by the payment's kind together with its id, and its lines are
        // joined in order of their number, so a swapped pair of lines would fail as well.
        EXPECT_EQ(Sql("select string_agg(\"ItmAccount\" || ':' || \"ItmDebit\" || '/' || \"ItmCredit\", ' ' order by "
                      "\"ItmNumber\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where "
                      "v.\"VouMuniment\" = " +
                      std::to_string(c.Kind) + " and v.\"VouRefID\" = " + id),
                  c.Voucher)
            << "the voucher written with the payment";
        // The journal carries the payment's own kind, which is why the account field stays
        // enabled. A journal of another kind locks it, as the test of a bill's payment shows.
        EXPECT_EQ(form->JurMuniment(), c.Kind) << "its own journal";
        EXPECT_TRUE(form->AccBenefitEdit.Enabled());
        form->Close();
        prmdbformtest::Drain();
    }
}

TEST_F(TLpsScreensTest, TheChecksRefuseAPaymentWithoutValueOrBranchAndAFailedVoucherKeepsNoRow) {
    // The branch requirement is switched on in the kind object held by the session, not in the
    // database, and before the form is opened on that kind.
    auto* kind = dynamic_cast<TPaymentMuniment*>(Session->Muniments().GetMunItem(80));
    ASSERT_NE(kind, nullptr);
    kind->SetUseBranch(true);
    auto* form = Open<TPaymentsForm>(80);
    form->New();
    prmdbformtest::Drain();
    // Value and branch are both missing, and both messages must appear after this one Post: the
    // checks do not stop at the first failure.
    form->Post();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsNew);
    EXPECT_NE(Boxer->Shown.find(prmLangs::_(std::string(Payments::MsgNoValue))), std::string::npos) << Boxer->Shown;
    EXPECT_NE(Boxer->Shown.find(prmLangs::_(std::string(Payments::MsgNoBranch))), std::string::npos) << Boxer->Shown;
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");

    // Two branches without current accounts: the inter-branch voucher fails
    // inside the save, and neither the row nor a voucher stays.
    Exec("insert into \"Branches\" (\"ElmID\", \"ElmName\") values (5, 'فرع بغداد'), (6, 'فرع البصرة')");
    // The form is still in its new state from the refused Post. The validator and the shown text
    // are emptied so that the old refusals do not carry over into the second attempt.
    prmEngines::Validator()->Clear();
    Boxer->Shown.clear();
    form->ValueEdit.SetAsCurrency(Currency(100));
    form->BranchEdit.SetData(5);
    form->ToBranchEdit.SetData(6);
    // The error may come out of Post itself or out of the events handled after it, so both stand
    // inside the expectation. Events that the error left waiting are handled by the call that
    // follows.
    EXPECT_ANY_THROW({
        form->Post();
        prmdbformtest::Drain();
    });
    prmdbformtest::Drain();
    // The payment and its voucher are saved together, so the failed voucher must take the
    // payment's row with it.
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "0");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\""), "0");
}

TEST_F(TLpsScreensTest, AKindWithALinkageHidesNewAndRefusesIt) {
    auto* form = Open<TPaymentsForm>(82);
    ASSERT_NE(form->MunItem(), nullptr);
    EXPECT_TRUE(form->MunItem()->MunData().Linkage);
    ASSERT_NE(form->NewBtn(), nullptr);
    EXPECT_FALSE(form->NewBtn()->Visible());
    // New is called directly, because hiding the button does not stop a call from elsewhere. The
    // form has to refuse by itself and stay in its browse state.
    form->New();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse);
    // The ordinary receipt kind is the counter-check: its button is visible, so the hiding above
    // comes from the linkage and not from the form as such.
    auto* plain = Open<TPaymentsForm>(80);
    ASSERT_NE(plain->NewBtn(), nullptr);
    EXPECT_TRUE(plain->NewBtn()->Visible());
}

TEST_F(TLpsScreensTest, APaymentOfABillLinksToTheBillAndKeepsItsAccountsAndBranches) {
    // The journal belongs to kind 90 while the payment is of kind 80, and this difference is what
    // marks the payment as written by another document. Only the journal is stored for that
    // document, so the link's caption can rest on the kind's name alone.
    Exec("insert into \"Journals\" (\"JurID\", \"JurMuniment\", \"JurRefID\") values (9100000001, 90, 5000000123)");
    const Int64 id = StorePayment(80, "9100000001");
    auto* form = Open<TPaymentsForm>(80, id);
    prmdbformtest::Drain();
    ASSERT_EQ(form->ID(), id);
    EXPECT_TRUE(form->JournalOfOtherKind());
    const std::string links = LinkCaptions(*form);
    EXPECT_NE(links.find("<روابط>|فاتورة مبيعات"), std::string::npos) << links;
    // The accounts and branches are locked while the payment belongs to another document's
    // journal; the control's name is printed so that a failure tells which one was left open.
    for (TControl* control : std::initializer_list<TControl*>{
             &form->AccMoveEdit, &form->AccBenefitEdit, &form->BranchEdit, &form->ToBranchEdit, &form->SubAccountEdit})
        EXPECT_FALSE(control->Enabled()) << control->Name();
    EXPECT_TRUE(form->ValueEdit.Enabled()) << "the amount stays the user's";

    // Without a journal given, the database makes one under the payment's own kind. This second
    // payment is the counter-check: no links heading, and the accounts stay open.
    const Int64 own = StorePayment(80);
    auto* mine = Open<TPaymentsForm>(80, own);
    prmdbformtest::Drain();
    ASSERT_EQ(mine->ID(), own);
    EXPECT_EQ(mine->JurMuniment(), 80) << LinkCaptions(*mine);
    EXPECT_FALSE(mine->JournalOfOtherKind());
    EXPECT_EQ(LinkCaptions(*mine).find("روابط"), std::string::npos);
    EXPECT_TRUE(mine->AccBenefitEdit.Enabled());
}

TEST_F(TLpsScreensTest, PaymentsOfALinkNumberAreReadOnlyAndLinkToEachOther) {
    // All three payments carry link number 77, but the third is of kind 81. The list for the first
    // must hold only the second: neither the payment itself nor the one of the other kind.
    const Int64 first = StorePayment(80, "null", "77");
    const Int64 second = StorePayment(80, "null", "77");
    (void)StorePayment(81, "null", "77");
    auto* form = Open<TPaymentsForm>(80, first);
    prmdbformtest::Drain();
    ASSERT_EQ(form->PayLink(), 77);
    EXPECT_EQ(form->LinkedPayments(), std::vector<Int64>{second}) << "of the same kind only";
    const std::string links = LinkCaptions(*form);
    EXPECT_NE(links.find("<روابط>"), std::string::npos) << links;
    EXPECT_NE(links.find("سند قبض [" + std::to_string(second) + "]"), std::string::npos) << links;
    EXPECT_TRUE(form->ValueEdit.DBReadOnly());
    // The edit is tried as well as the read-only flag being read, since the form's state decides
    // whether anything could be saved.
    form->Edit();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse) << "a linked payment is not edited";

    // The link moves the screen to the other payment, not only its fields.
    TToolLink* toSecond = nullptr;
    // The id is looked for together with its brackets, so that 12 would not be found inside 123.
    for (TControl* control : form->Links())
        if (auto* link = dynamic_cast<TToolLink*>(control))
            if (link->Caption().find("[" + std::to_string(second) + "]") != std::string::npos) toSecond = link;
    ASSERT_NE(toSecond, nullptr) << links;
    toSecond->Click();
    prmdbformtest::Drain();
    // The form's own id must change, since later actions of the form work on that id and not on
    // what its fields show.
    EXPECT_EQ(form->ID(), second);
}

TEST_F(TLpsScreensTest, ARepealPaysBackWhatRemainsAndASettledJournalIsLeftAlone) {
    const Int64 paid = StorePayment(80);
    const std::string journal =
        Sql("select \"PayJournal\" from \"Payments\" where \"PayID\" = " + std::to_string(paid));
    // With 100 on the debit and 30 on the credit side, 70 of the journal remain. This is the
    // amount the value dialog must offer and the repeal must store.
    Exec("update \"Journals\" set \"JurElmDebit\" = 100, \"JurElmCredit\" = 30 where \"JurID\" = " + journal);
    auto* form = Open<TPaymentRepealsForm>(83);
    prmdbformtest::Drain();
    bool asked = false;
    // The second dialog opens while the first is still being answered, so its handler is set
    // inside the first handler, before the double click that leads to it. The first handler in
    // turn is set before New, which opens the chooser.
    vqetest::OnDialog<TSelectAccPaymentsForm>([&](TSelectAccPaymentsForm& Form) {
        ASSERT_EQ(Form.AccPaymentsGrid.RowCount(), 1) << "the receipts";
        vqetest::OnDialog<TvqaSelectPayValueForm>(
            [&](TvqaSelectPayValueForm& Value) {
                // The flag proves that the inner handler ran; its expectations would otherwise be
                // passed over in silence.
                asked = true;
                EXPECT_EQ(Value.RequireValueEdit.AsCurrency(), Currency(70)) << "what remains of the journal";
                EXPECT_EQ(Value.AccEdit.Data(), 41);
                EXPECT_EQ(Value.AccCashEdit.Data(), 60);
                // Ctrl+Enter accepts the dialog with the offered amount unchanged.
                Word key = tkKeys::VkReturn;
                (void)Value.PreviewKeyDown(key, {ssCtrl});
            },
            100);
        Form.AccPaymentsGrid.DblClick();
    });
    form->New();
    prmdbformtest::Drain();
    EXPECT_TRUE(asked);
    EXPECT_EQ(form->DBState(), dbsBrowse) << "New never enters the new state";
    const std::string repeal = Sql("select \"PayID\" from \"Payments\" where \"PayMuniment\" = 83");
    ASSERT_NE(repeal, "") << Boxer->Shown;
    // The repeal stays on the receipt's journal and points to the receipt through PayRefID. It
    // keeps accounts 41 and 60 in their places and stores the 70 as credit, the side opposite to
    // the receipt's.
    EXPECT_EQ(
        Sql("select \"PayJournal\" || ':' || \"PayRefID\" || ':' || \"PayAccount\" || ':' || \"PayAccMove\" || "
            "':' || \"PayValue\" || ':' || \"PayDebit\" || '/' || \"PayCredit\" from \"Payments\" where \"PayID\" "
            "= " +
            repeal),
        journal + ":" + std::to_string(paid) + ":41:60:70.0000:0.0000/70.0000");
    EXPECT_EQ(Sql("select count(*) from \"Vouchers\" where \"VouMuniment\" = 83"), "1") << "with its voucher";
    EXPECT_EQ(form->ID(), std::stoll(repeal)) << "the screen shows the repeal it wrote";
    // A second form is opened on the stored repeal, so that what it shows comes from the database
    // and not from the run that wrote it.
    auto* shown = Open<TPaymentRepealsForm>(83, std::stoll(repeal));
    prmdbformtest::Drain();
    ASSERT_EQ(shown->ID(), std::stoll(repeal));
    EXPECT_EQ(shown->StatusText(0), shown->UserName());
    EXPECT_NE(shown->StatusText(1), "") << "the document number";
    EXPECT_TRUE(shown->AccBenefitEdit.ReadOnly());
    // From here on the steps use the form that was opened on the repeal, not the one that created
    // it.
    form = shown;

    form->Edit();
    prmdbformtest::Drain();
    EXPECT_EQ(form->DBState(), dbsBrowse) << "a repeal is never edited";

    // Settled: nothing is asked and nothing written.
    Exec("update \"Journals\" set \"JurElmDebit\" = 100, \"JurElmCredit\" = 100 where \"JurID\" = " + journal);
    const std::string before = Sql("select count(*) from \"Payments\"");
    vqetest::OnDialog<TSelectAccPaymentsForm>([&](TSelectAccPaymentsForm& Form) {
        EXPECT_EQ(Form.AccPaymentsGrid.RowCount(), 0) << "a settled journal is not offered";
        Form.Close();
    });
    // The chooser is closed without a choice. The result 0 stands for "no repeal written", and the
    // unchanged row count confirms it.
    EXPECT_EQ(form->RepealPayment(), 0);
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), before);
}

TEST_F(TLpsScreensTest, ThePaymentServicesExportIsImportedFromAPaymentKind) {
    // The setting is inserted directly into the table after the log-in, so the import has to find
    // it at the time it runs.
    Exec("insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values "
         "('AccOptions', 0, 'AccParent', '70')");
    Exec("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscTypeName\", \"DscSubTypeName\", "
         "\"DscIndex\", \"DscGuids\") values (70, 'البريد', 1, 'Text', 'Email', 1, '{Accounts}')");
    const kvtest::TempDir dir;
    const std::string file = dir.File("activity.csv");
    {
        // Binary mode keeps the written "\r\n" as it is on each platform. The enclosing block ends
        // the stream's life, so the file is complete and closed before the import reads it.
        std::ofstream out(file, std::ios::binary);
        out << "Date;Time;TimeZone;Name;Type;Status;Currency;Gross;Fee;Net;From Email Address;To Email Address;"
               "Transaction ID;Shipping;Sales Tax;Txn ID;Invoice Number;Receipt ID;Balance;Balance Impact\r\n"
            << "01/06/2026;10:00:00;GMT+3;سارة الحربي;Express Checkout Payment;Completed;USD;100.00;-3.20;0;"
               "sara@example.com;shop@example.com;TX1;0;0;;INV-7;;0;Credit\r\n";
    }
    std::string asked;
    // The function takes the place of the file dialog: it notes the filter it was offered, names
    // the prepared file and returns true, as if a user had chosen it. It stays set for the second
    // import too.
    tkOpenDialog::SetOpenChooser([&](const TOpenDialog& vDialog, std::string& vFileName) {
        asked = vDialog.Filter();
        vFileName = file;
        return true;
    });
    auto* form = Open<TPaymentsForm>(80);
    prmdbformtest::Drain();
    EXPECT_NE(LinkCaptions(*form).find(std::string(Payments::ImportPaypalCaption)), std::string::npos);
    form->ImportPaypalClick();
    prmdbformtest::Drain();
    EXPECT_EQ(asked, Payments::PaypalFilter);
    EXPECT_NE(Boxer->Status.find(prmLangs::_("Importing")), std::string::npos);
    // The status text must also be taken away again, or it would stay on the screen after the
    // import has ended.
    EXPECT_GE(Boxer->Hidden, 1) << "the status hidden again";
    // The table was empty before the import, so the highest id is the payment made from the file's
    // single row.
    const std::string last = Sql("select max(\"PayID\") from \"Payments\" where \"PayMuniment\" = 80");
    ASSERT_NE(last, "") << Boxer->Shown;
    EXPECT_EQ(form->ID(), std::stoll(last)) << "the form moved to the last payment";
    // The row's "USD" is matched to the code of currency 2, although the base currency is 1.
    EXPECT_EQ(Sql("select \"PayCur\" from \"Payments\" where \"PayID\" = " + last), "2") << "in dollars";

    // Nothing new in the same file: the form stays where it is.
    form->ImportPaypalClick();
    prmdbformtest::Drain();
    EXPECT_EQ(Sql("select count(*) from \"Payments\""), "1");
}

TEST_F(TLpsScreensTest, TheNoticeIsPicturedInBothReadingDirections) {
    // getenv gives null when the variable is unset. The forms are built and checked in either
    // case; only the saving of the pictures depends on the folder.
    const char* folder = std::getenv("KV_PNG_DIR");
    // The two payments share link number 77, so the pictured notice also has its links heading and
    // a link to show.
    const Int64 id = StorePayment(80, "null", "77");
    (void)StorePayment(80, "null", "77");
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const lpptest::TLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // The direction belongs to the whole application, so it is set in both passes and before
        // the form is opened.
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        auto* form = Open<TPaymentsForm>(80, id);
        form->Show();
        prmdbformtest::Drain();
        const QImage image = form->Grab();
        // A form that was never painted would give a picture of one colour; at least three show
        // that text or controls were drawn.
        EXPECT_GE(vqetest::PictureColours(image), 3u) << "the picture is blank";
        EXPECT_EQ(form->UseRightToLeftAlignment(), arabic);
        vqetest::ExpectShownCaption(*form);
        EXPECT_FALSE(image.isNull());
        if (folder != nullptr && *folder != '\0')
            (void)image.save(
                QString::fromStdString(std::string(folder) + "/ledger-payments-" + (arabic ? "rtl" : "ltr") + ".png"));
        auto* repeal = Open<TPaymentRepealsForm>(83, id);
        repeal->Show();
        prmdbformtest::Drain();
        if (folder != nullptr && *folder != '\0')
            (void)repeal->Grab().save(QString::fromStdString(std::string(folder) + "/ledger-paymentrepeals-" +
                                                             (arabic ? "rtl" : "ltr") + ".png"));
        // All forms of the pass are freed here, so the next pass builds its own in the other
        // language and direction.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
