#pragma once

// The salaries agent, the employee facts, the salaries document kinds and
// report seeds (unit salClasses).
//
// TsalAgent is the module's agent of the ERP session (priority 1000: opened
// after the accounting agent, closed before it). No unit of the library
// registers it: the deliverable that hosts the module's screens registers
// the one descendant the session makes, and the tests register their own.
// While it is open salClasses::salAgent() answers it. Its operations are
// short exchanges on the session's main transaction: ids are written into
// statements as numbers, texts are bound; an id of 0 answers 0, false or an
// empty result without a query. Contract and punch ids are 64-bit.
//
// When the library loads it registers the descriptor classes "Employees"
// (25) and "EmpContracts" (26) and, in this order, the incidents, payroll,
// imprest, hour-furlough, day-furlough and attendance kinds. The
// personal-incidents kind is defined here and registered by the module's
// plug-in.

#include "modules/salaries/salClassesWays.h"
#include "modules/salaries/salElements.h"

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/model/vqeReports.h"
#include "core/session/vqeMuniments.h"
#include "core/session/vqeSessions.h"

#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlPropTables.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TSalCalcWays;
class TSalAnnexes;

// One punch of an employee.
struct TAttendsInfo {
    Int64 ID = 0;
    Integer Employee = 0;
    TDateTime Date;
    Integer Mode = 0;
};
using TAttendsArr = std::vector<TAttendsInfo>;

// An employee's pay facts: his account, his contract's salary and dates,
// its calculation way's days and hours, his shift and last punch.
struct TEmpInfo {
    Integer ID = 0;
    std::string Name;
    std::string Code;
    Int64 Contract = 0;
    Currency Salary;
    TDateTime HireDate;
    Integer CalcWay = 0;
    Integer Branch = 0;
    Integer Days = 0;
    Integer Hours = 0;
    Integer Shift = 0;
    TDateTime LastAttend;
    TDateTime ReleaseDate;
    bool IsReleased = false;

    void Clear() { *this = TEmpInfo(); }
    // "code – name", or the name alone without a code.
    std::string CodeName() const;
    // Salary / Days, to the ten-thousandth (ties to even); 0 without days.
    Currency DayCharge() const;
    // Salary / (Days x Hours), the same way; 0 when either is 0.
    Currency HourCharge() const;
};

namespace salClasses {

// The salary shared over Parts equal parts, to the ten-thousandth, ties to
// even, in exact decimals; 0 for no parts.
Currency ChargeOf(Currency Salary, Int64 Parts);

// The option of the hours by which the attendance day starts after midnight
// (a Currency number of hours, 0 at first), which the library declares.
inline constexpr const char* HourShiftOption = "aoptHourShift";
// Declares it in the firm's options ("AdminGroup") once; the library's load does.
void RegisterHourShiftOption();
// The option's hours, 0 while it is not declared.
Currency HourShift();

// The punch pairs (indexes into vPunches, ordered by employee and time as
// CreateAttendsArr gives them) that become worked periods: two consecutive
// punches of one employee, the first not later than vTo, unless
// - the first is an out punch (mode 1), or the second an in punch (mode 0)
//   of an employee whose punches in vPunches tell outs from ins (one of mode
//   1 at least);
// - for punches without modes: the second falls on a later attendance day
//   (the day starting vDayStart hours after midnight) than the first and is
//   followed by a punch of the employee on its own day, the day it opens.
// A missing punch-out thus leaves its punch alone instead of shifting every
// later pair of the range.
std::vector<std::pair<size_t, size_t>> PairAttends(const TAttendsArr& vPunches, TDateTime vTo, Currency vDayStart);

// The ids of the employees "viewEmployees" gives for the filters of vParams
// ("Employee", "CalcWay", "Branch", "Shift"; the arrays "EmpCalcWays",
// "EmpBranchs", "EmpShifts") as an array text, "{}" for none; empty when no
// filter is given. An array text that is not a list of whole numbers raises
// before any statement.
std::string EmpArrAgg(TkvcSQLTransaction& vTransaction, IMiscParams& vParams);
// The whole numbers of an array text such as "{1, 2}" ("" and "{}" give
// none); anything else raises.
std::vector<Int64> ParseIDArray(std::string_view vText);

// The temporary view "viewEmpCalcWays" that CreateClacDates makes beside
// "CalcDates": one row per contract and period of its way that the contract
// covers, a contract running from its date to the earlier of the day it
// releases its employee and the day before his next contract; the covered
// part ("FromCalcDate", "ToCalcDate") within the period. A period already
// stored in a payroll for that contract is not offered again, unless that
// payroll is the one being computed again: its id in the connection's
// setting SAL_EDITED_PAYROLL_SETTING (see TEditedPayrollScope).
extern const char* const EmpCalcWaysViewSQL;
// The same rows as a select over whatever "CalcDates" names where it runs
// (the fill's periods given as arrays, in one statement).
extern const char* const EmpCalcWaysSelectSQL;
// One payroll period of a calculation way, its first and last days.
struct TSalCalcPeriod {
    Integer Way = 0;
    TDateTime From, To;
};
// The whole payroll periods of every way of vWays that end by vTo, way by
// way: monthly ones k months from the way's start (in the current date
// system), the others every Period days; a way without a start has none.
std::vector<TSalCalcPeriod> CalcPeriods(const TSalCalcWays& vWays, TDateTime vTo);
#define SAL_EDITED_PAYROLL_SETTING "salaries.edited_payroll"

// While it lives, the view above offers again the periods that the payroll
// vPayroll (0: none) holds, so that computing a saved payroll again gives
// back its own lines. The setting is vTransaction's connection's, cleared
// when the scope ends (and by a rollback).
class TEditedPayrollScope {
public:
    TEditedPayrollScope(TkvcSQLTransaction& vTransaction, Int64 vPayroll);
    ~TEditedPayrollScope();
    TEditedPayrollScope(const TEditedPayrollScope&) = delete;
    TEditedPayrollScope& operator=(const TEditedPayrollScope&) = delete;

private:
    TkvcSQLTransaction& FTransaction;
};

} // namespace salClasses

