// The service bill screen on a services firm of the test PostgreSQL: a new
// bill's presets, the amounts following the one the user changed, the
// refusals of a save, a bill stored as typed with a voucher posting what it
// stores on the tax account typed, a total formula over the descriptors, the
// cash payment of a new bill in the bill's currency made once, the payment
// links of the kind, and the screen pictured in Arabic (right to left) and
// English (left to right).
#include "modules/services/srvBills.h"
#include "modules/services/tests/srvFormsTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/tests/vqePictureChecks.h"
#include "framework/dbcontrols/prmExtend.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlDateTime.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using srvtest::Money;
using vqetest::Exec;

// Fixture for the tests of the screen. Its helpers turn groups of controls into text, so one
// comparison covers a whole group and a failure shows all its values together. Rows a test needs
// beforehand are written through Admin, past the screen.
class TsrvBillsTest : public srvtest::TSrvFormsTest {
protected:
    // In gtest a skip or a fatal failure inside the base SetUp only returns from that function. It
    // has to be asked for here, or the insert would run without a usable database.
    void SetUp() override {
        TSrvFormsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Account 900 serves as the cash side of the payment kind, and 908 as the tax account a
        // user types in place of the service's own 903.
        Exec(*Admin, "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (900, 'الصندوق'), "
                     "(908, 'ضريبة القيمة المضافة — فرع الدمام')");
    }
    // The screen on kind vKind, a new bill begun.
    TsrvBillsForm* NewBill(Integer vKind = 41) {
        auto* form = Open<TsrvBillsForm>(vKind, {{"SrvClass", TValue::From(Integer{0})}});
        form->New();
        prmdbformtest::Drain();
        // gtest's fatal assertions can only be used in functions that return void, so the state is
        // checked with EXPECT and the form is returned in either case.
        EXPECT_EQ(form->DBState(), dbsNew);
        return form;
    }
    // The amounts "price|pre-total|discount rate|discount|tax rate|tax|total".
    static std::string Amounts(TsrvBillsForm& vForm) {
        std::string text;
        // The order of this list is the order of the expected texts. CurrToStr drops trailing
        // zeros, so an amount reads "15" here but "15.0000" when it is read from the database.
        for (TvqeDBNumberEdit* edit :
             {&vForm.PriceEdit, &vForm.PreTotalEdit, &vForm.DiscountRateEdit, &vForm.DiscountEdit, &vForm.TaxRateEdit,
              &vForm.TaxEdit, &vForm.TotalEdit})
            text += (text.empty() ? "" : "|") + rtl::CurrToStr(edit->AsCurrency());
        return text;
    }
    // The expense lines' totals, in order.
    static std::vector<std::string> LineTotals(TsrvBillsForm& vForm) {
        std::vector<std::string> totals;
        TsrvBillAccExpenseGrid& grid = vForm.srvExpenseGrid;
        for (Integer row = 0; row < grid.RowCount(); ++row) {
            if (grid.Columns()->GetIsEmpty(row)) continue;
            // TotalCol gives the value of the active row, so reading the totals moves the grid's
            // active row and leaves it on the last line that was not empty.
            grid.SetActiveRow(row);
            totals.push_back(rtl::CurrToStr(grid.TotalCol->AsCurrency()));
        }
        return totals;
    }
    // The side links as "label:caption" and "link:caption", in order.
    static std::vector<std::string> Links(TsrvBillsForm& vForm) {
        std::vector<std::string> links;
        // A control that is neither a label nor a link adds nothing to the list, so positions here
        // are not positions in Links().
        for (TControl* control : vForm.Links()) {
            if (const auto* label = dynamic_cast<const TTBXLabel*>(control)) links.push_back("label:" + label->Caption());
            if (const auto* link = dynamic_cast<const TToolLink*>(control)) links.push_back("link:" + link->Caption());
        }
        return links;
    }
    // Account 901's bill of service vService begun on the screen.
    void Fill(TsrvBillsForm& vForm, Integer vService = 31) {
        // The service is set after the account and brings its own accounts, tax rate and expense
        // lines with it. A test that wants other values must therefore set them after Fill.
        vForm.AccEdit.SetData(901);
        vForm.ServicesEdit.SetData(vService);
        vForm.NoteEdit.SetText("صيانة مكيفات الفرع الرئيسي — الدور الثاني");
    }
    std::string Count(const char* vTable) { return Sql(std::string("select count(*) from \"") + vTable + "\""); }
};

