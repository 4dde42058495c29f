#pragma once

// Times of day (unit prmCtrls, prmCtrlsTime.cpp): the time text on a 12-hour
// clock with the user's AM and PM designators (prmTimeText, which also gives
// the framework edit its AsTime), the picker TprmTimeGrid that shows the
// time in seven-segment digits with step buttons below, its drop-down form
// TPopupTimeGrid, and the time edit. Main thread only.

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/graphics/prmControlsCustom.h"
#include "framework/objects/prmInterfaces.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlSet.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace prmTimeText {
// "hh" separator "nn" blank designator, hours on the 12-hour clock.
std::string TimeToString(TDateTime Time);
// A lenient reading of "5:07 PM", "PM 5", "12:15": what the text leaves out
// comes from Now's time of day (milliseconds 0). An hour of 24 or more, or a
// minute or second of 60 or more, raises EConvertError.
TDateTime StringToTime(std::string_view Text, TDateTime Now);
TDateTime StringToTime(std::string_view Text);
// The text before the first digit, then the rest read and written again.
std::string CorrectTimeStr(std::string_view Text, TDateTime Now);
std::string CorrectTimeStr(std::string_view Text);
} // namespace prmTimeText

enum TprmTimeZone : int { tzHours, tzMinutes, tzSeconds, tzAMPMz };
enum TprmTimeBtn : int { tbHourUp, tbHourDown, tbMinuteUp, tbMinuteDown, tbSecondUp, tbSecondDown, tbAMPM };
using TprmTimeBtns = TSet<TprmTimeBtn, 8>;

class TprmTimeGrid : public TprmCustomControl {
public:
    TprmTimeGrid();
    std::string ClassName() const override { return "TprmTimeGrid"; }

    TDateTime AsTime() const { return FTime; }
    // Keeps the time of day; a changed value repaints and runs TimeChanged.
    void SetAsTime(TDateTime Value);
    bool ShowSeconds() const { return FShowSeconds; }
    void SetShowSeconds(bool Value);
    TprmTimeZone TimeZone() const { return FTimeZone; }
    void SetTimeZone(TprmTimeZone Value);

    void TimeBtnClick(TprmTimeBtn Button);
    void IncTimeZone();
    void DecTimeZone();
    void NextTimeZone();
    void PriorTimeZone();
    TprmTimeBtns TimeBtns() const;
    // The buttons in their order on the strip.
    std::vector<TprmTimeBtn> TimeBtnList() const;
    Integer ButtonsCount() const { return Integer(TimeBtnList().size()); }
    // "hh:nn a/p", with seconds "hh:nn:ss a/p".
    std::string TimeText() const;
    Integer SegmentsCount() const;

    // ---- geometry (client coordinates)
    TRect SegmentsRect() const;
    TRect TimeZoneRect(TprmTimeZone Zone) const;
    TRect ButtonsRect() const;
    TRect TimeBtnRect(TprmTimeBtn Button) const;
    [[nodiscard]] bool XYToTimeBtn(Integer X, Integer Y, TprmTimeBtn& Button) const;
    [[nodiscard]] bool XYToTimeZone(Integer X, Integer Y, TprmTimeZone& Zone) const;
    // At least 110 wide; the height is always DefHeight.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight);
    Integer DefHeight();

    std::function<void()> OnTimeChanged;

    // ---- toolkit events
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, Integer X, Integer Y) override;
    void DoEnter() override { Invalidate(); }
    void DoExit() override { Invalidate(); }

    virtual void DoApply() {}
    virtual void DoCancel() {}
    virtual void DoTimeChanged() {}

protected:
    void TimeChanged();
    void DoShowCaption(bool Value) override;

private:
    TDateTime FTime;
    bool FShowSeconds = false;
    TprmTimeZone FTimeZone = tzHours;
};

class TprmCustomTimeEdit;

// The picker a time edit drops down.
class TPopupTimeGrid : public TprmPopupOf<TprmTimeGrid> {
public:
    explicit TPopupTimeGrid(TprmCustomTimeEdit* Edit) : FEdit(Edit) {}
    std::string ClassName() const override { return "TPopupTimeGrid"; }

    void DoApply() override;
    void DoCancel() override;
    void DoTimeChanged() override;
    // Closing leaves the text the picker wrote last.
    void CloseUp(bool /*Accept*/) override {}

protected:
    void ForgetEdit() override { FEdit = nullptr; }

private:
    TprmCustomTimeEdit* FEdit;
};

class TprmCustomTimeEdit : public TprmCustomEdit {
public:
    TprmCustomTimeEdit();
    std::string ClassName() const override { return "TprmCustomTimeEdit"; }

    // The time of day cut to whole minutes.
    TDateTime Value() const;
    void SetValue(TDateTime Value) { SetAsTime(Value); }
    // 23:59:59.099 for an empty text.
    TDateTime GetAsToTime() const;
    // Raises for an hour, minute or second out of range.
    void Correct();
    TPopupTimeGrid* PopupTime() const { return FPopupTime; }

    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;
    void KeyPress(std::string& Text) override;

protected:
    void DoDropDown() override;
    void DoCloseUp(bool Accept) override;
    void ValidateEdit() override;

private:
    TPopupTimeGrid* FPopupTime = nullptr;
};

class TprmTimeEdit : public TprmCustomTimeEdit {
public:
    std::string ClassName() const override { return "TprmTimeEdit"; }
};