class TsalAgent : public TvqeAgent {
public:
    using TvqeAgent::TvqeAgent;
    ~TsalAgent() override;
    std::string ClassName() const override { return "TsalAgent"; }

    static Integer Priority() { return 1000; }

    // The base's; this agent becomes salClasses::salAgent().
    void DoOpen(TvqeSession* vSession) override;
    // The base's; salClasses::salAgent() answers nullptr.
    void DoClose(TvqeSession* vSession) override;
    // The base's, then every contract descriptor value ("DscData" rows of
    // "EmpContracts") copied into the target; a failed copy logs both
    // commands and raises on.
    void DoDBCustomRound(TkvcSQLTransaction& vSource, TkvcSQLTransaction& vTarget, IMiscParams& vParams) override;

    // Makes the account an employee, in a transaction of its own (rolled
    // back on a failure, which passes on); false for 0 or a book account.
    bool InsertEmployee(Integer vAccount);
    // Deletes the employee row the same way; false for 0.
    bool RemoveEmployee(Integer vID);

    // Writes the eight columns of a contract (employee, branch, currency,
    // calculation way, salary, date, term's end, note): a new row for id 0,
    // else the row of that id; the contract's id. References of 0 and dates
    // of 0 are stored null. On the session's main transaction, which the
    // caller frames.
    Int64 WriteEmpContract(Int64 vID, Integer vEmployee, Integer vBranch, Integer vCurrency, Integer vCalcWay,
                           Currency vSalary, TDateTime vDate, TDateTime vToDate, const std::string& vNote);
    // Ends the contract early on that date for that cause; its id.
    Int64 EndEmpContract(Int64 vID, TDateTime vDate, const std::string& vNote);
    // The employee's contracts, newest first: Data and Tag the contract id
    // (Data its low 32 bits).
    TDataKeyArray EnumEmpContracts(Integer vEmployee);
    TEmpContractsRec LookupEmpContract(Int64 vID);
    Integer LookupContractEmployee(Int64 vContract);
    Int64 LookupEmpLastContract(Integer vEmployee);

    // The employee's facts from "viewEmployees" (his newest contract);
    // Contract, ReleaseDate and IsReleased stay cleared.
    TEmpInfo LookupEmpInfo(Integer vEmployee);
    // The branch of the employee's contract in force ("EmpcBranch" of
    // "viewEmployees"); 0 for employee 0, no row or no branch.
    Integer LookupEmpBranch(Integer vEmployee);
    // The same facts taken from one contract.
    TEmpInfo LookupEmpcInfo(Int64 vContract);
    // The same facts of many contracts by one statement, by contract id
    // (contracts that do not exist are absent).
    std::map<Int64, TEmpInfo> LookupEmpcInfos(const std::vector<Int64>& vContracts);
    // The employee whose account barcode is vBarcode (bound): his id and
    // "code – name"; false for an empty barcode or none.
    bool LookupBarcodeElement(const std::string& vBarcode, Integer& vID, std::string& vCodeName);
    std::string LookupAnxName(Integer vAnnex);

