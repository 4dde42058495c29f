#include "modules/trips/plugin/trsSeeds.h"

#include "modules/trips/plugin/tripplugForms.h"
#include "modules/trips/trsReports.h"

#include "core/model/vqeReports.h"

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

// A report of the trips menu's reports group: its seed's name, caption and class.
struct TtrsReportEntry {
    const char* Name;
    const char* Caption;
    TvqReportClass (*Report)();
};

template <class TReport> TvqReportClass TrsReportOf() {
    return TvqReportClass::Of<TReport>();
}

const TtrsReportEntry cTripsReports[] = {
    {"repTripOrders", "اوامر الرحلات", &TrsReportOf<TrepTripOrders>},
    {"repTripSchedule", "جدول الرحلات", &TrsReportOf<TrepTripSchedule>},
    {"repTptmBuses", "الحافلات المفعلة", &TrsReportOf<TrepTptmBuses>},
    {"repAccTrips", "رحلات الحسابات", &TrsReportOf<TrepAccTrips>},
};

void TripsReports(TSeedItems* vSeeds) {
    if (vSeeds->Find(trsSeeds::ReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, trsSeeds::ReportsMenu, "تقارير",
                                                      std::string(trsSeeds::TripsMenu), TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    for (const TtrsReportEntry& report : cTripsReports) {
        if (vSeeds->Find(report.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TvqeReportSeed>(vSeeds, report.Name, report.Report());
        seed->SetCaption(report.Caption);
        seed->SetParent(trsSeeds::ReportsMenu);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

} // namespace

void trsSeeds::RegisterReportForms() {
    for (const TtrsReportEntry& report : cTripsReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr)
            vqClasses::RegisterReportForm<TtripplugReportForm>(report.Name);
}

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
    TripsReports(vSeeds);
}
