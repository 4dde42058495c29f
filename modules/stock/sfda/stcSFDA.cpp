/*
 * Reports bills to the track-and-trace service and records the outcomes as rows of "Bonds".
 * Process takes a lock, FindBills picks the bills still open, ReadBills loads what a notification
 * needs, and ReportBill sends each one. The bonds steer the next run: BILL and BILL.NOBARCODES
 * keep a bill out, while ERROR.BILL or no bond leaves it to be tried again. One client serves the
 * entire run, with its user and password set anew before each sending.
 */
#include "modules/stock/sfda/stcSFDA.h"

#include "modules/stock/sfda/sfdaClasses.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmPostgre.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmClasses.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <unordered_set>

namespace {

// The advisory lock of the syncer's run.
constexpr Integer sfdaLockClass = -98;
// Class and id together name the lock, so locking and unlocking must use the same pair.
constexpr Integer sfdaLockID = -1;

// FindBills spells this guid out in its SQL text. The two must agree, or bills already reported
// would be found again.
constexpr std::string_view sfdaBondGuid = "SFDA";

// The kinds of the bills reported.
const std::vector<std::string>& sfdaBillGuids() {
    // Each kind here has its action in GuidToAction. One added without an action would end as
    // saNone with no bond, and its barcoded bills would come up again in every run.
    static const std::vector<std::string> guids{"BuyBill", "SaleBill", "RetBuyBill", "RetSaleBill", "TransBill"};
    return guids;
}

// Releases the run's lock when the run ends, however it ends.
class TsfdaRunLock {
public:
    explicit TsfdaRunLock(TkvcSQLTransaction& vTransaction) : FTransaction(vTransaction) {}
    ~TsfdaRunLock() {
        // An exception leaving a destructor would end the program, so a failed unlock is just
        // logged.
        try {
            (void)prmPostgre::pgAdvisoryUnlock(FTransaction, sfdaLockClass, sfdaLockID);
        } catch (const std::exception& e) {
            // The lock goes with the connection's session in any case.
            prmClasses::LogWriteln(std::string("Cannot release the track-and-trace lock: ") + e.what());
        }
    }
    // A copy would release the lock a second time, possibly while the run is still going on.
    TsfdaRunLock(const TsfdaRunLock&) = delete;
    TsfdaRunLock& operator=(const TsfdaRunLock&) = delete;

private:
    TkvcSQLTransaction& FTransaction;
};

// The status text of the run, hidden at its end.
class TsfdaRunStatus {
public:
    explicit TsfdaRunStatus(const TObject* vSender) : FSender(vSender) { prmEngines::ShowStatus("Sync Data", FSender); }
    ~TsfdaRunStatus() {
        // Nothing may escape here either, as the destructor may be running because of another
        // error.
        try {
            prmEngines::HideStatus(FSender);
        } catch (const std::exception&) {
        }
    }
    TsfdaRunStatus(const TsfdaRunStatus&) = delete;
    TsfdaRunStatus& operator=(const TsfdaRunStatus&) = delete;

private:
    const TObject* FSender;
};

// The run's elapsed time in the log, also after an error.
class TsfdaRunTick {
public:
    TsfdaRunTick() { prmClasses::LogBeginTick(); }
    ~TsfdaRunTick() {
        try {
            (void)prmClasses::LogEndTick("sfdaSyncer");
        } catch (const std::exception&) {
        }
    }
    // A copy would end the same tick twice.
    TsfdaRunTick(const TsfdaRunTick&) = delete;
    TsfdaRunTick& operator=(const TsfdaRunTick&) = delete;
};

// Builds a PostgreSQL array literal: 3 and 7 give "{3,7}", no values give "{}". Integers need no
// quoting inside it.
std::string sfdaIntArray(const std::vector<Integer>& vValues) {
    std::string text = "{";
    for (size_t i = 0; i < vValues.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(vValues[i]);
    }
    return text + "}";
}

// Stands in for a missing value alone: an empty text with count 13 gives thirteen zeros, but a
// shorter text is not padded.
std::string sfdaOrZeros(const std::string& vValue, size_t vCount) {
    return vValue.empty() ? std::string(vCount, '0') : vValue;
}

} // namespace

// --- TsfdaSyncInfo -------------------------------------------------------------------------

bool TsfdaSyncInfo::IsSFDABarcodes() const {
    // One barcode with the GS1 group separator is enough for the bill to count. BuildProductList
    // then passes on all its barcodes, including those without the separator.
    for (const std::string& barcode : Barcodes)
        if (barcode.find(gs1GroupSeparator) != std::string::npos) return true;
    return false;
}

// --- TstcSFDAApp ---------------------------------------------------------------------------

TstcSFDAApp::TstcSFDAApp() : TsfdaApp("", ""), FSettings(rtl::New<TsfdaSettings>()) {}

