#pragma once

// The order document forms (unit ordDBForms).
//
// TordMunimentForm is the stock document form turned to the orders: its
// language section "Orders", the account column "OrdAccount" restricted to
// the user's account levels through "viewAccElements".
//
// TCustomOrdersForm binds an order screen to one row of "Orders": the row it
// reads (with its summary, descriptor text, the bill made from it and that
// bill's e-invoice), the insert that writes the kind and the kind's
// entitlement flag and returns the order's journal, the computed header
// columns (amounts by the kind's direction, rounding, line count), the
// refusals of an edit or delete (lines the user cannot see; an order of a
// closed tax period), the validators of a save and the reminders queued
// after it. The concrete screen places the header controls under the names
// the validators focus ("AccEdit", "DealerEdit", "BranchEdit",
// "SubAccountEdit", "DocEdit", "DiscountEdit" ...) and hands its lines grid
// over with SetItemsGrid before the first record is read; without a grid
// every amount is 0 and the order saves its header only.
//
// The dialogs the forms open go through ordDBForms::Dialogs(); an empty hook
// answers as a cancelled dialog. Main thread only.

#include "modules/orders/records/ordElements.h"

#include "modules/stock/agent/stcClassesEntitlements.h"
#include "modules/stock/forms/stcDBForms.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TCustomOrderMuniment;
class TCustomPrivileges;
class TkvcSQLTransaction;
class TstcBaseGrid;
class TSeedItem;
class TvqeSession;

