// Document types, document actions, workflow classes, information providers
// and record-kind plug-ins over a firm database made from the core schema.
#include "core/model/vqeClasses.h"

#include "core/model/tests/vqeFirmDatabase.h"

#include "framework/database/prmDB.h"
#include "framework/engines/prmLangs.h"

#include "base/commons/kvFields.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// A new fixture object is built for each test, so each one starts from a freshly created firm
// database with its own connection and transaction.
class vqeDocTypesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KV_REQUIRE_PG();
        ASSERT_TRUE(Firm.Create());
        Connection = Firm.Connect();
        Transaction = Connection->CreateTransaction();
    }
    void TearDown() override {
        // The four registries are reached through free functions and not held by the fixture, so
        // whatever a test registers would outlive it. Without this clearing, the checks on Count()
        // and Items(0) in a later test would see leftovers.
        DocActions().Clear();
        DocTypeClasses().Clear();
        InfoProviders().Clear();
        vqePlugins().Clear();
    }
    // Reads through the connection that Transaction was created from. Where a test must see
    // committed rows only, it opens a second connection, as the action test does.
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }

    // Declaration order matters: members are destroyed in reverse, so the transaction goes before
    // its connection and the connection before the database.
    TFirmDatabase Firm;
    std::unique_ptr<TprmPGConnection> Connection;
    std::unique_ptr<TkvcSQLTransaction> Transaction;
};

// ---- document types -----------------------------------------------------------------------

TEST_F(vqeDocTypesTest, TypesComeByNameWithTheirGroupsName) {
    Exec(*Connection, "insert into \"DscGroups\" (\"DcgID\", \"DcgName\", \"DcgGuid\") values "
                      "(2147483000, 'واصفات العقود والاتفاقيات طويلة الأجل', 'Documents')");
    // The rows are inserted in an order that differs from their names' order, so the positions
    // checked below come from sorting. They also cover a group that exists, group 99 that doesn't,
    // group 0 and a null extension.
    Exec(*Connection, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\", \"ElmDepartment\", \"DctGuid\", "
                      "\"DctGroup\", \"DctOperation\", \"DctExtension\") values "
                      "(2147483600, 'عقد', 17, 'Documents', 2147483000, 2, '.pdf;.docx'), "
                      "(2147483601, 'Agreement', 0, 'Documents', 99, 1, ''), "
                      "(5, 'Bill scan', 0, 'Bills', 0, 0, null)");
    // Only "Documents" is registered as a class. The row whose guid is "Bills" therefore has
    // nothing to take a caption from.
    TDocTypeClass::Create("Documents", "Documents", "DocID", "DocMuniment", "", "DocName", "DocCreateDate",
                          "DocSession", "", "DocNote", "DocDepartment", "DocType");
    TvqeDocTypesList list;
    list.ReLoad(*Transaction);
    // A fatal check, because the lines below index up to item 2 and must not run on a shorter
    // list.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(0).Name, "Agreement");
    EXPECT_EQ(list.Items(1).Name, "Bill scan");
    const TvqeDocTypeItem& contract = list.Items(2);
    EXPECT_EQ(contract.ID, 2147483600);
    EXPECT_EQ(contract.Name, "عقد");
    EXPECT_EQ(contract.Group, 2147483000);
    EXPECT_EQ(contract.GroupName, "واصفات العقود والاتفاقيات طويلة الأجل");
    EXPECT_EQ(contract.Department, 17);
    EXPECT_EQ(contract.Guid, "Documents");
    EXPECT_EQ(contract.Operation, 2);
    EXPECT_EQ(contract.Extension, ".pdf;.docx");
    // The caption is the language text whose key is "msg" followed by the class's guid, so
    // "Documents" is looked up as msgDocuments.
    EXPECT_EQ(contract.GuidCaption(), prmLangs::_("msgDocuments"));
    EXPECT_EQ(list.Items(0).GroupName, "") << "a group that does not exist";
    EXPECT_EQ(list.Items(1).GuidCaption(), "") << "a class nobody registered";
    EXPECT_EQ(list.GetDctNames(2147483601), "Agreement");
    // An id that isn't in the list gives an empty name and raises nothing, so a caller can't tell
    // it from a type with an empty name.
    EXPECT_EQ(list.GetDctNames(0), "");
    EXPECT_EQ(list.GetDctNames(77), "");
}

