/*
 * Builds bill lines from saved bill models and does the price arithmetic of bill entry. A model's
 * lines hold unsigned amounts with the direction in the sign of Qnt; CreateBand scales such a line
 * and turns it into a signed TBtmBand, and the production model's Ratio supplies a factor for that
 * scaling. TTotalData works forwards from a net price or backwards from one that holds the tax,
 * and CalcPreTotal is its backward path in one call. The property tables and model classes are
 * registered from static objects, the classes by way of a seeds step that runs later.
 */
#include "modules/stock/agent/stcClassesBills.h"

#include "modules/stock/agent/stcClassesAgent.h"

#include "modules/accounting/agent/vqaClasses.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"

#include <cmath>

namespace {

// The amount a double gives, to four decimals (ties to even).
Currency StcBillMoney(double vValue) {
    return Currency::FromDouble(vValue);
}

// The pre-discount figure of an amount, 0 (with a line in the log) where a
// divisor of 0 would be taken.
double StcDividedPreTotal(double vPreTax, Currency vDiscountRate) {
    // A rate of 20 turns 80 into 80 / 0.8 = 100. The exact comparison with 0 catches a rate of
    // 100, since 100 / 100 is exactly 1 in a double; a rate just beside it, such as 99.9999, still
    // divides and gives a very large figure.
    const double remainder = 1 - vDiscountRate.ToDouble() / 100;
    if (remainder == 0) {
        prmClasses::LogWriteln("The pre-discount total at a discount rate of %s is taken as 0: nothing is left "
                               "to divide by",
                               {rtl::CurrToStr(vDiscountRate, rtl::InvariantFormatSettings())});
        return 0;
    }
    return vPreTax / remainder;
}

// The amount less its tax at vTaxRate; 0 (with a line in the log) for a
// rate of -100.
double StcTaxlessOf(Currency vTotal, Currency vTaxRate) {
    // A rate of 5 turns 105 into 105 / 1.05 = 100. Without the test below, a rate of -100 would
    // give an infinity or a NaN, which the callers would carry on into their own results.
    const double divisor = 1 + vTaxRate.ToDouble() / 100;
    if (divisor == 0) {
        prmClasses::LogWriteln("The amount before a tax rate of %s is taken as 0: nothing is left to divide by",
                               {rtl::CurrToStr(vTaxRate, rtl::InvariantFormatSettings())});
        return 0;
    }
    return vTotal.ToDouble() / divisor;
}

} // namespace

// ============================================================================
// Bill lines
// ============================================================================

TBtmBand TBtmBand::Create(Integer vElement) {
    TBtmBand band;
    band.Element = vElement;
    return band;
}

// ============================================================================
// Models
// ============================================================================

const TPropTable TBilItemModel::Table{
    "TBilItemModel",
    nullptr,
    {rtl::MakeProp("Barcode", &TBilItemModel::Barcode, &TBilItemModel::SetBarcode),
     rtl::MakeProp("Element", &TBilItemModel::Element, &TBilItemModel::SetElement).WithDefault(Integer{0}),
     rtl::MakeProp("Unity", &TBilItemModel::Unity, &TBilItemModel::SetUnity).WithDefault(Integer{0}),
     rtl::MakeProp("Category", &TBilItemModel::Category, &TBilItemModel::SetCategory).WithDefault(Integer{0}),
     rtl::MakeProp("Variety", &TBilItemModel::Variety, &TBilItemModel::SetVariety).WithDefault(Integer{0}),
     rtl::MakeProp("Qnt", &TBilItemModel::Qnt, &TBilItemModel::SetQnt),
     rtl::MakeProp("Size", &TBilItemModel::Size, &TBilItemModel::SetSize),
     rtl::MakeProp("Price", &TBilItemModel::Price, &TBilItemModel::SetPrice),
     rtl::MakeProp("TaxRate", &TBilItemModel::TaxRate, &TBilItemModel::SetTaxRate),
     rtl::MakeProp("Tax", &TBilItemModel::Tax, &TBilItemModel::SetTax),
     rtl::MakeProp("DiscountRate", &TBilItemModel::DiscountRate, &TBilItemModel::SetDiscountRate),
     rtl::MakeProp("Discount", &TBilItemModel::Discount, &TBilItemModel::SetDiscount),
     rtl::MakeProp("IncrementRate", &TBilItemModel::IncrementRate, &TBilItemModel::SetIncrementRate),
     rtl::MakeProp("Increment", &TBilItemModel::Increment, &TBilItemModel::SetIncrement),
     rtl::MakeProp("Total", &TBilItemModel::Total, &TBilItemModel::SetTotal),
     rtl::MakeProp("Note", &TBilItemModel::Note, &TBilItemModel::SetNote)},
    {}};

