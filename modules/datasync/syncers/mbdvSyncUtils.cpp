/*
 * Imports the pending rows of "MobileData" into the firm as bills, payments and quotations, and
 * marks each imported row with the journal of its document. Execute takes the advisory lock and
 * collects the ids; SyncRows loads the lookups, reads the rows and runs them one by one. For a
 * row, SyncData sets the session variable and picks the writer by the document kind, then MarkRow
 * stores the journal. A journal of 0 leaves the row pending, while an exception ends the run.
 * Invoices linked to a bill are collected in FLinkedInvoices and reported after the row's step has
 * ended.
 */
#include "modules/datasync/syncers/mbdvSyncUtils.h"
#include "modules/datasync/records/dasPosting.h"
#include "modules/datasync/records/vqfxSyncConsts.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/kinds/vqaClassesPayments.h"
#include "modules/accounting/agent/vqaClassesWriter.h"
#include "modules/orders/records/ordClassesAgent.h"
#include "modules/orders/records/ordClassesKinds.h"
#include "modules/orders/records/ordClassesWriter.h"
#include "modules/stock/einvoice/stcEInvoice.h"
#include "modules/stock/einvoice/stcZatcaEInvoice.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/kvDON.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcPostgre.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlScope.h"

#include <cmath>
#include <memory>
#include <string>

namespace {

using dasPosting::FirstOf;
using namespace vqfxSyncConsts;

// The syncer's constructor binds its agent reference through this, so a syncer cannot be made
// while the agent is closed and its methods need no null test.
TdasAgent& mbdvAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}

// Needed on the way to a payment only. SyncRows reads the base currency without it and goes on
// when accounting is not open.
TAccAgent& mbdvAccounting() {
    TAccAgent* accounting = vqaClasses::AccAgent();
    if (accounting == nullptr) throw Exception("The devices' payments need the accounting agent");
    return *accounting;
}

// These four kinds share SyncBill; which side of the trade they are on comes from the direction of
// the bill kind found for them.
bool mbdvIsBillKind(Integer vKind) {
    return vKind == mkSale || vKind == mkRetSale || vKind == mkBuy || vKind == mkRetBuy;
}

// Rows of suspended devices and rows their device deleted are not imported.
const char* const sMbdvPending =
    "select d.\"MbdtID\", d.\"MbdtIsDeleted\", v.\"MbdvSuspend\" from \"MobileData\" d left join \"MobileDevices\" v on "
    "v.\"MbdvID\" = d.\"MbdtDevice\" where not d.\"MbdtIsSynced\" and d.\"MbdtJournal\" is null order by d.\"MbdtID\"";

// The ids arrive as the text of a database array, such as "{12,15}". The pending test is not
// repeated, since sMbdvPending chose them under the same advisory lock.
const char* const sMbdvRows =
    "select \"MbdtID\", \"MbdtGuid\", \"MbdtDevice\", \"MbdtAccount\", \"MbdtSubAccount\", \"MbdtDealer\", "
    "\"MbdtWarehouse\", \"MbdtCount\", \"MbdtTotal\", \"MbdtDoc\", \"MbdtNote\", \"MbdtIsCash\", \"MbdtIsBank\", "
    "\"MbdtCreateDate\", \"MbdtItems\", \"MbdtNumberID\", \"MbdtEInvoice\" from \"MobileData\" where \"MbdtID\" = "
    "any(cast(?IDs as bigint[])) order by \"MbdtID\"";

// The journal and the mark in one statement: a row is imported once. It
// answers no row, so that it goes to the server with the row's commit.
const char* const sMbdvMarkRow =
    "update \"MobileData\" set \"MbdtJournal\" = ?MbdtJournal, \"MbdtIsSynced\" = true where \"MbdtID\" = ?MbdtID";

// The row's session variable; no column, so that it goes to the server with
// the row's first document.
const char* const sMbdvSetSession = "select from procSetLocalVariable('SesID', ?Value)";

// Currency and rate come from the caller, not from the row: amounts are booked in the firm's base
// currency. The device is not looked up here; SyncRows does that once all rows are read.
void mbdvReadRow(const TkvcSQLCommand& vRow, TmbdvData& vData, Integer vCur, double vEqu) {
    vData = TmbdvData();
    vData.ID = kvFields::ReadAsInt64(vRow.Field("MbdtID"));
    vData.Guid = kvFields::ReadAsString(vRow.Field("MbdtGuid"));
    vData.DeviceID = kvFields::ReadAsInteger(vRow.Field("MbdtDevice"));
    vData.Items = kvFields::ReadAsString(vRow.Field("MbdtItems"));
    vData.Doc = kvFields::ReadAsString(vRow.Field("MbdtDoc"));
    vData.Note = kvFields::ReadAsString(vRow.Field("MbdtNote"));
    vData.Account = kvFields::ReadAsInteger(vRow.Field("MbdtAccount"));
    // The time of day is dropped, so a row created at 14:35 is booked on its day alone.
    vData.Date = rtl::DateOf(kvFields::ReadAsDateTime(vRow.Field("MbdtCreateDate")));
    vData.Cur = vCur;
    vData.Equ = vEqu;
    vData.Warehouse = kvFields::ReadAsInteger(vRow.Field("MbdtWarehouse"));
    vData.SubAccount = kvFields::ReadAsInteger(vRow.Field("MbdtSubAccount"));
    vData.AccDealer = kvFields::ReadAsInteger(vRow.Field("MbdtDealer"));
    // The document kind is not a column of its own but is derived from the row's guid; SyncData,
    // stcMunItem and PayMunID all branch on it.
    vData.Muniment = vqfxMunID(vData.Guid);
    vData.EInvID = kvFields::ReadAsInt64(vRow.Field("MbdtEInvoice"));
    vData.Total = kvFields::ReadAsCurrency(vRow.Field("MbdtTotal"));
    vData.Count = kvFields::ReadAsInteger(vRow.Field("MbdtCount"));
    vData.IsCash = kvFields::ReadAsBoolean(vRow.Field("MbdtIsCash"));
    vData.IsBank = kvFields::ReadAsBoolean(vRow.Field("MbdtIsBank"));
    vData.NumberID = kvFields::ReadAsString(vRow.Field("MbdtNumberID"));
}

