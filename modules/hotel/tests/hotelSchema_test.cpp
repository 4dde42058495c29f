// The hotel's schema project (resource/hotel.psq) merged after the core,
// accounting, services and stock projects into a firm database: its tables,
// views and routines, a second run that changes nothing, and every column
// list of htlConsts.h selecting from its table or view.
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "modules/hotel/htlConsts.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

using htltest::THotelFirm;

const char* const kHotelTables[] = {"Hotels",   "RomStates", "RomClasses", "RomData",    "Guests",
                                    "BokGroups", "Bookings", "BokStates",  "BokActions", "BokClasses",
                                    "BokPrices", "BokContracts", "BokEntries", "BokDues"};

const char* const kHotelViews[] = {
    "viewBookings",   "viewBokStates",  "viewBokGroups",   "viewBokActions", "viewEscorts",
    "viewBokBalances", "viewBokEntries", "viewBesvBokDues", "viewBesvDues",  "viewHtlRooms",
    "viewHtlGroups",  "viewHtlTree",    "viewHtlClasses",  "viewRomClasses", "viewRmcsBookings",
    "viewRsdtDates",  "viewRsdtStates", "viewBkcsPrices",  "viewBokContracts", "viewBkcntItems",
    "viewHtlChargeElements"};

const char* const kHotelFunctions[] = {"fnhasdues", "fnromprice", "fnbokinfo", "fndueservices", "fnbokactionapply"};

// "a", "b" as the quoted list a select names.
template <typename TNames> std::string QuotedList(const TNames& vNames) {
    std::string list;
    for (const auto& name : vNames)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return list;
}

} // namespace

TEST(hotelSchema, TheProjectIsMergedAfterTheStockAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    THotelFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kHotelTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const char* view : kHotelViews) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", view}));
    }
    for (const char* function : kHotelFunctions) {
        SCOPED_TRACE(function);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"f", function}));
    }
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database' and \"GudName\" in ('Innkeep', 'Stockwell')"),
              "Innkeep,Stockwell");
    EXPECT_EQ(firm.Sql("select count(*) from pg_extension where extname = 'btree_gist'"), "1");
    EXPECT_EQ(firm.Sql("select string_agg(c.relname, ',' order by c.relname) from pg_inherits i join pg_class c on "
                       "c.oid = i.inhparent join pg_class t on t.oid = i.inhrelid where t.relname in ('Hotels', "
                       "'Guests')"),
              "SubAccounts,SubAccounts")
        << "rooms and guests are sub-accounts, and so elements";
    // The accounting project's season function stays the one there is.
    EXPECT_EQ(firm.Sql("select count(*) from pg_proc where proname = 'fnseasonof'"), "1");
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(hotelSchema, EveryColumnListSelectsFromItsTableOrView) {
    KV_REQUIRE_PG();
    THotelFirm firm(false);
    ASSERT_TRUE(firm.Made);
    struct TListCase {
        const char* Source;
        std::string Columns;
    };
    const TListCase lists[] = {
        {"RomStates", QuotedList(sRomStatesFields)},
        {"RomClasses", QuotedList(sRomClassesFields)},
        {"Hotels", QuotedList(sHotelsFields)},
        {"Guests", QuotedList(sGuestsFields)},
        {"RomData", QuotedList(sRomDataFields)},
        {"BokClasses", QuotedList(sBokClassesFields)},
        {"BokPrices", QuotedList(sBokPricesFields)},
        {"BokContracts", QuotedList(sBokContractsFields)},
        {"BokGroups", QuotedList(sBokGroupsFields)},
        {"Bookings", QuotedList(sBookingsFields)},
        {"BokStates", QuotedList(sBokStatesFields)},
        {"BokEntries", QuotedList(sBokEntriesFields)},
        {"BokDues", QuotedList(sBokDuesFields)},
        {"BokActions", QuotedList(sBokActionsFields)},
        {"viewBookings", QuotedList(sviewBokStatesFields) + ", \"BokGuestAccount\", \"BkstVisible\""},
        {"viewBookings", QuotedList(sviewBookingsFields)},
        {"viewHtlRooms", QuotedList(sRoomsAllFields) + ", \"HtlClass\", \"RmcsName\", \"RmcsColor\", \"RmdtState\", \"Root\""},
        {"Hotels", QuotedList(sRoomsAllFields)},
    };
    for (const TListCase& c : lists) {
        SCOPED_TRACE(c.Source);
        EXPECT_EQ(firm.Sql("select count(*) from (select " + c.Columns + " from \"" + c.Source + "\") x"), "0");
    }
    ASSERT_EQ(sRoomsAllFields.size(), 18u);
    EXPECT_EQ(sRoomsAllFields.front(), "ElmID");
    EXPECT_EQ(sRoomsAllFields.back(), "SbaIsContact");
}
