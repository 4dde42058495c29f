#pragma once

// The trips grids (unit trsGrids): their base and columns (a bus-type
// column, a bus column that offers the leaf buses of its bus type, every bus
// for 0, and a driver column), and the four grids of the trip screens:
// - TtrsTpoItemsGrid, the legs of a trip order. A leg on which buses were
//   activated is drawn red and locked: a save keeps it and its number, and
//   writes the other rows again numbered after the highest leg kept.
// - TtrsTpoBusesGrid, the order's bus counts ("TpoBuses", "{{types},
//   {counts}}") as one row per bus type.
// - TtrsTripActivateGrid, one row per bus still to be activated on a day's
//   legs; a save writes per filled row an activated bus with its voucher.
// - TtrsTripsPayGrid, the activated buses whose expense is unpaid; a save
//   pays each checked row with a voucher of its own.
// Grids that hold a bus column copy the active row's bus type into it when
// the row changes. A save of the activation or pay grid is all or nothing:
// any error rolls the whole batch back and reaches the caller.
//
// Main thread only; statements run on the session's transaction.

#include "modules/trips/trsCtrls.h"

#include "modules/accounting/controls/vqaGrids.h"
#include "modules/documents/vqrDBCtrls.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/objects/prmClassesEntities.h"
#include "framework/objects/prmClassesLists.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <memory>
#include <string>

class IMiscParams;
class TtrsPrices;

namespace trsGrids {
// Widens vColumn, a date or time column of vGrid, until its title, every
// row's text and the widest value of its format (a late day of the year at
// 18:30) show whole in the grid's font: a cell too narrow for its date shows
// "###". It never narrows the column.
void FitDateColumn(TprmCustomGrid& vGrid, TprmDateColumn& vColumn);
} // namespace trsGrids

class TtrsDBGrid : public TvqrDBGrid {
public:
    std::string ClassName() const override { return "TtrsDBGrid"; }
};

class TtrsBusTypeCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsBusTypeCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TtrsBusCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsBusCol"; }
    Integer BusType() const { return FBusType; }
    void SetBusType(Integer Value) { FBusType = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FBusType = 0;
};

class TtrsDriverCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TtrsDriverCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// ---- the legs and bus counts of a trip order ----------------------------------------------

class TtrsTpoItemsGrid : public TtrsDBGrid {
public:
    std::string ClassName() const override { return "TtrsTpoItemsGrid"; }

    TprmDBDateColumn* DateCol = nullptr;
    TprmDBTimeColumn* TimeCol = nullptr;
    TvqaRegionCol* FromRgnCol = nullptr;
    TvqaRegionCol* ToRgnCol = nullptr;
    TprmDBStringColumn* NoteCol = nullptr;
    TprmDBStringColumn* PlaceCol = nullptr;
    TprmDBStringColumn* HotelNameCol = nullptr;
    TprmDBStringColumn* FlyNameCol = nullptr;
    TprmDBStringColumn* FlyCodeCol = nullptr;
    TprmDBTimeColumn* FlyTimeCol = nullptr;

    // The date and time columns fitted to what they show (see
    // trsGrids::FitDateColumn); a read does it, and a screen that starts
    // on a new order calls it once its grid has its font.
    void FitDateColumns();

protected:
    void DoInitDBInfo() override;
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The legs without activated buses.
    void DeleteItems(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
    // The unlocked rows with data, numbered after the highest leg kept;
    // vParams' "Muniment" is the order's kind.
    void DoWriteGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;
};

class TtrsTpoBusesGrid : public TtrsDBGrid {
public:
    TtrsTpoBusesGrid();
    std::string ClassName() const override { return "TtrsTpoBusesGrid"; }

    TprmDBStringColumn* BusTypeCol = nullptr;
    TprmDBCurrencyColumn* CountCol = nullptr;

    // Every bus type with its count in vStr (0 when it names none).
    void FillGrid(const std::string& vStr);
    // The rows with a count as "{{types}, {counts}}"; empty for none.
    std::string BusesText();

    std::string GetDBField() override { return "TpoBuses"; }
    void ReadData(Int64 vID, TkvcSQLCommand* vCmd, TkvcField* vField) override;
    // BusesText into the parameter, null when empty.
    void WriteData(Int64 vID, TkvcSQLCommand* vCmd, TkvcParam* vParam, TkvcSQLTransaction* vTransaction) override;
    void ClearData() override;

protected:
    void DoInitDBInfo() override;

private:
    void LoadBusTypes();
    TKeyArray FBusTypes;
    bool FBusTypesLoaded = false;
};

// ---- activating buses and paying their expenses ---------------------------------------------

// The trip leg a row of the activation or pay grid belongs to.
class TTripInfo : public TObject {
public:
    TTripInfo(Int64 vJournal, Int64 vID, Integer vNumber, Integer vMuniment)
        : FJournal(vJournal), FID(vID), FNumber(vNumber), FMuniment(vMuniment) {}
    std::string ClassName() const override { return "TTripInfo"; }

