// The browse form of the lookup edits, its paging grid and its loader thread.

#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmStrings.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkKeys.h"

#include <algorithm>

using namespace tkKeys;
using tkGraphics::RGB;

// ---- TvqBrowseGrid ---------------------------------------------------------------------

void TvqBrowseGrid::Created() {
    TprmGrid::Created();
    // The "Load More >>>" row is removed by the grid itself, read-only or not.
    SetCanForceDeleteRow(true);
}

void TvqBrowseGrid::DblClick() {
    TprmGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

void TvqBrowseGrid::DoResetCurrentPos(Integer& Row, Integer& Col) {
    TprmGrid::DoResetCurrentPos(Row, Col);
    Row = -1;
}

Int64 TvqBrowseGrid::CurrentTag() const {
    const Integer row = CurRow();
    return row >= 0 && row < RowCount() ? Columns()->GetRowsTag(row) : 0;
}

std::string TvqBrowseGrid::CurrentText(TprmCustomColumn& vCodeCol, TprmCustomColumn& vNameCol) {
    if (CurrentTag() == 0) return {};
    ActivateCurrentRow();
    return prmStrings::MergeCode(vCodeCol.AsString(), vNameCol.AsString());
}

void TvqBrowseGrid::Dress(TCustomForm& vForm, Integer vRowHeight) {
    SetName("_FindGrid");
    SetBiDiMode(vForm.BiDiMode());
    SetParent(&vForm);
    SetTabOrder(1);
    SetRowHeight(vRowHeight);
    SetFullWidth(true);
    SetRowSelect(true);
    SetReadOnly(true);
    SetSolid(true);
    SetSkinStyle(sknNone);
    SetShowFooter(false);
    SetShowIndicator(false);
    SetAutoScrollBars(false);
    SetAnchors({akLeft, akTop, akRight, akBottom});
    OnDblClick = [&vForm] { vForm.SetModalResult(mrOk); };
}

bool TvqBrowseGrid::FormKeyDown(TCustomForm& vForm, Word& Key, TShiftState Shift) {
    switch (Key) {
    case VkReturn:
        vForm.SetModalResult(mrOk);
        break;
    case VkEscape:
        vForm.SetModalResult(mrCancel);
        break;
    case VkPageUp:
    case VkPageDown:
    case VkUp:
    case VkDown:
        ProcessKey(Key, Shift);
        break;
    default:
        return false;
    }
    Key = 0;
    return true;
}

void TvqBrowseGrid::FetchFinished(Integer vCount, const TStopwatch& vWatch) {
    SetRows(vCount);
    UpdateScrollBars();
    Invalidate();
    if (vCount > 0 && CurRow() < 0) SetCurRow(0);
    // The thread's own stopwatch, not the logger's stack: a fetch stopped
    // early leaves no tick behind.
    if (prmClasses::IsDebugMode())
        if (TLogger* logger = prmClasses::Log()) logger->TickMessage(vWatch.Elapsed(), "BrowseThread");
}

Integer TvqBrowseGrid::PageSize() {
    return std::max<Integer>(GetCompletedRows(), 1) + 1;
}

void TvqBrowseGrid::Reload() {
    const prmGrids::TUpdateScope update(*this);
    Clear();
    SetRows(0);
    SetActiveRow(-1);
    FOffset = 0;
    FEOF = false;
    LoadNext();
    SetTopIndex(0);
    ResetCurrentPos();
}

void TvqBrowseGrid::LoadNext() {
    if (FEOF) return;
    const Integer count = PageSize();
    Integer loaded = 0;
    // The page is logged also when reading it raised.
    struct TPageLog {
        Integer& Loaded;
        ~TPageLog() { prmClasses::LogEndTick("Load [%d] Items", {Loaded}); }
    };
    prmClasses::LogBeginTick();
    {
        const TPageLog log{loaded};
        FOffset += count;
        loaded = LoadItems(FOffset - count, count);
    }
}

Integer TvqBrowseGrid::LoadItems(Integer vOffset, Integer vCount) {
    TprmLookupEdit* edit = FForm != nullptr ? FForm->LookupEdit() : nullptr;
    TkvcSQLTransaction* transaction = edit != nullptr ? edit->Transaction() : nullptr;
    if (transaction == nullptr) return 0;
    const TprmLookupStatement statement = edit->GetBrowseSQL(FForm->FindText(), vOffset, vCount);
    std::unique_ptr<TkvcSQLCommand> command = statement.Open(*transaction);
    const prmGrids::TUpdateScope update(*this);
    Integer loaded = 0;
    // The end until a full page came: also when the statement fails.
    FEOF = true;
    prmDBSQLHelper::Reading(*transaction, [&] {
        SetActiveRow(RowCount() - 1);
        for (bool row = command->Execute(true); row; row = command->Next()) {
            ActivateNextRow();
            FForm->RegisterItem(*command, ActiveRow());
            ++loaded;
        }
    });
    if (loaded >= vCount) {
        FEOF = false;
        ActivateNextRow();
        Columns()->SetActiveTag(LoadMoreTag);
        if (FMoreColumn != nullptr) FMoreColumn->SetAsString(std::string(LoadMoreText));
    }
    return loaded;
}

void TvqBrowseGrid::DoRowChanged(Integer OldRow, Integer NewRow) {
    TprmGrid::DoRowChanged(OldRow, NewRow);
    if (NewRow >= 0 && NewRow < RowCount() && Columns()->GetRowsTag(NewRow) == LoadMoreTag) {
        const prmGrids::TUpdateScope update(*this);
        DeleteRow(NewRow);
        LoadNext();
    }
    if (TprmLookupEdit* edit = FForm != nullptr ? FForm->LookupEdit() : nullptr) {
        // A form's first rows come here before any row is current: row 0 then.
        const Integer row = CurRow() >= 0 ? CurRow() : NewRow;
        const Int64 tag = row >= 0 && row < RowCount() ? Columns()->GetRowsTag(row) : 0;
        edit->SetData(tag == LoadMoreTag ? 0 : tag);
    }
}

// ---- TvqBrowseForm ---------------------------------------------------------------------

TvqBrowseForm::TvqBrowseForm() = default;

TvqBrowseForm::~TvqBrowseForm() {
    EndThread();
    if (FFindEdit) FFindEdit->OnChange = nullptr;
    if (FTimer) FTimer->OnTimer = nullptr;
    if (FGrid) FGrid->OnDblClick = nullptr;
}

void TvqBrowseForm::InitControls() {
    SetName("_BrowseForm");
    SetCaption(prmLangs::_("بحث"));
    SetClientSize(600, 800);
    SetColor(clWhite);
    SetPosition(poScreenCenter);
    SetParentFont(true);

    FTimer = vqClasses::NewSearchDelay([this] { OnTimer(); });

    FFindEdit = vqClasses::NewFindEdit(*this);
    TprmEdit& edit = *FFindEdit;
    edit.SetBounds(0, 0, 600, 26);
    edit.SetHint(prmLangs::_("بحث"));
    edit.SetLabelStyle(elsNone);
    edit.SetBorderColor(RGB(244, 164, 96));
    edit.SetParentFont(true);
    edit.SetAlign(alTop);

    FGrid = rtl::New<TvqBrowseGrid>(this);
    TvqBrowseGrid& grid = *FGrid;
    grid.Dress(*this, 26);
    grid.SetScrollBars(TprmCustomScrollControl::ssNone);
    grid.SetParentFont(true);
    grid.SetAlign(alClient);

    FNumberCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&grid, "_NumberCol", "#", 40, "");
    FCodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_CodeCol", prmLangs::_("الرمز"), 100, "");
    FNameCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_NameCol", prmLangs::_("الاسم"), 300, "");
    FParentCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(&grid, "_ParentCol", prmLangs::_("الاب"), 200, "");
    grid.SetMoreColumn(FNameCol);
}

