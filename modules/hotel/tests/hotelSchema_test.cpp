// The hotel's schema project (resource/hotel.psq) merged after the core,
// accounting, services and stock projects into a firm database: its tables,
// views and routines, a second run that changes nothing, and every column
// list of htlConsts.h selecting from its table or view.
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "modules/hotel/records/htlConsts.h"

#include "framework/database/PGScriptor.h"
#include "framework/database/prmScriptor.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>

namespace {

using htltest::THotelFirm;

// Names are looked up exactly as written, capitals included, because the tables were created with
// quoted names.
const char* const kHotelTables[] = {"Hotels",    "RomStates",    "RomClasses", "RomData",    "Guests",
                                    "BokGroups", "Bookings",     "BokStates",  "BokActions", "BokClasses",
                                    "BokPrices", "BokContracts", "BokEntries", "BokDues"};

const char* const kHotelViews[] = {"viewBookings",         "viewBokStates",   "viewBokGroups",    "viewBokActions",
                                   "viewEscorts",          "viewBokBalances", "viewBokEntries",   "viewBesvBokDues",
                                   "viewBesvDues",         "viewHtlRooms",    "viewHtlGroups",    "viewHtlTree",
                                   "viewHtlClasses",       "viewRomClasses",  "viewRmcsBookings", "viewRsdtDates",
                                   "viewRsdtStates",       "viewBkcsPrices",  "viewBokContracts", "viewBkcntItems",
                                   "viewHtlChargeElements"};

// These are in lower case because PostgreSQL folds unquoted names: a call written fnRomPrice finds
// the routine stored as fnromprice.
const char* const kHotelFunctions[] = {"fnhasdues", "fnromprice", "fnbokinfo", "fndueservices", "fnbokactionapply"};

// "a", "b" as the quoted list a select names.
template <typename TNames> std::string QuotedList(const TNames& vNames) {
    // The separator goes in front of every name but the first: a list of ElmID and ElmName gives
    // "ElmID", "ElmName", each in its own quotes. An empty list gives an empty string.
    std::string list;
    for (const auto& name : vNames)
        list += (list.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return list;
}

} // namespace

TEST(hotelSchema, TheProjectIsMergedAfterTheStockAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    THotelFirm firm(false);
    // An ASSERT and not an EXPECT, since the checks below dereference the connection and have no
    // use for a firm that was not made.
    ASSERT_TRUE(firm.Made);
    for (const char* table : kHotelTables) {
        // The trace adds the name to a failure's message, which would otherwise show only the
        // loop's line.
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
    // Each merged project has a row of class Database in Guids. The order inside string_agg makes
    // the text the same on each run, with Innkeep before Stockwell.
    EXPECT_EQ(firm.Sql("select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                       "\"GudClassGuid\" = 'Database' and \"GudName\" in ('Innkeep', 'Stockwell')"),
              "Innkeep,Stockwell");
    // The btree_gist extension gives plain types such as integers a place in GiST indexes, so that
    // an exclusion constraint can ask for an equal key and overlapping ranges together.
    EXPECT_EQ(firm.Sql("select count(*) from pg_extension where extname = 'btree_gist'"), "1");
    // The inner query gives one row for each child and direct parent, so the same parent appears
    // twice, once for Hotels and once for Guests. A second parent on either table would lengthen
    // the text.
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
    // The columns are held as ready SQL text, so a case can append names that its list lacks.
    struct TListCase {
        const char* Source;
        std::string Columns;
    };
    // A source may appear more than once: viewBookings is read with two lists, and sRoomsAllFields
    // has to fit both the table Hotels and the view viewHtlRooms, where the view's own columns are
    // added.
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
        {"viewHtlRooms",
         QuotedList(sRoomsAllFields) + ", \"HtlClass\", \"RmcsName\", \"RmcsColor\", \"RmdtState\", \"Root\""},
        {"Hotels", QuotedList(sRoomsAllFields)},
    };
    for (const TListCase& c : lists) {
        SCOPED_TRACE(c.Source);
        // The outer count needs none of the columns, yet PostgreSQL resolves every name in the
        // inner select, so one unknown column raises an error and fails the case. The count is
        // zero because this test fills no rows.
        EXPECT_EQ(firm.Sql("select count(*) from (select " + c.Columns + " from \"" + c.Source + "\") x"), "0");
    }
    // The size is asserted before front() and back() are called, which are undefined on an empty
    // list. With both ends it notices a name added to or dropped from the list.
    ASSERT_EQ(sRoomsAllFields.size(), 18u);
    EXPECT_EQ(sRoomsAllFields.front(), "ElmID");
    EXPECT_EQ(sRoomsAllFields.back(), "SbaIsContact");
}

namespace {

// The message the database refused SQL with, empty when it took it.
std::string StatementRefusal(THotelFirm& vFirm, const std::string& vSQL) {
    // An empty result means the statement was taken. Tests that expect a refusal search the
    // message for a phrase, and an accepted statement fails them because the phrase is not found
    // in the empty text.
    try {
        vFirm.Run(vSQL);
    } catch (const Exception& E) {
        return E.Message();
    }
    return {};
}

// A firm with a bill kind (21), a guest (41), a plain sub-account (42) and a room (43).
void FillSubAccounts(THotelFirm& vFirm) {
    // The ids are fixed because NewBill and the tests write them straight into their SQL. Guest
    // 41, sub-account 42 and room 43 each live in a different table of one inheritance tree, which
    // is what the checks on bills have to cope with.
    vFirm.Run(
        "insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (21, 'فاتورة مبيعات', 'SaleBill')");
    vFirm.Run("insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (41, 'محمد العتيبي', 501)");
    vFirm.Run("insert into \"SubAccounts\" (\"ElmID\", \"ElmName\") values (42, 'مركز تكلفة الاستقبال')");
    vFirm.Run("insert into \"Hotels\" (\"ElmID\", \"ElmName\") values (43, 'غرفة 101')");
}

std::string NewBill(THotelFirm& vFirm, const std::string& vSubAccount) {
    // The sub-account is spliced in as SQL, not as a quoted value, so passing null as text makes a
    // bill with no sub-account. The new bill's id comes back as text, ready for the next
    // statement.
    return vFirm.Sql("insert into \"Bills\" (\"BilMuniment\", \"BilDate\", \"BilSubAccount\") values (21, "
                     "'2026-03-01', " +
                     vSubAccount + ") returning \"BilID\"");
}

} // namespace

// A bill's sub-account may be any row of the sub-accounts' tree, a guest as
// well as the table's own rows; one that does not exist is refused, and a
// sub-account that bills name is not deleted, from whichever table of the
// tree the delete comes.
TEST(hotelSchema, ABillNamesAGuestAsItsSubAccountAndABilledSubAccountStays) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillSubAccounts(firm);
    // A PostgreSQL foreign key to an inheritance parent looks only at the rows stored in that
    // parent. Guest 41 is stored in Guests, so such a key would refuse him although a select from
    // SubAccounts shows him.
    EXPECT_EQ(firm.Sql("select count(*) from pg_constraint where conrelid in ('\"Bills\"'::regclass, "
                       "'\"BilItems\"'::regclass) and confrelid = '\"SubAccounts\"'::regclass"),
              "0")
        << "no foreign key that sees only the parent's rows";

