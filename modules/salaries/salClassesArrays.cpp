// Part of the unit salClasses: the sets of employees, punches, payroll
// periods and shifts that the salaries grids and reports read at once.

#include "modules/salaries/salClasses.h"

#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmLocalOptions.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesOptions.h"
#include "framework/objects/prmClassesLogger.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Prepares the data sets payroll works from: filtered employee ids, punches with their in and out
// pairs, and pay periods joined to contracts. CreateClacDates fills the temporary table CalcDates
// from CalcPeriods and builds a view over it, so it has to run before the contract query is used.
// That query also reads a session setting which TEditedPayrollScope writes and clears. ReadAttends
// shifts the day by HourShift and returns punches sorted by employee and time, the order
// PairAttends relies on.
std::string_view Trimmed(std::string_view vText) {
    while (!vText.empty() && std::isspace(static_cast<unsigned char>(vText.front())))
        vText.remove_prefix(1);
    while (!vText.empty() && std::isspace(static_cast<unsigned char>(vText.back())))
        vText.remove_suffix(1);
    return vText;
}

[[noreturn]] void RefuseArray(std::string_view vText) {
    throw Exception(rtl::Format("Cannot read the id list \"%s\": it is not a list of whole numbers such as {1,2}",
                                {std::string(vText)}));
}

std::string ArrayText(const std::vector<Int64>& vIDs) {
    std::string text = "{";
    for (size_t i = 0; i < vIDs.size(); ++i)
        text += (i > 0 ? "," : "") + std::to_string(vIDs[i]);
    return text + "}";
}

// The text of the bag's item, empty when there is none (the bag is not changed).
std::string ParamText(const IMiscParams& vParams, std::string_view vName) {
    const IParamItem* item = vParams.ItemOfName(vName);
    return item == nullptr ? std::string() : item->GetAsString();
}

Integer ParamInteger(const IMiscParams& vParams, std::string_view vName) {
    const IParamItem* item = vParams.ItemOfName(vName);
    return item == nullptr || Trimmed(item->GetAsString()).empty() ? 0 : item->GetAsInteger();
}

// One id filter: 0 none, -1024 the column has a value, -2048 it has none,
// else equal to the bound value.
struct TIDFilter {
    const char* Column;
    const char* Param;
    Integer Value;
};

// One array filter, bound as an integer array.
struct TArrayFilter {
    const char* Column;
    const char* Param;
    std::string Text; // the rebuilt array; empty: none
};

// The hours with two decimals ("4.00"), whatever the process's locale.
std::string HoursText(Currency vHours) {
    // Raw counts ten-thousandths, so dividing by 100 leaves hundredths: 4 hours are 40000, then
    // 400, then "4.00". Halves go to the even digit, so 4.125 becomes 4.12.
    const Int64 hundredths = static_cast<Int64>(rtl::DivideRoundingToEven(vHours.Raw(), 100));
    // The sign is written apart because -25 / 100 is 0 in whole numbers, and -0.25 would lose its
    // minus.
    const Int64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    const Int64 rest = magnitude % 100;
    return (hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + (rest < 10 ? ".0" : ".") +
           std::to_string(rest);
}

void Run(TkvcSQLTransaction& vTransaction, const std::string& vSQL) {
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(vSQL);
    (void)command->Execute(false);
}

} // namespace

