/*
 * Covers the JSON helpers: reading values by path with defaults, writing members into objects,
 * strict parsing, error and notice envelopes, array helpers, streams and flattening into
 * parameters. Most tests parse a literal or fill a new object, then compare either single values
 * or the compact text of the whole tree, which also fixes member order and the spelling of
 * numbers. Much of the weight lies on exactness, as amounts and ids must survive without passing
 * through a double. No state is shared between tests apart from one constant document.
 */
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using TJV = TJSONValueHelper;
using TJO = TJSONObjectHelper;

// Malformed text raises, because the second argument is true. Empty text still gives null, which
// the check records as a failure without stopping the test.
std::unique_ptr<TJSONValue> Parse(std::string_view Text) {
    auto value = pmpClasses::ParseJSONValue(Text, true);
    EXPECT_NE(value, nullptr) << Text;
    return value;
}

// The object has no parent, so the caller owns it through the pointer.
std::unique_ptr<TJSONObject> NewObject() {
    return rtl::New<TDON_Object>(nullptr);
}

// The compact form has no blanks and keeps the members in their stored order, so comparing it
// checks a whole tree at once.
std::string Text(const TJSONValue* Value) {
    return pmpClasses::JsonText(Value);
}

// Holds awkward members on purpose: a name with a dot in it beside nested members, a name that
// occurs twice, numbers beyond Integer and Byte, and a text with a leading blank.
const char* const Document = R"({"s42": "42", "n12": 12.5, "t": true, "f": false, "nul": null,
    "obj": {"a": 1, "b": [1, 2], "a.b": "dotted"}, "arr": [{"x": "y"}, 3],
    "big": 9007199254740993, "neg": -7, "cur": 1.23456, "T": "TRUE", "byte": 300, "small": 200,
    "blank": " 5", "exp": 1e3, "dup": 1, "dup": 2})";

