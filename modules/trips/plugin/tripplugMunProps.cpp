/*
 * Lays out the accounts pages of the trip order and trips payment kinds and copies values between
 * their edits and the kind. The tmp helpers give both pages the same size, single column and label
 * width. ReadData and WriteData call the base version first and then use GetMuniment, so they must
 * list the same fields in both directions. Register makes the two pages known to the kind
 * properties dialog.
 */
#include "modules/trips/plugin/tripplugMunProps.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"

namespace {

// The six rows fit the order page, which uses rows 0 to 5. The payment page fills only rows 0 and
// 1 but keeps the same size.
constexpr Integer cTmpColumn = 300;
constexpr Integer cTmpRows = 6;

void tmpPage(TCustomMunForm& vPage, const char* vName) {
    vPage.SetName(vName);
    vPage.SetCaption(prmLangs::_("الحسابات"));
    vPage.SetBiDiMode(bdRightToLeft);
    vPage.SetClientSize(vqaPlace::FirstLeft * 2 + cTmpColumn, vqaPlace::FirstTop * 2 + cTmpRows * vqaPlace::RowHeight);
}

template <class TControl>
void tmpPlace(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow) {
    // The label is translated here before it is handed over, and nullptr leaves the edit without a
    // column, as the values come from ReadData.
    vqaPlace::Labelled(vControl, vParent, vName, nullptr, prmLangs::_(vLabel).c_str(), 0, vRow, cTmpColumn);
    // Settled at compile time: a control type without SetLabelWidth simply skips the call, so one
    // template serves the different edits.
    if constexpr (requires { vControl.SetLabelWidth(Integer()); }) vControl.SetLabelWidth(120);
}

void tmpAccount(TvqaAccountsEdit& vEdit, TWinControl* vParent, const char* vName, const char* vLabel, Integer vRow) {
    tmpPlace(vEdit, vParent, vName, vLabel, vRow);
    vEdit.SetLeach(lchChilds);
}

// Narrows the edit's data to the Integer that the kind's setters take.
Integer tmpID(const TprmDataEdit& vEdit) {
    return static_cast<Integer>(vEdit.Data());
}

} // namespace

TtripplugOrderMunPropsForm::TtripplugOrderMunPropsForm() {
    tmpPage(*this, "_TripOrderMunPropsForm");
    tmpAccount(AccRevenueEdit, this, "AccRevenueEdit", "حـ.. الايرادات", 0);
    tmpAccount(AccExpenseEdit, this, "AccExpenseEdit", "حـ.. المصاريف", 1);
    tmpAccount(AccCashEdit, this, "AccCashEdit", "حـ.. النقدية", 2);
    tmpAccount(AccTaxEdit, this, "AccTaxEdit", "حـ.. الضريبة", 3);
    tmpPlace(TaxRateEdit, this, "TaxRateEdit", "نسبة الضريبة", 4);
    tmpPlace(DefCurEdit, this, "DefCurEdit", "العملة", 5);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugOrderMunPropsForm::~TtripplugOrderMunPropsForm() {
    // The edits die before the base form does, so the form has to let go of them here.
    vqaPlace::Detach({&AccRevenueEdit, &AccExpenseEdit, &AccCashEdit, &AccTaxEdit, &TaxRateEdit, &DefCurEdit});
}

void TtripplugOrderMunPropsForm::ReadData() {
    TMunForm<TTripOrderMuniment>::ReadData();
    const TTripOrderMuniment* kind = GetMuniment();
    // Without a kind the edits keep what they hold.
    if (kind == nullptr) return;
    AccRevenueEdit.SetData(kind->AccRevenue());
    AccExpenseEdit.SetData(kind->AccExpense());
    AccCashEdit.SetData(kind->AccCash());
    AccTaxEdit.SetData(kind->AccTax());
    TaxRateEdit.SetAsCurrency(kind->TaxRate());
    DefCurEdit.SetData(kind->DefCur());
}

void TtripplugOrderMunPropsForm::WriteData() {
    TMunForm<TTripOrderMuniment>::WriteData();
    TTripOrderMuniment* kind = GetMuniment();
    // A locked page must leave the kind unchanged, so the check stands before the first setter. A
    // field added to ReadData needs its setter below, or its edits are lost.
    if (kind == nullptr || Locked()) return;
    kind->SetAccRevenue(tmpID(AccRevenueEdit));
    kind->SetAccExpense(tmpID(AccExpenseEdit));
    kind->SetAccCash(tmpID(AccCashEdit));
    kind->SetAccTax(tmpID(AccTaxEdit));
    kind->SetTaxRate(TaxRateEdit.AsCurrency());
    kind->SetDefCur(tmpID(DefCurEdit));
}

TtripplugPayMunPropsForm::TtripplugPayMunPropsForm() {
    tmpPage(*this, "_TripsPayMunPropsForm");
    tmpAccount(AccCashEdit, this, "AccCashEdit", "حـ.. النقدية", 0);
    tmpPlace(DefCurEdit, this, "DefCurEdit", "العملة", 1);
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TtripplugPayMunPropsForm::~TtripplugPayMunPropsForm() {
    vqaPlace::Detach({&AccCashEdit, &DefCurEdit});
}

void TtripplugPayMunPropsForm::ReadData() {
    TMunForm<TTripsPayMuniment>::ReadData();
    const TTripsPayMuniment* kind = GetMuniment();
    if (kind == nullptr) return;
    AccCashEdit.SetData(kind->AccCash());
    DefCurEdit.SetData(kind->DefCur());
}

void TtripplugPayMunPropsForm::WriteData() {
    TMunForm<TTripsPayMuniment>::WriteData();
    TTripsPayMuniment* kind = GetMuniment();
    if (kind == nullptr || Locked()) return;
    kind->SetAccCash(tmpID(AccCashEdit));
    kind->SetDefCur(tmpID(DefCurEdit));
}

void tripplugMunProps::Register() {
    // Once per process: a client started again in the same process asks again.
    if (vqClasses::MunFormClasses()->Find("TtripplugOrderMunPropsForm") != nullptr) return;
    // The two pages are registered together, which is why looking for the first one is enough to
    // know that both are there.
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TtripplugOrderMunPropsForm>(), {"TripOrders"});
    vqClasses::RegisterMunFormSupports(TCustomMunFormClass::Of<TtripplugPayMunPropsForm>(), {"TripPay"});
}
