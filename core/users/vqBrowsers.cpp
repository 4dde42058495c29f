// The lookup popup and its fetch thread.

#include "core/users/vqBrowsers.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"
#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkKeys.h"

using namespace tkKeys;

// ---- TvqLookupFrom ---------------------------------------------------------------------

TvqLookupFrom::TvqLookupFrom() = default;

// The worker writes into the grid through the form, so it is ended before anything else. The
// handlers are then cleared because those set here capture this and must not run during
// destruction. The null checks cover a form whose InitControls never ran.
TvqLookupFrom::~TvqLookupFrom() {
    EndThread();
    if (FFindEdit) FFindEdit->OnChange = nullptr;
    if (FTimer) FTimer->OnTimer = nullptr;
    if (FGrid) FGrid->OnDblClick = nullptr;
}

void TvqLookupFrom::InitControls() {
    SetName("_BrowseForm");
    SetCaption(prmLangs::_("بحث"));
    SetClientSize(500, 400);
    SetColor(clWhite);
    SetPosition(poScreenCenter);

    // The timer comes before the edit because a change of the edit's text reaches SetFindText,
    // which dereferences the timer.
    FTimer = vqClasses::NewSearchDelay([this] { OnTimer(); });

    FFindEdit = vqClasses::NewFindEdit(*this);
    TprmEdit& edit = *FFindEdit;
    // The edit lies under the grid in the 400 high client area: the grid covers 1 to 376 and the
    // edit 377 to 398. A change to one height has to be matched in the other.
    edit.SetBounds(1, 377, 498, 21);
    edit.SetAnchors({akLeft, akRight, akBottom});
    edit.SetLabelStyle(static_cast<TLabelStyle>(0));
    edit.OnChange = [this] { OnEditChange(); };

    FGrid = rtl::New<TvqBrowseGrid>();
    TvqBrowseGrid& grid = *FGrid;
    grid.Dress(*this, 23);
    grid.SetBounds(1, 1, 498, 375);
    // The whole result is listed: a vertical bar to reach it; the columns share the width.
    grid.SetScrollBars(TprmCustomScrollControl::ssVertical);

    FCodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_CodeCol", prmLangs::_("الرمز"), 100, "");
    FNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_NameCol", prmLangs::_("الاسم"), 300, "");
    FParentCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_ParentCol", prmLangs::_("الاب"), 200, "");
    grid.SetMoreColumn(FNameCol);
}

// Needs InitControls to have run, since the fetch started at the end uses the timer and the grid.
// The transaction is kept as a plain pointer and must outlive the fetches. Code, parent, find
// field and filter may be empty. The find text is not reset, so it also applies to the new table.
void TvqLookupFrom::SetLookupInfo(TkvcSQLTransaction* vTransaction, const std::string& vTableName,
                                  const std::string& vKeyFld, const std::string& vNameFld,
                                  const std::string& vCodeFld, const std::string& vParentFld,
                                  const std::string& vFindFld, const std::string& vWhere) {
    FTransaction = vTransaction;
    FTableName = vTableName;
    FKeyFld = vKeyFld;
    FNameFld = vNameFld;
    FCodeFld = vCodeFld;
    FParentFld = vParentFld;
    FFindFld = vFindFld;
    FWhere = vWhere;
    // Comes last because the new thread copies these fields when it is constructed.
    FindNow();
}

namespace {

// "(F like ?Word1 escape '\' and F like ?Word2 escape '\' ...)".
TSQLText EveryWordIn(const TSQLGather& vGather, const std::string& vField, size_t vWords) {
    const TSQLText field = vGather.DBName(TSQLName(vField));
    TSQLText condition;
    // Numbering starts at 1 to match the parameter names made in FetchStatement. The count must be
    // at least 1, as zero words would give an empty pair of brackets.
    for (size_t i = 0; i < vWords; ++i) {
        if (i > 0) condition = condition + " and ";
        condition = condition + field + " like " + TSQLText::Trusted("?Word" + std::to_string(i + 1)) +
                    prmDBSQLHelper::EscapeClause(vGather);
    }
    return "(" + condition + ")";
}

} // namespace