TEST(pmpClassesJson, GettersGiveTheirDefaultsAndConvertByText) {
    const auto doc = Parse(Document);
    struct Case {
        const char* Path;
        const char* String;
        Integer Int;
        Int64 Int64Value;
        bool Boolean;
        Byte ByteValue;
        bool Exists;
        bool IsNull;
    };
    // Numbers are converted from their text and not by rounding: "12.5" and "1e3" give the integer
    // 0, yet both count as true. A value outside the target type gives 0 and is not truncated, so
    // 300 and -7 are 0 as a byte and 9007199254740993 is 0 as an Integer. Names are matched with
    // case, the first of two equal names wins, and a name with a dot needs the quoted form
    // obj['a.b'], since obj.a.b looks for b inside a.
    const Case cases[] = {
        {"s42", "42", 42, 42, true, 42, true, false},
        {"n12", "12.5", 0, 0, true, 0, true, false},
        {"t", "true", 1, 1, true, 1, true, false},
        {"f", "false", 0, 0, false, 0, true, false},
        {"nul", "", 0, 0, false, 0, true, true},
        {"missing", "", 0, 0, false, 0, false, true},
        {"", "", 0, 0, false, 0, false, true},
        {"obj", R"({"a":1,"b":[1,2],"a.b":"dotted"})", 0, 0, false, 0, true, false},
        {"obj.b", "[1,2]", 0, 0, false, 0, true, false},
        {"obj.b[1]", "2", 2, 2, true, 2, true, false},
        {"obj['a.b']", "dotted", 0, 0, false, 0, true, false},
        {"obj.a.b", "", 0, 0, false, 0, false, true},
        {"arr[0].x", "y", 0, 0, false, 0, true, false},
        {"arr[1]", "3", 3, 3, true, 3, true, false},
        {"arr[2]", "", 0, 0, false, 0, false, true},
        {"arr[-1]", "", 0, 0, false, 0, false, true},
        {"arr.x", "", 0, 0, false, 0, false, true},
        {"big", "9007199254740993", 0, 9007199254740993, true, 0, true, false},
        {"neg", "-7", -7, -7, true, 0, true, false},
        {"T", "TRUE", 0, 0, true, 0, true, false},
        {"byte", "300", 300, 300, true, 0, true, false},
        {"small", "200", 200, 200, true, 200, true, false},
        {"blank", " 5", 0, 0, false, 0, true, false},
        {"exp", "1e3", 0, 0, true, 0, true, false},
        {"dup", "1", 1, 1, true, 1, true, false},
        {"OBJ", "", 0, 0, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(TJV::GetAsString(doc.get(), c.Path), c.String);
        EXPECT_EQ(TJV::GetAsInteger(doc.get(), c.Path), c.Int);
        EXPECT_EQ(TJV::GetAsInt64(doc.get(), c.Path), c.Int64Value);
        EXPECT_EQ(TJV::GetAsBoolean(doc.get(), c.Path), c.Boolean);
        EXPECT_EQ(TJV::GetAsByte(doc.get(), c.Path), c.ByteValue);
        EXPECT_EQ(TJV::IsExists(doc.get(), c.Path), c.Exists);
        // A null member and a missing one both count as null; only IsExists tells them apart.
        EXPECT_EQ(TJV::GetIsNull(doc.get(), c.Path), c.IsNull);
    }
    // A null document behaves like one without the member.
    EXPECT_EQ(TJV::GetAsString(nullptr, "a"), "");
    EXPECT_EQ(TJV::GetAsInteger(nullptr, "a"), 0);
}

TEST(pmpClassesJson, MoneyIsReadExactlyOrRoundedToTenThousandths) {
    const auto doc = Parse(R"({"cur": 1.23456, "amount": "12.5", "t": true, "obj": {}, "word": "x",
        "d": 1.23455, "debit": 100.25, "credit": "40.5"})");
    struct Case {
        const char* Path;
        int64_t CurrencyRaw;
        int64_t DoubleRaw;
    };
    // Raw counts ten-thousandths: 1.23456 is 12345.6 of them and rounds to 12346. Texts are read
    // as numbers, true counts as 1, and objects, words and missing members give 0.
    const Case cases[] = {
        {"cur", 12346, 12346},
        {"amount", 125000, 125000},
        {"t", 10000, 10000},
        {"obj", 0, 0},
        {"word", 0, 0},
        {"missing", 0, 0},
        {"d", 12346, 12346},
        {"debit", 1002500, 1002500},
        {"credit", 405000, 405000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(TJV::GetAsCurrency(doc.get(), c.Path).Raw(), c.CurrencyRaw);
        EXPECT_EQ(TJV::GetAsDouble(doc.get(), c.Path).Raw(), c.DoubleRaw);
    }
    // Debit minus credit, 100.25 - 40.5 = 59.75.
    EXPECT_EQ(TJV::GetAsBalance(doc.get(), "debit", "credit"), Currency::FromRaw(597500));
}

// Amounts to the edges of Currency keep every place, past the 15 digits of a
// double, whether the document was read strictly (numbers keeping their text)
// or by the tree's own reader: read at a path, read from the node, and
// written back; so do ids past 2^53.
TEST(pmpClassesJson, AmountsAndIdsPastFifteenDigitsKeepEveryPlace) {
    const std::string text = R"({"max":922337203685477.5807,"min":-922337203685477.5808,"big":99999999999999.9999,)"
                             R"("cent":0.0001,"id":9007199254740993})";
    struct Case {
        const char* Path;
        int64_t Raw;
    };
    // The raw values are the amounts in ten-thousandths, so the largest amount is INT64_MAX
    // itself. The 0 for "id" is never compared, as that member is checked as an Int64.
    const Case cases[] = {
        {"max", INT64_MAX}, {"min", INT64_MIN}, {"big", 999999999999999999}, {"cent", 1}, {"id", 0},
    };
    const std::unique_ptr<TJSONValue> strict = Parse(text);
    const std::unique_ptr<TJSONValue> tree = kvDON::JsonParseValueString(text, {});
    // Both trees have to pass the same checks, so it does not matter to a caller which reader
    // produced the document.
    for (const TJSONValue* document : {strict.get(), tree.get()}) {
        SCOPED_TRACE(document == strict.get() ? "strict" : "tree");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Path);
            if (std::string_view(c.Path) == "id") {
                // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold; a
                // detour through one would give 9007199254740992.
                EXPECT_EQ(TJV::GetAsInt64(document, c.Path), 9007199254740993);
                EXPECT_EQ(kvFields::ReadAsInt64(TJV::FindValue(document, c.Path)), 9007199254740993);
                continue;
            }
            EXPECT_EQ(TJV::GetAsCurrency(document, c.Path), Currency::FromRaw(c.Raw));
            EXPECT_EQ(kvFields::ReadAsCurrency(TJV::FindValue(document, c.Path)), Currency::FromRaw(c.Raw));
        }
        // Writing gives back the very input, digits and member order included.
        EXPECT_EQ(Text(document), text);
    }

    // Amounts stored into numbers keep them too.
    const std::unique_ptr<TJSONNumber> number = pmpClasses::NewJsonNumber(Currency::MinValue());
    EXPECT_EQ(kvFields::ReadAsCurrency(number.get()), Currency::MinValue());
    // The amount has 18 digits, more than a double keeps, so the way through Variant must carry it
    // as Currency.
    number->SetValue(Variant(Currency::FromRaw(999999999999999999)));
    EXPECT_EQ(number->Text(), "99999999999999.9999");
    EXPECT_EQ(kvFields::ReadAsCurrency(number.get()), Currency::FromRaw(999999999999999999));
    auto object = NewObject();
    TJO::AddData(object.get(), "total", Currency::MaxValue());
    EXPECT_EQ(Text(object.get()), R"({"total":922337203685477.5807})");
}

