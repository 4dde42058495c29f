#include "core/screens/vqeEditElmGroups.h"

#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/database/prmDBArrayText.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>

TvqeEditElmGroupsForm::TvqeEditElmGroupsForm()
    : FElmEdit(std::make_unique<TvqeElementsEdit>()), FGroupsList(rtl::New<TprmListBox>()) {
    SetName("vqeEditElmGroupsForm");
    SetCaption(std::string(vqeEditElmGroups::Caption));
    SetClientSize(360, 420);

    FElmEdit->SetName("ElmEdit");
    FElmEdit->SetParent(this);
    FElmEdit->SetLabelStyle(elsNone);
    FElmEdit->SetButtonStyle(ebsNone);
    FElmEdit->SetReadOnly(true);
    FElmEdit->SetAlignment(eaCenter);

    FGroupsList->SetName("GroupsList");
    FGroupsList->SetParent(this);
    FGroupsList->SetShowCheckBoxes(true);
    FGroupsList->SetItemHeight(26);
    FGroupsList->SetCaption(std::string(vqeEditElmGroups::GroupsCaption));
    FGroupsList->SetShowCaption(true);
    // The application's direction, before the side column is made on loading.
    if (Application()) SetBiDiMode(Application()->BiDiMode());
    PlaceControls();
}

TvqeEditElmGroupsForm::~TvqeEditElmGroupsForm() {
    BeforeDestruction();
    FGroupsList->SetParent(nullptr);
    FElmEdit->SetParent(nullptr);
}

void TvqeEditElmGroupsForm::PlaceControls() {
    constexpr Integer margin = 8, editHeight = 24;
    const Integer width = ClientWidth() - (SideControlsPanel() ? SideControlsPanel()->Width() : 0);
    const Integer left = SideControlsPanel() && !UseRightToLeftAlignment() ? SideControlsPanel()->Width() : 0;
    FElmEdit->SetBounds(left + margin, margin, std::max<Integer>(0, width - 2 * margin), editHeight);
    const Integer top = 2 * margin + editHeight;
    FGroupsList->SetBounds(left + margin, top, std::max<Integer>(0, width - 2 * margin),
                           std::max<Integer>(0, ClientHeight() - top - margin));
}

void TvqeEditElmGroupsForm::BiDiModeChanged() {
    TvqeForm::BiDiModeChanged();
    if (!FGroupsList) return;
    FElmEdit->SetBiDiMode(BiDiMode());
    FGroupsList->SetBiDiMode(BiDiMode());
    PlaceControls();
}

void TvqeEditElmGroupsForm::LoadGroups(const std::string& vTable, Int64 vElement) {
    FGuid = vTable;
    FElement = vElement;
    FElmEdit->SetTableName(vTable);
    FElmEdit->SetData(vElement);
    FGroupsList->BeginUpdate();
    const prmDBCtrls::TScopeEnd end([this] { FGroupsList->EndUpdate(); });
    FGroupsList->Clear();
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot list the groups of \"" + vTable + "\": no session");
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(std::string(vqeEditElmGroups::SelectSQL));
            kvFields::WriteAsInt64(Command.Param("Element"), vElement);
            kvFields::WriteAsString(Command.Param("Table"), vTable);
            for (bool row = Command.Execute(true); row && !Command.Done(); row = Command.Next()) {
                TprmListItem* item = FGroupsList->Items()->Add(kvFields::ReadAsString(Command.Field("EmgName")), {},
                                                               kvFields::ReadAsInt64(Command.Field("EmgID")));
                TkvcField* member = Command.Field("EmgItems");
                item->SetChecked(!member->GetIsNull() && kvFields::ReadAsBoolean(member));
            }
        },
        false);
    PlaceControls();
}

std::vector<Int64> TvqeEditElmGroupsForm::CheckedGroups() const {
    return FGroupsList->CheckedTags();
}

void TvqeEditElmGroupsForm::SaveGroups() {
    TkvcSQLTransaction* transaction = GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot save the groups of \"" + FGuid + "\": no session");
    TprmDBArrayText groups;
    for (const Int64 id : CheckedGroups())
        groups.Int(id);
    prmDB::TRExecute(
        *transaction,
        [&](TkvcSQLCommand& Command) {
            Command.SetSQLText(std::string(vqeEditElmGroups::UpdateSQL));
            kvFields::WriteAsString(Command.Param("Groups"), groups.Done());
            kvFields::WriteAsInt64(Command.Param("Element"), FElement);
            kvFields::WriteAsString(Command.Param("Table"), FGuid);
            (void)Command.Execute(false);
        },
        false);
}

bool DoEditElmGroups(const std::string& vTable, Int64 vElement) {
    // Every group would take the id 0, which names no element.
    if (vElement == 0) return false;
    auto* form = TprmForm::CreateModal<TvqeEditElmGroupsForm>();
    form->UpdateParams(prmClasses::MakeParams());
    // A list that cannot be read frees the dialog before the error goes on.
    struct TUnshown {
        TCustomForm* Form;
        ~TUnshown() {
            if (Form != nullptr) Application()->FreeForm(Form);
        }
    } unshown{form};
    form->LoadGroups(vTable, vElement);
    unshown.Form = nullptr;
    if (form->ShowModal() != mrOk) return false;
    form->SaveGroups();
    return true;
}
