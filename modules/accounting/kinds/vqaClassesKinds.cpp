/*
 * Describes the accounting document kinds to the framework: their published properties, static
 * data such as table, browser and report, and the options other code can ask for. Each class adds
 * to its ancestor in the same way: a property table points to the parent's table, and
 * DoFillMunData and DoEnumOptions call the parent's version before their own lines. A static
 * object at the end registers the property tables and then the kinds while the library loads, and
 * queues the archive managers for the later seeding step. A new kind therefore needs its table,
 * its overrides and both registrations.
 */
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesPayPal.h"

#include "framework/objects/prmClassesRoot.h"

namespace {

// The static data every accounting kind fills the same way.
void AccKindData(TMunData& vData, const char* vGuid, const char* vTable, Byte vKind, const char* vBrowserGuid,
                 const char* vReportName) {
    // Sets all six fields unconditionally, so whatever an ancestor put there is replaced, even by
    // an empty string. Callers must therefore run the inherited DoFillMunData first; the other way
    // round, the ancestor's values would win.
    vData.Guid = vGuid;
    vData.Group = "Accounting";
    vData.Table = vTable;
    vData.Kind = vKind;
    vData.BrowserGuid = vBrowserGuid;
    vData.ReportName = vReportName;
}

} // namespace

// ============================================================================
// Property tables (each registered under its class name by RegisterAccKinds)
// ============================================================================

const TPropTable TvqaMunimentItem::Props{
    "TvqaMunimentItem",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TvqaMunimentItem::DefCur, &TvqaMunimentItem::SetDefCur).WithDefault(Integer{0})},
    {}};
// Adds the group to the inherited default currency; the voucher kinds and TAcopVouchersMuniment
// build on this table.
const TPropTable TvqaDscMuniment::Props{
    "TvqaDscMuniment",
    &TvqaMunimentItem::Props,
    {rtl::MakeProp("DscGroup", &TvqaDscMuniment::DscGroup, &TvqaDscMuniment::SetDscGroup).WithDefault(Integer{0})},
    {}};