// The item's ID decides what Save does: a new item holds 0 and is inserted, after which the new
// key is written back into it. A later Save on the same item updates that row.
TEST_F(vqeDocTypesTest, ATypeIsInsertedUpdatedAndDeletedEachInATransactionOfItsOwn) {
    TvqeDocTypeItem item;
    item.Name = "مراسلات صادرة";
    // The largest signed 32-bit value, to show that the department makes the trip to the column
    // whole.
    item.Department = 2147483647;
    item.Guid = "Documents";
    item.Group = 3;
    item.Operation = 1; // not the saver's
    item.Save(*Transaction);
    ASSERT_GT(item.ID, 0);
    // Save was called with no transaction running, so it opened one and also ended it.
    EXPECT_FALSE(Transaction->Active());
    const std::string where = " from \"DocTypes\" where \"ElmID\" = " + std::to_string(item.ID);
    // DctOperation reads 0 although the item holds 1, since Save leaves that field out, and
    // ElmClassName is filled although the item never set it. In SQL, joining with || gives null as
    // soon as one part is null, so this check also fails if one of these columns was left null.
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"ElmDepartment\" || '|' || \"DctGuid\" || '|' || \"DctGroup\" || "
                  "'|' || \"DctOperation\" || '|' || \"ElmClassName\"" +
                  where),
              "مراسلات صادرة|2147483647|Documents|3|0|DocTypes");
    EXPECT_EQ(Sql("select count(*)" + where), "1");

    const Integer id = item.ID;
    item.Name = "Outgoing mail";
    // Zero is written like other values and not taken as "unchanged": the group goes from 3 to 0
    // in the row.
    item.Group = 0;
    item.Save(*Transaction);
    EXPECT_EQ(item.ID, id);
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"DctGroup\"" + where), "Outgoing mail|0");
    // Counts the whole table, so a second Save that inserted another row would show up here even
    // under a different id.
    EXPECT_EQ(Sql("select count(*) from \"DocTypes\""), "1");

    item.Delete(*Transaction);
    EXPECT_EQ(Sql("select count(*)" + where), "0");
    EXPECT_FALSE(Transaction->Active());
}

// Two cases are told apart here: a save that owns its transaction, and one that runs inside a
// transaction of the caller's. In both, the failure ends the transaction and leaves the item's ID
// as it was before the call.
TEST_F(vqeDocTypesTest, AFailedSaveRollsBackRaisesAndLeavesANewItemNew) {
    TvqeDocTypeItem item;
    item.Name = "Too long a class";
    item.Guid = std::string(61, 'g'); // "DctGuid" holds 60
    EXPECT_ANY_THROW(item.Save(*Transaction));
    // The ID must still be 0 after the failure. If it held a key, the next Save would take the
    // update path for a row that was rolled back.
    EXPECT_EQ(item.ID, 0);
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Sql("select count(*) from \"DocTypes\""), "0");
    EXPECT_THROW(item.Save(), EprmException) << "no session is connected";
    EXPECT_EQ(item.ID, 0);

    // Inside the caller's transaction the failure ends it: the caller's own change goes too.
    item.Guid = "Documents";
    // Puts a good row in place first, with group 0, so that the failing block below has a
    // committed state to fall back to.
    item.Save(*Transaction);
    const Integer id = item.ID;
    const std::string where = " from \"DocTypes\" where \"ElmID\" = " + std::to_string(id);
    // The inner TRExecute and the Save both work in the transaction opened by the outer one. The
    // update sets DctGroup from 0 to 8, then the guid of 61 characters makes Save raise, and the
    // final check reads group 0 and the old guid again.
    EXPECT_THROW(prmDB::TRExecute(*Transaction,
                                  [&] {
                                      prmDB::TRExecute(
                                          *Transaction,
                                          [&](TkvcSQLCommand& Command) {
                                              Command.SetSQLText("update \"DocTypes\" set \"DctGroup\" = 8");
                                              (void)Command.Execute(false);
                                          },
                                          false);
                                      item.Guid = std::string(61, 'g');
                                      item.Save(*Transaction);
                                  }),
                 Exception);
    EXPECT_EQ(item.ID, id) << "a saved item keeps its id";
    EXPECT_FALSE(Transaction->Active());
    EXPECT_EQ(Sql("select \"ElmName\" || '|' || \"DctGroup\" || '|' || \"DctGuid\"" + where),
              "Too long a class|0|Documents");
}

