/*
 * Describes the stock module's document kinds to the core: the bills, the notes on them, the
 * reconcilements and the stock payments. A kind is described three ways: a table of its published
 * settings, static data filled by DoFillMunData, and options added by DoEnumOptions. Each step
 * runs the parent's version first and then overrides or adds, so a kind's final description
 * depends on its place in the class tree. The payment and reconcilement kinds also open dialogs
 * through hooks that are filled elsewhere, and answer false when a hook is empty. RegisterStcKinds
 * publishes the tables first and the kinds after them, once per process.
 */
#include "modules/stock/agent/stcClassesKinds.h"

#include "modules/stock/agent/stcClassesAgent.h"
#include "modules/stock/agent/stcClassesEInvoice.h"

#include "core/model/vqeClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesFormulas.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmUtilsMoney.h"

#include "platform/rtl/rtlFormat.h"

namespace {

// The colour of a kind as its (red, green, blue).
constexpr TColor StcKindColor(int vRed, int vGreen, int vBlue) {
    // Red sits in the low byte and blue in the third, so (255, 245, 245) gives 0xF5F5FF, not
    // 0xFFF5F5. The parts are not masked: a value above 255 would spill into the next colour.
    return static_cast<TColor>(vRed | (vGreen << 8) | (vBlue << 16));
}

// The first of the values that is not 0; 0 when all are.
Integer StcFirstNonZero(std::initializer_list<Integer> vValues) {
    // The order of the list is the order of preference: {0, 40, 7} gives 40, and 7 is never looked
    // at.
    for (Integer value : vValues)
        if (value != 0) return value;
    return 0;
}

// A dialog the stock screens did not fill: said once per call in the log,
// and the caller answers false.
void StcKindDialogMissing(const char* vDialog) {
    // Returns nothing, so a void method can write "return StcKindDialogMissing(...)" to log and
    // leave in one statement, while a bool method needs its own "return false".
    prmClasses::LogWriteln("The %s dialog is not available: the stock screens are not loaded", {std::string(vDialog)});
}

} // namespace

// ============================================================================
// Property tables (made on first use: another unit's initialisation may
// register the kinds before this unit's statics are made)
// ============================================================================

