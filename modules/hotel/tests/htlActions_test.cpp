// The booking actions the database carries out as their rows are inserted
// into BokActions, over a small hotel: "فندق الواحة" with rooms 101-110 in
// two groups, guests in Arabic and English, riyals and dollars at 3.75. Each
// kind changes only its members; a double booking, a barred room and a
// transition the booking's state does not allow are refused with the
// database's message and write nothing; and the views bill a stay night by
// night.
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using htltest::THotelFirm;

// Kept as text because Stay joins it into the JSON, where it stands as a number.
constexpr const char* kSingle = "1"; // the booking class of a single stay, billed by service 900

// The hotel, its rooms, states and classes, guests, currencies and a booking class.
void FillHotel(THotelFirm& vFirm) {
    // The statements run in order, so the hotel comes before its floors and the floors before
    // their rooms. The rooms come from n = 1 to 10: n = 5 gives room 105 on floor 11 with class 1,
    // n = 6 gives room 106 on floor 12 with class 2. All start in state 1, which bars nothing;
    // state 2 bars registering and check-in, state 3 only check-in.
    for (const char* sql : {
             "insert into \"Currencies\" (\"CurID\", \"CurName\", \"CurEqu\") values (1, 'ريال', 1), (2, 'دولار', 3.75)",
             "insert into \"Accounts\" (\"ElmID\", \"ElmName\") values (301, 'النزلاء'), (302, 'شركة السفر الذهبية')",
             "insert into \"Elements\" (\"ElmID\", \"ElmName\") values (900, 'إقامة ليلة')",
             "insert into \"RomStates\" (\"RmstID\", \"RmstName\", \"RmstDenyRegister\", \"RmstDenyCheckIn\") values "
             "(1, 'جاهزة', false, false), (2, 'صيانة', true, true), (3, 'تنظيف', false, true)",
             "insert into \"RomClasses\" (\"RmcsID\", \"RmcsName\", \"RmcsPrice\") values (1, 'مفردة', 300), (2, 'جناح', "
             "750)",
             "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\") values (10, 'فندق الواحة', true)",
             "insert into \"Hotels\" (\"ElmID\", \"ElmName\", \"ElmIsBook\", \"ElmParent\") values (11, 'الدور الأول', "
             "true, 10), (12, 'الدور الثاني', true, 10)",
             "insert into \"Hotels\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmParent\", \"HtlClass\", \"HtlState\") "
             "select 100 + n, (100 + n)::text, 'غرفة ' || (100 + n), case when n <= 5 then 11 else 12 end, "
             "case when n <= 5 then 1 else 2 end, 1 from generate_series(1, 10) n",
             "insert into \"Guests\" (\"ElmID\", \"ElmName\", \"SbaAccount\") values (41, 'محمد العتيبي', 301), (42, "
             "'Ahmed Saleh', 301)",
             "insert into \"BokClasses\" (\"BkcsID\", \"BkcsName\", \"BkcsElement\") values (1, 'إقامة', 900)",
         })
        vFirm.Run(sql);
}

// Inserts the action; the booking's UID it returns.
std::string Act(THotelFirm& vFirm, const std::string& vKind, const std::string& vBooking, const std::string& vData,
                const std::string& vNote = "") {
    // An empty booking becomes null through nullif, as Register and the entry actions are written.
    // The values are put between single quotes as they are, so they must hold no single quote
    // themselves. The action is carried out within the insert, so a refusal arrives here as an
    // exception.
    return vFirm.Sql("insert into \"BokActions\" (\"BkactGuid\", \"BkactBooking\", \"BkactData\", \"BkactNote\") "
                     "values ('" + vKind + "', nullif('" + vBooking + "', ''), '" + vData + "', '" + vNote +
                     "') returning \"BkactBooking\"");
}