// Shared by the voucher kinds below, which list only what they add. A property placed here appears
// in the open, close, cash, difference, branch and installment kinds as well.
const TPropTable TVoucherMuniment::Props{
    "TVoucherMuniment",
    &TvqaDscMuniment::Props,
    {rtl::MakeProp("HoldState", &TVoucherMuniment::HoldState, &TVoucherMuniment::SetHoldState).WithDefault(Integer{0}),
     rtl::MakeProp("EmailAccount", &TVoucherMuniment::EmailAccount, &TVoucherMuniment::SetEmailAccount)
         .WithDefault(Integer{0}),
     rtl::MakeProp("EmailTemplate", &TVoucherMuniment::EmailTemplate, &TVoucherMuniment::SetEmailTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("SMSTemplate", &TVoucherMuniment::SMSTemplate, &TVoucherMuniment::SetSMSTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TVoucherMuniment::Branch, &TVoucherMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("UseBranch", &TVoucherMuniment::UseBranch, &TVoucherMuniment::SetUseBranch).WithDefault(false),
     rtl::MakeProp("UseDealer", &TVoucherMuniment::UseDealer, &TVoucherMuniment::SetUseDealer).WithDefault(false)},
    {}};
// Adds no properties, but the table still has to exist and be registered under the class name, or
// the core would make one of its own for the kind.
const TPropTable TOpenVoucherMuniment::Props{"TOpenVoucherMuniment", &TVoucherMuniment::Props, {}, {}};
const TPropTable TCloseVoucherMuniment::Props{"TCloseVoucherMuniment", &TVoucherMuniment::Props, {}, {}};
// The same four account and kind references appear in TInstPayMuniment, which has a different
// ancestor and so cannot inherit them from here.
const TPropTable TInstallmentMuniment::Props{
    "TInstallmentMuniment",
    &TVoucherMuniment::Props,
    {rtl::MakeProp("AccBroker", &TInstallmentMuniment::AccBroker, &TInstallmentMuniment::SetAccBroker)
         .WithDefault(Integer{0}),
     rtl::MakeProp("AccCash", &TInstallmentMuniment::AccCash, &TInstallmentMuniment::SetAccCash)
         .WithDefault(Integer{0}),
     rtl::MakeProp("PayMuniment", &TInstallmentMuniment::PayMuniment, &TInstallmentMuniment::SetPayMuniment)
         .WithDefault(Integer{0}),
     rtl::MakeProp("ReceiptMuniment", &TInstallmentMuniment::ReceiptMuniment, &TInstallmentMuniment::SetReceiptMuniment)
         .WithDefault(Integer{0})},
    {}};
// AccBalance is declared here and again in the currency difference kind, because the two are
// siblings and the shared voucher table does not have it.
const TPropTable TCashVoucherMuniment::Props{
    "TCashVoucherMuniment",
    &TVoucherMuniment::Props,
    {rtl::MakeProp("AccBalance", &TCashVoucherMuniment::AccBalance, &TCashVoucherMuniment::SetAccBalance)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Short", &TCashVoucherMuniment::Short, &TCashVoucherMuniment::SetShort).WithDefault(false)},
    {}};
const TPropTable TCurDiffVoucherMuniment::Props{
    "TCurDiffVoucherMuniment",
    &TVoucherMuniment::Props,
    {rtl::MakeProp("AccBalance", &TCurDiffVoucherMuniment::AccBalance, &TCurDiffVoucherMuniment::SetAccBalance)
         .WithDefault(Integer{0})},
    {}};
const TPropTable TBranchVoucherMuniment::Props{
    "TBranchVoucherMuniment",
    &TVoucherMuniment::Props,
    {rtl::MakeProp("AccBroker", &TBranchVoucherMuniment::AccBroker, &TBranchVoucherMuniment::SetAccBroker)
         .WithDefault(Integer{0})},
    {}};
// Builds on the group level and not on TVoucherMuniment, so Branch and UseBranch are listed again
// and the e-mail, SMS and hold settings are absent.
const TPropTable TAcopVouchersMuniment::Props{
    "TAcopVouchersMuniment",
    &TvqaDscMuniment::Props,
    {rtl::MakeProp("Operation", &TAcopVouchersMuniment::Operation, &TAcopVouchersMuniment::SetOperation)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TAcopVouchersMuniment::Branch, &TAcopVouchersMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("UseBranch", &TAcopVouchersMuniment::UseBranch, &TAcopVouchersMuniment::SetUseBranch)
         .WithDefault(false)},
    {}};
// Takes the default currency from TvqaMunimentItem. Vouchers written through TVouCurExchangeInfo
// name a kind of this class in Mun.
const TPropTable TVouCurExchangeMuniment::Props{
    "TVouCurExchangeMuniment",
    &TvqaMunimentItem::Props,
    {rtl::MakeProp("Account", &TVouCurExchangeMuniment::Account, &TVouCurExchangeMuniment::SetAccount)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TVouCurExchangeMuniment::Branch, &TVouCurExchangeMuniment::SetBranch)
         .WithDefault(Integer{0}),
     rtl::MakeProp("UseBranch", &TVouCurExchangeMuniment::UseBranch, &TVouCurExchangeMuniment::SetUseBranch)
         .WithDefault(false)},
    {}};
// Has the properties of the voucher-only exchange kind plus a broker account. The two classes are
// siblings, so a property meant for both must be added to both tables.
const TPropTable TCurExchangeMuniment::Props{
    "TCurExchangeMuniment",
    &TvqaMunimentItem::Props,
    {rtl::MakeProp("Account", &TCurExchangeMuniment::Account, &TCurExchangeMuniment::SetAccount)
         .WithDefault(Integer{0}),
     rtl::MakeProp("AccBroker", &TCurExchangeMuniment::AccBroker, &TCurExchangeMuniment::SetAccBroker)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TCurExchangeMuniment::Branch, &TCurExchangeMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("UseBranch", &TCurExchangeMuniment::UseBranch, &TCurExchangeMuniment::SetUseBranch)
         .WithDefault(false)},
    {}};
// Descends directly from TvqeMunimentItem, skipping the accounting base class, so DefCur has to be
// listed here. The same holds for the installment payment, operation payment and payment tables
// below.
const TPropTable TAccPayMuniment::Props{
    "TAccPayMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TAccPayMuniment::DefCur, &TAccPayMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AccBalance", &TAccPayMuniment::AccBalance, &TAccPayMuniment::SetAccBalance).WithDefault(Integer{0}),
     rtl::MakeProp("AccParent", &TAccPayMuniment::AccParent, &TAccPayMuniment::SetAccParent).WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TAccPayMuniment::Branch, &TAccPayMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("BalanceFilter", &TAccPayMuniment::BalanceFilter, &TAccPayMuniment::SetBalanceFilter)
         .WithDefault(Integer{0}),
     rtl::MakeProp("IgnoreBalanced", &TAccPayMuniment::IgnoreBalanced, &TAccPayMuniment::SetIgnoreBalanced)
         .WithDefault(false),
     rtl::MakeProp("UseBranch", &TAccPayMuniment::UseBranch, &TAccPayMuniment::SetUseBranch).WithDefault(false),
     rtl::MakeProp("AllowExceedBalance", &TAccPayMuniment::AllowExceedBalance, &TAccPayMuniment::SetAllowExceedBalance)
         .WithDefault(false)},
    {}};
