/*
 * Works out an invoice's net amounts, taxes and totals from its lines and allowances, looks up
 * party data by name, and finds driver classes by GUID. Lines enter through Add or AddNet and
 * allowances through AddAllowance; UpdateTotals walks both and stores the sums, while TaxSubTotals
 * derives the figures per tax category afresh from the same items. Divisions work on the raw
 * ten-thousandths of Currency in 128-bit integers, round ties to even and come back through a
 * range check. After a line or allowance changes, UpdateTotals has to run again before the stored
 * totals, or LocalRTax, are read.
 */
#include "framework/protocols/prmEInvoices.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/rtl/rtlUnicode.h"

#include <array>
#include <cstdio>

namespace {

using Int128 = __int128;

// The number 1 at the scale of a raw rate divided by 100: a rate of 15 % has the raw value 150000,
// so 10^6 + 150000 stands for 1.15.
constexpr Int128 Million = 1000000;

// Signed overflow is undefined in C++, so the builtin detects it and the caller gets an exception
// instead of a wrong amount.
Int128 CheckedProduct(Int128 A, Int128 B) {
    Int128 product;
    if (__builtin_mul_overflow(A, B, &product)) throw EOverflow("Floating point overflow");
    return product;
}

Int128 CheckedSum(Int128 A, Int128 B) {
    Int128 sum;
    if (__builtin_add_overflow(A, B, &sum)) throw EOverflow("Floating point overflow");
    return sum;
}

Currency CurrencyOfRaw(Int128 Raw) {
    // The range is tested while the value is still 128 bits wide; after the cast to 64 bits an
    // excess could no longer be seen.
    if (Raw > Currency::MaxRaw || Raw < Currency::MinRaw) throw EOverflow("Floating point overflow");
    return Currency::FromRaw(static_cast<int64_t>(Raw));
}

// A non-negative 128-bit integer in decimal.
std::string DecimalDigits(Int128 Value) {
    // The loop below yields no digits for zero, which would leave an empty text.
    if (Value == 0) return "0";
    std::string digits;
    // Digits come out lowest first, so each goes in front of those before it.
    for (; Value > 0; Value /= 10) digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
    return digits;
}

// A scaled integer (Value / 10^Decimals) as "%.<Decimals>f".
std::string ScaledText(Int128 Value, int Decimals) {
    // The sign is set aside so that padding counts digits alone. An integer zero has no sign, so a
    // small negative amount rounded to zero prints without a minus.
    const bool negative = Value < 0;
    std::string digits = DecimalDigits(negative ? -Value : Value);
    // Pads to at least one digit before the point: 5 with two decimals becomes "005" and then
    // "0.05".
    if (static_cast<int>(digits.size()) <= Decimals) digits.insert(0, Decimals + 1 - digits.size(), '0');
    if (Decimals > 0) digits.insert(digits.size() - Decimals, ".");
    return negative ? "-" + digits : digits;
}

// Exponent must not exceed 38, the largest power of ten that fits in an Int128.
Int128 PowerOfTen(int Exponent) {
    Int128 result = 1;
    for (int i = 0; i < Exponent; ++i) result *= 10;
    return result;
}

} // namespace

// --- amounts ----------------------------------------------------------------------

