// The hotel records over a firm database with the hotel tables: each reads
// one row of its table alike from a command, a bag, a JSON object and its
// key; a key of 0 or "" sends no statement; the bookings' names that only
// views carry stay cleared where a row lacks them; and the state codes read
// as the reception shows them.
#include "modules/hotel/records/htlConsts.h"
#include "modules/hotel/records/htlElements.h"
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "core/model/tests/vqeRecordRows.h"

#include "framework/engines/tests/prmShippedLanguage.h"
#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <type_traits>

namespace {

using htltest::THotelFirm;
using vqetest::Exec;

// The records whose fields are their table's columns, no more.
using TTableRecords = std::tuple<THotelsRec, TGuestsRec, TRomStatesRec, TRomClassesRec, TRomDataRec, TBokGroupsRec,
                                 TBokActionsRec, TBokClassesRec, TBokPricesRec, TBokContractsRec, TBokEntriesRec,
                                 TBokDuesRec>;

// The null tuple pointer exists only so that the lambda can deduce the record types, and it is not
// dereferenced. The comma fold then calls Visit once per type in the tuple's order, passing a
// type_identity so that no record has to be built.
template <typename TVisit> void ForEachTableRecord(TVisit&& Visit) {
    [&]<typename... TRec>(std::tuple<TRec...>*) {
        (Visit(std::type_identity<TRec>()), ...);
    }(static_cast<TTableRecords*>(nullptr));
}

// Satisfied only when a record can be created from an Int64 key and also has a callable UID(). A
// record whose UID is a data field, such as TBookingsRec, fails the second condition.
template <typename T>
concept NumberKeyed = requires(TkvcSQLTransaction& Transaction, const T& Record) {
    T::Create(Transaction, Int64(1));
    Record.UID();
};
template <typename T>
concept TextKeyed = requires(TkvcSQLTransaction& Transaction) { T::Create(Transaction, std::string()); };
// These checks run at compile time, so a record that changes its kind of key stops the build
// before a test can run.
static_assert(NumberKeyed<TRomStatesRec> && NumberKeyed<THotelsRec> && NumberKeyed<TBokDuesRec> &&
              NumberKeyed<TBokClassesRec> && NumberKeyed<TGuestsRec> && NumberKeyed<TRomClassesRec>);
static_assert(TextKeyed<TBookingsRec> && TextKeyed<TBokStatesRec> && TextKeyed<TBokEntriesRec> &&
              TextKeyed<TBokGroupsRec> && TextKeyed<TBokActionsRec> && TextKeyed<TBokContractsRec> &&
              TextKeyed<TRomDataRec> && !NumberKeyed<TBookingsRec>);
// TBokPricesRec meets neither concept, so generic code must not expect to load it by its key.
static_assert(!NumberKeyed<TBokPricesRec> && !TextKeyed<TBokPricesRec>);
// Money and identifiers keep the widths that callers rely on. The same field name can differ by
// record: Price is Currency in TBookingsRec and TBokStatesRec but double in TRomClassesRec.
static_assert(std::is_same_v<decltype(TBookingsRec::Price), Currency> &&
              std::is_same_v<decltype(TBookingsRec::DiscountRate), Currency> &&
              std::is_same_v<decltype(TBookingsRec::ID), Int64> && std::is_same_v<decltype(TBokDuesRec::ID), Int64> &&
              std::is_same_v<decltype(TBokStatesRec::Price), Currency> &&
              std::is_same_v<decltype(TRomClassesRec::Price), double> &&
              std::is_same_v<decltype(THotelsRec::ClassFld), Integer> &&
              std::is_same_v<decltype(THotelsRec::TypeFld), Integer>);

// The caller owns the parsed value. EXPECT_NE records a failure but does not stop, so a text that
// does not parse still returns null to the caller.
std::unique_ptr<TJSONValue> Json(const std::string& vText) {
    std::unique_ptr<TJSONValue> json = pmpClasses::ParseJSONValue(vText);
    EXPECT_NE(json, nullptr) << vText;
    return json;
}

} // namespace

