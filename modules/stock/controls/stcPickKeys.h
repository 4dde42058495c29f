#pragma once

// The keys of a picker dialog whose focus stays in its search edit while its
// list answers the moves: Return closes it with OK, Escape with Cancel, and
// Page Up, Page Down, Up and Down move the list's cursor. The pickers of the
// stock screens (bills, serials) and of the order screens share them.

#include "framework/grids/prmGrids.h"
#include "framework/grids/prmGridsKeys.h"

#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

namespace stcPickKeys {

// The list's move of vKey: Page Up, Page Down, Up or Down; kvNone for any other key.
inline TKeyEvent ListMove(Word vKey) {
    switch (vKey) {
    case tkKeys::VkPageUp:
        return kvPageUp;
    case tkKeys::VkPageDown:
        return kvPageDown;
    case tkKeys::VkUp:
        return kvUp;
    case tkKeys::VkDown:
        return kvDown;
    default:
        return kvNone;
    }
}

// vKey's move handed to vList; false for a key that moves nothing.
inline bool MoveInList(TprmCustomGrid& vList, Word vKey) {
    TKeyAction action;
    action.Key = ListMove(vKey);
    if (action.Key == kvNone) return false;
    (void)vList.ProcessKeyEvent(action);
    return true;
}

// Return and Escape close vPicker (OK, Cancel), a move goes to vList; false
// for any other key, which the picker's own handling takes.
inline bool PickerKeyDown(TCustomForm& vPicker, TprmCustomGrid& vList, Word vKey) {
    if (vKey == tkKeys::VkReturn) {
        vPicker.SetModalResult(mrOk);
        return true;
    }
    if (vKey == tkKeys::VkEscape) {
        vPicker.SetModalResult(mrCancel);
        return true;
    }
    return MoveInList(vList, vKey);
}

} // namespace stcPickKeys
