// The hotel's cards on a new firm in the client, as its first administrator
// meets them, in Arabic right to left and English left to right: the hotel
// menu opens each; a state "جاهزة", a class "مزدوجة" at 345.00, a booking
// class "إقامة", the hotel "فندق الواحة" with its room "101" of that class
// and the guest "محمد العتيبي" are typed and saved, and the tables hold
// them. Then "تسجيل حجز" registers a stay of that guest in room 101 and
// checks him in at once with the dialog's check-in button: two action rows,
// the booking in the house.
#include "modules/hotel/htlBokActions.h"
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct THcwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct THcwCard {
    std::string Caption, Picture;
    bool RightToLeft = false, Saved = false;
    std::vector<std::string> Keys;
};

class ThotelplugCardsWalkTest : public ::testing::TestWithParam<THcwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugCardsWalkTest, TheHotelMenuOpensTheRoomStatesAndClassesCardsWhereOneOfEachIsTyped) {
    const THcwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    THcwCard states, classes, bokClasses, rooms, guests, booking;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const auto look = [&](TprmDBForm& vCard, THcwCard& vSeen, const char* vName) {
            vSeen.Caption = vCard.Caption();
            vSeen.RightToLeft = vCard.UseRightToLeftAlignment();
            vSeen.Keys = stpwtest::KeysShown(vCard);
            vSeen.Picture = stpwtest::Picture(vCard, std::string("hotelplug-") + vName + "-" + c.Suffix);
        };
        TprmDBForm* card = stpwtest::OpenCard(main, hotelplugCards::RomStatesSeed, "ThotelplugRomStatesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "جاهزة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "NoteEdit", "نظيفة ومرتبة"));
        states.Saved = stpwtest::SaveCard(*card);
        look(*card, states, "romstates");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::RomClassesSeed, "ThotelplugRomClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "مزدوجة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "CodeEdit", "D2"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::TypeInto(*card, "PriceEdit", "345.00"));
        classes.Saved = stpwtest::SaveCard(*card);
        look(*card, classes, "romclasses");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::BokClassesSeed, "ThotelplugBokClassesCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "إقامة"));
        bokClasses.Saved = stpwtest::SaveCard(*card);
        look(*card, bokClasses, "bokclasses");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::RoomsSeed, "ThotelplugRoomsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "فندق الواحة"));
        auto* book = dynamic_cast<TprmCustomCheckBox*>(stpwtest::Named(*card, "IsBookChk"));
        ASSERT_NE(book, nullptr);
        book->Toggle();
        vqetest::WalkSettle();
        rooms.Saved = stpwtest::SaveCard(*card);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "101"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "ParentEdit", "فندق الواحة"));
        ASSERT_NO_FATAL_FAILURE(stpwtest::ChooseIn(*card, "RomClassesEdit", "مزدوجة"));
        rooms.Saved = rooms.Saved && stpwtest::SaveCard(*card);
        look(*card, rooms, "rooms");
        stpwtest::CloseCard(*card);

        card = stpwtest::OpenCard(main, hotelplugCards::GuestsSeed, "ThotelplugGuestsCardForm");
        ASSERT_NE(card, nullptr);
        ASSERT_NO_FATAL_FAILURE(stpwtest::NewCard(*card, "محمد العتيبي"));
        guests.Saved = stpwtest::SaveCard(*card);
        look(*card, guests, "guests");
        stpwtest::CloseCard(*card);

        // The registration, confirmed as the user confirms it, checked in at once.
        auto answers = std::make_shared<vqetest::TScriptedBoxer>();
        prmClasses::MsgBox()->SetMsgBoxer(answers);
        vqetest::OnDialog<ThtlBokActionsForm>([&](ThtlBokActionsForm& vForm) {
            stpwtest::ChooseIn(vForm.GuestsEdit, "محمد العتيبي");
            stpwtest::ChooseIn(vForm.RoomsEdit, "101");
            booking.Caption = vForm.Caption();
            booking.RightToLeft = vForm.UseRightToLeftAlignment();
            booking.Keys = stpwtest::KeysShown(vForm);
            booking.Picture = stpwtest::Picture(vForm, std::string("hotelplug-bokactions-") + c.Suffix);
            booking.Saved = vForm.CheckInBtn() != nullptr && vForm.CheckInBtn()->Enabled();
            if (booking.Saved) vForm.CheckInBtn()->Click();
            else vForm.SetModalResult(mrCancel);
        }, 300);
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), htlBokActions::SeedName("Register"));
        ASSERT_NE(entry, nullptr) << "the registration's entry";
        entry->Click();
        vqetest::WalkSettle();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer.Boxer);
        for (const std::string& message : answers->Messages) Boxer.Boxer->Messages.push_back(message);
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    for (const THcwCard* seen : {&states, &classes, &bokClasses, &rooms, &guests, &booking}) {
        EXPECT_TRUE(seen->Saved);
        EXPECT_FALSE(seen->Caption.empty());
        EXPECT_EQ(seen->RightToLeft, c.RightToLeft);
        EXPECT_EQ(seen->Keys, std::vector<std::string>{});
        EXPECT_TRUE(stpwtest::PictureNotBlank(seen->Picture)) << seen->Picture;
    }
    EXPECT_EQ(states.Caption, prmLangs::_("حالات الغرف"));
    EXPECT_EQ(Psql("select \"RmstName\" || '|' || \"RmstNote\" from \"RomStates\""), "جاهزة|نظيفة ومرتبة\n");
    EXPECT_EQ(Psql("select \"RmcsName\" || '|' || \"RmcsCode\" || '|' || \"RmcsPrice\" from \"RomClasses\""),
              "مزدوجة|D2|345\n");
    EXPECT_EQ(Psql("select \"BkcsName\" from \"BokClasses\""), "إقامة\n");
    EXPECT_EQ(Psql("select r.\"ElmName\" || '|' || h.\"ElmName\" || '|' || h.\"ElmIsBook\" || '|' || c.\"RmcsName\" from "
                   "\"Hotels\" r join \"Hotels\" h on h.\"ElmID\" = r.\"ElmParent\" join \"RomClasses\" c on "
                   "c.\"RmcsID\" = r.\"HtlClass\""),
              "101|فندق الواحة|true|مزدوجة\n");
    EXPECT_EQ(Psql("select \"ElmName\" from \"Guests\""), "محمد العتيبي\n");
    EXPECT_EQ(Psql("select string_agg(\"BkactGuid\", ',' order by \"BkactCreateDate\", \"BkactGuid\" desc) from "
                   "\"BokActions\""),
              "Register,CheckIn\n");
    EXPECT_EQ(Psql("select s.\"BkstState\" || '|' || r.\"ElmName\" || '|' || g.\"ElmName\" from \"BokStates\" s join "
                   "\"Hotels\" r on r.\"ElmID\" = s.\"BkstRoom\" join \"Guests\" g on g.\"ElmID\" = s.\"BkstGuest\""),
              "100|101|محمد العتيبي\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugCardsWalkTest,
                         ::testing::Values(THcwCase{"", true, "rtl"}, THcwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THcwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
