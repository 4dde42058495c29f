// The movement filter set, its grouped query and the item movement reports
// (part of the unit vqaReports).

#include "modules/accounting/reports/vqaReportsMovements.h"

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

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// These two objects exist for their constructors, which run at static initialisation and tie each
// report class name to TpmrCustomReport::Table. The strings must match the names the reports are
// looked up by.
const TpmrReportTable vqarItmMovementTable("TrepItmMovement", &TpmrCustomReport::Table);
const TpmrReportTable vqarItmMovementHorTable("TrepItmMovementHorizontal", &TpmrCustomReport::Table);

// Callers cast an index to size_t after this check, because a negative value cast first would turn
// into a huge subscript. With an empty array it turns every index away, which is how totals and
// balances that were not loaded are skipped.
bool vqarInside(Int64 vIndex, size_t vSize) {
    return vqaReports::MovementInside(vIndex, vSize);
}

} // namespace

// ---- the grouped query -----------------------------------------------------------------------

TvqaGather vqaReports::GatherItmMovementSQL(const TMovementsData& vMovements, TvqaReport& vReport) {
    // Builds one row per combination of the active filters, with sums over the voucher lines
    // behind it. The key columns are registered first, in the order of FiltersArr, then GroupBy
    // and OrderBy are taken from them, and the aggregates are added last. The reports read the
    // rows in sequence and detect a new group by a changed value, so this ordering is what keeps
    // the rows of a group together.
    TvqaGather gather;
    gather.Clear();
    gather.Create("VouItems");
    // Both joins are left joins, so a line without a matching voucher or muniment still counts in
    // the sums.
    gather.RegisterJoin("viewVouchers", "VouID", "ItmMaster", jtLeft);
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"ItmMuniment\""));
    // The order of the filters is the order of sorting: with account before date, an account's
    // dates come out one after another. A filter's column gets the alias from FilterName, whatever
    // the database column is called.
    for (const TFilterData& data : vMovements.FiltersArr) {
        const Integer kind = data.ID;
        const std::string alias = vMovements.FilterName(kind);
        switch (kind) {
        case mvkDate:
            gather.RegisterField(TSQLText("fnSeasonOF(%d, \"ItmDate\")"), {vReport.prmPeriod}, false, alias);
            break;
        case mvkAccount:
            // The sort column goes in ahead of ItmAccount, so ordering by position sorts by code
            // (1) or name (2) first and by account id within equal values. Registered after it,
            // the id would decide the order and the sort choice would have no effect.
            if (vReport.prmAccSortID != 0) {
                gather.RegisterJoin(TSQLText("inner join \"Accounts\" aa on aa.\"ElmID\" = \"ItmAccount\""));
                if (vReport.prmAccSortID == 1) gather.RegisterField(TSQLName(TSQLText("aa.\"ElmCode\"")));
                if (vReport.prmAccSortID == 2) gather.RegisterField(TSQLName(TSQLText("aa.\"ElmName\"")));
            }
            gather.RegisterField("ItmAccount", false, alias);
            break;
        case mvkAccGroup:
            gather.RegisterField("EmgID", false, alias);
            // The join repeats a line for each group that lists its account: an account in two
            // groups has its amounts under both, so sums across groups can exceed the real
            // turnover. A chosen prmAccGroup narrows the join to that one group. Being an inner
            // join, it drops the lines of accounts that are in no joined group.
            if (vReport.prmAccGroup != 0)
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" on \"ItmAccount\" = any(\"EmgItems\")and "
                                             "\"EmgID\" = %d"),
                                    {vReport.prmAccGroup});
            else
                gather.RegisterJoin(TSQLText("inner join \"ElmGroups\" on \"ItmAccount\" = any(\"EmgItems\")"));
            break;
        case mvkAccParent:
            vqaReports::RegisterDepthAncestor(gather, "AccDepthTree", "A", "Accounts", "ItmAccount",
                                              vReport.prmAccDepth, alias);
            break;
        case mvkDealer:
            // Lines with no dealer become dealer 0 and so form one group together with any stored
            // zeros, instead of a separate null group.
            gather.RegisterField(TSQLText("coalesce(\"ItmAccDealer\", 0)"), {}, false, alias);
            break;
        case mvkBranch:
            gather.RegisterField("ItmBranch", false, alias);
            break;
        case mvkSubAccount:
            gather.RegisterField("ItmSubAccount", false, alias);
            break;
        case mvkSbaParent:
            vqaReports::RegisterDepthAncestor(gather, "SbaDepthTree", "S", "SubAccounts", "ItmSubAccount",
                                              vReport.prmSbaDepth, alias);
            break;
        case mvkUser:
            gather.RegisterField("SesUser", false, alias);
            break;
        case mvkVoucher:
            gather.RegisterField("ItmMaster", false, alias);
            // These columns join the grouping but do not split it further, as they follow from the
            // voucher. FillCurrentFilters reads them back by these names when the voucher filter
            // is active.
            gather.RegisterField(
                std::vector<TSQLName>{"VouMuniment", "VouJournal", "JurMunNumber", "VouDoc", "VouNote"});
            break;
        case mvkCurrency:
            gather.RegisterField("ItmCur", false, alias);
            break;
        case mvkMunKind:
            gather.RegisterField("MunKind", false, alias);
            break;
        default: {
            // Kinds up to mvkDescriptor that have no case above add no column to the query. Higher
            // ones carry a descriptor number: mvkDescriptor + 7 is descriptor 7.
            if (kind <= mvkDescriptor) break;
            const Integer number = kind - mvkDescriptor;
            // Each record kind's values are kept under its own class, as
            // the account and sub-account caches read them.
            std::string idColumn;
            // The record class decides which id of the line its descriptor value hangs on. A class
            // other than these three adds neither column nor join.
            if (data.Guid == vqaClasses::DscGuidAccounts)
                idColumn = "\"ItmAccount\"";
            else if (data.Guid == "SubAccounts")
                idColumn = "\"ItmSubAccount\"";
            else if (data.Guid == "VouItems")
                idColumn = "\"ItmMaster\"";
            else
                break;
            // The descriptor's field name doubles as table alias and column alias, so several
            // descriptors can join the same view side by side. The left join keeps lines that have
            // no value for the descriptor; they group under a null text.
            const std::string d = vqeClasses::DscField(number, data.Guid, true);
            gather.RegisterField(TSQLName(TSQLText::Trusted(d + ".\"DscdText\" " + d)));
            std::string join = "left join \"viewDscData\" " + d + " on " + d +
                               ".\"DscdGuid\" = " + prmSQL::SQLStr(data.Guid).str() + " and " + d +
                               ".\"DscdID\" = " + idColumn;
            // A voucher line is identified by its voucher and its number together. Without the
            // number, each line would match the values of every line in the voucher and its
            // amounts would be summed several times.
            if (data.Guid == "VouItems") join += " and " + d + ".\"DscdNumber\" = \"ItmNumber\"";
            join += " and " + d + ".\"DscdDescriptor\" = " + std::to_string(number);
            gather.RegisterJoin(TSQLText::Trusted(join));
            break;
        }
        }
    }
    // Must be taken after the last key column and before the first sum: at this point the
    // registered fields are exactly the keys. With account and date as filters that means columns
    // 1 and 2. An aggregate caught in the GROUP BY would make the statement fail.
    gather.GroupBy = gather.FieldsAsNumbers();
    gather.OrderBy = gather.FieldsAsNumbers();
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmDebit\") \"ItmDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCredit\") \"ItmCredit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCurDebit\") \"ItmCurDebit\"")));
    gather.RegisterField(TSQLName(TSQLText("sum(\"ItmCurCredit\") \"ItmCurCredit\"")));
    // The Itm prefix has to agree with the names read back later, such as ItmChosenDebit and
    // ItmMinDate, in UpdateCurrentValues and FillArray.
    vqaReports::RegisterChosenSums(gather, "ItmDate", "ItmDebit", "ItmCredit", vReport.prmCmpDate, "Itm");
    vqaReports::RegisterDateRange(gather, "ItmDate", "ItmDebit", "ItmCredit", "Itm");
    gather.RegisterField(TSQLName(TSQLText("count(*) \"ItmCount\"")));
    // The shared_ptr is built with an empty owner, so it points to the report's parameters without
    // owning them and will not delete them. It must therefore not outlive the report.
    vqaClasses::ApplyVouItemsParams(std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params()),
                                    gather);
    return gather;
}

