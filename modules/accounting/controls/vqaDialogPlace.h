#pragma once

// How the small payment dialogs and choosers of the library lay out their
// controls: labelled controls in columns of a width each dialog picks, rows
// of RowHeight, a label of LabelWidth beside each, and one row of buttons at
// the foot; a chooser's day edit on top of its grid of groups.

#include "core/users/vqClasses.h"

#include "framework/controls/prmCtrlsDate.h"
#include "framework/controls/prmLabelControl.h"
#include "framework/engines/prmLangs.h"
#include "framework/grids/prmColumns.h"
#include "platform/toolkit/tkControls.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkStdCtrls.h"

#include <string>
#include <string_view>

namespace vqaDialogPlace {

inline constexpr Integer LabelWidth = 90;
inline constexpr Integer RowHeight = 30;
inline constexpr Integer Margin = 8;

struct TDialogGrid {
    Integer ColumnWidth;
    // The top of the buttons' row.
    Integer ButtonTop;

    // The control named, on vParent at row vRow of column vColumn, spanning
    // vColumns columns, labelled vLabel when it has a label.
    template <class TControl>
    void Place(TControl& vControl, TWinControl* vParent, const char* vName, const char* vLabel, Integer vColumn,
               Integer vRow, Integer vColumns = 1) const {
        vControl.SetName(vName);
        vControl.SetParent(vParent);
        if constexpr (requires { vControl.SetLabelText(std::string()); }) {
            vControl.SetLabelStyle(elsLabel);
            vControl.SetLabelWidth(LabelWidth);
            vControl.SetLabelText(vLabel);
        }
        vControl.SetBounds(Margin + vColumn * (ColumnWidth + Margin), Margin + vRow * RowHeight,
                           vColumns * ColumnWidth + (vColumns - 1) * Margin, 24);
    }

    // A button of the foot row, its caption translated.
    void Button(TButton& vButton, TWinControl* vParent, const char* vName, std::string_view vCaption, Integer vLeft,
                Integer vWidth) const {
        vButton.SetName(vName);
        vButton.SetParent(vParent);
        vButton.SetCaption(prmLangs::_(std::string(vCaption)));
        vButton.SetBounds(vLeft, ButtonTop, vWidth, 30);
    }

    // The foot row of a payment dialog vDialogWidth wide: the full-payment
    // button on the left, OK (the default) and Cancel on the right.
    void PayButtons(TButton& vPayFull, TButton& vOK, TButton& vCancel, TWinControl* vParent,
                    std::string_view vPayFullCaption, Integer vDialogWidth) const {
        Button(vPayFull, vParent, "PayFullBtn", vPayFullCaption, 8, 200);
        Button(vOK, vParent, "OKBtn", "موافق", vDialogWidth - 2 * 96 - 8, 90);
        Button(vCancel, vParent, "CancelBtn", "إلغاء", vDialogWidth - 96 - 8 + 6, 90);
        vOK.SetModalResult(mrOk);
        vOK.SetDefault(true);
        vCancel.SetModalResult(mrCancel);
        vCancel.SetCancel(true);
    }
};

// A chooser's "DateEdit" across the top of vParent, vWidth wide.
inline void DayEdit(TprmDateEdit& vEdit, TWinControl* vParent, Integer vWidth) {
    vEdit.SetName("DateEdit");
    vEdit.SetParent(vParent);
    vEdit.SetLabelStyle(elsLabel);
    vEdit.SetLabelWidth(60);
    vEdit.SetLabelText("التاريخ");
    vEdit.SetBounds(0, 0, vWidth, 26);
    vEdit.SetAlign(alTop);
}

// A chooser's "PayGroupsGrid" filling the rest of vParent, dressed for vForm.
inline void GroupsGrid(TvqBrowseGrid& vGrid, TCustomForm& vForm, TWinControl* vParent) {
    vGrid.Dress(vForm, 21);
    vGrid.SetParent(vParent);
    vGrid.SetName("PayGroupsGrid");
    vGrid.SetAlign(alClient);
}

// A column of a chooser's grid, its title translated.
template <class TColumn> TColumn* Column(TprmCustomGrid& vGrid, const char* vName, const char* vTitle, Integer vWidth) {
    return TprmCustomColumn::AutoCreate<TColumn>(&vGrid, vName, prmLangs::_(vTitle), vWidth, "");
}

} // namespace vqaDialogPlace
