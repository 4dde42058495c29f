/*
 * Keeps employees, their contracts and manual attendances in the firm database, and registers the
 * salaries document kinds and report filters with the core. TsalAgent publishes itself when it
 * opens, and its methods build a command on the session's transaction, bind or embed the keys and
 * read the rows into plain records. Lookups answer with 0, false or an empty result when the key
 * is 0 or no row is found, while a missing connection throws. Contract facts and descriptor values
 * can be read for one contract or for many in one go. Registration runs from a static object when
 * the library loads, so the definitions it uses have to come before it.
 */
#include "modules/salaries/salClasses.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "core/model/vqeClasses.h"
#include "core/users/vqClasses.h"

#include "framework/database/prmScriptor.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"

#include <cctype>
#include <map>
#include <memory>
#include <vector>

namespace {

// The single place that holds the open agent. It returns a reference to the pointer, so DoOpen,
// DoClose and the destructor assign through it.
TsalAgent*& OpenSalAgent() {
    static TsalAgent* agent = nullptr;
    return agent;
}

// The descriptor classes of the module, as a PostgreSQL text array.
constexpr const char* kEmpDscClasses = "'{Employees, EmpContracts}'";

// One level of the agent's transaction: committed by Commit, rolled back
// when the scope is left without it (a failure passes on).
class TAgentTransaction {
public:
    // The level starts on construction, so every path out of the scope after this point ends in a
    // commit or a rollback, early returns included.
    explicit TAgentTransaction(TvqeAgent& vAgent) : FAgent(vAgent) { FAgent.StartTransaction(); }
    ~TAgentTransaction() {
        if (!FDone) FAgent.RollbackTransaction();
    }
    // A copy would end the same transaction level a second time from its own destructor.
    TAgentTransaction(const TAgentTransaction&) = delete;
    TAgentTransaction& operator=(const TAgentTransaction&) = delete;
    void Commit() {
        // FDone is set after the commit has returned. If the commit throws, the destructor still
        // rolls the level back.
        FAgent.CommitTransaction();
        FDone = true;
    }

private:
    TvqeAgent& FAgent;
    bool FDone = false;
};

// A date-time of 0 is none: written null.
void WriteDate(TkvCustomField* vParam, TDateTime vValue) {
    if (vValue.Value == 0)
        vParam->Clear();
    else
        kvFields::WriteAsDateTime(vParam, vValue);
}

// The command over vSQL, executed; whether it gave a row.
bool Opened(TkvcSQLCommand& vCommand) {
    // Executes the command and leaves it on the first row. Callers that loop therefore read first
    // and call Next afterwards; calling Next before reading would lose a row.
    return vCommand.Execute(true) && !vCommand.Done();
}

// Runs the command as well as reading it, so the writing methods that end with it do their insert
// or update here. No row gives 0.
Int64 FirstInt64(TkvcSQLCommand& vCommand) {
    return Opened(vCommand) ? kvFields::ReadAsInt64(vCommand.Fields()->Items(0)) : 0;
}

const TkvcField* FieldOf(const TkvcSQLCommand& vCommand, const char* vName) {
    return vCommand.Fields()->Field(vName);
}

} // namespace

// --- employee facts ----------------------------------------------------------------------------

std::string TEmpInfo::CodeName() const {
    return prmStrings::MergeCode(Code, Name);
}

// The salary split over the calculation way's days: 3000 over 30 days gives 100. With 0 days the
// charge is 0.
Currency TEmpInfo::DayCharge() const {
    return salClasses::ChargeOf(Salary, Days);
}

// Days and hours are widened before they are multiplied, so the product cannot overflow Integer. A
// salary of 3000 over 30 days of 8 hours is split into 240 parts, 12.50 each.
Currency TEmpInfo::HourCharge() const {
    return salClasses::ChargeOf(Salary, Int64(Days) * Int64(Hours));
}

namespace salClasses {

// Divides the raw integer behind the currency, so no floating point takes part. A half goes to the
// even neighbour: raw 25 over 10 parts gives 2, raw 35 gives 4.
Currency ChargeOf(Currency vSalary, Int64 vParts) {
    // An employee without days or hours set gets a charge of zero instead of a division by zero.
    if (vParts == 0) return Currency();
    return Currency::FromRaw(static_cast<int64_t>(rtl::DivideRoundingToEven(vSalary.Raw(), vParts)));
}

// Null while no agent is open, so callers have to test the result. With several agents it is the
// one opened last.
TsalAgent* salAgent() {
    return OpenSalAgent();
}

} // namespace salClasses

// --- the agent ---------------------------------------------------------------------------------

