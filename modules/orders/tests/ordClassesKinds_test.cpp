// The order kinds: each class's static data, direction, flags and published
// options; the 18 classes registered in their order with the 39 lines of
// their settings pages; the options' defaults; an option a class does not
// publish never stored; the kind tests by guid; and the eight order filters.
#include "modules/orders/records/ordClasses.h"
#include "modules/orders/controls/ordDBCtrls.h"

#include "core/users/vqClasses.h"

#include "framework/sql/prmSQLUserFilters.h"

#include "platform/rtl/rtlPropTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The result is upcast to the common order base, so one case table can hold every kind. With T
// filled in, the function converts to the std::function<...()> of a row's Make, and a test builds
// its object inside the loop. Each call gives a new object, so what one row sets never reaches
// another.
template <typename T> std::unique_ptr<TCustomOrderMuniment> MakeOrdKind() {
    return std::unique_ptr<TCustomOrderMuniment>(rtl::New<T>());
}

// The options a kind adds to the core's own, as "name=value".
std::vector<std::string> OrdKindOptions(TCustomMunimentItem& vKind) {
    // The core's options are left out by count, not by name: a plain TvqeMunimentItem is asked for
    // its options and that many are skipped from the front. This holds as long as a kind
    // enumerates the core's options first and adds its own behind them. With 5 core options and 14
    // in all, indexes 5 to 13 would be returned.
    TMunOptions all;
    vKind.EnumOptions(all);
    std::unique_ptr<TCustomMunimentItem> plain(rtl::New<TvqeMunimentItem>());
    TMunOptions base;
    plain->EnumOptions(base);
    std::vector<std::string> names;
    for (Integer i = base.Count(); i < all.Count(); ++i) {
        const TMunOption* option = all.Items(i);
        // Integer options print as decimal numbers and anything else is read as a Boolean, giving
        // texts like "MnoCosting=1" and "MnoIsOrder=true". The expected lists of OrdFlags must use
        // the same spelling. An option of a third data type would need a branch of its own here.
        names.push_back(option->Name() + "=" +
                        (option->DataType() == TMunOption::dtInteger ? std::to_string(option->Data().AsInteger())
                                                                     : (option->Data().AsBoolean() ? "true" : "false")));
    }
    return names;
}

// The flags of every order kind (the bill kind's, turned off, then the
// order's), each class's own set true after them.
std::vector<std::string> OrdFlags(Integer vDirection, std::vector<std::string> vOwn, Integer vCosting = 1) {
    // The order of these entries matters, because the result is compared with OrdKindOptions as a
    // whole vector. A flag added to the order kinds has to be entered at the place where
    // EnumOptions gives it, not just anywhere in the list.
    std::vector<std::string> flags{"MnoIsBill=false",
                                   "MnoIsVoucher=false",
                                   "MnoCosting=" + std::to_string(vCosting),
                                   "MnoDirection=" + std::to_string(vDirection),
                                   "MnoIsAutoProd=false",
                                   "MnoLastPrice=0",
                                   "MnoIsOrder=true",
                                   "MnoOrdAccount=0",
                                   "MnoOrdWarehouse=0"};
    // OrdFlags(1, {"MnoIsVoucher", "MnoIsBuyRequest"}) shows both ways: MnoIsVoucher is in the
    // list as false and turns true at index 1, while MnoIsBuyRequest is not there and goes to the
    // end, after "MnoOrdWarehouse=0". Flags that are appended keep the order of vOwn.
    for (const std::string& own : vOwn) {
        // The search is for the text "=false", so it finds just the flags that start out turned
        // off. A name whose entry has another value, such as MnoIsOrder, would not be found and
        // would be added a second time.
        const auto set = std::find(flags.begin(), flags.end(), own + "=false");
        if (set != flags.end())
            *set = own + "=true"; // an existing flag is set in its place
        else
            flags.push_back(own + "=true");
    }
    return flags;
}

