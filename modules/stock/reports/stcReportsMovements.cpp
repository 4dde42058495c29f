// The bill-line movement reports (part of the unit stcReports).

#include "modules/stock/reports/stcReportsMovements.h"
#include "modules/stock/reports/stcReportsStatement.h"

#include "modules/stock/stcClasses.h"

#include "modules/accounting/vqaClasses.h"
#include "modules/accounting/vqaClassesBalances.h"
#include "modules/accounting/vqaClassesBuffers.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/designers/pmrReports.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/reports/pmrNodes.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace {

const TpmrReportTable stcrmBtmMovementTable("TrepBtmMovement", &TpmrCustomReport::Table);
const TpmrReportTable stcrmBtmMovementHorTable("TrepBtmMovementHorizontal", &TpmrCustomReport::Table);

bool stcrmInside(Int64 vIndex, size_t vSize) {
    return vIndex >= 0 && static_cast<size_t>(vIndex) < vSize;
}

Integer stcrmInteger(Int64 vID) {
    return vID >= INT32_MIN && vID <= INT32_MAX ? static_cast<Integer>(vID) : 0;
}

// The report's bag, borrowed for calls that take a shared one; it lives as
// long as the report.
std::shared_ptr<IMiscParams> stcrmParamsRef(const TpmrCustomReport& vReport) {
    return std::shared_ptr<IMiscParams>(std::shared_ptr<IMiscParams>(), vReport.Params());
}

// The recursive trees of the ancestors of accounts, sub-accounts and
// materials: each element with its parent, depth (roots 0) and its ancestors
// from the top, beginning with 0. A root's parent is 0 or null.
std::string stcrmDepthTree(const char* vName, const char* vCols, const char* vTable, const char* vLevel,
                           const char* vParents, const char* vID) {
    return std::string("\r\"") + vName + "\"(" + vCols + ") as\r(\rselect \"ElmID\", \"ElmParent\", 0::integer, " +
           "array[0]\rfrom \"" + vTable + "\"\rwhere coalesce(\"ElmParent\", 0) = 0\runion all\rselect \"ElmID\", " +
           "\"ElmParent\", \"" + vLevel + "\"+1, \"" + vParents + "\"||\"ElmParent\"\rfrom \"" + vTable +
           "\"\rjoin \"" + vName + "\"  on \"ElmParent\" = \"" + vID + "\"\r)";
}

// The line's element (vElement) as a key; sort 1 or 2 first joins the
// elements (vJoin) and orders by their code (vCode) or name (vName).
void stcrmRegisterSortedElement(TvqaGather& vGather, Integer vSortID, const TSQLText& vJoin, const TSQLText& vCode,
                                const TSQLText& vName, const TSQLName& vElement, const std::string& vAlias) {
    if (vSortID == 1 || vSortID == 2) {
        vGather.RegisterJoin(vJoin);
        if (vSortID == 1)
            vGather.RegisterField(TSQLName(vCode));
        else
            vGather.RegisterField(TSQLName(vName));
    }
    vGather.RegisterField(vElement, false, vAlias);
}

// The group (vGroupField) holding the line's element: only group vGroup
// (through vJoinOne, taking its id) when it is set, otherwise every group
// (through vJoinAll).
void stcrmRegisterElementGroup(TvqaGather& vGather, const TSQLText& vGroupField, Integer vGroup,
                               const TSQLText& vJoinOne, const TSQLText& vJoinAll, const std::string& vAlias) {
    vGather.RegisterField(TSQLName(vGroupField), false, vAlias);
    if (vGroup != 0)
        vGather.RegisterJoin(vJoinOne, {vGroup});
    else
        vGather.RegisterJoin(vJoinAll);
}

// The line's ancestor at depth vDepth (fnDepthOF over vDepthField), read from
// the depth tree vName of the elements of vTable, whose columns begin with
// vLetter, joined on the line's column vJoin.
void stcrmRegisterDepthAncestor(TvqaGather& vGather, const std::string& vName, const std::string& vLetter,
                                const char* vTable, const TSQLText& vDepthField, Integer vDepth,
                                const TSQLText& vJoin, const std::string& vAlias) {
    const std::string id = vLetter + "ID";
    const std::string level = vLetter + "Level";
    const std::string parents = vLetter + "Parents";
    const std::string cols = "\"" + id + "\", \"" + vLetter + "Parent\", \"" + level + "\", \"" + parents + "\"";
    vGather.RegisterWithStatement(
        TSQLText::Trusted(stcrmDepthTree(vName.c_str(), cols.c_str(), vTable, level.c_str(), parents.c_str(), id.c_str())),
        true);
    vGather.RegisterField(vDepthField, {vDepth}, false, vAlias);
    vGather.RegisterJoin(vJoin);
}

} // namespace

