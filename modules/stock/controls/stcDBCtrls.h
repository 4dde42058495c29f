#pragma once

// The stock module's data-aware controls (unit stcDBCtrls): the data, report
// and entitlement form bases; the material, bill-element and batch look-up
// edits with their balance drop-down and browse window; the look-up edits of
// the other stock tables and the fixed-item boxes; the material price popup
// of a bill line's price cell; and the report filter kinds of the stock
// fields.
//
// Limits: every material look-up keeps the user's departments; warehouses
// too unless broker or all-department warehouses are asked for, and a user
// who is no administrator is held to his default warehouse when he has one.
// What the user types reaches SQL only as bound values (the words also as
// one bound text array for the match score), with the LIKE wildcards
// escaped.
//
// The unit registers, once when the library loads: the edit classes by name,
// the descriptor type 300 "Element" sub-type "Materials" (the bill-element
// edit), and the filter kinds 80-82, 60-63, 70, 71, 75-78 and 89 in that
// order.
//
// Main thread only; every statement runs on the ERP session's transaction.

#include "modules/stock/agent/stcClassesPrices.h"
#include "modules/stock/agent/stcClassesUnits.h"
#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/controls/stcDBCtrlsTags.h"

#include "modules/accounting/controls/vqaDBCtrlsBases.h"

#include "modules/documents/vqrCtrls.h"
#include "modules/documents/vqrDBCtrls.h"

#include "core/model/vqeFilters.h"
#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeDscEdits.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsDropGrids.h"
#include "framework/dbcontrols/prmDBEditDroopy.h"
#include "framework/dbcontrols/prmDateFilters.h"
#include "framework/grids/prmColumns.h"
#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlSet.h"

#include <memory>
#include <string>
#include <vector>

class IMiscParams;
class TSeedItem;

namespace stcDBCtrls {

// The filter kinds' ids, stored in saved filter lists: they never change.
inline constexpr Integer BatchFilterID = 60;
inline constexpr Integer WarehouseFilterID = 61;
inline constexpr Integer CategoryFilterID = 62;
inline constexpr Integer VarietyFilterID = 63;
inline constexpr Integer BilDocFilterID = 70;
inline constexpr Integer BilNoteFilterID = 71;
inline constexpr Integer BtmDocFilterID = 75;
inline constexpr Integer BtmNoteFilterID = 76;
inline constexpr Integer BilFromEDateFilterID = 77;
inline constexpr Integer BilToEDateFilterID = 78;
inline constexpr Integer MatDscFilterID = 80;
inline constexpr Integer BilDscFilterID = 81;
inline constexpr Integer BtmDscFilterID = 82;
inline constexpr Integer BatchSalePayFilterID = 89;

// The privilege that shows balances in the material look-ups.
inline constexpr const char* sMatBalancesPrivilege = "MatBalances";
// The privilege of the cost row of the price popup.
inline constexpr const char* sPriceCostPrivilege = "PriceCost";

// The warehouse of a document form's parameters: the first non-zero of
// "BilWarehouse", "BilFromWarehouse", "OrdWarehouse", "OrdFromWarehouse";
// 0 when none is (or for no bag).
Integer DocumentWarehouse(const IMiscParams* vParams);

// The lookup window over "Materials" (key, name, code and parent) with the
// caller's extra condition, shown modally on the session's transaction. OK on
// a row: true with the chosen id and its text; OK with no row, any other close
// or no session: false, id 0 and an empty text. Pending window messages are processed after the window closes.
bool MatLookup(Integer& vID, std::string& vText, const std::string& vWhere = {});

} // namespace stcDBCtrls

// ---------------------------------------------------------------- form bases

class TstcDBForm : public TvqrDBForm {
public:
    std::string ClassName() const override { return "TstcDBForm"; }

protected:
    std::string SupportLangSource() override { return "stocks"; }
};

