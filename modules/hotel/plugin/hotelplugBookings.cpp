/*
 * Shows the bookings list and reloads it when the state box or the filter edit changes. These two
 * controls hold the search: Reload reads them afresh into the grid's params, and ShowBooking works
 * by setting them, reloading and then moving the cursor. Current turns the cursor row into a
 * booking's UID, which the double click and the side links pass to the dialogs. A link reloads the
 * list only when its dialog reports a result.
 */
#include "modules/hotel/plugin/hotelplugBookings.h"

#include "modules/hotel/forms/htlBokActions.h"
#include "modules/hotel/plugin/hotelplugCharges.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include <initializer_list>

namespace {

// With these sizes the filter edit starts at 316 and is 900 - 324 = 576 wide, so it ends at 892,
// as does the grid, 884 wide from 8. The grid's height, 480 - 48 = 432 from 40, leaves 8 below it.
constexpr Integer cHpbWidth = 900;
constexpr Integer cHpbHeight = 480;
constexpr Integer cHpbLabelWidth = 100;

} // namespace

ThotelplugBookingsForm::ThotelplugBookingsForm()
    : FBookingsGrid(rtl::New<ThtlBookingsGrid>()), BookingsGrid(*FBookingsGrid) {
    vqeDialogControls::Frame(*this, "hotelplugBookingsForm", prmLangs::_(std::string(hotelplugBookings::Caption)),
                             cHpbWidth, cHpbHeight, false);
    StatesBox.SetName("StatesBox");
    StatesBox.SetParent(this);
    StatesBox.SetLabelStyle(elsLabel);
    StatesBox.SetLabelWidth(cHpbLabelWidth);
    StatesBox.SetLabelText(prmLangs::_("حالة الحجز"));
    StatesBox.SetBounds(8, 8, 300, 24);
    StatesBox.RebuildItems();
    // Set after RebuildItems, so the rebuild cannot call Reload through it.
    StatesBox.OnClick = [this] { Reload(); };
    FilterEdit.SetName("FilterEdit");
    FilterEdit.SetParent(this);
    FilterEdit.SetLabelStyle(elsLabel);
    FilterEdit.SetLabelWidth(cHpbLabelWidth);
    FilterEdit.SetLabelText(prmLangs::_("تصفيه"));
    FilterEdit.SetBounds(316, 8, cHpbWidth - 324, 24);
    // A screen of a fixed size: its parts keep their places when the side panel widens the
    // window (anchored to both sides they would run under the panel right to left).
    FilterEdit.SetAnchors({akLeft, akTop});
    FilterEdit.OnHitChange = [this] { Reload(); };
    BookingsGrid.SetName("BookingsGrid");
    BookingsGrid.SetParent(this);
    BookingsGrid.SetRows(9999);
    BookingsGrid.SetBounds(8, 40, cHpbWidth - 16, cHpbHeight - 48);
    BookingsGrid.SetAnchors({akLeft, akTop});
    BookingsGrid.OnDblClick = [this] {
        if (const std::string booking = Current(); !booking.empty()) (void)htlBokActions::DoViewBooking(booking);
    };
    for (TControl* control : std::initializer_list<TControl*>{&StatesBox, &FilterEdit, &BookingsGrid})
        control->SetBiDiMode(BiDiMode());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, and the controls are members that die after this body but before the
// base form. Clearing handlers and parents here keeps a late event from a half-destroyed screen
// and the base from holding dead children.
ThotelplugBookingsForm::~ThotelplugBookingsForm() {
    BeforeDestruction();
    StatesBox.OnClick = nullptr;
    FilterEdit.OnHitChange = nullptr;
    BookingsGrid.OnDblClick = nullptr;
    for (TControl* control : std::initializer_list<TControl*>{&StatesBox, &FilterEdit, &BookingsGrid})
        control->SetParent(nullptr);
}

void ThotelplugBookingsForm::Reload() {
    TManagedParams params;
    const Integer state = StatesBox.SelectedTag();
    // Tag 0 leaves BkstStates out, so no state is filtered; tag 4 gives "{4}".
    if (state != 0) params.Force("BkstStates").SetAsString("{" + std::to_string(state) + "}");
    params.Force("Text").SetAsString(FilterEdit.Text());
    BookingsGrid.Reload(params);
}

// An empty or unknown UID, or no open transaction, returns before any control is touched, so the
// present search stays.
void ThotelplugBookingsForm::ShowBooking(const std::string& vUID) {
    TvqeSession* session = vqeSession();
    if (vUID.empty() || session == nullptr || session->Transaction() == nullptr) return;
    TManagedParams row = prmDB::LookupRowEx(*session->Transaction(), TSQLName("Bookings"), TSQLName("BokUID"), vUID,
                                            {TSQLName("BokCode")});
    if (row.Count() == 0) return;
    // A state chosen before could hide the booking, so the box goes back to its first item.
    StatesBox.SetItemIndex(0);
    FilterEdit.SetText(row.GetData("BokCode").AsString());
    Reload();
    // Searching by code may bring in other bookings too, so the row is told by its name, which
    // holds the UID. Without a match the cursor stays where the reload left it.
    for (Integer at = 0; at < BookingsGrid.RowCount(); ++at)
        if (const TprmRow* gridRow = BookingsGrid.Columns()->GetRows(at); gridRow != nullptr && gridRow->Name() == vUID)
            BookingsGrid.SetCurRow(at);
}

std::string ThotelplugBookingsForm::Current() const {
    const Integer row = BookingsGrid.CurRow();
    // The grid may be empty or the cursor on no row; callers take "" as no booking.
    if (row < 0 || row >= BookingsGrid.RowCount()) return {};
    const TprmRow* gridRow = BookingsGrid.Columns()->GetRows(row);
    return gridRow != nullptr ? gridRow->Name() : std::string();
}

void ThotelplugBookingsForm::DoStartUp() {
    ThtlForm::DoStartUp();
    BuildLinks();
}

// Rights are asked when the links are built, but the booking is read at the click, so a link
// follows the cursor.
void ThotelplugBookingsForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    // The cursor booking's dues and sales, for the users granted them.
    if (hotelplugCharges::IsAllowed(hotelplugCharges::DuesSeed))
        (void)RegisterToolLink("توليد الاستحقاقات", [this](TToolLink*) {
            if (hotelplugCharges::RunDues(Current())) Reload();
        });
    if (hotelplugCharges::IsAllowed(hotelplugCharges::SalesSeed))
        (void)RegisterToolLink("بيع للحجز", [this](TToolLink*) {
            if (hotelplugCharges::RunSales(Current()) != 0) Reload();
        });
    if (hotelplugCharges::IsAllowed(hotelplugCharges::ServiceSeed))
        (void)RegisterToolLink("خدمة للحجز", [this](TToolLink*) {
            if (hotelplugCharges::RunService(Current())) Reload();
        });
    if (hotelplugCharges::IsAllowed(hotelplugCharges::EditServiceSeed))
        (void)RegisterToolLink("تعديل استحقاق", [this](TToolLink*) {
            if (hotelplugCharges::RunEditService(Current())) Reload();
        });
    if (hotelplugCharges::IsAllowed(hotelplugCharges::DueSaleSeed))
        (void)RegisterToolLink("بيع مباشر للنزيل", [this](TToolLink*) {
            if (hotelplugCharges::RunDueSale(Current()) != 0) Reload();
        });
}

void ThotelplugBookingsForm::DoParamsChanged() {
    ThtlForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams>& params = Params();
    // Params may be null; that counts as no booking and loads the list by the controls as they
    // stand.
    const std::string booking = params ? prmClasses::ParamAsString(params->ItemOfName("BokUID")) : std::string();
    if (!booking.empty())
        ShowBooking(booking);
    else
        Reload();
}