// ---- the current row -------------------------------------------------------------------------

bool TrepBtmMovement::HasRow() const {
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done();
}

TkvcField* TrepBtmMovement::Field(const char* vName) const {
    const TkvcSQLCommand* command = DetailCMD();
    return command != nullptr && !command->Done() ? command->Field(vName) : nullptr;
}

Currency TrepBtmMovement::MoneyOf(const char* vName) const {
    return kvFields::ReadAsCurrency(Field(vName));
}

// ---- parameters and the filter set ---------------------------------------------------------------

void TrepBtmMovement::DoGatherReportParams() {
    TCustomBillsReport::DoGatherReportParams();
    SetParam("Period", prmPeriod);
    SetParam("Movement", prmMovement);
    SetParam("ShowNoneData", prmShowNoneData, false);
    SetParam("IgnoreZeroBalance", prmIgnoreZeroBalance, false);
    SetParam("UseCurTotal", prmUseCurTotal, false);
}

void TrepBtmMovement::InitMovements() {
    FMovements.Setup(DescriptorsArr(), DetailCMD(),
                     {{mvkDate, "BtmDate"},         {mvkAccount, "BtmAccount"},     {mvkAccGroup, "AcgID"},
                      {mvkAccParent, "AccParent"},  {mvkDealer, "BilAccDealer"},    {mvkAccDealer, "AccDealer"},
                      {mvkRegion, "AccRegion"},     {mvkBranch, "BtmBranch"},       {smvWarehouse, "BtmWarehouse"},
                      {mvkSubAccount, "BtmSubAccount"}, {mvkSbaParent, "SbaParent"}, {mvkAccOperating, "BtmAccOperating"},
                      {mvkUser, "BtmUser"},         {mvkVoucher, "BilID"},          {mvkCurrency, "BtmCur"},
                      {smvCategory, "BtmCategory"}, {smvVariety, "BtmVariety"},     {smvBatch, "BtmBatch"},
                      {smvUnity, "BtmUnity"},       {smvMaterial, "BtmElement"},    {smvMatGroup, "MtgID"},
                      {smvMatParent, "MatParent"},  {mvkMunKind, "MunKind"}});
    FMovements.FillMovementFilters(*this);
    DoInitMovements();
}

void TrepBtmMovement::InitCache() {
    TCustomBillsReport::InitCache();
    TvqeReport::InitCacheArrays(TvqeCacheItems{cciMuniments, cciDescriptors});
    InitMovements();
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
    if (active(mvkAccParent) || active(mvkDealer) || active(mvkAccDealer)) InitCacheArrays(TvqaCacheItems{ccaAccounts});
    if (active(smvMatParent)) InitCacheArrays(TstcCacheItems{ccsMaterials});
}

// ---- the statement ---------------------------------------------------------------------------

