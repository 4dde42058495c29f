// The accounting records of the second half (vqaElementsRows_test.cpp has
// the first) over a firm database, each alike from every source: a record
// reads one row of its table from a command, a JSON object, a bag and its key.
#include "modules/accounting/tests/vqaAccountingRecords.h"

#include "core/model/tests/vqeRecordRows.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <tuple>
#include <type_traits>

namespace vqaElementsRowsLaterTests {

TEST(vqaElements, EveryLaterRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    vqetest::TRecordDatabase db;
    ASSERT_TRUE(db.Made);
    constexpr size_t all = std::tuple_size_v<vqatest::TAllAccountingRecords>;
    vqatest::ForEachAccountingRecordOf<vqatest::AccountingRecordsHalf, all>(
        [&]<typename TRec>(std::type_identity<TRec>) {
            vqetest::ExpectLoadersAgree<TRec>(*db.Writer, *db.Transaction, vqatest::TAccRecordValues());
        });
}

} // namespace vqaElementsRowsLaterTests
