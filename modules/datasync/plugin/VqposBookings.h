#pragma once

// The own points' bookings ("الحجوزات", seed "VqposBookings"): the list of
// VqposBookings by start, the finished ones (started before now) left out
// until "اظهار المنتهيه" is ticked and then shown grey; and the booking
// editor, which for a new booking with "تكرار يومي" writes one booking per
// day of its dates, each from the start time to the end time of that day.
// A save is one transaction: a booking overlapping another of the same
// resource, or a day whose end is not after its start, writes none.

#include "modules/datasync/controls/dasCtrls.h"
#include "modules/datasync/controls/dasDBCtrls.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsTime.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TkvcSQLTransaction;

namespace VqposBookings {
// The row colour of a booking that has started.
inline constexpr TColor FinishedColor = 13882323;
inline constexpr const char* LastMaterialOption = "VqposBooking.LastMaterial";
inline constexpr const char* OverlapMsg = "syncplug->msgBookingOverlap";

// A booking's start and end.
using TSpan = std::pair<TDateTime, TDateTime>;
// The bookings a save writes: with vRepeat one per day from the date of
// vFrom to the date of vTo, each from vFrom's time to vTo's time of that
// day; else one from vFrom to vTo.
std::vector<TSpan> Spans(TDateTime vFrom, TDateTime vTo, bool vRepeat);
// Whether a booking of vResource other than vExcept (0: none) that is not
// inactive overlaps vSpan (touching ends do not overlap).
bool Overlaps(TkvcSQLTransaction& vTR, Integer vResource, Int64 vExcept, const TSpan& vSpan);
// The editor on booking vID (0: a new one), modally; true when it saved.
bool DoEditBooking(Int64 vID);
} // namespace VqposBookings

// A double click edits the current booking.
class TVqposBookingsGrid : public TdasGrid {
public:
    std::string ClassName() const override { return "TVqposBookingsGrid"; }
    std::function<void()> OnDoubleClick;
    void DblClick() override {
        TdasGrid::DblClick();
        if (OnDoubleClick) OnDoubleClick();
    }
};

class TVqposBookingsForm : public TdasForm {
public:
    TVqposBookingsForm();
    ~TVqposBookingsForm() override;
    std::string ClassName() const override { return "TVqposBookingsForm"; }

    TPanel TopPanel;
    TprmEdit FilterEdit;
    TprmCheckBox ShowFinishedChk;
    std::unique_ptr<TVqposBookingsGrid> CbokGridOwned;
    TVqposBookingsGrid& CbokGrid;
    TprmCustomColumn *NameCol = nullptr, *CodeCol = nullptr, *FromDateCol = nullptr, *ToDateCol = nullptr,
                     *NoteCol = nullptr, *InActiveCol = nullptr, *ResourceCol = nullptr;

    void Reload();
    // The editor on vID (0: new); the list again when it saved.
    void EditBooking(Int64 vID);
    // After "accounts->msgDeleteSelected", the current booking deleted.
    void DeleteClick();

protected:
    // The links again with the form's parameters.
    void DoParamsChanged() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;
};

class TEditVqposBookingForm : public TdasForm {
public:
    TEditVqposBookingForm();
    ~TEditVqposBookingForm() override;
    std::string ClassName() const override { return "TEditVqposBookingForm"; }

    Int64 FID = 0;
    TprmEdit NameEdit, CodeEdit, PrefixEdit;
    TprmDateEdit FromDateEdit, ToDateEdit;
    TprmTimeEdit FromTimeEdit, ToTimeEdit;
    TCbokResourcesEdit CbokResourcesEdit;
    TDasBarcodesEdit MaterialEdit;
    TLabel NoteLbl;
    TprmMemo NoteEdit;
    TprmCheckBox DayRepeatsChk;
    TLabel CountLbl;

    TDateTime FromDate() const;
    TDateTime ToDate() const;
    Integer Days() const;
    bool IsInsert() const { return FID == 0; }
    // The booking of the set's "CbokID", or a new one (now to an hour later,
    // the user's last material).
    void Load(const std::shared_ptr<IMiscParams>& vParams);
    // Writes the booking (a new daily one once per day) in one transaction.
    bool Save();

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsModal; }
    void DoInitCloseValidators(Integer vCloseMode) override;

private:
    void UpdateCount();
};