// ---- document actions ---------------------------------------------------------------------

// Writes what it was run with into a Bonds row, on the transaction it is given.
class TTestArchiveAction : public TDocAction {
public:
    std::string ClassName() const override { return "TTestArchiveAction"; }
    // Static, because RegisterDocActions is given only the type and the test holds no object of
    // it. The count lasts for the whole program, so a test must reset it before use.
    static inline Integer Runs = 0;

protected:
    // The three values describe the action to the registry: vGuid is what Find and Execute match
    // on, and vDocTypeGuid names the document class the action belongs to.
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "{6F1C2E3A-0B4D-4C5E-9F70-1A2B3C4D5E6F}";
        vDocTypeGuid = "Documents";
        vCaption = "أرشفة الوثيقة";
    }
    // Works on the transaction it is handed and neither starts nor ends one, so the inserted row
    // stays or goes with the caller's decision.
    void DoExecute(TkvcSQLTransaction& vTransaction, const TdaData& vData) override {
        ++Runs;
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand(
            "insert into \"Bonds\" (\"BndGuid\", \"BndName\", \"BndID\", \"BndData\") values ('Action', 'Run', ?ID, "
            "?Data)");
        // Written as a 64-bit value because the test passes a record id above the 32-bit range.
        kvFields::WriteAsInt64(command->Param("ID"), vData.ID);
        // The other three values go into one text column as "DstmID,Journal,Muniment", so one row
        // shows all the action received.
        kvFields::WriteAsString(command->Param("Data"), std::to_string(vData.DstmID) + "," +
                                                            std::to_string(vData.Journal) + "," +
                                                            std::to_string(vData.Muniment));
        (void)command->Execute(false);
    }
};

// Has no DoExecute of its own. It gives the registry a second entry with another document class,
// for the checks on order and look-up.
class TTestNotifyAction : public TDocAction {
public:
    std::string ClassName() const override { return "TTestNotifyAction"; }

protected:
    void DoInitActionInfo(std::string& vGuid, std::string& vDocTypeGuid, std::string& vCaption) override {
        vGuid = "notify";
        vDocTypeGuid = "Bills";
        vCaption = "Notify";
    }
};

