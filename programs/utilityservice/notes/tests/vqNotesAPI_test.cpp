// The notes JSON API of the program as a new user runs it, driven by curl;
// the store read back with the sqlite3 shell.

#include "programs/utilityservice/notes/tests/vqNotesTesting.h"

using vqnotestest::TAnswer;
using vqnotestest::TToolhost;

class NotesAPI : public vqnotestest::TNotesHost {};

TEST_F(NotesAPI, RoutesMethodsAndRefusals) {
    const std::string priv = NewNote(AliceToken, R"({"note":"alice's private note"})");
    const std::string pub = NewNote(AliceToken, R"({"note":"alice's public note","public":true})");
    const struct {
        const char* Method;
        std::string Path;
        std::string Token;
        std::string Body;
        std::string Outcome;
    } cases[] = {
        {"GET", "/notes/api/notes", "", "", "401: unauthorized"},
        {"GET", "/notes/api/notes", "not-a-token", "", "401: unauthorized"},
        {"GET", "/notes/api/updates", "", "", "401: unauthorized"},
        {"POST", "/notes/api/updates", AliceToken, "{}", "405: method not allowed"},
        {"PATCH", "/notes/api/note/" + priv, AliceToken, "", "405: method not allowed"},
        {"GET", "/notes/api/foo", AliceToken, "", "404: unknown api command foo"},
        {"GET", "/notes/api/Notes?scope=ALL", BobToken, "", "403: scope=all needs an administrator"},
        {"GET", "/notes/api/notes?scope=ALL", AdminToken, "", "ok"},
        {"GET", "/notes/api/note", AliceToken, "", "400: note id is required"},
        {"GET", "/notes/api/note/no-such-note", AliceToken, "", "404: note not found"},
        {"GET", "/notes/api/note/" + priv, BobToken, "", "403: not allowed on this note"},
        {"GET", "/notes/api/note?id=" + priv, AliceToken, "", "ok"},
        {"GET", "/notes/api/note/" + priv, AdminToken, "", "ok"},
        {"GET", "/notes/api/note/" + pub, BobToken, "", "ok"},
        {"PUT", "/notes/api/note/" + pub, BobToken, R"({"state":"done"})", "403: not allowed on this note"},
        {"DELETE", "/notes/api/note/" + priv, BobToken, "", "403: not allowed on this note"},
        {"GET", "/notes/api/comments/" + priv, BobToken, "", "403: not allowed on this note"},
        {"POST", "/notes/api/comments/" + priv, BobToken, R"({"comment":"hi"})",
         "403: only public notes accept comments"},
        {"DELETE", "/notes/api/comments/" + priv, AliceToken, "", "404: comment not found"},
        {"POST", "/notes/api/notes", AliceToken, R"({"note":"x","to":"nobody"})", "400: recipient not found"},
        {"POST", "/notes/api/auth", "", R"({"username":"alice"})", "400: username and password are required"},
        {"POST", "/notes/api/auth", "", R"({"username":"alice","password":"wrong"})",
         "401: invalid username or password"},
        // The key acts as its owner.
        {"GET", "/notes/api/note/" + priv, AliceKey, "", "ok"},
        {"GET", "/notes/api/notes?scope=all", AliceKey, "", "403: scope=all needs an administrator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + " " + c.Path + " " + c.Body);
        EXPECT_EQ(Call(c.Method, c.Path, c.Token, c.Body).Outcome(), c.Outcome);
    }
    EXPECT_EQ(Query("select count(*) from note_comments"), "0");
    EXPECT_EQ(Query("select state from notes where id = '" + pub + "'"), "active");
    EXPECT_EQ(Query("select count(*) from notes where id = '" + priv + "'"), "1");
}

TEST_F(NotesAPI, OptionsAnswersNoContentBeforeAnyCheck) {
    const std::string code = TToolhost::Curl(
        {"-X", "OPTIONS", "-o", "/dev/null", "-w", "%{http_code} %{size_download}", Host->URL() + "/notes/api/note/x"});
    EXPECT_EQ(code, "204 0");
}

TEST_F(NotesAPI, AuthTellsTheCaller) {
    EXPECT_EQ(Call("GET", "/notes/api/auth", "").Body.find("unauthorized") != std::string::npos, true);
    const TAnswer alice = Call("GET", "/notes/api/auth", AliceToken);
    EXPECT_EQ(alice["state"], "authorized");
    EXPECT_EQ(alice["admin"], "False");
    EXPECT_EQ(alice["user"], "alice");
    EXPECT_EQ(Call("GET", "/notes/api/auth", AdminToken)["admin"], "True");
}

TEST_F(NotesAPI, PagingIsClamped) {
    for (int i = 0; i < 3; ++i)
        (void)NewNote(BobToken, R"({"note":"paged )" + std::to_string(i) + "\"}");
    const struct {
        std::string Query;
        std::string Page, Limit;
    } cases[] = {
        {"limit=1000", "1", "500"},   {"limit=0", "1", "50"},   {"page=-3", "1", "50"},
        {"limit=2&page=2", "2", "2"}, {"limit=abc", "1", "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Query);
        const TAnswer answer = Call("GET", "/notes/api/notes?scope=mine&" + c.Query, BobToken);
        EXPECT_EQ(answer["page"], c.Page);
        EXPECT_EQ(answer["limit"], c.Limit);
    }
    const TAnswer second = Call("GET", "/notes/api/notes?scope=mine&q=paged&limit=2&page=2", BobToken);
    EXPECT_EQ(second["total"], "3");
    EXPECT_EQ(second["count"], "1");
}

TEST_F(NotesAPI, CreateToOwnNameInOtherCaseAndToAnotherUser) {
    const std::string own = NewNote(AliceToken, R"({"note":"  to myself  ","to":"ALICE"})");
    EXPECT_EQ(Query("select username || '|' || creator || '|' || note from notes where id = '" + own + "'"),
              "ALICE|alice|to myself");
    const std::string forBob = NewNote(AliceToken, R"({"note":"مرحبا يا بوب","to":"bob","public":"yes"})");
    const TAnswer read = Call("GET", "/notes/api/note/" + forBob, BobToken);
    EXPECT_EQ(NoteMember(read, "note"), "مرحبا يا بوب");
    EXPECT_EQ(NoteMember(read, "public"), "True");
    EXPECT_EQ(NoteMember(read, "creator"), "alice");
}

TEST_F(NotesAPI, BadJSONAndUnknownMembersWriteNothing) {
    const std::string id = NewNote(AliceToken, R"({"note":"keep me"})");
    const std::string before = Query("select count(*) from notes");
    const std::string stamp = Query("select updated_at || state || note from notes where id = '" + id + "'");
    const struct {
        const char* Method;
        std::string Path;
        std::string Body;
        std::string Outcome;
    } cases[] = {
        {"POST", "/notes/api/notes", R"({"note": "unterminated)", "400: note is required"},
        {"POST", "/notes/api/notes", "[1, 2]", "400: note is required"},
        {"POST", "/notes/api/notes", R"({"text":"wrong member"})", "400: note is required"},
        {"POST", "/notes/api/notes", R"({"note":"   "})", "400: note is required"},
        {"PUT", "/notes/api/note/" + id, R"({"colour":"red"})", "400: nothing to update (note, public, state)"},
        {"PUT", "/notes/api/note/" + id, "{not json", "400: nothing to update (note, public, state)"},
        {"PUT", "/notes/api/note/" + id, R"({"state":"done","note":"   "})", "400: note text can not be empty"},
        {"PUT", "/notes/api/note/" + id, R"({"state":" done"})",
         "400: invalid state (active, resolved, rejected, done, archived)"},
        {"POST", "/notes/api/comments/" + id, R"({"remark":"x"})", "400: comment is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Method) + " " + c.Body);
        EXPECT_EQ(Call(c.Method, c.Path, AliceToken, c.Body).Outcome(), c.Outcome);
    }
    EXPECT_EQ(Query("select count(*) from notes"), before);
    EXPECT_EQ(Query("select updated_at || state || note from notes where id = '" + id + "'"), stamp);
    EXPECT_EQ(Query("select count(*) from note_comments where note = '" + id + "'"), "0");
}

TEST_F(NotesAPI, StateChangesStampAndClearTheClosingTime) {
    const std::string id = NewNote(AliceToken, R"({"note":"to close"})");
    TAnswer done = Call("PUT", "/notes/api/note/" + id, AliceToken, R"({"state":"Closed"})");
    EXPECT_EQ(NoteMember(done, "state"), "done");
    EXPECT_NE(NoteMember(done, "closed"), "0");
    EXPECT_FALSE(NoteMember(done, "closed_str").empty());
    Query("update notes set updated_at = '2001-02-03 04:05:06' where id = '" + id + "'");
    done = Call("PUT", "/notes/api/note/" + id, AliceToken, R"({"state":"done"})");
    EXPECT_EQ(done.Outcome(), "ok");
    EXPECT_EQ(Query("select updated_at from notes where id = '" + id + "'"), "2001-02-03 04:05:06")
        << "the same state writes nothing";
    const TAnswer resolved = Call("POST", "/notes/api/note/" + id, AliceToken, R"({"state":"resolved"})");
    EXPECT_EQ(NoteMember(resolved, "closed"), "0");
    EXPECT_EQ(NoteMember(resolved, "closed_str"), "");
    const TAnswer both = Call("PUT", "/notes/api/note/" + id, AliceToken, R"({"note":"new text","public":"on"})");
    EXPECT_EQ(NoteMember(both, "note"), "new text");
    EXPECT_EQ(NoteMember(both, "public"), "True");
    const TAnswer gone = Call("DELETE", "/notes/api/note/" + id, AdminToken);
    EXPECT_EQ(gone["id"], id);
    EXPECT_EQ(Query("select count(*) from notes where id = '" + id + "'"), "0");
}

TEST_F(NotesAPI, CommentsByNoteIdAndByCommentId) {
    const std::string id = NewNote(AliceToken, R"({"note":"discuss","public":true})");
    const TAnswer added = Call("POST", "/notes/api/comments/" + id, BobToken, R"({"comment":" <img src=x> "})");
    ASSERT_EQ(added.Outcome(), "ok") << added.Body;
    const std::string comment = added.Item("comment")->FindItem("id")->GetAsString();
    EXPECT_EQ(added.Item("comment")->FindItem("comment")->GetAsString(), "<img src=x>");
    const struct {
        const char* Method;
        std::string Token;
        std::string Body;
        std::string Outcome;
    } changes[] = {
        {"PUT", AliceToken, R"({"comment":"edited by the recipient"})", "403: not allowed on this comment"},
        {"DELETE", AliceToken, "", "403: not allowed on this comment"},
        {"PUT", BobToken, R"({"comment":"  "})", "400: comment is required"},
        {"PUT", BobToken, R"({"comment":"edited"})", "ok"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(std::string(c.Method) + " " + c.Body);
        EXPECT_EQ(Call(c.Method, "/notes/api/comments/" + comment, c.Token, c.Body).Outcome(), c.Outcome);
    }
    const TAnswer list = Call("GET", "/notes/api/comments/" + id, AliceToken);
    EXPECT_EQ(list["note"], id);
    EXPECT_NE(list.Body.find("\"edited\""), std::string::npos);
    const TAnswer note = Call("GET", "/notes/api/note/" + id, AliceToken);
    EXPECT_EQ(NoteMember(note, "comments"), "1");
    EXPECT_EQ(Call("DELETE", "/notes/api/comments/" + comment, AdminToken)["id"], comment);
    EXPECT_EQ(Query("select count(*) from note_comments where note = '" + id + "'"), "0");
}

TEST_F(NotesAPI, UpdatesSinceATime) {
    const std::string id = NewNote(BobToken, R"({"note":"recent"})");
    const std::string old = NewNote(BobToken, R"({"note":"old"})");
    Query("update notes set updated_at = '2000-01-01 00:00:00' where id = '" + old + "'");
    const TAnswer hour = Call("GET", "/notes/api/updates", BobToken);
    EXPECT_NE(hour["server_time"], "0");
    EXPECT_NE(hour.Body.find(id), std::string::npos);
    EXPECT_EQ(hour.Body.find(old), std::string::npos) << "without since: the last hour";
    const TAnswer all = Call("GET", "/notes/api/updates?since=0", BobToken);
    EXPECT_NE(all.Body.find(old), std::string::npos) << "since=0: everything since 1970";
    const TAnswer future = Call("GET", "/notes/api/updates?since=4102444800", BobToken);
    EXPECT_EQ(future.Body.find(id), std::string::npos);
    EXPECT_EQ(Call("GET", "/notes/api/updates?since=0", AliceToken).Body.find(old), std::string::npos)
        << "another user's private notes stay out";
}
