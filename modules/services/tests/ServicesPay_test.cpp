// The service payments screen on a services firm of the test PostgreSQL: the
// kind's payment and receipt kinds and today preset, the unsettled bills of
// every account (a settled one left out, a dollar bill's remainder in
// dollars, income bills received in navy and expense bills paid in maroon),
// every filter and the payment date listing them again, a write refused
// without a date, one payment group written with each bill's tax rate and
// dealer and shown again read only, and the screen pictured in Arabic (right
// to left) and English (left to right).
#include "modules/services/ServicesPay.h"
#include "modules/services/tests/srvFormsTesting.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "framework/dbcontrols/prmExtend.h"

#include "platform/rtl/rtlDateTime.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using srvtest::Money;
using vqetest::Exec;

// Cash 900, the customer 906 and the dealer 907 beside the firm's accounts;
// service 33 an expense service on 904. Receipts and payments through the
// cash, the service-payment kind paying with the one and receiving with the
// other. Bills: an income bill of 901 (tax 15 %, dealer 907) owing 25, an
// expense bill of 906 in dollars owing 150 riyals, and a settled bill of 901.
class TServicesPayTest : public srvtest::TSrvFormsTest {
protected:
    // Does nothing further when the base fixture has skipped or failed, as the statements below
    // need its connection. Accounts come first, then the kinds, then the bills, because each step
    // uses ids made by the one before.
    void SetUp() override {
        TSrvFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmCode\") values (900, 'الصندوق', '1101'), "
                     "(906, 'مؤسسة النخيل للمقاولات العامة والصيانة والتشغيل المحدودة', '2201'), "
                     "(907, 'المندوب سالم', '3101')");
        // Turns service 33 into an expense service, so the bill written for it below is listed
        // with the payment kind and in maroon.
        Exec(*Admin, "update \"Services\" set \"SrvDirection\" = -1, \"SrvAccount\" = 904 where \"ElmID\" = 33");
        // The callback casts by reference, so a kind of another class throws std::bad_cast here
        // and does not pass on a null pointer.
        Receipt = AddKind("CreditPayments", "سند قبض",
                          [](TCustomMunimentItem& vKind) { dynamic_cast<TPaymentMuniment&>(vKind).SetAccMove(900); });
        Payment = AddKind("DebitPayments", "سند صرف",
                          [](TCustomMunimentItem& vKind) { dynamic_cast<TPaymentMuniment&>(vKind).SetAccMove(900); });
        // Captures this to read Payment and Receipt, so both kinds must be added before this one;
        // otherwise it would be given 0 for each.
        Group = AddKind("SrvPay", "تسديد فواتير الخدمات", [this](TCustomMunimentItem& vKind) {
            auto& kind = dynamic_cast<TSrvPayMuniment&>(vKind);
            kind.SetPayMuniment(Payment);
            kind.SetReceiptMuniment(Receipt);
        });
        // The tax rate of 15 and the dealer 907 are set on this bill alone; the group test later
        // looks for both in the payment written for it.
        TSrvBillsRec income = Bill();
        income.TaxRate = Money("15");
        income.AccDealer = 907;
        IncomeID = Agent->WriteSrvBill(income);
        TSrvBillsRec expense = Bill(33);
        expense.Account = 906;
        // Currency 2 at a rate of 3.75 makes the listed remainder differ from the journal's: 150
        // in base becomes 150 / 3.75 = 40 on the screen.
        expense.Cur = 2;
        expense.Equ = 3.75;
        ExpenseID = Agent->WriteSrvBill(expense);
        SettledID = Agent->WriteSrvBill(Bill());
        // The remainder is the difference of the two sides, whichever is larger: 25 - 0 = 25 for
        // the income bill, 150 - 0 = 150 for the expense bill, and 25 - 25 = 0 for the settled
        // one, which keeps it off the list.
        Owes(IncomeID, "25", "0");
        Owes(ExpenseID, "0", "150");
        Owes(SettledID, "25", "25");
        Commit();
    }
    // What bill vBill's journal still owes on its account, in riyals.
    void Owes(Int64 vBill, const char* vDebit, const char* vCredit) {
        // Overwrites the totals of the journal the bill points to, without writing a voucher. The
        // amounts are joined into the statement as text, so callers pass plain numeric literals.
        Exec(*Admin, std::string("update \"Journals\" set \"JurElmDebit\" = ") + vDebit + ", \"JurElmCredit\" = " +
                         vCredit + " where \"JurID\" = (select \"SbilJournal\" from \"SrvBills\" where \"SbilID\" = " +
                         std::to_string(vBill) + ")");
    }
    // The grid's rows as "bill:kind:remainder:colour".
    static std::vector<std::string> Rows(TsrvPayBillsGrid& vGrid) {
        // Reads through the active row, so the grid is left standing on its last row; a test that
        // types an amount afterwards has to select its row again.
        std::vector<std::string> rows;
        for (Integer row = 0; row < vGrid.RowCount(); ++row) {
            vGrid.SetActiveRow(row);
            // The colour belongs to the active row, hence it is read after SetActiveRow. Anything
            // but navy and maroon becomes "none", the result for a bill that has no kind to pay
            // with.
            const TColor colour = vGrid.Columns()->ActiveFontColor();
            rows.push_back(std::to_string(vGrid.RowRecordID(row)) + ":" +
                           std::to_string(vGrid.PayMunimentCol->AsData64()) + ":" +
                           rtl::CurrToStr(vGrid.RemainCol->AsCurrency()) + ":" +
                           (colour == clNavy ? "navy" : colour == clMaroon ? "maroon" : "none"));
        }
        return rows;
    }
    // Builds the expected text in the format of Rows, and the two must change together. vRemain is
    // written as CurrToStr gives it: Row(7, 3, "25", "navy") is "7:3:25:navy".
    std::string Row(Int64 vBill, Integer vKind, const char* vRemain, const char* vColour) const {
        return std::to_string(vBill) + ":" + std::to_string(vKind) + ":" + vRemain + ":" + vColour;
    }

    // Ids given by AddKind and WriteSrvBill during SetUp; expectations are built from them, so no
    // test depends on particular numbers.
    Integer Receipt = 0;
    Integer Payment = 0;
    Integer Group = 0;
    Int64 IncomeID = 0;
    Int64 ExpenseID = 0;
    Int64 SettledID = 0;
};

