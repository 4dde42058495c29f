/*
 * Checks the database-bound form and its edits against a real PostgreSQL table, after a few plain
 * checks of the text and statement helpers. Most tests build a case object that owns the database,
 * the form and the controls, act through Run or Key, and then compare the form's state, the
 * controls' content and the stored row. Run and Key call Drain after the action, and a test that
 * calls the form directly has to do so itself before it checks. The form's transaction and the
 * message boxer are shared settings that a case sets on construction and resets on destruction, so
 * two cases must not be alive at once.
 */
#include "framework/dbcontrols/prmDBCtrls.h"

#include "framework/dbcontrols/tests/prmDBFormTesting.h"

#include "framework/engines/prmEnginesFormulas.h"

#include "platform/os/osDesktop.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkOpenDialog.h"

#include "testing/kvTempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace prmDBCtrls;
using prmdbformtest::TItemsDB;

// Fontconfig keeps its caches until the process ends (the edits and the
// navigator measure text); one definition for the whole program.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer looks this hook up by its C name, so neither the name nor the linkage may
    // change. The pattern hides leaks whose allocation stack passes through that library; leaks
    // elsewhere are still reported.
    return "leak:libfontconfig.so\n";
}

namespace {

// The three UTF-8 bytes of the en dash U+2013. It is not the ASCII hyphen, and code that steps
// over it must skip three bytes.
const std::string Dash = "\xE2\x80\x93"; // the name-code separator

} // namespace

TEST(prmDBCtrls, CodeAndNameParts) {
    struct TCase {
        std::string Text, Name, Code;
    };
    // The first separator outside double quotes splits the text, and blanks around it are
    // optional: "A7–Ali – Omar" gives the code "A7" and leaves the second dash in the name. Quotes
    // protect a dash and stay part of the code. Without a separator the whole text is the name and
    // the code is empty.
    const TCase cases[] = {
        {"1201 " + Dash + " مؤسسة النور", "مؤسسة النور", "1201"},
        {"A7" + Dash + "Ali " + Dash + " Omar", "Ali " + Dash + " Omar", "A7"},
        {"no separator", "no separator", ""},
        {"\"x " + Dash + " y\" " + Dash + " Name", "Name", "\"x " + Dash + " y\""},
        {"", "", ""},
        {"  " + Dash + "  ", "", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ExtractNamePart(c.Text), c.Name);
        EXPECT_EQ(ExtractCodePart(c.Text), c.Code);
    }
}

TEST(prmDBCtrls, ConcatFieldsLeavesNoLeadingSeparator) {
    struct TCase {
        std::vector<std::string> Names;
        std::string Joined;
    };
    // An empty name in the middle keeps its place, so "a", "", "c" becomes "a@@c", while empty
    // names at the front vanish with their separators, so "", "", "c" becomes just "c". Positions
    // therefore do not survive joining when the first names are empty.
    const TCase cases[] = {
        {{"a", "", "c"}, "a@@c"}, {{"", "b"}, "b"}, {{"", "", "c"}, "c"}, {{}, ""}, {{"a", "b", "c"}, "a@b@c"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Joined);
        EXPECT_EQ(ConcatFields(c.Names), c.Joined);
    }
    EXPECT_EQ(SplitFields("Code@Name"), (std::vector<std::string>{"Code", "Name"}));
}

TEST(prmDBCtrls, StateHelperAndDBInfo) {
    EXPECT_FALSE(TprmDBStateHelper::IsEditing(dbsBrowse));
    EXPECT_TRUE(TprmDBStateHelper::IsEditing(dbsNew));
    EXPECT_TRUE(TprmDBStateHelper::IsEditing(dbsEdit));
    EXPECT_TRUE(TprmDBStateHelper::IsBrowsing(dbsBrowse));
    // 5000000000 is above 2^32; cut to 32 bits it would come back as 705032704, so the check on
    // IDValue catches a narrowing anywhere on the way.
    const TprmDBInfo info = MakeDBInfo("Items", "ItmName", "ItmID", "ItmSub", "i", 5000000000LL);
    EXPECT_EQ(info.TableName, "Items");
    EXPECT_EQ(info.FieldData, "ItmName");
    EXPECT_EQ(info.IDField, "ItmID");
    EXPECT_EQ(info.SubIDFld, "ItmSub");
    EXPECT_EQ(info.Alias, "i");
    EXPECT_EQ(info.IDValue, 5000000000LL) << "ids are 64-bit";
    // MakeDBInfo takes no controls, so both pointers have to start as null rather than hold
    // leftover memory.
    EXPECT_EQ(info.DefaultControl, nullptr);
    EXPECT_EQ(info.ParentEdit, nullptr);
}

// The prefix condition binds the user's words: quotes, wildcards of the
// words and Arabic text reach the server as a value.
TEST(prmDBCtrls, UserLikeWordsBindsTheWords) {
    KV_REQUIRE_PG();
    TItemsDB db;
    // The doubled quote is SQL's way to write one quote, so the stored name is "o'brien shop".
    db.Exec("insert into items (id, name) values (1, 'o''brien shop'), (2, 'مؤسسة النور'), (3, 'other')");
    // The function receives just two names, the column's and the parameter's. The words arrive
    // later through Param("Words"), so one condition text serves all the cases below.
    const TSQLText condition = UserLikeWords(TSQLName(std::string("name")), TSQLName(std::string("Words")));
    EXPECT_EQ(condition.str().find("brien"), std::string::npos);
    struct TCase {
        std::string Words;
        std::vector<Int64> IDs;
    };
    // The upper-case O'BRIEN finds the lower-case row, so the match ignores case. The words
    // holding a delete statement are compared as plain text and match nothing, and empty words are
    // a prefix of each name, so the three rows come back.
    const TCase cases[] = {{"O'BRIEN", {1}}, {"مؤسسة", {2}}, {"'; delete from items; --", {}}, {"", {1, 2, 3}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Words);
        // The order by makes the list of ids comparable as a whole; without it the server may
        // return the rows in another order.
        auto command = db.Transaction->CreateCommand("select id from items where " + condition.str() + " order by id");
        command->Param("Words")->SetAsString(c.Words);
        std::vector<Int64> ids;
        for (TkvcFields* row : *command)
            ids.push_back(row->Items(0)->GetAsInt64());
        EXPECT_EQ(ids, c.IDs);
    }
    // The three rows are still there, which shows that the delete inside the words was not
    // executed.
    EXPECT_EQ(db.Count(), 3);
}

