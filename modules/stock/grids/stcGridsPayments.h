#pragma once

// The bills-payment grid (part of the unit stcGrids): each row is one open
// bill of a bills-payment document, with its value, what is still unpaid of
// it and what to pay now. The accounting pay-groups grid it derives from owns
// the columns, the cell rules, the spreading of one amount and the write (one
// payment per row with a payment kind and an amount); this grid finds the
// bills (stc::GatherBillsPaySQL: journals open by at least one unit), fills
// a row per bill with the payment kind its direction takes, narrows the kinds
// a row's look-up offers, and refuses a write whose paid rows lack the pay
// document when the kind asks for one.
//
// A row names its bill through the row parameter "InfoPos": the 1-based
// position of its item in the grid's list, which only grows while the grid
// lives. The row's tag is the bill's journal and its record id the bill.
//
// Main thread only; every statement runs on the grid's transaction.

#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/grids/vqaGridsPayGroups.h"

#include "core/session/vqeSessions.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <string>
#include <string_view>
#include <vector>

class TkvcSQLCommand;
class TPaymentMuniment;
class TstcBaseBillMuniment;

namespace stcGridsPayments {

// The refusal of a paid row without its pay document.
inline constexpr std::string_view MsgInvalidDoc = "stocks->msgInvalidDoc";
// The row parameter holding a row's item position.
inline constexpr std::string_view InfoPos = "InfoPos";

} // namespace stcGridsPayments

// One open bill of a bills-payment grid; a new one is all zero and empty.
struct TBilPayItem {
    Int64 ID = 0;
    TDateTime Date;
    TCurrencyInfo Cur;
    Int64 Journal = 0;
    Integer Account = 0;
    Integer Muniment = 0;
    Integer Branch = 0;
    Integer Dealer = 0;
    Integer SubAccount = 0;
    Integer Warehouse = 0;
    Currency CurDebit;
    Currency CurCredit;
    std::string Doc;
    std::string Note;
    std::string AccName;
    std::string DlrName;
    std::string MunName;
    std::string MunNumber;
    std::string BrnName;
    std::string SbaName;
    std::string WhrName;
    TJurInfo JurInfo;
    // The payment document's kind; not owned.
    TBillsPayMuniment* BillsPayMuniment = nullptr;

    // The item of the bills-payment select's current row.
    static TBilPayItem Create(TkvcSQLCommand& vCommand, TBillsPayMuniment* vMuniment);

    // The bill's kind from the open stock agent; nullptr when it is no bill kind.
    TstcBaseBillMuniment* BilMun() const;
    // The bill's amount in its currency, as its kind's direction reads it
    // (without a direction the absolute difference).
    Currency Value() const;
    // What its journal still owes in the base currency; 0 without a
    // direction or a stock kind.
    double Remain() const;
    // Remain when above 0, else 0.
    double Pay() const;
    // The receipt kind of the payment document for an outgoing bill, its
    // payment kind for an incoming one; nullptr otherwise.
    TPaymentMuniment* PayMun() const;
};

class TstcBillsPayGrid : public TvqaCustomPayGroupsGrid {
public:
    std::string ClassName() const override { return "TstcBillsPayGrid"; }

    // The payment document's kind; the form's, not owned.
    TBillsPayMuniment* Muniment() const { return FMuniment; }
    void SetMuniment(TBillsPayMuniment* Value) { FMuniment = Value; }
    // While set, rows are filled without a proposed pay amount.
    bool BillsLoading() const { return FBillsLoading; }
    void SetBillsLoading(bool Value) { FBillsLoading = Value; }
    // The bills loaded so far, in loading order.
    const std::vector<TBilPayItem>& Items() const { return FItems; }
    // The item of a row; nullptr for a row without one.
    const TBilPayItem* RowItem(Integer vRow) const;

    // A row for every open bill of the account (of the kind) not in the grid
    // yet, after the last used row; nothing for 0.
    void LoadAccBills(Integer vAccount);
    void LoadMunBills(Integer vMuniment);
    // The open bill of that id; an empty item for 0 or none.
    virtual TBilPayItem DoLookupBilPayInfo(Int64 vID);
    // Fills the active row from the item and appends it to Items.
    void LoadPayItems(const TBilPayItem& vItem);
    // The base's checks, then with the kind's UseDoc one error per row the
    // write would pay (a payment kind and an amount) whose pay document is
    // empty, numbered from 1.
    void InitWriteValidators() override;

protected:
    // The base's columns only.
    void CreateColumns() override;
    // No check column: the ID column takes typed bills.
    bool DoNeedCheckCol() override { return false; }
    // Accepted when the id names an open bill; its row is then filled.
    bool DoAcceptID(Int64 vID) override;
    // The payment-kind look-up of a row of an outgoing bill offers credit
    // kinds, of an incoming one debit kinds.
    void DoEditCreated(TprmCustomColumn* Column, TWinControl* Editor) override;

private:
    // The select's rows as items, run on the grid's transaction.
    std::vector<TBilPayItem> Lookup(Int64 vID, Integer vMun, Integer vAcc);
    void LoadBills(Int64 vID, Integer vMun, Integer vAcc);

    bool FBillsLoading = false;
    TBillsPayMuniment* FMuniment = nullptr;
    std::vector<TBilPayItem> FItems;
};
