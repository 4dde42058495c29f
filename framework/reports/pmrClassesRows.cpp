#include "framework/reports/pmrClasses.h"
#include "framework/reports/pmrNodes.h"

#include "framework/objects/prmStrings.h"
#include "framework/params/kvrListsCast.h"
#include "framework/params/pmpClasses.h"

#include "platform/rtl/rtlUnicode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The typed links of the walks below, each checked once per class of node.
TkvrCell* FirstCellOf(const TkvrRow* Row) {
    return kvrLists::NodeCast<TkvrCell>(Row->TkvrNode::First());
}
TkvrCell* NextCellOf(const TkvrCell* Cell) {
    return kvrLists::NodeCast<TkvrCell>(Cell->TkvrNode::Next());
}
TpmrRow* NextRowOf(const TkvrRow* Row) {
    return kvrLists::NodeCast<TpmrRow>(Row->TkvrNode::Next());
}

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
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell), ++index)
        if (index >= Start && prmStrings::AnsiContainWords(Text, cell->AsString())) return index;
    return -1;
}

TkvrCell* TpmrRow::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell))
        if (cell->DesignCell() == DesignCell) return cell;
    return nullptr;
}

namespace {

// Tells the layouts of the cells at the same positions of two rows (while
// their layouts match) that the rows changed places.
void CellsExchanged(TkvrRow* A, TkvrRow* B) {
    TkvrCell* mine = FirstCellOf(A);
    TkvrCell* theirs = B != nullptr ? FirstCellOf(B) : nullptr;
    for (; mine != nullptr && theirs != nullptr; mine = NextCellOf(mine), theirs = NextCellOf(theirs)) {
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
    for (TkvrCell* cell = FirstCellOf(this); cell != nullptr; cell = NextCellOf(cell))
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
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row), ++index)
        if (index >= Start && row->Find(Text, 0) >= 0) return index;
    return -1;
}

TkvrCell* TpmrRows::FindCell(const TkvrDesignCell* DesignCell) const {
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row))
        if (TkvrCell* cell = row->FindCell(DesignCell)) return cell;
    return nullptr;
}

