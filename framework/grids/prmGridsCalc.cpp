// Calculated columns, the grid's formula and lazy loading, enumeration of
// the grid's content.

#include "framework/grids/prmGrids.h"

#include "framework/objects/prmClasses.h"
#include "framework/objects/prmStrings.h"
#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlUnicode.h"

#include <algorithm>

// --- TprmCalcColItem ------------------------------------------------------------------------

const TPropTable TprmCalcColItem::Table{
    "TprmCalcColItem",
    nullptr,
    {rtl::MakeProp("Caption", &TprmCalcColItem::Caption, &TprmCalcColItem::SetCaption),
     rtl::MakeProp("Formula", &TprmCalcColItem::Formula, &TprmCalcColItem::SetFormula)},
    {}};

// The name depends on the caption alone, so changing a caption gives the column made from the item
// another name at the next RecreateCalcComumns.
std::string TprmCalcColItem::Name() const {
    return "Item_" + std::to_string(prmClasses::HashData(std::string_view(FCaption)));
}

// --- TprmCalcColItems -----------------------------------------------------------------------

TprmCalcColItem* TprmCalcColItems::CreateCalcItem(const std::string& Caption, const std::string& Formula) {
    // The duplicate test comes before anything is made, so a refused caption leaves the list as it
    // was. Items that arrive by reading the object text do not pass through here, which is why
    // AutoCreate copes with duplicate names itself.
    if (Find(Caption) != nullptr)
        throw EprmException("Cannot add the calculated column \"" + Caption + "\": the caption is already used");
    auto item = rtl::New<TprmCalcColItem>(Caption, Formula);
    // The plain pointer is taken before the move, since item is empty once the list owns the
    // object.
    TprmCalcColItem* added = item.get();
    Add(std::move(item));
    return added;
}

TprmCalcColItem* TprmCalcColItems::Find(const std::string& Caption) const {
    for (Integer i = 0; i < Count(); ++i)
        if (rtl::SameText(Items(i)->Caption(), Caption)) return Items(i);
    return nullptr;
}

std::unique_ptr<TVQLItem> TprmCalcColItems::DoCreateItem(const std::string& ItemClassName, const std::string&) {
    // Returning nullptr tells the reader that an object of another class is not wanted here.
    if (!rtl::SameText(ItemClassName, "TprmCalcColItem")) return nullptr;
    // The item starts with an empty caption and formula; the published properties in its Table
    // carry the values.
    return rtl::New<TprmCalcColItem>();
}

// --- TprmCalcColumn -------------------------------------------------------------------------

const TPropTable TprmCalcColumn::Table{"TprmCalcColumn", &TprmDrawColumn::Table, {}, {}};

TprmCalcColumn::TprmCalcColumn() {
    SetFooterInfo(true);
}

TprmCalcColumn* TprmCalcColumn::AutoCreate(TprmCustomGrid* Grid, const TprmCalcColItem& Item) {
    // Two captions may hash alike (or a stored text may hold one twice): the
    // later column gets a suffix rather than being lost.
    const std::string base = Item.Name();
    std::string name = base;
    // Suffixes start at 2 and grow until the name is free: with "Item_7" and "Item_7_2" taken, the
    // new column becomes "Item_7_3".
    for (Integer suffix = 2; Grid->Columns()->FindByName(name) != nullptr; ++suffix)
        name = base + "_" + std::to_string(suffix);
    auto* column = TprmCustomColumn::AutoCreate<TprmCalcColumn>(Grid, name, Item.Caption(), 80, "");
    column->SetFormula(Item.Formula());
    column->SetFooterInfo(true);
    return column;
}

// A row index without a row object gives 0 here, before the grid's shared formula is touched.
Currency TprmCalcColumn::Compute(Integer Row) {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr || grid->Columns()->GetRows(Row) == nullptr) return Currency();
    return grid->ComputeFormula(FFormula, Row);
}

