#pragma once

// The kit of the record tests of the modules: for a record of the tables of a
// firm database (a type with Table(), Create(...) from a command, a bag, a
// JSON object and a key, and LoadData), one generated row of its table with
// values at the edges of each column's type in the forms a command, a JSON
// object and a bag take; the record with some fields emptied; the row
// inserted; and ExpectLoadersAgree, the check that every source gives the
// same record, that nulls read as empty fields and that a partial source
// fills only its own.
//
// The row knows the member types of the core's records (Integer, Int64,
// Currency, double, bool, TDateTime, std::string). A module's values come
// through a policy (TPlainRecordValues or a type derived from it): a text
// column's literal of its own (TextLiteral), and the values of member types
// of the module's own (OtherValue, called for any other type).

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/params/pmpClasses.h"
#include "framework/params/pmpClassesJson.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlExceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace vqetest {

inline std::string SqlQuoted(const std::string& Text) {
    std::string quoted = "'";
    for (char c : Text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

inline std::string JsonQuoted(const std::string& Text) {
    std::string quoted = "\"";
    for (char c : Text)
        quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
}

inline std::string TimestampText(TDateTime Value) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Value);
}

// A money value as decimal text with its four decimals.
inline std::string MoneyText(Currency Value) {
    const Int64 raw = Value.Raw();
    const uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    return (raw < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

// One column's value in each source's form.
struct TValueForms {
    std::string Sql;
    std::string Json; // a JSON value's text
    std::string Param;
};

// One row of a record's table: the record it gives and each column's forms.
template <typename TRec> struct TRecordRow {
    TRec Expected;
    std::vector<TValueForms> Values;
};

// The columns of a relation and their SQL types, by name; Kind "" when there is no such relation.
struct TRelation {
    std::string Kind; // pg_class.relkind: "r" table, "v" view
    std::map<std::string, std::string> Types;
};

inline TRelation DescribeRelation(TkvcSQLConnection& Connection, const std::string& Name) {
    TRelation relation;
    const std::string kind =
        Scalar(Connection, "select relkind::text from pg_class where relname = " + SqlQuoted(Name) +
                               " and relnamespace = 'public'::regnamespace");
    relation.Kind = kind == "<no row>" ? std::string() : kind;
    std::unique_ptr<TkvcSQLTransaction> transaction = Connection.CreateTransaction();
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select attname::text, format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
        "(select oid from pg_class where relname = ?Name and relnamespace = 'public'::regnamespace) "
        "and attnum > 0 and not attisdropped");
    kvFields::WriteAsString(command->Param("Name"), Name);
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        relation.Types[kvFields::ReadAsString(command->Fields()->Items(0))] =
            kvFields::ReadAsString(command->Fields()->Items(1));
    return relation;
}

// The values of a module whose records hold only the core's member types.
// A module's policy derives from it: TextLiteral gives a text column's
// literal of its own; OtherValue(value, forms, type, index) fills a member
// of a type of the module's own (needed only when its records have one).
struct TPlainRecordValues {
    // The literal of the text column of this name in place of the generated one, if any.
    std::optional<std::string> TextLiteral(const std::string& /*Column*/) const { return std::nullopt; }
};

// A row of the record's table with values at the edges of each column's type
// (32-bit extremes, 64-bit ids past the doubles' exact integers, 2^40 + 1 for
// 64-bit keys, money at its range's ends, Arabic text with quotes, seconds in
// the dates), in the form each source takes. Doubles have at most four
// decimals, as every source then keeps them. Booleans alternate true and
// false, each in another spelling.
template <typename TRec, typename TValues = TPlainRecordValues>
TRecordRow<TRec> MakeRecordRow(TkvcSQLConnection& Connection, const TRelation& Relation,
                               const TValues& Values = TValues()) {
    TRecordRow<TRec> row;
    int booleans = 0;
    const auto& columns = TRec::Table().Columns;
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string name = columns[i].Name;
        const auto found = Relation.Types.find(name);
        const std::string type = found == Relation.Types.end() ? std::string() : found->second;
        TValueForms forms;
        std::visit(
            [&](auto Member) {
                auto& value = row.Expected.*Member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, Integer>) {
                    value = type == "smallint" ? 30000 + Integer(i)
                            : i % 2 == 0       ? 2147483647 - Integer(i)
                                               : -2147483647 + Integer(i);
                    forms = {std::to_string(value), std::to_string(value), std::to_string(value)};
                } else if constexpr (std::is_same_v<T, Int64>) {
                    if (type == "integer")
                        value = 2000000000 + Int64(i);
                    else if (i == 0)
                        value = (Int64(1) << 40) + 1;
                    else
                        value = (i % 3 == 2 ? -1 : 1) * (9007199254740993LL + 2 * Int64(i));
                    forms = {std::to_string(value), std::to_string(value), std::to_string(value)};
                } else if constexpr (std::is_same_v<T, Currency>) {
                    // The ends of the money range, or of a narrower numeric(p,4) column.
                    Int64 top = Currency::MaxRaw;
                    int precision = 0, scale = 0;
                    if (std::sscanf(type.c_str(), "numeric(%d,%d)", &precision, &scale) == 2 && precision < 19) {
                        top = 1;
                        for (int digit = 0; digit < precision; ++digit)
                            top *= 10;
                        top -= 1;
                    }
                    value = Currency::FromRaw(i % 2 == 0 ? top - Int64(i) : -top + Int64(i));
                    const std::string text = MoneyText(value);
                    forms = {text, text, text};
                } else if constexpr (std::is_same_v<T, double>) {
                    value = (i % 2 == 0 ? 1.0 : -1.0) * (3.0 + double(i) + 0.8125);
                    char text[64];
                    std::snprintf(text, sizeof text, "%.4f", value);
                    forms = {text, text, text};
                } else if constexpr (std::is_same_v<T, std::string>) {
                    std::string literal;
                    if (std::optional<std::string> own = Values.TextLiteral(name))
                        literal = *own;
                    else if (type == "json" || type == "jsonb")
                        literal = R"({"الاسم": "نص \"مقتبس\" 'ب'", "n": 9007199254740993})";
                    else if (type.size() > 2 && type.substr(type.size() - 2) == "[]")
                        literal = "{3,-1,2147483647}";
                    else
                        literal = "اسم " + std::to_string(i) + " 'مقتبس' \"ب\"" +
                                  (i == 1 && type == "text" ? std::string(600, 'x') : std::string());
                    forms.Sql = SqlQuoted(literal);
                    value = type.empty() ? literal
                                         : Scalar(Connection, "select cast(" + forms.Sql + " as " + type + ")::text");
                    forms.Json = JsonQuoted(value);
                    forms.Param = value;
                } else if constexpr (std::is_same_v<T, bool>) {
                    static const TValueForms spellings[] = {{"true", "true", "Yes"},
                                                            {"false", "false", "x"},
                                                            {"true", "\"T\"", "true"},
                                                            {"false", "\"no\"", "0"}};
                    forms = spellings[booleans % 4];
                    value = booleans % 2 == 0;
                    ++booleans;
                } else if constexpr (std::is_same_v<T, TDateTime>) {
                    if (type == "date")
                        value = rtl::EncodeDate(2024, 2, 29);
                    else
                        value = rtl::EncodeDateTime(2024, 2, 29, Word(i % 24), 59, 58, 0);
                    const std::string unix = std::to_string(rtl::DateTimeToUnix(value, true));
                    forms = {SqlQuoted(TimestampText(value)), unix,
                             i % 2 == 0 ? unix
                                        : rtl::FormatDateTime("yyyy-mm-dd", value) + "T" +
                                              rtl::FormatDateTime("hh:nn:ss", value)};
                } else {
                    // A member type of the module's own.
                    Values.OtherValue(value, forms, type, i);
                }
            },
            columns[i].Member);
        row.Values.push_back(forms);
    }
    return row;
}

