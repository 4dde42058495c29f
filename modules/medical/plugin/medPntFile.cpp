/*
 * Builds the two screens of a patient's file: the modal one of a single visit, where the doctor
 * bills, treats, transfers and logs out, and a browser for a patient picked in its header. Both
 * take their lists from one shared base and use the same helpers to lay them out, fill them and
 * keep the pages' height. Parameters start the work: the visit screen looks up its entry, then
 * builds its menu and links and reads the lists for that patient. Nearly every action opens a
 * dialog, and the lists are read again when it reports a change.
 */
#include "modules/medical/plugin/medPntFile.h"

#include "modules/medical/medCharts.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medClassesNotices.h"
#include "modules/medical/plugin/medBillsCard.h"
#include "modules/medical/plugin/medPntDialogs.h"
#include "modules/medical/plugin/medTreatmentDialogs.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/agenda/agnEditAppointment.h"
#include "modules/documents/EditAttachments.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlDateTime.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkFrames.h"

#include <cstdio>
#include <string>

namespace {

// The design size that the parts' bounds are worked out from: the status bar starts at 660 - 22 =
// 638 and the pages at 638 - 250 = 388.
constexpr Integer cPfWidth = 1000;
constexpr Integer cPfHeight = 660;
constexpr Integer cPfInfoHeight = 250;
// Must cover the highest row number given to the visit header's fields (0 to 2 now); a fourth row
// needs this raised, or it falls outside the panel.
constexpr Integer cPfHeaderRows = 3;
// Used for reading and for writing; a height saved under another key would no longer be found.
constexpr const char* cPfInfoHeightKey = "InfoPageControlHeight";
constexpr TColor cPfMaroon = 0x000080;

// A read-only list of whole rows on a page of the control.
template <class TGrid> void PfPlaceGrid(TGrid& vGrid, const char* vName, TWinControl* vParent) {
    vGrid.SetName(vName);
    vGrid.SetParent(vParent);
    vGrid.SetAlign(alClient);
    // Nothing is edited in place: changes go through the dialogs, after which the list is read
    // again.
    vGrid.SetReadOnly(true);
    vGrid.SetRowSelect(true);
}

// A page below the bills, in tab order.
TprmPageItem* PfAddPage(TprmPageControl& vControl, const char* vName, const char* vCaption) {
    // The item stays in the control's own list; the caller gets a plain pointer and frees nothing.
    TprmPageItem* item = vControl.Items().Add();
    // The name is also the lookup key: Page("PntAppointmentsPage") finds the appointments' page by
    // it, so renaming one here means changing its lookups too.
    item->SetName(vName);
    item->SetCaption(prmLangs::_(vCaption));
    item->SetPageWidth(160);
    return item;
}

// A panel of the status bar: its width, text colour, bold and centred or plain.
struct TPfPanel {
    Integer Width;
    TColor Color;
    bool Bold;
};

// What both screens lay out alike below their header (which ends at
// vBillsTop): the status bar of vPanels, the pages (the log-ins' only when
// vLogins) with their lists, and the bills between them; the appointments'
// page starts hidden.
void PfLayOutLists(TWinControl& vForm, TmedPntFileLists& vLists, TprmPageControl& vInfo, TpmrStatusBar& vStatus,
                   std::initializer_list<TPfPanel> vPanels, Integer vBillsTop, bool vLogins) {
    vStatus.SetName("StatusBar");
    vStatus.SetParent(&vForm);
    vStatus.SetBounds(0, cPfHeight - 22, cPfWidth, 22);
    vStatus.SetAlign(alBottom);
    // The order of vPanels gives the index later used with SetText: panel 1 holds the age on both
    // screens, and panel 0 the birthday on the browser.
    for (const TPfPanel& panel : vPanels) {
        TpmrStatusBar::TPanel& added = vStatus.AddPanel();
        added.Width = panel.Width;
        added.Bold = panel.Bold;
        added.Alignment = panel.Bold ? taCenter : taLeftJustify;
        added.TextColor = panel.Color;
    }
    vInfo.SetName("InfoPageControl");
    vInfo.SetParent(&vForm);
    vInfo.SetBounds(0, cPfHeight - 22 - cPfInfoHeight, cPfWidth, cPfInfoHeight);
    vInfo.SetAlign(alBottom);
    vInfo.Items().BeginUpdate();
    TprmPageItem* treatments = PfAddPage(vInfo, "TreatmentsPage", "الجولات العلاجيه");
    TprmPageItem* attachments = PfAddPage(vInfo, "AttachmentsPage", "المرفقات");
    TprmPageItem* descriptors = PfAddPage(vInfo, "PntFileDescriptorsPage", "الواصفات");
    TprmPageItem* prescriptions = PfAddPage(vInfo, "PntPrescriptionsPage", "سجل الوصفات الطبيه");
    TprmPageItem* appointments = PfAddPage(vInfo, "PntAppointmentsPage", "المواعيد");
    // This page shifts the next one: the examinations have index 5 without it and 6 with it, so
    // pages are better reached by name than by index. The null pointer also tells the code below
    // to leave the log-ins list unplaced.
    TprmPageItem* logins = vLogins ? PfAddPage(vInfo, "PntLoginsPage", "سجلات الدخول") : nullptr;
    TprmPageItem* previews = PfAddPage(vInfo, "PntMedPreviews", "المعاينات");
    // The visit screen shows the page again once the Appointment privilege is found, the browser
    // right after this layout.
    appointments->SetVisible(false);
    vInfo.Items().EndUpdate();
    TmedPntSrvBillsGrid& bills = *vLists.FSrvBills;
    bills.SetName("SrvBillsGrid");
    bills.SetParent(&vForm);
    // The bills get the height left over: with vBillsTop at 100 that is 660 - 22 - 250 - 100 =
    // 288.
    bills.SetBounds(0, vBillsTop, cPfWidth, cPfHeight - 22 - cPfInfoHeight - vBillsTop);
    bills.SetAlign(alClient);
    bills.SetReadOnly(true);
    bills.SetRowSelect(true);
    bills.SetShowCaption(true);
    bills.SetCaption(prmLangs::_("المعالجات"));
    PfPlaceGrid(*vLists.FTreatments, "TreatmentsGrid", treatments->Page());
    PfPlaceGrid(*vLists.FAttachments, "AttachmentsGrid", attachments->Page());
    PfPlaceGrid(*vLists.FDescriptors, "PntFileDescriptorsGrid", descriptors->Page());
    PfPlaceGrid(*vLists.FPrescriptions, "PntPrescriptionsGrid", prescriptions->Page());
    // Placed by hand because PfPlaceGrid would also make it read-only and row-selecting, which the
    // agenda is not given here.
    vLists.FAgenda->SetName("PntAgendaGrid");
    vLists.FAgenda->SetParent(appointments->Page());
    vLists.FAgenda->SetAlign(alClient);
    if (logins != nullptr) {
        PfPlaceGrid(*vLists.FLogins, "PntLoginsGrid", logins->Page());
        vLists.FLogins->SetShowCaption(true);
        vLists.FLogins->SetCaption(prmLangs::_("الدخول"));
    }
    PfPlaceGrid(*vLists.FMedPreviews, "PntMedPreviewsGrid", previews->Page());
    vLists.FMedPreviews->SetShowCaption(true);
    vLists.FMedPreviews->SetCaption(prmLangs::_("سجل المعاينات"));
    vInfo.SetPageIndex(0);
}

// The form laid out for its reading direction, the header's fields too.
void PfMirror(TCustomForm& vForm, TprmPanel& vHeader) {
    // Both constructors call this last, since only controls that already have their parent and
    // bounds can be mirrored. The header's own fields are flipped in a second step, and only for
    // right-to-left reading.
    vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
    if (vForm.BiDiMode() == bdRightToLeft) tkFrames::FlipChildControls(vHeader, false);
}

// The pages' height as saved, 250 when none is.
void PfReadInfoHeight(TprmPageControl& vInfo, TprmDefaultItems& vItems) {
    // A saved height of 0 or less counts as none, so the pages never come back with no height.
    const Integer height = vItems.GetAsInteger(cPfInfoHeightKey);
    vInfo.SetBounds(vInfo.Left(), vInfo.Top(), vInfo.Width(), height > 0 ? height : cPfInfoHeight);
}

// The height is stored as text, such as "250", and read back as a number by PfReadInfoHeight.
void PfWriteInfoHeight(const TprmPageControl& vInfo, TprmDefaultItems& vItems) {
    (void)vItems.CreateDefault(cPfInfoHeightKey, Variant(std::to_string(vInfo.Height())));
}

// The bills grid's columns vColumns hidden.
void PfHide(std::initializer_list<TprmCustomColumn*> vColumns) {
    for (TprmCustomColumn* column : vColumns)
        if (column != nullptr) column->SetVisible(false);
}

// Every list of the patient read again for vPatient.
void PfReadLists(TmedPntFileLists& vLists, Integer vPatient, TmedTreatmentLeach vLeach, bool vLogins,
                 const std::shared_ptr<IMiscParams>& vParams) {
    // Every list gets its patient before the first one is read, because ReadData itself is passed
    // only the general parameters. A list added here needs both its patient line and its read
    // line.
    vLists.FDescriptors->Patient = vPatient;
    vLists.FSrvBills->Patient = vPatient;
    vLists.FSrvBills->OrderDSC = true;
    vLists.FTreatments->Patient = vPatient;
    // The visit screen passes mtlOpen, the browser mtlAll.
    vLists.FTreatments->Leach = vLeach;
    vLists.FAttachments->Patient = vPatient;
    vLists.FPrescriptions->Patient = vPatient;
    vLists.FMedPreviews->Patient = vPatient;
    // The log-ins list exists on both screens, so setting its patient is valid on either; it is
    // read further down only where it has a page.
    vLists.FLogins->Patient = vPatient;
    vLists.FDescriptors->ReadData(vParams);
    vLists.FSrvBills->ReadData(vParams);
    vLists.FTreatments->ReadData(vParams);
    vLists.FAttachments->ReadData(vParams);
    vLists.FPrescriptions->ReadData(vParams);
    if (vLogins) vLists.FLogins->ReadData(vParams);
    vLists.FMedPreviews->ReadData(vParams);
}

// The tag of the current row, which holds the record's id; 0 when the list is empty or has no
// current row. The callers take 0 as "nothing selected" and do nothing. The row count is tested
// first, so an empty grid is not asked for its row.
Int64 PfRowTag(const TprmCustomGrid& vGrid) {
    const TprmRow* row = vGrid.RowCount() > 0 ? vGrid.CurrGridRow() : nullptr;
    return row != nullptr ? row->Tag() : 0;
}

// What the number means depends on the list: the bill's kind in the bills, the examining doctor in
// the examinations. It is 0 in the same cases as PfRowTag.
Integer PfRowNumber(const TprmCustomGrid& vGrid) {
    const TprmRow* row = vGrid.RowCount() > 0 ? vGrid.CurrGridRow() : nullptr;
    return row != nullptr ? row->Number() : 0;
}

} // namespace