// Execute takes the values in the order DstmID, journal, muniment, record and then the guid of the
// action. The action sees the record as vData.ID, which is why it comes first in the stored row
// although it is passed fourth.
TEST_F(vqeDocTypesTest, AnActionRunsOnlyForItsGuidAndInsideTheCallersTransaction) {
    vqeClasses::RegisterDocActions<TTestArchiveAction, TTestNotifyAction>();
    // Registering two types in one call keeps their order, so the archive action is item 0 and the
    // notify action is item 1.
    ASSERT_EQ(DocActions().Count(), 2);
    EXPECT_EQ(DocActions().Items(0)->Caption(), "أرشفة الوثيقة");
    EXPECT_EQ(DocActions().Items(0)->DocTypeGuid(), "Documents");
    EXPECT_EQ(DocActions().Items(1)->Guid(), "notify");
    // The guid is asked for in lower case and registered in upper case: the look-up ignores case
    // and returns the same object.
    EXPECT_EQ(DocActions().Find("{6f1c2e3a-0b4d-4c5e-9f70-1a2b3c4d5e6f}"), DocActions().Items(0));

    TTestArchiveAction::Runs = 0;
    const Int64 journal = 9223372036854775000LL;
    // This is 2 to the power 32, plus 5, or 4294967301. If it were cut to 32 bits somewhere on the
    // way it would arrive as 5.
    const Int64 record = 4294967296LL + 5;
    for (const char* guid : {"", "{00000000-0000-0000-0000-000000000000}"}) {
        SCOPED_TRACE(guid);
        DocActions().Execute(*Transaction, 12, journal, 7, record, guid);
    }
    // A guid without a matching action is passed over quietly: nothing runs, nothing is raised and
    // no transaction is left open.
    EXPECT_EQ(TTestArchiveAction::Runs, 0);
    EXPECT_FALSE(Transaction->Active());

    // Rolled back with the caller's transaction, kept with its commit (seen from another connection).
    const std::unique_ptr<TprmPGConnection> other = Firm.Connect();
    // Counts through the second connection, which sees committed rows only. The row written by the
    // first connection stays invisible here until the commit.
    auto bonds = [&] { return Scalar(*other, "select count(*) from \"Bonds\""); };
    Transaction->Start();
    DocActions().Execute(*Transaction, 12, journal, 7, record, "{6F1C2E3A-0B4D-4C5E-9F70-1A2B3C4D5E6F}");
    EXPECT_EQ(TTestArchiveAction::Runs, 1);
    // Execute must leave a transaction it didn't start open, otherwise the Rollback below would
    // have nothing to undo.
    EXPECT_TRUE(Transaction->Active());
    EXPECT_EQ(bonds(), "0") << "not committed yet";
    Transaction->Rollback();
    EXPECT_EQ(bonds(), "0");

    Transaction->Start();
    // The first value is 4294967297, which would become 1 if cut to 32 bits. The muniment,
    // 4294967295, is the largest unsigned 32-bit number and would show as -1 if it were read as
    // signed.
    DocActions().Execute(*Transaction, 4294967297LL, journal, 4294967295u, record,
                         "{6F1C2E3A-0B4D-4C5E-9F70-1A2B3C4D5E6F}");
    Transaction->Commit();
    EXPECT_EQ(Sql("select \"BndID\" || ':' || \"BndData\" from \"Bonds\""),
              "4294967301:4294967297,9223372036854775000,4294967295")
        << "ids past 32 bits arrive whole";
}

// ---- workflow classes ---------------------------------------------------------------------

