/*
 * Checks the database-bound form, grid, tree and lookup edit, mostly against a PostgreSQL test
 * database with Arabic data and 64-bit IDs. The test controls have no way to receive arguments
 * when a class factory makes them, so they read their setup from function-level statics that a
 * case object fills first and clears on leaving. The case objects also switch the default SQL
 * dialect and put it back when they go. Dialogs that block are driven by a closure queued
 * beforehand, which runs inside the modal loop, inspects the form and closes it. Results are then
 * compared both in the control and in the table.
 */
#include "core/users/vqDBCtrls.h"

#include "framework/database/tests/prmDBTesting.h"
#include "framework/dbcontrols/tests/prmDBFormTesting.h"
#include "framework/engines/prmEnginesMenus.h"
#include "framework/objects/prmClassesLogger.h"

#include "platform/rtl/rtlThreads.h"
#include "platform/toolkit/tkAppEvents.h"
#include "platform/toolkit/tkForms.h"
#include "platform/toolkit/tkKeys.h"

#include "testing/kvPictureChecks.h"
#include "testing/kvRaisedMessage.h"
#include "testing/kvTempDir.h"
#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <climits>
#include <cstdlib>

namespace {

using prmdbformtest::Drain;

// The default dialect while it lives.
struct TDialect {
    // Old is set in the initialiser list, before the body replaces the default, so it holds the
    // outer value. Nested guards therefore unwind correctly as long as they are destroyed in
    // reverse order, which scoped variables guarantee.
    explicit TDialect(const TSQLEngine& vEngine) : Old(prmSQL::Default_SQL_Engine()) {
        prmSQL::SetDefault_SQL_Engine(vEngine);
    }
    ~TDialect() { prmSQL::SetDefault_SQL_Engine(Old); }
    TSQLEngine Old;
};

// ---- a lookup class whose browser answers what the test says -------------------------------

struct TBrowserScript {
    // The answer the probe gives: Data and Text are handed over whatever Pick says, so a cancelled
    // browser can still return a value.
    bool Pick = false;
    Int64 Data = 0;
    std::string Text;
    // What the browser saw.
    std::vector<TLeachData> Leaches;
    std::vector<std::string> Filters;
    // Counted by the probe's constructor and destructor. Equal counts after a call prove that the
    // temporary editor was destroyed.
    int Made = 0, Freed = 0;
};

// The probe is made inside the code under test, so the script has to be reachable without a
// pointer to the probe. It outlives a single test; assign a fresh TBrowserScript before relying on
// its lists or counters.
TBrowserScript& Script() {
    static TBrowserScript script;
    return script;
}

// Replaces the browser window with the scripted answer, so find and edit calls run without opening
// anything modal.
class TProbeLookup : public TprmLookupEdit {
public:
    TProbeLookup() { ++Script().Made; }
    ~TProbeLookup() override { ++Script().Freed; }
    std::string ClassName() const override { return "TProbeLookup"; }
    std::string Filter; // set by the form's DoCreateFindEdit

protected:
    void DoShowBrowser(Int64& vData, std::string& vText, bool& vPicked) override {
        // Leach and Filter are recorded at the moment of showing, so a filter set later than
        // DoCreateFindEdit would be missing from the list.
        Script().Leaches.push_back(Leach());
        Script().Filters.push_back(Filter);
        // A browser that is cancelled may still have moved its cursor.
        vData = Script().Data;
        vText = Script().Text;
        vPicked = Script().Pick;
    }
};

// Returns a factory rather than an object. An empty TprmLookupEditClass is the "no class"
// counterpart used in the tests.
TprmLookupEditClass ProbeClass() {
    return [] { return std::make_unique<TProbeLookup>(); };
}

// ---- the data form over a table with a parent column ----------------------------------------

// Where the next test form reads: the transaction and the table's names.
struct TFormSetup {
    // Must be complete before a TMatsForm is made: its constructor reads NameField and ParentField
    // once, while the other members are read later through the overrides.
    TkvcSQLTransaction* Transaction = nullptr;
    std::string Table = "Mats", IDField = "MatID", NameField = "MatName", ParentField = "ParentID";
    bool WithNameEdit = true, WithParentEdit = true;
    TprmLookupEditClass FindClass;
};

TFormSetup& FormSetup() {
    static TFormSetup setup;
    return setup;
}

class TMatsForm : public TvqDBForm {
public:
    // The field names are taken from the setup here, so changing them afterwards has no effect on
    // this form; a test that switches tables makes a new form.
    TMatsForm() {
        NameEdit.SetFieldText(FormSetup().NameField);
        NameEdit.SetParent(this);
        ParentEdit.SetFieldData(FormSetup().ParentField);
        ParentEdit.SetParent(this);
    }
    ~TMatsForm() override {
        // The edits are members and die before the base form does. Detaching them here, while both
        // sides are still whole, keeps the base from being left with children that no longer
        // exist.
        NameEdit.SetParent(nullptr);
        ParentEdit.SetParent(nullptr);
    }
    std::string ClassName() const override { return "TMatsForm"; }

    using TvqDBForm::DoFind;
    using TvqDBForm::GetNewIDSQL;
    using TvqDBForm::InitPostValidators;

    // The error messages the save checks leave in the validator, which is emptied.
    std::vector<std::string> CheckMessages() {
        // Runs the save checks alone, without Post, so neither a message box nor a write takes
        // part in the result.
        InitPostValidators();
        std::vector<std::string> messages;
        TprmValidator* validator = prmEngines::Validator();
        for (Integer i = 0; i < validator->Count(); ++i)
            if (validator->Items(i)->Kind() == vkError) messages.push_back(validator->Items(i)->Msg());
        // The validator is shared by the whole process; messages left in it would be counted again
        // in the next case.
        validator->Clear();
        return messages;
    }

