/*
 * Builds a form whose look-ups and check box mirror values of the database registry, above a grid
 * that loads and saves itself. LoadData fills the controls whenever the form's parameters change,
 * and CloseQuery calls SaveData when the form closes with OK. Both walk cUopIds side by side with
 * a local array of the three look-ups, so these lists must keep one order. MayChange is asked by
 * the seed before the screen opens, by DoParamsChanged for the OK button, and once more by
 * CloseQuery just before the write.
 */
#include "modules/accounting/plugin/vqaUserOptions.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cUopWidth = 560;
constexpr Integer cUopHeight = 400;
constexpr Integer cUopLabelWidth = 150;
// Four rows, 30 apart, and a gap: the last row starts at 8 + 30 * 3 = 98 and ends at 122, the grid
// starts at 132 and keeps 400 - 132 = 268 of the height.
constexpr Integer cUopGridTop = 4 * 30 + 12;

// The settings' look-up values by (section, name).
struct TUopSetting {
    const char* Section;
    const char* Name;
};
// The position matters: entry i is read into and written from edits[i] in LoadData and SaveData,
// so a new look-up goes into the same place in all three lists.
constexpr TUopSetting cUopIds[] = {{vqaUserOptions::AccOptionsSection, vqaUserOptions::DcgAddress},
                                   {vqaUserOptions::AccOptionsSection, vqaUserOptions::ContactsParent},
                                   {vqaUserOptions::AccOptionsSection, vqaUserOptions::AccParent}};

// Turns a session that exists but is not connected into null, so that callers have one test to
// make.
TvqeSession* uopSession() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() ? session : nullptr;
}

} // namespace

namespace vqaUserOptions {

// Without a connected session the answer is false, even for an administrator. The right is looked
// up under SeedName, so that text has to match the name the rights are stored under.
bool MayChange() {
    const TvqeSession* session = uopSession();
    if (session == nullptr) return false;
    const TUserItem* user = session->LoginUser();
    return (user != nullptr && user->IsAdmin) || session->IsAllow(std::string(SeedName), std::string(UpdatePrivilege));
}

} // namespace vqaUserOptions

// auoGrid is bound to the object auoGridOwned holds, which works because auoGridOwned is declared
// first and so is initialised first.
TvqaUserOptionsForm::TvqaUserOptionsForm() : auoGridOwned(rtl::New<TauoGrid>()), auoGrid(*auoGridOwned) {
    vqeDialogControls::Frame(*this, "vqaUserOptionsForm", vqaUserOptions::Caption, cUopWidth, cUopHeight, false);
    Integer row = 0;
    const auto place = [this, &row](auto& vEdit, const char* vName, const char* vLabel) {
        vEdit.SetName(vName);
        vEdit.SetParent(this);
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cUopLabelWidth);
        vEdit.SetLabelText(vLabel);
        vEdit.SetBounds(8, 8 + 30 * row, 400, 24);
        // The counter moves on only after the bounds are set, so row and tab order agree: look-ups
        // 0 to 2, check box 3, grid 4.
        vEdit.SetTabOrder(row++);
    };
    place(DcgAddressEdit, "DcgAddressEdit", "مجموعه واصفات العنوان");
    DcgAddressEdit.DcgGuid = "Accounts";
    place(ContactsParentEdit, "ContactsParentEdit", "دفتر جهات الاتصال");
    ContactsParentEdit.SetLeach(lchParents);
    place(AccParentEdit, "AccParentEdit", "دفتر الحسابات");
    AccParentEdit.SetLeach(lchParents);
    UseAccCyclesChk.SetName("UseAccCyclesChk");
    UseAccCyclesChk.SetParent(this);
    UseAccCyclesChk.SetCaption("استخدام الفترات الماليه");
    UseAccCyclesChk.SetBounds(8 + cUopLabelWidth, 8 + 30 * row, 250, 24);
    UseAccCyclesChk.SetTabOrder(row++);
    auoGrid.SetName("auoGrid");
    auoGrid.SetParent(this);
    auoGrid.SetCaption("المستخدمين");
    auoGrid.SetBounds(0, cUopGridTop, cUopWidth, cUopHeight - cUopGridTop);
    auoGrid.SetTabOrder(row);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TvqaUserOptionsForm::~TvqaUserOptionsForm() {
    // The controls are members and are destroyed before the base class part of the form, so they
    // are taken off it here, while both sides still exist.
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&DcgAddressEdit, &ContactsParentEdit, &AccParentEdit,
                                                              &UseAccCyclesChk, &auoGrid})
        control->SetParent(nullptr);
}

