// A supplier's price list entered in the client as a user enters it, in
// this process: the firm database its first start makes, the reference data
// a firm keeps before its first bill typed into the stock menu's cards, the
// supplier typed by the accounts' quick writer, then the supplier prices
// screen opened from the stock menu's cards group: the supplier chosen by
// name, a note typed and two lines typed into its lines grid (each
// material's code, which brings its unit and the unit's size, and the
// price), saved by the screen's save command. Opened again from the menu,
// its last list shows what was saved; psql reads the list and its lines
// back, each line stamped with the list's supplier, date and note; deleting
// the list takes its lines with it. Pictured in Arabic (right to left) and
// in English (left to right).
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"

#include "modules/stock/grids/stcGridsLimits.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using TSwmCase = stpwtest::TSwmCase;

class TstockplugSupplierPricesWalkTest : public stpwtest::TReferenceWalk {};

TEST_P(TstockplugSupplierPricesWalkTest, ASuppliersPriceListIsTypedSavedShownAgainAndDeletedWithItsLines) {
    const TSwmCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    stpwtest::TFirstSaleData data;
    Integer supplier = 0;
    Int64 second = 0;
    Int64 list = 0;
    bool directions = false;
    std::string caption;
    std::vector<std::string> typed;
    std::vector<std::string> reopened;
    std::string stored;
    std::string afterDelete;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        data = stpwtest::TypeFirstSaleData(main);
        ASSERT_TRUE(data.Complete());
        second = stpwtest::TypeMaterial(main, {"سكر أبيض ناعم عبوة خمسة كيلو", "102", "مواد غذائية", "حبة",
                                               "سعر التجزئة", "25", "6281000000026"});
        ASSERT_NE(second, 0);
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        supplier = vqaClasses::SpeedInsertAccount(*accounts, "شركة الواحة للتوريدات الغذائية", "2101", 0, 0, false);
        ASSERT_NE(supplier, 0);

        TprmDBForm* card = stpwtest::OpenCard(main, "ManageMatSupPrices", "TstockplugSupplierPricesForm");
        ASSERT_NE(card, nullptr);
        directions = card->UseRightToLeftAlignment() == c.RightToLeft;
        caption = card->Caption();
        card->PostDBMessage(TprmDBForm::CM_DBNEW);
        vqetest::WalkSettle();
        ASSERT_EQ(card->DBState(), dbsNew);
        Choose(*card, "AccountEdit", "شركة الواحة للتوريدات الغذائية");
        Type(*card, "NoteEdit", "عرض أسعار الربع الأول");
        TstcMspGrid* grid = Grid<TstcMspGrid>(*card, "PricesGrid");
        ASSERT_NE(grid, nullptr);
        stpwtest::TypeCell(*grid, 0, *grid->BtmElementCol, "101");
        stpwtest::TypeCell(*grid, 0, *grid->PriceCol, "98.75");
        stpwtest::TypeCell(*grid, 1, *grid->BtmElementCol, "102");
        stpwtest::TypeCell(*grid, 1, *grid->PriceCol, "21.5");
        for (Integer row = 0; row < 2; ++row)
            typed.push_back(grid->UnityCol->GetText(row) + " x " + grid->UntSizeCol->GetText(row));
        Keep(*card, "supplierprices");
        EXPECT_TRUE(Save(*card)) << ::testing::PrintToString(Boxer.Boxer->Messages);
        list = card->ID();
        stored = Psql("select d.\"MsdAccount\", d.\"MsdNote\", d.\"MsdDate\"::date = current_date, p.\"MspNumber\", "
                      "p.\"MspIndex\", p.\"MspElement\", p.\"MspAccount\", p.\"MspUnity\", trim_scale(p.\"MspUntSize\"::numeric), "
                      "p.\"MspValue\", p.\"MspNote\", p.\"MspDate\" = d.\"MsdDate\" from \"MatSupDocs\" d join \"MatSupPrices\" p "
                      "on p.\"MspMaster\" = d.\"MsdID\" order by p.\"MspNumber\"");
        stpwtest::CloseCard(*card);

        // Opened again from the menu: the last list shows what was saved.
        card = stpwtest::OpenCard(main, "ManageMatSupPrices", "TstockplugSupplierPricesForm");
        ASSERT_NE(card, nullptr);
        card->Last(true);
        vqetest::WalkSettle();
        auto* account = dynamic_cast<TCustomEdit*>(stpwtest::Named(*card, "AccountEdit"));
        auto* note = dynamic_cast<TCustomEdit*>(stpwtest::Named(*card, "NoteEdit"));
        grid = Grid<TstcMspGrid>(*card, "PricesGrid");
        ASSERT_TRUE(account != nullptr && note != nullptr && grid != nullptr);
        reopened.push_back(std::to_string(card->ID()) + " " + account->Text() + " / " + note->Text());
        for (Integer row = 0; row < grid->RowCount(); ++row)
            if (!grid->BtmElementCol->GetText(row).empty())
                reopened.push_back(grid->BtmElementCol->GetText(row) + " / " + grid->UnityCol->GetText(row) + " = " +
                                   grid->PriceCol->GetText(row));
        Keep(*card, "supplierprices-again");
        // Deleted, the question answered yes: its lines go with it.
        auto yes = std::make_shared<stpwtest::TYesBoxer>();
        const std::shared_ptr<IMsgBoxer> before = prmClasses::MsgBox()->MsgBoxer();
        prmClasses::MsgBox()->SetMsgBoxer(yes);
        card->PostDBMessage(TprmDBForm::CM_DBDELETE);
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(before);
        afterDelete = Psql("select (select count(*) from \"MatSupDocs\") || '|' || (select count(*) from "
                           "\"MatSupPrices\")");
        stpwtest::CloseCard(*card);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(directions);
    EXPECT_EQ(caption, c.RightToLeft ? "اسعار الموردين" : prmLangs::_("اسعار الموردين"));
    EXPECT_FALSE(stpwtest::LooksLikeAKey(caption)) << caption;
    EXPECT_EQ(typed, (std::vector<std::string>{"حبة x 1", "حبة x 1"})) << "each material brought its unit and its size";
    ASSERT_NE(list, 0);
    const auto n = [](Int64 vID) { return std::to_string(vID); };
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(reopened.front(), n(list) + " 2101 – شركة الواحة للتوريدات الغذائية / عرض أسعار الربع الأول")
        << "the supplier shown by code and name, and the note";
    EXPECT_EQ(reopened.size(), 3u) << ::testing::PrintToString(reopened);
    const std::string head = n(supplier) + "|عرض أسعار الربع الأول|t|";
    const std::string tail = "|" + n(supplier) + "|" + n(data.Unit) + "|1|";
    EXPECT_EQ(stored, head + "0|0|" + n(data.Material) + tail + "98.7500|عرض أسعار الربع الأول|t\n" + head + "1|0|" +
                          n(second) + tail + "21.5000|عرض أسعار الربع الأول|t\n")
        << "each line under the list, stamped with its supplier, date and note";
    EXPECT_EQ(afterDelete, "0|0\n") << "the list and its lines were deleted";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugSupplierPricesWalkTest,
                         ::testing::Values(TSwmCase{"", true, "rtl"}, TSwmCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwmCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