TEST(htlElements, EveryTableRecordReadsItsRowAlikeFromEverySource) {
    KV_REQUIRE_PG();
    THotelFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // In PostgreSQL this setting turns off ordinary triggers and foreign key checks for the
    // session. Rows can then be written one table at a time, without parent rows and without
    // triggers changing them.
    Exec(*firm.Connection, "set session_replication_role = replica");
    ForEachTableRecord([&]<typename TRec>(std::type_identity<TRec>) {
        vqetest::ExpectLoadersAgree<TRec>(*firm.Connection, firm.Reader());
        const std::vector<std::string> names = TRec::Table().ColumnNames();
        const auto own = TRec::Fields();
        // Vectors compare element by element, so the record's fields must match the columns in
        // order as well as in name. A new column has to be added to both, at the same place.
        EXPECT_EQ(std::vector<std::string>(own.begin(), own.end()), names) << "a table record is its table's columns";
    });
    // Text keys are bound, so a quote in one is only a character of the key.
    const std::string group = firm.Sql("insert into \"BokGroups\" (\"BkgUID\", \"BkgNote\") values ('O''Hara-1', "
                                       "'مجموعة الوفد') returning \"BkgUID\"");
    const TBokGroupsRec read = TBokGroupsRec::Create(firm.Reader(), group);
    EXPECT_EQ(read.UID, "O'Hara-1");
    EXPECT_EQ(read.Note, "مجموعة الوفد");
    // A key that matches no row gives a default record, not an exception.
    EXPECT_EQ(TBokGroupsRec::Create(firm.Reader(), std::string("O'Hara-2")), TBokGroupsRec());
}

TEST(htlElements, AnEmptyKeySendsNoStatementAndARealOnesErrorPropagates) {
    KV_REQUIRE_PG();
    THotelFirm firm(false);
    ASSERT_TRUE(firm.Made);
    // With the tables gone, a statement against them would fail. The empty keys below can
    // therefore return default records only if nothing is sent, while the key "x" does reach the
    // server and throws.
    Exec(*firm.Connection, "drop table \"BokDues\", \"Bookings\", \"RomStates\" cascade");
    EXPECT_EQ(TBokDuesRec::Create(firm.Reader(), 0), TBokDuesRec());
    // This record's key is a number, and UID() gives it as text, so an unset key reads "0" and not
    // an empty string.
    EXPECT_EQ(TRomStatesRec::Create(firm.Reader(), 0).UID(), "0");
    EXPECT_EQ(TBookingsRec::Create(firm.Reader(), std::string()), TBookingsRec());
    EXPECT_THROW((void)TBookingsRec::Create(firm.Reader(), std::string("x")), Exception);
}

TEST(htlElements, ABookingReadFromTheViewFillsItsNamesAndKeepsItsOwn64BitID) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (301, 'وكالة السفر الذهبية')");
    firm.Run("insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (41, 'محمد العتيبي', 301)");
    // Registering goes through the action table: the inserted action returns the key of its
    // booking, and the update below finds that booking's row in Bookings.
    const std::string uid =
        firm.Sql("insert into \"BokActions\" (\"BkactGuid\", \"BkactData\") values ('Register', "
                 "'{\"BokGuest\": 41, \"BokAccount\": 301, \"BokInDate\": \"2026-03-01\", \"BokOutDate\": "
                 "\"2026-03-04\"}') returning \"BkactBooking\"");
    // The value needs more than 32 bits. Cut to 32 bits it would read 7, so a narrowing anywhere
    // between the column and the field shows up.
    firm.Run("update \"Bookings\" set \"BokID\" = 1099511627783 where \"BokUID\" = '" + uid + "'");

    // The view's * already includes BokGuestAccount, so the result carries that column twice; the
    // record must still read 301 from it.
    std::unique_ptr<TkvcSQLCommand> command = firm.Reader().CreateCommand(
        "select *, \"BokGuestAccount\" from \"viewBookings\" where \"BokUID\" = '" + uid + "'");
    ASSERT_TRUE(command->Execute(true));
    const TBookingsRec booking = TBookingsRec::Create(*command);
    EXPECT_EQ(booking.UID, uid);
    EXPECT_EQ(booking.ID, 1099511627783LL) << "2^40 + 7";
    EXPECT_EQ(booking.GuestName, "محمد العتيبي");
    EXPECT_EQ(booking.GuestAccount, 301);
    EXPECT_EQ(booking.AccName, "وكالة السفر الذهبية");
    // Fields that the row has no column for keep their defaults, so a zero here means not supplied
    // and says nothing about the booking.
    EXPECT_EQ(booking.Count, 0);
    EXPECT_EQ(booking.ClassFld, 0);
    EXPECT_EQ(booking.Price, Currency()) << "action data only";
    EXPECT_EQ(booking._Hit, 0);

    // Loading by key reads the table, not the view. The ID is the same, but a caller that needs
    // the guest's name must load from the view.
    const TBookingsRec byKey = TBookingsRec::Create(firm.Reader(), uid);
    EXPECT_EQ(byKey.ID, 1099511627783LL);
    EXPECT_EQ(byKey.GuestName, "") << "the table has no such column";
    const TBokStatesRec state = TBokStatesRec::Create(firm.Reader(), uid);
    EXPECT_EQ(state.UID, uid);
    EXPECT_EQ(state.States, "") << "a filter, never a column";

    // Action data: the amounts are money, the rate a double of four decimals.
    const std::unique_ptr<TJSONValue> data =
        Json(R"({"BokPrice": 450.125, "BokDiscountRate": "12.5", "BokEqu": 3.756789, "BokClass": 2})");
    const TBookingsRec fromData = TBookingsRec::Create(data.get());
    EXPECT_EQ(fromData.Price, Currency::FromRaw(4501250));
    EXPECT_EQ(fromData.DiscountRate, Currency::FromRaw(125000));
    EXPECT_DOUBLE_EQ(fromData.Equ, 3.7568);
    EXPECT_EQ(fromData.ClassFld, 2);
}

