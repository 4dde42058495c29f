// The outside Firebird POS synchroniser's run (part of the unit
// trvSyncUtils): the points visited one after another, the import of their
// due parcels into the staging tables, the pending sums before an import and
// the clearing of a point's database.

#include "modules/datasync/syncers/trvSyncUtils.h"
#include "modules/datasync/syncers/vqposSyncUtils.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t trvPingTimeOutMS = 1850;
// The point's database on the data server of its host.
constexpr const char* trvResource = "data";

// The data tables a clearing empties, in this order; the entries, their
// items and payments, the selling points and the offers' lines stay.
constexpr const char* const trvClearedTables[] = {
    "posParcels",      "posEnrolls",       "posPayWays",     "posNumbers",       "posSubItems",
    "posInternalItems", "posMatVarieties", "posHotMaterials", "posGroups",       "posOffers",
    "posMatTotals",    "posAccTotals",     "posMatWarehouses", "posEmployeeMeals", "posAccPrices",
    "posSerialStates", "posMaterials",     "posUnits",       "posAccDescriptors", "posDescriptors",
    "posAccounts",     "posRegions",       "posUsers",       "posQualifies",     "posWarehouses",
    "posVarieties",    "posExpansions",    "posCurrencies",  "posBarcodes",      "posEntryTickets"};

std::unique_ptr<TkvcSQLCommand> trvCommand(const TdasSyncer& vSyncer, TkvcSQLTransaction& vTR,
                                           const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vSyncer.CreateCMD(vTR);
    command->SetSQLText(vSQL);
    return command;
}

Int64 trvInt64(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInt64(vRow.Field(vName));
}

Currency trvMoney(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsCurrency(vRow.Field(vName));
}

// The point's integer flags ("not 0") as the firm's Boolean.
bool trvFlag(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInt64(vRow.Field(vName)) != 0;
}

void trvCopyMoney(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom,
                  std::string_view vField) {
    kvFields::WriteAsCurrency(vTo.Param(vParam), trvMoney(vFrom, vField));
}

void trvCopyInt64(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom,
                  std::string_view vField) {
    kvFields::WriteAsInt64(vTo.Param(vParam), trvInt64(vFrom, vField));
}

void trvCopyText(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom,
                 std::string_view vField) {
    kvFields::WriteAsString(vTo.Param(vParam), rtl::Trim(kvFields::ReadAsString(vFrom.Field(vField))));
}

void trvCopyFlag(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom,
                 std::string_view vField) {
    kvFields::WriteAsBoolean(vTo.Param(vParam), trvFlag(vFrom, vField));
}

// A date of the point's; null stays null.
void trvCopyDate(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom,
                 std::string_view vField) {
    if (kvFields::ReadIsNull(vFrom.Field(vField)))
        kvFields::WriteIsNull(vTo.Param(vParam), true);
    else
        kvFields::WriteAsDateTime(vTo.Param(vParam), kvFields::ReadAsDateTime(vFrom.Field(vField)));
}

// The point's parcel ids as the firm rebuilds them: digits and commas only,
// whatever the point's list aggregate gave.
std::string trvIdList(const std::string& vList) {
    std::string ids;
    size_t start = 0;
    while (start <= vList.size()) {
        size_t end = vList.find(',', start);
        if (end == std::string::npos) end = vList.size();
        const Int64 id = rtl::StrToInt64Def(rtl::Trim(vList.substr(start, end - start)), -1);
        if (id >= 0) ids += (ids.empty() ? "" : ",") + std::to_string(id);
        start = end + 1;
    }
    return ids;
}

// The point's engine takes at most 1,500 values in an "in" list: the
// parcels go in batches of at most this many.
constexpr size_t cTrvParcelsBatch = 1000;

// The id list ("1,2,3") cut into lists of at most vMax ids each.
std::vector<std::string> trvIdBatches(const std::string& vIDs, size_t vMax) {
    std::vector<std::string> batches;
    size_t start = 0;
    while (start < vIDs.size()) {
        size_t end = start;
        for (size_t taken = 1;; ++taken) {
            const size_t comma = vIDs.find(',', end);
            if (comma == std::string::npos) {
                end = vIDs.size();
                break;
            }
            if (taken == vMax) {
                end = comma;
                break;
            }
            end = comma + 1;
        }
        batches.push_back(vIDs.substr(start, end - start));
        start = end + 1;
    }
    return batches;
}