TEST(prmDBCtrls, RecentSQLMasksSecretParameters) {
    KV_REQUIRE_PG();
    TItemsDB db;
    // The log outlives a single command, so it is emptied first; otherwise statements left by
    // earlier work could satisfy or spoil the searches below.
    prmSQL::SQLRecent().ClearLog();
    auto command =
        db.Transaction->CreateCommand("select ?name::text, ?Password::text, ?ApiKey::text, ?token::text, ?id::int8");
    command->Param("name")->SetAsString("مؤسسة");
    command->Param("Password")->SetAsString("hunter2");
    command->Param("ApiKey")->SetAsString("k-123456");
    command->Param("token")->SetAsString("tok-9");
    command->Param("id")->SetAsInt64(3000000000LL);
    RecentSQL(*command);
    const std::string log = prmSQL::SQLRecent().GetAsString();
    EXPECT_NE(log.find("select ?name::text"), std::string::npos);
    EXPECT_NE(log.find("*** Params ***"), std::string::npos);
    EXPECT_NE(log.find("name=مؤسسة"), std::string::npos);
    EXPECT_NE(log.find("id=3000000000"), std::string::npos);
    EXPECT_NE(log.find("Password=***"), std::string::npos);
    // Looking for the values themselves, not just for the mask after Password, also covers ApiKey
    // and token and would catch a secret leaking through another part of the entry.
    for (const char* secret : {"hunter2", "k-123456", "tok-9"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;

    // Emptied again, because the entry just logged contains the parameter heading that must be
    // absent for a command without parameters.
    prmSQL::SQLRecent().ClearLog();
    auto plain = db.Transaction->CreateCommand("select 1");
    RecentSQL(*plain);
    EXPECT_EQ(prmSQL::SQLRecent().GetAsString().find("*** Params ***"), std::string::npos);
}

// ============================================================================
// The data form
// ============================================================================

namespace {

using prmdbformtest::Drain;
using prmdbformtest::TItemsForm;
using prmdbformtest::TStateListener;
using prmdbformtest::TTestField;

// Windows virtual-key codes. VK_PRIOR and VK_NEXT are Page Up and Page Down, not the prior and
// next record, and a letter's code is its upper-case ASCII value, so C is 0x43.
constexpr Word VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_UP = 0x26, VK_DOWN = 0x28, VK_DELETE = 0x2E, VK_C = 0x43,
               VK_F9 = 0x78, VK_CONTROL = 0x11;

using prmdbformtest::TAnsweringBoxer;

// A desktop whose Ctrl key is held down.
class TCtrlDesktop : public osDesktop::TDefaultDesktop {
public:
    // Each key but Ctrl counts as released. Everything else, such as the clipboard, comes from the
    // default desktop.
    bool IsKeyDown(int VirtualKey) const override { return VirtualKey == VK_CONTROL; }
};

// An items form with a name field, an amount field, a "#custom#" field and
// a field reading "name@amount" itself, over the test's own database.
struct TFormCase {
    // With vEdits the name and amount columns go to framework edits (the
    // amount shown without sign) and the plain fields stay unbound.
    explicit TFormCase(const std::vector<std::pair<std::string, TValue>>& vParams = {}, bool vEdits = false) {
        tkForms::EnsureApplication();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        // Set before the form is created, so that the form works over this case's transaction. It
        // is a borrowed pointer: Db keeps the ownership, and the destructor has to clear the slot
        // before Db goes.
        prmdbformtest::FormTransaction() = Db.Transaction.get();
        Form = TprmForm::CreateAs<TItemsForm>();
        NameField.Field = "name";
        AmountField.Field = "amount";
        CustomField.Field = "#custom#";
        PairField.Field = "name@amount";
        if (vEdits) {
            // With the edits in use the plain fields give up their columns, so that name and
            // amount are each bound to one control and a posted value can only come from the
            // edits.
            NameField.Field = AmountField.Field = PairField.Field = "#custom#";
            NameEdit.SetFieldText("name");
            AmountEdit.SetFieldText("amount");
            AmountEdit.SetAbsoluteValue(true);
            NameEdit.SetParent(Form);
            AmountEdit.SetParent(Form);
        }
        // The controls join after their field texts are set and before UpdateParams, because
        // UpdateParams may load a record and would otherwise fill a form that has no controls yet.
        for (TControl* control :
             std::initializer_list<TControl*>{&NameField, &AmountField, &CustomField, &PairField, &Listener})
            control->SetParent(Form);
        std::vector<std::string> names;
        std::vector<TValue> values;
        // Names and values go to UpdateParams as two parallel lists, so each pass must add to
        // both.
        for (auto& [name, value] : vParams) {
            names.push_back(name);
            values.push_back(value);
        }
        Form->UpdateParams(names, values);
        Drain();
    }
    ~TFormCase() {
        // The controls are members of this object, so they leave the form before it is freed;
        // otherwise the form would hold pointers to controls that it does not own. The two edits
        // are included even when they were not attached, where setting a null parent changes
        // nothing.
        for (TControl* control : std::initializer_list<TControl*>{&NameField, &AmountField, &CustomField, &PairField,
                                                                  &Listener, &NameEdit, &AmountEdit})
            control->SetParent(nullptr);
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        // Db is destroyed after this body has run, so the slot must not keep pointing at its
        // transaction.
        prmdbformtest::FormTransaction() = nullptr;
    }
    void Key(Word vKey, TShiftState vShift) {
        Form->KeyDown(vKey, vShift);
        Drain();
    }
    void Run(const std::function<void()>& vAction) {
        vAction();
        Drain();
    }

    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App; // before the edits, which need the application
    // Members are built in this order and destroyed in reverse, so the controls go first, then the
    // boxer, the database and App.
    TItemsDB Db;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    // Created in the constructor and released through FreeForm, not deleted here.
    TItemsForm* Form = nullptr;
    TTestField NameField, AmountField, CustomField, PairField;
    TStateListener Listener;
    TprmDBEdit NameEdit, AmountEdit;
};

} // namespace

TEST(TprmDBForm, FieldTextsGiveTheStatements) {
    KV_REQUIRE_PG();
    TFormCase c;
    const std::string select = c.Form->MakeOPSQL(doSelect).str();
    const std::string insert = c.Form->MakeOPSQL(doInsert).str();
    const std::string update = c.Form->MakeOPSQL(doUpdate).str();
    const std::string del = c.Form->MakeOPSQL(doDelete).str();
    // The delete statement is left out because it needs no column list; its own check below looks
    // for the id parameter alone.
    for (const std::string* sql : {&select, &insert, &update}) {
        SCOPED_TRACE(*sql);
        EXPECT_NE(sql->find("name"), std::string::npos);
        EXPECT_NE(sql->find("amount"), std::string::npos);
        EXPECT_EQ(sql->find("custom"), std::string::npos) << "#custom# adds no column";
    }
    // Two controls ask for this column, NameField by itself and PairField through "name@amount".
    // The second search starts one character after the first hit, so finding nothing proves that
    // the duplicate was merged.
    EXPECT_EQ(select.find("name", select.find("name") + 1), std::string::npos) << "each column once: " << select;
    EXPECT_NE(select.find("?id"), std::string::npos) << select;
    EXPECT_NE(update.find("?id"), std::string::npos) << update;
    EXPECT_NE(del.find("?id"), std::string::npos) << del;
    // 9 lies outside the operations used above. The result is an empty statement, not an
    // exception.
    EXPECT_EQ(c.Form->MakeOPSQL(static_cast<TprmDBOperation>(9)).str(), "");
}

TEST(TprmDBForm, NewPostEditAndDeleteOnLargeIDs) {
    KV_REQUIRE_PG();
    TFormCase c;
    EXPECT_EQ(c.Form->ID(), 0) << "an empty table loads nothing";

    c.Run([&] { c.Form->New(); });
    EXPECT_EQ(c.Form->DBState(), dbsNew);
    // The id is there before anything is posted. In a signed 32-bit variable 3000000001 would turn
    // into -1294967295.
    EXPECT_EQ(c.Form->ID(), 3000000001LL) << "the id comes from the sequence, past 2^31";
    EXPECT_EQ(c.Listener.States.back(), dbsNew);
    c.NameField.Text = "مؤسسة النور";
    c.AmountField.Text = "-1234567.8901";
    c.CustomField.Text = "x";
    c.Run([&] { c.Form->Post(); });
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000001"), "مؤسسة النور");
    EXPECT_EQ(c.Db.Value("select amount from items where id = 3000000001"), "-1234567.8901");
    // "#custom#" names no column, so a select has nothing to hand to the control. Writing still
    // calls it, which lets such a control take part in a post on its own.
    EXPECT_EQ(c.CustomField.Reads, 0) << "#custom# is never read";
    EXPECT_GT(c.CustomField.Writes, 0) << "but it is written";
    // Two columns cannot be passed as one field, so the control gets the whole command and no
    // single field.
    EXPECT_FALSE(c.PairField.GotField) << "a@b reads its columns itself";
    EXPECT_TRUE(c.PairField.GotCommand);

    c.Run([&] { c.Form->New(); });
    c.NameField.Text = "second";
    // The cleared text must reach the table as null, not as 0 and not as the amount of the record
    // before.
    c.AmountField.Text.clear();
    c.Run([&] { c.Form->Post(); });
    EXPECT_EQ(c.Form->ID(), 3000000002LL);
    EXPECT_EQ(c.Db.Value("select coalesce(amount::text, 'NULL') from items where id = 3000000002"), "NULL");

    // After a post the form stays on the posted record, which is the last one here, so there is
    // nowhere further to go.
    c.Run([&] { c.Form->Next(); });
    EXPECT_EQ(c.Form->ID(), 3000000002LL) << "Next on the last record keeps it";
    c.Run([&] { c.Form->Prior(); });
    EXPECT_EQ(c.Form->ID(), 3000000001LL);
    EXPECT_EQ(c.NameField.Text, "مؤسسة النور");

    c.Run([&] { c.Form->Edit(); });
    EXPECT_EQ(c.Form->DBState(), dbsEdit);
    c.NameField.Text = "renamed";
    c.Run([&] { c.Form->Post(); });
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000001"), "renamed");
    // Checks that the update is limited by the id; without that condition both rows would now read
    // "renamed".
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000002"), "second") << "only its own row";

    c.Run([&] { c.Form->Delete(); });
    EXPECT_EQ(c.Db.Value("select count(*) from items where id = 3000000001"), "0");
    EXPECT_EQ(c.Db.Count(), 1);
    // Record 3000000001 had no earlier neighbour, so the later one is taken. The next delete finds
    // none on either side and leaves id 0 with empty controls.
    EXPECT_EQ(c.Form->ID(), 3000000002LL) << "the neighbour is loaded";
    c.Run([&] { c.Form->Delete(); });
    EXPECT_EQ(c.Db.Count(), 0);
    EXPECT_EQ(c.Form->ID(), 0) << "deleting the only record clears the form";
    EXPECT_EQ(c.NameField.Text, "");
}

TEST(TprmDBForm, CancelOfANewRecordFromAnEmptyFormGoesToTheLast) {
    KV_REQUIRE_PG();
    // With CustomLoading the form stays empty at start-up, and the two rows are inserted only
    // after it exists. New therefore starts with no record to go back to.
    TFormCase c({{"CustomLoading", TValue::From(true)}});
    c.Db.Exec("insert into items (id, name) values (5000000000, 'a'), (5000000007, 'b')");
    EXPECT_EQ(c.Form->ID(), 0) << "CustomLoading loads nothing";
    c.Run([&] { c.Form->New(); });
    ASSERT_EQ(c.Form->DBState(), dbsNew);
    c.Boxer->Answer = false;
    // The expectation sits inside the action because Run discards results. A refused question
    // makes Cancel return false and leaves the state as it was.
    c.Run([&] { EXPECT_FALSE(c.Form->Cancel()); });
    EXPECT_EQ(c.Form->DBState(), dbsNew) << "a refused cancel keeps the new record";
    c.Boxer->Answer = true;
    c.Run([&] { EXPECT_TRUE(c.Form->Cancel()); });
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    // Since the form showed nothing before New, an accepted cancel loads the last record,
    // 5000000007, rather than returning to an empty form.
    EXPECT_EQ(c.Form->ID(), 5000000007LL);
    EXPECT_EQ(c.NameField.Text, "b");
    EXPECT_EQ(c.Listener.States.back(), dbsBrowse);
}

TEST(TprmDBForm, CtrlHeldKeepsTheValuesOfANewRecord) {
    KV_REQUIRE_PG();
    TFormCase c;
    c.Db.Exec("insert into items (id, name, amount) values (7, 'kept', 12.5)");
    c.Run([&] { c.Form->Last(); });
    ASSERT_EQ(c.NameField.Text, "kept");
    // The desktop is a shared setting. It is swapped for just the one call of New and put back
    // before the checks, so that later calls no longer see a held Ctrl key.
    auto previous = osDesktop::SetDesktop(std::make_shared<TCtrlDesktop>());
    c.Run([&] { c.Form->New(); });
    osDesktop::SetDesktop(previous);
    EXPECT_EQ(c.Form->DBState(), dbsNew);
    EXPECT_EQ(c.NameField.Text, "kept");
    // The count runs from the construction of the case, so a zero means the text was left alone,
    // not cleared and filled again.
    EXPECT_EQ(c.NameField.Clears, 0);
    // The cancel has to come first, because the second New must start from browsing to show what
    // happens without Ctrl.
    c.Run([&] { (void)c.Form->Cancel(); });
    c.Run([&] { c.Form->New(); });
    EXPECT_EQ(c.NameField.Text, "") << "without Ctrl the controls are cleared";
}

TEST(TprmDBForm, AReadOnlyFormIgnoresEveryChange) {
    KV_REQUIRE_PG();
    TFormCase c;
    c.Db.Exec("insert into items (id, name) values (1, 'a')");
    c.Run([&] { c.Form->Last(); });
    // Set only after a record is loaded, so that the checks below have an id and a row that a
    // change could damage.
    c.Form->FormReadOnly = true;
    c.Key(VK_F9, {});
    c.Run([&] { c.Form->New(); });
    c.Run([&] { c.Form->Edit(); });
    c.Run([&] { c.Form->Post(); });
    c.Run([&] { c.Form->Delete(); });
    c.Key(VK_DELETE, {ssCtrl, ssShift});
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    EXPECT_EQ(c.Form->ID(), 1);
    EXPECT_EQ(c.Db.Count(), 1);
    // The empty list shows that the attempts end silently: no question before the delete and no
    // report afterwards.
    EXPECT_TRUE(c.Boxer->Messages.empty());
}

TEST(TprmDBForm, ShortcutsFollowTheTable) {
    KV_REQUIRE_PG();
    TFormCase c;
    c.Db.Exec("insert into items (id, name) values (10, 'a'), (20, 'b'), (30, 'c')");
    c.Run([&] { c.Form->Last(); });
    ASSERT_EQ(c.Form->ID(), 30);
    struct TCase {
        Word Key;
        TShiftState Shift;
        Int64 ID;
        TprmDBState State;
    };
    // The rows run in order and each starts where the last one ended: from 30 to the first record
    // 10, on to 20, to the last 30 and back to 20. Moving a row or adding one in between changes
    // the ids expected after it.
    const TCase cases[] = {
        {VK_NEXT, {ssCtrl, ssShift}, 10, dbsBrowse},  // PageDown: first
        {VK_DOWN, {ssCtrl, ssShift}, 20, dbsBrowse},  // next
        {VK_PRIOR, {ssCtrl, ssShift}, 30, dbsBrowse}, // PageUp: last
        {VK_UP, {ssCtrl, ssShift}, 20, dbsBrowse},    // prior
        {VK_DOWN, {ssCtrl}, 20, dbsBrowse},           // modifiers must match exactly
        {VK_F9, {}, 3000000001LL, dbsNew},            // new
        {VK_F9, {ssShift}, 20, dbsBrowse},            // cancel goes back
        {VK_F9, {ssShift}, 20, dbsBrowse},            // nothing to cancel
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.Key << " " << k.Shift.ToInt());
        c.Key(k.Key, k.Shift);
        EXPECT_EQ(c.Form->ID(), k.ID);
        EXPECT_EQ(c.Form->DBState(), k.State);
    }
    // The copy puts the id of the current record on the clipboard as decimal text.
    c.Key(VK_C, {ssCtrl, ssShift});
    EXPECT_EQ(osDesktop::Desktop().ClipboardText(), "20");
    // The cancelled record has already used up 3000000001, because a sequence does not take
    // numbers back, so this new record gets 3000000002.
    c.Key(VK_F9, {});
    c.NameField.Text = "new";
    // The same key serves two purposes by state: while browsing it starts a new record, and on a
    // new record it posts.
    c.Key(VK_F9, {}); // post
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000002"), "new");
    c.Key(VK_DELETE, {ssCtrl, ssShift});
    EXPECT_EQ(c.Db.Value("select count(*) from items where id = 3000000002"), "0");
    // The deleted record was the last one, so the form falls back to the one before it.
    EXPECT_EQ(c.Form->ID(), 30);
}

TEST(TprmDBForm, AMissingIDParameterIsReportedAtStartUp) {
    KV_REQUIRE_PG();
    // The table is still empty here, so there is neither a record 7 nor a last record to fall back
    // to, and the id stays 0.
    TFormCase c({{"ID", TValue::From(Int64(7))}});
    EXPECT_EQ(c.Form->ID(), 0);
    c.Db.Exec("insert into items (id, name) values (3, 'x')");
    c.Form->UpdateParams({"ID"}, {TValue::From(Int64(7))});
    Drain();
    EXPECT_EQ(c.Form->ID(), 3) << "a missing id falls back to the last record";
    // The report does not appear during loading but waits for the application to be idle, so the
    // messages may only be checked after this call.
    tkAppEvents::Idle();
    ASSERT_FALSE(c.Boxer->Messages.empty());
    // Only the newest message is compared, since the load at construction asked for the same
    // missing id.
    EXPECT_EQ(c.Boxer->Messages.back(), "ID Not Found [7]");

    c.Db.Exec("insert into items (id, name) values (4000000000, 'big')");
    c.Form->UpdateParams({"ID"}, {TValue::From(Int64(4000000000LL))});
    Drain();
    EXPECT_EQ(c.Form->ID(), 4000000000LL);
    EXPECT_EQ(c.NameField.Text, "big");
    // The form hands back its current record under the same name it reads at start-up, and an id
    // above 2^31 must survive both directions.
    EXPECT_EQ(prmClasses::ParamAsInt64(c.Form->GatherParams()->ItemOfName("ID")), 4000000000LL);
}

TEST(TprmDBForm, AFailingPostRollsBackAndKeepsTheEntries) {
    KV_REQUIRE_PG();
    TFormCase c;
    c.Db.Exec("insert into items (id, name) values (1, 'taken')");
    c.Run([&] { c.Form->Last(); });
    c.Run([&] { c.Form->New(); });
    c.NameField.Text = "taken";
    c.AmountField.Text = "5";
    try {
        // Called directly and not through Run, because the exception has to be caught here and
        // would skip the Drain inside Run. That is why Drain follows the handler.
        c.Form->Post();
        ADD_FAILURE() << "a unique violation raises";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("unique"), std::string::npos) << e.what();
    }
    Drain();
    // Besides raising, the form notifies its own error hook exactly once and passes it the
    // server's text.
    EXPECT_EQ(c.Form->PostErrors, 1);
    EXPECT_NE(c.Form->LastPostError.find("unique"), std::string::npos) << c.Form->LastPostError;
    // The state and the entries must outlive the rollback, so that the user can correct one value
    // and post again.
    EXPECT_EQ(c.Form->DBState(), dbsNew);
    EXPECT_EQ(c.NameField.Text, "taken");
    EXPECT_EQ(c.AmountField.Text, "5");
    EXPECT_EQ(c.Db.Count(), 1);
    c.NameField.Text = "free";
    // PostgreSQL rejects further commands in a failed transaction until it is rolled back, so this
    // second post could not succeed if the first had left it open. The row also keeps the id
    // 3000000001 drawn by New.
    c.Run([&] { c.Form->Post(); });
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    EXPECT_EQ(c.Db.Value("select name from items where id = 3000000001"), "free") << "the transaction was ended";
}

