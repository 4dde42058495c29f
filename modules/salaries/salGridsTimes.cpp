// The lines grid of the employee-times documents (unit salGrids): worked
// periods typed, generated from the employee's shift or paired from punches.

#include "modules/salaries/salGrids.h"

#include "modules/salaries/salClasses.h"
#include "modules/salaries/salClassesShifts.h"

#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/graphics/prmControls.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/UniDates.h"
#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A TDateTime counts days, so one millisecond is 1/86,400,000 of a day. ActivePeriod adds it to
// lift a difference that floating point left just under a full minute.
constexpr double cEptMillisecond = 1.0 / 86'400'000.0;
// TColor keeps red in its low byte and blue in its high one: 0xB4B4FF is a light red and 0xB4FFFF
// a light yellow, while the two font colours below are pure red and pure blue.
constexpr TColor cEptErrorColor = 0xB4B4FF;
constexpr TColor cEptWarningColor = 0xB4FFFF;
constexpr TColor cEptDefaultColor = 0x1FFFFFFF;
constexpr TColor cEptOtherDayFont = 0x0000FF;
constexpr TColor cEptPunchFont = 0xFF0000;

// The day of vDate plus the time of day of vTime; 0 for an empty date.
TDateTime EptMoment(const TprmCustomColumn* vDate, const TprmCustomColumn* vTime) {
    // A time typed without a date counts as no moment at all. Otherwise each column gives only its
    // own half: date 45000 with time 0.25 makes 45000.25, and a missing time column means
    // midnight.
    if (vDate == nullptr || vDate->AsDateTime().Value == 0) return TDateTime();
    const double time = vTime != nullptr ? rtl::TimeOf(vTime->AsDateTime()).Value : 0;
    return TDateTime(rtl::DateOf(vDate->AsDateTime()).Value + time);
}

// A moment, or null for none.
void EptWriteMoment(TkvcSQLCommand& vCommand, const char* vParam, TDateTime vValue) {
    // The command is executed again for each row, so the parameter must be cleared here and not
    // just left alone; otherwise a row without a moment would carry the value of the row before
    // it.
    if (vValue.Value == 0)
        vCommand.Param(vParam)->Clear();
    else
        kvFields::WriteAsDateTime(vCommand.Param(vParam), vValue);
}

std::string EptDayName(TDateTime vDate) {
    return salGrids::DayName(rtl::DayOfTheWeek(vDate));
}

} // namespace

// ============================================================================
// TsalDBGrid's shared line helpers
// ============================================================================

void TsalDBGrid::ReadEmployee(TkvcSQLCommand& vCommand, const char* vField) {
    // The open query must select ElmBarcode, ElmCode and ElmName beside vField, which is why
    // DoReadGrid joins Accounts. Both columns are optional, and a grid without one skips that
    // part.
    if (EmpBarcodeCol != nullptr) EmpBarcodeCol->SetAsString(kvFields::ReadAsString(vCommand.Field("ElmBarcode")));
    if (EmployeeCol == nullptr) return;
    EmployeeCol->SetDataInfo(kvFields::ReadAsInteger(vCommand.Field(vField)),
                             prmStrings::MergeCode(kvFields::ReadAsString(vCommand.Field("ElmCode")),
                                                   kvFields::ReadAsString(vCommand.Field("ElmName"))));
}

// Checks the active row, so the caller activates it first; vRow only numbers the message, where
// row 0 shows as 1. vReleased is indexed by employee id, and an id of 0 or past its end counts as
// not released.
void TsalDBGrid::ValidateReleased(const TKeyArray& vReleased, Integer vRow) {
    const Int64 employee = EmployeeCol != nullptr ? EmployeeCol->AsData64() : 0;
    const bool released = employee > 0 && static_cast<size_t>(employee) < vReleased.size() &&
                          vReleased[static_cast<size_t>(employee)].HasHit();
    (void)TprmValidateItem::Create(released,
                                   rtl::Format("%d-%s [%s]{$t-}", {vRow + 1, EmployeeCol->AsString(),
                                                                   prmLangs::_("salaries->msgEmployeeReleased")}),
                                   vkWarning, this);
}

// Cuts a time down to its whole minute: 08:30:45 is 510.75 minutes, which becomes 510 and so
// 08:30. The 1e-6 keeps a time stored a hair under 510 from falling to 509.
TDateTime TsalDBGrid::TypedTime(const TprmCustomColumn* vColumn) {
    if (vColumn == nullptr) return TDateTime();
    const double minutes = std::floor(rtl::TimeOf(vColumn->AsDateTime()).Value * 24 * 60 + 1e-6);
    return TDateTime(minutes / (24 * 60));
}