// The screens build on this base so that the lists exist before their own reference members
// (SrvBillsGrid and the rest) are bound to them. Only the bills, treatments and examinations are
// made double-clickable; an OnDblClick on another list needs the same wrapper here.
TmedPntFileLists::TmedPntFileLists()
    : FSrvBills(rtl::New<TvqeDblClickable<TmedPntSrvBillsGrid>>()),
      FTreatments(rtl::New<TvqeDblClickable<TmedTreatmentsGrid>>()), FAttachments(rtl::New<TmedAttachmentsGrid>()),
      FDescriptors(rtl::New<TmedPntFileDescriptorsGrid>()), FPrescriptions(rtl::New<TmedPntPrescriptionsGrid>()),
      FAgenda(rtl::New<TagnAgendaGrid>()), FLogins(rtl::New<TmedPntLoginsGrid>()),
      FMedPreviews(rtl::New<TvqeDblClickable<TmedPntMedPreviewsGrid>>()) {}

TmedPntFileLists::~TmedPntFileLists() = default;

// ============================================================================
// TPntFileForm
// ============================================================================

TPntFileForm::TPntFileForm()
    : SrvBillsGrid(*FSrvBills), TreatmentsGrid(*FTreatments), AttachmentsGrid(*FAttachments),
      PntFileDescriptorsGrid(*FDescriptors), PntPrescriptionsGrid(*FPrescriptions), PntAgendaGrid(*FAgenda),
      PntMedPreviewsGrid(*FMedPreviews) {
    SetName("PntFileForm");
    SetCaption(prmLangs::_("ملف المريض"));
    // The reading direction is set before the layout because PfMirror reads it at the end of the
    // constructor.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    Font().SetStyle(TFontStyles{fsBold});
    SetClientSize(cPfWidth, cPfHeight);
    Toolbar.SetName("Toolbar");
    Toolbar.SetParent(this);
    Toolbar.SetBounds(0, 0, cPfWidth, 28);
    Toolbar.SetAlign(alTop);
    const Integer headerHeight = vqaPlace::FirstTop + vqaPlace::RowHeight * cPfHeaderRows;
    HeaderPanel.SetName("HeaderPanel");
    HeaderPanel.SetParent(this);
    HeaderPanel.SetBounds(0, 28, cPfWidth, headerHeight);
    HeaderPanel.SetAlign(alTop);
    vqaPlace::Labelled(PatientsEdit, &HeaderPanel, "PatientsEdit", nullptr, "المريض", 0, 0);
    vqaPlace::Labelled(DoctorsEdit, &HeaderPanel, "DoctorsEdit", nullptr, "الطبيب", 1, 0);
    vqaPlace::Labelled(ClinicsEdit, &HeaderPanel, "ClinicsEdit", nullptr, "العياده", 0, 1);
    vqaPlace::Labelled(DateEdit, &HeaderPanel, "DateEdit", nullptr, "التاريخ", 1, 1);
    vqaPlace::Labelled(BirthdayEdit, &HeaderPanel, "BirthdayEdit", nullptr, "تاريخ الميلاد", 0, 2);
    // The visit is read, never typed.
    for (TControl* control :
         std::initializer_list<TControl*>{&PatientsEdit, &DoctorsEdit, &ClinicsEdit, &DateEdit, &BirthdayEdit})
        control->SetEnabled(false);
    // The bills start below the toolbar (28) and the header. The last argument leaves out the
    // log-ins' page, which this screen neither places nor reads.
    PfLayOutLists(*this, *this, InfoPageControl, StatusBar,
                  {{150, clWindowText, true}, {200, cPfMaroon, true}, {100, clWindowText, false}}, 28 + headerHeight,
                  false);
    // The bills grid keeps what the doctor reads: no id, kind, patient or doctor.
    PfHide({SrvBillsGrid.IDCol, SrvBillsGrid.MunimentCol, SrvBillsGrid.PatientCol, SrvBillsGrid.DoctorCol});
    // The three handlers hold a bare pointer to this form, so the destructor clears them before
    // its parts go away.
    SrvBillsGrid.OnDblClick = [this] { EditCurrentBill(); };
    PntMedPreviewsGrid.OnDblClick = [this] { EditCurrentPreview(); };
    TreatmentsGrid.OnDblClick = [this] { CloseCurrentTreatment(); };
    PfMirror(*this, HeaderPanel);
}