    TprmDBEdit NameEdit;
    TprmDBDataEdit ParentEdit;
    std::vector<std::string> FindEdits;

protected:
    TkvcSQLTransaction* Transaction() override { return FormSetup().Transaction; }
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = FormSetup().Table;
        Info.IDField = FormSetup().IDField;
        // A null edit tells the form that it has no such field, and the matching save check is
        // then expected to stay silent.
        Info.NameEdit = FormSetup().WithNameEdit ? &NameEdit : nullptr;
        Info.ParentEdit = FormSetup().WithParentEdit ? &ParentEdit : nullptr;
        Info.FindEditClass = FormSetup().FindClass;
    }
    void DoCreateFindEdit(TprmDataEdit& vEdit) override {
        FindEdits.push_back(vEdit.ClassName());
        // The cast is tested because other lookup classes come through here too, such as
        // TMatsLookup, which has no Filter member. Their class name is still recorded above.
        if (auto* probe = dynamic_cast<TProbeLookup*>(&vEdit)) probe->Filter = "MatKind = 3";
    }
};

// A database of the test cluster with the table Mats (quoted names, ids
// from the sequence SeqMatID past 2^31) and Nodes, whose columns are named
// like the parent walk's own ("ID", "Parent").
struct TMatsDB : prmdbformtest::TItemsDB {
    // Both tables get the same six rows, so one set of expectations serves either naming of the
    // columns.
    TMatsDB() {
        Exec("create table \"Mats\" (\"MatID\" bigint primary key, \"MatName\" varchar(80), \"ParentID\" bigint)");
        // The sequence name is unquoted here, so PostgreSQL folds it to lower case, and nextval
        // folds the text it is given in the same way. That is why nextval('SeqMatID') finds it
        // although the tables need quotes.
        Exec("create sequence SeqMatID start with 3000000001");
        Exec("create table \"Nodes\" (\"ID\" bigint primary key, \"Name\" varchar(80), \"Parent\" bigint)");
        // 1 > 2 > 3000000003, 4 alone, 5 and 6 each other's parent (a stored loop).
        for (const char* table : {"Mats", "Nodes"})
            Exec(std::string("insert into \"") + table +
                 "\" values (1, 'أصول', 0), (2, 'نقدية', 1), (3000000003, 'صندوق الفرع', 2), (4, 'خصوم', null), "
                 "(5, 'حلقة أ', 6), (6, 'حلقة ب', 5)");
    }
};

struct TFormCase {
    explicit TFormCase(TMatsDB& vDB, TFormSetup vSetup = {}) {
        tkForms::EnsureApplication();
        // The order matters: the setup goes in first, then the transaction, which the assignment
        // above it would otherwise overwrite, then the message boxer, and only then the form that
        // uses them. Dialect is a member and so is already switched when this body runs.
        FormSetup() = std::move(vSetup);
        FormSetup().Transaction = vDB.Transaction.get();
        prmClasses::MsgBox()->SetMsgBoxer(Boxer);
        Form = TprmForm::CreateAs<TMatsForm>();
        Form->UpdateParams(std::vector<std::string>{}, std::vector<TValue>{});
        // Lets the idle handlers and queued calls raised by opening the form finish, so that a
        // test starts from a settled form.
        tkAppEvents::Idle();
        Drain();
    }
    ~TFormCase() {
        // The form goes first, while its transaction, the boxer and the dialect are all still in
        // place. The setup is cleared last, because the form asks it for the transaction on each
        // call.
        Application()->FreeForm(Form);
        prmClasses::MsgBox()->SetMsgBoxer(nullptr);
        FormSetup() = TFormSetup();
    }
    TDialect Dialect{prmSQL::pgSQLEngine(true)};
    std::shared_ptr<prmdbformtest::TAnsweringBoxer> Boxer = std::make_shared<prmdbformtest::TAnsweringBoxer>();
    TMatsForm* Form = nullptr;
};

// A form without a transaction, freed with the test.
struct TFreedForm {
    // Takes whatever FormSetup holds. TFormCase resets it on leaving, so this form sees the
    // default names and a null transaction.
    TFreedForm() : Form(TprmForm::CreateAs<TMatsForm>()) {}
    ~TFreedForm() { Application()->FreeForm(Form); }
    TMatsForm* Form;
};

const std::string SelfMsg(TvqDBForm::MsgParentIsSelf);
const std::string SonMsg(TvqDBForm::MsgParentIsSon);
const std::string NameMsg(TvqDBForm::MsgNameRequired);

} // namespace

// ---- new IDs -------------------------------------------------------------------------------

TEST(TvqDBForm, TheNewIDSQLFollowsTheDefaultDialect) {
    tkForms::EnsureApplication();
    TFreedForm form;
    struct TCase {
        TSQLEngine Engine;
        std::string SQL;
    };
    // The sequence and generator names are built from the ID field: MatID gives SeqMatID and
    // GenMatID. Engines without either fall back to the largest stored ID plus one, and so does an
    // engine with no name.
    const TCase cases[] = {
        {prmSQL::pgSQLEngine(true), "select nextval('SeqMatID')"},
        {prmSQL::pgSQLEngine(false), "select nextval('SeqMatID')"},
        // A generator is named: gen_val is no function and gen_id takes no text.
        {prmSQL::fbSQLEngine(true), "select gen_id(\"GenMatID\", 1) from rdb$database"},
        {prmSQL::sqliteSQLEngine(), "select coalesce(max(MatID), 0)+1 from Mats"},
        {TSQLEngine(), "select coalesce(max(MatID), 0)+1 from Mats"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Engine.Name + (c.Engine.UseQuote ? " quoted" : ""));
        // One form serves all the dialects, so the SQL has to be built from the current default at
        // each call; a text cached by the form would fail from the first differing engine on.
        TDialect dialect(c.Engine);
        EXPECT_EQ(form.Form->GetNewIDSQL().str(), c.SQL);
    }
}

