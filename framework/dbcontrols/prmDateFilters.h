#pragma once

// The date filters of the user filters (unit prmDateFilters): one exact date
// (kind 1, "Date"), a start date (2, "FromDate") and an end date (3,
// "ToDate"), each edited with the framework's date edit. The kind numbers are
// stored with saved filters. Registered when the unit starts, in this order.

#include "framework/sql/prmSQLUserFilters.h"

#include <string>

// A filter whose text is a date as the user's date settings read it.
class TSQLCustomDateFilter : public TCustomSQLFilter {
public:
    std::string ClassName() const override { return "TSQLCustomDateFilter"; }
    TDateTime AsDateTime() const override;
};

// The field equal to the date (a date, not a date-time), joined with "or".
class TSQLDateFilter : public TSQLCustomDateFilter {
public:
    std::string ClassName() const override { return "TSQLDateFilter"; }
    void DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const override;

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

// A range's bounds: no condition of their own; the filter list's date range
// reads their dates.
class TSQLFromDateFilter : public TSQLCustomDateFilter {
public:
    std::string ClassName() const override { return "TSQLFromDateFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

class TSQLToDateFilter : public TSQLCustomDateFilter {
public:
    std::string ClassName() const override { return "TSQLToDateFilter"; }

protected:
    void DoInitSQLFilterData(TSQLFilterData& Data) const override;
};

namespace prmDateFilters {
// Registers the three kinds once (the unit does so when it starts).
void RegisterDateFilters();
} // namespace prmDateFilters