TEST(pmpClassesJson, DateTimesReadNumbersAsUnixSecondsOrDayNumbersAndTextsAsDates) {
    const auto doc = Parse(R"({"unix": 86400, "serial": 45000.25, "date": "2024-03-05",
        "iso": "2024-03-05T10:20:30.000Z", "ms": "2024-03-05T10:20:30.123Z", "zone": "2024-03-05T10:20:30+03:00",
        "spaced": "2024-03-05 10:20:30", "word": "soon", "nul": null, "neg": -86400})");
    struct Case {
        const char* Path;
        TDateTime Expected;
    };
    // 86400 is one day of Unix seconds and gives 2 January 1970, while 45000.25 is taken as a day
    // number with a quarter of a day. An offset is converted to UTC, 10:20:30+03:00 to 07:20:30; a
    // text without a zone is taken as it stands. What cannot be read gives 0.
    const Case cases[] = {
        {"unix", rtl::EncodeDate(1970, 1, 2)},
        {"serial", TDateTime(45000.25)},
        {"date", rtl::EncodeDate(2024, 3, 5)},
        {"iso", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
        {"ms", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 123)},
        {"zone", rtl::EncodeDateTime(2024, 3, 5, 7, 20, 30, 0)},
        {"spaced", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0)},
        {"word", TDateTime(0.0)},
        {"nul", TDateTime(0.0)},
        {"missing", TDateTime(0.0)},
        {"neg", rtl::EncodeDate(1969, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        // The values are days, so 1e-9 is less than a tenth of a millisecond; being off by a
        // single millisecond, about 1.2e-8, fails.
        EXPECT_NEAR(TJV::GetAsDateTime(doc.get(), c.Path).Value, c.Expected.Value, 1e-9);
    }
    EXPECT_EQ(TJV::GetEpoch(doc.get(), "iso"), 1709634030);
    // In spite of its name GetAsTime keeps the date part.
    EXPECT_EQ(TJV::GetAsTime(doc.get(), "unix"), rtl::EncodeDate(1970, 1, 2));
}

TEST(pmpClassesJson, WhatAddIsoWritesGetAsDateTimeReadsBack) {
    // The moments include a leap day, the last millisecond of a day, times before 1970 and one
    // with a single millisecond, where rounding or a wrong sign would show.
    const TDateTime values[] = {
        rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0),
        rtl::EncodeDateTime(2024, 2, 29, 23, 59, 59, 999),
        rtl::EncodeDateTime(1969, 7, 20, 20, 17, 40, 5),
        rtl::EncodeDateTime(1900, 1, 1, 0, 0, 0, 1),
    };
    for (const TDateTime value : values) {
        SCOPED_TRACE(rtl::DateToISO8601(value));
        auto object = NewObject();
        TJO::AddIso(object.get(), "d", value);
        const std::string written = TJV::GetAsString(object.get(), "d");
        // 10 characters of date, the T, 12 of time with milliseconds and the Z make 24.
        EXPECT_EQ(written.size(), 24u);
        EXPECT_EQ(written.back(), 'Z');
        EXPECT_EQ(written, rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz\"Z\"", value));
        // Compared in milliseconds, since two doubles for the same moment may differ in their last
        // bits.
        EXPECT_EQ(rtl::MilliSecondsBetween(TJV::GetAsDateTime(object.get(), "d"), value), 0);
    }
    auto object = NewObject();
    TJO::AddIso(object.get(), "d", rtl::EncodeDateTime(2024, 3, 5, 10, 20, 30, 0));
    EXPECT_EQ(Text(object.get()), R"({"d":"2024-03-05T10:20:30.000Z"})");
    TJO::AddIso(object.get(), "zero", TDateTime(0.0));
    // The zero date added no member, so the count is still 1.
    EXPECT_EQ(object->Count(), 1);
}