TprmCustomColumn* TsalDBGrid::CreateTimeColumn(const std::string& vTable, const std::string& vField, Integer vWidth) {
    TprmCustomColumn* column = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBTimeColumn>(), vTable, vField, vWidth);
    // The format goes only to a column that really is a time column; another class is returned
    // with the format it came with.
    if (auto* time = dynamic_cast<TprmTimeColumn*>(column)) time->SetFormat(salGrids::TimeFormat);
    return column;
}

// Runs after the columns exist, which is why DoInitDBInfo calls it last. A title made only of
// ASCII letters and digits is taken for a field name still to be translated; one with a space or a
// letter of another script is left as it is, and so is a name without a translation.
void TsalDBGrid::TranslateTitles() {
    for (Integer i = 0; i < Columns()->Count(); ++i) {
        TprmCustomColumn* column = Columns()->Column(i);
        const std::string& title = column->Title();
        const bool fieldName = !title.empty() && std::all_of(title.begin(), title.end(), [](char vChar) {
            return (vChar >= 'A' && vChar <= 'Z') || (vChar >= 'a' && vChar <= 'z') || (vChar >= '0' && vChar <= '9');
        });
        if (!fieldName) continue;
        const std::string caption = prmLangs::_("salaries->" + title);
        if (caption.empty()) continue;
        column->SetTitle(caption);
        // A caption of the user's language wider than the column's width
        // widens it, so its title reads whole.
        const Integer needed = prmControls::GetTextExtent(caption, Font()).cx + 8;
        // Columns only grow here. A caption 85 pixels wide needs 93 and widens a column of 80,
        // while a column of 160 keeps its width.
        if (needed > column->Width()) column->SetWidth(needed);
    }
}

// ============================================================================
// TsalEptItemsGrid
// ============================================================================

void TsalEptItemsGrid::DoInitDBInfo() {
    // The table holds one moment per side, but the grid shows it as date, day and time. DoReadGrid
    // splits EptmInDate and EptmOutDate over these columns and DoWriteGrid joins date and time
    // again, so the day, time and period columns are never written under their own names.
    TsalDBGrid::DoInitDBInfo();
    SetTableName("EptItems");
    SetIDFld("EptmMaster");
    EmployeeCol = CreateDBColumn(prmGrids::ColumnClassOf<TEmployeeCol>(), "EptItems", "EptmEmployee", 240);
    InDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "EptItems", "EptmInDate", 160);
    InDayCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "EptItems", "EptmInDay", 80);
    InTimeCol = CreateTimeColumn("EptItems", "EptmInTime", 80);
    OutDateCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDateColumn>(), "EptItems", "EptmOutDate", 160);
    OutDayCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "EptItems", "EptmOutDay", 80);
    OutTimeCol = CreateTimeColumn("EptItems", "EptmOutTime", 80);
    PeriodCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBStringColumn>(), "EptItems", "EptmPeriod", 80);
    PeriodCol->SetReadOnly(true);
    // Holds the id of the punch that closed the line. The id of the opening punch has no column:
    // it travels as the row's tag. Both are needed by CanEdit and DoWriteGrid.
    OutIDCol = CreateDBColumn(prmGrids::ColumnClassOf<TprmDBDataColumn>(), "EptItems", "EptmOutID", 60);
    OutIDCol->SetReadOnly(true);
    OutIDCol->SetVisible(false);
    TranslateTitles();
}

TDateTime TsalEptItemsGrid::ActiveInDate() const {
    return EptMoment(InDateCol, InTimeCol);
}

TDateTime TsalEptItemsGrid::ActiveOutDate() const {
    return EptMoment(OutDateCol, OutTimeCol);
}

// Length of the active row in days, or 0 when a side is missing or the end isn't after the start.
// From 08:00 to 16:30 gives 8.5 / 24, about 0.354, plus the millisecond.
double TsalEptItemsGrid::ActivePeriod() const {
    const double in = ActiveInDate().Value;
    const double out = ActiveOutDate().Value;
    if (in == 0 || out == 0 || out <= in) return 0;
    return out - in + cEptMillisecond;
}

bool TsalEptItemsGrid::ActivePeriodError() const {
    // Two thirds of a day is 16 hours. Because of the added millisecond, a period of exactly 16
    // hours already counts as an error.
    return ActivePeriod() > 2.0 / 3.0;
}

