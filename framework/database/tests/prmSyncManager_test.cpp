/*
 * Runs the synchroniser between a master and a slave database and compares the rows, change logs
 * and run records left on both. The run tests share a path: Build makes the pair, SQL on either
 * side creates logged changes, Sync carries them over, and queries by business code compare the
 * outcome, because local keys differ between the sides. Later tests overlap a run with other
 * sessions, using threads, message callbacks and polling of PostgreSQL's lock views. The last ones
 * lose the slave's commit after the master's and expect the next run to complete it.
 */
#include "framework/database/prmSyncManager.h"

#include "framework/database/tests/prmSyncFixture.h"

#include "framework/objects/prmClassesLogger.h"

#include "testing/kvRaisedMessage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

// POSIX leaves it to the program to declare this variable. It is read when the environment of the
// child process is put together.
extern char** environ;

namespace {

using synctest::TMasterWinsManager;
using synctest::TReplica;
using synctest::TVariablesManager;

// The group shows as its code when the reference resolves, as the raw number when it points
// nowhere, and as 'null' when it is empty. A reference to group 999 that was carried over
// unchanged would thus read 999 and not pass for a null.
constexpr const char* cCustomerRows =
    "select c.\"CusCode\" || '|' || c.\"CusName\" || '|' || coalesce(g.\"GrpCode\", c.\"CusGroup\"::text, 'null') "
    "from \"Customers\" c left join \"Groups\" g on g.\"GrpID\" = c.\"CusGroup\" order by c.\"CusCode\"";
// A parent that resolves shows as its code and any other as its raw number, so a top group with
// parent 0 reads G1|0.
constexpr const char* cGroupRows =
    "select g.\"GrpCode\" || '|' || coalesce(p.\"GrpCode\", g.\"GrpParent\"::text, 'null') "
    "from \"Groups\" g left join \"Groups\" p on p.\"GrpID\" = g.\"GrpParent\" order by g.\"GrpCode\"";
// Inner joins drop a line whose invoice or customer key does not resolve on that side, so a
// wrongly translated key shows as a missing row. The cast fixes one decimal: a total of 20 reads
// 20.0.
constexpr const char* cLineRows =
    "select i.\"InvNumber\" || '|' || c.\"CusCode\" || '|' || i.\"InvTotal\"::numeric(9,1) || '|' || l.\"InlItem\" || "
    "'|' || l.\"InlQty\" from \"Invoices\" i join \"Customers\" c on c.\"CusID\" = i.\"InvCustomer\" "
    "join \"Lines\" l on l.\"InlInvoice\" = i.\"InvID\" order by i.\"InvNumber\", l.\"InlItem\"";
// Gives the newest run as SyncID|SyncFinal|SyncMode, a form the tests can compare between the
// sides or cut apart at the bars.
constexpr const char* cLastRun =
    "select \"SyncID\" || '|' || \"SyncFinal\" || '|' || \"SyncMode\" from \"Syncs\" order by \"SyncID\" desc limit 1";

// Returns a subselect and not a key, so the same text yields the local key of whichever database
// executes it. The code is pasted in unescaped and must not contain a quote, and the group has to
// exist by the time the statement runs.
std::string GroupOf(const char* Code) {
    return std::string("(select \"GrpID\" from \"Groups\" where \"GrpCode\" = '") + Code + "')";
}

// Works as GroupOf does, for customers: run on the slave it gives the slave's CusID, which may
// differ from the master's for the same code.
std::string CustomerOf(const char* Code) {
    return std::string("(select \"CusID\" from \"Customers\" where \"CusCode\" = '") + Code + "')";
}

// What one user session writes without being logged, as the manager's own writes.
std::string Unlogged(const std::string& SQL) {
    // The third argument false makes the setting last for the whole session and not just the
    // transaction, so statements that follow on the same session stay unlogged until it is set
    // back to '0'.
    return "select set_config('globals.Syncing', '1', false); " + SQL;
}

} // namespace

// --- routines ---------------------------------------------------------------------------------------

TEST(prmSyncManager, ActionToSyncActionReadsTheFirstLetter) {
    // Whole words, single letters and both cases are mixed, because the first letter alone
    // decides, whatever its case.
    const struct {
        const char* Text;
        TSyncAction Action;
    } cases[] = {{"update", saUpdate}, {"I", saInsert}, {"i", saInsert}, {"Delete", saDelete}, {"u", saUpdate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(prmSyncManager::ActionToSyncAction(c.Text), c.Action);
    }
    // Empty text raises the same message as an unknown letter, and a leading blank is not skipped:
    // " I" is no insert.
    for (const char* text : {"", "X", " I"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)prmSyncManager::ActionToSyncAction(text); }),
                  "Invalid Action");
    }
}

namespace {

// Collects what SetVariable passes on instead of sending it to a transaction, so the conversion of
// values can be checked without a connection.
class TRecordingManager : public TDBSyncManager {
public:
    using TDBSyncManager::TDBSyncManager;
    // Entries are name=value in the order of the calls.
    std::vector<std::string> Values;

protected:
    void DoSetVariable(TkvcSQLTransaction&, const std::string& vName, const std::string& vValue) override {
        Values.push_back(vName + "=" + vValue);
    }
};

} // namespace

TEST(TDBSyncManager, SetVariablePassesZeroAsAnEmptyValue) {
    prmdbtest::UsePostgreSQLDialect();
    auto scriptor = rtl::New<synctest::TSyncingScriptor>();
    TRecordingManager manager(scriptor.get());
    // Zero arrives as empty text. The second number does not fit 32 bits and would come out as
    // 705032704 if it were cut. The third call passes text, which goes through unchanged.
    manager.SetVariable(*manager.SrcTrans(), "SyncID", Int64{0});
    manager.SetVariable(*manager.SrcTrans(), "SyncID", Int64{5000000000});
    manager.SetVariable(*manager.SrcTrans(), "Syncing", "1");
    EXPECT_EQ(manager.Values, (std::vector<std::string>{"SyncID=", "SyncID=5000000000", "Syncing=1"}));
}

TEST(TprmSyncScriptor, SyncWithoutAManagerClassDoesNothing) {
    auto scriptor = rtl::New<synctest::TSyncingScriptor>();
    // False here comes without any message, so a false result from Sync does not by itself mean
    // that a failure was reported.
    EXPECT_FALSE(scriptor->Sync());
    EXPECT_EQ(scriptor->CreateSyncManager(), nullptr);
    EXPECT_TRUE(scriptor->Messages.empty());
}