// The controls are parts of this object and are destroyed after this body, so the handlers are
// cleared and the controls detached while all of them still exist. Children come before their
// containers in the list: the grids before the pages, the fields before the header. A new control
// on the form belongs in this list too.
TPntFileForm::~TPntFileForm() {
    BeforeDestruction();
    SrvBillsGrid.OnDblClick = nullptr;
    PntMedPreviewsGrid.OnDblClick = nullptr;
    TreatmentsGrid.OnDblClick = nullptr;
    vqaPlace::Detach({&SrvBillsGrid, &TreatmentsGrid, &AttachmentsGrid, &PntFileDescriptorsGrid, &PntPrescriptionsGrid,
                      &PntAgendaGrid, &PntMedPreviewsGrid, &InfoPageControl, &StatusBar, &PatientsEdit, &DoctorsEdit,
                      &ClinicsEdit, &DateEdit, &BirthdayEdit, &HeaderPanel, &Toolbar});
}

// Loads the visit from the parameter "ID". The order matters: the entry names the clinic, the kind
// and the patient, the menu needs the clinic's service group, and the links need the kind. With no
// agent the records stay empty, and the steps still run on zeros.
void TPntFileForm::DoParamsChanged() {
    TmedForm::DoParamsChanged();
    TmedAgent* agent = medClasses::medAgent();
    TvqeSession* session = vqeSession();
    const std::shared_ptr<IMiscParams> params = Params();
    // Without a session the local date stands in for the server's.
    FServerDate = session != nullptr ? session->ServerDate() : rtl::Date();
    FID = params ? prmClasses::ParamAsInt64(params->ItemOfName("ID")) : 0;
    FPTEInfo = agent != nullptr ? agent->LookupPTEInfo(FID) : TPntEntryRec();
    FClncInfo = agent != nullptr ? agent->LookupClncInfo(FPTEInfo.Clinic) : TClinicsRec();
    // Stays null when there is no agent and may be null after a lookup, so its users test it, and
    // most pass 0 for the missing kind.
    FMunItem = agent != nullptr ? agent->LookupPteMun(FPTEInfo.Muniment) : nullptr;
    PatientsEdit.SetData(FPTEInfo.Account);
    DoctorsEdit.SetData(FPTEInfo.Doctor);
    ClinicsEdit.SetData(FPTEInfo.Clinic);
    DateEdit.SetAsDate(FPTEInfo.Date);
    const TDateTime birthday = agent != nullptr ? agent->LookupPntBirthday(FPTEInfo.Account) : TDateTime(0);
    // A birthday of 0 means none is known, and it is not shown as a date.
    if (birthday != TDateTime(0)) BirthdayEdit.SetAsDate(birthday);
    // Without the privilege the appointments' page stays hidden, so its list is not read either.
    if (IsAllow("Appointment")) {
        PntAgendaGrid.Contact = FPTEInfo.Account;
        PntAgendaGrid.Reload();
    }
    BuildMenu();
    BuildLinks();
    Reload();
    StatusBar.SetText(1, agent != nullptr ? agent->LookupPntAge(FPTEInfo.Account) : std::string());
}

