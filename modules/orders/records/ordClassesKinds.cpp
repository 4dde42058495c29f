/*
 * Defines the order kinds from a single table: a row gives a class its static data, direction,
 * option flags and published options, and a macro turns that row into the class's four methods.
 * Property tables, kind data and options are built parent first, so a row only needs to state what
 * differs from the class above it. Rows and tables are function-local statics built on first use,
 * because registration already needs them while the library loads. A static object at the end runs
 * that registration, which files the property tables, then the kinds, then their settings pages.
 */
#include "modules/orders/records/ordClassesKinds.h"

#include "core/session/vqeMuniments.h"
#include "core/users/vqClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

// The names stand in the order of the enumerators, so dkDay, dkWeek and dkMonth pair with 0, 1 and
// 2. Insert a new unit at the same place in both lists. The static keeps the returned pointer
// valid after the call.
const TTypeInfo* RttiEnumTypeInfo(TordDistributeKind) {
    static const TTypeInfo info = rtl::MakeEnumTypeInfo("TordDistributeKind", {"dkDay", "dkWeek", "dkMonth"}, 1);
    return &info;
}

namespace {

// What each order kind class sets over its parent: static data, direction,
// the flags it sets true (and "MnoCosting" where it is not -1), and the
// options it publishes, in their published order.
struct TOrdKindRow {
    // The lookup key. It must be spelled exactly like the class name given to ORD_KIND_METHODS,
    // which passes it as text.
    const char* ClassName;
    // The kind tests in the header (IsOrdRequests and the like) and the settings page registration
    // below repeat this text. Renaming it here alone makes those tests false and leaves the pages
    // under the old name.
    const char* Guid;
    const char* BrowserGuid;
    Byte Kind;
    // 1, -1 or 0; only the production dictate has 0. A return or repeal turns the sign of what it
    // undoes: sale delivery -1, sale back 1; buy delivery 1, buy repeal -1.
    Integer Direction;
    // Set after the parent's options, so a flag listed here wins over the false the base wrote
    // under the same name.
    std::vector<const char*> Flags;
    // Names must occur in ORD_KIND_OPTIONS; an unknown one throws when the class's property table
    // is first built.
    std::vector<const char*> Published;
    // Null keeps the parent's value, "Orders" for a direct child of the order base. The same goes
    // for ReportName.
    const char* Group = nullptr;
    const char* ReportName = nullptr;
    // 0 is a real value to write, so "not set" has to be negative.
    Integer Costing = -1;
};

// The nine options both request kinds share. The macro expands to bare list items, so a row can
// add its own after them: the buy request publishes 9 + 6 = 15.
#define ORD_REQUEST_OPTIONS                                                                                            \
    "LockOnPrint", "LockOnDeliverDate", "NewShowQuotations", "UseDeliverDate", "RemindSMSTemplate", "RemindSMSDays",   \
        "RemindSMSEveryDay", "DeliverMuniment", "RepealMuniment"
// Shared by the buy and sale deliveries, the retail sale and the sale back. The transfer kinds
// spell out their names instead, because they leave out HideUnpaid.
#define ORD_DELIVER_OPTIONS "DscColsReadOnly", "HideUnlocked", "DeliverServices", "HideUnpaid"

// Built on the first call and never changed afterwards, so references to its rows stay valid. A
// row may stop early: Group, ReportName and Costing then take their defaults, while a row that
// needs only Costing must pass nullptr for the two before it.
const std::vector<TOrdKindRow>& OrdKindRows() {
    static const std::vector<TOrdKindRow> rows = {
        {"TordBuyDictatesMuniment", "ordBuyDictate", "ordBuyDictates", 0, 1, {"MnoIsBuyDictate"}, {}},
        {"TordBuyQuotationsMuniment", "ordBuyQuotation", "ordBuyQuotations", 0, 1, {"MnoIsBuyQuotation"}, {}},
        {"TordBuyRequestsMuniment",
         "ordBuyRequest",
         "ordBuyRequests",
         0,
         1,
         {"MnoIsVoucher", "MnoIsBuyRequest"},
         {ORD_REQUEST_OPTIONS, "AccDebit", "AccCredit", "NoVoucher", "DistCount", "DistInterval", "DistKind"}},
        {"TordBuyDeliverMuniment",
         "ordBuyDeliver",
         "ordBuyDelivers",
         10,
         1,
         {"MnoIsVoucher", "MnoIsBill", "MnoIsBuyDeliver"},
         {ORD_DELIVER_OPTIONS}},
        {"TordBuyRepealMuniment", "ordBuyRepeal", "ordBuyRepeals", 0, -1, {"MnoIsVoucher", "MnoIsBuyRepeal"}, {}},
        {"TordSaleQuotationsMuniment",
         "ordSaleQuotation",
         "ordSaleQuotations",
         11,
         -1,
         {"MnoIsSaleQuotation"},
         {"RequestMuniment", "ProdDictateMuniment", "ProcessProdDisctateModel"}},
        {"TordBillQuotationsMuniment", "ordBillQuotation", "ordBillQuotations", 11, -1, {"MnoIsBillQuotation"},
         {"SaleMuniment"}, "Bills", "repOrdStcPrint"},
        {"TordSaleRequestsMuniment",
         "ordSaleRequest",
         "ordSaleRequests",
         11,
         -1,
         {"MnoIsVoucher", "MnoIsSaleRequest"},
         {ORD_REQUEST_OPTIONS, "ProdDictateMuniment", "ProcessProdDisctateModel", "AllowNegativeBalances", "AccDebit",
          "AccCredit", "NoVoucher", "UseEntitlement"}},
        {"TordSaleDeliverMuniment",
         "ordSaleDeliver",
         "ordSaleDelivers",
         11,
         -1,
         {"MnoIsVoucher", "MnoIsBill", "MnoIsSale", "MnoIsSaleDeliver"},
         {ORD_DELIVER_OPTIONS}},
        {"TordRetSaleMuniment",
         "ordRetSale",
         "ordRetSales",
         11,
         1,
         {"MnoIsVoucher", "MnoIsBill", "MnoIsRetSale"},
         {ORD_DELIVER_OPTIONS}},
        {"TordSaleBackMuniment",
         "ordSaleBack",
         "ordSaleBacks",
         10,
         1,
         {"MnoIsVoucher", "MnoIsBill", "MnoIsSaleBack"},
         {ORD_DELIVER_OPTIONS}},
        {"TordSaleRepealMuniment", "ordSaleRepeal", "ordSaleRepeals", 0, 1, {"MnoIsVoucher", "MnoIsSaleRepeal"}, {}},
        {"TordTransDictatesMuniment", "ordTransDictate", "ordTransDictates", 14, 1, {"MnoIsTransDictate"},
         {"UseDocType"}},
        {"TordTransDeliverMuniment", "ordTransDeliver", "ordTransDelivers", 14, 1, {"MnoIsTransDeliver"},
         {"DscColsReadOnly", "HideUnlocked", "DeliverServices"}, nullptr, nullptr, 0},
        {"TordTransDeliverRepealMuniment", "ordTransDeliverRepeal", "ordTransDeliverRepeals", 14, -1,
         {"MnoIsTransDeliverRepeal"}, {}, nullptr, nullptr, 0},
        {"TordTransReceiptsMuniment",
         "ordTransReceipt",
         "ordTransReceipts",
         14,
         -1,
         {"MnoIsBill", "MnoIsTransReceipt"},
         {"UseMatConvert", "DscColsReadOnly", "HideUnlocked", "DeliverServices"}},
        {"TordProdDictatesMuniment", "ordProdDictate", "ordProdDictates", 0, 0, {"MnoIsProdDictate"}, {},
         "CostAccounting"},
    };
    return rows;
}

#undef ORD_REQUEST_OPTIONS
#undef ORD_DELIVER_OPTIONS

const TOrdKindRow& OrdKindRow(std::string_view vClassName) {
    const std::vector<TOrdKindRow>& rows = OrdKindRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TOrdKindRow& Row) { return Row.ClassName == vClassName; });
    // Reached when a class is given to ORD_KIND_METHODS without a row. The property tables are
    // built at registration, so the mistake shows at load and not when the kind is first used.
    if (row == rows.end()) throw std::logic_error("no order kind row for " + std::string(vClassName));
    return *row;
}