const TPropTable TInstPayMuniment::Props{
    "TInstPayMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TInstPayMuniment::DefCur, &TInstPayMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AccBroker", &TInstPayMuniment::AccBroker, &TInstPayMuniment::SetAccBroker).WithDefault(Integer{0}),
     rtl::MakeProp("AccCash", &TInstPayMuniment::AccCash, &TInstPayMuniment::SetAccCash).WithDefault(Integer{0}),
     rtl::MakeProp("PayMuniment", &TInstPayMuniment::PayMuniment, &TInstPayMuniment::SetPayMuniment)
         .WithDefault(Integer{0}),
     rtl::MakeProp("ReceiptMuniment", &TInstPayMuniment::ReceiptMuniment, &TInstPayMuniment::SetReceiptMuniment)
         .WithDefault(Integer{0})},
    {}};
// Here the dealer, branch and sub-account are properties of the kind itself, and there is no
// UseBranch switch beside Branch as in the neighbouring tables.
const TPropTable TAcopPaymentsMuniment::Props{
    "TAcopPaymentsMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TAcopPaymentsMuniment::DefCur, &TAcopPaymentsMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AccDealer", &TAcopPaymentsMuniment::AccDealer, &TAcopPaymentsMuniment::SetAccDealer)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Operation", &TAcopPaymentsMuniment::Operation, &TAcopPaymentsMuniment::SetOperation)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TAcopPaymentsMuniment::Branch, &TAcopPaymentsMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("SubAccount", &TAcopPaymentsMuniment::SubAccount, &TAcopPaymentsMuniment::SetSubAccount)
         .WithDefault(Integer{0}),
     rtl::MakeProp("UseLastAcc", &TAcopPaymentsMuniment::UseLastAcc, &TAcopPaymentsMuniment::SetUseLastAcc)
         .WithDefault(false)},
    {}};
