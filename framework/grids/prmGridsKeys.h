#pragma once

// The grid's key map (part of the unit prmGrids, which includes this header):
// one table turns a virtual key and a shift state into a grid action. The
// report grids and the data-aware grids read the same actions.

#include "platform/rtl/rtlTypes.h"
#include "platform/toolkit/tkControls.h"

#include <string_view>

enum TKeyEvent : int {
    kvNone,
    kvDown,
    kvUp,
    kvLeft,
    kvRight,
    kvPageUp,
    kvPageDown,
    kvHome,
    kvEnd,
    kvReturn,
    kvTab,
    kvEscape,
    kvCopy,
    kvPaste,
    kvCut,
    kvFindFirst,
    kvFindNext,
    kvHelp,
    kvDelete,
    kvInsert,
    kvInsertLine,
    kvDeleteLine,
    kvEdit,
    kvBrowse,
    kvNew,
    kvProperty,
    kvWordLeft,
    kvWordRight,
    kvScrollUp,
    kvScrollDown,
    kvSave,
    kvTopPage,
    kvBottomPage,
    kvTop,
    kvBottom,
    kvDropDown,
    kvDropUp,
    kvSaveAll,
    kvFindPrior,
    kvBack,
    kvForward,
    kvComplete,
    kvHiComplete,
    kvLoComplete,
    kvSelectRow,
    kvExecute,
    kvViewer,
    kvFit,
    kvFunction,
    kvRepeat,
    kvGoTo,
    kvAdd,
    kvSubtract
};

struct TKeyAction {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    TKeyEvent Key = kvNone;
};

// How an in-place edit is opened: by a typed character (the parameter is its
// code), by Enter or F2, or by a click (the parameter is the click's X).
enum TprmEditAction : int { eaNone, eaChar, eaReturn, eaMouse };

// Where the cursor goes after an edit closes; gmNoFocus leaves the focus
// where the user put it.
enum TGridMove : int { gmNone, gmNext, gmPrior, gmDown, gmUp, gmNoFocus };

namespace prmGrids {
// Virtual-key codes the table names beyond the toolkit's.
inline constexpr Word VkAdd = 107;
inline constexpr Word VkSubtract = 109;
inline constexpr Word VkF12 = 123;
inline constexpr Word VkQuote = 222;

// The action of a key: the shift flags from the state whatever the key; the
// key only when the state is exactly one of the table's combinations
// (mouse buttons and double clicks make it none of them).
TKeyAction KeyStateToKeyEvent(Word Key, TShiftState Shift);
// The virtual key of a Qt key, the numeric pad's plus and minus and the
// quote key included (Keypad: the key came from the numeric pad).
Word VirtualKeyOfQt(int QtKey, bool Keypad);
// A menu shortcut from its text ("Alt+INS", "CTRL+C", "Ctrl+F3"; case and
// the order of the modifiers do not matter); 0 for a text it cannot read.
Integer TextToShortCut(std::string_view Text);
} // namespace prmGrids