// The names of the options the class publishes beyond the stock bill kind's.
std::vector<std::string> OrdPublishedOptions(const std::string& vClassName) {
    // Properties are told apart by the address of their TPropInfo, not by name. An inherited
    // property is left out because the same entry shows up in the bill kind's list; an entry of
    // equal name at another address would be listed as the class's own. The order of GetPropList
    // is kept, so the expected lists are in publishing order.
    std::vector<std::string> names;
    const TPropTable* bill = rtl::FindPropTable("TstcBaseBillMuniment");
    const std::vector<const TPropInfo*> billProps = rtl::GetPropList(bill);
    for (const TPropInfo* prop : rtl::GetPropList(rtl::FindPropTable(vClassName)))
        if (std::none_of(billProps.begin(), billProps.end(), [&](const TPropInfo* P) { return P == prop; }))
            names.push_back(prop->Name);
    return names;
}

// The options that buy and sale requests share. In both they come straight after ValidDays and
// before the kind's own, which is why the rows build their lists with two nested joins.
const std::vector<std::string> kRequest = {"LockOnPrint",       "LockOnDeliverDate", "NewShowQuotations",
                                           "UseDeliverDate",    "RemindSMSTemplate", "RemindSMSDays",
                                           "RemindSMSEveryDay", "DeliverMuniment",   "RepealMuniment"};

// The first list is taken by value, so it can be extended and returned without touching the
// caller's, and kRequest stays as it is. For the buy request, 1 name, then the 9 of kRequest, then
// 6 more give a list of 16.
std::vector<std::string> OrdJoin(std::vector<std::string> vFirst, const std::vector<std::string>& vMore) {
    vFirst.insert(vFirst.end(), vMore.begin(), vMore.end());
    return vFirst;
}

} // namespace

