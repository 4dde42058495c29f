// Balances, the currency table and the two-decimal cuts.

#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <utility>

// --- TBalance -------------------------------------------------------------------------

TBalance TBalance::FromString(std::string_view Text) {
    TBalance balance;
    const auto object = TJSONObjectHelper::ParseJSONObject(Text, false, false);
    // Text that does not parse to an object leaves every amount at 0, so a caller cannot tell bad
    // text from a stored empty balance.
    if (!object) return balance;
    // These names must match the ones ToString writes. ToString leaves out zero amounts, so a
    // missing member is normal here. Hit is not part of the text and stays 0.
    balance.Debit = TJSONValueHelper::GetAsCurrency(object.get(), "Debit");
    balance.Credit = TJSONValueHelper::GetAsCurrency(object.get(), "Credit");
    balance.HoldDebit = TJSONValueHelper::GetAsCurrency(object.get(), "HoldDebit");
    balance.HoldCredit = TJSONValueHelper::GetAsCurrency(object.get(), "HoldCredit");
    return balance;
}

void TBalance::Init(Currency ADebit, Currency ACredit) {
    Debit = ADebit;
    Credit = ACredit;
    HoldDebit = Currency();
    HoldCredit = Currency();
    Hit = 0;
}

// Stores the net on one side and clears the other: -12.50 gives Debit 0 and Credit 12.50. Earlier
// turnover on both sides is lost, unlike with Inc.
void TBalance::SetValue(Currency Value) {
    if (Value < Currency()) {
        Debit = Currency();
        Credit = -Value;
    } else {
        Debit = Value;
        Credit = Currency();
    }
}

// btNone covers both an empty balance and one whose equal sides cancel out; IsEmpty and IsZero
// tell them apart.
TBalanceType TBalance::GetType() const {
    const Currency value = GetValue();
    if (value > Currency()) return btDebit;
    if (value < Currency()) return btCredit;
    return btNone;
}

// With btNone the sign picks the column, so the amount shows in just one of AsDebitValue and
// AsCreditValue. A given type forces the column and may yield a negative amount: Debit 10 and
// Credit 30 give -20 for btDebit, but 0 for btNone.
Currency TBalance::AsDebitValue(TBalanceType Type) const {
    const bool debit = Type == btDebit || (Type == btNone && IsDebit());
    return debit ? GetValue() : Currency();
}

Currency TBalance::AsCreditValue(TBalanceType Type) const {
    const bool credit = Type == btCredit || (Type == btNone && !IsDebit());
    return credit ? -GetValue() : Currency();
}

void TBalance::Inc(Currency Value) {
    if (Value > Currency())
        Debit += Value;
    else if (Value < Currency())
        Credit -= Value;
}

void TBalance::Inc(Currency ADebit, Currency ACredit) {
    Debit += ADebit;
    Credit += ACredit;
}

// Takes each side from its own side, so a side can drop below 0; holds stay. From Debit 100,
// taking Debit 30 and Credit 10 leaves 70 and -10, while Sub leaves Debit 100 and Credit 20. Both
// have the value 80.
void TBalance::Dec(const TBalance& Other) {
    Debit -= Other.Debit;
    Credit -= Other.Credit;
}

Currency TBalance::Sub(const TBalance& Other) {
    // Read before Inc changes anything, so the answer is right even when Other is this same
    // balance.
    const Currency value = Other.GetValue();
    Inc(-value);
    return value;
}

void TBalance::IncHold(Currency ADebit, Currency ACredit) {
    HoldDebit += ADebit;
    HoldCredit += ACredit;
}

std::string TBalance::ToString() const {
    std::string text = "{";
    const auto add = [&](const char* Name, Currency Amount) {
        if (Amount == Currency()) return;
        // A size above 1 means a member already follows the brace, so a comma is due even when the
        // first amounts were skipped.
        if (text.size() > 1) text += ',';
        text += '"';
        text += Name;
        text += "\":";
        text += rtl::CurrToStr(Amount); // exact, "." decimals: a JSON number
    };
    add("Debit", Debit);
    add("Credit", Credit);
    add("HoldDebit", HoldDebit);
    add("HoldCredit", HoldCredit);
    return text + "}";
}