// Reads open treatments only and no log-ins. The appointments are not part of it; they are
// reloaded where the entry is loaded and after a new appointment.
void TPntFileForm::Reload() {
    PfReadLists(*this, FPTEInfo.Account, mtlOpen, false, GatherParams());
}

void TPntFileForm::BuildMenu() {
    Toolbar.BeginUpdate();
    // Ends the toolbar's update on every way out, including the early return without an agent and
    // an exception while the items are made.
    struct TEndUpdate {
        TTBXToolbar& Bar;
        ~TEndUpdate() { Bar.EndUpdate(); }
    } endUpdate{Toolbar};
    // The menu is rebuilt whenever the parameters change; without the clearing, the services would
    // be listed twice.
    Toolbar.Items().Clear();
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) return;
    // No group: the whole tree.
    for (const TKeyRec& rec : agent->BuildMdsvTree(FClncInfo.SrvGroup)) {
        // A record with HasHit becomes a submenu that holds others, and the rest become buttons
        // that bill their service.
        std::unique_ptr<TTBCustomItem> item;
        if (rec.HasHit())
            item = std::make_unique<TTBXSubmenuItem>();
        else
            item = std::make_unique<TTBXItem>();
        // The name made from the record's id is how later records find their parent: one with Data
        // 12 and Tag 5 is named "_Item12" and goes under "_Item5".
        item->SetName("_Item" + std::to_string(rec.Data));
        item->SetCaption(rec.Name);
        item->SetTag(rec.Data);
        item->SetDisplayMode(nbdmImageAndText);
        // Only the submenus standing directly on the toolbar get a minimum size.
        if (rec.HasHit() && rec.Tag == 0) {
            item->SetMinWidth(56);
            item->SetMinHeight(24);
        }
        // The click reads the service from the item's tag, so one handler body serves all buttons.
        // Submenus get none, as they only open.
        if (!rec.HasHit())
            item->OnClick = [this](TTBCustomItem* Sender) { (void)BillService(static_cast<Integer>(Sender->Tag())); };
        // A parent must come before its children in the tree's list. A record whose parent is not
        // found is put on the toolbar itself, not dropped.
        TTBCustomItem* parent = rec.Tag != 0 ? Toolbar.Items().Find("_Item" + std::to_string(rec.Tag)) : nullptr;
        (parent != nullptr ? *parent : Toolbar.Items()).Add(std::move(item));
    }
}

