// The own points' settings on a new firm in the client, as its first
// administrator meets them, in Arabic right to left and English left to
// right: after the firm's first material, under "نقاط Velqor" the user
// makes a material group, the resource "ملعب 1" and a week of its bookings
// (one booking a day), a user category with every POS right, the prices of
// "مؤسسة النخيل" and an offer of two items, each typed, clicked and picked
// in its screen; then a point on loopback (a Firebird database behind a
// data server) is typed on the points card and synced, and the bills viewer
// shows its imported bills; every screen pictured, showing no key.

#include "modules/datasync/plugin/CbokResourcesCard.h"
#include "modules/datasync/plugin/ViewVqposBills.h"
#include "modules/datasync/plugin/VqposBookings.h"
#include "modules/datasync/plugin/VqposOffers.h"
#include "modules/datasync/plugin/VqposSettingCards.h"
#include "modules/datasync/plugin/vqposAccMatPrices.h"
#include "modules/datasync/plugin/VqePosesCard.h"
#include "modules/datasync/plugin/VqposSessionSummary.h"
#include "modules/datasync/plugin/vqposSync.h"
#include "modules/datasync/tests/vqposPointTesting.h"
#include "modules/datasync/syncers/vqfxSyncClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/dataserver/tests/vqdsServerTesting.h"
#include "core/dataserver/vqdsClients.h"
#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeWalkTyping.h"

#include "framework/controls/prmCtrlsDate.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One run of the walk. The language is set before the client opens, RightToLeft is what each
// pictured form must then report, and Suffix ends both the picture names and the gtest case name.
struct TsocCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

// What is kept of a form at the moment it is pictured. The forms are closed while the walk goes on
// and the checks run after the client has ended, so the facts are copied here and no form pointer
// is held.
struct TsocScreen {
    std::string Name, Picture;
    std::vector<std::string> Keys;
    bool RightToLeft = false;
};

// The point: its Firebird server and database, and the data server in front of it.
struct TsocPoint {
    // Members are destroyed in reverse order: the data server goes first, then the direct
    // connection, and the Firebird server they both use goes last. Keep this order when adding
    // members.
    std::unique_ptr<kvctest::TFBServer> Server;
    std::unique_ptr<TkvcFBConnection> Direct;
    std::unique_ptr<vqdstest::THost> Host;
    std::string Address = "127.0.0.5";
};

