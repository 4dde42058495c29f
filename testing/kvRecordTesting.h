#pragma once

// The check of a module's table records over its firm database (header only):
// one row per table whose every column holds a value of its own (the edges of
// its type), read back from a command, a bag, JSON and the key, each source
// giving the same record with each column in its field. The firm is the
// module test's own (a vqetest::TModuleFirm: Run, Sql, Connection).
#include "framework/database/prmDB.h"
#include "framework/params/pmpClassesJson.h"

#include "base/db/kvcSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kvtest {

// A list of record types, visited in order.
template <typename... TRecs> struct TRecordList {
    template <typename F> static void Each(F&& Visit) { (Visit.template operator()<TRecs>(), ...); }
};

// A record of a table with a key of its own: made by its key, it has a UID.
template <typename T>
concept KeyedRecord = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};

// The value a column of the one row of its table is given.
struct TRecordCell {
    std::string SQL; // the literal inserted
    Int64 Integer = 0;
    Currency Money;
    double Double = 0;
    TDateTime DateTime;
    std::string Text;
    bool Boolean = false;
};

// How a module's cells differ: the largest numeric its columns hold, the word
// its texts begin with, and whether an array column gets an array.
struct TCellKind {
    Int64 NumericEdge = 999999999999999999LL; // numeric(18, 4)
    std::string Word;
    bool Arrays = false;
};

// The numeric cell of column vIndex: near the edge, the sign alternating.
inline void SetNumericCell(TRecordCell& vCell, Int64 vEdge, Int64 vIndex) {
    const Int64 raw = vEdge - vIndex * 10001;
    vCell.Money = Currency::FromRaw(vIndex % 2 == 0 ? raw : -raw);
    const std::string fraction = std::to_string(raw % 10000);
    vCell.SQL = (vIndex % 2 == 0 ? "" : "-") + std::to_string(raw / 10000) + "." +
                std::string(4 - fraction.size(), '0') + fraction;
}

// The value of column vIndex of type vType (information_schema's data_type):
// the edges of its type, different for each column, so that a column read
// into another's field shows.
inline TRecordCell CellOf(const std::string& vType, size_t vIndex, const TCellKind& vKind) {
    TRecordCell cell;
    const Int64 i = static_cast<Int64>(vIndex);
    if (vType == "integer") {
        cell.Integer = (i % 2 == 0) ? 2147483647 - i : -2147483647 + i;
    } else if (vType == "bigint") {
        cell.Integer = 1099511627777LL + i; // 2^40 + 1 and on
    } else if (vType == "numeric") {
        SetNumericCell(cell, vKind.NumericEdge, i);
    } else if (vType == "double precision") {
        cell.Double = static_cast<double>(i) + 0.25;
        cell.SQL = std::to_string(cell.Double);
    } else if (vType == "timestamp without time zone") {
        cell.DateTime = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0) - static_cast<double>(i);
        cell.SQL = "timestamp '2024-02-29 23:59:58' - interval '" + std::to_string(i) + " days'";
    } else if (vType == "boolean") {
        cell.Boolean = i % 2 == 0;
        cell.SQL = cell.Boolean ? "true" : "false";
    } else if (vType == "ARRAY" && vKind.Arrays) {
        cell.Text = "{" + std::to_string(3 + i) + ",17,42}";
        cell.SQL = "'" + cell.Text + "'";
    } else {
        cell.Text = vKind.Word + " " + std::to_string(i) + " O'Neil";
        cell.SQL = "'" + vKind.Word + " " + std::to_string(i) + " O''Neil'";
    }
    if (cell.SQL.empty()) cell.SQL = std::to_string(cell.Integer);
    return cell;
}

// Each field of Rec holds the value its column was given; the text field of
// the column vIntegerText (if any) holds its integer as decimal text.
template <typename TRec>
void ExpectCells(const TRec& Rec, const std::vector<TRecordCell>& Cells, std::string_view vIntegerText = {}) {
    const auto& columns = TRec::Table().Columns;
    ASSERT_EQ(columns.size(), Cells.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].Name);
        const TRecordCell& cell = Cells[i];
        std::visit(
            [&](auto Member) {
                const auto& value = Rec.*Member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, Integer> || std::is_same_v<T, Int64>)
                    EXPECT_EQ(value, cell.Integer);
                else if constexpr (std::is_same_v<T, Currency>)
                    EXPECT_EQ(value.Raw(), cell.Money.Raw());
                else if constexpr (std::is_same_v<T, double>)
                    EXPECT_EQ(value, cell.Double);
                else if constexpr (std::is_same_v<T, TDateTime>)
                    EXPECT_NEAR(value.Value, cell.DateTime.Value, 1e-9);
                else if constexpr (std::is_same_v<T, bool>)
                    EXPECT_EQ(value, cell.Boolean);
                else if (!vIntegerText.empty() && std::string_view(columns[i].Name) == vIntegerText)
                    EXPECT_EQ(value, std::to_string(cell.Integer)) << "the integer as its decimal text";
                else
                    EXPECT_EQ(value, cell.Text);
            },
            columns[i].Member);
    }
}

