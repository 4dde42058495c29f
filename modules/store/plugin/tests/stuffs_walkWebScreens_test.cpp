// The web shop's screens in the client as a new user meets them, in this
// process: the firm database its first start makes, the client's whole
// start-up with every plug-in beside the program, the log-in dialog and the
// main window in the language of the local option. The store's seeds stand
// in the session's list in the plug-in's order with their parents, rights,
// icons and modal marks. "البلدان" is opened from the menu and a country
// typed in (New, name and code, Post; psql reads it back); "المستخدمين",
// "المواد الفرعيه" and "تدوير البيانات" (cancelled) are opened from the menu.
// Each is pictured in Arabic (right to left) and English (left to right) and
// shows no message key.
#include "modules/store/plugin/RoundData.h"
#include "modules/store/plugin/webCountries.h"
#include "modules/store/plugin/webSubMaterials.h"
#include "modules/store/plugin/webUsers.h"

#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/controls/tests/prmCtrlsTestKeys.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// One run of the walk. Language goes to TStartLanguage, RightToLeft is what the alignment of each
// pictured form is compared with, and Suffix ends the picture names and names the test instance,
// so it must be unique and hold only letters, digits or underscores.
struct TswsCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// The plug-in's seeds in order: name, parent, privilege, icon, modal, submenu.
struct TswsSeed {
    // Matched exactly, case included, against the seeds' names; it is also what a wrong row is
    // reported by.
    const char* Name;
    const char* Parent;
    const char* Privilege;
    // An empty icon is checked too: the seed must then carry no icon name.
    const char* Icon;
    // Only a TFormSeed can be modal here; a seed of another class counts as false, so a row set to
    // true also demands a form seed.
    bool Modal;
    // True also frees the row from the security level check, which is made for the entries that
    // are no submenus.
    bool SubMenu;
};
// The order of the rows is part of the test. The names met in the session's list are compared with
// this table as a whole, so a seed that is missing, doubled or moved fails, while a seed whose
// name is not here is passed over. A new seed goes in at its place in the list, not at the end.
constexpr TswsSeed cSwsSeeds[] = {{"Mobile", "", "", "", false, true},
                                  {"DashBoard", "", "", "", false, true},
                                  {"WebStores", "", "", "", false, true},
                                  {"WebReports", "WebStores", "", "Reports", false, true},
                                  {"RoundData", "GeneralTools", "", "", true, false},
                                  {"PactOptions", "ctaTools", "Cards", "", true, false},
                                  {"ProdActivities", "ctaTools", "Cards", "", false, false},
                                  {"ProdCycles", "ctaTools", "Cards", "", false, false},
                                  {"ProdDepreciations", "ctaTools", "Cards", "", false, false},
                                  {"repProdCycles", "ctaReports", "Reports", "", false, false},
                                  {"repProdActivities", "ctaReports", "Reports", "", false, false},
                                  {"WebOptions", "WebStores", "", "", true, false},
                                  {"WebSites", "WebStores", "", "", false, false},
                                  {"WebUsers", "WebStores", "", "Users", false, false},
                                  {"WebUserAddressesForm", "WebStores", "", "", false, false},
                                  {"webUserClasses", "WebStores", "", "", false, false},
                                  {"webSubMaterials", "WebStores", "", "", false, false},
                                  {"WbusGroups", "WebStores", "", "", false, false},
                                  {"WebCounries", "WebStores", "", "", false, false},
                                  {"WbcnGroups", "WebStores", "", "", false, false},
                                  {"WebMatCountries", "WebStores", "", "", false, false},
                                  {"wsitNews", "WebStores", "", "", false, false},
                                  {"webSyncOrders", "WebStores", "", "", false, false},
                                  {"WsitUserCoupons", "WebStores", "", "", false, false},
                                  {"repWsitCoupons", "WebReports", "Reports", "", false, false},
                                  {"dashOptions", "DashBoard", "", "", true, false},
                                  {"repStuffProdDictates", "ctaReports", "Reports", "", false, false}};

class TstuffsWebScreensWalkTest : public ::testing::TestWithParam<TswsCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    // googletest calls TearDown also after a SetUp that failed or was skipped, so EndStockplugWalk
    // can run when the walk was not started to its end.
    void TearDown() override { EndStockplugWalk(); }
};

