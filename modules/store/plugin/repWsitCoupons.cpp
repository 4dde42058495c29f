/*
 * Collects the filters of the coupons' report and hands them over as named report parameters. The
 * constructor places the edits and check boxes in a two column grid, sizes the form to it and
 * mirrors it for the reading direction. DoGatherReportParams reads their state afresh whenever it
 * is called.
 */
#include "modules/store/plugin/repWsitCoupons.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

TrepWsitCouponsForm::TrepWsitCouponsForm() {
    SetName("repWsitCouponsForm");
    // Set before MirrorForReading below, which is passed this mode.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetCaption("قسائم الخصم");
    using vqaPlace::Labelled;
    Labelled(WebSitesEdit, this, "WebSitesEdit", nullptr, "الموقع", 0, 0);
    Labelled(CodeEdit, this, "CodeEdit", nullptr, "الرمز", 1, 0);
    Labelled(DepartmentsEdit, this, "DepartmentsEdit", nullptr, "القسم", 0, 1);
    Labelled(DepGroupsEdit, this, "DepGroupsEdit", nullptr, "الاقسام", 1, 1);
    Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 0, 2);
    // The text behind c_str() is only sure to last for this statement, so the pointer goes
    // straight into the call and is not kept in a variable.
    Labelled(IsUsedChk, this, "IsUsedChk", nullptr, prmLangs::_("المستخدمه").c_str(), 0, 3);
    Labelled(IsActiveChk, this, "IsActiveChk", nullptr, prmLangs::_("الفعاله").c_str(), 1, 3);
    constexpr Integer cButtonsHeight = 200;
    // Four rows, 0 to 3, set the height, with 200 as the least; a further row needs a larger
    // factor.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  std::max(cButtonsHeight, vqaPlace::FirstTop + vqaPlace::RowHeight * 4 + 8));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TrepWsitCouponsForm::~TrepWsitCouponsForm() {
    // The members below die before the base class does, so they are detached first.
    BeforeDestruction();
    vqaPlace::Detach(
        {&WebSitesEdit, &CodeEdit, &DepartmentsEdit, &DepGroupsEdit, &FilterEdit, &IsUsedChk, &IsActiveChk});
}

void TrepWsitCouponsForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    params.GetParam("WebSite")->SetAsInteger(static_cast<Integer>(WebSitesEdit.Data()));
    // Spaces around the code are cut, so a box holding only spaces sends an empty string.
    params.GetParam("Code")->SetAsString(rtl::Trim(CodeEdit.Text()));
    // "Department" is the single department and "Departments" the group; the names differ by one
    // letter, and each must stay with its own box.
    params.GetParam("Department")->SetAsInteger(static_cast<Integer>(DepartmentsEdit.Data()));
    params.GetParam("Departments")->SetAsInteger(static_cast<Integer>(DepGroupsEdit.Data()));
    params.GetParam("Filter")->SetAsString(rtl::Trim(FilterEdit.Text()));
    // An unticked box sends false; the parameter is not left out.
    params.GetParam("IsUsed")->SetAsBoolean(IsUsedChk.Checked());
    params.GetParam("IsActive")->SetAsBoolean(IsActiveChk.Checked());
}
