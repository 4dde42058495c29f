// Selection, copy and paste, find and the export to a separated file.

#include "framework/grids/prmGrids.h"

#include "base/db/kvcCommons.h"
#include "framework/engines/prmEngines.h"
#include "framework/objects/prmUtilsDesktop.h"

#include "platform/rtl/rtlStreams.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// --- clipboard formats --------------------------------------------------------------------

namespace prmGrids {

// The local static registers the format on the first call, and later calls return the same number.
// This also makes it usable during static initialisation, whatever the order of the units.
osDesktop::TClipFormat CF_VQL_GRID() {
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat("VQ_VQL_GRID");
    return format;
}

osDesktop::TClipFormat CF_CSV() {
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat("CSV");
    return format;
}

osDesktop::TClipFormat CF_TSV() {
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat("TSV");
    return format;
}

osDesktop::TClipFormat CF_texthtml() {
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat("text/html");
    return format;
}

osDesktop::TClipFormat CF_textjson() {
    static const osDesktop::TClipFormat format = osDesktop::RegisterClipboardFormat("text/json");
    return format;
}

// Both the clipboard text and the CSV export pass their fields through here, so the quoting rule
// stays the same for tabs and semicolons.
std::string SeparatedField(std::string_view Text, char Separator) {
    return kvcCommons::DelimitedCell(Text, Separator, '"');
}

namespace {
// Calls every format function once during static initialisation, so the formats are registered
// before the first copy or paste asks for them.
struct TClipboardFormatsRegistrar {
    TClipboardFormatsRegistrar() {
        CF_VQL_GRID();
        CF_CSV();
        CF_TSV();
        CF_texthtml();
        CF_textjson();
    }
} clipboardFormatsRegistrar;
} // namespace

} // namespace prmGrids

// --- ranges and the selection -------------------------------------------------------------

void TprmGridRange::SetRange(Integer Row1, Integer Row2, Integer Col1, Integer Col2) {
    // Sorts each axis on its own: rows 5 and 2 with columns 3 and 7 give a start of (2, 3) and a
    // stop of (5, 7). The copying loops count upwards and depend on this. An empty grid passes 0
    // and -1, which puts -1 into the start, and CopyToClipbord recognises it there.
    Start = {std::min(Row1, Row2), std::min(Col1, Col2)};
    Stop = {std::max(Row1, Row2), std::max(Col1, Col2)};
}

namespace {
// Both ends are included and may come in either order, because a selection keeps its anchor in
// Start even when it was extended upwards.
bool Between(Integer Value, Integer A, Integer B) {
    return Value >= std::min(A, B) && Value <= std::max(A, B);
}
} // namespace

void TprmGridSelected::SetColor(TColor Value) {
    // An unchanged colour causes no repaint, and a selection without a grid just stores the value.
    if (Value == FColor) return;
    FColor = Value;
    if (FGrid != nullptr) FGrid->DoInvalidate();
}

void TprmGridSelected::SetTextColor(TColor Value) {
    if (Value == FTextColor) return;
    FTextColor = Value;
    if (FGrid != nullptr) FGrid->DoInvalidate();
}

bool TprmGridSelected::IsSelected(Integer Row, Integer Col) const {
    // A negative row at either end means no selection. For whole rows the columns are not looked
    // at: with anchor row 6 and target row 3, row 4 is selected in every column.
    if (Start.Row < 0 || Stop.Row < 0 || !Between(Row, Start.Row, Stop.Row)) return false;
    if (FKind == gskRows) return true;
    return Start.Col >= 0 && Stop.Col >= 0 && Between(Col, Start.Col, Stop.Col);
}

// True only when the two ends differ. A selection of one single cell answers false here although
// IsSelected accepts that cell; CopyRange then falls back to the cursor cell.
bool TprmGridSelected::IsSelecting() const {
    return Start != Stop;
}

void TprmGridSelected::Reset() {
    FKind = gskCells;
    Start = {};
    Stop = {};
}