TsalAgent::~TsalAgent() {
    // Clears the pointer if the agent was destroyed without being closed. The comparison keeps a
    // newer agent published when an older one goes.
    if (OpenSalAgent() == this) OpenSalAgent() = nullptr;
}

// The base opens first; if that throws, this agent is never published half open.
void TsalAgent::DoOpen(TvqeSession* vSession) {
    TvqeAgent::DoOpen(vSession);
    OpenSalAgent() = this;
}

// The agent stays reachable through salAgent() while the base closes, and is withdrawn afterwards,
// unless another agent has taken its place by then.
void TsalAgent::DoClose(TvqeSession* vSession) {
    TvqeAgent::DoClose(vSession);
    if (OpenSalAgent() == this) OpenSalAgent() = nullptr;
}

// Turns a missing transaction into an exception with a readable message, so callers can use the
// reference without a null check.
TkvcSQLTransaction& TsalAgent::MainTransaction() const {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw Exception("Cannot reach the firm database: the session is not connected");
    return *transaction;
}

// Carries the descriptor values of contracts into the target database after the base has done its
// own part. Ids are copied unchanged, so a value belongs to the contract of the same EmpcID in the
// target.
void TsalAgent::DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) {
    TvqeAgent::DoDBCustomRound(vSource, vTarget, vParams);
    std::unique_ptr<TkvcSQLCommand> source = MainTransaction().CreateCommand(
        "select \"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", \"DscdValue\" from "
        "\"DscData\" where \"DscdGuid\" = 'EmpContracts'");
    // With no contract values there is nothing to copy, and the insert is not even prepared.
    if (!Opened(*source)) return;
    const std::vector<TSQLName> fields{"DscdGuid",   "DscdVersion",    "DscdID",
                                       "DscdNumber", "DscdDescriptor", "DscdValue"};
    // Declared outside the try block so that the handler can log it; it is still null there if
    // creating the insert is what failed.
    std::unique_ptr<TkvcSQLCommand> target;
    try {
        target = vTarget.CreateCommand(prmSQL::ForInsert("DscData", fields).str());
        prmClasses::LogWriteln("Rounding CntDscData ......");
        // Opened has already moved to the first row, so the loop copies before it calls Next. The
        // one insert command is used again for each row with new parameter values.
        do {
            const TkvcFields& row = *source->Fields();
            // Source columns are read by position and parameters written by name, so a change in
            // the select's column order must be repeated in these six lines.
            kvFields::WriteAsString(target->Param("DscdGuid"), kvFields::ReadAsString(row.Items(0)));
            kvFields::WriteAsInteger(target->Param("DscdVersion"), kvFields::ReadAsInteger(row.Items(1)));
            kvFields::WriteAsInt64(target->Param("DscdID"), kvFields::ReadAsInt64(row.Items(2)));
            kvFields::WriteAsInteger(target->Param("DscdNumber"), kvFields::ReadAsInteger(row.Items(3)));
            kvFields::WriteAsInteger(target->Param("DscdDescriptor"), kvFields::ReadAsInteger(row.Items(4)));
            kvFields::WriteAsString(target->Param("DscdValue"), kvFields::ReadAsString(row.Items(5)));
            (void)target->Execute(false);
        } while (source->Next());
    } catch (...) {
        // Both commands go to the log; the caller's transactions decide what survives.
        prmScriptor::LogCMD(*source);
        if (target) prmScriptor::LogCMD(*target);
        throw;
    }
}

// Makes an account an employee by adding a row whose EmpID is the account's id. Account 0 and book
// accounts are refused with false, and a failing insert throws after the rollback.
bool TsalAgent::InsertEmployee(Integer vAccount) {
    if (vAccount == 0) return false;
    TAccAgent* accounting = Session() == nullptr ? nullptr : Session()->Agents().Find<TAccAgent>();
    // With the accounting agent at hand the book test is made before a transaction is opened, so a
    // refusal costs no rollback.
    if (accounting != nullptr && accounting->LookupAccIsBook(vAccount)) return false;
    TAgentTransaction transaction(*this);
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    if (accounting == nullptr) {
        // Without the accounting agent the account row itself tells a book account.
        command->SetSQLText("select coalesce(\"ElmIsBook\", false) from \"Accounts\" where \"ElmID\" = " +
                            prmSQL::SQLNumber(vAccount).str());
        // Leaving here without Commit lets the transaction object roll its level back. An account
        // that is not found passes this test and goes on to the insert.
        if (Opened(*command) && kvFields::ReadAsBoolean(command->Fields()->Items(0))) return false;
    }
    command->SetSQLText("insert into \"Employees\" (\"EmpID\") values (" + prmSQL::SQLNumber(vAccount).str() + ")");
    (void)command->Execute(false);
    transaction.Commit();
    return true;
}

