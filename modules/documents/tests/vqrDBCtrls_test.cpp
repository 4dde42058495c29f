// The documents module's form and look-up layer on a firm database of the
// test PostgreSQL with the documents schema, the documents agent registered
// as the archives plug-in registers its descendant: the stage of a
// document-kind form, the attachment links, and the look-ups of stages,
// documents (their words search), parents and archives kinds.
#include "modules/documents/vqrDBCtrls.h"

#include "core/screens/tests/vqeScreensTesting.h"
#include "core/session/vqeMuniments.h"

#include "framework/dbcontrols/prmDBSQLHelper.h"
#include "framework/objects/prmStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vqetest::Keys;

// The archives plug-in's agent, as it derives it.
class TvqrDbcTestAgent : public TvqrAgent {
public:
    using TvqrAgent::TvqrAgent;
    // Has to agree with the string under which SetUp registers the agent.
    std::string ClassName() const override { return "TvqrDbcTestAgent"; }
};

// A kind class whose documents live in "DbcDocs"; a kind of it uses document
// types when its row names one.
class TDbcDocKind : public TvqeMunimentItem {
public:
    std::string ClassName() const override { return "TDbcDocKind"; }

protected:
    // The base fills its defaults first and the lines below replace some of them. Guid is the link
    // to the database: a row of Muniments whose MunGuid is dbcDoc belongs to this class.
    void DoFillMunData(TMunData& Data) const override {
        TvqeMunimentItem::DoFillMunData(Data);
        Data.Guid = "dbcDoc";
        Data.Group = "Tests";
        Data.Table = "DbcDocs";
        Data.BrowserGuid = "dbcDocs";
    }
};

// The registry serves the whole process while SetUp runs for every forms test. The initialiser of
// a static local runs once, so the class is registered on the first call and later calls do
// nothing.
void RegisterDbcKind() {
    static const bool registered = [] {
        vqeMuniments::RegisterMuniment<TDbcDocKind>();
        return true;
    }();
    (void)registered;
}

class TDbcDocForm : public TvqrMunimentForm {
public:
    // Names the columns in which the base form finds the journal, session and kind of a record.
    // They are set in the constructor, so they are in place before the form is opened and builds
    // its SQL.
    TDbcDocForm() {
        FJournalField = "DdcJournal";
        FSessionField = "DdcSession";
        FMunimentField = "DdcMuniment";
    }
    std::string ClassName() const override { return "TDbcDocForm"; }

protected:
    // The table and key given here return in the form's select, where the stage join refers to
    // DbcDocs and DdcID.
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "DbcDocs";
        Info.IDField = "DdcID";
    }
};

class TDbcCardForm : public TvqrDBForm {
public:
    // The edit is a plain member and not an object owned by the form, so it is attached here and
    // detached in the destructor.
    TDbcCardForm() {
        NameEdit.SetName("NameEdit");
        NameEdit.SetParent(this);
        NameEdit.SetFieldText("DcdName");
    }
    // Members are destroyed before the base class. Detaching the edit in the destructor's body
    // keeps the base from meeting a child that no longer exists.
    ~TDbcCardForm() override { NameEdit.SetParent(nullptr); }
    std::string ClassName() const override { return "TDbcCardForm"; }
    TprmDBEdit NameEdit;

protected:
    // NameEdit is handed over by address, which stays valid because the edit is a member and lives
    // as long as the form.
    void InitDBInfo(TprmDBInfo& Info) override {
        Info.TableName = "DbcCards";
        Info.IDField = "DcdID";
        Info.NameEdit = &NameEdit;
    }
};

// What the attachments editor was asked to open.
struct TDbcAttachmentsCall {
    // The recording callback fills this struct by position, so the fields must keep the order
    // Guid, RefID, RefNumber, RefMuniment, RefName.
    std::string Guid;
    Int64 RefID = 0, RefNumber = 0;
    Integer RefMuniment = 0;
    std::string RefName;
};

