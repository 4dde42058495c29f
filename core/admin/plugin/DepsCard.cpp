#include "core/admin/plugin/DepsCard.h"

#include "platform/toolkit/tkForms.h"

TDepsCardForm::TDepsCardForm() {
    SetName("DepsCardForm");
    SetCaption("الاقسام");
    SetClientSize(420, 120);
    NameEdit.SetName("NameEdit");
    NameEdit.SetParent(this);
    NameEdit.SetFieldText("ElmName");
    NameEdit.SetLabelText("الاسم");
    NameEdit.SetBounds(100, 24, 300, 23);
    if (Application() != nullptr) {
        SetBiDiMode(Application()->BiDiMode());
        NameEdit.SetBiDiMode(Application()->BiDiMode());
    }
}

TDepsCardForm::~TDepsCardForm() {
    NameEdit.SetParent(nullptr);
}

void TDepsCardForm::InitDBInfo(TprmDBInfo& Info) {
    Info.TableName = "Departments";
    Info.IDField = "ElmID";
    Info.DefaultControl = &NameEdit;
    Info.FindEditClass = [] { return std::unique_ptr<TprmLookupEdit>(std::make_unique<TvqeDepartmentsEdit>()); };
    Info.NameEdit = &NameEdit;
}
