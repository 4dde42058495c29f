// The documents schema project (resource/documents.psq) merged with the core
// project into a firm database the way the client's first start makes it:
// what it holds, its defaults and codes, the current stage kept by trigger,
// the check-out locks under two connections, and its views.
#include "core/model/tests/vqeFirmDatabase.h"
#include "modules/documents/tests/documentsSchemaObjects.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// A firm database and a connection logged in as user 7.
struct TDocsFirm {
    // Made is initialised from Firm, so Firm must stay declared before it. If Create fails,
    // Connection stays null and Sql or Run would dereference it, so each test asserts Made first.
    TDocsFirm() : Made(Firm.Create()) {
        if (!Made) return;
        Connection = Firm.Connect();
        // The login opens the first session of the new database, which is why later checks expect
        // session 1.
        Exec(*Connection, "select procLogin(7, 'documents')");
    }
    std::string Sql(const std::string& SQL) { return Scalar(*Connection, SQL); }
    void Run(const std::string& SQL) { Exec(*Connection, SQL); }
    TFirmDatabase Firm;
    bool Made;
    // Declared last so that it is destroyed first: the connection closes before Firm goes away.
    std::unique_ptr<TprmPGConnection> Connection;
};

} // namespace

TEST(DocumentsSchema, CheckFindsItCurrentAndASecondRunChangesNothing) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    for (const vqetest::TSchemaObject& object : vqrtest::kDocumentsObjects) {
        SCOPED_TRACE(std::string(object.Kind) + " " + object.Name);
        EXPECT_TRUE(vqetest::SchemaObjectExists(*connection, object));
    }
    // The list is exact, so a project added to or taken out of the program has to be changed here
    // too.
    EXPECT_EQ(Scalar(*connection, "select string_agg(\"GudName\", ',' order by \"GudName\") from \"Guids\" where "
                                  "\"GudClassGuid\" = 'Database'"),
              "Agendary,Core,Docvault,Innkeep,Ledgerwise,Medicore,Orderly,Payrollix,Servicedesk,Stockwell,Storefront,Syncdesk,Transitry");
    // Written before the second run, so the final check can tell an untouched database from one
    // made anew.
    connection->Execute("insert into \"Documents\" (\"DocName\") values ('باقية')");
    vqetest::ExpectCurrentAndASecondRunChangesNothing(firm, connection);
    EXPECT_EQ(Scalar(*connection, "select \"DocName\" from \"Documents\""), "باقية");
}

