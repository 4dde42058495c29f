// The trips schema project (resource/trips.psq) merged after the core and
// accounting projects into a firm database: its tables, views and
// sequences, a second run that changes nothing, the bus counts as an integer
// array, the activated counts kept per leg and ordered type, and the views of
// buses, drivers and the accounts a driver may be.
#include "modules/trips/tests/trsFirmDatabase.h"

#include "modules/trips/trsConsts.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <string>

namespace {

using trstest::TTripsFirm;

const char* const kTripsTables[] = {"Drivers",  "BusTypes", "Buses",    "TripDealers", "TripPrices",
                                    "TripOrders", "TpoItems", "TptmInfo", "TptmBuses",   "BusAssignments"};
const char* const kTripsViews[] = {"viewBuses", "viewDrivers", "viewDrvLookups"};

// "a", "b" as the quoted list a select names.
template <typename TNames> std::string QuotedList(const TNames& vNames) {
    std::string list;
    for (const auto& name : vNames)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return list;
}

// A season's start: three regions, two bus types, a driver and two buses,
// and one order past 32 bits with one leg.
struct TTripsSeason {
    explicit TTripsSeason(TTripsFirm& vFirm) : Firm(vFirm) {
        Firm.Run("insert into \"Regions\" (\"ElmID\", \"ElmName\") values (1, 'الرياض'), (2, 'مكة المكرمة'), "
                 "(3, 'المدينة المنورة')");
        Firm.Run("insert into \"BusTypes\" (\"BstID\", \"BstName\") values (3, 'كوستر'), (5, 'حافلة كبيرة')");
        Firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (40, 'السائقون', true), "
                 "(41, 'سالم القحطاني', false), (42, 'ماجد الدوسري', false), (50, 'إيرادات الرحلات', false)");
        Firm.Run("insert into \"Drivers\" (\"DrvID\", \"DrvCommissionRate\") values (41, 9.5)");
        Firm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (61, 'كوستر 1'), (62, 'حافلة 7')");
        Firm.Run("insert into \"Buses\" (\"BusID\", \"BusType\", \"BusDriver\", \"BusAccount\") values "
                 "(61, 3, 41, 50), (62, 5, null, 50)");
        Firm.Run("insert into \"TripOrders\" (\"TpoID\", \"TpoDate\", \"TpoBuses\") values "
                 "(5000000001, '2027-01-01 08:00', '{{3,5}, {2,1}}')");
        Firm.Run("insert into \"TpoItems\" (\"TptmMaster\", \"TptmNumber\", \"TptmDate\", \"TptmFrom\", \"TptmTo\") "
                 "values (5000000001, 0, '2027-01-02 06:30', 1, 2)");
    }

    void Activate(Int64 vID, Integer vType, Integer vBus) {
        Firm.Run("insert into \"TptmBuses\" (\"TptmbID\", \"TptmbMaster\", \"TptmbNumber\", \"TptmbType\", "
                 "\"TptmbBus\", \"TptmbValue\") values (" +
                 std::to_string(vID) + ", 5000000001, 0, " + std::to_string(vType) + ", " + std::to_string(vBus) +
                 ", 1500.0000)");
    }
    // "type:count,..." of the order's first leg.
    std::string Counts() {
        return Firm.Sql("select coalesce(string_agg(\"TptmfType\" || ':' || \"TptmfCount\", ',' order by "
                        "\"TptmfType\"), '') from \"TptmInfo\" where \"TptmfMaster\" = 5000000001 and "
                        "\"TptmfNumber\" = 0");
    }

    TTripsFirm& Firm;
};

} // namespace

TEST(tripsSchema, TheProjectIsMergedAfterTheAccountingAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TTripsFirm firm(false);
    ASSERT_TRUE(firm.Made);
    for (const char* table : kTripsTables) {
        SCOPED_TRACE(table);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"r", table}));
    }
    for (const char* view : kTripsViews) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*firm.Connection, {"v", view}));
    }
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database' and \"GudName\" in ('Transitry', 'Ledgerwise')"),
              "Ledgerwise,Transitry");
    EXPECT_EQ(firm.Sql("select string_agg(relname::text, ',' order by relname) from pg_class where relkind = 'S' "
                       "and relname in ('seqtppid', 'seqtpoid')"),
              "seqtpoid,seqtppid");
    EXPECT_EQ(firm.Sql("select format_type(atttypid, atttypmod) from pg_attribute where attrelid = "
                       "'\"TripOrders\"'::regclass and attname = 'TpoBuses'"),
              "integer[]");
    firm.ExpectCurrentAndASecondRunChangesNothing();
}