class vqeWorkflowTest : public vqeDocTypesTest {
protected:
    void SetUp() override {
        vqeDocTypesTest::SetUp();
        // A failed assertion or a skip in the base SetUp returns from that function only. Without
        // this test the code below would go on with a null Connection.
        if (HasFatalFailure() || IsSkipped()) return;
        // Two module tables: letters with journals and departments, and notes without either.
        Exec(*Connection, "create table \"TstLetters\" (\"LtrID\" bigint primary key, \"LtrMuniment\" integer, "
                          "\"LtrJournal\" bigint, \"LtrName\" varchar(250), \"LtrCreateDate\" timestamp, "
                          "\"LtrSession\" bigint, \"LtrNumber\" text, \"LtrNote\" text, \"LtrDepartment\" integer, "
                          "\"LtrType\" integer, \"ElmName\" text)");
        // The key is an integer here and a bigint in the letters table, so uniting the two classes
        // also has to bring different column types together.
        Exec(*Connection, "create table \"TstNotes\" (\"NotID\" integer primary key, \"NotMuniment\" integer, "
                          "\"NotTitle\" text, \"NotDate\" timestamp, \"NotSession\" bigint, \"NotText\" text, "
                          "\"NotType\" integer, \"NotHidden\" boolean)");
        Exec(*Connection, "insert into \"Muniments\" (\"MunID\", \"MunName\") values (7, 'خطاب صادر'), (8, 'ملاحظة')");
        Exec(*Connection, "insert into \"DocTypes\" (\"ElmID\", \"ElmName\") values (30, 'خطاب رسمي'), (31, 'Memo')");
        Exec(*Connection, "insert into \"Departments\" (\"ElmID\", \"ElmName\") values (40, 'الإدارة المالية')");
        // The first letter refers to a type and a department that exist, the second to type 99 and
        // department 41, which don't. The second must still appear in the results, so the name
        // tables can't be joined in a way that drops unmatched rows.
        Exec(*Connection, "insert into \"TstLetters\" values (9223372036854775807, 7, 9000000000, 'خطاب إلى الوزارة', "
                          "'2024-02-29 13:45:00', 11, 'L-1', 'عاجل', 40, 30, 'not the letter''s name'), "
                          "(2, 7, null, 'Second', '2024-12-31 23:59:59', 12, 'L-2', '', 41, 99, '')");
        Exec(*Connection, "insert into \"TstNotes\" values (1, 8, 'A note', '1999-12-31 00:00:00', 13, 'text', 31, "
                          "false), (2, 8, 'Hidden', '2000-01-01 00:00:00', 13, '', 31, true)");
        // The arguments are matched by position to the common document columns. An empty string
        // says that the table has no such column, and the class then delivers null in its place,
        // as for the journal of the notes.
        TDocTypeClass::Create("TstLetters", "TstLetters", "LtrID", "LtrMuniment", "LtrJournal", "LtrName",
                              "LtrCreateDate", "LtrSession", "LtrNumber", "LtrNote", "LtrDepartment", "LtrType");
        // The last argument is a condition of the class itself, put into its statement. It keeps
        // the second note, whose "NotHidden" is true, out of the results.
        TDocTypeClass::Create("TstNotes", "TstNotes", "NotID", "NotMuniment", "", "NotTitle", "NotDate", "NotSession",
                              "", "NotText", "", "NotType", "not \"NotHidden\"");
        // A class without a table is registered and counted like the others, but it adds no
        // statement to the union.
        TDocTypeClass::Create("NoTable", "", "", "", "", "", "", "", "", "", "", "");
    }
    // The rows of vSQL, their columns joined by "|", null as "<null>".
    std::vector<std::string> Rows(const std::string& vSQL) {
        std::vector<std::string> rows;
        prmDB::TRExecute(
            *Transaction,
            [&](TkvcSQLCommand& Command) {
                Command.SetSQLText(vSQL);
                // Done() is tested besides the result of Execute and Next, so a query without rows
                // gives an empty vector and no field is read.
                for (bool more = Command.Execute(true); more && !Command.Done(); more = Command.Next()) {
                    std::string row;
                    for (Integer i = 0; i < Command.Fields()->Count(); ++i) {
                        const TkvCustomField* field = Command.Fields()->Items(i);
                        // Null is tested before reading so that it stays distinct from empty text:
                        // the second letter's note shows as nothing between two bars, its journal
                        // as "<null>".
                        row += (i ? "|" : "") +
                               (field->GetIsNull() ? std::string("<null>") : kvFields::ReadAsString(field));
                    }
                    rows.push_back(row);
                }
            },
            false);
        return rows;
    }
};

