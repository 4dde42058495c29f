/*
 * Copies the firm's job titles, employees, customers and menu into one Aldelo point's database and
 * reports success as a boolean. ExportPos packs a store transaction, the firm's transaction and
 * the point's settings into a TaldSyncData, which is the state the steps share. A step walks a
 * query of the firm through aldsuFirmRows and, row by row, asks StoreHas whether the key exists,
 * picks an update or an insert, binds it and sends it through RunStore. Nothing is deleted here,
 * so a row that drops out of the firm's lists stays at the point. A failure in one step ends the
 * whole export.
 */
#include "modules/datasync/syncers/aldSyncUtils.h"

#include "framework/database/prmDB.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlGuid.h"
#include "platform/rtl/rtlUnicode.h"

#include <functional>
#include <memory>
#include <string>

namespace {

// Raises before a reference is formed, so that a closed agent shows up as a clear message and not
// as a null dereference later on.
TdasAgent& aldsuAgent() {
    TdasAgent* agent = dasClasses::dasAgent();
    if (agent == nullptr) throw Exception("The data-sync agent is not open");
    return *agent;
}

// Each call gives a new value, so a customer's file and credit account, which ask separately,
// carry different GUIDs.
std::string aldsuGuid() {
    return rtl::GUIDToString(rtl::CreateGUID());
}

// A statement on the point's store, its parameters named with ":".
std::unique_ptr<TkvcSQLCommand> aldsuStore(TaldSyncData& vData, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vData.TR->CreateCommand();
    // The firm's statements here mark their parameters with "?" and the store's with ":", so a
    // store command needs its own prefix for Param to find the names.
    command->SetParamPrefix(':');
    command->SetSQLText(vSQL);
    return command;
}

// The text as an integer; 0 when it is no number.
Int64 aldsuNumber(const std::string& vText) {
    Int64 value = 0;
    // Spaces around the number do not matter: " 17 " gives 17. The 0 is returned explicitly on
    // failure, whatever the attempt left in value.
    return rtl::TryStrToInt64(rtl::Trim(vText), value) ? value : 0;
}

} // namespace

// FAgent is a reference bound once, so the agent must be open when the syncer is built and must
// outlive it; without an agent the constructor raises and there is no syncer.
TaldSyncer::TaldSyncer() : FAgent(aldsuAgent()) {}

// The outcome is the return value: an exception derived from std::exception is logged and turned
// into false, so a caller that visits several points has to test the result.
bool TaldSyncer::ExportPos(const TAldPosesRec& vPos, TkvcSQLConnection& vStore) {
    std::unique_ptr<TkvcSQLTransaction> transaction = vStore.CreateTransaction();
    // The struct holds plain pointers to both transactions and owns neither; the store's one
    // belongs to the local above, so data must not be kept beyond this call. The point's settings
    // are copied in.
    TaldSyncData data{&vStore, transaction.get(), FAgent.Transaction(), vPos};
    try {
        // All steps run inside this single call, so they commit together or not at all. The lambda
        // can ignore its argument because data.TR already points to the same transaction.
        prmDB::TRExecute(*transaction, [&](TkvcSQLTransaction&) { ExportSteps(data); }, false);
    } catch (const std::exception& E) {
        prmClasses::LogWriteln("Sync.................Error");
        prmClasses::LogWriteln(std::string(E.what()));
        return false;
    }
    prmClasses::LogWriteln("Sync.................OK");
    return true;
}

// The order follows the references between rows: employees carry a JobTitleID, so the job titles
// are written first. A step that raises keeps the later ones from running.
void TaldSyncer::ExportSteps(TaldSyncData& vData) {
    SyncJobs(vData);
    SyncEmployees(vData);
    SyncCustomers(vData);
    SyncMaterials(vData);
}

// All the export's writes to the store pass through here. The raise leaves the row loop and the
// step and is caught in ExportPos, so one bad row undoes the point's whole export.
void TaldSyncer::RunStore(TkvcSQLCommand& vCommand) const {
    // A failure logs the statement with its parameters (the query log) and raises.
    (void)ExecuteCMD(vCommand);
}

