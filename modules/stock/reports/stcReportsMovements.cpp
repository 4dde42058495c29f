// The bill-line movement reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsMovements.h"
#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/agent/vqaClassesBalances.h"
#include "modules/accounting/agent/vqaClassesBuffers.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/designers/pmrReports.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

// These namespace-scope objects are built during static initialization, and each pairs a report
// class name with the member TpmrCustomReport::Table. The name is a plain string that the compiler
// does not check against the class, so renaming a report class means changing it here too.
const TpmrReportTable stcrmBtmMovementTable("TrepBtmMovement", &TpmrCustomReport::Table);
const TpmrReportTable stcrmBtmMovementHorTable("TrepBtmMovementHorizontal", &TpmrCustomReport::Table);

// Ids and kinds come from query data as signed 64-bit values, so they pass this test before being
// cast to size_t and used as a subscript.
bool stcrmInside(Int64 vIndex, size_t vSize) {
    return vqaReports::MovementInside(vIndex, vSize);
}

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrmParamsRef(const TpmrCustomReport& vReport) {
    // The aliasing constructor with an empty owner gives a pointer with a use count of 0: dropping
    // the last copy deletes nothing. A callee that kept it beyond the report's life would be left
    // with a dangling pointer.
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

} // namespace

// ---- parameters and the filter set ---------------------------------------------------------------

void TrepBtmMovement::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    SetParam("Movement", prmMovement);
    SetParam("ShowNoneData", prmShowNoneData, false);
    SetParam("IgnoreZeroBalance", prmIgnoreZeroBalance, false);
    SetParam("UseCurTotal", prmUseCurTotal, false);
}

void TrepBtmMovement::SetupMovements() {
    // The names given here belong to filter kinds, not necessarily to columns of BilItems:
    // mvkVoucher is BilID here while MakeSQL reads it from BtmMaster. mvkAccOperating has a name
    // but no case in RegisterLineKind.
    FMovements.Setup(DescriptorsArr(), DetailCMD(),
                     {{mvkDate, "BtmDate"},         {mvkAccount, "BtmAccount"},     {mvkAccGroup, "AcgID"},
                      {mvkAccParent, "AccParent"},  {mvkDealer, "BilAccDealer"},    {mvkAccDealer, "AccDealer"},
                      {mvkRegion, "AccRegion"},     {mvkBranch, "BtmBranch"},       {smvWarehouse, "BtmWarehouse"},
                      {mvkSubAccount, "BtmSubAccount"}, {mvkSbaParent, "SbaParent"}, {mvkAccOperating, "BtmAccOperating"},
                      {mvkUser, "BtmUser"},         {mvkVoucher, "BilID"},          {mvkCurrency, "BtmCur"},
                      {smvCategory, "BtmCategory"}, {smvVariety, "BtmVariety"},     {smvBatch, "BtmBatch"},
                      {smvUnity, "BtmUnity"},       {smvMaterial, "BtmElement"},    {smvMatGroup, "MtgID"},
                      {smvMatParent, "MatParent"},  {mvkMunKind, "MunKind"}});
}

void TrepBtmMovement::InitCache() {
    TCustomBillsReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments, cciDescriptors});
    // The active filter kinds must be known before the tests below ask for them, so this has to
    // stay ahead of the first use of active().
    InitMovements();
    // Optional caches are loaded only for kinds the run groups by. A new kind whose cells look
    // names up in a cache needs a line here, or its names have nothing to be read from.
    const auto active = [this](Integer vKind) { return FMovements.GetIsFilter(vKind); };
    if (active(mvkAccGroup)) InitCacheArrays(TvqaCacheItems{ccaAccGroups});
    if (active(smvMatGroup)) InitCacheArrays(TstcCacheItems{ccsMatGroups});
    if (active(mvkRegion)) InitCacheArrays(TvqaCacheItems{ccaRegions});
    if (active(mvkBranch)) InitCacheArrays(TvqaCacheItems{ccaBranches});
    if (active(smvWarehouse)) InitCacheArrays(TstcCacheItems{ccsWarehouses});
    if (active(mvkUser)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    if (active(mvkCurrency)) InitCacheArrays(TvqaCacheItems{ccaCurrencies});
    if (active(smvCategory)) InitCacheArrays(TstcCacheItems{ccsCategories});
    if (active(mvkSubAccount) || active(mvkSbaParent)) InitCacheArrays(TvqaCacheItems{ccaSubAccounts});
    // Parents and dealers are accounts themselves, so these three kinds share one cache; grouping
    // by the plain account alone does not ask for it here.
    if (active(mvkAccParent) || active(mvkDealer) || active(mvkAccDealer)) InitCacheArrays(TvqaCacheItems{ccaAccounts});
    if (active(smvMatParent)) InitCacheArrays(TstcCacheItems{ccsMaterials});
}

// ---- the statement ---------------------------------------------------------------------------