// ---- the vertical report ---------------------------------------------------------------------

void TrepItmMovement::DoGatherReportParams() {
    TCustomVoucherReport::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    // The three flags choose the rows CurrentAccepted lets through: balanced, debit and credit
    // ones. With all three off, no row passes.
    SetParam("ShowZero", prmShowZero, false);
    SetParam("ShowDebit", prmShowDebit, false);
    SetParam("ShowCredit", prmShowCredit, false);
}

// Pairs each filter kind with the field name it has in the result. The query uses these names as
// its column aliases, so EmgID comes back as AgrID and SesUser as ItmUser; a name changed here
// changes the column that is read.
void TrepItmMovement::SetupMovements() {
    FMovements.Setup(DescriptorsArr(), DetailCMD(),
                     {{mvkDate, "ItmDate"},
                      {mvkAccount, "ItmAccount"},
                      {mvkAccGroup, "AgrID"},
                      {mvkAccParent, "AccParent"},
                      {mvkDealer, "ItmAccDealer"},
                      {mvkAccDealer, "AccDealer"},
                      {mvkRegion, "AccRegion"},
                      {mvkBranch, "ItmBranch"},
                      {mvkSubAccount, "ItmSubAccount"},
                      {mvkSbaParent, "SbaParent"},
                      {mvkAccOperating, "ItmAccOperating"},
                      {mvkUser, "ItmUser"},
                      {mvkVoucher, "ItmMaster"},
                      {mvkCurrency, "ItmCur"},
                      {mvkMunKind, "MunKind"}});
}