// The message of the action's refusal; "" when it was carried out.
std::string Refusal(THotelFirm& vFirm, const std::string& vKind, const std::string& vBooking, const std::string& vData) {
    // The action's result is dropped: only the message matters here. An action that goes through
    // leaves its changes in the database.
    try {
        Act(vFirm, vKind, vBooking, vData);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

std::string Stay(int vRoom, const char* vFrom, const char* vTo, int vGuest = 41) {
    // Stay(101, "2026-03-01", "2026-03-04") is a stay of guest 41 on account 301 at 350.5 a night
    // in currency 1. No room class is given, so what the state shows for it has to come from
    // elsewhere.
    return "{\"BokRoom\": " + std::to_string(vRoom) + ", \"BokGuest\": " + std::to_string(vGuest) +
           ", \"BokAccount\": 301, \"BokClass\": " + kSingle + ", \"BokCur\": 1, \"BokPrice\": 350.5, \"BokInDate\": \"" +
           vFrom + "\", \"BokOutDate\": \"" + vTo + "\"}";
}

std::string StateOf(THotelFirm& vFirm, const std::string& vBooking) {
    return vFirm.Sql("select \"BkstState\" from \"BokStates\" where \"BkstUID\" = '" + vBooking + "'");
}

// The state row as one text, to see which members an action changed.
std::string StateRow(THotelFirm& vFirm, const std::string& vBooking) {
    // In PostgreSQL's text form of a row a null is left blank, an empty string is written as two
    // quotes, and a value holding spaces, commas or quotes is quoted with its inner quotes
    // doubled. The expected rows below are written in that form.
    return vFirm.Sql("select row(\"BkstState\", \"BkstRoom\", \"BkstGuest\", \"BkstAccount\", \"BkstFromDate\", "
                     "\"BkstToDate\", \"BkstRomClass\", \"BkstEscorts\", \"BkstNote\", \"BkstPrice\")::text from "
                     "\"BokStates\" where \"BkstUID\" = '" + vBooking + "'");
}

} // namespace

TEST(htlActions, RegisterMakesTheBookingItsStateItsJournalAndTheBaseService) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillHotel(firm);
    // An empty object is enough to register: the booking then has no room, guest or dates, but
    // still gets its UID and a state.
    const std::string empty = Act(firm, "Register", "", "{}");
    // 36 characters is the length of a UUID written with its hyphens, so this catches an empty or
    // shortened result.
    EXPECT_EQ(empty.size(), 36u) << empty;
    EXPECT_EQ(firm.Sql("select \"BkstUID\" from \"BokStates\""), empty);
    EXPECT_EQ(StateOf(firm, empty), "1");

    const std::string uid = Act(firm, "Register", "", Stay(101, "2026-03-01", "2026-03-04"), "وصول متأخر");
    // The join answers only when the booking's journal exists. The code falls back to the
    // booking's number when none is given, and the journal's element is 301, the account named in
    // Stay.
    EXPECT_EQ(firm.Sql("select (b.\"BokCode\" = b.\"BokID\"::text) and j.\"JurRefID\" = b.\"BokID\" and "
                       "j.\"JurElement\" = 301 from \"Bookings\" b join \"Journals\" j on j.\"JurID\" = "
                       "b.\"BokJournal\" where b.\"BokUID\" = '" + uid + "'"),
              "t")
        << "the booking's journal refers to it";
    // The fourth value is the room class: Stay does not name one, yet the state holds 1, the class
    // FillHotel gave room 101.
    EXPECT_EQ(firm.Sql("select row(\"BkstState\", \"BkstRoom\", \"BkstGuest\", \"BkstRomClass\", \"BkstFromDate\"::date, "
                       "\"BkstToDate\"::date, \"BkstPrice\", \"BkstNote\")::text from \"BokStates\" where \"BkstUID\" = '" +
                       uid + "'"),
              "(1,101,41,1,2026-03-01,2026-03-04,350.5000,\"وصول متأخر\")");
    // Registering also writes the service the nights are billed by: element 900 from the booking
    // class, the booking's price as its debit, the arrival day as its date, and state 0.
    EXPECT_EQ(firm.Sql("select row(\"BkenGuid\", \"BkenElement\", \"BkenRefUID\", \"BkenCurDebit\", \"BkenDate\"::date, "
                       "\"BkenRoom\", \"BkenState\")::text from \"BokEntries\" where \"BkenBooking\" = '" + uid + "'"),
              "(Service,900,00000001-0000-0000-0000-000000000000,350.5000,2026-03-01,101,0)");
    EXPECT_EQ(firm.Sql("select \"BkstVisible\" from \"viewBookings\" where \"BokUID\" = '" + uid + "'"), "t");
}

