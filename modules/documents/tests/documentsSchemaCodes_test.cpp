// The codes of documents under one parent (resource/documents.psq): two
// connections inserting under one parent at once, each in an open
// transaction, get two codes; the unique index on parent and code refuses a
// repeated one; a document moved under a parent that holds its code takes the
// parent's next one; and a database holding codes repeated from before is
// upgraded keeping them, the schema check naming them until they differ.
#include "core/model/tests/vqeFirmDatabase.h"

#include "testing/kvTestDatabase.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using vqetest::Exec;
using vqetest::Scalar;
using vqetest::TFirmDatabase;

// The code the insert of one document under Parent (0 for the root) gave, run
// on a transaction the caller keeps open.
std::string InsertCode(TkvcSQLTransaction& Transaction, Int64 Parent, const std::string& Name) {
    // The code is read from the insert's own RETURNING row, so it can be known before the
    // transaction is committed. A missing row gives "<no row>", which no expected code equals, so
    // the comparison in the test fails and shows why.
    std::unique_ptr<TkvcSQLCommand> command =
        Transaction.CreateCommand("insert into \"Documents\" (\"DocName\", \"DocParent\") values ('" + Name + "', " +
                                  std::to_string(Parent) + ") returning \"DocCode\"");
    if (!command->Execute(true) || command->Done()) return "<no row>";
    return kvFields::ReadAsString(command->Fields()->Items(0));
}

// Waits until a session of the firm's database waits for a lock, as the
// second of two inserts under one parent does while the first is open.
bool SomeoneWaitsForALock(TkvcSQLConnection& Watcher) {
    // Polls up to 2000 times with 5 milliseconds between, at least ten seconds in all, and stops
    // as soon as one insert waits. The pattern matches the beginning of the statement in
    // InsertCode, so the two texts must change together. The watcher's own query begins with
    // "select" and does not count itself.
    for (int poll = 0; poll < 2000; ++poll) {
        if (Scalar(Watcher, "select count(*) from pg_stat_activity where datname = current_database() and "
                            "wait_event_type = 'Lock' and query like 'insert into \"Documents\"%'") == "1")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// All rows with all their columns as one string in the order of DocID. Two equal strings mean that
// no row was added, removed or changed in any column.
std::string DocumentRows(TkvcSQLConnection& Connection) {
    return Scalar(Connection, "select string_agg(to_jsonb(d)::text, E'\\n' order by d.\"DocID\") from \"Documents\" d");
}

std::string CodeOf(TkvcSQLConnection& Connection, const std::string& Name) {
    return Scalar(Connection, "select \"DocCode\" from \"Documents\" where \"DocName\" = '" + Name + "'");
}

} // namespace

TEST(DocumentsSchemaCodes, TwoConnectionsInsertingUnderOneParentAtOnceGetTwoCodes) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> a = firm.Connect();
    std::unique_ptr<TprmPGConnection> b = firm.Connect();
    std::unique_ptr<TprmPGConnection> watcher = firm.Connect();
    // This is 2^53 + 1, the smallest positive whole number a double cannot hold. An id that went
    // through a floating-point value on its way would come out as another parent.
    const Int64 folder = 9007199254740993LL;
    // The folder is itself a document under the root and takes code 01 there, which is why the
    // root case below begins at 02 and the folder's own case at 01.
    Exec(*watcher, "insert into \"Documents\" (\"DocID\", \"DocName\") values (" + std::to_string(folder) +
                       ", 'ملفات الموردين والعقود طويلة الأجل')");
    struct TParentCase {
        const char* Name;
        Int64 Parent;
        const char* First;
        const char* Second;
    } const parents[] = {{"the root", 0, "02", "03"}, {"a folder of a 64-bit id", folder, "01", "02"}};
    for (const TParentCase& parent : parents) {
        SCOPED_TRACE(parent.Name);
        // a inserts and keeps its transaction open; b's insert waits for it
        // and then reads the code a committed.
        std::unique_ptr<TkvcSQLTransaction> trA = a->CreateTransaction();
        trA->Start();
        EXPECT_EQ(InsertCode(*trA, parent.Parent, "أ"), parent.First);
        std::string second;
        // The second insert needs a thread of its own, because it blocks until the first
        // transaction ends. It writes to second, which this thread reads after the join.
        std::thread other([&] {
            std::unique_ptr<TkvcSQLTransaction> trB = b->CreateTransaction();
            trB->Start();
            second = InsertCode(*trB, parent.Parent, "ب");
            trB->Commit();
        });
        // The order matters: first b is seen waiting, then a commits, and then b is joined.
        // Joining before the commit would hang. The result is checked after the join, because
        // leaving the test with the thread still running would end the program.
        const bool waits = SomeoneWaitsForALock(*watcher);
        trA->Commit();
        other.join();
        EXPECT_TRUE(waits) << "b waits for a's code";
        EXPECT_EQ(second, parent.Second);
    }

    // Both at once on real threads, each in a transaction open until both have inserted.
    std::barrier inserted(2);
    // Collects the codes of all rounds, so a code given out again in a later round shows as well
    // as one given twice in the same round.
    std::set<std::string> codes;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::string answers[2];
        std::thread threads[2];
        TkvcSQLConnection* connections[2] = {a.get(), b.get()};
        // i is captured by value, since the loop changes it while the threads run. Each thread
        // uses its own connection and writes its own answer, and the answers are read after both
        // joins.
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                std::unique_ptr<TkvcSQLTransaction> transaction = connections[i]->CreateTransaction();
                transaction->Start();
                // Holds each thread until both have started their transactions, then lets the two
                // inserts go together. A barrier is ready again once both have arrived, so the
                // same one serves all ten rounds.
                inserted.arrive_and_wait();
                answers[i] = InsertCode(*transaction, folder, "سباق");
                transaction->Commit();
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_NE(answers[0], answers[1]);
        codes.insert(answers[0]);
        codes.insert(answers[1]);
    }
    // Ten rounds of two inserts give 20 codes. With the 01 and 02 the folder got in the case
    // before, it holds 22 documents, numbered without a gap up to 22.
    EXPECT_EQ(codes.size(), 20u);
    EXPECT_EQ(Scalar(*watcher, "select count(*) || '|' || count(distinct \"DocCode\") from \"Documents\" where "
                               "\"DocParent\" = " +
                                   std::to_string(folder)),
              "22|22");
    EXPECT_EQ(
        Scalar(*watcher, "select max(\"DocCode\") from \"Documents\" where \"DocParent\" = " + std::to_string(folder)),
        "22");
}

