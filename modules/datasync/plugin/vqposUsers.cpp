#include "modules/datasync/plugin/vqposUsers.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <initializer_list>

TvqposUsersForm::TvqposUsersForm()
    : vqposUsersGridOwned(rtl::New<TvqposUsersGrid>()), vqposUsersGrid(*vqposUsersGridOwned) {
    SetName("vqposUsersForm");
    SetCaption("المستخدمين");
    SetPosition(poMainFormCenter);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(640, 440);
    TopPanel.SetName("TopPanel");
    TopPanel.SetParent(this);
    TopPanel.SetBounds(0, 0, 640, 40);
    TopPanel.SetAlign(alTop);
    AccGroupsEdit.SetName("AccGroupsEdit");
    AccGroupsEdit.SetParent(&TopPanel);
    AccGroupsEdit.SetLabelStyle(elsLabel);
    AccGroupsEdit.SetLabelWidth(70);
    AccGroupsEdit.SetLabelText("المجموعه");
    AccGroupsEdit.SetBounds(8, 8, 320, 24);
    vqposUsersGrid.SetName("vqposUsersGrid");
    vqposUsersGrid.SetParent(this);
    vqposUsersGrid.SetAlign(alClient);
    if (TvqeSession* session = vqeSession())
        AccGroupsEdit.Lookup(session->UserOptions().GetAsInteger(vqposUsers::LastAccGroupOption));
    vqposUsersGrid.SetGroup(static_cast<Integer>(AccGroupsEdit.Data()));
    AccGroupsEdit.OnDataChanged = [this] { vqposUsersGrid.SetGroup(static_cast<Integer>(AccGroupsEdit.Data())); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(TopPanel, false);
}

TvqposUsersForm::~TvqposUsersForm() {
    BeforeDestruction();
    AccGroupsEdit.OnDataChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&AccGroupsEdit, &TopPanel, &vqposUsersGrid})
        control->SetParent(nullptr);
}

void TvqposUsersForm::DoParamsUpdated() {
    TvqeForm::DoParamsUpdated();
    BuildLinks();
}

void TvqposUsersForm::DoBuildLinks() {
    TvqeForm::DoBuildLinks();
    (void)RegisterToolLabel("ادوات");
    (void)RegisterToolLink("تعديل", [this](TToolLink*) { EditUserOptionsClick(); });
    (void)RegisterToolLink("تعديل البصمه", [this](TToolLink*) { EditFingersClick(); });
}

void TvqposUsersForm::EditUserOptionsClick() {
    vqposUsersGrid.EditCurrent();
}

void TvqposUsersForm::EditFingersClick() {
    const Integer row = vqposUsersGrid.CurRow();
    if (row < 0 || row >= vqposUsersGrid.RowCount()) return;
    TvqeSession* session = vqeSession();
    if (session == nullptr || !vqeDBCtrls::EditElmFingersProc()) return;
    vqeDBCtrls::EditElmFingersProc()(*session, vqposUsersGrid.Columns()->GetRowsTag(row));
}

void TvqposUsersForm::DoClose(TCloseAction& Action) {
    TvqeForm::DoClose(Action);
    const auto group = static_cast<Integer>(AccGroupsEdit.Data());
    vqposUsersGrid.SetGroup(0);
    if (TvqeSession* session = vqeSession()) session->UserOptions().SetAsInteger(vqposUsers::LastAccGroupOption, group);
}

TVqposAccInfoForm::TVqposAccInfoForm()
    : AccInfoGridOwned(rtl::New<TvqposAccInfoGrid>()), AccInfoGrid(*AccInfoGridOwned) {
    SetName("VqposAccInfoForm");
    SetCaption("النص");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(560, 420);
    AccInfoLbl.SetName("AccInfoLbl");
    AccInfoLbl.SetParent(this);
    AccInfoLbl.SetCaption(prmLangs::_("الحدود"));
    AccInfoLbl.SetBounds(8, 4, 200, 20);
    AccInfoGrid.SetName("AccInfoGrid");
    AccInfoGrid.SetParent(this);
    AccInfoGrid.SetBounds(8, 26, 544, 386);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
    if (vqeSession() != nullptr) AccInfoGrid.ReadData();
}

TVqposAccInfoForm::~TVqposAccInfoForm() {
    BeforeDestruction();
    if (!FWritten && vqeSession() != nullptr) {
        try {
            AccInfoGrid.WriteData();
        } catch (const std::exception& E) {
            prmClasses::LogWriteln(std::string("Cannot write the accounts' settings: ") + E.what());
        }
    }
    AccInfoLbl.SetParent(nullptr);
    AccInfoGrid.SetParent(nullptr);
}

bool TVqposAccInfoForm::CloseQuery() {
    if (!TdasForm::CloseQuery()) return false;
    AccInfoGrid.WriteData();
    FWritten = true;
    return true;
}
