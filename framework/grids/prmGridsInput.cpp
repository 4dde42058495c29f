// The grid's keys, mouse and in-place editing: the key map, the key actions,
// presses, drags and column resizes, clicks by area, opening and closing the
// editors the columns provide, and the cursor moves that editing uses.

#include "framework/grids/prmGrids.h"

#include "framework/engines/prmEngines.h"
#include "framework/objects/prmUtilsDesktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

// --- the key map --------------------------------------------------------------------------

namespace {

// These are the Windows virtual-key numbers. On that scale a letter or digit key has its uppercase
// ASCII code, which is why the tables below can name keys as 'C' or 'D' beside these constants.
constexpr Word VkTab = 9, VkReturn = 13, VkShiftKey = 16, VkEscape = 27, VkSpace = 32, VkPrior = 33, VkNext = 34,
               VkEnd = 35, VkHome = 36, VkLeft = 37, VkUp = 38, VkRight = 39, VkDown = 40, VkInsert = 45, VkDelete = 46,
               VkF2 = 113, VkF3 = 114, VkF4 = 115, VkF5 = 116;

enum TCombination { cmbNone, cmbShift, cmbCtrl, cmbShiftCtrl, cmbAlt, cmbOther };

// Sorts a shift state into one of the combinations that can have a key table. Alt together with
// Shift or Ctrl gives cmbOther, and so does a state holding anything besides these three keys,
// such as a mouse button. cmbOther has no table, so such presses find no action.
TCombination CombinationOf(TShiftState Shift) {
    const TShiftState keys{ssShift, ssAlt, ssCtrl};
    if (!(Shift - keys).Empty()) return cmbOther;
    const bool shift = Shift.Contains(ssShift), alt = Shift.Contains(ssAlt), ctrl = Shift.Contains(ssCtrl);
    if (!shift && !alt && !ctrl) return cmbNone;
    if (shift && !alt && !ctrl) return cmbShift;
    if (!shift && !alt && ctrl) return cmbCtrl;
    if (shift && !alt && ctrl) return cmbShiftCtrl;
    if (!shift && alt && !ctrl) return cmbAlt;
    return cmbOther;
}

using TKeyTable = std::map<Word, TKeyEvent>;

// Each combination's keys; the arrows are added where a table does not name them.
const TKeyTable& TableOf(TCombination Combination) {
    // Built once, on the first lookup, and read-only from then on, so the references handed out
    // stay valid.
    static const std::map<TCombination, TKeyTable> tables = [] {
        std::map<TCombination, TKeyTable> made;
        made[cmbNone] = {{VkTab, kvTab},       {VkReturn, kvReturn}, {VkEscape, kvEscape}, {VkPrior, kvPageUp},
                         {VkNext, kvPageDown}, {VkEnd, kvEnd},       {VkHome, kvHome},     {VkInsert, kvInsert},
                         {VkDelete, kvDelete}, {VkF2, kvEdit},       {VkF3, kvFindNext},   {VkF4, kvBrowse},
                         {VkF5, kvFunction}};
        made[cmbShift] = {{VkReturn, kvReturn}, {VkEscape, kvEscape}, {VkSpace, kvHiComplete}, {VkPrior, kvPageUp},
                          {VkNext, kvPageDown}, {VkEnd, kvEnd},       {VkHome, kvHome},        {VkDelete, kvDelete},
                          {VkF2, kvSaveAll},    {VkF3, kvFindPrior}};
        made[cmbCtrl] = {{VkReturn, kvFit},
                         {VkEscape, kvNone},
                         {VkSpace, kvLoComplete},
                         {VkPrior, kvTopPage},
                         {VkNext, kvBottomPage},
                         {VkEnd, kvBottom},
                         {VkHome, kvTop},
                         {VkLeft, kvWordLeft},
                         {VkRight, kvWordRight},
                         {VkInsert, kvCopy},
                         {'C', kvCopy},
                         {VkDelete, kvCut},
                         {'X', kvCut},
                         {'V', kvPaste},
                         {'D', kvRepeat},
                         {prmGrids::VkQuote, kvRepeat},
                         {'G', kvGoTo},
                         {prmGrids::VkAdd, kvAdd},
                         {prmGrids::VkSubtract, kvSubtract},
                         {VkF2, kvSave},
                         {VkF3, kvFindFirst},
                         {VkF5, kvViewer},
                         {prmGrids::VkF12, kvExecute}};
        made[cmbShiftCtrl] = {
            {VkSpace, kvComplete}, {VkEnd, kvBottom}, {VkHome, kvTop}, {'D', kvRepeat}, {prmGrids::VkQuote, kvRepeat}};
        // An entry of kvNone acts like a missing one, because ProcessKey stops at kvNone either
        // way. All four arrows are named here, so the loop below adds nothing to this table.
        made[cmbAlt] = {{VkReturn, kvProperty},   {VkEscape, kvNone}, {VkPrior, kvNone},      {VkNext, kvNone},
                        {VkEnd, kvNone},          {VkHome, kvNone},   {VkF3, kvNone},         {VkLeft, kvBack},
                        {VkRight, kvForward},     {VkUp, kvScrollUp}, {VkDown, kvScrollDown}, {VkInsert, kvInsertLine},
                        {VkDelete, kvDeleteLine}, {VkF2, kvSelectRow}};
        for (auto& [combination, table] : made) {
            // emplace leaves an existing entry alone. Ctrl+Left therefore stays kvWordLeft, while
            // Ctrl+Down, which the Ctrl table does not name, becomes a plain kvDown with the Ctrl
            // flag set in its action.
            table.emplace(VkDown, kvDown);
            table.emplace(VkUp, kvUp);
            table.emplace(VkLeft, kvLeft);
            table.emplace(VkRight, kvRight);
        }
        return made;
    }();
    // The shared empty table stands in for a combination without one, so callers can search the
    // result without a null check.
    static const TKeyTable none;
    const auto found = tables.find(Combination);
    return found == tables.end() ? none : found->second;
}

} // namespace

