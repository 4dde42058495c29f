#pragma once

// The month calendar and the date edit (unit prmCtrls, prmCtrlsDate.cpp).
// TDateGridPainter holds the calendar's geometry, state and painting apart
// from any widget: a column of weekday names, six week columns of day cells,
// a column of navigation buttons and an information row, all in the current
// calendar of the date-system registry (Gregorian or Hijri). TprmDateGrid is
// the control over one painter, with its mouse, keys and events;
// TPopupDateGrid is the calendar the date edit drops down. TprmCustomDateEdit
// reads and writes its text as a date of the current calendar, adds the date
// separator while digits are typed and completes a partial date when it is
// validated. Main thread only.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkKeys.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

enum TWeekDay : int { wdSunday, wdMonday, wdTuesday, wdWednesday, wdThursday, wdFriday, wdSaturday };
// Where a mouse press began.
enum TDateZone : int { dzNone, dzDays, dzWeek, dzButtons, dzInfo };
enum TprmDateGridColor : int {
    dgcBKColor,
    dgcSelected,
    dgcText,
    dgcInfoText,
    dgcSelectedText,
    dgcInfo,
    dgcButton,
    dgcWeekDays,
    dgcEmpty,
    dgcBorder
};

// The sign and the command of button row i (the last row is never drawn).
inline constexpr std::array<TSignKind, 8> cDateButton{sinUp,    sinDown, sinFirst, sinLast,
                                                      sinPoint, sinOK,   sinClose, sinNone};

class TprmDateGrid;

// The ten colours of a calendar.
class TprmDateGridColors {
public:
    explicit TprmDateGridColors(TprmDateGrid* Grid = nullptr);
    TprmDateGridColors(const TprmDateGridColors&) = delete;
    TprmDateGridColors& operator=(const TprmDateGridColors&) = delete;

    // clNone outside the ten indexes.
    TColor GetColor(Integer Index) const;
    // Stores a changed colour and repaints the grid, if any.
    void SetColor(Integer Index, TColor Value);
    // Copies the ten colours.
    void Assign(const TprmDateGridColors& Source);
    void SetGrid(TprmDateGrid* Grid) { FGrid = Grid; }

    TColor BKColor() const { return GetColor(dgcBKColor); }
    TColor Selected() const { return GetColor(dgcSelected); }
    TColor Text() const { return GetColor(dgcText); }
    TColor SelectedText() const { return GetColor(dgcSelectedText); }
    TColor Info() const { return GetColor(dgcInfo); }
    TColor InfoText() const { return GetColor(dgcInfoText); }
    TColor Button() const { return GetColor(dgcButton); }
    TColor WeekDays() const { return GetColor(dgcWeekDays); }
    TColor Empty() const { return GetColor(dgcEmpty); }
    TColor Border() const { return GetColor(dgcBorder); }

private:
    TprmDateGrid* FGrid;
    std::array<TColor, 10> FColors;
};

// The calendar without a widget: layout, the mapping of cells to days of the
// current calendar, and painting into any canvas.
class TDateGridPainter {
public:
    // Today with its time; metrics scaled by the core's user scale.
    TDateGridPainter();
    virtual ~TDateGridPainter() = default;
    TDateGridPainter(const TDateGridPainter&) = delete;
    TDateGridPainter& operator=(const TDateGridPainter&) = delete;

