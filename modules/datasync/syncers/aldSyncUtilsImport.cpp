// The Aldelo synchroniser's run (part of the unit aldSyncUtils): the points
// visited one after another, a missing database made from the template, and
// the import of the orders, voided orders and cashier sessions into the
// staging tables.

#include "modules/datasync/syncers/aldSyncUtils.h"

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
#include "platform/rtl/rtlThreads.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr uint32_t aldPingTimeOutMS = 1850;

struct TaldStatusShown {
    explicit TaldStatusShown(const std::string& vText) { prmEngines::ShowStatus(vText); }
    ~TaldStatusShown() { prmEngines::HideStatus(); }
    TaldStatusShown(const TaldStatusShown&) = delete;
    TaldStatusShown& operator=(const TaldStatusShown&) = delete;
};

Int64 aldInt(const TkvcSQLCommand& vRow, std::string_view vName) {
    return kvFields::ReadAsInt64(vRow.Field(vName));
}

// The business day of a moment: vHours before it, cut to the day.
TDateTime aldBusinessDay(TDateTime vMoment, Integer vHours) {
    return rtl::DateOf(rtl::IncHour(vMoment, -static_cast<Int64>(vHours)));
}

void aldCopyDate(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom, std::string_view vField) {
    if (kvFields::ReadIsNull(vFrom.Field(vField)))
        kvFields::WriteIsNull(vTo.Param(vParam), true);
    else
        kvFields::WriteAsDateTime(vTo.Param(vParam), kvFields::ReadAsDateTime(vFrom.Field(vField)));
}

void aldCopyMoney(TkvcSQLCommand& vTo, std::string_view vParam, const TkvcSQLCommand& vFrom, std::string_view vField) {
    kvFields::WriteAsCurrency(vTo.Param(vParam), kvFields::ReadAsCurrency(vFrom.Field(vField)));
}

// The marks of what was read, written to the store once the reading ended:
// a table is not changed under its own open select.
struct TaldMarks {
    std::vector<std::pair<Int64, Int64>> Items;
    void Write(TaldStore& vStore, std::string_view vStatement, std::string_view vValue, std::string_view vKey) {
        std::unique_ptr<TkvcSQLCommand> mark = vStore.Command(vStatement);
        for (const auto& [value, key] : Items) {
            if (!vValue.empty()) kvFields::WriteAsInt64(mark->Param(vValue), value);
            kvFields::WriteAsInt64(mark->Param(vKey), key);
            (void)vStore.Execute(*mark);
        }
    }
};

// An order or session staged by an earlier run (whose store commit failed)
// gives no id back: it is not staged again.
const char* const sInsertAldBill =
    "insert into \"AldBills\" (\"AdbAccount\", \"AdbEmployee\", \"AdbBilDate\", \"AdbDate\", \"AdbDue\", "
    "\"AdbDiscount\", \"AdbPos\", \"AdbWarehouse\", \"AdbSubAccount\", \"AdbBranch\", \"AdbStationID\", \"AdbRefID\") "
    "values (?AdbAccount, ?AdbEmployee, ?AdbBilDate, ?AdbDate, ?AdbDue, ?AdbDiscount, ?AdbPos, ?AdbWarehouse, "
    "?AdbSubAccount, ?AdbBranch, ?AdbStationID, ?AdbRefID) on conflict (\"AdbPos\", \"AdbRefID\") do nothing "
    "returning \"AdbID\"";

const char* const sStagedAldBill =
    "select \"AdbID\" from \"AldBills\" where \"AdbPos\" = ?AdbPos and \"AdbRefID\" = ?AdbRefID";

