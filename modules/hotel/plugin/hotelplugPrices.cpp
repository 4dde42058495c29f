/*
 * Builds three screens, each joining a grid with the controls that steer it: price contracts,
 * prices by booking class, and group bookings. Every form owns its grid through a unique_ptr and
 * exposes it as a reference. The contracts and groups screens send their filter to the grid in
 * Reload, at start-up and whenever the filter changes, and offer one tool link for each right
 * granted. The class prices screen has no Reload; picking a class hands it to the grid, and
 * closing the screen saves.
 */
#include "modules/hotel/plugin/hotelplugPrices.h"

#include "modules/hotel/controls/htlClassesKinds.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"

#include "platform/rtl/rtlExceptions.h"

#include <initializer_list>

namespace {

constexpr Integer cHppWidth = 900;
constexpr Integer cHppHeight = 480;
constexpr Integer cHppLabelWidth = 100;

} // namespace

// ---- the contracts screen -------------------------------------------------------------------------

ThotelplugContractsForm::ThotelplugContractsForm()
    : FContractsGrid(rtl::New<TBokContractsGrid>()), ContractsGrid(*FContractsGrid) {
    vqeDialogControls::Frame(*this, "hotelplugContractsForm", prmLangs::_(std::string(hotelplugPrices::ContractsCaption)),
                             cHppWidth, cHppHeight, false);
    ActiveCheck.SetName("ActiveCheck");
    ActiveCheck.SetParent(this);
    ActiveCheck.SetCaption(prmLangs::_("فعال فقط"));
    ActiveCheck.SetBounds(8, 8, 200, 24);
    // The box and the filter share one Reload, which reads both, so a change of either keeps the
    // other in force.
    ActiveCheck.OnClick = [this] { Reload(); };
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(cHppLabelWidth);
    FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
    FilterEdit.SetBounds(216, 8, cHppWidth - 224, 24);
    // Anchored left and top only, so the filter keeps its width when the window is widened.
    FilterEdit.SetAnchors({akLeft, akTop});
    FilterEdit.OnHitChange = [this] { Reload(); };
    ContractsGrid.SetName("ContractsGrid");
    ContractsGrid.SetParent(this);
    // The grid is 884 wide and 432 high; starting at 40 it ends at 472, which leaves 8 below.
    ContractsGrid.SetBounds(8, 40, cHppWidth - 16, cHppHeight - 48);
    ContractsGrid.SetAnchors({akLeft, akTop});
    ContractsGrid.OnDblClick = [this] { ContractsGrid.EditCurrent(); };
    for (TControl* control : std::initializer_list<TControl*>{&ActiveCheck, &FilterEdit, &ContractsGrid})
        control->SetBiDiMode(BiDiMode());
    // Runs after all the bounds above are set, as those are written for left to right.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, so they are cleared before the controls are detached; an event raised
// during the teardown then finds no handler. The grid itself is freed afterwards by
// FContractsGrid.
ThotelplugContractsForm::~ThotelplugContractsForm() {
    BeforeDestruction();
    ActiveCheck.OnClick = nullptr;
    FilterEdit.OnHitChange = nullptr;
    ContractsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&ActiveCheck, &FilterEdit, &ContractsGrid})
        control->SetParent(nullptr);
}

// Static, so the rights can be listed without a form at hand; EnumPrivileges uses it for a live
// one. A null list is left alone.
void ThotelplugContractsForm::ClassEnumPrivileges(TSeedItem* /*vSeedItem*/, TCustomPrivileges* vPrivileges) {
    if (vPrivileges == nullptr) return;
    // These names must match the ones DoBuildLinks asks IsAllow for, or the links would be tied to
    // rights that are never listed here. A right already present is not added again.
    for (const char* right : {"Insert", "Edit", "Cancel"})
        if (vPrivileges->Find(right) == nullptr) TPrivilege::Create(vPrivileges, right);
}

void ThotelplugContractsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    ThtlForm::EnumPrivileges(vSeedItem, vPrivileges);
    ClassEnumPrivileges(vSeedItem, vPrivileges);
}

void ThotelplugContractsForm::Reload() {
    // Built afresh each time, so nothing from an earlier search is carried over.
    TManagedParams params;
    params.Force("BkcntIsActive").SetAsBoolean(ActiveCheck.Checked());
    params.Force("Text").SetAsString(FilterEdit.Text());
    ContractsGrid.UpdateParams(params);
}

void ThotelplugContractsForm::DoStartUp() {
    ThtlForm::DoStartUp();
    Reload();
    BuildLinks();
}

void ThotelplugContractsForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    // A right that is not granted leaves its link out altogether. The handlers act on the grid's
    // current row at the time of the click, not on the row current when the links were built.
    if (IsAllow("Insert"))
        (void)RegisterToolLink("عقد جديد", [this](TToolLink*) { ContractsGrid.NewContract(); });
    if (IsAllow("Edit"))
        (void)RegisterToolLink("تعديل العقد", [this](TToolLink*) { ContractsGrid.EditCurrent(); });
    if (IsAllow("Cancel"))
        (void)RegisterToolLink("الغاء العقد", [this](TToolLink*) { (void)ContractsGrid.CancelCurrent(); });
}

// ---- the booking-class prices screen --------------------------------------------------------------

ThotelplugBokPricesForm::ThotelplugBokPricesForm()
    : FPricesGrid(rtl::New<ThtlBkprGrid>()), PricesGrid(*FPricesGrid) {
    vqeDialogControls::Frame(*this, "hotelplugBokPricesForm", prmLangs::_(std::string(hotelplugPrices::BokPricesCaption)),
                             cHppWidth, cHppHeight, false);
    BokClassesEdit.SetName("BokClassesEdit");
    BokClassesEdit.SetParent(this);
    BokClassesEdit.SetLabelStyle(elsLabel);
    BokClassesEdit.SetLabelWidth(cHppLabelWidth);
    BokClassesEdit.SetLabelText(prmLangs::_("فئه الحجز"));
    BokClassesEdit.SetBounds(8, 8, 360, 24);
    // The key is narrowed to the Integer that SetBokClass is given here. The grid gets each change
    // of the picker at once, without a button to confirm it.
    BokClassesEdit.OnDataChanged = [this] { PricesGrid.SetBokClass(static_cast<Integer>(BokClassesEdit.Data())); };
    PricesGrid.SetName("PricesGrid");
    PricesGrid.SetParent(this);
    PricesGrid.SetBounds(8, 40, cHppWidth - 16, cHppHeight - 48);
    PricesGrid.SetAnchors({akLeft, akTop});
    for (TControl* control : std::initializer_list<TControl*>{&BokClassesEdit, &PricesGrid})
        control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugBokPricesForm::~ThotelplugBokPricesForm() {
    BeforeDestruction();
    // Cleared before the detaching, so a change raised by it cannot set another class on the grid.
    // Nothing is saved here; that is done in DoClose.
    BokClassesEdit.OnDataChanged = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&BokClassesEdit, &PricesGrid})
        control->SetParent(nullptr);
}

void ThotelplugBokPricesForm::DoClose(TCloseAction& Action) {
    // Saved before the base form handles the closing, while the grid still holds its class and
    // prices. If Save throws, the base step is not reached.
    PricesGrid.Save();
    ThtlForm::DoClose(Action);
}

// ---- the group bookings screen --------------------------------------------------------------------

