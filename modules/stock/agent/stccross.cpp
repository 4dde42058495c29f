/*
 * Turns the stored tax and material class rows into two id-indexed catalogues and computes bill
 * taxes from them. A load parses JSON text into an owning list, then builds an array of raw
 * pointers over it, so each load replaces both together. The class catalogue owns the tax
 * catalogue and joins the two at query time: a class holds tax ids and its own rates, and the tax
 * supplies direction, region and default rate. CalcTaxes, the account lookups and the cost helper
 * all read these arrays, so a catalogue has to be loaded before they give results.
 */
#include "modules/stock/agent/stccross.h"

#include "modules/stock/agent/stcClassesCosts.h"
#include "modules/stock/agent/stcClassesMoney.h"

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClassesJson.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvDON.h"
#include "base/db/kvcSQL.h"
#include "base/commons/kvFields.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

namespace {

// The items of a JSON array text; nothing for empty or broken text or a
// value that is no array.
std::unique_ptr<TJSONValue> StcCrossParseArray(std::string_view vText) {
    if (vText.empty()) return nullptr;
    std::unique_ptr<TJSONValue> value = pmpClasses::ParseJSONValue(vText);
    // The array check here is what lets both loaders static_cast the result to TDON_Array.
    if (value == nullptr || dynamic_cast<TDON_Array*>(value.get()) == nullptr) return nullptr;
    return value;
}

// Refuses a map array that an id would make larger than the process allows.
void StcCrossCheckMapSize(Int64 vMaxID, const char* vWhat) {
    // The map needs one entry more than the highest id because slot 0 exists too, hence >= and not
    // >: with a limit of 1000 the highest id accepted is 999.
    if (vMaxID >= vqClasses::MaxKeyArraySize.load())
        throw EvqKeyArrayLimit(rtl::Format("Cannot load the %s: the highest id is %d, and the array holds at most "
                                           "%d entries (setting vqClasses::MaxKeyArraySize)",
                                           {vWhat, vMaxID, vqClasses::MaxKeyArraySize.load()}));
}

// The text of the column of that name in the current row ("" without one).
std::string StcCrossColumnText(TkvcSQLCommand& vCommand, std::string_view vName) {
    return kvFields::ReadAsString(vCommand.Fields()->Field(vName));
}

} // namespace

// ============================================================================
// Taxes
// ============================================================================

std::string TMatTaxesItem::CodeName() const {
    return prmStrings::MergeCode(Code(), Name());
}

std::string TMatTaxesItem::DisplayName() const {
    return Code().empty() ? Name() : Code();
}

// The column names are built from the id, so renaming a tax leaves them unchanged; tax 7 gives
// Tax7, Tax7R and Tax7V.
std::string TMatTaxesItem::BaseFldName() const {
    return rtl::Format("Tax%d", {ID()});
}

std::string TMatTaxesItem::RateFldName() const {
    return rtl::Format("Tax%dR", {ID()});
}

std::string TMatTaxesItem::ValueFldName() const {
    return rtl::Format("Tax%dV", {ID()});
}

// The database aggregates the whole table into one value, so a single row is read. json_agg over
// an empty table still returns a row, with null in it, so a row alone does not mean there are
// taxes.
void TMatTaxesItems::Reload(TkvcSQLTransaction& vTransaction) {
    const std::string sql = rtl::Format("select json_agg(\"%s\".*) \"Data\" from \"%s\"", {"MatTaxes", "MatTaxes"});
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    std::string text;
    if (command->Execute(true) && !command->Done()) text = StcCrossColumnText(*command, "Data");
    LoadFromText(text);
}

void TMatTaxesItems::LoadFromText(std::string_view vText) {
    Clear();
    // The map holds plain pointers into the list just cleared, so it is reset at once to the
    // single null slot. An early return below then leaves a valid empty catalogue with MaxID 0.
    // Pointers taken from GetMatTaxes before a reload must not be used after it.
    FMapArr.assign(1, nullptr);
    const std::unique_ptr<TJSONValue> value = StcCrossParseArray(vText);
    if (value == nullptr) return;
    for (TDON_Value* element : static_cast<TDON_Array&>(*value)) {
        TMatTaxesRec rec = TMatTaxesRec::Create(element);
        // Slot 0 of the map has to stay null, since id 0 stands for no tax and CalcTaxes keeps its
        // total in element 0; negative ids could not index the array.
        if (rec.ID < 1) continue; // a tax id is at least 1
        Add(std::make_unique<TMatTaxesItem>(std::move(rec)));
    }
    BuildMap();
}