const char* const sInsertAdbItem =
    "insert into \"AdbItems\" (\"AdtmMaster\", \"AdtmNumber\", \"AdtmElement\", \"AdtmUnity\", \"AdtmCategory\", "
    "\"AdtmVariety\", \"AdtmSize\", \"AdtmQnt\", \"AdtmPrice\", \"AdtmDiscountRate\", \"AdtmDiscount\", "
    "\"AdtmDiscountText\", \"AdtmNote\") values (?AdtmMaster, ?AdtmNumber, ?AdtmElement, ?AdtmUnity, ?AdtmCategory, "
    "?AdtmVariety, ?AdtmSize, ?AdtmQnt, ?AdtmPrice, ?AdtmDiscountRate, ?AdtmDiscount, ?AdtmDiscountText, ?AdtmNote)";

const char* const sVoidAldBill = "update \"AldBills\" set \"AdbIsVoid\" = True, \"AdbVoidText\" = ?AdbVoidText where "
                                 "\"AdbPos\" = ?AdbPos and \"AdbRefID\" = ?AdbRefID";

const char* const sInsertAldCashier =
    "insert into \"AldCashiers\" (\"AdcPos\", \"AdcDate\", \"AdcEmployee\", \"AdcCashTray\", \"AdcSignInDate\", "
    "\"AdcStartAmount\", \"AdcSignOutDate\", \"AdcEndAmount\", \"AdcDiscrepancy\", \"AdcNote\", \"AdcManager\", "
    "\"AdcVoucher\", \"AdcStationID\", \"AdcRefID\") values (?AdcPos, ?AdcDate, ?AdcEmployee, ?AdcCashTray, "
    "?AdcSignInDate, ?AdcStartAmount, ?AdcSignOutDate, ?AdcEndAmount, ?AdcDiscrepancy, ?AdcNote, ?AdcManager, "
    "?AdcVoucher, ?AdcStationID, ?AdcRefID) on conflict (\"AdcPos\", \"AdcRefID\") do nothing returning \"AdcID\"";

const char* const sStagedAldCashier =
    "select \"AdcID\" from \"AldCashiers\" where \"AdcPos\" = ?AdcPos and \"AdcRefID\" = ?AdcRefID";

} // namespace

// ---- the run --------------------------------------------------------------------------------------

TaldSyncer::~TaldSyncer() = default;

void TaldSyncer::Init() {
    FAldPoses = FAgent.BuildaldPoses();
    if (TstcAgent* stock = stcClasses::stcAgent()) FMatModels = stock->BuildMatModels();
}

bool TaldSyncer::DataAccepted(Integer vPos) const {
    return FActiveList.empty() || std::find(FActiveList.begin(), FActiveList.end(), vPos) != FActiveList.end();
}

TElmUnits& TaldSyncer::MatUnits() {
    if (!FMatUnits) FMatUnits = std::make_unique<TElmUnits>(*FAgent.Transaction());
    return *FMatUnits;
}

void TaldSyncer::Execute() {
    const TaldStatusShown status(prmLangs::_("syncplug->msgSyncData"));
    Init();
    ExecAldelo();
    // Also what earlier runs left staged, after an export too.
    ExecData();
}

void TaldSyncer::ExecAldelo() {
    const TaldStatusShown status(prmLangs::_("syncplug->msgSyncAldelo"));
    for (size_t id = 0; id < FAldPoses.size(); ++id) {
        const TaldPosesInfo& point = FAldPoses[id];
        if (!point.Hit || !DataAccepted(static_cast<Integer>(id))) continue;
        const std::string& host = point.Data.Host;
        // The host names a folder under the root: anything else goes nowhere.
        const std::string path = aldSyncUtils::PointDatabase(host);
        if (path.empty()) {
            prmClasses::LogWriteln("Pos[%s]: \"%s\" is not a host name", {point.Data.Name, host});
            continue;
        }
        if (!aldSyncUtils::HostAnswers(host, aldPingTimeOutMS)) {
            prmClasses::LogWriteln("File Not Found: " + path);
            continue;
        }
        try {
            (void)ProcessData(path, point.Data);
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string(E.what()));
            prmClasses::LogWriteln("Sync [%s] ................. Error", {path});
        }
    }
}