    // The descriptors of the employees' and contracts' classes, indexed by
    // descriptor id: Name, Code the value held for the contract or its
    // employee (the contract's when both hold one), Tag the data type,
    // Hit 1. Entries of descriptors of other classes keep Hit 0.
    TKeyArray EnumEmpcDescriptors(Int64 vContract);
    TKeyArray EnumEmpDescriptors(Integer vEmployee);
    // EnumEmpcDescriptors of each of the contracts, read by two statements
    // in all, by contract id.
    std::map<Int64, TKeyArray> EnumEmpcDescriptorsOf(const std::vector<Int64>& vContracts);

    // A punch entered by hand: the day of vDate at the time of day of vTime,
    // mode 0, manual, with its note, its id taken from "SeqAtctmID" whole;
    // 0 (nothing written) for employee 0 or date 0. On the main transaction.
    Int64 InsertEmpAttend(Integer vEmployee, TDateTime vDate, TDateTime vTime, const std::string& vNote);

    // The formula of the annex for the contract, the caller's: the
    // contract's facts and number descriptors ("Dsc%d") as variables, and for
    // an annex not entered by hand "TotalDays", "CalcDays" and every other
    // annex whose formula does not name this one ("Anx%d", valued by
    // vOnGetAnnex, else 0); then the annex's operands. Without such an annex
    // the variables alone.
    std::unique_ptr<TprmFormula> CreateAnnexFormula(Integer vAnnex, Int64 vContract,
                                                    const TOnGetVariableValue& vOnGetAnnex);
    // The same from what the caller read once for many annexes: the
    // annexes, the contract's facts (LookupEmpcInfo) and its descriptors
    // (EnumEmpcDescriptors).
    std::unique_ptr<TprmFormula> CreateAnnexFormula(const TSalAnnexes& vAnnexes, Integer vAnnex, const TEmpInfo& vInfo,
                                                    const TKeyArray& vDescriptors,
                                                    const TOnGetVariableValue& vOnGetAnnex);
    // Then the attendance variables, each 0.
    std::unique_ptr<TprmFormula> CreatePrsnAnnexFormula(Integer vAnnex, Int64 vContract,
                                                        const TOnGetVariableValue& vOnGetAnnex);

    // The employee's punches that are not ignored whose time, moved back by
    // the option "aoptHourShift" hours, falls from the day of vFrom to the
    // end of the day of vTo, in time order.
    TAttendsArr CreateAttendsArr(Integer vEmployee, TDateTime vFrom, TDateTime vTo);
    // The same for every employee by one statement, by employee, then time.
    TAttendsArr CreateAttendsArr(TDateTime vFrom, TDateTime vTo);
    // The temporary table "CalcDates" of this connection made anew with the
    // whole payroll periods of every way that end by vTo: monthly ones k
    // months from the way's start (in the current date system), the others
    // every Period days.
    void CreateClacDates(const TSalCalcWays& vWays, TDateTime vTo);
    // By employee id: Data his current shift, Hit 1 for those with one.
    TDataKeyArray BuildEmpShifts();
    // By employee id: the released employees' names and codes.
    TKeyArray BuildEmpReleasedArr();

private:
    // The session's main transaction; raises without one.
    TkvcSQLTransaction& MainTransaction() const;
    TEmpInfo ReadEmpInfo(const std::string& vSQL, bool vIDFromRow, Int64 vID);
    // The punches of one employee, or of all for 0.
    TAttendsArr ReadAttends(Integer vEmployee, TDateTime vFrom, TDateTime vTo);
    static TEmpInfo EmpInfoOfRow(const TkvcSQLCommand& vRow, bool vIDFromRow, Int64 vID);
};

namespace salClasses {

// The agent of the open session; nullptr before its DoOpen and after its DoClose.
TsalAgent* salAgent();

} // namespace salClasses

// --- document kinds ----------------------------------------------------------------------------