// Extends the selection from a fixed anchor to a moving target. An anchor counts only while its
// axis has none: from an empty selection, anchor 2 and target 5 give 2 to 5, and a later call with
// anchor 5 and target 1 gives 2 to 1, still starting at 2. Start may therefore exceed Stop, and
// readers must allow for it.
void TprmCustomGrid::SelectRowsCols(Integer AnchorRow, Integer TargetRow, Integer AnchorCol, Integer TargetCol) {
    TprmGridSelected& selected = *FSelected;
    if (TargetRow == -1 && TargetCol == -1) {
        // Remembered before the reset so that clearing an already empty selection does not repaint
        // the grid.
        const bool had =
            selected.Start.Row >= 0 || selected.Start.Col >= 0 || selected.Stop.Row >= 0 || selected.Stop.Col >= 0;
        selected.Reset();
        if (had) DoInvalidate();
        return;
    }
    const TprmGridCoordinate oldStart = selected.Start;
    const TprmGridCoordinate oldStop = selected.Stop;
    const auto follow = [](Integer& Start, Integer& Stop, Integer Anchor, Integer Target) {
        // A target of -1 on one axis clears that axis alone; when both are -1 the branch above has
        // already reset everything.
        if (Target == -1) {
            Start = -1;
            Stop = -1;
            return;
        }
        if (Start < 0) Start = Anchor;
        Stop = Target;
    };
    follow(selected.Start.Row, selected.Stop.Row, AnchorRow, TargetRow);
    follow(selected.Start.Col, selected.Stop.Col, AnchorCol, TargetCol);
    if (selected.Start != oldStart || selected.Stop != oldStop) DoInvalidate();
}

// FHideSelect only hides the selection from this question. The stored range stays, so CopyRange
// still sees it.
bool TprmCustomGrid::IsSelected(Integer Row, Integer Col) const {
    return !FHideSelect && FSelected->IsSelected(Row, Col);
}

// --- cell items ---------------------------------------------------------------------------

const TPropTable TGridCellItem::Table{"TGridCellItem",
                                      nullptr,
                                      {rtl::MakeProp("Row", &TGridCellItem::Row, &TGridCellItem::SetRow),
                                       rtl::MakeProp("ColName", &TGridCellItem::ColName, &TGridCellItem::SetColName),
                                       rtl::MakeProp("ColTitle", &TGridCellItem::ColTitle, &TGridCellItem::SetColTitle),
                                       rtl::MakeProp("Text", &TGridCellItem::Text, &TGridCellItem::SetText),
                                       rtl::MakeProp("Data", &TGridCellItem::Data, &TGridCellItem::SetData)},
                                      {}};

namespace {
TPropTableRegistrar gridCellItemTable(&TGridCellItem::Table);
} // namespace

// Both arguments are ignored, as the list holds a single kind of item.
std::unique_ptr<TVQLItem> TGridCellItems::DoCreateItem(const std::string&, const std::string&) {
    return rtl::New<TGridCellItem>();
}

TGridCellItem* TGridCellItems::CreateCell(Integer Row, const std::string& Text, Integer Data,
                                          const std::string& ColName, const std::string& ColTitle) {
    auto item = rtl::New<TGridCellItem>();
    item->SetRow(Row);
    item->SetText(Text);
    item->SetData(Data);
    item->SetColName(ColName);
    item->SetColTitle(ColTitle);
    // The pointer is taken before the move, which leaves item empty. The list owns the cell from
    // then on, so the caller may fill it further but must not delete it.
    TGridCellItem* raw = item.get();
    Add(std::move(item));
    return raw;
}

// Columns are positions among the visible ones, cut to those that exist, while rows are stored
// with their grid numbers. Cells with empty text make no item, so a row that is blank throughout
// leaves no trace in the list.
void TGridCellItems::LoadRange(const TprmGridRange& Range) {
    Clear();
    if (FGrid == nullptr) return;
    TprmColumnsList& visible = FGrid->GetVisibleColumns();
    for (Integer row = Range.Start.Row; row <= Range.Stop.Row; ++row)
        for (Integer col = std::max(0, Range.Start.Col); col <= Range.Stop.Col && col < visible.Count(); ++col) {
            TprmCustomColumn* column = visible.Column(col);
            // A password is never copied.
            const std::string text = column->IsPassword() ? std::string() : column->GetText(row);
            // The title is left empty, so FindColumn can match these items by column name only.
            if (!text.empty()) CreateCell(row, text, column->GetData(row), column->Name(), {});
        }
}