namespace prmGrids {

// The three flags are filled in even when no action is found. They travel with the action because
// the table folds several combinations into one event: Shift+Down and Down are both kvDown and
// differ just in action.Shift.
TKeyAction KeyStateToKeyEvent(Word Key, TShiftState Shift) {
    TKeyAction action;
    action.Shift = Shift.Contains(ssShift);
    action.Alt = Shift.Contains(ssAlt);
    action.Ctrl = Shift.Contains(ssCtrl);
    const TKeyTable& table = TableOf(CombinationOf(Shift));
    const auto found = table.find(Key);
    if (found != table.end()) action.Key = found->second;
    return action;
}

// The keypad and quote tests come before the general conversion, which has no code for these keys.
// Both the apostrophe and the double quote map to VkQuote, so the key is recognised with or
// without Shift.
Word VirtualKeyOfQt(int QtKey, bool Keypad) {
    if (Keypad && QtKey == Qt::Key_Plus) return VkAdd;
    if (Keypad && QtKey == Qt::Key_Minus) return VkSubtract;
    if (QtKey == Qt::Key_Apostrophe || QtKey == Qt::Key_QuoteDbl) return VkQuote;
    return tkControls::VirtualKeyOf(QtKey);
}

// Turns a text such as "CTRL+F3" into one number: a modifier bit for each part before the last
// plus, and the key code below them. "CTRL+F3" gives 0x4000 | 0x72 = 0x4072, and "Alt+INS" gives
// 0x8000 | 45 = 0x802D. An unknown modifier or key gives 0, which the menu code also passes for an
// item with no shortcut.
Integer TextToShortCut(std::string_view Text) {
    Integer modifiers = 0;
    std::string key;
    size_t start = 0;
    // The test is <= so that a text ending in a plus gets one more round with an empty last part.
    // That part matches no key, and the result is 0.
    while (start <= Text.size()) {
        const size_t plus = Text.find('+', start);
        std::string part(Text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        for (char& c : part)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The part after the last plus is the key itself, so it is not checked against the
        // modifier names.
        if (plus == std::string_view::npos) {
            key = part;
            break;
        }
        if (part == "CTRL")
            modifiers |= 0x4000;
        else if (part == "ALT")
            modifiers |= 0x8000;
        else if (part == "SHIFT")
            modifiers |= 0x2000;
        else
            return 0;
        start = plus + 1;
    }
    Integer code = 0;
    // The single-character test comes first, so "F" alone is the letter, while "F" followed by
    // digits goes on to the function-key branch.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
        code = key[0];
    else if (key == "INS")
        code = VkInsert;
    else if (key == "DEL")
        code = VkDelete;
    else if (key.size() >= 2 && key[0] == 'F' && std::all_of(key.begin() + 1, key.end(), ::isdigit)) {
        const int number = std::stoi(key.substr(1));
        // Function keys have consecutive codes: F1 is 0x70, so F12 is 0x6F + 12 = 0x7B. A number
        // outside 1 to 24 leaves the code at 0.
        if (number >= 1 && number <= 24) code = 0x6F + number;
    }
    return code == 0 ? 0 : modifiers | code;
}

} // namespace prmGrids

namespace {
// The toolkit's widget passes on only the keys it knows: the numeric pad's
// plus and minus and the quote key reach the grid through this filter, which
// also keeps the modifiers of the key press for the character that follows.
// Tab and Shift+Tab, which Qt would spend on moving the focus to the next
// control, move between the cells of a grid that is typed into: from the
// grid itself and from its in-place editors, which the filter watches too.
class TGridKeyFilter : public QObject {
public:
    explicit TGridKeyFilter(TprmCustomGrid* Grid, Qt::KeyboardModifiers& Modifiers)
        : FGrid(Grid), FModifiers(Modifiers) {}

protected:
    // Returning true stops the event here; false lets the watched widget have it. Tab is tested
    // before the check on the watched object, because it is the one key handled for the editors as
    // well. Other keys typed in an editor pass through and do not touch the stored modifiers.
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        if (Event->type() != QEvent::KeyPress) return QObject::eventFilter(Watched, Event);
        const auto* key = static_cast<QKeyEvent*>(Event);
        if (IsCellTab(*key)) return TabToNextCell(Watched, *key);
        if (Watched != FGrid->Widget()) return false;
        // Stored before any early return below, because KeyPress receives just the text and reads
        // the held modifiers from this field.
        FModifiers = key->modifiers();
        // A key the toolkit can convert will reach KeyDown through the widget. Handling it here
        // too would run its action twice.
        if (tkControls::VirtualKeyOf(key->key()) != 0) return false;
        Word vk = prmGrids::VirtualKeyOfQt(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
        if (vk == 0) return false;
        FGrid->KeyDown(vk, tkControls::ShiftStateOf(key->modifiers()));
        // KeyDown zeroes vk when the key was used up. A plain quote or keypad plus has no action,
        // so vk survives and the event goes on to be typed as a character.
        return vk == 0;
    }

private:
    // Qt reports Shift+Tab as Key_Backtab, hence the two key codes. With Ctrl, Alt or Meta held,
    // Tab is not a cell move and takes its normal path.
    static bool IsCellTab(const QKeyEvent& Key) {
        return (Key.key() == Qt::Key_Tab || Key.key() == Qt::Key_Backtab) &&
               !(Key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }

    // An editor's Tab closes it, keeping what was typed, and moves on as
    // Enter does; the grid's own Tab is its key action. A read-only grid
    // leaves Tab to the focus chain.
    bool TabToNextCell(QObject* Watched, const QKeyEvent& Key) {
        const bool backward = Key.key() == Qt::Key_Backtab || Key.modifiers().testFlag(Qt::ShiftModifier);
        if (Watched != FGrid->Widget()) {
            // CloseEdit answers true even with nothing open, so the check has to be made here:
            // without it, a Tab from a control that is no longer editing would be swallowed.
            if (!FGrid->Editing()) return false;
            (void)FGrid->CloseEdit(true, backward ? gmPrior : gmNext);
            return true;
        }
        if (FGrid->IsReadOnly()) return false;
        if (backward) {
            FGrid->MovePrior();
        } else {
            // Forward Tab goes through KeyDown, so the base class sees the key before kvTab runs
            // MoveNext. Backward Tab has no entry in the Shift table and calls MovePrior directly.
            Word vk = VkTab;
            FGrid->KeyDown(vk, TShiftState{});
        }
        return true;
    }

    TprmCustomGrid* FGrid;
    // A reference to the grid's own FKeyModifiers, which KeyPress reads. The grid has to outlive
    // the filter, and it owns the filter through FKeyFilter.
    Qt::KeyboardModifiers& FModifiers;
};
} // namespace

// Needs the widget to exist; without one nothing is installed and FKeyFilter stays as it was,
// which is why EditCreated tests it before use.
void TprmCustomGrid::InstallKeyFilter() {
    if (Widget() == nullptr) return;
    FKeyFilter = std::make_unique<TGridKeyFilter>(this, FKeyModifiers);
    Widget()->installEventFilter(FKeyFilter.get());
}

// --- key actions --------------------------------------------------------------------------

void TprmCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    // A key pressed in the middle of a drag or resize finishes it as a button release would, so
    // the key's action starts with no capture or scroll timer running.
    if (FCapturing) EndCapture();
    TprmCustomScrollControl::KeyDown(Key, Shift);
    // The base class may use up the key by setting it to 0, and then the grid's own action is
    // skipped.
    if (Key != 0) ProcessKey(Key, Shift);
}

// The key is swallowed when ProcessKeyEvent returns true and has also set the action to kvNone;
// Enter and Tab do this. The other actions run and return false, so their key stays non-zero for
// whoever handles it next.
bool TprmCustomGrid::ProcessKey(Word& Key, TShiftState Shift) {
    TKeyAction action = prmGrids::KeyStateToKeyEvent(Key, Shift);
    if (action.Key == kvNone) return false;
    if (ProcessKeyEvent(action) && action.Key == kvNone) {
        Key = 0;
        return true;
    }
    return false;
}

// No limits are applied here: Up on row 0 asks SetCurCell for row -1. Shift and Ctrl are passed
// along, unlike Home, End, Top and Bottom, which pass false for both.
void TprmCustomGrid::MoveCursorBy(Integer Rows, Integer Cols, const TKeyAction& Action) {
    SetCurCell(FCurRow + Rows, FCurCol + Cols, Action.Shift, Action.Ctrl);
}

bool TprmCustomGrid::ProcessKeyEvent(TKeyAction& Action) {
    // In a right-to-left grid the column indexes grow towards the left, so the Right key has to
    // lower the index for the cursor to move right on screen.
    const Integer toRight = UseRightToLeftAlignment() ? -1 : 1;
    switch (Action.Key) {
    case kvDown:
        MoveCursorBy(1, 0, Action);
        break;
    case kvUp:
        MoveCursorBy(-1, 0, Action);
        break;
    case kvLeft:
        MoveCursorBy(0, -toRight, Action);
        break;
    case kvRight:
        MoveCursorBy(0, toRight, Action);
        break;
    case kvPageUp:
        MoveCursorBy(-GetCompletedRows(), 0, Action);
        break;
    case kvPageDown:
        MoveCursorBy(GetCompletedRows(), 0, Action);
        break;
    case kvHome:
        SetCurCell(FCurRow, 0, false, false);
        break;
    case kvEnd:
        SetCurCell(FCurRow, VisibleCount() - 1, false, false);
        break;
    case kvTop:
        SetCurCell(0, FCurCol, false, false);
        break;
    case kvBottom:
        // An empty grid would give row -1 here; the lower limit makes it row 0.
        SetCurCell(std::max(RowCount() - 1, 0), FCurCol, false, false);
        break;
    case kvReturn:
        // Enter that reaches the grid itself while its editor is open (a key
        // the editor did not see) takes the cell as Enter in the editor does;
        // opening the editor again would put the cell's old text back.
        if (Editing()) {
            (void)CloseEdit(true, gmNext);
            Action.Key = kvNone;
            return true;
        }
        // When the column itself refuses to open, OpenEdit has already moved the cursor on and
        // returns false. FWantReturn then decides whether Enter is still swallowed or left for
        // others.
        if (OpenEdit(eaReturn, 0) || FWantReturn) {
            Action.Key = kvNone;
            return true;
        }
        break;
    case kvEdit:
        OpenEdit(eaReturn, 0);
        break;
    case kvTab:
        // Typed cells are walked by Tab as by Enter (Shift+Tab, which the
        // key filter takes, goes back).
        if (IsReadOnly()) break;
        MoveNext();
        Action.Key = kvNone;
        return true;
    case kvEscape:
        SetFindText({});
        break;
    case kvCopy:
        CopyToClipbord(true, false);
        break;
    case kvPaste:
        PasteFromClipbord();
        break;
    case kvFindFirst:
        DoFindText();
        break;
    case kvFindNext:
        DoFindNext();
        break;
    case kvDelete:
        DeleteCell(FCurRow, CurColIndex());
        break;
    case kvInsertLine:
        InsertRow(FCurRow);
        break;
    case kvDeleteLine:
        DeleteCurrentRow();
        break;
    case kvProperty:
        ShowProperty();
        break;
    case kvScrollUp:
        if (RowsMovable()) DoRowUp();
        break;
    case kvScrollDown:
        if (RowsMovable()) DoRowDown();
        break;
    case kvHiComplete:
        HiComplete();
        break;
    case kvLoComplete:
        LoComplete();
        break;
    case kvRepeat:
        CopyCellDown();
        break;
    case kvAdd:
        RequestAdd(1);
        break;
    case kvSubtract:
        RequestAdd(-1);
        break;
    default:
        break;
    }
    return false;
}

// Opens the editor with the first typed character as its parameter. The text is UTF-8, so it is
// decoded before the first element is taken: the two bytes D8 A7 become the single value 0x627.
// Control characters below 32 are ignored.
void TprmCustomGrid::KeyPress(std::string& Text) {
    TprmCustomScrollControl::KeyPress(Text);
    if (Text.empty()) return;
    const std::u32string chars = QString::fromStdString(Text).toStdU32String();
    if (chars.empty() || chars[0] < 32) return;
    // Shift is left out of the test because it belongs to ordinary typing. With Ctrl, Alt or Meta
    // held the character is part of a command and must not start an edit.
    const Qt::KeyboardModifiers held = FKeyModifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier) return;
    // The text is cleared once an editor has taken the character, so it is not handled a second
    // time. If none opened, the text stays for the caller.
    if (OpenEdit(eaChar, static_cast<Integer>(chars[0]))) Text.clear();
}