void TvqaUserOptionsForm::ClassEnumPrivileges(TSeedItem* /*vSeedItem*/, TCustomPrivileges* vPrivileges) {
    if (vPrivileges != nullptr) TPrivilege::Create(vPrivileges, std::string(vqaUserOptions::UpdatePrivilege));
}

void TvqaUserOptionsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TvqrForm::EnumPrivileges(vSeedItem, vPrivileges);
    ClassEnumPrivileges(vSeedItem, vPrivileges);
}

void TvqaUserOptionsForm::DoParamsChanged() {
    TvqrForm::DoParamsChanged();
    LoadData();
    if (TprmButton* ok = OKBtn()) ok->SetEnabled(vqaUserOptions::MayChange());
}

void TvqaUserOptionsForm::LoadData() {
    TvqeSession* session = uopSession();
    if (session == nullptr) return;
    auoGrid.LoadData();
    // The kinds the stored texts are read as: a whole number, a flag.
    const Variant whole(Integer(0));
    const Variant flag(false);
    TprmLookupEdit* edits[] = {&DcgAddressEdit, &ContactsParentEdit, &AccParentEdit};
    for (std::size_t i = 0; i < std::size(cUopIds); ++i) {
        // The index into cUopIds picks both the registry name and the edit that shows its value.
        const Variant id = session->ReadRegistryAs(cUopIds[i].Section, 0, cUopIds[i].Name, whole);
        edits[i]->SetData(id.AsInteger());
    }
    const Variant used = session->ReadRegistryAs(vqaUserOptions::SystemSection, 0, vqaUserOptions::UseAccCycles, flag);
    UseAccCyclesChk.SetChecked(used.AsBoolean());
}

void TvqaUserOptionsForm::SaveData() {
    TvqeSession* session = uopSession();
    if (session == nullptr || session->Transaction() == nullptr)
        throw Exception("Cannot save the accounting options: no database session");
    TprmLookupEdit* edits[] = {&DcgAddressEdit, &ContactsParentEdit, &AccParentEdit};
    // The grid and the settings are written inside one callback, so an exception from either
    // leaves it before the rest is written.
    prmDB::TRExecute(*session->Transaction(), [&] {
        auoGrid.SaveData();
        for (std::size_t i = 0; i < std::size(cUopIds); ++i)
            session->WriteRegistry(cUopIds[i].Section, 0, cUopIds[i].Name,
                                   Variant(static_cast<Integer>(edits[i]->Data())));
        session->WriteRegistry(vqaUserOptions::SystemSection, 0, vqaUserOptions::UseAccCycles,
                               Variant(UseAccCyclesChk.Checked()));
    });
}

bool TvqaUserOptionsForm::CloseQuery() {
    // The base class may veto first. After that, a close without OK passes with no check of
    // rights, as it stores nothing.
    if (!TvqrForm::CloseQuery()) return false;
    if (ModalResult() != mrOk) return true;
    if (!vqaUserOptions::MayChange()) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_("Access denied"));
        return false;
    }
    // An exception raised here leaves the method before it can return true.
    SaveData();
    return true;
}

void TvqaUserOptionsSeed::DoExecute(const std::shared_ptr<IMiscParams>& vParams, bool& vResult) {
    if (!vqaUserOptions::MayChange()) {
        (void)prmClasses::MsgBox()->MsgError(prmLangs::_("Access denied"));
        vResult = false;
        return;
    }
    TprmFormSeed::DoExecute(vParams, vResult);
}
