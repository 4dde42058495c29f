#pragma once

// The stock document kinds (part of the unit stcClasses).
//
// The bill kinds (TstcBaseBillMuniment and its descendants) make rows of
// "Bills" with their lines in "BilItems"; the stock payment kinds make
// payments against bills through the accounting payment kinds they derive
// from. Each class fills its static data (DoFillMunData) and its options
// (DoEnumOptions: "MnoIsBill", "MnoDirection" ... which the other modules
// read from the kind's row); its published settings are kept with the kind
// row by the core through the property tables below, each naming its
// parent's. stcClasses::RegisterStcKinds registers the twenty-four classes
// in their four groups (the serial reconcilement kind is left out).
//
// The dialogs a kind opens (the stock, balance and point payments, the
// reconcilement editors) belong to the stock screens and are reached through
// stcClasses::Dialogs() (stcClassesAgent.h); the choice of a journal to
// settle belongs to the accounting forms and is reached through
// stcClasses::SelectAccPaymentJournals(). Until the screens fill them a kind
// logs that the dialog is not available and answers false, writing nothing.

#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlPropTables.h"

#include <functional>
#include <memory>
#include <string>

class TprmFormula;
class TvqePlugin;
class TstcAgent;
class TstcEInvoice;
struct TstcPaymentRequest;

#define STC_KIND_TEXT_SETTING(Name)                                                                                    \
public:                                                                                                                \
    const std::string& Name() const {                                                                                  \
        return F##Name;                                                                                                \
    }                                                                                                                  \
    void Set##Name(const std::string& Value) {                                                                         \
        F##Name = Value;                                                                                               \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    std::string F##Name;                                                                                               \
                                                                                                                       \
public:

// The settings of a bill kind, in their published order: X(kind, Name) with
// kind Int (32-bit, not written at 0), Always (32-bit, always written), Bool,
// Money or Text.
#define STC_BILL_KIND_SETTINGS(X)                                                                                      \
    X(Int, MatDscID)                                                                                                   \
    X(Int, BtmDscGroup)                                                                                                \
    X(Int, BilDscGroup)                                                                                                \
    X(Int, Warehouse)                                                                                                  \
    X(Int, ToWarehouse)                                                                                                \
    X(Int, BrokerWarehouse)                                                                                            \
    X(Int, Branch)                                                                                                     \
    X(Int, ToBranch)                                                                                                   \
    X(Int, Price)                                                                                                      \
    X(Int, LastPrice)                                                                                                  \
    X(Int, AffectedPrice)                                                                                              \
    X(Bool, ShowPay)                                                                                                   \
    X(Int, CashPayMuniment)                                                                                            \
    X(Bool, InternalPay)                                                                                               \
    X(Bool, PostWithoutPay)                                                                                            \
    X(Bool, ShowInternalPay)                                                                                           \
    X(Text, Payments)                                                                                                  \
    X(Text, CurCategories)                                                                                             \
    X(Int, Account)                                                                                                    \
    X(Int, AccMaterial)                                                                                                \
    X(Int, AccRaw)                                                                                                     \
    X(Int, AccCash)                                                                                                    \
    X(Int, AccDiscount)                                                                                                \
    X(Int, AccExpense)                                                                                                 \
    X(Int, Region)                                                                                                     \
    X(Int, AccTax)                                                                                                     \
    X(Int, AccFees)                                                                                                    \
    X(Int, AccCommission)                                                                                              \
    X(Int, AccRound)                                                                                                   \
    X(Int, Dealer)                                                                                                     \
    X(Int, MatGroup)                                                                                                   \
    X(Int, MaxUnpaidDays)                                                                                              \
    X(Int, TaxPeriod)                                                                                                  \
    X(Money, CostRate)                                                                                                 \
    X(Text, QntFormula)                                                                                                \
    X(Text, Plugin)                                                                                                    \
    X(Bool, UseAccDealer)                                                                                              \
    X(Bool, UseBranch)                                                                                                 \
    X(Bool, UseAccMaterials)                                                                                           \
    X(Bool, UseSubAccount)                                                                                             \
    X(Bool, UseDoc)                                                                                                    \
    X(Bool, IsSerials)                                                                                                 \
    X(Bool, IsReadSerials)                                                                                             \
    X(Bool, IsBatches)                                                                                                 \
    X(Bool, ShowAssets)                                                                                                \
    X(Bool, AutoBilDescriptors)                                                                                        \
    X(Bool, NewSelectMaterials)                                                                                        \
    X(Bool, DenyPriceUnderCost)                                                                                        \
    X(Bool, UseAccPrice)                                                                                               \
    X(Bool, UseAccDiscount)                                                                                            \
    X(Bool, BarcodeUseAccPrice)                                                                                        \
    X(Bool, TaxPrice)                                                                                                  \
    X(Bool, LockPrice)                                                                                                 \
    X(Bool, UseCostPrice)                                                                                              \
    X(Bool, UseCostQnt)                                                                                                \
    X(Bool, AllowUntSize)                                                                                              \
    X(Text, RoundText)                                                                                                 \
    X(Text, MatPrintersReport)                                                                                         \
    X(Always, EmailAccount)                                                                                            \
    X(Always, NewEmailTemplate)                                                                                        \
    X(Always, NewSMSTemplate)                                                                                          \
    X(Always, EditEmailTemplate)                                                                                       \
    X(Always, EditSMSTemplate)                                                                                         \
    X(Text, SendReport)                                                                                                \
    X(Int, SendSMSTemplate)                                                                                            \
    X(Bool, AutoSend)                                                                                                  \
    X(Text, CustomerDisplay)                                                                                           \
    X(Text, CustomerDisplayPort)