// Mirrors the kvReturn action: Enter is wanted if the grid asks for it, if the current cell could
// open an editor, or if one is already open.
bool TprmCustomGrid::WantsReturn() {
    return FWantReturn || CheckCanEdit() || Editing();
}

// --- focus --------------------------------------------------------------------------------

void TprmCustomGrid::DoEnter() {
    TprmCustomScrollControl::DoEnter();
    InvalidateCurrent();
}

// Losing the focus ends a drag or a resize as the release would, except that
// a resize is given up: the column keeps its width, the guides go, the
// auto-scroll timer stops. A grid that no longer sees the release must not
// keep tracking or scrolling on its own.
void TprmCustomGrid::DoExit() {
    TprmCustomScrollControl::DoExit();
    // EndCapture needs the old state to know what to undo, so it is called for either sign of a
    // running drag and resets both itself.
    if (FCapturing || FState != pgsNone) EndCapture(false);
    DoInvalidate(FCurRow, garNormal);
    DoInvalidate(FCurRow, garIndicator);
}

// --- mouse --------------------------------------------------------------------------------

ITimerClock& TprmCustomGrid::Clock() {
    if (FClock != nullptr) return *FClock;
    if (!FQtClock) FQtClock = std::make_unique<TQtTimerClock>();
    return *FQtClock;
}

void TprmCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseDown(Button, Shift, X, Y);
    // An open editor is closed first, with its text accepted, while the current cell is still the
    // edited one. After SetCurCell, CurColumn could name a different column.
    CloseEdit(true, gmNone);
    // Remembered for MouseUp, which reports a click if the release lands on the same row, column
    // and area.
    FClkInfo = XYToCellInfo(X, Y);
    FClkCol = InColWidth(X, Y);
    if (FClkCol != -1) {
        const TRect band = GetColRect(FClkCol);
        const bool rtl = UseRightToLeftAlignment();
        // FStartX is the edge being dragged and FColX the edge that stays put; right-to-left swaps
        // them. Capture begins at FStartX and not at the mouse, so a press that never moves gives
        // a change of 0 even if it was 2 pixels off the edge.
        FStartX = rtl ? band.Left : band.Right;
        FColX = rtl ? band.Right : band.Left;
        FState = pgsResizeCol;
        BeginCapture(FStartX, Y);
        return;
    }
    const Integer row = YToRow(Y);
    const Integer col = XToCol(X);
    if (row == -1 || col == -1) return;
    // The second press of a double click opens the editor and starts no drag, so small movements
    // afterwards do not move the cursor away from the cell.
    if (Shift.Contains(ssDouble)) {
        FState = pgsNone;
        OpenEdit(eaMouse, X);
        return;
    }
    FState = pgsDrag;
    BeginCapture(X, Y);
    SetCurCell(row, col, Shift.Contains(ssShift), Shift.Contains(ssCtrl));
    if (TprmGridCell* cell = CurCell()) cell->MouseDown(Button, Shift, X, Y);
}

// FState must be set before this call, because it decides what is tracked. For a resize two guides
// are drawn, one at the moving edge and one at the fixed edge.
void TprmCustomGrid::BeginCapture(Integer X, Integer Y) {
    FCapturing = true;
    if (FState == pgsDrag) {
        FOldX = X;
        FOldY = Y;
    } else if (FState == pgsResizeCol) {
        FOldX = X;
        DrawColSizeLine(X);
        DrawColSizeLine(FColX);
    }
}

