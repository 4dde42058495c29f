// The movement profit reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsProfits.h"

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/reports/vqaReportsMovements.h"

#include "core/users/vqClasses.h"

#include "framework/designers/pmrReports.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds the profit columns of the horizontal movement report and three variants of it: by voucher
// line, by dealer account and by material. A filter set of movement kinds is prepared first, and
// it decides the grouping columns of the statement. The statement's rows are then summed group by
// group into member accumulators, which the cells read through callbacks. The voucher-line reports
// keep a second filter set for the account side and join both sides into one statement. Both sets
// must hold the same kinds, because the join condition pairs their columns kind by kind.
const TpmrReportTable stcrpProfitsTable("TrepBtmMovementProfits", &TpmrCustomReport::Table);
const TpmrReportTable stcrpItmBtmTable("TrepItmBtmMovements", &TpmrCustomReport::Table);
const TpmrReportTable stcrpDealersTable("TrepDealersMovements", &TpmrCustomReport::Table);
const TpmrReportTable stcrpMatProfitsTable("TrepMatMovementProfits", &TpmrCustomReport::Table);

// The document kinds of sales and sale returns (the registry's numbers).
constexpr Integer stcrpKindSale = 11;
constexpr Integer stcrpKindRetSale = 13;

// Shared index check for kind numbers and array sizes. With a size of 5, the indexes 0 to 4 pass,
// while -1 and 5 fail.
bool stcrpInside(Int64 vIndex, size_t vSize) {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < vSize;
}

// The kinds the voucher-line movements give a column for, with that column.
const std::vector<std::pair<Integer, const char*>>& stcrpItmNames() {
    // The list has two uses: it decides which kinds the voucher-line reports keep, and it names
    // the account-side columns. The leading underscore keeps a name such as "_MunKind" apart from
    // the bill side's "MunKind" when the joined statement selects the columns of both sides.
    static const std::vector<std::pair<Integer, const char*>> names = {
        {mvkDate, "_ItmDate"},         {mvkAccount, "_ItmAccount"},       {mvkAccGroup, "_AgrID"},
        {mvkAccParent, "_AccParent"},  {mvkDealer, "_ItmAccDealer"},      {mvkBranch, "_ItmBranch"},
        {mvkSubAccount, "_ItmSubAccount"}, {mvkSbaParent, "_SbaParent"},  {mvkUser, "_ItmUser"},
        {mvkVoucher, "_ItmMaster"},    {mvkCurrency, "_ItmCur"},          {mvkMunKind, "_MunKind"}};
    return names;
}

bool stcrpHasItmColumn(Integer vKind) {
    for (const auto& [kind, name] : stcrpItmNames())
        if (kind == vKind) return true;
    return false;
}

// The set registered anew with vOrder; the master filter and the names stay.
void stcrpRebuild(TMovementsData& vMovements, const std::vector<TFilterData>& vOrder) {
    // The names, master and command are copied out before Init and put back after it. vOrder must
    // not be a reference to the set's own FiltersArr, since Init would then work on the list that
    // is about to be read; both callers pass a separate vector.
    const std::vector<std::string> names = vMovements.FilterNames;
    const Integer master = vMovements.MasterFilter;
    TkvcSQLCommand* command = vMovements.DataCmd;
    vMovements.Init(vMovements.MaxFilters);
    vMovements.FilterNames = names;
    vMovements.DataCmd = command;
    for (const TFilterData& data : vOrder)
        vMovements.RegisterFilter(data.ID, data.Guid);
    // A master whose kind is not in the new order falls back to 0, so MasterFilter does not point
    // at an unregistered kind.
    vMovements.MasterFilter = vMovements.GetIsFilter(master) ? master : 0;
}

// "a" is not distinct from "b" for two constant column names.
std::string stcrpSame(const std::string& vLeft, const std::string& vRight) {
    // A plain "=" yields null when both columns are null, so a group without a dealer, for
    // example, would find no partner. With this operator null matches null.
    return "\"" + vLeft + "\" is not distinct from \"" + vRight + "\"";
}

} // namespace

