// The shift timetable, an employee's shifts by day, the chopping of his
// recorded times, shifts and furloughs into labelled pieces and the
// attendance evaluation, on a firm database with "سعد الدوسري"'s day.
#include "modules/salaries/tests/salPayrollFixture.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using saltest::At;
using saltest::Clock;
using saltest::Day;
using saltest::FormulaText;

// One minute in hours, about 0.0167, for figures that are themselves hours.
constexpr double kMinute = 1.0 / 60;

// "yyyy-mm-dd".
TDateTime IsoDay(const std::string& vText) {
    // The parts are cut at fixed positions (0, 5 and 8), so month and day need their leading
    // zeros. The separators are not looked at and anything after the tenth character is ignored,
    // while a text too short or without digits makes substr or stoi throw.
    return Day(static_cast<Word>(std::stoi(vText.substr(0, 4))), static_cast<Word>(std::stoi(vText.substr(5, 2))),
               static_cast<Word>(std::stoi(vText.substr(8, 2))));
}

// Builds an item with only its kind and two times set, the other fields staying as TsalShiftItem
// leaves them. Inside the TsalShiftsTest tests the name Entry means the fixture's member, which
// records an employee's attendance, and hides this function.
TsalShiftItem Entry(Integer vKind, Word vFromHour, Word vFromMinute, Word vToHour, Word vToMinute) {
    TsalShiftItem item;
    item.Kind = vKind;
    item.FromTime = rtl::EncodeTime(vFromHour, vFromMinute, 0, 0);
    item.ToTime = rtl::EncodeTime(vToHour, vToMinute, 0, 0);
    return item;
}

// Tries InTime at both ends of a period and just beyond them, then checks the length that Period
// and Hours give when the end lies before the start.
TEST(TsalShiftItem, AnEntryPastMidnightHoldsTheTimesOnBothSidesOfIt) {
    // The member Entry hides the function Entry only within this struct, so the calls below still
    // reach the function.
    struct TInTimeCase {
        TsalShiftItem Entry;
        Word Hour, Minute, Second, MilliSecond;
        bool In;
    };
    // A FromTime later than the ToTime is what makes an entry run past midnight: 22:00 to 06:00
    // covers the evening and the next early morning, but not noon.
    const TsalShiftItem night = Entry(0, 22, 0, 6, 0);
    const TsalShiftItem day = Entry(0, 8, 0, 16, 0);
    // Both ends belong to the period, and a second past the end is already out. The start is a
    // little lenient: 07:59:59.999 counts as within 08:00-16:00, whereas 21:59:59, a whole second
    // early, is not within the night.
    const TInTimeCase cases[] = {
        {night, 23, 30, 0, 0, true},   {night, 5, 59, 0, 0, true},  {night, 12, 0, 0, 0, false},
        {night, 22, 0, 0, 0, true},    {night, 6, 0, 0, 0, true},   {night, 0, 0, 0, 0, true},
        {night, 21, 59, 59, 0, false}, {night, 6, 0, 1, 0, false},  {day, 8, 0, 0, 0, true},
        {day, 16, 0, 0, 0, true},      {day, 7, 59, 59, 999, true}, {day, 16, 0, 1, 0, false},
        {day, 23, 30, 0, 0, false},
    };
    for (const TInTimeCase& c : cases) {
        SCOPED_TRACE(Clock(c.Entry.FromTime) + "-" + Clock(c.Entry.ToTime) + " at " + std::to_string(c.Hour) + ":" +
                     std::to_string(c.Minute) + ":" + std::to_string(c.Second) + "." + std::to_string(c.MilliSecond));
        // A moment of any day: only its time counts.
        const TDateTime moment = TDateTime(45352 + rtl::EncodeTime(c.Hour, c.Minute, c.Second, c.MilliSecond).Value);
        EXPECT_EQ(c.Entry.InTime(moment), c.In);
    }
    // Period is a fraction of a day and Hours is the same length in hours. For the night, 6 - 22
    // gives -16 hours; a day added for the midnight crossed makes 8 hours, a third of a day.
    EXPECT_NEAR(night.Period(), 1.0 / 3, 1e-9);
    EXPECT_NEAR(night.Hours(), 8, 1e-9);
    EXPECT_NEAR(day.Hours(), 8, 1e-9);
}

// "hh:nn-hh:nn:k,k" of each piece, the kinds by their numbers.
std::string Pieces(const TEmpTimesList& vList) {
    // The text keeps minutes only, so two lists that differ by seconds look alike here; the
    // fixture's own Pieces, which hides this one in its tests, prints milliseconds.
    std::string text;
    for (Integer i = 0; i < vList.Count(); ++i) {
        const TEmpTimesItem& piece = vList.Items(i);
        std::string kinds;
        // Walking the kinds in the order of their numbers makes the text independent of how the
        // set was filled. It relies on the enumeration having no gaps between etkNone and
        // etkOverTime.
        for (Integer kind = etkNone; kind <= etkOverTime; ++kind)
            if (piece.Kinds.Contains(static_cast<TEmpTimesKind>(kind)))
                kinds += (kinds.empty() ? "" : ",") + std::to_string(kind);
        text += (text.empty() ? "" : " ") + rtl::FormatDateTime("hh:nn", piece.FromDate) + "-" +
                rtl::FormatDateTime("hh:nn", piece.ToDate) + ":" + kinds + "@" + std::to_string(piece.Employee);
    }
    return text;
}

