// The notes store on a real SQLite store of a core in a temporary folder,
// read back with the sqlite3 shell.

#include "programs/utilityservice/notes/vqNotes.h"

#include "programs/utilityservice/tests/vqTesting.h"

#include "base/commons/kvDON.h"

#include <gtest/gtest.h>

using namespace vqNotes;

namespace {

// Each test starts a core of its own with no notes in it; the totals checked below rely on that.
class NotesStore : public vqtest::TCoreFixture {
protected:
    void SetUp() override {
        vqtest::TCoreFixture::SetUp();
        Start({{"adminpassword", "secret"}});
        ASSERT_TRUE(Core().AddUser("alice", "a"));
        ASSERT_TRUE(Core().AddUser("bob", "b"));
    }
    // CreateNote answers a failure with an empty ID and not with an exception; checking it here
    // shows the failure where it happens.
    std::string Note(const std::string& To, const std::string& From, const std::string& Text, bool Public = false) {
        std::string id = CreateNote(To, From, Text, Public);
        EXPECT_FALSE(id.empty());
        return id;
    }
    // A missing note fails the test but still gives a default TNoteInfo, so the caller can go on
    // reading members.
    TNoteInfo Load(const std::string& ID) {
        std::optional<TNoteInfo> note = LoadNote(ID);
        EXPECT_TRUE(note.has_value());
        return note.value_or(TNoteInfo{});
    }
};

} // namespace

