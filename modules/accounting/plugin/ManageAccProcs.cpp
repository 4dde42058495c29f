/*
 * Builds a window around one grid of records, with a name filter above it and command buttons
 * below. The new, edit and delete handlers do no data work themselves: each checks the user's
 * right, then passes the command to the grid. FAcc decides how the grid is restricted: at 0 the
 * filter text does it, otherwise the account id from the parameters does and the filter is locked.
 * Rights and account are applied when the parameters arrive, not in the constructor.
 */
#include "modules/accounting/plugin/ManageAccProcs.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cMapWidth = 1000;
constexpr Integer cMapHeight = 506;
// The buttons start at 506 - 42 = 464. The grid starts at 40 and is 464 - 48 = 416 high, so it
// ends at 456, 8 above them.
constexpr Integer cMapButtonsTop = cMapHeight - 42;

} // namespace

// FAccProcsGrid is declared ahead of the reference AccProcsGrid, so the grid exists when the
// reference binds to it; members are initialised in declaration order, whatever the order of this
// list.
TManageAccProcsForm::TManageAccProcsForm()
    : FAccProcsGrid(rtl::New<TvqaAccProcsGrid>()), AccProcsGrid(*FAccProcsGrid) {
    vqeDialogControls::Frame(*this, "ManageAccProcsForm", _(std::string(ManageAccProcs::Caption)), cMapWidth,
                             cMapHeight, false);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(100);
    FilterEdit.SetLabelText("تصفيه");
    FilterEdit.SetBounds(8, 8, 460, 24);
    // With an account set, the text is just a label for it: a name filter on top of the id
    // restriction must not come from it.
    FilterEdit.OnHitChange = [this] {
        if (FAcc == 0) AccProcsGrid.SetFilterName(FilterEdit.Text());
    };
    AccProcsGrid.SetName("AccProcsGrid");
    AccProcsGrid.SetParent(this);
    AccProcsGrid.SetCaption("النماذج");
    AccProcsGrid.SetRowSelect(true);
    AccProcsGrid.SetBounds(8, 40, cMapWidth - 16, cMapButtonsTop - 48);
    struct TPlace {
        TButton* Button;
        const char* Name;
        const char* Caption;
    };
    const TPlace places[] = {
        {&NewBtn, "NewBtn", "&جديد"}, {&EditBtn, "EditBtn", "&تعديل"}, {&DeleteBtn, "DeleteBtn", "ح&ذف"}};
    Integer left = 8;
    for (const TPlace& place : places) {
        vqeScreensLayout::PlaceButton(*place.Button, this, place.Name, place.Caption,
                                      {left, cMapButtonsTop, left + 90, cMapButtonsTop + 32});
        left += 96;
    }
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", "اغلاق",
                                  {cMapWidth - 98, cMapButtonsTop, cMapWidth - 8, cMapButtonsTop + 32});
    CloseBtn.SetCancel(true);
    NewBtn.OnClick = [this] { NewClick(); };
    EditBtn.OnClick = [this] { EditClick(); };
    DeleteBtn.OnClick = [this] { DeleteClick(); };
    CloseBtn.OnClick = [this] { Close(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members and die before the base form does, so they are detached here while both
// sides still exist. Handlers that capture this are cleared first.
TManageAccProcsForm::~TManageAccProcsForm() {
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    for (TButton* button : {&NewBtn, &EditBtn, &DeleteBtn, &CloseBtn})
        button->OnClick = nullptr;
    for (TControl* control :
         std::initializer_list<TControl*>{&FilterEdit, &AccProcsGrid, &NewBtn, &EditBtn, &DeleteBtn, &CloseBtn})
        control->SetParent(nullptr);
}

void TManageAccProcsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // Adds just the names the base has not already listed, so none appears twice. They must match
    // the names passed to IsAllow below.
    for (const char* name : {"Insert", "Update", "Delete"})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

void TManageAccProcsForm::DoParamsUpdated() {
    TvqrForm::DoParamsUpdated();
    NewBtn.SetEnabled(IsAllow("Insert"));
    EditBtn.SetEnabled(IsAllow("Update"));
    AccProcsGrid.SetAllowEdit(IsAllow("Update"));
    DeleteBtn.SetEnabled(IsAllow("Delete"));
    const std::shared_ptr<IMiscParams>& params = Params();
    const Integer account = params ? static_cast<Integer>(prmClasses::ParamAsInt64(params->ItemOfName("ID"))) : 0;
    if (account == 0) return;
    // Set before the filter text changes, so that a change event raised by SetText finds FAcc
    // nonzero and leaves the grid alone.
    FAcc = account;
    TvqeSession* session = GetSession();
    // Without a session the filter shows an empty name, but the grid is still restricted by the
    // id.
    const std::string name = session != nullptr ? session->LookupElmName(account) : std::string();
    FilterEdit.SetText(name);
    FilterEdit.SetEnabled(false);
    // Only that account's records, by its id: another account's name may
    // contain its name.
    AccProcsGrid.SetAccount(account);
}

// Public like the other two commands, so the right is checked here as well as through the button's
// enabled state. FAcc is 0 when no account was given.
void TManageAccProcsForm::NewClick() {
    if (!IsAllow("Insert")) return;
    AccProcsGrid.NewAccProc(FAcc);
}

void TManageAccProcsForm::EditClick() {
    if (!IsAllow("Update")) return;
    AccProcsGrid.EditSelected();
}

void TManageAccProcsForm::DeleteClick() {
    if (!IsAllow("Delete")) return;
    if (!prmClasses::MsgBox()->MsgYes(_(std::string(ManageAccProcs::MsgDeleteSelected)))) return;
    AccProcsGrid.DeleteSelected();
}