// Loads the lookup data that the active filters need, so a design without regions does not pay for
// reading them.
void TrepItmMovement::InitCache() {
    TCustomVoucherReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments, cciDescriptors});
    // Has to come before the checks below, which ask the movement set which filters are active.
    InitMovements();
    const auto active = [this](Integer vKind) { return FMovements.GetIsFilter(vKind); };
    if (active(mvkAccGroup)) InitCacheArrays(TvqaCacheItems{ccaAccGroups});
    if (active(mvkRegion)) InitCacheArrays(TvqaCacheItems{ccaRegions});
    if (active(mvkBranch)) InitCacheArrays(TvqaCacheItems{ccaBranches});
    if (active(mvkUser)) TvqeReport::InitCacheArrays(TvqeCacheItems{cciUsers});
    if (active(mvkSbaParent)) InitCacheArrays(TvqaCacheItems{ccaSubAccounts});
    if (active(mvkCurrency)) InitCacheArrays(TvqaCacheItems{ccaCurrencies});
    // These four kinds all hold account ids, so one account cache serves them all.
    if (active(mvkAccParent) || active(mvkDealer) || active(mvkAccDealer) || active(mvkAccOperating))
        InitCacheArrays(TvqaCacheItems{ccaAccounts});
}

// Prepares a run: optional account balances first, then the movement query, then zeroed totals.
// FAccBalances stays empty when no cell needs it, and CurrentAccBalance then returns null.
void TrepItmMovement::Start() {
    TCustomVoucherReport::Start();
    // Every account's totals over all lines, read only for a design that
    // shows them: the query costs a pass over every line.
    FAccBalances.clear();
    bool shown = false;
    const std::unique_ptr<TkvrDesignCellList> cells = Sections()->EnumCells();
    for (Int64 i = 0; i < cells->Count() && !shown; ++i)
        if (const TkvrLayout* layout = cells->Items(i)->Layout())
            for (const char* name :
                 {"AccDebit", "AccCredit", "AccBalance", "AccHoldDebit", "AccHoldCredit", "AccHoldBalance"})
                shown = shown || layout->Name() == name;
    // Passes a fresh parameter set, not the report's own, so the report's period and filters do
    // not narrow these totals.
    if (shown) vqaClasses::FillAccBalances(FAccBalances, prmClasses::MakeParams());
    ExecuteMovements(MakeSQL(), "movements");
    FTotal = Currency();
    FDetailTotal = Currency();
    FDetailCurTotal.clear();
}