TEST(htlActions, EachKindMovesTheStateOrChangesOnlyItsMembers) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillHotel(firm);
    // A stay of three nights in room 102, which the changes below alter step by step.
    const std::string stay = Act(firm, "Register", "", Stay(102, "2026-03-01", "2026-03-04"));
    // An action on an existing booking returns that booking's own UID. The state goes from 1 to
    // 100.
    EXPECT_EQ(Act(firm, "CheckIn", stay, "{}"), stay);
    EXPECT_EQ(StateOf(firm, stay), "100");
    // No condition is needed, as this firm holds a single booking so far.
    EXPECT_EQ(firm.Sql("select \"BkstCheckInDate\" is not null from \"BokStates\""), "t");

    struct TChangeCase {
        const char* Kind;
        const char* Data;
        const char* Note;
        // The whole state row expected after the action, or null where it must equal the row
        // before it.
        const char* Row;
    };
    // The cases build on each other, so their order matters: the room goes from 102 to 103, the
    // account from 301 to 302, the last day from the 4th to the 6th, and each expected row carries
    // the earlier changes. The escorts come back with their keys in another order, name, rows,
    // count, because jsonb sorts keys by length and then by bytes. The last three give zero,
    // missing or empty members.
    const TChangeCase changes[] = {
        {"ChangeRoom", "{\"BokRoom\": 103}", "", "(100,103,41,301,\"2026-03-01 00:00:00\",\"2026-03-04 00:00:00\",1,,\"\",350.5000)"},
        {"ChangeAccount", "{\"BokAccount\": 302}", "", "(100,103,41,302,\"2026-03-01 00:00:00\",\"2026-03-04 00:00:00\",1,,\"\",350.5000)"},
        {"ChangeDate", "{\"BokOutDate\": \"2026-03-06\"}", "", "(100,103,41,302,\"2026-03-01 00:00:00\",\"2026-03-06 00:00:00\",1,,\"\",350.5000)"},
        {"ChangeEscorts", R"({"BokEscorts": {"name": "Escorts", "count": 1, "rows": [{"index": "0", "cells": [{"name": "_Dsc7", "text": "سارة"}]}]}})", "",
         "(100,103,41,302,\"2026-03-01 00:00:00\",\"2026-03-06 00:00:00\",1,\"{\"\"name\"\": \"\"Escorts\"\", \"\"rows\"\": [{\"\"cells\"\": [{\"\"name\"\": \"\"_Dsc7\"\", \"\"text\"\": \"\"سارة\"\"}], \"\"index\"\": \"\"0\"\"}], \"\"count\"\": 1}\",\"\",350.5000)"},
        {"ChangeNote", "{}", "طلب سرير إضافي", "(100,103,41,302,\"2026-03-01 00:00:00\",\"2026-03-06 00:00:00\",1,\"{\"\"name\"\": \"\"Escorts\"\", \"\"rows\"\": [{\"\"cells\"\": [{\"\"name\"\": \"\"_Dsc7\"\", \"\"text\"\": \"\"سارة\"\"}], \"\"index\"\": \"\"0\"\"}], \"\"count\"\": 1}\",\"طلب سرير إضافي\",350.5000)"},
        {"ChangeRoom", "{\"BokRoom\": 0, \"BokRomClass\": \"\"}", "", nullptr},
        {"ChangeAccount", "{}", "", nullptr},
        {"ChangeDate", "{\"BokInDate\": \"\"}", "", nullptr},
    };
    std::string before = StateRow(firm, stay);
    // The row is read again after each action, so a case without an expected row is compared with
    // the result of the one just before it.
    for (const TChangeCase& c : changes) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Data);
        Act(firm, c.Kind, stay, c.Data, c.Note);
        const std::string after = StateRow(firm, stay);
        EXPECT_EQ(after, c.Row ? std::string(c.Row) : before) << "zero or empty members change nothing";
        before = after;
    }
    // The view turns the stored cells into plain rows. The cell was sent without a data member, so
    // EsctData is null.
    EXPECT_EQ(firm.Sql("select \"EsctRows\"::text from \"viewEscorts\" where \"EsctMaster\" = '" + stay + "'"),
              "[{\"EsctData\": null, \"EsctName\": \"_Dsc7\", \"EsctText\": \"سارة\"}]");

    // Check-out moves the state from 100 to 400, and the booking is then no longer visible in the
    // view.
    EXPECT_EQ(Act(firm, "CheckOut", stay, "{}"), stay);
    EXPECT_EQ(StateOf(firm, stay), "400");
    EXPECT_EQ(firm.Sql("select \"BkstVisible\" from \"viewBookings\" where \"BokUID\" = '" + stay + "'"), "f");
    // The second booking has its own room and guest, and is cancelled while still in state 1.
    const std::string other = Act(firm, "Register", "", Stay(104, "2026-03-02", "2026-03-03", 42));
    Act(firm, "Cnacel", other, "{}");
    EXPECT_EQ(StateOf(firm, other), "-1");
    // The count is one registration, one check-in, the eight changes, one check-out, then the
    // second registration and its cancellation: 1 + 1 + 8 + 1 + 1 + 1 = 13.
    EXPECT_EQ(firm.Sql("select count(*) from \"BokActions\""), "13") << "every action is logged, the ones that changed nothing too";
}

