// The accounting document kinds: the static data and options of the twenty
// classes, their settings kept through the core's property tables, their
// registration with the core, the payment kinds' virtual values, the default
// currency of an exchange kind and the two archive managers.
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "platform/rtl/rtlPropTables.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds document kinds as bare objects, with no session open, and compares what they tell of
// themselves with tables of expected values. MakeKind hides the concrete type behind the core's
// base class, so one loop can treat all kinds alike, and KindOptions cuts an option list down to
// what the kind adds. The loop then looks the same class up by Guid in the core's registry and by
// class name among the property tables, so these sources must agree. Registry and tables belong to
// the whole program and are only read here, so the tests can run in any order.
template <typename T> std::unique_ptr<TCustomMunimentItem> MakeKind() {
    // The pointer becomes a base pointer here, so that every instantiation has the same signature
    // and fits TCase::Make. The object is later deleted through that base, which needs a virtual
    // destructor there.
    return std::unique_ptr<TCustomMunimentItem>(rtl::New<T>());
}

// The options of a kind class after the core's own, as "name=value".
std::vector<std::string> KindOptions(TCustomMunimentItem& vKind) {
    // A plain core kind serves as the measure: its option count tells how many leading entries of
    // the full list to skip. This holds only while a kind adds its options after the inherited
    // ones; one put in front would shift the cut and let a core option through.
    TMunOptions all;
    vKind.EnumOptions(all);
    std::unique_ptr<TCustomMunimentItem> plain(rtl::New<TvqeMunimentItem>());
    TMunOptions base;
    plain->EnumOptions(base);
    std::vector<std::string> names;
    // If the core had 5 options and the kind 7, entries 5 and 6 would be kept. With equal counts
    // the result is empty, as the row of TInstPayMuniment expects.
    for (Integer i = base.Count(); i < all.Count(); ++i) {
        const TMunOption* option = all.Items(i);
        // Every type other than integer is read as a boolean, so an option of a third type would
        // need its own branch here.
        std::string value = option->DataType() == TMunOption::dtInteger
                                ? std::to_string(option->Data().AsInteger())
                                : (option->Data().AsBoolean() ? "true" : "false");
        names.push_back(option->Name() + "=" + value);
    }
    return names;
}

} // namespace

