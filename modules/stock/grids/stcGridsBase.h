#pragma once

// The bill-lines grid (unit stcGrids): the editor of the lines of every stock
// bill. TstcBaseGrid declares the columns of a bill line as fields but makes
// none of them: its descendants (the bill items grids, the order grids)
// create and bind them, and every use here tests the field first.
//
// Each line carries its material context (a TMatData hanging on the row as
// its row data), made into the grid's owning list FMatItems; replacing a
// row's context never frees the old one. The cell-change engine
// (DoCellChanged, stcGridsBaseCells.cpp) keeps a line consistent after any
// change of one of its cells: a barcode or a material fills the line from
// the material and the bill kind, a quantity, unit, price, rate, amount or
// total recomputes the others, then the line is recalculated. The grid
// framework's re-entrancy lock keeps the engine's own writes from re-entering
// it; where the engine must handle another column it calls DoCellChanged for
// that column directly.
//
// Money, quantities and rates in the cells are four-decimal fixed-point
// values (rates are percents); the unit price and the unit size are doubles.
// Prompts and errors go through the message facade. Main thread only; every
// statement runs on the ERP session's transaction.

#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/grids/stcGrids.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/controls/vqaGrids.h"

#include "framework/engines/prmEnginesDevices.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TBilWriter;
class TprmFormula;
class TprmGridCell;

// The tax columns of one kind (rates or amounts) indexed by tax id; an entry
// is nullptr where a tax has no column.
using TTaxCols = std::vector<TprmCustomColumn*>;

// How a grid makes the material context of a line from the record its
// look-ups filled: a TMatData, or a descendant's subclass of it.
using TMatDataClass = std::function<std::unique_ptr<TMatData>(const TMatInfo& Info)>;

class TstcBaseGrid : public TvqaDscDBGrid {
    // The drawn columns ask a row's quantity as the grid counts it.
    friend class TstcBilItemsDrawColumn;

public:
    TstcBaseGrid();
    ~TstcBaseGrid() override;
    std::string ClassName() const override { return "TstcBaseGrid"; }

    // ---- the columns of a line (made by the descendant; any may be missing)
    TBtmElementCol* BtmElementCol = nullptr;   // the material: data its id, text code and name
    TUnityCol* UnityCol = nullptr;             // the unit id
    TCategoriesCol* CategoryCol = nullptr;     // the category id
    TVarietiesCol* VarietyCol = nullptr;       // the variety id
    TprmCustomColumn* PriceCol = nullptr;      // unit price in the bill currency (a double)
    TprmCustomColumn* QntCol = nullptr;        // quantity in the line's unit
    TprmCustomColumn* UntSizeCol = nullptr;    // base units in the line's unit (a double)
    TprmCustomColumn* SizeCol = nullptr;       // quantity in base units
    TprmCustomColumn* TotalCol = nullptr;      // line total with its tax
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* BarcodeCol = nullptr;    // the barcode typed or scanned
    TvqaBatchesCol* BatchCol = nullptr;        // the batch id
    TprmCustomColumn* PreTotalCol = nullptr;   // quantity x price
    TprmCustomColumn* DiscountRateCol = nullptr;
    TprmCustomColumn* DiscountCol = nullptr;
    TprmCustomColumn* IncrementRateCol = nullptr;
    TprmCustomColumn* IncrementCol = nullptr;
    TprmCustomColumn* PreTaxCol = nullptr;     // pre-total - discount + increment
    TprmCustomColumn* TaxRateCol = nullptr;    // the sum of the line's tax rates
    TprmCustomColumn* TaxCol = nullptr;        // the line's tax
    TprmCustomColumn* FactorCol = nullptr;     // the line's weight when costs are spread
    TprmCustomColumn* SerialsCol = nullptr;    // the line's serial numbers
    TprmCustomColumn* DiffCostCol = nullptr;   // the line's margin over cost
    TprmCustomColumn* MatExtCostCol = nullptr; // drawn: extra cost share
    TprmCustomColumn* MatCostPriceCol = nullptr;  // drawn: cost price
    TprmCustomColumn* BtmTotalPriceCol = nullptr; // drawn: total price of a unit
    TprmCustomColumn* sfdaGTINCol = nullptr;   // the GS1 parts of the line's barcode
    TprmCustomColumn* sfdaXDCol = nullptr;
    TprmCustomColumn* sfdaBNCol = nullptr;
    TprmCustomColumn* sfdaSNCol = nullptr;