// Documents (ids past 32 bits) of two kinds, elements and departments:
//   5000000001 عقد                      C1   kind 31  element 41
//   5000000002 عقد إيجار المكتب          C2   kind 31  element 42
//   5000000003 المكتب الرئيسي            C3   kind 32
//   5000000004 ملحق  (under ...02)       C4   kind 31
//   5000000005 مستند (descriptor ٧٧-ب)   C5   kind 32
//   5000000006 O'Brien file              C6   level 103 (secret)
//   7          جذر                       R    department 51
//   +- 5000000011 فرع  +- 5000000012 ورقة
class TvqrDbcTest : public vqetest::TScreensTest {
protected:
    void SetUp() override {
        TScreensTest::SetUp();
        // Registered before a login, since the tests expect vqrAgent to be there as soon as a user
        // is logged in.
        RegisterAgents<TvqrDbcTestAgent>("TvqrDbcTestAgent");
        // The rank of a level is its LvlNumber and not its id: 103 has number 3 and stands above
        // 101 with number 1.
        Run("insert into \"Levels\" (\"LvlID\", \"LvlName\", \"LvlNumber\") values (101, 'عام', 1), "
            "(103, 'سري للغاية', 3)");
        // A null level and a null department act differently: the first leaves a document visible
        // to a user with a level limit, the second hides it from a user who is bound to
        // departments.
        Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocCode\", \"DocParent\", \"DocMuniment\", "
            "\"DocElement\", \"DocLevel\", \"DocDepartment\") values "
            "(5000000001, 'عقد', 'C1', 0, 31, 41, null, null), "
            "(5000000002, 'عقد إيجار المكتب', 'C2', 0, 31, 42, null, null), "
            "(5000000003, 'المكتب الرئيسي', 'C3', 0, 32, null, null, null), "
            "(5000000004, 'ملحق', 'C4', 5000000002, 31, null, null, null), "
            "(5000000005, 'مستند', 'C5', 0, 32, null, null, null), "
            "(5000000006, 'O''Brien file', 'C6', 0, 32, null, 103, null), "
            "(7, 'جذر', 'R', 0, 33, null, null, 51), "
            "(5000000011, 'فرع', 'R1', 7, 33, null, null, 51), "
            "(5000000012, 'ورقة', 'R11', 5000000011, 33, null, null, 51)");
        Run("insert into \"Descriptors\" (\"DscID\", \"DscName\", \"DscType\") values (91, 'رقم الملف', 0)");
        // The second value belongs to an element that shares its id, 5000000003, with a document.
        // A search that joined on the id alone, without the guid, would wrongly find that
        // document.
        Run("insert into \"DscData\" (\"DscdGuid\", \"DscdID\", \"DscdDescriptor\", \"DscdValue\", \"DscdVersion\") "
            "values ('Documents', 5000000005, 91, '٧٧-ب', 0), ('Elements', 5000000003, 91, 'لا-تخص-الوثائق', 0)");
    }
    void TearDown() override {
        // The entry outlives the fixture, and the forms tests store a lambda there that holds
        // their this pointer. Left in place, it would refer to a destroyed fixture.
        vqrDBCtrls::EditAttachmentsEntry() = nullptr;
        TScreensTest::TearDown();
    }
    // The keys of the edit's drop-down page for vText on the session.
    std::vector<Int64> Droopy(TprmLookupEdit& vEdit, const std::string& vText, const std::string& vKey = "DocID") {
        // Besides returning the keys, this checks that the search text travels as a parameter. It
        // runs in the session's transaction, so a user must be logged in, and the result depends
        // on who that is.
        const TprmLookupStatement statement = vEdit.DBSQLHelper().GetDroopySQL(vText, 0, 100);
        // Values of one or two characters are passed over, because something as short as c3 or a
        // percent sign may occur in the SQL by chance.
        for (const auto& [name, value] : statement.Params)
            if (value.size() >= 3) {
                EXPECT_EQ(statement.SQL.str().find(value), std::string::npos) << name << " is bound, not pasted";
            }
        return Keys(*vqeSession()->GetTransaction(), statement, vKey);
    }
    // Takes its argument by value and sorts the copy, for comparisons where the order of the rows
    // is not part of the expectation.
    static std::vector<Int64> Sorted(std::vector<Int64> v) {
        std::sort(v.begin(), v.end());
        return v;
    }

    vqetest::TRegisteredTakenBack TakenBack;
};

// The root has the small id 7 while its descendants pass 32 bits, so one tree mixes both sizes of
// key.
constexpr Int64 cDbcContract = 5000000001, cDbcLease = 5000000002, cDbcOffice = 5000000003, cDbcAnnex = 5000000004,
                cDbcFiled = 5000000005, cDbcOBrien = 5000000006, cDbcRoot = 7, cDbcBranch = 5000000011,
                cDbcLeaf = 5000000012;

} // namespace

// ---- the document search -------------------------------------------------------------------

