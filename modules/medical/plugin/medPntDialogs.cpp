/*
 * Runs the patient dialogs: log-in, log-out, transfer, new patient, entry descriptors and payment
 * of services. An entry point at the end of the code fills a modal form and, after OK, passes its
 * fields to the writing functions; log-in, log-out, transfer and new patient write within one
 * transaction level. The forms keep their fields in step through change handlers and refuse a
 * close with OK while a check fails. The payment form differs: it writes its rows itself while
 * closing, so that a refused write can keep it open. The session, its agents and its transaction
 * are shared by them all, and the objects a form's handlers need must be set before its fields are
 * filled.
 */
#include "modules/medical/plugin/medPntDialogs.h"

#include "modules/medical/medClassesEntries.h"
#include "modules/medical/medClassesKinds.h"
#include "modules/medical/medClassesNotices.h"

#include "modules/accounting/plugin/vqaPlace.h"
#include "modules/accounting/agent/vqaClasses.h"
#include "modules/accounting/kinds/vqaClassesActions.h"
#include "modules/accounting/kinds/vqaClassesLookups.h"
#include "modules/services/srvClasses.h"
#include "modules/stock/forms/stcSimplePayInternal.h"

#include "core/screens/vqeDialogControls.h"
#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEngines.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesLogger.h"
#include "framework/objects/prmClassesMsgBox.h"
#include "framework/objects/prmClassesParams.h"
#include "framework/params/pmpClasses.h"

#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cPedWidth = 640;
constexpr Integer cPedGridHeight = 150;
constexpr Integer cPedButtons = 40;

// The bottom of vRows header rows.
constexpr Integer RowsBottom(Integer vRows) {
    // Being constexpr, it also sizes the dialogs whose heights are constants below; the 4 is the
    // gap between the last header row and the grid.
    return vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 4;
}

// Places both buttons from the right edge: at a width of 640, OK spans 428 to 528 and Cancel 536
// to 632. The modal results set here are what the close checks and the entry points compare with
// mrOk, so a dialog without them could not report its outcome.
void PlaceOKCancel(TCustomForm& vForm, TButton& vOK, TButton& vCancel, Integer vWidth, Integer vTop) {
    vqeScreensLayout::PlaceButton(vOK, &vForm, "OKBtn", _("موافق"), {vWidth - 212, vTop, vWidth - 112, vTop + 28});
    vOK.SetModalResult(mrOk);
    vOK.SetDefault(true);
    vqeScreensLayout::PlaceButton(vCancel, &vForm, "CancelBtn", _("إلغاء"),
                                  {vWidth - 104, vTop, vWidth - 8, vTop + 28});
    vCancel.SetModalResult(mrCancel);
    vCancel.SetCancel(true);
}

void PlaceGrid(TprmCustomGrid& vGrid, TWinControl* vParent, const char* vName, Integer vTop, Integer vWidth,
               Integer vHeight) {
    vGrid.SetName(vName);
    vGrid.SetParent(vParent);
    vGrid.SetRows(9999);
    vGrid.SetRowHeight(21);
    // The left margin is taken off twice, which leaves the same free strip on the right of the
    // grid.
    vGrid.SetBounds(vqaPlace::FirstLeft, vTop, vWidth - 2 * vqaPlace::FirstLeft, vHeight);
}

// For the entry points, which can do nothing without the agent and so raise. The change handlers
// of the log-in form ask for the agent themselves and show empty fields when there is none.
TmedAgent& Agent() {
    TmedAgent* agent = medClasses::medAgent();
    if (agent == nullptr) throw Exception("Cannot write a patient entry: the medical agent is not open");
    return *agent;
}

// Asked for after the dialog has closed with OK, so a cancelled dialog needs no transaction.
TkvcSQLTransaction& Transaction(TmedAgent& vAgent) {
    TkvcSQLTransaction* transaction = vAgent.GetTransaction();
    if (transaction == nullptr) throw Exception("Cannot write a patient entry: the session has no transaction");
    return *transaction;
}

// Without a session the default date is returned instead of an error; the dialogs that let the
// user edit the date check it on OK.
TDateTime ServerDate() {
    TvqeSession* session = vqeSession();
    return session != nullptr ? session->ServerDate() : TDateTime();
}

// One level of the session's transaction around vWrite: committed when it
// returns, rolled back and raised again when it throws.
template <typename TWrite> auto InOneLevel(TkvcSQLTransaction& vTransaction, TWrite vWrite) {
    // Start stands outside the try block, so a level that failed to open is not rolled back.
    // Commit stands inside it, so a failing commit is rolled back like a failing write.
    vTransaction.Start();
    try {
        // The result is kept until the commit is done and then returned, so vWrite has to return a
        // value; a lambda returning void would not compile here.
        auto result = vWrite();
        vTransaction.Commit();
        return result;
    } catch (...) {
        vTransaction.Rollback();
        throw;
    }
}

// A step after a commit whose failure only goes to the log.
template <typename TStep> void Logged(const char* vWhat, TStep vStep) {
    // Holds back std::exception and its descendants; anything else thrown still goes to the
    // caller.
    try {
        vStep();
    } catch (const std::exception& error) {
        // vWhat completes the sentence and so has to be a verb phrase: "print the queue ticket"
        // gives "Cannot print the queue ticket after the patient's log-in: ...". The wording ties
        // this helper to the log-in.
        prmClasses::LogErr(true, std::string("Cannot ") + vWhat + " after the patient's log-in: " + error.what());
    }
}

std::shared_ptr<IMiscParams> NoParams() {
    return prmClasses::MakeParams();
}

// Shows the modal dialog and frees it; its modal result.
template <class TForm> Integer RunModal(TForm* vForm) {
    // The entry points go on reading the form's fields and writing its grid after this call, so
    // the form has to outlive it.
    const Integer result = vForm->ShowModal();
    return result;
}

} // namespace