#define STC_KIND_PROP_Int(Name)                                                                                        \
    rtl::MakeProp(#Name, &TstcBaseBillMuniment::Name, &TstcBaseBillMuniment::Set##Name).WithDefault(Integer{0}),
// The same as the Int form but without WithDefault, for whole-number settings where 0 must not
// count as the default that can be left out.
#define STC_KIND_PROP_Always(Name) rtl::MakeProp(#Name, &TstcBaseBillMuniment::Name, &TstcBaseBillMuniment::Set##Name),
// The default given here has to agree with the member's initial value. If the two differed, a
// setting left out as default would come back with another value.
#define STC_KIND_PROP_Bool(Name)                                                                                       \
    rtl::MakeProp(#Name, &TstcBaseBillMuniment::Name, &TstcBaseBillMuniment::Set##Name).WithDefault(false),
// Money and Text settings declare no default, so no value of theirs is treated as one that can be
// left out.
#define STC_KIND_PROP_Money(Name) rtl::MakeProp(#Name, &TstcBaseBillMuniment::Name, &TstcBaseBillMuniment::Set##Name),
#define STC_KIND_PROP_Text(Name) rtl::MakeProp(#Name, &TstcBaseBillMuniment::Name, &TstcBaseBillMuniment::Set##Name),
// Pastes the first argument onto the macro name: STC_KIND_PROP(Bool, X) becomes
// STC_KIND_PROP_Bool(X). A new sort of setting therefore needs a macro of its own, with its #undef
// below. Each expansion ends in a comma, which the braced list accepts after its last entry too.
#define STC_KIND_PROP(Kind, Name) STC_KIND_PROP_##Kind(Name)

// A class that publishes nothing of its own.
#define STC_KIND_EMPTY_TABLE(Class, Parent)                                                                            \
    const TPropTable& Class::PropTable() {                                                                             \
        static const TPropTable table{#Class, &Parent, {}, {}};                                                        \
        return table;                                                                                                  \
    }

// The second argument is the parent's table, and its address is kept in the new one. Calling the
// parent's PropTable() while building the child also makes the parent's table first, whatever
// order the kinds are asked for.
STC_KIND_EMPTY_TABLE(TstcMunimentItem, TvqaMunimentItem::Props)

const TPropTable& TstcBaseBillMuniment::PropTable() {
    // STC_BILL_KIND_SETTINGS applies STC_KIND_PROP to its list of settings, so the published names
    // come from the same list and cannot drift from the accessors. The table is a local static:
    // its address stays valid for the kinds that point to it as their parent.
    static const TPropTable table{
        "TstcBaseBillMuniment", &TstcMunimentItem::PropTable(), {STC_BILL_KIND_SETTINGS(STC_KIND_PROP)}, {}};
    return table;
}

#undef STC_KIND_PROP
#undef STC_KIND_PROP_Int
#undef STC_KIND_PROP_Always
#undef STC_KIND_PROP_Bool
#undef STC_KIND_PROP_Money
#undef STC_KIND_PROP_Text

// The parent named here has to match the C++ base class. With a table further up the tree, the
// settings of the skipped ancestor would be missing from the kind.
STC_KIND_EMPTY_TABLE(TOpenBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TBuyBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TsfdaBuyBillMuniment, TBuyBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TRetBuyBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TSaleBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TPosSaleBillMuniment, TSaleBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TRetSaleBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TSaleBackBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcBilNoteMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TSaleDebitNoteMuniment, TstcBilNoteMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TSaleCreditNoteMuniment, TstcBilNoteMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TSaleDiscountNoteMuniment, TSaleCreditNoteMuniment::PropTable())
// The transfer republishes UseCostPrice and UseCostQnt of its base: the same
// fields and defaults, so its table adds nothing.
STC_KIND_EMPTY_TABLE(TTransBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TInOutBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TProdBillMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcReconcilementMuniment, TstcBaseBillMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcSimpleReconcilementMuniment, TstcReconcilementMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcSerialReconcilementMuniment, TstcReconcilementMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcPaymentMuniment, TCreditPaymentMuniment::Props)
STC_KIND_EMPTY_TABLE(TUpCostPaymentMuniment, TCreditPaymentMuniment::Props)
STC_KIND_EMPTY_TABLE(TDownCostPaymentMuniment, TDebitPaymentMuniment::Props)
STC_KIND_EMPTY_TABLE(TstcBalancePaymentMuniment, TJurPaymentMuniment::Props)
STC_KIND_EMPTY_TABLE(TDebitBalancePaymentMuniment, TstcBalancePaymentMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TCreditBalancePaymentMuniment, TstcBalancePaymentMuniment::PropTable())
STC_KIND_EMPTY_TABLE(TstcPointPaymentMuniment, TJurPaymentMuniment::Props)

#undef STC_KIND_EMPTY_TABLE

// The sale with automatic production republishes UseCostPrice (as the
// transfer does) and adds the five settings of its production.
const TPropTable& TSaleAutoProdBillMuniment::PropTable() {
    using T = TSaleAutoProdBillMuniment;
    // Only the five added settings are listed; the rest are reached through the table of
    // TSaleBillMuniment. "ProdRawParice" is spelled alike in the string and the accessors, and the
    // string is the name the setting is published under, so changing it changes that published
    // name.
    static const TPropTable table{
        "TSaleAutoProdBillMuniment",
        &TSaleBillMuniment::PropTable(),
        {rtl::MakeProp("ProdAccount", &T::ProdAccount, &T::SetProdAccount).WithDefault(Integer{0}),
         rtl::MakeProp("ProdAccMaterial", &T::ProdAccMaterial, &T::SetProdAccMaterial).WithDefault(Integer{0}),
         rtl::MakeProp("ProdAccRaw", &T::ProdAccRaw, &T::SetProdAccRaw).WithDefault(Integer{0}),
         rtl::MakeProp("ProdRawParice", &T::ProdRawParice, &T::SetProdRawParice).WithDefault(Integer{0}),
         rtl::MakeProp("ProdWarehouse", &T::ProdWarehouse, &T::SetProdWarehouse).WithDefault(Integer{0})},
        {}};
    return table;
}

// The two kinds and the two flags of the bills' payment are always written.
const TPropTable& TBillsPayMuniment::PropTable() {
    using T = TBillsPayMuniment;
    // The parent is TstcMunimentItem, not the base bill, so none of the bill settings are
    // published for this kind.
    static const TPropTable table{"TBillsPayMuniment",
                                  &TstcMunimentItem::PropTable(),
                                  {rtl::MakeProp("PayMuniment", &T::PayMuniment, &T::SetPayMuniment),
                                   rtl::MakeProp("ReceiptMuniment", &T::ReceiptMuniment, &T::SetReceiptMuniment),
                                   rtl::MakeProp("UseAccDealer", &T::UseAccDealer, &T::SetUseAccDealer),
                                   rtl::MakeProp("UseDoc", &T::UseDoc, &T::SetUseDoc)},
                                  {}};
    return table;
}

// ============================================================================
// The bill kinds
// ============================================================================

// Every setting starts cleared (the members' initialisers): no other default.
TstcBaseBillMuniment::TstcBaseBillMuniment() = default;
// Defined here rather than left to the compiler in other units, because destroying FEInvoice needs
// the full TstcEInvoice type, which this unit includes.
TstcBaseBillMuniment::~TstcBaseBillMuniment() = default;
TSaleAutoProdBillMuniment::TSaleAutoProdBillMuniment() = default;

// Gives the values shared by the bill kinds. An override that calls this first may then replace
// only what differs; a field it does not mention keeps the value set here, such as the table
// "Bills" or the report "repBilPrint".
void TstcBaseBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcMunimentItem::DoFillMunData(vData);
    vData.Guid = "stcBill";
    vData.Group = "Stocks";
    vData.Table = "Bills";
    vData.BrowserGuid = "stcBills";
    vData.ReportName = "repBilPrint";
    vData.DscGuid = "Bills";
    // Kind 0 and clNone are starting values: most concrete bills below replace the first, and
    // those that want a tint replace the second.
    vData.Kind = 0;
    vData.Color = clNone;
}

// Each option is given vOptions in its constructor and no pointer is kept here, so the bare "new"
// is the whole act of adding it.
void TstcBaseBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsBill", true);
    new TMunOption(vOptions, "MnoIsVoucher", true);
    new TMunOption(vOptions, "MnoCosting", Integer{1});
    // Direction, automatic production and last price are read from the kind at this moment, so the
    // options hold the values current when they are enumerated.
    new TMunOption(vOptions, "MnoDirection", GetDirection());
    new TMunOption(vOptions, "MnoIsAutoProd", AutoProd());
    new TMunOption(vOptions, "MnoLastPrice", LastPrice());
}

// The list holds ids in square brackets, and the brackets are part of the search: in "[3][12]" the
// id 12 is found, but 1 and 2 are not, although their digits occur. A list without brackets, or an
// empty one, allows no payment.
bool TstcBaseBillMuniment::AllowPayment(Integer vID) const {
    return Payments().find("[" + std::to_string(vID) + "]") != std::string::npos;
}

// Both settings must be on: an internal payment that is switched on but not shown is not
// processed.
bool TstcBaseBillMuniment::ProcessInternalPay() const {
    return InternalPay() && ShowInternalPay();
}

// Returns the signed correction that rounding brings, not the rounded value. If prmRoundTo turns
// 10.30 into 10.50, the result is 0.20 for direction 1 and -0.20 for direction -1. A kind without
// a direction gets no correction, whatever its rounding text says.
Currency TstcBaseBillMuniment::Round(Currency vValue) const {
    const Integer direction = GetDirection();
    if (direction == 0) return Currency();
    return (prmUtils::prmRoundTo(vValue, RoundText()) - vValue) * Currency(direction);
}

// Gives null without a session, and passes on what Find returns otherwise, so the callers below
// test the pointer before they use it.
TstcAgent* TstcBaseBillMuniment::MunStcAgent() const {
    TvqeSession* session = Session();
    return session != nullptr ? session->Agents().Find<TstcAgent>() : nullptr;
}

// The kind's own warehouse wins over the one in the agent's user options. 0 means that neither
// names one, or that there is no agent to ask.
Integer TstcBaseBillMuniment::MunWarehouse() const {
    if (Warehouse() != 0) return Warehouse();
    const TstcAgent* agent = MunStcAgent();
    return agent != nullptr ? agent->UserOptions.Warehouse : 0;
}

// Without a branch of its own, the kind takes that of its warehouse. As MunWarehouse may fall back
// to the user's warehouse, the answer can differ between users of the same kind.
Integer TstcBaseBillMuniment::MunBranch() const {
    if (Branch() != 0) return Branch();
    const Integer warehouse = MunWarehouse();
    if (warehouse == 0) return 0;
    const TstcAgent* agent = MunStcAgent();
    if (agent == nullptr) return 0;
    // The lookup answers in text. With warehouse 5 and a WhrBranch of "2" the result is 2; text
    // that is not a whole number gives 0, the same answer as for no branch.
    return rtl::StrToIntDef(agent->LookupName("Warehouses", "ElmID", "WhrBranch", warehouse), 0);
}

// An empty plug-in name means that none is set, so the registry is not searched for it.
TvqePlugin* TstcBaseBillMuniment::vqePlugin() const {
    return Plugin().empty() ? nullptr : vqePlugins().Find(Plugin());
}

std::string TstcBaseBillMuniment::EnvgUUID() {
    return GetOptions()->GetAsString("EnvgUUID");
}

TstcEInvoice* TstcBaseBillMuniment::EInvoice() {
    // The object is made on the first call and kept by the kind; callers get a plain pointer that
    // they must not delete. Once it exists the options are not read again, so a later change of
    // EnvgUUID does not reach it.
    if (FEInvoice != nullptr) return FEInvoice.get();
    const std::string uuid = EnvgUUID();
    if (uuid.empty()) return nullptr;
    // EnvgGuid chooses what is created and the UUID is handed to it. When the factory gives null
    // nothing is remembered, so the next call tries again.
    FEInvoice = stcClasses::stcCreateEInvoice(GetOptions()->GetAsString("EnvgGuid"), uuid);
    // Ties the new object to this kind. It happens only at creation, so it takes the ID the kind
    // has at the first successful call.
    if (FEInvoice != nullptr) FEInvoice->MunID = ID();
    return FEInvoice.get();
}

// Uses the kind's own discount group; the overload below takes any group.
std::unique_ptr<TprmFormula> TstcBaseBillMuniment::CreateQntFormula() {
    return CreateQntFormula(BtmDscGroup());
}

std::unique_ptr<TprmFormula> TstcBaseBillMuniment::CreateQntFormula(Integer vDscGroup) {
    // The formula exists before the session is tested, so a caller without a session gets one with
    // no discount variables rather than null.
    std::unique_ptr<TprmFormula> formula = rtl::New<TprmFormula>();
    TvqeSession* session = Session();
    if (session == nullptr) return formula;
    const TKeyArray items = session->EnumDscGroupItems(vDscGroup);
    // The number in the name is the item's position in the group, not a running count. If items 0
    // and 2 pass HasHit and item 1 does not, the variables are _DSC0 and _DSC2, and the gap keeps
    // each number tied to its place. Each starts at 0.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].HasHit()) formula->Variables().RegisterVar("_DSC" + std::to_string(i), items[i].Name, Variant(0));
    return formula;
}

// ---- static data and options of each bill kind ----------------------------------------------

void TOpenBillMuniment::DoFillMunData(TMunData& vData) const {
    // The parent's call has to come first here and in the overrides that follow: placed last, it
    // would put "stcBill", 0 and "stcBills" back over the kind's own values.
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "OpenBill";
    vData.Kind = 1;
    vData.BrowserGuid = "stcOpenBills";
}

void TOpenBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    // An opening bill carries the buy mark as well as the open one, so code that tests only
    // MnoIsBuy meets opening bills too.
    new TMunOption(vOptions, "MnoIsOpen", true);
    new TMunOption(vOptions, "MnoIsBuy", true);
}

void TBuyBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    // The browser is not replaced, so purchases keep the general "stcBills"; plain sales do the
    // same.
    vData.Guid = "BuyBill";
    vData.Kind = 10;
    vData.Color = StcKindColor(245, 255, 245);
}

void TBuyBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsBuy", true);
}

// Keeps Kind 10, the colour and the MnoIsBuy option of the purchase; code that needs to tell the
// two apart has to go by the Guid.
void TsfdaBuyBillMuniment::DoFillMunData(TMunData& vData) const {
    TBuyBillMuniment::DoFillMunData(vData);
    vData.Guid = "sfdaBuyBill";
    vData.BrowserGuid = "stcSFDABills";
}

// Derives from the base bill and not from the purchase, so it gets neither MnoIsBuy nor the
// purchase's Kind.
void TRetBuyBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "RetBuyBill";
    vData.Kind = 12;
    // Typed against the purchase it returns (the plug-in's returns screen).
    vData.BrowserGuid = "stcRetBuyBills";
    vData.Color = StcKindColor(255, 245, 245);
}

void TSaleBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "SaleBill";
    vData.Kind = 11;
    vData.Color = StcKindColor(255, 255, 245);
}

void TSaleBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsSale", true);
}

// Stays a sale in Kind (11), colour and MnoIsSale; only its identity and its browser change.
void TPosSaleBillMuniment::DoFillMunData(TMunData& vData) const {
    TSaleBillMuniment::DoFillMunData(vData);
    vData.Guid = "PosSaleBill";
    vData.BrowserGuid = "stcPosBills";
}