// Deletes the Employees row and leaves the account itself alone. True means that the delete ran,
// not that a row was there, because the command's result is not looked at.
bool TsalAgent::RemoveEmployee(Integer vID) {
    if (vID == 0) return false;
    TAgentTransaction transaction(*this);
    std::unique_ptr<TkvcSQLCommand> command = CreateCMD();
    command->SetSQLText("delete from \"Employees\" where \"EmpID\" = " + prmSQL::SQLNumber(vID).str());
    (void)command->Execute(false);
    transaction.Commit();
    return true;
}

// Inserts a contract when vID is 0 and updates that contract otherwise. Both statements give back
// EmpcID, so the result is the new or changed id, or 0 when an update matched no row. It starts no
// transaction level of its own, unlike InsertEmployee.
Int64 TsalAgent::WriteEmpContract(Int64 vID, Integer vEmployee, Integer vBranch, Integer vCurrency, Integer vCalcWay,
                                  Currency vSalary, TDateTime vDate, TDateTime vToDate, const std::string& vNote) {
    const std::vector<TSQLName> fields{"EmpcEmployee", "EmpcBranch", "EmpcCur",    "EmpcCalcWay",
                                       "EmpcSalary",   "EmpcDate",   "EmpcToDate", "EmpcNote"};
    const TSQLText sql = vID != 0 ? prmSQL::ForUpdate("EmpContracts", fields, {"EmpcID"}, {"EmpcID"})
                                  : prmSQL::ForInsert("EmpContracts", fields, {"EmpcID"});
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(sql.str());
    // The key is a parameter of the update alone; the insert names no EmpcID among its fields, as
    // the database supplies it.
    if (vID != 0) kvFields::WriteAsForeign(command->Param("EmpcID"), vID);
    kvFields::WriteAsForeign(command->Param("EmpcEmployee"), vEmployee);
    kvFields::WriteAsForeign(command->Param("EmpcBranch"), vBranch);
    kvFields::WriteAsForeign(command->Param("EmpcCur"), vCurrency);
    kvFields::WriteAsForeign(command->Param("EmpcCalcWay"), vCalcWay);
    kvFields::WriteAsCurrency(command->Param("EmpcSalary"), vSalary);
    // Dates go through WriteDate, so a contract without a start or an end is stored with null,
    // which EnumEmpContracts relies on to sort undated contracts last.
    WriteDate(command->Param("EmpcDate"), vDate);
    WriteDate(command->Param("EmpcToDate"), vToDate);
    kvFields::WriteAsString(command->Param("EmpcNote"), vNote);
    return FirstInt64(*command);
}

// Ends a contract by writing its end date and cause; the row and its other fields stay. A date of
// 0 stores null in EmpcEndDate. The result is the contract's id, or 0 if there is none with vID.
Int64 TsalAgent::EndEmpContract(Int64 vID, TDateTime vDate, const std::string& vNote) {
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        prmSQL::ForUpdate("EmpContracts", {"EmpcEndDate", "EmpcEndCause"}, {"EmpcID"}, {"EmpcID"}).str());
    kvFields::WriteAsForeign(command->Param("EmpcID"), vID);
    WriteDate(command->Param("EmpcEndDate"), vDate);
    kvFields::WriteAsString(command->Param("EmpcEndCause"), vNote);
    return FirstInt64(*command);
}

// Lists the newest contract first, undated ones last; of two with the same date the higher id
// leads. Contracts 4 (March), 7 (no date) and 9 (March) come as 9, 4, 7.
TDataKeyArray TsalAgent::EnumEmpContracts(Integer vEmployee) {
    TDataKeyArray contracts;
    if (vEmployee == 0) return contracts;
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        "select \"EmpcID\" from \"EmpContracts\" where \"EmpcEmployee\" = " + prmSQL::SQLNumber(vEmployee).str() +
        " order by \"EmpcDate\" desc nulls last, \"EmpcID\" desc");
    for (bool more = Opened(*command); more; more = command->Next()) {
        TDataKeyArrayRec& contract = contracts.emplace_back();
        // Tag holds the full 64-bit id and Data the same id narrowed to Integer, so take the id
        // from Tag.
        contract.Tag = kvFields::ReadAsInt64(command->Fields()->Items(0));
        contract.Data = static_cast<Integer>(contract.Tag);
    }
    return contracts;
}