// The log-in's own Sessions row; 0 without a logged-in user.
Int64 LoginSession(const TvqeSession& vSession) {
    const TUserItem* login = vSession.LoginUser();
    return login != nullptr ? login->SessionID : 0;
}

// Why a row's lines cannot be booked, "" when they can: its MbdtItems must
// be a whole JSON object whose "Items" is a list of objects, each with a
// numeric "Qnt" and "Price" whose product fits an amount.
std::string mbdvItemsFault(const std::string& vItems) {
    std::unique_ptr<TDON_Pair> root;
    try {
        // A parse error is turned into a reason here. Let out as an exception, it would end the
        // whole run instead of holding back this one row.
        root = kvDON::JsonParseString(vItems, {});
    } catch (const std::exception& E) {
        return "MbdtItems is not whole JSON (" + std::string(E.what()) + ")";
    }
    // A cast of a null pointer gives null, so this one test covers both a missing root and a root
    // that is not an object. The list and the numbers below are tested in the same way.
    const auto* object = dynamic_cast<const TDON_Object*>(root != nullptr ? root->Value() : nullptr);
    if (object == nullptr) return "MbdtItems is not an object";
    const TDON_Pair* list = object->FindPair("Items");
    const auto* items = dynamic_cast<const TDON_Array*>(list != nullptr ? list->Value() : nullptr);
    if (items == nullptr) return "MbdtItems holds no list of items";
    // The largest amount a Currency holds, with room for the tax.
    constexpr double cMaxAmount = 9.0e13;
    for (Int64 i = 0; i < items->Count(); ++i) {
        const auto* item = dynamic_cast<const TDON_Object*>(items->Item(i));
        // Items are counted from 1 in the reasons, as in the log lines of SyncBill.
        const std::string line = "item " + std::to_string(i + 1);
        if (item == nullptr) return line + " is not an object";
        double product = 1;
        for (const char* name : {"Qnt", "Price"}) {
            const TDON_Pair* pair = item->FindPair(name);
            const auto* number = dynamic_cast<const TDON_Number*>(pair != nullptr ? pair->Value() : nullptr);
            if (number == nullptr) return line + ": " + name + " is not a number";
            const double value = number->Value();
            // The test for a finite value is needed besides the limit, because a comparison with
            // NaN is false and would let it pass.
            if (!std::isfinite(value) || std::fabs(value) > cMaxAmount) return line + ": " + name + " is out of range";
            product *= value;
        }
        // Two factors within the limit can still give too much: 100000000 x 10000000 is 1e15,
        // above 9e13.
        if (std::fabs(product) > cMaxAmount) return line + ": Qnt x Price is out of range";
    }
    return {};
}

// A row whose lines cannot be booked is refused: it stays pending, logged.
Int64 mbdvRefuse(const TmbdvData& vData, const std::string& vReason) {
    prmClasses::LogWriteln("Mobile row %d [%s-%s] refused, it waits: %s",
                           {vData.ID, vData.Device != nullptr ? vData.Device->Name() : std::string(), vData.NumberID,
                            vReason});
    // This 0 stands in the place of the journal: the writers return it as their result, and
    // SyncRows then leaves the row unmarked.
    return 0;
}

// Pairs the status display and the log's time measure with the scope of the run, so both also end
// when Execute leaves early without the lock or by an exception.
struct TmbdvStatus {
    TmbdvStatus() {
        prmEngines::ShowStatus(prmLangs::_("syncplug->msgSyncData"));
        prmClasses::LogBeginTick();
    }
    ~TmbdvStatus() {
        prmClasses::LogEndTick("sync data");
        prmEngines::HideStatus();
    }
    TmbdvStatus(const TmbdvStatus&) = delete;
    TmbdvStatus& operator=(const TmbdvStatus&) = delete;
};

} // namespace

// ---- the row ---------------------------------------------------------------------------------------

TstcBaseBillMuniment* TmbdvData::stcMunItem() const {
    // The device is tested first because the profile is read through it. Payments and quotations
    // have no bill kind and get null, as does a profile that names none; SyncBill turns null into
    // an error.
    if (Device == nullptr) return nullptr;
    const TvqfxDeviceData& profile = Profile();
    Integer kind = 0;
    switch (Muniment) {
    case mkSale:
        kind = profile.MunSale();
        break;
    case mkRetSale:
        kind = profile.MunRetSale();
        break;
    case mkBuy:
        kind = profile.MunBuy();
        break;
    case mkRetBuy:
        kind = profile.MunRetBuy();
        break;
    default:
        return nullptr;
    }
    // Null is also the answer while the stock agent is not open, so a caller cannot tell that
    // apart from a kind that was not found.
    TstcAgent* stock = stcClasses::stcAgent();
    return stock == nullptr || kind == 0 ? nullptr : stock->FindBilMuniment(kind);
}

