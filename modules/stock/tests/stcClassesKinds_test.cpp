// The stock document kinds: the static data, direction and options of each
// class and which of them the library registers; their settings written as
// the object text keeps them; the payments a bill kind allows, the rounding
// difference and the other answers of a bill kind; the dialogs they open
// through the stock screens' hooks; and, on a firm database of the test
// PostgreSQL with the stock agent open, a kind saved and reloaded, its data
// answering in SQL, its warehouse and branch falling back to the user's.
#include "modules/stock/agent/stcClasses.h"
#include "modules/stock/agent/stcClassesKinds.h"

#include "core/model/vqeClasses.h"

#include "core/session/tests/vqeSessionTesting.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesCaches.h"
#include "framework/engines/prmEnginesCore.h"
#include "framework/engines/prmEnginesFormulas.h"
#include "framework/engines/prmEnginesPrivileges.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlPropTables.h"
#include "platform/toolkit/tkForms.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;

// The invariant settings make the decimal point independent of the machine's locale. Reading from
// text keeps an amount such as 922337203685477.5807 exact, which a double literal would not.
Currency KindMoney(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// Gives the classes makers of one type, so that the table of kinds can hold them in one
// std::function member. The result points to the common base, so a test that needs bill or payment
// methods has to cast.
template <typename T> std::unique_ptr<TCustomMunimentItem> MakeStcKind() {
    return std::unique_ptr<TCustomMunimentItem>(rtl::New<T>());
}

// The options a kind adds to the core's own, as "name=value".
std::vector<std::string> StcKindOptions(TCustomMunimentItem& vKind) {
    // The options that a plain core item lists are counted first, and the listing of the kind is
    // read from that index on. This rests on a rule for the classes: EnumOptions puts the core's
    // options first and in the same number. An option slipped in among the core's would shift the
    // window and show a wrong name here.
    TMunOptions all;
    vKind.EnumOptions(all);
    std::unique_ptr<TCustomMunimentItem> plain(rtl::New<TvqeMunimentItem>());
    TMunOptions base;
    plain->EnumOptions(base);
    std::vector<std::string> names;
    for (Integer i = base.Count(); i < all.Count(); ++i) {
        const TMunOption* option = all.Items(i);
        std::string value = option->DataType() == TMunOption::dtInteger
                                ? std::to_string(option->Data().AsInteger())
                                : (option->Data().AsBoolean() ? "true" : "false");
        names.push_back(option->Name() + "=" + value);
    }
    return names;
}

// The options of every bill kind, then those of its class.
std::vector<std::string> BillOptions(Integer vDirection, bool vAutoProd, std::vector<std::string> vMore) {
    // The order counts as well as the values, since the two lists are compared element by element.
    // Options of one class come after the shared ones, so TOpenBillMuniment ends in MnoIsOpen and
    // then MnoIsBuy.
    std::vector<std::string> options{"MnoIsBill=true",
                                     "MnoIsVoucher=true",
                                     "MnoCosting=1",
                                     "MnoDirection=" + std::to_string(vDirection),
                                     std::string("MnoIsAutoProd=") + (vAutoProd ? "true" : "false"),
                                     "MnoLastPrice=0"};
    options.insert(options.end(), vMore.begin(), vMore.end());
    return options;
}

// The options of the accounting payment base, then those of the class.
std::vector<std::string> PaymentOptions(Integer vDirection, bool vCashing, bool vCosting,
                                        std::vector<std::string> vMore) {
    std::vector<std::string> options{"MnoIsVoucher=true",
                                     "MnoIsPayment=true",
                                     std::string("MnoIsCashPayment=") + (vCashing ? "true" : "false"),
                                     std::string("MnoIsCostPayment=") + (vCosting ? "true" : "false"),
                                     "MnoDirection=" + std::to_string(vDirection),
                                     "MnoIsRepeal=false",
                                     "MnoEditable=true"};
    options.insert(options.end(), vMore.begin(), vMore.end());
    return options;
}

// Red goes into the lowest byte and blue into the third, the order of TColor: StcRGB(255, 255,
// 245) is 0xF5FFFF, where a reader of web colours would expect FFFFF5.
constexpr TColor StcRGB(int vRed, int vGreen, int vBlue) {
    return static_cast<TColor>(vRed | (vGreen << 8) | (vBlue << 16));
}

} // namespace