TEST(pmpClassesJson, AddDataLeavesOutEmptyValues) {
    auto object = NewObject();
    TJO::AddData(object.get(), "emptyText", "");
    TJO::AddData(object.get(), "text", "x\"y");
    TJO::AddData(object.get(), "zero", 0);
    // The last argument lets a zero through that would otherwise be left out.
    TJO::AddData(object.get(), "allowedZero", 0, true);
    TJO::AddData(object.get(), "int", -5);
    TJO::AddData(object.get(), "zero64", Int64{0});
    TJO::AddData(object.get(), "min64", std::numeric_limits<Int64>::min());
    TJO::AddData(object.get(), "maxU64", std::numeric_limits<UInt64>::max());
    // Unlike a zero number, false is a value of its own and is written.
    TJO::AddData(object.get(), "false", false);
    TJO::AddData(object.get(), "zeroMoney", Currency());
    TJO::AddData(object.get(), "money", Currency::FromRaw(-123456789));
    TJO::AddData(object.get(), "zeroDouble", 0.0);
    TJO::AddData(object.get(), "double", 0.1);
    // JSON has no notation for NaN, so no member is added.
    TJO::AddData(object.get(), "nan", std::nan(""));
    TJO::AddData(object.get(), "zeroDate", TDateTime(0.0));
    // A date added this way becomes Unix seconds, one day being 86400; AddIso writes text instead.
    TJO::AddData(object.get(), "date", rtl::EncodeDate(1970, 1, 2));
    TJO::AddData(object.get(), "nil", static_cast<const TObject*>(nullptr));
    TJO::AddForgien(object.get(), "noForeign", 0);
    TJO::AddForgien(object.get(), "foreign", 42);
    // Empty text adds nothing, but text that is not JSON leaves a null under its name, and so does
    // an empty pointer.
    TJO::AddJson(object.get(), "emptyJson", std::string_view());
    TJO::AddJson(object.get(), "notJson", std::string_view("abc"));
    TJO::AddJson(object.get(), "json", std::string_view("[1, {\"a\": null}]"));
    TJO::AddJson(object.get(), "nothing", std::unique_ptr<TJSONValue>());
    // The new array is handed back for filling while the object already holds it.
    TJO::AddJsonArray(object.get(), "list")->Add(pmpClasses::NewJsonNumber(Int64{7}));
    EXPECT_EQ(Text(object.get()), R"({"text":"x\"y","allowedZero":0,"int":-5,"min64":-9223372036854775808,)"
                                  R"("maxU64":18446744073709551615,"false":false,"money":-12345.6789,"double":0.1,)"
                                  R"("date":86400,"foreign":42,"notJson":null,"json":[1,{"a":null}],)"
                                  R"("nothing":null,"list":[7]})");
    // The 64-bit numbers come back exactly.
    const auto back = Parse(Text(object.get()));
    EXPECT_EQ(TJV::GetAsInt64(back.get(), "min64"), std::numeric_limits<Int64>::min());
    EXPECT_EQ(TJV::GetAsString(back.get(), "maxU64"), "18446744073709551615");
}

TEST(pmpClassesJson, ObjectReferencesAndValuesTravelAsNumbers) {
    auto object = NewObject();
    const auto target = rtl::New<TDON_Object>(nullptr);
    // The reference is stored as a number and read back as the same pointer. The object does not
    // own its target, so the number is useful only while the target lives and within this process.
    TJO::AddData(object.get(), "ref", target.get());
    EXPECT_EQ(TJV::GetAsObject(object.get(), "ref"), target.get());
    // There are four names but three values, so the last name gets null. A text that parses as
    // JSON is stored as that JSON, which makes "[1,2]" an array.
    TJO::AddData(object.get(), "nested", {"i", "s", "b", "none"},
                 {TValue::From(Integer{3}), TValue::From(std::string("[1,2]")), TValue::From(false)});
    EXPECT_EQ(TJV::GetAsString(object.get(), "nested"), R"({"i":3,"s":[1,2],"b":false,"none":null})");
    EXPECT_EQ(Text(TJO::CreateEX("n", TValue::From(std::string("x"))).get()), R"({"n":"x"})");
}