namespace prmEInvoices {

Currency Round2(Currency Value) {
    // Rounds in hundredths, then scales back: 1.0150 is raw 10150, 101.5 hundredths, which goes to
    // the even 102 and gives 1.02; 1.0250 gives 102.5 and also ends at 1.02.
    return CurrencyOfRaw(rtl::DivideRoundingToEven(Value.Raw(), 100) * 100);
}

std::string AmountText(Currency Value) {
    // Round2 leaves a multiple of 100, so this division is exact and adds no second rounding.
    return ScaledText(Round2(Value).Raw() / 100, 2);
}

std::string FormatedText(Currency Value) {
    return ScaledText(Value.Raw(), 4);
}

std::string RatioText(Int128 Numerator, Int128 Denominator, int Decimals) {
    if (Denominator == 0) throw EZeroDivide("Division by zero");
    // Scaling comes before the division so that the single rounding falls on the last printed
    // decimal.
    return ScaledText(rtl::DivideRoundingToEven(CheckedProduct(Numerator, PowerOfTen(Decimals)), Denominator),
                      Decimals);
}

void Append(TEInvoiceTaxSubTotals& SubTotals, const TEInvoiceTaxSubTotal& vSubTotal) {
    for (TEInvoiceTaxSubTotal& entry : SubTotals) {
        // TaxName is not part of the key: a merged entry keeps the name of the first item that
        // opened it.
        if (entry.TaxRate == vSubTotal.TaxRate && entry.TaxCode == vSubTotal.TaxCode &&
            entry.TaxExemption == vSubTotal.TaxExemption) {
            entry.PreTax += vSubTotal.PreTax;
            entry.Tax += vSubTotal.Tax;
            entry.Total += vSubTotal.Total;
            return;
        }
    }
    SubTotals.push_back(vSubTotal);
}

} // namespace prmEInvoices

// --- parties ----------------------------------------------------------------------

const std::string* TECompany::Find(const std::string& Name) const {
    for (const auto& [name, value] : Params)
        if (name == Name) return &value;
    return nullptr;
}

// The reference points into the Params vector. A later call that adds another name may move the
// elements, so assign through it at once rather than keeping it.
std::string& TECompany::GetData(const std::string& Name) {
    for (auto& [name, value] : Params)
        if (name == Name) return value;
    Params.emplace_back(Name, "");
    return Params.back().second;
}

std::string TECompany::GetValue(const std::string& Name, const std::string& Default) const {
    const std::string* value = Find(Name);
    // Emptiness is tested before trimming, so a value of blanks gives an empty text, not Default.
    // Default is trimmed too.
    return rtl::Trim(value && !value->empty() ? *value : Default);
}

std::string TECompany::GetTaxNumber() const {
    return GetValue("TaxNumber");
}

Integer TECompany::GetElement() const {
    const std::string text = GetValue("Element");
    return text.empty() ? 0 : rtl::StrToIntDef(text, 0);
}

std::string TECompany::GetRegistrationName() const {
    const std::string name = GetValue("RegistrationName");
    return name.empty() ? GetValue("AccName") : name;
}

// --- lines ------------------------------------------------------------------------
//
// With raw (ten-thousandth) values T = Total, R = TaxRate, D = Discount and
// Q = Qnt, the exact net amount of a line given with tax is T × 100 / (10^6 + R)
// units, and its unit price (T × 10^6 + D × (10^6 + R)) / (Q × (10^6 + R))
// units; a line given net N has the unit price (N + D) / Q.

Int128 TEItem::RateDivisor() const {
    const Int128 divisor = Million + TaxRate.Raw();
    // Reached at a rate of -100 %. Add stores absolute rates, but TaxRate is a public field and
    // can be set later.
    if (divisor == 0) throw EZeroDivide("Division by zero");
    return divisor;
}

Currency TEItem::PreTax() const {
    if (NetGiven) return Net;
    // For 1000.00 at 15 %, 10000000 × 10^6 / 1150000 gives raw 8695652, that is 869.5652.
    return CurrencyOfRaw(rtl::DivideRoundingToEven(CheckedProduct(Total.Raw(), Million), RateDivisor()));
}

Currency TEItem::RPreTax() const {
    if (NetGiven) return prmEInvoices::Round2(Net);
    // Divides straight to hundredths instead of rounding PreTax, since rounding twice can shift a
    // tie. For 1000.00 at 15 %, 10^11 / 1150000 gives 86957 hundredths, so 869.57.
    return CurrencyOfRaw(rtl::DivideRoundingToEven(CheckedProduct(Total.Raw(), 10000), RateDivisor()) * 100);
}