TEST(TvqDBForm, TheGenericNewIDIsTheLargestPlusOneOnSQLite) {
    // Set to the value it already has, purely so that the default is restored at the end of the
    // test.
    TDialect dialect(prmSQL::Default_SQL_Engine()); // the database sets its own
    prmdbtest::TSQLiteDatabase db;
    prmSQL::SetDefault_SQL_Engine(prmSQL::sqliteSQLEngine());
    db.Execute("create table Mats (MatID integer primary key, MatName text)");
    tkForms::EnsureApplication();
    TFreedForm form;
    // The text is fetched once and run twice. On the empty table max() is null, coalesce turns it
    // into 0, and the result is 1.
    const std::string sql = form.Form->GetNewIDSQL().str();
    EXPECT_EQ(db.Scalar(sql), "1") << "an empty table starts at 1";
    // The IDs leave a wide gap: the expected value is the largest plus one, 9007199254740990 + 1,
    // not the first free number after 7.
    db.Execute("insert into Mats values (7, 'قلم'), (9007199254740990, 'ممحاة')");
    EXPECT_EQ(db.Scalar(sql), "9007199254740991") << "64-bit ids";
}

TEST(TvqDBForm, ANewRecordTakesItsIDFromTheSequence) {
    KV_REQUIRE_PG();
    TMatsDB db;
    TFormCase c(db);
    c.Form->New();
    Drain();
    // The embedded double quotes check that the name reaches the table as a value, unchanged by
    // any quoting of identifiers.
    c.Form->NameEdit.SetText("قلم رصاص \"أحمر\"");
    c.Form->Post();
    Drain();
    EXPECT_EQ(c.Form->DBState(), dbsBrowse);
    // This is the first value of SeqMatID. It is above 2147483647, so an ID squeezed through 32
    // bits would not match.
    EXPECT_EQ(c.Form->ID(), 3000000001LL);
    EXPECT_EQ(db.Value("select \"MatName\" from \"Mats\" where \"MatID\" = 3000000001"), "قلم رصاص \"أحمر\"");
}

// ---- save checks ---------------------------------------------------------------------------

TEST(TvqDBForm, TheParentMayBeNeitherTheRecordNorOneOfItsDescendants) {
    KV_REQUIRE_PG();
    TMatsDB db;
    struct TCase {
        std::string Trace;
        Int64 Record, Parent;
        std::vector<std::string> Messages;
    };
    // The walk starts at the record and collects what lies below it; the chosen parent must not be
    // among them. For record 1 it yields 1, 2 and 3000000003, so parent 4 would pass and parent 2
    // fails. For record 5 it goes 5, 6 and back to 5, where the repeated row is dropped and the
    // walk ends. Record 0 matches no row, even though row 1 stores 0 as its parent.
    const TCase cases[] = {
        {"itself: only the first message", 1, 1, {SelfMsg}},
        {"a child", 1, 2, {SonMsg}},
        {"a grandchild past 2^31", 1, 3000000003LL, {SonMsg}},
        {"its own parent", 2, 1, {}},
        {"another branch", 2, 4, {}},
        {"no parent", 1, 0, {}},
        {"a new record has no descendants", 0, 2, {}},
        {"a stored loop ends the walk", 5, 4, {}},
        {"inside a stored loop", 5, 6, {SonMsg}},
    };
    // Nodes repeats the run because its columns share the names "ID" and "Parent" with the
    // recursive query, where an unqualified column in the join would be ambiguous.
    for (const bool mats : {true, false}) {
        const std::string table = mats ? "Mats" : "Nodes";
        TFormSetup setup;
        setup.Table = table;
        setup.IDField = mats ? "MatID" : "ID";
        setup.NameField = mats ? "MatName" : "Name";
        setup.ParentField = mats ? "ParentID" : "Parent";
        TFormCase form(db, setup);
        for (const TCase& c : cases) {
            SCOPED_TRACE(table + ": " + c.Trace);
            form.Form->SetID(c.Record);
            ASSERT_EQ(form.Form->ID(), c.Record);
            // Parent and name are set after SetID, since moving to a record is what fills the
            // form. The name is given so that the required-name message stays out of the result.
            form.Form->ParentEdit.SetInternalData(c.Parent);
            form.Form->NameEdit.SetText("اسم");
            EXPECT_EQ(form.Form->CheckMessages(), c.Messages);
        }
        EXPECT_FALSE(db.Transaction->Active()) << "each check ends its reading";
    }
}

TEST(TvqDBForm, TheNameIsRequiredAndEachCheckNeedsItsEdit) {
    KV_REQUIRE_PG();
    TMatsDB db;
    struct TCase {
        bool NameEdit, ParentEdit;
        std::string Name;
        Int64 Parent;
        std::vector<std::string> Messages;
    };
    // The form is always on record 1, so parent 1 means "itself" and parent 0 means none. When
    // both checks fail, the parent message comes before the name message. In the last case both
    // edits are missing, and the same bad values raise nothing.
    const TCase cases[] = {
        {true, true, "", 0, {NameMsg}},          {true, true, "  \t", 0, {NameMsg}}, // blanks are written as no name
        {true, true, "", 1, {SelfMsg, NameMsg}}, {false, true, "", 1, {SelfMsg}},
        {true, false, "", 1, {NameMsg}},         {false, false, "", 1, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.NameEdit) + std::to_string(c.ParentEdit) + " [" + c.Name + "]");
        TFormSetup setup;
        setup.WithNameEdit = c.NameEdit;
        setup.WithParentEdit = c.ParentEdit;
        TFormCase form(db, setup);
        form.Form->SetID(1);
        form.Form->NameEdit.SetText(c.Name);
        form.Form->ParentEdit.SetInternalData(c.Parent);
        EXPECT_EQ(form.Form->CheckMessages(), c.Messages);
    }
}

