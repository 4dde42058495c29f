/*
 * Lets the user pick a booking and opens its guest dues. The state box narrows the booking picker
 * through BookingsEdit.State, which the picker reads while its SQL is gathered. The dues button
 * runs ShowDues, which turns the picked numeric BokID into the BokUID that the dues check takes.
 * The session and its transaction are fetched at each press and not kept by the form.
 */
#include "modules/hotel/plugin/hotelplugDues.h"

#include "modules/hotel/forms/htlGuestDues.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/sql/prmSQL.h"

#include <initializer_list>

namespace {

constexpr Integer cHpdWidth = 520;
constexpr Integer cHpdLabelWidth = 120;
// 8 above, two rows of 30 and 44 for the buttons give 112; the buttons start at 76, are 28 high
// and so leave 8 below.
constexpr Integer cHpdHeight = 8 + 2 * 30 + 44;

} // namespace

void ThotelplugBookingsEdit::DoGatherSQL(TSQLGather& vGather) {
    ThtlBookingsEdit::DoGatherSQL(vGather);
    // State 2 adds the condition that BkstState equals 2 to whatever the inherited query holds; 0
    // adds nothing, so bookings of every state stay listed.
    if (State != 0) vGather.FilterCustom("%s = %d", {vGather.DBName(TSQLName("BkstState")), State}, "and");
}

ThotelplugDuesForm::ThotelplugDuesForm() {
    vqeDialogControls::Frame(*this, "hotelplugDuesForm", prmLangs::_(std::string(hotelplugDues::Caption)), cHpdWidth,
                             cHpdHeight, false);
    StatesBox.SetName("StatesBox");
    StatesBox.SetParent(this);
    StatesBox.SetLabelStyle(elsLabel);
    StatesBox.SetLabelWidth(cHpdLabelWidth);
    StatesBox.SetLabelText(prmLangs::_("حالة الحجز"));
    StatesBox.SetBounds(8, 8, cHpdWidth - 16, 24);
    StatesBox.SetTabOrder(0);
    StatesBox.RebuildItems();
    // The new state is set before the picker is emptied. Without the emptying, a booking of the
    // former state would stay picked and ShowDues would still open it.
    StatesBox.OnClick = [this] {
        BookingsEdit.State = StatesBox.SelectedTag();
        BookingsEdit.SetData(0);
        BookingsEdit.SetText(std::string());
    };
    BookingsEdit.SetName("BookingsEdit");
    BookingsEdit.SetParent(this);
    BookingsEdit.SetLabelStyle(elsLabel);
    BookingsEdit.SetLabelWidth(cHpdLabelWidth);
    BookingsEdit.SetLabelText(prmLangs::_("الحجز"));
    BookingsEdit.SetBounds(8, 38, cHpdWidth - 16, 24);
    BookingsEdit.SetTabOrder(1);
    const Integer top = 8 + 2 * 30 + 8;
    vqeScreensLayout::PlaceButton(DuesBtn, this, "DuesBtn", prmLangs::_(std::string(htlGuestDues::Caption)),
                                  {cHpdWidth - 204, top, cHpdWidth - 114, top + 28});
    vqeScreensLayout::PlaceButton(CloseBtn, this, "CloseBtn", prmLangs::_("اغلاق"),
                                  {cHpdWidth - 104, top, cHpdWidth - 14, top + 28});
    DuesBtn.OnClick = [this] { (void)ShowDues(); };
    CloseBtn.OnClick = [this] { Close(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThotelplugDuesForm::~ThotelplugDuesForm() {
    // The controls are members, destroyed after this body but before the base form, so they are
    // detached here while both sides are still alive.
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&StatesBox, &BookingsEdit, &DuesBtn, &CloseBtn})
        control->SetParent(nullptr);
}

void ThotelplugDuesForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    ThtlForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The lookup keeps a list that already holds the right from getting it twice.
    if (vPrivileges != nullptr && vPrivileges->Find("CancelDues") == nullptr)
        TPrivilege::Create(vPrivileges, "CancelDues");
}

bool ThotelplugDuesForm::ShowDues() {
    TvqeSession* session = vqeSession();
    const Int64 booking = BookingsEdit.Data();
    // A key of 0 means nothing is picked. The session and its transaction are tested here because
    // the lookup below dereferences both.
    if (booking == 0 || session == nullptr || session->Transaction() == nullptr) {
        prmEngines::MsgError("msgHtlNoBooking");
        return false;
    }
    const TManagedParams row = prmDB::LookupRowEx(*session->Transaction(), TSQLName("viewBookings"), TSQLName("BokID"),
                                                  booking, {TSQLName("BokUID")});
    TManagedParams found = row;
    return htlGuestDues::DoCheckBokDues(hotelplugDues::SeedName, found.GetData("BokUID").AsString());
}
