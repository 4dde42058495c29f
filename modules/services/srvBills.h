#pragma once

// The service bill screen (unit srvBills): one SrvBills row with its
// descriptor values and expense lines, its voucher and, for a new bill of a
// kind that asks for it, a cash payment made in the same save.
//
// The amounts are typed in the bill's currency and stored as shown: a change
// of quantity, price, pre-total, a rate or an amount works out the others
// (price x quantity, the discount and the tax from their rates on the
// pre-total, total = pre-total + tax - discount), the amount typed standing
// as typed. The voucher posts what the row stores. A service with a quantity
// or a total formula over the bill's descriptors fills those from the
// descriptor values and keeps them read only.
//
// The save is the data form's one transaction: the row, the voucher (the
// service bill writer), the descriptor values and the expense lines, then
// the cash payment of a new bill; any failure rolls all of it back and
// leaves the form in its editing state. What prints after a payment prints
// once the save committed. Main thread only.

#include "modules/services/srvClasses.h"
#include "modules/services/srvDBCtrls.h"
#include "modules/services/srvGrids.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/accounting/forms/vqaDBForms.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/designers/pmrStatusBar.h"

#include <memory>
#include <string>
#include <string_view>

class TPaymentMuniment;
class TToolLink;

namespace srvBills {

// The seed the service-bill kinds open (their browser GUID).
inline constexpr std::string_view SeedName = "srvBills";
inline constexpr std::string_view Caption = "فاتورة خدمة";
// The refusals of a save.
inline constexpr std::string_view MsgNoAccount = "يجب تحديد الحساب";
inline constexpr std::string_view MsgNoService = "يجب تحديد الخدمة";
inline constexpr std::string_view MsgNoSrvAccount = "يجب تحديد حساب الخدمة";
inline constexpr std::string_view MsgInvalidValue = "services->msgInvalidValue";
inline constexpr std::string_view MsgNoTaxAccount = "services->msgServiceNoTaxAccount";
inline constexpr std::string_view MsgNoDirection = "services->msgServiceNoDirection";
// The field privileges of the form, after the document form's, in order.
inline constexpr const char* FieldPrivileges[] = {
    "SbilAccount",  "SbilService",      "SbilSrvAccount", "SbilBranch",     "SbilDate", "SbilAccTax",
    "SbilQnt",      "SbilPrice",        "SbilPreTotal",   "SbilDiscountRate", "SbilDiscount", "SbilTaxRate",
    "SbilTax",      "SbilTotal",        "SbilNote",       "srvDescriptorsGrid", "srvExpenseGrid"};

} // namespace srvBills

class TsrvBillsForm : public TvqaMunimentForm {
    std::unique_ptr<TsrvBillDescriptorsGrid> FDescriptorsGrid;
    std::unique_ptr<TsrvBillAccExpenseGrid> FExpenseGrid;

public:
    TsrvBillsForm();
    ~TsrvBillsForm() override;
    std::string ClassName() const override { return "TsrvBillsForm"; }

    // The form's kind as a service-bill kind; nullptr when it is none.
    TSrvBillMuniment* GetMunItem();
    // The settings of the bill's service.
    const TsrvInfo& SrvInfo() const { return FSrvInfo; }
    // The payment made by the last save of a new bill; 0 when none.
    Int64 CashPayment() const { return FCashPayID; }

    // Quantity read only with a quantity formula, price and pre-total with
    // a total formula.
    void UpdateReadOnly();
    // The amounts worked out again after a change of vSender (one of the
    // amount edits), then the expense lines.
    void QntEditChange(TControl* vSender);
    // A service chosen: its accounts and rates, and for a new bill its
    // descriptors and expense split.
    void ServicesEditDataChanged();
    // A descriptor value changed: the quantity or the pre-total from the
    // service's formula.
    void srvDescriptorsGridCellChanged();
    // A payment of kind vKind for the saved bill; the bill is read again
    // once one was made.
    void PaymentsClick(TPaymentMuniment* vKind);

    std::string AccountField() override { return "SbilAccount"; }

    TpmrStatusBar StatusBar;
    TsrvBillDescriptorsGrid& srvDescriptorsGrid;
    TsrvBillAccExpenseGrid& srvExpenseGrid;
    TServicesEdit ServicesEdit;
    TvqaAccountsEdit AccEdit;
    TvqeDBDateEdit DateEdit;
    TvqeDBEdit NoteEdit;
    TvqaCurrenciesEdit CurEdit;
    TvqeDBNumberEdit EquEdit;
    TvqeDBNumberEdit QntEdit;
    TprmEdit MunNumberEdit;
    TvqeDBNumberEdit PriceEdit;
    TvqeDBNumberEdit PreTotalEdit;
    TvqaAccountsEdit srvAccEdit;
    TvqeDBNumberEdit TaxRateEdit;
    TvqeDBNumberEdit TaxEdit;
    TvqeDBNumberEdit TotalEdit;
    TvqaAccountsEdit AccTaxEdit;
    TvqaSubAccountsEdit SubAccountsEdit;
    TvqaAccDealersEdit DealerEdit;
    TvqeDBNumberEdit DiscountRateEdit;
    TvqeDBNumberEdit DiscountEdit;

protected:
    std::string SupportLangSource() override { return "services"; }
    void DoParamsChanged() override;
    // The base's, then the bill's "SbilAccount" and "SbilService", which
    // the grids read.
    void DoGatherParams(const std::shared_ptr<IMiscParams>& vParams) override;
    void EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) override;
    void DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) override;
    void InitDBInfo(TprmDBInfo& Info) override;
    void DoLoadID(Int64 vID) override;
    void DoWriteData(Int64 vID, TkvcSQLCommand& Command, bool First, TkvcSQLTransaction* vTransaction) override;
    void DoWriteCustomData(Int64 vID, TkvcSQLCommand& Command) override;
    void DoClearData(TprmDBAction Action, bool KeepControls) override;
    void DoAfterPost(TprmDBState OldState) override;
    void InitPostValidators() override;
    void DoBuildLinks(TprmDBState State) override;

private:
    // The expense lines follow the quantity and the pre-total, unless the
    // form is loading data.
    void UpdateExpense();
    // The cash payment of a new bill by the kind's CashPayMuniment.
    void PayInCash(Int64 vID);

    TsrvInfo FSrvInfo;
    Int64 FCashPayID = 0;
    Integer FCashPayMun = 0;
};
