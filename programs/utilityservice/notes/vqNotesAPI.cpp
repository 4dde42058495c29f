/*
 * Routes an HTTP request under the notes API to one handler, checks the caller's rights and
 * answers in JSON. DoExecute takes the first path segment as the command, finds its row in the
 * APIItems table, checks the method and then the user, and passes a TCall to the row's function.
 * The handlers read their input through the vqNotesAPI helpers, load the note or comment before
 * testing rights on it, and leave storage to vqNotes. After a write they load the row again, so
 * the answer shows what was stored. Failures go out through Error, and no handler changes data
 * before its input and rights checks have passed.
 */
#include "programs/utilityservice/notes/vqNotesAPI.h"

#include "programs/utilityservice/notes/vqNotes.h"

#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <functional>
#include <vector>

using namespace vqNotes;

namespace {

void Answer(TkvwContext& Ctx, const TDON_Object& Object) {
    Ctx.Response()->RespondJSON(Object);
}

// Passes hrOK whatever the code is: the failure code travels as text inside the JSON, for example
// "404", so a client has to read the body to notice an error.
void Error(TkvwContext& Ctx, int Code, std::string_view Message) {
    Ctx.Response()->RespondJSON("error", std::to_string(Code), Message, hrOK);
}

std::unique_ptr<TDON_Object> Ok() {
    auto object = rtl::New<TDON_Object>(nullptr);
    object->Add("state", "ok");
    return object;
}

void AddNote(TDON_Object& Parent, const std::string& Name, const TNoteInfo& Note) {
    NoteToJSON(*Parent.AddObject(Name), Note);
}

// The array is added before the loop, so an empty result still carries an empty "notes" member and
// clients need no check for a missing one.
void AddNotes(TDON_Object& Parent, const std::vector<TNoteInfo>& Notes) {
    TDON_Array* list = Parent.AddArray("notes");
    for (const TNoteInfo& note : Notes)
        NoteToJSON(*list->AddObject(), note);
}

void AddComments(TDON_Object& Parent, const std::vector<TNoteCommentInfo>& Comments) {
    TDON_Array* list = Parent.AddArray("comments");
    for (const TNoteCommentInfo& comment : Comments)
        NoteCommentToJSON(*list->AddObject(), comment);
}

// The posted member of that name (case ignored), or nullptr.
const TDON_Value* Posted(const TkvwContext& Ctx, std::string_view Name) {
    // A request without a body, or whose body is an array or a bare value, counts as having posted
    // nothing.
    if (Ctx.Data == nullptr || Ctx.Data->DONKind() != TDON_Value::dkObject) return nullptr;
    return Ctx.Data->FindItem(Name);
}

// A missing member and an empty one both give an empty text here. Callers that must tell them
// apart, as ChangeNote does, test Posted first. The text is not trimmed, which matters for the
// password in AuthItem.
std::string PostedText(const TkvwContext& Ctx, std::string_view Name) {
    const TDON_Value* value = Posted(Ctx, Name);
    return value == nullptr ? std::string() : value->GetAsString();
}

// Case and outer blanks are ignored, so " Yes " is true; any word outside these four, such as "y",
// is false rather than an error.
bool IsYes(std::string_view Text) {
    const std::string v = rtl::LowerCase(rtl::Trim(Text));
    return v == "true" || v == "1" || v == "on" || v == "yes";
}

// Unix seconds of a query value as a UTC date-time (a non-number is 0).
TDateTime UnixParam(const std::string& Text) {
    Int64 seconds = 0;
    try {
        // stoll accepts leading digits, so "12abc" gives 12. It throws when there is no number at
        // all or when it does not fit, and both cases end as 0.
        seconds = std::stoll(Text);
    } catch (const std::exception&) {
        seconds = 0;
    }
    // The flag asks for UTC, which matches the clock of the store that these values are compared
    // with.
    return rtl::UnixToDateTime(seconds, true);
}

// The id of note and comments: the path's rest, else RequestValue "id".
std::string PathID(const TkvwContext& Ctx, std::string_view ItemPath) {
    std::string rest = Ctx.CurrentPath;
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    // The lower-cased copy is for comparing; the erase below works on the original text, so the
    // case of the id survives. With the item "note", "/Note/AbC/" becomes "Note/AbC/", then
    // "AbC/", then "AbC".
    const std::string lower = rtl::LowerCase(rest);
    const std::string item = rtl::LowerCase(ItemPath);
    if (lower == item)
        rest.clear();
    else if (lower.starts_with(item + "/"))
        rest.erase(0, item.size() + 1);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    // A bare "/note" leaves nothing here, so the id may also come from the body or the query
    // string.
    return rest.empty() ? vqNotesAPI::RequestValue(Ctx, "id") : rest;
}

// What a handler gets for one request. It lives on DoExecute's stack and refers to the context, so
// it must not be kept after the handler returns. User stays empty for table rows that do not need
// a user.
struct TCall {
    TkvwContext& Ctx;
    std::string Method;
    TSessionData User;
};

// --- auth -----------------------------------------------------------------------------------------

void AuthItem(TCall& C) {
    // GET tells who is signed in, and being signed out is a normal answer there, not an error.
    // POST signs in. That is why this item's table row needs no user: the handler looks the
    // session up itself.
    TCore& core = vqCore::Core();
    if (C.Method == "GET") {
        auto object = rtl::New<TDON_Object>(nullptr);
        TSessionData user;
        if (!vqNotesAPI::GetNotesUser(C.Ctx, user)) {
            object->Add("state", "unauthorized");
        } else {
            object->Add("state", "authorized");
            // The flag goes out as the text "True" or "False", not as a JSON boolean; the POST
            // branch uses the same form.
            object->Add("admin", user.IsAdmin ? "True" : "False");
            object->Add("user", user.UserName);
            object->Add("user_id", user.UserID);
        }
        Answer(C.Ctx, *object);
        return;
    }
    if (C.Method != "POST") return Error(C.Ctx, 405, "method not allowed");
    // Tests presence, not content: an empty name or password passes on to LoginUser, which
    // decides.
    if (Posted(C.Ctx, "username") == nullptr || Posted(C.Ctx, "password") == nullptr)
        return Error(C.Ctx, 400, "username and password are required");
    const std::string userName = PostedText(C.Ctx, "username");
    TSessionData user;
    Integer retryAfter = 0;
    const TLoginOutcome outcome =
        core.LoginUser({userName, PostedText(C.Ctx, "password"), C.Ctx.GetRequest()->Client()}, user, retryAfter);
    // Tested before the general refusal because this is the outcome whose answer carries the
    // waiting time from retryAfter.
    if (outcome == loLocked)
        return Error(C.Ctx, 429, "too many failed log-ins: try again in " + std::to_string(retryAfter) + " seconds");
    // Every other refusal gets the same text, so the answer does not tell the cases apart.
    if (outcome != loSignedIn) return Error(C.Ctx, 401, "invalid username or password");
    // The new session id goes to the web session when there is one, and also to the body as
    // "token" for clients that keep it themselves.
    if (TkvwSession* session = C.Ctx.GetSession()) session->SetID(user.SessionID);
    auto object = Ok();
    object->Add("token", user.SessionID);
    object->Add("admin", core.IsAdminUserName(userName) ? "True" : "False");
    object->Add("user", userName);
    object->Add("user_id", user.UserID);
    Answer(C.Ctx, *object);
}

// --- notes ----------------------------------------------------------------------------------------

void ListItem(TCall& C) {
    TNotesQuery query;
    query.User = C.User.UserName;
    query.IsAdmin = C.User.IsAdmin;
    query.Scope = rtl::LowerCase(vqNotesAPI::QueryValue(C.Ctx, "scope"));
    if (query.Scope.empty()) query.Scope = "visible";
    query.States = rtl::LowerCase(vqNotesAPI::QueryValue(C.Ctx, "state"));
    query.Search = vqNotesAPI::QueryValue(C.Ctx, "q");
    if (const std::string since = vqNotesAPI::QueryValue(C.Ctx, "since"); !since.empty())
        query.Since = UnixParam(since);
    // Absent or non-numeric values take the default, while zero and negative numbers come through
    // as they are and are corrected below: limit=0 becomes 50, limit=1000 becomes 500.
    query.Page = vqNotesAPI::QueryInteger(C.Ctx, "page", 1);
    if (query.Page <= 0) query.Page = 1;
    query.Limit = vqNotesAPI::QueryInteger(C.Ctx, "limit", 50);
    if (query.Limit <= 0) query.Limit = 50;
    if (query.Limit > 500) query.Limit = 500;
    // ListNotes would quietly narrow this scope to "visible"; refusing here tells the caller that
    // the full list was not given.
    if (query.Scope == "all" && !C.User.IsAdmin) return Error(C.Ctx, 403, "scope=all needs an administrator");
    TNotesPage page = ListNotes(query);
    // Counts are filled for the notes of this page, not for all that matched; Total comes from
    // ListNotes.
    FillCommentCounts(page.Notes);
    auto object = Ok();
    object->Add("total", page.Total);
    object->Add("count", static_cast<Integer>(page.Notes.size()));
    object->Add("page", query.Page);
    // Page and limit are returned after correction, so the client sees the values that were really
    // applied.
    object->Add("limit", query.Limit);
    AddNotes(*object, page.Notes);
    Answer(C.Ctx, *object);
}

void CreateItem(TCall& C) {
    if (Posted(C.Ctx, "note") == nullptr || rtl::Trim(PostedText(C.Ctx, "note")).empty())
        return Error(C.Ctx, 400, "note is required");
    // The recipient may come from the body or the query string, and a blank one makes it a note to
    // oneself. The caller's own name skips the lookup, since the session already vouches for it.
    std::string to = vqNotesAPI::RequestValue(C.Ctx, "to");
    if (to.empty()) to = C.User.UserName;
    if (!rtl::SameText(to, C.User.UserName) && !NoteUserExists(to)) return Error(C.Ctx, 400, "recipient not found");
    const std::string id =
        CreateNote(to, C.User.UserName, rtl::Trim(PostedText(C.Ctx, "note")), vqNotesAPI::RequestBool(C.Ctx, "public"));
    // An empty id means that the write failed and was rolled back. A note that can not be read
    // back is reported as the same error.
    const std::optional<TNoteInfo> note = id.empty() ? std::nullopt : LoadNote(id);
    if (!note) return Error(C.Ctx, 500, "error saving note");
    auto object = Ok();
    AddNote(*object, "note", *note);
    Answer(C.Ctx, *object);
}

void NotesItem(TCall& C) {
    if (C.Method == "GET") return ListItem(C);
    if (C.Method == "POST") return CreateItem(C);
    Error(C.Ctx, 405, "method not allowed");
}

// --- note -----------------------------------------------------------------------------------------

void ChangeNote(TCall& C, const TNoteInfo& Note) {
    // Changes the text, public flag and state in any combination. Everything posted is checked
    // before the first write, so an invalid state posted with a good text leaves the text as it
    // was.
    if (!Note.CanManage(C.User.UserName, C.User.IsAdmin)) return Error(C.Ctx, 403, "not allowed on this note");
    std::string state;
    std::string text;
    // No value means that the flag was not posted, which differs from false: UpdateNote then keeps
    // the stored flag.
    std::optional<bool> isPublic;
    const bool hasState = Posted(C.Ctx, "state") != nullptr;
    const bool hasText = Posted(C.Ctx, "note") != nullptr;
    if (hasState) {
        state = NormalizeNoteState(PostedText(C.Ctx, "state"));
        if (state.empty()) return Error(C.Ctx, 400, "invalid state (active, resolved, rejected, done, archived)");
    }
    if (hasText) {
        text = rtl::Trim(PostedText(C.Ctx, "note"));
        if (text.empty()) return Error(C.Ctx, 400, "note text can not be empty");
    }
    if (Posted(C.Ctx, "public") != nullptr) isPublic = vqNotesAPI::RequestBool(C.Ctx, "public");
    if (!hasState && !hasText && !isPublic) return Error(C.Ctx, 400, "nothing to update (note, public, state)");
    // When just the flag is posted, text is still empty here, and UpdateNote takes that as "keep
    // the text". This is also why a posted blank text is refused above instead of being passed on.
    if ((hasText || isPublic) && !UpdateNote(Note.ID, text, isPublic)) return Error(C.Ctx, 500, "error saving note");
    // An unchanged state is not written again: posting "closed" to a note already "done"
    // normalizes to "done", matches, and leaves its closed_at stamp alone.
    if (hasState && !rtl::SameText(state, Note.State) && !SetNoteState(Note.ID, state))
        return Error(C.Ctx, 500, "error saving note");
    const std::optional<TNoteInfo> saved = LoadNote(Note.ID);
    // The note can have been deleted by another request since it was loaded.
    if (!saved) return Error(C.Ctx, 404, "note not found");
    auto object = Ok();
    AddNote(*object, "note", *saved);
    Answer(C.Ctx, *object);
}

void NoteItem(TCall& C) {
    const std::string id = PathID(C.Ctx, "note");
    if (id.empty()) return Error(C.Ctx, 400, "note id is required");
    // Loaded before the method is looked at, since each branch needs the note for its rights
    // check; an unknown id therefore gives 404 before any 403.
    std::optional<TNoteInfo> note = LoadNote(id);
    if (!note) return Error(C.Ctx, 404, "note not found");
    if (C.Method == "GET") {
        if (!note->CanView(C.User.UserName, C.User.IsAdmin)) return Error(C.Ctx, 403, "not allowed on this note");
        const std::vector<TNoteCommentInfo> comments = LoadNoteComments(note->ID);
        // LoadNote's own count is replaced by the size of the list just read, so the number and
        // the comments in one answer agree.
        note->CommentCount = static_cast<Integer>(comments.size());
        auto object = Ok();
        AddNote(*object, "note", *note);
        AddComments(*object, comments);
        return Answer(C.Ctx, *object);
    }
    if (C.Method == "POST" || C.Method == "PUT") return ChangeNote(C, *note);
    if (C.Method == "DELETE") {
        if (!note->CanManage(C.User.UserName, C.User.IsAdmin)) return Error(C.Ctx, 403, "not allowed on this note");
        if (!DeleteNote(note->ID)) return Error(C.Ctx, 500, "error deleting note");
        auto object = Ok();
        object->Add("id", note->ID);
        return Answer(C.Ctx, *object);
    }
    Error(C.Ctx, 405, "method not allowed");
}

// --- comments -------------------------------------------------------------------------------------

void ChangeComment(TCall& C, const std::string& ID) {
    // Rights here depend on the comment itself, its author or an administrator, and not on the
    // note it belongs to.
    const std::optional<TNoteCommentInfo> comment = LoadNoteComment(ID);
    if (!comment) return Error(C.Ctx, 404, "comment not found");
    if (!comment->CanChange(C.User.UserName, C.User.IsAdmin)) return Error(C.Ctx, 403, "not allowed on this comment");
    if (C.Method == "DELETE") {
        if (!DeleteNoteComment(comment->ID)) return Error(C.Ctx, 500, "error deleting comment");
        auto object = Ok();
        object->Add("id", comment->ID);
        return Answer(C.Ctx, *object);
    }
    const std::string text = vqNotesAPI::RequestValue(C.Ctx, "comment");
    if (text.empty()) return Error(C.Ctx, 400, "comment is required");
    // The note id comes from the loaded comment, not from the request, so the note whose
    // updated_at is touched is the one that holds the comment.
    if (!UpdateNoteComment(comment->ID, comment->NoteID, text)) return Error(C.Ctx, 500, "error saving comment");
    const std::optional<TNoteCommentInfo> saved = LoadNoteComment(comment->ID);
    if (!saved) return Error(C.Ctx, 500, "error saving comment");
    auto object = Ok();
    NoteCommentToJSON(*object->AddObject("comment"), *saved);
    Answer(C.Ctx, *object);
}

void CommentsItem(TCall& C) {
    // The id means two things: for PUT and DELETE it names a comment, for GET and POST it names
    // the note. The comment methods must branch off before LoadNote below.
    const std::string id = PathID(C.Ctx, "comments");
    if (C.Method == "DELETE" || C.Method == "PUT") return ChangeComment(C, id);
    if (C.Method != "GET" && C.Method != "POST") return Error(C.Ctx, 405, "method not allowed");
    const std::optional<TNoteInfo> note = LoadNote(id);
    if (!note) return Error(C.Ctx, 404, "note not found");
    if (C.Method == "GET") {
        if (!note->CanView(C.User.UserName, C.User.IsAdmin)) return Error(C.Ctx, 403, "not allowed on this note");
        auto object = Ok();
        object->Add("note", note->ID);
        AddComments(*object, LoadNoteComments(note->ID));
        return Answer(C.Ctx, *object);
    }
    // Viewing and commenting are separate rights, so a user who may read the comments can still be
    // refused here.
    if (!note->CanComment(C.User.UserName, C.User.IsAdmin))
        return Error(C.Ctx, 403, "only public notes accept comments");
    const std::string text = rtl::Trim(PostedText(C.Ctx, "comment"));
    if (text.empty()) return Error(C.Ctx, 400, "comment is required");
    const std::string commentID = AddNoteComment(note->ID, C.User.UserName, text);
    const std::optional<TNoteCommentInfo> comment = commentID.empty() ? std::nullopt : LoadNoteComment(commentID);
    if (!comment) return Error(C.Ctx, 500, "error saving comment");
    auto object = Ok();
    NoteCommentToJSON(*object->AddObject("comment"), *comment);
    Answer(C.Ctx, *object);
}

// --- updates --------------------------------------------------------------------------------------

void UpdatesItem(TCall& C) {
    // The clock is read before the queries. A client that sends server_time back as its next
    // "since" then does not skip what was written while they ran; it may see a row twice instead.
    const TDateTime now = DBNow();
    TDateTime since = 0;
    if (const std::string text = vqNotesAPI::QueryValue(C.Ctx, "since"); !text.empty()) since = UnixParam(text);
    // Without a "since" the answer covers the last hour: a TDateTime counts days, so 1.0 / 24 is
    // one hour.
    if (since <= 1) since = now - 1.0 / 24;
    // Filled by position in the order of TNotesQuery's fields; a field inserted there shifts these
    // values. The last two ask for the first page, with at most 200 notes.
    TNotesQuery query{C.User.UserName, C.User.IsAdmin, "visible", "", "", since, 1, 200};
    TNotesPage page = ListNotes(query);
    FillCommentCounts(page.Notes);
    auto object = Ok();
    object->Add("server_time", NoteDateToUnix(now));
    AddNotes(*object, page.Notes);
    AddComments(*object, LoadCommentsSince(C.User.UserName, since));
    Answer(C.Ctx, *object);
}

// One row of the routing table. Path is compared with the command without case, Methods must be in
// upper case because DoExecute upper-cases the request's method, and NeedsUser makes DoExecute
// sign the caller in before Run.
struct TItem {
    const char* Name;
    std::vector<std::string> Methods;
    const char* Path;
    bool NeedsUser;
    void (*Run)(TCall&);
};

const std::vector<TItem>& APIItems() {
    // Built once on first use and shared by all requests, so it must stay read-only. A method
    // added to a handler must be listed here too, or DoExecute refuses it first.
    static const std::vector<TItem> items = {
        {"Auth", {"GET", "POST"}, "auth", false, AuthItem},
        {"Notes", {"GET", "POST"}, "notes", true, NotesItem},
        {"Note", {"GET", "POST", "PUT", "DELETE"}, "note", true, NoteItem},
        {"Comments", {"GET", "POST", "PUT", "DELETE"}, "comments", true, CommentsItem},
        {"Updates", {"GET"}, "updates", true, UpdatesItem},
    };
    return items;
}

} // namespace

