#pragma once

// How the archives screens lay out their controls: labelled controls in rows,
// a label of LabelWidth beside each, and the controls taken off the form
// before it goes.

#include "framework/controls/prmCtrlsEdit.h"
#include "framework/controls/prmLabelControl.h"
#include "platform/toolkit/tkControls.h"

#include <initializer_list>
#include <string>

namespace vqrPlace {

inline constexpr Integer LabelWidth = 110;
inline constexpr Integer RowHeight = 30;
inline constexpr Integer FirstTop = 8;

// The control named, on vParent at row vRow of the column at vLeft, bound to
// vField (nullptr: none) when it has a field, labelled vLabel. A look-up edit
// is bound by its key: it reads and writes the row's id and shows the row's
// name (bound by its text it would show the stored id, "0" for none, and
// write its shown text into the key); any other control by its text.
template <class TControl>
void Labelled(TControl& vControl, TWinControl* vParent, const char* vName, const char* vField, const char* vLabel,
              Integer vLeft, Integer vRow, Integer vWidth) {
    vControl.SetName(vName);
    vControl.SetParent(vParent);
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
    vControl.SetBounds(vLeft, FirstTop + RowHeight * vRow, vWidth, 24);
}

// One edit of a dialog's column of labelled edits.
struct TEditPlace {
    TprmCustomEdit* Edit;
    const char* Name;
    const char* Label;
    Integer Top;
};

// The edits on vParent at vLeft, each at its top, vWidth wide with a label
// of vLabelWidth, in tab order from the first; the tab order after the last.
inline Integer EditColumn(TWinControl* vParent, std::initializer_list<TEditPlace> vPlaces, Integer vLeft,
                          Integer vWidth, Integer vLabelWidth) {
    Integer order = 0;
    for (const TEditPlace& place : vPlaces) {
        place.Edit->SetName(place.Name);
        place.Edit->SetParent(vParent);
        place.Edit->SetLabelStyle(elsLabel);
        place.Edit->SetLabelWidth(vLabelWidth);
        place.Edit->SetLabelText(place.Label);
        place.Edit->SetBounds(vLeft, place.Top, vWidth, 24);
        place.Edit->SetTabOrder(order++);
    }
    return order;
}

inline void Detach(std::initializer_list<TControl*> vControls) {
    for (TControl* control : vControls)
        control->SetParent(nullptr);
}

} // namespace vqrPlace