TEST(stcClassesKinds, EachClassDescribesItselfAndTwentyFourAreRegistered) {
    struct TStcKindCase {
        const char* ClassName;
        std::function<std::unique_ptr<TCustomMunimentItem>()> Make;
        const char* Guid;
        const char* Group;
        const char* Table;
        Byte Kind;
        const char* BrowserGuid;
        const char* ReportName;
        TColor Color;
        bool Linkage;
        Byte Tag;
        // For bills 1 goes with buying and returned sales, -1 with sales and returned purchases,
        // and 0 with transfers, production and reconcilements. The sign returns in Round, which
        // turns its result by it.
        Integer Direction;
        std::vector<std::string> Options;
        bool Registered;
    };
    const TColor none = clNone;
    // Some GUIDs do not follow the class name, for example Payments for TstcBalancePaymentMuniment
    // and BillPay for TBillsPayMuniment, and some kinds share a number: 11 stands for three sale
    // classes, 20 for the three notes that are registered. Code that has only the number therefore
    // cannot tell the class; for the registered ones the GUID does that.
    const TStcKindCase cases[] = {
        {"TOpenBillMuniment", MakeStcKind<TOpenBillMuniment>, "OpenBill", "Stocks", "Bills", 1, "stcOpenBills",
         "repBilPrint", none, false, 0, 1, BillOptions(1, false, {"MnoIsOpen=true", "MnoIsBuy=true"}), true},
        {"TBuyBillMuniment", MakeStcKind<TBuyBillMuniment>, "BuyBill", "Stocks", "Bills", 10, "stcBills", "repBilPrint",
         StcRGB(245, 255, 245), false, 0, 1, BillOptions(1, false, {"MnoIsBuy=true"}), true},
        {"TsfdaBuyBillMuniment", MakeStcKind<TsfdaBuyBillMuniment>, "sfdaBuyBill", "Stocks", "Bills", 10,
         "stcSFDABills", "repBilPrint", StcRGB(245, 255, 245), false, 0, 1, BillOptions(1, false, {"MnoIsBuy=true"}),
         true},
        {"TRetBuyBillMuniment", MakeStcKind<TRetBuyBillMuniment>, "RetBuyBill", "Stocks", "Bills", 12, "stcRetBuyBills",
         "repBilPrint", StcRGB(255, 245, 245), false, 0, -1, BillOptions(-1, false, {}), true},
        {"TSaleBillMuniment", MakeStcKind<TSaleBillMuniment>, "SaleBill", "Stocks", "Bills", 11, "stcBills",
         "repBilPrint", StcRGB(255, 255, 245), false, 0, -1, BillOptions(-1, false, {"MnoIsSale=true"}), true},
        {"TPosSaleBillMuniment", MakeStcKind<TPosSaleBillMuniment>, "PosSaleBill", "Stocks", "Bills", 11, "stcPosBills",
         "repBilPrint", StcRGB(255, 255, 245), false, 0, -1, BillOptions(-1, false, {"MnoIsSale=true"}), true},
        {"TSaleAutoProdBillMuniment", MakeStcKind<TSaleAutoProdBillMuniment>, "SaleAutoProdBill", "AutoProduction",
         "Bills", 11, "SaleAutoProdBills", "repBilPrint", StcRGB(255, 255, 245), false, 0, -1,
         BillOptions(-1, true, {"MnoIsSale=true"}), true},
        {"TRetSaleBillMuniment", MakeStcKind<TRetSaleBillMuniment>, "RetSaleBill", "Stocks", "Bills", 13, "stcRetSaleBills",
         "repBilPrint", StcRGB(255, 250, 245), false, 0, 1, BillOptions(1, false, {}), true},
        {"TSaleBackBillMuniment", MakeStcKind<TSaleBackBillMuniment>, "SaleBackBill", "Stocks", "Bills", 13,
         "stcSaleBackBills", "repBilPrint", StcRGB(255, 250, 245), false, 0, 1, BillOptions(1, false, {}), true},
        {"TstcBilNoteMuniment", MakeStcKind<TstcBilNoteMuniment>, "BilNote", "Stocks", "BilAlters", 0, "stcBilNotes",
         "repBilNotesPrint", StcRGB(255, 246, 240), false, 0, 0, BillOptions(0, false, {}), false},
        {"TSaleDebitNoteMuniment", MakeStcKind<TSaleDebitNoteMuniment>, "SaleDebitNote", "Stocks", "BilAlters", 20,
         "stcBilNotes", "repBilNotesPrint", StcRGB(255, 246, 240), false, 0, 1, BillOptions(1, false, {}), true},
        {"TSaleCreditNoteMuniment", MakeStcKind<TSaleCreditNoteMuniment>, "SaleCreditNote", "Stocks", "BilAlters", 20,
         "stcBilNotes", "repBilNotesPrint", StcRGB(255, 246, 240), false, 0, -1, BillOptions(-1, false, {}), true},
        {"TSaleDiscountNoteMuniment", MakeStcKind<TSaleDiscountNoteMuniment>, "SaleDiscountNote", "Stocks", "BilAlters",
         20, "stcBilDiscountNotes", "repBilNotesPrint", StcRGB(255, 246, 240), false, 0, -1, BillOptions(-1, false, {}),
         true},
        {"TTransBillMuniment", MakeStcKind<TTransBillMuniment>, "TransBill", "Stocks", "Bills", 14, "stcTransBills",
         "repBilPrint", none, false, 0, 0, BillOptions(0, false, {}), true},
        {"TProdBillMuniment", MakeStcKind<TProdBillMuniment>, "ProdBill", "CostAccounting", "Bills", 15, "stcProdBills",
         "repProdBilPrint", none, false, 0, 0, BillOptions(0, false, {"MnoIsBuy=true"}), true},
        {"TInOutBillMuniment", MakeStcKind<TInOutBillMuniment>, "InOutBill", "Stocks", "Bills", 18, "stcInOutBills",
         "repBilPrint", none, false, 0, 0, BillOptions(0, false, {}), true},
        {"TstcReconcilementMuniment", MakeStcKind<TstcReconcilementMuniment>, "stcReconcilement", "Stocks", "Bills", 16,
         "stcReconcilements", "repBilPrint", none, false, 0, 0, BillOptions(0, false, {}), true},
        {"TstcSimpleReconcilementMuniment", MakeStcKind<TstcSimpleReconcilementMuniment>, "stcSimpleReconcilement",
         "Stocks", "Bills", 17, "stcSimpleReconcilements", "repBilPrint", none, false, 0, 0, BillOptions(0, false, {}),
         true},
        {"TstcSerialReconcilementMuniment", MakeStcKind<TstcSerialReconcilementMuniment>, "stcSerialReconcilement",
         "Stocks", "Bills", 16, "stcSerialReconcilements", "repBilPrint", none, false, 0, 0, BillOptions(0, false, {}),
         false},
        {"TBillsPayMuniment",
         MakeStcKind<TBillsPayMuniment>,
         "BillPay",
         "Stocks",
         "",
         0,
         "BillsPay",
         "",
         none,
         false,
         0,
         0,
         {"MnoIsVoucher=true"},
         true},
        {"TstcPaymentMuniment", MakeStcKind<TstcPaymentMuniment>, "stcPayments", "Stocks", "Payments", 0, "Payment",
         "repPayments", none, false, 0, -1, PaymentOptions(-1, false, false, {}), true},
        {"TUpCostPaymentMuniment", MakeStcKind<TUpCostPaymentMuniment>, "UpCostPayments", "Stocks", "Payments", 0,
         "Payment", "repPayments", none, true, 0, -1, PaymentOptions(-1, false, true, {}), true},
        {"TDownCostPaymentMuniment", MakeStcKind<TDownCostPaymentMuniment>, "DownCostPayments", "Stocks", "Payments", 0,
         "Payment", "repPayments", none, true, 0, 1, PaymentOptions(1, false, true, {}), true},
        {"TstcBalancePaymentMuniment", MakeStcKind<TstcBalancePaymentMuniment>, "Payments", "Accounting", "Payments", 0,
         "Payment", "repPayments", none, true, 0, 0, PaymentOptions(0, true, false, {}), false},
        {"TDebitBalancePaymentMuniment", MakeStcKind<TDebitBalancePaymentMuniment>, "DebitBalancePayments", "Stocks",
         "Payments", 0, "BalancePayment", "repPayments", none, true, 1, 1,
         PaymentOptions(1, true, false, {"MnoIsBalancePayment=true"}), true},
        {"TCreditBalancePaymentMuniment", MakeStcKind<TCreditBalancePaymentMuniment>, "CreditBalancePayments", "Stocks",
         "Payments", 0, "BalancePayment", "repPayments", none, true, 0, -1,
         PaymentOptions(-1, true, false, {"MnoIsBalancePayment=true"}), true},
        {"TstcPointPaymentMuniment", MakeStcKind<TstcPointPaymentMuniment>, "PointPayments", "Stocks", "Payments", 3,
         "Payment", "repPayments", none, true, 1, 0, PaymentOptions(0, true, false, {"MnoIsPointPayment=true"}), true},
    };
    Integer registered = 0;
    for (const TStcKindCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<TCustomMunimentItem> kind = c.Make();
        EXPECT_EQ(kind->ClassName(), c.ClassName);
        const TMunData data = kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.Group, c.Group);
        EXPECT_EQ(data.Table, c.Table);
        EXPECT_EQ(data.Kind, c.Kind);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.ReportName, c.ReportName);
        EXPECT_EQ(data.Color, c.Color);
        EXPECT_EQ(data.Linkage, c.Linkage);
        EXPECT_EQ(data.Tag, c.Tag);
        // The two families name the direction differently, GetDirection and Direction, hence the
        // casts. A class in neither family gets no check of its direction, whatever the table
        // says.
        if (auto* bill = dynamic_cast<TstcBaseBillMuniment*>(kind.get())) {
            EXPECT_EQ(bill->GetDirection(), c.Direction);
            EXPECT_EQ(data.DscGuid, "Bills");
            // The storage table does not decide alone: SaleBackBill is stored in Bills, yet it
            // names the note function like the kinds in BilAlters.
            EXPECT_EQ(bill->EInvoiceFunction(), std::string(c.Table) == "BilAlters" || data.Guid == "SaleBackBill"
                                                    ? "fnNoteEInvoice"
                                                    : "fnBilEInvoice");
            // Being a purchase is not enough: OpenBill carries MnoIsBuy too, but is expected to
            // refuse cost payments.
            EXPECT_EQ(bill->AcceptCostPayments(),
                      data.Guid == "BuyBill" || data.Guid == "sfdaBuyBill" || data.Guid == "ProdBill");
        } else if (auto* payment = dynamic_cast<TPaymentMuniment*>(kind.get())) {
            EXPECT_EQ(payment->Direction(), c.Direction);
        }
        EXPECT_EQ(StcKindOptions(*kind), c.Options);
        ASSERT_NE(rtl::FindPropTable(c.ClassName), nullptr);
        EXPECT_NE(rtl::FindProp(rtl::FindPropTable(c.ClassName), "AutoPrint"), nullptr) << "the core's settings too";
        const TMunimentItemClass* found = vqClasses::MunClasses()->Find(c.Guid);
        if (c.Registered) {
            ++registered;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Name, c.ClassName);
        } else if (found != nullptr) {
            // A class left out of the registration may have a GUID that another class is
            // registered under, so a hit is allowed as long as it is not this class.
            EXPECT_NE(found->Name, c.ClassName);
        }
    }
    // Counts the rows marked as registered, 27 less the 3 that are not, so a flag changed by
    // mistake is noticed.
    EXPECT_EQ(registered, 24);
    EXPECT_EQ(vqClasses::MunClasses()->Find("stcSerialReconcilement"), nullptr);
    // A second registration adds nothing.
    const Integer count = vqClasses::MunClasses()->Count();
    stcClasses::RegisterStcKinds();
    EXPECT_EQ(vqClasses::MunClasses()->Count(), count);
}

