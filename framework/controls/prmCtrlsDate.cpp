/*
 * Draws a month calendar with weeks as columns and weekdays as rows, and gives date edits a
 * drop-down built on it. The painter holds the date, the metrics and the geometry. The grid turns
 * keys, mouse and wheel into SetCurDate, which stores the date, repaints what changed and then
 * raises the change hook. The pop-up grid overrides the hooks to write each new day into its edit
 * and to close it on apply or cancel. Pop-ups live in a shared list until PostRelease takes them
 * out, normally from the event loop. Throughout the edits a date of 0 stands for no date.
 */
#include "framework/controls/prmCtrlsDate.h"

#include "base/commons/HejriUtils.h"
#include "base/commons/UniDates.h"
#include "base/commons/kvUtils.h"
#include "framework/database/kvHelpers.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmTextUtils.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkGraphics.h"
#include "platform/toolkit/tkKeys.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace UniDates;

using namespace tkKeys;

namespace {

// Only Shift, Alt and Ctrl are compared, so other members of the set, such as mouse buttons, do
// not matter. An empty list asks that none of the three is held.
bool Exactly(TShiftState Shift, std::initializer_list<TShiftStateItem> Items) {
    for (TShiftStateItem item : {ssShift, ssAlt, ssCtrl}) {
        const bool wanted = std::find(Items.begin(), Items.end(), item) != Items.end();
        if (Shift.Contains(item) != wanted) return false;
    }
    return true;
}

// Right and bottom edges are outside, so a point on the border of two adjoining areas belongs to
// just one of them, and an empty rectangle holds no point.
bool PointIn(const TRect& R, Integer X, Integer Y) {
    return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

// Rectangles that merely touch do not intersect, and an empty one intersects nothing, so a hidden
// part is never painted.
bool Intersects(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// The whole part of the value is the day and the fraction the time: 45000.75 becomes 45000.
TDateTime WholeDay(TDateTime Value) {
    return std::floor(Value.Value);
}

// The calendars and date edits show the Hijri dates of the month table that
// ships with the program: when it cannot be read, the application's log says
// so (the dates then follow the arithmetic calendar).
class TDateCtrlsHejriLog {
public:
    TDateCtrlsHejriLog() {
        HejriUtils::SetHejriLog([](const std::string& Text) { prmClasses::LogErr(Text); });
    }
    ~TDateCtrlsHejriLog() { HejriUtils::SetHejriLog({}); }
    // Not copyable: the destructor of a copy would remove the log callback while the original
    // still counts on it.
    TDateCtrlsHejriLog(const TDateCtrlsHejriLog&) = delete;
    TDateCtrlsHejriLog& operator=(const TDateCtrlsHejriLog&) = delete;
};

// A namespace-scope object, so the callback is set during static initialization and removed at
// program exit.
const TDateCtrlsHejriLog DateCtrlsHejriLog;

} // namespace

// ---------------------------------------------------------------- colours

TprmDateGridColors::TprmDateGridColors(TprmDateGrid* Grid)
    : FGrid(Grid), FColors{TColor(0xFFFFFF), clHighlight,      clBtnText,        clBtnText,        clHighlightText,
                           TColor(0xF4FFFF), TColor(0xE1DCD7), TColor(0xEFEFEF), TColor(0xD2D2D2), TColor(0xE1D5CB)} {}

// An index out of range gives clNone, which DrawCell takes as "do not fill".
TColor TprmDateGridColors::GetColor(Integer Index) const {
    if (Index < 0 || Index >= Integer(FColors.size())) return clNone;
    return FColors[size_t(Index)];
}

void TprmDateGridColors::SetColor(Integer Index, TColor Value) {
    if (Index < 0 || Index >= Integer(FColors.size()) || FColors[size_t(Index)] == Value) return;
    FColors[size_t(Index)] = Value;
    if (FGrid) FGrid->Invalidate();
}

// Only the colours are copied. FGrid stays, so each colour set goes on repainting its own grid.
void TprmDateGridColors::Assign(const TprmDateGridColors& Source) {
    if (&Source == this) return;
    FColors = Source.FColors;
    if (FGrid) FGrid->Invalidate();
}

// ---------------------------------------------------------------- painter

TDateGridPainter::TDateGridPainter() : FInternalDate(rtl::Now()) {
    // The scale is a percentage: 150 multiplies the default metrics by 150/100. Both 0 and 100
    // leave them as they are.
    const Integer scale = prmEngines::Core()->Scale();
    if (scale != 0 && scale != 100) ChangeScale(scale, 100);
}

TDateTime TDateGridPainter::CurDate() const {
    return WholeDay(FInternalDate);
}

// Six week columns are enough for any month: the first day stands at index 6 at the latest, so 31
// days end at index 36, within the 42 cells.
Integer TDateGridPainter::GridWidth() const {
    return 6 * FColWidth + FWeekWidth + (FShowButtons ? FButtonWidth : 0);
}

// Seven weekday rows and the info row.
Integer TDateGridPainter::GridHeight() const {
    return 8 * FRowHeight;
}

TRect TDateGridPainter::GetInfoRect(const TRect& R) const {
    if (FInfoOnTop) return {R.Left, R.Top, R.Right, R.Top + FRowHeight};
    return {R.Left, R.Bottom - FRowHeight, R.Right, R.Bottom};
}

// The areas are derived in a chain: the info row first, the weekday column from what it leaves,
// then the buttons and the days from the weekday column. A change here therefore moves the days
// and buttons as well, for painting and for hit tests alike.
TRect TDateGridPainter::GetWeekRect(const TRect& R) const {
    const TRect info = GetInfoRect(R);
    const Integer top = FInfoOnTop ? info.Bottom : R.Top;
    const Integer bottom = FInfoOnTop ? R.Bottom : info.Top;
    if (FUseRightToLeftAlignment) return {R.Right - FWeekWidth, top, R.Right, bottom};
    return {R.Left, top, R.Left + FWeekWidth, bottom};
}

TRect TDateGridPainter::GetButtonsRect(const TRect& R) const {
    if (!FShowButtons) return {};
    const TRect week = GetWeekRect(R);
    if (FUseRightToLeftAlignment) return {R.Left, week.Top, R.Left + FButtonWidth, week.Bottom};
    return {R.Right - FButtonWidth, week.Top, R.Right, week.Bottom};
}

TRect TDateGridPainter::GetDaysRect(const TRect& R) const {
    const TRect week = GetWeekRect(R);
    const Integer buttons = FShowButtons ? FButtonWidth : 0;
    if (FUseRightToLeftAlignment) return {R.Left + buttons, week.Top, week.Left, week.Bottom};
    return {week.Right, week.Top, R.Right - buttons, week.Bottom};
}

// Indexes run down a column before moving to the next: index 9 is column 1, row 2. Reading right
// to left, column 0 is the rightmost, next to the weekday names.
TRect TDateGridPainter::CellRect(const TRect& R, Integer Index) const {
    const TRect days = GetDaysRect(R);
    const Integer column = Index / 7, row = Index % 7;
    const Integer top = days.Top + row * FRowHeight;
    if (FUseRightToLeftAlignment) {
        const Integer right = days.Right - column * FColWidth;
        return {right - FColWidth, top, right, top + FRowHeight};
    }
    const Integer left = days.Left + column * FColWidth;
    return {left, top, left + FColWidth, top + FRowHeight};
}

TRect TDateGridPainter::RowRect(const TRect& Column, Integer Row) const {
    const Integer top = Column.Top + Row * FRowHeight;
    return {Column.Left, top, Column.Right, top + FRowHeight};
}

// The current metrics are scaled, not the defaults, so successive calls multiply up and each
// rounds the result of the one before.
void TDateGridPainter::ChangeScale(Integer M, Integer D) {
    FColWidth = tkGraphics::MulDiv(FColWidth, M, D);
    FRowHeight = tkGraphics::MulDiv(FRowHeight, M, D);
    FWeekWidth = tkGraphics::MulDiv(FWeekWidth, M, D);
    FButtonWidth = tkGraphics::MulDiv(FButtonWidth, M, D);
}

TDateTime TDateGridPainter::StartDate() const {
    return udtStartOfTheMonth(FInternalDate);
}

Integer TDateGridPainter::MaxDays() const {
    return udtDaysInMonth(FInternalDate);
}

Integer TDateGridPainter::StartDay() const {
    return rtl::DayOfWeek(StartDate());
}

// The row of the month's first day, 0 to 6. The remainder can be negative in C++, hence the
// correction: day 1 in a week starting on day 7 gives -6, which becomes 1.
Integer TDateGridPainter::StartIndex() const {
    Integer index = (StartDay() - WeekDayToDateDay(FFirstDay)) % 7;
    if (index < 0) index += 7;
    return index;
}

// The inverse of SetIndex for whole days. With the first of the month at index 3, the tenth is 9 +
// 3 = 12, that is column 1, row 5.
Integer TDateGridPainter::DateToIndex(TDateTime Date) const {
    return Integer(WholeDay(Date).Value - StartDate().Value) + StartIndex();
}

// Cells outside the month give the day number of the neighbouring month, which is what the grey
// cells show. The grid's method of the same name returns 0 for them instead.
Integer TDateGridPainter::IndexToDay(Integer Index) const {
    return udtDayOf(StartDate() + double(Index - StartIndex()));
}

bool TDateGridPainter::IndexInMonth(Integer Index) const {
    const Integer offset = Index - StartIndex();
    return offset >= 0 && offset < MaxDays();
}

Integer TDateGridPainter::IndexToWeekDay(Integer Index) const {
    return (Index % 7 + Integer(FFirstDay)) % 7;
}

TColor TDateGridPainter::IndexToColor(Integer Index) const {
    return IndexInMonth(Index) ? FColors.Text() : clSilver;
}

// Takes any index, so it can leave the month, and the time of day is lost. The grid's SetIndex is
// the one that refuses foreign days and keeps the time.
void TDateGridPainter::SetIndex(Integer Index) {
    FInternalDate = StartDate() + double(Index - StartIndex());
}

std::string TDateGridPainter::InfoText() const {
    return kvHelpers::udtDateToStr(FInternalDate, '\0', ' ', false) + " " + prmLangs::_("الموافق") + " " +
           udtISOCorrespondStr(FInternalDate, '-', 'T', false);
}

bool TDateGridPainter::IsSelected(Integer Index) const {
    return (FAlwaysSelect || FFocused) && Index == GetIndex();
}

// Rect is a copy because a shown net shifts it by one pixel, keeping the fill off the lines at the
// cell's left and top. A text of "0" is left blank like an empty one.
void TDateGridPainter::DrawCell(TCanvas& Canvas, TRect Rect, const std::string& Text, TColor Back, TColor Fore) {
    Canvas.Font().SetColor(Fore);
    Canvas.Brush().SetColor(Back);
    if (FShowNet) Rect.Offset(1, 1);
    // The text stands on the cell's colour (on what is there for clNone).
    if (Back != clNone) Canvas.FillRect(Rect);
    if (!Text.empty() && Text != "0") {
        TTextFlags flags{txtCenter, txtMiddle, txtSingleLine, txtNumericsLatin};
        if (FUseRightToLeftAlignment) flags.Include(txtRtlReading);
        // A clear brush keeps the text from painting its own background. It must be solid again
        // afterwards, as the next cell's fill uses the same brush.
        Canvas.Brush().SetStyle(bsClear);
        TRect covered;
        prmTextUtils::DrawString(Canvas, Text, Rect, flags, &covered);
        Canvas.Brush().SetStyle(bsSolid);
        // The area of the text is taken out of the clip, so that cells filled later do not paint
        // over text that reaches beyond its own cell. Paint restores the clip at the end.
        if (covered.Width() > 0 && covered.Height() > 0) Canvas.ExcludeClipRect(covered);
    }
}

void TDateGridPainter::PaintWeek(TCanvas& Canvas, const TRect& R) {
    const TRect week = GetWeekRect(R);
    const TFormatSettings settings = kvUtils::GetFormatSettings();
    const Integer selectedRow = GetIndex() % 7;
    for (Integer row = 0; row < 7; ++row) {
        const bool selected = (FAlwaysSelect || FFocused) && row == selectedRow;
        const TColor back =
            selected ? prmGraphics::MixColor(FColors.WeekDays(), FColors.Selected(), 90) : FColors.WeekDays();
        // The day number counts from 1 and the array of names from 0, hence the - 1.
        DrawCell(Canvas, RowRect(week, row), settings.LongDayNames[size_t(IndexToDateDay(row) - 1)], back,
                 selected ? FColors.SelectedText() : FColors.Text());
    }
}

void TDateGridPainter::PaintDays(TCanvas& Canvas, const TRect& R) {
    for (Integer column = 0; column < 6; ++column)
        for (Integer row = 0; row < 7; ++row) {
            const Integer index = column * 7 + row;
            // Two digits at least: the fifth is shown as "05".
            const std::string text = rtl::Format("%.2d", {IndexToDay(index)});
            if (IsSelected(index))
                DrawCell(Canvas, CellRect(R, index), text,
                         prmGraphics::MixColor(FColors.SelectedText(), FColors.Selected(), 90), FColors.SelectedText());
            else
                DrawCell(Canvas, CellRect(R, index), text, FColors.BKColor(), IndexToColor(index));
        }
}

void TDateGridPainter::PaintButtons(TCanvas& Canvas, const TRect& R) {
    const TRect buttons = GetButtonsRect(R);
    for (Integer row = 0; row < 7; ++row) {
        TRect cell = RowRect(buttons, row);
        // FButton is -1 while no button is pressed, which matches no row.
        const bool pressed = row == FButton;
        Canvas.Brush().SetColor(pressed ? FColors.Selected() : FColors.Button());
        Canvas.FillRect(cell);
        // The sign is a square with sides of two thirds of the cell's width, so 24 pixels give 16.
        const Integer side = kvUtils::kvMulDiv(cell.Width(), 2, 3);
        const TRect sign = TprmRectHelper(cell).Center(side, side);
        prmGraphics::DrawSign(Canvas, sign, cDateButton[size_t(row)], false, true, pressed ? clWhite : clBlack);
    }
}

void TDateGridPainter::PaintInfo(TCanvas& Canvas, const TRect& R) {
    const TRect info = GetInfoRect(R);
    TRect month = FUseRightToLeftAlignment ? TRect{info.Right - FWeekWidth, info.Top, info.Right, info.Bottom}
                                           : TRect{info.Left, info.Top, info.Left + FWeekWidth, info.Bottom};
    TRect rest = FUseRightToLeftAlignment ? TRect{info.Left, info.Top, month.Left, info.Bottom}
                                          : TRect{month.Right, info.Top, info.Right, info.Bottom};
    // The info row has no net, so the one-pixel shift in DrawCell is switched off for its two
    // cells. The flag must be put back, because Paint asks it afterwards to decide on the net.
    const bool net = FShowNet;
    FShowNet = false;
    DrawCell(Canvas, month, udtMonthName(udtMonthOf(FInternalDate)), FColors.Info(), FColors.InfoText());
    DrawCell(Canvas, rest, InfoText(), FColors.Info(), FColors.InfoText());
    FShowNet = net;
}

void TDateGridPainter::PaintNet(TCanvas& Canvas, const TRect& R) {
    // Drops the text areas that DrawCell excluded; otherwise the lines would break off wherever a
    // text touches them.
    Canvas.ResetClip();
    Canvas.Pen().SetColor(FColors.Border());
    const auto line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
        Canvas.MoveTo(X1, Y1);
        Canvas.LineTo(X2, Y2);
    };
    for (Integer k = 0; k <= 7; ++k)
        line(R.Left, R.Top + k * FRowHeight, R.Right, R.Top + k * FRowHeight);
    // The bottom edge itself lies outside the grid, so the last line is one pixel higher: with
    // rows of 20 it is at 159, not 160.
    line(R.Left, R.Top + 8 * FRowHeight - 1, R.Right, R.Top + 8 * FRowHeight - 1);
    const TRect week = GetWeekRect(R);
    line(week.Left, week.Top, week.Left, week.Bottom);
    // Reading right to left, the weekday column ends at the grid's own edge, where the line has to
    // move one pixel inwards to be visible.
    const Integer inner = FUseRightToLeftAlignment ? week.Right - 1 : week.Right;
    line(inner, week.Top, inner, week.Bottom);
    if (FShowButtons) {
        const TRect buttons = GetButtonsRect(R);
        line(buttons.Left, buttons.Top, buttons.Left, buttons.Bottom);
        line(buttons.Right - 1, buttons.Top, buttons.Right - 1, buttons.Bottom);
    }
    const TRect days = GetDaysRect(R);
    for (Integer k = 0; k <= 6; ++k)
        line(days.Left + k * FColWidth, days.Top, days.Left + k * FColWidth, days.Bottom);
    const TRect info = GetInfoRect(R);
    line(info.Left, info.Top, info.Left, info.Bottom);
    line(info.Right - 1, info.Top, info.Right - 1, info.Bottom);
}

// Only parts touching Clip are painted. The net comes last since it lies over the cells and resets
// the clip, and the caller's clip region is put back after everything.
void TDateGridPainter::Paint(TCanvas& Canvas, const TRect& R, const TRect& Clip) {
    const std::optional<QRegion> saved = Canvas.ClipRegion();
    if (Intersects(GetWeekRect(R), Clip)) PaintWeek(Canvas, R);
    if (Intersects(GetDaysRect(R), Clip)) PaintDays(Canvas, R);
    if (FShowButtons && Intersects(GetButtonsRect(R), Clip)) PaintButtons(Canvas, R);
    if (Intersects(GetInfoRect(R), Clip)) PaintInfo(Canvas, R);
    if (FShowNet) PaintNet(Canvas, R);
    Canvas.SetClipRegion(saved);
}

// ---------------------------------------------------------------- grid

TprmDateGrid::TprmDateGrid() : FPainter(std::make_unique<TDateGridPainter>()) {
    FPainter->Colors().SetGrid(this);
    SetColor(clWindow);
    UpdateBounds();
}

TprmDateGrid::~TprmDateGrid() {
    // Cuts the link from the colours back to the grid, so that nothing done to them from here on
    // can invalidate a control under destruction.
    FPainter->Colors().SetGrid(nullptr);
}

// The requested width and height are ignored: the size always follows from the painter's metrics
// plus the frame on both sides. Setters that change a metric therefore call UpdateBounds.
void TprmDateGrid::SetBounds(Integer ALeft, Integer ATop, Integer /*AWidth*/, Integer /*AHeight*/) {
    const Integer frame = 2 * prmGraphics::NCSize(SkinStyle());
    TControl::SetBounds(ALeft, ATop, FPainter->GridWidth() + frame, FPainter->GridHeight() + frame);
}

// An unchanged value raises no event, so a handler that sets the same date again does not start a
// loop. The new date is already stored when the handler runs.
void TprmDateGrid::SetCurDate(TDateTime Value) {
    if (Value == FPainter->InternalDate()) return;
    SetInternalDate(Value);
    DoDateChanged();
}

// Stores and repaints without an event. Within one month only the old and the new day need
// painting; another month changes every cell. The old index has to be read before the date is
// replaced.
void TprmDateGrid::SetInternalDate(TDateTime Value) {
    if (Value == FPainter->InternalDate()) return;
    const TDateTime start = FPainter->StartDate();
    const Integer oldIndex = FPainter->GetIndex();
    FPainter->SetInternalDate(Value);
    if (FPainter->StartDate() == start) {
        InvalidateIndex(oldIndex);
        InvalidateIndex(FPainter->GetIndex());
    } else {
        Invalidate();
    }
}

Integer TprmDateGrid::IndexToDay(Integer Index) const {
    return FPainter->IndexInMonth(Index) ? FPainter->IndexToDay(Index) : 0;
}

// Days of the neighbouring months give 0 and are ignored, so a click on a grey cell does not move
// the date.
void TprmDateGrid::SetIndex(Integer Value) {
    const Integer day = IndexToDay(Value);
    if (day == 0) return;
    const TDateTime date = udtRecodeDay(FPainter->InternalDate(), Word(day));
    // The time of day stays.
    const double time = FPainter->InternalDate().Value - std::floor(FPainter->InternalDate().Value);
    SetCurDate(date + time);
}

// Both the button released and the one now pressed are repainted; -1 means none and is skipped by
// InvalidateButton.
void TprmDateGrid::SetButton(Integer Value) {
    if (Value == FPainter->Button()) return;
    InvalidateButton(FPainter->Button());
    FPainter->SetButton(Value);
    InvalidateButton(Value);
}

// Besides the cell, the weekday name is highlighted with the selection and the info row spells out
// the date, so both go stale with it. The double remainder keeps the row within 0 to 6 for a
// negative index too.
void TprmDateGrid::InvalidateIndex(Integer Index) {
    const TRect client = ClientRect();
    InvalidateClientRect(FPainter->CellRect(client, Index));
    InvalidateClientRect(FPainter->RowRect(FPainter->GetWeekRect(client), ((Index % 7) + 7) % 7));
    InvalidateClientRect(FPainter->GetInfoRect(client));
}

void TprmDateGrid::InvalidateButton(Integer Row) {
    if (Row < 0) return;
    InvalidateClientRect(FPainter->RowRect(FPainter->GetButtonsRect(ClientRect()), Row));
}

// A row without a sign, or the -1 left when the pointer was dragged off, does nothing.
void TprmDateGrid::ButtonClicked(Integer Row) {
    if (Row < 0 || Row >= 8 || cDateButton[size_t(Row)] == sinNone) return;
    const TDateTime date = FPainter->InternalDate();
    switch (Row) {
    case 0:
        SetCurDate(udtIncMonth(date, -1));
        break;
    case 1:
        SetCurDate(udtIncMonth(date, 1));
        break;
    case 2: {
        // The first press goes to the start of the year; pressed again there, it goes to the start
        // of the year before. The next button does the same with the end of the year.
        const TDateTime start = udtStartOfTheYear(date);
        SetCurDate(start == date ? udtIncYear(start, -1) : start);
        break;
    }
    case 3: {
        const TDateTime end = udtEndOfTheYear(date);
        SetCurDate(end == date ? udtIncYear(end, 1) : end);
        break;
    }
    case 4:
        SetCurDate(rtl::Now());
        break;
    case 5:
        DoApply();
        break;
    case 6:
        DoCancel();
        break;
    default:
        break;
    }
}

void TprmDateGrid::SetFirstDay(TWeekDay Value) {
    if (Value == FPainter->FirstDay()) return;
    FPainter->SetFirstDay(Value);
    Invalidate();
}

// Shared by the metric setters, which pass the painter's getter and setter as member pointers. An
// unchanged value costs no resize and no repaint.
void TprmDateGrid::SetMetric(Integer Value, Integer (TDateGridPainter::*Get)() const,
                             void (TDateGridPainter::*Set)(Integer)) {
    if (Value == (*FPainter.*Get)()) return;
    (*FPainter.*Set)(Value);
    UpdateBounds();
    Invalidate();
}

void TprmDateGrid::SetColWidth(Integer Value) {
    SetMetric(Value, &TDateGridPainter::ColWidth, &TDateGridPainter::SetColWidth);
}

void TprmDateGrid::SetRowHeight(Integer Value) {
    SetMetric(Value, &TDateGridPainter::RowHeight, &TDateGridPainter::SetRowHeight);
}

void TprmDateGrid::SetWeekWidth(Integer Value) {
    SetMetric(Value, &TDateGridPainter::WeekWidth, &TDateGridPainter::SetWeekWidth);
}

void TprmDateGrid::SetGridButtonWidth(Integer Value) {
    SetMetric(Value, &TDateGridPainter::ButtonWidth, &TDateGridPainter::SetButtonWidth);
}

void TprmDateGrid::SetShowNet(bool Value) {
    if (Value == FPainter->ShowNet()) return;
    FPainter->SetShowNet(Value);
    Invalidate();
}

// The button strip is part of the grid's width, so unlike the net this needs new bounds as well as
// a repaint.
void TprmDateGrid::SetShowButtons(bool Value) {
    if (Value == FPainter->ShowButtons()) return;
    FPainter->SetShowButtons(Value);
    UpdateBounds();
    Invalidate();
}

void TprmDateGrid::SetAlwaysSelect(bool Value) {
    FPainter->SetAlwaysSelect(Value);
    Invalidate();
}

void TprmDateGrid::SetInfoOnTop(bool Value) {
    FPainter->SetInfoOnTop(Value);
    Invalidate();
}

void TprmDateGrid::SetGridCaption(const std::string& Value) {
    if (Value == FPainter->Caption()) return;
    FPainter->SetCaption(Value);
    Invalidate();
}

void TprmDateGrid::SetColors(const TprmDateGridColors& Value) {
    if (&Value != &FPainter->Colors()) FPainter->Colors().Assign(Value);
    Invalidate();
}

void TprmDateGrid::Paint() {
    TprmCustomControl::Paint();
    TCanvas& canvas = *Canvas();
    canvas.Font().Assign(Font());
    FPainter->Paint(canvas, ClientRect(), canvas.ClipRect());
}

// The applied date becomes the one a later DoCancel returns to. It is stored before OnApply, so
// the handler already sees it.
void TprmDateGrid::DoApply() {
    FPainter->SetOldDate(CurDate());
    if (OnApply) OnApply();
}

// Goes back to the old date first, which raises the date change if the day differs, and only then
// reports the cancel.
void TprmDateGrid::DoCancel() {
    SetCurDate(FPainter->OldDate());
    if (OnCancel) OnCancel();
}

void TprmDateGrid::DoDateChanged() {
    if (OnDateChanged) OnDateChanged();
}

void TprmDateGrid::KeyDown(Word& Key, TShiftState Shift) {
    TprmCustomControl::KeyDown(Key, Shift);
    const TDateTime d = CurDate();
    const bool rtl = UseRightToLeftAlignment();
    if (Exactly(Shift, {ssCtrl})) {
        switch (Key) {
        case VkPageUp:
            SetCurDate(udtIncMonth(d, -1));
            return;
        case VkPageDown:
            SetCurDate(udtIncMonth(d, 1));
            return;
        case VkEnd:
            SetCurDate(udtEndOfTheYear(d));
            Key = 0;
            return;
        case VkHome:
            SetCurDate(udtStartOfTheYear(d));
            Key = 0;
            return;
        default:
            return;
        }
    }
    if (!Exactly(Shift, {})) return;
    switch (Key) {
    case VkUp:
    case VkPageUp:
        SetCurDate(d - 1.0);
        break;
    case VkDown:
    case VkPageDown:
        SetCurDate(d + 1.0);
        break;
    case VkHome:
        SetCurDate(udtStartOfTheMonth(d));
        break;
    case VkEnd:
        SetCurDate(udtEndOfTheMonth(d));
        break;
    // A column is a week, so Left and Right move seven days. Reading right to left, later weeks
    // stand further left and the signs swap.
    case VkLeft:
        SetCurDate(d + (rtl ? 7.0 : -7.0));
        break;
    case VkRight:
        SetCurDate(d + (rtl ? -7.0 : 7.0));
        break;
    default:
        return;
    }
    // Reached only for keys handled above; the default branch returns earlier and leaves the key
    // to others.
    Key = 0;
}

// The zone is fixed by the first press and kept until MouseUp, so a drag that starts on the days
// never begins to press buttons or pick weekdays. Every later move comes through here with that
// zone.
void TprmDateGrid::SelectByPoint(Integer X, Integer Y) {
    const TRect week = GetWeekRect(), days = GetDaysRect(), buttons = GetButtonsRect();
    if (FZone == dzNone) {
        if (PointIn(week, X, Y)) {
            FZone = dzWeek;
        } else if (PointIn(days, X, Y)) {
            FZone = dzDays;
            // The date before the press is kept as the one to cancel back to. This happens once
            // per press, not on each move of the drag.
            SetOldDate(CurDate());
        } else if (PointIn(buttons, X, Y)) {
            FZone = dzButtons;
        }
    }
    const Integer rowHeight = FPainter->RowHeight(), colWidth = FPainter->ColWidth();
    switch (FZone) {
    case dzDays:
        if (PointIn(days, X, Y)) {
            // With rows of 20 and columns of 30, a point 70 right of and 45 below the corner of
            // the days is column 2, row 2, so index 2 + 2 * 7 = 16.
            const Integer row = (Y - days.Top) / rowHeight;
            const Integer column = UseRightToLeftAlignment() ? (days.Right - X) / colWidth : (X - days.Left) / colWidth;
            SetIndex(row + column * 7);
        }
        break;
    case dzWeek:
        // Keeps the week and changes the weekday: from index 16, row 4 gives 14 + 4 = 18.
        if (PointIn(week, X, Y)) SetIndex((Index() / 7) * 7 + (Y - week.Top) / rowHeight);
        break;
    case dzButtons: {
        const Integer row = (Y - buttons.Top) / rowHeight;
        // Dragging off the button lifts it, so letting go there triggers nothing; dragging back
        // presses it again.
        if (!PointIn(buttons, X, Y) || row > 7 || cDateButton[size_t(row)] == sinNone)
            SetButton(-1);
        else
            SetButton(row);
        break;
    }
    default:
        break;
    }
}

void TprmDateGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomControl::MouseDown(Button, Shift, X, Y);
    FLastPress = {X, Y};
    if (Button == mbLeft)
        SelectByPoint(X, Y);
    else if (Button == mbMiddle)
        SetCurDate(rtl::Now());
    if (Shift.Contains(ssDouble) && PointIn(GetDaysRect(), X, Y)) DoApply();
}

void TprmDateGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    if (Shift.Contains(ssLeft)) SelectByPoint(X, Y);
}

// Zone and button are read first because the handlers need them and the end of the method clears
// them. The click runs before DoMouseUp, and the reset comes last so that the next press picks its
// zone anew.
void TprmDateGrid::MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {
    const TDateZone zone = FZone;
    const Integer button = Button();
    if (zone == dzButtons) ButtonClicked(button);
    DoMouseUp(zone, button);
    FZone = dzNone;
    SetButton(-1);
}

void TprmDateGrid::DblClick() {
    // The toolkit follows a double click with the press (ssDouble), which
    // applies when it lies in the day area.
}

// Turning the wheel down goes one day forward, up one day back. The result true reports the wheel
// as handled.
bool TprmDateGrid::DoMouseWheel(TShiftState /*Shift*/, Integer WheelDelta, Integer /*X*/, Integer /*Y*/) {
    SetCurDate(CurDate() + (WheelDelta < 0 ? 1.0 : -1.0));
    return true;
}

// The painter shows the selection only with focus, unless always selecting is on, so a change of
// focus needs a repaint.
void TprmDateGrid::FocusChanged(bool Value) {
    FPainter->SetFocused(Value);
    Invalidate();
}

void TprmDateGrid::DoEnter() {
    FocusChanged(true);
}