void TSaleAutoProdBillMuniment::DoFillMunData(TMunData& vData) const {
    TSaleBillMuniment::DoFillMunData(vData);
    vData.Guid = "SaleAutoProdBill";
    // Moves the kind out of "Stocks", though it keeps the sale's Kind and options.
    vData.Group = "AutoProduction";
    vData.BrowserGuid = "SaleAutoProdBills";
}

void TRetSaleBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "RetSaleBill";
    vData.Kind = 13;
    // Typed against the sale it returns, at the sold lines' rates (the
    // plug-in's returns screen), not as a free bill.
    vData.BrowserGuid = "stcRetSaleBills";
    vData.Color = StcKindColor(255, 250, 245);
}

void TSaleBackBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "SaleBackBill";
    // Shares Kind 13 and the colour with RetSaleBill, so the number alone does not separate them.
    // Their Guid and browser do.
    vData.Kind = 13;
    vData.BrowserGuid = "stcSaleBackBills";
    vData.Color = StcKindColor(255, 250, 245);
}

void TstcBilNoteMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "BilNote";
    vData.Kind = 0;
    // Notes use a table of their own instead of "Bills". They still inherit the base bill's
    // options, MnoIsBill among them, so that option does not prove that the document lies in
    // "Bills".
    vData.Table = "BilAlters";
    vData.BrowserGuid = "stcBilNotes";
    vData.ReportName = "repBilNotesPrint";
    vData.Color = StcKindColor(255, 246, 240);
}