// Takes over the filter values of the command's current row and points the account and sub-account
// at them. Has to run before anything that uses CurrentAccount or the voucher fields for that row.
void TrepItmMovement::FillCurrentFilters() {
    FMovements.FillCurrentFilters();
    using vqaReports::MovementID;
    if (FMovements.GetIsFilter(mvkAccount)) SetAccount(MovementID(FMovements.GetIntFilterData(mvkAccount)));
    if (FMovements.GetIsFilter(mvkSubAccount)) SetSubAccount(MovementID(FMovements.GetIntFilterData(mvkSubAccount)));
    // The query selects these columns only with the voucher filter, so they may be read only then.
    // They are copied to members because the horizontal report has already moved past the row when
    // it uses them.
    if (FMovements.GetIsFilter(mvkVoucher)) {
        FVouMuniment = kvFields::ReadAsInteger(Field("VouMuniment"));
        FVouJournal = kvFields::ReadAsInt64(Field("VouJournal"));
        FVouMunNumber = kvFields::ReadAsString(Field("JurMunNumber"));
        FVouDoc = kvFields::ReadAsString(Field("VouDoc"));
        FVouNote = kvFields::ReadAsString(Field("VouNote"));
    }
}

// The currency id is the index into FDetailCurTotal. Ids outside it are ignored, which includes
// every id when the currency filter is off, since the array is then empty. Hit records that the
// currency occurred, even if its amounts cancel out.
void TrepItmMovement::AddDetailCurTotal(Integer vCur, const TBalance& vAmounts) {
    if (!vqarInside(vCur, FDetailCurTotal.size())) return;
    TCurBalanceInfo& entry = FDetailCurTotal[static_cast<size_t>(vCur)];
    entry.Value.Inc(vAmounts);
    entry.Hit = true;
}

// Reads the current row's figures and adds them to the running totals, so it must run exactly once
// per row. The header does it for the first row of a block and DetailFetch for the later ones.
void TrepItmMovement::UpdateCurrentValues() {
    FBalance = TBalance(MoneyOf("ItmDebit"), MoneyOf("ItmCredit"));
    FChosenBalance = TBalance(MoneyOf("ItmChosenDebit"), MoneyOf("ItmChosenCredit"));
    FCount = kvFields::ReadAsInteger(Field("ItmCount"));
    ReadDates("Itm");
    FTotal += FBalance.GetValue();
    FDetailTotal += FBalance.GetValue();
    // Without a currency filter a row may mix several currencies, and their sum would have no
    // meaning, so the currency balance is cleared.
    if (!FMovements.GetIsFilter(mvkCurrency)) {
        FCurBalance = TBalance();
        return;
    }
    FCurBalance = TBalance(MoneyOf("ItmCurDebit"), MoneyOf("ItmCurCredit"));
    const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
    // The range is checked before narrowing to Integer; otherwise a large 64-bit id could wrap
    // round to the index of another currency.
    if (cur >= 0 && cur <= INT32_MAX) AddDetailCurTotal(static_cast<Integer>(cur), FCurBalance);
}

// Judges the row by its balance. Debit 50 and credit 50 give zero and pass with prmShowZero, while
// a row with both sides zero is empty and does not pass under any flag.
bool TrepItmMovement::CurrentAccepted() const {
    const Currency value = FBalance.GetValue();
    const bool empty = FBalance.Debit == Currency() && FBalance.Credit == Currency();
    if (prmShowZero && !empty && value == Currency()) return true;
    if (prmShowDebit && value > Currency()) return true;
    if (prmShowCredit && value < Currency()) return true;
    return false;
}

// Starts a block's totals afresh. The currency array is sized from CurrenciesArr, so that cache
// must be loaded before the first block opens.
void TrepItmMovement::InitDetailTotals() {
    FDetailTotal = Currency();
    FDetailCurTotal.clear();
    if (FMovements.GetIsFilter(mvkCurrency)) FDetailCurTotal.resize(CurrenciesArr.size());
}

// Gives the row its voucher's id, muniment and journal. FillCurrentFilters must have run for this
// row first, as it sets those members.
void TrepItmMovement::FillVoucherRow(TkvrFetch& Fetch) const {
    if (!FMovements.GetIsFilter(mvkVoucher)) return;
    Fetch.ID = FMovements.GetIntCurrFilters(mvkVoucher);
    pmrClasses::FillRowData(Fetch, FVouMuniment, FVouJournal, 0, 0, clNone, clNone, false);
}