#define STC_KIND_FIELD_Int(Name) VQE_KIND_SETTING(Integer, Name)
#define STC_KIND_FIELD_Always(Name) VQE_KIND_SETTING(Integer, Name)
#define STC_KIND_FIELD_Bool(Name) VQE_KIND_SETTING(bool, Name)
#define STC_KIND_FIELD_Money(Name) VQE_KIND_SETTING(Currency, Name)
#define STC_KIND_FIELD_Text(Name) STC_KIND_TEXT_SETTING(Name)
#define STC_KIND_FIELD(Kind, Name) STC_KIND_FIELD_##Kind(Name)

// ---- the stock kind and the bill kinds ---------------------------------------------------------

class TstcMunimentItem : public TvqaMunimentItem {
public:
    std::string ClassName() const override { return "TstcMunimentItem"; }
    static const TPropTable& PropTable();
};

// The base of every bill kind: data "stcBill" of group "Stocks" on "Bills",
// options "MnoIsBill", "MnoIsVoucher", "MnoCosting" = 1, "MnoDirection",
// "MnoIsAutoProd" and "MnoLastPrice".
class TstcBaseBillMuniment : public TstcMunimentItem {
public:
    TstcBaseBillMuniment();
    ~TstcBaseBillMuniment() override;
    std::string ClassName() const override { return "TstcBaseBillMuniment"; }
    static const TPropTable& PropTable();

    STC_BILL_KIND_SETTINGS(STC_KIND_FIELD)

    // +1 incoming, -1 outgoing, 0 either way or none.
    virtual Integer GetDirection() const { return 0; }
    Integer Direction() const { return GetDirection(); }
    bool AutoProd() const { return DoGetAutoProd(); }
    bool AcceptCostPayments() const { return DoAcceptCostPayments(); }
    // The name of the database function that gives a document's e-invoice data.
    std::string EInvoiceFunction() const { return DoGetEInvoiceFunction(); }
    // Whether the payment kind vID is one of Payments ("[12]"; [1] is not [12]).
    bool AllowPayment(Integer vID) const;
    // InternalPay and ShowInternalPay.
    virtual bool ProcessInternalPay() const;
    // The rounding difference of a bill total: (vValue rounded by RoundText)
    // - vValue, times the direction; 0 for a kind without a direction.
    Currency Round(Currency vValue) const;
    // Warehouse, else the logged-in user's default warehouse.
    Integer MunWarehouse() const;
    // Branch, else the branch of MunWarehouse (when there is one), else 0.
    Integer MunBranch() const;
    // The session's stock agent; nullptr when none is open. Looked up on
    // every call, so a kind that outlives its session's agents finds none.
    TstcAgent* MunStcAgent() const;
    // The core plug-in named by Plugin; nullptr when none.
    TvqePlugin* vqePlugin() const;
    // The option "EnvgUUID": the e-invoice agent of the kind.
    std::string EnvgUUID();
    // The kind's e-invoice driver, made on first use from the options
    // "EnvgGuid" and "EnvgUUID" (UpdateMunEInvoices sets them) with the
    // kind's id; nullptr while the UUID is empty or the GUID names no driver
    // (the next call tries again). Freed with the kind.
    TstcEInvoice* EInvoice();
    // A new formula over the descriptors of vDscGroup (BtmDscGroup): one
    // variable "_DSC<id>" worth 0 per descriptor of the group. The caller owns it.
    std::unique_ptr<TprmFormula> CreateQntFormula();
    std::unique_ptr<TprmFormula> CreateQntFormula(Integer vDscGroup);

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
    virtual bool DoGetAutoProd() const { return false; }
    virtual std::string DoGetEInvoiceFunction() const { return "fnBilEInvoice"; }
    virtual bool DoAcceptCostPayments() const { return false; }

private:
    std::unique_ptr<TstcEInvoice> FEInvoice;
};

