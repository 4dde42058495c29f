// The stock menu and its cards in the client as a new user meets them, in
// this process: the firm database its first start makes, the client's whole
// start-up with every plug-in beside the program, the log-in dialog and the
// main window in the language of the local option. The stock menu stands on
// the bar right after the accounting menu with its four groups; the first
// kinds' entries stand in its documents group under their names, the
// accounting kind's in the accounting menu. Every card of the cards group is
// opened by its entry's click and pictured in Arabic (right to left) and in
// English (left to right), its caption and labels read back in the language;
// a unit typed into the units card is saved and read back by psql, and
// deleted again, which nothing refuses. No message is shown on the way. A
// walk that leaves a card whose save was refused fails at once, naming the
// card and the refusal, instead of waiting on the main window.
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TSwcCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// A card of the stock menu: its seed, its form's class and its caption (the
// entry's) in both languages.
struct TSwcCard {
    const char* Seed;
    const char* Class;
    const char* Arabic;
    const char* English;
};

constexpr TSwcCard cSwcCards[] = {
    {"MaterialsCard", "TMaterialsCardForm", "المواد", "Materials"},
    {"UnitsCard", "TUnitsCardForm", "الوحدات", "Units"},
    {"PricesCard", "TPricesCardForm", "انواع الاسعار", "Price kinds"},
    {"CategoriesCard", "TCategoriesCardForm", "الاصناف", "Categories"},
    {"VarietiesCard", "TVarietiesCardForm", "الانواع", "Varieties"},
    {"WarehousesCard", "TWarehousesCardForm", "المستودعات", "Warehouses"},
    {"MatTaxesCard", "TMatTaxesCardForm", "الضرائب", "Taxes"},
    {"MatClassesCard", "TMatClassesCardForm", "فئات المواد", "Material classes"},
    {"EnttWaysCard", "TstockplugEnttWaysCardForm", "طرق التقسيط", "Instalment ways"},
};

// The entries that open windows of their own: the tools group's tree and the
// cards group's production models.
constexpr const char* cSwcOthers[] = {"MatTree", "stcProdModels"};

class TstockplugCardsWalkTest : public ::testing::TestWithParam<TSwcCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The seeds' names of the items under vItem that are seeds, in order.
    static std::vector<std::string> SeedsUnder(const TTBCustomItem& vItem) {
        std::vector<std::string> names;
        for (Integer i = 0; i < vItem.Count(); ++i)
            if (std::string name = stpwtest::SeedOf(vItem.Items(i)); !name.empty()) names.push_back(name);
        return names;
    }
    // The seeds' names of vItem's parents, nearest first.
    static std::vector<std::string> ParentsOf(const TTBCustomItem* vItem) {
        std::vector<std::string> names;
        for (const TTBCustomItem* item = vItem != nullptr ? vItem->Parent() : nullptr; item != nullptr;
             item = item->Parent())
            if (std::string name = stpwtest::SeedOf(item); !name.empty()) names.push_back(name);
        return names;
    }
};