// A single class is asked for its statement here, before the tests below unite several of them.
TEST_F(vqeWorkflowTest, AClassGivesTheFourteenColumnsInOrder) {
    EXPECT_EQ(DocTypeClasses().Count(), 3);
    // Look-up by guid ignores case, and the classes keep the order in which SetUp created them.
    EXPECT_EQ(DocTypeClasses().Find("tstnotes"), DocTypeClasses().Items(1));
    EXPECT_EQ(DocTypeClasses().Items(1)->Caption(), prmLangs::_("msgTstNotes"));
    TSQLGather gather;
    gather.RegisterField("stale"); // GatherSQL starts the statement afresh
    DocTypeClasses().Items(0)->GatherSQL(gather);
    // The order counts as much as the names, because a union matches columns by position. A class
    // that gave them in another order would put its values under the wrong names.
    const char* names[] = {"DwfGuid",       "DwfID",      "DwfMuniment",    "DwfCreateDate", "DwfSession",
                           "DwfDoc",        "DwfNote",    "DwfMunName",     "DwfJournal",    "DwfName",
                           "DwfDepartment", "DwfDocType", "DwfDocTypeName", "DwfDepName"};
    ASSERT_EQ(gather.FieldsCount(), 14);
    for (Integer i = 0; i < 14; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(gather.Fields[static_cast<size_t>(i)].Alias.View(), names[i]);
    }
    // Sorting by the alias makes the row positions below certain: id 2 comes before
    // 9223372036854775807.
    gather.RegisterOrder("DwfID");
    const std::vector<std::string> rows = Rows(gather.MakeSelectSQL().str());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "TstLetters|2|7|2024-12-31 23:59:59|12|L-2||خطاب صادر|<null>|Second|41|99|<null>|<null>")
        << "no such type and department: their names are null";
    EXPECT_EQ(rows[1], "TstLetters|9223372036854775807|7|2024-02-29 13:45:00|11|L-1|عاجل|خطاب صادر|9000000000|"
                       "خطاب إلى الوزارة|40|30|خطاب رسمي|الإدارة المالية")
        << "DwfName is the letter's own, not an ElmName of a joined element table";
}

// PostgreSQL refuses a union whose matching columns are text in one part and integer in the other.
// The number must therefore be turned into text in the class's statement, and muniment 8 comes out
// as "8".
TEST_F(vqeWorkflowTest, ATypeNamingItsDocumentsByANumberStillUnites) {
    // Notes named by their kind's number: an integer in the text column of
    // the other classes' names.
    TDocTypeClass::Create("TstNumbered", "TstNotes", "NotID", "NotMuniment", "", "NotMuniment", "NotDate",
                          "NotSession", "", "NotText", "", "NotType", "not \"NotHidden\"");
    const std::vector<std::string> rows = Rows("select \"DwfGuid\", \"DwfName\" from (" +
                                               DocTypeClasses().GatherSQL().str() + ") w order by 1, 2");
    // Two classes read the same table here. DwfGuid carries the class's guid and not the table's
    // name, which is what keeps their rows apart.
    EXPECT_EQ(rows, (std::vector<std::string>{"TstLetters|Second", "TstLetters|خطاب إلى الوزارة", "TstNotes|A note",
                                              "TstNumbered|8"}));
}

TEST_F(vqeWorkflowTest, TheClassesWithATableUniteWithUnionAll) {
    const TSQLText sql = DocTypeClasses().GatherSQL();
    // One joint brings two line feeds, one before and one after "union all". Exactly two therefore
    // means two statements with one joint, and no line break inside either.
    EXPECT_EQ(std::count(sql.View().begin(), sql.View().end(), '\n'), 2) << sql.View();
    EXPECT_NE(sql.View().find("\r\nunion all\r\n"), std::string_view::npos);
    const std::vector<std::string> rows = Rows("select * from (" + sql.str() + ") w order by \"DwfGuid\", \"DwfID\"");
    ASSERT_EQ(rows.size(), 3u) << "the hidden note is left out by its class's own condition";
    // The nulls stand for the columns that the notes class has not got: number, journal and
    // department, and with the department its name.
    EXPECT_EQ(rows[2], "TstNotes|1|8|1999-12-31 00:00:00|13|<null>|text|ملاحظة|<null>|A note|<null>|31|Memo|<null>");

    // Each class's statement reaches the caller before it joins, which may narrow or drop it.
    std::vector<std::string> seen;
    // The callback gets the class and its statement by reference and can change the statement in
    // place. Returning false leaves the class out of the union, returning true lets it in.
    const TSQLText journals = DocTypeClasses().GatherSQL([&](const TDocTypeClass& Class, TSQLGather& Gather) {
        seen.push_back(Class.Guid());
        if (Class.Data().DwfJournalFld.empty()) return false;
        // The second letter has a null journal. Comparing null with a number is not true in SQL,
        // so that row drops out along with other journals.
        TSQLGather::AddAndOr(Gather.Where, "\"LtrJournal\" = 9000000000", "and");
        return true;
    });
    // The class without a table isn't offered to the callback, so only two guids are seen although
    // three classes are registered.
    EXPECT_EQ(seen, (std::vector<std::string>{"TstLetters", "TstNotes"}));
    EXPECT_EQ(Rows("select \"DwfID\" from (" + journals.str() + ") w"),
              std::vector<std::string>{"9223372036854775807"});
    DocTypeClasses().Clear();
    // With no classes left the result is empty text, which can't be placed in a "select from" as
    // it stands. A caller that wraps it, as these tests do, has to check for that first.
    EXPECT_EQ(DocTypeClasses().GatherSQL().str(), "");
}