// The Currency setting is an Integer, and inside the class and its descendants its name hides the
// money type. That is why the money methods of the models spell the type ::Currency.
const TPropTable TBilModel::Table{
    "TBilModel",
    &TvqeModel::Table,
    {rtl::MakeProp("Account", &TBilModel::Account, &TBilModel::SetAccount).WithDefault(Integer{0}),
     rtl::MakeProp("AccRaw", &TBilModel::AccRaw, &TBilModel::SetAccRaw).WithDefault(Integer{0}),
     rtl::MakeProp("AccMaterial", &TBilModel::AccMaterial, &TBilModel::SetAccMaterial).WithDefault(Integer{0}),
     rtl::MakeProp("AccBrocker", &TBilModel::AccBrocker, &TBilModel::SetAccBrocker).WithDefault(Integer{0}),
     rtl::MakeProp("Warehouse", &TBilModel::Warehouse, &TBilModel::SetWarehouse).WithDefault(Integer{0}),
     rtl::MakeProp("ToWarehouse", &TBilModel::ToWarehouse, &TBilModel::SetToWarehouse).WithDefault(Integer{0}),
     rtl::MakeProp("Currency", &TBilModel::Currency, &TBilModel::SetCurrency).WithDefault(Integer{0}),
     rtl::MakeProp("Equ", &TBilModel::Equ, &TBilModel::SetEqu),
     rtl::MakeProp("Note", &TBilModel::Note, &TBilModel::SetNote)},
    {}};

// These two classes publish nothing of their own; their settings come through the parent table.
const TPropTable TQuotationModel::Table{"TQuotationModel", &TBilModel::Table, {}, {}};
const TPropTable TProdBilModel::Table{"TProdBilModel", &TBilModel::Table, {}, {}};
const TPropTable TAutoProdModel::Table{
    "TAutoProdModel",
    &TBilModel::Table,
    {rtl::MakeProp("Material", &TAutoProdModel::Material, &TAutoProdModel::SetMaterial).WithDefault(Integer{0})},
    {}};

namespace {
// Static objects of one unit are initialised in the order of their definition, so these must stay
// below the tables they point to.
const TPropTableRegistrar stcBilItemModelTable(&TBilItemModel::Table);
const TPropTableRegistrar stcBilModelTable(&TBilModel::Table);
const TPropTableRegistrar stcQuotationModelTable(&TQuotationModel::Table);
const TPropTableRegistrar stcProdBilModelTable(&TProdBilModel::Table);
const TPropTableRegistrar stcAutoProdModelTable(&TAutoProdModel::Table);
} // namespace

// The cast also gives nullptr when the holder is a model of another class, so callers have to test
// the result.
TBilModel* TBilItemModel::GetModel() const {
    return dynamic_cast<TBilModel*>(Model());
}

Currency TBilItemModel::AbsTotal() const {
    // The product is already rounded to four decimals here. Only the product loses its sign: Qnt
    // -2, Price 10, Tax 3 and Discount 1 give 20 + 3 - 1 = 22, the same as for Qnt 2. Increment,
    // Tax and Discount are therefore expected unsigned on outgoing lines too.
    const Currency product = Qnt() * Price();
    return (product < Currency() ? -product : product) + Increment() + Tax() - Discount();
}