bool TrepBtmMovement::RegisterLineKind(TvqaGather& vGather, Integer vKind, const std::string& vAlias,
                                       const TLineColumns& vColumns, bool& vAccountJoined) {
    using vqaReports::RegisterDepthAncestor;
    using vqaReports::RegisterElementGroup;
    using vqaReports::RegisterSortedElement;
    // The names come from the caller's TLineColumns, in MakeSQL a static table of literals, and
    // are spliced into the SQL text as they stand. Values from parameters go through placeholders
    // such as %d instead.
    const auto quoted = [](const std::string& vColumn) { return "\"" + vColumn + "\""; };
    const std::string account = quoted(vColumns.Account);
    const std::string element = quoted(vColumns.Element);
    // An empty column name means the statement has no such column. The false result then leaves
    // the kind to the caller, the same as a kind this method does not know.
    const auto plain = [&](const std::string& vColumn) {
        if (vColumn.empty()) return false;
        vGather.RegisterField(vColumn, false, vAlias);
        return true;
    };
    // The flag belongs to the caller and spans its whole loop. With both mvkAccDealer and
    // mvkRegion active, the second adds only its field; joining again under the alias acc would
    // make the statement invalid. The left join keeps lines with no matching account, and coalesce
    // gives them 0.
    const auto ofAccount = [&](const char* vColumn) {
        // The line's account, joined once for its dealer and region.
        if (!vAccountJoined)
            vGather.RegisterJoin(TSQLText::Trusted("left join \"Accounts\" acc on acc.\"ElmID\" = " + account));
        vAccountJoined = true;
        vGather.RegisterField(TSQLText::Trusted("coalesce(acc." + quoted(vColumn) + ", 0)"), {}, false, vAlias);
        return true;
    };
    switch (vKind) {
    case mvkDate:
        // The %d takes prmPeriod, so lines are grouped by the value fnSeasonOF returns for that
        // period and not by the plain date.
        vGather.RegisterField(TSQLText::Trusted("fnSeasonOF(%d, " + quoted(vColumns.Date) + ")"), {prmPeriod}, false,
                              vAlias);
        return true;
    case mvkAccount:
        // The alias aa differs from the acc used by ofAccount, so account, dealer and region can
        // stand in one statement. Being an inner join, it drops lines whose account has no row in
        // Accounts.
        RegisterSortedElement(vGather, prmAccSortID,
                              TSQLText::Trusted("inner join \"Accounts\" aa on aa.\"ElmID\" = " + account),
                              TSQLText("aa.\"ElmCode\""), TSQLText("aa.\"ElmName\""), vColumns.Account, vAlias);
        return true;
    case mvkAccGroup:
        // Two joins are handed over: one tied to a single group by its id, one open to all groups.
        // With the open one, a line whose account is listed in groups 3 and 5 joins twice and its
        // amounts count under both, so the groups may add up to more than the lines do.
        RegisterElementGroup(
            vGather, TSQLText("ag.\"EmgID\""), prmAccGroup,
            TSQLText::Trusted("inner join \"ElmGroups\" ag on " + account +
                              " = any(ag.\"EmgItems\") and ag.\"EmgID\" = %d"),
            TSQLText::Trusted("inner join \"ElmGroups\" ag on " + account + " = any(ag.\"EmgItems\")"), vAlias);
        return true;
    case mvkAccParent:
        RegisterDepthAncestor(vGather, "AccDepthTree", "A", vColumns.AccountTable, vColumns.Account, prmAccDepth,
                              vAlias);
        return true;
    case mvkDealer:
        // This is the dealer stored on the bill, while mvkAccDealer below takes the dealer of the
        // line's account. The bill is left joined, so a line without one would give null; coalesce
        // turns that into 0.
        vGather.RegisterField(TSQLText::Trusted("coalesce(" + quoted(vColumns.Dealer) + ", 0)"), {}, false, vAlias);
        return true;
    case mvkAccDealer:
        return ofAccount("AccDealer");
    case mvkRegion:
        return ofAccount("AccRegion");
    case mvkSbaParent:
        RegisterDepthAncestor(vGather, "SbaDepthTree", "S", "SubAccounts", vColumns.SubAccount, prmSbaDepth, vAlias);
        return true;
    case smvMaterial:
        RegisterSortedElement(vGather, prmMatSortID,
                              TSQLText::Trusted("inner join \"viewMatElements\" mm on mm.\"ElmID\" = " + element),
                              TSQLText("mm.\"ElmCode\""), TSQLText("mm.\"ElmName\""), vColumns.Element, vAlias);
        return true;
    case smvMatGroup:
        // As with account groups, a material listed in several groups puts its lines under each of
        // them when the open join is used.
        RegisterElementGroup(
            vGather, TSQLText("mg.\"EmgID\""), prmMatGroup,
            TSQLText::Trusted("inner join \"ElmGroups\" mg on " + element +
                              " = any(mg.\"EmgItems\") and mg.\"EmgID\" = %d"),
            TSQLText::Trusted("inner join \"ElmGroups\" mg on " + element + " = any(mg.\"EmgItems\")"), vAlias);
        return true;
    case smvMatParent:
        RegisterDepthAncestor(vGather, "MatDepthTree", "M", "viewMatElements", vColumns.Element, prmMatDepth, vAlias);
        return true;
    case mvkSubAccount:
        return plain(vColumns.SubAccount);
    case mvkBranch:
        return plain(vColumns.Branch);
    case smvWarehouse:
        return plain(vColumns.Warehouse);
    case mvkCurrency:
        return plain(vColumns.Currency);
    case smvCategory:
        return plain(vColumns.Category);
    case smvVariety:
        return plain(vColumns.Variety);
    case smvBatch:
        return plain(vColumns.Batch);
    case smvUnity:
        return plain(vColumns.Unity);
    case mvkMunKind:
        return plain(vColumns.MunKind);
    // False tells MakeSQL to try its own switch, which handles the user, the voucher and the
    // descriptors.
    default:
        return false;
    }
}

