// The trips menu on a new firm in the client, in this process, as its first
// administrator meets it: the firm database the client's first start makes,
// the client's whole start-up with every plug-in beside the program, the
// main window in the language of the local option (Arabic right to left,
// English left to right). The trips agent opens after the log-in. The menu
// "الرحلات" holds the trips kinds' screen, where a trip order kind and a
// trips payment kind are added through the new kind's dialog; each kind's
// entry then opens its screen (the trip order, the expense payment), and
// the day's bus activation, the tables (bus types, dealers, route prices,
// drivers, buses) and the four reports' parameter forms open from their
// entries; an order with its note typed is saved from the order screen. Each screen is pictured
// and shows no message key; psql reads the kinds back.
#include "modules/trips/plugin/trsSeeds.h"
#include "modules/trips/trsClasses.h"
#include "modules/stock/plugin/tests/stockplugCardsTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/shell/tests/vqmShownTexts.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>
#include <vector>

// Qt's font database keeps fontconfig patterns for the process's life.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct TTmwCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// One screen the walk opened.
struct TTmwScreen {
    std::string Name, Caption;
    bool RightToLeft = false;
    std::vector<std::string> Keys;
    std::string Picture;
};

struct TTmwSeen {
    bool AgentOpen = false;
    bool OrderSaved = false;
    std::string MenuCaption;
    std::vector<TTmwScreen> Screens;
    int DialogsShown = 0;
};

class TtripplugMenuWalkTest : public ::testing::TestWithParam<TTmwCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }

    // The form of class TForm the menu entry opened by its click; nullptr when none.
    template <class TForm> TForm* OpenEntry(TTBCustomItem* vEntry, const std::string& vWhat) {
        EXPECT_NE(vEntry, nullptr) << vWhat << " is on the menu";
        if (vEntry == nullptr) return nullptr;
        vEntry->Click();
        vqetest::WalkSettle();
        auto* form = vqetest::WalkShown<TForm>();
        EXPECT_NE(form, nullptr) << "the entry " << vWhat << " opened its screen";
        return form;
    }

    void Look(TCustomForm& vForm, const std::string& vName, TTmwSeen& vSeen) {
        TTmwScreen screen;
        screen.Name = vName;
        screen.Caption = vForm.Caption();
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "tripplug-" + vName + "-" + GetParam().Suffix);
        vSeen.Screens.push_back(screen);
    }

    // A new order with its note typed, saved.
    void TypeOrder(TCustomForm& vForm, TTmwSeen& vSeen) {
        auto* form = dynamic_cast<TprmDBForm*>(&vForm);
        ASSERT_NE(form, nullptr);
        form->New();
        vqetest::WalkSettle();
        TprmCustomEdit* note = nullptr;
        for (int i = 0; i < form->ControlCount() && note == nullptr; ++i)
            if (form->Controls(i)->Name() == "NoteEdit") note = dynamic_cast<TprmCustomEdit*>(form->Controls(i));
        ASSERT_NE(note, nullptr);
        prmCtrlsTest::TypeText(*note, QString::fromUtf8("عمرة رمضان"));
        vqetest::WalkSettle();
        Boxer.Boxer->Messages.clear();
        form->Post();
        vqetest::WalkSettle();
        EXPECT_TRUE(Boxer.Boxer->Messages.empty()) << ::testing::PrintToString(Boxer.Boxer->Messages);
        vSeen.OrderSaved = form->DBState() == dbsBrowse;
    }

    void AddKind(TvqeKindsForm& vKinds, const std::string& vGuid, const std::string& vName, const std::string& vNumber,
                 TTmwSeen& vSeen) {
        if (stpwtest::AddKindInDialog(vKinds, vGuid, vName, vNumber)) ++vSeen.DialogsShown;
    }
};

