/*
 * Checks the conversions between database fields, JSON, typed values and statement parameters.
 * Rows are built in memory from columns and variants, so most tests need no server; the last one
 * sends a JSON number through a PostgreSQL timestamp column and back. Date-times run through all
 * of it: JSON and managed parameters carry them as Unix seconds, typed values as day counts. When
 * parameters are filled from JSON, the data type set on a parameter beforehand decides how a
 * number is read.
 */
#include "framework/database/prmDB.h"

#include "framework/database/tests/prmDBTesting.h"

#include <gtest/gtest.h>

#include <string>

using prmdbtest::TPGDatabase;

namespace {

// A row of fields over columns of the given kinds, holding the given values
// (null for a Null variant).
struct TRow {
    // Has to stay above Fields, which is given its address on construction and so must be created
    // after it and destroyed before it.
    TkvcColumns Columns;
    TkvcVariantFields Fields{&Columns};

    // Adds the column and its value together, so the two stay in step and a field's index is the
    // order of the calls. Returning the row lets calls be chained.
    TRow& Add(const std::string& Name, TkvDataType Type, const Variant& Value) {
        Fields.Add(Columns.Add(Name, Type), Value);
        return *this;
    }
};

// The converted value is owned by a temporary that lives until the end of the full expression, so
// JsonText can still read it through get().
std::string JsonOf(const TkvcField& Field) {
    return pmpClasses::JsonText(prmDB::AsJsonValue(Field).get());
}

} // namespace

// A text that parses as a JSON object or array is embedded as JSON. One that only begins like it,
// such as "[1,", stays a quoted string, and an empty text becomes null.
TEST(prmDBConvert, FieldsBecomeJsonValuesByTheirKind) {
    struct TCase {
        TkvDataType Type;
        Variant Value;
        const char* Json;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not pass through
    // one. Date-times count seconds from day 25569, 1 January 1970: that day gives 0, a second
    // later gives 1, and day 0 gives -25569 * 86400 = -2209161600. A dtBig number is written as a
    // quoted string with all its digits.
    const TCase cases[] = {
        {dtDate, Variant::Null(), "null"},
        {dtString, Variant(std::string()), "null"},
        {dtBoolean, Variant(true), "true"},
        {dtInteger, Variant(42), "42"},
        {dtInteger, Variant(Int64(9007199254740993)), "9007199254740993"},
        {dtInteger, Variant(Int64(INT64_MIN)), "-9223372036854775808"},
        {dtCurrency, Variant(Currency::FromDouble(1.25)), "1.25"},
        {dtFloat, Variant(0.5), "0.5"},
        {dtDateTime, Variant(TDateTime(25569.0)), "0"},
        {dtDateTime, Variant(TDateTime(25569.0 + 1.0 / 86400)), "1"},
        {dtDate, Variant(TDateTime(0.0)), "-2209161600"},
        {dtBig, Variant(std::string("12345678901234567")), "\"12345678901234567\""},
        {dtString, Variant(std::string(R"({"x":[1,2]})")), R"({"x":[1,2]})"},
        {dtMemo, Variant(std::string("[1,")), "\"[1,\""},
        {dtString, Variant(std::string("{a")), "\"{a\""},
        {dtUUID, Variant(std::string("plain")), "\"plain\""},
    };
    for (const TCase& c : cases) {
        TRow row;
        row.Add("f", c.Type, c.Value);
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(JsonOf(*row.Fields.Items(0)), c.Json);
    }
}

TEST(prmDBConvert, ANullDateIsJsonNullButTheZeroDateAsManagedParams) {
    TRow row;
    row.Add("d", dtDate, Variant::Null()).Add("t", dtString, Variant(std::string("a")));
    EXPECT_EQ(pmpClasses::JsonText(prmDB::AsJsonObject(row.Fields).get()), R"({"d":null,"t":"a"})");
    TManagedParams params = prmDB::AsManagedParams(row.Fields);
    // Managed parameters have no null here: the null date counts as day 0, which lies 25569 days
    // before 1970.
    EXPECT_EQ(params.GetData("d").AsString(), "-2209161600");
    EXPECT_EQ(params.GetData("d").AsInt64(), -2209161600LL);
    // Read back through Unix seconds: the empty date.
    EXPECT_EQ(rtl::UnixToDateTime(params.GetData("d").AsInt64(), true).Value, 0.0);
    EXPECT_EQ(params.GetData("t").AsString(), "a");
}

TEST(prmDBConvert, FieldsBecomeTypedValues) {
    TRow row;
    row.Add("n", dtInteger, Variant(7))
        .Add("b", dtBoolean, Variant(true))
        .Add("d", dtDateTime, Variant(TDateTime(45000.5)))
        .Add("s", dtString, Variant(std::string()))
        .Add("z", dtFloat, Variant::Null());
    prmDB::TTypedValues values = prmDB::AsValueArray(row.Fields);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0].AsInteger(), 7);
    EXPECT_TRUE(values[1].AsBoolean());
    // The value keeps its date-time type and its day count, 45000.5; it is not turned into Unix
    // seconds as in JSON.
    EXPECT_EQ(values[2].TypeInfo()->Name, "TDateTime");
    EXPECT_EQ(values[2].AsExtended(), 45000.5);
    // An empty text and a null both give an empty value, so the two cannot be told apart
    // afterwards.
    EXPECT_TRUE(values[3].IsEmpty());
    EXPECT_TRUE(values[4].IsEmpty());
    TRow wide;
    // Above 2147483647, the largest 32-bit integer, so the value must be kept in 64 bits.
    wide.Add("id", dtInteger, Variant(Int64(3000000000)));
    EXPECT_EQ(prmDB::AsValue(*wide.Fields.Items(0)).AsInt64(), 3000000000LL);
    // The check inside the callback proves nothing if the callback is never run; this flag shows
    // that it was.
    bool called = false;
    TRow json;
    json.Add("j", dtString, Variant(std::string("[1]")));
    EXPECT_TRUE(prmDB::JsonDelegate(*json.Fields.Items(0), [&](TJSONValue* Value) {
        called = true;
        EXPECT_EQ(pmpClasses::JsonText(Value), "[1]");
    }));
    EXPECT_TRUE(called);
}

