/*
 * Turns calls on accounting records into SQL on the agent's session transaction, or into seeds,
 * document openings and events run by the framework. Helpers at the top fetch the session and
 * transaction or raise, check the user's right on a document kind, turn id lists into array text
 * and look up a record's kind; the public functions combine them. Writes that need a right check
 * it before their update. The registered sub-account tables are the one state kept here between
 * calls, shared by all agents and guarded by a mutex.
 */
#include "modules/accounting/kinds/vqaClassesActions.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/users/vqClasses.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesEvents.h"
#include "framework/engines/prmEnginesSeeds.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClassesPool.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"

#include <mutex>
#include <set>

namespace vqaClasses {

namespace {

// Answers a reference, so callers need no null test of their own; an agent without a session ends
// in an exception here, before any SQL is made.
TvqeSession& actSession(TAccAgent& vAgent) {
    TvqeSession* session = vAgent.Session();
    if (session == nullptr) throw EprmException("The accounting agent has no session");
    return *session;
}

// Goes through actSession first, so a missing session and a missing transaction raise different
// messages.
TkvcSQLTransaction& actTransaction(TAccAgent& vAgent) {
    TkvcSQLTransaction* transaction = actSession(vAgent).Transaction();
    if (transaction == nullptr) throw EprmException("The accounting agent's session has no transaction");
    return *transaction;
}

// Raises unless the logged-in user holds the "Update" right of kind vKind.
void actRequireUpdate(TvqeSession& vSession, Integer vKind) {
    const TUserItem* user = vSession.LoginUser();
    // An administrator passes before the kind is looked up, so even a kind with no registered
    // item, such as 0, is accepted for him. For anyone else an unknown kind or a missing login
    // raises just like a refused right.
    if (user != nullptr && user->IsAdmin) return;
    const TCustomMunimentItem* item = vSession.Muniments().GetMunItem(vKind);
    if (user == nullptr || item == nullptr || !vSession.IsAllow(item->SeedName(), "Update"))
        throw EprmException(prmLangs::_("accounts->msgNoUpdateRight"));
}

// Array text for a bigint[] parameter: the ids 3 and 4 give "{3,4}", and an empty vector gives
// "{}".
std::string actIDsText(const std::vector<Int64>& vIDs) {
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i)
        text += (i == 0 ? "" : ",") + std::to_string(vIDs[i]);
    return text + "}";
}

// vSQL must name its one parameter "Key" and return "PayID" and "PayMuniment", plus "MunName" when
// vWithName is set, because the fields are read by name. The result keeps the order of the query,
// so the sorting belongs in vSQL.
TDataKeyArray actPayKeys(TkvcSQLTransaction& vTR, const std::string& vSQL, Int64 vKey, bool vWithName) {
    TDataKeyArray result;
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(vSQL);
    kvFields::WriteAsInt64(command->Param("Key"), vKey);
    // Execute already stands on the first row, so that row is read before Next is called; an empty
    // result leaves the loop at once.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        TDataKeyArrayRec entry;
        entry.Tag = kvFields::ReadAsInt64(command->Fields()->FieldByName("PayID"));
        entry.Data = kvFields::ReadAsInteger(command->Fields()->FieldByName("PayMuniment"));
        if (vWithName) entry.Name = kvFields::ReadAsString(command->Fields()->FieldByName("MunName"));
        result.push_back(entry);
    }
    return result;
}

// 0 is written as null.
void actForeign(TkvcSQLCommand& vCommand, const char* vName, Integer vValue) {
    kvFields::WriteAsForeign(vCommand.Param(vName), vValue);
}

// Guards the table set below. The mutex is not recursive: a function holding it must not call
// RegisterSubAccountTable or IsSubAccountTable, or it blocks itself.
std::mutex& actTablesLock() {
    static std::mutex lock;
    return lock;
}