Currency TEItem::SubTotal() const {
    return PreTax() + Discount;
}

std::string TEItem::PriceText() const {
    if (!HasPrice()) return prmEInvoices::RatioText(0, 1, 8);
    // Net and Qnt carry the same raw scale, so it cancels in the ratio; the same holds for the
    // fraction below.
    if (NetGiven) return prmEInvoices::RatioText(CheckedSum(Net.Raw(), Discount.Raw()), Qnt.Raw(), 8);
    const Int128 divisor = RateDivisor();
    // Discount is an amount before tax, so it is multiplied by the divisor to share the
    // denominator of the net. Four pieces for 115.00 at 15 % without discount: 1.15 × 10^12 /
    // (40000 × 1150000) = 25.00000000.
    const Int128 numerator =
        CheckedSum(CheckedProduct(Total.Raw(), Million), CheckedProduct(Discount.Raw(), divisor));
    return prmEInvoices::RatioText(numerator, CheckedProduct(Qnt.Raw(), divisor), 8);
}

Currency TEItem::Tax() const {
    // Starts from the net already rounded to two decimals, so the tax agrees with the printed net:
    // 869.57 at 15 % gives 130.4355.
    return CurrencyOfRaw(rtl::DivideRoundingToEven(CheckedProduct(RPreTax().Raw(), TaxRate.Raw()), Million));
}

Currency TEItem::RTax() const {
    // RTax and RTotal call each other on opposite branches: a line given net derives its total
    // from the tax, one given with tax derives its tax from the total. Changing the condition in
    // one method alone would make them recurse without end.
    return NetGiven ? prmEInvoices::Round2(Tax()) : RTotal() - RPreTax();
}

Currency TEItem::RTotal() const {
    return NetGiven ? RPreTax() + RTax() : prmEInvoices::Round2(Total);
}

// --- document-level allowances ----------------------------------------------------

Currency TEAllowance::Amount() const {
    const Int128 divisor = Million + TaxRate.Raw();
    if (divisor == 0) throw EZeroDivide("Division by zero");
    // Same fraction as TEItem::RPreTax: 23.00 at 15 % is 230000 × 10000 / 1150000 = 2000
    // hundredths, so 20.00.
    return CurrencyOfRaw(rtl::DivideRoundingToEven(CheckedProduct(Total.Raw(), 10000), divisor) * 100);
}

Currency TEAllowance::Tax() const {
    return CurrencyOfRaw(rtl::DivideRoundingToEven(CheckedProduct(Amount().Raw(), TaxRate.Raw()), Million));
}

// --- subtotals --------------------------------------------------------------------

std::string TEInvoiceTaxSubTotal::TaxExemptionSA() const {
    // Keys must be lower case, because the code is lowered before the comparison. The array size
    // must equal the number of rows: a size too large would leave null keys for the loop to
    // compare.
    static constexpr std::array<std::pair<const char*, const char*>, 14> Reasons{{
        {"vatex-sa-29", "Financial services mentioned in Article 29 of the VAT Regulations"},
        {"vatex-sa-29-7", "Life insurance services mentioned in Article 29 of the VAT"},
        {"vatex-sa-30", "Real estate transactions mentioned in Article 30 of the VAT"},
        {"vatex-sa-32", "Export of goods"},
        {"vatex-sa-33", "Export of services"},
        {"vatex-sa-34-1", "The international transport of Goods"},
        {"vatex-sa-34-2", "international transport of passengers"},
        {"vatex-sa-34-3", "services directly connected and incidental to a Supply of international passenger transport"},
        {"vatex-sa-34-4", "Supply of a qualifying means of transport"},
        {"vatex-sa-34-5",
         "Any services relating to Goods or passenger transportation, as defined in article twenty five of these "
         "Regulations"},
        {"vatex-sa-35", "Medicines and medical equipment"},
        {"vatex-sa-36", "Qualifying metals"},
        {"vatex-sa-edu", "Private education to citizen"},
        {"vatex-sa-hea", "Private healthcare to citizen"},
    }};
    if (TaxCode != "E" && TaxCode != "Z") return "";
    const std::string code = rtl::LowerCase(TaxExemption);
    for (const auto& [key, text] : Reasons)
        if (code == key) return text;
    return "undefined";
}

