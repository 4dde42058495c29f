#pragma once

// The trips tables of the trips plug-in, each edited in place on a screen of
// its own:
// - the bus types (code, name) and the trip dealers (name, telephones,
//   address, note), new rows numbered from their tables' sequences;
// - the route prices (TtrsTripPricesTable: from, to, bus type, price, limits);
// - the drivers: an account becomes a driver through the trips agent's
//   InsertDriver (leaf accounts that are no driver yet are offered) and stops
//   being one through RemoveDriver; the table edits each driver's commission
//   rate;
// - the buses: a sub-account becomes a bus through InsertBus (sub-accounts
//   that are no bus yet are offered) and stops being one through RemoveBus;
//   the table edits each bus's type, usual driver and account.
// A row is written when the user leaves it, and the row being typed when the
// screen closes or a link reads the table again; a refused row keeps the
// screen open and tells the user why.
// Main thread only; statements run on the session's transaction.

#include "modules/trips/trsDBCtrls.h"
#include "modules/trips/trsGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>

class TToolLink;

namespace tripplugTables {
inline constexpr const char* BusTypesSeed = "trsBusTypes";
inline constexpr const char* DealersSeed = "trsTripDealers";
inline constexpr const char* PricesSeed = "trsTripPrices";
inline constexpr const char* DriversSeed = "trsDrivers";
inline constexpr const char* BusesSeed = "trsBuses";
} // namespace tripplugTables

class TtripplugBusTypesTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TtripplugBusTypesTable"; }

    TprmDBStringColumn* CodeCol = nullptr;
    TprmDBStringColumn* NameCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoInitRowPostValidators(Integer vRow) override;
};

class TtripplugDealersTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TtripplugDealersTable"; }

    TprmDBStringColumn* NameCol = nullptr;
    TprmDBStringColumn* TelCol = nullptr;
    TprmDBStringColumn* MobileCol = nullptr;
    TprmDBStringColumn* AddressCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoInitRowPostValidators(Integer vRow) override;
};

// The drivers with their names; rows come and go through the screen's links.
class TtripplugDriversTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TtripplugDriversTable"; }

    TprmDBDataColumn* DriverCol = nullptr;
    TprmDBCurrencyColumn* RateCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoUpdateSelectGather(TSQLGather& vGather) override;
    void DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) override;
};

// The buses with their names; rows come and go through the screen's links.
class TtripplugBusesTable : public TvqeTableGrid {
public:
    std::string ClassName() const override { return "TtripplugBusesTable"; }

    TprmDBDataColumn* BusCol = nullptr;
    TtrsBusTypeCol* TypeCol = nullptr;
    TtrsDriverCol* DriverCol = nullptr;
    TvqaAccountCol* AccountCol = nullptr;

protected:
    void DoInitDBInfo() override;
    void DoUpdateSelectGather(TSQLGather& vGather) override;
    void DoAcceptDBAction(TprmDBAction vAction, bool& vAccept) override;
};

// The leaf accounts that are no driver yet.
class TtripplugNewDriverEdit : public TvqaAccountsEdit {
public:
    TtripplugNewDriverEdit();
    std::string ClassName() const override { return "TtripplugNewDriverEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// The leaf sub-accounts that are no bus yet.
class TtripplugNewBusEdit : public TvqaSubAccountsEdit {
public:
    TtripplugNewBusEdit();
    std::string ClassName() const override { return "TtripplugNewBusEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// A screen of one table, read when it starts; the row being typed is
// written when it closes.
class TtripplugTableForm : public TtrsForm {
public:
    ~TtripplugTableForm() override;
    std::string ClassName() const override { return "TtripplugTableForm"; }

    TvqeTableGrid& Table() { return *FTable; }
    // The row being typed, checked and written; false (told) when refused.
    bool PostTyped();
    bool CloseQuery() override;

protected:
    // vHeaderRows: the rows of edits above the table.
    TtripplugTableForm(const char* vName, const char* vCaption, std::unique_ptr<TvqeTableGrid> vTable,
                       Integer vHeaderRows, Integer vWidth);
    void DoStartUp() override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }

    std::unique_ptr<TvqeTableGrid> FTable;
};

class TtripplugBusTypesForm : public TtripplugTableForm {
public:
    TtripplugBusTypesForm();
    std::string ClassName() const override { return "TtripplugBusTypesForm"; }
    TtripplugBusTypesTable& Grid;
};

class TtripplugDealersForm : public TtripplugTableForm {
public:
    TtripplugDealersForm();
    std::string ClassName() const override { return "TtripplugDealersForm"; }
    TtripplugDealersTable& Grid;
};

class TtripplugPricesForm : public TtripplugTableForm {
public:
    TtripplugPricesForm();
    std::string ClassName() const override { return "TtripplugPricesForm"; }
    TtrsTripPricesTable& Grid;
};

class TtripplugDriversForm : public TtripplugTableForm {
public:
    TtripplugDriversForm();
    ~TtripplugDriversForm() override;
    std::string ClassName() const override { return "TtripplugDriversForm"; }

    // The picked account made a driver; whether it became one (refused: told).
    bool AddClick();
    // The active row's driver is no driver any more; whether one was removed.
    bool CancelClick();

    TtripplugNewDriverEdit DriverEdit;
    TtripplugDriversTable& Grid;

protected:
    void DoBuildLinks() override;
};

class TtripplugBusesForm : public TtripplugTableForm {
public:
    TtripplugBusesForm();
    ~TtripplugBusesForm() override;
    std::string ClassName() const override { return "TtripplugBusesForm"; }

    bool AddClick();
    bool CancelClick();

    TtripplugNewBusEdit BusEdit;
    TtripplugBusesTable& Grid;

protected:
    void DoBuildLinks() override;
};