bool TaldSyncer::ProcessData(const std::string& vPath, const TAldPosesRec& vPos) {
    std::error_code error;
    if (std::filesystem::exists(vPath, error)) {
        SyncAldData(vPath, vPos, FSyncElements);
        return true;
    }
    // Without a template the point waits, logged; the run goes on.
    if (FTemplateName.empty() || !std::filesystem::is_regular_file(FTemplateName, error)) {
        prmClasses::LogWriteln("Data Not Exists: %s, and no template database \"%s\" to make it from",
                               {vPath, FTemplateName});
        return false;
    }
    // A file that appeared meanwhile is not overwritten; a share that is not
    // mounted (no folder) gets none.
    std::filesystem::copy_file(FTemplateName, vPath, std::filesystem::copy_options::skip_existing, error);
    if (std::filesystem::exists(vPath, error))
        // A new database gets the master data first.
        SyncAldData(vPath, vPos, true);
    else
        prmClasses::LogWriteln("Data Not Exists: %s", {vPath});
    return false;
}

void TaldSyncer::SyncAldData(const std::string& vPath, const TAldPosesRec& vPos, bool vElements) {
    prmClasses::LogWriteln("---------------Sync: " + vPath + "---------------------------");
    prmClasses::LogBeginTick();
    // Whatever happens, the section closes under the database's name.
    struct TSection {
        std::string Name;
        ~TSection() {
            prmClasses::LogEndTick(Name);
            prmClasses::LogWriteln("------------------------------------------");
        }
    } section{std::filesystem::path(vPath).stem().string()};

    TaldStore store(vPath);
    // Nothing is read from or written to a point while a cashier is signed in.
    if (!aldCashierClosed(store)) {
        prmClasses::LogWriteln("Pos[%s] still open", {vPos.Name});
        return;
    }
    TaldSyncData data{&store.Connection(), &store.Transaction(), FAgent.Transaction(), vPos};
    store.StartTransaction();
    try {
        if (vElements) {
            ExportSteps(data);
        } else {
            // The staged rows commit in the firm first, then the marks in the store.
            prmDB::TRExecute(
                *data.PGTR,
                [&](TkvcSQLTransaction&) {
                    SyncOrders(data, store);
                    SyncVoidOrders(data, store);
                    SyncDiscrepancy(data, store);
                },
                false);
        }
        store.Commit();
        prmClasses::LogWriteln("Sync.................OK");
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Sync.................Error");
        prmClasses::LogWriteln(std::string(E.what()));
        store.Rollback();
    }
}

bool TaldSyncer::aldCashierClosed(TaldStore& vStore) {
    std::unique_ptr<TkvcSQLCommand> last = vStore.Command("LastCashier");
    if (!last->Execute(true) || last->Done()) return true;
    return !kvFields::ReadIsNull(last->Field("SignOutDateTime"));
}