// An entry staged by an earlier run whose point commit failed is not staged
// again: no id comes back, and its items and payments are left out.
const char* const sInsertTrvBill =
    "insert into \"TrvBills\" (\"ShbPos\", \"ShbPrclID\", \"ShbPrclDate\", \"ShbPrclPoint\", \"ShbRefID\", "
    "\"ShbNumber\", \"ShbCode\", \"ShbUser\", \"ShbDealerUser\", \"ShbKind\", \"ShbMethod\", \"ShbWarehouse\", "
    "\"ShbAccount\", \"ShbAccCode\", \"ShbDate\", \"ShbIsCash\", \"ShbIsOrder\", \"ShbIsSpend\", \"ShbPending\", "
    "\"ShbReject\", \"ShbRejectFor\", \"ShbRejectedBy\", \"ShbDeliverDate\", \"ShbDeliveredDate\", "
    "\"ShbDeliverFor\", \"ShbDeliveredBy\", \"ShbTotal\", \"ShbDiscount\", \"ShbOffers\", \"ShbAddition\", "
    "\"ShbTaxFees\", \"ShbCash\", \"ShbPaid\", \"ShbDebt\", \"ShbItemsCount\", \"ShbDealer\", \"ShbScores\", "
    "\"ShbScoresValue\", \"ShbDropScores\", \"ShbTableID\", \"ShbTables\", \"ShbNote\", \"ShbBranch\", "
    "\"ShbSubAccount\", \"ShbSession\") values (?Pos, ?PrclID, ?PrclDate, ?PrclPoint, ?RefID, ?Number, ?Code, "
    "?User, ?DealerUser, ?Kind, ?Method, ?Warehouse, ?Account, ?AccCode, ?Date, ?IsCash, ?IsOrder, ?IsSpend, "
    "?Pending, ?Reject, ?RejectFor, ?RejectedBy, ?DeliverDate, ?DeliveredDate, ?DeliverFor, ?DeliveredBy, ?Total, "
    "?Discount, ?Offers, ?Addition, ?TaxFees, ?Cash, ?Paid, ?Debt, ?ItemsCount, ?Dealer, ?Scores, ?ScoresValue, "
    "?DropScores, ?TableID, ?Tables, ?Note, ?Branch, ?SubAccount, ?Session) "
    "on conflict (\"ShbPos\", \"ShbRefID\") do nothing returning \"ShbID\"";

const char* const sInsertShbItem =
    "insert into \"ShbItems\" (\"SbtmMaster\", \"SbtmNumber\", \"SbtmElement\", \"SbtmUnity\", \"SbtmCategory\", "
    "\"SbtmVariety\", \"SbtmBarcode\", \"SbtmSerials\", \"SbtmIsDoubleSerials\", \"SbtmSize\", \"SbtmQnt\", "
    "\"SbtmPackQnt\", \"SbtmPrice\", \"SbtmTotal\", \"SbtmDiscountRate\", \"SbtmDiscount\", \"SbtmTaxRate\", "
    "\"SbtmTaxFees\", \"SbtmTax\", \"SbtmQualifies\", \"SbtmNote\", \"SbtmIsOrder\", \"SbtmIsInternal\", "
    "\"SbtmIsSubItem\", \"SbtmIsArchived\") values (?Master, ?Number, ?Element, ?Unity, ?Category, ?Variety, "
    "?Barcode, ?Serials, ?IsDoubleSerials, ?Size, ?Qnt, ?PackQnt, ?Price, ?Total, ?DiscountRate, ?Discount, "
    "?TaxRate, ?TaxFees, ?Tax, ?Qualifies, '', ?IsOrder, ?IsInternal, ?IsSubItem, ?IsArchived)";

const char* const sInsertShbPayment =
    "insert into \"ShbPayments\" (\"SbptMaster\", \"SbptNumber\", \"SbptAccount\", \"SbptCardNumber\", "
    "\"SbptCur\", \"SbptEqu\", \"SbptValue\", \"SbptCurValue\", \"SbptCommission\") values (?Master, ?Number, "
    "?Account, ?CardNumber, ?Cur, ?Equ, ?Value, ?CurValue, ?Commission)";

// Numbers the rows of each entry from 0, in the order read.
class TtrvEntryCounter {
public:
    Integer Next(Int64 vEntry) {
        if (vEntry != FEntry) {
            FEntry = vEntry;
            FNumber = 0;
        }
        return FNumber++;
    }

private:
    Int64 FEntry = -1;
    Integer FNumber = 0;
};

