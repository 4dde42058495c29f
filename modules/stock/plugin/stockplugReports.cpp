/*
 * Two constant tables drive everything here: one lists the reports of the group, the other the
 * prints run by name. RegisterSeeds turns each row into a seed through one helper that skips names
 * already taken, and RegisterReportForms puts one shared form class under each name of the reports
 * table only. A run can start from a seed or from the form, and both paths set the same parameter,
 * UseShippedParam. Another report therefore needs a table row, not new registration code.
 */
#include "modules/stock/plugin/stockplugReports.h"
#include "modules/stock/plugin/stockplugMenu.h"

#include "modules/stock/reports/stcReportsBalances.h"
#include "modules/stock/reports/stcReportsBatches.h"
#include "modules/stock/reports/stcReportsBills.h"
#include "modules/stock/reports/stcReportsCosts.h"
#include "modules/stock/reports/stcReportsEInvoices.h"
#include "modules/stock/reports/stcReportsEntitlements.h"
#include "modules/stock/reports/stcReportsLabels.h"
#include "modules/stock/reports/stcReportsLines.h"
#include "modules/stock/reports/stcReportsModels.h"
#include "modules/stock/reports/stcReportsMovements.h"
#include "modules/stock/reports/stcReportsPrices.h"
#include "modules/stock/reports/stcReportsPrints.h"
#include "modules/stock/reports/stcReportsProduction.h"
#include "modules/stock/reports/stcReportsProfits.h"
#include "modules/stock/reports/stcReportsReviews.h"
#include "modules/stock/reports/stcReportsSerials.h"
#include "modules/stock/reports/stcReportsWarehouses.h"
#include "modules/stock/agent/stcClassesBills.h"

#include "core/model/vqeReports.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <string>

