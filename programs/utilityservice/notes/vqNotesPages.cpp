// The pages on one note: view (with comments), edit and add.

#include "programs/utilityservice/notes/vqNotesAPI.h"
#include "programs/utilityservice/notes/vqNotesModule.h"
#include "programs/utilityservice/notes/vqNotesWriting.h"

#include "platform/rtl/rtlStrings.h"

using namespace vqNotes;
using namespace vqNotesModule;
using namespace vqNotesWriting;
using vqHome::EscapeHTML;
using vqNotesAPI::RequestBool;
using vqNotesAPI::RequestValue;

namespace {

// Builds a form whose handler answers the post. The ID also serves as the name, and SubmitButton
// refers to it, so both must be given the same string. The fields are added by the caller
// afterwards.
THTML::TForm* NoteForm(TkvwElement* Parent, const std::string& ID, const std::string& Route, TRespondProc Handler) {
    auto* form = TkvwElement::New<THTML::TForm>(Parent, TkvwElementKinds{});
    form->ID = form->Name = ID;
    form->SetRoute(Route);
    form->CallScript = "kvw.formPost(event)";
    form->Endpoint.WithQuery = true;
    form->OnRespond = std::move(Handler);
    return form;
}

// The button sits in the card's footer, outside the form element, and is tied to the form through
// FormID alone. A differing id would leave a button that submits nothing.
void SubmitButton(THTML::TCard* Card, const std::string& FormID, const std::string& Caption) {
    auto* submit = TkvwElement::New<THTML::TSubmitForm>(Card->Footer(), Caption);
    submit->ID = FormID + "-submit";
    submit->FormID = FormID;
}

THTML::TCard* Card(TkvwElement* Parent, const std::string& ID, const std::string& Caption) {
    auto* card = TkvwElement::New<THTML::TCard>(Parent, TkvwElementKinds{});
    card->ID = ID;
    card->Caption = Caption;
    card->Size = TColSize(szLarge);
    card->Mode = THTML::emdColumn;
    return card;
}

// Name is both the element id and the posted member, so it must match what the handler reads:
// "comment" or "note".
THTML::TTextArea* TextArea(TkvwElement* Parent, const std::string& Name, const std::string& Caption,
                           const std::string& Text, Integer Rows, bool Required) {
    auto* area = TkvwElement::New<THTML::TTextArea>(Parent, Caption, Text);
    area->ID = area->Name = Name;
    area->Rows = Rows;
    area->Required = Required;
    return area;
}

// Both save handlers read this field with RequestBool under the name "public". When the member is
// missing, that falls through to the query parameter and then to false, so an unticked box makes
// the note private.
THTML::TCheckbox* PublicBox(TkvwElement* Parent, TkvwContext& Ctx, bool Checked) {
    auto* box = TkvwElement::New<THTML::TCheckbox>(Parent, TkvwElementKinds{});
    box->ID = box->Name = "public";
    box->Caption = Ctx._T("notes.public", "Public");
    box->Checked = Checked;
    return box;
}

// The caller of a page action; answers 401 when there is none.
bool Caller(TkvwContext& Ctx, const TCustomSchema* Page) {
    // Actions are built for anonymous callers too, so each handler has to start with this test,
    // directly or through OwnComment. On false the answer is already written and the handler must
    // simply return.
    if (!Page->User().UserID.empty()) return true;
    vqHome::RespondError(Ctx, "401", "unauthorized");
    return false;
}

// The comment named by "id" that the caller may change; false when a refusal
// was answered.
bool OwnComment(TkvwContext& Ctx, const TCustomSchema* Page, TNoteCommentInfo& Comment) {
    // The checks run in the order 401, 404, 403: caller, existence, right to change. Comment is
    // assigned only when all three pass, so callers must not read it after false.
    if (!Caller(Ctx, Page)) return false;
    // RequestValue prefers the posted member to the query parameter. The inline edit form relies
    // on this, because its address carries the note's id under the same name.
    std::optional<TNoteCommentInfo> comment = LoadNoteComment(RequestValue(Ctx, "id"));
    if (!comment) {
        vqHome::RespondError(Ctx, "404", Ctx._T("notes.comment.not_found", "Comment not found"));
        return false;
    }
    if (!comment->CanChange(Page->User().UserName, Page->User().IsAdmin)) {
        vqHome::RespondError(Ctx, "403", Ctx._T("notes.forbidden", "Not allowed on this note"));
        return false;
    }
    Comment = *comment;
    return true;
}

// Writes the note itself, for a caller whose right to view it DoComposePage has already checked.
void WriteViewCard(TkvwContext& Ctx, const TNoteInfo& Note, const TSessionData& User) {
    TkvTidyWriter& w = *Ctx.Writer();
    const std::string view = BasePath(Ctx) + "/view";
    WriteNoteCardStyle(Ctx);
    w.WriteLn("<div class=\"card note-card col-md-12 max-w-lg mb-3\" data-note-id=\"" + EscapeHTML(Note.ID) + "\">");
    w.WriteLn("<div class=\"card-header d-flex justify-content-between align-items-center py-2\"><span>" +
              IconCaption("bi-person", Note.UserName) + "</span><div class=\"d-flex align-items-center gap-2\">" +
              StateBadge(Ctx, Note.State));
    // Unlike on the board, these addresses carry no filters, since the view page returns to the
    // note and not to a filtered list.
    if (Note.CanManage(User.UserName, User.IsAdmin))
        WriteNoteMenu(Ctx, Note, {view + "/setstate", view + "/toggle", view + "/delete"});
    w.WriteLn("</div></div><div class=\"card-body\">");
    kvwMarkdownIt::MarkdownItWrite(Ctx, "note-md-" + Note.ID, Note.Note, NoteMarkdownOptions(), "markdown-compact");
    std::string facts = "<div class=\"d-flex flex-wrap gap-3 small text-muted\"><span>" +
                        IconCaption("bi-person-badge", Ctx._T("notes.creator", "Created by") + ": " + Note.Creator) +
                        "</span><span>" + IconDate("bi-clock", Ctx._T("notes.created_at", "Created"), Note.CreatedAt) +
                        "</span>";
    // As on the board, 0 and 1 mean that the note is not closed.
    if (Note.ClosedAt > 1)
        facts += "<span>" + IconDate("bi-lock", Ctx._T("notes.closed_at", "Closed"), Note.ClosedAt) + "</span>";
    w.WriteLn(facts + "</div></div></div>");
}

// NoteID is needed besides the comments because the edit forms post to an address that names the
// note.
void WriteComments(TkvwContext& Ctx, const std::string& NoteID, const std::vector<TNoteCommentInfo>& Comments,
                   const TSessionData& User) {
    TkvTidyWriter& w = *Ctx.Writer();
    const std::string view = BasePath(Ctx) + "/view";
    w.WriteLn("<div class=\"list-group list-group-flush\">");
    for (const TNoteCommentInfo& comment : Comments) {
        // Decided once and used twice, for the menu and for the hidden edit form, so that the
        // menu's edit button has a form to open.
        const bool own = comment.CanChange(User.UserName, User.IsAdmin);
        w.WriteLn("<div class=\"list-group-item\" data-comment-id=\"" + EscapeHTML(comment.ID) +
                  "\"><div class=\"d-flex justify-content-between align-items-start\"><span><strong>" +
                  EscapeHTML(comment.UserName) + "</strong> <small class=\"text-muted\">" +
                  DateHTML(comment.CreatedAt) + "</small></span>");
        if (own) {
            // Must equal the id of the collapsed block written further down; the button finds the
            // block by "#" and this id.
            const std::string target = "cmt-edit-" + comment.ID;
            BeginActionsMenu(Ctx);
            w.WriteLn("<button class=\"dropdown-item\" type=\"button\" data-bs-toggle=\"collapse\" data-bs-target=\"#" +
                      EscapeHTML(target) + "\" aria-expanded=\"false\" aria-controls=\"" + EscapeHTML(target) + "\">" +
                      IconCaption("bi-pencil", Ctx._T("notes.comment.edit", "Edit comment")) + "</button>");
            // Deleting asks for confirmation first and hands over the comment's id, not the
            // note's.
            w.WriteLn(ActionItem(IconCaption("bi-trash", Ctx._T("notes.delete", "Delete")), view + "/delcomment",
                                 comment.ID, "", Ctx._T("notes.comment.confirm_delete", "Delete this comment?"), true));
            EndActionsMenu(Ctx);
        }
        w.WriteLn("</div>");
        // The prefix differs from the note's "note-md-", so a comment and a note with the same id
        // do not collide on this page.
        kvwMarkdownIt::MarkdownItWrite(Ctx, "comment-md-" + comment.ID, comment.Comment, NoteMarkdownOptions(),
                                       "markdown-compact");
        // Two ids travel here: the address holds the note's id and the hidden field the comment's.
        // For comment c7 on note n3, DoAccept takes n3 from the query while OwnComment takes c7
        // from the posted member. The comment is escaped inside the textarea, or a "</textarea>"
        // in its text would end the field early.
        if (own)
            w.WriteLn("<div class=\"collapse\" id=\"cmt-edit-" + EscapeHTML(comment.ID) +
                      "\"><form class=\"mt-2\" method=\"post\" action=\"" +
                      EscapeHTML(view + "/editcomment/?id=" + vqHome::URLEncode(NoteID)) +
                      "\" onsubmit=\"kvw.formPost(event)\"><input type=\"hidden\" name=\"id\" value=\"" +
                      EscapeHTML(comment.ID) +
                      "\"><textarea class=\"form-control\" name=\"comment\" rows=\"2\" required>" +
                      EscapeHTML(comment.Comment) +
                      "</textarea><button type=\"submit\" class=\"btn btn-sm btn-success mt-1\">" +
                      EscapeHTML(Ctx._T("tasks.save", "Save")) + "</button></form></div>");
        w.WriteLn("</div>");
    }
    // The placeholder is written inside the list group, so an empty list still has one row.
    if (Comments.empty())
        w.WriteLn("<div class=\"list-group-item text-center text-muted\">" +
                  EscapeHTML(Ctx._T("notes.comment.empty", "No comments yet")) + "</div>");
    w.WriteLn("</div>");
}

} // namespace