// Follows one parent's codes as children are added, then the same rules for given, odd and empty
// codes, and last the ids and defaults of the other tables.
TEST(DocumentsSchema, NewDocumentsTakeIdsCodesAndDefaultsFromTheDatabase) {
    KV_REQUIRE_PG();
    TDocsFirm db;
    ASSERT_TRUE(db.Made);
    const std::string root = db.Sql("insert into \"Documents\" (\"DocName\") values ('الأرشيف') returning \"DocID\"");
    EXPECT_EQ(root, "1");
    // An unquoted name folds to lower case, so this query fails if the sequence was created under
    // a quoted mixed-case name.
    EXPECT_EQ(db.Sql("select last_value from SeqDocID"), "1") << "the sequence is named bare";
    for (const char* name : {"أ", "ب"})
        db.Run("insert into \"Documents\" (\"DocName\", \"DocParent\") values ('" + std::string(name) + "', " + root +
               ")");
    EXPECT_EQ(
        db.Sql("select string_agg(\"DocCode\", ',' order by \"DocID\") from \"Documents\" where \"DocParent\" = " +
               root),
        "01,02")
        << "codes under a parent";
    EXPECT_EQ(db.Sql("select \"DocCode\" from \"Documents\" where \"DocID\" = " + root), "01") << "the first root";
    // The function gives the code the next child of that parent would get: 01 and 02 are taken, so
    // 03. Parent 0 stands for the root level, where only 01 is taken, so 02.
    EXPECT_EQ(db.Sql("select fnNewDocCode(" + root + ")"), "03");
    EXPECT_EQ(db.Sql("select fnNewDocCode(0)"), "02");
    EXPECT_EQ(db.Sql("select fnNewDocCode(424242)"), "01") << "a parent without children";

    db.Run("insert into \"Documents\" (\"DocName\", \"DocParent\", \"DocCode\") values ('ج', " + root + ", '99')");
    // Not a number, so it is passed over when the next code is worked out: the largest numeric
    // code stays 99 and the next is 100.
    db.Run("insert into \"Documents\" (\"DocName\", \"DocParent\", \"DocCode\") values ('نص', " + root + ", 'A-7')");
    db.Run("insert into \"Documents\" (\"DocName\", \"DocParent\") values ('د', " + root + ")");
    EXPECT_EQ(db.Sql("select \"DocCode\" from \"Documents\" where \"DocName\" = 'د'"), "100")
        << "past 99 the code grows, never cut to two digits";
    EXPECT_EQ(db.Sql("select \"DocCode\" from \"Documents\" where \"DocName\" = 'نص'"), "A-7") << "a given code stays";
    // Only codes of 1 to 18 digits count; "007" is 7.
    const std::string other =
        db.Sql("insert into \"Documents\" (\"DocName\", \"DocCode\") values ('هـ', 'X') returning "
               "\"DocID\"");
    // The 19-digit code is too long to count, so 7 is the highest and the empty code is filled
    // with 08. All three rows come in one statement, so the last one must already see the first.
    db.Run("insert into \"Documents\" (\"DocName\", \"DocParent\", \"DocCode\") values ('و', " + other +
           ", '007'), ('ز', " + other + ", '1234567890123456789'), ('ح', " + other + ", '')");
    EXPECT_EQ(db.Sql("select \"DocCode\" from \"Documents\" where \"DocName\" = 'ح'"), "08");

    // concat_ws leaves nulls out and would shift the fields, so the two nullable columns are
    // turned into booleans, which print as t.
    EXPECT_EQ(db.Sql("select concat_ws('|', \"DocVersion\", \"DocParent\", \"DocSession\", \"DocCreateDate\" is not "
                     "null, \"DocTemplateName\" is null) from \"Documents\" where \"DocID\" = " +
                     root),
              "0|0|1|t|t");
    // The id is given by hand, as for a copied row, and is too large for a double to hold exactly.
    db.Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocVersion\") values (9007199254740993, 'نسخة', 0)");
    EXPECT_EQ(db.Sql("select \"DocVersion\" from \"Documents\" where \"DocID\" = 9007199254740993"), "0")
        << "a carried-over copy keeps version 0";
    db.Run("update \"Documents\" set \"DocName\" = 'الأرشيف العام' where \"DocID\" = " + root);
    EXPECT_EQ(db.Sql("select \"DocCode\" from \"Documents\" where \"DocID\" = " + root), "01") << "an update keeps it";

    // Each call adds a row to ArcVersions and returns its id; the row of the second call is read
    // back below with the session it was made in.
    EXPECT_EQ(db.Sql("select procNewArcVersion()"), "1");
    EXPECT_EQ(db.Sql("select procNewArcVersion()"), "2");
    EXPECT_EQ(db.Sql("select \"AvrSession\" from \"ArcVersions\" where \"AvrID\" = 2"), "1");
    EXPECT_EQ(db.Sql("insert into \"ArcStages\" (\"AcsName\") values ('جديد') returning \"AcsID\""), "1");
    EXPECT_EQ(db.Sql("select last_value from SeqAcsID"), "1");
    EXPECT_EQ(db.Sql("insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\") values (3, 1) returning "
                     "\"DstmID\" || '|' || \"DstmSession\""),
              "1|1");
}