// Looks through the store's open transaction and therefore sees rows written earlier in the same
// export: an id that the firm's query returns twice is inserted the first time and updated the
// second.
bool TaldSyncer::StoreHas(TaldSyncData& vData, const char* vTable, const char* vKey, Int64 vID) const {
    std::unique_ptr<TkvcSQLCommand> command =
        aldsuStore(vData, std::string("select count(*) from ") + vTable + " where " + vKey + " = :ID");
    // Only the id is bound. The table and key names are joined into the text as they are, so
    // callers must pass fixed names from the code, never data.
    kvFields::WriteAsInt64(command->Param("ID"), vID);
    return command->Execute(true) && kvFields::ReadAsInt64(command->Fields()->Items(0)) > 0;
}

namespace {

// Each row of the firm's vSQL (bound by vBind), read in a level of its own.
void aldsuFirmRows(const TdasSyncer& vSyncer, TaldSyncData& vData, const std::string& vSQL,
                   const std::function<void(TkvcSQLCommand&)>& vBind,
                   const std::function<void(const TkvcSQLCommand&)>& vRow) {
    // An exception from vRow passes out through this level as well, so a failed write to the store
    // also ends the reading of the firm.
    prmDB::TRExecute(
        *vData.PGTR,
        [&](TkvcSQLTransaction& vTR) {
            std::unique_ptr<TkvcSQLCommand> rows = vSyncer.CreateCMD(vTR);
            rows->SetSQLText(vSQL);
            // vBind may be empty for a statement without parameters; otherwise it must bind every
            // "?" name in vSQL before the loop begins.
            if (vBind) vBind(*rows);
            // vRow runs while the row set is still open, and its writes for one row are done
            // before the next row is fetched. It gets the command as const and should only read
            // fields from it.
            while (vSyncer.CurlCMD(*rows))
                vRow(*rows);
        },
        false);
}

std::string aldsuText(const TkvcSQLCommand& vRow, const char* vName) {
    return kvFields::ReadAsString(vRow.Field(vName));
}

Int64 aldsuInt(const TkvcSQLCommand& vRow, const char* vName) {
    return kvFields::ReadAsInt64(vRow.Field(vName));
}

} // namespace

// ---- job titles, categories and groups: the values of a descriptor ------------------------------

void TaldSyncer::SyncJobs(TaldSyncData& vData) {
    // The point's DscJob selects which descriptor's list is sent. The list value's DclID becomes
    // the JobTitleID unchanged, which is what lets later runs find the same row again.
    aldsuFirmRows(
        *this, vData, "select * from \"DscLists\" where \"DclDescriptor\" = ?Descriptor order by \"DclID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Descriptor"), vData.Pos.DscJob); },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "DclID");
            const bool known = StoreHas(vData, "JobTitles", "JobTitleID", id);
            // Pay basis 1 and pay rate 0 are starting values for a new title only. The update does
            // not name them or RowGUID, so what the point has in those columns survives later
            // exports.
            std::unique_ptr<TkvcSQLCommand> write = aldsuStore(
                vData, known ? "update JobTitles set JobTitleText = :Text, DefaultSecurityLevel = :Security where "
                               "JobTitleID = :ID"
                             : "insert into JobTitles(JobTitleID, JobTitleText, DefaultSecurityLevel, RowGUID, "
                               "DefaultPayBasis, DefaultPayRate) values (:ID, :Text, :Security, :Guid, 1, 0)");
            kvFields::WriteAsInt64(write->Param("ID"), id);
            kvFields::WriteAsString(write->Param("Text"), aldsuText(vRow, "DclName"));
            // The list value's number serves as the title's default security level here;
            // SyncGroups uses the same column as the display position.
            kvFields::WriteAsInteger(write->Param("Security"), static_cast<Integer>(aldsuInt(vRow, "DclNumber")));
            // Bound for an insert only, since the update text has no :Guid parameter. Changing
            // either text means keeping this condition in step with it.
            if (!known) kvFields::WriteAsString(write->Param("Guid"), aldsuGuid());
            RunStore(*write);
        });
}