// The largest table, inherited by the debit, credit and repeal kinds. CutRate, CommissionRate and
// CashDrawer are given no explicit default, unlike the other entries, so don't assume one for them
// when adding code that compares against defaults.
const TPropTable TPaymentMuniment::Props{
    "TPaymentMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("DefCur", &TPaymentMuniment::DefCur, &TPaymentMuniment::SetDefCur).WithDefault(Integer{0}),
     rtl::MakeProp("AccMove", &TPaymentMuniment::AccMove, &TPaymentMuniment::SetAccMove).WithDefault(Integer{0}),
     rtl::MakeProp("AccBenefit", &TPaymentMuniment::AccBenefit, &TPaymentMuniment::SetAccBenefit)
         .WithDefault(Integer{0}),
     rtl::MakeProp("AccDealer", &TPaymentMuniment::AccDealer, &TPaymentMuniment::SetAccDealer).WithDefault(Integer{0}),
     rtl::MakeProp("AccBroker", &TPaymentMuniment::AccBroker, &TPaymentMuniment::SetAccBroker).WithDefault(Integer{0}),
     rtl::MakeProp("AccIncome", &TPaymentMuniment::AccIncome, &TPaymentMuniment::SetAccIncome).WithDefault(Integer{0}),
     rtl::MakeProp("AccCommission", &TPaymentMuniment::AccCommission, &TPaymentMuniment::SetAccCommission)
         .WithDefault(Integer{0}),
     rtl::MakeProp("Branch", &TPaymentMuniment::Branch, &TPaymentMuniment::SetBranch).WithDefault(Integer{0}),
     rtl::MakeProp("ToBranch", &TPaymentMuniment::ToBranch, &TPaymentMuniment::SetToBranch).WithDefault(Integer{0}),
     rtl::MakeProp("EmailAccount", &TPaymentMuniment::EmailAccount, &TPaymentMuniment::SetEmailAccount)
         .WithDefault(Integer{0}),
     rtl::MakeProp("EmailTemplate", &TPaymentMuniment::EmailTemplate, &TPaymentMuniment::SetEmailTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("SMSTemplate", &TPaymentMuniment::SMSTemplate, &TPaymentMuniment::SetSMSTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("NewEmailTemplate", &TPaymentMuniment::NewEmailTemplate, &TPaymentMuniment::SetNewEmailTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("NewSMSTemplate", &TPaymentMuniment::NewSMSTemplate, &TPaymentMuniment::SetNewSMSTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("EditEmailTemplate", &TPaymentMuniment::EditEmailTemplate, &TPaymentMuniment::SetEditEmailTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("EditSMSTemplate", &TPaymentMuniment::EditSMSTemplate, &TPaymentMuniment::SetEditSMSTemplate)
         .WithDefault(Integer{0}),
     rtl::MakeProp("CurExchangeMun", &TPaymentMuniment::CurExchangeMun, &TPaymentMuniment::SetCurExchangeMun)
         .WithDefault(Integer{0}),
     rtl::MakeProp("CutRate", &TPaymentMuniment::CutRate, &TPaymentMuniment::SetCutRate),
     rtl::MakeProp("CommissionRate", &TPaymentMuniment::CommissionRate, &TPaymentMuniment::SetCommissionRate),
     rtl::MakeProp("UseBranch", &TPaymentMuniment::UseBranch, &TPaymentMuniment::SetUseBranch).WithDefault(false),
     rtl::MakeProp("UseSubAccount", &TPaymentMuniment::UseSubAccount, &TPaymentMuniment::SetUseSubAccount)
         .WithDefault(false),
     rtl::MakeProp("EditCashDrawer", &TPaymentMuniment::EditCashDrawer, &TPaymentMuniment::SetEditCashDrawer)
         .WithDefault(false),
     rtl::MakeProp("CashDrawer", &TPaymentMuniment::CashDrawer, &TPaymentMuniment::SetCashDrawer)},
    {}};
// An intermediate level with no properties of its own. It keeps the chain of parent tables in step
// with the class chain between TPaymentMuniment and the debit and credit kinds.
const TPropTable TJurPaymentMuniment::Props{"TJurPaymentMuniment", &TPaymentMuniment::Props, {}, {}};
const TPropTable TDebitPaymentMuniment::Props{"TDebitPaymentMuniment", &TJurPaymentMuniment::Props, {}, {}};
const TPropTable TCreditPaymentMuniment::Props{"TCreditPaymentMuniment", &TJurPaymentMuniment::Props, {}, {}};
const TPropTable TRepealDebitPaymentMuniment::Props{
    "TRepealDebitPaymentMuniment", &TDebitPaymentMuniment::Props, {}, {}};
const TPropTable TRepealCreditPaymentMuniment::Props{
    "TRepealCreditPaymentMuniment", &TDebitPaymentMuniment::Props, {}, {}};
// The common base of the two reconcilement kinds, which differ in static data and not in
// properties.
const TPropTable TCustomAccReconcilementMuniment::Props{
    "TCustomAccReconcilementMuniment",
    &TvqeMunimentItem::Props,
    {rtl::MakeProp("Account", &TCustomAccReconcilementMuniment::Account, &TCustomAccReconcilementMuniment::SetAccount)
         .WithDefault(Integer{0})},
    {}};
const TPropTable TAccCurReconcilementMuniment::Props{
    "TAccCurReconcilementMuniment", &TCustomAccReconcilementMuniment::Props, {}, {}};
const TPropTable TAccBrnReconcilementMuniment::Props{
    "TAccBrnReconcilementMuniment", &TCustomAccReconcilementMuniment::Props, {}, {}};

// ============================================================================
// Static data
// ============================================================================

void TCustomAccReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    // Sets only the group and table, leaving identifier, kind number, browser and report to the
    // descendants. This class is not registered as a kind itself.
    TvqeMunimentItem::DoFillMunData(vData);
    vData.Group = "Accounting";
    vData.Table = "AccReconcilement";
}

void TVoucherMuniment::DoFillMunData(TMunData& vData) const {
    // This class is a usable kind and also the ancestor of other vouchers, so these values serve
    // as its own data and are overwritten in each descendant below.
    TvqaDscMuniment::DoFillMunData(vData);
    AccKindData(vData, "Vouchers", "Vouchers", 0, "GeneralVoucher", "repVouPrint");
}

void TOpenVoucherMuniment::DoFillMunData(TMunData& vData) const {
    // The inherited call first writes "Vouchers" with kind 0; the next line turns that into
    // "OpenVouchers" with kind 1, while the table stays "Vouchers".
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "OpenVouchers", "Vouchers", 1, "GeneralVoucher", "repVouPrint");
}

void TCloseVoucherMuniment::DoFillMunData(TMunData& vData) const {
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "CloseVouchers", "Vouchers", 9, "GeneralVoucher", "repVouPrint");
}

void TCashVoucherMuniment::DoFillMunData(TMunData& vData) const {
    // Shares the table and report of the general voucher but opens its own browser, as the
    // difference and branch vouchers do.
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "CashVouchers", "Vouchers", 3, "CashVoucher", "repVouPrint");
}

