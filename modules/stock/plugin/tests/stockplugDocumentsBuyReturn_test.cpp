// A purchase and its returns in the client as a new user meets them: the firm
// database its first start makes, the reference data a firm keeps typed into
// the cards, then an input tax, a class carrying it and a material of that
// class; a purchase typed on the purchase kind's screen, then returned on the
// purchase return's screen (its entry in the stock menu's documents group),
// the bought bill picked from the screen's picker. psql reads the stored
// return, its lines, voucher and the stock back. Arabic (right to left) and
// English (left to right), each language's case starting the client again.
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TsdbCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
    const char* Caption;    // the return screen's title
    const char* QntCaption; // its returned quantity's column
};

class TstockplugDocumentsBuyReturnTest : public stpwtest::TDocumentsWalkTest<TsdbCase> {
protected:
    // What the purchase needs beside the first sale's data, typed into the
    // cards: a 15 % input VAT on its own account and the class "مواد مشتراة"
    // carrying it; the class's id.
    static Int64 TypeInputTaxClass(TvqeMainForm& vMain) {
        Int64 tax = 0;
        if (TprmDBForm* card = stpwtest::OpenCard(vMain, "MatTaxesCard", "TMatTaxesCardForm")) {
            stpwtest::NewCard(*card, "ضريبة القيمة المضافة على المشتريات");
            stpwtest::TypeInto(*card, "CodeEdit", "VAT-I");
            stpwtest::TypeInto(*card, "RateEdit", "15");
            if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox")))
                direction->ChangeItemIndex(0, true); // picked: the input tax of purchases
            stpwtest::ChooseIn(*card, "AccountEdit", "ضريبة القيمة المضافة المدفوعة");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            tax = card->ID();
            stpwtest::CloseCard(*card);
        }
        EXPECT_NE(tax, 0);
        Int64 made = 0;
        if (TprmDBForm* card = stpwtest::OpenCard(vMain, "MatClassesCard", "TMatClassesCardForm")) {
            stpwtest::NewCard(*card, "مواد مشتراة");
            stpwtest::ChooseIn(*card, "AccSaleEdit", "إيرادات المبيعات");
            stpwtest::ChooseIn(*card, "AccBuyEdit", "المخزون");
            auto* taxes = dynamic_cast<TstcMtcsTaxesGrid*>(stpwtest::Named(*card, "TaxesGrid"));
            EXPECT_NE(taxes, nullptr);
            bool ticked = false;
            for (Integer row = 0; taxes != nullptr && row < taxes->RowCount(); ++row) {
                taxes->SetActiveRow(row);
                if (taxes->TaxCol->AsData64() != tax) continue;
                taxes->SetCurCell(row, taxes->CheckedCol->VisibleIndex(), false, false);
                stpwtest::Key(*taxes, Qt::Key_Space, QStringLiteral(" "));
                stpwtest::TypeCell(*taxes, row, *taxes->RateCol, "15");
                ticked = true;
            }
            EXPECT_TRUE(ticked) << "the input tax is a row of the class's taxes";
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            made = card->ID();
            stpwtest::CloseCard(*card);
        }
        return made;
    }
};

