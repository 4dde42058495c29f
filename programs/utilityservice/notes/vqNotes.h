#pragma once

// The notes store: short markdown notes that a user leaves for himself or
// for another user, public or private, moved through a few states, with
// comments. Tables "notes" and "note_comments" of the service's store; every
// operation opens its own connection and transaction (TCore::OpenDB) and
// closes it before it returns.
//
// States: "active" (alias "open"), "resolved", "rejected", "done" (alias
// "closed") and "archived"; resolved, rejected and done are the closed
// states, and archived notes are left out of lists unless asked for.
// Marking a note done stamps closed_at, any other state clears it.
//
// Writers catch every failure, roll back, log "vq.notes: <message>" and
// answer false: nothing of a failed write remains. Readers let a database
// error reach the caller.

#include "base/commons/kvDON.h"

#include "platform/rtl/rtlDateTime.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct TNoteInfo {
    std::string ID;
    std::string UserName; // the recipient
    std::string Creator;
    std::string Note;
    std::string State;
    bool IsPublic = false;
    TDateTime CreatedAt = 0;
    TDateTime UpdatedAt = 0;
    TDateTime ClosedAt = 0;
    Integer CommentCount = 0;

    // Access rules; user names compare without case.
    bool CanView(std::string_view AUser, bool AIsAdmin) const;
    // Editing the text, the state, the public flag, deleting.
    bool CanManage(std::string_view AUser, bool AIsAdmin) const;
    bool CanComment(std::string_view AUser, bool AIsAdmin) const;
};

struct TNoteCommentInfo {
    std::string ID;
    std::string NoteID;
    std::string UserName; // the author
    std::string Comment;
    TDateTime CreatedAt = 0;

    // An administrator or the author edits and deletes a comment.
    bool CanChange(std::string_view AUser, bool AIsAdmin) const;
};

// What ListNotes reads.
struct TNotesQuery {
    std::string User;
    bool IsAdmin = false;
    // "mine", "public", "all" (administrators only; else "visible") or
    // anything else for "visible".
    std::string Scope;
    // Comma-separated filter words (see vqNotes::FilterStates).
    std::string States;
    std::string Search;
    TDateTime Since = 0; // 0: no bound
    Integer Page = 1;
    Integer Limit = 50;
};

struct TNotesPage {
    std::vector<TNoteInfo> Notes;
    Integer Total = 0;
};

namespace vqNotes {

inline constexpr const char* CanonicalStates[] = {"active", "resolved", "rejected", "done", "archived"};

// The canonical state of a text (case ignored, not trimmed); "" for any
// other text.
std::string NormalizeNoteState(std::string_view AState);
bool IsValidNoteState(std::string_view AState);
// The badge colour ("primary", "success", "warning", "secondary", "dark").
std::string NoteStateColor(std::string_view AState);
// Filter words to states: items trimmed and lower-cased, "opened" is
// active, "closed" the three closed states, others through
// NormalizeNoteState; unknown items skipped. Sorted, unique.
std::set<std::string> FilterStates(std::string_view AWords);

// "YYYY-MM-DD HH:MM[:SS]" of the store; 0 for a short or impossible text.
TDateTime ParseDBDateTime(std::string_view AText);
// "yyyy-mm-dd hh:nn", or "" for a value of at most 1.
std::string NoteDateToStr(TDateTime AValue);
// Unix seconds of a UTC value, 0 for a value of at most 1.
Int64 NoteDateToUnix(TDateTime AValue);
// The store's clock (UTC).
TDateTime DBNow();

// The condition text and SQL that ListNotes sends (exposed for tests).
std::string NotesCondition(const TNotesQuery& AQuery);

std::optional<TNoteInfo> LoadNote(const std::string& AID);
Integer CountNoteComments(const std::string& AID);
// CountNoteComments of every note into its CommentCount, on one connection.
void FillCommentCounts(std::vector<TNoteInfo>& ANotes);
TNotesPage ListNotes(const TNotesQuery& AQuery);
// The new id, made first ("" on failure).
[[nodiscard]] std::string CreateNote(const std::string& ARecipient, const std::string& ACreator,
                                     const std::string& AText, bool APublic);
[[nodiscard]] bool SetNoteState(const std::string& AID, const std::string& AState);
// An empty text keeps the text; no flag keeps the flag; updated_at always.
[[nodiscard]] bool UpdateNote(const std::string& AID, const std::string& AText, std::optional<bool> APublic);
// The note and its comments, in one transaction.
[[nodiscard]] bool DeleteNote(const std::string& AID);

std::optional<TNoteCommentInfo> LoadNoteComment(const std::string& AID);
std::vector<TNoteCommentInfo> LoadNoteComments(const std::string& ANoteID);
// Comments since then of public notes and of the user's own (recipient or
// creator), oldest first.
std::vector<TNoteCommentInfo> LoadCommentsSince(const std::string& AUser, TDateTime ASince);
// Adding or editing a comment touches its note's updated_at; deleting does not.
[[nodiscard]] std::string AddNoteComment(const std::string& ANoteID, const std::string& AAuthor,
                                         const std::string& AText);
[[nodiscard]] bool UpdateNoteComment(const std::string& AID, const std::string& ANoteID, const std::string& AText);
[[nodiscard]] bool DeleteNoteComment(const std::string& AID);

// Every user name, in order.
std::vector<std::string> LoadUserNames();
// Case-sensitive, as the store compares; false for a blank name.
bool NoteUserExists(const std::string& AUserName);
// Older rows: "open" becomes "active", "closed" "done", any other state its
// trimmed lower case. A failure is logged as a warning.
void MigrateNoteStates();

void NoteToJSON(TDON_Object& AObject, const TNoteInfo& ANote);
void NoteCommentToJSON(TDON_Object& AObject, const TNoteCommentInfo& AComment);

} // namespace vqNotes
