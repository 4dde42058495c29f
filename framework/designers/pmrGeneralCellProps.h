#pragma once

// The general page of a cell's properties, shown for every cell: pen, font,
// alignment, colours, edges, Latin digits, title, height and auto-fit.

#include "framework/reports/pmrCtrls.h"
#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"

class TpmrGeneralCellPropsForm : public TpmrCellForm {
public:
    TpmrGeneralCellPropsForm();
    std::string ClassName() const override { return "TpmrGeneralCellPropsForm"; }

    void ReadData() override;
    // The font styles and the four edges rebuilt from their boxes (the
    // cell's other styles stay), the rest stored, this cell repainted, then
    // AutoFit.
    void WriteData() override;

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
    TprmCheckBox LeftEdgeChk;
    TprmCheckBox RightEdgeChk;
    TprmCheckBox TopEdgeChk;
    TprmCheckBox BottomEdgeChk;
    TprmCheckBox NumericsLatinChk;
    TprmCheckBox AddTitleChk;
    TprmSpinEdit CellHeightEdit;
    TprmCheckBox AutoFitChk;
    // Kept hidden: neither read nor written.
    TprmCheckBox GraphChk;
};