// The filters grid sits 20 pixels lower than on the documents' report form.
class TstcReportForm : public TvqrReportForm {
public:
    std::string ClassName() const override { return "TstcReportForm"; }

protected:
    void DoUpdateFiltersGridBoundsRect(TRect& vRect) override;
};

// The base of the entitlement dialogs.
class TEnttForm : public TstcForm {
public:
    std::string ClassName() const override { return "TEnttForm"; }

    // The privilege that allows changing an entitlement's date.
    static constexpr const char* sChangeDatePrivilege = "EntitlementsCard.Edit";

    // Changes the date of entitlement vID after the user picked a new one and
    // confirmed it: the row's "EnttDate" and one activity record, in one
    // transaction of the form. True only when the row was written. False at
    // once, asking nothing, for id 0, an empty date or a user without the
    // change right; false when the user cancels the picker (vDate unchanged)
    // or declines (vDate keeps the picked date); false, nothing written, when
    // no entitlement has that id. Database errors propagate.
    bool UpdateEntiDate(Int64 vID, TDateTime& vDate);
};

// ---------------------------------------------------------------- the balance column, drop-down and browse window

// A material's balance (TvqaBalanceColumn).
class TprmMatBalanceColumn : public TvqaBalanceColumn {
public:
    std::string ClassName() const override { return "TprmMatBalanceColumn"; }
};

// The drop-down of the material and batch look-ups: with "MatBalances" a
// balance column "الرصيد" (60 pixels) after the framework's code and name.
class TstcBalanceDroopyGrid : public TprmDBEditDroopyGrid {
public:
    using TprmDBEditDroopyGrid::TprmDBEditDroopyGrid;
    std::string ClassName() const override { return "TstcBalanceDroopyGrid"; }
    TprmMatBalanceColumn* BalanceCol() const { return FBalanceCol; }

protected:
    void CreateColumns() override;
    void DoLoadItem(TkvcSQLCommand& vCommand) override;

    TprmMatBalanceColumn* FBalanceCol = nullptr;
};

// The browse window of the material and batch look-ups: with "MatBalances"
// the signed balance ("_BalanceCol", 80 pixels).
class TBtmElementBrowseForm : public TvqBrowseForm {
public:
    std::string ClassName() const override { return "TBtmElementBrowseForm"; }
    TprmMatBalanceColumn* BalanceCol() const { return FBalanceCol; }

protected:
    void InitControls() override;
    void DoRegisterItem(TkvcSQLCommand& CMD, Integer Index) override;

    TprmMatBalanceColumn* FBalanceCol = nullptr;
};

// ---------------------------------------------------------------- material look-ups

// Materials ("viewMatElements") of the user's departments with their total
// balance; every typed word must occur in the search data; ordered by the
// match score of code and name, then by code.
class TMaterialsEdit : public TvqeElementsEdit {
public:
    TMaterialsEdit();
    std::string ClassName() const override { return "TMaterialsEdit"; }
    Integer DroopyWidth() const override;

protected:
    void DoDataChanged(Integer vData) override;
    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetChainGuid() override { return "Materials"; }
    void DoEnter() override;
};

