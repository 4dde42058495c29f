/*
 * Runs the reception desk: a board of clinic rooms above a grid of patient entries for the
 * selected room, with side links that act on the current grid row. Selecting a room calls Reload,
 * which reads the grid, writes patient names onto the rooms and rebuilds the links, in that order.
 * Log-in, transfer, payment and billing come back to Reload once their dialogs report success.
 * DoParamsChanged looks up the reception kind, which supplies the bill kinds and descriptor groups
 * handed to those dialogs; without a kind they get 0.
 */
#include "modules/medical/plugin/medReception.h"

#include "modules/medical/medCharts.h"
#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medPntDialogs.h"

#include "modules/agenda/agnEditAppointment.h"

#include "core/users/vqDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/screens/vqeElmFingers.h"
#include "core/users/vqClasses.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesMsgs.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "base/commons/kvFields.h"
#include "base/db/kvcSQL.h"

#include "platform/toolkit/tkForms.h"

#include <QCursor>
#include <QPoint>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr Integer cReceptionWidth = 900;
constexpr Integer cReceptionHeight = 600;
// Also the fallback when no height has been saved; see DoReadCustomDefaults.
constexpr Integer cGridPanelHeight = 225;
// Reading and writing the defaults share this key, so renaming it drops the heights already saved.
constexpr const char* cGridPanelHeightKey = "GridPanelHeight";

} // namespace

// Only a right click with a handler attached goes past the inherited handling. The clinic is
// worked out from the point clicked, not from the board's selection.
void TReceptionRoomsControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TmedRoomsControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbRight || !OnClinicMenu) return;
    const TCustomRoom* room = XYToRoom(X, Y);
    // X and Y are relative to the control while the popup is placed in screen coordinates, so the
    // cursor's screen position is passed instead.
    const QPoint at = QCursor::pos();
    // A click beside the rooms or on a book reports clinic 0, for which BuildDoctorsMenu returns
    // false and no menu opens.
    OnClinicMenu(room != nullptr && !room->IsBook ? room->ID : 0, TPoint{at.x(), at.y()});
}

void TReceptionRoomsControl::DblClick() {
    TmedRoomsControl::DblClick();
    if (OnRoomDblClick) OnRoomDblClick();
}