// Common opening of a block for both reports. Returns false with acmEof set when the query has no
// row left, and the caller must then not read any field. Otherwise it remembers the master filter
// values, against which the end of the block is detected, and clears the block's totals.
bool TrepItmMovement::OpenBlock(TkvrFetch& Fetch) {
    if (Fetch.IsFirst()) FTotal = Currency();
    if (!HasRow()) {
        Fetch.AcceptMode = acmEof;
        return false;
    }
    FMovements.UpdateMasterFilterData();
    InitDetailTotals();
    FillCurrentFilters();
    return true;
}

// Reads the block's first row without moving on, so that header cells can show its values.
void TrepItmMovement::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!OpenBlock(Fetch)) return;
    UpdateCurrentValues();
    if (!CurrentAccepted()) {
        (void)DetailCMD()->Next();
        // The refused row was stepped over just above, so the next header fetch starts on the row
        // after it. Left in place, it would be read and refused again without end.
        Fetch.AcceptMode = acmSkipAll;
    }
}

void TrepItmMovement::DetailFetch(TkvrFetch& Fetch) {
    if (!NextDetailRow(Fetch)) return;
    // The block's first row is the one the header read: its values and
    // totals are in already; it is counted in the account's balance and
    // opens its voucher like every later row.
    if (!Fetch.IsFirst()) {
        FillCurrentFilters();
        UpdateCurrentValues();
    }
    // Adds up the account's balance over the rows fetched so far, kept in the account buffer
    // itself. The buffer can be null when the row's account is not found.
    if (FMovements.GetIsFilter(mvkAccount))
        if (TAccBuffer* account = CurrentAccount()) account->Balance().Inc(FBalance);
    FillVoucherRow(Fetch);
    // The first row is not tested again, because a block whose first row fails is already skipped
    // by the header.
    if (!Fetch.IsFirst() && !CurrentAccepted()) Fetch.AcceptMode = acmSkip;
}

// The pointer refers to an element of FAccBalances, indexed by account id, and is valid until
// Start clears that array. Null means there is no account filter, no current account, or no
// balance loaded for it.
const TBalance* TrepItmMovement::CurrentAccBalance() {
    if (!FMovements.GetIsFilter(mvkAccount)) return nullptr;
    const TAccBuffer* account = CurrentAccount();
    if (account == nullptr || !vqarInside(account->ID, FAccBalances.size())) return nullptr;
    return &FAccBalances[static_cast<size_t>(account->ID)];
}

void TrepItmMovement::RequestFilter(TkvrCell* Cell) {
    (void)FMovements.RequestFilter(Cell, *this, FMunKinds);
}

// Cells whose descriptor is not one of the movement filters fall through to the base report.
void TrepItmMovement::DoRequestDescriptor(TkvrCell* Cell) {
    if (!FMovements.RequestDescriptor(Cell)) TCustomVoucherReport::DoRequestDescriptor(Cell);
}

void TrepItmMovement::DoInitFilterLayouts(TpmrGroups* AGroups) {
    RegisterAccLayout(AGroups, mvkAccount);
    RegisterSbaLayout(AGroups, mvkSubAccount);
    RegisterFilterLayouts(AGroups, {{"cmfAccGroup", mvkAccGroup},
                                    {"cmfAccParent", mvkAccParent},
                                    {"cmfDealer", mvkDealer},
                                    {"cmfAccDealer", mvkAccDealer},
                                    {"cmfRegion", mvkRegion},
                                    {"cmfBranch", mvkBranch},
                                    {"cmfSbaParent", mvkSbaParent},
                                    {"cmfAccOperating", mvkAccOperating},
                                    {"cmfUser", mvkUser},
                                    {"cmfID", mvkVoucher},
                                    {"cmfCurrency", mvkCurrency}});
    // The document cells are given the addresses of the members that FillCurrentFilters refills,
    // so they follow the current row.
    RegisterDocumentLayouts(AGroups, "Vou", &FVouMuniment, &FVouMunNumber, &FVouDoc, &FVouNote);
    RegisterDescriptorLayouts(AGroups, {vqaClasses::DscGuidAccounts, "SubAccounts", "VouItems"});
}