// ============================================================================
// Data-aware edits
// ============================================================================

TEST(TprmDBEdit, ReadsByTypeAndShowsAmountsUnsignedUnderAbsoluteValue) {
    KV_REQUIRE_PG();
    // The second argument binds the columns to the framework edits. The form starts empty, so the
    // values checked below come from the explicit Last.
    TFormCase c({{"CustomLoading", TValue::From(true)}}, true);
    c.Db.Exec("insert into items (id, name, amount) values (4000000000, 'مؤسسة النور', -1234.5)");
    c.Run([&] { c.Form->Last(); });
    EXPECT_EQ(c.NameEdit.Text(), "مؤسسة النور");
    EXPECT_EQ(c.AmountEdit.Text().find('-'), std::string::npos) << c.AmountEdit.Text();
    // Searches for "234" and not "1234", because a thousands separator may stand after the 1.
    EXPECT_NE(c.AmountEdit.Text().find("234"), std::string::npos) << c.AmountEdit.Text();
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";
    // The stored amount is still -1234.5; absolute value only affects what is shown. The record is
    // read again so that the edit shows the sign.
    c.AmountEdit.SetAbsoluteValue(false);
    c.Run([&] { c.Form->GoToID(iwCurrent); });
    EXPECT_NE(c.AmountEdit.Text().find('-'), std::string::npos) << c.AmountEdit.Text();

    // Changed behind the form's back, so the edit still shows the old name until the record is
    // read again.
    c.Db.Exec("update items set name = null where id = 4000000000");
    c.Run([&] { c.Form->GoToID(iwCurrent); });
    EXPECT_EQ(c.NameEdit.Text(), "") << "null empties the edit";
}