// Adds steps for two documents in turn, then deletes and moves them, checking after each change
// that MunCurrentStages still points at the step with the highest id of each document.
TEST(DocumentsSchema, TheCurrentStageIsTheLastStageItem) {
    KV_REQUIRE_PG();
    TDocsFirm db;
    ASSERT_TRUE(db.Made);
    db.Run("insert into \"ArcStages\" (\"AcsID\", \"AcsName\", \"AcsIsFinal\") values (1, 'مسودة', false), "
           "(2, 'مراجعة', false), (3, 'معتمد', true)");
    db.Run("insert into \"AcsSigns\" (\"AcssID\", \"AcssName\", \"AcssIsApprove\", \"AcssColor\") values "
           "(5, 'موافق', true, 65280)");
    // Adds a step in muniment 10 with sign 5 and returns its id as text, so it can be compared
    // with what current returns.
    const auto step = [&](Int64 RefID, int Stage) {
        return db.Sql("insert into \"DocStageItems\" (\"DstmMuniment\", \"DstmRefID\", \"DstmStage\", \"DstmSign\") "
                      "values (10, " +
                      std::to_string(RefID) + ", " + std::to_string(Stage) + ", 5) returning \"DstmID\"");
    };
    // Returns the id of the current step, or "<no row>" when the document has no entry.
    const auto current = [&](Int64 RefID) {
        return db.Sql("select \"MctgID\" from \"MunCurrentStages\" where \"MctgMuniment\" = 10 and \"MctgRefID\" = " +
                      std::to_string(RefID));
    };
    const Int64 doc = 9007199254740993LL;
    const std::string first = step(doc, 1);
    const std::string second = step(doc, 2);
    // Placed between the second and third steps on purpose. The ids run 1, 2, 3, 4 with 3 for
    // document 44, so the newest step overall is not the current one of both documents.
    const std::string other = step(44, 1);
    const std::string third = step(doc, 3);
    EXPECT_EQ(current(doc), third);
    EXPECT_EQ(current(44), other);
    EXPECT_EQ(
        db.Sql("select concat_ws('|', \"DstmID\", \"DstmStageName\", \"DstmStageIsFinal\", \"DstmSignName\", "
               "\"DstmSignColor\") from \"viewMunCurrentStages\" where \"DstmMuniment\" = 10 and \"DstmRefID\" = " +
               std::to_string(doc)),
        third + "|معتمد|t|موافق|65280");

    db.Run("delete from \"DocStageItems\" where \"DstmID\" = " + third);
    EXPECT_EQ(current(doc), second) << "deleting the last step makes the one before current";
    // Both documents change with this one update: doc falls back to step 1, while 44 keeps step 3,
    // because the step that arrives has the lower id 2.
    db.Run("update \"DocStageItems\" set \"DstmRefID\" = 44 where \"DstmID\" = " + second);
    EXPECT_EQ(current(doc), first) << "a step moved to another document leaves";
    EXPECT_EQ(current(44), other) << "and is not the other document's last step";
    db.Run("delete from \"DocStageItems\" where \"DstmRefID\" = " + std::to_string(doc));
    // With its last step gone the document's entry is removed, not left with an empty id.
    EXPECT_EQ(current(doc), "<no row>");

    db.Run("delete from \"MunCurrentStages\"");
    // A stale entry for a document without steps, while the right entry for 44 is missing. The
    // repair has to drop the one and restore the other.
    db.Run("insert into \"MunCurrentStages\" values (10, 999, 1)");
    db.Run("select procFixMunCurrentStages()");
    EXPECT_EQ(db.Sql("select string_agg(\"MctgMuniment\" || ':' || \"MctgRefID\" || ':' || \"MctgID\", ',') from "
                     "\"MunCurrentStages\""),
              "10:44:" + other)
        << "the repair rebuilds the table from the stage items";
}

