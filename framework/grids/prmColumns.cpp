// The typed columns and their cells.

#include "framework/grids/prmColumns.h"

#include "base/commons/UniDates.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsComplete.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmStrings.h"
#include "framework/objects/prmUtilsMoney.h"
#include "framework/params/pmpUtils.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <cmath>

// ============================================================================
// The edit column
// ============================================================================

TprmEditColumn::TprmEditColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmStringCell>());
}

TprmEditColumn::~TprmEditColumn() = default;

// An edit class set on the column wins over DoCreateprmEdit, with no fallback between them: if the
// chosen one answers null, null is passed on and the column gets no editor. DoCreateEdit comes
// through here too, so each editor made gets the same set-up.
std::unique_ptr<TprmCustomEdit> TprmEditColumn::CreateprmEdit() {
    std::unique_ptr<TprmCustomEdit> edit = FEditClass ? FEditClass() : DoCreateprmEdit();
    if (!edit) return nullptr;
    edit->SetSkinStyle(sknNone);
    edit->SetLabelStyle(elsNone);
    edit->SetInplacer(this);
    // The edit's memo setter also gives it the memo's ellipsis button: set
    // only when it changes, so that a combo or date edit keeps its arrow.
    if (edit->UseMemo() != FMultiLine) edit->SetUseMemo(FMultiLine);
    if (IsPassword()) edit->SetPasswordChar('*');
    return edit;
}

std::unique_ptr<TWinControl> TprmEditColumn::DoCreateEdit() {
    return CreateprmEdit();
}

// The base opens the editor first, because only then can EditControl() answer it. It may still be
// null, and then nothing drops down.
void TprmEditColumn::ShowEdit() {
    TprmControlColumn::ShowEdit();
    if (AutoDropDown())
        if (TprmCustomEdit* edit = EditControl()) edit->DropDown();
}

// Writes the editor's text to the active cell. Columns whose editor holds a typed value (number,
// date, tag) override this, so that the value does not go through text.
void TprmEditColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsString(edit->Text());
}

namespace {

// Variant conversions never raise in a cell: what does not convert is 0.
template <typename F> auto ConvertOrZero(F&& Convert) -> decltype(Convert()) {
    try {
        return Convert();
    } catch (const Exception&) {
        // Builds the zero of whatever type the conversion returns: false, 0, an empty string or
        // the zero date. Exceptions that do not derive from Exception still pass through.
        return decltype(Convert())();
    }
}

// Null when the cell has no column or sits in a column of another class. The callers then skip the
// total, so a cell also works outside its usual column.
template <typename C> C* ColumnOf(const TprmGridCell& Cell) {
    return dynamic_cast<C*>(Cell.CellCol());
}

// The footer cell of a column shows its total: repaint it after a change.
void InvalidateFooter(TprmCustomColumn& Column) {
    // Does nothing without a grid or while the grid is updating, so a bulk change does not ask for
    // one footer repaint per cell.
    TprmCustomGrid* grid = Column.Grid();
    if (grid != nullptr && !grid->IsUpdating()) grid->DoInvalidate(Column.VisibleIndex(), garFooter);
}

// Toward zero; 0 outside the Integer range and for NaN, which no cell holds.
Integer TruncToInteger(double Value) {
    // Cuts before testing the range: 2147483647.9 becomes 2147483647 and fits, while 2147483648.0
    // gives 0. Casting an out-of-range double to an integer would be undefined behaviour.
    const double cut = std::trunc(Value);
    return std::isfinite(cut) && cut >= INT32_MIN && cut <= INT32_MAX ? static_cast<Integer>(cut) : 0;
}

// Toward zero; 0 outside the Int64 range and for NaN.
Int64 TruncCellInt64(double Value) {
    // The upper bound is strict because 2^63 is exact as a double but one more than Int64 can
    // hold. INT64_MAX itself has no exact double and would round up to 2^63, so a test with <=
    // would let an undefined cast through.
    const double cut = std::trunc(Value);
    return std::isfinite(cut) && cut >= -9223372036854775808.0 && cut < 9223372036854775808.0 ? static_cast<Int64>(cut)
                                                                                              : 0;
}

// A 64-bit key asked for through a 32-bit getter: raises rather than give
// another key.
Integer CellKeyAsInteger(Int64 Value, std::string_view What) {
    // For example 2147483648 raises, where a plain cast would wrap to -2147483648 and name another
    // record.
    if (Value < INT32_MIN || Value > INT32_MAX)
        throw Exception("Cannot read " + std::string(What) + " " + std::to_string(Value) + " as a 32-bit integer");
    return static_cast<Integer>(Value);
}

std::string FirstNonEmpty(const std::string& A, const std::string& B) {
    return A.empty() ? B : A;
}

} // namespace

// ============================================================================
// Boolean and select columns
// ============================================================================

TprmBooleanCell::~TprmBooleanCell() {
    // A checked cell takes its own count back as it goes, so the total stays right when rows are
    // deleted. This needs the column to be still alive, or CellCol() to answer null, while its
    // cells are destroyed.
    if (FValue)
        if (auto* column = ColumnOf<TprmBooleanColumn>(*this)) column->CountChange(-1);
}

