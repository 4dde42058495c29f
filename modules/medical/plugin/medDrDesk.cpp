/*
 * Builds two desk screens, one listing the patients of a clinic and one the treatments billed
 * there. In both, a change of clinic or state is stored, then Reload copies the filter into the
 * grid and reads it. A double click opens the current row by the id in its tag; the patient list
 * is then read again, the bill list only if the dialog returns true. The patient screen also moves
 * the clinic's queue on through the medical agent and shows its numbers from the agenda.
 */
#include "modules/medical/plugin/medDrDesk.h"

#include "modules/medical/medClassesNotices.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medPntFile.h"

#include "modules/agenda/agnClasses.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/toolkit/tkForms.h"

#include <string>

namespace {

constexpr Integer cDeskWidth = 900;
constexpr Integer cDeskHeight = 560;
constexpr TColor cDeskLabelColor = 16446960;
constexpr TColor cDeskGreen = 0x008000;
constexpr TColor cDeskMaroon = 0x000080;

// The privileges of the import wizards the file's attachments offer.
constexpr const char* cDeskArchives = "UseArchives";

// The row count is tested first, so an empty grid is not asked for its current row. Callers take 0
// as nothing to open.
Int64 DeskRowTag(const TprmCustomGrid& vGrid) {
    const TprmRow* row = vGrid.RowCount() > 0 ? vGrid.CurrGridRow() : nullptr;
    return row != nullptr ? row->Tag() : 0;
}

Integer DeskRowNumber(const TprmCustomGrid& vGrid) {
    const TprmRow* row = vGrid.RowCount() > 0 ? vGrid.CurrGridRow() : nullptr;
    return row != nullptr ? row->Number() : 0;
}

} // namespace

// ============================================================================
// TDrPatientsForm
// ============================================================================

