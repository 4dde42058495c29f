// What a stay costs, on a new firm in the client, in Arabic right to left,
// as its first administrator prices the season: the riyal, a room class at
// 345.00, a booking class, a guest, the travel agency's account "شركة
// السفر الذهبي", the hotel with three rooms, the breakfast "فطور" at 25.00
// and a reception kind are typed into their cards. From the hotel menu the
// contracts screen makes the agency's contract at 300.00 a night, the
// booking-class prices screen lists the class's prices and keeps one typed
// there when it closes, and the group bookings screen's new group takes the
// agency and the riyal for its lines' prices. psql reads every step back.
#include "modules/hotel/htlCreateDueService.h"
#include "modules/hotel/htlEditBokContract.h"
#include "modules/hotel/htlEditBokGroup.h"
#include "modules/hotel/plugin/hotelplugBookings.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/hotel/plugin/hotelplugPrices.h"
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesActions.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

void HpwTypeDay(TprmCustomDateEdit& vEdit, Integer vDays) {
    vEdit.SetText(std::string());
    stpwtest::TypeKeys(vEdit, prmDateText::DateText(TDateTime(std::floor(rtl::Now().Value) + vDays)));
}

// The shown screen named vName; nullptr when none.
TCustomForm* HpwScreen(const std::string& vName) {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TCustomForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->Name() == vName)
            return form;
    return nullptr;
}

// The screen of seed vSeed opened from the menu.
TCustomForm* HpwOpen(TvqeMainForm& vMain, const char* vSeed, const std::string& vName) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
    EXPECT_NE(entry, nullptr) << vSeed;
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    return HpwScreen(vName);
}

