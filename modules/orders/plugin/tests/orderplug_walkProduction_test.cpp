// Production as a new firm's administrator meets it, on the firm database
// the client's first start makes, every plug-in beside the program: a
// product and its raw material typed on the material card, its production
// model (one of it from two of the raw material) typed on the model's
// editor from the stock menu's production models, the product
// given that model and the production kind of the first log-in on
// the production models' screen (orders menu), the kind's accounts chosen on
// its settings pages; the raw material listed as converting to the product
// on the material conversions' screen; a sale request of 10 of it
// whose kind names the production dictate kind makes its dictate through the
// panel's link, which opens on the dictate's screen with the model on its
// line; there "make the product" of 4 opens the production bill, and the
// dictate read again counts 4 made, 6 left. psql reads what was stored.
#include "modules/orders/plugin/tests/orderplugWalkTesting.h"

#include "modules/orders/records/ordClasses.h"
#include "modules/orders/controls/ordGrids.h"

#include "modules/stock/grids/stcGridsItems.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeManageModels.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Types one production chain through the client's own screens, then checks what was stored and
// shown. The steps in the RunClient callback depend on their order: the materials come before the
// model, the model before the product's row, and the request before its dictate and bill. What
// each screen showed is copied into locals of the test, because the forms are closed again before
// the callback ends. The expectations after it compare those locals with one another and with rows
// read by psql. The class adds nothing to TOrdersWalk; it gives the cases their own suite name.
class TorderplugProductionWalkTest : public orderplugtest::TOrdersWalk {};

// The shown form of that document id (the production bill's screen).
TprmDBForm* OpwShownDocument(Int64 vID) {
    // A match needs both visibility and the id; the form's class is not compared. Forms that are
    // not a TprmDBForm fail the cast and are passed over.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TprmDBForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->ID() == vID)
            return form;
    // The caller takes null as "no bill on screen" and leaves billShown false.
    return nullptr;
}