// Fixed assets only.
class TstcAssetsEdit : public TMaterialsEdit {
public:
    std::string ClassName() const override { return "TstcAssetsEdit"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// Services ("viewMatServices") of the user's departments; the element edit's
// own search (no balance).
class TMatServicesEdit : public TvqeElementsEdit {
public:
    TMatServicesEdit();
    std::string ClassName() const override { return "TMatServicesEdit"; }

protected:
    void DoDataChanged(Integer vData) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    void DoEnter() override;
};

// The material of a document line: limited by element group, by the line's
// direction and by the asset flag; the balance is that of the document's
// warehouse when its form has one, else the total.
class TBtmElementsEdit : public TvqeElementsEdit {
public:
    TBtmElementsEdit();
    std::string ClassName() const override { return "TBtmElementsEdit"; }
    Integer DroopyWidth() const override;

    Integer MatGroup() const { return FMatGroup; }
    void SetMatGroup(Integer Value) { FMatGroup = Value; }
    // -1, 0 or 1: the direction of the document line.
    Integer Diretion() const { return FDiretion; }
    void SetDiretion(Integer Value) { FDiretion = Value; }
    bool HideAssets() const { return FHideAssets; }
    void SetHideAssets(bool Value) { FHideAssets = Value; }
    // The warehouse of the data form the edit is on (DocumentWarehouse of its
    // parameters); 0 without a data form.
    Integer FilterWarehouse() const;

protected:
    void DoDataChanged(Integer vData) override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    std::string DoGetAddNewGuid() override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetChainGuid() override { return "Materials"; }
    void DoEnter() override;
    // Asks the stock agent for the material's information panel.
    virtual void DoShowInfo(Integer vID);

private:
    Integer FMatGroup = 0;
    Integer FDiretion = 0;
    bool FHideAssets = false;
};

// The same with the balance drop-down and browse window.
class TExBtmElementsEdit : public TBtmElementsEdit {
public:
    std::string ClassName() const override { return "TExBtmElementsEdit"; }
    TvqBrowseFormClass BrowserClass() override { return TvqBrowseFormClass::Of<TBtmElementBrowseForm>(); }

protected:
    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;
};

// Batches ("viewBatches", by name) with their balance of one material;
// Filtered keeps the batches with lines of it. A typed word also matches the
// batch's note.
class TstcBatchesEdit : public TvqeElementsEdit {
public:
    TstcBatchesEdit();
    std::string ClassName() const override { return "TstcBatchesEdit"; }
    Integer BtmElement() const { return FBtmElement; }
    void SetBtmElement(Integer Value) { FBtmElement = Value; }
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool Value) { FFiltered = Value; }
    TvqBrowseFormClass BrowserClass() override { return TvqBrowseFormClass::Of<TBtmElementBrowseForm>(); }

protected:
    std::unique_ptr<TprmEditDroopyGrid> CreatePopupGrid() override;
    void DoUpdateSQL(const std::string& vText, Integer vOffset, Integer vCount, bool vDroopy,
                     TSQLGather& vGather) override;
    void DoGatherSQL(TSQLGather& vGather) override;
    std::string DoGetChainGuid() override { return "Batches"; }

private:
    Integer FBtmElement = 0;
    bool FFiltered = false;
};

// The materials tree with departments, use and balances; chain "Materials".
class TstcMaterialsTree : public TvqeElementsTree {
public:
    TstcMaterialsTree();
    std::string ClassName() const override { return "TstcMaterialsTree"; }
};

// ---------------------------------------------------------------- other stock look-ups

// Units; with a material, only the units defined for it.
class TUnityEdit : public TvqeLookupEdit {
public:
    TUnityEdit();
    std::string ClassName() const override { return "TUnityEdit"; }
    Integer BtmElement() const { return FBtmElement; }
    void SetBtmElement(Integer Value) { FBtmElement = Value; }
    using TvqeLookupEdit::SetInfo;
    // Shows the unit's name with its id, reading nothing.
    void SetInfo(const TUnityInfo& vInfo);

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FBtmElement = 0;
};

enum TPricesLeachItem : int { plManual, plAuto, plCalc };
using TPricesLeach = TSet<TPricesLeachItem>;
enum TSysPricesItem : int { spCost, spAccount };
using TSysPrices = TSet<TSysPricesItem>;

// Price kinds; the cost (-1) and per-account (-2) kinds only when SysPrices
// holds them.
class TPricesEdit : public TvqeLookupEdit {
public:
    TPricesEdit();
    std::string ClassName() const override { return "TPricesEdit"; }
    TPricesLeach PriceLeach() const { return FPriceLeach; }
    void SetPriceLeach(TPricesLeach Value) { FPriceLeach = Value; }
    TSysPrices SysPrices() const { return FSysPrices; }
    void SetSysPrices(TSysPrices Value) { FSysPrices = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    TPricesLeach FPriceLeach;
    TSysPrices FSysPrices;
};

class TVarietiesEdit : public TvqeLookupEdit {
public:
    TVarietiesEdit();
    std::string ClassName() const override { return "TVarietiesEdit"; }
};

// Categories; with a material, its category and those below it.
class TCategoriesEdit : public TvqeElementsEdit {
public:
    TCategoriesEdit() { SetTableName("Categories"); }
    std::string ClassName() const override { return "TCategoriesEdit"; }
    Integer BtmElement() const { return FBtmElement; }
    void SetBtmElement(Integer Value) { FBtmElement = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    Integer FBtmElement = 0;
};

// Warehouses: broker ones or ordinary ones (Brokers); of the user's
// departments unless Brokers or FullDepartments; a user who is no
// administrator and has a default warehouse sees only that one.
class TWarehousesEdit : public TvqeElementsEdit {
public:
    TWarehousesEdit() { SetTableName("Warehouses"); }
    std::string ClassName() const override { return "TWarehousesEdit"; }
    bool Brokers() const { return FBrokers; }
    void SetBrokers(bool Value) { FBrokers = Value; }
    bool FullDepartments() const { return FFullDepartments; }
    void SetFullDepartments(bool Value) { FFullDepartments = Value; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;

private:
    bool FBrokers = false;
    bool FFullDepartments = false;
};

class TStocksEdit : public TvqeElementsEdit {
public:
    std::string ClassName() const override { return "TStocksEdit"; }
};

class TstcMatGroupsEdit : public TvqeElmGroupsEdit {
public:
    TstcMatGroupsEdit() { EmgTable = "viewMatElements"; }
    std::string ClassName() const override { return "TstcMatGroupsEdit"; }
};

// Barcodes, found exactly by code, with no drop-down of its own, no browse
// window and no add-new command.
class TMatBarcodesEdit : public TvqeLookupEdit {
public:
    TMatBarcodesEdit();
    std::string ClassName() const override { return "TMatBarcodesEdit"; }
    Integer DroopyWidth() const override;

protected:
    void DoBrowse(bool /*Smart*/, bool& Handled) override { Handled = true; }
    std::string DoGetAddNewGuid() override { return {}; }
    bool UseOnlyCode() override { return true; }
};

class TMatSerialsEdit : public TvqeLookupEdit {
public:
    TMatSerialsEdit();
    std::string ClassName() const override { return "TMatSerialsEdit"; }

protected:
    std::string DoGetAddNewGuid() override { return {}; }
    bool UseOnlyCode() override { return true; }
};

// The plain look-ups of one table each.
class TMatTaxesEdit : public TvqeLookupEdit {
public:
    TMatTaxesEdit();
    std::string ClassName() const override { return "TMatTaxesEdit"; }
};
class TMatClassesEdit : public TvqeLookupEdit {
public:
    TMatClassesEdit();
    std::string ClassName() const override { return "TMatClassesEdit"; }
};
class TMatPrintersEdit : public TvqeLookupEdit {
public:
    TMatPrintersEdit();
    std::string ClassName() const override { return "TMatPrintersEdit"; }
};
class TScalesEdit : public TvqeLookupEdit {
public:
    TScalesEdit();
    std::string ClassName() const override { return "TScalesEdit"; }
};
class TSclgEdit : public TvqeLookupEdit {
public:
    TSclgEdit();
    std::string ClassName() const override { return "TSclgEdit"; }
};
class TMbrGroupsEdit : public TvqeLookupEdit {
public:
    TMbrGroupsEdit();
    std::string ClassName() const override { return "TMbrGroupsEdit"; }
};
class TEnttWaysEdit : public TvqeLookupEdit {
public:
    TEnttWaysEdit();
    std::string ClassName() const override { return "TEnttWaysEdit"; }
};

class TstcDescriptorsEdit : public TvqeDescriptorsEdit {
public:
    TstcDescriptorsEdit() { IncludeDscGuids({"Materials"}); }
    std::string ClassName() const override { return "TstcDescriptorsEdit"; }
};
class TstcBilDescriptorsEdit : public TvqeDescriptorsEdit {
public:
    TstcBilDescriptorsEdit() { IncludeDscGuids({"Bills"}); }
    std::string ClassName() const override { return "TstcBilDescriptorsEdit"; }
};

class TstcSaleMunimentsEdit : public TvqeMunimentsEdit {
public:
    TstcSaleMunimentsEdit() { MunGuids = "SaleBill,SaleAutoProdBill"; }
    std::string ClassName() const override { return "TstcSaleMunimentsEdit"; }
};
class TstcRetSaleMunimentsEdit : public TvqeMunimentsEdit {
public:
    TstcRetSaleMunimentsEdit() { MunGuids = "RetSaleBill"; }
    std::string ClassName() const override { return "TstcRetSaleMunimentsEdit"; }
};
class TstcBuyMunimentsEdit : public TvqeMunimentsEdit {
public:
    TstcBuyMunimentsEdit() { MunGuids = "BuyBill"; }
    std::string ClassName() const override { return "TstcBuyMunimentsEdit"; }
};
class TstcRetBuyMunimentsEdit : public TvqeMunimentsEdit {
public:
    TstcRetBuyMunimentsEdit() { MunGuids = "RetBuyBill"; }
    std::string ClassName() const override { return "TstcRetBuyMunimentsEdit"; }
};
class TstcPaymentMunimentsEdit : public TvqeMunimentsEdit {
public:
    TstcPaymentMunimentsEdit() { MunGuids = "stcPayments"; }
    std::string ClassName() const override { return "TstcPaymentMunimentsEdit"; }
};

// The bill kinds of the document kinds' check list.
class TBillsMunListBox : public TMunimentsListBox {
public:
    std::string ClassName() const override { return "TBillsMunListBox"; }

protected:
    void DoGatherSQL(TSQLGather& vGather) override;
};

// ---------------------------------------------------------------- boxes

// The cost methods: average (0), first in (1), last in (2).
class TstcCostWayBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TstcCostWayBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

// The tax direction: income (1), outcome (-1).
class TTaxTypeBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TTaxTypeBox"; }

protected:
    void DoCreateRuntimeItems() override;
};

enum TPrcTypeItem : int { prtSystem, prtManual, prtAuto, prtCalc };
using TPrcTypes = TSet<TPrcTypeItem>;

// The price types manual (0), automatic (1), calculated (2), those of
// PrcTypes only (all when it is empty).
class TPriceTypeBox : public TvqeDBComboBox {
public:
    std::string ClassName() const override { return "TPriceTypeBox"; }
    TPrcTypes PrcTypes() const { return FPrcTypes; }
    void SetPrcTypes(TPrcTypes Value) { FPrcTypes = Value; }

protected:
    void DoCreateRuntimeItems() override;

private:
    TPrcTypes FPrcTypes;
};

// An empty item, then the tax authority's e-invoicing agent when its driver
// is registered; the box stores the chosen item's name (empty for the first).
class TstcEInvoicesBox : public TvqeDBNameComboBox {
public:
    std::string ClassName() const override { return "TstcEInvoicesBox"; }
    // The class name of the tax authority's driver.
    static constexpr const char* sTaxAgentClass = "TZatcaEInvoice";

protected:
    void DoCreateRuntimeItems() override;
};

// No items of its own; setting ForceType clears its text.
class TstcTypeBox : public TvqeDBComboBox {
public:
    TstcTypeBox() { ReloadItems(); }
    std::string ClassName() const override { return "TstcTypeBox"; }
    bool ForceType() const { return FForceType; }
    void SetForceType(bool Value);

private:
    void ReloadItems() { SetText(""); }
    bool FForceType = false;
};

// ---------------------------------------------------------------- the price popup

// The price kinds the user may see with a material's price in a document's
// currency, and the cost last with "PriceCost".
class TDBPricesGrid : public TprmGrid {
public:
    TDBPricesGrid();
    ~TDBPricesGrid() override;
    std::string ClassName() const override { return "TDBPricesGrid"; }

