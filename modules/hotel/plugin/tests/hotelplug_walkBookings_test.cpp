// The bookings screen on a new firm in the client, as its first
// administrator meets it, in Arabic right to left and English left to right:
// the hotel menu opens it with its states box on "all", its filter and an
// empty list of the bookings' columns; a report's drill-down to a booking
// ("BokUID") opens it too, without a message.
#include "modules/hotel/controls/htlGrids.h"
#include "modules/hotel/plugin/hotelplugBookings.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/prmCtrls.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct THbwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// Filled while the client runs and checked after it has ended. Rows starts at -1, so that a walk
// that stopped early is not taken for the empty list of 0 rows expected.
struct THbwSeen {
    std::string Caption, FirstColumn;
    bool RightToLeft = false;
    Integer Rows = -1, Columns = 0;
    std::vector<std::string> Keys, Messages;
    std::string Picture;
    bool DrilledDown = false;
};

// The open screen of the bookings' seed; nullptr when none.
TprmForm* HbwBookingsScreen() {
    // Searched from the last form to the first, so the later one in the list wins if two match.
    // Forms without a seed are passed over before the name is read.
    for (int i = Application()->FormCount() - 1; i >= 0; --i)
        if (auto* shown = dynamic_cast<TprmForm*>(Application()->Forms(i));
            shown != nullptr && shown->Visible() && shown->GetSeedItem() != nullptr &&
            shown->GetSeedItem()->Name() == hotelplugBookings::SeedName)
            return shown;
    return nullptr;
}

// Looks at direct children only. A missing name is reported here without ending the test; a
// control of another type gives nullptr silently, so callers check the result.
template <class T> T* HbwChild(TWinControl& vForm, const std::string& vName) {
    for (int i = 0; i < vForm.ControlCount(); ++i)
        if (vForm.Controls(i)->Name() == vName) return dynamic_cast<T*>(vForm.Controls(i));
    ADD_FAILURE() << "no control " << vName;
    return nullptr;
}

class ThotelplugBookingsWalkTest : public ::testing::TestWithParam<THbwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    // googletest calls this even when SetUp ended early, so it may run without a started walk.
    void TearDown() override { EndStockplugWalk(); }
};

TEST_P(ThotelplugBookingsWalkTest, TheHotelMenuOpensTheBookingsListAndAReportRowDrillsDownToIt) {
    const THbwCase& c = GetParam();
    // Both are made before the client starts and last until the test returns, after all the
    // checks.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    THbwSeen seen;
    // A failed ASSERT in the lambda leaves only the lambda; the checks below then still run on
    // whatever was gathered.
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), hotelplugBookings::SeedName);
        ASSERT_NE(entry, nullptr) << "the bookings are on the hotel menu";
        entry->Click();
        vqetest::WalkSettle();
        TprmForm* form = HbwBookingsScreen();
        ASSERT_NE(form, nullptr) << "the entry opened no screen";
        auto* states = HbwChild<ThtlBokStatesBox>(*form, "StatesBox");
        auto* grid = HbwChild<ThtlBookingsGrid>(*form, "BookingsGrid");
        ASSERT_TRUE(states != nullptr && grid != nullptr);
        seen.Caption = form->Caption();
        seen.RightToLeft = form->UseRightToLeftAlignment();
        seen.Rows = grid->RowCount();
        seen.FirstColumn = grid->CodeCol->Title();
        seen.Keys = stpwtest::KeysShown(*form);
        seen.Picture = stpwtest::Picture(*form, std::string("hotelplug-bookings-") + c.Suffix);
        // Closed before the drill-down, so that the screen found afterwards can only be one the
        // drill-down opened.
        form->Close();
        vqetest::WalkSettle();
        // Only messages from this count on are copied, so that earlier ones are not blamed on the
        // drill-down. With 2 before and 3 after, just the third is kept.
        const size_t before = Boxer.Boxer->Messages.size();
        (void)prmEngines::SeedList()->Execute(hotelplugBookings::SeedName, {"BokUID"},
                                              {TValue::From(std::string("00000000-0000-0000-0000-000000000001"))});
        vqetest::WalkSettle();
        for (size_t i = before; i < Boxer.Boxer->Messages.size(); ++i) seen.Messages.push_back(Boxer.Boxer->Messages[i]);
        if (TprmForm* drilled = HbwBookingsScreen()) {
            seen.DrilledDown = true;
            drilled->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(seen.Caption, prmLangs::_("الحجوزات"));
    // Fixed English texts, because the comparison above would also hold if the caption had no
    // translation: both sides would then be the same untranslated words.
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.Caption, "Bookings");
        EXPECT_EQ(seen.FirstColumn, "Code");
    }
    EXPECT_EQ(seen.RightToLeft, c.RightToLeft);
    EXPECT_EQ(seen.Rows, 0) << "a new firm has no bookings";
    EXPECT_EQ(seen.Keys, std::vector<std::string>{});
    EXPECT_EQ(seen.Messages, std::vector<std::string>{});
    EXPECT_TRUE(seen.DrilledDown) << "the drill-down opened the bookings";
    EXPECT_TRUE(stpwtest::PictureNotBlank(seen.Picture)) << seen.Picture;
}

// The suffix names both the test and its picture, so it must be unique and made of letters, digits
// or underscores, as googletest asks of parameter names.
INSTANTIATE_TEST_SUITE_P(Languages, ThotelplugBookingsWalkTest,
                         ::testing::Values(THbwCase{"", true, "rtl"}, THbwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<THbwCase>& Info) { return std::string(Info.param.Suffix); });

} // namespace
