#pragma once

// The stock documents' screens of the stock plug-in beside the bill screen
// (stockplugBills.h), each opened by its kinds from the stock menu's
// documents group.
//
// The returns: a sale return ("RetSaleBill", seed "stcRetSaleBills"; a sale
// taken back, "SaleBackBill", seed "stcSaleBackBills", the return an
// e-invoicing firm's kinds e-invoice as a credit note) and a purchase return
// ("RetBuyBill", seed "stcRetBuyBills") are typed against the bill they
// return. The user picks that bill (its account's bills of the
// kinds a return may take back), whose lines the returns grid shows with what
// is left to return; a returned quantity carries the sold line's price,
// discount and taxes at their rates. The save, one transaction, locks the
// sold lines, refuses a quantity beyond what was sold less the earlier
// returns, writes the return as a bill referring to the sold one
// ("BilRefID") with its lines and voucher, and keeps the returned quantities
// per sold line as the return's alteration ("BilAlters", its JSON naming the
// return bill under "Bill"), from which the later returns count.

#include "modules/stock/plugin/stockplugCards.h"
#include "modules/stock/controls/stcCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"
#include "modules/stock/forms/stcDBForms.h"
#include "modules/stock/grids/stcGridsCounts.h"
#include "modules/stock/grids/stcGridsEntitlements.h"
#include "modules/stock/grids/stcGridsItems.h"
#include "modules/stock/grids/stcGridsPayments.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TSeedItems;

// The lines of the bill a return takes back. Read for a saved return (the
// form reads its own bill), it shows the sold bill's lines with the
// quantities its alteration holds; read for a picked bill, that bill's lines.
class TstockplugReturnGrid : public TstcSalesBackGrid {
public:
    // vTaxDirection: the direction of the taxes the returned bill was taxed
    // with (-1 a sale's output taxes, 1 a purchase's input taxes).
    explicit TstockplugReturnGrid(Integer vTaxDirection) : FTaxDirection(vTaxDirection) {}
    std::string ClassName() const override { return "TstockplugReturnGrid"; }

    // The lines of bill vSold for a new return.
    void ReadSold(Int64 vSold, const std::shared_ptr<IMiscParams>& vParams);
    // The returned bill and the alteration the grid was read from (0: none).
    Int64 Sold() const { return FSold; }
    Int64 AlterID() const { return FAlterID; }
    void ForgetSold();
    // The alteration a save wrote (or, after a failed one, the one before).
    void KeepAlterID(Int64 vAlterID);

protected:
    Integer TaxColsDirection() override { return FTaxDirection; }
    void DoReadGrid(Int64 vID, const std::shared_ptr<IMiscParams>& vParams) override;

private:
    Integer FTaxDirection;
    bool FReadingSold = false;
    Int64 FSold = 0;
    Int64 FAlterID = 0;
};

class TstockplugReturnForm : public TstcBilMunimentForm {
    // Made before the members that refer to it.
    std::unique_ptr<TstockplugReturnGrid> FReturnGrid;

public:
    ~TstockplugReturnForm() override;
    std::string ClassName() const override { return "TstockplugReturnForm"; }

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    // Opens the picker of the bills a return may take back.
    TButton SoldBillButton;
    TstockplugReturnGrid& ReturnGrid;

    // The picker over the account's bills of the returned kinds; the chosen
    // one read into the grid. A new return only.
    void PickSoldBill();
    // Bill vSold read into the grid, its account and warehouse taken where
    // the header has none; false (with a message) for a bill of another kind.
    bool TakeSoldBill(Int64 vSold);

protected:
    // vTaxDirection as the grid's; vSoldGuids the kinds a return takes back.
    TstockplugReturnForm(Integer vTaxDirection, std::vector<std::string> vSoldGuids);

    bool DoAcceptChangeRefID() override { return true; }
    // The grid shows every sold line, the bill keeps the returned ones.
    bool DoCheckHiddenItems() override { return false; }
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) override;
    void DoPostError(const std::exception& E) override;
    void DoAfterDelete(Int64 vID) override;