// Built on the first call, so a module may register its table while its own static objects are
// still being initialised. The reference is to the shared set itself; hold actTablesLock while
// using it.
std::set<std::string>& actSubAccountTables() {
    static std::set<std::string> tables{"SubAccounts"};
    return tables;
}

// Accepts a letter or underscore followed by letters, digits or underscores: "Sub_2" passes,
// "2Sub" and "Sub-2" do not. The empty test must come first, since the first character is read
// right after it. The casts to unsigned char are needed because isalpha and isalnum are undefined
// for negative char values.
bool actIsIdentifier(const std::string& vName) {
    if (vName.empty() || !(std::isalpha(static_cast<unsigned char>(vName[0])) || vName[0] == '_')) return false;
    for (const char c : vName)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

void actRunSeed(const std::string& vName, const std::vector<std::string>& vKeys, const std::vector<TValue>& vValues) {
    (void)prmEngines::SeedList()->Execute(vName, vKeys, vValues);
}

// The document kind of record vID of vTable by vKey; 0 for none.
Integer actRecordKind(TAccAgent& vAgent, const char* vTable, const char* vKindField, const char* vKey, Int64 vID) {
    // Stays 0 when no row comes back, which actRunRecord takes as "not found".
    Integer kind = 0;
    std::unique_ptr<TkvcSQLCommand> command = actTransaction(vAgent).CreateCommand(
        std::string("select \"") + vKindField + "\" from \"" + vTable + "\" where \"" + vKey + "\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    if (command->Execute(true) && !command->Done()) kind = kvFields::ReadAsInteger(command->Fields()->Items(0));
    return kind;
}

// The kind is read from the record itself, so callers need only the id. The table and field names
// become part of the SQL text and must be fixed literals, as in RunPayment and RunVoucher; only
// the id is bound.
void actRunRecord(TAccAgent& vAgent, const char* vTable, const char* vKindField, const char* vKey, Int64 vID) {
    if (vID == 0) return;
    const Integer kind = actRecordKind(vAgent, vTable, vKindField, vKey, vID);
    if (kind == 0) {
        (void)prmEngines::MsgStop("msgNotFound");
        return;
    }
    actSession(vAgent).RunMuniment(kind, std::vector<std::string>{"ID"}, std::vector<TValue>{TValue::From(vID)});
}

} // namespace

// ---- holding and linking

void HoldVoucher(TAccAgent& vAgent, Int64 vID, bool vHold) {
    if (vID == 0) return;
    TvqeSession& session = actSession(vAgent);
    TkvcSQLTransaction& transaction = actTransaction(vAgent);
    std::unique_ptr<TkvcSQLCommand> command =
        transaction.CreateCommand("select coalesce(\"VouMuniment\", 0) from \"Vouchers\" where \"VouID\" = ?ID");
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    // A voucher that does not exist ends here quietly, before the right is checked, so it gives no
    // error about rights.
    if (!command->Execute(true) || command->Done()) return;
    // A voucher without a kind reads as 0 through the coalesce and goes through the same check,
    // which must stay ahead of the update.
    actRequireUpdate(session, kvFields::ReadAsInteger(command->Fields()->Items(0)));
    command = transaction.CreateCommand("update \"Vouchers\" set \"VouIsHold\" = ?Hold where \"VouID\" = ?ID");
    kvFields::WriteAsBoolean(command->Param("Hold"), vHold);
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    (void)command->Execute(false);
}

void LinkPayments(TAccAgent& vAgent, const std::vector<Int64>& vIDs) {
    // The size counts entries, not distinct ids: {5,5} passes and links payment 5 to itself.
    if (vIDs.size() < 2) return;
    TvqeSession& session = actSession(vAgent);
    TkvcSQLTransaction& transaction = actTransaction(vAgent);
    const std::string ids = actIDsText(vIDs);
    // The whole list travels as one text parameter cast to an array, so the statement is the same
    // for any number of ids. The distinct makes the right checked once per kind rather than once
    // per payment.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "select distinct coalesce(\"PayMuniment\", 0) from \"Payments\" where \"PayID\" = any(cast(?IDs as bigint[]))");
    kvFields::WriteAsString(command->Param("IDs"), ids);
    // Every kind is checked before the update starts, so one refused kind leaves all the payments
    // as they were, including those the user could have changed.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        actRequireUpdate(session, kvFields::ReadAsInteger(command->Fields()->Items(0)));
    command = transaction.CreateCommand(
        "update \"Payments\" set \"PayLink\" = ?Link where \"PayID\" = any(cast(?IDs as bigint[]))");
    // With the ids {7,9,12} all three rows get "PayLink" 7, so EnumPayLinks for 7 lists payment 7
    // as well.
    kvFields::WriteAsInt64(command->Param("Link"), vIDs.front());
    kvFields::WriteAsString(command->Param("IDs"), ids);
    (void)command->Execute(false);
}

TDataKeyArray EnumPayLinks(TAccAgent& vAgent, Int64 vLink) {
    return actPayKeys(actTransaction(vAgent),
                      "select \"PayID\", \"PayMuniment\" from \"Payments\" where \"PayLink\" = ?Key order by \"PayID\"",
                      vLink, false);
}

// The left join keeps a payment whose kind has no row in "Muniments"; an inner join would drop it
// from the list.
TDataKeyArray EnumJurPayments(TAccAgent& vAgent, Int64 vJournal) {
    if (vJournal == 0) return {};
    return actPayKeys(actTransaction(vAgent),
                      "select \"PayID\", \"PayMuniment\", \"MunName\" from \"Payments\" left join \"Muniments\" on "
                      "\"MunID\" = \"PayMuniment\" where \"PayJournal\" = ?Key order by \"PayID\"",
                      vJournal, true);
}

// ---- accounts of contacts and drafts

Integer ImportContact(TAccAgent& vAgent, Integer vContact, Integer vParent) {
    // The agent's transaction is taken before the nested level opens, so a missing session raises
    // without starting one.
    prmDB::TRExecute(actTransaction(vAgent), [&](TkvcSQLTransaction& Transaction) {
        std::unique_ptr<TkvcSQLCommand> command =
            Transaction.CreateCommand("select * from procContactToAccount(?Contact, ?Parent)");
        kvFields::WriteAsInteger(command->Param("Contact"), vContact);
        kvFields::WriteAsInteger(command->Param("Parent"), vParent);
        (void)command->Execute(true);
    }, false);
    // The id is the caller's own, not one read from the procedure's result; this holds because the
    // account takes over the contact's id.
    return vContact;
}

void MakeAccount(TAccAgent& vAgent, Integer vID) {
    if (vID == 0) return;
    std::unique_ptr<TkvcSQLCommand> command = actTransaction(vAgent).CreateCommand("select procDraftToAccount(?ID)");
    kvFields::WriteAsInteger(command->Param("ID"), vID);
    (void)command->Execute(true);
}

// ---- quick creation

Integer SpeedInsertAccount(TAccAgent& vAgent, const std::string& vName, const std::string& vCode, Integer vParent,
                           Integer vGroup, bool vIsContact) {
    if (vName.empty()) return 0;
    Integer id = 0;
    // The parent lookup, the insert and the group update share one nested level, so a failure in
    // the group update also takes back the new account. The lambda hands the new id out through
    // the captured variable.
    prmDB::TRExecute(actTransaction(vAgent), [&](TkvcSQLTransaction& Transaction) {
        const TAccInfo parent = LookupAccInfo(vAgent, vParent);
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "insert into \"Accounts\" (\"ElmName\", \"ElmCode\", \"ElmParent\", \"AccType\", \"AccRegion\", "
            "\"AccFinal\", \"AccDealer\", \"ElmDepartment\", \"AccIsContact\") values (?Name, ?Code, ?Parent, ?Type, "
            "?Region, ?Final, ?Dealer, ?Department, ?IsContact) returning \"ElmID\"");
        kvFields::WriteAsString(command->Param("Name"), vName);
        kvFields::WriteAsString(command->Param("Code"), vCode);
        actForeign(*command, "Parent", vParent);
        // The type is written as a plain integer, so a 0 stays 0, while the references around it
        // turn 0 into null.
        kvFields::WriteAsInteger(command->Param("Type"), parent.AccType);
        actForeign(*command, "Region", parent.AccRegion);
        actForeign(*command, "Final", parent.AccFinal);
        actForeign(*command, "Dealer", parent.AccDealer);
        actForeign(*command, "Department", parent.Department);
        kvFields::WriteAsBoolean(command->Param("IsContact"), vIsContact);
        // The id is taken from the returning clause; without a row there is nothing to answer or
        // to add to the group, so the exception leaves the level and undoes it.
        if (!command->Execute(true) || command->Done())
            throw EprmException("Cannot add the account \"" + vName + "\": no id came back");
        id = kvFields::ReadAsInteger(command->Fields()->Items(0));
        // Leaves only the lambda: the level ends normally and the outer function still answers the
        // new id.
        if (vGroup == 0) return;
        // Adds to the end of the stored array: with the new id 42, {3,4} becomes {3,4,42} and a
        // null becomes {42}.
        command = Transaction.CreateCommand("update \"ElmGroups\" set \"EmgItems\" = "
                                            "array_append(coalesce(\"EmgItems\", '{}'), ?ID) where \"EmgID\" = ?Group");
        kvFields::WriteAsInteger(command->Param("ID"), id);
        kvFields::WriteAsInteger(command->Param("Group"), vGroup);
        (void)command->Execute(false);
    }, false);
    return id;
}