// The rows double as the expected registration order: their class names are collected while the
// loop runs and compared with the registry afterwards. A new kind therefore has to be put at its
// registered place in the table, not simply at the end.
TEST(ordClassesKinds, EachClassDescribesItselfAndTheEighteenAreRegisteredInOrder) {
    struct TOrdKindCase {
        const char* ClassName;
        std::function<std::unique_ptr<TCustomOrderMuniment>()> Make;
        const char* Guid;
        const char* BrowserGuid;
        const char* Group;
        const char* ReportName;
        Byte Kind;
        Integer Direction;
        // Both lists are compared whole and in order, so a flag or option that is extra, missing
        // or moved fails the row.
        std::vector<std::string> Flags;
        std::vector<std::string> Published;
    };
    // Shared by the four buy and sale kinds that move goods. The transfer kinds write out their
    // lists instead, because they do not publish HideUnpaid, and the transfer receipt has
    // UseMatConvert in the middle.
    const std::vector<std::string> deliver = {"ValidDays", "DscColsReadOnly", "HideUnlocked", "DeliverServices",
                                              "HideUnpaid"};
    // A few rows leave the common pattern: the bill quotation sits in the group "Bills" with its
    // own report, the production dictate has direction 0, and the two transfer delivery kinds pass
    // 0 as costing, where the rest take the default 1. The transfer delivery repeal expects two
    // flags of its own, its base's first.
    const TOrdKindCase cases[] = {
        {"TordBuyDictatesMuniment", MakeOrdKind<TordBuyDictatesMuniment>, "ordBuyDictate", "ordBuyDictates", "Orders",
         "repOrdPrint", 0, 1, OrdFlags(1, {"MnoIsBuyDictate"}), {"ValidDays"}},
        {"TordBuyQuotationsMuniment", MakeOrdKind<TordBuyQuotationsMuniment>, "ordBuyQuotation", "ordBuyQuotations",
         "Orders", "repOrdPrint", 0, 1, OrdFlags(1, {"MnoIsBuyQuotation"}), {"ValidDays"}},
        {"TordBuyRequestsMuniment", MakeOrdKind<TordBuyRequestsMuniment>, "ordBuyRequest", "ordBuyRequests", "Orders",
         "repOrdPrint", 0, 1, OrdFlags(1, {"MnoIsVoucher", "MnoIsBuyRequest"}),
         OrdJoin(OrdJoin({"ValidDays"}, kRequest),
                 {"AccDebit", "AccCredit", "NoVoucher", "DistCount", "DistInterval", "DistKind"})},
        {"TordBuyDeliverMuniment", MakeOrdKind<TordBuyDeliverMuniment>, "ordBuyDeliver", "ordBuyDelivers", "Orders",
         "repOrdPrint", 10, 1, OrdFlags(1, {"MnoIsVoucher", "MnoIsBill", "MnoIsBuyDeliver"}), deliver},
        {"TordBuyRepealMuniment", MakeOrdKind<TordBuyRepealMuniment>, "ordBuyRepeal", "ordBuyRepeals", "Orders",
         "repOrdPrint", 0, -1, OrdFlags(-1, {"MnoIsVoucher", "MnoIsBuyRepeal"}), {"ValidDays"}},
        {"TordSaleQuotationsMuniment", MakeOrdKind<TordSaleQuotationsMuniment>, "ordSaleQuotation",
         "ordSaleQuotations", "Orders", "repOrdPrint", 11, -1, OrdFlags(-1, {"MnoIsSaleQuotation"}),
         {"ValidDays", "RequestMuniment", "ProdDictateMuniment", "ProcessProdDisctateModel"}},
        {"TordBillQuotationsMuniment", MakeOrdKind<TordBillQuotationsMuniment>, "ordBillQuotation",
         "ordBillQuotations", "Bills", "repOrdStcPrint", 11, -1, OrdFlags(-1, {"MnoIsBillQuotation"}),
         {"ValidDays", "SaleMuniment"}},
        {"TordSaleRequestsMuniment", MakeOrdKind<TordSaleRequestsMuniment>, "ordSaleRequest", "ordSaleRequests",
         "Orders", "repOrdPrint", 11, -1, OrdFlags(-1, {"MnoIsVoucher", "MnoIsSaleRequest"}),
         OrdJoin(OrdJoin({"ValidDays"}, kRequest),
                 {"ProdDictateMuniment", "ProcessProdDisctateModel", "AllowNegativeBalances", "AccDebit", "AccCredit",
                  "NoVoucher", "UseEntitlement"})},
        {"TordSaleDeliverMuniment", MakeOrdKind<TordSaleDeliverMuniment>, "ordSaleDeliver", "ordSaleDelivers",
         "Orders", "repOrdPrint", 11, -1, OrdFlags(-1, {"MnoIsVoucher", "MnoIsBill", "MnoIsSale", "MnoIsSaleDeliver"}),
         deliver},
        {"TordRetSaleMuniment", MakeOrdKind<TordRetSaleMuniment>, "ordRetSale", "ordRetSales", "Orders", "repOrdPrint",
         11, 1, OrdFlags(1, {"MnoIsVoucher", "MnoIsBill", "MnoIsRetSale"}), deliver},
        {"TordSaleBackMuniment", MakeOrdKind<TordSaleBackMuniment>, "ordSaleBack", "ordSaleBacks", "Orders",
         "repOrdPrint", 10, 1, OrdFlags(1, {"MnoIsVoucher", "MnoIsBill", "MnoIsSaleBack"}), deliver},
        {"TordSaleRepealMuniment", MakeOrdKind<TordSaleRepealMuniment>, "ordSaleRepeal", "ordSaleRepeals", "Orders",
         "repOrdPrint", 0, 1, OrdFlags(1, {"MnoIsVoucher", "MnoIsSaleRepeal"}), {"ValidDays"}},
        {"TordTransDictatesMuniment", MakeOrdKind<TordTransDictatesMuniment>, "ordTransDictate", "ordTransDictates",
         "Orders", "repOrdPrint", 14, 1, OrdFlags(1, {"MnoIsTransDictate"}), {"ValidDays", "UseDocType"}},
        {"TordTransDeliverMuniment", MakeOrdKind<TordTransDeliverMuniment>, "ordTransDeliver", "ordTransDelivers",
         "Orders", "repOrdPrint", 14, 1, OrdFlags(1, {"MnoIsTransDeliver"}, 0),
         {"ValidDays", "DscColsReadOnly", "HideUnlocked", "DeliverServices"}},
        {"TordTransDeliverRepealMuniment", MakeOrdKind<TordTransDeliverRepealMuniment>, "ordTransDeliverRepeal",
         "ordTransDeliverRepeals", "Orders", "repOrdPrint", 14, -1,
         OrdFlags(-1, {"MnoIsTransDeliver", "MnoIsTransDeliverRepeal"}, 0),
         {"ValidDays", "DscColsReadOnly", "HideUnlocked", "DeliverServices"}},
        {"TordTransReceiptsMuniment", MakeOrdKind<TordTransReceiptsMuniment>, "ordTransReceipt", "ordTransReceipts",
         "Orders", "repOrdPrint", 14, -1, OrdFlags(-1, {"MnoIsBill", "MnoIsTransReceipt"}),
         {"ValidDays", "UseMatConvert", "DscColsReadOnly", "HideUnlocked", "DeliverServices"}},
        {"TordProdDictatesMuniment", MakeOrdKind<TordProdDictatesMuniment>, "ordProdDictate", "ordProdDictates",
         "CostAccounting", "repOrdPrint", 0, 0, OrdFlags(0, {"MnoIsProdDictate"}), {"ValidDays"}},
    };
    std::vector<std::string> classes;
    for (const TOrdKindCase& c : cases) {
        // Puts the class name into every failure message of this pass, as the checks below are the
        // same lines for each row.
        SCOPED_TRACE(c.ClassName);
        std::unique_ptr<TCustomOrderMuniment> kind = c.Make();
        EXPECT_EQ(kind->ClassName(), c.ClassName);
        const TMunData data = kind->MunData();
        EXPECT_EQ(data.Guid, c.Guid);
        EXPECT_EQ(data.BrowserGuid, c.BrowserGuid);
        EXPECT_EQ(data.Group, c.Group);
        EXPECT_EQ(data.Table, "Orders");
        EXPECT_EQ(data.ReportName, c.ReportName);
        EXPECT_EQ(data.DscGuid, "Bills");
        EXPECT_EQ(data.Kind, c.Kind);
        EXPECT_EQ(kind->GetDirection(), c.Direction);
        EXPECT_EQ(OrdKindOptions(*kind), c.Flags);
        EXPECT_EQ(OrdPublishedOptions(c.ClassName), c.Published);
        EXPECT_EQ(kind->EInvoiceFunction(), "fnBilEInvoice");
        // Comparing with the guid test instead of a plain true checks both sides: the buy delivery
        // must accept cost payments and every other row must refuse them. The document types in
        // the next check work the same way, with the transfer dictate as the one that has them.
        EXPECT_EQ(kind->AcceptCostPayments(), data.Guid == "ordBuyDeliver") << "only buy deliveries";
        EXPECT_EQ(kind->HasDocTypes(), data.Guid == "ordTransDictate") << "no document type set";
        classes.push_back(c.ClassName);
        // The order payment is registered between the transfer receipt, the 16th row, and the
        // production dictate, but it has no row here. Its name is slipped in after the 16th, which
        // makes 16 + 1 + 1 = 18 names. A kind added before that place means changing the 16 too.
        if (classes.size() == 16) classes.push_back("TOrdersPayMuniment");
    }

    // The registry holds the 18 in the order of the buy, sale and transfer
    // kinds, the order payment and the production dictate.
    const TMunClasses* registry = vqClasses::MunClasses();
    std::vector<std::string> registered;
    // Only the order kinds are picked out, so other kinds in the same registry do not disturb the
    // comparison. The prefix test is case-sensitive: "TOrdersPayMuniment" starts with "TOrd", not
    // "Tord", and has to be named separately.
    for (Integer i = 0; i < registry->Count(); ++i)
        if (registry->Items(i).Name.starts_with("Tord") || registry->Items(i).Name == "TOrdersPayMuniment")
            registered.push_back(registry->Items(i).Name);
    // Equality of the two vectors checks presence, order and the absence of duplicates in one
    // step.
    EXPECT_EQ(registered, classes);
    // The count covers the whole registry, not just the picked names, so a repeated registration
    // that added an entry under any name would show.
    const Integer count = registry->Count();
    ordClasses::RegisterOrdKinds();
    EXPECT_EQ(registry->Count(), count) << "a second registration adds nothing";

    // The payment is checked apart from the table because its expectations differ: beyond the
    // core's options it carries a single flag, with neither MnoIsOrder nor the direction and
    // costing entries that OrdFlags expects of the other kinds.
    std::unique_ptr<TOrdersPayMuniment> pay = rtl::New<TOrdersPayMuniment>();
    const TMunData payData = pay->MunData();
    EXPECT_EQ(payData.Guid, "OrderPay");
    EXPECT_EQ(payData.BrowserGuid, "OrdersPay");
    EXPECT_EQ(payData.Group, "Orders");
    EXPECT_EQ(OrdKindOptions(*pay), std::vector<std::string>{"MnoIsVoucher=true"});
}

