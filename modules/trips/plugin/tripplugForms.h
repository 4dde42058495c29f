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

#include "modules/accounting/vqaDBCtrls.h"
#include "modules/accounting/vqaDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"

#include <memory>
#include <string>

class TToolLink;

namespace tripplugForms {
inline constexpr const char* OrderSeed = "TripOrders";
inline constexpr const char* ActivateSeed = "TripActivate";
inline constexpr const char* PaySeed = "TripsPay";
} // namespace tripplugForms

// The trips reports' parameter form: the base's rows (dates, account) and filters.
class TtripplugReportForm : public TtrsReportForm {
public:
    TtripplugReportForm();
    std::string ClassName() const override { return "TtripplugReportForm"; }

protected:
    std::string SupportLangSource() override { return "Tours"; }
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