void TprmBooleanCell::SetAsBoolean(bool Value) {
    // Leaving early on an equal value keeps the count true: checking a checked cell must not add a
    // second 1.
    if (Value == FValue) return;
    FValue = Value;
    // The count moves before the change is announced, so whatever DoValueChanged runs already sees
    // the new total.
    if (auto* column = ColumnOf<TprmBooleanColumn>(*this)) column->CountChange(Value ? 1 : -1);
    DoValueChanged();
}

// Text that cannot be read as a boolean unchecks the cell.
void TprmBooleanCell::SetAsString(const std::string& Value) {
    SetAsBoolean(rtl::StrToBoolDef(Value, false));
}

void TprmBooleanCell::SetAsVariant(const Variant& Value) {
    SetAsBoolean(ConvertOrZero([&] { return Value.AsBoolean(); }));
}

// The clicked row is made active first, because Toggle works on the active row's cell and would
// otherwise change another row. Buttons other than the left one are ignored.
void TprmBooleanCell::MouseDown(TMouseButton Button, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {
    TprmCustomColumn* column = CellCol();
    if (column == nullptr || Button != mbLeft) return;
    if (TprmCustomGrid* grid = Grid()) grid->SetActiveRow(Row());
    column->OpenEdit(eaMouse, 0);
}

TprmBooleanColumn::TprmBooleanColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmBooleanCell>());
}

void TprmBooleanColumn::SetSign(TSignKind Value) {
    if (FSign == Value) return;
    FSign = Value;
    Invalidate();
}

// FTotal is the number of checked cells; Delta is 1 or -1, from a cell that changed or a checked
// one that is being destroyed.
void TprmBooleanColumn::CountChange(Integer Delta) {
    FTotal += Delta;
    InvalidateFooter(*this);
}

// False means the column refuses edits. A locked active row keeps its value but still answers
// true, so the key or click counts as handled and the cursor moves on as it does after a real
// toggle.
bool TprmBooleanColumn::Toggle() {
    if (ReadOnly() && !OverrideReadOnly()) return false;
    if (!ActiveRowLocked()) SetAsBoolean(!AsBoolean());
    return true;
}

// Opening this column shows no edit control: it toggles the value, and the answer tells whether
// the action was taken. Actions other than a character or the mouse answer false.
bool TprmBooleanColumn::DoOpenEdit(TprmEditAction Action, Integer Parameter) {
    switch (Action) {
    // Only the space character (32) toggles; another character answers false and leaves the value
    // alone.
    case eaChar: {
        // The grid moves on by itself when an opening answers false; the
        // column adds its own move only after a toggle, so that every key
        // moves the cursor by exactly one cell.
        const bool toggled = Parameter == 32 && Toggle();
        if (toggled)
            if (TprmCustomGrid* grid = Grid()) grid->MoveNext();
        return toggled;
    }
    case eaMouse:
        return Toggle();
    default:
        return false;
    }
}

// Makes each row active in turn, because the column's getters and setters work on the active row.
// The update scope lasts until the loop is left, also when Step raises. CellChanged is reported
// for every row, including those whose value Step left as it was.
template <typename F> void TprmBooleanColumn::ForEveryRow(F&& Step) {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr) return;
    prmGrids::TUpdateScope<TprmCustomGrid> update(*grid);
    for (Integer row = 0; row < grid->RowCount(); ++row) {
        grid->SetActiveRow(row);
        Step();
        grid->CellChanged(this, ActiveCell());
    }
}

// Locked rows keep the value they have.
void TprmBooleanColumn::CheckAll() {
    ForEveryRow([this] {
        if (!ActiveRowLocked()) SetAsBoolean(true);
    });
}

void TprmBooleanColumn::UnCheckAll() {
    ForEveryRow([this] { SetAsBoolean(false); });
}

// Goes through Toggle, so a read-only column without an override and locked rows keep their
// values. Toggle does not move the cursor, unlike the space key in DoOpenEdit, so the loop alone
// decides which row is active.
void TprmBooleanColumn::ToggleAll() {
    ForEveryRow([this] { Toggle(); });
}

void TprmBooleanColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (Info.Area != garNormal) {
        TprmColumn::Paint(Canvas, Info);
        return;
    }
    const TprmGridCell* cell = GetCells(Info.Row);
    const Integer inset = Info.ScaleValue(4);
    // The box gives up the inset on each side: at a scale of 1 that is 4 pixels, so a cell 8
    // pixels high or less leaves an empty rectangle and no box is drawn.
    TRect box = prmGrids::InflatedRect(Info.Rect, -inset, -inset);
    Canvas.Brush().SetColor(Info.Color);
    // The background is filled before the checks below, so a row without a box still gets its row
    // colour.
    Canvas.FillRect(Info.Rect);
    // A row without a cell of the column shows no box: it holds no value yet.
    if (cell == nullptr || prmGrids::IsEmptyRect(box)) return;
    prmGraphics::DrawSymbolBox(Canvas, box, cell->GetAsBoolean() ? cbChecked : cbUnchecked, true, FSign);
}

