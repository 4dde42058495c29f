/*
 * Builds the addresses, registration, side bar, board and API documentation page of the notes
 * module. InitItems ties path names to page schemas, and Start later hands over the core's token
 * and folders and migrates stored states. A board request passes through ReadBoardQuery, which
 * turns the raw query into a bounded TBoardQuery; that one value then drives the toolbar, the list
 * query, the card menus and the pager, so they agree on the filters. Card actions carry the
 * filters in their own address, and NotesReturnURL rebuilds the board address from it once the
 * action is done. The address helpers are shared with the pages on a single note.
 */
#include "programs/utilityservice/notes/vqNotesModule.h"

#include "programs/utilityservice/notes/vqNotesAPI.h"
#include "programs/utilityservice/notes/vqNotesWriting.h"

#include "base/web/kvwAPIDoc.h"
#include "base/web/kvwMarkdownIt.h"

#include "platform/rtl/rtlStrings.h"

#include <filesystem>

using namespace vqNotes;
using namespace vqNotesWriting;
using vqHome::EscapeHTML;
using vqHome::URLEncode;
using vqNotesAPI::QueryInteger;
using vqNotesAPI::QueryValue;
using vqNotesAPI::RequestValue;

// --- addresses ------------------------------------------------------------------------------------

namespace vqNotesModule {

// Trailing slashes are removed so that callers can append "/" and a name: "/notes/" becomes
// "/notes", and a module at "/" becomes "", which still gives "/add".
std::string BasePath(const TkvwContext& Ctx) {
    std::string base = vqHome::ModulePath(Ctx);
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

// The suffix goes in as it stands, without URL encoding, so pass fixed page names here and encode
// values separately. An empty suffix gives the board's root with its slash, "/notes/".
std::string NotesURL(const TkvwContext& Ctx, const std::string& Suffix) {
    return BasePath(Ctx) + "/" + Suffix;
}

// A missing request counts as an empty query, and a blank query adds no "?". With the query
// "scope=public&q=a" the result is "/notes/?scope=public&q=a". The query is reused as received,
// already encoded, and encoding it again would change its values.
std::string NotesReturnURL(const TkvwContext& Ctx) {
    const TwebRequest* request = Ctx.GetRequest();
    const std::string query = request == nullptr ? std::string() : request->Query();
    return NotesURL(Ctx, "") + (rtl::Trim(query).empty() ? "" : "?" + query);
}

// The id is encoded so that a "&" or "#" in it stays part of the value.
std::string NoteViewURL(const TkvwContext& Ctx, const std::string& ID) {
    return BasePath(Ctx) + "/view?id=" + URLEncode(ID);
}

std::string NoteEditURL(const TkvwContext& Ctx, const std::string& ID) {
    return BasePath(Ctx) + "/edit?id=" + URLEncode(ID);
}

// Returns an empty string when everything fits on one page. The second test also protects the
// division below from a limit of zero.
std::string PagerHTML(const TkvwContext& Ctx, const std::string& Scope, const std::string& State, const std::string& Q,
                      Integer Page, Integer Limit, Integer Total) {
    if (Total <= Limit || Limit <= 0) return {};
    // Rounds up: 61 notes at 30 a page give (61 + 29) / 30 = 3 pages, while 60 notes give 89 / 30
    // = 2.
    const Integer pages = (Total + Limit - 1) / Limit;
    // Every value is URL-encoded, then the whole address escaped for the
    // attribute: a search text can neither leave the attribute nor change
    // the query. A limit of its own goes along, or the next page would be
    // counted in pages of the default size.
    const std::string link =
        NotesURL(Ctx, "") + "?scope=" + URLEncode(Scope) + "&state=" + URLEncode(State) + "&q=" + URLEncode(Q) +
        (Limit == DefaultBoardLimit ? std::string() : "&limit=" + std::to_string(Limit)) + "&page=";
    std::string html = "<div class=\"d-flex justify-content-center gap-1 mt-3\">";
    for (Integer n = 1; n <= pages; ++n) {
        const std::string number = std::to_string(n);
        // The current page is a plain span rather than a link. If Page lies beyond the last page,
        // no number matches and all of them stay links.
        if (n == Page)
            html += "<span class=\"btn btn-sm btn-primary\">" + number + "</span>";
        else
            html += "<a class=\"btn btn-sm btn-outline-primary\" href=\"" + EscapeHTML(link + number) + "\">" + number +
                    "</a>";
    }
    return html + "</div>";
}

} // namespace vqNotesModule

using namespace vqNotesModule;

// --- the module -----------------------------------------------------------------------------------

TNotesModule::TNotesModule(TmodModuleServer* AServer, const std::string& AName, const std::string& AAliasName)
    : TkvwWebModule(AServer, AName, AAliasName) {}

// The names given here are the path parts that NotesURL appends, and BuildSideBar compares them
// with the schema's Name to mark the active link. Renaming one means changing both places and the
// addresses built from it. The board takes the empty name, the module's root.
void TNotesModule::InitItems() {
    TkvwWebModule::InitItems();
    TkvwWeb& web = Web();
    web.JWTmode = vqCore::Core().JWTMode();
    web.RegisterSchema<TNSAPISchema>("api");
    web.RegisterSchema<TNotesViewSchema>("view");
    web.RegisterSchema<TNotesEditSchema>("edit");
    web.RegisterSchema<TNotesAddSchema>("add");
    web.RegisterSchema<TNotesAPIDocSchema>("apidoc");
    web.RegisterSchema<TNotesBoardSchema>("", true);
}

// The inherited start runs first, then the settings that depend on the core.
void TNotesModule::Start() {
    TkvwWebModule::Start();
    TCore& core = vqCore::Core();
    Web().PasswordToken = core.PasswordToken();
    SetPrivatePath(core.WorkPath());
    // WorkPath must end with a path delimiter, since "cache" is appended directly. An existing
    // folder is no error, but a folder that cannot be created throws and ends Start before the
    // migration.
    std::filesystem::create_directories(core.WorkPath() + "cache");
    // Runs at each start, so it has to leave states that are already migrated as they are.
    MigrateNoteStates();
}

// --- the side bar ---------------------------------------------------------------------------------

void TNotesLayoutSchema::BuildSideBar(TkvwContext& Ctx) {
    auto* accordion = New<THTML::TAccordion>(SideBar(), TkvwElementKinds{});
    accordion->ID = "notes-side";
    accordion->AlwaysOpen = true;
    auto* section = New<THTML::TAccordionSection>(accordion, TkvwElementKinds{});
    section->ID = "notes-nav";
    section->Caption = Ctx._T("notes.nav.notes", "Notes");
    section->Image.SetSymbol("bi bi-sticky");
    section->Expanded = true;
    // Adds one link to the section; Active marks the page being shown.
    const auto link = [&](const std::string& Location, const std::string& Caption, const char* Icon, bool Active) {
        auto* item = New<THTML::TLink>(section, Location, Caption);
        item->Image.SetSymbol(Icon);
        item->Active = Active;
    };
    const std::string root = NotesURL(Ctx, "");
    // An empty Name means the board. The view and edit pages match none of the tests here, so no
    // link is marked on them.
    link(root + "?scope=mine", Ctx._T("notes.board.mine", "My Notes"), "bi bi-person", Name.empty());
    link(NotesURL(Ctx, "add"), Ctx._T("notes.nav.add", "Add Note"), "bi bi-plus-lg", rtl::SameText(Name, "add"));
    link(root + "?scope=public", Ctx._T("notes.board.public", "Public Notes"), "bi bi-globe2", false);
    // Hiding the link is a convenience; the restriction itself is in ReadBoardQuery, which also
    // covers a typed address.
    if (User().IsAdmin) link(root + "?scope=all", Ctx._T("notes.board.all", "All Notes"), "bi bi-collection", false);
    link(NotesURL(Ctx, "apidoc"), Ctx._T("notes.apidoc.title", "API Documentation"), "bi bi-journal-code",
         rtl::SameText(Name, "apidoc"));
}

// --- the board ------------------------------------------------------------------------------------

namespace {

// The board's filters after checking. Scope is one of "mine", "public" or "all", Page is at least
// 1 and Limit lies within 5 to 200; State and Q hold the caller's text and need encoding or
// escaping wherever they are written.
struct TBoardQuery {
    std::string Scope;
    std::string State;
    std::string Q;
    Integer Page = 1;
    Integer Limit = DefaultBoardLimit;
};

// Bad input falls back to a default instead of an error, so an old or mistyped address still shows
// a board.
TBoardQuery ReadBoardQuery(const TkvwContext& Ctx, bool IsAdmin) {
    TBoardQuery query;
    query.Scope = rtl::LowerCase(QueryValue(Ctx, "scope"));
    if (query.Scope != "public" && query.Scope != "all" && query.Scope != "mine") query.Scope = "mine";
    // "all" from a caller who is no administrator becomes "mine", before the scope reaches
    // ListNotes or a link.
    if (query.Scope == "all" && !IsAdmin) query.Scope = "mine";
    query.State = rtl::LowerCase(QueryValue(Ctx, "state"));
    query.Q = QueryValue(Ctx, "q");
    query.Page = QueryInteger(Ctx, "page", 1);
    if (query.Page < 1) query.Page = 1;
    query.Limit = QueryInteger(Ctx, "limit", DefaultBoardLimit);
    // A limit out of range is replaced, not clamped to the nearest bound: 4 and 500 both become
    // 30, while 5 and 200 are kept.
    if (query.Limit < 5 || query.Limit > 200) query.Limit = DefaultBoardLimit;
    return query;
}

// The filters travel in the action's address because NotesReturnURL reads the query of the
// action's own request. Page and limit are not carried, so the board then opens at page 1 with the
// default limit.
std::string ActionURL(const TkvwContext& Ctx, const std::string& Action, const TBoardQuery& Q) {
    std::string url = NotesURL(Ctx, Action) + "?scope=" + URLEncode(Q.Scope);
    if (!Q.State.empty()) url += "&state=" + URLEncode(Q.State);
    if (!Q.Q.empty()) url += "&q=" + URLEncode(Q.Q);
    return url;
}

// Writes the scope buttons and the filter form. A scope button links with the scope alone and so
// clears state and search text.
void WriteToolbar(TkvwContext& Ctx, const TBoardQuery& Q, bool IsAdmin) {
    TkvTidyWriter& w = *Ctx.Writer();
    const std::string root = NotesURL(Ctx, "");
    w.WriteLn("<div class=\"d-flex flex-wrap gap-2 align-items-center mb-3\">");
    const auto scopeButton = [&](const std::string& Scope, const std::string& Caption) {
        const char* classes =
            rtl::SameText(Scope, Q.Scope) ? "btn btn-sm btn-primary" : "btn btn-sm btn-outline-primary";
        w.WriteLn(std::string("<a class=\"") + classes + "\" href=\"" + EscapeHTML(root + "?scope=" + Scope) + "\">" +
                  EscapeHTML(Caption) + "</a>");
    };
    scopeButton("mine", Ctx._T("notes.board.mine", "My Notes"));
    scopeButton("public", Ctx._T("notes.board.public", "Public Notes"));
    if (IsAdmin) scopeButton("all", Ctx._T("notes.board.all", "All Notes"));
    w.WriteLn("<form class=\"d-flex flex-wrap gap-2\" method=\"get\" action=\"" + EscapeHTML(root) + "\">");
    // A GET form replaces the query of its action address with its own fields. Without this hidden
    // field, filtering the public board would lose the scope and fall back to "mine".
    w.WriteLn("<input type=\"hidden\" name=\"scope\" value=\"" + EscapeHTML(Q.Scope) + "\">");
    w.WriteLn("<select name=\"state\" class=\"form-select form-select-sm w-auto\">");
    // The values are what comes back as the "state" parameter and must be words that ListNotes
    // understands; the captions are translated. The empty value stands for no state filter.
    const std::pair<const char*, std::string> options[] = {
        {"", Ctx._T("notes.filter.all_states", "All states except archived")},
        {"opened", Ctx._T("notes.filter.opened", "Opened")},
        {"closed", Ctx._T("notes.filter.closed", "Closed")},
        {"archived", Ctx._T("notes.filter.archived", "Archived")},
        {"active", Ctx._T("notes.state.active", "Active")},
        {"resolved", Ctx._T("notes.state.resolved", "Resolved")},
        {"rejected", Ctx._T("notes.state.rejected", "Rejected")},
        {"done", Ctx._T("notes.state.done", "Done")},
    };
    for (const auto& [value, caption] : options)
        w.WriteLn(std::string("<option value=\"") + value + "\"" + (rtl::SameText(value, Q.State) ? " selected" : "") +
                  ">" + EscapeHTML(caption) + "</option>");
    w.WriteLn("</select>");
    w.WriteLn("<input type=\"text\" name=\"q\" class=\"form-control form-control-sm w-auto\" placeholder=\"" +
              EscapeHTML(Ctx._T("notes.filter.search", "Search...")) + "\" value=\"" + EscapeHTML(Q.Q) + "\">");
    w.WriteLn("<button type=\"submit\" class=\"btn btn-sm btn-outline-primary\">" +
              EscapeHTML(Ctx._T("notes.filter.apply", "Filter")) + "</button>");
    w.WriteLn("</form></div>");
}

// Expects CommentCount to be filled already, which WriteBoard does for the whole page of notes.
void WriteBoardCard(TkvwContext& Ctx, const TNoteInfo& Note, const TSessionData& User, const TBoardQuery& Q) {
    TkvTidyWriter& w = *Ctx.Writer();
    w.WriteLn("<div class=\"col-sm-6 col-xl-4\"><div class=\"card note-card h-100 rounded-0\" data-note-id=\"" +
              EscapeHTML(Note.ID) + "\" data-state=\"" + EscapeHTML(Note.State) + "\">");
    w.WriteLn("<div class=\"card-header rounded-0 d-flex justify-content-between align-items-center py-2\">");
    std::string left = "<span>" + IconCaption("bi-person", Note.UserName);
    // The creator is named only when the note was written by someone else. The comparison ignores
    // case, so "Anna" and "anna" count as the same user.
    if (!rtl::SameText(Note.Creator, Note.UserName))
        left += " <small class=\"text-muted\">(" + EscapeHTML(Ctx._T("notes.creator", "Created by")) + ": " +
                EscapeHTML(Note.Creator) + ")</small>";
    w.WriteLn(left + "</span>");
    w.WriteLn("<div class=\"d-flex align-items-center gap-2\">" + StateBadge(Ctx, Note.State));
    // The three addresses are matched by position: set state, toggle, delete.
    if (Note.CanManage(User.UserName, User.IsAdmin))
        WriteNoteMenu(Ctx, Note,
                      {ActionURL(Ctx, "setstate", Q), ActionURL(Ctx, "toggle", Q), ActionURL(Ctx, "delete", Q)});
    w.WriteLn("</div></div>");
    w.WriteLn("<div class=\"card-body py-2\">");
    // The note's id makes the element id unique among the cards on the board.
    kvwMarkdownIt::MarkdownItWrite(Ctx, "note-md-" + Note.ID, Note.Note, NoteMarkdownOptions(), "markdown-compact");
    w.WriteLn("</div>");
    std::string footer = "<div class=\"card-footer d-flex flex-wrap gap-1 align-items-center py-2\">"
                         "<a class=\"btn btn-sm btn-outline-secondary\" href=\"" +
                         EscapeHTML(NoteViewURL(Ctx, Note.ID)) + "\">" +
                         IconCaption("bi-chat", std::to_string(Note.CommentCount)) + "</a>" +
                         "<small class=\"text-muted ms-auto\">" + IconDate("bi-clock", "", Note.CreatedAt);
    // A closing time of 0 or 1 counts as not closed and prints no date.
    if (Note.ClosedAt > 1) footer += "<br>" + IconDate("bi-lock", "", Note.ClosedAt);
    w.WriteLn(footer + "</small></div>");
    w.WriteLn("</div></div>");
}

} // namespace

// Both callbacks lead back to the board with its filters; the note id given to the first is not
// needed here. The view page passes other targets.
void TNotesBoardSchema::BuildActions(TkvwContext& /*Ctx*/) {
    AddNoteActions(
        Document(), this, [](TkvwContext& C, const std::string&) { return NotesReturnURL(C); },
        [](TkvwContext& C) { return NotesReturnURL(C); });
}

void TNotesBoardSchema::DoComposePage(TkvwContext& Ctx) {
    kvwMarkdownIt::MarkdownItRequire(Ctx);
    // The list is loaded in the callback, which receives its own context, so WriteBoard must use
    // that one and not the Ctx of this method.
    New<THTML::TOutput>(Main(), [this](TkvwScope&, TkvwContext& C) { WriteBoard(C); })->ID = "notes-board";
}

void TNotesBoardSchema::WriteBoard(TkvwContext& Ctx) {
    // Writes nothing at all for a caller without a user id, before any query is read or note
    // loaded.
    if (User().UserID.empty()) return;
    const TBoardQuery q = ReadBoardQuery(Ctx, User().IsAdmin);
    TkvTidyWriter& w = *Ctx.Writer();
    WriteNoteCardStyle(Ctx);
    WriteToolbar(Ctx, q, User().IsAdmin);
    // The values are matched by position, so keep their order in step with the query type. User
    // name and administrator flag go along because the scope is resolved for this caller.
    TNotesPage page = ListNotes({User().UserName, User().IsAdmin, q.Scope, q.State, q.Q, 0, q.Page, q.Limit});
    if (page.Notes.empty()) {
        w.WriteLn("<div class=\"text-center text-muted py-4\">" +
                  EscapeHTML(Ctx._T("notes.board.empty", "No notes found")) + "</div>");
    } else {
        w.WriteLn("<div class=\"row g-3\">");
        // Must come before the loop, as the cards print the count. It is done once for the notes
        // of this page, not card by card.
        FillCommentCounts(page.Notes);
        for (const TNoteInfo& note : page.Notes)
            WriteBoardCard(Ctx, note, User(), q);
        w.WriteLn("</div>");
    }
    // Total counts beyond the current page, which is what lets the pager work out the number of
    // pages.
    w.WriteLn(PagerHTML(Ctx, q.Scope, q.State, q.Q, q.Page, q.Limit, page.Total));
}

// --- the API documentation ------------------------------------------------------------------------

void TNotesAPIDocSchema::DoComposePage(TkvwContext& Ctx) {
    auto* doc = New<TAPIDoc>(Main(), TkvwElementKinds{});
    doc->ID = "notes-apidoc";
    // The base address comes from the request's module path, so calls tried out from the page go
    // to the path under which the module is reached.
    doc->BaseURL = BasePath(Ctx);
    doc->Options = {adoShowSidebar,     adoShowSearch, adoShowTryIt, adoShowDownload,
                    adoFillBodyExample, adoShowCurl,   adoBodyFields};
    doc->LoadFromFile(kvUtils::IncludePathDelimiter(vqCore::Core().ProgramPath(), true) + "notes.json");
}