    // ---- state
    TDateTime InternalDate() const { return FInternalDate; }
    void SetInternalDate(TDateTime Value) { FInternalDate = Value; }
    TDateTime OldDate() const { return FOldDate; }
    void SetOldDate(TDateTime Value) { FOldDate = Value; }
    // The internal date without its time.
    TDateTime CurDate() const;
    TWeekDay FirstDay() const { return FFirstDay; }
    void SetFirstDay(TWeekDay Value) { FFirstDay = Value; }
    Integer ColWidth() const { return FColWidth; }
    void SetColWidth(Integer Value) { FColWidth = Value; }
    Integer RowHeight() const { return FRowHeight; }
    void SetRowHeight(Integer Value) { FRowHeight = Value; }
    Integer WeekWidth() const { return FWeekWidth; }
    void SetWeekWidth(Integer Value) { FWeekWidth = Value; }
    Integer ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(Integer Value) { FButtonWidth = Value; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    bool ShowNet() const { return FShowNet; }
    void SetShowNet(bool Value) { FShowNet = Value; }
    TprmDateGridColors& Colors() { return FColors; }
    const TprmDateGridColors& Colors() const { return FColors; }
    Integer Button() const { return FButton; }
    void SetButton(Integer Value) { FButton = Value; }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool Value) { FShowButtons = Value; }
    bool InfoOnTop() const { return FInfoOnTop; }
    void SetInfoOnTop(bool Value) { FInfoOnTop = Value; }
    bool Focused() const { return FFocused; }
    void SetFocused(bool Value) { FFocused = Value; }
    bool AlwaysSelect() const { return FAlwaysSelect; }
    void SetAlwaysSelect(bool Value) { FAlwaysSelect = Value; }
    bool UseRightToLeftAlignment() const { return FUseRightToLeftAlignment; }
    void SetUseRightToLeftAlignment(bool Value) { FUseRightToLeftAlignment = Value; }

    // ---- geometry
    virtual Integer GridWidth() const;
    virtual Integer GridHeight() const;
    TRect BoundsRect() const { return {0, 0, GridWidth(), GridHeight()}; }
    TRect GetDaysRect(const TRect& R) const;
    TRect GetWeekRect(const TRect& R) const;
    TRect GetButtonsRect(const TRect& R) const;
    TRect GetInfoRect(const TRect& R) const;
    // Cell Index (0..41) of the day area of R: column Index div 7, row Index mod 7.
    TRect CellRect(const TRect& R, Integer Index) const;
    // Row of the weekday column or of the button column.
    TRect RowRect(const TRect& Column, Integer Row) const;
    void ChangeScale(Integer M, Integer D);

    // ---- calendar mapping (current calendar)
    TDateTime StartDate() const;
    Integer MaxDays() const;
    // The weekday of the month's first day, Sunday 1.
    Integer StartDay() const;
    Integer StartIndex() const;
    static Integer WeekDayToDateDay(TWeekDay Day) { return Integer(Day) + 1; }
    Integer DateToIndex(TDateTime Date) const;
    // The day number shown in the cell; neighbouring months' days included.
    Integer IndexToDay(Integer Index) const;
    // Whether the cell holds a day of the shown month.
    bool IndexInMonth(Integer Index) const;
    Integer IndexToWeekDay(Integer Index) const;
    Integer IndexToDateDay(Integer Index) const { return IndexToWeekDay(Index) + 1; }
    TColor IndexToColor(Integer Index) const;
    Integer GetIndex() const { return DateToIndex(FInternalDate); }
    // Moves the internal date to the cell's date, without checks or events.
    void SetIndex(Integer Index);
    // What the information row shows beside the month name.
    std::string InfoText() const;

    // ---- painting
    void Paint(TCanvas& Canvas, const TRect& R, const TRect& Clip);
    void DrawCell(TCanvas& Canvas, TRect Rect, const std::string& Text, TColor Back, TColor Fore);

private:
    bool IsSelected(Integer Index) const;
    void PaintWeek(TCanvas& Canvas, const TRect& R);
    void PaintDays(TCanvas& Canvas, const TRect& R);
    void PaintButtons(TCanvas& Canvas, const TRect& R);
    void PaintInfo(TCanvas& Canvas, const TRect& R);
    void PaintNet(TCanvas& Canvas, const TRect& R);

    std::string FCaption;
    TDateTime FInternalDate;
    Integer FButton = -1;
    Integer FRowHeight = 23;
    Integer FColWidth = 26;
    Integer FWeekWidth = 100;
    Integer FButtonWidth = 20;
    TDateTime FOldDate{0};
    bool FShowNet = true;
    TWeekDay FFirstDay = wdSunday;
    TprmDateGridColors FColors;
    bool FUseRightToLeftAlignment = false;
    bool FShowButtons = true;
    bool FFocused = false;
    bool FAlwaysSelect = true;
    bool FInfoOnTop = false;
};

// The month calendar control; its size is always the painter's plus the frame.
class TprmDateGrid : public TprmCustomControl {
public:
    TprmDateGrid();
    ~TprmDateGrid() override;
    std::string ClassName() const override { return "TprmDateGrid"; }