void TCurDiffVoucherMuniment::DoFillMunData(TMunData& vData) const {
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "CurDiffVouchers", "Vouchers", 2, "CurDiffVoucher", "repVouPrint");
}

void TBranchVoucherMuniment::DoFillMunData(TMunData& vData) const {
    // Has the same table and kind number 0 as the general voucher, so those two values cannot tell
    // them apart; the identifier and the browser do.
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "BranchVoucher", "Vouchers", 0, "BranchVoucher", "repVouPrint");
}

void TInstallmentMuniment::DoFillMunData(TMunData& vData) const {
    // Although it inherits from the voucher kind, it replaces the table and the report too, so
    // code must not assume that a TVoucherMuniment descendant stores its documents in "Vouchers".
    TVoucherMuniment::DoFillMunData(vData);
    AccKindData(vData, "Installments", "Installments", 2, "Installment", "repVouItems");
}

void TAccPayMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "AccPay", "AccPays", 2, "AccPays", "repVouPrint");
}

void TInstPayMuniment::DoFillMunData(TMunData& vData) const {
    // The empty table and report names are deliberate arguments to AccKindData: they clear
    // anything the inherited call may have set.
    TvqeMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "InstPay", "", 2, "InstPays", "");
}

void TPaymentMuniment::DoFillMunData(TMunData& vData) const {
    // Gives the payment family its table, kind number and report. The class is not registered as a
    // kind, so the debit, credit and repeal kinds are the ones that appear, each repeating these
    // values under its own identifier.
    TvqeMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "Payments", "Payments", 3, "Payment", "repPayments");
}