// Loads the cursor cell as a range of one. Unlike LoadRange it needs a grid, because the cursor is
// read from it before any check.
void TGridCellItems::LoadCurrent() {
    TprmGridRange range;
    range.SetRange(FGrid->CurRow(), FGrid->CurRow(), FGrid->CurCol(), FGrid->CurCol());
    LoadRange(range);
}

TprmCustomColumn* TGridCellItems::FindColumn(const TGridCellItem& Item) const {
    TprmColumns* columns = FGrid->Columns();
    // The name goes first; the title is tried only when the name leads to no TprmCustomColumn and
    // the item has a title. Callers must expect null and skip the item.
    if (auto* column = dynamic_cast<TprmCustomColumn*>(columns->FindByName(Item.ColName()))) return column;
    if (!Item.ColTitle().empty()) return columns->FindByDisplayText(Item.ColTitle());
    return nullptr;
}

// One item with a known column name is enough; the rest may be unknown. An empty list is not
// valid, and titles are not considered.
bool TGridCellItems::GridValid() const {
    for (Integer i = 0; i < Count(); ++i)
        if (FGrid->Columns()->FindByName(Item(i)->ColName()) != nullptr) return true;
    return false;
}

void TGridCellItems::InsertToGrid(std::vector<Integer>& PastedRows) {
    if (Count() == 0) return;
    // A single cell overwrites the cursor cell in place, while two or more always insert new rows.
    if (Count() == 1) {
        FGrid->ActivateCurrentRow();
        TprmGridCell* cell = FGrid->CurCell();
        const TprmCustomColumn* column = FGrid->CurColumn();
        if (cell != nullptr && column != nullptr && !column->ReadOnly()) {
            cell->SetAsData(Item(0)->Data());
            cell->SetAsString(Item(0)->Text());
        }
        PastedRows.push_back(FGrid->CurRow());
        return;
    }
    Integer position = FGrid->CurRow();
    for (Integer i = 0; i < Count(); ++i) {
        const TGridCellItem& item = *Item(i);
        // A change of row number starts a new grid row, so items must arrive grouped by row, as
        // LoadRange creates them. The numbers are only compared, not used as positions: items from
        // rows 4, 4 and 7 pasted at row 2 fill the new rows 2 and 3.
        if (i == 0 || item.Row() != Item(i - 1)->Row()) {
            FGrid->InsertRow(position);
            FGrid->SetCurRow(position);
            // SetDataInfo takes no row, so the new row has to be active before any of its cells is
            // written.
            FGrid->SetActiveRow(position);
            PastedRows.push_back(position);
            ++position;
        }
        TprmCustomColumn* column = FindColumn(item);
        if (column == nullptr || column->ReadOnly()) continue;
        column->SetDataInfo(item.Data(), item.Text());
    }
}

void TGridCellItems::WriteToGrid(std::vector<Integer>* PastedRows) {
    if (Count() == 0) return;
    // With no active row the first item's position always differs from it, so that row is
    // activated and recorded even if it was active before.
    FGrid->SetActiveRow(-1);
    // Read once before the writing, so every item counts from the same origin even if rows are
    // added on the way. With 10 rows in the grid, items of rows 0 and 2 go to rows 10 and 12;
    // unlike InsertToGrid, gaps are kept.
    const Integer base = FGrid->RowCount();
    for (Integer i = 0; i < Count(); ++i) {
        const TGridCellItem& item = *Item(i);
        TprmCustomColumn* column = FindColumn(item);
        if (column == nullptr || column->ReadOnly()) continue;
        const Integer position = Count() == 1 ? FGrid->CurRow() : base + item.Row();
        if (position != FGrid->ActiveRow()) {
            FGrid->SetActiveRow(position);
            // The list is optional, and a row returned to later is not entered twice.
            if (PastedRows != nullptr &&
                std::find(PastedRows->begin(), PastedRows->end(), position) == PastedRows->end())
                PastedRows->push_back(position);
        }
        column->SetDataInfo(item.Data(), item.Text());
    }
}

// --- copy and paste -----------------------------------------------------------------------