// Changes one filter at a time and reads the grid straight after, with no reload call between:
// setting an edit's value is itself what lists the bills again.
TEST_F(TServicesPayTest, TheKindPresetsItsKindsAndTodayAndEveryAccountsUnsettledBillsAreListed) {
    auto* form = Open<TServicesPayForm>(Group);
    ASSERT_NE(form->MunItem(), nullptr);
    EXPECT_EQ(form->srvPayBillsGrid.Muniment, form->MunItem());
    EXPECT_EQ(form->PayMunimentEdit.Data(), Payment);
    EXPECT_EQ(form->ReceiptMunimentEdit.Data(), Receipt);
    EXPECT_EQ(form->PayMunimentEdit.PayLeach(), plDebit) << "payments out debit the bill's account";
    EXPECT_EQ(form->ReceiptMunimentEdit.PayLeach(), plCredit) << "receipts credit it";
    // floor drops the time of day, since a TDateTime holds the day in its whole part.
    EXPECT_EQ(form->DateEdit.AsDate().Value, std::floor(Session->ServerDate().Value)) << "the server's day";
    ASSERT_NE(form->WriteLink(), nullptr);
    EXPECT_TRUE(form->WriteLink()->Enabled());
    EXPECT_TRUE(form->SelectGroupLink()->Enabled());
    EXPECT_FALSE(form->CancelGroupLink()->Enabled()) << "no group is shown";
    // Vectors are compared in order, so this also fixes the income bill before the expense bill.
    EXPECT_EQ(Rows(form->srvPayBillsGrid),
              (std::vector<std::string>{Row(IncomeID, Receipt, "25", "navy"), Row(ExpenseID, Payment, "40", "maroon")}))
        << "no account lists every account's; the settled bill is left out; the dollar bill owes 150 / 3.75";

    // Each filter lists the bills again.
    form->AccEdit.SetData(906);
    EXPECT_EQ(Rows(form->srvPayBillsGrid), (std::vector<std::string>{Row(ExpenseID, Payment, "40", "maroon")}));
    form->AccEdit.SetData(0);
    // The account is cleared first, so the empty list can only come from the date: the 16th as
    // lower bound shuts out bills of the 15th.
    form->FromDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 16));
    EXPECT_EQ(form->srvPayBillsGrid.RowCount(), 0) << "every bill is of 15 December";
    // An empty TDateTime lifts the lower bound. The upper bound of the 15th then still lists both
    // bills, so that day is included.
    form->FromDateEdit.SetAsDate(TDateTime());
    form->ToDateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 15));
    EXPECT_EQ(form->srvPayBillsGrid.RowCount(), 2);
    // Clearing the receipt kind keeps the income bill in the list with kind 0; the expense bill,
    // which uses the payment kind, is unaffected.
    form->ReceiptMunimentEdit.SetData(0);
    EXPECT_EQ(Rows(form->srvPayBillsGrid),
              (std::vector<std::string>{Row(IncomeID, 0, "25", "none"), Row(ExpenseID, Payment, "40", "maroon")}))
        << "without a receipt kind the income bill waits for one";

    // So does the payment date: what was typed is gone.
    form->srvPayBillsGrid.SetActiveRow(1);
    form->srvPayBillsGrid.PayCol->SetAsCurrency(Money("12.5"));
    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 20));
    // The row is selected again because the new date has listed the bills afresh, and the column
    // reads from the active row.
    form->srvPayBillsGrid.SetActiveRow(1);
    EXPECT_EQ(form->srvPayBillsGrid.PayCol->AsCurrency(), Currency());
}