TEST_F(TvqrDbcTest, EveryWordMustMatchAndAnExactNameComesBeforeAContainingOne) {
    LogInManager();
    ASSERT_NE(vqrAgent(), nullptr);
    TvqrDocumentsEdit edit;
    // For عقد the contract equals the word and comes first, the lease starts with it, and the
    // annex has it only in its parent's name. With المكتب added the contract drops out for lack of
    // the second word, and the office for lack of the first.
    struct TCase {
        const char* Name;
        const char* Text;
        std::vector<Int64> Keys;
        bool Ordered;
    } cases[] = {
        {"equal, then starting, then only the parent's name", "عقد", {cDbcContract, cDbcLease, cDbcAnnex}, true},
        {"two words, both must match", "عقد المكتب", {cDbcLease, cDbcAnnex}, true},
        {"the words in either order", "المكتب عقد", {cDbcLease, cDbcAnnex}, false},
        {"a code, case ignored", "c3", {cDbcOffice}, true},
        {"a descriptor value of the document", "٧٧-ب", {cDbcFiled}, true},
        {"a descriptor value of another owner is no document's", "لا-تخص-الوثائق", {}, true},
        {"blanks add nothing",
         "   ",
         {cDbcContract, cDbcLease, cDbcOffice, cDbcAnnex, cDbcFiled, cDbcOBrien, cDbcRoot, cDbcBranch, cDbcLeaf},
         false},
        {"a quote is a character like any other", "o'brien", {cDbcOBrien}, true},
        {"a wildcard finds only itself", "%", {}, true},
        {"SQL in a word is a word", "'; drop table \"Documents\"; --", {}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Int64> keys = Droopy(edit, c.Text);
        // Where Ordered is false both sides are sorted, so the case fixes which documents are
        // found and leaves their order open.
        EXPECT_EQ(c.Ordered ? keys : Sorted(keys), c.Ordered ? c.Keys : Sorted(c.Keys));
    }
    // All nine documents are still there after the search whose text was a drop statement.
    EXPECT_EQ(Sql("select count(*) from \"Documents\""), "9");
    // The browser's pages search the same way.
    const TprmLookupStatement browse = edit.DBSQLHelper().GetBrowseSQL("عقد المكتب", 0, 0);
    EXPECT_EQ(Keys(*vqeSession()->GetTransaction(), browse, "DocID"), (std::vector<Int64>{cDbcLease, cDbcAnnex}));
    // With words to look for, the statement brings in the parents' names and the descriptor values
    // as two named subqueries, the sources of the matches by parent and by descriptor above.
    const std::string sql = edit.DBSQLHelper().GetDroopySQL("x y", 0, 10).SQL.str();
    EXPECT_NE(sql.find("\"ParentsCTE\""), std::string::npos) << sql;
    EXPECT_NE(sql.find("\"DocDSCCTE\""), std::string::npos) << sql;
    EXPECT_EQ(edit.DBSQLHelper().GetDroopySQL("  ", 0, 10).SQL.str().find("DocWord"), std::string::npos)
        << "no word, no condition";
}

TEST_F(TvqrDbcTest, KindAndElementNarrowOnlyWhenGivenButLevelsAndDepartmentsAlwaysApply) {
    // UsrDepartments refers to a group and not to a department: the user branch has 61, and that
    // group's items lead to department 51.
    Run("insert into \"ElmGroups\" (\"EmgID\", \"EmgName\", \"EmgTable\", \"EmgItems\") values "
        "(61, 'الفرع الأول', 'Departments', '{51}')");
    // The last two arguments are extra column names and their values for the user's row, so they
    // must match in number and order.
    AddUser("clerk", {}, ", \"ElmLevel\", \"UsrLevelLimited\"", ", 101, true");
    AddUser("branch", {}, ", \"UsrDepartments\"", ", 61");
    const std::vector<Int64> all{cDbcContract, cDbcLease, cDbcOffice, cDbcAnnex, cDbcFiled,
                                 cDbcOBrien,   cDbcRoot,  cDbcBranch, cDbcLeaf};
    // Kind 31 leaves three documents, and element 42 narrows them to the lease. Department 51
    // holds documents of kind 33, so together with kind 31 nothing is left, which shows that the
    // filter and the user's limits are combined.
    struct TCase {
        const char* Name;
        const char* Login;
        Integer Muniment, Element;
        std::vector<Int64> Keys;
    } cases[] = {
        {"administrator, no kind, no element", vqetest::sAdminName, 0, 0, all},
        {"the kind", vqetest::sAdminName, 31, 0, {cDbcContract, cDbcLease, cDbcAnnex}},
        {"kind and element", vqetest::sAdminName, 31, 42, {cDbcLease}},
        {"a level-limited user never sees the secret one",
         "clerk",
         0,
         0,
         {cDbcContract, cDbcLease, cDbcOffice, cDbcAnnex, cDbcFiled, cDbcRoot, cDbcBranch, cDbcLeaf}},
        {"a user of one department sees its documents only", "branch", 0, 0, {cDbcRoot, cDbcBranch, cDbcLeaf}},
        {"the department with a kind", "branch", 31, 0, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Login == std::string(vqetest::sAdminName))
            LogInManager();
        else
            LogIn(c.Login);
        ASSERT_NE(vqrAgent(), nullptr);
        // Made after the login of its case, so that the limits built into its SQL are those of
        // this user.
        TvqrDocumentsEdit edit;
        edit.Muniment = c.Muniment;
        edit.Element = c.Element;
        EXPECT_EQ(Sorted(Droopy(edit, "")), Sorted(c.Keys));
        const std::string sql = edit.DBSQLHelper().GetDroopySQL("", 0, 10).SQL.str();
        // The column may appear in the SQL exactly when its filter is set. A 0 therefore means no
        // condition, and not a search for documents whose kind or element is 0.
        EXPECT_EQ(sql.find("\"DocMuniment\"") != std::string::npos, c.Muniment != 0) << sql;
        EXPECT_EQ(sql.find("\"DocElement\"") != std::string::npos, c.Element != 0) << sql;
    }
}

TEST_F(TvqrDbcTest, TheFindEditSearchesTheViewsParentName) {
    LogInManager();
    TvqrFindDocumentsEdit edit;
    EXPECT_EQ(Droopy(edit, "إيجار"), (std::vector<Int64>{cDbcLease, cDbcAnnex})) << "the annex by its parent's name";
    // The words may match in different places: ملحق is in the annex's own name and المكتب in that
    // of its parent. The lease and the office have only the second word and stay out.
    EXPECT_EQ(Droopy(edit, "ملحق المكتب"), std::vector<Int64>{cDbcAnnex});
}

TEST_F(TvqrDbcTest, AParentIsNeverTheDocumentOrBelowItYetAStoredOneIsNamed) {
    LogInManager();
    // The six documents outside the tree of root 7, that is, all but the root, its branch and its
    // leaf.
    const std::vector<Int64> others{cDbcContract, cDbcLease, cDbcOffice, cDbcAnnex, cDbcFiled, cDbcOBrien};
    {
        TvqrDocParentEdit edit;
        // Offering the root itself, its branch or its leaf as the root's parent would let the user
        // close the tree into a loop.
        edit.Document = cDbcRoot;
        EXPECT_EQ(Sorted(Droopy(edit, "")), others);
        // Typing the name of an excluded document must not bring it back.
        EXPECT_EQ(Droopy(edit, "ورقة"), std::vector<Int64>{}) << "a document below it";
        EXPECT_EQ(Sorted(Keys(*vqeSession()->GetTransaction(), edit.DBSQLHelper().GetBrowseSQL("", 0, 0), "DocID")),
                  others);
        // A stored parent inside the subtree (a tree made elsewhere) still shows its name.
        std::string text;
        // Naming a stored key skips the exclusion that applies to the offered rows; otherwise a
        // form would show a blank for a parent that is already saved.
        ASSERT_TRUE(edit.DBSQLHelper().Lookup(cDbcBranch, text));
        EXPECT_EQ(text, prmStrings::MergeCode("R1", "فرع"));
    }
    {
        TvqrDocParentEdit edit;
        // Seen from the branch, the branch and its leaf are excluded. The root above it stays on
        // offer, which leaves seven of the nine documents.
        edit.Document = cDbcBranch;
        EXPECT_EQ(Sorted(Droopy(edit, "")), (std::vector<Int64>{cDbcRoot, cDbcContract, cDbcLease, cDbcOffice,
                                                                cDbcAnnex, cDbcFiled, cDbcOBrien}));
    }
    {
        // A cycle in the stored tree ends the exclusion's walk.
        Run("update \"Documents\" set \"DocParent\" = 5000000012 where \"DocID\" = 7");
        // The root now lies below the leaf, so the walk down from the branch goes 5000000011,
        // 5000000012, 7 and back to 5000000011. It has to stop at the repeat, with all three
        // excluded.
        TvqrDocParentEdit edit;
        edit.Document = cDbcBranch;
        EXPECT_EQ(Sorted(Droopy(edit, "")), others);
    }
    TvqrDocParentEdit edit;
    // The cycle is still stored at this point and makes no difference, as there is no document to
    // start a walk from.
    EXPECT_EQ(Droopy(edit, "").size(), 9u) << "with Document 0 every document is offered";
}

TEST_F(TvqrDbcTest, TheStagesOfADocumentTypeLimitTheStagesEdit) {
    LogInManager();
    Run("insert into \"ArcStages\" (\"AcsID\", \"AcsType\", \"AcsName\") values (51, 31, 'مراجعة'), "
        "(52, 31, 'اعتماد'), (53, 32, 'أرشفة')");
    // Stages 51 and 52 belong to type 31 and stage 53 to type 32, so the typed edit must lose
    // exactly one of the three.
    Run("insert into \"DctStages\" (\"DtsType\", \"DtsStage\", \"DtsNumber\") values (31, 51, 0), (31, 52, 1), "
        "(32, 53, 0)");
    TvqrArcStagesEdit edit;
    // With DocType left at its default the stages of all types are offered. The key column is
    // named because the helper otherwise reads DocID.
    EXPECT_EQ(Sorted(Droopy(edit, "", "AcsID")), (std::vector<Int64>{51, 52, 53}));
    TvqrArcStagesEdit typed;
    typed.DocType = 31;
    EXPECT_EQ(Sorted(Droopy(typed, "", "AcsID")), (std::vector<Int64>{51, 52}));
}

TEST_F(TvqrDbcTest, TheArchivesEditGivesANonAdministratorHisKindsAndHidesInternals) {
    // Kind 23 has no value for MunIsInternal and must count as not internal, which a plain
    // comparison with false would miss. Kind 24 belongs to another class and is not offered in any
    // case.
    Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\") values "
        "(21, 'أرشيف العقود', 'Archives', false), (22, 'أرشيف داخلي', 'Archives', true), "
        "(23, 'أرشيف الموظفين', 'Archives', null), (24, 'فاتورة مبيعات', 'dbcOther', false)");
    LogInManager();
    TvqrArchivesEdit edit;
    EXPECT_EQ(Sorted(Droopy(edit, "", "MunID")), (std::vector<Int64>{21, 23}));
    TvqrArchivesEdit internals;
    internals.SetShowInternals(true);
    EXPECT_EQ(Sorted(Droopy(internals, "", "MunID")), (std::vector<Int64>{21, 22, 23}));

    AddUser("archivist");
    TvqeSession* session = LogIn("archivist");
    ASSERT_NE(session->Muniments().GetMunItem(23), nullptr);
    // Permissions are held by the session's own kind items, so this allows kind 23 for this login
    // and leaves the database as it is.
    session->Muniments().GetMunItem(23)->SetAllowed(true);
    TvqrArchivesEdit mine;
    EXPECT_EQ(Droopy(mine, "", "MunID"), std::vector<Int64>{23}) << "his kind only, though he filters none";
    TvqrArchivesEdit mineWithInternals;
    mineWithInternals.SetShowInternals(true);
    // Allowed after the edit was made and still found, so the rights have to be read when the
    // statement is built. An internal kind needs both this permission and ShowInternals; kind 21
    // stays out for lack of permission.
    session->Muniments().GetMunItem(22)->SetAllowed(true);
    EXPECT_EQ(Sorted(Droopy(mineWithInternals, "", "MunID")), (std::vector<Int64>{22, 23}));
}