// The board and the grid are owned by FClinics and FGrid, and the public Clinics and
// PatientEntryGrid are references to them. Members are initialised in declaration order, so the
// owners have to stay declared ahead of the references.
TPatientEntriesForm::TPatientEntriesForm()
    : FClinics(rtl::New<TReceptionRoomsControl>()), FGrid(rtl::New<TvqeDblClickable<TmedPatientEntryGrid>>()), Clinics(*FClinics),
      PatientEntryGrid(*FGrid) {
    SetName("PatientEntriesForm");
    SetCaption(prmLangs::_("الاستقبال"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cReceptionWidth, cReceptionHeight);
    GridPanel.SetName("GridPanel");
    GridPanel.SetParent(this);
    GridPanel.SetAlign(alBottom);
    GridPanel.SetBounds(0, cReceptionHeight - cGridPanelHeight, cReceptionWidth, cGridPanelHeight);
    Splitter.SetName("Splitter");
    Splitter.SetParent(this);
    Splitter.SetAlign(alBottom);
    // Sits directly on top of the grid panel: with a height of 600 the panel starts at 600 - 225 =
    // 375 and the 4 pixel splitter at 371.
    Splitter.SetBounds(0, cReceptionHeight - cGridPanelHeight - 4, cReceptionWidth, 4);
    Clinics.SetName("Clinics");
    Clinics.SetParent(this);
    Clinics.SetAlign(alClient);
    Clinics.SetHint(prmLangs::_("العيادات"));
    Clinics.SelectBook = true;
    Clinics.SelectNull = true;
    Clinics.OverBook = true;
    Clinics.Font().SetStyle(TFontStyles{fsBold});
    PatientEntryGrid.SetName("PatientEntryGrid");
    PatientEntryGrid.SetParent(&GridPanel);
    PatientEntryGrid.SetAlign(alClient);
    PatientEntryGrid.SetHint(prmLangs::_("المرضى"));
    // Each column as wide as its title needs, the grid scrolling sideways: a
    // grid spread over its width squeezed the English titles ("Queue number").
    PatientEntryGrid.SetFullWidth(false);
    PatientEntryGrid.SetRowHeight(21);
    PatientEntryGrid.Font().SetStyle(TFontStyles{fsBold});
    Clinics.OnSelectRoom = [this](TCustomRoomsControl*, TCustomRoom*) { Reload(); };
    Clinics.OnClinicMenu = [this](Integer vClinic, TPoint vScreen) {
        if (BuildDoctorsMenu(vClinic)) FDoctorsMenu.Popup(vScreen.X, vScreen.Y);
    };
    // The links name the current patient and his clinic's chart, so they follow the row. Row
    // changes during start-up are skipped because DoStartUp ends in Reload, which builds the links
    // anyway.
    PatientEntryGrid.OnRowChanged = [this](TprmCustomGrid*, Integer, Integer) {
        if (!Starting()) BuildLinks();
    };
    Clinics.OnRoomDblClick = [this] { LoginChosenPatient(); };
    PatientEntryGrid.OnDblClick = [this] { LogoutCurrent(); };
    // Comes last, when the controls already have their parents and bounds to be mirrored.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The handlers capture this, so they are cleared before the controls are taken apart and cannot
// run on a half-destroyed form. The controls are then detached, the grid before the panel that
// holds it, so that no parent still refers to a member about to be destroyed.
TPatientEntriesForm::~TPatientEntriesForm() {
    BeforeDestruction();
    Clinics.OnSelectRoom = nullptr;
    Clinics.OnClinicMenu = nullptr;
    Clinics.OnRoomDblClick = nullptr;
    PatientEntryGrid.OnRowChanged = nullptr;
    PatientEntryGrid.OnDblClick = nullptr;
    PatientEntryGrid.SetParent(nullptr);
    Clinics.SetParent(nullptr);
    Splitter.SetParent(nullptr);
    GridPanel.SetParent(nullptr);
}

// The selected item's ID as it stands, with no test for a book; Reload filters the grid by it. Use
// SelectedClinic where a real clinic is needed.
Integer TPatientEntriesForm::SelectedRoom() const {
    return Clinics.SelectedItemID();
}

// 0 when nothing or a book is selected, both of which the board is set up to permit.
Integer TPatientEntriesForm::SelectedClinic() const {
    const TCustomRoom* room = Clinics.SelectedItem();
    return room != nullptr && !room->IsBook ? room->ID : 0;
}

Integer TPatientEntriesForm::SelectedDoctor() const {
    const TCustomRoom* room = Clinics.SelectedItem();
    return room != nullptr && !room->IsBook ? room->DoctorID : 0;
}

// Takes the reception kind from the "Muniment" parameter and caches what hangs on it. Missing
// parameters count as kind 0, which is accepted and leaves FMunItem null; that is why the other
// methods test it before use.
void TPatientEntriesForm::DoParamsChanged() {
    TmedForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams> params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    FMunItem = nullptr;
    if (TmedAgent* agent = medClasses::medAgent(); agent != nullptr && FMuniment != 0)
        FMunItem = agent->LookupPteMun(FMuniment);
    // Only a kind that was asked for and not found is an error.
    if (FMuniment != 0 && FMunItem == nullptr)
        throw Exception(prmLangs::_("medicals->msgNoReceptionKind"));
    // The doctors are read here and not at each opening of the menu, so the menu shows the list as
    // it was when the parameters last changed. Without a transaction the list stays empty and the
    // menu offers only its first item.
    FDoctors.clear();
    if (TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction()) {
        std::unique_ptr<TkvcSQLCommand> command =
            transaction->CreateCommand("select \"ElmID\", \"ElmName\" from \"viewDoctors\" order by \"ElmName\", \"ElmID\"");
        for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
            FDoctors.emplace_back(kvFields::ReadAsInteger(command->Field("ElmID")),
                                  kvFields::ReadAsString(command->Field("ElmName")));
    }
    if (FMunItem != nullptr) Clinics.SetRoomSize(FMunItem->RoomSize());
    PatientEntryGrid.Muniment = FMunItem;
    // During start-up the reading is left to DoStartUp, which would otherwise repeat it.
    if (!Starting()) Reload();
}

void TPatientEntriesForm::DoStartUp() {
    TmedForm::DoStartUp();
    FitToClient();
    Reload();
}

// BuildLinks has to come after ReadData, since it takes the patient and the entry from the grid's
// current row.
void TPatientEntriesForm::Reload() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Clinic", TValue::From(SelectedRoom()));
    PatientEntryGrid.ReadData(params);
    // Keeps at least one row in an empty grid: a count of 0 gives 1, a count of 7 stays 7.
    PatientEntryGrid.SetRows(std::max<Integer>(PatientEntryGrid.RowCount(), 1));
    PatientEntryGrid.Invalidate();
    FillPatients();
    BuildLinks();
}

// Writes onto each room the patient of its latest entry, meaning the one with the highest
// "PtiRefID". Entries without a clinic are left out by the query.
void TPatientEntriesForm::FillPatients() {
    TkvcSQLTransaction* transaction = vqeDBCtrls::SessionTransaction();
    if (transaction == nullptr) return;
    std::map<Integer, std::string> last;
    std::unique_ptr<TkvcSQLCommand> command = transaction->CreateCommand(
        "select \"PtiClinic\", \"ElmName\" from \"PntInfo\" join \"Accounts\" on \"ElmID\" = \"PtiPatient\" "
        "where \"PtiClinic\" is not null order by \"PtiRefID\"");
    // Rows come in rising "PtiRefID" order and each overwrites the one before for its clinic: with
    // entries 10 and 12 in clinic 5, the name from 12 remains.
    for (bool more = command->Execute(true); more && !command->Done(); more = command->Next())
        last[kvFields::ReadAsInteger(command->Field("PtiClinic"))] = kvFields::ReadAsString(command->Field("ElmName"));
    TCustomRooms& rooms = Clinics.Items();
    for (Integer i = 0; i < rooms.Count(); ++i) {
        TCustomRoom* room = rooms.Items(i);
        const auto found = last.find(room->ID);
        // Books and rooms without an entry get an empty name, which also wipes a name left from an
        // earlier reading.
        room->Patient = room->IsBook || found == last.end() ? std::string() : found->second;
    }
    Clinics.Invalidate();
}

// Fills the popup for one clinic and remembers it in FMenuClinic, where ChooseDoctor finds it
// after the click. Returns false for clinic 0, with the menu already emptied so that no items of
// another clinic linger.
bool TPatientEntriesForm::BuildDoctorsMenu(Integer vClinic) {
    FMenuClinic = vClinic;
    FDoctorsMenu.Items().Clear();
    if (vClinic == 0) return false;
    const auto add = [this](const std::string& vCaption, Integer vDoctor) {
        auto item = std::make_unique<TMenuItem>();
        item->SetCaption(vCaption);
        // The doctor's ID travels in the item's tag, and the click handler reads it back from the
        // sender.
        item->SetTag(vDoctor);
        item->OnClick = [this](TMenuItem* Sender) { ChooseDoctor(static_cast<Integer>(Sender->Tag())); };
        FDoctorsMenu.Items().Add(std::move(item));
    };
    // Doctor 0 is a valid choice here: ChooseDoctor passes it on to ClinicDoctor like any other.
    add(prmLangs::_("accounts->msgNone"), 0);
    for (const auto& [id, name] : FDoctors)
        add(name + "{$t-}", id);
    return true;
}

// Assigns the doctor to the clinic of the last menu in a transaction of its own. A failure is
// rolled back and shown as a message, and the board stays as it was.
void TPatientEntriesForm::ChooseDoctor(Integer vDoctor) {
    TmedAgent* agent = medClasses::medAgent();
    TkvcSQLTransaction* transaction = agent != nullptr ? agent->GetTransaction() : nullptr;
    if (transaction == nullptr || FMenuClinic == 0) return;
    Int64 assigned = 0;
    transaction->Start();
    try {
        assigned = agent->ClinicDoctor(FMenuClinic, vDoctor);
        transaction->Commit();
    } catch (const std::exception& error) {
        transaction->Rollback();
        prmClasses::MsgBox()->MsgError(error.what());
        return;
    }
    // A result of 0 is taken as nothing assigned, so there is nothing to read again.
    if (assigned == 0) return;
    // The rooms are read first because Reload takes the selection from them and then writes the
    // patients' names onto them.
    Clinics.Items().Reload();
    Reload();
}

// Builds the links from the general to the particular: refresh and log-in need no row, the
// services need a kind with a service group, and everything after the patient's name needs a
// current patient.
void TPatientEntriesForm::DoBuildLinks() {
    TmedForm::DoBuildLinks();
    (void)RegisterToolLabel(prmLangs::_("أدوات"));
    (void)RegisterToolLink(prmLangs::_("تحديث"), [this](TToolLink*) {
        Clinics.Items().Reload();
        Reload();
    });
    if (IsAllow("PntLogin")) (void)RegisterToolLink(prmLangs::_("دخول مريض"), [this](TToolLink*) { LoginChosenPatient(); });
    // The services of the kind's group, each billed on the current visit.
    if (FMunItem != nullptr && FMunItem->msrvGroup() != 0)
        if (TmedAgent* services = medClasses::medAgent()) {
            (void)RegisterToolLabel(prmLangs::_("خدمات"));
            for (const TKeyRec& service : services->BuildMdsvTree(FMunItem->msrvGroup())) {
                if (service.Hit != 0) continue;
                // Copied because the link is clicked long after the loop variable is gone.
                const Integer id = service.Data;
                (void)RegisterToolLink(
                    service.Name + "{$t-}", [this, id](TToolLink*) { (void)BillService(id); }, Int64(id));
            }
        }
    const std::string patient = PatientEntryGrid.CurrentPatientName();
    // The links below act on the current row, so without a patient they are not offered.
    if (patient.empty()) return;
    (void)RegisterToolLabel(patient + "{$t-}", TColor(17919));
    // Caption, required right and method of each action on the current patient. A new action needs
    // its right listed in EnumPrivileges as well.
    const struct {
        const char* Caption;
        const char* Privilege;
        void (TPatientEntriesForm::*Run)();
    } links[] = {
        {"تحويل مريض", "PntTransfer", &TPatientEntriesForm::TransferCurrent},
        {"تسديد الخدمات", "ServicesPay", &TPatientEntriesForm::PayCurrent},
        {"اضافه موعد", "Appointment", &TPatientEntriesForm::AppointmentCurrent},
        {"واصفات الدخول", "PteDescriptors", &TPatientEntriesForm::DescriptorsCurrent},
        {"خروج مريض", "PntLogout", &TPatientEntriesForm::LogoutCurrent},
    };
    for (const auto& link : links)
        if (IsAllow(link.Privilege)) {
            // The table is local to this call, so the link keeps its own copy of the method
            // pointer.
            const auto run = link.Run;
            (void)RegisterToolLink(prmLangs::_(link.Caption), [this, run](TToolLink*) { (this->*run)(); });
        }
    // The chart the patient's clinic keeps, for this visit.
    TmedAgent* agent = medClasses::medAgent();
    // Two lookups lead to the chart: the entry's clinic gives the chart's key, and the key finds
    // the chart in medCharts. If either yields nothing, no link is added.
    const TPntEntryRec entry = agent != nullptr ? agent->LookupPTEInfo(CurrentEntry()) : TPntEntryRec();
    if (TmedCustomChart* chart = entry.Clinic != 0 ? medClasses::medCharts().Find(agent->LookupClncChart(entry.Clinic))
                                                   : nullptr)
        (void)RegisterToolLink(chart->Caption(), [this, chart](TToolLink*) { ChartCurrent(*chart); });
}

// Opens the bill card for one service on the current entry. Account, doctor, clinic and journal
// come from the entry itself, not from the room selected on the board. Returns true, after a
// reload, only when the card reports success.
bool TPatientEntriesForm::BillService(Integer vService) {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr || FMunItem == nullptr || vService == 0) return false;
    const TPntEntryRec entry = agent->LookupPTEInfo(CurrentEntry());
    if (entry.Account == 0) return false;
    if (!medBillsCard::DoNewmedBill(FMunItem->msrvBills(), FMunItem->ReceiptMuniment(), entry.Journal, vService,
                                    entry.Account, entry.Doctor, entry.Clinic, 0, true, GatherParams()))
        return false;
    Reload();
    return true;
}