// False without an entry kind, for a service of 0, or when the bill's dialog returns false; the
// lists are read again only after a bill was made. The bill is tied to this visit through the
// entry's journal.
bool TPntFileForm::BillService(Integer vService) {
    if (FMunItem == nullptr || vService == 0) return false;
    if (!medBillsCard::DoNewmedBill(FMunItem->msrvBills(), FMunItem->ReceiptMuniment(), FPTEInfo.Journal, vService,
                                    FPTEInfo.Account, FPTEInfo.Doctor, FPTEInfo.Clinic, 0, false,
                                    prmClasses::MakeParams()))
        return false;
    Reload();
    return true;
}

Int64 TPntFileForm::CurrentBill() const {
    return PfRowTag(SrvBillsGrid);
}

Integer TPntFileForm::CurrentBillKind() const {
    return PfRowNumber(SrvBillsGrid);
}

// Locks are kept on the journal, not on the bill's id, so locking and the print check both go
// through this value.
Int64 TPntFileForm::CurrentBillJournal() const {
    return SrvBillsGrid.RowCount() > 0 ? SrvBillsGrid.RowJournal(SrvBillsGrid.CurRow()) : 0;
}

Int64 TPntFileForm::CurrentTreatment() const {
    return PfRowTag(TreatmentsGrid);
}

// Null without an agent and possibly for an unknown kind or an empty list; both users test for it.
TmedSrvBillsMuniment* TPntFileForm::CurrentBillMuniment() const {
    TmedAgent* agent = medClasses::medAgent();
    return agent != nullptr ? agent->FindMedBillMuniment(CurrentBillKind()) : nullptr;
}

// Locks the selected bill after the user confirms. Bills whose kind has no lock and those already
// locked return before the question, so nobody is asked in vain.
void TPntFileForm::LockCurrentBill() {
    TvqeSession* session = vqeSession();
    const Int64 journal = CurrentBillJournal();
    TmedSrvBillsMuniment* kind = CurrentBillMuniment();
    if (session == nullptr || journal == 0 || kind == nullptr || !kind->SupportLock()) return;
    if (session->LookupJurIsLocked(journal)) return;
    if (!prmClasses::MsgBox()->MsgOk(prmLangs::_("تعديل التثبيت"))) return;
    session->LockJournal(journal, true);
    // Following the agent's pointer holds here because CurrentBillMuniment returns a kind only
    // when there is an agent.
    if (kind->PrintAfterLock())
        (void)medClasses::PrintMedBill(*medClasses::medAgent(), CurrentBill(), kind->ID(), false);
}

void TPntFileForm::PrintCurrentBill() {
    TvqeSession* session = vqeSession();
    TmedSrvBillsMuniment* kind = CurrentBillMuniment();
    if (session == nullptr || kind == nullptr || CurrentBill() == 0) return;
    // Printing is refused without a message when the kind supports locks, forbids printing
    // unlocked bills and this bill is unlocked. If any one of the three does not hold, it prints.
    if (kind->SupportLock() && kind->DenyPrintWithoutLock() && !session->LookupJurIsLocked(CurrentBillJournal()))
        return;
    (void)medClasses::PrintMedBill(*medClasses::medAgent(), CurrentBill(), kind->ID(), false);
}

void TPntFileForm::EditCurrentBill() {
    if (CurrentBill() == 0) return;
    if (medBillsCard::DoEditmedBill(CurrentBill(), CurrentBillKind(),
                                    FMunItem != nullptr ? FMunItem->ReceiptMuniment() : 0, GatherParams()))
        Reload();
}

void TPntFileForm::EditCurrentPreview() {
    const Int64 preview = PfRowTag(PntMedPreviewsGrid);
    if (preview == 0) return;
    // Another doctor's examination is only read.
    if (medTreatmentDialogs::DoEditMedPreview(preview, PfRowNumber(PntMedPreviewsGrid) != FPTEInfo.Doctor) != 0)
        Reload();
}