void TprmDateGrid::DoExit() {
    FocusChanged(false);
}

void TprmDateGrid::BiDiModeChanged() {
    TprmCustomControl::BiDiModeChanged();
    // The painter lays out by its own copy of the direction, which has to follow the control's for
    // painting and hit tests to agree.
    FPainter->SetUseRightToLeftAlignment(UseRightToLeftAlignment());
    Invalidate();
}

void TprmDateGrid::ChangeScale(Integer M, Integer D, bool DpiChange) {
    TprmCustomControl::ChangeScale(M, D, DpiChange);
    if (D != 0) FPainter->ChangeScale(M, D);
    UpdateBounds();
}

// ---------------------------------------------------------------- popups

namespace prmPopups {

namespace {
// The sole owner of adopted pop-ups. The list holds pointers, so growing it does not move the
// controls and the raw pointers handed out remain valid.
std::vector<std::unique_ptr<TControl>>& Kept() {
    static std::vector<std::unique_ptr<TControl>> kept;
    return kept;
}

// Passes ownership to the caller, or gives null for a pop-up no longer kept, so a second release
// is harmless. The entry is out of the list before the control is destroyed, so its destructor
// meets a consistent list.
std::unique_ptr<TControl> Take(const TControl* Popup) {
    auto& kept = Kept();
    const auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.get() == Popup; });
    if (it == kept.end()) return nullptr;
    std::unique_ptr<TControl> taken = std::move(*it);
    kept.erase(it);
    return taken;
}
} // namespace

