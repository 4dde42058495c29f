/*
 * Builds the screens on which a user narrows a data-sync report and turns the entries into named
 * report parameters. Constructors place controls on a grid of two columns; the shared base
 * constructor hands FRow, the next free row, on to the derived one, which places the rest, then
 * sizes and mirrors the form. DoGatherReportParams runs from the base down, each level adding its
 * own values, while destructors go the other way, each level detaching its own controls.
 * RegisterForms ties the form classes to the names the report seeds carry.
 */
#include "modules/datasync/plugin/dasReportForms.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlUnicode.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

namespace {

// Look-ups and kind boxes give Int64 values while the parameter is set as Integer, so an id has to
// fit Integer to arrive unchanged.
void dasrfID(IMiscParams& vParams, const char* vName, Int64 vValue) {
    vParams.GetParam(vName)->SetAsInteger(static_cast<Integer>(vValue));
}

// A check box in its column of the row, its caption translated.
void dasrfCheck(TprmCheckBox& vCheck, TWinControl* vParent, const char* vName, const char* vCaption, Integer vColumn,
                Integer vRow) {
    vqaPlace::Labelled(vCheck, vParent, vName, nullptr, prmLangs::_(vCaption).c_str(), vColumn, vRow);
}

// The form sized to its rows; the form of the last constructor, whose
// controls are all placed left to right, is turned to the reading direction
// once.
void dasrfSize(TCustomForm& vForm, Integer vRows, bool vMirror) {
    // Never lower than the report form's own buttons need.
    constexpr Integer cButtonsHeight = 200;
    // vRows is a count, so a form whose last row has index 2 passes 3. The rows decide the height
    // only once they need more than the 200 of the buttons; a shorter form keeps 200.
    vForm.SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                        std::max(cButtonsHeight, vqaPlace::FirstTop + vqaPlace::RowHeight * vRows + 8));
    if (vMirror) vqeScreensLayout::MirrorForReading(vForm, vForm.BiDiMode());
}

} // namespace

// ---- the shared filters --------------------------------------------------------------------------

TdasBillsFiltersForm::TdasBillsFiltersForm() {
    SetName("dasBillsFiltersForm");
    // Taken from the application before any sizing, because dasrfSize mirrors by the form's own
    // BiDiMode. Without an application object the form keeps the mode it has.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetCaption("حركة فواتير تارفل");
    // Places one row and moves FRow on. The parameters are generic because the two controls of a
    // row differ in type; a null second control leaves column 1 empty.
    const auto row = [this](auto& vFirst, const char* vFirstName, const char* vFirstLabel, auto* vSecond,
                            const char* vSecondName, const char* vSecondLabel) {
        vqaPlace::Labelled(vFirst, this, vFirstName, nullptr, vFirstLabel, 0, FRow);
        if (vSecond != nullptr) vqaPlace::Labelled(*vSecond, this, vSecondName, nullptr, vSecondLabel, 1, FRow);
        ++FRow;
    };
    row(MaterialEdit, "MaterialEdit", "المادة", &MatGroupEdit, "MatGroupEdit", "مجموعة المواد");
    row(AccEdit, "AccEdit", "الحساب", &AccGroupEdit, "AccGroupEdit", "مجموعة الحساب");
    row(RegionEdit, "RegionEdit", "المنطقة", &AccDealerEdit, "AccDealerEdit", "مندوب الحساب");
    row(WarehouseEdit, "WarehouseEdit", "المستودع", &CategoryEdit, "CategoryEdit", "الصنف");
    row(VarietyEdit, "VarietyEdit", "النوع", &NoteEdit, "NoteEdit", "ملاحظات");
    row(FromDateEdit, "FromDateEdit", "من تاريخ", &ToDateEdit, "ToDateEdit", "الى تاريخ");
    row(BranchEdit, "BranchEdit", "الفرع", &SubAccountEdit, "SubAccountEdit", "الثانوي");
    row(DealerEdit, "DealerEdit", "المندوب", &IDsEdit, "IDsEdit", "المتسلسل");
    // A bare nullptr gives auto* no type to deduce, hence the cast. The row has index 8, and its
    // free column 1 is filled by the derived forms through FRow - 1; FRow is 9 afterwards.
    row(UserEdit, "UserEdit", "المستخدم", static_cast<TprmEdit*>(nullptr), "", "");
    // No mirroring yet: a derived constructor still has controls to place left to right and calls
    // Finish(true) itself.
    Finish(false);
}

