#pragma once

// The first-day walk's own arithmetic: every amount the day makes worked out
// again from what the walk typed, in exact decimals (no binary double), so
// that psql's figures are compared with a recomputation and not with
// figures copied from the code under test.
//
// Amounts round to the cent half to even, once, where the books round them:
// a line's tax on its value after its share of the bill's discount, the
// share of that discount by the lines' values before tax.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fdfigures {

// A decimal held in hundred-millionths.
class TDecimal {
public:
    static constexpr int Places = 8;

    TDecimal() = default;
    // "25.50", "-3", "0.15"; a text that is no decimal fails the walk and reads 0.
    static TDecimal Of(std::string_view vText) {
        TDecimal value;
        bool negative = false;
        size_t at = 0;
        if (at < vText.size() && (vText[at] == '-' || vText[at] == '+')) negative = vText[at++] == '-';
        __int128 units = 0;
        int decimals = -1;
        for (; at < vText.size(); ++at) {
            const char c = vText[at];
            if (c == '.' && decimals < 0) {
                decimals = 0;
            } else if (c >= '0' && c <= '9' && decimals < Places) {
                units = units * 10 + (c - '0');
                if (decimals >= 0) ++decimals;
            } else {
                ADD_FAILURE() << "no decimal: " << vText;
                return {};
            }
        }
        for (int i = decimals < 0 ? 0 : decimals; i < Places; ++i)
            units *= 10;
        value.FUnits = negative ? -units : units;
        return value;
    }
    static TDecimal Of(long long vWhole) { return Of(std::to_string(vWhole)); }

    TDecimal operator+(TDecimal vOther) const { return Raw(FUnits + vOther.FUnits); }
    TDecimal operator-(TDecimal vOther) const { return Raw(FUnits - vOther.FUnits); }
    TDecimal operator-() const { return Raw(-FUnits); }
    TDecimal& operator+=(TDecimal vOther) { return *this = *this + vOther; }
    TDecimal& operator-=(TDecimal vOther) { return *this = *this - vOther; }
    bool operator==(const TDecimal&) const = default;
    // The exact product, kept to Places decimals (the walk's factors have few).
    TDecimal operator*(TDecimal vOther) const { return Raw(Divide(FUnits * vOther.FUnits, Scale())); }
    // vPart of vWhole of this amount, exact to Places decimals, half to even.
    TDecimal Share(TDecimal vPart, TDecimal vWhole) const {
        return Raw(Divide(FUnits * vPart.FUnits, vWhole.FUnits));
    }
    // vRate per cent of this amount.
    TDecimal Percent(TDecimal vRate) const { return Raw(Divide(FUnits * vRate.FUnits, Scale() * 100)); }
    // Rounded to vPlaces decimals, half to even.
    TDecimal Round(int vPlaces = 2) const {
        __int128 step = 1;
        for (int i = vPlaces; i < Places; ++i)
            step *= 10;
        return Raw(Divide(FUnits, step) * step);
    }
    // The text with exactly vPlaces decimals ("3.4000"); rounded first.
    std::string Text(int vPlaces) const {
        const __int128 rounded = Round(vPlaces).FUnits;
        __int128 magnitude = rounded < 0 ? -rounded : rounded;
        __int128 step = 1;
        for (int i = 0; i < Places; ++i)
            step *= 10;
        std::string whole = std::to_string(static_cast<long long>(magnitude / step));
        std::string fraction = std::to_string(static_cast<long long>(magnitude % step));
        fraction = std::string(Places - fraction.size(), '0') + fraction;
        std::string text = (rounded < 0 ? "-" : "") + whole;
        if (vPlaces > 0) text += "." + fraction.substr(0, static_cast<size_t>(vPlaces));
        return text;
    }
    // The shortest text of the value ("25.5", "3", "0").
    std::string Short() const {
        std::string text = Text(Places);
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
        return text == "-0" ? "0" : text;
    }

private:
    static TDecimal Raw(__int128 vUnits) {
        TDecimal value;
        value.FUnits = vUnits;
        return value;
    }
    static __int128 Scale() {
        __int128 scale = 1;
        for (int i = 0; i < Places; ++i)
            scale *= 10;
        return scale;
    }
    // vNumerator / vDenominator, half to even.
    static __int128 Divide(__int128 vNumerator, __int128 vDenominator) {
        if (vDenominator < 0) vNumerator = -vNumerator, vDenominator = -vDenominator;
        __int128 quotient = vNumerator / vDenominator;
        __int128 rest = vNumerator % vDenominator;
        if (rest < 0) rest += vDenominator, --quotient;
        if (rest * 2 > vDenominator || (rest * 2 == vDenominator && quotient % 2 != 0)) ++quotient;
        return quotient;
    }

    __int128 FUnits = 0;
};

inline TDecimal D(std::string_view vText) {
    return TDecimal::Of(vText);
}

// One bill line as the books work it out: its value before tax (quantity by
// price, less its own discount), its share of the bill's discount, its tax
// on what is left, and what it comes to with that tax.
struct TLine {
    std::string Code;
    TDecimal Quantity, Price, Rate, Discount;
    TDecimal Value() const { return (Quantity * Price - Discount).Round(); }
    TDecimal Share;
    TDecimal Tax() const { return (Value() - Share).Percent(Rate).Round(); }
    // The line's total as the bill stores, prints and shows it: its value
    // with that tax; the bill's discount comes off the bill's total.
    TDecimal Total() const { return Value() + Tax(); }
};

// A bill: its lines with the bill's discount shared among them by their
// values before tax (the last line takes what the shares leave of it).
struct TBill {
    std::vector<TLine> Lines;
    TDecimal Discount;

    void ShareDiscount() {
        TDecimal whole, given;
        for (const TLine& line : Lines)
            whole += line.Value();
        for (size_t i = 0; i < Lines.size(); ++i) {
            Lines[i].Share = i + 1 == Lines.size() ? Discount - given : Discount.Share(Lines[i].Value(), whole).Round();
            given += Lines[i].Share;
        }
    }
    TDecimal Value() const {
        TDecimal sum;
        for (const TLine& line : Lines)
            sum += line.Value();
        return sum;
    }
    TDecimal Tax() const {
        TDecimal sum;
        for (const TLine& line : Lines)
            sum += line.Tax();
        return sum;
    }
    // What the account owes for it: the lines' values less the discount, with the tax.
    TDecimal Net() const { return Value() - Discount + Tax(); }
};

} // namespace fdfigures
