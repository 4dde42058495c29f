/*
 * Runs the modal dialogs that open, change and close a treatment course, write a prescription, and
 * write or change an examination, and stores what was entered. An entry point gets the agent,
 * looks up the record or kind it needs, makes and fills the form, shows it, and writes only after
 * mrOk; it returns 0 when cancelled or when the record is missing. The forms share
 * TmedVisitDialog, which lays out patient, date, clinic, doctor and buttons and offers CheckVisit
 * for the closing checks. Every write but the change of an examination goes through MtdInOneLevel.
 */
#include "modules/medical/plugin/medTreatmentDialogs.h"

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medClassesNotices.h"
#include "modules/medical/plugin/medPntDialogs.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <memory>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cMtdWidth = 640;
constexpr Integer cMtdButtons = 40;
// The body heights of the prescription grid and the examination text. Each is passed to the shared
// frame, which derives the dialog's height from it.
constexpr Integer cMtdGridHeight = 220;
constexpr Integer cMtdTextHeight = 200;

// Throws instead of returning null, and the entry points call it before making a form, so a
// missing agent is reported before the user has typed anything.
TmedAgent& MtdAgent() {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) throw Exception("Cannot write the visit: the medical agent is not open");
    return *agent;
}

// Asked for only by MtdInOneLevel, which means after the user has accepted the dialog.
TkvcSQLTransaction& MtdTransaction(TmedAgent& vAgent) {
    TkvcSQLTransaction* transaction = vAgent.GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot write the visit: the session has no transaction");
    return *transaction;
}

TDateTime MtdServerDate() {
    TvqeSession* session = vqeSession();
    // Without a session this gives a default TDateTime and does not throw.
    return session != nullptr ? session->ServerDate() : TDateTime();
}

// One level of the session's transaction around vWrite: committed when it
// returns, rolled back and raised again when it throws.
template <typename TWrite> Int64 MtdInOneLevel(TmedAgent& vAgent, TWrite vWrite) {
    TkvcSQLTransaction& transaction = MtdTransaction(vAgent);
    // Start stands outside the try block: if it throws, no level was opened, so there is nothing
    // to roll back.
    transaction.Start();
    try {
        const Int64 result = vWrite();
        // Commit is inside the try block, so a commit that throws is rolled back too, and the
        // result reaches the caller only once the commit has succeeded.
        transaction.Commit();
        return result;
    } catch (...) {
        transaction.Rollback();
        throw;
    }
}

// The dialog made modal (freed when its run ends), with the form's parameters.
template <class TForm> TForm* MtdCreate() {
    // The caller does not own the form and must not delete it. Since the run is what frees it, an
    // entry point should return early before this call and not between it and ShowModal.
    auto* form = TprmForm::CreateModal<TForm>();
    form->UpdateParams(prmClasses::MakeParams());
    return form;
}

} // namespace

// ---- the shared frame ---------------------------------------------------------------------------