TEST_F(TsrvBillsTest, ANewBillStartsWithQuantityOneTheServersDayAndTheBaseCurrency) {
    auto* form = NewBill();
    ASSERT_NE(vqaClasses::AccAgent(), nullptr);
    EXPECT_EQ(vqaClasses::AccAgent()->BaseCur().ID, 1) << "the riyal is the base currency";
    EXPECT_EQ(form->QntEdit.AsCurrency(), Money("1"));
    // A date-time value counts days, with the time of day as the fraction. Rounding down leaves
    // the day alone, as the date edit holds it: 46000.75 becomes 46000.
    EXPECT_EQ(form->DateEdit.AsDate().Value, std::floor(Session->ServerDate().Value));
    EXPECT_EQ(form->CurEdit.Data(), 1);
    EXPECT_EQ(form->EquEdit.AsDouble(), 1.0);
    EXPECT_TRUE(form->CurEdit.ReadOnly() && form->EquEdit.ReadOnly() && form->TotalEdit.ReadOnly());

    // The service brings its accounts and rates, never its price.
    Fill(*form);
    EXPECT_EQ(form->srvAccEdit.Data(), 902);
    EXPECT_EQ(form->AccTaxEdit.Data(), 903);
    EXPECT_EQ(form->TaxRateEdit.AsCurrency(), Money("15"));
    EXPECT_EQ(form->PriceEdit.AsCurrency(), Currency());
    EXPECT_EQ(LineTotals(*form).size(), 2u) << "the service's split";
}

TEST_F(TsrvBillsTest, TheAmountsFollowTheOneChanged) {
    auto* form = NewBill();
    Fill(*form);
    // Each step names its edit by a pointer to member, so one loop can type into different
    // controls. The steps run on the same form and build on each other: every expected row depends
    // on the rows before it, and a step cannot be moved or removed alone.
    const struct {
        TvqeDBNumberEdit TsrvBillsForm::*Edit;
        const char* Typed;
        const char* Amounts; // price|pre-total|discount rate|discount|tax rate|tax|total
        std::vector<std::string> Lines;
    } steps[] = {
        {&TsrvBillsForm::QntEdit, "2", "0|0|0|0|15|0|0", {"0", "5"}},
        // A pre-total over two units halves into the price.
        {&TsrvBillsForm::PreTotalEdit, "200", "100|200|0|0|15|30|230", {"20", "5"}},
        // A discount of 10 on 200 is 5 %.
        {&TsrvBillsForm::DiscountEdit, "10", "100|200|5|10|15|30|220", {"20", "5"}},
        {&TsrvBillsForm::PriceEdit, "120", "120|240|5|12|15|36|264", {"24", "5"}},
        {&TsrvBillsForm::DiscountRateEdit, "10", "120|240|10|24|15|36|252", {"24", "5"}},
        {&TsrvBillsForm::TaxEdit, "24", "120|240|10|24|10|24|240", {"24", "5"}},
        // The typed amount stands: 100 over three units is not 99.9999.
        {&TsrvBillsForm::QntEdit, "3", "120|360|10|36|10|36|360", {"36", "7.5"}},
        {&TsrvBillsForm::PreTotalEdit, "100", "33.3333|100|10|10|10|10|100", {"10", "7.5"}},
    };
    // Tax is taken on the pre-total, not on what is left after the discount. With the price 120
    // and quantity 2, the pre-total is 240, the kept 5 % gives a discount of 12, the tax at 15 %
    // is 36, and the total is 240 - 12 + 36 = 264. Typing an amount changes its rate instead: a
    // tax of 24 on 240 makes the rate 10 %, and that rate is then kept when the quantity becomes
    // 3.
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.Typed) + " typed");
        (form->*step.Edit).SetText(step.Typed);
        EXPECT_EQ(Amounts(*form), step.Amounts);
        // The first line follows the pre-total and the second the quantity. At a pre-total of 360
        // and three units they are 36 and 7.5; when the pre-total is then typed as 100, the first
        // falls to 10 and the second stays.
        EXPECT_EQ(LineTotals(*form), step.Lines) << "10 % of the pre-total, 2.5 a unit";
    }
}