void TSaleDebitNoteMuniment::DoFillMunData(TMunData& vData) const {
    TstcBilNoteMuniment::DoFillMunData(vData);
    vData.Guid = "SaleDebitNote";
    // Debit and credit notes share Kind 20; the Guid tells them apart.
    vData.Kind = 20;
}

void TSaleCreditNoteMuniment::DoFillMunData(TMunData& vData) const {
    TstcBilNoteMuniment::DoFillMunData(vData);
    vData.Guid = "SaleCreditNote";
    vData.Kind = 20;
}

// Inherits Kind 20, the "BilAlters" table and the notes' report through the credit note.
void TSaleDiscountNoteMuniment::DoFillMunData(TMunData& vData) const {
    TSaleCreditNoteMuniment::DoFillMunData(vData);
    vData.Guid = "SaleDiscountNote";
    vData.BrowserGuid = "stcBilDiscountNotes";
}

// Sets no colour, so clNone from the base bill stands.
void TTransBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "TransBill";
    vData.Kind = 14;
    vData.BrowserGuid = "stcTransBills";
}

void TProdBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "ProdBill";
    vData.Kind = 15;
    vData.Group = "CostAccounting";
    vData.BrowserGuid = "stcProdBills";
    vData.ReportName = "repProdBilPrint";
}

// A production bill is marked as a buy although it does not derive from the purchase, so a test of
// MnoIsBuy includes it.
void TProdBillMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBaseBillMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsBuy", true);
}

void TInOutBillMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "InOutBill";
    vData.Kind = 18;
    vData.BrowserGuid = "stcInOutBills";
}

void TstcReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    TstcBaseBillMuniment::DoFillMunData(vData);
    vData.Guid = "stcReconcilement";
    vData.Kind = 16;
    vData.BrowserGuid = "stcReconcilements";
}

void TstcSimpleReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    TstcReconcilementMuniment::DoFillMunData(vData);
    vData.Guid = "stcSimpleReconcilement";
    // The simple form has a Kind of its own, 17 against 16, while the serial form below keeps 16
    // and differs by Guid and browser.
    vData.Kind = 17;
    vData.BrowserGuid = "stcSimpleReconcilements";
}

void TstcSerialReconcilementMuniment::DoFillMunData(TMunData& vData) const {
    TstcReconcilementMuniment::DoFillMunData(vData);
    vData.Guid = "stcSerialReconcilement";
    vData.Kind = 16;
    vData.BrowserGuid = "stcSerialReconcilements";
}

// ---- the reconcilement kinds' editing -------------------------------------------------------

bool TstcReconcilementMuniment::EditItem(Int64 vID) {
    // False is the answer unless an override sets it, so an implementation that returns early, as
    // with a missing dialog, reports that nothing was edited.
    bool result = false;
    DoEditItem(vID, result);
    return result;
}

bool TstcReconcilementMuniment::EditItems(Int64 vID) {
    bool result = false;
    DoEditItems(vID, result);
    return result;
}

