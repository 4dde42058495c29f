// The notes pages and their actions through the program, by curl: what the
// board writes, the pager's addresses, the actions' checks and answers, and
// refusals of anonymous and cross-site posts.

#include "programs/utilityservice/notes/tests/vqNotesTesting.h"

using vqnotestest::TAnswer;
using vqnotestest::TToolhost;

namespace {

// The tests share one running program and its database, so notes made by one test are still there
// for the next. Checks therefore go by the ID or text of their own note and not by totals over the
// board.
class NotesPages : public vqnotestest::TNotesHost {
protected:
    // Redirects are followed, so a test sees the page a browser would end on.
    static std::string Page(const std::string& Path, const std::string& Token) {
        return TToolhost::Curl({"-L", Host->URL() + Path, "-H", "Authorization: Bearer " + Token});
    }
};

bool Has(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

} // namespace

TEST_F(NotesPages, PagerCarriesTheSearchURLEncoded) {
    // Six notes against a limit of 5 make the second page that the pager has to link to. Each text
    // holds the whole decoded search text followed by a space and a number, so all six match.
    for (int i = 0; i < 6; ++i)
        (void)NewNote(BobToken, R"({"note":"\"><script>alert(1)</script> & 50% )" + std::to_string(i) + "\"}");
    const std::string page =
        Page("/notes/?scope=mine&limit=5&q=%22%3E%3Cscript%3Ealert(1)%3C%2Fscript%3E%20%26%2050%25", BobToken);
    // The request sends the parentheses bare while the link has %28 and %29, so the address is
    // encoded anew from the decoded text. The ampersands between parameters are written as
    // entities because the address stands in HTML, while the one inside the search text is %26.
    EXPECT_TRUE(Has(page, "q=%22%3E%3Cscript%3Ealert%281%29%3C%2Fscript%3E%20%26%2050%25&amp;limit=5&amp;page=2"))
        << page;
    EXPECT_FALSE(Has(page, "<script>alert(1)</script>")) << "neither the search text nor a note is ever markup";
    EXPECT_TRUE(Has(page, "value=\"&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt; &amp; 50%\""));
}

// ListNotes by itself turns "all" from a user into "visible", which takes in public notes of
// others; the page instead marks the "mine" button as the chosen one.
TEST_F(NotesPages, ScopeAllFromAUserIsHisOwnBoard) {
    const std::string mine = NewNote(AliceToken, R"({"note":"alice sees this"})");
    const std::string other = NewNote(BobToken, R"({"note":"bob keeps this"})");
    const std::string alice = Page("/notes/?scope=all", AliceToken);
    EXPECT_TRUE(Has(alice, "<a class=\"btn btn-sm btn-primary\" href=\"/notes/?scope=mine\">"));
    EXPECT_FALSE(Has(alice, "?scope=all")) << "no All Notes button or link for a user";
    // The variables hold note IDs, so the checks do not depend on how a text is rendered.
    EXPECT_TRUE(Has(alice, mine));
    EXPECT_FALSE(Has(alice, other));
    const std::string admin = Page("/notes/?scope=all", AdminToken);
    EXPECT_TRUE(Has(admin, "<a class=\"btn btn-sm btn-primary\" href=\"/notes/?scope=all\">"));
    EXPECT_TRUE(Has(admin, other));
}

TEST_F(NotesPages, BoardActionsCheckTheirCaller) {
    const std::string id = NewNote(AliceToken, R"({"note":"managed"})");
    // Answers are worded as Outcome gives them: the error's state, a colon and the message. Bob
    // has no part in the note, so both of his calls end in 403, while an unknown ID gives 404 and
    // a missing or unknown state 400.
    const struct {
        std::string Path;
        std::string Token;
        std::string Body;
        std::string Answer;
    } cases[] = {
        {"/notes/setstate", "", R"({"id":")" + id + R"(","state":"done"})", "401: unauthorized"},
        {"/notes/setstate", BobToken, R"({"id":")" + id + R"(","state":"done"})", "403: Not allowed on this note"},
        {"/notes/setstate", AliceToken, R"({"id":")" + id + R"(","state":"nonsense"})",
         "400: note id and state are required"},
        {"/notes/toggle", AliceToken, R"({"id":""})", "400: note id and state are required"},
        {"/notes/delete", AliceToken, R"({"id":"missing"})", "404: Note not found"},
        {"/notes/view/delete", BobToken, R"({"id":")" + id + "\"}", "403: Not allowed on this note"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path + " " + c.Body);
        EXPECT_EQ(Call("POST", c.Path, c.Token, c.Body).Outcome(), c.Answer);
    }
    // None of the refused calls may have written: the state is still active and the public flag 0,
    // joined as "active0".
    EXPECT_EQ(Query("select state || is_public from notes where id = '" + id + "'"), "active0");

