/*
 * Turns the Qt events of a line edit into calls on overridable methods, so that a descendant can
 * change, refuse or follow the user's input. TEditWidget receives the events and calls its owner,
 * a TCustomEdit, before or after QLineEdit's own handling; that order decides whether the owner
 * can stop the default or only react to it. In the other direction, TCustomEdit's methods work on
 * the QLineEdit that LineEdit() answers, and do nothing or answer an empty value when there is
 * none. Alignment and margins are also stored here, so that they can be applied again when the
 * reading direction or the frame changes.
 */
#include "platform/toolkit/tkCustomEdit.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkGraphics.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QHelpEvent>
#include <QKeySequence>
#include <QToolTip>
#include <QWheelEvent>

namespace {

class TEditWidget : public QLineEdit {
public:
    // The owner is still being constructed when this runs, so its pointer is only stored here, not
    // called through.
    explicit TEditWidget(TCustomEdit* Owner) : FOwner(Owner) { setFrame(false); }

protected:
    void paintEvent(QPaintEvent* Event) override {
        QLineEdit::paintEvent(Event);
        // Opened after the base has finished, since a widget takes one active painter at a time;
        // what the owner draws lands on top of the text.
        QPainter painter(this);
        FOwner->PaintWindow(painter);
    }

    void keyPressEvent(QKeyEvent* Event) override {
        // Zero stands for a key without a virtual-key code: KeyDown is skipped for it, but its
        // text still goes on to KeyPress.
        Word key = tkControls::VirtualKeyOf(Event->key());
        if (key != 0) {
            FOwner->KeyDown(key, tkControls::ShiftStateOf(Event->modifiers()));
            if (key == 0) return;
        }
        const std::string typedText = Event->text().toStdString();
        std::string text = typedText;
        const bool typed = !text.empty();
        if (typed) {
            FOwner->KeyPress(text);
            if (text.empty()) return;
        }
        // Handling the key can run a handler that destroys this widget, for instance one that
        // closes the form on Enter. The guarded pointer is then null and the owner is not called
        // again.
        QPointer<QLineEdit> alive(this);
        const bool handled = !isReadOnly() && ClipboardKey(Event);
        // If KeyPress turns "," into ".", text differs from typedText: "." is inserted, replacing
        // any selection, and QLineEdit never sees the key. A read-only edit skips both this branch
        // and the clipboard one and leaves the key to the base.
        if (!handled && text != typedText && !isReadOnly())
            insert(QString::fromStdString(text)); // KeyPress typed another character
        else if (!handled)
            QLineEdit::keyPressEvent(Event);
        if (!alive) return;
        if (typed)
            FOwner->AfterChar(text);
        else
            FOwner->AfterKey(tkControls::VirtualKeyOf(Event->key()));
    }

    // The user's cut, paste and undo keys run the edit's overridable ones.
    bool ClipboardKey(QKeyEvent* Event) {
        if (Event->matches(QKeySequence::Paste))
            FOwner->PasteFromClipboard();
        else if (Event->matches(QKeySequence::Cut))
            FOwner->CutToClipboard();
        else if (Event->matches(QKeySequence::Undo))
            FOwner->Undo();
        else
            return false;
        return true;
    }

    void mousePressEvent(QMouseEvent* Event) override {
        const QPoint p = Event->position().toPoint();
        const Integer hit = FOwner->NCHitTest(p.x(), p.y());
        if (hit != HTCLIENT) {
            // Remembered so that the release goes to the owner even if the pointer has since left
            // the frame. QLineEdit sees neither the press nor that release, so the caret and
            // selection stay put.
            FNCPressed = true;
            FOwner->NCMouseDown(tkControls::ButtonOf(Event->button()), hit, p.x(), p.y());
            return;
        }
        FOwner->MouseDown(tkControls::ButtonOf(Event->button()),
                          tkControls::ShiftStateOf(Event->modifiers(), Event->buttons()), p.x(), p.y());
        QLineEdit::mousePressEvent(Event);
    }

    void mouseReleaseEvent(QMouseEvent* Event) override {
        if (FNCPressed) {
            FNCPressed = false;
            const QPoint p = Event->position().toPoint();
            // The hit code is worked out again at the release point, so it can differ from the one
            // NCMouseDown was given.
            FOwner->NCMouseUp(tkControls::ButtonOf(Event->button()), FOwner->NCHitTest(p.x(), p.y()), p.x(), p.y());
            return;
        }
        QLineEdit::mouseReleaseEvent(Event);
    }

    void mouseDoubleClickEvent(QMouseEvent* Event) override {
        const QPoint p = Event->position().toPoint();
        const Integer hit = FOwner->NCHitTest(p.x(), p.y());
        if (hit != HTCLIENT) {
            FOwner->NCDblClick(hit, p.x(), p.y());
            return;
        }
        QLineEdit::mouseDoubleClickEvent(Event);
    }

    void leaveEvent(QEvent* Event) override {
        QLineEdit::leaveEvent(Event);
        FOwner->MouseLeave();
    }

    void wheelEvent(QWheelEvent* Event) override {
        if (!FOwner->DoMouseWheel(tkControls::ShiftStateOf(Event->modifiers()), Event->angleDelta().y()))
            QLineEdit::wheelEvent(Event);
    }

    void focusInEvent(QFocusEvent* Event) override {
        QLineEdit::focusInEvent(Event);
        FOwner->DoEnter();
    }

    void focusOutEvent(QFocusEvent* Event) override {
        QLineEdit::focusOutEvent(Event);
        // Qt has already recorded the new focus widget when this event arrives, so focusWidget()
        // names the receiver.
        FOwner->KillFocus(QApplication::focusWidget());
        // A refused exit (the edit took the focus back) is reported, never
        // thrown through Qt.
        try {
            FOwner->DoExit();
        } catch (...) {
            Application()->HandleException(std::current_exception());
        }
    }

