#include "core/users/RecentSQLViewer.h"

#include "framework/sql/prmSQL.h"

#include "platform/toolkit/tkForms.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The SQL words the editor shows as keywords.
const char* const SQLKeywords[] = {
    "add",     "all",     "alter",      "and",       "as",       "asc",        "begin",  "between", "by",
    "case",    "cast",    "check",      "coalesce",  "commit",   "constraint", "count",  "create",  "cross",
    "default", "delete",  "desc",       "distinct",  "drop",     "else",       "end",    "exists",  "false",
    "for",     "foreign", "from",       "full",      "function", "group",      "having", "if",      "in",
    "index",   "inner",   "insert",     "into",      "is",       "join",       "key",    "left",    "like",
    "limit",   "max",     "min",        "not",       "null",     "offset",     "on",     "or",      "order",
    "outer",   "primary", "references", "returning", "right",    "rollback",   "select", "set",     "sum",
    "table",   "then",    "true",       "union",     "unique",   "update",     "using",  "values",  "view",
    "when",    "where",   "with"};

// The highlighter's colours: comments blue, keywords navy, numbers red,
// strings fuchsia, symbols as plain text.
TCodeColors SQLColors() {
    TCodeColors colors;
    colors.Comment = clBlue;
    colors.Keyword = clNavy;
    colors.Symbol = clWindowText;
    colors.Number = clRed;
    colors.String = clFuchsia;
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
    SynEdit.SetBiDiMode(bdLeftToRight);
    SynEdit.SetParentFont(false);
    SynEdit.Font().SetName("Courier New");
    SynEdit.Font().SetHeight(13);
    SynEdit.GutterFont().SetName("Courier New");
    SynEdit.GutterFont().SetHeight(11);
    SynEdit.ApplyGutterFont();
    SynEdit.SetReadOnly(true);
    SynEdit.SetRightEdge(255);
    SynEdit.SetTabWidth(2);
    SynEdit.SetCommentMarks("--", "/*", "*/");
    SynEdit.SetColors(SQLColors());
    SynEdit.SetKeywords(std::vector<std::string>(std::begin(SQLKeywords), std::end(SQLKeywords)));

    FActivation.OnActiveFormChange = [this] {
        if (tkAppEvents::ActiveForm() == this) prmFormActivate();
    };
    prmFormCreate();
}

TRecentSQLViewerForm::~TRecentSQLViewerForm() {
    FActivation.OnActiveFormChange = nullptr;
}

void TRecentSQLViewerForm::PlaceStatusPanels() {
    // Side by side from the reading side, kept there when the window is sized.
    const bool rtl = UseRightToLeftReading();
    const Integer widths[] = {100, 100, 300};
    Integer x = 0;
    for (int i = 0; i < 3; ++i) {
        const Integer left = rtl ? StatusBar.Width() - x - widths[i] : x;
        StatusPanels[i].SetBounds(left, 0, widths[i], StatusBar.Height());
        StatusPanels[i].SetAnchors(rtl ? TAnchors{akTop, akRight} : TAnchors{akTop, akLeft});
        x += widths[i];
    }
}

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
    editor->setUpdatesEnabled(false);
    SynEdit.SetText(prmSQL::SQLRecent().GetAsString());
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    editor->setTextCursor(cursor);
    editor->setUpdatesEnabled(true);
    editor->ensureCursorVisible();
}

TRecentSQLViewerForm* ShowRecentSQL() {
    auto* form = TprmForm::CreateAs<TRecentSQLViewerForm>();
    form->Show();
    return form;
}