TEST(stcClassesKinds, TheSettingsAreWrittenAsTheObjectTextKeepsThem) {
    std::unique_ptr<TSaleAutoProdBillMuniment> kind = rtl::New<TSaleAutoProdBillMuniment>();
    // Cleared settings: only the five always written (and no other of this kind's own).
    const std::string cleared = kind->VQLString();
    // Zero values of other settings are left out of the text, but these five are written even when
    // cleared. Dropping one of them would change the stored form of a kind.
    for (const char* always : {"EmailAccount = 0;", "NewEmailTemplate = 0;", "NewSMSTemplate = 0;",
                               "EditEmailTemplate = 0;", "EditSMSTemplate = 0;"})
        EXPECT_NE(cleared.find(always), std::string::npos) << always;
    // A setting found here would mean that a cleared value is stored. The names are searched as
    // plain substrings, so Payments would also match within a longer name.
    for (const char* left : {"MatDscID", "Warehouse", "ShowPay", "Payments", "CostRate", "SendSMSTemplate",
                             "ProdAccount", "ProdWarehouse", "RoundText"})
        EXPECT_EQ(cleared.find(left), std::string::npos) << left;

    // One setting of each sort goes through the text and back: Arabic text, whole numbers, money
    // with four decimals, a rule starting with a plus sign, a boolean and a path. 2147483647 is
    // the largest 32-bit integer.
    kind->SetName("مبيعات مع التصنيع التلقائي");
    kind->SetWarehouse(64);
    kind->SetPayments("[112][12]");
    kind->SetCostRate(KindMoney("12.3456"));
    kind->SetRoundText("+0.5");
    kind->SetIsSerials(true);
    kind->SetSendReport("تقرير الإرسال");
    kind->SetCustomerDisplayPort("/dev/ttyS0");
    kind->SetProdWarehouse(2147483647);
    kind->SetEditSMSTemplate(9);
    std::unique_ptr<TSaleAutoProdBillMuniment> read = rtl::New<TSaleAutoProdBillMuniment>();
    read->SetVQLString(kind->VQLString());
    EXPECT_EQ(read->Name(), "مبيعات مع التصنيع التلقائي");
    EXPECT_EQ(read->Warehouse(), 64);
    EXPECT_EQ(read->Payments(), "[112][12]");
    EXPECT_EQ(read->CostRate(), KindMoney("12.3456"));
    EXPECT_EQ(read->RoundText(), "+0.5");
    EXPECT_TRUE(read->IsSerials());
    EXPECT_FALSE(read->IsBatches());
    EXPECT_EQ(read->SendReport(), "تقرير الإرسال");
    EXPECT_EQ(read->CustomerDisplayPort(), "/dev/ttyS0");
    EXPECT_EQ(read->ProdWarehouse(), 2147483647);
    EXPECT_EQ(read->EditSMSTemplate(), 9);

    std::unique_ptr<TBillsPayMuniment> pay = rtl::New<TBillsPayMuniment>();
    const std::string payText = pay->VQLString();
    for (const char* always : {"PayMuniment = 0;", "ReceiptMuniment = 0;", "UseAccDealer = False;", "UseDoc = False;"})
        EXPECT_NE(payText.find(always), std::string::npos) << always << "\n" << payText;
}