#define SAL_KIND_TEXT_SETTING(Name)                                                                                    \
public:                                                                                                                \
    const std::string& Name() const {                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const std::string& Value) {                                                                         \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::string F##Name;                                                                                               \
                                                                                                                       \
public:

// "Incidents": hand-entered allowances and deductions.
class TsalIncidentsMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TsalIncidentsMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(Integer, AnxType)
    bool IsReadOnly() const { return GetIsReadOnly(); }

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsIncidents".
    void DoEnumOptions(TMunOptions& vOptions) override;
    virtual bool GetIsReadOnly() const { return false; }
};

// "PrsnIncidents": the incidents the personnel screens write; read-only here.
class TsalPrsnIncidentsMuniment : public TsalIncidentsMuniment {
public:
    std::string ClassName() const override { return "TsalPrsnIncidentsMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
    // Then "MnoIsPersonnel".
    void DoEnumOptions(TMunOptions& vOptions) override;
    bool GetIsReadOnly() const override { return true; }
};

// "Payroll" (table Payrolls).
class TsalPayrollMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TsalPayrollMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, DefCur)
    VQE_KIND_SETTING(bool, ConciseVoucher)

protected:
    void DoFillMunData(TMunData& vData) const override;
    // "MnoIsVoucher".
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "Imprest": salary advances paid back in instalments.
class TsalImprestMuniment : public TInstallmentMuniment {
public:
    std::string ClassName() const override { return "TsalImprestMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "EmpAttend": employee attendance entries.
class TsalEmpAttendsMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TsalEmpAttendsMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// The base of the two furlough kinds: the annex that values a furlough.
class TsalEmpFurloughsMuniment : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TsalEmpFurloughsMuniment"; }
    static const TPropTable Props;
    VQE_KIND_SETTING(Integer, Annex)
    SAL_KIND_TEXT_SETTING(Annexes)
};

// "EmpHourFurlagh": furloughs by hours.
class TsalEmpHourFurloughsMuniment : public TsalEmpFurloughsMuniment {
public:
    std::string ClassName() const override { return "TsalEmpHourFurloughsMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "EmpDayFurlagh": furloughs by days.
class TsalEmpDayFurloughsMuniment : public TsalEmpFurloughsMuniment {
public:
    std::string ClassName() const override { return "TsalEmpDayFurloughsMuniment"; }
    static const TPropTable Props;

protected:
    void DoFillMunData(TMunData& vData) const override;
};

#undef SAL_KIND_TEXT_SETTING

namespace salClasses {

// The descriptor classes and the six kinds, as the library's load does
// (once per process; a second call does nothing).
void RegisterSalaries();
// The personal-incidents kind, for the module's plug-in.
void RegisterPrsnIncidents();

} // namespace salClasses

// --- report seeds ------------------------------------------------------------------------------

// The employee filters: calculation way (121), branch (122), shift (123),
// then the employee descriptors (120).
class TEmpFiltersReportSeed : public TvqeReportSeed {
public:
    using TvqeReportSeed::TvqeReportSeed;
    std::string ClassName() const override { return "TEmpFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TEmpFiltersReportSeed>(Name()); }
};

// Then the date (1), from (2) and to (3).
class TEmpDateFiltersReportSeed : public TEmpFiltersReportSeed {
public:
    using TEmpFiltersReportSeed::TEmpFiltersReportSeed;
    std::string ClassName() const override { return "TEmpDateFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TEmpDateFiltersReportSeed>(Name()); }
};

// Then the furlough kind (124) and the personnel annex (126).
class TEmpFurloughsFiltersReportSeed : public TEmpDateFiltersReportSeed {
public:
    using TEmpDateFiltersReportSeed::TEmpDateFiltersReportSeed;
    std::string ClassName() const override { return "TEmpFurloughsFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TEmpFurloughsFiltersReportSeed>(Name()); }
};

// Then the annex (125).
class TEmpIncidentsFiltersReportSeed : public TEmpDateFiltersReportSeed {
public:
    using TEmpDateFiltersReportSeed::TEmpDateFiltersReportSeed;
    std::string ClassName() const override { return "TEmpIncidentsFiltersReportSeed"; }

protected:
    void DoEnumFilterIDs(TprmIntegerList& vList) override;
    std::unique_ptr<TSeedItem> NewInstance() const override { return rtl::New<TEmpIncidentsFiltersReportSeed>(Name()); }
};

#include "modules/salaries/salClassesAttends.h"
#include "modules/salaries/salClassesShifts.h"