void TstcReconcilementMuniment::DoEditItem(Int64 vID, bool& vResult) {
    const TstcDialogs& dialogs = stcClasses::Dialogs();
    // The hook is tested before the call; when it is empty, vResult is left as the caller set it.
    if (!dialogs.EditStcReconcilement) return StcKindDialogMissing("reconcilement");
    vResult = dialogs.DoEditStcReconcilement(ID(), vID);
}

// The general reconcilement has no editing of several items: EditItems answers false for it,
// without a line in the log, until a descendant overrides this.
void TstcReconcilementMuniment::DoEditItems(Int64 /*vID*/, bool& /*vResult*/) {}

void TstcSimpleReconcilementMuniment::DoEditItem(Int64 vID, bool& vResult) {
    const TstcDialogs& dialogs = stcClasses::Dialogs();
    if (!dialogs.EditStcSimpleReconcilement) return StcKindDialogMissing("simple reconcilement");
    vResult = dialogs.DoEditStcSimpleReconcilement(ID(), vID);
}

// The simple form uses one dialog for both calls, so EditItem and EditItems act alike, including
// the log line when the dialog is missing.
void TstcSimpleReconcilementMuniment::DoEditItems(Int64 vID, bool& vResult) {
    DoEditItem(vID, vResult);
}

// ============================================================================
// Kinds that are not bills
// ============================================================================

void TBillsPayMuniment::DoFillMunData(TMunData& vData) const {
    TstcMunimentItem::DoFillMunData(vData);
    // Discards what the parent has just filled in, so it must stay above the assignments; below
    // them it would wipe this kind's Guid, group and browser.
    vData.Clear();
    vData.Guid = "BillPay";
    vData.Group = "Stocks";
    vData.BrowserGuid = "BillsPay";
}

// Marked as a voucher but not as a bill: the base bill, which adds MnoIsBill, is not among its
// ancestors.
void TBillsPayMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcMunimentItem::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsVoucher", true);
}

namespace {

// The stock payment dialog for a kind of the stock payments.
bool StcOpenPaymentDialog(const TCustomMunimentItem& vKind, const TstcPaymentRequest& vRequest, Int64& vID) {
    const TstcDialogs& dialogs = stcClasses::Dialogs();
    if (!dialogs.StcPayments) {
        StcKindDialogMissing("stock payment");
        return false;
    }
    // Works on a copy, so the caller's request stays as it was. The kind's own ID replaces any
    // PaymentKind the request came with; journal and account pass through unchanged.
    TstcPaymentRequest request = vRequest;
    request.PaymentKind = vKind.ID();
    return dialogs.DostcPayments(request, vID);
}

// The journal of a payment kind's session (an empty one without a session)
// and the account a balance or point payment is made on: the journal's
// element, else the kind's benefit account, else the one asked for.
TJurInfo StcPaymentJournal(const TvqeMunimentItem& vKind, Int64 vJournal) {
    // Journal 0 means that none was given and is not looked up. The empty result then has to leave
    // its element at 0 for the account choice to move on to the next candidate.
    TvqeSession* session = vKind.Session();
    return session != nullptr && vJournal != 0 ? session->LookupJurInfo(vJournal) : TJurInfo();
}

} // namespace

void TstcPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TCreditPaymentMuniment::DoFillMunData(vData);
    vData.Guid = "stcPayments";
    vData.Group = "Stocks";
    vData.Kind = 0;
}

bool TstcPaymentMuniment::DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {
    return StcOpenPaymentDialog(*this, vRequest, vID);
}

void TUpCostPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TCreditPaymentMuniment::DoFillMunData(vData);
    vData.Guid = "UpCostPayments";
    vData.Group = "Stocks";
    vData.Kind = 0;
    // Linkage is set for the cost payments in both directions; the plain stock payment above
    // leaves it as its parent filled it.
    vData.Linkage = true;
}

bool TUpCostPaymentMuniment::DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {
    return StcOpenPaymentDialog(*this, vRequest, vID);
}

// The debit counterpart of the up-cost payment: it has another parent class but opens the same
// stock payment dialog.
void TDownCostPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TDebitPaymentMuniment::DoFillMunData(vData);
    vData.Guid = "DownCostPayments";
    vData.Group = "Stocks";
    vData.Kind = 0;
    vData.Linkage = true;
}

bool TDownCostPaymentMuniment::DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {
    return StcOpenPaymentDialog(*this, vRequest, vID);
}