// A day of entries 08:05-12:00 and 13:00-17:10 against the working period
// 08:00-16:00: its absences within the period, the late arrival apart from
// the other absences, and the presence outside the period as overtime.
TEST(TEmpTimesList, AbsenceLateArrivalAndOverTimeAreTakenAgainstARange) {
    // All the times are of one day, so a case names only its hour and minute.
    const auto at = [](Word vHour, Word vMinute) { return At(2024, 3, 11, vHour, vMinute); };
    TEmpTimesList day;
    // The first five pieces follow each other without a gap from midnight to 23:59, so the first
    // and the last reach beyond the working period and have to be clipped or left out.
    day.RegisterItem(1099, at(0, 0), at(8, 5), etkAbsence);
    day.RegisterItem(1099, at(8, 5), at(12, 0), etkPresence);
    day.RegisterItem(1099, at(12, 0), at(13, 0), etkAbsence);
    day.RegisterItem(1099, at(13, 0), at(17, 10), etkPresence);
    day.RegisterItem(1099, at(17, 10), at(23, 59), etkAbsence);
    // A piece of two kinds is none of exactly one.
    day.RegisterItem(1099, at(9, 0), at(10, 0), TEmpTimesKinds{etkAbsence, etkShift}, 3, 0);
    const TDateTime from = at(8, 0), to = at(16, 0);

    // The piece 00:00-08:05 is clipped to start at 08:00, 17:10-23:59 lies wholly after 16:00 and
    // falls out, and the 09:00-10:00 piece is passed over because it holds a second kind.
    EXPECT_EQ(Pieces(day.ExtractAbsence(from, to)), "08:00-08:05:2@1099 12:00-13:00:2@1099");

    struct TIntersectCase {
        TEmpTimesKind Kind;
        const char* Pieces;
    };
    // The absence that reaches the start of the range comes back as the late arrival, the one at
    // noon as another absence. Presence keeps its kind and is only clipped, 13:00-17:10 becoming
    // 13:00-16:00. The sole piece holding etkShift also holds etkAbsence, so asking for shifts
    // yields nothing.
    const TIntersectCase cases[] = {
        {etkAbsence, "08:00-08:05:5@1099 12:00-13:00:6@1099"},
        {etkPresence, "08:05-12:00:1@1099 13:00-16:00:1@1099"},
        {etkShift, ""},
    };
    for (const TIntersectCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        TEmpTimesList list;
        day.IntersectDate(from, to, c.Kind, list);
        EXPECT_EQ(Pieces(list), c.Pieces);
    }

    // A range that only touches a piece's end takes nothing of it.
    EXPECT_EQ(Pieces(day.ExtractAbsence(at(13, 0), at(13, 0))), "");

    // Of the presence 13:00-17:10 only 16:00-17:10 lies outside the range. The presence
    // 08:05-12:00 is wholly inside and adds nothing.
    TEmpTimesList overtime;
    day.ExtractOverTime(from, to, overtime);
    EXPECT_EQ(Pieces(overtime), "16:00-17:10:7@1099");
    // The list's last piece across the range goes back as its parts outside it.
    TEmpTimesList early;
    // ExtractOverTime does not merely append: it also reworks what the list already ends with.
    // Here 07:30-08:30 loses its half hour within the range and the rest, 07:30-08:00, is
    // relabelled as overtime.
    early.RegisterItem(1099, at(7, 30), at(8, 30), etkPresence);
    day.ExtractOverTime(from, to, early);
    EXPECT_EQ(Pieces(early), "07:30-08:00:7@1099 16:00-17:10:7@1099");
    TEmpTimesList before;
    // This piece does not meet the range at all, so it keeps both its times and its presence kind,
    // and the new overtime is added after it.
    before.RegisterItem(1099, at(6, 0), at(7, 0), etkPresence);
    day.ExtractOverTime(from, to, before);
    EXPECT_EQ(Pieces(before), "06:00-07:00:1@1099 16:00-17:10:7@1099") << "a last piece outside the range stays";
}

// Covers the arithmetic between dates and indexes without a database; the dates are filled by hand
// instead of by Init.
TEST(TEmpShiftDates, ADayOfThePeriodIsItsIndex) {
    TEmpShiftDates dates;
    dates.FromDate = Day(2024, 3, 1);
    dates.ToDate = Day(2024, 3, 31);
    // Shifts has to hold one number per day of the period before a day is set or read, since the
    // index of a date is its place in this vector.
    dates.Shifts.assign(static_cast<size_t>(dates.GetCount()), 0);
    EXPECT_EQ(dates.GetCount(), 31);
    // The index counts from zero at FromDate, so 31 March is 30.
    EXPECT_EQ(dates.DateToIndex(Day(2024, 3, 31)), 30);
    // The time of day is dropped before the comparison; otherwise the last evening would fall
    // after ToDate, which is a midnight.
    EXPECT_EQ(dates.DateToIndex(At(2024, 3, 31, 23, 59)), 30);
    // Days on either side of the period give -1, which SetShift and GetShift have to recognise
    // before they touch the vector.
    EXPECT_EQ(dates.DateToIndex(Day(2024, 4, 1)), -1);
    EXPECT_EQ(dates.DateToIndex(Day(2024, 2, 29)), -1);
    dates.SetShift(Day(2024, 3, 10), 7);
    dates.SetShift(Day(2024, 4, 10), 7); // outside: ignored
    EXPECT_EQ(dates.GetShift(At(2024, 3, 10, 12, 0)), 7);
    // 0 is the answer for a day outside as well as for a day without a shift, so a caller who must
    // tell them apart has to ask DateToIndex.
    EXPECT_EQ(dates.GetShift(Day(2024, 4, 10)), 0);
    EXPECT_EQ(dates.IndexToDate(9).Value, Day(2024, 3, 10).Value);
}

// Tests on the fixture's database first add shifts, assignments, entries and furloughs, then log
// in, and only then build the evaluating objects, as these take their transaction and muniments
// from Session.
class TsalShiftsTest : public saltest::TsalPayrollFixture {
protected:
    // The employee's evaluation over the days, or over the day of vIndex.
    TEmpTimesData Evaluate(TDateTime vFrom, TDateTime vTo, Int64 vIndex = -1) {
        // Timetable and dates are made anew for each call, so nothing is carried from one
        // evaluated case to the next. The result of Init is not looked at, because some cases have
        // shift 0 on their days and still expect their furloughs to be counted.
        TsalShiftItems shifts(*Session->Transaction(), &Session->Muniments());
        TEmpShiftDates dates;
        (void)dates.Init(*Session->Transaction(), Contract, 1099, vFrom, vTo);
        return shifts.Process(dates, vIndex);
    }
    // "from-to kinds" per piece: kinds as letters (P presence, A absence,
    // S shift, F furlough, O overtime).
    static std::vector<std::string> Pieces(const TEmpTimesList& vList) {
        // The suffixes come from IsAbsence and IsOverTime, not from the letters. They show that an
        // absence counts as one only within a shift (AS), and that overtime needs presence in the
        // overtime period (PO but not AO).
        std::vector<std::string> pieces;
        for (Integer i = 0; i < vList.Count(); ++i) {
            const TEmpTimesItem& item = vList.Items(i);
            std::string kinds;
            // The letters follow the order of this list, so presence or absence comes first in the
            // text and the period it meets comes second.
            for (auto [kind, letter] :
                 {std::pair{etkPresence, 'P'}, std::pair{etkAbsence, 'A'}, std::pair{etkShift, 'S'},
                  std::pair{etkFurlough, 'F'}, std::pair{etkOverTime, 'O'}})
                if (item.Kinds.Contains(kind)) kinds += letter;
            pieces.push_back(Clock(item.FromDate) + "-" + Clock(item.ToDate) + " " + kinds +
                             (item.IsAbsence() ? " absent" : "") + (item.IsOverTime() ? " overtime" : ""));
        }
        return pieces;
    }
};