Integer SpeedInsertAccount(TAccAgent& vAgent, const std::string& vName, Integer vParent, Integer vGroup,
                           bool vIsContact) {
    // An empty code is written as an empty string, not as null.
    return SpeedInsertAccount(vAgent, vName, std::string(), vParent, vGroup, vIsContact);
}

// The name is checked here because SpeedInsertSubAccount later puts it between double quotes in
// its SQL text, where a table name cannot be a bound parameter. Registering a name twice changes
// nothing, and the names are case-sensitive.
void RegisterSubAccountTable(const std::string& vTable) {
    if (!actIsIdentifier(vTable)) throw EprmException("Cannot register \"" + vTable + "\" as a sub-account table");
    const std::lock_guard<std::mutex> guard(actTablesLock());
    actSubAccountTables().insert(vTable);
}

bool IsSubAccountTable(const std::string& vTable) {
    const std::lock_guard<std::mutex> guard(actTablesLock());
    return actSubAccountTables().count(vTable) != 0;
}

Integer SpeedInsertSubAccount(TAccAgent& vAgent, const std::string& vName, const std::string& vCode, Integer vParent,
                              Integer vAccount, bool vIsContact, const std::string& vTable) {
    // This test precedes the table check, so an empty name answers 0 even for a table that is not
    // registered.
    if (vName.empty()) return 0;
    // The table is named by the caller: only the registered ones are written.
    if (!IsSubAccountTable(vTable))
        throw EprmException("Cannot add a sub-account to \"" + vTable + "\": not a sub-account table");
    Integer id = 0;
    TvqeSession& session = actSession(vAgent);
    prmDB::TRExecute(actTransaction(vAgent), [&](TkvcSQLTransaction& Transaction) {
        // Only the department is taken from the parent element; the account comes from vAccount
        // and is not derived from the parent.
        const TElmInfo parent = session.LookupElmInfo(vParent);
        std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(
            "insert into \"" + vTable +
            "\" (\"ElmName\", \"ElmCode\", \"ElmParent\", \"ElmDepartment\", \"SbaAccount\", \"SbaIsContact\") "
            "values (?Name, ?Code, ?Parent, ?Department, ?Account, ?IsContact) returning \"ElmID\"");
        kvFields::WriteAsString(command->Param("Name"), vName);
        kvFields::WriteAsString(command->Param("Code"), vCode);
        actForeign(*command, "Parent", vParent);
        actForeign(*command, "Department", parent.Department);
        actForeign(*command, "Account", vAccount);
        kvFields::WriteAsBoolean(command->Param("IsContact"), vIsContact);
        if (!command->Execute(true) || command->Done())
            throw EprmException("Cannot add the sub-account \"" + vName + "\": no id came back");
        id = kvFields::ReadAsInteger(command->Fields()->Items(0));
    }, false);
    return id;
}