TEST(tripsSchema, EveryColumnListSelectsFromItsTable) {
    KV_REQUIRE_PG();
    TTripsFirm firm(false);
    ASSERT_TRUE(firm.Made);
    struct TListCase {
        const char* Table;
        std::string Columns;
    };
#define TRS_LIST_CASE(Name, NAME) {#Name, QuotedList(s##Name##Fields)},
    const TListCase lists[] = {TRS_TABLES(TRS_LIST_CASE)};
#undef TRS_LIST_CASE
    for (const TListCase& list : lists) {
        SCOPED_TRACE(list.Table);
        EXPECT_EQ(firm.Sql("select count(*) from (select " + list.Columns + " from \"" + list.Table + "\") t"), "0");
        EXPECT_EQ(firm.Sql("select count(*) from information_schema.columns where table_name = '" +
                           std::string(list.Table) + "'"),
                  std::to_string(std::count(list.Columns.begin(), list.Columns.end(), ',') + 1))
            << "the list names every column of its table";
    }
}

TEST(tripsSchema, TheBusCountsUnnestToTypesAndCountsAndAnOrderWithoutThemToNone) {
    KV_REQUIRE_PG();
    TTripsFirm firm;
    ASSERT_TRUE(firm.Made);
    TTripsSeason season(firm);
    firm.Run("insert into \"TripOrders\" (\"TpoID\", \"TpoDate\") values (5000000002, '2027-01-01 09:00')");
    EXPECT_EQ(firm.Sql("select string_agg(t || 'x' || c, ',') from (select \"TpoID\", unnest(\"TpoBuses\"[1:1]) t, "
                       "unnest(\"TpoBuses\"[2:2]) c from \"TripOrders\") r"),
              "3x2,5x1")
        << "one row per ordered type; the order of null buses gives none";
    EXPECT_EQ(firm.Sql("select \"TpoBuses\"::text from \"TripOrders\" where \"TpoID\" = 5000000001"), "{{3,5},{2,1}}");
    EXPECT_EQ(firm.Sql("select coalesce(\"TpoBuses\"::text, 'null') from \"TripOrders\" where \"TpoID\" = 5000000002"),
              "null");
    EXPECT_EQ(firm.Sql("select count(*) from \"TripOrders\" where \"TpoSession\" is not null"), "2")
        << "the session that wrote the order";
}

TEST(tripsSchema, ActivatingAndDeletingBusesMovesTheCountOfTheirLegAndOrderedType) {
    KV_REQUIRE_PG();
    TTripsFirm firm;
    ASSERT_TRUE(firm.Made);
    TTripsSeason season(firm);
    EXPECT_EQ(season.Counts(), "");
    season.Activate(5000000101, 3, 61);
    EXPECT_EQ(season.Counts(), "3:1");
    season.Activate(5000000102, 3, 61);
    season.Activate(5000000103, 5, 62);
    EXPECT_EQ(season.Counts(), "3:2,5:1");
    EXPECT_EQ(firm.Sql("select \"TptmbPayID\" || '|' || (\"TptmbCreateDate\" is not null) from \"TptmBuses\" where "
                       "\"TptmbID\" = 5000000101"),
              "0|true")
        << "a row written without its payment is unpaid";
    try {
        firm.Run("update \"TptmBuses\" set \"TptmbPayID\" = null where \"TptmbID\" = 5000000101");
    } catch (const std::exception&) {
        // refused: the row keeps its 0
    }
    EXPECT_EQ(firm.Sql("select coalesce(\"TptmbPayID\"::text, 'null') from \"TptmBuses\" where \"TptmbID\" = "
                       "5000000101"),
              "0")
        << "a payment released to null still reads unpaid";

    firm.Run("delete from \"TptmBuses\" where \"TptmbID\" = 5000000102");
    EXPECT_EQ(season.Counts(), "3:1,5:1");
    firm.Run("update \"TptmBuses\" set \"TptmbType\" = 5 where \"TptmbID\" = 5000000101");
    EXPECT_EQ(season.Counts(), "3:0,5:2") << "a bus moved to another ordered type counts there";
    firm.Run("delete from \"TptmBuses\"");
    EXPECT_EQ(season.Counts(), "3:0,5:0");

    firm.Run("delete from \"TripOrders\" where \"TpoID\" = 5000000001");
    EXPECT_EQ(firm.Sql("select count(*) from \"TptmInfo\"") + "/" + firm.Sql("select count(*) from \"TpoItems\""),
              "0/0")
        << "an order takes its legs and counts with it";
}

