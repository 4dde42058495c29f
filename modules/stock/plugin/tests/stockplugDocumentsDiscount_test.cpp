// A discount note over a customer's sales in the client as a new user meets
// it: the firm database its first start makes, the reference data a firm
// keeps typed into the cards, a sale typed on the sale kind's screen; then
// the discount note kind's entry in the stock menu's documents group opens
// the discount notes screen, where the customer's bills are listed, the sale
// ticked, a rate typed and spread, and the note saved; then deleted. psql
// reads the stored note, its JSON and its voucher back, and what the delete
// left. Arabic (right to left) and English (left to right), each language's
// case starting the client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "framework/graphics/prmControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsddCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption;      // the screen's title: the kind's name
    const char* ValueCaption; // the allotted value's column
    const char* NoBills;      // the refusal of a note that covers no bill
};

class TstockplugDocumentsDiscountTest : public stpwtest::TDocumentsWalkTest<TsddCase> {};

// A sale of 2 × 115 (264.5 with 15 % VAT) takes a discount note of 10 %:
// 26.45 allotted, of which 3.45 is VAT. The note holds the sale's link and
// line in its JSON and posts its voucher: 23 off the sales, 3.45 off the VAT,
// 26.45 back to the customer. A note that ticks no bill is refused with a
// message. Deleting the note deletes its voucher.
TEST_P(TstockplugDocumentsDiscountTest, ADiscountOnASaleIsSpreadOverItsLineWithItsVatAndGoesWithItsVoucher) {
    const TsddCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer customer = 0;
    Int64 sale = 0;
    Int64 note = 0;
    Integer listed = 0;
    std::vector<Currency> allotted;
    std::string caption, valueCaption;
    std::string listedDate;
    bool dateFits = false;
    std::vector<std::string> untickedRefusal, shown;
    std::string stored, links, items, voucher, afterDelete;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        ASSERT_NE(customer, 0);
        ASSERT_NE(stpwtest::PriceSaleKind(data), nullptr);
        TstcBaseBillMuniment* kind = stpwtest::FirstKind("SaleDiscountNote");
        ASSERT_NE(kind, nullptr) << "the first log-in made the discount note kind";
        kind->SetAccMaterial(data.SalesAccount);
        kind->SetAccTax(data.TaxAccount);
        kind->Save();
        sale = stpwtest::TypeBill(main, *Boxer.Boxer, "SaleBill", customer, data.Warehouse, "101", "2");
        ASSERT_NE(sale, 0);

        auto* form =
            stpwtest::OpenNewDocument<TstcMunimentForm>(main, "SaleDiscountNote", "TstockplugDiscountNoteForm");
        ASSERT_NE(form, nullptr);
        auto* bills = dynamic_cast<TstcBilDiscountNotesGrid*>(stpwtest::Named(*form, "BillsGrid"));
        auto* loadBills = dynamic_cast<TButton*>(stpwtest::Named(*form, "LoadBillsBtn"));
        auto* spread = dynamic_cast<TButton*>(stpwtest::Named(*form, "SpreadBtn"));
        ASSERT_TRUE(bills != nullptr && loadBills != nullptr && spread != nullptr)
            << "the screen's bills grid and its two buttons";
        caption = form->Caption();
        valueCaption = bills->ValueCol->Caption().empty() ? bills->ValueCol->Title() : bills->ValueCol->Caption();
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(customer);
        loadBills->Click();
        vqetest::WalkSettle();
        listed = bills->RowCount();
        ASSERT_EQ(listed, 1) << "the customer's sale";
        // The sale's date whole in its column, not hashes.
        listedDate = bills->DateCol->GetCellDisplayText(0);
        dateFits = bills->GetColRect(bills->DateCol->VisibleIndex()).Width() - 2 >
                   prmControls::GetTextExtent(listedDate, bills->Font()).cx;
        stpwtest::TypeInto(*form, "RateEdit", "10");
        // Nothing ticked yet: refused.
        untickedRefusal = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_NE(form->DBState(), dbsBrowse);
        form->Widget()->activateWindow();
        bills->SetFocus();
        bills->SetCurCell(0, bills->SelectCol->VisibleIndex(), false, false);
        stpwtest::Key(*bills, Qt::Key_Space, QStringLiteral(" "));
        spread->Click();
        vqetest::WalkSettle();
        allotted.push_back(bills->ValueCol->ReadRowValue<Currency>(0));
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-discountnote-") + c.Suffix, c.RightToLeft,
                                        c.Caption);
        shown = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(shown);
        note = form->ID();
        const std::string id = std::to_string(note);
        stored = Psql("select \"BaltAccount\", \"BaltDiscountRate\", \"BaltDebit\", \"BaltCredit\", \"BaltCount\", "
                      "\"BaltJournal\" is not null from \"BilAlters\" where \"BaltID\" = " +
                      id);
        links = Psql("select x->>'ID', x->>'Value' from \"BilAlters\", json_array_elements(\"BaltData\"::json -> "
                     "'links') x where \"BaltID\" = " +
                     id + " order by 1");
        items =
            Psql("select x->>'ID', x->>'Total', x->>'Tax' from \"BilAlters\", json_array_elements(\"BaltData\"::json "
                 "-> 'items') x where \"BaltID\" = " +
                 id + " order by 1");
        voucher = Psql("select i.\"ItmAccount\", sum(i.\"ItmCurDebit\"), sum(i.\"ItmCurCredit\") from \"VouItems\" i "
                       "join \"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                       std::to_string(form->Muniment()) + " and v.\"VouRefID\" = " + id + " group by 1 order by 1");
        // Reopened, then deleted once its question is answered yes.
        form->GoToID(iwCurrent);
        vqetest::WalkSettle();
        // The firm allows deleting documents, as its administrator sets it.
        const stpwtest::TFirmOption allowDelete("aoptMunAllowDelete", "True");
        auto yes = std::make_shared<stpwtest::TYesBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        form->Delete();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        afterDelete = Psql(
            "select (select count(*) from \"BilAlters\" where \"BaltID\" = " + id +
            "), (select count(*) from \"Vouchers\" where \"VouMuniment\" = " + std::to_string(form->Muniment()) + ")");
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_FALSE(listedDate.empty()) << "the sale's date";
    EXPECT_TRUE(dateFits) << "the date column holds \"" << listedDate << "\"";
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(valueCaption, c.ValueCaption);
    EXPECT_EQ(untickedRefusal, std::vector<std::string>{c.NoBills});
    EXPECT_EQ(shown, std::vector<std::string>{}) << "saved without a message";
    EXPECT_EQ(allotted, (std::vector<Currency>{Currency::FromRaw(264500)})) << "10 % of the ticked bill's credit";
    ASSERT_NE(note, 0);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(stored, n(customer) + "|10.0000|0.0000|26.4500|1|t\n");
    EXPECT_EQ(links, n(sale) + "|26.45\n");
    EXPECT_EQ(items, n(sale) + "|26.45|3.45\n") << "the bill's share on its line, with the VAT it contains";
    EXPECT_EQ(voucher, n(data.SalesAccount) + "|23.0000|0.0000\n" + n(data.TaxAccount) + "|3.4500|0.0000\n" +
                           n(customer) + "|0.0000|26.4500\n")
        << "the net off the sales, the VAT off its account, back to the customer";
    EXPECT_EQ(afterDelete, "0|0\n") << "the note and its voucher gone";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TstockplugDocumentsDiscountTest,
    ::testing::Values(TsddCase{"", true, "rtl", "اشعار خصم", "القيمه", "لم يتم تحديد الفواتير التي يشملها اشعار الخصم"},
                      TsddCase{"English", false, "ltr", "Discount note", "Value",
                               "No bill was ticked for the discount note"}),
    stpwtest::CaseSuffix<TsddCase>);

} // namespace