namespace salClasses {

// Pairs each contract with the periods of its calculation way that it overlaps. A contract ends at
// its release date or the day before the employee's next contract, whichever is earlier: with
// contracts of January 1 and March 10 the first ends on March 9. PostgreSQL's least skips nulls,
// so a last contract without a release stays open. Periods that already have a payroll item are
// left out, unless the item belongs to the payroll in the setting; an empty setting becomes null,
// and then every item with a master counts.
#define SAL_EMP_CALC_WAYS_SELECT \
    "with k as (select c.*, least(c.\"EmpcReleaseDate\"::date, (lead(c.\"EmpcDate\") over (partition by " \
    "c.\"EmpcEmployee\" order by c.\"EmpcDate\", c.\"EmpcID\"))::date - 1) as \"EmpcFinalDate\"\n" \
    "  from \"viewEmpContracts\" c where c.\"EmpcEmployee\" is not null and c.\"EmpcDate\" is not null)\n" \
    "select k.\"EmpcID\", k.\"EmpcEmployee\", k.\"EmpcCalcWay\", k.\"EmpcCur\", cu.\"CurName\" as \"EmpcCurName\",\n" \
    "  d.\"CcdFromDate\" as \"FromDate\", d.\"CcdToDate\" as \"ToDate\",\n" \
    "  greatest(d.\"CcdFromDate\", k.\"EmpcDate\"::date) as \"FromCalcDate\",\n" \
    "  least(d.\"CcdToDate\", k.\"EmpcFinalDate\") as \"ToCalcDate\",\n" \
    "  a.\"ElmCode\", a.\"ElmName\", a.\"ElmBarcode\", k.\"EmpcSalary\", k.\"EmpcDate\", k.\"EmpcBranch\",\n" \
    "  k.\"EmpcFinalDate\", b.\"ElmName\" as \"BrnName\"\n" \
    "from \"CalcDates\" d\n" \
    "join k on k.\"EmpcCalcWay\" = d.\"CcdWay\" and k.\"EmpcDate\"::date <= d.\"CcdToDate\"\n" \
    "  and (k.\"EmpcFinalDate\" is null or k.\"EmpcFinalDate\" >= d.\"CcdFromDate\")\n" \
    "join \"Employees\" e on e.\"EmpID\" = k.\"EmpcEmployee\"\n" \
    "join \"Accounts\" a on a.\"ElmID\" = k.\"EmpcEmployee\"\n" \
    "left join \"Currencies\" cu on cu.\"CurID\" = k.\"EmpcCur\"\n" \
    "left join \"Branches\" b on b.\"ElmID\" = k.\"EmpcBranch\"\n" \
    "where not exists (select 1 from \"ProlItems\" p where p.\"PltmContract\" = k.\"EmpcID\"\n" \
    "  and p.\"PltmFromDate\"::date = d.\"CcdFromDate\"\n" \
    "  and p.\"PltmMaster\" is distinct from nullif(current_setting('" SAL_EDITED_PAYROLL_SETTING "', true), '')::bigint)"

const char* const EmpCalcWaysViewSQL = "create temp view \"viewEmpCalcWays\" as\n" SAL_EMP_CALC_WAYS_SELECT;
const char* const EmpCalcWaysSelectSQL = SAL_EMP_CALC_WAYS_SELECT;

// The last argument of set_config is false, so the value belongs to the session and outlives a
// commit until the destructor clears it. Scopes on one connection must not overlap, as clearing
// writes an empty text and not the earlier value.
TEditedPayrollScope::TEditedPayrollScope(TkvcSQLTransaction& vTransaction, Int64 vPayroll)
    : FTransaction(vTransaction) {
    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select set_config('" SAL_EDITED_PAYROLL_SETTING "', ?Payroll, false)");
    // Payroll 0 is written as an empty text, which the contract query turns into null, so no
    // payroll's items are exempted.
    kvFields::WriteAsString(command->Param("Payroll"), vPayroll != 0 ? std::to_string(vPayroll) : std::string());
    (void)command->Execute(true);
}

TEditedPayrollScope::~TEditedPayrollScope() {
    // A failed transaction refuses every statement: its setting ends with it.
    try {
        Run(FTransaction, "select set_config('" SAL_EDITED_PAYROLL_SETTING "', '', false)");
    } catch (const std::exception& error) {
        // An exception leaving a destructor would end the program, so the failure is logged and
        // dropped.
        prmClasses::LogWriteln(std::string("Cannot clear the edited payroll's setting: ") + error.what());
    }
}

// Accepts "{ 1, 2 }" as 1 and 2, keeping order and duplicates. Blank text and {} both give an
// empty list, so a caller that must tell them apart has to test the text first.
std::vector<Int64> ParseIDArray(std::string_view vText) {
    const std::string_view text = Trimmed(vText);
    std::vector<Int64> ids;
    if (text.empty()) return ids;
    if (text.size() < 2 || text.front() != '{' || text.back() != '}') RefuseArray(vText);
    std::string_view rest = Trimmed(text.substr(1, text.size() - 2));
    if (rest.empty()) return ids;
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view element = Trimmed(rest.substr(0, comma));
        Int64 id = 0;
        const auto [end, error] = std::from_chars(element.data(), element.data() + element.size(), id);
        // from_chars stops at the first character it cannot use, so the end is compared too: 12x
        // is refused, not read as 12. The empty element in {1,} and a number too large for Int64
        // are refused as well.
        if (element.empty() || error != std::errc() || end != element.data() + element.size()) RefuseArray(vText);
        ids.push_back(id);
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return ids;
}

// Returns the matching employee ids as array text. An empty result means that no filter was given,
// whereas {} means that nobody met the filters; mixing the two up would turn nobody into
// everybody.
std::string EmpArrAgg(TkvcSQLTransaction& vTransaction, IMiscParams& vParams) {
    const TIDFilter ids[] = {{"ElmID", "Employee", ParamInteger(vParams, "Employee")},
                             {"EmpcCalcWay", "CalcWay", ParamInteger(vParams, "CalcWay")},
                             {"EmpcBranch", "Branch", ParamInteger(vParams, "Branch")},
                             {"EshtmShift", "Shift", ParamInteger(vParams, "Shift")}};
    std::vector<TArrayFilter> arrays;
    for (auto [column, name] : {std::pair{"EmpcCalcWay", "EmpCalcWays"}, std::pair{"EmpcBranch", "EmpBranchs"},
                                std::pair{"EshtmShift", "EmpShifts"}}) {
        // Blank text drops the filter, but {} is rebuilt as {} and stays a filter, one that no row
        // can satisfy. Malformed text is refused here, before any query runs.
        const std::string text = ParamText(vParams, name);
        arrays.push_back({column, name, Trimmed(text).empty() ? std::string() : ArrayText(ParseIDArray(text))});
    }
    std::string where;
    const auto join = [&where](const std::string& vCondition) {
        where += (where.empty() ? " where " : " and ") + vCondition;
    };
    for (const TIDFilter& filter : ids) {
        const std::string column = std::string("\"") + filter.Column + "\"";
        if (filter.Value == -1024)
            join(column + " is not null");
        else if (filter.Value == -2048)
            join(column + " is null");
        else if (filter.Value != 0)
            join(column + " = ?" + filter.Param);
    }
    for (const TArrayFilter& filter : arrays)
        if (!filter.Text.empty())
            join(std::string("(\"") + filter.Column + "\" = any(cast(?" + filter.Param + " as integer[])))");
    if (where.empty()) return {};

    std::unique_ptr<TkvcSQLCommand> command =
        vTransaction.CreateCommand("select array_agg(\"ElmID\" order by \"ElmID\") from \"viewEmployees\"" + where);
    // -1024 and -2048 became null tests without a placeholder, so they get no value. This test has
    // to stay in step with the one that built the clause.
    for (const TIDFilter& filter : ids)
        if (filter.Value != 0 && filter.Value != -1024 && filter.Value != -2048)
            kvFields::WriteAsInteger(command->Param(filter.Param), filter.Value);
    for (const TArrayFilter& filter : arrays)
        if (!filter.Text.empty()) kvFields::WriteAsString(command->Param(filter.Param), filter.Text);
    if (!command->Execute(true) || command->Done()) return "{}";
    // array_agg over no rows still returns one row, holding null, so an empty text here also means
    // that nobody matched.
    const std::string result = kvFields::ReadAsString(command->Fields()->Items(0));
    return result.empty() ? "{}" : result;
}

// The option's name is checked before its value is used; any other option gives zero hours, which
// starts the day at midnight.
Currency HourShift() {
    TprmOptionManager* manager = prmEngines::OptionManager();
    if (!rtl::SameText(manager->GetOption(HourShiftOption)->Name(), HourShiftOption)) return Currency();
    return manager->GetOption(HourShiftOption)->AsCurrency();
}

// Returns index pairs of in and out within vPunches, which must be sorted by employee and then
// time, since only neighbours are compared. Punches without a partner are left out. Modes decide
// for an employee with at least one out punch; for others the punches simply alternate, with a
// check at the change of day.
std::vector<std::pair<size_t, size_t>> PairAttends(const TAttendsArr& vPunches, TDateTime vTo, Currency vDayStart) {
    constexpr Integer cInMode = 0, cOutMode = 1;
    const double dayStart = vDayStart.ToDouble() / 24;
    // With a day start of 4 hours, 03:00 on the 2nd is counted as 23:00 on the 1st and so belongs
    // to the 1st.
    const auto day = [dayStart](const TAttendsInfo& vPunch) { return std::floor(vPunch.Date.Value - dayStart); };
    // Whether each employee's punches tell outs from ins.
    std::map<Integer, bool> modes;
    for (const TAttendsInfo& punch : vPunches)
        if (punch.Mode == cOutMode) modes[punch.Employee] = true;
    std::vector<std::pair<size_t, size_t>> pairs;
    for (size_t i = 0; i + 1 < vPunches.size();) {
        const TAttendsInfo& in = vPunches[i];
        const TAttendsInfo& out = vPunches[i + 1];
        // Only the in is held to vTo; an out after it may still close the pair, as in a shift that
        // runs past midnight.
        bool pair = in.Date.Value <= vTo.Value && in.Employee == out.Employee;
        if (pair && modes.contains(in.Employee)) {
            // Only a clear contradiction blocks the pair, so other modes fit either side. For
            // modes 0, 0, 1 the first punch is passed over and the second and third are paired.
            pair = in.Mode != cOutMode && out.Mode != cInMode;
        } else if (pair && day(out) > day(in) && i + 2 < vPunches.size()) {
            // An out on a later day is doubted when another punch follows on that day. Punches at
            // 08:00 on the 1st, then 08:00 and 16:00 on the 2nd, leave the first alone and pair
            // the other two; without the 16:00 punch the first two would be paired.
            const TAttendsInfo& next = vPunches[i + 2];
            pair = !(next.Employee == out.Employee && day(next) == day(out));
        }
        if (!pair) {
            ++i;
            continue;
        }
        pairs.emplace_back(i, i + 1);
        i += 2;
    }
    return pairs;
}

// Declared beside the core's firm options when the library loads.
void RegisterHourShiftOption() {
    TprmOptionManager* manager = prmEngines::OptionManager();
    if (rtl::SameText(manager->GetOption(HourShiftOption)->Name(), HourShiftOption)) return;
    (void)TprmCustomOption::Create<TprmEditOption>(
        std::string(TvqeAdminOptionsGroup::GroupName), HourShiftOption, "بداية يوم الحضور بعد منتصف الليل (ساعات)",
        std::vector<std::string>{"Default"}, std::vector<TValue>{TValue::From<std::string>("0")});
}

} // namespace salClasses

