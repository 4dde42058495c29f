// The batch balances and the price list reports.

#include "modules/stock/reports/stcReportsPrices.h"
#include "modules/stock/reports/stcReportsRows.h"

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClassesBalances.h"

#include "core/users/vqClasses.h"

#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Four reports over stock balances and prices share one course: Start runs the statement MakeSQL
// builds, the fetch methods step through its rows, and the layouts' cells show the row the detail
// statement stands on. The batch balances and the plain price list are flat, one report row per
// statement row. The quantity prices and the account prices are cut into blocks, by material and
// by account: the header fetch remembers the key, and the detail fetch ends the block at the first
// row with another key. That works only while the statement is ordered by that key first.
const TpmrReportTable stcrpBatBalancesTable("TrepBatBalances", &TpmrCustomReport::Table);
const TpmrReportTable stcrpMatPricesTable("TrepMatPrices", &TpmrCustomReport::Table);
const TpmrReportTable stcrpMatQntPricesTable("TrepMatQntPrices", &TpmrCustomReport::Table);
const TpmrReportTable stcrpAccMatPricesTable("TrepAccMatPrices", &TpmrCustomReport::Table);

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrpParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner: the pointer counts no references and deletes
    // nothing. A callee that kept it beyond the report's life would hold a dangling pointer.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

Currency stcrpMoney(const TvqReport& vReport, const char* vName) {
    return kvFields::ReadAsCurrency(stcReports::RowField(vReport, vName));
}

} // namespace

// ---- TrepBatBalances -----------------------------------------------------------------------------

TvqaGather TrepBatBalances::MakeSQL() {
    // One row per material and batch. The sums keep the names of their source columns, so the
    // fetch and the cells read them as BtmDebit, BtmCredit and BtmTotal.
    TvqaGather gather("BilItems");
    gather.RegisterFieldGroupBy(TSQLName("BtmElement"), true);
    gather.RegisterFieldGroupBy(TSQLName("BtmBatch"), true);
    for (const char* name : {"BtmDebit", "BtmCredit", "BtmTotal"})
        gather.RegisterAggregate(TSQLText("sum"), TSQLName(name), TSQLName(name));
    gather.RegisterJoin("left join \"viewBills\" on \"BilID\" = \"BtmMaster\"");
    // Lines without a batch would otherwise form a group of their own for each material, with a
    // null batch.
    gather.FilterCustom(TSQLText("\"BtmBatch\" is not null"));
    stcClasses::ApplyBilItemsParams(gather, stcrpParamsRef(*this));
    return gather;
}

void TrepBatBalances::Start() {
    TCustomBillsReport::Start();
    // The figures of a run before are not carried on.
    TMatBuffers* buffers = GetMatBuffers();
    // DetailFetch only adds to these buffers, so a second run without the clearing would double
    // them: batches of 10 and 5 would leave a debit of 30 instead of 15.
    for (Integer i = 0; i < buffers->Count(); ++i) {
        TMatBuffer* material = buffers->Items(i);
        material->Balance.Clear();
        material->Total.Clear();
        material->Hit = 0;
    }
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepBatBalances::DetailFetch(TkvrFetch& Fetch) {
    // Past the last row there is nothing to read, so this leaves before a field is touched and
    // before the material or batch changes.
    if (!stcReports::NextRow(*this, Fetch)) return;
    SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "BtmElement")));
    SetBatch(kvFields::ReadAsInteger(stcReports::RowField(*this, "BtmBatch")));
    // The row's material is set before its buffer is asked for. Without a current buffer the row
    // is still reported, but nothing is added up.
    if (TMatBuffer* material = GetMatBuffers()->Current()) {
        // Several batches of one material add into the same buffer. Abs works on the group's sum,
        // not on each line: credits of -5 and 2 sum to -3 and add 3.
        material->Balance.Inc(stcrpMoney(*this, "BtmDebit"), stcrpMoney(*this, "BtmCredit").Abs());
        material->Total.Inc(stcrpMoney(*this, "BtmTotal"));
        // Marks the material as met in this run; Start sets the mark back to 0.
        material->Hit = 2;
    }
}