// Checks how the rows of a shift become one item per weekday, then the sums, holidays and searches
// made on those items.
TEST_F(TsalShiftsTest, TheTimetableExpandsRowsOfEveryDayAndADayRowReplacesThemForItsDay) {
    // A row holds its kind, its weekday, from and to. Kind 0 is the working period and kind 1
    // overtime. Day -1 means every day; otherwise Monday is 1 and Sunday 7, as the Friday read as
    // day 5 and the Tuesday read as day 2 below show.
    saltest::TShiftRow rows[] = {{0, -1, "08:00", "16:00"}, {0, 5, "08:00", "12:00"}, {1, 3, "16:00", "18:00"}};
    AddShift(4, "الصباحية", false, {rows[0], rows[1], rows[2]});
    AddShift(9, "الليلية", false, {{0, -1, "22:00", "06:00"}});
    ASSERT_NE(LogIn(), nullptr);
    TsalShiftItems shifts(*Session->Transaction(), &Session->Muniments());
    // Only the working periods of shift 4 are gathered, in the order the timetable holds them, so
    // the comparison checks that order too.
    std::vector<std::string> morning;
    for (Integer i = 0; i < shifts.Count(); ++i)
        if (shifts.Items(i).Master == 4 && shifts.Items(i).Kind == 0)
            morning.push_back(std::to_string(shifts.Items(i).Day) + " " + Clock(shifts.Items(i).FromTime) + "-" +
                              Clock(shifts.Items(i).ToTime) + (shifts.Items(i).IsManual ? " every day" : ""));
    // The row for every day is spread over the six days without a row of their own, marked by
    // IsManual. Day 5 appears once, with its short hours, after the spread ones.
    EXPECT_EQ(morning, (std::vector<std::string>{
                           "1 08:00:00.000-16:00:00.000 every day", "2 08:00:00.000-16:00:00.000 every day",
                           "3 08:00:00.000-16:00:00.000 every day", "4 08:00:00.000-16:00:00.000 every day",
                           "6 08:00:00.000-16:00:00.000 every day", "7 08:00:00.000-16:00:00.000 every day",
                           "5 08:00:00.000-12:00:00.000"}));
    // Six days of 8 hours and a Friday of 4 make 52. The two overtime hours of day 3 are not part
    // of the shift's hours.
    EXPECT_NEAR(shifts.ShiftHours(4), 52, 1e-9);
    EXPECT_NEAR(shifts.ShiftHours(4, 5), 4, 1e-9);
    EXPECT_NEAR(shifts.ShiftHoursOn(4, Day(2024, 3, 8)), 4, 1e-9) << "a Friday";
    EXPECT_NEAR(shifts.ShiftHours(9, 2), 8, 1e-9);
    EXPECT_FALSE(shifts.IsHoliday(4, 3));
    // A holiday is the lack of a working period, so an unknown day or shift counts as one too and
    // raises no error.
    EXPECT_TRUE(shifts.IsHoliday(9, 0) && shifts.IsHoliday(5, 1)) << "no day 0, no shift 5";
    EXPECT_FALSE(shifts.CheckUsePeriodShift(0));
    EXPECT_FALSE(shifts.CheckUsePeriodShift(4));
    // The last argument is a time that must lie within the period, and -1 accepts any. Noon
    // therefore finds nothing in 16:00-18:00, although kind, shift and day all match.
    const TsalShiftItem* overtime = shifts.Find(1, 4, 3, -1);
    ASSERT_NE(overtime, nullptr);
    EXPECT_EQ(Clock(overtime->FromTime), "16:00:00.000");
    EXPECT_EQ(shifts.Find(1, 4, 3, rtl::EncodeTime(12, 0, 0, 0).Value), nullptr);
    EXPECT_EQ(shifts.Find(0, 9, 2, rtl::EncodeTime(2, 0, 0, 0).Value)->Master, 9) << "past midnight";

    // A day with only an overtime period is a holiday.
    AddShift(6, "إضافي", false, {{1, 2, "16:00", "18:00"}});
    // Shift 6 was added after the timetable had been built, so the timetable is read again to take
    // it in.
    shifts.Reload();
    EXPECT_TRUE(shifts.IsHoliday(6, 2));
    EXPECT_TRUE(shifts.IsHolidayOn(6, Day(2024, 3, 5))) << "a Tuesday";
}

// Expands dated assignments into one shift per day, once by the employee's own query and once from
// spans read for several employees, and expects the same days from both.
TEST_F(TsalShiftsTest, AnEmployeesShiftsByDayFollowHisAssignments) {
    AddShift(4, "الصباحية", false, {{0, -1, "08:00", "16:00"}});
    AddShift(5, "المسائية", false, {{0, -1, "14:00", "22:00"}});
    // An assignment holds from its date until the next one begins. The second starts at 09:30, yet
    // the whole of 20 March goes to shift 5: a day has one shift only.
    Assign(1099, 4, "2024-03-10");
    Assign(1099, 5, "2024-03-20 09:30");
    ASSERT_NE(LogIn(), nullptr);
    TEmpShiftDates dates;
    // This form of Init is given no contract and finds one itself; the forms used elsewhere take
    // the contract from the caller.
    ASSERT_TRUE(dates.Init(*Session->Transaction(), 1099, Day(2024, 3, 1), Day(2024, 3, 31)));
    EXPECT_EQ(dates.Contract, Contract) << "his newest contract";
    EXPECT_EQ(dates.GetCount(), 31);
    // Before the first assignment there is no shift, so the days up to 9 March stay 0.
    EXPECT_EQ(dates.GetShift(Day(2024, 3, 9)), 0);
    EXPECT_EQ(dates.GetShift(Day(2024, 3, 10)), 4);
    EXPECT_EQ(dates.GetShift(Day(2024, 3, 19)), 4);
    EXPECT_EQ(dates.GetShift(Day(2024, 3, 20)), 5);
    EXPECT_EQ(dates.GetShift(Day(2024, 3, 31)), 5);
    TsalShiftItems shifts(*Session->Transaction(), &Session->Muniments());
    // Index -1 sums the whole period: 10 days of shift 4 and 12 of shift 5, 22 days of 8 hours.
    // Index 0 is 1 March, still without a shift, and index 9 is 10 March, the first day of work.
    EXPECT_NEAR(shifts.ShiftHours(dates, -1), 22 * 8, 1e-9);
    EXPECT_NEAR(shifts.ShiftHours(dates, 0), 0, 1e-9);
    EXPECT_NEAR(shifts.ShiftHours(dates, 9), 8, 1e-9);
    EXPECT_TRUE(shifts.EmpHasShift(1099, 0, Day(2024, 3, 1), Day(2024, 3, 31)));
    // The range ends the day before the first assignment, so a later shift must not be found.
    EXPECT_FALSE(shifts.EmpHasShift(1099, 0, Day(2024, 3, 1), Day(2024, 3, 9)));

    TEmpShiftDates none;
    // Init returns false for an employee without assignments but still sizes Shifts to the 31
    // days, so that the day indexes stay usable.
    EXPECT_FALSE(none.Init(*Session->Transaction(), 1107, Day(2024, 3, 1), Day(2024, 3, 31)));
    EXPECT_EQ(none.Shifts, std::vector<Integer>(31, 0));

    // Read once for many employees, the same days.
    const TEmpShiftSpans spans =
        TEmpShiftDates::LoadSpans(*Session->Transaction(), {1099, 1107}, Day(2024, 3, 1), Day(2024, 3, 31));
    TEmpShiftDates read;
    ASSERT_TRUE(read.Init(spans, Contract, 1099, Day(2024, 3, 1), Day(2024, 3, 31)));
    EXPECT_EQ(read.Shifts, dates.Shifts);
    // The spans were asked for 1107 as well and hold nothing for him. The outcome is the same as
    // from his own query: false, and a zero for each day.
    EXPECT_FALSE(read.Init(spans, 0, 1107, Day(2024, 3, 1), Day(2024, 3, 31)));
    EXPECT_EQ(read.Shifts, std::vector<Integer>(31, 0));
}