TmedVisitDialog::TmedVisitDialog(const char* vName, const char* vCaption, Integer vRows, Integer vBody)
    : FBodyTop(vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 4), FBodyHeight(vBody) {
    // The label rows come first, then the body, then the button strip. A prescription has 2 rows
    // and a body of 220, so its height is FBodyTop + 220 + 40; a treatment course has no body, and
    // its buttons follow its 5 rows directly.
    const Integer height = FBodyTop + vBody + cMtdButtons;
    vqeDialogControls::Frame(*this, vName, _(vCaption), cMtdWidth, height, true);
    SetPosition(poScreenCenter);
    vqaPlace::Labelled(PatientsEdit, this, "PatientsEdit", nullptr, "المريض", 0, 0);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 1, 0);
    vqaPlace::Labelled(ClinicsEdit, this, "ClinicsEdit", nullptr, "العياده", 0, 1);
    vqaPlace::Labelled(DoctorsEdit, this, "DoctorsEdit", nullptr, "الطبيب", 1, 1);
    // The visit is fixed by the caller, so these three only display it. The date stays editable
    // here; the prescription and examination forms lock it themselves.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&PatientsEdit, &ClinicsEdit, &DoctorsEdit})
        edit->SetReadOnly(true);
    // The strip is 40 high and the buttons 28, which leaves 6 above and 6 below. OK runs from 428
    // to 528 and Cancel from 536 to 632, 8 short of the right edge.
    const Integer top = height - cMtdButtons + 6;
    vqeScreensLayout::PlaceButton(OKBtn, this, "OKBtn", _("موافق"), {cMtdWidth - 212, top, cMtdWidth - 112, top + 28});
    // This is the value DoInitCloseValidators and the entry points test for; any other result
    // closes without checks and without writing.
    OKBtn.SetModalResult(mrOk);
    OKBtn.SetDefault(true);
    vqeScreensLayout::PlaceButton(CancelBtn, this, "CancelBtn", _("إلغاء"),
                                  {cMtdWidth - 104, top, cMtdWidth - 8, top + 28});
    CancelBtn.SetModalResult(mrCancel);
    CancelBtn.SetCancel(true);
}

TmedVisitDialog::~TmedVisitDialog() {
    BeforeDestruction();
    // The controls are members of the form, so they are detached while still alive. Derived
    // destructors run first and detach their own, which leaves the six shared controls for this
    // one.
    vqaPlace::Detach({&PatientsEdit, &DoctorsEdit, &ClinicsEdit, &DateEdit, &OKBtn, &CancelBtn});
}

void TmedVisitDialog::SetVisit(Integer vPatient, Integer vDoctor, Integer vClinic) {
    PatientsEdit.SetData(vPatient);
    DoctorsEdit.SetData(vDoctor);
    ClinicsEdit.SetData(vClinic);
}

// Adds one validator for each letter of vOrder, in that order: p patient, c clinic, d doctor, n
// name. "pdc" thus checks patient, doctor, clinic and then the date. The first argument of each
// validator is the condition that counts as an error, so a look-up holding 0 is refused.
void TmedVisitDialog::CheckVisit(const char* vOrder, const TprmEdit* vName) {
    for (const char* step = vOrder; *step != '\0'; ++step) {
        if (*step == 'p')
            TprmValidateItem::Create(PatientsEdit.Data() == 0, _(medPntDialogs::MsgInvalidPatient), vkError,
                                     &PatientsEdit);
        else if (*step == 'c')
            TprmValidateItem::Create(ClinicsEdit.Data() == 0, _(medPntDialogs::MsgInvalidClinic), vkError,
                                     &ClinicsEdit);
        else if (*step == 'd')
            TprmValidateItem::Create(DoctorsEdit.Data() == 0, _(medPntDialogs::MsgInvalidDoctor), vkError,
                                     &DoctorsEdit);
        else if (*step == 'n' && vName != nullptr)
            TprmValidateItem::Create(vName->Text().empty(), _(medTreatmentDialogs::MsgInvalidName), vkError,
                                     const_cast<TprmEdit*>(vName));
    }
    // Not governed by vOrder: the date is checked in every case, and after the others.
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _(medPntDialogs::MsgInvalidDate), vkError, &DateEdit);
}