TEST(TprmDBEdit, BlanksWriteNullAndWordsAreTrimmed) {
    KV_REQUIRE_PG();
    TFormCase c({}, true);
    c.Db.Exec("insert into items (id, name, amount) values (1, 'a', 2)");
    c.Run([&] { c.Form->Last(); });
    ASSERT_EQ(c.Form->ID(), 1);
    struct TCase {
        std::string Typed, Stored;
    };
    // Blanks at both ends are cut before writing, so "  x  " is stored as "x", and what is empty
    // after that becomes null.
    const TCase cases[] = {{"   ", "NULL"}, {"  x  ", "x"}, {"", "NULL"}, {" مؤسسة ", "مؤسسة"}};
    for (const TCase& k : cases) {
        SCOPED_TRACE("[" + k.Typed + "]");
        // The extra character makes sure that the text differs from what the last case left in the
        // edit; setting an equal text would not show whether a change starts the edit.
        c.NameEdit.SetText(k.Typed + "?");
        EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a change of the text starts the edit";
        c.NameEdit.SetText(k.Typed);
        c.Run([&] { c.Form->Post(); });
        EXPECT_EQ(c.Form->DBState(), dbsBrowse);
        // The coalesce tells null from an empty text: null comes back as "NULL", an empty text as
        // "".
        EXPECT_EQ(c.Db.Value("select coalesce(name, 'NULL') from items where id = 1"), k.Stored);
    }
}