void TrepBatBalances::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    // The base has had its call by now; without groups there is nothing to add the report's own
    // cells to.
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    RegisterBatLayout(AGroups, 0);
    const TkvrLayoutClass money = kvrClasses::LayoutClassOf<TpmrCurrencyLayout>();
    const auto column = [this](const char* vName) {
        // The handler keeps the bare name pointer and runs long after this method has returned, so
        // pass string literals here, not the text of a local string.
        return stcReports::OnRow(*this,
                                 [this, vName](TkvrCell* vCell) { vCell->SetAsCurrency(stcrpMoney(*this, vName)); });
    };
    stcReports::AddLayout(AGroups, "Materials", money, "BtmDebit", column("BtmDebit"));
    stcReports::AddLayout(AGroups, "Materials", money, "BtmCredit", column("BtmCredit"));
    stcReports::AddLayout(AGroups, "Materials", money, "MatBalance", stcReports::OnRow(*this, [this](TkvrCell* vCell) {
                              // The statement has no such column, so the cell works it out from
                              // the row: a debit of 12 and a credit of 5 show 7. This is the
                              // batch's figure, while the material's buffer holds the sum over its
                              // batches.
                              vCell->SetAsCurrency(stcrpMoney(*this, "BtmDebit") - stcrpMoney(*this, "BtmCredit"));
                          }));
    stcReports::AddLayout(AGroups, "Materials", money, "BtmTotal", column("BtmTotal"));
}

// ---- TrepMatPrices -------------------------------------------------------------------------------

void TrepMatPrices::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("OnlyMultiUnits", prmOnlyMultiUnits, false);
}

void TrepMatPrices::InitCache() {
    TCustomBillsReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsPrices});
}

TvqaGather TrepMatPrices::MakeSQL() {
    TvqaGather gather("MatPrices");
    gather.RegisterField(std::vector<TSQLName>{"MtpElement", "MtpPrice", "MtpUnity", "MtpValue"});
    stcReports::FilterIDs(gather, "MtpElement", prmMaterialsArr, "MaterialsArr");
    gather.FilterData(TSQLName("MtpPrice"), prmPriceID);
    gather.FilterData(TSQLName("MtpUnity"), prmUnity);
    if (prmOnlyMultiUnits) {
        // Holds the materials with more than one row in MatUnits: two units give a count of 2 and
        // stay, a single one gives 1 and drops out. The grouping leaves each material once, so the
        // join below removes price rows but never multiplies them.
        gather.RegisterWithStatement(TSQLName("MTUCTE"),
                                     TSQLText("select \"MtuElement\" from \"MatUnits\" group by \"MtuElement\" "
                                              "having count(*) > 1"),
                                     false);
        gather.RegisterJoin(TSQLText("inner join \"MTUCTE\" on \"MtuElement\" = \"MtpElement\""));
    }
    // Keeps the prices of one material together, and within a price its units.
    gather.RegisterOrder(TSQLName("MtpElement"));
    gather.RegisterOrder(TSQLName("MtpPrice"));
    gather.RegisterOrder(TSQLName("MtpUnity"));
    return gather;
}

void TrepMatPrices::Start() {
    TCustomBillsReport::Start();
    // Drops the unit found by an earlier run before the new statement is started.
    FUnity = nullptr;
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepMatPrices::DetailFetch(TkvrFetch& Fetch) {
    // Cleared before the step, so that after the last row the unit cells do not go on showing the
    // unit of the row before.
    FUnity = nullptr;
    if (!stcReports::NextRow(*this, Fetch)) return;
    const Integer material = kvFields::ReadAsInteger(stcReports::RowField(*this, "MtpElement"));
    SetMaterial(material);
    // The unit is looked up among those of the row's material, so both ids are needed. The result
    // is null when the material has no such unit, and the unit cells test for that.
    FUnity = GetMatBuffers()->GetElmUnits().Unity(material,
                                                  kvFields::ReadAsInteger(stcReports::RowField(*this, "MtpUnity")));
}

void TrepMatPrices::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    const TkvrLayoutClass money = LayoutClassOf<TpmrCurrencyLayout>();
    // No handler here: DoInitRequests makes a request of the same name on the detail statement, as
    // it does for MtpValue. Rename a column in both places.
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "MtpPrice", nullptr);
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "MtpUnity", [this](TkvrCell* vCell) {
        // A unit the material no longer has: no unit, no factor.
        if (FUnity == nullptr) {
            vCell->SetIsNull(true);
            return;
        }
        vCell->SetAsString(FUnity->UntName);
        vCell->SetDataID(FUnity->UntID);
    });
    // An unknown factor is shown as null rather than 0, which would read as a real figure.
    stcReports::AddLayout(AGroups, "Materials", money, "MtpExchange", [this](TkvrCell* vCell) {
        if (FUnity != nullptr)
            vCell->SetAsCurrency(FUnity->Exchange);
        else
            vCell->SetIsNull(true);
    });
    stcReports::AddLayout(AGroups, "Materials", money, "MtpValue", nullptr);
}

