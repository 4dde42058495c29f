#pragma once

// The stock grids' shared pieces (unit stcGrids): the base of the module's
// detail grids, with the firm's price kinds kept once per grid, and the
// look-up columns whose in-cell editors are the stock look-up edits, each
// set from its column's own fields (the owning grid sets them before a cell
// is edited: a bill-lines grid gives the unit column the line's material).
//
// Main thread only; every statement runs on the grid's transaction (the ERP
// session's).

#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/vqeDscDataGrid.h"

#include "framework/dbcontrols/prmDBColumns.h"

#include <memory>
#include <string>

class TprmIntegerList;

// The base of the stock detail grids.
class TstcDBGrid : public TvqrDBGrid {
public:
    ~TstcDBGrid() override;
    std::string ClassName() const override { return "TstcDBGrid"; }
    // The firm's price kinds, read on the first call on the grid's
    // transaction; the same list afterwards, freed with the grid. Raises
    // when the grid has no transaction.
    TPrices& Prices();

private:
    std::unique_ptr<TPrices> FPrices;
};

// Units of one material (none set: every unit).
class TUnityCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TUnityCol"; }
    Integer BtmElement() const { return FBtmElement; }
    void SetBtmElement(Integer Value) { FBtmElement = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FBtmElement = 0;
};

// Manual price kinds.
class TPricesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TPricesCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TVarietiesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TVarietiesCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// Leaf categories, of one material's category down and under one parent
// when set.
class TCategoriesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TCategoriesCol"; }
    Integer BtmElement() const { return FBtmElement; }
    void SetBtmElement(Integer Value) { FBtmElement = Value; }
    Integer ParentID() const { return FParentID; }
    void SetParentID(Integer Value) { FParentID = Value; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;

private:
    Integer FBtmElement = 0;
    Integer FParentID = 0;
};

class TWarehousesCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TWarehousesCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

class TMatSerialsCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TMatSerialsCol"; }

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
};

// The material of a line: leaf, active materials of one element group and
// direction, assets only when ShowAssets. While its grid has the focus, a
// row change shows the row material's information panel.
class TBtmElementCol : public TprmDBDataColumn {
public:
    std::string ClassName() const override { return "TBtmElementCol"; }
    Integer MatGroup() const { return FMatGroup; }
    void SetMatGroup(Integer Value) { FMatGroup = Value; }
    Integer Direction() const { return FDirection; }
    void SetDirection(Integer Value) { FDirection = Value; }
    bool ShowAssets() const { return FShowAssets; }
    void SetShowAssets(bool Value) { FShowAssets = Value; }

    // For each listed row, in list order, whose cell has text but no id: the
    // id of the material whose code is the text before the first en dash
    // (U+2013; a double quote quotes), trimmed, or the whole trimmed text;
    // 0 when no material has it. The text stays.
    void FixData(const TprmIntegerList& vRows);

protected:
    std::unique_ptr<TprmCustomEdit> CreateDataEdit() override;
    std::string DoGetChainGuid() const override { return "Materials"; }
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    // The panel of the material of the row just made active (else of the
    // grid's active row).
    virtual void DoShowMatInfo();

private:
    Integer FShownRow = -1;
    Integer FMatGroup = 0;
    Integer FDirection = 0;
    bool FShowAssets = false;
};

// A descriptor column of the descriptors of materials.
class TstcDescriptorCol : public TvqeDescriptorCol {
public:
    TstcDescriptorCol() { IncludeDscGuids({"Materials"}); }
    std::string ClassName() const override { return "TstcDescriptorCol"; }
};

namespace stcGrids {

// The code part of a material cell's text: before the first en dash outside
// double quotes (the quotes taken off), trimmed of blanks; the whole trimmed
// text without a dash.
std::string MatCodeOf(const std::string& vText);

} // namespace stcGrids