// ---- the shared controls ----------------------------------------------------------------------

TPntEntryDialog::TPntEntryDialog(const char* vName, const char* vCaption, Integer vRows)
    : FPteDescriptorsGrid(rtl::New<TmedPteDescriptorsGrid>()), PteDescriptorsGrid(*FPteDescriptorsGrid),
      FRows(vRows) {
    // vRows counts the header rows, and the height follows from it: the rows, 150 for the grid and
    // 40 for the buttons. A derived dialog that needs more rows passes a larger number or, like
    // the log-in, grows the form afterwards.
    const Integer gridTop = RowsBottom(vRows);
    const Integer height = gridTop + cPedGridHeight + cPedButtons;
    vqeDialogControls::Frame(*this, vName, _(vCaption), cPedWidth, height, true);
    SetPosition(poScreenCenter);
    vqaPlace::Labelled(PatientsEdit, this, "PatientsEdit", nullptr, "المريض", 0, 0);
    PatientsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 1, 0);
    vqaPlace::Labelled(ClinicsEdit, this, "ClinicsEdit", nullptr, "العياده", 0, 1);
    ClinicsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DoctorsEdit, this, "DoctorsEdit", nullptr, "الطبيب", 1, 1);
    DoctorsEdit.SetLeach(lchChilds);
    // The document and the note take the last of the counted rows: row 5 of the log-in's 6, row 2
    // of the log-out's 3, row 3 of the transfer's 4. Rows 0 and 1 are taken above, so vRows must
    // be at least 3, and a derived dialog has rows 2 to vRows - 2 for its own fields.
    vqaPlace::Labelled(DocEdit, this, "DocEdit", nullptr, "الوثيقة", 0, vRows - 1);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", nullptr, "ملاحظات", 1, vRows - 1);
    PlaceGrid(PteDescriptorsGrid, this, "PteDescriptorsGrid", gridTop, cPedWidth, cPedGridHeight);
    // The buttons start 6 below the top of their 40 high strip and are 28 high, which leaves 6
    // free under them.
    PlaceOKCancel(*this, OKBtn, CancelBtn, cPedWidth, height - cPedButtons + 6);
}

// Runs after the derived destructor, which has already detached its own fields, so only the shared
// controls are left to detach. BeforeDestruction is called at both levels and has to bear being
// called again.
TPntEntryDialog::~TPntEntryDialog() {
    BeforeDestruction();
    vqaPlace::Detach({&PatientsEdit, &DoctorsEdit, &ClinicsEdit, &DateEdit, &DocEdit, &NoteEdit,
                      &PteDescriptorsGrid, &OKBtn, &CancelBtn});
}

// The derived constructors call this as their last step. Mirroring in the base constructor would
// miss the fields they add afterwards.
void TPntEntryDialog::Finish() {
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// For an entry that is still to be written: it has no id yet, so the grid is read for entry 0, and
// the entry points write it later under the id they get. The group is set first because the read
// depends on it.
void TPntEntryDialog::ReadDescriptors(Integer vDscGroup) {
    PteDescriptorsGrid.SetDscGroup(vDscGroup);
    PteDescriptorsGrid.ReadGrid(0, NoParams());
}

// Each item is given the condition that makes it an error, together with the control it concerns.
// The flags let a dialog leave out the doctor or the descriptors: log-in asks for both, log-out
// for the descriptors, transfer for neither.
void TPntEntryDialog::CheckEntry(bool vCheckDoctor, bool vCheckGrid) {
    TprmValidateItem::Create(PatientsEdit.Data() == 0, _(medPntDialogs::MsgInvalidPatient), vkError, &PatientsEdit);
    TprmValidateItem::Create(ClinicsEdit.Data() == 0, _(medPntDialogs::MsgInvalidClinic), vkError, &ClinicsEdit);
    if (vCheckDoctor)
        TprmValidateItem::Create(DoctorsEdit.Data() == 0, _(medPntDialogs::MsgInvalidDoctor), vkError, &DoctorsEdit);
    if (vCheckGrid) PteDescriptorsGrid.InitPostValidators();
}

// ---- log-in -----------------------------------------------------------------------------------

TPntLoginForm::TPntLoginForm() : TPntEntryDialog("PntLoginForm", "دخول مريض", 6) {
    vqaPlace::Labelled(TreatmentsEdit, this, "TreatmentsEdit", nullptr, "الجوله", 0, 2);
    // Only open courses are offered, and a chosen one makes the visit a follow-up, which
    // ClinicChanged relies on.
    TreatmentsEdit.SetTrtLeach(tlcOpen);
    vqaPlace::Labelled(SrvCheckupEdit, this, "SrvCheckupEdit", nullptr, "خدمه الكشف", 1, 2);
    SrvCheckupEdit.SetReadOnly(true);
    vqaPlace::Labelled(DebitEdit, this, "DebitEdit", nullptr, "مدين", 0, 3);
    vqaPlace::Labelled(CreditEdit, this, "CreditEdit", nullptr, "دائن", 1, 3);
    vqaPlace::Labelled(BalanceEdit, this, "BalanceEdit", nullptr, "الرصيد", 0, 4);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", nullptr, "القيمه", 1, 4);
    for (TprmNumberEdit* edit : {&DebitEdit, &CreditEdit, &BalanceEdit, &ValueEdit}) {
        edit->SetReadOnly(true);
        edit->SetAlignment(eaCenter);
    }
    // Rows count from 0 and the base was given 6, so index 6 is a seventh row, where the base has
    // put the grid. The form therefore grows by one row height, and the grid and both buttons move
    // down by the same amount.
    vqaPlace::Labelled(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", nullptr, "مستند القبض", 0, 6);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    // Below the document and the note: the grid moves down one row.
    SetClientSize(ClientWidth(), ClientHeight() + vqaPlace::RowHeight);
    for (TControl* control : std::initializer_list<TControl*>{&PteDescriptorsGrid, &OKBtn, &CancelBtn})
        control->SetBounds(control->Left(), control->Top() + vqaPlace::RowHeight, control->Width(), control->Height());
    DateEdit.SetReadOnly(true);
    // The three handlers lead to the same recalculation: a patient change renews the course and
    // the balance and then goes on to the clinic's part, while a change of clinic or course needs
    // that part alone.
    PatientsEdit.OnDataChanged = [this] { PatientChanged(); };
    ClinicsEdit.OnDataChanged = [this] { ClinicChanged(); };
    TreatmentsEdit.OnDataChanged = [this] { ClinicChanged(); };
    Finish();
}

// The handlers capture this form and touch its fields, so they are dropped before the fields are
// detached; a late change then finds nothing to call.
TPntLoginForm::~TPntLoginForm() {
    BeforeDestruction();
    PatientsEdit.OnDataChanged = nullptr;
    ClinicsEdit.OnDataChanged = nullptr;
    TreatmentsEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&DebitEdit, &CreditEdit, &BalanceEdit, &TreatmentsEdit, &SrvCheckupEdit, &ValueEdit,
                      &ReceiptMunimentEdit});
}