// --- view -----------------------------------------------------------------------------------------

void TNotesViewSchema::DoAccept(TkvwContext& Ctx, bool& Accept) {
    // Taken from the query alone, never from the posted members, and set before the inherited
    // accept so that it is in place for what follows. The compose methods load this note, and the
    // comment and save handlers fall back to it when no id is posted.
    FNoteID = vqNotesAPI::QueryValue(Ctx, "id");
    TNotesLayoutSchema::DoAccept(Ctx, Accept);
}

void TNotesViewSchema::BuildActions(TkvwContext& /*Ctx*/) {
    // The first callback is given a note id and returns to that note's page. The second has no id
    // and returns to the board, which does not depend on the note still existing.
    AddNoteActions(
        Document(), this, [](TkvwContext& C, const std::string& ID) { return NoteViewURL(C, ID); },
        [](TkvwContext& C) { return NotesURL(C, ""); });
    New<THTML::TAction>(Document(), "delcomment", "delcomment", [this](TkvwContext& C) {
        TNoteCommentInfo comment;
        if (!OwnComment(C, this, comment)) return;
        // Uses the id of the comment that was loaded and checked, not the request's text again.
        if (!DeleteNoteComment(comment.ID))
            return vqHome::RespondError(C, "500", C._T("notes.error.delete", "Error deleting note"));
        // The note to return to comes from the stored comment, so the request need not name it.
        vqHome::RespondSuccess(C, C._T("notes.comment.deleted", "Comment deleted"), NoteViewURL(C, comment.NoteID));
    });
    // The right to change the comment is tested before its text, so a caller without it gets 403
    // even when the text is empty.
    New<THTML::TAction>(Document(), "editcomment", "editcomment", [this](TkvwContext& C) {
        TNoteCommentInfo comment;
        if (!OwnComment(C, this, comment)) return;
        // The value arrives trimmed, so a comment of spaces alone is refused with 400 and the
        // stored text stays.
        const std::string text = RequestValue(C, "comment");
        if (text.empty())
            return vqHome::RespondError(C, "400", C._T("notes.comment.empty_text", "The comment text is required"));
        if (!UpdateNoteComment(comment.ID, comment.NoteID, text))
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        vqHome::RespondSuccess(C, C._T("notes.comment.saved", "Comment saved"), NoteViewURL(C, comment.NoteID));
    });
}