bool TPaymentMuniment::ImportPaypal(const std::string& vFile) {
    // The importer works inside the session's current transaction and nothing is committed here,
    // so the caller decides whether the imported payments stay.
    TkvcSQLTransaction* transaction = Transaction();
    if (transaction == nullptr) throw EprmException(rtl::Format("The payment kind \"%s\" belongs to no session", {Name()}));
    TPaypalPaymentsImporter importer(*transaction, *this, vFile);
    // True only if Execute returned something; an import with an empty result answers false, while
    // a kind without a transaction throws above.
    return !importer.Execute().empty();
}

void TDebitPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TJurPaymentMuniment::DoFillMunData(vData);
    AccKindData(vData, "DebitPayments", "Payments", 3, "Payment", "repPayments");
}

void TCreditPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TJurPaymentMuniment::DoFillMunData(vData);
    AccKindData(vData, "CreditPayments", "Payments", 3, "Payment", "repPayments");
}

void TRepealDebitPaymentMuniment::DoFillMunData(TMunData& vData) const {
    // Differs from the plain debit payment in identifier and browser only; table, kind number and
    // report stay the same, so repeals are stored among the payments.
    TDebitPaymentMuniment::DoFillMunData(vData);
    AccKindData(vData, "RepealDebitPayments", "Payments", 3, "PaymentRepeal", "repPayments");
}

void TRepealCreditPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TDebitPaymentMuniment::DoFillMunData(vData);
    AccKindData(vData, "RepealCreditPayments", "Payments", 3, "PaymentRepeal", "repPayments");
}

void TAccCurReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    // Replaces all fields, including the group and table already set by the common base, because
    // AccKindData has no way to leave a field alone.
    TCustomAccReconcilementMuniment::DoFillMunData(vData);
    AccKindData(vData, "AccCurReconcilements", "AccReconcilement", 0, "AccCurReconcilement", "");
}

void TAccBrnReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    TCustomAccReconcilementMuniment::DoFillMunData(vData);
    AccKindData(vData, "AccBrnReconcilements", "AccReconcilement", 0, "AccBrnReconcilement", "");
}

void TAcopVouchersMuniment::DoFillMunData(TMunData& vData) const {
    // Names no table but does name a report, unlike the installment payment kind, which has
    // neither.
    TvqaDscMuniment::DoFillMunData(vData);
    AccKindData(vData, "AcopVouchers", "", 0, "AcopVoucher", "repApvuItems");
}

void TAcopPaymentsMuniment::DoFillMunData(TMunData& vData) const {
    TvqeMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "AcopPayments", "", 0, "AcopPayment", "repAcopPayments");
}

void TVouCurExchangeMuniment::DoFillMunData(TMunData& vData) const {
    // Its documents are plain vouchers, hence the "Vouchers" table; the exchange kind below has a
    // table of its own and gets a voucher in addition.
    TvqaMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "VouCurExchanges", "Vouchers", 0, "VouCurExchange", "");
}

void TCurExchangeMuniment::DoFillMunData(TMunData& vData) const {
    // This table name is the one TCurExchangesRecHelper::Write inserts into and updates, so the
    // two must be changed together.
    TvqaMunimentItem::DoFillMunData(vData);
    AccKindData(vData, "CurExchanges", "CurExchanges", 0, "CurExchange", "");
}

// ============================================================================
// Options
// ============================================================================

void TVoucherMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // Inherited options come first in this and the other overrides, so a descendant ends up with
    // the whole chain: an open voucher has the group level's options, then MnoIsVoucher, then
    // MnoIsOpen.
    TvqaDscMuniment::DoEnumOptions(vOptions);
    // The pointer is not kept here; the option is tied to vOptions through its constructor. Code
    // that looks options up depends on the exact spelling of the name, which the compiler cannot
    // check.
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TOpenVoucherMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TVoucherMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsOpen", true);
}

void TCloseVoucherMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TVoucherMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsClose", true);
    // The value is wrapped in Integer so that the option gets that type and not a plain int
    // literal's.
    new TMunOption(vOptions, "MnoItemKind", Integer{-100});
}

void TInstallmentMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TVoucherMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsInstallment", true);
}

void TAcopVouchersMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // Stated again because this kind does not descend from TVoucherMuniment and so inherits no
    // MnoIsVoucher option.
    TvqaDscMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TVouCurExchangeMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // Marks the kind as both a voucher and an exchange, so a search by MnoIsVoucher alone also
    // finds the exchange kinds of this class.
    TvqaMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
    new TMunOption(vOptions, "MnoIsCurExchange", true);
}

void TCurExchangeMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqaMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIscher", true);
    new TMunOption(vOptions, "MnoIsCurExchange", true);
}

void TAccPayMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // MnoIsVoucher is not limited to TVoucherMuniment descendants: this kind, the operation
    // payments, the reconcilements and the payments carry it too. Never cast to TVoucherMuniment
    // on the strength of the option.
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TAcopPaymentsMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

void TCustomAccReconcilementMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}
void TPaymentMuniment::DoEnumOptions(TMunOptions& vOptions) {
    // Serves the whole payment family. The first two options are fixed; the other five take their
    // values from the kind's getters at the moment the options are enumerated.
    TvqeMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
    new TMunOption(vOptions, "MnoIsPayment", true);
    new TMunOption(vOptions, "MnoIsCashPayment", GetIsCashing());
    new TMunOption(vOptions, "MnoIsCostPayment", GetIsCosting());
    new TMunOption(vOptions, "MnoDirection", GetDirection());
    new TMunOption(vOptions, "MnoIsRepeal", GetIsRepeal());
    new TMunOption(vOptions, "MnoEditable", GetEditable());
}

// ============================================================================
// Operations
// ============================================================================

Integer TCurExchangeMuniment::DefCurID() const {
    // The kind's own currency wins. Failing that, the open agent's base currency is used, and with
    // no agent the answer is 0, so callers must be ready for a currency that does not exist.
    if (DefCur() != 0) return DefCur();
    const TAccAgent* agent = vqaClasses::AccAgent();
    return agent != nullptr ? agent->BaseCur().ID : 0;
}

void TAccArchiveManager::InitInfo(TArchiveManageInfo& vInfo) {
    // The inherited call goes first so that the identifier and source name set here are the ones
    // that remain.
    TCustomArchiveManageItem::InitInfo(vInfo);
    vInfo.Guid = "Accounts";
    vInfo.TableName = "viewAccDocuments";
}

void TDaccArchiveManager::InitInfo(TArchiveManageInfo& vInfo) {
    // Differs from the manager above in its source: that one reads a name with the prefix "view",
    // this one the "Documents" name directly.
    TCustomArchiveManageItem::InitInfo(vInfo);
    vInfo.Guid = "DraftAccounts";
    vInfo.TableName = "Documents";
}

// ============================================================================
// Registration
// ============================================================================

