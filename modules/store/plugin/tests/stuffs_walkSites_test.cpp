// The web sites' road in the client as a new user meets it, in this
// process: the firm database its first start makes, the client's whole
// start-up with every plug-in beside the program, the log-in dialog and the
// main window in the language of the local option. "المواقع" is opened from
// the "المتجر الالكتروني" menu; its "جديد" link opens the site editor, where
// a bank transfer entry is added (its method picked, its account number
// typed into the method's settings inside the payment dialog), a name and a
// code are typed and OK pressed; the new site is picked in the
// card, and its links open the shipping zones (a zone typed into the zone
// editor) and the coupons (a coupon typed into its dialog). psql reads the
// site, the zone and the coupon back. The card and the dialogs are pictured
// in Arabic (right to left) and English (left to right).
#include "modules/store/plugin/EditWebSite.h"
#include "modules/store/plugin/WebPaymentForms.h"
#include "modules/store/plugin/WsitCoupons.h"
#include "modules/store/plugin/WsitShippers.h"
#include "modules/store/plugin/webSitesCard.h"

#include "modules/store/EditWebPayment.h"
#include "modules/store/stfClasses.h"
#include "modules/store/stfWebPays.h"

#include "modules/stock/plugin/tests/stockplugWalkChecks.h"
#include "modules/stock/plugin/tests/stockplugWalkTesting.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/tests/vqeStartLanguage.h"

#include "framework/engines/prmLangs.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

struct TswCase {
    const char* Language; // the local option; "" the store's default (Arabic)
    bool RightToLeft;
    const char* Suffix;
};

class TstuffsSitesWalkTest : public ::testing::TestWithParam<TswCase>, protected stpwtest::TStockplugWalk {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        StartStockplugWalk();
    }
    void TearDown() override { EndStockplugWalk(); }
    // The shown link of that caption, in the shown language; nullptr when none.
    static TToolLink* ShownLink(TprmExForm& vForm, const std::string& vCaption) {
        const std::string shown = prmLangs::_(vCaption);
        for (TControl* control : vForm.Links())
            if (auto* link = dynamic_cast<TToolLink*>(control); link != nullptr && link->Caption() == shown)
                return link;
        return nullptr;
    }
    // Clicks the link from a timer of its own, so that the modal loop it
    // opens runs outside the caller.
    static void ClickLater(TprmExForm& vForm, const char* vCaption) {
        TToolLink* link = ShownLink(vForm, vCaption);
        ASSERT_NE(link, nullptr) << vCaption;
        QTimer::singleShot(0, [link] { link->Click(); });
    }
};