// Collects what a chart needs about the visit into parameters and runs it. IDs and display names
// are both passed; a missing doctor or clinic goes as 0 with an empty name, and without a
// reception kind the bill kinds go as 0.
void TPatientEntriesForm::ChartCurrent(TmedCustomChart& vChart) {
    TmedAgent* agent = medClasses::medAgent();
    TvqeSession* session = vqeSession();
    if (agent == nullptr || session == nullptr) return;
    const Int64 entryID = CurrentEntry();
    const TPntEntryRec entry = agent->LookupPTEInfo(entryID);
    if (entry.Account == 0) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Patient")->SetAsInteger(entry.Account);
    params->GetParam("Doctor")->SetAsInteger(entry.Doctor);
    params->GetParam("Clinic")->SetAsInteger(entry.Clinic);
    params->GetParam("msrvBills")->SetAsInteger(FMunItem != nullptr ? FMunItem->msrvBills() : 0);
    params->GetParam("ReceiptMuniment")->SetAsInteger(FMunItem != nullptr ? FMunItem->ReceiptMuniment() : 0);
    params->GetParam("Journal")->SetAsInt64(entry.Journal);
    params->GetParam("PntName")->SetAsString(session->LookupElmName(entry.Account));
    params->GetParam("DrName")->SetAsString(entry.Doctor != 0 ? session->LookupElmName(entry.Doctor) : std::string());
    params->GetParam("ClncName")->SetAsString(entry.Clinic != 0 ? session->LookupElmName(entry.Clinic) : std::string());
    (void)vChart.Execute(params);
    // The chart's result is not examined, so the lists are read again whatever it returned.
    Reload();
}

void TPatientEntriesForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // Adds only the names not yet present, so a repeated call creates no duplicates. They must
    // match the names tested with IsAllow in DoBuildLinks.
    for (const char* name : {"Appointment", "ServicesPay", "PntLogin", "PntTransfer", "PntLogout", "PteDescriptors"})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

// The grid row carries two keys: its tag is the entry, its number the patient. Both getters return
// 0 without a row.
Int64 TPatientEntriesForm::CurrentEntry() const {
    const TprmRow* row = PatientEntryGrid.CurrGridRow();
    return row != nullptr ? row->Tag() : 0;
}

Integer TPatientEntriesForm::CurrentPatient() const {
    const TprmRow* row = PatientEntryGrid.CurrGridRow();
    return row != nullptr ? row->Number() : 0;
}

// Lets the user pick a patient, or register a new one when none was picked, and then logs him in
// through LoginPatient.
void TPatientEntriesForm::LoginChosenPatient() {
    Int64 patient = 0;
    std::string typed;
    (void)vqDBCtrls::GetEditData([] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TmedPatientsOutEdit>()); },
                                 patient, typed, nullptr, lchChilds);
    // No patient picked: the text typed in the lookup is handed to the new patient dialog, so it
    // need not be entered twice.
    if (patient == 0) {
        patient = medPntDialogs::DoNewPatient(FMuniment, typed).ID;
        // A new patient's finger is enrolled while a reader is active.
        if (patient != 0 && vqClasses::HasFingerPrintDevices() && vqClasses::FingerPrintDevices()->IsActive())
            (void)vqeElmFingers::DoEditElmFingers(static_cast<Integer>(patient));
    }
    if (patient != 0) LoginPatient(static_cast<Integer>(patient));
}

