// The trips records over a firm database with the trips tables: each reads
// one row of its table alike from a command, a bag, a JSON object and its id;
// an id of 0 sends no statement; 64-bit ids stay whole; a partial source
// fills only its own fields; the rate read from JSON keeps four decimals;
// Clear empties a record.
#include "modules/trips/tests/trsFirmDatabase.h"
#include "modules/trips/trsElements.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

namespace {

using trstest::TTripsFirm;
using vqetest::Exec;

// TRS_TABLES expands this once per table. It hands over the record's type in an empty
// std::type_identity, so the visitor learns the type without a record being built; NAME is taken
// but not used.
#define TRS_VISIT_RECORD(Name, NAME) Visit(std::type_identity<T##Name##Rec>());
template <typename TVisit> void ForEachRecord(TVisit&& Visit) {
    TRS_TABLES(TRS_VISIT_RECORD)
}
#undef TRS_VISIT_RECORD

// Only asks whether the two calls compile; nothing is run and the result types are not checked.
template <typename T>
concept Keyed = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
static_assert(Keyed<TDriversRec> && Keyed<TBusTypesRec> && Keyed<TBusesRec> && Keyed<TTripDealersRec> &&
              Keyed<TTripPricesRec> && Keyed<TTripOrdersRec> && Keyed<TTptmBusesRec>);
// TBusAssignmentsRec has an ID field (its type is checked below) and still must not load by id:
// the concept looks at the functions a record offers, not at its fields.
static_assert(!Keyed<TTpoItemsRec> && !Keyed<TTptmInfoRec> && !Keyed<TBusAssignmentsRec>);
// An id such as 5000000001 does not fit in 32 bits, so the ids are held to Int64. Equ is a double
// while the money fields are Currency, and Buses keeps the array as text.
static_assert(std::is_same_v<decltype(TTripOrdersRec::ID), Int64> &&
              std::is_same_v<decltype(TTripOrdersRec::Journal), Int64> &&
              std::is_same_v<decltype(TTripOrdersRec::Equ), double> &&
              std::is_same_v<decltype(TTripOrdersRec::Buses), std::string> &&
              std::is_same_v<decltype(TTripOrdersRec::Debit), Currency> &&
              std::is_same_v<decltype(TTptmBusesRec::ID), Int64> &&
              std::is_same_v<decltype(TTptmBusesRec::PayID), Int64> &&
              std::is_same_v<decltype(TTptmBusesRec::CommissionRate), Currency> &&
              std::is_same_v<decltype(TTpoItemsRec::FlyTime), TDateTime> &&
              std::is_same_v<decltype(TBusAssignmentsRec::ID), Int64> &&
              std::is_same_v<decltype(TDriversRec::CommissionRate), Currency>);

// A fatal ASSERT cannot stand in a function that returns a value, so a text that fails to parse
// marks the test failed and the null pointer still goes back to the caller.
std::unique_ptr<TJSONValue> Json(const std::string& vText) {
    std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vText);
    EXPECT_NE(json, nullptr) << vText;
    return json;
}

} // namespace

TEST(trsElements, EveryRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    TTripsFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // Under this setting PostgreSQL skips ordinary triggers, foreign key checks among them, on
    // this connection, so a row can stand without the rows it refers to.
    Exec(*firm.Connection, "set session_replication_role = replica");
    ForEachRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*firm.Connection, firm.Reader());
    });
}