TEST(stcClassesKinds, ABillKindsPaymentsRoundingAndInternalPayment) {
    std::unique_ptr<TSaleBillMuniment> sale = rtl::New<TSaleBillMuniment>();
    // The ID has to match a whole bracketed entry: 12 is in [112][12], but not in [112], and 1 is
    // not in [12]. A search for the bare digits would accept both. An empty list allows no
    // payment, and 0 is an ordinary entry.
    struct TAllowCase {
        const char* Payments;
        Integer ID;
        bool Allowed;
    } allows[] = {{"[1][2]", 12, false}, {"[112][12]", 12, true}, {"[112]", 12, false}, {"[12]", 1, false},
                  {"", 12, false},       {"[0]", 0, true},        {"[7][12]", 7, true}};
    for (const TAllowCase& c : allows) {
        SCOPED_TRACE(std::string(c.Payments) + " " + std::to_string(c.ID));
        sale->SetPayments(c.Payments);
        EXPECT_EQ(sale->AllowPayment(c.ID), c.Allowed);
    }

    // Round returns the difference, not the rounded value, and its sign follows the direction:
    // (rounded - value) * direction. For a sale 99.97 becomes 100, and 0.03 * -1 gives -0.03; a
    // purchase gives 0.03, and direction 0 gives 0.
    struct TRoundCase {
        std::function<std::unique_ptr<TstcBaseBillMuniment>()> Make;
        const char* Rule;
        const char* Value;
        const char* Difference;
    };
    // A plain rule goes to the nearest multiple, a minus sign down and a plus sign up. Rule -1
    // takes 99.97 to 99, and -0.97 * -1 = 0.97. Rule 0.25 takes -10.10 to -10, and 0.10 * -1 =
    // -0.1. Rule +0.5 takes 10.01 to 10.5, and a returned sale, direction 1, keeps the sign: 0.49.
    // An empty rule rounds nothing.
    const TRoundCase rounds[] = {
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TSaleBillMuniment>()); }, "1", "99.97", "-0.03"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TBuyBillMuniment>()); }, "1", "99.97", "0.03"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TTransBillMuniment>()); }, "1", "99.97", "0"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TProdBillMuniment>()); }, "1", "99.97", "0"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TstcReconcilementMuniment>()); }, "1", "99.97",
         "0"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TSaleBillMuniment>()); }, "", "99.97", "0"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TSaleBillMuniment>()); }, "-1", "99.97", "0.97"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TSaleBillMuniment>()); }, "0.25", "-10.10", "-0.1"},
        {[] { return std::unique_ptr<TstcBaseBillMuniment>(rtl::New<TRetSaleBillMuniment>()); }, "+0.5", "10.01",
         "0.49"},
    };
    for (const TRoundCase& c : rounds) {
        std::unique_ptr<TstcBaseBillMuniment> kind = c.Make();
        SCOPED_TRACE(kind->ClassName() + " " + c.Rule + " " + c.Value);
        kind->SetRoundText(c.Rule);
        EXPECT_EQ(kind->Round(KindMoney(c.Value)), KindMoney(c.Difference));
    }

    // InternalPay alone has no effect; the payment is processed once ShowInternalPay is set with
    // it.
    EXPECT_FALSE(sale->ProcessInternalPay());
    sale->SetInternalPay(true);
    EXPECT_FALSE(sale->ProcessInternalPay());
    sale->SetShowInternalPay(true);
    EXPECT_TRUE(sale->ProcessInternalPay());
    EXPECT_FALSE(sale->AutoProd());
    EXPECT_TRUE(rtl::New<TSaleAutoProdBillMuniment>()->AutoProd());

    // Outside a session: no agent, the kind's own warehouse and branch or 0,
    // no plug-in, a formula without variables.
    EXPECT_EQ(sale->MunStcAgent(), nullptr);
    EXPECT_EQ(sale->MunWarehouse(), 0);
    EXPECT_EQ(sale->MunBranch(), 0);
    sale->SetBranch(5);
    // The kind's own branch is given although its warehouse is still 0 at this point.
    EXPECT_EQ(sale->MunBranch(), 5);
    sale->SetWarehouse(64);
    EXPECT_EQ(sale->MunWarehouse(), 64);
    EXPECT_EQ(sale->vqePlugin(), nullptr);
    sale->SetPlugin("NoSuchPlugin");
    EXPECT_EQ(sale->vqePlugin(), nullptr);
    EXPECT_EQ(sale->EnvgUUID(), "");
    // A formula object is returned even without a session; it simply has no variables.
    EXPECT_EQ(sale->CreateQntFormula()->Variables().Count(), 0);
}