TEST_P(TorderplugProductionWalkTest, AModelledMaterialsSaleRequestDictatesItsProductionAndMakesPartOfIt) {
    // Held until the test ends, since the caption expectation near the end still looks its key up
    // through prmLangs after the client has run.
    const vqetest::TStartLanguage language(GetParam().Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> keys, requestSaved;
    std::string modelCell, madeCaption;
    // The zeros here and the false flags below mean "step not reached". A failed ASSERT inside the
    // callback returns from the callback alone, so the expectations after it still run and read
    // these starting values.
    Int64 request = 0, dictate = 0, bill = 0, material = 0, rawID = 0, convertTarget = 0;
    Integer modelID = 0, prodKind = 0, kindAccount = 0, stockAccount = 0;
    Currency ordered, produced, left, producedAgain;
    bool modelsShown = false, billShown = false, dictateScreen = false;
    Integer modelsListed = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = orderplugtest::TypeSaleData(main);
        ASSERT_TRUE(data.Complete());
        material = data.Material;
        // The raw material's code 102 is what the model's raw grid and the conversions' list are
        // given later; the product is 101.
        const Int64 raw = stpwtest::TypeMaterial(main, {"سكر أبيض ناعم من مزارع القصب", "102", "مواد غذائية", "حبة",
                                                        "سعر التجزئة", "4", "6281000000026"});
        ASSERT_NE(raw, 0);
        rawID = raw;
        TstcBaseBillMuniment* production = stpwtest::FirstKind("ProdBill");
        ASSERT_NE(production, nullptr) << "the first log-in made a production kind";
        // This id is used three times more: to open the kind's settings, to find the production
        // bill, and to check the kind stored beside the product's model.
        prodKind = production->ID();
        // Its accounts chosen on its settings pages, from the stock kinds' screen.
        if (TTBCustomItem* kindsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "StcKinds")) {
            kindsEntry->Click();
            vqetest::WalkSettle();
            TvqeKindsForm* kinds = nullptr;
            // The form class alone does not settle it: the seed item's name has to be StcKinds
            // too. The loop stops at the first match.
            for (int i = Application()->FormCount() - 1; i >= 0 && kinds == nullptr; --i)
                if (auto* form = dynamic_cast<TvqeKindsForm*>(Application()->Forms(i));
                    form != nullptr && form->Visible() && form->GetSeedItem() != nullptr &&
                    form->GetSeedItem()->Name() == "StcKinds")
                    kinds = form;
            ASSERT_NE(kinds, nullptr) << "the stock kinds' screen opened";
            // Both account boxes get the same text, so the kind's account can be compared later
            // with the sale data's stock account.
            orderplugtest::TypeKindSettings(*kinds, prodKind, {"المخزون", "المخزون"});
            kinds->Close();
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the stock kinds' screen is on the menu";
        }
        // The kind is asked for again after its settings were typed, so the account comes from the
        // kind as it now stands. If no kind is found the account stays 0 and the comparison fails.
        kindAccount = stpwtest::FirstKind("ProdBill") != nullptr ? stpwtest::FirstKind("ProdBill")->Account() : 0;
        stockAccount = data.StockAccount;
        TstcBaseBillMuniment* dictateKind = stpwtest::FirstKind("ordProdDictate");
        ASSERT_NE(dictateKind, nullptr);
        // A unit of rice from two of sugar, typed on the production model's
        // editor, which "New" of the stock menu's production models opens.
        TTBCustomItem* modelsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "stcProdModels");
        ASSERT_NE(modelsEntry, nullptr) << "the production models' window is on the stock menu";
        modelsEntry->Click();
        vqetest::WalkSettle();
        auto* window = vqetest::WalkShown<TvqeManageModelsForm>();
        ASSERT_NE(window, nullptr) << "the production models' window opened";
        // Set up before the New click, because a modal editor holds that click until it closes.
        // The typing is done in this handler, and its OK click is what lets the click below
        // return.
        stpwtest::OnModal<TCustomForm>("the production model's editor", [&](TCustomForm& vEditor) {
            auto* products = dynamic_cast<TstcBilItemsGrid*>(stpwtest::Named(vEditor, "ProductsGrid"));
            auto* rawGrid = dynamic_cast<TstcBilItemsGrid*>(stpwtest::Named(vEditor, "RawGrid"));
            auto* ok = dynamic_cast<TButton*>(stpwtest::Named(vEditor, "OKBtn"));
            auto* name = dynamic_cast<TprmEdit*>(stpwtest::Named(vEditor, "NameEdit"));
            ASSERT_TRUE(products != nullptr && rawGrid != nullptr && ok != nullptr && name != nullptr)
                << vEditor.ClassName();
            prmCtrlsTest::TypeText(*name, QString::fromUtf8("نموذج إنتاج الأرز"));
            // One of 101 from two of 102. This ratio decides the bill checked at the end: making 4
            // must use 4 x 2 = 8 of the raw material.
            stpwtest::TypeCell(*products, 0, *products->BtmElementCol, "101");
            stpwtest::TypeCell(*products, 0, *products->QntCol, "1");
            stpwtest::TypeCell(*rawGrid, 0, *rawGrid->BtmElementCol, "102");
            stpwtest::TypeCell(*rawGrid, 0, *rawGrid->QntCol, "2");
            vqetest::WalkSettle();
            (void)Picture(vEditor, "production-model");
            // Untranslated keys from this and the later screens gather in one list, which is
            // compared with an empty one at the end.
            for (const std::string& key : orderplugtest::KeysShown(vEditor))
                keys.push_back(key);
            ok->Click();
        });
        window->NewBtn.Click();
        vqetest::WalkSettle();
        // Counted after the editor has closed and before the window does, while the grid can still
        // be read.
        modelsListed = window->ModelsGrid.RowCount();
        (void)Picture(*window, "production-models-window");
        window->Close();
        vqetest::WalkSettle();
        // The leading "0" keeps stoi from throwing when there is no model: max() over no rows
        // prints an empty line, which gives 0. A real id such as 7 reads as "07", still 7.
        modelID = std::stoi("0" + Psql("select max(\"MdlID\") from \"Models\" where \"MdlGuid\" = 'ProdBill'"));
        ASSERT_NE(modelID, 0) << "the model saved from its editor";

        // The production models' screen from the orders menu.
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), "OrdMatModels");
        ASSERT_NE(entry, nullptr) << "the production models' screen is on the menu";
        stpwtest::OnModal<TvqrForm>("the production models' screen", [&](TvqrForm& vForm) {
            auto* found = dynamic_cast<TOrdMatModelGrid*>(stpwtest::Named(vForm, "MatModelsGrid"));
            ASSERT_NE(found, nullptr) << vForm.ClassName();
            modelsShown = true;
            TOrdMatModelGrid& grid = *found;
            stpwtest::TypeCell(grid, 0, *grid.ElementCol, "101");
            // Only the first word of the model's name is typed. That it found the right model is
            // proved later by the model id stored in OrdMatModels.
            stpwtest::TypeCell(grid, 0, *grid.ModelCol, "نموذج");
            // The kind is also typed by its first word. With no space in the name, find gives npos
            // and substr returns the whole name.
            stpwtest::TypeCell(grid, 0, *grid.MunCol, production->Name().substr(0, production->Name().find(' ')));
            vqetest::WalkSettle();
            (void)Picture(vForm, "production-models");
            for (const std::string& key : orderplugtest::KeysShown(vForm))
                keys.push_back(key);
            vForm.OKBtn()->Click();
        });
        entry->Click();
        vqetest::WalkSettle();

        // Sugar converts to rice: the target chosen above the list, sugar typed in it.
        if (TTBCustomItem* convert = vqetest::WalkEntry(main.MenuBar()->Items(), "OrdMatConvert")) {
            stpwtest::OnModal<TvqrForm>("the material conversions' screen", [&](TvqrForm& vForm) {
                auto* target = dynamic_cast<TWinControl*>(stpwtest::Named(vForm, "ToMaterialEdit"));
                auto* list = dynamic_cast<TOrdMatConvertGrid*>(stpwtest::Named(vForm, "MatConvertGrid"));
                ASSERT_TRUE(target != nullptr && list != nullptr) << vForm.ClassName();
                stpwtest::ChooseIn(*target, "101");
                vqetest::WalkSettle();
                // Read after the choice has settled and before the form closes; it must equal the
                // product's id.
                convertTarget = list->ToMaterial();
                // Row 0 of the list is what the stored index 0 is checked against.
                stpwtest::TypeCell(*list, 0, *list->FromElementCol, "102");
                vqetest::WalkSettle();
                (void)Picture(vForm, "material-conversions");
                for (const std::string& key : orderplugtest::KeysShown(vForm))
                    keys.push_back(key);
                vForm.OKBtn()->Click();
            });
            convert->Click();
            vqetest::WalkSettle();
        } else {
            ADD_FAILURE() << "the material conversions' screen is on the menu";
        }

        // The sale request kind names the production dictate kind.
        orderplugtest::TKindSettings settings;
        // Without this setting the request's kind would name no dictate kind for the order made
        // from it below.
        settings.Orders = {{"ProdDictateMunimentEdit", dictateKind->Name()}};
        ASSERT_TRUE(orderplugtest::SetOrderKind(main, "ordSaleRequest", settings));
        // The line is 10 of material 101 at a price of 115. The quantity must reach the dictate,
        // while the price must not: the dictate's line is expected at 0.
        TCustomOrdersForm* form = orderplugtest::TypeNewOrder(main, "ordSaleRequest", "TorderplugRequestsForm",
                                                              data.Warehouse, {{"101", "10", "115"}});
        ASSERT_NE(form, nullptr);
        requestSaved = stpwtest::SaveDocument(*form, *Boxer.Boxer);
        // Browse state shows that the save went through; on failure the messages gathered while
        // saving are printed.
        ASSERT_EQ(form->DBState(), dbsBrowse) << ::testing::PrintToString(requestSaved);
        request = form->ID();
        // The link is only checked to be shown. The dictate is then made by calling the form's
        // method, which returns the new dictate's id, or 0 when none was made.
        ASSERT_NE(stpwtest::ShownLink(*form, "orders->msgMakeProdDictate"), nullptr);
        dictate = form->MakeProdDictateClick();
        vqetest::WalkSettle();
        form->Close();
        vqetest::WalkSettle();
        ASSERT_NE(dictate, 0) << "the request's dictate made";
        auto* shown = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugProdDictatesForm"));
        ASSERT_NE(shown, nullptr) << "the dictate opened on its screen";
        dictateScreen = shown->ID() == dictate;
        auto* prodGrid = dynamic_cast<TordProdDictatesGrid*>(shown->ItemsGrid());
        ASSERT_NE(prodGrid, nullptr);
        TordProdDictatesGrid& grid = *prodGrid;
        // The first line is made current before its model cell and figures are read.
        grid.SetActiveRow(0);
        modelCell = grid.ModelCol->AsString();
        // With no production figures for the row, ordered keeps its starting value and the
        // expectation of 10 fails.
        if (const TProdInfoItem* info = grid.CurrProdInfo()) ordered = info->Qnt();
        (void)Picture(*shown, "production-dictate");
        for (const std::string& key : orderplugtest::KeysShown(*shown))
            keys.push_back(key);

        // Four of the ten made.
        orderplugtest::TAnsweringScope answers(Boxer.Boxer);
        // The answer has to be waiting before the link is clicked, as the click asks for the
        // quantity. The scope lasts to the end of the callback.
        answers.Boxer->Inputs = {"4"};
        TToolLink* make = stpwtest::ShownLink(*shown, "orders->msgMakeProduct");
        ASSERT_NE(make, nullptr) << "the saved dictate's panel offers to make the product";
        madeCaption = make->Caption();
        // The line is made current again so that the click works on the order's only line.
        grid.SetActiveRow(0);
        make->Click();
        vqetest::WalkSettle();
        // The highest bill id of the production kind is the bill just made, as the walk makes no
        // other of that kind. No bill gives 0, by the same leading "0".
        bill = std::stoll("0" + Psql("select max(\"BilID\") from \"Bills\" where \"BilMuniment\" = " +
                                     std::to_string(prodKind)));
        // A zero id is not looked up, so an unmade bill cannot match a form by chance.
        if (TprmDBForm* opened = bill != 0 ? OpwShownDocument(bill) : nullptr) {
            billShown = true;
            opened->Close();
            vqetest::WalkSettle();
        }
        grid.SetActiveRow(0);
        // The dictate's screen has stayed open all along, so this shows whether its figures
        // followed the new bill.
        if (const TProdInfoItem* info = grid.CurrProdInfo()) produced = info->JurDebit();
        shown->Close();
        vqetest::WalkSettle();

        // The dictate read again.
        ordClasses::ordAgent()->RunOrder(dictate);
        vqetest::WalkSettle();
        auto* again = dynamic_cast<TCustomOrdersForm*>(stpwtest::ShownDocument("TorderplugProdDictatesForm"));
        auto* againGrid = again != nullptr ? dynamic_cast<TordProdDictatesGrid*>(again->ItemsGrid()) : nullptr;
        // A form or grid not found is not asserted here; it leaves both figures at their starting
        // values, and the expectations of 4 and 6 report it.
        if (againGrid != nullptr) {
            againGrid->SetActiveRow(0);
            if (const TProdInfoItem* info = againGrid->CurrProdInfo()) {
                producedAgain = info->JurDebit();
                left = info->Remain();
            }
            (void)Picture(*again, "production-dictate-made");
            again->Close();
            vqetest::WalkSettle();
        }
    });
    // Comes first, since the checks below mean nothing if the callback never ran.
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(modelsShown) << "the menu entry opened the production models";
    EXPECT_GE(modelsListed, 1) << "the window lists the model made";
    EXPECT_EQ(Psql("select \"MdlName\" from \"Models\" where \"MdlID\" = " + std::to_string(modelID)),
              "نموذج إنتاج الأرز\n");
    // Guards the next check: without it, two accounts left at 0 would compare as equal.
    EXPECT_NE(stockAccount, 0);
    EXPECT_EQ(kindAccount, stockAccount) << "the production kind's account chosen on its settings page";
    EXPECT_EQ(keys, std::vector<std::string>{}) << "no message key shown";
    // The select has no condition, so it also proves that there is just one row; a second would
    // add another line to the output.
    EXPECT_EQ(Psql("select concat_ws('|', \"OmmElement\", \"OmmModel\", \"OmmMuniment\") from \"OrdMatModels\""),
              std::to_string(material) + "|" + std::to_string(modelID) + "|" + std::to_string(prodKind) + "\n")
        << "the product's model and kind saved";
    EXPECT_EQ(convertTarget, material) << "the target chosen above the list";
    EXPECT_EQ(Psql("select concat_ws('|', \"OmcToElement\", \"OmcIndex\", \"OmcFromElement\") from \"OrdMatConvert\""),
              std::to_string(material) + "|0|" + std::to_string(rawID) + "\n")
        << "sugar listed first under rice";
    EXPECT_EQ(requestSaved, std::vector<std::string>{});
    EXPECT_TRUE(dictateScreen);
    // trim_scale drops trailing zeros, so the comparison does not hang on how many decimals the
    // column stores.
    EXPECT_EQ(Psql("select concat_ws('|', \"OtmElement\", trim_scale(\"OtmQnt\"), \"OtmModel\", \"OtmPrice\") from "
                   "\"OrdItems\" where \"OtmMaster\" = " +
                   std::to_string(dictate)),
              std::to_string(material) + "|10|" + std::to_string(modelID) + "|0\n")
        << "the dictate of 10 with the model, at no price";
    EXPECT_EQ(modelCell, "نموذج إنتاج الأرز");
    EXPECT_EQ(ordered, Currency(10));
    EXPECT_EQ(madeCaption, prmLangs::_("orders->msgMakeProduct"));
    ASSERT_NE(bill, 0) << "a production bill made";
    EXPECT_TRUE(billShown) << "the production bill opened on its kind's screen";
    // Ordered by line number, the product comes first with a positive quantity and the raw
    // material second with a negative one, as it leaves the stock: 4 and -(4 x 2) = -8.
    EXPECT_EQ(Psql("select string_agg(concat(\"BtmElement\", '=', trim_scale(\"BtmQnt\")), ' ' order by \"BtmNumber\") "
                   "from \"BilItems\" where \"BtmMaster\" = " +
                   std::to_string(bill)),
              std::to_string(material) + "=4 " + std::to_string(rawID) + "=-8\n")
        << "4 of rice from 8 of sugar";
    EXPECT_EQ(produced, Currency(4)) << "the screen's figures read again after the bill";
    EXPECT_EQ(producedAgain, Currency(4)) << "the dictate read again counts 4 made";
    // 10 ordered less 4 made.
    EXPECT_EQ(left, Currency(6));
}

// Each language is a case of its own and repeats the whole walk.
INSTANTIATE_TEST_SUITE_P(Languages, TorderplugProductionWalkTest,
                         ::testing::Values(orderplugtest::cArabic, orderplugtest::cEnglish),
                         orderplugtest::WalkCaseName);

} // namespace