// ---- printing and opening

void PrintPayment(TAccAgent& vAgent, Int64 vID, Integer vKind, bool vOnlyAuto) {
    if (vID == 0) return;
    TPaymentMuniment* kind = FindPayMuniment(vAgent, vKind);
    // The null test must come before AutoPrint is asked. With vOnlyAuto false the kind's setting
    // is ignored and the payment is printed.
    if (kind == nullptr || (vOnlyAuto && !kind->AutoPrint())) return;
    actRunSeed(sRepPaymentsSeed, {"Viewer", "PayIDs", "Run", "MunGuid", "SeedName"},
               {TValue::From(std::string("pmrPrintViewer")), TValue::From("{" + std::to_string(vID) + "}"),
                TValue::From(true), TValue::From(kind->Guid()), TValue::From(kind->SeedName())});
}

void PrintPayment(TAccAgent& /*vAgent*/, const std::string& vIDs) {
    if (vIDs.empty()) return;
    std::vector<Int64> ids;
    // The text is parsed and then written again by actIDsText, so the seed receives a list in the
    // same "{3,4}" form whatever spacing the parser let through.
    if (!ParseIntArray(vIDs, ids)) throw EprmException("Cannot print the payments \"" + vIDs + "\": not a list of ids");
    actRunSeed(sRepPaymentsSeed, {"Viewer", "PayIDs", "Run"},
               {TValue::From(std::string("pmrPrintViewer")), TValue::From(actIDsText(ids)), TValue::From(true)});
}

