#pragma once

// The web orders' screen of the store plug-in ("الطلبيات"): the orders the
// web shop wrote that wait for a sale bill (states 1 and 2 without a
// journal; the rejected ones and those already billed on request; one
// payment method's alone when one is chosen), newest first; how many wait
// per payment method, refreshed every 10 s; the chosen order's details,
// lines and log. An open order is accepted (the synchroniser bills it), an
// order still new (state 1) rejected, and every accepted order billed at
// once; each asks first and needs its right on the screen's seed
// ("AcceptOrder", "RejectOrder", "SyncOrders"). A row's indicator opens the
// sale bill of a billed order. TwebViewWordLogForm shows one log entry.
// Main thread only; everything runs on the session's transaction.

#include "modules/store/stfDBCtrls.h"
#include "modules/store/stfGrids.h"
#include "modules/store/webElements.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/controls/prmLabelControl.h"

#include "platform/toolkit/tkExtCtrls.h"

#include <functional>
#include <memory>
#include <string>

class TSeedItems;

namespace webSyncOrders {

// The screen's own rights, offered on its seed beside the base's.
inline constexpr const char* RightSyncOrders = "SyncOrders";
inline constexpr const char* RightAcceptOrder = "AcceptOrder";
inline constexpr const char* RightRejectOrder = "RejectOrder";
inline constexpr const char* SeedName = "webSyncOrders";
// The side links' colours: accept in green, reject in maroon.
inline constexpr TColor AcceptColor = 32768;
inline constexpr TColor RejectColor = 128;
inline constexpr Cardinal SummaryInterval = 10000;

// The list's statement: the orders of states 1 and 2 (and -1 with
// vRejected), without a journal unless vSynced, of the payment GUID bound as
// ?PayGuid when vByPay; newest first.
std::string OrdersSQL(bool vRejected, bool vSynced, bool vByPay);
// The summary's statement over vPays, the payment manager's AsSQL: every
// method (PayGuid, PayName, PayTitle) with PayCount, its orders that wait
// for a bill (null for none).
std::string SummarySQL(const std::string& vPays);

// Shows log entry vID in TwebViewWordLogForm, modally; false at once for 0.
bool DoViewWordLog(Int64 vID);

// The screen's seed ("تزامن الطلبيات" in the online store's menu, for users
// granted it); nothing when vSeeds holds it already.
void RegisterSeed(TSeedItems* vSeeds);

} // namespace webSyncOrders

// The payment-method filter: an empty entry, then every method of the
// payment manager (its title shown, its GUID the item's name).
class TwebPayBox : public TprmComboBox {
public:
    std::string ClassName() const override { return "TwebPayBox"; }
    void Fill();
    // The chosen method's GUID; "" for the empty entry.
    std::string Guid() const { return SelectedName(); }
    std::function<void()> OnPayChanged;

protected:
    void DoItemIndexChanged(Integer Index) override;
};

class TwebSyncOrdersForm : public TstfForm {
    std::unique_ptr<TvqBrowseGrid> FWebOrdersGrid;
    std::unique_ptr<TWordItemsGrid> FWordItemsGrid;

public:
    TwebSyncOrdersForm();
    ~TwebSyncOrdersForm() override;
    std::string ClassName() const override { return "TwebSyncOrdersForm"; }

    const TWebOrdersRec& WebOrder() const { return FWebOrder; }

    void RefreshClick();
    // Asks "syncplug->msgAcceptOrder", then bills every accepted order; needs SyncOrders.
    void SyncAcceptedClick();
    // Asks "syncplug->msgAcceptOrder", then bills the current order; needs AcceptOrder.
    void AcceptWebOrderClick();
    // Asks "syncplug->msgRejectOrder", then rejects the current order; needs RejectOrder.
    void RejectWebOrderClick();
    void ViewWebLogClick(Int64 vLog);
    void DocWorkflowClick();
    // Opens the sale bill of the row (its journal); nothing for an unbilled one.
    void WebOrdersGridClickRowIndicator(Integer vRow);

    // The list again (the summary first), then the newest listed order.
    void Reload();
    // The waiting orders per payment method into InfoControl.
    void LoadSummary();
    void ShowWebOrder(Int64 vID);

    TvqBrowseGrid& WebOrdersGrid;
    TprmCheckBox SyncedChk;
    TprmCheckBox IsRejectChk;
    TwebPayBox WebPayBox;
    TprmLabelControl InfoControl;
    TWordItemsGrid& WordItemsGrid;
    TWebUsersEdit WusrEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit DocEdit;
    TvqeDBEdit NoteEdit;
    TWarehousesEdit WarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqaSubAccountsEdit SubAccountEdit;
    TprmLabelControl WordInfoControl;
    TTimer SummaryTimer;

    TprmCustomColumn* IDCol = nullptr;
    TprmCustomColumn* UserCol = nullptr;
    TprmCustomColumn* CodeCol = nullptr;
    TprmCustomColumn* DocCol = nullptr;
    TprmCustomColumn* NoteCol = nullptr;
    TprmCustomColumn* TotalCol = nullptr;
    TprmCustomColumn* CreateDateCol = nullptr;

protected:
    void DoStartUp() override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    void DoBuildLinks() override;

private:
    void FillWordInfo();
    // The user holds the right and answered yes to vQuestion.
    bool Confirmed(const char* vRight, const char* vQuestion);

    TWebOrdersRec FWebOrder;
};

// One entry of an order's log, read-only ("السجل").
class TwebViewWordLogForm : public TstfForm {
public:
    TwebViewWordLogForm();
    ~TwebViewWordLogForm() override;
    std::string ClassName() const override { return "TwebViewWordLogForm"; }

    TprmEdit UserEdit;
    TprmEdit EmailEdit;
    TprmEdit DateEdit;
    TprmEdit GuidEdit;
    TprmEdit RefIDEdit;
    TprmEdit NoteEdit;

protected:
    TExFormSideControlsStyle DoGetSideControlsStyle() override { return scsNormal; }
    // The parameter "ID" names the entry; the edits stay empty unless
    // exactly one entry has that id.
    void DoParamsChanged() override;
};