// The controls are members and are destroyed right after this body, while the form part of the
// object still exists. Detaching them first leaves the form no children that are already gone, so
// a control added to the class belongs in this list too.
TdasBillsFiltersForm::~TdasBillsFiltersForm() {
    BeforeDestruction();
    vqaPlace::Detach({&MaterialEdit, &MatGroupEdit, &AccEdit, &AccGroupEdit, &RegionEdit, &AccDealerEdit,
                      &WarehouseEdit, &CategoryEdit, &VarietyEdit, &FromDateEdit, &ToDateEdit, &NoteEdit, &BranchEdit,
                      &SubAccountEdit, &DealerEdit, &IDsEdit, &UserEdit});
}

// FRow is the index of the next free row and so also the number of rows used; it must be moved
// past the last row before this call.
void TdasBillsFiltersForm::Finish(bool vMirror) {
    dasrfSize(*this, FRow, vMirror);
}

// The base class fills in its part first, then every shared filter is written under a fixed
// parameter name. Derived forms call this before adding their own parameters, so a name used again
// there would overwrite the value set here.
void TdasBillsFiltersForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TdasReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    dasrfID(params, "Material", MaterialEdit.Data());
    dasrfID(params, "MatGroup", MatGroupEdit.Data());
    dasrfID(params, "Account", AccEdit.Data());
    dasrfID(params, "AccGroup", AccGroupEdit.Data());
    dasrfID(params, "AccRegion", RegionEdit.Data());
    dasrfID(params, "AccDealer", AccDealerEdit.Data());
    dasrfID(params, "Warehouse", WarehouseEdit.Data());
    dasrfID(params, "Category", CategoryEdit.Data());
    dasrfID(params, "Variety", VarietyEdit.Data());
    params.GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params.GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    // Trimmed, so a field holding nothing but blanks is sent as an empty text.
    params.GetParam("Note")->SetAsString(rtl::Trim(NoteEdit.Text()));
    dasrfID(params, "Branch", BranchEdit.Data());
    dasrfID(params, "SubAccount", SubAccountEdit.Data());
    dasrfID(params, "Dealer", DealerEdit.Data());
    params.GetParam("IDs")->SetAsString(rtl::Trim(IDsEdit.Text()));
    dasrfID(params, "User", UserEdit.Data());
}

// ---- the outside points' entries -----------------------------------------------------------------

TreptrvEntiersForm::TreptrvEntiersForm() {
    SetName("reptrvEntiersForm");
    // The till beside the user, on the shared filters' last row.
    vqaPlace::Labelled(PointEdit, this, "PointEdit", nullptr, "نقطه تارفل", 1, FRow - 1);
    // Row 9, the first below the shared filters; the form ends up with 10 rows.
    vqaPlace::Labelled(PosEdit, this, "PosEdit", nullptr, "النقطه", 0, FRow);
    vqaPlace::Labelled(KindBox, this, "KindBox", nullptr, "النوع", 1, FRow);
    // The items have to exist before the first one can be selected.
    KindBox.CreateRuntimeItems();
    KindBox.SetItemIndex(0);
    ++FRow;
    Finish(true);
}

TreptrvEntiersForm::~TreptrvEntiersForm() {
    BeforeDestruction();
    vqaPlace::Detach({&PosEdit, &PointEdit, &KindBox});
}

void TreptrvEntiersForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TdasBillsFiltersForm::DoGatherReportParams(vParams);
    dasrfID(*vParams, "TrvPos", PosEdit.Data());
    dasrfID(*vParams, "TrvPoint", PointEdit.Data());
    // The tag of the chosen item is sent, not its position in the box.
    dasrfID(*vParams, "TrvKind", KindBox.SelectedTag());
}

// ---- the own points' bills -----------------------------------------------------------------------

TrepvqposBillsForm::TrepvqposBillsForm() {
    SetName("repvqposBillsForm");
    vqaPlace::Labelled(PosEdit, this, "PosEdit", nullptr, "النقطه", 1, FRow - 1);
    vqaPlace::Labelled(FromTimeEdit, this, "FromTimeEdit", nullptr, "من وقت", 0, FRow);
    vqaPlace::Labelled(ToTimeEdit, this, "ToTimeEdit", nullptr, "الى وقت", 1, FRow);
    ++FRow;
    vqaPlace::Labelled(MunBox, this, "MunBox", nullptr, "النوع", 0, FRow);
    MunBox.CreateRuntimeItems();
    MunBox.SetItemIndex(0);
    dasrfCheck(NotUploadedChk, this, "NotUploadedChk", "غير معتمده", 1, FRow);
    ++FRow;
    dasrfCheck(HideCashChk, this, "HideCashChk", "اخفاء النقديه", 0, FRow);
    dasrfCheck(HideDebtChk, this, "HideDebtChk", "اخفاء الاجله", 1, FRow);
    ++FRow;
    dasrfCheck(HideBankChk, this, "HideBankChk", "اخفاء البنك", 0, FRow);
    // FRow is now 13: nine shared rows and four of this form. HideBankChk stands alone in its row,
    // which still counts for the height.
    ++FRow;
    Finish(true);
}