// Works like SyncJobs on the list of DscCategory, but carries only the name. It has to run before
// the items are written, because they refer to MenuCategoryID.
void TaldSyncer::SyncCategories(TaldSyncData& vData) {
    aldsuFirmRows(
        *this, vData, "select * from \"DscLists\" where \"DclDescriptor\" = ?Descriptor order by \"DclID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Descriptor"), vData.Pos.DscCategory); },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "DclID");
            const bool known = StoreHas(vData, "MenuCategories", "MenuCategoryID", id);
            std::unique_ptr<TkvcSQLCommand> write = aldsuStore(
                vData, known ? "update MenuCategories set MenuCategoryText = :Text where MenuCategoryID = :ID"
                             : "insert into MenuCategories(MenuCategoryID, MenuCategoryText, RowGUID) values (:ID, "
                               ":Text, :Guid)");
            kvFields::WriteAsInt64(write->Param("ID"), id);
            kvFields::WriteAsString(write->Param("Text"), aldsuText(vRow, "DclName"));
            if (!known) kvFields::WriteAsString(write->Param("Guid"), aldsuGuid());
            RunStore(*write);
        });
}

// Works like SyncJobs on the list of DscGroup. ShowCaption is set to 1 for a new group only, while
// the name and the position are overwritten from the firm on each export.
void TaldSyncer::SyncGroups(TaldSyncData& vData) {
    aldsuFirmRows(
        *this, vData, "select * from \"DscLists\" where \"DclDescriptor\" = ?Descriptor order by \"DclID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Descriptor"), vData.Pos.DscGroup); },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "DclID");
            const bool known = StoreHas(vData, "MenuGroups", "MenuGroupID", id);
            std::unique_ptr<TkvcSQLCommand> write = aldsuStore(
                vData, known ? "update MenuGroups set MenuGroupText = :Text, DisplayIndex = :Index where "
                               "MenuGroupID = :ID"
                             : "insert into MenuGroups(MenuGroupID, MenuGroupText, DisplayIndex, RowGUID, "
                               "ShowCaption) values (:ID, :Text, :Index, :Guid, 1)");
            kvFields::WriteAsInt64(write->Param("ID"), id);
            kvFields::WriteAsString(write->Param("Text"), aldsuText(vRow, "DclName"));
            kvFields::WriteAsInteger(write->Param("Index"), static_cast<Integer>(aldsuInt(vRow, "DclNumber")));
            if (!known) kvFields::WriteAsString(write->Param("Guid"), aldsuGuid());
            RunStore(*write);
        });
}

// ---- employees and customers ----------------------------------------------------------------------