TEST(NotesStates, AliasesCaseAndColours) {
    // The colour goes by the word as given, without resolving aliases: "Closed" normalises to done
    // yet has the primary colour, while "done" has the secondary one. " open" is invalid because
    // NormalizeNoteState does not trim.
    struct Case {
        const char* Text;
        const char* Canonical;
        const char* Colour;
    } cases[] = {
        {"active", "active", "primary"},
        {"OPEN", "active", "primary"},
        {"Closed", "done", "primary"},
        {"done", "done", "secondary"},
        {"Resolved", "resolved", "success"},
        {"rejected", "rejected", "warning"},
        {"ARCHIVED", "archived", "dark"},
        {" open", "", "primary"},
        {"", "", "primary"},
        {"whatever", "", "primary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(NormalizeNoteState(c.Text), c.Canonical);
        EXPECT_EQ(IsValidNoteState(c.Text), *c.Canonical != 0);
        EXPECT_EQ(NoteStateColor(c.Text), c.Colour);
    }
}

TEST(NotesStates, FilterWordsBecomeOnlyCanonicalStates) {
    // The states pass through a std::set, so they come out once each and in alphabetical order:
    // "open,done,done" gives 'active','done'. As a filter word "closed" covers done, rejected and
    // resolved, more than it means as a state. With no known word left, the condition falls back
    // to hiding archived notes.
    struct Case {
        const char* Words;
        const char* Condition;
    } cases[] = {
        {"closed,opened", "n.state in ('active','done','rejected','resolved')"},
        {" OPENED , Closed ", "n.state in ('active','done','rejected','resolved')"},
        {"archived", "n.state in ('archived')"},
        {"open,done,done", "n.state in ('active','done')"},
        {"x' or 1=1 --,nothing", "(n.state is null or n.state <> 'archived')"},
        {"", "(n.state is null or n.state <> 'archived')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Words);
        TNotesQuery query;
        // The public scope gives a fixed clause without parameters, so the expected texts differ
        // in the state part alone.
        query.Scope = "public";
        query.States = c.Words;
        EXPECT_EQ(NotesCondition(query), std::string("n.is_public = 1 and ") + c.Condition);
    }
}

TEST(NotesDates, ParseFormatAndUnix) {
    // A bare date is midnight. Month 13 fails in the date encoding, and the seven characters of
    // "2026-12" fall short of the ten a date needs; both give 0.
    EXPECT_EQ(ParseDBDateTime("2026-12-19"), rtl::EncodeDate(2026, 12, 19));
    EXPECT_EQ(ParseDBDateTime("2026-13-01 10:00:00"), 0);
    EXPECT_EQ(ParseDBDateTime("2026-12"), 0);
    EXPECT_EQ(ParseDBDateTime(""), 0);
    // One second past the largest signed 32-bit Unix time, 2147483647, so a 32-bit step on the way
    // would show.
    const TDateTime stamp = ParseDBDateTime("2038-01-19 03:14:08");
    EXPECT_EQ(NoteDateToUnix(stamp), 2147483648LL);
    EXPECT_EQ(NoteDateToStr(stamp), "2038-01-19 03:14");
    // Values up to 1 count as unset and give an empty text or 0.
    EXPECT_EQ(NoteDateToStr(1), "");
    EXPECT_EQ(NoteDateToUnix(0.5), 0);
}

TEST(NotesAccess, RulesByCaller) {
    TNoteInfo priv;
    priv.UserName = "Alice";
    priv.Creator = "bob";
    // The same people with the public flag on: for a stranger this opens viewing and commenting,
    // but not managing.
    TNoteInfo pub = priv;
    pub.IsPublic = true;
    struct Case {
        const char* What;
        const TNoteInfo* Note;
        const char* User;
        bool Admin;
        bool View, Manage, Comment;
    } cases[] = {
        {"recipient, other case", &priv, "alice", false, true, true, true},
        {"creator", &priv, "BOB", false, true, true, true},
        {"stranger, private", &priv, "carol", false, false, false, false},
        {"stranger, public", &pub, "carol", false, true, false, true},
        {"administrator, private", &priv, "admin", true, true, true, true},
        {"empty name", &priv, "", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Names compare without case, so "alice" matches the stored "Alice" and "BOB" the stored
        // "bob".
        EXPECT_EQ(c.Note->CanView(c.User, c.Admin), c.View);
        EXPECT_EQ(c.Note->CanManage(c.User, c.Admin), c.Manage);
        EXPECT_EQ(c.Note->CanComment(c.User, c.Admin), c.Comment);
    }
    // The right to a comment goes by its own author and the administrator flag; the note does not
    // enter into it.
    TNoteCommentInfo comment;
    comment.UserName = "Carol";
    EXPECT_TRUE(comment.CanChange("carol", false));
    EXPECT_TRUE(comment.CanChange("admin", true));
    EXPECT_FALSE(comment.CanChange("alice", false)) << "the note's recipient does not own the comment";
}

TEST_F(NotesStore, CreateStoresUUIDAndActiveStateWithoutClosedAt) {
    // Text outside ASCII has to come back from SQLite unchanged.
    const std::string id = Note("alice", "bob", "مرحبا **world**", true);
    // A UUID in this form is 32 hexadecimal digits and four hyphens.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, rtl::LowerCase(id));
    // In a new note closed_at is null, unlike the empty text SetNoteState writes for states other
    // than done.
    EXPECT_EQ(
        Query("select state || '|' || is_public || '|' || (closed_at is null) from notes where id = '" + id + "'"),
        "active|1|1");
    const TNoteInfo note = Load(id);
    EXPECT_EQ(note.Note, "مرحبا **world**");
    EXPECT_EQ(note.UserName, "alice");
    EXPECT_EQ(note.Creator, "bob");
    EXPECT_GT(note.CreatedAt, 1);
    auto object = rtl::New<TDON_Object>(nullptr);
    NoteToJSON(*object, note);
    ASSERT_EQ(object->Count(), 12);
    // The order of the members is checked too, as the loop below compares them by position.
    const char* keys[] = {"id",      "user",    "creator", "note",     "state",       "public",
                          "created", "updated", "closed",  "comments", "created_str", "closed_str"};
    for (Int64 i = 0; i < object->Count(); ++i)
        EXPECT_EQ(object->Items(i)->Name(), keys[i]);
    // The flag travels as the text "True" or "False", and an unset closing time as 0.
    EXPECT_EQ(object->FindItem("public")->GetAsString(), "True");
    EXPECT_EQ(object->FindItem("closed")->GetAsString(), "0");
}

TEST_F(NotesStore, DoneStampsClosedAtAndOtherStatesClearIt) {
    const std::string id = Note("alice", "alice", "x");
    ASSERT_TRUE(SetNoteState(id, "done"));
    EXPECT_GT(Load(id).ClosedAt, 1);
    EXPECT_EQ(Query("select length(closed_at) from notes where id = '" + id + "'"), "19");
    ASSERT_TRUE(SetNoteState(id, "resolved"));
    // The brackets tell empty text from null: joining null with || gives null, which would print
    // as an empty line and not as "[]".
    EXPECT_EQ(Query("select '[' || closed_at || ']' from notes where id = '" + id + "'"), "[]");
    const TNoteInfo resolved = Load(id);
    EXPECT_EQ(resolved.ClosedAt, 0);
    EXPECT_EQ(NoteDateToStr(resolved.ClosedAt), "");
    // An unknown word is turned away before the database is opened, so the earlier state stands.
    EXPECT_FALSE(SetNoteState(id, "bogus"));
    EXPECT_EQ(Load(id).State, "resolved");
}

TEST_F(NotesStore, MigrationRewritesAliasesAndCase) {
    // The rows are inserted by hand because CreateNote writes "active" and could not produce these
    // spellings.
    Execute("insert into notes (id, username, creator, note, state) values "
            "('n1','alice','alice','a',' Open '), ('n2','alice','alice','b','CLOSED'), "
            "('n3','alice','alice','c','Resolved'), ('n4','alice','alice','d',null)");
    // ReadNoteRow maps the aliases while reading, so callers see canonical names with or without
    // the migration.
    EXPECT_EQ(Load("n1").State, "active") << "read before the migration";
    EXPECT_EQ(Load("n2").State, "done");
    EXPECT_EQ(Load("n4").State, "active");
    MigrateNoteStates();
    // ifnull makes the null of n4 visible as "-": the migration leaves null states alone.
    EXPECT_EQ(Query("select group_concat(id || '=' || ifnull(state, '-'), ',') from (select * from notes order by id)"),
              "n1=active,n2=done,n3=resolved,n4=-");
}

TEST_F(NotesStore, ListScopesPagesAndSearch) {
    // With these seven, one public and one private note of bob's and one archived note, alice sees
    // 7 + 1 = 8, owns 7, and an administrator gets 7 + 2 = 9; the archived one stays out unless it
    // is asked for.
    for (int i = 0; i < 7; ++i)
        (void)Note("alice", "alice", "alice " + std::to_string(i));
    const std::string pub = Note("bob", "bob", "50 percent public", true);
    const std::string priv = Note("bob", "bob", "bob private");
    const std::string archived = Note("alice", "alice", "old");
    ASSERT_TRUE(SetNoteState(archived, "archived"));
    // Total counts the matches over all pages, Count the rows of the page asked for: page 2 at 3 a
    // page skips 3 of the 7 and holds the next 3. The search "50%" becomes the pattern "%50%%" and
    // so matches "50 percent public"; "BOB" is put in lower case and finds bob's two notes by
    // recipient.
    struct Case {
        const char* What;
        TNotesQuery Query;
        Integer Total;
        size_t Count;
    } cases[] = {
        {"visible of alice", {"alice", false, "visible", "", "", 0, 1, 50}, 8, 8},
        {"mine of alice", {"alice", false, "mine", "", "", 0, 1, 50}, 7, 7},
        {"all by a non-administrator is visible", {"alice", false, "ALL", "", "", 0, 1, 50}, 8, 8},
        {"all by an administrator", {"admin", true, "all", "", "", 0, 1, 50}, 9, 9},
        {"archived only", {"alice", false, "mine", "archived", "", 0, 1, 50}, 1, 1},
        {"page 2 of 3", {"alice", false, "mine", "", "", 0, 2, 3}, 7, 3},
        {"page 0 is page 1", {"alice", false, "mine", "", "", 0, 0, 5}, 7, 5},
        {"percent is a wildcard", {"alice", false, "visible", "", "50%", 0, 1, 50}, 1, 1},
        {"search by recipient", {"admin", true, "all", "", "BOB", 0, 1, 50}, 2, 2},
        {"nothing matches", {"carol", false, "mine", "", "", 0, 1, 50}, 0, 0},
        {"since the future", {"alice", false, "mine", "", "", rtl::EncodeDate(2999, 1, 1), 1, 50}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TNotesPage page = ListNotes(c.Query);
        EXPECT_EQ(page.Total, c.Total);
        EXPECT_EQ(page.Notes.size(), c.Count);
    }
    // Even an administrator's full list leaves out an archived note when no state filter is given.
    const TNotesPage all = ListNotes({"admin", true, "all", "", "", 0, 1, 50});
    for (const TNoteInfo& note : all.Notes)
        EXPECT_NE(note.ID, archived);
    (void)pub;
    (void)priv;
}

TEST_F(NotesStore, UpdateKeepsWhatIsNotGiven) {
    const std::string id = Note("alice", "bob", "text");
    // Empty text means keep the text, so just the flag changes; in the call below nullopt means
    // keep the flag.
    ASSERT_TRUE(UpdateNote(id, "", true));
    TNoteInfo note = Load(id);
    EXPECT_EQ(note.Note, "text");
    EXPECT_TRUE(note.IsPublic);
    ASSERT_TRUE(UpdateNote(id, "new", std::nullopt));
    note = Load(id);
    EXPECT_EQ(note.Note, "new");
    EXPECT_TRUE(note.IsPublic);
}

TEST_F(NotesStore, CommentsTouchTheNoteAndGoWithIt) {
    const std::string id = Note("alice", "alice", "x");
    // Stamps have a resolution of one second, so a touch right after creation could leave the same
    // time. Setting it back to 2000 makes the touch visible.
    Execute("update notes set updated_at = '2000-01-01 00:00:00' where id = '" + id + "'");
    const std::string first = AddNoteComment(id, "bob", "first <b>");
    ASSERT_FALSE(first.empty());
    EXPECT_GT(Load(id).UpdatedAt, rtl::EncodeDate(2001, 1, 1)) << "adding touches updated_at";
    const std::string second = AddNoteComment(id, "alice", "second");
    // Both comments may carry the same second; dating the first one back gives them a definite
    // order.
    Execute("update note_comments set created_at = '2001-01-01 00:00:00' where id = '" + first + "'");
    const std::vector<TNoteCommentInfo> comments = LoadNoteComments(id);
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].Comment, "first <b>") << "oldest first";
    EXPECT_EQ(Load(id).CommentCount, 2);
    std::vector<TNoteInfo> listed = ListNotes({"alice", false, "mine", "", "", 0, 1, 50}).Notes;
    // A note with an empty ID has no comments and must get 0 without disturbing its neighbour.
    listed.push_back(TNoteInfo{});
    FillCommentCounts(listed);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].CommentCount, 2);
    EXPECT_EQ(listed[1].CommentCount, 0);
    Execute("update notes set updated_at = '2000-01-01 00:00:00' where id = '" + id + "'");
    ASSERT_TRUE(DeleteNoteComment(second));
    EXPECT_EQ(Query("select updated_at from notes where id = '" + id + "'"), "2000-01-01 00:00:00")
        << "deleting a comment does not touch the note";
    ASSERT_TRUE(UpdateNoteComment(first, id, "edited"));
    EXPECT_EQ(LoadNoteComment(first)->Comment, "edited");
    EXPECT_NE(Query("select updated_at from notes where id = '" + id + "'"), "2000-01-01 00:00:00");
    ASSERT_TRUE(DeleteNote(id));
    // The first comment was still there before the note was deleted, so 0 shows that it went along
    // with it.
    EXPECT_EQ(Query("select count(*) from note_comments"), "0");
    EXPECT_FALSE(LoadNote(id).has_value());
}

