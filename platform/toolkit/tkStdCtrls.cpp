/*
 * Wraps Qt's push button, line edit and label as toolkit controls. Each class holds its Qt widget
 * through the base class and casts it back on use, and most methods do nothing or answer empty
 * when the widget is gone. Buttons also tell their form when they are its default or cancel
 * button, and pass it their modal result on a click. Labels keep their own caption, alignment and
 * sizing state, and work out Qt's flags and their bounds from it.
 */
#include "platform/toolkit/tkStdCtrls.h"

#include "platform/toolkit/tkAccessKeys.h"
#include "platform/toolkit/tkForms.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>

namespace {

// A caption's line breaks as Qt draws them: a carriage return (alone or
// before a line feed) ends a line, as it does in the captions and messages
// joined with it; Qt would draw it as a space.
QString LinesShown(const std::string& vCaption) {
    // "a\r\nb\rc" becomes "a\nb\nc": the line feed after a carriage return is skipped so the pair
    // counts as one break. Going byte by byte is fine in UTF-8, where neither byte occurs inside a
    // longer character.
    std::string lines;
    lines.reserve(vCaption.size());
    for (size_t i = 0; i < vCaption.size(); ++i) {
        if (vCaption[i] != '\r') {
            lines += vCaption[i];
            continue;
        }
        lines += '\n';
        if (i + 1 < vCaption.size() && vCaption[i + 1] == '\n') ++i;
    }
    return QString::fromStdString(lines);
}

} // namespace

// ---------------------------------------------------------------- TButton

TButton::TButton() : TWinControl(new QPushButton()) {
    // Enter and Escape reach the form's buttons through the form, not Qt's
    // dialog defaults.
    Button()->setAutoDefault(false);
    QObject::connect(Button(), &QPushButton::clicked, [this] { Click(); });
}

// Runs before the base destructor, while the form can still be found through the parent, and keeps
// the form from pointing at a destroyed button.
TButton::~TButton() {
    if (TCustomForm* form = TCustomForm::GetParentForm(this)) {
        if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
        if (form->CancelButton() == this) form->SetCancelButton(nullptr);
    }
}

QPushButton* TButton::Button() const {
    return static_cast<QPushButton*>(Widget());
}

std::string TButton::Caption() const {
    return Button() ? Button()->text().toStdString() : std::string();
}

void TButton::SetCaption(const std::string& Value) {
    tkControls::CheckMainThread("SetCaption");
    if (Button()) Button()->setText(QString::fromStdString(Value));
}

// FDefault is kept even when there is no form yet; SetParent registers the button later.
void TButton::SetDefault(bool Value) {
    FDefault = Value;
    if (Button()) Button()->setDefault(Value);
    RegisterWithForm();
}

void TButton::SetCancel(bool Value) {
    FCancel = Value;
    RegisterWithForm();
}

void TButton::SetParent(TWinControl* Value) {
    TWinControl::SetParent(Value);
    // Comes after the base call, because the form is looked up through the new parent.
    RegisterWithForm();
}

// A button claiming a role replaces the one that had it. A role is given up only if the form still
// names this button, so clearing Default here does not take it from another.
void TButton::RegisterWithForm() {
    TCustomForm* form = TCustomForm::GetParentForm(this);
    if (!form) return;
    if (FDefault)
        form->SetDefaultButton(this);
    else if (form->DefaultButton() == this)
        form->SetDefaultButton(nullptr);
    if (FCancel)
        form->SetCancelButton(this);
    else if (form->CancelButton() == this)
        form->SetCancelButton(nullptr);
}

void TButton::Click() {
    if (OnClick) OnClick();
    // Read after OnClick, so a value the handler gives FModalResult counts for this same click. 0
    // leaves the form's result alone.
    if (FModalResult != 0)
        if (TCustomForm* form = TCustomForm::GetParentForm(this)) form->SetModalResult(FModalResult);
}

// ---------------------------------------------------------------- TEdit

TEdit::TEdit() : TWinControl(new QLineEdit()) {
    // Qt sends textChanged for changes made by code as well, so SetText runs OnChange when the
    // text differs.
    QObject::connect(LineEdit(), &QLineEdit::textChanged, [this] {
        if (OnChange) OnChange();
    });
}