void TPntFileForm::CloseCurrentTreatment() {
    if (CurrentTreatment() != 0 && medTreatmentDialogs::DoCloseTreatment(CurrentTreatment(), FID) != 0) Reload();
}

// Hands the visit to a chart by parameter name; the names are the agreement with the charts, so
// renaming one here breaks those that read it. A missing entry kind gives 0 for both bill kinds.
void TPntFileForm::RunChart(TmedCustomChart& vChart) {
    TvqeSession* session = vqeSession();
    if (session == nullptr) return;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->GetParam("Patient")->SetAsInteger(FPTEInfo.Account);
    params->GetParam("Doctor")->SetAsInteger(FPTEInfo.Doctor);
    params->GetParam("Clinic")->SetAsInteger(FPTEInfo.Clinic);
    params->GetParam("msrvBills")->SetAsInteger(FMunItem != nullptr ? FMunItem->msrvBills() : 0);
    params->GetParam("ReceiptMuniment")->SetAsInteger(FMunItem != nullptr ? FMunItem->ReceiptMuniment() : 0);
    params->GetParam("Journal")->SetAsInt64(FPTEInfo.Journal);
    // The names are taken from the header's fields as shown, which saves looking them up again.
    params->GetParam("PntName")->SetAsString(PatientsEdit.Text());
    params->GetParam("DrName")->SetAsString(DoctorsEdit.Text());
    params->GetParam("ClncName")->SetAsString(ClinicsEdit.Text());
    if (vChart.Execute(params)) Reload();
}

// Ends the screen once a transfer or log-out has written its new entry; DoPntFile turns this
// result into true.
void TPntFileForm::CloseWithOK() {
    SetModalResult(mrOk);
}

void TPntFileForm::DoBuildLinks() {
    TmedForm::DoBuildLinks();
    // Several links keep this pointer, and the chart's link keeps its chart, after the method
    // returns, so both must live as long as the links do.
    TmedAgent* agent = medClasses::medAgent();
    // Makes one link. A null privilege leaves it enabled for everyone; a named one that the user
    // lacks still shows the link, but disabled.
    const auto link = [this](const char* vCaption, const char* vPrivilege, std::function<void()> vRun) {
        const bool enabled = vPrivilege == nullptr || IsAllow(vPrivilege);
        (void)RegisterToolLink(
            prmLangs::_(vCaption), [vRun = std::move(vRun)](TToolLink*) { vRun(); }, Int64(0), enabled);
    };
    (void)RegisterToolLabel(prmLangs::_("ادوات"));
    link("واصفات المعالجه", "PteDescriptors", [this, agent] {
        if (FID != 0 && agent != nullptr)
            (void)medPntDialogs::DoEditPteDescriptors(FID, agent->LookupDrPteDscGroup(FPTEInfo.Doctor));
    });
    // A balance of 0 also answers true without opening a screen, so the lists are read again in
    // that case too.
    link("تسديد الخدمات", "ServicesPay", [this] {
        if (medPntDialogs::DoPntServicesPay(FMunItem != nullptr ? FMunItem->msrvPayBills() : 0, FPTEInfo.Account))
            Reload();
    });
    // Without this privilege the link is left out altogether, unlike the disabled ones, and the
    // page keeps its hidden state from the layout.
    if (IsAllow("Appointment")) {
        if (TprmPageItem* page = Page("PntAppointmentsPage")) page->SetVisible(true);
        link("اضافه موعد", nullptr, [this] {
            const TDateTime now = rtl::Now();
            if (agnEditAppointment::DoNewAppointment(0, now, now, FPTEInfo.Account, FPTEInfo.Doctor, FPTEInfo.Clinic) !=
                0)
                PntAgendaGrid.Reload();
        });
    }
    // The link exists only when the entry's kind names a prescription kind, which is why its
    // action uses FMunItem without a null test. That holds because a change of parameters sets
    // FMunItem and then rebuilds the links.
    if (FMunItem != nullptr && FMunItem->PrscMun() != 0)
        link("وصفه طبيه", "Prescriptions", [this] {
            if (medTreatmentDialogs::DoPntPrescription(FMunItem->PrscMun(), FID, FPTEInfo.Account, FPTEInfo.Doctor,
                                                       FPTEInfo.Clinic) != 0)
                Reload();
        });
    link("تقرير المعاينه", "MedPreviews", [this] {
        if (medTreatmentDialogs::DoNewMedPreview(FID, FPTEInfo.Account, FPTEInfo.Doctor, FPTEInfo.Clinic) != 0)
            Reload();
    });
    link("تثبيت المعالجه", nullptr, [this] { LockCurrentBill(); });
    link("طباعه المعالجه", nullptr, [this] { PrintCurrentBill(); });
    link("طباعه المعالجات", nullptr, [this, agent] {
        if (agent != nullptr) (void)medClasses::PrintMedBills(*agent, FID);
    });
    if (IsAllow("UseArchives")) {
        (void)RegisterToolLabel(prmLangs::_("ارشفة"));
        link("المرفقات", nullptr, [this] {
            if (FPTEInfo.Journal != 0 &&
                EditAttachments::DoEditAttachments("Journals", static_cast<Integer>(FPTEInfo.Journal),
                                                   static_cast<Integer>(FID), FPTEInfo.Muniment, PatientsEdit.Text(),
                                                   GatherParams()))
                Reload();
        });
    }
    // The clinic decides whether there is a chart link. With no agent, a clinic of 0 or no chart
    // registered under the found id, none is added; otherwise the chart supplies its own caption.
    if (TmedCustomChart* chart = agent != nullptr && FPTEInfo.Clinic != 0
                                     ? medClasses::medCharts().Find(agent->LookupClncChart(FPTEInfo.Clinic))
                                     : nullptr)
        (void)RegisterToolLink(chart->Caption(), [this, chart](TToolLink*) { RunChart(*chart); });
    (void)RegisterToolLabel(prmLangs::_("جولات حلاجيه"));
    link("اضافه جوله علاجيه", "OpenTreatment", [this] {
        if (medTreatmentDialogs::DoOpenTreatment(FID, FPTEInfo.Account, FPTEInfo.Doctor, FPTEInfo.Clinic) != 0)
            Reload();
    });
    link("تعديل جوله علاجيه", "EditTreatment", [this] {
        if (CurrentTreatment() != 0 && medTreatmentDialogs::DoEditTreatment(CurrentTreatment()) != 0) Reload();
    });
    link("انهاء جوله علاجيه", "CloseTreatment", [this] { CloseCurrentTreatment(); });
    (void)RegisterToolLabel(prmLangs::_("عمليات"));
    // A cancelled transfer gives 0 and the screen stays open on the same visit.
    link("تحويل مريض", "PntTransfer", [this] {
        if (medPntDialogs::DoPntTransfer(FID, FPTEInfo.Muniment, FMunItem != nullptr ? FMunItem->TransDscGroup() : 0) !=
            0)
            CloseWithOK();
    });
    // The open bills are settled before the log-out. A false answer (a cancel, or a kind or
    // patient of 0) stops it here; a patient whose balance is 0 goes straight on.
    link("خروج مريض", "PntLogout", [this] {
        if (!medPntDialogs::DoPntServicesPay(FMunItem != nullptr ? FMunItem->msrvPayBills() : 0, FPTEInfo.Account))
            return;
        if (medPntDialogs::DoPntLogout(FID, FPTEInfo.Muniment, FMunItem != nullptr ? FMunItem->OutDscGroup() : 0) != 0)
            CloseWithOK();
    });
}

