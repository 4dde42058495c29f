// The list of memberships.

#include "modules/accounting/dialogs/vqaViewMemberships.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "framework/grids/prmGrids.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

using prmLangs::_;

// Shows the memberships of a database view in a grid within a modal form. DoViewMemberships
// creates the form, fills it through LoadData and then shows it, so the rows are there before the
// user sees the window. The form owns the grid through AcmpGridOwned, and AcmpGrid is a reference
// to the same object, so the owner must stay declared before the reference. The columns are
// created once here, while LoadData can run again and replaces the rows.
TvqaViewMembershipsForm::TvqaViewMembershipsForm()
    : AcmpGridOwned(rtl::New<TvqBrowseGrid>()), AcmpGrid(*AcmpGridOwned) {
    vqeDialogControls::Frame(*this, "vqaViewMembershipsForm", _(std::string(vqaViewMemberships::Caption)), 566, 326,
                             true);
    AcmpGrid.Dress(*this, 22);
    AcmpGrid.SetName("AcmpGrid");
    // The side column widens the form afterwards: the grid keeps its size.
    AcmpGrid.SetAnchors({akLeft, akTop});
    AcmpGrid.SetBounds(8, 8, 430, 310);
    IndexCol = TprmCustomColumn::AutoCreate<TprmIntegerColumn>(&AcmpGrid, "IndexCol", _("الترتيب"), 60, "");
    CodeCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&AcmpGrid, "CodeCol", _("الرمز"), 80, "");
    NameCol = TprmCustomColumn::AutoCreate<TprmDataColumn>(&AcmpGrid, "NameCol", _("الاسم"), 180, "");
    PointsCol = TprmCustomColumn::AutoCreate<TprmCurrencyColumn>(&AcmpGrid, "PointsCol", _("النقاط"), 100, "");
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaViewMembershipsForm::~TvqaViewMembershipsForm() {
    BeforeDestruction();
    // The grid is freed with the members, before the base form ends, so it must leave the form's
    // children first.
    AcmpGrid.SetParent(nullptr);
}

void TvqaViewMembershipsForm::LoadData() {
    // Holds the grid's update until the function returns, on the early return too.
    const prmGrids::TUpdateScope update(AcmpGrid);
    AcmpGrid.Clear();
    // With no active row, the first ActivateNextRow below starts at the top.
    AcmpGrid.SetActiveRow(-1);
    TvqeSession* session = vqeSession();
    // Without a session or transaction the grid stays empty, as the old rows are already cleared.
    if (session == nullptr || session->Transaction() == nullptr) return;
    TkvcSQLTransaction& transaction = *session->Transaction();
    const TprmLookupStatement statement{TSQLText("select * from \"viewMemberships\""), {}};
    prmDBSQLHelper::Reading(transaction, [&] {
        std::unique_ptr<TkvcSQLCommand> command = statement.Open(transaction);
        for (bool row = command->Execute(true); row && !command->Done(); row = command->Next()) {
            AcmpGrid.ActivateNextRow();
            const Integer id = kvFields::ReadAsInteger(command->Field("MshpID"));
            // The tag goes to the active row, so this must follow ActivateNextRow.
            AcmpGrid.Columns()->SetActiveTag(id);
            IndexCol->SetAsInteger(kvFields::ReadAsInteger(command->Field("MshpIndex")));
            // Code and name carry the membership's id next to their text; order and points are
            // plain values.
            CodeCol->SetDataInfo(id, kvFields::ReadAsString(command->Field("MshpCode")));
            NameCol->SetDataInfo(id, kvFields::ReadAsString(command->Field("MshpName")));
            PointsCol->SetAsCurrency(kvFields::ReadAsCurrency(command->Field("MshpPoints")));
        }
    });
    if (AcmpGrid.RowCount() > 0) AcmpGrid.SetCurRow(0);
}

namespace vqaViewMemberships {

bool DoViewMemberships() {
    auto* form = TprmForm::CreateModal<TvqaViewMembershipsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    form->LoadData();
    form->BuildLinks();
    return form->ShowModal() == mrOk;
}

} // namespace vqaViewMemberships
