// The 11 order records over a firm database made with the orders schema: each
// reads exactly its table's columns in order, every source of one row gives
// the same record with each column in its own field, key 0 sends no query, a
// partial select fills its columns only, and the conversions of JSON members
// and bag values by the columns' types, 64-bit ids exact.
#include "modules/orders/records/ordConsts.h"
#include "modules/orders/records/ordElements.h"
#include "modules/orders/tests/ordFirmDatabase.h"

#include "framework/database/prmDB.h"

#include "platform/rtl/rtlDateTime.h"

#include "testing/kvRecordTesting.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using ordtest::TOrdersFirm;

using TAllOrderRecords =
    kvtest::TRecordList<TOrdersRec, TOrdInfoRec, TOrdItemsRec, TOrdStagesRec, TOrdTotalsRec, TOtmSerialsRec,
                        TOtmTaxesRec, TOrdDayLimitsRec, TOrdStatesRec, TOrdMatConvertRec, TOrdMatModelsRec>;

using kvtest::KeyedRecord;
// Checked by the compiler, so a record that gains or loses its key stops the build. The key is
// what Create with a transaction and an id needs, as the test of key 0 uses it.
static_assert(KeyedRecord<TOrdersRec> && KeyedRecord<TOrdDayLimitsRec> && KeyedRecord<TOrdStatesRec>);
static_assert(!KeyedRecord<TOrdItemsRec> && !KeyedRecord<TOrdInfoRec> && !KeyedRecord<TOrdTotalsRec> &&
                  !KeyedRecord<TOrdMatConvertRec>,
              "only Orders, OrdDayLimits and OrdStates have a key of their own");

} // namespace

TEST(ordElements, EveryRecordReadsTheColumnsOfItsTableInOrderAndAgreesFromEverySource) {
    KV_REQUIRE_PG();
    TOrdersFirm firm(false);
    // The firm reports through Made whether it could be set up, so this is asked before anything
    // reads from it.
    ASSERT_TRUE(firm.Made);
    // The numbers of columns are written out here, so adding a column to either list or removing
    // one also means changing the number.
    EXPECT_EQ(sOrdersFields.size(), 33u);
    EXPECT_EQ(sOrdItemsFields.size(), 28u);
    // The cells: numerics at the edge of numeric(18, 4), texts of an order.
    kvtest::ExpectEveryRecordReadsItsRow<TAllOrderRecords>(
        firm,
        "Orders,OrdInfo,OrdItems,OrdStages,OrdTotals,OtmSerials,OtmTaxes,OrdDayLimits,OrdStates,OrdMatConvert,"
        "OrdMatModels",
        {999999999999999999LL, "طلب", false}, "select * from ");
}

TEST(ordElements, KeyZeroSendsNoQueryAndAPartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TOrdersFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (61, 'طلب مبيعات', "
             "'ordSaleRequest')");
    // The insert leaves out the journal and the order's number, yet both are expected below, so
    // the database fills them in. The reference is 2^53 + 1, which a double would round to
    // 9007199254740992.
    firm.Run("insert into \"Orders\" (\"OrdID\", \"OrdMuniment\", \"OrdCurDebit\", \"OrdRefID\", \"OrdCost\", "
             "\"OrdDate\") values (1099511627777, 61, 99999999999999.9999, 9007199254740993, 12.5, '2026-12-31')");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    const TOrdersRec order = TOrdersRec::Create(*transaction, 1099511627777LL);
    EXPECT_EQ(order.ID, 1099511627777LL) << "2^40 + 1 exact";
    EXPECT_EQ(order.RefID, 9007199254740993LL) << "past the doubles' exact integers";
    EXPECT_GT(order.Journal, 0) << "the insert's own journal";
    EXPECT_EQ(order.MunNumber, "1");
    // The raw value counts ten-thousandths, so 99999999999999.9999 is 999999999999999999. These 18
    // digits fit a 64-bit integer but not a double, so a conversion through one would show here.
    EXPECT_EQ(order.CurDebit, Currency::FromRaw(999999999999999999LL));
    EXPECT_EQ(order.Cost, Currency(12.5));
    EXPECT_EQ(order.UID(), "1099511627777");

    // Only three columns are selected. The record must take these by name and leave its other
    // fields at their defaults, without failing on the missing ones.
    std::unique_ptr<TkvcSQLCommand> row =
        kvtest::Select(*transaction, "select \"OrdID\", \"OrdDate\", \"OrdCurDebit\" from \"Orders\"");
    const TOrdersRec partial = TOrdersRec::Create(*row);
    EXPECT_EQ(partial.ID, order.ID);
    EXPECT_EQ(partial.Date, rtl::EncodeDate(2026, 12, 31));
    EXPECT_EQ(partial.CurDebit, order.CurDebit);
    EXPECT_EQ(partial.Cost, Currency()) << "a column the row lacks stays 0";
    EXPECT_EQ(partial.Journal, 0);

    // The test never inserts into OrdStates. The row read here came with the insert of the order,
    // and it carries state 0 and the firm's session.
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
    // This call comes last on the transaction, because PostgreSQL refuses further statements in a
    // transaction after one has failed.
    EXPECT_THROW((void)TOrdersRec::Create(*transaction, 15), Exception)
        << "a real key queries, and its error propagates";

    // UID is made from the ID field alone, so it works on a record that was never read from a
    // database.
    TOrdersRec fifteen;
    fifteen.ID = 15;
    EXPECT_EQ(fifteen.UID(), "15");
}