// Declares the privileges that DoBuildLinks asks for by the same names; a new named link needs its
// name here as well. Names already present are skipped, so a repeated call adds no duplicates.
void TPntFileForm::EnumPrivileges(TSeedItem* vSeedItem, TCustomPrivileges* vPrivileges) {
    TmedForm::EnumPrivileges(vSeedItem, vPrivileges);
    if (vPrivileges == nullptr) return;
    for (const char* name : {"PntTransfer", "PntLogout", "Appointment", "ServicesPay", "OpenTreatment", "EditTreatment",
                             "CloseTreatment", "Prescriptions", "MedPreviews", "PteDescriptors", "UseArchives"})
        if (vPrivileges->Find(name) == nullptr) TPrivilege::Create(vPrivileges, name);
}

void TPntFileForm::DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoReadCustomDefaults(vAll, vItems);
    PfReadInfoHeight(InfoPageControl, vItems);
}

void TPntFileForm::DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoWriteCustomDefaults(vAll, vItems);
    PfWriteInfoHeight(InfoPageControl, vItems);
}

// ============================================================================
// TviewPntFileForm
// ============================================================================

TviewPntFileForm::TviewPntFileForm()
    : SrvBillsGrid(*FSrvBills), TreatmentsGrid(*FTreatments), AttachmentsGrid(*FAttachments),
      PntFileDescriptorsGrid(*FDescriptors), PntPrescriptionsGrid(*FPrescriptions), PntAgendaGrid(*FAgenda),
      PntLoginsGrid(*FLogins), PntMedPreviewsGrid(*FMedPreviews) {
    SetName("viewPntFileForm");
    SetCaption(prmLangs::_("ملف المريض"));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    Font().SetStyle(TFontStyles{fsBold});
    SetClientSize(cPfWidth, cPfHeight);
    // The header has a single row here, with 4 more below it, and the bills begin where it ends.
    const Integer billsTop = vqaPlace::FirstTop + vqaPlace::RowHeight + 4;
    HeaderPanel.SetName("HeaderPanel");
    HeaderPanel.SetParent(this);
    HeaderPanel.SetBounds(0, 0, cPfWidth, billsTop);
    HeaderPanel.SetAlign(alTop);
    vqaPlace::Labelled(PatientsEdit, &HeaderPanel, "PatientsEdit", nullptr, "المريض", 0, 0);
    PatientsEdit.SetLeach(lchChilds);
    PfLayOutLists(*this, *this, InfoPageControl, StatusBar,
                  {{150, clWindowText, true}, {150, cPfMaroon, true}, {150, clWindowText, true}}, billsTop, true);
    // Every patient's appointments are shown.
    Page("PntAppointmentsPage")->SetVisible(true);
    // A browser of the file, not of money.
    PfHide({SrvBillsGrid.QntCol, SrvBillsGrid.PriceCol, SrvBillsGrid.RemainCol, SrvBillsGrid.TotalCol});
    TvqeSession* session = vqeSession();
    FServerDate = session != nullptr ? session->ServerDate() : rtl::Date();
    // Picking a patient is what drives this screen: each change of the field reads everything
    // again. It is set after the layout, when all lists are in place.
    PatientsEdit.OnDataChanged = [this] { Reload(); };
    PfMirror(*this, HeaderPanel);
}