// Follows one payment of 10 from a refused write, through a stored group, to that group shown
// again and left. Later steps use the rows written by earlier ones, so their order matters.
TEST_F(TServicesPayTest, AGroupIsWrittenWithEachBillsTaxRateAndDealerAndShownAgainReadOnly) {
    auto* form = Open<TServicesPayForm>(Group);
    form->AccEdit.SetData(901);
    ASSERT_EQ(form->srvPayBillsGrid.RowCount(), 1);
    form->srvPayBillsGrid.SetActiveRow(0);
    form->srvPayBillsGrid.PayCol->SetAsCurrency(Money("10"));
    // Clearing the date also wipes the 10 typed above, so it is typed again below; the write is
    // then refused for the date and not for want of an amount.
    form->DateEdit.SetAsDate(TDateTime());
    form->srvPayBillsGrid.SetActiveRow(0);
    form->srvPayBillsGrid.PayCol->SetAsCurrency(Money("10"));
    EXPECT_FALSE(form->WritePaymentsClick());
    EXPECT_NE(Shown().find(prmLangs::_("stocks->msgInvalidDate")), std::string::npos);
    // Adds the two counts, so a single "0" shows that neither a payment nor a group row was
    // written. Payments referring to the settled bill are not counted.
    EXPECT_EQ(Sql("select (select count(*) from \"Payments\" where \"PayRefID\" <> " + std::to_string(SettledID) +
                  ") + (select count(*) from \"MunPays\")"),
              "0");

    form->DateEdit.SetAsDate(rtl::EncodeDate(2026, 12, 18));
    form->srvPayBillsGrid.SetActiveRow(0);
    form->srvPayBillsGrid.PayCol->SetAsCurrency(Money("10"));
    ASSERT_TRUE(form->WritePaymentsClick()) << Shown();
    EXPECT_NE(Shown().find(prmLangs::_("stocks->msgSaveData")), std::string::npos) << "asked first";
    Commit();
    // The kind, rate and dealer were never entered on the screen: the kind comes from the preset
    // receipt kind, the 15 and 907 from the bill. concat_ws skips nulls, so a missing value would
    // shorten the text and fail the comparison.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayCutRate\", \"PayAccDealer\", \"PayValue\", "
                  "\"PayDate\"::date) from \"Payments\" where \"PayRefID\" = " +
                  std::to_string(IncomeID)),
              std::to_string(Receipt) + "|15|907|10.0000|2026-12-18");
    // The receipt credits the customer and debits the cash.
    EXPECT_EQ(Sql("select string_agg(concat(i.\"ItmAccount\", ':', i.\"ItmCurDebit\", '/', i.\"ItmCurCredit\"), ' ' "
                  "order by i.\"ItmAccount\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" = "
                  "i.\"ItmMaster\" join \"Payments\" p on v.\"VouMuniment\" = p.\"PayMuniment\" and "
                  "v.\"VouRefID\" = p.\"PayID\" where p.\"PayRefID\" = " +
                  std::to_string(IncomeID)),
              "900:10.0000/0.0000 901:0.0000/10.0000");
    // The group row carries the service-payment kind, while its payment carries the receipt kind;
    // both have the date of the screen.
    EXPECT_EQ(Sql("select concat_ws('|', \"MnpyMuniment\", \"MnpyDate\"::date) from \"MunPays\""),
              std::to_string(Group) + "|2026-12-18");

    const std::string guid = Sql("select \"PayGroupGuid\" from \"Payments\" where \"PayRefID\" = " +
                                 std::to_string(IncomeID));
    // Stops here on an empty guid, because an empty group is how the form reports that none is
    // shown, and the checks below would mean nothing.
    ASSERT_FALSE(guid.empty());
    form->SetPayGroup(guid);
    EXPECT_EQ(form->PayGroup(), guid);
    EXPECT_TRUE(form->srvPayBillsGrid.IsGroupMode());
    EXPECT_TRUE(form->srvPayBillsGrid.ReadOnly()) << "a stored group is shown read only";
    ASSERT_EQ(form->srvPayBillsGrid.RowCount(), 1);
    EXPECT_FALSE(form->WriteLink()->Enabled());
    EXPECT_TRUE(form->CancelGroupLink()->Enabled());
    EXPECT_FALSE(form->WritePaymentsClick());
    form->srvPayBillsGrid.SetActiveRow(0);
    // The note serves as a marker and is not saved: if the second SetPayGroup loaded the rows
    // again, it would be lost.
    form->srvPayBillsGrid.PayNoteCol->SetAsString("مراجعة");
    form->SetPayGroup(guid);
    form->srvPayBillsGrid.SetActiveRow(0);
    EXPECT_EQ(form->srvPayBillsGrid.PayNoteCol->AsString(), "مراجعة") << "the same group again changes nothing";

    // Leaving the group undoes what showing it changed: grid mode, read-only state and the write
    // link.
    form->CancelPayGroupClick();
    EXPECT_EQ(form->PayGroup(), "");
    EXPECT_FALSE(form->srvPayBillsGrid.IsGroupMode());
    EXPECT_FALSE(form->srvPayBillsGrid.ReadOnly());
    EXPECT_EQ(form->DateEdit.AsDate().Value, std::floor(Session->ServerDate().Value)) << "back to today";
    EXPECT_TRUE(form->WriteLink()->Enabled());
}

