/*
 * Builds the HTML that note pages share and registers the requests that change a note.
 * WriteNoteMenu opens a dropdown, fills it with buttons from ActionItem and closes it; a click
 * sends the note id, and for state changes the target state, to a URL the page supplies. On the
 * receiving side, the handlers from AddNoteActions pass each request through ManagedNote before
 * they touch the note, then answer with an error or a success and redirect. The menu does no
 * permission check of its own, so the handlers have to.
 */
#include "programs/utilityservice/notes/vqNotesWriting.h"

#include "programs/utilityservice/notes/vqNotesAPI.h"
#include "programs/utilityservice/notes/vqNotesModule.h"

#include "platform/rtl/rtlStrings.h"

using namespace vqNotes;
using vqHome::EscapeHTML;

namespace vqNotesWriting {

// Icon goes into the class attribute as given, so pass icon class names there, never user text.
// The result is finished HTML; escaping it again would show the tags as text.
std::string IconCaption(const std::string& Icon, const std::string& Caption) {
    return "<i class=\"bi " + Icon + "\"></i> " + EscapeHTML(Caption);
}

std::string DateHTML(TDateTime Value) {
    const std::string text = NoteDateToStr(Value);
    // A date that formats to nothing yields no span at all, so callers can append the result
    // without testing it.
    return text.empty() ? std::string() : "<span dir=\"ltr\">" + EscapeHTML(text) + "</span>";
}

std::string IconDate(const std::string& Icon, const std::string& Caption, TDateTime Value) {
    // The colon joins the caption before escaping. Caption "Due" gives the icon, "Due: " and the
    // date; an empty caption gives the icon, a blank and the date.
    return IconCaption(Icon, Caption.empty() ? std::string() : Caption + ": ") + DateHTML(Value);
}

std::string StateBadge(TkvwContext& Ctx, const std::string& State) {
    // State serves both as the end of the translation key and as the default text, so a state
    // without a translation shows its own name. That name is escaped with the rest of the caption.
    return "<span class=\"badge text-bg-" + NoteStateColor(State) + "\">" +
           EscapeHTML(Ctx._T("notes.state." + State, State)) + "</span>";
}

// The colours are CSS variables set on .note-card, so the dark theme only redefines the variables
// and the header, body and footer rules follow. The dark selector is more specific than .note-card
// and therefore wins. A page must write this block itself for its cards to be coloured.
void WriteNoteCardStyle(TkvwContext& Ctx) {
    Ctx.Writer()->WriteLn(
        "<style>\r\n"
        ".note-card { --kvw-note-bg: #fff7c2; --kvw-note-header: #ffdf80; --kvw-note-footer: #ffe9a3; "
        "--kvw-note-border: #e3c76b; background-color: var(--kvw-note-bg); border-color: var(--kvw-note-border); }\r\n"
        ".note-card .card-header { background-color: var(--kvw-note-header); border-color: var(--kvw-note-border); "
        "}\r\n"
        ".note-card .card-body { background-color: var(--kvw-note-bg); }\r\n"
        ".note-card .card-footer { background-color: var(--kvw-note-footer); border-color: var(--kvw-note-border); "
        "}\r\n"
        ".note-card .markdown-body { background-color: transparent; }\r\n"
        "body[data-bs-theme='dark'] .note-card { --kvw-note-bg: #4d451c; --kvw-note-header: #3b3412; "
        "--kvw-note-footer: #433c15; --kvw-note-border: #63581f; }\r\n"
        "</style>");
}

TMarkdownItOptions NoteMarkdownOptions() {
    // No raw HTML: tags that users write show as the text they wrote, and
    // only markdown becomes markup (sanitised all the same).
    return {mioBreaks, mioLinkify, mioSanitize, mioHighlight};
}

// Caption is inserted as HTML, so it must arrive escaped, as IconCaption returns it. URL, ID,
// State and Confirm are plain text and are encoded here.
std::string ActionItem(const std::string& Caption, const std::string& URL, const std::string& ID,
                       const std::string& State, const std::string& Confirm, bool Danger) {
    // Values are encoded twice, first as script strings and then, with the whole call, for the
    // attribute. The browser undoes these in reverse, so the order must stay.
    std::string json = "{\"id\":" + kvWebElements::ScriptJsonString(ID);
    // Without a state the key is left out: id 7 with "done" sends both keys, while toggle and
    // delete send the id alone.
    if (!State.empty()) json += ",\"state\":" + kvWebElements::ScriptJsonString(State);
    json += "}";
    // The call is escaped for the attribute, so no id or translated text can
    // end it.
    std::string html = std::string("<button class=\"dropdown-item") + (Danger ? " text-danger" : "") +
                       "\" type=\"button\" onclick=\"" +
                       EscapeHTML("kvw.action(event, " + kvWebElements::ScriptJsonString(URL) + ", " + json + ")") +
                       "\"";
    if (!Confirm.empty()) html += " data-kvw-confirm=\"" + EscapeHTML(Confirm) + "\"";
    return html + ">" + Caption + "</button>";
}

// Leaves two div elements open, the dropdown and its menu. Write the items next, then call
// EndActionsMenu, or the rest of the page ends up inside the menu.
void BeginActionsMenu(TkvwContext& Ctx) {
    Ctx.Writer()->WriteLn("<div class=\"dropdown\"><button class=\"btn btn-sm btn-link p-0 text-body-secondary\" "
                          "type=\"button\" data-bs-toggle=\"dropdown\" aria-expanded=\"false\" aria-label=\"" +
                          EscapeHTML(Ctx._T("notes.actions", "Actions")) +
                          "\"><i class=\"bi bi-three-dots-vertical\"></i></button>"
                          "<div class=\"dropdown-menu dropdown-menu-end\">");
}

void EndActionsMenu(TkvwContext& Ctx) {
    Ctx.Writer()->WriteLn("</div></div>");
}

namespace {

// Offers the moves that differ from the current state. For "resolved" these are Reopen, Reject,
// Mark as done and Archive; a state that matches none of the names gets all five.
void WriteStateActions(TkvwContext& Ctx, const std::string& URL, const std::string& ID, const std::string& State) {
    TkvTidyWriter& w = *Ctx.Writer();
    const auto item = [&](const char* Key, const char* Default, const char* Target, const char* Icon) {
        w.WriteLn(ActionItem(IconCaption(Icon, Ctx._T(Key, Default)), URL, ID, Target, "", false));
    };
    // An archived note has a single way out, back to "active". The early return keeps the other
    // moves, including a second Archive, off the menu.
    if (rtl::SameText(State, "archived")) {
        item("notes.state.restore", "Restore", "active", "bi-arrow-counterclockwise");
        return;
    }
    if (!rtl::SameText(State, "active")) item("notes.state.reopen", "Reopen", "active", "bi-arrow-counterclockwise");
    if (!rtl::SameText(State, "resolved")) item("notes.state.resolve", "Resolve", "resolved", "bi-check2-circle");
    if (!rtl::SameText(State, "rejected")) item("notes.state.reject", "Reject", "rejected", "bi-x-circle");
    if (!rtl::SameText(State, "done")) item("notes.state.done_action", "Mark as done", "done", "bi-check2-all");
    item("notes.state.archive", "Archive", "archived", "bi-archive");
}

} // namespace

void WriteNoteMenu(TkvwContext& Ctx, const TNoteInfo& Note, const TNoteActionURLs& URLs) {
    TkvTidyWriter& w = *Ctx.Writer();
    BeginActionsMenu(Ctx);
    w.WriteLn("<a class=\"dropdown-item\" href=\"" + EscapeHTML(vqNotesModule::NoteEditURL(Ctx, Note.ID)) + "\">" +
              IconCaption("bi-pencil", Ctx._T("notes.edit.title", "Edit Note")) + "</a>");
    WriteStateActions(Ctx, URLs.SetState, Note.ID, Note.State);
    // The caption names what the click will do, not how the note stands now: a public note shows
    // "Make private".
    const std::string toggle = Note.IsPublic ? IconCaption("bi-eye-slash", Ctx._T("notes.make_private", "Make private"))
                                             : IconCaption("bi-globe2", Ctx._T("notes.make_public", "Make public"));
    w.WriteLn(ActionItem(toggle, URLs.Toggle, Note.ID, "", "", false));
    // Deleting is the one item here that asks for confirmation and is drawn as dangerous.
    w.WriteLn(ActionItem(IconCaption("bi-trash", Ctx._T("notes.delete", "Delete")), URLs.Delete, Note.ID, "",
                         Ctx._T("notes.confirm_delete", "Delete this note?"), true));
    EndActionsMenu(Ctx);
}

namespace {

// The caller and the managed note of an action; false when a refusal was
// answered.
bool ManagedNote(TkvwContext& Ctx, const TCustomSchema* Page, bool NeedsState, TNoteInfo& Note, std::string& State) {
    // Checks run in a fixed order: 401 without a user, 400 for missing input, 404 for an unknown
    // note, 403 for one the user may not manage. Each refusal is already answered, so the calling
    // handler must return without responding again.
    const TSessionData& user = Page->User();
    if (user.UserID.empty()) {
        vqHome::RespondError(Ctx, "401", "unauthorized");
        return false;
    }
    const std::string id = vqNotesAPI::RequestValue(Ctx, "id");
    // A state that normalises to an empty string is refused with 400 like a missing one. When
    // NeedsState is false, State is left untouched.
    if (NeedsState) State = NormalizeNoteState(vqNotesAPI::RequestValue(Ctx, "state"));
    if (id.empty() || (NeedsState && State.empty())) {
        vqHome::RespondError(Ctx, "400", Ctx._T("notes.bad_request", "note id and state are required"));
        return false;
    }
    std::optional<TNoteInfo> note = LoadNote(id);
    if (!note) {
        vqHome::RespondError(Ctx, "404", Ctx._T("notes.not_found", "Note not found"));
        return false;
    }
    // This check needs the loaded note, so it can't move ahead of LoadNote.
    if (!note->CanManage(user.UserName, user.IsAdmin)) {
        vqHome::RespondError(Ctx, "403", Ctx._T("notes.forbidden", "Not allowed on this note"));
        return false;
    }
    Note = *note;
    return true;
}

} // namespace

// The handlers capture by value: the two callbacks are copied, but Page is copied as a pointer, so
// the page must outlive the registered actions.
void AddNoteActions(TkvwElement* Document, const TCustomSchema* Page,
                    std::function<std::string(TkvwContext&, const std::string&)> AfterChange,
                    std::function<std::string(TkvwContext&)> AfterDelete) {
    TkvwElement::New<THTML::TAction>(Document, "setstate", "setstate", [=](TkvwContext& C) {
        TNoteInfo note;
        std::string state;
        if (!ManagedNote(C, Page, true, note, state)) return;
        if (!SetNoteState(note.ID, state))
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        vqHome::RespondSuccess(C, C._T("notes.state.saved", "State updated"), AfterChange(C, note.ID));
    });
    TkvwElement::New<THTML::TAction>(Document, "toggle", "toggle", [=](TkvwContext& C) {
        TNoteInfo note;
        std::string state;
        if (!ManagedNote(C, Page, false, note, state)) return;
        // The new value is the opposite of what ManagedNote has just loaded, not something the
        // request asks for, so sending the request twice in a row flips the note back.
        if (!UpdateNote(note.ID, "", !note.IsPublic))
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        vqHome::RespondSuccess(C, C._T("notes.state.saved", "State updated"), AfterChange(C, note.ID));
    });
    TkvwElement::New<THTML::TAction>(Document, "delete", "delete", [=](TkvwContext& C) {
        TNoteInfo note;
        std::string state;
        if (!ManagedNote(C, Page, false, note, state)) return;
        if (!DeleteNote(note.ID))
            return vqHome::RespondError(C, "500", C._T("notes.error.delete", "Error deleting note"));
        // AfterDelete gets no id, unlike AfterChange, because the note no longer exists to
        // redirect to.
        vqHome::RespondSuccess(C, C._T("notes.deleted", "Note deleted"), AfterDelete(C));
    });
}

} // namespace vqNotesWriting