// Ends whichever action FState names and clears the tracking fields; with no action running it
// just resets them. Apply matters for a resize alone, where false leaves the column width
// unchanged.
void TprmCustomGrid::EndCapture(bool Apply) {
    if (FState == pgsDrag) {
        Clock().Stop(ScrollTimerId);
        FScrollTimer = false;
    } else if (FState == pgsResizeCol) {
        // Drawing a guide a second time at the same X removes it, so these two calls must use the
        // positions last drawn. MouseMove keeps FOldX equal to the moving guide for this reason.
        DrawColSizeLine(FOldX);
        DrawColSizeLine(FColX);
        // The change is the distance from the starting edge to the last tracked point: from 200 to
        // 230 it is 30. This has to run before FClkCol is reset, since CalcNewWidth takes its
        // column from there.
        if (Apply) CalcNewWidth(static_cast<int16_t>(FOldX - FStartX));
    }
    FState = pgsNone;
    FClkCol = -1;
    FCapturing = false;
}

void TprmCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseMove(Shift, X, Y);
    switch (FState) {
    case pgsNone: {
        if (Widget() != nullptr) {
            if (InColWidth(X, Y) != -1)
                Widget()->setCursor(Qt::SplitHCursor);
            else
                Widget()->unsetCursor();
        }
        if (XYToGridArea(X, Y) != garNormal) break;
        const Integer row = YToRow(Y);
        const Integer col = XToCol(X);
        TprmCustomColumn* column = col >= 0 ? GetVisibleColumns().Column(col) : nullptr;
        // XToCol counts visible columns, while the cells are addressed by the column's own index.
        // With a hidden column in between the two differ, so the index is taken from the column
        // object.
        SetOverCell(row >= 0 && column != nullptr ? FColumns->GetCells(row, column->GetIndex()) : nullptr);
        break;
    }
    case pgsDrag:
        if (!Shift.Contains(ssLeft)) break;
        FOldX = X;
        FOldY = Y;
        // The first move of a drag just starts the timer; later moves update the cursor through
        // ProcessScrollTimer. The flag keeps a second timer from being started.
        if (FScrollTimer) {
            ProcessScrollTimer();
        } else {
            FScrollTimer = true;
            Clock().Start(ScrollTimerId, ScrollTimerInterval, [this] {
                if (FState != pgsDrag) return;
                // While the mouse is held still outside the rows no move events arrive, so each
                // tick repeats the last point. ssLeft is supplied because the drag branch ignores
                // moves without it. Inside the rows the tick does nothing, as real moves are
                // enough there.
                if (!prmGrids::PtInRect(RowsRect(), FOldX, FOldY)) MouseMove(TShiftState{ssLeft}, FOldX, FOldY);
            });
        }
        break;
    case pgsResizeCol:
        DrawColSizeLine(FOldX);
        FOldX = X;
        DrawColSizeLine(X);
        break;
    default:
        break;
    }
}

// The last tracked point stands for the mouse: the timer has no other.
void TprmCustomGrid::ProcessScrollTimer() {
    const TRect rows = RowsRect();
    if (prmGrids::PtInRect(rows, FOldX, FOldY)) {
        const Integer row = YToRow(FOldY);
        const Integer col = XToCol(FOldX);
        if (row != -1 && col != -1) SetCurCell(row, col, false, false);
    } else if (FOldY < rows.Top) {
        MoveUp();
    } else if (FOldY >= rows.Bottom) {
        MoveDown();
    }
}

void TprmCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TprmCustomScrollControl::MouseUp(Button, Shift, X, Y);
    // Runs for every button and before the click is reported, so click handlers see the grid with
    // no drag or resize in progress.
    EndCapture();
    if (Button != mbLeft) return;
    const TGridCellInfo info = XYToCellInfo(X, Y);
    if (info.Row == FClkInfo.Row && info.Col == FClkInfo.Col && info.Area == FClkInfo.Area)
        DoClickArea(info.Row, info.Col, info.Area, {X, Y});
}

// Returns the visible index of the column whose trailing edge is within 2 pixels of X, or -1. With
// an edge at 180 between columns 3 and 4, X = 178 lies in column 3 and matches its trailing edge;
// X = 182 lies in column 4, matches its leading edge and also gives 3.
Integer TprmCustomGrid::InColWidth(Integer X, Integer Y) {
    if (!FAllowResize || XYToGridArea(X, Y) != garHeader) return -1;
    const Integer col = XToCol(X);
    const Integer left = GetLeftIndex();
    if (col == -1 || col < left) return -1;
    const TRect band = GetColRect(col);
    if (prmGrids::IsEmptyRect(band)) return -1;
    const bool rtl = UseRightToLeftAlignment();
    const Integer trailing = rtl ? band.Left : band.Right;
    const Integer leading = rtl ? band.Right : band.Left;
    if (std::abs(X - trailing) < 3) return col;
    // The first column on view is excluded, since the column before it is not on screen to be
    // resized.
    if (col > left && std::abs(X - leading) < 3) return col - 1;
    return -1;
}