TEST(prmDBConvert, JsonFillsParametersByName) {
    TkvcVariantParams params;
    // d and n receive the same number, 1700000000. Only their data types differ, and these have to
    // be set before loading: d becomes a date-time and n stays a number.
    params.Require("d")->SetDataType(dtDateTime);
    params.Require("n")->SetDataType(dtInteger);
    // The dot leads into a nested object: "m.a" takes the member a of m, while "m" takes the whole
    // object as JSON text.
    params.Require("m.a");
    params.Require("m");
    params.Require("flag");
    params.Require("gone");
    params.Require("nothing");
    std::unique_ptr<TJSONValue> data =
        pmpClasses::ParseJSONValue(R"({"d":1700000000,"n":1700000000,"m":{"a":[1,2]},"flag":true,"nothing":null})");
    // Set beforehand to show that a name absent from the data clears its parameter instead of
    // leaving the old value.
    params.Require("gone")->SetValue(Variant(5));
    prmDB::LoadParams(params, data.get());
    // The seconds are read as UTC with no shift to local time, so the result is the same in every
    // time zone.
    EXPECT_EQ(kvFields::ReadAsDateTime(params.Param("d")).Value,
              rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0).Value);
    EXPECT_EQ(params.Param("n")->GetValue().AsString(), "1700000000");
    EXPECT_EQ(params.Param("m.a")->GetValue().AsString(), "[1,2]");
    EXPECT_EQ(params.Param("m")->GetValue().AsString(), R"({"a":[1,2]})");
    EXPECT_EQ(params.Param("flag")->GetValue().AsBoolean(), true);
    EXPECT_TRUE(kvFields::ReadIsNull(params.Param("gone")));
    EXPECT_TRUE(kvFields::ReadIsNull(params.Param("nothing")));

    // An array as the data clears every parameter.
    std::unique_ptr<TJSONValue> array = pmpClasses::ParseJSONValue(R"([{"n":1}])");
    // The object inside the array has an n, but it is not searched. The parameters still hold
    // values from the first load, so the nulls below come from this call.
    prmDB::LoadParams(params, array.get());
    for (TkvcParam* param : params)
        EXPECT_TRUE(kvFields::ReadIsNull(param)) << param->Name();
}