// Sets no Guid or group, as this is the common part of the debit and credit kinds, which supply
// both.
void TstcBalancePaymentMuniment::DoFillMunData(TMunData& vData) const {
    TJurPaymentMuniment::DoFillMunData(vData);
    vData.Kind = 0;
    vData.Linkage = true;
}

bool TstcBalancePaymentMuniment::DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {
    const TJurInfo journal = StcPaymentJournal(*this, vRequest.Journal);
    // The account is settled before a journal is chosen, because the choice is made for that
    // account. With no element on the journal, a benefit account of 40 and 7 in the request, it is
    // 40.
    const Integer account = StcFirstNonZero({journal.Element, AccBenefit(), vRequest.Account});
    const stcClasses::TSelectAccPaymentJournals& select = stcClasses::SelectAccPaymentJournals();
    if (!select) {
        StcKindDialogMissing("journal choice");
        return false;
    }
    // The kind's direction goes along with the account. A result of 0 means that no journal was
    // chosen: the payment ends with false, and nothing is logged since nothing is missing.
    const Int64 chosen = select(account, GetDirection());
    if (chosen == 0) return false;
    const TstcDialogs& dialogs = stcClasses::Dialogs();
    if (!dialogs.BalancePayments) {
        StcKindDialogMissing("balance payment");
        return false;
    }
    // The request keeps the journal it came with, while the chosen one is looked up and passed as
    // a separate argument. The dialog thus receives both, and mixing them up would pay against the
    // wrong journal.
    TstcPaymentRequest request = vRequest;
    request.Account = account;
    request.PaymentKind = ID();
    return dialogs.DoBalancePayments(request, StcPaymentJournal(*this, chosen), vID);
}

void TDebitBalancePaymentMuniment::DoFillMunData(TMunData& vData) const {
    TstcBalancePaymentMuniment::DoFillMunData(vData);
    vData.Guid = "DebitBalancePayments";
    vData.Group = "Stocks";
    vData.BrowserGuid = "BalancePayment";
    // The credit kind shares the browser "BalancePayment" but leaves Tag alone, so within that
    // browser the debit side is known by its Tag of 1.
    vData.Tag = 1;
}

void TDebitBalancePaymentMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBalancePaymentMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsBalancePayment", true);
}

void TCreditBalancePaymentMuniment::DoFillMunData(TMunData& vData) const {
    TstcBalancePaymentMuniment::DoFillMunData(vData);
    vData.Guid = "CreditBalancePayments";
    vData.Group = "Stocks";
    vData.BrowserGuid = "BalancePayment";
}

// Adds the same mark as the debit kind, so MnoIsBalancePayment does not say which side a payment
// is on.
void TCreditBalancePaymentMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TstcBalancePaymentMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsBalancePayment", true);
}

void TstcPointPaymentMuniment::DoFillMunData(TMunData& vData) const {
    TJurPaymentMuniment::DoFillMunData(vData);
    vData.Guid = "PointPayments";
    vData.Group = "Stocks";
    // Kind is not set here, unlike in the other payment kinds of this unit, so the value from
    // TJurPaymentMuniment stays.
    vData.Linkage = true;
    vData.Tag = 1;
}

void TstcPointPaymentMuniment::DoEnumOptions(TMunOptions& vOptions) {
    TJurPaymentMuniment::DoEnumOptions(vOptions);
    new TMunOption(vOptions, "MnoIsPointPayment", true);
}

// Picks its account in the same order as the balance payment, but asks for no journal: the one in
// the request serves for the account and is passed on in the copy.
bool TstcPointPaymentMuniment::DoNewPayment(const TstcPaymentRequest& vRequest, Int64& vID) {
    const TJurInfo journal = StcPaymentJournal(*this, vRequest.Journal);
    const TstcDialogs& dialogs = stcClasses::Dialogs();
    if (!dialogs.PointPayments) {
        StcKindDialogMissing("point payment");
        return false;
    }
    TstcPaymentRequest request = vRequest;
    request.Account = StcFirstNonZero({journal.Element, AccBenefit(), vRequest.Account});
    request.PaymentKind = ID();
    return dialogs.DoPointPayments(request, vID);
}

// ============================================================================
// Registration
// ============================================================================