// Runs after the last Add, because the array is sized by the highest id in the list. Gaps stay
// null: ids 2 and 5 give six slots with four nulls. If an id occurs twice, both items stay in the
// list and the later one is found by id. The size check comes before the allocation, so a refused
// load leaves the one-slot map.
void TMatTaxesItems::BuildMap() {
    Integer maxID = 0;
    for (Int64 i = 0; i < Count(); ++i)
        maxID = std::max(maxID, Items(i)->ID());
    StcCrossCheckMapSize(maxID, "material taxes");
    FMapArr.assign(static_cast<size_t>(maxID) + 1, nullptr);
    for (Int64 i = 0; i < Count(); ++i)
        FMapArr[static_cast<size_t>(Items(i)->ID())] = Items(i);
}

TMatTaxesItem* TMatTaxesItems::GetMatTaxes(Integer vID) const {
    // Id 0 passes the range check and yields the null of slot 0, so callers need no separate test
    // for it.
    if (vID < 0 || static_cast<size_t>(vID) >= FMapArr.size()) return nullptr;
    return FMapArr[static_cast<size_t>(vID)];
}

std::unique_ptr<TDON_Array> TMatTaxesItems::EnumTaxes(Integer vDirection, Integer vRegion) const {
    auto result = std::make_unique<TDON_Array>(nullptr);
    for (Int64 i = 0; i < Count(); ++i) {
        const TMatTaxesItem* tax = Items(i);
        if (tax->Direction() != vDirection || tax->Region() != vRegion) continue;
        TDON_Object* object = result->AddObject();
        if (tax->ID() != 0) object->Add("TaxID", tax->ID());
        if (!tax->Name().empty()) object->Add("TaxName", tax->Name());
        if (!tax->TaxCode().empty()) object->Add("TaxCode", tax->TaxCode());
        if (!tax->TaxExemption().empty()) object->Add("TaxExemption", tax->TaxExemption());
        // The integer 0 is a placeholder that creates the member; SetAsCurrency then gives it the
        // real value as money.
        if (tax->Rate() != Currency()) object->Add("TaxRate", Integer{0})->SetAsCurrency(tax->Rate());
    }
    return result;
}

// ============================================================================
// Classes
// ============================================================================

TMatClassesItem::TMatClassesItem(TMatClassesRec vMatClass) : FMatClass(std::move(vMatClass)), FTaxes(128) {}

// The order list gets an id the first time it is seen, so it holds no duplicates, which CalcTaxes
// relies on to recognise the last tax. Adding tax 3 at 9, tax 5 at 1, then tax 3 at 6 keeps the
// order 3, 5 with rates 6 and 1.
void TMatClassesItem::AddTax(Integer vTax, Currency vRate) {
    if (!FTaxes.ContainsKey(vTax)) FTaxOrder.push_back(vTax);
    FTaxes.AddOrSetValue(vTax, vRate);
}

Currency TTaxRatePairsHelper::SumRates(const TTaxRatePairs& Self) {
    Currency sum;
    for (const TTaxRatePair& pair : Self)
        sum += pair.Rate;
    return sum;
}

// The tax catalogue is created even without a transaction, because Taxes() and the lookups
// dereference it unchecked.
TMatClassesItems::TMatClassesItems(TkvcSQLTransaction* vTransaction) : FTaxes(std::make_unique<TMatTaxesItems>()) {
    if (vTransaction != nullptr) Reload(*vTransaction);
}

void TMatClassesItems::Reload(TkvcSQLTransaction& vTransaction) {
    prmClasses::Log()->BeginTick();
    const std::string sql = rtl::Format("select * from \"%s\"", {"viewMatClasses"});
    prmSQL::RecentSQL(sql);
    std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(sql);
    if (command->Execute(true) && !command->Done())
        LoadFromText(StcCrossColumnText(*command, "MatTaxes"), StcCrossColumnText(*command, "MatClasses"));
    else
        LoadFromText({}, {});
    prmClasses::Log()->EndTick("TMatClassesItems.Reload");
}