TEST(ordElements, JsonAndBagValuesConvertByTheirColumnsTypes) {
    // The parsed value is owned by a temporary that is gone at the end of the statement using it.
    // A record must therefore hold its own copies, as its fields are read afterwards.
    const auto json = [](const char* Text) { return pmpClasses::ParseJSONValue(Text); };

    const TOrdItemsRec line = TOrdItemsRec::Create(json(R"({"OtmPrice": 1.23456, "OtmQnt": 2.5, "OtmMaster": )"
                                                        R"(1099511627777, "OtmNote": null, "OtmIsAuto": true})")
                                                       .get());
    EXPECT_EQ(line.Price, 1.2346) << "a double to four decimals";
    // Qnt is a Currency, which keeps ten-thousandths: 2.5 becomes raw 25000. Price is a double and
    // is rounded to the same four decimals.
    EXPECT_EQ(line.Qnt, Currency::FromRaw(25000));
    EXPECT_EQ(line.Master, 1099511627777LL);
    EXPECT_EQ(line.Note, "");
    EXPECT_TRUE(line.IsAuto);
    // _Hit and _Data are not columns of the table, so loading leaves them at 0 and null.
    EXPECT_EQ(line._Hit, 0);
    EXPECT_EQ(line._Data, nullptr);

    struct TDateCase {
        const char* Json;
        TDateTime Expected;
    };
    // A date may come in three forms. 1700000000 is read as Unix seconds, 45000.5 as a day count
    // whose half is noon, and a text as a year, month and day. Without the member the date stays
    // zero.
    const TDateCase dates[] = {
        {R"({"OrdDate": 1700000000})", rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0)},
        {R"({"OrdDate": 45000.5})", TDateTime(45000.5)},
        {R"({"OrdDate": "2024-03-02"})", rtl::EncodeDate(2024, 3, 2)},
        {R"({"OrdNote": "x"})", TDateTime()},
    };
    for (const TDateCase& c : dates) {
        SCOPED_TRACE(c.Json);
        // The dates are counted in days, so the tolerance of 1e-9 is less than a tenth of a
        // millisecond.
        EXPECT_NEAR(TOrdersRec::Create(json(c.Json).get()).Date.Value, c.Expected.Value, 1e-9);
    }

    struct TBagCase {
        const char* IsAuto;
        bool Expected;
    };
    // Text that is no known yes, such as "x" or an empty one, reads as false and raises no error.
    const TBagCase flags[] = {{"yes", true}, {"T", true}, {"1", true}, {"no", false}, {"x", false}, {"", false}};
    for (const TBagCase& c : flags) {
        SCOPED_TRACE(c.IsAuto);
        // Names and values are paired by position, so both lists must have the same order and
        // length.
        TManagedParams bag({"OtmIsAuto", "OtmQnt", "OtmNote", "OtmMaster"}, {c.IsAuto, "abc", "سطر", "1099511627777"});
        TOrdItemsRec item;
        // Filled in beforehand to show that LoadData overwrites the whole record: neither the 7
        // nor the hit may remain from before.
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
    // Values in a bag are texts. The seconds of the date are still recognised, giving the same
    // moment as in the JSON case, and "12.3456" becomes raw 123456.
    TManagedParams bag({"OrdID", "OrdDate", "OrdCurDebit"}, {"15", "1700000000", "12.3456"});
    const TOrdersRec order = TOrdersRec::Create(bag);
    EXPECT_EQ(order.ID, 15);
    EXPECT_NEAR(order.Date.Value, rtl::EncodeDateTime(2023, 11, 14, 22, 13, 20, 0).Value, 1e-9);
    EXPECT_EQ(order.CurDebit, Currency::FromRaw(123456));
    EXPECT_EQ(order.Note, "") << "a bag without OrdNote gives an empty note";

    // The guid is compared without regard to case, and so is the column name given to IsReference
    // below.
    EXPECT_TRUE(ordConsts::IsOrderKindGuid("ORDSALEREQUEST"));
    EXPECT_FALSE(ordConsts::IsOrderKindGuid("SaleBill"));
    EXPECT_TRUE(TOrdersRec::IsReference("ordjournal"));
    EXPECT_FALSE(TOrdersRec::IsReference("OrdDebit"));
}