    TDateGridPainter& Painter() { return *FPainter; }
    const TDateGridPainter& Painter() const { return *FPainter; }

    // ---- dates
    TDateTime CurDate() const { return FPainter->CurDate(); }
    // Nothing when unchanged; else stores and runs DoDateChanged.
    void SetCurDate(TDateTime Value);
    TDateTime InternalDate() const { return FPainter->InternalDate(); }
    void SetInternalDate(TDateTime Value);
    TDateTime OldDate() const { return FPainter->OldDate(); }
    void SetOldDate(TDateTime Value) { FPainter->SetOldDate(Value); }
    Integer Index() const { return FPainter->GetIndex(); }
    // A cell of the shown month only.
    void SetIndex(Integer Value);
    Integer Button() const { return FPainter->Button(); }
    void SetButton(Integer Value);
    TDateZone Zone() const { return FZone; }
    void ButtonClicked(Integer Row);

    // ---- settings
    TWeekDay FirstDay() const { return FPainter->FirstDay(); }
    void SetFirstDay(TWeekDay Value);
    Integer ColWidth() const { return FPainter->ColWidth(); }
    void SetColWidth(Integer Value);
    Integer RowHeight() const { return FPainter->RowHeight(); }
    void SetRowHeight(Integer Value);
    Integer WeekWidth() const { return FPainter->WeekWidth(); }
    void SetWeekWidth(Integer Value);
    Integer GridButtonWidth() const { return FPainter->ButtonWidth(); }
    void SetGridButtonWidth(Integer Value);
    bool ShowNet() const { return FPainter->ShowNet(); }
    void SetShowNet(bool Value);
    bool ShowButtons() const { return FPainter->ShowButtons(); }
    void SetShowButtons(bool Value);
    bool AlwaysSelect() const { return FPainter->AlwaysSelect(); }
    void SetAlwaysSelect(bool Value);
    bool InfoOnTop() const { return FPainter->InfoOnTop(); }
    void SetInfoOnTop(bool Value);
    const std::string& GridCaption() const { return FPainter->Caption(); }
    void SetGridCaption(const std::string& Value);
    TprmDateGridColors& Colors() { return FPainter->Colors(); }
    // Copies Value's colours unless it is the grid's own.
    void SetColors(const TprmDateGridColors& Value);

    // ---- geometry (client coordinates)
    TRect GetDaysRect() const { return FPainter->GetDaysRect(ClientRect()); }
    TRect GetWeekRect() const { return FPainter->GetWeekRect(ClientRect()); }
    TRect GetButtonsRect() const { return FPainter->GetButtonsRect(ClientRect()); }
    TRect GetInfoRect() const { return FPainter->GetInfoRect(ClientRect()); }
    // 0 for a cell outside the shown month.
    Integer IndexToDay(Integer Index) const;
    // The fixed size, whatever the width and height asked.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    void UpdateBounds() { SetBounds(Left(), Top(), 0, 0); }
    void InvalidateIndex(Integer Index);
    void InvalidateButton(Integer Row);

    std::function<void()> OnDateChanged;
    std::function<void()> OnApply;
    std::function<void()> OnCancel;

    // ---- toolkit events
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void DoEnter() override;
    void DoExit() override;
    void ChangeScale(Integer M, Integer D, bool DpiChange) override;

    virtual void DoApply();
    virtual void DoCancel();
    virtual void DoDateChanged();
    virtual void DoMouseUp(TDateZone /*Zone*/, Integer /*Button*/) {}

protected:
    void BiDiModeChanged() override;
    void SelectByPoint(Integer X, Integer Y);

private:
    void FocusChanged(bool Value);
    // Stores a changed size of the painter's and takes the new fixed size.
    void SetMetric(Integer Value, Integer (TDateGridPainter::*Get)() const, void (TDateGridPainter::*Set)(Integer));

    TDateZone FZone = dzNone;
    std::unique_ptr<TDateGridPainter> FPainter;
    // Where the last press was, for the double click that follows it.
    TPoint FLastPress{-1, -1};
};

class TprmCustomDateEdit;