// A line has the form "guid=form class", and a guid may occur on several lines, one for each
// settings page. The checks look at chosen positions in the picked list, so they guard the order
// of registration as well as the number of lines.
TEST(ordClassesKinds, TheSettingsPagesAreNamedByThirtyNineLines) {
    const TStringList* supports = vqClasses::MunFormSupports();
    std::vector<std::string> lines;
    for (Integer i = 0; i < supports->Count(); ++i) {
        const std::string line = supports->Strings(i);
        // The order guids start with a lower-case "ord". The payment's guid starts with a capital
        // and needs its own test, which includes the "=" so that a longer guid beginning with
        // "OrderPay" is not taken in.
        if (line.starts_with("ord") || line.starts_with("OrderPay=")) lines.push_back(line);
    }
    // This has to be an ASSERT: the reads of lines[12] to lines[37] below would go past the end of
    // a shorter list.
    ASSERT_EQ(lines.size(), 39u);
    EXPECT_EQ(lines.front(), "ordBuyRequest=TBillsMunPropsForm");
    EXPECT_EQ(lines[12], "ordBuyRequest=TBillAccountsMunPropsForm");
    EXPECT_EQ(lines[35], "ordTransDeliverRepeal=TBillPaymentsMunPropsForm");
    EXPECT_EQ(lines[36], "ordSaleQuotation=TBillPaymentsMunPropsForm");
    EXPECT_EQ(lines[37], "ordTransDeliver=TBillsMunPropsForm");
    EXPECT_EQ(lines.back(), "OrderPay=TBillsPayMunPropsForm");
    std::vector<std::string> receipt;
    // "ordTransReceipt=" is 16 characters long, so substr(16) leaves the form's class name. The
    // order of the three pages is checked along with their names.
    for (const std::string& line : lines)
        if (line.starts_with("ordTransReceipt=")) receipt.push_back(line.substr(16));
    EXPECT_EQ(receipt, (std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm",
                                                 "TBillPaymentsMunPropsForm"}));
}

