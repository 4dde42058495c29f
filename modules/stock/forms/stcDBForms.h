#pragma once

// The document forms of the stock screens (unit stcDBForms).
//
// TstcMunimentForm is the base of every stock document screen (bills here,
// the order forms of the orders module): on top of the accounting document
// form it collects the payment of a new document inside the save
// (FInternalPay, written after the lines and before the commit, printed
// only after the commit), keeps the e-invoice state of the loaded document
// (TEinvData), clears a document with the tax authority through its kind's
// e-invoice driver, loads bill models and sends the kind's notices after a
// post or a lock.
//
// TstcBilMunimentForm binds a bill screen to "Bills": the row it reads with
// its line count and e-invoice, the computed header columns it writes
// (totals, rounding, line count), the parameters it offers the lines grid
// and the checks, the refusals of edits and deletes (a bill made from
// another document, an e-invoiced bill, a bill with lines the user cannot
// see, a bill of a closed tax period) and the validators of a post. The
// concrete screen places the header controls (named "AccEdit",
// "WarehouseEdit", "DateEdit" ... bound to the "Bills" columns) and hands
// its lines grid over once with SetItemsGrid. The whole save is one
// transaction of the data form: header, lines with their voucher (the grid),
// internal payment; any error rolls all of it back and leaves the form in
// its edit state with the user's entries.
//
// The dialogs the forms open go through stcDBForms::Dialogs(); an empty hook
// answers as a cancelled dialog. Main thread only.

#include "modules/stock/agent/stcClasses.h"

#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/forms/vqaDBForms.h"

#include "framework/objects/prmClassesEntities.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkTypes.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TBilModel;
class TkvcSQLCommand;
class TLabelItems;
class TManagedParams;
class TMatData;
class TPaymentMuniment;
class TprmCustomColumn;
class TkvcSQLTransaction;
class TPopupMenu;
class TstcBaseBillMuniment;
class TstcBaseGrid;
class TstcBilItemsGrid;
class TstcBilMunimentForm;
class TWinControl;

// The e-invoice state of a loaded document.
struct TEinvData {
    Integer ID = 0; // 0: the document has no e-invoice
    std::string Number;
    bool IsStandard = false;
    std::string Status1;
    TDateTime Date = 0;
    bool Validate = false;
    bool Reported = false;
    Int64 Tag = 0;

    // The "Einv..." columns of the command's current row (null reads as 0 or
    // empty), and Tag from vTagFld when it is given.
    void Load(TkvcSQLCommand& vCommand, const std::string& vTagFld = {});
    void Clear() { *this = TEinvData(); }
    // "" without an e-invoice; else "msgReported", "msgValidate" or
    // "msgNotReported", translated.
    std::string Caption() const;
    // The date "yyyy-mm-dd hh:nn:ss" when reported or validated, else "Error".
    std::string Text() const;
    // clNone without an e-invoice; light green reported standard, light cyan
    // reported simplified, maroon not reported.
    TColor Color() const;
    // With an e-invoice: one label at row vRow, Caption over Text on Color
    // in Color's opposite text colour; nothing without one.
    void RegisterLabel(TLabelItems& vItems, Integer vRow) const;
};

