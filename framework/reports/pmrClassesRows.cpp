#include "framework/reports/pmrClasses.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlStrings.h"

#include <cmath>
#include <functional>
#include <utility>

namespace {

const TDON_Value* Member(const TkvrRow* Row, std::string_view Name) {
    return Row->JData() != nullptr ? Row->JData()->FindItem(Name) : nullptr;
}

// A whole number member, stored exactly or as a double (a row data made by
// hand or read from text); 0 for anything else or beyond the Int64 range.
Int64 NumberMember(const TkvrRow* Row, std::string_view Name) {
    const auto* number = dynamic_cast<const TDON_Number*>(Member(Row, Name));
    if (number == nullptr) return 0;
    if (number->HasExactInteger()) return number->ExactInteger();
    const double value = number->Value();
    if (!std::isfinite(value) || std::trunc(value) != value || value < -9223372036854775808.0 ||
        value >= 9223372036854775808.0)
        return 0;
    return static_cast<Int64>(value);
}

} // namespace

// --- rows ---------------------------------------------------------------------------------------

Integer TpmrRow::Muniment() const {
    return static_cast<Integer>(NumberMember(this, "Muniment"));
}
Int64 TpmrRow::Journal() const {
    return NumberMember(this, "Journal");
}
Integer TpmrRow::Serial() const {
    return static_cast<Integer>(NumberMember(this, "Serial"));
}
Integer TpmrRow::Number() const {
    return static_cast<Integer>(NumberMember(this, "Number"));
}
std::string TpmrRow::Guid() const {
    const auto* text = dynamic_cast<const TDON_CustomStringValue*>(Member(this, "Guid"));
    return text != nullptr ? std::string(text->Value()) : std::string();
}
bool TpmrRow::StrikeOut() const {
    const auto* flag = dynamic_cast<const TDON_Boolean*>(Member(this, "StrikeOut"));
    return flag != nullptr && flag->Value();
}

Integer TpmrRow::Find(std::string_view Text, Integer Start) const {
    Integer index = 0;
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next(), ++index)
        if (index >= Start && prmStrings::AnsiContainWords(Text, cell->AsString())) return index;
    return -1;
}

TkvrCell* TpmrRow::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (cell->DesignCell() == DesignCell) return cell;
    return nullptr;
}

namespace {

// Tells the layouts of the cells at the same positions of two rows (while
// their layouts match) that the rows changed places.
void CellsExchanged(TkvrRow* A, TkvrRow* B) {
    TkvrCell* mine = A->First();
    TkvrCell* theirs = B != nullptr ? B->First() : nullptr;
    for (; mine != nullptr && theirs != nullptr; mine = mine->Next(), theirs = theirs->Next()) {
        if (mine->Layout() != theirs->Layout()) return;
        if (mine->Layout() != nullptr) mine->Layout()->CellsExchanged(mine, theirs);
    }
}

} // namespace

void TpmrRow::Exchanged(TpmrRow* Other) {
    CellsExchanged(this, Other);
}

void TpmrRow::AddToPageTotal() {
    if (Locked()) return;
    for (TkvrCell* cell = First(); cell != nullptr; cell = cell->Next())
        if (TkvrDesignCell* designCell = cell->DesignCell()) {
            designCell->SetPageTotal(designCell->PageTotal() + cell->AsDouble());
            designCell->SetToPageTotal(designCell->ToPageTotal() + cell->AsDouble());
        }
}

TpmrRow* TpmrRows::Add() {
    return kvrLists::NewIn<TpmrRow>(this);
}

Integer TpmrRows::Find(std::string_view Text, Integer Start) const {
    Integer index = 0;
    for (TpmrRow* row = First(); row != nullptr; row = row->Next(), ++index)
        if (index >= Start && row->Find(Text, 0) >= 0) return index;
    return -1;
}

TkvrCell* TpmrRows::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TpmrRow* row = First(); row != nullptr; row = row->Next())
        if (TkvrCell* cell = row->FindCell(DesignCell)) return cell;
    return nullptr;
}