// Builds the statement in a fixed order: the key columns of the active filters, then the grouping
// taken from them, then the sums, and last the report's conditions. Start runs the result through
// DoMakeStatement, and the fetch methods read its columns by alias.
TvqaGather TrepBtmMovement::MakeSQL() {
    TvqaGather gather;
    gather.Clear();
    gather.Create("BilItems");
    // Both joins are left joins, so a bill line stays in the sums even when its document kind or
    // its bill is not found.
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"BtmMuniment\""));
    gather.RegisterJoin("viewBills", "BilID", "BtmMaster", jtLeft);
    static const TLineColumns columns{.Date = "BtmDate",
                                      .Account = "BtmAccount",
                                      .SubAccount = "BtmSubAccount",
                                      .Element = "BtmElement",
                                      .AccountTable = "Accounts",
                                      .Dealer = "BilAccDealer",
                                      .Branch = "BtmBranch",
                                      .Warehouse = "BtmWarehouse",
                                      .Currency = "BtmCur",
                                      .Category = "BtmCategory",
                                      .Variety = "BtmVariety",
                                      .Batch = "BtmBatch",
                                      .Unity = "BtmUnity",
                                      .MunKind = "MunKind"};
    // Declared outside the loop because the join on Accounts may be added only once for the whole
    // statement, whichever filter asks for it first.
    bool accountJoined = false;
    for (const TFilterData& data : FMovements.FiltersArr) {
        const Integer kind = data.ID;
        const std::string alias = FMovements.FilterName(kind);
        if (RegisterLineKind(gather, kind, alias, columns, accountJoined)) continue;
        switch (kind) {
        case mvkUser:
            // Read through the bill's session: the bag's own filters may join
            // the sessions table themselves.
            gather.RegisterField(
                TSQLText("(select us.\"SesUser\" from \"Sessions\" us where us.\"SesID\" = \"BilSession\")"), {},
                false, alias);
            break;
        case mvkVoucher:
            // The number, note, document and reference hold one value per bill, so grouping by
            // them as well splits no row further. They are registered before GroupBy is taken
            // because they are selected without an aggregate; FillCurrentFilters reads them back
            // by name.
            gather.RegisterField("BtmMaster", false, alias);
            gather.RegisterField(std::vector<TSQLName>{"BilMuniment", "BilRefID"});
            gather.RegisterField(
                TSQLText("(select uj.\"JurMunNumber\" from \"Journals\" uj where uj.\"JurID\" = \"BilJournal\")"), {},
                false, "JurMunNumber");
            gather.RegisterField(std::vector<TSQLName>{"BilDoc", "BilNote"});
            break;
        default: {
            // Descriptor kinds are numbered upward from mvkDescriptor: kind mvkDescriptor + 3
            // stands for descriptor 3. A kind at or below the base that got this far adds no
            // column.
            if (kind <= mvkDescriptor) break;
            const Integer number = kind - mvkDescriptor;
            // The values of accounts and sub-accounts are kept under their
            // own kinds, those of materials under "Elements", as the caches
            // read them.
            std::string guid;
            std::string idColumn;
            if (data.Guid == vqaClasses::DscGuidAccounts) {
                guid = "Accounts";
                idColumn = "\"BtmAccount\"";
            } else if (data.Guid == "SubAccounts") {
                guid = "SubAccounts";
                idColumn = "\"BtmSubAccount\"";
            } else if (data.Guid == "Materials") {
                guid = "Elements";
                idColumn = "\"BtmElement\"";
            } else if (data.Guid == "Bills" || data.Guid == "BilItems") {
                // Both classes are looked up by the bill's id. A line's own descriptor also needs
                // the line number, passed to JoinDscColumn below, to tell apart the lines of one
                // bill.
                guid = data.Guid;
                idColumn = "\"BtmMaster\"";
            } else {
                // This leaves the switch, not the loop: a descriptor of any other class adds no
                // column and the next filter is taken up.
                break;
            }
            stcReports::JoinDscColumn(gather, number, data.Guid, guid, idColumn,
                                      data.Guid == "BilItems" ? "\"BtmNumber\"" : "");
            break;
        }
        }
    }
    // Taken now, while only key columns are registered; a sum registered earlier would land in
    // GROUP BY, which SQL rejects. Ordering by the same columns keeps rows with equal keys next to
    // each other, and the block and group changes in the fetch methods are found by comparing
    // neighbouring rows.
    gather.GroupBy = gather.FieldsAsNumbers();
    gather.OrderBy = gather.FieldsAsNumbers();
    const auto sum = [&](const char* vText) { gather.RegisterField(TSQLName(TSQLText::Trusted(vText))); };
    sum("sum(\"BtmDebit\") \"Debit\"");
    sum("sum(\"BtmCredit\") \"Credit\"");
    // A unit size of 0 is read as the base unit.
    sum("sum(\"BtmDebit\"/coalesce(nullif(\"BtmUntSize\", 0), 1)) \"UntDebit\"");
    // With a credit of 24 and a unit size of 12 this adds 2. A size of 0 becomes null through
    // nullif and then 1 through coalesce, so the same line adds 24 instead of failing on a
    // division by zero.
    sum("sum(\"BtmCredit\"/coalesce(nullif(\"BtmUntSize\", 0), 1)) \"UntCredit\"");
    // Amounts in the line's own currency are summed only when the rows are also split by currency,
    // since otherwise unlike currencies would be added together.
    if (FMovements.GetIsFilter(mvkCurrency) && prmUseCurTotal) {
        sum("sum(\"BtmTax\") \"Tax\"");
        sum("sum(\"BtmCurTotal\"-\"BtmTax\") \"Total\"");
    } else {
        // The tax is kept in the line's currency, so it is multiplied by BtmEqu before being taken
        // off BtmTotal. A BtmTotal of 230 with a tax of 10 at a BtmEqu of 3 gives a tax of 30 and
        // a total of 200. In both branches Total excludes the tax.
        sum("sum(\"BtmTax\"*\"BtmEqu\") \"Tax\"");
        sum("sum(\"BtmTotal\" - (\"BtmTax\"*\"BtmEqu\")) \"Total\"");
    }
    vqaReports::RegisterChosenSums(gather, "BtmDate", "BtmDebit", "BtmCredit", prmCmpDate, "");
    vqaReports::RegisterDateRange(gather, "BtmDate", "BtmDebit", "BtmCredit", "");
    sum("count(*) \"Count\"");
    stcClasses::ApplyBilItemsParams(gather, stcrmParamsRef(*this));
    // The hook runs last, when GroupBy is already fixed: a plain column added by an override would
    // not be part of the grouping.
    DoGatherSQL(gather);
    return gather;
}