// Adds its three commands as a group of their own between separators, after whatever the base
// column adds.
void TprmSelectColumn::DoBuildMenu() {
    TprmBooleanColumn::DoBuildMenu();
    TMenuHolder* holder = prmEngines::MenuHolder();
    // Wraps a plain action in the handler type the menu expects. The actions capture this column,
    // so the items must not be run once it is gone.
    const auto add = [holder](const std::string& Caption, const std::string& Name, std::function<void()> Run) {
        holder->AddMenuItem(
            Caption, [Run = std::move(Run)](TObject*) { Run(); }, Name, {}, false, 0, 0);
    };
    holder->AddMenuItem("-", "");
    add("\xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF \xD8\xA7\xD9\x84\xD9\x83\xD9\x84", "CheckAll",
        [this] { CheckAll(); }); // تحديد الكل
    add("\xD8\xA7\xD9\x84\xD8\xBA\xD8\xA7\xD8\xA1 \xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF "
        "\xD8\xA7\xD9\x84\xD9\x83\xD9\x84",
        "UnCheckAll", [this] { UnCheckAll(); }); // الغاء تحديد الكل
    add("\xD8\xB9\xD9\x83\xD8\xB3 \xD8\xA7\xD9\x84\xD8\xAA\xD8\xAD\xD8\xAF\xD9\x8A\xD8\xAF", "ToggleAll",
        [this] { ToggleAll(); }); // عكس التحديد
    holder->AddMenuItem("-", "");
}

// ============================================================================
// Text and integers
// ============================================================================

std::unique_ptr<TprmCustomEdit> TprmStringColumn::DoCreateprmEdit() {
    return std::make_unique<TprmEdit>();
}

// Reports a change from the held value to 0, which takes the cell out of the column's total. A
// cell holding 0 adds nothing to it and needs no report.
TprmIntegerCell::~TprmIntegerCell() {
    if (FValue != 0)
        if (auto* column = ColumnOf<TprmIntegerColumn>(*this)) column->DoCellChanging(this, FValue, 0);
}

Integer TprmIntegerCell::GetAsInteger() const {
    return CellKeyAsInteger(FValue, "the value");
}

// Zero reads as empty text, and SetAsString turns empty text back into 0, so the value survives
// the trip through text.
std::string TprmIntegerCell::GetAsString() const {
    return FValue == 0 ? std::string() : std::to_string(FValue);
}

Variant TprmIntegerCell::GetAsVariant() const {
    // A value beyond 32 bits goes out as a 64-bit variant instead of raising as GetAsInteger does;
    // smaller ones keep the usual Integer type.
    if (FValue < INT32_MIN || FValue > INT32_MAX) return Variant(FValue);
    return Variant(static_cast<Integer>(FValue));
}

void TprmIntegerCell::SetAsInt64(Int64 Value) {
    // An absolute cell stores -5 as 5. INT64_MIN is left negative because its positive counterpart
    // does not fit 64 bits and negating it would overflow.
    const Int64 value = IsAbsolute() && Value < 0 && Value != INT64_MIN ? -Value : Value;
    if (value == FValue) return;
    // The column is told while the cell still holds the old value and moves its total by the
    // difference: 10 changed to 25 adds 15. Each change must be reported exactly once, or the
    // total drifts away from the cells.
    if (auto* column = ColumnOf<TprmIntegerColumn>(*this)) column->DoCellChanging(this, FValue, value);
    FValue = value;
    DoValueChanged();
}

void TprmIntegerCell::SetAsCurrency(Currency Value) {
    // The fraction is dropped, not rounded: 12.99 becomes 12.
    SetAsInt64(Value.Trunc());
}

void TprmIntegerCell::SetAsDateTime(TDateTime Value) {
    // A date-time counts days, so the whole day number is kept and the time of day is lost.
    SetAsDouble(Value.Value);
}

void TprmIntegerCell::SetAsDouble(double Value) {
    SetAsInt64(TruncCellInt64(Value));
}

void TprmIntegerCell::SetAsString(const std::string& Value) {
    SetAsInt64(rtl::StrToInt64Def(Value, 0));
}

void TprmIntegerCell::SetAsVariant(const Variant& Value) {
    SetAsInt64(ConvertOrZero([&] { return Value.AsInt64(); }));
}

TprmIntegerColumn::TprmIntegerColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmIntegerCell>());
}

void TprmIntegerColumn::DoCellChanging(TprmGridCell* /*Cell*/, Int64 Old, Int64 New) {
    // Modulo 2^64, without overflow: exact whenever the sum of the cells fits
    // 64 bits (keys near the range's ends may pass it on the way), and back
    // to 0 once the cells are gone.
    FTotal =
        static_cast<Int64>(static_cast<uint64_t>(FTotal) + static_cast<uint64_t>(New) - static_cast<uint64_t>(Old));
    InvalidateFooter(*this);
}

// Asks for the footer again after a change. A cell being destroyed reports only through
// DoCellChanging, so that method has to invalidate the footer as well.
void TprmIntegerColumn::DoCellChanged(TprmGridCell* Cell) {
    TprmStringColumn::DoCellChanged(Cell);
    InvalidateFooter(*this);
}

void TprmIntegerColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsInt64(edit->AsInt64());
}

// Reads the 64-bit value, since GetAsInteger would raise for sizes above 2147483647.
std::string TprmSizeCell::DisplayText() const {
    return prmUtils::FormatFileSize(GetAsInt64());
}

TprmSizeColumn::TprmSizeColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmSizeCell>());
}

