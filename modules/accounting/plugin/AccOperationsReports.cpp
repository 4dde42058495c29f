// The account operations' report forms.

#include "modules/accounting/plugin/AccOperationsReports.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/toolkit/tkForms.h"

namespace {

// Provides the parameter forms of two account operation reports and registers them when the
// program or plug-in is loaded. A shared base form lays out the common edits row by row, each
// derived form adds its own, and Finish closes the layout with the date range. When a report is
// run, DoGatherReportParams goes from the base form down to the derived one, each level writing
// its edits into the same parameter list.
constexpr Integer cAcrFormWidth = 460;
constexpr Integer cAcrLabelWidth = 110;
constexpr Integer cAcrFirstTop = 12;
constexpr Integer cAcrRowHeight = 30;

// Its only instance is a global, so the constructor registers the forms during static
// initialisation, without a call from elsewhere.
struct TAccOperationsReportsRegistrar {
    TAccOperationsReportsRegistrar() { AccOperationsReports::RegisterReportForms(); }
} gAccOperationsReportsRegistrar;

} // namespace

namespace AccOperationsReports {

// Can be called repeatedly: each form is looked up by report name and registered only if absent.
void RegisterReportForms() {
    // The plug-in and the tests that link its units register into one list.
    if (vqClasses::repForms()->FindForm(std::string(ApvuItemsReport)) == nullptr)
        vqClasses::RegisterReportForm<TrepApvuItemsForm>(std::string(ApvuItemsReport));
    if (vqClasses::repForms()->FindForm(std::string(AcopPaymentsReport)) == nullptr)
        vqClasses::RegisterReportForm<TrepAcopPaymentsForm>(std::string(AcopPaymentsReport));
}

} // namespace AccOperationsReports

// ---------------------------------------------------------------- the shared rows

TAcopReportForm::TAcopReportForm(const char* vName, std::string_view vCaption) {
    SetName(vName);
    SetCaption(prmLangs::_(std::string(vCaption)));
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // The height of 100 is provisional; Finish replaces it once the number of rows is known.
    SetClientSize(cAcrFormWidth, 100);
    Place(AccountEdit, "AccountEdit", "الحساب");
    Place(AccRegionEdit, "AccRegionEdit", "المنطقة");
    Place(AccGroupEdit, "AccGroupEdit", "مجموعة الحساب");
    Place(AccDealerEdit, "AccDealerEdit", "موزع الحساب");
}

// Runs after the derived destructor, so only the shared edits are left to take off the form. They
// are members and must leave it while they still exist.
TAcopReportForm::~TAcopReportForm() {
    BeforeDestruction();
    for (TControl* control : std::initializer_list<TControl*>{&AccountEdit, &AccRegionEdit, &AccGroupEdit,
                                                              &AccDealerEdit, &FromDateEdit, &ToDateEdit})
        control->SetParent(nullptr);
}

// FRow is the layout cursor, so the order of calls is the order on screen. At FRow 4 the top is 12
// + 30 * 4 = 132.
template <class TEditControl> void TAcopReportForm::Place(TEditControl& vEdit, const char* vName, const char* vLabel) {
    vEdit.SetName(vName);
    vEdit.SetParent(this);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(cAcrLabelWidth);
    vEdit.SetLabelText(vLabel);
    vEdit.SetBounds(8, cAcrFirstTop + cAcrRowHeight * FRow, cAcrFormWidth - 16, 24);
    ++FRow;
}

// Must be the last layout call in a derived constructor: it puts the dates below that form's own
// rows, and the height and mirroring take in only what has been placed. At FRow 8 the height is 12
// + 240 + 8 = 260.
void TAcopReportForm::Finish() {
    Place(FromDateEdit, "FromDateEdit", "من تاريخ");
    Place(ToDateEdit, "ToDateEdit", "الى تاريخ");
    SetClientSize(cAcrFormWidth, cAcrFirstTop + cAcrRowHeight * FRow + 8);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

void TAcopReportForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaReportForm::DoGatherReportParams(vParams);
    // An edit whose Data() is 0 still writes 0 to its parameter; nothing is skipped.
    const auto id = [&](const char* vName, const TprmDataEdit& vEdit) {
        vParams->GetParam(vName)->SetAsInteger(static_cast<Integer>(vEdit.Data()));
    };
    id("Account", AccountEdit);
    id("AccRegion", AccRegionEdit);
    id("AccGroup", AccGroupEdit);
    id("AccDealer", AccDealerEdit);
    vParams->GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    vParams->GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
}

// ---------------------------------------------------------------- the operation voucher lines

TrepApvuItemsForm::TrepApvuItemsForm() : TAcopReportForm("repApvuItemsForm", AccOperationsReports::ApvuItemsCaption) {
    AccOperationEdit.SetLeach(lchChilds);
    Place(AccOperationEdit, "AccOperationEdit", "العمليه");
    Finish();
}

// The derived edits are destroyed before the base destructor starts, so they have to be detached
// here.
TrepApvuItemsForm::~TrepApvuItemsForm() {
    BeforeDestruction();
    AccOperationEdit.SetParent(nullptr);
}

void TrepApvuItemsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAcopReportForm::DoGatherReportParams(vParams);
    // This form writes "AccOperation" while the payments form writes "Operation"; the two names
    // aren't interchangeable.
    vParams->GetParam("AccOperation")->SetAsInteger(static_cast<Integer>(AccOperationEdit.Data()));
}

// ---------------------------------------------------------------- the operation payments

TrepAcopPaymentsForm::TrepAcopPaymentsForm()
    : TAcopReportForm("repAcopPaymentsForm", AccOperationsReports::AcopPaymentsCaption) {
    // Comes after the four shared rows, which the base constructor has already placed.
    Place(OperationEdit, "OperationEdit", "العمليه");
    Place(BranchEdit, "BranchEdit", "الفرع");
    Finish();
}

TrepAcopPaymentsForm::~TrepAcopPaymentsForm() {
    BeforeDestruction();
    OperationEdit.SetParent(nullptr);
    BranchEdit.SetParent(nullptr);
}

// The base call adds the account filters and dates, without which only these two values would be
// set here.
void TrepAcopPaymentsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TAcopReportForm::DoGatherReportParams(vParams);
    vParams->GetParam("Operation")->SetAsInteger(static_cast<Integer>(OperationEdit.Data()));
    vParams->GetParam("Branch")->SetAsInteger(static_cast<Integer>(BranchEdit.Data()));
}