TEST(pmpClassesJson, ParsingIsStrictJson) {
    struct Case {
        const char* Text;
        bool Parses;
        const char* Compact;
    };
    // Numbers keep their spelling, even 1e400, which no double can hold, and 1.10 with its last
    // zero. Blanks between tokens go, and an escaped letter comes out as UTF-8. Capital literals,
    // hexadecimal, leading zeros, single quotes, comments, trailing commas and a second value
    // after the first are all refused.
    const Case cases[] = {
        {"[1.10, 9007199254740993, -0, 1e400, 2E-3]", true, "[1.10,9007199254740993,-0,1e400,2E-3]"},
        {R"( {"a": "\u00e9\n", "b": [true, false, null]} )", true, "{\"a\":\"\xC3\xA9\\n\",\"b\":[true,false,null]}"},
        {"42", true, "42"},
        {"\"text\"", true, "\"text\""},
        {"null", true, "null"},
        {"abc", false, ""},
        {"TRUE", false, ""},
        {"0x1F", false, ""},
        {"01", false, ""},
        {"1.", false, ""},
        {".5", false, ""},
        {"+1", false, ""},
        {"'a'", false, ""},
        {"[1,]", false, ""},
        {"{\"a\":1", false, ""},
        {"[1] [2]", false, ""},
        {"/* c */ 1", false, ""},
        {"", false, ""},
        {"   ", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Without the second argument malformed text answers null and raises nothing.
        const auto value = pmpClasses::ParseJSONValue(c.Text);
        ASSERT_EQ(value != nullptr, c.Parses);
        if (value) {
            EXPECT_EQ(Text(value.get()), c.Compact);
        }
    }
    EXPECT_THROW(pmpClasses::ParseJSONValue("[1,", true), Exception);
    EXPECT_THROW(pmpClasses::ParseJSONValue("abc", true), Exception);
    // Empty text is not treated as an error even where malformed text raises, so callers that ask
    // for exceptions still have to check for null.
    EXPECT_EQ(pmpClasses::ParseJSONValue("", true), nullptr);
}

TEST(pmpClassesJson, ParseObjectAndArrayAnswerOnlyTheirKind) {
    EXPECT_EQ(TJO::ParseJSONObject("", false, true), nullptr);
    EXPECT_EQ(TJO::ParseJSONObject("[1]", false, false), nullptr);
    // The last argument governs malformed text only; valid JSON of the other kind gives null
    // without an exception.
    EXPECT_EQ(TJO::ParseJSONObject("[1]", false, true), nullptr);
    EXPECT_EQ(TJO::ParseJSONObject("{bad", false, false), nullptr);
    EXPECT_THROW(TJO::ParseJSONObject("{bad", false, true), Exception);
    EXPECT_NE(TJO::ParseJSONObject("{}", false, false), nullptr);
    EXPECT_EQ(TJO::ParseJSONArray("{}", false, false), nullptr);
    EXPECT_EQ(Text(TJO::ParseJSONArray("[1, 2]", false, false).get()), "[1,2]");
    // Bytes that are not UTF-8 are read in the system ANSI code page (Windows-1256: E1 is U+0644).
    const Byte ansi[] = {'{', '"', 'a', '"', ':', '"', 0xE1, '"', '}'};
    // The array has no terminating zero, so its length has to be passed. E1 would open a
    // three-byte sequence in UTF-8, but a quote follows it, which rules UTF-8 out.
    const auto object = TJO::ParseJSONObject(ansi, sizeof ansi, false, false, false);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(TJV::GetAsString(object.get(), "a"), "\xD9\x84");
}

TEST(pmpClassesJson, ErrorEnvelopeCodesAreFnv1aOfTheUtf16Name) {
    // FNV-1a 64 over the UTF-16LE bytes of the name, as signed integers,
    // computed apart from this code.
    struct Case {
        const char* Name;
        Int64 Code;
    };
    // The empty name shows the starting value of the hash, read as a signed number. The names
    // outside ASCII matter because hashing UTF-8 bytes would give other codes; the last of them is
    // a surrogate pair, four bytes in UTF-16.
    const Case cases[] = {
        {"Db.Lock", -1870638519899064226},
        {"Server.Unknown", 175095551218862214},
        {"a", 620337896427418084},
        {"Auth.Denied", -1750866836617320812},
        {"\xD8\xAE\xD8\xB7\xD8\xA3.\xD9\x82\xD9\x81\xD9\x84", 6016162247705362442},
        {"\xF0\x9F\x98\x80", -893383916410108534},
        {"", -3750763034362895579},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(HashStringHelper::Hash(c.Name), c.Code);
        auto reply = NewObject();
        TJO::WriteError(reply.get(), c.Name, "m");
        const std::string text = Text(reply.get());
        // The comma after the number makes sure that the whole code matches and not just its
        // leading digits.
        EXPECT_NE(text.find("\"code\":" + rtl::IntToStr(c.Code) + ","), std::string::npos) << text;
        const auto back = Parse(text);
        // Most of these codes are far beyond 2^53, so reading them back also proves that they are
        // not rounded on the way.
        EXPECT_EQ(TJV::GetAsInt64(back.get(), "errors[0].code"), c.Code);
    }
}

TEST(pmpClassesJson, ErrorEnvelopeCollectsErrorsUnderOneReturn) {
    auto reply = NewObject();
    TJO::WriteError(reply.get(), "Db.Lock", "Busy");
    EXPECT_TRUE(TJO::IsError(reply.get()));
    EXPECT_EQ(TJO::ErrorsMsg(reply.get()), "Busy");
    EXPECT_EQ(Text(reply.get()),
              R"({"return":"errors","errors":[{"code":-1870638519899064226,"name":"Db.Lock","message":"Busy"}]})");
    // With a message alone the error takes the name Server.Unknown, and the code is the hash of
    // that name.
    TJO::WriteError(reply.get(), "Just a message");
    TJO::WriteError(reply.get(), "Stock.Low", "Only %d left of %s", {3, "bolts"});
    // An empty message is left out of the error, and the fourth argument becomes its action.
    TJO::WriteError(reply.get(), "Auth.Denied", "", "login");
    // However many errors are written, the reply keeps two members, "return" and "errors".
    EXPECT_EQ(reply->Count(), 2);
    EXPECT_EQ(TJO::Errors(reply.get())->Count(), 4);
    // A carriage return separates the messages. The fourth error has none but still gets its
    // place, hence the one at the end.
    EXPECT_EQ(TJO::ErrorsMsg(reply.get()), "Busy\rJust a message\rOnly 3 left of bolts\r");
    EXPECT_EQ(TJV::GetAsString(reply.get(), "errors[1].name"), "Server.Unknown");
    EXPECT_EQ(TJV::GetAsInt64(reply.get(), "errors[1].code"), 175095551218862214);
    EXPECT_EQ(TJV::GetAsString(reply.get(), "errors[3]"),
              R"({"code":-1750866836617320812,"name":"Auth.Denied","action":"login"})");
    // A text does not fit %d, and the failed conversion reaches the caller.
    EXPECT_THROW(TJO::WriteError(reply.get(), "X", "%d", {"text"}), EConvertError);

    // Gives the same envelope as text in one step, without an object to hold.
    EXPECT_EQ(pmpClasses::JsonErr("Db.Lock", "Busy"),
              R"({"return":"errors","errors":[{"code":-1870638519899064226,"name":"Db.Lock","message":"Busy"}]})");
    EXPECT_FALSE(TJO::IsError(NewObject().get()));
    EXPECT_EQ(TJO::ErrorsMsg(NewObject().get()), "");
}

TEST(pmpClassesJson, ErrorEnvelopeReplacesMembersOfTheWrongKind) {
    // A reply that already carries "return" and a non-array "errors" ends
    // with one of each, so that readers find the errors written.
    const auto parsed = Parse(R"({"return": "ok", "errors": "none", "data": 1})");
    // The cast holds because the literal above is an object; parsed keeps the ownership.
    auto* reply = static_cast<TJSONObject*>(parsed.get());
    TJO::WriteError(reply, "Db.Lock", "Busy");
    // Both members are replaced where they stood, and "data" is untouched.
    EXPECT_EQ(Text(reply),
              R"({"return":"errors","errors":[{"code":-1870638519899064226,"name":"Db.Lock","message":"Busy"}],)"
              R"("data":1})");
    EXPECT_EQ(TJO::ErrorsMsg(reply), "Busy");
}

TEST(pmpClassesJson, NoticesJoinWithATab) {
    auto reply = NewObject();
    TJO::WriteNotice(reply.get(), "A");
    // An empty notice adds neither text nor a tab once there is one, so the result is A and B with
    // a single tab between them.
    TJO::WriteNotice(reply.get(), "");
    TJO::WriteNotice(reply.get(), "B");
    EXPECT_EQ(TJV::GetAsString(reply.get(), "notice-message"), "A\tB");
    EXPECT_EQ(reply->Count(), 1);
    auto json = NewObject();
    // A notice that is itself JSON is stored as that value and not as a quoted text.
    TJO::WriteNotice(json.get(), "[1,2]");
    EXPECT_EQ(Text(json.get()), R"({"notice-message":[1,2]})");
    auto empty = NewObject();
    // On an object without a notice the empty one still creates the member, with null as its
    // value.
    TJO::WriteNotice(empty.get(), "");
    EXPECT_EQ(Text(empty.get()), R"({"notice-message":null})");
}

TEST(pmpClassesJson, ForceReplacesAndNameExistsIgnoresCase) {
    auto object = NewObject();
    // The answer tells whether a member was replaced. Names are compared with case here, so "A"
    // joins "a" instead of replacing it.
    EXPECT_FALSE(TJO::Force(object.get(), "a", pmpClasses::NewJsonNumber(Int64{1})));
    EXPECT_TRUE(TJO::Force(object.get(), "a", rtl::New<TDON_String>(nullptr, "x")));
    EXPECT_FALSE(TJO::Force(object.get(), "A", pmpClasses::NewJsonNumber(Int64{2})));
    EXPECT_EQ(Text(object.get()), R"({"a":"x","A":2})");
    EXPECT_TRUE(TJO::NameExists(object.get(), "a"));
    EXPECT_TRUE(TJO::NameExists(object.get(), "A"));
    EXPECT_FALSE(TJO::NameExists(object.get(), ""));
    EXPECT_FALSE(TJO::NameExists(object.get(), "b"));
}

TEST(pmpClassesJson, ArrayHelpersSumFindAndClear) {
    const auto parsed = Parse(R"([{"id": 1, "n": 2, "amount": 1.5, "name": "Alpha"},
                                  {"id": 2, "n": "x", "amount": "2.25", "name": "beta"},
                                  {"id": 1, "n": 2147483647, "amount": 10},
                                  {"id": 0}])");
    auto* array = static_cast<TJSONArray*>(parsed.get());
    // The sum wraps around: 2 + 0 for "x" + 2147483647 is one more than 2^31, which as an Integer
    // is the smallest value plus 1.
    EXPECT_EQ(TJSONArrayHelper::SumInt(array, "n"), std::numeric_limits<Integer>::min() + 1);
    EXPECT_EQ(TJSONArrayHelper::SumCur(array, "amount"), Currency::FromRaw(137500));
    // Adds up only the elements whose id is 1, 1.5 + 10 = 11.5; without that condition the sum is
    // 13.75.
    EXPECT_EQ(TJSONArrayHelper::SumCur(array, "id", 1, "amount"), Currency::FromRaw(115000));
    // The id 0 is left out, while the repeated 1 stays.
    EXPECT_EQ(TJSONArrayHelper::EnumData(array, "id"), (std::vector<Int64>{1, 2, 1}));
    // Texts are compared without regard to case, and the element itself is returned, still owned
    // by the array.
    EXPECT_EQ(TJSONArrayHelper::Find(array, "name", "BETA"), array->Item(1));
    EXPECT_EQ(TJSONArrayHelper::Find(array, "name", "gamma"), nullptr);
    EXPECT_EQ(TJSONArrayHelper::Last(array), array->Item(3));
    TJSONArrayHelper::AddJsonObject(array);
    EXPECT_TRUE(TJSONArrayHelper::AsString(array).ends_with("{\"id\":0},{}]"));
    TJSONArrayHelper::Clear(array);
    EXPECT_TRUE(TJSONArrayHelper::IsEmpty(array));
    EXPECT_TRUE(TJSONArrayHelper::IsEmpty(nullptr));
    // An empty array gives an empty text here and not "[]".
    EXPECT_EQ(TJSONArrayHelper::AsString(array), "");
    EXPECT_EQ(TJSONArrayHelper::Last(array), nullptr);
}