Integer TmbdvData::PayMunID() const {
    if (Device == nullptr) return 0;
    const TvqfxDeviceData& profile = Profile();
    // The bank flag counts for a sale alone. A returned sale and a purchase both use the debit
    // payment kind, a returned purchase the credit one. So a sale with IsBank takes
    // MunBankPayment, but a returned sale with IsBank still takes MunDebitPayment.
    switch (Muniment) {
    case mkSale:
        return IsBank ? profile.MunBankPayment() : profile.MunCreditPayment();
    case mkRetSale:
    case mkDebitPayment:
    case mkBuy:
        return profile.MunDebitPayment();
    case mkCreditPayment:
    case mkRetBuy:
        return profile.MunCreditPayment();
    default:
        return 0;
    }
}

TPaymentMuniment* TmbdvData::PayMunItem() const {
    // The id is tested before the accounting agent is asked for, so a device without a payment
    // kind yields null here and not the error about the missing agent.
    const Integer id = PayMunID();
    return id == 0 ? nullptr : vqaClasses::FindPayMuniment(mbdvAccounting(), id);
}

// ---- the run ---------------------------------------------------------------------------------------

TmbdvSyncer::TmbdvSyncer() : FAgent(mbdvAgent()) {}

TmbdvSyncer::~TmbdvSyncer() = default;

void TmbdvSyncer::Execute() {
    const TmbdvStatus status;
    TvqeSession& session = *FAgent.Session();
    // The attempt does not wait: when another run holds the lock, this one logs it and leaves, and
    // the rows stay for a later run.
    if (!session.TryAdvisoryLock(LockKey)) {
        prmClasses::LogWriteln("Lock Failed MobileBills");
        return;
    }
    // Declared before the try block, so the lock is held until the rows are done or the error has
    // been logged, and is given back on each way out.
    struct TUnlock {
        TvqeSession& Session;
        ~TUnlock() { (void)Session.AdvisoryUnlock(LockKey); }
    } unlock{session};
    try {
        std::string ids;
        // The ids are gathered completely before any row is imported, because the import updates
        // the same table this query reads.
        prmDB::TRExecute(*FAgent.Transaction(), [&](TkvcSQLCommand& vCommand) {
            vCommand.SetSQLText(sMbdvPending);
            for (bool row = ExecuteCMD(vCommand); row && !vCommand.Done(); row = vCommand.Next()) {
                const Int64 id = kvFields::ReadAsInt64(vCommand.Field("MbdtID"));
                if (kvFields::ReadAsBoolean(vCommand.Field("MbdtIsDeleted")) ||
                    kvFields::ReadAsBoolean(vCommand.Field("MbdvSuspend"))) {
                    prmClasses::LogWriteln("Mobile row %d waits: its device is suspended or deleted it", {id});
                    continue;
                }
                // Ids 12 and 15 become "12,15"; the braces added for SyncRows make that the array
                // text its query casts.
                ids += (ids.empty() ? "" : ",") + std::to_string(id);
            }
        }, false);
        if (ids.empty()) return;
        SyncRows("{" + ids + "}");
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("SyncMobileBills [%s] ................. Error", {std::string(E.what())});
        // SyncRows reaches its own EndRun only on success, so the failed run is cleared here
        // before the error goes on to the caller. Rows already committed in their own transactions
        // stay imported.
        EndRun();
        throw;
    }
}

// Ends the state of one run. The two commands were created on the run's transaction and are
// dropped, so that the next run makes its own; the lookups are dropped so that it reads fresh
// ones.
void TmbdvSyncer::EndRun() {
    FRowOwnsTransaction = false;
    FSessionCMD.reset();
    FMarkCMD.reset();
    FMatClasses.reset();
    FMobileDevices.reset();
    FBarcodes.reset();
}