// Each part writes a kind to its VQL text and reads that text into a fresh object. Because the
// fresh object starts at the defaults, a value that differs from the default can only have come
// through the text.
TEST(ordClassesKinds, OptionsStartAtTheirDefaultsAndOnlyPublishedOnesAreStored) {
    std::unique_ptr<TordSaleDeliverMuniment> deliver = rtl::New<TordSaleDeliverMuniment>();
    // DeliverServices starts out true, unlike the other options checked here. Its absence from the
    // text must therefore be read as true, and turning it off is what has to be written.
    EXPECT_TRUE(deliver->DeliverServices());
    EXPECT_EQ(deliver->ValidDays(), 0);
    EXPECT_FALSE(deliver->NoVoucher());
    EXPECT_EQ(deliver->DistKind(), dkDay);
    EXPECT_FALSE(deliver->UseAccDebitCredit());
    EXPECT_EQ(deliver->VQLString().find("DeliverServices"), std::string::npos) << "its default is not written";

    // The accessors work on this kind although it does not publish the two accounts:
    // UseAccDebitCredit turns true in memory. After the round trip both are 0 again, while
    // DeliverServices and ValidDays, which the class does publish, keep their new values.
    deliver->SetAccDebit(104);
    deliver->SetAccCredit(205);
    EXPECT_TRUE(deliver->UseAccDebitCredit());
    deliver->SetDeliverServices(false);
    deliver->SetValidDays(30);
    std::unique_ptr<TordSaleDeliverMuniment> reread = rtl::New<TordSaleDeliverMuniment>();
    reread->SetVQLString(deliver->VQLString());
    EXPECT_EQ(reread->AccDebit(), 0) << "a sale delivery kind does not publish AccDebit:\n" << deliver->VQLString();
    EXPECT_EQ(reread->AccCredit(), 0);
    EXPECT_FALSE(reread->DeliverServices());
    EXPECT_EQ(reread->ValidDays(), 30);

    // The counterpart of the delivery above: the sale request publishes AccDebit, so the same 104
    // survives the text.
    std::unique_ptr<TordSaleRequestsMuniment> request = rtl::New<TordSaleRequestsMuniment>();
    request->SetAccDebit(104);
    // Both accounts must be set before they are used: 104 with 0 gives false here, whereas 104
    // with 205 gave true above.
    EXPECT_FALSE(request->UseAccDebitCredit()) << "one of the two only";
    request->SetUseEntitlement(true);
    request->SetRemindSMSDays(3);
    std::unique_ptr<TordSaleRequestsMuniment> requestRead = rtl::New<TordSaleRequestsMuniment>();
    requestRead->SetVQLString(request->VQLString());
    EXPECT_EQ(requestRead->AccDebit(), 104);
    EXPECT_TRUE(requestRead->UseEntitlement());
    EXPECT_EQ(requestRead->RemindSMSDays(), 3);

    // Covers an enumerated option. The value chosen is dkMonth because dkDay is what the sale
    // delivery kind started with; a value equal to the default would be read back correctly even
    // if nothing had been written.
    std::unique_ptr<TordBuyRequestsMuniment> buy = rtl::New<TordBuyRequestsMuniment>();
    buy->SetDistKind(dkMonth);
    buy->SetDistInterval(2);
    std::unique_ptr<TordBuyRequestsMuniment> buyRead = rtl::New<TordBuyRequestsMuniment>();
    buyRead->SetVQLString(buy->VQLString());
    EXPECT_EQ(buyRead->DistKind(), dkMonth) << buy->VQLString();
    EXPECT_EQ(buyRead->DistInterval(), 2);

    // Account and warehouse come out as the options MnoOrdAccount and MnoOrdWarehouse, which
    // OrdFlags expects to be 0 while nothing is set. The search is for the full "name=value" text,
    // so both the name and the number must match.
    std::unique_ptr<TordSaleRequestsMuniment> withAccount = rtl::New<TordSaleRequestsMuniment>();
    withAccount->SetAccount(104);
    withAccount->SetWarehouse(64);
    const std::vector<std::string> flags = OrdKindOptions(*withAccount);
    EXPECT_NE(std::find(flags.begin(), flags.end(), "MnoOrdAccount=104"), flags.end());
    EXPECT_NE(std::find(flags.begin(), flags.end(), "MnoOrdWarehouse=64"), flags.end());
}

