/*
 * Lets the user build a list of filters row by row and converts the rows to object text and back.
 * The filter column owns the offered filters and keeps in each cell the index of the chosen one;
 * the value column asks it for the row's filter to decide on data kind and editor.
 * CreateVQLFilterDataList reads the three columns into new filter objects, and SetVQLString goes
 * the other way by finding each stored filter among the offered ones. CreateFilters must therefore
 * have run before text is loaded, or the rows stay empty.
 */
#include "core/screens/vqeFiltersGrid.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/controls/prmCtrlsList.h"

// --- columns ------------------------------------------------------------------------------

void TvqeFiltersCol::CreateFilters(const TprmIntegerList& vIDList) {
    // The assignment destroys the former filters, to which the old choices still point, so these
    // are cleared and rebuilt at once.
    FFilters = prmSQL::SQLFilterClasses().CreateFilters(vIDList);
    Items().Clear();
    DoCreateRunTimeItems();
}

void TvqeFiltersCol::DoCreateRunTimeItems() {
    if (!FFilters) return;
    for (Integer i = 0; i < FFilters->Count(); ++i) {
        TCustomSQLFilter* filter = FFilters->Items(i);
        // The index given as tag is what RowFilter later reads from the cell; choices and filters
        // must stay in the same order.
        Items().Add(filter->Caption(), filter->Name(), i, filter);
    }
}

TCustomSQLFilter* TvqeFiltersCol::RowFilter(Integer vRow) const {
    const TprmGridCell* cell = GetCells(vRow);
    if (!FFilters || cell == nullptr) return nullptr;
    const Integer index = cell->GetAsData();
    // A tag outside the list counts as no choice, so callers need only test for nullptr.
    return index >= 0 && index < FFilters->Count() ? FFilters->Items(index) : nullptr;
}

const TCustomSQLFilter* TvqeFilterValueCol::RowFilter(Integer Row) const {
    // On a grid of another class the cast fails and the row counts as having no filter, which
    // makes its value plain text.
    const auto* grid = dynamic_cast<const TvqeFiltersGrid*>(Grid());
    return grid != nullptr ? grid->FiltersCol()->RowFilter(Row) : nullptr;
}

std::string TvqeFilterValueCol::RowEditClass(Integer Row) const {
    const TCustomSQLFilter* filter = RowFilter(Row);
    if (filter == nullptr) return {};
    // The editor class of the descriptor's type goes before the filter's own, which serves only
    // when the former is empty.
    if (const auto* dsc = dynamic_cast<const TvqeCustomDscFilter*>(filter); dsc != nullptr && !dsc->DscEditClass().empty())
        return dsc->DscEditClass();
    return filter->EditClass();
}

TCustomSQLFilter* TvqeFiltersCol::AsSQLFilter() const {
    return Grid() != nullptr ? RowFilter(Grid()->CurRow()) : nullptr;
}

// Only the check box and the date editor have a kind of their own; other editors, and rows without
// a filter, work on text.
TprmColDataType TvqeFilterValueCol::ColDataType(Integer Row) const {
    const std::string editClass = RowEditClass(Row);
    if (editClass == "TprmCheckBox") return cdtBoolean;
    if (editClass == "TprmDateEdit") return cdtDate;
    return cdtText;
}

TprmTypedEditClass TvqeFilterValueCol::DoGetEditClass(Integer Row) {
    return vqeDscEdits::FindEditClass(RowEditClass(Row));
}

void TvqeFilterValueCol::DoTypedEditCreated(TWinControl* Edit, Integer Row) {
    TprmTypedColumn::DoTypedEditCreated(Edit, Row);
    const TCustomSQLFilter* filter = RowFilter(Row);
    const auto* cell = dynamic_cast<const TprmTypedCell*>(GetCells(Row));
    if (filter == nullptr || cell == nullptr) return;
    (void)vqeDscEdits::PresetListEdit(Edit, filter->ID(), cell->GetAsString(), cell->DataString());
}

// The tags are the codes stored in a filter's Compare. TvqeDepartmentFilter tests for 5, so the
// numbers must not be rearranged.
void TvqeCompareColumn::DoCreateRunTimeItems() {
    Items().Add("", "", 0);
    Items().Add("اكبر", ">", 1);
    Items().Add("اكبر او يساوي", ">=", 2);
    Items().Add("اصغر", "<", 3);
    Items().Add("اصغر او يساوي", "<=", 4);
    Items().Add("لا يساوي", "<>", 5);
}

// --- the grid -----------------------------------------------------------------------------

TvqeFiltersGrid::TvqeFiltersGrid() {
    SetSkinStyle(sknNone);
    SetShowCaption(true);
}