namespace {

using namespace stockplugMenu;

// An entry of the reports group: the report's name (its class's without the
// "T"), caption and class. Add an entry here to list another stock report.
struct TstockplugReport {
    // Registered as the name of the seed and, for the reports table, of the form too. A second row
    // with the same name would be skipped, since both registrations look the name up first.
    const char* Name;
    const char* Caption;
    // A function rather than a class value, so the table holds nothing but literals and addresses;
    // the report class is fetched when the seed is made.
    TvqReportClass (*Report)();
    // Set on the first row of a block to separate it from the block above. The prints table leaves
    // this and the next flag at false.
    bool SeparatorBefore = false;
    // Whether its designs ship beside the program.
    bool Shipped = false;
};

// Each instantiation is a separate plain function with the signature the Report field expects,
// which is how a report type becomes a table value.
template <class TReport> TvqReportClass StockplugReportOf() {
    return TvqReportClass::Of<TReport>();
}

// Rows are registered from top to bottom. The first row of each block after the first carries the
// separator flag, so a row put in front of it must take the flag over.
const TstockplugReport cStockplugReports[] = {
    // The bills and their lines.
    {"repBills", "الفواتير", &StockplugReportOf<TrepBills>, false, true},
    {"repBilItems", "مواد الفواتير", &StockplugReportOf<TrepBilItems>, false, true},
    {"repBilReviews", "مراجعة الفواتير", &StockplugReportOf<TrepBilReviews>, false, true},
    {"repBtmTaxes", "ضرائب مواد الفواتير", &StockplugReportOf<TrepBtmTaxes>, false, true},
    {"repAccBilPrint", "طباعة فواتير الحسابات", &StockplugReportOf<TrepAccBilPrint>, false, true},
    {"repBilPrintFree", "طباعة الفواتير", &StockplugReportOf<TrepBilPrintFree>, false, true},
    {"repBarcodePrint", "طباعة الباركود", &StockplugReportOf<TrepBarcodePrint>, false, true},
    // The materials' balances and prices.
    {"repMatBalances", "ارصدة المواد", &StockplugReportOf<TrepMatBalances>, true, true},
    {"repMatTree", "طباعة دليل المواد", &StockplugReportOf<TrepMatTree>, false, true},
    {"repMatBalanceCompare", "فرز ارصدة المواد", &StockplugReportOf<TrepMatBalanceCompare>, false, true},
    {"repMatBarcodes", "باركود المواد", &StockplugReportOf<TrepMatBarcodes>, false, true},
    {"repMatSupPrices", "اسعار الموردين", &StockplugReportOf<TrepMatSupPrices>, false, true},
    {"repMatPrices", "اسعار المواد", &StockplugReportOf<TrepMatPrices>, false, true},
    {"repMatQntPrices", "اسعار الكميات", &StockplugReportOf<TrepMatQntPrices>, false, true},
    {"repAccMatPrices", "اسعار الحسابات", &StockplugReportOf<TrepAccMatPrices>, false, true},
    {"repBatBalances", "ارصدة الوجبات", &StockplugReportOf<TrepBatBalances>, false, true},
    {"repMatWhrLimits", "حدود المستودعات", &StockplugReportOf<TrepMatWhrLimits>, false, true},
    {"repMatWhrTotals", "مجاميع المستودعات", &StockplugReportOf<TrepMatWhrTotals>, false, true},
    {"repSrecMaterials", "مواد الجرد", &StockplugReportOf<TrepSrecMaterials>, false, true},
    // Costs, serials and batches.
    {"repCostBilItems", "تكاليف مواد الفواتير", &StockplugReportOf<TrepCostBilItems>, true, true},
    {"repMatCostBalances", "ارصدة وتكاليف المواد", &StockplugReportOf<TrepMatCostBalances>, false, true},
    {"repMatCostCompare", "مقارنة طرق التكلفة", &StockplugReportOf<TrepMatCostCompare>, false, true},
    {"repSerials", "تكاليف الارقام التسلسلية", &StockplugReportOf<TrepSerials>, false, true},
    {"repSerBalances", "ارصدة الارقام التسلسلية", &StockplugReportOf<TrepSerBalances>, false, true},
    {"repBatchSales", "مبيعات الوجبات", &StockplugReportOf<TrepBatchSales>, false, true},
    // Movements and profits.
    {"repBtmMovement", "تحليل حركة المواد", &StockplugReportOf<TrepBtmMovement>, true, true},
    {"repBtmMovementHorizontal", "تحليل حركة المواد افقي", &StockplugReportOf<TrepBtmMovementHorizontal>, false, true},
    {"repBtmMovementProfits", "ارباح حركة المواد", &StockplugReportOf<TrepBtmMovementProfits>, false, true},
    {"repMatMovementProfits", "ارباح المواد", &StockplugReportOf<TrepMatMovementProfits>, false, true},
    {"repItmBtmMovements", "حركة السندات والفواتير", &StockplugReportOf<TrepItmBtmMovements>, false, true},
    {"repDealersMovements", "حركة الموزعين", &StockplugReportOf<TrepDealersMovements>, false, true},
    // Models and production.
    {"repBilModels", "نماذج الفواتير", &StockplugReportOf<TrepBilModels>, true, true},
    {"repProdModels", "نماذج الانتاج", &StockplugReportOf<TrepProdModels>, false, true},
    {"repProdModelQnt", "خطة الانتاج", &StockplugReportOf<TrepProdModelQnt>, false, true},
    {"repAutoProduct", "الانتاج التلقائي", &StockplugReportOf<TrepAutoProduct>, false, true},
    // Entitlements, e-invoices and track and trace.
    {"repEntitlements", "الاستحقاقات", &StockplugReportOf<TrepEntitlements>, true, true},
    {"repEnttDues", "اقساط الاستحقاقات", &StockplugReportOf<TrepEnttDues>, false, true},
    {"repEinvoices", "الفواتير الالكترونية", &StockplugReportOf<TrepEinvoices>, false, true},
    {"repEinvLogs", "سجل الفوترة الالكترونية", &StockplugReportOf<TrepEinvLogs>, false, true},
    {"repSFDABilReviews", "مراجعة فواتير التتبع", &StockplugReportOf<TrepSFDABilReviews>, false, true},
};

// The prints the document kinds run by name from their screens' Print and
// Preview: internal, never menu entries of their own.
const TstockplugReport cStockplugPrints[] = {
    {stockplugReports::BillPrintSeed, "طباعة الفاتورة", &StockplugReportOf<TrepBilPrint>},
    {"repBilNotesPrint", "طباعة الاشعار", &StockplugReportOf<TrepBilNotesPrint>},
    {"repProdBilPrint", "طباعة فاتورة الانتاج", &StockplugReportOf<TrepProdBilPrint>},
};

// The seed of a print a document kind runs, or of a report that ships designs:
// the run takes the design shipped beside the program when the firm has
// stored none.
class TstockplugPrintSeed : public TstcFiltersReportSeed {
public:
    using TstcFiltersReportSeed::TstcFiltersReportSeed;
    std::string ClassName() const override { return "TstockplugPrintSeed"; }

protected:
    // Sets the parameter before handing over to the inherited run, which receives the completed
    // set. A caller's own set is changed in place, so the flag is written into the caller's object
    // as well.
    void DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) override {
        // A run started with no parameters gets a fresh set, since the flag needs somewhere to be
        // stored.
        const std::shared_ptr<IMiscParams> params = vParams ? vParams : prmClasses::MakeParams();
        params->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
        TstcFiltersReportSeed::DoExecute(params, vResult);
    }
    // Instances made from this seed keep its class and name, and with the class the DoExecute
    // above, so they set the flag as well.
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TstockplugPrintSeed>(Name()); }
};

