// The reception's plan on a new firm in the client, as its first
// administrator lives a busy day at the desk, in Arabic right to left (the
// cards' walk shows the plan left to right). The hotel is typed into the cards: a currency, a
// room class at 345.00, a booking class, the hotel "فندق الواحة" with its four
// floors of ten rooms each (40 rooms in four groups) and three guests, and a
// reception kind. The plan opens from the hotel menu with a section for the
// hotel and each floor and a row for every room, its days named in the
// user's language and its clock in the time's usual form. Then bookings are
// registered by clicking: a room is clicked in the plan (scrolled to its
// floor), "تسجيل حجز" opens the registration on it, the guest, the booking
// class and the nights are typed, OK registers it and the plan shows its
// bar. A double click on a bar opens that booking, one on a room its card;
// the bookings screen's link opens the first booking's dues.
// psql reads every registration back.
#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/forms/htlCreateDues.h"
#include "modules/hotel/controls/htlDBCtrls.h"
#include "modules/hotel/plugin/hotelplugBookings.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/hotel/plugin/hotelplugReception.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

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

struct THrvCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// The floors of the hotel, each a group of ten rooms (floor n: rooms n01 to n10).
const std::vector<std::string> kHrvFloors{"الطابق الأول", "الطابق الثاني", "الطابق الثالث", "الطابق الرابع"};
const std::vector<std::string> kHrvGuests{"محمد العتيبي", "سارة القحطاني", "خالد الشمري"};
constexpr Integer kHrvRoomsPerFloor = 10;

// A booking registered from the plan: its room, guest and nights from today.
struct THrvBooking {
    std::string Room, Guest;
    Integer From = 0, To = 0;
};

std::vector<THrvBooking> HrvBookings() {
    std::vector<THrvBooking> bookings;
    for (Integer i = 0; i < 8; ++i)
        bookings.push_back({std::to_string((i % 4 + 1) * 100 + i / 4 * 3 + 1), kHrvGuests[size_t(i % 3)], i % 3,
                            i % 3 + 2 + i % 2});
    return bookings;
}

std::string HrvIsoDay(Integer vDays) {
    return rtl::FormatDateTime("yyyy-mm-dd", TDateTime(std::floor(rtl::Now().Value) + vDays));
}

void HrvTypeDay(TprmCustomDateEdit& vEdit, Integer vDays) {
    vEdit.SetText(std::string());
    stpwtest::TypeKeys(vEdit, prmDateText::DateText(TDateTime(std::floor(rtl::Now().Value) + vDays)));
}

// The open reception screen; nullptr when none.
TCustomForm* HrvReception() {
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<TCustomForm*>(Application()->Forms(i));
            form != nullptr && form->Visible() && form->Name() == "hotelplugReceptionForm")
            return form;
    return nullptr;
}