TDrPatientsForm::TDrPatientsForm()
    : FGrid(rtl::New<TvqeDblClickable<TmedPatientEntryGrid>>()), PatientEntryGrid(*FGrid) {
    SetName("DrPatientsForm");
    SetCaption(prmLangs::_("المرضى"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cDeskWidth, cDeskHeight);
    _ClinicLbl.SetName("_ClinicLbl");
    _ClinicLbl.SetParent(this);
    _ClinicLbl.SetAlign(alTop);
    _ClinicLbl.SetBounds(0, 0, cDeskWidth, 28);
    _ClinicLbl.SetAlignment(taCenter);
    _ClinicLbl.SetColor(cDeskLabelColor);
    _ClinicLbl.Font().SetStyle(TFontStyles{fsBold});
    _ClinicLbl.Font().SetHeight(16);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, cDeskHeight - 22, cDeskWidth, 22);
    StatusBar.SetAlign(alBottom);
    // The order fixes the indexes UpdateQueueInfo writes to: the green panel is 0 and the maroon
    // one 1. The panel added after the loop is 2 and gets no text there.
    for (const TColor color : {cDeskGreen, cDeskMaroon}) {
        TpmrStatusBar::TPanel& panel = StatusBar.AddPanel();
        panel.Width = 150;
        panel.Bold = true;
        panel.Alignment = taCenter;
        panel.TextColor = color;
    }
    StatusBar.AddPanel().Spring = true;
    PatientEntryGrid.SetName("PatientEntryGrid");
    PatientEntryGrid.SetParent(this);
    // The label's 28 and the status bar's 22 leave the grid 510 of the 560.
    PatientEntryGrid.SetBounds(0, 28, cDeskWidth, cDeskHeight - 50);
    PatientEntryGrid.SetAlign(alClient);
    PatientEntryGrid.SetShowCaption(true);
    PatientEntryGrid.SetCaption(prmLangs::_("المرضى"));
    PatientEntryGrid.SetReadOnly(true);
    PatientEntryGrid.SetRowSelect(true);
    PatientEntryGrid.SetFullWidth(true);
    PatientEntryGrid.SetRowHeight(25);
    PatientEntryGrid.Font().SetStyle(TFontStyles{fsBold});
    PatientEntryGrid.OnDblClick = [this] { OpenCurrentFile(); };
    // The waiting times move on without reading anything.
    Timer.SetInterval(10000);
    Timer.OnTimer = [this] { PatientEntryGrid.Invalidate(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TDrPatientsForm::~TDrPatientsForm() {
    BeforeDestruction();
    // The timer and the grid hold lambdas that use this form, so these are cleared before the
    // controls are taken off it. The controls are members and die before the base class, which
    // must not be left holding them as children.
    Timer.OnTimer = nullptr;
    Timer.SetEnabled(false);
    PatientEntryGrid.OnDblClick = nullptr;
    PatientEntryGrid.SetParent(nullptr);
    StatusBar.SetParent(nullptr);
    _ClinicLbl.SetParent(nullptr);
}

void TDrPatientsForm::DoParamsUpdated() {
    TmedForm::DoParamsUpdated();
    TmedAgent* agent = medClasses::medAgent();
    SetClinic(agent != nullptr ? agent->Clinic() : 0);
}

void TDrPatientsForm::SetClinic(Integer vClinic) {
    // Choosing the clinic already shown reads nothing again.
    if (vClinic == FClinic) return;
    FClinic = vClinic;
    // FClinicRec has to be set before BuildLinks and Reload: the queue links depend on its QueItem
    // and HTMLTemplate, and the grid filters by its ID. With the old record both would still
    // follow the clinic just left.
    FClinicRec = Clinics().FindInfo(vClinic);
    _ClinicLbl.SetCaption(Clinics().FindName(vClinic));
    BuildLinks();
    Reload();
}

void TDrPatientsForm::UpdateQueueInfo() {
    TagnAgent* agenda = agnAgent();
    if (agenda == nullptr || FClinicRec.QueItem == 0) return;
    const TQueItemsInfo queue = agenda->LookupQueItemsInfo(FClinicRec.QueItem);
    StatusBar.SetText(0, queue.QedNumber);
    StatusBar.SetText(1, queue.QecNumber);
}

void TDrPatientsForm::Reload() {
    UpdateQueueInfo();
    TmedAgent* agent = medClasses::medAgent();
    // The filter must be in the grid before ReadData. Without an agent the doctor is 0.
    PatientEntryGrid.Doctor = agent != nullptr ? agent->Doctor() : 0;
    PatientEntryGrid.Clinic = FClinicRec.ID;
    PatientEntryGrid.ReadData(GatherParams());
    PatientEntryGrid.Invalidate();
}

void TDrPatientsForm::NextPatient() {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) return;
    (void)medClasses::QueNext(*agent, FClinicRec);
    // The numbers are fetched again whatever QueNext returned; the patient list is not read here.
    UpdateQueueInfo();
}

void TDrPatientsForm::CallAgain() {
    if (TmedAgent* agent = medClasses::medAgent()) (void)medClasses::ClncCall(*agent, FClinicRec);
}

void TDrPatientsForm::OpenCurrentFile() {
    const Int64 entry = DeskRowTag(PatientEntryGrid);
    if (entry == 0) return;
    (void)medPntFile::DoPntFile(entry, GatherParams());
    // Read again whatever DoPntFile returned, since the entry may have changed while its file was
    // open.
    Reload();
}

void TDrPatientsForm::DoBuildLinks() {
    TmedForm::DoBuildLinks();
    TmedAgent* agent = medClasses::medAgent();
    (void)RegisterToolLabel(prmLangs::_("العيادات"));
    const Integer own = agent != nullptr ? agent->Clinic() : 0;
    // Each link carries its clinic id as the tag, which the handler reads back from Sender. The
    // agent's own clinic comes first and is skipped in the doctor's list: with own 3 and a list of
    // 5, 3, 7 the links are 3, 5, 7.
    const auto clinicLink = [this](Integer vClinic) {
        (void)RegisterToolLink(
            Clinics().FindName(vClinic) + "{$t-}",
            [this](TToolLink* Sender) { SetClinic(static_cast<Integer>(Sender->Tag())); }, Int64(vClinic));
    };
    clinicLink(own);
    if (agent != nullptr)
        if (const std::unique_ptr<TprmIntegerList> others = agent->EnumDrClinics(agent->Doctor()))
            for (Integer i = 0; i < others->Count(); ++i)
                if (others->GetItems(i) != own) clinicLink(others->GetItems(i));
    (void)RegisterToolLabel(prmLangs::_("ادوات"));
    (void)RegisterToolLink(prmLangs::_("تحديث"), [this](TToolLink*) { Reload(); });
    // Both links need a queue, and calling again needs a template too: a clinic with a QueItem but
    // HTMLTemplate 0 gets just the link for the next patient.
    if (FClinicRec.QueItem != 0) {
        (void)RegisterToolLink(prmLangs::_("المريض التالي"), [this](TToolLink*) { NextPatient(); });
        if (FClinicRec.HTMLTemplate != 0)
            (void)RegisterToolLink(prmLangs::_("اعاده نداء"), [this](TToolLink*) { CallAgain(); });
    }
}

void TDrPatientsForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    // Find keeps a name that is already in the set from being created a second time.
    for (const char* name :
         {"PntTransfer", "PntLogout", "Appointment", "Properties", "ServicesPay", "OpenTreatment", "EditTreatment",
          "CloseTreatment", "Prescriptions", "MedPreviews", "PteDescriptors", cDeskArchives})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

// ============================================================================
// TClncServicesForm
// ============================================================================

TClncServicesForm::TClncServicesForm()
    : FGrid(rtl::New<TvqeDblClickable<TmedPntSrvBillsGrid>>()), SrvBillsGrid(*FGrid) {
    SetName("ClncServicesForm");
    SetCaption(prmLangs::_("المرضى"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cDeskWidth, cDeskHeight);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, cDeskHeight - 22, cDeskWidth, 22);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Spring = true;
    SrvBillsGrid.SetName("SrvBillsGrid");
    SrvBillsGrid.SetParent(this);
    SrvBillsGrid.SetBounds(0, 0, cDeskWidth, cDeskHeight - 22);
    SrvBillsGrid.SetAlign(alClient);
    SrvBillsGrid.SetShowCaption(true);
    SrvBillsGrid.SetCaption(prmLangs::_("المعالجات"));
    SrvBillsGrid.SetReadOnly(true);
    SrvBillsGrid.SetRowSelect(true);
    SrvBillsGrid.OnDblClick = [this] { EditCurrentBill(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TClncServicesForm::~TClncServicesForm() {
    BeforeDestruction();
    // Cleared first, because the handler calls back into the form being destroyed.
    SrvBillsGrid.OnDblClick = nullptr;
    SrvBillsGrid.SetParent(nullptr);
    StatusBar.SetParent(nullptr);
}

void TClncServicesForm::DoParamsUpdated() {
    TmedForm::DoParamsUpdated();
    // The states must be there before BuildLinks, as the filter links are made from them. Without
    // an agent the list stays as it was.
    if (TmedAgent* agent = medClasses::medAgent()) FMedStates = agent->BuildMedStates();
    BuildLinks();
    SetSrvState(0);
}

void TClncServicesForm::SetSrvState(Integer vState) {
    if (vState == FSrvState) return;
    FSrvState = vState;
    // The states stand at their ids; 0 is every state.
    const std::string name = vState > 0 && static_cast<size_t>(vState) < FMedStates.size()
                                 ? FMedStates[static_cast<size_t>(vState)].Name
                                 : std::string();
    // An id past the end of FMedStates still filters the grid but has no name. With 4 entries,
    // state 2 puts its name in the brackets, while 0 and 4 leave them empty.
    SrvBillsGrid.SetCaption(rtl::Format("%s [%s]", {prmLangs::_("medicals->msgTreatments"), name}));
    Reload();
}

void TClncServicesForm::Reload() {
    TmedAgent* agent = medClasses::medAgent();
    SrvBillsGrid.Clinic = agent != nullptr ? agent->Clinic() : 0;
    SrvBillsGrid.SrvState = FSrvState;
    SrvBillsGrid.ReadData(GatherParams());
}

void TClncServicesForm::EditCurrentBill() {
    const Int64 bill = DeskRowTag(SrvBillsGrid);
    // The order of the tests matters: a 0 id opens no dialog, and a dialog that returns false
    // leaves the grid as it is, without another reading.
    if (bill != 0 && medBillsCard::DoEditmedBill(bill, DeskRowNumber(SrvBillsGrid), 0, GatherParams())) Reload();
}

void TClncServicesForm::DoBuildLinks() {
    TmedForm::DoBuildLinks();
    // A first pass looks for a named state, so the heading and the link for all states do not
    // appear with nothing to choose between. Index 0 is left out because 0 means every state.
    bool any = false;
    for (size_t id = 1; id < FMedStates.size(); ++id)
        any = any || !FMedStates[id].Name.empty();
    if (!any) return;
    (void)RegisterToolLabel(prmLangs::_("تصفيه"));
    (void)RegisterToolLink(
        prmLangs::_("الكل"), [this](TToolLink*) { SetSrvState(0); }, Int64(0));
    for (size_t id = 1; id < FMedStates.size(); ++id) {
        // The index is the state id, so an id not in use shows as an entry with an empty name.
        // With names at 1 and 3 alone, the links carry the tags 0, 1 and 3.
        if (FMedStates[id].Name.empty()) continue;
        (void)RegisterToolLink(
            FMedStates[id].Name + "{$t-}",
            [this](TToolLink* Sender) { SetSrvState(static_cast<Integer>(Sender->Tag())); }, Int64(id));
    }
}

void TClncServicesForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedForm::EnumPrivileges(vSeedItem, vPrivileges);
    // The null test has to come first, as Find is called through the same pointer.
    if (vPrivileges != nullptr && vPrivileges->Find(cDeskArchives) == nullptr)
        TPrivilege::Create(vPrivileges, cDeskArchives);
}