    // The state in the address is the board's filter, the one in the body is the new state. The
    // alias "Closed" has to arrive in the table as done.
    TAnswer done = Call("POST", "/notes/setstate?scope=mine&state=closed", AliceToken,
                        R"({"id":")" + id + R"(","state":"Closed"})");
    EXPECT_EQ(done["type"], "success");
    EXPECT_EQ(done["redirect"], "/notes/?scope=mine&state=closed") << "back to the board with its filters";
    // In SQLite || binds tighter than =, hence the parentheses. A full stamp has 19 characters, so
    // the comparison gives 1 and the row reads "done1".
    EXPECT_EQ(Query("select state || (length(closed_at) = 19) from notes where id = '" + id + "'"), "done1");
    // The body names no new value; the flag flips from 0 to 1. Under /notes/view the same action
    // leads back to the note's page, and the text after the 1 shows that toggling leaves it alone.
    TAnswer toggled = Call("POST", "/notes/view/toggle", AliceToken, R"({"id":")" + id + "\"}");
    EXPECT_EQ(toggled["redirect"], "/notes/view?id=" + id);
    EXPECT_EQ(Query("select is_public || note from notes where id = '" + id + "'"), "1managed");
    // An administrator may delete another user's note. The redirect goes to the board, since the
    // note's own page has nothing left to show.
    TAnswer deleted = Call("POST", "/notes/view/delete", AdminToken, R"({"id":")" + id + "\"}");
    EXPECT_EQ(deleted["redirect"], "/notes/");
    EXPECT_EQ(Query("select count(*) from notes where id = '" + id + "'"), "0");
}

TEST_F(NotesPages, CrossSitePostsWithTheCookieAreRefused) {
    const std::string id = NewNote(AliceToken, R"({"note":"cookie"})");
    const std::string jar = (Dir->Path() / "alice.jar").string();
    // Signing in with -c stores the session cookie in the jar. The posts below pass an empty
    // token, so this cookie is their only credential.
    TToolhost::Curl({"-c", jar, "-X", "POST", Host->URL() + "/notes/api/auth", "-H", "Content-Type: application/json",
                     "-d", R"({"username":"alice","password":")" + vqtest::ClientHash("pw alice") + "\"}"});
    const std::string body = R"({"id":")" + id + R"(","state":"done"})";
    // Cookie and body are the same as in the accepted post below; the Origin header is the sole
    // difference.
    const TAnswer foreign = Call("POST", "/notes/setstate", "", body, {"-b", jar, "-H", "Origin: http://evil.example"});
    EXPECT_EQ(foreign.Outcome(), "403: cross-site request refused");
    // Read between the two posts, because the second one sets the state to done and would hide a
    // write by the first.
    EXPECT_EQ(Query("select state from notes where id = '" + id + "'"), "active");
    const TAnswer own = Call("POST", "/notes/setstate", "", body, {"-b", jar, "-H", "Origin: " + Host->URL()});
    EXPECT_EQ(own["type"], "success") << own.Body;
    EXPECT_EQ(Query("select state from notes where id = '" + id + "'"), "done");
}

