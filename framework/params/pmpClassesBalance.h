#pragma once

// Balances and currencies: part of the unit pmpClasses; include "framework/params/pmpClasses.h".

#include "framework/params/pmpClassesContainers.h"

// --- balances and currencies -------------------------------------------------------------

enum TBalanceType : int { btNone, btDebit, btCredit };

// A money balance: debit and credit totals and the amounts held on each side.
// Its signed value is Debit - Credit (positive: a debit balance).
struct TBalance {
    Currency Debit;
    Currency Credit;
    Currency HoldDebit;
    Currency HoldCredit;
    Byte Hit = 0; // the callers' mark; only Init and Clear touch it

    TBalance() = default;
    TBalance(Currency ADebit, Currency ACredit) : Debit(ADebit), Credit(ACredit) {}
    // A negative value is a credit of -Value, any other a debit.
    explicit TBalance(Currency Value) { SetValue(Value); }
    // The balance of its JSON text; text that is no JSON object gives the
    // empty balance.
    static TBalance FromString(std::string_view Text);

    void Init(Currency ADebit, Currency ACredit);
    void Init() { Init(Currency(), Currency()); }
    void Clear() { Init(); }

    Currency GetValue() const { return Debit - Credit; }
    // Holds unchanged.
    void SetValue(Currency Value);
    Currency AbsValue() const { return GetValue().Abs(); }
    TBalanceType GetType() const;
    bool IsDebit() const { return Credit < Debit; }
    bool IsCredit() const { return Debit < Credit; }
    bool IsEmpty() const { return Debit == Currency() && Credit == Currency(); }
    bool IsZero() const { return !IsEmpty() && Debit == Credit; }
    Currency AsDebitValue(TBalanceType Type) const;
    Currency AsCreditValue(TBalanceType Type) const;

    Currency HoldBalance() const { return HoldDebit - HoldCredit; }
    Currency AvailableDebit() const { return Debit - HoldDebit; }
    Currency AvailableCredit() const { return Credit - HoldCredit; }
    Currency AvailableBalance() const { return Debit + HoldCredit - Credit - HoldDebit; }

    // A positive value adds to Debit, a negative one (negated) to Credit.
    void Inc(Currency Value);
    void Inc(Currency ADebit, Currency ACredit);
    void Inc(const TBalance& Other) { Inc(Other.Debit, Other.Credit); }
    void Dec(const TBalance& Other);
    // Inc(-Other.GetValue()); answers Other.GetValue().
    Currency Sub(const TBalance& Other);
    void IncHold(Currency ADebit, Currency ACredit);

    // {"Debit":..,"Credit":..,"HoldDebit":..,"HoldCredit":..}, each member left
    // out when 0; the empty balance is "{}".
    std::string ToString() const;
    explicit operator std::string() const { return ToString(); }
    explicit operator Currency() const { return GetValue(); }

    // Member-wise sum, holds included.
    friend TBalance operator+(const TBalance& A, const TBalance& B);
    // Debit and Credit differences; no holds.
    friend TBalance operator-(const TBalance& A, const TBalance& B);
    // Debit and Credit swapped.
    friend TBalance operator-(const TBalance& A);
    // Comparisons of GetValue with an amount.
    friend bool operator>(const TBalance& A, Currency B) { return A.GetValue() > B; }
    friend bool operator>=(const TBalance& A, Currency B) { return A.GetValue() >= B; }
    friend bool operator<(const TBalance& A, Currency B) { return A.GetValue() < B; }
    friend bool operator<=(const TBalance& A, Currency B) { return A.GetValue() <= B; }
    friend bool operator!=(const TBalance& A, Currency B) { return A.GetValue() != B; }
};

// One currency of the currency table.
struct TCurInf {
    Integer ID = 0;
    std::string Name;
    std::string Code; // ISO 4217
    std::string Part; // the name of its fractional unit
    Integer Len = 0;  // decimals; 0: not set
    double Equ = 0;   // rate to the base currency (the base has 1)
    double Buy = 0;
    double Sale = 0;

    // Len, or 2 when it is not set.
    Integer CurLen() const { return Len == 0 ? 2 : Len; }
    // The code point of the currency sign of Code (trimmed, any case); 0 for
    // another code.
    Integer CurChar() const;
};

// The currency table. Index 0 is not a currency to convert from or to.
class TCurInfArray : public std::vector<TCurInf> {
public:
    using std::vector<TCurInf>::vector;

    Integer Count() const { return static_cast<Integer>(size()); }
    // Index 0: the first record whose Equ is exactly 1 (the base currency);
    // 1 .. Count - 1: that record; otherwise an empty record.
    TCurInf Lookup(Integer Index) const;
    // The Equ of record 1 .. Count - 1 (1 when it is 0); 1 for other indexes.
    double LookupEqu(Integer Index) const;
    // Amount * Equ[From] / (Rate, else Equ[To], else 1); Amount / Rate (1 for
    // 0) when an index is out of range; Amount when From = To.
    double Exchange(Currency Amount, Integer From, Integer To, double Rate = 0) const;
};

namespace pmpClasses {

// The amount cut to two decimals toward zero.
Currency CurrencyAsRate(Currency Amount);
// The same cut; kept as the second name callers use.
Currency CurrencyAsRate2(Currency Amount);

} // namespace pmpClasses