// Follows recorded entries through two stages: Load turns them into presence and absence over
// whole days, then the chopping cuts these pieces again wherever a shift period begins or ends.
TEST_F(TsalShiftsTest, RecordedTimesAreChoppedIntoPiecesLabelledWithEveryKindInForce) {
    // The two shifts differ only in the overtime period 16:00-18:00, so any difference between the
    // two chopped lists below comes from it.
    AddShift(4, "الصباحية", false, {{0, -1, "08:00", "16:00"}});
    AddShift(7, "الصباحية مع إضافي", false, {{0, -1, "08:00", "16:00"}, {1, -1, "16:00", "18:00"}});
    Entry(1099, "2024-03-04 08:05", "2024-03-04 12:00");
    Entry(1099, "2024-03-04 13:00", "2024-03-04 17:10");
    Entry(1099, "2024-03-05 08:00", "2024-03-05 08:01");
    Entry(1099, "2024-03-05 09:00", "2024-03-05 16:00");
    ASSERT_NE(LogIn(), nullptr);
    TkvcSQLTransaction& transaction = *Session->Transaction();

    TEmpTimesList times;
    // Load fills the gaps around and between the entries with absence, so two entries give five
    // pieces reaching from midnight to the last millisecond of the day.
    times.Load(transaction, 1099, Day(2024, 3, 4), Day(2024, 3, 4));
    EXPECT_EQ(Pieces(times), (std::vector<std::string>{"00:00:00.000-08:05:00.000 A", "08:05:00.000-12:00:00.000 P",
                                                       "12:00:00.000-13:00:00.000 A", "13:00:00.000-17:10:00.000 P",
                                                       "17:10:00.000-23:59:59.999 A"}));
    EXPECT_EQ(times.Times(), "[08:05 - 12:00] [13:00 - 17:10]");
    // 08:05-12:00 is 3 hours 55 minutes, or 3.9167, and 13:00-17:10 is 4 hours 10 minutes, or
    // 4.1667.
    EXPECT_NEAR(times.HoursPresence(), 3.9167 + 4.1667, 1e-3);
    // First and last date are those of the presence, 08:05 and 17:10, not the midnight ends of the
    // list.
    EXPECT_EQ(times.FirstDate().Value, At(2024, 3, 4, 8, 5).Value);
    EXPECT_EQ(times.LastDate().Value, At(2024, 3, 4, 17, 10).Value);

    // A minute's entry is dropped: the next absence runs from the end of the piece before it.
    times.Load(transaction, 1099, Day(2024, 3, 5), Day(2024, 3, 5));
    // The two absences that now meet at 08:00 are not merged. The list also holds nothing of 4
    // March any more, as Load replaces its earlier content.
    EXPECT_EQ(Pieces(times), (std::vector<std::string>{"00:00:00.000-08:00:00.000 A", "08:00:00.000-09:00:00.000 A",
                                                       "09:00:00.000-16:00:00.000 P", "16:00:00.000-23:59:59.999 A"}));

    // The dates are filled by hand, so no assignment is needed in the database. Shifts needs one
    // number per day from FromDate to ToDate, here a single one.
    TEmpShiftDates dates;
    dates.Contract = Contract;
    dates.Employee = 1099;
    dates.FromDate = Day(2024, 3, 4);
    dates.ToDate = Day(2024, 3, 4);
    dates.Shifts = {4};
    TsalShiftItems shifts(transaction, &Session->Muniments());
    TEmpTimeChopItems chop(transaction, &Session->Muniments(), dates, shifts);
    // The period 08:00-16:00 cuts the first absence at 08:00 and the last presence at 16:00. What
    // lies outside the shift keeps its letter alone: without an overtime period the presence
    // 16:00-17:10 is not overtime, and the absence after it does not count against him.
    EXPECT_EQ(Pieces(chop.BuildEmpTimes()),
              (std::vector<std::string>{"00:00:00.000-08:00:00.000 A", "08:00:00.000-08:05:00.000 AS absent",
                                        "08:05:00.000-12:00:00.000 PS", "12:00:00.000-13:00:00.000 AS absent",
                                        "13:00:00.000-16:00:00.000 PS", "16:00:00.000-17:10:00.000 P",
                                        "17:10:00.000-23:59:59.999 A"}));
    // Each build must begin by clearing its points; points left from the first call would add
    // pieces or kinds.
    EXPECT_EQ(Pieces(chop.BuildEmpTimes()).size(), 7u) << "built again from no points";

    dates.Shifts = {7};
    TEmpTimeChopItems overtime(transaction, &Session->Muniments(), dates, shifts);
    // The overtime period turns 16:00-17:10 into overtime and adds a cut at 18:00. Absence within
    // that period (AO) is not held against the employee, as overtime is not owed.
    EXPECT_EQ(Pieces(overtime.BuildEmpTimes()),
              (std::vector<std::string>{"00:00:00.000-08:00:00.000 A", "08:00:00.000-08:05:00.000 AS absent",
                                        "08:05:00.000-12:00:00.000 PS", "12:00:00.000-13:00:00.000 AS absent",
                                        "13:00:00.000-16:00:00.000 PS", "16:00:00.000-17:10:00.000 PO overtime",
                                        "17:10:00.000-18:00:00.000 AO", "18:00:00.000-23:59:59.999 A"}));
}