// ---- start and the rows --------------------------------------------------------------------------

void TrepBtmMovement::Start() {
    TCustomBillsReport::Start();
    // The statement is run after the base Start and before any fetch, as HeaderDetailFetch expects
    // the command to stand on the first row already.
    ExecuteMovements(DoMakeStatement(), "movements");
    // Cleared first so that a second run with other filters keeps no balances from the run before.
    // They are then filled with a new parameter bag and not with the report's own, which keeps
    // them apart from the report's filters.
    FMatBalances.clear();
    FAccBalances.clear();
    if (FMovements.GetIsFilter(smvMaterial)) stcClasses::FillMatBalances(FMatBalances, prmClasses::MakeParams());
    if (FMovements.GetIsFilter(mvkAccount)) vqaClasses::FillAccBalances(FAccBalances, prmClasses::MakeParams());
}

// Takes the keys of the current row and selects the matching account, material and batch. It must
// run before AddRunning, which adds to whatever buffer is current, and before the balance cells
// are read.
void TrepBtmMovement::FillCurrentFilters() {
    FMovements.FillCurrentFilters();
    DoFillCurrentFilters();
    using vqaReports::MovementID;
    if (FMovements.GetIsFilter(mvkAccount)) SetAccount(MovementID(FMovements.GetIntCurrFilters(mvkAccount)));
    if (FMovements.GetIsFilter(smvMaterial))
        SetMaterial(MovementID(FMovements.GetIntCurrFilters(smvMaterial)));
    else if (FMovements.GetIsFilter(smvMatParent))
        SetMaterial(MovementID(FMovements.GetIntCurrFilters(smvMatParent)));
    if (FMovements.GetIsFilter(smvBatch)) SetBatch(MovementID(FMovements.GetIntCurrFilters(smvBatch)));
    // The bill columns are in the statement only when the voucher is a filter, and can be read
    // only while there is a row. Otherwise these members keep their former values, which is why
    // FillBillRow tests the same filter.
    if (FMovements.GetIsFilter(mvkVoucher) && HasRow()) {
        FBilID = FMovements.GetIntCurrFilters(mvkVoucher);
        FBilMuniment = kvFields::ReadAsInteger(Field("BilMuniment"));
        FBilMunNumber = kvFields::ReadAsString(Field("JurMunNumber"));
        FBilNote = kvFields::ReadAsString(Field("BilNote"));
        FBilDoc = kvFields::ReadAsString(Field("BilDoc"));
        FBilRefID = kvFields::ReadAsInt64(Field("BilRefID"));
    }
}

// Replaces the figures with those of one row. The horizontal report does not use it, as its
// FillArrays has to add several rows together.
void TrepBtmMovement::UpdateCurrentValues() {
    FBalance = TBalance(MoneyOf("Debit"), MoneyOf("Credit"));
    FChosenBalance = TBalance(MoneyOf("ChosenDebit"), MoneyOf("ChosenCredit"));
    FCount = kvFields::ReadAsInteger(Field("Count"));
    ReadDates("");
    FTax = MoneyOf("Tax");
    FTotal = MoneyOf("Total");
}