// Every order option as a published property, with its default.
const std::vector<TPropInfo>& OrdOptionProps() {
    using T = TCustomOrderMuniment;
// For ValidDays this yields MakeProp("ValidDays", &T::ValidDays, &T::SetValidDays) with default 0.
// The cast brings integer, bool and enum defaults to one type: DeliverServices true becomes 1,
// dkDay becomes 0.
#define ORD_OPTION_PROP(Type, Name, Default)                                                                           \
    rtl::MakeProp(#Name, &T::Name, &T::Set##Name).WithDefault(static_cast<int32_t>(Default)),
    static const std::vector<TPropInfo> props{ORD_KIND_OPTIONS(ORD_OPTION_PROP)};
#undef ORD_OPTION_PROP
    return props;
}

// Copies the named properties out of the full list. The result follows the order of vNames, not
// the declaration order, so reordering a row reorders what the class publishes.
std::vector<TPropInfo> OrdPublished(const std::vector<const char*>& vNames) {
    std::vector<TPropInfo> published;
    for (const char* name : vNames) {
        const std::vector<TPropInfo>& all = OrdOptionProps();
        const auto prop = std::find_if(all.begin(), all.end(), [&](const TPropInfo& Prop) { return Prop.Name == name; });
        if (prop == all.end()) throw std::logic_error(std::string("no order option ") + name);
        published.push_back(*prop);
    }
    return published;
}

} // namespace