// ---- information providers ----------------------------------------------------------------

class TTestAccInfoProvider : public TInfoProvider {
public:
    std::string ClassName() const override { return "TTestAccInfoProvider"; }
    // A log of the calls to DoFillInfo, each written as the key, a slash and the number of
    // parameters that came with it.
    std::vector<std::string> Keys;

protected:
    std::string DoGetName() const override { return "Accounts"; }
    // The provider only appends lines to the list it is given. vParams is a reference and so
    // present even when the caller passed no parameters; it is then empty.
    void DoFillInfo(const std::string& vKey, TManagedParams& vParams, TInfoItems& vItems) override {
        Keys.push_back(vKey + "/" + std::to_string(vParams.Count()));
        vItems.RegisterCaption("الحساب", 128);
        vItems.RegisterItem("Name", "الصندوق الرئيسي");
        // Written as a subtraction because 2147483648 doesn't fit an int, so the smallest value
        // can't be formed by negating it in that type.
        vItems.RegisterItem("Level", Integer{-2147483647 - 1});
        // Currency keeps four decimals in a 64-bit integer. The largest raw value,
        // 9223372036854775807, must print as 922337203685477.5807 with no digit lost.
        vItems.RegisterItem("Balance", Currency::FromRaw(std::numeric_limits<Int64>::max()), "");
        // The raw value stands for -1234.5678. The format groups thousands and rounds to two
        // decimals, which gives -1,234.57.
        vItems.RegisterItem("Debit", Currency::FromRaw(-12345678), "#,##0.00");
    }
};

TEST_F(vqeDocTypesTest, AProviderFillsLinesOnlyForAKey) {
    // The registry takes ownership and hands back a plain pointer, which stays good until TearDown
    // clears the registry. The cast to the test's own type is needed to reach Keys.
    auto* provider = static_cast<TTestAccInfoProvider*>(InfoProviders().Add(rtl::New<TTestAccInfoProvider>()));
    EXPECT_EQ(InfoProviders().Find("accounts"), provider);
    EXPECT_EQ(InfoProviders().Find("Materials"), nullptr);
    EXPECT_EQ(provider->FillInfo("")->Count(), 0);
    TManagedParams params({"Warehouse"}, std::vector<std::string>{"3"});
    EXPECT_EQ(InfoProviders().CreateInfoItems("Accounts", "", params)->Count(), 0);
    EXPECT_TRUE(provider->Keys.empty()) << "an empty key calls no DoFillInfo";
    // An unknown provider gives null and not an empty list, so callers must test the result before
    // using it.
    EXPECT_EQ(InfoProviders().CreateInfoItems("Materials", "5", params), nullptr);

    const std::unique_ptr<TInfoItems> items = provider->FillInfo("2147483647");
    const std::unique_ptr<TInfoItems> withBag = InfoProviders().CreateInfoItems("ACCOUNTS", "7", params);
    // The first call went without parameters and logs 0, the second passed one and logs 1. The
    // calls with an empty key left no entry.
    EXPECT_EQ(provider->Keys, (std::vector<std::string>{"2147483647/0", "7/1"}));
    ASSERT_EQ(items->Count(), 5);
    EXPECT_TRUE(items->Items(0).IsCaption);
    EXPECT_EQ(items->Items(0).Value, "الحساب");
    EXPECT_EQ(items->Items(0).Color, 128);
    EXPECT_FALSE(items->Items(1).IsCaption);
    EXPECT_EQ(items->Items(1).Name, "Name");
    EXPECT_EQ(items->Items(1).Value, "الصندوق الرئيسي");
    EXPECT_EQ(items->Items(2).Value, "-2147483648");
    EXPECT_EQ(items->Items(3).Value, "922337203685477.5807");
    EXPECT_EQ(items->Items(4).Value, "-1,234.57");
}

