/*
 * Carries out one action on a hotel booking, such as registering it, checking in or out or
 * changing its dates, through a single dialog shared by the kinds. DoBokAction checks the right,
 * fills the dialog with Load and shows it; the kind set by SetBkactGuid decides which fields are
 * editable. That same state decides what ActionData sends, so a read-only field is shown but not
 * submitted. On closing, the validators run on the fields, DoAcceptClose asks for confirmation,
 * and Save executes the action, followed by a check-in when that button closed the dialog.
 * DoViewBooking reuses the dialog with a kind that edits and saves nothing.
 */
#include "modules/hotel/forms/htlBokActions.h"

#include "modules/hotel/records/htlClassesAgent.h"
#include "modules/hotel/records/htlConsts.h"
#include "modules/hotel/records/htlUtils.h"

#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/accounting/controls/vqaDialogPlace.h"
#include "modules/stock/agent/stcClassesPrices.h"

#include "core/screens/vqeActivities.h"
#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmEngines.h"
#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmEnginesPrivileges.h"
#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/sql/prmSQL.h"

#include "platform/rtl/rtlCurrency.h"
#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"

#include <cmath>
#include <initializer_list>

using prmLangs::_;

namespace {

constexpr Integer cHbaWidth = 640;
// Two columns and three margins fill the width. The vertical constants below build on one another
// in the same way, so another row at the top moves the pages and the notes and makes the dialog
// taller.
constexpr Integer cHbaColumn = (cHbaWidth - 3 * vqaDialogPlace::Margin) / 2;
constexpr Integer cHbaRow = vqaDialogPlace::RowHeight;
// Rows 0 to 6 of the constructor's placements; the pages start right below them.
constexpr Integer cHbaTopRows = 7;
constexpr Integer cHbaPagesTop = vqaDialogPlace::Margin + cHbaTopRows * cHbaRow;
constexpr Integer cHbaPagesHeight = 4 * cHbaRow + 40;
constexpr Integer cHbaNotesTop = cHbaPagesTop + cHbaPagesHeight + 8;
constexpr Integer cHbaNotesHeight = 64;
constexpr Integer cHbaHeight = cHbaNotesTop + 20 + cHbaNotesHeight + 8;
constexpr vqaDialogPlace::TDialogGrid cHbaGrid{cHbaColumn, cHbaHeight};

// Answers a session only when it is connected and has a transaction, so a caller that gets one may
// dereference its Transaction().
TvqeSession* HbaSession() {
    TvqeSession* session = vqeSession();
    return session != nullptr && session->Connected() && session->Transaction() != nullptr ? session : nullptr;
}

// For work that cannot go on without the database. Code that can do without it asks HbaSession
// first and falls back to an empty or zero value.
TkvcSQLTransaction& HbaTransaction() {
    TvqeSession* session = HbaSession();
    if (session == nullptr) throw Exception("Cannot reach the bookings: no database session");
    return *session->Transaction();
}

TAccAgent* HbaAccounts() {
    TvqeSession* session = HbaSession();
    return session != nullptr ? session->Agents().Find<TAccAgent>() : nullptr;
}

std::vector<TSQLName> BookingsFields() {
    std::vector<TSQLName> fields;
    for (const std::string_view name : sviewBookingsFields) fields.emplace_back(std::string(name));
    // The stay's planned dates, for the dates of a booking not yet checked in or out.
    fields.emplace_back(std::string("BkstFromDate"));
    fields.emplace_back(std::string("BkstToDate"));
    // The booking's journal, whose bills' journals sit under it.
    fields.emplace_back(std::string("BokJournal"));
    return fields;
}

// An empty result stands for no UID, no session or no row; callers tell by Count() being 0.
TManagedParams LookupBooking(const std::string& vUID) {
    if (vUID.empty() || HbaSession() == nullptr) return {};
    return prmDB::LookupRowEx(HbaTransaction(), TSQLName("viewBookings"), TSQLName("BokUID"), vUID, BookingsFields());
}

std::string DayText(TDateTime vDate) {
    return rtl::FormatDateTime("yyyy-mm-dd", vDate);
}

// Drops the time of day, so days are compared and counted as calendar days: 100.9 and 102.1 become
// 100 and 102, two days apart although less than a day and a half lies between them.
Integer WholeDay(TDateTime vDate) {
    return static_cast<Integer>(std::floor(vDate.Value));
}

// A JSON object written member by member, numbers and texts of our own.
class THbaJson {
public:
    // A zero adds no member, so a lookup with nothing picked is absent from the object instead of
    // naming the record 0.
    void Number(const char* vName, Int64 vValue) {
        if (vValue != 0) Raw(vName, std::to_string(vValue));
    }
    void Money(const char* vName, Currency vValue) {
        // The invariant settings keep the user's decimal separator out of the JSON: 12.50 is
        // written as 12.5 under any locale.
        if (vValue != Currency()) Raw(vName, rtl::FormatCurr("0.####", vValue, rtl::InvariantFormatSettings()));
    }
    void Text(const char* vName, const std::string& vValue) {
        if (vValue.empty()) return;
        std::string quoted = "\"";
        for (const char c : vValue) {
            // A quote or backslash would end or alter the string, so it gets a backslash in front.
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        Raw(vName, quoted + "\"");
    }
    // Takes a value that is already JSON and writes it as it stands. The first member opens the
    // brace and later ones start with a comma: BokRoom 12 and then BokGuest 7 give
    // {"BokRoom":12,"BokGuest":7} once Done closes it.
    void Raw(const char* vName, const std::string& vJson) {
        FText += (FText.empty() ? "{\"" : ",\"") + std::string(vName) + "\":" + vJson;
    }
    // The closing brace goes on the returned copy and FText stays open, so members may still
    // follow.
    std::string Done() const { return FText.empty() ? "{}" : FText + "}"; }

private:
    std::string FText;
};

} // namespace

// ---- the kinds, their seeds and rights --------------------------------------------------------------

namespace htlBokActions {

const std::vector<std::string>& ActionKinds() {
    static const std::vector<std::string> kinds{"Register",   "CheckIn",       "CheckOut",      "ChangeRoom", "ChangeAccount",
                                                "ChangeDate", "ChangeEscorts", "ChangeNote",    "Cnacel"};
    return kinds;
}

// The name under which the right to a kind is kept: "CheckIn" is looked up as "htlBokCheckIn".
// Renaming a kind therefore changes the right it asks for.
std::string SeedName(const std::string& vKind) {
    return "htlBok" + vKind;
}

bool IsAllowed(const std::string& vKind) {
    TvqeSession* session = HbaSession();
    if (session == nullptr || vKind.empty()) return false;
    // Anything but an explicit gsAllow refuses, as do an empty kind and a missing session above.
    return session->GetSecurity(SeedName(vKind)) == gsAllow;
}

bool DoBokAction(TManagedParams& vParams) {
    const std::string kind = vParams.GetData("BkactGuid").AsString();
    if (kind.empty() || !IsAllowed(kind)) return false;
    // A check-out is settled on the day the guest leaves, which the dialog
    // takes: its check runs when the dialog closes.
    if (!htlClasses::IsCheckOut(kind) && !htlUtils::ValidateAction(HbaTransaction(), kind, vParams)) return false;
    auto* form = TprmForm::CreateModal<ThtlBokActionsForm>();
    form->Load(vParams);
    const Integer result = form->ShowModal();
    // mrYes comes from the check-in button. The saving happens while the dialog is closing, so
    // SavedUID is already filled when ShowModal returns, and an empty one means nothing was
    // stored.
    return (result == mrOk || result == mrYes) && !form->SavedUID().empty();
}

bool DoViewBooking(const std::string& vBokUID) {
    TManagedParams row = LookupBooking(vBokUID);
    // A booking that cannot be found counts as handled: no dialog opens and the answer is still
    // true.
    if (row.Count() == 0) return true;
    auto* form = TprmForm::CreateModal<ThtlBokActionsForm>();
    // Set before the booking is loaded, because the change handlers ask for the kind before they
    // recalculate a price.
    form->SetBkactGuid(ViewKind);
    form->NoteEdit.SetVisible(false);
    form->NoteLabel.SetVisible(false);
    if (form->OKBtn() != nullptr) form->OKBtn()->SetVisible(false);
    form->LoadBooking(row);
    (void)form->ShowModal();
    return true;
}

} // namespace htlBokActions

// ---- the dialog -------------------------------------------------------------------------------------

ThtlBokActionsForm::ThtlBokActionsForm()
    : FEscortsGridOwned(rtl::New<ThtlEscortsGrid>()), EscortsGrid(*FEscortsGridOwned) {
    vqeDialogControls::Frame(*this, "htlBokActionsForm", _("الحجز"), cHbaWidth, cHbaHeight, true);
    cHbaGrid.Place(BokCodeEdit, this, "BokCodeEdit", "الرمز", 0, 0);
    cHbaGrid.Place(BokGroupsEdit, this, "BokGroupsEdit", "المجموعه", 1, 0);
    cHbaGrid.Place(BokMunimentsEdit, this, "BokMunimentsEdit", "مستند الحجز", 0, 1);
    cHbaGrid.Place(BkactMunimentsEdit, this, "BkactMunimentsEdit", "مستند العمليه", 1, 1);
    cHbaGrid.Place(DateEdit, this, "DateEdit", "التاريخ", 0, 2);
    cHbaGrid.Place(DaysEdit, this, "DaysEdit", "الايام", 1, 2);
    cHbaGrid.Place(CheckInDateEdit, this, "CheckInDateEdit", "fields->BokInDate", 0, 3);
    cHbaGrid.Place(CheckOutDateEdit, this, "CheckOutDateEdit", "fields->BokOutDate", 1, 3);
    cHbaGrid.Place(PriceEdit, this, "PriceEdit", "السعر", 0, 4);
    cHbaGrid.Place(DiscountRateEdit, this, "DiscountRateEdit", "الحسم", 1, 4);
    cHbaGrid.Place(BokBalanceEdit, this, "BokBalanceEdit", "رصيد الحجز", 0, 5);
    cHbaGrid.Place(GuestBalanceEdit, this, "GuestBalanceEdit", "رصيد النزيل", 1, 5);
    cHbaGrid.Place(AccBalanceEdit, this, "AccBalanceEdit", "رصيد الحساب", 0, 6);
    // These show derived or stored values and stay read-only for every kind; SetBkactGuid does not
    // touch them.
    for (TvqeDBEdit* edit : {&BokCodeEdit, &DaysEdit, &PriceEdit, &DiscountRateEdit, &BokBalanceEdit, &GuestBalanceEdit,
                             &AccBalanceEdit})
        SetEditable(*edit, false);
    SetEditable(BokGroupsEdit, false);
    BokMunimentsEdit.SetEnabled(false);
    BkactMunimentsEdit.SetEnabled(false);

    PageControl.SetName("PageControl");
    PageControl.SetParent(this);
    PageControl.SetBounds(vqaDialogPlace::Margin, cHbaPagesTop, cHbaWidth - 2 * vqaDialogPlace::Margin,
                          cHbaPagesHeight);
    PageControl.SetShowButtons(false);
    PageControl.Items().BeginUpdate();
    TprmPageItem* general = PageControl.Items().Add();
    general->SetName("GeneralPage");
    general->SetCaption(_("عام"));
    TprmPageItem* escorts = PageControl.Items().Add();
    escorts->SetName("EscortsPage");
    escorts->SetCaption(_("المرافقين"));
    PageControl.Items().EndUpdate();
    // The page is narrower than the dialog, so its columns are 8 smaller than those above.
    constexpr vqaDialogPlace::TDialogGrid pageGrid{cHbaColumn - 8, 0};
    TWinControl* page = general->Page();
    pageGrid.Place(GuestsEdit, page, "GuestsEdit", "النزيل", 0, 0);
    pageGrid.Place(AccEdit, page, "AccEdit", "الحساب", 1, 0);
    pageGrid.Place(RomClassesEdit, page, "RomClassesEdit", "فئه الغرفه", 0, 1);
    pageGrid.Place(RoomsEdit, page, "RoomsEdit", "الغرفه", 1, 1);
    pageGrid.Place(BokClassesEdit, page, "BokClassesEdit", "الحجز", 0, 2);
    pageGrid.Place(CurEdit, page, "CurEdit", "العملة", 1, 2);
    pageGrid.Place(AdultEdit, page, "AdultEdit", "بالغين", 0, 3);
    pageGrid.Place(ChildrenEdit, page, "ChildrenEdit", "اطفال", 1, 3);
    GuestsEdit.SetLeach(lchChilds);
    AccEdit.SetLeach(lchChilds);
    RoomsEdit.SetLeach(lchChilds);
    AdultEdit.SetMin(1);
    AdultEdit.SetMax(1000);
    AdultEdit.SetAsInteger(1);
    ChildrenEdit.SetMin(0);
    ChildrenEdit.SetMax(1000);
    ChildrenEdit.SetAsInteger(0);
    EscortsGrid.SetName("EscortsGrid");
    EscortsGrid.SetParent(escorts->Page());
    EscortsGrid.SetAlign(alClient);

    BkstNoteLabel.SetName("BkstNoteLabel");
    BkstNoteLabel.SetParent(this);
    BkstNoteLabel.SetCaption(_("ملاحظات الحجز"));
    BkstNoteLabel.SetBounds(vqaDialogPlace::Margin, cHbaNotesTop, cHbaColumn, 18);
    BkstNoteEdit.SetName("BkstNoteEdit");
    BkstNoteEdit.SetParent(this);
    BkstNoteEdit.SetBounds(vqaDialogPlace::Margin, cHbaNotesTop + 20, cHbaColumn, cHbaNotesHeight);
    SetEditable(BkstNoteEdit, false);
    NoteLabel.SetName("NoteLabel");
    NoteLabel.SetParent(this);
    NoteLabel.SetCaption(_("ملاحظات"));
    NoteLabel.SetBounds(2 * vqaDialogPlace::Margin + cHbaColumn, cHbaNotesTop, cHbaColumn, 18);
    NoteEdit.SetName("NoteEdit");
    NoteEdit.SetParent(this);
    NoteEdit.SetBounds(2 * vqaDialogPlace::Margin + cHbaColumn, cHbaNotesTop + 20, cHbaColumn, cHbaNotesHeight);

    // Wired after the edits have their limits and defaults, so setting those does not run the
    // handlers on a half-built dialog.
    AccEdit.OnDataChanged = [this] { AccEditDataChanged(); };
    RoomsEdit.OnDataChanged = [this] { RoomsEditHitChange(); };
    BokClassesEdit.OnDataChanged = [this] { BokClassesEditHitChange(); };
    CurEdit.OnDataChanged = [this] { BokClassesEditHitChange(); };
    RomClassesEdit.OnDataChanged = [this] { RomClassesEditDataChanged(); };
    // The three dates share a handler that counts the days and checks the button. Moving the
    // check-out along is left to OnHitChange of the check-in edit below.
    for (TvqeDBDateEdit* edit : {&DateEdit, &CheckInDateEdit, &CheckOutDateEdit})
        edit->OnChange = [this] { CheckInDateEditChange(); };
    CheckInDateEdit.OnHitChange = [this] { CheckInDateEditHitChange(); };
    if (TvqeSession* session = HbaSession()) DateEdit.SetAsDate(session->ServerDate());
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

ThtlBokActionsForm::~ThtlBokActionsForm() {
    // The handlers go first, so detaching a control cannot call back into a form that is being
    // taken down.
    BeforeDestruction();
    AccEdit.OnDataChanged = nullptr;
    RoomsEdit.OnDataChanged = nullptr;
    BokClassesEdit.OnDataChanged = nullptr;
    CurEdit.OnDataChanged = nullptr;
    RomClassesEdit.OnDataChanged = nullptr;
    for (TvqeDBDateEdit* edit : {&DateEdit, &CheckInDateEdit, &CheckOutDateEdit}) edit->OnChange = nullptr;
    CheckInDateEdit.OnHitChange = nullptr;
    EscortsGrid.SetParent(nullptr);
    // The edits on the general page, like the grid before them, leave their page while PageControl
    // still stands; PageControl itself is detached last.
    for (TControl* control : std::initializer_list<TControl*>{
             &GuestsEdit, &AccEdit, &RomClassesEdit, &RoomsEdit, &BokClassesEdit, &CurEdit, &AdultEdit, &ChildrenEdit})
        control->SetParent(nullptr);
    for (TControl* control : std::initializer_list<TControl*>{
             &BokCodeEdit,      &BokMunimentsEdit, &BkactMunimentsEdit, &BokGroupsEdit,  &DateEdit,
             &CheckInDateEdit,  &CheckOutDateEdit, &DaysEdit,           &PriceEdit,      &DiscountRateEdit,
             &BokBalanceEdit,   &GuestBalanceEdit, &AccBalanceEdit,     &BkstNoteLabel,  &BkstNoteEdit,
             &NoteLabel,        &NoteEdit,         &PageControl})
        control->SetParent(nullptr);
}

// A control that is neither an edit, a memo nor a grid only changes its colour here.
void ThtlBokActionsForm::SetEditable(TWinControl& vControl, bool vEditable) {
    if (auto* edit = dynamic_cast<TprmCustomEdit*>(&vControl))
        edit->SetReadOnly(!vEditable);
    else if (auto* memo = dynamic_cast<TMemo*>(&vControl))
        memo->SetReadOnly(!vEditable);
    else if (auto* grid = dynamic_cast<TprmDBGrid*>(&vControl))
        grid->SetReadOnly(!vEditable);
    vControl.SetColor(vEditable ? clWindow : clBtnFace);
}

// The counterpart of SetEditable that ActionData relies on. A memo answers false whatever its
// state, which is why the action's note is read from NoteEdit directly in Save.
bool ThtlBokActionsForm::Editable(const TWinControl& vControl) const {
    if (const auto* edit = dynamic_cast<const TprmCustomEdit*>(&vControl)) return !edit->ReadOnly();
    if (const auto* grid = dynamic_cast<const TprmDBGrid*>(&vControl)) return !grid->IsReadOnly();
    return false;
}

// FBkstState has to be set before this call: changing the dates of an active stay leaves the
// check-in day locked and opens the check-out alone. Opening a field for a kind here also makes
// ActionData send it for that kind.
void ThtlBokActionsForm::SetBkactGuid(const BokActionGuid& vKind) {
    using namespace htlClasses;
    FBkactGuid = vKind;
    SetCaption(vKind == htlBokActions::ViewKind ? _("الحجز") : _("msg" + vKind));
    // The button is created in DoCreateSidesControls and may not exist yet; that method sets the
    // visibility again from the stored kind.
    if (FCheckInBtn != nullptr) FCheckInBtn->SetVisible(IsRegister(vKind));
    const bool registering = IsRegister(vKind);
    SetEditable(DateEdit, IsCheckIn(vKind) || IsCheckOut(vKind));
    SetEditable(CheckInDateEdit, registering || (IsChangeDate(vKind) && !IsActive(FBkstState)));
    SetEditable(CheckOutDateEdit, registering || IsChangeDate(vKind));
    SetEditable(GuestsEdit, registering || IsChangeAccount(vKind));
    SetEditable(AccEdit, registering || IsChangeAccount(vKind));
    SetEditable(RomClassesEdit, registering);
    SetEditable(RoomsEdit, registering || IsCheckIn(vKind) || IsChangeRoom(vKind));
    SetEditable(AdultEdit, registering || IsChangeEscorts(vKind));
    SetEditable(ChildrenEdit, registering || IsChangeEscorts(vKind));
    SetEditable(BokClassesEdit, registering);
    SetEditable(CurEdit, registering);
    SetEditable(EscortsGrid, registering || IsCheckIn(vKind) || IsChangeEscorts(vKind));
}

void ThtlBokActionsForm::Load(TManagedParams& vParams) {
    UpdateParams({"SeedName"}, {TValue::From(vParams.GetData("SeedName").AsString())});
    ThtlAgent* hotel = htlClasses::htlAgent();
    const ThtlOptions options = hotel != nullptr ? *hotel->Options() : ThtlOptions();
    TManagedParams row = LookupBooking(vParams.GetData("BokUID").AsString());
    FBokUID = vParams.GetData("BokUID").AsString();
    // The state comes before SetBkactGuid, which reads it. A new booking has an empty row, and its
    // state is read from that.
    FBkstState = row.GetData("BkstState").AsInteger();
    SetBkactGuid(vParams.GetData("BkactGuid").AsString());
    // Both edits start with the caller's kind. For an existing booking LoadBooking then puts the
    // booking's own kind into the first, while the second keeps the caller's for Save.
    const Int64 muniment = vParams.GetData("BokMuniment").AsInt64();
    BokMunimentsEdit.SetData(muniment);
    BkactMunimentsEdit.SetData(muniment);
    if (TvqeSession* session = HbaSession()) DateEdit.SetAsDate(session->ServerDate());
    AccEdit.ParentID = options.BusinessBook;
    if (!FBokUID.empty()) {
        if (row.Count() != 0) {
            // The fields are filled first; the balances below are read for the row's account and
            // guest, not for what the edits hold.
            LoadBooking(row);
            // The booking account's balance on the booking's journal and its bills' journals
            // under it: the journal's own totals hold the payments but not the billed nights.
            BokBalanceEdit.SetAsCurrency(htlUtils::LookupBokRemain(HbaTransaction(), row.GetData("BokJournal").AsInt64(),
                                                                   row.GetData("BkstAccount").AsInteger()));
            if (TAccAgent* accounts = HbaAccounts()) {
                const Integer account = row.GetData("BkstAccount").AsInteger();
                GuestBalanceEdit.SetAsCurrency(
                    vqaClasses::LookupSbaBalance(*accounts, account, row.GetData("BkstGuest").AsInteger()).GetValue());
                AccBalanceEdit.SetAsCurrency(vqaClasses::LookupAccTotalBalance(*accounts, account).GetValue());
            }
            // The escorts page was added second, so its index is 1; the user lands on the page
            // that this kind is about.
            if (htlClasses::IsChangeEscorts(FBkactGuid)) PageControl.SetPageIndex(1);
            if (htlClasses::IsChangeDate(FBkactGuid))
                DateEdit.SetAsDate(rtl::DateOf(CheckOutDateEdit.AsDate()) + 1);
        }
    } else {
        const std::string date = vParams.GetData("BokDate").AsString();
        // Without a date from the caller the stay starts today, and the check-out is set a day
        // later, giving a stay of one night.
        const TDateTime day = date.empty() ? rtl::Now() : vParams.GetData("BokDate").AsDateTime();
        RomClassesEdit.SetData(vParams.GetData("BkstRomClass").AsInt64());
        Int64 room = vParams.GetData("BkstRoom").AsInt64();
        // Callers name the room in either of two fields; BkstRoom wins when both are set.
        if (room == 0) room = vParams.GetData("BokRoom").AsInt64();
        RoomsEdit.SetData(room);
        AccEdit.SetData(options.GuestAccount);
        CheckInDateEdit.SetAsDate(day);
        CheckOutDateEdit.SetAsDate(day + 1);
        if (TAccAgent* accounts = HbaAccounts()) CurEdit.SetData(accounts->BaseCur().ID);
        // The class is taken from the room after both are set, and the price comes next because it
        // depends on the class, the currency and the account chosen above.
        RomClassesEdit.LoadFromRoom(static_cast<Integer>(RoomsEdit.Data()));
        UpdatePrice();
        CheckInDateEditChange();
    }
    // Comes last since the links list the booking's activities, which DoBuildLinks finds by the
    // FBokID that LoadBooking stored.
    BuildLinks();
}

void ThtlBokActionsForm::LoadBooking(TManagedParams& vRow) {
    FBokUID = vRow.GetData("BokUID").AsString();
    FBokID = vRow.GetData("BokID").AsInt64();
    FBkstState = vRow.GetData("BkstState").AsInteger();
    BokCodeEdit.SetText(vRow.GetData("BokCode").AsString());
    BokMunimentsEdit.SetData(vRow.GetData("BokMuniment").AsInt64());
    BokGroupsEdit.SetUData(vRow.GetData("BokGroup").AsString());
    RomClassesEdit.SetData(vRow.GetData("BkstRomClass").AsInt64());
    RoomsEdit.SetData(vRow.GetData("BkstRoom").AsInt64());
    GuestsEdit.SetData(vRow.GetData("BkstGuest").AsInt64());
    AccEdit.SetData(vRow.GetData("BkstAccount").AsInt64());
    // The moments of the check-in and check-out once they happened, else the stay's planned days.
    const auto moment = [&vRow](const char* vDone, const char* vPlanned) {
        const TDateTime done = vRow.GetData(vDone).AsDateTime();
        // A zero value means that the check-in or check-out has not happened: a stay still
        // awaiting its guest shows the planned days, and a guest in the house the real check-in
        // with the planned check-out.
        return done.Value != 0 ? done : vRow.GetData(vPlanned).AsDateTime();
    };
    CheckInDateEdit.SetAsDate(moment("BkstCheckInDate", "BkstFromDate"));
    CheckOutDateEdit.SetAsDate(moment("BkstCheckOutDate", "BkstToDate"));
    AdultEdit.SetAsInteger(vRow.GetData("BkstAdults").AsInteger());
    ChildrenEdit.SetAsInteger(vRow.GetData("BkstChildren").AsInteger());
    EscortsGrid.SetAsJson(vRow.GetData("BkstEscorts").AsString());
    BokClassesEdit.SetData(vRow.GetData("BkstBokClass").AsInt64());
    CurEdit.SetData(vRow.GetData("BkstCur").AsInt64());
    // The stored price and discount are set after the account, class and currency edits, so
    // whatever a change handler worked out in between is replaced by what the booking was agreed
    // at.
    FPrice = vRow.GetData("BkstPrice").AsCurrency();
    FDiscountRate = vRow.GetData("BkstDiscountRate").AsCurrency();
    ShowPrice();
    BkstNoteEdit.SetText(vRow.GetData("BkstNote").AsString());
    CheckInDateEditChange();
}

void ThtlBokActionsForm::ShowPrice() {
    PriceEdit.SetAsCurrency(FPrice);
    DiscountRateEdit.SetAsCurrency(FDiscountRate);
}

// The price depends on the room class, the booking class, the currency and the account together,
// so a change to any of them leads here. Without the hotel agent it is zero, which the validators
// refuse except at check-out. The discount is left alone.
void ThtlBokActionsForm::UpdatePrice() {
    ThtlAgent* hotel = htlClasses::htlAgent();
    FPrice = hotel != nullptr ? hotel->LookupClassPrice(static_cast<Integer>(RomClassesEdit.Data()),
                                                        static_cast<Integer>(BokClassesEdit.Data()),
                                                        static_cast<Integer>(CurEdit.Data()),
                                                        static_cast<Integer>(AccEdit.Data()))
                              : Currency();
    ShowPrice();
}

// The account decides the discount as well as the price, so both are renewed; without a session
// the discount falls to zero.
void ThtlBokActionsForm::AccEditDataChanged() {
    UpdatePrice();
    FDiscountRate = HbaSession() != nullptr
                        ? stc::LookupAccDiscount(HbaTransaction(), static_cast<Integer>(AccEdit.Data()))
                        : Currency();
    ShowPrice();
}

void ThtlBokActionsForm::RoomsEditHitChange() {
    // At check-in the room may still be picked, but the class and the agreed price stay as they
    // were booked.
    if (htlClasses::IsRegister(FBkactGuid) || htlClasses::IsChangeRoom(FBkactGuid)) {
        RomClassesEdit.LoadFromRoom(static_cast<Integer>(RoomsEdit.Data()));
        UpdatePrice();
    }
    // The check-in button depends on a room being chosen, so it is checked again for every kind.
    CheckInDateEditChange();
}

void ThtlBokActionsForm::BokClassesEditHitChange() {
    // Limited to registering, so that filling the edits from a stored booking does not price it
    // anew.
    if (htlClasses::IsRegister(FBkactGuid)) UpdatePrice();
}

void ThtlBokActionsForm::RomClassesEditDataChanged() {
    // The room list follows the class only while a room may be picked; a locked edit keeps showing
    // the booking's room.
    if (Editable(RoomsEdit)) RoomsEdit.SetHtlClass(static_cast<Integer>(RomClassesEdit.Data()));
    if (htlClasses::IsRegister(FBkactGuid)) UpdatePrice();
}

void ThtlBokActionsForm::CheckInDateEditChange() {
    // Registering with an immediate check-in needs a room and a stay that starts today; a room
    // class alone or a later day leaves the button disabled.
    if (FCheckInBtn != nullptr)
        FCheckInBtn->SetEnabled(RoomsEdit.Data() != 0 && WholeDay(CheckInDateEdit.AsDate()) == WholeDay(rtl::Now()));
    // Counts nights, not days touched: from the 10th to the 12th shows 2.
    DaysEdit.SetText(std::to_string(WholeDay(CheckOutDateEdit.AsDate()) - WholeDay(CheckInDateEdit.AsDate())));
}

void ThtlBokActionsForm::CheckInDateEditHitChange() {
    // Keeps the stay at least one night long: with a check-out on the 12th, moving the check-in to
    // the 15th puts the check-out on the 16th. A check-out that is still later stays where it is.
    if (WholeDay(CheckInDateEdit.AsDate()) >= WholeDay(CheckOutDateEdit.AsDate()))
        CheckOutDateEdit.SetAsDate(rtl::DateOf(CheckInDateEdit.AsDate()) + 1);
    CheckInDateEditChange();
}

// Sends what the current kind lets the user edit, so the result changes as soon as SetBkactGuid
// does; Save uses this to describe a check-in right after a registration.
std::string ThtlBokActionsForm::ActionData() {
    THbaJson json;
    if (Editable(RomClassesEdit)) json.Number("BokRomClass", RomClassesEdit.Data());
    if (Editable(RoomsEdit)) json.Number("BokRoom", RoomsEdit.Data());
    if (Editable(GuestsEdit)) json.Number("BokGuest", GuestsEdit.Data());
    if (Editable(AccEdit)) json.Number("BokAccount", AccEdit.Data());
    if (Editable(DateEdit)) json.Text("BokDate", DayText(DateEdit.AsDate()));
    if (Editable(CheckInDateEdit)) json.Text("BokInDate", DayText(CheckInDateEdit.AsDate()));
    if (Editable(CheckOutDateEdit)) json.Text("BokOutDate", DayText(CheckOutDateEdit.AsDate()));
    if (Editable(AdultEdit)) json.Number("BokAdults", AdultEdit.AsInteger());
    if (Editable(ChildrenEdit)) json.Number("BokChildren", ChildrenEdit.AsInteger());
    if (Editable(BokClassesEdit)) json.Number("BokClass", BokClassesEdit.Data());
    if (Editable(CurEdit)) json.Number("BokCur", CurEdit.Data());
    // Price and discount follow the account, so they go along when it is editable, that is when
    // registering or changing the account, although their own edits are read-only.
    if (Editable(AccEdit)) {
        json.Money("BokPrice", FPrice);
        json.Money("BokDiscountRate", FDiscountRate);
    }
    if (Editable(EscortsGrid) && EscortsGrid.HasData()) json.Raw("BokEscorts", EscortsGrid.AsJson());
    return json.Done();
}

std::string ThtlBokActionsForm::Save(bool vCheckIn) {
    TkvcSQLTransaction& transaction = HbaTransaction();
    std::string booking;
    // Registration and check-in run inside one TRExecute call, the second with the UID that the
    // first returned.
    prmDB::TRExecute(transaction, [&] {
        TBokActionsRec action;
        action.Muniment = static_cast<Integer>(BkactMunimentsEdit.Data());
        action.Booking = FBokUID;
        action.Guid = FBkactGuid;
        action.Data = ActionData();
        action.Note = NoteEdit.Text();
        booking = htlClasses::ExecuteAction(transaction, action);
        if (vCheckIn && htlClasses::IsRegister(FBkactGuid) && !booking.empty()) {
            // Switching the kind changes the editable fields, so the ActionData call below holds
            // the check-in's date, room and escorts and no longer the guest, account or price. The
            // note and the muniment carry over from the first action.
            SetBkactGuid("CheckIn");
            action.Guid = FBkactGuid;
            action.Booking = booking;
            action.Data = ActionData();
            (void)htlClasses::ExecuteAction(transaction, action);
        }
    });
    // Set after both actions have gone through; an exception on the way skips it, so the caller of
    // the dialog does not take the booking as saved.
    FSavedUID = booking;
    return booking;
}

void ThtlBokActionsForm::DoInitCloseValidators(Integer vCloseMode) {
    ThtlForm::DoInitCloseValidators(vCloseMode);
    using namespace htlClasses;
    // The checks are for closing with OK or with the check-in button. Cancelling a booking and
    // viewing one need no valid fields.
    if ((vCloseMode != mrOk && vCloseMode != mrYes) || IsCancel(FBkactGuid) || FBkactGuid == htlBokActions::ViewKind)
        return;
    // The first argument is the condition that makes the item fail, and the last is the control it
    // belongs to.
    TprmValidateItem::Create(GuestsEdit.Data() == 0, _("msgInvalidGuest"), vkError, &GuestsEdit);
    // A booking may name just a class and get its room later; the next check asks for the room
    // itself when checking in or changing rooms.
    TprmValidateItem::Create(RomClassesEdit.Data() == 0 && RoomsEdit.Data() == 0, _("msgInvalidRoom"), vkError,
                             &RoomsEdit);
    TprmValidateItem::Create((IsCheckIn(FBkactGuid) || IsChangeRoom(FBkactGuid)) && RoomsEdit.Data() == 0,
                             _("msgInvalidRoom"), vkError, &RoomsEdit);
    // The price edit is read-only, so the message points to the room, whose choice leads to a
    // price. A check-out is exempt.
    TprmValidateItem::Create(!IsCheckOut(FBkactGuid) && FPrice == Currency(), _("msgInvalidPrice"), vkError,
                             &RoomsEdit);
    // A stay needs both its days: a room booked without them would be held on every day.
    const bool dated = IsRegister(FBkactGuid) || IsChangeDate(FBkactGuid);
    TprmValidateItem::Create(dated && CheckInDateEdit.AsDate().Value == 0, _("msgInvalidInDate"), vkError,
                             &CheckInDateEdit);
    TprmValidateItem::Create(dated && CheckOutDateEdit.AsDate().Value == 0, _("msgInvalidOutDate"), vkError,
                             &CheckOutDateEdit);
    // Compared as whole days: the same day for both fails even with a later hour at check-out,
    // since a stay spans at least one night.
    TprmValidateItem::Create(WholeDay(CheckInDateEdit.AsDate()) >= WholeDay(CheckOutDateEdit.AsDate()),
                             _("msgInvalidCheckOutData"), vkError, &CheckOutDateEdit);
    // Leaving before the arrival day is an error, whereas the two checks below merely warn when
    // the action's date differs from the day held in the stay.
    TprmValidateItem::Create(IsCheckOut(FBkactGuid) && WholeDay(DateEdit.AsDate()) < WholeDay(CheckInDateEdit.AsDate()),
                             _("msgInvalidCheckOutData"), vkError, &DateEdit);
    TprmValidateItem::Create(IsCheckIn(FBkactGuid) && WholeDay(DateEdit.AsDate()) != WholeDay(CheckInDateEdit.AsDate()),
                             _("msgDateMismatch"), vkWarning, &DateEdit);
    TprmValidateItem::Create(IsCheckOut(FBkactGuid) &&
                                 WholeDay(DateEdit.AsDate()) != WholeDay(CheckOutDateEdit.AsDate()),
                             _("msgDateMismatch"), vkWarning, &DateEdit);
}

void ThtlBokActionsForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    // The base class may refuse first; then the user is not asked to confirm and nothing is
    // written.
    ThtlForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || FBkactGuid == htlBokActions::ViewKind || (vCloseMode != mrOk && vCloseMode != mrYes)) return;
    vCanClose = prmEngines::MsgYes(_("msg" + FBkactGuid));
    if (!vCanClose) return;
    // The database carries the action out: its refusal reaches the user and
    // the dialog keeps what was typed.
    const BokActionGuid kind = FBkactGuid;
    try {
        // Settling comes before Save, so a check-out that is not settled leaves the booking
        // untouched and the dialog open.
        if (htlClasses::IsCheckOut(kind) && !SettleCheckOut()) {
            vCanClose = false;
            return;
        }
        // An empty UID counts as not saved and keeps the dialog open, just as an exception does.
        vCanClose = !Save(vCloseMode == mrYes).empty();
    } catch (const std::exception& error) {
        SetBkactGuid(kind);
        (void)prmEngines::MsgError(std::string(error.what()) + "{$t-}");
        vCanClose = false;
    }
}