std::string TprmCustomGrid::ExportAsTSV(const TprmGridRange& Range, char Separator) {
    // Separators stand between fields and line breaks between rows, with none at the end: two rows
    // of two cells give a, tab, b, CR LF, c, tab, d. A password column or a position outside the
    // visible columns leaves its field empty but keeps the separator, so later fields stay in
    // their columns.
    TprmColumnsList& visible = GetVisibleColumns();
    std::string text;
    for (Integer row = Range.Start.Row; row <= Range.Stop.Row; ++row) {
        if (row != Range.Start.Row) text += "\r\n";
        for (Integer col = Range.Start.Col; col <= Range.Stop.Col; ++col) {
            if (col != Range.Start.Col) text += Separator;
            if (col >= 0 && col < visible.Count() && !visible.Column(col)->IsPassword())
                text += prmGrids::SeparatedField(visible.Column(col)->GetText(row), Separator);
        }
    }
    return text;
}

// The stored selection may run backwards, and SetRange puts it in order. Whole-row selections span
// all visible columns whatever columns they hold, and without a selection of several cells the
// cursor cell is taken.
TprmGridRange TprmCustomGrid::CopyRange(bool Selected) {
    TprmGridRange range;
    if (!Selected)
        range.SetRange(0, RowCount() - 1, 0, VisibleCount() - 1);
    else if (FSelected->IsSelecting() && FSelected->Kind() == gskRows)
        range.SetRange(FSelected->Start.Row, FSelected->Stop.Row, 0, VisibleCount() - 1);
    else if (FSelected->IsSelecting())
        range.SetRange(FSelected->Start.Row, FSelected->Stop.Row, FSelected->Start.Col, FSelected->Stop.Col);
    else
        range.SetRange(FCurRow, FCurRow, FCurCol, FCurCol);
    return range;
}

void TprmCustomGrid::CopyToClipbord(bool Selected, bool TextOnly) {
    const TprmGridRange range = CopyRange(Selected);
    // Emptied once, before either format is written, so that the text and the grid format can lie
    // on the clipboard together. It also means that a copy that yields nothing still clears the
    // old content.
    osDesktop::Desktop().EmptyClipboard();
    // A grid without used rows or visible columns copies nothing.
    if (range.Start.Row < 0 || range.Start.Col < 0) return;
    prmUtils::SetClipboardText(osDesktop::CF_UNICODETEXT, ExportAsTSV(range, '\t'));
    if (TextOnly) return;
    auto items = rtl::New<TGridCellItems>(this);
    items->LoadRange(range);
    // When every cell was blank or a password there are no items and the grid format is left out;
    // a later paste then takes the text path.
    if (items->Count() > 0) prmUtils::SetClipboardText(prmGrids::CF_VQL_GRID(), items->VQLString());
}

void TprmCustomGrid::PasteText(const std::string& Text, std::vector<Integer>& PastedRows) {
    auto buffer = rtl::New<TprmCSVBuffer>();
    buffer->SetSeperator(u'\t');
    buffer->Write(Text);
    buffer->First();
    if (buffer->Eof()) return;
    // Fields are laid out from the cursor column to the right, and those beyond the last visible
    // column are dropped. With the cursor in column 2, a line of a, nothing, c writes columns 2
    // and 4 and leaves column 3 as it was.
    const Integer first = FCurCol;
    ActivateCurrentRow();
    TprmColumnsList& visible = GetVisibleColumns();
    for (; !buffer->Eof(); buffer->Next()) {
        // Recorded before ActivateNextRow moves on, so the list names the row this line is written
        // to.
        PastedRows.push_back(FActiveRow);
        for (Integer col = first; col < visible.Count(); ++col) {
            const std::string field = buffer->GetCells(col - first);
            if (!field.empty()) visible.Column(col)->SetAsString(field);
        }
        ActivateNextRow();
    }
}