TEmpContractsRec TsalAgent::LookupEmpContract(Int64 vID) {
    return TEmpContractsRec::Create(MainTransaction(), vID);
}

Integer TsalAgent::LookupContractEmployee(Int64 vContract) {
    if (vContract == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        "select \"EmpcEmployee\" from \"EmpContracts\" where \"EmpcID\" = " + prmSQL::SQLNumber(vContract).str());
    return static_cast<Integer>(FirstInt64(*command));
}

Int64 TsalAgent::LookupEmpLastContract(Integer vEmployee) {
    if (vEmployee == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        "select \"EmpcID\" from \"viewLastContracts\" where \"EmpcEmployee\" = " + prmSQL::SQLNumber(vEmployee).str());
    return FirstInt64(*command);
}

// Runs vSQL and turns its first row into facts; no row gives an empty TEmpInfo. vID is used when
// vIDFromRow is false, for a select that has no EmpcEmployee column.
TEmpInfo TsalAgent::ReadEmpInfo(const std::string& vSQL, bool vIDFromRow, Int64 vID) {
    prmSQL::RecentSQL(vSQL);
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(vSQL);
    if (!Opened(*command)) return {};
    return EmpInfoOfRow(*command, vIDFromRow, vID);
}

// Reads columns by name from the current row, so their order in the select is free but each name
// used here must be in it. A new fact has to be added to both LookupEmpInfo's select and
// kEmpcInfoSQL.
TEmpInfo TsalAgent::EmpInfoOfRow(const TkvcSQLCommand& row, bool vIDFromRow, Int64 vID) {
    TEmpInfo info;
    info.ID = vIDFromRow ? kvFields::ReadAsInteger(FieldOf(row, "EmpcEmployee")) : static_cast<Integer>(vID);
    info.Name = kvFields::ReadAsString(FieldOf(row, "ElmName"));
    info.Code = kvFields::ReadAsString(FieldOf(row, "ElmCode"));
    info.Salary = kvFields::ReadAsCurrency(FieldOf(row, "EmpcSalary"));
    info.HireDate = kvFields::ReadAsDateTime(FieldOf(row, "EmpcDate"));
    info.CalcWay = kvFields::ReadAsInteger(FieldOf(row, "EmpcCalcWay"));
    info.Branch = kvFields::ReadAsInteger(FieldOf(row, "EmpcBranch"));
    info.Days = kvFields::ReadAsInteger(FieldOf(row, "CcwDays"));
    info.Hours = kvFields::ReadAsInteger(FieldOf(row, "CcwHours"));
    info.Shift = kvFields::ReadAsInteger(FieldOf(row, "EshtmShift"));
    info.LastAttend = kvFields::ReadAsDateTime(FieldOf(row, "AtctmDate"));
    return info;
}

namespace {

// The contracts' facts joined as LookupEmpcInfo reads them for one contract.
constexpr const char* kEmpcInfoSQL =
    "select \"EmpcID\", \"EmpcEmployee\", \"EmpcSalary\", \"EmpcDate\", \"EmpcCalcWay\", \"EmpcBranch\", \"ElmName\", "
    "\"ElmCode\", \"CcwDays\", \"CcwHours\", \"EshtmShift\", \"AtctmDate\" from \"EmpContracts\" "
    "left join \"CalcWays\" on \"CcwID\" = \"EmpcCalcWay\" left join \"Accounts\" on \"ElmID\" = \"EmpcEmployee\" "
    "left join \"viewEmpLastAttends\" on \"AtctmEmployee\" = \"EmpcEmployee\" "
    "left join \"viewEmpLastShifts\" on \"EshtmEmployee\" = \"EmpcEmployee\" where ";

// "{1,2,3}": ids as an array literal for a bound parameter cast to bigint[].
std::string IdsArray(const std::vector<Int64>& vIDs) {
    // The text starts with one brace, so a length above 1 means an id is already there and a comma
    // is due: 7 and 9 give "{7,9}", an empty list "{}".
    std::string text = "{";
    for (Int64 id : vIDs) {
        if (text.size() > 1) text += ',';
        text += std::to_string(id);
    }
    return text + "}";
}

} // namespace

// Reads by employee through viewEmployees, which has no EmpcEmployee in this select; the id asked
// for is therefore passed on to fill the record.
TEmpInfo TsalAgent::LookupEmpInfo(Integer vEmployee) {
    if (vEmployee == 0) return {};
    return ReadEmpInfo("select \"ElmID\", \"ElmName\", \"ElmCode\", \"EmpcSalary\", \"EmpcDate\", \"EmpcCalcWay\", "
                       "\"EmpcBranch\", \"CcwDays\", \"CcwHours\", \"EshtmShift\", \"AtctmDate\" from "
                       "\"viewEmployees\" where \"ElmID\" = " +
                           prmSQL::SQLNumber(vEmployee).str(),
                       false, vEmployee);
}