TEST(TprmDBEdit, ANewRecordClearsTheEditsWithoutEditingAndReadOnlyComesBack) {
    KV_REQUIRE_PG();
    TFormCase c({}, true);
    c.Db.Exec("insert into items (id, name, amount) values (1, 'a', 2)");
    c.Run([&] { c.Form->Last(); });
    c.Run([&] { c.Form->New(); });
    // Clearing changes the texts of the edits, and a text change normally starts an edit. The
    // state must still be dbsNew, otherwise posting would update instead of insert.
    EXPECT_EQ(c.Form->DBState(), dbsNew);
    EXPECT_EQ(c.NameEdit.Text(), "");
    c.Run([&] { (void)c.Form->Cancel(); });

    // One edit gets read-only off and the other on, to show that the form's state is laid over
    // each edit's own setting. Once the form releases it, the first is writable again and the
    // second stays locked.
    c.NameEdit.SetReadOnly(false);
    c.AmountEdit.SetReadOnly(true);
    c.Form->UpdateReadOnly(true);
    EXPECT_TRUE(c.NameEdit.ReadOnly());
    EXPECT_TRUE(c.NameEdit.DBReadOnly());
    c.Form->UpdateReadOnly(false);
    EXPECT_FALSE(c.NameEdit.ReadOnly());
    EXPECT_TRUE(c.AmountEdit.ReadOnly()) << "the edit's own setting stays";
}

TEST(TprmDBNumberEdit, ReadsAndWritesFloatingValues) {
    KV_REQUIRE_PG();
    TItemsDB db;
    tkForms::EnsureApplication();
    // There is no form here. The edit is driven by calling ReadData and WriteData directly, as a
    // form would, so the transaction has to be started and committed by hand.
    TprmDBNumberEdit edit;
    edit.SetFieldText("amount");
    db.Transaction->Start();
    // Constants stand in for a stored row, so the exact value and a typed null can be read without
    // inserting anything first.
    auto select = db.Transaction->CreateCommand("select -2.5::float8 as amount, null::float8 as empty");
    ASSERT_TRUE(select->Execute(true));
    edit.ReadData(1, select.get(), select->Field("amount"));
    EXPECT_DOUBLE_EQ(edit.Value(), -2.5);
    // The field passed in decides what is read, not the edit's field text. Null becomes 0,
    // replacing the -2.5 shown before.
    edit.ReadData(1, select.get(), select->Field("empty"));
    EXPECT_DOUBLE_EQ(edit.AsDouble(), 0.0);
    auto insert = db.Transaction->CreateCommand("insert into items (id, amount) values (?id, ?amount)");
    for (double value : {1234.25, -2.5}) {
        SCOPED_TRACE(value);
        edit.SetAsDouble(value);
        EXPECT_DOUBLE_EQ(edit.Value(), value) << "a negative amount keeps its sign: " << edit.Text();
        insert->Param("id")->SetAsInt64(value > 0 ? 1 : 2);
        // WriteData only fills the parameter; the test executes the statement itself. The same
        // command runs twice, with id 1 for the positive amount and id 2 for the negative one.
        edit.WriteData(1, insert.get(), insert->Param("amount"), db.Transaction.get());
        insert->Execute(false);
    }
    db.Transaction->Commit();
    // The column keeps four decimals, so 1234.25 reads back as 1234.2500.
    EXPECT_EQ(db.Value("select amount from items where id = 1"), "1234.2500");
    EXPECT_EQ(db.Value("select amount from items where id = 2"), "-2.5000");
    edit.ClearData();
    EXPECT_DOUBLE_EQ(edit.AsDouble(), 0.0);
    auto params = prmClasses::MakeParams();
    edit.SetAsDouble(7.5);
    // The value is stored under the edit's field text, "amount", and comes from the edit itself,
    // not from the table.
    edit.GatherParams(params);
    EXPECT_DOUBLE_EQ(prmClasses::ParamAsDouble(params->ItemOfName("amount")), 7.5);
}

// ============================================================================
// The date, time, check box and combo box edits
// ============================================================================

namespace {

// An items form with extra columns (the alter-table text vColumns) bound to
// the controls a descendant hands to Bind, over the test's own database.
struct TBoundCase {
    explicit TBoundCase(const std::string& vColumns) {
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        // The extra columns are added before the form exists, so they are in place when the first
        // statement runs against the table.
        Db.Exec("alter table items " + vColumns);
        prmdbformtest::FormTransaction() = Db.Transaction.get();
        Form = TprmForm::CreateAs<TItemsForm>();
    }
    ~TBoundCase() {
        // Repeats what a descendant has already done in its own destructor. The list is empty by
        // then, so the second call does nothing.
        Unbind();
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        prmdbformtest::FormTransaction() = nullptr;
    }
    // The controls go on the form, which then loads its first record.
    void Bind(std::vector<TControl*> vControls) {
        // The field texts have to be set before this call, because the controls join the form here
        // and the parameters follow at once.
        FBound = std::move(vControls);
        for (TControl* control : FBound)
            control->SetParent(Form);
        // CustomLoading keeps the form off any record for now. A test first inserts its rows and
        // then calls Load.
        Form->UpdateParams({"CustomLoading"}, {TValue::From(true)});
        Drain();
    }
    // Off the form, before a descendant's controls go.
    void Unbind() {
        for (TControl* control : FBound)
            control->SetParent(nullptr);
        FBound.clear();
    }
    void Load() {
        // Goes to the last record, so with several rows a test lands on the highest id and steps
        // back from there.
        Run([this] { Form->Last(); });
    }
    void Post() {
        Run([this] { Form->Post(); });
    }
    void Run(const std::function<void()>& vAction) {
        vAction();
        Drain();
    }
    // The column of the record 3000000000, "NULL" for null, as psql reads it.
    std::string Column(const std::string& vColumn) {
        // The cast to text lets one coalesce serve dates, numbers and flags alike. The column name
        // is pasted into the statement, so it must be a plain identifier and not user input.
        return Db.Value("select coalesce(" + vColumn + "::text, 'NULL') from items where id = 3000000000");
    }