TstcSFDAApp::~TstcSFDAApp() = default;

// --- TsfdaBondsHelper ----------------------------------------------------------------------

bool TsfdaBondsHelper::ItemsError(const TvqeBonds& Self) {
    for (Integer i = 0; i < Self.Count(); ++i) {
        // Bonds without JSON data are passed over and count as free of errors.
        const TDON_Object* data = Self.Items(i).GetJsonData();
        if (data != nullptr && TJSONValueHelper::GetAsBoolean(data, "ItemsError")) return true;
    }
    return false;
}

// --- TsfdaSyncer ---------------------------------------------------------------------------

void TsfdaSyncer::Process(const TsfdaSyncProc& vCallback) {
    if (!vCallback) throw EArgumentException("TsfdaSyncer.Process: the callback must be given");
    // Each bill's bond is committed on its own; a transaction started by the
    // caller would hold them all, and stay open across the service's calls.
    if (FTransaction.Active()) throw Exception("Cannot synchronise bills inside a started transaction");
    // Locals are destroyed in reverse order: the elapsed time is logged first, then the lock is
    // released, and the status is hidden last. As the status comes before the lock attempt, it is
    // also hidden when the lock is refused.
    const TsfdaRunStatus status(this);
    // The attempt does not wait. A second syncer logs and leaves, so two runs never report the
    // same bill side by side.
    if (!prmPostgre::pgTryAdvisoryLock(FTransaction, sfdaLockClass, sfdaLockID)) {
        prmClasses::LogErr("Lock Fail");
        return;
    }
    // Created only once the lock is held, so a refused run does not try to release it.
    const TsfdaRunLock lock(FTransaction);
    const TsfdaRunTick tick;
    // The client starts with no user or password and brings its own settings; finding, reading and
    // reporting all use that one object.
    std::unique_ptr<TstcSFDAApp> app = rtl::New<TstcSFDAApp>();
    const std::vector<Int64> ids = FindBills(app->Settings());
    if (ids.empty()) return;
    for (const TsfdaSyncInfo& info : ReadBills(app->Settings(), ids)) {
        ReportBill(*app, info);
        // The callback also gets bills that ReportBill left unsent, for instance for want of a
        // login. An error from either call ends the run, but bonds written before it stay.
        vCallback(info);
    }
}

std::vector<Int64> TsfdaSyncer::FindBills(const TsfdaSettings& vSettings) {
    const std::vector<Integer> warehouses = vSettings.EnumWarehouses();
    TvqeSession* session = vqeSession();
    if (warehouses.empty() || session == nullptr) return {};
    // Bills refer to their kind by number, so the guids are first turned into the numbers that
    // "BilMuniment" is compared with.
    const TArrList<Integer> found = session->Muniments().EnumGuids(sfdaBillGuids());
    std::vector<Integer> kinds;
    for (Int64 i = 0; i < found.Count(); ++i)
        kinds.push_back(found.GetItems(i));
    if (kinds.empty()) return {};

    TSQLGather gather("Bills");
    gather.RegisterField("BilID");
    const std::string whr = sfdaIntArray(warehouses);
    // The brackets hold the "or" together; without them it would let bills past the kind, date and
    // bond conditions. A transfer from warehouse 3 to 7 is found even when just 7 has a login.
    gather.OpenBrackets();
    gather.FilterAny("BilWarehouse", whr);
    gather.FilterAny("BilToWarehouse", whr, "=", "or");
    gather.CloseBrackets("and");
    gather.FilterAny("BilMuniment", sfdaIntArray(kinds));
    // The start date itself is included.
    gather.FilterDate("BilDate", vSettings.StartDate(), ">=");
    // ERROR.BILL is absent from these names on purpose of retrying: a bill refused once is picked
    // again by the next run.
    gather.FilterCustom(TSQLText("not (\"BilID\" = any(select \"BndID\" from \"Bonds\" where \"BndGuid\" = 'SFDA' and "
                                 "\"BndName\" = any('{BILL,BILL.NOBARCODES}')))"));
    gather.RegisterOrder("BilID");

    std::vector<Int64> ids;
    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(gather.MakeSelectSQL().str());
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        ids.push_back(kvFields::ReadAsInt64(command->Fields()->Items(0)));
    return ids;
}

