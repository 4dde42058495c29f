#include "modules/orders/plugin/orderplugReports.h"
#include "modules/orders/plugin/orderplugOrders.h"

#include "modules/orders/controls/ordDBCtrlsLookups.h"
#include "modules/orders/reports/ordReports.h"

#include "modules/stock/reports/stcReportsPrints.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsSeeds.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include <memory>
#include <string>

namespace {

// An entry of the reports group: the report's name (its class's without the
// "T") and caption. Add an entry here to list another order report.
struct TorderplugReport {
    const char* Name;
    const char* Caption;
};

const TorderplugReport cOrderplugReports[] = {
    {"repOrders", "الطلبيات"},
    {"repOrdItems", "مواد الطلبيات"},
    {"repOrdReviews", "مراجعة الطلبيات"},
    {"repOrdMaterials", "الطلبيات حسب المادة"},
    {"repOrdBalances", "أرصدة المواد مع الطلبيات"},
    {"repOrdMatWhrLimits", "حدود المستودعات مع الطلبيات"},
    {"repOrdProdQnt", "احتياجات أوامر الإنتاج"},
    {"repOtmMovement", "حركة مواد الطلبيات"},
    {"repOrdDayLimits", "حدود الطلب اليومية"},
    {"repOrdProdDictates", "تقرير أوامر الإنتاج"},
    {"repOtmTaxes", "ضرائب مواد الطلبيات"},
    {"repOrdAccMats", "الحسابات حسب المواد"},
    {"repOrdQuotations", "متابعة عروض الأسعار"},
};

// An order report's seed: the order reports' filters, and the shipped
// design while the firm has stored none.
class TorderplugReportSeed : public TordFiltersReportSeed {
public:
    using TordFiltersReportSeed::TordFiltersReportSeed;
    std::string ClassName() const override { return "TorderplugReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TordFiltersReportSeed::DoExecute(params, vResult);
    }
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TorderplugReportSeed>(Name()); }
};

// The order reports' filters form; what it runs takes the shipped design
// while the firm has stored none, as the seed's own run does.
class TorderplugReportForm : public TordReportForm {
public:
    std::string ClassName() const override { return "TorderplugReportForm"; }

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TordReportForm::DoGatherReportParams(vParams);
        if (vParams) vParams->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
    }
};

TvqeReportSeed* OrderplugReportSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption) {
    if (vSeeds->Find(vName) != nullptr) return nullptr;
    const TvqReportClass report = ordReports::FindReport(vName);
    if (!report) return nullptr;
    auto* seed = TSeedItem::Create<TorderplugReportSeed>(vSeeds, vName, report);
    seed->SetCaption(vCaption);
    seed->SetParent(orderplugReports::ReportsMenu);
    seed->SetPrivilege("Reports");
    seed->SetSecurityLevel(slUser);
    return seed;
}

} // namespace

void orderplugReports::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    if (vSeeds->Find(ReportsMenu) == nullptr) {
        auto* group = TSeedItem::Create<TSubMenuSeed>(vSeeds, ReportsMenu, "تقارير",
                                                      std::string(orderplugOrders::MenuName), TSeedOptions{doSubMenu});
        group->SetIconName("Reports");
    }
    // The print the order kinds run by name: internal, no menu entry.
    if (TvqeReportSeed* print = OrderplugReportSeed(vSeeds, PrintSeed, "طباعة الطلبية"))
        print->SetOptions(TSeedOptions{doInternal});
    for (const TorderplugReport& report : cOrderplugReports)
        (void)OrderplugReportSeed(vSeeds, report.Name, report.Caption);
}

void orderplugReports::RegisterReportForms() {
    for (const TorderplugReport& report : cOrderplugReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr)
            vqClasses::RegisterReportForm<TorderplugReportForm>(report.Name);
}