    // A descendant's controls are built after this base, so the application already exists when
    // they are created.
    struct TApp {
        TApp() { tkForms::EnsureApplication(); }
    } App;
    TItemsDB Db;
    std::shared_ptr<TAnsweringBoxer> Boxer = std::make_shared<TAnsweringBoxer>();
    TItemsForm* Form = nullptr;

private:
    // Borrowed pointers to members of the descendant. They are dead once the descendant's
    // destructor has finished, so the list must be empty by then.
    std::vector<TControl*> FBound;
};

// Extra columns (a date, a time, a flag, a 64-bit kind and a grade) bound
// to the framework's data-aware controls.
struct TEditsCase : TBoundCase {
    TEditsCase()
        : TBoundCase("add column born date, add column starts time, add column active boolean, "
                     "add column kind bigint, add column grade varchar(20)") {
        Born.SetFieldText("born");
        Starts.SetFieldText("starts");
        Active.SetFieldText("active");
        Kind.SetFieldText("kind");
        Grade.SetFieldText("grade");
        // The two combos store different parts of an item. Kind writes the numeric tag, so index 0
        // stands for 3000000005 and index 1 for 7. Grade writes the short name, so "B" in the
        // table is shown as "جيد".
        Kind.Items()->Add("صنف أ", "a", 3000000005LL);
        Kind.Items()->Add("صنف ب", "b", 7);
        Grade.Items()->Add("ممتاز", "A");
        Grade.Items()->Add("جيد", "B");
        Bind({&Born, &Starts, &Active, &Kind, &Grade});
    }
    // Has to happen here and not just in the base: the controls below are destroyed before the
    // base destructor runs, which would then call SetParent on dead objects.
    ~TEditsCase() { Unbind(); }

    TprmDBDateEdit Born;
    TprmDBTimeEdit Starts;
    TprmDBCheckBox Active;
    TprmDBComboBox Kind;
    TprmDBNameComboBox Grade;
};

} // namespace

TEST(TprmDBDateEdit, DateZeroWritesNullAndTimeZeroMidnight) {
    KV_REQUIRE_PG();
    TEditsCase c;
    c.Db.Exec("insert into items (id, name, born, starts) values (3000000000, 'a', '2024-02-29', '13:45:00')");
    c.Load();
    ASSERT_EQ(c.Form->ID(), 3000000000LL);
    EXPECT_EQ(c.Born.AsDate().Value, rtl::EncodeDate(2024, 2, 29).Value);
    // The time is a floating value and is compared with room for rounding, while the date is
    // compared exactly.
    EXPECT_DOUBLE_EQ(c.Starts.Value().Value, rtl::EncodeTime(13, 45, 0, 0).Value);
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";

    c.Born.SetAsDate(rtl::EncodeDate(1999, 12, 31));
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a changed date starts the edit";
    c.Post();
    EXPECT_EQ(c.Column("born"), "1999-12-31");
    // The post also writes the time edit that was not touched, so its value must come back
    // unchanged.
    EXPECT_EQ(c.Column("starts"), "13:45:00");

    // A default TDateTime is 0. For a date this means no date, but for a time it is a valid value,
    // midnight, so setting the time edit to 0 does not store null.
    c.Born.SetAsDate(TDateTime());
    c.Starts.SetValue(TDateTime());
    c.Post();
    EXPECT_EQ(c.Column("born"), "NULL") << "date 0 writes null";
    EXPECT_EQ(c.Column("starts"), "00:00:00") << "time 0 writes midnight";

    c.Form->GoToID(iwCurrent);
    Drain();
    EXPECT_EQ(c.Born.Text(), "") << "a null date reads as date 0, an empty edit";
    auto params = prmClasses::MakeParams();
    // This change is not posted. GatherParams takes the date from the edit, and the row still
    // holds null.
    c.Born.SetAsDate(rtl::EncodeDate(2030, 1, 2));
    c.Born.GatherParams(params);
    EXPECT_EQ(prmClasses::ParamAsDateTime(params->ItemOfName("born")).Value, rtl::EncodeDate(2030, 1, 2).Value);
}

TEST(TprmDBCheckBox, ReadingStartsNoEditAClickDoes) {
    KV_REQUIRE_PG();
    TEditsCase c;
    c.Db.Exec("insert into items (id, name, active) values (3000000000, 'a', true)");
    c.Load();
    EXPECT_TRUE(c.Active.Checked());
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading the box starts no edit";
    c.Active.Toggle(); // what a click does
    EXPECT_FALSE(c.Active.Checked());
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a click does";
    c.Post();
    EXPECT_EQ(c.Column("active"), "false");

    c.Db.Exec("update items set active = null");
    // Checked by hand first, so that an unchecked box afterwards can only come from reading the
    // null.
    c.Active.SetChecked(true);
    c.Form->GoToID(iwCurrent);
    Drain();
    EXPECT_FALSE(c.Active.Checked()) << "null reads unchecked";
    c.Active.ReadData(0, nullptr, nullptr);
    EXPECT_FALSE(c.Active.Checked()) << "no field reads false";
    try {
        // Without a parameter there is nowhere to put the value, so the control raises instead of
        // losing it. The failure line inside the try does not throw, so it is not mistaken for the
        // expected exception.
        c.Active.WriteData(0, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "writing without a parameter must fail";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Field is nil");
    }
    c.Form->UpdateReadOnly(true);
    EXPECT_TRUE(c.Active.IsReadOnly());
    // The box is unchecked at this point, so a toggle that got through would show as checked.
    c.Active.Toggle();
    EXPECT_FALSE(c.Active.Checked()) << "a read-only box keeps its state";
}

TEST(TprmDBComboBox, ANameComboWritesEmptyTextATagComboZero) {
    KV_REQUIRE_PG();
    TEditsCase c;
    c.Db.Exec("insert into items (id, name, kind, grade) values (3000000000, 'a', 3000000005, 'B')");
    c.Load();
    // The stored 3000000005 is matched with the item's 64-bit tag; cut to 32 bits it would find no
    // item and leave nothing selected.
    EXPECT_EQ(c.Kind.ItemIndex(), 0) << "the item of the 64-bit tag";
    EXPECT_EQ(c.Kind.SelectedTag64(), 3000000005LL);
    EXPECT_EQ(c.Grade.ItemIndex(), 1) << "the item of the name";
    EXPECT_EQ(c.Grade.Text(), "جيد");
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);

    c.Kind.SetItemIndex(1);
    EXPECT_EQ(c.Form->DBState(), dbsEdit);
    c.Post();
    EXPECT_EQ(c.Column("kind"), "7");
    EXPECT_EQ(c.Column("grade"), "B");

    c.Kind.SetItemIndex(-1);
    c.Grade.SetItemIndex(-1);
    // Two free-standing parameters catch what the controls write before the database driver sees
    // it. The stored row alone could not show whether the combo wrote null or an empty text.
    TkvcVariantParam tag, name;
    c.Kind.WriteData(0, nullptr, &tag, nullptr);
    c.Grade.WriteData(0, nullptr, &name, nullptr);
    EXPECT_EQ(tag.GetValue().AsInt64(), 0) << "a tag combo with nothing selected writes 0";
    EXPECT_FALSE(name.GetIsNull()) << "a name combo with nothing selected writes an empty text";
    EXPECT_EQ(name.GetAsString(), "");
    c.Post();
    EXPECT_EQ(c.Column("kind"), "0");
    EXPECT_EQ(c.Column("grade"), "NULL") << "the PostgreSQL driver sends every empty text as null";

    c.Kind.ClearData();
    // Cleared is not the same as nothing selected: index -1 writes 0, but after ClearData the
    // first item is chosen and its tag 3000000005 is gathered below.
    EXPECT_EQ(c.Kind.ItemIndex(), 0) << "cleared: the first item";
    auto params = prmClasses::MakeParams();
    c.Kind.GatherParams(params);
    EXPECT_EQ(prmClasses::ParamAsInt64(params->ItemOfName("kind")), 3000000005LL);
}

