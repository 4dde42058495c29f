/*
 * Builds two visit documents, a prescription and an examination report, on one frame that places
 * four bound fields, dates a new document and adds the checks on those fields. A derived
 * constructor lets the frame place its fields, adds its own controls under them and calls Finish
 * last. State changes, validation and database set-up go through overrides that call the frame
 * before adding their own part. The memo puts its form into editing when the text changes, except
 * while a record is being loaded.
 */
#include "modules/medical/plugin/medDocumentForms.h"

#include "modules/medical/medClassesKinds.h"
#include "modules/medical/plugin/medPntDialogs.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/session/vqeSessions.h"

#include "framework/engines/prmEnginesValidator.h"
#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>
#include <string>

using prmLangs::_;

namespace {

constexpr Integer cMdfWidth = 660;
constexpr Integer cMdfRows = 3;
constexpr Integer cMdfBody = 260;
constexpr Integer cMdfStatus = 22;

// The top of the area under the three field rows, with a gap of 4. The body takes 260 and another
// gap 4, so the status bar starts 264 below this.
constexpr Integer MdfBodyTop() {
    return vqaPlace::FirstTop + vqaPlace::RowHeight * cMdfRows + 4;
}

} // namespace

// ---- the bound text -----------------------------------------------------------------------------

TmedDBMemo::TmedDBMemo() {
    // Loading and clearing set the text too, and FReading keeps those from calling Edit, so
    // looking through records starts no edit.
    OnChange = [this] {
        if (FReading) return;
        if (TprmDBForm* form = prmDBCtrls::DBFormOf(this)) form->Edit();
    };
}

void TmedDBMemo::ReadData(Int64, TkvcSQLCommand*, TkvcField* vField) {
    if (vField == nullptr) return;
    FReading = true;
    // Null shows as empty text and WriteData turns empty text back into null, so the two
    // directions agree.
    SetText(vField->GetIsNull() ? std::string() : vField->GetAsString());
    FReading = false;
}

void TmedDBMemo::WriteData(Int64, TkvcSQLCommand*, TkvcParam* vParam, TkvcSQLTransaction*) {
    if (vParam == nullptr) return;
    const std::string text = Text();
    if (text.empty())
        vParam->SetIsNull(true);
    else
        vParam->SetAsString(text);
}

void TmedDBMemo::ClearData() {
    FReading = true;
    SetText({});
    FReading = false;
}

// ---- the shared frame ---------------------------------------------------------------------------

TmedVisitDocumentForm::TmedVisitDocumentForm(const char* vName, const char* vCaption, const char* vPrefix) {
    SetName(vName);
    SetCaption(_(vCaption));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetBorderStyle(bsSingle);
    // Column names are the prefix plus a fixed ending: "Prsc" gives PrscAccount and PrscDate,
    // "Mprv" gives MprvAccount and MprvDate. The last two numbers of each call are column and row;
    // rows 0 and 1 are filled here and row 2 is left to the derived form.
    const std::string prefix = vPrefix;
    vqaPlace::Labelled(PatientsEdit, this, "PatientsEdit", (prefix + "Account").c_str(), "المريض", 0, 0);
    PatientsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", (prefix + "Date").c_str(), "التاريخ", 1, 0);
    vqaPlace::Labelled(DoctorsEdit, this, "DoctorsEdit", (prefix + "Doctor").c_str(), "الطبيب", 0, 1);
    DoctorsEdit.SetLeach(lchChilds);
    vqaPlace::Labelled(ClinicsEdit, this, "ClinicsEdit", (prefix + "Clinic").c_str(), "العياده", 1, 1);
    ClinicsEdit.SetLeach(lchChilds);
}

TmedVisitDocumentForm::~TmedVisitDocumentForm() {
    // The derived destructor has already handed its own controls to Detach, so the shared ones
    // remain. They are members and die right after this body, before the base form does.
    BeforeDestruction();
    vqaPlace::Detach({&PatientsEdit, &DoctorsEdit, &ClinicsEdit, &DateEdit, &StatusBar});
}

// vBottom is the top edge of the status bar. Mirroring works on the controls placed by then, so
// one added after this call would miss it.
void TmedVisitDocumentForm::Finish(Integer vBottom) {
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.AddPanel().Width = 100;
    StatusBar.AddPanel().Width = 200;
    StatusBar.SetBounds(0, vBottom, cMdfWidth, cMdfStatus);
    StatusBar.SetAlign(alBottom);
    SetClientSize(cMdfWidth, vBottom + cMdfStatus);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TmedVisitDocumentForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TmedMunimentForm::DoDBStateChanged(OldState, NewState);
    // Other states leave the date alone, so an existing record keeps its own.
    if (NewState != dbsNew) return;
    if (TvqeSession* session = vqeSession()) DateEdit.SetAsDate(session->ServerDate());
}

void TmedVisitDocumentForm::InitPostValidators() {
    TmedMunimentForm::InitPostValidators();
    // The first argument is the condition that fails the check; 0 means nothing chosen, or no
    // date.
    TprmValidateItem::Create(PatientsEdit.Data() == 0, _(medPntDialogs::MsgInvalidPatient), vkError, &PatientsEdit);
    TprmValidateItem::Create(DoctorsEdit.Data() == 0, _(medPntDialogs::MsgInvalidDoctor), vkError, &DoctorsEdit);
    TprmValidateItem::Create(ClinicsEdit.Data() == 0, _(medPntDialogs::MsgInvalidClinic), vkError, &ClinicsEdit);
    TprmValidateItem::Create(DateEdit.AsDate().Value == 0, _(medPntDialogs::MsgInvalidDate), vkError, &DateEdit);
}

