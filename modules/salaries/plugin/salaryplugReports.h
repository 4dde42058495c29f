#pragma once

// The salaries reports in the salaries menu ("تقارير الرواتب" under
// "الرواتب"): the employees, the punches, the daily and the summed
// attendance, the furloughs, the incidents, the payrolls and the contracts,
// each opened by a seed of the filters it offers with its parameters' form
// and, while the firm has stored no design of its own, the design shipped
// beside the program (resource/designs/<report>.rtl or .ltr, by the client's
// reading direction), so that a new firm gets output.

#include "modules/salaries/salDBCtrls.h"

#include "core/screens/vqeReportForm.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmCtrlsToggles.h"

#include <memory>
#include <string>

class TSeedItems;

namespace salaryplugReports {

inline constexpr const char* ReportsMenu = "salReports";

// The reports' seeds under vParent.
void RegisterSeeds(TSeedItems* vSeeds, const char* vParent);
// Each report's parameters' form.
void RegisterForms();

} // namespace salaryplugReports

// The salaries reports' parameters' form: the period of the report
// ("FromDate", "ToDate") and the released employees left out
// ("HideReleased"), above the filters of the report's seed.
class TsalaryplugReportForm : public TsalReportForm {
public:
    TsalaryplugReportForm();
    ~TsalaryplugReportForm() override;
    std::string ClassName() const override { return "TsalaryplugReportForm"; }

    TprmDateEdit FromDateEdit;
    TprmDateEdit ToDateEdit;
    TprmCheckBox HideReleasedChk;

protected:
    std::string SupportLangSource() override { return "Salaries"; }
    // Right to left the filters grid takes the form's left: the controls move over by its width.
    void DoCreateFiltersGrid(IvqeReportFiltersGrid* vGrid) override;
    void DoGatherReportParams(const std::shared_ptr<IMiscParams>& vParams) override;
};