TEST(trsElements, AnIDOfZeroSendsNoStatementAnd64BitIDsStayWhole) {
    KV_REQUIRE_PG();
    TTripsFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"TripOrders\" (\"TpoID\", \"TpoDate\", \"TpoMunNumber\", \"TpoNote\", \"TpoBuses\", "
             "\"TpoEqu\", \"TpoCurDebit\") values (5000000001, '2027-01-01 08:00', 'TR-0001', 'عمرة \"الشتاء\"', "
             "'{{3,5}, {2,1}}', 3.75, 922337203685477.5807)");
    // 5000000001 is above 4294967295, the largest unsigned 32-bit number, so an id cut anywhere on
    // the way would miss the row or read back changed.
    const TTripOrdersRec order = TTripOrdersRec::Create(firm.Reader(), 5000000001LL);
    EXPECT_EQ(order.UID(), "5000000001") << "past 32 bits, every digit";
    EXPECT_EQ(order.MunNumber, "TR-0001");
    EXPECT_EQ(order.Note, "عمرة \"الشتاء\"");
    EXPECT_EQ(order.Buses, "{{3,5},{2,1}}") << "the array as the database writes it";
    EXPECT_EQ(order.Equ, 3.75);
    // The raw value counts ten-thousandths: 922337203685477.5807 is 9223372036854775807, the
    // largest signed 64-bit integer. A detour through a double would lose its last digits.
    EXPECT_EQ(order.CurDebit, Currency::FromRaw(Currency::MaxRaw)) << "the top of the money range";
    EXPECT_EQ(order.Account, 0) << "a null account reads 0";
    EXPECT_EQ(order.Dealer, 0);

    // An id that matches no row leaves the record empty; id 0 asks nothing,
    // so a table that is gone is never reached.
    EXPECT_EQ(TTripOrdersRec::Create(firm.Reader(), 5000000002LL), TTripOrdersRec());
    Exec(*firm.Connection, "drop table \"TripDealers\" cascade");
    EXPECT_EQ(TTripDealersRec::Create(firm.Reader(), 0), TTripDealersRec());
    // Id 7 does reach the dropped table and throws, which proves that the empty record for id 0
    // came without a statement and not from a swallowed error.
    EXPECT_THROW((void)TTripDealersRec::Create(firm.Reader(), 7), Exception);
}

TEST(trsElements, ASelectOfSomeColumnsAndAnObjectWithoutSomeMembersFillOnlyTheirOwn) {
    KV_REQUIRE_PG();
    TTripsFirm firm(false);
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"BusTypes\" (\"BstID\", \"BstCode\", \"BstName\") values (3, 'C', 'كوستر')");
    // The stored row has the code 'C' but the select leaves BstCode out, so an empty Code below
    // means the loader left the field alone.
    std::unique_ptr<TkvcSQLCommand> command =
        firm.Reader().CreateCommand("select \"BstID\", \"BstName\" from \"BusTypes\"");
    ASSERT_TRUE(command->Execute(true));
    const TBusTypesRec type = TBusTypesRec::Create(*command);
    EXPECT_EQ(type.ID, 3);
    EXPECT_EQ(type.Name, "كوستر");
    EXPECT_EQ(type.Code, "") << "not selected";

    // Three members only. TpoEqu has five decimals so that the rounding shows: 1.23456 becomes
    // 1.2346. TpoDebit 1000.5 becomes 1000.5 * 10000 = 10005000 raw units.
    const std::unique_ptr<TJSONValue> json = Json(R"({"TpoID": 5000000001, "TpoEqu": 1.23456, "TpoDebit": 1000.5})");
    const TTripOrdersRec order = TTripOrdersRec::Create(json.get());
    EXPECT_EQ(order.ID, 5000000001LL);
    EXPECT_EQ(order.Equ, 1.2346) << "a rate read from JSON keeps four decimals";
    EXPECT_EQ(order.Debit, Currency::FromRaw(10005000));
    EXPECT_EQ(order.Note, "");
    EXPECT_EQ(order.Cur, 0) << "no member, no currency";
    EXPECT_EQ(order.Date.Value, 0);
    EXPECT_EQ(order._Hit, 0);
    EXPECT_EQ(order._Tag, 0);
    EXPECT_EQ(order._Data, nullptr);
}

TEST(trsElements, ClearEmptiesEveryTextAndNilsTheData) {
    TObject data;
    TTpoItemsRec leg;
    leg.Master = 5000000001LL;
    leg.Number = 2;
    leg.Note = "لقاء عند البوابة";
    leg.Place = "بهو الفندق";
    leg.HotelName = "فندق الحرم";
    leg.FlyName = "SV 1020";
    leg.FlyCode = "SV";
    leg._Hit = 1;
    leg._Tag = 9;
    // The object lives on the stack and the record only points at it, so Clear may drop the
    // pointer but must not free it.
    leg._Data = &data;
    leg.Clear();
    EXPECT_EQ(leg, TTpoItemsRec());
    // Reads the texts directly, so this check does not depend on what the record's comparison
    // covers.
    EXPECT_EQ(leg.Note + leg.Place + leg.HotelName + leg.FlyName + leg.FlyCode, "");
    EXPECT_EQ(leg._Data, nullptr);
    EXPECT_EQ(leg.Master, 0);
}