ThotelplugBokGroupsForm::ThotelplugBokGroupsForm()
    : FGroupsGrid(rtl::New<ThtlBokGroupsGrid>()), GroupsGrid(*FGroupsGrid) {
    vqeDialogControls::Frame(*this, "hotelplugBokGroupsForm", prmLangs::_(std::string(hotelplugPrices::BokGroupsCaption)),
                             cHppWidth, cHppHeight, false);
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(cHppLabelWidth);
    FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
    FilterEdit.SetBounds(8, 8, cHppWidth - 16, 24);
    FilterEdit.SetAnchors({akLeft, akTop});
    FilterEdit.OnHitChange = [this] { Reload(); };
    GroupsGrid.SetName("GroupsGrid");
    GroupsGrid.SetParent(this);
    GroupsGrid.SetRows(9999);
    GroupsGrid.SetBounds(8, 40, cHppWidth - 16, cHppHeight - 48);
    GroupsGrid.SetAnchors({akLeft, akTop});
    GroupsGrid.OnDblClick = [this] { GroupsGrid.UpdateCurrent(); };
    for (TControl* control : std::initializer_list<TControl*>{&FilterEdit, &GroupsGrid}) control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Same order as in the contracts screen: handlers off first, then the controls off the form, and
// last the grid freed by its owner.
ThotelplugBokGroupsForm::~ThotelplugBokGroupsForm() {
    BeforeDestruction();
    FilterEdit.OnHitChange = nullptr;
    GroupsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&FilterEdit, &GroupsGrid}) control->SetParent(nullptr);
}

void ThotelplugBokGroupsForm::ClassEnumPrivileges(TSeedItem* /*vSeedItem*/, TCustomPrivileges* vPrivileges) {
    if (vPrivileges == nullptr) return;
    // Each name is asked for again in DoBuildLinks, so a rename has to be made in both places.
    for (const char* right : {"Insert", "Edit", "Void", "CreateBookings"})
        if (vPrivileges->Find(right) == nullptr) TPrivilege::Create(vPrivileges, right);
}

void ThotelplugBokGroupsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    ThtlForm::EnumPrivileges(vSeedItem, vPrivileges);
    ClassEnumPrivileges(vSeedItem, vPrivileges);
}

Integer ThotelplugBokGroupsForm::ReceptionKind() {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return 0;
    const TMuniments& kinds = session->Muniments();
    // The session's own order decides: with a bill kind 3, then reception kinds 7 and 9, the
    // result is 7. The cast gives null for kinds of another class, which are passed over.
    for (Integer i = 0; i < kinds.Count(); ++i)
        if (dynamic_cast<ThtlReceptionMuniment*>(kinds.Items(i)) != nullptr) return kinds.Items(i)->ID();
    return 0;
}

void ThotelplugBokGroupsForm::Reload() {
    TManagedParams params;
    params.Force("Text").SetAsString(FilterEdit.Text());
    GroupsGrid.Reload(params);
}

void ThotelplugBokGroupsForm::DoStartUp() {
    ThtlForm::DoStartUp();
    Reload();
    BuildLinks();
}

void ThotelplugBokGroupsForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    // ReceptionKind is asked at the click, so a kind added to the session after the links were
    // built is still found. With no reception kind the grid is given 0.
    if (IsAllow("Insert"))
        (void)RegisterToolLink("مجموعه جديده", [this](TToolLink*) { GroupsGrid.NewBokGroup(ReceptionKind()); });
    if (IsAllow("Edit"))
        (void)RegisterToolLink("تعديل المجموعه", [this](TToolLink*) { GroupsGrid.UpdateCurrent(); });
    // The seed's name goes along with the request, as the grid is not told elsewhere here which
    // screen it serves.
    if (IsAllow("Void"))
        (void)RegisterToolLink("الغاء المجموعه",
                               [this](TToolLink*) { (void)GroupsGrid.VoidCurrent(hotelplugPrices::BokGroupsSeed); });
    if (IsAllow("CreateBookings"))
        (void)RegisterToolLink("انشاء الحجوزات", [this](TToolLink*) {
            // A group refused (turned by another session, its lines unreadable, a room refused) says why.
            try {
                // The list is read again only when the bookings were made; a false result leaves
                // it as shown. An Exception ends in a notice and does not leave the click handler.
                if (GroupsGrid.CreateCurrentBookings()) Reload();
            } catch (const Exception& e) {
                (void)prmEngines::MsgNotice(e.what());
            }
        });
}