    TprmCustomColumn* PrcNameCol() const { return FPrcNameCol; }
    TprmCustomColumn* PrcValueCol() const { return FPrcValueCol; }
    // The seed whose rights decide the rows; nullptr: the user's own rights.
    TSeedItem* SeedItem = nullptr;

    // The rows again for the material and unit in currency vCur at rate vEqu
    // (0 taken as 1).
    void LoadPrices(Integer vElement, Integer vUnity, Integer vCur, double vEqu);
    // The price shown in row vRow; 0 outside the rows.
    Currency RowPrice(Integer vRow) const;
    // Whether the user holds that privilege (within SeedItem when set).
    virtual bool AcceptPrice(const std::string& vPrivilege);

protected:
    void CreateColumns() override;
    void Created() override;

private:
    TprmCustomColumn* FPrcNameCol = nullptr;
    TprmCustomColumn* FPrcValueCol = nullptr;
    std::unique_ptr<TMatPriceItems> FPrices;
};

// The price list as the drop-down of a TMatPricesEdit: moving through it
// shows each row's price in the edit.
class TPopupDBPricesGrid : public TDBPricesGrid, public IDroopyControl {
public:
    std::string ClassName() const override { return "TPopupDBPricesGrid"; }
    TprmCustomEdit* Edit() const { return FEdit; }
    void SetEdit(TprmCustomEdit* Value) { FEdit = Value; }

