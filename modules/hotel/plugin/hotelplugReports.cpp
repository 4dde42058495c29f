#include "modules/hotel/plugin/hotelplugReports.h"

#include "modules/hotel/htlReports.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

namespace {

struct THotelplugReport {
    const char* Name;
    const char* Caption;
    TvqReportClass (*Report)();
};

template <class TReport> TvqReportClass HotelplugReportOf() {
    return TvqReportClass::Of<TReport>();
}

const THotelplugReport cHotelplugReports[] = {
    {"repBokStates", "حالات الحجوزات", &HotelplugReportOf<TrepBokStates>},
    {"repBokEntries", "قيود الحجوزات", &HotelplugReportOf<TrepBokEntries>},
    {"repBokAccEntries", "كشف حساب الحجوزات", &HotelplugReportOf<TrepBokAccEntries>},
    {"repBokMovement", "حركة الحجوزات", &HotelplugReportOf<TrepBokMovement>},
    {"repRomStates", "حالات الغرف", &HotelplugReportOf<TrepRomStates>},
    {"repBokActions", "حركات الحجوزات", &HotelplugReportOf<TrepBokActions>},
};

// A hotel report's seed: its report takes the shipped design while the firm
// has stored none.
class ThotelplugReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "ThotelplugReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TvqeReportSeed::DoExecute(params, vResult);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<ThotelplugReportSeed>(Name()); }
};

} // namespace

ThotelplugReportForm::ThotelplugReportForm() {
    SetName("hotelplugReportForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(560, 320);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void hotelplugReports::RegisterSeeds(TSeedItems* vSeeds, const char* vParent) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(ReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, ReportsMenu, "تقارير الفنادق", std::string(vParent),
                                                      TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    for (const THotelplugReport& report : cHotelplugReports) {
        if (vSeeds->Find(report.Name) != nullptr) continue;
        auto* seed = TSeedItem::Create<ThotelplugReportSeed>(vSeeds, report.Name, report.Report());
        seed->SetCaption(report.Caption);
        seed->SetParent(ReportsMenu);
        seed->SetPrivilege("Reports");
        seed->SetSecurityLevel(slUser);
    }
}

void hotelplugReports::RegisterForms() {
    for (const THotelplugReport& report : cHotelplugReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr)
            vqClasses::RegisterReportForm<ThotelplugReportForm>(report.Name);
}