// Stands in for the page's content when the note cannot be shown. The edit page inherits it for
// the same two cases.
void TNotesViewSchema::BuildMessageCard(TkvwContext& Ctx, const std::string& AText, TItemStyle AStyle) {
    auto* card = New<THTML::TCard>(Main(), TkvwElementKinds{});
    card->ID = "notes-message";
    card->Solitary = true;
    card->Style = AStyle;
    card->Mode = THTML::emdColumn;
    card->Size = TColSize(szSmall);
    card->Caption = AText;
    New<THTML::TLink>(card, NotesURL(Ctx, ""), Ctx._T("tasks.back", "Back"));
}

void TNotesViewSchema::DoComposePage(TkvwContext& Ctx) {
    // Requested for the whole page up front, since the note and its comments are both written as
    // markdown.
    kvwMarkdownIt::MarkdownItRequire(Ctx);
    // A missing note and a forbidden one get different cards. Both tests return before any of the
    // note's content is added to the page.
    std::optional<TNoteInfo> note = LoadNote(FNoteID);
    if (!note) return BuildMessageCard(Ctx, Ctx._T("notes.not_found", "Note not found"), styleDanger);
    if (!note->CanView(User().UserName, User().IsAdmin))
        return BuildMessageCard(Ctx, Ctx._T("notes.forbidden", "Not allowed on this note"), styleWarning);
    const std::vector<TNoteCommentInfo> comments = LoadNoteComments(note->ID);
    note->CommentCount = static_cast<Integer>(comments.size());
    // The callback below captures this copy by value, as the local note is gone once this method
    // returns.
    const TNoteInfo shown = *note;
    New<THTML::TOutput>(Main(), [this, shown](TkvwScope&, TkvwContext& C) { WriteViewCard(C, shown, User()); })->ID =
        "note-view";
    BuildComments(Ctx, shown);
}