// Brings all that depends on the patient up to date. The course list is bound to the patient
// before a course is chosen from it, and without an agent no course is proposed.
void TPntLoginForm::PatientChanged() {
    const auto patient = static_cast<Integer>(PatientsEdit.Data());
    TreatmentsEdit.SetPatient(patient);
    TmedAgent* agent = medClasses::medAgent();
    TreatmentsEdit.SetData(agent != nullptr ? agent->LookupPntTreatment(patient) : 0);
    // Both amounts start at zero and stay so without a patient or an accounts agent, so the
    // figures of the patient shown before don't linger. With a debit of 300 and a credit of 120
    // the balance shows 180.
    Currency debit, credit;
    if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && patient != 0) {
        const std::unique_ptr<TAccBuffer> balance = vqaClasses::LookupAccBalance(*accounts, patient);
        debit = balance->Balance().Debit;
        credit = balance->Balance().Credit;
    }
    DebitEdit.SetAsCurrency(debit);
    CreditEdit.SetAsCurrency(credit);
    BalanceEdit.SetAsCurrency(debit - credit);
    // The check-up's price is asked for per patient, so it is worked out again here even when the
    // clinic and the course have stayed the same.
    ClinicChanged();
}

// Binds the doctors to the clinic, then decides whether this visit is charged a check-up. That
// takes no course, a clinic with a check-up service and the service data; when one of the last two
// is missing, the charge fields are emptied.
void TPntLoginForm::ClinicChanged() {
    const auto clinic = static_cast<Integer>(ClinicsEdit.Data());
    DoctorsEdit.SetClinic(clinic);
    // The service, its value and the receipt document are emptied together, so that no amount is
    // shown without its service. The log-in later passes the service field on as it stands, and 0
    // then stands for no check-up.
    const auto clear = [this] {
        SrvCheckupEdit.SetData(0);
        ValueEdit.SetAsCurrency(Currency());
        ReceiptMunimentEdit.SetData(0);
    };
    // A follow-up visit of an open course pays no check-up.
    if (TreatmentsEdit.Data() != 0) {
        clear();
        return;
    }
    if (clinic == 0) return;
    TmedAgent* agent = medClasses::medAgent();
    const Integer checkup = agent != nullptr ? agent->LookupClncSrvCheckup(clinic) : 0;
    if (checkup == 0 || FmsrvData == nullptr) {
        clear();
        return;
    }
    SrvCheckupEdit.SetData(checkup);
    // The service has to be set before the value is asked for, because the data object is created
    // without one and is used again for whichever clinic is chosen.
    FmsrvData->SetmedService(checkup);
    ValueEdit.SetAsCurrency(FmsrvData->RequireValue(static_cast<Integer>(PatientsEdit.Data())));
    ReceiptMunimentEdit.SetData(FMunItem != nullptr ? FMunItem->ReceiptMuniment() : 0);
}

// The checks apply to OK alone; Cancel closes the dialog even with empty fields. The base is asked
// first so that its own checks are kept.
void TPntLoginForm::DoInitCloseValidators(Integer vCloseMode) {
    TPntEntryDialog::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk) CheckEntry(true, true);
}

// ---- log-out and transfer ---------------------------------------------------------------------

TPntLogoutForm::TPntLogoutForm() : TPntEntryDialog("PntLogoutForm", "خروج مريض", 3) {
    // The patient, doctor, clinic and date are shown but fixed, which leaves the document, the
    // note and the descriptors to the user.
    for (TprmCustomEdit* edit : std::initializer_list<TprmCustomEdit*>{&PatientsEdit, &DoctorsEdit, &ClinicsEdit,
                                                                       &DateEdit})
        edit->SetReadOnly(true);
    Finish();
}

void TPntLogoutForm::DoInitCloseValidators(Integer vCloseMode) {
    TPntEntryDialog::DoInitCloseValidators(vCloseMode);
    // The doctor is not checked: the field is read-only, so the user could not mend an entry that
    // has none.
    if (vCloseMode == mrOk) CheckEntry(false, true);
}