private:
    std::vector<Integer> SoldKinds();
    void ShowSoldBill(Int64 vSold);
    Integer ReturnedLines();

    std::vector<std::string> FSoldGuids;
    Int64 FAlterBeforePost = 0;
};

class TstockplugSaleReturnForm : public TstockplugReturnForm {
public:
    TstockplugSaleReturnForm();
    std::string ClassName() const override { return "TstockplugSaleReturnForm"; }
};

class TstockplugBuyReturnForm : public TstockplugReturnForm {
public:
    TstockplugBuyReturnForm();
    std::string ClassName() const override { return "TstockplugBuyReturnForm"; }
};

// The transfer ("TransBill", seed "stcTransBills"): the lines leave the
// bill's warehouse and enter the to-warehouse ("BilToWarehouse"), of the
// to-branch ("BilToBranch") where one is given, each row written as an
// outgoing line and its incoming twin.
class TstockplugTransferForm : public TstcBilMunimentForm {
    std::unique_ptr<TstcTransBilItemsGrid> FTransGrid;

public:
    TstockplugTransferForm();
    ~TstockplugTransferForm() override;
    std::string ClassName() const override { return "TstockplugTransferForm"; }

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TWarehousesEdit ToWarehouseEdit;
    TvqaBranchesEdit ToBranchEdit;
    TvqeDBEdit NoteEdit;
    TstcTransBilItemsGrid& TransGrid;

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
};

// The production bill ("ProdBill", seed "stcProdBills"): the raw materials
// typed in the upper grid leave the bill's warehouse, the products typed in
// the lower one enter its to-warehouse ("BilToWarehouse"); "توزيع التكلفة"
// prices the products with the raw materials' value, each product its
// factor's share. Both sides are written in one writer with the bill's
// voucher when it is saved.
class TstockplugProductionForm : public TstcBilMunimentForm {
    // Made before the members that refer to them.
    std::unique_ptr<TstcProdOutBilItemsGrid> FRawGrid;
    std::unique_ptr<TstcProdInBilItemsGrid> FProductsGrid;

public:
    TstockplugProductionForm();
    ~TstockplugProductionForm() override;
    std::string ClassName() const override { return "TstockplugProductionForm"; }

    TvqaAccountsEdit AccEdit;
    TvqeDBDateEdit DateEdit;
    TWarehousesEdit WarehouseEdit;
    TWarehousesEdit ToWarehouseEdit;
    TvqeDBEdit NoteEdit;
    // The account the products are posted to ("BilAccMaterial"); a new bill
    // takes the kind's material account.
    TvqaAccountsEdit AccMaterialsEdit;
    TButton CostBtn;
    TstcProdOutBilItemsGrid& RawGrid;
    TstcProdInBilItemsGrid& ProductsGrid;

    // The raw materials' value spread over the products by their factors.
    void SpreadCost();

protected:
    void DoMunimentChanged() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
};

// The notes grid of the notes screen: the screen reads the sale's lines into
// it, and what it holds is stored as the note's JSON, never as lines of their
// own; so the screen's record neither reads nor writes it as a data control.
class TstockplugNotesGrid : public TstcBilNotesGrid {
public:
    std::string ClassName() const override { return "TstockplugNotesGrid"; }
    void ReadData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcField* /*vField*/) override {}
    void WriteData(Int64 /*vID*/, TkvcSQLCommand* /*vCmd*/, TkvcParam* /*vParam*/,
                   TkvcSQLTransaction* /*vTransaction*/) override {}
};