// Two sales of yesterday, one line and one cash payment each.
void SocOpenPoint(TsocPoint& vPoint) {
    // Builds the point from the bottom up: server, database, tables, rows, then the data server in
    // front. The ASSERT lines return from this function only, so the caller has to ask whether a
    // fatal failure occurred.
    vPoint.Server = std::make_unique<kvctest::TFBServer>(std::vector<kvctest::TFBAlias>{{"vqtill", "vqtill.fdb"}});
    ASSERT_TRUE(vPoint.Server->Ready());
    vPoint.Direct = rtl::New<TkvcFBConnection>();
    vPoint.Direct->SetHost("127.0.0.1");
    vPoint.Direct->SetPort(vPoint.Server->Port());
    vPoint.Direct->SetUserName("SYSDBA");
    vPoint.Direct->SetPassword(vPoint.Server->Password);
    vPoint.Direct->CreateDatabase(vPoint.Server->DatabasePath("vqtill.fdb"), false);
    vPoint.Direct->SetResource(vPoint.Server->DatabasePath("vqtill.fdb"));
    vPoint.Direct->Connect();
    // The tables must exist before the inserts below.
    for (const char* sql : vqpostest::PointSchema)
        vPoint.Direct->Execute(sql);
    // One Firebird block loops n over 1 and 2. Bill 1 is dated 601 minutes before today's
    // midnight, yesterday 13:59, and bill 2 at 13:58. Amounts grow with n: 10.0000 + 1.5000 =
    // 11.5000 for bill 1, and 23.0000 for bill 2. Line and payment ids are 100 + n, so 101 and
    // 102. The last test checks rely on two bills and on 11.5000.
    vPoint.Direct->Execute(
        "execute block as declare n integer = 1; begin while (n <= 2) do begin insert into \"Bills\" values (:n, "
        "dateadd(-(600 + :n) minute to cast('TODAY' as timestamp)), null, 1, 7, 1, 0, 0, 0, 0, 0, 1, :n * 10.0000, "
        ":n * 1.5000, :n * 11.5000, 0, 0, 0, 0, :n * 11.5000, :n * 11.5000, 0, :n * 11.5000, 0, 0, 0, 'بيع ' || :n); "
        "insert into \"BilItems\" values (100 + :n, :n, 41, 'TEA-07', :n, 10.0000, :n * 11.5000, 0, 15.0000, "
        ":n * 1.5000, '', ''); insert into \"BilPayments\" values (100 + :n, :n, 0, false, :n * 11.5000, 0); "
        "n = n + 1; end end");
    // The PosCode stored here, 101, is the same code the walk types on the points card; change
    // both together.
    for (const std::string& sql : {std::string("insert into \"Registry\" values ('System', 0, 'PosCode', '101')"),
                                   std::string("insert into \"Registry\" values ('System', 0, 'Currency', '0')")})
        vPoint.Direct->Execute(sql);
    // Firebird's port is known only once its server runs, so the settings text is put together
    // here, with the bind address on one line and the Firebird host and port on the next.
    vPoint.Host = std::make_unique<vqdstest::THost>("Bind=" + vPoint.Address + "\nFBHost=127.0.0.1/" +
                                                    vPoint.Server->Port() + "\n");
    ASSERT_GT(vPoint.Host->Port, 0) << "the data server did not start";
}

// SetUp starts the point and hands the client its access settings before the walk starts; the test
// body then drives the screens and queries both databases. Point is a fixture member, so its
// servers are still running during TearDown and stop only when the fixture is destroyed.
class TsyncplugOwnPosWalkTest : public ::testing::TestWithParam<TsocCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        SocOpenPoint(Point);
        // An ASSERT that failed inside SocOpenPoint does not stop SetUp. Without this line the
        // code below would dereference a Host that was not created.
        if (HasFatalFailure()) return;
        vqdsClients::SetSecret(vqdstest::Secret);
        vqfxSyncClasses::SetFBLogin("SYSDBA", Point.Server->Password);
        // The walk types only a host on the points card, so the port of this run's data server is
        // given to the client here.
        vqfxSyncClasses::SetDataServerPort(std::to_string(Point.Host->Port));
        StartStockplugWalk();
    }
    void TearDown() override {
        EndStockplugWalk();
        // TearDown also runs when SetUp failed, and Host may then still be null. The client's
        // stream to the point is released while the data server is alive.
        if (Point.Host) ClientStreamPooling().FreeClientStream(Point.Address, std::to_string(Point.Host->Port));
    }
    TsocPoint Point;
    // Reads direction, shown keys and picture from the live form, so call it before the form
    // closes. The suffix keeps the two runs from overwriting each other's pictures, as in
    // "syncplug-ownpos-bills-rtl" and "syncplug-ownpos-bills-ltr".
    TsocScreen Shot(TCustomForm& vForm, const std::string& vName) {
        TsocScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "syncplug-ownpos-" + vName + "-" + GetParam().Suffix);
        return screen;
    }
};

// Finds a tool link by its Arabic source caption. The caption is translated before comparing, so
// the same call works in the English run. Other controls are skipped, the first match wins, and
// the result is nullptr when none matches.
TToolLink* SocLink(TprmLinkOwner& vForm, const std::string& vCaption) {
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == prmLangs::_(vCaption))
            return link;
    return nullptr;
}

