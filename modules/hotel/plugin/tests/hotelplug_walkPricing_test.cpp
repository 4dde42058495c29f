// What a stay costs, on a new firm in the client, as its first administrator
// prices the season, in Arabic right to left and English left to right: the
// riyal, a room class at 345.00, the night "مبيت" at 300.00 and the
// breakfast "فطور" at 25.00 on the services card, a booking class billed as
// the night, a guest, the travel agency's account "شركة السفر الذهبي", the
// hotel with three rooms and a reception kind are typed into their cards.
// From the hotel menu the contracts screen makes the agency's contract at
// 300.00 a night, the booking-class prices screen keeps a price typed there
// when it closes, and the group bookings screen's new group of three rooms
// for the agency, typed into its lines grid, is priced by the contract and
// turned into three bookings. Each is given its room ("تغيير الغرفه") and
// shows on the reception plan; the first takes the breakfast from its second
// night ("خدمة للحجز", the breakfast picked among the services), its
// nights' dues ("توليد الاستحقاقات") and a drink of the minibar ("بيع
// للحجز"), sold on the sale kind set on the reception kind's settings page.
// psql reads every step back, the money exactly.
#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/forms/htlCreateDueService.h"
#include "modules/hotel/forms/htlCreateDues.h"
#include "modules/hotel/forms/htlCreateSales.h"
#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/forms/htlEditBokContract.h"
#include "modules/hotel/forms/htlEditBokGroup.h"
#include "modules/hotel/controls/htlSelectBookings.h"
#include "modules/hotel/plugin/hotelplugBookings.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/hotel/plugin/hotelplugPrices.h"
#include "modules/hotel/plugin/hotelplugReception.h"
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugDocumentsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/vqeMuniments.h"

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/tests/prmGridsTestKeys.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkKeys.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Replaces the edit's text with the day vDays from today, typed as keys the way a user would: -1
// gives yesterday, 3 the third day ahead. The contract's dates, the group's dates and the
// breakfast's first day are entered through it.
void HpwTypeDay(TprmCustomDateEdit& vEdit, Integer vDays) {
    // Emptied first, so that the typed keys don't mix with a date the edit already shows.
    vEdit.SetText(std::string());
    // The floor drops the time of day before the days are added: a clock value of 45000.75 with
    // vDays 1 gives 45001, a whole day.
    stpwtest::TypeKeys(vEdit, prmDateText::DateText(TDateTime(std::floor(rtl::Now().Value) + vDays)));
}

// The shown screen named vName; nullptr when none.
TCustomForm* HpwScreen(const std::string& vName) {
    // Searched from the list's end, so if two visible forms bear the name, the later one in the
    // list is returned. Hidden forms are passed over.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TCustomForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->Name() == vName)
            return form;
    return nullptr;
}

// The screen of seed vSeed opened from the menu.
TCustomForm* HpwOpen(TvqeMainForm& vMain, const char* vSeed, const std::string& vName) {
    TTBCustomItem* entry = vqetest::WalkEntry(vMain.MenuBar()->Items(), vSeed);
    // EXPECT and not ASSERT, because gtest's ASSERT macros return nothing and so don't compile in
    // a function that returns a pointer. The null return lets the caller stop with its own ASSERT.
    EXPECT_NE(entry, nullptr) << vSeed;
    if (entry == nullptr) return nullptr;
    entry->Click();
    vqetest::WalkSettle();
    // Found by the form's name and not by the seed. The wait above comes first, so that a screen
    // still opening is not missed.
    return HpwScreen(vName);
}

// One run of the walk. RightToLeft is what the screens are expected to show, while Suffix names
// both the gtest instance and the pictures, so the two runs' pictures carry different names.
struct THpwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// The same day count as HpwTypeDay, written as year, month and day, the way the queries below
// return a date cast to text. A day typed with 1 is thus checked with HpwIsoDay(1).
std::string HpwIsoDay(Integer vDays) {
    return rtl::FormatDateTime("yyyy-mm-dd", TDateTime(std::floor(rtl::Now().Value) + vDays));
}