    void DoApply();
    void DoCancel();

    // ---- IDroopyControl
    // Page Up, Page Down, End, Home and the arrows move the rows and are
    // consumed; other keys stay with the edit.
    void DropperKeyDown(Word& Key, TShiftState Shift) override;
    bool DropperMouseWheel(Integer, TShiftState, TPoint) override { return true; }
    bool IsDropped(const TControl* Control) override;
    void CloseUp(bool Accept) override;
    void Release() override;
    void DropperChanged() override {}
    QWidget* GetHandle() const override { return Widget(); }
    TSize GetSize() const override { return {Width(), Height()}; }

    bool IsPopup() const override { return true; }
    void DblClick() override;

protected:
    void Created() override;
    void DoRowChanged(Integer OldRow, Integer NewRow) override;
    void DoResetCurrentPos(Integer& Row, Integer& Col) override;

private:
    TprmCustomEdit* FEdit = nullptr;
};

// The price cell's edit: its arrow opens the material's prices in the
// document's currency, also while the edit is empty.
class TMatPricesEdit : public TprmNumberEdit {
public:
    TMatPricesEdit() { SetButtonStyle(ebsArrow); }
    std::string ClassName() const override { return "TMatPricesEdit"; }

    Integer Element = 0;
    Integer Unity = 0;
    Integer Cur = 0;
    double Equ = 0;
    TSeedItem* SeedItem = nullptr;