TEST_F(TsrvBillsTest, ASaveIsRefusedWithTheReasonAndNothingIsWritten) {
    // Service 32 is given a revenue account, so that the last case is refused for its tax account
    // and not for a missing service account.
    Exec(*Admin, "update \"Services\" set \"SrvAccount\" = 902 where \"ElmID\" = 32");
    // Each case is wrong in one respect, so the message expected can be tied to that entry.
    const struct {
        const char* Case;
        Integer Account;
        Integer Service;
        const char* Discount;
        const char* TaxRate;
        std::string Message;
    } cases[] = {
        {"a discount above the pre-total", 901, 31, "250", "15", prmLangs::_("services->msgInvalidValue")},
        {"no account", 0, 31, "0", "15", prmLangs::_("يجب تحديد الحساب")},
        {"no service", 901, 0, "0", "0", prmLangs::_("يجب تحديد الخدمة")},
        {"a service that is neither income nor expense", 901, 33, "0", "0",
         prmLangs::_("services->msgServiceNoDirection")},
        {"a tax without a tax account", 901, 32, "0", "10", prmLangs::_("services->msgServiceNoTaxAccount")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        auto* form = NewBill();
        form->AccEdit.SetData(c.Account);
        form->ServicesEdit.SetData(c.Service);
        // With no service chosen, nothing brings a service account. It is set by hand, which
        // leaves the service as the one thing missing.
        if (c.Service == 0) form->srvAccEdit.SetData(902);
        // The pre-total goes in before the discount that is measured against it: 250 is above 200.
        // The tax rate is set after the service, which would otherwise replace it with its own.
        form->PreTotalEdit.SetText("200");
        form->TaxRateEdit.SetText(c.TaxRate);
        form->DiscountEdit.SetText(c.Discount);
        (void)Shown();
        form->Post();
        prmdbformtest::Drain();
        EXPECT_NE(Shown().find(c.Message), std::string::npos) << c.Message;
        EXPECT_EQ(form->DBState(), dbsNew) << "the entries stay for another try";
        // The counts cover the whole tables, so they also prove that none of the earlier cases in
        // the loop wrote a row.
        EXPECT_EQ(Count("SrvBills"), "0");
        EXPECT_EQ(Count("Vouchers"), "0");
        // The cases share one application. The validator is cleared, the answer to a question is
        // set to yes before the cancel, and the form is freed, so that the next case begins on a
        // new form with no messages left over.
        prmEngines::Validator()->Clear();
        Boxer->Answer = true;
        (void)form->Cancel();
        Application()->FreeForm(form);
        prmdbformtest::Drain();
    }
}

TEST_F(TsrvBillsTest, ABillIsStoredAsTypedAndItsVoucherPostsWhatItStoresOnTheTaxAccountTyped) {
    auto* form = NewBill();
    Fill(*form);
    // Set after Fill, because choosing the service puts its own tax account 903 here. The voucher
    // below must then show 908.
    form->AccTaxEdit.SetData(908);
    form->QntEdit.SetText("3");
    form->PreTotalEdit.SetText("100");
    // 100 over three units gives the price 33.3333, and multiplying back would give 99.9999. The
    // typed 100 must stand, and the tax of 15 is taken on it.
    ASSERT_EQ(Amounts(*form), "33.3333|100|0|0|15|15|115");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Shown();
    const Int64 bill = form->ID();
    ASSERT_NE(bill, 0);
    const std::string id = std::to_string(bill);
    // concat_ws leaves nulls out along with their separator, so an unexpected null would show as a
    // shorter text. The amounts are read as the database holds them, with four decimals.
    EXPECT_EQ(Sql("select concat_ws('|', \"SbilMuniment\", \"SbilAccount\", \"SbilService\", \"SbilSrvAccount\", "
                  "\"SbilQnt\", \"SbilPrice\", \"SbilPreTotal\", \"SbilTaxRate\", \"SbilTax\", \"SbilTotal\", "
                  "\"SbilAccTax\", \"SbilCur\", \"SbilEqu\", \"SbilNote\") from \"SrvBills\" where \"SbilID\" = " +
                  id),
              "41|901|31|902|3.0000|33.3333|100.0000|15.0000|15.0000|115.0000|908|1|1|صيانة مكيفات الفرع الرئيسي — "
              "الدور الثاني");
    // The lines come in pairs that mirror each other, such as 901:100/0 and 902:0/100, and each
    // side adds up to 132.5. A voucher that worked out the pre-total again from price and quantity
    // would show 99.9999 in the first pair.
    EXPECT_EQ(VoucherLines(bill), "901:100/0 902:0/100 901:15/0 908:0/15 904:10/0 905:0/10 905:7.5/0 901:0/7.5")
        << "the stored pre-total, the tax on the account typed, the split's lines";
    EXPECT_EQ(Sql("select string_agg(concat_ws(':', \"SlaeNumber\", \"SlaeTotal\"), ' ' order by \"SlaeNumber\") "
                  "from \"SbilAccExpense\" where \"SlaeMaster\" = " +
                  id),
              "0:10.0000 1:7.5000");
    // The number was not typed, so the screen can only show it after taking it back from the saved
    // journal.
    EXPECT_EQ(form->MunNumberEdit.Text(),
              Sql("select \"JurMunNumber\" from \"Journals\" where \"JurID\" = (select \"SbilJournal\" from "
                  "\"SrvBills\" where \"SbilID\" = " +
                  id + ")"));

    // Read again, the service's settings and the amounts come back as stored.
    form->GoToID(iwCurrent);
    prmdbformtest::Drain();
    EXPECT_EQ(form->SrvInfo().ID, 31);
    EXPECT_EQ(Amounts(*form), "33.3333|100|0|0|15|15|115");
    EXPECT_EQ(form->srvExpenseGrid.SrvTotal, Money("100"));
}

TEST_F(TsrvBillsTest, ATotalFormulaFillsTheAmountsFromTheDescriptorsAndKeepsThemReadOnly) {
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
                 "(61, 'المساحة بالمتر المربع', 0, '{Services}')");
    Exec(*Admin, "insert into \"SrvDescriptors\" (\"SdscMaster\", \"SdscNumber\", \"SdscDescriptor\") values (31, 1, 61)");
    // The pre-total is 12.5 a square metre.
    auto formula = rtl::New<TprmFormula>();
    // The variable's name joins DSC and the descriptor's key, here 61, and ties the formula to the
    // value typed in the descriptors grid. It starts at 0 until a value is entered.
    formula->Variables().RegisterVar("DSC61", "المساحة بالمتر المربع", Variant(Currency()));
    formula->RegisterItem("DSC61");
    formula->RegisterFixed("12.5")->SetAction(dopMul);
    // The formula is stored as its text, quoted as an SQL literal, and before the bill is begun,
    // since the screen takes the service's settings when the service is chosen.
    Exec(*Admin, "update \"Services\" set \"SrvTotalFormula\" = " + prmSQL::SQLStr(formula->VQLString()).str() +
                     " where \"ElmID\" = 31");
    auto* form = NewBill();
    Fill(*form);
    // The formula now gives the pre-total and, through the quantity, the price, so neither may be
    // typed. The quantity stays open because the formula does not set it.
    EXPECT_TRUE(form->PriceEdit.ReadOnly() && form->PreTotalEdit.ReadOnly());
    EXPECT_FALSE(form->QntEdit.ReadOnly());
    form->QntEdit.SetText("2");
    ASSERT_EQ(form->srvDescriptorsGrid.ValueRows().size() >= 1, true);
    form->srvDescriptorsGrid.SetActiveRow(0);
    form->srvDescriptorsGrid.ValueCol()->SetDataStringInfo("40", "40");
    // The value 40 times 12.5 gives a pre-total of 500, and over two units a price of 250. The tax
    // at 15 % is 75, which makes the total 575. The expense lines follow as 10 % of 500 and 2.5
    // for each of the two units.
    EXPECT_EQ(Amounts(*form), "250|500|0|0|15|75|575");
    EXPECT_EQ(LineTotals(*form), (std::vector<std::string>{"50", "5"}));
}