TvqaGather TrepBtmMovement::MakeSQL() {
    TvqaGather gather;
    gather.Clear();
    gather.Create("BilItems");
    gather.RegisterJoin(TSQLText("left join \"viewMuniments\" on \"MunID\" = \"BtmMuniment\""));
    gather.RegisterJoin("viewBills", "BilID", "BtmMaster", jtLeft);
    bool accountJoined = false;
    const auto joinAccount = [&] {
        // The line's account, for its dealer and region.
        if (!accountJoined)
            gather.RegisterJoin(TSQLText("left join \"Accounts\" acc on acc.\"ElmID\" = \"BtmAccount\""));
        accountJoined = true;
    };
    for (const TFilterData& data : FMovements.FiltersArr) {
        const Integer kind = data.ID;
        const std::string alias =
            stcrmInside(kind, FMovements.FilterNames.size()) ? FMovements.FilterNames[static_cast<size_t>(kind)] : "";
        switch (kind) {
        case mvkDate:
            gather.RegisterField(TSQLText("fnSeasonOF(%d, \"BtmDate\")"), {prmPeriod}, false, alias);
            break;
        case mvkAccount:
            stcrmRegisterSortedElement(gather, prmAccSortID,
                                       TSQLText("inner join \"Accounts\" aa on aa.\"ElmID\" = \"BtmAccount\""),
                                       TSQLText("aa.\"ElmCode\""), TSQLText("aa.\"ElmName\""), "BtmAccount", alias);
            break;
        case mvkAccGroup:
            stcrmRegisterElementGroup(
                gather, TSQLText("ag.\"EmgID\""), prmAccGroup,
                TSQLText("inner join \"ElmGroups\" ag on \"BtmAccount\" = any(ag.\"EmgItems\") and ag.\"EmgID\" = %d"),
                TSQLText("inner join \"ElmGroups\" ag on \"BtmAccount\" = any(ag.\"EmgItems\")"), alias);
            break;
        case mvkAccParent:
            // The line's own account ends its ancestors, so an account at
            // the depth stands for itself (as the voucher movements read it).
            stcrmRegisterDepthAncestor(gather, "AccDepthTree", "A", "Accounts",
                                       TSQLText("fnDepthOF(\"AParents\"||\"AID\", %d)"), prmAccDepth,
                                       TSQLText("left join \"AccDepthTree\" on \"AID\" = \"BtmAccount\""), alias);
            break;
        case mvkDealer:
            gather.RegisterField(TSQLText("coalesce(\"BilAccDealer\", 0)"), {}, false, alias);
            break;
        case mvkAccDealer:
            joinAccount();
            gather.RegisterField(TSQLText("coalesce(acc.\"AccDealer\", 0)"), {}, false, alias);
            break;
        case mvkRegion:
            joinAccount();
            gather.RegisterField(TSQLText("coalesce(acc.\"AccRegion\", 0)"), {}, false, alias);
            break;
        case mvkBranch:
            gather.RegisterField("BtmBranch", false, alias);
            break;
        case smvWarehouse:
            gather.RegisterField("BtmWarehouse", false, alias);
            break;
        case mvkSubAccount:
            gather.RegisterField("BtmSubAccount", false, alias);
            break;
        case mvkSbaParent:
            stcrmRegisterDepthAncestor(gather, "SbaDepthTree", "S", "SubAccounts",
                                       TSQLText("fnDepthOF(\"SParents\"||\"SID\", %d)"), prmSbaDepth,
                                       TSQLText("left join \"SbaDepthTree\" on \"SID\" = \"BtmSubAccount\""), alias);
            break;
        case mvkUser:
            // Read through the bill's session: the bag's own filters may join
            // the sessions table themselves.
            gather.RegisterField(
                TSQLText("(select us.\"SesUser\" from \"Sessions\" us where us.\"SesID\" = \"BilSession\")"), {},
                false, alias);
            break;
        case mvkVoucher:
            gather.RegisterField("BtmMaster", false, alias);
            gather.RegisterField(std::vector<TSQLName>{"BilMuniment", "BilRefID"});
            gather.RegisterField(
                TSQLText("(select uj.\"JurMunNumber\" from \"Journals\" uj where uj.\"JurID\" = \"BilJournal\")"), {},
                false, "JurMunNumber");
            gather.RegisterField(std::vector<TSQLName>{"BilDoc", "BilNote"});
            break;
        case mvkCurrency:
            gather.RegisterField("BtmCur", false, alias);
            break;
        case smvCategory:
            gather.RegisterField("BtmCategory", false, alias);
            break;
        case smvVariety:
            gather.RegisterField("BtmVariety", false, alias);
            break;
        case smvBatch:
            gather.RegisterField("BtmBatch", false, alias);
            break;
        case smvUnity:
            gather.RegisterField("BtmUnity", false, alias);
            break;
        case smvMaterial:
            stcrmRegisterSortedElement(
                gather, prmMatSortID, TSQLText("inner join \"viewMatElements\" mm on mm.\"ElmID\" = \"BtmElement\""),
                TSQLText("mm.\"ElmCode\""), TSQLText("mm.\"ElmName\""), "BtmElement", alias);
            break;
        case smvMatGroup:
            stcrmRegisterElementGroup(
                gather, TSQLText("mg.\"EmgID\""), prmMatGroup,
                TSQLText("inner join \"ElmGroups\" mg on \"BtmElement\" = any(mg.\"EmgItems\") and mg.\"EmgID\" = %d"),
                TSQLText("inner join \"ElmGroups\" mg on \"BtmElement\" = any(mg.\"EmgItems\")"), alias);
            break;
        case smvMatParent:
            stcrmRegisterDepthAncestor(gather, "MatDepthTree", "M", "viewMatElements",
                                       TSQLText("fnDepthOF(\"MParents\"||\"MID\", %d)"), prmMatDepth,
                                       TSQLText("left join \"MatDepthTree\" on \"MID\" = \"BtmElement\""), alias);
            break;
        case mvkMunKind:
            gather.RegisterField("MunKind", false, alias);
            break;
        default: {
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
                guid = data.Guid;
                idColumn = "\"BtmMaster\"";
            } else {
                break;
            }
            stcReports::JoinDscColumn(gather, number, data.Guid, guid, idColumn,
                                      data.Guid == "BilItems" ? "\"BtmNumber\"" : "");
            break;
        }
        }
    }
    gather.GroupBy = gather.FieldsAsNumbers();
    gather.OrderBy = gather.FieldsAsNumbers();
    const auto sum = [&](const char* vText) { gather.RegisterField(TSQLName(TSQLText::Trusted(vText))); };
    sum("sum(\"BtmDebit\") \"Debit\"");
    sum("sum(\"BtmCredit\") \"Credit\"");
    // A unit size of 0 is read as the base unit.
    sum("sum(\"BtmDebit\"/coalesce(nullif(\"BtmUntSize\", 0), 1)) \"UntDebit\"");
    sum("sum(\"BtmCredit\"/coalesce(nullif(\"BtmUntSize\", 0), 1)) \"UntCredit\"");
    if (FMovements.GetIsFilter(mvkCurrency) && prmUseCurTotal) {
        sum("sum(\"BtmTax\") \"Tax\"");
        sum("sum(\"BtmCurTotal\"-\"BtmTax\") \"Total\"");
    } else {
        sum("sum(\"BtmTax\"*\"BtmEqu\") \"Tax\"");
        sum("sum(\"BtmTotal\" - (\"BtmTax\"*\"BtmEqu\")) \"Total\"");
    }
    const TSQLText cmpDate = prmSQL::DateToSqlDate(prmCmpDate);
    gather.RegisterField(
        TSQLName(TSQLText("sum(case when \"BtmDate\" > ") + cmpDate + " then \"BtmDebit\" else 0 end) \"ChosenDebit\""));
    gather.RegisterField(TSQLName(TSQLText("sum(case when \"BtmDate\" > ") + cmpDate +
                                  " then \"BtmCredit\" else 0 end) \"ChosenCredit\""));
    sum("min(\"BtmDate\") \"MinDate\"");
    sum("min(case when \"BtmDebit\"<>0 then \"BtmDate\" else null end) \"MinDebitDate\"");
    sum("min(case when \"BtmCredit\"<>0 then \"BtmDate\" else null end) \"MinCreditDate\"");
    sum("Max(\"BtmDate\") \"MaxDate\"");
    sum("Max(case when \"BtmDebit\"<>0 then \"BtmDate\" else null end) \"MaxDebitDate\"");
    sum("Max(case when \"BtmCredit\"<>0 then \"BtmDate\" else null end) \"MaxCreditDate\"");
    sum("count(*) \"Count\"");
    stcClasses::ApplyBilItemsParams(gather, stcrmParamsRef(*this));
    DoGatherSQL(gather);
    return gather;
}