TControl* AdoptControl(std::unique_ptr<TControl> Popup) {
    Kept().push_back(std::move(Popup));
    return Kept().back().get();
}

// The drop-down closes at once, but its destruction waits for the event loop, so a pop-up can ask
// for its release from its own mouse or key handler and still return through it. Without an
// application object there is no loop, and it is destroyed immediately.
void PostRelease(TControl* Popup) {
    if (!IsKept(Popup)) return;
    if (auto* win = dynamic_cast<TWinControl*>(Popup); win && win->IsDropDown()) win->CloseDropDown();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        Take(Popup);
        return;
    }
    // The pointer is only compared, never followed, when the message arrives.
    QMetaObject::invokeMethod(
        app, [Popup] { Take(Popup); }, Qt::QueuedConnection);
}

// Compares addresses only, so the pointer may belong to a control that is already gone.
bool IsKept(const TControl* Popup) {
    const auto& kept = Kept();
    return std::any_of(kept.begin(), kept.end(), [&](const auto& p) { return p.get() == Popup; });
}

TRect PopupRect(const TprmCustomEdit& Edit, TSize Size) {
    TRect view = Edit.BoundsRect();
    const TRect label = Edit.LabelRect();
    if (label.Width() > 0) {
        // The pop-up is aligned to the field without its label. A label starting beyond the middle
        // is taken as standing on the right: in an edit 200 wide, one at 140 with a width of 60
        // cuts the right side by 60.
        if (label.Left > Edit.Width() / 2)
            view.Right -= label.Width();
        else
            view.Left += label.Width();
    }
    const TRect placed = prmUtils::GetPopupRectControl(&Edit, view, {0, 0, Size.cx, Size.cy});
    // The popups are shown at their own size from the rectangle's top left:
    // one that reads right to left keeps the placed right edge (a popup
    // shown at the widened rectangle's left would end short of its field).
    const Integer left = Edit.UseRightToLeftAlignment() ? placed.Right - Size.cx : placed.Left;
    return {left, placed.Top, left + Size.cx, placed.Top + Size.cy};
}

} // namespace prmPopups