// ---- the forms -------------------------------------------------------------------------------

class TvqrDbcFormsTest : public TvqrDbcTest {
protected:
    void SetUp() override {
        TvqrDbcTest::SetUp();
        RegisterDbcKind();
        Run("create sequence \"SeqDdcID\" start with 6000000001");
        Run("create table \"DbcDocs\" (\"DdcID\" bigint primary key, \"DdcName\" varchar(120), "
            "\"DdcMuniment\" integer, \"DdcJournal\" bigint, \"DdcSession\" bigint)");
        // Gives a document its journal on insert: when none is supplied, a Journals row is created
        // and its id is put into the new row before it is stored. The rows below name no journal
        // and still get one, on which the attachments test relies.
        Run("create function \"fnDbcDocJournal\"() returns trigger language plpgsql as $$ begin "
            "if new.\"DdcJournal\" is null then insert into \"Journals\" (\"JurMuniment\", \"JurRefID\") "
            "values (new.\"DdcMuniment\", new.\"DdcID\") returning \"JurID\" into new.\"DdcJournal\"; "
            "end if; return new; end $$");
        Run("create trigger \"trgDbcDocJournal\" before insert on \"DbcDocs\" for each row execute "
            "function \"fnDbcDocJournal\"()");
        Run("create table \"DbcCards\" (\"DcdID\" bigint primary key, \"DcdName\" varchar(120))");
        Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (81, 'عقود')");
        // Both kinds belong to the same class and differ in MunDocType: kind 7 has type 81 and
        // kind 9 has none. That alone decides whether a form of the class deals with stages.
        Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunIsInternal\", \"MunDocType\") "
            "values (7, 'طلب شراء', 'dbcDoc', false, 81), (9, 'إشعار', 'dbcDoc', false, null)");
        Run("insert into \"ArcStages\" (\"AcsID\", \"AcsType\", \"AcsName\") values (51, 81, 'Review')");
        Run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\") values (61, 'Approved')");
        Run("insert into \"DbcDocs\" (\"DdcID\", \"DdcName\", \"DdcMuniment\") values (6000000001, 'signed', 7), "
            "(6000000002, 'unsigned', 7), (6000000003, 'new', 7), (6000000004, 'plain', 9)");
        // The second document's latest step has no sign; its first one had.
        Run("insert into \"DocStageItems\" (\"DstmID\", \"DstmMuniment\", \"DstmRefID\", \"DstmStage\", "
            "\"DstmSign\") values (8000000001, 7, 6000000001, 51, 61), (8000000002, 7, 6000000002, 51, 61), "
            "(8000000003, 7, 6000000002, 51, null), (8000000004, 9, 6000000004, 51, 61)");
        // Puts a recorder in place of the attachments editor, so a test can see what would have
        // been opened. It captures this fixture, and the base TearDown removes it again.
        vqrDBCtrls::EditAttachmentsEntry() = [this](const std::string& vGuid, Int64 vRefID, Int64 vRefNumber,
                                                    Integer vRefMuniment, const std::string& vRefName,
                                                    const std::shared_ptr<IMiscParams>&) {
            Calls.push_back({vGuid, vRefID, vRefNumber, vRefMuniment, vRefName});
            return true;
        };
    }
    void TearDown() override {
        // The forms go first, while the session and database they work on still exist, and then
        // the work they left in the queue is run off. The loop takes the first form until the
        // count is 0, since freeing one shifts the rest.
        while (Application()->FormCount() > 0)
            Application()->FreeForm(Application()->Forms(0));
        prmdbformtest::Drain();
        TvqrDbcTest::TearDown();
    }
    // Builds what a form is opened with. A kind of 0 adds no Muniment parameter at all, as the
    // card forms need, and an ID of 0 opens a form without a stored record.
    std::shared_ptr<IMiscParams> Params(Int64 vID, Integer vKind) {
        std::shared_ptr<IMiscParams> params = prmClasses::MakeParams();
        params->GetParam("Session")->SetAsObject(vqeSession());
        params->AddValue("ID", TValue::From(vID));
        if (vKind != 0) params->AddValue("Muniment", TValue::From(vKind));
        return params;
    }
    std::vector<TDbcAttachmentsCall> Calls;
};