// ---- start and the rows --------------------------------------------------------------------------

void TrepBtmMovement::Start() {
    TCustomBillsReport::Start();
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) throw Exception("Cannot run the movements: not connected");
    const TvqaGather gather = MakeSQL();
    command->SetSQLText(gather.MakeSelectSQL().str());
    gather.Bind(*command);
    (void)command->Execute(true);
    FMatBalances.clear();
    FAccBalances.clear();
    if (FMovements.GetIsFilter(smvMaterial)) stcClasses::FillMatBalances(FMatBalances, prmClasses::MakeParams());
    if (FMovements.GetIsFilter(mvkAccount)) vqaClasses::FillAccBalances(FAccBalances, prmClasses::MakeParams());
}

void TrepBtmMovement::FillCurrentFilters() {
    FMovements.FillCurrentFilters();
    DoFillCurrentFilters();
    if (FMovements.GetIsFilter(mvkAccount)) SetAccount(stcrmInteger(FMovements.GetIntCurrFilters(mvkAccount)));
    if (FMovements.GetIsFilter(smvMaterial))
        SetMaterial(stcrmInteger(FMovements.GetIntCurrFilters(smvMaterial)));
    else if (FMovements.GetIsFilter(smvMatParent))
        SetMaterial(stcrmInteger(FMovements.GetIntCurrFilters(smvMatParent)));
    if (FMovements.GetIsFilter(smvBatch)) SetBatch(stcrmInteger(FMovements.GetIntCurrFilters(smvBatch)));
    if (FMovements.GetIsFilter(mvkVoucher) && HasRow()) {
        FBilID = FMovements.GetIntCurrFilters(mvkVoucher);
        FBilMuniment = kvFields::ReadAsInteger(Field("BilMuniment"));
        FBilMunNumber = kvFields::ReadAsString(Field("JurMunNumber"));
        FBilNote = kvFields::ReadAsString(Field("BilNote"));
        FBilDoc = kvFields::ReadAsString(Field("BilDoc"));
        FBilRefID = kvFields::ReadAsInt64(Field("BilRefID"));
    }
}

