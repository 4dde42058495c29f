/*
 * Supplies the accounting grids with in-cell look-up editors, a rate display and columns made at
 * run time from a group of descriptors. Editors come from a registry keyed by class name, which
 * other units may fill during static initialisation and which look-up columns query when they need
 * an edit. In a descriptor grid, a change of document kind leads to InitDescriptors, which makes
 * the columns once. FDscCols then holds them with the descriptor's number as index, and reading,
 * collecting and posting walk that same vector. Reading a row before the columns exist does
 * nothing.
 */
#include "modules/accounting/controls/vqaGrids.h"

#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesKinds.h"

#include "core/screens/vqeDscEdits.h"

#include "framework/grids/prmColumns.h"
#include "framework/params/pmpUtils.h"

#include "base/commons/kvFields.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

// A function-local static is built on the first call, so a registrar in another unit can use the
// map during static initialisation, whichever unit comes first.
std::map<std::string, vqaGrids::TLookupEditMaker>& grdLookupEdits() {
    static std::map<std::string, vqaGrids::TLookupEditMaker> makers;
    return makers;
}

// "yyyy-mm-dd" or "hh:mm:ss" read back; false for other text.
bool grdReadDate(const std::string& vText, TDateTime& vValue) {
    unsigned year = 0, month = 0, day = 0;
    // All three numbers must be read, but text after them is ignored: "2024-03-05 10:20" gives 5
    // March 2024. TryEncodeDate then decides whether they form a date.
    if (std::sscanf(vText.c_str(), "%4u-%2u-%2u", &year, &month, &day) != 3) return false;
    return rtl::TryEncodeDate(static_cast<Word>(year), static_cast<Word>(month), static_cast<Word>(day), vValue);
}

bool grdReadTime(const std::string& vText, TDateTime& vValue) {
    unsigned hour = 0, minute = 0, second = 0;
    const int read = std::sscanf(vText.c_str(), "%2u:%2u:%2u", &hour, &minute, &second);
    // The seconds may be missing: "08:30" reads two numbers, second keeps its 0, and the result is
    // 08:30:00.
    if (read < 2) return false;
    return rtl::TryEncodeTime(static_cast<Word>(hour), static_cast<Word>(minute), static_cast<Word>(second), 0,
                              vValue);
}

// The result field of a descriptor: 12 gives "Dscd12". ReadDescriptors adds "Text" to it for the
// shown text, "Dscd12Text".
std::string grdDscField(Integer vDescriptor) {
    return "Dscd" + std::to_string(vDescriptor);
}

} // namespace

// ============================================================================
// vqaGrids
// ============================================================================

