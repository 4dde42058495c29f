#pragma once

// The report properties dialog: the report-wide settings (name, description,
// viewer, direction, colouring, cover page, language, export folder and the
// layout switches), written only on OK. Main thread only.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsCombo.h"
#include "framework/controls/prmCtrlsPathEdits.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrReportPropForm : public TpmrForm {
public:
    TpmrReportPropForm();
    ~TpmrReportPropForm() override;
    std::string ClassName() const override { return "TpmrReportPropForm"; }

    // The controls take the report's values.
    void LoadFromReport(const TpmrCustomReport& Report);
    // An empty item (the report's default viewer), then one per viewer of the
    // report; the item of the report's Viewer selected, else the empty one.
    void LoadViewers(const TpmrCustomReport& Report);
    // Every property from its control: a mode box without a selection stores
    // mode 0, no language (or the empty one) an empty LangName, the empty
    // viewer item an empty Viewer.
    void SaveToReport(TpmrCustomReport& Report) const;
    // The open dialog for the cover page ("pmr Page|*.dpg;*.wmf;*.emf").
    void CoverPageEditButtonClick();

    TprmEdit ReportNameEdit;
    TprmEdit ReportDescEdit;
    TprmComboBox ViewersBox;
    TprmComboBox ReportBidiModeBox;
    TprmComboBox PaintModeBox;
    TprmFileEdit CoverPageEdit;
    TprmLangsBox LangBox;
    TprmDirEdit ExportPathEdit;
    TprmCheckBox BorderReportChk;
    TprmCheckBox WrapWordChk;
    TprmCheckBox SplitDetailsChk;
    TprmCheckBox AppendHeaderChk;
    TprmCheckBox DetailChangedTotalsChk;
    TprmCheckBox FooterPageToTailChk;
    TprmCheckBox CoverPageChk;
    TprmCheckBox NumericsLatinChk;
    TprmButton OkBtn;
    TprmButton CloseBtn;
};

namespace pmrReportProps {
// The dialog on the report, run modally; on OK the report takes its values
// (true). Cancel leaves the report as it was.
bool EditReportProps(TpmrCustomReport* Report);
} // namespace pmrReportProps