namespace stcDBForms {

// Message ids of the forms' refusals, shown translated.
inline constexpr std::string_view MsgErrorRefID = "stocks->msgErrorRefID";
inline constexpr std::string_view MsgEinvoice = "stocks->msgEinvoice";
inline constexpr std::string_view MsgErrTaxPeriod = "stocks->msgErrTaxPeriod";
inline constexpr std::string_view MsgCreateEInvoice = "stocks->msgCreateEInvoice";
inline constexpr std::string_view MsgRecalcTaxes = "stocks->msgRecalcTaxes";

// The translated message in an error box.
void ShowError(std::string_view vMsgID);

// The bill form's privileges after the document bases' ones, in order (the
// price types' names follow "PriceAccount", then the two production grids).
inline constexpr const char* BillPrivileges[] = {
    "BarcodePrint",    "PrintMaterials",   "BilDescriptors",  "EditBilDescriptors",  "CancelBilDescriptors",
    "BilAccount",      "BilAccMaterial",   "BilDate",         "BilAccDealer",        "BilWarehouse",
    "BilBranch",       "BilSubAccount",    "BilDiscount",     "BilDiscountRate",     "BilCommission",
    "BilCur",          "BilEqu",           "BilDoc",          "BilNote",             "BilToWarehouse",
    "BilToBranch",     "LockBill",         "ImportBill",      "ImportFromBill",      "SelectSaleMaterials",
    "BilESign",        "BilItemsGrid",     "BtmUntSize",      "BtmSize",             "BtmPrice",
    "BtmPreTotal",     "BtmPreTax",        "BtmTaxRate",      "BtmTax",              "BtmDiscountRate",
    "BtmDiscount",     "BtmIncrementRate", "BtmIncrement",    "BtmFactor",           "BtmCurTotal",
    "_BtmTotalPrice",  "BtmDiffCost",      "_ExtCostCol",     "_MatCostPriceCol"};

// The dialogs the document forms open, process-wide; the stock screens fill
// them, tests answer them. An empty hook answers false (a cancelled dialog).
struct TFormDialogs {
    // The amount of a new document's internal payment: Require is set; the
    // dialog sets Paid, PayMun and Partial; true for OK.
    std::function<bool(TInternalPayData& Data)> PayInternal;
    // The bill descriptors of a saved bill of kind Kind.
    std::function<bool(Integer Kind, Int64 BilID)> EditBilDescriptors;
    // The change to give back (paid minus due) for the payment kind PayMun.
    std::function<void(Integer PayMun, Currency Change)> PayBack;
    // The material picker: the chosen material ids.
    std::function<bool(std::vector<Integer>& Materials)> SelectMaterials;
    // The sale-materials picker of a new sale bill, filling the form's
    // lines grid; true when it closed with OK.
    std::function<bool(TstcBilMunimentForm& Form)> SelectSaleMaterials;
    // The choice of one of bill kind BillKind's payment kinds (Direction 0:
    // all, else only kinds of that direction); true with a kind in PayMun.
    std::function<bool(Integer BillKind, Integer Direction, Integer& PayMun)> SelectMunPayment;
    // The bill picker of bill kind Kind: the chosen bill's id, 0 for none.
    std::function<Int64(Integer Kind)> SelectBill;
    // The bill picker of account Account: true with a bill in ID (and its kind).
    std::function<bool(Integer Account, Int64& ID, Integer& Kind)> SelectAccBill;
    // The import of bill lines from a file into the grid.
    std::function<bool(TstcBaseGrid& Grid)> ImportBill;
};
TFormDialogs& Dialogs();

// What a kind's e-invoice driver does to clear a document: the e-invoice of
// document vBilID created (and sent) on vTransaction; false when it failed.
// A driver class implements it beside TstcEInvoice.
class IEInvoiceCreator {
public:
    virtual bool CreateEInvoice(TkvcSQLTransaction& vTransaction, Int64 vBilID) = 0;

protected:
    ~IEInvoiceCreator() = default;
};

// The tax period of a date for periods of vMonths months counted from
// January: (year x 12 + month - 1) div vMonths. 0 for vMonths 0.
Integer TaxPeriodOf(TDateTime vDate, Integer vMonths);

} // namespace stcDBForms

class TstcMunimentForm : public TvqaMunimentForm {
public:
    TstcMunimentForm();
    ~TstcMunimentForm() override;
    std::string ClassName() const override { return "TstcMunimentForm"; }

    // The form's kind as a bill kind; nullptr when it is none.
    TstcBaseBillMuniment* GetMunItem();
    // The currency of the document: the base currency here.
    virtual TCurrencyInfo BillCur();
    // The document's net value in its currency: 0 here.
    virtual Currency BillCurValue() { return Currency(); }
    // BillCurValue x BillCur.Equ to four decimals.
    Currency BillValue();
    // |BillCurValue| rounded by the kind's RoundText.
    Currency InternalBillCurValue();
    TEinvData* EinvData() { return &FEinvData; }
    const TInternalPayData& InternalPay() const { return FInternalPay; }
    TPopupMenu* ReportPopupMenu() const { return FReportPopupMenu.get(); }
    // Payments linked to the document's journal (browse state only).
    const TDataKeyArray& JurPayments() const { return FJurPayments; }
    const TManagedParams* PluginParams() const { return FPluginParams.get(); }