namespace stcClasses {

TSelectAccPaymentJournals& SelectAccPaymentJournals() {
    // Handed out by reference so that the screens can assign the function; until then it is empty,
    // which DoNewPayment tests. Being a local static, it exists as soon as another unit's
    // initialisation asks for it.
    static TSelectAccPaymentJournals select;
    return select;
}

void RegisterStcKinds() {
    // The initialiser of a local static runs once, even when threads arrive together, so repeated
    // calls register nothing twice. Nothing called inside it may call RegisterStcKinds again,
    // since re-entering an initialisation that is still running is undefined.
    static const bool registered = [] {
        // The tables first, so that the core finds each kind's own (with its
        // ancestors' settings) and makes none for it.
        for (const TPropTable* table : {&TstcMunimentItem::PropTable(),
                                        &TstcBaseBillMuniment::PropTable(),
                                        &TOpenBillMuniment::PropTable(),
                                        &TBuyBillMuniment::PropTable(),
                                        &TsfdaBuyBillMuniment::PropTable(),
                                        &TRetBuyBillMuniment::PropTable(),
                                        &TSaleBillMuniment::PropTable(),
                                        &TPosSaleBillMuniment::PropTable(),
                                        &TSaleAutoProdBillMuniment::PropTable(),
                                        &TRetSaleBillMuniment::PropTable(),
                                        &TSaleBackBillMuniment::PropTable(),
                                        &TstcBilNoteMuniment::PropTable(),
                                        &TSaleDebitNoteMuniment::PropTable(),
                                        &TSaleCreditNoteMuniment::PropTable(),
                                        &TSaleDiscountNoteMuniment::PropTable(),
                                        &TTransBillMuniment::PropTable(),
                                        &TInOutBillMuniment::PropTable(),
                                        &TProdBillMuniment::PropTable(),
                                        &TstcReconcilementMuniment::PropTable(),
                                        &TstcSimpleReconcilementMuniment::PropTable(),
                                        &TstcSerialReconcilementMuniment::PropTable(),
                                        &TBillsPayMuniment::PropTable(),
                                        &TstcPaymentMuniment::PropTable(),
                                        &TUpCostPaymentMuniment::PropTable(),
                                        &TDownCostPaymentMuniment::PropTable(),
                                        &TstcBalancePaymentMuniment::PropTable(),
                                        &TDebitBalancePaymentMuniment::PropTable(),
                                        &TCreditBalancePaymentMuniment::PropTable(),
                                        &TstcPointPaymentMuniment::PropTable()})
            rtl::RegisterPropTable(table);
        using vqeMuniments::RegisterMuniment;
        // the bills and the bills' payment
        RegisterMuniment<TOpenBillMuniment>();
        RegisterMuniment<TBuyBillMuniment>();
        RegisterMuniment<TRetBuyBillMuniment>();
        RegisterMuniment<TSaleBillMuniment>();
        RegisterMuniment<TPosSaleBillMuniment>();
        RegisterMuniment<TRetSaleBillMuniment>();
        RegisterMuniment<TSaleBackBillMuniment>();
        RegisterMuniment<TSaleDebitNoteMuniment>();
        RegisterMuniment<TSaleCreditNoteMuniment>();
        RegisterMuniment<TTransBillMuniment>();
        RegisterMuniment<TProdBillMuniment>();
        RegisterMuniment<TInOutBillMuniment>();
        RegisterMuniment<TBillsPayMuniment>();
        // the reconcilements, the stock payments and the discount note
        RegisterMuniment<TstcReconcilementMuniment>();
        RegisterMuniment<TstcSimpleReconcilementMuniment>();
        RegisterMuniment<TstcPaymentMuniment>();
        RegisterMuniment<TDownCostPaymentMuniment>();
        RegisterMuniment<TUpCostPaymentMuniment>();
        RegisterMuniment<TstcPointPaymentMuniment>();
        RegisterMuniment<TDebitBalancePaymentMuniment>();
        RegisterMuniment<TCreditBalancePaymentMuniment>();
        RegisterMuniment<TSaleDiscountNoteMuniment>();
        // the sale with automatic production
        RegisterMuniment<TSaleAutoProdBillMuniment>();
        // the purchase of drug track-and-trace
        RegisterMuniment<TsfdaBuyBillMuniment>();
        // The value is not used for anything; the lambda returns it only so that there is a static
        // to initialise.
        return true;
    }();
    (void)registered;
}

} // namespace stcClasses

namespace {

// The kinds join the core's registry when the library loads (the library's
// own initialisation may have registered them already).
struct TStcKindsRegistrar {
    // It does not matter whether this object or another initialiser comes first: the later call
    // finds the registration done and returns.
    TStcKindsRegistrar() { stcClasses::RegisterStcKinds(); }
} stcKindsRegistrar;

} // namespace