void TaldSyncer::SyncEmployees(TaldSyncData& vData) {
    prmClasses::LogWriteln("Sync Employee");
    const TAldPosesRec& point = vData.Pos;
    // Takes the accounts listed in the employee group's EmgItems, except those flagged as book; a
    // null flag counts as not book. The four left joins fetch one descriptor value each and keep
    // an account that lacks it, with defaults: job '1', security '1', the account's code as access
    // code, and 'False' for the second language.
    aldsuFirmRows(
        *this, vData,
        "select \"ElmID\", \"ElmName\", \"ElmCode\", coalesce(a.\"DscdValue\", '1') \"Job\", coalesce(b.\"DscdValue\", "
        "'1') \"Security\", coalesce(c.\"DscdValue\", \"ElmCode\") \"AccessCode\", coalesce(d.\"DscdValue\", 'False') "
        "\"IsSecLang\" from \"Accounts\" inner join \"ElmGroups\" on \"EmgID\" = ?Group and \"ElmID\" = "
        "any(\"EmgItems\") left join \"DscData\" a on a.\"DscdGuid\" = 'Elements' and a.\"DscdID\" = \"ElmID\" and "
        "a.\"DscdDescriptor\" = ?Job left join \"DscData\" b on b.\"DscdGuid\" = 'Elements' and b.\"DscdID\" = "
        "\"ElmID\" and b.\"DscdDescriptor\" = ?Security left join \"DscData\" c on c.\"DscdGuid\" = 'Elements' and "
        "c.\"DscdID\" = \"ElmID\" and c.\"DscdDescriptor\" = ?AccessCode left join \"DscData\" d on d.\"DscdGuid\" = "
        "'Elements' and d.\"DscdID\" = \"ElmID\" and d.\"DscdDescriptor\" = ?SecLang where not coalesce(\"ElmIsBook\", "
        "false) order by \"ElmID\"",
        [&](TkvcSQLCommand& vRows) {
            kvFields::WriteAsInteger(vRows.Param("Group"), point.EmpGroup);
            kvFields::WriteAsInteger(vRows.Param("Job"), point.DscJob);
            kvFields::WriteAsInteger(vRows.Param("Security"), point.DscSecurity);
            kvFields::WriteAsInteger(vRows.Param("AccessCode"), point.DscAccessCode);
            kvFields::WriteAsInteger(vRows.Param("SecLang"), point.DscIsSecLang);
        },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "ElmID");
            const std::string code = aldsuText(vRow, "ElmCode");
            // The security level: the name of the list value the descriptor names.
            std::string security = aldsuText(vRow, "Security");
            if (!security.empty()) {
                // The descriptor stores the id of a list value, not the level itself: with "7"
                // stored and list value 7 named "3", the level written is "3". A command of its
                // own leaves the open row set of accounts undisturbed. Text that is no number is
                // looked up as id 0.
                std::unique_ptr<TkvcSQLCommand> list = FAgent.CreateCMD();
                list->SetSQLText("select \"DclName\" from \"DscLists\" where \"DclID\" = ?ID");
                kvFields::WriteAsInt64(list->Param("ID"), aldsuNumber(security));
                // An id without a list value yields an empty text, not an error, and the code then
                // takes its place.
                security = list->Execute(true) && !list->Done() ? kvFields::ReadAsString(list->Fields()->Items(0))
                                                                : std::string();
            }
            // Reached with an empty text in three cases: the descriptor value is blank, the list
            // value does not exist, or its name is blank.
            if (security.empty()) security = code;
            const bool known = StoreHas(vData, "EmployeeFiles", "EmployeeID", id);
            // Pay basis, pay rate and interface locale are set for a new employee only. Name, job,
            // security level, access code and language flag are overwritten each time, so changes
            // made to them at the point are lost.
            std::unique_ptr<TkvcSQLCommand> write = aldsuStore(
                vData, known ? "update EmployeeFiles set FirstName = :Name, JobTitleID = :Job, SecurityLevel = "
                               ":Security, AccessCode = :Code, OrderEntryUseSecLang = :SecLang, LastName = :Last where "
                               "EmployeeID = :ID"
                             : "insert into EmployeeFiles(EmployeeID, FirstName, LastName, RowGUID, JobTitleID, "
                               "SecurityLevel, AccessCode, OrderEntryUseSecLang, PayBasis, PayRate, "
                               "PrefUserInterfaceLocale) values (:ID, :Name, :Last, :Guid, :Job, :Security, :Code, "
                               ":SecLang, 1, 1, 0)");
            kvFields::WriteAsInt64(write->Param("ID"), id);
            kvFields::WriteAsString(write->Param("Name"), rtl::Copy(aldsuText(vRow, "ElmName"), 1, 15));
            kvFields::WriteAsString(write->Param("Last"), code);
            kvFields::WriteAsString(write->Param("Job"), aldsuText(vRow, "Job"));
            kvFields::WriteAsString(write->Param("Security"), security);
            kvFields::WriteAsString(write->Param("Code"), aldsuText(vRow, "AccessCode"));
            kvFields::WriteAsBoolean(write->Param("SecLang"),
                                     prmStrings::StrToBoolEx(aldsuText(vRow, "IsSecLang"), false));
            if (!known) kvFields::WriteAsString(write->Param("Guid"), aldsuGuid());
            RunStore(*write);
        });
}

