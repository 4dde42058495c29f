// The accounting records over a firm database, each alike from every source:
// a record reads one row of its table from a command, a JSON object, a bag
// and its key; key 0 sends no statement; and its fields are its table's
// columns in their order, 64-bit where the column is a bigint.
#include "modules/accounting/tests/vqaAccountingRecords.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/tests/vqeRecordRows.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace vqaElementsRowsTests {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;
using vqatest::ForEachAccountingRecord;
using vqatest::TAccRecordValues;
using vqetest::DescribeRelation;
using vqetest::SqlQuoted;
using vqetest::TRecordDatabase;
using vqetest::TRelation;

TEST(vqaElements, EveryRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    size_t records = 0;
    ForEachAccountingRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*db.Writer, *db.Transaction, TAccRecordValues());
        ++records;
    });
    EXPECT_EQ(records, 35u);

    // With the tables gone every statement fails: key 0 (and the exchanges'
    // empty key) still answers, so it sends none.
    std::string tables;
    ForEachAccountingRecord([&]<typename TRec>(std::type_identity<TRec>) {
        tables += std::string(tables.empty() ? "" : ",") + "\"" + TRec::Table().TableName + "\"";
    });
    Exec(*db.Writer, "drop table " + tables + " cascade");
    ForEachAccountingRecord([&]<typename TRec>(std::type_identity<TRec>) {
        if constexpr (TRec::IsKeyed) {
            SCOPED_TRACE(TRec::Table().TableName);
            const TRec empty = TRec::Create(*db.Transaction, 0);
            EXPECT_EQ(empty, TRec());
            EXPECT_EQ(empty.UID(), "0");
        }
    });
    EXPECT_EQ(TCurExchangesRec::Create(*db.Transaction, std::string()), TCurExchangesRec());
    EXPECT_THROW((void)TAccCyclesRec::Create(*db.Transaction, 7), Exception)
        << "a real key queries, and its error propagates";
    EXPECT_THROW((void)TCurExchangesRec::Create(*db.Transaction, std::string("x")), Exception);
}

// The records of the tables of the accounting schema name its columns in its order.
TEST(vqaElements, EveryRecordReadsTheColumnsOfItsTableInOrder) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    ForEachAccountingRecord([&]<typename TRec>(std::type_identity<TRec>) {
        SCOPED_TRACE(TRec::Table().TableName);
        std::string list;
        for (const std::string& column : TRec::Table().ColumnNames())
            list += (list.empty() ? "" : ",") + column;
        EXPECT_EQ(
            Scalar(*connection, "select string_agg(attname::text, ',' order by attnum) from pg_attribute "
                                "where attrelid = (select oid from pg_class where relname = " +
                                    SqlQuoted(TRec::Table().TableName) +
                                    " and relnamespace = 'public'::regnamespace and relkind = 'r') and attnum > 0 "
                                    "and not attisdropped"),
            list);
        // The 64-bit fields are bigint columns, the 32-bit ones integer.
        const TRelation relation = DescribeRelation(*connection, TRec::Table().TableName);
        for (const auto& column : TRec::Table().Columns)
            std::visit(
                [&](auto Member) {
                    using T = std::decay_t<decltype(TRec().*Member)>;
                    SCOPED_TRACE(column.Name);
                    const auto type = relation.Types.find(column.Name);
                    ASSERT_NE(type, relation.Types.end());
                    if constexpr (std::is_same_v<T, Int64>) {
                        EXPECT_EQ(type->second, "bigint");
                    } else if constexpr (std::is_same_v<T, Integer>) {
                        EXPECT_TRUE(type->second == "integer" || type->second == "smallint") << type->second;
                    }
                },
                column.Member);
    });
}

} // namespace vqaElementsRowsTests