    // The services' expense accounts, read when the grid is bound.
    TAccExpensesArr AccExpenses;

    // ---- properties
    // Made when the grid is bound; nullptr before.
    TMatClassesItems* MatClasses() const { return FMatClasses.get(); }
    TMatPriceItems* MatPrices() const { return FMatPrices.get(); }
    TMatDataItems* MatItems() const { return FMatItems.get(); }
    // The bill kind; nullptr when none is set or it is no bill kind.
    TstcBaseBillMuniment* GetMunItem();
    // The bill's cost amount in the base currency, and in the bill currency
    // (over Equ, rounded to four decimals).
    Currency BilCost() const { return FBilCost; }
    void SetBilCost(Currency Value) { FBilCost = Value; }
    Currency BilCurCost() const { return GetBilCurCost(); }
    Currency GetBilCurCost() const;
    // The bill's rate, 1 when it is 0.
    double Equ() const { return GetEqu(); }
    double GetEqu() const;
    const TCurrencyInfo& CurInfo() const { return FCurInfo; }
    // Copies the currency; the price column takes the new rate.
    void SetFCurInfo(const TCurrencyInfo& Value);
    void SetCurInfo(const TCurrencyInfo& Value) { SetFCurInfo(Value); }
    bool IgnoreEmptyPrices() const { return FIgnoreEmptyPrices; }
    void SetIgnoreEmptyPrices(bool Value) { FIgnoreEmptyPrices = Value; }
    TDateTime BilDate() const { return FBilDate; }
    void SetBilDate(TDateTime Value) { FBilDate = Value; }
    // Change it through ChangeToAccount while the grid has lines: that
    // re-prices the lines with account prices.
    Integer BilAccount() const { return FBilAccount; }
    void SetBilAccount(Integer Value) { FBilAccount = Value; }
    Integer BilWarehouse() const { return FBilWarehouse; }
    void SetBilWarehouse(Integer Value) { FBilWarehouse = Value; }
    // The currencies with their rates, read when the grid is bound.
    const TCurInfArray& CurArr() const { return FCurArr; }
    // The customer display of the bill kind; nullptr for none.
    TCustomDisplay* Display() const { return FDisplay.get(); }
    // The column of the material descriptor of the kind; nullptr for none.
    TprmCustomColumn* MDscCol() const { return FMDscCol; }
    // The tax columns by tax id: rates (0) and amounts (1); nullptr where a
    // tax has none.
    TprmCustomColumn* TaxRateColOf(Integer vTax) const;
    TprmCustomColumn* TaxAmountColOf(Integer vTax) const;

    // ---- material contexts
    // Of the active row, the cursor's row, a row; nullptr for none.
    TMatData* ActiveMatData() const;
    TMatData* CurrMatData() const;
    TMatData* RowMatData(Integer vRow) const;
    TMatDataClass MatDataClass() const { return DoGetMatDataClass(); }
    // A context made by MatDataClass from vData's record, owned by MatItems.
    TMatData* AddMatData(const TMatData& vData);

    // The kind's default price list; 0 without a kind.
    Integer MunItemPrice();
    // RowQnt of the active row.
    Currency ActiveQnt() const { return RowQnt(ActiveRow()); }
    // The bill header from the parent data form's parameters (an empty set
    // without one), or from vParams.
    TBilInfo ParentBilInfo();
    TBilInfo ParentBilInfo(const IMiscParams& vParams);
    // A kind is set and it has an e-invoice driver.
    bool IsEInvoice();

    // After each line recalculation: the active line and the bill total on
    // the customer display, unless updating.
    void UpdateCustomerDisplay();
    void ClearCustomerDisplay();

    // The rows cleared, unmodified; the customer display too.
    void ClearData() override;