std::vector<TsfdaSyncInfo> TsfdaSyncer::ReadBills(const TsfdaSettings& vSettings, const std::vector<Int64>& vIDs) {
    std::vector<TsfdaSyncInfo> bills;
    if (vIDs.empty()) return bills;
    TSQLGather gather("Bills");
    gather.RegisterField(std::vector<TSQLName>{"BilID", "BilDate", "BilMuniment", "BilWarehouse", "BilToWarehouse",
                                               "BilAccount", "MunName", "MunGuid", "BtmBarcode"});
    // "DscData" is joined three times, so each value needs its own alias, and the names given here
    // are those read back below. With left joins a bill lacking a value still comes through.
    gather.RegisterField(TSQLText("gln.\"DscdValue\""), {}, false, "DscGLN");
    gather.RegisterField(TSQLText("nid.\"DscdValue\""), {}, false, "DscNID");
    gather.RegisterField(TSQLText("did.\"DscdValue\""), {}, false, "DscDID");
    gather.RegisterJoin(TSQLText("left join \"Muniments\" on \"MunID\" = \"BilMuniment\""));
    gather.RegisterJoin(
        TSQLText("left join \"DscData\" gln on gln.\"DscdGuid\" = 'Elements' and gln.\"DscdDescriptor\" "
                 "= %d and gln.\"DscdID\" = \"BilAccount\""),
        {vSettings.DscGLN()});
    gather.RegisterJoin(TSQLText("left join \"DscData\" nid on nid.\"DscdGuid\" = 'Bills' and nid.\"DscdDescriptor\" = "
                                 "%d and nid.\"DscdID\" = \"BilID\""),
                        {vSettings.DscNationalID()});
    gather.RegisterJoin(TSQLText("left join \"DscData\" did on did.\"DscdGuid\" = 'Bills' and did.\"DscdDescriptor\" = "
                                 "%d and did.\"DscdID\" = \"BilID\""),
                        {vSettings.DscDoctorID()});
    // Gathering the barcodes into one array gives one row for a bill instead of one for each item,
    // in item order. Automatic items and null barcodes are left out; the aggregate still yields a
    // row when no item remains.
    gather.RegisterJoin(TSQLText("left join lateral (select array_agg(\"BtmBarcode\" order by \"BtmNumber\") "
                                 "\"BtmBarcode\" from \"BilItems\" where \"BtmMaster\" = \"BilID\" and not "
                                 "coalesce(\"BtmIsAuto\", false) and \"BtmBarcode\" is not null) ss on true"));
    gather.FilterAny("BilID", vIDs);
    gather.RegisterOrder("BilID");

    std::unique_ptr<TkvcSQLCommand> command = FTransaction.CreateCommand(gather.MakeSelectSQL().str());
    std::unordered_set<Int64> seen;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const TkvcFields& fields = *command->Fields();
        TsfdaSyncInfo info;
        info.ID = kvFields::ReadAsInt64(fields.Field("BilID"));
        // Several matching "DscData" rows would repeat a bill. The first row wins, as a second
        // would report the bill twice.
        if (!seen.insert(info.ID).second) continue;
        info.Mun = kvFields::ReadAsInteger(fields.Field("BilMuniment"));
        info.Whr = kvFields::ReadAsInteger(fields.Field("BilWarehouse"));
        info.MunGuid = kvFields::ReadAsString(fields.Field("MunGuid"));
        info.MunName = kvFields::ReadAsString(fields.Field("MunName"));
        info.Date = kvFields::ReadAsDateTime(fields.Field("BilDate"));
        info.GLN = kvFields::ReadAsString(fields.Field("DscGLN"));
        info.NID = kvFields::ReadAsString(fields.Field("DscNID"));
        info.DID = kvFields::ReadAsString(fields.Field("DscDID"));
        info.Barcodes = stcSFDA::SplitArrayText(kvFields::ReadAsString(fields.Field("BtmBarcode")));
        // A transfer names the receiving warehouse, so its GLN comes from that warehouse's login
        // and replaces the account's. Without such a login it is empty and later becomes zeros.
        if (info.MunGuid == "TransBill")
            info.GLN = vSettings.WhrGLN(kvFields::ReadAsInteger(fields.Field("BilToWarehouse")));
        bills.push_back(std::move(info));
    }
    return bills;
}

void TsfdaSyncer::WriteBond(const std::string& vName, Int64 vID, const std::string& vData) {
    // One statement of its own level: committed at once.
    prmDB::TRExecute(
        FTransaction,
        [&](TkvcSQLCommand& Command) {
            // The name is part of the key. A second ERROR.BILL for bill 42 overwrites the first,
            // while a later BILL is added beside it.
            Command.SetSQLText("insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values "
                               "(?Guid, ?Name, ?ID, ?Data) on conflict (\"BndGuid\", \"BndName\", \"BndID\") do "
                               "update set \"BndData\" = excluded.\"BndData\"");
            kvFields::WriteAsString(Command.Param("Guid"), std::string(sfdaBondGuid));
            kvFields::WriteAsString(Command.Param("Name"), vName);
            kvFields::WriteAsInt64(Command.Param("ID"), vID);
            kvFields::WriteAsString(Command.Param("Data"), vData);
            (void)Command.Execute(false);
        },
        false);
}

