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
// Besides: the data roll-over in the general tools, the store's and the
// dashboard's options, the web users with their addresses, classes and
// groups, the sub-materials, the countries with their groups and the
// materials' countries, and the sites' news; the seeds stand in the order
// of cStfSeedOrder.

#include "modules/store/plugin/PactOptions.h"
#include "modules/store/plugin/ProdActivitiesCard.h"
#include "modules/store/plugin/RoundData.h"
#include "modules/store/plugin/WebOptions.h"
#include "modules/store/plugin/WebPaymentForms.h"
#include "modules/store/plugin/WsitCoupons.h"
#include "modules/store/plugin/webSitesCard.h"
#include "modules/store/plugin/stfPlugReports.h"
#include "modules/store/plugin/dashOptions.h"
#include "modules/store/plugin/webCountries.h"
#include "modules/store/plugin/webSubMaterials.h"
#include "modules/store/plugin/webSyncOrders.h"
#include "modules/store/plugin/webUsers.h"
#include "modules/store/stfAgent.h"

#include "modules/agenda/agnClassesWorks.h"
#include "modules/agenda/agnNews.h"

#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesSeeds.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The plug-in's seeds in the order the menus list them.
constexpr const char* cStfSeedOrder[] = {"Mobile",         "DashBoard",         "WebStores",
                                         "WebReports",     "RoundData",         "PactOptions",
                                         "ProdActivities", "ProdCycles",        "ProdDepreciations",
                                         "repProdCycles",  "repProdActivities", "WebOptions",
                                         "WebSites",       "WebUsers",          "WebUserAddressesForm",
                                         "webUserClasses", "webSubMaterials",   "WbusGroups",
                                         "WebCounries",    "WbcnGroups",        "WebMatCountries",
                                         "wsitNews",       "webSyncOrders",     "WsitUserCoupons",
                                         "repWsitCoupons", "dashOptions",       "repStuffProdDictates"};

// The news of the web sites, attached to the sites' records.
void StfNewsSeed(TSeedItems* vSeeds) {
    if (vSeeds->Find("wsitNews") != nullptr) return;
    auto* seed = TSeedItem::Create<TagnNewsSeed>(vSeeds, "wsitNews");
    seed->SetFormClass(TprmFormSeed::FormClassOf<TagnNewsForm>());
    seed->SetCaption("الاخبار");
    seed->SetParent("WebStores");
    seed->SetSecurityLevel(slUser);
    seed->SetNewsGuid("WebSites");
}

// The plug-in's seeds put in the list's places they hold, in the order above;
// the other seeds keep their places.
void StfOrderSeeds(TSeedItems* vSeeds) {
    std::vector<Int64> places;
    std::vector<TSeedItem*> ordered;
    for (const char* name : cStfSeedOrder)
        if (TSeedItem* seed = vSeeds->Find(name)) {
            places.push_back(vSeeds->IndexOf(seed));
            ordered.push_back(seed);
        }
    std::sort(places.begin(), places.end());
    for (size_t i = 0; i < ordered.size(); ++i)
        vSeeds->Exchange(places[i], vSeeds->IndexOf(ordered[i]));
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
        RoundData::RegisterSeed(vSeeds);
        WebOptions::RegisterSeed(vSeeds);
        webUsers::RegisterUsersSeed(vSeeds);
        webUsers::RegisterAddressesSeed(vSeeds);
        webUsers::RegisterClassesSeed(vSeeds);
        webSubMaterials::RegisterSeed(vSeeds);
        webUsers::RegisterGroupsSeed(vSeeds);
        webCountries::RegisterCountriesSeed(vSeeds);
        webCountries::RegisterGroupsSeed(vSeeds);
        webCountries::RegisterMatCountriesSeed(vSeeds);
        StfNewsSeed(vSeeds);
        dashOptions::RegisterSeed(vSeeds);
        StfOrderSeeds(vSeeds);
    }
};

struct TStfSeedsRegistrar {
    TStfSeedsRegistrar() {
        RegisterAgents<TGuistfAgent>("TstfAgent");
        WebPaymentForms::RegisterForms();
    }
} stfSeedsRegistrar;

} // namespace