// Called at the end of the constructors that place controls, once all bounds are set, so that the
// mirroring covers the derived form's controls as well as the shared ones.
void TmedVisitDialog::Finish() {
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// ---- treatment courses --------------------------------------------------------------------------

TmedOpenTreatmentForm::TmedOpenTreatmentForm() : TmedOpenTreatmentForm("medOpenTreatmentForm", "تسجيل جوله علاجيه") {}

TmedOpenTreatmentForm::TmedOpenTreatmentForm(const char* vName, const char* vCaption)
    : TmedVisitDialog(vName, vCaption, 5, 0) {
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 2);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", nullptr, "الوثيقة", 1, 2);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", nullptr, "ملاحظات", 0, 3);
    vqaPlace::Labelled(DebitEdit, this, "DebitEdit", nullptr, "مدين", 1, 3);
    vqaPlace::Labelled(CreditEdit, this, "CreditEdit", nullptr, "دائن", 0, 4);
    vqaPlace::Labelled(BalanceEdit, this, "BalanceEdit", nullptr, "الرصيد", 1, 4);
    // The three amounts are only shown; PatientChanged fills them, and no entry point reads them
    // back.
    for (TprmNumberEdit* edit : {&DebitEdit, &CreditEdit, &BalanceEdit}) {
        edit->SetReadOnly(true);
        edit->SetAlignment(eaCenter);
    }
    // The handler captures this, so the destructor clears it before the amount fields it writes to
    // are destroyed.
    PatientsEdit.OnDataChanged = [this] { PatientChanged(); };
    Finish();
}

TmedOpenTreatmentForm::~TmedOpenTreatmentForm() {
    BeforeDestruction();
    PatientsEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&NameEdit, &DocEdit, &NoteEdit, &DebitEdit, &CreditEdit, &BalanceEdit});
}

void TmedOpenTreatmentForm::PatientChanged() {
    const auto patient = static_cast<Integer>(PatientsEdit.Data());
    // With no accounts agent or with patient 0 both amounts keep their default value and are still
    // written to the fields, so figures of a former patient do not stay on screen.
    Currency debit, credit;
    if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && patient != 0) {
        const std::unique_ptr<TAccBuffer> balance = vqaClasses::LookupAccBalance(*accounts, patient);
        debit = balance->Balance().Debit;
        credit = balance->Balance().Credit;
    }
    DebitEdit.SetAsCurrency(debit);
    CreditEdit.SetAsCurrency(credit);
    // Debit less credit: a debit of 500 and a credit of 200 show 300, while 50 against 200 shows
    // -150.
    BalanceEdit.SetAsCurrency(debit - credit);
}

void TmedOpenTreatmentForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedVisitDialog::DoInitCloseValidators(vCloseMode);
    // Checks are added only when closing with OK, so Cancel works with empty fields. A course must
    // have a name, hence the n.
    if (vCloseMode == mrOk) CheckVisit("pcdn", &NameEdit);
}

TmedCloseTreatmentForm::TmedCloseTreatmentForm() : TmedOpenTreatmentForm("medCloseTreatmentForm", "اغلاق جوله علاجيه") {
    // Closing a course leaves only its date and note to enter. Name and document are shown for
    // recognition and skipped by the Tab key; balance and closing checks are inherited.
    for (TprmEdit* edit : {&NameEdit, &DocEdit}) {
        edit->SetReadOnly(true);
        edit->SetTabStop(false);
    }
}

// ---- prescriptions ------------------------------------------------------------------------------

TPntPrescriptionsForm::TPntPrescriptionsForm()
    : TmedVisitDialog("PntPrescriptionsForm", "وصفه طبيه", 2, cMtdGridHeight),
      FPrescriptionsGrid(rtl::New<TmedPrescriptionsGrid>()), PrescriptionsGrid(*FPrescriptionsGrid) {
    // The date comes from the entry point, which puts in the server's date.
    DateEdit.SetReadOnly(true);
    PrescriptionsGrid.SetName("PrescriptionsGrid");
    PrescriptionsGrid.SetParent(this);
    PrescriptionsGrid.SetHint(_("الادويه"));
    PrescriptionsGrid.SetRows(9999);
    PrescriptionsGrid.SetRowHeight(21);
    PrescriptionsGrid.SetBounds(vqaPlace::FirstLeft, BodyTop(), cMtdWidth - 2 * vqaPlace::FirstLeft, BodyHeight());
    Finish();
}

TPntPrescriptionsForm::~TPntPrescriptionsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PrescriptionsGrid});
}

void TPntPrescriptionsForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedVisitDialog::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    CheckVisit("pdc");
    // The grid's own checks follow those of the visit.
    PrescriptionsGrid.InitPostValidators();
}