void trvBindEntry(TkvcSQLCommand& vInto, const TkvcSQLCommand& vRow, const TtrvSyncData& vData) {
    kvFields::WriteAsForeign(vInto.Param("Pos"), vData.Pos.ID);
    trvCopyInt64(vInto, "PrclID", vRow, "PrclID");
    trvCopyDate(vInto, "PrclDate", vRow, "PrclDate");
    trvCopyInt64(vInto, "PrclPoint", vRow, "PrclPoint");
    trvCopyInt64(vInto, "RefID", vRow, "EntID");
    trvCopyInt64(vInto, "Number", vRow, "EntNumber");
    trvCopyText(vInto, "Code", vRow, "EntCode");
    kvFields::WriteAsForeign(vInto.Param("User"), trvInt64(vRow, "EntUser"));
    kvFields::WriteAsForeign(vInto.Param("DealerUser"), trvInt64(vRow, "EntDealerUser"));
    trvCopyInt64(vInto, "Kind", vRow, "EntKind");
    trvCopyInt64(vInto, "Method", vRow, "EntMethod");
    const Int64 warehouse = trvInt64(vRow, "EntWarehouse");
    kvFields::WriteAsForeign(vInto.Param("Warehouse"), warehouse != 0 ? warehouse : vData.Pos.Warehouse);
    kvFields::WriteAsForeign(vInto.Param("Account"), trvInt64(vRow, "EntAccount"));
    trvCopyText(vInto, "AccCode", vRow, "EntAccCode");
    trvCopyDate(vInto, "Date", vRow, "EntDate");
    trvCopyFlag(vInto, "IsCash", vRow, "EntIsCash");
    trvCopyFlag(vInto, "IsOrder", vRow, "EntIsOrder");
    trvCopyFlag(vInto, "IsSpend", vRow, "EntIsSpend");
    trvCopyFlag(vInto, "Pending", vRow, "EntPending");
    trvCopyMoney(vInto, "Reject", vRow, "EntReject");
    trvCopyInt64(vInto, "RejectFor", vRow, "EntRejectFor");
    trvCopyInt64(vInto, "RejectedBy", vRow, "EntRejectedBy");
    trvCopyDate(vInto, "DeliverDate", vRow, "EntDeliverDate");
    trvCopyDate(vInto, "DeliveredDate", vRow, "EntDeliveredDate");
    trvCopyInt64(vInto, "DeliverFor", vRow, "EntDeliverFor");
    trvCopyInt64(vInto, "DeliveredBy", vRow, "EntDeliveredBy");
    trvCopyMoney(vInto, "Total", vRow, "EntTotal");
    trvCopyMoney(vInto, "Discount", vRow, "EntRebate");
    trvCopyMoney(vInto, "Offers", vRow, "EntOffers");
    trvCopyMoney(vInto, "Addition", vRow, "EntAddition");
    trvCopyMoney(vInto, "TaxFees", vRow, "EntTaxFees");
    trvCopyMoney(vInto, "Cash", vRow, "EntCash");
    kvFields::WriteAsDouble(vInto.Param("Paid"), trvMoney(vRow, "EntPaid").ToDouble());
    trvCopyMoney(vInto, "Debt", vRow, "EntDebt");
    trvCopyInt64(vInto, "ItemsCount", vRow, "EntItemsCount");
    trvCopyInt64(vInto, "Dealer", vRow, "EntDealer");
    trvCopyInt64(vInto, "Scores", vRow, "EntScores");
    trvCopyInt64(vInto, "ScoresValue", vRow, "EntScoreValue");
    trvCopyInt64(vInto, "DropScores", vRow, "EntDropScores");
    trvCopyInt64(vInto, "TableID", vRow, "EntTableID");
    trvCopyText(vInto, "Tables", vRow, "EntTables");
    trvCopyText(vInto, "Note", vRow, "EntNote");
    kvFields::WriteAsForeign(vInto.Param("Branch"), vData.Pos.Branch);
    kvFields::WriteAsForeign(vInto.Param("SubAccount"), vData.Pos.SubAccount);
    kvFields::WriteAsForeign(vInto.Param("Session"), vData.Session);
}