void TrepItmMovement::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomVoucherReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    // Filled before the layouts because RequestFilter and the kind columns of the horizontal
    // report both use this list.
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    DoInitFilterLayouts(AGroups);
    CreateMoveLayout(AGroups);
    // The callbacks capture the report and read its members when a cell is requested, so
    // registering them once is enough for all rows.
    GeneralMoneyLayout(AGroups, "Debit", [this] { return FBalance.Debit; });
    GeneralMoneyLayout(AGroups, "Credit", [this] { return FBalance.Credit; });
    GeneralMoneyLayout(AGroups, "Balance", [this] { return FBalance.GetValue(); });
    GeneralMoneyLayout(AGroups, "CurDebit", [this] { return FCurBalance.Debit; });
    GeneralMoneyLayout(AGroups, "CurCredit", [this] { return FCurBalance.Credit; });
    GeneralMoneyLayout(AGroups, "CurBalance", [this] { return FCurBalance.GetValue(); });
    GeneralMoneyLayout(AGroups, "ChosenDebit", [this] { return FChosenBalance.Debit; });
    GeneralMoneyLayout(AGroups, "ChosenCredit", [this] { return FChosenBalance.Credit; });
    GeneralMoneyLayout(AGroups, "ChosenBalance", [this] { return FChosenBalance.GetValue(); });
    MoneyLayout(AGroups, "General", "AccCurBalance", [this](Currency& v) { return CurrentAccountTotal(v); });
    GeneralMoneyLayout(AGroups, "Total", [this] { return FTotal; });
    // Gives the block's running total in the row's currency. Returns false, leaving v untouched,
    // when there is no currency filter or the currency has no entry.
    MoneyLayout(AGroups, "General", "CurTotal", [this](Currency& v) {
        if (!FMovements.GetIsFilter(mvkCurrency)) return false;
        const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
        if (cur < 0 || cur >= static_cast<Int64>(FDetailCurTotal.size())) return false;
        v = FDetailCurTotal[static_cast<size_t>(cur)].Value.GetValue();
        return true;
    });
    GeneralMoneyLayout(AGroups, "DetailTotal", [this] { return FDetailTotal; });
    GeneralMoneyLayout(AGroups, "Count", [this] { return Currency(static_cast<Int64>(FCount)); });
    RegisterDateLayouts(AGroups);
    // Start looks for the Acc balance and hold cells by their literal names. If the names
    // registered here change, that list must change too, or the balances are not loaded for them.
    const auto balance = [this] { return CurrentAccBalance(); };
    RegisterBalanceCells(AGroups, "Accounts", "Acc", balance);
    RegisterHoldCells(AGroups, "Accounts", "Acc", balance);
}

// ---- the horizontal report -------------------------------------------------------------------

void TrepItmMovementHorizontal::Start() {
    TrepItmMovement::Start();
    FValueArray.assign(static_cast<size_t>(std::max<Integer>(vqClasses::MunClasses()->MaxMunKinds(), 0)), Currency());
}

// The kind is registered as a filter whatever the design contains, because FillArray reads it from
// each row to pick the column.
void TrepItmMovementHorizontal::DoInitMovements() {
    TrepItmMovement::DoInitMovements();
    FMovements.RegisterFilter(mvkMunKind, "");
}

// Adds a money column for each document kind. The base must run first, as it fills FMunKinds.
void TrepItmMovementHorizontal::DoInitLayouts(TpmrGroups* AGroups) {
    TrepItmMovement::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    const Integer count = vqClasses::MunClasses()->MaxMunKinds();
    for (Integer i = 0; i < count && vqarInside(i, FMunKinds.size()); ++i) {
        const TKeyRec& entry = FMunKinds[static_cast<size_t>(i)];
        // Leaves out kinds that are not registered or have no name, and names that already have a
        // layout, so that an existing cell is not defined twice.
        if (!entry.HasHit() || entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) continue;
        AGroups->CreateLayout(
            "General", kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), entry.Name,
            [this](TkvrCell* vCell) {
                // Layout numbers start at 1 and kinds at 0: kind 3 has layout number 4 and reads
                // FValueArray[3]. An index beyond the array shows zero.
                const Integer index = vCell->Layout()->Number() - 1;
                vCell->SetAsCurrency(vqarInside(index, FValueArray.size()) ? FValueArray[static_cast<size_t>(index)]
                                                                         : Currency());
            },
            i + 1, 0, nullptr, {}, {}, "", entry.Code);
    }
}