// Works in three stages: the lookups, then all rows into memory, then the documents. No reading
// query is open any more when the first document is written.
void TmbdvSyncer::SyncRows(const std::string& vIDs) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    FBarcodes = std::make_unique<TstcBarcodeHashList>();
    FMobileDevices = std::make_unique<TvqfxDeviceList>();
    prmDB::TRExecute(
        firm,
        [&](TkvcSQLTransaction& vTR) {
            FMatClasses = std::make_unique<TMatClassesItems>(&vTR);
            if (TstcAgent* stock = stcClasses::stcAgent()) {
                FMatModels = stock->BuildMatModels();
                FAccExpenses = stock->BuildAccExpenses();
            }
            FBarcodes->Load(vTR);
            FMobileDevices->Load(vTR, "BillDevice");
        },
        false);
    // Without accounting the rows carry currency 0 and rate 1. A base currency whose rate is 0
    // also keeps the rate 1.
    Integer baseCur = 0;
    double baseEqu = 1;
    if (TAccAgent* accounting = vqaClasses::AccAgent()) {
        baseCur = accounting->BaseCur().ID;
        if (accounting->BaseCur().Equ != 0) baseEqu = accounting->BaseCur().Equ;
    }
    // The vector must not grow once the reading is done: lastRow below points into it and is
    // compared with the address of the current row.
    std::vector<TmbdvData> rows;
    prmDB::TRExecute(firm, [&](TkvcSQLCommand& vCommand) {
        vCommand.SetSQLText(sMbdvRows);
        kvFields::WriteAsString(vCommand.Param("IDs"), vIDs);
        for (bool row = ExecuteCMD(vCommand); row && !vCommand.Done(); row = vCommand.Next()) {
            rows.emplace_back();
            mbdvReadRow(vCommand, rows.back(), baseCur, baseEqu);
        }
    }, false);
    // Each row's bill, voucher and payment run the statements of the row before.
    const TVouKeptStatements kept(firm);
    // A row's session variable and mark, which answer nothing, wait for its
    // next statement that answers (the document, the commit) and go with it.
    // Not on a connection shared between threads, where another thread's call
    // could raise this run's error: there the transaction stays as it is.
    auto* pipelined = dynamic_cast<TkvcPGTransaction*>(&firm);
    // Clearing the pointer switches off every later step of the pipelining at once, as each of
    // them tests it.
    if (pipelined != nullptr && (pipelined->Connection() == nullptr || pipelined->Connection()->UseLock()))
        pipelined = nullptr;
    // The earlier setting is remembered and put back on each way out, so a caller who already
    // pipelined finds the transaction as he left it.
    const bool pipelinedBefore = pipelined != nullptr && pipelined->Pipelined();
    if (pipelined != nullptr) pipelined->SetPipelined(true);
    const rtl::TScopeExit pipelinedBack([pipelined, pipelinedBefore]() noexcept {
        if (pipelined != nullptr) pipelined->SetPipelined(pipelinedBefore);
    });
    // Not a bill device's row: it waits.
    const TmbdvData* lastRow = nullptr;
    for (TmbdvData& data : rows) {
        data.Device = FMobileDevices->Find(data.DeviceID);
        // Ends on the last row that will really be imported. Rows without a device are passed over
        // below, so the last element of the vector would be the wrong mark for the final commit.
        if (data.Device != nullptr) lastRow = &data;
    }
    // Each row is a server transaction of its own. Outside the caller's
    // transaction a row's commit begins the next row's transaction in the
    // same round trip (a retaining commit), unless invoices of the row are
    // to be reported, which runs between two rows' transactions.
    const bool rowsOwnTransactions =
        firm.Connection() != nullptr && !firm.Connection()->Transactions().IsAnyActive();
    // True while a server transaction opened by this loop is running; it decides whether the next
    // row must start one and whether a failure has one to roll back.
    bool begun = false;
    try {
        for (TmbdvData& data : rows) {
            if (data.Device == nullptr) continue;
            FLinkedInvoices.clear();
            FRowOwnsTransaction = rowsOwnTransactions;
            if (rowsOwnTransactions && !begun) {
                firm.Start();
                begun = true;
            }
            // The document and its mark share one step, so neither can stay without the other. A
            // journal of 0 skips the mark, and the row is found again by the next run.
            prmDB::TRExecute(firm, [&](TkvcSQLTransaction&) {
                const Int64 journal = SyncData(data);
                if (journal != 0) MarkRow(data.ID, journal);
            }, false);
            if (begun) {
                // Take rows A, B and C where B links an invoice. A commits and retains, B runs in
                // that transaction and commits plainly, its invoice is reported, then C starts a
                // new transaction and, being the last, ends it plainly.
                const bool retain = &data != lastRow && FLinkedInvoices.empty();
                firm.Commit(retain);
                begun = retain;
            }
            // Cleared before the reporting, which is no longer part of the row's transaction.
            FRowOwnsTransaction = false;
            ReportLinkedInvoices();
        }
    } catch (...) {
        FRowOwnsTransaction = false;
        // Only a transaction begun by this loop is rolled back; one of the caller is his to end.
        // An error of the rollback is logged and not raised, so that the first error is the one
        // rethrown.
        if (begun && firm.Active()) {
            try {
                firm.Rollback();
            } catch (const std::exception& E) {
                prmClasses::LogWriteln(std::string(E.what()));
            }
        }
        throw;
    }
    EndRun();
}

// The command is made for the first row marked and used again for the rest of the run. It runs
// inside the row's step, before its commit.
void TmbdvSyncer::MarkRow(Int64 vID, Int64 vJournal) {
    if (FMarkCMD == nullptr) FMarkCMD = FAgent.Transaction()->CreateCommand(sMbdvMarkRow);
    kvFields::WriteAsInt64(FMarkCMD->Param("MbdtJournal"), vJournal);
    kvFields::WriteAsInt64(FMarkCMD->Param("MbdtID"), vID);
    (void)ExecuteCMD(*FMarkCMD);
}

void TmbdvSyncer::SetSessionVariable(Int64 vSession) {
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    // Outside a transaction the session's own setter logs that nothing is set.
    if (!firm.Active()) return FAgent.Session()->DBSetLocalVariable("SesID", Variant(std::to_string(vSession)));
    // Kept like the mark's command, since the variable is set at least once for each row.
    if (FSessionCMD == nullptr) FSessionCMD = firm.CreateCommand(sMbdvSetSession);
    kvFields::WriteAsString(FSessionCMD->Param("Value"), std::to_string(vSession));
    (void)FSessionCMD->Execute(true);
}