// The price id goes through a key request with StockElementsArr, while the value is requested as a
// plain column.
void TrepMatPrices::DoInitRequests() {
    TCustomBillsReport::DoInitRequests();
    (void)TvqDBKeyRequest::Create(this, "MtpPrice", DetailCMD(), static_cast<const TKeyArray&>(StockElementsArr));
    (void)TvqDBRequest::Create(this, "MtpValue", DetailCMD());
}

// ---- TrepMatQntPrices ----------------------------------------------------------------------------

void TrepMatQntPrices::InitCache() {
    TstcHeaderDetailReport::InitCache();
    InitCacheArrays(TstcCacheItems{ccsCategories});
}

TvqaGather TrepMatQntPrices::MakeSQL() {
    TvqaGather gather("MatQntPrices");
    gather.RegisterField(std::vector<TSQLName>{"MqpElement", "MqpCategory", "MqpQnt", "MqpPrice"});
    stcReports::FilterIDs(gather, "MqpElement", prmMaterialsArr, "MaterialsArr");
    gather.FilterData(TSQLName("MqpCategory"), prmCategory);
    // The material has to come first, since a block ends where it changes; a material whose rows
    // were scattered would come out as several blocks.
    gather.RegisterOrder(TSQLName("MqpElement"));
    // Orders the steps within a material by a column that is not selected, which SQL allows as
    // long as the statement is neither grouped nor distinct.
    gather.RegisterOrder(TSQLName("MqpNumber"));
    return gather;
}

void TrepMatQntPrices::Start() {
    TstcHeaderDetailReport::Start();
    FMaterial = 0;
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepMatQntPrices::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::HasRow(*this)) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Reads the key from the row the statement already stands on and does not move it; DetailFetch
    // compares each row with this value.
    FMaterial = kvFields::ReadAsInt64(stcReports::RowField(*this, "MqpElement"));
    SetMaterial(static_cast<Integer>(FMaterial));
}

void TrepMatQntPrices::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // With materials 7, 7, 9 the row of 9 ends the block of 7. The statement stays on that row,
    // and the next header fetch takes 9 from it.
    if (kvFields::ReadAsInt64(stcReports::RowField(*this, "MqpElement")) != FMaterial) Fetch.AcceptMode = acmEof;
}

void TrepMatQntPrices::DoInitLayouts(TpmrGroups* AGroups) {
    TstcHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "MqpCategory",
                          stcReports::ElementName(*this, "MqpCategory"));
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrCurrencyLayout>(), "MqpQnt", nullptr);
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrCurrencyLayout>(), "MqpPrice", nullptr);
}