TEST(TvqDBForm, AFailedCheckKeepsTheRecordInEditing) {
    KV_REQUIRE_PG();
    TMatsDB db;
    TFormCase c(db);
    std::vector<std::string> shown;
    // The handler holds a reference to a local vector while the validator outlives the test, so it
    // has to be taken off again before the test ends.
    prmEngines::Validator()->SetOnValidateMesssage(
        [&](TObject*, TprmValidateKind, const std::string& vMsg, bool&) { shown.push_back(vMsg); });
    c.Form->SetID(1);
    c.Form->Edit();
    // A grandchild of record 1: 3000000003 has parent 2, and 2 has parent 1.
    c.Form->ParentEdit.SetInternalData(3000000003LL);
    c.Form->Post();
    Drain();
    prmEngines::Validator()->SetOnValidateMesssage(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{SonMsg});
    EXPECT_EQ(c.Form->DBState(), dbsEdit);
    // Read from the table rather than the form, to show that the refused parent was not written:
    // the row still has its original 0.
    EXPECT_EQ(db.Value("select coalesce(\"ParentID\", 0) from \"Mats\" where \"MatID\" = 1"), "0");
}

TEST(TvqDBForm, ParentIsSonSQLWritesTheWalk) {
    // The text is compared whole, including the CRLF line ends. The plain "union" is essential: it
    // discards rows already found, so a stored loop ends, where "union all" would go round
    // forever. The columns of the recursive part are qualified with the table name to keep them
    // apart from those of "TreeCTE".
    EXPECT_EQ(vqDBCtrls::ParentIsSonSQL("Mats", "MatID", "ParentID", 3000000001LL, 7).str(),
              "with recursive \"TreeCTE\"(\"ID\", \"Parent\") as\r\n"
              "    (\r\n"
              "      select \"MatID\", \"ParentID\"\r\n"
              "      from \"Mats\"\r\n"
              "      where \"MatID\" = 3000000001\r\n"
              "      union\r\n"
              "      select \"Mats\".\"MatID\", \"Mats\".\"ParentID\"\r\n"
              "      from \"Mats\"\r\n"
              "      join \"TreeCTE\"  on \"Mats\".\"ParentID\" = \"TreeCTE\".\"ID\"\r\n"
              "    )\r\n"
              "select \"ID\" from \"TreeCTE\"\r\n"
              "where \"ID\" = 7");
    // A name that contains a quote must be refused with an ESQLTextError instead of being placed
    // in the statement.
    EXPECT_NE(kvtest::MessageOf<ESQLTextError>(
                  [] { (void)vqDBCtrls::ParentIsSonSQL("Mats\"; drop table x; --", "MatID", "ParentID", 1, 2); }),
              "(nothing raised)");
}

// ---- find and numbers ----------------------------------------------------------------------

TEST(TvqDBForm, GetEditDataOpensATemporaryEditorsBrowser) {
    tkForms::EnsureApplication();
    struct TCase {
        std::string Trace;
        bool WithClass, Pick;
        Int64 BrowserData;
        std::string BrowserText;
        bool Result;
        Int64 ID;
        std::string Text;
    };
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an ID passed through floating
    // point would come back as 9007199254740992.
    const TCase cases[] = {
        {"no class", false, true, 5, "x", false, 0, ""},
        {"picked", true, true, 9007199254740993LL, "12 – قلم", true, 9007199254740993LL, "12 – قلم"},
        {"cancelled after moving", true, false, 7, "مكتوب", false, 0, "مكتوب"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        Script() = TBrowserScript();
        Script().Pick = c.Pick;
        Script().Data = c.BrowserData;
        Script().Text = c.BrowserText;
        // Both start with a value that no case expects back, so the tests can tell a result that
        // was written from one left untouched. Without a class they become 0 and empty; after a
        // cancel the ID becomes 0, not the browser's 7, while the typed text is kept.
        Int64 id = 42;
        std::string text = "قديم";
        const bool result =
            vqDBCtrls::GetEditData(c.WithClass ? ProbeClass() : TprmLookupEditClass(), id, text, nullptr, lchParents);
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(id, c.ID);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(Script().Made, c.WithClass ? 1 : 0);
        EXPECT_EQ(Script().Freed, Script().Made) << "the editor is freed in every case";
        if (c.WithClass) {
            EXPECT_EQ(Script().Leaches, std::vector<TLeachData>{lchParents});
        }
    }
    // The shorter overloads follow: ID as the return value, without text, and with the ID by
    // reference. The script is not reset between them, so Leaches collects their three values in
    // call order.
    Script() = TBrowserScript();
    Script().Pick = true;
    Script().Data = 3;
    Script().Text = "ثلاثة";
    std::string text;
    EXPECT_EQ(vqDBCtrls::GetEditData(ProbeClass(), text, nullptr, lchChilds), 3);
    EXPECT_EQ(text, "ثلاثة");
    EXPECT_EQ(vqDBCtrls::GetEditData(ProbeClass(), nullptr, lchRoot), 3);
    Int64 id = 0;
    EXPECT_TRUE(vqDBCtrls::GetEditData(ProbeClass(), id, nullptr, lchAll));
    EXPECT_EQ(id, 3);
    EXPECT_EQ(Script().Leaches, (std::vector<TLeachData>{lchChilds, lchRoot, lchAll}));
}

TEST(TvqDBForm, FindGoesThroughTheFormsFindClass) {
    KV_REQUIRE_PG();
    TMatsDB db;
    {
        // This case sits in its own block so that its form is freed and FormSetup is reset before
        // the second case fills it again.
        TFormCase c(db);
        Script() = TBrowserScript();
        EXPECT_EQ(c.Form->DoFind(), 0) << "no find class: nothing opens";
        EXPECT_EQ(Script().Made, 0);
        EXPECT_TRUE(c.Form->FindEdits.empty());
    }
    TFormSetup setup;
    setup.FindClass = ProbeClass();
    TFormCase c(db, setup);
    // Reset after the form is open, so the counters cover just the find that follows.
    Script() = TBrowserScript();
    Script().Pick = true;
    Script().Data = 3000000003LL;
    // The path runs from the form through FindClass to the probe: DoCreateFindEdit sets the
    // filter, the browser records it, and the picked ID becomes the form's record.
    c.Form->FindRecord();
    Drain();
    EXPECT_EQ(c.Form->ID(), 3000000003LL) << "the found record becomes the current one";
    EXPECT_EQ(c.Form->FindEdits, std::vector<std::string>{"TProbeLookup"});
    EXPECT_EQ(Script().Filters, std::vector<std::string>{"MatKind = 3"}) << "the form's filters reach the browser";
    EXPECT_EQ(Script().Leaches, std::vector<TLeachData>{lchAll});
    EXPECT_EQ(Script().Freed, 1);
}

TEST(TvqDBForm, TheNumberFormGivesANumberOnlyWhenAcceptedAndNotZero) {
    KV_REQUIRE_PG();
    TMatsDB db;
    TFormCase c(db);
    c.Form->SetID(1);
    struct TCase {
        std::string Trace;
        std::vector<Word> Keys;
        Int64 ID;
    };
    // The cases build on each other, so their order counts. The form starts on 1; typing 4 moves
    // it to 4, then cancelling, accepting zero and accepting nothing must each leave it on 4, and
    // the final 2 moves it on.
    const TCase cases[] = {
        {"typed and accepted", {0x34, tkKeys::VkReturn}, 4}, {"cancelled", {0x32, tkKeys::VkEscape}, 4},
        {"zero accepted", {0x30, tkKeys::VkReturn}, 4},      {"nothing accepted", {tkKeys::VkReturn}, 4},
        {"another accepted", {0x32, tkKeys::VkReturn}, 2},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Trace);
        std::string caption;
        // Queued before SelectNumber, which does not return until the dialog closes. The captured
        // locals are still alive then, because the closure runs within that call.
        TThread::Queue([&] {
            auto* form = dynamic_cast<TvqNumberForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
            ASSERT_NE(form, nullptr);
            caption = form->Caption();
            for (Word key : k.Keys) {
                // KeyDown takes the key by reference and may change it, so it gets a copy of its
                // own.
                Word pressed = key;
                form->KeyDown(pressed, {});
            }
        });
        c.Form->SelectNumber();
        Drain();
        EXPECT_EQ(c.Form->ID(), k.ID);
        EXPECT_NE(caption.find(c.Form->Caption()), std::string::npos) << caption;
    }
}