// ============================================================================
// Amounts
// ============================================================================

TprmCurrencyCell::~TprmCurrencyCell() {
    // Takes the amount out of the column's total, as the integer cell does with its value.
    if (FValue != Currency())
        if (auto* column = ColumnOf<TprmCurrencyColumn>(*this)) column->DoCellChanging(this, FValue, Currency());
}

std::string TprmCurrencyCell::GetAsString() const {
    if (FValue == Currency()) return {};
    // The sections are for positive, negative and zero amounts. There is no grouping and trailing
    // zeros are left out, so 1234.50 reads as 1234.5 whatever display format the column has.
    return rtl::FormatCurr("###0.################;-###0.################;\"\"", FValue);
}

void TprmCurrencyCell::SetAsCurrency(Currency Value) {
    // An absolute cell drops the sign. The smallest Currency stays negative, as it has no positive
    // counterpart in range.
    const Currency value = IsAbsolute() && Value < Currency() && Value != Currency::MinValue() ? Value.Abs() : Value;
    if (value == FValue) return;
    if (auto* column = ColumnOf<TprmCurrencyColumn>(*this)) column->DoCellChanging(this, FValue, value);
    FValue = value;
    DoValueChanged();
}

void TprmCurrencyCell::SetAsDouble(double Value) {
    // Currency rounds to four decimals, halves to even; out of range is 0.
    SetAsCurrency(ConvertOrZero([&] { return Currency::FromDouble(Value); }));
}

void TprmCurrencyCell::SetAsString(const std::string& Value) {
    // A plain number is read exactly: the expression reader works in double
    // precision and would lose the last digits of large amounts.
    Currency exact;
    if (rtl::TryStrToCurr(Value, exact, rtl::FormatSettings())) {
        SetAsCurrency(exact);
        return;
    }
    // Text that is not a plain number is tried as an expression; what cannot be read becomes zero.
    SetAsCurrency(prmStrings::StrToCurrEx(Value, Currency()));
}

void TprmCurrencyCell::SetAsVariant(const Variant& Value) {
    SetAsCurrency(ConvertOrZero([&] { return Value.AsCurrency(); }));
}

// Zero shows as blank. Otherwise the column's own format comes first, then the program-wide money
// format, and plain text when both are empty.
std::string TprmCurrencyCell::DisplayText() const {
    if (FValue == Currency()) return {};
    const TprmCustomColumn* column = CellCol();
    const std::string format = FirstNonEmpty(column ? column->FormatText() : std::string(), prmUtils::MoneyFormat);
    return format.empty() ? rtl::CurrToStr(FValue) : rtl::FormatCurr(format, FValue);
}

TprmCurrencyColumn::TprmCurrencyColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmCurrencyCell>());
    SetFooterInfo(true);
}

void TprmCurrencyColumn::DoCellChanging(TprmGridCell* /*Cell*/, Currency Old, Currency New) {
    // Adds up the raw scaled integers, four decimals each, so 1.25 changed to 2.00 adds 7500.
    // Widening New before the subtraction keeps the whole sum in 128 bits, where a total beyond
    // the Currency range is still exact and can come back into it.
    FTotalRaw += static_cast<__int128>(New.Raw()) - Old.Raw();
    InvalidateFooter(*this);
}

Currency TprmCurrencyColumn::GetTotal() const {
    // The range is checked only when the total is read, so rows may pass the limit on the way
    // without an error. Callers must expect EOverflow while the sum is out of range.
    if (FTotalRaw > Currency::MaxRaw || FTotalRaw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(FTotalRaw));
}

void TprmCurrencyColumn::DoCellChanged(TprmGridCell* Cell) {
    TprmStringColumn::DoCellChanged(Cell);
    InvalidateFooter(*this);
}

std::unique_ptr<TprmCustomEdit> TprmCurrencyColumn::DoCreateprmEdit() {
    return std::make_unique<TprmNumberEdit>();
}

void TprmCurrencyColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsCurrency(edit->AsCurrency());
}

// Uses the quantity format for each value and ignores the column's FormatText.
std::string TprmQntCell::DisplayText() const {
    const Currency value = GetAsCurrency();
    return value == Currency() ? std::string() : prmUtils::QuantityToStr(value);
}

TprmQntColumn::TprmQntColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmQntCell>());
}

// ============================================================================
// Floating numbers
// ============================================================================

TprmDoubleCell::~TprmDoubleCell() {
    if (FValue != 0)
        if (auto* column = ColumnOf<TprmDoubleColumn>(*this)) column->DoCellChanging(this, FValue, 0);
}

double TprmDoubleCell::GetAsDouble() const {
    // Rounding to 18 decimals changes no double of a magnitude a grid holds
    // (their spacing is coarser): the value is returned as stored.
    return FValue;
}

// Cuts toward zero, 2.9 to 2, and gives 0 outside the 32-bit range, where the integer cell would
// raise.
Integer TprmDoubleCell::GetAsInteger() const {
    return TruncToInteger(FValue);
}

std::string TprmDoubleCell::GetAsString() const {
    return FValue == 0 ? std::string() : rtl::FloatToStr(FValue);
}

