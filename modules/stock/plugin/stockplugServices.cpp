/*
 * Registers the two seeds through one template that leaves a name already taken untouched and
 * hands caption and placing to stockplugMenu::PlaceDocumentSeed.
 */
#include "modules/stock/plugin/stockplugServices.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/services/ServicesPay.h"
#include "modules/services/srvBills.h"
#include "modules/services/srvClasses.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"

#include <string>

namespace {

template <class TSeed, class TForm>
void StockplugServicesSeed(TSeedItems* vSeeds, const std::string& vName, const std::string& vCaption) {
    // An earlier seed of this name wins and isn't placed again, so registering twice is harmless.
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    stockplugMenu::PlaceDocumentSeed(*seed, vCaption);
}

} // namespace

void stockplugServices::RegisterSeeds(TSeedItems* vSeeds) {
    // Every service class: the bill screen of the host offers class 0.
    StockplugServicesSeed<TsrvMunFormSeed, TsrvBillsForm>(vSeeds, std::string(srvBills::SeedName),
                                                          std::string(srvBills::Caption));
    // The payments screen uses the general TvqMunFormSeed, while the bill screen above has
    // TsrvMunFormSeed.
    StockplugServicesSeed<TvqMunFormSeed, TServicesPayForm>(vSeeds, std::string(ServicesPay::SeedName),
                                                            std::string(ServicesPay::Caption));
}