void TvqBrowseForm::SetLookupEdit(TprmLookupEdit* Value) {
    FLookupEdit = Value;
    std::string text;
    if (FLookupEdit != nullptr) {
        text = rtl::Trim(FLookupEdit->LookupText(true));
        if (text.empty()) text = rtl::Trim(FLookupEdit->GetNamePart());
    }
    FFindText = text;
    FFindEdit->OnChange = nullptr;
    FFindEdit->SetText(FFindText);
    FFindEdit->SetSelStart(static_cast<Integer>(rtl::Utf16Length(FFindText)));
    FFindEdit->OnChange = [this] { OnEditChange(); };
    const bool hasCode = FLookupEdit != nullptr && !FLookupEdit->CodeField.empty();
    const bool hasParent = FLookupEdit != nullptr && !FLookupEdit->ParentField.empty();
    FCodeCol->SetVisible(FCodeCol->Visible() && hasCode);
    FParentCol->SetVisible(FParentCol->Visible() && hasParent);
    FindNow();
}

void TvqBrowseForm::OnEditChange() {
    SetFindText(rtl::Trim(FFindEdit->Text()));
}

void TvqBrowseForm::SetFindText(const std::string& Value) {
    vqClasses::RestartSearchDelay(*FTimer, FFindText, Value);
}

void TvqBrowseForm::OnTimer() {
    FindNow();
    FTimer->SetEnabled(false);
}

void TvqBrowseForm::FindNow() {
    FTimer->SetEnabled(false);
    FGrid->Reload();
}

Int64 TvqBrowseForm::Data() const {
    return FGrid->CurrentTag();
}

std::string TvqBrowseForm::Text() {
    return FGrid->CurrentText(*FCodeCol, *FNameCol);
}