// Looks at the cutting points themselves, to see where the end of a period past midnight is put
// when the next day belongs to the dates and when it does not.
TEST_F(TsalShiftsTest, ANightPeriodEndsTheNextMorningOrAtTheEndOfThePeriod) {
    AddShift(9, "الليلية", false, {{0, -1, "22:00", "06:00"}});
    ASSERT_NE(LogIn(), nullptr);
    TkvcSQLTransaction& transaction = *Session->Transaction();
    TsalShiftItems shifts(transaction, &Session->Muniments());
    TEmpShiftDates dates;
    dates.Employee = 1099;
    dates.FromDate = Day(2024, 3, 4);
    dates.ToDate = Day(2024, 3, 5);
    // The second day has no shift of its own, so a shift point found on it can only be the end of
    // the night begun the day before.
    dates.Shifts = {9, 0};
    TEmpTimeChopItems chop(transaction, &Session->Muniments(), dates, shifts);
    (void)chop.BuildEmpTimes();
    std::vector<std::string> shiftPoints;
    // The points exist only after BuildEmpTimes, which is why it is called although its pieces are
    // dropped. The other kinds of point, such as those of attendance, are filtered out.
    for (const TEmpTimeChopItem& point : chop.Points())
        if (point.Kind == etkShift) shiftPoints.push_back(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", point.Date));
    EXPECT_EQ(shiftPoints, (std::vector<std::string>{"2024-03-04 22:00:00.000", "2024-03-05 06:00:00.000"}));

    // With the period ending on the first day, 06:00 of the next morning lies beyond it, and the
    // night is closed at the last millisecond of 4 March instead.
    dates.ToDate = Day(2024, 3, 4);
    dates.Shifts = {9};
    TEmpTimeChopItems oneDay(transaction, &Session->Muniments(), dates, shifts);
    (void)oneDay.BuildEmpTimes();
    shiftPoints.clear();
    for (const TEmpTimeChopItem& point : oneDay.Points())
        if (point.Kind == etkShift) shiftPoints.push_back(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", point.Date));
    EXPECT_EQ(shiftPoints, (std::vector<std::string>{"2024-03-04 22:00:00.000", "2024-03-04 23:59:59.999"}));
}

// Muniment 42 gives a furlough counted in days and 41 one counted in hours; 43, added here, is
// neither.
TEST_F(TsalShiftsTest, FurloughsAreClippedToTheDaysAndCountedByTheirKind) {
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\") values (43, 'حضور', 'EmpAttend')");
    Furlough(42, 1099, 0, "2024-03-03", "2024-03-05 23:59:59");
    Furlough(41, 1099, 0, "2024-03-06 10:00", "2024-03-06 12:30");
    Furlough(43, 1099, 0, "2024-03-07 10:00", "2024-03-07 12:00");
    // A furlough of another employee on the same days, which must not appear in the list of 1099.
    Furlough(42, 1107, 0, "2024-03-03", "2024-03-05");
    ASSERT_NE(LogIn(), nullptr);
    TEmpFurloughList furloughs;
    furloughs.Load(*Session->Transaction(), &Session->Muniments(), 1099, Day(2024, 3, 1), Day(2024, 3, 31));
    // Asserted rather than expected, because the lines below read the items by index.
    ASSERT_EQ(furloughs.Count(), 3);
    EXPECT_EQ(furloughs.Items(0).Kind, efkDay);
    // The furlough ends a second before midnight and still counts as three full days, 3 to 5
    // March.
    EXPECT_EQ(furloughs.Items(0).Days(), 3);
    EXPECT_EQ(furloughs.Items(1).Kind, efkHour);
    EXPECT_NEAR(furloughs.Items(1).Hours(), 2.5, 1e-9);
    EXPECT_EQ(furloughs.Items(2).Kind, efkNone) << "a kind that is neither";
    // The totals take each kind apart: the 2.5 hours do not add to the days, and the two hours of
    // muniment 43 enter neither sum.
    EXPECT_EQ(furloughs.Days(), 3);
    EXPECT_NEAR(furloughs.Hours(), 2.5, 1e-9);

    // Loading again replaces the list. The furlough of three days covers 4 March, so it is kept
    // but cut at both ends, leaving one day that starts at that midnight.
    furloughs.Load(*Session->Transaction(), &Session->Muniments(), 1099, Day(2024, 3, 4), Day(2024, 3, 4));
    ASSERT_EQ(furloughs.Count(), 1);
    EXPECT_EQ(furloughs.Items(0).Days(), 1) << "clipped to the day";
    EXPECT_EQ(furloughs.Items(0).FromDate.Value, Day(2024, 3, 4).Value);
}

// One evaluation: the shift, the entries, the furloughs and what comes out.
struct TEvaluationCase {
    const char* Name;
    Integer Shift;
    std::vector<std::pair<const char*, const char*>> Entries;
    const char* From;
    const char* To;
    // -1 evaluates the whole range; any other value is the zero-based day counted from From.
    Int64 Index;
    // All are hours except DFurlough, which is in days. The underscore in Shift_ keeps the
    // expected hours apart from the shift's number above.
    double Shift_, Presence, Absence, InAbsence, OutAbsence, OverTime, DFurlough, HFurlough;
    std::vector<std::pair<Integer, const char*>> Annexes; // applied annexes and their sums
    const char* Times;
};

// All cases share one employee and one database, so each has days of its own. What a day yields
// depends on the shift in force, its bands and the annex attached to the row that applies.
TEST_F(TsalShiftsTest, TheEvaluationSumsTheHoursAndValuesTheAnnexesOfTheDay) {
    // A term without an operator opens the formula and the others are applied to it. This one is
    // hours of absence times the hourly charge, which is 10 for this employee.
    const std::string byAbsence = FormulaText({{"HoursAbsence"}, {"HourCharge", dopMul}});
    const std::string byOverTime = FormulaText({{"HoursOverTime"}, {"HourCharge", dopMul}});
    // Both names in this formula express the length of the furlough, whichever its kind. Two days
    // give 2 x 100 + 48 hours = 248; three hours are 0.125 of a day and give 12.5 + 3 = 15.5.
    const std::string byFurlough = FormulaText({{"DaysFurlough"}, {"100", dopMul}, {"HoursFurlough", dopAdd}});
    AddAnnex(1, "تأخير", byAbsence);
    AddAnnex(2, "غياب", byAbsence);
    AddAnnex(3, "خروج مبكر", byAbsence);
    AddAnnex(4, "إضافي", byOverTime);
    AddAnnex(5, "اجازة", byFurlough);
    AddAnnex(6, "استئذان", byFurlough);
    // 10: late band; 11: early band; 12: overtime; 13: hours asked; 14: night.
    AddShift(10, "الصباحية", false, {{0, -1, "08:00", "16:00", 2}, {2, -1, "08:00", "09:00", 1}});
    // The fifth number of a row is the annex it applies. In shift 10 the late band carries annex 1
    // and the working period annex 2, which is used when the whole day is missed; the early band
    // here carries annex 3.
    AddShift(11, "الصباحية ب", false, {{0, -1, "08:00", "16:00"}, {3, -1, "14:00", "16:00", 3}});
    AddShift(12, "الصباحية ج", false, {{0, -1, "08:00", "16:00"}, {1, -1, "16:00", "18:00", 4}});
    AddShift(13, "ساعات", true,
             {{0, -1, "08:00", "16:00"}, {2, -1, "08:00", "09:00", 1}, {1, -1, "16:00", "18:00", 4}});
    AddShift(14, "الليلية", false, {{0, -1, "22:00", "06:00"}, {2, -1, "22:00", "23:00", 1}});
    // Each assignment holds until the next, so shift 10 also covers 5 March and shift 13 the 9th
    // and 10th. Shift 0 ends the work from the 11th, leaving the furlough days without shift
    // hours, and again on the 17th after the night shift.
    const std::pair<Integer, const char*> plan[] = {{10, "2024-03-04"}, {11, "2024-03-06"}, {12, "2024-03-07"},
                                                    {13, "2024-03-08"}, {0, "2024-03-11"},  {10, "2024-03-14"},
                                                    {14, "2024-03-16"}, {0, "2024-03-17"}};
    for (const auto& [shift, date] : plan)
        Assign(1099, shift, date);
    Furlough(42, 1099, 5, "2024-03-11", "2024-03-12 23:59:59");
    Furlough(41, 1099, 6, "2024-03-13 10:00", "2024-03-13 13:00");

    // Late: in at 08:30 is half an hour within the band, so 0.5 x 10 = 5. Where only hours are
    // asked, the total decides: 36 seconds short is forgiven, half an hour is charged though
    // InAbsence stays 0, and the presence is not cut at 16:00. The night is evaluated to the end
    // of 16 March: 22:40 to midnight is 1.3333 hours present and 22:00-22:40 is 0.6667 absent,
    // while the shift still counts its full 8 hours.
    const TEvaluationCase cases[] = {
        {"late",
         10,
         {{"2024-03-04 08:30", "2024-03-04 16:00"}},
         "2024-03-04",
         "2024-03-04",
         -1,
         8,
         7.5,
         0.5,
         0.5,
         0,
         0,
         0,
         0,
         {{1, "5"}},
         "[08:30 - 16:00]"},
        {"no punch", 10, {}, "2024-03-05", "2024-03-05", -1, 8, 0, 8, 0, 0, 0, 0, 0, {{2, "80"}}, ""},
        {"early leave",
         11,
         {{"2024-03-06 08:00", "2024-03-06 15:00"}},
         "2024-03-06",
         "2024-03-06",
         -1,
         8,
         7,
         1,
         0,
         1,
         0,
         0,
         0,
         {{3, "10"}},
         "[08:00 - 15:00]"},
        {"overtime",
         12,
         {{"2024-03-07 08:00", "2024-03-07 17:00"}},
         "2024-03-07",
         "2024-03-07",
         -1,
         8,
         9,
         0,
         0,
         0,
         1,
         0,
         0,
         {{4, "10"}},
         "[08:00 - 16:00] [16:00 - 17:00]"},
        {"hours asked: a second short",
         13,
         {{"2024-03-08 08:00", "2024-03-08 15:59:24"}},
         "2024-03-08",
         "2024-03-08",
         -1,
         8,
         7.99,
         0,
         0,
         0,
         0,
         0,
         0,
         {},
         "[08:00 - 15:59]"},
        {"hours asked: half an hour short",
         13,
         {{"2024-03-09 08:00", "2024-03-09 15:30"}},
         "2024-03-09",
         "2024-03-09",
         -1,
         8,
         7.5,
         0.5,
         0,
         0,
         0,
         0,
         0,
         {{1, "5"}},
         "[08:00 - 15:30]"},
        {"hours asked: an hour more",
         13,
         {{"2024-03-10 08:00", "2024-03-10 17:00"}},
         "2024-03-10",
         "2024-03-10",
         -1,
         8,
         9,
         0,
         0,
         0,
         1,
         0,
         0,
         {{4, "10"}},
         "[08:00 - 17:00]"},
        {"day furlough", 0, {}, "2024-03-11", "2024-03-12", -1, 0, 0, 0, 0, 0, 0, 2, 0, {{5, "248"}}, ""},
        {"hour furlough", 0, {}, "2024-03-13", "2024-03-13", -1, 0, 0, 0, 0, 0, 0, 0, 3, {{6, "15.5"}}, ""},
        {"one day of two",
         10,
         {{"2024-03-14 08:00", "2024-03-14 16:00"}, {"2024-03-15 08:30", "2024-03-15 12:00"}},
         "2024-03-14",
         "2024-03-15",
         1,
         8,
         3.5,
         4.5,
         0.5,
         4,
         0,
         0,
         0,
         {{1, "5"}},
         "[08:30 - 12:00]"},
        {"night late band",
         14,
         {{"2024-03-16 22:40", "2024-03-17 06:00"}},
         "2024-03-16",
         "2024-03-16",
         -1,
         8,
         1.3333,
         0.6667,
         0.6667,
         0,
         0,
         0,
         0,
         {{1, "6.6667"}},
         "[22:40 - 23:59]"},
    };
    // The entries of all cases are recorded before the first evaluation, so each evaluation must
    // also leave out the days of the others.
    for (const TEvaluationCase& c : cases)
        for (const auto& [in, out] : c.Entries)
            Entry(1099, in, out);
    ASSERT_NE(LogIn(), nullptr);
    for (const TEvaluationCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // In the case of two days, index 1 picks 15 March. Its half hour late is charged by annex
        // 1, while the four hours missed after 12:00 only show as OutAbsence: the shift has no
        // early band, and annex 2 is not applied because he did attend.
        const TEmpTimesData data = Evaluate(IsoDay(c.From), IsoDay(c.To), c.Index);
        // The shift's hours are held only to a minute. The figures below are held to 0.0001 hours,
        // or 0.36 seconds, enough for expected values rounded to four decimals such as 1.3333.
        EXPECT_NEAR(data.Shift, c.Shift_, kMinute);
        EXPECT_NEAR(data.Presence, c.Presence, 1e-4);
        EXPECT_NEAR(data.Absence, c.Absence, 1e-4);
        EXPECT_NEAR(data.InAbsence, c.InAbsence, 1e-4);
        EXPECT_NEAR(data.OutAbsence, c.OutAbsence, 1e-4);
        EXPECT_NEAR(data.OverTime, c.OverTime, 1e-4);
        EXPECT_NEAR(data.DFurlough, c.DFurlough, 1e-9);
        EXPECT_NEAR(data.HFurlough, c.HFurlough, 1e-9);
        EXPECT_EQ(data.Times, c.Times);
        // The annexes are indexed by their id, so six annexes need seven places. This stops the
        // case on failure, as place 0 is read next.
        ASSERT_EQ(data.Annexes.size(), 7u) << "the highest annex id, plus one";
        EXPECT_EQ(data.Annexes[0].Hit, 0) << "annex 0 is never applied";
        // Gathered by ascending id, so a case must list its expected annexes in that order. An
        // annex that was not hit must also have kept a zero value.
        std::vector<std::pair<Integer, std::string>> applied;
        for (size_t id = 0; id < data.Annexes.size(); ++id)
            if (data.Annexes[id].Hit != 0)
                applied.emplace_back(static_cast<Integer>(id), rtl::CurrToStr(data.Annexes[id].Value));
            else
                EXPECT_EQ(data.Annexes[id].Value, Currency()) << id;
        // The expected sums are copied into strings so that the comparison is of text and not of
        // character pointers.
        std::vector<std::pair<Integer, std::string>> expected;
        for (const auto& [id, value] : c.Annexes)
            expected.emplace_back(id, value);
        EXPECT_EQ(applied, expected);
    }
}

} // namespace