namespace vqaGrids {

// Hands back the maker registered before under this name, empty if there was none, so a caller can
// put it back later. An empty vMaker only removes the entry.
TLookupEditMaker RegisterLookupEdit(const std::string& vEditClass, TLookupEditMaker vMaker) {
    TLookupEditMaker previous;
    if (const auto found = grdLookupEdits().find(vEditClass); found != grdLookupEdits().end()) {
        previous = std::move(found->second);
        grdLookupEdits().erase(found);
    }
    if (vMaker) grdLookupEdits()[vEditClass] = std::move(vMaker);
    return previous;
}

std::unique_ptr<TprmCustomEdit> CreateLookupEdit(const std::string& vEditClass, TprmCustomColumn& vColumn) {
    // A find, not operator[], so that asking for an unknown name adds no empty maker to the map;
    // the caller gets null instead.
    const auto found = grdLookupEdits().find(vEditClass);
    if (found == grdLookupEdits().end()) return nullptr;
    return found->second(vColumn);
}

// The result is indexed by descriptor number, not by position in the grid, and has gaps. With five
// items of which only 2 and 4 are hit, it has five entries, and 0, 1 and 3 are null, so each user
// of the vector must test for null. Group 0 gives an empty vector.
std::vector<TprmCustomColumn*> CreateDcgColumns(TprmDBGrid& vGrid, const TvqeDescriptorsList& vDscList,
                                                TkvcSQLTransaction& vTransaction, Integer vGroup) {
    std::vector<TprmCustomColumn*> columns;
    if (vGroup == 0) return columns;
    const TKeyArray items = vDscList.EnumDscGroupItems(vTransaction, vGroup);
    columns.assign(items.size(), nullptr);
    for (size_t id = 0; id < items.size(); ++id) {
        const TKeyRec& item = items[id];
        if (!item.HasHit()) continue;
        const std::string name = "_DSC" + std::to_string(id);
        const auto make = [&](const TprmColumnClass& vClass) {
            return vGrid.CreateDBColumn(vClass, name, item.Name, 80, "Descriptors", name);
        };
        TprmCustomColumn* column = nullptr;
        switch (item.Tag) {
        case DscTypeBoolean:
            column = make(prmGrids::ColumnClassOf<TprmDBBooleanColumn>());
            break;
        case DscTypeNumber:
            column = make(prmGrids::ColumnClassOf<TprmDBCurrencyColumn>());
            break;
        case DscTypeDate:
            column = make(prmGrids::ColumnClassOf<TprmDBDateColumn>());
            break;
        case DscTypeList: {
            // The unchecked cast relies on make being handed this very class; change both
            // together.
            auto* list = static_cast<TvqaDscListColumn*>(make(prmGrids::ColumnClassOf<TvqaDscListColumn>()));
            list->SetDescriptor(static_cast<Integer>(id));
            column = list;
            break;
        }
        case DscTypeMulti: {
            auto* multi = static_cast<TvqeDscListMultiCol*>(make(prmGrids::ColumnClassOf<TvqeDscListMultiCol>()));
            // This column class carries the descriptor's number in its Tag, where the list column
            // has SetDescriptor.
            multi->SetTag(static_cast<Integer>(id));
            column = multi;
            break;
        }
        case DscTypeElement: {
            auto* element = static_cast<TvqeElementCol*>(make(prmGrids::ColumnClassOf<TvqeElementCol>()));
            const TvqeDscTypeItem* type = vqeDscTypes().FindType(DscTypeElement, item.Code);
            // Without a known type that names both an edit class and a subtype, the column is
            // still made but gets no editor from here.
            if (type != nullptr && !type->EditClass.empty() && !type->SubTypeName.empty()) {
                const TprmTypedEditClass maker = vqeDscEdits::FindEditClass(type->EditClass);
                if (maker) {
                    // Only an editor that is a framework edit can edit in the cell.
                    std::unique_ptr<TWinControl> probe = maker();
                    // The probe exists only to test its type and is destroyed at the end of this
                    // block; every edit used later is made anew by the lambda, which holds its own
                    // copy of maker.
                    if (dynamic_cast<TprmCustomEdit*>(probe.get()) != nullptr)
                        element->SetEditClass([maker]() -> std::unique_ptr<TprmCustomEdit> {
                            // Ownership moves only after the cast has succeeded: release() then
                            // lets go of the control and the returned pointer takes it over. If
                            // the cast fails, control destroys the object and null is returned.
                            std::unique_ptr<TWinControl> control = maker();
                            if (auto* edit = dynamic_cast<TprmCustomEdit*>(control.get())) {
                                (void)control.release();
                                return std::unique_ptr<TprmCustomEdit>(edit);
                            }
                            return nullptr;
                        });
                }
            }
            column = element;
            break;
        }
        // Types without a case above, time among them, are edited as plain text; DscValueText
        // later brings a time into its stored form.
        default: {
            auto* text = static_cast<TprmDBStringColumn*>(make(prmGrids::ColumnClassOf<TprmDBStringColumn>()));
            text->SetMultiLine(true);
            column = text;
            break;
        }
        }
        columns[id] = column;
    }
    return columns;
}

// Writes a rate below 1 as its inverse: 0.25 gives 1 / 0.25 = 4, shown as "1 / " and the 4 as
// pmu::Format writes it. The sign is dropped. Zero gives empty text, which also keeps the division
// from meeting it, and so do rates of 1 or more.
std::string EquText(double vRate) {
    const double x = std::fabs(vRate);
    if (x == 0 || x >= 1) return {};
    const Currency inverse = Currency::FromDouble(1.0 / x);
    return rtl::Format("1 / %s", {pmu::Format(inverse)});
}

} // namespace vqaGrids