void TMatClassesItems::LoadFromText(std::string_view vTaxes, std::string_view vClasses) {
    // Taxes go first: if their ids exceed the limit, the exception leaves before the class list is
    // touched.
    FTaxes->LoadFromText(vTaxes);
    Clear();
    FMapArr.assign(1, nullptr);
    const std::unique_ptr<TJSONValue> value = StcCrossParseArray(vClasses);
    if (value != nullptr) {
        for (TDON_Value* element : static_cast<TDON_Array&>(*value)) {
            auto item = std::make_unique<TMatClassesItem>(TMatClassesRec::Create(element));
            if (item->ID() < 1) continue;
            // Tax ids are stored without checking that the tax exists; EnumTaxRates and
            // DirectionRate drop unknown ones later. A class without this array has an empty tax
            // order and so no taxes.
            if (TJSONArray* taxes = TJSONValueHelper::GetAsJsonArray(element, "MtcsTaxes"))
                for (TDON_Value* tax : *taxes)
                    item->AddTax(TJSONValueHelper::GetAsInteger(tax, "MstxTax"),
                                 TJSONValueHelper::GetAsCurrency(tax, "MstxRate"));
            Add(std::move(item));
        }
    }
    BuildMap();
}

// Works as the tax map does, with the same limit, the null slot 0 and the later of two equal ids
// winning.
void TMatClassesItems::BuildMap() {
    Integer maxID = 0;
    for (Int64 i = 0; i < Count(); ++i)
        maxID = std::max(maxID, Items(i)->ID());
    StcCrossCheckMapSize(maxID, "material classes");
    FMapArr.assign(static_cast<size_t>(maxID) + 1, nullptr);
    for (Int64 i = 0; i < Count(); ++i)
        FMapArr[static_cast<size_t>(Items(i)->ID())] = Items(i);
}

TMatClassesItem* TMatClassesItems::GetMatClasses(Integer vID) const {
    if (vID < 0 || static_cast<size_t>(vID) >= FMapArr.size()) return nullptr;
    return FMapArr[static_cast<size_t>(vID)];
}

// A class rate of 0 means "use the default", so a class cannot set a tax to zero percent this way.
// With a default of 9, a class rate of 5 gives 5 and a class rate of 0 gives 9.
Currency TMatClassesItems::TaxRateOf(const TMatClassesItem& vClass, const TMatTaxesItem& vTax) const {
    const Currency rate = vClass.Taxes().GetData(vTax.ID());
    return rate != Currency() ? rate : vTax.Rate();
}

TTaxRatePairs TMatClassesItems::EnumTaxRates(Integer vDirection, Integer vRegion, Integer vClass) const {
    TTaxRatePairs pairs;
    const TMatClassesItem* item = vClass == 0 ? nullptr : GetMatClasses(vClass);
    if (item == nullptr) return pairs;
    for (const Integer taxID : item->TaxOrder()) {
        const TMatTaxesItem* tax = FTaxes->GetMatTaxes(taxID);
        // The null test also guarantees that each returned id lies within the tax map, which
        // CalcTaxes needs to index its result without a further check.
        if (tax == nullptr || tax->Direction() != vDirection || tax->Region() != vRegion) continue;
        pairs.push_back({taxID, TaxRateOf(*item, *tax)});
    }
    return pairs;
}

std::unique_ptr<TDON_Array> TMatClassesItems::TaxRates(Integer vDirection, Integer vRegion, Integer vClass) const {
    auto result = std::make_unique<TDON_Array>(nullptr);
    for (const TTaxRatePair& pair : EnumTaxRates(vDirection, vRegion, vClass)) {
        TDON_Object* object = result->AddObject();
        object->Add("tax", pair.Tax);
        // A pair with rate 0 still appears, with its tax id alone, so readers must take a missing
        // rate as 0.
        if (pair.Rate != Currency()) object->Add("rate", Integer{0})->SetAsCurrency(pair.Rate);
    }
    return result;
}

TDataKeyArray TMatClassesItems::CalcTaxes(Integer vDirection, Integer vRegion, Integer vClass, double vAmount,
                                          bool vIsTotal) const {
    // Multiplying by 1 turns the double into money first, so both overloads share one calculation
    // and no percentage is taken on a binary fraction.
    return CalcTaxes(vDirection, vRegion, vClass, stcClasses::MoneyProduct(Currency(1), vAmount), vIsTotal);
}