// Two connections of two users check one record out at the same time: one
// gets it, the other is told no at once, and the record is never held twice.
TEST(DocumentsSchema, TwoConnectionsLockingOneRecordAtOnceOneWins) {
    KV_REQUIRE_PG();
    TDocsFirm db;
    ASSERT_TRUE(db.Made);
    // The login belongs to a connection, so two users need two connections. db only reads the
    // table from outside.
    std::unique_ptr<TprmPGConnection> a = db.Firm.Connect();
    std::unique_ptr<TprmPGConnection> b = db.Firm.Connect();
    Exec(*a, "select procLogin(7)");
    Exec(*b, "select procLogin(8)");
    const Int64 record = 9007199254740993LL;
    // The name holds quotes, which are doubled here and must come back single. The cast to text
    // makes the answer "true" or "false" instead of t or f.
    const std::string lock = "select procUserLockMuniment(10, " + std::to_string(record) + ", 'عقد ''أ''')::text";

    // While a's transaction is open b does not wait for it.
    std::unique_ptr<TkvcSQLTransaction> trA = a->CreateTransaction();
    trA->Start();
    {
        // The command and its result are gone before the commit below.
        std::unique_ptr<TkvcSQLCommand> command = trA->CreateCommand(lock);
        ASSERT_TRUE(command->Execute(true));
        EXPECT_EQ(kvFields::ReadAsString(command->Fields()->Items(0)), "true");
    }
    // Both connections run on this one thread, so if b waited for a, the commit below would never
    // be reached and the test would hang.
    EXPECT_EQ(Scalar(*b, lock), "false") << "a check-out under way refuses at once";
    trA->Commit();
    // Same answer for another reason: a's transaction is over, and now the committed row refuses
    // b.
    EXPECT_EQ(Scalar(*b, lock), "false") << "held by the other user";
    EXPECT_EQ(Scalar(*a, lock), "true") << "the holder may take it again";
    EXPECT_EQ(db.Sql("select concat_ws('|', \"MnlcUser\", \"MnlcMuniment\", \"MnlcID\", \"MnlcName\") from "
                     "\"MunLocks\""),
              "7|10|" + std::to_string(record) + "|عقد 'أ'");

    // Unlocking takes no record; it releases whatever the logged-in user holds and answers false
    // if that is nothing.
    EXPECT_EQ(Scalar(*b, "select procUserUnLockMuniment()::text"), "false") << "b holds nothing";
    EXPECT_EQ(Scalar(*a, "select procUserUnLockMuniment()::text"), "true");
    // Releasing clears the record from the user's row but keeps the row for the next check-out.
    EXPECT_EQ(db.Sql("select concat_ws('|', \"MnlcUser\", \"MnlcMuniment\" is null, \"MnlcID\" is null) from "
                     "\"MunLocks\""),
              "7|t|t")
        << "one row per user, released";
    EXPECT_EQ(Scalar(*b, lock), "true");
    EXPECT_EQ(Scalar(*a, "select procUserLockMuniment(10, 5, 'other')::text"), "true") << "another record";
    // One row each for users 7 and 8, although three check-outs have succeeded with different
    // holders and records by now.
    EXPECT_EQ(db.Sql("select count(*) from \"MunLocks\""), "2");
    std::unique_ptr<TprmPGConnection> anonymous = db.Firm.Connect();
    EXPECT_EQ(Scalar(*anonymous, "select procUserLockMuniment(10, 6, 'x')::text"), "false") << "no logged-in user";
    // Both users start the race below holding nothing.
    Exec(*b, "select procUserUnLockMuniment()");
    Exec(*a, "select procUserUnLockMuniment()");

    // The same race on real threads, each round on a record of its own.
    std::barrier start(2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const std::string race = "select procUserLockMuniment(11, " + std::to_string(round) + ", 'r')::text";
        // Each thread writes only its own element, and they are read after both joins, so no lock
        // is needed.
        std::string answers[2];
        std::thread threads[2];
        // Borrowed pointers: a and b keep ownership and outlive the threads. Each thread has a
        // connection to itself.
        TkvcSQLConnection* connections[2] = {a.get(), b.get()};
        // i is captured by value because the loop changes it while the threads run. The rest may
        // go by reference, since both threads are joined before the round ends.
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                start.arrive_and_wait();
                answers[i] = Scalar(*connections[i], race);
            });
        for (std::thread& thread : threads)
            thread.join();
        // Each comparison counts as 0 or 1, so a sum of 2 means both got the record and 0 means
        // neither did.
        EXPECT_EQ((answers[0] == "true") + (answers[1] == "true"), 1) << answers[0] << " " << answers[1];
        EXPECT_EQ(db.Sql("select count(*) from \"MunLocks\" where \"MnlcMuniment\" = 11 and \"MnlcID\" = " +
                         std::to_string(round)),
                  "1");
        // Which user won is not known here, so both release; for the loser the call merely answers
        // false.
        Exec(*a, "select procUserUnLockMuniment()");
        Exec(*b, "select procUserUnLockMuniment()");
    }
}