void TprmDoubleCell::SetAsDouble(double Value) {
    const double value = IsAbsolute() ? std::fabs(Value) : Value;
    // NaN never equals itself, so without the second test writing NaN over NaN would count as a
    // change each time.
    if (value == FValue || (std::isnan(value) && std::isnan(FValue))) return;
    if (auto* column = ColumnOf<TprmDoubleColumn>(*this)) column->DoCellChanging(this, FValue, value);
    FValue = value;
    DoValueChanged();
}

void TprmDoubleCell::SetAsString(const std::string& Value) {
    SetAsDouble(prmStrings::StrToFloatEx(Value, 0));
}

void TprmDoubleCell::SetAsVariant(const Variant& Value) {
    SetAsDouble(ConvertOrZero([&] { return Value.AsDouble(); }));
}

// Falls back to the program-wide money format, which may show fewer decimals than the cell holds.
std::string TprmDoubleCell::DisplayText() const {
    if (FValue == 0) return {};
    const TprmCustomColumn* column = CellCol();
    const std::string format = FirstNonEmpty(column ? column->FormatText() : std::string(), prmUtils::MoneyFormat);
    return rtl::FormatFloat(format.empty() ? "0.##########" : format, FValue);
}

// Passes over the money format: without a format of the column's own, 1.23456 reads in full here
// even if DisplayText rounds it.
std::string TprmDoubleCell::InnerText() const {
    if (FValue == 0) return {};
    const TprmCustomColumn* column = CellCol();
    const std::string own = column ? column->FormatText() : std::string();
    return rtl::FormatFloat(own.empty() ? "0.##########" : own, FValue);
}

TprmDoubleColumn::TprmDoubleColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmDoubleCell>());
    SetFooterInfo(true);
}

void TprmDoubleColumn::DoCellChanging(TprmGridCell* /*Cell*/, double Old, double New) {
    // The running sum is kept in double precision and carries its ordinary rounding (0.1 and 0.2
    // add up to 0.30000000000000004), unlike the exact totals of the integer and currency columns.
    FTotal += New - Old;
    InvalidateFooter(*this);
}

void TprmDoubleColumn::DoCellChanged(TprmGridCell* Cell) {
    TprmStringColumn::DoCellChanged(Cell);
    InvalidateFooter(*this);
}

std::unique_ptr<TprmCustomEdit> TprmDoubleColumn::DoCreateprmEdit() {
    return std::make_unique<TprmNumberEdit>();
}

void TprmDoubleColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsDouble(edit->AsDouble());
}

// ============================================================================
// Application icons
// ============================================================================

TprmAppImagesColumn::TprmAppImagesColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmAppImageCell>());
}

// The cell's text is the name of an icon. A name that is empty or has no icon leaves just the
// background.
void TprmAppImagesColumn::Paint(TCanvas& Canvas, TGridCellDrawInfo& Info) {
    if (Info.Area != garNormal) {
        TprmStringColumn::Paint(Canvas, Info);
        return;
    }
    Canvas.Brush().SetColor(Info.Color);
    Canvas.FillRect(Info.Rect);
    const std::string name = GetText(Info.Row);
    if (name.empty()) return;
    TprmAppResources* resources = prmEngines::AppRes();
    const Integer index = resources->GetIconIndex(name);
    TprmAppIcons* icons = resources->Icons16();
    // A negative index means the name was not found. The upper bound is tested as well, because
    // the index comes from the resources and is used on the 16-pixel list, which may be missing or
    // shorter.
    if (index < 0 || icons == nullptr || index >= icons->Count()) return;
    // Keeps the clip in force, or its absence, to put it back after drawing; otherwise whatever is
    // painted next would be cut to this cell.
    const std::optional<QRegion> clip = Canvas.ClipRegion();
    Canvas.IntersectClipRect(Info.Rect);
    // Centres the icon: one 16 wide in a cell 40 wide starts 12 from the left. With an icon larger
    // than the cell the offset turns negative, and the clip cuts what sticks out.
    const Integer x = Info.Rect.Left + (Info.Rect.Width() - icons->Width()) / 2;
    const Integer y = Info.Rect.Top + (Info.Rect.Height() - icons->Height()) / 2;
    icons->Draw(Canvas, x, y, index);
    Canvas.SetClipRegion(clip);
}

// ============================================================================
// Dates and times
// ============================================================================

Integer TprmDateCell::GetAsInteger() const {
    return TruncToInteger(FValue.Value);
}

// A value of 0 stands for no date and reads as empty. The order is fixed as day, month, year with
// the separator of the settings, such as 05-03-2024; the column's format affects only DisplayText.
std::string TprmDateCell::GetAsString() const {
    if (FValue.Value == 0) return {};
    Word year = 0, month = 0, day = 0;
    UniDates::udtDecodeDate(FValue, year, month, day);
    const std::string& separator = rtl::FormatSettings().DateSeparator;
    return rtl::Format("%.2d%s%.2d%s%.4d", {Integer(day), separator, Integer(month), separator, Integer(year)});
}

void TprmDateCell::SetAsDateTime(TDateTime Value) {
    // Compares the full value, so another time on the same day is a change too.
    if (Value.Value == FValue.Value) return;
    FValue = Value;
    DoValueChanged();
}

void TprmDateCell::SetAsString(const std::string& Value) {
    SetAsDateTime(pmu::StrTo<TDateTime>(Value, TDateTime()));
}