// The record with the fields of the columns for which Keep is false emptied.
template <typename TRec, typename TKeep> TRec KeptFields(const TRec& Record, TKeep Keep) {
    TRec kept = Record;
    const auto& columns = TRec::Table().Columns;
    for (size_t i = 0; i < columns.size(); ++i)
        if (!Keep(i))
            std::visit([&](auto Member) { kept.*Member = std::decay_t<decltype(kept.*Member)>(); }, columns[i].Member);
    return kept;
}

// Inserts the row into the record's table, keys and all.
template <typename TRec> void InsertRecordRow(TkvcSQLConnection& Writer, const TRecordRow<TRec>& Row) {
    const std::vector<std::string> names = TRec::Table().ColumnNames();
    std::string columns, literals;
    for (size_t i = 0; i < names.size(); ++i) {
        columns += (i ? ",\"" : "\"") + names[i] + "\"";
        literals += (i ? "," : "") + Row.Values[i].Sql;
    }
    Exec(Writer, "insert into \"" + std::string(TRec::Table().TableName) + "\" (" + columns +
                     ") overriding system value values (" + literals + ")");
}

// The command of the select, executed; a failure fails the test.
inline std::unique_ptr<TkvcSQLCommand> OpenQuery(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    EXPECT_TRUE(command->Execute(true)) << SQL;
    return command;
}