    // ---- the cell-change engine
    // The active line recomputed from its quantity, price and rates; with a
    // bill discount the lines' shares of it then follow (SetBillDiscount).
    void RecalcActiveLine();
    // -- the bill's own discount
    // The bill's discount, which its lines share in proportion to their
    // pre-tax amounts (the last line what is left, DiscountShares): a taxed
    // line shows the tax of its pre-tax amount less its share (each tax its
    // part, TaxParts) and its total with that tax, as the bill writer stores
    // the line, so a line reads one figure before and after the save. With
    // vShow the lines show it at once (a discount typed or changed); without
    // it is only kept (the lines of a bill read back show what it stored).
    void SetBillDiscount(Currency vDiscount, bool vShow = true);
    Currency BillDiscount() const { return FBillDiscount; }
    // The lines' totals as they stand before the bill's discount lowers
    // their taxes: what the discount is measured against.
    Currency UndiscountedTotal();
    // The margin of the active line over its cost, base currency.
    Currency DiffCost();
    // The cost must be known: the margin column shows or the kind refuses
    // prices under cost.
    bool LoadCostPrice();
    // The kind's cost rate as a fraction; 1 without one.
    double CostRate();

    // -- prices, taxes and discounts
    // The active line's tax rates from its material's class; their sum.
    Currency UpdateActiveTaxRates(bool vConvertPrice);
    // The active line's taxes of an amount shown; the line's tax. With
    // vRoundTotal the line's tax is rounded to two decimals (halves away from
    // zero), the difference going to the last of its taxes.
    Currency DoCalcActiveTaxes(Currency vAmount, bool vIsTotal, bool vRoundTotal = false);
    // -- prices typed with their taxes (the kind's TaxPrice)
    // The active line's price with its taxes vPrice: kept on its row, the
    // price cell showing it without them at the rates vRates.
    void SetActiveTaxPrice(double vPrice, Currency vRates);
    // The price with its taxes of the active line: the one kept on its row
    // while the price cell still shows what was made of it, else the cell's.
    double ActiveTaxPrice();
    // The active line worked out from its price with its taxes, when it has
    // one kept and taxes: its total is the quantity times that price (less
    // the discount, plus the increment), the taxes are taken out of that
    // total and the pre-tax amount is what is left, so the two add up to it
    // exactly; the price cell shows the price without its taxes.
    // False, nothing changed, for any other line.
    bool RecalcTaxPriceLine();
    // A total typed on such a line: its discount (or increment) rate made
    // what takes quantity x the price with its taxes to that total exactly.
    // False, nothing changed, for any other line.
    bool TypedTaxPriceTotal();
    // E-invoiced bills round their tax to two decimals: the firm's e-invoice
    // option "RoundTax", read once for the grid's life.
    bool RoundTax();
    // Every line's tax rates and taxes again (the engine's price refresh).
    void RecalcTaxes();
    // Re-prices every line that has a material and a unit (and no quantity
    // prices): -1 at cost (the material's layers, else its average cost),
    // -2 the account price (the current line only while Ctrl is held), any
    // other source that price list; 0 nothing.
    void DoApplyPrice(Integer vSource);
    // DoApplyPrice with the tag of the menu item that sent it.
    void ApplyPriceClick(TObject* Sender);
    bool UseApplyPrice() { return DoGetUseApplyPrice(); }
    // Changes the bill account. With lines and a kind that uses account
    // prices the user is asked first; a refusal answers false and changes
    // nothing; else each line takes the new account's price (or the kind's
    // price list's) when it has one.
    bool ChangeToAccount(Integer vAccount);
    // Spreads a bill discount (vIsPercent: a percent of the column's total)
    // over the lines' pre-tax amounts (vOnPreTax) or totals in proportion,
    // each share rounded to money and the last line taking the rest.
    void Discount(Currency vValue, bool vOnPreTax, bool vIsPercent);
    // Every quantity times vValue (vIsPercent: vValue percent of it).
    void Multiple(Currency vValue, bool vIsPercent);