TEST_P(TstockplugCardsWalkTest, TheStockMenuHoldsTheKindsAndOpensEveryCardInTheLanguage) {
    const TSwcCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> bar;
    std::vector<std::string> groups;
    std::string stockCaption;
    std::vector<std::string> kindPlaces;
    std::vector<std::string> opened;
    std::vector<std::string> keys;
    Int64 unit = 0;
    std::string afterSave;
    std::vector<std::string> deleteAsked;
    std::vector<std::string> others;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem& items = main.MenuBar()->Items();
        bar = SeedsUnder(items);
        for (Integer i = 0; i < items.Count(); ++i)
            if (stpwtest::SeedOf(items.Items(i)) == "StcMenu") {
                stockCaption = items.Items(i)->Caption();
                groups = SeedsUnder(*items.Items(i));
            }
        // The kinds the first log-in made, where their entries stand and under what name.
        for (const char* guid : {"SaleBill", "BuyBill", "Vouchers"}) {
            TTBCustomItem* entry = stpwtest::KindEntry(main, guid);
            const std::vector<std::string> parents = ParentsOf(entry);
            kindPlaces.push_back(std::string(guid) + ": " + (entry != nullptr ? entry->Caption() : "-") + " in " +
                                 (parents.empty() ? "-" : parents.front() + "/" + parents.back()));
        }
        for (const TSwcCard& card : cSwcCards) {
            TprmDBForm* form = stpwtest::OpenCard(main, card.Seed, card.Class);
            if (form == nullptr) continue;
            SCOPED_TRACE(card.Seed);
            opened.push_back(card.Seed);
            EXPECT_EQ(form->UseRightToLeftAlignment(), c.RightToLeft);
            EXPECT_EQ(form->Caption(), c.RightToLeft ? card.Arabic : card.English);
            std::vector<std::string> labels;
            stpwtest::LabelTexts(*form, labels);
            EXPECT_FALSE(labels.empty());
            for (const std::string& text : labels)
                if (stpwtest::LooksLikeAKey(text) || text.empty()) keys.push_back(std::string(card.Seed) + ": " + text);
            if (!labels.empty()) {
                EXPECT_EQ(labels.front(), c.RightToLeft ? "الاسم" : "Name");
            }
            const QImage picture = form->Grab();
            EXPECT_TRUE(stpwtest::ShowsSomething(picture));
            (void)stpwtest::Picture(*form, std::string("stockplug-") + card.Seed + "-" + c.Suffix);
            if (std::string(card.Seed) == "UnitsCard") {
                // A unit typed and saved, as the card's save button saves it.
                form->New();
                vqetest::WalkSettle();
                auto* name = dynamic_cast<TWinControl*>(stpwtest::Named(*form, "NameEdit"));
                ASSERT_NE(name, nullptr);
                stpwtest::TypeKeys(*name, "كرتون كبير 24 حبة");
                form->PostDBMessage(TprmDBForm::CM_DBPOST);
                vqetest::WalkSettle();
                EXPECT_EQ(form->DBState(), dbsBrowse);
                unit = form->ID();
                afterSave = Psql("select \"SelmName\" from \"Units\" where \"SelmID\" = " + std::to_string(unit));
                // Nothing uses it: the card deletes it once its question is answered yes.
                auto agreeing = std::make_shared<vqetest::TScriptedBoxer>();
                prmClasses::MsgBox()->SetMsgBoxer(agreeing);
                form->Delete();
                vqetest::WalkSettle();
                prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
                deleteAsked = agreeing->Messages;
            }
            form->Close();
            vqetest::WalkSettle();
        }
        // The other entries open their windows, which are closed again; a
        // modal one is cancelled from a timer its loop runs.
        for (const char* seed : cSwcOthers) {
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), seed);
            if (entry == nullptr) {
                others.push_back(std::string(seed) + ": no entry");
                continue;
            }
            std::vector<TCustomForm*> before;
            for (Integer i = 0; i < Application()->FormCount(); ++i)
                if (Application()->Forms(i)->Visible()) before.push_back(Application()->Forms(i));
            std::string shown;
            QTimer answer;
            QObject::connect(&answer, &QTimer::timeout, [&] {
                if (TCustomForm* modal = TCustomForm::FormOfWidget(QApplication::activeModalWidget())) {
                    shown = modal->ClassName() + " " + modal->Caption();
                    modal->SetModalResult(mrCancel);
                }
            });
            answer.start(20);
            entry->Click();
            for (int i = 0; i < 20 && shown.empty(); ++i)
                vqetest::WalkSettle();
            answer.stop();
            for (Integer i = Application()->FormCount() - 1; i >= 0; --i) {
                TCustomForm* form = Application()->Forms(i);
                if (!form->Visible() || std::find(before.begin(), before.end(), form) != before.end()) continue;
                if (shown.empty()) shown = form->ClassName() + " " + form->Caption();
                (void)stpwtest::Picture(*form, std::string("stockplug-") + seed + "-" + c.Suffix);
                form->Close();
            }
            vqetest::WalkSettle();
            others.push_back(std::string(seed) + ": " + (shown.empty() ? "nothing" : "shown"));
            if (stpwtest::LooksLikeAKey(entry->Caption())) keys.push_back(entry->Caption());
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    // The simple stock module's menu (its agent's priority 21 is below the stock's) may stand between.
    std::erase(bar, std::string("Lightstockplug"));
    const auto accounting = std::find(bar.begin(), bar.end(), "Accounts");
    ASSERT_NE(accounting, bar.end()) << ::testing::PrintToString(bar);
    ASSERT_NE(accounting + 1, bar.end());
    EXPECT_EQ(*(accounting + 1), "StcMenu") << "right after the accounting menu: " << ::testing::PrintToString(bar);
    EXPECT_EQ(stockCaption, c.RightToLeft ? "المخزون" : "Stock");
    // The reports group shows, the stock reports standing in it.
    EXPECT_EQ(groups, (std::vector<std::string>{"StcCards", "StcDocuments", "StcTools", "StcReports"}));
    const auto kindName = [this](const char* vGuid) {
        return Sql(std::string("select \"MunName\" from \"Muniments\" where \"MunGuid\" = '") + vGuid + "'");
    };
    EXPECT_EQ(kindPlaces, (std::vector<std::string>{"SaleBill: " + kindName("SaleBill") + " in StcDocuments/StcMenu",
                                                    "BuyBill: " + kindName("BuyBill") + " in StcDocuments/StcMenu",
                                                    "Vouchers: " + kindName("Vouchers") + " in VouGeneral/Accounts"}));
    std::vector<std::string> expected;
    for (const TSwcCard& card : cSwcCards)
        expected.push_back(card.Seed);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(others, (std::vector<std::string>{"MatTree: shown", "stcProdModels: shown"}));
    EXPECT_EQ(keys, std::vector<std::string>{}) << "no key shows in place of its text";
    EXPECT_NE(unit, 0);
    EXPECT_EQ(afterSave, "كرتون كبير 24 حبة\n");
    EXPECT_EQ(Psql("select count(*) from \"Units\" where \"SelmID\" = " + std::to_string(unit)), "0\n")
        << "an unused unit is deleted";
    EXPECT_EQ(deleteAsked, (std::vector<std::string>{prmLangs::_("Delete ?")})) << "the delete's question alone";
    EXPECT_EQ(Boxer.Boxer->Messages, std::vector<std::string>{}) << "no message was shown";
}

