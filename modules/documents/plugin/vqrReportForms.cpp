// The documents reports' parameter forms.

#include "modules/documents/plugin/vqrReportForms.h"

#include "modules/documents/vqrReports.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

// Builds the forms that collect a report's filter values and hands those values over as named
// parameters. Constructors stack the controls from top to bottom, each placement returning the top
// of the next row, and then size the form to the rows and mirror it for the reading direction. The
// attachments form extends the documents form: it continues at the FTop its base left and adds its
// own parameters after the base's. Each destructor takes its controls off the form before they are
// destroyed.
constexpr Integer cReportFormWidth = 460;
constexpr Integer cReportLabelWidth = 100;

// Puts one labelled control across the form with an 8 pixel margin on both sides and returns the
// next free top, 6 below its bottom edge: a 24 high edit at 8 gives 8 + 24 + 6 = 38.
template <class TEditControl>
Integer ReportFormsPlace(TEditControl& vEdit, TWinControl* vParent, const char* vName, const char* vLabel,
                         Integer vTop, Integer vHeight = 24) {
    vEdit.SetName(vName);
    vEdit.SetParent(vParent);
    // A control type without SetLabelStyle skips this block at compile time and gets the label
    // text alone, so one helper serves edits, boxes and grids.
    if constexpr (requires { vEdit.SetLabelStyle(elsLabel); }) {
        vEdit.SetLabelStyle(elsLabel);
        vEdit.SetLabelWidth(cReportLabelWidth);
    }
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, vTop, cReportFormWidth - 16, vHeight);
    return vTop + vHeight + 6;
}

// The controls are members of the form classes, so they are destroyed before the form's toolkit
// base; detached first, they are no longer its children by then.
void ReportFormsDetach(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        control->SetParent(nullptr);
}

} // namespace

namespace vqrReportForms {

// The look-up of "repDocuments" stands for all six names, so a registration added here is skipped
// whenever that one exists. The names match the report seeds made in TGuivqrAgent::InitSeeds.
void RegisterReportForms() {
    // Again after a test took the registrations back; never twice.
    if (vqClasses::repForms()->FindForm("repDocuments") != nullptr) return;
    vqClasses::RegisterReportForm<TrepDocumentsForm>("repDocuments");
    vqClasses::RegisterReportForm<TrepDocumentsForm>("repStatistics");
    vqClasses::RegisterReportForm<TrepDocAttachmentsForm>("repDocAttachments");
    vqClasses::RegisterReportForm<TrepMunStagesForm>("repMunStages");
    vqClasses::RegisterReportForm<TrepMunStagesForm>("repStageItems");
    vqClasses::RegisterReportForm<TrepMunStagesForm>("repUserStageItems");
}

} // namespace vqrReportForms

// ---------------------------------------------------------------- documents

TrepDocumentsForm::TrepDocumentsForm() : TrepDocumentsForm(true) {
    SetName("repDocumentsForm");
    SetCaption("الوثائق");
    // Mirrored here and not in the delegated constructor, because the attachments form still has
    // rows to add after that one returns.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The two references are bound to objects owned by the unique_ptr members, which are declared
// first and so already exist.
TrepDocumentsForm::TrepDocumentsForm(bool vWithPlace)
    : FArchivesBox(rtl::New<TArchivesMunListBox>()), FSQLDescriptorsGrid(rtl::New<TvqrSQLDescriptorsGrid>()),
      ArchivesBox(*FArchivesBox), SQLDescriptorsGrid(*FSQLDescriptorsGrid), FWithPlace(vWithPlace) {
    Build(vWithPlace);
}

void TrepDocumentsForm::Build(bool vWithPlace) {
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The height is provisional; the end of Build sets it from FTop.
    SetClientSize(cReportFormWidth, 100);
    if (vWithPlace) {
        ElementsEdit.ElmClass = "Accounts";
        ElementsEdit.SetLeach(lchChilds);
        FTop = ReportFormsPlace(ElementsEdit, this, "ElementsEdit", "العنصر", FTop);
        // The chosen element reaches the report parameters only through the document edit:
        // DoGatherReportParams reads nothing from ElementsEdit.
        ElementsEdit.OnDataChanged = [this] { DocumentsEdit.Element = static_cast<Integer>(ElementsEdit.Data()); };
    }
    FTop = ReportFormsPlace(DocumentsEdit, this, "DocumentsEdit", "الوثيقة", FTop);
    FTop = ReportFormsPlace(NameEdit, this, "NameEdit", "الاسم", FTop);
    FTop = ReportFormsPlace(CodeEdit, this, "CodeEdit", "الرمز", FTop);
    FTop = ReportFormsPlace(ArchivesBox, this, "ArchivesBox", "المستندات", FTop, 110);
    FTop = ReportFormsPlace(UsersEdit, this, "UsersEdit", "المستخدم", FTop);
    FTop = ReportFormsPlace(DocTypesEdit, this, "DocTypesEdit", "النوع", FTop);
    if (vWithPlace) FTop = ReportFormsPlace(DepartmentsEdit, this, "DepartmentsEdit", "القسم", FTop);
    FTop = ReportFormsPlace(AttTextEdit, this, "AttTextEdit", "المرفقات تحوي", FTop);
    ShowIconChk.SetName("ShowIconChk");
    ShowIconChk.SetParent(this);
    ShowIconChk.SetCaption("إظهار الايقونة");
    ShowIconChk.SetBounds(8 + cReportLabelWidth, FTop, 300, 22);
    // The check box is placed by hand, so its step is too: 22 high plus the same gap of 6.
    FTop += 28;
    FTop = ReportFormsPlace(SQLDescriptorsGrid, this, "Descriptors", "الواصفات", FTop, 110);
    // With place the rows end at FTop = 508 and the height is 516; without the element and
    // department rows FTop is 448.
    SetClientSize(cReportFormWidth, FTop + 8);
}

TrepDocumentsForm::~TrepDocumentsForm() {
    BeforeDestruction();
    // Members go in reverse order of declaration, so DocumentsEdit is destroyed before
    // ElementsEdit; a handler left in place could still write to it.
    ElementsEdit.OnDataChanged = nullptr;
    ReportFormsDetach({&ElementsEdit, &DocumentsEdit, &NameEdit, &CodeEdit, &ArchivesBox, &UsersEdit, &DocTypesEdit,
                       &DepartmentsEdit, &AttTextEdit, &ShowIconChk, &SQLDescriptorsGrid});
}

void TrepDocumentsForm::DoShow() {
    TvqrReportForm::DoShow();
    // Both lists are filled at each showing, so constructing the form loads neither.
    ArchivesBox.LoadItems();
    SQLDescriptorsGrid.ReadGrid(0, prmClasses::MakeParams());
}

void TrepDocumentsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqrReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("DocID")->SetAsInt64(DocumentsEdit.Data());
    vParams->GetParam("DocName")->SetAsString(NameEdit.Text());
    vParams->GetParam("DocCode")->SetAsString(CodeEdit.Text());
    vParams->GetParam("Muniments")->SetAsString(ArchivesBox.GetSQL());
    vParams->GetParam("User")->SetAsInteger(static_cast<Integer>(UsersEdit.Data()));
    vParams->GetParam("Type")->SetAsInteger(static_cast<Integer>(DocTypesEdit.Data()));
    vParams->GetParam("AttText")->SetAsString(AttTextEdit.Text());
    vParams->GetParam("ShowIcon")->SetAsBoolean(ShowIconChk.Checked());
    vParams->GetParam("Descriptors")->SetAsString(SQLDescriptorsGrid.VQLString());
    // The attachments form never places the department edit, so it leaves this parameter
    // untouched.
    if (FWithPlace) vParams->GetParam("Department")->SetAsInteger(static_cast<Integer>(DepartmentsEdit.Data()));
}