namespace ordDBForms {

// Message ids of the forms' refusals, shown translated.
inline constexpr std::string_view MsgErrTaxPeriod = "Orders->msgErrTaxPeriod";
// The question before an order's end date is set or cleared.
inline constexpr std::string_view MsgChangeEndDate = "msgChangeEndDate";
// The questions before an order is activated and its bills are removed.
inline constexpr std::string_view MsgActivateOrder = "orders->msgOrdActivate";
inline constexpr std::string_view MsgDeleteOrderBills = "orders->msgOrdDeleteBills";
// The colour of the link that chooses among many payment kinds.
inline constexpr TColor SelectPaymentsColor = 0x45FF;

// The order screens' own privileges in the order the rights screens list
// them, after the document bases' and the import wizards' ones: the header
// columns, the lines grid and its columns, the order's links, the commands
// that make other orders. The price types and entitlement ways follow.
inline constexpr const char* OrderPrivileges[] = {
    // the header
    "OrdAccount", "OrdDate", "OrdDeliverDate", "OrdAccDealer", "OrdWarehouse", "OrdBranch", "OrdSubAccount",
    "OrdDiscount", "OrdDiscountRate", "OrdCur", "OrdEqu", "OrdRefID", "OrdDoc", "OrdNote", "OrdToWarehouse",
    "OrdToBranch", "OrdDocType",
    // the descriptors, the lines grid and its columns
    "OrdDescriptors", "EditOrdDescriptors", "CancelOrdDescriptors", "OrdItemsGrid", "BtmPrice", "BtmPreTotal",
    "BtmPreTax", "BtmTaxRate", "BtmTax", "BtmDiscountRate", "BtmDiscount", "BtmIncrementRate", "BtmIncrement",
    "BtmFactor", "BtmCurTotal", "_BtmTotalPrice", "BtmDiffCost", "_ExtCostCol", "_MatCostPriceCol", "BtmBonus",
    // the links
    "ViewJurOrders", "SelectSaleMaterials", "PriceCost", "PriceAccount",
    // the orders made from an order
    "MakeRequest", "MakeDeliver", "MakeRepeal", "MakeProdDictate", "BilESign", "OrdEndDate",
    // the activation and the removal of an order's bills
    "ActivateOrder", "DeleteOrderBills"};

// Adds OrderPrivileges, then one user privilege per price type (named by
// the price, in "SelmID" order; a price named like a header privilege is
// still its own privilege), then one privilege per entitlement way, named
// "EnttWays." and the way's id and titled with its name. The price types and
// ways are read on vTransaction; without one only the fixed list is added.
void EnumOrderPrivileges(TCustomPrivileges& vPrivileges, TkvcSQLTransaction* vTransaction);

// The tax period of a date for periods of vMonths months counted from
// January: (year x 12 + month - 1) div vMonths. 0 for vMonths 0.
Integer TaxPeriodOf(TDateTime vDate, Integer vMonths);
// Whether an order dated vOrderDate may still be edited or deleted on
// vServerDate with tax periods of vMonths months: always with 0 months,
// else only inside the same period.
bool InsideTaxPeriod(TDateTime vOrderDate, TDateTime vServerDate, Integer vMonths);

// Whether a header discount exceeds the user's limit: on lines totalling 0
// any discount does; else the discount's percentage of the lines' total
// above vRatePercent (a percentage, 10 for ten percent), compared exactly
// in fixed point: 20.00 of 200 is 10 % and stays inside a 10 % limit, 20.01
// is over it.
bool DiscountOverLimit(Currency vDiscount, Currency vLinesTotal, Currency vRatePercent);

// Whether orders of kind vKind carry a voucher: the requests, deliveries,
// repeals, returned sales, sale-backs, transfer deliveries with their
// repeals and the transfer receipts; the quotations and dictates do not.
bool MunIsVouOrder(const TCustomOrderMuniment* vKind);

// One reminder message queued for an order.
struct TOrdReminder {
    Integer Contact = 0;
    std::string Number;
    std::string Text;
    TDateTime SendDate = 0;
};

// The reminders of order vOrder of kind vKind (named vKindName) from
// template body vBody: for each phone number of the order's account, with D
// the kind's RemindSMSDays and k from D down to 1 (only D when
// RemindSMSEveryDay is off), one message at the deliver day minus k days
// plus the time of day of vNow, the body's "%RefID%", "%MunName%", "%Date%",
// "%AltDate%", "%Account%", "%Number%" and "%DaysRemain%" (k) replaced.
// None without a body, days or account; read on vTransaction.
std::vector<TOrdReminder> OrderReminders(TkvcSQLTransaction& vTransaction, const TOrdersRec& vOrder,
                                         const TCustomOrderMuniment& vKind, const std::string& vKindName,
                                         const std::string& vBody, TDateTime vNow);

// The reminders of saved order vID through the agenda: when the kind has a
// template and days, the order's earlier unsent reminders are dropped and
// OrderReminders queued, each referring to the kind and the order. Nothing
// without the agenda or orders agent, a template body or days. Database
// errors propagate.
void ProcessRemindSMS(TvqeSession& vSession, const TCustomOrderMuniment& vKind, Integer vKindID, Int64 vID);

// The dialogs of the order screens, process-wide; the orders plug-in fills
// them, tests answer them. An empty hook answers 0 or false (a cancelled
// dialog).
struct TFormDialogs {
    // The quotation (or transfer dictate) picker of kind guid Guid, of
    // account Account and warehouse Warehouse (0: any): the chosen order id.
    std::function<Int64(const std::string& Guid, Integer Account, Integer Warehouse)> SelectQuotation;
    // The order picker of kind Muniment: the chosen order id.
    std::function<Int64(Integer Muniment)> SelectOrder;
    // The descriptor values of saved order ID of kind Kind under the
    // privileges of the seed named SeedName: true when they were saved.
    std::function<bool(Int64 ID, const std::string& SeedName, Integer Kind)> EditOrdDescriptors;
    // The audit log of order ID; true when closed with OK.
    std::function<bool(Int64 ID)> ShowOrdAudits;
    // The sale-materials picker over the lines grid; true when it closed with OK.
    std::function<bool(TstcBaseGrid& Grid)> SelectSaleMaterials;
    // The new-entitlement dialog on the prepared plan; true when one was written.
    std::function<bool(const TEntitlementsRec& Data)> NewEntt;
};
TFormDialogs& Dialogs();

} // namespace ordDBForms

class TordMunimentForm : public TstcMunimentForm {
public:
    std::string ClassName() const override { return "TordMunimentForm"; }
    std::string AccountField() override { return "OrdAccount"; }
    std::string AccountTable() override { return "viewAccElements"; }

protected:
    std::string SupportLangSource() override { return "Orders"; }
};

class TCustomOrdersForm : public TordMunimentForm {
public:
    TCustomOrdersForm();
    std::string ClassName() const override { return "TCustomOrdersForm"; }

    // The lines grid (not owned); it takes the form's read-only state.
    TstcBaseGrid* ItemsGrid() const { return FItemsGrid; }
    void SetItemsGrid(TstcBaseGrid* vGrid);
    // The form's kind as an order kind; nullptr when it is none.
    TCustomOrderMuniment* GetOrdMunItem();

