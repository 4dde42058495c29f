// The store plug-in (stuffs): what it adds to the program when it is loaded,
// in one list. It registers the one store agent the session makes after
// log-in (TGuistfAgent, the library's TstfAgent with its priority, 9999), and
// that agent's seeds: the mobile, dashboard and online-store menus, the
// store's reports submenu, the production activities', cycles' and scrap
// cards, the production reports (cycles, activities, the dictates'
// follow-up, the coupons) with the store's report forms, the web sites'
// card, the web orders' screen and the user coupons' activation, and the
// settings forms of five web payment methods. The stock, orders and
// data-sync agents are their own plug-ins'; this one registers none of them.

#include "modules/store/plugin/PactOptions.h"
#include "modules/store/plugin/ProdActivitiesCard.h"
#include "modules/store/plugin/WebPaymentForms.h"
#include "modules/store/plugin/WsitCoupons.h"
#include "modules/store/plugin/webSitesCard.h"
#include "modules/store/plugin/stfPlugReports.h"
#include "modules/store/plugin/webSyncOrders.h"
#include "modules/store/stfAgent.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"

#include <string>

namespace {

// The menus, in the order they come.
struct TstfSubMenu {
    const char* Name;
    const char* Caption;
    const char* Parent;
    const char* Icon;
};
constexpr TstfSubMenu cStfSubMenus[] = {
    {"Mobile", "جوال", "", ""},
    {"DashBoard", "لوحه التحكم", "", ""},
    {"WebStores", "المتجر الالكتروني", "", ""},
    {"WebReports", "تقارير", "WebStores", "Reports"},
};

void StfSubMenus(TSeedItems* vSeeds) {
    for (const TstfSubMenu& menu : cStfSubMenus) {
        if (vSeeds->Find(menu.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TSubMenuSeed>(vSeeds, menu.Name, menu.Caption, std::string(menu.Parent),
                                                     TSeedOptions{doSubMenu});
        if (*menu.Icon != '\0') seed->SetIconName(menu.Icon);
    }
}

// The store agent as the client's session makes it.
class TGuistfAgent : public TstfAgent {
public:
    using TstfAgent::TstfAgent;
    std::string ClassName() const override { return "TGuistfAgent"; }
    static void InitSeeds(TSeedItems* vSeeds) {
        TstfAgent::InitSeeds(vSeeds);
        if (vSeeds == nullptr) return;
        StfSubMenus(vSeeds);
        PactOptions::RegisterSeed(vSeeds);
        ProdActivitiesCard::RegisterSeeds(vSeeds);
        stfPlugReports::RegisterSeeds(vSeeds);
        webSitesCard::RegisterSeed(vSeeds);
        webSyncOrders::RegisterSeed(vSeeds);
        WsitCoupons::RegisterSeed(vSeeds);
    }
};

struct TStfSeedsRegistrar {
    TStfSeedsRegistrar() {
        RegisterAgents<TGuistfAgent>("TstfAgent");
        WebPaymentForms::RegisterForms();
    }
} stfSeedsRegistrar;

} // namespace