// ---- examinations -------------------------------------------------------------------------------

TPntMedPreviewsForm::TPntMedPreviewsForm()
    : TmedVisitDialog("PntMedPreviewsForm", "تقرير المعاينه", 3, cMtdTextHeight + 22) {
    DateEdit.SetReadOnly(true);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 2);
    TextLbl.SetName("TextLbl");
    TextLbl.SetParent(this);
    TextLbl.SetCaption(_("النص"));
    // The label takes the first 22 of the body's 222 and the text box the remaining 200, which is
    // why the constructor asks for cMtdTextHeight + 22.
    TextLbl.SetBounds(vqaPlace::FirstLeft, BodyTop(), 120, 20);
    TextEdit.SetName("TextEdit");
    TextEdit.SetParent(this);
    TextEdit.SetBounds(vqaPlace::FirstLeft, BodyTop() + 22, cMtdWidth - 2 * vqaPlace::FirstLeft, cMtdTextHeight);
    // The text takes the first focus.
    TextEdit.SetTabOrder(0);
    Finish();
}

TPntMedPreviewsForm::~TPntMedPreviewsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &TextLbl, &TextEdit});
}

// Title and text are the only fields of this form that can be edited at all, so locking these two
// makes the whole dialog a viewer.
void TPntMedPreviewsForm::SetTextReadOnly(bool vReadOnly) {
    NameEdit.SetReadOnly(vReadOnly);
    TextEdit.SetReadOnly(vReadOnly);
}

void TPntMedPreviewsForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedVisitDialog::DoInitCloseValidators(vCloseMode);
    // A new examination needs no title.
    if (vCloseMode == mrOk) CheckVisit("pdc");
}

// ---- entry points -------------------------------------------------------------------------------

Int64 medTreatmentDialogs::DoOpenTreatment(Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic) {
    TmedAgent& agent = MtdAgent();
    auto* form = MtdCreate<TmedOpenTreatmentForm>();
    form->SetVisit(vPatient, vDoctor, vClinic);
    form->DateEdit.SetAsDate(MtdServerDate());
    if (form->ShowModal() != mrOk) return 0;
    // The patient, doctor and clinic are taken from the arguments, which the read-only fields
    // cannot have changed; the rest is read from the form.
    return MtdInOneLevel(agent, [&] {
        return medClasses::PntOpenTreatment(agent, vEntry, vPatient, vDoctor, vClinic, form->NameEdit.Text(),
                                            form->DateEdit.AsDate(), form->DocEdit.Text(), form->NoteEdit.Text());
    });
}

Int64 medTreatmentDialogs::DoEditTreatment(Int64 vTreatment) {
    TmedAgent& agent = MtdAgent();
    const TTreatmentsRec course = agent.LookupTreatmentInfo(vTreatment);
    // An ID of 0 means the course was not found. The test comes before the form is made, so none
    // is left without a run.
    if (course.ID == 0) return 0;
    auto* form = MtdCreate<TmedOpenTreatmentForm>();
    form->SetVisit(course.Account, course.Doctor, course.Clinic);
    form->NameEdit.SetText(course.Name);
    form->DocEdit.SetText(course.Doc);
    form->NoteEdit.SetText(course.Note);
    form->DateEdit.SetAsDate(course.Date);
    if (form->ShowModal() != mrOk) return 0;
    return MtdInOneLevel(agent, [&] {
        // Only name, date, document and note are passed on; the course keeps its patient, doctor
        // and clinic.
        return medClasses::PntEditTreatment(agent, course.ID, form->NameEdit.Text(), form->DateEdit.AsDate(),
                                            form->DocEdit.Text(), form->NoteEdit.Text());
    });
}