TEST(TvqDBGrid, GoToNumberMakesTheRowCurrent) {
    tkForms::EnsureApplication();
    auto grid = rtl::New<TvqDBGrid>();
    grid->SetRows(5);
    // Needs no database: SetRows supplies the rows, and the number is used as the row index as it
    // stands, without an offset.
    grid->GoToNumber(3);
    EXPECT_EQ(grid->CurRow(), 3);
}

// ---- data tree -----------------------------------------------------------------------------

namespace {

// The accounts guide: quoted names, Arabic texts, an orphan whose parent
// (77) is not in the table.
struct TAccsDB : prmdbformtest::TItemsDB {
    TAccsDB() {
        Exec("create table \"Accs\" (\"AccID\" bigint primary key, \"AccCode\" varchar(20), \"AccName\" varchar(80), "
             "\"AccTitle\" varchar(80), \"AccParent\" bigint, \"AccIsBook\" boolean)");
        // Three ways of standing at the top are covered: parent 0 (row 1), a null parent (row 5)
        // and a parent that is absent (row 6). Below row 1 the chain goes down to row 4 by way of
        // row 3.
        Exec("insert into \"Accs\" values "
             "(1, '1', 'الأصول', 'Assets', 0, true), (2, '11', 'النقدية', 'Cash', 1, false), "
             "(3, '12', 'البنوك', 'Banks', 1, true), (4, '121', 'بنك الرياض للتنمية والاستثمار', 'Riyad', 3, false), "
             "(5, '2', 'الخصوم', 'Liabilities', null, true), (6, '9', 'حساب يتيم', 'Orphan', 77, false)");
    }
};

// Returns a reference to the static pointer so that TTreeCase can set and clear it, while the
// tree, built without arguments, reads it.
TkvcSQLTransaction*& TreeTransaction() {
    static TkvcSQLTransaction* transaction = nullptr;
    return transaction;
}

class TAccsTree : public TvqDBTree {
public:
    TAccsTree() {
        // FieldName is left empty here, which the first reload relies on: a node's name then
        // equals its text.
        TableName = "Accs";
        FieldKey = "AccID";
        FieldCode = "AccCode";
        FieldText = "AccName";
        FieldParent = "AccParent";
        FieldIsBook = "AccIsBook";
    }
    std::string ClassName() const override { return "TAccsTree"; }
    using TvqDBTree::DoRefresh;
    bool UseTransaction = true;
    std::vector<std::string> Created; // "id:title" of each node made by Reload
    int TreePrints = 0, ElementPrints = 0;

protected:
    TkvcSQLTransaction* GetTransaction() override { return UseTransaction ? TreeTransaction() : nullptr; }
    // DoIDNodeCreated reads this extra column, so it has to be registered for the query first.
    void DoGatherSQL(TSQLGather& vGather) override { vGather.RegisterField(TSQLName("AccTitle")); }
    // Reads from the command, not the node, so each recorded title is right only if the hook runs
    // while the command stands on that node's row.
    void DoIDNodeCreated(TkvcSQLCommand& vCommand, TprmIDNode& vNode) override {
        Created.push_back(std::to_string(vNode.ID()) + ":" + kvFields::ReadAsString(vCommand.Field("AccTitle")));
    }
    void PrintTreeClick(TObject*) override { ++TreePrints; }
    void PrintElementClick(TObject*) override { ++ElementPrints; }
};

struct TTreeCase {
    TTreeCase() {
        tkForms::EnsureApplication();
        TreeTransaction() = Db.Transaction.get();
        Tree = rtl::New<TAccsTree>();
        Tree->SetBounds(0, 0, 320, 200);
    }
    // This body runs before the members are destroyed, so the tree goes away with no transaction
    // to reach. After it go the database and then the dialect, in reverse order of declaration.
    ~TTreeCase() { TreeTransaction() = nullptr; }
    // The tree as "text(children)" in tree order.
    static std::string Shape(const TprmTreeNode* vParent) {
        // Siblings are joined by commas and children put in brackets, recursively: A with children
        // B and C, followed by D, gives "A(B,C),D". An empty tree gives an empty string.
        std::string shape;
        for (const TprmTreeNode* node = vParent->First(); node != nullptr; node = node->Next()) {
            if (!shape.empty()) shape += ",";
            shape += node->Text();
            if (node->First() != nullptr) shape += "(" + Shape(node) + ")";
        }
        return shape;
    }
    TDialect Dialect{prmSQL::pgSQLEngine(true)};
    TAccsDB Db;
    std::unique_ptr<TAccsTree> Tree;
};

} // namespace