TEST_F(TvqrDbcFormsTest, AKindWithDocumentTypesReadsTheCurrentStageOfItsRecord) {
    LogInManager();
    // Document 1 shows its stage with the sign in brackets. Document 2 has two steps, and the
    // later one, 8000000003, counts although it has no sign and the earlier one had. Document 3
    // has no step and gives an empty text and 0.
    struct TCase {
        Int64 ID;
        const char* Text;
        Int64 StageID;
    } cases[] = {
        {6000000001, "Review[Approved]", 8000000001},
        {6000000002, "Review", 8000000003},
        {6000000003, "", 0},
    };
    TDbcDocForm* form = vqetest::OpenForm<TDbcDocForm>(Params(cases[0].ID, 7));
    ASSERT_TRUE(form->HasDocTypes());
    const std::string sql = form->MakeOPSQL(doSelect).str();
    // The join needs both the kind and the id, since a stage item is told apart by the pair. It
    // must be a left join, or document 6000000003, which has no step, would not be read at all.
    EXPECT_NE(sql.find("left join \"viewMunCurrentStages\" on \"DstmMuniment\" = \"DbcDocs\".\"DdcMuniment\" and "
                       "\"DstmRefID\" = \"DbcDocs\".\"DdcID\""),
              std::string::npos)
        << sql;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        form->SetID(c.ID);
        // The record is read through the queue, so the queue has to be run off before the form
        // shows the new document.
        prmdbformtest::Drain();
        ASSERT_EQ(form->ID(), c.ID);
        EXPECT_EQ(form->StageText(), c.Text);
        EXPECT_EQ(form->StageID(), c.StageID);
    }
}