void TmbdvSyncer::UpdateSession(Integer vUser) {
    TvqeSession& session = *FAgent.Session();
    // A user of -1 stands for the log-in itself; SyncData uses it to restore the variable after a
    // row.
    if (vUser == -1) {
        SetSessionVariable(LoginSession(session));
        return;
    }
    const TUserItem* login = session.LoginUser();
    // The log-in's session is entered under 0 as well as under its own id, so a device with no
    // user set is booked under the log-in. Without a logged-in user nothing is entered, and 0 has
    // to pass the user test below like any other id.
    if (FUserSessions.empty() && login != nullptr) {
        FUserSessions[0] = login->SessionID;
        FUserSessions[login->ID] = login->SessionID;
    }
    auto known = FUserSessions.find(vUser);
    if (known == FUserSessions.end()) {
        const TvqeUsers& users = session.Users();
        bool isUser = false;
        for (Integer i = 0; i < users.Count() && !isUser; ++i)
            isUser = users.Items(i).ID == vUser;
        // The test comes before the insert, so no session row is written for an id that the firm's
        // user list does not hold.
        if (!isUser)
            throw Exception(rtl::Format("The device's user %d is no user of the firm: its rows cannot be imported",
                                        {vUser}));
        Int64 created = 0;
        prmDB::TRExecute(*FAgent.Transaction(), [&](TkvcSQLCommand& vCommand) {
            vCommand.SetSQLText("insert into \"Sessions\" (\"SesUser\", \"SesAction\", \"SesIsAuto\", \"SesNote\") values "
                                "(?User, 1, true, 'Import Mobile Data') returning \"SesID\"");
            kvFields::WriteAsInteger(vCommand.Param("User"), vUser);
            if (ExecuteCMD(vCommand) && !vCommand.Done()) created = kvFields::ReadAsInt64(vCommand.Fields()->Items(0));
        }, false);
        // The new session is remembered, so further rows of the same user reuse it: ten rows of
        // one device's user insert one row into "Sessions", not ten.
        known = FUserSessions.emplace(vUser, created).first;
    }
    SetSessionVariable(known->second);
}

Int64 TmbdvSyncer::SyncData(TmbdvData& vData) {
    // Has to come before the writers, whose statements are to run under the session of the
    // device's user.
    UpdateSession(vData.Profile().User());
    // Puts the log-in's session back on each way out, which matters inside a caller's transaction,
    // where his further statements follow. A row that owns its transaction skips this, as the next
    // row sets its own session first. Errors are logged because a destructor must not throw.
    struct TSessionBack {
        TmbdvSyncer& Syncer;
        ~TSessionBack() {
            if (Syncer.FRowOwnsTransaction) return;
            try {
                Syncer.UpdateSession(-1);
            } catch (const std::exception& E) {
                prmClasses::LogWriteln(std::string(E.what()));
            }
        }
    } back{*this};
    // The value returned by the chosen writer is the journal for MarkRow, so each writer answers 0
    // to make the row wait and throws to stop the run.
    if (mbdvIsBillKind(vData.Muniment)) return SyncBill(vData);
    if (vData.Muniment == mkDebitPayment || vData.Muniment == mkCreditPayment) return SyncPayment(vData);
    // A quotation on a device without quotation kind waits, as rows of no kind do.
    if (vData.Muniment == mkQuotation && vData.Profile().MunQuotation() != 0) return SyncQuotation(vData);
    return 0;
}

// ---- the writers -----------------------------------------------------------------------------------

bool TmbdvSyncer::FillBand(const TvqeBilItem& vItem, bool vBill, TBtmBand& vBand) const {
    // The barcode decides material, unit, category and variety, while quantity, price, discount
    // and tax come from the device's item. For an unknown barcode the band is left untouched and
    // false is returned.
    const TstcBarcodeHashItem* barcode = FBarcodes->Find(vItem.Barcode());
    if (barcode == nullptr) return false;
    vBand = TBtmBand();
    vBand.Element = barcode->Element;
    vBand.Unity = barcode->Unity;
    vBand.Category = barcode->Category;
    vBand.Variety = barcode->Variety;
    vBand.UntSize = barcode->UntSize.ToDouble();
    vBand.IsService = barcode->MatIsService;
    vBand.ElmClassID = barcode->MatClass;
    vBand.ElmDirection = barcode->MatDirection;
    vBand.Barcode = vItem.Barcode();
    vBand.Qnt = vItem.Qnt();
    vBand.Price = vItem.Price().ToDouble();
    // On a bill a negative discount is a surcharge: a discount of -5 is entered as an increment of
    // 5. A quotation passes vBill as false and keeps the signed discount.
    if (!vBill || vItem.Discount() >= 0) {
        vBand.Discount = vItem.Discount();
        vBand.DiscountRate = vItem.DiscountRate();
    } else {
        vBand.Increment = -vItem.Discount();
        vBand.IncrementRate = vItem.DiscountRate();
    }
    vBand.TaxRate = vItem.TaxRate().ToDouble();
    vBand.Tax = vItem.Tax();
    vBand.Note = vItem.Note();
    return true;
}

