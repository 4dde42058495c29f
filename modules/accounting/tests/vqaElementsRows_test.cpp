// The accounting records over a firm database, each alike from every source:
// a record reads one row of its table from a command, a JSON object, a bag
// and its key; key 0 sends no statement. The first half of the records here,
// the others in vqaElementsRowsLater_test.cpp, and their fields against their
// tables' columns in vqaElementsColumns_test.cpp: each part instantiates heavy
// checks for every record it takes, and in one source they took the most
// memory of any compile of the tree.
#include "modules/accounting/tests/vqaAccountingRecords.h"

#include "core/model/tests/vqeFirmDatabase.h"
#include "core/model/tests/vqeRecordRows.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

namespace vqaElementsRowsTests {

using vqatest::ForEachAccountingRecord;
using vqatest::TAccRecordValues;
using vqetest::Exec;
using vqetest::TRecordDatabase;

TEST(vqaElements, EveryEarlierRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    // Each table holds only the row the test writes: a new firm holds its local currency.
    Exec(*db.Writer, "delete from \"Currencies\"");
    size_t records = 0;
    vqatest::ForEachAccountingRecordOf<0, vqatest::AccountingRecordsHalf>([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*db.Writer, *db.Transaction, TAccRecordValues());
        ++records;
    });
    EXPECT_EQ(records, vqatest::AccountingRecordsHalf) << "the others: vqaElementsRowsLater_test.cpp";
    static_assert(std::tuple_size_v<vqatest::TAllAccountingRecords> == 35);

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

} // namespace vqaElementsRowsTests
