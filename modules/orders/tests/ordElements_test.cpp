// The 11 order records over a firm database made with the orders schema: each
// reads exactly its table's columns in order, every source of one row gives
// the same record with each column in its own field, key 0 sends no query, a
// partial select fills its columns only, and the conversions of JSON members
// and bag values by the columns' types, 64-bit ids exact.
#include "modules/orders/ordConsts.h"
#include "modules/orders/ordElements.h"
#include "modules/orders/tests/ordFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using ordtest::TOrdersFirm;

template <typename... TRecs> struct TOrdRecordList {
    template <typename F> static void Each(F&& Visit) { (Visit.template operator()<TRecs>(), ...); }
};
using TAllOrderRecords =
    TOrdRecordList<TOrdersRec, TOrdInfoRec, TOrdItemsRec, TOrdStagesRec, TOrdTotalsRec, TOtmSerialsRec, TOtmTaxesRec,
                   TOrdDayLimitsRec, TOrdStatesRec, TOrdMatConvertRec, TOrdMatModelsRec>;

template <typename T>
concept OrdKeyedRecord = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
static_assert(OrdKeyedRecord<TOrdersRec> && OrdKeyedRecord<TOrdDayLimitsRec> && OrdKeyedRecord<TOrdStatesRec>);
static_assert(!OrdKeyedRecord<TOrdItemsRec> && !OrdKeyedRecord<TOrdInfoRec> && !OrdKeyedRecord<TOrdTotalsRec> &&
                  !OrdKeyedRecord<TOrdMatConvertRec>,
              "only Orders, OrdDayLimits and OrdStates have a key of their own");

// The value a column of the one row of its table is given: the edges of its
// type, different for each column, so that a column read into another's
// field shows.
struct TOrdCell {
    std::string SQL;
    Int64 Integer = 0;
    Currency Money;
    double Double = 0;
    TDateTime DateTime;
    std::string Text;
    bool Boolean = false;
};

TOrdCell OrdCellOf(const std::string& vType, size_t vIndex) {
    TOrdCell cell;
    const Int64 i = static_cast<Int64>(vIndex);
    if (vType == "integer") {
        cell.Integer = (i % 2 == 0) ? 2147483647 - i : -2147483647 + i;
    } else if (vType == "bigint") {
        cell.Integer = 1099511627777LL + i; // 2^40 + 1 and on
    } else if (vType == "numeric") {
        const Int64 raw = 999999999999999999LL - i * 10001;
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
    } else {
        cell.Text = "طلب " + std::to_string(i) + " O'Neil";
        cell.SQL = "'طلب " + std::to_string(i) + " O''Neil'";
    }
    if (cell.SQL.empty()) cell.SQL = std::to_string(cell.Integer);
    return cell;
}