// A walk that leaves a card with a save the card refused (a unit without a
// name) does not wait for ever on the main window, which that card keeps
// from closing: the walk fails once, naming the card and the refusal the
// client showed, and the client closes; nothing was saved.
TEST_P(TstockplugCardsWalkTest, AWalkLeavingARefusedSaveFailsNamingTheCardAndTheRefusal) {
    const TSwcCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TprmDBState left = dbsBrowse;
    ::testing::TestPartResultArray failures;
    bool ran = false;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        ran = RunClient([&](TvqeMainForm& main) {
            TprmDBForm* card = stpwtest::OpenCard(main, "UnitsCard", "TUnitsCardForm");
            if (card == nullptr) return;
            card->PostDBMessage(TprmDBForm::CM_DBNEW);
            vqetest::WalkSettle();
            card->PostDBMessage(TprmDBForm::CM_DBPOST);
            vqetest::WalkSettle();
            left = card->DBState();
        });
    }
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(left, dbsNew) << "the save was refused";
    ASSERT_FALSE(Boxer.Boxer->Messages.empty()) << "the refusal was shown";
    ASSERT_EQ(failures.size(), 1) << "one failure: the main window's refused close";
    const std::string told = failures.GetTestPartResult(0).message();
    EXPECT_NE(told.find("the main window refused to close"), std::string::npos) << told;
    EXPECT_NE(told.find("TUnitsCardForm"), std::string::npos) << told;
    EXPECT_NE(told.find(::testing::PrintToString(Boxer.Boxer->Messages)), std::string::npos) << told;
    EXPECT_EQ(Psql("select count(*) from \"Units\""), "0\n") << "nothing was saved";
}

INSTANTIATE_TEST_SUITE_P(Languages, TstockplugCardsWalkTest,
                         ::testing::Values(TSwcCase{"", true, "rtl"}, TSwcCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TSwcCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
