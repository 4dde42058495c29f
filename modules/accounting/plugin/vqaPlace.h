#pragma once

// How the ledger screens lay out their header controls: labelled controls in
// rows of two columns, a label of LabelWidth beside each, and the controls
// taken off the form before it goes.

#include "framework/controls/prmLabelControl.h"
#include "platform/toolkit/tkControls.h"

#include <initializer_list>
#include <string>

namespace vqaPlace {

inline constexpr Integer LabelWidth = 80;
inline constexpr Integer RowHeight = 30;
inline constexpr Integer FirstTop = 8;
inline constexpr Integer ColumnWidth = 300;
inline constexpr Integer FirstLeft = 8;
// The height of the small record cards (a few rows, the side links beside
// them, the status bar).
inline constexpr Integer SmallCardHeight = 300;

// The control named, on vParent at row vRow of column vColumn (0 or 1),
// bound to vField (nullptr: none) when it has a field, labelled vLabel.
template <class TControl>
void Labelled(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
              Integer vColumn, Integer vRow, Integer vWidth = ColumnWidth) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
    // A look-up edit binds its id (FieldData), a plain edit its text.
    if constexpr (requires { vControl.SetFieldData(std::string()); }) {
        if (vField != nullptr) vControl.SetFieldData(vField);
    } else if constexpr (requires { vControl.SetFieldText(std::string()); }) {
        if (vField != nullptr) vControl.SetFieldText(vField);
    }
    if constexpr (requires { vControl.SetLabelText(std::string()); }) {
        vControl.SetLabelStyle(elsLabel);
        vControl.SetLabelWidth(LabelWidth);
        vControl.SetLabelText(vLabel);
    } else {
        vControl.SetCaption(vLabel);
    }
    vControl.SetBounds(FirstLeft + vColumn * (ColumnWidth + 16), FirstTop + RowHeight * vRow, vWidth, 24);
}

inline void Detach(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        control->SetParent(nullptr);
}

} // namespace vqaPlace