Int64 medTreatmentDialogs::DoCloseTreatment(Int64 vTreatment, Int64 vCloseEntry) {
    TmedAgent& agent = MtdAgent();
    const TTreatmentsRec course = agent.LookupTreatmentInfo(vTreatment);
    if (course.ID == 0) return 0;
    auto* form = MtdCreate<TmedCloseTreatmentForm>();
    form->SetVisit(course.Account, course.Doctor, course.Clinic);
    form->NameEdit.SetText(course.Name);
    form->DocEdit.SetText(course.Doc);
    // The closing day proposed; the note is the closing note, kept apart from the course's.
    form->DateEdit.SetAsDate(MtdServerDate());
    if (form->ShowModal() != mrOk) return 0;
    return MtdInOneLevel(agent, [&] {
        return medClasses::PntCloseTreatment(agent, course.ID, vCloseEntry, form->DateEdit.AsDate(),
                                             form->NoteEdit.Text());
    });
}

Int64 medTreatmentDialogs::DoPntPrescription(Integer vKind, Int64 vEntry, Integer vPatient, Integer vDoctor,
                                             Integer vClinic) {
    TmedAgent& agent = MtdAgent();
    TmedPrescriptionsMuniment* kind = agent.FindPrscMuniment(vKind);
    // An unknown kind ends here with 0, before any dialog is shown.
    if (kind == nullptr) return 0;
    auto* form = MtdCreate<TPntPrescriptionsForm>();
    form->SetVisit(vPatient, vDoctor, vClinic);
    form->DateEdit.SetAsDate(MtdServerDate());
    if (form->ShowModal() != mrOk) return 0;
    // The prescription and its medicines are written in one level, so if the grid fails to write,
    // the prescription goes with it. The prescription comes first because the grid needs its id.
    const Int64 written = MtdInOneLevel(agent, [&] {
        const Int64 id = medClasses::PntPrescriptio(agent, kind->ID(), vEntry, vPatient, vDoctor, vClinic,
                                                    form->DateEdit.AsDate(), "", "");
        form->PrescriptionsGrid.WriteGrid(id, prmClasses::MakeParams());
        return id;
    });
    // The prescription stays whatever its printing does.
    if (kind->AutoPrint()) (void)medClasses::PrintPrescription(agent, written, kind->ID());
    return written;
}

Int64 medTreatmentDialogs::DoNewMedPreview(Int64 vEntry, Integer vPatient, Integer vDoctor, Integer vClinic) {
    // An examination must belong to an entry, so without one no dialog appears.
    if (vEntry == 0) return 0;
    TmedAgent& agent = MtdAgent();
    auto* form = MtdCreate<TPntMedPreviewsForm>();
    form->SetVisit(vPatient, vDoctor, vClinic);
    form->DateEdit.SetAsDate(MtdServerDate());
    if (form->ShowModal() != mrOk) return 0;
    return MtdInOneLevel(agent, [&] {
        return medClasses::NewMedPreview(agent, vEntry, vPatient, vDoctor, vClinic, form->DateEdit.AsDate(),
                                         form->NameEdit.Text(), form->TextEdit.Text());
    });
}

Int64 medTreatmentDialogs::DoEditMedPreview(Int64 vPreview, bool vReadOnly) {
    TmedAgent& agent = MtdAgent();
    const TMedPreviewsRec preview = agent.LookupMedPreviewInfo(vPreview);
    if (preview.ID == 0) return 0;
    auto* form = MtdCreate<TPntMedPreviewsForm>();
    form->SetVisit(preview.Account, preview.Doctor, preview.Clinic);
    form->DateEdit.SetAsDate(preview.Date);
    form->NameEdit.SetText(preview.Name);
    form->TextEdit.SetText(preview.Text);
    form->SetTextReadOnly(vReadOnly);
    // A viewer returns 0 even when closed with OK, so a result of 0 does not mean that the
    // examination was missing.
    if (form->ShowModal() != mrOk || vReadOnly) return 0;
    return medClasses::UpdateMedPreview(agent, preview.ID, form->NameEdit.Text(), form->TextEdit.Text());
}
