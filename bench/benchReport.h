// Running a report the way its preview does, for the report benchmarks: one
// design row of the named layouts in the detail section, then the whole
// report generated; every cell's text is read, so nothing is left unformatted.
#pragma once

#include "framework/reports/pmrNodes.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace benchReport {

// Shows the layouts vLayouts in one detail row of vReport (prepared), as a
// design does: what the report then selects is what it generates from.
template <class TReport>
void ShowDetail(TReport& vReport, const std::vector<const char*>& vLayouts) {
    auto* rows = static_cast<TpmrDesignRows*>(vReport.Detail()->DesignRows());
    rows->Add();
    for (const char* name : vLayouts)
        vReport.Groups()->FindLayout(name)->CreateDesignCell(rows->First(), true);
}

// Generates vReport (prepared) with the layouts vLayouts in one detail row;
// the cell vIDCell of each detail row goes to vIDs when given, in row order.
// The number of detail rows.
template <class TReport>
Int64 GenerateDetail(TReport& vReport, const std::vector<const char*>& vLayouts, const char* vIDCell,
                     std::vector<std::string>* vIDs) {
    ShowDetail(vReport, vLayouts);
    vReport.Generate();
    Int64 count = 0;
    size_t length = 0;
    for (TkvrRow* row = vReport.Items()->First(); row != nullptr; row = row->Next()) {
        if (row->Section() != vReport.Detail()) continue;
        ++count;
        for (TkvrCell* cell = static_cast<TpmrRow*>(row)->First(); cell != nullptr; cell = cell->Next())
            length += cell->AsString().size();
        if (vIDs != nullptr) vIDs->push_back(static_cast<TpmrRow*>(row)->FindCell(vIDCell)->AsString());
    }
    benchmark::DoNotOptimize(length);
    return count;
}

} // namespace benchReport