TEST(tripsSchema, TheViewsNameTheBusesAndTheDriversAndOfferTheDriversWhereOneIsPicked) {
    KV_REQUIRE_PG();
    TTripsFirm firm;
    ASSERT_TRUE(firm.Made);
    TTripsSeason season(firm);
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmID\" || ':' || \"ElmName\" || ':' || \"BusType\" || ':' || "
                       "coalesce(\"BusDriver\"::text, '-') || ':' || \"BusAccount\", ',' order by \"ElmID\") from "
                       "\"viewBuses\""),
              "61:كوستر 1:3:41:50,62:حافلة 7:5:-:50");
    EXPECT_EQ(firm.Sql("select string_agg(\"ElmID\" || ':' || \"ElmName\" || ':' || \"DrvCommissionRate\", ',') from "
                       "\"viewDrivers\""),
              "41:سالم القحطاني:9.5000");
    const std::string offered = firm.Sql("select ',' || string_agg(\"ElmID\"::text, ',' order by \"ElmID\") || ',' "
                                         "from \"viewDrvLookups\" where \"ElmID\" between 40 and 50");
    EXPECT_EQ(offered, ",41,") << "a driver is picked from the drivers";
    EXPECT_EQ(firm.Sql("select \"DrvCommissionRate\"::text from \"viewDrvLookups\" where \"ElmID\" = 41"), "9.5000");

    firm.Run("delete from \"Accounts\" where \"ElmID\" = 41");
    EXPECT_EQ(firm.Sql("select count(*) from \"Drivers\"") + "/" +
                  firm.Sql("select coalesce(\"BusDriver\"::text, 'null') from \"Buses\" where \"BusID\" = 61"),
              "0/null")
        << "a driver goes with his account and his bus keeps no driver";
}

TEST(tripsSchema, AnOrderWithoutAJournalGetsOneNumberedInItsKindThatFollowsTheOrder) {
    KV_REQUIRE_PG();
    TTripsFirm firm(false);
    ASSERT_TRUE(firm.Made);
    TTripsSeason season(firm);
    firm.Run("insert into \"Accounts\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (70, 'شركة الرحلات الذهبية', "
             "false), (71, 'مؤسسة النور', false)");
    const std::string kind = firm.Sql("insert into \"Muniments\" (\"MunName\") values ('أمر رحلة') returning \"MunID\"");
    firm.Run("insert into \"TripOrders\" (\"TpoID\", \"TpoMuniment\", \"TpoDate\", \"TpoAccount\", \"TpoNote\") values "
             "(5000000002, " + kind + ", '2027-03-05 08:00', 70, 'عمرة'), (5000000003, " + kind +
             ", '2027-03-05 09:00', 70, '')");
    const std::string journals = "select string_agg(concat_ws(':', \"TpoMunNumber\", \"JurMuniment\" = \"TpoMuniment\", "
                                 "\"JurRefID\", \"JurElement\", \"JurNote\"), ' ' order by \"TpoID\") from \"TripOrders\" "
                                 "join \"Journals\" on \"JurID\" = \"TpoJournal\" where \"TpoID\" > 5000000001";
    EXPECT_EQ(firm.Sql(journals), "1:t:5000000002:70:عمرة 2:t:5000000003:70:");
    firm.Run("update \"TripOrders\" set \"TpoAccount\" = 71, \"TpoNote\" = 'زيارة' where \"TpoID\" = 5000000003");
    EXPECT_EQ(firm.Sql(journals), "1:t:5000000002:70:عمرة 2:t:5000000003:71:زيارة") << "the journal follows";
    EXPECT_EQ(firm.Sql("select count(*) from \"TripOrders\" where \"TpoJournal\" is null"), "0");
}
