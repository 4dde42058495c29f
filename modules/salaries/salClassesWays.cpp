// Part of the unit salClasses: calculation ways, annexes and the annexes'
// formulas.

#include "modules/salaries/salClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmUtilsMoney.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// The command's rows, one call per row.
template <typename TOnRow> void ForEachRow(TkvcSQLTransaction& vTransaction, const std::string& vSQL, TOnRow vOnRow) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next())
        vOnRow(*command);
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text of a stored number, or "0" when it is none.
std::string NumberText(const std::string& vValue) {
    Currency value;
    if (!rtl::TryStrToCurr(vValue, value)) value = Currency();
    return rtl::CurrToStr(value);
}

// The operands of a stored formula text, read once a text: a payroll values
// each annex of each line from the same few texts. A text that does not read
// raises each time and is not kept; nullptr-free, the template has no
// variables (its operands name them).
std::shared_ptr<const TprmFormula> ParsedFormula(const std::string& vText) {
    static std::mutex lock;
    static std::unordered_map<std::string, std::shared_ptr<const TprmFormula>> parsed;
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (const auto found = parsed.find(vText); found != parsed.end()) return found->second;
    }
    auto formula = std::make_shared<TprmFormula>();
    formula->SetVQLString(vText);
    const std::lock_guard<std::mutex> guard(lock);
    // A bound on what texts typed over a long session keep.
    if (parsed.size() >= 512) parsed.clear();
    return parsed.emplace(vText, std::move(formula)).first->second;
}

void RegisterContractVars(TprmFormulaVarItems& vVars, const TEmpInfo& vInfo) {
    vVars.RegisterVar("Salary", prmLangs::_("الراتب"), Variant(vInfo.Salary));
    vVars.RegisterVar("CalcSalary", prmLangs::_("الراتب المحتسب"), Variant(Currency()));
    vVars.RegisterVar("Days", prmLangs::_("عدد الايام"), Variant(vInfo.Days));
    vVars.RegisterVar("Hours", prmLangs::_("عدد الساعات"), Variant(vInfo.Hours));
    vVars.RegisterVar("HourCharge", prmLangs::_("اجرة الساعة"), Variant(rtl::CurrToStr(vInfo.HourCharge())));
    vVars.RegisterVar("DayCharge", prmLangs::_("اجرة اليوم"), Variant(rtl::CurrToStr(vInfo.DayCharge())));
}

// Number, date and time descriptors: their value as a number.
void RegisterDescriptorVars(TprmFormulaVarItems& vVars, const TKeyArray& vDescriptors) {
    for (size_t id = 0; id < vDescriptors.size(); ++id) {
        const TKeyRec& descriptor = vDescriptors[id];
        if (descriptor.Hit == 0 || descriptor.Tag < 2 || descriptor.Tag > 4) continue;
        vVars.RegisterVar("Dsc" + std::to_string(id), descriptor.Name, Variant(NumberText(descriptor.Code)));
    }
}

} // namespace