Int64 TmbdvSyncer::SyncBill(TmbdvData& vData) {
    TstcBaseBillMuniment* kind = vData.stcMunItem();
    if (kind == nullptr)
        throw Exception(rtl::Format("%s[%s-%s]: the device names no bill kind for %s",
                                    {vData.Note, vData.Device->Name(), vData.NumberID, vData.Guid}));
    // Checked before the items are read into typed lines, so the loop below can count on a number
    // for the quantity and price of each item.
    if (const std::string fault = mbdvItemsFault(vData.Items); !fault.empty()) return mbdvRefuse(vData, fault);
    const TvqfxDeviceData& profile = vData.Profile();
    const Integer direction = kind->GetDirection();
    TBilWriter writer;
    writer.SetAccount(FirstOf({vData.Account, kind->Account()}));
    writer.SetMuniment(kind->ID());
    // The row's own warehouse is offered first, then the one of the device's profile, then the one
    // of the bill kind.
    writer.SetWarehouse(FirstOf({vData.Warehouse, profile.Warehouse(), kind->Warehouse()}));
    writer.SetBranch(FirstOf({vData.Branch, kind->Branch()}));
    writer.SetDate(vData.Date);
    writer.SetSubAccount(vData.SubAccount);
    writer.SetAccDealer(vData.AccDealer);
    writer.SetCur(vData.Cur);
    writer.SetEqu(vData.Equ);
    writer.SetDoc(vData.Doc);
    writer.SetNote(rtl::Format("%s[%s-%s]", {vData.Note, vData.Device->Name(), vData.NumberID}));

    TSaleAutoProdBillMuniment* autoProd = nullptr;
    // Automatic production applies to sales alone; a return or a purchase passes this by even when
    // its kind has the flag set.
    if (vData.Muniment == mkSale && kind->AutoProd()) {
        autoProd = dynamic_cast<TSaleAutoProdBillMuniment*>(kind);
        if (autoProd == nullptr)
            throw Exception(rtl::Format("%s: the sale kind makes no automatic production", {vData.NumberID}));
    }
    // Stays empty unless the production kind works with cost prices, which spares the cost query
    // for other bills.
    std::vector<double> costs;
    if (autoProd != nullptr && autoProd->UseCostPrice())
        costs = stcClasses::LookupCosts(*stcClasses::stcAgent(), {}, writer.Date(),
                                        writer.Warehouse() != 0 ? std::to_string(writer.Warehouse()) : std::string(),
                                        0);

    TvqeBilItems items;
    items.SetAsString(vData.Items);
    Currency linesTotal;
    Integer lines = 0;
    for (Int64 i = 0; i < items.Count(); ++i) {
        const TvqeBilItem& item = *items.Items(i);
        TBtmBand band;
        // A line with an unknown barcode is left out of linesTotal too, so the comparison with the
        // row's total after the loop normally refuses the whole bill instead of storing it short.
        if (!FillBand(item, true, band)) {
            prmClasses::LogWriteln("Mobile row %d: barcode [%s] of item %d is unknown",
                                   {vData.ID, item.Barcode(), static_cast<Integer>(i + 1)});
            continue;
        }
        linesTotal += item.Total();
        ++lines;
        if (autoProd != nullptr)
            dasPosting::RegisterProductionBands(FMatModels, *autoProd, writer, band.Element, band.Qnt, costs);
        (void)band.Fixup(direction);
        // The amount before tax carries the sign of the bill's direction for the calculation.
        // RegisterTaxes below gets it without the sign.
        const Currency preTax = Currency::FromDouble(item.PreTax() * direction);
        const TDataKeyArray taxes =
            FMatClasses->CalcTaxes(direction, kind->Region(), band.ElmClassID, preTax, false);
        Currency computed;
        // Just the taxes for which the class has a rate are added up. The tax number is used as an
        // index, so it is compared with the size of the array first.
        for (const TTaxRatePair& pair : FMatClasses->EnumTaxRates(direction, kind->Region(), band.ElmClassID)) {
            const size_t at = static_cast<size_t>(pair.Tax);
            if (at < taxes.size() && taxes[at].Hit != 0) computed += taxes[at].Value;
        }
        // A device's tax beyond rounding of the class's: the row waits to be looked at.
        if ((computed.Abs() - band.Tax.Abs()).Abs() > Currency::FromDouble(0.01)) {
            prmClasses::LogWriteln("Tax of [%d-%d] is %s, the class gives %s: the row waits",
                                   {vData.ID, static_cast<Integer>(i + 1), rtl::CurrToStr(band.Tax),
                                    rtl::CurrToStr(computed)});
            // Nothing has been stored at this point, since the writer goes to the database only
            // after the loop; dropping it is enough to leave the row as it was.
            return 0;
        }
        // A difference of up to 0.01 is taken as rounding and the class's amount wins: a device
        // tax of 15.00 against 15.01 is booked as 15.01, while 15.03 has already made the row
        // wait.
        if (computed.Abs() != band.Tax.Abs()) {
            prmClasses::LogWriteln("Fix Tax for [%d-%d]", {vData.ID, static_cast<Integer>(i + 1)});
            // The device's sign is kept and only the size replaced, so -15.00 becomes -15.01.
            band.Tax = band.Tax < Currency() ? -computed.Abs() : computed.Abs();
        }
        writer.RegisterBand(band, true);
        // The serial is tied to the number of its band, so it is registered after the band itself.
        if (!item.Serial().empty()) writer.SerBuffer().RegisterSerial(band.Number, item.Serial(), 0);
        dasPosting::RegisterTaxes(writer.TaxBuffer(), *FMatClasses, *kind, band, preTax.Abs());
        if (autoProd != nullptr) writer.IncFace();
    }
    // What the device was paid must be what the bill sells.
    if (lines == 0) return mbdvRefuse(vData, "the bill is empty");
    // Both sides are compared without their sign. The limit itself is refused: lines of 120.00
    // against a total of 120.01 make the row wait, 120.005 would pass.
    if ((linesTotal.Abs() - vData.Total.Abs()).Abs() >= Currency::FromDouble(0.01))
        return mbdvRefuse(vData, "the lines total " + rtl::CurrToStr(linesTotal) + ", MbdtTotal is " +
                                     rtl::CurrToStr(vData.Total));
    const Int64 bill = writer.Write(*FAgent.Transaction());
    // Raised, not refused: by now the writer has been to the database, and the exception lets the
    // row's transaction take back what was written.
    if (bill == 0) throw Exception(rtl::Format("%s: the bill was not stored", {vData.NumberID}));
    BuildBillVoucher(vData, writer, bill);
    if (vData.EInvID != 0) LinkInvoice(vData.EInvID, bill, *kind);
    // Read after BuildBillVoucher, because the journal that marks the row is that of the bill's
    // voucher.
    return writer.Journal();
}