TPntTransferForm::TPntTransferForm() : TPntEntryDialog("PntTransferForm", "تحويل مريض", 4) {
    vqaPlace::Labelled(ToClinicsEdit, this, "ToClinicsEdit", nullptr, "العياده", 0, 2);
    ToClinicsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ToDoctorsEdit, this, "ToDoctorsEdit", nullptr, "الطبيب", 1, 2);
    ToDoctorsEdit.SetLeach(lchChilds);
    // These three show where the patient comes from and stay fixed. The date remains open to the
    // user, which is why this dialog alone among the three entry dialogs checks it.
    for (TprmCustomEdit* edit :
         std::initializer_list<TprmCustomEdit*>{&PatientsEdit, &DoctorsEdit, &ClinicsEdit})
        edit->SetReadOnly(true);
    // Choosing the new clinic narrows the new doctor's list to it; the doctor the patient leaves
    // is not touched.
    ToClinicsEdit.OnDataChanged = [this] { ToDoctorsEdit.SetClinic(static_cast<Integer>(ToClinicsEdit.Data())); };
    Finish();
}

TPntTransferForm::~TPntTransferForm() {
    BeforeDestruction();
    ToClinicsEdit.OnDataChanged = nullptr;
    vqaPlace::Detach({&ToClinicsEdit, &ToDoctorsEdit});
}

void TPntTransferForm::DoInitCloseValidators(Integer vCloseMode) {
    TPntEntryDialog::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _(medPntDialogs::MsgInvalidDate), vkError, &DateEdit);
    CheckEntry(false, false);
    // The destination needs both a clinic and a doctor, while a missing doctor on the side the
    // patient leaves does not stop the transfer.
    TprmValidateItem::Create(ToClinicsEdit.Data() == 0, _(medPntDialogs::MsgInvalidClinic), vkError, &ToClinicsEdit);
    TprmValidateItem::Create(ToDoctorsEdit.Data() == 0, _(medPntDialogs::MsgInvalidDoctor), vkError, &ToDoctorsEdit);
}

// ---- new patient ------------------------------------------------------------------------------

namespace {
constexpr Integer cNewPntGridTop = RowsBottom(4);
constexpr Integer cNewPntStatus = 22;
// Below the grid's top come 150 for the grid, 40 for the buttons and 22 for the status bar, 212 in
// all. The buttons are placed by taking the last two off the height again, so the three must
// change together.
constexpr Integer cNewPntHeight = cNewPntGridTop + cPedGridHeight + cPedButtons + cNewPntStatus;
} // namespace

TNewPatientsCardForm::TNewPatientsCardForm()
    : FPntDescriptorsGrid(rtl::New<TmedPntDescriptorsGrid>()), PntDescriptorsGrid(*FPntDescriptorsGrid) {
    vqeDialogControls::Frame(*this, "NewPatientsCardForm", _("مريض جديد"), cPedWidth, cNewPntHeight, true);
    SetPosition(poScreenCenter);
    vqaPlace::Labelled(NameEdit, this, "NameEdit", nullptr, "الاسم", 0, 0);
    vqaPlace::Labelled(ParentEdit, this, "ParentEdit", nullptr, "الدفتر", 1, 0);
    // The book is chosen among the parents, unlike the patient fields of the entry dialogs, which
    // offer the children; the new patient is created under it.
    ParentEdit.SetLeach(lchParents);
    vqaPlace::Labelled(BirthdayEdit, this, "BirthdayEdit", nullptr, "تاريخ الميلاد", 0, 1);
    vqaPlace::Labelled(NewPatientServiceEdit, this, "NewPatientServiceEdit", nullptr, "خدمه فتح ملف", 0, 2);
    NewPatientServiceEdit.SetReadOnly(true);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", nullptr, "القيمه", 1, 2);
    ValueEdit.SetReadOnly(true);
    ValueEdit.SetAlignment(eaCenter);
    vqaPlace::Labelled(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", nullptr, "مستند القبض", 0, 3);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    PlaceGrid(PntDescriptorsGrid, this, "PntDescriptorsGrid", cNewPntGridTop, cPedWidth, cPedGridHeight);
    PlaceOKCancel(*this, OKBtn, CancelBtn, cPedWidth, cNewPntHeight - cNewPntStatus - cPedButtons + 6);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.AddPanel().Width = 200;
    // This second panel has index 1, the number BirthdayChanged writes the age to; a panel added
    // before it would shift that index.
    TpmrStatusBar::TPanel& age = StatusBar.AddPanel();
    age.Width = 240;
    StatusBar.Font().SetStyle({fsBold});
    StatusBar.Font().SetColor(clMaroon);
    StatusBar.SetBounds(0, cNewPntHeight - cNewPntStatus, cPedWidth, cNewPntStatus);
    StatusBar.SetAlign(alBottom);
    ParentEdit.OnDataChanged = [this] { ParentChanged(); };
    BirthdayEdit.OnChange = [this] { BirthdayChanged(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TNewPatientsCardForm::~TNewPatientsCardForm() {
    BeforeDestruction();
    ParentEdit.OnDataChanged = nullptr;
    BirthdayEdit.OnChange = nullptr;
    vqaPlace::Detach({&NameEdit, &ParentEdit, &BirthdayEdit, &PntDescriptorsGrid, &NewPatientServiceEdit, &ValueEdit,
                      &ReceiptMunimentEdit, &StatusBar, &OKBtn, &CancelBtn});
}

// The patient has no account yet, so the price of opening the file is asked for the book instead.
// FValue keeps the amount for DoAcceptClose, and the field only shows it. Without service data or
// a service the amount is zero.
void TNewPatientsCardForm::ParentChanged() {
    FValue = FmsrvData != nullptr && FmsrvData->medService() != 0
                 ? FmsrvData->RequireValue(static_cast<Integer>(ParentEdit.Data()))
                 : Currency();
    ValueEdit.SetAsCurrency(FValue);
}

// Shows the age as of the server's time, not the workstation's. A cleared birth date or a missing
// session empties the panel, so that no old age stays in view.
void TNewPatientsCardForm::BirthdayChanged() {
    const TDateTime birthday = BirthdayEdit.AsDate();
    TvqeSession* session = vqeSession();
    StatusBar.SetText(1, birthday.Value != 0 && session != nullptr
                             ? prmUtils::DateToAge(birthday, session->ServerDatetime())
                             : std::string());
}

void TNewPatientsCardForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    // A name of blanks alone counts as empty, in line with the trimming done before the patient is
    // written. The birth date is not required.
    TprmValidateItem::Create(rtl::Trim(NameEdit.Text()).empty(), _("يجب ادخال اسم"), vkError, &NameEdit);
    TprmValidateItem::Create(ParentEdit.Data() == 0, _("يجب ادخال الدفتر"), vkError, &ParentEdit);
    PntDescriptorsGrid.InitPostValidators();
}

// Once the checks have passed, OK still depends on the payment step: when that returns false the
// card stays open with its fields. The pay record is dropped afterwards and nothing is written
// here; DoNewPatient writes the patient, the bill and the payment once the dialog has closed.
void TNewPatientsCardForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TmedForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || vCloseMode != mrOk) return;
    TInternalPayData pay = TInternalPayData::Create(FBillKind);
    pay.Require = FValue;
    pay.PayMun = static_cast<Integer>(ReceiptMunimentEdit.Data());
    vCanClose = stcSimplePayInternal::DoSimplePayInternal(pay);
}

// ---- entry descriptors ------------------------------------------------------------------------

namespace {
constexpr Integer cEpdWidth = 520;
constexpr Integer cEpdHeight = 320;
} // namespace

TEditPteDescriptorsForm::TEditPteDescriptorsForm()
    : FPteDescriptorsGrid(rtl::New<TmedPteDescriptorsGrid>()), PteDescriptorsGrid(*FPteDescriptorsGrid) {
    vqeDialogControls::Frame(*this, "EditPteDescriptorsForm", _("واصفات المعالجه"), cEpdWidth, cEpdHeight, true);
    SetPosition(poScreenCenter);
    // The grid takes the height left between the first row's top and the 40 high button strip, as
    // this dialog has no header fields.
    PlaceGrid(PteDescriptorsGrid, this, "PteDescriptorsGrid", vqaPlace::FirstTop, cEpdWidth,
              cEpdHeight - vqaPlace::FirstTop - cPedButtons);
    PteDescriptorsGrid.SetShowFooter(true);
    PlaceOKCancel(*this, OKBtn, CancelBtn, cEpdWidth, cEpdHeight - cPedButtons + 6);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TEditPteDescriptorsForm::~TEditPteDescriptorsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PteDescriptorsGrid, &OKBtn, &CancelBtn});
}

void TEditPteDescriptorsForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode == mrOk) PteDescriptorsGrid.InitPostValidators();
}

// ---- service payment --------------------------------------------------------------------------

namespace {
constexpr Integer cMspWidth = 860;
constexpr Integer cMspHeight = 420;
constexpr Integer cMspGridTop = RowsBottom(2);
} // namespace

TmedPntServicesPayForm::TmedPntServicesPayForm()
    : FPayBillsGrid(rtl::New<TsrvPayBillsGrid>()), srvPayBillsGrid(*FPayBillsGrid) {
    vqeDialogControls::Frame(*this, "medPntServicesPayForm", _("تسديد الخدمات"), cMspWidth, cMspHeight, true);
    SetPosition(poScreenCenter);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", nullptr, "التاريخ", 0, 0);
    vqaPlace::Labelled(ReceiptMunimentEdit, this, "ReceiptMunimentEdit", nullptr, "مستند القبض", 0, 1);
    ReceiptMunimentEdit.SetPayLeach(plCredit);
    vqaPlace::Labelled(PayMunimentEdit, this, "PayMunimentEdit", nullptr, "مستند الدفع", 1, 1);
    PayMunimentEdit.SetPayLeach(plDebit);
    srvPayBillsGrid.SetName("srvPayBillsGrid");
    srvPayBillsGrid.SetParent(this);
    srvPayBillsGrid.SetHint(_("الخدمات"));
    srvPayBillsGrid.SetSolid(true);
    srvPayBillsGrid.SetRows(9999);
    srvPayBillsGrid.SetFullWidth(true);
    srvPayBillsGrid.SetBounds(0, cMspGridTop, cMspWidth, cMspHeight - cMspGridTop - cPedButtons);
    const Integer top = cMspHeight - cPedButtons + 6;
    PlaceOKCancel(*this, OKBtn, CloseBtn, cMspWidth, top);
    // PlaceOKCancel has just given this button the name and caption of a cancel button. Both are
    // replaced, while its modal result and its answer to the cancel key stay, so closing this way
    // writes nothing.
    CloseBtn.SetName("CloseBtn");
    CloseBtn.SetCaption(_("اغلاق"));
    vqeScreensLayout::PlaceButton(RefreshBtn, this, "RefreshBtn", _("تحديث"), {8, top, 104, top + 28});
    RefreshBtn.OnClick = [this] { Reload(); };
    vqeScreensLayout::PlaceButton(PaymentBtn, this, "PaymentBtn", _("دفعه"), {112, top, 208, top + 28});
    PaymentBtn.OnClick = [this] { PaymentClick(); };
    // The rows are read for the two documents chosen, so a change of either reads them again.
    ReceiptMunimentEdit.OnDataChanged = [this] { Reload(); };
    PayMunimentEdit.OnDataChanged = [this] { Reload(); };
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TmedPntServicesPayForm::~TmedPntServicesPayForm() {
    BeforeDestruction();
    ReceiptMunimentEdit.OnDataChanged = nullptr;
    PayMunimentEdit.OnDataChanged = nullptr;
    RefreshBtn.OnClick = nullptr;
    PaymentBtn.OnClick = nullptr;
    vqaPlace::Detach({&DateEdit, &ReceiptMunimentEdit, &PayMunimentEdit, &srvPayBillsGrid, &OKBtn, &CloseBtn,
                      &RefreshBtn, &PaymentBtn});
}

// Takes the kind and the account from the parameters and fills the form from them. The grid gets
// its kind item before the rows are read, and one Reload at the end serves all the changes.
void TmedPntServicesPayForm::DoParamsChanged() {
    TmedForm::DoParamsChanged();
    const std::shared_ptr<IMiscParams> params = Params();
    FMuniment = params ? prmClasses::ParamAsInteger(params->ItemOfName("Muniment")) : 0;
    FAccount = params ? prmClasses::ParamAsInteger(params->ItemOfName("Account")) : 0;
    TvqeSession* session = vqeSession();
    // The item stays null without a session, for a kind of 0 or when the kind is of another class;
    // both document fields then show 0.
    FMunItem = session != nullptr && FMuniment != 0
                   ? dynamic_cast<TSrvPayMuniment*>(session->Muniments().GetMunItem(FMuniment))
                   : nullptr;
    srvPayBillsGrid.Muniment = FMunItem;
    // The handlers are taken out while the two fields are set. Otherwise the first SetData could
    // read the rows with one new document and one old, and the second could read them once more.
    const auto keep = std::exchange(ReceiptMunimentEdit.OnDataChanged, nullptr);
    const auto keepPay = std::exchange(PayMunimentEdit.OnDataChanged, nullptr);
    PayMunimentEdit.SetData(FMunItem != nullptr ? FMunItem->PayMuniment() : 0);
    ReceiptMunimentEdit.SetData(FMunItem != nullptr ? FMunItem->ReceiptMuniment() : 0);
    ReceiptMunimentEdit.OnDataChanged = keep;
    PayMunimentEdit.OnDataChanged = keepPay;
    DateEdit.SetAsDate(ServerDate());
    Reload();
}

// Passes the account and the documents as they stand in the fields now, so the button, the two
// handlers and the opening of the form share one way of reading.
void TmedPntServicesPayForm::Reload() {
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    params->AddValue("Account", TValue::From(FAccount));
    params->AddValue("PayMun", TValue::From(static_cast<Integer>(PayMunimentEdit.Data())));
    params->AddValue("ReceiptMun", TValue::From(static_cast<Integer>(ReceiptMunimentEdit.Data())));
    srvPayBillsGrid.ReadData(params);
}

// Takes one sum for all the rows and spreads it over them. Rows with 100 and 50 remaining ask for
// 150; if the user pays 120, that is the amount handed to the grid to divide. The rows are not
// written here but when the dialog closes with OK.
void TmedPntServicesPayForm::PaymentClick() {
    Currency remain;
    // Without the remaining column the sum stays zero, and a row without a cell in it adds
    // nothing.
    if (srvPayBillsGrid.RemainCol != nullptr)
        for (Integer row = 0; row < srvPayBillsGrid.RowCount(); ++row)
            if (const TprmGridCell* cell = srvPayBillsGrid.RemainCol->GetCells(row))
                remain += cell->AsCurrency();
    TInternalPayData pay = TInternalPayData::Create(FMuniment);
    pay.Require = remain;
    pay.PayMun = static_cast<Integer>(ReceiptMunimentEdit.Data());
    // Lets the payment step take less than the whole remaining sum; the file-opening payment of a
    // new patient does not set this.
    pay.Partial = true;
    // A declined payment and a payment of nothing both leave the rows as they are.
    if (!stcSimplePayInternal::DoSimplePayInternal(pay) || pay.Paid == Currency()) return;
    srvPayBillsGrid.DistributePayment(pay.Paid);
}

void TmedPntServicesPayForm::DoInitCloseValidators(Integer vCloseMode) {
    TmedForm::DoInitCloseValidators(vCloseMode);
    if (vCloseMode != mrOk) return;
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _("stocks->msgInvalidDate"), vkError, &DateEdit);
    srvPayBillsGrid.InitWriteValidators();
}