TPopupDateGrid::TPopupDateGrid(TprmCustomDateEdit* Edit) : FEdit(Edit) {
    UpdateBounds();
}

void TPopupDateGrid::DoApply() {
    TprmDateGrid::DoApply();
    if (FEdit) FEdit->CloseUp(true);
}

void TPopupDateGrid::DoCancel() {
    TprmDateGrid::DoCancel();
    if (FEdit) FEdit->CloseUp(false);
}

// The edit follows each move in the calendar, not only the final choice; cancelling therefore has
// to put the old text back.
void TPopupDateGrid::DoDateChanged() {
    TprmDateGrid::DoDateChanged();
    if (FEdit) FEdit->SetText(prmDateText::DateText(CurDate()));
}

void TPopupDateGrid::DoMouseUp(TDateZone Zone, Integer Button) {
    TprmDateGrid::DoMouseUp(Zone, Button);
    // A press that began on the days applies on release, so one click picks and closes. Weekday
    // clicks leave the calendar open.
    if (Zone == dzDays) DoApply();
}

void TPopupDateGrid::CloseUp(bool Accept) {
    if (!FEdit) return;
    if (Accept)
        FEdit->SetText(prmDateText::DateText(CurDate()));
    else
        FEdit->SetText(OldDate() == 0 ? std::string() : prmDateText::DateText(OldDate()));
}