void TvqBrowseForm::RegisterItem(TkvcSQLCommand& CMD, Integer Index) {
    const TprmLookupEdit* edit = FLookupEdit;
    FGrid->SetActiveRow(Index);
    if (edit != nullptr) {
        FGrid->Columns()->SetActiveTag(CMD.Field(edit->KeyField)->GetAsInt64());
        FNumberCol->SetAsInteger(Index + 1);
        FNameCol->SetAsString(CMD.Field(edit->NameField)->GetAsString());
        if (!edit->CodeField.empty()) FCodeCol->SetAsString(CMD.Field(edit->CodeField)->GetAsString());
        if (!edit->ParentField.empty()) FParentCol->SetAsString(CMD.Field("PrntName")->GetAsString());
    }
    if (Index == 1) FGrid->RowChangeHandling(0, 0);
    DoRegisterItem(CMD, Index);
}

void TvqBrowseForm::StartThread() {
    EndThread();
    FBrowseThread = rtl::New<TvqBrowseThread>(this);
}

void TvqBrowseForm::EndThread() {
    if (!FBrowseThread) return;
    FBrowseThread->TerminateAndWait();
    FBrowseThread.reset();
}

void TvqBrowseForm::KeyDown(Word& Key, TShiftState Shift) {
    if (!FGrid->FormKeyDown(*this, Key, Shift)) TvqAutoForm::KeyDown(Key, Shift);
}

bool TvqBrowseForm::CloseQuery() {
    const bool result = TvqAutoForm::CloseQuery();
    EndThread();
    return result;
}

std::string TvqBrowseForm::DefaultsProfileName() {
    if (FLookupEdit == nullptr) return {};
    return rtl::Format("%s.%s", {FLookupEdit->ClassName(), "Defaults"});
}

void TvqBrowseForm::DoShow() {
    TvqAutoForm::DoShow();
    LoadDefaults(false);
}

// ---- TvqBrowseThread -------------------------------------------------------------------

TvqBrowseThread::TvqBrowseThread(TvqBrowseForm* vForm) : TThread(false), FForm(vForm) {
    TvqBrowseGrid& grid = *FForm->Grid();
    grid.Clear();
    grid.SetRows(0);
    grid.SetActiveRow(-1);
    TprmLookupEdit* edit = FForm->LookupEdit();
    TkvcSQLTransaction* transaction = edit != nullptr ? edit->Transaction() : nullptr;
    if (transaction == nullptr) return;
    const TprmLookupStatement statement = edit->GetBrowseSQL(FForm->FindText(), 0, 0);
    FCMD = statement.Open(*transaction);
    prmDBSQLHelper::Reading(*transaction, [this] { FHasRow = FCMD->Execute(true); });
}

TvqBrowseThread::~TvqBrowseThread() {
    // The worker may still wait on a synchronised step: it ends before the command goes.
    TerminateAndWait();
    FCMD.reset();
}

void TvqBrowseThread::Execute() {
    vqClasses::PaceRows(*this, [this] { return Step(); },
                        [this] { FForm->Grid()->FetchFinished(FCount, FWatch); });
}

bool TvqBrowseThread::Step() {
    if (!FHasRow) return false;
    FForm->RegisterItem(*FCMD, FCount);
    ++FCount;
    FHasRow = FCMD->Next();
    return true;
}

// ---- helpers -----------------------------------------------------------------------------

namespace vqClasses {

std::unique_ptr<TTimer> NewSearchDelay(std::function<void()> vOnTimer) {
    auto timer = std::make_unique<TTimer>();
    timer->SetEnabled(false);
    timer->SetInterval(300);
    timer->OnTimer = std::move(vOnTimer);
    return timer;
}

std::unique_ptr<TprmEdit> NewFindEdit(TCustomForm& vForm) {
    auto edit = std::make_unique<TprmEdit>();
    edit->SetName("_FindEdit");
    edit->SetBiDiMode(vForm.BiDiMode());
    edit->SetParent(&vForm);
    edit->SetLabelText(prmLangs::_("بحث"));
    edit->SetTabOrder(0);
    edit->SetText({});
    return edit;
}

void RestartSearchDelay(TTimer& vTimer, std::string& vFindText, const std::string& vValue) {
    if (vValue == vFindText) return;
    vFindText = vValue;
    vTimer.SetEnabled(false);
    vTimer.SetEnabled(true);
}

void PaceRows(TThread& vThread, const std::function<bool()>& vStep, const std::function<void()>& vFinish) {
    while (!vThread.Terminated()) {
        bool more = false;
        // A fetch stopped meanwhile hands over nothing more.
        TThread::Synchronize([&] { more = !vThread.Terminated() && vStep(); });
        if (!more) break;
    }
    if (!vThread.Terminated()) TThread::Synchronize(vFinish);
}

} // namespace vqClasses