// Opens the form with a receipt kind, which exists but is not a service-payment kind, so MunItem
// stays null. An amount is typed first so that the missing kind is the reason for the refusal.
TEST_F(TServicesPayTest, WithoutAServicePaymentKindNothingIsWritten) {
    auto* form = Open<TServicesPayForm>(Receipt);
    EXPECT_EQ(form->MunItem(), nullptr);
    form->srvPayBillsGrid.SetActiveRow(0);
    form->srvPayBillsGrid.PayCol->SetAsCurrency(Money("10"));
    EXPECT_FALSE(form->WritePaymentsClick());
    EXPECT_NE(Shown().find(prmLangs::_(std::string(ServicesPay::MsgNoPayKind))), std::string::npos);
    EXPECT_EQ(Sql("select count(*) from \"MunPays\""), "0");
}

TEST_F(TServicesPayTest, TheScreenIsPicturedInBothReadingDirections) {
    // Declared outside the loop so that one folder serves both languages; the file names differ by
    // "rtl" and "ltr".
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        // The language and the reading direction are both set before the form is opened, as its
        // caption and BiDiMode are compared with them below.
        const srvtest::TFormsLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        auto* form = Open<TServicesPayForm>(Group);
        EXPECT_EQ(form->srvPayBillsGrid.RowCount(), 2);
        form->srvPayBillsGrid.DistributePayment(Money("30"));
        form->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(form->srvPayBillsGrid.RowCount(), 2) << "the bills stay listed once shown";
        EXPECT_EQ(form->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
        EXPECT_EQ(form->Caption(), prmLangs::_(std::string(ServicesPay::Caption)));
        const TRect account = form->AccEdit.BoundsRect();
        const TRect date = form->DateEdit.BoundsRect();
        // Compares left edges: with the date at 10 and the account at 200 the result is true, as
        // left to right expects; right to left expects the date further right, giving false.
        EXPECT_EQ(date.Left < account.Left, !arabic) << "the payment date comes first in the reading direction";
        vqetest::SavePicture(form->Grab(), pictures, std::string("srv-pay-") + (arabic ? "rtl" : "ltr") + ".png");
        // Frees the form at index 0 until none is left, so the next language opens a new form and
        // not one laid out for the previous direction.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