    // One bill for each place a sub-account can be stored, and one without any. The last also
    // serves as the master of the lines below.
    const std::string guestBill = NewBill(firm, "41");
    const std::string plainBill = NewBill(firm, "42");
    const std::string roomBill = NewBill(firm, "43");
    const std::string noneBill = NewBill(firm, "null");
    // Reading SubAccounts includes the rows of its child tables, so the guest's and the room's
    // names are found. The left join keeps the bill without a sub-account, which prints as -:-
    // with both parts missing.
    EXPECT_EQ(
        firm.Sql("select string_agg(coalesce(b.\"BilSubAccount\"::text, '-') || ':' || coalesce(s.\"ElmName\", '-'), "
                 "',' order by b.\"BilID\") from \"Bills\" b left join \"SubAccounts\" s on s.\"ElmID\" = "
                 "b.\"BilSubAccount\""),
        "41:محمد العتيبي,42:مركز تكلفة الاستقبال,43:غرفة 101,-:-")
        << "the statements' join names the guest";

    EXPECT_NE(StatementRefusal(firm, "insert into \"Bills\" (\"BilMuniment\", \"BilSubAccount\") values (21, 999)")
                  .find("its sub-account 999 does not exist"),
              std::string::npos);
    // 2147483647 is the largest 32-bit integer: the value itself fits, so what refuses it is the
    // check for the sub-account and not a range error.
    EXPECT_NE(
        StatementRefusal(firm, "update \"Bills\" set \"BilSubAccount\" = 2147483647 where \"BilID\" = " + noneBill)
            .find("its sub-account 2147483647 does not exist"),
        std::string::npos);
    // The refused update has left the row as it was, still null.
    EXPECT_EQ(firm.Sql("select coalesce(\"BilSubAccount\"::text, 'null') from \"Bills\" where \"BilID\" = " + noneBill),
              "null");