namespace ordClasses {

// Setting a name twice leaves one option with the last value. Kinds rely on this to override what
// their parent's step wrote.
void SetMunOption(TMunOptions& vOptions, const std::string& vName, bool vValue) {
    if (TMunOption* option = vOptions.Find(vName))
        option->SetData(Variant(vValue));
    else
        new TMunOption(vOptions, vName, vValue);
}

// A separate overload keeps the option numeric: a Costing of 0 is stored as the number 0, not as
// false.
void SetMunOption(TMunOptions& vOptions, const std::string& vName, Integer vValue) {
    if (TMunOption* option = vOptions.Find(vName))
        option->SetData(Variant(vValue));
    else
        new TMunOption(vOptions, vName, vValue);
}

} // namespace ordClasses

// ============================================================================
// The base of the order kinds
// ============================================================================

const TPropTable& TCustomOrderMuniment::PropTable() {
    // Only ValidDays is published here; the kinds reach it through the parent pointer of their own
    // tables. Asking for the parent's table in the initialiser also makes sure that one is built
    // first.
    static const TPropTable table{
        "TCustomOrderMuniment", &TstcBaseBillMuniment::PropTable(), OrdPublished({"ValidDays"}), {}};
    return table;
}

// The parent fills first and these values overwrite its own. A kind's row is applied after this,
// which is how the bill quotation ends up in group "Bills" with its own report.
void TCustomOrderMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Group = "Orders";
    vData.Table = "Orders";
    vData.ReportName = "repOrdPrint";
}

// Runs between the stock bill's step and the kind's own. For a buy delivery "MnoIsBill" is set
// false here, then true from its row; swapping that order would lose the flag.
void TCustomOrderMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    using ordClasses::SetMunOption;
    SetMunOption(vOptions, "MnoIsBill", false);
    SetMunOption(vOptions, "MnoIsVoucher", false);
    // GetDirection is virtual, so this base step already writes the concrete kind's value, for
    // example -1 for a sale delivery and 1 for a retail sale.
    SetMunOption(vOptions, "MnoDirection", GetDirection());
    SetMunOption(vOptions, "MnoIsOrder", true);
    SetMunOption(vOptions, "MnoOrdAccount", Account());
    SetMunOption(vOptions, "MnoOrdWarehouse", Warehouse());
}

// Tests the kind's own guid, not its ancestry: a transfer delivery repeal derives the transfer
// delivery, yet IsTransDelivers is false for it because its row has another guid.
bool TCustomOrderMuniment::GuidIn(std::initializer_list<std::string_view> vGuids) const {
    // Held as a string of its own, so the comparison does not depend on how long the result of
    // MunData() lives.
    const std::string guid = MunData().Guid;
    return std::any_of(vGuids.begin(), vGuids.end(), [&](std::string_view Guid) { return rtl::SameText(Guid, guid); });
}