void TprmDateCell::SetAsVariant(const Variant& Value) {
    SetAsDateTime(ConvertOrZero([&] { return Value.AsDateTime(); }));
}

// The column's FormatText comes first, then the Format of a date column, then the built-in
// pattern.
std::string TprmDateCell::FormatStr() const {
    const TprmCustomColumn* column = CellCol();
    std::string format = column ? column->FormatText() : std::string();
    if (format.empty())
        if (const auto* dates = dynamic_cast<const TprmDateColumn*>(column)) format = dates->Format();
    return format.empty() ? "dd-mm-yyyy" : format;
}

std::string TprmDateCell::DisplayText() const {
    return FValue.Value == 0 ? std::string() : rtl::FormatDateTime(FormatStr(), FValue);
}

// Copies the value as a date-time, because GetAsString would leave out the time of day.
void TprmDateCell::DoCopyCell(const TprmGridCell* Source) {
    TprmGridCell::DoCopyCell(Source);
    if (Source != nullptr) SetAsDateTime(Source->GetAsDateTime());
}

// The text follows the display format, unlike that of a date cell. Midnight without a date is the
// value 0, so it reads as empty.
std::string TprmTimeCell::GetAsString() const {
    return GetAsDateTime().Value == 0 ? std::string() : rtl::FormatDateTime(FormatStr(), GetAsDateTime());
}

std::string TprmTimeCell::FormatStr() const {
    const TprmCustomColumn* column = CellCol();
    std::string format = column ? column->FormatText() : std::string();
    if (format.empty())
        if (const auto* dates = dynamic_cast<const TprmDateColumn*>(column)) format = dates->Format();
    // Minutes are written nn, since mm means the month in these patterns.
    return format.empty() ? "hh:nn am/pm" : format;
}

TprmDateColumn::TprmDateColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmDateCell>());
}

std::unique_ptr<TprmCustomEdit> TprmDateColumn::DoCreateprmEdit() {
    return std::make_unique<TprmDateEdit>();
}

// An editor that is not a date edit leaves the cell as it is. Correct() has to run before
// AsDate(), so that the date read is the corrected one.
void TprmDateColumn::DoAcceptEdit() {
    auto* edit = dynamic_cast<TprmCustomDateEdit*>(EditControl());
    if (edit == nullptr) return;
    edit->Correct();
    SetAsDateTime(edit->AsDate());
}

TprmTimeColumn::TprmTimeColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmTimeCell>());
}

std::unique_ptr<TprmCustomEdit> TprmTimeColumn::DoCreateprmEdit() {
    return std::make_unique<TprmTimeEdit>();
}

void TprmTimeColumn::DoAcceptEdit() {
    if (TprmCustomEdit* edit = EditControl()) SetAsDateTime(edit->AsTime());
}

// ============================================================================
// Data and combo columns
// ============================================================================

bool TprmDataCell::GetAsBoolean() const {
    return rtl::StrToBoolDef(FValue, false);
}

Currency TprmDataCell::GetAsCurrency() const {
    return rtl::StrToCurrDef(FValue, Currency());
}

TDateTime TprmDataCell::GetAsDateTime() const {
    return rtl::StrToDateTimeDef(FValue, TDateTime());
}

double TprmDataCell::GetAsDouble() const {
    return rtl::StrToFloatDef(FValue, 0);
}

// The numeric getters parse the text and do not look at the id: a cell with the text "Smith" and
// the id 42 answers 0 here and 42 from GetAsData.
Integer TprmDataCell::GetAsInteger() const {
    return rtl::StrToIntDef(FValue, 0);
}

void TprmDataCell::SetAsCurrency(Currency Value) {
    SetAsString(rtl::CurrToStr(Value));
}

void TprmDataCell::SetAsDateTime(TDateTime Value) {
    // Only the date is written; the time of day does not reach the text.
    SetAsString(rtl::FormatDateTime("yyyy-mm-dd", Value));
}

void TprmDataCell::SetAsDouble(double Value) {
    SetAsString(rtl::FloatToStr(Value));
}

// Changes the text alone. The id stays, so a caller that writes a new text must also set the id
// belonging to it.
void TprmDataCell::SetAsString(const std::string& Value) {
    if (Value == FValue) return;
    FValue = Value;
    DoValueChanged();
}

void TprmDataCell::SetAsVariant(const Variant& Value) {
    SetAsString(ConvertOrZero([&] { return Value.AsString(); }));
}

Integer TprmDataCell::GetAsData() const {
    return CellKeyAsInteger(FData, "the id");
}

// The id goes first, so that a change announced by SetAsString does not find the old id beside an
// empty text.
void TprmDataCell::DoClear() {
    FData = 0;
    SetAsString({});
}

TprmDataColumn::TprmDataColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmDataCell>());
}

bool TprmDataColumn::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    // The id first: the text written after it is the one the id belongs to.
    if (auto* edit = dynamic_cast<TprmDataEdit*>(&Edit)) {
        // A typed character starts a new search with no text and no id. Return or the mouse opens
        // the edit on the pair the cell holds; other actions leave the edit's pair alone.
        if (Action == eaChar)
            edit->SetInfo({}, 0);
        else if (Action == eaReturn || Action == eaMouse)
            edit->SetInfo(AsString(), AsData64());
    }
    return TprmStringColumn::OpenCustomEdit(Action, Parameter, Edit);
}