    // The e-invoice of document vBilID through the kind's driver when the
    // driver's environment is in production (and, with journal locking, the
    // journal is locked); "msgCreateEInvoice" when the driver fails.
    virtual void DoClearance(Int64 vBilID);
    virtual void ClearanceClick(TObject* Sender);
    // The model picker; a bill model goes to DoLoadModel.
    void ModelClick(TObject* Sender);
    virtual void InsertMaterialsClick(TObject* Sender);
    virtual void BarcodePrintClick(TObject* Sender);
    virtual void PrintMaterialsClick(TObject* Sender);
    // The kind's notices for a new or an edited document.
    virtual void ProcessAgenda(bool vNew);

    // The signature of the saved document (browse state) in bond group vName ("Data" of
    // the document's id), bound to the document's content hash vHash: the
    // signature dialog starts from the stored picture when it still verifies
    // against vHash; OK with a picture stores it, Clear deletes this
    // document's signature, Cancel changes nothing.
    virtual void ProcessESign(const std::string& vName, const std::string& vHash);

    // A payment of kind vPayMun for the saved document (browse state) through
    // the kind's own dialog; once one was made the account's balance is read
    // again, DoPaymentsChanged runs and the record is read again. Nothing on
    // a new or edited document, without the kind or for a kind that is no
    // payment kind.
    void RunPayments(TPaymentMuniment* vPayMun);
    void RunPayments(Integer vPayMun);
    // The tagged commands of the payment links: the link's tag is a payment
    // kind (PaymentsClick) or an index into JurPayments (ViewPaymentClick,
    // which opens that payment in its kind's screen; an index outside the
    // list does nothing).
    virtual void PaymentsClick(Int64 vTag);
    virtual void ViewPaymentClick(Int64 vTag);
    // The payment-kind choice of the bill kind (all directions), then RunPayments.
    virtual void SelectPaymentsClick(TObject* Sender);

    // The information labels of the loaded document, rows 0 to 5: number,
    // reference vRefID, user, creation time vCreateDate, the hidden-lines
    // warning and the workflow stage.
    void BuildLabelItems(TLabelItems& vItems, Int64 vRefID, TDateTime vCreateDate);
    // With "AccBalances", account vAcc's balance with the base currency's
    // code at row vFromRow; with "MatBalances", the stock of vMatData (not a
    // service) in warehouse vWarehouse in its unit at row vFromRow + 1 when
    // it is not 0.
    void BuildAccMatLabelItems(TLabelItems& vItems, Integer vAcc, TMatData* vMatData, Integer vWarehouse,
                               Integer vFromRow);
    // The balance of the document's account as the labels last read it;
    // reset by every write.
    const TActBalanceCache& ActBalanceCache() const { return FActBalanceCache; }

protected:
    // A lines grid a screen hands over takes the form's read-only state and
    // its kind; once, before use. Nothing for nullptr.
    void PrepareItemsGrid(TstcBaseGrid* vGrid);
    virtual void DoPaymentsChanged() {}
    virtual void DoInsertMaterials(const std::vector<Integer>& /*vMaterials*/) {}
    // False: a document made from another one is neither edited nor deleted.
    virtual bool DoAcceptChangeRefID() { return false; }
    virtual std::string ModelGuids() { return "Bill,Quotation"; }
    virtual Integer DoGetModelElement() { return 0; }
    virtual void DoLoadModel(TBilModel& /*vModel*/) {}
    // Prints a written payment whose kind prints automatically; runs after
    // the commit only.
    virtual void DoPrintPayment(Int64 vPayID, Integer vPayMun);
    // The material printers' reports of the saved document.
    void PrintMaterials();
    // The internal payment of document vID inside the save; its id or 0.
    Int64 ProcessInternalPay(Int64 vID);

