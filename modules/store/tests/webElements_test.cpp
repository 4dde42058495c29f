// The 25 web records over a firm database made with the store schema: each
// reads exactly its table's columns in order and agrees from every source,
// 64-bit ids exact; key 0 sends no query, a partial select fills its columns
// only, and JSON and bag values convert by the columns' types.
#include "modules/store/stfConsts.h"
#include "modules/store/webElements.h"
#include "modules/store/tests/stfRecordTesting.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using stftest::TStoreFirm;

using TWebRecords =
    stftest::TRecordList<TWebSitesRec, TWebRegistryRec, TWebSessionsRec, TWebLogsRec, TWebCartsRec, TWebUsersRec,
                         TWusrClassesRec, TWbusGroupsRec, TWusrAddressesRec, TWebOrdersRec, TWordItemsRec,
                         TWordPaymentsRec, TWordLogsRec, TWordCouponsRec, TWsitCouponsRec, TUserCouponsRec,
                         TWsitShippersRec, TWsitZonesRec, TWzonRatesRec, TWebCountriesRec, TWbcnGroupsRec,
                         TWsitImagesRec, TWsitMatCountriesRec, TWsitMbrDiscountsRec, TWsubMaterialsRec>;

using stftest::KeyedRecord;
// The two assertions split the 25 records of TWebRecords into 14 keyed and 11 unkeyed ones, so a
// table whose WEB_..._KEYED flag changes stops the build here instead of failing in a test. A
// record added to the list above belongs in one of the two as well.
static_assert(KeyedRecord<TWebSitesRec> && KeyedRecord<TWebSessionsRec> && KeyedRecord<TWebLogsRec> &&
              KeyedRecord<TWebUsersRec> && KeyedRecord<TWusrClassesRec> && KeyedRecord<TWbusGroupsRec> &&
              KeyedRecord<TWusrAddressesRec> && KeyedRecord<TWebOrdersRec> && KeyedRecord<TWordPaymentsRec> &&
              KeyedRecord<TWordLogsRec> && KeyedRecord<TWsitCouponsRec> && KeyedRecord<TUserCouponsRec> &&
              KeyedRecord<TWebCountriesRec> && KeyedRecord<TWbcnGroupsRec>);
static_assert(!KeyedRecord<TWebRegistryRec> && !KeyedRecord<TWebCartsRec> && !KeyedRecord<TWordItemsRec> &&
                  !KeyedRecord<TWordCouponsRec> && !KeyedRecord<TWsitShippersRec> && !KeyedRecord<TWsitZonesRec> &&
                  !KeyedRecord<TWzonRatesRec> && !KeyedRecord<TWsitImagesRec> && !KeyedRecord<TWsitMatCountriesRec> &&
                  !KeyedRecord<TWsitMbrDiscountsRec> && !KeyedRecord<TWsubMaterialsRec>,
              "a table whose first column is not its own id has neither UID nor a select by id");

} // namespace

// The table names are given in the same order as the types of TWebRecords. A new table therefore
// goes to the same place in both lists.
TEST(webElements, EveryRecordReadsTheColumnsOfItsTableInOrderAndAgreesFromEverySource) {
    KV_REQUIRE_PG();
    TStoreFirm firm(false);
    ASSERT_TRUE(firm.Made);
    stftest::ExpectEveryRecordReadsItsRow<TWebRecords>(
        firm, "WebSites,WebRegistry,WebSessions,WebLogs,WebCarts,WebUsers,WusrClasses,WbusGroups,WusrAddresses,"
              "WebOrders,WordItems,WordPayments,WordLogs,WordCoupons,WsitCoupons,UserCoupons,WsitShippers,WsitZones,"
              "WzonRates,WebCountries,WbcnGroups,WsitImages,WsitMatCountries,WsitMbrDiscounts,WsubMaterials");
    // The fixed counts and the last name pin the column lists themselves: a column added to or
    // dropped from the schema has to be changed here knowingly.
    EXPECT_EQ(sWebOrdersFields.size(), 29u);
    EXPECT_EQ(sWordItemsFields.size(), 22u);
    EXPECT_EQ(sWebUsersFields.back(), "WusrClass");
}