    // Does nothing: the text stays as typed when the list opens.
    void Correct() {}
    // The open list; nullptr when none.
    TPopupDBPricesGrid* PopupGrid() const { return FPopupGrid; }
    // The base: <Name> holds the value as Currency.
    void GatherParams(const std::shared_ptr<IMiscParams>& Params) override;

protected:
    void DoDropDown() override;
    Integer DoGetDropDownMinLength() override { return 0; }
    void DoCloseUp(bool Accept) override;

private:
    TPopupDBPricesGrid* FPopupGrid = nullptr;
};

// ---------------------------------------------------------------- filters

namespace stcDBCtrls {
inline constexpr char sBatch[] = "Batch";
inline constexpr char sBatchesEdit[] = "TstcBatchesEdit";
inline constexpr char sWarehouse[] = "Warehouse";
inline constexpr char sWarehousesEdit[] = "TWarehousesEdit";
inline constexpr char sCategory[] = "Category";
inline constexpr char sCategoriesEdit[] = "TCategoriesEdit";
inline constexpr char sVariety[] = "Variety";
inline constexpr char sVarietiesEdit[] = "TVarietiesEdit";
} // namespace stcDBCtrls

VQA_FILTER_CLASS(TstcBatchFilter, TvqaDataFilter<stcDBCtrls::sBatch, stcDBCtrls::BatchFilterID, stcDBCtrls::sBatchesEdit>);

// The field within the warehouse's tree (or, for "not equal", outside it),
// limited to the user's departments.
class TstcWarehouseFilter
    : public TvqaDataFilter<stcDBCtrls::sWarehouse, stcDBCtrls::WarehouseFilterID, stcDBCtrls::sWarehousesEdit> {
public:
    std::string ClassName() const override { return "TstcWarehouseFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;
};

VQA_FILTER_CLASS(TstcCategoryFilter,
                 TvqaDataFilter<stcDBCtrls::sCategory, stcDBCtrls::CategoryFilterID, stcDBCtrls::sCategoriesEdit>);
VQA_FILTER_CLASS(TstcVarietyFilter,
                 TvqaDataFilter<stcDBCtrls::sVariety, stcDBCtrls::VarietyFilterID, stcDBCtrls::sVarietiesEdit>);

// The text and date filters are the accounting's.
template <const char* KindName, Integer KindID> using TstcTextFilter = TvqaTextFilter<KindName, KindID>;
template <const char* KindName, Integer KindID> using TstcDateFilter = TvqaDateFilter<KindName, KindID>;

namespace stcDBCtrls {
inline constexpr char sBilDoc[] = "BilDoc";
inline constexpr char sBilNote[] = "BilNote";
inline constexpr char sBtmDoc[] = "BtmDoc";
inline constexpr char sBtmNote[] = "BtmNote";
inline constexpr char sFromEDate[] = "FromEDate";
inline constexpr char sToEDate[] = "ToEDate";
inline constexpr char sMaterials[] = "Materials";
inline constexpr char sBills[] = "Bills";
inline constexpr char sBilItems[] = "BilItems";
} // namespace stcDBCtrls

VQA_FILTER_CLASS(TstcBilDocFilter, TstcTextFilter<stcDBCtrls::sBilDoc, stcDBCtrls::BilDocFilterID>);
VQA_FILTER_CLASS(TstcBilNoteFilter, TstcTextFilter<stcDBCtrls::sBilNote, stcDBCtrls::BilNoteFilterID>);
VQA_FILTER_CLASS(TstcBtmDocFilter, TstcTextFilter<stcDBCtrls::sBtmDoc, stcDBCtrls::BtmDocFilterID>);
VQA_FILTER_CLASS(TstcBtmNoteFilter, TstcTextFilter<stcDBCtrls::sBtmNote, stcDBCtrls::BtmNoteFilterID>);
VQA_FILTER_CLASS(TstcBilFromEDateFilter, TstcDateFilter<stcDBCtrls::sFromEDate, stcDBCtrls::BilFromEDateFilterID>);
VQA_FILTER_CLASS(TstcBilToEDateFilter, TstcDateFilter<stcDBCtrls::sToEDate, stcDBCtrls::BilToEDateFilterID>);

// The document kinds of the chosen kind group.
class TstcBatchSalePayFilter : public TvqeMunGroupFilter {
public:
    std::string ClassName() const override { return "TstcBatchSalePayFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// The descriptor filters of materials (80), bills (81) and bill lines (82).
VQA_FILTER_CLASS(TstcMatDscFilter, TvqaGroupDscFilter<TstcMatDscFilter, stcDBCtrls::sMaterials, stcDBCtrls::MatDscFilterID>);
VQA_FILTER_CLASS(TstcBilDscFilter, TvqaGroupDscFilter<TstcBilDscFilter, stcDBCtrls::sBills, stcDBCtrls::BilDscFilterID>);
VQA_FILTER_CLASS(TstcBtmDscFilter, TvqaGroupDscFilter<TstcBtmDscFilter, stcDBCtrls::sBilItems, stcDBCtrls::BtmDscFilterID>);
