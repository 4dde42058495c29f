#pragma once

// The hotel's figures (part of the unit htlClasses).
//
// ThtlDatesInfo: the day's, the month's and the year's figures of the hotel
// up to a date, as the database function htlDateSheet gives them (one JSON
// object; the day member of Rooms is "DayRooms", the month's "MonthRooms"
// ...), with the rates worked out of them. Every rate of a period is of that
// period's own figures: the month's occupancy without the rooms out of order
// takes the month's rooms out of order, not the day's. Rates and averages
// are exact decimals rounded to four places; a divisor of 0 gives 0.
//
// THotelsSheetItem: the hotel's figures as lines of a financial statement:
// for the statement's date ("SheetDate") and its comparison date
// ("SheetAltDate"), 29 lines (adults ... revenue per room), each with the
// day's, month's and year's figure of both dates and the year's as its
// value; a comparison date equal to the date repeats the date's figures.
//
// ThtlInfo: the counters of the rooms and bookings now, summed from the
// arrays "Rooms" and "Bookings" of a JSON object, with their rates (SafeRate:
// two places) and display texts.

#include "modules/accounting/statements/vqaSheetClasses.h"

#include "framework/params/pmpClassesJson.h"

#include "platform/rtl/rtlDateTime.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlTypes.h"

#include <string>
#include <string_view>

// One figure for the day, the month and the year.
template <typename T> struct ThtlTrio {
    T Day{};
    T Month{};
    T Year{};
    friend bool operator==(const ThtlTrio&, const ThtlTrio&) = default;
};

using ThtlCounts = ThtlTrio<Integer>;
using ThtlAmounts = ThtlTrio<Currency>;

struct ThtlDatesInfo {
    ThtlCounts Rooms, RomDenyRegister, RomDenyCheckIn, RomOutOrder, Adults, Children, Booking, RomBooked, RomRentCount,
        RomRent, RomDone, RomArrivals, RomDeparts, PersonArrivals, PersonDeparts, RomHouseUse, Complimentary, HouseUse,
        BokCancel;
    ThtlAmounts Due, DueTax;
    ThtlCounts DueCount;

    // Every loaded figure of the object; zeros without one (RomHouseUse is
    // not loaded).
    static ThtlDatesInfo Create(const TJSONValue* Json);
    static ThtlDatesInfo Create(std::string_view JsonText);
    void Load(const TJSONValue* Json);

    ThtlCounts Guest() const;     // Adults + Children
    ThtlAmounts DueNet() const;   // Due - DueTax
    ThtlCounts RomVacant() const; // Rooms - RomBooked
    ThtlCounts RomLet() const;    // RomRent - HouseUse - Complimentary
    // RomRent x 100 / Rooms.
    ThtlAmounts OccuRate() const;
    // RomRent x 100 / (Rooms - RomOutOrder).
    ThtlAmounts OccuWOOORate() const;
    // (RomRent - HouseUse) x 100 / Rooms.
    ThtlAmounts OccuWOHURate() const;
    // (RomRent - HouseUse) x 100 / (Rooms - RomOutOrder).
    ThtlAmounts OccuWOOOHURate() const;
    // DueNet / RomRent: the average rate of a rented room.
    ThtlAmounts ARR() const;
    // DueNet / Rooms: the revenue per available room.
    ThtlAmounts RPAR() const;
};

struct ThtlInfo {
    Integer RomCount = 0;
    Integer RomDenyRegisterCount = 0;
    Integer RomDenyCheckInCount = 0;
    Integer BokCount = 0;
    Integer BokActiveCount = 0;
    Integer BokDoneCount = 0;
    Integer BokCheckInCount = 0;
    Integer BokCheckOutCount = 0;

    // The counters summed over the elements of "Rooms" (RmstCount,
    // RmstDenyRegisterCount, RmstDenyCheckInCount) and "Bookings" (the
    // Bok… members); zeros without an object.
    static ThtlInfo Create(const TJSONValue* Json);
    static ThtlInfo Create(std::string_view JsonText);

    Integer VacantRooms() const { return RomCount - BokActiveCount; }
    Currency VacantRate() const;
    Currency BokRate() const;
    Currency BokActiveRate() const;
    Currency BokDoneRate() const;
    // "7 [ 70% ]": the count and its rate.
    std::string VacantText() const;
    std::string BokText() const;
    std::string BokActiveText() const;
    // "3/2 [30% / 20%]".
    std::string BokActiveDoneText() const;
};

class THotelsSheetItem : public TCustomSheetItem {
public:
    std::string ClassName() const override { return "THotelsSheetItem"; }
    static const TPropTable Table;

    // The JSON texts of the last computation.
    const std::string& SheetData() const { return FData; }
    const std::string& AltSheetData() const { return FAltData; }

protected:
    void DoCollectItems(TSheetData& vData, TSheetElements* vList, const vqaSheetClasses::TParamsPtr& vParams,
                        Integer vIndex, Integer vLevel) override;
    void DoCompute(TSheetData& vData, const vqaSheetClasses::TParamsPtr& vParams) override;
    TBalance GetValue() const override { return TBalance(); }

private:
    TDateTime FDate = 0;
    TDateTime FAltDate = 0;
    std::string FData;
    std::string FAltData;
};

namespace htlClasses {

// The statement item joins the statements' engine.
void RegisterSheetItems();

} // namespace htlClasses