namespace {

// Guards against amounts or contract values that a timetable keeps from one employee and applies
// to the next.
TEST_F(TsalShiftsTest, OneTimetableValuesEachEmployeesAnnexesByHisOwnContract) {
    AddAnnex(1, "تأخير", FormulaText({{"HoursAbsence"}, {"HourCharge", dopMul}}));
    AddAnnex(2, "استئذان", FormulaText({{"HoursFurlough"}, {"HourCharge", dopMul}}));
    AddShift(10, "الصباحية", false, {{0, -1, "08:00", "16:00"}, {2, -1, "08:00", "09:00", 1}});
    // Both employees get the same shift, entry and furlough, so their amounts can differ only
    // through their contracts.
    for (const Integer employee : {1099, 1120}) {
        Assign(employee, 10, "2024-03-04");
        Entry(employee, "2024-03-04 08:30", "2024-03-04 16:00");
        // One hour of furlough under annex 2, worth exactly the employee's hourly charge; the half
        // hour late is worth half of it.
        Furlough(41, employee, 2, "2024-03-04 13:00", "2024-03-04 14:00");
    }
    ASSERT_NE(LogIn(), nullptr);
    TkvcSQLTransaction& transaction = *Session->Transaction();
    // Each employee's annexes by a timetable of his own, then all of them by
    // one timetable in turn (the first again last): the same amounts.
    const auto annexes = [&](TsalShiftItems& vShifts, Integer vEmployee) {
        TEmpShiftDates dates;
        EXPECT_TRUE(dates.Init(transaction, vEmployee, Day(2024, 3, 4), Day(2024, 3, 4)));
        const TEmpTimesData data = vShifts.Process(dates, -1);
        std::vector<std::string> values;
        // An annex that was not applied is shown as a dash, which keeps it apart from one applied
        // with a value of zero.
        for (const TDataKeyArrayRec& annex : data.Annexes)
            values.push_back(annex.Hit != 0 ? rtl::CurrToStr(annex.Value) : "-");
        return values;
    };
    std::map<Integer, std::vector<std::string>> alone;
    for (const Integer employee : {1099, 1120}) {
        TsalShiftItems own(transaction, &Session->Muniments());
        alone[employee] = annexes(own, employee);
    }
    // 2,400 over 30 days of 8 hours: 10 an hour; 5,000: 20.8333 an hour.
    EXPECT_EQ(alone[1099], (std::vector<std::string>{"-", "5", "10"}));
    // Without this difference the comparison below would pass even if the shared timetable gave
    // everyone the same contract.
    EXPECT_NE(alone[1120], alone[1099]);
    TsalShiftItems shared(transaction, &Session->Muniments());
    // Coming back to 1099 after 1120 checks both directions: neither may leave anything behind
    // that changes the other's amounts.
    for (const Integer employee : {1099, 1120, 1099}) {
        SCOPED_TRACE(employee);
        EXPECT_EQ(annexes(shared, employee), alone[employee]);
    }
}

} // namespace