TEST_P(TtripplugMenuWalkTest, TheTripsMenuOpensTheKindsWhoseEntriesOpenTheOrderAndPaymentScreensAndTheActivation) {
    const TTmwCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    TTmwSeen seen;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        seen.AgentOpen = trsClasses::trsAgent() != nullptr;
        if (TTBCustomItem* menu = vqetest::WalkEntry(main.MenuBar()->Items(), trsSeeds::TripsMenu))
            seen.MenuCaption = menu->Caption();
        auto* kinds =
            OpenEntry<TvqeKindsForm>(vqetest::WalkEntry(main.MenuBar()->Items(), trsSeeds::KindsSeed), "kinds");
        ASSERT_NE(kinds, nullptr);
        AddKind(*kinds, "TripOrders", "امر رحلة عمرة", "1", seen);
        AddKind(*kinds, "TripPay", "تسديد الحافلات", "2", seen);
        Look(*kinds, "kinds", seen);
        kinds->Close();
        vqetest::WalkSettle();

        // The plug-in's screens, known here by their class names (the test
        // links the library, not the plug-in).
        const std::pair<TTBCustomItem*, const char*> screens[] = {
            {stpwtest::KindEntry(main, "TripOrders"), "TtripplugOrderForm"},
            {stpwtest::KindEntry(main, "TripPay"), "TtripplugPayForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "TripActivate"), "TtripplugActivateForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "trsBusTypes"), "TtripplugBusTypesForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "trsTripDealers"), "TtripplugDealersForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "trsTripPrices"), "TtripplugPricesForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "trsDrivers"), "TtripplugDriversForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "trsBuses"), "TtripplugBusesForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repTripOrders"), "TtripplugReportForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repTripSchedule"), "TtripplugScheduleReportForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repTptmBuses"), "TtripplugBusesReportForm"},
            {vqetest::WalkEntry(main.MenuBar()->Items(), "repAccTrips"), "TtripplugBusesReportForm"}};
        for (const auto& [entry, className] : screens) {
            TCustomForm* form = OpenEntry<TCustomForm>(entry, className);
            if (form == nullptr) continue;
            EXPECT_EQ(form->ClassName(), className);
            if (std::string(className) == "TtripplugOrderForm") TypeOrder(*form, seen);
            Look(*form, stpwtest::SeedOf(entry) + "-" + className, seen);
            form->Close();
            vqetest::WalkSettle();
        }
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_TRUE(seen.AgentOpen) << "the trips agent opens after log-in";
    EXPECT_EQ(seen.MenuCaption, prmLangs::_("الرحلات"));
    if (!c.RightToLeft) {
        EXPECT_EQ(seen.MenuCaption, "Trips");
    }
    EXPECT_EQ(seen.DialogsShown, 2);
    ASSERT_EQ(seen.Screens.size(), 13u);
    for (const TTmwScreen& screen : seen.Screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{});
        EXPECT_FALSE(screen.Caption.empty());
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_TRUE(seen.OrderSaved) << "the order screen saved the typed order";
    EXPECT_EQ(
        Psql("select concat_ws('|', \"MunGuid\", \"TpoNote\", \"JurMunNumber\", \"JurMuniment\" = \"TpoMuniment\") "
             "from \"TripOrders\" join \"Journals\" on \"JurID\" = \"TpoJournal\" join \"Muniments\" on "
             "\"MunID\" = \"TpoMuniment\""),
        "TripOrders|عمرة رمضان|2|t\n")
        << "the order is stored with its kind and a journal of its own, numbered after the kind's number 1";
    EXPECT_EQ(Psql("select \"MunGuid\" || '|' || \"MunName\" from \"Muniments\" where \"MunGuid\" in ('TripOrders', "
                   "'TripPay') order by \"MunID\""),
              "TripOrders|امر رحلة عمرة\nTripPay|تسديد الحافلات\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TtripplugMenuWalkTest,
                         ::testing::Values(TTmwCase{"", true, "rtl"}, TTmwCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TTmwCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