TpmrRow* TpmrRows::FindBySection(const TkvrSection* Section) const {
    for (TpmrRow* row = First(); row != nullptr; row = row->Next())
        if (row->TkvrRow::Section() == Section) return row;
    return nullptr;
}

// --- sorting ------------------------------------------------------------------------------------

namespace {

// The rows between Before and After (both outside the run, either nullptr)
// are relinked in the order of Rows.
void Relink(TkvrRows* List, TkvrNode* Before, TkvrNode* After, const std::vector<TkvrRow*>& Rows) {
    for (size_t i = 0; i < Rows.size(); ++i) {
        Rows[i]->SetPrior(i == 0 ? Before : Rows[i - 1]);
        Rows[i]->SetNext(i + 1 == Rows.size() ? After : Rows[i + 1]);
    }
    if (Rows.empty()) return;
    if (Before != nullptr)
        Before->SetNext(Rows.front());
    else
        List->SetFirst(Rows.front());
    if (After != nullptr)
        After->SetPrior(Rows.back());
    else
        List->SetLast(Rows.back());
}

using TKeyAt = std::function<TkvrCell*(Integer)>;
using TExchange = std::function<void(Integer, Integer)>;

Integer CompareCells(TkvrCell* A, TkvrCell* B, bool Descending) {
    if (A == nullptr || B == nullptr) return 0;
    return Descending ? B->Compare(A) : A->Compare(B);
}

// The quicksort of the records Low..High (record positions, Step apart); the
// pivot is the record in the middle, compared by its cell.
void QuickSort(Integer Low, Integer High, Integer Step, const TKeyAt& KeyAt, bool Descending,
               const TExchange& Exchange) {
    Integer i = Low;
    Integer j = High;
    TkvrCell* pivot = KeyAt(((Low + High) / (2 * Step)) * Step);
    do {
        while (CompareCells(KeyAt(i), pivot, Descending) < 0)
            i += Step;
        while (CompareCells(KeyAt(j), pivot, Descending) > 0)
            j -= Step;
        if (i <= j) {
            if (i != j && CompareCells(KeyAt(i), KeyAt(j), Descending) != 0) Exchange(i, j);
            i += Step;
            j -= Step;
        }
    } while (i <= j);
    if (Low < j) QuickSort(Low, j, Step, KeyAt, Descending, Exchange);
    if (i < High) QuickSort(i, High, Step, KeyAt, Descending, Exchange);
}

// The cell at position Col of a row; nullptr past the end.
TkvrCell* CellAt(TkvrRow* Row, Integer Col) {
    return Row != nullptr ? Row->GetCellByIndex(Col) : nullptr;
}

Integer DesignRowIndex(const TkvrDesignRow* Row) {
    Integer index = 0;
    for (const TkvrDesignRow* row = Row->DesignRows()->First(); row != nullptr && row != Row; row = row->Next())
        ++index;
    return index;
}

// Sorts one run of detail rows of a section by the cell at (K, Col) of each record.
void SortRun(TkvrRows* List, std::vector<TkvrRow*>& Run, Integer N, Integer K, Integer Col, bool Descending) {
    TkvrNode* before = Run.front()->Prior();
    TkvrNode* after = Run.back()->Next();
    std::vector<TkvrRow*> rows;
    std::vector<TkvrRow*> empty;
    for (TkvrRow* row : Run)
        (row->First() != nullptr ? rows : empty).push_back(row);
    const Integer count = static_cast<Integer>(rows.size()) / N * N;
    if (count > N) {
        // Each record's sort cell, found once; it travels with its record.
        std::vector<TkvrCell*> keys;
        for (Integer at = 0; at < count; at += N)
            keys.push_back(CellAt(rows[static_cast<size_t>(at + K)], Col));
        auto key = [&](Integer At) { return keys[static_cast<size_t>(At / N)]; };
        QuickSort(0, count - N, N, key, Descending, [&](Integer A, Integer B) {
            std::swap(keys[static_cast<size_t>(A / N)], keys[static_cast<size_t>(B / N)]);
            for (Integer m = 0; m < N; ++m) {
                std::swap(rows[static_cast<size_t>(A + m)], rows[static_cast<size_t>(B + m)]);
                CellsExchanged(rows[static_cast<size_t>(A + m)], rows[static_cast<size_t>(B + m)]);
            }
        });
    }
    // Rows without cells stay in the run, after its records.
    rows.insert(rows.end(), empty.begin(), empty.end());
    Relink(List, before, after, rows);
}

void SortDetails(TkvrRows* List, TkvrSection* Section, TkvrCell* Cell, bool Descending) {
    const Integer n = Section->DesignRows()->Count();
    if (n <= 0) return;
    const Integer k = DesignRowIndex(Cell->DesignCell()->Row());
    const Integer col = Cell->Index();
    std::vector<std::vector<TkvrRow*>> runs;
    bool inRun = false;
    for (TkvrRow* row = List->First(); row != nullptr; row = row->Next()) {
        if (row->Section() != Section) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.emplace_back();
        inRun = true;
        runs.back().push_back(row);
    }
    for (std::vector<TkvrRow*>& run : runs)
        SortRun(List, run, n, k, col, Descending);
}

// Takes the rows First..Last out of the list's chain (they keep their inner links).
void UnlinkBlock(TkvrRows* List, TkvrRow* First, TkvrRow* Last) {
    TkvrNode* before = First->Prior();
    TkvrNode* after = Last->Next();
    if (before != nullptr)
        before->SetNext(after);
    else
        List->SetFirst(after);
    if (after != nullptr)
        after->SetPrior(before);
    else
        List->SetLast(before);
    First->SetPrior(nullptr);
    Last->SetNext(nullptr);
}

// Puts the block First..Last after Node (at the front for nullptr).
void InsertBlockAfter(TkvrRows* List, TkvrNode* Node, TkvrRow* First, TkvrRow* Last) {
    TkvrNode* after = Node != nullptr ? Node->Next() : List->First();
    First->SetPrior(Node);
    Last->SetNext(after);
    if (Node != nullptr)
        Node->SetNext(First);
    else
        List->SetFirst(First);
    if (after != nullptr)
        after->SetPrior(Last);
    else
        List->SetLast(Last);
}

struct TSortRec {
    TkvrRow* FirstRow = nullptr;
    TkvrRow* LastRow = nullptr;
    Integer Count = 0;
};

bool IsChildOf(const TkvrSection* Child, const TkvrSection* Parent) {
    for (TkvrSection* section = Parent->Sections()->First(); section != nullptr; section = section->Next())
        if (section == Child) return true;
    return false;
}

void SortHeaderDetails(TkvrRows* List, TkvrSection* Section, TkvrCell* Cell, bool Descending) {
    const Integer n = Section->DesignRows()->Count();
    std::vector<TSortRec> records;
    for (TkvrRow* row = List->First(); row != nullptr;) {
        if (row->Section() != Section) {
            row = row->Next();
            continue;
        }
        TSortRec record{row, row, n};
        TkvrRow* next = row->Next();
        while (next != nullptr && next->Section() == Section && next->ReferencesRow() == row->ReferencesRow()) {
            record.LastRow = next;
            next = next->Next();
        }
        while (next != nullptr && next->Section() != Section && IsChildOf(next->Section(), Section) &&
               (next->Section()->ClassID() == sciHeaderDetails || next->Section()->ClassID() == sciDetailTitles ||
                next->Section()->ClassID() == sciDetails)) {
            record.LastRow = next;
            next = next->Next();
        }
        records.push_back(record);
        row = next;
    }
    if (records.size() < 2) return;
    auto value = [&](const TSortRec& Record) -> TkvrCell* {
        TkvrRow* row = Record.FirstRow;
        for (Integer i = 0; i < Record.Count && row != nullptr; ++i, row = row->Next()) {
            if (auto* own = dynamic_cast<TpmrRow*>(row))
                if (TkvrCell* cell = own->FindCell(Cell->DesignCell())) return cell;
            if (row == Record.LastRow) break;
        }
        return nullptr;
    };
    QuickSort(
        0, static_cast<Integer>(records.size()) - 1, 1,
        [&](Integer At) { return value(records[static_cast<size_t>(At)]); }, Descending,
        [&](Integer A, Integer B) {
            TSortRec& first = records[static_cast<size_t>(A)];
            TSortRec& second = records[static_cast<size_t>(B)];
            TkvrNode* before = first.FirstRow->Prior();
            UnlinkBlock(List, first.FirstRow, first.LastRow);
            InsertBlockAfter(List, second.LastRow, first.FirstRow, first.LastRow);
            UnlinkBlock(List, second.FirstRow, second.LastRow);
            InsertBlockAfter(List, before, second.FirstRow, second.LastRow);
            std::swap(first, second);
        });
}

} // namespace