TpmrRow* TpmrRows::FindBySection(const TkvrSection* Section) const {
    for (TpmrRow* row = First(); row != nullptr; row = NextRowOf(row))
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

template <typename T> Integer SignOf(T Value) {
    return Value > T{} ? 1 : (Value < T{} ? -1 : 0);
}

// -1, 0 or 1 as A is below, equal to or above B (no difference is taken, so
// nothing overflows).
Integer CompareRaw(Int64 A, Int64 B) {
    return A < B ? -1 : (A > B ? 1 : 0);
}

// The sort cells of the records of one sort, compared as the cells compare
// themselves (a record without the cell compares equal to every other).
// The engine's text and data cells read their text (and parse it as an
// amount) at every comparison. For them the distinct values are read once,
// put in order once and numbered by rank, values that compare equal sharing
// one; the records are then put in order by rank, counted into their places.
class TSortKeys {
public:
    explicit TSortKeys(std::vector<TkvrCell*> Cells) : FCells(std::move(Cells)) {
        bool complete = true;
        const auto all = [&](auto Test) {
            for (TkvrCell* cell : FCells)
                if (cell == nullptr)
                    complete = false;
                else if (!Test(typeid(*cell)))
                    return false;
            return true;
        };
        if (all([](const std::type_info& Type) {
                return Type == typeid(TpmrTextReportCell) || Type == typeid(TpmrColorTextCell);
            }))
            FKind = TKind::Text;
        else if (all([](const std::type_info& Type) {
                     return Type == typeid(TpmrDataCell) || Type == typeid(TpmrCodeNameCell);
                 }))
            FKind = TKind::Data;
        if (FKind == TKind::Cells || !complete) {
            FKind = TKind::Cells;
            return;
        }
        // The distinct values, and which one each record holds.
        std::unordered_map<std::string, uint32_t> seen;
        FValueOf.reserve(FCells.size());
        for (TkvrCell* cell : FCells) {
            TValue value;
            value.Text = cell->AsString();
            std::string key = value.Text;
            if (FKind == TKind::Data) {
                value.Number = cell->AsData();
                key = std::to_string(value.Text.size()) + ":" + value.Text + std::to_string(value.Number);
            }
            const auto [found, added] = seen.try_emplace(std::move(key), static_cast<uint32_t>(FValues.size()));
            if (added) {
                if (FKind == TKind::Text) value.Number = cell->AsCurrency().Raw();
                FValues.push_back(std::move(value));
            }
            FValueOf.push_back(found->second);
        }
        // Their ranks.
        std::vector<uint32_t> byValue(FValues.size());
        std::iota(byValue.begin(), byValue.end(), uint32_t{0});
        std::stable_sort(byValue.begin(), byValue.end(),
                         [&](uint32_t A, uint32_t B) { return CompareValues(FValues[A], FValues[B]) < 0; });
        FRankOf.resize(FValues.size());
        uint32_t rank = 0;
        for (size_t i = 0; i < byValue.size(); ++i) {
            if (i > 0 && CompareValues(FValues[byValue[i - 1]], FValues[byValue[i]]) < 0) ++rank;
            FRankOf[byValue[i]] = rank;
        }
        FRanks = byValue.empty() ? 0 : rank + 1;
    }

    // Below 0, 0 or above 0 as record A's cell compares with record B's.
    Integer Compare(size_t A, size_t B) const {
        if (FKind != TKind::Cells) return CompareRaw(FRankOf[FValueOf[A]], FRankOf[FValueOf[B]]);
        if (FCells[A] == nullptr || FCells[B] == nullptr) return 0;
        return FCells[A]->Compare(FCells[B]);
    }

    // The record positions in sorted order; records that compare equal keep
    // their order. A descending sort swaps the operands of every comparison.
    std::vector<size_t> Order(bool Descending) const {
        std::vector<size_t> order(FCells.size());
        if (FKind == TKind::Cells) {
            std::iota(order.begin(), order.end(), size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t A, size_t B) { return (Descending ? Compare(B, A) : Compare(A, B)) < 0; });
            return order;
        }
        // A counting sort by rank, which keeps equal records in their order.
        const auto slot = [&](size_t Record) {
            const uint32_t rank = FRankOf[FValueOf[Record]];
            return Descending ? FRanks - 1 - rank : rank;
        };
        std::vector<size_t> start(static_cast<size_t>(FRanks) + 1, 0);
        for (size_t record = 0; record < FCells.size(); ++record)
            ++start[slot(record) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (size_t record = 0; record < FCells.size(); ++record)
            order[start[slot(record)]++] = record;
        return order;
    }

private:
    enum class TKind { Cells, Text, Data };
    struct TValue {
        Int64 Number = 0; // the text's amount (raw) for text cells, the data number for data cells
        std::string Text;
    };

    Integer CompareValues(const TValue& A, const TValue& B) const {
        if (FKind == TKind::Text) {
            // By amount when either text reads as a non-zero one, else by code unit.
            if (A.Number != 0 || B.Number != 0) return CompareRaw(A.Number, B.Number);
            return SignOf(A.Text.compare(B.Text));
        }
        // By text, then by data number.
        const Integer byText = SignOf(A.Text.compare(B.Text));
        return byText != 0 ? byText : CompareRaw(A.Number, B.Number);
    }

    std::vector<TkvrCell*> FCells;
    TKind FKind = TKind::Cells;
    std::vector<TValue> FValues;    // the distinct values
    std::vector<uint32_t> FValueOf; // the value of each record
    std::vector<uint32_t> FRankOf;  // the rank of each value
    uint32_t FRanks = 0;
};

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

// Sorts one run of detail rows of a section by the cell at (K, Col) of each
// record of N rows. The records reach their sorted places by exchanges of two
// records at a time (at most one fewer than there are records), each pair of
// rows told that it was exchanged, so that numbers kept by position stay in
// row order.
void SortRun(TkvrRows* List, std::vector<TkvrRow*>& Run, Integer N, Integer K, Integer Col, bool Descending) {
    TkvrNode* before = Run.front()->Prior();
    TkvrNode* after = Run.back()->Next();
    std::vector<TkvrRow*> rows;
    std::vector<TkvrRow*> empty;
    for (TkvrRow* row : Run)
        (FirstCellOf(row) != nullptr ? rows : empty).push_back(row);
    const auto n = static_cast<size_t>(N);
    const size_t records = rows.size() / n;
    if (records > 1) {
        std::vector<TkvrCell*> cells;
        cells.reserve(records);
        for (size_t record = 0; record < records; ++record)
            cells.push_back(CellAt(rows[record * n + static_cast<size_t>(K)], Col));
        const std::vector<size_t> order = TSortKeys(std::move(cells)).Order(Descending);
        std::vector<size_t> place(records);  // where each record stands now
        std::vector<size_t> holder(records); // which record stands at each place
        std::iota(place.begin(), place.end(), size_t{0});
        std::iota(holder.begin(), holder.end(), size_t{0});
        for (size_t target = 0; target < records; ++target) {
            const size_t record = order[target];
            const size_t from = place[record];
            if (from == target) continue;
            for (size_t m = 0; m < n; ++m) {
                std::swap(rows[target * n + m], rows[from * n + m]);
                CellsExchanged(rows[target * n + m], rows[from * n + m]);
            }
            const size_t displaced = holder[target];
            holder[target] = record;
            holder[from] = displaced;
            place[record] = target;
            place[displaced] = from;
        }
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

// Sorts the records of a header-details section: a record is a header's rows
// with the rows of its child sections under it. The records change places
// among themselves; rows that belong to no record keep theirs.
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
    // The value of a record: the first cell of the sorted design cell in its first n rows.
    std::vector<TkvrCell*> cells;
    cells.reserve(records.size());
    for (const TSortRec& record : records) {
        TkvrCell* found = nullptr;
        TkvrRow* row = record.FirstRow;
        for (Integer i = 0; i < record.Count && row != nullptr && found == nullptr; ++i, row = row->Next()) {
            if (auto* own = dynamic_cast<TpmrRow*>(row)) found = own->FindCell(Cell->DesignCell());
            if (row == record.LastRow) break;
        }
        cells.push_back(found);
    }
    const std::vector<size_t> order = TSortKeys(std::move(cells)).Order(Descending);
    // The list anew: the k-th record's place takes the k-th record of the order.
    std::vector<TkvrRow*> rows;
    size_t slot = 0;
    for (TkvrRow* row = List->First(); row != nullptr;) {
        if (slot < records.size() && row == records[slot].FirstRow) {
            const TSortRec& moved = records[order[slot]];
            for (TkvrRow* own = moved.FirstRow;; own = own->Next()) {
                rows.push_back(own);
                if (own == moved.LastRow) break;
            }
            row = records[slot].LastRow->Next();
            ++slot;
            continue;
        }
        rows.push_back(row);
        row = row->Next();
    }
    Relink(List, nullptr, nullptr, rows);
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

// The key under which a row groups: the display texts of its listed cells,
// each as SameText compares texts (byte length, then the code points with
// ASCII letters folded; an ill-formed sequence reads as U+FFFD), so that two
// rows get one key exactly when every listed cell of one shows the same text
// as the other's. False when the row lacks a cell for one of them.
bool GroupKey(TpmrRow* Row, const TkvrDesignCellList& DesignCells, std::string& Key) {
    Key.clear();
    for (Int64 i = 0; i < DesignCells.Count(); ++i) {
        TkvrCell* cell = Row->FindCell(DesignCells.Items(i));
        if (cell == nullptr) return false;
        const std::string text = cell->DisplayText();
        const std::string folded = rtl::UpperCase(rtl::IsValidUtf8(text) ? text : rtl::ValidUtf8(text));
        Key += std::to_string(text.size());
        Key += ':';
        Key += std::to_string(folded.size());
        Key += ':';
        Key += folded;
    }
    return true;
}

bool Listed(const TkvrDesignCellList& DesignCells, const TkvrDesignCell* DesignCell) {
    for (Int64 i = 0; i < DesignCells.Count(); ++i)
        if (DesignCells.Items(i) == DesignCell) return true;
    return false;
}

// Detail and item numbers count rows; they are not amounts, and their sums
// over a large group would leave the Integer range.
bool IsRowNumber(const TkvrCell* Cell) {
    return kvrLists::NodeCast<const TpmrSysDetailNumberLayout>(Cell->Layout()) != nullptr ||
           kvrLists::NodeCast<const TpmrSysItemNumberLayout>(Cell->Layout()) != nullptr;
}

// Every cell of Target but the listed ones and the row numbers gets the sum
// of itself and Source's cell at the same position.
void MergeInto(TpmrRow* Target, TpmrRow* Source, const TkvrDesignCellList& DesignCells) {
    TkvrCell* theirs = FirstCellOf(Source);
    for (TkvrCell* mine = FirstCellOf(Target); mine != nullptr && theirs != nullptr;
         mine = NextCellOf(mine), theirs = NextCellOf(theirs))
        if (!Listed(DesignCells, mine->DesignCell()) && !IsRowNumber(mine)) mine->SumCell(theirs);
}

// The rows merged into others, freed when the grouping ends, also when a sum
// raises (an amount past the money range): each leaves its section's row list
// and the report's rows, so that no value is left counted twice, and the
// report's row index is rebuilt.
class TMergedRows {
public:
    TMergedRows(TpmrCustomReport* Report) : FReport(Report) {}
    TMergedRows(const TMergedRows&) = delete;
    TMergedRows& operator=(const TMergedRows&) = delete;
    ~TMergedRows() {
        std::sort(FRows.begin(), FRows.end());
        const auto merged = [&](TkvrRow* Row) { return std::binary_search(FRows.begin(), FRows.end(), Row); };
        std::vector<TkvrSection*> sections;
        for (TkvrRow* row : FRows)
            if (TkvrSection* section = row->TkvrRow::Section();
                section != nullptr && std::find(sections.begin(), sections.end(), section) == sections.end())
                sections.push_back(section);
        for (TkvrSection* section : sections) {
            TkvrRowList* list = section->Rows();
            std::vector<TkvrRow*> kept;
            kept.reserve(static_cast<size_t>(list->Count()));
            for (Int64 i = 0; i < list->Count(); ++i)
                if (TkvrRow* row = list->Items(i); !merged(row)) kept.push_back(row);
            list->Clear();
            list->SetCapacity(static_cast<Int64>(kept.size()));
            for (TkvrRow* row : kept)
                list->Add(row);
        }
        for (TkvrRow* row : FRows)
            FReport->Items()->Remove(row);
        FReport->RowsIndex()->Build();
    }
    void Add(TpmrRow* Row) { FRows.push_back(Row); }

private:
    TpmrCustomReport* FReport;
    std::vector<TkvrRow*> FRows;
};

// Merges each row of the run into the nearest earlier row of the same key
// (from the last row to the second, so that a group's values gather in its
// first row), then numbers the rows left.
void GroupRun(std::vector<TpmrRow*>& Run, const TkvrDesignCellList& DesignCells, TMergedRows& Merged) {
    // The nearest earlier row of the same key, found for every row in one pass.
    constexpr size_t none = std::numeric_limits<size_t>::max();
    std::vector<size_t> earlier(Run.size(), none);
    {
        std::unordered_map<std::string, size_t> latest;
        std::string key;
        for (size_t r = 0; r < Run.size(); ++r) {
            if (!GroupKey(Run[r], DesignCells, key)) continue;
            const auto [found, added] = latest.try_emplace(key, r);
            if (!added) {
                earlier[r] = found->second;
                found->second = r;
            }
        }
    }
    std::vector<bool> gone(Run.size(), false);
    for (size_t r = Run.size(); r-- > 1;)
        if (earlier[r] != none) {
            MergeInto(Run[earlier[r]], Run[r], DesignCells);
            gone[r] = true;
            Merged.Add(Run[r]);
        }
    if (Run.front()->TkvrRow::FindCell("TpmrSysDetailNumberLayout") == nullptr) return;
    Integer number = 1;
    for (size_t r = 0; r < Run.size(); ++r)
        if (!gone[r])
            if (TkvrCell* cell = Run[r]->TkvrRow::FindCell("TpmrSysDetailNumberLayout")) cell->SetAsInteger(number++);
}

} // namespace

void TpmrCustomReport::GroupBy(const TkvrDesignCellList& DesignCells) {
    std::vector<std::vector<TpmrRow*>> runs;
    const TkvrSection* current = nullptr;
    for (TpmrRow* row = kvrLists::NodeCast<TpmrRow>(Items()->TkvrNode::First()); row != nullptr; row = NextRowOf(row)) {
        if (runs.empty() || row->TkvrRow::Section() != current) runs.emplace_back();
        current = row->TkvrRow::Section();
        runs.back().push_back(row);
    }
    TMergedRows merged(this);
    for (std::vector<TpmrRow*>& run : runs)
        if (run.size() > 1) GroupRun(run, DesignCells, merged);
}