// The result 0 covers employee 0 as well as an employee the view does not hold.
Integer TsalAgent::LookupEmpBranch(Integer vEmployee) {
    if (vEmployee == 0) return 0;
    std::unique_ptr<TkvcSQLCommand> command =
        MainTransaction().CreateCommand("select \"EmpcBranch\" from \"viewEmployees\" where \"ElmID\" = ?ElmID");
    kvFields::WriteAsInteger(command->Param("ElmID"), vEmployee);
    if (!command->Execute(true) || command->Done()) return 0;
    return kvFields::ReadAsInteger(command->Fields()->Items(0));
}

// Unlike LookupEmpInfo this takes any contract, not just the one the employees view shows, and
// learns the employee from the row.
TEmpInfo TsalAgent::LookupEmpcInfo(Int64 vContract) {
    if (vContract == 0) return {};
    return ReadEmpInfo(std::string(kEmpcInfoSQL) + "\"EmpcID\" = " + prmSQL::SQLNumber(vContract).str(), true, 0);
}

// Gives the facts of many contracts with one query, keyed by contract id. Ids that match no
// contract are absent from the map, so look them up with find; an id given twice appears once.
std::map<Int64, TEmpInfo> TsalAgent::LookupEmpcInfos(const std::vector<Int64>& vContracts) {
    std::map<Int64, TEmpInfo> infos;
    if (vContracts.empty()) return infos;
    std::unique_ptr<TkvcSQLCommand> command =
        MainTransaction().CreateCommand(std::string(kEmpcInfoSQL) + "\"EmpcID\" = any(cast(?Contracts as bigint[]))");
    kvFields::WriteAsString(command->Param("Contracts"), IdsArray(vContracts));
    for (bool more = Opened(*command); more; more = command->Next())
        infos[kvFields::ReadAsInt64(FieldOf(*command, "EmpcID"))] = EmpInfoOfRow(*command, true, 0);
    return infos;
}

// Finds an employee by the barcode of his account. vID and vCodeName are written when the result
// is true and keep their old values otherwise. The barcode is bound as a parameter, so quotes in
// it cannot change the statement.
bool TsalAgent::LookupBarcodeElement(const std::string& vBarcode, Integer& vID, std::string& vCodeName) {
    if (vBarcode.empty()) return false;
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        "select \"ElmID\", \"ElmCode\", \"ElmName\" from \"viewEmployees\" where \"ElmBarcode\" = ?Barcode");
    kvFields::WriteAsString(command->Param("Barcode"), vBarcode);
    if (!Opened(*command)) return false;
    vID = kvFields::ReadAsInteger(command->Fields()->Items(0));
    vCodeName = prmStrings::MergeCode(kvFields::ReadAsString(command->Fields()->Items(1)),
                                      kvFields::ReadAsString(command->Fields()->Items(2)));
    return true;
}

std::string TsalAgent::LookupAnxName(Integer vAnnex) {
    return LookupName("Annexes", "AnxID", "AnxName", vAnnex);
}

// Gives the descriptors meant for employees or contracts, with their values for one contract. The
// array is indexed by DscID, with Name, Tag for the type, Code for the value and Hit set to 1 on
// the entries the query filled.
TKeyArray TsalAgent::EnumEmpcDescriptors(Int64 vContract) {
    TKeyArray descriptors;
    TkvcSQLTransaction& transaction = MainTransaction();
    const std::string classes = std::string("\"DscGuids\" && ") + kEmpDscClasses;
    (void)vqClasses::InitKeyArray(&transaction, "Descriptors", "DscID", descriptors, TSQLText::Trusted(classes));
    const Integer employee = LookupContractEmployee(vContract);
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "with \"DscDataCTE\" as (select * from \"DscData\" where \"DscdGuid\" = any('{Elements, EmpContracts}')) "
        "select \"DscID\", \"DscName\", \"DscType\", \"DscdValue\" from \"Descriptors\" left join \"DscDataCTE\" on "
        "\"DscdDescriptor\" = \"DscID\" and ((\"DscdGuid\" = 'EmpContracts' and \"DscdID\" = " +
        prmSQL::SQLNumber(vContract).str() +
        ") or (\"DscdGuid\" = 'Elements' and \"DscdID\" = " + prmSQL::SQLNumber(employee).str() + ")) where (" +
        classes + ") order by \"DscID\", (\"DscdGuid\" = 'EmpContracts') nulls first");
    // A descriptor with both an employee's and a contract's value comes in two rows, the
    // contract's second because false sorts before true. Writing the same entry twice lets the
    // contract win: "A" for the employee and "B" for the contract leaves "B".
    for (bool more = Opened(*command); more; more = command->Next()) {
        const Integer id = kvFields::ReadAsInteger(command->Fields()->Items(0));
        // The id is used as an index, so one outside the array's range is passed over.
        if (id < 0 || static_cast<size_t>(id) >= descriptors.size()) continue;
        TKeyRec& descriptor = descriptors[static_cast<size_t>(id)];
        descriptor.Name = kvFields::ReadAsString(command->Fields()->Items(1));
        descriptor.Tag = kvFields::ReadAsInteger(command->Fields()->Items(2));
        descriptor.Code = kvFields::ReadAsString(command->Fields()->Items(3));
        descriptor.Hit = 1;
    }
    return descriptors;
}