void TNotesViewSchema::BuildComments(TkvwContext& Ctx, const TNoteInfo& ANote) {
    auto* card = Card(Main(), "note-comments", Ctx._T("notes.comments", "Comments"));
    // Copied for the callback for the same reason: ANote is a reference that need not outlive this
    // call.
    const std::string noteID = ANote.ID;
    New<THTML::TOutput>(card, [this, noteID](TkvwScope&, TkvwContext& C) {
        WriteComments(C, noteID, LoadNoteComments(noteID), User());
    })->ID = "note-comment-list";
    // Where comments are not accepted, the form is left out together with its handler, and a
    // sentence explains why.
    if (!ANote.CanComment(User().UserName, User().IsAdmin)) {
        New<THTML::TParagraph>(card, Ctx._T("notes.comment.public_only", "Only public notes accept comments"));
        return;
    }
    // The handler repeats the load and the permission test, because the note may have been changed
    // or deleted between showing the page and posting the form.
    auto* form = NoteForm(card, "comment-form", "comment", [this](TkvwContext& C) {
        if (!Caller(C, this)) return;
        // Read from the posted members alone, so a comment cannot be supplied through the address.
        const std::string text = rtl::Trim(vqHome::Member(C, "comment"));
        if (text.empty())
            return vqHome::RespondError(C, "400", C._T("notes.field.required", "Field is required") + ": comment");
        std::string id = RequestValue(C, "id");
        // The hidden field normally supplies the id; the page's own query is the fallback.
        if (id.empty()) id = FNoteID;
        const std::optional<TNoteInfo> note = LoadNote(id);
        if (!note) return vqHome::RespondError(C, "404", C._T("notes.not_found", "Note not found"));
        if (!note->CanComment(User().UserName, User().IsAdmin))
            return vqHome::RespondError(C, "403",
                                        C._T("notes.comment.public_only", "Only public notes accept comments"));
        // An empty id is the sign that nothing was stored.
        if (AddNoteComment(note->ID, User().UserName, text).empty())
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        vqHome::RespondSuccess(C, C._T("notes.comment.added", "Comment added"), NoteViewURL(C, note->ID));
    });
    New<THTML::THiddenInput>(form, "id", ANote.ID);
    // The field is not marked as required, so an empty comment reaches the handler, which answers
    // 400.
    TextArea(form, "comment", Ctx._T("notes.comment.add", "Add a comment"), "", 2, false);
    SubmitButton(card, "comment-form", Ctx._T("notes.comment.submit", "Comment"));
}

// --- edit -----------------------------------------------------------------------------------------

void TNotesEditSchema::BuildActions(TkvwContext& Ctx) {
    TNotesViewSchema::BuildActions(Ctx);
}

void TNotesEditSchema::DoComposePage(TkvwContext& Ctx) {
    // Editing asks for CanManage where the view page asks for CanView, so being able to read a
    // note is not enough to open this form.
    const std::optional<TNoteInfo> note = LoadNote(FNoteID);
    if (!note) return BuildMessageCard(Ctx, Ctx._T("notes.not_found", "Note not found"), styleDanger);
    if (!note->CanManage(User().UserName, User().IsAdmin))
        return BuildMessageCard(Ctx, Ctx._T("notes.forbidden", "Not allowed on this note"), styleWarning);
    BuildEditCard(Ctx, *note);
}

