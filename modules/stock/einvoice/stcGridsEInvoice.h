#pragma once

// The e-invoicing grids (unit stcGrids):
// - TMunEInvoiceGrid: which e-invoicing agent reports the documents of each
//   sale kind; the mapping travels as one JSON text, an array of
//   {"MunID": kind, "EnvgUUID": agent} for the kinds with an agent ("" when
//   none has one). The grid writes nothing to the database.
// - TstcEInvoicesGrid: the bills whose e-invoice is not reported yet; the
//   ticked ones get their e-invoices in one batch under the firm-wide
//   e-invoice lock (advisory lock class -99, which the drivers take too).
//   A row handled by a batch stays locked until the next Load: light green
//   when its e-invoice was made, light pink when not; it is not tried again.
//
// Main thread only; statements run on the ERP session's transaction.

#include "modules/stock/controls/stcCtrls.h"

#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "framework/dbcontrols/prmDBColumns.h"
#include "framework/params/pmpClassesParams.h"

#include <memory>
#include <string>

class TDON_Array;
class TprmBooleanColumn;
class TprmDataColumn;
class TprmIntegerColumn;

namespace stcGridsEInvoice {
inline constexpr TColor CreatedColor = 0x0090EE90; // RGB 144, 238, 144
inline constexpr TColor FailedColor = 0x00C1B6FF;  // RGB 255, 182, 193
// The sale kinds' GUIDs the mapping lists.
const std::vector<std::string>& SaleGuids();
} // namespace stcGridsEInvoice

// The agents of "EinvAgents" by creation: shown by EnvgName, stored as EnvgUUID.
class TEInvoicesColumn : public TprmDBListEditColumn {
public:
    std::string ClassName() const override { return "TEInvoicesColumn"; }

protected:
    void DoCreateRuntimeItems() override;
};

class TMunEInvoiceGrid : public TstcGrid {
public:
    // Make it with rtl::New.
    TMunEInvoiceGrid();
    std::string ClassName() const override { return "TMunEInvoiceGrid"; }

    // The mapping of vText (a text that is no JSON array counts as none).
    void SetMunData(const std::string& vText);
    // The mapping text; "" when no kind has an agent.
    std::string GetMunData();
    // Fills the rows with the sale kinds, one per kind with its number of
    // bills and changes (summed), after clearing the grid, then writes the
    // agents of vData (nullptr: none; the caller's) into their kinds' rows.
    void LoadData(const TDON_Array* vData);
    // The mapping, the caller's.
    std::unique_ptr<TDON_Array> CreateData();

    TprmDataColumn* MunCol = nullptr;
    TprmIntegerColumn* CountCol = nullptr;
    TEInvoicesColumn* EInvoiceCol = nullptr;

protected:
    void CreateColumns() override;
};

class TstcEInvoicesGrid : public TvqaCustomJurItemsGrid {
public:
    // Make it with rtl::New.
    TstcEInvoicesGrid();
    std::string ClassName() const override { return "TstcEInvoicesGrid"; }

    // DoLoad.
    void Load(const TManagedParams& vParams);
    // Creates the e-invoices of the ticked rows under the lock -99. False,
    // with "Lock Failed" logged and told, when another session holds it;
    // the lock is released also when the batch raises.
    bool UploadSelected();

    TprmBooleanColumn* JurLockedCol = nullptr;
    TprmDataColumn* WarehouseCol = nullptr;

protected:
    void CreateColumns() override;
    // "SimpleBills", "StandardBills", "Locked", "ToDate", "Branch".
    virtual void DoLoad(const TManagedParams& vParams);
    void DoUploadSelected();
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
};