TEST(TvqDBTree, ReloadBuildsTheTreeFromTheParentIDsInOneQuery) {
    KV_REQUIRE_PG();
    TTreeCase c;
    prmClasses::DebugMode = true; // the load is timed in the log
    c.Tree->Reload();
    prmClasses::DebugMode = false;
    // Siblings are not in ID order: row 3 is a group and comes before row 2, which is not. Row 6,
    // the orphan, is no group and so comes last at the top.
    EXPECT_EQ(TTreeCase::Shape(c.Tree->Root()),
              "الأصول(البنوك(بنك الرياض للتنمية والاستثمار),النقدية),الخصوم,حساب يتيم")
        << "groups first; an orphan stands at the top";
    const std::vector<std::string> lines = prmClasses::Log()->PendingLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Tree loaded [3]"), std::string::npos) << lines.back();
    // The hook order follows the IDs, unlike the tree order checked above, so the two lists must
    // not be expected to agree.
    EXPECT_EQ(c.Tree->Created,
              (std::vector<std::string>{"1:Assets", "2:Cash", "3:Banks", "4:Riyad", "5:Liabilities", "6:Orphan"}))
        << "each node made with the command on its row, the descendant's field too";
    const TprmIDNode* bank = c.Tree->FindID(4);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->Code(), "121");
    EXPECT_EQ(bank->ParentID(), 3);
    EXPECT_EQ(bank->Name(), bank->Text()) << "without FieldName the name is the text";
    EXPECT_TRUE(c.Tree->FindID(3)->IsBook());
    EXPECT_FALSE(bank->IsBook());
    // The orphan is placed at the top but keeps the parent ID stored in its row.
    EXPECT_EQ(c.Tree->FindID(6)->ParentID(), 77);
    EXPECT_FALSE(c.Tree->IsUpdating());

    // Column names are read again at each Reload. Clearing one drops that column, and its nodes
    // report an empty code or no group instead of an error.
    c.Tree->FieldName = "AccTitle";
    c.Tree->FieldCode.clear();
    c.Tree->FieldIsBook.clear();
    c.Tree->Reload();
    EXPECT_EQ(c.Tree->FindID(4)->Name(), "Riyad");
    EXPECT_EQ(c.Tree->FindID(4)->Code(), "") << "no code column";
    EXPECT_FALSE(c.Tree->FindID(3)->IsBook()) << "no group column";
}

TEST(TvqDBTree, AReloadKeepsTheSelectionByID) {
    KV_REQUIRE_PG();
    TTreeCase c;
    c.Tree->Reload();
    c.Tree->SetID(4);
    ASSERT_EQ(c.Tree->ID(), 4);
    // The new sibling and the renamed account mean that the selection could not be found again by
    // its old text; only the ID still identifies it.
    c.Db.Exec("insert into \"Accs\" values (7, '13', 'العهد', 'Advances', 1, false)");
    c.Db.Exec("update \"Accs\" set \"AccName\" = 'مصرف الرياض' where \"AccID\" = 4");
    c.Tree->Reload();
    EXPECT_EQ(c.Tree->ID(), 4);
    EXPECT_EQ(c.Tree->SelectedNode()->Text(), "مصرف الرياض");
    // Root()->Count() covers nodes at all depths, here 7, although just three stand at the top.
    EXPECT_EQ(c.Tree->Root()->Count(), 7) << "seven records";
    c.Db.Exec("delete from \"Accs\" where \"AccID\" = 7");
    c.Tree->DoRefresh();
    EXPECT_EQ(c.Tree->Root()->Count(), 6) << "the refresh command reloads";
    EXPECT_EQ(c.Tree->ID(), 4);
}

TEST(TvqDBTree, LoadIDAddsOneRowUnderItsParent) {
    KV_REQUIRE_PG();
    TTreeCase c;
    c.Tree->Reload();
    // Row 8 belongs under row 3, which is loaded; row 9 names parent 99, which does not exist. Row
    // 8 is stored as a group so that the difference from a full reload shows.
    c.Db.Exec("insert into \"Accs\" values (8, '122', 'بنك البلاد', 'Albilad', 3, true), "
              "(9, '3', 'الإيرادات', 'Income', 99, false)");
    c.Tree->LoadID(8, true);
    const TprmIDNode* node = c.Tree->FindID(8);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Parent(), c.Tree->FindID(3));
    EXPECT_EQ(c.Tree->ID(), 8) << "moved to";
    EXPECT_EQ(node->Code(), "122");
    EXPECT_FALSE(node->IsBook()) << "an added row is no group";
    EXPECT_EQ(node->Name(), "") << "and gets no name";
    // Still the six entries of the first Reload.
    EXPECT_EQ(c.Tree->Created.size(), 6u) << "nor the created hook";
    c.Tree->LoadID(9, false);
    ASSERT_NE(c.Tree->FindID(9), nullptr);
    EXPECT_EQ(c.Tree->FindID(9)->Parent(), c.Tree->Root()) << "its parent is not loaded";
    // The second argument decides whether the selection moves: it was false for row 9, so row 8
    // stays selected.
    EXPECT_EQ(c.Tree->ID(), 8);
    const Integer count = c.Tree->Root()->Count();
    // ID 0 and an ID with no row are both ignored quietly, even when asked to move there.
    c.Tree->LoadID(0, true);
    c.Tree->LoadID(404, true);
    EXPECT_EQ(c.Tree->Root()->Count(), count) << "no row, no node";
    EXPECT_FALSE(c.Db.Transaction->Active());
}