TDataKeyArray TMatClassesItems::CalcTaxes(Integer vDirection, Integer vRegion, Integer vClass, Currency vAmount,
                                          bool vIsTotal) const {
    TDataKeyArray result(static_cast<size_t>(std::max(FTaxes->MaxID(), 0)) + 1);
    const TTaxRatePairs pairs = EnumTaxRates(vDirection, vRegion, vClass);
    // Without a matching tax the result keeps its full length with zero values and no Hit set, so
    // callers can still index it by tax id.
    if (pairs.empty()) return result;
    const Currency rates = TTaxRatePairsHelper::SumRates(pairs);
    // Every amount on exact decimals, rounded once: the total and each part
    // of an amount, or of the base B = A x 100 / (100 + R) within a total.
    const auto part = [&](Currency vRate) {
        // Within a total, each part needs the sum of all rates to find the base, not just its own
        // rate. With 110 including taxes of 6 and 4 percent, the base is 100 and the parts are 6
        // and 4; with 100 excluding them, the parts are the same.
        return vIsTotal ? stcClasses::IncludedPercent(vAmount, vRate, rates) : stcClasses::PercentOf(vAmount, vRate);
    };
    // The total is computed from the summed rates and not by adding rounded parts, so it is
    // rounded once whatever the number of taxes.
    const Currency total = part(rates);
    const Integer lastKey = TTaxRatePairsHelper::LastKey(pairs);
    Currency remainder = total;
    for (const TTaxRatePair& pair : pairs) {
        TDataKeyArrayRec& rec = result[static_cast<size_t>(pair.Tax)];
        rec.Hit = 1;
        rec.Tag = pair.Tax;
        Currency value;
        // The last tax gets what the earlier ones left over, which absorbs their rounding
        // differences. For a total of 10 and a first part of 6, it receives 4 without being
        // computed from its own rate. A tax added after it in the class's order would take over
        // this role.
        if (pair.Tax == lastKey) {
            value = remainder;
        } else {
            value = part(pair.Rate);
            remainder -= value;
        }
        rec.Value += value;
        // Element 0 builds up to exactly the rounded total, because the last value is the
        // remainder. Its Hit and Tag stay unset, so a loop over elements with Hit set skips it.
        result[0].Value += value;
    }
    return result;
}

Currency TMatClassesItems::DirectionRate(Integer vClass, Integer vDirection) const {
    Currency sum;
    const TMatClassesItem* item = vClass == 0 ? nullptr : GetMatClasses(vClass);
    if (item == nullptr) return sum;
    for (const Integer taxID : item->TaxOrder()) {
        const TMatTaxesItem* tax = FTaxes->GetMatTaxes(taxID);
        // The test is on the tax's default rate, not the class's. With defaults 9 and 0 and class
        // rates 5 and 3, the sum is 5: the second tax is left out although the class gives it a
        // rate.
        if (tax == nullptr || tax->Direction() != vDirection || tax->Rate() == Currency()) continue;
        sum += TaxRateOf(*item, *tax);
    }
    return sum;
}

Integer TMatClassesItems::GetAccMaterial(Integer vClass, std::string_view vKindGuid) const {
    const TMatClassesItem* item = GetMatClasses(vClass);
    if (item == nullptr) return 0;
    const TMatClassesRec& rec = item->MatClass();
    const auto is = [&](std::string_view vGuid) { return rtl::CompareText(vKindGuid, vGuid) == 0; };
    if (is("OpenBill")) return rec.AccOpen;
    if (is("CloseBill")) return rec.AccClose;
    if (is("BuyBill")) return rec.AccBuy;
    if (is("RetBuyBill")) return rec.AccRejectBuy;
    if (is("SaleBill") || is("SaleAutoProdBill")) return rec.AccSale;
    if (is("RetSaleBill") || is("SaleBackBill")) return rec.AccRejectSale;
    return 0;
}

