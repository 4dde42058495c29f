/*
 * Collects the filters of the production reports and hands them over as named report parameters.
 * The constructor lays the edits out in a grid and ties the material box to the order box.
 * DoGatherReportParams then copies each edit into its parameter, joining each date and time pair
 * through Instant.
 */
#include "modules/store/plugin/repProdCycles.h"

#include "modules/accounting/plugin/vqaPlace.h"

#include "core/screens/vqeScreensLayout.h"

#include "framework/objects/prmClassesParams.h"

#include "platform/rtl/rtlStrings.h"
#include "platform/toolkit/tkForms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

TrepProdCyclesForm::TrepProdCyclesForm() {
    SetName("repProdCyclesForm");
    // Without an Application the form keeps its own reading direction. This must come before
    // MirrorForReading, which is given the mode set here.
    if (Application() != nullptr) SetBiDiMode(Application()->BiDiMode());
    SetCaption("دورات الانتاج");
    using vqaPlace::Labelled;
    // The last two arguments are the column and the row, both from 0: two columns, rows 0 to 4.
    Labelled(OrdersEdit, this, "OrdersEdit", nullptr, "الطلبيه", 0, 0);
    Labelled(MaterialEdit, this, "MaterialEdit", nullptr, "الماده", 1, 0);
    Labelled(DeviceEdit, this, "DeviceEdit", nullptr, "الجهاز", 0, 1);
    Labelled(ModelEdit, this, "ModelEdit", nullptr, "القالب", 1, 1);
    Labelled(EmployeeEdit, this, "EmployeeEdit", nullptr, "الموظف", 0, 2);
    Labelled(FilterEdit, this, "FilterEdit", nullptr, "تصفيه", 1, 2);
    Labelled(FromDateEdit, this, "FromDateEdit", nullptr, "من تاريخ", 0, 3);
    Labelled(FromTimeEdit, this, "FromTimeEdit", nullptr, "من وقت", 1, 3);
    Labelled(ToDateEdit, this, "ToDateEdit", nullptr, "الى تاريخ", 0, 4);
    Labelled(ToTimeEdit, this, "ToTimeEdit", nullptr, "الى وقت", 1, 4);
    OrdersEdit.SetOrdLeach(olProdDictates);
    for (TvqeElementsEdit* edit : std::initializer_list<TvqeElementsEdit*>{&DeviceEdit, &ModelEdit, &EmployeeEdit})
        edit->SetLeach(lchChilds);
    // The material box offers the chosen dictate's materials.
    OrdersEdit.OnDataChanged = [this] {
        // The dictate changes first, then the material is reset to 0, so a material picked for the
        // former dictate does not stay selected.
        MaterialEdit.SetDictate(OrdersEdit.Data());
        MaterialEdit.SetData(0);
    };
    constexpr Integer cButtonsHeight = 200;
    // Five rows set the height, but never below the 200 kept for the buttons. A row added above
    // needs the factor 5 raised as well.
    SetClientSize(2 * vqaPlace::FirstLeft + 2 * vqaPlace::ColumnWidth + 16,
                  std::max(cButtonsHeight, vqaPlace::FirstTop + vqaPlace::RowHeight * 5 + 8));
    vqeScreensLayout::MirrorForReading(*this, BiDiMode());
}

TrepProdCyclesForm::~TrepProdCyclesForm() {
    // Runs while the edits, which are members, are still alive; they are destroyed before the base
    // class is.
    BeforeDestruction();
    vqaPlace::Detach({&OrdersEdit, &DeviceEdit, &ModelEdit, &MaterialEdit, &EmployeeEdit, &FromDateEdit,
                      &FromTimeEdit, &ToDateEdit, &ToTimeEdit, &FilterEdit});
}

void TrepProdCyclesForm::DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) {
    // The base writes its parameters first, so the ones below win where names coincide. vParams
    // must not be null, as it is dereferenced next.
    TvqaReportForm::DoGatherReportParams(vParams);
    IMiscParams& params = *vParams;
    // The dictate's key is passed as 64 bits, while the other look-ups are narrowed to Integer.
    params.GetParam("Dictate")->SetAsInt64(OrdersEdit.Data());
    params.GetParam("Device")->SetAsInteger(static_cast<Integer>(DeviceEdit.Data()));
    params.GetParam("Model")->SetAsInteger(static_cast<Integer>(ModelEdit.Data()));
    params.GetParam("Material")->SetAsInteger(static_cast<Integer>(MaterialEdit.Data()));
    params.GetParam("Employee")->SetAsInteger(static_cast<Integer>(EmployeeEdit.Data()));
    params.GetParam("FromDate")->SetAsDateTime(repProdCycles::Instant(FromDateEdit.AsDate(), FromTimeEdit.Value()));
    params.GetParam("ToDate")->SetAsDateTime(repProdCycles::Instant(ToDateEdit.AsDate(), ToTimeEdit.Value()));
    params.GetParam("Filter")->SetAsString(rtl::Trim(FilterEdit.Text()));
}

// Adds the whole days of vDate to the day fraction of vTime. For example, 45000.9 and 1.25 give
// 45000 + 0.25 = 45000.25. Without a date the time is ignored and the empty value returned; a time
// of 0 gives the start of the day.
TDateTime repProdCycles::Instant(TDateTime vDate, TDateTime vTime) {
    if (vDate == TDateTime()) return TDateTime();
    const double time = static_cast<double>(vTime);
    // The fraction is made positive, so a time of -0.25 counts as 0.25 and never moves the result
    // to the day before.
    return TDateTime(std::trunc(static_cast<double>(vDate)) + std::fabs(time - std::trunc(time)));
}