TEST(vqaKinds, TheTwentyClassesDescribeThemselves) {
    struct TCase {
        const char* ClassName;
        // A factory rather than an object, so that each kind is built and freed within its own
        // pass of the loop.
        std::function<std::unique_ptr<TCustomMunimentItem>()> Make;
        // Serves twice: as the expected static data and as the key for the registry lookup.
        const char* Guid;
        const char* Table;
        Byte Kind;
        const char* BrowserGuid;
        const char* ReportName;
        // Compared as a whole vector, so the order in which a kind lists its options counts as
        // much as their values.
        std::vector<std::string> Options;
    };
    const std::vector<std::string> voucher{"MnoIsVoucher=true"};
    // The payment kinds differ in just two of these seven options. Repeal turns the sign over: a
    // debit payment has direction 1 and its repeal -1, a credit payment -1 and its repeal 1, while
    // the base kind stays at 0.
    const auto payment = [](Integer vDirection, bool vRepeal) {
        return std::vector<std::string>{"MnoIsVoucher=true",
                                        "MnoIsPayment=true",
                                        "MnoIsCashPayment=true",
                                        "MnoIsCostPayment=false",
                                        "MnoDirection=" + std::to_string(vDirection),
                                        std::string("MnoIsRepeal=") + (vRepeal ? "true" : "false"),
                                        "MnoEditable=true"};
    };
    // Rows may share a table or a browser, but each Guid occurs once, since the registry is
    // searched by it. An empty Table or ReportName is an expected value too: TInstPayMuniment has
    // neither and adds no option.
    const TCase cases[] = {
        {"TVoucherMuniment", MakeKind<TVoucherMuniment>, "Vouchers", "Vouchers", 0, "GeneralVoucher", "repVouPrint",
         voucher},
        {"TOpenVoucherMuniment",
         MakeKind<TOpenVoucherMuniment>,
         "OpenVouchers",
         "Vouchers",
         1,
         "GeneralVoucher",
         "repVouPrint",
         {"MnoIsVoucher=true", "MnoIsOpen=true"}},
        {"TCloseVoucherMuniment",
         MakeKind<TCloseVoucherMuniment>,
         "CloseVouchers",
         "Vouchers",
         9,
         "GeneralVoucher",
         "repVouPrint",
         {"MnoIsVoucher=true", "MnoIsClose=true", "MnoItemKind=-100"}},
        {"TCashVoucherMuniment", MakeKind<TCashVoucherMuniment>, "CashVouchers", "Vouchers", 3, "CashVoucher",
         "repVouPrint", voucher},
        {"TCurDiffVoucherMuniment", MakeKind<TCurDiffVoucherMuniment>, "CurDiffVouchers", "Vouchers", 2,
         "CurDiffVoucher", "repVouPrint", voucher},
        {"TBranchVoucherMuniment", MakeKind<TBranchVoucherMuniment>, "BranchVoucher", "Vouchers", 0, "BranchVoucher",
         "repVouPrint", voucher},
        {"TInstallmentMuniment",
         MakeKind<TInstallmentMuniment>,
         "Installments",
         "Installments",
         2,
         "Installment",
         "repVouItems",
         {"MnoIsVoucher=true", "MnoIsInstallment=true"}},
        {"TAccPayMuniment", MakeKind<TAccPayMuniment>, "AccPay", "AccPays", 2, "AccPays", "repVouPrint", voucher},
        {"TInstPayMuniment", MakeKind<TInstPayMuniment>, "InstPay", "", 2, "InstPays", "", {}},
        {"TPaymentMuniment", MakeKind<TPaymentMuniment>, "Payments", "Payments", 3, "Payment", "repPayments",
         payment(0, false)},
        {"TDebitPaymentMuniment", MakeKind<TDebitPaymentMuniment>, "DebitPayments", "Payments", 3, "Payment",
         "repPayments", payment(1, false)},
        {"TCreditPaymentMuniment", MakeKind<TCreditPaymentMuniment>, "CreditPayments", "Payments", 3, "Payment",
         "repPayments", payment(-1, false)},
        {"TRepealDebitPaymentMuniment", MakeKind<TRepealDebitPaymentMuniment>, "RepealDebitPayments", "Payments", 3,
         "PaymentRepeal", "repPayments", payment(-1, true)},
        {"TRepealCreditPaymentMuniment", MakeKind<TRepealCreditPaymentMuniment>, "RepealCreditPayments", "Payments", 3,
         "PaymentRepeal", "repPayments", payment(1, true)},
        {"TAccCurReconcilementMuniment", MakeKind<TAccCurReconcilementMuniment>, "AccCurReconcilements",
         "AccReconcilement", 0, "AccCurReconcilement", "", voucher},
        {"TAccBrnReconcilementMuniment", MakeKind<TAccBrnReconcilementMuniment>, "AccBrnReconcilements",
         "AccReconcilement", 0, "AccBrnReconcilement", "", voucher},
        {"TAcopVouchersMuniment", MakeKind<TAcopVouchersMuniment>, "AcopVouchers", "", 0, "AcopVoucher", "repApvuItems",
         voucher},
        {"TAcopPaymentsMuniment", MakeKind<TAcopPaymentsMuniment>, "AcopPayments", "", 0, "AcopPayment",
         "repAcopPayments", voucher},
        {"TVouCurExchangeMuniment",
         MakeKind<TVouCurExchangeMuniment>,
         "VouCurExchanges",
         "Vouchers",
         0,
         "VouCurExchange",
         "",
         {"MnoIsVoucher=true", "MnoIsCurExchange=true"}},
        {"TCurExchangeMuniment",
         MakeKind<TCurExchangeMuniment>,
         "CurExchanges",
         "CurExchanges",
         0,
         "CurExchange",
         "",
         {"MnoIscher=true", "MnoIsCurExchange=true"}},
    };
    for (const TCase& c : cases) {
        // Puts the class name into each failure message, since the same checks run for all rows.
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<TCustomMunimentItem> kind = c.Make();
        EXPECT_EQ(kind->ClassName(), c.ClassName);
        const TMunData data = kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.Group, "Accounting");
        EXPECT_EQ(data.Table, c.Table);
        EXPECT_EQ(data.Kind, c.Kind);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.ReportName, c.ReportName);
        EXPECT_EQ(data.Color, clNone);
        EXPECT_EQ(KindOptions(*kind), c.Options);
        // KindOptions measures against TvqeMunimentItem, so its cut makes sense only for a
        // descendant of that class.
        EXPECT_NE(dynamic_cast<TvqeMunimentItem*>(kind.get()), nullptr);
        // Registered with the core once, with its own property table; the
        // base payment kind is not registered.
        const TMunimentItemClass* registered = vqClasses::MunClasses()->Find(c.Guid);
        // Turned into a std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(c.ClassName) == "TPaymentMuniment") {
            EXPECT_EQ(registered, nullptr);
        } else {
            // Ends the test before a null pointer is read; the kinds after this one are then not
            // checked.
            ASSERT_NE(registered, nullptr);
            EXPECT_EQ(registered->Name, c.ClassName);
        }
        // Searched by class name and outside the branch above, because the unregistered base
        // payment kind must have a table as well.
        const TPropTable* table = rtl::FindPropTable(c.ClassName);
        ASSERT_NE(table, nullptr);
        EXPECT_NE(rtl::FindProp(table, "AutoPrint"), nullptr) << "the core kind's settings are kept too";
    }
    // Every kind number used is one the agent names, but 9.
    for (const TCase& c : cases)
        EXPECT_TRUE(c.Kind <= 3 || c.Kind == 9) << c.ClassName;
}