bool TsalEptItemsGrid::ActivePeriodWarning() const {
    // Over half a day, that is from 12 hours on, but not yet an error. The two states exclude each
    // other, so a line is counted under one of them only.
    return !ActivePeriodError() && ActivePeriod() > 0.5;
}

bool TsalEptItemsGrid::ActivePeriodSameDate() const {
    // Only whole days are compared. An empty date reads as 0, so two empty dates count as the same
    // day, while a line with just one date counts as spanning two.
    const double in = InDateCol != nullptr ? std::floor(InDateCol->AsDateTime().Value) : 0;
    const double out = OutDateCol != nullptr ? std::floor(OutDateCol->AsDateTime().Value) : 0;
    return in == out;
}

TColor TsalEptItemsGrid::ActivePeriodColor() const {
    if (ActivePeriodError()) return cEptErrorColor;
    if (ActivePeriodWarning()) return cEptWarningColor;
    return cEptDefaultColor;
}

TColor TsalEptItemsGrid::ActivePeriodFontColor() const {
    // The order decides: a line ending on another day is red even when it comes from punches. A
    // nonzero tag, the id of the opening punch, gives blue only to lines within one day.
    if (!ActivePeriodSameDate()) return cEptOtherDayFont;
    if (Columns()->ActiveTag() != 0) return cEptPunchFont;
    return clBlack;
}

// Works on the active row and reads its dates, times and tag, so all of these must be set before
// the call. Text and both colours are refreshed together to keep them in step.
void TsalEptItemsGrid::ShowPeriod() {
    PeriodCol->SetAsString(UniDates::udtPeriodToString(ActivePeriod(), false));
    Columns()->SetActiveColor(ActivePeriodColor());
    Columns()->SetActiveFontColor(ActivePeriodFontColor());
}

// The base class can only be narrowed here, never overruled. A row outside the present ones has no
// punches to protect, so the base's yes stands.
bool TsalEptItemsGrid::CanEdit(Integer Row, Integer Col) {
    if (!TsalDBGrid::CanEdit(Row, Col)) return false;
    if (Row < 0 || Row >= RowCount()) return true;
    const TprmGridCell* out = OutIDCol != nullptr ? OutIDCol->GetCells(Row) : nullptr;
    // A line paired from punches stays as the clocks gave it.
    return Columns()->GetRowsTag(Row) == 0 && (out == nullptr || out->GetAsData64() == 0);
}

void TsalEptItemsGrid::DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) {
    TsalDBGrid::DoCellChanged(Column, Cell);
    // ShowPeriod writes PeriodCol itself, so a change of that column must not lead back into it.
    // The null test covers changes that arrive before DoInitDBInfo has made the column.
    if (Column == nullptr || Column == PeriodCol || PeriodCol == nullptr) return;
    ShowPeriod();
    Invalidate();
}

void TsalEptItemsGrid::FillEmp(Integer vEmp, TDateTime vFrom, TDateTime vTo) {
    TsalAgent* agent = salClasses::salAgent();
    TkvcSQLTransaction* transaction = Transaction();
    // Appends one line for each shift period of each day in the range and keeps the existing
    // lines. An employee without a shift, or a range turned round, leaves the grid untouched.
    if (vEmp == 0 || vFrom.Value > vTo.Value || agent == nullptr || transaction == nullptr) return;
    const TEmpInfo info = agent->LookupEmpInfo(vEmp);
    if (info.Shift == 0) return;
    TvqeSession* session = vqeSession();
    TsalShiftItems shifts(*transaction, session != nullptr ? &session->Muniments() : nullptr);
    shifts.Reload();
    const prmGrids::TUpdateScope update(*this);
    // Starts from the last row so that ActivateNextRow goes on behind it: with 5 rows, index 4 is
    // made active first. In an empty grid this is -1.
    SetActiveRow(RowCount() - 1);
    const std::string employee = info.CodeName();
    // Both ends are included and their times ignored: from 1 March 10:00 to 3 March 12:00 covers
    // three days.
    for (TDateTime day = rtl::DateOf(vFrom); day.Value <= rtl::DateOf(vTo).Value; day = rtl::IncDay(day)) {
        const Integer weekDay = rtl::DayOfTheWeek(day);
        for (Integer i = 0; i < shifts.Count(); ++i) {
            const TsalShiftItem& item = shifts.Items(i);
            // A weekday with two matching periods in the shift gives two lines, and a weekday with
            // none gives no line.
            if (item.Master != info.Shift || item.Day != weekDay || item.Kind != 0) continue;
            const TDateTime from = rtl::TimeOf(item.FromTime);
            // Compared with the start to find the end date. A period from 22:00 to 06:00 that
            // starts on 5 March ends on 6 March; equal times also end on the next day and make a
            // full 24 hours.
            const TDateTime to = rtl::TimeOf(item.ToTime);
            ActivateNextRow();
            EmployeeCol->SetDataInfo(vEmp, employee);
            InDateCol->SetAsDateTime(day);
            InTimeCol->SetAsDateTime(from);
            // A period past midnight ends on the next day.
            OutDateCol->SetAsDateTime(to.Value > from.Value ? day : rtl::IncDay(day));
            OutTimeCol->SetAsDateTime(to);
            PeriodCol->SetAsString(UniDates::udtPeriodToString(ActivePeriod(), false));
        }
    }
    SetModified(true);
}

