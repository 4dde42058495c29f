// The accounting report seeds (part of the unit vqaReports).
#include "modules/accounting/reports/vqaReportsSeeds.h"

#include "framework/objects/prmClassesLists.h"

// Each seed offers the base's filters first and then appends its own fixed ids in array order, so
// reordering an array reorders the filters on the form.
void TvqaFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TvqeReportSeed::DoEnumFilterIDs(vList);
    for (Integer id : vqaReports::FiltersReportFilterIDs)
        vList.Add(id);
}

void TvqaPayFiltersReportSeed::DoEnumFilterIDs(TprmIntegerList& vList) {
    TvqeReportSeed::DoEnumFilterIDs(vList);
    for (Integer id : vqaReports::PayFiltersReportFilterIDs)
        vList.Add(id);
}
