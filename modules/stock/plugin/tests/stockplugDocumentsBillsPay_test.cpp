// The payment of bills in the client as a new user meets it: the firm
// database its first start makes, the reference data typed into the cards,
// a credit sale typed on the sale kind's screen; then the bills-payment
// kind's entry in the stock menu's documents group opens its screen, the
// customer is chosen, his open sale is listed with what is still owed, and
// "تخزين الدفعات" pays it. psql reads the payment back and finds the sale
// paid. Arabic (right to left) and English (left to right), each language's
// case starting the client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/grids/stcGridsPayments.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsbpCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption; // the screen's title: the kind's name
};

class TstockplugDocumentsBillsPayTest : public stpwtest::TDocumentsWalkTest<TsbpCase> {};

// A sale of 2 × 115 at 15 % VAT (264.5) on credit is listed for its customer
// with 264.5 still owed and proposed; the write pays it with one receipt of
// the kind's receipt kind, into the receipt's cash account, and the sale is
// no longer listed.
TEST_P(TstockplugDocumentsBillsPayTest, ACustomersOpenSaleIsListedAndPaidWithOneReceipt) {
    const TsbpCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer customer = 0, cash = 0, receiptKind = 0;
    Int64 sale = 0;
    std::string caption;
    Integer listed = -1, listedAfter = -1;
    Currency owed, proposed;
    bool written = false;
    std::vector<std::string> shown;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        customer = vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل للتجارة والمقاولات", "1201", 0, 0, false);
        cash = vqaClasses::SpeedInsertAccount(*accounts, "الصندوق الرئيسي", "1101", 0, 0, false);
        ASSERT_TRUE(customer != 0 && cash != 0);
        ASSERT_NE(stpwtest::PriceSaleKind(data), nullptr);
        // The firm's payment kind that credits its account takes the cash in;
        // the bills-payment kind pays sales with it.
        auto* receipts = stpwtest::FirstKindAs<TCreditPaymentMuniment>("CreditPayments");
        ASSERT_NE(receipts, nullptr) << "the first log-in made the payment kind that credits its account";
        receiptKind = receipts->ID();
        receipts->SetAccMove(cash);
        receipts->Save();
        auto* payKind = stpwtest::FirstKindAs<TBillsPayMuniment>("BillPay");
        ASSERT_NE(payKind, nullptr) << "the first log-in made the bills-payment kind";
        payKind->SetReceiptMuniment(receiptKind);
        payKind->Save();
        sale = stpwtest::TypeBill(main, *Boxer.Boxer, "SaleBill", customer, data.Warehouse, "101", "2");
        ASSERT_NE(sale, 0);

        TTBCustomItem* entry = stpwtest::KindEntry(main, "BillPay");
        ASSERT_NE(entry, nullptr) << "the bills-payment kind's entry";
        EXPECT_EQ(entry->Parent() != nullptr ? entry->Parent()->Caption() : std::string(), prmLangs::_("مستندات"))
            << "in the stock menu's documents group";
        entry->Click();
        TCustomForm* form = stpwtest::ShownScreen("TstockplugBillsPayForm");
        ASSERT_NE(form, nullptr) << "the entry opened the bills-payment screen";
        caption = form->Caption();
        auto* billsGrid = dynamic_cast<TstcBillsPayGrid*>(stpwtest::Named(*form, "BillsGrid"));
        auto* write = dynamic_cast<TButton*>(stpwtest::Named(*form, "WriteBtn"));
        ASSERT_TRUE(billsGrid != nullptr && write != nullptr) << "the screen's bills grid and its write button";
        stpwtest::DocumentEdit(*form, "AccEdit").SetData(customer);
        vqetest::WalkSettle();
        TstcBillsPayGrid& grid = *billsGrid;
        listed = grid.RowCount();
        ASSERT_EQ(listed, 1) << "the customer's one open sale";
        owed = grid.RemainCol->ReadRowValue<Currency>(0);
        proposed = grid.PayCol->ReadRowValue<Currency>(0);
        (void)stpwtest::PictureDocument(*form, std::string("stockplug-billspay-") + c.Suffix, c.RightToLeft, caption);
        auto yes = std::make_shared<stpwtest::TYesBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        write->Click();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        shown = yes->Messages;
        written = grid.LastMunPays() != 0;
        listedAfter = grid.RowCount();
        form->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(caption, c.Caption);
    EXPECT_EQ(caption.find("ID_"), std::string::npos) << caption;
    EXPECT_EQ(owed, Currency::FromRaw(2645000)) << "what the sale still owes";
    EXPECT_EQ(proposed, Currency::FromRaw(2645000)) << "proposed to pay in full";
    EXPECT_EQ(shown.size(), 1u) << "only the confirmation: " << ::testing::PrintToString(shown);
    EXPECT_TRUE(written);
    EXPECT_EQ(listedAfter, 0) << "the paid sale is no longer open";
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string journal = Sql("select \"BilJournal\" from \"Bills\" where \"BilID\" = " + n(sale));
    EXPECT_EQ(Psql("select \"PayMuniment\", \"PayAccount\", \"PayAccMove\", \"PayValue\" from \"Payments\" order by "
                   "\"PayID\""),
              n(receiptKind) + "|" + n(customer) + "|" + n(cash) + "|264.5000\n")
        << "one receipt from the customer into the cash";
    EXPECT_EQ(Psql("select \"JurElmDebit\", \"JurElmCredit\" from \"Journals\" where \"JurID\" = " + journal),
              "264.5|264.5\n")
        << "the sale's journal is settled";
    EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmDebit\", i.\"ItmCredit\" from \"VouItems\" i join \"Vouchers\" v on "
                   "v.\"VouID\" = i.\"ItmMaster\" join \"Payments\" p on p.\"PayID\" = v.\"VouRefID\" and "
                   "p.\"PayMuniment\" = v.\"VouMuniment\" order by i.\"ItmNumber\""),
              n(cash) + "|264.5|0\n" + n(customer) + "|0|264.5\n")
        << "the receipt's voucher: the cash in, the customer credited";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugDocumentsBillsPayTest,
                         ::testing::Values(TsbpCase{"", true, "rtl", "تسديد الفواتير"},
                                           TsbpCase{"English", false, "ltr", "Bills payment"}),
                         stpwtest::CaseSuffix<TsbpCase>);

} // namespace