void TsalEptItemsGrid::LoadAttends(Integer vEmployee, TDateTime vFrom, TDateTime vTo) {
    if (vFrom.Value > vTo.Value) return;
    TsalAgent* agent = salClasses::salAgent();
    if (agent == nullptr) return;
    // Stretches the range to the last moment of its final day, so that punches made during that
    // day are read and paired too.
    const TDateTime to = rtl::EndOfTheDay(vTo);
    LoadAttends(agent->CreateAttendsArr(vEmployee, vFrom, to), to);
}

void TsalEptItemsGrid::LoadAttends(const TAttendsArr& vAttends, TDateTime vTo) {
    prmClasses::LogBeginTick();
    // Both counters describe this load alone, so they start again from zero before the pairs are
    // walked.
    FWrnCount = 0;
    FErrCount = 0;
    {
        const prmGrids::TUpdateScope update(*this);
        TKeyArray names;
        if (TkvcSQLTransaction* transaction = Transaction())
            vqClasses::FillKeyArray(transaction, "viewEmployees", "ElmID", "ElmName", names, "ElmCode");
        // The punches' lines replace what the grid held: none of the old rows is saved with them.
        Clear();
        // No row is active yet, so the first ActivateNextRow lands on row 0.
        SetActiveRow(-1);
        // Each pair holds two positions in vAttends, not punch ids. The first is the punch that
        // opens the line and the second the one that closes it.
        for (const auto& [first, second] : salClasses::PairAttends(vAttends, vTo, salClasses::HourShift())) {
            const TAttendsInfo& in = vAttends[first];
            const TAttendsInfo& out = vAttends[second];
            ActivateNextRow();
            // Tag and OutIDCol tie the line to its two punches. CanEdit locks the line by them,
            // and DoWriteGrid stores them as EptmInID and EptmOutID.
            Columns()->SetActiveTag(in.ID);
            OutIDCol->SetAsData64(out.ID);
            InDateCol->SetAsDateTime(rtl::DateOf(in.Date));
            InTimeCol->SetAsDateTime(rtl::TimeOf(in.Date));
            InDayCol->SetAsString(EptDayName(in.Date));
            OutDateCol->SetAsDateTime(rtl::DateOf(out.Date));
            OutTimeCol->SetAsDateTime(rtl::TimeOf(out.Date));
            OutDayCol->SetAsString(EptDayName(out.Date));
            // Has to follow the tag and all date and time cells, as the colours are worked out
            // from them.
            ShowPeriod();
            if (ActivePeriodWarning()) ++FWrnCount;
            if (ActivePeriodError()) ++FErrCount;
            // An id outside the array has no name.
            const bool known = in.Employee > 0 && static_cast<size_t>(in.Employee) < names.size();
            EmployeeCol->SetDataInfo(in.Employee,
                                     known ? names[static_cast<size_t>(in.Employee)].CodeName() : std::string());
        }
    }
    SetModified(true);
    (void)prmClasses::LogEndTick("Load Attends");
}