    // The lines carry their bill's sub-account, checked once a statement.
    firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmSubAccount\") values (" + noneBill +
             ", 0, 41), (" + noneBill + ", 1, 43)");
    EXPECT_NE(
        StatementRefusal(firm, "insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmSubAccount\") values (" +
                                   noneBill + ", 2, 41), (" + noneBill + ", 3, 998)")
            .find("a line of bill " + noneBill + ": its sub-account 998 does not exist"),
        std::string::npos);
    // The update touches both lines of the bill at once, and neither may change.
    EXPECT_NE(
        StatementRefusal(firm, "update \"BilItems\" set \"BtmSubAccount\" = 997 where \"BtmMaster\" = " + noneBill)
            .find("its sub-account 997 does not exist"),
        std::string::npos);
    // Only the two lines of the first insert are left, with their own values: nothing of the
    // refused insert or update stayed.
    EXPECT_EQ(firm.Sql("select string_agg(\"BtmSubAccount\"::text, ',' order by \"BtmNumber\") from \"BilItems\""),
              "41,43");

    struct TDeleteCase {
        const char* Name;
        const char* SQL;
        const char* ID;
    };
    // The guest is tried from three tables because a delete on a parent also reaches rows stored
    // in its children, while the row itself is in Guests. Changing his key counts as a deletion,
    // since bills naming 41 would be left without their sub-account.
    const TDeleteCase deletes[] = {
        {"the guest from its table", "delete from \"Guests\" where \"ElmID\" = 41", "41"},
        {"the guest from the parent", "delete from \"SubAccounts\" where \"ElmID\" = 41", "41"},
        {"the guest from the elements", "delete from \"Elements\" where \"ElmID\" = 41", "41"},
        {"the guest's key changed", "update \"Guests\" set \"ElmID\" = 44 where \"ElmID\" = 41", "41"},
        {"the plain sub-account", "delete from \"SubAccounts\" where \"ElmID\" = 42", "42"},
        {"the room", "delete from \"Hotels\" where \"ElmID\" = 43", "43"},
    };
    for (const TDeleteCase& c : deletes) {
        SCOPED_TRACE(c.Name);
        // The id is part of the expected text, so a refusal raised over another sub-account does
        // not pass.
        EXPECT_NE(
            StatementRefusal(firm, c.SQL).find(std::string("Cannot delete sub-account ") + c.ID + ": bills name it"),
            std::string::npos);
    }
    EXPECT_EQ(firm.Sql("select count(*) from \"SubAccounts\" where \"ElmID\" in (41, 42, 43)"), "3");

    // The three bills that name a sub-account themselves go. The fourth stays with its lines for
    // 41 and 43, so the guest is still in use through a line alone.
    firm.Run("delete from \"Bills\" where \"BilID\" in (" + guestBill + ", " + plainBill + ", " + roomBill + ")");
    EXPECT_NE(StatementRefusal(firm, "delete from \"Guests\" where \"ElmID\" = 41").find("bills name it"),
              std::string::npos)
        << "a line of another bill still names him";
    firm.Run("delete from \"BilItems\"");
    // One delete on Elements removes rows stored in three different tables. The fourth bill still
    // exists but names no sub-account, so it holds nothing back.
    EXPECT_EQ(StatementRefusal(firm, "delete from \"Elements\" where \"ElmID\" in (41, 42, 43)"), "")
        << "a sub-account no bill names goes";
    EXPECT_EQ(firm.Sql("select count(*) from \"SubAccounts\" where \"ElmID\" in (41, 42, 43)"), "0");
}

