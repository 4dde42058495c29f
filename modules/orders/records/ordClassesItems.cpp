/*
 * Loads an order's lines together with what later orders have used of them, and turns each line
 * into a stock line for the next order. TotmItems fills itself when constructed, and OtmBand
 * copies a line whole. OdtBand starts from that copy and cuts it down to the open remainder, using
 * the totals read by Load. The material conversions are a separate list, which stays empty until
 * its Load is called and is then searched with Find.
 */
#include "modules/orders/records/ordClassesItems.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"

#include <memory>
#include <utility>

// ============================================================================
// The lines of an order
// ============================================================================

namespace {

// vMoney x vPart / vWhole rounded to money, halves to even; EOverflow past
// Currency's range (a part larger than the whole).
Currency OtmMoneyShare(Currency vMoney, Currency vPart, Currency vWhole) {
    // Raw values are scaled integers; dividing by the raw whole cancels the scale the product
    // gained, so the quotient is raw money again. The product of two 64-bit values needs 128 bits.
    // vWhole must not be 0, which OdtBand checks before calling.
    const __int128 raw = rtl::DivideRoundingToEven(static_cast<__int128>(vMoney.Raw()) * vPart.Raw(), vWhole.Raw());
    // Checked before the cast to 64 bits, which would otherwise cut off the high bits.
    if (raw > Currency::MaxRaw || raw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(raw));
}

} // namespace

TBtmBand TotmItem::OtmBand() const {
    TBtmBand band = TBtmBand::Create(Otm.Element);
    band.Barcode = Otm.Barcode;
    band.Unity = Otm.Unity;
    band.Category = Otm.Category;
    band.Variety = Otm.Variety;
    band.Batch = Otm.Batch;
    // The sign of the stored quantity is dropped.
    band.Qnt = Otm.Qnt.Abs();
    band.UntSize = Otm.UntSize;
    band.Price = Otm.Price;
    band.Tax = Otm.Tax;
    band.DiscountRate = Otm.DiscountRate;
    band.Discount = Otm.Discount;
    band.IncrementRate = Otm.IncrementRate;
    band.Increment = Otm.Increment;
    band.Factor = Otm.Factor;
    band.Note = Otm.Note;
    band.TaxRate = Otm.TaxRate.ToDouble();
    band.IsService = ElmIsService;
    band.ElmAccount = ElmAccount;
    band.ElmAccTax = ElmAccTax;
    band.ElmDirection = ElmDirection;
    band.ElmClassID = MatClass;
    band.MdlData = MdlData;
    return band;
}

// Example: quantity 10, OdtDebit 10 and OdtCredit 4 leave 6 open, a share of 0.6. A discount of 5
// becomes 3 and a tax of 1.50 becomes 0.90, while price and rates stay as they are.
std::optional<TBtmBand> TotmItem::OdtBand(bool vRemain) const {
    TBtmBand band = OtmBand();
    if (OdtDebit == Currency() && OdtCredit == Currency()) return band;
    const Currency quantity = Otm.Qnt.Abs();
    // The absolute value serves lines whose larger total is on either side.
    const Currency remain = (OdtDebit - OdtCredit).Abs();
    if (remain == Currency()) {
        // Used up: what is open of it is nothing.
        if (vRemain) return std::nullopt;
        return band;
    }
    // Only without vRemain; with it, an untouched line falls through to a share of 1 and keeps its
    // discount, increment and tax.
    if (!vRemain && remain == quantity) {
        band.Qnt = Currency();
        band.Discount = 0;
        band.Increment = 0;
        band.Tax = Currency();
        return band;
    }
    // Discount and increment are doubles as the lines store them; the tax is
    // money: tax x remain / quantity exact, rounded once.
    const double share = quantity == Currency() ? 0 : remain.ToDouble() / quantity.ToDouble();
    band.Qnt = remain;
    band.Discount *= share;
    band.Increment *= share;
    band.Tax = quantity == Currency() ? Currency() : OtmMoneyShare(band.Tax, remain, quantity);
    return band;
}

TotmItems::TotmItems(Int64 vID, TkvcSQLTransaction& vTR) : FID(vID) {
    Load(vTR);
}

// Looks at the totals only. A line with both at 0 does not count as open here, although OdtBand
// would give it whole, and an order without lines answers false.
bool TotmItems::HasRemain() const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->OdtDebit != Items(i)->OdtCredit) return true;
    return false;
}

