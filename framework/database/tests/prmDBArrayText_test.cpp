/*
 * Checks the text form of PostgreSQL arrays, built element by element, from both sides. One table
 * of cases drives two tests: the first compares the text and the element count locally, the second
 * passes the same text to a server as a parameter and compares what the server reads back. A case
 * added to the table is thus checked both ways. The remaining tests cover a year below 1000 and
 * the values that are refused, after which the array must be as it was before the call.
 */
#include "framework/database/prmDBArrayText.h"

#include "framework/database/tests/prmDBTesting.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using prmdbtest::TPGDatabase;

namespace {

// Takes text rather than a double so that amounts such as 99999999999.9999 arrive exactly, and
// invariant settings so that the point is the decimal separator in any locale.
Currency Money(const char* vText) {
    return rtl::StrToCurr(vText, rtl::InvariantFormatSettings());
}

// One-digit parts and 42 milliseconds make missing padding visible: the stamp has to end in
// 07:05:03.042, not 7:5:3.42.
const TDateTime kStamp = rtl::EncodeDate(2026, 2, 9) + rtl::EncodeTime(7, 5, 3, 42);

// An array's elements, its text, its element type and each element as the
// server reads it back ("<null>" for null).
struct TArrayCase {
    const char* Name;
    // A plain function pointer, so the lambdas below cannot capture anything. Both tests call it
    // on a new array of their own.
    void (*Fill)(TprmDBArrayText&);
    const char* Text;
    // The element type without brackets; the server test appends [] and casts to it.
    const char* Type;
    // Also gives the expected element count, so a null needs its own "<null>" entry.
    std::vector<std::string> Values;
};

const TArrayCase kCases[] = {
    {"texts quoted, their quotes, backslashes, braces and commas kept",
     [](TprmDBArrayText& a) {
         // Inside an element's quotes, a backslash goes before each quote and each backslash;
         // everything else is copied as it is.
         a.Text("دفعة \"العميل\" رقم 7");
         a.Text("C:\\كشف\\");
         a.Text("{a,b}");
         a.Text(" x , y ");
         // Without quotes the server would read this word as a null instead of a four-letter text.
         a.Text("NULL");
         a.Text("\"\\\"");
     },
     "{\"دفعة \\\"العميل\\\" رقم 7\",\"C:\\\\كشف\\\\\",\"{a,b}\",\" x , y \",\"NULL\",\"\\\"\\\\\\\"\"}",
     "text",
     {"دفعة \"العميل\" رقم 7", "C:\\كشف\\", "{a,b}", " x , y ", "NULL", "\"\\\""}},
    {"an empty text as null or as an empty text",
     [](TprmDBArrayText& a) {
         // With no second argument an empty text becomes null, the same as with aetNull.
         a.Text("");
         a.Text("", aetEmpty);
         a.Text("", aetNull);
     },
     "{NULL,\"\",NULL}",
     "text",
     {"<null>", "", "<null>"}},
    {"money at the amounts' edges and the type's, four decimals, a minus in front",
     [](TprmDBArrayText& a) {
         a.Money(Money("99999999999.9999"));
         a.Money(Money("-99999999999.9999"));
         // The limits are those of a 64-bit integer divided by 10000. The smallest value has no
         // positive counterpart in that range, so its digits cannot be had by simply negating it.
         a.Money(Currency::MaxValue());
         a.Money(Currency::MinValue());
         // The whole part is 0 and carries no sign, so the minus has to come from the amount
         // itself.
         a.Money(Money("-0.05"));
         a.Money(Currency());
         a.Money(Money("1250.5"));
     },
     "{99999999999.9999,-99999999999.9999,922337203685477.5807,-922337203685477.5808,-0.0500,0.0000,1250.5000}",
     "numeric",
     {"99999999999.9999", "-99999999999.9999", "922337203685477.5807", "-922337203685477.5808", "-0.0500", "0.0000",
      "1250.5000"}},
    {"an exact decimal's digits",
     [](TprmDBArrayText& a) { a.Decimal(prmMoneyRate::DecimalTimesRate(Money("99999999999.9999"), 3.7515)); },
     "{375149999999.99962485}",
     "numeric",
     {"375149999999.99962485"}},
    {"64-bit ids at the range's ends, a key 0 as null, an integer 0 as 0",
     [](TprmDBArrayText& a) {
         a.Int(std::numeric_limits<Int64>::max());
         a.Int(std::numeric_limits<Int64>::min());
         a.Key(std::numeric_limits<Int64>::max());
         // Only Key turns 0 into null; Int writes the same 0 as a number.
         a.Key(0);
         a.Int(0);
         a.Null();
     },
     "{9223372036854775807,-9223372036854775808,9223372036854775807,NULL,0,NULL}",
     "bigint",
     {"9223372036854775807", "-9223372036854775808", "9223372036854775807", "<null>", "0", "<null>"}},
    {"doubles by their shortest exact text, the ones that are not finite as the server spells them",
     [](TprmDBArrayText& a) {
         a.Double(3.7515);
         a.Double(0.1);
         a.Double(1e300);
         // A negative zero keeps its sign by default and loses it with adFinite, giving -0 and
         // then 0.
         a.Double(-0.0);
         a.Double(-0.0, adFinite);
         a.Double(std::numeric_limits<double>::quiet_NaN());
         a.Double(std::numeric_limits<double>::infinity());
         a.Double(-std::numeric_limits<double>::infinity());
     },
     "{3.7515,0.1,1e+300,-0,0,NaN,Infinity,-Infinity}",
     "double precision",
     {"3.7515", "0.1", "1e+300", "-0", "0", "NaN", "Infinity", "-Infinity"}},
    {"Booleans",
     [](TprmDBArrayText& a) {
         a.Bool(true);
         a.Bool(false);
     },
     "{t,f}",
     "boolean",
     {"true", "false"}},
    {"a date as its day, 0 as null or as its day",
     [](TprmDBArrayText& a) {
         // The time of day in kStamp is dropped. Day 0 is 30 December 1899, which is written only
         // when azdDay asks for it.
         a.Date(kStamp);
         a.Date(rtl::EncodeDate(1000, 1, 1));
         a.Date(rtl::EncodeDate(9999, 12, 31));
         a.Date(0);
         a.Date(0, azdDay);
     },
     "{2026-02-09,1000-01-01,9999-12-31,NULL,1899-12-30}",
     "date",
     {"2026-02-09", "1000-01-01", "9999-12-31", "<null>", "1899-12-30"}},
    {"a stamp to the millisecond, 0 as null",
     [](TprmDBArrayText& a) {
         a.Stamp(kStamp);
         // One millisecond before midnight: rounding up would carry the stamp into the next year.
         a.Stamp(rtl::EncodeDate(2025, 12, 31) + rtl::EncodeTime(23, 59, 59, 999));
         // The array text has .000 here, but the server leaves out a zero fraction when it prints
         // the stamp, so the two expectations differ.
         a.Stamp(rtl::EncodeDate(2026, 1, 1));
         a.Stamp(0);
     },
     "{2026-02-09 07:05:03.042,2025-12-31 23:59:59.999,2026-01-01 00:00:00.000,NULL}",
     "timestamp",
     {"2026-02-09 07:05:03.042", "2025-12-31 23:59:59.999", "2026-01-01 00:00:00", "<null>"}},
    {"an empty array", [](TprmDBArrayText&) {}, "{}", "text", {}},
};

} // namespace