// Joins gtest's parameters with the stock plug-in's walk, which supplies RunClient, Psql and
// Boxer. SetUp starts that walk anew for each language, so neither run builds on the records of
// the other.
class ThotelplugPricingWalkTest : public ::testing::TestWithParam<THpwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    // gtest calls TearDown even when the body stopped at a fatal failure, so the walk is ended in
    // that case too.
    void TearDown() override { EndStockplugWalk(); }
};

// The walk inside RunClient only does the steps and notes what it saw in the locals; most checks
// follow once the client is done. An ASSERT inside the lambda leaves the lambda alone, so the
// checks after it still run, and locals that were never filled fail there.
TEST_P(ThotelplugPricingWalkTest, AnAgencysGroupPricedByItsContractBecomesBookingsOnThePlanWithTheirCharges) {
    const THpwCase& c = GetParam();
    // Both objects are made before the client starts and live until the test ends, so the language
    // holds for the whole walk.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    // Turns false at the first failed entry and stays so. The later lines put the call before "&&
    // typed", since the other order would skip the remaining entries after one failure.
    bool typed = true;
    std::vector<std::string> keys, pictures, directions;
    // groupTotal holds the account and currency the group's grid took, joined by a bar, and not a
    // sum. groupLine holds price, count and total as text.
    std::string groupTotal, groupLine, breakfastPrice;
    Integer placed = 0, onPlan = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        // Collects a screen's untranslated keys, its picture and a wrong direction without
        // stopping the walk. Entries carry the screen's name, so a failure at the end tells where
        // it arose; keys and directions must both end up empty.
        const auto look = [&](TCustomForm& vForm, const std::string& vName) {
            for (const std::string& key : stpwtest::KeysShown(vForm)) keys.push_back(vName + ": " + key);
            pictures.push_back(stpwtest::Picture(vForm, "hotelplug-" + vName + "-" + c.Suffix));
            if (vForm.UseRightToLeftAlignment() != c.RightToLeft) directions.push_back(vName);
        };
        // The reference data is entered in the order it is needed, since later cards choose
        // earlier records by name: currency and accounts, then services before the booking class,
        // and the room class and hotel before the rooms.
        typed = stpwtest::TypeCurrency(main, "ريال سعودي", "SAR", "2", "1") != 0;
        TAccAgent* accounts = vqaClasses::AccAgent();
        ASSERT_NE(accounts, nullptr);
        typed = vqaClasses::SpeedInsertAccount(*accounts, "شركة السفر الذهبي", "1205", 0, 0, false) != 0 && typed;
        TprmDBForm* card = stpwtest::OpenCard(main, hotelplugCards::RomClassesSeed, "ThotelplugRomClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "مزدوجة"));
        // This price differs from the contract's 300 on purpose of the check below: a group line
        // priced from the room class would read 345 and fail.
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "345.00"));
        typed = stpwtest::SaveCard(*card) && typed;
        stpwtest::CloseCard(*card);
        // The night, the breakfast and the minibar's drink, sold as services at their own prices.
        typed = vqaClasses::SpeedInsertAccount(*accounts, "إيرادات الميني بار", "4102", 0, 0, false) != 0 && typed;
        card = stpwtest::OpenCard(main, hotelplugCards::ServicesSeed, "ThotelplugServicesCardForm");
        ASSERT_NE(card, nullptr);
        // One card form takes the three services in turn. The night is what the booking class
        // bills, the breakfast is added to a booking later, and the drink is sold to it; their
        // different names and prices tell them apart in the entries read back.
        for (const auto& [name, code, price] : std::vector<std::tuple<const char*, const char*, const char*>>{
                 {"مبيت", "N1", "300.00"}, {"فطور", "BF", "25.00"}, {"مشروب غازي", "MB", "7.50"}}) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, name));
            ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "CodeEdit", code));
            if (auto* direction = dynamic_cast<TprmCustomComboBox*>(stpwtest::Named(*card, "DirectionBox")))
                direction->ChangeItemIndex(0, true); // income
            ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", price));
            // Chosen by name, so the account has to be inserted before this card is filled. It is
            // also the account the sale's voucher must credit at the end.
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "SrvAccEdit", "إيرادات الميني بار"));
            typed = stpwtest::SaveCard(*card) && typed;
        }
        stpwtest::CloseCard(*card);
        card = stpwtest::OpenCard(main, hotelplugCards::BokClassesSeed, "ThotelplugBokClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "إقامة"));
        // This link makes the nights' dues appear under "مبيت" in the booking's entries. The
        // service must already be saved to be found here.
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ServiceEdit", "مبيت"));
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
        // Toggle flips the box and doesn't set it, so what is saved depends on the state a new
        // card starts with. The hotel is saved before the rooms, which choose it as their parent.
        book->Toggle();
        vqetest::WalkSettle();
        typed = stpwtest::SaveCard(*card) && typed;
        // Three rooms for the three bookings of the group. The same names are used again in the
        // room changes and in the expected query results, so they must be changed together.
        for (const char* room : {"101", "102", "103"}) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, room));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", "فندق الواحة"));
            ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "RomClassesEdit", "مزدوجة"));
            typed = stpwtest::SaveCard(*card) && typed;
        }
        stpwtest::CloseCard(*card);
        TTBCustomItem* kindsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), "htlKinds");
        ASSERT_NE(kindsEntry, nullptr);
        kindsEntry->Click();
        vqetest::WalkSettle();
        auto* kindsForm = vqetest::WalkShown<TvqeKindsForm>();
        ASSERT_NE(kindsForm, nullptr);
        // The kind has to exist before its own menu entry can be looked up in the next block.
        typed = stpwtest::AddKindInDialog(*kindsForm, "htlReception", "استقبال الواحة", "1") && typed;
        kindsForm->Close();
        vqetest::WalkSettle();
        // The reception kind sells on the firm's sale kind: its settings page, the kind's entry chosen with Shift held.
        {
            TTBCustomItem* receptionKind = stpwtest::KindEntry(main, "htlReception");
            ASSERT_NE(receptionKind, nullptr) << "the reception kind's entry";
            const TstcBaseBillMuniment* saleKind = stpwtest::FirstKind("SaleBill");
            ASSERT_NE(saleKind, nullptr) << "a new firm's sale kind";
            const std::string saleName = saleKind->Name();
            bool shown = false;
            // The handler is set before the click that opens the dialog. It holds references to
            // saleName and shown, so the wait for it stays inside this block, where both are
            // alive.
            stpwtest::OnModal<TvqeMunPropsForm>("the reception kind's settings", [&](TvqeMunPropsForm& vDialog) {
                // Set ahead of the checks, so that a failed ASSERT below, which leaves only this
                // handler, doesn't keep the outer loop waiting for its full time.
                shown = true;
                // The plug-in's page, known here by its class name (the tests link the libraries, not the plug-in).
                TCustomMunForm* page = nullptr;
                for (TCustomMunForm* each : vDialog.Pages())
                    if (each->ClassName() == "ThotelplugReceptionMunPropsForm") page = each;
                ASSERT_NE(page, nullptr) << "the reception page";
                auto* edit = dynamic_cast<TWinControl*>(stpwtest::Named(*page, "SaleMunimentEdit"));
                ASSERT_NE(edit, nullptr);
                stpwtest::ChooseIn(*edit, saleName);
                look(vDialog, "receptionkind");
                ASSERT_NE(vDialog.OkBtn(), nullptr);
                vDialog.OkBtn()->Click();
            });
            // Declared before the click and alive to the end of the block, so the key covers both
            // the click and the wait for the dialog.
            const vqetest::THeldKey shift(0x10);
            receptionKind->Click();
            QElapsedTimer waiting;
            waiting.start();
            // Waits at most 20000 milliseconds. Running out of time does not stop the loop with an
            // error; the EXPECT after it reports that the dialog never came.
            while (!shown && waiting.elapsed() < 20000)
                vqetest::WalkSettle();
            // shown turns true at the handler's first line, before OK is clicked, so one more wait
            // lets the dialog's closing finish.
            vqetest::WalkSettle();
            EXPECT_TRUE(shown) << "the kind's settings";
        }
        // From here on messages go to a boxer of this walk's own. The walk's last line puts the
        // usual one back.
        auto answers = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(answers);

        // The agency's contract: 300.00 a night of the class, for a month from yesterday.
        TCustomForm* contracts = HpwOpen(main, hotelplugPrices::ContractsSeed, "hotelplugContractsForm");
        ASSERT_NE(contracts, nullptr);
        // The Arabic text is passed in both languages' runs, so a change to the link's source text
        // has to be followed here.
        TToolLink* newContract = stpwtest::ShownLink(*contracts, "عقد جديد");
        ASSERT_NE(newContract, nullptr);
        stpwtest::OnModal<ThtlEditBokContractForm>("the contract", [&](ThtlEditBokContractForm& vForm) {
            stpwtest::ChooseIn(vForm.AccEdit, "شركة السفر الذهبي");
            stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
            // The group below stays from day 0 to day 3, which lies wholly within the contract's
            // days -1 to 30, so the contract applies to each of its nights.
            HpwTypeDay(vForm.FromDateEdit, -1);
            HpwTypeDay(vForm.ToDateEdit, 30);
            stpwtest::TypeCell(vForm.BkcntItemsGrid, 0, *vForm.BkcntItemsGrid.PriceCol, "300");
            look(vForm, "contract");
            vForm.SetModalResult(mrOk);
            // A form that refuses OK sets its result back to mrNone. The failure is then noted and
            // the dialog cancelled, as it would otherwise stay open and hold up the walk. The
            // later dialogs follow the same pattern.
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
        // The typing below goes to row 0, so choosing the class must first have given the grid a
        // line.
        ASSERT_GE(pricesGrid->RowCount(), 1);
        // No save button is pressed: closing the screen must store the price. 320 also differs
        // from the contract's 300, so the price check at the end shows that the contract goes
        // before the class's price.
        stpwtest::TypeCell(*pricesGrid, 0, *pricesGrid->PriceCol, "320");
        look(*prices, "bokprices");
        prices->Close();
        vqetest::WalkSettle();

        // A group of three rooms for the agency, its line typed, priced by the contract, saved.
        TCustomForm* groups = HpwOpen(main, hotelplugPrices::BokGroupsSeed, "hotelplugBokGroupsForm");
        ASSERT_NE(groups, nullptr);
        TToolLink* newGroup = stpwtest::ShownLink(*groups, "مجموعه جديده");
        ASSERT_NE(newGroup, nullptr);
        stpwtest::OnModal<ThtlEditBokGroupForm>("the group", [&](ThtlEditBokGroupForm& vForm) {
            stpwtest::ChooseIn(vForm.GuestsEdit, "محمد العتيبي");
            stpwtest::ChooseIn(vForm.AccEdit, "شركة السفر الذهبي");
            stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
            // Day 0 to day 3 makes three nights, on days 0, 1 and 2. The dues read back at the end
            // follow from these two lines.
            HpwTypeDay(vForm.FromDateEdit, 0);
            HpwTypeDay(vForm.ToDateEdit, 3);
            // Read before a line is typed, to show that the grid already has the account and
            // currency it needs to find the contract's price.
            groupTotal = std::to_string(vForm.BkgItemsGrid.Acc()) + "|" + std::to_string(vForm.BkgItemsGrid.Cur());
            TBkgItemsGrid& grid = vForm.BkgItemsGrid;
            prmGridsTest::TypeCell(grid, 0, *grid.RomClassCol, "مزدوجة");
            prmGridsTest::TypeCell(grid, 0, *grid.BokClassCol, "إقامة");
            // Class, booking class and count are typed but the price is not, so the price read
            // below is the one the grid found by itself.
            prmGridsTest::TypeCell(grid, 0, *grid.CountCol, "3");
            // The columns give the values of the active row, so it is set before they are read.
            grid.SetActiveRow(0);
            // Gives 300, 3 and 900: the total is price times rooms for one night. The three nights
            // don't enter into it, or it would be 2700.
            groupLine = rtl::CurrToStr(grid.PriceCol->AsCurrency()) + "x" + rtl::CurrToStr(grid.CountCol->AsCurrency()) +
                        "=" + rtl::CurrToStr(grid.TotalCol->AsCurrency());
            look(vForm, "group");
            vForm.SetModalResult(mrOk);
            if (vForm.ModalResult() == mrNone) {
                ADD_FAILURE() << "the group was refused";
                vForm.SetModalResult(mrCancel);
            }
        });
        newGroup->Click();
        vqetest::WalkSettle();
        auto* groupsGrid = dynamic_cast<ThtlBokGroupsGrid*>(stpwtest::Named(*groups, "GroupsGrid"));
        ASSERT_NE(groupsGrid, nullptr);
        // The firm is new, so the group just saved must be the only one, and row 0 can be taken
        // without a search.
        ASSERT_EQ(groupsGrid->RowCount(), 1);
        groupsGrid->SetCurRow(0);
        TToolLink* createBookings = stpwtest::ShownLink(*groups, "انشاء الحجوزات");
        ASSERT_NE(createBookings, nullptr);
        createBookings->Click();
        vqetest::WalkSettle();
        look(*groups, "bokgroups");
        groups->Close();
        vqetest::WalkSettle();

        // Each of the group's bookings given its room: picked among the live ones, its room chosen.
        TTBCustomItem* changeRoom = vqetest::WalkEntry(main.MenuBar()->Items(), htlBokActions::SeedName("ChangeRoom"));
        ASSERT_NE(changeRoom, nullptr);
        for (const char* room : {"101", "102", "103"}) {
            SCOPED_TRACE(room);
            // One click leads to two dialogs, first the picker and then the room change, so both
            // handlers are set before it.
            stpwtest::OnModal<ThtlSelectBookingsForm>("the bookings picker", [&](ThtlSelectBookingsForm& vForm) {
                ThtlBookingsGrid& grid = vForm.BookingsGrid;
                for (Integer row = 0; row < grid.RowCount(); ++row) {
                    grid.SetActiveRow(row);
                    // Takes the first booking that has no room yet. Since each round gives one
                    // booking a room, the next round passes over it and the three rooms go to
                    // three different bookings.
                    if (grid.RoomCol->AsData() == 0) {
                        // SetActiveRow only moves the row the columns read from; this makes the
                        // row the grid's current one, which the picker hands on.
                        grid.SetCurRow(row);
                        break;
                    }
                }
                // Return accepts the picker's current row. The key is a named variable because
                // PreviewKeyDown takes it along with the shift state, and its result is not
                // needed.
                Word key = tkKeys::VkReturn;
                (void)vForm.PreviewKeyDown(key, {});
            });
            stpwtest::OnModal<ThtlBokActionsForm>("the room change", [&](ThtlBokActionsForm& vForm) {
                stpwtest::ChooseIn(vForm.RoomsEdit, room);
                vForm.SetModalResult(mrOk);
                if (vForm.ModalResult() == mrNone) {
                    ADD_FAILURE() << "the room change was refused";
                    vForm.SetModalResult(mrCancel);
                } else {
                    // Counted only when the form accepted OK, so a refused change leaves the count
                    // below 3.
                    ++placed;
                }
            });
            changeRoom->Click();
            vqetest::WalkSettle();
        }
        // The reception plan shows them in their rooms.
        TCustomForm* reception = HpwOpen(main, hotelplugReception::SeedName, "hotelplugReceptionForm");
        ASSERT_NE(reception, nullptr);
        // The plan is reached by walking the screen's controls and picking it by type. Only items
        // that have a part item are counted, and three are expected.
        prmCtrls::WalkControlsPostOrder(reception, [&](TControl* vControl) {
            if (auto* plan = dynamic_cast<TvqeReceptionManager*>(vControl))
                for (const auto& item : plan->Items()) onPlan += item->PartItem() != nullptr ? 1 : 0;
        });
        reception->Close();
        vqetest::WalkSettle();

        // Room 101's booking: the breakfast from its second night, then its nights' dues.
        TCustomForm* bookings = HpwOpen(main, hotelplugBookings::SeedName, "hotelplugBookingsForm");
        ASSERT_NE(bookings, nullptr);
        auto* bookingsGrid = dynamic_cast<ThtlBookingsGrid*>(stpwtest::Named(*bookings, "BookingsGrid"));
        ASSERT_NE(bookingsGrid, nullptr);
        // Makes room 101's booking the current row and tells whether it was found. It is called
        // again before each of the three actions, so none relies on the row left after the dialog
        // before it. Among the rooms 101, 102 and 103 the text "101" matches just one.
        const auto toRoom101 = [&] {
            for (Integer row = 0; row < bookingsGrid->RowCount(); ++row) {
                bookingsGrid->SetActiveRow(row);
                if (bookingsGrid->RoomCol->AsString().find("101") != std::string::npos) {
                    bookingsGrid->SetCurRow(row);
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(toRoom101());
        TToolLink* service = stpwtest::ShownLink(*bookings, "خدمة للحجز");
        ASSERT_NE(service, nullptr);
        stpwtest::OnModal<ThtlCreateDueServiceForm>("the breakfast", [&](ThtlCreateDueServiceForm& vForm) {
            stpwtest::ChooseIn(vForm.ElementsEdit, "فطور");
            // Day 1 is the stay's second night, so the breakfast's entry must bear tomorrow's date
            // and not the arrival's.
            HpwTypeDay(vForm.FromDateEdit, 1);
            // Read after the service is picked and with no price typed, so it shows what the form
            // filled in: 25, the service's own price.
            breakfastPrice = rtl::CurrToStr(vForm.PriceEdit.AsCurrency());
            for (const std::string& key : stpwtest::KeysShown(vForm)) keys.push_back("service: " + key);
            vForm.SetModalResult(mrOk);
            if (vForm.ModalResult() == mrNone) {
                ADD_FAILURE() << "the breakfast was refused";
                vForm.SetModalResult(mrCancel);
            }
        });
        service->Click();
        vqetest::WalkSettle();
        ASSERT_TRUE(toRoom101());
        TToolLink* dues = stpwtest::ShownLink(*bookings, "توليد الاستحقاقات");
        ASSERT_NE(dues, nullptr);
        // Accepted as it opens, with nothing typed: the days and prices of the dues come from the
        // booking itself.
        stpwtest::OnModal<ThtlCreateDuesForm>("the nights' dues", [&](ThtlCreateDuesForm& vForm) {
            for (const std::string& key : stpwtest::KeysShown(vForm)) keys.push_back("dues: " + key);
            vForm.SetModalResult(mrOk);
            if (vForm.ModalResult() == mrNone) {
                ADD_FAILURE() << "the dues were refused";
                vForm.SetModalResult(mrCancel);
            }
        });
        dues->Click();
        vqetest::WalkSettle();
        ASSERT_TRUE(toRoom101());
        TToolLink* sale = stpwtest::ShownLink(*bookings, "بيع للحجز");
        ASSERT_NE(sale, nullptr);
        stpwtest::OnModal<ThtlCreateSalesForm>("the minibar sale", [&](ThtlCreateSalesForm& vForm) {
            // Only the drink is chosen. Its price of 7.50, the date and the account reach the bill
            // from the form and the booking, and the bill query below checks them.
            stpwtest::ChooseIn(vForm.ElementsEdit, "مشروب غازي");
            for (const std::string& key : stpwtest::KeysShown(vForm)) keys.push_back("sale: " + key);
            vForm.SetModalResult(mrOk);
            if (vForm.ModalResult() == mrNone) {
                ADD_FAILURE() << "the sale was refused";
                vForm.SetModalResult(mrCancel);
            }
        });
        sale->Click();
        vqetest::WalkSettle();
        bookings->Close();
        vqetest::WalkSettle();
        // Puts back the boxer the walk began with, before the client ends.
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
    });
    // Here ASSERT leaves the test itself, as there is nothing to check if the walk never ran.
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(typed) << "the reference data typed and saved";
    // Compared with an empty list and not by size, so that a failure prints the entries and the
    // screens they came from.
    EXPECT_EQ(keys, std::vector<std::string>{});
    EXPECT_EQ(directions, std::vector<std::string>{}) << "every screen in the language's direction";
    for (const std::string& picture : pictures) EXPECT_TRUE(stpwtest::PictureNotBlank(picture)) << picture;
    // The four arguments of fnRomPrice in order: room class, booking class, account, currency. The
    // walk made one class of each sort, so "limit 1" finds it.
    const std::string ids = "(select \"RmcsID\" from \"RomClasses\" limit 1), (select \"BkcsID\" from \"BokClasses\" "
                            "limit 1), (select \"ElmID\" from \"Elements\" where \"ElmName\" = 'شركة السفر الذهبي'), "
                            "(select \"CurID\" from \"Currencies\" limit 1)";
    // 300 comes back although the room class costs 345 and the booking class 320.
    EXPECT_EQ(Psql("select fnRomPrice(" + ids + ")"), "300.0000\n") << "the agency's contract";
    // The whole output is compared, so a second price line would fail as well as a wrong price.
    EXPECT_EQ(Psql("select \"BkprPrice\" from \"BokPrices\""), "320.0000\n") << "kept when the screen closed";
    // Psql's output ends in a line break. Cutting it to the length of groupTotal drops that:
    // "57|1" and a line break become "57|1".
    EXPECT_EQ(groupTotal, Psql("select (select \"ElmID\" from \"Elements\" where \"ElmName\" = 'شركة السفر الذهبي') "
                               "|| '|' || (select \"CurID\" from \"Currencies\" limit 1)")
                              .substr(0, groupTotal.size()))
        << "the group's lines priced for the account and currency picked";
    // Both sides are written by CurrToStr, so the check doesn't depend on how amounts are
    // formatted.
    EXPECT_EQ(groupLine, rtl::CurrToStr(Currency(300)) + "x" + rtl::CurrToStr(Currency(3)) + "=" +
                             rtl::CurrToStr(Currency(900)))
        << "the typed line priced by the agency's contract";
    EXPECT_EQ(Psql("select \"BkgState\" || '|' || \"BkgRomCount\" || '|' || \"BkgFromDate\"::date || '|' || "
                   "\"BkgToDate\"::date from \"BokGroups\""),
              "100|3|" + HpwIsoDay(0) + "|" + HpwIsoDay(3) + "\n")
        << "the group turned into its bookings";
    // placed counts the dialogs that accepted a room, while onPlan counts what the reception
    // screen then showed, so a room accepted but not shown is caught.
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(onPlan, 3) << "the group's bookings on the plan, each in its room";
    // Sorted by room name, so the text is the same whichever booking was given which room. Rows
    // are limited to bookings that belong to a group.
    EXPECT_EQ(Psql("select string_agg(r.\"ElmName\" || '|' || a.\"ElmName\" || '|' || s.\"BkstState\" || '|' || "
                   "s.\"BkstPrice\", ',' order by r.\"ElmName\") from \"BokStates\" s join \"Bookings\" b on "
                   "b.\"BokUID\" = s.\"BkstUID\" join \"Hotels\" r on r.\"ElmID\" = s.\"BkstRoom\" join "
                   "\"Accounts\" a on a.\"ElmID\" = s.\"BkstAccount\" where b.\"BokGroup\" is not null"),
              "101|شركة السفر الذهبي|1|300.0000,102|شركة السفر الذهبي|1|300.0000,103|شركة السفر الذهبي|1|300.0000\n")
        << "three bookings of the agency at its contract's price, one a room";
    // Sorted by entry kind, day and service, so "Due" precedes "Service". The dues fall on days 0,
    // 1 and 2 at 300 each and none on day 3, the day of leaving. The services are the stay on day
    // 0 and the breakfast at 25 on day 1.
    EXPECT_EQ(Psql("select string_agg(e.\"BkenGuid\" || '|' || e.\"BkenDate\"::date || '|' || m.\"ElmName\" || '|' || "
                   "e.\"BkenCurDebit\" || '|' || e.\"BkenCurCredit\", ',' order by e.\"BkenGuid\", e.\"BkenDate\", "
                   "m.\"ElmName\") from \"BokEntries\" e join \"Elements\" m on m.\"ElmID\" = e.\"BkenElement\" "
                   "join \"BokStates\" s on s.\"BkstUID\" = e.\"BkenBooking\" join \"Hotels\" r on r.\"ElmID\" = "
                   "s.\"BkstRoom\" where r.\"ElmName\" = '101' and e.\"BkenState\" = 0"),
              "Due|" + HpwIsoDay(0) + "|مبيت|300.0000|0.0000,Due|" + HpwIsoDay(1) + "|مبيت|300.0000|0.0000,Due|" +
                  HpwIsoDay(2) + "|مبيت|300.0000|0.0000,Service|" + HpwIsoDay(0) + "|مبيت|300.0000|0.0000,Service|" +
                  HpwIsoDay(1) + "|فطور|25.0000|0.0000\n")
        << "a night's due at the night's price for each of the three nights, the stay itself, and the breakfast "
           "from the second night at its own price";
    // The bill is found through its reference to the booking in room 101. The query gives one line
    // for each bill item, so an extra item would fail the check; the cast fixes the price at four
    // decimals, 7.5000.
    EXPECT_EQ(Psql("select m.\"MunGuid\" || '|' || b.\"BilDate\"::date || '|' || e.\"ElmName\" || '|' || i.\"BtmPrice\"::numeric(18, 4) "
                   "|| '|' || a.\"ElmName\" from \"Bills\" b join \"Muniments\" m on m.\"MunID\" = b.\"BilMuniment\" "
                   "join \"BilItems\" i on i.\"BtmMaster\" = b.\"BilID\" join \"Elements\" e on e.\"ElmID\" = "
                   "i.\"BtmElement\" join \"Elements\" a on a.\"ElmID\" = b.\"BilAccount\" where b.\"BilRefUID\" in "
                   "(select s.\"BkstUID\" from \"BokStates\" s join \"Hotels\" r on r.\"ElmID\" = s.\"BkstRoom\" "
                   "where r.\"ElmName\" = '101')"),
              "SaleBill|" + HpwIsoDay(0) + "|مشروب غازي|7.5000|شركة السفر الذهبي\n")
        << "the minibar's drink sold to the booking on the reception kind's sale kind";
    // The sale's voucher line by line: the agency debited the drink, the
    // minibar's revenue credited, in the riyal at 1 (the drink's service
    // carries no tax class: no tax line).
    const std::string riyal = Psql("select \"CurID\" from \"Currencies\" where \"CurName\" = 'ريال سعودي'");
    // Sorting by debit downwards puts the agency's 7.5 before the revenue's 0. At a rate of 1 the
    // amounts in the currency and in the firm's money agree. concat_ws leaves out nulls, so an
    // empty column would shorten the line and fail. The last character cut from riyal is psql's
    // line break.
    EXPECT_EQ(Psql("select string_agg(concat_ws('|', a.\"ElmName\", i.\"ItmCur\", i.\"ItmCurDebit\", "
                   "i.\"ItmCurCredit\", i.\"ItmDebit\"::numeric(19, 4), i.\"ItmCredit\"::numeric(19, 4)), ',' order "
                   "by i.\"ItmDebit\" desc, i.\"ItmCredit\") from \"VouItems\" i join \"Vouchers\" v on v.\"VouID\" "
                   "= i.\"ItmMaster\" join \"Bills\" b on b.\"BilID\" = v.\"VouRefID\" and b.\"BilMuniment\" = "
                   "v.\"VouMuniment\" join \"Accounts\" a on a.\"ElmID\" = i.\"ItmAccount\""),
              "شركة السفر الذهبي|" + riyal.substr(0, riyal.size() - 1) +
                  "|7.5000|0.0000|7.5000|0.0000,إيرادات الميني بار|" + riyal.substr(0, riyal.size() - 1) +
                  "|0.0000|7.5000|0.0000|7.5000\n")
        << "the firm's currencies: " << Psql("select * from \"Currencies\"");
    EXPECT_EQ(breakfastPrice, rtl::CurrToStr(Currency(25))) << "the breakfast at its own price";
}

// Runs the whole walk once for each language. gtest needs instance names that are unique and made
// of letters, digits or underscores, which "rtl" and "ltr" are.
INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugPricingWalkTest,
                         ::testing::Values(THpwCase{"", true, "rtl"}, THpwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THpwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
