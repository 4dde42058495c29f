#pragma once

// The column property dialog: a column's caption, width, colour, format text,
// visibility and automatic drop-down, read from the column (Revert) and
// written to it on OK (Apply). Its title is shown, never edited.

#include "framework/controls/prmCtrls.h"
#include "framework/controls/prmCtrlsButtons.h"
#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmCtrlsPickers.h"
#include "framework/controls/prmCtrlsToggles.h"
#include "framework/grids/prmGrids.h"

#include <memory>
#include <string>
#include <vector>

class TprmDesignColumnsForm : public TprmForm {
public:
    TprmDesignColumnsForm();
    std::string ClassName() const override { return "TprmDesignColumnsForm"; }

    // The column designed; not owned.
    TprmCustomColumn* Column() const { return FColumn; }
    void SetColumn(TprmCustomColumn* Value) { FColumn = Value; }
    void Revert();
    // A width that is no number keeps the column's width.
    void Apply();

    TprmEdit* TitleEdit = nullptr;
    TprmEdit* CaptionEdit = nullptr;
    TprmEdit* WidthEdit = nullptr;
    TprmColorCombobox* ColColorBox = nullptr;
    TprmEdit* FormatTextEdit = nullptr;
    TprmCheckBox* VisibleChk = nullptr;
    TprmCheckBox* AutoDropDownChk = nullptr;
    TprmButton* OkBtn = nullptr;
    TprmButton* CloseBtn = nullptr;

protected:
    std::string SupportLangSource() override { return "prim"; }
    void BiDiModeChanged() override;

private:
    template <typename T> T* Own(std::unique_ptr<T> Control, const std::string& Name);
    void Arrange();

    TprmCustomColumn* FColumn = nullptr;
    std::vector<std::unique_ptr<TControl>> FControls;
};

namespace prmDesignColumns {
// Revert, shown modally, Apply on OK; whether it closed with OK.
bool DoDesignColumn(TprmCustomColumn* Column);
// The whole number the edit holds, else Old: a cleared or mistyped field
// changes nothing.
Integer ReadIntegerOr(const TprmEdit& Edit, Integer Old);
// Lays the controls out by their left-to-right places; right to left mirrors
// them across the client width.
void ArrangeMirrored(TWinControl& Form, const std::vector<std::pair<TControl*, TRect>>& Places);
} // namespace prmDesignColumns