TEST(htlActions, ADoubleBookingABarredRoomOrAnUnfitStateIsRefusedAndNothingIsWritten) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillHotel(firm);
    // Four bookings cover the states the refusals need: stay remains in state 1, cancelled is at
    // -1, finished at 400, and waiting is registered for room 103.
    const std::string stay = Act(firm, "Register", "", Stay(101, "2026-03-01", "2026-03-04"));
    const std::string cancelled = Act(firm, "Register", "", Stay(105, "2026-04-01", "2026-04-02"));
    Act(firm, "Cnacel", cancelled, "{}");
    const std::string finished = Act(firm, "Register", "", Stay(104, "2026-04-01", "2026-04-02"));
    Act(firm, "CheckIn", finished, "{}");
    Act(firm, "CheckOut", finished, "{}");
    const std::string waiting = Act(firm, "Register", "", Stay(103, "2026-05-01", "2026-05-02"));
    // Room 106 goes to state 2, which bars registering, and room 103 to state 3, which lets the
    // booking made above stand but refuses its check-in.
    firm.Run("insert into \"RomData\" (\"RmdtGuid\", \"RmdtRoom\", \"RmdtID\") values ('RomStates', 106, 2), "
             "('RomStates', 107, 3), ('RomStates', 103, 3)");

    // One text sums up what a refused action might leave behind: the logged actions, the bookings,
    // each booking's state and the entries. After the setup it begins with 7/4/, for seven actions
    // and four bookings.
    const std::string written = "select (select count(*) from \"BokActions\") || '/' || (select count(*) from "
                                "\"Bookings\") || '/' || (select string_agg(\"BkstState\"::text, ',' order by "
                                "\"BkstUID\") from \"BokStates\") || '/' || (select count(*) from \"BokEntries\")";
    const std::string before = firm.Sql(written);
    struct TRefusalCase {
        const char* Kind;
        std::string Booking;
        std::string Data;
        const char* Message;
    };
    // Room 101 is held for the nights of March 1 to 3, so a stay from the 3rd and one ending on
    // the 2nd both overlap it, one at each end. Registering in room 106 and moving to it meet the
    // same bar. The finished stay begins on April 1, so an end on March 31 falls before its start.
    const TRefusalCase refusals[] = {
        {"Register", "", Stay(101, "2026-03-03", "2026-03-05", 42), "booking"},
        {"Register", "", Stay(101, "2026-02-27", "2026-03-02", 42), "holds it on those days"},
        {"Register", "", Stay(106, "2026-06-01", "2026-06-02"), "does not allow it"},
        {"CheckIn", waiting, "{}", "does not allow it"},
        {"CheckIn", cancelled, "{}", "its state is -1"},
        {"CheckOut", stay, "{}", "not checked in"},
        {"Cnacel", finished, "{}", "its state is 400"},
        {"ChangeDate", finished, "{\"BokOutDate\": \"2026-03-31\"}", "ends before it begins"},
        {"ChangeRoom", stay, "{\"BokRoom\": 106}", "does not allow it"},
        {"Wander", stay, "{}", "no such kind"},
        {"CheckIn", "no-such-booking", "{}", "does not exist"},
    };
    for (const TRefusalCase& c : refusals) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Data);
        // An action carried out by mistake gives an empty message, which fails both searches
        // below.
        const std::string message = Refusal(firm, c.Kind, c.Booking, c.Data);
        EXPECT_NE(message.find("Cannot"), std::string::npos) << message;
        EXPECT_NE(message.find(c.Message), std::string::npos) << message;
        // The comparison includes the action log, so a refused action must not leave even its own
        // row there.
        EXPECT_EQ(firm.Sql(written), before);
    }
    // Check-out day is the next guest's arrival day.
    EXPECT_EQ(Refusal(firm, "Register", "", Stay(101, "2026-03-04", "2026-03-06", 42)), "");
    // The constraint holds where a writer passes the action by.
    EXPECT_THROW(firm.Run("insert into \"Bookings\" (\"BokUID\") values ('x'); insert into \"BokStates\" (\"BkstUID\", "
                          "\"BkstRoom\", \"BkstState\", \"BkstFromDate\", \"BkstToDate\") values ('x', 101, 4, "
                          "'2026-03-02', '2026-03-03')"),
                 Exception);
}

