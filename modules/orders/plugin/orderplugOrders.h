#pragma once

// The order screen of the orders plug-in: the screen every order kind opens
// from the orders menu (the kinds' browser seeds, "ordSaleRequests" ...).
// Its header holds the account, warehouse, date, deliver date, discount,
// currency and rate, dealer, branch, sub-account, document and note edits
// under the names the order form looks for (the dealer, branch,
// sub-account and document shown where the kind asks for them, the
// warehouse a transfer goes to for the transfer kinds); under it
// the order-line grid, which the save writes with the order's voucher, and
// under the grid the order's information labels with the account's balance
// and the active line's stock, as open sale orders leave it.

#include "modules/orders/forms/ordDBForms.h"
#include "modules/orders/controls/ordDBCtrlsLookups.h"
#include "modules/orders/controls/ordGrids.h"
#include "modules/orders/controls/ordGridsDelivers.h"

#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmLabelControl.h"

#include <memory>
#include <string>

class TorderplugOrdersForm : public TCustomOrdersForm {
    std::unique_ptr<TordBaseGrid> FLinesGrid;

protected:
    // The screen with vGrid as its lines grid.
    explicit TorderplugOrdersForm(std::unique_ptr<TordBaseGrid> vGrid);

public:
    TorderplugOrdersForm();
    ~TorderplugOrdersForm() override;
    std::string ClassName() const override { return "TorderplugOrdersForm"; }

    // The order's currency: the chosen one with the rate typed, else the
    // form's default.
    TCurrencyInfo OrdCur() override;

    TvqaAccountsEdit AccEdit;
    TWarehousesEdit WarehouseEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBDateEdit DeliverDateEdit;
    TvqeDBNumberEdit DiscountEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TWarehousesEdit ToWarehouseEdit;
    TordBaseGrid& LinesGrid;
    TprmLabelControl InfoControl;

    // The labels of the order and of the active line, shown again.
    void ShowInfo();

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void DoEndReadingData(Int64 vID) override;
    // The screen is titled with its kind's name.
    void DoMunimentChanged() override;
    bool DoGridHasHiddenItems() override { return LinesGrid.IsHiddenItems(); }

private:
    // The lines price in the order's currency and rate.
    void CurChanged();
    // The dealer, branch, sub-account and document edits where the kind asks
    // for them, the destination warehouse for a transfer kind.
    void ShowKindEdits();
};

// The screen of the quotations: their lines take a bonus quantity each and
// a reference order locks their material and quantity.
class TorderplugQuotationsForm : public TorderplugOrdersForm {
public:
    TorderplugQuotationsForm();
    std::string ClassName() const override { return "TorderplugQuotationsForm"; }

    // The sale bill of the saved bill quotation from its lines (once; asked
    // again, the bill it has); the bill's id, 0 when none was made. A
    // failure is shown and nothing is kept of it.
    Int64 MakeSaleBill();
    // The sale bill the last MakeSaleBill gave; 0 before one.
    Int64 SaleBill() const { return FSaleBill; }

protected:
    // The order's links, then for a kind that makes sale bills
    // "msgMakeSaleBill" on a saved quotation.
    void DoBuildLinks(TprmDBState State) override;

private:
    Int64 FSaleBill = 0;
};

// The screen of the requests: the quotations' lines, each with the
// quotation it was taken from. "ادراج من عرض سعر" (a new or edited request)
// takes the lines of a quotation the user picks, each line naming it, and
// its account and warehouse where the header has none.
class TorderplugRequestsForm : public TorderplugOrdersForm {
public:
    TorderplugRequestsForm();
    std::string ClassName() const override { return "TorderplugRequestsForm"; }

protected:
    void DoBuildLinks(TprmDBState State) override;
    void DoLoadQuotation(const TOrdersRec& vOrder) override;
};

// The screen of the purchase and transfer dictates: materials and
// quantities without prices.
class TorderplugDictatesForm : public TorderplugOrdersForm {
public:
    TorderplugDictatesForm();
    std::string ClassName() const override { return "TorderplugDictatesForm"; }
};