// This evaluates the formula once per row, so its cost grows with the grid. The sum is kept in
// FTotal until the next call.
void TprmCalcColumn::UpdateTotal() {
    FTotal = 0;
    const TprmCustomGrid* grid = Grid();
    if (grid == nullptr) return;
    for (Integer row = 0; row < grid->RowCount(); ++row)
        FTotal += Compute(row).ToDouble();
}

// Nothing is computed here: the footer shows the sum of the last UpdateTotal, so a change of data
// needs DoUpdateCalcColumns before the total is current.
Currency TprmCalcColumn::GetTotal() const {
    return Currency::FromDouble(FTotal);
}

void TprmCalcColumn::DoGetRowText(Integer Row, std::string& Text) {
    TprmDrawColumn::DoGetRowText(Row, Text);
    const Currency value = Compute(Row);
    // A zero result leaves Text as the base class set it, so a row without a value, or with a
    // formula that failed, does not show "0".
    if (value != Currency()) Text = rtl::CurrToStr(value);
}

// --- TVQLCalcColItemsFiler ------------------------------------------------------------------

std::string TprmGridText::ClassName() const {
    return FGrid->ClassName();
}

// The function is static because the constructor calls it to build the argument of its base class,
// before the object itself exists.
TprmRttiFilerData TVQLCalcColItemsFiler::InitFilerData() {
    return MakeFilerData<TprmGridText>("CalcColumns", "TprmCustomGrid");
}

void TVQLCalcColItemsFiler::DoWrite(TprmfRttiWriter& Writer, TObject* Instance, Integer) {
    const auto* text = dynamic_cast<TprmGridText*>(Instance);
    TprmCustomGrid* grid = text != nullptr ? text->Grid() : nullptr;
    // Without definitions no block is written at all, not even an empty one.
    if (grid == nullptr || grid->CalcItems()->Count() == 0) return;
    Writer.WriteIndents();
    Writer.WritelnText("CalcColumns = {", false);
    Writer.OpenTag("CalcColumns");
    Writer.WriteObject(grid->CalcItems(), false);
    Writer.CloseTag();
    Writer.WriteIndents();
    Writer.WritelnText("}", false);
}

void TVQLCalcColItemsFiler::DoRead(TprmfRttiReader& Reader, TObject* Instance, const std::string&) {
    const auto* text = dynamic_cast<TprmGridText*>(Instance);
    if (text == nullptr || text->Grid() == nullptr) return;
    TprmCustomGrid* grid = text->Grid();
    // Only the definitions are read. The grid keeps its present columns until RecreateCalcComumns
    // turns the items into new ones.
    Reader.ReadObject(grid->CalcItems());
}

namespace {
const TPropTableRegistrar calcColItemTable(&TprmCalcColItem::Table);
const TPropTableRegistrar calcColumnTable(&TprmCalcColumn::Table);
// The lambda exists to run the registration while the program's static objects are initialised;
// the bool is only there to hold its result.
const bool calcFilerRegistered = [] {
    prmFilers::RttiRegisterFiler<TVQLCalcColItemsFiler>();
    return true;
}();
} // namespace

// --- the grid: lazy loading ------------------------------------------------------------------

void TprmCustomGrid::SetLazyLoadingCol(TprmCustomColumn* Value) {
    FLazyLoadingCol = Value;
    FLazyLoading = Value != nullptr;
    // Clearing the column ends lazy loading but leaves the settings made below as they are; they
    // are not turned back.
    if (Value == nullptr) return;
    SetSolid(true);
    SetReadOnly(true);
    SetRowSelect(true);
    SetCanForceDeleteRow(true);
}