TBalance operator+(const TBalance& A, const TBalance& B) {
    TBalance sum(A.Debit + B.Debit, A.Credit + B.Credit);
    sum.HoldDebit = A.HoldDebit + B.HoldDebit;
    sum.HoldCredit = A.HoldCredit + B.HoldCredit;
    return sum;
}

TBalance operator-(const TBalance& A, const TBalance& B) {
    return TBalance(A.Debit - B.Debit, A.Credit - B.Credit);
}

TBalance operator-(const TBalance& A) {
    // The copy carries the holds and Hit over unswapped; only the sign of GetValue turns.
    TBalance swapped = A;
    std::swap(swapped.Debit, swapped.Credit);
    return swapped;
}

// --- currencies ------------------------------------------------------------------------

Integer TCurInf::CurChar() const {
    struct TSign {
        const char* Code;
        Integer Char;
    };
    static constexpr TSign signs[] = {
        {"THB", 3647}, {"RUB", 8381}, {"CRC", 8353}, {"BTC", 8383}, {"VND", 8363}, {"USD", 36},   {"PYG", 8370},
        {"UAH", 8372}, {"LAK", 8365}, {"GEL", 8382}, {"NGN", 8358}, {"AZN", 8380}, {"GBP", 163},  {"PHP", 8369},
        {"SAR", 8385}, {"INR", 8377}, {"EUR", 8364}, {"KGS", 8384}, {"GHS", 8373}, {"ILS", 8362}, {"MNT", 8366},
        {"KZT", 8376}, {"KRW", 8361}, {"CNY", 165},  {"JPY", 165},  {"TRY", 8378}};
    // Normalised first because the table is matched exactly: " eur " becomes "EUR" and gives 8364.
    const std::string code = rtl::UpperCase(rtl::Trim(Code));
    if (code.size() != 3) return 0;
    for (const TSign& sign : signs)
        if (code == sign.Code) return sign.Char;
    return 0;
}

TCurInf TCurInfArray::Lookup(Integer Index) const {
    if (Index == 0) {
        // This scan includes the record at position 0, which the index branch below never returns.
        for (const TCurInf& currency : *this)
            if (currency.Equ == 1) return currency;
        return {};
    }
    if (Index >= 1 && Index < Count()) return (*this)[static_cast<size_t>(Index)];
    return {};
}

double TCurInfArray::LookupEqu(Integer Index) const {
    if (Index < 1 || Index >= Count()) return 1;
    const double equ = (*this)[static_cast<size_t>(Index)].Equ;
    // A rate of 0 counts as not set and reads as 1, so callers can divide by the result.
    return equ == 0 ? 1 : equ;
}

double TCurInfArray::Exchange(Currency Amount, Integer From, Integer To, double Rate) const {
    // The amount enters as its exact count of ten-thousandths and the rates as
    // the doubles they are; the product and quotient are taken in extended
    // precision, so the only rounding that matters is the final one.
    const long double amount = static_cast<long double>(Amount.Raw()) / Currency::Scale;
    const long double rate = Rate == 0 ? 1.0L : static_cast<long double>(Rate);
    if (From < 1 || To < 1 || Count() < 2 || From >= Count() || To >= Count())
        return static_cast<double>(amount / rate);
    // Tested before Rate is used, so a given Rate has no effect between equal valid indexes.
    if (From == To) return static_cast<double>(amount);
    // The first divisor that is not 0 wins. For 100 with Equ 4 for From and 5 for To, the result
    // is 100 * 4 / 5 = 80; with Rate 2 it is 200.
    long double divisor = Rate;
    if (divisor == 0) divisor = (*this)[static_cast<size_t>(To)].Equ;
    if (divisor == 0) divisor = 1;
    return static_cast<double>(amount * static_cast<long double>((*this)[static_cast<size_t>(From)].Equ) / divisor);
}

namespace pmpClasses {

Currency CurrencyAsRate(Currency Amount) {
    // Integer division drops the last two of the four decimals: 1.2399 is 12399 raw, becomes 12300
    // and reads 1.23; -1.2399 gives -1.23.
    return Currency::FromRaw(Amount.Raw() / 100 * 100);
}

// Once a floating-point cut (amount * 100, truncated, / 100): that lost a cent
// whenever the product fell just below the whole number (0.29 * 100 is
// 28.999...), so it is the exact cut too.
Currency CurrencyAsRate2(Currency Amount) {
    return CurrencyAsRate(Amount);
}

} // namespace pmpClasses
