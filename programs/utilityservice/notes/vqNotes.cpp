/*
 * Keeps notes and their comments in SQLite and holds the rules on who may see, manage or comment
 * on them. A read opens a TNotesStore of its own and turns rows into TNoteInfo or
 * TNoteCommentInfo, and a failure there reaches the caller as an exception. Apart from the state
 * migration, writes go through Write, which makes one transaction of the work and answers false on
 * failure. ListNotes takes its filter from NotesCondition and its values from SetQueryParams,
 * which have to agree on the parameter names. Loading or changing by ID checks no rights; that is
 * left to the caller, with CanView and its companions.
 */
#include "programs/utilityservice/notes/vqNotes.h"

#include "programs/utilityservice/vqCore.h"

#include "base/commons/kvUtils.h"
#include "base/net/kvLogs.h"

#include "platform/rtl/rtlExceptions.h"
#include "platform/rtl/rtlFormat.h"
#include "platform/rtl/rtlStrings.h"

#include <functional>

namespace {

// One use of the store that closes (rolling back what was not committed) on
// every way out.
class TNotesStore {
public:
    TNotesStore() : FConn(vqCore::Core().OpenDB()) {}
    ~TNotesStore() { vqCore::Core().CloseDB(FConn); }
    // A copy would close the same connection a second time.
    TNotesStore(const TNotesStore&) = delete;
    TNotesStore& operator=(const TNotesStore&) = delete;

    // Locals are destroyed in reverse order, so a command declared after its store is gone before
    // the connection closes; new code should keep that order.
    std::unique_ptr<TkvcSQLCommand> Command(const std::string& SQL) { return FConn.Transaction->CreateCommand(SQL); }
    void Commit() { FConn.Transaction->Commit(); }

private:
    TConnection FConn;
};

void Set(TkvcSQLCommand& CMD, std::string_view Name, const std::string& Value) {
    CMD.Param(Name)->SetAsString(Value);
}

// A null value and a field that is not in the result both give empty text.
std::string Text(TkvcSQLCommand& CMD, std::string_view Name) {
    auto* field = CMD.Field(Name);
    return field == nullptr || field->GetIsNull() ? std::string() : field->GetAsString();
}

// A time column: the store's text ("YYYY-MM-DD HH:MM:SS"), which the
// connection hands over as a date-time for a declared date-time column; 0
// for null or the empty text.
TDateTime Stamp(TkvcSQLCommand& CMD, std::string_view Name) {
    auto* field = CMD.Field(Name);
    if (field == nullptr || field->GetIsNull()) return 0;
    // The text form is tried first. If it does not parse, the field's own date-time is taken,
    // where values up to 1 count as no time.
    if (const TDateTime parsed = vqNotes::ParseDBDateTime(field->GetAsString()); parsed > 0) return parsed;
    try {
        const TDateTime value = field->GetAsDateTime();
        return value > 1 ? value : TDateTime(0);
    } catch (const std::exception&) {
        // A value that cannot be read as a time counts as unset and does not spoil the whole row.
        return 0;
    }
}

// A write in one transaction: a failure is rolled back and logged, and
// answers false.
bool Write(const std::function<void(TNotesStore&)>& Work) {
    // The store lives inside the try block, so when Work throws, it is closed before the handler
    // logs; a failure to open is caught as well. True means that the statements ran and were
    // committed, not that a row matched: an update for an unknown ID answers true too.
    try {
        TNotesStore store;
        Work(store);
        store.Commit();
        return true;
    } catch (const std::exception& e) {
        kvLogs::WriteLn(lglError, std::string("vq.notes: ") + e.what());
        return false;
    }
}

// The layout of SQLite's datetime(), with nn for minutes because mm is the month. In this form
// stamps compare correctly as text, which the ?since conditions rely on.
std::string StampText(TDateTime Value) {
    return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", Value);
}

// These columns are read by name in ReadNoteRow and ReadCommentRow, so a column added here has to
// be read there. The callers append their own where clause.
const char* const NoteColumns = "select n.id, n.username, n.creator, n.note, n.state, n.is_public,\n"
                                "n.created_at, n.updated_at, n.closed_at from notes n\n";
const char* const CommentColumns = "select c.id, c.note, c.username, c.comment, c.created_at from note_comments c\n";

TNoteInfo ReadNoteRow(TkvcSQLCommand& CMD) {
    TNoteInfo info;
    info.ID = Text(CMD, "id");
    info.UserName = Text(CMD, "username");
    info.Creator = Text(CMD, "creator");
    info.Note = Text(CMD, "note");
    // ' Open ' and null become active and 'CLOSED' becomes done, so rows the migration has not
    // reached read the same. An unknown word is kept in lower case, where NormalizeNoteState would
    // give empty text.
    info.State = rtl::LowerCase(rtl::Trim(Text(CMD, "state")));
    if (info.State.empty() || info.State == "open") info.State = "active";
    if (info.State == "closed") info.State = "done";
    auto* isPublic = CMD.Field("is_public");
    info.IsPublic = isPublic != nullptr && !isPublic->GetIsNull() && isPublic->GetAsBoolean();
    info.CreatedAt = Stamp(CMD, "created_at");
    info.UpdatedAt = Stamp(CMD, "updated_at");
    info.ClosedAt = Stamp(CMD, "closed_at");
    return info;
}

TNoteCommentInfo ReadCommentRow(TkvcSQLCommand& CMD) {
    TNoteCommentInfo info;
    info.ID = Text(CMD, "id");
    info.NoteID = Text(CMD, "note");
    info.UserName = Text(CMD, "username");
    info.Comment = Text(CMD, "comment");
    info.CreatedAt = Stamp(CMD, "created_at");
    return info;
}

std::vector<TNoteCommentInfo> ReadComments(TkvcSQLCommand& CMD) {
    std::vector<TNoteCommentInfo> comments;
    while (CMD.Fetch())
        comments.push_back(ReadCommentRow(CMD));
    return comments;
}

// Characters From..From+Count-1 (1-based) as a number, 0 when not one.
Word Digits(std::string_view S, size_t From, size_t Count) {
    // On "2026-12-19", From 6 and Count 2 give 12. The length is checked first because substr
    // throws when the start lies beyond the end.
    if (S.size() < From - 1 + Count) return 0;
    return static_cast<Word>(rtl::StrToIntDef(S.substr(From - 1, Count), 0));
}

} // namespace

