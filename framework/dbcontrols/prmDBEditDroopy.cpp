/*
 * Fills a lookup edit's drop-down with records, one page per query, and hands the chosen one back
 * to the edit. The field names, the transaction and the statement are asked of the edit at each
 * use, so the grid itself keeps only its two columns and the paging state, FOffset and FEOF.
 * Reload resets that state and calls LoadNext, which has LoadListItems append a page; DoRowChanged
 * calls LoadNext again for later pages. CloseUp relies on the row tags that LoadListItems sets.
 */
#include "framework/dbcontrols/prmDBEditDroopy.h"

#include "framework/dbcontrols/prmLookupEdit.h"
#include "framework/grids/prmColumns.h"
#include "framework/objects/prmStrings.h"

#include <algorithm>

namespace {

// Ends the grid's update when the scope ends, also on an error.
class TUpdating {
public:
    explicit TUpdating(TprmCustomGrid& vGrid) : FGrid(vGrid) { FGrid.BeginUpdate(); }
    ~TUpdating() { FGrid.EndUpdate(); }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;

private:
    TprmCustomGrid& FGrid;
};

} // namespace

TprmDBEditDroopyGrid::TprmDBEditDroopyGrid(TControl* Owner) : TprmEditDroopyGrid(Owner) {}

void TprmDBEditDroopyGrid::Created() {
    TprmEditDroopyGrid::Created();
    SetCanForceDeleteRow(true);
    SetBorderColor(0xEB6325);
    SetSizeGrip(true);
}

// Gives nullptr also when the edit control is of another class, so callers test the result before
// using it.
TprmLookupEdit* TprmDBEditDroopyGrid::LookupEdit() const {
    return dynamic_cast<TprmLookupEdit*>(EditControl());
}

std::string TprmDBEditDroopyGrid::KeyField() const {
    const TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->KeyField : std::string();
}

std::string TprmDBEditDroopyGrid::NameField() const {
    const TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->NameField : std::string();
}

std::string TprmDBEditDroopyGrid::CodeField() const {
    const TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->CodeField : std::string();
}

std::string TprmDBEditDroopyGrid::IsBookField() const {
    const TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->IsBookField : std::string();
}

TkvcSQLTransaction* TprmDBEditDroopyGrid::GetTransaction() const {
    TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->Transaction() : nullptr;
}

void TprmDBEditDroopyGrid::CreateColumns() {
    TprmEditDroopyGrid::CreateColumns();
    // Without a code field FCodeCol stays null, which LoadListItems and GetDisplayText test for.
    if (const std::string code = CodeField(); !code.empty())
        FCodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, code, "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x85\xD8\xB2",
                                                                  100, ""); // الرمز
    FNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Name", "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85",
                                                              280, ""); // الاسم
}

void TprmDBEditDroopyGrid::Reload() {
    const TUpdating updating(*this);
    Reset();
    SetRows(0);
    SetActiveRow(-1);
    // Both must be reset before LoadNext, which reads from FOffset and returns at once while FEOF
    // is set.
    FOffset = 0;
    FEOF = false;
    LoadNext();
    ShowCurrent(0);
}

void TprmDBEditDroopyGrid::LoadNext() {
    if (FEOF) return;
    // At least one row counts as shown, even when none fits whole. With 8 whole rows the first
    // call asks for 9 rows from offset 0, the next for 9 from offset 9.
    const Integer shown = std::max<Integer>(GetCompletedRows(), 1);
    LoadListItems(FOffset, shown + 1);
    FOffset += shown + 1;
}

Integer TprmDBEditDroopyGrid::LoadListItems(Integer vOffset, Integer vCount) {
    TprmLookupEdit* edit = LookupEdit();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (edit == nullptr || transaction == nullptr) return 0;
    const TprmLookupStatement statement = edit->GetDroopySQL(vOffset, vCount);
    const std::string key = KeyField(), name = NameField(), code = CodeField(), book = IsBookField();
    Integer loaded = 0;
    const TUpdating updating(*this);
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        // New rows go after the last one; in an empty grid this is -1, so that the first record
        // lands in row 0.
        SetActiveRow(RowCount() - 1);
        for (TkvcFields* row : *command) {
            ActivateNextRow();
            // The key travels in the row's tag, from which CloseUp takes it.
            Columns()->SetActiveTag(row->Field(key)->GetAsInt64());
            FNameCol->SetAsString(row->Field(name)->GetAsString());
            if (FCodeCol) FCodeCol->SetAsString(row->Field(code)->GetAsString());
            if (!book.empty() && row->Field(book)->GetAsBoolean()) Columns()->SetActiveFontColor(clFuchsia);
            DoLoadItem(*command);
            ++loaded;
        }
    });
    // A full page does not prove that more rows exist: with 18 records and pages of 9, the second
    // page still gets a load-more row, and the third read finds 0 rows and sets FEOF.
    if (loaded < vCount) {
        FEOF = true;
    } else {
        ActivateNextRow();
        Columns()->SetActiveTag(prmLoadMoreTag);
        FNameCol->SetAsString(std::string(LoadMoreText));
    }
    return loaded;
}

void TprmDBEditDroopyGrid::DropperChanged() {
    TprmEditDroopyGrid::DropperChanged();
    Reload();
}

void TprmDBEditDroopyGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TprmEditDroopyGrid::DoRowChanged(OldRow, NewRow);
    if (NewRow < 0 || NewRow >= RowCount() || Columns()->GetRowsTag(NewRow) != prmLoadMoreTag) return;
    const TUpdating updating(*this);
    // Deleted before loading, since LoadListItems appends: otherwise the row would stay between
    // two pages.
    DeleteRow(NewRow);
    LoadNext();
}

std::string TprmDBEditDroopyGrid::GetDisplayText() {
    const Integer row = CurRow();
    if (row < 0 || row >= RowCount()) return {};
    const std::string name = FNameCol->GetText(row);
    return FCodeCol ? prmStrings::MergeCode(FCodeCol->GetText(row), name) : name;
}

void TprmDBEditDroopyGrid::CloseUp(bool Accept) {
    TprmLookupEdit* edit = LookupEdit();
    if (!Accept || edit == nullptr) {
        TprmEditDroopyGrid::CloseUp(Accept);
        return;
    }
    const Integer row = CurRow();
    // No current row counts as tag 0, which leads to browsing just as the load-more row does.
    const Int64 tag = row >= 0 && row < RowCount() ? Columns()->GetRowsTag(row) : 0;
    if (tag != 0 && tag != prmLoadMoreTag) {
        ActivateCurrentRow();
        // The edit gets its text and key first, so that they are in place when DataChanged
        // reports.
        edit->SetInfo(GetDisplayText(), tag);
        edit->DataChanged();
    } else {
        edit->Browse(true);
    }
}
