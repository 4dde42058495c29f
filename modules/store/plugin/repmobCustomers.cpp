/*
 * Collects the filters of the mobile customers' report and hands them over as named report
 * parameters. The constructor builds and sizes the grid of edits, and DoGatherReportParams copies
 * their values after the base class has added its own.
 */
#include "modules/store/plugin/repmobCustomers.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"
#include "core/users/vqClasses.h"

#include "framework/engines/prmLangs.h"
#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>

TrepmobCustomersForm::TrepmobCustomersForm() {
    SetName("repmobCustomersForm");
    // The direction comes from the application when there is one, and has to be settled before the
    // mirroring at the end of the constructor.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetCaption("دليل الحسابات");
    using vqaPlace::Labelled;
    Labelled(MobCustomersEdit, this, "MobCustomersEdit", nullptr, "العميل", 0, 0);
    Labelled(RgnEdit, this, "RgnEdit", nullptr, "المنطقة", 1, 0);
    Labelled(AccDealerEdit, this, "AccDealerEdit", nullptr, "مندوب الحساب", 0, 1);
    Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 1, 1);
    Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 2);
    Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 1, 2);
    // The caption pointer is used within this statement only, since the translated string may be a
    // temporary.
    Labelled(OnlyInterestedChk, this, "OnlyInterestedChk", nullptr, prmLangs::_("فقط المهتم").c_str(), 0, 3);
    constexpr Integer cButtonsHeight = 200;
    // Room for two columns and four rows, but at least 200 high for the buttons.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  std::max(cButtonsHeight, vqaPlace::FirstTop + vqaPlace::RowHeight * 4 + 8));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TrepmobCustomersForm::~TrepmobCustomersForm() {
    // Every edit placed by the constructor is listed below; a new one must be added, as members
    // are destroyed before the base class.
    BeforeDestruction();
    vqaPlace::Detach(
        {&MobCustomersEdit, &RgnEdit, &AccDealerEdit, &FromDateEdit, &ToDateEdit, &FilterEdit, &OnlyInterestedChk});
}

void TrepmobCustomersForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    TvqaReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    // Parameter names do not follow the control names: RgnEdit feeds "MobRegion" and AccDealerEdit
    // "MobDealer". Renaming a control must leave these strings alone.
    params.GetParam("MobCustomer")->SetAsInteger(static_cast<Integer>(MobCustomersEdit.Data()));
    params.GetParam("MobRegion")->SetAsInteger(static_cast<Integer>(RgnEdit.Data()));
    params.GetParam("MobDealer")->SetAsInteger(static_cast<Integer>(AccDealerEdit.Data()));
    // Both ends are passed as the date edits give them, with no time of day joined on.
    params.GetParam("FromDate")->SetAsDateTime(FromDateEdit.AsDate());
    params.GetParam("ToDate")->SetAsDateTime(ToDateEdit.AsDate());
    // Trimmed, so blanks alone count as no filter text.
    params.GetParam("Filter")->SetAsString(rtl::Trim(FilterEdit.Text()));
    params.GetParam("OnlyInterested")->SetAsBoolean(OnlyInterestedChk.Checked());
}