TEST(TDBSyncManager, LogQueryShowsValuesOnlyInDebugModeAndSecretsNever) {
    KV_REQUIRE_PG();
    prmdbtest::TPGDatabase db;
    auto scriptor = rtl::New<synctest::TSyncingScriptor>();
    TDBSyncManager manager(scriptor.get());
    std::unique_ptr<TkvcSQLTransaction> transaction = db.Connection->CreateTransaction();
    // The parameters come back as columns of the same names, so one command can stand for both
    // sides in LogQuery: its fields are shown as the source and its SQL text as the destination.
    std::unique_ptr<TkvcSQLCommand> command =
        transaction->CreateCommand("select ?CusName::text as \"CusName\", ?MasterPassword::text as \"MasterPassword\"");
    kvFields::WriteAsString(command->Param("CusName"), "Ali");
    kvFields::WriteAsString(command->Param("MasterPassword"), "hunter2");
    ASSERT_TRUE(command->Execute(true));

    // DebugMode is global to the process. It is put back before the first check on the texts, so a
    // failing check cannot leave it changed for later tests.
    const bool debug = prmClasses::DebugMode;
    prmClasses::DebugMode = false;
    manager.LogQuery(command.get(), command.get());
    const std::string quiet = scriptor->Text();
    scriptor->Messages.clear();
    prmClasses::DebugMode = true;
    manager.LogQuery(command.get(), command.get());
    const std::string verbose = scriptor->Text();
    prmClasses::DebugMode = debug;

    // With debugging off each value is masked but the names stay. Fields end in a carriage return,
    // and the block closes with a line feed.
    EXPECT_NE(quiet.find("  Source Query:\n    CusName = ***\r    MasterPassword = ***\r\n"), std::string::npos)
        << quiet;
    EXPECT_NE(quiet.find("  Destination Query:\nselect ?CusName"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("Ali"), std::string::npos);
    // Debugging reveals the ordinary value, while the password stays masked even then.
    EXPECT_NE(verbose.find("    CusName = Ali\r    MasterPassword = ***\r"), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("hunter2"), std::string::npos);
}

// --- runs -----------------------------------------------------------------------------------------

TEST(TDBSyncManager, MasterChangesReachTheSlaveOnceWithReferencesTranslated) {
    KV_REQUIRE_PG();
    TReplica replica;
    // Each subselect reads a key that an earlier statement inserted, so a parent group has to come
    // before its children and the groups before the customers.
    replica.Build("insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G1', 'Root', 0);"
                  "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G2', 'Child', " +
                  GroupOf("G1") +
                  ");"
                  "insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusGroup\") values ('C1', 'Ali', " +
                  GroupOf("G2") + "), ('C3', 'Gone', null);");
    // New rows get other keys on each side, and sync ids above 2^31 (2^32 on the slave).
    replica.Execute(replica.Master, "select setval('SyncSequence', 3000000000)");
    replica.Execute(replica.Slave, "select setval('SyncSequence', 5000000000), setval('SeqGrpID', 500), "
                                   "setval('SeqCusID', 500), setval('SeqInvID', 500), setval('SeqInlID', 500)");
    // The batch mixes the kinds of reference: G4 hangs under G3, which is itself new to the slave,
    // C5 points at a group that does not exist, the card uses its customer's key as its own, and
    // the lines hang on the new invoice. C1 is updated and C3 deleted, so those two actions are
    // covered as well.
    replica.Execute(
        replica.Master,
        "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G3', 'Grandchild', " +
            GroupOf("G2") +
            ");"
            "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G4', 'Great', " +
            GroupOf("G3") +
            ");"
            "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G5', 'Top', 0);"
            "insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusGroup\") values ('C2', 'Omar', " +
            GroupOf("G3") +
            ");"
            "insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusGroup\") values ('C5', 'Dangling', 999);"
            "update \"Customers\" set \"CusName\" = 'Ali B' where \"CusCode\" = 'C1';"
            "delete from \"Customers\" where \"CusCode\" = 'C3';"
            "insert into \"Cards\" (\"CcaID\", \"CcaNote\") values (" +
            CustomerOf("C2") +
            ", 'gold');"
            "insert into \"Invoices\" (\"InvNumber\", \"InvCustomer\", \"InvTotal\") values ('I1', " +
            CustomerOf("C2") +
            ", 12.5);"
            "insert into \"Lines\" (\"InlInvoice\", \"InlItem\", \"InlQty\") "
            "select \"InvID\", unnest(array['pen', 'ink']), unnest(array[2, 3]) from \"Invoices\";");

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();

    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerRows), "C1|Ali B|G2;C2|Omar|G3;C5|Dangling|null")
        << "references carried as sync ids and translated; a missing referenced row is null";
    // Proves that the two sides really use different keys for C2. With equal keys the joins above
    // would succeed even if references were copied without translation.
    EXPECT_NE(replica.Scalar(replica.Slave, "select \"CusID\" from \"Customers\" where \"CusCode\" = 'C2'"),
              replica.Scalar(replica.Master, "select \"CusID\" from \"Customers\" where \"CusCode\" = 'C2'"));
    EXPECT_EQ(replica.Rows(replica.Slave, cGroupRows), "G1|0;G2|G1;G3|G2;G4|G3;G5|0") << "parent 0 kept";
    EXPECT_EQ(replica.Rows(replica.Slave, "select c.\"CusCode\" || '|' || k.\"CcaNote\" from \"Cards\" k "
                                          "join \"Customers\" c on c.\"CusID\" = k.\"CcaID\""),
              "C2|gold")
        << "a linked row takes the slave's key of its row";
    // Invoice and lines arrive together, each through the slave's own keys. Ink comes before pen
    // because the query sorts by item.
    EXPECT_EQ(replica.Rows(replica.Slave, cLineRows), "I1|C2|12.5|ink|3;I1|C2|12.5|pen|2");
    const std::string masterSyncID =
        replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'C2'");
    // Makes sure the id is above 2147483648, so that the equality below would fail if the id lost
    // its upper bits on the way.
    EXPECT_GT(std::stoll(masterSyncID), Int64{1} << 31);
    EXPECT_EQ(replica.Scalar(replica.Slave, "select \"CusSyncMaster\" from \"Customers\" where \"CusCode\" = 'C2'"),
              masterSyncID);
    // The run is registered on both sides under one number, tagged when done.
    const std::string run = replica.Scalar(replica.Master, cLastRun);
    EXPECT_EQ(replica.Scalar(replica.Slave, cLastRun), run);
    // The text after the last bar is the mode. This is an ASSERT because the conversions below
    // rely on the three-part form.
    ASSERT_EQ(run.substr(run.rfind('|')), "|100");
    // The final number lies above the run's own number. In a text like 10|15|100 the first bar
    // separates 10 from the rest, and std::stoll stops reading 15 at the second bar.
    EXPECT_GT(std::stoll(run.substr(run.find('|') + 1)), std::stoll(run.substr(0, run.find('|'))));

    // A second run applies nothing again.
    const std::string slaveRows = replica.Rows(replica.Slave, cCustomerRows) + replica.Rows(replica.Slave, cLineRows) +
                                  replica.Rows(replica.Slave, cGroupRows);
    // A new scriptor builds a new manager, so anything this run knows about the earlier one has to
    // come from the databases.
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerRows) + replica.Rows(replica.Slave, cLineRows) +
                  replica.Rows(replica.Slave, cGroupRows),
              slaveRows);

    // An updated parent's details are replaced with it.
    replica.Execute(replica.Master, "update \"Invoices\" set \"InvTotal\" = 20 where \"InvNumber\" = 'I1';"
                                    "delete from \"Lines\" where \"InlItem\" = 'ink';"
                                    "insert into \"Lines\" (\"InlInvoice\", \"InlItem\", \"InlQty\") "
                                    "select \"InvID\", 'cap', 1 from \"Invoices\";");
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    // The detail set is that of the master: ink is gone, cap is new, and pen is there once
    // although the update of the invoice sent it again.
    EXPECT_EQ(replica.Rows(replica.Slave, cLineRows), "I1|C2|20.0|cap|1;I1|C2|20.0|pen|2");
}