void TprmCustomGrid::CalcNewWidth(Integer Delta) {
    TprmColumnsList& visible = GetVisibleColumns();
    if (Delta == 0 || FClkCol < 0 || FClkCol >= visible.Count()) return;
    TprmCustomColumn* column = visible.Column(FClkCol);
    const bool rtl = UseRightToLeftAlignment();
    if (FFullWidth) {
        const Integer width = RowsRect().Width();
        if (width <= 0 || FClkCol == visible.Count() - 1) return;
        TprmCustomColumn* next = visible.Column(FClkCol + 1);
        // In full-width mode column widths are shares of the total, so pixels are converted first:
        // 30 pixels in a 600-pixel area with a width sum of 1000 make 50 units.
        Integer units = tkGraphics::MulDiv(Delta, visible.SumWidth(), width);
        if (rtl) units = -units;
        const Integer newWidth = column->Width() + units;
        const Integer nextWidth = next->Width() - units;
        // What one column gains the next one loses, so the sum stays the same. If either would end
        // at 10 or less, neither changes. The last column has no neighbour to trade with and was
        // turned away above.
        if (newWidth > 10 && nextWidth > 10) {
            column->SetWidth(newWidth);
            next->SetWidth(nextWidth);
        }
    } else {
        // Here widths are plain pixels and change alone, with 10 as the floor: width 80 with a
        // change of -75 becomes 10. Right-to-left negates the change because dragging the left
        // edge leftwards makes the column wider.
        column->SetWidth(std::max(column->Width() + (rtl ? -Delta : Delta), 10));
    }
    UpdateScrollBars();
}

// Notifies on a change of cell, not on each mouse move. The field is set before the handlers run,
// so a nested call with the same cell returns at once.
void TprmCustomGrid::SetOverCell(TprmGridCell* Cell) {
    if (Cell == FOverCell) return;
    FOverCell = Cell;
    DoOverCellChanged();
    if (OnOverChanged) OnOverChanged(this, Cell != nullptr ? Cell->CellCol() : nullptr, Cell);
}

// Turns indexes into objects, with null for a row below 0 or a column outside the visible list.
// OnClickArea fires first, for any area, and may receive those nulls. The header, footer,
// indicator and fringe handlers are skipped when their object is null.
void TprmCustomGrid::DoClickArea(Integer Row, Integer Col, TGridArea Area, TPoint Point) {
    TprmRow* rowObject = Row >= 0 ? FColumns->GetRows(Row) : nullptr;
    TprmColumnsList& visible = GetVisibleColumns();
    TprmCustomColumn* column = Col >= 0 && Col < visible.Count() ? visible.Column(Col) : nullptr;
    if (OnClickArea) OnClickArea(this, Row, Col, Area, rowObject, column);
    switch (Area) {
    case garNormal:
        DoNormalClick(Row, rowObject, Col, column, Point);
        break;
    case garHeader:
        if (column != nullptr) HeaderClick(Col, column, Point);
        break;
    case garFooter:
        if (column != nullptr) DoFooterClick(Col, column, Point);
        break;
    case garIndicator:
        if (rowObject != nullptr) {
            DoIndicatorClick(Row, rowObject, Point);
            if (OnClickRowIndicator) OnClickRowIndicator(this, Row, rowObject);
        }
        break;
    case garFringe:
        if (column != nullptr) DoFringeClick(Col, column, Point);
        break;
    default:
        break;
    }
}

void TprmCustomGrid::HeaderClick(Integer Col, TprmCustomColumn* Column, TPoint Point) {
    if (Column->IsHeaderMenu() && prmGrids::PtInRect(Column->HeaderMenuRect(HeaderCell(Col)), Point.X, Point.Y)) {
        TMenuHolder* holder = prmEngines::MenuHolder();
        // The menu holder is shared with the context menu, so earlier items must be cleared before
        // the column adds its own.
        holder->Clear();
        Column->BuildMenu();
        holder->Popup(this, Point.X, Point.Y);
    }
    // Runs whether or not the menu was shown, so DoHeaderClick also receives clicks on the menu
    // spot.
    DoHeaderClick(Col, Column, Point);
}

// --- editing ------------------------------------------------------------------------------

bool TprmCustomGrid::CheckCanEdit() {
    TprmCustomColumn* column = CurColumn();
    if (column == nullptr || !column->CellClass()) return false;
    if (IsReadOnly() && !column->OverrideReadOnly()) return false;
    if (FSolid && FCurRow >= RowCount()) return false;
    if (FColumns->GetIsLocked(FCurRow)) return false;
    return CanEdit(FCurRow, column->VisibleIndex());
}

// Parameter depends on the action: the character code for eaChar, the mouse X for eaMouse, 0 for
// eaReturn. The result is false both when editing is not allowed, which leaves the cursor alone,
// and when the column declines, which moves it to the next cell.
bool TprmCustomGrid::OpenEdit(TprmEditAction Action, Integer Parameter) {
    if (!CheckCanEdit()) return false;
    // The row is made active before the column is asked to open its editor, so both work on the
    // cursor's row.
    SetActiveRow(FCurRow);
    DoBeforeEdit(Action, Parameter);
    TprmCustomColumn* column = CurColumn();
    const bool opened = column->OpenEdit(Action, Parameter);
    InvalidateCurrent();
    if (!opened)
        MoveNext();
    else if (OnOpenEdit)
        OnOpenEdit(this, column);
    return opened;
}

bool TprmCustomGrid::Editing() {
    const TprmCustomColumn* column = CurColumn();
    return column != nullptr && column->Editing();
}

// Returns true on every path, also when no editor was open, so the result does not tell whether
// one was closed.
bool TprmCustomGrid::CloseEdit(bool Accept, TGridMove Move) {
    if (!Editing()) return true;
    // Kept from before the move: afterwards CurColumn may be another column, while DoCloseEdit has
    // to be given the one that was edited.
    TprmCustomColumn* column = CurColumn();
    column->CloseEdit(Accept);
    // Every move except gmNoFocus brings the focus back to the grid. gmNone therefore means "stay
    // on this cell", not "leave the focus alone".
    if (Move != gmNoFocus) SetFocus();
    switch (Move) {
    case gmNext:
        MoveNext();
        break;
    case gmPrior:
        MovePrior();
        break;
    case gmDown:
        MoveDown();
        break;
    case gmUp:
        MoveUp();
        break;
    default:
        break;
    }
    DoCloseEdit(column, Accept, Move);
    return true;
}