TEST(pmpClassesJson, CellsAnswerTheDataOfANameWithCase) {
    const auto parsed = Parse(R"([{"name": "Total", "text": "t", "data": 9007199254740993},
                                  {"name": "total", "data": 5}, {"name": "Total", "data": 7}])");
    const auto* cells = static_cast<const TJSONCells*>(parsed.get());
    // The first cell named exactly Total answers, so its data is returned and not the 7 of the
    // later one. A name that is not found gives 0.
    EXPECT_EQ(TJSONCellsHelper::DataOf(cells, "Total"), 9007199254740993);
    EXPECT_EQ(TJSONCellsHelper::DataOf(cells, "total"), 5);
    EXPECT_EQ(TJSONCellsHelper::DataOf(cells, "TOTAL"), 0);
}

TEST(pmpClassesJson, HandlersRunOnlyForJson) {
    struct Case {
        const char* Text;
        bool Json;
    };
    const Case cases[] = {{"", false}, {"abc", false}, {"{\"a\":", false}, {"[1]", true}, {"7", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        int values = 0;
        int elses = 0;
        // Exactly one of the two handlers runs, and the result tells which: true for the value
        // handler.
        EXPECT_EQ(pmpClasses::JsonHandle(
                      c.Text, [&](TJSONValue* value) { values += value != nullptr; }, [&] { ++elses; }),
                  c.Json);
        EXPECT_EQ(values, c.Json ? 1 : 0);
        EXPECT_EQ(elses, c.Json ? 0 : 1);
    }
    std::unique_ptr<TJSONValue> kept;
    // A handler that takes the unique_ptr by reference can move the value out and keep it after
    // the call.
    EXPECT_TRUE(pmpClasses::JsonHandle("[1, 2]", [&](std::unique_ptr<TJSONValue>& value) { kept = std::move(value); }));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Text(kept.get()), "[1,2]");
    int objects = 0;
    EXPECT_TRUE(pmpClasses::JsonHandleObject("{}", [&](TJSONObject*) { ++objects; }));
    // Valid JSON of the wrong kind skips the handler and answers false, so only two of the four
    // calls count.
    EXPECT_FALSE(pmpClasses::JsonHandleObject("[]", [&](TJSONObject*) { ++objects; }));
    EXPECT_TRUE(pmpClasses::JsonHandleArray("[]", [&](TJSONArray*) { ++objects; }));
    EXPECT_FALSE(pmpClasses::JsonHandleArray("{}", [&](TJSONArray*) { ++objects; }));
    EXPECT_EQ(objects, 2);
}