// The rows are chosen at the edges of their types, then the tables are dropped to tell a record
// cleared without a query from one cleared by an empty result. The drop must stay last, because
// the checks above it read the tables.
TEST(webElements, KeyZeroSendsNoQueryAndAPartialSelectFillsItsColumnsOnly) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"WebSites\" (\"WsitID\", \"WsitName\", \"WsitCode\", \"WsitData\", \"WsitGuid\") values "
             "(3, 'متجر الرياض', 'RYD', '{}', 'g-1')");
    // Each number breaks under a narrower type: 1099511627777 is 2^40 + 1 and would shrink to 1 in
    // 32 bits, 9007199254740993 is 2^53 + 1 and would round in a double, and the total is the
    // lowest Int64 plus one once it is scaled by 10000.
    firm.Run("insert into \"WebOrders\" (\"WordID\", \"WordSite\", \"WordTotal\", \"WordPayRefID\", \"WordEqu\") "
             "values (1099511627777, 3, -922337203685477.5807, 9007199254740993, 3.6725)");
    firm.Run("insert into \"WbusGroups\" (\"WugpID\", \"WugpName\", \"WugpItems\") values (1, 'كبار', '{3,17,42}'), "
             "(2, 'فارغة', '{}'), (3, 'بلا اعضاء', null)");
    firm.Run("insert into \"WebUsers\" (\"WusrID\", \"WusrName\", \"WusrPassword\", \"WusrClass\") values (5, 'سارة', "
             "'$2y$10$abcdefghijklmnopqrstuv', 4)");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    const TWebOrdersRec order = TWebOrdersRec::Create(*transaction, 1099511627777LL);
    EXPECT_EQ(order.ID, 1099511627777LL);
    EXPECT_EQ(order.UID(), "1099511627777") << "all 13 digits";
    EXPECT_EQ(order.PayRefID, 9007199254740993LL) << "past the doubles' exact integers";
    // Currency counts ten-thousandths, so -922337203685477.5807 is held as the integer
    // -9223372036854775807 with no digit lost.
    EXPECT_EQ(order.Total.Raw(), -9223372036854775807LL);
    EXPECT_EQ(order.State, 1) << "a new order";
    EXPECT_EQ(order.Journal, 0) << "null reads as 0";
    EXPECT_EQ(TWebOrdersRec::Create(*transaction, 1099511627776LL), TWebOrdersRec()) << "a missing key clears";

    struct TItemsCase {
        Int64 ID;
        const char* Items;
    };
    // An empty array and a null stay distinguishable: the array arrives as its text "{}", the null
    // as an empty string.
    const TItemsCase groups[] = {{1, "{3,17,42}"}, {2, "{}"}, {3, ""}};
    for (const TItemsCase& c : groups) {
        SCOPED_TRACE(c.ID);
        EXPECT_EQ(TWbusGroupsRec::Create(*transaction, c.ID).Items, c.Items);
    }
    const TWebUsersRec user = TWebUsersRec::Create(*transaction, 5);
    EXPECT_EQ(user.ClassFld, 4) << "WusrClass fills ClassFld";
    EXPECT_EQ(user.Password, "$2y$10$abcdefghijklmnopqrstuv") << "carried as the row holds it";
    EXPECT_EQ(user.Account, 0);

    std::unique_ptr<TkvcSQLCommand> row =
        stftest::Select(*transaction, "select \"WsitID\", \"WsitName\" from \"WebSites\"");
    // The row does hold 'RYD', '{}' and 'g-1', but the select names only two columns. The other
    // fields must keep their cleared values, and the absent columns must not raise an error.
    const TWebSitesRec partial = TWebSitesRec::Create(*row);
    EXPECT_EQ(partial.ID, 3);
    EXPECT_EQ(partial.Name, "متجر الرياض");
    EXPECT_EQ(partial.Code, "");
    EXPECT_EQ(partial.Data, "");
    EXPECT_EQ(partial.Guid, "");

    // With the tables gone every query fails: key 0 still answers, so it sent none.
    firm.Firm.Connect()->Execute("drop table \"WebOrders\", \"WebSites\", \"WordLogs\" cascade");
    EXPECT_EQ(TWebOrdersRec::Create(*transaction, 0), TWebOrdersRec());
    EXPECT_EQ(TWebSitesRec::Create(*transaction, 0), TWebSitesRec());
    EXPECT_EQ(TWordLogsRec::Create(*transaction, 0), TWordLogsRec());
    // This is the counterpart of the three checks above: the same call with a nonzero key reaches
    // the dropped table and throws, which proves that the drop took effect.
    EXPECT_THROW((void)TWebSitesRec::Create(*transaction, 3), Exception)
        << "a real key queries, and its error propagates";
    EXPECT_EQ(TWebSitesRec().UID(), "0");
}