// The ratio scales the quantity and the amounts (Tax, Discount, Increment); price, unit size and
// the rates are per unit or per cent and stay as they are. Fields not set here, such as Date,
// Account and Branch, keep their cleared values.
TBtmBand TBilItemModel::CreateBand(double vRatio) const {
    TBtmBand band;
    band.Element = Element();
    band.Barcode = Barcode();
    band.Unity = Unity();
    band.Category = Category();
    band.Variety = Variety();
    band.Batch = 0;
    const TBilModel* model = GetModel();
    band.Warehouse = model != nullptr ? model->Warehouse() : 0;
    // The scaled quantity is rounded first, and the base quantity below is computed from the
    // rounded one so that the two agree. Qnt 1 at a ratio of one third becomes 0.3333, and with
    // Size 12 the base quantity is 3.9996, not 4.
    band.Qnt = StcBillMoney(Qnt().ToDouble() * vRatio);
    band.UntSize = Size();
    band.Price = Price().ToDouble();
    band.TaxRate = TaxRate().ToDouble();
    band.DiscountRate = DiscountRate().ToDouble();
    band.IncrementRate = IncrementRate().ToDouble();
    band.Tax = StcBillMoney(Tax().ToDouble() * vRatio);
    band.Discount = Discount().ToDouble() * vRatio;
    band.Increment = Increment().ToDouble() * vRatio;
    band.Note = Note();
    band.Auto = false;
    band.Kind = 0;
    band.BilDiscount = Currency();
    // With no factor, WorkFactor falls back to the absolute quantity.
    band.Factor = Currency();
    const TAccAgent* accounts = vqaClasses::AccAgent();
    // Without an accounting agent the currency is 0, while the rate below is still 1.
    band.Cur = accounts != nullptr ? accounts->BaseCur().ID : 0;
    band.Equ = 1;
    // Qnt itself is already negative, so the amounts must change sign with it. Qnt -2, Size 12,
    // Price 10 and Discount 4 at ratio 1.5 give Qnt -3, Credit 36 and Discount -6; PreTax is then
    // -30 + 6 = -24, the mirror of the incoming line's 24. A quantity of 0 takes the other branch
    // and has neither Debit nor Credit.
    if (Qnt() < Currency()) {
        band.Debit = Currency();
        band.Credit = StcBillMoney(-band.Qnt.ToDouble() * band.UntSize);
        band.Discount = -band.Discount;
        band.Increment = -band.Increment;
        band.Tax = -band.Tax;
    } else {
        band.Debit = StcBillMoney(band.Qnt.ToDouble() * band.UntSize);
        band.Credit = Currency();
    }
    return band;
}

::Currency TBilModel::Total() const {
    ::Currency sum;
    // Adds the Total stored in each line. The setters don't recompute it, so a changed Qnt or
    // Price shows here only once Total is set as well.
    for (Integer i = 0; i < Count(); ++i)
        sum += GetItem(i)->Total();
    return sum;
}

::Currency TBilModel::TotalDiscount() const {
    ::Currency sum;
    for (Integer i = 0; i < Count(); ++i)
        sum += GetItem(i)->Discount();
    return sum;
}

void TBilModel::DoEnumPrivileges(TCustomPrivileges* vItems) {
    TvqeModel::DoEnumPrivileges(vItems);
    TPrivilege::Create(vItems, stcClasses::sPriceCostPrivilege);
    TPrivilege::Create(vItems, stcClasses::sPriceAccountPrivilege);
    // The price kinds are the agent's user privileges (from its cache entry).
    TstcAgent* agent = stcClasses::stcAgent();
    // Without an open agent the list simply ends after the two price privileges.
    if (agent == nullptr) return;
    TCustomPrivileges agentItems;
    // The agent fills a local list that is destroyed on return, so its entries can't be handed on;
    // each user privilege is made anew under the same name, owned by vItems. Other kinds of
    // privilege are left out.
    agent->DoEnumPrivileges(&agentItems);
    for (Integer i = 0; i < static_cast<Integer>(agentItems.Count()); ++i)
        if (dynamic_cast<const TUserPrivilege*>(agentItems.Items(i)) != nullptr)
            vItems->Add(std::make_unique<TUserPrivilege>(agentItems.Items(i)->Name(), std::string(), std::string()));
}