void TprmCustomGrid::PasteFromClipbord() {
    if (FReadOnly) return;
    std::vector<Integer> pasted;
    osDesktop::IDesktop& desktop = osDesktop::Desktop();
    // The grid's own format is preferred over text because it carries each cell's data and column
    // name. A solid grid takes nothing from it, since InsertToGrid may add rows.
    if (!desktop.HasClipboardFormat(prmGrids::CF_VQL_GRID())) {
        PasteText(desktop.ClipboardText(), pasted);
    } else if (!FSolid) {
        auto items = rtl::New<TGridCellItems>(this);
        items->SetVQLString(prmUtils::GetClipboardText(prmGrids::CF_VQL_GRID()));
        items->InsertToGrid(pasted);
    }
    SetModified(true);
    if (!pasted.empty()) DoPasteRows(pasted);
}

// --- find ---------------------------------------------------------------------------------

void TprmCustomGrid::SetFindText(const std::string& Value) {
    // Setting the same text again neither moves the cursor nor repaints. A new text jumps to its
    // first match; an empty one only repaints, which removes the marks PaintCell drew.
    if (Value == FFindText) return;
    FFindText = Value;
    if (!FFindText.empty())
        DoFindFirst();
    else
        DoInvalidate();
}

void TprmCustomGrid::DoFindText() {
    // The dialog edits a copy, so FFindText keeps its value unless the input is accepted.
    std::string text = FFindText;
    if (prmEngines::MsgInput(text, "Find Text")) SetFindText(text);
}

Integer TprmCustomGrid::FindInRow(Integer Row, Integer From) {
    // ActiveDisplayText reads the active row, so Row has to be activated first. It stays active
    // after the search, whether or not a match was found.
    SetActiveRow(Row);
    TprmColumnsList& visible = GetVisibleColumns();
    // Searches visible columns only, from From onwards, and returns the position among them or -1.
    // The clamp covers a negative start.
    for (Integer col = std::max(0, From); col < visible.Count(); ++col)
        if (visible.Column(col)->ActiveDisplayText().find(FFindText) != std::string::npos) return col;
    return -1;
}

void TprmCustomGrid::DoFindFirst() {
    if (!FFindText.empty())
        for (Integer row = 0; row < RowCount(); ++row)
            if (const Integer col = FindInRow(row, 0); col >= 0) {
                SetCurCell(row, col, false, false);
                break;
            }
    // Repaints even without a match, since the marks of the previous text have to go.
    DoInvalidate();
}

void TprmCustomGrid::DoFindNext() {
    if (FFindText.empty()) return;
    // Looks behind the cursor column first, so the match under the cursor is not found again. From
    // (4, 2) the search runs from (4, 3) to the row's end, then through rows 5 and below.
    if (FCurRow < RowCount())
        if (const Integer col = FindInRow(FCurRow, FCurCol + 1); col >= 0) {
            SetCurCell(FCurRow, col, false, false);
            return;
        }
    for (Integer row = FCurRow + 1; row < RowCount(); ++row)
        if (const Integer col = FindInRow(row, 0); col >= 0) {
            SetCurCell(row, col, false, false);
            return;
        }
    // Wraps round to the top of the grid; if there is only one match, this lands on it again.
    DoFindFirst();
}

// --- export -------------------------------------------------------------------------------

void TprmCustomGrid::ExportCSV(const std::string& FileName) {
    TFileStream stream(FileName, fmCreate);
    // Converts each line to UTF-16 little-endian and writes the byte count, which is not the
    // number of characters.
    const auto writeLine = [&stream](const std::string& Line) {
        const TBytes bytes = rtl::Utf8ToUtf16LEBytes(Line + "\r");
        stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    };
    std::string line;
    // Goes through all columns of FColumns, hidden ones included, unlike the clipboard copy. Each
    // field is followed by a semicolon, the last one too.
    for (Integer i = 0; i < FColumns->Count(); ++i)
        line += prmGrids::SeparatedField(FColumns->Column(i)->Title(), ';') + ";";
    writeLine(line);
    for (Integer row = 0; row < RowCount(); ++row) {
        // The columns are read through ActiveDisplayText, so each row has to be made active before
        // its line is built; the last row remains active after the export.
        SetActiveRow(row);
        line.clear();
        for (Integer i = 0; i < FColumns->Count(); ++i)
            line += prmGrids::SeparatedField(FColumns->Column(i)->ActiveDisplayText(), ';') + ";";
        writeLine(line);
    }
}