TEST(TDBSyncManager, SlaveChangesReachTheMasterAndAreNotSentBack) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build("insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('G1', 'Root', 0);"
                  "insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusGroup\") values ('C1', 'Ali', " +
                  GroupOf("G1") + "), ('C4', 'Four', null);");
    // The master's sequences jump to 700, so keys it hands out for arriving rows can be told from
    // the slave's lower ones.
    replica.Execute(replica.Master, "select setval('SeqGrpID', 700), setval('SeqCusID', 700), setval('SeqInvID', 700), "
                                    "setval('SeqInlID', 700)");
    // The insert of SG2 is logged first, then that of SG1, and the later update of SG2 is taken
    // into its existing insert row. The run therefore meets SG2 while the master does not yet know
    // its parent.
    replica.Execute(
        replica.Slave,
        "insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusGroup\") values ('S1', 'Sami', " + GroupOf("G1") +
            ");"
            "insert into \"Invoices\" (\"InvNumber\", \"InvCustomer\", \"InvTotal\") values ('SI1', " +
            CustomerOf("S1") +
            ", 7);"
            "insert into \"Lines\" (\"InlInvoice\", \"InlItem\", \"InlQty\") select \"InvID\", 'nut', 4 "
            "from \"Invoices\";"
            "update \"Customers\" set \"CusBalance\" = 99 where \"CusCode\" = 'C1';"
            "delete from \"Customers\" where \"CusCode\" = 'C4';"
            // the child is logged before its parent, which then gets its master id
            "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('SG2', 'Late child', 0);"
            "insert into \"Groups\" (\"GrpCode\", \"GrpName\", \"GrpParent\") values ('SG1', 'Late parent', 0);"
            "update \"Groups\" set \"GrpParent\" = " +
            GroupOf("SG1") +
            " where \"GrpCode\" = 'SG2';"
            "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('TMP', 'Temp');"
            "delete from \"Customers\" where \"CusCode\" = 'TMP';");
    // The invoice line has no log row of its own, since it travels with its invoice. The update of
    // SG2 adds none either, so six rows remain for all these statements.
    EXPECT_EQ(replica.Rows(replica.Slave, "select \"SclgAction\" || ':' || coalesce(\"SclgCode\", '') from "
                                          "\"SyncLogs\" order by \"SclgID\""),
              "I:S1;I:SI1;U:C1;D:C4;I:SG2;I:SG1")
        << "an insert and a delete in one round leave no log row";

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();

    // C4 is gone from the master, and S1 refers to G1 through the master's key for that group.
    EXPECT_EQ(replica.Rows(replica.Master, cCustomerRows), "C1|Ali|G1;S1|Sami|G1");
    EXPECT_EQ(replica.Scalar(replica.Master, "select \"CusBalance\"::int from \"Customers\" where \"CusCode\" = 'C1'"),
              "99");
    EXPECT_EQ(replica.Rows(replica.Master, cLineRows), "SI1|S1|7.0|nut|4");
    EXPECT_EQ(replica.Rows(replica.Master, cGroupRows), "G1|0;SG1|0;SG2|SG1") << "an unknown parent is resolved";
    // A key above 700 comes from the master's sequence, which shows that the slave's key was not
    // copied.
    EXPECT_GT(std::stoi(replica.Scalar(replica.Master, "select \"CusID\" from \"Customers\" where \"CusCode\" = 'S1'")),
              700);
    EXPECT_EQ(replica.Scalar(replica.Slave, "select \"CusSyncMaster\" from \"Customers\" where \"CusCode\" = 'S1'"),
              replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'S1'"))
        << "the master's new sync id is written back";
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"SyncLogs\""), "0")
        << "applied rows deleted, the manager's own writes not logged";
    // The tag is the SyncFinal of the newest run, not its SyncID. These log rows are what gives
    // the second run below something to skip.
    EXPECT_NE(replica.Scalar(replica.Master, "select count(*) from \"SyncLogs\" where \"SclgSync\" = "
                                             "(select \"SyncFinal\" from \"Syncs\" order by \"SyncID\" desc limit 1)"),
              "0")
        << "the master logs what the run wrote under the run's tag";

    const std::string slaveRows = replica.Rows(replica.Slave, cCustomerRows) + replica.Rows(replica.Slave, cLineRows) +
                                  replica.Rows(replica.Slave, cGroupRows);
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerRows) + replica.Rows(replica.Slave, cLineRows) +
                  replica.Rows(replica.Slave, cGroupRows),
              slaveRows)
        << "changes under the last run's tag are not applied again";
    // The master is compared as well, because a change sent back and forth could double a row on
    // either side.
    EXPECT_EQ(replica.Rows(replica.Master, cCustomerRows), "C1|Ali|G1;S1|Sami|G1");
}

TEST(TDBSyncManager, ASlaveOnlyRowIsNeverMatchedOnTheMasterByItsSlaveID) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build();
    // Moves the slave's own sync ids far away from the master's, so the collision planted below is
    // the intended one and not an accident of two sequences.
    replica.Execute(replica.Slave, "select setval('SyncSequence', 9000000000)");
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('M2', 'Master two')");
    const std::string masterSyncID =
        replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'M2'");
    // Two slave rows that the master never received, whose slave sync id
    // is the number of that master row: an update and a delete are logged.
    replica.Execute(replica.Slave,
                    Unlogged("insert into \"Customers\" (\"CusCode\", \"CusName\", \"CusSyncID\") values "
                             "('X', 'Slave only', " +
                             masterSyncID + "), ('Y', 'Slave gone', " + masterSyncID +
                             ");"
                             "delete from \"Customers\" where \"CusCode\" = 'Y';"
                             "select set_config('globals.Syncing', '0', false);"
                             "insert into \"SyncLogs\" (\"SclgAction\", \"SclgGuid\", \"SclgCode\", \"SclgSyncID\") "
                             "values ('U', '{C0000000-0000-0000-0000-000000000020}', 'X', " +
                             masterSyncID + "), ('D', '{C0000000-0000-0000-0000-000000000020}', 'Y', " + masterSyncID +
                             ")"));

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    // X was logged as an update, yet it is inserted on the master, since there is no linked row
    // that could be updated. M2 keeps its name and the delete of Y passes without effect.
    EXPECT_EQ(replica.Rows(replica.Master, "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" "
                                           "order by \"CusCode\""),
              "M2|Master two;X|Slave only")
        << "the master row of that number is neither updated nor deleted; the slave row arrives as new";
    // The planted number is replaced by a proper link to the new master row, so later changes of X
    // can find it.
    EXPECT_EQ(replica.Scalar(replica.Slave, "select \"CusSyncMaster\" from \"Customers\" where \"CusCode\" = 'X'"),
              replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'X'"));
}

TEST(TDBSyncManager, MasterDataWinsInsertAndUpdatePairsOfOneCode) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Ali')");
    // K1 is inserted on both sides and C1 updated on both, which gives one pair of each kind that
    // a winning master may settle.
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K1', 'Master K');"
                                    "update \"Customers\" set \"CusName\" = 'Master Ali' where \"CusCode\" = 'C1'");
    replica.Execute(replica.Slave, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K1', 'Slave K');"
                                   "update \"Customers\" set \"CusName\" = 'Slave Ali' where \"CusCode\" = 'C1'");

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TMasterWinsManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    const char* rows = "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" order by \"CusCode\"";
    EXPECT_EQ(replica.Rows(replica.Slave, rows), "C1|Master Ali;K1|Master K");
    EXPECT_EQ(replica.Rows(replica.Master, rows), "C1|Master Ali;K1|Master K");
    // Both sides had made a K1 with a sync id of its own. No second row is added; the existing
    // slave row takes the master's text and its id.
    EXPECT_EQ(replica.Scalar(replica.Slave, "select \"CusSyncMaster\" from \"Customers\" where \"CusCode\" = 'K1'"),
              replica.Scalar(replica.Master, "select \"CusSyncID\" from \"Customers\" where \"CusCode\" = 'K1'"))
        << "the slave's row is linked to the master's";
    // The slave's overruled changes lose their log rows too, otherwise the next run would meet the
    // same pairs again.
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"SyncLogs\""), "0");
}