TEST(htlConsts, TheStateCodesReadAsTheReceptionShowsThem) {
    // The order is part of the check: 0, the code for all states, comes first and the others
    // follow in rising order.
    EXPECT_EQ(htlConsts::BokStates(), (std::vector<BokState>{0, -100, -1, 1, 4, 100, 200, 400}));
    struct TStateCase {
        BokState Code;
        const char* Name;
        Integer Color;
    };
    // The last two codes, 2 and -2147483647, are not in the list above. They must fall back to the
    // error name and to 0x1FFFFFFF, the colour that the all, none and done states also use.
    const TStateCase states[] = {
        {0, "BokStateAll", 0x1FFFFFFF},       {-100, "BokStateTerminate", 0x2F2FD3}, {-1, "BokStateCanceled", 0x3643F4},
        {1, "BokStateNone", 0x1FFFFFFF},      {4, "BokStateConfirmed", 0xF39621},    {100, "BokStateActive", 0x889600},
        {200, "BokStatePending", 0x0098FF},   {400, "BokStateDone", 0x1FFFFFFF},     {2, "BokStateError", 0x1FFFFFFF},
        {-2147483647, "BokStateError", 0x1FFFFFFF},
    };
    for (const TStateCase& c : states) {
        SCOPED_TRACE(c.Code);
        EXPECT_EQ(htlConsts::BokStateName(c.Code), c.Name);
        EXPECT_EQ(htlConsts::BokStateColor(c.Code), c.Color);
    }
    // Entry states are a set of their own. -100 is a terminated booking but no known entry state,
    // so here it gives the error name.
    const std::pair<BkenState, const char*> entries[] = {
        {0, "BkenStateNone"}, {-1, "BkenStateCanceled"}, {-1024, "BkenStateDeleted"}, {-100, "BkenStateError"}};
    for (const auto& [code, name] : entries)
        EXPECT_EQ(htlConsts::BkenStateName(code), name) << code;
}

TEST(htlConsts, TheTitlesAreTheLanguageStoresTextsOfMsgAndTheName) {
    struct TTitleCase {
        const char* Language;
        BokState Booking;
        const char* BookingTitle;
        BkenState Entry;
        const char* EntryTitle;
    };
    // Unknown codes still get a readable title: booking 7 and entry 5 both show the same Arabic
    // text in place of a blank or a raw key.
    const TTitleCase titles[] = {
        {"Arabic", 100, "فعال", -1, "ملغي"},
        {"Arabic", -100, "مشطوب", -1024, "محذوف"},
        {"Arabic", 7, "غير محدد", 5, "غير محدد"},
        {"English", 100, "Checked in", 0, "Live"},
        {"English", 4, "Confirmed", -1024, "Deleted"},
    };
    for (const TTitleCase& c : titles) {
        SCOPED_TRACE(std::string(c.Language) + " " + std::to_string(c.Booking));
        // The language object lives for one pass of the loop and must exist before the titles are
        // asked for, since the same code gives a different text in each language: 100 is "فعال" in
        // Arabic and "Checked in" in English.
        prmlangtest::TShippedLanguage language(c.Language);
        EXPECT_EQ(htlConsts::BokStateTitle(c.Booking), c.BookingTitle);
        EXPECT_EQ(htlConsts::BkenStateTitle(c.Entry), c.EntryTitle);
    }
}