Integer TMatClassesItems::GetAccTax(Integer vTax, std::string_view vKindGuid) const {
    Integer account = 0;
    if (const TMatTaxesItem* tax = FTaxes->GetMatTaxes(vTax)) {
        // A case-sensitive search anywhere in the text, so RetBuyBill and SaleBackBill both count
        // as returns.
        const bool isReturn =
            vKindGuid.find("Ret") != std::string_view::npos || vKindGuid.find("Back") != std::string_view::npos;
        account = isReturn && tax->AccReturn() != 0 ? tax->AccReturn() : tax->Account();
    }
    // Reached both for an unknown tax and for a known one without an account; the caller gets 0 in
    // either case and has to handle it.
    if (account == 0) prmClasses::LogWriteln("Empty AccTax [%d-%s]", {vTax, std::string(vKindGuid)});
    return account;
}

// Unknown class ids count as not perpetual, and an empty list gives false.
bool TMatClassesItems::HasPerpetual(const std::vector<Integer>& vClasses) const {
    return std::any_of(vClasses.begin(), vClasses.end(), [&](Integer vClass) {
        const TMatClassesItem* item = GetMatClasses(vClass);
        return item != nullptr && item->IsPerpetual();
    });
}

std::string TMatClassesItems::GetTaxCode(Integer vTax) const {
    const TMatTaxesItem* tax = FTaxes->GetMatTaxes(vTax);
    if (tax == nullptr) return {};
    return tax->TaxCode().empty() ? tax->Code() : tax->TaxCode();
}

std::string TMatClassesItems::GetTaxName(Integer vTax) const {
    // Tested before the lookup, since slot 0 is null and would give an empty name.
    if (vTax == 0) return prmLangs::_("stocks->msgNoTax");
    const TMatTaxesItem* tax = FTaxes->GetMatTaxes(vTax);
    if (tax == nullptr) return {};
    return tax->TaxName().empty() ? tax->Name() : tax->TaxName();
}

std::string TMatClassesItems::GetTaxCodeName(Integer vTax) const {
    if (vTax == 0) return GetTaxName(0);
    const TMatTaxesItem* tax = FTaxes->GetMatTaxes(vTax);
    return tax == nullptr ? std::string() : tax->CodeName();
}

// Ignores any rate a class sets; TaxRateOf gives the rate that applies to a class.
Currency TMatClassesItems::GetTaxRate(Integer vTax) const {
    const TMatTaxesItem* tax = FTaxes->GetMatTaxes(vTax);
    return tax == nullptr ? Currency() : tax->Rate();
}

// A null material becomes class 0, which has no taxes, so the result is all zeros but still as
// long as the tax map.
TDataKeyArray stccross::CalcTaxes(const TMatClassesItems& vItems, Integer vDirection, Integer vRegion,
                                  const TMatInfo* vMatInfo, double vAmount, bool vIsTotal) {
    return vItems.CalcTaxes(vDirection, vRegion, vMatInfo == nullptr ? 0 : vMatInfo->ClassID, vAmount, vIsTotal);
}

TDataKeyArray stccross::CalcTaxes(const TMatClassesItems& vItems, Integer vDirection, Integer vRegion,
                                  const TMatInfo* vMatInfo, Currency vAmount, bool vIsTotal) {
    return vItems.CalcTaxes(vDirection, vRegion, vMatInfo == nullptr ? 0 : vMatInfo->ClassID, vAmount, vIsTotal);
}

std::vector<double> stccross::CreatePerpetualCosts(const TMatClassesItems& vItems, TvqeAgent& vAgent,
                                                   const std::vector<Integer>& vClasses, Int64 vBill, TDateTime vDate,
                                                   Integer vWarehouse) {
    // Skips the cost lookup when no class needs it. The empty array then means that costs do not
    // apply, so test for it before indexing by material id.
    if (!vItems.HasPerpetual(vClasses)) return {};
    return stcClasses::LookupCosts(vAgent, {}, vDate, stcClasses::IdSetOf(vWarehouse), vBill);
}

void TMatInfo::UpdateDiscountRateParam(TkvCustomField* vParam) const {
    if (kvFields::ReadAsCurrency(vParam) != Currency()) return;
    // The value -1 marks a missing rate and is written as null, while 0 is a real rate and is
    // written as 0. A parameter at 0 with a DiscountRate of 5 becomes 5; one already at 7 was left
    // by the test above.
    if (DiscountRate == Currency(-1))
        kvFields::WriteIsNull(vParam, true);
    else
        kvFields::WriteAsCurrency(vParam, DiscountRate);
}