// ---------------------------------------------------------------- date edit

namespace prmDateText {

std::string DateText(TDateTime Value) {
    return kvHelpers::udtDateToStr(Value, '\0', ' ', false);
}

// Tells whether a separator belongs before the next digit. "12" is due one; "12/" and "12/0" are
// not; "12/03" is due the second. Two separators already present end the matter. Lengths count
// UTF-16 units, and only the separator's first unit is compared.
bool SeparatorDue(std::string_view S, std::string_view Separator) {
    const std::u16string s = rtl::Utf8ToUtf16(S);
    const std::u16string sep = rtl::Utf8ToUtf16(Separator);
    if (sep.empty()) return false;
    const size_t n = s.size();
    size_t c = 0, p = 0;
    for (size_t i = 0; i < n && c < 2; ++i)
        if (s[i] == sep[0]) {
            if (c == 0) p = i + 1;
            ++c;
        }
    return (n == 2 && c == 0) || (c == 1 && ((n > 3 && p == 1) || (n > 4 && p == 3)));
}

} // namespace prmDateText

TprmCustomDateEdit::TprmCustomDateEdit() {
    SetButtonStyle(ebsArrow);
    SetAutoComplete(false);
    SetAutoDropDown(false);
}

// The base's destructor releases an open calendar.
TprmCustomDateEdit::~TprmCustomDateEdit() = default;

