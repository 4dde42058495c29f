#pragma once

// Calculation ways, annexes and the annexes' formulas: part of the unit
// salClasses; include "modules/salaries/salClasses.h".
//
// The lists load a snapshot of their tables on the caller's transaction and
// change only by Reload. A calculation way charges a salary by day and by
// hour in exact decimals; an annex's formula is the framework's user formula
// with the contract's facts, its descriptors and the other annexes as
// variables (TsalAgent::CreateAnnexFormula), cached per annex and contract by
// TsalAnxFormulas.

#include "framework/engines/prmEnginesFormulas.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TkvcSQLTransaction;
class TSalCalcWays;

// The value a calculation way gives one annex ("CcwAnnexes").
struct TSalCalcAnnexItem {
    Integer ID = 0; // the calculation way
    Integer Annex = 0;
    Currency Value;
};

class TSalCalcAnnexes {
public:
    // "CcwAnnexes" by way and number.
    void Reload(TkvcSQLTransaction& vTransaction);
    void Clear() { FItems.clear(); }
    // The first item of that way and annex; nullptr when none.
    const TSalCalcAnnexItem* Find(Integer vID, Integer vAnnex) const;
    const std::vector<TSalCalcAnnexItem>& Items() const { return FItems; }

private:
    std::vector<TSalCalcAnnexItem> FItems;
};

// One calculation way ("CalcWays"): the days and hours a salary covers, the
// payroll postings' accounts and how payroll periods are cut.
struct TSalCalcWay {
    std::string Name;
    Integer Account = 0;
    Integer ID = 0;
    Integer AccAccruedVacation = 0;
    Integer Days = 0;
    Integer AccCash = 0;
    Integer AccruedVacation = 0;
    Integer AccTax = 0;
    Integer Hours = 0;
    Integer AccPenal = 0;
    Integer AccSalary = 0;
    Integer AccImprest = 0;
    Integer AccBonus = 0;
    bool IsMonthly = false;
    Integer Period = 0;
    Integer AccRound = 0;
    Currency Round;
    const TSalCalcWays* CalcWays = nullptr;
    TDateTime StartDate; // 0: none

    // Salary / Days, to the ten-thousandth (ties to even); 0 without days.
    Currency DayCharge(Currency vSalary) const;
    // Salary / (Days x Hours) the same way; 0 when either is 0.
    Currency HourCharge(Currency vSalary) const;
    // This way's value of the annex in the owning list; nullptr when none.
    const TSalCalcAnnexItem* Find(Integer vAnnex) const;
};

class TSalCalcWays {
public:
    explicit TSalCalcWays(TkvcSQLTransaction& vTransaction) { Reload(vTransaction); }
    TSalCalcWays(const TSalCalcWays&) = delete;
    TSalCalcWays& operator=(const TSalCalcWays&) = delete;

    // Every way by id, then every way's annex values anew.
    void Reload(TkvcSQLTransaction& vTransaction);
    Integer MaxID() const { return FMaxID; }
    TSalCalcAnnexes& Annexes() { return FAnnexes; }
    const TSalCalcAnnexes& Annexes() const { return FAnnexes; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TSalCalcWay& Items(Integer vIndex) { return *FItems.at(static_cast<size_t>(vIndex)); }
    const TSalCalcWay& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    // The first way of that id; nullptr when none.
    const TSalCalcWay* Find(Integer vID) const;
    // The way's charges; 0 when the way is not found.
    Currency DayCharge(Integer vID, Currency vSalary) const;
    Currency HourCharge(Integer vID, Currency vSalary) const;

private:
    std::vector<std::unique_ptr<TSalCalcWay>> FItems;
    Integer FMaxID = 0;
    TSalCalcAnnexes FAnnexes;
};

class TSalAnnexes;

// One annex ("Annexes" with its type's name and direction).
struct TSalAnnexItem {
    std::string Name;
    Integer Account = 0;
    Integer Direction = 0; // 1 addition, -1 deduction, 0 neither
    std::string Formula;   // the formula in the object text format
    Integer ID = 0;
    Integer AnxType = 0;
    std::string AnxTypeName;
    bool IsManual = false;
    const TSalAnnexes* Annexes = nullptr;
    Integer AnxClass = 0;
};

class TSalAnnexes {
public:
    explicit TSalAnnexes(TkvcSQLTransaction& vTransaction) { Reload(vTransaction); }
    TSalAnnexes(const TSalAnnexes&) = delete;
    TSalAnnexes& operator=(const TSalAnnexes&) = delete;
    virtual ~TSalAnnexes() = default;

    void Reload(TkvcSQLTransaction& vTransaction);
    // Appends the item (the list owns it) and raises MaxID to its id; its index.
    Integer Add(TSalAnnexItem vItem);
    Integer MaxID() const { return FMaxID; }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TSalAnnexItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    const TSalCalcWay* CalcWay() const { return FCalcWay; }
    void SetCalcWay(const TSalCalcWay* Value) { FCalcWay = Value; }
    // The first annex of that id, or whose name is vName ignoring case; nullptr when none.
    const TSalAnnexItem* Find(Integer vID) const;
    const TSalAnnexItem* Find(std::string_view vName) const;

protected:
    // Every annex by id, with its type.
    virtual void DoReload(TkvcSQLTransaction& vTransaction);

private:
    std::vector<std::unique_ptr<TSalAnnexItem>> FItems;
    Integer FMaxID = 0;
    const TSalCalcWay* FCalcWay = nullptr;
};

// A built formula of one annex for one contract.
struct TsalAnxFormulaItem {
    Integer Annex = 0;
    Int64 Contract = 0;
    std::unique_ptr<TprmFormula> Formula;
};

// The formulas built for (annex, contract), each built once by the open
// salaries agent; the cache owns them.
class TsalAnxFormulas {
public:
    const TsalAnxFormulaItem* Find(Integer vAnnex, Int64 vContract) const;
    // The cached formula, else one built now without an annex callback;
    // raises when no salaries agent is open.
    TprmFormula& CreateFormula(Integer vAnnex, Int64 vContract);
    // The cached formula, else the one vBuild makes now, kept.
    TprmFormula& CreateFormula(Integer vAnnex, Int64 vContract,
                               const std::function<std::unique_ptr<TprmFormula>()>& vBuild);
    void Clear() { FItems.clear(); }
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TsalAnxFormulaItem> FItems;
};

namespace salClasses {

// Whether the formula text names the variable vName as a whole word: "Anx1"
// is not in a text that names only "Anx12".
bool MentionsVariable(std::string_view vText, std::string_view vName);

// A payroll line's pay. The salary of the part vCalcFrom..vCalcTo of the
// period vFrom..vTo that a contract covers: the whole salary for the whole
// period; else, for a contract covering at most half of the period's days,
// the day charge for each day it covers, and for one covering more, the
// salary less the day charge for each day it does not (exact decimals, each
// product to the ten-thousandth, ties to even).
Currency CalcSalary(Currency vSalary, Currency vDayCharge, TDateTime vFrom, TDateTime vTo, TDateTime vCalcFrom,
                    TDateTime vCalcTo);
// The days vFrom..vTo hold, both counted, whichever comes first.
Integer PeriodDays(TDateTime vFrom, TDateTime vTo);
// The gross rounded to a multiple of the way's step, away from zero (a step
// of 0 keeps it); vRound gets what the rounding added.
Currency DueSalary(Currency vGross, Currency vStep, Currency& vRound);
} // namespace salClasses
