#pragma once

// The section properties window of the report designer: the look of one
// section at a time (pen, font, alignment, colours, row height and count,
// Latin digits) and its title, total, empty-line and page behaviour. The
// list at the top holds every section of the report, depth first; choosing
// one edits it. Every change writes all the section's properties at once and
// repaints the whole design grid; while the controls are filled a lock keeps
// their change events from writing back.
//
// The designer makes one window, gives it the report and keeps it hidden
// between uses. Main thread only.

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsList.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

#include "platform/toolkit/tkExtCtrls.h"
#include "platform/toolkit/tkStdCtrls.h"

class TpmrSectionPropsForm : public TpmrForm {
public:
    TpmrSectionPropsForm();
    ~TpmrSectionPropsForm() override;
    std::string ClassName() const override { return "TpmrSectionPropsForm"; }

    TpmrCustomReport* Report() const { return FReport; }
    // Stores the report; with one, LoadSections.
    void SetReport(TpmrCustomReport* Value);
    TpmrSection* Section() const { return FSection; }
    // Nothing for the current section; otherwise its list item is selected
    // and, for a section, it is read.
    void SetSection(TpmrSection* Value);
    // The list of every section, depth first; the first one edited.
    void LoadSections();

    void ReadData();
    // Unless locked: every property from its control, then the whole design
    // grid repainted.
    void WriteData();
    bool Locked() const { return FLock || FSection == nullptr; }

    TPanel _SectionLbl;
    TLabel SectionsLbl;
    TprmListBox SectionsListBox;
    TprmPenStyleComboBox PenStyleBox;
    TprmColorCombobox PenColorBox;
    TprmFontsCombobox FontBox;
    TprmColorCombobox FontColorBox;
    TprmFontSizesComboBox FontSizeBox;
    TprmCheckBox FontBoldChk;
    TprmCheckBox FontItalicChk;
    TprmCheckBox FontUnderlineChk;
    TprmTextAlignmentComboBox SectionTextAlignmentBox;
    TprmColorCombobox BackColorBox;
    TprmColorCombobox EvenColorBox;
    TprmSpinEdit RowHeightEdit;
    TprmSpinEdit RowCountEdit;
    TprmCheckBox NumericsLatinChk;
    TprmCheckBox AppendDetailTitlesChk;
    TprmCheckBox AppendPageTitlesChk;
    TprmCheckBox AppendReportTitlesChk;
    TprmCheckBox AppendDetailTotalsChk;
    TprmCheckBox AppendPageTotalsChk;
    TprmCheckBox AppendReportTotalsChk;
    TprmCheckBox AddEmptyLineChk;
    TprmCheckBox AppendEmptyLineChk;
    TprmCheckBox SplitDetailsChk;

private:
    TpmrSection* FSection = nullptr;
    TpmrCustomReport* FReport = nullptr;
    bool FLock = true;
};