TEST(pmpClassesJson, ObjectsFromNamesAndValues) {
    // An empty value and a name without a value are both left out.
    EXPECT_EQ(pmpClasses::BuildJsonString({"a", "b", "c"}, {"x", ""}), R"({"a":"x"})");
    // When nothing remains the result is an empty text and not "{}", so a caller can test it for
    // emptiness.
    EXPECT_EQ(pmpClasses::MakeJsonString({"a", "b", "c"}, {TValue::From(Integer{0}), TValue::From(std::string())}), "");
    EXPECT_EQ(pmpClasses::MakeJsonString(
                  {"a", "b", "c"}, {TValue::From(Integer{5}), TValue::From(std::string("t")), TValue::From(true)}),
              R"({"a":5,"b":"t","c":true})");
    // Values beyond the last name are ignored.
    EXPECT_EQ(pmpClasses::MakeJsonString({"a"}, {TValue::From(Integer{1}), TValue::From(Integer{2})}), R"({"a":1})");
}

TEST(pmpClassesJson, StreamsCarryTheCompactTextInEitherEncoding) {
    const auto value = Parse(R"({"a": [1, "x\u00e9"], "b": {"c": null}})");
    const std::string compact = Text(value.get());
    EXPECT_EQ(compact, "{\"a\":[1,\"x\xC3\xA9\"],\"b\":{\"c\":null}}");
    TBytesStream utf8;
    TJV::SaveToStream(value.get(), utf8, true);
    // Only the first Size() bytes are compared, since the buffer may be larger than what was
    // written.
    EXPECT_EQ(std::string(utf8.Bytes().begin(), utf8.Bytes().begin() + utf8.Size()), compact);
    TBytesStream utf16;
    TJV::SaveToStream(value.get(), utf16, false);
    const TBytes expected = rtl::Utf8ToUtf16LEBytes(compact);
    EXPECT_EQ(utf16.Size(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(TBytes(utf16.Bytes().begin(), utf16.Bytes().begin() + utf16.Size()), expected);
    // The builder starts with foreign text to show that AsBytes does not let it into the result,
    // and it is used twice without being cleared in between.
    std::string builder = "scratch";
    EXPECT_EQ(TJV::AsBytes(value.get(), builder, false), expected);
    EXPECT_EQ(TJV::AsBytes(value.get(), builder, true), TBytes(compact.begin(), compact.end()));

    TStringStream input("[1, 2] trailing");
    // Position 4 is the character 2, so reading one byte from there gives the number 2.
    input.SetPosition(4);
    EXPECT_EQ(Text(TJV::CreateFromStream(input, 1).get()), "2");
    input.SetPosition(3);
    // A size of 0 reads from the start whatever the position is. The text after the array makes
    // the whole invalid, and the answer is null.
    EXPECT_EQ(TJV::CreateFromStream(input, 0), nullptr); // the whole stream, trailing text and all
    TStringStream whole("{\"k\": 1}");
    whole.SetPosition(5);
    EXPECT_EQ(Text(TJV::CreateFromStream(whole, 0).get()), R"({"k":1})");
    int calls = 0;
    whole.SetPosition(0);
    TJV::ProcessFromStream(whole, 0, [&](TJSONValue*) { ++calls; });
    // Either handler would add 1, this one through the value of k, so a total of 1 means that only
    // one of the two calls reached its handler.
    TJV::ProcessFromStream(whole, whole.Size(), [&](TJSONValue* v) { calls += TJV::GetAsInteger(v, "k"); });
    EXPECT_EQ(calls, 1);
}

TEST(pmpClassesJson, AsManagedParamsFlattensByPath) {
    const auto value = Parse(R"({"a": {"b": 1}, "c": [{"d": 2}, 3], "e": null, "f": "x", "g": [], "h": 1.50})");
    const TManagedParams params = TJV::AsManagedParams(value.get());
    std::vector<std::string> lines;
    for (const TManagedParam& pair : params.Pairs())
        lines.push_back(pair.NameValue());
    // Array elements are named Items with their index, joined to the path by dots. An empty array
    // leaves no entry, null becomes the text null, and 1.50 keeps its last zero.
    EXPECT_EQ(lines, (std::vector<std::string>{"a.b=1", "c.Items0.d=2", "c.Items1=3", "e=null", "f=x", "h=1.50"}));
    // A plain value has no path, so its name is empty.
    EXPECT_EQ(TJV::AsManagedParams(Parse("7").get()).Pairs().front().NameValue(), "=7");
}

TEST(pmpClassesJson, CellsGiveTheirParameters) {
    const auto cells = Parse(R"([{"name": "_Param_", "text": "From", "data": 20240101},
        {"name": "Other", "text": "x", "data": 1}, {"name": "_Param_", "text": "To", "data": "end"},
        {"name": "_param_", "text": "no", "data": 2}])");
    // Only cells named exactly _Param_ count; their text becomes the name and their data the
    // value. The cell in small letters is passed over, which leaves two.
    TManagedParams params = TJSONCellsHelper::EnumParams(static_cast<const TJSONCells*>(cells.get()));
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.GetData("From").AsString(), "20240101");
    EXPECT_EQ(params.GetData("To").AsString(), "end");
}