void TprmDataColumn::DoAcceptEdit() {
    auto* edit = dynamic_cast<TprmDataEdit*>(EditControl());
    if (edit == nullptr) return TprmStringColumn::DoAcceptEdit();
    // A text typed and left some other way than by the edit's own Enter (an
    // Enter that reached the grid, the focus moving away) takes the id that
    // Enter would have found; an ambiguous one is left for the user to pick.
    if (edit->Data() == 0 && !rtl::Trim(edit->Text()).empty()) edit->Complete(true, false);
    // The id is stored before the text, so whatever runs on the text's change finds the id that
    // belongs to it.
    SetAsData64(edit->Data());
    SetAsString(edit->Text());
}

// There is no test for an equal value: DoValueChanged runs on each call, even for the tag already
// held.
void TprmComboCell::SetAsData64(Int64 Value) {
    StoreData(Value);
    DoValueChanged();
}

// The cell holds only the tag and looks its text up among the column's items, so a tag without an
// item shows as blank.
std::string TprmComboCell::DisplayText() const {
    const auto* column = ColumnOf<TprmComboColumn>(*this);
    return column == nullptr ? std::string() : column->GetTagText(GetAsData64());
}

namespace prmColumns {
namespace {
// A static inside a function is built at its first use, so the factory can be installed during
// program start in whatever order the units are initialised.
TComboEditFactory& FactorySlot() {
    static TComboEditFactory factory;
    return factory;
}
} // namespace

// Replaces the factory set before. With an empty one the combo columns get no editor from
// DoCreateprmEdit.
void SetComboEditFactory(TComboEditFactory Factory) {
    FactorySlot() = std::move(Factory);
}

const TComboEditFactory& ComboEditFactory() {
    return FactorySlot();
}
} // namespace prmColumns

TprmComboColumn::TprmComboColumn() : FItems(std::make_unique<TprmListItems>()) {
    SetCellClass(prmGrids::CellClassOf<TprmComboCell>());
}

TprmComboColumn::~TprmComboColumn() = default;

// The run-time choices are created at the first use and not while the grid is being designed. A
// column without a grid counts as running.
TprmListItems& TprmComboColumn::Items() const {
    if (!FRunTimeItemsAsked) {
        const TprmCustomGrid* grid = Grid();
        if (grid == nullptr || !grid->ComponentState().Contains(csDesigning)) {
            // Set before the call, so that an override which fills the list through Items() does
            // not enter here again without end.
            FRunTimeItemsAsked = true;
            const_cast<TprmComboColumn*>(this)->DoCreateRunTimeItems();
        }
    }
    return *FItems;
}

const TprmListItem* TprmComboColumn::ItemOfTag(Int64 Tag) const {
    // The tag -1 means no choice, so an item carrying it is never found. Among items with the same
    // tag the first one wins.
    if (Tag == -1) return nullptr;
    const TprmListItems& items = Items();
    for (Integer i = 0; i < items.Count(); ++i)
        if (items[i]->Tag() == Tag) return items[i];
    return nullptr;
}

std::string TprmComboColumn::GetTagName(Int64 Tag) const {
    const TprmListItem* item = ItemOfTag(Tag);
    return item == nullptr ? std::string() : item->Name();
}

std::string TprmComboColumn::GetTagText(Int64 Tag) const {
    const TprmListItem* item = ItemOfTag(Tag);
    return item == nullptr ? std::string() : item->Text();
}

std::string TprmComboColumn::ActiveName() const {
    return ActiveCell() == nullptr ? std::string() : GetTagName(AsData64());
}

// With the tags 10, 20 and 30, a cell holding 20 gives 1 and one holding 99 gives -1. No active
// cell, or the tag -1, answers 0, so 0 alone does not prove that the first item is chosen.
Integer TprmComboColumn::IndexTag() const {
    if (ActiveCell() == nullptr || AsData64() == -1) return 0;
    const TprmListItems& items = Items();
    for (Integer i = 0; i < items.Count(); ++i)
        if (items[i]->Tag() == AsData64()) return i;
    return -1;
}

// A position outside the list stores -1, no choice: with three items both 3 and -1 do so.
void TprmComboColumn::SetIndexTag(Integer Position) {
    if (ActiveCell() == nullptr) return;
    const TprmListItems& items = Items();
    const bool valid = Position >= 0 && Position < items.Count();
    SetAsData64(valid ? items[Position]->Tag() : -1);
}

std::unique_ptr<TprmCustomEdit> TprmComboColumn::DoCreateprmEdit() {
    const prmColumns::TComboEditFactory& factory = prmColumns::ComboEditFactory();
    return factory ? factory(*this) : nullptr;
}

bool TprmComboColumn::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    // The cell's tag is selected before the base opens the edit. Editors without the combo
    // interface go straight to the base.
    if (auto* combo = dynamic_cast<IprmColumnComboEdit*>(&Edit)) combo->SelectTag(AsData64());
    return TprmIntegerColumn::OpenCustomEdit(Action, Parameter, Edit);
}