namespace {

// The stock screens' hooks while a test runs: each records what it was
// asked and answers Answer; the hooks are emptied again afterwards.
struct TStcKindHooks {
    // The lambdas capture this, so the object must stay where it was made for as long as the hooks
    // are set; copying or moving it would leave them writing to the first one.
    TStcKindHooks() {
        TstcDialogs& dialogs = stcClasses::Dialogs();
        // Writes an ID past 32 bits, which a caller keeping it in an Integer would cut off. It is
        // written whatever Answer says.
        dialogs.StcPayments = [this](const TstcPaymentRequest& vRequest, Int64& vID) {
            Calls.push_back("stc " + std::to_string(vRequest.PaymentKind) + " " + std::to_string(vRequest.Account));
            vID = 5000000000LL;
            return Answer;
        };
        dialogs.BalancePayments = [this](const TstcPaymentRequest& vRequest, const TJurInfo& vChosen, Int64& vID) {
            Calls.push_back("balance " + std::to_string(vRequest.PaymentKind) + " " + std::to_string(vRequest.Account) +
                            " " + std::to_string(vChosen.ID));
            vID = 7;
            return Answer;
        };
        dialogs.PointPayments = [this](const TstcPaymentRequest& vRequest, Int64&) {
            Calls.push_back("point " + std::to_string(vRequest.PaymentKind) + " " + std::to_string(vRequest.Account));
            return Answer;
        };
        dialogs.EditStcReconcilement = [this](Integer vKind, Int64 vID) {
            Calls.push_back("reconcilement " + std::to_string(vKind) + " " + std::to_string(vID));
            return Answer;
        };
        dialogs.EditStcSimpleReconcilement = [this](Integer vKind, Int64 vID) {
            Calls.push_back("simple " + std::to_string(vKind) + " " + std::to_string(vID));
            return Answer;
        };
        // Kept apart from the dialogs, so it needs its own reset. A result of 0 means that nothing
        // was chosen, and then no balance dialog follows.
        stcClasses::SelectAccPaymentJournals() = [this](Integer vAccount, Integer vDirection) {
            Calls.push_back("select " + std::to_string(vAccount) + " " + std::to_string(vDirection));
            return Chosen;
        };
    }
    // The hooks are global and outlive the test; left in place they would call into a destroyed
    // object.
    ~TStcKindHooks() {
        stcClasses::Dialogs() = TstcDialogs();
        stcClasses::SelectAccPaymentJournals() = nullptr;
    }
    bool Answer = true;
    Int64 Chosen = 0;
    std::vector<std::string> Calls;
};

} // namespace

TEST(stcClassesKinds, WithoutTheStockScreensNoDialogOpensAndNothingIsWritten) {
    // Guards the premise: a hook left set by another test would make the calls below open
    // something.
    ASSERT_FALSE(stcClasses::Dialogs().StcPayments);
    std::unique_ptr<TstcReconcilementMuniment> reconcilement = rtl::New<TstcReconcilementMuniment>();
    EXPECT_FALSE(reconcilement->EditItem(3));
    EXPECT_FALSE(rtl::New<TstcSimpleReconcilementMuniment>()->EditItems(3));
    // A value that differs from an empty ID, so the last check can tell an untouched variable from
    // one set to 0.
    Int64 id = -1;
    TstcPaymentRequest request;
    request.Account = 104;
    EXPECT_FALSE(rtl::New<TstcPaymentMuniment>()->NewPayment(request, id));
    EXPECT_FALSE(rtl::New<TDebitBalancePaymentMuniment>()->NewPayment(request, id));
    EXPECT_FALSE(rtl::New<TstcPointPaymentMuniment>()->NewPayment(request, id));
    EXPECT_EQ(id, -1);
}