    // -- drug track-and-trace (stcGridsBaseTrace.cpp): one call of the
    // service under the login of the bill header's warehouse, for the bill
    // of the parent data form. A missing warehouse, login, account location
    // number (GLN) or drug code, or a failed call, is logged and raised as an
    // Exception with the user's message; nothing is stored or changed then.
    // The package of transfer vTransferID (a whole number) replaces the
    // lines, each line found by its code's GTIN.
    void sfdaDownloadPackage(const std::string& vTransferID);
    // The packages sent to the account's location in the last 30 days, to
    // the log; answers "".
    std::string sfdaQueryPackage();
    // The lines' packs uploaded as a package to the account's location: the
    // transfer id, kept as bond ("SFDA", "PTS", bill) and answered again
    // without a call once kept.
    std::string sfdaUploadPackage();
    // The cancellation of the transfer the bill reported: its notification
    // id (bond "TransferCancel", answered again without a call once kept);
    // "Not Synced yet" without a call for a bill never reported.
    std::string sfdaTransferCancel();

protected:
    // The active line may be re-priced: a material and a unit, and no
    // quantity prices in use for it.
    bool CanApplyPrice();
    // The active line's unit: its unit cell, else its material's unit.
    Integer ActiveUnit() const;
    // The price-list value in the bill currency, rounded to money.
    double ListPrice(Integer vMaterial, Integer vPrice, Integer vUnit);
    // The account price in the bill currency, rounded to money; 0 for account 0.
    double AccountPrice(Integer vMaterial, Integer vAccount, Integer vUnit);
    // The price written into the active line and the engine run for it.
    void RepriceActive(double vPrice);
    void ApplyCostPrices();
    // The serial numbers of document vID that vSQL reads (the line's number
    // first, its serial second, in the lines' order, the document's id as
    // ?ID), each registered on the material data of the row numbered the
    // line's number divided by vLinesPerRow; a number outside the rows is
    // skipped.
    void ReadSerialsBy(const TSQLText& vSQL, Int64 vID, Integer vLinesPerRow = 1);

public:
    // -- save checks and line writing
    // Some serial-numbered line lacks serial numbers: its whole units (2 for
    // 2.5) are not 0 and differ from the serials of its context; false when
    // the kind keeps no serials. The active row is left at the last row seen.
    virtual bool NeedSerials();
    // The bill serials dialog on this grid, no lines added; its answer
    // (false while no dialog is installed).
    virtual bool ShowSerials();
    // The dialog ShowSerials opens (the grid, whether lines may be added):
    // installed by the dialog's unit; empty, ShowSerials answers false.
    using TEditBilSerials = std::function<bool(TstcBaseGrid& Grid, bool AllowInsert)>;
    static TEditBilSerials& EditBilSerialsDialog();
    // Registers the active line with the writer (which numbers it), then
    // its descriptor values, its taxes (negated on a kind of direction -1)
    // and its serial numbers in the writer's buffers under that number.
    virtual void RegisterBand(TBilWriter& vWriter, TBtmBand& vBand, const TBilInfo& vInfo);
    // vBand cleared, filled from the active line (ActiveToBand) and signed
    // for the kind's direction; vBand.
    TBtmBand& ActiveBand(TBtmBand& vBand);
    // The account of the material's class for the kind's movement (buy,
    // return of buy, sale, return of sale), else the kind's material account.
    Integer MatAccMovement(const TMatData& vData);
    // The first of the class's, the material's and the kind's tax account.
    Integer MatAccTax(const TMatData& vData);

protected:
    // The save checks of every line (the form shows the failed ones).
    void DoInitPostValidators() override;

public:
    // -- line entry (stcGridsBaseEntry.cpp)
    // A new line at the end for each of these materials the database knows,
    // filled and priced from the kind's price list; the others are skipped.
    // The grid is modified when a line was added.
    void InsertMaterials(const std::vector<Integer>& vIDs);
    // A scanned barcode: the first line of exactly that barcode grows by the
    // weight a scale label carries (1 without one), else a new line at the
    // end takes the barcode. The cursor goes to the quantity (the material)
    // cell.
    void RegisterMaterial(const std::string& vBarcode);
    // Every line of that material grows by one of its unit; none: a new
    // line at the end gets the material.
    void RegisterMaterial(Integer vMaterial);
    // The quantity of the first line of that barcode; 0 for none. The line
    // becomes the active row.
    Currency LookupQnt(const std::string& vBarcode);
    // The context of the first line holding that serial number, or of those
    // material, category and variety; nullptr for none. Its line becomes
    // the active row.
    TMatData* LookupMatData(const std::string& vSerial);
    TMatData* LookupMatData(Integer vMaterial, Integer vCategory, Integer vVariety);
    // A serial number scanned in the serials dialog that no line holds: to
    // the line of its material, category and variety (its quantity the new
    // count), else to a new line of its material.
    void LoadSerials(const TMatSerialInfo& vSerial);
    void LoadSerials(const std::vector<TMatSerialInfo>& vSerials);
    // The serial numbers of the current line, each followed by "|".
    std::string CurrentSerials() const;
    // The model's lines appended, each re-priced by the engine (its taxes
    // from the kind), read through a temporary table that goes with the
    // load whatever happens.
    void LoadFromModel(const TBilModel& vModel);
    // The distinct non-zero material ids of the lines, in row order.
    std::vector<Integer> BtmElements() const;
    bool HasDuplicateElements() const;
    // A later line of the material and unit of an earlier one adds its
    // quantity to the earlier line and goes.
    void MergeDuplicateElements();
    // |factor|, else |quantity|, else 1; 0 without a factor column.
    Currency RowFactor(Integer vRow) const;
    Currency SumFactor() const;

protected:
    // A temporary table of the bill-lines columns on the grid's
    // transaction, dropped at its end, holding the model's lines (master
    // -1); its name.
    virtual std::string DoCreateModelTable(const TBilModel& vModel, const TBilInfo& vInfo);
    // A pasted material the kind may not use is cleared; a pasted name is
    // looked up among the materials.
    void DoPasteRows(const std::vector<Integer>& Rows) override;
    // The engine's serials branch on the active row (the line filled and
    // priced from its context), also without a serials column.
    void RunSerialsBranch();
    // One serial of LoadSerials, inside the caller's update block.
    void AddSerialLine(const TMatSerialInfo& vSerial);

public:
    // -- end of the price and save sections

protected:
    // ---- hooks (descendants, also in other modules, override them)
    // Quantity prices apply: the kind's document class is the sale class.
    virtual bool DoUseQntPrices();
    // Taxes are computed: a kind with a tax account and a direction.
    virtual bool DoUseTaxes();
    // After the tax columns were made.
    virtual void DoTaxColsInit() {}
    // The grid offers re-pricing.
    virtual bool DoGetUseApplyPrice() { return true; }
    // The sums of the active line's tax-rate and tax-amount columns.
    virtual Currency ActiveSumTaxRates();
    virtual Currency ActiveSumTaxes();
    // The active line into a bill-line record; nothing in the base.
    virtual void ActiveToBand(TBtmBand& /*vBand*/) {}
    // The kind's direction (1 without a kind) and tax region (0).
    virtual Integer BtmDirection();
    virtual Integer BtmRegion();
    // The direction of the taxes that get columns: BtmDirection. A grid of
    // the lines of another bill (a return, a note) taxes them as that bill.
    virtual Integer TaxColsDirection() { return BtmDirection(); }
    virtual bool DscColsReadOnly() { return false; }
    // What makes the material contexts; TMatData in the base.
    virtual TMatDataClass DoGetMatDataClass() const;
    virtual bool DoGetAllowEmptyQnt() { return false; }
    virtual bool DoCheckDiscountRate() { return true; }
    // After LoadFromModel read the model's table, before the table goes.
    virtual void DoLoadFromModel(const std::string& /*vTable*/, const TBilModel& /*vModel*/) {}
    virtual void DoMultiple(Currency /*vValue*/, bool /*vIsPercent*/) {}
    // The row's quantity cell; 0 without one.
    virtual Currency RowQnt(Integer vRow) const;