// A finger read on the device leads to the same log-in as a patient picked by hand; if the lookup
// yields 0, LoginPatient does nothing.
void TPatientEntriesForm::DoFPCheck(TCustomFingerPrintDevice* vDevice, const std::string& vData, Integer vQuality) {
    TmedForm::DoFPCheck(vDevice, vData, vQuality);
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) return;
    LoginPatient(agent->LookupPntID(vData));
}

// Common end of the manual and the finger log-in. The clinic and doctor come from the selected
// room and are 0 when a book or nothing is selected.
void TPatientEntriesForm::LoginPatient(Integer vPatient) {
    TmedAgent* agent = medClasses::medAgent();
    if (vPatient == 0 || agent == nullptr) return;
    // Tested before the dialog opens, so a patient already inside gets a message instead of a
    // second entry.
    if (medClasses::PntIsLogged(*agent, vPatient)) {
        prmClasses::MsgBox()->MsgError(prmLangs::_("medicals->msgAlreadyLoggedIn"));
        return;
    }
    const Integer group = FMunItem != nullptr ? FMunItem->InDscGroup() : 0;
    if (medPntDialogs::DoPntLogin(FMuniment, vPatient, SelectedClinic(), SelectedDoctor(), group) != 0) Reload();
}

// Closes a visit in two steps, payment first and log-out second; if either is not completed the
// method stops there. For a patient no longer logged in both are skipped and the screen is only
// refreshed.
void TPatientEntriesForm::LogoutCurrent() {
    const Int64 entry = CurrentEntry();
    TmedAgent* agent = medClasses::medAgent();
    if (entry == 0 || agent == nullptr) return;
    const Integer patient = CurrentPatient();
    if (medClasses::PntIsLogged(*agent, patient)) {
        if (!medPntDialogs::DoPntServicesPay(FMunItem != nullptr ? FMunItem->msrvPayBills() : 0, patient)) return;
        if (medPntDialogs::DoPntLogout(entry, FMuniment, FMunItem != nullptr ? FMunItem->OutDscGroup() : 0) == 0)
            return;
    }
    Reload();
}