// A firm made while the bills' sub-account was a foreign key to the
// sub-accounts' own table (the stock project's version 14) is brought up by
// the rebuild: its bills kept as they were, the key replaced by the checks,
// and a guest then taken as a bill's sub-account.
TEST(hotelSchema, AFirmOfTheSubAccountsForeignKeyIsRebuiltToTakeAGuestOnItsBills) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillSubAccounts(firm);
    // The old shape is made by hand from a current firm: the triggers that check sub-accounts are
    // dropped, and foreign keys take their place. No bills exist yet, so adding the keys finds no
    // row to reject.
    firm.Run("drop trigger trgBillsSubAccountAIU on \"Bills\"");
    firm.Run("drop trigger trgBilItemsSubAccountAI on \"BilItems\"");
    firm.Run("drop trigger trgBilItemsSubAccountAU on \"BilItems\"");
    firm.Run("alter table \"Bills\" add constraint \"fkBilSubAccount\" foreign key (\"BilSubAccount\") references "
             "\"SubAccounts\"(\"ElmID\")");
    firm.Run("alter table \"BilItems\" add constraint \"fkBtmSubAccount\" foreign key (\"BtmSubAccount\") references "
             "\"SubAccounts\"(\"ElmID\")");
    // The stored version is what marks the firm as older. It is set back to go with the changed
    // tables, so that the check below asks for a rebuild.
    firm.Run("update \"Guids\" set \"GudVersion\" = 14 where \"GudClassGuid\" = 'Database' and \"GudName\" = "
             "'Stockwell'");
    // Sub-account 42 is stored in SubAccounts itself, so the foreign key accepts it. This bill and
    // its line are the data the rebuild has to keep.
    const std::string kept = NewBill(firm, "42");
    firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmSubAccount\") values (" + kept + ", 0, 42)");
    // This proves that the setup really has the old limit. If the guest were accepted already, the
    // rest of the test would show nothing about the rebuild.
    ASSERT_NE(StatementRefusal(firm, "insert into \"Bills\" (\"BilMuniment\", \"BilSubAccount\") values (21, 41)"), "")
        << "the old shape refuses a guest";

    // The test's own connection is closed before the scriptor works on the database, and opened
    // again once the rebuild is over.
    firm.Connection.reset();
    std::unique_ptr<TPGScriptor> scriptor = firm.Firm.Scriptor(firm.Resources);
    // The need for a rebuild is checked before AutoDB runs, and the same check at the end must
    // give an empty state.
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Contains(dsNeedRebuild));
    ASSERT_TRUE(scriptor->AutoDB(firm.Firm.Name, true));
    firm.Connection = firm.Firm.Connect();
    // The connection is a new one, so the login is made again before more bills are written.
    firm.Session = firm.Sql("select procLogin(7, 'hotel')");

    EXPECT_EQ(firm.Sql("select count(*) from pg_constraint where conrelid in ('\"Bills\"'::regclass, "
                       "'\"BilItems\"'::regclass) and confrelid = '\"SubAccounts\"'::regclass"),
              "0");
    // The bill and its line keep their ids and their sub-account, so the rows went through the
    // rebuild and were not made afresh.
    EXPECT_EQ(firm.Sql("select \"BilSubAccount\" from \"Bills\" where \"BilID\" = " + kept), "42");
    EXPECT_EQ(firm.Sql("select \"BtmSubAccount\" from \"BilItems\" where \"BtmMaster\" = " + kept), "42");
    const std::string guestBill = NewBill(firm, "41");
    firm.Run("insert into \"BilItems\" (\"BtmMaster\", \"BtmNumber\", \"BtmSubAccount\") values (" + guestBill +
             ", 0, 41)");
    EXPECT_EQ(firm.Sql("select \"BilSubAccount\" from \"Bills\" where \"BilID\" = " + guestBill), "41");
    // The guard against deleting a billed sub-account is back as well, not only the acceptance of
    // a guest.
    EXPECT_NE(StatementRefusal(firm, "delete from \"Guests\" where \"ElmID\" = 41").find("bills name it"),
              std::string::npos);
    // With the rebuild done the scriptor finds nothing more to do, so a next start would not
    // rebuild again.
    EXPECT_TRUE(scriptor->Check(firm.Firm.Name)->State().Empty());
}