void TNSAPISchema::DoExecute(TkvwContext& Ctx, bool& Result) {
    // True on entry means that the request has been answered already; a second response must not
    // be written.
    if (Result) return;
    const std::string method = rtl::UpperCase(rtl::Trim(Ctx.GetRequest()->Method()));
    // Answered before the command and the user are looked at, so it needs neither a token nor a
    // known path.
    if (method == "OPTIONS") {
        Ctx.Response()->RespondNoContent();
        Result = true;
        return;
    }
    std::string command = Ctx.CurrentPath;
    while (!command.empty() && command.front() == '/')
        command.erase(0, 1);
    // Keeps the first segment: "/note/abc" gives "note". The handler takes the id from the
    // unchanged Ctx.CurrentPath through PathID.
    if (const size_t slash = command.find('/'); slash != std::string::npos) command.erase(slash);
    // Result stays false here, which leaves the bare root path to the caller.
    if (command.empty()) return;
    // From here on the request is ours: an unknown command, a wrong method or a missing user is
    // answered with an error and still counts as handled.
    Result = true;
    for (const TItem& item : APIItems()) {
        if (!rtl::SameText(item.Path, command)) continue;
        if (std::find(item.Methods.begin(), item.Methods.end(), method) == item.Methods.end())
            return Error(Ctx, 405, "method not allowed");
        TCall call{Ctx, method, {}};
        // The method was checked first, so a wrong method gives 405 even to a caller who is not
        // signed in.
        if (item.NeedsUser && !vqNotesAPI::GetNotesUser(Ctx, call.User)) return Error(Ctx, 401, "unauthorized");
        item.Run(call);
        return;
    }
    Error(Ctx, 404, "unknown api command " + command);
}