template <typename TRec> void OrdExpectCells(const TRec& Rec, const std::vector<TOrdCell>& Cells) {
    const auto& columns = TRec::Table().Columns;
    ASSERT_EQ(columns.size(), Cells.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        SCOPED_TRACE(columns[i].Name);
        const TOrdCell& cell = Cells[i];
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

std::unique_ptr<TkvcSQLCommand> OrdSelect(TkvcSQLTransaction& Transaction, const std::string& SQL) {
    std::unique_ptr<TkvcSQLCommand> command = Transaction.CreateCommand(SQL);
    command->Execute(true);
    return command;
}

std::string OrdJoined(const std::vector<std::string>& Names) {
    std::string text;
    for (const std::string& name : Names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

} // namespace

TEST(ordElements, EveryRecordReadsTheColumnsOfItsTableInOrderAndAgreesFromEverySource) {
    KV_REQUIRE_PG();
    TOrdersFirm firm(false);
    ASSERT_TRUE(firm.Made);
    std::vector<std::string> tables;
    TAllOrderRecords::Each([&]<typename TRec>() { tables.push_back(TRec::Table().TableName); });
    EXPECT_EQ(OrdJoined(tables), "Orders,OrdInfo,OrdItems,OrdStages,OrdTotals,OtmSerials,OtmTaxes,OrdDayLimits,"
                                 "OrdStates,OrdMatConvert,OrdMatModels");
    EXPECT_EQ(sOrdersFields.size(), 33u);
    EXPECT_EQ(sOrdItemsFields.size(), 28u);

    // One row per table, written with the links and triggers off so that
    // every column holds its own value.
    firm.Run("set session_replication_role = replica");
    std::vector<std::vector<TOrdCell>> cells;
    TAllOrderRecords::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        EXPECT_EQ(firm.Sql("select string_agg(column_name, ',' order by ordinal_position) from "
                           "information_schema.columns where table_name = '" +
                           table + "'"),
                  OrdJoined(TRec::Table().ColumnNames()));
        for (const std::string& reference : TRec::References())
            EXPECT_EQ(firm.Sql("select is_nullable from information_schema.columns where table_name = '" + table +
                               "' and column_name = '" + reference + "'"),
                      "YES")
                << reference << " names another row, none is held as null";
        std::vector<TOrdCell> row;
        std::string names, values;
        size_t index = 0;
        for (const std::string& column : TRec::Table().ColumnNames()) {
            row.push_back(OrdCellOf(firm.Sql("select data_type from information_schema.columns where table_name = '" +
                                             table + "' and column_name = '" + column + "'"),
                                    index++));
            names += (names.empty() ? "\"" : ", \"") + column + "\"";
            values += (values.empty() ? "" : ", ") + row.back().SQL;
        }
        firm.Run("insert into \"" + table + "\" (" + names + ") values (" + values + ")");
        cells.push_back(std::move(row));
    });
    firm.Run("set session_replication_role = origin");

    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    size_t index = 0;
    TAllOrderRecords::Each([&]<typename TRec>() {
        const std::string table = TRec::Table().TableName;
        SCOPED_TRACE(table);
        const std::vector<TOrdCell>& row = cells[index++];
        std::unique_ptr<TkvcSQLCommand> command = OrdSelect(*transaction, "select * from \"" + table + "\"");
        const TRec fromCommand = TRec::Create(*command);
        OrdExpectCells(fromCommand, row);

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

TEST(ordElements, KeyZeroSendsNoQueryAndAPartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TOrdersFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'طلب مبيعات', "
             "'ordSaleRequest')");
    firm.Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdCurDebit\", \"OrdRefID\", \"OrdCost\", "
             "\"OrdDate\") values (1099511627777, 61, 99999999999999.9999, 9007199254740993, 12.5, '2026-12-31')");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    const TOrdersRec order = TOrdersRec::Create(*transaction, 1099511627777LL);
    EXPECT_EQ(order.ID, 1099511627777LL) << "2^40 + 1 exact";
    EXPECT_EQ(order.RefID, 9007199254740993LL) << "past the doubles' exact integers";
    EXPECT_GT(order.Journal, 0) << "the insert's own journal";
    EXPECT_EQ(order.MunNumber, "1");
    EXPECT_EQ(order.CurDebit, Currency::FromRaw(999999999999999999LL));
    EXPECT_EQ(order.Cost, Currency(12.5));
    EXPECT_EQ(order.UID(), "1099511627777");

    std::unique_ptr<TkvcSQLCommand> row =
        OrdSelect(*transaction, "select \"OrdID\", \"OrdDate\", \"OrdCurDebit\" from \"Orders\"");
    const TOrdersRec partial = TOrdersRec::Create(*row);
    EXPECT_EQ(partial.ID, order.ID);
    EXPECT_EQ(partial.Date, rtl::EncodeDate(2026, 12, 31));
    EXPECT_EQ(partial.CurDebit, order.CurDebit);
    EXPECT_EQ(partial.Cost, Currency()) << "a column the row lacks stays 0";
    EXPECT_EQ(partial.Journal, 0);

    const Int64 state = std::stoll(firm.Sql("select \"OdstID\" from \"OrdStates\""));
    const TOrdStatesRec first = TOrdStatesRec::Create(*transaction, state);
    EXPECT_EQ(first.Order, 1099511627777LL);
    EXPECT_EQ(first.State, "0");
    EXPECT_EQ(first.Session, std::stoll(firm.Session));

    // With the tables gone every query fails: key 0 still answers, so it sent none.
    firm.Firm.Connect()->Execute("drop table \"Orders\", \"OrdDayLimits\", \"OrdStates\" cascade");
    EXPECT_EQ(TOrdersRec::Create(*transaction, 0), TOrdersRec());
    EXPECT_EQ(TOrdDayLimitsRec::Create(*transaction, 0), TOrdDayLimitsRec());
    EXPECT_EQ(TOrdStatesRec::Create(*transaction, 0), TOrdStatesRec());
    EXPECT_THROW((void)TOrdersRec::Create(*transaction, 15), Exception)
        << "a real key queries, and its error propagates";

    TOrdersRec fifteen;
    fifteen.ID = 15;
    EXPECT_EQ(fifteen.UID(), "15");
}

TEST(ordElements, JsonAndBagValuesConvertByTheirColumnsTypes) {
    const auto json = [](const char* Text) { return pmpClasses::ParseJSONValue(Text); };

    const TOrdItemsRec line = TOrdItemsRec::Create(json(R"({"OtmPrice": 1.23456, "OtmQnt": 2.5, "OtmMaster": )"
                                                        R"(1099511627777, "OtmNote": null, "OtmIsAuto": true})")
                                                       .get());
    EXPECT_EQ(line.Price, 1.2346) << "a double to four decimals";
    EXPECT_EQ(line.Qnt, Currency::FromRaw(25000));
    EXPECT_EQ(line.Master, 1099511627777LL);
    EXPECT_EQ(line.Note, "");
    EXPECT_TRUE(line.IsAuto);
    EXPECT_EQ(line._Hit, 0);
    EXPECT_EQ(line._Data, nullptr);

    struct TDateCase {
        const char* Json;
        TDateTime Expected;
    };
    const TDateCase dates[] = {
        {R"({"OrdDate": 1700000000})", rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0)},
        {R"({"OrdDate": 45000.5})", TDateTime(45000.5)},
        {R"({"OrdDate": "2024-03-02"})", rtl::EncodeDate(2024, 3, 2)},
        {R"({"OrdNote": "x"})", TDateTime()},
    };
    for (const TDateCase& c : dates) {
        SCOPED_TRACE(c.Json);
        EXPECT_NEAR(TOrdersRec::Create(json(c.Json).get()).Date.Value, c.Expected.Value, 1e-9);
    }

    struct TBagCase {
        const char* IsAuto;
        bool Expected;
    };
    const TBagCase flags[] = {{"yes", true}, {"T", true}, {"1", true}, {"no", false}, {"x", false}, {"", false}};
    for (const TBagCase& c : flags) {
        SCOPED_TRACE(c.IsAuto);
        TManagedParams bag({"OtmIsAuto", "OtmQnt", "OtmNote", "OtmMaster"}, {c.IsAuto, "abc", "سطر", "1099511627777"});
        TOrdItemsRec item;
        item.Element = 7;
        item._Hit = 1;
        item.LoadData(bag);
        EXPECT_EQ(item.IsAuto, c.Expected);
        EXPECT_EQ(item.Qnt, Currency()) << "text that is no number reads as 0";
        EXPECT_EQ(item.Element, 0) << "every column is assigned: a bag without OtmElement gives 0";
        EXPECT_EQ(item.Note, "سطر");
        EXPECT_EQ(item.Master, 1099511627777LL);
        EXPECT_EQ(item._Hit, 0);
    }
    TManagedParams bag({"OrdID", "OrdDate", "OrdCurDebit"}, {"15", "1700000000", "12.3456"});
    const TOrdersRec order = TOrdersRec::Create(bag);
    EXPECT_EQ(order.ID, 15);
    EXPECT_NEAR(order.Date.Value, rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0).Value, 1e-9);
    EXPECT_EQ(order.CurDebit, Currency::FromRaw(123456));
    EXPECT_EQ(order.Note, "") << "a bag without OrdNote gives an empty note";

    EXPECT_TRUE(ordConsts::IsOrderKindGuid("ORDSALEREQUEST"));
    EXPECT_FALSE(ordConsts::IsOrderKindGuid("SaleBill"));
    EXPECT_TRUE(TOrdersRec::IsReference("ordjournal"));
    EXPECT_FALSE(TOrdersRec::IsReference("OrdDebit"));
}