void TrepMatQntPrices::DoInitRequests() {
    TstcHeaderDetailReport::DoInitRequests();
    for (const char* name : {"MqpQnt", "MqpPrice"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}

// ---- TrepAccMatPrices ----------------------------------------------------------------------------

void TrepAccMatPrices::InitCache() {
    TstcHeaderDetailReport::InitCache();
    InitCacheArrays(TvqaCacheItems{ccaCurrencies});
}

TvqaGather TrepAccMatPrices::MakeSQL() {
    TvqaGather gather("AccMatPrices");
    gather.RegisterField(TSQLText("coalesce(\"AmpAccount\", \"BtmAccount\") \"AmpAccount\""), {});
    gather.RegisterField(TSQLText("coalesce(\"AmpElement\", \"BtmElement\") \"AmpElement\""), {});
    gather.RegisterField(TSQLText("coalesce(\"AmpUnity\", \"BtmUnity\") \"AmpUnity\""), {});
    gather.RegisterField(TSQLText("coalesce(\"AmpCur\", \"BtmCur\") \"AmpCur\""), {});
    gather.RegisterField(TSQLName("AmpValue"));
    gather.RegisterField(TSQLText("\"BtmPrice\" \"BtmAutoPrice\""), {});
    // An account price meets the bill price only when account, material, unit and currency all
    // agree; the two values then stand side by side as AmpValue and BtmAutoPrice.
    gather.RegisterJoin(TSQLText("right join \"viewBtmAccPrices\" on \"BtmAccount\" = \"AmpAccount\" and "
                                 "\"BtmElement\" = \"AmpElement\" and \"BtmUnity\" = \"AmpUnity\" and \"BtmCur\" = "
                                 "\"AmpCur\""));
    // The right join also brings bill prices without an account price, with null in the Amp
    // columns. A null is not equal to 0, so this condition drops those rows too.
    gather.FilterCustom(TSQLText("\"AmpClass\" = 0"));
    stcReports::FilterIDs(gather, "AmpAccount", prmAccountsArr, "AccountsArr");
    stcReports::FilterIDs(gather, "AmpElement", prmMaterialsArr, "MaterialsArr");
    // Only the account prices that also have a bill price.
    gather.FilterCustom(TSQLText("\"AmpElement\" is not null"));
    gather.FilterCustom(TSQLText("\"BtmElement\" is not null"));
    // The account leads because the blocks are cut by it; the other keys only order the rows
    // inside a block.
    for (const char* name : {"AmpAccount", "AmpElement", "AmpUnity", "AmpCur"})
        gather.RegisterOrder(TSQLName(name));
    return gather;
}

void TrepAccMatPrices::Start() {
    TstcHeaderDetailReport::Start();
    FAccount = 0;
    stcReports::ExecuteDetail(*this, MakeSQL());
}

void TrepAccMatPrices::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::HasRow(*this)) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Taken from the waiting row without a step, as the key for the whole block.
    FAccount = kvFields::ReadAsInt64(stcReports::RowField(*this, "AmpAccount"));
    SetAccount(static_cast<Integer>(FAccount));
}

void TrepAccMatPrices::DetailFetch(TkvrFetch& Fetch) {
    if (!stcReports::NextRow(*this, Fetch)) return;
    // Tested before the material is set, so the first row of the next account does not change the
    // current material while this block is being closed.
    if (kvFields::ReadAsInt64(stcReports::RowField(*this, "AmpAccount")) != FAccount) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    SetMaterial(kvFields::ReadAsInteger(stcReports::RowField(*this, "AmpElement")));
}

void TrepAccMatPrices::DoInitLayouts(TpmrGroups* AGroups) {
    TstcHeaderDetailReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    RegisterAccLayout(AGroups, 0);
    RegisterMatLayout(AGroups, 0);
    using kvrClasses::LayoutClassOf;
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrDataLayout>(), "AmpCur", nullptr);
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrCurrencyLayout>(), "AmpValue", nullptr);
    stcReports::AddLayout(AGroups, "Materials", LayoutClassOf<TpmrCurrencyLayout>(), "BtmAutoPrice", nullptr);
}

// The currency id is requested with CurrenciesArr as its key array, the two prices as plain
// columns; their layouts carry no handler and share these names.
void TrepAccMatPrices::DoInitRequests() {
    TstcHeaderDetailReport::DoInitRequests();
    (void)TvqDBKeyRequest::Create(this, "AmpCur", DetailCMD(), static_cast<const TKeyArray&>(CurrenciesArr));
    for (const char* name : {"AmpValue", "BtmAutoPrice"})
        (void)TvqDBRequest::Create(this, name, DetailCMD());
}