// A purchase of 4 × 20 at 15 % input VAT is returned three times on the
// purchase return's screen: 1 gives back 23 (its VAT 3 at the bought line's
// rate), the second return's 5 is lowered to the 3 left, and a third finds
// nothing left and is refused. The supplier is debited, the stock and the
// input VAT credited; the warehouse holds none of the four afterwards.
TEST_P(TstockplugDocumentsBuyReturnTest, APurchaseIsReturnedAtItsLinesPriceAndTaxAndNeverBeyondWhatWasBought) {
    const TsdbCase& c = GetParam();

    stpwtest::TFirstSaleData data;
    Integer inputTax = 0;
    Integer supplier = 0;
    Int64 material = 0;
    Int64 purchase = 0;
    std::vector<Int64> returns;
    std::string qntCaption;
    std::vector<Integer> listed;
    std::vector<Currency> remains;
    std::vector<Currency> typed;
    std::vector<std::string> shown;
    std::vector<std::string> refused;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        inputTax = vqaClasses::SpeedInsertAccount(*accounts, "ضريبة القيمة المضافة المدفوعة", "1401", 0, 0, false);
        supplier = vqaClasses::SpeedInsertAccount(*accounts, "شركة الواحة للتوريدات الغذائية", "2101", 0, 0, false);
        ASSERT_TRUE(inputTax != 0 && supplier != 0);
        ASSERT_NE(TypeInputTaxClass(main), 0);
        material = stpwtest::TypeMaterial(
            main, {"سكر أبيض ناعم عبوة خمسة كيلو", "102", "مواد مشتراة", "حبة", "سعر التجزئة", "25", "6281000000026"});
        ASSERT_NE(material, 0);
        for (const char* guid : {"BuyBill", "RetBuyBill"}) {
            TstcBaseBillMuniment* kind = stpwtest::FirstKind(guid);
            ASSERT_NE(kind, nullptr) << "the first log-in made the kind " << guid;
            kind->SetAccTax(inputTax);
            kind->SetAccMaterial(static_cast<Integer>(data.StockAccount));
            kind->Save();
        }

        purchase = stpwtest::TypeBill(main, *Boxer.Boxer, "BuyBill", supplier, data.Warehouse, "102", "4", "20");
        ASSERT_NE(purchase, 0);

        for (const char* qnt : {"1", "5", "1"}) {
            SCOPED_TRACE(qnt);
            auto* form = stpwtest::OpenNewDocument(main, "RetBuyBill", "TstockplugBuyReturnForm");
            ASSERT_NE(form, nullptr);
            Integer count = 0;
            stpwtest::PickBill(*form, supplier, count);
            auto* grid = dynamic_cast<TstcSalesBackGrid*>(form->ItemsGrid());
            ASSERT_NE(grid, nullptr);
            listed.push_back(count);
            qntCaption = grid->BakQntCol->Caption();
            ASSERT_EQ(grid->RowCount(), 1) << "the bought line";
            remains.push_back(grid->BakRemainQntCol->ReadRowValue<Currency>(0));
            stpwtest::TypeCell(*grid, 0, *grid->BakQntCol, qnt);
            typed.push_back(grid->BakQntCol->ReadRowValue<Currency>(0));
            typed.push_back(grid->BakTotalCol->ReadRowValue<Currency>(0));
            if (returns.empty())
                (void)stpwtest::PictureDocument(*form, std::string("stockplug-buyreturn-") + c.Suffix, c.RightToLeft,
                                                c.Caption);
            const std::vector<std::string> messages = stpwtest::SaveDocument(*form, *Boxer.Boxer);
            if (form->DBState() == dbsBrowse) {
                returns.push_back(form->ID());
                shown.insert(shown.end(), messages.begin(), messages.end());
            } else {
                refused = messages;
                stpwtest::DropDocument(*form);
            }
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(qntCaption, c.QntCaption) << "the returned quantity's column";
    EXPECT_EQ(listed, (std::vector<Integer>{1, 1, 1})) << "the supplier's one purchase";
    EXPECT_EQ(remains, (std::vector<Currency>{Currency(4), Currency(3), Currency()})) << "what earlier returns left";
    EXPECT_EQ(typed, (std::vector<Currency>{Currency(1), Currency(23), Currency(3), Currency(69), Currency(), Currency()}))
        << "a return takes at most what is left, at the bought line's price and 15 %";
    EXPECT_EQ(shown, std::vector<std::string>{}) << "the two returns saved without a message";
    ASSERT_EQ(refused.size(), 1u) << "nothing left to return";
    EXPECT_EQ(refused[0].find("ID_"), std::string::npos) << refused[0];
    ASSERT_EQ(returns.size(), 2u);

    const auto n = [](Int64 vID) { return std::to_string(vID); };
    const std::string kind = Sql("select \"MunID\" from \"Muniments\" where \"MunGuid\" = 'RetBuyBill'");
    const struct {
        const char* Header; // debit, credit and count of the return's header
        const char* Line;   // its line: debit, credit, price, tax, total
        const char* Net;    // the voucher's net and tax amounts
        const char* Tax;
    } stored[] = {{"0.0000|23.0000|1", "0.0000|1.0000|20|-3.0000|-23.0000", "20.0000", "3.0000"},
                  {"0.0000|69.0000|1", "0.0000|3.0000|20|-9.0000|-69.0000", "60.0000", "9.0000"}};
    for (size_t i = 0; i < returns.size(); ++i) {
        SCOPED_TRACE(returns[i]);
        const std::string bill = n(returns[i]);
        EXPECT_EQ(Psql("select \"BilMuniment\", \"BilAccount\", \"BilWarehouse\", \"BilRefID\", \"BilCurDebit\", "
                       "\"BilCurCredit\", \"BilCount\" from \"Bills\" where \"BilID\" = " +
                       bill),
                  kind + "|" + n(supplier) + "|" + n(data.Warehouse) + "|" + n(purchase) + "|" + stored[i].Header +
                      "\n");
        EXPECT_EQ(Psql("select \"BtmElement\", \"BtmDebit\", \"BtmCredit\", \"BtmPrice\", \"BtmTax\", \"BtmCurTotal\" "
                       "from \"BilItems\" where \"BtmMaster\" = " +
                       bill),
                  n(material) + "|" + stored[i].Line + "\n")
            << "the pieces go out at the bought price with the bought line's VAT";
        EXPECT_EQ(Psql("select i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\" from \"VouItems\" i join "
                       "\"Vouchers\" v on v.\"VouID\" = i.\"ItmMaster\" where v.\"VouMuniment\" = " +
                       kind + " and v.\"VouRefID\" = " + bill +
                       " order by i.\"ItmAccount\", i.\"ItmCurDebit\", i.\"ItmCurCredit\""),
                  n(data.StockAccount) + "|0.0000|" + stored[i].Net + "\n" + n(inputTax) + "|0.0000|" + stored[i].Tax +
                      "\n" + n(supplier) + "|" + stored[i].Tax + "|0.0000\n" + n(supplier) + "|" + stored[i].Net +
                      "|0.0000\n")
            << "the supplier owes the returned value back; the stock and the input VAT go down";
    }
    EXPECT_EQ(Psql("select \"Number\", \"Qnt\" from \"viewBaltmData\" where \"Master\" = " + n(purchase)), "0|4\n")
        << "both returns count against the bought line";
    EXPECT_EQ(Psql("select sum(\"BtmDebit\" - \"BtmCredit\") from \"BilItems\" where \"BtmElement\" = " + n(material) +
                   " and \"BtmWarehouse\" = " + n(data.Warehouse)),
              "0.0000\n")
        << "the four pieces bought went back";
}

INSTANTIATE_TEST_SUITE_P(
    Languages, TstockplugDocumentsBuyReturnTest,
    ::testing::Values(TsdbCase{"", true, "rtl", "مرتجع مشتريات", "الكمية المرتجعة"},
                      TsdbCase{"English", false, "ltr", "Purchase return", "Returned quantity"}),
    stpwtest::CaseSuffix<TsdbCase>);

} // namespace
