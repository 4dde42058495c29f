/*
 * Builds a code editor on QPlainTextEdit with a line-number gutter, a right-edge line, syntax
 * colouring and a completion list. A key press goes to HandleKey first, which drives the open
 * list, types the character itself or declines; a declined key goes to Qt, and AfterKey then
 * brings the list up to date. FShown ties the rows of the list to indexes into the completion
 * items, so RefreshCompletion rebuilds both together. The highlighter asks the control for colours
 * and words, which is why the setters for these end in Rehighlight.
 */
#include "platform/toolkit/tkCodeEdit.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QTreeWidget>

#include <algorithm>

// --- the completion model -----------------------------------------------------------------

namespace {

// Every UTF-16 unit from 0x80 up counts as part of a token, so Arabic words and both halves of a
// surrogate pair stay whole; the price is that non-ASCII punctuation joins the token too.
bool IsTokenChar(QChar C) {
    return C.unicode() >= 0x80 || C.isLetterOrNumber() || C == QLatin1Char('_');
}

// Compares byte by byte, so case is ignored for ASCII while the bytes of a UTF-8 sequence are not
// folded as a character. The casts to unsigned char are needed because tolower is undefined for
// negative values. An empty prefix matches any text.
bool StartsWithNoCase(std::string_view Text, std::string_view Prefix) {
    if (Prefix.size() > Text.size()) return false;
    for (size_t i = 0; i < Prefix.size(); ++i) {
        const auto a = static_cast<unsigned char>(Text[i]);
        const auto b = static_cast<unsigned char>(Prefix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view A, std::string_view B) {
    return A.size() == B.size() && StartsWithNoCase(A, B);
}

} // namespace

void TCodeCompletion::Add(const std::string& Kind, const std::string& Description, const std::string& Insert) {
    FItems.push_back({Kind, Description, Insert});
}

// Column counts UTF-16 units, as the caret does, so the UTF-8 line is decoded before it is cut. In
// "x = foo.ba" column 10 walks back to the dot and gives "ba"; column 8, right after the dot,
// gives an empty token. Columns outside the line are clamped.
std::string TCodeCompletion::TokenBefore(std::string_view Line, Integer Column) {
    const QString line = QString::fromUtf8(Line.data(), qsizetype(Line.size()));
    qsizetype end = std::clamp<qsizetype>(Column, 0, line.size());
    qsizetype start = end;
    while (start > 0 && IsTokenChar(line[start - 1]))
        --start;
    return line.mid(start, end - start).toStdString();
}

// Tests the text to be inserted, not the description shown. The result holds indexes into the
// items in the order they were added, and an empty prefix returns them all.
std::vector<Integer> TCodeCompletion::Matches(std::string_view Prefix) const {
    std::vector<Integer> result;
    for (size_t i = 0; i < FItems.size(); ++i)
        if (StartsWithNoCase(FItems[i].Insert, Prefix)) result.push_back(Integer(i));
    return result;
}

// --- the highlighter ------------------------------------------------------------------------

class TCodeHighlighter : public QSyntaxHighlighter {
public:
    // The document becomes the parent and deletes the highlighter with itself.
    TCodeHighlighter(TCodeEdit* Owner, QTextDocument* Document) : QSyntaxHighlighter(Document), FOwner(Owner) {}

    std::string LineComment = "--";
    std::string BlockOpen = "--[[";
    std::string BlockClose = "]]";

protected:
    // Runs once per line and leaves a state for the next: 1 when the line ends inside a block
    // comment, else 0. Qt goes on to the next line when the state changes, so typing a block
    // opener recolours the lines below. With the default marks "--[[ a" leaves 1; the next line "b
    // ]] x" is comment up to position 4 and scanned as code from there.
    void highlightBlock(const QString& Text) override {
        const TCodeColors& colors = FOwner->Colors();
        const QString lineComment = QString::fromStdString(LineComment);
        const QString blockOpen = QString::fromStdString(BlockOpen);
        const QString blockClose = QString::fromStdString(BlockClose);
        QTextCharFormat comment, keyword, symbol, number, string, function, identifier;
        comment.setForeground(tkGraphics::ToQColor(colors.Comment));
        keyword.setForeground(tkGraphics::ToQColor(colors.Keyword));
        keyword.setFontWeight(QFont::Bold);
        symbol.setForeground(tkGraphics::ToQColor(colors.Symbol));
        number.setForeground(tkGraphics::ToQColor(colors.Number));
        string.setForeground(tkGraphics::ToQColor(colors.String));
        if (colors.BoldNumbers) number.setFontWeight(QFont::Bold);
        if (colors.BoldStrings) string.setFontWeight(QFont::Bold);
        // With clNone no colour is set, and the word keeps the editor's text colour.
        if (colors.Function != clNone) function.setForeground(tkGraphics::ToQColor(colors.Function));
        if (colors.Identifier != clNone) identifier.setForeground(tkGraphics::ToQColor(colors.Identifier));
        if (colors.BoldIdentifiers) identifier.setFontWeight(QFont::Bold);

        // Set before any return, so a line is marked as open only by the branches that find no
        // closing mark.
        setCurrentBlockState(0);
        qsizetype i = 0;
        const qsizetype n = Text.size();
        // A block comment carried over from the line before.
        if (previousBlockState() == 1) {
            const qsizetype close = blockClose.isEmpty() ? -1 : Text.indexOf(blockClose);
            if (close < 0) {
                setFormat(0, int(n), comment);
                setCurrentBlockState(1);
                return;
            }
            i = close + blockClose.size();
            setFormat(0, int(i), comment);
        }
        while (i < n) {
            const QChar c = Text[i];
            // Tested before the line comment, because the default block opener begins with the
            // line mark; the other way round "--[[" would end as a one-line comment. An empty
            // opener switches block comments off, as an empty line mark does for line comments.
            if (!blockOpen.isEmpty() && Text.mid(i, blockOpen.size()) == blockOpen) {
                const qsizetype close = Text.indexOf(blockClose, i + blockOpen.size());
                if (close < 0) {
                    setFormat(int(i), int(n - i), comment);
                    setCurrentBlockState(1);
                    return;
                }
                const qsizetype end = close + blockClose.size();
                setFormat(int(i), int(end - i), comment);
                i = end;
            } else if (!lineComment.isEmpty() && Text.mid(i, lineComment.size()) == lineComment) {
                setFormat(int(i), int(n - i), comment);
                return;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                qsizetype j = i + 1;
                while (j < n && Text[j] != c) {
                    // A backslash skips the character after it, so an escaped quote does not end
                    // the string. This can carry j past the end of the line, which the min below
                    // corrects; an unclosed string is coloured to the end of its line.
                    if (Text[j] == QLatin1Char('\\')) ++j;
                    ++j;
                }
                j = std::min(n, j + 1);
                setFormat(int(i), int(j - i), string);
                i = j;
            } else if (c.isDigit()) {
                // Letters and dots are taken along, so 0x1F and 1.5e3 are each one number. The
                // digit test has to precede the token test, since digits are token characters as
                // well.
                qsizetype j = i;
                while (j < n && (Text[j].isLetterOrNumber() || Text[j] == QLatin1Char('.')))
                    ++j;
                setFormat(int(i), int(j - i), number);
                i = j;
            } else if (IsTokenChar(c)) {
                qsizetype j = i;
                while (j < n && IsTokenChar(Text[j]))
                    ++j;
                const std::string word = Text.mid(i, j - i).toStdString();
                // Keywords win over functions, and functions over plain identifiers. Without a
                // function colour the lookup is skipped and the word is treated as an identifier.
                if (FOwner->IsKeyword(word))
                    setFormat(int(i), int(j - i), keyword);
                else if (colors.Function != clNone && FOwner->IsFunction(word))
                    setFormat(int(i), int(j - i), function);
                else if (colors.Identifier != clNone || colors.BoldIdentifiers)
                    setFormat(int(i), int(j - i), identifier);
                i = j;
            } else if (!c.isSpace()) {
                setFormat(int(i), 1, symbol);
                ++i;
            } else {
                ++i;
            }
        }
    }

private:
    TCodeEdit* FOwner;
};

// --- the editor's widget ----------------------------------------------------------------------

class TCodeEditWidget : public QPlainTextEdit {
public:
    // Owner is only stored here, as the control is still under construction when it creates this
    // widget. The gutter is a child widget, so Qt deletes it with the editor.
    explicit TCodeEditWidget(TCodeEdit* Owner) : FOwner(Owner), FGutter(new TGutter(this)) {
        setLineWrapMode(QPlainTextEdit::NoWrap);
        connect(this, &QPlainTextEdit::blockCountChanged, [this] { UpdateMargins(); });
        // A non-zero Dy means the text was scrolled, and the gutter's pixels move with it;
        // otherwise only the strip beside the changed text is repainted.
        connect(this, &QPlainTextEdit::updateRequest, [this](const QRect& R, int Dy) {
            if (Dy != 0)
                FGutter->scroll(0, Dy);
            else
                FGutter->update(0, R.y(), FGutter->width(), R.height());
        });
        UpdateMargins();
    }

    Integer GutterWidth() const {
        const int digits = int(std::max<qsizetype>(2, QString::number(std::max(1, blockCount())).size()));
        return Integer(8 + QFontMetrics(FGutterFont).horizontalAdvance(QLatin1Char('9')) * digits);
    }
    void SetGutterFont(const QFont& Font) {
        FGutterFont = Font;
        UpdateMargins();
    }
    // The left viewport margin frees the strip the gutter lies on, so both must use the same
    // width. It has to run again after a change of line count, gutter font or size.
    void UpdateMargins() {
        setViewportMargins(GutterWidth(), 0, 0, 0);
        const QRect r = contentsRect();
        FGutter->setGeometry(QRect(r.left(), r.top(), GutterWidth(), r.height()));
        FGutter->update();
    }
    Integer RightEdge = 80;

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        // True means the key is used up. Passing it on as well would type the character a second
        // time.
        if (FOwner->HandleKey(Event->key(), Event->modifiers(), Event->text().toStdString())) {
            Event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(Event);
        // A deleted character or a moved caret changes the token the list shows.
        FOwner->AfterKey();
    }
    void resizeEvent(QResizeEvent* Event) override {
        QPlainTextEdit::resizeEvent(Event);
        UpdateMargins();
    }
    void focusOutEvent(QFocusEvent* Event) override {
        FOwner->CloseCompletion();
        QPlainTextEdit::focusOutEvent(Event);
    }
    void paintEvent(QPaintEvent* Event) override {
        QPlainTextEdit::paintEvent(Event);
        // Zero or a negative value draws no line.
        if (RightEdge <= 0) return;
        QPainter painter(viewport());
        // contentOffset moves with horizontal scrolling, so the line stays at its text column.
        // With an unscrolled view, a margin of 4 and an "m" 8 pixels wide, column 80 lies at 4 +
        // 640 = 644.
        const qreal x = contentOffset().x() + document()->documentMargin() +
                        QFontMetricsF(font()).horizontalAdvance(QLatin1Char('m')) * RightEdge;
        painter.setPen(QColor(192, 192, 192));
        painter.drawLine(QPointF(x, 0), QPointF(x, viewport()->height()));
    }

private:
    class TGutter : public QWidget {
    public:
        explicit TGutter(TCodeEditWidget* Editor) : QWidget(Editor), FEditor(Editor) {}

    protected:
        void paintEvent(QPaintEvent* Event) override { FEditor->PaintGutter(Event->rect()); }

    private:
        TCodeEditWidget* FEditor;
    };

    // Walks from the first visible line down to the bottom of the exposed area and draws just the
    // numbers that touch it. Block numbers count from 0, hence the + 1.
    void PaintGutter(const QRect& Rect) {
        QPainter painter(FGutter);
        painter.fillRect(Rect, QColor(240, 240, 240));
        painter.setFont(FGutterFont);
        painter.setPen(QColor(128, 128, 128));
        QTextBlock block = firstVisibleBlock();
        qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
        const int width = FGutter->width() - 4;
        while (block.isValid() && top <= Rect.bottom()) {
            const qreal height = blockBoundingRect(block).height();
            if (block.isVisible() && top + height >= Rect.top())
                painter.drawText(QRectF(0, top, width, height), Qt::AlignRight | Qt::AlignVCenter,
                                 QString::number(block.blockNumber() + 1));
            top += height;
            block = block.next();
        }
    }

    TCodeEdit* FOwner;
    TGutter* FGutter;
    QFont FGutterFont;
};

// --- the control ----------------------------------------------------------------------------

namespace {

// The completion list's control: a two-column tree without a header.
class TCompletionList : public TWinControl {
public:
    TCompletionList() : TWinControl(new QTreeWidget()) {
        QTreeWidget* tree = Tree();
        tree->setColumnCount(2);
        tree->setHeaderHidden(true);
        tree->setRootIsDecorated(false);
        tree->setIndentation(0);
        tree->setUniformRowHeights(true);
        tree->setSelectionMode(QAbstractItemView::SingleSelection);
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tree->header()->setStretchLastSection(true);
        SetName("CompletionList");
    }
    std::string ClassName() const override { return "TCompletionList"; }
    QTreeWidget* Tree() const { return static_cast<QTreeWidget*>(Widget()); }
};

} // namespace

// FEditor has to be set before the highlighter and the calls at the end, which all work through
// it. The tree pointer is taken before the list is moved into its member.
TCodeEdit::TCodeEdit() : TWinControl(new TCodeEditWidget(this)) {
    FEditor = static_cast<TCodeEditWidget*>(Widget());
    FHighlighter = new TCodeHighlighter(this, FEditor->document());
    FGutterFont.Assign(Font());
    FCompletionFont.Assign(Font());
    auto list = std::make_unique<TCompletionList>();
    FCompletionTree = list->Tree();
    FCompletionList = std::move(list);
    FCompletionList->MakeDropDown();
    QObject::connect(FCompletionTree, &QTreeWidget::itemDoubleClicked, [this] { CompleteSelected(); });
    QObject::connect(FEditor, &QPlainTextEdit::textChanged, [this] {
        if (OnChange) OnChange();
    });
    SetTabWidth(4);
    ApplyGutterFont();
    BiDiModeChanged();
}

// The connected lambdas hold this. They are cut first, so signals sent while the widgets are torn
// down cannot reach a control that is partly gone.
TCodeEdit::~TCodeEdit() {
    MarkDestroying();
    if (FEditor) QObject::disconnect(FEditor, nullptr, nullptr, nullptr);
    if (FCompletionTree) QObject::disconnect(FCompletionTree, nullptr, nullptr, nullptr);
}

QPlainTextEdit* TCodeEdit::Editor() const {
    return FEditor;
}

std::string TCodeEdit::Text() const {
    return FEditor->toPlainText().toStdString();
}

void TCodeEdit::SetText(const std::string& Value) {
    // The open list belongs to a token that the new text replaces.
    CloseCompletion();
    FEditor->setPlainText(QString::fromStdString(Value));
}

// An empty document still has one block, so the result is then one empty string, not an empty
// vector.
std::vector<std::string> TCodeEdit::Lines() const {
    std::vector<std::string> lines;
    for (QTextBlock block = FEditor->document()->begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

bool TCodeEdit::ReadOnly() const {
    return FEditor->isReadOnly();
}

void TCodeEdit::SetReadOnly(bool Value) {
    FEditor->setReadOnly(Value);
    // CompleteSelected does not look at ReadOnly, so an open list could still change the text;
    // ShowCompletion refuses to open a new one.
    if (Value) CloseCompletion();
}

// Counts UTF-16 units from 0, with a tab as one; CaretX and CaretY count from 1.
Integer TCodeEdit::CaretColumn0() const {
    return Integer(FEditor->textCursor().positionInBlock());
}

Integer TCodeEdit::CaretX() const {
    return CaretColumn0() + 1;
}

Integer TCodeEdit::CaretY() const {
    return Integer(FEditor->textCursor().blockNumber()) + 1;
}

void TCodeEdit::SetCaretX(Integer Value) {
    SetCaretXY(Value, CaretY());
}

// Out-of-range values go to the nearest valid place. A block's length includes its line separator,
// so "abc" has length 4 and X may be 4, which puts the caret after the c. The fresh cursor drops
// any selection.
void TCodeEdit::SetCaretXY(Integer X, Integer Y) {
    QTextDocument* document = FEditor->document();
    const QTextBlock block = document->findBlockByNumber(std::clamp(Y, 1, document->blockCount()) - 1);
    const int column = std::clamp(X, 1, int(block.length())) - 1;
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + column);
    FEditor->setTextCursor(cursor);
}

std::string TCodeEdit::SelText() const {
    // The selection marks line breaks with the paragraph separator.
    return FEditor->textCursor().selectedText().replace(QChar(0x2029), QLatin1Char('\n')).toStdString();
}

// Replaces the selection, or inserts at the caret when there is none. HandleKey types through this
// as well.
void TCodeEdit::SetSelText(const std::string& Value) {
    QTextCursor cursor = FEditor->textCursor();
    cursor.insertText(QString::fromStdString(Value));
    FEditor->setTextCursor(cursor);
}

// The tab stop is set in pixels: width 4 with a space of 7 gives 28. It therefore has to be
// computed again when the font changes, which FontChanged does.
void TCodeEdit::SetTabWidth(Integer Value) {
    FTabWidth = std::max(1, Value);
    FEditor->setTabStopDistance(QFontMetricsF(FEditor->font()).horizontalAdvance(QLatin1Char(' ')) * FTabWidth);
}

void TCodeEdit::SetWantTabs(bool Value) {
    FWantTabs = Value;
    FEditor->setTabChangesFocus(!Value);
}

void TCodeEdit::SetRightEdge(Integer Value) {
    FRightEdge = Value;
    FEditor->RightEdge = Value;
    FEditor->viewport()->update();
}

// The widget holds its own QFont, so a change to FGutterFont shows only after this call.
void TCodeEdit::ApplyGutterFont() {
    FEditor->SetGutterFont(FGutterFont.ToQFont());
}

void TCodeEdit::SetCodeFonts(const std::string& Name, Integer Height, Integer GutterHeight) {
    SetParentFont(false);
    Font().SetName(Name);
    Font().SetHeight(Height);
    FGutterFont.SetName(Name);
    FGutterFont.SetHeight(GutterHeight);
    ApplyGutterFont();
}

Integer TCodeEdit::GutterWidth() const {
    return FEditor->GutterWidth();
}

void TCodeEdit::SetShowBorder(bool Value) {
    FShowBorder = Value;
    FEditor->setFrameShape(Value ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TCodeEdit::FontChanged() {
    // The base class goes first, as the tab width is then measured with the editor's font.
    TWinControl::FontChanged();
    SetTabWidth(FTabWidth);
    FEditor->UpdateMargins();
}

void TCodeEdit::BiDiModeChanged() {
    // Code reads left to right in windows of either direction, also a line
    // that begins with Arabic text (a comment).
    FEditor->setLayoutDirection(Qt::LeftToRight);
    QTextOption option = FEditor->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    // AlignAbsolute keeps left as the left side whatever the direction; without it Qt may mirror
    // the alignment.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    FEditor->document()->setDefaultTextOption(option);
}

// ---- highlighting

void TCodeEdit::SetKeywords(const std::vector<std::string>& Value) {
    FKeywords = Value;
    Rehighlight();
}

void TCodeEdit::AddKeyword(const std::string& Value) {
    // Case is ignored, so adding "End" after "end" changes nothing. An accepted word recolours the
    // whole document, so a long list is better given to SetKeywords at once.
    if (Value.empty() || IsKeyword(Value)) return;
    FKeywords.push_back(Value);
    Rehighlight();
}

bool TCodeEdit::IsKeyword(std::string_view Word) const {
    return std::any_of(FKeywords.begin(), FKeywords.end(),
                       [Word](const std::string& Keyword) { return EqualsNoCase(Keyword, Word); });
}

void TCodeEdit::SetFunctions(const std::vector<std::string>& Value) {
    FFunctions = Value;
    Rehighlight();
}

bool TCodeEdit::IsFunction(std::string_view Word) const {
    return std::any_of(FFunctions.begin(), FFunctions.end(),
                       [Word](const std::string& Name) { return EqualsNoCase(Name, Word); });
}

void TCodeEdit::SetColors(const TCodeColors& Value) {
    FColors = Value;
    Rehighlight();
}

void TCodeEdit::SetCommentMarks(const std::string& Line, const std::string& BlockOpen, const std::string& BlockClose) {
    FHighlighter->LineComment = Line;
    FHighlighter->BlockOpen = BlockOpen;
    FHighlighter->BlockClose = BlockClose;
    Rehighlight();
}

void TCodeEdit::Rehighlight() {
    if (FHighlighter) FHighlighter->rehighlight();
}

// Line counts from 1 and Column from 0. The colours are read from the block's layout, where the
// highlighter puts them; the document's own character formats do not hold them. clNone means that
// nothing coloured the place.
TColor TCodeEdit::HighlightAt(Integer Line, Integer Column) const {
    const QTextBlock block = FEditor->document()->findBlockByNumber(Line - 1);
    if (!block.isValid() || block.layout() == nullptr) return clNone;
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (Column >= range.start && Column < range.start + range.length &&
            range.format.hasProperty(QTextFormat::ForegroundBrush))
            return tkGraphics::FromQColor(range.format.foreground().color());
    return clNone;
}

// ---- completion

std::string TCodeEdit::CurrentLine() const {
    return FEditor->textCursor().block().text().toStdString();
}

bool TCodeEdit::CompletionVisible() const {
    return FCompletionList->Visible();
}

void TCodeEdit::ShowCompletion() {
    if (ReadOnly()) return;
    // Fills FShown for the token at the caret, and must run before the size is worked out. Without
    // a match nothing opens.
    RefreshCompletion();
    if (FShown.empty()) return;
    const QRect caret = FEditor->cursorRect();
    const QPoint at = FEditor->viewport()->mapToGlobal(caret.bottomLeft());
    QTreeWidget* tree = FCompletionTree;
    tree->setFont(FCompletionFont.ToQFont());
    // Up to eight rows are shown, the rest scroll. Three matches in a font 14 pixels high give
    // rows of 18 and a height of 3 * 18 + 6 = 60.
    const int rows = std::min<int>(8, int(FShown.size()));
    const int rowHeight = std::max(16, QFontMetrics(tree->font()).height() + 4);
    FCompletionList->SetBounds(0, 0, 320, rows * rowHeight + 6);
    FCompletionList->ShowDropDown(at.x(), at.y() + 2);
}

// Rebuilds the rows from the token before the caret. The first row is chosen anew each time, so
// typing on gives up a choice made with the arrow keys. When nothing matches any more the list
// closes.
void TCodeEdit::RefreshCompletion() {
    const std::string token = TCodeCompletion::TokenBefore(CurrentLine(), CaretColumn0());
    FShown = FCompletion.Matches(token);
    QTreeWidget* tree = FCompletionTree;
    tree->clear();
    QFont bold = FCompletionFont.ToQFont();
    bold.setBold(true);
    for (Integer index : FShown) {
        const TCodeCompletionItem& item = FCompletion.Items()[size_t(index)];
        auto* row = new QTreeWidgetItem(tree);
        row->setText(0, QString::fromStdString(item.Kind));
        row->setText(1, QString::fromStdString(item.Description));
        row->setFont(1, bold);
    }
    if (!FShown.empty()) tree->setCurrentItem(tree->topLevelItem(0));
    if (FShown.empty()) CloseCompletion();
}

void TCodeEdit::CloseCompletion() {
    // Does nothing when there is no list or it is not showing, so callers need not ask first.
    if (FCompletionList && FCompletionList->Visible()) FCompletionList->CloseDropDown();
}

Integer TCodeEdit::CompletionIndex() const {
    const QTreeWidgetItem* current = FCompletionTree->currentItem();
    return current ? Integer(FCompletionTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current))) : -1;
}

void TCodeEdit::SetCompletionIndex(Integer Value) {
    if (FShown.empty()) return;
    // Moves stop at the ends and do not wrap: with 5 rows, Page Down from row 3 asks for 11 and
    // gets 4, and Up from row 0 stays there.
    const Integer index = std::clamp(Value, 0, Integer(FShown.size()) - 1);
    FCompletionTree->setCurrentItem(FCompletionTree->topLevelItem(index));
}

// Replaces the token before the caret with the chosen entry: for "pr" and the entry "print" the
// two characters are selected and overwritten. Without a valid row it merely closes the list.
void TCodeEdit::CompleteSelected() {
    const Integer index = CompletionIndex();
    if (index < 0 || index >= Integer(FShown.size())) {
        CloseCompletion();
        return;
    }
    const TCodeCompletionItem& item = FCompletion.Items()[size_t(FShown[size_t(index)])];
    const std::string token = TCodeCompletion::TokenBefore(CurrentLine(), CaretColumn0());
    QTextCursor cursor = FEditor->textCursor();
    cursor.clearSelection();
    // The length is taken from the QString because the cursor does not move in UTF-8 bytes; an
    // Arabic letter has two of them.
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(QString::fromStdString(token).size()));
    cursor.insertText(QString::fromStdString(item.Insert));
    FEditor->setTextCursor(cursor);
    CloseCompletion();
}

void TCodeEdit::AfterKey() {
    if (CompletionVisible()) RefreshCompletion();
}

// A trigger must be a single byte, so only ASCII characters can open the list. After a trigger
// such as a dot the token is empty and all items are offered; other characters just narrow a list
// already open.
void TCodeEdit::TextTyped(const std::string& Text) {
    if (Text.size() == 1 && FCompletion.TriggerChars().find(Text[0]) != std::string::npos) {
        ShowCompletion();
        return;
    }
    if (CompletionVisible()) RefreshCompletion();
}

// Returns true when the key is used up and false when Qt should have it. The order matters:
// Ctrl+Space works with the list open or closed, and the open list takes its navigation keys
// before they could move the caret or break the line.
bool TCodeEdit::HandleKey(int QtKey, Qt::KeyboardModifiers Modifiers, const std::string& Text) {
    const bool ctrl = Modifiers.testFlag(Qt::ControlModifier);
    if (ctrl && QtKey == Qt::Key_Space) {
        ShowCompletion();
        return true;
    }
    if (CompletionVisible()) {
        switch (QtKey) {
        case Qt::Key_Escape:
            CloseCompletion();
            return true;
        case Qt::Key_Up:
            SetCompletionIndex(CompletionIndex() - 1);
            return true;
        case Qt::Key_Down:
            SetCompletionIndex(CompletionIndex() + 1);
            return true;
        case Qt::Key_PageUp:
            // Eight is also the largest number of rows ShowCompletion makes room for.
            SetCompletionIndex(CompletionIndex() - 8);
            return true;
        case Qt::Key_PageDown:
            SetCompletionIndex(CompletionIndex() + 8);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            CompleteSelected();
            return true;
        default:
            break;
        }
        // An end-of-token character takes the chosen entry, then goes in
        // itself unless the entry ended with it.
        if (Text.size() == 1 && !ctrl && FCompletion.EndOfTokenChars().find(Text[0]) != std::string::npos) {
            // The entry's text is fetched first, because CompleteSelected does not report what it
            // inserted.
            const Integer index = CompletionIndex();
            std::string inserted;
            if (index >= 0 && index < Integer(FShown.size()))
                inserted = FCompletion.Items()[size_t(FShown[size_t(index)])].Insert;
            CompleteSelected();
            // If "(" ends a token, the entry "print" becomes "print(", while the entry "print("
            // stays as it is and gets no second bracket.
            if (inserted.empty() || inserted.back() != Text[0]) SetSelText(Text);
            // The same character may also be a trigger, in which case the list opens again for the
            // next token.
            TextTyped(Text);
            return true;
        }
    }
    // Qt then moves the focus, as SetWantTabs has arranged. With an open list Tab has already been
    // taken above.
    if (!FWantTabs && QtKey == Qt::Key_Tab) return false;
    if (Text.empty() || ctrl || ReadOnly()) return false;
    const QChar first = QString::fromStdString(Text).at(0);
    // Tab, Return and Backspace carry control characters as their text and are left to Qt, which
    // does the editing for them.
    if (!first.isPrint()) return false;
    // The editor types it; then the list follows the token.
    SetSelText(Text);
    TextTyped(Text);
    return true;
}