TEST(TDBSyncManager, OtherPairsOfOneCodeStopTheRunAndChangeNothing) {
    KV_REQUIRE_PG();
    const struct {
        const char* Name;
        // The first case takes a manager without the winning rule. The other two take the one with
        // it, which shows that the rule settles pairs of equal actions but not these.
        TDBSyncManagerClass Manager;
        const char* MasterSQL;
        const char* SlaveSQL;
        const char* Actions; // master's, slave's
    } cases[] = {
        {"insert pair, master data not winning", SyncManagerClass<TVariablesManager>(),
         "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K2', 'Master')",
         "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K2', 'Slave')", "Insert|Insert"},
        {"update against delete", SyncManagerClass<TMasterWinsManager>(),
         "update \"Customers\" set \"CusName\" = 'Master' where \"CusCode\" = 'K2'",
         "delete from \"Customers\" where \"CusCode\" = 'K2'", "Update|Delete"},
        {"insert against update", SyncManagerClass<TMasterWinsManager>(),
         "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K2', 'Master two')",
         "update \"Customers\" set \"CusName\" = 'Slave' where \"CusCode\" = 'K2'", "Insert|Update"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets its own pair of databases, because a failed run leaves a row on the
        // master that would disturb the counts of the next case.
        TReplica replica;
        // A double insert needs a code that neither side has yet. The other cases need K2 on both
        // sides beforehand; in the last one the master adds a second row of that code, so the pair
        // is matched by code and not by row.
        replica.Build(std::string(c.Actions) == "Insert|Insert"
                          ? std::string()
                          : "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('K2', 'Both')");
        replica.Execute(replica.Master, c.MasterSQL);
        replica.Execute(replica.Slave, c.SlaveSQL);
        // Joins customers, runs and logged actions into one text for comparison before and after.
        // Runs of mode 100 with SyncFinal 0 are left out, since the failed run leaves just such a
        // row on the master and is counted separately.
        const auto state = [&](const std::string& Database) {
            return replica.Rows(Database, "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" order by 1") +
                   "/" +
                   replica.Rows(Database, "select \"SyncID\"::text from \"Syncs\" where \"SyncMode\" <> 100 or "
                                          "\"SyncFinal\" <> 0 order by 1") +
                   "/" + replica.Rows(Database, "select \"SclgAction\" from \"SyncLogs\" order by \"SclgID\"");
        };
        const std::string master = state(replica.Master), slave = state(replica.Slave);
        // Read before the run, as the expected message has to name the sync ids. max gives a
        // single value even if several log rows carry the code.
        const std::string masterSyncID =
            replica.Scalar(replica.Master, "select max(\"SclgSyncID\") from \"SyncLogs\" where \"SclgCode\" = 'K2'");
        const std::string slaveSyncID =
            replica.Scalar(replica.Slave, "select max(\"SclgSyncID\") from \"SyncLogs\" where \"SclgCode\" = 'K2'");

        auto scriptor = replica.SyncScriptor(c.Manager);
        EXPECT_FALSE(scriptor->Sync());
        const std::string actions = c.Actions;
        // For "Insert|Update" the text before the bar names the master's action after Src, and the
        // text behind it the slave's action after Dst. The code is given on the Src side alone.
        const std::string message = "conflict Customers: \r  Src " + actions.substr(0, actions.find('|')) +
                                    ": SyncID: " + masterSyncID + "  Code: K2\r  Dst " +
                                    actions.substr(actions.find('|') + 1) + ": SyncID: " + slaveSyncID + "  \r";
        EXPECT_NE(scriptor->Text().find(message + "\n"), std::string::npos) << scriptor->Text();
        // The same text appears twice: once as a message of its own and once inside the report
        // that names both databases.
        EXPECT_NE(scriptor->Text().find("Cannot synchronise \"" + replica.Slave + "\" with \"" + replica.Master +
                                        "\": " + message),
                  std::string::npos)
            << "the run reports its failure";
        EXPECT_EQ(state(replica.Master), master) << "both sides rolled back";
        EXPECT_EQ(state(replica.Slave), slave);
        // The master commits the run's row ahead of the work, so the rollback does not take it
        // away. The slave registers the run within the transaction that is rolled back and keeps
        // nothing.
        EXPECT_EQ(replica.Scalar(replica.Master, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "1")
            << "the master keeps the run's row, unfinished";
        EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "0");
    }
}

TEST(TDBSyncManager, ASlaveOfAnotherMasterChangesNothing) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build();
    // The slave was built for the first master, so this second one is a working master that does
    // not own it.
    replica.CreateMaster(replica.Master + "_other");
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Ali')");

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    // Checked before the run so that the search of the log further down means something: the
    // password really is in memory while the messages are written.
    EXPECT_EQ(scriptor->Params()->ItemOfName("MasterPassword")->GetAsString(), "mast'er-pw")
        << "deciphered from the slave's settings into memory";
    // Replaces the database name alone and leaves the other settings, so the run connects without
    // trouble and stops at the check of ownership.
    scriptor->Params()->AddValue("MasterName", TValue::From(replica.Master + "_other"));
    EXPECT_FALSE(scriptor->Sync());
    EXPECT_NE(scriptor->Text().find("Destination database not slave of Source Databse!\n"), std::string::npos)
        << scriptor->Text();
    EXPECT_EQ(scriptor->Text().find("mast'er-pw"), std::string::npos);
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"Customers\""), "0");
    // Unlike a conflict, this refusal leaves no unfinished row on the other master, so the
    // ownership check comes before the run is registered.
    for (const std::string& database : {replica.Slave, replica.Master + "_other"}) {
        SCOPED_TRACE(database);
        EXPECT_EQ(replica.Scalar(database, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "0");
    }
}

TEST(TDBSyncManager, DataItemsShiftKeyAndBaseColumnsByTheStartValues) {
    KV_REQUIRE_PG();
    TReplica replica;
    // These two rows put the master's highest serial at 20, below the 30 that the slave gets next.
    replica.Build("insert into \"Entries\" (\"EntID\", \"EntSerial\", \"EntCode\") values (1, 10, 'E1'), "
                  "(2, 20, 'E2')");
    // Written without logging, so E3 is not sent to the master and the serial 30 exists on the
    // slave alone. An offset taken from the master's serials would give 27 and not 37.
    replica.Execute(replica.Slave, Unlogged("insert into \"Entries\" (\"EntID\", \"EntSerial\", \"EntCode\") "
                                            "values (3, 30, 'E3')"));
    // The new row itself raises the master's highest key to 5, so it moves to 5 + 5 = 10. An
    // offset from the slave's highest key, 3, would give 8.
    replica.Execute(replica.Master, "insert into \"Entries\" (\"EntID\", \"EntSerial\", \"EntManual\", \"EntCode\") "
                                    "values (5, 7, 9, 'E5')");

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TMasterWinsManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    EXPECT_EQ(replica.Scalar(replica.Slave, "select \"EntID\" || '|' || \"EntSerial\" || '|' || \"EntManual\" "
                                            "from \"Entries\" where \"EntCode\" = 'E5'"),
              "10|37|0")
        << "key + the master's highest key (5), base + the slave's highest base (30), manual 0";
    // The start values are logged once worked out, which lets the test check the two offsets apart
    // from the sums they lead to.
    EXPECT_NE(scriptor->Text().find("Setting EntID Key Value: 5\n"), std::string::npos) << scriptor->Text();
    EXPECT_NE(scriptor->Text().find("Setting EntSerial Base Value: 30\n"), std::string::npos);
}