TEST_F(TsrvBillsTest, ANewBillOfACashKindIsPaidOnceInItsCurrency) {
    // The payment kind is made first because the bill kind refers to it by its key. Casting to a
    // reference makes a kind of another class throw here instead of going on with a null pointer.
    const Integer receipt = AddKind("CreditPayments", "سند قبض نقدي",
                                    [](TCustomMunimentItem& vKind) { dynamic_cast<TPaymentMuniment&>(vKind).SetAccMove(900); });
    const Integer kind = AddKind("srvBill", "فاتورة خدمة نقدية", [receipt](TCustomMunimentItem& vKind) {
        auto& bills = dynamic_cast<TSrvBillMuniment&>(vKind);
        bills.SetCashPayMuniment(receipt);
        bills.SetInternalPay(true);
        // The allowed payment kinds are given as a bracketed list of keys. This list is what makes
        // the link appear below; the cash payment itself is set by SetCashPayMuniment.
        bills.SetPayments("[" + std::to_string(receipt) + "]");
    });
    auto* form = NewBill(kind);
    Fill(*form);
    TCurrencyInfo dollar;
    dollar.ID = 2;
    dollar.Name = "دولار";
    dollar.Equ = 3.75;
    form->CurEdit.SetInfo(dollar);
    // The rate is not applied to the amounts on the screen: they stay in the bill's currency, so
    // the price of 100 still gives a total of 115.
    form->EquEdit.SetAsDouble(3.75);
    form->PriceEdit.SetText("100");
    ASSERT_EQ(Amounts(*form), "100|100|0|0|15|15|115");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Shown();
    const std::string id = std::to_string(form->ID());
    EXPECT_NE(form->CashPayment(), 0);
    // The quantity was left at 1, so the per-unit line of the split is 2.5 and 115 - 2.5 = 112.5
    // remains to be paid. The value is in dollars with the rate beside it; in riyals it would be
    // 421.875.
    EXPECT_EQ(Sql("select concat_ws('|', \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayCur\", \"PayEqu\", "
                  "\"PayValue\") from \"Payments\" where \"PayRefID\" = " +
                  id),
              std::to_string(receipt) + "|901|900|2|3.75|112.5000")
        << "what the journal still owes on the bill's account, in dollars, not its riyals in dollars: the total "
           "less the 2.5 the service's split credits to that account";
    EXPECT_EQ(Links(*form).back(), "link:سند قبض نقدي") << "the kind's payment kind is offered";

    // Editing the bill pays nothing more.
    form->Edit();
    // The same form saves the same bill again, now as an edit. CashPayment must go back to 0 and
    // not keep the key from the first save, and the row count shows that no second payment reached
    // the database.
    form->NoteEdit.SetText("تعديل الملاحظة");
    form->Post();
    prmdbformtest::Drain();
    ASSERT_EQ(form->DBState(), dbsBrowse) << Shown();
    EXPECT_EQ(form->CashPayment(), 0);
    EXPECT_EQ(Sql("select count(*) from \"Payments\" where \"PayRefID\" = " + id), "1");
}

