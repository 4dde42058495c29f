#pragma once

// The punches a clock reports and their posting into "AttcItems": part of
// the unit salClasses; include "modules/salaries/salClasses.h".

#include "modules/salaries/salElements.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlTypes.h"

#include <memory>
#include <string>
#include <vector>

class TkvcSQLTransaction;
class TAttendItems;

// One punch as a clock reported it.
class TAttendItem {
public:
    TAttendItem(Integer vClock, TDateTime vDate, Integer vMode, std::string vCode, std::string vData,
                Integer vElement)
        : FClock(vClock), FDate(vDate), FCode(std::move(vCode)), FMode(vMode), FData(std::move(vData)),
          FElement(vElement) {}
    // A new punch appended to vItems, which owns it.
    static TAttendItem& Create(TAttendItems& vItems, Integer vClock, TDateTime vDate, Integer vMode,
                               const std::string& vCode, const std::string& vData, Integer vElement);

    Integer Clock() const { return FClock; }
    TDateTime Date() const { return FDate; }
    const std::string& Code() const { return FCode; }
    Integer Mode() const { return FMode; }
    const std::string& Data() const { return FData; }
    Integer Element() const { return FElement; }

private:
    Integer FClock;
    TDateTime FDate;
    std::string FCode;
    Integer FMode;
    std::string FData;
    Integer FElement;
};

// The punches of one collection from one clock (FData, its "AttendClocks" row).
class TAttendItems {
public:
    TAttendItem& Add(std::unique_ptr<TAttendItem> vItem);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    const TAttendItem& Items(Integer vIndex) const { return *FItems.at(static_cast<size_t>(vIndex)); }
    TAttendClocksRec FData;

    // Writes every punch that names its employee, or whose code is an
    // account's badge (the lower id of two sharing one), as a row of
    // "AttcItems" on the caller's transaction, not by hand; a punch that
    // resolves to nobody is logged as "missing element [code - -1]" and
    // skipped, and one already posted (the same clock, employee and time) is
    // skipped, so that a clock read twice posts each punch once. A failing
    // insert logs its command and "Error [code]" and passes on. The number of
    // rows written.
    Integer Post(TkvcSQLTransaction& vTransaction) const;

private:
    std::vector<std::unique_ptr<TAttendItem>> FItems;
};