TEST(TDBSyncManager, AChangeLoggedOnTheSlaveWhileTheRunWorksWaitsForTheNextRun) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build();
    replica.Execute(replica.Slave, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('S1', 'Early')");
    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    // The callback is called from within Sync, so the insert is finished before the run goes on.
    // This places the change after the slave's logs were read and just as they are to be deleted.
    scriptor->OnEachMessage = [&](const std::string& Msg) {
        if (Msg.find("Delete Slave Logs") != std::string::npos)
            replica.Execute(replica.Slave,
                            "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('S2', 'Late')");
    };
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    const char* codes = "select \"CusCode\" from \"Customers\" order by 1";
    EXPECT_EQ(replica.Rows(replica.Master, codes), "S1");
    // The deletion takes the rows the run has dealt with and not the whole table, so the late
    // insert keeps its log row.
    EXPECT_EQ(replica.Rows(replica.Slave, "select \"SclgCode\" from \"SyncLogs\""), "S2");
    // Logged under the new round, before the row knows its master id.
    replica.Execute(replica.Slave, "update \"Customers\" set \"CusName\" = 'Later' where \"CusCode\" = 'S2'");
    // Both rows show 0 because neither carries a master id yet. The update has a row of its own
    // here and is not taken into the insert, as the two belong to different rounds.
    EXPECT_EQ(replica.Rows(replica.Slave,
                           "select \"SclgAction\" || coalesce(\"SclgSyncMaster\", 0) from \"SyncLogs\" order by "
                           "\"SclgID\""),
              "I0;U0");

    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    EXPECT_EQ(replica.Rows(replica.Master, "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" order by 1"),
              "S1|Early;S2|Later")
        << "the update reaches the row the insert made, found by the master id the slave row now knows";
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"SyncLogs\""), "0");
}

// --- two runs at once -----------------------------------------------------------------------------------

namespace {

// Holds its run (and the slave's lock) until the test lets it go.
struct TGate {
    // Set by the paused run when it reaches DoSync. A promise can be set once, so a gate serves a
    // single run.
    std::promise<void> Locked;
    // Holds the paused run until the test fulfils the promise behind it.
    std::shared_future<void> Go;
};
// The manager is created through its class object, which leaves no way to pass it a gate, so it
// finds the gate here. The test sets the pointer before the thread starts and clears it after both
// threads are joined.
TGate* gGate = nullptr;

// Behaves like its base class, but stops at the start of DoSync, reports that it got there and
// waits to be released.
class TPausingManager : public TVariablesManager {
public:
    using TVariablesManager::TVariablesManager;

protected:
    // After the slave's last run was read: a second run that did not wait
    // would apply the same changes.
    void DoSync(Int64 vFromSync, Int64 vToSync) override {
        // The signal comes before the wait, otherwise the test and the run would wait for each
        // other forever.
        gGate->Locked.set_value();
        gGate->Go.wait();
        TVariablesManager::DoSync(vFromSync, vToSync);
    }
};

} // namespace

TEST(TDBSyncManager, ASecondRunForTheSameSlaveWaitsForTheFirst) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build();
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Once')");
    std::promise<void> go;
    // The empty braces give Locked a new promise, and share() turns the future into the shared
    // kind that Go holds.
    TGate gate{{}, go.get_future().share()};
    gGate = &gate;
    std::future<void> locked = gate.Locked.get_future();

    auto first = replica.SyncScriptor(SyncManagerClass<TPausingManager>());
    auto second = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    bool firstDone = false, secondDone = false;
    // Sync blocks its caller, so each run needs a thread. The flags are read after the joins,
    // which makes the plain bools sufficient.
    std::thread firstRun([&] { firstDone = first->Sync(); });
    // Without this wait the second run might take the lock first, and the test would show nothing
    // about who waits for whom.
    locked.wait();
    std::thread secondRun([&] { secondDone = second->Sync(); });

    // The second run waits on the lock of the slave's runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // pg_locks covers the whole server, so the query keeps to the current database and to requests
    // not yet granted. The loop polls every 20 ms and gives up after 30 seconds, so a run that
    // does not wait fails the test instead of hanging it.
    std::string waiting;
    while ((waiting = replica.Scalar(replica.Master, "select count(*) from pg_locks where locktype = 'advisory' "
                                                     "and not granted and objid::bigint <> 0 and database = "
                                                     "(select oid from pg_database where datname = current_database())")) != "1" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An EXPECT and not an ASSERT: returning here would destroy two threads that are still
    // joinable, which ends the whole process, and would leave the first run stuck at the gate.
    EXPECT_EQ(waiting, "1");
    go.set_value();
    firstRun.join();
    secondRun.join();
    gGate = nullptr;

    EXPECT_TRUE(firstDone) << first->Text();
    EXPECT_TRUE(secondDone) << second->Text();
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"Customers\" where \"CusCode\" = 'C1'"), "1")
        << "applied once";
    // Both runs are registered on the slave, although the second found the customer already
    // applied.
    EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "2");
}

// --- master transactions that overlap a run -------------------------------------------------------------

namespace {

constexpr const char* cCustomerCodes = "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" order by 1";
// Counts granted and waiting advisory locks of the connected database, so "0" means that no
// session holds or awaits one.
constexpr const char* cAdvisoryLocks = "select count(*) from pg_locks where locktype = 'advisory' and "
                                       "database = (select oid from pg_database where datname = current_database())";

// Whether a backend of the database waits for the lock on "SyncLogs" that
// the backend Blocker holds.
bool WaitsOnTheLogsFor(const TReplica& Replica, const std::string& Blocker) {
    // A ShareLock on a table conflicts with the RowExclusiveLock that every writer holds until its
    // transaction ends, so requesting it waits for open writers while readers go on.
    // pg_blocking_pids ties the wait to this one session, and the inner quotes keep the mixed case
    // of the table name.
    return Replica.Scalar(Replica.Master, "select count(*) from pg_stat_activity a join pg_locks l on l.pid = a.pid "
                                          "where a.datname = current_database() and not l.granted and "
                                          "l.relation = '\"SyncLogs\"'::regclass and l.mode = 'ShareLock' and " +
                                              Blocker + " = any(pg_blocking_pids(a.pid))") == "1";
}

} // namespace

TEST(TDBSyncManager, AMasterTransactionOpenWhenTheRunStartsIsWaitedForAndItsChangesApplied) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Old')");
    // A user's transaction logs its changes under the round before the run
    // and is still open when the run reads the master's logs.
    std::unique_ptr<TkvcPGConnection> user = replica.Connect(replica.Master);
    std::unique_ptr<TkvcSQLTransaction> work = user->CreateTransaction();
    work->Start();
    work->Execute("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('U1', 'Open')");
    work->Execute("update \"Customers\" set \"CusName\" = 'New' where \"CusCode\" = 'C1'");
    // The process id is asked for through the open transaction itself, so it belongs to the very
    // session that holds the writers' lock on the logs.
    const std::string userPid = [&] {
        std::unique_ptr<TkvcSQLCommand> command = work->CreateCommand("select pg_backend_pid()");
        EXPECT_TRUE(command->Execute(true));
        return kvFields::ReadAsString(command->Fields()->Items(0));
    }();

    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    // Kept past the run: its master session must not hold the slave's lock.
    std::unique_ptr<TDBSyncManager> manager = SyncManagerClass<TVariablesManager>()->Create(*scriptor);
    // The run has to work on another thread, since it cannot finish until this one commits the
    // user's transaction. The future of std::async blocks when destroyed, so no ASSERT may return
    // between here and that commit.
    std::future<bool> run = std::async(std::launch::async, [&] { return manager->Sync(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool waits = false;
    // Ends when the wait is seen, when the time is up, or when the run finishes early. Waiting 20
    // ms on the future also serves as the pause between two polls.
    while (!(waits = WaitsOnTheLogsFor(replica, userPid)) && std::chrono::steady_clock::now() < deadline &&
           run.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) {
    }
    EXPECT_TRUE(waits) << "the run waits for the user's transaction";
    EXPECT_EQ(replica.Scalar(replica.Master, "select count(*) from \"Syncs\" where \"SyncMode\" = 100 and "
                                             "\"SyncFinal\" = 0"),
              "1")
        << "the run's row is committed before it waits";
    // Ends the writers' lock and lets the run go on. What it reads from the logs afterwards
    // includes U1 and the new name of C1.
    work->Commit();
    ASSERT_TRUE(run.get()) << scriptor->Text();
    ASSERT_EQ(replica.Scalar(replica.Master, cAdvisoryLocks), "0") << "the slave's lock released";

    // A run that had passed over the open transaction could not make up for it unseen: this one
    // would have to apply the changes, and one that took them twice would add a second U1.
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerCodes), "C1|New;U1|Open") << "applied once";
}