TEST_P(TstuffsSitesWalkTest, ASiteIsMadeAndItsZoneAndCouponAreTypedFromItsLinks) {
    const TswCase& c = GetParam();
    const vqetest::TStartLanguage language(c.Language);
    const vqetest::TPluginAgents agents;
    std::vector<std::string> pictures, keys;
    bool cardRightToLeft = !c.RightToLeft, siteTyped = false, zoneTyped = false, couponTyped = false;
    bool zonesClosed = false, couponsClosed = false, payAsked = false, payChosen = false, payTyped = false;
    std::string cardCaption;
    const auto picture = [&](TCustomForm& vForm, const char* vName) {
        pictures.push_back(stpwtest::Picture(vForm, std::string("stuffs-sites-") + vName + "-" + c.Suffix));
        for (const std::string& key : stpwtest::KeysShown(vForm))
            keys.push_back(key);
    };
    const bool ran = RunClient([&](TvqeMainForm& main) {
        TTBCustomItem* entry = vqetest::WalkEntry(main.MenuBar()->Items(), webSitesCard::Seed);
        ASSERT_NE(entry, nullptr) << "\"المواقع\" on the main window's menu";
        entry->Click();
        TwebSitesCardForm* card = nullptr;
        QElapsedTimer waiting;
        waiting.start();
        while ((card = vqetest::WalkShown<TwebSitesCardForm>()) == nullptr && waiting.elapsed() < 20000)
            vqetest::WalkSettle();
        ASSERT_NE(card, nullptr) << "the entry opened the sites' card";
        cardRightToLeft = card->UseRightToLeftAlignment();
        cardCaption = card->Caption();

        // The dialogs, answered as they show, the deepest first.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            // A payment entry: its method and name, then its settings.
            if (auto* payment = vqetest::ShownDialog<TEditWebPaymentForm>(); payment != nullptr && !payTyped) {
                payTyped = true;
                auto* bank = dynamic_cast<TBankTransferWebPaymentForm*>(payment->PayForm());
                ASSERT_NE(bank, nullptr) << "the bank transfer's settings inside the payment dialog";
                bank->AccNumberEdit.SetText("SA0380000000608010167519");
                payment->PageControl.SetPageIndex(1);
                picture(*payment, "payment");
                payment->SetModalResult(mrOk);
                return;
            }
            if (auto* chooser = vqetest::ShownDialog<TSelectWebPayForm>(); chooser != nullptr && !payChosen) {
                payChosen = true;
                chooser->NameEdit.SetText("تحويل بنكي");
                chooser->PaysList.SetItemIndex(0);
                chooser->SetModalResult(mrOk);
                return;
            }
            if (auto* editor = vqetest::ShownDialog<TEditWebSiteForm>(); editor != nullptr && !siteTyped) {
                if (!payAsked) {
                    payAsked = true;
                    editor->PageControl.SetPageIndex(5);
                    QTimer::singleShot(0, [editor] { editor->AddWebPayBtn.Click(); });
                    return;
                }
                if (editor->WebPaysList.Items()->Count() == 0) return;
                siteTyped = true;
                editor->NameEdit.SetText("متجر الدمام");
                editor->CodeEdit.SetText("DMM");
                editor->FooterTextEdit.SetText("شكراً لتسوقكم");
                picture(*editor, "editor");
                editor->OkBtn.Click();
                return;
            }
            if (auto* zone = vqetest::ShownDialog<TWsitEditZoneForm>(); zone != nullptr && !zoneTyped) {
                zoneTyped = true;
                zone->NameEdit.SetText("المنطقة الشرقية");
                picture(*zone, "zone");
                zone->SetModalResult(mrOk);
                return;
            }
            if (auto* coupon = vqetest::ShownDialog<TEditWsitCouponForm>(); coupon != nullptr && !couponTyped) {
                couponTyped = true;
                coupon->NameEdit.SetText("كوبون الافتتاح");
                coupon->DiscountRateEdit.SetText("10");
                picture(*coupon, "coupon");
                coupon->SetModalResult(mrOk);
                return;
            }
            if (auto* zones = vqetest::ShownDialog<TWsitZonesForm>(); zones != nullptr && !zonesClosed) {
                if (!zoneTyped) {
                    if (vqetest::ShownDialog<TWsitEditZoneForm>() == nullptr) ClickLater(*zones, "جديد");
                    return;
                }
                zonesClosed = true;
                picture(*zones, "zones");
                zones->SetModalResult(mrCancel);
                return;
            }
            if (auto* coupons = vqetest::ShownDialog<TWsitCouponsForm>(); coupons != nullptr && !couponsClosed) {
                if (!couponTyped) {
                    if (vqetest::ShownDialog<TEditWsitCouponForm>() == nullptr) ClickLater(*coupons, "جديد");
                    return;
                }
                couponsClosed = true;
                picture(*coupons, "coupons");
                coupons->SetModalResult(mrCancel);
            }
        });
        answer.start(30);
        const auto until = [&](const bool& vDone) {
            QElapsedTimer waited;
            waited.start();
            while (!vDone && waited.elapsed() < 20000)
                vqetest::WalkSettle();
        };
        TToolLink* made = ShownLink(*card, "جديد");
        ASSERT_NE(made, nullptr);
        made->Click();
        until(siteTyped);
        vqetest::WalkSettle();
        ASSERT_EQ(card->SitesGrid.RowCount(), 1) << "the new site is listed";
        card->SitesGrid.SetCurRow(0);
        vqetest::WalkSettle();
        picture(*card, "card");
        ClickLater(*card, "مناطق الشحن");
        until(zonesClosed);
        vqetest::WalkSettle();
        ClickLater(*card, "تعديل القسائم");
        until(couponsClosed);
        answer.stop();
        vqetest::WalkSettle();
        card->Close();
        vqetest::WalkSettle();
    });
    ASSERT_TRUE(ran) << "the main window never showed its menu";
    EXPECT_EQ(cardRightToLeft, c.RightToLeft);
    EXPECT_EQ(cardCaption, prmLangs::_("المواقع"));
    EXPECT_TRUE(siteTyped && zoneTyped && couponTyped && zonesClosed && couponsClosed && payChosen && payTyped);
    for (const std::string& shown : pictures)
        EXPECT_TRUE(stpwtest::PictureNotBlank(shown)) << shown;
    EXPECT_EQ(keys, std::vector<std::string>{}) << "no message key on the screens";
    const std::string site = Psql("select \"WsitID\" from \"WebSites\"");
    EXPECT_EQ(Psql("select \"WsitName\", \"WsitCode\", \"WsitData\"::jsonb ->> 'FooterText' from \"WebSites\""),
              "متجر الدمام|DMM|شكراً لتسوقكم\n");
    // The entry as the web shop reads it: the list's text in the site's settings.
    const std::unique_ptr<TwebSitesData> data = rtl::New<TwebSitesData>();
    const std::string stored = Psql("select \"WsitData\" from \"WebSites\"");
    data->SetJSONString(stored.substr(0, stored.size() - 1));
    ASSERT_EQ(data->Pays().Count(), 1);
    EXPECT_EQ(data->Pays().GetItem(0)->Name(), "تحويل بنكي");
    const std::unique_ptr<TJsonDataItems> entry = rtl::New<TJsonDataItems>();
    entry->SetJSONString(data->Pays().GetItem(0)->Text());
    ASSERT_NE(entry->Find("AccName"), nullptr);
    EXPECT_EQ(entry->Find("AccName")->Text(), "SA0380000000608010167519");
    EXPECT_EQ(entry->Find("Guid")->Text(), stfClasses::GuidBankTransferPayment);
    EXPECT_EQ(Psql("select \"WzonSite\", \"WzonName\" from \"WsitZones\""), site.substr(0, site.size() - 1) +
                                                                             "|المنطقة الشرقية\n");
    EXPECT_EQ(Psql("select \"WcopSite\", \"WcopName\", length(\"WcopCode\"), \"WcopDiscountRate\" from "
                   "\"WsitCoupons\""),
              site.substr(0, site.size() - 1) + "|كوبون الافتتاح|12|10.0000\n");
}

INSTANTIATE_TEST_SUITE_P(Languages, TstuffsSitesWalkTest,
                         ::testing::Values(TswCase{"", true, "rtl"}, TswCase{"English", false, "ltr"}),
                         [](const ::testing::TestParamInfo<TswCase>& vInfo) {
                             return std::string(vInfo.param.Suffix);
                         });

} // namespace