Currency stcProfitRate(Currency vProfit, Currency vCost) {
    // Without this test a zero cost would divide by zero. For a cost of -200, a profit of 25 gives
    // 12.5 and a loss of -25 gives -12.5.
    if (vCost == Currency()) return Currency();
    return Currency::FromDouble(vProfit.ToDouble() * 100.0 / std::fabs(vCost.ToDouble()));
}

// ---- TrepBtmMovementProfits ----------------------------------------------------------------------

void TrepBtmMovementProfits::RegisterBeforeLast(TMovementsData& vMovements, Integer vKind, const std::string& vGuid) {
    // A kind that is already active keeps its place and its guid. A kind outside the range of
    // Filters is ignored.
    if (vMovements.GetIsFilter(vKind) || !stcrpInside(vKind, vMovements.Filters.size())) return;
    std::vector<TFilterData> order = vMovements.FiltersArr;
    TFilterData data;
    data.ID = vKind;
    data.Guid = vGuid;
    // The insertion point is one before the end: date, document kind becomes date, new kind,
    // document kind. On an empty list end() - 1 would be invalid, so the kind simply becomes the
    // only entry.
    order.insert(order.empty() ? order.end() : order.end() - 1, data);
    stcrpRebuild(vMovements, order);
}

void TrepBtmMovementProfits::DoGatherSQL(TvqaGather& vGather) {
    TrepBtmMovementHorizontal::DoGatherSQL(vGather);
    // The left join keeps bill lines that have no cost row. It counts on at most one cost row per
    // bill and line number; a second one would repeat the bill line in the sums.
    vGather.RegisterJoin(
        TSQLText("left join \"BtmCosts\" on \"BmcMaster\" = \"BtmMaster\" and \"BmcNumber\" = \"BtmNumber\""));
    vGather.RegisterField(TSQLName(TSQLText("sum(\"BmcProfit\") \"Profit\"")));
    vGather.RegisterField(TSQLName(TSQLText("sum(\"BmcStock\") \"Stock\"")));
    // A sale line counts only with a negative quantity, a sale return line with either sign, and
    // other kinds add 0. A sale with stock value -80 and a return with 30 give a sale cost of -50.
    vGather.RegisterField(TSQLText("sum(case when (\"MunKind\" = %d and \"BtmQnt\" < 0) or \"MunKind\" = %d then "
                                   "\"BmcStock\" else 0 end) \"SaleCost\""),
                          {stcrpKindSale, stcrpKindRetSale});
}

void TrepBtmMovementProfits::DoStartFillArrays() {
    TrepBtmMovementHorizontal::DoStartFillArrays();
    FProfit = Currency();
    FStock = Currency();
    FSaleCost = Currency();
}

void TrepBtmMovementProfits::DoFillArraysLoop() {
    TrepBtmMovementHorizontal::DoFillArraysLoop();
    // A group can span several rows, so the values are added; DoStartFillArrays sets them back to
    // zero for the next group.
    FProfit += MoneyOf("Profit");
    FStock += MoneyOf("Stock");
    FSaleCost += MoneyOf("SaleCost");
}

void TrepBtmMovementProfits::RegisterProfitLayouts(TpmrGroups* AGroups, bool vStock) {
    GeneralMoneyLayout(AGroups, "Profit", [this] { return FProfit; });
    if (vStock) GeneralMoneyLayout(AGroups, "Stock", [this] { return FStock; });
    GeneralMoneyLayout(AGroups, "SaleCost", [this] { return FSaleCost; });
    // The rate is worked out from the group's sums and is not a sum of row rates. Profits of 10
    // and 30 on costs of -100 each give 40 on -200, a rate of 20.
    GeneralMoneyLayout(AGroups, "ProfitRate", [this] { return stcProfitRate(FProfit, FSaleCost); });
}

