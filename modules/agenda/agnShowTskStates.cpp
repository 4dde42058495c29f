// The list of a task's state items.

#include "modules/agenda/agnShowTskStates.h"
#include "modules/agenda/WriteTskStates.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

// Lists one task's state items in a read-only modal grid and follows the current row.
// DoShowTskStates makes the form and calls ReadData before ShowModal; ReadData fills the columns
// and keeps each item's key as its row's tag. A double click takes that tag to open the item, and
// a row change copies the row's note to the status bar. Both handlers are connected here and
// capture the form, so the destructor has to clear them again.
TagnShowTskStatesForm::TagnShowTskStatesForm()
    : TskStatesGridOwned(rtl::New<TvqeDblClickable<TvqGrid>>()), TskStatesGrid(*TskStatesGridOwned) {
    vqeDialogControls::Frame(*this, "agnShowTskStatesForm", agnShowTskStates::Caption, 640, 360, true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 338, 640, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Spring = true;
    TskStatesGrid.SetName("TskStatesGrid");
    TskStatesGrid.SetParent(this);
    TskStatesGrid.SetReadOnly(true);
    TskStatesGrid.SetRowSelect(true);
    TskStatesGrid.SetRowHeight(21);
    TskStatesGrid.SetBounds(0, 0, 640, 338);
    TskStatesGrid.SetAlign(alClient);
    auto column = [this](const char* vName, const char* vTitle, Integer vWidth) {
        return TprmCustomColumn::AutoCreate<TprmStringColumn>(&TskStatesGrid, vName, prmLangs::_(vTitle), vWidth, "");
    };
    DateCol = column("DateCol", "Date", 140);
    UserCol = column("UserCol", "User", 110);
    StateCol = column("StateCol", "State", 110);
    NoteCol = column("NoteCol", "Note", 260);
    TskStatesGrid.OnDblClick = [this] { TskStatesGridDblClick(); };
    TskStatesGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) { TskStatesGridRowChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnShowTskStatesForm::~TagnShowTskStatesForm() {
    BeforeDestruction();
    // The handlers hold this form, and the grid outlives the destructor's body as a member;
    // cleared, they cannot call into a form that is being taken down.
    TskStatesGrid.OnDblClick = nullptr;
    TskStatesGrid.OnRowChanged = nullptr;
    agnDBForms::Detach({&StatusBar, &TskStatesGrid});
}

void TagnShowTskStatesForm::ReadData(Int64 vTask) {
    TvqeSession* session = vqeSession();
    // Without a session or its transaction the grid and the status bar keep what they show.
    if (session == nullptr || session->Transaction() == nullptr) return;
    TSQLGather gather(TSQLName("TskItems"));
    gather.RegisterField({TSQLName("TstmID"), TSQLName("TstmState"), TSQLName("TstmNote"), TSQLName("TstmCreateDate"),
                          TSQLName("TksName")});
    gather.RegisterField(TSQLText("u.\"ElmName\""), {}, false, TSQLName("SesUserName"));
    // Every session's user, the ended ones too.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" ses on ses.\"SesID\" = \"TstmSession\""));
    gather.RegisterJoin(TSQLText("left join \"Users\" u on u.\"ElmID\" = ses.\"SesUser\""));
    // A left join, so an item whose state row is absent still appears.
    gather.RegisterJoin(TSQLText("left join \"TskStates\" on \"TksID\" = \"TstmState\""));
    gather.FilterNumber(TSQLName("TstmTask"), vTask);
    gather.RegisterOrder(TSQLName("TstmCreateDate"), true);
    // Settles equal times by the key: of items 7 and 8 written at the same moment, 8 stands above
    // 7.
    gather.RegisterOrder(TSQLName("TstmID"), true);
    const TManagedParamsArray rows = prmDB::LookupRows(*session->Transaction(), gather);
    {
        // The block ends this update before a row is selected below, so the selection falls on a
        // finished list.
        const prmGrids::TUpdateScope update(TskStatesGrid);
        TskStatesGrid.Clear();
        TskStatesGrid.SetActiveRow(-1);
        for (const TManagedParams& item : rows) {
            TManagedParams row = item;
            TskStatesGrid.ActivateNextRow();
            DateCol->SetAsString(agnDBForms::EnDashDateText(row.Find("TstmCreateDate").AsDateTime(), true));
            UserCol->SetAsString(row.Find("SesUserName").AsString());
            StateCol->SetAsString(row.Find("TksName").AsString());
            NoteCol->SetAsString(row.Find("TstmNote").AsString());
            // The key has no column of its own; TskStatesGridDblClick gets it back through CurTag.
            TskStatesGrid.Columns()->SetActiveTag(row.Find("TstmID").AsInt64());
        }
    }
    if (TskStatesGrid.RowCount() > 0) TskStatesGrid.SetCurRow(0);
    // Called directly, so the newest item's note is shown whether or not SetCurRow reports a
    // change. With no rows it returns without touching the status bar.
    TskStatesGridRowChanged();
}

void TagnShowTskStatesForm::TskStatesGridDblClick() {
    // A double click can also land on an empty list, where there is no tag to read.
    if (TskStatesGrid.RowCount() == 0 || TskStatesGrid.CurRow() < 0) return;
    const Int64 tag = TskStatesGrid.CurTag();
    // A tag of 0 names no item. The result is dropped, and the list is not read again after the
    // item's window closes.
    if (tag != 0) (void)WriteTskStates::DoShowTskState(tag);
}

void TagnShowTskStatesForm::TskStatesGridRowChanged() {
    const Integer row = TskStatesGrid.CurRow();
    // The grid may report a row that is not there, such as -1; GetText must not be asked for it.
    if (row < 0 || row >= TskStatesGrid.RowCount()) return;
    // A copy, so the cell keeps its line breaks.
    std::string note = NoteCol->GetText(row);
    // Each break character becomes one space and the length stays the same: a note with "\r\n"
    // between two words shows two spaces there.
    for (char& c : note)
        if (c == '\r' || c == '\n') c = ' ';
    StatusBar.SetText(0, note);
}

namespace agnShowTskStates {

bool DoShowTskStates(Int64 vTask) {
    if (vTask == 0) return false;
    auto* form = TprmForm::CreateModal<TagnShowTskStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->ReadData(vTask);
    return form->ShowModal() == mrOk;
}

} // namespace agnShowTskStates