TEST_F(NotesPages, ViewEditAndAddForms) {
    const std::string id = NewNote(AliceToken, R"({"note":"**text** <i>raw</i>","public":true})");
    const std::string view = Page("/notes/view?id=" + id, BobToken);
    EXPECT_TRUE(Has(view, "_src\">\"**text** \\u003ci\\u003eraw\\u003c\\/i\\u003e\"</script>"))
        << "the text travels as a markdown source";
    EXPECT_TRUE(Has(view, "name=\"comment-form\"")) << "a public note takes comments from anyone";
    // The menu's addresses stand on the page with escaped slashes. Searching for the plain path
    // could pass on Bob's page for the wrong reason.
    const std::string setState = R"(\/notes\/view\/setstate)";
    EXPECT_FALSE(Has(view, setState)) << "no actions menu for a stranger";
    EXPECT_TRUE(Has(Page("/notes/view?id=" + id, AliceToken), setState));
    EXPECT_TRUE(Has(Page("/notes/view", AliceToken), "Note not found"));
    EXPECT_TRUE(Has(Page("/notes/edit?id=" + id, BobToken), "Not allowed on this note"));

    const TAnswer comment =
        Call("POST", "/notes/view/comment?id=" + id, BobToken, R"({"id":")" + id + R"(","comment":"from bob"})");
    EXPECT_EQ(comment["redirect"], "/notes/view?id=" + id);
    // This is the note's sole comment, so the query yields a single ID.
    const std::string commentID = Query("select id from note_comments where note = '" + id + "'");
    EXPECT_EQ(
        Call("POST", "/notes/view/editcomment", AliceToken, R"({"id":")" + commentID + R"(","comment":"x"})").Outcome(),
        "403: Not allowed on this note")
        << "the recipient does not edit another user's comment";
    EXPECT_EQ(
        Call("POST", "/notes/view/editcomment", BobToken, R"({"id":")" + commentID + R"(","comment":" "})").Outcome(),
        "400: The comment text is required");
    // The request holds the comment's ID alone, yet the redirect names the note, so the note is
    // found through the comment, which has to happen before the row is gone.
    EXPECT_EQ(Call("POST", "/notes/view/delcomment", AdminToken, R"({"id":")" + commentID + "\"}")["redirect"],
              "/notes/view?id=" + id);

    // Saving an empty text changes only the flag.
    EXPECT_EQ(Call("POST", "/notes/edit/save?id=" + id, AliceToken, R"({"id":")" + id + R"(","note":"  "})")["type"],
              "success");
    // The body had no "public" member, which counts as switched off: the flag goes from 1 to 0,
    // while the text of two blanks leaves the old one in place.
    EXPECT_EQ(Query("select is_public || note from notes where id = '" + id + "'"), "0**text** <i>raw</i>");

    EXPECT_EQ(Call("POST", "/notes/add/save", AliceToken, R"({"note":"x","to":"nobody"})").Outcome(),
              "400: Recipient not found");
    EXPECT_EQ(Call("POST", "/notes/add/save", AliceToken, R"({"note":" ","to":"bob"})").Outcome(),
              "400: Field is required: note");
    const TAnswer added =
        Call("POST", "/notes/add/save?scope=public", AliceToken, R"({"note":"for bob","to":"bob","public":true})");
    EXPECT_EQ(added["redirect"], "/notes/?scope=public");
    // Recipient, creator and flag joined: the note is addressed to bob, and alice stays its
    // creator.
    EXPECT_EQ(Query("select username || creator || is_public from notes where note = 'for bob'"), "bobalice1");
    const std::string add = Page("/notes/add", AliceToken);
    // The form proposes the signed-in user as recipient.
    EXPECT_TRUE(Has(add, "<option value=\"alice\" selected"));
}

TEST_F(NotesPages, APIDocumentationReadsTheDocumentBesideTheProgram) {
    // An empty or failed page would satisfy the checks for absent text below, so the checks for
    // present text are needed to rule that out.
    const std::string page = Page("/notes/apidoc", AliceToken);
    EXPECT_TRUE(Has(page, "notes-apidoc"));
    EXPECT_TRUE(Has(page, "Notes API")) << "the document was found";
    EXPECT_FALSE(Has(page, "@BASEURL@")) << "the base URL was put in";
    EXPECT_FALSE(Has(page, "?scope=all")) << "a user's side bar has no All Notes";
    EXPECT_TRUE(Has(Page("/notes/apidoc", AdminToken), "/notes/?scope=all"));
}