// A one-way check: each listed setting must be found, but a further one in the table does not
// fail. The long list of payment settings is checked on one repeal kind.
TEST(vqaKinds, TheSettingsAreKeptByName) {
    struct TCase {
        const char* ClassName;
        std::vector<const char*> Settings;
    } cases[] = {
        {"TVoucherMuniment",
         {"DefCur", "DscGroup", "HoldState", "EmailAccount", "EmailTemplate", "SMSTemplate", "Branch", "UseBranch",
          "UseDealer"}},
        {"TCashVoucherMuniment", {"DscGroup", "HoldState", "AccBalance", "Short"}},
        {"TCurDiffVoucherMuniment", {"AccBalance"}},
        {"TBranchVoucherMuniment", {"AccBroker"}},
        {"TInstallmentMuniment", {"AccBroker", "AccCash", "PayMuniment", "ReceiptMuniment"}},
        {"TAccPayMuniment",
         {"DefCur", "AccBalance", "AccParent", "Branch", "BalanceFilter", "IgnoreBalanced", "UseBranch",
          "AllowExceedBalance"}},
        {"TInstPayMuniment", {"DefCur", "AccBroker", "AccCash", "PayMuniment", "ReceiptMuniment"}},
        {"TRepealCreditPaymentMuniment",
         {"DefCur",           "AccMove",        "AccBenefit",        "AccDealer",       "AccBroker",      "AccIncome",
          "AccCommission",    "Branch",         "ToBranch",          "EmailAccount",    "EmailTemplate",  "SMSTemplate",
          "NewEmailTemplate", "NewSMSTemplate", "EditEmailTemplate", "EditSMSTemplate", "CurExchangeMun", "CutRate",
          "CommissionRate",   "UseBranch",      "UseSubAccount",     "EditCashDrawer",  "CashDrawer"}},
        {"TAccCurReconcilementMuniment", {"Account"}},
        {"TAcopVouchersMuniment", {"DscGroup", "Operation", "Branch", "UseBranch"}},
        {"TAcopPaymentsMuniment", {"DefCur", "AccDealer", "Operation", "Branch", "SubAccount", "UseLastAcc"}},
        {"TVouCurExchangeMuniment", {"DefCur", "Account", "Branch", "UseBranch"}},
        {"TCurExchangeMuniment", {"DefCur", "Account", "AccBroker", "Branch", "UseBranch"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        const TPropTable* table = rtl::FindPropTable(c.ClassName);
        // A missing table ends the test here, before FindProp is given a null.
        ASSERT_NE(table, nullptr);
        for (const char* setting : c.Settings)
            EXPECT_NE(rtl::FindProp(table, setting), nullptr) << setting;
    }
    // The counterpart of the loop: a name the kind does not have must give null, or finding the
    // others would prove nothing. The loop has already shown that this table exists, so it is used
    // without a check.
    EXPECT_EQ(rtl::FindProp(rtl::FindPropTable("TAccPayMuniment"), "DscGroup"), nullptr);
}

TEST(vqaKinds, APaymentKindsNatureAndAnExchangesCurrency) {
    std::unique_ptr<TRepealDebitPaymentMuniment> repeal(rtl::New<TRepealDebitPaymentMuniment>());
    // The getters must agree with the options the first test expects of this class:
    // MnoDirection=-1, MnoIsRepeal=true, MnoEditable=true, MnoIsCashPayment=true and
    // MnoIsCostPayment=false.
    EXPECT_EQ(repeal->Direction(), -1);
    EXPECT_TRUE(repeal->IsRepeal());
    EXPECT_TRUE(repeal->Editable());
    EXPECT_TRUE(repeal->GetIsCashing());
    EXPECT_FALSE(repeal->GetIsCosting());

    // A precondition rather than a result: the 0 expected below stands for the case where neither
    // the kind nor an agent gives a currency.
    ASSERT_EQ(vqaClasses::AccAgent(), nullptr) << "no session here";
    std::unique_ptr<TCurExchangeMuniment> exchange(rtl::New<TCurExchangeMuniment>());
    EXPECT_EQ(exchange->DefCurID(), 0) << "no default and no agent";
    // The kind's own default is enough by itself: 4 comes back although there is still no agent.
    exchange->SetDefCur(4);
    EXPECT_EQ(exchange->DefCurID(), 4);
}

// Guid and table name differ for both managers, so neither can be derived from the other and each
// is checked on its own.
TEST(vqaKinds, TheArchiveManagersNameTheirArchives) {
    std::unique_ptr<TCustomArchiveManageItem> accounts(rtl::New<TAccArchiveManager>());
    EXPECT_EQ(accounts->Guid(), "Accounts");
    EXPECT_EQ(accounts->TableName(), "viewAccDocuments");
    std::unique_ptr<TCustomArchiveManageItem> drafts(rtl::New<TDaccArchiveManager>());
    EXPECT_EQ(drafts->Guid(), "DraftAccounts");
    EXPECT_EQ(drafts->TableName(), "Documents");
}