TEST(prmDBConvert, TypedValuesFillParametersByPosition) {
    // Two enumerations of two values each. The one named boolean is stored as a Boolean, the other
    // by the name of its value. They are static so that the addresses given to the values stay
    // valid.
    static const TTypeInfo lowerBoolean = rtl::MakeEnumTypeInfo("boolean", {"no", "yes"});
    static const TTypeInfo colour = rtl::MakeEnumTypeInfo("TColour", {"red", "green"});
    TkvcVariantParams params;
    // The order of these names is what matters, since values are matched by position. There are
    // nine parameters and eight values below, so x gets none.
    for (const char* name : {"i", "b", "e", "c", "f", "d", "l", "s", "x"})
        params.Require(name);
    params.Param("x")->SetValue(Variant(std::string("kept")));
    prmDB::LoadParams(params, {TValue::From(Integer(3)), TValue::FromOrdinal(&lowerBoolean, 1),
                               TValue::FromOrdinal(&colour, 1), TValue::From(Currency::FromDouble(2.5)),
                               TValue::From(0.25), TValue::FromFloat(rtl::DateTypeInfo(), 45000),
                               TValue::From(Int64(5000000000)), TValue::From(std::string("t"))});
    EXPECT_EQ(params.Param("i")->GetValue().AsInteger(), 3);
    // Written as a Boolean (the layer stores 1), not as the name "yes".
    EXPECT_TRUE(kvFields::ReadAsBoolean(params.Param("b")));
    EXPECT_EQ(params.Param("b")->GetValue().AsInteger(), 1);
    EXPECT_EQ(params.Param("e")->GetValue().AsString(), "green");
    EXPECT_EQ(kvFields::ReadAsCurrency(params.Param("c")), Currency::FromDouble(2.5));
    EXPECT_EQ(kvFields::ReadAsDouble(params.Param("f")), 0.25);
    // A typed date is already a day count and is taken over unchanged, unlike a JSON number, which
    // would be read as seconds.
    EXPECT_EQ(kvFields::ReadAsDateTime(params.Param("d")).Value, 45000.0);
    EXPECT_EQ(kvFields::ReadAsInt64(params.Param("l")), 5000000000LL);
    EXPECT_EQ(kvFields::ReadAsString(params.Param("s")), "t");
    // Fewer values than parameters leave the rest as they were.
    EXPECT_EQ(kvFields::ReadAsString(params.Param("x")), "kept");
    // An empty value clears.
    prmDB::LoadParams(params, {TValue()});
    EXPECT_TRUE(kvFields::ReadIsNull(params.Param("i")));

    // More values than parameters: the index error at the first missing one,
    // the ones before written.
    TkvcVariantParams two;
    two.Require("a");
    two.Require("b");
    EXPECT_ANY_THROW(
        prmDB::LoadParams(two, {TValue::From(Integer(1)), TValue::From(Integer(2)), TValue::From(Integer(3))}));
    EXPECT_EQ(kvFields::ReadAsInteger(two.Param("b")), 2);
}

TEST(prmDBConvert, AJsonNumberReachesATimestampColumnAsUnixSeconds) {
    KV_REQUIRE_PG();
    TPGDatabase db;
    db.Execute(R"(create table "Stamps" ("At" timestamp, "N" integer))");
    std::unique_ptr<TkvcSQLTransaction> tr = db.Connection->CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = tr->CreateCommand(R"(insert into "Stamps" values (?At, ?N))");
    command->Prepare();
    // LoadParams goes by the parameter's type, so this must come before it; otherwise nothing
    // would mark the number as a point in time.
    command->Param("At")->SetDataType(dtDateTime);
    std::unique_ptr<TJSONValue> data = pmpClasses::ParseJSONValue(R"({"At":1700000000,"N":12})");
    prmDB::LoadParams(*command, data.get());
    command->Execute();
    // The server turns the column into text itself, so this checks the stored timestamp and not
    // the client's way of reading it.
    EXPECT_EQ(db.Scalar(R"(select "At"::text || '/' || "N" from "Stamps")"), "2023-11-14 22:13:20/12");

    // And back: the date-time column as Unix seconds in JSON and params.
    std::unique_ptr<TkvcSQLCommand> select = tr->CreateCommand(R"(select "At", "N" from "Stamps")");
    // Fields() is read from the current row, so the test stops here if the statement returned
    // none.
    ASSERT_TRUE(select->Execute(true));
    EXPECT_EQ(pmpClasses::JsonText(prmDB::AsJsonObject(*select->Fields()).get()), R"({"At":1700000000,"N":12})");
}