// Goes through the last contract, from which EnumEmpcDescriptors finds the employee again for his
// own values.
TKeyArray TsalAgent::EnumEmpDescriptors(Integer vEmployee) {
    return EnumEmpcDescriptors(LookupEmpLastContract(vEmployee));
}

// Does the work of EnumEmpcDescriptors for many contracts with a fixed number of queries. Names
// and types are read once into a pattern array, each contract gets a copy, and one query then
// fills in the values.
std::map<Int64, TKeyArray> TsalAgent::EnumEmpcDescriptorsOf(const std::vector<Int64>& vContracts) {
    std::map<Int64, TKeyArray> result;
    if (vContracts.empty()) return result;
    TkvcSQLTransaction& transaction = MainTransaction();
    const std::string classes = std::string("\"DscGuids\" && ") + kEmpDscClasses;
    TKeyArray descriptors;
    (void)vqClasses::InitKeyArray(&transaction, "Descriptors", "DscID", descriptors, TSQLText::Trusted(classes));
    {
        std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
            "select \"DscID\", \"DscName\", \"DscType\" from \"Descriptors\" where " + classes);
        for (bool more = Opened(*command); more; more = command->Next()) {
            const Integer id = kvFields::ReadAsInteger(command->Fields()->Items(0));
            if (id < 0 || static_cast<size_t>(id) >= descriptors.size()) continue;
            TKeyRec& descriptor = descriptors[static_cast<size_t>(id)];
            descriptor.Name = kvFields::ReadAsString(command->Fields()->Items(1));
            descriptor.Tag = kvFields::ReadAsInteger(command->Fields()->Items(2));
            descriptor.Hit = 1;
        }
    }
    // Every id asked for gets an entry, even if it has no values. A repeated id is ignored by
    // emplace.
    for (Int64 contract : vContracts)
        result.emplace(contract, descriptors);
    // The employee's value first, so that the contract's own wins.
    std::unique_ptr<TkvcSQLCommand> command = transaction.CreateCommand(
        "select c.\"EmpcID\", d.\"DscdDescriptor\", d.\"DscdValue\" from \"EmpContracts\" c join \"DscData\" d on "
        "(d.\"DscdGuid\" = 'EmpContracts' and d.\"DscdID\" = c.\"EmpcID\") or (d.\"DscdGuid\" = 'Elements' and "
        "d.\"DscdID\" = c.\"EmpcEmployee\") join \"Descriptors\" on \"DscID\" = d.\"DscdDescriptor\" and (" +
        classes +
        ") where c.\"EmpcID\" = any(cast(?Contracts as bigint[])) order by c.\"EmpcID\", d.\"DscdDescriptor\", "
        "(d.\"DscdGuid\" = 'EmpContracts')");
    kvFields::WriteAsString(command->Param("Contracts"), IdsArray(vContracts));
    for (bool more = Opened(*command); more; more = command->Next()) {
        auto found = result.find(kvFields::ReadAsInt64(command->Fields()->Items(0)));
        const Integer id = kvFields::ReadAsInteger(command->Fields()->Items(1));
        if (found == result.end() || id < 0 || static_cast<size_t>(id) >= found->second.size()) continue;
        // Rows of one descriptor come with the employee's value before the contract's, so this
        // plain overwrite settles which one stays; changing the query's order would change the
        // result.
        found->second[static_cast<size_t>(id)].Code = kvFields::ReadAsString(command->Fields()->Items(2));
    }
    return result;
}

