// The room states' and room classes' cards on a new firm in the client, as
// its first administrator meets them, in Arabic right to left and English
// left to right: the hotel menu opens each; a state "جاهزة", a class
// "مزدوجة" at 345.00 and a booking class "إقامة" are typed and saved, and the
// tables hold them.
#include "modules/hotel/plugin/hotelplugCards.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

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
    THcwCard states, classes, bokClasses;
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
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    for (const THcwCard* seen : {&states, &classes, &bokClasses}) {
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
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugCardsWalkTest,
                         ::testing::Values(THcwCase{"", true, "rtl"}, THcwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THcwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