void TrepBtmMovement::UpdateCurrentValues() {
    FBalance = TBalance(MoneyOf("Debit"), MoneyOf("Credit"));
    FChosenBalance = TBalance(MoneyOf("ChosenDebit"), MoneyOf("ChosenCredit"));
    FCount = kvFields::ReadAsInteger(Field("Count"));
    FMinDate = kvFields::ReadAsDateTime(Field("MinDate"));
    FMinDebitDate = kvFields::ReadAsDateTime(Field("MinDebitDate"));
    FMinCreditDate = kvFields::ReadAsDateTime(Field("MinCreditDate"));
    FMaxDate = kvFields::ReadAsDateTime(Field("MaxDate"));
    FMaxDebitDate = kvFields::ReadAsDateTime(Field("MaxDebitDate"));
    FMaxCreditDate = kvFields::ReadAsDateTime(Field("MaxCreditDate"));
    FTax = MoneyOf("Tax");
    FTotal = MoneyOf("Total");
}

void TrepBtmMovement::AddRunning(const TBalance& vQnt, Currency vValue) {
    if (FMovements.GetIsFilter(smvMaterial))
        if (TMatBuffer* material = GetMatBuffers()->Current()) material->Balance.Inc(vQnt);
    if (FMovements.GetIsFilter(smvBatch) && GetBatch() != 0)
        if (TBatBuffer* batch = GetBatBuffers()->Current()) batch->Balance.Inc(TBalance(vValue));
    if (FMovements.GetIsFilter(mvkAccount))
        if (TAccBuffer* account = CurrentAccount()) account->Balance().Inc(TBalance(vValue));
}

void TrepBtmMovement::FillBillRow(TkvrFetch& Fetch) const {
    if (!FMovements.GetIsFilter(mvkVoucher)) return;
    Fetch.ID = FBilRefID != 0 ? FBilRefID : FBilID;
    pmrClasses::FillRowData(Fetch.Data, FBilMuniment, 0, 0, 0, clNone, clNone, false);
}

