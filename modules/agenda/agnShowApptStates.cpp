// The list of an appointment's state items.

#include "modules/agenda/agnShowApptStates.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"

// Shows one appointment's state items in a read-only modal grid. DoShowApptStates makes the form,
// gives it empty parameters and calls ReadData before ShowModal, so the rows are in place when the
// window opens. ReadData joins each item to the user of its session and to the name of its state,
// then writes the cells as text through the column pointers. Those pointers are null until this
// constructor fills them, so the columns have to exist before anything is read.
TagnShowApptStatesForm::TagnShowApptStatesForm()
    : ApptStatesGridOwned(rtl::New<TvqGrid>()), ApptStatesGrid(*ApptStatesGridOwned) {
    vqeDialogControls::Frame(*this, "agnShowApptStatesForm", agnShowApptStates::Caption, 760, 360, true);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, 338, 760, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Spring = true;
    ApptStatesGrid.SetName("ApptStatesGrid");
    ApptStatesGrid.SetParent(this);
    ApptStatesGrid.SetReadOnly(true);
    ApptStatesGrid.SetRowSelect(true);
    ApptStatesGrid.SetRowHeight(21);
    ApptStatesGrid.SetBounds(0, 0, 760, 338);
    ApptStatesGrid.SetAlign(alClient);
    auto column = [this](const char* vName, const char* vTitle, Integer vWidth) {
        return TprmCustomColumn::AutoCreate<TprmStringColumn>(&ApptStatesGrid, vName, prmLangs::_(vTitle), vWidth, "");
    };
    CreateDateCol = column("CreateDateCol", "CreateDate", 140);
    UserCol = column("UserCol", "User", 100);
    StateCol = column("StateCol", "State", 100);
    NoteCol = column("NoteCol", "Note", 190);
    DateCol = column("DateCol", "Date", 90);
    FromTimeCol = column("FromTimeCol", "FromTime", 65);
    ToTimeCol = column("ToTimeCol", "ToTime", 65);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TagnShowApptStatesForm::~TagnShowApptStatesForm() {
    // Called here while the members still exist; after this body they are destroyed, and the base
    // class follows.
    BeforeDestruction();
    // The status bar and the grid are destroyed before the base class, so they leave the form
    // first and it is not left with dead children.
    agnDBForms::Detach({&StatusBar, &ApptStatesGrid});
}

void TagnShowApptStatesForm::ReadData(Int64 vAppointment) {
    TvqeSession* session = vqeSession();
    // Without a session or its transaction the list stays as it was: the return comes before
    // Clear.
    if (session == nullptr || session->Transaction() == nullptr) return;
    TSQLGather gather(TSQLName("AptsItems"));
    gather.RegisterField({TSQLName("AstmState"), TSQLName("AstmNote"), TSQLName("AstmCreateDate"),
                          TSQLName("AstmFromDate"), TSQLName("AstmToDate"), TSQLName("AptsName")});
    gather.RegisterField(TSQLText("u.\"ElmName\""), {}, false, TSQLName("SesUserName"));
    // Every session's user, the ended ones too.
    gather.RegisterJoin(TSQLText("left join \"Sessions\" ses on ses.\"SesID\" = \"AstmSession\""));
    // Left joins keep an item whose session, user or state row is absent; it still gets its line
    // in the list.
    gather.RegisterJoin(TSQLText("left join \"Users\" u on u.\"ElmID\" = ses.\"SesUser\""));
    gather.RegisterJoin(TSQLText("left join \"ApptStates\" on \"AptsID\" = \"AstmState\""));
    gather.FilterNumber(TSQLName("AstmAppointment"), vAppointment);
    // Read before the grid is touched, so a lookup that throws leaves the earlier rows standing.
    const TManagedParamsArray rows = prmDB::LookupRows(*session->Transaction(), gather);
    const prmGrids::TUpdateScope update(ApptStatesGrid);
    ApptStatesGrid.Clear();
    ApptStatesGrid.SetActiveRow(-1);
    for (const TManagedParams& item : rows) {
        // rows is const, so each pass works on its own copy for the Find calls.
        TManagedParams row = item;
        ApptStatesGrid.ActivateNextRow();
        CreateDateCol->SetAsString(agnDBForms::EnDashDateText(row.Find("AstmCreateDate").AsDateTime(), true));
        UserCol->SetAsString(row.Find("SesUserName").AsString());
        StateCol->SetAsString(row.Find("AptsName").AsString());
        NoteCol->SetAsString(row.Find("AstmNote").AsString());
        // The date comes from the start alone. A period from 23:30 to 00:15 the next day shows the
        // first day's date, then 23:30:00 and 00:15:00.
        DateCol->SetAsString(agnDBForms::EnDashDateText(row.Find("AstmFromDate").AsDateTime(), false));
        FromTimeCol->SetAsString(rtl::FormatDateTime("hh:nn:ss", row.Find("AstmFromDate").AsDateTime()));
        ToTimeCol->SetAsString(rtl::FormatDateTime("hh:nn:ss", row.Find("AstmToDate").AsDateTime()));
    }
}

namespace agnShowApptStates {

bool DoShowApptStates(Int64 vAppointment) {
    if (vAppointment == 0) return false;
    auto* form = TprmForm::CreateModal<TagnShowApptStatesForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->ReadData(vAppointment);
    return form->ShowModal() == mrOk;
}

} // namespace agnShowApptStates