TrepvqposBillsForm::~TrepvqposBillsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&FromTimeEdit, &ToTimeEdit, &PosEdit, &MunBox, &HideCashChk, &HideDebtChk, &HideBankChk,
                      &NotUploadedChk});
}

void TrepvqposBillsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TdasBillsFiltersForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    params.GetParam("FromTime")->SetAsDateTime(FromTimeEdit.Value());
    params.GetParam("ToTime")->SetAsDateTime(ToTimeEdit.Value());
    dasrfID(params, "vqePos", PosEdit.Data());
    dasrfID(params, "vqposMun", MunBox.SelectedTag());
    params.GetParam("HideCash")->SetAsBoolean(HideCashChk.Checked());
    params.GetParam("HideDebt")->SetAsBoolean(HideDebtChk.Checked());
    params.GetParam("HideBank")->SetAsBoolean(HideBankChk.Checked());
    params.GetParam("NotUploaded")->SetAsBoolean(NotUploadedChk.Checked());
}

// ---- the own points' bookings --------------------------------------------------------------------

TrepvqposBookingsForm::TrepvqposBookingsForm() {
    SetName("repvqposBookingsForm");
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetCaption("الحجوزات");
    // This form does not build on the shared filters and has no FRow: its rows are numbered by
    // hand from 0 to 2, and the 3 passed to dasrfSize has to follow when a row is added.
    vqaPlace::Labelled(MaterialEdit, this, "MaterialEdit", nullptr, "المادة", 0, 0);
    vqaPlace::Labelled(MatGroupEdit, this, "MatGroupEdit", nullptr, "مجموعة المواد", 1, 0);
    vqaPlace::Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 1);
    vqaPlace::Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 1);
    vqaPlace::Labelled(TextEdit, this, "TextEdit", nullptr, "النص", 0, 2);
    dasrfCheck(HideFinishedChk, this, "HideFinishedChk", "اخفاء المنتهيه", 1, 2);
    dasrfSize(*this, 3, true);
}

TrepvqposBookingsForm::~TrepvqposBookingsForm() {
    BeforeDestruction();
    vqaPlace::Detach({&MaterialEdit, &MatGroupEdit, &FromDateEdit, &ToDateEdit, &TextEdit, &HideFinishedChk});
}

void TrepvqposBookingsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TdasReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    dasrfID(params, "Material", MaterialEdit.Data());
    dasrfID(params, "MatGroup", MatGroupEdit.Data());
    params.GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params.GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    params.GetParam("Text")->SetAsString(rtl::Trim(TextEdit.Text()));
    params.GetParam("HideFinished")->SetAsBoolean(HideFinishedChk.Checked());
}

// ---- registration --------------------------------------------------------------------------------

void dasReportForms::RegisterForms() {
    // Registers only when FindForm knows no form under the name, so a second call of RegisterForms
    // changes nothing. The form class is a template argument and is therefore spelled inside each
    // lambda.
    const auto once = [](const char* vName, auto vRegister) {
        if (vqClasses::repForms()->FindForm(std::string(vName)) == nullptr) vRegister(vName);
    };
    once("reptrvEntiers", [](const char* n) { vqClasses::RegisterReportForm<TreptrvEntiersForm>(n); });
    // A report and its print share one form class, but each name needs its own registration, since
    // the look-up goes by name.
    once("reptrvPrintEntiers", [](const char* n) { vqClasses::RegisterReportForm<TreptrvEntiersForm>(n); });
    once("repvqposBills", [](const char* n) { vqClasses::RegisterReportForm<TrepvqposBillsForm>(n); });
    once("repvqposPrintBills", [](const char* n) { vqClasses::RegisterReportForm<TrepvqposBillsForm>(n); });
    once("repvqposBookings", [](const char* n) { vqClasses::RegisterReportForm<TrepvqposBookingsForm>(n); });
}