TEST(htlActions, AStayIsBilledNightByNightAndACancelledEntryTakesItsBillAndVoucherAndWaivesItsNight) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillHotel(firm);
    // March 1 to March 4 makes three nights to bill: the 1st, the 2nd and the 3rd.
    const std::string stay = Act(firm, "Register", "", Stay(101, "2026-03-01", "2026-03-04"));
    // The service entry written by registering is the one each due refers to. With a single
    // booking in the firm, its kind is enough to find it.
    const std::string service = firm.Sql("select \"BkenUID\" from \"BokEntries\" where \"BkenGuid\" = 'Service'");
    // Each night is written as its date and whether a due stands for it, so one comparison shows
    // which nights are billed. The text is a query and is run again after each step.
    const std::string dues = "select string_agg(\"BesvDueDate\"::date || ':' || (\"BesvDueUID\" is not null), ',' order by "
                             "\"BesvDueDate\") from \"viewBesvBokDues\" where \"BesvBooking\" = '" + stay + "'";
    EXPECT_EQ(firm.Sql(dues), "2026-03-01:false,2026-03-02:false,2026-03-03:false");
    // The function answers whether a night is still without a due, and so stays true until all
    // three have one.
    EXPECT_EQ(firm.Sql("select fnHasDues('" + stay + "')"), "t");

    // Writes a due for one night, tied to the service through BkenRefUID. Guest, account and room
    // are left out on purpose, to see them filled from the booking.
    const auto due = [&](const char* vDay) {
        return firm.Sql("insert into \"BokEntries\" (\"BkenGuid\", \"BkenBooking\", \"BkenDate\", \"BkenElement\", "
                        "\"BkenCurDebit\", \"BkenRefUID\") values ('Due', '" + stay + "', '" + vDay + "', 900, 350.5, '" +
                        service + "') returning \"BkenUID\"");
    };
    // The middle night is billed first, which shows that each due is matched by its date and not
    // by the order of writing.
    const std::string second = due("2026-03-02");
    EXPECT_EQ(firm.Sql(dues), "2026-03-01:false,2026-03-02:true,2026-03-03:false");
    EXPECT_EQ(firm.Sql("select \"BkenGuest\" || '/' || \"BkenAccount\" || '/' || \"BkenRoom\" from \"BokEntries\" where "
                       "\"BkenUID\" = '" + second + "'"),
              "41/301/101")
        << "a due written without them takes its booking's";
    EXPECT_THROW(due("2026-03-02"), Exception) << "one live due per service and night";
    // Two of the three nights now have dues. The night of the 3rd is still open, so the function
    // keeps answering true.
    due("2026-03-01");
    EXPECT_EQ(firm.Sql("select fnHasDues('" + stay + "')"), "t");
    const std::string third = due("2026-03-03");
    // With the third night billed no night is left over, and the answer turns to false.
    EXPECT_EQ(firm.Sql("select fnHasDues('" + stay + "')"), "f");

    // The third night's bill and its voucher, as the dues' billing writes them.
    const std::string journal = firm.Sql("select fnAccNewJournal(null, 0, timestamp '2026-03-03', '', null)");
    // The bill and the voucher share one journal, and the update below puts the bill's id in the
    // due's BkenRefID. That is the only link from the due to what has to go when it is cancelled.
    const std::string bill = firm.Sql("insert into \"Bills\" (\"BilJournal\", \"BilDate\") values (" + journal +
                                      ", '2026-03-03') returning \"BilID\"");
    firm.Run("insert into \"Vouchers\" (\"VouJournal\", \"VouDate\") values (" + journal + ", '2026-03-03')");
    firm.Run("update \"BokEntries\" set \"BkenRefID\" = " + bill + " where \"BkenUID\" = '" + third + "'");
    // The booking is left empty and the entry is named in the data. The action finds the booking
    // from the entry and returns its UID.
    EXPECT_EQ(Act(firm, "CancelEntry", "", "{\"BkenUID\": \"" + third + "\"}"), stay);
    // The cancelled entry stays as a row in state -1, but no longer points to a bill.
    EXPECT_EQ(firm.Sql("select \"BkenState\" || '/' || coalesce(\"BkenRefID\"::text, '-') from \"BokEntries\" where "
                       "\"BkenUID\" = '" + third + "'"),
              "-1/-");
    // The two counts are added, so zero means that both the bill and the voucher are gone.
    EXPECT_EQ(firm.Sql("select (select count(*) from \"Bills\" where \"BilID\" = " + bill + ") + (select count(*) from "
                       "\"Vouchers\" where \"VouJournal\" = " + journal + ")"),
              "0");
    EXPECT_EQ(firm.Sql(dues), "2026-03-01:true,2026-03-02:true,2026-03-03:true")
        << "a cancelled due waives its night";
    // The cancelled night does not come back as one to be billed, so the answer is still false.
    EXPECT_EQ(firm.Sql("select fnHasDues('" + stay + "')"), "f");
    EXPECT_EQ(firm.Sql("select count(*) from \"viewBesvBokDues\" where \"BesvBooking\" = '" + stay + "'"), "3")
        << "one row a night, however many dues it had";
    // The price changes from 350.5 to 400, while room 0 means no change and the entry keeps room
    // 101.
    EXPECT_EQ(Act(firm, "EditEntry", "", "{\"BkenUID\": \"" + second + "\", \"BokPrice\": 400, \"BokRoom\": 0}"), stay);
    EXPECT_EQ(firm.Sql("select \"BkenCurDebit\" || '/' || \"BkenRoom\" from \"BokEntries\" where \"BkenUID\" = '" +
                       second + "'"),
              "400.0000/101");
}