void TrepBtmMovementProfits::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    TrepBtmMovementHorizontal::DoInitGeneralLayouts(AGroups);
    RegisterProfitLayouts(AGroups, true);
}

// ---- TrepItmBtmMovements ---------------------------------------------------------------------

std::string TrepItmBtmMovements::RowFieldName(Integer vKind) const {
    return FItmMovements.GetFilterFieldName(vKind);
}

void TrepItmBtmMovements::DoInitMovements() {
    TrepBtmMovementProfits::DoInitMovements();
    // Kinds the voucher lines have no column for take no part.
    std::vector<TFilterData> kept;
    for (const TFilterData& data : FMovements.FiltersArr)
        if (stcrpHasItmColumn(data.ID)) kept.push_back(data);
    // The bill side drops the kinds without a voucher column too, so that both sets stay equal.
    // The rebuild is skipped when nothing was dropped.
    if (kept.size() != FMovements.FiltersArr.size()) stcrpRebuild(FMovements, kept);
    // Starting from a fresh set keeps kinds of an earlier call from lingering. The loops below
    // give it the account-side names and then the kinds in the order of FMovements.
    FItmMovements = TMovementsData();
    FItmMovements.Init(FMovements.MaxFilters);
    for (const auto& [kind, name] : stcrpItmNames())
        if (stcrpInside(kind, FItmMovements.FilterNames.size()))
            FItmMovements.FilterNames[static_cast<size_t>(kind)] = name;
    FItmMovements.DataCmd = DetailCMD();
    for (const TFilterData& data : FMovements.FiltersArr)
        FItmMovements.RegisterFilter(data.ID, data.Guid);
    FItmMovements.MasterFilter = FMovements.MasterFilter;
}

void TrepItmBtmMovements::DoGatherSQL(TvqaGather& vGather) {
    TrepBtmMovementProfits::DoGatherSQL(vGather);
    const TvqaGather items = vqaReports::GatherItmMovementSQL(FItmMovements, *this);
    TvqaGather joined;
    joined.Clear();
    // True when the dealer is active and RowFieldName reads it from "DlrID", as
    // TrepDealersMovements does. Dealer accounts then drive the rows; otherwise the voucher
    // movements do.
    const bool dealers = FMovements.GetIsFilter(mvkDealer) && RowFieldName(mvkDealer) == "DlrID";
    if (dealers) {
        joined.Create(TSQLName("DlrCTE"));
        joined.RegisterWithStatement(
            TSQLText("\"DlrCTE\" as (select \"ElmID\" as \"DlrID\" from \"Accounts\" where \"AccIsDealer\")"));
    } else {
        joined.Create(TSQLName("ItmCTE"));
    }
    joined.RegisterField(TSQLName("*"));
    // The inherited bill statement becomes a named subquery, so its text has to be taken before
    // vGather is replaced at the end.
    joined.RegisterWithStatement(TSQLName("BtmCTE"), vGather.MakeSelectSQL(), false);
    joined.RegisterWithStatement(TSQLName("ItmCTE"), items.MakeSelectSQL(), false);
    std::string on;
    std::string order;
    Integer position = 0;
    for (const TFilterData& data : FMovements.FiltersArr) {
        const std::string billSide = FMovements.GetFilterFieldName(data.ID);
        const std::string rowSide = RowFieldName(data.ID);
        if (billSide.empty() || rowSide.empty()) continue;
        on += (on.empty() ? "" : " and ") + stcrpSame(billSide, rowSide);
        // Sorting is by column position, counting only kinds with a name on both sides: two such
        // kinds give "1,2".
        order += (order.empty() ? "" : ",") + std::to_string(++position);
    }
    if (dealers)
        joined.RegisterJoin(TSQLText::Trusted("left join \"ItmCTE\" on \"" + FItmMovements.GetFilterFieldName(mvkDealer) +
                                              "\" = \"DlrID\""));
    // With no common kind the condition is "true", which pairs each row so far with every bill
    // row.
    joined.RegisterJoin(TSQLText::Trusted("left join \"BtmCTE\" on " + (on.empty() ? std::string("true") : on)));
    if (!order.empty()) joined.OrderBy = TSQLText::Trusted(order);
    // The binds follow the order in which the two statements were registered, bill side first, and
    // must be copied before the move overwrites vGather.
    joined.AddBinds(vGather);
    joined.AddBinds(items);
    vGather = std::move(joined);
}