void TaldSyncer::SyncCustomers(TaldSyncData& vData) {
    prmClasses::LogWriteln("Sync Customers");
    // Selects like the employees' query, by the items of a group and without book accounts, but
    // reads no descriptors: name and code are all that a customer needs.
    aldsuFirmRows(
        *this, vData,
        "select \"ElmID\", \"ElmName\", \"ElmCode\" from \"Accounts\" inner join \"ElmGroups\" on \"EmgID\" = ?Group "
        "and \"ElmID\" = any(\"EmgItems\") where not coalesce(\"ElmIsBook\", false) order by \"ElmID\"",
        [&](TkvcSQLCommand& vRows) { kvFields::WriteAsInteger(vRows.Param("Group"), vData.Pos.AccGroup); },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "ElmID");
            const std::string name = aldsuText(vRow, "ElmName");
            // The code fills three columns: the phone number of the customer file, and the last
            // name and scan code of the credit account.
            const std::string code = aldsuText(vRow, "ElmCode");
            // Asked once, before the file is written, and used for both tables. Asked again after
            // the insert it would say true for a new customer, and the credit account would be
            // updated instead of made.
            const bool known = StoreHas(vData, "CustomerFiles", "CustomerID", id);
            std::unique_ptr<TkvcSQLCommand> file = aldsuStore(
                vData, known ? "update CustomerFiles set CustomerName = :Name, PhoneNumber = :Phone where "
                               "CustomerID = :ID"
                             : "insert into CustomerFiles(CustomerID, CustomerName, PhoneNumber, RowGUID) values "
                               "(:ID, :Name, :Phone, :Guid)");
            kvFields::WriteAsInt64(file->Param("ID"), id);
            kvFields::WriteAsString(file->Param("Name"), name);
            kvFields::WriteAsString(file->Param("Phone"), code);
            if (!known) kvFields::WriteAsString(file->Param("Guid"), aldsuGuid());
            RunStore(*file);
            // The credit account: updated, or made with a new customer only.
            std::unique_ptr<TkvcSQLCommand> credit = aldsuStore(
                vData, known ? "update CustomerCreditAccounts set FirstName = :Name, LastName = :Last, ScanCode = "
                               ":Code where CustomerID = :ID"
                             : "insert into CustomerCreditAccounts(CustomerID, FirstName, LastName, ScanCode, RowGUID, "
                               "TotalCreditLimit, CreditAccountExpireDate, CreditAccountStatus) values (:ID, :Name, "
                               ":Last, :Code, :Guid, 100000, '01/01/2020', 1)");
            kvFields::WriteAsInt64(credit->Param("ID"), id);
            kvFields::WriteAsString(credit->Param("Name"), name);
            kvFields::WriteAsString(credit->Param("Last"), code);
            kvFields::WriteAsString(credit->Param("Code"), code);
            if (!known) kvFields::WriteAsString(credit->Param("Guid"), aldsuGuid());
            RunStore(*credit);
        });
}

// ---- the menu -----------------------------------------------------------------------------------