// The screen of the orders made against a source order (deliveries,
// repeals, returned sales, sale-backs, transfer deliveries, their repeals
// and transfer receipts): the order screen with the source order's look-up
// ("SourceEdit", field "OrdRefID"). Choosing the source of a new order
// takes its account, warehouses, branches, sub-account, dealer and currency
// where the header has none, and its lines with what is left to deliver of
// each (what was delivered, for a sale-back or a returned sale), which the
// user lowers or clears; the source stays as it is once the order is saved.
class TorderplugSourcedForm : public TorderplugOrdersForm {
protected:
    explicit TorderplugSourcedForm(std::unique_ptr<TordDeliverGrid> vGrid);

public:
    ~TorderplugSourcedForm() override;
    std::string ClassName() const override { return "TorderplugSourcedForm"; }

    Int64 OrdRefID() override { return SourceEdit.Data(); }
    TordDeliverGrid& DeliverGrid() { return FDeliverGrid; }

    TOrdersEdit SourceEdit;

    // The lines of source order vSource proposed in the new order (its
    // header taken where the screen's is empty); false when the screen is
    // not a new order or the order is not there.
    bool LoadSource(Int64 vSource);

protected:
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    // The source look-up offers the kind's source orders.
    void DoMunimentChanged() override;

private:
    TordDeliverGrid& FDeliverGrid;
};

class TorderplugDeliversForm : public TorderplugSourcedForm {
public:
    TorderplugDeliversForm();
    std::string ClassName() const override { return "TorderplugDeliversForm"; }
};

class TorderplugRepealsForm : public TorderplugSourcedForm {
public:
    TorderplugRepealsForm();
    std::string ClassName() const override { return "TorderplugRepealsForm"; }
};

class TorderplugRetSalesForm : public TorderplugSourcedForm {
public:
    TorderplugRetSalesForm();
    std::string ClassName() const override { return "TorderplugRetSalesForm"; }
};

class TorderplugSaleBacksForm : public TorderplugSourcedForm {
public:
    TorderplugSaleBacksForm();
    std::string ClassName() const override { return "TorderplugSaleBacksForm"; }
};

// A transfer delivery: "ادراج من امر مناقلة" (a new delivery) takes the
// transfer dictate the user picks as its source, with what is left to
// deliver of its lines.
class TorderplugTransDeliversForm : public TorderplugSourcedForm {
public:
    TorderplugTransDeliversForm();
    std::string ClassName() const override { return "TorderplugTransDeliversForm"; }

protected:
    void DoBuildLinks(TprmDBState State) override;
    void DoLoadTransDictate(const TOrdersRec& vOrder) override;
};

class TorderplugTransDeliverRepealsForm : public TorderplugSourcedForm {
public:
    TorderplugTransDeliverRepealsForm();
    std::string ClassName() const override { return "TorderplugTransDeliverRepealsForm"; }
};

class TorderplugTransReceiptsForm : public TorderplugSourcedForm {
public:
    TorderplugTransReceiptsForm();
    std::string ClassName() const override { return "TorderplugTransReceiptsForm"; }
};

class TSeedItems;

namespace orderplugOrders {

// The orders menu ("OrdMenu", "الطلبيات") on the main menu bar.
inline constexpr const char* MenuName = "OrdMenu";

// The orders menu and the browser seed of every order kind (internal, so
// that the firm's kinds show in the menu under their own names, for users
// granted "Cards"): the quotations open TorderplugQuotationsForm, the
// requests TorderplugRequestsForm, the purchase and transfer dictates
// TorderplugDictatesForm, the kinds made against a source order their
// TorderplugSourcedForm, the production dictates TorderplugProdDictatesForm
// (orderplugProduction.h);
// added when vSeeds holds none of their names.
void RegisterSeeds(TSeedItems* vSeeds);

} // namespace orderplugOrders