void TrepItmBtmMovements::Start() {
    // Renaming has to wait until the statement is built. DoGatherSQL takes the bill-side names
    // from FMovements, and after the renaming its join would compare a column with itself.
    TrepBtmMovementProfits::Start();
    // The rows are read by the columns every row has.
    for (const TFilterData& data : std::vector<TFilterData>(FMovements.FiltersArr))
        FMovements.UpdateFilterFieldName(data.ID, RowFieldName(data.ID));
    // The lower limit of 0 keeps a negative count from turning into a huge unsigned size.
    FItmArray.assign(static_cast<size_t>(std::max<Integer>(vqClasses::MunClasses()->MaxMunKinds(), 0)), Currency());
}

void TrepItmBtmMovements::DoStartFillArrays() {
    TrepBtmMovementProfits::DoStartFillArrays();
    std::fill(FItmArray.begin(), FItmArray.end(), Currency());
}

void TrepItmBtmMovements::DoFillArraysLoop() {
    TrepBtmMovementProfits::DoFillArraysLoop();
    // The kind is read from the account side, because the bill columns are null on a row without
    // matching bill lines.
    const Int64 kind = FItmMovements.GetIntFilterData(mvkMunKind);
    // A kind past the registered ones has no column.
    if (stcrpInside(kind, FItmArray.size()))
        FItmArray[static_cast<size_t>(kind)] = MoneyOf("ItmDebit") - MoneyOf("ItmCredit");
}

void TrepItmBtmMovements::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    using kvrClasses::LayoutClassOf;
    // One handler serves all these cells; the kind passed at creation tells them apart.
    const TOnRequest filter = [this](TkvrCell* vCell) { RequestFilter(vCell); };
    AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", filter, 0, mvkDate, nullptr, {}, {},
                          "", "cmfDate");
    // The account's dealer, region and operating account have no column in
    // the voucher movements: they are not offered.
    const std::pair<const char*, Integer> kinds[] = {
        {"cmfAccGroup", mvkAccGroup},     {"cmfAccParent", mvkAccParent}, {"cmfDealer", mvkDealer},
        {"cmfSubAccount", mvkSubAccount}, {"cmfSbaParent", mvkSbaParent}, {"cmfUser", mvkUser},
        {"cmfCurrency", mvkCurrency}};
    for (const auto& [name, kind] : kinds)
        AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, filter, 0, kind, nullptr, {}, {}, "",
                              name);
}

void TrepItmBtmMovements::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    CloneMunKinds();
    FMunKindsItm = vqClasses::MunClasses()->CloneMunKinds("");
    const Integer count = vqClasses::MunClasses()->MaxMunKinds();
    for (Integer i = 0; i < count && stcrpInside(i, FMunKinds.size()); ++i) {
        // Only document kinds marked as hit get columns, which keeps unused kinds out of the
        // layout list.
        if (!FMunKinds[static_cast<size_t>(i)].HasHit()) continue;
        RegisterMunKindLayouts(AGroups, i, false);
        if (!stcrpInside(i, FMunKindsItm.size())) continue;
        const TKeyRec& entry = FMunKindsItm[static_cast<size_t>(i)];
        // A kind without a name gets no balance cell, and a name already taken keeps its existing
        // layout.
        if (entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) continue;
        AGroups->CreateLayout(
            "General", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), entry.Name,
            [this](TkvrCell* vCell) {
                // The layout number is the kind plus 1: kind 11 is created with 12 and reads
                // FItmArray[11]. Until Start has sized the array, the cell shows zero.
                const Integer index = vCell->Layout()->Number() - 1;
                vCell->SetAsCurrency(stcrpInside(index, FItmArray.size()) ? FItmArray[static_cast<size_t>(index)]
                                                                         : Currency());
            },
            i + 1, 0, nullptr, {}, {}, "", entry.Code);
    }
    // False leaves out the "Stock" cell here, although FStock is still summed.
    RegisterProfitLayouts(AGroups, false);
    RegisterDebitCreditLayouts(AGroups);
    RegisterTaxTotalCountLayouts(AGroups);
    RegisterAccBalanceLayouts(AGroups);
}