void TaldSyncer::SyncMaterials(TaldSyncData& vData) {
    prmClasses::LogWriteln("Sync Materials");
    // Categories and groups go first because each item written below refers to them by
    // MenuCategoryID and MenuGroupID.
    SyncCategories(vData);
    SyncGroups(vData);
    const TAldPosesRec& point = vData.Pos;
    // The left joins keep a material that lacks a descriptor value or a price. The index then
    // falls back to the material's own id, the second-language text to its name and the price to
    // 1; group and category have no fallback in the query.
    aldsuFirmRows(
        *this, vData,
        "select \"ElmID\", \"ElmName\", a.\"DscdValue\" \"Group\", b.\"DscdValue\" \"Category\", coalesce(c.\"DscdValue\", "
        "\"ElmID\"::text) \"Index\", coalesce(d.\"DscdValue\", \"ElmName\") \"Lang\", coalesce(\"MtpValue\", 1) "
        "\"MtpValue\" from \"Materials\" inner join \"ElmGroups\" on \"EmgID\" = ?Group and \"ElmID\" = "
        "any(\"EmgItems\") left join \"DscData\" a on a.\"DscdGuid\" = 'Elements' and \"ElmID\" = a.\"DscdID\" and "
        "a.\"DscdDescriptor\" = ?GroupDsc left join \"DscData\" b on b.\"DscdGuid\" = 'Elements' and \"ElmID\" = "
        "b.\"DscdID\" and b.\"DscdDescriptor\" = ?Category left join \"DscData\" c on c.\"DscdGuid\" = 'Elements' and "
        "\"ElmID\" = c.\"DscdID\" and c.\"DscdDescriptor\" = ?Index left join \"DscData\" d on d.\"DscdGuid\" = "
        "'Elements' and \"ElmID\" = d.\"DscdID\" and d.\"DscdDescriptor\" = ?Lang left join \"MatPrices\" on "
        "\"MtpPrice\" = ?Price and \"ElmID\" = \"MtpElement\" where not coalesce(\"ElmIsBook\", false) order by "
        "\"ElmID\"",
        [&](TkvcSQLCommand& vRows) {
            kvFields::WriteAsInteger(vRows.Param("Group"), point.MatGroup);
            kvFields::WriteAsInteger(vRows.Param("GroupDsc"), point.DscGroup);
            kvFields::WriteAsInteger(vRows.Param("Category"), point.DscCategory);
            kvFields::WriteAsInteger(vRows.Param("Index"), point.DscIndex);
            kvFields::WriteAsInteger(vRows.Param("Lang"), point.DscMatLang);
            kvFields::WriteAsInteger(vRows.Param("Price"), point.SalePrice);
        },
        [&](const TkvcSQLCommand& vRow) {
            const Int64 id = aldsuInt(vRow, "ElmID");
            // The descriptor value is text, so one that is no number gives 0. A value of 40 is
            // stored as 40 when the item is inserted and as 39 % 32 = 7 when it is updated.
            const Int64 index = aldsuNumber(aldsuText(vRow, "Index"));
            const bool known = StoreHas(vData, "MenuItems", "MenuItemID", id);
            std::unique_ptr<TkvcSQLCommand> write = aldsuStore(
                vData, known ? "update MenuItems set MenuItemText = :Text, MenuGroupID = :Group, MenuCategoryID = "
                               ":Category, DefaultUnitPrice = :Price, RowGUID = :Guid, DisplayIndex = :Index, "
                               "MenuItemInActive = :InActive, SecLangMenuItemText = :Lang, MenuItemDiscountable = 1 "
                               "where MenuItemID = :ID"
                             : "insert into MenuItems(MenuItemID, MenuItemText, MenuGroupID, MenuCategoryID, "
                               "DefaultUnitPrice, RowGUID, DisplayIndex, MenuItemInActive, SecLangMenuItemText, "
                               "MenuItemNotification, MenuItemType, ShowCaption, MenuItemInStock, "
                               "MenuItemDiscountable) values (:ID, :Text, :Group, :Category, :Price, :Guid, :Index, "
                               ":InActive, :Lang, 1, 1, 1, 1, 1)");
            kvFields::WriteAsInt64(write->Param("ID"), id);
            kvFields::WriteAsString(write->Param("Text"), rtl::Copy(aldsuText(vRow, "ElmName"), 1, 22));
            // The text holds the key that SyncGroups wrote as MenuGroupID: "12" puts the item in
            // group 12, and a text that is no number gives group 0. The category below works the
            // same way.
            kvFields::WriteAsInt64(write->Param("Group"), aldsuNumber(aldsuText(vRow, "Group")));
            kvFields::WriteAsInt64(write->Param("Category"), aldsuNumber(aldsuText(vRow, "Category")));
            kvFields::WriteAsCurrency(write->Param("Price"), kvFields::ReadAsCurrency(vRow.Field("MtpValue")));
            // Bound without a test of known, unlike in the other steps, because here both the
            // update and the insert name :Guid.
            kvFields::WriteAsString(write->Param("Guid"), aldsuGuid());
            // Updated, the position is reduced to the menu's 32 places (the
            // remainder keeping the sign of the dividend); inserted, as read.
            kvFields::WriteAsInt64(write->Param("Index"), known ? (index - 1) % 32 : index);
            // Written on update too, so an item switched off at the point becomes active again
            // with the next export as long as its material is still in the group.
            kvFields::WriteAsBoolean(write->Param("InActive"), false);
            kvFields::WriteAsString(write->Param("Lang"), rtl::Copy(aldsuText(vRow, "Lang"), 1, 22));
            RunStore(*write);
        });
}