// Empty and unreadable text both give 0, so a caller that must tell them apart has to look at the
// text.
TDateTime TprmCustomDateEdit::AsDate() const {
    if (Text().empty()) return 0;
    try {
        return kvHelpers::udtStrToDate(Text(), false);
    } catch (const std::exception&) {
        return 0;
    }
}

void TprmCustomDateEdit::SetAsDate(TDateTime Value) {
    SetText(Value == 0 ? std::string() : prmDateText::DateText(Value));
}

std::string TprmCustomDateEdit::AsTextDate() const {
    return Text().empty() ? std::string() : prmDateText::DateText(AsDate());
}

std::string TprmCustomDateEdit::AsISODate() const {
    return rtl::FormatDateTime("yyyy-mm-dd", AsDate());
}

// An empty edit stands for an open upper limit here, and in the next two methods for the end of
// this year and of today. Only empty text gets the default; anything else is read by AsDate.
TDateTime TprmCustomDateEdit::AsFinalDate() const {
    return Text().empty() ? FinalDate : AsDate();
}

TDateTime TprmCustomDateEdit::AsEndOfYear() const {
    return Text().empty() ? udtEndOfTheYear(rtl::Now()) : AsDate();
}

TDateTime TprmCustomDateEdit::AsToDate() const {
    // The last millisecond of today, so that a range up to this value takes in the whole day.
    return Text().empty() ? rtl::EncodeDateTime(rtl::YearOf(rtl::Now()), rtl::MonthOf(rtl::Now()),
                                                rtl::DayOf(rtl::Now()), 23, 59, 59, 999)
                          : AsDate();
}

// Rewrites the text as a complete date. Unlike AsDate it catches nothing, so an exception from
// text that cannot be read reaches the caller.
void TprmCustomDateEdit::Correct() {
    const std::string text = Text();
    if (text.empty()) return;
    TDateTime d = kvHelpers::udtStrToDate(kvHelpers::udtCompleteDate(text), false);
    TUniviersalDateSystems& systems = UniDate();
    TUniviersalDateSystem* current = systems.Current();
    // A year before 1900 under the Gregorian calendar is taken as a Hijri one, and its numbers are
    // encoded again in that calendar. Day 30 of month 2, 1445 was first cut to 28; it becomes 30
    // again if that Hijri month is long enough, else the month's last day.
    if (rtl::YearOf(d) < 1900 && current && current->Name() == "Gregorian") {
        if (TUniviersalDateSystem* hejri = systems.Find("Hejri"); hejri && hejri->Name() == "Hejri") {
            Word year = 0, month = 0, day = 0;
            current->DecodeDate(d, year, month, day);
            // Completing held the day to the Gregorian month's length, which
            // the Hijri month may pass (30 Safar): the typed day counts.
            Word typedYear = 0, typedMonth = 0, typedDay = 0;
            // Skips anything before the first digit, such as the name of a day.
            const size_t digits = text.find_first_of("0123456789");
            if (digits != std::string::npos)
                kvHelpers::udtStrToDate(std::string_view(text).substr(digits), typedYear, typedMonth, typedDay, true);
            if (typedDay > day) day = std::min<Word>(typedDay, hejri->DaysInMonth(year, month));
            d = hejri->EncodeDate(year, month, day);
        }
    }
    // The separator the user typed is kept.
    SetText(kvHelpers::udtDateToStr(d, kvHelpers::udtDateSeparator(text), ' ', false));
}

std::string TprmCustomDateEdit::HintText() const {
    // An empty edit holds no date: the month of day 0 would be a wrong hint.
    if (Text().empty()) return TprmCompleteEdit::HintText();
    const TDateTime d = AsDate();
    return udtMonthName(udtMonthOf(d)) + " " + CompatibleWith() + " " + udtISOCorrespondStr(d, '-', 'T', false);
}

void TprmCustomDateEdit::GatherParams(const std::shared_ptr<IMiscParams>& Params) {
    TprmCompleteEdit::GatherParams(Params);
    // Set after the base's parameters, so the value that remains under the edit's name is the
    // date; it is 0 for an empty edit.
    if (Params) Params->GetParam(Name())->SetAsDateTime(AsDate());
}

void TprmCustomDateEdit::ValidateEdit() {
    TprmCompleteEdit::ValidateEdit();
    if (!Text().empty()) Correct();
}

