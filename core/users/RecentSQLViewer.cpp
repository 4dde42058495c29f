/*
 * Shows the SQL log in a highlighted, read-only editor above a bar of three status panels. The
 * constructor builds and colours the controls and hooks the application's active-form event;
 * ShowRecentSQL creates and shows the form. When that event finds this form active, the log is
 * read anew and the caret is moved to its end. Statements logged while the window stays active
 * therefore appear at the next activation. The hook captures the form and is removed in the
 * destructor.
 */
#include "core/users/RecentSQLViewer.h"

#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The SQL words the editor shows as keywords, and its function names.
const char* const SQLKeywords[] = {
    "add",   "all",     "alter",      "and",        "as",     "asc",      "begin",   "between", "by",    "case",
    "cast",  "check",   "commit",     "constraint", "create", "cross",    "default", "delete",  "desc",  "distinct",
    "drop",  "else",    "end",        "exists",     "false",  "for",      "foreign", "from",    "full",  "function",
    "group", "having",  "if",         "in",         "index",  "inner",    "insert",  "into",    "is",    "join",
    "key",   "left",    "like",       "limit",      "not",    "null",     "offset",  "on",      "or",    "order",
    "outer", "primary", "references", "returning",  "right",  "rollback", "select",  "set",     "table", "then",
    "true",  "union",   "unique",     "update",     "using",  "values",   "view",    "when",    "where", "with"};
const char* const SQLFunctions[] = {"abs",     "avg",    "coalesce",  "concat", "count", "date_trunc",
                                    "extract", "length", "lower",     "max",    "min",   "now",
                                    "nullif",  "round",  "substring", "sum",    "trim",  "upper"};

// The highlighter's colours: comments blue, functions orange, identifiers
// maroon bold, keywords navy, numbers red bold, strings fuchsia bold.
TCodeColors SQLColors() {
    TCodeColors colors;
    colors.Comment = clBlue;
    colors.Function = 33023;
    colors.Identifier = clMaroon;
    colors.BoldIdentifiers = true;
    colors.Keyword = clNavy;
    colors.Symbol = clWindowText;
    colors.Number = clRed;
    colors.BoldNumbers = true;
    colors.String = clFuchsia;
    colors.BoldStrings = true;
    return colors;
}

} // namespace

TRecentSQLViewerForm::TRecentSQLViewerForm() {
    SetName("RecentSQLViewerForm");
    SetCaption("خيارات");
    SetBiDiMode(bdRightToLeft);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(720, 480);

    StatusBar.SetParent(this);
    StatusBar.SetName("StatusBar");
    StatusBar.SetAlign(alBottom);
    // The width matters at once: right to left, PlaceStatusPanels counts the panels' places back
    // from it.
    StatusBar.SetBounds(0, 0, 720, 22);
    StatusBar.SetBevelOuter(bvNone);
    for (int i = 0; i < 3; ++i) {
        TPanel& panel = StatusPanels[i];
        panel.SetParent(&StatusBar);
        panel.SetName("StatusPanel" + std::to_string(i));
        panel.SetBevelOuter(bvLowered);
    }
    PlaceStatusPanels();

    SynEdit.SetParent(this);
    SynEdit.SetName("SynEdit");
    SynEdit.SetAlign(alClient);
    // SQL reads left to right, so the editor does not follow the form's right-to-left direction.
    SynEdit.SetBiDiMode(bdLeftToRight);
    SynEdit.SetCodeFonts("Courier New", 13, 11);
    SynEdit.SetReadOnly(true);
    SynEdit.SetRightEdge(255);
    SynEdit.SetTabWidth(2);
    SynEdit.SetCommentMarks("--", "/*", "*/");
    SynEdit.SetColors(SQLColors());
    SynEdit.SetKeywords(std::vector<std::string>(std::begin(SQLKeywords), std::end(SQLKeywords)));
    SynEdit.SetFunctions(std::vector<std::string>(std::begin(SQLFunctions), std::end(SQLFunctions)));

    // The event reports a change to whichever form, so the handler acts only when this one has
    // become active.
    FActivation.OnActiveFormChange = [this] {
        if (tkAppEvents::ActiveForm() == this) prmFormActivate();
    };
    prmFormCreate();
}

TRecentSQLViewerForm::~TRecentSQLViewerForm() {
    // The handler holds this; it must not be called once the form's members start to go.
    FActivation.OnActiveFormChange = nullptr;
}

void TRecentSQLViewerForm::PlaceStatusPanels() {
    // Side by side from the reading side, kept there when the window is sized.
    const bool rtl = UseRightToLeftReading();
    const Integer widths[] = {100, 100, 300};
    Integer x = 0;
    for (int i = 0; i < 3; ++i) {
        // With a bar 720 wide, right to left gives 620, 520 and 220; left to right gives 0, 100
        // and 200.
        const Integer left = rtl ? StatusBar.Width() - x - widths[i] : x;
        StatusPanels[i].SetBounds(left, 0, widths[i], StatusBar.Height());
        StatusPanels[i].SetAnchors(rtl ? TAnchors{akTop, akRight} : TAnchors{akTop, akLeft});
        x += widths[i];
    }
}

// The panels' places and anchors both depend on the direction, so they are worked out again after
// the base class has handled the change.
void TRecentSQLViewerForm::BiDiModeChanged() {
    TprmForm::BiDiModeChanged();
    PlaceStatusPanels();
}

void TRecentSQLViewerForm::prmFormCreate() {
    FitToWidth();
}

void TRecentSQLViewerForm::prmFormActivate() {
    Reload();
}

void TRecentSQLViewerForm::Reload() {
    ++FReloadCount;
    QPlainTextEdit* editor = SynEdit.Editor();
    // Painting is held while the text is replaced and the caret moved, so the editor does not show
    // the states between.
    editor->setUpdatesEnabled(false);
    SynEdit.SetText(prmSQL::SQLRecent().GetAsString());
    // textCursor returns a copy: moving it changes nothing in the editor until setTextCursor hands
    // it back.
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    editor->setUpdatesEnabled(true);
    editor->ensureCursorVisible();
}

TRecentSQLViewerForm* ShowRecentSQL() {
    // Each call makes another window; one that is already open is not looked for.
    auto* form = TprmForm::CreateAs<TRecentSQLViewerForm>();
    form->Show();
    return form;
}