// The debit and credit notes on a sale ("SaleDebitNote", "SaleCreditNote",
// seed "stcBilNotes"): rows of "BilAlters". The user picks the sale (the
// account's bills of the sale kinds), whose lines the notes grid shows; an
// amount typed on a line (taxes included, a credit note's no more than the
// line's total) carries the tax it contains at the sold line's rates. The
// save, one transaction, writes the note referring to the sale
// ("BaltRefID", "BaltRefMuniment", its currency and rate), the note's lines
// as its JSON ("BaltData") and its voucher: the net on the kind's material
// account against the customer, the taxes on their accounts.
class TstockplugNoteForm : public TstcMunimentForm {
    std::unique_ptr<TstockplugNotesGrid> FNotesGrid;

public:
    TstockplugNoteForm();
    ~TstockplugNoteForm() override;
    std::string ClassName() const override { return "TstockplugNoteForm"; }
    std::string AccountField() override { return "BaltAccount"; }

    TvqaAccountsEdit AccEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    // Opens the picker of the sales a note may be issued against.
    TButton SoldBillButton;
    TstockplugNotesGrid& NotesGrid;

    // The picker over the account's sales; the chosen one read into the
    // grid. A new note only.
    void PickSoldBill();
    // Sale vSold read into the grid, its account taken where the header has
    // none; false (with a message) for a bill of another kind.
    bool TakeSoldBill(Int64 vSold);
    // The sale the note is issued against; 0 before one was picked.
    Int64 Sold() const { return FSold; }

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoLoadID(Int64 vID) override;
    void DoMunimentChanged() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) override;
    // The note's voucher goes with it, in the delete's transaction.
    void DoAfterDelete(Int64 vID) override;

private:
    // The screen's params for reading the sale's lines with the note's
    // stored JSON vData (empty for a new note).
    std::shared_ptr<IMiscParams> SoldParams(const std::string& vData);
    void ShowSoldBill(Int64 vSold);
    Integer NotedLines();

    Int64 FSold = 0;
    Integer FSoldKind = 0;
    Integer FSoldCur = 0;
    double FSoldEqu = 0;
    std::string FStoredData;
};

// The discount notes on sales ("SaleDiscountNote", seed
// "stcBilDiscountNotes"): rows of "BilAlters" over many sales of one
// customer. "عرض الفواتير" lists the typed customer's sale bills; the user
// ticks the bills the note covers and types the discount as a rate or a value, which "توزيع" (and the
// save) spreads over the ticked bills by their credit. The save, one
// transaction, writes the note with its JSON ("BaltData": the links and the
// lines' shares with their taxes) and its voucher: the net on the kind's
// material account against the customer, the taxes on their accounts.
// Deleting the note deletes its voucher.
class TstockplugDiscountNoteForm : public TstcMunimentForm {
    std::unique_ptr<TstcBilDiscountNotesGrid> FBillsGrid;

public:
    TstockplugDiscountNoteForm();
    ~TstockplugDiscountNoteForm() override;
    std::string ClassName() const override { return "TstockplugDiscountNoteForm"; }
    std::string AccountField() override { return "BaltAccount"; }

    TvqaAccountsEdit AccEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBNumberEdit RateEdit;
    TvqeDBNumberEdit ValueEdit;
    TButton LoadBillsBtn;
    TButton SpreadBtn;
    TstcBilDiscountNotesGrid& BillsGrid;

    // The account's sale bills listed anew, none ticked (a new note only).
    void LoadBills();
    // The discount spread over the ticked bills.
    void Spread();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoMunimentChanged() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) override;
    void DoAfterDelete(Int64 vID) override;

private:
    Integer TickedBills() const;
};

// The stock count ("stcReconcilement", seed "stcReconcilements"): a row of
// "StcReconcilement" with its count sheet 0 and its reconciled lines. The
// user types the header and the counted lines (or picks the materials), and
// saves; "مطابقة" then reads the saved count against what the books hold at
// its date in its warehouse (TSrecMatGrid) and the next save posts the
// reconciled lines with the adjustment bill of the differences and its
// voucher, in the save's one transaction. Deleting a count first takes its
// posting back (bill, voucher and reconciled lines).
class TstockplugCountForm : public TstcMunimentForm {
    // Made before the members that refer to them.
    std::unique_ptr<TSrtmMatGrid> FSheetGrid;
    std::unique_ptr<TSrecMatGrid> FResultGrid;

public:
    TstockplugCountForm();
    ~TstockplugCountForm() override;
    std::string ClassName() const override { return "TstockplugCountForm"; }
    std::string AccountField() override { return "ScrAccount"; }