void TsalEptItemsGrid::DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr || EmployeeCol == nullptr) return;
    const prmGrids::TUpdateScope update(*this);
    Clear();
    // The left join keeps a line whose employee has no account row. Ordering by EptmNumber brings
    // the lines back in the order DoWriteGrid numbered them.
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"EptmEmployee\", \"EptmInDate\", \"EptmInID\", \"EptmOutDate\", \"EptmOutID\", \"ElmName\", "
        "\"ElmBarcode\", \"ElmCode\" from \"EptItems\" left join \"Accounts\" on \"ElmID\" = \"EptmEmployee\" where "
        "\"EptmMaster\" = ?Master order by \"EptmNumber\"");
    kvFields::WriteAsInt64(command->Param("Master"), vID);
    Integer row = 0;
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        SetActiveRow(row++);
        // The punch ids are set before ShowPeriod, which picks the font colour by the tag.
        Columns()->SetActiveTag(kvFields::ReadAsInt64(command->Field("EptmInID")));
        OutIDCol->SetAsData64(kvFields::ReadAsInt64(command->Field("EptmOutID")));
        const TDateTime in = kvFields::ReadAsDateTime(command->Field("EptmInDate"));
        const TDateTime out = kvFields::ReadAsDateTime(command->Field("EptmOutDate"));
        // A side stored without a moment keeps its three cells empty; splitting a zero moment
        // would fill them with a made-up day.
        if (in.Value != 0) {
            InDateCol->SetAsDateTime(rtl::DateOf(in));
            InTimeCol->SetAsDateTime(rtl::TimeOf(in));
            InDayCol->SetAsString(EptDayName(in));
        }
        if (out.Value != 0) {
            OutDateCol->SetAsDateTime(rtl::DateOf(out));
            OutTimeCol->SetAsDateTime(rtl::TimeOf(out));
            OutDayCol->SetAsString(EptDayName(out));
        }
        ShowPeriod();
        ReadEmployee(*command, "EptmEmployee");
    }
}

void TsalEptItemsGrid::DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& /*vParams*/) {
    // One insert command serves all rows, so each pass must set every parameter again. The values
    // come from the active row, which is why the loop moves it along.
    std::unique_ptr<TkvcSQLCommand> command =
        CreateCommand(prmSQL::ForInsert("EptItems", {"EptmMaster", "EptmNumber", "EptmEmployee", "EptmInDate",
                                                     "EptmInID", "EptmOutDate", "EptmOutID"}),
                      "write");
    kvFields::WriteAsInt64(command->Param("EptmMaster"), vID);
    // Counts saved lines, not grid rows: with rows 0 and 2 filled and row 1 empty, the numbers
    // written are 0 and 1.
    Integer number = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        kvFields::WriteAsInteger(command->Param("EptmNumber"), number++);
        kvFields::WriteAsForeign(command->Param("EptmEmployee"), EmployeeCol->AsData64());
        EptWriteMoment(*command, "EptmInDate", ActiveInDate());
        kvFields::WriteAsForeign(command->Param("EptmInID"), Columns()->ActiveTag());
        EptWriteMoment(*command, "EptmOutDate", ActiveOutDate());
        kvFields::WriteAsForeign(command->Param("EptmOutID"), OutIDCol->AsData64());
        (void)command->Execute(false);
    }
}

void TsalEptItemsGrid::DoInitPostValidators() {
    TsalDBGrid::DoInitPostValidators();
    TsalAgent* agent = salClasses::salAgent();
    // Without an agent the array stays empty, and ValidateReleased then finds nobody released.
    const TKeyArray released = agent != nullptr ? agent->BuildEmpReleasedArr() : TKeyArray();
    // Long periods are counted over all rows and reported once per kind after the loop, while the
    // checks on employee and dates speak for each row. Both totals are raised as warnings, so a
    // long period doesn't count as an error of the document.
    Integer warnings = 0;
    Integer errors = 0;
    for (Integer row = 0; row < RowCount(); ++row) {
        SetActiveRow(row);
        if (ActiveRowIsEmpty()) continue;
        const TDateTime in = ActiveInDate();
        const TDateTime out = ActiveOutDate();
        (void)TprmValidateItem::Create(EmployeeCol->AsData64() == 0, prmLangs::_("salaries->msgEmptyEmployee"),
                                       vkError, this);
        (void)TprmValidateItem::Create(in.Value == 0, prmLangs::_("salaries->msgInvalidInDate"), vkError, this);
        (void)TprmValidateItem::Create(out.Value == 0, prmLangs::_("salaries->msgInvalidOutDate"), vkError, this);
        (void)TprmValidateItem::Create(in.Value > out.Value, prmLangs::_("salaries->msgInvalidInDate"), vkError,
                                       this);
        ValidateReleased(released, row);
        if (ActivePeriodWarning()) ++warnings;
        if (ActivePeriodError()) ++errors;
    }
    (void)TprmValidateItem::Create(
        warnings != 0, rtl::Format("[%d] %s {$t-}", {warnings, prmLangs::_("salaries->msgWrnAttends")}), vkWarning,
        this);
    (void)TprmValidateItem::Create(
        errors != 0, rtl::Format("[%d] %s {$t-}", {errors, prmLangs::_("salaries->msgErrAttends")}), vkWarning, this);
}