    Int64 ID() const { return FID; }
    Integer Number() const { return FNumber; }
    Integer Muniment() const { return FMuniment; }
    Int64 Journal() const { return FJournal; }

private:
    Int64 FJournal = 0;
    Int64 FID = 0;
    Integer FNumber = 0;
    Integer FMuniment = 0;
};

class TTripInfoList : public TprmObjectList<TTripInfo> {
public:
    std::string ClassName() const override { return "TTripInfoList"; }
};

class TtrsTripActivateGrid : public TtrsGrid {
public:
    TtrsTripActivateGrid();
    ~TtrsTripActivateGrid() override;
    std::string ClassName() const override { return "TtrsTripActivateGrid"; }

    // One row per bus still to be activated on the legs of vParams' "Date".
    void ReadData(const std::shared_ptr<IMiscParams>& vParams);
    // WriteTrips in one level of the transaction; any error rolls the whole
    // batch back and goes on to the caller.
    void WriteData(const std::shared_ptr<IMiscParams>& vParams);
    // Per filled row: an activated bus (TptmBuses) with its voucher.
    void WriteTrips(const std::shared_ptr<IMiscParams>& vParams);
    // "Empty Bus", "Empty Driver", "Empty Account" for a filled row lacking one.
    void InitPostValidators();
    // No bus, driver, account, commission rate or note.
    bool ActiveRowIsEmpty() const override;
    // The row's commission: 0 without a value, else (value - expense) x rate / 100.
    Currency ActiveCommission() const;
    // The date column fitted to what it shows; a read does it.
    void FitDateColumns();

    TprmDateColumn* WtaDateCol = nullptr;
    TprmDataColumn* WtaMunimentCol = nullptr;
    TprmDataColumn* WtaMunNumberCol = nullptr;
    TvqaAccountCol* WtaTpoAccountCol = nullptr;
    TprmDataColumn* WtaFromCol = nullptr;
    TprmDataColumn* WtaToCol = nullptr;
    TprmDataColumn* WtaTypeCol = nullptr;
    TprmCurrencyColumn* WtaDebit = nullptr;
    TprmCurrencyColumn* WtaCredit = nullptr;
    TtrsBusTypeCol* WtaBusTypeCol = nullptr;
    TtrsBusCol* WtaBusCol = nullptr;
    TtrsDriverCol* WtaDriverCol = nullptr;
    TvqaAccountCol* WtaAccountCol = nullptr;
    TprmCurrencyColumn* WtaValueCol = nullptr;
    TprmCurrencyColumn* WtaExpenseCol = nullptr;
    TprmCurrencyColumn* WtaCommissionRateCol = nullptr;
    TprmCurrencyColumn* WtaCommissionCol = nullptr;
    TprmStringColumn* WtaNoteCol = nullptr;

protected:
    void CreateColumns() override;
    // The row's trip order.
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoActiveRowChanged() override;

private:
    void RecalcCommission();
    Currency DriverRate(Integer vDriver) const;
    TKeyArray FBuses;
    std::unique_ptr<TtrsPrices> FPrices;
    TDataKeyArray FCommissions;
    TKeyArray FDrivers;
    TTripInfoList FTrips;
};

class TtrsTripsPayGrid : public TtrsGrid {
public:
    TtrsTripsPayGrid();
    ~TtrsTripsPayGrid() override;
    std::string ClassName() const override { return "TtrsTripsPayGrid"; }

    // The activated buses with an expense and no payment, by leg date.
    void ReadData();
    void UpdateRowsSelected(bool Value);
    // WritePays in one level of the transaction, dated vDate (now for 0);
    // any error rolls the whole batch back and goes on to the caller.
    void WriteData(Integer vAccCash, TDateTime vDate);
    // One voucher per checked row, from the order kind's expense account to
    // vAccCash, its id stored as the row's payment. A kind without an
    // expense account raises "AccExpense = 0 [<kind>]" before its voucher.
    void WritePays(Integer vAccCash, TDateTime vDate);

    TprmSelectColumn* WtaCheckedCol = nullptr;
    TprmDateColumn* WtaDateCol = nullptr;
    TprmDataColumn* WtaMunimentCol = nullptr;
    TprmDataColumn* WtaMunNumberCol = nullptr;
    TprmDataColumn* WtaFromCol = nullptr;
    TprmDataColumn* WtaToCol = nullptr;
    TprmDataColumn* WtaBusTypeCol = nullptr;
    TtrsBusCol* WtaBusCol = nullptr;
    TtrsDriverCol* WtaDriverCol = nullptr;
    TprmCurrencyColumn* WtaExpenseCol = nullptr;
    TprmStringColumn* WtaNoteCol = nullptr;

protected:
    void CreateColumns() override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoActiveRowChanged() override;

private:
    TTripInfoList FTrips;
};