// Records an attendance entered by hand and returns its id. Without an employee, a date or a
// session it writes nothing and returns 0.
Int64 TsalAgent::InsertEmpAttend(Integer vEmployee, TDateTime vDate, TDateTime vTime, const std::string& vNote) {
    if (vEmployee == 0 || vDate.Value == 0 || Session() == nullptr) return 0;
    // The id is drawn from the session before the insert, so it can be returned without reading
    // the row back.
    const Int64 id = Session()->GetNextIDField64("AtctmID");
    std::unique_ptr<TkvcSQLCommand> command =
        MainTransaction().CreateCommand(prmSQL::ForInsert("AttcItems", {"AtctmID", "AtctmDate", "AtctmEmployee",
                                                                        "AtctmMode", "AtctmIsManual", "AtctmNote"})
                                            .str());
    kvFields::WriteAsInt64(command->Param("AtctmID"), id);
    // Takes the day from vDate and the time of day from vTime and drops the rest: 5 March 14:00
    // with a vTime of 08:30 is stored as 5 March 08:30.
    kvFields::WriteAsDateTime(command->Param("AtctmDate"), TDateTime(rtl::DateOf(vDate) + rtl::TimeOf(vTime)));
    kvFields::WriteAsForeign(command->Param("AtctmEmployee"), vEmployee);
    kvFields::WriteAsInteger(command->Param("AtctmMode"), 0);
    kvFields::WriteAsBoolean(command->Param("AtctmIsManual"), true);
    kvFields::WriteAsString(command->Param("AtctmNote"), vNote);
    (void)command->Execute(false);
    return id;
}

// --- document kinds ----------------------------------------------------------------------------

const TPropTable TsalIncidentsMuniment::Props{
    "TsalIncidentsMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TsalIncidentsMuniment::DefCur, &TsalIncidentsMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AnxType", &TsalIncidentsMuniment::AnxType, &TsalIncidentsMuniment::SetAnxType)
         .WithDefault(Integer{0})},
    {}};
// Adds no settings of its own; DefCur and AnxType come through the parent table.
const TPropTable TsalPrsnIncidentsMuniment::Props{"TsalPrsnIncidentsMuniment", &TsalIncidentsMuniment::Props, {}, {}};
const TPropTable TsalPayrollMuniment::Props{
    "TsalPayrollMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TsalPayrollMuniment::DefCur, &TsalPayrollMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("ConciseVoucher", &TsalPayrollMuniment::ConciseVoucher, &TsalPayrollMuniment::SetConciseVoucher)
         .WithDefault(false)},
    {}};
const TPropTable TsalImprestMuniment::Props{"TsalImprestMuniment", &TInstallmentMuniment::Props, {}, {}};
const TPropTable TsalEmpAttendsMuniment::Props{"TsalEmpAttendsMuniment", &TvqeMunimentItem::Props, {}, {}};
const TPropTable TsalEmpFurloughsMuniment::Props{
    "TsalEmpFurloughsMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("Annex", &TsalEmpFurloughsMuniment::Annex, &TsalEmpFurloughsMuniment::SetAnnex)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Annexes", &TsalEmpFurloughsMuniment::Annexes, &TsalEmpFurloughsMuniment::SetAnnexes)},
    {}};
const TPropTable TsalEmpHourFurloughsMuniment::Props{
    "TsalEmpHourFurloughsMuniment", &TsalEmpFurloughsMuniment::Props, {}, {}};
const TPropTable TsalEmpDayFurloughsMuniment::Props{
    "TsalEmpDayFurloughsMuniment", &TsalEmpFurloughsMuniment::Props, {}, {}};

// The base fills the record first and the lines after it replace its values, so the order matters
// here and in the other kinds.
void TsalIncidentsMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "Incidents";
    vData.BrowserGuid = "Incidents";
    vData.Group = "Salary";
}

void TsalIncidentsMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    // The option is handed its list in the constructor and the pointer is not kept here.
    new TMunOption(vOptions, "MnoIsIncidents", true);
}

// BrowserGuid is left as the parent set it, so personnel incidents open the same "Incidents"
// browser under another Guid and group.
void TsalPrsnIncidentsMuniment::DoFillMunData(TMunData& vData) const {
    TsalIncidentsMuniment::DoFillMunData(vData);
    vData.Guid = "PrsnIncidents";
    vData.Group = "Personnel";
}

// Ends up with both MnoIsIncidents, from the parent, and MnoIsPersonnel.
void TsalPrsnIncidentsMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TsalIncidentsMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsPersonnel", true);
}

void TsalPayrollMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "Payroll";
    vData.Group = "Salary";
    vData.Table = "Payrolls";
    vData.BrowserGuid = "Payrolls";
    vData.ReportName = "repPayrolls";
}

void TsalPayrollMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TsalImprestMuniment::DoFillMunData(TMunData& vData) const {
    TInstallmentMuniment::DoFillMunData(vData);
    vData.Guid = "Imprest";
    vData.BrowserGuid = "Imprests";
    vData.Group = "Salary";
    vData.ReportName = "repVouItems";
}

void TsalEmpAttendsMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Guid = "EmpAttend";
    vData.BrowserGuid = "EmpAttends";
    vData.Group = "Personnel";
}

void TsalEmpHourFurloughsMuniment::DoFillMunData(TMunData& vData) const {
    TsalEmpFurloughsMuniment::DoFillMunData(vData);
    vData.Guid = "EmpHourFurlagh";
    vData.BrowserGuid = "EmpHourFurlaghs";
    vData.Group = "Personnel";
}

void TsalEmpDayFurloughsMuniment::DoFillMunData(TMunData& vData) const {
    TsalEmpFurloughsMuniment::DoFillMunData(vData);
    vData.Guid = "EmpDayFurlagh";
    vData.BrowserGuid = "EmpDayFurlaghs";
    vData.Group = "Personnel";
}

namespace salClasses {

void RegisterSalaries() {
    static bool registered = false;
    // The load-time registrar calls this too, so a later explicit call finds the flag set and
    // registers nothing twice.
    if (registered) return;
    registered = true;
    RegisterHourShiftOption();
    vqeClasses::RegisterDscGuid(26, "EmpContracts", dckEntry, 30);
    vqeClasses::RegisterDscGuid(25, "Employees", dckElement, 30);
    // The tables first, so that the core finds each kind's own (with its
    // ancestors' settings) and makes none for it.
    for (const TPropTable* table :
         {&TsalIncidentsMuniment::Props, &TsalPrsnIncidentsMuniment::Props, &TsalPayrollMuniment::Props,
          &TsalImprestMuniment::Props, &TsalEmpAttendsMuniment::Props, &TsalEmpFurloughsMuniment::Props,
          &TsalEmpHourFurloughsMuniment::Props, &TsalEmpDayFurloughsMuniment::Props})
        rtl::RegisterPropTable(table);
    using vqeMuniments::RegisterMuniment;
    // TsalEmpFurloughsMuniment has its table above but is no kind itself; it serves the hour and
    // day kinds as their parent. Personnel incidents are left to RegisterPrsnIncidents.
    RegisterMuniment<TsalIncidentsMuniment>();
    RegisterMuniment<TsalPayrollMuniment>();
    RegisterMuniment<TsalImprestMuniment>();
    RegisterMuniment<TsalEmpHourFurloughsMuniment>();
    RegisterMuniment<TsalEmpDayFurloughsMuniment>();
    RegisterMuniment<TsalEmpAttendsMuniment>();
}

// Kept apart so that this kind appears only where it is asked for. Its property table is already
// in place from RegisterSalaries.
void RegisterPrsnIncidents() {
    vqeMuniments::RegisterMuniment<TsalPrsnIncidentsMuniment>();
}

} // namespace salClasses

// --- report seeds ------------------------------------------------------------------------------

namespace {

void AddIDs(TprmIntegerList& vList, std::initializer_list<Integer> vIDs) {
    for (Integer id : vIDs)
        vList.Add(id);
}

// The descriptor classes and the kinds join the core's registries when the library loads.
struct TSalariesRegistrar {
    // Static objects of one source file are built in the order of their definition, so this one
    // must stay below the Props tables it registers.
    TSalariesRegistrar() { salClasses::RegisterSalaries(); }
} salariesRegistrar;

} // namespace

// Each seed adds its ids after its parent's, so the list keeps the order of the inheritance chain.
void TEmpFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TvqeReportSeed::DoEnumFilterIDs(vList);
    AddIDs(vList, {121, 122, 123, 120});
}

// After the base's own ids the list reads 121, 122, 123, 120, 1, 2, 3.
void TEmpDateFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TEmpFiltersReportSeed::DoEnumFilterIDs(vList);
    AddIDs(vList, {1, 2, 3});
}

void TEmpFurloughsFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TEmpDateFiltersReportSeed::DoEnumFilterIDs(vList);
    AddIDs(vList, {124, 126});
}

// Builds on the date seed and not on the furloughs one, so 124 and 126 are not added here.
void TEmpIncidentsFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TEmpDateFiltersReportSeed::DoEnumFilterIDs(vList);
    AddIDs(vList, {125});
}