TEST(htlActions, ARoomsPriceComesFromItsContractElseTheClassPricesElseTheRoomClass) {
    KV_REQUIRE_PG();
    THotelFirm firm;
    ASSERT_TRUE(firm.Made);
    FillHotel(firm);
    // The row holds two prices for room class 1 and booking class 1: 320 for a guest and 280.5 for
    // an account.
    firm.Run("insert into \"BokPrices\" (\"BkprClass\", \"BkprRomClass\", \"BkprCur\", \"BkprPrice\", \"BkprAccPrice\") "
             "values (1, 1, 1, 320, 280.5)");
    // The contract runs from yesterday to thirty days ahead of the current date, so it is in force
    // whenever the test runs. Its price is text with a thousands separator, 1,250.75, which must
    // be read as 1250.75.
    firm.Run("insert into \"BokContracts\" (\"BkcntAccount\", \"BkcntCur\", \"BkcntFromDate\", \"BkcntToDate\", "
             "\"BkcntItems\") values (302, 1, current_date - 1, current_date + 30, '{\"name\": \"Items\", \"count\": 1, "
             "\"rows\": [{\"index\": \"0\", \"cells\": [{\"name\": \"RomClass\", \"text\": \"مفردة\", \"data\": 1}, "
             "{\"name\": \"BokClass\", \"text\": \"إقامة\", \"data\": 1}, {\"name\": \"Price\", \"text\": \"1,250.75\"}]}]}')");
    // The price is compared as text, so its four decimals are part of what is expected.
    struct TPriceCase {
        const char* Call;
        const char* Price;
    };
    // The arguments are the room class, the booking class, the account and the currency. The
    // contract and the class prices both cover room class 1 only, so the suite falls through to
    // its own 750, and 750 / 3.75 = 200 in currency 2. Nothing matches the call with zeros, which
    // gives 0 and not null.
    const TPriceCase prices[] = {
        {"fnRomPrice(1, 1, 302, 1)", "1250.7500"}, // the account's contract
        {"fnRomPrice(1, 1, 301, 1)", "280.5000"},  // the accounts' price of the class
        {"fnRomPrice(1, 1, 0, 1)", "320.0000"},    // a guest's price of the class
        {"fnRomPrice(2, 1, 302, 2)", "200.0000"},  // the suite's 750 riyals in dollars
        {"fnRomPrice(0, 0, 0, 0)", "0.0000"},
    };
    for (const TPriceCase& c : prices)
        EXPECT_EQ(firm.Sql(std::string("select ") + c.Call), c.Price) << c.Call;
    // The only contract is cancelled, so account 302 falls back to the accounts' price of 280.5.
    firm.Run("update \"BokContracts\" set \"BkcntIsCancelled\" = true");
    EXPECT_EQ(firm.Sql("select fnRomPrice(1, 1, 302, 1)"), "280.5000") << "a cancelled contract is not in force";

    // A logged change of state moves the room's state in the plan's view.
    firm.Run("insert into \"RomData\" (\"RmdtGuid\", \"RmdtRoom\", \"RmdtID\", \"RmdtNote\") values ('RomStates', 108, 3, "
             "'تنظيف بعد المغادرة')");
    // FillHotel gave room 108 state 1, and the logged row with id 3 takes its place in the view.
    // Root is 10, the hotel at the top, and not floor 12, the room's direct parent.
    EXPECT_EQ(firm.Sql("select \"RmdtState\" || '/' || \"Root\" from \"viewHtlRooms\" where \"ElmID\" = 108"), "3/10");
    // Hotels holds 13 rows here, and the view leaves out the hotel and the two floors, which are
    // marked ElmIsBook.
    EXPECT_EQ(firm.Sql("select count(*) from \"viewHtlRooms\""), "10");
    // Those three rows are the groups. The hotel is its own root, and both floors name it as
    // theirs.
    EXPECT_EQ(firm.Sql("select string_agg(\"Name\" || ':' || \"RootName\", ',' order by \"ID\") from \"viewHtlGroups\""),
              "فندق الواحة:فندق الواحة,الدور الأول:فندق الواحة,الدور الثاني:فندق الواحة");
}