    // ---- the bases' hooks
    void DoInitDBInfo() override;
    void DoMunimentChanged() override;
    void DoBeforeEdit(TprmEditAction Action, Integer Parameter) override;
    bool CanEdit(Integer Row, Integer Col) override;
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    void DoIndicatorClick(Integer Row, TprmRow* RowObject, TPoint Point) override;
    void DoCellChanged(TprmCustomColumn* Column, TprmGridCell* Cell) override;
    void DoRequestAdd(Integer Delta) override;
    void DoFormulaCreated(TprmFormula& Formula) override;
    bool ForceWriteGrid() override { return true; }
    // The other lines take the deleted line's share of the bill's discount.
    void DoRowDeleted(Integer Row) override;

    // ---- set-up by the kind
    void InitBtmDescriptors(TstcBaseBillMuniment& vKind);
    void InitTaxCols(TstcBaseBillMuniment& vKind);

    // ---- the engine's steps (stcGridsBaseCells.cpp)
    // The unit price of a material just chosen for the active line.
    double NewMaterialPrice(const TMatData& vData);
    // The price written, then the account discount and the tax rates.
    void ApplyNewPrice(double vPrice, const TMatData& vData);
    // The quantity price of the active line's material, category and size
    // in the bill currency, rounded to four decimals.
    double ActiveQntPrice(Integer vMaterial);
    // The price-list value of (material, list, unit) in the base currency
    // as the cache holds it (ten-thousandths).
    double PriceListValue(Integer vMaterial, Integer vPrice, Integer vUnit);
    // The material, unit, category and variety cells from the context.
    void FillMaterialCells(const TMatData& vData);
    // The four discount and increment cells 0 on an e-invoiced kind that
    // rounds its tax.
    void ResetEInvoiceDiscounts();
    void BarcodeChanged(TprmGridCell* vCell);
    void MaterialChanged();
    void UnitChanged();
    void SerialsChanged();
    void DescriptorChanged();
    // RecalcActiveLine without the shares of the bill's discount.
    void RecalcActiveAmounts();
    // Every line's share of the bill's discount shown (a line of no share
    // shows its tax again without one, once a discount was shown).
    void ShowBillDiscount();
    // The lines that share the bill's discount (every line, in the grid's
    // order) and each one's share.
    std::vector<Currency> BillDiscountShares(std::vector<Integer>& vRows) const;
    // The active line's total without a share of the bill's discount.
    Currency ActiveUndiscountedTotal();
    // The active line's taxes of its pre-tax amount less vShare, and its total.
    void ShowActiveDiscountedTax(Currency vShare);
    // The active line's taxes and total again without a share.
    void ShowActiveUndiscountedTax();
    // The drawn columns repainted.
    void InvalidateDrawnColumns();
    // The row's context; the old one stays in MatItems.
    void SetActiveMatData(TMatData* vData);
    TstcAgent* StcAgent() const;

    bool FInitTaxes = false;
    std::unique_ptr<TMatClassesItems> FMatClasses;
    std::unique_ptr<TMatPriceItems> FMatPrices;
    std::unique_ptr<TMatDataItems> FMatItems;
    Currency FBilCost;
    TDateTime FBilDate;
    Integer FBilAccount = 0;
    std::unique_ptr<TCustomDisplay> FDisplay;
    TCurrencyInfo FCurInfo;
    Integer FBilWarehouse = 0;
    bool FIgnoreEmptyPrices = false;
    TStateEX FRoundTax;
    TCurInfArray FCurArr;
    TprmCustomColumn* FMDscCol = nullptr;
    Integer FMDscID = 0;
    // How deep the e-invoice tax rounding has re-run the engine on a line.
    Integer FRoundDepth = 0;
    // The bill's discount the lines share; whether their taxes show shares
    // of one, and while ShowBillDiscount runs.
    Currency FBillDiscount;
    bool FDiscountShown = false;
    bool FShowingDiscount = false;
    // By tax id: [0] the rate columns, [1] the amount columns.
    std::array<TTaxCols, 2> FTaxCols;
};