namespace {
// The row after the active one becomes the load-more row.
void AppendLoadMoreRow(TprmCustomGrid& Grid) {
    // The new row has to be active before the next lines, because the tag, the colour and the text
    // are all written to the active row. The caller must leave the last loaded row active, or the
    // marker lands elsewhere.
    Grid.ActivateNextRow();
    Grid.Columns()->SetActiveTag(prmLoadMoreTag);
    Grid.Columns()->SetActiveColor(TprmCustomGrid::LazyMarkerColor);
    if (TprmCustomColumn* column = Grid.LazyLoadingCol()) column->SetAsString(TprmCustomGrid::LazyMarkerText);
}
} // namespace

Int64 TprmCustomGrid::LazyLoad(bool ClearRows) {
    prmClasses::LogBeginTick();
    // The time is logged and the update ended however the loader ends.
    struct TLoadScope {
        TprmCustomGrid& Grid;
        explicit TLoadScope(TprmCustomGrid& AGrid) : Grid(AGrid) { Grid.BeginUpdate(); }
        ~TLoadScope() {
            // The time is logged before EndUpdate, so whatever work ending the update causes is
            // not part of it. The first letter of the class name is dropped for the log.
            prmClasses::LogEndTick("Loading %s", {Grid.ClassName().substr(1)});
            Grid.EndUpdate();
        }
    } scope(*this);
    if (ClearRows) Clear();
    // The row count is taken after the optional Clear, so a fresh load starts at 0 and a further
    // page starts behind the rows already there. LoadNextPage must therefore remove the marker
    // first, or it would be counted as a record.
    const Int64 loaded = LazyLoad(RowCount(), LazyPageSize);
    // A full page means there may be more. When the records end exactly on a page boundary the
    // marker still appears, and the next load returns 0 and adds none.
    if (loaded == LazyPageSize) AppendLoadMoreRow(*this);
    return loaded;
}

void TprmCustomGrid::LoadNextPage(Integer Row) {
    // Any row but the marker is ignored, so callers may pass whichever row was reached.
    if (!FLazyLoading || FColumns->GetRowsTag(Row) != prmLoadMoreTag) return;
    const prmGrids::TUpdateScope update(*this);
    // If the grid refuses to delete the marker, nothing is loaded and the list stays unchanged.
    if (!DeleteRow(Row)) return;
    // A page that does not load leaves the list as it was before: the rows
    // the loader wrote go, and the marker comes back, so that the list can
    // still go on (coming back to the marker tries the page again).
    struct TRestoreMarker {
        TprmCustomGrid& Grid;
        Integer Row;
        bool Loaded = false;
        ~TRestoreMarker() {
            if (Loaded) return;
            while (Grid.RowCount() > Row)
                Grid.Columns()->DeleteRow(Grid.RowCount() - 1);
            // Row is the marker's old index, so everything from there on came from the failed
            // load. With 50 records the marker was row 50; if the loader wrote 20 rows, rows 69
            // down to 50 go, row 49 becomes active and the marker returns as row 50.
            Grid.SetActiveRow(Row - 1);
            AppendLoadMoreRow(Grid);
        }
    } restore{*this, Row};
    // The restore object is destroyed before the update scope, so a failed page is undone while
    // the grid is still updating. The exception itself goes on to the caller.
    LazyLoad(false);
    restore.Loaded = true;
}

// --- the grid: content for callers -----------------------------------------------------------
// The marker row is no record: it is never enumerated.

namespace {
bool IsSelectedRow(TprmCustomColumn* SelectColumn, Integer Row) {
    // A row without a cell in the column counts as not selected. The column itself must not be
    // null; EnumData tests that before it calls.
    const TprmGridCell* cell = SelectColumn->GetCells(Row);
    return cell != nullptr && cell->GetAsBoolean();
}
} // namespace

std::vector<Int64> TprmCustomGrid::EnumTags() {
    std::vector<Int64> tags;
    for (Integer row = 0; row < RowCount(); ++row) {
        const Int64 tag = FColumns->GetRowsTag(row);
        // Tag 0 stands for a row without a record and is left out, so the result can be shorter
        // than the grid and its positions are not row numbers.
        if (tag != 0 && tag != prmLoadMoreTag) tags.push_back(tag);
    }
    return tags;
}

