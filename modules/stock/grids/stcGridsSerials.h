#pragma once

// The serial numbers grid and the serials column of the bill-lines grids
// (unit stcGrids).
//
// TMatSerialsGrid lists serial numbers with their material, base unit,
// category, variety and stock count (the sum of the kinds' directions over
// the bill lines that carry the serial). It never writes to the database;
// only its serial column is editable, and typing a serial there fills the
// row from the newest bill line that carried it.
//
// TstcMatSerialsColumn shows, down the column, the serials of the current
// bill line's material context; its header names the material and its
// footer counts the serials. Main thread only.

#include "modules/stock/agent/stcClassesMatLookups.h"
#include "modules/stock/grids/stcGrids.h"

#include "framework/dbcontrols/prmDBGrids.h"
#include "framework/grids/prmGrids.h"

#include <string>
#include <vector>

class TMatData;

class TMatSerialsGrid : public TstcDBGrid {
public:
    // Make it with rtl::New (the columns are made once it is created).
    TMatSerialsGrid();
    std::string ClassName() const override { return "TMatSerialsGrid"; }

    // The rows of the serials of material vElement (any material for 0)
    // whose text contains vSerial (bound; any for an empty text); with
    // vPositiveOnly only those with a count above 0. Element 0 and an empty
    // text leave the grid empty without a query. Database errors propagate
    // after the grid's update is closed.
    void Reload(Integer vElement, const std::string& vSerial, bool vPositiveOnly);
    // The current row as a record; a cleared record without rows.
    TMatSerialInfo CurrentSerial();
    // One record per row with a serial, in row order; the material cell's
    // text split at its en dash into code and name.
    std::vector<TMatSerialInfo> EnumSerials();

    TMatSerialsCol* SerialCol = nullptr;
    TprmDBStringColumn* MatCodeCol = nullptr;
    TBtmElementCol* MatCol = nullptr;
    TUnityCol* UnityCol = nullptr;
    TCategoriesCol* CategoryCol = nullptr;
    TVarietiesCol* VarietyCol = nullptr;
    TprmDBIntegerColumn* CountCol = nullptr;

protected:
    void CreateColumns() override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;

private:
    void FillRow(Integer vRow, const TMatSerialInfo& vInfo, Int64 vCount);
    TMatSerialInfo RowSerial(Integer vRow, bool vSplitName);
    bool FFilling = false;
};

// The serials of the current bill line, one per grid row.
class TstcMatSerialsColumn : public TprmDrawColumn {
public:
    TstcMatSerialsColumn();
    std::string ClassName() const override { return "TstcMatSerialsColumn"; }
    // A column "_SerialsCol" titled "SN", 120 wide, added to vGrid.
    static TstcMatSerialsColumn* Create(TprmCustomGrid& vGrid);

    TMatData* MatData() const { return FMatData; }
    // Not owned; the column repaints when it changes.
    void SetMatData(TMatData* vValue);
    // The row's text (DoGetRowText).
    std::string RowText(Integer vRow) {
        std::string text;
        DoGetRowText(vRow, text);
        return text;
    }

protected:
    void DoGetRowText(Integer Row, std::string& Text) override;
    // The number of serials of the context; 0 without one.
    Currency GetTotal() const override;
    void DoUpdateDisplayText(std::string& Text) const override;
    // Left, middle, one line, clipped, Latin digits, in either direction.
    TTextFlags DoGetTextFlags() override;

private:
    TMatData* FMatData = nullptr;
};

// ---------------------------------------------------------------- a bill's own serials

// The serial numbers a bill keeps beside its lines (BtmSerials, line number
// 0), as the guarantee and the simple stock bills' serial grids show them:
// one serial a row of a database grid, with its reference in a second column
// where the grid has one.
namespace stcBillSerials {
// The bill's serials in their stored order into the grid's rows, each
// serial into vSerials and its reference as text (null as empty) into
// vReferences when given.
void Read(TprmDBGrid& vGrid, Int64 vBill, TprmCustomColumn& vSerials, TprmCustomColumn* vReferences);
// The bill's stored serials replaced by the grid's rows that are not empty,
// in grid order, indexed from 0: with vReferences, each its reference or -1
// when it gives none; without, null.
void Write(TprmDBGrid& vGrid, Int64 vBill, TprmCustomColumn& vSerials, TprmCustomColumn* vReferences);
// An error "سيريال مكرر " + the serial for each row whose serial (compared
// exactly: letter case and blanks count) an earlier row holds.
void ValidateRepeated(TprmDBGrid& vGrid, TprmCustomColumn& vSerials);
// The rows that are not empty.
Integer Count(TprmDBGrid& vGrid);
} // namespace stcBillSerials