namespace vqaClasses {

// Meant to run once, from the static registrar below. A new kind needs an entry in the table list
// and a RegisterMuniment call; a class that is only an ancestor needs just the table. That is why
// the list holds five classes with no call below: TvqaMunimentItem, TvqaDscMuniment,
// TPaymentMuniment, TJurPaymentMuniment and TCustomAccReconcilementMuniment.
void RegisterAccKinds() {
    // The tables first, so that the core finds each kind's own (with its
    // ancestors' settings) and makes none for it.
    for (const TPropTable* table : {&TvqaMunimentItem::Props,
                                    &TvqaDscMuniment::Props,
                                    &TVoucherMuniment::Props,
                                    &TOpenVoucherMuniment::Props,
                                    &TCloseVoucherMuniment::Props,
                                    &TInstallmentMuniment::Props,
                                    &TCashVoucherMuniment::Props,
                                    &TCurDiffVoucherMuniment::Props,
                                    &TBranchVoucherMuniment::Props,
                                    &TAcopVouchersMuniment::Props,
                                    &TVouCurExchangeMuniment::Props,
                                    &TCurExchangeMuniment::Props,
                                    &TAccPayMuniment::Props,
                                    &TInstPayMuniment::Props,
                                    &TAcopPaymentsMuniment::Props,
                                    &TPaymentMuniment::Props,
                                    &TJurPaymentMuniment::Props,
                                    &TDebitPaymentMuniment::Props,
                                    &TCreditPaymentMuniment::Props,
                                    &TRepealDebitPaymentMuniment::Props,
                                    &TRepealCreditPaymentMuniment::Props,
                                    &TCustomAccReconcilementMuniment::Props,
                                    &TAccCurReconcilementMuniment::Props,
                                    &TAccBrnReconcilementMuniment::Props})
        rtl::RegisterPropTable(table);
    using vqeMuniments::RegisterMuniment;
    // vouchers
    RegisterMuniment<TOpenVoucherMuniment>();
    RegisterMuniment<TCloseVoucherMuniment>();
    // An ancestor that is also a kind in its own right, so it is registered beside its
    // descendants.
    RegisterMuniment<TVoucherMuniment>();
    RegisterMuniment<TCashVoucherMuniment>();
    RegisterMuniment<TCurDiffVoucherMuniment>();
    RegisterMuniment<TInstallmentMuniment>();
    // Listed with the vouchers although its class descends directly from TvqeMunimentItem.
    RegisterMuniment<TInstPayMuniment>();
    RegisterMuniment<TBranchVoucherMuniment>();
    RegisterMuniment<TVouCurExchangeMuniment>();
    // payments
    RegisterMuniment<TAccPayMuniment>();
    RegisterMuniment<TDebitPaymentMuniment>();
    RegisterMuniment<TCreditPaymentMuniment>();
    RegisterMuniment<TRepealDebitPaymentMuniment>();
    RegisterMuniment<TRepealCreditPaymentMuniment>();
    // reconcilements, operations and exchanges
    RegisterMuniment<TAccCurReconcilementMuniment>();
    RegisterMuniment<TAccBrnReconcilementMuniment>();
    RegisterMuniment<TAcopVouchersMuniment>();
    RegisterMuniment<TAcopPaymentsMuniment>();
    RegisterMuniment<TCurExchangeMuniment>();
}

void RegisterAccArchiveManagers() {
    // Kept apart from RegisterAccKinds because it runs later, as a seeding step and not at load
    // time.
    RegisterArchiveManager<TAccArchiveManager>();
    RegisterArchiveManager<TDaccArchiveManager>();
}

} // namespace vqaClasses

namespace {

// The kinds join the core's registry when the library loads, after their
// property tables (defined above in this unit); the archive managers when
// the application collects seeds (TAccAgent::InitSeeds).
struct TAccKindsRegistrar {
    // Runs during static initialisation. The property tables above are ready by then, since
    // objects of one unit are built in order of definition; moving this object above them would
    // register tables not yet constructed. No such order holds between units, so code called from
    // here must not depend on another unit's globals having been constructed.
    TAccKindsRegistrar() {
        vqaClasses::RegisterAccKinds();
        // Only stores the step; the lambda runs when seeds are collected. It ignores the seed list
        // because registering the managers needs nothing from it.
        vqaClasses::AddSeedsStep([](TSeedItems* /*vSeeds*/) { vqaClasses::RegisterAccArchiveManagers(); });
    }
} accKindsRegistrar;

} // namespace