TEST(stcClassesKinds, TheKindsOpenTheirDialogsThroughTheHooks) {
    TStcKindHooks hooks;
    std::unique_ptr<TstcReconcilementMuniment> reconcilement = rtl::New<TstcReconcilementMuniment>();
    reconcilement->SetID(16);
    // 4294967296 is 2 to the power of 32; cut to 32 bits it would arrive as 0.
    EXPECT_TRUE(reconcilement->EditItem(4294967296LL));
    EXPECT_FALSE(reconcilement->EditItems(8)) << "the base's editing of several does nothing";
    std::unique_ptr<TstcSimpleReconcilementMuniment> simple = rtl::New<TstcSimpleReconcilementMuniment>();
    simple->SetID(17);
    EXPECT_TRUE(simple->EditItems(9));
    // Its call is missing from the list below as well, so the false comes from the kind and not
    // from a hook, which would still answer true at this point.
    std::unique_ptr<TstcSerialReconcilementMuniment> serial = rtl::New<TstcSerialReconcilementMuniment>();
    EXPECT_FALSE(serial->EditItem(10)) << "the serial kind opens nothing";
    hooks.Answer = false;
    EXPECT_FALSE(simple->EditItem(11));
    EXPECT_EQ(hooks.Calls, (std::vector<std::string>{"reconcilement 16 4294967296", "simple 17 9", "simple 17 11"}));

    hooks.Calls.clear();
    hooks.Answer = true;
    TstcPaymentRequest request;
    request.Journal = 0;
    request.Account = 104;
    Int64 id = 0;
    std::unique_ptr<TUpCostPaymentMuniment> upCost = rtl::New<TUpCostPaymentMuniment>();
    upCost->SetID(31);
    EXPECT_TRUE(upCost->NewPayment(request, id));
    EXPECT_EQ(id, 5000000000LL) << "a payment id past 32 bits";

    // A balance payment: without a journal the account is the kind's
    // benefit account, else the one asked for; nothing chosen, no dialog.
    std::unique_ptr<TCreditBalancePaymentMuniment> balance = rtl::New<TCreditBalancePaymentMuniment>();
    balance->SetID(40);
    // Chosen is still 0, so the call stops after the selection: select 104 -1 is recorded and no
    // balance call. The -1 is the direction of this class.
    EXPECT_FALSE(balance->NewPayment(request, id));
    // From here the account set on the kind replaces the 104 of the request, both in the selection
    // and in the dialog.
    balance->SetAccBenefit(901);
    hooks.Chosen = 77;
    EXPECT_TRUE(balance->NewPayment(request, id));
    EXPECT_EQ(id, 7);
    std::unique_ptr<TstcPointPaymentMuniment> point = rtl::New<TstcPointPaymentMuniment>();
    point->SetID(41);
    // The point payment goes straight to its dialog with the account asked for, without a
    // selection before it.
    EXPECT_TRUE(point->NewPayment(request, id));
    // The order is part of the check: a balance payment selects first and opens its dialog after.
    // In balance 40 901 0 the last number is the ID of the journal record handed over, not the 77
    // that was picked.
    EXPECT_EQ(hooks.Calls, (std::vector<std::string>{"stc 31 104", "select 104 -1", "select 901 -1", "balance 40 901 0",
                                                     "point 41 104"}));
}

// ---- on a firm database --------------------------------------------------------------------

namespace {

// The administrator with the default warehouse 64 of branch 3 in his stock
// options, logged in with the stock agent registered as the host registers it.
class TstcKindsFirmTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        tkForms::EnsureApplication();
        Admin = vqetest::MakeFirmWithAdministrator(Firm);
        RegisterAgents<TstcAgent>("TstcAgent");
    }
    // The sessions go first, while the firm database and the connection below still exist; members
    // are destroyed only after TearDown.
    void TearDown() override { prmEngines::Core()->Sessions()->Clear(); }

    // Not part of SetUp, so a test can write rows that the login has to find. The list of sessions
    // owns the object, and the raw pointer holds until TearDown clears the list. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    TvqeSession* LogIn() {
        std::unique_ptr<TvqeSession> owned = rtl::New<TvqeSession>();
        TvqeSession* session = owned.get();
        prmEngines::Core()->Sessions()->Add(std::move(owned));
        EXPECT_TRUE(session->Connect(vqetest::AdministratorParams(Firm)));
        return session;
    }
    std::string Sql(const std::string& vSQL) { return Scalar(*Admin, vSQL); }

    // Members are destroyed in reverse order, so Admin goes before the database it is connected
    // to. Keep Firm ahead of Admin.
    vqetest::TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Admin;
    vqetest::TRegisteredTakenBack TakenBack;
};

} // namespace