// GetItem casts statically to TBilItemModel, which relies on the lines being made here, so the
// class name is ignored.
std::unique_ptr<TVQLItem> TBilModel::DoCreateItem(const std::string& /*ItemClassName*/, const std::string& /*Name*/) {
    return rtl::New<TBilItemModel>();
}

::Currency TProdBilModel::Ratio(Integer vElm, ::Currency vQnt) const {
    if (vQnt == ::Currency()) return ::Currency(1);
    for (Integer i = 0; i < Count(); ++i) {
        const TBilItemModel* item = GetItem(i);
        // Only the first line of the material counts; quantities of repeated lines are not added
        // up. With lines of 4 and 6 and vQnt 20 the ratio is 5, not 2.
        if (item->Element() != vElm) continue;
        if (item->Qnt() == ::Currency()) return ::Currency(1);
        // The quotient has four decimals, so 1 out of 3 gives 0.3333. Dropping the sign lets an
        // outgoing line of -4 scale to 10 with 2.5, and the scaled lines keep their directions.
        const ::Currency ratio = vQnt / item->Qnt();
        return ratio < ::Currency() ? -ratio : ratio;
    }
    return ::Currency(1);
}

::Currency TAutoProdModel::InTotal() const {
    ::Currency sum;
    // Lines of quantity 0 count neither here nor in OutTotal.
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Qnt() > ::Currency()) sum += GetItem(i)->AbsTotal();
    return sum;
}

::Currency TAutoProdModel::OutTotal() const {
    ::Currency sum;
    // AbsTotal ignores the direction, so a line of Qnt -2 at Price 10 adds 20, not -20.
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Qnt() < ::Currency()) sum += GetItem(i)->AbsTotal();
    return sum;
}

::Currency TAutoProdModel::InCost() const {
    ::Currency sum;
    for (Integer i = 0; i < Count(); ++i) {
        const TBilItemModel* item = GetItem(i);
        // The test for a positive quantity also keeps the division away from 0. The unit values
        // are not weighted: 10 for 4 pieces and 10 for 3 pieces give 2.5 + 3.3333 = 5.8333.
        if (item->Qnt() > ::Currency()) sum += item->AbsTotal() / item->Qnt();
    }
    return sum;
}

// ============================================================================
// Totals, bill info and the report seed
// ============================================================================

double TTotalData::PreTax() const {
    // PreTax and Total call each other, but in opposite modes: with inclusive tax PreTax starts
    // from Total, without it Total starts from PreTax. Changing the condition in just one of them
    // would make them recurse without end.
    if (InclusiveTax) return StcTaxlessOf(Total(), TaxRate);
    // Price 200 at a discount of 10 gives 200 - 2000 / 100 = 180; with a tax rate of 5, Total then
    // gives 189.
    return Price.ToDouble() - (Price * DiscountRate).ToDouble() / 100;
}

double TTotalData::PreTotal() const {
    if (InclusiveTax) return StcDividedPreTotal(PreTax(), DiscountRate);
    return Price.ToDouble();
}

Currency TTotalData::Total() const {
    if (InclusiveTax) return StcBillMoney(Price.ToDouble() - (Price * DiscountRate).ToDouble() / 100);
    const double preTax = PreTax();
    return StcBillMoney(preTax + preTax * TaxRate.ToDouble() / 100);
}

void TstcFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vFilterIDs) {
    TvqeReportSeed::DoEnumFilterIDs(vFilterIDs);
    vFilterIDs.Add(std::vector<Integer>{40, 10, 11, 12, 13, 14, 15, 16, 1,  2,  3,  70, 71, 30,
                                        31, 32, 33, 39, 60, 61, 62, 63, 75, 76, 80, 81, 82});
}