// The form is filled from the note as loaded for the page, while its handler works on a fresh copy
// loaded at the time of the post.
void TNotesViewSchema::BuildEditCard(TkvwContext& Ctx, const TNoteInfo& ANote) {
    auto* card = Card(Main(), "note-edit", Ctx._T("notes.edit.title", "Edit Note"));
    auto* form = NoteForm(card, "note-edit-form", "save", [this](TkvwContext& C) {
        if (!Caller(C, this)) return;
        std::string id = RequestValue(C, "id");
        if (id.empty()) id = FNoteID;
        // Refused before anything is loaded when neither the form nor the query names a note.
        if (id.empty())
            return vqHome::RespondError(C, "400", C._T("notes.bad_request", "note id and state are required"));
        const std::optional<TNoteInfo> note = LoadNote(id);
        if (!note) return vqHome::RespondError(C, "404", C._T("notes.not_found", "Note not found"));
        // The test made while composing the page does not cover this post, so the right to manage
        // the note is checked again on the fresh copy.
        if (!note->CanManage(User().UserName, User().IsAdmin))
            return vqHome::RespondError(C, "403", C._T("notes.forbidden", "Not allowed on this note"));
        // The text comes from the posted members alone and is trimmed; the public flag may also
        // come from the query.
        if (!UpdateNote(note->ID, rtl::Trim(vqHome::Member(C, "note")), RequestBool(C, "public")))
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        vqHome::RespondSuccess(C, C._T("notes.saved", "Note saved successfully"), NoteViewURL(C, note->ID));
    });
    // Keeps the note's id with the posted fields, where the handler looks first.
    New<THTML::THiddenInput>(form, "id", ANote.ID);
    TextArea(form, "note", Ctx._T("notes.note", "Note"), ANote.Note, 4, true);
    PublicBox(form, Ctx, ANote.IsPublic);
    SubmitButton(card, "note-edit-form", Ctx._T("tasks.save", "Save"));
    New<THTML::TLinkButton>(card->Footer(), NoteViewURL(Ctx, ANote.ID), Ctx._T("tasks.back", "Back"));
}

// --- add ------------------------------------------------------------------------------------------

void TNotesAddSchema::BuildActions(TkvwContext& /*Ctx*/) {}

void TNotesAddSchema::DoComposePage(TkvwContext& Ctx) {
    BuildAddCard(Ctx);
}

// Builds the form for a new note. Its handler depends on no stored note, so it checks the caller,
// the text and the recipient, in that order.
void TNotesAddSchema::BuildAddCard(TkvwContext& Ctx) {
    auto* card = Card(Main(), "note-add", Ctx._T("notes.add.title", "Add Note"));
    auto* form = NoteForm(card, "note-add-form", "save", [this](TkvwContext& C) {
        if (!Caller(C, this)) return;
        const std::string text = rtl::Trim(vqHome::Member(C, "note"));
        if (text.empty())
            return vqHome::RespondError(C, "400", C._T("notes.field.required", "Field is required") + ": note");
        std::string to = RequestValue(C, "to");
        // A missing recipient means a note to oneself.
        if (to.empty()) to = User().UserName;
        // The caller's own name needs no lookup. The comparison ignores case, so "ANNA" is
        // accepted for the user "anna"; other names must belong to an existing user.
        if (!rtl::SameText(to, User().UserName) && !NoteUserExists(to))
            return vqHome::RespondError(C, "400", C._T("notes.recipient.not_found", "Recipient not found"));
        // Recipient comes first, creator second; swapping them would still compile, since both are
        // strings. An empty result means that the note was not created.
        if (CreateNote(to, User().UserName, text, RequestBool(C, "public")).empty())
            return vqHome::RespondError(C, "500", C._T("notes.error.save", "Error saving note"));
        // Returns to the board rather than to the new note, which may belong to another user.
        vqHome::RespondSuccess(C, C._T("notes.saved", "Note saved successfully"), NotesReturnURL(C));
    });
    auto* to = New<THTML::TSelect>(form, TkvwElementKinds{});
    to->ID = to->Name = "to";
    to->SetCaption(Ctx._T("notes.recipient", "To"));
    to->Required = true;
    // The name serves as both value and caption, so the posted "to" is the user name that the
    // handler looks up.
    for (const std::string& name : LoadUserNames())
        to->Items().Add(name, name);
    // Preselects the caller, which makes a note to oneself the default.
    to->SelectedValue = User().UserName;
    TextArea(form, "note", Ctx._T("notes.note", "Note"), "", 3, true);
    PublicBox(form, Ctx, false);
    SubmitButton(card, "note-add-form", Ctx._T("notes.add", "Add Note"));
}
