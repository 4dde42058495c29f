#pragma once

// The check every store record passes, over a firm database made with the
// store schema: one row per table whose every column holds a value of its
// own (the edges of its type), read back from a command, a bag, JSON and the
// key, each source giving the same record with each column in its field.
#include "modules/store/tests/stfFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace stftest {

template <typename... TRecs> struct TRecordList {
    template <typename F> static void Each(F&& Visit) { (Visit.template operator()<TRecs>(), ...); }
};

template <typename T>
concept KeyedRecord = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};

// The value a column of the one row of its table is given.
struct TCell {
    std::string SQL;
    Int64 Integer = 0;
    Currency Money;
    double Double = 0;
    TDateTime DateTime;
    std::string Text;
    bool Boolean = false;
};

inline TCell CellOf(const std::string& vType, size_t vIndex) {
    TCell cell;
    const Int64 i = static_cast<Int64>(vIndex);
    if (vType == "integer") {
        cell.Integer = (i % 2 == 0) ? 2147483647 - i : -2147483647 + i;
    } else if (vType == "bigint") {
        cell.Integer = 1099511627777LL + i; // 2^40 + 1 and on
    } else if (vType == "numeric") {
        const Int64 raw = 9223372036854775807LL - i * 10001; // the edge of Currency
        cell.Money = Currency::FromRaw(i % 2 == 0 ? raw : -raw);
        const std::string fraction = std::to_string(raw % 10000);
        cell.SQL = (i % 2 == 0 ? "" : "-") + std::to_string(raw / 10000) + "." + std::string(4 - fraction.size(), '0') +
                   fraction;
    } else if (vType == "double precision") {
        cell.Double = static_cast<double>(i) + 0.25;
        cell.SQL = std::to_string(cell.Double);
    } else if (vType == "timestamp without time zone") {
        cell.DateTime = rtl::EncodeDateTime(2024, 2, 29, 23, 59, 58, 0) - static_cast<double>(i);
        cell.SQL = "timestamp '2024-02-29 23:59:58' - interval '" + std::to_string(i) + " days'";
    } else if (vType == "boolean") {
        cell.Boolean = i % 2 == 0;
        cell.SQL = cell.Boolean ? "true" : "false";
    } else if (vType == "ARRAY") {
        cell.Text = "{" + std::to_string(3 + i) + ",17,42}";
        cell.SQL = "'" + cell.Text + "'";
    } else {
        cell.Text = "متجر " + std::to_string(i) + " O'Neil";
        cell.SQL = "'متجر " + std::to_string(i) + " O''Neil'";
    }
    if (cell.SQL.empty()) cell.SQL = std::to_string(cell.Integer);
    return cell;
}

template <typename TRec> void ExpectCells(const TRec& Rec, const std::vector<TCell>& Cells) {
    const auto& columns = TRec::Table().Columns;
    ASSERT_EQ(columns.size(), Cells.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].Name);
        const TCell& cell = Cells[i];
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
// named as the records' tables; a record read from a view is left to its own test.
template <typename TList> void ExpectEveryRecordReadsItsRow(TStoreFirm& vFirm, const std::string& vTables) {
    std::vector<std::string> tables;
    TList::Each([&]<typename TRec>() { tables.push_back(TRec::Table().TableName); });
    EXPECT_EQ(Joined(tables), vTables);

    // One row per table, written with the links and triggers off so that
    // every column holds its own value.
    vFirm.Run("set session_replication_role = replica");
    std::vector<std::vector<TCell>> cells;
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
        std::vector<TCell> row;
        std::string names, values;
        size_t index = 0;
        for (const std::string& column : TRec::Table().ColumnNames()) {
            row.push_back(CellOf(vFirm.Sql("select data_type from information_schema.columns where table_name = '" +
                                           table + "' and column_name = '" + column + "'"),
                                 index++));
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
        const std::vector<TCell>& row = cells[index++];
        std::unique_ptr<TkvcSQLCommand> command = Select(*transaction, "select * from only \"" + table + "\"");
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

} // namespace stftest
