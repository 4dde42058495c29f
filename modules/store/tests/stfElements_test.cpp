// The production and mobile-customer records over a firm database made with
// the store schema: each reads exactly its table's columns in order and
// agrees from every source, the summary view's record reads by its key, and
// the customers' own creation date is read from its own member only.
#include "modules/store/stfConsts.h"
#include "modules/store/stfElements.h"
#include "modules/store/tests/stfRecordTesting.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using stftest::TStoreFirm;

using TProductionRecords = stftest::TRecordList<TProdActivitiesRec, TPactDevicesRec, TProdCyclesRec, TPcycDevicesRec,
                                                TPactDepreciationsRec, TMobCustomersRec>;

using stftest::KeyedRecord;
// Checked while compiling, so a record that gains or loses its key breaks the build before any
// test runs.
static_assert(KeyedRecord<TProdActivitiesRec> && KeyedRecord<TProdCyclesRec> && KeyedRecord<TPactDepreciationsRec> &&
              KeyedRecord<TPactInfoRec> && KeyedRecord<TMobCustomersRec>);
static_assert(!KeyedRecord<TPactDevicesRec> && !KeyedRecord<TPcycDevicesRec>);
// The closing end is a plain double and not a TDateTime, which is why the test below compares it
// with the Value of an encoded date.
static_assert(std::is_same_v<decltype(TProdActivitiesRec::Depreciation), Integer> &&
              std::is_same_v<decltype(TProdActivitiesRec::EndDate), double>);

} // namespace

TEST(stfElements, EveryRecordReadsTheColumnsOfItsTableInOrderAndAgreesFromEverySource) {
    KV_REQUIRE_PG();
    TStoreFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // The table names must match the records in the type list above; both stand in the same order.
    stftest::ExpectEveryRecordReadsItsRow<TProductionRecords>(
        firm, "ProdActivities,PactDevices,ProdCycles,PcycDevices,PactDepreciations,MobCustomers");
    EXPECT_EQ(sProdActivitiesFields.size(), 17u);
    EXPECT_EQ(sPactInfoFields.size(), 9u);
    EXPECT_EQ(sMobCustomersFields.size(), 8u) << "its own columns only";
    // The trailing underscore is part of the column's name and keeps it apart from the creation
    // date among the element columns.
    EXPECT_EQ(sMobCustomersFields.back(), "McustCreateDate_");
    // 23 - 8 = 15 columns come from the element part.
    EXPECT_EQ(TMobCustomersRec::Table().Columns.size(), 23u) << "the element columns, then its own";
}

TEST(stfElements, TheSummaryOfAnActivityReadsByItsKey) {
    KV_REQUIRE_PG();
    TStoreFirm firm;
    ASSERT_TRUE(firm.Made);
    // The activity runs on device 7 from 08:00 to 09:00. Its key is 2^40 + 5, so one cut to 32
    // bits would find nothing.
    firm.Run("insert into \"ProdActivities\" (\"PactID\", \"PactDevice\", \"PactFromDate\", \"PactToDate\", "
             "\"PactIsClosed\", \"PactDepreciation\") values (1099511627781, 7, '2026-12-01 08:00', '2026-12-01 "
             "09:00', true, 3)");
    // The cycle names no activity. It shares device 7 and falls at 08:10, within the activity's
    // hours, so the summary has to find it without a direct key.
    firm.Run("insert into \"ProdCycles\" (\"PcycDevice\", \"PcycDate\", \"PcycCount\", \"PcycUpTime\") values (7, "
             "'2026-12-01 08:10', 40, 1800.5)");
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();

    const TProdActivitiesRec activity = TProdActivitiesRec::Create(*transaction, 1099511627781LL);
    EXPECT_EQ(activity.UID(), "1099511627781");
    EXPECT_EQ(activity.Depreciation, 3);
    EXPECT_TRUE(activity.IsClosed);
    EXPECT_EQ(activity.EndDate, rtl::EncodeDateTime(2026, 12, 1, 9, 0, 0, 0).Value)
        << "the closing end as a day number";

    const TPactInfoRec info = TPactInfoRec::Create(*transaction, 1099511627781LL);
    EXPECT_EQ(info.Master, 1099511627781LL);
    EXPECT_EQ(info.Count, 40);
    // The 1800.5 stored with the cycle, in ten-thousandths: 1800.5 × 10000 = 18005000.
    EXPECT_EQ(info.UpTime, Currency::FromRaw(18005000));
    EXPECT_EQ(info.FromDate, rtl::EncodeDateTime(2026, 12, 1, 8, 0, 0, 0));
    EXPECT_EQ(info.ToDate, rtl::EncodeDateTime(2026, 12, 1, 9, 0, 0, 0));
    // This is the time of the cycle, 08:10, and not the activity's start at 08:00.
    EXPECT_EQ(info.MinDate, rtl::EncodeDateTime(2026, 12, 1, 8, 10, 0, 0));
    // Both the key 0 and a key without a row give a record equal to a new one, so a caller must
    // look at its fields to tell that nothing was found.
    EXPECT_EQ(TPactInfoRec::Create(*transaction, 0), TPactInfoRec());
    EXPECT_EQ(TPactInfoRec::Create(*transaction, 5), TPactInfoRec()) << "no activity, no summary";
}

TEST(stfElements, TheCustomersOwnCreationDateIsReadFromItsOwnMemberOnly) {
    // The parsed value is owned by the temporary result and lives until the end of the statement
    // that uses it, so the records must not depend on it afterwards.
    const auto json = [](const char* Text) { return pmpClasses::ParseJSONValue(Text); };
    const TDateTime recorded = rtl::EncodeDate(2026, 11, 30);
    // The two dates differ on purpose: with equal ones, a record that read one member into both
    // fields would pass.
    const TMobCustomersRec fromJson = TMobCustomersRec::Create(
        json(R"({"ElmID": 12, "ElmCreateDate": "2026-01-02", "McustCreateDate_": "2026-11-30", "McustPhone": )"
             R"("0501234567", "McustInterested": true})")
            .get());
    EXPECT_EQ(fromJson.CreateDate_, recorded);
    EXPECT_EQ(fromJson.CreateDate, rtl::EncodeDate(2026, 1, 2)) << "the element's date apart";
    EXPECT_EQ(fromJson.Phone, "0501234567");
    EXPECT_TRUE(fromJson.Interested);
    EXPECT_EQ(fromJson.UID(), "12");
    EXPECT_EQ(TMobCustomersRec::Create(json(R"({"McustCreateDate": "2026-11-30"})").get()).CreateDate_, TDateTime())
        << "a member without the underscore is not read";

    // Names and values are two lists matched by position. The name without the underscore must be
    // passed over here too, as in the JSON.
    TManagedParams bag(std::vector<std::string>{"McustCreateDate", "ElmName"},
                       std::vector<std::string>{"2026-11-30", "عميل"});
    EXPECT_EQ(TMobCustomersRec::Create(bag).CreateDate_, TDateTime());
    TManagedParams own(std::vector<std::string>{"McustCreateDate_", "ElmName"},
                       std::vector<std::string>{"2026-11-30", "عميل"});
    // With the underscore the same text is read as the date, and the name beside it shows that the
    // element part is filled from the same bag.
    const TMobCustomersRec fromBag = TMobCustomersRec::Create(own);
    EXPECT_EQ(fromBag.CreateDate_, recorded);
    EXPECT_EQ(fromBag.Name, "عميل");
}