void TpmrRows::Sort(TkvrCell* Cell, bool Descending) {
    if (Cell == nullptr || Cell->DesignCell() == nullptr || Cell->DesignCell()->Section() == nullptr) return;
    TkvrSection* section = Cell->DesignCell()->Section();
    if (section->ClassID() == sciHeaderDetails)
        SortHeaderDetails(this, section, Cell, Descending);
    else if (section->ClassID() == sciDetails)
        SortDetails(this, section, Cell, Descending);
    else
        return;
    if (TkvrCustomReport* report = section->Report()) report->RowsIndex()->Build();
}

// --- grouping -----------------------------------------------------------------------------------

namespace {

bool SameGroup(TpmrRow* A, TpmrRow* B, const TkvrDesignCellList& DesignCells) {
    for (Int64 i = 0; i < DesignCells.Count(); ++i) {
        TkvrCell* a = A->FindCell(DesignCells.Items(i));
        TkvrCell* b = B->FindCell(DesignCells.Items(i));
        if (a == nullptr || b == nullptr || !rtl::SameText(a->DisplayText(), b->DisplayText())) return false;
    }
    return true;
}

bool Listed(const TkvrDesignCellList& DesignCells, const TkvrDesignCell* DesignCell) {
    for (Int64 i = 0; i < DesignCells.Count(); ++i)
        if (DesignCells.Items(i) == DesignCell) return true;
    return false;
}

void MergeInto(TpmrRow* Target, TpmrRow* Source, const TkvrDesignCellList& DesignCells) {
    TkvrCell* theirs = Source->First();
    for (TkvrCell* mine = Target->First(); mine != nullptr && theirs != nullptr;
         mine = mine->Next(), theirs = theirs->Next())
        if (!Listed(DesignCells, mine->DesignCell())) mine->SumCell(theirs);
}

void GroupRun(TkvrRows* List, std::vector<TpmrRow*>& Run, const TkvrDesignCellList& DesignCells) {
    for (size_t r = Run.size(); r-- > 1;) {
        TpmrRow* row = Run[r];
        for (size_t p = r; p-- > 0;)
            if (SameGroup(Run[p], row, DesignCells)) {
                MergeInto(Run[p], row, DesignCells);
                // The row leaves its section's row list before it is freed.
                if (TkvrSection* section = row->TkvrRow::Section()) section->Rows()->Remove(row);
                List->Remove(row);
                Run.erase(Run.begin() + static_cast<std::ptrdiff_t>(r));
                break;
            }
    }
    if (Run.front()->TkvrRow::FindCell("TpmrSysDetailNumberLayout") == nullptr) return;
    Integer number = 1;
    for (TpmrRow* row : Run)
        if (TkvrCell* cell = row->TkvrRow::FindCell("TpmrSysDetailNumberLayout")) cell->SetAsInteger(number++);
}

} // namespace

void TpmrCustomReport::GroupBy(const TkvrDesignCellList& DesignCells) {
    std::vector<std::vector<TpmrRow*>> runs;
    const TkvrSection* current = nullptr;
    for (TpmrRow* row = Items()->First(); row != nullptr; row = row->Next()) {
        if (runs.empty() || row->TkvrRow::Section() != current) runs.emplace_back();
        current = row->TkvrRow::Section();
        runs.back().push_back(row);
    }
    for (std::vector<TpmrRow*>& run : runs)
        if (run.size() > 1) GroupRun(Items(), run, DesignCells);
    RowsIndex()->Build();
}