TEST(TvqDBTree, WithoutATransactionTheTreeStaysEmpty) {
    KV_REQUIRE_PG();
    TTreeCase c;
    c.Tree->UseTransaction = false;
    c.Tree->Reload();
    c.Tree->LoadID(1, true);
    // Both calls return without raising, and the tree gets no nodes.
    EXPECT_EQ(c.Tree->Root()->ChildCount(), 0);
}

TEST(TvqDBTree, AFailedQueryRaisesWithPaintingBack) {
    KV_REQUIRE_PG();
    TTreeCase c;
    // A successful load comes first, so the failure below is due to the table name alone.
    c.Tree->Reload();
    c.Tree->TableName = "NoSuchTable";
    EXPECT_NE(kvtest::MessageOf<std::exception>([&] { c.Tree->Reload(); }), "(nothing raised)");
    // The update bracket and the transaction must both be closed on the way out of the exception;
    // otherwise the tree would stop repainting and later reads would run in a stale transaction.
    EXPECT_FALSE(c.Tree->IsUpdating());
    EXPECT_FALSE(c.Db.Transaction->Active());
    c.Tree->TableName = "Accs";
    // 3000000000 exceeds the 32-bit maximum of 2147483647. Cut to 32 bits it would turn into
    // -1294967296, so the load has to raise instead.
    c.Db.Exec("insert into \"Accs\" values (3000000000, '4', 'كبير', 'Big', 0, false)");
    EXPECT_EQ(kvtest::MessageOf<Exception>([&] { c.Tree->Reload(); }),
              "Cannot read \"AccID\": 3000000000 does not fit the tree's 32-bit IDs")
        << "never read as another ID";
    EXPECT_FALSE(c.Tree->IsUpdating());
}

TEST(TvqDBTree, TheContextMenuOffersPrintingOnlyWithAReport) {
    KV_REQUIRE_PG();
    TTreeCase c;
    c.Tree->Reload();
    // The run without a report comes first and stops at the continue below; the second run deletes
    // a row, which would otherwise change what the first one sees.
    for (const bool report : {false, true}) {
        SCOPED_TRACE(report ? "with a report" : "without");
        c.Tree->ReportName = report ? "repAccGuide" : "";
        std::vector<std::string> captions;
        std::vector<TNotifyEvent> clicks;
        // Caption and click handler are copied out, because the menu is cleared before the clicks
        // are tried. The handler refers to locals of this pass and is therefore removed right
        // after the popup.
        prmEngines::MenuHolder()->SetOnAddMenuItem([&](TObject*, TMenuItemWrapper* Item, bool) {
            captions.push_back(Item->Caption);
            clicks.push_back(Item->OnClick);
        });
        TPoint at{10, 10};
        bool handled = false;
        c.Tree->ContextPopup(at, handled);
        prmEngines::MenuHolder()->SetOnAddMenuItem(nullptr);
        prmEngines::MenuHolder()->Clear();
        std::vector<std::string> expected{"طوي", "توسيع", "طوي الكل", "توسيع الكل", "انعاش"};
        if (report) expected.insert(expected.end(), {"-", "طباعة الدليل", "طباعة جزء الدليل"});
        EXPECT_EQ(captions, expected);
        if (!report) continue;
        // Indexes follow the expected captions: 4 is refresh, 5 the separator, 6 prints the tree
        // and 7 a part of it. Item 7 is clicked twice so that swapped handlers would give 2 and 1
        // instead of 1 and 2.
        clicks[6](nullptr);
        clicks[7](nullptr);
        clicks[7](nullptr);
        EXPECT_EQ(c.Tree->TreePrints, 1);
        EXPECT_EQ(c.Tree->ElementPrints, 2);
        c.Db.Exec("delete from \"Accs\" where \"AccID\" = 6");
        clicks[4](nullptr);
        EXPECT_EQ(c.Tree->FindID(6), nullptr) << "refresh reloads";
    }
}