// Writes while the form can still refuse to close, which is why the entry point has nothing left
// to write after OK. The base's own refusal is respected first, so no write starts for a form that
// stays open anyway.
void TmedPntServicesPayForm::DoAcceptClose(Integer vCloseMode, bool& vCanClose) {
    TmedForm::DoAcceptClose(vCloseMode, vCanClose);
    if (!vCanClose || vCloseMode != mrOk) return;
    TManagedParams params;
    params.Force("MnpyMuniment").SetAsInteger(FMuniment);
    params.Force("MnpyDate").SetAsDateTime(DateEdit.AsDate());
    params.Force("MnpyDealer").SetAsString({});
    params.Force("SinglePrint").SetAsBoolean(false);
    // A refused write keeps the screen and its rows, so that the user can mend it.
    try {
        srvPayBillsGrid.WriteData(params);
    } catch (const std::exception& error) {
        // The error text goes through the translation, so a message raised as a key reaches the
        // user in the language in use.
        prmClasses::MsgBox()->MsgError(_(error.what()));
        vCanClose = false;
    }
}

// ---- the entry points -------------------------------------------------------------------------

Int64 medPntDialogs::DoPntLogin(Integer vKind, Integer vPatient, Integer vClinic, Integer vDoctor,
                                Integer vDscGroup) {
    TmedAgent& agent = Agent();
    // Created without a service, as the check-up depends on the clinic chosen in the form. It
    // stays owned here while the form holds a plain pointer to it, so it must live as long as the
    // form may use it.
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, 0);
    auto* form = TprmForm::CreateModal<TPntLoginForm>();
    form->UpdateParams(NoParams());
    TmedPatientEntryMuniment* kind = agent.LookupPteMun(vKind);
    // The kind and the service data come before any field is filled: the change handlers read
    // them, and without the service data they would empty the check-up fields.
    form->SetMunItem(kind);
    form->SetmsrvData(data.get());
    form->PteDescriptorsGrid.SetDscGroup(vDscGroup);
    Integer doctor = vDoctor, clinic = vClinic;
    // A patient who is already with a doctor keeps that doctor and clinic, whatever the caller
    // proposed: asked for clinic 3 while the patient is present in clinic 7, the form opens with
    // 7. When nothing is found, the caller's values stand.
    if (Integer presentDoctor = 0, presentClinic = 0;
        agent.LookupPntDoctorClinic(vPatient, presentDoctor, presentClinic)) {
        doctor = presentDoctor;
        clinic = presentClinic;
    }
    // The clinic goes first because its change binds the doctor field to it; the doctor is then
    // set within the right clinic.
    form->ClinicsEdit.SetData(clinic);
    form->DoctorsEdit.SetData(doctor);
    form->PatientsEdit.SetData(vPatient);
    // Called outright so that the course, the balance and the check-up are filled even if setting
    // the patient raised no change.
    form->PatientChanged();
    form->DateEdit.SetAsDate(ServerDate());
    form->ReadDescriptors(vDscGroup);
    if (RunModal(form) != mrOk) return 0;
    // The log-in and its descriptors share one level: if the grid can't be written, the entry, its
    // bill and its payment are undone too. The grid comes second because it needs the new entry's
    // id.
    const TmedLoginWritten written = InOneLevel(Transaction(agent), [&] {
        const TmedLoginWritten entry = medClasses::PntLogin(
            agent, vKind, static_cast<Integer>(form->PatientsEdit.Data()), static_cast<Integer>(form->DoctorsEdit.Data()),
            static_cast<Integer>(form->ClinicsEdit.Data()), form->TreatmentsEdit.Data(), form->DateEdit.AsDate(),
            form->DocEdit.Text(), form->NoteEdit.Text(), static_cast<Integer>(form->SrvCheckupEdit.Data()));
        form->PteDescriptorsGrid.WriteGrid(entry.Entry, NoParams());
        return entry;
    });
    // The log-in is committed by now, so what follows must not make it look failed to the caller.
    // Each step is logged on its own, so a message that can't be sent doesn't stop the printing.
    // The kind supplies the templates and documents, hence the test.
    if (kind != nullptr) {
        Logged("send the log-in message", [&] { (void)medClasses::SendEntrySMS(agent, written.Entry, kind->PntLoginSMSTemplate()); });
        Logged("print the check-up bill", [&] { (void)medClasses::PrintMedBill(agent, written.Bill, kind->msrvBills(), true); });
        Logged("print the check-up payment", [&] {
            if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && written.Payment != 0)
                vqaClasses::PrintPayment(*accounts, written.Payment, kind->ReceiptMuniment(), true);
        });
    }
    // Needs no kind, so it stands outside the test and runs for a log-in without one as well.
    Logged("print the queue ticket", [&] { (void)medClasses::PrintQueNumber(agent, written.Entry); });
    return written.Entry;
}