TAttendsArr TsalAgent::CreateAttendsArr(Integer vEmployee, TDateTime vFrom, TDateTime vTo) {
    return ReadAttends(vEmployee, vFrom, vTo);
}

TAttendsArr TsalAgent::CreateAttendsArr(TDateTime vFrom, TDateTime vTo) {
    return ReadAttends(0, vFrom, vTo);
}

// Both dates are whole attendance days: with a day start of 4 hours, asking for the 1st alone
// reads from 04:00 on the 1st until just before 04:00 on the 2nd. An employee of 0 reads everyone,
// and a null ignore flag counts as not ignored.
TAttendsArr TsalAgent::ReadAttends(Integer vEmployee, TDateTime vFrom, TDateTime vTo) {
    const Currency hours = salClasses::HourShift();
    // The hours go into the SQL as text, not as a parameter, so they need a decimal point in every
    // locale, which HoursText ensures.
    std::unique_ptr<TkvcSQLCommand> command = MainTransaction().CreateCommand(
        std::string("select \"AtctmID\", \"AtctmEmployee\", \"AtctmDate\", \"AtctmMode\" from \"AttcItems\" where ") +
        (vEmployee != 0 ? "\"AtctmEmployee\" = ?Employee" : "\"AtctmEmployee\" is not null") +
        " and (\"AtctmDate\" - interval '" + HoursText(hours) +
        "h') between ?FromDate and ?ToDate and not coalesce(\"AtctmIsIgnored\", false) order by \"AtctmEmployee\", "
        "\"AtctmDate\"");
    if (vEmployee != 0) kvFields::WriteAsInteger(command->Param("Employee"), vEmployee);
    kvFields::WriteAsDateTime(command->Param("FromDate"), rtl::DateOf(vFrom));
    kvFields::WriteAsDateTime(command->Param("ToDate"), rtl::EndOfTheDay(vTo));
    TAttendsArr punches;
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next()) {
        const Integer employee = kvFields::ReadAsInteger(command->Field("AtctmEmployee"));
        if (employee == 0) continue;
        if (punches.size() == punches.capacity()) punches.reserve(punches.size() + 1000);
        punches.push_back({kvFields::ReadAsInt64(command->Field("AtctmID")), employee,
                           kvFields::ReadAsDateTime(command->Field("AtctmDate")),
                           kvFields::ReadAsInteger(command->Field("AtctmMode"))});
    }
    punches.shrink_to_fit();
    return punches;
}