// Takes a line edit made elsewhere and connects no signal to OnChange.
TEdit::TEdit(QLineEdit* Widget) : TWinControl(Widget) {}

QLineEdit* TEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Widget());
}

std::string TEdit::Text() const {
    return LineEdit() ? LineEdit()->text().toStdString() : std::string();
}

void TEdit::SetText(const std::string& Value) {
    if (LineEdit()) LineEdit()->setText(QString::fromStdString(Value));
}

// The character only switches the masking on or off; Qt draws its own mask. Text still returns
// what was typed.
void TEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    if (LineEdit()) LineEdit()->setEchoMode(Value == '\0' ? QLineEdit::Normal : QLineEdit::Password);
}

void TEdit::SelectAll() {
    if (LineEdit()) LineEdit()->selectAll();
}

// ---------------------------------------------------------------- TLabel

TLabel::TLabel() {
    SetWidget(new QLabel());
    // Without this QLabel guesses the format, and a caption that looks like HTML would be drawn as
    // markup.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAutoFillBackground(false);
    ApplyAlignment();
}

QLabel* TLabel::Label() const {
    return static_cast<QLabel*>(Widget());
}

std::string TLabel::Caption() const {
    return FCaption;
}

void TLabel::SetCaption(const std::string& Value) {
    tkControls::CheckMainThread("SetCaption");
    if (!Label()) return;
    // Keeps the caption with its access-key marks and line breaks as given, so Caption returns the
    // same text although the label shows a changed one.
    FCaption = Value;
    // A label has no control to hand the focus to, so its access-key marks
    // are only left out.
    Label()->setText(LinesShown(tkAccessKeys::ShownCaption(Value)));
    // Must follow setText, as AdjustBounds measures the label's text and not FCaption.
    if (FAutoSize) AdjustBounds();
}

void TLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    if (Label()) Label()->setWordWrap(Value);
    if (FAutoSize) AdjustBounds();
}

void TLabel::SetAutoSize(bool Value) {
    FAutoSize = Value;
    if (Value) AdjustBounds();
}

void TLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    ApplyAlignment();
}

void TLabel::SetLayout(TTextLayout Value) {
    FLayout = Value;
    ApplyAlignment();
}

void TLabel::FontChanged() {
    TControl::FontChanged();
    if (FAutoSize) AdjustBounds();
}

void TLabel::BiDiModeChanged() {
    ApplyAlignment();
}

// Left and right swap for a label that reads right to left, as the text does.
void TLabel::ApplyAlignment() {
    if (!Label()) return;
    Qt::Alignment flags;
    switch (FAlignment) {
    case taCenter:
        flags = Qt::AlignHCenter;
        break;
    case taRightJustify:
        flags = Qt::AlignRight;
        break;
    default:
        flags = Qt::AlignLeft;
        break;
    }
    switch (FLayout) {
    case tlCenter:
        flags |= Qt::AlignVCenter;
        break;
    case tlBottom:
        flags |= Qt::AlignBottom;
        break;
    default:
        flags |= Qt::AlignTop;
        break;
    }
    // The flags stay unmirrored here: Qt swaps AlignLeft and AlignRight itself for right-to-left
    // unless AlignAbsolute is set.
    Label()->setAlignment(flags);
}

// The text's extent: one line per line break, and with WordWrap long lines
// broken at the current width.
void TLabel::AdjustBounds() {
    // A client-aligned label gets its size from the parent's layout, so fitting it to the text
    // would work against that.
    if (!Label() || Align() == alClient) return;
    const QFontMetrics metrics(Font().ToQFont());
    const QString text = Label()->text();
    // Without word wrap 1 << 20 serves as a width no caption is expected to reach, so only line
    // breaks end a line.
    const int maxWidth = FWordWrap ? std::max(1, Width()) : 1 << 20;
    const QRect extent =
        metrics.boundingRect(QRect(0, 0, maxWidth, 1 << 20), Qt::TextExpandTabs | (FWordWrap ? Qt::TextWordWrap : 0),
                             text.isEmpty() ? QStringLiteral(" ") : text);
    // An empty caption is measured as one space, which keeps the height of a line, while its width
    // becomes 0.
    const int width = text.isEmpty() ? 0 : extent.width();
    SetBounds(Left(), Top(), width, extent.height());
}