TEST(webElements, JsonAndBagValuesConvertByTheirColumnsTypes) {
    // The parsed value lives in a temporary, so the pointer from get() is good only to the end of
    // the statement that calls it. The records are checked after that, so they must not depend on
    // the parsed value.
    const auto json = [](const char* Text) { return pmpClasses::ParseJSONValue(Text); };
    struct TEquCase {
        const char* Json;
        double Equ;
    };
    // Rounding goes to the nearest fourth decimal, in both directions: 3.6725419 drops to 3.6725,
    // while 0.123456 rises to 0.1235. A JSON null and a missing member both give 0.
    const TEquCase rates[] = {{R"({"WordEqu": 3.6725419})", 3.6725},
                              {R"({"WordEqu": 0.123456})", 0.1235},
                              {R"({"WordEqu": null})", 0},
                              {R"({"WordCode": "A-1"})", 0}};
    for (const TEquCase& c : rates) {
        SCOPED_TRACE(c.Json);
        EXPECT_EQ(TWebOrdersRec::Create(json(c.Json).get()).Equ, c.Equ) << "a double to four decimals";
    }
    const TWebOrdersRec order = TWebOrdersRec::Create(
        json(R"({"WordID": 1099511627777, "WordNote": {"a": [1, 2]}, "WordIsSynced": true, "WordTotal": 12.3456})")
            .get());
    EXPECT_EQ(order.ID, 1099511627777LL);
    EXPECT_EQ(order.Note, R"({"a":[1,2]})") << "a text column takes nested JSON as its text";
    EXPECT_TRUE(order.IsSynced);
    EXPECT_EQ(order.Total, Currency::FromRaw(123456));
    // _Hit and _Data are no columns, so JSON cannot fill them and they stay cleared.
    EXPECT_EQ(order._Hit, 0);
    EXPECT_EQ(order._Data, nullptr);
    EXPECT_EQ(TWebOrdersRec::Create(json("{}").get()), TWebOrdersRec()) << "no member: a cleared record";

    const TWordLogsRec log = TWordLogsRec::Create(json(R"({"WorlgClass": 100, "WorlgData": -1})").get());
    EXPECT_EQ(log.ClassFld, 100);
    EXPECT_EQ(log.Data, -1);
    // The member must carry the column's name, WorlgClass; the C++ field's name ClassFld is
    // ignored like an unknown member, with no error.
    EXPECT_EQ(TWordLogsRec::Create(json(R"({"ClassFld": 100})").get()).ClassFld, 0) << "read by the column's name";

    TManagedParams bag({"WusrID", "WusrClass", "WusrIsAdmin", "WusrAccount"}, {"5", "9", "True", "abc"});
    TWebUsersRec user;
    // The name and the tag are set beforehand to show that LoadData replaces the whole record: the
    // bag has no WusrName, yet the old "x" must not survive.
    user.Name = "x";
    user._Tag = 4;
    user.LoadData(bag);
    EXPECT_EQ(user.ID, 5);
    EXPECT_EQ(user.ClassFld, 9);
    EXPECT_TRUE(user.IsAdmin);
    EXPECT_EQ(user.Account, 0) << "text that is no number reads as 0";
    EXPECT_EQ(user.Name, "") << "every column is assigned";
    EXPECT_EQ(user._Tag, 0);
    // The lookup ignores case, and only columns marked Ref in the column list count as references,
    // which WusrPassword is not.
    EXPECT_TRUE(TWebUsersRec::IsReference("wusraccount"));
    EXPECT_FALSE(TWebUsersRec::IsReference("WusrPassword"));
}
