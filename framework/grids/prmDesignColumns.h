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

// What the dialogs of the grid designers share: the controls they own, in
// creation order; the OK and Close buttons; a layout given left to right and
// mirrored right to left, again whenever the direction changes; "prim" as
// their language source.
class TprmGridDialog : public TprmForm {
public:
    std::string ClassName() const override { return "TprmGridDialog"; }
    TprmButton* OkBtn = nullptr;
    TprmButton* CloseBtn = nullptr;

protected:
    // A dialog centred on the main form with that client size.
    void InitDialog(const std::string& Name, const std::string& Caption, Integer Width, Integer Height);
    template <typename T> T* Own(std::unique_ptr<T> Control, const std::string& Name) {
        T* raw = Control.get();
        raw->SetName(Name);
        raw->SetParent(this);
        FControls.push_back(std::move(Control));
        return raw;
    }
    // OK (default, closes with mrOk) and Close (cancel).
    void AddOkCloseButtons();
    // The controls' places, left to right.
    virtual std::vector<std::pair<TControl*, TRect>> Places() = 0;
    // Right to left, then arranged.
    void Arrange();
    std::string SupportLangSource() override { return "prim"; }
    void BiDiModeChanged() override;

private:
    void Layout();

    std::vector<std::unique_ptr<TControl>> FControls;
    bool FArranged = false;
};

class TprmDesignColumnsForm : public TprmGridDialog {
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

protected:
    std::vector<std::pair<TControl*, TRect>> Places() override;

private:
    TprmCustomColumn* FColumn = nullptr;
};

namespace prmDesignColumns {
// Revert, shown modally, Apply on OK; whether it closed with OK.
bool DoDesignColumn(TprmCustomColumn* Column);
// The whole number the edit holds, else Old: a cleared or mistyped field
// changes nothing.
Integer ReadIntegerOr(const TprmEdit& Edit, Integer Old);
} // namespace prmDesignColumns
