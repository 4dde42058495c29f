/*
 * Wraps a QPlainTextEdit as a toolkit control. Text, selection, wrapping and the read-only state
 * are kept only in the Qt widget, and the methods read and write them there; without a widget,
 * getters return empty values and setters do nothing. The widget subclass leaves margins around
 * its viewport, sized by ClientAreaChanged, and lets the owner paint its frame in them.
 */
#include "platform/toolkit/tkMemo.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>

namespace {

// Paints the owner's frame over the strip the viewport margins leave.
class TMemoWidget : public QPlainTextEdit {
public:
    explicit TMemoWidget(TCustomMemo* Owner) : FOwner(Owner) { setFrameShape(QFrame::NoFrame); }
    void SetInsets(const TRect& R) { setViewportMargins(R.Left, R.Top, R.Right, R.Bottom); }

protected:
    bool event(QEvent* Event) override {
        const bool result = QPlainTextEdit::event(Event);
        // The viewport is a child widget with paint events of its own, so a Paint event here is
        // for the outer widget, where the margins lie. The owner paints after the base handler, so
        // its frame ends up on top.
        if (Event->type() == QEvent::Paint) {
            QPainter painter(this);
            FOwner->PaintWindow(painter);
        }
        return result;
    }

private:
    TCustomMemo* FOwner;
};

} // namespace

TCustomMemo::TCustomMemo() : TWinControl(new TMemoWidget(this)) {
    // Qt also emits textChanged for setPlainText, so OnChange runs after SetText as well as after
    // typing.
    QObject::connect(Memo(), &QPlainTextEdit::textChanged, [this] {
        if (OnChange) OnChange();
    });
}

TCustomMemo::~TCustomMemo() {
    // The lambda holds this and has no receiver object that would end the connection, so it is cut
    // here, before OnChange is destroyed; a later signal would reach a dead member.
    if (Memo()) QObject::disconnect(Memo(), nullptr, nullptr, nullptr);
}

QPlainTextEdit* TCustomMemo::Memo() const {
    return static_cast<QPlainTextEdit*>(Widget());
}

std::string TCustomMemo::Text() const {
    return Memo() ? Memo()->toPlainText().toStdString() : std::string();
}

void TCustomMemo::SetText(const std::string& Value) {
    if (Memo()) Memo()->setPlainText(QString::fromStdString(Value));
}

Integer TCustomMemo::SelStart() const {
    return Memo() ? Integer(Memo()->textCursor().selectionStart()) : 0;
}

void TCustomMemo::SetSelStart(Integer Value) {
    if (!Memo()) return;
    QTextCursor cursor = Memo()->textCursor();
    // characterCount includes the closing paragraph separator, so "abc" counts 4 and allows
    // positions 0..3, and an empty memo allows only 0. Positions count UTF-16 units, not bytes of
    // the UTF-8 string Text returns. Moving the cursor this way also drops the selection.
    cursor.setPosition(std::clamp(Value, 0, Integer(Memo()->document()->characterCount() - 1)));
    Memo()->setTextCursor(cursor);
}

Integer TCustomMemo::SelLength() const {
    if (!Memo()) return 0;
    const QTextCursor cursor = Memo()->textCursor();
    return Integer(cursor.selectionEnd() - cursor.selectionStart());
}

void TCustomMemo::SelectAll() {
    if (Memo()) Memo()->selectAll();
}

bool TCustomMemo::ReadOnly() const {
    return Memo() && Memo()->isReadOnly();
}

void TCustomMemo::SetReadOnly(bool Value) {
    if (Memo()) Memo()->setReadOnly(Value);
}

bool TCustomMemo::WordWrap() const {
    return Memo() && Memo()->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (Memo()) Memo()->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TCustomMemo::ClientAreaChanged() {
    if (Memo()) static_cast<TMemoWidget*>(Memo())->SetInsets(NCInsets());
}

void TCustomMemo::BiDiModeChanged() {
    if (!Memo()) return;
    const bool rtl = UseRightToLeftReading();
    Memo()->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Lines start at the reading side whatever script they hold.
    QTextOption option = Memo()->document()->defaultTextOption();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Qt swaps left and right alignment in right-to-left text unless AlignAbsolute is set; without
    // it AlignRight would put those lines on the left.
    option.setAlignment(rtl ? Qt::AlignRight | Qt::AlignAbsolute : Qt::AlignLeft | Qt::AlignAbsolute);
    // The option is a copy, so it takes effect only once it is set back.
    Memo()->document()->setDefaultTextOption(option);
}