// --- the invoice ------------------------------------------------------------------

TEItem* TCustomEInvoice::Add(const std::string& vCode, const std::string& vName, const std::string& vUnitName,
                             ::Currency vQnt, ::Currency vDiscount, ::Currency vTaxRate, ::Currency vTotal) {
    auto item = std::make_unique<TEItem>();
    item->Code = vCode;
    item->SetName(vName);
    item->UnitName = vUnitName;
    // Signs are dropped here, so a quantity of -2 is stored as 2. The tax category is not set;
    // callers fill it in on the returned line, and TaxSubTotals groups by it.
    item->Qnt = vQnt.Abs();
    item->Discount = vDiscount.Abs();
    item->TaxRate = vTaxRate.Abs();
    item->Total = vTotal.Abs();
    // Taken before the move, which leaves item empty. The list owns the line from then on, and the
    // caller gets a plain pointer.
    TEItem* line = item.get();
    // The qualified name reaches the list's own Add, which the Add of this class hides.
    TkvNamedObjectList<TEItem>::Add(std::move(item));
    return line;
}

TEItem* TCustomEInvoice::AddNet(const std::string& vCode, const std::string& vName, const std::string& vUnitName,
                                ::Currency vQnt, ::Currency vDiscount, ::Currency vTaxRate, ::Currency vNet) {
    TEItem* line = Add(vCode, vName, vUnitName, vQnt, vDiscount, vTaxRate, ::Currency());
    line->NetGiven = true;
    line->Net = vNet.Abs();
    // Must follow the two assignments above, because RTotal chooses its formula by NetGiven and
    // reads Net. A net of 869.57 at 15 % gives 1000.01.
    line->Total = line->RTotal();
    return line;
}

void TCustomEInvoice::AddAllowance(const std::string& vReason, const std::string& vTaxCode,
                                   const std::string& vTaxName, const std::string& vTaxExemption,
                                   ::Currency vTaxRate, ::Currency vTotal) {
    if (vTotal == ::Currency()) return;
    Allowances.push_back({vReason, vTaxCode, vTaxName, vTaxExemption, vTaxRate.Abs(), vTotal.Abs()});
}

void TCustomEInvoice::AddRefNumber(const std::string& vNumber) {
    if (!vNumber.empty()) RefNumbers.push_back(vNumber);
}

std::string TCustomEInvoice::RefNumbersText() const {
    if (RefNumbers.empty()) return "";
    std::string text = "{";
    for (size_t i = 0; i < RefNumbers.size(); ++i) text += (i ? "," : "") + RefNumbers[i];
    return text + "}";
}

void TCustomEInvoice::UpdateTotals() {
    // Starting from zero lets the method run repeatedly without adding the lines twice.
    PreTax = RPreTax = Tax = Total = ::Currency();
    for (Int64 i = 0; i < Count(); ++i) {
        TEItem* line = Items(i);
        line->Index = static_cast<Integer>(i);
        // Refreshes the derived Total in case Net or TaxRate was changed after AddNet.
        if (line->NetGiven) line->Total = line->RTotal();
        RPreTax += line->RPreTax();
        PreTax += line->PreTax();
        Tax += line->Tax();
        Total += line->Total;
    }
    // Must be taken before the allowances are subtracted from RPreTax. With one line of 115.00 at
    // 15 % and an allowance of 23.00, LineExtension is 100.00, AllowanceTotal 20.00, RPreTax
    // 80.00, Tax 12.00 and Total 92.00.
    LineExtension = RPreTax;
    AllowanceTotal = ::Currency();
    for (const TEAllowance& allowance : Allowances) {
        const ::Currency amount = allowance.Amount();
        AllowanceTotal += amount;
        RPreTax -= amount;
        PreTax -= amount;
        Tax -= allowance.Tax();
        Total -= allowance.Total;
    }
}