void TPatientEntriesForm::TransferCurrent() {
    const Int64 entry = CurrentEntry();
    if (entry == 0) return;
    if (medPntDialogs::DoPntTransfer(entry, FMuniment, FMunItem != nullptr ? FMunItem->TransDscGroup() : 0) != 0)
        Reload();
}

void TPatientEntriesForm::PayCurrent() {
    if (medPntDialogs::DoPntServicesPay(FMunItem != nullptr ? FMunItem->msrvPayBills() : 0, CurrentPatient())) Reload();
}

void TPatientEntriesForm::AppointmentCurrent() {
    // Read once so that both time arguments are the same moment.
    const TDateTime now = rtl::Now();
    (void)agnEditAppointment::DoNewAppointment(0, now, now, CurrentPatient(), SelectedDoctor(), SelectedClinic());
}

// Uses the same descriptor group as the log-in dialog, so the values given at entry are the ones
// edited here.
void TPatientEntriesForm::DescriptorsCurrent() {
    const Int64 entry = CurrentEntry();
    if (entry != 0) (void)medPntDialogs::DoEditPteDescriptors(entry, FMunItem != nullptr ? FMunItem->InDscGroup() : 0);
}

void TPatientEntriesForm::DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoReadCustomDefaults(vAll, vItems);
    // 0 means no height is stored, and the default of 225 applies; only the height changes, the
    // other bounds are kept.
    const Integer height = vItems.GetAsInteger(cGridPanelHeightKey);
    GridPanel.SetBounds(GridPanel.Left(), GridPanel.Top(), GridPanel.Width(), height != 0 ? height : cGridPanelHeight);
}

void TPatientEntriesForm::DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoWriteCustomDefaults(vAll, vItems);
    // Kept as text, which the reading takes back as a number.
    (void)vItems.CreateDefault(cGridPanelHeightKey, Variant(std::to_string(GridPanel.Height())));
}