TEST_F(TvqrDbcFormsTest, AKindWithoutDocumentTypesJoinsNoStageAndLeavesTheStageEmpty) {
    LogInManager();
    // Document 6000000004 has stage item 8000000004 on purpose: the stage must stay empty because
    // of the kind and not for want of data.
    TDbcDocForm* form = vqetest::OpenForm<TDbcDocForm>(Params(6000000004, 9));
    ASSERT_EQ(form->ID(), 6000000004);
    EXPECT_FALSE(form->HasDocTypes());
    EXPECT_EQ(form->MakeOPSQL(doSelect).str().find("viewMunCurrentStages"), std::string::npos);
    EXPECT_EQ(form->StageID(), 0) << "though the document has a stage item";
    EXPECT_EQ(form->StageText(), "");
}

TEST_F(TvqrDbcFormsTest, TheAttachmentLinksOpenTheEditorOnlyOnASavedRecordWhileBrowsing) {
    LogInManager();
    // Opened with ID 0, the card has no key yet to which attachments could refer.
    TDbcCardForm* card = vqetest::OpenForm<TDbcCardForm>(Params(0, 0));
    ASSERT_EQ(card->ID(), 0);
    card->ManageElmAttachments(nullptr);
    EXPECT_TRUE(Calls.empty()) << "an unsaved card";
    Run("insert into \"DbcCards\" values (3000000001, 'مورد ''الشرق''')");
    card->SetID(3000000001);
    prmdbformtest::Drain();
    ASSERT_EQ(card->ID(), 3000000001);
    card->Edit();
    // The change of state is completed by running off the queue; the assertion then makes sure
    // that the refusal below is due to the edit state.
    prmdbformtest::Drain();
    ASSERT_EQ(card->DBState(), dbsEdit);
    card->ManageElmAttachments(nullptr);
    EXPECT_TRUE(Calls.empty()) << "in the edit state";
    // A second form on the same card gives a browsing state without cancelling the edit. The first
    // form stays open until TearDown frees it.
    card = vqetest::OpenForm<TDbcCardForm>(Params(3000000001, 0));
    ASSERT_EQ(card->DBState(), dbsBrowse);
    card->ManageElmAttachments(nullptr);
    ASSERT_EQ(Calls.size(), 1u);
    // A card's attachments hang on the card itself: RefID is its own id, the kind is 0, and the
    // name comes from its record with the quotes intact.
    EXPECT_EQ(Calls[0].Guid, "Elements");
    EXPECT_EQ(Calls[0].RefID, 3000000001);
    EXPECT_EQ(Calls[0].RefNumber, 0);
    EXPECT_EQ(Calls[0].RefMuniment, 0);
    EXPECT_EQ(Calls[0].RefName, "مورد 'الشرق'");

    TDbcDocForm* form = vqetest::OpenForm<TDbcDocForm>(Params(6000000002, 7));
    // The journal comes from the insert trigger; without this check a 0 here would make the click
    // below do nothing.
    ASSERT_NE(form->Journal(), 0);
    form->AttachmentsClick(nullptr);
    ASSERT_EQ(Calls.size(), 2u);
    // A document's attachments hang on its journal, so RefID is the journal's id and the
    // document's own id moves to RefNumber.
    EXPECT_EQ(Calls[1].Guid, "Journals");
    EXPECT_EQ(Calls[1].RefID, form->Journal());
    EXPECT_EQ(Calls[1].RefNumber, 6000000002);
    EXPECT_EQ(Calls[1].RefMuniment, 7);
    EXPECT_EQ(Calls[1].RefName, "");
    // The link depends on the journal, not on the document's id, which is still set here.
    form->SetJournal(0);
    form->AttachmentsClick(nullptr);
    EXPECT_EQ(Calls.size(), 2u) << "no journal, no editor";
}

