// The accounting records name their tables' columns in the schema's order,
// 64-bit fields where the column is a bigint, over a firm database.
#include "modules/accounting/tests/vqaAccountingRecords.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/tests/vqeRecordRows.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

namespace vqaElementsColumnsTests {

using vqatest::ForEachAccountingRecord;
using vqetest::DescribeRelation;
using vqetest::Scalar;
using vqetest::SqlQuoted;
using vqetest::TFirmDatabase;
using vqetest::TRelation;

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

} // namespace vqaElementsColumnsTests