// ---- record-kind plug-ins -----------------------------------------------------------------

class TTstOrderPlugin : public TvqePlugin {
public:
    std::string ClassName() const override { return "TTstOrderPlugin"; }

protected:
    std::string DoGetSupports() const override { return "Bills"; }
    std::vector<std::string> DoGetFields() const override { return {"BilJournal", "BilNote"}; }
    void DoAcceptNew(TkvcSQLTransaction& vTransaction, TManagedParams& vParams, bool& vAccept) override {
        std::unique_ptr<TkvcSQLCommand> command = vTransaction.CreateCommand("select \"MunName\" from \"Muniments\"");
        // Both tests are needed: the query may run well and still have no row, and then the
        // plug-in refuses and leaves vParams untouched.
        vAccept = command->Execute(true) && !command->Done();
        // Force creates the parameter when the bag lacks it. The test passes an empty bag and
        // finds "BilNote" in it afterwards.
        if (vAccept) vParams.Force("BilNote").SetAsString(kvFields::ReadAsString(command->Fields()->Items(0)));
    }
};

// Overrides nothing but the supported kind, so asking it to accept a record shows the answer of
// the base class. The kind is in lower case to show that EnumSupports ignores case.
class TTstSilentPlugin : public TvqePlugin {
public:
    std::string ClassName() const override { return "TTstSilentPlugin"; }

protected:
    std::string DoGetSupports() const override { return "bills"; }
};

// Supports another kind, so that the list for "Bills" has something to leave out.
class TTstOtherPlugin : public TvqePlugin {
public:
    std::string ClassName() const override { return "TTstOtherPlugin"; }

protected:
    std::string DoGetSupports() const override { return "Orders"; }
};

TEST_F(vqeDocTypesTest, PluginsAnswerByGuidAndSupportAndRefuseNewRecordsUnlessTheySayYes) {
    TvqePlugin* order = vqePlugins().Add(rtl::New<TTstOrderPlugin>());
    TvqePlugin* silent = vqePlugins().Add(rtl::New<TTstSilentPlugin>());
    (void)vqePlugins().Add(rtl::New<TTstOtherPlugin>());
    // The guid is the class name without its leading T: TTstOrderPlugin becomes TstOrderPlugin.
    // That is why Find with the full class name gives null below.
    EXPECT_EQ(order->Guid(), "TstOrderPlugin");
    EXPECT_EQ(order->Title(), prmLangs::_("msgTstOrderPlugin"));
    EXPECT_EQ(order->Fields(), (std::vector<std::string>{"BilJournal", "BilNote"}));
    EXPECT_EQ(vqePlugins().Find("tstsilentplugin"), silent);
    EXPECT_EQ(vqePlugins().Find("TTstOrderPlugin"), nullptr);
    // Matching plug-ins come back in the order they were added, and as the same objects that the
    // registry owns.
    EXPECT_EQ(vqePlugins().EnumSupports("Bills"), (std::vector<TvqePlugin*>{order, silent}));
    EXPECT_TRUE(vqePlugins().EnumSupports("").empty());

    TManagedParams params;
    EXPECT_FALSE(silent->AcceptNew(*Transaction, params)) << "the base refuses";
    EXPECT_FALSE(order->AcceptNew(*Transaction, params)) << "no kind yet";
    // Adds the row that the order plug-in looks for, which turns its answer from no to yes with
    // the same bag.
    Exec(*Connection, "insert into \"Muniments\" (\"MunID\", \"MunName\") values (7, 'فاتورة مبيعات')");
    EXPECT_TRUE(order->AcceptNew(*Transaction, params));
    EXPECT_EQ(params.Find("BilNote").AsString(), "فاتورة مبيعات");
}

} // namespace
