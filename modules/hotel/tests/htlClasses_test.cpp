// The hotel's options in the firm's Registry with their ten-second cache, the
// action names and entry amounts, and a due priced into one bill line in exact
// decimals whose price, discount and tax add up to what the guest owes; the
// hotel's day, month and year figures with their rates, and the counters now.
#include "modules/hotel/records/htlClasses.h"
#include "modules/hotel/records/htlClassesStatistics.h"
#include "modules/hotel/records/htlUtils.h"
#include "modules/hotel/tests/htlFirmDatabase.h"

#include "platform/rtl/rtlExceptions.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Amounts enter as decimal text, so no binary floating-point literal can alter a figure before the
// code under test sees it.
Currency PriceMoney(const char* vText) {
    return rtl::StrToCurr(vText);
}

// Currency holds ten-thousandths, so four fixed decimals show the whole value. The invariant
// format settings keep the decimal separator the same on a machine with another locale.
std::string Text(Currency vValue) {
    return rtl::CurrToStrF(vValue, ffFixed, 4, rtl::InvariantFormatSettings());
}

} // namespace

// The amount includes the tax and the discount comes off before the tax is worked out. For 115 at
// 10 % and 15 %: the price is 115 / 1.15 = 100, the discount 10, the tax 15 % of 90 = 13.5, and
// the guest owes 103.5.
TEST(htlUtils, ADueIsPricedSoItsPriceLessDiscountPlusTaxIsWhatIsOwed) {
    struct TPriceCase {
        const char* Amount;
        const char* DiscountRate;
        const char* TaxRate;
        const char* Price;
        const char* Discount;
        const char* Tax;
        const char* Net;
    };
    // The row for 100 at 10 % and 15 % pins where the rounding goes. 100 / 1.15 rounds to 86.9565,
    // yet the price must be 86.9566, because only 86.9566 - 8.6957 + 11.7391 gives exactly
    // 90.0000. The last row counts 9223372036854775 ten-thousandths, which is above 2^53, so
    // arithmetic in doubles could not keep its last digit.
    const TPriceCase cases[] = {
        {"115", "0", "15", "100.0000", "0.0000", "15.0000", "115.0000"},
        {"115", "10", "15", "100.0000", "10.0000", "13.5000", "103.5000"},
        {"115", "100", "15", "100.0000", "100.0000", "0.0000", "0.0000"},
        {"100", "10", "15", "86.9566", "8.6957", "11.7391", "90.0000"},
        {"350.5", "0", "0", "350.5000", "0.0000", "0.0000", "350.5000"},
        {"0.0001", "12.5", "15", "0.0001", "0.0000", "0.0000", "0.0001"},
        {"922337203685.4775", "7.5", "15", "802032351030.8501", "60152426327.3138", "111281988705.5304",
         "853161913409.0667"},
    };
    for (const TPriceCase& c : cases) {
        SCOPED_TRACE(std::string(c.Amount) + " at " + c.DiscountRate + " % and " + c.TaxRate + " %");
        const htlUtils::TDuePrice line = htlUtils::PriceDue(PriceMoney(c.Amount), PriceMoney(c.DiscountRate), PriceMoney(c.TaxRate));
        EXPECT_EQ(Text(line.Price), c.Price);
        EXPECT_EQ(Text(line.Discount), c.Discount);
        EXPECT_EQ(Text(line.Tax), c.Tax);
        EXPECT_EQ(Text(line.Price - line.Discount + line.Tax), c.Net) << "one figure, to the last ten-thousandth";
        // The line carries both rates exactly as they were passed in, beside the amounts worked
        // out from them.
        EXPECT_EQ(line.DiscountRate, PriceMoney(c.DiscountRate));
        EXPECT_EQ(line.TaxRate, PriceMoney(c.TaxRate));
    }
    // A tax rate of -100 makes the divisor 1 + (-100 / 100) = 0. That must surface as EZeroDivide
    // and not as a price.
    EXPECT_THROW(htlUtils::PriceDue(PriceMoney("100"), PriceMoney("0"), PriceMoney("-100")), EZeroDivide);
}