// ============================================================================
// The rate column
// ============================================================================

std::string TprmEquCell::DisplayText() const {
    const double x = std::fabs(GetAsDouble());
    // Rates of 1 or more keep the ordinary number display, since EquText would return nothing for
    // them; a rate of 0 shows as an empty cell.
    if (x >= 1) return TprmDoubleCell::DisplayText();
    return vqaGrids::EquText(x);
}

TprmEquColumn::TprmEquColumn() {
    SetCellClass(prmGrids::CellClassOf<TprmEquCell>());
}

TTextFlags TprmEquColumn::DoGetTextFlags() {
    TTextFlags flags = TprmDBDoubleColumn::DoGetTextFlags();
    // Added to the inherited flags, so whatever the base column asks for stays in force.
    flags.Include(txtNumericsLatin);
    return flags;
}

// ============================================================================
// Look-up columns
// ============================================================================

std::unique_ptr<TprmCustomEdit> TvqaLookupColumn::CreateDataEdit() {
    // Null when no maker is registered under the column's EditClassName().
    return vqaGrids::CreateLookupEdit(EditClassName(), *this);
}

void TvqaAccountCol::DoRowChanged(Integer /*OldRow*/, Integer NewRow) {
    // A missing cell or data of 0 means no account, and the information already shown is left as
    // it is.
    if (TprmGridCell* cell = GetCells(NewRow); cell != nullptr && cell->GetAsData64() != 0)
        vqaClasses::ShowAccInfo(static_cast<Integer>(cell->GetAsData64()));
}

std::unique_ptr<TprmCustomEdit> TvqaDscListColumn::CreateDataEdit() {
    // Made directly, without the registry, because the edit must be told which descriptor it
    // serves.
    auto edit = std::make_unique<TvqeDscListEdit>();
    edit->Descriptor = FDescriptor;
    return edit;
}

// The sub-account in the active row was chosen under the old account, so a real change of account
// clears it. Setting the same account again returns early and keeps the entry. While the grid is
// updating, only the new account is stored, so filling rows does not wipe their sub-accounts.
void TvqaSubAccountCol::SetAccount(Integer Value) {
    if (Value == FAccount) return;
    FAccount = Value;
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr || grid->IsUpdating()) return;
    if (TprmGridCell* cell = GetCells(grid->ActiveRow()); cell != nullptr && !cell->IsEmpty()) Clear();
}

void TvqaSubAccountCol::DoRowChanged(Integer /*OldRow*/, Integer NewRow) {
    if (TprmGridCell* cell = GetCells(NewRow); cell != nullptr && cell->GetAsData64() != 0)
        vqaClasses::ShowSbaInfo(static_cast<Integer>(cell->GetAsData64()));
}

void TvqaDealerCol::DoRowChanged(Integer /*OldRow*/, Integer NewRow) {
    // The cell's data is passed on as an account number, just as in TvqaAccountCol.
    if (TprmGridCell* cell = GetCells(NewRow); cell != nullptr && cell->GetAsData64() != 0)
        vqaClasses::ShowAccInfo(static_cast<Integer>(cell->GetAsData64()));
}

// ============================================================================
// TvqaDscDBGrid
// ============================================================================

TvqaDscDBGrid::TvqaDscDBGrid() = default;

TvqaDscDBGrid::~TvqaDscDBGrid() {
    FDscList.reset();
}

void TvqaDscDBGrid::DoInitDBInfo() {
    TvqaDBGrid::DoInitDBInfo();
    // Each call replaces the list, which ends the life of any reference DscList() gave out before.
    // Without a transaction the new list is not loaded.
    FDscList = std::make_unique<TvqeDescriptorsList>();
    if (TkvcSQLTransaction* transaction = GetTransaction()) FDscList->ReLoad(*transaction);
}