Int64 medPntDialogs::DoPntLogout(Int64 vEntry, Integer vKind, Integer vDscGroup) {
    TmedAgent& agent = Agent();
    const TPntEntryRec entry = agent.LookupPTEInfo(vEntry);
    // An entry that can't be found gives 0 before a dialog is shown, the same answer as a
    // cancelled one.
    if (entry.ID == 0) return 0;
    TmedPatientEntryMuniment* kind = agent.LookupPteMun(vKind);
    auto* form = TprmForm::CreateModal<TPntLogoutForm>();
    form->UpdateParams(NoParams());
    form->SetMunItem(kind);
    form->PatientsEdit.SetData(entry.Account);
    form->ClinicsEdit.SetData(entry.Clinic);
    form->DoctorsEdit.SetData(entry.Doctor);
    form->DateEdit.SetAsDate(ServerDate());
    form->ReadDescriptors(vDscGroup);
    if (RunModal(form) != mrOk) return 0;
    const Int64 written = InOneLevel(Transaction(agent), [&] {
        // The patient, doctor and clinic come from the entry that was looked up, not from the
        // fields, which only show them; the date, document and note come from the form.
        const Int64 id = medClasses::PntLogout(agent, vKind, entry.Account, entry.Doctor, entry.Clinic,
                                               form->DateEdit.AsDate(), form->DocEdit.Text(), form->NoteEdit.Text());
        form->PteDescriptorsGrid.WriteGrid(id, NoParams());
        return id;
    });
    // The log-out stays; a failure of its message reaches the caller.
    if (kind != nullptr) (void)medClasses::SendEntrySMS(agent, written, kind->PntLogoutSMSTemplate());
    return written;
}

Int64 medPntDialogs::DoPntTransfer(Int64 vEntry, Integer vKind, Integer vDscGroup) {
    TmedAgent& agent = Agent();
    const TPntEntryRec entry = agent.LookupPTEInfo(vEntry);
    if (entry.ID == 0) return 0;
    auto* form = TprmForm::CreateModal<TPntTransferForm>();
    form->UpdateParams(NoParams());
    form->SetMunItem(agent.LookupPteMun(vKind));
    form->PatientsEdit.SetData(entry.Account);
    form->ClinicsEdit.SetData(entry.Clinic);
    form->DoctorsEdit.SetData(entry.Doctor);
    form->DateEdit.SetAsDate(ServerDate());
    form->ReadDescriptors(vDscGroup);
    if (RunModal(form) != mrOk) return 0;
    // The ticket is part of the transfer: its failure undoes it.
    return InOneLevel(Transaction(agent), [&] {
        // Only the destination is passed on, together with the patient of the old entry. The id
        // returned is the one the descriptors, the ticket and the caller use from here on.
        const Int64 id =
            medClasses::PntTransfer(agent, vKind, entry.Account, static_cast<Integer>(form->ToDoctorsEdit.Data()),
                                    static_cast<Integer>(form->ToClinicsEdit.Data()), form->DateEdit.AsDate(),
                                    form->DocEdit.Text(), form->NoteEdit.Text());
        form->PteDescriptorsGrid.WriteGrid(id, NoParams());
        (void)medClasses::PrintQueNumber(agent, id);
        return id;
    });
}