// Unlike the vertical report, no figures are read here: FillArray takes in the first row itself,
// and reading it twice would count it twice. The result can be ignored because OpenBlock has
// already set acmEof when no row is left.
void TrepItmMovementHorizontal::HeaderDetailFetch(TkvrFetch& Fetch) {
    (void)OpenBlock(Fetch);
}

// Folds the consecutive query rows that differ only in document kind into one report row, and
// leaves the command on the first row of the next group. For example, kind 1 with debit 100 and
// kind 2 with credit 40 give columns 100 and -40 and a balance of debit 100, credit 40.
void TrepItmMovementHorizontal::FillArray() {
    std::fill(FValueArray.begin(), FValueArray.end(), Currency());
    // Must precede the loop: CurrentChanged compares each row with the values stored here.
    FillCurrentFilters();
    ClearRowFigures();
    FCurBalance = TBalance();
    TkvcSQLCommand* command = DetailCMD();
    // A zero date stands for no date: it is replaced by whatever comes and does not replace a real
    // one. Kept values go 0, 45000, 45000, 44990 for the dates 45000, 0, 44990.
    const auto earliest = [](TDateTime& vKept, TDateTime vDate) {
        if (vKept.Value == 0 || (vDate.Value != 0 && vDate.Value < vKept.Value)) vKept = vDate;
    };
    const auto latest = [](TDateTime& vKept, TDateTime vDate) {
        if (vDate.Value > vKept.Value) vKept = vDate;
    };
    const bool currencies = FMovements.GetIsFilter(mvkCurrency);
    // The order of the tests matters: CurrentChanged looks at the current row, so it is asked only
    // once the command is known to have one.
    while (command != nullptr && !command->Done() && !FMovements.CurrentChanged()) {
        const Int64 kind = FMovements.GetIntFilterData(mvkMunKind);
        const Currency debit = MoneyOf("ItmDebit");
        const Currency credit = MoneyOf("ItmCredit");
        // A kind outside the registered ones has no column; its amounts
        // still count in the row and the totals.
        Currency value = debit - credit;
        if (kind >= 0 && kind < static_cast<Int64>(FValueArray.size())) {
            Currency& entry = FValueArray[static_cast<size_t>(kind)];
            entry += debit - credit;
            value = entry;
        }
        FBalance.Inc(TBalance(debit, credit));
        FChosenBalance.Inc(TBalance(MoneyOf("ItmChosenDebit"), MoneyOf("ItmChosenCredit")));
        FCount += kvFields::ReadAsInteger(Field("ItmCount"));
        earliest(FMinDate, kvFields::ReadAsDateTime(Field("ItmMinDate")));
        earliest(FMinDebitDate, kvFields::ReadAsDateTime(Field("ItmMinDebitDate")));
        earliest(FMinCreditDate, kvFields::ReadAsDateTime(Field("ItmMinCreditDate")));
        latest(FMaxDate, kvFields::ReadAsDateTime(Field("ItmMaxDate")));
        latest(FMaxDebitDate, kvFields::ReadAsDateTime(Field("ItmMaxDebitDate")));
        latest(FMaxCreditDate, kvFields::ReadAsDateTime(Field("ItmMaxCreditDate")));
        FTotal += value;
        FDetailTotal += value;
        if (currencies) {
            const TBalance amounts(MoneyOf("ItmCurDebit"), MoneyOf("ItmCurCredit"));
            FCurBalance.Inc(amounts);
            const Int64 cur = FMovements.GetIntCurrFilters(mvkCurrency);
            if (cur >= 0 && cur <= INT32_MAX) AddDetailCurTotal(static_cast<Integer>(cur), amounts);
        }
        (void)command->Next();
    }
}

// Produces one row per group. FillArray has moved the command on already, so no further step is
// made here. When the row it stopped on has other master values, the block ends and that row is
// left for the next header; the first fetch skips this test because OpenBlock has just stored
// those values.
void TrepItmMovementHorizontal::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr || command->Done() || (!Fetch.IsFirst() && FMovements.MasterFilterChanged())) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FillArray();
    FillVoucherRow(Fetch);
    // The test applies to the sum over all kinds, not to single columns: 100 in one kind and -100
    // in another make a zero row, which needs prmShowZero.
    if (!CurrentAccepted()) Fetch.AcceptMode = acmSkipAll;
}