std::vector<Int64> TprmCustomGrid::EnumTags(TprmCustomColumn* SelectColumn) {
    std::vector<Int64> tags;
    for (Integer row = 0; row < RowCount(); ++row) {
        const Int64 tag = FColumns->GetRowsTag(row);
        if (tag != 0 && tag != prmLoadMoreTag && IsSelectedRow(SelectColumn, row)) tags.push_back(tag);
    }
    return tags;
}

TManagedParams TprmCustomGrid::RowData(Integer Row, const std::vector<TprmCustomColumn*>& Columns,
                                       TprmCustomColumn* Skipped) {
    TManagedParams params;
    for (Integer i = 0; i < FColumns->Count(); ++i) {
        TprmCustomColumn* column = FColumns->Column(i);
        // The selection column is left out even when Columns names it, since it says which rows to
        // take and is not content.
        if (column == Skipped) continue;
        // An empty list means every column, not none.
        if (!Columns.empty() && std::find(Columns.begin(), Columns.end(), column) == Columns.end()) continue;
        // The parameter carries the cell's data number, not its text; a column without a cell in
        // the row gives 0.
        params.Force(column->Name()).SetAsInt64(column->GetData(Row));
    }
    return params;
}

TManagedParamsArray TprmCustomGrid::EnumData(const std::vector<TprmCustomColumn*>& Columns) {
    return EnumData(Columns, nullptr);
}

TManagedParamsArray TprmCustomGrid::EnumData(const std::vector<TprmCustomColumn*>& Columns,
                                             TprmCustomColumn* SelectColumn) {
    TManagedParamsArray data;
    for (Integer row = 0; row < RowCount(); ++row) {
        const TprmRow* rowObject = FColumns->GetRows(row);
        // Unlike EnumTags, this keeps rows whose tag is 0 and passes over only missing rows and
        // the marker.
        if (rowObject == nullptr || rowObject->Tag() == prmLoadMoreTag) continue;
        if (SelectColumn != nullptr && !IsSelectedRow(SelectColumn, row)) continue;
        TManagedParams params = RowData(row, Columns, SelectColumn);
        // A row that yields no parameter adds no entry.
        if (params.Count() > 0) data.push_back(std::move(params));
    }
    return data;
}

Integer TprmCustomGrid::EditRowsCount() const {
    Integer count = 0;
    for (Integer row = 0; row < RowCount(); ++row)
        if (!FColumns->GetIsEmpty(row)) ++count;
    return count;
}

// --- the grid: formulas and calculated columns ------------------------------------------------

// GCC 12 takes the copy of an integer Variant for one of its text or bytes
// alternatives and warns of uninitialised members that are never read.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::unique_ptr<TprmFormula> TprmCustomGrid::CreateFormula() {
    auto formula = rtl::New<TprmFormula>();
    for (Integer i = 0; i < FColumns->Count(); ++i) {
        const TprmCustomColumn* column = FColumns->Column(i);
        // Calculated columns are not offered as variables, so formulas are not built on one
        // another, and hidden columns are not offered either.
        if (dynamic_cast<const TprmCalcColumn*>(column) != nullptr || column->Hidden()) continue;
        formula->Variables().RegisterVar(column->Name(), column->Title(), Variant(Integer{0}));
    }
    DoFormulaCreated(*formula);
    return formula;
}
#pragma GCC diagnostic pop

TprmFormula* TprmCustomGrid::GridFormula() {
    if (!FGridFormula) {
        FGridFormula = CreateFormula();
        // A new formula object holds no text yet, so the remembered text has to go too; otherwise
        // ComputeFormula would skip the loading.
        FGridFormulaText.clear();
    }
    return FGridFormula.get();
}

