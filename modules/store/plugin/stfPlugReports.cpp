/*
 * Puts the store's reports on the menu and registers the forms that ask for their parameters. One
 * report name links the seed, the report found by FindReport and the form. Both ways of running a
 * report set the same flag for the shipped design: the seed template in DoExecute, the form
 * subclasses in DoGatherReportParams. Registration checks for the name first, so it can be
 * repeated.
 */
#include "modules/store/plugin/stfPlugReports.h"

#include "modules/store/plugin/repProdCycles.h"
#include "modules/store/plugin/repWsitCoupons.h"
#include "modules/store/plugin/repmobCustomers.h"
#include "modules/store/stfReports.h"

#include "modules/orders/controls/ordDBCtrlsLookups.h"
#include "modules/stock/reports/stcReportsPrints.h"

#include "core/model/vqeReports.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEnginesSeeds.h"
#include "framework/objects/prmClassesParams.h"

#include <memory>
#include <string>

namespace {

// The shipped design while the firm has stored none.
void stfprShipped(const std::shared_ptr<IMiscParams>& vParams) {
    // Null is skipped. The parameters are shared, so the flag is also visible to the caller that
    // passed them.
    if (vParams) vParams->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
}

// Adds the shipped design flag to whichever report seed class is given as TBase, so plain and
// filter seeds share one override.
template <class TBase> class TstfReportSeed : public TBase {
public:
    using TBase::TBase;
    std::string ClassName() const override { return "TstfReportSeed"; }

protected:
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // A caller may pass no parameters; a fresh set is made then, so that the flag has
        // somewhere to go and the base gets a non-null set.
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        stfprShipped(params);
        TBase::DoExecute(params, vResult);
    }
    // Makes the same instantiation, TBase included, so a new instance keeps the DoExecute above.
    // Only the name is handed on here.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TstfReportSeed>(this->Name()); }
};

// The dictates' follow-up asks the orders' filters.
class TstfOrdReportForm : public TordReportForm {
public:
    std::string ClassName() const override { return "TstfOrdReportForm"; }

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TordReportForm::DoGatherReportParams(vParams);
        // Set after the base has gathered, so a value the base may have written under this name
        // does not replace it.
        stfprShipped(vParams);
    }
};

// The cycles' and activities' form; what it runs takes the shipped design too.
class TstfProdCyclesForm : public TrepProdCyclesForm {
public:
    std::string ClassName() const override { return "TstfProdCyclesForm"; }

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TrepProdCyclesForm::DoGatherReportParams(vParams);
        stfprShipped(vParams);
    }
};

// The coupons' form with the flag added after its own filters.
class TstfWsitCouponsForm : public TrepWsitCouponsForm {
public:
    std::string ClassName() const override { return "TstfWsitCouponsForm"; }

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TrepWsitCouponsForm::DoGatherReportParams(vParams);
        stfprShipped(vParams);
    }
};

// Registered below as a report form only; RegisterSeeds adds no menu entry for it.
class TstfmobCustomersForm : public TrepmobCustomersForm {
public:
    std::string ClassName() const override { return "TstfmobCustomersForm"; }

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override {
        TrepmobCustomersForm::DoGatherReportParams(vParams);
        stfprShipped(vParams);
    }
};

// vSeeds must not be null; RegisterSeeds checks that. An existing seed is left untouched, caption
// and parent included. vName serves both as the seed's name and as the key for FindReport, so the
// two must agree.
template <class TSeed>
void stfprSeed(TSeedItems* vSeeds, const char* vName, const char* vCaption, const char* vParent = "ctaReports") {
    if (vSeeds->Find(vName) != nullptr) return;
    auto* seed = TSeedItem::Create<TSeed>(vSeeds, vName, stfReports::FindReport(vName));
    seed->SetCaption(vCaption);
    seed->SetParent(vParent);
    seed->SetPrivilege("Reports");
    seed->SetSecurityLevel(slUser);
}

template <class TForm> void stfprForm(const char* vName) {
    // A form already registered under the name stays in place.
    if (vqClasses::repForms()->FindForm(std::string(vName)) == nullptr) vqClasses::RegisterReportForm<TForm>(vName);
}

} // namespace

// The forms come before the null check, so they are registered even when there is no seed list.
void stfPlugReports::RegisterSeeds(TSeedItems* vSeeds) {
    RegisterReportForms();
    if (vSeeds == nullptr) return;
    stfprSeed<TstfReportSeed<TvqeReportSeed>>(vSeeds, "repProdCycles", "دورات الانتاج");
    stfprSeed<TstfReportSeed<TvqeReportSeed>>(vSeeds, "repProdActivities", "فعاليات الانتاج");
    // The one seed here that does not use the default parent "ctaReports".
    stfprSeed<TstfReportSeed<TvqeReportSeed>>(vSeeds, "repWsitCoupons", "قسائم الخصم", "WebReports");
    // Built on the orders' filter seed, to match TstfOrdReportForm registered under the same name.
    stfprSeed<TstfReportSeed<TordFiltersReportSeed>>(vSeeds, "repStuffProdDictates", "متابعه اوامر الانتاج");
}

void stfPlugReports::RegisterReportForms() {
    // One form class serves two reports; the name it is registered under tells them apart.
    stfprForm<TstfProdCyclesForm>("repProdCycles");
    stfprForm<TstfProdCyclesForm>("repProdActivities");
    stfprForm<TstfmobCustomersForm>("repmobCustomers");
    stfprForm<TstfWsitCouponsForm>("repWsitCoupons");
    stfprForm<TstfOrdReportForm>("repStuffProdDictates");
}