void TprmCustomGrid::EditCreated(TprmCustomColumn* Column, TWinControl* Editor) {
    // The editor gets the same filter as the grid, so Tab typed in it reaches TabToNextCell and
    // does not move the focus to the next control.
    if (FKeyFilter && Editor != nullptr && Editor->Widget() != nullptr)
        Editor->Widget()->installEventFilter(FKeyFilter.get());
    DoEditCreated(Column, Editor);
}

void TprmCustomGrid::SetEditToFree(std::unique_ptr<TWinControl> Editor) {
    if (Editor == nullptr) return;
    Editor->SetVisible(false);
    // The editor is hidden but kept alive, since a close can come from inside its own key event,
    // as with Tab, and deleting a widget there would pull it from under its caller. Storing it
    // destroys the one held before.
    FEditToFree = std::move(Editor);
}

// --- cursor moves -------------------------------------------------------------------------

void TprmCustomGrid::MoveNext() {
    const Integer count = VisibleCount();
    if (count == 0) return;
    // Vertical mode goes down the column. On the last row this test fails and the sideways rules
    // below take over.
    if (FMoveVertical && FCurRow < FRows - 1) {
        // Every SetCurCell in these moves passes false for Shift and Ctrl, so they do not carry a
        // held key the way the arrow keys do.
        SetCurCell(FCurRow + 1, FCurCol, false, false);
    } else if (FCurCol >= count - 1 || (FReturnColumns > 0 && FCurCol >= FReturnColumns - 1)) {
        if (FCurRow >= FRows - 1) return;
        SetCurCell(FCurRow + 1, 0, false, false);
    } else {
        SetCurCell(FCurRow, FCurCol + 1, false, false);
    }
    TprmColumnsList& visible = GetVisibleColumns();
    if (FCurCol < 0 || FCurCol >= visible.Count() || !visible.Column(FCurCol)->ReadOnly()) return;
    // If the move landed on a read-only column, the search goes on to the right within the same
    // row. With columns 2 and 3 read-only, a step from 1 lands on 2 and ends on 4. If no writable
    // column follows, the cursor stays on the read-only one.
    for (Integer col = FCurCol + 1; col < visible.Count(); ++col)
        if (!visible.Column(col)->ReadOnly()) {
            SetCurCell(FCurRow, col, false, false);
            return;
        }
}

// Steps back one cell, going from column 0 to the last column of the row above. Unlike MoveNext it
// does not pass over read-only columns, and at the first cell it does nothing.
void TprmCustomGrid::MovePrior() {
    if (FCurCol > 0)
        SetCurCell(FCurRow, FCurCol - 1, false, false);
    else if (FCurRow > 0)
        SetCurCell(FCurRow - 1, VisibleCount() - 1, false, false);
}

void TprmCustomGrid::MoveDown() {
    if (FCurRow < FRows - 1) SetCurCell(FCurRow + 1, FCurCol, false, false);
}

void TprmCustomGrid::MoveUp() {
    if (FCurRow > 0) SetCurCell(FCurRow - 1, FCurCol, false, false);
}

// The rows trade places first and the cursor follows, so it stays on the same data and repeated
// calls keep carrying that row. This and the three methods below do not test RowsMovable; the key
// actions and the menu do so before calling.
void TprmCustomGrid::DoRowUp() {
    if (FCurRow <= 0) return;
    FColumns->SwapRows(FCurRow, FCurRow - 1);
    MoveUp();
}

void TprmCustomGrid::DoRowDown() {
    if (FCurRow >= RowCount() - 1) return;
    FColumns->SwapRows(FCurRow, FCurRow + 1);
    MoveDown();
}

// Next to the top a swap is enough; from further down MoveRow is used. Either way the cursor goes
// to row 0 with the row.
void TprmCustomGrid::DoRowFirst() {
    if (FCurRow <= 0) return;
    if (FCurRow == 1)
        FColumns->SwapRows(1, 0);
    else
        FColumns->MoveRow(FCurRow, 0);
    SetCurCell(0, FCurCol, false, false);
}

void TprmCustomGrid::DoRowLast() {
    // Compared with RowCount, so a cursor at or past the last counted row is left alone and
    // nothing moves.
    const Integer last = RowCount() - 1;
    if (FCurRow >= last) return;
    if (FCurRow == last - 1)
        FColumns->SwapRows(FCurRow, last);
    else
        FColumns->MoveRow(FCurRow, last);
    SetCurCell(last, FCurCol, false, false);
}

void TprmCustomGrid::HiComplete() {
    if (CanEdit(FCurRow, FCurCol)) DoHiComplete();
}

void TprmCustomGrid::LoComplete() {
    if (CanEdit(FCurRow, FCurCol)) DoLoComplete();
}

void TprmCustomGrid::RequestAdd(Integer Delta) {
    if (CanEdit(FCurRow, FCurCol)) DoRequestAdd(Delta);
}