inline std::string Joined(const std::vector<std::string>& Names) {
    std::string text;
    for (const std::string& name : Names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

inline std::unique_ptr<TkvcSQLCommand> Select(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    command->Execute(true);
    return command;
}

// Every record of the list reads exactly its table's columns in order and
// agrees from every source; its reference columns are nullable. Tables are
// named as the records' tables (vTables, joined by commas). The rows are read
// back by vSelect and the table's quoted name ("select * from only ", so that
// a base table's row is its own).
template <typename TList, typename TFirm>
void ExpectEveryRecordReadsItsRow(TFirm& vFirm, const std::string& vTables, const TCellKind& vKind,
                                  const std::string& vSelect) {
    std::vector<std::string> tables;
    TList::Each([&]<typename TRec>() { tables.push_back(TRec::Table().TableName); });
    EXPECT_EQ(Joined(tables), vTables);

    // One row per table, written with the links and triggers off so that
    // every column holds its own value.
    vFirm.Run("set session_replication_role = replica");
    std::vector<std::vector<TRecordCell>> cells;
    TList::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        EXPECT_EQ(vFirm.Sql("select string_agg(column_name, ',' order by ordinal_position) from "
                            "information_schema.columns where table_name = '" +
                            table + "'"),
                  Joined(TRec::Table().ColumnNames()));
        for (const std::string& reference : TRec::References())
            EXPECT_EQ(vFirm.Sql("select is_nullable from information_schema.columns where table_name = '" + table +
                                "' and column_name = '" + reference + "'"),
                      "YES")
                << reference << " names another row, none is held as null";
        std::vector<TRecordCell> row;
        std::string names, values;
        size_t index = 0;
        for (const std::string& column : TRec::Table().ColumnNames()) {
            row.push_back(CellOf(vFirm.Sql("select data_type from information_schema.columns where table_name = '" +
                                           table + "' and column_name = '" + column + "'"),
                                 index++, vKind));
            names += (names.empty() ? "\"" : ", \"") + column + "\"";
            values += (values.empty() ? "" : ", ") + row.back().SQL;
        }
        vFirm.Run("insert into \"" + table + "\" (" + names + ") values (" + values + ")");
        cells.push_back(std::move(row));
    });
    vFirm.Run("set session_replication_role = origin");

    std::unique_ptr<TkvcSQLTransaction> transaction = vFirm.Connection->CreateTransaction();
    size_t index = 0;
    TList::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        const std::vector<TRecordCell>& row = cells[index++];
        std::unique_ptr<TkvcSQLCommand> command = Select(*transaction, vSelect + "\"" + table + "\"");
        const TRec fromCommand = TRec::Create(*command);
        ExpectCells(fromCommand, row);

        TManagedParams params = prmDB::AsManagedParams(*command->Fields());
        TRec loaded = fromCommand;
        loaded._Hit = 3;
        loaded._Tag = -1;
        loaded.LoadData(params);
        EXPECT_EQ(loaded, fromCommand) << "LoadData reads every column and zeroes the working fields";
        EXPECT_EQ(TRec::Create(params), fromCommand);
        const std::unique_ptr<TJSONObject> json = prmDB::AsJsonObject(*command->Fields());
        EXPECT_EQ(TRec::Create(json.get()), fromCommand) << pmpClasses::JsonText(json.get());
        EXPECT_EQ(TRec::Create(), TRec());

        if constexpr (TRec::IsKeyed) {
            const Int64 key = row.front().Integer;
            EXPECT_EQ(TRec::Create(*transaction, key), fromCommand);
            EXPECT_EQ(fromCommand.UID(), std::to_string(key));
            EXPECT_EQ(TRec::Create(*transaction, key - 1), TRec()) << "no row: a cleared record";
        }
        TRec cleared = fromCommand;
        cleared._Tag = 9;
        cleared.Clear();
        EXPECT_EQ(cleared, TRec());
    });
}

} // namespace kvtest