namespace stcClasses {

TBilInfo GetBilInfo(const IMiscParams& vParams) {
    using prmClasses::ParamAsCurrency;
    using prmClasses::ParamAsInt64;
    using prmClasses::ParamAsInteger;
    const auto item = [&vParams](std::string_view vName) { return vParams.ItemOfName(vName); };
    TBilInfo info;
    info.ID = ParamAsInt64(item("ID"));
    info.Date = prmClasses::ParamAsDateTime(item("BilDate"));
    info.Cur.ID = ParamAsInteger(item("CurID"));
    info.Cur.Name = prmClasses::ParamAsString(item("CurName"));
    // A missing rate reads as 0, not 1.
    info.Cur.Equ = prmClasses::ParamAsDouble(item("CurEqu"));
    info.Journal = ParamAsInt64(item("Journal"));
    info.Account = ParamAsInteger(item("BilAccount"));
    // An account given as 0 counts as missing, so both cases fall back to the second key; AccRaw
    // below works the same way.
    if (info.Account == 0) info.Account = ParamAsInteger(item("MunAccount"));
    info.AccMaterial = ParamAsInteger(item("BilAccMaterial"));
    info.AccRaw = ParamAsInteger(item("BilAccRaw"));
    if (info.AccRaw == 0) info.AccRaw = ParamAsInteger(item("AccRaw"));
    info.AccCash = ParamAsInteger(item("AccCash"));
    info.Branch = ParamAsInteger(item("BilBranch"));
    info.SubAccount = ParamAsInteger(item("BilSubAccount"));
    info.AccDealer = ParamAsInteger(item("BilAccDealer"));
    info.Warehouse = ParamAsInteger(item("BilWarehouse"));
    info.ToWarehouse = ParamAsInteger(item("BilToWarehouse"));
    info.ToBranch = ParamAsInteger(item("BilToBranch"));
    info.Note = prmClasses::ParamAsString(item("BilNote"));
    info.Doc = prmClasses::ParamAsString(item("BilDoc"));
    info.DiscountRate = ParamAsCurrency(item("BilDiscountRate"));
    info.Discount = ParamAsCurrency(item("BilDiscount"));
    info.Commission = ParamAsCurrency(item("BilCommission"));
    info.ZeroAccount = prmClasses::ParamAsBoolean(item("ZeroAccount"));
    // These two are not read from the parameters and come back as 0 whatever the parameters hold.
    info.RefID = 0;
    info.DeliverDate = 0;
    return info;
}

double CalcPreTotal(Currency vTotal, Currency vTaxRate, Currency vDiscountRate) {
    // A total of 210 with tax 5 and discount 20 runs 210 - 42 = 168, 168 / 1.05 = 160, 160 / 0.8 =
    // 200. The constructor takes the tax rate before the discount rate, the reverse of the field
    // order, and swapped arguments would still compile because all three are Currency.
    return TTotalData(vTotal, vTaxRate, vDiscountRate, true).PreTotal();
}

void RegisterBilModels() {
    // The initialiser of a local static runs once, so repeated calls don't add the classes again.
    static const bool registered = [] {
        vqeModels().Add<TBilModel>();
        vqeModels().Add<TQuotationModel>();
        vqeModels().Add<TProdBilModel>();
        vqeModels().Add<TAutoProdModel>();
        return true;
    }();
    (void)registered;
}

} // namespace stcClasses

namespace {

// The model classes join the core's model kinds when the stock agent's class
// fills its seeds.
struct TStcBillsRegistrar {
    TStcBillsRegistrar() {
        // At program start only the step is handed over; the model kinds are not touched until it
        // runs.
        stcClasses::AddSeedsStep([](TSeedItems* /*vSeeds*/) { stcClasses::RegisterBilModels(); });
    }
} stcBillsRegistrar;

} // namespace