void TotmItems::Load(TkvcSQLTransaction& vTR) {
    // The left joins keep a line whose material, "AutoProd" model or totals row is missing. Both
    // master and number are matched, because totals are kept per line.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"OrdItems\".*, \"OdtDebit\", \"OdtCredit\", \"ElmIsService\", \"ElmAccount\", \"ElmAccTax\", "
        "\"ElmDirection\", \"MatClass\", \"MdlData\" from \"OrdItems\" left join \"viewMatElements\" on \"ElmID\" = "
        "\"OtmElement\" left join \"Models\" on \"MdlGuid\" = 'AutoProd' and \"MdlElement\" = \"OtmElement\" left "
        "join \"OrdTotals\" on \"OdtMaster\" = \"OtmMaster\" and \"OdtNumber\" = \"OtmNumber\" where \"OtmMaster\" = "
        "?ID order by \"OtmNumber\"");
    kvFields::WriteAsInt64(command->Param("ID"), FID);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        auto item = std::make_unique<TotmItem>();
        // Reads the line from the current row, which is why the query selects every column of
        // "OrdItems".
        item->Otm = TOrdItemsRec::Create(*command);
        const auto field = [&](const char* vName) { return command->Fields()->FieldByName(vName); };
        item->OdtDebit = kvFields::ReadAsCurrency(field("OdtDebit"));
        item->OdtCredit = kvFields::ReadAsCurrency(field("OdtCredit"));
        item->ElmIsService = kvFields::ReadAsBoolean(field("ElmIsService"));
        item->ElmAccount = kvFields::ReadAsInteger(field("ElmAccount"));
        item->ElmDirection = kvFields::ReadAsInteger(field("ElmDirection"));
        item->ElmAccTax = kvFields::ReadAsInteger(field("ElmAccTax"));
        item->MatClass = kvFields::ReadAsInteger(field("MatClass"));
        item->MdlData = kvFields::ReadAsString(field("MdlData"));
        Add(std::move(item));
    }
}

// ============================================================================
// The material conversions
// ============================================================================

TordMatCovertItem::TordMatCovertItem(Integer vFromElement, Integer vToElement, Integer vUnity, Currency vFromExchange,
                                     Currency vToExchange, std::string vFromName, std::string vToName)
    : FFromElement(vFromElement), FToExchange(vToExchange), FUnity(vUnity), FToElement(vToElement),
      FFromExchange(vFromExchange), FToName(std::move(vToName)), FFromName(std::move(vFromName)) {}

void TordMatCoverts::Load(TkvcSQLTransaction& vTR) {
    // Empties the list first, so loading again does not double the conversions.
    Clear();
    // The inner joins pair the two materials on a common unit: two shared units give two items,
    // each with both exchange values, and a pair sharing none gives no item.
    std::unique_ptr<TkvcSQLCommand> command = vTR.CreateCommand(
        "select \"OrdMatConvert\".*, mf.\"ElmName\" \"FromName\", mt.\"ElmName\" \"ToName\", aa.\"MtuUnity\" "
        "\"Unity\", aa.\"MtuExchange\" \"FromExchange\", bb.\"MtuExchange\" \"ToExchange\" from \"OrdMatConvert\" "
        "left join \"Materials\" mf on mf.\"ElmID\" = \"OmcFromElement\" left join \"Materials\" mt on mt.\"ElmID\" "
        "= \"OmcToElement\" inner join \"MatUnits\" aa on aa.\"MtuElement\" = \"OmcFromElement\" inner join "
        "\"MatUnits\" bb on bb.\"MtuElement\" = \"OmcToElement\" and bb.\"MtuUnity\" = aa.\"MtuUnity\"");
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next()) {
        const auto field = [&](const char* vName) { return command->Fields()->FieldByName(vName); };
        Add(std::make_unique<TordMatCovertItem>(
            kvFields::ReadAsInteger(field("OmcFromElement")), kvFields::ReadAsInteger(field("OmcToElement")),
            kvFields::ReadAsInteger(field("Unity")), kvFields::ReadAsCurrency(field("FromExchange")),
            kvFields::ReadAsCurrency(field("ToExchange")), kvFields::ReadAsString(field("FromName")),
            kvFields::ReadAsString(field("ToName"))));
    }
}

// Searches from the start of the list and matches the source material only, so a conversion is not
// found by its target. The item belongs to the list: do not keep the pointer across a Load, which
// clears it.
const TordMatCovertItem* TordMatCoverts::Find(Integer vElm, Integer vUnity) const {
    for (Int64 i = 0; i < Count(); ++i)
        if (Items(i)->FromElement() == vElm && Items(i)->Unity() == vUnity) return Items(i);
    return nullptr;
}
