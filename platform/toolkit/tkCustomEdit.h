#pragma once

// The custom edit: the single-line edit with selection, read-only state,
// alignment, text margins, clipboard and undo, and the key, mouse, focus and
// change events a descendant overrides. A frame (NCInsets) is kept inside the
// widget: the text is inset by it, PaintNC paints it over the line edit, and
// presses on it go to NCMouseDown / NCMouseUp / NCDblClick with the code
// NCHitTest answers.

#include "platform/toolkit/tkStdCtrls.h"
#include "platform/toolkit/tkTimerClock.h"

#include <string>

class QWidget;

class TCustomEdit : public TEdit {
public:
    TCustomEdit();
    ~TCustomEdit() override;
    std::string ClassName() const override { return "TCustomEdit"; }

    bool ReadOnly() const;
    void SetReadOnly(bool Value);
    TAlignment TextAlignment() const { return FTextAlignment; }
    void SetTextAlignment(TAlignment Value);
    Integer SelStart() const;
    void SetSelStart(Integer Value);
    Integer SelLength() const;
    void SetSelLength(Integer Value);
    std::string SelText() const;
    // Removes the selection, the caret at the end.
    void Deselect();
    // The text's distance to the client area's left and right edges.
    void SetMargins(Integer Left, Integer Right);
    // The user's Ctrl+X, Ctrl+V and Ctrl+Z come here too.
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    virtual void Undo();
    bool CanUndo() const;

    // The clock the edit's timers run on (the Qt event loop unless set; not owned).
    ITimerClock& Clock();
    void SetClock(ITimerClock* Value) { FClock = Value; }

    // Event entry points of the widget; public so that the widget and tests
    // reach them. A key zeroed by KeyDown, or a text emptied by KeyPress, is
    // swallowed, a text changed by it is typed in place of the key's;
    // AfterChar follows a typed character the edit handled.
    virtual void KeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}
    virtual void KeyPress(std::string& /*Text*/) {}
    virtual void AfterChar(const std::string& /*Text*/) {}
    // The line edit has handled a key that typed nothing (an arrow, Home ...).
    virtual void AfterKey(Word /*Key*/) {}
    virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, Integer /*X*/, Integer /*Y*/) {}
    virtual bool DoMouseWheel(TShiftState /*Shift*/, Integer /*WheelDelta*/) { return false; }
    // The mouse left the widget.
    virtual void MouseLeave() {}
    virtual void DoEnter() {}
    virtual void DoExit() {}
    // Fires OnChange.
    virtual void Change();
    virtual void Resize() {}
    // Window coordinates; HTCLIENT lets the line edit have the press.
    virtual Integer NCHitTest(Integer /*X*/, Integer /*Y*/) { return HTCLIENT; }
    virtual void NCMouseDown(TMouseButton /*Button*/, Integer /*HitCode*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void NCMouseUp(TMouseButton /*Button*/, Integer /*HitCode*/, Integer /*X*/, Integer /*Y*/) {}
    virtual void NCDblClick(Integer /*HitCode*/, Integer /*X*/, Integer /*Y*/) {}
    // The focus leaves for Receiving (nullptr: a window outside the
    // application); runs before DoExit.
    virtual void KillFocus(QWidget* /*Receiving*/) {}
    // Whether Enter and Escape go to the edit rather than to the form's
    // default and cancel buttons.
    virtual bool WantsAllKeys() const { return false; }
    // The tooltip shown over the edit; its Hint unless a descendant says
    // otherwise. An empty text shows none.
    virtual std::string HintText() const { return Hint(); }

protected:
    void ClientAreaChanged() override;
    void BiDiModeChanged() override;

private:
    void ApplyMargins();
    void ApplyAlignment();
    // The line edit's reading direction: the edit's, or left to right while
    // its text is a number.
    void ApplyReading();

    TAlignment FTextAlignment = taLeftJustify;
    Integer FMarginLeft = 0;
    Integer FMarginRight = 0;
    ITimerClock* FClock = nullptr;
    TQtTimerClock FQtClock;
};