// Adds one row's seed under the reports group and returns it so the caller can set options, or
// returns null when the name is taken. The default seed class is the plain one; callers name
// TstockplugPrintSeed for rows that take the shipped design.
template <class TSeed = TstcFiltersReportSeed>
TvqeReportSeed* StockplugReportSeed(TSeedItems* vSeeds, const TstockplugReport& vReport) {
    // Checked before creation, so a seed registered earlier keeps its class, caption and options.
    if (vSeeds->Find(vReport.Name) != nullptr) return nullptr;
    auto* seed = TSeedItem::Create<TSeed>(vSeeds, vReport.Name, vReport.Report());
    seed->SetCaption(vReport.Caption);
    seed->SetParent(ReportsMenu);
    seed->SetPrivilege("Reports");
    seed->SetSecurityLevel(slUser);
    return seed;
}

} // namespace

// Does nothing for a null list. A repeated call finds the names taken and changes nothing.
void stockplugReports::RegisterSeeds(TSeedItems* vSeeds) {
    if (vSeeds == nullptr) return;
    // These rows use TstockplugPrintSeed whatever their Shipped flag says, and the internal option
    // is set only on a seed made here.
    for (const TstockplugReport& print : cStockplugPrints)
        if (TvqeReportSeed* seed = StockplugReportSeed<TstockplugPrintSeed>(vSeeds, print))
            seed->SetOptions(TSeedOptions{doInternal});
    // The seed is made in the initialiser of the if, so it exists whether or not the condition
    // holds; the condition decides only the separator. For repBilItems the flag is false and the
    // options stay as created, for repMatBalances it is true and the seed gets doSeparatorBefore.
    // Shipped picks the seed class.
    for (const TstockplugReport& report : cStockplugReports)
        if (TvqeReportSeed* seed = report.Shipped ? StockplugReportSeed<TstockplugPrintSeed>(vSeeds, report)
                                                  : StockplugReportSeed(vSeeds, report);
            seed != nullptr && report.SeparatorBefore)
            seed->SetOptions(TSeedOptions{doSeparatorBefore});
}

// One form class serves all the names. The lookup makes a second call skip what is registered, and
// the prints get no form because only the reports table is walked.
void stockplugReports::RegisterReportForms() {
    for (const TstockplugReport& report : cStockplugReports)
        if (vqClasses::repForms()->FindForm(std::string(report.Name)) == nullptr)
            vqClasses::RegisterReportForm<TstockplugReportForm>(report.Name);
}

TstockplugReportForm::TstockplugReportForm() {
    SetName("stockplugReportForm");
    // Without an application object the form keeps its own default reading direction.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // Room for the filters grid, which the form places under its own rows.
    SetClientSize(560, 320);
    // Comes last because it is given the direction taken from the application above.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The inherited gathering comes first and the flag is put on top of it, for whichever report the
// form was opened, with no look at the row's Shipped flag. A null set is passed to the base but
// gets no flag.
void TstockplugReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqeReportForm::DoGatherReportParams(vParams);
    if (vParams) vParams->GetParam(TstcPrintDesignProfiler::UseShippedParam)->SetAsBoolean(true);
}
