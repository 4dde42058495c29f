// The news list.

#include "modules/agenda/agnNews.h"
#include "modules/agenda/EditagnNews.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"

#include "framework/dbcontrols/prmDBCtrls.h"
#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "base/commons/kvFields.h"

namespace agnNews {

// Shows the news items of one GUID in a read-only grid and offers new, edit and delete on them. A
// parameter change stores the GUID and calls Reload, which queries the rows and keeps the NsdID of
// each in its row tag. The edit and delete handlers read that tag back through CurTag, so the tag
// is the only link between a visible row and its record. A saved edit or a confirmed delete ends
// in another Reload, so the grid is refilled from the database rather than patched in place.
TAskProc& AskEntry() {
    static TAskProc entry = [](const std::string& vQuestion) { return prmEngines::MsgYes(vQuestion); };
    return entry;
}

} // namespace agnNews

void TagnNewsGrid::CreateColumns() {
    TagnGrid::CreateColumns();
    TextCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "TextCol", "النص", 400, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmStringColumn>(this, "CodeCol", "Code", 80, "");
    PriorityCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(this, "PriorityCol", "الافضليه", 60, "");
    CreateDateCol = TprmCustomColumn::AutoCreate<TprmDateColumn>(this, "CreateDateCol", "تاريخ الانشاء", 120, "");
    IsActiveCol = TprmCustomColumn::AutoCreate<TprmBooleanColumn>(this, "IsActiveCol", "فعال", 50, "");
}

void TagnNewsGrid::DblClick() {
    TagnGrid::DblClick();
    if (OnDblClick) OnDblClick();
}

// NewsGrid is a reference to the object NewsGridOwned holds, and members are initialised in
// declaration order, so NewsGridOwned must stay declared before NewsGrid.
TagnNewsForm::TagnNewsForm() : NewsGridOwned(rtl::New<TagnNewsGrid>()), NewsGrid(*NewsGridOwned) {
    vqeDialogControls::Frame(*this, "agnNewsForm", agnNews::Caption, 760, 480, false);
    SetBiDiMode(bdRightToLeft);
    NewsGrid.SetName("NewsGrid");
    NewsGrid.SetParent(this);
    NewsGrid.SetBounds(0, 0, 760, 432);
    NewsGrid.SetReadOnly(true);
    NewsGrid.SetRowHeight(21);
    NewsGrid.OnDblClick = [this] { EditNews(); };
    vqeScreensLayout::PlaceButton(NewBtn, this, "NewBtn", "&جديد", {8, 442, 98, 470});
    NewBtn.OnClick = [this] { NewBtnClick(); };
    vqeScreensLayout::PlaceButton(EditBtn, this, "EditBtn", "&تعديل", {106, 442, 196, 470});
    EditBtn.OnClick = [this] { EditBtnClick(); };
    vqeScreensLayout::PlaceButton(DeleteBtn, this, "DeleteBtn", "ح&ذف", {204, 442, 294, 470});
    DeleteBtn.OnClick = [this] { DeleteBtnClick(); };
    agnDBForms::PlaceControl(CloseBtn, this, "CloseBtn", {662, 442, 752, 470});
    CloseBtn.SetCaption("اغلاق");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnNewsForm::~TagnNewsForm() {
    BeforeDestruction();
    // The handlers capture this, so they are cleared before the members and the form itself go
    // away.
    NewsGrid.OnDblClick = nullptr;
    for (TButton* button : {&NewBtn, &EditBtn, &DeleteBtn})
        button->OnClick = nullptr;
    // The controls are members and are destroyed before the base class destructor runs, so they
    // are detached while they still exist.
    agnDBForms::Detach({&NewsGrid, &NewBtn, &EditBtn, &DeleteBtn, &CloseBtn});
}

void TagnNewsForm::DoParamsChanged() {
    TvqeForm::DoParamsChanged();
    // Without parameters FGuid is emptied rather than left at the GUID of the list shown before.
    FGuid = Params() ? prmClasses::ParamAsString(Params()->ItemOfName("NewsGuid")) : std::string();
    Reload();
}

void TagnNewsForm::Reload() {
    // Taken before Clear, since the index has to survive the refill.
    const Integer position = NewsGrid.CurRow();
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    {
        const prmGrids::TUpdateScope update(NewsGrid);
        NewsGrid.Clear();
        // The grid is already cleared here, so without a transaction the form shows an empty list
        // instead of stale rows.
        if (transaction == nullptr) return;
        const std::string sql = "select * from \"NewsData\" where \"NsdGuid\" = ?NsdGuid order by \"NsdIsActive\" "
                                "desc, \"NsdPriority\" desc, \"NsdID\" desc";
        prmDBSQLHelper::Reading(*transaction, [&] {
            std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(sql);
            kvFields::WriteAsString(command->Param("NsdGuid"), FGuid);
            prmDBCtrls::RecentSQL(*command);
            Integer row = 0;
            for (bool more = command->Execute(true); more && !command->Done(); more = command->Next(), ++row) {
                NewsGrid.Columns()->GetForceRows(row)->SetTag(kvFields::ReadAsInt64(command->Field("NsdID")));
                NewsGrid.TextCol->GetForceCells(row)->SetAsString(kvFields::ReadAsString(command->Field("NsdText")));
                NewsGrid.CodeCol->GetForceCells(row)->SetAsString(
                    kvFields::ReadAsString(command->Field("NsdGroupCode")));
                NewsGrid.PriorityCol->GetForceCells(row)->SetAsInteger(
                    kvFields::ReadAsInteger(command->Field("NsdPriority")));
                NewsGrid.CreateDateCol->GetForceCells(row)->SetAsDateTime(
                    kvFields::ReadAsDateTime(command->Field("NsdCreateDate")));
                NewsGrid.IsActiveCol->GetForceCells(row)->SetAsBoolean(
                    kvFields::ReadAsBoolean(command->Field("NsdIsActive")));
            }
        });
    }
    // Restores the index, not the item: after deleting index 3 of 5 rows, the item that moved up
    // to 3 becomes current. After deleting index 4, only 4 rows remain and the position is not
    // restored.
    if (position >= 0 && position < NewsGrid.RowCount()) NewsGrid.SetCurRow(position);
}

void TagnNewsForm::EditNews(Int64 vID) {
    if (EditagnNews::DoEditNews(vID, FGuid)) Reload();
}

void TagnNewsForm::EditNews() {
    // An empty grid passes 0, so editing with no rows opens the card for a new item.
    EditNews(NewsGrid.RowCount() > 0 ? NewsGrid.CurTag() : 0);
}

void TagnNewsForm::DeleteBtnClick() {
    const Int64 id = NewsGrid.RowCount() > 0 ? NewsGrid.CurTag() : 0;
    if (id == 0) return;
    const agnNews::TAskProc& ask = agnNews::AskEntry();
    // An empty ask function counts as a No, so nothing is deleted without an explicit Yes.
    if (!ask || !ask(prmLangs::_(agnNews::DeleteQuestion))) return;
    agnDBForms::Agent().DeleteNews(id);
    Reload();
}