// Runs the check that DoBokAction put off, now with the day chosen in the dialog. The time is cut
// off, so leaving at noon and leaving at night are settled for the same date.
bool ThtlBokActionsForm::SettleCheckOut() {
    TManagedParams params;
    params.Force("BokUID").SetAsString(FBokUID);
    params.Force("SeedName").SetAsString(SeedName());
    params.Force("BkstCheckOutDate").SetAsDateTime(rtl::DateOf(DateEdit.AsDate()));
    return htlUtils::ValidateAction(HbaTransaction(), FBkactGuid, params);
}

void ThtlBokActionsForm::DoCreateSidesControls(TprmPanel* vPanel) {
    ThtlForm::DoCreateSidesControls(vPanel);
    // Closing with mrYes instead of mrOk is what makes DoAcceptClose ask Save for the check-in
    // too.
    FCheckInBtn = RegisterToolButton("CheckIn", [this] { SetModalResult(mrYes); }, false);
    FCheckInBtn->SetVisible(htlClasses::IsRegister(FBkactGuid));
}

void ThtlBokActionsForm::DoBuildLinks() {
    ThtlForm::DoBuildLinks();
    // Cleared before the early return, so a rebuild without a session or a stored booking does not
    // keep the former activities.
    FActivities.clear();
    TvqeSession* session = HbaSession();
    if (session == nullptr || FBokID == 0) return;
    FActivities = session->EnumActivities("Bookings", FBokID);
    // The link's handler holds its own shared pointer to the activity, which therefore stays valid
    // after FActivities is cleared or refilled.
    for (const std::shared_ptr<IMiscParams>& activity : FActivities)
        (void)RegisterToolLink(prmClasses::ParamAsString(activity->ItemOfName("ActvName")) + "{$t-}",
                               [this, activity](TToolLink*) { ShowActivityClick(activity); });
}

void ThtlBokActionsForm::ShowActivityClick(const std::shared_ptr<IMiscParams>& vActivity) {
    if (vActivity) (void)vqeActivities::DoShowActivity(prmClasses::ParamAsString(vActivity->ItemOfName("ActvUID")));
}