    TvqeDBEdit NameEdit;
    TvqeDBDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBEdit NoteEdit;
    TvqeDBCheckBox FullChk;
    // Opens the material picker, whose ticked materials the sheet appends.
    TButton SelectMatBtn;
    // Saves the count when it is being typed, then rebuilds the reconciled
    // lines from the stored count and leaves the form editing.
    TButton ReconcileBtn;
    TSrtmMatGrid& SheetGrid;
    TSrecMatGrid& ResultGrid;

    void SelectMaterials();
    void Reconcile();

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    // The sheet the grid reads and writes: number 0.
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoMunimentChanged() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    // The sheet's own row, once the header is in and before its lines.
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    bool DoBeforeDelete(Int64 vID) override;
    void DoAfterDelete(Int64 vID) override;
};

// The payment of bills ("BillPay", seed "BillsPay"): the account's open
// bills, each with its value, what its journal still owes and the amount
// proposed to pay now (TstcBillsPayGrid). The user picks the account (its
// bills are listed; another account's are added under them), changes a
// row's amount, payment kind or document where he likes, and "تخزين الدفعات"
// writes one payment of the row's kind per paid row, all in one group, dated
// by the date edit; the list is then read again, so that a paid bill is gone.
class TstockplugBillsPayForm : public TstcForm {
    std::unique_ptr<TstcBillsPayGrid> FBillsGrid;

public:
    TstockplugBillsPayForm();
    ~TstockplugBillsPayForm() override;
    std::string ClassName() const override { return "TstockplugBillsPayForm"; }

    // The bills-payment kind (the parameter "Muniment") and its item.
    Integer Muniment() const { return FMuniment; }
    TBillsPayMuniment* MunItem() const { return FMunItem; }

    // The checks, the confirmation, then the payments written and the
    // account's bills listed again; whether a payment was written.
    bool WritePayments();

    TprmDateEdit DateEdit;
    TvqaAccountsEdit AccEdit;
    TButton WriteBtn;
    TstcBillsPayGrid& BillsGrid;

protected:
    void DoParamsChanged() override;

private:
    void LoadBills();

    Integer FMuniment = 0;
    TBillsPayMuniment* FMunItem = nullptr;
};

// The instalment ways ("EnttWaysCard", in the cards group): a record card of
// "EnttWays", a template of the plans: how many dues ("EntwCount"), how far
// apart ("EntwInterval", PostgreSQL interval words such as "1 mon"), the
// rounding step, the dues' shares in percent, whether the user types the
// dues himself, and the kind each due becomes when it falls due (a payment
// kind, or a bill kind over the way's material or service). A way that plans
// use is not deleted.
class TstockplugEnttWaysCardForm : public TstockplugCardForm {
public:
    TstockplugEnttWaysCardForm();
    ~TstockplugEnttWaysCardForm() override;
    std::string ClassName() const override { return "TstockplugEnttWaysCardForm"; }

    TvqeDBEdit NameEdit;
    TvqeMunimentsEdit MunimentEdit;
    TBtmElementsEdit ElementEdit;
    TvqeDBNumberEdit CountEdit;
    TvqeDBEdit IntervalEdit;
    TvqeDBEdit RoundEdit;
    TvqeDBEdit FactorsEdit;
    TvqeDBCheckBox IsManualChk;
    TvqeDBEdit NoteEdit;

protected:
    void InitDBInfo(TprmDBInfo& Info) override;
    std::vector<TstockplugRowUse> RowUses() const override;
};