// "OpenBill" (kind 1): opening stock.
class TOpenBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TOpenBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "BuyBill" (kind 10): purchases; accepts cost payments.
class TBuyBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TBuyBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
    bool DoAcceptCostPayments() const override { return true; }
};

// "sfdaBuyBill": the purchase kind of drug track-and-trace.
class TsfdaBuyBillMuniment : public TBuyBillMuniment {
public:
    std::string ClassName() const override { return "TsfdaBuyBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "RetBuyBill" (kind 12): purchase returns.
class TRetBuyBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TRetBuyBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return -1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "SaleBill" (kind 11): sales.
class TSaleBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TSaleBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return -1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "PosSaleBill": point-of-sale sales.
class TPosSaleBillMuniment : public TSaleBillMuniment {
public:
    std::string ClassName() const override { return "TPosSaleBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "SaleAutoProdBill": sales that produce their materials from models.
class TSaleAutoProdBillMuniment : public TSaleBillMuniment {
public:
    TSaleAutoProdBillMuniment();
    std::string ClassName() const override { return "TSaleAutoProdBillMuniment"; }
    static const TPropTable& PropTable();
    // The accounts, raw-material price kind and warehouse of the production.
    VQE_KIND_SETTING(Integer, ProdAccount)
    VQE_KIND_SETTING(Integer, ProdAccMaterial)
    VQE_KIND_SETTING(Integer, ProdAccRaw)
    VQE_KIND_SETTING(Integer, ProdRawParice)
    VQE_KIND_SETTING(Integer, ProdWarehouse)

protected:
    void DoFillMunData(TMunData& vData) const override;
    bool DoGetAutoProd() const override { return true; }
};

// "RetSaleBill" (kind 13): sale returns.
class TRetSaleBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TRetSaleBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "SaleBackBill" (kind 13): sales taken back, e-invoiced as notes.
class TSaleBackBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TSaleBackBillMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    std::string DoGetEInvoiceFunction() const override { return "fnNoteEInvoice"; }
};

// "BilNote": the base of the notes on bills (table "BilAlters").
class TstcBilNoteMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TstcBilNoteMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    std::string DoGetEInvoiceFunction() const override { return "fnNoteEInvoice"; }
};

// "SaleDebitNote" (kind 20).
class TSaleDebitNoteMuniment : public TstcBilNoteMuniment {
public:
    std::string ClassName() const override { return "TSaleDebitNoteMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "SaleCreditNote" (kind 20).
class TSaleCreditNoteMuniment : public TstcBilNoteMuniment {
public:
    std::string ClassName() const override { return "TSaleCreditNoteMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return -1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "SaleDiscountNote" (kind 20).
class TSaleDiscountNoteMuniment : public TSaleCreditNoteMuniment {
public:
    std::string ClassName() const override { return "TSaleDiscountNoteMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "TransBill" (kind 14): transfers between warehouses.
class TTransBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TTransBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "InOutBill" (kind 18).
class TInOutBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TInOutBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "ProdBill" (kind 15): production; accepts cost payments.
class TProdBillMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TProdBillMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
    bool DoAcceptCostPayments() const override { return true; }
};

// "stcReconcilement" (kind 16): stock counts edited through their dialog.
class TstcReconcilementMuniment : public TstcBaseBillMuniment {
public:
    std::string ClassName() const override { return "TstcReconcilementMuniment"; }
    static const TPropTable& PropTable();
    // What DoEditItem leaves in its output (false when it sets nothing).
    bool EditItem(Int64 vID);
    bool EditItems(Int64 vID);

protected:
    void DoFillMunData(TMunData& vData) const override;
    // The reconcilement dialog of the kind and the document.
    virtual void DoEditItem(Int64 vID, bool& vResult);
    // Nothing here.
    virtual void DoEditItems(Int64 vID, bool& vResult);
};

// "stcSimpleReconcilement" (kind 17).
class TstcSimpleReconcilementMuniment : public TstcReconcilementMuniment {
public:
    std::string ClassName() const override { return "TstcSimpleReconcilementMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    // The simple reconcilement dialog.
    void DoEditItem(Int64 vID, bool& vResult) override;
    // DoEditItem.
    void DoEditItems(Int64 vID, bool& vResult) override;
};

// "stcSerialReconcilement" (kind 16): editing does nothing; not registered.
class TstcSerialReconcilementMuniment : public TstcReconcilementMuniment {
public:
    std::string ClassName() const override { return "TstcSerialReconcilementMuniment"; }
    static const TPropTable& PropTable();

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEditItem(Int64 /*vID*/, bool& /*vResult*/) override {}
};

// ---- kinds that are not bills ---------------------------------------------------------------

// "BillPay": the payment of bills; only "MnoIsVoucher".
class TBillsPayMuniment : public TstcMunimentItem {
public:
    std::string ClassName() const override { return "TBillsPayMuniment"; }
    static const TPropTable& PropTable();
    VQE_KIND_SETTING(Integer, PayMuniment)
    VQE_KIND_SETTING(Integer, ReceiptMuniment)
    VQE_KIND_SETTING(bool, UseAccDealer)
    VQE_KIND_SETTING(bool, UseDoc)

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// A new payment of a stock payment kind: NewPayment calls DoNewPayment,
// which opens the kind's dialog; true when a payment was written, its id in vID.
#define STC_NEW_PAYMENT                                                                                                \
public:                                                                                                                \
    bool NewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {                                                  \
        return DoNewPayment(vRequest, vID);                                                                            \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    virtual bool DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID);                                         \
                                                                                                                       \
public:

// "stcPayments": payments through the stock payment dialog.
class TstcPaymentMuniment : public TCreditPaymentMuniment {
public:
    std::string ClassName() const override { return "TstcPaymentMuniment"; }
    static const TPropTable& PropTable();
    bool GetIsCosting() const override { return false; }
    bool GetIsCashing() const override { return false; }
    STC_NEW_PAYMENT

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "UpCostPayments": costs added to purchases.
class TUpCostPaymentMuniment : public TCreditPaymentMuniment {
public:
    std::string ClassName() const override { return "TUpCostPaymentMuniment"; }
    static const TPropTable& PropTable();
    bool GetIsCosting() const override { return true; }
    bool GetIsCashing() const override { return false; }
    STC_NEW_PAYMENT

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "DownCostPayments": costs taken off purchases.
class TDownCostPaymentMuniment : public TDebitPaymentMuniment {
public:
    std::string ClassName() const override { return "TDownCostPaymentMuniment"; }
    static const TPropTable& PropTable();
    bool GetIsCosting() const override { return true; }
    bool GetIsCashing() const override { return false; }
    STC_NEW_PAYMENT

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// Payments against a journal the user chooses among the account's journals.
class TstcBalancePaymentMuniment : public TJurPaymentMuniment {
public:
    std::string ClassName() const override { return "TstcBalancePaymentMuniment"; }
    static const TPropTable& PropTable();
    STC_NEW_PAYMENT

protected:
    void DoFillMunData(TMunData& vData) const override;
};

// "DebitBalancePayments" (direction +1).
class TDebitBalancePaymentMuniment : public TstcBalancePaymentMuniment {
public:
    std::string ClassName() const override { return "TDebitBalancePaymentMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return 1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "CreditBalancePayments" (direction -1).
class TCreditBalancePaymentMuniment : public TstcBalancePaymentMuniment {
public:
    std::string ClassName() const override { return "TCreditBalancePaymentMuniment"; }
    static const TPropTable& PropTable();
    Integer GetDirection() const override { return -1; }

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

// "PointPayments": payments through the point payment dialog.
class TstcPointPaymentMuniment : public TJurPaymentMuniment {
public:
    std::string ClassName() const override { return "TstcPointPaymentMuniment"; }
    static const TPropTable& PropTable();
    STC_NEW_PAYMENT

protected:
    void DoFillMunData(TMunData& vData) const override;
    void DoEnumOptions(TMunOptions& vOptions) override;
};

#undef STC_NEW_PAYMENT
#undef STC_KIND_FIELD
#undef STC_KIND_FIELD_Int
#undef STC_KIND_FIELD_Always
#undef STC_KIND_FIELD_Bool
#undef STC_KIND_FIELD_Money
#undef STC_KIND_FIELD_Text
#undef STC_KIND_TEXT_SETTING

namespace stcClasses {

// The accounting forms' choice of a journal of Account with direction
// Direction to settle: its id, 0 when none was chosen. Empty until the
// accounting screens fill it; a balance payment kind then chooses nothing.
using TSelectAccPaymentJournals = std::function<Int64(Integer Account, Integer Direction)>;
TSelectAccPaymentJournals& SelectAccPaymentJournals();

// Registers the property tables of the kind classes, then the twenty-four
// kinds with the core in four groups: the bills and the bills' payment; the
// reconcilements, stock payments and the discount note; the automatic
// production sale; the drug track-and-trace purchase. The serial
// reconcilement kind is not registered. Once per process (the unit also
// registers them when the library loads); later calls do nothing. Safe from
// another unit's initialisation: the property tables are made on first use.
void RegisterStcKinds();

} // namespace stcClasses
