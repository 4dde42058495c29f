#pragma once

// Calculated columns: part of the unit prmGrids; include "framework/grids/prmGrids.h".
//
// A user adds columns of their own to a grid: a caption and a formula over
// the grid's other columns (quantity times price). The grid keeps the
// definitions (TprmCalcColItems, one TprmCalcColItem each) and makes one
// TprmCalcColumn per definition at RecreateCalcComumns; the column computes
// its text per row through the grid's ComputeFormula and keeps a footer total.
// The definitions travel in the grid's object text as a "CalcColumns" block
// (TVQLCalcColItemsFiler), which stored designs and user defaults hold, so the
// block's lines never change.

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmVQL.h"
#include "framework/grids/prmGrids.h"

#include <memory>
#include <string>

class TprmCustomGrid;

// One calculated column's definition: its caption and its formula as the
// object text of a TprmFormula (empty: no formula).
class TprmCalcColItem : public TVQLItem {
public:
    TprmCalcColItem() = default;
    TprmCalcColItem(std::string ACaption, std::string AFormula)
        : FCaption(std::move(ACaption)), FFormula(std::move(AFormula)) {}
    std::string ClassName() const override { return "TprmCalcColItem"; }
    static const TPropTable Table;

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value) { FCaption = Value; }
    const std::string& Formula() const { return FFormula; }
    void SetFormula(const std::string& Value) { FFormula = Value; }
    // "Item_" and the data hash of the caption's UTF-16LE bytes: the name of
    // the column made from the item.
    std::string Name() const;

private:
    std::string FCaption;
    std::string FFormula;
};

// The grid's definitions, owned by the grid for its whole life. Reading
// makes a TprmCalcColItem of every object of that class and skips others.
class TprmCalcColItems : public TVQLItems {
public:
    explicit TprmCalcColItems(TprmCustomGrid* AGrid) : TVQLItems(true), FGrid(AGrid) {}
    std::string ClassName() const override { return "TprmCalcColItems"; }

    TprmCustomGrid* Grid() const { return FGrid; }
    TprmCalcColItem* Items(Integer Index) const { return static_cast<TprmCalcColItem*>(GetItem(Index)); }
    // Appends a new item. A caption already listed (case ignored) is refused
    // with EprmException, since captions find items and name columns.
    TprmCalcColItem* CreateCalcItem(const std::string& Caption, const std::string& Formula);
    // The first item of that caption, case ignored; nullptr when none.
    TprmCalcColItem* Find(const std::string& Caption) const;

protected:
    std::unique_ptr<TVQLItem> DoCreateItem(const std::string& ItemClassName, const std::string& Name) override;

private:
    TprmCustomGrid* FGrid;
};

// A column without cells whose text is its formula's value in the row:
// empty for 0 (also for a formula that cannot be evaluated), else the amount
// without thousands separators and at most four decimals.
class TprmCalcColumn : public TprmDrawColumn {
public:
    TprmCalcColumn();
    std::string ClassName() const override { return "TprmCalcColumn"; }
    static const TPropTable Table;

    // Appended to the grid's columns: named by the item's Name (with a suffix
    // "_2", "_3" ... when another column has that name already), titled by
    // its caption, 80 wide, with a copy of its formula.
    static TprmCalcColumn* AutoCreate(TprmCustomGrid* Grid, const TprmCalcColItem& Item);

    const std::string& Formula() const { return FFormula; }
    void SetFormula(const std::string& Value) { FFormula = Value; }
    // The formula's value in the row; 0 without grid or without a row there.
    Currency Compute(Integer Row);
    // The sum of Compute over every row.
    void UpdateTotal();

protected:
    Currency GetTotal() const override;
    void DoGetRowText(Integer Row, std::string& Text) override;

private:
    double FTotal = 0;
    std::string FFormula;
};

// A grid as an object of the object text formats (controls are no TObjects
// here): its class line is the grid's class, its content the blocks that the
// grid's filers write.
class TprmGridText : public TObject {
public:
    explicit TprmGridText(TprmCustomGrid* AGrid) : FGrid(AGrid) {}
    std::string ClassName() const override;
    TprmCustomGrid* Grid() const { return FGrid; }

private:
    TprmCustomGrid* FGrid;
};

// Writes and reads a grid's "CalcColumns" block: nothing for a grid without
// items; reading adds the items to the grid's list (the columns are not made).
class TVQLCalcColItemsFiler : public TprmRttiFiler {
public:
    TVQLCalcColItemsFiler() : TprmRttiFiler(InitFilerData()) {}
    std::string ClassName() const override { return "TVQLCalcColItemsFiler"; }
    static TprmRttiFilerData InitFilerData();

protected:
    void DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer PropIndex) override;
    void DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string& Value) override;
};