void TvqeFiltersGrid::CreateColumns() {
    TvqeGrid::CreateColumns();
    // After the grid's own set-up, which gives it both bars.
    SetScrollBars(ssNone);
    SetShowIndicator(false);
    FFiltersCol = TprmCustomColumn::AutoCreate<TvqeFiltersCol>(this, "FilterCol", "تصفيه", 120, "");
    FValueCol = TprmCustomColumn::AutoCreate<TvqeFilterValueCol>(this, "ValueCol", "القيمه", 260, "");
    FCompareCol = TprmCustomColumn::AutoCreate<TvqeCompareColumn>(this, "CompareCol", "مقارنه", 100, "");
    // Hidden at first, but its cells are still read and written with the rows, so a comparison
    // survives while the column is not shown.
    FCompareCol->SetVisible(false);
}

// Copies the rows into new filters, leaving the offered ones untouched. Rows without a filter, or
// whose class the registry can't create, are left out, so the list may be shorter than the grid
// and its positions are not row numbers.
std::unique_ptr<TvqlFilterDataList> TvqeFiltersGrid::CreateVQLFilterDataList() const {
    auto list = std::make_unique<TvqlFilterDataList>();
    for (Integer row = 0; row < RowCount(); ++row) {
        const TCustomSQLFilter* filter = FFiltersCol->RowFilter(row);
        if (filter == nullptr) continue;
        std::unique_ptr<TCustomSQLFilter> item = prmSQL::SQLFilterClasses().CreateFilter(filter->ClassName());
        if (!item) continue;
        item->SetID(filter->ID());
        item->SetName(filter->Name());
        const auto* value = dynamic_cast<const TprmTypedCell*>(FValueCol->GetCells(row));
        if (value != nullptr) {
            item->SetText(value->GetAsString());
            item->SetDataString(value->DataString());
        }
        const TprmGridCell* compare = FCompareCol->GetCells(row);
        // A missing cell or a tag below 1 becomes 0, no comparison.
        item->SetCompare(compare != nullptr && compare->GetAsData() > 0 ? compare->GetAsData() : 0);
        list->Add(std::unique_ptr<TVQLItem>(std::move(item)));
    }
    return list;
}

std::string TvqeFiltersGrid::VQLString() const {
    return CreateVQLFilterDataList()->GetAsString();
}

std::string TvqeFiltersGrid::FiltersVQLString() const {
    std::unique_ptr<TvqlFilterDataList> list = CreateVQLFilterDataList();
    // The list is a separate copy, so emptying its values does not touch the rows.
    for (Integer i = 0; i < list->Count(); ++i) {
        list->Items(i)->SetText({});
        list->Items(i)->SetDataString({});
        list->Items(i)->SetCompare(0);
    }
    return list->GetAsString();
}

void TvqeFiltersGrid::SetVQLString(const std::string& Value) {
    TvqlFilterDataList list;
    list.SetAsString(Value);
    // Holds the grid in one update while its rows are replaced.
    const prmGrids::TUpdateScope update(*this);
    Clear();
    const TCustomSQLFilters* offered = FFiltersCol->Filters();
    for (Integer i = 0; i < list.Count(); ++i) {
        TCustomSQLFilter* item = list.Items(i);
        // The column setters below take no row and act on the active one. An item that finds no
        // match still takes up its row.
        SetActiveRow(i);
        if (offered == nullptr) continue;
        Integer index = -1;
        for (Integer k = 0; k < offered->Count() && index < 0; ++k) {
            const TCustomSQLFilter* filter = offered->Items(k);
            // A stored descriptor id must match together with the filter id, since several kinds
            // may offer one descriptor. Property filters have id 0 and are found by name.
            if (item->ID() != 0 ? filter->ID() == item->ID() && filter->FilterID() == item->FilterID()
                                : filter->Name() == item->Name())
                index = k;
        }
        if (index < 0) continue;
        std::string data = item->DataString();
        // A lone "0" without text stands for no value and is loaded as an empty cell.
        if (item->Text().empty() && data == "0") data.clear();
        // The filter goes in first, because the value column takes its data kind from the row's
        // filter.
        FFiltersCol->SetAsData(index);
        FValueCol->SetDataStringInfo(data, item->Text());
        FCompareCol->SetAsData(item->Compare());
    }
}

// --- the filter pick list -------------------------------------------------------------------

void TvqeCustomFiltersEdit::DoCreateRuntimeItems() {
    TvqeListEdit::DoCreateRuntimeItems();
    Items()->Clear();
    TCustomSQLFilters* filters = Filters();
    // Leaves before Lock, so that each Lock is met by its UnLock.
    if (filters == nullptr) return;
    Lock();
    for (Integer i = 0; i < filters->Count(); ++i) {
        TCustomSQLFilter* filter = filters->Items(i);
        // The items refer to filters owned by the list, so they have to be rebuilt when that list
        // is replaced.
        Items()->Add(filter->Caption(), filter->Name(), i, filter);
    }
    UnLock();
}