    bool event(QEvent* Event) override {
        if (Event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && FOwner->WantsAllKeys()) {
                // An accepted override makes Qt deliver the key here as an ordinary key press
                // instead of firing a shortcut bound to it.
                Event->accept();
                return true;
            }
        }
        if (Event->type() != QEvent::ToolTip) return QLineEdit::event(Event);
        const QString text = QString::fromStdString(FOwner->HintText());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(Event)->globalPos(), text, this);
        return true;
    }

    void resizeEvent(QResizeEvent* Event) override {
        QLineEdit::resizeEvent(Event);
        FOwner->Resize();
    }

private:
    TCustomEdit* FOwner;
    bool FNCPressed = false;
};

} // namespace

TCustomEdit::TCustomEdit() : TEdit(new TEditWidget(this)) {
    // textChanged fires for text set by code as well as for typing. The direction is settled
    // first, so an OnChange handler finds it already matching the new text.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, [this] {
        ApplyReading();
        Change();
    });
    ApplyAlignment();
}

// Drops every connection from the line edit's signals, including the constructor's, whose lambda
// holds this object's pointer.
TCustomEdit::~TCustomEdit() {
    // The widget goes with the base; no event may reach this object after now.
    if (LineEdit()) QObject::disconnect(LineEdit(), nullptr, nullptr, nullptr);
}

void TCustomEdit::Change() {
    if (OnChange) OnChange();
}

ITimerClock& TCustomEdit::Clock() {
    return FClock ? *FClock : static_cast<ITimerClock&>(FQtClock);
}

bool TCustomEdit::ReadOnly() const {
    return LineEdit() && LineEdit()->isReadOnly();
}

void TCustomEdit::SetReadOnly(bool Value) {
    if (LineEdit()) LineEdit()->setReadOnly(Value);
}

void TCustomEdit::SetTextAlignment(TAlignment Value) {
    FTextAlignment = Value;
    ApplyAlignment();
}

void TCustomEdit::ApplyAlignment() {
    if (!LineEdit()) return;
    Qt::Alignment h = Qt::AlignLeft;
    if (FTextAlignment == taRightJustify)
        h = Qt::AlignRight;
    else if (FTextAlignment == taCenter)
        h = Qt::AlignHCenter;
    // Absolute: the caller has already decided the side for right to left.
    LineEdit()->setAlignment(h | Qt::AlignAbsolute | Qt::AlignVCenter);
}

void TCustomEdit::BiDiModeChanged() {
    ApplyReading();
    ApplyAlignment();
}

void TCustomEdit::ApplyReading() {
    QLineEdit* edit = LineEdit();
    if (!edit) return;
    // A number, a date or a time reads left to right in a right-to-left edit
    // too ("-99912.8910", "10:00 AM"); the side it stands on is the alignment's.
    const bool rightToLeft = UseRightToLeftReading() && !tkGraphics::IsNumericText(edit->text().toStdU16String());
    const Qt::LayoutDirection direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    // This runs on every text change, so a direction already in place is left alone. Without the
    // attribute the widget merely inherits its direction, so it is set explicitly even when the
    // two happen to match.
    if (edit->layoutDirection() != direction || !edit->testAttribute(Qt::WA_SetLayoutDirection))
        edit->setLayoutDirection(direction);
}

// With a selection this is its left end, wherever the caret stands: selecting three characters
// rightward from 1 leaves the caret at 4, and the answer is 1.
Integer TCustomEdit::SelStart() const {
    if (!LineEdit()) return 0;
    return LineEdit()->hasSelectedText() ? LineEdit()->selectionStart() : LineEdit()->cursorPosition();
}

// Moving the caret drops the selection, so set the start before the length: SetSelStart(2) and
// then SetSelLength(3) select positions 2 to 4.
void TCustomEdit::SetSelStart(Integer Value) {
    if (LineEdit()) LineEdit()->setCursorPosition(Value);
}

static Integer SelLengthOf(const QLineEdit* Edit) {
    return Edit && Edit->hasSelectedText() ? Integer(Edit->selectionLength()) : 0;
}

Integer TCustomEdit::SelLength() const {
    return SelLengthOf(LineEdit());
}

void TCustomEdit::SetSelLength(Integer Value) {
    if (LineEdit()) LineEdit()->setSelection(SelStart(), Value);
}

std::string TCustomEdit::SelText() const {
    return LineEdit() ? LineEdit()->selectedText().toStdString() : std::string();
}

void TCustomEdit::Deselect() {
    if (LineEdit()) {
        LineEdit()->deselect();
        LineEdit()->end(false);
    }
}

void TCustomEdit::SetMargins(Integer Left, Integer Right) {
    FMarginLeft = Left;
    FMarginRight = Right;
    ApplyMargins();
}

void TCustomEdit::ClientAreaChanged() {
    ApplyMargins();
}

// Computed afresh from the stored margins and the current insets, so repeated calls do not add up:
// a left inset of 2 and a left margin of 3 give 5 each time.
void TCustomEdit::ApplyMargins() {
    if (!LineEdit()) return;
    const TRect nc = NCInsets();
    LineEdit()->setTextMargins(nc.Left + FMarginLeft, nc.Top, nc.Right + FMarginRight, nc.Bottom);
}

void TCustomEdit::CutToClipboard() {
    if (LineEdit()) LineEdit()->cut();
}

void TCustomEdit::PasteFromClipboard() {
    if (LineEdit()) LineEdit()->paste();
}

void TCustomEdit::Undo() {
    if (LineEdit()) LineEdit()->undo();
}

bool TCustomEdit::CanUndo() const {
    return LineEdit() && LineEdit()->isUndoAvailable();
}
