/*
 * Asks questions in modal windows and shows modeless status texts. A question's TMsgForm lives on
 * the stack for one call: it is constructed, may be given an edit or a list, runs in exec(), and
 * is read back before it goes out of scope. The answer leaves through done() as a position in the
 * selects vector or as the cancel index. Status windows follow another path: they are held in a
 * map by sender and stay until HideStatus or the end of the TGUIMsgBox.
 */
#include "programs/backup/GUIMsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Kinds without a case of their own, msgkPassword among them, get the information icon.
QStyle::StandardPixmap KindIcon(TmsgKind kind) {
    switch (kind) {
    case msgkNormal:
    case msgkConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case msgkWarning:
        return QStyle::SP_MessageBoxWarning;
    case msgkError:
        return QStyle::SP_MessageBoxCritical;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// The stock glyph of a choice; false for the choices that have none.
bool ChoiceGlyph(TmsgChoice choice, QStyle::StandardPixmap& glyph) {
    // When the result is false, glyph has not been assigned, so a caller must test the result
    // before reading it.
    switch (choice) {
    case msgcYes:
    case msgcYesToAll: glyph = QStyle::SP_DialogYesButton; return true;
    case msgcNo:
    case msgcNoToAll: glyph = QStyle::SP_DialogNoButton; return true;
    case msgcOK: glyph = QStyle::SP_DialogOkButton; return true;
    case msgcCancel: glyph = QStyle::SP_DialogCancelButton; return true;
    case msgcAbort: glyph = QStyle::SP_BrowserStop; return true;
    case msgcRetry: glyph = QStyle::SP_BrowserReload; return true;
    case msgcIgnore: glyph = QStyle::SP_DialogDiscardButton; return true;
    case msgcAll: glyph = QStyle::SP_DialogApplyButton; return true;
    case msgcHelp: glyph = QStyle::SP_DialogHelpButton; return true;
    default: return false;
    }
}

// Looks at the first byte alone: "Ready" is Latin, while an empty text, "7 files" or a UTF-8
// Arabic text is not.
bool StartsLatin(const std::string& text) {
    return !text.empty() && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

} // namespace

// Adds two rows to the main layout, the icon with the text at position 0 and the buttons at
// position 1. AddEdit and AddList rely on this when they insert at 1.
TMsgForm::TMsgForm(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex,
                   TmsgKind kind)
    : FDefaultIndex(defaultIndex), FCancelIndex(cancelIndex), FText(text) {
    setObjectName("MsgForm");
    setWindowTitle(QApplication::applicationDisplayName());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName("Image");
    icon->setPixmap(style()->standardIcon(KindIcon(kind)).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    FLabel = new QLabel(QString::fromStdString(text), this);
    FLabel->setObjectName("Message");
    FLabel->setWordWrap(true);
    FLabel->setMinimumWidth(260);
    FLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A text that starts with a Latin letter reads left to right; any other
    // follows the window's reading order.
    if (StartsLatin(text)) {
        FLabel->setLayoutDirection(Qt::LeftToRight);
        FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        FLabel->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    }
    top->addWidget(FLabel, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (size_t i = 0; i < selects.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(selects[i].Caption), this);
        button->setObjectName(QString("Button%1").arg(i));
        button->setMinimumWidth(80);
        QStyle::StandardPixmap glyph;
        if (ChoiceGlyph(selects[i].Choice, glyph)) button->setIcon(style()->standardIcon(glyph));
        if (static_cast<int>(i) == defaultIndex) button->setDefault(true);
        // The result is the position in selects, not the choice value: with Yes, No and Cancel
        // offered, Cancel ends exec() with 2. The lambda copies the index because it runs long
        // after the loop has ended.
        const int index = static_cast<int>(i);
        QObject::connect(button, &QPushButton::clicked, this, [this, index] { done(index); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Call before exec(). The insertion at 1 puts the edit between the text and the buttons, and the
// focus lets the user type at once. Edit() is null until this has run.
void TMsgForm::AddEdit(const std::string& value, bool password) {
    FEdit = new QLineEdit(QString::fromStdString(value), this);
    FEdit->setObjectName("Edit");
    if (password) FEdit->setEchoMode(QLineEdit::Password);
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, FEdit);
    FEdit->setFocus();
}

void TMsgForm::AddList(const std::vector<std::string>& items, int index) {
    FList = new QListWidget(this);
    FList->setObjectName("List");
    // An entry that starts with a Latin letter or a digit (a name, a date)
    // reads left to right, also in a right-to-left window; the entry's own
    // text is kept as its data.
    for (const std::string& item : items) {
        const QString text = QString::fromStdString(item);
        const bool latin = StartsLatin(item) || (!item.empty() && item[0] >= '0' && item[0] <= '9');
        // Giving FList as the parent appends the entry and hands its ownership to the list, so
        // there is no addItem call. U+2066 and U+2069 isolate the text as left to right; they are
        // part of the shown text, so read the plain one from Qt::UserRole.
        auto* entry = new QListWidgetItem(latin ? QChar(0x2066) + text + QChar(0x2069) : text, FList);
        entry->setData(Qt::UserRole, text);
    }
    // An index such as -1 preselects nothing.
    if (index >= 0 && index < FList->count()) FList->setCurrentRow(index);
    // A double click answers like the default button.
    QObject::connect(FList, &QListWidget::itemDoubleClicked, this, [this] { done(FDefaultIndex); });
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, FList);
}

void TMsgForm::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_C || event->key() == Qt::Key_Insert)) {
        // Copies the whole message, even when the user has marked part of the label.
        QApplication::clipboard()->setText(QString::fromStdString(FText));
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog sends Escape and the close box here. Its own reject() would end with 0, which in this
// form is the index of the first button.
void TMsgForm::reject() { done(FCancelIndex); }

// ---- TGUIMsgBox ----

TGUIMsgBox::TGUIMsgBox() = default;
TGUIMsgBox::~TGUIMsgBox() = default;

int TGUIMsgBox::Choose(const std::string& text, const TmsgSelects& selects, int defaultIndex, int cancelIndex,
                       TmsgKind kind) {
    TMsgForm form(text, selects, defaultIndex, cancelIndex, kind);
    return form.exec();
}

// value goes in as the initial text and is overwritten with the edit's text whatever button was
// pressed, so the caller must look at the result before using it.
int TGUIMsgBox::Input(std::string& value, const std::string& prompt, const TmsgSelects& selects, int defaultIndex,
                      int cancelIndex, TmsgKind kind) {
    TMsgForm form(prompt, selects, defaultIndex, cancelIndex, kind);
    form.AddEdit(value, kind == msgkPassword);
    const int result = form.exec();
    value = form.Edit()->text().toStdString();
    return result;
}

int TGUIMsgBox::Select(int& index, const std::string& text, const std::vector<std::string>& items,
                       const TmsgSelects& selects, int defaultIndex, int cancelIndex, TmsgKind kind) {
    TMsgForm form(text, selects, defaultIndex, cancelIndex, kind);
    form.AddList(items, index);
    const int result = form.exec();
    // A current row that is not selected counts as no choice and gives -1. As in Input, index is
    // written on cancel too.
    index = form.List()->currentItem() && form.List()->currentItem()->isSelected() ? form.List()->currentRow() : -1;
    return result;
}

void TGUIMsgBox::ShowStatus(const std::string& text, const void* sender) {
    // The first call for a sender creates an empty slot, which is then filled; later calls find
    // the window and change its text alone.
    std::unique_ptr<QWidget>& window = FStatus[sender];
    if (!window) {
        window = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        window->setObjectName("StatusForm");
        auto* layout = new QVBoxLayout(window.get());
        auto* label = new QLabel(window.get());
        label->setObjectName("Message");
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumSize(300, 60);
        layout->addWidget(label);
    }
    window->findChild<QLabel*>("Message")->setText(QString::fromStdString(text));
    window->show();
    // Lets the window paint before the caller goes on with work that blocks the event loop. Other
    // pending events are handled here as well.
    QApplication::processEvents();
}

// Erasing the entry destroys the window; a sender without one is no error.
void TGUIMsgBox::HideStatus(const void* sender) { FStatus.erase(sender); }

// The map keeps ownership: the pointer dangles once HideStatus has run for that sender.
QWidget* TGUIMsgBox::StatusWindow(const void* sender) const {
    const auto it = FStatus.find(sender);
    return it == FStatus.end() ? nullptr : it->second.get();
}