namespace {

// Every figure of an evaluation as text, the hours to the last bit a double
// prints in twelve decimals.
std::string Figures(const TEmpTimesData& vData) {
    // snprintf cuts the text at 399 characters. Nine figures of about 16 characters with their
    // labels stay well below that, but a cut text would hide differences in the last figures, so
    // added figures need the room checked.
    char hours[400];
    std::snprintf(hours, sizeof hours,
                  "shift %.12f presence %.12f absence %.12f in %.12f out %.12f overtime %.12f furlough %.12f hours "
                  "%.12f days %.12f",
                  vData.Shift, vData.Presence, vData.Absence, vData.InAbsence, vData.OutAbsence, vData.OverTime,
                  vData.Furlough, vData.HFurlough, vData.DFurlough);
    std::string text = hours;
    text += " first " + rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", vData.FirstDate) + " last " +
            rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", vData.LastDate) + " times " + vData.Times + " annexes";
    // An annex with a value but no hit is printed too, so a stray amount shows up as a difference
    // instead of being lost.
    for (size_t id = 0; id < vData.Annexes.size(); ++id)
        if (vData.Annexes[id].Hit != 0 || vData.Annexes[id].Value != Currency())
            text += " " + std::to_string(id) + "=" + rtl::CurrToStr(vData.Annexes[id].Value);
    return text;
}

// Evaluates the same month in two ways, by queries for one employee at a time and from facts
// loaded for all at once, and compares every printed figure. The expected side is computed, so
// separate checks make sure that it holds real amounts.
TEST_F(TsalShiftsTest, TheFactsOfManyEmployeesReadOnceEvaluateEachAsHisOwnStatementsDo) {
    const std::string byAbsence = FormulaText({{"HoursAbsence"}, {"HourCharge", dopMul}});
    AddAnnex(1, "تأخير", byAbsence);
    // The hour furlough adds the contract's descriptor 9: each contract its own.
    AddAnnex(2, "استئذان", FormulaText({{"HoursFurlough"}, {"HourCharge", dopMul}, {"Dsc9", dopAdd}}));
    AddAnnex(3, "خروج مبكر", byAbsence);
    AddAnnex(4, "إضافي", FormulaText({{"HoursOverTime"}, {"HourCharge", dopMul}}));
    AddAnnex(5, "اجازة", FormulaText({{"DaysFurlough"}, {"100", dopMul}}));
    AddAnnex(6, "غياب", byAbsence);
    // Here the working period carries annex 6 for a day missed entirely, beside the late band with
    // annex 1 and the early band with annex 3.
    AddShift(10, "الصباحية", false,
             {{0, -1, "08:00", "16:00", 6}, {2, -1, "08:00", "09:00", 1}, {3, -1, "14:00", "16:00", 3}});
    AddShift(11, "المسائية", false,
             {{0, -1, "14:00", "22:00"}, {2, -1, "14:00", "15:00", 1}, {1, -1, "22:00", "23:30", 4}});
    AddShift(12, "ساعات", true,
             {{0, -1, "08:00", "16:00"}, {2, -1, "08:00", "09:00", 1}, {1, -1, "16:00", "18:00", 4}});
    Run("insert into \"Accounts\" (\"ElmID\", \"ElmCode\", \"ElmName\", \"ElmIsBook\") values (1140, '1140', "
        "'خالد القحطاني', false)");
    Run("insert into \"Employees\" (\"EmpID\") values (1140)");
    Run("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", \"EmpcSalary\", "
        "\"EmpcDate\") values (1140, 4, 1, 99999999.9999, '2024-01-01')");
    // 1120's newer contract of 6,000 is the one his formulas read.
    const std::string newer = Sql("insert into \"EmpContracts\" (\"EmpcEmployee\", \"EmpcBranch\", \"EmpcCalcWay\", "
                                  "\"EmpcSalary\", \"EmpcDate\") values (1120, 3, 1, 6000, '2024-02-01') returning "
                                  "\"EmpcID\"");
    Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\", \"DscGuids\") values "
        "(9, 'بدل مواصلات', 2, '{Employees, EmpContracts}')");
    // For 1120 descriptor 9 is stored twice, 7 on his own element and 11 on his newer contract, so
    // the result tells which of them the formula read. The contract of 1099 holds 3.
    Run("insert into \"DscData\" (\"DscdGuid\", \"DscdVersion\", \"DscdID\", \"DscdNumber\", \"DscdDescriptor\", "
        "\"DscdValue\") values ('EmpContracts', 0, " +
        std::to_string(Contract) + ", 0, 9, '3'), ('Elements', 0, 1120, 0, 9, '7'), ('EmpContracts', 0, " + newer +
        ", 0, 9, '11')");