// The item's material through the barcode dictionary (the point's material
// id is the dictionary row's); an id without a row stages no material.
void trvBindItem(TkvcSQLCommand& vInto, const TkvcSQLCommand& vRow, const TdasBarcodesArr& vBarcodes) {
    const Int64 material = trvInt64(vRow, "EntmMaterial");
    const TDasBarcodesRec* barcode =
        material > 0 && static_cast<size_t>(material) < vBarcodes.size() && vBarcodes[static_cast<size_t>(material)].ID != 0
            ? &vBarcodes[static_cast<size_t>(material)]
            : nullptr;
    kvFields::WriteAsForeign(vInto.Param("Element"), barcode != nullptr ? barcode->Element : 0);
    kvFields::WriteAsForeign(vInto.Param("Unity"), barcode != nullptr ? barcode->Unity : 0);
    kvFields::WriteAsForeign(vInto.Param("Category"), barcode != nullptr ? barcode->Category : 0);
    const Int64 variety = trvInt64(vRow, "EntmVariety");
    kvFields::WriteAsForeign(vInto.Param("Variety"),
                             variety != 0 ? variety : (barcode != nullptr ? barcode->Variety : 0));
    kvFields::WriteAsDouble(vInto.Param("Size"), barcode != nullptr ? barcode->UntSize.ToDouble() : 0.0);
    trvCopyText(vInto, "Barcode", vRow, "EntmBarcode");
    trvCopyText(vInto, "Serials", vRow, "EntmSerials");
    trvCopyFlag(vInto, "IsDoubleSerials", vRow, "EntmIsDoubleSerials");
    trvCopyMoney(vInto, "Qnt", vRow, "EntmQnt");
    trvCopyMoney(vInto, "PackQnt", vRow, "EntmPackQnt");
    trvCopyMoney(vInto, "Price", vRow, "EntmPrice");
    trvCopyMoney(vInto, "Total", vRow, "EntmTotal");
    trvCopyMoney(vInto, "DiscountRate", vRow, "EntmDiscount");
    trvCopyMoney(vInto, "Discount", vRow, "EntmRebate");
    trvCopyMoney(vInto, "TaxRate", vRow, "EntmTaxRate");
    trvCopyMoney(vInto, "TaxFees", vRow, "EntmTaxFees");
    trvCopyMoney(vInto, "Tax", vRow, "EntmTaxValue");
    trvCopyText(vInto, "Qualifies", vRow, "EntmQualifies");
    trvCopyFlag(vInto, "IsOrder", vRow, "EntmIsOrder");
    trvCopyFlag(vInto, "IsInternal", vRow, "EntmIsInternal");
    trvCopyFlag(vInto, "IsSubItem", vRow, "EntmIsSubItem");
    trvCopyFlag(vInto, "IsArchived", vRow, "EntmIsArchived");
}

void trvBindPayment(TkvcSQLCommand& vInto, const TkvcSQLCommand& vRow) {
    kvFields::WriteAsForeign(vInto.Param("Account"), trvInt64(vRow, "EpmtAccount"));
    trvCopyText(vInto, "CardNumber", vRow, "EpmtCardNumber");
    kvFields::WriteAsForeign(vInto.Param("Cur"), trvInt64(vRow, "EpmtCur"));
    kvFields::WriteAsDouble(vInto.Param("Equ"), kvFields::ReadAsDouble(vRow.Field("EpmtEqu")));
    trvCopyMoney(vInto, "Value", vRow, "EpmtValue");
    trvCopyMoney(vInto, "CurValue", vRow, "EpmtCurValue");
    trvCopyMoney(vInto, "Commission", vRow, "EpmtCommission");
}

// Adds one summary group of the point's entries to its user's element.
void trvAddEntries(TposSummaryInfo& vInto, const TkvcSQLCommand& vRow) {
    const Currency total = trvMoney(vRow, "Total");
    const Currency debt = trvMoney(vRow, "Debt");
    const Currency cash = trvMoney(vRow, "Cash");
    vInto.Hit = true;
    vInto.Paid += trvMoney(vRow, "Paid");
    vInto.Cash += cash;
    vInto.Rebate += trvMoney(vRow, "Rebate");
    vInto.Addition += trvMoney(vRow, "Addition");
    vInto.Count += kvFields::ReadAsInteger(vRow.Field("Count"));
    const TDateTime from = kvFields::ReadAsDateTime(vRow.Field("FromDate"));
    const TDateTime to = kvFields::ReadAsDateTime(vRow.Field("ToDate"));
    if (vInto.FromDate.Value == 0 || from.Value < vInto.FromDate.Value) vInto.FromDate = from;
    if (to.Value > vInto.ToDate.Value) vInto.ToDate = to;
    switch (kvFields::ReadAsInteger(vRow.Field("Kind"))) {
    case dasClasses::knSale:
        vInto.Sale += total;
        vInto.SaleDebt += debt;
        vInto.SaleCash += cash;
        vInto.RejectSale += trvMoney(vRow, "Reject");
        break;
    case dasClasses::knRetSale:
        vInto.RejectSale += debt - cash;
        break;
    case dasClasses::knBuy:
        vInto.Buy += debt - cash;
        break;
    case dasClasses::knRetBuy:
        vInto.RejectBuy += debt - cash;
        break;
    case dasClasses::knTrans:
        vInto.Trans += total;
        break;
    default:
        break;
    }
}