void TprmCustomGrid::CopyCellDown() {
    TprmCustomColumn* column = CurColumn();
    // Row 0 has no row above to copy from. These refusals return before the cursor move at the
    // end, so a refused copy leaves the cursor in place.
    if (FReadOnly || column == nullptr || column->ReadOnly() || FCurRow == 0) return;
    // Read without making: a row above with no cell there copies nothing.
    if (const TprmGridCell* source = FColumns->GetCells(FCurRow - 1, column->GetIndex())) {
        // The row must be active before ActiveCell is asked for the target, otherwise the copy
        // could go to a cell of another row.
        SetActiveRow(FCurRow);
        if (TprmGridCell* target = column->ActiveCell()) {
            target->CopyCell(source);
            CellChanged(column, target);
            SetModified(true);
        }
    }
    // The cursor moves on even if there was nothing to copy. Without Shift, repeated presses fill
    // a column: on row 5 the cell takes row 4's content and the cursor goes to row 6, where the
    // next press copies row 5. With Shift held it goes across the row.
    if (prmUtils::IsKeyState(VkShiftKey))
        MoveNext();
    else
        MoveDown();
}

// --- context menu -------------------------------------------------------------------------

void TprmCustomGrid::DoBuildMenu(TPoint& MousePos, bool& Handled) {
    TprmCustomScrollControl::DoBuildMenu(MousePos, Handled);
    // Cleared after the base class has run, so the menu holds just what BuildGridMenu adds.
    // Showing it is a separate step, ShowBuildMenu, which relies on the holder still being filled.
    prmEngines::MenuHolder()->Clear();
    BuildGridMenu();
    Handled = true;
}

void TprmCustomGrid::ShowBuildMenu(TPoint MousePos) {
    prmEngines::MenuHolder()->Popup(this, MousePos.X, MousePos.Y);
}

void TprmCustomGrid::BuildGridMenu() {
    TMenuHolder* holder = prmEngines::MenuHolder();
    // The action is moved into the stored callback, which outlives this method. The callbacks
    // capture the grid and read FCurRow when the item is chosen, not when the menu is built, so
    // the grid must still exist then.
    const auto add = [&](const std::string& Caption, std::function<void()> Action, const char* ShortCut) {
        holder->AddMenuItem(
            Caption, [Action = std::move(Action)](TObject*) { Action(); }, {}, "Edit", false, 0,
            ShortCut ? prmGrids::TextToShortCut(ShortCut) : 0);
    };
    // This submenu must come first: the items below are placed in it by its name, "Edit". Captions
    // are written as UTF-8 bytes, with the readable text in the comment after each.
    holder->AddSubMenuItem("\xD8\xAA\xD8\xAD\xD8\xB1\xD9\x8A\xD8\xB1", "Edit", {}); // تحرير
    add(
        "\xD8\xA7\xD8\xB6\xD8\xA7\xD9\x81\xD8\xA9", [this] { InsertRow(FCurRow); }, "Alt+INS"); // اضافة
    add(
        "\xD8\xAD\xD8\xB0\xD9\x81", [this] { DeleteRow(FCurRow); }, "ALT+DEL"); // حذف
    // The four row moves are offered under the same condition as the Alt+Up and Alt+Down keys,
    // since the methods they call do not check it.
    if (RowsMovable()) {
        holder->AddMenuItem("-", "Edit");
        add(
            "\xD8\xB1\xD9\x81\xD8\xB9 \xD9\x84\xD9\x84\xD9\x85\xD9\x82\xD8\xAF\xD9\x85\xD8\xA9",
            [this] { DoRowFirst(); },
            nullptr); // رفع للمقدمة
        add(
            "\xD8\xB1\xD9\x81\xD8\xB9 \xD9\x84\xD9\x84\xD8\xA7\xD8\xB9\xD9\x84\xD9\x89", [this] { DoRowUp(); },
            nullptr); // رفع للاعلى
        add(
            "\xD8\xA7\xD9\x86\xD8\xB2\xD8\xA7\xD9\x84 \xD9\x84\xD9\x84\xD8\xA7\xD8\xB3\xD9\x81\xD9\x84",
            [this] { DoRowDown(); },
            nullptr); // انزال للاسفل
        add(
            "\xD8\xA7\xD9\x86\xD8\xB2\xD8\xA7\xD9\x84 \xD9\x84\xD9\x84\xD8\xA7\xD8\xAE\xD9\x8A\xD8\xB1",
            [this] { DoRowLast(); },
            nullptr); // انزال للاخير
    }
    holder->AddMenuItem("-", "Edit");
    add(
        "\xD9\x86\xD8\xB3\xD8\xAE", [this] { CopyToClipbord(true, false); }, "CTRL+C"); // نسخ
    add(
        "\xD9\x86\xD8\xB3\xD8\xAE \xD8\xA7\xD9\x84\xD9\x83\xD9\x84", [this] { CopyToClipbord(false, false); },
        nullptr); // نسخ الكل
    add(
        "\xD9\x86\xD8\xB3\xD8\xAE \xD8\xA7\xD9\x84\xD9\x83\xD9\x84 \xD9\x83\xD9\x86\xD8\xB5",
        [this] { CopyToClipbord(true, true); },
        nullptr); // نسخ الكل كنص
    add(
        "\xD9\x84\xD8\xB5\xD9\x82", [this] { PasteFromClipbord(); }, nullptr); // لصق
    holder->AddMenuItem("-", "Edit");
    add(
        "\xD8\xA8\xD8\xAD\xD8\xAB", [this] { DoFindText(); }, "CTRL+F3"); // بحث
    if (FAllowProperties) {
        holder->AddMenuItem("-", "");
        holder->AddMenuItem(
            "\xD8\xAE\xD8\xB5\xD8\xA7\xD8\xA6\xD8\xB5", [this](TObject*) { ShowProperty(); }, {}, {}, false, 0,
            0); // خصائص
    }
    // The current column adds its own entries last, after the grid's. With no current column the
    // menu has the grid's items alone.
    if (TprmCustomColumn* column = CurColumn()) column->BuildMenu();
}