TEST(TvqDBTree, PaintsArabicNamesInBothDirections) {
    KV_REQUIRE_PG();
    TTreeCase c;
    // When the variable is set, the images are kept in that directory for viewing; otherwise they
    // go to the temporary directory.
    const char* dir = std::getenv("KV_USERS_PNG_DIR");
    kvtest::TempDir temp;
    for (const bool rtl : {false, true}) {
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        c.Tree->SetBiDiMode(rtl ? bdRightToLeft : bdLeftToRight);
        c.Tree->SetIsBookColor(clNavy);
        c.Tree->Reload();
        // Row 4 lies two levels below the top and has no visible rectangle until its parents are
        // open. The selection is then put on row 2, away from the row being measured.
        c.Tree->ExpandAll();
        c.Tree->SetID(2);
        const QImage image = c.Tree->Grab();
        const std::string name = std::string("vqDBTree_") + (rtl ? "rtl" : "ltr") + ".png";
        ASSERT_TRUE(image.save(QString::fromStdString(dir ? std::string(dir) + "/" + name : temp.File(name)), "PNG"));
        kvtest::ExpectNotBlank(image, name);
        kvtest::ExpectLaidOut(*c.Tree->Widget(), rtl);
        // The deepest row's text as the tree paints it: its account's name, read from the database.
        kvtest::ExpectShownText(QString::fromStdString(c.Tree->FindID(4)->DisplayText()), "the deepest row");
        // The deepest row's text starts on the reading side, indented twice.
        TRect r;
        ASSERT_TRUE(c.Tree->GetNodeRect(c.Tree->FindID(4), r));
        const TRect client = c.Tree->ClientRectInWindow();
        // Starting values for an empty result: if no dark pixel is found, first stays at INT_MAX
        // and last at -1, and the ASSERT_LT after the scan fails.
        int first = INT_MAX, last = -1;
        // The node rectangle is relative to the client area, so the client's top is added to get
        // image coordinates. Four pixels are left out at either edge of the row to keep
        // neighbouring rows and lines out of the scan.
        for (int y = client.Top + r.Top + 4; y < client.Top + r.Bottom - 4; ++y)
            for (int x = client.Left; x < client.Right; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_LT(first, last);
        // Only the starting side is checked: right to left, the darkest stretch must reach into
        // the right half; left to right, it must begin in the left half. The length of the text
        // does not matter.
        const int mid = client.Left + client.Width() / 2;
        if (rtl)
            EXPECT_GT(last, mid);
        else
            EXPECT_LT(first, mid);
    }
}

// ---- the PostgreSQL lookup edit --------------------------------------------------------------

namespace {

// A lookup of Mats on the test database; BrowserClass as the test says.
class TMatsLookup : public TvqPGLookupEdit {
public:
    explicit TMatsLookup(TkvcSQLTransaction* vTransaction) : FTransaction(vTransaction) {
        // No code field is named, and the browse form is expected to hide its code column for that
        // reason.
        SetTableName("Mats");
        KeyField = "MatID";
        NameField = "MatName";
        ParentField = "ParentID";
    }
    std::string ClassName() const override { return "TMatsLookup"; }
    TkvcSQLTransaction* Transaction() override { return FTransaction; }
    bool NoBrowser = false;
    // An empty class makes ShowBrowser return false at once and leave its arguments alone.
    TvqBrowseFormClass BrowserClass() override {
        return NoBrowser ? TvqBrowseFormClass() : TvqPGLookupEdit::BrowserClass();
    }

private:
    TkvcSQLTransaction* FTransaction;
};

// The browse form shown modally now.
TvqBrowseForm* ModalBrowseForm() {
    // The cast gives null when the modal form is of another type, so callers assert on the result
    // before using it.
    return dynamic_cast<TvqBrowseForm*>(TCustomForm::FormOfWidget(QApplication::activeModalWidget()));
}

} // namespace

TEST(TvqPGLookupEdit, TheBrowserIsTheBrowseFormShownModally) {
    KV_REQUIRE_PG();
    tkForms::EnsureApplication();
    TDialect dialect(prmSQL::pgSQLEngine(true));
    TMatsDB db;
    TMatsLookup edit(db.Transaction.get());
    struct TCase {
        std::string Trace;
        std::string Typed; // into the search box ("": none)
        Int64 Row;         // the record made current (0: none)
        Integer Result;    // how the form closes
        bool Picked;
        Int64 Data;
        std::string Text;
    };
    // Data 42 is the value passed in and must survive unless a record is chosen. After "حلقة" is
    // typed, row 5 is current but the cancel discards it, while the typed text is returned. In the
    // last case the search leaves no record, so OK counts as not picked.
    const TCase cases[] = {
        {"a record chosen", "", 3000000003LL, mrOk, true, 3000000003LL, "صندوق الفرع"},
        {"cancelled after typing", "حلقة", 5, mrCancel, false, 42, "حلقة"},
        {"OK on no record", "لا يوجد", 0, mrOk, false, 42, "لا يوجد"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Trace);
        bool seen = false;
        // Has to be queued before ShowBrowser, which blocks until this closure sets a modal
        // result. The seen flag proves that it really ran during the call.
        TThread::Queue([&] {
            TvqBrowseForm* form = ModalBrowseForm();
            ASSERT_NE(form, nullptr);
            seen = true;
            EXPECT_EQ(form->LookupEdit(), &edit);
            EXPECT_FALSE(form->CodeCol()->Visible()) << "the lookup has no code field";
            EXPECT_TRUE(form->ParentCol()->Visible());
            if (!c.Typed.empty()) {
                form->FindEdit()->SetText(c.Typed);
                form->FindNow();
            }
            // The row is looked up by its tag, the record ID, and only after the search, because
            // filtering changes which row a record stands on.
            for (Integer row = 0; c.Row != 0 && row < form->Grid()->RowCount(); ++row)
                if (form->Grid()->Columns()->GetRowsTag(row) == c.Row) form->Grid()->SetCurRow(row);
            EXPECT_EQ(form->Data(), c.Row);
            form->SetModalResult(c.Result);
        });
        Int64 data = 42;
        std::string text;
        EXPECT_EQ(edit.ShowBrowser(data, text), c.Picked);
        Drain();
        EXPECT_TRUE(seen);
        EXPECT_EQ(data, c.Data);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the form is freed";
    }
    edit.NoBrowser = true;
    Int64 data = 42;
    std::string text = "x";
    EXPECT_FALSE(edit.ShowBrowser(data, text)) << "no browse form class: nothing opens";
    EXPECT_EQ(data, 42);
    EXPECT_EQ(text, "x");
}

TEST(TvqPGLookupEdit, AFormsFindRunsThroughTheBrowseForm) {
    KV_REQUIRE_PG();
    TMatsDB db;
    TFormSetup setup;
    TkvcSQLTransaction* transaction = db.Transaction.get();
    // The transaction pointer is captured by value: the factory is stored in FormSetup and called
    // later, from inside the form's find.
    setup.FindClass = [transaction] { return std::make_unique<TMatsLookup>(transaction); };
    TFormCase c(db, setup);
    TThread::Queue([] {
        TvqBrowseForm* form = ModalBrowseForm();
        ASSERT_NE(form, nullptr);
        for (Integer row = 0; row < form->Grid()->RowCount(); ++row)
            if (form->Grid()->Columns()->GetRowsTag(row) == 4) form->Grid()->SetCurRow(row);
        // The record is accepted by keyboard here instead of through a modal result, so the form's
        // own Enter handling is part of the path. KeyDown needs a variable because it takes the
        // key by reference.
        Word enter = tkKeys::VkReturn;
        form->KeyDown(enter, {});
    });
    c.Form->FindRecord();
    Drain();
    EXPECT_EQ(c.Form->ID(), 4);
    EXPECT_EQ(c.Form->FindEdits, std::vector<std::string>{"TMatsLookup"});
}
