#include "modules/trips/plugin/trsSeeds.h"

#include "modules/trips/plugin/tripplugForms.h"

#include "core/screens/vqeManageMuniments.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <string>
#include <vector>

namespace {

// The trips kinds' screen: the trip order and trips payment kinds.
class TtripplugKindsForm : public TvqeKindsForm {
public:
    std::string ClassName() const override { return "TtripplugKindsForm"; }

protected:
    std::vector<std::string> DoGetGroups() const override { return {"Trips"}; }
};

// A screen its kinds open with their number ("Muniment"): internal, so that
// each kind shows in the trips menu under its own name.
void KindScreen(TSeedItems* vSeeds, const char* vName, const char* vCaption, TFormClass vForm) {
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, vName, vForm);
    seed->SetCaption(vCaption);
    seed->SetParent(trsSeeds::TripsMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetOptions(TSeedOptions{doInternal});
}

} // namespace

void trsSeeds::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(TripsMenu) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, TripsMenu, "الرحلات", std::string(), TSeedOptions{doSubMenu});
    if (vSeeds->Find(KindsSeed) == nullptr) {
        auto* seed =
            TSeedItem::Create<TprmSingleFormSeed>(vSeeds, KindsSeed, TprmFormSeed::FormClassOf<TtripplugKindsForm>());
        seed->SetCaption("انواع مستندات الرحلات");
        seed->SetParent(TripsMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    if (vSeeds->Find(tripplugForms::ActivateSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, tripplugForms::ActivateSeed,
                                                           TprmFormSeed::FormClassOf<TtripplugActivateForm>());
        seed->SetCaption("تفعيل الرحلات");
        seed->SetParent(TripsMenu);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
    }
    KindScreen(vSeeds, tripplugForms::OrderSeed, "امر رحلة", TprmFormSeed::FormClassOf<TtripplugOrderForm>());
    KindScreen(vSeeds, tripplugForms::PaySeed, "تسديد مصاريف الحافلات",
               TprmFormSeed::FormClassOf<TtripplugPayForm>());
}
