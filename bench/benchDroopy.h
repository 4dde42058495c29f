#pragma once

// The drop-down side of the look-up benchmarks: open an edit's drop-down and
// reload its first page once per typed text.

#include "framework/dbcontrols/prmDBEditDroopy.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <functional>
#include <string>

namespace benchDroopy {

// The edit's drop-down grid, open; none (and the run skipped) when it has none.
template <class TEdit> TprmDBEditDroopyGrid* Open(TEdit& Edit, benchmark::State& State) {
    Edit.SetVisible(true);
    Edit.DropDown();
    auto* grid = dynamic_cast<TprmDBEditDroopyGrid*>(Edit.PopupGrid());
    if (grid == nullptr) State.SkipWithError("no drop-down");
    return grid;
}

// Queries reloads of the first page per iteration, each for the text of its index.
template <class TEdit>
void ReloadPages(benchmark::State& State, int Queries, const std::function<std::string(int)>& Text) {
    TEdit edit;
    TprmDBEditDroopyGrid* grid = Open(edit, State);
    if (grid == nullptr) return;
    for (auto _ : State)
        for (int i = 0; i < Queries; ++i) {
            edit.SetText(Text(i));
            grid->Reload();
            if (grid->RowCount() == 0) State.SkipWithError("empty page");
        }
    State.SetItemsProcessed(State.iterations() * Queries);
    State.counters["rows"] = grid->RowCount();
    edit.CloseUp(false);
    QCoreApplication::sendPostedEvents();
}

} // namespace benchDroopy