    Integer OrdID() const { return FOrdID; }
    bool UseEntitlement() const { return FUseEntitlement; }
    Int64 OrdBill() const { return FOrdBill; }
    Currency OrdCost() const { return FOrdCost; }
    TDateTime OrdCreateDate() const { return FOrdCreateDate; }
    Integer OrdCount() const { return FOrdCount; }
    const std::string& DscdText() const { return FDscdText; }

    // ---- amounts, in the order's currency unless named otherwise
    virtual TCurrencyInfo OrdCur();
    // The lines' total on the debit side for a kind of direction 1, on the
    // credit side for -1, on both for a transfer (0); 0 without a grid.
    Currency OrdCurDebit();
    Currency OrdCurCredit();
    // The same in the base currency at OrdCur's rate.
    Currency OrdDebit();
    Currency OrdCredit();
    // Net minus net rounded by the kind's RoundText; 0 without one.
    Currency OrdRound();
    Currency OrdCurTax();
    Currency BillCurValue() override;
    // The order's currency: its payments are made in it.
    TCurrencyInfo BillCur() override { return OrdCur(); }
    virtual Int64 OrdRefID() { return 0; }
    // The header as the other parts see it, from the form's parameters.
    TBilInfo OrdInfo();

    // The information labels of the order (rows 0 to 5, as the stock
    // documents give them), then the account's balance and the stock of
    // vMatData in the order's warehouse at rows 6 and 7. The stock of an
    // order line's material (TordMatData) is what open sale orders leave of
    // it, as its grid counts it.
    void BuildOrdLabelItems(TLabelItems& vItems, TMatData* vMatData);

    // F6: the serials editor of the grid's line, inserting allowed.
    void EditSerials();
    void KeyDown(Word& Key, TShiftState Shift) override;

    // The reminder SMS of the saved order (after every save).
    virtual void ProcessRemindAgenda();