// The element of the outside user vUser; nullptr, logged, for a user beyond
// the firm's accounts.
TposSummaryInfo* trvUserElement(TtrvPosSummary& vSummary, Int64 vUser, const std::string& vHost) {
    if (vUser <= 0 || vUser >= static_cast<Int64>(vSummary.size())) {
        prmClasses::LogWriteln("Summary [%s]: user %d has no account, skipped", {vHost, vUser});
        return nullptr;
    }
    return &vSummary[static_cast<size_t>(vUser)];
}

const char* const sPendingParcels =
    "inner join \"posParcels\" on \"PrclID\" = \"EntParcel\" where \"PrclIsFlushed\" = 0 and \"PrclIsArchived\" = 0";

struct TStatusShown {
    explicit TStatusShown(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TStatusShown() { prmEngines::HideStatus(); }
    TStatusShown(const TStatusShown&) = delete;
    TStatusShown& operator=(const TStatusShown&) = delete;
};

} // namespace

// ---- the run --------------------------------------------------------------------------------------

TtrvSyncer::~TtrvSyncer() = default;

void TtrvSyncer::Init() {
    FtrvPoses = FAgent.BuildtrvPoses();
    if (TstcAgent* stock = stcClasses::stcAgent()) FMatModels = stock->BuildMatModels();
}

bool TtrvSyncer::DataAccepted(Integer vPos) const {
    if (!FActiveList.empty()) return std::find(FActiveList.begin(), FActiveList.end(), vPos) != FActiveList.end();
    // No point named: every point that is not suspended.
    return vPos >= 0 && static_cast<size_t>(vPos) < FtrvPoses.size() && !FtrvPoses[vPos].Data.Suspend;
}

bool TtrvSyncer::Reachable(const std::string& vHost) const {
    return vqposSyncUtils::HostAnswers(vHost, vqfxSyncClasses::DataServerPort(), trvPingTimeOutMS);
}

void TtrvSyncer::Execute() {
    const TStatusShown status(prmLangs::_("syncplug->msgSyncData"));
    (void)ExecTarvel();
    // Also what earlier runs left staged, after an export too.
    ExecData();
}

Int64 TtrvSyncer::ExecTarvel() {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    Int64 session = 0;
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            session = FAgent.NewtrvSession();
            dasElements::UpdateDasBarcodes(vTR);
            if (!FSyncElements) FtrvBarcodes = dasElements::BuildDasBarcodes(vTR);
        },
        false);
    const TStatusShown status(prmLangs::_("syncplug->msgSyncTarvel"));
    for (size_t id = 0; id < FtrvPoses.size(); ++id) {
        TtrvPosesInfo& point = FtrvPoses[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string label = std::string(trvResource) + "@" + point.Data.Host;
        if (!Reachable(point.Data.Host)) {
            prmClasses::LogWriteln("Data Not Found: " + label);
            continue;
        }
        point.Session = static_cast<Integer>(session);
        try {
            ProcessData(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            prmClasses::LogWriteln("Sync [%s] ................. Error", {label});
        }
    }
    FtrvBarcodes.clear();
    return session;
}

void TtrvSyncer::ProcessData(TtrvPosesInfo& vPoint) {
    SyncTrvData(vPoint, FSyncElements);
}

void TtrvSyncer::SyncTrvData(TtrvPosesInfo& vPoint, bool vExport) {
    const std::string& host = vPoint.Data.Host;
    prmClasses::LogWriteln("---------------Sync: " + host + "---------------------------");
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(host, trvResource);
    if (vExport) {
        prmClasses::LogBeginTick();
        (void)ExportPos(vPoint.Data, *database, vPoint.Session);
        prmClasses::LogEndTick(host);
        prmClasses::LogWriteln("------------------------------------------");
        return;
    }
    std::unique_ptr<TkvcSQLTransaction> transaction = database->CreateTransaction();
    for (const char* line : {"read_committed", "rec_version", "nowait"})
        transaction->Params().Add(line);
    TtrvSyncData data{database.get(), transaction.get(), FAgent.Transaction(), vPoint.Data,
                      static_cast<Int64>(vPoint.Session)};
    prmClasses::LogBeginTick();
    try {
        transaction->Start();
        SyncImport(data);
        transaction->Commit();
        prmClasses::LogWriteln("Sync.................OK");
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Sync.................Error");
        prmClasses::LogWriteln(std::string(E.what()));
        if (transaction->Active()) transaction->Rollback();
    }
    prmClasses::LogEndTick(host);
    prmClasses::LogWriteln("------------------------------------------");
}

void TtrvSyncer::SyncImport(TtrvSyncData& vData) {
    // The staged rows commit in the firm first; the parcels are archived
    // by the point's commit after.
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction&) {
            SyncPoints(vData);
            SyncEntries(vData);
        },
        false);
}

