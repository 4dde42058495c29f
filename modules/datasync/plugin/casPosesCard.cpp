#include "modules/datasync/plugin/casPosesCard.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "platform/toolkit/tkForms.h"

#include <memory>

// ---------------------------------------------------------------- the card

TcasPosesCardForm::TcasPosesCardForm()
    : PaymentsGridOwned(rtl::New<TcasPaymentsGrid>()), PaymentsGrid(*PaymentsGridOwned),
      Pages(*this, {"البيانات", "المستندات"}, 2, 4) {
    SetName("casPosesCardForm");
    SetCaption("نقطة بيع كاسيو");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    using vqaPlace::Labelled;
    Labelled(NameEdit, this, "NameEdit", "CspName", "الاسم", 0, 0);
    Labelled(WorkDirEdit, this, "WorkDirEdit", "CspWorkDir", "مجلد العمل", 1, 0);
    WorkDirEdit.SetBiDiMode(bdLeftToRight);
    Labelled(DeviceBox, this, "DeviceBox", "CspDevice", "الجهاز", 0, 1);
    DeviceBox.CreateRuntimeItems();

    TWinControl* data = Pages.Page(0);
    data->SetName("DataPage");
    Labelled(AccSaleEdit, data, "AccSaleEdit", "CspAccSale", "حساب المبيعات", 0, 0);
    Labelled(WarehouseEdit, data, "WarehouseEdit", "CspWarehouse", "المستودع", 1, 0);
    Labelled(BranchEdit, data, "BranchEdit", "CspBranch", "الفرع", 0, 1);
    Labelled(SubAccountEdit, data, "SubAccountEdit", "CspSubAccount", "الثانوي", 1, 1);
    Labelled(SaleMunimentEdit, data, "SaleMunimentEdit", "CspSaleMuniment", "مستند البيع", 0, 2);

    TWinControl* muniments = Pages.Page(1);
    muniments->SetName("MunimentsPage");
    PaymentsGrid.SetName("PaymentsGrid");
    PaymentsGrid.SetParent(muniments);
    PaymentsGrid.SetAlign(alClient);
    Pages.Finish(*this);
}

TcasPosesCardForm::~TcasPosesCardForm() {
    BeforeDestruction();
    vqaPlace::Detach({&NameEdit, &WorkDirEdit, &DeviceBox, &AccSaleEdit, &WarehouseEdit, &BranchEdit, &SubAccountEdit,
                      &SaleMunimentEdit, &PaymentsGrid});
}

void TcasPosesCardForm::InitDBInfo(TprmDBInfo& Info) {
    TdasDBForm::InitDBInfo(Info);
    Info.TableName = "CasPoses";
    Info.IDField = "CspID";
    Info.DefaultControl = &NameEdit;
    Info.NameEdit = &NameEdit;
}
