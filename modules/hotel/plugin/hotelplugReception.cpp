/*
 * Shows the reception plan of rooms over a period and registers bookings on it. The filter, the
 * two view switches and the moves between periods all end in Reload, which sends the whole set of
 * parameters to the plan. The tool links are the way to those switches and moves, to registering a
 * booking through RegisterClick, and to the plan's own room menus. The reception kind for the plan
 * is chosen once, when the form is built.
 */
#include "modules/hotel/plugin/hotelplugReception.h"

#include "modules/hotel/controls/htlClassesKinds.h"
#include "modules/hotel/forms/htlEditRomClass.h"
#include "modules/hotel/forms/htlEditRomState.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"

#include "framework/engines/prmLangs.h"

#include <initializer_list>

namespace {

constexpr Integer cHprWidth = 1000;
constexpr Integer cHprHeight = 600;

// The first reception kind the user may use; 0 when none.
Integer HprReceptionKind() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return 0;
    const TMuniments& kinds = session->Muniments();
    // The right is asked for reception kinds alone, since the cast is tested first. With reception
    // kinds 7 and 9 and only 9 allowed, the result is 9.
    for (Integer i = 0; i < kinds.Count(); ++i)
        if (TCustomMunimentItem* kind = kinds.Items(i);
            dynamic_cast<ThtlReceptionMuniment*>(kind) != nullptr && session->IsAllow(kind))
            return kind->ID();
    return 0;
}

} // namespace

ThotelplugReceptionForm::ThotelplugReceptionForm() : FPlan(std::make_unique<TvqeReceptionManager>()), Plan(*FPlan) {
    vqeDialogControls::Frame(*this, "hotelplugReceptionForm", prmLangs::_(std::string(hotelplugReception::Caption)),
                             cHprWidth, cHprHeight, false);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(100);
    FilterEdit.SetLabelText(prmLangs::_("بحث"));
    FilterEdit.SetBounds(8, 8, cHprWidth - 16, 24);
    // A screen of a fixed size: its parts keep their places when the side panel widens the
    // window (anchored to both sides they would run under the panel right to left).
    FilterEdit.SetAnchors({akLeft, akTop});
    // Set before start-up, yet the first filling does not depend on it, because DoStartUp calls
    // Reload itself.
    FilterEdit.OnHitChange = [this] { Reload(); };
    Plan.SetName("ReceptionPlan");
    Plan.SetParent(this);
    Plan.SetBounds(8, 40, cHprWidth - 16, cHprHeight - 48);
    Plan.SetAnchors({akLeft, akTop});
    Plan.SetShowFooter(true);
    Plan.SetShowNet(true);
    // Fixed for the life of the form: a right granted while the screen is open counts only when it
    // is opened again.
    Plan.Muniment = HprReceptionKind();
    for (TControl* control : std::initializer_list<TControl*>{&FilterEdit, &Plan}) control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugReceptionForm::~ThotelplugReceptionForm() {
    // The filter's handler captures this and is cleared before the detaching, so no late change
    // can call Reload on a form being destroyed.
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FilterEdit, &Plan}) control->SetParent(nullptr);
}

void ThotelplugReceptionForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    ThtlForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // The names come from the two editing dialogs' own constants, so the rights listed here cannot
    // drift from them in spelling.
    for (const char* right : {htlEditRomState::Right, htlEditRomClass::Right})
        if (vPrivileges->Find(right) == nullptr) TPrivilege::Create(vPrivileges, right);
}

void ThotelplugReceptionForm::DoStartUp() {
    ThtlForm::DoStartUp();
    BuildLinks();
    Reload();
}

void ThotelplugReceptionForm::Reload() {
    TManagedParams params;
    // Both switches are sent every time, also when false, so turning one off reaches the plan as
    // surely as turning it on.
    params.Force("ShowRomClasses").SetAsBoolean(ShowRomClasses);
    params.Force("ShowDone").SetAsBoolean(ShowDone);
    params.Force("Text").SetAsString(FilterEdit.Text());
    Plan.UpdateParams(params);
}

bool ThotelplugReceptionForm::RegisterClick() {
    // Needs a selected part and the plain view; while room classes are shown nothing is
    // registered, whatever is selected.
    if (Plan.SelectedPart() == nullptr || ShowRomClasses) return false;
    const bool done = Plan.CreateItem(Plan.SelectedPartID(), Plan.Date());
    // Read again only after a booking was made, so a refused or abandoned one leaves the plan as
    // it stands.
    if (done) Reload();
    return done;
}

void ThotelplugReceptionForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    (void)RegisterToolLabel("الفترة");
    (void)RegisterToolLink("السابق", [this](TToolLink*) {
        // The plan moves its period first and is then filled for it; the other way round it would
        // be filled for the period just left.
        Plan.Prior();
        Reload();
    });
    (void)RegisterToolLink("التالي", [this](TToolLink*) {
        Plan.Next();
        Reload();
    });
    (void)RegisterToolLink("شهر / اسبوع", [this](TToolLink*) {
        // Month turns to week, and any other display turns to month, so a second click comes back
        // from either of the two.
        Plan.SetDisplay(Plan.Display() == adMonth ? adWeek : adMonth);
        Reload();
    });
    (void)RegisterToolLink("فئات الغرف", [this](TToolLink*) {
        // While this is on, RegisterClick declines, so the booking link does nothing until the
        // switch is turned back.
        ShowRomClasses = !ShowRomClasses;
        Reload();
    });
    (void)RegisterToolLink("الحجوزات المنتهية", [this](TToolLink*) {
        ShowDone = !ShowDone;
        Reload();
    });
    (void)RegisterToolLabel("الغرفه");
    (void)RegisterToolLink("تسجيل حجز", [this](TToolLink*) { (void)RegisterClick(); });
    (void)RegisterToolLink("حالة الغرفة", [this](TToolLink*) {
        // No menu, no popup. Otherwise it opens at the window's middle: with Left 100 and Width
        // 1000 that is 600 across.
        if (TTBXPopupMenu* menu = Plan.RomStatePopupMenu()) menu->Popup(Left() + Width() / 2, Top() + Height() / 2);
    });
    (void)RegisterToolLink("فئة الغرفة", [this](TToolLink*) {
        if (TTBXPopupMenu* menu = Plan.RomClassPopupMenu()) menu->Popup(Left() + Width() / 2, Top() + Height() / 2);
    });
}