// The walk inside RunClient mostly gathers, and the checks after it judge. An ASSERT in the lambda
// leaves only the lambda, not the test, so a walk that breaks off early shows again below as too
// few entries in shown or as roundShown still false.
TEST_P(TstuffsWebScreensWalkTest, TheStoreSeedsStandInOrderAndItsWebScreensOpenFromTheMenu) {
    const TswsCase& c = GetParam();
    // Both objects need names: they must stand before RunClient starts the client and last until
    // the test ends, and a temporary would be gone at the end of its own statement.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    // What is kept of a screen once its form is closed. Everything is a copy, because the checks
    // run after the client has ended and may not touch a form.
    struct TShown {
        std::string Picture, Caption;
        std::vector<std::string> Keys;
        bool RightToLeft = false;
    };
    std::vector<TShown> shown;
    std::vector<std::string> order;
    std::vector<std::string> wrong;
    bool roundShown = false;
    // Must be called while the form is still open, so before Close or the click on Cancel.
    const auto look = [&](TCustomForm& vForm, const std::string& vName) {
        shown.push_back({stpwtest::Picture(vForm, "stuffs-" + vName + "-" + c.Suffix), vForm.Caption(),
                         stpwtest::KeysShown(vForm), vForm.UseRightToLeftAlignment()});
    };
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TvqeSession* session = main.VQESession();
        ASSERT_NE(session, nullptr);
        // The outer loop follows the session's list, so order records the sequence found there and
        // not that of the table.
        for (TSeedItem* seed : *session->Capsules())
            for (const TswsSeed& row : cSwsSeeds)
                if (seed->Name() == row.Name) {
                    order.push_back(seed->Name());
                    const bool modal =
                        dynamic_cast<TFormSeed*>(seed) != nullptr && dynamic_cast<TFormSeed*>(seed)->IsModal();
                    // One differing property is enough to put the seed's name in wrong. The
                    // comparison with an empty list below then prints every such name at once
                    // instead of stopping at the first.
                    if (seed->Parent() != row.Parent || seed->Privilege() != row.Privilege ||
                        seed->Info().IconName != row.Icon || modal != row.Modal || seed->SubMenu() != row.SubMenu ||
                        (!row.SubMenu && seed->SecurityLevel() != slUser))
                        wrong.push_back(seed->Name());
                }

        // The countries' card: a country typed in.
        TTBCustomItem* countries = vqetest::WalkEntry(main.MenuBar()->Items(), "WebCounries");
        ASSERT_NE(countries, nullptr) << "\"البلدان\" on the main window's menu";
        countries->Click();
        vqetest::WalkSettle();
        auto* card = vqetest::WalkShown<TWebCountriesForm>();
        ASSERT_NE(card, nullptr);
        // New comes first so that the typing lands in a fresh record, and Post comes before the
        // picture, which therefore shows the stored country.
        card->NewBtn()->Click();
        vqetest::WalkSettle();
        prmCtrlsTest::TypeText(card->NameEdit, QString::fromUtf8("السعودية"));
        prmCtrlsTest::TypeText(card->CodeEdit, "SA");
        vqetest::WalkSettle();
        card->Post();
        vqetest::WalkSettle();
        look(*card, "countries");
        card->Close();
        vqetest::WalkSettle();

        // The name serves twice: it finds the menu entry by its seed and becomes part of the
        // picture's file name.
        for (const char* name : {"WebUsers", "webSubMaterials"}) {
            TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), name);
            ASSERT_NE(entry, nullptr) << name << " on the main window's menu";
            entry->Click();
            vqetest::WalkSettle();
            TCustomForm* form = nullptr;
            // The comparison goes through std::string, since == on two const char* would compare
            // addresses. The branch is needed because the open form is looked up by its class.
            if (std::string(name) == "WebUsers")
                form = vqetest::WalkShown<TwebUsersCardForm>();
            else
                form = vqetest::WalkShown<TwebSubMaterialsForm>();
            ASSERT_NE(form, nullptr) << name << " opened its screen";
            look(*form, name);
            form->Close();
            vqetest::WalkSettle();
        }

        // The roll-over, looked at and cancelled.
        TTBCustomItem* round = vqetest::WalkEntry(main.MenuBar()->Items(), "RoundData");
        ASSERT_NE(round, nullptr) << "\"تدوير البيانات\" on the main window's menu";
        // The answer is arranged before the click, because a modal dialog can keep the click from
        // returning until it is closed.
        stpwtest::OnModal<TRoundDataForm>("the roll-over", [&](TRoundDataForm& vDialog) {
            roundShown = true;
            look(vDialog, "rounddata");
            vDialog.CancelBtn.Click();
        });
        round->Click();
        QElapsedTimer waiting;
        waiting.start();
        // Bounded to 20 seconds: a dialog that never shows leaves roundShown false and fails the
        // check below instead of hanging the run.
        while (!roundShown && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    std::vector<std::string> expected;
    for (const TswsSeed& row : cSwsSeeds)
        expected.push_back(row.Name);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(wrong, std::vector<std::string>{});
    // The whole output is compared, so a second country row would fail as surely as a wrong name
    // or code.
    EXPECT_EQ(Psql("select \"WbcnName\" || '|' || \"WbcnCode\" from \"WebCountries\""), "السعودية|SA\n");
    EXPECT_TRUE(roundShown);
    // The countries, the web users, the sub-materials and the roll-over make four. A screen that
    // did not open is caught here, as the loop below would pass over it in silence.
    ASSERT_EQ(shown.size(), 4u);
    for (const TShown& one : shown) {
        SCOPED_TRACE(one.Picture);
        EXPECT_TRUE(stpwtest::PictureNotBlank(one.Picture));
        EXPECT_EQ(one.Keys, std::vector<std::string>{});
        EXPECT_FALSE(one.Caption.empty());
        EXPECT_EQ(one.RightToLeft, c.RightToLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TstuffsWebScreensWalkTest,
                         ::testing::Values(TswsCase{"", true, "rtl"}, TswsCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TswsCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