// Three documents in two archives, one of them a child of another, are enough to show which rows
// each view keeps, leaves out or fills with nulls.
TEST(DocumentsSchema, TheViewsShowDocumentsTheirArchivesAndNumberedAttachments) {
    KV_REQUIRE_PG();
    TDocsFirm db;
    ASSERT_TRUE(db.Made);
    // Only archive 20 has 'Elements' as its sub guid, which is what viewElmDocuments selects by.
    db.Run("insert into \"Muniments\" (\"MunID\", \"MunName\", \"MunGuid\", \"MunSubGuid\") values "
           "(20, 'أرشيف العناصر', 'Archives', 'Elements'), (21, 'أرشيف عام', 'Archives', null)");
    db.Run("insert into \"Users\" (\"ElmID\", \"ElmName\", \"ElmCode\", \"UsrLoginName\") values (30, 'سارة', 'U1', "
           "'sara')");
    db.Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocMuniment\", \"DocElement\") values "
           "(1, 'ملف سارة', 20, 30), (3, 'عام', 21, null)");
    db.Run("insert into \"Documents\" (\"DocID\", \"DocName\", \"DocParent\", \"DocMuniment\") values "
           "(2, 'عقد', 1, 20)");
    // Documents 1 and 3 have no parent, yet they stay in the view with a null parent name.
    EXPECT_EQ(db.Sql("select string_agg(\"DocID\" || ':' || coalesce(\"DocParentName\", '-'), ',' order by "
                     "\"DocID\") from \"viewDocuments\""),
              "1:-,2:ملف سارة,3:-");
    // Document 3 lies in archive 21 and is left out. Document 2 has no element but lies in archive
    // 20, so it is listed without a name.
    EXPECT_EQ(db.Sql("select string_agg(\"DocID\" || ':' || coalesce(\"DocElmName\", '-'), ',' order by \"DocID\") "
                     "from \"viewElmDocuments\""),
              "1:سارة,2:-")
        << "only the documents of element archives";

    // Attachment 1 has the same reference and type as 3 and 4 but belongs to an element, so
    // counting by reference alone would number it among the document's.
    db.Run("insert into \"Attachments\" (\"AttID\", \"AttGuid\", \"AttRefID\", \"AttType\", \"AttName\") values "
           "(1, 'Elements', 2, 0, 'عنصر.png'), (2, 'Documents', 2, 1, 'b.txt'), (3, 'Documents', 2, 0, 'a.pdf'), "
           "(4, 'Documents', 2, 0, 'c.pdf'), (5, 'Documents', 1, 0, 'd.pdf')");
    // Numbers start at 0 for each pair of document and type. Attachments 3 and 4 share document 2
    // and type 0 and get 0 and 1; 2 and 5 are alone in their pairs and get 0.
    EXPECT_EQ(db.Sql("select string_agg(\"AttID\" || ':' || \"AttType\" || ':' || \"AttNumber\", ',' order by "
                     "\"AttID\") from \"viewAttNumbers\""),
              "2:1:0,3:0:0,4:0:1,5:0:0")
        << "the documents' attachments, numbered per document and type";
    // The type and number conditions sit in the join and not in a where clause, so document 3,
    // which has no attachment, still gets its row.
    EXPECT_EQ(db.Sql("select string_agg(d.\"DocID\" || ':' || coalesce(a.\"AttName\", '-'), ',' order by d.\"DocID\") "
                     "from \"Documents\" d left join \"viewAttNumbers\" a on a.\"AttRefID\" = d.\"DocID\" and "
                     "a.\"AttType\" = 0 and a.\"AttNumber\" = 0"),
              "1:d.pdf,2:a.pdf,3:-")
        << "one first attachment per document, never another owner's";
}