TEST(TDBSyncManager, FailedRunsAreFollowedByARunThatAppliesEverythingOnce) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'Both')");
    // M0 and S1 are pending in both directions before the first failure, so they have to outlast
    // two failed runs without being lost or half applied.
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('M0', 'Before')");
    replica.Execute(replica.Slave, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('S1', 'Slave')");
    const struct {
        const char* Name;
        // In the first case the exception is caught inside Sync, which reports it and returns
        // false. In the second the callback throws again during that report, so the new exception
        // reaches the caller.
        bool Raises;      // the failure escapes Sync rather than being reported
        const char* Code; // of the row a user adds on the master while the run works
    } cases[] = {{"reported", false, "M1"}, {"raised", true, "M2"}};
    // Grows by one row per case, because the user's insert is committed by a session of its own
    // and stays when the run is rolled back.
    std::string masterCodes = "C1|Both;M0|Before";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
        scriptor->OnEachMessage = [&](const std::string& Msg) {
            // The user does not wait for the run.
            if (Msg == "Syncing S --> M: ")
                replica.Execute(replica.Master, std::string("insert into \"Customers\" (\"CusCode\", \"CusName\") "
                                                            "values ('") +
                                                    c.Code + "', 'During')");
            // A throwing callback stands for a failure late in the run. The user's insert above
            // has happened by then, so it falls into the span of a run that will not complete.
            if (Msg.find("Delete Slave Logs") != std::string::npos ||
                (c.Raises && Msg.find("Cannot synchronise") != std::string::npos))
                throw Exception("the run stops here");
        };
        // Kept past the run: its master session must not hold the slave's lock.
        std::unique_ptr<TDBSyncManager> manager = SyncManagerClass<TVariablesManager>()->Create(*scriptor);
        if (c.Raises)
            EXPECT_EQ(kvtest::MessageOf<Exception>([&] { (void)manager->Sync(); }), "the run stops here");
        else
            EXPECT_FALSE(manager->Sync());
        EXPECT_NE(scriptor->Text().find("the run stops here"), std::string::npos) << scriptor->Text();
        ASSERT_EQ(replica.Scalar(replica.Master, cAdvisoryLocks), "0") << "the slave's lock released";
        // After the first case the text reads C1|Both;M0|Before;M1|During. S1 is missing from it,
        // since the run's own writes on the master are undone.
        masterCodes += std::string(";") + c.Code + "|During";
        EXPECT_EQ(replica.Rows(replica.Master, cCustomerCodes), masterCodes);
        EXPECT_EQ(replica.Rows(replica.Slave, cCustomerCodes), "C1|Both;S1|Slave");
        // The newest unfinished row is the one of this case's run. Were that row lost in the
        // rollback, the user's log row would point to a run nobody knows.
        EXPECT_EQ(replica.Scalar(replica.Master, "select \"SclgSync\" from \"SyncLogs\" where \"SclgCode\" = '" +
                                                     std::string(c.Code) + "'"),
                  replica.Scalar(replica.Master, "select max(\"SyncID\") from \"Syncs\" where \"SyncMode\" = 100 "
                                                 "and \"SyncFinal\" = 0"))
            << "filed under the failed run, whose row the master keeps unfinished";
        EXPECT_EQ(replica.Scalar(replica.Slave, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "0");
    }
    replica.Execute(replica.Master, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('M3', 'After')");

    auto good = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(good->Sync()) << good->Text();
    // Holds the rows from before, during and after the failures and the slave's own, in the order
    // of their codes. One list serves both sides, as a complete run makes them equal.
    const std::string everything = "C1|Both;M0|Before;M1|During;M2|During;M3|After;S1|Slave";
    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerCodes), everything);
    EXPECT_EQ(replica.Rows(replica.Master, cCustomerCodes), everything);
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    EXPECT_EQ(replica.Rows(replica.Slave, cCustomerCodes), everything) << "nothing applied twice";
    EXPECT_EQ(replica.Rows(replica.Master, cCustomerCodes), everything);
}

// --- a slave that does not commit after the master did --------------------------------------------------