// The material buffer gathers quantities, while the batch and account buffers gather values. Each
// is touched only when its kind is a filter, since otherwise the current buffer does not belong to
// the row.
void TrepBtmMovement::AddRunning(const TBalance& vQnt, Currency vValue) {
    if (FMovements.GetIsFilter(smvMaterial))
        if (TMatBuffer* material = GetMatBuffers()->Current()) material->Balance.Inc(vQnt);
    // Batch 0 means the line has no batch, so its value is added to none.
    if (FMovements.GetIsFilter(smvBatch) && GetBatch() != 0)
        if (TBatBuffer* batch = GetBatBuffers()->Current()) batch->Balance.Inc(TBalance(vValue));
    if (FMovements.GetIsFilter(mvkAccount))
        if (TAccBuffer* account = CurrentAccount()) account->Balance().Inc(TBalance(vValue));
}

void TrepBtmMovement::FillBillRow(TkvrFetch& Fetch) const {
    if (!FMovements.GetIsFilter(mvkVoucher)) return;
    // A bill with a reference is identified by that reference: with FBilID 40 the row gets 17 when
    // FBilRefID is 17, and 40 when it is 0.
    Fetch.ID = FBilRefID != 0 ? FBilRefID : FBilID;
    pmrClasses::FillRowData(Fetch.Data, FBilMuniment, 0, 0, 0, clNone, clNone, false);
}

void TrepBtmMovement::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!HasRow()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Stores the keys that define this block, so that later rows can be compared with them to find
    // its end. The command is not advanced here; the same row is also the block's first detail.
    FMovements.UpdateMasterFilterData();
    FillCurrentFilters();
    UpdateCurrentValues();
}

void TrepBtmMovement::DetailFetch(TkvrFetch& Fetch) {
    if (!NextDetailRow(Fetch)) return;
    // The block's first row is the one the header read: its values are in
    // and it adds nothing to the running balances.
    if (!Fetch.IsFirst()) {
        FillCurrentFilters();
        UpdateCurrentValues();
        AddRunning(FBalance, FTotal);
    }
    FillBillRow(Fetch);
}

// ---- cells -----------------------------------------------------------------------------------

const TBalance* TrepBtmMovement::CurrentBalanceOf(const std::vector<TBalance>& vBalances, Integer vKind,
                                                  Integer vID) const {
    // Id 0 stands for no element, so it gets no balance although index 0 may lie inside the array.
    // A non-null result points into the vector and is good only until Start fills it again.
    if (!FMovements.GetIsFilter(vKind) || !stcrmInside(vID, vBalances.size()) || vID == 0) return nullptr;
    return &vBalances[static_cast<size_t>(vID)];
}

void TrepBtmMovement::RequestFilter(TkvrCell* Cell) {
    // The kinds of every movement report, then the stock ones.
    if (FMovements.RequestFilter(Cell, *this, FMoveNames)) return;
    // The layout's tag carries the filter kind it was registered for, so one handler serves all
    // the filter cells.
    const Integer kind = Cell->Layout()->Tag();
    const Int64 id = FMovements.GetIntCurrFilters(kind);
    // An id beyond the cached array gives an empty text, for instance for an element added after
    // the cache was read.
    const auto keyName = [id](const TKeyArray& vArray) {
        return stcrmInside(id, vArray.size()) ? vArray[static_cast<size_t>(id)].Name : std::string();
    };
    switch (kind) {
    case smvWarehouse:
    case smvCategory:
    case smvMatParent:
        Cell->SetAsString(id != 0 ? ElementsCacheItems(id) : std::string());
        break;
    case smvVariety:
    case smvUnity:
        Cell->SetAsString(keyName(StockElementsArr));
        break;
    case smvMatGroup:
        Cell->SetAsString(keyName(MatGroupsArr));
        break;
    default: // the batch and the material have cells of their own
        break;
    }
}

void TrepBtmMovement::DoRequestDescriptor(TkvrCell* Cell) {
    // The shared filter code gets the first chance; the base class answers only for descriptors it
    // did not recognise.
    if (!FMovements.RequestDescriptor(Cell)) TCustomBillsReport::DoRequestDescriptor(Cell);
}

void TrepBtmMovement::RegisterDebitCreditLayouts(TpmrGroups* AGroups) {
    // The lambdas read the members when a cell is asked for, not when it is registered, so one
    // registration serves all rows. The fetch must therefore have loaded the row before its cells
    // are drawn.
    GeneralMoneyLayout(AGroups, "Debit", [this] { return FBalance.Debit; });
    GeneralMoneyLayout(AGroups, "Credit", [this] { return FBalance.Credit; });
    GeneralMoneyLayout(AGroups, "ChosenDebit", [this] { return FChosenBalance.Debit; });
    GeneralMoneyLayout(AGroups, "ChosenCredit", [this] { return FChosenBalance.Credit; });
    GeneralMoneyLayout(AGroups, "Balance", [this] { return FBalance.GetValue(); });
}

void TrepBtmMovement::RegisterTaxTotalCountLayouts(TpmrGroups* AGroups) {
    GeneralMoneyLayout(AGroups, "Tax", [this] { return FTax; });
    GeneralMoneyLayout(AGroups, "Total", [this] { return FTotal; });
    GeneralMoneyLayout(AGroups, "Count", [this] { return Currency(static_cast<Int64>(FCount)); });
}

void TrepBtmMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    RegisterSbaLayout(AGroups, mvkSubAccount);
    RegisterMatLayout(AGroups, smvMaterial);
    RegisterBatLayout(AGroups, smvBatch);
    // The operating account is no column of a bill line: it is not offered.
    RegisterFilterLayouts(AGroups, {{"cmfMatGroup", smvMatGroup},     {"cmfMatParent", smvMatParent},
                                    {"cmfAccGroup", mvkAccGroup},     {"cmfAccParent", mvkAccParent},
                                    {"cmfDealer", mvkDealer},         {"cmfAccDealer", mvkAccDealer},
                                    {"cmfRegion", mvkRegion},         {"cmfBranch", mvkBranch},
                                    {"cmfWarehouse", smvWarehouse},   {"cmfSubAccount", mvkSubAccount},
                                    {"cmfSbaParent", mvkSbaParent},   {"cmfUser", mvkUser},
                                    {"cmfID", mvkVoucher},            {"cmfCurrency", mvkCurrency},
                                    {"cmfCategory", smvCategory},     {"cmfVariety", smvVariety},
                                    {"cmfUnity", smvUnity}});
    // The cells are given the addresses of the members, so they show whatever bill
    // FillCurrentFilters read last.
    RegisterDocumentLayouts(AGroups, "Bil", &FBilMuniment, &FBilMunNumber, &FBilDoc, &FBilNote);
    // These five classes are the ones MakeSQL has a branch for. A class added here without a
    // branch there would offer cells with no column behind them.
    RegisterDescriptorLayouts(AGroups, {vqaClasses::DscGuidAccounts, "SubAccounts", "Materials", "Bills", "BilItems"});
}

void TrepBtmMovement::RegisterBalanceLayouts(TpmrGroups* AGroups) {
    RegisterAccBalanceLayouts(AGroups);
    RegisterMatBalanceLayouts(AGroups);
}

void TrepBtmMovement::RegisterAccBalanceLayouts(TpmrGroups* AGroups) {
    // The lambda looks up the current account on each call, so the same one can serve the balance
    // and the hold cells of all rows.
    const auto account = [this] { return CurrentBalanceOf(FAccBalances, mvkAccount, GetAccount()); };
    RegisterBalanceCells(AGroups, "Accounts", "Acc", account);
    RegisterHoldCells(AGroups, "Accounts", "Acc", account);
    MoneyLayout(AGroups, "Accounts", "AccTotal", [this](Currency& v) { return CurrentAccountTotal(v); });
}