TEST(DocumentsSchemaCodes, ACodeRepeatedUnderOneParentIsRefusedAndAMovedDocumentTakesAFreeOne) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    TkvcSQLConnection& c = *connection;
    // Code is put into the statement as SQL, so a caller writes null to have a code given, or a
    // literal with its quotes to set one. The parent is looked up by name, so names must be unique
    // in this test.
    const auto insert = [&](const std::string& Name, const std::string& Parent, const std::string& Code) {
        Exec(c, "insert into \"Documents\" (\"DocName\", \"DocParent\", \"DocCode\") values ('" + Name + "', " +
                    "(select \"DocID\" from \"Documents\" where \"DocName\" = '" + Parent + "'), " + Code + ")");
    };
    Exec(c, "insert into \"Documents\" (\"DocName\") values ('الصادر'), ('الوارد'), ('فارغ')");
    // This root is of kind 8 and takes 02, which the root "الوارد" of the default kind already
    // holds. Both stay, because codes are unique within one kind and parent.
    Exec(c, "insert into \"Documents\" (\"DocName\", \"DocMuniment\", \"DocCode\") values ('عقود', 8, '02')");
    insert("صادر 1", "الصادر", "null");
    insert("صادر 2", "الصادر", "null");
    insert("صادر 3", "الصادر", "'K-7'");
    insert("وارد 1", "الوارد", "null");
    insert("وارد K", "الوارد", "'K-7'");
    EXPECT_EQ(Scalar(c, "select string_agg(\"DocName\" || '=' || \"DocCode\", ',' order by \"DocID\") from "
                        "\"Documents\""),
              "الصادر=01,الوارد=02,فارغ=03,عقود=02,صادر 1=01,صادر 2=02,صادر 3=K-7,وارد 1=01,وارد K=K-7")
        << "a code given is kept, under another parent or in another kind too";

    // Taken before the refused statements, so the comparison after them covers every column of
    // every row.
    const std::string before = DocumentRows(c);
    struct TRefusedCase {
        const char* What;
        std::string SQL;
    } const refused[] = {
        {"a new document with a code its parent holds",
         "insert into \"Documents\" (\"DocName\", \"DocParent\", \"DocCode\") values ('مكرر', (select \"DocID\" from "
         "\"Documents\" where \"DocName\" = 'الصادر'), '02')"},
        {"a code changed to one its parent holds",
         "update \"Documents\" set \"DocCode\" = '01' where \"DocName\" = 'صادر 2'"},
        {"a root code repeated", "insert into \"Documents\" (\"DocName\", \"DocCode\") values ('جذر', '02')"},
    };
    for (const TRefusedCase& refusal : refused) {
        SCOPED_TRACE(refusal.What);
        // Each case is a single statement that the unique index stops, so the database undoes it
        // as a whole.
        EXPECT_THROW(Exec(c, refusal.SQL), Exception);
    }
    EXPECT_EQ(DocumentRows(c), before) << "nothing written";

    // Moved under a parent that holds its code, a document takes the parent's next one;
    // one whose code is free there, or that stays, keeps its own.
    const auto move = [&](const std::string& Name, const std::string& Parent) {
        Exec(c, "update \"Documents\" set \"DocParent\" = (select \"DocID\" from \"Documents\" where \"DocName\" = '" +
                    Parent + "') where \"DocName\" = '" + Name + "'");
    };
    // The three moves build on each other. "الوارد" holds 01 and K-7 at first, so "صادر 1" cannot
    // keep its 01 and gets 02. "صادر 3" then finds its K-7 taken and gets 03, the number after 02.
    // Changing the order changes the expected codes.
    move("صادر 1", "الوارد");
    EXPECT_EQ(CodeOf(c, "صادر 1"), "02") << "the folder held 01";
    move("صادر 2", "فارغ");
    EXPECT_EQ(CodeOf(c, "صادر 2"), "02") << "free in the empty folder";
    move("صادر 3", "الوارد");
    EXPECT_EQ(CodeOf(c, "صادر 3"), "03") << "K-7 was held; numeric codes go on";
    // The move here is to another kind, not another parent. The 02 is taken by "عقود", and the new
    // code is 04 although kind 8 has no 03: the next number goes past the highest code among the
    // roots of both kinds, which is the 03 of "فارغ".
    Exec(c, "update \"Documents\" set \"DocMuniment\" = 8 where \"DocName\" = 'الوارد'");
    EXPECT_EQ(CodeOf(c, "الوارد"), "04") << "to a kind whose roots hold 02: the roots' next code";
    Exec(c, "update \"Documents\" set \"DocMuniment\" = 8 where \"DocName\" = 'فارغ'");
    EXPECT_EQ(CodeOf(c, "فارغ"), "03") << "free among that kind's roots";
    Exec(c, "update \"Documents\" set \"DocName\" = 'وارد K-7' where \"DocName\" = 'وارد K'");
    EXPECT_EQ(CodeOf(c, "وارد K-7"), "K-7") << "an update that does not move keeps the code";
    // An empty code counts as none given. The parent's other documents hold 02, 03 and K-7 by now,
    // so the next number is 04.
    Exec(c, "update \"Documents\" set \"DocCode\" = '' where \"DocName\" = 'وارد 1'");
    EXPECT_EQ(CodeOf(c, "وارد 1"), "04") << "an emptied code is the parent's next";
    // Looks over the whole table for a repeat within one kind and parent, with null counted as 0
    // for both, after all the moves and changes above.
    EXPECT_EQ(Scalar(c, "select count(*) from (select 1 from \"Documents\" group by coalesce(\"DocMuniment\", 0), "
                        "coalesce(\"DocParent\", 0), \"DocCode\" having count(*) > 1) r"),
              "0");
}