// Builds the select from the form's fields and the typed words. For the words ab and cd, Word1 is
// %ab% and Word2 is %cd%; the typed text travels as parameters, and just the numbered names enter
// the SQL.
TprmLookupStatement TvqLookupFrom::FetchStatement() const {
    TprmLookupStatement statement;
    TSQLGather gather{TSQLName(FTableName)};
    gather.RegisterField(TSQLName(FKeyFld), true);
    for (const std::string* field : {&FNameFld, &FCodeFld, &FParentFld})
        if (!field->empty()) gather.RegisterField(TSQLName(*field));
    // The fixed filter is the program's own SQL, never the user's.
    if (!FWhere.empty()) gather.FilterCustom(TSQLText::Trusted(FWhere), "and");
    const std::vector<std::string> words = prmSQL::SQLExtractParts(FFindText);
    if (!words.empty()) {
        for (size_t i = 0; i < words.size(); ++i)
            statement.Params.emplace_back("Word" + std::to_string(i + 1),
                                          "%" + prmDBSQLHelper::EscapeLike(words[i]) + "%");
        // A find field replaces the search in name and code. Without one, a single field must hold
        // all the words: ab in the code and cd in the name is no match.
        if (!FFindFld.empty()) {
            gather.FilterCustom(EveryWordIn(gather, FFindFld, words.size()), "and");
        } else {
            TSQLText condition = EveryWordIn(gather, FNameFld, words.size());
            if (!FCodeFld.empty()) condition = condition + " or " + EveryWordIn(gather, FCodeFld, words.size());
            // The outer brackets keep the "or" together; without them it would bind more loosely
            // than the "and" that joins the fixed filter, and rows outside that filter would come
            // through.
            gather.FilterCustom("(" + condition + ")", "and");
        }
    }
    // The parent is looked up in the same table by its key. The fixed filter is not part of this
    // subquery, so a parent outside it still gives its name, and the left join keeps rows that
    // have no parent.
    if (!FParentFld.empty()) {
        gather.RegisterWithStatement("\"ParentsCTE\" (\"PrntID\", \"PrntName\") as (Select " +
                                     prmSQL::GDBName(TSQLName(FKeyFld)) + ", " + prmSQL::GDBName(TSQLName(FNameFld)) +
                                     " from " + prmSQL::GDBName(TSQLName(FTableName)) + ")");
        gather.RegisterField(TSQLName("\"PrntName\""));
        gather.RegisterJoin("left join \"ParentsCTE\" on \"PrntID\" = " + prmSQL::GDBName(TSQLName(FParentFld)));
    }
    // In name order, as the browse form lists them.
    gather.RegisterOrder(TSQLName(FNameFld), false);
    statement.SQL = gather.MakeSelectSQL();
    return statement;
}

// Starts no fetch itself: typing restarts the delay, and the search runs from OnTimer.
void TvqLookupFrom::SetFindText(const std::string& Value) {
    vqClasses::RestartSearchDelay(*FTimer, FFindText, Value);
}

void TvqLookupFrom::OnEditChange() {
    SetFindText(FFindEdit->Text());
}

void TvqLookupFrom::OnTimer() {
    FindNow();
    FTimer->SetEnabled(false);
}

// Stops the delay first, so a pending tick does not repeat this search. The thread is created
// last, when the grid is empty and has no active row.
void TvqLookupFrom::FindNow() {
    FTimer->SetEnabled(false);
    // The running fetch ends first, so none of its rows reaches the new list.
    EndThread();
    FGrid->Clear();
    FGrid->SetRows(0);
    FGrid->SetActiveRow(-1);
    FBrowseThread = rtl::New<TvqLookupThread>(this);
}

