#pragma once

// The settings pages of the stock kinds, shown by the kind properties dialog
// (TvqeMunPropsForm) for the kinds' GUIDs: the bill page, the bill accounts,
// the bill payments, and the page of the bills' payment kind. Each binds its
// controls one to one to the kind's published settings: ReadData sets the
// controls from the kind, WriteData stores them back, and the dialog saves
// the kind. Look-up edits hold the id of the chosen row (0 for none).
//
// The stock library names the first three for the drug-purchase kind; the
// plug-in's list (stockplug.cpp) registers them with every bill kind here.
// Main thread only.

#include "modules/stock/agent/stcClassesKinds.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkStdCtrls.h"

#include <memory>
#include <string>

// "الفاتورة": the warehouses, branch, price kind, currency, rounding, the
// printers' report and the bill's rules.
class TBillsMunPropsForm : public TMunForm<TstcBaseBillMuniment> {
public:
    TBillsMunPropsForm();
    ~TBillsMunPropsForm() override;
    std::string ClassName() const override { return "TBillsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TWarehousesEdit WarehouseEdit;
    TWarehousesEdit ToWarehouseEdit;
    TvqaBranchesEdit BranchEdit;
    TPricesEdit PriceEdit;
    TvqaCurrenciesEdit CurrenciesEdit;
    TprmEdit RoundTextEdit;
    TprmEdit MatPrintersReportEdit;
    TprmCheckBox TaxPriceChk;
    TprmCheckBox LockPriceChk;
    TprmCheckBox DenyPriceUnderCostChk;
    TprmCheckBox UseBranchChk;
    TprmCheckBox UseAccDealerChk;
    TprmCheckBox UseDocChk;
    TprmCheckBox IsSerialsChk;
    TprmCheckBox IsBatchesChk;
    // Sending a bill to its customer's phones: the design printed, the
    // firm's message template sent with it, and whether a locked bill goes by itself.
    TprmEdit SendReportEdit;
    TprmComboBox SendSMSTemplateBox;
    TprmCheckBox AutoSendChk;
};

// "الحسابات": the accounts a bill of the kind posts to.
class TBillAccountsMunPropsForm : public TMunForm<TstcBaseBillMuniment> {
public:
    TBillAccountsMunPropsForm();
    ~TBillAccountsMunPropsForm() override;
    std::string ClassName() const override { return "TBillAccountsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaAccountsEdit AccountEdit;
    TvqaAccountsEdit AccMaterialEdit;
    TvqaAccountsEdit AccRawEdit;
    TvqaAccountsEdit AccCashEdit;
    TvqaAccountsEdit AccDiscountEdit;
    TvqaAccountsEdit AccTaxEdit;
    TvqaAccountsEdit AccRoundEdit;
    TvqaAccountsEdit AccExpenseEdit;
    TvqaAccountsEdit AccCommissionEdit;
    TprmEdit CostRateEdit;
    TprmCheckBox UseAccMaterialsChk;
};

// "السداد": the payment inside the bill and the payment kinds it allows.
class TBillPaymentsMunPropsForm : public TMunForm<TstcBaseBillMuniment> {
    // Made by the factory, which gives a list box its items.
    std::unique_ptr<TPaymentsMunListBox> FPaymentsListBox;

public:
    TBillPaymentsMunPropsForm();
    ~TBillPaymentsMunPropsForm() override;
    std::string ClassName() const override { return "TBillPaymentsMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TprmCheckBox InternalPayChk;
    TprmCheckBox ShowInternalPayChk;
    TprmCheckBox PostWithoutPayChk;
    TprmCheckBox ShowPayChk;
    TvqaPayMunimentsEdit CashPayMunimentEdit;
    TprmEdit MaxUnpaidDaysEdit;
    TLabel PaymentsLbl;
    TPaymentsMunListBox& PaymentsListBox;
};

// "تسديد الفواتير" of the bills' payment kind.
class TBillsPayMunPropsForm : public TMunForm<TBillsPayMuniment> {
public:
    TBillsPayMunPropsForm();
    ~TBillsPayMunPropsForm() override;
    std::string ClassName() const override { return "TBillsPayMunPropsForm"; }
    void ReadData() override;
    void WriteData() override;

    TvqaPayMunimentsEdit PayMunimentEdit;
    TvqaPayMunimentsEdit ReceiptMunimentEdit;
    TprmCheckBox UseAccDealerChk;
    TprmCheckBox UseDocChk;
};

namespace stockplugMunProps {

// The "Payments" setting of the ticked kinds of a check list: "[12][13]",
// without the headings' "[-1]".
std::string PaymentsText(const std::string& vChecked);

// Every page with the GUIDs of its kinds; once, later calls do nothing.
void Register();

} // namespace stockplugMunProps