TEST_F(NotesStore, CommentsSinceFollowVisibilityWithoutAdministratorException) {
    const std::string mine = Note("alice", "alice", "mine");
    const std::string other = Note("bob", "bob", "bob's");
    const std::string pub = Note("bob", "bob", "public", true);
    ASSERT_FALSE(AddNoteComment(mine, "alice", "1").empty());
    ASSERT_FALSE(AddNoteComment(other, "bob", "2").empty());
    ASSERT_FALSE(AddNoteComment(pub, "bob", "3").empty());
    // Alice gets the comment on her own note and the one on the public note. LoadCommentsSince
    // takes no administrator flag, so admin, who has no note here, gets just the public one.
    EXPECT_EQ(LoadCommentsSince("alice", rtl::EncodeDate(2000, 1, 1)).size(), 2u);
    EXPECT_EQ(LoadCommentsSince("admin", rtl::EncodeDate(2000, 1, 1)).size(), 1u);
    EXPECT_EQ(LoadCommentsSince("alice", rtl::EncodeDate(2999, 1, 1)).size(), 0u);
}

TEST_F(NotesStore, BlankIdsAndUsers) {
    // A blank ID is refused before a query runs. User names are trimmed before the comparison, so
    // " alice " is found.
    EXPECT_FALSE(LoadNote("   ").has_value());
    EXPECT_FALSE(NoteUserExists("  "));
    EXPECT_TRUE(NoteUserExists(" alice "));
    EXPECT_FALSE(NoteUserExists("ALICE")) << "the store compares with case";
}

TEST_F(NotesStore, FailedWriteLeavesNothing) {
    // The trigger makes the insert of a comment fail inside SQLite, which Write has to turn into
    // an empty ID.
    Execute("create trigger refuse before insert on note_comments begin select raise(abort, 'refused'); end;");
    const std::string id = Note("alice", "alice", "x");
    Execute("update notes set updated_at = '2000-01-01 00:00:00' where id = '" + id + "'");
    EXPECT_TRUE(AddNoteComment(id, "alice", "c").empty());
    // The insert fails before TouchNote is reached, so the stamp stays in 2000.
    EXPECT_EQ(Query("select updated_at from notes where id = '" + id + "'"), "2000-01-01 00:00:00");
    // With this trigger the note's deletion fails after its comments were already deleted in the
    // same transaction; the count of 1 below shows that the rollback brought the comment back.
    Execute("create trigger refuse2 before delete on notes begin select raise(abort, 'refused'); end;");
    Execute("drop trigger refuse");
    ASSERT_FALSE(AddNoteComment(id, "alice", "c").empty());
    EXPECT_FALSE(DeleteNote(id));
    EXPECT_EQ(Query("select count(*) from note_comments"), "1") << "the comments stay with their note";
}