void TtrvSyncer::SyncPoints(TtrvSyncData& vData) {
    prmClasses::LogWriteln("Sync Points");
    std::unique_ptr<TkvcSQLCommand> points =
        trvCommand(*this, *vData.FBTR, "select \"PntID\", \"PntName\" from \"posPoints\" order by \"PntID\"");
    // One row per point and selling point, or the entries report repeats its lines.
    std::unique_ptr<TkvcSQLCommand> upsert =
        trvCommand(*this, *vData.PGTR,
                   "insert into \"TrvPoints\" (\"ShptPos\", \"ShptPoint\", \"ShptName\") values (?Pos, ?Point, ?Name) "
                   "on conflict (\"ShptPos\", \"ShptPoint\") do update set \"ShptName\" = excluded.\"ShptName\"");
    while (CurlCMD(*points)) {
        kvFields::WriteAsInteger(upsert->Param("Pos"), vData.Pos.ID);
        kvFields::WriteAsInteger(upsert->Param("Point"), kvFields::ReadAsInteger(points->Field("PntID")));
        kvFields::WriteAsString(upsert->Param("Name"), rtl::Trim(kvFields::ReadAsString(points->Field("PntName"))));
        ExecuteCMD(*upsert);
        upsert->Close();
    }
}

std::string TtrvSyncer::EnumParcels(TtrvSyncData& vData) const {
    prmClasses::LogBeginTick();
    std::string sql = "select list(\"PrclID\") from \"posParcels\" where \"PrclIsArchived\" = 0";
    if (FUser != 0) sql += " and \"PrclUser\" = ?User";
    if (!vData.Pos.SyncUpToDate) sql += " and \"PrclDate\" < ?Today";
    std::unique_ptr<TkvcSQLCommand> select = trvCommand(*this, *vData.FBTR, sql);
    if (FUser != 0) kvFields::WriteAsInteger(select->Param("User"), FUser);
    if (!vData.Pos.SyncUpToDate) kvFields::WriteAsDateTime(select->Param("Today"), rtl::Date());
    std::string ids;
    if (ExecuteCMD(*select) && !kvFields::ReadIsNull(select->Fields()->Items(0)))
        ids = trvIdList(kvFields::ReadAsString(select->Fields()->Items(0)));
    select.reset();
    prmClasses::LogEndTick("EnumParcels");
    return ids;
}

void TtrvSyncer::SyncEntries(TtrvSyncData& vData) {
    const std::string parcels = EnumParcels(vData);
    if (parcels.empty()) return;
    prmClasses::LogWriteln("Sync Bills");
    for (const std::string& batch : trvIdBatches(parcels, cTrvParcelsBatch))
        SyncParcels(vData, batch);
}