// ============================================================================
// The 17 kinds, each from its row
// ============================================================================

#define ORD_KIND_METHODS(Class, Parent)                                                                                \
    const TPropTable& Class::PropTable() {                                                                             \
        static const TPropTable table{#Class, &Parent::PropTable(), OrdPublished(OrdKindRow(#Class).Published), {}};  \
        return table;                                                                                                  \
    }                                                                                                                  \
    Integer Class::GetDirection() const {                                                                              \
        return OrdKindRow(#Class).Direction;                                                                           \
    }                                                                                                                  \
    void Class::DoFillMunData(TMunData& vData) const {                                                                 \
        Parent::DoFillMunData(vData);                                                                                  \
        const TOrdKindRow& row = OrdKindRow(#Class);                                                                   \
        vData.Guid = row.Guid;                                                                                         \
        vData.BrowserGuid = row.BrowserGuid;                                                                           \
        vData.Kind = row.Kind;                                                                                         \
        if (row.Group != nullptr) vData.Group = row.Group;                                                             \
        if (row.ReportName != nullptr) vData.ReportName = row.ReportName;                                              \
    }                                                                                                                  \
    void Class::DoEnumOptions(TMunOptions& vOptions) {                                                                 \
        Parent::DoEnumOptions(vOptions);                                                                               \
        const TOrdKindRow& row = OrdKindRow(#Class);                                                                   \
        if (row.Costing >= 0) ordClasses::SetMunOption(vOptions, "MnoCosting", row.Costing);                          \
        for (const char* flag : row.Flags)                                                                             \
            ordClasses::SetMunOption(vOptions, flag, true);                                                            \
    }

// Each use defines PropTable, GetDirection, DoFillMunData and DoEnumOptions. The parent named here
// must be the base class declared in the header, since its methods are called by name.
// TordTransDeliverRepealMuniment is the one kind with a concrete parent: its options get
// "MnoIsTransDeliver" from the parent's row and then "MnoIsTransDeliverRepeal" from its own, while
// the direction is -1 throughout and the guid is its own.
ORD_KIND_METHODS(TordBuyDictatesMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordBuyQuotationsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordBuyRequestsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordBuyDeliverMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordBuyRepealMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordSaleQuotationsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordBillQuotationsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordSaleRequestsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordSaleDeliverMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordRetSaleMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordSaleBackMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordSaleRepealMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordTransDictatesMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordTransDeliverMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordTransDeliverRepealMuniment, TordTransDeliverMuniment)
ORD_KIND_METHODS(TordTransReceiptsMuniment, TCustomOrderMuniment)
ORD_KIND_METHODS(TordProdDictatesMuniment, TCustomOrderMuniment)

#undef ORD_KIND_METHODS

const TPropTable& TOrdersPayMuniment::PropTable() {
    // Publishes nothing of its own. The parent is the bills' payment kind, so the order options,
    // ValidDays included, do not apply to it.
    static const TPropTable table{"TOrdersPayMuniment", &TBillsPayMuniment::PropTable(), {}, {}};
    return table;
}

// Overrides only the two guids and the group; the other data stays as the bills' payment kind
// filled it. The guid must match the one given to the payment settings page below.
void TOrdersPayMuniment::DoFillMunData(TMunData& vData) const {
    TBillsPayMuniment::DoFillMunData(vData);
    vData.Guid = "OrderPay";
    vData.BrowserGuid = "OrdersPay";
    vData.Group = "Orders";
}

// ============================================================================
// Registration
// ============================================================================

namespace ordClasses {

// A new kind needs its table in the list and its own RegisterMuniment line here, besides its row,
// its ORD_KIND_METHODS line and its header class. There are 19 tables for 18 kinds, because
// TCustomOrderMuniment has a table but is not registered as a kind.
void RegisterOrdKinds() {
    // The initialiser of a local static runs once, and a concurrent caller waits for it to finish.
    // If it throws, the static stays uninitialised and the next call starts again from the top.
    static const bool registered = [] {
        // The tables first, so that the core finds each kind's own (with its
        // ancestors' settings) and makes none for it.
        for (const TPropTable* table :
             {&TCustomOrderMuniment::PropTable(), &TordBuyDictatesMuniment::PropTable(),
              &TordBuyQuotationsMuniment::PropTable(), &TordBuyRequestsMuniment::PropTable(),
              &TordBuyDeliverMuniment::PropTable(), &TordBuyRepealMuniment::PropTable(),
              &TordSaleQuotationsMuniment::PropTable(), &TordBillQuotationsMuniment::PropTable(),
              &TordSaleRequestsMuniment::PropTable(), &TordSaleDeliverMuniment::PropTable(),
              &TordRetSaleMuniment::PropTable(), &TordSaleBackMuniment::PropTable(),
              &TordSaleRepealMuniment::PropTable(), &TordTransDictatesMuniment::PropTable(),
              &TordTransDeliverMuniment::PropTable(), &TordTransDeliverRepealMuniment::PropTable(),
              &TordTransReceiptsMuniment::PropTable(), &TOrdersPayMuniment::PropTable(),
              &TordProdDictatesMuniment::PropTable()})
            rtl::RegisterPropTable(table);
        using vqeMuniments::RegisterMuniment;
        // the buy kinds
        RegisterMuniment<TordBuyDictatesMuniment>();
        RegisterMuniment<TordBuyQuotationsMuniment>();
        RegisterMuniment<TordBuyRequestsMuniment>();
        RegisterMuniment<TordBuyDeliverMuniment>();
        RegisterMuniment<TordBuyRepealMuniment>();
        // the sale kinds
        RegisterMuniment<TordSaleQuotationsMuniment>();
        RegisterMuniment<TordBillQuotationsMuniment>();
        RegisterMuniment<TordSaleRequestsMuniment>();
        RegisterMuniment<TordSaleDeliverMuniment>();
        RegisterMuniment<TordRetSaleMuniment>();
        RegisterMuniment<TordSaleBackMuniment>();
        RegisterMuniment<TordSaleRepealMuniment>();
        // the transfer kinds
        RegisterMuniment<TordTransDictatesMuniment>();
        RegisterMuniment<TordTransDeliverMuniment>();
        RegisterMuniment<TordTransDeliverRepealMuniment>();
        RegisterMuniment<TordTransReceiptsMuniment>();
        // the order payment, the production dictate
        RegisterMuniment<TOrdersPayMuniment>();
        // The production dictate, the buy dictate and the buy quotation are given no settings page
        // in the calls that follow.
        RegisterMuniment<TordProdDictatesMuniment>();
        // The kinds' settings pages, named by class (the stock screens
        // register the pages): the bills, bill accounts and bill payments
        // pages of the kinds that write stock or vouchers.
        vqClasses::RegisterMunFormSupports(
            std::vector<std::string>{"TBillsMunPropsForm", "TBillAccountsMunPropsForm", "TBillPaymentsMunPropsForm"},
            {"ordBuyRequest", "ordSaleRequest", "ordBillQuotation", "ordTransReceipt", "ordBuyDeliver", "ordSaleDeliver",
             "ordRetSale", "ordSaleBack", "ordTransDictate", "ordBuyRepeal", "ordSaleRepeal",
             "ordTransDeliverRepeal"});
        // The lists pair every page with every guid: 3 pages for 12 kinds make 36, and the three
        // single calls bring it to 39.
        vqClasses::RegisterMunFormSupports("TBillPaymentsMunPropsForm", {"ordSaleQuotation"});
        // Pages go by guid and are not inherited: the transfer delivery has this one alone, while
        // its repeal is in the list above with three.
        vqClasses::RegisterMunFormSupports("TBillsMunPropsForm", {"ordTransDeliver"});
        vqClasses::RegisterMunFormSupports("TBillsPayMunPropsForm", {"OrderPay"});
        return true;
    }();
    (void)registered;
}

} // namespace ordClasses

namespace {

// The kinds join the core's registry when the library loads.
struct TOrdKindsRegistrar {
    // Runs during static initialisation, when other files' globals may not be built yet; the rows
    // and tables used here are function-local statics for that reason. A later explicit call to
    // RegisterOrdKinds finds the work done.
    TOrdKindsRegistrar() { ordClasses::RegisterOrdKinds(); }
} ordKindsRegistrar;

} // namespace