// ---------------------------------------------------------------- attachments

TrepDocAttachmentsForm::TrepDocAttachmentsForm() : TrepDocumentsForm(false) {
    SetName("repDocAttachmentsForm");
    SetCaption("مرفقات الوثائق");
    AttBand.SetName("AttBand");
    AttBand.SetParent(this);
    AttBand.SetCaption("المرفقات");
    AttBand.SetColor(clGray);
    // Starts at 448, where the base's rows ended; the four edits below then bring FTop to 596 and
    // the height to 604.
    AttBand.SetBounds(8, FTop, cReportFormWidth - 16, 22);
    FTop += 28;
    FTop = ReportFormsPlace(AttNameEdit, this, "AttNameEdit", "الاسم", FTop);
    FTop = ReportFormsPlace(AttNumberEdit, this, "AttNumberEdit", "الرقم", FTop);
    FTop = ReportFormsPlace(AttDateEdit, this, "AttDateEdit", "التاريخ", FTop);
    FTop = ReportFormsPlace(AttNoteEdit, this, "AttNoteEdit", "الملاحظات", FTop);
    SetClientSize(cReportFormWidth, FTop + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// Detaches only the controls this class adds; the base destructor runs next and detaches its own.
TrepDocAttachmentsForm::~TrepDocAttachmentsForm() {
    BeforeDestruction();
    ReportFormsDetach({&AttBand, &AttNameEdit, &AttNumberEdit, &AttDateEdit, &AttNoteEdit});
}

void TrepDocAttachmentsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TrepDocumentsForm::DoGatherReportParams(vParams);
    vParams->GetParam("AttName")->SetAsString(AttNameEdit.Text());
    vParams->GetParam("AttNumber")->SetAsString(AttNumberEdit.Text());
    vParams->GetParam("AttDate")->SetAsDateTime(AttDateEdit.AsDate());
    vParams->GetParam("AttNote")->SetAsString(AttNoteEdit.Text());
}

// ---------------------------------------------------------------- stages

TrepMunStagesForm::TrepMunStagesForm() {
    SetName("repMunStagesForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetClientSize(cReportFormWidth, 80);
    Integer top = ReportFormsPlace(NameEdit, this, "NameEdit", "الاسم", 8);
    HideFinishedChk.SetName("HideFinishedChk");
    HideFinishedChk.SetParent(this);
    HideFinishedChk.SetCaption("اخفاء المنتهيه");
    HideFinishedChk.SetBounds(8 + cReportLabelWidth, top, 300, 22);
    top += 28;
    // The name row ends at 38 and the check box row at 66, which gives a height of 74.
    SetClientSize(cReportFormWidth, top + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TrepMunStagesForm::~TrepMunStagesForm() {
    BeforeDestruction();
    ReportFormsDetach({&NameEdit, &HideFinishedChk});
}

void TrepMunStagesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqrReportForm::DoGatherReportParams(vParams);
    // The three stage reports share this form, so all of them are given these same two parameters.
    vParams->GetParam("DocName")->SetAsString(NameEdit.Text());
    vParams->GetParam("HideFinished")->SetAsBoolean(HideFinishedChk.Checked());
}
