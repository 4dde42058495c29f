/*
 * Builds a fixed-size dialog that shows one row of the Payments table through disabled,
 * field-bound controls in two columns and eight rows, with a status bar below. A static registrar
 * adds the form class to the state-management registry at load and takes it out at unload. The
 * constructor places the controls, InitDBInfo gives the base the table and its key, and the
 * destructor cuts the ties between controls before the members are destroyed.
 */
#include "modules/accounting/plugin/ManagePayStates.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "platform/toolkit/tkForms.h"

#include <initializer_list>

namespace {

constexpr Integer cMpsWidth = 640;
constexpr Integer cMpsRows = 8;
constexpr Integer cMpsStatusHeight = 19;

// The form in the state-management registry for the document type.
struct TManagePayStatesRegistrar {
    // Runs during static initialisation, so the form is known to the registry before any code of
    // the program asks for it by document type.
    TManagePayStatesRegistrar() { RegisterManageStateForm<TManagePayStatesForm>(); }
    ~TManagePayStatesRegistrar() { vqrManageStates().Unregister(TManagePayStatesForm::DWFGuid()); }
} gManagePayStatesRegistrar;

} // namespace

TManagePayStatesForm::TManagePayStatesForm() {
    SetName("ManagePayStatesForm");
    SetCaption(std::string(ManagePayStates::Caption));
    SetBorderStyle(bsDialog);
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    // Row indexes run from 0 to 7, which is why cMpsRows is 8. A ninth row needs a larger
    // cMpsRows, or it would run into the status bar, whose top is this height less 19.
    const Integer height = vqaPlace::FirstTop + vqaPlace::RowHeight * cMpsRows + 8 + cMpsStatusHeight;
    SetClientSize(cMpsWidth, height);
    vqaPlace::Labelled(AccMoveEdit, this, "AccMoveEdit", "PayAccMove", "حساب الحركة", 0, 0);
    vqaPlace::Labelled(AccBenefitEdit, this, "AccBenefitEdit", "PayAccount", "حساب المستفيد", 1, 0);
    vqaPlace::Labelled(BranchEdit, this, "BranchEdit", "PayBranch", "الفرع", 0, 1);
    vqaPlace::Labelled(ToBranchEdit, this, "ToBranchEdit", "PayToBranch", "الى الفرع", 1, 1);
    vqaPlace::Labelled(SubAccountEdit, this, "SubAccountEdit", "PaySubAccount", "الثانوي", 0, 2);
    SubAccountEdit.SetAccountFld("PayAccount");
    vqaPlace::Labelled(DealerEdit, this, "DealerEdit", "PayAccDealer", "المندوب", 1, 2);
    vqaPlace::Labelled(DateEdit, this, "DateEdit", "PayDate", "التاريخ", 0, 3);
    vqaPlace::Labelled(DueDateEdit, this, "DueDateEdit", "PayDueDate", "تاريخ الاستحقاق", 1, 3);
    vqaPlace::Labelled(CurEdit, this, "CurEdit", "PayCur", "العملة", 0, 4);
    CurEdit.SetEquEdit(&EquEdit);
    vqaPlace::Labelled(EquEdit, this, "EquEdit", "PayEqu", "التحويل", 1, 4);
    vqaPlace::Labelled(ValueEdit, this, "ValueEdit", "PayValue", "القيمة", 0, 5);
    vqaPlace::Labelled(DocEdit, this, "DocEdit", "PayDoc", "الوثيقة", 1, 5);
    vqaPlace::Labelled(AccCommissionEdit, this, "AccCommissionEdit", "PayAccCommission", "حساب العموله", 0, 6);
    vqaPlace::Labelled(CommissionRateEdit, this, "CommissionRateEdit", "PayCommissionRate", "نسبه العموله", 1, 6);
    vqaPlace::Labelled(NoteEdit, this, "NoteEdit", "PayNote", "ملاحظات", 0, 7, 2 * vqaPlace::ColumnWidth + 16);
    for (TvqaAccountsEdit* account : {&AccMoveEdit, &AccBenefitEdit, &AccCommissionEdit})
        account->SetLeach(lchChilds);
    // Shown, never edited.
    for (TControl* control : std::initializer_list<TControl*>{
             &AccMoveEdit, &AccBenefitEdit, &BranchEdit, &ToBranchEdit, &SubAccountEdit, &DealerEdit, &DateEdit,
             &DueDateEdit, &CurEdit, &EquEdit, &ValueEdit, &DocEdit, &AccCommissionEdit, &CommissionRateEdit,
             &NoteEdit})
        control->SetEnabled(false);
    StatusBar.SetName("StatusBar");
    StatusBar.SetParent(this);
    StatusBar.SetBounds(0, height - cMpsStatusHeight, cMpsWidth, cMpsStatusHeight);
    StatusBar.SetAlign(alBottom);
    StatusBar.AddPanel().Width = 150;
    StatusBar.AddPanel().Width = 300;
    // Comes last because it works on the finished layout: a control placed after this call would
    // not be mirrored with the rest.
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

// The controls are members, so they are gone before the base destructor runs. BeforeDestruction
// therefore comes first, while they still exist, and a control added in the constructor belongs in
// the Detach list too.
TManagePayStatesForm::~TManagePayStatesForm() {
    BeforeDestruction();
    CurEdit.SetEquEdit(nullptr);
    vqaPlace::Detach({&AccMoveEdit, &AccBenefitEdit, &BranchEdit, &ToBranchEdit, &SubAccountEdit, &DealerEdit,
                      &DateEdit, &DueDateEdit, &CurEdit, &EquEdit, &ValueEdit, &DocEdit, &AccCommissionEdit,
                      &CommissionRateEdit, &NoteEdit, &StatusBar});
}

void TManagePayStatesForm::InitDBInfo(TprmDBInfo& Info) {
    TvqrManageStatesForm::InitDBInfo(Info);
    Info.TableName = "Payments";
    Info.IDField = "PayID";
}