// Clicks the link and lets the client settle. A missing link fails the test but returns only from
// this function, so the calling walk goes on. When the click opens a dialog, its OnDialog handler
// must be registered beforehand.
void SocClick(TprmLinkOwner& vForm, const std::string& vCaption) {
    TToolLink* link = SocLink(vForm, vCaption);
    ASSERT_NE(link, nullptr) << vCaption;
    vqetest::ClickOn(*link);
    vqetest::WalkSettle();
}

} // namespace

TEST_P(TsyncplugOwnPosWalkTest, AResourcesWeekOfBookingsARulesRightsAnAccountsPricesAndAnOfferAreTypedIn) {
    const TsocCase& c = GetParam();
    // Must be built before RunClient and live as long as the client, since the forms' direction
    // and the translated captions depend on it.
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<TsocScreen> screens;
    // Filled by reference inside the walk and compared after it. An ASSERT that fails in the
    // lambda leaves only the lambda, so the checks below still run and then see these starting
    // values.
    Integer bookingsListed = 0;
    Int64 billShown = 0;
    Currency billTotal;
    const bool ran = RunClient([&](TvqeMainForm& main) {
        const stpwtest::TFirstSaleData data = stpwtest::TypeFirstSaleData(main);
        ASSERT_NE(data.Material, 0) << "the firm's first material";
        // A material group: its card brings the synchronised barcodes up to date.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "VqposMatGroups", "TVqposMatGroupsCardForm")) {
            stpwtest::NewCard(*card, "المشروبات");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            screens.push_back(Shot(*card, "matgroups"));
            stpwtest::CloseCard(*card);
        }
        // The resource and a week of its bookings, one a day.
        if (TprmDBForm* card = stpwtest::OpenCard(main, "CbokResourcesCard", "TCbokResourcesCardForm")) {
            stpwtest::NewCard(*card, "ملعب 1");
            stpwtest::TypeInto(*card, "CodeEdit", "R1");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            screens.push_back(Shot(*card, "resources"));
            stpwtest::CloseCard(*card);
        }
        auto* bookings = dynamic_cast<TVqposBookingsForm*>(vqetest::OpenScreen(main, "VqposBookings", "TVqposBookingsForm"));
        ASSERT_NE(bookings, nullptr) << "the bookings list opened from the menu";
        // Registered before the click on "جديد" further down, which opens the dialog. The handler
        // fills the form, pictures it while it is open and ends it with mrOk.
        vqetest::OnDialog<TEditVqposBookingForm>([&](TEditVqposBookingForm& vForm) {
            stpwtest::TypeKeys(vForm.NameEdit, "حجز المساء");
            stpwtest::ChooseIn(vForm.CbokResourcesEdit, "ملعب 1");
            stpwtest::ChooseIn(vForm.MaterialEdit, "6281000000019");
            // Tomorrow, read once so that both ends of the range come from the same day. Adding 6
            // to it gives seven days, both ends counted, hence the seven bookings expected below.
            const TDateTime first = rtl::IncDay(rtl::DateOf(rtl::Now()), 1);
            // The days typed as the user's date form shows them; the clock times set.
            vForm.FromDateEdit.SetText(std::string());
            stpwtest::TypeKeys(vForm.FromDateEdit, prmDateText::DateText(first));
            vForm.FromTimeEdit.SetValue(rtl::EncodeTime(18, 0, 0, 0));
            vForm.ToDateEdit.SetText(std::string());
            stpwtest::TypeKeys(vForm.ToDateEdit, prmDateText::DateText(rtl::IncDay(first, 6)));
            vForm.ToTimeEdit.SetValue(rtl::EncodeTime(20, 0, 0, 0));
            vqetest::WalkSettle();
            screens.push_back(Shot(vForm, "booking"));
            vForm.SetModalResult(mrOk);
        });
        SocClick(*bookings, "جديد");
        // Read after the dialog has closed, when the list should hold a row for each booked day.
        bookingsListed = bookings->CbokGrid.RowCount();
        screens.push_back(Shot(*bookings, "bookings"));
        bookings->Close();
        vqetest::WalkSettle();

        // A user category with every POS right.
        if (auto* card = dynamic_cast<TVqposRulesCardForm*>(stpwtest::OpenCard(main, "vqposRules", "TVqposRulesCardForm"))) {
            stpwtest::NewCard(*card, "كاشير");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            vqetest::OnDialog<TVqposEditGrantsForm>([&](TVqposEditGrantsForm& vForm) {
                // The grid's own handler is called directly with no sender, in place of a click on
                // screen.
                vForm.PrivilegesGrid.AllowAllClick(nullptr);
                screens.push_back(Shot(vForm, "grants"));
                vForm.SetModalResult(mrOk);
            });
            SocClick(*card, "الصلاحيات");
            screens.push_back(Shot(*card, "rules"));
            stpwtest::CloseCard(*card);
        }

        // The prices of one account.
        TAccAgent* accounts = vqaClasses::AccAgent();
        // This account is made through the agent and not typed. It has to exist before the prices
        // screen opens, because the screen's account field picks it by name.
        ASSERT_NE(accounts, nullptr);
        (void)vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل", "1201", 0, 0, false);
        auto* prices =
            dynamic_cast<TvqposAccMatPricesForm*>(vqetest::OpenScreen(main, "vqposAccMatPrices", "TvqposAccMatPricesForm"));
        ASSERT_NE(prices, nullptr);
        stpwtest::ChooseIn(prices->AccEdit, "مؤسسة النخيل");
        ASSERT_GT(prices->DataGrid.RowCount(), 0) << "the barcodes listed for the account";
        // Only the first listed barcode gets a price; the stored text is later expected to end
        // with this 99.5.
        stpwtest::TypeCell(prices->DataGrid, 0, *prices->PriceCol, "99.5");
        screens.push_back(Shot(*prices, "prices"));
        prices->Close();
        vqetest::WalkSettle();

        // An offer of two items.
        auto* offers = dynamic_cast<TVqposOffersForm*>(vqetest::OpenScreen(main, "VqposOffers", "TVqposOffersForm"));
        ASSERT_NE(offers, nullptr);
        // Dialogs are nested here: the offer's handler registers a handler for the item dialog and
        // clicks "جديد" inside the offer, once for each item, before accepting the offer itself.
        vqetest::OnDialog<TEditVqposOfferForm>([&](TEditVqposOfferForm& vOffer) {
            stpwtest::TypeKeys(vOffer.NameEdit, "عرض الصيف");
            for (const char* item : {"خصم القهوة", "خصم الفاتوره"}) {
                // The item name is captured by copy, so the handler does not depend on the loop
                // variable.
                vqetest::OnDialog<TEditVqposOfrItemForm>([&, item](TEditVqposOfrItemForm& vItem) {
                    stpwtest::TypeKeys(vItem.NameEdit, item);
                    stpwtest::TypeKeys(vItem.DiscountRateEdit, "10");
                    if (std::string(item) == "خصم القهوة") screens.push_back(Shot(vItem, "offer-item"));
                    vqetest::ClickOn(vItem.OKBtn);
                });
                SocClick(vOffer, "جديد");
            }
            screens.push_back(Shot(vOffer, "offer"));
            vOffer.SetModalResult(mrOk);
        });
        SocClick(*offers, "جديد");
        screens.push_back(Shot(*offers, "offers"));
        offers->Close();
        vqetest::WalkSettle();

        // A point typed on the points card and synced; the bills viewer on its imported bills.
        if (auto* card = dynamic_cast<TVqePosesCardForm*>(stpwtest::OpenCard(main, "VqePosesCard", "TVqePosesCardForm"))) {
            stpwtest::NewCard(*card, "فرع الملز");
            stpwtest::TypeInto(*card, "CodeEdit", "101");
            stpwtest::TypeInto(*card, "HostEdit", Point.Address);
            // The save must come first: the card's ID is written into the point's bills next, and
            // that has to happen before the sync reads them. On failure the rest of the walk is
            // left out.
            ASSERT_TRUE(stpwtest::SaveCard(*card)) << "the point saved";
            // The point's own program learns its number with the master data; its sales carry it.
            Point.Direct->Execute("update \"Bills\" set \"SesPoint\" = " + std::to_string(card->ID()));
            stpwtest::CloseCard(*card);
        }
        auto* sync = dynamic_cast<TvqposSyncForm*>(vqetest::OpenScreen(main, "vqposSync", "TvqposSyncForm"));
        ASSERT_NE(sync, nullptr);
        SocClick(*sync, "تزامن");
        // Waits for the session summary before closing the sync screen. A summary that does not
        // appear is not a failure here; the count of imported bills at the end decides.
        if (TCustomForm* summary = vqetest::WaitForm("TVqposSessionSummaryForm")) summary->Close();
        sync->Close();
        vqetest::WalkSettle();
        if (auto* viewer = dynamic_cast<TViewVqposBillsForm*>(
                stpwtest::OpenCard(main, "ViewVqposBills", "TViewVqposBillsForm"))) {
            // Moves to the first bill, which the checks expect to be the one with the smallest
            // CpblID.
            viewer->First();
            vqetest::WalkSettle();
            billShown = viewer->ID();
            billTotal = viewer->Data().Total;
            screens.push_back(Shot(*viewer, "bills"));
            stpwtest::CloseCard(*viewer);
        }
    });
    ASSERT_TRUE(ran) << "the client's main window showed";
    EXPECT_EQ(bookingsListed, 7) << "one booking a day";
    // Gives the number of different start days, the earliest start time and the latest end time in
    // one string, so a missing day or a shifted clock time shows up in a single comparison.
    EXPECT_EQ(Sql("select count(distinct \"CbokFromDate\"::date) || '|' || min(to_char(\"CbokFromDate\", "
                  "'HH24:MI')) || '|' || max(to_char(\"CbokToDate\", 'HH24:MI')) from \"VqposBookings\""),
              "7|18:00|20:00");
    // A null and an empty text are both turned into a failure by the coalesce.
    EXPECT_NE(Sql("select coalesce(\"CprlGrants\", '') from \"VqposRules\""), "") << "the rights stored";
    // Grouping by the stored text gives one row per different content. "1|true" therefore means
    // one record whose JSON ends with the typed price as the last member of its last entry.
    EXPECT_EQ(Sql("select count(*) || '|' || (\"CampMaterials\" like '%\"Price\":99.5}]') from \"VqposAccMatPrices\" "
                  "group by \"CampMaterials\""),
              "1|true");
    EXPECT_EQ(Sql("select \"CofrName\" from \"VqposOffers\""), "عرض الصيف");
    // The second item's name is looked for, which shows that the item dialog was accepted again
    // after the first one.
    EXPECT_NE(Sql("select \"CofrData\" from \"VqposOffers\"").find("خصم الفاتوره"), std::string::npos);
    for (const TsocScreen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{}) << "no key on screen";
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    // Card blocks under an "if" are skipped silently when their form does not open; this count
    // catches that. Update it whenever a Shot is added or removed.
    EXPECT_EQ(screens.size(), 11u);
    EXPECT_EQ(Sql("select count(*) from \"VqposBills\""), "2") << "the point's two bills imported";
    EXPECT_EQ(std::to_string(billShown), Sql("select min(\"CpblID\") from \"VqposBills\""));
    // Currency raw values carry four decimals, so 115000 is 11.5000, the total of the bill
    // inserted with n = 1.
    EXPECT_EQ(billTotal, Currency::FromRaw(115000)) << "the first bill, 11.5000";
}

// The suffix serves as the gtest case name, so it must be unique and made of letters, digits or
// underscores only.
INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugOwnPosWalkTest,
                         ::testing::Values(TsocCase{"", true, "rtl"}, TsocCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TsocCase>& vInfo) { return vInfo.param.Suffix; });
