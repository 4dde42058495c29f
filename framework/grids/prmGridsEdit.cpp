// In-place editing through controls: the control column that makes, fills,
// places and releases an editor over its active cell, the light text editor
// TinpEdit and the standard text column that uses it.

#include "framework/grids/prmGrids.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace {
// Windows virtual key codes, which is what KeyDown receives in Key.
constexpr Word VkReturn = 13, VkEscape = 27, VkUp = 38, VkDown = 40;

// Types the character into the edit as the user would have, so that the
// edit's own key handling sees it.
void TypeCharacter(TCustomEdit& Edit, Integer Code) {
    if (Edit.LineEdit() == nullptr) return;
    const char32_t code = static_cast<char32_t>(Code);
    // The event carries the text without a real key code, so the line edit inserts it as typed
    // text. A code above 0xFFFF becomes two UTF-16 units in the string. sendEvent delivers before
    // it returns, which is why the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&code, 1));
    QCoreApplication::sendEvent(Edit.LineEdit(), &press);
}
} // namespace

// --- the control column -------------------------------------------------------------------

TprmControlColumn::~TprmControlColumn() {
    FEditControl.reset();
}

// Makes the editor once and returns the same one until DoFreeEdit gives it away. It stays hidden
// until ShowEdit has placed it. EditCreated is called last, when the control already has its
// parent and reading direction.
TWinControl* TprmControlColumn::CreateEdit() {
    if (FEditControl) return FEditControl.get();
    std::unique_ptr<TWinControl> control = DoCreateEdit();
    if (!control) return nullptr;
    FEditControl = std::move(control);
    if (TprmCustomGrid* grid = Grid()) {
        FEditControl->SetParent(grid);
        FEditControl->SetBiDiMode(grid->BiDiMode());
        FEditControl->SetVisible(false);
        grid->EditCreated(this, FEditControl.get());
    }
    return FEditControl.get();
}

bool TprmControlColumn::DoOpenEdit(TprmEditAction Action, Integer Parameter) {
    CreateEdit();
    return DoOpenControlEdit(Action, Parameter);
}

// The cast gives null both when no editor was made and when it is not a text edit, and either way
// the cell does not open. A column with another kind of control needs its own version of this
// step.
bool TprmControlColumn::DoOpenControlEdit(TprmEditAction Action, Integer Parameter) {
    auto* edit = dynamic_cast<TCustomEdit*>(FEditControl.get());
    return edit != nullptr && OpenCustomEdit(Action, Parameter, *edit);
}

// The three ways in differ in what happens to the old text: a typed character replaces it, Return
// keeps it selected, and a click keeps it with the caret at the mouse. Other actions return false
// before anything is shown.
bool TprmControlColumn::OpenCustomEdit(TprmEditAction Action, Integer Parameter, TCustomEdit& Edit) {
    switch (Action) {
    case eaChar:
        Edit.SetText({});
        ShowEdit();
        // The editor has to be visible and focused before the character is sent, and empty so that
        // the character starts a new value.
        TypeCharacter(Edit, Parameter);
        return true;
    case eaReturn:
        Edit.SetText(InnerText());
        ShowEdit();
        Edit.SelectAll();
        return true;
    case eaMouse: {
        Edit.SetText(InnerText());
        ShowEdit();
        // The caret where the user clicked: the character at that point of the edit.
        Integer x = Parameter;
        if (TprmCustomGrid* grid = Grid()) x += grid->ClientRectInWindow().Left;
        // From grid to editor coordinates: a click at 120 with the client area at 2 and the editor
        // at 101 gives 120 + 2 - 101 = 21. A click left of the editor counts as 0.
        x = std::max(x - Edit.Left(), 0);
        const Integer index = Edit.LineEdit() ? Edit.LineEdit()->cursorPositionAt(QPoint(x, Edit.Height() / 2)) : 0;
        Edit.SetSelLength(0);
        Edit.SetSelStart(index);
        return true;
    }
    default:
        return false;
    }
}

void TprmControlColumn::ShowEdit() {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr || !FEditControl) return;
    TRect r = ActiveCellRect();
    FEditControl->SetColor(grid->GetCellColor());
    FEditControl->Font().SetColor(grid->Font().Color());
    // The editor sits just inside the cell so that the grid lines stay visible. A cell of 100, 40,
    // 180, 60 shrinks to 102, 41, 178, 59, and the shift, left to right, makes it 101 to 177
    // across.
    r = prmGrids::InflatedRect(r, -2, -1);
    r.Offset(UseRightToLeftAlignment() ? 1 : -1, 0);
    const TRect client = grid->ClientRectInWindow();
    r.Offset(client.Left, client.Top);
    FEditControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FEditControl->SetVisible(true);
    if (FEditControl->Widget() != nullptr) FEditControl->Widget()->raise();
    FEditControl->SetFocus();
}