TEST_F(TstcKindsFirmTest, ASaleKindSavedAndReloadedKeepsItsSettingsAndAnswersInSQL) {
    TvqeSession* session = LogIn();
    auto* kind =
        dynamic_cast<TSaleBillMuniment*>(vqClasses::MunClasses()->CreateItem("SaleBill", session->Muniments()));
    ASSERT_NE(kind, nullptr);
    kind->SetName("مبيعات نقدية - الفرع الرئيسي");
    kind->SetPayments("[112][12]");
    kind->SetRoundText("1");
    // The largest Currency there is, so a detour through a double on the way to the database or
    // back would show.
    kind->SetCostRate(KindMoney("922337203685477.5807"));
    kind->SetLastPrice(3);
    kind->Save();
    const Integer id = kind->ID();
    ASSERT_GT(id, 0);
    const std::string where = " from \"Muniments\" where \"MunID\" = " + std::to_string(id);
    // The options are stored in MunData, where SQL can query them without the program. ->> returns
    // text, so numbers and booleans are compared as strings.
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoDirection'" + where), "-1");
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoIsSale'" + where), "true");
    EXPECT_EQ(Sql("select \"MunData\"->'Options'->>'MnoLastPrice'" + where), "3");
    EXPECT_EQ(Sql("select \"MunKind\" || ',' || \"MunCosting\" || ',' || \"MunGuid\"" + where), "11,1,SaleBill");

    session->ReloadMuniments();
    auto* reread = dynamic_cast<TSaleBillMuniment*>(session->Muniments().GetMunItem(id));
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->Name(), "مبيعات نقدية - الفرع الرئيسي");
    EXPECT_EQ(reread->Payments(), "[112][12]");
    EXPECT_TRUE(reread->AllowPayment(12));
    EXPECT_EQ(reread->CostRate(), Currency::MaxValue());
    // Checks behaviour and not just stored text: rule 1 and direction -1 have to survive together
    // to give -0.03.
    EXPECT_EQ(reread->Round(KindMoney("99.97")), KindMoney("-0.03"));
    EXPECT_EQ(reread->GetOptions()->GetAsInteger("MnoDirection"), -1);
    EXPECT_EQ(reread->MunStcAgent(), stcClasses::stcAgent());
    // Without this the comparison above would also hold for two nulls.
    ASSERT_NE(reread->MunStcAgent(), nullptr);
}

TEST_F(TstcKindsFirmTest, AKindWithoutAWarehouseTakesTheUsersAndItsBranch) {
    // These rows and the option below are written before the login, and the session is expected to
    // know them without a reload. Warehouse 65 has a null branch for the last cases.
    Exec(*Admin, "insert into \"Branches\" (\"ElmID\", \"ElmName\") values (3, 'فرع جدة')");
    Exec(*Admin, "insert into \"Warehouses\" (\"ElmID\", \"ElmName\", \"WhrBranch\") values (64, 'مستودع جدة', 3), "
                 "(65, 'مستودع بلا فرع', null)");
    const std::string user = Sql("select \"ElmID\" from \"Users\" where \"UsrLoginName\" = 'Manager'");
    Exec(*Admin,
         "insert into \"Registry\" (\"RegGuid\", \"RegData\", \"RegName\", \"RegValue\") values ('UserOption', " +
             user + ", 'User.Warehouse', '64')");
    TvqeSession* session = LogIn();
    ASSERT_NE(stcClasses::stcAgent(), nullptr);
    ASSERT_EQ(stcClasses::stcAgent()->UserOptions.Warehouse, 64);
    auto* kind =
        dynamic_cast<TSaleBillMuniment*>(vqClasses::MunClasses()->CreateItem("SaleBill", session->Muniments()));
    ASSERT_NE(kind, nullptr);
    // The kind has no warehouse, so the order is: the kind's own, then the user's. The branch goes
    // the same way: the kind's own, then that of the warehouse just found.
    EXPECT_EQ(kind->MunWarehouse(), 64) << "the user's";
    EXPECT_EQ(kind->MunBranch(), 3) << "the branch of the user's warehouse";
    kind->SetWarehouse(65);
    EXPECT_EQ(kind->MunWarehouse(), 65);
    // A null branch comes out as 0. It does not fall back to branch 3 of the user's warehouse,
    // because the warehouse in use is now 65.
    EXPECT_EQ(kind->MunBranch(), 0) << "a warehouse without a branch";
    kind->SetBranch(9);
    EXPECT_EQ(kind->MunBranch(), 9);
}

namespace {

// A driver of the tests' own (GUID "stcKindsEInvoiceDriver").
class TstcKindsEInvoiceDriver : public TstcEInvoice {
public:
    using TstcEInvoice::TstcEInvoice;
    // The registration further down passes no GUID: the driver is found under the class name
    // without its leading T, so a new name here also changes the GUID that a row of EinvAgents
    // must hold.
    std::string ClassName() const override { return "TstcKindsEInvoiceDriver"; }
};

} // namespace