TEST_F(TsrvBillsTest, AKindWithoutPaymentKindsShowsThePaymentLabelAlone) {
    (void)AddKind("CreditPayments", "سند قبض");
    auto* form = NewBill();
    const std::vector<std::string> links = Links(*form);
    // back() on an empty vector is undefined, so the list is checked first. A payment kind was
    // added before the form was opened: without one in the firm, a missing link would prove
    // nothing about what the bill's kind allows.
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links.back(), "label:" + prmLangs::_("التسديد")) << "no payment kind is allowed by the kind";
}

TEST_F(TsrvBillsTest, TheScreenIsPicturedInBothReadingDirections) {
    const kvtest::TempDir pictures;
    for (const char* language : {"Arabic", "English"}) {
        SCOPED_TRACE(language);
        const srvtest::TFormsLanguage store(language);
        const bool arabic = std::string(language) == "Arabic";
        // The language and the reading direction are both set before the form is opened, and the
        // form must take its direction from the application.
        Application()->SetBiDiMode(arabic ? bdRightToLeft : bdLeftToRight);
        auto* form = NewBill();
        Fill(*form);
        // Four units at 25 give a pre-total of 100 and a discount of 10, so the picture shows
        // filled amounts and not zeros.
        form->QntEdit.SetText("4");
        form->PriceEdit.SetText("25");
        form->DiscountRateEdit.SetText("10");
        form->Show();
        prmdbformtest::Drain();
        EXPECT_EQ(form->BiDiMode(), arabic ? bdRightToLeft : bdLeftToRight);
        const TRect number = form->MunNumberEdit.BoundsRect();
        const TRect currency = form->CurEdit.BoundsRect();
        // In English the number's left edge must lie before that of the currency, and in Arabic it
        // must not. Comparing with !arabic tests both layouts in one line.
        EXPECT_EQ(number.Left < currency.Left, !arabic) << "the number comes first in the reading direction";
        vqetest::SavePicture(form->Grab(), pictures, std::string("srv-bill-") + (arabic ? "rtl" : "ltr") + ".png");
        vqetest::ExpectShownCaption(*form);
        (void)form->Cancel();
        // The first form is freed until none is left, since the list gets shorter with each one.
        // The next language then starts with no form laid out in the other direction.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
    }
}

} // namespace