    // ---- the commands of the side panel (ordDBFormsLinks.cpp); each does
    // nothing without what it needs (a saved order, the grid, a dialog hook)
    // The order picker of the form's kind; the chosen order is loaded.
    void SelectOrderClick(TObject* Sender);
    // Asks a discount to spread over the lines: "%" a percentage, "#" of the
    // amounts before tax; the sign is dropped, 0 or no number does nothing.
    void DiscountClick(TObject* Sender);
    virtual void DescriptorsClick(TObject* Sender);
    void SerialsClick(TObject* Sender);
    // The entitlement vTag in the session's seed "Entitlements".
    void ShowEnttClick(Int64 vTag);
    // A new entitlement of way vTag for the saved order (its account,
    // deliver date, lines' total, currency and header texts); the panel is
    // built again when one was written.
    void NewEnttClick(Int64 vTag);
    // The bills' lines report ("repBilItems") of the order's journal.
    virtual void ShowOrdBilItemsClick(TObject* Sender);
    // The form's report of the orders linked to OrdRefID, else to this order.
    virtual void ViewJurOrdersClick(TObject* Sender);
    virtual void ViewOrdAuditsClick(TObject* Sender);
    // Order vTag in its kind's screen; nothing when it no longer exists.
    void RefClick(Int64 vTag);
    // The alteration document vTag of the order's bill in its kind's screen.
    virtual void BilAlterClick(Int64 vTag);
    void InsertFromQuotationClick(TObject* Sender);
    void InsertFromTransDictateClick(TObject* Sender);
    virtual void SelectSaleMaterialsClick(TObject* Sender);
    // The sale-materials picker over the lines grid: closed with OK the
    // order is saved at once, otherwise the grid takes the focus.
    virtual void SelectSaleMaterials();
    // Asks "msgChangeEndDate", then FlipEndDate and, done, reads the order again.
    void FlipEndDateClick(TObject* Sender);
    // The saved order's end date cleared when it has one, else set to now,
    // in one transaction of the session; false for a new order, a user
    // without "OrdEndDate" or an order whose journal is locked.
    bool FlipEndDate();
    // The saved order activated by the orders agent (its journal locked):
    // asked first ("msgOrdActivate"), what fails shown, the order read
    // again; false when nothing was done (a new order, one locked already,
    // a user without "ActivateOrder", the question answered no).
    bool ActivateOrderClick();
    // The stock bills made from the saved order removed by the orders
    // agent, asked first ("msgOrdDeleteBills"), what fails shown, the order
    // read again; the number removed, -1 when nothing was done (as above,
    // with "DeleteOrderBills").
    Int64 DeleteOrderBillsClick();
    // The production dictate of the saved order (its kind's
    // ProdDictateMuniment, made by the orders agent) opened in its kind's
    // screen, and the order read again; what the agent refuses or fails is
    // shown. The dictate's id; 0 when none was made.
    Int64 MakeProdDictateClick();
    // The signature of the saved order while its journal is not locked.
    virtual void ordESignClick(TObject* Sender);
    // The lines of a quotation (or transfer dictate) picked for the
    // header's account in place of the grid's; true when they were read.
    bool InsertFromQuotation();
    bool InsertFromTransDictate();
    // The e-invoice of the bill made from order vID (the kind's bill that
    // names the order).
    void DoClearance(Int64 vID) override;
    // The alteration documents of the bill made from the order, as JSON.
    const std::string& BiltLinks() const { return FBiltLinks; }
    // Whether a payment kind of the session may pay an order of this kind:
    // false on a read-only form.
    bool PaymentsPossible();

protected:
    // The server's date the tax period of an edit or delete is compared with.
    virtual TDateTime DoGetServerDate();
    // After the lines of quotation (or transfer dictate) vOrder were read; nothing here.
    virtual void DoLoadQuotation(const TOrdersRec& /*vOrder*/) {}
    virtual void DoLoadTransDictate(const TOrdersRec& /*vOrder*/) {}
    // Whether the grid holds lines the user cannot see (beside a count that
    // differs from the stored one); false in the base.
    virtual bool DoGridHasHiddenItems() { return false; }

    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    TSQLText MakeSelectSQL(const TSQLGather& Gather) override;
    void DoGatherInsertValues(std::vector<TSQLName>& vFields, std::vector<TSQLText>& vValues) override;
    void DoGatherSQL(TSQLGather& Gather) override;
    void DoReadCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoEndReadingData(Int64 vID) override;
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void DoParamsUpdated() override;
    void DoMunimentChanged() override;
    void DoFocuseDefaultControl() override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoInsertMaterials(const std::vector<Integer>& vMaterials) override;
    void DoLoadModel(TBilModel& vModel) override;
    void DoAcceptDBAction(TprmDBAction Action, bool& Accept) override;
    void InitPostValidators() override;
    void DoBeforePost(Int64 vID, TkvcSQLCommand& Command) override;
    void DoAfterPost(TprmDBState OldState) override;
    bool DoCheckHiddenItems() override;
    void DoPreviewReport() override;
    void DoPrintReport() override;
    // The stock document form's links, then the order's in the order the
    // screens have always shown them: the tools of the kind ("ادوات"), its
    // voucher, serials, materials, entitlements, payments and descriptors;
    // then the report menu, the bills' lines, the attachments, the payment
    // notices, the linked orders ("روابط") and the bill's alterations.
    void DoBuildLinks(TprmDBState State) override;

    // The named child control; nullptr when the screen has none.
    TWinControl* NamedControl(const std::string& vName);

private:
    Currency LinesTotal();
    Integer LinesCount();
    void BuildKindLinks(TprmDBState State, TCustomOrderMuniment& vKind);
    void BuildPaymentLinks(TprmDBState State, TCustomOrderMuniment& vKind, bool vPayments);
    void BuildEntitlementLinks(TCustomOrderMuniment& vKind);
    void BuildReferenceLinks(TprmDBState State);
    void BuildAlterationLinks(TprmDBState State);
    // The picker of kind vGuid, then its order's lines read into the grid.
    bool InsertFromOrder(const std::string& vGuid, Integer vAccount, Integer vWarehouse, bool vQuotation);
    // Runs the session's seed vName with vParams; nothing when it is not there.
    void RunSessionSeed(const std::string& vName, const std::shared_ptr<IMiscParams>& vParams);

    TstcBaseGrid* FItemsGrid = nullptr;
    Integer FOrdID = 0;
    Currency FOrdCost;
    TDateTime FOrdCreateDate = 0;
    Integer FOrdCount = 0;
    std::string FDscdText;
    std::string FBiltLinks;
    Int64 FOrdBill = 0;
    bool FUseEntitlement = false;
    // The rows of "EnttWays" ("EntwID", "EntwName"), read once per form.
    std::vector<std::pair<Integer, std::string>> FEnttWays;
    bool FEnttWaysLoaded = false;
};