void RunPayment(TAccAgent& vAgent, Int64 vID) {
    actRunRecord(vAgent, "Payments", "PayMuniment", "PayID", vID);
}

void RunVoucher(TAccAgent& vAgent, Int64 vID) {
    actRunRecord(vAgent, "Vouchers", "VouMuniment", "VouID", vID);
}

void ShowAccInfo(Integer vID) {
    // The id is captured by value because the lambda runs after this function has returned. Both
    // events sit in one queued call, which keeps the information ahead of the images.
    pmpClasses::ForceQueue([vID] {
        prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                       {TValue::From(std::string("Accounts")), TValue::From(vID)});
        prmEngines::Eventer()->Process("evntShowImages", {"Guid", "RefID"},
                                       {TValue::From(std::string("Elements")), TValue::From(vID)});
    });
}

void ShowSbaInfo(Integer vID) {
    pmpClasses::ForceQueue([vID] {
        prmEngines::Eventer()->Process("evntShowInfo", {"Name", "UID"},
                                       {TValue::From(std::string("SubAccounts")), TValue::From(vID)});
    });
}

void ShowJurVouchers(TAccAgent& vAgent, Int64 vJournal, Int64 vVoucher) {
    // The journal is tested first, so a journal of 0 needs no session and asks for no privilege.
    if (vJournal == 0 || !actSession(vAgent).IsAllow(std::string(sViewJurVoucher))) return;
    actRunSeed(sViewJurVoucher, {"Journal", "ID"}, {TValue::From(vJournal), TValue::From(vVoucher)});
}

void ShowJurVouchers(TAccAgent& vAgent, Int64 vJournal, Integer vKind, Int64 vRefID) {
    // Finds the voucher's id from the document's kind and id, then relies on the other overload
    // for the journal and privilege tests.
    ShowJurVouchers(vAgent, vJournal, VouExistsID(vAgent, vKind, vRefID));
}

} // namespace vqaClasses
