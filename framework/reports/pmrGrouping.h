#pragma once

// A report generated, sorted and grouped in one call: the same rows, in the
// same order, as Generate, then each sort of its rows in turn, then GroupBy.
// Where nothing can read a detail row between its making and the grouping,
// each row made is merged at once into the kept row of the same listed texts
// (and sort texts), so that a run keeps one row a group instead of all its
// rows; the sorts and the grouping then run over the kept rows as ever.

#include "framework/reports/pmrClasses.h"

#include <vector>

namespace pmrGrouping {

// A sort of the generated rows by the cells of one design cell.
struct TSortStep {
    TkvrDesignCell* DesignCell = nullptr;
    bool Descending = false;
};

// Generate, the sorts in their order (each by the first cell of its design
// cell, as TpmrRows::Sort), then GroupBy(GroupCells). Answers whether the
// rows were merged as they came (false: every row was made and kept first).
// Rows are merged as they come only when the grouped cells and the sorted
// ones lie in one details section of one design row whose layouts are the
// engine's plain texts (the listed and sorted cells), money (the summed
// ones) and detail numbers, no script runs and no browser watches the rows.
// A group whose sum leaves the money range in the order the sorts and the
// grouping take its rows raises EOverflow, as the grouping does.
// A report whose own hooks keep the rows or cells they are told of while
// it generates (AcceptNewRow, HandleNewRow, DoNewCell) is to be generated,
// sorted and grouped step by step instead: a merged row is freed at once.
bool GenerateSortedGrouped(TpmrCustomReport& Report, const std::vector<TSortStep>& Sorts,
                           const TkvrDesignCellList& GroupCells);

// The report's hooks around the making of its rows (pmrClassesReport.cpp):
// nothing unless GenerateSortedGrouped generates the report on this thread.
namespace Hooks {
// Before a row of Section is made: a row of the heap (the merged ones are
// freed at once, and give their memory to the next), or nullptr for the
// report's own way.
TpmrRow* NewRow(TpmrCustomReport* Report, TkvrSection* Section);
// A row was made and kept (HandleNewRow).
void RowMade(TpmrCustomReport* Report, TkvrRow* Row);
// The section loop ended.
void LoopEnded(TpmrCustomReport* Report);
} // namespace Hooks

} // namespace pmrGrouping