void TrepBtmMovement::RegisterMatBalanceLayouts(TpmrGroups* AGroups) {
    const auto material = [this] { return CurrentBalanceOf(FMatBalances, smvMaterial, GetMaterial()); };
    RegisterBalanceCells(AGroups, "Materials", "Mat", material);
    using kvrClasses::LayoutClassOf;
    // The helper may capture by reference because it is used only within this method. The inner
    // lambda outlives it and so copies vDefault.
    const auto units = [&](const char* vName, bool vDefault) {
        AGroups->CreateLayout(
            "Materials", LayoutClassOf<TpmrTextLayout>(), vName,
            [this, vDefault](TkvrCell* vCell) {
                const TBalance* balance = CurrentBalanceOf(FMatBalances, smvMaterial, GetMaterial());
                if (balance == nullptr) {
                    vCell->SetIsNull(true);
                    return;
                }
                TMatBuffers* buffers = GetMatBuffers();
                vCell->SetAsString(vDefault ? buffers->DecodeQntDefUnity(balance->GetValue())
                                            : buffers->DecodeQnt(balance->GetValue()));
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    units("MatBalanceByUnits", false);
    units("MatBalanceByDefUnit", true);
    RegisterHoldCells(AGroups, "Materials", "Mat", material);
    MoneyLayout(AGroups, "Materials", "MatTotal", [this](Currency& v) {
        // This is the running quantity that AddRunning gathers in the material buffer during the
        // run, unlike the MatBalance cells, which read the balances loaded in Start. Without a
        // selected material it returns false and sets no value.
        if (!FMovements.GetIsFilter(smvMaterial) || GetMaterial() == 0) return false;
        const TMatBuffer* buffer = GetMatBuffers()->Current();
        if (buffer == nullptr) return false;
        v = buffer->Balance.GetValue();
        return true;
    });
}

void TrepBtmMovement::RegisterMoveLayout(TpmrGroups* AGroups) {
    // RequestFilter uses these names, so they are loaded even when the cell already exists and is
    // not created again.
    FMoveNames = vqClasses::MunClasses()->CloneMunKinds("");
    if (AGroups->FindLayout("cmfMove") == nullptr) CreateMoveLayout(AGroups);
}

void TrepBtmMovement::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    RegisterMoveLayout(AGroups);
    RegisterDebitCreditLayouts(AGroups);
    RegisterTaxTotalCountLayouts(AGroups);
    RegisterDateLayouts(AGroups);
    RegisterBalanceLayouts(AGroups);
}

void TrepBtmMovement::DoInitLayouts(TpmrGroups* AGroups) {
    // The base class runs even without a group set; only this report's own cells need one.
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    DoInitFilterLayouts(AGroups);
    DoInitGeneralLayouts(AGroups);
}

// ---- the horizontal report -------------------------------------------------------------------

void TrepBtmMovementHorizontal::Start() {
    TrepBtmMovement::Start();
    // A negative count would turn into a huge size_t, so it is raised to 0 first. The arrays are
    // indexed by document kind and keep this size for the whole run.
    const auto size = static_cast<size_t>(std::max<Integer>(vqClasses::MunClasses()->MaxMunKinds(), 0));
    FCountArray.assign(size, 0);
    FMinDateArray.assign(size, TDateTime(0));
    FMaxDateArray.assign(size, TDateTime(0));
    FQntArray.assign(size, Currency());
    FTaxArray.assign(size, Currency());
    FValueArray.assign(size, Currency());
    FUntQnt = Currency();
}

void TrepBtmMovementHorizontal::DoInitMovements() {
    TrepBtmMovement::DoInitMovements();
    // The kind is added after the other filters, and MakeSQL orders by the filters in turn. Rows
    // that differ only in kind thus follow one another, and FillArrays can merge them into one.
    FMovements.RegisterFilter(mvkMunKind, "");
}

// Overwrites the values without changing the sizes, so nothing is allocated again for each printed
// row.
void TrepBtmMovementHorizontal::ClearArrays() {
    std::fill(FCountArray.begin(), FCountArray.end(), 0);
    std::fill(FMinDateArray.begin(), FMinDateArray.end(), TDateTime(0));
    std::fill(FMaxDateArray.begin(), FMaxDateArray.end(), TDateTime(0));
    std::fill(FQntArray.begin(), FQntArray.end(), Currency());
    std::fill(FTaxArray.begin(), FTaxArray.end(), Currency());
    std::fill(FValueArray.begin(), FValueArray.end(), Currency());
    FUntQnt = Currency();
}

// Folds consecutive source rows with equal keys into one printed row, each document kind going to
// its own slot. A row of kind 2 with debit 10 and one of kind 5 with credit 4 give FQntArray[2] =
// 10, FQntArray[5] = -4, and a balance with debit 10 and credit 4. Afterwards the command stands
// on the first row of the next group.
void TrepBtmMovementHorizontal::FillArrays() {
    ClearArrays();
    // The keys must be taken before the loop, as CurrentChanged compares the rows against them.
    FillCurrentFilters();
    ClearRowFigures();
    FTax = Currency();
    FTotal = Currency();
    DoStartFillArrays();
    TkvcSQLCommand* command = DetailCMD();
    while (command != nullptr && !command->Done() && !FMovements.CurrentChanged()) {
        const Int64 kind = FMovements.GetIntFilterData(mvkMunKind);
        const Currency debit = MoneyOf("Debit");
        const Currency credit = MoneyOf("Credit");
        const Currency tax = MoneyOf("Tax");
        const Currency value = MoneyOf("Total");
        const Integer count = kvFields::ReadAsInteger(Field("Count"));
        // Summed over all kinds in units of the line; the UntQnt cell shows it only when both
        // material and unit are filters.
        FUntQnt += MoneyOf("UntDebit") - MoneyOf("UntCredit");
        // A kind outside the registered ones has no columns; its amounts
        // still count in the row's sums.
        if (stcrmInside(kind, FQntArray.size())) {
            const auto k = static_cast<size_t>(kind);
            // Assigned rather than added: the kind is itself a grouping column, so a group has one
            // row per kind as long as no other grouping column differs inside it.
            FQntArray[k] = debit - credit;
            FTaxArray[k] = tax;
            FValueArray[k] = value;
            FCountArray[k] = count;
            const TDateTime minDate = kvFields::ReadAsDateTime(Field("MinDate"));
            // A missing date reads as 0 and must not win the minimum, hence both zero tests. The
            // maximum needs none, because a zero date is never greater than the 0 it starts from.
            if (minDate.Value != 0 && (FMinDateArray[k].Value == 0 || minDate.Value < FMinDateArray[k].Value))
                FMinDateArray[k] = minDate;
            const TDateTime maxDate = kvFields::ReadAsDateTime(Field("MaxDate"));
            if (maxDate.Value > FMaxDateArray[k].Value) FMaxDateArray[k] = maxDate;
        }
        FBalance.Inc(TBalance(debit, credit));
        // Chosen movements are netted within each source row before being added, whereas debit and
        // credit above are added side by side.
        FChosenBalance.Inc(TBalance(MoneyOf("ChosenDebit") - MoneyOf("ChosenCredit")));
        FTax += tax;
        FTotal += value;
        FCount += count;
        // The account, material and batch selected before the loop stay right for all its rows,
        // since the loop ends as soon as a key changes.
        AddRunning(TBalance(debit, credit), value);
        DoFillArraysLoop();
        (void)command->Next();
    }
}

void TrepBtmMovementHorizontal::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!HasRow()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    // Only the keys are read here; the figures need the whole group and are gathered in
    // DetailFetch.
    FillCurrentFilters();
    FMovements.UpdateMasterFilterData();
}

void TrepBtmMovementHorizontal::DetailFetch(TkvrFetch& Fetch) {
    // FillArrays has already moved the command to the next group, so this only tests whether that
    // group still belongs to the block. If not, the row is left in place and the next header
    // starts on it. The block's first group needs no such test.
    if (!HasRow() || (!Fetch.IsFirst() && FMovements.MasterFilterChanged())) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FillArrays();
    FillBillRow(Fetch);
}

void TrepBtmMovementHorizontal::CloneMunKinds() {
    // One set of names per figure, all indexed by document kind, so that each kind can have up to
    // six columns.
    TMunClasses* classes = vqClasses::MunClasses();
    FMunKinds = classes->CloneMunKinds("Value");
    FMunKindsTax = classes->CloneMunKinds("Tax");
    FMunKindsQnt = classes->CloneMunKinds("Qnt");
    FMunKindsCount = classes->CloneMunKinds("Count");
    FMunKindsMinDate = classes->CloneMunKinds("MinDate");
    FMunKindsMaxDate = classes->CloneMunKinds("MaxDate");
}

void TrepBtmMovementHorizontal::RegisterMunKindLayouts(TpmrGroups* AGroups, Integer vKind, bool vTax) {
    using kvrClasses::LayoutClassOf;
    const auto k = static_cast<size_t>(vKind);
    // The cells keep a pointer to the member vector and not to its data, so Start may resize the
    // vector after the layouts are made.
    const auto money = [&](const TKeyArray& vNames, const std::vector<Currency>* vArray) {
        if (!stcrmInside(vKind, vNames.size())) return;
        const TKeyRec& entry = vNames[k];
        // A kind without a name gets no column, and a column already in the design is not created
        // twice.
        if (entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) return;
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrCurrencyLayout>(), entry.Name,
            [vArray](TkvrCell* vCell) {
                // The layout number is the kind plus 1: kind 4 is registered as 5 and read back as
                // index 4. An index outside the array shows zero.
                const Integer index = vCell->Layout()->Number() - 1;
                vCell->SetAsCurrency(stcrmInside(index, vArray->size()) ? (*vArray)[static_cast<size_t>(index)]
                                                                        : Currency());
            },
            vKind + 1, 0, nullptr, {}, {}, "", entry.Code);
    };
    const auto date = [&](const TKeyArray& vNames, const std::vector<TDateTime>* vArray) {
        if (!stcrmInside(vKind, vNames.size())) return;
        const TKeyRec& entry = vNames[k];
        if (entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) return;
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrDateTimeLayout>(), entry.Name,
            [vArray](TkvrCell* vCell) {
                const Integer index = vCell->Layout()->Number() - 1;
                // A kind with no movement in the group has date 0, shown as an empty cell and not
                // as a date.
                if (stcrmInside(index, vArray->size()) && (*vArray)[static_cast<size_t>(index)].Value != 0)
                    vCell->SetAsDateTime((*vArray)[static_cast<size_t>(index)]);
                else
                    vCell->SetIsNull(true);
            },
            vKind + 1, 0, nullptr, {}, {}, "", entry.Code);
    };
    money(FMunKinds, &FValueArray);
    if (vTax) money(FMunKindsTax, &FTaxArray);
    money(FMunKindsQnt, &FQntArray);
    date(FMunKindsMinDate, &FMinDateArray);
    date(FMunKindsMaxDate, &FMaxDateArray);
    if (stcrmInside(vKind, FMunKindsCount.size()) && !FMunKindsCount[k].Name.empty() &&
        AGroups->FindLayout(FMunKindsCount[k].Name) == nullptr)
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrCurrencyLayout>(), FMunKindsCount[k].Name,
            [this](TkvrCell* vCell) {
                const Integer index = vCell->Layout()->Number() - 1;
                vCell->SetAsCurrency(Currency(static_cast<Int64>(
                    stcrmInside(index, FCountArray.size()) ? FCountArray[static_cast<size_t>(index)] : 0)));
            },
            vKind + 1, 0, nullptr, {}, {}, "", FMunKindsCount[k].Code);
}

void TrepBtmMovementHorizontal::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    // Must come first, because the columns below take their names from these arrays.
    CloneMunKinds();
    // A design may place the document kind itself: it then groups where the
    // design puts it, and the last kind is merged.
    RegisterMoveLayout(AGroups);
    const Integer count = vqClasses::MunClasses()->MaxMunKinds();
    // Kinds without a hit get no columns. The second test keeps the loop inside the name array in
    // case it is shorter than the highest kind.
    for (Integer i = 0; i < count && stcrmInside(i, FMunKinds.size()); ++i)
        if (FMunKinds[static_cast<size_t>(i)].HasHit()) RegisterMunKindLayouts(AGroups, i, true);
    RegisterDebitCreditLayouts(AGroups);
    MoneyLayout(AGroups, "General", "UntQnt", [this](Currency& v) {
        // Quantities in different units or of different materials cannot be added meaningfully, so
        // the cell has a value only when the rows are split by both.
        if (!FMovements.GetIsFilter(smvMaterial) || !FMovements.GetIsFilter(smvUnity)) return false;
        v = FUntQnt;
        return true;
    });
    RegisterTaxTotalCountLayouts(AGroups);
    RegisterBalanceLayouts(AGroups);
}