// One formula object serves every calculated column and row. Each call first puts the row's
// amounts into the variables, then loads the text if it differs from the last one, then evaluates.
Currency TprmCustomGrid::ComputeFormula(const std::string& FormulaText, Integer Row) {
    if (FormulaText.empty() || Row < 0 || Row >= RowCount()) return Currency();
    TprmFormula* formula = GridFormula();
    for (Integer i = 0; i < FColumns->Count(); ++i) {
        TprmCustomColumn* column = FColumns->Column(i);
        // A column without a name cannot be addressed as a variable.
        if (column->Name().empty()) continue;
        // The amount starts at 0 and stays so for a calculated column without a cell. Asking such
        // a column for its text would lead back here through Compute and recurse.
        Currency value;
        if (const TprmGridCell* cell = FColumns->GetCells(Row, i); cell != nullptr)
            value = cell->GetAsCurrency();
        else if (dynamic_cast<TprmDrawColumn*>(column) != nullptr && dynamic_cast<TprmCalcColumn*>(column) == nullptr)
            value = prmStrings::StrToCurrNumber(column->GetText(Row), Currency());
        const Variant amount(value);
        formula->Variables().GetVars(column->Name())->SetValue(amount);
    }
    try {
        // Every row of a column reads the same text: it is loaded once.
        if (FormulaText != FGridFormulaText) {
            // The remembered text is cleared before loading, so that a text that fails to load is
            // not taken for loaded at the next row.
            FGridFormulaText.clear();
            formula->SetVQLString(FormulaText);
            FGridFormulaText = FormulaText;
        }
        // A division by zero or an overflow raises here.
        return formula->AsCurrency();
    } catch (const std::exception&) {
        return Currency();
    }
}

void TprmCustomGrid::RecreateCalcComumns() {
    const prmGrids::TUpdateScope update(*this);
    // The loop runs backwards because deleting a column shifts the ones behind it. The new columns
    // are then made in the order of the items.
    for (Integer i = FColumns->Count() - 1; i >= 0; --i)
        if (dynamic_cast<TprmCalcColumn*>(FColumns->Column(i)) != nullptr) FColumns->Delete(i);
    for (Integer i = 0; i < FCalcItems->Count(); ++i)
        TprmCalcColumn::AutoCreate(this, *FCalcItems->Items(i));
}

void TprmCustomGrid::DoUpdateCalcColumns(Integer Row) {
    // Nothing is computed during an update, nor before the list of visible columns exists.
    if (IsUpdating() || !FVisibleColumns) return;
    for (Integer i = 0; i < FVisibleColumns->Count(); ++i) {
        auto* column = dynamic_cast<TprmCalcColumn*>(FVisibleColumns->Column(i));
        if (column == nullptr) continue;
        // The total is summed afresh even when one row changed, since the old value of that row is
        // not kept.
        column->UpdateTotal();
        if (Row < 0) {
            InvalidateColumn(i);
        } else {
            // For a single row, its cell and the column's footer are enough to repaint; a negative
            // Row stands for all rows.
            DoInvalidate(Row, i);
            DoInvalidate(i, garFooter);
        }
    }
}

// --- the grid: the designer ----------------------------------------------------------------

namespace {
prmGrids::TDesignGridHandler& DesignGridHandler() {
    // A static inside the function is created at first use, so a handler can be set during static
    // initialisation whatever the order of the source files.
    static prmGrids::TDesignGridHandler handler;
    return handler;
}
} // namespace

void prmGrids::SetDesignGridHandler(TDesignGridHandler Handler) {
    DesignGridHandler() = std::move(Handler);
}

void TprmCustomGrid::ShowProperty() {
    const prmGrids::TDesignGridHandler& design = DesignGridHandler();
    // The visible columns are rebuilt only when the designer returns true; without a handler the
    // call does nothing.
    if (FAllowProperties && design && design(this)) HitVisibleColumns();
}
