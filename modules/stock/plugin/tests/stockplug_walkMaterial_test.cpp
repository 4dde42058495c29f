// A new firm's first material entered in the client as a user enters it, in
// this process: the firm database its first start makes, the client's whole
// start-up with every plug-in beside the program, the log-in dialog and the
// main window in the language of the local option. Through the stock menu's
// cards, by keys and clicks only: a 15 % output tax, a material class that
// carries it, two units (a piece and a box), two price kinds, then the
// material with its class, its units (the box of 12 pieces), a barcode of
// the piece and a price per price kind and unit, saved by the card's save
// command. The card is opened again from the menu, moved to its last record
// and shows what was saved; psql reads the rows back. The unit and the class
// the material uses are then refused deletion, naming what uses them, in
// the client's language, and stay. The cards are pictured in Arabic (right
// to left) and in English (left to right).
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/stock/grids/stcGridsLimits.h"
#include "modules/stock/grids/stcGridsMatUnits.h"
#include "modules/stock/grids/stcGridsBarcodes.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsPages.h"
#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include <memory>
#include <string>
#include <vector>

namespace {

using TSwmCase = stpwtest::TSwmCase;

class TstockplugMaterialWalkTest : public stpwtest::TReferenceWalk {};

TEST_P(TstockplugMaterialWalkTest, AMaterialOfTwoUnitsABarcodeAndPricesIsEnteredSavedAndShownAgain) {
    const TSwmCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TSwmReference made;
    Int64 material = 0;
    std::vector<std::string> reopened;
    std::vector<std::string> refusals;
    bool directions = true;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        made = MakeReference(main, directions);
        // The material.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MaterialsCard", "TMaterialsCardForm")) {
            directions = directions && card->UseRightToLeftAlignment() == c.RightToLeft;
            NewNamed(*card, "حليب طويل الأجل كامل الدسم 1 لتر");
            Type(*card, "CodeEdit", "2001");
            Choose(*card, "ClassEdit", "مواد غذائية");
            TMatUnityGrid* units = Grid<TMatUnityGrid>(*card, "UnitsGrid");
            TMatPricesGrid* prices = Grid<TMatPricesGrid>(*card, "PricesGrid");
            TMatBarcodesGrid* barcodes = Grid<TMatBarcodesGrid>(*card, "BarcodesGrid");
            ASSERT_TRUE(units != nullptr && prices != nullptr && barcodes != nullptr);
            auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(*card, "PageControl"));
            ASSERT_NE(pages, nullptr);
            pages->SetPageIndex(1);
            vqetest::WalkSettle();
            stpwtest::TypeCell(*units, 0, *units->UnityCol, "حبة");
            stpwtest::TypeCell(*units, 0, *units->ExchangeCol, "1");
            stpwtest::TypeCell(*units, 1, *units->UnityCol, "كرتون");
            stpwtest::TypeCell(*units, 1, *units->ExchangeCol, "12");
            const struct {
                const char* Kind;
                const char* Unit;
                const char* Value;
            } typed[] = {{"سعر التجزئة", "حبة", "2.75"},
                         {"سعر التجزئة", "كرتون", "31.50"},
                         {"سعر الجملة", "حبة", "2.4"},
                         {"سعر الجملة", "كرتون", "27.6"}};
            for (Integer row = 0; row < 4; ++row) {
                stpwtest::TypeCell(*prices, row, *prices->PriceCol, typed[row].Kind);
                stpwtest::TypeCell(*prices, row, *prices->UnityCol, typed[row].Unit);
                stpwtest::TypeCell(*prices, row, *prices->ValueCol, typed[row].Value);
            }
            Keep(*card, "material-units");
            pages->SetPageIndex(3);
            vqetest::WalkSettle();
            stpwtest::TypeCell(*barcodes, 0, *barcodes->BarcodeCol, "6281007032841");
            stpwtest::TypeCell(*barcodes, 0, *barcodes->UnityCol, "حبة");
            Keep(*card, "material-barcodes");
            EXPECT_TRUE(Save(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
            material = card->ID();
            card->Close();
            vqetest::WalkSettle();
        }
        // Opened again from the menu: the last record shows what was saved.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "MaterialsCard", "TMaterialsCardForm")) {
            card->Last(true);
            vqetest::WalkSettle();
            auto* name = dynamic_cast<TCustomEdit*>(stpwtest::Named(*card, "NameEdit"));
            auto* classEdit = dynamic_cast<TCustomEdit*>(stpwtest::Named(*card, "ClassEdit"));
            ASSERT_TRUE(name != nullptr && classEdit != nullptr);
            reopened.push_back(std::to_string(card->ID()) + " " + name->Text() + " / " + classEdit->Text());
            TMatUnityGrid* units = Grid<TMatUnityGrid>(*card, "UnitsGrid");
            TMatPricesGrid* prices = Grid<TMatPricesGrid>(*card, "PricesGrid");
            TMatBarcodesGrid* barcodes = Grid<TMatBarcodesGrid>(*card, "BarcodesGrid");
            ASSERT_TRUE(units != nullptr && prices != nullptr && barcodes != nullptr);
            for (Integer row = 0; row < units->RowCount(); ++row)
                reopened.push_back(units->UnityCol->GetText(row) + " x " + units->ExchangeCol->GetText(row));
            for (Integer row = 0; row < prices->RowCount(); ++row)
                reopened.push_back(prices->PriceCol->GetText(row) + " / " + prices->UnityCol->GetText(row) + " = " +
                                   prices->ValueCol->GetText(row));
            for (Integer row = 0; row < barcodes->RowCount(); ++row)
                reopened.push_back(barcodes->BarcodeCol->GetText(row) + " / " + barcodes->UnityCol->GetText(row));
            auto* pages = dynamic_cast<TprmPageControl*>(stpwtest::Named(*card, "PageControl"));
            if (pages != nullptr) pages->SetPageIndex(1);
            vqetest::WalkSettle();
            Keep(*card, "material-again");
            card->Close();
            vqetest::WalkSettle();
        }
        // What the material uses is not deleted: the card says what uses it.
        const auto refuse = [&](const char* vSeed, const char* vClass, Int64 vID) {
            TprmDBForm* card = stpwtest::OpenCard(main, vSeed, vClass);
            if (card == nullptr) return;
            card->SetID(vID);
            vqetest::WalkSettle();
            Boxer.Boxer->Messages.clear();
            card->PostDBMessage(TprmDBForm::CM_DBDELETE);
            vqetest::WalkSettle();
            for (const std::string& text : Boxer.Boxer->Messages)
                refusals.push_back(text);
            card->Close();
            vqetest::WalkSettle();
        };
        refuse("UnitsCard", "TUnitsCardForm", made.Piece);
        refuse("MatClassesCard", "TMatClassesCardForm", made.Class);
        refuse("MatTaxesCard", "TMatTaxesCardForm", made.Tax);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(directions);
    const Int64 tax = made.Tax, materialClass = made.Class, piece = made.Piece, box = made.Box, retail = made.Retail,
                wholesale = made.Wholesale;
    ASSERT_NE(material, 0);
    const std::string id = std::to_string(material);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    EXPECT_EQ(Psql("select \"MtxName\", \"MtxCode\", trim_scale(\"MtxRate\"), \"MtxDirection\" from \"MatTaxes\""),
              "ضريبة القيمة المضافة 15%|VAT15|15|-1\n");
    EXPECT_EQ(Psql("select \"MstxMaster\", \"MstxTax\", trim_scale(\"MstxRate\") from \"MtcsTaxes\""),
              n(materialClass) + "|" + n(tax) + "|15\n");
    EXPECT_EQ(Psql("select \"ElmName\", \"ElmCode\", \"MatClass\" from \"Materials\" where \"ElmID\" = " + id),
              "حليب طويل الأجل كامل الدسم 1 لتر|2001|" + n(materialClass) + "\n");
    EXPECT_EQ(Psql("select \"MtuNumber\", \"MtuUnity\", trim_scale(\"MtuExchange\"), \"MtuIsBase\" from \"MatUnits\" "
                   "where \"MtuElement\" = " + id + " order by \"MtuNumber\""),
              "0|" + n(piece) + "|1|t\n1|" + n(box) + "|12|f\n");
    EXPECT_EQ(Psql("select \"MtpPrice\", \"MtpUnity\", \"MtpValue\" from \"MatPrices\" where \"MtpElement\" = " + id +
                   " order by \"MtpPrice\", \"MtpUnity\""),
              n(retail) + "|" + n(piece) + "|2.7500\n" + n(retail) + "|" + n(box) + "|31.5000\n" + n(wholesale) +
                  "|" + n(piece) + "|2.4000\n" + n(wholesale) + "|" + n(box) + "|27.6000\n");
    EXPECT_EQ(Psql("select \"MbrBarcode\", \"MbrUnity\" from \"MatBarcodes\" where \"MbrElement\" = " + id),
              "6281007032841|" + n(piece) + "\n");
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(reopened.front().substr(0, id.size() + 1), id + " ") << reopened.front();
    EXPECT_EQ(reopened.size(), 8u) << ::testing::PrintToString(reopened);
    const std::string inUse = prmLangs::_(std::string(
        "لا يمكن حذف السجل لانه مستخدم في:"));
    const std::string separator = prmLangs::_("، ");
    EXPECT_EQ(refusals, (std::vector<std::string>{inUse + " " + prmLangs::_("وحدات المواد") + separator +
                                                      prmLangs::_("اسعار المواد") + separator +
                                                      prmLangs::_("باركود المواد"),
                                                  inUse + " " + prmLangs::_("المواد"),
                                                  inUse + " " + prmLangs::_("فئات المواد")}));
    EXPECT_EQ(Psql("select (select count(*) from \"Units\" where \"SelmID\" = " + n(piece) +
                   ") || '|' || (select count(*) from \"MatClasses\") || '|' || (select count(*) from \"MatTaxes\")"),
              "1|1|1\n")
        << "nothing refused was deleted";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugMaterialWalkTest,
                         ::testing::Values(TSwmCase{"", true, "rtl"}, TSwmCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwmCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