TEST_F(TstcKindsFirmTest, AKindHasNoEInvoiceDriverUntilItsAgentIsSet) {
    stcClasses::RegisterEInvoiceDriver<TstcKindsEInvoiceDriver>();
    TvqeSession* session = LogIn();
    TCustomMunimentItem* made = vqClasses::MunClasses()->CreateItem("SaleBill", session->Muniments());
    ASSERT_NE(made, nullptr);
    made->SetName("مبيعات الفوترة الإلكترونية");
    made->Save();
    const Integer id = made->ID();
    session->ReloadMuniments();
    auto* kind = dynamic_cast<TSaleBillMuniment*>(session->Muniments().GetMunItem(id));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->EnvgUUID(), "");
    EXPECT_EQ(kind->EInvoice(), nullptr) << "no agent yet";

    Exec(*Admin, "insert into \"EinvAgents\" (\"EnvgUUID\", \"EnvgGuid\", \"EnvgName\") values ('agent-kinds', "
                 "'stcKindsEInvoiceDriver', 'الفرع الرئيسي')");
    Exec(*Admin, "insert into \"EnvgMuniments\" (\"EnvmMuniment\", \"EnvmAgent\") values (" + std::to_string(id) +
                     ", 'agent-kinds')");
    // The rows exist now, but EInvoice looks at the kind's options in memory, which still hold no
    // agent. UpdateMunEInvoices brings them over from the tables.
    EXPECT_EQ(kind->EInvoice(), nullptr) << "the options are set by the agent's reload";
    ASSERT_NE(stcClasses::stcAgent(), nullptr);
    stcClasses::stcAgent()->UpdateMunEInvoices();
    EXPECT_EQ(kind->EnvgUUID(), "agent-kinds");
    TstcEInvoice* driver = kind->EInvoice();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->ClassName(), "TstcKindsEInvoiceDriver");
    EXPECT_EQ(driver->UUID(), "agent-kinds");
    EXPECT_EQ(driver->MunID, id);
    // The kind keeps its driver and hands out the same pointer, so it is not the caller's to
    // delete.
    EXPECT_EQ(kind->EInvoice(), driver) << "made once";

    // A GUID that names no driver leaves none, and the next call tries again.
    std::unique_ptr<TSaleBillMuniment> other = rtl::New<TSaleBillMuniment>();
    other->GetOptions()->SetAsString("EnvgUUID", "agent-kinds");
    other->GetOptions()->SetAsString("EnvgGuid", "NoSuchDriver");
    EXPECT_EQ(other->EInvoice(), nullptr);
    // The failure is not remembered: the options are read again on the next call, so a corrected
    // GUID works on the same object.
    other->GetOptions()->SetAsString("EnvgGuid", "stcKindsEInvoiceDriver");
    EXPECT_NE(other->EInvoice(), nullptr);
    stcClasses::UnregisterEInvoiceDriver("stcKindsEInvoiceDriver");
}

TEST_F(TstcKindsFirmTest, TheQuantityFormulaHasAVariablePerDescriptorOfTheLinesGroup) {
    // Descriptor 7 also carries the BilItems tag but is not in the group, so it must give no
    // variable.
    Exec(*Admin, "insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscCode\", \"DscType\", \"DscTypeName\", "
                 "\"DscSubTypeName\", \"DscIndex\", \"DscGuids\") values (2, 'الطول', 'L', 0, 'Number', '', 1, "
                 "'{BilItems}'), (5, 'العرض', 'W', 0, 'Number', '', 2, '{BilItems}'), (7, 'اللون', 'C', 0, 'Text', '', "
                 "3, '{BilItems}')");
    // The group lists 5 before 2, while the variables are expected as 2, then 5: the order does
    // not come from the group's list.
    Exec(*Admin, "insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\", \"DcgItems\") values (4, "
                 "'أبعاد البند', 'BilItems', '{5,2}')");
    TvqeSession* session = LogIn();
    auto* kind =
        dynamic_cast<TstcBaseBillMuniment*>(vqClasses::MunClasses()->CreateItem("BuyBill", session->Muniments()));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->CreateQntFormula()->Variables().Count(), 0) << "no group of lines";
    kind->SetBtmDscGroup(4);
    std::unique_ptr<TprmFormula> formula = kind->CreateQntFormula();
    ASSERT_EQ(formula->Variables().Count(), 2);
    // The name is _DSC and the descriptor's ID, so it does not depend on what the descriptor is
    // called; the caption is where its name shows.
    EXPECT_EQ(formula->Variables().Items(0)->Name(), "_DSC2");
    EXPECT_EQ(formula->Variables().Items(0)->Caption(), "الطول");
    EXPECT_EQ(formula->Variables().Items(0)->Value().AsInteger(), 0);
    EXPECT_EQ(formula->Variables().Items(1)->Name(), "_DSC5");
    EXPECT_EQ(formula->Variables().Items(1)->Caption(), "العرض");
    // A group passed in takes the place of the kind's own: group 4 is still set, yet 99 gives no
    // variables.
    EXPECT_EQ(kind->CreateQntFormula(99)->Variables().Count(), 0) << "an unknown group";
}

TEST_F(TstcKindsFirmTest, TheBillModelsPrivilegesAreThePriceRightsAndThePriceKinds) {
    Exec(*Admin, "insert into \"Prices\" (\"SelmName\", \"PrcType\") values ('سعر الجملة', 0), ('Retail price', 0)");
    LogIn();
    ASSERT_NE(stcClasses::stcAgent(), nullptr);
    // Has to come before EnumPrivileges, which would otherwise list the cached names.
    prmEngines::prmCaches()->DeleteGroup("Privileges"); // price kinds another test's database cached
    std::unique_ptr<TProdBilModel> model = rtl::New<TProdBilModel>();
    TCustomPrivileges privileges;
    model->EnumPrivileges(&privileges);
    std::vector<std::string> names;
    for (Integer i = 0; i < static_cast<Integer>(privileges.Count()); ++i)
        names.push_back(privileges.Items(i)->Name());
    // The two fixed rights come first and the price kinds after them, in the order of the rows
    // inserted above.
    EXPECT_EQ(names, (std::vector<std::string>{"PriceCost", "PriceAccount", "سعر الجملة", "Retail price"}));
    EXPECT_EQ(privileges.Find("MatBalances"), nullptr) << "the agent's own right is not a model's";
}