// Returning without a bond leaves the bill open for the next run; that is how a missing login or
// an unreadable password is retried once the settings are put right.
void TsfdaSyncer::ReportBill(TstcSFDAApp& vApp, const TsfdaSyncInfo& vInfo) {
    // Tested before the login, so a bill without such barcodes is closed even when its warehouse
    // has none.
    if (!vInfo.IsSFDABarcodes()) {
        WriteBond("BILL.NOBARCODES", vInfo.ID, "");
        return;
    }
    const TJSONObject* login = vApp.Settings().WhrLogin(vInfo.Whr);
    if (login == nullptr) {
        // Found through its destination: its own warehouse has no login to send it with.
        prmClasses::LogErr("missing warehouse [%d]", {vInfo.Whr});
        return;
    }
    std::string pass;
    try {
        pass = TsfdaSettings::LoginPass(login);
    } catch (const Exception&) {
        prmClasses::LogErr("Cannot decipher the track-and-trace password of warehouse [%d]", {vInfo.Whr});
        return;
    }
    // The flag of the sending warehouse's login decides whether a sale goes out as a dispatch or a
    // pharmacy sale.
    const TsfdaAction action = TsfdaSettings::GuidToAction(TsfdaSettings::LoginIsWarehouse(login), vInfo.MunGuid);
    if (action == saNone) return;
    // The client is shared by all bills, so the user and password must be set before each call.
    vApp.SetUser(TsfdaSettings::LoginUser(login));
    vApp.SetPass(pass);
    const std::unique_ptr<TProductList> list = stcSFDA::BuildProductList(vInfo);
    std::unique_ptr<TProductList> result;
    switch (action) {
    case saPharmacySale:
        result = vApp.PharmacySale(*list);
        break;
    case saPharmacySaleCancel:
        result = vApp.PharmacySaleCancel(*list);
        break;
    case saDispatch:
        result = vApp.DispatchList(*list);
        break;
    case saDispatchCancel:
        result = vApp.DispatchCancel(*list);
        break;
    case saAccept:
        result = vApp.Accept(*list);
        break;
    case saReturn:
        result = vApp.Return(*list);
        break;
    case saTransfer:
        result = vApp.Transfer(*list);
        break;
    case saNone:
        return;
    }
    // The shared client does not keep this password after the call; the next bill sent sets its
    // own.
    vApp.SetPass("");
    if (result == nullptr) return;
    // The notification id alone decides whether the bill is closed; the full result is kept as the
    // bond's data in both cases.
    WriteBond(result->NOTIFICATIONID.empty() ? "ERROR.BILL" : "BILL", vInfo.ID, result->AsJsonText());
    // Independent of the bond's name: a result with both an id and a message closes the bill and
    // is still logged.
    if (!result->ErrorMessage.empty()) prmClasses::LogErr("Error %s[%d]", {vInfo.MunName, vInfo.ID});
}

// --- free routines -------------------------------------------------------------------------

namespace stcSFDA {

std::unique_ptr<TProductList> BuildProductList(const TsfdaSyncInfo& vInfo) {
    std::unique_ptr<TProductList> list = rtl::New<TProductList>();
    list->GLN = sfdaOrZeros(vInfo.GLN, 13);
    list->DOCTORID = sfdaOrZeros(vInfo.DID, 20);
    list->PATIENTNATIONALID = sfdaOrZeros(vInfo.NID, 20);
    // The bill's own number serves as prescription id: bill 1042 gives "1042".
    list->PRESCRIPTIONID = std::to_string(vInfo.ID);
    list->PRESCRIPTIONDATE = vInfo.Date;
    for (const std::string& barcode : vInfo.Barcodes)
        (void)list->AddProduct(barcode);
    return list;
}

// Reads PostgreSQL's text form of a one-dimensional array: {A1,"B,2"} gives A1 and B,2. An
// unquoted NULL would come out as the text NULL, but the query in ReadBills leaves nulls out.
std::vector<std::string> SplitArrayText(std::string_view vText) {
    std::vector<std::string> items;
    if (vText.size() < 2 || vText.front() != '{' || vText.back() != '}') return items;
    const std::string_view body = vText.substr(1, vText.size() - 2);
    // Without this exit "{}" would yield one empty item from the final push below.
    if (body.empty()) return items;
    std::string item;
    bool quoted = false;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (quoted) {
            // A backslash inside quotes takes the next character as it stands, and stepping over
            // it keeps an escaped quote from ending the item.
            if (c == '\\' && i + 1 < body.size())
                item += body[++i];
            else if (c == '"')
                quoted = false;
            else
                item += c;
        } else if (c == '"') {
            // The quote itself is not stored; until the closing one, commas belong to the item.
            quoted = true;
        } else if (c == ',') {
            items.push_back(std::move(item));
            // A moved-from string has no specified content, so it is emptied before the next item.
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it and must be added here.
    items.push_back(std::move(item));
    return items;
}

} // namespace stcSFDA
