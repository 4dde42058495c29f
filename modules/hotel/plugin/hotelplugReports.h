#pragma once

// The hotel reports in the hotel menu ("تقارير" under "الفنادق"): the booking
// states, entries, account entries, movement, actions and vouchers, the room
// states, the hotel serials and their print ("repPrintGurarantee", the hotel
// bill kind's print) and the hotel material balances, each opened with its
// parameters' form and, while the firm has stored no design of its own, the
// design shipped beside the program (resource/designs/<report>.rtl or .ltr,
// by the client's reading direction), so that a new firm gets output.

#include "modules/hotel/controls/htlDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/engines/prmEnginesSeeds.h"

#include <memory>
#include <string>

class TSeedItems;

namespace hotelplugReports {

inline constexpr const char* ReportsMenu = "htlReports";

// The reports' seeds under vParent.
void RegisterSeeds(TSeedItems* vSeeds, const char* vParent);
// Each report's parameters' form.
void RegisterForms();

} // namespace hotelplugReports

// The hotel reports' parameters' form: the accounting one's filters and, in
// rows of two columns, the dates of the report ("FromDate", "ToDate").
class ThotelplugReportForm : public ThtlReportForm {
public:
    ThotelplugReportForm();
    ~ThotelplugReportForm() override;
    std::string ClassName() const override { return "ThotelplugReportForm"; }

    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;

protected:
    std::string SupportLangSource() override { return "Hotels"; }
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

    // The next free row below the form's controls.
    Integer FRow = 1;
    // The form sized to its rows and turned to the reading direction.
    void Finish();

private:
    // The controls already turned to the reading direction, the first of the form's.
    Integer FTurnedControls = 0;
};

// The season period of the movement's nights: a night (0), week (1), month
// (2), quarter (3) or year (4).
class ThotelplugPeriodBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "ThotelplugPeriodBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The booking reports' form: the stays overlapping its dates ("BkstFromDate",
// "BkstToDate"), the account ("BkstAccount", with its subtree), guest, room,
// booking class and state, a part of the booking's code ("BokCode") and the
// arrivals, departures and guests in the house of the last day.
class ThotelplugBookingsReportForm : public ThotelplugReportForm {
public:
    ThotelplugBookingsReportForm();
    ~ThotelplugBookingsReportForm() override;
    std::string ClassName() const override { return "ThotelplugBookingsReportForm"; }

    TvqaAccountsEdit AccEdit;
    ThtlGuestsEdit GuestEdit;
    THotelsEdit RoomEdit;
    ThtlBokClassesEdit BokClassEdit;
    ThtlBokStatesBox StateBox;
    TprmEdit CodeEdit;
    TprmCheckBox ArrivalsChk;
    TprmCheckBox DeparturesChk;
    TprmCheckBox InHouseChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The booking entries' form: the booking filters and the cancelled and
// deleted entries too ("BkenState" -1) when ticked.
class ThotelplugEntriesReportForm : public ThotelplugBookingsReportForm {
public:
    ThotelplugEntriesReportForm();
    ~ThotelplugEntriesReportForm() override;
    std::string ClassName() const override { return "ThotelplugEntriesReportForm"; }

    TprmCheckBox CancelledChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The booking movement's form: the booking filters, the nights' season
// period ("Period") and the accounts without a balance left out
// ("HideZeroAccounts").
class ThotelplugMovementReportForm : public ThotelplugBookingsReportForm {
public:
    ThotelplugMovementReportForm();
    ~ThotelplugMovementReportForm() override;
    std::string ClassName() const override { return "ThotelplugMovementReportForm"; }

    ThotelplugPeriodBox PeriodBox;
    TprmCheckBox HideZeroChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The room states' form: one room ("RmdtRoom") and one state ("RmdtState").
class ThotelplugRomStatesReportForm : public ThotelplugReportForm {
public:
    ThotelplugRomStatesReportForm();
    ~ThotelplugRomStatesReportForm() override;
    std::string ClassName() const override { return "ThotelplugRomStatesReportForm"; }

    THotelsEdit RoomEdit;
    ThtlRomStatesEdit RomStateEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The booking vouchers' and actions' form: one booking ("BokID").
class ThotelplugBookingReportForm : public ThotelplugReportForm {
public:
    ThotelplugBookingReportForm();
    ~ThotelplugBookingReportForm() override;
    std::string ClassName() const override { return "ThotelplugBookingReportForm"; }

    ThtlBookingsEdit BookingEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The hotel serials' form: a part of the serial ("Serial").
class ThotelplugSerialsReportForm : public ThotelplugReportForm {
public:
    ThotelplugSerialsReportForm();
    ~ThotelplugSerialsReportForm() override;
    std::string ClassName() const override { return "ThotelplugSerialsReportForm"; }

    TprmEdit SerialEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