    Assign(1099, 10, "2024-03-01");
    Assign(1099, 11, "2024-03-15");
    // Begins before the month evaluated, so it has to be found by what is in force on 1 March and
    // not by a start date within the range.
    Assign(1107, 12, "2024-02-20");
    Assign(1120, 11, "2024-03-01");
    // 1099: late, an early leave, a day missed, an hour furlough; then evenings with overtime.
    Entry(1099, "2024-03-04 08:25", "2024-03-04 16:00");
    Entry(1099, "2024-03-05 08:00", "2024-03-05 14:30");
    Entry(1099, "2024-03-07 08:00", "2024-03-07 16:00");
    Entry(1099, "2024-03-18 14:40", "2024-03-18 23:00");
    Furlough(41, 1099, 2, "2024-03-07 10:00", "2024-03-07 11:30");
    // 1107: hours asked, short one day and long the next; a day furlough begun in February.
    Entry(1107, "2024-03-04 09:00", "2024-03-04 15:00");
    Entry(1107, "2024-03-05 07:30", "2024-03-05 18:00");
    Furlough(42, 1107, 5, "2024-02-28", "2024-03-02 23:59:59");
    // 1120: an evening past the period's end, two entries of one day, an hour furlough.
    Entry(1120, "2024-03-11 14:05", "2024-03-11 18:00");
    Entry(1120, "2024-03-11 19:00", "2024-03-11 22:00");
    // Runs an hour into April, so the month must cut it and the wider span read below must not let
    // the rest back in.
    Entry(1120, "2024-03-31 21:00", "2024-04-01 01:00");
    Furlough(41, 1120, 2, "2024-03-20 15:00", "2024-03-20 17:00");
    // 1140 works no shift; an entry of his is not evaluated.
    Entry(1140, "2024-03-04 08:00", "2024-03-04 16:00");
    ASSERT_NE(LogIn(), nullptr);
    TkvcSQLTransaction& transaction = *Session->Transaction();
    const std::vector<Integer> employees{1099, 1107, 1120, 1140};
    const TDateTime from = Day(2024, 3, 1), to = Day(2024, 3, 31);

    // Each employee by his own statements: the month, then each day.
    std::map<Integer, std::vector<std::string>> alone;
    std::map<Integer, TEmpShiftDates> aloneDates;
    for (const Integer employee : employees) {
        TsalShiftItems own(transaction, &Session->Muniments());
        // A reference into the map, so that the days Init fills in remain for the comparison with
        // the shared facts.
        TEmpShiftDates& dates = aloneDates[employee];
        (void)dates.Init(transaction, employee, from, to);
        // The month comes first and the days after it, so the text of day n stands at place n + 1,
        // and 31 days make 32 texts.
        alone[employee].push_back(Figures(own.Process(dates, -1)));
        for (Integer day = 0; day < dates.GetCount(); ++day)
            alone[employee].push_back(Figures(own.Process(dates, day)));
    }
    EXPECT_EQ(aloneDates[1120].Contract, std::stoll(newer));
    // These checks prove that the annexes were applied at all; otherwise two equally empty results
    // would agree. The space before the number keeps annex 1 from matching inside a longer id.
    EXPECT_NE(alone[1099][0].find(" 1="), std::string::npos) << alone[1099][0];
    // 1.5 hours x 10 + 3 = 18. The closing space rules out longer amounts that begin with 18.
    EXPECT_NE(alone[1099][0].find(" 2=18 "), std::string::npos) << "1.5 hours at 10, and 3";
    EXPECT_NE(alone[1099][0].find(" 3="), std::string::npos) << alone[1099][0];
    EXPECT_NE(alone[1099][0].find(" 4="), std::string::npos) << alone[1099][0];
    EXPECT_NE(alone[1099][0].find(" 6="), std::string::npos) << alone[1099][0];
    EXPECT_NE(alone[1107][0].find(" 5=200"), std::string::npos) << "two days of March";
    // His newer contract gives 6,000 / 240 hours = 25 an hour, so 2 x 25 + 11 = 61; the 7 stored
    // on his element would have made 57.
    EXPECT_NE(alone[1120][0].find(" 2=61"), std::string::npos) << "2 hours at 25, and his contract's 11";
    EXPECT_NE(alone[1120][0].find("last 2024-03-31 23:59:59.999"), std::string::npos) << "cut at the period's end";

    // All of them from the facts read once, over the month and over a wider
    // span as a payroll of several periods reads them: the same figures.
    for (const auto& [wideFrom, wideTo] : {std::pair{from, to}, std::pair{Day(2024, 2, 15), Day(2024, 4, 15)}}) {
        SCOPED_TRACE(rtl::FormatDateTime("yyyy-mm-dd", wideFrom));
        // The facts may reach further than the days evaluated. The February part of 1107's
        // furlough and the April hour of 1120's entry lie within the wider span, and the figures
        // for March must still leave them out.
        TEmpAttendFacts facts(transaction, employees, wideFrom, wideTo);
        TsalShiftItems shared(transaction, &Session->Muniments());
        for (const Integer employee : employees) {
            SCOPED_TRACE(employee);
            TEmpShiftDates dates;
            // False for 1140, who has no shift, yet his contract and his row of zeros are filled
            // in and compared like the others'.
            EXPECT_EQ(facts.InitDates(dates, employee, from, to), employee != 1140);
            EXPECT_EQ(dates.Contract, aloneDates[employee].Contract);
            EXPECT_EQ(dates.Shifts, aloneDates[employee].Shifts);
            // The facts are passed to Process in place of queries for each employee, and one
            // timetable serves all of them, so this also shows that nothing is carried over
            // between employees or days.
            std::vector<std::string> many{Figures(shared.Process(dates, -1, facts))};
            for (Integer day = 0; day < dates.GetCount(); ++day)
                many.push_back(Figures(shared.Process(dates, day, facts)));
            // Month and days were added in the same order on both sides, so the place of the first
            // difference tells the day it belongs to.
            EXPECT_EQ(many, alone[employee]);
        }
    }
}

} // namespace