// ---- TrepDealersMovements ------------------------------------------------------------------------

std::string TrepDealersMovements::RowFieldName(Integer vKind) const {
    // This name also switches DoGatherSQL to the dealer list as main table. FItmMovements keeps
    // its own dealer column, which the join to that list needs.
    return vKind == mvkDealer ? std::string("DlrID") : TrepItmBtmMovements::RowFieldName(vKind);
}

void TrepDealersMovements::DoInitMovements() {
    // The inherited call must come first, as it rebuilds FItmMovements from FMovements. The dealer
    // then goes into both sets at the same place, or stays where it already was.
    TrepItmBtmMovements::DoInitMovements();
    RegisterBeforeLast(FMovements, mvkDealer, "");
    RegisterBeforeLast(FItmMovements, mvkDealer, "");
}

void TrepDealersMovements::DoInitFilterLayouts(TpmrGroups* AGroups) {
    AGroups->CreateLayout(
        "Filter", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "cmfDealer",
        [this](TkvrCell* vCell) { RequestFilter(vCell); }, 0, mvkDealer, nullptr, {}, {}, "", "cmfDealer");
}

// ---- TrepMatMovementProfits ----------------------------------------------------------------------

void TrepMatMovementProfits::Start() {
    TrepBtmMovementProfits::Start();
    // The shared pointer is built on an empty owner, so it only borrows Params() and never deletes
    // it. The parameters must therefore outlive any use FillBalances makes of the pointer.
    GetMatBuffers()->FillBalances(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), Params()));
}

void TrepMatMovementProfits::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterMatLayout(AGroups, smvMaterial);
}

void TrepMatMovementProfits::DoInitMovements() {
    TrepBtmMovementProfits::DoInitMovements();
    RegisterBeforeLast(FMovements, smvMaterial, "");
}

void TrepMatMovementProfits::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    TrepBtmMovementProfits::DoInitGeneralLayouts(AGroups);
    const auto balance = [this](std::function<Currency(const TMatBuffer&)> vValue) {
        // Wraps a value reader into a cell callback that owns its copy of the reader, since the
        // local helper is gone when cells are drawn. It returns false and leaves v untouched when
        // the row has no material or no buffer is current.
        return [this, vValue = std::move(vValue)](Currency& v) {
            if (GetMaterial() == 0) return false;
            const TMatBuffer* material = GetMatBuffers()->Current();
            if (material == nullptr) return false;
            v = vValue(*material);
            return true;
        };
    };
    MoneyLayout(AGroups, "Materials", "MatPriorDebit", balance([](const TMatBuffer& m) { return m.PriorBalance.Debit; }));
    MoneyLayout(AGroups, "Materials", "MatPriorCredit",
                balance([](const TMatBuffer& m) { return m.PriorBalance.Credit; }));
    MoneyLayout(AGroups, "Materials", "MatPriorBalance",
                balance([](const TMatBuffer& m) { return m.PriorBalance.GetValue(); }));
    MoneyLayout(AGroups, "Materials", "MatAfterDebit", balance([](const TMatBuffer& m) { return m.AfterBalance.Debit; }));
    MoneyLayout(AGroups, "Materials", "MatAfterCredit",
                balance([](const TMatBuffer& m) { return m.AfterBalance.Credit; }));
    MoneyLayout(AGroups, "Materials", "MatAfterBalance",
                balance([](const TMatBuffer& m) { return m.AfterBalance.GetValue(); }));
}