class ThotelplugPricingWalkTest : public ::testing::Test, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_F(ThotelplugPricingWalkTest, AnAgencysContractAndTheClassPricesAreTypedAndItsGroupPricedByThem) {
    const vqetest::TStartLanguage language("");
    const vqetest::TPluginAgents agents;
    bool typed = true;
    std::vector<std::string> keys, pictures, directions;
    std::string groupTotal;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const auto look = [&](TCustomForm& vForm, const std::string& vName) {
            for (const std::string& key : stpwtest::KeysShown(vForm)) keys.push_back(vName + ": " + key);
            pictures.push_back(stpwtest::Picture(vForm, "hotelplug-" + vName + "-rtl"));
            if (!vForm.UseRightToLeftAlignment()) directions.push_back(vName);
        };
        typed = stpwtest::TypeCurrency(main, "ريال سعودي", "SAR", "2", "1") != 0;
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        typed = vqaClasses::SpeedInsertAccount(*accounts, "شركة السفر الذهبي", "1205", 0, 0, false) != 0 && typed;
        TprmDBForm* card = stpwtest::OpenCard(main, hotelplugCards::RomClassesSeed, "ThotelplugRomClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "مزدوجة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "345.00"));
        typed = stpwtest::SaveCard(*card) && typed;
        stpwtest::CloseCard(*card);
        card = stpwtest::OpenCard(main, hotelplugCards::BokClassesSeed, "ThotelplugBokClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "إقامة"));
        typed = stpwtest::SaveCard(*card) && typed;
        stpwtest::CloseCard(*card);
        card = stpwtest::OpenCard(main, hotelplugCards::GuestsSeed, "ThotelplugGuestsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "محمد العتيبي"));
        typed = stpwtest::SaveCard(*card) && typed;
        stpwtest::CloseCard(*card);
        card = stpwtest::OpenCard(main, hotelplugCards::RoomsSeed, "ThotelplugRoomsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "فندق الواحة"));
        auto* book = dynamic_cast<TprmCustomCheckBox*>(stpwtest::Named(*card, "IsBookChk"));
        ASSERT_NE(book, nullptr);
        book->Toggle();
        vqetest::WalkSettle();
        typed = stpwtest::SaveCard(*card) && typed;
        for (const char* room : {"101", "102", "103"}) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, room));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", "فندق الواحة"));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "RomClassesEdit", "مزدوجة"));
            typed = stpwtest::SaveCard(*card) && typed;
        }
        stpwtest::CloseCard(*card);
        card = stpwtest::OpenCard(main, hotelplugCards::ServicesSeed, "ThotelplugServicesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "فطور"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "CodeEdit", "BF"));
        if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox")))
            direction->ChangeItemIndex(0, true); // income
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "25.00"));
        typed = stpwtest::SaveCard(*card) && typed;
        stpwtest::CloseCard(*card);
        TTBCustomItem* kindsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "htlKinds");
        ASSERT_NE(kindsEntry, nullptr);
        kindsEntry->Click();
        vqetest::WalkSettle();
        auto* kindsForm = vqetest::WalkShown<TvqeKindsForm>();
        ASSERT_NE(kindsForm, nullptr);
        typed = stpwtest::AddKindInDialog(*kindsForm, "htlReception", "استقبال الواحة", "1") && typed;
        kindsForm->Close();
        vqetest::WalkSettle();
        auto answers = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(answers);

        // The agency's contract: 300.00 a night of the class, for a month from yesterday.
        TCustomForm* contracts = HpwOpen(main, hotelplugPrices::ContractsSeed, "hotelplugContractsForm");
        ASSERT_NE(contracts, nullptr);
        TToolLink* newContract = stpwtest::ShownLink(*contracts, "عقد جديد");
        ASSERT_NE(newContract, nullptr);
        stpwtest::OnModal<ThtlEditBokContractForm>("the contract", [&](ThtlEditBokContractForm& vForm) {
            stpwtest::ChooseIn(vForm.AccEdit, "شركة السفر الذهبي");
            stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
            HpwTypeDay(vForm.FromDateEdit, -1);
            HpwTypeDay(vForm.ToDateEdit, 30);
            stpwtest::TypeCell(vForm.BkcntItemsGrid, 0, *vForm.BkcntItemsGrid.PriceCol, "300");
            look(vForm, "contract");
            vForm.SetModalResult(mrOk);
            if (vForm.ModalResult() == mrNone) {
                ADD_FAILURE() << "the contract was refused";
                vForm.SetModalResult(mrCancel);
            }
        });
        newContract->Click();
        vqetest::WalkSettle();
        look(*contracts, "contracts");
        contracts->Close();
        vqetest::WalkSettle();

        // The class's prices: the riyal's line typed, kept when the screen closes.
        TCustomForm* prices = HpwOpen(main, hotelplugPrices::BokPricesSeed, "hotelplugBokPricesForm");
        ASSERT_NE(prices, nullptr);
        auto* pricesGrid = dynamic_cast<ThtlBkprGrid*>(stpwtest::Named(*prices, "PricesGrid"));
        ASSERT_NE(pricesGrid, nullptr);
        auto* bokClasses = dynamic_cast<TWinControl*>(stpwtest::Named(*prices, "BokClassesEdit"));
        ASSERT_NE(bokClasses, nullptr);
        stpwtest::ChooseIn(*bokClasses, "إقامة");
        ASSERT_GE(pricesGrid->RowCount(), 1);
        stpwtest::TypeCell(*pricesGrid, 0, *pricesGrid->PriceCol, "320");
        look(*prices, "bokprices");
        prices->Close();
        vqetest::WalkSettle();

        // A new group of the agency's, its lines to be priced for the agency in riyals.
        TCustomForm* groups = HpwOpen(main, hotelplugPrices::BokGroupsSeed, "hotelplugBokGroupsForm");
        ASSERT_NE(groups, nullptr);
        TToolLink* newGroup = stpwtest::ShownLink(*groups, "مجموعه جديده");
        ASSERT_NE(newGroup, nullptr);
        stpwtest::OnModal<ThtlEditBokGroupForm>("the group", [&](ThtlEditBokGroupForm& vForm) {
            stpwtest::ChooseIn(vForm.GuestsEdit, "محمد العتيبي");
            stpwtest::ChooseIn(vForm.AccEdit, "شركة السفر الذهبي");
            stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
            HpwTypeDay(vForm.FromDateEdit, 0);
            HpwTypeDay(vForm.ToDateEdit, 2);
            groupTotal = std::to_string(vForm.BkgItemsGrid.Acc()) + "|" + std::to_string(vForm.BkgItemsGrid.Cur());
            look(vForm, "group");
            vForm.SetModalResult(mrCancel);
        });
        newGroup->Click();
        vqetest::WalkSettle();
        look(*groups, "bokgroups");
        groups->Close();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(typed) << "the reference data typed and saved";
    EXPECT_EQ(keys, std::vector<std::string>{});
    EXPECT_EQ(directions, std::vector<std::string>{}) << "every screen right to left";
    for (const std::string& picture : pictures) EXPECT_TRUE(stpwtest::PictureNotBlank(picture)) << picture;
    const std::string ids = "(select \"RmcsID\" from \"RomClasses\" limit 1), (select \"BkcsID\" from \"BokClasses\" "
                            "limit 1), (select \"ElmID\" from \"Elements\" where \"ElmName\" = 'شركة السفر الذهبي'), "
                            "(select \"CurID\" from \"Currencies\" limit 1)";
    EXPECT_EQ(Psql("select fnRomPrice(" + ids + ")"), "300.0000\n") << "the agency's contract";
    EXPECT_EQ(Psql("select \"BkprPrice\" from \"BokPrices\""), "320.0000\n") << "kept when the screen closed";
    EXPECT_EQ(groupTotal, Psql("select (select \"ElmID\" from \"Elements\" where \"ElmName\" = 'شركة السفر الذهبي') "
                               "|| '|' || (select \"CurID\" from \"Currencies\" limit 1)")
                              .substr(0, groupTotal.size()))
        << "the group's lines priced for the account and currency picked";
}

} // namespace