// Stores -1 when nothing is selected in the combo. An editor without the interface leaves the cell
// unchanged.
void TprmComboColumn::DoAcceptEdit() {
    if (auto* combo = dynamic_cast<IprmColumnComboEdit*>(EditControl())) SetAsData64(combo->SelectedTag());
}

// ============================================================================
// Published properties and registration
// ============================================================================

namespace {
TPropInfo FormatTextProp() {
    return rtl::MakeProp("FormatText", &TprmCustomColumn::FormatText, &TprmCustomColumn::SetFormatText);
}
} // namespace

// Each table points to that of its parent and lists only what it adds, so the quantity column gets
// FormatText through the currency table and the time column through the date table. The links are
// addresses, which makes the order of the tables harmless.
const TPropTable TprmBooleanColumn::Table{"TprmBooleanColumn", &TprmColumn::Table, {}, {}};
const TPropTable TprmSelectColumn::Table{"TprmSelectColumn", &TprmBooleanColumn::Table, {}, {}};
const TPropTable TprmStringColumn::Table{"TprmStringColumn", &TprmColumn::Table, {}, {}};
const TPropTable TprmIntegerColumn::Table{"TprmIntegerColumn", &TprmStringColumn::Table, {}, {}};
const TPropTable TprmCurrencyColumn::Table{"TprmCurrencyColumn", &TprmStringColumn::Table, {FormatTextProp()}, {}};
const TPropTable TprmQntColumn::Table{"TprmQntColumn", &TprmCurrencyColumn::Table, {}, {}};
const TPropTable TprmDoubleColumn::Table{"TprmDoubleColumn", &TprmStringColumn::Table, {FormatTextProp()}, {}};
const TPropTable TprmDateColumn::Table{"TprmDateColumn", &TprmStringColumn::Table, {FormatTextProp()}, {}};
const TPropTable TprmTimeColumn::Table{"TprmTimeColumn", &TprmDateColumn::Table, {}, {}};
const TPropTable TprmDataColumn::Table{"TprmDataColumn", &TprmStringColumn::Table, {}, {}};
const TPropTable TprmComboColumn::Table{"TprmComboColumn", &TprmIntegerColumn::Table, {}, {}};

namespace {
// The registrars must stay below the tables: globals of one unit are initialised in the order they
// are defined, so each table is complete before it is registered.
TPropTableRegistrar booleanTable(&TprmBooleanColumn::Table);
TPropTableRegistrar selectTable(&TprmSelectColumn::Table);
TPropTableRegistrar stringTable(&TprmStringColumn::Table);
TPropTableRegistrar integerTable(&TprmIntegerColumn::Table);
TPropTableRegistrar currencyTable(&TprmCurrencyColumn::Table);
TPropTableRegistrar qntTable(&TprmQntColumn::Table);
TPropTableRegistrar doubleTable(&TprmDoubleColumn::Table);
TPropTableRegistrar dateTable(&TprmDateColumn::Table);
TPropTableRegistrar timeTable(&TprmTimeColumn::Table);
TPropTableRegistrar dataTable(&TprmDataColumn::Table);
TPropTableRegistrar comboTable(&TprmComboColumn::Table);

struct TTypedColumnsRegistrar {
    TTypedColumnsRegistrar() {
        using namespace prmGrids;
        // The grid's own classes come first whichever unit starts first
        // (a class already listed is skipped).
        RegisterColumnGrid({ColumnClassOf<TprmStdColumn>(), ColumnClassOf<TprmDrawColumn>()});
        RegisterColumnGrid(
            {ColumnClassOf<TprmBooleanColumn>(), ColumnClassOf<TprmSelectColumn>(), ColumnClassOf<TprmStringColumn>(),
             ColumnClassOf<TprmIntegerColumn>(), ColumnClassOf<TprmCurrencyColumn>(), ColumnClassOf<TprmDoubleColumn>(),
             ColumnClassOf<TprmQntColumn>(), ColumnClassOf<TprmDateColumn>(), ColumnClassOf<TprmTimeColumn>(),
             ColumnClassOf<TprmDataColumn>(), ColumnClassOf<TprmComboColumn>()});
    }
} typedColumnsRegistrar;
} // namespace

// ---------------------------------------------------------------- the combo column's editor

namespace {

// The framework's combo box over a copy of the column's choices.
class TprmColumnComboBox : public TprmComboBox, public IprmColumnComboEdit {
public:
    explicit TprmColumnComboBox(const TprmListItems& Choices) { Items()->Assign(Choices); }
    std::string ClassName() const override { return "TprmColumnComboBox"; }

    void SelectTag(Int64 Tag) override { (void)SelectByTag(Tag); }
    // Answers -1 without a selection, the same value ItemOfTag reads as no choice.
    Int64 SelectedTag() const override {
        const TprmListItem* item = Selected();
        return item ? item->Tag() : -1;
    }
};

// Installed when the library loads; a program or a test may install another.
const bool gComboEditInstalled = [] {
    // The constant exists so that its initialiser runs at load time; its value carries no other
    // information.
    prmColumns::SetComboEditFactory([](TprmComboColumn& Column) -> std::unique_ptr<TprmCustomEdit> {
        // Calling Items() also creates the column's run-time choices if nobody has asked for them
        // yet, so the copy is taken from a filled list.
        return std::make_unique<TprmColumnComboBox>(Column.Items());
    });
    return true;
}();

} // namespace