void TrepBtmMovement::HeaderDetailFetch(TkvrFetch& Fetch) {
    if (!HasRow()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FMovements.UpdateMasterFilterData();
    FillCurrentFilters();
    UpdateCurrentValues();
}

void TrepBtmMovement::DetailFetch(TkvrFetch& Fetch) {
    TkvcSQLCommand* command = DetailCMD();
    if (command == nullptr) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    if (!Fetch.IsFirst()) (void)command->Next();
    if (command->Done() || FMovements.MasterFilterChanged()) {
        Fetch.AcceptMode = acmEof;
        return;
    }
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
    if (!FMovements.GetIsFilter(vKind) || !stcrmInside(vID, vBalances.size()) || vID == 0) return nullptr;
    return &vBalances[static_cast<size_t>(vID)];
}

void TrepBtmMovement::RequestFilter(TkvrCell* Cell) {
    // The kinds of every movement report, then the stock ones.
    if (FMovements.RequestFilter(Cell, *this, FMoveNames)) return;
    const Integer kind = Cell->Layout()->Tag();
    const Int64 id = FMovements.GetIntCurrFilters(kind);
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
    if (!FMovements.RequestDescriptor(Cell)) TCustomBillsReport::DoRequestDescriptor(Cell);
}

void TrepBtmMovement::MoneyLayout(TpmrGroups* AGroups, const char* vGroup, const char* vName,
                                  std::function<bool(Currency&)> vValue) {
    AGroups->CreateLayout(
        vGroup, kvrClasses::LayoutClassOf<TpmrCurrencyLayout>(), vName,
        [vValue = std::move(vValue)](TkvrCell* vCell) {
            Currency value;
            if (vValue(value))
                vCell->SetAsCurrency(value);
            else
                vCell->SetIsNull(true);
        },
        0, 0, nullptr, {}, {}, "", vName);
}

void TrepBtmMovement::GeneralMoneyLayout(TpmrGroups* AGroups, const char* vName, std::function<Currency()> vValue) {
    MoneyLayout(AGroups, "General", vName, [vValue = std::move(vValue)](Currency& v) {
        v = vValue();
        return true;
    });
}

void TrepBtmMovement::RegisterDebitCreditLayouts(TpmrGroups* AGroups) {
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
    using kvrClasses::LayoutClassOf;
    const TOnRequest filter = [this](TkvrCell* vCell) { RequestFilter(vCell); };
    AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDateTimeLayout>(), "cmfDate", filter, 0, mvkDate, nullptr, {}, {},
                          "", "cmfDate");
    // The operating account is no column of a bill line: it is not offered.
    const std::pair<const char*, Integer> kinds[] = {
        {"cmfMatGroup", smvMatGroup},   {"cmfMatParent", smvMatParent}, {"cmfAccGroup", mvkAccGroup},
        {"cmfAccParent", mvkAccParent}, {"cmfDealer", mvkDealer},       {"cmfAccDealer", mvkAccDealer},
        {"cmfRegion", mvkRegion},       {"cmfBranch", mvkBranch},       {"cmfWarehouse", smvWarehouse},
        {"cmfSubAccount", mvkSubAccount}, {"cmfSbaParent", mvkSbaParent}, {"cmfUser", mvkUser},
        {"cmfID", mvkVoucher},          {"cmfCurrency", mvkCurrency},   {"cmfCategory", smvCategory},
        {"cmfVariety", smvVariety},     {"cmfUnity", smvUnity}};
    for (const auto& [name, kind] : kinds)
        AGroups->CreateLayout("Filter", LayoutClassOf<TpmrDataLayout>(), name, filter, 0, kind, nullptr, {}, {}, "",
                              name);
    const auto text = [&](const char* vName, std::function<std::string()> vValue) {
        AGroups->CreateLayout(
            "Filter", LayoutClassOf<TpmrTextLayout>(), vName,
            [vValue = std::move(vValue)](TkvrCell* vCell) { vCell->SetAsString(vValue()); }, 0, 0, nullptr, {}, {}, "",
            vName);
    };
    text("BilMuniment", [this] {
        const auto found = MunimentsArr().find(FBilMuniment);
        return found != MunimentsArr().end() ? found->second : std::string();
    });
    text("BilMunNumber", [this] { return FBilMunNumber; });
    text("BilNote", [this] { return FBilNote; });
    text("BilDoc", [this] { return FBilDoc; });
    for (const char* guid : {vqaClasses::DscGuidAccounts, "SubAccounts", "Materials", "Bills", "BilItems"})
        RegisterDescLayouts(AGroups, "Filter", guid, mvkDescriptor);
}

void TrepBtmMovement::RegisterBalanceLayouts(TpmrGroups* AGroups) {
    RegisterAccBalanceLayouts(AGroups);
    RegisterMatBalanceLayouts(AGroups);
}

