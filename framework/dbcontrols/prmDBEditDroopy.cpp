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
    if (const std::string code = CodeField(); !code.empty())
        FCodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(
            this, code, "\xD8\xA7\xD9\x84\xD8\xB1\xD9\x85\xD8\xB2", 100, ""); // الرمز
    FNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "Name", "\xD8\xA7\xD9\x84\xD8\xA7\xD8\xB3\xD9\x85",
                                                              280, ""); // الاسم
}

void TprmDBEditDroopyGrid::Reload() {
    const TUpdating updating(*this);
    Reset();
    SetRows(0);
    SetActiveRow(-1);
    FOffset = 0;
    FEOF = false;
    LoadNext();
    ShowCurrent(0);
}

void TprmDBEditDroopyGrid::LoadNext() {
    if (FEOF) return;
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
    if (!FPageCommand || FPageTransaction != transaction || FPageSQL != statement.SQL.View()) {
        FPageCommand = transaction->CreateCommand(statement.SQL.str());
        FPageSQL = statement.SQL.str();
        FPageTransaction = transaction;
    }
    TkvcSQLCommand& command = *FPageCommand;
    prmDBSQLHelper::Reading(*transaction, [&] {
        statement.Bind(command);
        SetActiveRow(RowCount() - 1);
        // Execute and Next, not Fetch: a fetch to the end would close the
        // command and drop its prepared statement.
        for (bool row = command.Execute(true); row; row = command.Next()) {
            ActivateNextRow();
            Columns()->SetActiveTag(command.Field(key)->GetAsInt64());
            FNameCol->SetAsString(command.Field(name)->GetAsString());
            if (FCodeCol) FCodeCol->SetAsString(command.Field(code)->GetAsString());
            if (!book.empty() && command.Field(book)->GetAsBoolean()) Columns()->SetActiveFontColor(clFuchsia);
            DoLoadItem(command);
            ++loaded;
        }
    });
    if (loaded < vCount) {
        FEOF = true;
    } else {
        ActivateNextRow();
        Columns()->SetActiveTag(prmLoadMoreTag);
        FNameCol->SetAsString(std::string(LoadMoreText));
    }
    return loaded;
}

void TprmDBEditDroopyGrid::Release() {
    FPageCommand.reset();
    FPageTransaction = nullptr;
    TprmEditDroopyGrid::Release();
}

void TprmDBEditDroopyGrid::DropperChanged() {
    TprmEditDroopyGrid::DropperChanged();
    Reload();
}

void TprmDBEditDroopyGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TprmEditDroopyGrid::DoRowChanged(OldRow, NewRow);
    if (NewRow < 0 || NewRow >= RowCount() || Columns()->GetRowsTag(NewRow) != prmLoadMoreTag) return;
    const TUpdating updating(*this);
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
    const Int64 tag = row >= 0 && row < RowCount() ? Columns()->GetRowsTag(row) : 0;
    if (tag != 0 && tag != prmLoadMoreTag) {
        ActivateCurrentRow();
        edit->SetInfo(GetDisplayText(), tag);
        edit->DataChanged();
    } else {
        edit->Browse(true);
    }
}

// ---------------------------------------------------------------- list

TprmDBEditList* TprmLoadMoreListItem::ListBox() const {
    return dynamic_cast<TprmDBEditList*>(TprmDBListItem::ListBox());
}

void TprmLoadMoreListItem::Enter() {
    TprmDBListItem::Enter();
    TprmDBEditList* list = ListBox();
    if (list == nullptr) return;
    TprmListItems* items = list->Items();
    list->LoadNext();
    items->Delete(this); // this item is freed here: nothing of it is used after
}

TprmLookupEdit* TprmDBEditList::LookupEdit() const {
    return dynamic_cast<TprmLookupEdit*>(EditControl());
}

TkvcSQLTransaction* TprmDBEditList::GetTransaction() const {
    TprmLookupEdit* edit = LookupEdit();
    return edit ? edit->Transaction() : nullptr;
}

void TprmDBEditList::DoPrepare() {
    TprmEditDroopyList::DoPrepare();
    if (TprmLookupEdit* edit = LookupEdit()) {
        FKeyField = edit->KeyField;
        FNameField = edit->NameField;
        FCodeField = edit->CodeField;
        FTableName = edit->TableName();
        Reload();
    }
}

void TprmDBEditList::DropperChanged() {
    TprmEditDroopyList::DropperChanged();
    Reload();
}

void TprmDBEditList::Reload() {
    BeginUpdate();
    struct TEnd {
        TprmDBEditList& List;
        ~TEnd() { List.EndUpdate(); }
    } end{*this};
    Items()->Clear();
    FOffset = 0;
    FEOF = false;
    LoadNext();
    SetItemIndex(Items()->Count() > 0 ? 0 : -1);
}

void TprmDBEditList::LoadNext() {
    if (FEOF) return;
    const Integer shown = std::max<Integer>(GetVisibleItems(), 1);
    LoadListItems(FOffset, shown + 1);
    FOffset += shown + 1;
}

TprmLookupStatement TprmDBEditList::GetSQL(Integer vOffset, Integer vCount) {
    TprmLookupStatement statement;
    TprmLookupEdit* edit = LookupEdit();
    if (edit == nullptr) return statement;
    const std::string text = edit->LookupText(true);
    TSQLGather gather;
    TSQLText condition;
    if (!text.empty()) {
        statement.Params.emplace_back("Begins", prmDBSQLHelper::EscapeLike(text) + "%");
        const TSQLText escape = prmDBSQLHelper::EscapeClause(gather);
        condition = prmSQL::GDBName(TSQLName(FNameField)) + " like ?Begins" + escape;
        if (!FCodeField.empty())
            condition = condition + " or " + prmSQL::GDBName(TSQLName(FCodeField)) + " like ?Begins" + escape;
        condition = "(" + condition + ")";
    }
    edit->GatherSQL(gather, condition);
    if (!FCodeField.empty()) gather.RegisterOrder(TSQLName(FCodeField), false);
    gather.RegisterOrder(TSQLName(FNameField), false);
    gather.RegisterLimit(vCount);
    gather.RegisterSkip(vOffset);
    statement.SQL = gather.MakeSelectSQL();
    return statement;
}

Integer TprmDBEditList::LoadListItems(Integer vOffset, Integer vCount) {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) return 0;
    const TprmLookupStatement statement = GetSQL(vOffset, vCount);
    Integer loaded = 0;
    BeginUpdate();
    struct TEnd {
        TprmDBEditList& List;
        ~TEnd() { List.EndUpdate(); }
    } end{*this};
    prmDBSQLHelper::Reading(*transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
        for (TkvcFields* row : *command) {
            (void)row;
            auto item = rtl::New<TprmDBListItem>();
            item->SetText(prmDBSQLHelper::RecordText(*command, FCodeField, FNameField));
            item->SetTag(command->Field(FKeyField)->GetAsInt64());
            Items()->Add(std::move(item));
            ++loaded;
        }
    });
    if (loaded < vCount) {
        FEOF = true;
    } else {
        auto more = rtl::New<TprmLoadMoreListItem>();
        more->SetText(std::string(LoadMoreText));
        Items()->Add(std::move(more));
    }
    return loaded;
}

void TprmDBEditList::CloseUp(bool Accept) {
    TprmLookupEdit* edit = LookupEdit();
    TprmListItem* item = Selected();
    if (!Accept || edit == nullptr || item == nullptr || item->Tag() == 0) return;
    edit->SetInfo(item->Text(), item->Tag());
    edit->DataChanged();
}