TEST(pmpClassesJson, FormatedIndentsByTwo) {
    const auto value = Parse(R"({"a": [1, {}], "b": {"c": "d"}, "e": []})");
    // Empty objects and arrays stay on one line, while every filled one puts each member on a line
    // of its own.
    EXPECT_EQ(TJV::Formated(value.get()), "{\n  \"a\": [\n    1,\n    {}\n  ],\n  \"b\": {\n    \"c\": \"d\"\n  },\n"
                                          "  \"e\": []\n}");
}

TEST(pmpClassesJson, NumbersKeepTheirText) {
    auto number = rtl::New<TJSONNumber>(nullptr, "1.50");
    EXPECT_EQ(number->GetAsString(), "1.50");
    EXPECT_DOUBLE_EQ(number->Value(), 1.5);
    number->SetAsInt64(-9007199254740993);
    EXPECT_EQ(number->GetAsInt64(), -9007199254740993);
    // Raw 5 is five ten-thousandths, written in plain decimals without an exponent.
    number->SetAsCurrency(Currency::FromRaw(5));
    EXPECT_EQ(number->GetAsString(), "0.0005");
    // Setting a text that is no number stores 0, whereas the constructor raises for one.
    number->SetAsString("abc");
    EXPECT_EQ(number->GetAsString(), "0");
    EXPECT_THROW(rtl::New<TJSONNumber>(nullptr, "1,5"), EConvertError);
    // NaN gives no number at all, so callers have to expect null.
    EXPECT_EQ(pmpClasses::NewJsonNumber(std::nan("")), nullptr);
}

} // namespace