void TtrvSyncer::SyncParcels(TtrvSyncData& vData, const std::string& vParcels) {
    TkvcSQLTransaction& point = *vData.FBTR;
    TkvcSQLTransaction& firm = *vData.PGTR;
    const std::string inParcels = " where \"EntParcel\" in (" + vParcels + ")";

    // The point's entry id to its new staged id; an entry staged before is absent.
    std::unordered_map<Int64, Int64> staged;
    {
        std::unique_ptr<TkvcSQLCommand> entries =
            trvCommand(*this, point,
                       "select \"posEntries\".*, \"PrclID\", \"PrclDate\", \"PrclPoint\" from \"posEntries\" left join "
                       "\"posParcels\" on \"PrclID\" = \"EntParcel\"" +
                           inParcels + " order by \"EntID\"");
        std::unique_ptr<TkvcSQLCommand> insert = trvCommand(*this, firm, sInsertTrvBill);
        while (CurlCMD(*entries)) {
            trvBindEntry(*insert, *entries, vData);
            if (ExecuteCMD(*insert) && !insert->Done())
                staged.emplace(trvInt64(*entries, "EntID"), kvFields::ReadAsInt64(insert->Fields()->Items(0)));
            insert->Close();
        }
    }
    // Each entry's lines and payments are numbered in the till's order, by their ids.
    const auto stage = [&](const std::string& vSelect, const char* vInsert, std::string_view vMaster,
                           const std::function<void(TkvcSQLCommand&, const TkvcSQLCommand&)>& vBind) {
        std::unique_ptr<TkvcSQLCommand> rows = trvCommand(*this, point, vSelect);
        std::unique_ptr<TkvcSQLCommand> insert = trvCommand(*this, firm, vInsert);
        TtrvEntryCounter numbers;
        while (CurlCMD(*rows)) {
            const Int64 entry = trvInt64(*rows, vMaster);
            const Integer number = numbers.Next(entry);
            const auto master = staged.find(entry);
            if (master == staged.end()) continue;
            kvFields::WriteAsInt64(insert->Param("Master"), master->second);
            kvFields::WriteAsInteger(insert->Param("Number"), number);
            vBind(*insert, *rows);
            ExecuteCMD(*insert);
            insert->Close();
        }
    };
    stage("select \"posEntryItems\".* from \"posEntryItems\" left join \"posEntries\" on \"EntID\" = \"EntmMaster\"" +
              inParcels + " order by \"EntmMaster\", \"EntmID\"",
          sInsertShbItem, "EntmMaster",
          [&](TkvcSQLCommand& vInto, const TkvcSQLCommand& vRow) { trvBindItem(vInto, vRow, FtrvBarcodes); });
    stage("select \"posPayments\".* from \"posPayments\" left join \"posEntries\" on \"EntID\" = \"EpmtMaster\"" +
              inParcels + " order by \"EpmtMaster\", \"EpmtID\"",
          sInsertShbPayment, "EpmtMaster", trvBindPayment);
    ArchiveParcels(vData, vParcels);
}

void TtrvSyncer::ArchiveParcels(TtrvSyncData& vData, const std::string& vIDs) const {
    for (const std::string& ids : trvIdBatches(trvIdList(vIDs), cTrvParcelsBatch)) {
        std::unique_ptr<TkvcSQLCommand> archive = trvCommand(
            *this, *vData.FBTR, "update \"posParcels\" set \"PrclIsArchived\" = 1 where \"PrclID\" in (" + ids + ")");
        ExecuteCMD(*archive);
    }
}

// ---- the pending sums and the clearing ------------------------------------------------------------