// Popups made without owner live here until their release message arrives.
namespace prmPopups {
// Keeps the popup; returns it.
template <typename T> T* Adopt(std::unique_ptr<T> Popup);
TControl* AdoptControl(std::unique_ptr<TControl> Popup);
// Hides the popup now and frees it when the posted release message arrives;
// a popup already freed or never adopted is left alone.
void PostRelease(TControl* Popup);
// Whether the popup is still kept (tests).
bool IsKept(const TControl* Popup);
// Where a popup of Size opens under the edit's view (the edit without its label).
TRect PopupRect(const TprmCustomEdit& Edit, TSize Size);
template <typename T> T* Adopt(std::unique_ptr<T> Popup) {
    T* raw = Popup.get();
    AdoptControl(std::move(Popup));
    return raw;
}
} // namespace prmPopups

// The drop-down side of a picker: hands the navigation keys to the picker,
// never takes the focus, and frees itself once its release message arrives.
template <typename TPicker> class TprmPopupOf : public TPicker, public IDroopyControl {
public:
    void DropperKeyDown(Word& Key, TShiftState Shift) override {
        if (Key < tkKeys::VkPageUp || Key > tkKeys::VkDown) return;
        this->KeyDown(Key, Shift);
        Key = 0;
    }
    bool DropperMouseWheel(Integer, TShiftState, TPoint) override { return true; }
    bool IsDropped(const TControl* Control) override {
        return Control == this || (Control && Control->Parent() == this);
    }
    void Release() override {
        ForgetEdit();
        prmPopups::PostRelease(this);
    }
    void DropperChanged() override {}
    QWidget* GetHandle() const override { return TprmCustomControl::GetHandle(); }
    TSize GetSize() const override { return TprmCustomControl::GetSize(); }

protected:
    TprmPopupOf() = default;
    bool IsPopup() const override { return true; }
    // The edit goes away: the popup stops writing to it.
    virtual void ForgetEdit() = 0;
};

// The calendar a date edit drops down.
class TPopupDateGrid : public TprmPopupOf<TprmDateGrid> {
public:
    explicit TPopupDateGrid(TprmCustomDateEdit* Edit);
    std::string ClassName() const override { return "TPopupDateGrid"; }
    TprmCustomDateEdit* Edit() const { return FEdit; }

    void DoApply() override;
    void DoCancel() override;
    void DoDateChanged() override;
    void DoMouseUp(TDateZone Zone, Integer Button) override;
    void CloseUp(bool Accept) override;

protected:
    void ForgetEdit() override { FEdit = nullptr; }

private:
    TprmCustomDateEdit* FEdit;
};

class TprmCustomDateEdit : public TprmCustomEdit {
public:
    TprmCustomDateEdit();
    ~TprmCustomDateEdit() override;
    std::string ClassName() const override { return "TprmCustomDateEdit"; }

    // 0 for an empty text or one that reads as no date.
    TDateTime AsDate() const;
    // 0 clears the text.
    void SetAsDate(TDateTime Value);
    std::string AsTextDate() const;
    std::string AsSQLDate() const { return AsTextDate(); }
    std::string AsISODate() const;
    TDateTime AsFinalDate() const;
    TDateTime AsEndOfYear() const;
    TDateTime AsToDate() const;
    // The typed text completed and rewritten in the current calendar; a
    // Hijri date typed while the Gregorian calendar is current is read as
    // Hijri when a "Hejri" calendar is registered.
    void Correct();
    TPopupDateGrid* PopupDate() const { return FPopupDate; }
    // The month name, the corresponding-calendar word and date.
    std::string HintText() const;

    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(std::string& Text) override;

protected:
    void DoDropDown() override;
    void DoCloseUp(bool Accept) override;
    void ValidateEdit() override;

private:
    void SetDateAndEdit(TDateTime Value);

    TPopupDateGrid* FPopupDate = nullptr;
};

class TprmDateEdit : public TprmCustomDateEdit {
public:
    std::string ClassName() const override { return "TprmDateEdit"; }
};

namespace prmDateText {
// The text of a date in the current calendar, default separator, no time.
std::string DateText(TDateTime Value);
// Whether a separator is added before the next digit typed after S: after
// two digits, or after a second group of one or two digits behind the first
// separator ("31-05" takes one, "1-5" does not).
bool SeparatorDue(std::string_view S, std::string_view Separator);
} // namespace prmDateText