void TmedVisitDocumentForm::DoBuildLinks(TprmDBState State) {
    TmedMunimentForm::DoBuildLinks(State);
    const bool browsing = State == dbsBrowse;
    (void)RegisterToolLabel("تقرير");
    (void)RegisterToolLink("تصميم", [this](TToolLink*) { DesignClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("معاينة", [this](TToolLink*) { PreviewClick(); }, Int64(0), browsing);
    (void)RegisterToolLink("طباعة", [this](TToolLink*) { PrintClick(); }, Int64(0), browsing);
}

// ---- prescriptions ------------------------------------------------------------------------------

TmedPrescriptionsForm::TmedPrescriptionsForm()
    : TmedVisitDocumentForm("medPrescriptionsForm", "وصفه طبيه", "Prsc"),
      FPrescriptionsGrid(rtl::New<TmedPrescriptionsGrid>()), PrescriptionsGrid(*FPrescriptionsGrid) {
    // The grid can be used from here on: FPrescriptionsGrid is declared before the
    // PrescriptionsGrid reference, and members are initialised in declaration order. Swapping the
    // declarations would bind the reference through a pointer not yet set.
    FJournalField = "PrscJournal";
    FMunimentField = "PrscMuniment";
    FSessionField = "PrscSession";
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "PrscNote", "ملاحظات", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    PrescriptionsGrid.SetName("PrescriptionsGrid");
    PrescriptionsGrid.SetParent(this);
    PrescriptionsGrid.SetHint(_("الادويه"));
    PrescriptionsGrid.SetRows(9999);
    PrescriptionsGrid.SetFullWidth(true);
    PrescriptionsGrid.SetBounds(0, MdfBodyTop(), cMdfWidth, cMdfBody);
    Finish(MdfBodyTop() + cMdfBody + 4);
}

TmedPrescriptionsForm::~TmedPrescriptionsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NoteEdit, &PrescriptionsGrid});
}

void TmedPrescriptionsForm::InitDBInfo(TprmDBInfo& Info) {
    TmedVisitDocumentForm::InitDBInfo(Info);
    Info.TableName = "Prescriptions";
    Info.IDField = "PrscID";
    Info.DefaultControl = &PatientsEdit;
}

void TmedPrescriptionsForm::DoDBStateChanged(TprmDBState OldState, TprmDBState NewState) {
    TmedVisitDocumentForm::DoDBStateChanged(OldState, NewState);
    if (NewState != dbsNew) return;
    // The doctor and clinic the kind presets, where it sets them.
    if (const auto* kind = dynamic_cast<const TmedPrescriptionsMuniment*>(MunItem())) {
        // A 0 in the kind means no preset and leaves the edit untouched; a document whose kind
        // fails the cast gets neither value.
        if (kind->Doctor() != 0) DoctorsEdit.SetData(kind->Doctor());
        if (kind->Clinic() != 0) ClinicsEdit.SetData(kind->Clinic());
    }
}

void TmedPrescriptionsForm::DoParamsUpdated() {
    TmedVisitDocumentForm::DoParamsUpdated();
    // Tested after the inherited call, so it sees the state that call left. Without a "Number"
    // parameter the grid is not moved.
    if (DBState() != dbsBrowse) return;
    if (const IParamItem* number = Params() ? Params()->ItemOfName("Number") : nullptr)
        PrescriptionsGrid.GoToNumber(static_cast<Integer>(prmClasses::ParamAsInt64(number)));
}

void TmedPrescriptionsForm::InitPostValidators() {
    TmedVisitDocumentForm::InitPostValidators();
    PrescriptionsGrid.InitPostValidators();
}

// ---- examinations -------------------------------------------------------------------------------

TmedPreviewsForm::TmedPreviewsForm() : TmedVisitDocumentForm("medPreviewsForm", "تقرير المعاينه", "Mprv") {
    FSessionField = "MprvSession";
    vqaPlace::Labelled(NameEdit, this, "NameEdit", "MprvName", "الاسم", 0, 2, 2 * vqaPlace::ColumnWidth + 16);
    TextLbl.SetName("TextLbl");
    TextLbl.SetParent(this);
    TextLbl.SetCaption(_("النص"));
    TextLbl.SetBounds(vqaPlace::FirstLeft, MdfBodyTop(), 120, 20);
    TextEdit.SetName("TextEdit");
    TextEdit.SetParent(this);
    TextEdit.SetFieldText("MprvText");
    // The label has the first 22 of the body and the memo the other 238, so it ends where the body
    // does, with FirstLeft kept free on both sides.
    TextEdit.SetBounds(vqaPlace::FirstLeft, MdfBodyTop() + 22, cMdfWidth - 2 * vqaPlace::FirstLeft, cMdfBody - 22);
    Finish(MdfBodyTop() + cMdfBody + 4);
}

TmedPreviewsForm::~TmedPreviewsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &TextLbl, &TextEdit});
}

void TmedPreviewsForm::InitDBInfo(TprmDBInfo& Info) {
    TmedVisitDocumentForm::InitDBInfo(Info);
    Info.TableName = "MedPreviews";
    Info.IDField = "MprvID";
    Info.DefaultControl = &PatientsEdit;
}