void TrepBtmMovement::RegisterAccBalanceLayouts(TpmrGroups* AGroups) {
    const auto account = [this](std::function<Currency(const TBalance&)> vValue) {
        return [this, vValue = std::move(vValue)](Currency& v) {
            const TBalance* balance = CurrentBalanceOf(FAccBalances, mvkAccount, GetAccount());
            if (balance == nullptr) return false;
            v = vValue(*balance);
            return true;
        };
    };
    MoneyLayout(AGroups, "Accounts", "AccDebit", account([](const TBalance& b) { return b.Debit; }));
    MoneyLayout(AGroups, "Accounts", "AccCredit", account([](const TBalance& b) { return b.Credit; }));
    MoneyLayout(AGroups, "Accounts", "AccBalance", account([](const TBalance& b) { return b.GetValue(); }));
    MoneyLayout(AGroups, "Accounts", "AccHoldDebit", account([](const TBalance& b) { return b.HoldDebit; }));
    MoneyLayout(AGroups, "Accounts", "AccHoldCredit", account([](const TBalance& b) { return b.HoldCredit; }));
    MoneyLayout(AGroups, "Accounts", "AccHoldBalance",
                account([](const TBalance& b) { return b.HoldDebit - b.HoldCredit; }));
    MoneyLayout(AGroups, "Accounts", "AccTotal", [this](Currency& v) {
        if (!FMovements.GetIsFilter(mvkAccount)) return false;
        TAccBuffer* buffer = CurrentAccount();
        if (buffer == nullptr) return false;
        v = buffer->Balance().GetValue();
        return true;
    });
}

void TrepBtmMovement::RegisterMatBalanceLayouts(TpmrGroups* AGroups) {
    const auto material = [this](std::function<Currency(const TBalance&)> vValue) {
        return [this, vValue = std::move(vValue)](Currency& v) {
            const TBalance* balance = CurrentBalanceOf(FMatBalances, smvMaterial, GetMaterial());
            if (balance == nullptr) return false;
            v = vValue(*balance);
            return true;
        };
    };
    MoneyLayout(AGroups, "Materials", "MatDebit", material([](const TBalance& b) { return b.Debit; }));
    MoneyLayout(AGroups, "Materials", "MatCredit", material([](const TBalance& b) { return b.Credit; }));
    MoneyLayout(AGroups, "Materials", "MatBalance", material([](const TBalance& b) { return b.GetValue(); }));
    using kvrClasses::LayoutClassOf;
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
    MoneyLayout(AGroups, "Materials", "MatHoldDebit", material([](const TBalance& b) { return b.HoldDebit; }));
    MoneyLayout(AGroups, "Materials", "MatHoldCredit", material([](const TBalance& b) { return b.HoldCredit; }));
    MoneyLayout(AGroups, "Materials", "MatHoldBalance",
                material([](const TBalance& b) { return b.HoldDebit - b.HoldCredit; }));
    MoneyLayout(AGroups, "Materials", "MatTotal", [this](Currency& v) {
        if (!FMovements.GetIsFilter(smvMaterial) || GetMaterial() == 0) return false;
        const TMatBuffer* buffer = GetMatBuffers()->Current();
        if (buffer == nullptr) return false;
        v = buffer->Balance.GetValue();
        return true;
    });
}

void TrepBtmMovement::RegisterMoveLayout(TpmrGroups* AGroups) {
    FMoveNames = vqClasses::MunClasses()->CloneMunKinds("");
    if (AGroups->FindLayout("cmfMove") != nullptr) return;
    AGroups->CreateLayout(
        "Filter", kvrClasses::LayoutClassOf<TpmrDataLayout>(), "cmfMove",
        [this](TkvrCell* vCell) { RequestFilter(vCell); }, 0, mvkMunKind, nullptr, {}, {}, "", "cmfMove");
}

void TrepBtmMovement::DoInitGeneralLayouts(TpmrGroups* AGroups) {
    FMunKinds = vqClasses::MunClasses()->CloneMunKinds("");
    using kvrClasses::LayoutClassOf;
    RegisterMoveLayout(AGroups);
    RegisterDebitCreditLayouts(AGroups);
    RegisterTaxTotalCountLayouts(AGroups);
    const auto date = [&](const char* vName, const TDateTime* vValue) {
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrDateTimeLayout>(), vName,
            [vValue](TkvrCell* vCell) {
                if (vValue->Value != 0)
                    vCell->SetAsDateTime(*vValue);
                else
                    vCell->SetIsNull(true);
            },
            0, 0, nullptr, {}, {}, "", vName);
    };
    date("MinDate", &FMinDate);
    date("MinDebitDate", &FMinDebitDate);
    date("MinCreditDate", &FMinCreditDate);
    date("MaxDate", &FMaxDate);
    date("MaxDebitDate", &FMaxDebitDate);
    date("MaxCreditDate", &FMaxCreditDate);
    RegisterBalanceLayouts(AGroups);
}

