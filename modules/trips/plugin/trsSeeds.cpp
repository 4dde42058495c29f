#include "modules/trips/plugin/trsSeeds.h"

#include "modules/trips/plugin/tripplugForms.h"
#include "modules/trips/plugin/tripplugTables.h"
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

// The trips tables' screens: bus types, dealers, route prices, drivers, buses.
struct TtrsTableEntry {
    const char* Name;
    const char* Caption;
    TFormClass (*Form)();
};

template <class TForm> TFormClass TrsFormOf() {
    return TprmFormSeed::FormClassOf<TForm>();
}

const TtrsTableEntry cTripsTables[] = {
    {tripplugTables::BusTypesSeed, "انواع الحافلات", &TrsFormOf<TtripplugBusTypesForm>},
    {tripplugTables::DealersSeed, "وكلاء الرحلات", &TrsFormOf<TtripplugDealersForm>},
    {tripplugTables::PricesSeed, "اسعار الرحلات", &TrsFormOf<TtripplugPricesForm>},
    {tripplugTables::DriversSeed, "السائقين", &TrsFormOf<TtripplugDriversForm>},
    {tripplugTables::BusesSeed, "الحافلات", &TrsFormOf<TtripplugBusesForm>},
};

void TablesScreens(TSeedItems* vSeeds) {
    for (const TtrsTableEntry& table : cTripsTables) {
        if (vSeeds->Find(table.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, table.Name, table.Form());
        seed->SetCaption(table.Caption);
        seed->SetParent(trsSeeds::TripsMenu);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
    }
}

// A report of the trips menu's reports group: its seed's name, caption and class.
struct TtrsReportEntry {
    const char* Name;
    const char* Caption;
    TvqReportClass (*Report)();
    void (*RegisterForm)(const std::string& vName);
};

template <class TForm> void TrsRegisterForm(const std::string& vName) {
    vqClasses::RegisterReportForm<TForm>(vName);
}

template <class TReport> TvqReportClass TrsReportOf() {
    return TvqReportClass::Of<TReport>();
}

const TtrsReportEntry cTripsReports[] = {
    {"repTripOrders", "اوامر الرحلات", &TrsReportOf<TrepTripOrders>, &TrsRegisterForm<TtripplugReportForm>},
    {"repTripSchedule", "جدول الرحلات", &TrsReportOf<TrepTripSchedule>, &TrsRegisterForm<TtripplugScheduleReportForm>},
    {"repTptmBuses", "الحافلات المفعلة", &TrsReportOf<TrepTptmBuses>, &TrsRegisterForm<TtripplugBusesReportForm>},
    {"repAccTrips", "رحلات الحسابات", &TrsReportOf<TrepAccTrips>, &TrsRegisterForm<TtripplugBusesReportForm>},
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
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr) report.RegisterForm(report.Name);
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
    TablesScreens(vSeeds);
    KindScreen(vSeeds, tripplugForms::OrderSeed, "امر رحلة", TprmFormSeed::FormClassOf<TtripplugOrderForm>());
    KindScreen(vSeeds, tripplugForms::PaySeed, "تسديد مصاريف الحافلات", TprmFormSeed::FormClassOf<TtripplugPayForm>());
    TripsReports(vSeeds);
}