namespace vqNotesAPI {

bool GetNotesUser(const TkvwContext& Ctx, TSessionData& AUser) {
    // Cleared first, so that a request without a token does not leave an earlier user in AUser.
    // The result must still be checked before AUser is used.
    AUser = {};
    const std::string token = TCore::GetRequestToken(Ctx);
    if (token.empty()) return false;
    return vqCore::Core().SessionUser(token, AUser);
}

std::string QueryValue(const TkvwContext& Ctx, std::string_view Name) {
    const TwebRequest* request = Ctx.GetRequest();
    const TkvField* field = request == nullptr ? nullptr : request->Param(Name);
    return field == nullptr ? std::string() : rtl::Trim(field->GetAsString());
}

Integer QueryInteger(const TkvwContext& Ctx, std::string_view Name, Integer Def) {
    const std::string text = QueryValue(Ctx, Name);
    // A number is returned without a range check, so limits are the caller's task, as in ListItem.
    return text.empty() ? Def : rtl::StrToIntDef(text, Def);
}

// The body wins over the query string, but a blank posted value counts as absent: a posted "to" of
// blanks with ?to=bob gives "bob".
std::string RequestValue(const TkvwContext& Ctx, std::string_view Name) {
    const std::string posted = rtl::Trim(PostedText(Ctx, Name));
    return posted.empty() ? QueryValue(Ctx, Name) : posted;
}

bool RequestBool(const TkvwContext& Ctx, std::string_view Name) {
    // Unlike RequestValue, a posted member decides whatever it holds: a posted false beats
    // ?public=1 in the query. A JSON boolean is taken directly, other kinds through their text.
    if (const TDON_Value* value = Posted(Ctx, Name)) {
        if (value->DONKind() == TDON_Value::dkBoolean) return value->GetAsBoolean();
        return IsYes(value->GetAsString());
    }
    return IsYes(QueryValue(Ctx, Name));
}

} // namespace vqNotesAPI