// Lists only periods that have ended by vTo, that day included. The periods of one way follow each
// other without gap or overlap.
std::vector<salClasses::TSalCalcPeriod> salClasses::CalcPeriods(const TSalCalcWays& vWays, TDateTime vTo) {
    std::vector<TSalCalcPeriod> periods;
    const double last = rtl::DateOf(vTo).Value;
    const auto add = [&](Integer vWay, double vFrom, double vToDate) {
        periods.push_back({vWay, TDateTime(vFrom), TDateTime(vToDate)});
    };
    for (Integer i = 0; i < vWays.Count(); ++i) {
        const TSalCalcWay& way = vWays.Items(i);
        if (way.StartDate.Value == 0) continue;
        const TDateTime start = rtl::DateOf(way.StartDate);
        if (way.IsMonthly) {
            // Period k runs from k months after the start to the day before
            // k + 1 months after it, so a clamped month end does not carry on.
            for (Integer k = 0;; ++k) {
                // Starting on January 31 of a common year, the periods are January 31 to February
                // 27, February 28 to March 30, and March 31 to April 29.
                const double from = rtl::DateOf(UniDates::udtIncMonth(start, k)).Value;
                const double to = rtl::DateOf(UniDates::udtIncMonth(start, k + 1)).Value - 1;
                if (to > last) break;
                add(way.ID, from, to);
            }
        } else if (way.Period > 0) {
            // The guard on Period keeps this loop finite, since a length of 0 would never move it
            // forward. Seven days from the 1st with vTo on the 20th give 1 to 7 and 8 to 14; 15 to
            // 21 ends too late.
            for (double from = start.Value;; from += way.Period) {
                const double to = from + way.Period - 1;
                if (to > last) break;
                add(way.ID, from, to);
            }
        }
    }
    return periods;
}