// The twelve tests are not exclusive and not a partition. The transfer dictate answers both
// IsOrdDictates and IsTransDictates, the sale quotation is also IsOrdSale, and the bill quotation
// answers none of the twelve.
TEST(ordClassesKinds, TheKindTestsCompareTheGuidOnly) {
    struct TTestCase {
        std::function<std::unique_ptr<TCustomOrderMuniment>()> Make;
        // The position in this vector is the only link between an answer and its test. It must
        // stay in step with the list of calls in the loop below, so a new test is best added at
        // the end of both.
        std::vector<bool> Answers; // Dictates, Quotations, Requests, Delivers, Repeals, Sale, SaleBack, RetSales,
                                   // TransDictates, TransDelivers, TransDeliverRepeals, TransReceipts
    };
    const TTestCase cases[] = {
        {MakeOrdKind<TordBuyDictatesMuniment>, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordSaleQuotationsMuniment>, {0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordBillQuotationsMuniment>, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordSaleRequestsMuniment>, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordBuyDeliverMuniment>, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordSaleRepealMuniment>, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordSaleBackMuniment>, {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
        {MakeOrdKind<TordRetSaleMuniment>, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
        {MakeOrdKind<TordTransDictatesMuniment>, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
        {MakeOrdKind<TordTransDeliverMuniment>, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}},
        {MakeOrdKind<TordTransDeliverRepealMuniment>, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {MakeOrdKind<TordTransReceiptsMuniment>, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    };
    for (const TTestCase& c : cases) {
        std::unique_ptr<TCustomOrderMuniment> kind = c.Make();
        SCOPED_TRACE(kind->ClassName());
        // All answers are gathered before comparing, so a failure prints the full set and shows
        // which neighbouring test answered instead.
        const std::vector<bool> answers = {kind->IsOrdDictates(),         kind->IsOrdQuotations(),
                                           kind->IsOrdRequests(),         kind->IsOrdDelivers(),
                                           kind->IsOrdRepeals(),          kind->IsOrdSale(),
                                           kind->IsOrdSaleBack(),         kind->IsOrdRetSales(),
                                           kind->IsTransDictates(),       kind->IsTransDelivers(),
                                           kind->IsTransDeliverRepeals(), kind->IsTransReceipts()};
        EXPECT_EQ(answers, c.Answers);
    }
    // The guid tests and the flags can disagree for the transfer delivery repeal: IsTransDelivers
    // is false because its guid is "ordTransDeliverRepeal", yet MnoIsTransDeliver is true. Code
    // that must tell a delivery from its repeal by flags has to look at MnoIsTransDeliverRepeal
    // too.
    std::unique_ptr<TordTransDeliverRepealMuniment> repeal = rtl::New<TordTransDeliverRepealMuniment>();
    TMunOptions options;
    repeal->EnumOptions(options);
    EXPECT_FALSE(repeal->IsTransDelivers()) << "the tests compare the guid";
    EXPECT_TRUE(options.GetAsBoolean("MnoIsTransDeliver")) << "while it carries its base's flag";
    EXPECT_TRUE(options.GetAsBoolean("MnoIsTransDeliverRepeal"));
    // The bill quotation has a guid test of its own, outside the table's twelve, which is why its
    // row there is all zeros.
    EXPECT_TRUE(rtl::New<TordBillQuotationsMuniment>()->IsOrdBillQuotations());
}

// Each filter is reached in two ways, by its number through Find and by its class name through
// CreateFilter, and both must lead to the same id.
TEST(ordDBCtrls, TheEightOrderFiltersHaveTheirIdsNamesAndEditors) {
    struct TFilterCase {
        const char* ClassName;
        Integer ID;
        const char* Name;
        const char* EditClass;
    };
    // The rows are grouped by what they filter, not sorted by number: the end dates 97 and 98 come
    // before the line filters 95 and 96. The order has no effect, since each row is looked up on
    // its own.
    const TFilterCase cases[] = {
        {"TstcOrdDocFilter", 90, "OrdDoc", "TprmEdit"},
        {"TstcOrdNoteFilter", 91, "OrdNote", "TprmEdit"},
        {"TordFromDeliverDateFilter", 92, "FromDeliverDate", "TprmDateEdit"},
        {"TordToDeliverDateFilter", 93, "ToDeliverDate", "TprmDateEdit"},
        {"TordFromEndDateFilter", 97, "FromEndDate", "TprmDateEdit"},
        {"TordToEndDateFilter", 98, "ToEndDate", "TprmDateEdit"},
        {"TstcOtmDocFilter", 95, "OtmDoc", "TprmEdit"},
        {"TstcOtmNoteFilter", 96, "OtmNote", "TprmEdit"},
    };
    const TSQLFilterClasses& registry = prmSQL::SQLFilterClasses();
    for (const TFilterCase& c : cases) {
        SCOPED_TRACE(c.ClassName);
        const TSQLFilterClasses::TEntry* byID = registry.Find(c.ID);
        // ASSERT stops the test before the missing entry would be dereferenced; the created filter
        // is guarded the same way below.
        ASSERT_NE(byID, nullptr);
        EXPECT_EQ(byID->ClassName, c.ClassName);
        std::unique_ptr<TCustomSQLFilter> filter = registry.CreateFilter(c.ClassName);
        ASSERT_NE(filter, nullptr);
        const TSQLFilterData data = filter->SQLFilterData();
        EXPECT_EQ(data.FilterID, c.ID);
        EXPECT_EQ(data.Name, c.Name);
        EXPECT_EQ(data.EditClass, c.EditClass);
        EXPECT_EQ(data.FilterName, "");
    }
    // Keeps the gap in the numbering: a new filter that takes 94 fails here, and the expectation
    // then has to be changed on purpose.
    EXPECT_EQ(registry.Find(94), nullptr) << "94 is not used";
}