const TvqeDescriptorsList& TvqaDscDBGrid::DscList() {
    // Covers a call that comes before DoInitDBInfo. Once a list exists it is returned as it is,
    // with no further loading.
    if (!FDscList) {
        FDscList = std::make_unique<TvqeDescriptorsList>();
        if (TkvcSQLTransaction* transaction = GetTransaction()) FDscList->ReLoad(*transaction);
    }
    return *FDscList;
}

Integer TvqaDscDBGrid::DscTypeOf(Integer vDescriptor) {
    return DscList().DscType(vDescriptor);
}

void TvqaDscDBGrid::DoMunimentChanged() {
    TvqaDBGrid::DoMunimentChanged();
    // A kind that is not a TvqaDscMuniment, or no kind at all, fails the cast and leaves the
    // grid's columns alone.
    if (auto* kind = dynamic_cast<TvqaDscMuniment*>(MunItem())) InitDescriptors(kind->DscGroup());
}

void TvqaDscDBGrid::InitDescriptors(Integer vGroup) {
    // Only the first group other than 0 counts: after the columns are made, a change to a kind
    // with another group returns here and keeps them.
    if (FInitDescriptors || vGroup == 0) return;
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr)
        throw Exception("Cannot make the descriptor columns of \"" + Name() + "\": the grid has no transaction");
    const TvqeDescriptorsList& list = DscList();
    // Set after the transaction check, so a call that threw there can be repeated, and before the
    // columns are made, so a nested call returns at once.
    FInitDescriptors = true;
    FGroup = vGroup;
    FDscCols = vqaGrids::CreateDcgColumns(*this, list, *transaction, vGroup);
    HitVisibleColumns();
}

// Gives the text form in which a value is posted, the counterpart of what ReadDescriptors parses.
// A date of 0 becomes empty text, which PostDescriptors takes as nothing to write.
std::string TvqaDscDBGrid::DscValueText(Integer vDescriptor, TprmCustomColumn& vColumn) {
    switch (DscTypeOf(vDescriptor)) {
    case vqaGrids::DscTypeDate: {
        const TDateTime date = vColumn.AsDateTime();
        return date.Value == 0 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd", date);
    }
    case vqaGrids::DscTypeTime: {
        TDateTime time;
        // Brings typed times to one form: "8:5" is stored as "08:05:00". Text that does not read
        // as a time is kept as typed.
        if (grdReadTime(vColumn.AsString(), time)) return rtl::FormatDateTime("hh:nn:ss", time);
        return vColumn.AsString();
    }
    case vqaGrids::DscTypeList:
    case vqaGrids::DscTypeElement:
        // The number behind the cell is stored, not the shown text: an entry with data 42 gives
        // "42".
        return std::to_string(vColumn.AsData64());
    case vqaGrids::DscTypeMulti:
        if (const auto* cell = dynamic_cast<TprmTypedColumn*>(&vColumn)) return cell->AsDataString();
        return vColumn.AsString();
    default:
        return vColumn.AsString();
    }
}

// Works on the active row, like PostDescriptors, but returns the values instead of writing them.
// It skips empty cells, yet keeps a filled cell whose value text comes out empty.
std::vector<TDescriptorInfo> TvqaDscDBGrid::CollectDescriptors(Integer vNumber) {
    std::vector<TDescriptorInfo> result;
    for (size_t id = 0; id < FDscCols.size(); ++id) {
        TprmCustomColumn* column = FDscCols[id];
        if (column == nullptr || column->ActiveCellIsEmpty()) continue;
        TDescriptorInfo info;
        info.Number = vNumber;
        info.Descriptor = static_cast<Integer>(id);
        const Integer type = DscTypeOf(info.Descriptor);
        // The collected value of a multi descriptor is the cell's text.
        info.Value = type == vqaGrids::DscTypeMulti ? column->AsString() : DscValueText(info.Descriptor, *column);
        result.push_back(std::move(info));
    }
    return result;
}

