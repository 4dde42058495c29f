#pragma once

// The text of a PostgreSQL array bound as one parameter, built element by
// element ("{1,NULL,\"a b\"}"): a writer sends many rows of a table in one
// statement that unnests its column arrays ("unnest(cast(?Names as
// text[]))"). Each element reads back as the value its own parameter would
// have stored; where writers differ (an empty text, a zero date, a double
// that is not finite) the caller chooses per column.

#include "framework/objects/prmMoneyRate.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

// An empty text as null or as an empty text ('').
enum TprmArrayEmptyText : int { aetNull, aetEmpty };
// A date of 0 as null or as its day (1899-12-30).
enum TprmArrayZeroDate : int { azdNull, azdDay };
// A double that is not finite written as PostgreSQL reads it (NaN,
// Infinity, -Infinity), or refused; adFinite writes a negative zero as 0.
enum TprmArrayDouble : int { adAny, adFinite };

class TprmDBArrayText {
public:
    void Null() { Next() += "NULL"; }
    void Int(Int64 vValue);
    // 0 is null, as key columns store no 0.
    void Key(Int64 vValue) {
        if (vValue == 0)
            Null();
        else
            Int(vValue);
    }
    // The shortest text that reads back as the same double.
    void Double(double vValue, TprmArrayDouble vWay = adAny);
    // An exact decimal's digits, never through a double.
    void Decimal(const prmMoneyRate::TRateDecimal& vValue) { Next() += prmMoneyRate::DecimalText(vValue); }
    // Exactly four decimals, a minus in front, never through a double.
    void Money(Currency vValue);
    void Bool(bool vValue) { Next() += vValue ? 't' : 'f'; }
    // A date's day as yyyy-mm-dd.
    void Date(TDateTime vValue, TprmArrayZeroDate vZero = azdNull);
    // A date and time to the millisecond (yyyy-mm-dd hh:nn:ss.zzz); 0 is null.
    void Stamp(TDateTime vValue);
    // Quoted, with quotes and backslashes escaped.
    void Text(std::string_view vValue, TprmArrayEmptyText vEmpty = aetNull) {
        if (vValue.empty() && vEmpty == aetNull)
            Null();
        else
            Quoted(vValue);
    }

    // The elements so far.
    Int64 Count() const { return FCount; }
    // The whole array text, "{...}".
    std::string Done() const { return FText + '}'; }

private:
    void Quoted(std::string_view vValue);
    std::string& Next() {
        if (FCount++ > 0) FText += ',';
        return FText;
    }
    std::string FText = "{";
    Int64 FCount = 0;
};
