// The unit prmDateFilters.

#include "framework/dbcontrols/prmDateFilters.h"

#include "framework/database/kvHelpers.h"

// Reads a filter's text as a date, describes the date kinds to the filter machinery and registers
// them when the program starts. The text is parsed again on each AsDateTime call, so the result
// follows the current text. Only the exact date adds a condition to the gathered statement, on top
// of what the base class appends.
TDateTime TSQLCustomDateFilter::AsDateTime() const {
    return kvHelpers::udtStrToDate(Text(), false);
}

void TSQLDateFilter::DoAppendSQL(TSQLGather& Gather, const TSQLName& Field) const {
    TSQLCustomDateFilter::DoAppendSQL(Gather, Field);
    Gather.FilterDate(Field, AsDateTime(), "=", "or", false);
}

void TSQLDateFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDateFilter::DoInitSQLFilterData(Data);
    Data.Name = "Date";
    Data.FilterID = 1;
    Data.EditClass = "TprmDateEdit";
}

void TSQLFromDateFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDateFilter::DoInitSQLFilterData(Data);
    Data.Name = "FromDate";
    Data.FilterID = 2;
    Data.EditClass = "TprmDateEdit";
}

void TSQLToDateFilter::DoInitSQLFilterData(TSQLFilterData& Data) const {
    TSQLCustomDateFilter::DoInitSQLFilterData(Data);
    Data.Name = "ToDate";
    Data.FilterID = 3;
    Data.EditClass = "TprmDateEdit";
}

namespace prmDateFilters {

void RegisterDateFilters() {
    // The static's initialiser runs a single time, so a further call after the one at start
    // registers nothing twice.
    static const bool registered = [] {
        prmSQL::RegisterSQLFilters<TSQLDateFilter, TSQLFromDateFilter, TSQLToDateFilter>();
        return true;
    }();
    (void)registered;
}

} // namespace prmDateFilters

namespace {
const bool gRegistered = (prmDateFilters::RegisterDateFilters(), true);
} // namespace