// Runs the caller's command once per filled descriptor of the active row, so the statement needs
// the three parameters set below. An empty cell executes nothing, hence this method alone does not
// remove a value stored earlier.
void TvqaDscDBGrid::PostDescriptors(TkvcSQLCommand& vCommand, Integer vNumber) {
    for (size_t id = 0; id < FDscCols.size(); ++id) {
        TprmCustomColumn* column = FDscCols[id];
        if (column == nullptr || column->ActiveCellIsEmpty()) continue;
        const std::string value = DscValueText(static_cast<Integer>(id), *column);
        if (value.empty()) continue;
        kvFields::WriteAsInteger(vCommand.Param("DscdNumber"), vNumber);
        kvFields::WriteAsInteger(vCommand.Param("DscdDescriptor"), static_cast<Integer>(id));
        kvFields::WriteAsString(vCommand.Param("DscdValue"), value);
        (void)vCommand.Execute(false);
    }
}

void TvqaDscDBGrid::ReadDescriptors(TkvcSQLCommand& vCommand) {
    // Group 0 means InitDescriptors has not made the columns yet.
    if (FGroup == 0) return;
    // The group's columns were made once, from its members: each row reads
    // them, never the group again (a grid of a thousand lines asked the
    // server a thousand times).
    for (size_t id = 0; id < FDscCols.size(); ++id) {
        TprmCustomColumn* column = FDscCols[id];
        if (column == nullptr) continue;
        auto* field = vCommand.Field(grdDscField(static_cast<Integer>(id)));
        // A field missing from the result, or null, leaves the cell untouched; nothing is cleared
        // here.
        if (field == nullptr || kvFields::ReadIsNull(field)) continue;
        const std::string value = kvFields::ReadAsString(field);
        auto* textField = vCommand.Field(grdDscField(static_cast<Integer>(id)) + "Text");
        const std::string text = textField != nullptr ? kvFields::ReadAsString(textField) : std::string();
        switch (DscTypeOf(static_cast<Integer>(id))) {
        case vqaGrids::DscTypeDate: {
            TDateTime date;
            // Text that is not a date is passed over and the cell keeps its content.
            if (grdReadDate(value, date)) column->SetAsDateTime(date);
            break;
        }
        case vqaGrids::DscTypeList:
        case vqaGrids::DscTypeElement:
            // The stored text is the number DscValueText wrote; text that is no number becomes
            // data 0, still with the shown text beside it.
            column->SetDataInfo(static_cast<Integer>(rtl::StrToIntDef(value, 0)), text);
            break;
        case vqaGrids::DscTypeMulti:
            // A typed column keeps the stored value behind the shown text, so that DscValueText
            // can return it through AsDataString(); another column can hold only the shown text.
            if (auto* typed = dynamic_cast<TprmTypedColumn*>(column))
                typed->SetDataStringInfo(value, text);
            else
                column->SetAsString(text);
            break;
        default:
            // Booleans, numbers, times and plain text are handed over exactly as stored.
            column->SetAsString(value);
            break;
        }
    }
}

// ============================================================================
// Descriptor grids
// ============================================================================

void TaccDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    // The inherited names come first and this grid's own is appended; without the base call they
    // would be lost.
    TvqeElmDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Accounts");
}

void TbatDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeElmDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("Batches");
}

void TsbaDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqeElmDscDataGrid::DoEnumDscGuids(Guids);
    Guids.emplace_back("SubAccounts");
}

void TvqaSQLDescriptorsGrid::DoEnumDscGuids(std::vector<std::string>& Guids) const {
    TvqrSQLDescriptorsGrid::DoEnumDscGuids(Guids);
    // Appended in one step after the inherited names: this grid draws on three sources, where the
    // ones above add one each.
    Guids.insert(Guids.end(), {"Archives", "Accounts", "VouItems"});
}

// ============================================================================
// Registration
// ============================================================================

namespace {

// Its constructor registers the rate column's class during static initialisation, so no other code
// has to call for it.
const struct TvqaGridsRegistrar {
    TvqaGridsRegistrar() { prmGrids::RegisterColumnGrid({prmGrids::ColumnClassOf<TprmEquColumn>()}); }
} vqaGridsRegistrar;

} // namespace