// Names compare without case; the public flag opens reading to any caller, whatever the name.
bool TNoteInfo::CanView(std::string_view AUser, bool AIsAdmin) const {
    return AIsAdmin || IsPublic || rtl::SameText(AUser, UserName) || rtl::SameText(AUser, Creator);
}

// The public flag has no say here: a stranger may read a public note but not change it.
bool TNoteInfo::CanManage(std::string_view AUser, bool AIsAdmin) const {
    return AIsAdmin || rtl::SameText(AUser, UserName) || rtl::SameText(AUser, Creator);
}

bool TNoteInfo::CanComment(std::string_view AUser, bool AIsAdmin) const {
    return IsPublic || CanManage(AUser, AIsAdmin);
}

bool TNoteCommentInfo::CanChange(std::string_view AUser, bool AIsAdmin) const {
    return AIsAdmin || rtl::SameText(AUser, UserName);
}

namespace vqNotes {

// Does not trim, so " open" is unknown. Empty text is the answer for an unknown state, and
// IsValidNoteState builds on that.
std::string NormalizeNoteState(std::string_view AState) {
    const std::string state = rtl::LowerCase(AState);
    if (state == "open") return "active";
    if (state == "closed") return "done";
    for (const char* canonical : CanonicalStates)
        if (state == canonical) return state;
    return {};
}

bool IsValidNoteState(std::string_view AState) {
    return !NormalizeNoteState(AState).empty();
}

// Aliases are not resolved, so "closed" gets primary, as does any word not named here.
std::string NoteStateColor(std::string_view AState) {
    const std::string state = rtl::LowerCase(AState);
    if (state == "resolved") return "success";
    if (state == "rejected") return "warning";
    if (state == "done") return "secondary";
    if (state == "archived") return "dark";
    return "primary";
}

// Unknown words drop out, so user text cannot pass through to the SQL. The set removes duplicates
// and fixes the order; an empty one means no filter, which NotesCondition handles.
std::set<std::string> FilterStates(std::string_view AWords) {
    std::set<std::string> states;
    for (const std::string& raw : kvUtils::SplitAt(AWords, ",")) {
        const std::string word = rtl::LowerCase(rtl::Trim(raw));
        if (word.empty()) continue;
        // The filter words are tested before the state names: "closed" stands for three states
        // here, while NormalizeNoteState would make it done alone.
        if (word == "opened") {
            states.insert("active");
        } else if (word == "closed") {
            states.insert({"resolved", "rejected", "done"});
        } else if (const std::string state = NormalizeNoteState(word); !state.empty()) {
            states.insert(state);
        }
    }
    return states;
}

// Reads fixed positions of "YYYY-MM-DD HH:MM:SS" without looking at the separators. Missing digits
// read as 0, so a bare date gives midnight; 0 is also the answer for text that is no date.
TDateTime ParseDBDateTime(std::string_view AText) {
    if (AText.size() < 10) return 0;
    const Word seconds = AText.size() >= 18 ? Digits(AText, 18, 2) : 0;
    TDateTime date = 0;
    TDateTime time = 0;
    if (!rtl::TryEncodeDate(Digits(AText, 1, 4), Digits(AText, 6, 2), Digits(AText, 9, 2), date)) return 0;
    if (!rtl::TryEncodeTime(Digits(AText, 12, 2), Digits(AText, 15, 2), seconds, 0, time)) return 0;
    return date + time;
}

std::string NoteDateToStr(TDateTime AValue) {
    return AValue <= 1 ? std::string() : rtl::FormatDateTime("yyyy-mm-dd hh:nn", AValue);
}

// The true says that the value is already UTC, as datetime('now') gives it: 2038-01-19 03:14:08
// becomes 2147483648.
Int64 NoteDateToUnix(TDateTime AValue) {
    return AValue <= 1 ? 0 : rtl::DateTimeToUnix(AValue, true);
}

// Asking SQLite for the time puts it on the same UTC clock as the stored stamps.
TDateTime DBNow() {
    TNotesStore store;
    auto command = store.Command("select datetime('now') as nowstamp");
    if (!command->Fetch()) return rtl::Now();
    return ParseDBDateTime(Text(*command, "nowstamp"));
}

// Builds the where text for the alias n, leaving values out as ?user, ?q and ?since. Clauses with
// "or" stand in parentheses, since "and" binds tighter and would split them when joined. The scope
// "all" is taken as it comes: the check for an administrator is in ListNotes. An unknown or empty
// scope gives the caller's own notes and the public ones.
std::string NotesCondition(const TNotesQuery& AQuery) {
    std::vector<std::string> clauses;
    const std::string scope = rtl::LowerCase(AQuery.Scope);
    if (scope == "public")
        clauses.push_back("n.is_public = 1");
    else if (scope == "all")
        clauses.push_back("1 = 1");
    else if (scope == "mine")
        clauses.push_back("(n.username = ?user or n.creator = ?user)");
    else
        clauses.push_back("(n.username = ?user or n.creator = ?user or n.is_public = 1)");
    // Only canonical state names reach the text.
    const std::set<std::string> states = FilterStates(AQuery.States);
    // Without the null test, notes with no state would be missing, as null <> 'archived' is not
    // true in SQL.
    if (states.empty()) {
        clauses.push_back("(n.state is null or n.state <> 'archived')");
    } else {
        std::string list;
        for (const std::string& state : states)
            list += (list.empty() ? "'" : ",'") + state + "'";
        clauses.push_back("n.state in (" + list + ")");
    }
    if (!AQuery.Search.empty()) clauses.push_back("(lower(n.note) like ?q or lower(n.username) like ?q)");
    if (AQuery.Since > 1) clauses.push_back("n.updated_at >= ?since");
    std::string condition;
    for (const std::string& clause : clauses)
        condition += (condition.empty() ? "" : " and ") + clause;
    return condition;
}

namespace {

// Scope and filters decide which parameters occur, so each name is looked for in the SQL before it
// is bound; a public list without search or time has none. The wildcards around the search are
// added here, and a % or _ inside it works as a wildcard too.
void SetQueryParams(TkvcSQLCommand& CMD, const std::string& SQL, const TNotesQuery& AQuery) {
    if (SQL.find("?user") != std::string::npos) Set(CMD, "user", AQuery.User);
    if (SQL.find("?q") != std::string::npos) Set(CMD, "q", "%" + rtl::LowerCase(AQuery.Search) + "%");
    if (SQL.find("?since") != std::string::npos) Set(CMD, "since", StampText(AQuery.Since));
}

} // namespace

TNotesPage ListNotes(const TNotesQuery& AQuery) {
    // Works on a copy so that the scope can be narrowed before the SQL is built: "all" without
    // administrator rights becomes "visible".
    TNotesQuery query = AQuery;
    if (!query.IsAdmin && rtl::SameText(query.Scope, "all")) query.Scope = "visible";
    // Pages count from 1, and 0 or less is taken as page 1. Page 2 with a limit of 3 skips 3 rows.
    const Integer offset = query.Page <= 0 ? 0 : query.Limit * (query.Page - 1);
    const std::string condition = NotesCondition(query);
    TNotesPage page;
    TNotesStore store;
    {
        // The same condition without a limit, so Total covers all pages. The block ends this
        // command before the next one is created.
        const std::string sql = "select count(*) as total from notes n where " + condition;
        auto count = store.Command(sql);
        SetQueryParams(*count, sql, query);
        if (count->Fetch()) page.Total = count->Field("total")->GetAsInteger();
    }
    if (page.Total <= 0) return page;
    // The select brings no comment counts; FillCommentCounts adds them to a list.
    const std::string sql = std::string(NoteColumns) + "where " + condition +
                            "\norder by n.updated_at desc, n.created_at desc\nlimit " + std::to_string(query.Limit) +
                            " offset " + std::to_string(offset);
    auto rows = store.Command(sql);
    SetQueryParams(*rows, sql, query);
    while (rows->Fetch())
        page.Notes.push_back(ReadNoteRow(*rows));
    return page;
}

Integer CountNoteComments(const std::string& AID) {
    TNotesStore store;
    auto command = store.Command("select count(*) as ccount from note_comments\nwhere note = ?note");
    Set(*command, "note", AID);
    return command->Fetch() ? command->Field("ccount")->GetAsInteger() : 0;
}

// One connection serves the whole list, with a query for each note; calling CountNoteComments in
// the loop would open a connection each time.
void FillCommentCounts(std::vector<TNoteInfo>& ANotes) {
    if (ANotes.empty()) return;
    TNotesStore store;
    for (TNoteInfo& note : ANotes) {
        auto command = store.Command("select count(*) as ccount from note_comments\nwhere note = ?note");
        Set(*command, "note", note.ID);
        note.CommentCount = command->Fetch() ? command->Field("ccount")->GetAsInteger() : 0;
    }
}

std::optional<TNoteInfo> LoadNote(const std::string& AID) {
    if (rtl::Trim(AID).empty()) return std::nullopt;
    std::optional<TNoteInfo> info;
    {
        // The block closes this store before CountNoteComments opens its own, so the two are not
        // open together.
        TNotesStore store;
        auto command = store.Command(std::string(NoteColumns) + "where n.id = ?id");
        Set(*command, "id", AID);
        if (!command->Fetch()) return std::nullopt;
        info = ReadNoteRow(*command);
    }
    info->CommentCount = CountNoteComments(info->ID);
    return info;
}

std::string CreateNote(const std::string& ARecipient, const std::string& ACreator, const std::string& AText,
                       bool APublic) {
    // The ID is made up front but handed out only after the commit; a failed insert gives empty
    // text.
    const std::string id = kvUtils::NewUUID("-");
    const bool done = Write([&](TNotesStore& Store) {
        // closed_at is not in the list and so starts as null.
        auto command = Store.Command(
            "insert into notes (id, username, creator, note, state, is_public, created_at, updated_at)\n"
            "values (?id, ?username, ?creator, ?note, ?state, ?is_public, datetime('now'), datetime('now'))");
        Set(*command, "id", id);
        Set(*command, "username", ARecipient);
        Set(*command, "creator", ACreator);
        Set(*command, "note", AText);
        Set(*command, "state", "active");
        command->Param("is_public")->SetAsInteger(APublic ? 1 : 0);
        command->Execute();
    });
    return done ? id : std::string();
}

// Takes the canonical name: the word is stored as passed, and closed_at is stamped for the exact
// text 'done'. Other states set closed_at to empty text, which Stamp reads as 0.
bool SetNoteState(const std::string& AID, const std::string& AState) {
    if (!IsValidNoteState(AState)) return false;
    return Write([&](TNotesStore& Store) {
        auto command = Store.Command("update notes set state = ?state, updated_at = datetime('now'),\n"
                                     "closed_at = (case when ?tocheck = 'done' then datetime('now') else '' end)\n"
                                     "where id = ?id");
        Set(*command, "state", AState);
        Set(*command, "tocheck", AState);
        Set(*command, "id", AID);
        command->Execute();
    });
}

// Empty text keeps the old text, so a note cannot be emptied this way; nullopt keeps the flag. The
// time is touched in either case.
bool UpdateNote(const std::string& AID, const std::string& AText, std::optional<bool> APublic) {
    return Write([&](TNotesStore& Store) {
        // updated_at is set in any case and comes first, so each optional column can follow with a
        // leading comma. The conditions here and at the binding below have to stay the same, or
        // text and parameters no longer match.
        std::string sql = "update notes set updated_at = datetime('now')\n";
        if (!AText.empty()) sql += ", note = ?note\n";
        if (APublic) sql += ", is_public = ?is_public\n";
        sql += "where id = ?id";
        auto command = Store.Command(sql);
        if (!AText.empty()) Set(*command, "note", AText);
        if (APublic) command->Param("is_public")->SetAsInteger(*APublic ? 1 : 0);
        Set(*command, "id", AID);
        command->Execute();
    });
}

bool DeleteNote(const std::string& AID) {
    return Write([&](TNotesStore& Store) {
        // The comments go first and the note second, in one transaction: if the second delete
        // fails, the rollback restores the comments.
        for (const char* sql : {"delete from note_comments where note = ?id", "delete from notes where id = ?id"}) {
            auto command = Store.Command(sql);
            Set(*command, "id", AID);
            command->Execute();
        }
    });
}

std::optional<TNoteCommentInfo> LoadNoteComment(const std::string& AID) {
    TNotesStore store;
    auto command = store.Command(std::string(CommentColumns) + "where c.id = ?id");
    Set(*command, "id", AID);
    if (!command->Fetch()) return std::nullopt;
    return ReadCommentRow(*command);
}

std::vector<TNoteCommentInfo> LoadNoteComments(const std::string& ANoteID) {
    TNotesStore store;
    auto command = store.Command(std::string(CommentColumns) + "where c.note = ?note order by c.created_at");
    Set(*command, "note", ANoteID);
    return ReadComments(*command);
}

// Applies the rule of the "visible" scope to the comment's note. There is no administrator
// parameter, so an administrator gets what a user of that name would. A comment stamped exactly at
// ASince is included.
std::vector<TNoteCommentInfo> LoadCommentsSince(const std::string& AUser, TDateTime ASince) {
    TNotesStore store;
    auto command =
        store.Command(std::string(CommentColumns) +
                      "join notes n on n.id = c.note\n"
                      "where c.created_at >= ?since and (n.is_public = 1 or n.username = ?user or n.creator = ?user)\n"
                      "order by c.created_at");
    Set(*command, "since", StampText(ASince));
    Set(*command, "user", AUser);
    return ReadComments(*command);
}

namespace {

// Runs in the caller's transaction and does not commit, so the stamp and the change to the comment
// stand or fall together.
void TouchNote(TNotesStore& Store, const std::string& ANoteID) {
    auto touch = Store.Command("update notes set updated_at = datetime('now') where id = ?noteid");
    Set(*touch, "noteid", ANoteID);
    touch->Execute();
}

} // namespace

// Touching the note moves it up in ListNotes, which sorts by updated_at. An empty answer means
// that nothing was stored.
std::string AddNoteComment(const std::string& ANoteID, const std::string& AAuthor, const std::string& AText) {
    const std::string id = kvUtils::NewUUID("-");
    const bool done = Write([&](TNotesStore& Store) {
        auto command = Store.Command("insert into note_comments (id, note, username, comment, created_at)\n"
                                     "values (?id, ?note, ?username, ?comment, datetime('now'))");
        Set(*command, "id", id);
        Set(*command, "note", ANoteID);
        Set(*command, "username", AAuthor);
        Set(*command, "comment", AText);
        command->Execute();
        TouchNote(Store, ANoteID);
    });
    return done ? id : std::string();
}

// ANoteID has to be the comment's own note: it is not compared with the row and just decides which
// note is touched.
bool UpdateNoteComment(const std::string& AID, const std::string& ANoteID, const std::string& AText) {
    return Write([&](TNotesStore& Store) {
        auto command = Store.Command("update note_comments set comment = ?comment where id = ?id");
        Set(*command, "comment", AText);
        Set(*command, "id", AID);
        command->Execute();
        TouchNote(Store, ANoteID);
    });
}

// Unlike adding and editing, this leaves the note's updated_at alone.
bool DeleteNoteComment(const std::string& AID) {
    return Write([&](TNotesStore& Store) {
        auto command = Store.Command("delete from note_comments where id = ?id");
        Set(*command, "id", AID);
        command->Execute();
    });
}

std::vector<std::string> LoadUserNames() {
    TNotesStore store;
    auto command = store.Command("select username from users order by username");
    std::vector<std::string> names;
    while (command->Fetch())
        names.push_back(Text(*command, "username"));
    return names;
}

// The name is trimmed but compared with case, so "ALICE" is not found for alice, although the
// access rules above ignore case.
bool NoteUserExists(const std::string& AUserName) {
    const std::string name = rtl::Trim(AUserName);
    if (name.empty()) return false;
    TNotesStore store;
    auto command = store.Command("select count(*) as usercount from users where username = ?username");
    Set(*command, "username", name);
    return command->Fetch() && command->Field("usercount")->GetAsInteger() > 0;
}

// Null states fail the comparisons and stay null, which ReadNoteRow reads as active. A second run
// finds nothing to change. A failure is logged as a warning and not passed on, and none of the
// three updates is kept.
void MigrateNoteStates() {
    try {
        TNotesStore store;
        // The aliases are compared trimmed and in lower case, so ' Open ' turns straight into
        // active. The last update tidies the rest, such as 'Resolved' to 'resolved', and skips
        // rows already in that form.
        for (const char* sql : {"update notes set state = 'active' where lower(trim(state)) = 'open'",
                                "update notes set state = 'done' where lower(trim(state)) = 'closed'",
                                "update notes set state = lower(trim(state)) where state <> lower(trim(state))"})
            store.Command(sql)->Execute();
        store.Commit();
    } catch (const std::exception& e) {
        kvLogs::WriteLn(lglWarning, std::string("vq.notes: state migration failed: ") + e.what());
    }
}

// A note that is not closed has 0 for "closed" and empty text for "closed_str". "comments" is
// whatever CommentCount holds, so a list from ListNotes needs FillCommentCounts first.
void NoteToJSON(TDON_Object& AObject, const TNoteInfo& ANote) {
    AObject.Add("id", ANote.ID);
    AObject.Add("user", ANote.UserName);
    AObject.Add("creator", ANote.Creator);
    AObject.Add("note", ANote.Note);
    AObject.Add("state", ANote.State);
    AObject.Add("public", ANote.IsPublic ? "True" : "False");
    AObject.Add("created", NoteDateToUnix(ANote.CreatedAt));
    AObject.Add("updated", NoteDateToUnix(ANote.UpdatedAt));
    AObject.Add("closed", NoteDateToUnix(ANote.ClosedAt));
    AObject.Add("comments", ANote.CommentCount);
    AObject.Add("created_str", NoteDateToStr(ANote.CreatedAt));
    AObject.Add("closed_str", NoteDateToStr(ANote.ClosedAt));
}

// Here "note" is the ID of the note, while in NoteToJSON the same name holds the note's text.
void NoteCommentToJSON(TDON_Object& AObject, const TNoteCommentInfo& AComment) {
    AObject.Add("id", AComment.ID);
    AObject.Add("note", AComment.NoteID);
    AObject.Add("user", AComment.UserName);
    AObject.Add("comment", AComment.Comment);
    AObject.Add("created", NoteDateToUnix(AComment.CreatedAt));
    AObject.Add("created_str", NoteDateToStr(AComment.CreatedAt));
}

} // namespace vqNotes