TEST(htlClasses, TheActionNamesAreTheStoredSpellingsAndAnEntrysValueIsItsDebitLessCredit) {
    EXPECT_TRUE(htlClasses::IsCancel("Cnacel"));
    EXPECT_FALSE(htlClasses::IsCancel("Cancel"));
    EXPECT_FALSE(htlClasses::IsCancel("cnacel"));
    EXPECT_TRUE(htlClasses::IsRegister("Register") && htlClasses::IsCheckIn("CheckIn") &&
                htlClasses::IsCheckOut("CheckOut") && htlClasses::IsChangeRoom("ChangeRoom") &&
                htlClasses::IsChangeAccount("ChangeAccount") && htlClasses::IsChangeDate("ChangeDate") &&
                htlClasses::IsChangeEscorts("ChangeEscorts") && htlClasses::IsChangeNote("ChangeNote"));
    // Names are compared with their case, so a stored name in other capitals is not recognised as
    // the action.
    EXPECT_FALSE(htlClasses::IsCheckIn("checkin"));
    EXPECT_EQ(htlClasses::ActiveStates(), (std::vector<BokState>{100, 200}));
    EXPECT_TRUE(htlClasses::IsActive(200));
    EXPECT_FALSE(htlClasses::IsActive(4));

    TBokEntriesRec entry;
    // A signed value is split over two columns that hold no sign: -5 becomes debit 0 and credit 5,
    // and CurValue gets -5 back as 0 - 5.
    htlClasses::SetCurValue(entry, PriceMoney("-5"));
    EXPECT_EQ(Text(entry.CurDebit) + "/" + Text(entry.CurCredit), "0.0000/5.0000");
    EXPECT_EQ(htlClasses::CurValue(entry), PriceMoney("-5"));
    // The same entry is used again on purpose. Setting 385 must also clear the credit of 5 left by
    // the call before, or the value would read 380.
    htlClasses::SetCurValue(entry, PriceMoney("385"));
    EXPECT_EQ(Text(entry.CurDebit) + "/" + Text(entry.CurCredit), "385.0000/0.0000");
}

TEST(htlClasses, TheOptionsAreOneRegistryRowReadAgainOnlyTenSecondsAfterTheirLastUse) {
    KV_REQUIRE_PG();
    htltest::THotelFirm firm(false);
    ASSERT_TRUE(firm.Made);
    std::unique_ptr<TkvcSQLTransaction> transaction = firm.Connection->CreateTransaction();
    transaction->Start();
    // With no row stored, Create gives default options and does not throw. Comparing the JSON
    // texts covers the members that AsJson writes in one check.
    EXPECT_EQ(ThtlOptions::Create(*transaction).AsJson(), ThtlOptions().AsJson()) << "no row: zeros";

    ThtlOptions saved;
    saved.DueMuniment = 57;
    saved.DscRoom = 12;
    // The largest signed 32-bit value shows that an account number survives the trip through the
    // JSON text whole.
    saved.GuestAccount = 2147483647;
    saved.Save(*transaction);
    saved.BusinessBook = 40;
    saved.Save(*transaction);
    transaction->Commit();
    // The aggregates have no group by, so the query gives one text: the row count, a space and the
    // stored JSON. "1 " therefore fails both when the row is missing and when the second save adds
    // another.
    EXPECT_EQ(firm.Sql("select count(*) || ' ' || min(\"RegValue\") from \"Registry\" where \"RegGuid\" = 'Hotels' and "
                       "\"RegData\" = 0 and \"RegName\" = 'Options'"),
              "1 " + saved.AsJson())
        << "a second save replaces the row";

    std::unique_ptr<TkvcSQLTransaction> reader = firm.Connection->CreateTransaction();
    reader->Start();
    ThtlOptions cached;
    // The second argument is the time in milliseconds. This first call finds nothing cached, so it
    // reads the row and starts the ten seconds at 1000.
    cached.Hit(*reader, 1000);
    EXPECT_EQ(cached.DueMuniment, 57);
    EXPECT_EQ(cached.BusinessBook, 40);
    EXPECT_EQ(cached.GuestAccount, 2147483647);
    reader->Commit();
    firm.Run("update \"Registry\" set \"RegValue\" = '{\"DueMuniment\": 58}' where \"RegGuid\" = 'Hotels'");
    // A new transaction begins after the update, so an old snapshot cannot explain the 57s below;
    // they can come only from the cache.
    reader = firm.Connection->CreateTransaction();
    reader->Start();
    cached.Hit(*reader, 6000);
    EXPECT_EQ(cached.DueMuniment, 57) << "5 s later: the cache";
    // A hit that is served from the cache also restarts the ten seconds. 16000 is 15 s after the
    // row was read but exactly 10 s after the hit at 6000, and the limit itself still counts as
    // fresh.
    cached.Hit(*reader, 16000);
    EXPECT_EQ(cached.DueMuniment, 57) << "10 s after the last use, not more";
    // 26001 - 16000 = 10001 ms, one past the limit, so the row is read again. The new row names
    // only DueMuniment, and BusinessBook drops from 40 to 0: a reload replaces the whole set and
    // does not merge into the old one.
    cached.Hit(*reader, 26001);
    EXPECT_EQ(cached.DueMuniment, 58) << "10.001 s after the last use: the row";
    EXPECT_EQ(cached.BusinessBook, 0) << "a missing member reads 0";

    // Text that is empty, is not JSON, is not an object or holds a member of the wrong type reads
    // as default options, without an exception.
    for (const char* bad : {"", "not json", "[1, 2]", "{\"DueMuniment\": \"x\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ThtlOptions::Create(bad).AsJson(), ThtlOptions().AsJson());
    }
}

// Each period's rates come from that period's own figures.
TEST(htlClasses, TheHotelsRatesAreEachPeriodsOwnFiguresInExactDecimals) {
    const ThtlDatesInfo info = ThtlDatesInfo::Create(
        R"({"DayRooms": 40, "MonthRooms": 1200, "YearRooms": 0, "DayRomRent": 30, "MonthRomRent": 600,
            "DayHouseUse": 2, "MonthHouseUse": 30, "DayRomOutOrder": 0, "MonthRomOutOrder": 200,
            "DayDue": 1150.00, "DayDueTax": 150.00, "MonthDue": 69000.0001, "MonthDueTax": 9000,
            "DayAdults": 50, "DayChildren": 7, "DayComplimentary": 1, "DayRomBooked": 33, "YearDueCount": 7})");
    struct TRateCase {
        const char* Name;
        ThtlAmounts Rate;
        const char* Day;
        const char* Month;
        const char* Year;
    };
    // House use comes off the rooms rented, and rooms out of order come off the rooms available.
    // For the month: 600 / 1200 = 50 %, (600 - 30) / 1200 = 47.5 %, 600 / (1200 - 200) = 60 %, and
    // 570 / 1000 = 57 %. Revenue per available room still divides by the full count: 60000.0001 /
    // 1200 = 50, where 1000 rooms would give 60.
    const TRateCase cases[] = {
        {"occupancy", info.OccuRate(), "75.0000", "50.0000", "0.0000"},
        {"without house use", info.OccuWOHURate(), "70.0000", "47.5000", "0.0000"},
        {"without out of order", info.OccuWOOORate(), "75.0000", "60.0000", "0.0000"},
        {"without either", info.OccuWOOOHURate(), "70.0000", "57.0000", "0.0000"},
        {"net dues", info.DueNet(), "1000.0000", "60000.0001", "0.0000"},
        {"average room rate", info.ARR(), "33.3333", "100.0000", "0.0000"},
        {"revenue per available room", info.RPAR(), "25.0000", "50.0000", "0.0000"},
    };
    for (const TRateCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Text(c.Rate.Day), c.Day);
        EXPECT_EQ(Text(c.Rate.Month), c.Month);
        EXPECT_EQ(Text(c.Rate.Year), c.Year) << "a year of no rooms: 0, not an error";
    }
    // The average room rate divides by the rooms rented, not by the rooms the hotel has: (1150 -
    // 150) / 10 = 100 even though no room count is given.
    EXPECT_EQ(Text(ThtlDatesInfo::Create(R"({"DayDue": 1150.00, "DayDueTax": 150.00, "DayRomRent": 10})").ARR().Day),
              "100.0000");
    // Guests are adults plus children, 50 + 7; the one complimentary is not added.
    EXPECT_EQ(info.Guest().Day, 57);
    EXPECT_EQ(info.RomLet().Day, 27);
    EXPECT_EQ(info.RomVacant().Day, 7);
    EXPECT_EQ(info.DueCount.Year, 7);
    EXPECT_EQ(info.RomHouseUse, ThtlCounts{}) << "not loaded";
    for (const char* none : {"", "not json", "[1, 2]"}) {
        SCOPED_TRACE(none);
        const ThtlDatesInfo zero = ThtlDatesInfo::Create(none);
        EXPECT_EQ(zero.Rooms, ThtlCounts{});
        EXPECT_EQ(zero.OccuRate(), ThtlAmounts{});
    }
}

