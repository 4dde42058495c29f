#pragma once

// The trips screens of the trips plug-in:
// - TtripplugOrderForm, a trip order of a trip order kind (the seed
//   "TripOrders" its kinds open): date, customer, dealer, document and note,
//   the legs and the bus counts. The order takes a journal of its own when
//   first saved; its activated legs are locked.
// - TtripplugActivateForm ("TripActivate"): the buses still to activate on a
//   day; the rows are checked, then written with their vouchers at once.
// - TtripplugPayForm ("TripsPay", opened by the trips payment kinds): the
//   unpaid expenses of the activated buses, paid into the cash account the
//   kind names (or one picked) on a date.
// A refused save keeps the screen's rows and tells the user why. Main
// thread only; statements run on the session's transaction.

#include "modules/trips/trsDBCtrls.h"
#include "modules/trips/trsGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class TToolLink;

namespace tripplugForms {
inline constexpr const char* OrderSeed = "TripOrders";
inline constexpr const char* ActivateSeed = "TripActivate";
inline constexpr const char* PaySeed = "TripsPay";
} // namespace tripplugForms

// The trips reports' parameter forms. Every one asks for the orders'
// filters: the customer ("Account"), the order dates ("FromDate",
// "ToDate"), the number, document and note each contained in the order's
// ("Number", "Doc", "Note"), the legs' regions ("From", "To") and the trip
// order kinds ("Muniments", all when none or all are ticked).
class TtripplugReportForm : public TtrsReportForm {
    std::unique_ptr<TTripsMunListBox> FKindsBox;

public:
    TtripplugReportForm();
    ~TtripplugReportForm() override;
    std::string ClassName() const override { return "TtripplugReportForm"; }

    TvqaAccountsEdit AccEdit;
    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmEdit NumberEdit;
    TprmEdit DocEdit;
    TvqaRegionsEdit FromEdit;
    TvqaRegionsEdit ToEdit;
    TprmEdit NoteEdit;
    TTripsMunListBox& KindsBox;

protected:
    std::string SupportLangSource() override { return "Tours"; }
    void DoShow() override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;

    // The next free row below the orders' filters.
    Integer FRow = 0;
    // The form sized to its rows and turned to the reading direction.
    void Finish();
};

// The day's schedule ("Date", today at first), each leg's line printed once
// per bus ordered when "RepeatCount" is ticked.
class TtripplugScheduleReportForm : public TtripplugReportForm {
public:
    TtripplugScheduleReportForm();
    ~TtripplugScheduleReportForm() override;
    std::string ClassName() const override { return "TtripplugScheduleReportForm"; }

    TprmDateEdit DateEdit;
    TprmCheckBox RepeatCountChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

// The activated buses (and by customer): bus type, bus, driver, the legs'
// dates ("TripFromDate" to the end of "TripToDate") and "ShowAll" (the legs
// without buses too).
class TtripplugBusesReportForm : public TtripplugReportForm {
public:
    TtripplugBusesReportForm();
    ~TtripplugBusesReportForm() override;
    std::string ClassName() const override { return "TtripplugBusesReportForm"; }

    TtrsBusTypesEdit BusTypeEdit;
    TtrsBusesEdit BusEdit;
    TtrsDriversEdit DriverEdit;
    TprmDateEdit TripFromDateEdit;
    TprmDateEdit TripToDateEdit;
    TprmCheckBox ShowAllChk;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

class TtripplugOrderForm : public TvqaMunimentForm {
    std::unique_ptr<TtrsTpoItemsGrid> FItemsGrid;
    std::unique_ptr<TtrsTpoBusesGrid> FBusesGrid;

public:
    TtripplugOrderForm();
    ~TtripplugOrderForm() override;
    std::string ClassName() const override { return "TtripplugOrderForm"; }
    std::string AccountField() override { return "TpoAccount"; }

    TvqeDBDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TtrsTripDealersEdit DealerEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TtrsTpoItemsGrid& ItemsGrid;
    TtrsTpoBusesGrid& BusesGrid;

protected:
    std::string SupportLangSource() override { return "Tours"; }
    void InitDBInfo(TprmDBInfo& Info) override;
    void InitPostValidators() override;
    // A screen opened on no order lists every bus type for the first one.
    void DoStartUp() override;
};

class TtripplugActivateForm : public TtrsForm {
    std::unique_ptr<TtrsTripActivateGrid> FGrid;

public:
    TtripplugActivateForm();
    ~TtripplugActivateForm() override;
    std::string ClassName() const override { return "TtripplugActivateForm"; }

    // The day's buses to activate again.
    void Reload();
    // The checks, then every filled row written; whether anything was
    // written. A refusal is shown and the rows stay.
    bool SaveClick();

    TprmDateEdit DateEdit;
    TtrsTripActivateGrid& Grid;

protected:
    void DoStartUp() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};

class TtripplugPayForm : public TtrsForm {
    std::unique_ptr<TtrsTripsPayGrid> FGrid;

public:
    TtripplugPayForm();
    ~TtripplugPayForm() override;
    std::string ClassName() const override { return "TtripplugPayForm"; }

    void Reload();
    // The checked rows paid into the cash account on the date; whether
    // anything was written. A refusal is shown and the rows stay.
    bool PayClick();

    TprmDateEdit DateEdit;
    TvqaAccountsEdit CashEdit;
    TtrsTripsPayGrid& Grid;

protected:
    void DoParamsChanged() override;
    void DoStartUp() override;
    void DoBuildLinks() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
};