void TprmCustomDateEdit::DoCompleteText(bool Full, std::string& Text, Integer& Data, Integer& Len, bool& Resume,
                                        bool& More) {
    // The base runs first, so a text supplied by the OnComplete handler is completed to a full
    // date as well.
    TprmCompleteEdit::DoCompleteText(Full, Text, Data, Len, Resume, More);
    if (Text.empty()) return;
    Text = kvHelpers::udtCompleteDate(Text);
    Resume = true;
}

void TprmCustomDateEdit::SetDateAndEdit(TDateTime Value) {
    SetAsDate(Value);
    Edit();
}

void TprmCustomDateEdit::KeyDown(Word& Key, TShiftState Shift) {
    const bool ctrl = Exactly(Shift, {ssCtrl}), ctrlShift = Exactly(Shift, {ssCtrl, ssShift}),
               none = Exactly(Shift, {});
    // Ctrl+Enter is today's date, before the framework edit takes it as a
    // click of the button.
    if (Key == VkReturn && ctrl && !ReadOnly() && !DroopyControl()) {
        SetDateAndEdit(rtl::Date());
        Key = 0;
        return;
    }
    // Enter completes the text here; an open calendar takes the navigation
    // keys, and a grid host the moves.
    TprmCompleteEdit::KeyDown(Key, Shift);
    if (Key == VkDelete) {
        ResetDroopyTimer();
        return;
    }
    // The rows below serve the closed edit.
    if (Key == 0 || DroopyControl() || ReadOnly()) return;
    // Correct comes first so that AsDate reads a complete date. Key may be cleared only after
    // Compute, because the month and day steps look at it through a reference: cleared earlier,
    // Page Up and Up would both move forward.
    const auto set = [&](auto Compute) {
        Correct();
        SetDateAndEdit(Compute(AsDate()));
        Key = 0;
    };
    switch (Key) {
    case VkReturn:
        Correct();
        Key = 0;
        break;
    case VkPageUp:
    case VkPageDown:
        if (none) set([&](TDateTime d) { return udtIncMonth(d, Key == VkPageUp ? -1 : 1); });
        break;
    case VkHome:
        if (ctrlShift) {
            set([](TDateTime d) { return udtStartOfTheYear(d); });
        } else if (ctrl) {
            set([](TDateTime d) {
                // From 15 March this goes to 1 March, and from there to 1 February.
                const TDateTime first = udtStartOfTheMonth(d);
                return WholeDay(d) == WholeDay(first) ? udtStartOfTheMonth(udtIncMonth(first, -1)) : first;
            });
        }
        break;
    case VkEnd:
        if (ctrlShift) {
            set([](TDateTime d) { return udtEndOfTheYear(d); });
        } else if (ctrl) {
            set([](TDateTime d) {
                // End mirrors Home. The step to the next month starts from the first of this one,
                // so its length does not matter: 31 January goes by way of 1 February to the last
                // day of February.
                const TDateTime last = WholeDay(udtEndOfTheMonth(d));
                return WholeDay(d) == last ? WholeDay(udtEndOfTheMonth(udtIncMonth(udtStartOfTheMonth(d), 1))) : last;
            });
        }
        break;
    case VkUp:
    case VkDown:
        if (ctrl) set([&](TDateTime d) { return d + (Key == VkUp ? -1.0 : 1.0); });
        break;
    default:
        break;
    }
}

// Puts in a separator that is due before the digit itself is handed to the base: "12" followed by
// 0 becomes "12/" and then "12/0". With a selection only the text before it counts, and the
// selection and what follows it are dropped when a separator is added.
void TprmCustomDateEdit::KeyPress(std::string& Text) {
    if (Text.size() == 1 && Text[0] >= '0' && Text[0] <= '9' && !ReadOnly()) {
        const std::string whole = this->Text();
        const std::u16string whole16 = rtl::Utf8ToUtf16(whole);
        const std::string before =
            SelLength() > 0 ? rtl::Utf16ToUtf8(whole16.substr(0, size_t(std::max<Integer>(0, SelStart())))) : whole;
        const std::string sep(1, kvHelpers::udtDateSeparator(whole));
        if (prmDateText::SeparatorDue(before, sep)) {
            SetText(before + sep);
            // The caret goes behind the separator, counted in UTF-16 units, so that the digit
            // lands there.
            SetSelStart(Integer(rtl::Utf16Length(before + sep)));
        }
    }
    TprmCompleteEdit::KeyPress(Text);
}

void TprmCustomDateEdit::DoDropDown() {
    auto* popup = prmPopups::Adopt(rtl::New<TPopupDateGrid>(this));
    FPopupDate = popup;
    // Read before the calendar is given a date, since its date changes overwrite the edit's text.
    // The value is kept as the old date, 0 included, so that cancelling can restore an empty edit.
    const TDateTime date = AsDate();
    popup->SetOldDate(date);
    popup->SetBiDiMode(BiDiMode());
    popup->SetShowNet(false);
    popup->SetTabStop(false);
    // At 144 pixels per inch a row of 20 becomes 30. This has to precede PopupRect, which places
    // the calendar by its final size.
    if (CurrentPPI() != 96) {
        popup->SetRowHeight(tkGraphics::MulDiv(popup->RowHeight(), CurrentPPI(), 96));
        popup->SetColWidth(tkGraphics::MulDiv(popup->ColWidth(), CurrentPPI(), 96));
    }
    popup->SetCurDate(date != 0 ? date : rtl::Now());
    // The edit shows the calendar's day even when the date did not move.
    SetText(prmDateText::DateText(popup->CurDate()));
    SetDroopyControl(popup);
    const TRect r = prmPopups::PopupRect(*this, popup->GetSize());
    popup->ShowDropDown(r.Left, r.Top);
    TprmCompleteEdit::DoDropDown();
}

void TprmCustomDateEdit::DoCloseUp(bool Accept) {
    TprmCompleteEdit::DoCloseUp(Accept);
    // The edit does not own the calendar, so the pointer is dropped once the base has closed it.
    FPopupDate = nullptr;
}