// ============================================================================
// The formula and file edits, the colour box and the typed-value control
// ============================================================================

namespace {

const std::string ArabicFolder = "\u0627\u0644\u0641\u0648\u0627\u062a\u064a\u0631"; // "الفواتير"

// Extra columns (a formula, a document path, a colour and a typed value)
// bound to the framework's data-aware controls. The formula designer and the
// open dialog are stand-ins the test answers.
struct TPathsCase : TBoundCase {
    TPathsCase()
        : TBoundCase("add column formula text, add column document varchar(300), add column colour integer, "
                     "add column extra text") {
        Formula.SetFieldText("formula");
        Document.SetFieldText("document");
        Colour.SetFieldText("colour");
        Extra.SetFieldText("extra");
        // Called by hand because the control is created in code. It comes before Bind, so that the
        // list is filled before a record is read into it.
        Colour.Loaded(); // its colour items
        Bind({&Formula, &Document, &Colour, &Extra});
        // The call returns the editor that was set before, which the destructor puts back. The
        // function captures this object, so it must not stay registered after the case is gone.
        Designer = prmFormulaEditor::SetEditor([this](TprmFormula& vFormula) {
            ++DesignerOpened;
            if (!Design) return false;
            Design(vFormula);
            return true;
        });
        tkOpenDialog::SetOpenChooser([this](const TOpenDialog&, std::string& vFileName) {
            ++DialogOpened;
            vFileName = ChosenFile;
            // An empty ChosenFile acts as a cancelled dialog, in the same way as an empty Design
            // cancels the designer.
            return !ChosenFile.empty();
        });
    }
    ~TPathsCase() {
        // Both hooks refer to this object, so they are taken out before its members are destroyed.
        tkOpenDialog::SetOpenChooser(nullptr);
        prmFormulaEditor::SetEditor(Designer);
        Unbind();
    }
    // The object text of "2 * 3.5".
    static std::string TwiceFormula() {
        auto formula = rtl::New<TprmFormula>();
        formula->RegisterFixed("2");
        // The action belongs to the item it is set on and joins it to the item before, so the
        // multiplication is set on "3.5" and not on "2".
        formula->RegisterFixed("3.5")->SetAction(dopMul);
        return formula->GetAsString();
    }

    TprmDBFormulaEdit Formula;
    TprmDBFileEdit Document;
    TprmDBColorComboBox Colour;
    TprmDBTypeControl Extra;
    prmFormulaEditor::TEditor Designer;
    std::function<void(TprmFormula&)> Design; // empty: the designer is cancelled
    int DesignerOpened = 0;
    std::string ChosenFile;
    int DialogOpened = 0;
};

} // namespace

TEST(TprmDBFormulaEdit, ReadsAndWritesTheFormulaTextAndNoFormulaWritesNull) {
    KV_REQUIRE_PG();
    TPathsCase c;
    const std::string twice = TPathsCase::TwiceFormula();
    c.Db.Transaction->Start();
    auto insert = c.Db.Transaction->CreateCommand("insert into items (id, name, formula) values (?id, ?name, ?f)");
    insert->Param("id")->SetAsInt64(3000000000LL);
    insert->Param("name")->SetAsString("\u0635\u064a\u063a\u0629"); // "صيغة"
    // Passed as a parameter, so the formula's object text needs no quoting in the statement.
    insert->Param("f")->SetAsString(twice);
    insert->Execute(false);
    insert.reset();
    c.Db.Transaction->Commit();
    c.Load();
    ASSERT_EQ(c.Form->ID(), 3000000000LL);
    EXPECT_EQ(c.Formula.FormulaText(), twice);
    // The edit keeps two texts: FormulaText is the stored form of the object, and Text is the
    // readable expression.
    EXPECT_EQ(c.Formula.Text(), "2 * 3.5");
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";

    c.Design = [](TprmFormula& vFormula) { vFormula.RegisterFixed("1")->SetAction(dopSub); };
    c.Formula.EditButtonClick();
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a confirmed design starts the edit";
    // Taken before the post, so that the stored column is compared with what the edit held and not
    // with a value read back.
    const std::string changed = c.Formula.FormulaText();
    c.Post();
    EXPECT_EQ(c.Column("formula"), changed);
    auto params = prmClasses::MakeParams();
    c.Formula.GatherParams(params);
    EXPECT_EQ(prmClasses::ParamAsString(params->ItemOfName("formula")), changed);

    c.Design = [](TprmFormula& vFormula) { vFormula.Clear(); };
    c.Formula.EditButtonClick();
    c.Post();
    EXPECT_EQ(c.Column("formula"), "NULL") << "no formula writes null";

    c.Form->UpdateReadOnly(true);
    // The counter is compared, because a designer that opened and was cancelled would leave the
    // formula unchanged too.
    const int opened = c.DesignerOpened;
    c.Formula.EditButtonClick();
    EXPECT_EQ(c.DesignerOpened, opened) << "a read-only form opens no designer";
    c.Form->UpdateReadOnly(false);
    c.Formula.EditButtonClick();
    EXPECT_EQ(c.DesignerOpened, opened + 1);

    c.Db.Exec("update items set formula = null");
    // Filled on purpose, so that the empty text at the end must come from the null just stored.
    // The cancel ends the pending edit before the record is read again.
    c.Formula.SetFormulaText(twice);
    c.Run([&] { (void)c.Form->Cancel(); });
    c.Form->GoToID(iwCurrent);
    Drain();
    EXPECT_EQ(c.Formula.FormulaText(), "") << "null reads as no formula";
    EXPECT_EQ(c.Formula.Text(), "");
}