// A room is vacant when no active booking holds it: 6 + 4 = 10 rooms less 3 active bookings leaves
// 7. The denied rooms are summed too but do not lower that figure.
TEST(htlClasses, TheCountersNowAreSummedOverTheirArraysWithTheirRatesAndTexts) {
    const ThtlInfo info = ThtlInfo::Create(
        R"({"Rooms": [{"RmstCount": 6, "RmstDenyRegisterCount": 1}, {"RmstCount": 4, "RmstDenyCheckInCount": 2}],
            "Bookings": [{"BokCount": 5, "BokActiveCount": 3, "BokDoneCount": 2, "BokCheckInCount": 1}]})");
    EXPECT_EQ(info.RomCount, 10);
    EXPECT_EQ(info.RomDenyRegisterCount, 1);
    EXPECT_EQ(info.RomDenyCheckInCount, 2);
    EXPECT_EQ(info.VacantRooms(), 7);
    EXPECT_EQ(Text(info.VacantRate()), "70.0000");
    EXPECT_EQ(info.VacantText(), "7 [ 70% ]");
    // Booking percentages are shares of the rooms, not of the bookings: 5 / 10 = 50 %, and below
    // it 3 / 10 and 2 / 10.
    EXPECT_EQ(info.BokText(), "5 [ 50% ]");
    EXPECT_EQ(info.BokActiveDoneText(), "3/2 [30% / 20%]");
    // 2 / 3 is 66.666… %, so rounding would show 66.67; the expected 66.66 tells cutting from
    // rounding.
    const ThtlInfo third = ThtlInfo::Create(R"({"Rooms": [{"RmstCount": 3}], "Bookings": [{"BokActiveCount": 1}]})");
    EXPECT_EQ(third.VacantText(), "2 [ 66.66% ]") << "cut to two places";
    const ThtlInfo none = ThtlInfo::Create("");
    EXPECT_EQ(none.VacantText(), "0 [ 0% ]") << "no rooms: a rate of 0";
}