// The instalment plans ("EntitlementsCard", in the documents group): the
// plans of the firm (TEntitlemnetsGrid) with the dues of the plan under the
// cursor below them (TEnttItemsGrid). "خطة تقسيط جديدة" opens the
// new-entitlement dialog for the way picked beside it and lists the plans
// again when a plan was written. The account and the search text filter the
// list; "عرض المنتهية" adds the plans whose dues are all collected and the
// dropped ones. "الاقساط المستحقة" lists the open dues instead, earliest
// first, and "انشاء سندات الاقساط" makes the documents of the ticked dues
// (the stock agent's CreateEnttDues), marking them collected.
class TstockplugEntitlementsForm : public TEnttForm {
    // Made before the members that refer to them.
    std::unique_ptr<TEntitlemnetsGrid> FPlansGrid;
    std::unique_ptr<TEnttItemsGrid> FDuesGrid;

public:
    TstockplugEntitlementsForm();
    ~TstockplugEntitlementsForm() override;
    std::string ClassName() const override { return "TstockplugEntitlementsForm"; }

    // The dialog of a new plan of the picked way; whether a plan was written.
    bool NewPlan();
    // The plans (or the open dues) read again with the shown filters.
    void LoadPlans();
    // The documents of the ticked dues made; how many were made.
    Integer CreateTickedDues();

    TEnttWaysEdit WayEdit;
    TButton NewBtn;
    TvqaAccountsEdit AccEdit;
    TprmEdit FilterEdit;
    TButton ShowBtn;
    TprmCheckBox ShowDoneChk;
    TprmCheckBox ShowDuesChk;
    TButton CreateDuesBtn;
    TEntitlemnetsGrid& PlansGrid;
    TEnttItemsGrid& DuesGrid;

protected:
    void DoParamsChanged() override;
};

namespace stockplugDocuments {

inline constexpr const char* BillsPaySeed = "BillsPay";
inline constexpr const char* EnttWaysSeed = "EnttWaysCard";
inline constexpr const char* EntitlementsSeed = "EntitlementsCard";
inline constexpr const char* SaleReturnsSeed = "stcRetSaleBills";
inline constexpr const char* SaleBacksSeed = "stcSaleBackBills";
inline constexpr const char* BuyReturnsSeed = "stcRetBuyBills";
inline constexpr const char* TransfersSeed = "stcTransBills";
inline constexpr const char* ProductionSeed = "stcProdBills";
inline constexpr const char* NotesSeed = "stcBilNotes";
inline constexpr const char* DiscountNotesSeed = "stcBilDiscountNotes";
inline constexpr const char* OpeningSeed = "stcOpenBills";
inline constexpr const char* CountsSeed = "stcReconcilements";
inline constexpr const char* SimpleCountsSeed = "stcSimpleReconcilements";

// The documents' seeds, each added when vSeeds holds none of its name (a
// step of the stock agent's seeds).
void RegisterSeeds(TSeedItems* vSeeds);

// The documents' layout: the header's rows from the top, then the grids
// (name, height) one under the other across the form's width; the form
// sized to hold them and laid out for its reading direction.
struct TGridPlace {
    TWinControl* Grid;
    const char* Name;
    Integer Height;
};
void PlaceGrids(TCustomForm& vForm, std::initializer_list<TGridPlace> vGrids);
// A button of the screen's commands in the header's third column, at row vRow.
void PlaceSideButton(TButton& vButton, TWinControl* vParent, const char* vName, const char* vCaption, Integer vRow,
                     std::function<void()> vOnClick);

// A note's voucher, written in the note's own save transaction (the note
// stands or falls with it); deleted with the note.
void WriteNoteVoucher(Int64 vNote, TkvcSQLTransaction& vTransaction);
void DeleteNoteVoucher(TkvcSQLTransaction* vTransaction, Integer vKind, Int64 vNote);

} // namespace stockplugDocuments