TEST(prmDBArrayText, WritesEachKindOfElement) {
    for (const TArrayCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TprmDBArrayText array;
        c.Fill(array);
        EXPECT_EQ(array.Done(), c.Text);
        EXPECT_EQ(array.Count(), static_cast<Int64>(c.Values.size()));
    }
}

TEST(prmDBArrayText, ADateOfAThreeDigitYearIsWrittenAsTheFormatterWritesIt) {
    TprmDBArrayText array;
    // The table's dates start at year 1000. For this one the expected text comes from the
    // formatter itself, so the test ties the two together instead of fixing a spelling.
    array.Date(rtl::EncodeDate(999, 3, 4));
    EXPECT_EQ(array.Done(),
              "{" + rtl::FormatDateTime("yyyy-mm-dd", rtl::EncodeDate(999, 3, 4), rtl::InvariantFormatSettings()) +
                  "}");
}

TEST(prmDBArrayText, AFiniteColumnRefusesANumberThatIsNot) {
    for (const double value : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        TprmDBArrayText array;
        EXPECT_THROW(array.Double(value, adFinite), Exception);
        // The refusal comes before any output, so neither a separator nor half an element is left
        // behind and the array can still be finished.
        EXPECT_EQ(array.Done(), "{}") << "nothing written";
    }
}

TEST(prmDBArrayText, ATextHoldingAZeroCharacterIsRefusedAndNothingWritten) {
    using namespace std::string_literals;
    // The s suffix keeps the zero character, where a plain literal would end at it. It stands at
    // the start, in the middle and at the end; the first text has length 1, so it does not count
    // as empty under either setting.
    for (const std::string& value : {"\0"s, "رقم\0 7"s, "a\0"s}) {
        for (const TprmArrayEmptyText empty : {aetNull, aetEmpty}) {
            TprmDBArrayText array;
            array.Text("قبل");
            EXPECT_THROW(array.Text(value, empty), Exception);
            EXPECT_EQ(array.Done(), "{\"قبل\"}") << "nothing written";
            EXPECT_EQ(array.Count(), 1);
        }
    }
}

TEST(prmDBArrayText, TheServerReadsBackEachElementAsWritten) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    for (const TArrayCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        TprmDBArrayText array;
        c.Fill(array);
        // A type name cannot be a bound parameter, so it is joined into the statement, while the
        // array text is bound. The ordinality column gives each element its position, and sorting
        // by it keeps the array's order; coalesce makes nulls comparable as text.
        std::unique_ptr<TkvcSQLCommand> command =
            tr->CreateCommand(std::string("select coalesce(v::text, '<null>') as v from unnest(cast(?A as ") + c.Type +
                              "[])) with ordinality as u(v, n) order by n");
        kvFields::WriteAsString(command->Param("A"), array.Done());
        std::vector<std::string> values;
        // An empty array unnests to no rows, so the loop body is not entered and values stays
        // empty, as that case expects.
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            values.push_back(kvFields::ReadAsString(command->Field("v")));
        EXPECT_EQ(values, c.Values);
    }
}
