// The simple stock plug-in: what it adds to the program when it is loaded,
// in one list. It registers the simple stock agent the session makes
// (TGuismpsAgent, once) and, when the session initialises, the menu
// "مخزون مبسط" with its cards, tables, reports and tools groups, the
// five card entries and the bills group (a purchase and a sale with their
// serials, on the firm's first kinds of each). Every card and bill entry
// needs "Cards" and its own grant from a user without full rights.

#include "modules/guarantees/lightstock/smpsClasses.h"
#include "modules/guarantees/lightstockplug/lightstockplugBills.h"
#include "modules/guarantees/lightstockplug/lightstockplugCards.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <string>

namespace {

struct TsmpsSubMenu {
    const char* Name;
    const char* Caption;
    const char* Icon;
};

struct TsmpsCard {
    const char* Name;
    const char* Caption;
    TFormClass (*Form)();
    bool Modal;
};

template <class TForm> TFormClass SmpsFormOf() {
    return TprmFormSeed::FormClassOf<TForm>();
}

constexpr const char* cSmpsMenu = "Lightstockplug";
constexpr const char* cSmpsCards = "smpsCards";

const TsmpsSubMenu cSmpsGroups[] = {{cSmpsCards, "بطاقات", "Cards"},
                                    {"smpsTables", "جداول", "Tables"},
                                    {"smpsReports", "تقارير", "Reports"},
                                    {"smpsTools", "ادوات", "Tools"}};

const TsmpsCard cSmpsCardSeeds[] = {
    {"smpsAccountsCard", "الحسابات", &SmpsFormOf<TsmpsAccountsCardForm>, false},
    {"smpsDefualtCurrency", "العملة المحلية", &SmpsFormOf<TsmpsDefualtCurrencyForm>, true},
    {"smpsUnitsCard", "الوحدات", &SmpsFormOf<TsmpsUnitsCardForm>, false},
    {"smpsWarehousesCard", "المستودعات", &SmpsFormOf<TsmpsWarehousesCardForm>, false},
    {"smpsMaterialsCard", "المواد", &SmpsFormOf<TsmpsMaterialsCardForm>, false},
};

void SmpsSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(cSmpsMenu) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, cSmpsMenu, "مخزون مبسط", std::string(), TSeedOptions{doSubMenu});
    for (const TsmpsSubMenu& group : cSmpsGroups) {
        if (vSeeds->Find(group.Name) != nullptr) continue;
        auto* seed =
            TSeedItem::Create<TSubMenuSeed>(vSeeds, group.Name, group.Caption, std::string(cSmpsMenu), TSeedOptions{doSubMenu});
        seed->SetIconName(group.Icon);
    }
    for (const TsmpsCard& card : cSmpsCardSeeds) {
        if (vSeeds->Find(card.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, card.Name, card.Form());
        seed->SetCaption(card.Caption);
        seed->SetParent(cSmpsCards);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
        if (card.Modal) seed->SetIsModal(true);
    }
    lightstockplugBills::RegisterSeeds(vSeeds, cSmpsMenu);
}

class TGuismpsAgent : public TsmpsAgent {
public:
    using TsmpsAgent::TsmpsAgent;
    static void InitSeeds(TSeedItems* vSeeds) {
        TsmpsAgent::InitSeeds(vSeeds);
        SmpsSeeds(vSeeds);
    }
};

struct TLightstockplugRegistrar {
    TLightstockplugRegistrar() { RegisterAgents<TGuismpsAgent>("TsmpsAgent"); }
} lightstockplugRegistrar;

} // namespace
