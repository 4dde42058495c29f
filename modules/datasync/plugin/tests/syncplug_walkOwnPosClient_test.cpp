// The own points' settings on a new firm in the client, as its first
// administrator meets them, in Arabic right to left and English left to
// right: after the firm's first material, under "نقاط Velqor" the user
// makes a material group, the resource "ملعب 1" and a week of its bookings
// (one booking a day), a user category with every POS right, the prices of
// "مؤسسة النخيل" and an offer of two items, each typed, clicked and picked
// in its screen; every screen pictured, showing no key.

#include "modules/datasync/plugin/CbokResourcesCard.h"
#include "modules/datasync/plugin/ViewVqposBills.h"
#include "modules/datasync/plugin/VqposBookings.h"
#include "modules/datasync/plugin/VqposOffers.h"
#include "modules/datasync/plugin/VqposSettingCards.h"
#include "modules/datasync/plugin/vqposAccMatPrices.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/stock/plugin/tests/stockplugBillScreenTesting.h"
#include "modules/stock/plugin/tests/stockplugReferenceTesting.h"
#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"
#include "core/session/tests/vqeWalkTyping.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TsocCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

struct TsocScreen {
    std::string Name, Picture;
    std::vector<std::string> Keys;
    bool RightToLeft = false;
};

class TsyncplugOwnPosWalkTest : public ::testing::TestWithParam<TsocCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
    TsocScreen Shot(TCustomForm& vForm, const std::string& vName) {
        TsocScreen screen;
        screen.Name = vName;
        screen.RightToLeft = vForm.UseRightToLeftAlignment();
        screen.Keys = stpwtest::KeysShown(vForm);
        screen.Picture = stpwtest::Picture(vForm, "syncplug-ownpos-" + vName + "-" + GetParam().Suffix);
        return screen;
    }
};

TToolLink* SocLink(TprmLinkOwner& vForm, const std::string& vCaption) {
    for (TControl* control : vForm.Links())
        if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == prmLangs::_(vCaption))
            return link;
    return nullptr;
}

void SocClick(TprmLinkOwner& vForm, const std::string& vCaption) {
    TToolLink* link = SocLink(vForm, vCaption);
    ASSERT_NE(link, nullptr) << vCaption;
    vqetest::ClickOn(*link);
    vqetest::WalkSettle();
}

} // namespace

TEST_P(TsyncplugOwnPosWalkTest, AResourcesWeekOfBookingsARulesRightsAnAccountsPricesAndAnOfferAreTypedIn) {
    const TsocCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<TsocScreen> screens;
    Integer bookingsListed = 0;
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
        vqetest::OnDialog<TEditVqposBookingForm>([&](TEditVqposBookingForm& vForm) {
            stpwtest::TypeKeys(vForm.NameEdit, "حجز المساء");
            stpwtest::ChooseIn(vForm.CbokResourcesEdit, "ملعب 1");
            stpwtest::ChooseIn(vForm.MaterialEdit, "6281000000019");
            const TDateTime first = rtl::IncDay(rtl::DateOf(rtl::Now()), 1);
            vForm.FromDateEdit.SetAsDate(first);
            vForm.FromTimeEdit.SetValue(rtl::EncodeTime(18, 0, 0, 0));
            vForm.ToDateEdit.SetAsDate(rtl::IncDay(first, 6));
            vForm.ToTimeEdit.SetValue(rtl::EncodeTime(20, 0, 0, 0));
            vqetest::WalkSettle();
            screens.push_back(Shot(vForm, "booking"));
            vForm.SetModalResult(mrOk);
        });
        SocClick(*bookings, "جديد");
        bookingsListed = bookings->CbokGrid.RowCount();
        screens.push_back(Shot(*bookings, "bookings"));
        bookings->Close();
        vqetest::WalkSettle();

        // A user category with every POS right.
        if (auto* card = dynamic_cast<TVqposRulesCardForm*>(stpwtest::OpenCard(main, "vqposRules", "TVqposRulesCardForm"))) {
            stpwtest::NewCard(*card, "كاشير");
            EXPECT_TRUE(stpwtest::SaveCard(*card));
            vqetest::OnDialog<TVqposEditGrantsForm>([&](TVqposEditGrantsForm& vForm) {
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
        ASSERT_NE(accounts, nullptr);
        (void)vqaClasses::SpeedInsertAccount(*accounts, "مؤسسة النخيل", "1201", 0, 0, false);
        auto* prices =
            dynamic_cast<TvqposAccMatPricesForm*>(vqetest::OpenScreen(main, "vqposAccMatPrices", "TvqposAccMatPricesForm"));
        ASSERT_NE(prices, nullptr);
        stpwtest::ChooseIn(prices->AccEdit, "مؤسسة النخيل");
        ASSERT_GT(prices->DataGrid.RowCount(), 0) << "the barcodes listed for the account";
        stpwtest::TypeCell(prices->DataGrid, 0, *prices->PriceCol, "99.5");
        screens.push_back(Shot(*prices, "prices"));
        prices->Close();
        vqetest::WalkSettle();

        // An offer of two items.
        auto* offers = dynamic_cast<TVqposOffersForm*>(vqetest::OpenScreen(main, "VqposOffers", "TVqposOffersForm"));
        ASSERT_NE(offers, nullptr);
        vqetest::OnDialog<TEditVqposOfferForm>([&](TEditVqposOfferForm& vOffer) {
            stpwtest::TypeKeys(vOffer.NameEdit, "عرض الصيف");
            for (const char* item : {"خصم القهوة", "خصم الفاتوره"}) {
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

        // The bills viewer as the firm has it before its first import.
        if (TprmDBForm* viewer = stpwtest::OpenCard(main, "ViewVqposBills", "TViewVqposBillsForm")) {
            screens.push_back(Shot(*viewer, "bills"));
            stpwtest::CloseCard(*viewer);
        }
    });
    ASSERT_TRUE(ran) << "the client's main window showed";
    EXPECT_EQ(bookingsListed, 7) << "one booking a day";
    EXPECT_EQ(Sql("select count(distinct \"CbokFromDate\"::date) || '|' || min(to_char(\"CbokFromDate\", "
                  "'HH24:MI')) || '|' || max(to_char(\"CbokToDate\", 'HH24:MI')) from \"VqposBookings\""),
              "7|18:00|20:00");
    EXPECT_NE(Sql("select coalesce(\"CprlGrants\", '') from \"VqposRules\""), "") << "the rights stored";
    EXPECT_EQ(Sql("select count(*) || '|' || (\"CampMaterials\" like '%\"Price\":99.5}]') from \"VqposAccMatPrices\" "
                  "group by \"CampMaterials\""),
              "1|true");
    EXPECT_EQ(Sql("select \"CofrName\" from \"VqposOffers\""), "عرض الصيف");
    EXPECT_NE(Sql("select \"CofrData\" from \"VqposOffers\"").find("خصم الفاتوره"), std::string::npos);
    for (const TsocScreen& screen : screens) {
        SCOPED_TRACE(screen.Name);
        EXPECT_EQ(screen.RightToLeft, c.RightToLeft);
        EXPECT_EQ(screen.Keys, std::vector<std::string>{}) << "no key on screen";
        EXPECT_TRUE(stpwtest::PictureNotBlank(screen.Picture)) << screen.Picture;
    }
    EXPECT_EQ(screens.size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Languages, TsyncplugOwnPosWalkTest,
                         ::testing::Values(TsocCase{"", true, "rtl"}, TsocCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TsocCase>& vInfo) { return vInfo.param.Suffix; });
