/*
 * Adds the two kinds screens to the stock menu's tools group through one shared helper, so both
 * get the same parent group and the same administrator level.
 */
#include "modules/stock/plugin/stockplugKinds.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

namespace {

// The stock menu's tools group (stockplugMenu::ToolsMenu).
constexpr const char* cStockplugKindsGroup = "StcTools";

// A kinds screen of the tools group: administrators only, opened once.
void stockplugKindsSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption, TFormClass vForm) {
    // vSeeds must not be null here; RegisterSeeds checks that. A name already taken keeps its
    // existing seed untouched, so a second registration changes nothing.
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, std::move(vForm));
    seed->SetCaption(vCaption);
    seed->SetParent(cStockplugKindsGroup);
    seed->SetSecurityLevel(slAdmin);
}

} // namespace

void stockplugKinds::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    stockplugKindsSeed(vSeeds, StockKindsSeed, "انواع مستندات المخزون",
                       TprmFormSeed::FormClassOf<TstockplugKindsForm>());
    stockplugKindsSeed(vSeeds, ServicesKindsSeed, "انواع مستندات الخدمات",
                       TprmFormSeed::FormClassOf<TstockplugSrvKindsForm>());
}