TviewPntFileForm::~TviewPntFileForm() {
    BeforeDestruction();
    PatientsEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&SrvBillsGrid, &TreatmentsGrid, &AttachmentsGrid, &PntFileDescriptorsGrid, &PntPrescriptionsGrid,
                      &PntAgendaGrid, &PntLoginsGrid, &PntMedPreviewsGrid, &InfoPageControl, &StatusBar, &PatientsEdit,
                      &HeaderPanel});
}

// Here the parameter "ID" is a patient, not an entry. A new patient is put into the field, whose
// change event does the reload. An ID of 0 or the patient already shown would bring no change, so
// Reload is called directly.
void TviewPntFileForm::DoParamsChanged() {
    TmedForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams> params = Params();
    const Integer patient = params ? prmClasses::ParamAsInteger(params->ItemOfName("ID")) : 0;
    if (patient != 0 && patient != PatientsEdit.Data())
        PatientsEdit.SetData(patient);
    else
        Reload();
}

void TviewPntFileForm::Reload() {
    const Integer chosen = static_cast<Integer>(PatientsEdit.Data());
    // With nobody chosen the lists are still read, for -100 in place of 0, so they do not keep the
    // rows of the patient shown before.
    FPatient = chosen != 0 ? chosen : -100;
    PntAgendaGrid.Contact = FPatient;
    PntAgendaGrid.Reload();
    PfReadLists(*this, FPatient, mtlAll, true, GatherParams());
    TmedAgent* agent = medClasses::medAgent();
    // Both panels are emptied, or the last patient's birthday and age would stay beside the new
    // lists.
    if (chosen == 0 || agent == nullptr) {
        StatusBar.SetText(0, {});
        StatusBar.SetText(1, {});
        return;
    }
    StatusBar.SetText(0, medPntFile::BirthdayText(agent->LookupPntBirthday(chosen)));
    StatusBar.SetText(1, agent->LookupPntAge(chosen));
}

void TviewPntFileForm::DoReadCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoReadCustomDefaults(vAll, vItems);
    PfReadInfoHeight(InfoPageControl, vItems);
}

void TviewPntFileForm::DoWriteCustomDefaults(bool vAll, TprmDefaultItems& vItems) {
    TmedForm::DoWriteCustomDefaults(vAll, vItems);
    PfWriteInfoHeight(InfoPageControl, vItems);
}

// ============================================================================
// medPntFile
// ============================================================================

std::string medPntFile::BirthdayText(TDateTime vBirthday) {
    // 0 means an unknown birthday and gives an empty text.
    if (vBirthday == TDateTime(0)) return {};
    Word year = 0, month = 0, day = 0;
    rtl::DecodeDate(vBirthday, year, month, day);
    char text[32];
    // Year, month and day are padded and joined by en dashes, so 7 March 1985 gives 1985–03–07. In
    // UTF-8 each dash takes three bytes, which makes 8 + 6 + 1 = 15 with the closing zero, well
    // within the 32.
    std::snprintf(text, sizeof text, "%04u\u2013%02u\u2013%02u", unsigned(year), unsigned(month), unsigned(day));
    return text;
}

// Opens the file of one entry and waits for it to close. True means it closed with mrOk, as after
// a transfer or log-out, so the caller knows that the patient's place has changed; an entry of 0
// opens nothing.
bool medPntFile::DoPntFile(Int64 vEntry, const std::shared_ptr<IMiscParams>& vParams) {
    if (vEntry == 0) return false;
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    if (vParams) params->Merge(vParams.get());
    // Set after the merge so that an "ID" among the caller's parameters cannot replace the entry
    // asked for.
    params->GetParam("ID")->SetAsInt64(vEntry);
    auto* form = TprmForm::CreateModal<TPntFileForm>();
    // Given before the form is shown, so the visit is loaded by the time the user sees it.
    form->UpdateParams(params);
    return form->ShowModal() == mrOk;
}