namespace {

// The data both databases must agree on (no local keys, no sync ids): per
// table its row count and the digest of its rows in a fixed order.
std::string Contents(const TReplica& Replica, const std::string& Database) {
    // Rows are described by business codes and values, reached through joins, because keys and
    // sync ids differ between the sides even when the data agree.
    const struct {
        const char* Table;
        // An SQL expression that uses the aliases of From. A missing reference becomes '-', since
        // a single null would turn the whole text into null and string_agg would leave that row
        // out of the digest.
        const char* Row;
        const char* From;
    } tables[] = {
        {"Groups", R"(g."GrpCode" || '|' || g."GrpName" || '|' || coalesce(p."GrpCode", '-'))",
         R"("Groups" g left join "Groups" p on p."GrpID" = g."GrpParent")"},
        {"Customers",
         R"(c."CusCode" || '|' || c."CusName" || '|' || coalesce(g."GrpCode", '-') || '|' || )"
         R"(coalesce(c."CusBalance"::text, '-'))",
         R"("Customers" c left join "Groups" g on g."GrpID" = c."CusGroup")"},
        {"Cards", R"(coalesce(c."CusCode", '-') || '|' || k."CcaNote")",
         R"("Cards" k left join "Customers" c on c."CusID" = k."CcaID")"},
        {"Invoices", R"(i."InvNumber" || '|' || coalesce(c."CusCode", '-') || '|' || i."InvTotal")",
         R"("Invoices" i left join "Customers" c on c."CusID" = i."InvCustomer")"},
        {"Lines", R"(i."InvNumber" || '|' || l."InlItem" || '|' || l."InlQty")",
         R"("Lines" l join "Invoices" i on i."InvID" = l."InlInvoice")"},
        {"Payments",
         R"(coalesce(c."CusCode", '-') || '|' || p."PayPaid" || '|' || p."PayPaidTime" || '|' || p."PayPosted" )"
         R"(|| '|' || p."PayAmount" || '|' || p."PayRef" || '|' || p."PayMemo")",
         R"("Payments" p left join "Customers" c on c."CusID" = p."PayCustomer")"},
    };
    std::string text;
    // Sorting by the row text makes the digest independent of the order in which rows were stored
    // or got their keys. An empty table gives a count of 0 and the digest of empty text, so it
    // still compares. Each table adds one line such as "Lines:2 " followed by its digest.
    for (const auto& table : tables)
        text += std::string(table.Table) + ":" +
                Replica.Scalar(Database, std::string("select count(*) || ' ' || md5(coalesce(string_agg(r, ';' order "
                                                     "by r), '')) from (select ") +
                                             table.Row + " r from " + table.From + ") q") +
                "\n";
    return text;
}

// Master and slave rows of every table, and changes on both sides.
void BuildWithChanges(TReplica& Replica) {
    // Sync ids and run numbers past 32 bits.
    Replica.Build(
        R"(select setval('SyncSequence', 9000000000);)"
        R"(insert into "Groups" ("GrpCode", "GrpName", "GrpParent") values ('G1', 'الرئيسية', 0);)"
        R"(insert into "Customers" ("CusCode", "CusName", "CusGroup", "CusBalance") values )"
        R"(('C1', 'شركة النور', (select "GrpID" from "Groups"), 922337203685.4775);)"
        R"(insert into "Payments" ("PayCustomer", "PayPaid", "PayPaidTime", "PayPosted", "PayAmount", "PayRef", )"
        R"("PayMemo") select "CusID", '2024-02-29', '23:59:59', '2024-02-29 23:59:59.123', 9999999999999999.99, )"
        R"(9223372036854775807, 'دفعة أولى' from "Customers";)");
    // The new payment takes the smallest Int64 as its reference, where the shared row has the
    // largest. Its amount has eighteen digits, and a double would round 9999999999999999.99 to
    // 10000000000000000, so a detour through floating point would change the digest.
    Replica.Execute(Replica.Master,
                    R"(insert into "Customers" ("CusCode", "CusName") values ('M1', 'مؤسسة الفجر');)"
                    R"(update "Customers" set "CusBalance" = -922337203685.4775 where "CusCode" = 'C1';)"
                    R"(insert into "Payments" ("PayCustomer", "PayPaid", "PayPaidTime", "PayPosted", "PayAmount", )"
                    R"("PayRef", "PayMemo") select "CusID", '1970-01-01', '00:00:00', '1999-12-31 23:59:59', )"
                    R"(-9999999999999999.99, -9223372036854775808, 'مرتجع' from "Customers" where "CusCode" = 'M1';)");
    // S1 brings a card, an invoice with two lines and a payment, so a run has to create a customer
    // and its dependants on the master. S2 is there to be deleted later. G1 is changed on the
    // slave and C1 on the master, so no code is changed on both sides.
    Replica.Execute(
        Replica.Slave,
        R"(insert into "Customers" ("CusCode", "CusName", "CusGroup") values )"
        R"(('S1', 'سامي', (select "GrpID" from "Groups")), ('S2', 'Short lived', null);)"
        R"(insert into "Cards" ("CcaID", "CcaNote") select "CusID", 'بطاقة ذهبية' from "Customers" )"
        R"(where "CusCode" = 'S1';)"
        R"(insert into "Invoices" ("InvNumber", "InvCustomer", "InvTotal") select 'SI1', "CusID", 12.5 )"
        R"(from "Customers" where "CusCode" = 'S1';)"
        R"(insert into "Lines" ("InlInvoice", "InlItem", "InlQty") select "InvID", unnest(array['قلم', 'ink']), )"
        R"(unnest(array[2, 3]) from "Invoices";)"
        R"(insert into "Payments" ("PayCustomer", "PayPaid", "PayPaidTime", "PayPosted", "PayAmount", "PayRef", )"
        R"("PayMemo") select "CusID", '2026-12-19', '12:30:00', '2026-12-19 12:30:00', 0.01, 5000000000, 'نقدا' )"
        R"(from "Customers" where "CusCode" = 'S1';)"
        R"(update "Groups" set "GrpName" = 'المجموعة الأم' where "GrpCode" = 'G1';)");
}

// After the master's side of a run is committed and the slave's is not:
// the master holds the slave's changes, the slave holds none of the
// master's and still has its log rows.
void ExpectOnlyTheMasterCommitted(const TReplica& Replica) {
    // A SyncFinal other than 0 marks the run as finished on the master, unlike the row of a run
    // that failed earlier, which keeps 0.
    EXPECT_EQ(Replica.Scalar(Replica.Master, "select count(*) from \"Syncs\" where \"SyncMode\" = 100 and "
                                             "\"SyncFinal\" <> 0"),
              "1");
    EXPECT_EQ(Replica.Scalar(Replica.Slave, "select count(*) from \"Syncs\" where \"SyncMode\" = 100"), "0");
    EXPECT_EQ(Replica.Scalar(Replica.Master, "select count(*) from \"Customers\" where \"CusCode\" = 'S1'"), "1");
    EXPECT_EQ(Replica.Scalar(Replica.Slave, "select count(*) from \"Customers\" where \"CusCode\" = 'M1'"), "0");
    // PostgreSQL writes a true boolean as "t". The log rows remain because their deletion belonged
    // to the slave's lost transaction.
    EXPECT_EQ(Replica.Scalar(Replica.Slave, "select count(*) > 0 from \"SyncLogs\""), "t");
    // A run that the slave lacks has to leave a record here; it is gone again once both databases
    // have the run.
    EXPECT_NE(Replica.Scalar(Replica.Master, "select count(*) from \"SyncJournal\""), "0");
}

// What a user does on the slave before the next run: an update that the
// log row of the applied insert takes in, and a delete of a row the master
// received (its insert's log row goes with it).
void ChangeTheSlaveAgain(const TReplica& Replica) {
    // Afterwards the slave's log no longer mentions S2, while the master still holds the row. The
    // next run has to remove it there without a log row that asks for it.
    Replica.Execute(Replica.Slave, R"(update "Customers" set "CusName" = 'سامي الجديد' where "CusCode" = 'S1';)"
                                   R"(delete from "Customers" where "CusCode" = 'S2';)");
}

// The next runs complete the lost one and apply nothing twice.
void ExpectTheNextRunsToAgree(TReplica& Replica) {
    auto scriptor = Replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    EXPECT_NE(scriptor->Text().find("Completing runs the slave did not commit"), std::string::npos);
    // Taken after the completing run and kept as the measure for the slave now and for both sides
    // after the following run.
    const std::string master = Contents(Replica, Replica.Master);
    EXPECT_EQ(Contents(Replica, Replica.Slave), master);
    EXPECT_EQ(Replica.Rows(Replica.Master, "select \"CusCode\" || '|' || \"CusName\" from \"Customers\" order by 1"),
              "C1|شركة النور;M1|مؤسسة الفجر;S1|سامي الجديد")
        << "a slave change made after the lost run arrives, its delete too";
    // The lines of the invoice were already on the master from the lost run, so a repeated insert
    // would show four.
    EXPECT_EQ(Replica.Rows(Replica.Master, "select count(*)::text from \"Lines\""), "2");
    EXPECT_EQ(Replica.Scalar(Replica.Slave, "select count(*) from \"SyncLogs\""), "0");
    EXPECT_EQ(Replica.Scalar(Replica.Slave, "select count(*) from \"Customers\" where \"CusSyncMaster\" = 0"), "0")
        << "every slave row knows its master row";

    auto again = Replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(again->Sync()) << again->Text();
    // The message is tied to work actually left over, so its absence shows that the slave has
    // caught up.
    EXPECT_EQ(again->Text().find("Completing runs"), std::string::npos);
    EXPECT_EQ(Contents(Replica, Replica.Master), master) << "nothing applied twice";
    EXPECT_EQ(Contents(Replica, Replica.Slave), master);
    EXPECT_EQ(Replica.Scalar(Replica.Master, "select count(*) from \"SyncJournal\""), "0")
        << "the record of runs both databases have is dropped";
}

} // namespace