// Does nothing without a thread, so it can be called repeatedly. The caller blocks until the
// worker has ended, and just then is the object released.
void TvqLookupFrom::EndThread() {
    if (!FBrowseThread) return;
    FBrowseThread->TerminateAndWait();
    FBrowseThread.reset();
}

// The tag is the key value that the thread's Add stored with the row.
Int64 TvqLookupFrom::Data() const {
    return FGrid->CurrentTag();
}

std::string TvqLookupFrom::Text() {
    return FGrid->CurrentText(*FCodeCol, *FNameCol);
}

// The grid sees the key first; Key is passed by reference, so the base class gets whatever the
// grid left in it.
void TvqLookupFrom::KeyDown(Word& Key, TShiftState Shift) {
    FGrid->FormKeyDown(*this, Key, Shift);
    TvqAutoForm::KeyDown(Key, Shift);
}

// The fetch ends even when the base class refuses the close; the form then keeps the rows listed
// so far.
bool TvqLookupFrom::CloseQuery() {
    const bool result = TvqAutoForm::CloseQuery();
    EndThread();
    return result;
}

// ---- TvqLookupThread -------------------------------------------------------------------

TvqLookupThread::TvqLookupThread(TvqLookupFrom* vForm)
    : TThread(false), FForm(vForm), FTableName(vForm->FTableName), FKeyFld(vForm->FKeyFld),
      FNameFld(vForm->FNameFld), FCodeFld(vForm->FCodeFld), FParentFld(vForm->FParentFld),
      FFindFld(vForm->FFindFld), FFindText(vForm->FFindText), FWhere(vForm->FWhere) {
    // This runs in the thread that called FindNow. The copies made above matter because
    // SetLookupInfo overwrites the form's fields while an earlier worker may still be reading rows
    // under the old names.
    TkvcSQLTransaction* transaction = FForm->FTransaction;
    if (transaction == nullptr || FTableName.empty()) return;
    const TprmLookupStatement statement = FForm->FetchStatement();
    FCMD = statement.Open(*transaction);
    // The answer of Execute tells whether a first row is waiting, which is what Add tests before
    // it reads.
    prmDBSQLHelper::Reading(*transaction, [this] { FHasRow = FCMD->Execute(true); });
}

TvqLookupThread::~TvqLookupThread() {
    // The worker may still wait on a synchronised row: it ends before the command goes.
    TerminateAndWait();
    FCMD.reset();
}

void TvqLookupThread::Execute() {
    vqClasses::PaceRows(*this, [this] { return Add(); },
                        [this] { FForm->FGrid->FetchFinished(FCount, FWatch); });
}

// Handles one row, then moves on. The answer concerns the row just written, not the next one: two
// rows give true, true and then false.
bool TvqLookupThread::Add() {
    if (!FHasRow) return false;
    TkvcSQLCommand& command = *FCMD;
    FID = command.Field(FKeyFld)->GetAsInt64();
    FName = command.Field(FNameFld)->GetAsString();
    // PrntName is in the select just when there is a parent field, so it must not be asked for
    // otherwise.
    FParent = FParentFld.empty() ? std::string() : command.Field("PrntName")->GetAsString();
    FCode = FCodeFld.empty() ? std::string() : command.Field(FCodeFld)->GetAsString();
    FText = FCodeFld.empty() ? FName : prmStrings::MergeCode(FCode, FName);

    TvqBrowseGrid& grid = *FForm->FGrid;
    // The writes below name no row: they go to the active one, so it is set first. FCount is still
    // the index of this row and is raised after the cells are filled.
    grid.SetActiveRow(FCount);
    FForm->FNameCol->SetAsString(FName);
    grid.Columns()->SetActiveTag(FID);
    if (!FCodeFld.empty()) FForm->FCodeCol->SetAsString(FCode);
    if (!FParentFld.empty()) FForm->FParentCol->SetAsString(FParent);
    ++FCount;
    FHasRow = command.Next();
    return true;
}