// The plan scrolled, as its wheel scrolls it, until room vName's row shows whole; its row's middle.
bool HrvScrollTo(TvqeReceptionManager& vPlan, const std::string& vName, TPoint& vAt) {
    vPlan.SetVirtualRect(vPlan.ClientRect());
    const TRect client = vPlan.ClientRect();
    for (Integer top = 0; top < Integer(vPlan.Sections().size()); ++top) {
        vPlan.SetTopRow(top);
        for (const auto& [part, R] : vPlan.PartRows())
            if (part->Name == vName && R.Top >= 0 && R.Bottom <= client.Bottom) {
                vAt = {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
                return true;
            }
    }
    return false;
}

class ThotelplugReceptionWalkTest : public ::testing::TestWithParam<THrvCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugReceptionWalkTest, BookingsAreRegisteredOnABusyPlanByClickingItsRooms) {
    const THrvCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    const std::vector<THrvBooking> bookings = HrvBookings();
    bool typed = true, rightToLeft = !c.RightToLeft;
    Integer sections = 0, rooms = 0, registered = 0, barsAfter = 0;
    std::vector<std::string> registerRooms, keys, days;
    std::string clock, picture, viewedCode, roomCard;
    std::vector<std::string> messages, duesKeys;
    std::string duesShown, duesPicture;
    bool duesRightToLeft = !c.RightToLeft;
    Int64 roomCardID = 0;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        typed = stpwtest::TypeCurrency(main, "ريال سعودي", "SAR", "2", "1") != 0;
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
        for (const std::string& guest : kHrvGuests) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, guest));
            typed = stpwtest::SaveCard(*card) && typed;
        }
        stpwtest::CloseCard(*card);
        // The hotel and its floors are groups of the rooms' tree; the rooms their leaves.
        card = stpwtest::OpenCard(main, hotelplugCards::RoomsSeed, "ThotelplugRoomsCardForm");
        ASSERT_NE(card, nullptr);
        const auto group = [&](const std::string& vName, const std::string& vParent) {
            ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, vName));
            if (!vParent.empty()) {
                ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", vParent));
            }
            auto* book = dynamic_cast<TprmCustomCheckBox*>(stpwtest::Named(*card, "IsBookChk"));
            ASSERT_NE(book, nullptr);
            book->Toggle();
            vqetest::WalkSettle();
            typed = stpwtest::SaveCard(*card) && typed;
        };
        ASSERT_NO_FATAL_FAILURE(group("فندق الواحة", ""));
        for (size_t floor = 0; floor < kHrvFloors.size(); ++floor) {
            ASSERT_NO_FATAL_FAILURE(group(kHrvFloors[floor], "فندق الواحة"));
            for (Integer room = 1; room <= kHrvRoomsPerFloor; ++room) {
                ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, std::to_string((floor + 1) * 100 + room)));
                ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", kHrvFloors[floor]));
                ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "RomClassesEdit", "مزدوجة"));
                typed = stpwtest::SaveCard(*card) && typed;
            }
        }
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

        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugReception::SeedName);
        ASSERT_NE(entry, nullptr) << "the reception's entry";
        entry->Click();
        vqetest::WalkSettle();
        TCustomForm* reception = HrvReception();
        ASSERT_NE(reception, nullptr);
        rightToLeft = reception->UseRightToLeftAlignment();
        TvqeReceptionManager* shown = nullptr;
        prmCtrls::WalkControlsPostOrder(reception, [&](TControl* vControl) {
            if (auto* found = dynamic_cast<TvqeReceptionManager*>(vControl)) shown = found;
        });
        ASSERT_NE(shown, nullptr);
        TvqeReceptionManager& plan = *shown;
        sections = Integer(plan.Sections().size());
        rooms = Integer(plan.Parts().size());
        for (Integer i = 0; i < 7; ++i) days.push_back(plan.PeriodCaption(i));
        clock = plan.ClockText();
        TToolLink* registerLink = stpwtest::ShownLink(*reception, "تسجيل حجز");
        ASSERT_NE(registerLink, nullptr);
        // The registrations confirmed as the user confirms them.
        auto answers = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(answers);
        for (const THrvBooking& booking : bookings) {
            SCOPED_TRACE(booking.Room);
            TPoint at;
            ASSERT_TRUE(HrvScrollTo(plan, booking.Room, at)) << "the room's row in the plan";
            plan.ClickAt(at.X, at.Y);
            ASSERT_NE(plan.SelectedPart(), nullptr);
            stpwtest::OnModal<ThtlBokActionsForm>("the registration", [&](ThtlBokActionsForm& vForm) {
                registerRooms.push_back(vForm.RoomsEdit.Text());
                stpwtest::ChooseIn(vForm.GuestsEdit, booking.Guest);
                stpwtest::ChooseIn(vForm.BokClassesEdit, "إقامة");
                if (vForm.CurEdit.Data() == 0) stpwtest::ChooseIn(vForm.CurEdit, "ريال سعودي");
                HrvTypeDay(vForm.CheckInDateEdit, booking.From);
                HrvTypeDay(vForm.CheckOutDateEdit, booking.To);
                vForm.SetModalResult(mrOk);
                if (vForm.ModalResult() == mrNone) {
                    ADD_FAILURE() << "the registration was refused";
                    vForm.SetModalResult(mrCancel);
                }
            });
            registerLink->Click();
            vqetest::WalkSettle();
            }
        registered = Integer(plan.Items().size());
        // The first booking's bar, double clicked, opens it; a room's row its card.
        TCustomReceptionItem* first = nullptr;
        for (const auto& item : plan.Items())
            if (item->PartItem() != nullptr && item->PartItem()->Name == bookings.front().Room) first = item.get();
        ASSERT_NE(first, nullptr);
        TPoint at;
        ASSERT_TRUE(HrvScrollTo(plan, bookings.front().Room, at));
        const TRect bar = plan.GetItemRect(*first);
        stpwtest::OnModal<ThtlBokActionsForm>("the booking", [&](ThtlBokActionsForm& vForm) {
            viewedCode = vForm.BokCodeEdit.Text();
            vForm.SetModalResult(mrCancel);
        });
        plan.DblClickAt((bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2);
        vqetest::WalkSettle();
        // Room 410's own cell, in the rooms' column.
        ASSERT_TRUE(HrvScrollTo(plan, "410", at));
        const TPoint cell = at;
        plan.DblClickAt(cell.X, cell.Y);
        vqetest::WalkSettle();
        if (TprmDBForm* rooms_ = stpwtest::WaitCard("ThotelplugRoomsCardForm")) {
            roomCardID = rooms_->ID();
            if (auto* name = dynamic_cast<TprmCustomEdit*>(stpwtest::Named(*rooms_, "NameEdit"))) roomCard = name->Text();
            stpwtest::CloseCard(*rooms_);
        }
        plan.SetTopRow(0);
        barsAfter = Integer(plan.Items().size());
        keys = stpwtest::KeysShown(*reception);
        picture = stpwtest::Picture(*reception, std::string("hotelplug-receptionplan-") + c.Suffix);
        reception->Close();
        vqetest::WalkSettle();
        // The bookings screen's link on the first booking opens its dues, read as the stay booked them.
        TTBCustomItem* bookingsEntry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugBookings::SeedName);
        ASSERT_NE(bookingsEntry, nullptr);
        bookingsEntry->Click();
        vqetest::WalkSettle();
        TCustomForm* bookingsForm = nullptr;
        for (int i = Application()->FormCount() - 1; i >= 0 && bookingsForm == nullptr; --i)
            if (auto* form = dynamic_cast<TCustomForm*>(Application()->Forms(i));
                form != nullptr && form->Visible() && form->Name() == "hotelplugBookingsForm")
                bookingsForm = form;
        ASSERT_NE(bookingsForm, nullptr);
        TToolLink* duesLink = stpwtest::ShownLink(*bookingsForm, "توليد الاستحقاقات");
        ASSERT_NE(duesLink, nullptr);
        stpwtest::OnModal<ThtlCreateDuesForm>("the dues", [&](ThtlCreateDuesForm& vForm) {
            duesRightToLeft = vForm.UseRightToLeftAlignment();
            duesShown = vForm.BokCodeEdit.Text() + "|" + vForm.RoomsEdit.Text();
            duesKeys = stpwtest::KeysShown(vForm);
            duesPicture = stpwtest::Picture(vForm, std::string("hotelplug-createdues-") + c.Suffix);
            vForm.SetModalResult(mrCancel);
        });
        duesLink->Click();
        vqetest::WalkSettle();
        bookingsForm->Close();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        messages = answers->Messages;
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(typed) << "the reference data typed and saved";
    EXPECT_EQ(rightToLeft, c.RightToLeft);
    EXPECT_EQ(sections, 5) << "the hotel and its four floors";
    EXPECT_EQ(rooms, 40);
    ASSERT_EQ(days.size(), 7u);
    // The days read in the user's language: a week of captions holds each name once.
    for (const char* day : {"أحد", "اثنين", "ثلاثاء", "أربعاء", "خميس", "جمعة", "سبت"}) {
        const std::string name = prmLangs::_(day);
        Integer found = 0;
        for (const std::string& caption : days) found += caption.ends_with("\r" + name) ? 1 : 0;
        EXPECT_EQ(found, 1) << name << " in " << ::testing::PrintToString(days);
    }
    if (!c.RightToLeft) {
        EXPECT_NE(::testing::PrintToString(days).find("Sat"), std::string::npos);
    }
    EXPECT_TRUE(clock.size() == 8 && clock[2] == ':' && clock[5] == ':') << clock;
    ASSERT_EQ(registerRooms.size(), bookings.size());
    for (size_t i = 0; i < bookings.size(); ++i)
        EXPECT_NE(registerRooms[i].find(bookings[i].Room), std::string::npos)
            << "the room clicked, preselected: " << registerRooms[i];
    EXPECT_EQ(registered, Integer(bookings.size())) << "a bar for each registration";
    EXPECT_EQ(barsAfter, registered);
    std::string expected;
    for (const THrvBooking& b : bookings)
        expected += b.Room + "|" + b.Guest + "|" + HrvIsoDay(b.From) + "|" + HrvIsoDay(b.To) + "|1|345.0000\n";
    EXPECT_EQ(Psql("select r.\"ElmName\" || '|' || g.\"ElmName\" || '|' || s.\"BkstFromDate\"::date || '|' || "
                   "s.\"BkstToDate\"::date || '|' || s.\"BkstState\" || '|' || s.\"BkstPrice\" from \"BokStates\" s "
                   "join \"Hotels\" r on r.\"ElmID\" = s.\"BkstRoom\" join \"Guests\" g on g.\"ElmID\" = s.\"BkstGuest\" "
                   "join \"Bookings\" b on b.\"BokUID\" = s.\"BkstUID\" order by b.\"BokCreateDate\""),
              expected)
        << "each registration in its room, for its guest and nights, temporary, at the class's price";
    EXPECT_EQ(Psql("select count(*) || '|' || count(distinct \"BkactBooking\") from \"BokActions\" where "
                   "\"BkactGuid\" = 'Register'"),
              std::to_string(bookings.size()) + "|" + std::to_string(bookings.size()) + "\n");
    EXPECT_EQ(viewedCode, Psql("select \"BokCode\" from \"Bookings\" order by \"BokCreateDate\" limit 1").substr(
                              0, viewedCode.size()))
        << "the bar's booking opened";
    EXPECT_FALSE(viewedCode.empty());
    EXPECT_EQ(std::to_string(roomCardID) + "\n", Psql("select \"ElmID\" from \"Hotels\" where \"ElmName\" = '410'"))
        << "the room's card opened on it: " << roomCard;
    EXPECT_EQ(keys, std::vector<std::string>{});
    EXPECT_EQ(messages, std::vector<std::string>(bookings.size(), prmLangs::_("msgRegister")))
        << "each registration confirmed, nothing refused";
    EXPECT_TRUE(stpwtest::PictureNotBlank(picture)) << picture;
    EXPECT_EQ(duesRightToLeft, c.RightToLeft);
    EXPECT_FALSE(duesShown.empty()) << "the dues of the booking at the cursor";
    EXPECT_EQ(duesKeys, std::vector<std::string>{});
    EXPECT_TRUE(stpwtest::PictureNotBlank(duesPicture)) << duesPicture;
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugReceptionWalkTest,
                         ::testing::Values(THrvCase{"", true, "rtl"}),
                         [](const ::testing::TestParamInfo<THrvCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