TEST_F(TvqrDbcTest, TheDocumentTypesListShowsClassAndNameFoundByAPartOfTheName) {
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (81, 'عقود', 'Archives'), "
        "(82, 'عقود توريد', 'Archives'), (83, 'سندات ''خاصة''', 'Vouchers')");
    LogInManager();
    auto list = rtl::New<TvqrDocTypesListBox>();
    list->Reload();
    ASSERT_EQ(list->Count(), 3);
    // The semicolon parts the text into the list's two columns, the class in brackets and the
    // name. Name holds the bare name, and Tag the ElmID.
    EXPECT_EQ(list->Items()->Items(0)->Text(), "[ Archives ];عقود");
    EXPECT_EQ(list->Items()->Items(1)->Text(), "[ Archives ];عقود توريد");
    EXPECT_EQ(list->Items()->Items(2)->Text(), "[ Vouchers ];سندات 'خاصة'");
    EXPECT_EQ(list->Items()->Items(2)->Name(), "سندات 'خاصة'");
    EXPECT_EQ(list->Items()->Items(1)->Tag(), 82);
    EXPECT_EQ(list->ItemIndex(), 0);
    ASSERT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(list->Columns().GetItem(0)->Width(), 80);
    EXPECT_EQ(list->Columns().GetItem(1)->Width(), 120);

    // Setting a new text reloads the list by itself, so no Reload follows.
    list->SetFindText("توريد");
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items()->Items(0)->Tag(), 82);
    // The added row matches the current text and would raise the count to 2 if setting the same
    // text queried the table again.
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (84, 'توريد أجهزة', 'Archives')");
    list->SetFindText("توريد");
    EXPECT_EQ(list->Count(), 1) << "the same text does not reload";
    list->SetFindText("'خاصة'");
    ASSERT_EQ(list->Count(), 1) << "a quote is bound";
    EXPECT_EQ(list->Items()->Items(0)->Tag(), 83);
    list->SetFindText("%");
    EXPECT_EQ(list->Count(), 0) << "a wildcard finds only itself";
}

TEST_F(TvqrDbcFormsTest, TheExtensionsBoxReadsWritesAndPutsItsFormIntoTheEditState) {
    LogInManager();
    Run("insert into \"DbcCards\" values (3000000002, 'بطاقة')");
    TDbcCardForm* card = vqetest::OpenForm<TDbcCardForm>(Params(3000000002, 0));
    ASSERT_EQ(card->DBState(), dbsBrowse);
    auto box = rtl::New<TDBDocExtension>();
    box->SetFieldText("DctExtension");
    // The parent gives the box its form, which a change through the menu has to put into the edit
    // state.
    box->SetParent(card);
    EXPECT_EQ(box->GetDBField(), "DctExtension");
    // The first extension lacks its dot and the second has a blank before it. Reading adds the
    // dot, drops the blank and leaves the capitals, giving .pdf;.DOC.
    std::unique_ptr<TkvcSQLCommand> command =
        vqeSession()->GetTransaction()->CreateCommand("select 'pdf; .DOC' as \"DctExtension\", null as \"Empty\"");
    prmDBSQLHelper::Reading(*vqeSession()->GetTransaction(), [&] {
        ASSERT_TRUE(command->Execute(true));
        box->ReadData(0, command.get(), command->Field("DctExtension"));
        EXPECT_EQ(box->AsString(), ".pdf;.DOC");
        // Selecting the bound parameter straight back shows what WriteData passes on, which is the
        // tidied list and not the text first read.
        std::unique_ptr<TkvcSQLCommand> insert =
            vqeSession()->GetTransaction()->CreateCommand("select ?Ext::text as \"Written\"");
        box->WriteData(0, insert.get(), insert->Param("Ext"), vqeSession()->GetTransaction());
        ASSERT_TRUE(insert->Execute(true));
        EXPECT_EQ(insert->Field("Written")->GetAsString(), ".pdf;.DOC");
        // The box still holds two extensions at this point, so a null must clear them and not
        // leave the previous record's value standing.
        box->ReadData(0, command.get(), command->Field("Empty"));
        EXPECT_EQ(box->AsString(), "");
    });
    // Filling and clearing from code stands for what happens as a form moves between records, and
    // must not put the form into the edit state.
    box->SetAsString("pdf");
    box->ClearData();
    EXPECT_EQ(box->Count(), 0);
    EXPECT_EQ(card->DBState(), dbsBrowse) << "reading and clearing change nothing";
    // Answers the menu's question in place of a user: the note is the extension typed and NoteOk
    // the confirmation. It is taken out right after the click, because the message box is shared
    // beyond this test.
    auto boxer = std::make_shared<vqetest::TScriptedBoxer>();
    prmClasses::MsgBox()->SetMsgBoxer(boxer);
    boxer->Note = "odt";
    boxer->NoteOk = true;
    box->MnuAddClick(nullptr);
    prmClasses::MsgBox()->SetMsgBoxer(nullptr);
    prmdbformtest::Drain();
    EXPECT_EQ(box->AsString(), ".odt");
    EXPECT_EQ(box->ParentDBForm(), card);
    EXPECT_EQ(card->DBState(), dbsEdit) << "a change through the menu edits the record";
    // The box is released at the end of this test, while the card lives until TearDown, so the
    // card must not keep it as a child.
    box->SetParent(nullptr);
}