void TaldSyncer::SyncOrders(TaldSyncData& vData, TaldStore& vStore) {
    prmClasses::LogWriteln("Sync Bills");
    const TAldPosesRec& point = vData.Pos;
    TkvcSQLTransaction& firm = *vData.PGTR;
    std::unique_ptr<TkvcSQLCommand> orders = vStore.Command("NewOrders");
    std::unique_ptr<TkvcSQLCommand> lines = vStore.Command("OrderLines");
    TaldMarks marks;
    std::unique_ptr<TkvcSQLCommand> insert = CreateCMD(firm);
    insert->SetSQLText(sInsertAldBill);
    std::unique_ptr<TkvcSQLCommand> item = CreateCMD(firm);
    item->SetSQLText(sInsertAdbItem);
    while (CurlCMD(*orders)) {
        const Int64 order = aldInt(*orders, "OrderID");
        const TDateTime moment = kvFields::ReadAsDateTime(orders->Field("OrderDateTime"));
        kvFields::WriteAsForeign(insert->Param("AdbAccount"), aldInt(*orders, "CustomerID"));
        kvFields::WriteAsForeign(insert->Param("AdbEmployee"), aldInt(*orders, "EmployeeID"));
        aldCopyDate(*insert, "AdbBilDate", *orders, "OrderDateTime");
        kvFields::WriteAsDateTime(insert->Param("AdbDate"), aldBusinessDay(moment, point.HourShift));
        aldCopyMoney(*insert, "AdbDue", *orders, "AmountDue");
        aldCopyMoney(*insert, "AdbDiscount", *orders, "CashDiscountAmount");
        kvFields::WriteAsForeign(insert->Param("AdbPos"), point.ID);
        kvFields::WriteAsForeign(insert->Param("AdbWarehouse"), point.Warehouse);
        kvFields::WriteAsForeign(insert->Param("AdbSubAccount"), point.SubAccount);
        kvFields::WriteAsForeign(insert->Param("AdbBranch"), point.Branch);
        kvFields::WriteAsInt64(insert->Param("AdbStationID"), aldInt(*orders, "StationID"));
        kvFields::WriteAsInt64(insert->Param("AdbRefID"), order);
        Int64 staged = 0;
        if (ExecuteCMD(*insert) && !insert->Done()) {
            staged = kvFields::ReadAsInt64(insert->Fields()->Items(0));
            insert->Close();
            kvFields::WriteAsInt64(lines->Param("ID"), order);
            Integer number = 0;
            while (CurlCMD(*lines)) {
                kvFields::WriteAsInt64(item->Param("AdtmMaster"), staged);
                kvFields::WriteAsInteger(item->Param("AdtmNumber"), number++);
                const Integer material = static_cast<Integer>(aldInt(*lines, "MenuItemID"));
                kvFields::WriteAsForeign(item->Param("AdtmElement"), material);
                kvFields::WriteAsForeign(item->Param("AdtmUnity"), MatUnits().BaseUntID(material));
                kvFields::WriteIsNull(item->Param("AdtmCategory"), true);
                kvFields::WriteIsNull(item->Param("AdtmVariety"), true);
                kvFields::WriteAsDouble(item->Param("AdtmSize"), 1);
                aldCopyMoney(*item, "AdtmQnt", *lines, "Quantity");
                aldCopyMoney(*item, "AdtmPrice", *lines, "MenuItemUnitPrice");
                kvFields::WriteAsCurrency(item->Param("AdtmDiscountRate"), Currency());
                aldCopyMoney(*item, "AdtmDiscount", *lines, "DiscountAmountUsed");
                kvFields::WriteAsString(item->Param("AdtmDiscountText"),
                                        kvFields::ReadAsString(lines->Field("DiscountText")));
                kvFields::WriteIsNull(item->Param("AdtmNote"), true);
                ExecuteCMD(*item);
                item->Close();
            }
        } else {
            // Staged by a run whose store commit failed: only marked again.
            insert->Close();
            std::unique_ptr<TkvcSQLCommand> known = CreateCMD(firm);
            known->SetSQLText(sStagedAldBill);
            kvFields::WriteAsInteger(known->Param("AdbPos"), point.ID);
            kvFields::WriteAsInt64(known->Param("AdbRefID"), order);
            if (ExecuteCMD(*known) && !known->Done()) staged = kvFields::ReadAsInt64(known->Fields()->Items(0));
        }
        marks.Items.emplace_back(staged, order);
        (void)rtl::CheckSynchronize();
    }
    orders.reset();
    marks.Write(vStore, "MarkOrder", "GID", "OID");
}