// Entries follow the first appearance of their category. They sum the same per-item RPreTax, Tax
// and Total as UpdateTotals, so both views agree. An allowance whose rate, code and exemption
// match no line gets an entry of its own with negative amounts.
TEInvoiceTaxSubTotals TCustomEInvoice::TaxSubTotals() const {
    TEInvoiceTaxSubTotals subTotals;
    for (Int64 i = 0; i < Count(); ++i) {
        const TEItem* line = Items(i);
        prmEInvoices::Append(subTotals, TEInvoiceTaxSubTotal::Create(line->TaxCode, line->TaxName, line->TaxExemption,
                                                                     line->RPreTax(), line->TaxRate, line->Tax(),
                                                                     line->Total));
    }
    // An allowance lowers the taxable amount and the tax of its category.
    for (const TEAllowance& allowance : Allowances)
        prmEInvoices::Append(subTotals, TEInvoiceTaxSubTotal::Create(allowance.TaxCode, allowance.TaxName,
                                                                     allowance.TaxExemption, -allowance.Amount(),
                                                                     allowance.TaxRate, -allowance.Tax(),
                                                                     -allowance.Total));
    return subTotals;
}

std::string TCustomEInvoice::LocalRTax() const {
    if (Currency.Code == LocalCurrency.Code) return prmEInvoices::AmountText(Tax);
    // The rate becomes a Currency first, so it takes part with at most four decimals; rounding to
    // two follows the multiplication.
    return prmEInvoices::AmountText(Tax * ::Currency::FromDouble(Currency.Equ));
}

std::string TCustomEInvoice::IRN() const {
    // Year, Muniment and ID joined by hyphens: 2024, 3 and 57 give "2024-3-57".
    return std::to_string(rtl::YearOf(Date)) + "-" + std::to_string(Muniment) + "-" + std::to_string(ID);
}

std::string TCustomEInvoice::RefIRN() const {
    return std::to_string(rtl::YearOf(Date)) + "-0-0";
}

// --- drivers ----------------------------------------------------------------------

std::string TEInvoiceAgent::DoGetGuid() const {
    const std::string name = ClassName();
    // The empty case is split off because substr(1) throws on an empty string. "TEInvoiceAgent"
    // gives "EInvoiceAgent".
    return name.empty() ? name : name.substr(1);
}

namespace prmEInvoices {

TEInvoiceAgentRegistry& AgentRegistry() {
    return TEInvoiceAgentRegistry::Instance();
}

std::string AgentGuid(std::string_view ClassName) {
    // Guid needs an object because a driver may override DoGetGuid, so a temporary one with an
    // empty UUID is made and dropped after the call.
    return AgentRegistry().Create(ClassName, std::string())->Guid();
}

void CalibrateAgent(std::string_view ClassName, const std::string& UID) {
    // The driver lives for this call alone, so anything DoCalibrate stores in the object itself is
    // lost.
    AgentRegistry().Create(ClassName, std::string())->Calibrate(UID);
}

std::unique_ptr<TEInvoiceAgent> CreateAgent(const std::string& vGuid, const std::string& vUUID) {
    // Creates a temporary driver for each name until one matches, so driver constructors should be
    // cheap and free of side effects. If two classes share a GUID, the first in Names() wins.
    for (const std::string& name : AgentRegistry().Names())
        if (AgentGuid(name) == vGuid) return AgentRegistry().Create(name, vUUID);
    return nullptr;
}

} // namespace prmEInvoices