// The temporary table and view last as long as the database session, so those of an earlier call
// are dropped first. The table has to exist before the view that selects from it can be created.
void TsalAgent::CreateClacDates(const TSalCalcWays& vWays, TDateTime vTo) {
    TkvcSQLTransaction& transaction = MainTransaction();
    // The view of the contracts' periods goes with the table it reads.
    Run(transaction, "drop table if exists \"CalcDates\" cascade;");
    Run(transaction, "create temp table \"CalcDates\" (\"CcdWay\" integer, \"CcdFromDate\" date, \"CcdToDate\" date);");
    Run(transaction, "alter table \"CalcDates\" add constraint \"pkCalcDates\" primary key "
                     "(\"CcdWay\",\"CcdFromDate\",\"CcdToDate\");");
    Run(transaction, salClasses::EmpCalcWaysViewSQL);
    std::unique_ptr<TkvcSQLCommand> insert = transaction.CreateCommand(
        "insert into \"CalcDates\" (\"CcdWay\", \"CcdFromDate\", \"CcdToDate\") values (?CcdWay, ?CcdFromDate, "
        "?CcdToDate)");
    for (const salClasses::TSalCalcPeriod& period : salClasses::CalcPeriods(vWays, vTo)) {
        kvFields::WriteAsInteger(insert->Param("CcdWay"), period.Way);
        kvFields::WriteAsDateTime(insert->Param("CcdFromDate"), period.From);
        kvFields::WriteAsDateTime(insert->Param("CcdToDate"), period.To);
        (void)insert->Execute(false);
    }
}

// The result is indexed by employee id, so shifts[7] belongs to employee 7. Hit is set to 1 where
// the view gave a row.
TDataKeyArray TsalAgent::BuildEmpShifts() {
    TDataKeyArray shifts;
    TkvcSQLTransaction& transaction = MainTransaction();
    vqClasses::InitDataKeyArray(&transaction, "Employees", "EmpID", shifts);
    std::unique_ptr<TkvcSQLCommand> command =
        transaction.CreateCommand("select \"EshtmEmployee\", \"EshtmShift\" from \"viewEmpLastShifts\"");
    for (bool more = command->Execute(true) && !command->Done(); more; more = command->Next()) {
        const Integer employee = kvFields::ReadAsInteger(command->Fields()->Items(0));
        // The sign is tested before the cast, because a negative id would become a huge index.
        if (employee < 0 || static_cast<size_t>(employee) >= shifts.size()) continue;
        shifts[static_cast<size_t>(employee)].Data = kvFields::ReadAsInteger(command->Fields()->Items(1));
        shifts[static_cast<size_t>(employee)].Hit = 1;
    }
    return shifts;
}

// A null EmpcIsReleased counts as not released, as SQL conditions keep only rows that are true.
TKeyArray TsalAgent::BuildEmpReleasedArr() {
    TKeyArray released;
    vqClasses::FillKeyArray(&MainTransaction(), "viewEmployees", "ElmID", "ElmName", released, "ElmCode", {}, {},
                            TSQLText("(\"EmpcIsReleased\")"));
    return released;
}