TEST(TDBSyncManager, ASlaveCommitThatFailsAfterTheMastersIsCompletedByTheNextRun) {
    KV_REQUIRE_PG();
    const struct {
        const char* Name;
        // With 2 the run that tries to complete the first one loses its slave commit as well, so
        // completing has to bear being repeated.
        int Failures; // runs in a row whose slave commit fails
    } cases[] = {{"once", 1}, {"again while completing the first", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReplica replica;
        BuildWithChanges(replica);
        // A deferred constraint trigger fires at commit, so every statement of the run succeeds
        // and the commit itself fails. By then the master has committed. Registering the run in
        // "Syncs" is the insert that sets the trigger off.
        replica.Execute(replica.Slave,
                        "create function kv_refuse_commit() returns trigger as $$ begin "
                        "raise exception 'the slave refuses to commit'; end $$ language plpgsql;"
                        "create constraint trigger kv_refuse_commit after insert on \"Syncs\" deferrable initially "
                        "deferred for each row execute function kv_refuse_commit()");
        for (int failure = 1; failure <= c.Failures; ++failure) {
            auto failing = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
            EXPECT_FALSE(failing->Sync());
            EXPECT_NE(failing->Text().find("the slave refuses to commit"), std::string::npos) << failing->Text();
            // Done after the first failure only, as the check expects exactly one finished run on
            // the master and the user's changes are to be made once.
            if (failure == 1) {
                ExpectOnlyTheMasterCommitted(replica);
                ChangeTheSlaveAgain(replica);
            }
        }
        // From here on the slave can commit again, while everything the failed runs left on the
        // master stays as it is.
        replica.Execute(replica.Slave, "drop trigger kv_refuse_commit on \"Syncs\"");
        ExpectTheNextRunsToAgree(replica);
    }
}

TEST(TDBSyncManager, AMasterMadeBeforeTheRunJournalIsSyncedAsBefore) {
    KV_REQUIRE_PG();
    TReplica replica;
    replica.Build("insert into \"Customers\" (\"CusCode\", \"CusName\") values ('C1', 'قديم')");
    // A completed run first, so the databases have a shared history when the journal is taken
    // away.
    ASSERT_TRUE(replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync());
    // Without the table the master looks as one made before the journal existed. The run has to
    // create it before it can record itself there.
    replica.Execute(replica.Master, "drop table \"SyncJournal\";"
                                    "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('M1', 'جديد')");
    replica.Execute(replica.Slave, "insert into \"Customers\" (\"CusCode\", \"CusName\") values ('S1', 'فرع')");
    auto scriptor = replica.SyncScriptor(SyncManagerClass<TVariablesManager>());
    ASSERT_TRUE(scriptor->Sync()) << scriptor->Text();
    EXPECT_EQ(Contents(replica, replica.Slave), Contents(replica, replica.Master));
    EXPECT_EQ(replica.Rows(replica.Master, cCustomerCodes), "C1|قديم;M1|جديد;S1|فرع");
    // The new table holds the one run just made; the run from before the drop is not recorded
    // again.
    EXPECT_EQ(replica.Scalar(replica.Master, "select count(*) from \"SyncJournal\""), "1") << "made again";
}

// Run by the next test in a process of its own, which it kills.
TEST(TDBSyncManagerKilled, DISABLED_SyncsTheReplicaTheEnvironmentNames) {
    // The databases come from the environment, since the process is started with nothing but test
    // flags. Without both names the test skips, so enabling disabled tests by hand does not start
    // a run.
    const char* master = std::getenv("KV_SYNC_MASTER");
    const char* slave = std::getenv("KV_SYNC_SLAVE");
    if (master == nullptr || slave == nullptr) GTEST_SKIP() << "run by a test that kills it";
    // Build is not called: the names are pointed at the databases that the parent process has
    // already filled.
    TReplica replica;
    replica.Master = master;
    replica.Slave = slave;
    (void)replica.SyncScriptor(SyncManagerClass<TVariablesManager>())->Sync();
}

TEST(TDBSyncManager, AProcessKilledBetweenTheTwoCommitsIsCompletedByTheNextRun) {
    KV_REQUIRE_PG();
    TReplica replica;
    BuildWithChanges(replica);
    // The slave's commit waits for a lock that this test holds.
    replica.Execute(replica.Slave,
                    "create function kv_hold_commit() returns trigger as $$ begin "
                    "perform pg_advisory_xact_lock(6060, 6060); return null; end $$ language plpgsql;"
                    "create constraint trigger kv_hold_commit after insert on \"Syncs\" deferrable initially "
                    "deferred for each row execute function kv_hold_commit()");
    std::unique_ptr<TkvcPGConnection> holder = replica.Connect(replica.Slave);
    // Taken before the child starts, or its commit would find the lock free and go through. The
    // lock belongs to the session and lasts until it is released or the connection ends.
    holder->Execute("select pg_advisory_lock(6060, 6060)");

    std::vector<std::string> environment;
    for (char** item = environ; *item != nullptr; ++item)
        environment.emplace_back(*item);
    environment.push_back("KV_SYNC_MASTER=" + replica.Master);
    environment.push_back("KV_SYNC_SLAVE=" + replica.Slave);
    // The pointers lead into the strings above, so that vector has to be complete first: growing
    // it later could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& item : environment)
        envp.push_back(item.data());
    // posix_spawn finds the end of both lists by a null pointer, as it takes no lengths.
    envp.push_back(nullptr);
    // On Linux this path is the running test program itself. The filter picks the one test meant
    // for the child, and the other flag is needed because that test is disabled by its name.
    std::string program = "/proc/self/exe", alsoDisabled = "--gtest_also_run_disabled_tests",
                filter = "--gtest_filter=TDBSyncManagerKilled.*";
    char* argv[] = {program.data(), alsoDisabled.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);

    // For an advisory lock with two keys, pg_locks shows the first as classid and the second as
    // objid. The row not granted belongs to the child's slave session, stopped in its commit.
    const std::string waiting = "select pid from pg_locks where locktype = 'advisory' and not granted and "
                                "classid = 6060 and objid = 6060";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string pid = "<no row>";
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child still runs, so a child that ends early breaks
    // the loop at once instead of using up the two minutes.
    while ((pid = replica.Scalar(replica.Slave, waiting)) == "<no row>" &&
           std::chrono::steady_clock::now() < deadline && ::waitpid(child, &status, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    // Checked after the child has been killed and reaped, so a failure here leaves no process
    // behind.
    ASSERT_NE(pid, "<no row>") << "the run reached the slave's commit";
    // The slave's session dies with the process: its transaction is lost.
    holder->Execute("select pg_terminate_backend(" + pid + ")");
    // Released only after the waiting session was told to end. The other way round, that session
    // could get the lock and complete the commit that is meant to be lost.
    holder->Execute("select pg_advisory_unlock(6060, 6060)");
    // pg_terminate_backend sends a signal and does not wait for its effect, so the test polls
    // until the session has disappeared and its transaction is rolled back.
    while (replica.Scalar(replica.Slave, "select count(*) from pg_stat_activity where pid = " + pid) != "0" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    holder.reset();
    ExpectOnlyTheMasterCommitted(replica);

    // Dropping a trigger needs an exclusive lock on "Syncs", which the child's open transaction
    // would have blocked, one more reason to wait for its session to end first.
    replica.Execute(replica.Slave, "drop trigger kv_hold_commit on \"Syncs\"");
    ChangeTheSlaveAgain(replica);
    ExpectTheNextRunsToAgree(replica);
}