namespace salClasses {

bool MentionsVariable(std::string_view vText, std::string_view vName) {
    if (vName.empty()) return false;
    for (size_t at = vText.find(vName); at != std::string_view::npos; at = vText.find(vName, at + 1)) {
        const bool startsWord = at == 0 || !IsNameChar(vText[at - 1]);
        const size_t end = at + vName.size();
        const bool endsWord = end == vText.size() || !IsNameChar(vText[end]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

} // namespace salClasses

// --- calculation ways -------------------------------------------------------------------------

void TSalCalcAnnexes::Reload(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    ForEachRow(vTransaction, "select * from \"CcwAnnexes\" order by \"CwaMaster\", \"CwaNumber\"",
               [this](const TkvcSQLCommand& vRow) {
                   const TCcwAnnexesRec rec = TCcwAnnexesRec::Create(vRow);
                   FItems.push_back({rec.Master, rec.Annex, rec.Value});
               });
}

const TSalCalcAnnexItem* TSalCalcAnnexes::Find(Integer vID, Integer vAnnex) const {
    for (const TSalCalcAnnexItem& item : FItems)
        if (item.ID == vID && item.Annex == vAnnex) return &item;
    return nullptr;
}

Currency TSalCalcWay::DayCharge(Currency vSalary) const {
    return salClasses::ChargeOf(vSalary, Days);
}

Currency TSalCalcWay::HourCharge(Currency vSalary) const {
    return salClasses::ChargeOf(vSalary, Int64(Days) * Int64(Hours));
}

const TSalCalcAnnexItem* TSalCalcWay::Find(Integer vAnnex) const {
    return CalcWays == nullptr ? nullptr : CalcWays->Annexes().Find(ID, vAnnex);
}

void TSalCalcWays::Reload(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    FMaxID = 0;
    ForEachRow(vTransaction, "select * from \"CalcWays\" order by \"CcwID\"", [this](const TkvcSQLCommand& vRow) {
        const TCalcWaysRec rec = TCalcWaysRec::Create(vRow);
        auto way = std::make_unique<TSalCalcWay>();
        way->Name = rec.Name;
        way->Account = rec.Account;
        way->ID = rec.ID;
        way->AccAccruedVacation = rec.AccAccruedVacation;
        way->Days = rec.Days;
        way->AccCash = rec.AccCash;
        way->AccruedVacation = rec.AccruedVacation;
        way->AccTax = rec.AccTax;
        way->Hours = rec.Hours;
        way->AccPenal = rec.AccPenal;
        way->AccSalary = rec.AccSalary;
        way->AccImprest = rec.AccImprest;
        way->AccBonus = rec.AccBonus;
        way->IsMonthly = rec.IsMonthly;
        way->Period = rec.Period;
        way->AccRound = rec.AccRound;
        way->Round = rec.Round;
        way->CalcWays = this;
        way->StartDate = rec.StartDate;
        FMaxID = way->ID;
        FItems.push_back(std::move(way));
    });
    FAnnexes.Reload(vTransaction);
}

const TSalCalcWay* TSalCalcWays::Find(Integer vID) const {
    for (const auto& way : FItems)
        if (way->ID == vID) return way.get();
    return nullptr;
}

Currency TSalCalcWays::DayCharge(Integer vID, Currency vSalary) const {
    const TSalCalcWay* way = Find(vID);
    return way == nullptr ? Currency() : way->DayCharge(vSalary);
}

Currency TSalCalcWays::HourCharge(Integer vID, Currency vSalary) const {
    const TSalCalcWay* way = Find(vID);
    return way == nullptr ? Currency() : way->HourCharge(vSalary);
}

// --- annexes ----------------------------------------------------------------------------------

void TSalAnnexes::Reload(TkvcSQLTransaction& vTransaction) {
    FItems.clear();
    FMaxID = 0;
    DoReload(vTransaction);
}

void TSalAnnexes::DoReload(TkvcSQLTransaction& vTransaction) {
    ForEachRow(vTransaction,
               "select * from \"Annexes\" left join \"AnxTypes\" on \"AntID\" = \"AnxType\" order by \"AnxID\"",
               [this](const TkvcSQLCommand& vRow) {
                   const TAnnexesRec annex = TAnnexesRec::Create(vRow);
                   const TAnxTypesRec type = TAnxTypesRec::Create(vRow);
                   TSalAnnexItem item;
                   item.Name = annex.Name;
                   item.Account = annex.Account;
                   item.Direction = type.Direction;
                   item.Formula = annex.Formula;
                   item.ID = annex.ID;
                   item.AnxType = annex.TypeFld;
                   item.AnxTypeName = type.Name;
                   item.IsManual = annex.IsManual;
                   item.AnxClass = annex.ClassFld;
                   (void)Add(std::move(item));
               });
}

Integer TSalAnnexes::Add(TSalAnnexItem vItem) {
    vItem.Annexes = this;
    if (vItem.ID > FMaxID) FMaxID = vItem.ID;
    FItems.push_back(std::make_unique<TSalAnnexItem>(std::move(vItem)));
    return Count() - 1;
}

const TSalAnnexItem* TSalAnnexes::Find(Integer vID) const {
    for (const auto& item : FItems)
        if (item->ID == vID) return item.get();
    return nullptr;
}

const TSalAnnexItem* TSalAnnexes::Find(std::string_view vName) const {
    for (const auto& item : FItems)
        if (rtl::SameText(item->Name, vName)) return item.get();
    return nullptr;
}

// --- formulas ---------------------------------------------------------------------------------

const TsalAnxFormulaItem* TsalAnxFormulas::Find(Integer vAnnex, Int64 vContract) const {
    for (const TsalAnxFormulaItem& item : FItems)
        if (item.Annex == vAnnex && item.Contract == vContract) return &item;
    return nullptr;
}

TprmFormula& TsalAnxFormulas::CreateFormula(Integer vAnnex, Int64 vContract) {
    return CreateFormula(vAnnex, vContract, [&] {
        TsalAgent* agent = salClasses::salAgent();
        if (agent == nullptr)
            throw Exception(rtl::Format("Cannot build the formula of annex %d: no salaries agent is open", {vAnnex}));
        return agent->CreateAnnexFormula(vAnnex, vContract, {});
    });
}

TprmFormula& TsalAnxFormulas::CreateFormula(Integer vAnnex, Int64 vContract,
                                            const std::function<std::unique_ptr<TprmFormula>()>& vBuild) {
    if (const TsalAnxFormulaItem* item = Find(vAnnex, vContract)) return *item->Formula;
    std::unique_ptr<TprmFormula> formula = vBuild();
    TsalAnxFormulaItem& item = FItems.emplace_back();
    item.Annex = vAnnex;
    item.Contract = vContract;
    item.Formula = std::move(formula);
    return *item.Formula;
}

std::unique_ptr<TprmFormula> TsalAgent::CreateAnnexFormula(Integer vAnnex, Int64 vContract,
                                                           const TOnGetVariableValue& vOnGetAnnex) {
    const TSalAnnexes annexes(MainTransaction());
    return CreateAnnexFormula(annexes, vAnnex, LookupEmpcInfo(vContract), EnumEmpcDescriptors(vContract), vOnGetAnnex);
}

std::unique_ptr<TprmFormula> TsalAgent::CreateAnnexFormula(const TSalAnnexes& annexes, Integer vAnnex,
                                                           const TEmpInfo& vInfo, const TKeyArray& vDescriptors,
                                                           const TOnGetVariableValue& vOnGetAnnex) {
    auto formula = rtl::New<TprmFormula>();
    TprmFormulaVarItems& vars = formula->Variables();
    RegisterContractVars(vars, vInfo);
    RegisterDescriptorVars(vars, vDescriptors);
    const TSalAnnexItem* annex = annexes.Find(vAnnex);
    if (annex == nullptr) return formula;
    if (!annex->IsManual) {
        vars.RegisterVar("TotalDays", prmLangs::_("عدد الايام الاجمالي"), Variant(0));
        vars.RegisterVar("CalcDays", prmLangs::_("عدد الايام المحتسب"), Variant(0));
        // An annex that names this one is not offered to it, so that two
        // annexes never value each other.
        const std::string self = "Anx" + std::to_string(vAnnex);
        for (Integer i = 0; i < annexes.Count(); ++i) {
            const TSalAnnexItem& other = annexes.Items(i);
            if (other.ID == vAnnex || salClasses::MentionsVariable(other.Formula, self)) continue;
            const std::string name = "Anx" + std::to_string(other.ID);
            if (vOnGetAnnex)
                vars.RegisterVar(name, other.Name, vOnGetAnnex);
            else
                vars.RegisterVar(name, other.Name, Variant(0));
        }
    }
    if (!annex->Formula.empty()) {
        // A text the formula designer did not write (typed by hand, say)
        // would count 0 without a word: the pay is refused instead.
        const std::string refused = "Cannot read the formula of annex \"" + annex->Name + "\": ";
        std::shared_ptr<const TprmFormula> operands;
        try {
            operands = ParsedFormula(annex->Formula);
        } catch (const std::exception& e) {
            throw Exception(refused + e.what());
        }
        if (operands->Count() == 0) throw Exception(refused + "it is not a formula of the formula designer");
        formula->Assign(*operands);
    }
    return formula;
}

std::unique_ptr<TprmFormula> TsalAgent::CreatePrsnAnnexFormula(Integer vAnnex, Int64 vContract,
                                                               const TOnGetVariableValue& vOnGetAnnex) {
    std::unique_ptr<TprmFormula> formula = CreateAnnexFormula(vAnnex, vContract, vOnGetAnnex);
    TprmFormulaVarItems& vars = formula->Variables();
    vars.RegisterVar("HoursPresence", prmLangs::_("ساعات الحضور"), Variant(0));
    vars.RegisterVar("HoursAbsence", prmLangs::_("ساعات الغياب"), Variant(0));
    vars.RegisterVar("HoursOverTime", prmLangs::_("ساعات الاضافي"), Variant(0));
    vars.RegisterVar("HoursFurlough", prmLangs::_("ساعات الاجازة"), Variant(0));
    vars.RegisterVar("DaysFurlough", prmLangs::_("ايام الاجازه"), Variant(0));
    return formula;
}

namespace salClasses {

Integer PeriodDays(TDateTime vFrom, TDateTime vTo) {
    const double days = std::trunc(vTo.Value) - std::trunc(vFrom.Value);
    return static_cast<Integer>(std::fabs(days)) + 1;
}

Currency CalcSalary(Currency vSalary, Currency vDayCharge, TDateTime vFrom, TDateTime vTo, TDateTime vCalcFrom,
                    TDateTime vCalcTo) {
    if (std::trunc(vCalcFrom.Value) == std::trunc(vFrom.Value) && std::trunc(vCalcTo.Value) == std::trunc(vTo.Value))
        return vSalary;
    const Integer covered = PeriodDays(vCalcFrom, vCalcTo);
    const Integer period = PeriodDays(vFrom, vTo);
    // Half of an odd period is a half day more than its whole days.
    if (period >= 2 * covered) return vDayCharge * Currency(Int64(covered));
    return vSalary - vDayCharge * Currency(Int64(period - covered));
}

Currency DueSalary(Currency vGross, Currency vStep, Currency& vRound) {
    const Currency due = vStep == Currency() ? vGross : prmUtils::prmRoundTo(vGross, vStep, rwPlus);
    vRound = due - vGross;
    return due;
}

} // namespace salClasses