void TmbdvSyncer::LinkInvoice(Int64 vEInvID, Int64 vBill, TstcBaseBillMuniment& vKind) {
    prmDB::TRExecute(*FAgent.Transaction(), [&](TkvcSQLCommand& vCommand) {
        // Ties the invoice to the bill within the row's transaction, so the link disappears
        // together with the bill if the row fails later.
        vCommand.SetSQLText("update \"EInvoices\" set \"EinvRefID\" = ?Bill, \"EinvRefMuniment\" = ?Muniment where "
                            "\"EinvID\" = ?ID returning \"EinvID\"");
        kvFields::WriteAsInt64(vCommand.Param("Bill"), vBill);
        kvFields::WriteAsInteger(vCommand.Param("Muniment"), vKind.ID());
        kvFields::WriteAsInt64(vCommand.Param("ID"), vEInvID);
        (void)ExecuteCMD(vCommand);
    }, false);
    // Only noted here. A filled list also makes SyncRows end the row with a plain commit, so that
    // the reporting runs between two transactions.
    FLinkedInvoices.emplace_back(vEInvID, vKind.EInvoice());
}

void TmbdvSyncer::ReportLinkedInvoices() {
    std::vector<std::pair<Int64, TstcEInvoice*>> linked;
    // The member is emptied before the first report, so an invoice is not taken up again by a
    // later call, whatever comes of its report.
    linked.swap(FLinkedInvoices);
    for (const auto& [invoice, agent] : linked) {
        try {
            (void)DoReportEInvoicesEx(invoice, agent);
        } catch (const std::exception& E) {
            // The bill stays; the invoice waits unreported on the e-invoice screens.
            prmClasses::LogWriteln("EInvoice [%d] ................. Error %s", {invoice, std::string(E.what())});
        }
    }
}

bool TmbdvSyncer::DoReportEInvoicesEx(Int64 vEInvID, TstcEInvoice* vAgent) {
    // A kind without an e-invoice agent, or with one of another type, has nothing to report, which
    // counts as done.
    auto* agent = dynamic_cast<TstcEInvoiceAgent*>(vAgent);
    if (agent == nullptr) return true;
    TkvcSQLTransaction& firm = *FAgent.Transaction();
    TvqeSession& session = *FAgent.Session();
    // These locals are filled inside the callbacks below through references, and the result is
    // read as soon as the calls return.
    bool found = false, done = false;
    Int64 refID = 0;
    std::string uuid, hash, data;
    prmDB::TRExecute(firm, [&](TkvcSQLCommand& vRow) {
        vRow.SetSQLText("select \"EinvRefID\", \"EinvUUID\", \"EinvHash\", \"EinvInvoice\", \"EinvIsStandard\", "
                        "\"EinvReported\" from \"EInvoices\" where \"EinvID\" = ?ID");
        kvFields::WriteAsInt64(vRow.Param("ID"), vEInvID);
        if (!ExecuteCMD(vRow) || vRow.Done()) return;
        found = true;
        refID = kvFields::ReadAsInt64(vRow.Field("EinvRefID"));
        uuid = kvFields::ReadAsString(vRow.Field("EinvUUID"));
        hash = kvFields::ReadAsString(vRow.Field("EinvHash"));
        data = kvFields::ReadAsString(vRow.Field("EinvInvoice"));
        done = kvFields::ReadAsBoolean(vRow.Field("EinvIsStandard")) || kvFields::ReadAsBoolean(vRow.Field("EinvReported"));
    }, false);
    // An invoice that is gone, is a standard one or was reported before counts as settled, and no
    // request is sent.
    if (!found || done) return true;
    bool result = false;
    session.WithZatcaProduction(agent->UUID(), [&](const TDON_Object& Credentials) {
        TDON_Object request(nullptr);
        dasPosting::FillReportingRequest(request, Credentials, uuid, hash, data);
        agent->Reporting(request, false, [&](const TDON_Value& Reply) {
            const std::string reporting = stcZatcaEInvoice::JsonText(&Reply, "reportingStatus");
            const std::string clearance = stcZatcaEInvoice::JsonText(&Reply, "clearanceStatus");
            // Either answer is taken as success. With no reporting status and a clearance status
            // of "CLEARED", the latter is the text stored in "EinvStatus".
            result = reporting == "REPORTED" || clearance == "CLEARED";
            prmDB::TRExecute(firm, [&](TkvcSQLCommand& vMark) {
                if (result) {
                    vMark.SetSQLText("update \"EInvoices\" set \"EinvStatus\" = ?Status, \"EinvReported\" = true "
                                     "where \"EinvID\" = ?ID returning \"EinvID\"");
                    kvFields::WriteAsString(vMark.Param("Status"), !reporting.empty() ? reporting : clearance);
                    kvFields::WriteAsInt64(vMark.Param("ID"), vEInvID);
                    (void)ExecuteCMD(vMark);
                }
                // Written for failures too, with the whole reply. The invoice row itself is
                // changed on success alone, so a refused invoice stays unreported.
                session.AppLogs("EInvoice", "upload", result ? "Reported" : "Error", refID, 0, {}, Reply.ToString());
            }, false);
        });
    });
    return result;
}