    std::string SupportLangSource() override { return "stocks"; }
    void DoLoadID(Int64 vID) override;
    void DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void DoExecuteDBAction(TprmDBAction Action, TprmDBState OldState) override;
    void DoBuildLinks(TprmDBState State) override;
    void DoJournalLocked(bool vAuto) override;
    // A refused save of a new document leaves it without the journal its
    // rolled-back insert made, so that the next save makes one again.
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoPostError(const std::exception& E) override;
    void BuildReportsMenu(TprmDBState State);
    // FJurPayments of the loaded document in browse state, else empty.
    void LoadJurPayments(TprmDBState State);

    TInternalPayData FInternalPay;
    TEinvData FEinvData;
    TActBalanceCache FActBalanceCache;

private:
    std::unique_ptr<TPopupMenu> FReportPopupMenu;
    TDataKeyArray FJurPayments;
    // A post queued the saved document's read back, which reads its
    // payments: the links built before it leave them unread. Taken by the
    // first links built after the post; a post that reads nothing back
    // (refused, or ending in another state) leaves it clear.
    bool FPaymentsOnReadBack = false;
    std::unique_ptr<TManagedParams> FPluginParams;
    // The journal the document had before the running save.
    Int64 FJournalBeforePost = 0;
    // A payment written by the save that prints once the save committed.
    Int64 FPrintPayID = 0;
    Integer FPrintPayMun = 0;
};

class TstcBilMunimentForm : public TstcMunimentForm {
public:
    TstcBilMunimentForm();
    std::string ClassName() const override { return "TstcBilMunimentForm"; }

    TstcBilItemsGrid* ItemsGrid() const { return FItemsGrid; }
    // The lines grid takes the form's read-only state; once, before use.
    void SetItemsGrid(TstcBilItemsGrid* vGrid);
    virtual void WriteItems() {}
    std::string AccountField() override { return "BilAccount"; }

    // The bill's currency and rate: the screen's "CurEdit" and "EquEdit"
    // when it has them, else the loaded bill's ("BilCur", "BilEqu"), else
    // the form's default currency (the kind's, the user's, the base one).
    TCurrencyInfo BillCur() override;
    // The lines grid prices in BillCur (a screen calls it when its currency
    // or rate edit changes; a new, a read and a saved bill call it too).
    void BillCurChanged();
    Currency BillCurValue() override;
    // The bill's total as it will be stored: the lines' totals with their
    // VAT as ItemsStoredTax gives it (on the debit side for a kind of
    // direction 1, on the credit side for -1, else 0).
    Currency BilCurDebit();
    Currency BilCurCredit();
    Currency BilDebit();
    Currency BilCredit();
    Currency BillCurDiscount();
    // Net minus net rounded by the kind's RoundText; 0 without one.
    Currency BilRound();
    Currency ItemsDiscount();
    Currency ItemsPreTax();
    Currency ItemsPreTotal();
    Currency ItemsTotal();
    Currency ItemsTax();
    // The lines' VAT as the bill will store it: with a header discount,
    // each taxed line is taxed again on its taxable amount less its share
    // of the discount, as the bill writer does when it saves; ItemsTax
    // without one.
    Currency ItemsStoredTax();
    // The header as the other parts see it, from the form's parameters.
    TBilInfo BilInfo();
    // The lines grid takes the header discount (SetBillDiscount): shown at
    // once with vShow, else only kept.
    void ShowBillDiscount(bool vShow);

    TDateTime BilCreateDate() const { return FBilCreateDate; }
    Currency BilCost() const { return FBilCost; }
    Int64 BilRefID() const { return FBilRefID; }
    Integer BilCount() const { return FBilCount; }
    const std::string& BaltLinks() const { return FBaltLinks; }
    const std::string& DscdText() const { return FDscdText; }
    const std::string& Uploads() const { return FUploads; }
    const std::string& BilRefUID() const { return FBilRefUID; }