namespace {

// Document actions of two document-type classes, registered once for the process.
class TDbcArchiveAction : public TDocAction {
public:
    std::string ClassName() const override { return "TDbcArchiveAction"; }

protected:
    // The document type guid is what ties an action to document types: this one is offered for
    // those whose DctGuid is dbcArchives.
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "{0D5C1F0E-7B7A-4B7B-9F0C-6E3D2A1B0C91}";
        vDocTypeGuid = "dbcArchives";
        vCaption = "أرشفة العقد";
    }
};

class TDbcBillAction : public TDocAction {
public:
    std::string ClassName() const override { return "TDbcBillAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "dbcPostBill";
        vDocTypeGuid = "dbcBills";
        vCaption = "ترحيل الفاتورة";
    }
};

// Belongs to the same class as the archive action but is registered in the middle of the test, to
// show when the column looks at the registry again.
class TDbcLateAction : public TDocAction {
public:
    std::string ClassName() const override { return "TDbcLateAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "dbcLate";
        vDocTypeGuid = "dbcArchives";
        vCaption = "إشعار";
    }
};

} // namespace

TEST_F(TvqrDbcTest, TheActionColumnOffersTheActionsOfItsDocumentTypesClass) {
    // The registry keeps its entries for the whole process, so the static limits the registration
    // to one time. The count taken beforehand is the index of the first new action, which holds
    // even if other actions were registered earlier.
    static const Integer first = [] {
        const Integer count = DocActions().Count();
        vqeClasses::RegisterDocActions<TDbcArchiveAction, TDbcBillAction>();
        return count;
    }();
    Run("insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"DctGuid\") values (81, 'عقود', 'dbcArchives'), "
        "(82, 'فواتير', 'dbcBills')");
    LogInManager();
    TvqrActionGuidxxCol column;
    column.SetDocType(81);
    EXPECT_EQ(column.DctGuid(), "dbcArchives");
    // Type 81 is of class dbcArchives, so the bill action is left out although it was registered
    // in the same call.
    ASSERT_EQ(column.Items().Count(), 1);
    EXPECT_EQ(column.Items().Items(0)->Text(), "أرشفة العقد");
    EXPECT_EQ(column.Items().Items(0)->Name(), "{0D5C1F0E-7B7A-4B7B-9F0C-6E3D2A1B0C91}") << "the cell stores the GUID";
    EXPECT_EQ(column.Items().Items(0)->Tag(), first) << "its place in the registry";
    EXPECT_EQ(column.Items().Items(0)->Data(), DocActions().Items(first));

    static const bool late = [] {
        vqeClasses::RegisterDocActions<TDbcLateAction>();
        return true;
    }();
    (void)late;
    // The late action belongs to this class too, but the items were built before it was registered
    // and setting the same type keeps them.
    column.SetDocType(81);
    EXPECT_EQ(column.Items().Count(), 1) << "the same type does not rebuild the items";
    column.SetDocType(82);
    ASSERT_EQ(column.Items().Count(), 1);
    EXPECT_EQ(column.Items().Items(0)->Name(), "dbcPostBill");
    // Going by way of type 82 makes this a change of type, so the items are built anew and now
    // include the late action.
    column.SetDocType(81);
    EXPECT_EQ(column.Items().Count(), 2) << "a new type rebuilds them";
    // Type 0 stands for no document type and empties both the class and the items.
    column.SetDocType(0);
    EXPECT_EQ(column.DctGuid(), "");
    EXPECT_EQ(column.Items().Count(), 0);
}
