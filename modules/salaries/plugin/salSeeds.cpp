#include "modules/salaries/plugin/salSeeds.h"

#include "modules/salaries/plugin/salaryplugCards.h"
#include "modules/salaries/plugin/salaryplugForms.h"
#include "modules/salaries/plugin/salaryplugReports.h"
#include "modules/salaries/salClasses.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include <exception>
#include <functional>
#include <string>

namespace {

// A screen its kinds open with their number ("Muniment"): internal, so that
// each kind shows in the salaries menu under its own name.
void KindScreen(TSeedItems* vSeeds, const char* vName, const char* vCaption, TFormClass vForm) {
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TvqMunFormSeed>(vSeeds, vName, vForm);
    seed->SetCaption(vCaption);
    seed->SetParent(salSeeds::SalariesMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
    seed->SetOptions(TSeedOptions{doInternal});
}

// A card or screen of the salaries menu for users given "Cards".
template <class TForm> void Card(TSeedItems* vSeeds, const char* vName, const char* vCaption) {
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, vName, TprmFormSeed::FormClassOf<TForm>());
    seed->SetCaption(vCaption);
    seed->SetParent(salSeeds::SalariesMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
}

// A clock run on the session's transaction; its failure is shown.
void ClockRun(TSeedItems* vSeeds, const char* vName, const char* vCaption,
              void (TAttendClockItems::*vRun)(TkvcSQLTransaction&) const) {
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TProcSeed>(vSeeds, vName, [vRun](TSeedItem*, const std::shared_ptr<IMiscParams>&) {
        TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
        if (transaction == nullptr) return;
        try {
            const TAttendClockItems clocks(*transaction);
            (clocks.*vRun)(*transaction);
        } catch (const std::exception& error) {
            prmClasses::MsgBox()->MsgError(error.what());
        }
    });
    seed->SetCaption(vCaption);
    seed->SetParent(salSeeds::SalariesMenu);
    seed->SetPrivilege("Cards");
    seed->SetSecurityLevel(slUser);
}

} // namespace

void salSeeds::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(SalariesMenu) == nullptr)
        (void)TSeedItem::Create<TSubMenuSeed>(vSeeds, SalariesMenu, "الرواتب", std::string(), TSeedOptions{doSubMenu});
    if (vSeeds->Find(salaryplugForms::KindsSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, salaryplugForms::KindsSeed,
                                                           TprmFormSeed::FormClassOf<TsalaryplugKindsForm>());
        seed->SetCaption("انواع مستندات الرواتب");
        seed->SetParent(SalariesMenu);
        seed->SetSecurityLevel(slAdmin);
    }
    Card<TsalaryplugAnxTypesForm>(vSeeds, salaryplugCards::AnxTypesSeed, "انواع المتغيرات");
    Card<TsalaryplugAnnexesForm>(vSeeds, salaryplugCards::AnnexesSeed, "المتغيرات");
    Card<TsalaryplugCalcWaysForm>(vSeeds, salaryplugCards::CalcWaysSeed, "طرق الاحتساب");
    Card<TsalaryplugContractsForm>(vSeeds, salaryplugCards::ContractsSeed, "عقود الموظفين");
    Card<TsalaryplugShiftsForm>(vSeeds, salaryplugCards::ShiftsSeed, "الورديات");
    Card<TsalaryplugEmpShiftsForm>(vSeeds, salaryplugCards::EmpShiftsSeed, "ورديات الموظفين");
    KindScreen(vSeeds, salaryplugForms::PayrollSeed, "مسير الرواتب",
               TprmFormSeed::FormClassOf<TsalaryplugPayrollForm>());
    KindScreen(vSeeds, salaryplugForms::HourFurloughsSeed, "اجازات بالساعات",
               TprmFormSeed::FormClassOf<TsalaryplugHourFurloughsForm>());
    KindScreen(vSeeds, salaryplugForms::DayFurloughsSeed, "اجازات بالايام",
               TprmFormSeed::FormClassOf<TsalaryplugDayFurloughsForm>());
    KindScreen(vSeeds, salaryplugForms::IncidentsSeed, "مؤثرات الرواتب",
               TprmFormSeed::FormClassOf<TsalaryplugIncidentsForm>());
    KindScreen(vSeeds, salaryplugForms::AttendsSeed, "دوام الموظفين",
               TprmFormSeed::FormClassOf<TsalaryplugAttendsForm>());
    if (vSeeds->Find(salaryplugForms::ClocksSeed) == nullptr) {
        auto* seed = TSeedItem::Create<TprmSingleFormSeed>(vSeeds, salaryplugForms::ClocksSeed,
                                                           TprmFormSeed::FormClassOf<TsalaryplugClocksForm>());
        seed->SetCaption("ساعات الحضور");
        seed->SetParent(SalariesMenu);
        seed->SetPrivilege("Cards");
        seed->SetSecurityLevel(slUser);
    }
    ClockRun(vSeeds, salaryplugForms::CollectSeed, "جمع الحضور من الساعات", &TAttendClockItems::LoadAttcData);
    ClockRun(vSeeds, salaryplugForms::SyncSeed, "ارسال الموظفين الى الساعات", &TAttendClockItems::SyncEmployees);
    salaryplugReports::RegisterSeeds(vSeeds, SalariesMenu);
}