Int64 TmbdvSyncer::SyncQuotation(TmbdvData& vData) {
    TordAgent* orders = ordClasses::ordAgent();
    // SyncData has already made sure that the profile names a quotation kind; null here means that
    // the orders agent is closed or does not know that kind.
    TCustomOrderMuniment* kind = orders != nullptr ? orders->FindOrdMuniment(vData.Profile().MunQuotation()) : nullptr;
    if (kind == nullptr)
        throw Exception(rtl::Format("[%s-%s]: the device's quotation kind %d is no order kind",
                                    {vData.Device->Name(), vData.NumberID, vData.Profile().MunQuotation()}));
    if (const std::string fault = mbdvItemsFault(vData.Items); !fault.empty()) return mbdvRefuse(vData, fault);
    const Integer direction = kind->GetDirection();
    TOrdWriter writer;
    writer.SetAccount(FirstOf({vData.Account, kind->Account()}));
    writer.SetMuniment(kind->ID());
    writer.SetWarehouse(FirstOf({vData.Warehouse, vData.Profile().Warehouse(), kind->Warehouse()}));
    writer.SetBranch(FirstOf({vData.Branch, kind->Branch()}));
    writer.SetDate(vData.Date);
    // The validity is counted from the row's own date and not from the day of the import: a
    // quotation of 10 March with 14 valid days ends on 24 March.
    writer.SetEndDate(rtl::IncDay(vData.Date, kind->ValidDays()));
    writer.SetSubAccount(vData.SubAccount);
    writer.SetAccDealer(vData.AccDealer);
    writer.SetCur(vData.Cur);
    writer.SetEqu(vData.Equ);
    writer.SetDoc(vData.Doc);
    writer.SetNote(rtl::Format("%s[%s-%s]", {vData.Note, vData.Device->Name(), vData.NumberID}));
    TvqeBilItems items;
    items.SetAsString(vData.Items);
    for (Int64 i = 0; i < items.Count(); ++i) {
        const TvqeBilItem& item = *items.Items(i);
        TBtmBand band;
        // The false argument keeps a negative discount as a discount, unlike on a bill.
        if (!FillBand(item, false, band)) continue;
        (void)band.Fixup(direction);
        writer.RegisterBand(band, true);
        dasPosting::RegisterTaxes(writer.TaxBuffer(), *FMatClasses, *kind, band,
                                  Currency::FromDouble(item.PreTax()).Abs());
    }
    if (writer.Write(*FAgent.Transaction()) == 0)
        throw Exception(rtl::Format("%s: the quotation was not stored", {vData.NumberID}));
    // An order gets no separate voucher step here; the writer's journal can be read straight after
    // Write, and it marks the row.
    return writer.Journal();
}

void TmbdvSyncer::BuildBillVoucher(TmbdvData& vData, TBilWriter& vWriter, Int64 vBill) {
    // Has to come first, as the payment below is entered into the journal this step leaves in the
    // writer.
    vWriter.WriteVoucher(*FAgent.Transaction(), vBill, *FMatClasses, FAccExpenses);
    // A bill that is not cash stays open on the customer's account, so no payment kind is needed
    // for it.
    if (!vData.IsCash) return;
    TPaymentMuniment* kind = vData.PayMunItem();
    // The bill and its voucher are already written here; the exception undoes them with the row's
    // transaction, so no cash bill is left without its payment.
    if (kind == nullptr) throw Exception(rtl::Format("not defined [Cash PayMunID-%s]", {vData.NumberID}));
    TPaymentInfo info;
    // The shared journal puts the payment into the bill's voucher, and RefID names the bill it
    // settles.
    info.Jur = vWriter.Journal();
    info.RefID = vBill;
    info.Mun = kind->ID();
    info.AccBenefit = vWriter.Account();
    // The payment kind's own account is offered before the cash account of the device; SyncPayment
    // keeps the same order.
    info.AccMove = FirstOf({kind->AccMove(), vData.Profile().AccCash()});
    info.AccDealer = vWriter.AccDealer();
    info.Branch = vWriter.Branch();
    info.SubAccount = vWriter.SubAccount();
    info.Date = vWriter.Date();
    info.Cur = vWriter.Cur();
    info.Equ = vWriter.Equ();
    info.Doc = vWriter.Doc();
    info.Note = vWriter.Note();
    info.Value = vData.Total;
    (void)vqaClasses::WritePayment(mbdvAccounting(), info);
}

Int64 TmbdvSyncer::SyncPayment(TmbdvData& vData) {
    // A payment of nothing makes no voucher; the row is not marked and stays pending.
    if (vData.Total == Currency()) return 0;
    TPaymentMuniment* kind = vData.PayMunItem();
    if (kind == nullptr)
        throw Exception(rtl::Format("[%s-%s]: the device names no payment kind for %s",
                                    {vData.Device->Name(), vData.NumberID, vData.Guid}));
    // Jur and RefID are left as they are, since this payment belongs to no bill.
    TPaymentInfo info;
    info.Mun = kind->ID();
    info.AccBenefit = vData.Account;
    info.AccMove = FirstOf({kind->AccMove(), vData.Profile().AccCash()});
    info.AccDealer = vData.AccDealer;
    info.Branch = vData.Branch;
    info.ToBranch = vData.Branch;
    info.SubAccount = vData.SubAccount;
    info.Date = vData.Date;
    info.Cur = vData.Cur;
    info.Equ = vData.Equ;
    // The sign is dropped because the payment kind already tells which way the money goes: a total
    // of -250 is booked as 250.
    info.Value = vData.AbsTotal();
    info.Doc = vData.Doc;
    info.Note = rtl::Format("[%s-%s] %s", {vData.Device->Name(), vData.NumberID, vData.Note});
    Int64 id = 0;
    Int64 journal = 0;
    // This form of the call hands back the new payment's id and journal. The journal is what marks
    // the row as imported; the id is not used further.
    vqaClasses::WritePayment(mbdvAccounting(), info, id, journal);
    return journal;
}