// The record's key, for the records keyed by a number (0 for the others).
template <typename TRec> Int64 KeyOf(const TRec& Record) {
    return std::visit(
        [&](auto Member) -> Int64 {
            if constexpr (std::is_integral_v<std::decay_t<decltype(Record.*Member)>>)
                return Record.*Member;
            else
                return 0;
        },
        TRec::Table().Columns.front().Member);
}

// Inserts the row into the record's table (or selects it as literals under a
// view's column names) and checks that every loader gives the same record:
// the row from a command, a bag (clearing the bookkeeping fields), a JSON
// object and its key; that nulls, null members and a bag without the names
// read as empty fields; that a partial select, bag or object fills only its
// own fields; and that a key no row has gives an empty record, also over a
// record that held one.
template <typename TRec, typename TValues = TPlainRecordValues>
void ExpectLoadersAgree(TkvcSQLConnection& Writer, TkvcSQLTransaction& Transaction, const TValues& Values = TValues()) {
    const auto& table = TRec::Table();
    const std::string name = table.TableName;
    SCOPED_TRACE(name);
    const TRelation relation = DescribeRelation(Writer, name);
    ASSERT_TRUE(relation.Kind == "r" || relation.Kind == "v") << "no relation " << name;
    const TRecordRow<TRec> row = MakeRecordRow<TRec>(Writer, relation, Values);
    const std::vector<std::string> names = table.ColumnNames();
    std::string source = "\"" + name + "\"";
    if (relation.Kind == "r") {
        InsertRecordRow(Writer, row);
    } else {
        // A view shows what its tables hold: read the literals under its column names.
        std::string aliased;
        for (size_t i = 0; i < names.size(); ++i)
            aliased += (i ? "," : "") + row.Values[i].Sql + " as \"" + names[i] + "\"";
        source = "(select " + aliased + ") v";
    }

    std::unique_ptr<TkvcSQLCommand> command = OpenQuery(Transaction, "select * from " + source);
    EXPECT_EQ(TRec::Create(*command), row.Expected) << "the row";
    TManagedParams params;
    std::string json = "{";
    for (size_t i = 0; i < names.size(); ++i) {
        params.AppendPair(names[i], row.Values[i].Param);
        json += (i ? "," : "") + JsonQuoted(names[i]) + ":" + row.Values[i].Json;
    }
    json += "}";
    TObject held;
    TRec loaded = row.Expected;
    loaded._Hit = 3;
    loaded._Tag = -7;
    loaded._Data = &held;
    loaded.LoadData(params);
    EXPECT_EQ(loaded, row.Expected) << "the bag, and the bookkeeping fields cleared";
    EXPECT_EQ(TRec::Create(params), row.Expected);
    const std::unique_ptr<TJSONValue> object = pmpClasses::ParseJSONValue(json);
    ASSERT_NE(object, nullptr) << json;
    EXPECT_EQ(TRec::Create(object.get()), row.Expected) << json;

    if constexpr (requires { table.KeyFirst; }) {
        EXPECT_EQ(table.KeyFirst, TRec::IsKeyed);
    }
    if constexpr (TRec::IsKeyed) {
        const Int64 key = KeyOf(row.Expected);
        EXPECT_EQ(row.Expected.UID(), std::to_string(key));
        if (relation.Kind == "r") {
            EXPECT_EQ(TRec::Create(Transaction, key), row.Expected) << "by key";
            TRec stale = row.Expected;
            stale = TRec::Create(Transaction, 424242);
            EXPECT_EQ(stale, TRec()) << "a key no row has leaves nothing of the record before";
        }
    } else if constexpr (requires { TRec::Create(Transaction, Int64(1)); }) {
        EXPECT_THROW((void)TRec::Create(Transaction, 1), Exception) << "no key of its own";
    }

    // Nulls in every column, and null members, read as empty fields.
    std::string nulls, nullJson = "{";
    for (size_t i = 0; i < names.size(); ++i) {
        const auto type = relation.Types.find(names[i]);
        nulls += std::string(i ? "," : "") + "cast(null as " +
                 (type == relation.Types.end() ? std::string("text") : type->second) + ") as \"" + names[i] + "\"";
        nullJson += (i ? "," : "") + JsonQuoted(names[i]) + ": null";
    }
    command = OpenQuery(Transaction, "select " + nulls);
    EXPECT_EQ(TRec::Create(*command), TRec()) << "a row of nulls";
    const std::unique_ptr<TJSONValue> nullObject = pmpClasses::ParseJSONValue(nullJson + "}");
    EXPECT_EQ(TRec::Create(nullObject.get()), TRec()) << "null members";
    TManagedParams none;
    EXPECT_EQ(TRec::Create(none), TRec()) << "a bag without any of the names";

    // A select of every other column, with a bookkeeping name beside them; a
    // bag of the others and a JSON object of the first ones.
    std::string oddColumns;
    for (size_t i = 1; i < names.size(); i += 2)
        oddColumns += ", \"" + names[i] + "\"";
    command = OpenQuery(Transaction, "select 5 as \"_Tag\", 9 as \"_Hit\"" + oddColumns + " from " + source);
    const auto odd = [](size_t i) { return i % 2 == 1; };
    const auto even = [](size_t i) { return i % 2 == 0; };
    EXPECT_EQ(TRec::Create(*command), KeptFields(row.Expected, odd)) << "a partial select";
    TManagedParams evenParams;
    std::string oddJson = "{\"_Hit\": 9, \"_Tag\": 5";
    for (size_t i = 0; i < names.size(); ++i)
        if (i % 2 == 0)
            evenParams.AppendPair(names[i], row.Values[i].Param);
        else
            oddJson += "," + JsonQuoted(names[i]) + ":" + row.Values[i].Json;
    oddJson += "}";
    loaded = row.Expected;
    loaded._Hit = 1;
    loaded.LoadData(evenParams);
    EXPECT_EQ(loaded, KeptFields(row.Expected, even)) << "a bag without some names";
    const std::unique_ptr<TJSONValue> oddObject = pmpClasses::ParseJSONValue(oddJson);
    EXPECT_EQ(TRec::Create(oddObject.get()), KeptFields(row.Expected, odd)) << oddJson;
}

// A firm database, a connection that writes past the triggers and foreign
// keys, and a transaction that reads.
struct TRecordDatabase {
    TRecordDatabase() : Made(Firm.Create()) {
        if (!Made) return;
        Writer = Firm.Connect();
        Exec(*Writer, "set session_replication_role = replica");
        Reader = Firm.Connect();
        Transaction = Reader->CreateTransaction();
    }
    TFirmDatabase Firm;
    bool Made;
    std::unique_ptr<TprmPGConnection> Writer;
    std::unique_ptr<TprmPGConnection> Reader;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

} // namespace vqetest
