#include "modules/datasync/plugin/aldPosesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "platform/toolkit/tkForms.h"

// ---------------------------------------------------------------- the card

TaldPosesCardForm::TaldPosesCardForm() : Pages(*this, {"الحسابات", "المواد", "البيانات"}, 4, 4) {
    SetName("aldPosesCardForm");
    SetCaption("نقطة بيع الديلو");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    using vqaPlace::Labelled;
    Labelled(NameEdit, this, "NameEdit", "AdpName", "الاسم", 0, 0);
    Labelled(HostEdit, this, "HostEdit", "AdpHost", "المخدم", 1, 0);
    HostEdit.SetBiDiMode(bdLeftToRight);
    Labelled(WarehouseEdit, this, "WarehouseEdit", "AdpWarehouse", "المستودع", 0, 1);
    Labelled(BranchEdit, this, "BranchEdit", "AdpBranch", "الفرع", 1, 1);
    Labelled(SubAccountEdit, this, "SubAccountEdit", "AdpSubAccount", "الثانوي", 0, 2);
    Labelled(SuspendChk, this, "SuspendChk", "AdpSuspend", "متوقفة", 1, 2);

    TWinControl* accounts = Pages.Page(0);
    accounts->SetName("AccountsPage");
    Labelled(EmpGroupEdit, accounts, "EmpGroupEdit", "AdpEmpGroup", "الموظفين", 0, 0);
    Labelled(DscJobEdit, accounts, "DscJobEdit", "AdpDscJob", "العمل", 1, 0);
    Labelled(DscSecurityEdit, accounts, "DscSecurityEdit", "AdpDscSecurity", "الصلاحيات", 0, 1);
    Labelled(DscAccessCodeEdit, accounts, "DscAccessCodeEdit", "AdpDscAccessCode", "الرمز السري", 1, 1);
    Labelled(DscIsSecLangEdit, accounts, "DscIsSecLangEdit", "AdpDscIsSecLang", "اللغة الثانية", 0, 2);
    for (TvqeDescriptorsEdit* edit : {&DscJobEdit, &DscSecurityEdit, &DscAccessCodeEdit, &DscIsSecLangEdit})
        edit->IncludeDscGuids({"Accounts"});

    TWinControl* materials = Pages.Page(1);
    materials->SetName("MaterialsPage");
    Labelled(MatGroupEdit, materials, "MatGroupEdit", "AdpMatGroup", "المواد", 0, 0);
    Labelled(DscCategoryEdit, materials, "DscCategoryEdit", "AdpDscCategory", "التصنيف", 1, 0);
    Labelled(DscGroupEdit, materials, "DscGroupEdit", "AdpDscGroup", "المجموعة", 0, 1);
    Labelled(DscMatLangEdit, materials, "DscMatLangEdit", "AdpDscMatLang", "اللغة", 1, 1);
    Labelled(DscIndexEdit, materials, "DscIndexEdit", "AdpDscIndex", "الترتيب", 0, 2);
    Labelled(SalePriceEdit, materials, "SalePriceEdit", "AdpSalePrice", "سعر البيع", 1, 2);

    TWinControl* data = Pages.Page(2);
    data->SetName("DataPage");
    Labelled(AccCashEdit, data, "AccCashEdit", "AdpAccCash", TrvPosesCard::CashLabel, 0, 0);
    Labelled(AccDiffEdit, data, "AccDiffEdit", "AdpAccDiff", TrvPosesCard::DiffLabel, 1, 0);
    Labelled(AccSaleEdit, data, "AccSaleEdit", "AdpAccSale", "حساب الفواتير", 0, 1);
    Labelled(SaleMunimentEdit, data, "SaleMunimentEdit", "AdpSaleMuniment", "مستند البيع", 1, 1);
    Labelled(VouMunimentEdit, data, "VouMunimentEdit", "AdpVouMuniment", "مستند الفروقات", 0, 2);
    Labelled(HourShiftEdit, data, "HourShiftEdit", "AdpHourShift", "ساعات اضافيه", 1, 2);
    Pages.Finish(*this);
}

TaldPosesCardForm::~TaldPosesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit,         &HostEdit,        &WarehouseEdit,   &BranchEdit,      &SubAccountEdit,
                      &SuspendChk,       &EmpGroupEdit,    &DscJobEdit,      &DscSecurityEdit, &DscAccessCodeEdit,
                      &DscIsSecLangEdit, &MatGroupEdit,    &DscCategoryEdit, &DscGroupEdit,    &DscMatLangEdit,
                      &DscIndexEdit,     &SalePriceEdit,   &AccCashEdit,     &AccDiffEdit,     &AccSaleEdit,
                      &SaleMunimentEdit, &VouMunimentEdit, &HourShiftEdit});
}

void TaldPosesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "AldPoses";
    Info.IDField = "AdpID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
}

void TaldPosesCardForm::InitPostValidators() {
    TdasDBForm::InitPostValidators();
    TrvPosesCard::AddPointValidators(AccCashEdit, AccDiffEdit, HostEdit);
}