void TrepBtmMovement::DoInitLayouts(TpmrGroups* AGroups) {
    TCustomBillsReport::DoInitLayouts(AGroups);
    if (AGroups == nullptr) return;
    DoInitFilterLayouts(AGroups);
    DoInitGeneralLayouts(AGroups);
}

// ---- the horizontal report -------------------------------------------------------------------

void TrepBtmMovementHorizontal::Start() {
    TrepBtmMovement::Start();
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
    FMovements.RegisterFilter(mvkMunKind, "");
}

void TrepBtmMovementHorizontal::ClearArrays() {
    std::fill(FCountArray.begin(), FCountArray.end(), 0);
    std::fill(FMinDateArray.begin(), FMinDateArray.end(), TDateTime(0));
    std::fill(FMaxDateArray.begin(), FMaxDateArray.end(), TDateTime(0));
    std::fill(FQntArray.begin(), FQntArray.end(), Currency());
    std::fill(FTaxArray.begin(), FTaxArray.end(), Currency());
    std::fill(FValueArray.begin(), FValueArray.end(), Currency());
    FUntQnt = Currency();
}

void TrepBtmMovementHorizontal::FillArrays() {
    ClearArrays();
    FillCurrentFilters();
    FBalance = TBalance();
    FChosenBalance = TBalance();
    FCount = 0;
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
        FUntQnt += MoneyOf("UntDebit") - MoneyOf("UntCredit");
        // A kind outside the registered ones has no columns; its amounts
        // still count in the row's sums.
        if (stcrmInside(kind, FQntArray.size())) {
            const auto k = static_cast<size_t>(kind);
            FQntArray[k] = debit - credit;
            FTaxArray[k] = tax;
            FValueArray[k] = value;
            FCountArray[k] = count;
            const TDateTime minDate = kvFields::ReadAsDateTime(Field("MinDate"));
            if (minDate.Value != 0 && (FMinDateArray[k].Value == 0 || minDate.Value < FMinDateArray[k].Value))
                FMinDateArray[k] = minDate;
            const TDateTime maxDate = kvFields::ReadAsDateTime(Field("MaxDate"));
            if (maxDate.Value > FMaxDateArray[k].Value) FMaxDateArray[k] = maxDate;
        }
        FBalance.Inc(TBalance(debit, credit));
        FChosenBalance.Inc(TBalance(MoneyOf("ChosenDebit") - MoneyOf("ChosenCredit")));
        FTax += tax;
        FTotal += value;
        FCount += count;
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
    FillCurrentFilters();
    FMovements.UpdateMasterFilterData();
}

void TrepBtmMovementHorizontal::DetailFetch(TkvrFetch& Fetch) {
    if (!HasRow() || (!Fetch.IsFirst() && FMovements.MasterFilterChanged())) {
        Fetch.AcceptMode = acmEof;
        return;
    }
    FillArrays();
    FillBillRow(Fetch);
}

void TrepBtmMovementHorizontal::CloneMunKinds() {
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
    const auto money = [&](const TKeyArray& vNames, const std::vector<Currency>* vArray) {
        if (!stcrmInside(vKind, vNames.size())) return;
        const TKeyRec& entry = vNames[k];
        if (entry.Name.empty() || AGroups->FindLayout(entry.Name) != nullptr) return;
        AGroups->CreateLayout(
            "General", LayoutClassOf<TpmrCurrencyLayout>(), entry.Name,
            [vArray](TkvrCell* vCell) {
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
    CloneMunKinds();
    // A design may place the document kind itself: it then groups where the
    // design puts it, and the last kind is merged.
    RegisterMoveLayout(AGroups);
    const Integer count = vqClasses::MunClasses()->MaxMunKinds();
    for (Integer i = 0; i < count && stcrmInside(i, FMunKinds.size()); ++i)
        if (FMunKinds[static_cast<size_t>(i)].HasHit()) RegisterMunKindLayouts(AGroups, i, true);
    RegisterDebitCreditLayouts(AGroups);
    MoneyLayout(AGroups, "General", "UntQnt", [this](Currency& v) {
        if (!FMovements.GetIsFilter(smvMaterial) || !FMovements.GetIsFilter(smvUnity)) return false;
        v = FUntQnt;
        return true;
    });
    RegisterTaxTotalCountLayouts(AGroups);
    RegisterBalanceLayouts(AGroups);
}
