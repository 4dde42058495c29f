#pragma once

// The parameters' form of the production cycles and activities reports
// (unit repProdCycles, "دورات الانتاج"), registered for "repProdCycles" and
// "repProdActivities": the production dictate, the machine and the mould
// (assets, leaves only), the material of the chosen dictate, the employee
// (an account, leaves only), the from and to instants (a date and a time of
// day each) and a filter text. A look-up left empty gives 0.

#include "modules/store/stfDBCtrls.h"

#include "modules/accounting/controls/vqaDBCtrls.h"
#include "modules/orders/controls/ordDBCtrlsLookups.h"
#include "modules/stock/controls/stcDBCtrls.h"

#include "core/screens/vqeDBCtrls.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsTime.h"

#include <memory>
#include <string>

class IMiscParams;

class TrepProdCyclesForm : public TvqaReportForm {
public:
    TrepProdCyclesForm();
    ~TrepProdCyclesForm() override;
    std::string ClassName() const override { return "TrepProdCyclesForm"; }

    TCustomOrdersEdit OrdersEdit;
    TstcAssetsEdit DeviceEdit;
    TstcAssetsEdit ModelEdit;
    // Offers the materials of the chosen dictate; it follows OrdersEdit.
    TpactMatEdit MaterialEdit;
    TvqaAccountsEdit EmployeeEdit;
    TprmDateEdit FromDateEdit;
    TprmTimeEdit FromTimeEdit;
    TprmDateEdit ToDateEdit;
    TprmTimeEdit ToTimeEdit;
    TvqeFilterEdit FilterEdit;

protected:
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};

namespace repProdCycles {
// A date's day with a time's time of day; 0 without a date.
TDateTime Instant(TDateTime vDate, TDateTime vTime);
} // namespace repProdCycles