void TaldSyncer::SyncVoidOrders(TaldSyncData& vData, TaldStore& vStore) {
    prmClasses::LogWriteln("Sync Void Bills");
    std::unique_ptr<TkvcSQLCommand> voids = vStore.Command("NewVoids");
    TaldMarks marks;
    std::unique_ptr<TkvcSQLCommand> update = CreateCMD(*vData.PGTR);
    update->SetSQLText(sVoidAldBill);
    while (CurlCMD(*voids)) {
        kvFields::WriteAsString(update->Param("AdbVoidText"), kvFields::ReadAsString(voids->Field("VoidReason")));
        kvFields::WriteAsForeign(update->Param("AdbPos"), vData.Pos.ID);
        kvFields::WriteAsForeign(update->Param("AdbRefID"), aldInt(*voids, "OrderID"));
        ExecuteCMD(*update);
        update->Close();
        marks.Items.emplace_back(0, aldInt(*voids, "AutoID"));
    }
    voids.reset();
    marks.Write(vStore, "MarkVoid", "", "ID");
}

void TaldSyncer::SyncDiscrepancy(TaldSyncData& vData, TaldStore& vStore) {
    prmClasses::LogWriteln("Sync Discrepancy");
    const TAldPosesRec& point = vData.Pos;
    TkvcSQLTransaction& firm = *vData.PGTR;
    std::unique_ptr<TkvcSQLCommand> sessions = vStore.Command("NewCashiers");
    TaldMarks marks;
    std::unique_ptr<TkvcSQLCommand> insert = CreateCMD(firm);
    insert->SetSQLText(sInsertAldCashier);
    while (CurlCMD(*sessions)) {
        const Int64 cashier = aldInt(*sessions, "CashierID");
        const TDateTime signIn = kvFields::ReadAsDateTime(sessions->Field("SignInDateTime"));
        kvFields::WriteAsForeign(insert->Param("AdcPos"), point.ID);
        kvFields::WriteAsDateTime(insert->Param("AdcDate"), aldBusinessDay(signIn, point.HourShift));
        kvFields::WriteAsForeign(insert->Param("AdcEmployee"), aldInt(*sessions, "EmployeeID"));
        kvFields::WriteAsForeign(insert->Param("AdcCashTray"), aldInt(*sessions, "CashTrayID"));
        aldCopyDate(*insert, "AdcSignInDate", *sessions, "SignInDateTime");
        aldCopyMoney(*insert, "AdcStartAmount", *sessions, "RegisterStartAmount");
        aldCopyDate(*insert, "AdcSignOutDate", *sessions, "SignOutDateTime");
        aldCopyMoney(*insert, "AdcEndAmount", *sessions, "RegisterEndAmount");
        aldCopyMoney(*insert, "AdcDiscrepancy", *sessions, "DiscrepancyAmount");
        kvFields::WriteAsString(insert->Param("AdcNote"), kvFields::ReadAsString(sessions->Field("DiscrepancyNotes")));
        kvFields::WriteAsForeign(insert->Param("AdcManager"), aldInt(*sessions, "ManagerEmployeeID"));
        kvFields::WriteIsNull(insert->Param("AdcVoucher"), true);
        kvFields::WriteAsForeign(insert->Param("AdcStationID"), aldInt(*sessions, "StationID"));
        kvFields::WriteAsForeign(insert->Param("AdcRefID"), cashier);
        Int64 staged = 0;
        if (ExecuteCMD(*insert) && !insert->Done()) {
            staged = kvFields::ReadAsInt64(insert->Fields()->Items(0));
        } else {
            std::unique_ptr<TkvcSQLCommand> known = CreateCMD(firm);
            known->SetSQLText(sStagedAldCashier);
            kvFields::WriteAsInteger(known->Param("AdcPos"), point.ID);
            kvFields::WriteAsInt64(known->Param("AdcRefID"), cashier);
            if (ExecuteCMD(*known) && !known->Done()) staged = kvFields::ReadAsInt64(known->Fields()->Items(0));
        }
        insert->Close();
        marks.Items.emplace_back(staged, cashier);
    }
    sessions.reset();
    marks.Write(vStore, "MarkCashier", "GID", "CID");
}