TEST(DocumentsSchemaCodes, ADatabaseHoldingRepeatedCodesIsUpgradedKeepingThemAndTheCheckNamesThem) {
    KV_REQUIRE_PG();
    TFirmDatabase firm;
    ASSERT_TRUE(firm.Create());
    std::unique_ptr<TPGScriptor> scriptor = firm.Scriptor();
    {
        std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
        EXPECT_TRUE(list->State().Empty());
        EXPECT_TRUE(list->Problems().empty()) << "a new firm holds no repeated codes";
    }
    std::string before;
    {
        // What a database made before the unique index may hold: codes two
        // inserts under one parent took at once, and the project one lower.
        std::unique_ptr<TprmPGConnection> connection = firm.Connect();
        // With the index in place the repeated codes below could not be inserted.
        Exec(*connection, "drop index idxdocumentsparentcodes");
        // Two pairs repeat: 01 under the root and 07 under the parent with the large id. The last
        // document's 07 stands alone under the root, and the 01 added next is of kind 8, so
        // neither of these belongs in the report.
        Exec(*connection, "insert into \"Documents\" (\"DocName\", \"DocCode\", \"DocParent\") values "
                          "('عقد أ', '01', 0), ('عقد ب', '01', 0), ('فاتورة', '07', 9007199254740993), "
                          "('فاتورة مكررة', '07', 9007199254740993), ('وحيد', '07', 0)");
        Exec(*connection, "insert into \"Documents\" (\"DocName\", \"DocCode\", \"DocMuniment\") values "
                          "('عقد من أرشيف آخر', '01', 8)");
        // The expected messages name documents by id, so the ids are made sure of here.
        ASSERT_EQ(Scalar(*connection, "select string_agg(\"DocID\"::text, ',' order by \"DocID\") from \"Documents\""),
                  "1,2,3,4,5,6");
        // Sets the recorded version back, which makes the next check ask for a rebuild and gives
        // AutoDB an upgrade to do.
        Exec(*connection, "update \"Guids\" set \"GudVersion\" = 2 where \"GudClassGuid\" = 'Database' and "
                          "\"GudName\" = 'Docvault'");
        // Taken after all changes and just before the connection closes with its block, so the
        // upgrade runs with no connection of this test open.
        before = DocumentRows(*connection);
    }
    const std::vector<std::string> repeats = {
        "\"Documents\": the code \"01\" is held by 2 documents of the kind 0 under the parent 0 (DocID 1, 2); the "
        "unique index IdxDocumentsParentCodes waits until their codes differ",
        "\"Documents\": the code \"07\" is held by 2 documents of the kind 0 under the parent 9007199254740993 (DocID "
        "3, 4); the unique index IdxDocumentsParentCodes waits until their codes differ"};
    EXPECT_EQ(scriptor->Check(firm.Name)->State(), TDatabaseInfoStates{dsNeedRebuild});
    ASSERT_TRUE(scriptor->AutoDB(firm.Name, true)) << "repeated codes do not stop the upgrade";
    {
        std::vector<std::string> messages;
        // The handler refers to a list that lives in this block. It is taken off again straight
        // after the check, because the scriptor outlives the block and would otherwise call into a
        // list that is gone.
        scriptor->OnMessage = [&](TObject*, const std::string& Text) { messages.push_back(Text); };
        std::unique_ptr<TDatabaseInfoList> list = scriptor->Check(firm.Name);
        scriptor->OnMessage = nullptr;
        EXPECT_TRUE(list->State().Empty());
        EXPECT_EQ(list->Problems(), repeats);
        EXPECT_EQ(messages, repeats) << "and the log has them";
    }
    std::unique_ptr<TprmPGConnection> connection = firm.Connect();
    EXPECT_EQ(DocumentRows(*connection), before) << "every row kept, no code renumbered";
    // The upgrade left the index out instead of failing, since a unique index cannot be built over
    // repeated values.
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_indexes where indexname = 'idxdocumentsparentcodes'"), "0");
    // The roots hold 01 twice and 07, with another 01 in kind 8, so the next code follows 07.
    EXPECT_EQ(Scalar(*connection, "insert into \"Documents\" (\"DocName\") values ('جديد') returning \"DocCode\""),
              "08")
        << "new codes go on past the repeated ones";

    // Once the codes differ the check says what is left; a rebuild makes the index.
    Exec(*connection, "update \"Documents\" set \"DocCode\" = '03' where \"DocID\" = 2");
    Exec(*connection, "update \"Documents\" set \"DocCode\" = '08' where \"DocID\" = 4");
    // Closed before the scriptor goes on, so that the rebuild does not run beside an open
    // connection of this test; a new one is made afterwards.
    connection.reset();
    EXPECT_EQ(scriptor->Check(firm.Name)->Problems(),
              std::vector<std::string>{"\"Documents\": the unique index IdxDocumentsParentCodes is missing and no "
                                       "code repeats under a parent: a rebuild of the database makes it"});
    ASSERT_TRUE(scriptor->RebuildDB(firm.Name));
    EXPECT_TRUE(scriptor->Check(firm.Name)->Problems().empty());
    connection = firm.Connect();
    EXPECT_EQ(Scalar(*connection, "select count(*) from pg_indexes where indexname = 'idxdocumentsparentcodes'"), "1");
    // Document 1 still holds 01 under the root. The same repeat that the table held earlier is now
    // refused, which proves that the rebuilt index is unique and not just present.
    EXPECT_THROW(Exec(*connection, "update \"Documents\" set \"DocCode\" = '01' where \"DocID\" = 2"), Exception);
}
