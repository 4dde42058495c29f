// The guests' dues screen on a new firm in the client, as its first
// administrator meets it, in Arabic right to left and English left to right:
// the hotel menu opens it; its states list offers every booking state with
// "all" chosen; the dues button with no booking picked tells so in the
// user's language and opens nothing.
#include "modules/hotel/forms/htlGuestDues.h"
#include "modules/hotel/plugin/hotelplugDues.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct THdwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct THdwSeen {
    std::string Caption;
    bool RightToLeft = false;
    Integer States = 0, StateShown = -1;
    std::vector<std::string> Keys, Messages;
    std::string Picture;
    bool DialogShown = false;
};

// The control named vName among vForm's own, as a T; nullptr when none.
template <class T> T* HdwChild(TWinControl& vForm, const std::string& vName) {
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Name() == vName) return dynamic_cast<T*>(vForm.Controls(i));
    ADD_FAILURE() << "no control " << vName;
    return nullptr;
}

class ThotelplugDuesWalkTest : public ::testing::TestWithParam<THdwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugDuesWalkTest, TheHotelMenuOpensTheGuestsDuesWhichAskForABookingFirst) {
    const THdwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    THdwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugDues::SeedName);
        ASSERT_NE(entry, nullptr) << "the guests' dues are on the hotel menu";
        entry->Click();
        vqetest::WalkSettle();
        // The plug-in's screen is reached through what it shows: its seed and its controls by name.
        TprmForm* form = nullptr;
        for (int i = Application()->FormCount() - 1; i >= 0 && form == nullptr; --i)
            if (auto* shown = dynamic_cast<TprmForm*>(Application()->Forms(i));
                shown != nullptr && shown->Visible() && shown->GetSeedItem() != nullptr &&
                shown->GetSeedItem()->Name() == hotelplugDues::SeedName)
                form = shown;
        ASSERT_NE(form, nullptr) << "the entry opened no screen";
        auto* states = HdwChild<ThtlBokStatesBox>(*form, "StatesBox");
        auto* dues = HdwChild<TButton>(*form, "DuesBtn");
        auto* close = HdwChild<TButton>(*form, "CloseBtn");
        ASSERT_TRUE(states != nullptr && dues != nullptr && close != nullptr);
        seen.Caption = form->Caption();
        seen.RightToLeft = form->UseRightToLeftAlignment();
        seen.States = states->Items()->Count();
        seen.StateShown = states->ItemIndex();
        const size_t before = Boxer.Boxer->Messages.size();
        dues->Click();
        vqetest::WalkSettle();
        for (size_t i = before; i < Boxer.Boxer->Messages.size(); ++i) seen.Messages.push_back(Boxer.Boxer->Messages[i]);
        for (int i = 0; i < Application()->FormCount(); ++i)
            if (dynamic_cast<ThtlGuestDuesForm*>(Application()->Forms(i)) != nullptr) seen.DialogShown = true;
        seen.Keys = stpwtest::KeysShown(*form);
        seen.Picture = stpwtest::Picture(*form, std::string("hotelplug-dues-") + c.Suffix);
        close->Click();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.Caption, prmLangs::_("استحقاقات النزلاء"));
    EXPECT_EQ(seen.RightToLeft, c.RightToLeft);
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.Caption, "Guests' dues");
    }
    EXPECT_EQ(seen.States, 8) << "all and the seven states";
    EXPECT_EQ(seen.StateShown, 0) << "all chosen";
    EXPECT_EQ(seen.Messages, std::vector<std::string>{prmLangs::_("msgHtlNoBooking")});
    EXPECT_FALSE(seen.Messages.empty() || seen.Messages[0] == "msgHtlNoBooking") << "told in the user's language";
    EXPECT_FALSE(seen.DialogShown) << "no dialog without a booking";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_TRUE(stpwtest::PictureNotBlank(seen.Picture)) << seen.Picture;
}

INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugDuesWalkTest,
                         ::testing::Values(THdwCase{"", true, "rtl"}, THdwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THdwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