TEST(TprmDBFileEdit, ReadsAndWritesThePathAndAReadOnlyFormOpensNoDialog) {
    KV_REQUIRE_PG();
    TPathsCase c;
    kvtest::TempDir folder;
    const std::string stored = folder.File(ArabicFolder + " 2024.pdf");
    const std::string chosen = folder.File(ArabicFolder + " 2025.pdf");
    // Only the chosen file is created. The stored path points to nothing, so showing it must not
    // depend on the file being there.
    std::ofstream(chosen) << "%PDF-1.4\n";
    c.Db.Transaction->Start();
    auto insert = c.Db.Transaction->CreateCommand("insert into items (id, name, document) values (?id, 'a', ?d)");
    insert->Param("id")->SetAsInt64(3000000000LL);
    insert->Param("d")->SetAsString(stored);
    insert->Execute(false);
    insert.reset();
    c.Db.Transaction->Commit();
    c.Load();
    EXPECT_EQ(c.Document.Text(), stored);
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";

    c.ChosenFile = chosen;
    c.Document.EditButtonClick();
    EXPECT_EQ(c.DialogOpened, 1);
    EXPECT_EQ(c.Document.Text(), chosen);
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a chosen file starts the edit";
    c.Post();
    EXPECT_EQ(c.Column("document"), chosen);

    c.Document.SetText("");
    c.Post();
    EXPECT_EQ(c.Column("document"), "NULL") << "an empty path writes null";

    c.Form->UpdateReadOnly(true);
    EXPECT_TRUE(c.Document.ReadOnly()) << "the form's read-only state is the edit's own";
    // ChosenFile is still set, so an opened dialog would raise the counter and also put that path
    // back into the edit.
    c.Document.EditButtonClick();
    EXPECT_EQ(c.DialogOpened, 1) << "a read-only edit opens no dialog";
    EXPECT_EQ(c.Document.Text(), "");
    c.Form->UpdateReadOnly(false);
    EXPECT_FALSE(c.Document.ReadOnly());

    c.Run([&] { c.Form->New(); });
    EXPECT_EQ(c.Document.Text(), "") << "a new record clears the path";
}

TEST(TprmDBColorComboBox, ReadsTheColourNullAsNoneAndNeverKeepsTheLastRecordsColour) {
    KV_REQUIRE_PG();
    TPathsCase c;
    // The record after it is green: each case reads it first, then the record.
    c.Db.Exec("insert into items (id, name, colour) values (3000000000, 'a', null), (3000000001, 'b', 32768)");
    struct TCase {
        const char* Title;
        const char* Stored;
        bool ShowCustom;
        TColor Shown;
    };
    // The stored numbers are the colours in decimal: 128 is 0x000080 and 1193046 is 0x123456. The
    // latter is not in the list, so it is shown only while the custom item exists and otherwise
    // reads as clNone.
    const TCase cases[] = {
        {"a listed colour", "128", true, 0x000080},
        {"a colour the list lacks goes to the custom item", "1193046", true, 0x123456},
        {"null is no colour", "null", true, clNone},
        {"without a custom item such a colour selects nothing", "1193046", false, clNone},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Title);
        c.Colour.SetShowCustom(k.ShowCustom);
        // The items are built again after the switch, so that the custom item really appears in
        // the list or leaves it.
        c.Colour.CreateRuntimeItems();
        c.Db.Exec(std::string("update items set colour = ") + k.Stored + " where id = 3000000000");
        c.Load();
        // 32768 is 0x008000, the green of the later record. With that colour selected first, a
        // read that changes nothing would be seen, because the step back would still show green.
        ASSERT_EQ(c.Colour.SelectedColor(), 0x008000);
        c.Run([&] { c.Form->Prior(); });
        ASSERT_EQ(c.Form->ID(), 3000000000LL);
        EXPECT_EQ(c.Colour.SelectedColor(), k.Shown);
        EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";
    }
    // The last case removed the custom item. It is put back because the index used next counts the
    // items that come before black.
    c.Colour.SetShowCustom(true);
    c.Colour.CreateRuntimeItems();

    c.Colour.SetItemIndex(2); // black, the first fixed colour
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a chosen colour starts the edit";
    c.Post();
    EXPECT_EQ(c.Column("colour"), "0");
    c.Colour.SetItemIndex(-1);
    c.Post();
    // Writing does not turn "no colour" back into null but stores the number of clNone. Read
    // again, a null and that number both mean no colour.
    EXPECT_EQ(c.Column("colour"), std::to_string(clNone)) << "nothing selected writes clNone";

    try {
        c.Colour.WriteData(0, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "writing without a parameter must fail";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Field is nil");
    }
    // A colour outside the list goes in first, so ClearData has something to remove, even in the
    // custom item.
    c.Colour.SetSelectedColor(0x123456);
    c.Colour.ClearData();
    EXPECT_EQ(c.Colour.SelectedColor(), clNone);
    auto params = prmClasses::MakeParams();
    c.Colour.SetSelectedColor(0x008080);
    c.Colour.GatherParams(params);
    EXPECT_EQ(prmClasses::ParamAsInt64(params->ItemOfName("colour")), 0x008080);
}

TEST(TprmDBTypeControl, ReadingStartsNoEditAndAnOpenEditorShowsTheReadValue) {
    KV_REQUIRE_PG();
    TPathsCase c;
    // The largest signed 64-bit value, kept as text in a text column. Passing it through a
    // floating number would change its last digits.
    const std::string big = "9223372036854775807";
    const std::string arabic = "\u0642\u064a\u0645\u0629 \u0645\u062e\u0635\u0635\u0629"; // "قيمة مخصصة"
    const std::string rows = "(3000000000, 'a', '" + big + "'), (3000000001, 'b', '" + arabic + "')";
    c.Db.Exec("insert into items (id, name, extra) values " + rows);
    c.Load();
    ASSERT_EQ(c.Form->ID(), 3000000001LL);
    EXPECT_EQ(c.Extra.AsString(), arabic);
    EXPECT_EQ(c.Form->DBState(), dbsBrowse) << "reading starts no edit";

    // The editor open on the last record while the form moves to the one before.
    c.Form->Show();
    c.Extra.ShowEdit();
    ASSERT_NE(c.Extra.EditControl(), nullptr);
    c.Run([&] { c.Form->Prior(); });
    ASSERT_EQ(c.Form->ID(), 3000000000LL);
    EXPECT_EQ(c.Extra.AsString(), big);
    // The editor was opened on the Arabic text of the later record. Closing it must not write that
    // text over the value just read, nor start an edit.
    c.Extra.FreeEdit();
    EXPECT_EQ(c.Extra.AsString(), big) << "the closing editor keeps the value read";
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);

    c.Extra.SetAsString(arabic + " 2");
    EXPECT_EQ(c.Form->DBState(), dbsEdit) << "a changed value starts the edit";
    c.Post();
    EXPECT_EQ(c.Column("extra"), arabic + " 2");
    c.Extra.SetAsString("");
    c.Post();
    EXPECT_EQ(c.Column("extra"), "NULL") << "the PostgreSQL driver sends an empty text as null";

    c.Extra.SetprmType(1);
    // The column holds text, so a boolean is stored as the word "True" and not as the database's
    // own true.
    c.Extra.SetAsBoolean(true);
    c.Post();
    EXPECT_EQ(c.Column("extra"), "True");
    c.Run([&] { c.Form->New(); });
    // Clearing must not count as a change by the user, so the state checked next is still dbsNew.
    EXPECT_EQ(c.Extra.AsString(), "") << "a new record clears the value";
    EXPECT_EQ(c.Form->DBState(), dbsNew);
    try {
        c.Extra.WriteData(0, nullptr, nullptr, nullptr);
        ADD_FAILURE() << "writing without a parameter must fail";
    } catch (const Exception& E) {
        EXPECT_STREQ(E.what(), "Field is nil");
    }
}