    // ---- the links' commands (stcDBFormsLinks.cpp); each does nothing
    // without what it needs (a saved bill, the lines grid, a dialog hook)
    void SelectBillClick(TObject* Sender);
    // Asks a factor ("10%": ten percent) for every quantity; 0 or no number
    // changes nothing.
    void MultipleClick(TObject* Sender);
    // Asks a discount to spread over the lines ("%": a percentage, "#":
    // before tax).
    void TotalDiscountClick(TObject* Sender);
    void stcESignClick(TObject* Sender);
    void ImportBillClick(TObject* Sender);
    void ImportFromBillClick(TObject* Sender);
    void ViewBilAuditsClick(TObject* Sender);
    void SerialsClick(TObject* Sender);
    void DescriptorsClick(TObject* Sender);
    void SelectSaleMaterialsClick(TObject* Sender);
    // The sale-materials picker over the lines grid: closed with OK the bill
    // is posted at once (a refused post leaves it open with its lines),
    // otherwise the lines grid takes the focus.
    void SelectSaleMaterials();
    // The last upload's stored file when the gateway "vqFiler" keeps it.
    void viewWebBillClick(TObject* Sender);
    void ViewParentJournal(Int64 vTag);
    // The alteration document vTag in its kind's screen.
    void BilAlterClick(Int64 vTag);
    // The track-and-trace commands of the lines grid; a refusal is shown.
    void sfdaTransferCancelClick(TObject* Sender);
    void sfdaUploadPackageClick(TObject* Sender);
    void sfdaQueryPackageClick(TObject* Sender);
    void sfdaDownloadPackageClick(TObject* Sender);
    void sfdaBondsClick(TObject* Sender);
    // F6: the bill serials of the lines, inserting allowed.
    void KeyDown(Word& Key, TShiftState Shift) override;
    // "evntBillInsertMaterial" (ID, Name, Qnt): a line after the last one.
    void ProcessEvent(const std::string& EventName, const std::shared_ptr<IMiscParams>& Params,
                      bool& Handled) override;

protected:
    virtual std::string DoGetSourceTable() { return "Bills"; }
    // The server's date the tax period of an edit is compared with.
    virtual TDateTime DoGetServerDate();
    // After the lines of another bill were imported; nothing here.
    virtual void DoImportFromBill(Int64 /*vID*/, Integer /*vKind*/) {}
    // Opens the address of a stored upload (the desktop's program).
    virtual void DoOpenWebBill(const std::string& vURL);
    // The bill's own links after the document bases' ones.
    void DoBuildLinks(TprmDBState State) override;
    void stcBuildLinks(TprmDBState State);

    void InitDBInfo(TprmDBInfo& Info) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoMunimentChanged() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoStartUp() override;
    void DoEndReadingData(Int64 vID) override;
    void DoFocuseDefaultControl() override;
    void DoParamsUpdated() override;
    void DoLoadModel(TBilModel& vModel) override;
    void DoInsertMaterials(const std::vector<Integer>& vMaterials) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoAfterPost(TprmDBState OldState) override;
    void DoJournalLocked(bool vAuto) override;
    bool DoCheckHiddenItems() override;
    void DoPreviewReport() override;
    void DoPrintReport() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;

    // The named child control; nullptr when the screen has none.
    TWinControl* NamedControl(const std::string& vName);
    // A new bill's "CurEdit" and "EquEdit", when empty, show the default
    // currency and its rate.
    void ShowDefaultCurrency();
    // A saved bill in browse state is edited from the Edit button too (its
    // click asks for the edit, which the refusals above may refuse).
    void EnableEditOfSavedBill();
    // The lines the grid holds that are not empty.
    Integer ItemsCount();

private:
    Currency ColumnTotal(TprmCustomColumn* vColumn);

    TstcBilItemsGrid* FItemsGrid = nullptr;
    // The currency stored with the loaded bill; none for a new one.
    TCurrencyInfo FBilCur;
    TDateTime FBilCreateDate = 0;
    Currency FBilCost;
    Int64 FBilRefID = 0;
    Integer FBilCount = 0;
    std::string FBaltLinks;
    std::string FDscdText;
    std::string FUploads;
    std::string FBilRefUID;
};