bool TprmControlColumn::Editing() const {
    return FEditControl && FEditControl->Visible();
}

// The release runs from a destructor, so it follows DoAcceptEdit, which still needs the control to
// read its text, and happens even if accepting throws. A cancelled edit only repaints the cell
// with its old value.
bool TprmControlColumn::CloseEdit(bool Accept) {
    struct TRelease {
        TprmControlColumn& Column;
        ~TRelease() { Column.DoFreeEdit(); }
    } release{*this};
    if (Accept) {
        DoAcceptEdit();
    } else if (TprmCustomGrid* grid = Grid()) {
        grid->DoInvalidate(grid->ActiveRow(), VisibleIndex());
    }
    return true;
}

void TprmControlColumn::DoFreeEdit() {
    if (!FEditControl) return;
    // A released editor reports nothing more: hiding it moves the focus.
    if (auto* inplace = dynamic_cast<TinpEdit*>(FEditControl.get())) inplace->Inplacer = nullptr;
    if (auto* edit = dynamic_cast<TprmCustomEdit*>(FEditControl.get())) edit->SetInplacer(nullptr);
    // The grid takes over the control instead of it being destroyed here, because a close may come
    // from one of the editor's own handlers, such as KeyDown, which is still running.
    if (TprmCustomGrid* grid = Grid())
        grid->SetEditToFree(std::move(FEditControl));
    else
        FEditControl.reset();
}

// Translates the editor's wish into a grid move. Only imovCancel discards the text. Left and right
// accept it without moving the cursor.
void TprmControlColumn::RequestInplaceMove(TInplaceMove Move) {
    TprmCustomGrid* grid = Grid();
    if (grid == nullptr) return;
    switch (Move) {
    case imovLeft:
    case imovRight:
        grid->CloseEdit(true, gmNone);
        break;
    case imovUp:
        grid->CloseEdit(true, gmUp);
        break;
    case imovDown:
        grid->CloseEdit(true, gmDown);
        break;
    case imovExit:
        grid->CloseEdit(true, gmNoFocus);
        break;
    case imovCancel:
        grid->CloseEdit(false, gmNone);
        break;
    case imovAccept:
        grid->CloseEdit(true, gmNext);
        break;
    default:
        break;
    }
}

// --- the light editor ---------------------------------------------------------------------

TinpEdit::TinpEdit() {
    SetNCInsets({});
}

void TinpEdit::BiDiModeChanged() {
    TCustomEdit::BiDiModeChanged();
    SetTextAlignment(UseRightToLeftAlignment() ? taRightJustify : taLeftJustify);
}

// Only unmodified keys leave the editor; with Shift, Alt or Ctrl they remain with the edit. Key is
// cleared before InplaceMove, which may close and release this editor, and nothing of the editor
// is touched after the call.
void TinpEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    if (Inplacer == nullptr || Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return;
    switch (Key) {
    case VkReturn:
        Key = 0;
        Inplacer->InplaceMove(imovAccept);
        break;
    case VkEscape:
        Key = 0;
        Inplacer->InplaceMove(imovCancel);
        break;
    case VkUp:
        Key = 0;
        Inplacer->InplaceMove(imovUp);
        break;
    case VkDown:
        Key = 0;
        Inplacer->InplaceMove(imovDown);
        break;
    default:
        break;
    }
}

// Return and Escape have been dealt with in KeyDown. Their characters are dropped here so that
// they neither end up in the text nor reach the inherited handling.
void TinpEdit::KeyPress(std::string& Text) {
    if (Text == "\r" || Text == "\n" || Text == "\x1b") {
        Text.clear();
        return;
    }
    TCustomEdit::KeyPress(Text);
}

// Losing the focus asks for imovExit, which RequestInplaceMove turns into an accepting close.
// DoFreeEdit clears Inplacer beforehand, so a close already under way does not start a second one.
void TinpEdit::DoExit() {
    TCustomEdit::DoExit();
    if (Inplacer != nullptr) Inplacer->InplaceMove(imovExit);
}

// --- the standard column ------------------------------------------------------------------

std::unique_ptr<TWinControl> TprmStdColumn::DoCreateEdit() {
    auto edit = std::make_unique<TinpEdit>();
    // A plain back reference, not ownership; DoFreeEdit clears it when the column lets the editor
    // go.
    edit->Inplacer = this;
    return edit;
}

void TprmStdColumn::DoAcceptEdit() {
    if (auto* edit = dynamic_cast<TEdit*>(EditControl())) SetAsString(edit->Text());
}