TtrvSummary TtrvSyncer::Summury() {
    TtrvSummary summary(FtrvPoses.size());
    for (size_t id = 0; id < FtrvPoses.size(); ++id) {
        const TtrvPosesInfo& point = FtrvPoses[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        if (!Reachable(point.Data.Host)) {
            prmClasses::LogWriteln("Host Not Found: " + point.Data.Host);
            continue;
        }
        try {
            summary[id] = SummaryPos(point);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            summary[id].clear();
            prmClasses::LogWriteln("Fail Load Summary [%s] ................. Error", {point.Data.Host});
        }
    }
    return summary;
}

TtrvPosSummary TtrvSyncer::SummaryPos(const TtrvPosesInfo& vPoint) const {
    const Int64 maxUser = FAgent.Session()->MaxID("Accounts", "ElmID");
    TtrvPosSummary summary(static_cast<size_t>(std::max<Int64>(maxUser, 0) + 1));
    const std::string& host = vPoint.Data.Host;
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(host, trvResource);
    prmDB::TRExecute(*database, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        try {
            std::unique_ptr<TkvcSQLCommand> entries = trvCommand(
                *this, vTR,
                std::string("select \"PrclUser\" \"User\", \"EntKind\" \"Kind\", count(*) \"Count\", sum(\"EntTotal\") "
                            "\"Total\", sum(\"EntDebt\") \"Debt\", sum(\"EntReject\") \"Reject\", sum(\"EntPaid\") "
                            "\"Paid\", sum(\"EntCash\") \"Cash\", sum(\"EntRebate\") \"Rebate\", sum(\"EntAddition\") "
                            "\"Addition\", min(\"EntDate\") \"FromDate\", max(\"EntDate\") \"ToDate\" from \"posEntries\" ") +
                    sPendingParcels + " group by \"PrclUser\", \"EntKind\"");
            while (CurlCMD(*entries))
                if (TposSummaryInfo* user = trvUserElement(summary, trvInt64(*entries, "User"), host))
                    trvAddEntries(*user, *entries);
            entries.reset();
            std::unique_ptr<TkvcSQLCommand> payments = trvCommand(
                *this, vTR,
                std::string("select \"PrclUser\" \"User\", count(*) \"PayCount\", sum(\"EpmtValue\") \"Payments\", "
                            "sum(\"EpmtCommission\") \"Commissions\" from \"posPayments\" inner join \"posEntries\" on "
                            "\"EntID\" = \"EpmtMaster\" ") +
                    sPendingParcels + " group by \"PrclUser\"");
            while (CurlCMD(*payments)) {
                TposSummaryInfo* user = trvUserElement(summary, trvInt64(*payments, "User"), host);
                if (user == nullptr) continue;
                user->Hit = true;
                user->Payments += trvMoney(*payments, "Payments");
                user->PayCount += kvFields::ReadAsInteger(payments->Field("PayCount"));
                user->Commissions += trvMoney(*payments, "Commissions");
            }
            payments.reset();
            vTR.Commit();
        } catch (...) {
            if (vTR.Active()) vTR.Rollback();
            throw;
        }
    });
    TposSummaryInfo& totals = summary[0];
    for (size_t user = 1; user < summary.size(); ++user)
        if (summary[user].Hit) {
            totals.Hit = true;
            totals.Add(summary[user]);
        }
    return summary;
}

bool TtrvSyncer::ClearPoses() {
    // Clearing deletes the point's data: a right and a confirmation first.
    if (!FAgent.Session()->IsAllow(vqposSyncUtils::ClearPosesRight)) {
        prmEngines::MsgError("syncplug->msgNoClearPosesRight");
        return false;
    }
    if (!prmEngines::MsgYes("syncplug->msgClearPoses")) return false;
    for (size_t id = 0; id < FtrvPoses.size(); ++id) {
        const TtrvPosesInfo& point = FtrvPoses[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string& host = point.Data.Host;
        if (!Reachable(host)) {
            prmClasses::LogWriteln("Host Not Found: " + host);
            continue;
        }
        try {
            (void)ClearPos(point);
            prmClasses::LogWriteln("Clear [%s] ................. OK", {host});
        } catch (const std::exception& E) {
            prmClasses::LogWriteln("Clear [%s] ................. Error", {host});
            prmClasses::LogWriteln(std::string(E.what()));
        }
    }
    return true;
}

bool TtrvSyncer::ClearPos(const TtrvPosesInfo& vPoint) {
    std::unique_ptr<TkvcSQLConnection> database = CreateFBConnection(vPoint.Data.Host, trvResource);
    prmDB::TRExecute(*database, [&](TkvcSQLTransaction& vTR) {
        vTR.Start();
        try {
            for (const char* table : trvClearedTables)
                vTR.Execute(rtl::Format("delete from \"%s\"", {std::string(table)}));
            vTR.Commit();
        } catch (...) {
            if (vTR.Active()) vTR.Rollback();
            throw;
        }
    });
    prmDB::TRExecute(
        *FAgent.Transaction(), [&](TkvcSQLTransaction&) { FAgent.ClearTrvPosParcel(vPoint.Data.ID); }, false);
    return true;
}

// ---- tree fragments -------------------------------------------------------------------------------

namespace {
std::string trvTree(const std::string& vName, const std::string& vTable, Integer vID) {
    return rtl::Format(" with recursive \"%s\" (\"ID\", \"Parent\") as (select \"ElmID\", \"ElmParent\" from \"%s\" "
                       "where \"ElmID\" = %d union all select a.\"ElmID\", a.\"ElmParent\" from \"%s\" a inner join "
                       "\"%s\" on a.\"ElmParent\" = \"%s\".\"ID\") ",
                       {vName, vTable, vID, vTable, vName, vName});
}
} // namespace

std::string TtrvSyncer::AccTree(Integer vID) {
    return trvTree("AccTree", "Accounts", vID);
}

std::string TtrvSyncer::MatTree(Integer vID) {
    return trvTree("MatTree", "viewMatElements", vID);
}
