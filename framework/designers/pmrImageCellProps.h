#pragma once

// The picture page of a cell's properties: a preview of the cell's picture
// and a button that loads one from a file. For the image layouts.

#include "framework/reports/pmrForms.h"

#include "framework/controls/prmCtrlsButtons.h"

#include "platform/toolkit/tkExtCtrls.h"

class TpmrImageCellPropsForm : public TpmrCellForm {
public:
    TpmrImageCellPropsForm();
    std::string ClassName() const override { return "TpmrImageCellPropsForm"; }
    static bool Support(const TpmrLayout* Layout);

    // The picture of ImageData shown; empty data leaves the preview empty.
    void ReadData() override;
    // ImageData := the picture's text (as read, or the file loaded last),
    // then the whole grid repainted.
    void WriteData() override;
    // The open dialog ("PNG Image Files|*.png;*.wmf;*.emf"); a chosen file is
    // shown and written. A file that is no picture raises, the cell unchanged.
    void LoadBtnClick();

    TImage Image;
    TprmButton LoadBtn;

private:
    void ShowImage();

    std::string FImageText;
};