TmedNewPatientResult medPntDialogs::DoNewPatient(Integer vKind, const std::string& vName) {
    TmedNewPatientResult result;
    TmedAgent& agent = Agent();
    TmedPatientEntryMuniment* kind = agent.LookupPteMun(vKind);
    if (kind == nullptr) return result;
    // Bound from the start to the kind's service for opening a file, so that ParentChanged can
    // price it as soon as a book is set.
    std::unique_ptr<TmsrvData> data = medClasses::CreatemsrvData(agent, kind->NewPatientService());
    auto* form = TprmForm::CreateModal<TNewPatientsCardForm>();
    form->UpdateParams(NoParams());
    form->SetmsrvData(data.get());
    form->SetBillKind(kind->msrvBills());
    form->NameEdit.SetText(vName);
    Integer book = kind->PntParent();
    TvqeSession* session = vqeSession();
    // A kind without its book proposes the book of the last new patient.
    if (book == 0 && session != nullptr) book = session->UserOptions().GetAsInteger(LastParentOption);
    form->ParentEdit.SetData(book);
    // A kind that names its own book fixes it, and the field is locked; with 0 the user may change
    // the proposed one.
    form->ParentEdit.SetEnabled(kind->PntParent() == 0);
    form->PntDescriptorsGrid.ReadGrid(-1, NoParams());
    form->NewPatientServiceEdit.SetData(kind->NewPatientService());
    form->ReceiptMunimentEdit.SetData(kind->ReceiptMuniment());
    // Called outright so that the price is worked out even when setting the book raised no change,
    // for instance when it was 0 already.
    form->ParentChanged();
    if (RunModal(form) != mrOk) return result;
    const auto parent = static_cast<Integer>(form->ParentEdit.Data());
    const auto receipt = static_cast<Integer>(form->ReceiptMunimentEdit.Data());
    // The book is remembered even when the kind fixed it, so the next kind without a book of its
    // own proposes it.
    if (session != nullptr) session->UserOptions().SetAsInteger(LastParentOption, parent);
    // The order follows the ids: the patient first, then the descriptors and the bill, which both
    // need the new patient's id. A failure at any of these steps leaves neither a patient without
    // a bill nor a bill without a patient.
    result = InOneLevel(Transaction(agent), [&] {
        TmedNewPatientResult written;
        written.ID = agent.NewPatient(rtl::Trim(form->NameEdit.Text()), std::string(), parent, form->BirthdayEdit.AsDate());
        form->PntDescriptorsGrid.WriteGrid(written.ID, NoParams());
        const TmedServiceWritten bill = medClasses::WriteMedService(agent, kind->msrvBills(), receipt, written.ID,
                                                                    data->msrvInfo(), _(MsgNewPatient));
        written.Bill = bill.Bill;
        written.Payment = bill.Payment;
        written.Link = receipt;
        return written;
    });
    (void)medClasses::PrintMedBill(agent, result.Bill, kind->msrvBills(), false);
    // Printing comes after the commit, so an error here reaches the caller while the patient, the
    // bill and the payment stay written. A payment of 0 means that none was made, and there is
    // nothing to print.
    if (TAccAgent* accounts = vqaClasses::AccAgent(); accounts != nullptr && result.Payment != 0)
        vqaClasses::PrintPayment(*accounts, result.Payment, receipt, false);
    return result;
}

bool medPntDialogs::DoEditPteDescriptors(Int64 vEntry, Integer vDscGroup) {
    if (vEntry == 0 || vDscGroup == 0) return false;
    auto* form = TprmForm::CreateModal<TEditPteDescriptorsForm>();
    form->UpdateParams(NoParams());
    form->LoadDefaults(false);
    form->PteDescriptorsGrid.SetDscGroup(vDscGroup);
    // Unlike the entry dialogs, this one works on an entry that exists: its stored descriptors are
    // read under its id and written back under the same id.
    form->PteDescriptorsGrid.ReadGrid(vEntry, NoParams());
    form->PteDescriptorsGrid.SetCurCol(1);
    form->PteDescriptorsGrid.SetModified(true);
    if (RunModal(form) != mrOk) return false;
    form->PteDescriptorsGrid.WriteGrid(vEntry, NoParams());
    return true;
}

bool medPntDialogs::DoPntServicesPay(Integer vKind, Integer vPatient) {
    if (vKind == 0 || vPatient == 0) return false;
    TAccAgent* accounts = vqaClasses::AccAgent();
    if (accounts == nullptr) return false;
    const std::unique_ptr<TAccBuffer> balance = vqaClasses::LookupAccBalance(*accounts, vPatient);
    // A settled account counts as success without a dialog: a debit of 300 and a credit of 300
    // give true at once. True therefore doesn't mean that a payment has been made.
    if (balance->Balance().Debit - balance->Balance().Credit == Currency()) return true;
    auto* form = TprmForm::CreateModal<TmedPntServicesPayForm>();
    std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
    // The two names must match those that the form's DoParamsChanged reads; under another name the
    // form would see 0 and open without its kind or account.
    params->AddValue("Muniment", TValue::From(vKind));
    params->AddValue("Account", TValue::From(vPatient));
    form->UpdateParams(params);
    // OK is reached only after the form's own write has gone through, so true here means that the
    // rows are written.
    return RunModal(form) == mrOk;
}
